#pragma once

#include "ChangeNotifier.h"
#include "FrameKx2Base.h"
#include "TradeRegisterSource.h"

#include <QList>
#include <QStringList>

#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class TPendingSymbolNames;

// "Customer Trade Register" (desk, Report menu): the trades of one day of the user (and its
// member users) on an exchange, grouped by currency and account with subtotals and the
// overall totals in the base currency, written as a CSV file into a folder the user picks.
// When CLIENT APP WaitSymbolNameBack is on, the file waits for the names of its symbols.
class TCustomerTradeRegister : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TCustomerTradeRegister(QWidget* owner = nullptr);
    ~TCustomerTradeRegister() override;

    QString GetFrameName() const override { return QStringLiteral("Customer Trade Register Frame"); }
    int GetFrameCategory() const override { return 10; }
    int GetFrameGroupIndex() const override { return 0; }
    int GetFrameMenuItemIndex() const override { return 3; }
    QString GetMenuCaption() const override;
    QString GetTitleCaption() const override { return GetMenuCaption(); }
    bool GetIsSingleInstance() const override { return true; }
    bool GetIsDialog() const override { return true; }
    bool GetIsSizable() const override { return false; }
    QRect GetDefaultSize() const override { return {0, 0, 246, 188}; }
    QString GetRequireEntitlement() const override { return QStringLiteral("Rpt.TradeRegister"); }
    bool GetIsVisible() const override;
    TFrameKx2Base* Clone() override { return CreateView(); }

    static TCustomerTradeRegister* CreateView();

    void LoadExchanges(const QStringList& codes);
    void btnGetReportClick();
    void cbDayRangeClick();
    void CancelPendingNames();
    // The exchange parameter of the procedure: the chosen code, or for the ALL entry every
    // code of the list after "All".
    QString ExchangeParameter() const;
    QDate PickedDate() const;
    const QStringList& Exchanges() const { return m_exchanges; }
    bool WaitingForNames() const;
    // The file last written; empty when none.
    const QString& LastFile() const { return m_lastFile; }

    // The rows' source; the procedure on the order database unless a test sets another.
    std::unique_ptr<TTradeRegisterSource> Source = std::make_unique<TDbTradeRegisterSource>();

    QLabel* labExchange = nullptr;
    QComboBox* cbExchange = nullptr;
    QCheckBox* cbDayRange = nullptr;
    QLabel* lblcbDayRange = nullptr;
    QDateEdit* dtpDate = nullptr;
    QCheckBox* cbMember = nullptr;
    QLabel* lblcbMember = nullptr;
    QPushButton* BtnGetRegister = nullptr;

private:
    void GetReport(const QString& users);
    void RequestSymbolNames();
    void SymbolNameArrived();
    void Write();
    bool SaveReport(const QString& folder);
    void ReadRows();
    QString AccountNameOf(const QString& account) const;
    // The status code in the exchange's words (the messages file), else the register's own.
    static QString StatusTextOf(const QString& status, const QString& exchange);
    QString SymbolNameOf(const QString& symbol);

    QString m_history;
    QStringList m_exchanges;
    QList<TTradeRegisterReportRecord> m_rows;
    std::unique_ptr<TPendingSymbolNames> m_names;
    bool m_wait = false;
    bool m_fromConfig = false;
    QString m_lastFile;
    TNotifyHandle m_colorHandle, m_exchangeHandle;
};
