#pragma once

#include "ChangeNotifier.h"
#include "Formatter.h"
#include "FrameKx2Base.h"
#include "colList.h"

#include <QHash>
#include <QStringList>

#include <memory>

class QLabel;
class QPushButton;
class QCheckBox;
class QSplitter;
class TAccountEdit;
class TFlyNodes;
class TKx2BaseFlyGridView;
class TzubOrder;

// "Combine Order Book": the dealer picks two or more of his open client orders of one
// instrument, side and price and places them as one combined order. The upper grid lists the
// combinable orders with a "#" box to pick them; the lower grid shows the order the pick would
// place. "Combine" places it and tags every picked order with its combine id, so that the
// trade allocation view can later hand the combined order's fills back to them.
class TKx2CombineOrderFrm : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TKx2CombineOrderFrm(QWidget* owner = nullptr);
    ~TKx2CombineOrderFrm() override;

    QString GetFrameName() const override { return QStringLiteral("CombineOrder"); }
    int GetFrameCategory() const override { return 5; }
    int GetFrameGroupIndex() const override;
    int GetFrameMenuItemIndex() const override;
    QString GetMenuCaption() const override;
    QString GetTitleCaption() const override { return GetMenuCaption(); }
    bool GetIsSingleInstance() const override { return false; }
    QRect GetDefaultSize() const override { return {0, 0, 940, 450}; }
    QString GetRequireEntitlement() const override { return QStringLiteral("CombineOrder"); }
    bool GetIsVisible() const override;
    TFrameKx2Base* Clone() override { return CreateView(); }
    void SetupParam(const QStringList& params) override { SetParams(params); }
    QByteArray GetLayoutData() override;
    void SetLayoutData(const QByteArray& data) override;

    static TKx2CombineOrderFrm* CreateView();
    void SetParams(const QStringList& params);

    bool IsCandidateOrder(const TzubOrder* order) const;
    // The refusal text for adding an order to the pick, empty when it may be added.
    QString CanAddToCombine(const TzubOrder* order) const;
    static bool SameMasterAccount(const QString& a, const QString& b);
    static bool SameAccountType(const QString& a, const QString& b);
    // The order the pick would place; nullptr with an empty pick.
    const TzubOrder* BuildCombinedOrder();
    void RefreshOrderGrid();
    void ShowCombinedOrder();
    // "#" pressed over the row of an order.
    void TogglePick(const QString& orderNo);
    void btnCombineClick();
    void cbShowAllClick();
    void OnAccountSelection();
    void OnOrderListChange(TObjectRef record);
    void ColorUpdate();
    bool eventFilter(QObject* watched, QEvent* event) override;

    // For the program's callers and the tests.
    TFlyNodes* OrderRow(const QString& orderNo) const { return m_orderRows.value(orderNo); }
    const QStringList& Pick() const { return m_pick; }
    QString CellText(TKx2BaseFlyGridView* grid, const TFlyNodes* row, int attr) const;
    QString Account() const { return m_account; }
    bool ShowAll() const { return m_showAll; }

    TKx2BaseFlyGridView* OrderGrid = nullptr;
    TKx2BaseFlyGridView* CombineGrid = nullptr;
    TAccountEdit* edtAccount = nullptr;
    QCheckBox* cbShowAll = nullptr;
    QLabel* lblAcct = nullptr;
    QLabel* lblOrderInfo = nullptr;
    QLabel* lblCombineInfo = nullptr;
    QPushButton* btnCombine = nullptr;
    QSplitter* Splitter1 = nullptr;

private:
    void BuildColumns();
    void BuildForm();
    QString OrderCellText(const TzubOrder* order, int attr) const;
    void WriteRow(TKx2BaseFlyGridView* grid, TFlyNodes* row, const TzubOrder* order,
                  bool orderGrid);
    void SetPickCell(TFlyNodes* row, const QString& text);
    void UpdateOrderRow(TzubOrder* order);
    void DropUncombinable(TzubOrder* order);
    void RemoveOrderRow(TzubOrder* order);
    void LinkChildOrders();
    void ClearSelection();
    void OnGridMouseDown(int x, int y);
    void FireAlert(const TzubOrder* order, int value);

    QString m_account;
    bool m_showAll = false;
    TcolList m_orderColumns, m_orderShown, m_combineColumns, m_combineShown;
    QHash<QString, TFlyNodes*> m_orderRows;
    QHash<const TFlyNodes*, TzubOrder*> m_rowOrders;
    // Picked order numbers in picking order; the first decides the combined order's fields.
    QStringList m_pick;
    QHash<QString, TzubOrder*> m_picked;
    std::unique_ptr<TzubOrder> m_combined;
    TFormatter m_formatter;
    int m_precision = 6;
    int m_avgPriceMode = 0;
    TNotifyHandle m_accountHandle, m_colourHandle;
};
