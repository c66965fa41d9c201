/*
 * Runs a click-to-trade ladder for one account and one symbol. The ticket hands over an order
 * record, which is copied into a working order and decides the account and the price and queue
 * subscriptions. Data from those goes into a ladder model, and a timer paints the model into the
 * grid when something is pending. A ladder click or shortcut comes back through LadderRequest,
 * which completes the working order with side and price, or asks for cancels, and calls the host's
 * callbacks. Prototype instances stop after creating their shortcuts, so code that uses the
 * ticket, grid or model needs a view that went through construct().
 */
#include "Kx2AllInOneView.h"
#include "NotLiveMark.h"

#include "KX2Dialogs.h"
#include "zubLog.h"

#include "Account.h"
#include "AccountModel.h"
#include "AcctEdit.h"
#include "EntrySettings.h"
#include "FennickSet.h"
#include "FormChild.h"
#include "GlobalSelection.h"
#include "KX2Dialogs.h"
#include "Kx2AllInOneTicketView.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2BaseSessionModel.h"
#include "Kx2EventMgr.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2OrderUtils.h"
#include "Kx2Utils.h"
#include "LadderDepthModel.h"
#include "MarketViewSupport.h"
#include "OrderActionControl.h"
#include "OrderEntryShared.h"
#include "PLFilterRule.h"
#include "PortfolioClass.h"
#include "PortfolioList.h"
#include "PositionDataClass.h"
#include "QuantityEdit.h"
#include "RapidTradeFrame.h"
#include "ResourceMan.h"
#include "SpreadCollection.h"
#include "SpreadTable.h"
#include "SymbolHistoryEdit.h"
#include "UserConfigMgr.h"
#include "ZubBtnFactory.h"
#include "ZubButton.h"
#include "eButton.h"
#include "rtAction.h"
#include "rtClock.h"
#include "rtStringGrid.h"
#include "rtStringList.h"
#include "rtSysUtils.h"
#include "subItem.h"
#include "zubLog.h"
#include "subMgr.h"
#include "zubFormat.h"
#include "zubOrder.h"
#include "zubOrderBaseModel.h"
#include "ZubCustom.h"

#include <QAction>
#include <QDate>
#include <QFrame>
#include <QMainWindow>
#include <QMenu>

#include <cmath>

namespace {

// Holds views that went through construct(), in the order they were built. The list does not own
// them: a view adds itself there and takes itself out in its destructor.
QList<TKx2AllInOneFrame*> gOpenViews;
// A position among the visible views as countedViews() lists them, not an index into gOpenViews,
// so it can be out of range after views close.
int gFocusIndex = 0;
// Set from outside and not owned. It may be read only after gDepthOwner shows that the manager
// still lives.
TsubMgr* gDepthMgr = nullptr;
std::weak_ptr<TsubMgr*> gDepthOwner;

// Its constructor runs during static initialisation, so it registers factories and builds no
// widget yet. Both layouts go under the same number, 0 for horizontal and 1 for vertical, as
// prototypes.
struct RegisterAllInOne {
    RegisterAllInOne() {
        TKx2FunctionRegistry& registry = TKx2FunctionRegistry::GetInstance();
        registry.RegisterFrame(5, [] {
            return static_cast<TFrameKx2Base*>(new TKx2AllInOneFrame(0, true));
        });
        registry.RegisterFrame(5, [] {
            return static_cast<TFrameKx2Base*>(new TKx2AllInOneFrame(1, true));
        });
    }
} registerAllInOne;

// The English text is itself the resource key, so rewording a literal changes the lookup. The
// language is read at each call, which lets a changed preference show the next time a text is
// fetched.
QString aioText(const char* text) {
    return TResourceMan::GetInstance().GetResourceString(
        QString::fromLatin1(text),
        TUserConfigMgr::GetInstance().GetIntValue("Preference", "Language"));
}

// A CLIENT APP switch that is on unless it begins with N.
bool clientAppNotOff(const char* key) {
    // An empty value counts as on. "no" and " N" switch it off, while "0" or "false" leave it on.
    const QString value = EntrySettings::clientApp(QString::fromLatin1(key)).trimmed();
    return !value.startsWith(QLatin1Char('N'), Qt::CaseInsensitive);
}

// Zero, negative and unreadable values give the fallback, so a setting of "0" with fallback 200
// yields 200 and callers can rely on a positive number.
int clientAppInt(const char* key, int fallback) {
    int value = 0;
    return rt::TryStrToInt(EntrySettings::clientApp(QString::fromLatin1(key)).trimmed(), value) &&
                   value > 0
               ? value
               : fallback;
}

// Unlike clientAppInt this keeps zero and negative numbers; the fallback is for text that does not
// parse, such as an empty string.
int intOr(const QString& text, int fallback) {
    int value = 0;
    return rt::TryStrToInt(text.trimmed(), value) ? value : fallback;
}

// The name serves as both action name and caption, the hint is a resource key for the tooltip, and
// the tag is what ExecuteShortCutAction switches on.
struct TAioKey {
    const char* name;
    int tag;
    const char* hint;
};
// Tags 8001 to 8005 must stay consecutive and in the order of the grid's action codes, because the
// shortcut handler turns them into a code by subtracting 8001: keyBuy gives 0 and keyCancelAllSell
// gives 4.
constexpr TAioKey kAioKeys[] = {
    {"keyBuy", 8001, "Place a buy order"},
    {"keySell", 8002, "Place a sell order"},
    {"keyCancel", 8003, "Cancel orders of the price"},
    {"keyCancelAllBuy", 8004, "Cancel all the buy orders of the symbol"},
    {"keyCancelAllSell", 8005, "Cancel all sell orders of the symbol"},
    {"keyNext", 8006, "Focus to the next RadarARivir"},
    {"keyPre", 8007, "Focus to the pre RadarARivir"},
    {"MoveNextNode", 8008, "Move to the next Node"},
    {"MovePreNode", 8009, "Move to the pre Node"},
    {"LoadOpenQty", 8010, "Load Open Qty"},
};

// Prices and quantities are doubles, so they are compared within this tolerance: 0.1 + 0.2 still
// counts as equal to 0.3.
constexpr double kEpsilon = 1e-6;

}  // namespace

// ---- program-wide -----------------------------------------------------------------------

void TKx2AllInOneFrame::SetOrderDepthSubscriptions(TsubMgr* manager) {
    // The lifetime token is taken together with the pointer, so OrderDepthSubscriptions can tell
    // later whether the manager has been destroyed. Passing null clears both.
    gDepthMgr = manager;
    gDepthOwner = manager ? manager->lifetime() : std::weak_ptr<TsubMgr*>();
}

// Gives null when no manager was set or the one set is gone, so callers test the result and do not
// keep it without its lifetime token.
TsubMgr* TKx2AllInOneFrame::OrderDepthSubscriptions() {
    return gDepthMgr && TsubMgr::alive(gDepthOwner) ? gDepthMgr : nullptr;
}

// This is the live list, not a copy: building or closing a view changes it, so a caller that may
// do either while iterating needs its own copy.
const QList<TKx2AllInOneFrame*>& TKx2AllInOneFrame::OpenViews() {
    return gOpenViews;
}

// The number counts visible views only. With three views open and the first hidden, 0 means the
// second entry of OpenViews().
int TKx2AllInOneFrame::FocusIndex() {
    return gFocusIndex;
}

// ---- construction -----------------------------------------------------------------------

TKx2AllInOneFrame::TKx2AllInOneFrame(int layout, bool prototype, QWidget* owner)
    : TFrameKx2Base(owner), FLayout(layout == 1 ? 1 : 0), FPrototype(prototype) {
    // Its prices and book are the price server's: marked while that link is down.
    TNotLiveMark::Overlay(this);
    setObjectName(QStringLiteral("Kx2AllInOneFrame"));
    // Its shortcuts are listed under the name the user knows the view by.
    const QString category = QStringLiteral("Click And Trade");
    // Prototypes get these actions too, so the shortcuts can be listed without an open view.
    // Executing one on a prototype does nothing, as ExecuteShortCutAction returns first.
    for (const TAioKey& key : kAioKeys) {
        auto* action = new rt::TAction(this, QString::fromLatin1(key.name));
        action->Tag = key.tag;
        action->Category = category;
        action->SetCaption(QString::fromLatin1(key.name));
        action->setToolTip(aioText(key.hint));
        action->OnExecute = [this](rt::TAction* a) { ExecuteShortCutAction(a); };
        ActionList1 << action;
        // Kept apart because its visibility follows a preference, which InitializeKeyActionVisible
        // applies.
        if (key.tag == 8010)
            FLoadOpenQtyAction = action;
    }
    // For a prototype Ticket, Grid and the model are never created, which is why the methods that
    // answer for prototypes test FPrototype or the pointer before using them.
    if (!prototype)
        construct();
}

// The order matters: widgets and model first, then the callbacks between them, then settings and
// colours that write into them, then the listeners, and last the account and the layout.
void TKx2AllInOneFrame::construct() {
    gOpenViews.append(this);
    FModel = std::make_unique<TLadderDepthModel>();
    // One record lives as long as the view and is reused for each request, so LadderRequest has to
    // reset or restore the fields it changes.
    FWorkOrder = std::make_unique<TzubOrder>();
    DataPanel = new QFrame(this);
    DataPanel->setObjectName(QStringLiteral("DataPanel"));
    TicketPanel = new QFrame(this);
    TicketPanel->setObjectName(QStringLiteral("TicketPanel"));
    Ticket = new TKx2AllInOneTicketView(TicketPanel);
    Ticket->SetDimension(FLayout);
    Grid = new TFrRapidTrade(DataPanel);
    Grid->SetFrameDimension(FLayout);
    Grid->OnLevelAction = [this](QObject*, quint8 action, double qty, double price) {
        LadderRequest(action, qty, price);
    };
    Grid->OnShowAllTicksChange = [this](QObject*, bool value) {
        FModel->OnShowAllTicksChange(value);
    };
    // The ladder is repainted only if the model really gained or lost a level. The repaint comes
    // first and the active row is set afterwards, so the index applies to the new rows.
    Grid->OnLadderEdge = [this](int index, quint8 direction, double price) {
        const int before = FModel->Count();
        FModel->HandleAddNewSpread(direction, price);
        if (FModel->Count() != before) {
            FModel->UIRefreshForOneList(*Grid);
            Grid->SetActiveDepth(index);
        }
    };
    Ticket->OnTicketChange = [this](QObject*, TzubOrder* order) {
        OnTicketOrder(order);
        return true;
    };
    // A change of quantity alone takes this short way. Going through OnTicketOrder would drop and
    // renew the subscriptions and reset the ladder for nothing.
    Ticket->OnQtyChange = [this](QObject*, TzubOrder* order) {
        if (!order)
            return false;
        FWorkOrder->qty = order->qty;
        Grid->TicketQty = order->qty;
        return true;
    };
    Ticket->OnRightClickQtyChange = [this](QObject*) { Grid->RightClickQty = Ticket->RightClickQty; };
    FModel->OnLog = [](const QString& line) { zubLogMsg(line, zubLogInfo); };
    // Compares with the symbol that is ordered, not the one subscribed to, since a three-month
    // contract is ordered under its dated symbol. The empty test keeps orders without a symbol
    // from matching while that date is unknown.
    FModel->IsOwnOrder = [this](const TzubOrder& order) {
        return !orderIgnored(order) && order.account == FViewAccount &&
               order.symbol == FOrderSymbol && !FOrderSymbol.isEmpty();
    };
    FModel->ForEachOrder = [](const std::function<void(TzubOrder*)>& visit) {
        if (TZUBOrderBaseList* list = TZUBOrderBaseList::GetInstance())
            for (int i = 0; i < list->getOrderCount(); ++i)
                visit(list->getOrderByIndex(i));
    };
    // Starts the model with the grid's present state; later switches reach it through
    // OnShowAllTicksChange.
    FModel->ShowAllTicks = Grid->ShowAllTicks();

    FRefreshTimer = std::make_unique<rt::ClockTimer>();
    FRefreshTimer->OnTimer = [this] { RefreshTimerTick(); };
    // The ticket stays hidden while settings, colours and account are applied, and is shown again
    // just before the final AdjustWidth, which reserves room for it only when it is shown.
    TicketPanel->hide();

    loadSettings();
    UpdateColor();
    Grid->SetColorStyle(TUserConfigMgr::GetInstance().GetIntValue("Preference", "MktDataColorStyle"));

    // The handles collected in FHandles keep the handlers registered. They capture this, so the
    // destructor clears them before the members go.
    if (TKx2EventMgr* hub = TKx2EventMgr::GetInstance()) {
        auto on = [&](const QString& channel, std::function<void()> handler) {
            FHandles.push_back(hub->ListenChannel(
                channel, [handler](TObjectRef, TObjectRef) { handler(); }, this));
        };
        on(kx2cid::COLORUPDATE, [this] { UpdateColor(); });
        // The title names the click mode, so it has to be rebuilt together with the grid's
        // setting.
        on(QStringLiteral("CID_COPYPRICEDOUBLECLICK"), [this] {
            Grid->SetDoubleClick(
                TUserConfigMgr::GetInstance().GetBooleanValue("Preference", "CopyPriceDoubleClick"));
            updateCaption();
        });
        on(kx2cid::ORDERENTRYPREF, [this] {
            Ticket->SymbolNameLanguage =
                TUserConfigMgr::GetInstance().GetStrValue("Preference", "SymbolNameLanguage");
        });
        on(QStringLiteral("CID_MKTDATACOLORSTYLECHANGE"), [this] {
            Grid->SetColorStyle(
                TUserConfigMgr::GetInstance().GetIntValue("Preference", "MktDataColorStyle"));
        });
    }
    if (TZUBOrderBaseList* list = TZUBOrderBaseList::GetInstance())
        FHandles.push_back(
            list->Listen([this](TObjectRef record, TObjectRef) { OnOrderChanged(record); }, this));
    FRefreshTimer->setInterval(RefreshInterval());
    FRefreshTimer->start();
    FHandles.push_back(TGlobalSelection::GetInstance().ListenChannel(
        QStringLiteral("10"),
        [this](TObjectRef e, TObjectRef) {
            // A disabled account field means that the account is locked for this view, so it does
            // not follow the program-wide selection.
            if (!Ticket->editAccount->isEnabled())
                return;
            // An event that carries no attribute object is answered from the stored selection
            // instead.
            const TAttrObject* values = e.as<TAttrObject>();
            setCurrentAcct(values ? values->getValue(10)
                                  : TGlobalSelection::GetInstance().getValue(10));
        },
        this));
    if (TAccountModel* accounts = TAccountModel::GetInstance()) {
        FHandles.push_back(
            accounts->Listen([this](TObjectRef record, TObjectRef) { UpdateAccountData(record); },
                             this));
        FHandles.push_back(accounts->ListenChannel(
            QStringLiteral("CID_CUSTOMQUERYEND"),
            [this](TObjectRef, TObjectRef) {
                // Marks the model as pending first, because the tick returns without painting
                // otherwise. The result of the query then shows at once rather than at the next
                // interval.
                FModel->RefreshPending = true;
                RefreshTimerTick();
            },
            this));
    }
    if (TPortfolioList* portfolios = TPortfolioList::GetInstance())
        FHandles.push_back(portfolios->Listen([this](TObjectRef, TObjectRef) { UpdatePosition(); },
                                              this));
    // Ticket and view are both started from the same selection: the ticket shows the account, and
    // setCurrentAcct makes the view filter orders, position and limits by it.
    Ticket->setAccount(TGlobalSelection::GetInstance().getValue(10));
    setCurrentAcct(TGlobalSelection::GetInstance().getValue(10));
    // Calculate-first desks have the charges worked out before the order is placed.
    OnPlaceOrder = OrderEntryShared::PlaceOrderBinding(
        EntrySettings::clientAppOn(QStringLiteral("CALCULATE")) &&
        EntrySettings::preferenceOn(QStringLiteral("ConfirmationPlaceOrd")));
    // Reports false when there is no action service, so a request then simply has no effect.
    OnOrderAction = [](QObject* sender, TzubOrder* order, int action) {
        TOrderActionControl* service = TOrderActionControl::GetInstance();
        return service && service->ExecuteOrderAction(sender, order, action);
    };
    Ticket->InitialUI();
    // The show/hide button starts pressed: the ticket is shown until a layout hides it.
    TicketPanel->show();
    AdjustWidth();
}

// Needs Ticket, Grid and the model to exist. The symbol name language and the click mode also have
// listeners in construct(); the other values are taken once, here.
void TKx2AllInOneFrame::loadSettings() {
    TUserConfigMgr& config = TUserConfigMgr::GetInstance();
    Ticket->SymbolNameLanguage = config.GetStrValue("Preference", "SymbolNameLanguage");
    Ticket->SetEntrySymbolNameVisible(
        EntrySettings::clientApp(QStringLiteral("EntrySymbolName")).startsWith(QLatin1Char('Y'), Qt::CaseInsensitive));
    Ticket->SetIsUpdateSymbolList(true);
    Grid->ComputeAccumulation = clientAppNotOff("ShowSumSize");
    // Read by setSymbol, so it decides about the queue subscription at the next symbol, not for
    // one already running.
    FWantOrderDepth = clientAppNotOff("IsAIONeedOrderDepth");
    FModel->InitDepthCounter = clientAppInt("AIOInitDepthCounter", 200);
    Grid->setShowAccumQueuQtyData(clientAppNotOff("AIOShowAccumQueuQty"));
    Grid->SetDoubleClick(config.GetBooleanValue("Preference", "CopyPriceDoubleClick"));
    // 0 and -1 mean that the contract's own denominator is used; OnPriceDepthData makes that
    // choice.
    FBondDenominatorSetting = config.GetIntValue("Preference", "BondPriceDenominator");
}

int TKx2AllInOneFrame::RefreshInterval() const {
    return clientAppInt("AIORefreshInterval", 200);
}

// Buttons, subscriptions, listeners and the ticket hold callbacks that capture this, so they are
// all detached here before the members are destroyed.
TKx2AllInOneFrame::~TKx2AllInOneFrame() {
    // Leaves the list first, so that the next and previous shortcuts can no longer pick a view
    // that is being taken down.
    gOpenViews.removeAll(this);
    for (TZubButton* b : {FBtnTicket.data(), FBtnLock.data(), FBtnLastPrice.data()})
        if (b)
            b->OnClick = nullptr;
    if (FRefreshTimer)
        FRefreshTimer->stop();
    dropItems();
    // The three-month subscription is tracked separately and dropItems does not touch it, so it is
    // released here.
    if (FThreeMonthItem && TsubMgr::alive(FThreeMonthOwner))
        FThreeMonthItem->DeleteOnData("AIOThreeMonth", this);
    FHandles.clear();
    FSpreadHandle.reset();
    // The ticket is a child widget and is deleted by the QWidget base destructor, after this
    // class's members are gone. A field exit fired that late must not reach them. In a prototype
    // the pointer is null.
    if (Ticket) {
        Ticket->OnTicketChange = nullptr;
        Ticket->OnQtyChange = nullptr;
        Ticket->OnRightClickQtyChange = nullptr;
    }
}

// ---- registry answers -------------------------------------------------------------------

QString TKx2AllInOneFrame::GetFrameName() const {
    return FLayout == 1 ? QStringLiteral("all in one vertical") : QStringLiteral("all in one");
}

// Group and item index belong together: the new category style places the view at group 1, item 9,
// the other style at group 0, item 5. Change them as a pair.
int TKx2AllInOneFrame::GetFrameGroupIndex() const {
    return MarketViewSupport::newCategoryStyle() ? 1 : 0;
}

int TKx2AllInOneFrame::GetFrameMenuItemIndex() const {
    return MarketViewSupport::newCategoryStyle() ? 9 : 5;
}

QString TKx2AllInOneFrame::GetMenuCaption() const {
    // One text each, so a language that orders its words otherwise reads whole.
    return aioText(FLayout == 1 ? "Vertical Click And Trade" : "Horizontal Click And Trade");
}

QString TKx2AllInOneFrame::GetTitleCaption() const {
    return aioText("Click And Trade");
}

// Works for a prototype too, whose null Ticket gives the height 166. The line for the symbol name
// adds 14 pixels.
QRect TKx2AllInOneFrame::GetDefaultSize() const {
    if (FLayout == 1)
        return {0, 0, 290, 414};
    return {0, 0, 800, Ticket && Ticket->ShowSymbolName ? 180 : 166};
}

// Without a session there is nothing to check the entitlement against, and the view stays out of
// sight.
bool TKx2AllInOneFrame::GetIsVisible() const {
    TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    return session && session->CheckEntitlement(GetRequireEntitlement());
}

// Passes on the layout alone; account, symbol and display settings of this view are not copied.
TFrameKx2Base* TKx2AllInOneFrame::Clone() {
    return new TKx2AllInOneFrame(FLayout);
}

// The buttons are fetched on the first call and reused after that, so calling again neither
// duplicates them nor resets their status. A prototype offers just those of the base class.
QList<TZubButton*> TKx2AllInOneFrame::GetZubButton() {
    QList<TZubButton*> buttons = TFrameKx2Base::GetZubButton();
    if (FPrototype)
        return buttons;
    TZubBtnFactory& factory = TZubBtnFactory::GetInstanse();
    // The factory's answer is tested in the same condition: without a button there is no status or
    // handler to set, and it is left out of the returned list. The starting statuses match the
    // view as built: 1 for the shown ticket, 0 for the lock.
    if (!FBtnTicket && (FBtnTicket = factory.GetButton(1))) {
        FBtnTicket->Status = 1;
        FBtnTicket->OnClick = [this](TZubButton* b) { applyTicket(b->Status == 1 ? 0 : 1); };
    }
    if (!FBtnLock && (FBtnLock = factory.GetButton(2))) {
        FBtnLock->Status = 0;
        FBtnLock->OnClick = [this](TZubButton* b) { applyLock(b->Status == 1 ? 0 : 1); };
    }
    if (!FBtnLastPrice && (FBtnLastPrice = factory.GetButton(19))) {
        FBtnLastPrice->Status = 1;
        FBtnLastPrice->OnClick = [this](TZubButton*) { Grid->GoToLastPrice(); };
    }
    for (TZubButton* b : {FBtnTicket.data(), FBtnLock.data(), FBtnLastPrice.data()})
        if (b)
            buttons << b;
    return buttons;
}

// Used by both the button and restored layouts, which keeps the button's status and the panel in
// step. Any state but 1 hides the ticket, and AdjustWidth then gives its space to the ladder.
void TKx2AllInOneFrame::applyTicket(int state) {
    if (FBtnTicket)
        FBtnTicket->Status = state;
    TicketPanel->setVisible(state == 1);
    AdjustWidth();
}

// The grid receives the inverse of the button's status: 1 passes false, while 0 or any other
// stored number passes true.
void TKx2AllInOneFrame::applyLock(int state) {
    if (FBtnLock)
        FBtnLock->Status = state;
    // State 0 keeps the ladder where the user put it.
    Grid->SetLockFram(state != 1);
}

void TKx2AllInOneFrame::CustomAction(bool) {
    Ticket->FireAccountUpdate();
}

// Hiding the action also disables it, because the handler for tag 8010 checks isVisible() before
// it loads anything.
void TKx2AllInOneFrame::InitializeKeyActionVisible() {
    if (FLoadOpenQtyAction)
        FLoadOpenQtyAction->setVisible(
            TUserConfigMgr::GetInstance().GetBooleanValue("Preference", "AIO_LoadQty"));
}

// ---- symbol -----------------------------------------------------------------------------

QString TKx2AllInOneFrame::ThreeMonthSymbol(const TAttrObject& item, const QString& symbol) {
    // Builds the dated symbol that is ordered for an LME three-month contract. Attribute 29 is
    // read as yyyy/MM/dd and appended as yyMMdd, so prefix "CAD" gives "CAD" plus six digits.
    // Another exchange or an unreadable date gives an empty string, which LadderRequest treats as
    // no symbol.
    if (item.getValue(20).compare(QLatin1String("LME"), Qt::CaseInsensitive) != 0)
        return {};
    const QDate prompt = QDate::fromString(item.getValue(29).trimmed(), QStringLiteral("yyyy/MM/dd"));
    if (!prompt.isValid())
        return {};
    // Without a prefix in attribute 141 the first three characters of the symbol stand in, so
    // "CAD3M" gives "CAD".
    QString prefix = item.getValue(141).trimmed();
    if (prefix.isEmpty())
        prefix = symbol.left(3);
    const QString date = prompt.toString(QStringLiteral("yyMMdd"));
    return prefix.isEmpty() || date.isEmpty() ? QString() : prefix + date;
}

// The items belong to their managers, so a pointer may be touched only while its manager is alive.
// The three-month subscription is left alone, because setSymbol may have set it up just before
// calling this.
void TKx2AllInOneFrame::dropItems() {
    if (FPriceItem && TsubMgr::alive(FPriceOwner))
        FPriceItem->DeleteOnData("AIOPriceDepth", this);
    if (FDepthItem && TsubMgr::alive(FDepthOwner))
        FDepthItem->DeleteOnData("AIOOrderDepth", this);
    FPriceItem = FDepthItem = nullptr;
    // Also gives up a tick table still awaited for the old symbol; its arrival would otherwise
    // rebuild the ladder.
    FSpreadHandle.reset();
}

// Switches the ladder to another symbol: works out what to order, drops the old subscriptions,
// clears the figures and the model, then subscribes again. It does this even for an unchanged
// symbol, which applySpread uses to rebuild the ladder once a tick table has come.
void TKx2AllInOneFrame::setSymbol(const QString& text) {
    // Refused before anything changes, so the previous symbol stays fully in place.
    if (OrderEntryShared::HoldsFieldSeparator(text))
        return;
    const QString converted = Convertsymbol(text.trimmed());
    TsubMgr* mgr = TsubMgr::last();
    if (text.contains(QLatin1String("3M"))) {
        TsubItem* item = mgr && !converted.isEmpty() ? mgr->symbolOf(converted) : nullptr;
        // Data that is already in is used at once; otherwise the subscription below waits for it.
        if (item && item->state != 0) {
            FOrderSymbol = ThreeMonthSymbol(*item, converted);
        } else if (item) {
            // Until the contract's data says which prompt date it is, there is no symbol to
            // order: the previous one must not stand in for it.
            FOrderSymbol.clear();
            // The previous wait is ended before its pointer is overwritten, since afterwards
            // nothing would be left to unsubscribe it by.
            if (FThreeMonthItem && TsubMgr::alive(FThreeMonthOwner))
                FThreeMonthItem->DeleteOnData("AIOThreeMonth", this);
            FThreeMonthItem = item;
            FThreeMonthOwner = mgr->lifetime();
            item->AddOnData("AIOThreeMonth", this, [this](void* data) {
                auto* it = static_cast<TsubItem*>(data);
                // The user may have moved on before the data came. The key is compared with the
                // present subscription, so a late answer for another contract does not change what
                // is ordered.
                if (it->state == 1 && it->key == FSubscribedSymbol)
                    FOrderSymbol = ThreeMonthSymbol(*it, FSubscribedSymbol);
                // This runs from within the item's own notification, so the callback is removed
                // later from the event loop and not while it is still executing.
                QMetaObject::invokeMethod(
                    this,
                    [this] {
                        // Checked again because the manager can go away between the queuing and
                        // this call.
                        if (FThreeMonthItem && TsubMgr::alive(FThreeMonthOwner))
                            FThreeMonthItem->DeleteOnData("AIOThreeMonth", this);
                        FThreeMonthItem = nullptr;
                    },
                    Qt::QueuedConnection);
            });
        }
    } else {
        FOrderSymbol = converted;
    }
    FModel->ResetRanges();
    // Blank text ends here with the order symbol already empty: the old ladder stays on screen,
    // but a buy or sell click is turned down until a symbol is entered.
    if (converted.isEmpty())
        return;
    dropItems();
    FSubscribedSymbol = converted;
    FModel->Symbol = converted;
    Grid->SetSymbol(FOrderSymbol.isEmpty() ? converted : FOrderSymbol);
    Grid->UpdateSymbol();
    Grid->Refresh();
    // Position and profit are blanked before UpdatePosition runs, because that returns early for
    // an account without positions and would leave the previous symbol's figures standing.
    Grid->setPosition(QString());
    Grid->setTradingProfit(0);
    Ticket->setCurrentPosition(0);
    UpdatePosition();
    FModel->Reset();
    // With no tick table set, the next price data looks one up for the new symbol.
    FModel->Spread = nullptr;
    if (!mgr)
        return;
    // Prices are subscribed under the entered contract, not under the dated order symbol. Data
    // that has already arrived is passed on directly, as the callback may have nothing new to wait
    // for.
    FPriceItem = mgr->symbolOf(FSubscribedSymbol);
    FPriceOwner = mgr->lifetime();
    if (FPriceItem) {
        FPriceItem->AddOnData("AIOPriceDepth", this, [this](void* d) { OnPriceDepthData(d); });
        if (FPriceItem->state != 0)
            OnPriceDepthData(FPriceItem);
    }
    // Queue data comes from a manager of its own under a prefixed key. If it is switched off or
    // that manager is missing, the view goes on with prices alone.
    if (TsubMgr* depth = FWantOrderDepth ? OrderDepthSubscriptions() : nullptr) {
        FDepthItem = depth->symbolOf(QStringLiteral("ORDERDEPTH_HKFE_") + FSubscribedSymbol);
        FDepthOwner = depth->lifetime();
        if (FDepthItem) {
            FDepthItem->AddOnData("AIOOrderDepth", this, [this](void* d) { OnOrderDepthData(d); });
            if (FDepthItem->state != 0)
                OnOrderDepthData(FDepthItem);
        }
    }
}

// Called for incoming price data until the model has its levels or a tick table. An item without a
// table id changes nothing, so the next price data tries again.
void TKx2AllInOneFrame::applySpread(TsubItem* item) {
    const QString tableId = item->getValue(73).trimmed();
    if (tableId.isEmpty())
        return;
    TSpreadCollection& spreads = TSpreadCollection::GetInstance();
    TSpreadTable* table = spreads.GetSpreadTable(tableId);
    // A table without bands counts as not loaded yet.
    if (table && table->BandCount > 0) {
        FModel->Spread = table;
        return;
    }
    // An active handle means that the table has been asked for; further price updates must not
    // send the request again.
    if (FSpreadHandle.isActive())
        return;
    spreads.RequestSpreadTable(tableId);
    // The ladder is built again once the tick table is in.
    FSpreadHandle = spreads.RegisterTableCallback(this, [this, tableId](TSpreadTable* loaded) {
        // The callback may report tables that others asked for, so the id is compared.
        if (!loaded || loaded->TableId != tableId)
            return;
        // Resetting the handle releases the callback that is running, so this is left to the event
        // loop. Setting the same symbol again then finds the table and builds the ladder with it.
        QMetaObject::invokeMethod(
            this,
            [this] {
                FSpreadHandle.reset();
                setSymbol(FSubscribedSymbol);
            },
            Qt::QueuedConnection);
    });
}

void TKx2AllInOneFrame::OnPriceDepthData(void* data) {
    auto* item = static_cast<TsubItem*>(data);
    if (!item || item->state != 1)
        return;
    // The tick table is sought before the data reaches the model, so that a table already loaded
    // is in place when the levels are built.
    if (!FModel->LevelsBuilt && !FModel->Spread)
        applySpread(item);
    int denominator = 0;
    Grid->DenominatorFlag = rt::TryStrToInt(item->getValue(1500).trimmed(), denominator);
    // With "32" in attribute 1500, a setting of 0 or -1 gives 32 and a setting of 64 gives 64. If
    // the attribute is not a number, the flag is off and the denominator 0, whatever the setting
    // says.
    Grid->Denominator = Grid->DenominatorFlag
                            ? (FBondDenominatorSetting != -1 && FBondDenominatorSetting != 0
                                   ? FBondDenominatorSetting
                                   : denominator)
                            : 0;
    FModel->OnPriceDepthData(*item);
}

void TKx2AllInOneFrame::OnOrderDepthData(void* data) {
    auto* item = static_cast<TsubItem*>(data);
    if (!item || item->state != 1)
        return;
    FModel->OnOrderDepthData(*item);
}

// Gathers the changes made between two ticks into one repaint, and costs next to nothing while the
// ladder is idle.
void TKx2AllInOneFrame::RefreshTimerTick() {
    if (!FModel->RefreshPending)
        return;
    FModel->UIRefreshForOneList(*Grid);
    FModel->RefreshPending = false;
}

// ---- own orders -------------------------------------------------------------------------

bool TKx2AllInOneFrame::orderIgnored(const TzubOrder& order) const {
    // Either bit takes an order out of the view's own orders. IsOwnOrder and the cancel by price
    // share this test, so the orders counted and the orders cancelled follow the same rule.
    return (quint32(order.flags1) & 0x20000000u) || (order.flags1 & 0x100);
}

// The order list reports changes for all accounts and symbols, so others are turned away here. The
// flags are not looked at; IsOwnOrder does that for the model.
void TKx2AllInOneFrame::OnOrderChanged(TObjectRef record) {
    TzubOrder* order = record.as<TzubOrder>();
    if (!order || order->account != FViewAccount || order->symbol != FOrderSymbol)
        return;
    FModel->UpdateObjectPendQueueQtyForOneList(order);
}

// ---- account, position and P&L -----------------------------------------------------------

void TKx2AllInOneFrame::setCurrentAcct(const QString& account) {
    // Cleared first because the new account may not be known to the account model, and then
    // nothing below would replace the old figures.
    Grid->setTradingLimit(0);
    Grid->setTradingProfit(0);
    // Compared before FViewAccount is overwritten. The ticket calls this at each commit, and an
    // unchanged account must not lose the own orders already on the ladder.
    if (account != FViewAccount) {
        FModel->DropOwnOrders();
        FModel->RefreshPending = true;
    }
    // Must be set before UpdateAccountData, which rejects any record whose account is not the one
    // in view.
    FViewAccount = account;
    if (TAccountModel* accounts = TAccountModel::GetInstance())
        if (TAccount* a = accounts->GetAccount(account))
            UpdateAccountData(TObjectRef(a));
    UpdatePosition();
}

void TKx2AllInOneFrame::UpdateAccountData(TObjectRef record) {
    TAccount* account = record.as<TAccount>();
    if (!account || account->AccountID != FViewAccount)
        return;
    Grid->setTradingLimit(account->TradeLimit);
    UpdateProfit();
}

// Recalculates the whole portfolio, then reads the row of the ordered symbol: 120 realised and -45
// unrealised show as 75. If the engine, the portfolio or the row is missing, the figure on screen
// stays.
void TKx2AllInOneFrame::UpdateProfit() {
    TPLFilterRule* engine = TPLFilterRule::GetInstance();
    TPortfolioList* portfolios = TPortfolioList::GetInstance();
    TPortfolioClass* portfolio =
        portfolios && !FViewAccount.isEmpty() ? portfolios->GetPortfolio(FViewAccount) : nullptr;
    if (!engine || !portfolio)
        return;
    engine->CalcPortfolio(portfolio);
    TPLPortfolio* pl = engine->PLPortfolioList.Portfolios.Get(FViewAccount);
    TPLPositionData* row = pl ? pl->Rows.Get(FOrderSymbol) : nullptr;
    if (row)
        Grid->setTradingProfit(row->RealPL + row->UnRealPL);
}

void TKx2AllInOneFrame::UpdatePosition() {
    TPortfolioList* portfolios = TPortfolioList::GetInstance();
    TPortfolioClass* portfolio =
        portfolios && !FViewAccount.isEmpty() ? portfolios->GetPortfolio(FViewAccount) : nullptr;
    // Leaves the shown values untouched; setSymbol has blanked them beforehand when the symbol
    // changes.
    if (!portfolio || portfolio->Positions.Count() == 0)
        return;
    TPositionDataClass* position = portfolio->GetPosition(FOrderSymbol);
    if (!position) {
        Grid->setPosition(QString());
        Ticket->setCurrentPosition(0);
        return;
    }
    auto whole = [](double v) { return rt::FormatFloat(QStringLiteral("#,##0"), v); };
    // Gross accounts keep both sides: 1,200 long and 300 short show as "1,200/300", and the ticket
    // gets the long 1,200 as its open quantity. Others show the net figure, which reads "0" when
    // flat rather than blank.
    if (IsPositionGross(FViewAccount, FOrderSymbol)) {
        const double longQty = position->Qty, shortQty = position->ShortQty;
        if (std::fabs(longQty) < kEpsilon && std::fabs(shortQty) < kEpsilon) {
            Grid->setPosition(QString());
            Ticket->setCurrentPosition(0);
        } else {
            Grid->setPosition(whole(longQty) + QLatin1Char('/') + whole(shortQty));
            Ticket->setCurrentPosition(longQty);
        }
    } else {
        const double net = position->GetNetQty();
        Grid->setPosition(whole(net));
        Ticket->setCurrentPosition(net);
    }
    UpdateProfit();
}

// ---- the ticket -------------------------------------------------------------------------

void TKx2AllInOneFrame::OnTicketOrder(TzubOrder* order) {
    if (!order)
        return;
    // If both bits are set, FAK wins, as it is tested first.
    const QString type = (order->instruction & 0x80)    ? QStringLiteral("FAK")
                         : (order->instruction & 0x100) ? QStringLiteral("FOK")
                                                        : QString();
    FWorkOrder->assign(*order);
    // The parts the ticket holds, joined by blanks: a ticket with no symbol or quantity yet
    // would lead its title with a blank and a bare "0".
    QStringList parts{order->symbol.trimmed(), order->account.trimmed(),
                      order->qty > 0 ? rt::FormatFloat(QStringLiteral("#,##0"), order->qty)
                                     : QString(),
                      type};
    // Removes the empty parts, so symbol HSI and account A1 with quantity 0 and no condition give
    // "HSI A1" without stray blanks.
    parts.removeAll(QString());
    FCaptionText = parts.join(u' ');
    updateCaption();
    // The symbol goes first: setCurrentAcct ends by looking up the position, and needs the new
    // order symbol for that. The right-click account below is likewise read only after the view's
    // account is set.
    setSymbol(FWorkOrder->symbol);
    setCurrentAcct(FWorkOrder->account);
    Grid->TicketQty = FWorkOrder->qty;
    Grid->RightClickAccount = FViewAccount;
    AdjustWidth();
}

void TKx2AllInOneFrame::updateCaption() {
    const QString text = FCaptionText + QLatin1Char(' ') +
                         (Grid->CopyPriceDoubleClick() ? aioText("(Double Click Mode)")
                                                       : aioText("(Single Click Mode)"));
    // Both texts are filled in with a single arg call, so a "%2" typed into a symbol or account is
    // not mistaken for a placeholder.
    if (OnCaptionChange)
        OnCaptionChange(this, QStringLiteral("%1 - %2").arg(text, aioText("Click And Trade")));
    // The narrow vertical window grows to show its whole title (the symbol, the account, the
    // click mode and the view's name) rather than cut it, as it grows for a longer account.
    // The bar is the host's; the window of its own is the host or the dock holding it.
    if (FLayout != 1)
        return;
    TFormChild* host = nullptr;
    for (QWidget* w = parentWidget(); w && !host; w = w->parentWidget())
        host = qobject_cast<TFormChild*>(w);
    QWidget* top = window();
    const TZubCustom* bar = host ? host->CaptionPainter() : nullptr;
    // A view inside the main window, or one that is itself the window, has no narrow host to
    // widen.
    if (!bar || top == this || qobject_cast<QMainWindow*>(top))
        return;
    // The width of a hidden caption bar says little about the room available, so the window's
    // width is used then.
    const int shown = bar->isVisible() ? bar->width() : top->width();
    // Grows only: a title needing 340 in a bar of 290 adds 50, while a shorter title leaves the
    // window as it is.
    if (const int delta = bar->WholeCaptionWidth() - shown; delta > 0)
        top->resize(top->width() + delta, top->height());
}

void TKx2AllInOneFrame::resizeEvent(QResizeEvent* event) {
    TFrameKx2Base::resizeEvent(event);
    // Resize events can arrive before the ticket is built, and a prototype never has one.
    if (Ticket)
        AdjustWidth();
}

// Sizes the ticket's fields for the account text, lets the window follow, then divides the view
// between ticket and ladder. It has to run again whenever the account, the size or the ticket's
// visibility changes.
void TKx2AllInOneFrame::AdjustWidth() {
    // With a minimum of 100, an account 90 pixels wide gives 115, the extra 25 being room around
    // the text.
    const int w = std::max(Ticket->FieldMinWidth(),
                           QFontMetrics(Ticket->lblAcct->font())
                                   .horizontalAdvance(Ticket->editAccount->text()) +
                               25);
    // Taken before the loop below, which resizes the account field that it is measured against.
    const int delta = w - Ticket->editAccount->width();
    for (QWidget* field : std::initializer_list<QWidget*>{
             Ticket->editAccount, Ticket->eBSymbol, Ticket->editQty, Ticket->cmbConditionType,
             Ticket->eRefID})
        field->resize(w, 21);
    // A floating window grows (or shrinks) with the fields, so a longer account widens the
    // window rather than narrowing the ladder beside the ticket. (The fields are sized first:
    // the window's resize comes back here with nothing left to grow.)
    QWidget* host = window();
    // The visibility test keeps a view that is still being built or restored from changing the
    // size of its window.
    if (delta != 0 && host != this && !qobject_cast<QMainWindow*>(host) && isVisible())
        host->resize(host->width() + delta, host->height());
    Ticket->ResetLayout();
    // The layout is reset first, so these positions are current. QRect::bottom() is the last row
    // inside the rectangle, hence the added 1.
    const int height = Ticket->PreferredHeight > 0 ? Ticket->PreferredHeight
                                                   : Ticket->eRefID->geometry().bottom() + 1;
    int right = 0;
    // Children that are windows, such as a popup menu, have positions of their own on the screen
    // and would distort the ticket's right edge.
    for (QWidget* child : Ticket->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!child->isWindow())
            right = std::max(right, child->geometry().right());
    const int width = FLayout == 0 ? std::max(124, right + 4) : this->width();
    // isVisibleTo answers for the panel relative to this view, so the result holds even before the
    // view itself is on screen.
    const bool shown = TicketPanel->isVisibleTo(this);
    // Horizontal: in a view 800 wide, a ticket of 154 starts at 646 and the ladder takes the 646
    // to its left. Vertical: the ticket lies on top at full width and the ladder starts below it.
    // A hidden ticket leaves the ladder all the space.
    if (FLayout == 0) {
        TicketPanel->setGeometry(this->width() - (shown ? width : 0), 0, width, this->height());
        DataPanel->setGeometry(0, 0, this->width() - (shown ? width : 0), this->height());
    } else {
        TicketPanel->setGeometry(0, 0, this->width(), height);
        DataPanel->setGeometry(0, shown ? height : 0, this->width(),
                               this->height() - (shown ? height : 0));
    }
    Ticket->setGeometry(0, 0, TicketPanel->width(), TicketPanel->height());
    Grid->setGeometry(0, 0, DataPanel->width(), DataPanel->height());
}

// ---- requests ---------------------------------------------------------------------------

void TKx2AllInOneFrame::LadderRequest(quint8 action, double qty, double price) {
    // Serves both ladder clicks and shortcuts. It works on the shared working order, so what is
    // set here stays there until the ticket or the next request overwrites it.
    TzubOrder& order = *FWorkOrder;
    order.price = price;
    if (TsubMgr* mgr = TsubMgr::last())
        if (TsubItem* item = mgr->SymbolOfStatic(order.symbol, true))
            order.exchange = item->getValue(20);
    const QString reference = Ticket->eRefID->text().trimmed();
    if (!reference.isEmpty()) {
        // The raw text is tested because encoding comes afterwards. The return ends any action,
        // cancels included, until the reference is corrected.
        if (OrderEntryShared::HoldsFieldSeparator(reference)) {
            KX2ShowMessage(aioText("The Ref ID cannot hold \"|\" or a line break"));
            return;
        }
        order.userRef = ZUBHttpEncode(reference);
    }
    // A ticked entry counts only while it is visible. The bit is cleared explicitly because the
    // same record was used for earlier requests.
    if (Ticket->menuAHFT->isVisible() && Ticket->menuAHFT->isChecked())
        order.flags2 |= 0x200;
    else
        order.flags2 &= ~0x200;
    switch (action) {
    case TFrRapidTrade::acBuy:
    case TFrRapidTrade::acSell: {
        // A three-month symbol that could not be resolved has no symbol to order.
        if (FOrderSymbol.isEmpty() || OrderEntryShared::HoldsFieldSeparator(FOrderSymbol)) {
            KX2ShowMessage(aioText("Please specify symbol of security"));
            return;
        }
        // Quantity and symbol are lent to this one order and put back below, so the ticket's
        // quantity and entered symbol still apply to the next click. For a three-month contract
        // the dated symbol is sent in place of the entered one.
        const double kept = order.qty;
        const QString keptSymbol = order.symbol;
        order.symbol = FOrderSymbol;
        order.qty = std::min(qty, TKx2AllInOneTicketView::kMaxQty);
        order.side = action == TFrRapidTrade::acBuy ? 0 : 1;
        // Reset for each order, since an earlier request may have left 1 or 3 here.
        order.shortSell = 0;
        if (Ticket->menuShortSell->isVisible() && Ticket->menuShortSell->isChecked())
            order.shortSell = action == TFrRapidTrade::acBuy ? 3 : 1;
        if (OnPlaceOrder && order.qty > 0)
            OnPlaceOrder(this, &order);
        // The callback got a pointer to the working order itself, so a receiver that kept it would
        // see the restored values from here on.
        order.qty = kept;
        order.symbol = keptSymbol;
        break;
    }
    case TFrRapidTrade::acPrice: {
        TZUBOrderBaseList* list = TZUBOrderBaseList::GetInstance();
        if (!list || !OnOrderAction)
            return;
        // The matches are collected before any action is sent, because an action may change the
        // order list while it is being walked by index.
        QList<TzubOrder*> targets;
        for (int i = 0; i < list->getOrderCount(); ++i) {
            TzubOrder* o = list->getOrderByIndex(i);
            if (o && !orderIgnored(*o) && o->account == FViewAccount && o->symbol == FOrderSymbol &&
                (o->status == 1 || o->status == 2) && std::fabs(o->price - price) <= kEpsilon)
                targets << o;
        }
        for (TzubOrder* o : targets)
            OnOrderAction(this, o, 7);
        break;
    }
    case TFrRapidTrade::acCancelAllBuy:
    case TFrRapidTrade::acCancelAllSell: {
        if (FViewAccount.isEmpty() || FSubscribedSymbol.isEmpty() || !OnOrderAction)
            return;
        // A fresh record, so that price, quantity and reference of the ticket do not travel with
        // the cancel. One request names account, symbol and side instead of going through the
        // single orders.
        TzubOrder cancel;
        cancel.account = FViewAccount;
        cancel.symbol = FOrderSymbol;
        cancel.side = action == TFrRapidTrade::acCancelAllBuy ? 0 : 1;
        OnOrderAction(this, &cancel, 16);
        break;
    }
    default:
        break;
    }
}

// Prices come from the selected ladder level and the quantity from the working order, as if that
// level had been clicked.
void TKx2AllInOneFrame::ExecuteShortCutAction(rt::TAction* action) {
    if (!action || FPrototype)
        return;
    const double price = Grid->SelectedLevel().price;
    const double qty = FWorkOrder->qty;
    switch (action->Tag) {
    case 8001:
    case 8002:
    case 8003:
    case 8004:
    case 8005:
        // The cancels share this test, so they too need a selected price and a ticket quantity
        // above zero.
        if (price > 0 && qty > 0)
            LadderRequest(quint8(action->Tag - 8001), qty, price);
        break;
    case 8006:
        keyNext();
        break;
    case 8007:
        keyPre();
        break;
    case 8008:
        Grid->SetSelectCellMove(39);
        break;
    case 8009:
        Grid->SetSelectCellMove(37);
        break;
    case 8010:
        if (action->isVisible())
            Ticket->menuLoadOpenQtyClick();
        break;
    default:
        break;
    }
}

namespace {

// The open views that sit on a window, in the order they were made.
QList<TKx2AllInOneFrame*> countedViews() {
    QList<TKx2AllInOneFrame*> counted;
    for (TKx2AllInOneFrame* view : std::as_const(gOpenViews))
        if (view->isVisible())
            counted << view;
    return counted;
}

}  // namespace

// A number outside the visible views is ignored and leaves the remembered index alone.
void TKx2AllInOneFrame::focusView(int number) {
    const QList<TKx2AllInOneFrame*> counted = countedViews();
    if (number < 0 || number >= counted.size())
        return;
    // Stored before the window is tested, so a disabled window does not hold up the cycle: the
    // next key press moves on from it.
    gFocusIndex = number;
    TKx2AllInOneFrame* view = counted.at(number);
    if (QWidget* w = view->window(); w && w->isEnabled()) {
        w->activateWindow();
        view->Grid->SetGridFocus();
    }
}

// Wraps at the end: with three views, index 2 goes to 0. An index left over from more views, say
// 5, also lands on 0.
void TKx2AllInOneFrame::keyNext() {
    const int count = int(countedViews().size());
    if (count > 0)
        focusView(gFocusIndex + 1 < count ? gFocusIndex + 1 : 0);
}

// With three views, index 0 goes to 2, and a leftover index of 5 gives 4, which is out of range,
// so it also lands on 2.
void TKx2AllInOneFrame::keyPre() {
    const int count = int(countedViews().size());
    if (count > 0)
        focusView(gFocusIndex - 1 >= 0 && gFocusIndex - 1 < count ? gFocusIndex - 1 : count - 1);
}

// ---- colours ----------------------------------------------------------------------------

void TKx2AllInOneFrame::UpdateColor() {
    InitializeColor();
    const QString scheme = OrderEntryShared::SchemeName();
    // Each colour has its own fallback, so a scheme that defines just some of the keys still gives
    // a complete set.
    auto colour = [&](const char* key, rt::TColor fallback) {
        return OrderEntryShared::SchemeColour(scheme, key, fallback);
    };
    Grid->SetBidColor(colour("coBuyColorBground", rt::TColor(0xFFC0C0)));
    Grid->SetAskColor(colour("coSellColorBground", rt::TColor(0xC0C0FF)));
    Grid->SetSelectedCellColor(colour("coSelectedBground", rt::clHighlight));
    Grid->SetSelectedFontColor(colour("coSelectedFground", rt::clHighlightText));
    Grid->setBuyFontColor(colour("coBuyColorFground", rt::clBlue));
    Grid->setSellFontColor(colour("coSellColorFground", rt::clRed));
    const rt::TColor back = colour("BackColor", rt::clBtnFace);
    for (QWidget* w : std::initializer_list<QWidget*>{this, DataPanel, TicketPanel, Ticket})
        applyWindowColor(w, back);
    const OrderEntryShared::TControlColours c = OrderEntryShared::ControlColoursOf(*this);
    OrderEntryShared::PaintLabels({Ticket->lblAcct, Ticket->lblSymbol, Ticket->lblQty,
                                   Ticket->lblType, Ticket->lblRefID, Ticket->lblSymbolName},
                                  c);
    OrderEntryShared::PaintEntries({Ticket->editAccount, Ticket->eBSymbol, Ticket->editQty}, c,
                                   c.entryBack);
    OrderEntryShared::PaintEntries({Ticket->cmbConditionType, Ticket->eRefID}, c, c.normalBack);
    OrderEntryShared::PaintCheckBoxes({Ticket->cSFixedAcct, Ticket->cSFixedSymbol,
                                       Ticket->cSFixedQty, Ticket->cSFixedType},
                                      c);
    OrderEntryShared::PaintButtons({Ticket->btnMore, Ticket->btnLoadOpenQty}, c.buttonFont,
                                   c.buttonBack);
    Grid->DefaultFontColor = colour("DataColor", rt::clBlack);
    Grid->UpColor = colour("coUpColor", rt::clGreen);
    Grid->DownColor = colour("coDownColor", rt::clRed);
    Grid->EqualColor = colour("coEqualColor", rt::clBlack);
    // A blank setting means no colour of its own: the size column then takes the bid font colour
    // and the fade flag is on. A given colour is used as it is, with the flag off. The ask side
    // below works alike.
    const QString bidSize = TUserConfigMgr::GetInstance().GetStrValue(scheme, "coBidSizeFontColor");
    Grid->FadeBidSizeFont = bidSize.trimmed().isEmpty();
    Grid->SetBidSizeColumnColor(Grid->FadeBidSizeFont ? Grid->BidFontColor()
                                                      : colour("coBidSizeFontColor", rt::clBlue));
    const QString askSize = TUserConfigMgr::GetInstance().GetStrValue(scheme, "coAskSizeFontColor");
    Grid->FadeAskSizeFont = askSize.trimmed().isEmpty();
    Grid->SetAskSizeColumnColor(Grid->FadeAskSizeFont ? Grid->AskFontColor()
                                                      : colour("coAskSizeFontColor", rt::clRed));
    rt::TStringGrid* g = Grid->GridPriceDepth;
    g->setFontColor(Grid->DefaultFontColor);
    g->setFixedColor(colour("TitleBackColor", rt::clBtnFace));
    g->setColor(colour("GridBackColor", rt::clWindow));
    // Only these two schemes bring their own line colours. The others must reset them, or the
    // lines of the scheme used before would remain.
    if (scheme.compare(QLatin1String("BlackStyleColor"), Qt::CaseInsensitive) == 0 ||
        scheme.compare(QLatin1String("DayStyleColor"), Qt::CaseInsensitive) == 0)
        g->setLineColors(colour("coHorzLineColor", rt::clBtnShadow),
                         colour("coVertLineColor", rt::clBtnShadow));
    else
        g->resetLineColors();
    Grid->Refresh();
}

// ---- layout and parameters --------------------------------------------------------------

QByteArray TKx2AllInOneFrame::GetLayoutData() {
    // Writes the state as name=value pairs joined into one comma text. The names are the ones
    // applyValues looks for, so a renamed key loses that setting in stored layouts.
    if (FPrototype)
        return {};
    rt::TStringList list;
    auto put = [&](const char* key, const QString& value) {
        list.Add(QLatin1String(key) + QLatin1Char('=') + value);
    };
    auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
    // The buttons do not exist until GetZubButton has been called, so the statuses they would
    // start with are written instead: 0, 1 and 1.
    put("BtnLock", QString::number(FBtnLock ? FBtnLock->Status : 0));
    put("BtnGoToLastPrice", QString::number(FBtnLastPrice ? FBtnLastPrice->Status : 1));
    put("btnTicket", QString::number(FBtnTicket ? FBtnTicket->Status : 1));
    put("Account", Ticket->editAccount->text());
    put("Symbol", Ticket->eBSymbol->currentText());
    put("Qty", Ticket->editQty->text());
    // Encoded because it is free text; applyValues decodes it.
    put("RefID", ZUBHttpEncode(Ticket->eRefID->text()));
    put("Font", GetFontString(Grid->getTextFont()));
    put("Type", QString::number(Ticket->cmbConditionType->currentIndex()));
    // Two widths are enough, as restoring gives the first to both outer columns and the second to
    // those between.
    put("ColWidths_0", QString::number(Grid->GridPriceDepth->ColWidths(0)));
    put("ColWidths_1", QString::number(Grid->GridPriceDepth->ColWidths(1)));
    put("cSFixedSymbol", flag(Ticket->cSFixedSymbol->isChecked()));
    put("cSFixedQty", flag(Ticket->cSFixedQty->isChecked()));
    put("cSFixedType", flag(Ticket->cSFixedType->isChecked()));
    put("cSFixedAcct", flag(Ticket->cSFixedAcct->isChecked()));
    put("menuShortSell", flag(Ticket->menuShortSell->isChecked()));
    put("menuAHFT", flag(Ticket->menuAHFT->isChecked()));
    put("menuLoadDefQty", flag(Ticket->menuLoadDefQty->isChecked()));
    put("LoadDefQty", QString::number(Ticket->DefaultQty));
    put("RightclickQty", QString::number(Ticket->RightClickQty));
    put("menuLoadOpenQty", flag(Ticket->menuLoadOpenQty->isChecked()));
    put("ShowHistoryData", flag(Grid->ShowAllTicks()));
    put("ShowAccumQueuQtyData", flag(Grid->ShowAccumulation()));
    // A list within the list: its comma text becomes a single value, which is quoted when the
    // outer list is joined.
    rt::TStringList colours;
    colours.Add(QStringLiteral("BidColor=") + QString::number(qint64(Grid->BidColor())));
    colours.Add(QStringLiteral("AskColor=") + QString::number(qint64(Grid->AskColor())));
    colours.Add(QStringLiteral("BidFontColor=") + QString::number(qint64(Grid->BidFontColor())));
    colours.Add(QStringLiteral("AskFontColor=") + QString::number(qint64(Grid->AskFontColor())));
    colours.Add(QStringLiteral("HLColor=") + QString::number(qint64(Grid->SelectedCellColor())));
    put("Colors", colours.CommaText());
    return GetBytes(list.CommaText());
}

// Serves stored layouts and start parameters. With layout false it stops after the reference, so
// display settings, fixing boxes and menu choices are restored from layouts only.
void TKx2AllInOneFrame::applyValues(const QMap<QString, QString>& values, bool layout) {
    // A layout may hold a value that is deliberately empty, so the key is enough there; an empty
    // start parameter counts as not given.
    auto has = [&](const char* key) {
        return values.contains(QLatin1String(key)) &&
               (layout || !values.value(QLatin1String(key)).isEmpty());
    };
    auto value = [&](const char* key) { return values.value(QLatin1String(key)); };
    if (has("BtnLock"))
        applyLock(intOr(value("BtnLock"), 0));
    if (has("btnTicket"))
        applyTicket(intOr(value("btnTicket"), 0));
    // Stays true if the layout names no account. A locked field or an unknown account turns it
    // false, which later keeps the fixed-account box from pinning a different account.
    bool accountAccepted = true;
    if (layout && has("Account")) {
        accountAccepted = false;
        TAccountModel* accounts = TAccountModel::GetInstance();
        if (Ticket->editAccount->isEnabled() && accounts && accounts->GetAccount(value("Account"))) {
            Ticket->editAccount->setText(value("Account"));
            accountAccepted = true;
        }
    }
    // For a layout this is always taken, so a missing or empty symbol clears the field. Start
    // parameters touch the symbol only if they bring one.
    if (has("Symbol") || (layout && !has("Symbol"))) {
        Ticket->eBSymbol->setSymbol(value("Symbol"));
        Ticket->cmbSymbolExit();
    }
    if (has("Qty")) {
        // Stored text may hold thousands separators: "1,200" becomes 1200. Text that is still no
        // number sets 0.
        QString qty = value("Qty");
        qty.remove(QLatin1Char(','));
        Ticket->editQty->SetValue(intOr(qty, 0));
    }
    if (has("Type"))
        Ticket->cmbConditionType->setCurrentIndex(intOr(value("Type"), 0));
    if (has("RefID"))
        Ticket->eRefID->setText(ZUBHttpDecode(value("RefID")));
    if (!layout)
        return;
    // The symbol was committed above before quantity, condition and reference were filled in, so
    // it is committed again with those in place.
    Ticket->cmbSymbolExit();
    if (has("ShowHistoryData"))
        Grid->setShowHistoryData(value("ShowHistoryData") == QLatin1String("1"));
    if (has("ShowAccumQueuQtyData"))
        Grid->setShowAccumQueuQtyData(value("ShowAccumQueuQtyData") == QLatin1String("1"));
    rt::TStringGrid* g = Grid->GridPriceDepth;
    // In a grid of seven columns, columns 0 and 6 take this width and columns 1 to 5 take the next
    // one.
    if (has("ColWidths_0")) {
        const int w = intOr(value("ColWidths_0"), 75);
        g->setColWidths(0, w);
        g->setColWidths(g->ColCount() - 1, w);
    }
    if (has("ColWidths_1")) {
        const int w = intOr(value("ColWidths_1"), 64);
        for (int c = 1; c < g->ColCount() - 1; ++c)
            g->setColWidths(c, w);
    }
    if (has("Font")) {
        const QFont font = GetFontFromString(value("Font"));
        Grid->setTextFont(&font);
    }
    // These boxes are set without asking whether the key exists, so a layout that lacks one
    // unticks it.
    Ticket->cSFixedSymbol->setChecked(value("cSFixedSymbol") == QLatin1String("1"));
    Ticket->cSFixedQty->setChecked(value("cSFixedQty") == QLatin1String("1"));
    Ticket->cSFixedType->setChecked(value("cSFixedType") == QLatin1String("1"));
    Ticket->cSFixedAcct->setChecked(value("cSFixedAcct") == QLatin1String("1") && accountAccepted);
    // An entry that is hidden for this user is left unticked even if the layout was stored with it
    // on.
    Ticket->menuShortSell->setChecked(value("menuShortSell") == QLatin1String("1") &&
                                      Ticket->menuShortSell->isVisible());
    Ticket->menuAHFT->setChecked(value("menuAHFT") == QLatin1String("1") &&
                                 Ticket->menuAHFT->isVisible());
    int number = 0;
    if (rt::TryStrToInt(value("LoadDefQty").trimmed(), number))
        Ticket->setDefQty(number);
    if (rt::TryStrToInt(value("RightclickQty").trimmed(), number))
        Ticket->SetRightClickQty(number);
    // Goes through the click handler rather than setChecked, so that the handler's work is done
    // too. If both choices are stored, the open quantity comes second.
    if (value("menuLoadDefQty") == QLatin1String("1") && Ticket->menuLoadDefQty->isVisible())
        Ticket->menuLoadDefQtyClick();
    if (value("menuLoadOpenQty") == QLatin1String("1") && Ticket->menuLoadOpenQty->isVisible())
        Ticket->menuLoadOpenQtyClick();
    Ticket->updateBtnMoreCaption();
}

void TKx2AllInOneFrame::SetLayoutData(const QByteArray& data) {
    TFrameKx2Base::SetLayoutData(data);
    if (FPrototype)
        return;
    // Empty data leaves the view as it was built; going on would clear the symbol.
    const QString text = GetString(data);
    if (text.isEmpty())
        return;
    applyValues(OrderEntryShared::LayoutValues(data), true);
}

// Reads just the first parameter, a comma text of name=value pairs. Names outside the six below,
// an account among them, are ignored.
void TKx2AllInOneFrame::SetupParam(const QStringList& params) {
    if (FPrototype || params.isEmpty())
        return;
    rt::TStringList list;
    list.SetCommaText(params.first());
    QMap<QString, QString> values;
    for (const char* key : {"BtnLock", "btnTicket", "Symbol", "Qty", "Type", "RefID"})
        if (list.IndexOfName(QLatin1String(key)) >= 0)
            values.insert(QLatin1String(key), list.Values(QLatin1String(key)));
    applyValues(values, false);
    // Commits even when no symbol was given, since quantity, condition or reference may have
    // changed.
    Ticket->cmbSymbolExit();
}
