#pragma once

#include "ChangeNotifier.h"
#include "FrameKx2Base.h"

#include <QHash>
#include <QList>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QStatusBar;
class QTimer;
class TPositionCallMonData;
class TPositionCallMonListControl;
class TPriceEntryEdit;
class TzubOrder;
namespace Fennick {
class TeButton;
}
namespace rt {
class TStringGrid;
}

// A column of the client grid.
struct TPcmColumn {
    int id = 0;
    QString caption;
    int width = 100;
    bool left = false;
};

// The columns the grid shows: the default set, or those CLIENT APP "PCMColumn" names.
QList<TPcmColumn> PositionCallMonColumns(const QString& pcmColumn);
// Whether an edited Sell Qty or Price cell holds a number of at least 0 (digits, "." and ","
// only).
bool IsValidSellCellText(const QString& text);

// "Find Client by Position": asks the margin call server which clients of one user (or of
// every offered user) hold a symbol, or fall under a balance or position-ratio condition,
// lists them, sells the symbol for the ticked clients in one batch and exports the list.
class TKx2PositionCallMonViewFrm : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TKx2PositionCallMonViewFrm(QWidget* owner = nullptr);
    ~TKx2PositionCallMonViewFrm() override;

    QString GetFrameName() const override { return QStringLiteral("MarginCallMonView"); }
    int GetFrameCategory() const override { return 7; }
    int GetFrameGroupIndex() const override;
    int GetFrameMenuItemIndex() const override;
    QString GetMenuCaption() const override;
    QString GetTitleCaption() const override { return GetMenuCaption(); }
    bool GetIsSingleInstance() const override { return true; }
    QRect GetDefaultSize() const override { return {0, 0, 871, 470}; }
    QString GetRequireEntitlement() const override { return QStringLiteral("FindClntByPos"); }
    bool GetIsVisible() const override;
    QByteArray GetLayoutData() override;
    void SetLayoutData(const QByteArray& data) override;
    TFrameKx2Base* Clone() override;
    static TKx2PositionCallMonViewFrm* Instance();
    // Tests: forget the one view (it is deleted by the caller) and the category style.
    static void ResetForTests();

    // Handlers, named as the controls' events.
    void SymbolRadioClick();
    void ViewBtnClick();
    void SelectallClick();
    void unselectallClick();
    void sellClick();
    void btnPrintClick();
    void Font1Click();

    int Mode() const { return m_mode; }
    QString CriterionText() const;
    QStringList AwaitedUsers() const { return m_awaited; }
    // The offered users' ids in the order of the user list.
    QStringList OfferedUsers() const { return m_userIds; }
    int RecordCount() const { return int(m_records.size()); }
    // The grid column of a column id; -1 when not shown.
    int ColumnOf(int id) const;
    const QList<TPcmColumn>& Columns() const { return m_columns; }
    // Writes the export file; false when it could not be written.
    bool ExportTo(const QString& fileName);
    // The order a row sells (symbol, side, source, account, user, quantity, price, exchange).
    std::unique_ptr<TzubOrder> SellOrderOf(int row) const;

    // Where the sell orders go (the order action service's direct send).
    std::function<bool(TzubOrder* order)> OnSendOrder;
    // Where a double-clicked row's order goes (the tickets, CID_COPYORDER).
    std::function<void(TzubOrder* order)> OnCopyOrder;

    QRadioButton *SymbolRadio = nullptr, *AmountRadio = nullptr, *RatioRadio = nullptr,
                 *RatioRadio10 = nullptr;
    QLineEdit* SymbolEdit = nullptr;
    TPriceEntryEdit *AmountEdit = nullptr, *RatioEdit = nullptr, *TDCashEdit = nullptr;
    QLabel *RatioLabel = nullptr, *AndLabel = nullptr;
    QComboBox* UserCombo = nullptr;
    Fennick::TeButton *ViewBtn = nullptr, *Selectall = nullptr, *unselectall = nullptr,
                      *sell = nullptr, *btnPrint = nullptr;
    rt::TStringGrid* MarginGrid = nullptr;
    QStatusBar* StatusMarginCall = nullptr;
    QTimer* UpdateTimer = nullptr;

private:
    void buildControls();
    void initialize();
    void loadUsers();
    void setButtons(bool enabled, const QString& status);
    void clearRecords();
    void onQueryEnd(const QString& line);
    void onStatus();
    void onData(TPositionCallMonData* record);
    void showRecord(const TPositionCallMonData* record);
    void writeRow(int row, const TPositionCallMonData* record);
    QString cellText(int id, const TPositionCallMonData* record) const;
    void showSymbolColumns();
    void onServerState();
    void onGridMouseDown(Qt::MouseButton button, QPoint pos);
    void onGridDblClick(QPoint pos);
    void onAfterEdit(int col, int row);
    void sortBy(int headerCol);
    void redrawAll();
    void applyColours();
    void applyGridFont(const QFont& font);
    void drawCheckCell(QPainter& painter, int col, int row, const QRect& rect);
    QString fullSymbol() const;
    QString number(int precision, double value) const;
    void readPrecisions();
    const TPositionCallMonData* recordOfRow(int row) const;

    TPositionCallMonListControl* m_model = nullptr;
    int m_mode = 0;
    QStringList m_awaited;
    QStringList m_userIds;
    QString m_criterion;
    // Kept records by account + criterion, and the rows by account.
    std::vector<std::unique_ptr<TPositionCallMonData>> m_owned;
    QHash<QString, TPositionCallMonData*> m_records;
    QHash<QString, int> m_rowOfAccount;
    QList<TPositionCallMonData*> m_rowRecords;
    bool m_notReady = false;
    bool m_disconnectWarned = false;
    bool m_updatePending = false;
    bool m_cashFilter = false;
    QString m_orderSource = QStringLiteral("D");
    int m_pricePrecision = 3, m_qtyPrecision = 0, m_amountPrecision = 2;
    QList<TPcmColumn> m_columns;
    QPoint m_lastPress;
    QString m_staticExchange;
    std::vector<TNotifyHandle> m_handles;
};
