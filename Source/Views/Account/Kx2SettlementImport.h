#pragma once

#include "FrameKx2Base.h"

#include <QFile>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace Fennick {
class TColorCheckBox;
class TeButton;
}  // namespace Fennick

// How the import reads and turns its lines; the view fills it from CLIENT APP and the session.
struct TSettlementImportSettings {
    bool SettlementCT = false;   // the "Credit Transfer" box is offered
    bool CreditTicked = false;   // ... and ticked
    bool ST_Symbol = false;      // cash lines take their currency from the seventh field
    int ConditionType = 0;
    QString User;
    std::function<bool(const QString& code)> HasEntitlement;
    std::function<bool(const QString& account)> AccountKnown;
    std::function<bool(const QString& currency)> CurrencyKnown;
};

// One line of the file judged: its error code (0-7, or -1 when it is good) and, for a good
// line, the order-server command it becomes.
struct TSettlementImportLine {
    int Code = -1;
    bool Stock = false;
    QString Command;
};

// Error codes of the error file's Status column; the last two name what failed after a
// line passed its checks, so that no line of the file goes unaccounted for.
enum TSettlementImportError {
    siAccountInvalid = 0,
    siMarketError = 1,
    siSymbolError = 2,
    siActionError = 3,
    siAmountError = 4,
    siFormatError = 5,
    siCurrencyError = 6,
    siNoEntitlement = 7,
    siNotSent = 8,
    siHandlingError = 9,
};
QString SettlementImportErrorText(int code);
TSettlementImportLine CheckSettlementImportLine(const QString& line, const TSettlementImportSettings& settings);
// "SettlementError(yyyy-m-d hhnnss).csv" in the folder (ending in a separator, or empty).
QString SettlementErrorFileName(const QString& folder, const QDateTime& at);

// "Settlement Import" (Account menu, desk): turns a CSV file of cash and stock settlement
// instructions into order-server commands; every line refused or not sent goes with its
// reason to an error CSV named after the import's start.
class TKx2SettlementImport : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TKx2SettlementImport(QWidget* owner = nullptr);
    ~TKx2SettlementImport() override;

    QString GetFrameName() const override { return QStringLiteral("SettlementImport"); }
    int GetFrameCategory() const override { return 7; }
    int GetFrameGroupIndex() const override;
    int GetFrameMenuItemIndex() const override;
    QString GetMenuCaption() const override;
    QString GetTitleCaption() const override { return GetMenuCaption(); }
    bool GetIsSingleInstance() const override { return false; }
    bool GetIsDialog() const override { return true; }
    bool GetIsSizable() const override { return false; }
    QRect GetDefaultSize() const override { return {0, 0, 250, 120}; }
    QString GetRequireEntitlement() const override { return QStringLiteral("SIMAKER"); }
    bool GetIsVisible() const override;
    TFrameKx2Base* Clone() override;

    void ImportFile();
    // Imports the file without the dialogs; what ImportFile runs once a file is chosen.
    void ImportPath(const QString& path);
    void ImportLine(const QString& line);
    void WriteErrorLine(const QString& line, int code = -1);
    QString ErrorFilePath() const { return m_errorPath; }
    TSettlementImportSettings Settings() const;

    Fennick::TeButton* btnImport = nullptr;
    Fennick::TColorCheckBox* cbCreditTransfer = nullptr;

private:
    void readSettings();

    bool m_settlementCT = false;
    bool m_stSymbol = false;
    QString m_errorFolder;
    int m_conditionType = 0;
    QString m_errorPath;
    std::unique_ptr<QFile> m_errorFile;
    std::unique_ptr<TSettlementImportSettings> m_importSettings;
};
