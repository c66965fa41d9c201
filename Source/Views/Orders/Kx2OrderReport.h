#pragma once

#include "ChangeNotifier.h"
#include "FrameKx2Base.h"
#include "Formatter.h"
#include "colList.h"

class QLabel;
class QSplitter;
namespace Fennick {
class TColorCombobox;
}
class TFlyNodes;
class TKx2BaseFlyGridView;
class TzubOrder;
class TzubTrade;

// One order of the order list with all its fills: the order itself in the upper grid, one
// row per trade of its exchange orders in the lower one. It is a snapshot: the rows are
// filled when an order is chosen (by number in the combo, or by the opener's "ORDER_NO")
// and choosing the same number again refreshes them. Opened only by frame ID.
class TKx2OrderReportView : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TKx2OrderReportView(QWidget* owner = nullptr);
    ~TKx2OrderReportView() override;

    QString GetFrameName() const override { return QStringLiteral("Order Report"); }
    int GetFrameCategory() const override { return 5; }
    int GetFrameGroupIndex() const override { return 2; }
    // Never offered in a menu (no menu place): the quick order book opens it by frame ID for
    // one of its orders, which a hidden view could not be.
    int GetFrameMenuItemIndex() const override { return -1; }
    QString GetMenuCaption() const override { return QStringLiteral("Order Report"); }
    QString GetTitleCaption() const override { return GetMenuCaption(); }
    bool GetIsSingleInstance() const override { return false; }
    QRect GetDefaultSize() const override { return QRect(0, 0, 600, 400); }
    TFrameKx2Base* Clone() override { return CreateView(); }
    void SetupParam(const QStringList& params) override { SetParams(params); }

    static TKx2OrderReportView* CreateView();
    void SetParams(const QStringList& params);
    void cmbOrderNOChange();
    void ShowOrder(TzubOrder* order);
    void OnColorUpdate();
    void OnFontUpdate();

    QWidget* pInput = nullptr;
    QLabel* lOrderNo = nullptr;
    Fennick::TColorCombobox* cmbOrderNO = nullptr;
    QWidget* pGrid = nullptr;
    QWidget* pOrderGrid = nullptr;
    QSplitter* Splitter1 = nullptr;
    QWidget* pTradeGrid = nullptr;
    TKx2BaseFlyGridView* OrderGrid = nullptr;
    TKx2BaseFlyGridView* TradeGrid = nullptr;

private:
    void BuildForm();
    void BuildColumns();
    void LoadOrderNumbers();
    void CreateGrids();
    QString OrderCellText(TzubOrder* order, int id) const;
    QString TradeCellText(TzubTrade* trade, int id) const;
    static void FillCells(TFlyNodes* node, const TcolList& columns,
                          const std::function<QString(int id)>& text);

    TcolList FOrderColumns, FTradeColumns;
    TFormatter FFormatter;
    TNotifyHandle m_colorHandle;
};
