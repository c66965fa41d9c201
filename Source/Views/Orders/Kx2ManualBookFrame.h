#pragma once

#include "ChangeNotifier.h"
#include "FrameKx2Base.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TOrdGridBaseView;
class TOrdGridNode;
class TzubOrder;
class TzubTrade;

// "Manual Book": the dealer books completed ORVO trades that wait for booking onto an order
// entered for manual booking. The dealer picks the order, ticks the trades that fill it and
// presses "Book"; the booked trade numbers go into the order's reference under "BK.TN".
class TKx2ManualBookFrm : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TKx2ManualBookFrm(QWidget* owner = nullptr);
    ~TKx2ManualBookFrm() override;

    QString GetFrameName() const override { return QStringLiteral("ManualBook"); }
    int GetFrameCategory() const override { return 5; }
    int GetFrameGroupIndex() const override;
    int GetFrameMenuItemIndex() const override;
    QString GetMenuCaption() const override;
    QString GetTitleCaption() const override { return GetMenuCaption(); }
    bool GetIsSingleInstance() const override { return false; }
    QRect GetDefaultSize() const override { return {0, 0, 700, 450}; }
    QString GetRequireEntitlement() const override { return QStringLiteral("ORDManualBook"); }
    bool GetIsVisible() const override;
    bool GetIsLoop() const override { return true; }
    TFrameKx2Base* Clone() override;
    QByteArray GetLayoutData() override;
    void SetLayoutData(const QByteArray& data) override;

    static bool IsBookableTrade(const TzubTrade* trade);
    static bool IsBookableOrder(const TzubOrder* order);

    void Refresh(bool dropTicks);
    void ApplyTrade(TzubTrade* trade, bool live);
    bool PassesFilter(const TzubTrade* trade) const;
    void OrderListChanged(TObjectRef object);
    void ClearOrders();
    void SelectOrder();
    void SymbolFilterExit();
    void ClearFilterClick();
    void ToggleTick(TOrdGridNode* row);
    void TickAll();
    void UntickAll();
    void HeaderClick(int col);
    // The trade numbers to book, joined by ";" in row order; empty after a warning.
    QString ValidateBooking();
    void BookClick();
    int MaxManualBookCount() const;

    bool AllTicked() const { return m_allTicked; }
    bool IsTicked(const QString& tradeNo) const;
    QStringList ShownTrades() const;
    QStringList OrderChoices() const;

    // The order change that records the booking: order number, new reference, and the flag
    // word with the manual bit cleared (-1 when the order lacks it). Bound to the order
    // action service in the program; tests catch it.
    std::function<bool(const QString& orderNo, const QString& reference, int flags)> OnBook;

    TOrdGridBaseView* Grid = nullptr;
    QPushButton* btnClearFilter = nullptr;
    QLineEdit* edtSymbol = nullptr;
    QComboBox* cmbSide = nullptr;
    QLineEdit* edtExtAccount = nullptr;
    QLineEdit* edtExtOrderNo = nullptr;
    QLineEdit* edtBasketNo = nullptr;
    QComboBox* cmbOrder = nullptr;
    QPushButton* btnBook = nullptr;
    QLabel* lblOrderInfo = nullptr;

private:
    void CreateControls();
    void CreateGrid();
    void configureGrid();
    void InitLists();
    void UpdateAllTicked();
    void rebuildOrderItems();
    void warn(const QString& text);
    void updateHeaderImage();
    void GridDblClick(const QPoint& pos);
    void ColorUpdate();
    void fillRow(TOrdGridNode* row, TzubTrade* trade);
    bool eventFilter(QObject* watched, QEvent* event) override;

    QHash<QString, TzubOrder*> m_orders;   // lower-case order number
    QStringList m_orderOrder;              // bookable order numbers as they came
    QSet<QString> m_trades;                // lower-case bookable trade numbers
    QStringList m_keptTicks;
    int m_ticked = 0;
    bool m_allTicked = false;
    int m_sortCol = -1;
    bool m_sortAsc = true;
    TNotifyHandle m_colours, m_fonts;
    bool m_wired = false;
};
