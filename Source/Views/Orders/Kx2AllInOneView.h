#pragma once

#include "ChangeNotifier.h"
#include "FrameKx2Base.h"
#include "ZubButton.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class QFrame;
class TAttrObject;
class TFrRapidTrade;
class TKx2AllInOneTicketView;
class TLadderDepthModel;
class TSpreadTable;
class TsubItem;
class TsubMgr;
class TzubOrder;
namespace rt {
class ClockTimer;
class TAction;
}

// "Click And Trade": one symbol and one account on a price ladder with a small ticket
// beside it. The ladder model merges the price depth, the order depth and the tick table with
// the user's own working orders; the grid is refilled on the refresh timer; every order and
// cancel leaves through the order action service. Layout 0 lays the levels out as columns,
// layout 1 as rows.
class TKx2AllInOneFrame : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TKx2AllInOneFrame(int layout, bool prototype = false, QWidget* owner = nullptr);
    ~TKx2AllInOneFrame() override;

    // The order-depth server's subscription manager; the main window sets it when it makes
    // that connection (nullptr: the ladder runs on the price depth alone).
    static void SetOrderDepthSubscriptions(TsubMgr* manager);
    static TsubMgr* OrderDepthSubscriptions();
    static const QList<TKx2AllInOneFrame*>& OpenViews();
    static int FocusIndex();

    QString GetFrameName() const override;
    int GetFrameCategory() const override { return 5; }
    int GetFrameGroupIndex() const override;
    int GetFrameMenuItemIndex() const override;
    QString GetMenuCaption() const override;
    QString GetTitleCaption() const override;
    bool GetIsSingleInstance() const override { return false; }
    QRect GetDefaultSize() const override;
    QList<rt::TAction*> GetActionList() override { return ActionList1; }
    QString GetRequireEntitlement() const override { return QStringLiteral("AIOEntry"); }
    bool GetIsVisible() const override;
    QList<TZubButton*> GetZubButton() override;
    TFrameKx2Base* Clone() override;
    void SetupParam(const QStringList& params) override;
    void CustomAction(bool isDefaultLayout) override;
    void InitializeKeyActionVisible() override;
    QByteArray GetLayoutData() override;
    void SetLayoutData(const QByteArray& data) override;

    void setSymbol(const QString& symbol);
    void setCurrentAcct(const QString& account);
    void ExecuteShortCutAction(rt::TAction* action);
    void LadderRequest(quint8 action, double qty, double price);
    void keyNext();
    void keyPre();
    void RefreshTimerTick();
    void UpdateColor();
    void AdjustWidth();

    // The ticket's order as the pane reported it last.
    const TzubOrder& WorkOrder() const { return *FWorkOrder; }
    QString SubscribedSymbol() const { return FSubscribedSymbol; }
    QString OrderSymbol() const { return FOrderSymbol; }
    QString CaptionText() const { return FCaptionText; }
    int RefreshInterval() const;

    // The three-month order symbol of an LME item: underlying (or the symbol's first three
    // characters) and the prompt date as yymmdd; empty for anything else.
    static QString ThreeMonthSymbol(const TAttrObject& item, const QString& symbol);

    std::function<bool(QObject* sender, TzubOrder* order)> OnPlaceOrder;
    std::function<bool(QObject* sender, TzubOrder* order, int action)> OnOrderAction;

    QFrame* DataPanel = nullptr;
    QFrame* TicketPanel = nullptr;
    TFrRapidTrade* Grid = nullptr;
    TKx2AllInOneTicketView* Ticket = nullptr;
    TLadderDepthModel* Model() const { return FModel.get(); }
    TsubItem* PriceItem() const { return FPriceItem; }
    rt::ClockTimer* RefreshTimer() const { return FRefreshTimer.get(); }
    TZubButton* ShowHideButton() const { return FBtnTicket; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void construct();
    void loadSettings();
    void dropItems();
    void OnPriceDepthData(void* item);
    void OnOrderDepthData(void* item);
    void applySpread(TsubItem* item);
    void OnTicketOrder(TzubOrder* order);
    void updateCaption();
    void UpdateAccountData(TObjectRef record);
    void UpdatePosition();
    void UpdateProfit();
    void OnOrderChanged(TObjectRef record);
    bool orderIgnored(const TzubOrder& order) const;
    void focusView(int number);
    void applyLock(int state);
    void applyTicket(int state);
    void applyValues(const QMap<QString, QString>& values, bool layout);

    int FLayout = 0;
    bool FPrototype = false;
    std::unique_ptr<TLadderDepthModel> FModel;
    std::unique_ptr<TzubOrder> FWorkOrder;
    std::unique_ptr<rt::ClockTimer> FRefreshTimer;
    TsubItem* FPriceItem = nullptr;
    std::weak_ptr<TsubMgr*> FPriceOwner;
    TsubItem* FDepthItem = nullptr;
    std::weak_ptr<TsubMgr*> FDepthOwner;
    TsubItem* FThreeMonthItem = nullptr;
    std::weak_ptr<TsubMgr*> FThreeMonthOwner;
    QString FSubscribedSymbol, FOrderSymbol, FViewAccount, FCaptionText;
    bool FWantOrderDepth = true;
    int FBondDenominatorSetting = 0;
    QPointer<TZubButton> FBtnTicket, FBtnLock, FBtnLastPrice;
    std::vector<TNotifyHandle> FHandles;
    TNotifyHandle FSpreadHandle;
    rt::TAction* FLoadOpenQtyAction = nullptr;
    QList<rt::TAction*> ActionList1;
};
