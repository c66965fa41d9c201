/*
 * Shows the dialogs that order actions need and turns positions into closing orders. BindService
 * hands the show methods to the order action service as callbacks; the service calls them, and
 * most dialogs send what the user confirms back to the service, looked up again at that moment.
 * Modeless change dialogs are kept in a map by order number, while modal ones run through
 * runModal. Closing an account's positions may first wait for symbol data: accounts and symbols
 * gather in shared lists, and the last arrival or a timer sends the whole batch.
 */
#include "Kx2OrderEntryControl.h"

#include "ChangeOrderForms.h"
#include "FormChild.h"
#include "FrameKx2Base.h"
#include "GlobalSelection.h"
#include "Kx2BaseSessionModel.h"
#include "KX2OrderAllocateControl.h"
#include "Kx2EventMgr.h"
#include "Kx2FunctionBase.h"
#include "Kx2FunctionRegistry.h"
#include "MultipleApprForm.h"
#include "OrderActionControl.h"
#include "OrderDialogs.h"
#include "PortfolioClass.h"
#include "PortfolioList.h"
#include "PositionDataClass.h"
#include "RecordServices.h"
#include "AttrObject.h"
#include "Alerter.h"
#include "ResourceMan.h"
#include "UserConfigMgr.h"
#include "WorkingForm.h"
#include "rtClock.h"
#include "rtLanguageModule.h"
#include "rtUrlOpener.h"
#include "rtSysUtils.h"
#include "zubLog.h"
#include "zubOrder.h"
#include "zubOrderBaseModel.h"
#include "zubTrade.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QUrl>
#include <QWidget>

#include <cmath>
#include <memory>

namespace {

TRecordServices& oecServices() {
    return TRecordServices::Instance();
}

// The first character alone decides: "Y", "y" and "Yes" switch on, while an empty value, "1" or
// "true" leave the switch off.
bool oecSwitchOn(const QString& value) {
    return !value.isEmpty() && (value.at(0) == u'Y' || value.at(0) == u'y');
}

QString oecClientApp(const char* key) {
    return oecServices().ClientApp(QString::fromLatin1(key));
}

QString oecLoginId() {
    TKx2BaseSessionModel* s = TKx2BaseSessionModel::GetInstance();
    return s ? s->GetLoginID() : QString();
}

// Returns -1 for a symbol without an item, which keeps it apart from state 0. The closing code
// waits for data at state 0 and uses the item at states 1 and 3, so a symbol at -1 is neither
// waited for nor closed by the account batch. The item pointer is written in both cases and may
// come back null.
int oecStaticState(const QString& symbol, const TAttrObject** item = nullptr) {
    const TRecordServices::SymbolItem s = oecServices().SymbolOfStatic(symbol);
    if (item)
        *item = s.item;
    return s.item ? s.state : -1;
}

// The main window the program registered, to centre dialogs on its screen.
QWidget* oecMainWindow() {
    return TFormChild::MainForm();
}

// Works from the dialog's present size, so a resize must come first. On a screen area whose centre
// is (959, 539), a 400 by 300 dialog goes to (759, 389). Without a main window the primary screen
// is used, and without a screen the dialog stays put.
void oecCentreOnMainScreen(QWidget& dialog) {
    QWidget* main = oecMainWindow();
    QScreen* screen = main ? main->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    dialog.move(area.center() - QPoint(dialog.width() / 2, dialog.height() / 2));
}

// The largest signed 32-bit value, used as the ceiling for the quantity of a closing order.
constexpr qint64 kMaxCloseQty = 2147483647;

// The Account menu's "Account Status": the floating window of the selected account, shown
// once the account views have bound the window.
class TAccountStatusFunc : public TKx2FunctionBase {
public:
    QString GetFunctionName() const override { return QStringLiteral("Account Status"); }
    int GetFunctionCategory() const override { return 7; }
    QString GetMenuCaption() const override { return QStringLiteral("Account Status"); }
    QString GetTitleCaption() const override { return QStringLiteral("Account Status"); }
    bool GetIsVisible() const override {
        return bool(TKx2OrderEntryControl::GetInstance().OnOpenAccountStatus);
    }
    void Execute(QObject*) override { TKx2OrderEntryControl::GetInstance().ShowAccountStatus(); }
};

// The constant exists for its initialiser, which registers the menu entry during static
// initialisation, so no start-up code has to call it.
const bool accountStatusRegistered = [] {
    TKx2FunctionRegistry::GetInstance().RegisterMenuFunction(7, new TAccountStatusFunc);
    return true;
}();

}  // namespace

TKx2OrderEntryControl::TKx2OrderEntryControl() = default;
TKx2OrderEntryControl::~TKx2OrderEntryControl() = default;

TKx2OrderEntryControl& TKx2OrderEntryControl::GetInstance() {
    static TKx2OrderEntryControl instance;
    return instance;
}

TOrderActionControl* TKx2OrderEntryControl::service() const {
    return TOrderActionControl::GetInstance();
}

void TKx2OrderEntryControl::ReadSettings() {
    const QString modal = oecClientApp("ChangeOrderShowModel");
    // This switch is on unless it is turned off: an empty value means modal and only a leading "N"
    // or "n" gives modeless dialogs. The switches read through oecSwitchOn work the other way and
    // are off when empty.
    ModalChange = !(modal.startsWith(u'N') || modal.startsWith(u'n'));
    WorkMode = oecClientApp("SliceOutBy");
    if (WorkMode.isEmpty())
        WorkMode = QStringLiteral("BOTH");
    WorkEntryLock = oecSwitchOn(oecClientApp("WorkEntryLock"));
    MOStopLimit = oecSwitchOn(oecClientApp("MOStopLimit"));
    AutoFillCustomInfo = oecSwitchOn(oecClientApp("AutoFillCustomInfo"));
    OrdChgSymChg = oecSwitchOn(oecClientApp("OrdChgSymChg"));
    TransferExch = oecClientApp("TransferExch");
    if (TransferExch.isEmpty())
        TransferExch = QStringLiteral("ORVO");
    OrderEntryChangeType = oecClientApp("OrderEntryChangeType");
    if (OrderEntryChangeType.isEmpty())
        OrderEntryChangeType = QStringLiteral("Normal");
    m_settingsRead = true;
}

void TKx2OrderEntryControl::BindService(TOrderActionControl& svc) {
    // The settings are read on the first bind only, so binding another service keeps the values in
    // force, including ones assigned in between. ReadSettings has to be called directly to refresh
    // them.
    if (!m_settingsRead)
        ReadSettings();
    svc.OnChangeOrderAtPrice = [this](void* s, TzubOrder* o) { return ChangeOrderAtPrice(s, o); };
    svc.OnChangeOrderAtQty = [this](void* s, TzubOrder* o) { return ChangeOrderAtQty(s, o); };
    svc.OnWorkOrder = [this](void* s, TzubOrder* o, bool oddLot) { return ShowWorkDialog(s, o, oddLot); };
    svc.OnRejectOrder = [this](void* s, TzubOrder* o) { return ShowRejectDialog(s, o); };
    svc.OnPassOrders = [this](void* s, const QStringList& n) { return ShowPassDialog(s, n); };
    svc.OnVoidAllocation = [this](void* s, TzubOrder* o) { return ShowVoidAllocationDialog(s, o); };
    svc.OnAllocateOrder = [this](void* s, TzubOrder* o) { return ShowAllocationDialog(s, o); };
    TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    // The right is tested once, while binding. A session that starts or gains the right afterwards
    // gets no account adjustment until BindService runs again.
    if (session && session->CheckEntitlement(QStringLiteral("ORDAdjAcc"))) {
        svc.OnAdjustAccount = [this](void* s, TzubOrder* o) { return ShowAdjustAccountDialog(s, o); };
        // The dialog closes once the legs are out; the control reports the outcome itself.
        OnAdjustAllocation = [](void* s, TzubOrder* o) {
            // The answer is not taken from AllocateOrder: the order counts as accepted when the
            // control reports its number as in progress right after the call.
            TKX2OrderAllocateControl* allocation = TKX2OrderAllocateControl::GetInstance();
            allocation->AllocateOrder(s, o);
            return o && allocation->IsInProgress(o->zubOrderNo);
        };
    }
    svc.OnChangeExchOrder = [this](void* s, TexchOrder* e) { return ShowChangeExchOrderDialog(s, e); };
    svc.OnAmendExchOrder = [this](void* s, TexchOrder* e) { return ShowOrvoOrderAmendDialog(s, e); };
    svc.OnAmendTrade = [this](void* s, const QString& t) { return ShowOrvoTradeAmendDialog(s, t); };
    svc.OnClosePosition = [this](void* s, TzubOrder* o) { return ShowClosePositionDialog(s, o); };
    svc.OnCombineOrder = [this](void* s, TzubOrder* o) { return OpenCombineOrder(s, o); };
    svc.OnTradeAllocation = [this](void* s, TzubOrder* o) { return OpenTradeAllocation(s, o); };
    svc.OnManualTradeRoute = [this](void* s, TzubOrder* o) { return OpenManualTradeRoute(s, o); };
    svc.OnCustomInfoFilled = [this](void* s, TzubOrder* o) { return ShowCustomInfoDialogFilled(s, o); };
    svc.OnCustomInfo = [this](const QStringList&, TzubOrder* o) {
        return ShowCustomInfoDialog(nullptr, o);
    };
    // The filled dialog changes its order's reference at once; the bulk edit's dialog only
    // hands the service what to write to every listed order.
    OnConfirmFilledCustomInfo = [](void* s, TzubOrder* o) {
        // Looked up when the user confirms, not captured at binding, so the call reaches the
        // service current by then. Without one the answer is false.
        TOrderActionControl* current = TOrderActionControl::GetInstance();
        return current && current->ChangeOrderReference(s, o);
    };
    OnConfirmCustomInfo = [](void* s, TzubOrder* o) {
        TOrderActionControl* current = TOrderActionControl::GetInstance();
        return current && current->SetCustomInfo(s, o);
    };
    TMultipleApproveErrorView::ActionAllowed = [](TzubOrder* o, int action) {
        TOrderActionControl* current = TOrderActionControl::GetInstance();
        // With no service to ask, each action is allowed; otherwise the action must be among those
        // the service lists for the order.
        return !current || current->GetOrderActions(nullptr, o).contains(action);
    };
}

// The one place here that calls exec, so the placing rule, the replaceable runner and the
// offscreen rule hold for each modal dialog of this class. The caller keeps ownership of the
// dialog.
int TKx2OrderEntryControl::runModal(QDialog& dialog) {
    // Over a maximised main window the dialogs open in the middle of its screen; the work
    // dialog keeps the place it was left at.
    QWidget* main = oecMainWindow();
    if (main && main->isMaximized() && !qobject_cast<TWorkingForm*>(&dialog))
        oecCentreOnMainScreen(dialog);
    // The replaceable runner is asked before the platform check, so it can answer dialogs even
    // where there is no display.
    if (RunModal)
        return RunModal(dialog);
    // As with the message boxes: nobody can answer a dialog on the offscreen platform, so
    // it ends unanswered at once instead of waiting forever.
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        zubLogMsg(QStringLiteral("%1 not shown: no display").arg(dialog.windowTitle()), zubLogInfo);
        return QDialog::Rejected;
    }
    return dialog.exec();
}

// --- change dialogs ---

QString TKx2OrderEntryControl::GetOrderOrigin(const TzubOrder& order) const {
    // The order's own attribute wins over the configured type. With neither set the result is
    // "Normal", which matches none of the names in ChooseChangeDialog and so leads to the stock
    // dialog, unless the order is an algo one.
    const QString origin = order.ExtraAttr(QStringLiteral("Original"));
    return origin.isEmpty() ? OrderEntryChangeType : origin;
}

// Both signs are needed: bit 27 of flags1 and one of the three markers in the command. A command
// with "TTS:" but a clear bit gives false, and so does a set bit with an empty command.
bool TKx2OrderEntryControl::IsAlgoChangeOrder(const TzubOrder& order) {
    const QString& algo = order.algoCommand();
    return (quint32(order.flags1) & (1u << 27)) && !algo.isEmpty() &&
           (algo.contains(QLatin1String("TRAILING:")) || algo.contains(QLatin1String("MOS:")) ||
            algo.contains(QLatin1String("TTS:")));
}

// The order of the tests matters. An algo order from "FutureForm" or "GroupForm" keeps that form's
// dialog, but one from "SimpleEntryForm" gets the global dialog, because the algo test comes
// before the simple one. An unknown origin ends as stock.
TKx2OrderEntryControl::TChangeKind TKx2OrderEntryControl::ChooseChangeDialog(
    const TzubOrder& order) const {
    const QString origin = GetOrderOrigin(order);
    if (origin == QLatin1String("FutureForm"))
        return ckFuture;
    if (origin == QLatin1String("GroupForm"))
        return ckGroup;
    if (IsAlgoChangeOrder(order) || origin == QLatin1String("GlobalOrderEntryForm"))
        return ckGlobal;
    if (origin == QLatin1String("SimpleEntryForm"))
        return ckSimple;
    return ckStock;
}

bool TKx2OrderEntryControl::ChangeOrderAtPrice(void* sender, TzubOrder* order) {
    // The last argument tells the dialog where to put the focus: 0 for the price here, 1 for the
    // quantity in ChangeOrderAtQty.
    return ModalChange ? ShowChangeDialogModal(sender, order, 0) : ShowChangeDialog(sender, order, 0);
}

bool TKx2OrderEntryControl::ChangeOrderAtQty(void* sender, TzubOrder* order) {
    return ModalChange ? ShowChangeDialogModal(sender, order, 1) : ShowChangeDialog(sender, order, 1);
}

// A bound opener for the kind has the last word: if it returns null, the general form is not
// tried, and the callers treat null as nothing to show. Otherwise the general form is built. The
// caller takes over the result: the modal path holds it in a unique_ptr, the modeless path sets it
// to delete itself on close.
QDialog* TKx2OrderEntryControl::createChangeDialog(TChangeKind kind, TzubOrder* order, int focus,
                                                   bool modal) {
    QWidget* parent = oecMainWindow();
    if (kind == ckFuture && OnOpenFutureChangeForm)
        return OnOpenFutureChangeForm(order, focus, modal, parent);
    if (kind == ckStock && OnOpenStockChangeForm)
        return OnOpenStockChangeForm(order, focus, modal, parent);
    if (kind == ckGlobal && OnOpenGlobalChangeForm)
        return OnOpenGlobalChangeForm(order, focus, modal, parent);
    if (kind == ckGroup && OnOpenGroupChangeForm)
        return OnOpenGroupChangeForm(order, focus, modal, parent);
    if (kind == ckSimple && OnOpenSimpleChangeForm)
        return OnOpenSimpleChangeForm(order, focus, modal, parent);
    TChangeOrderFormBase* form = new TChangeOrderFormBase(parent);
    form->setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    // The simple kind is resized in both modes, while the group kind gets its own width only when
    // modeless and keeps its height.
    if (kind == ckSimple)
        form->resize(320, 285);
    else if (kind == ckGroup && !modal)
        form->resize(441, form->height());
    form->LoadOrder(order, focus);
    form->SetModalMode(modal);
    form->OnChangeOrder = [](void* s, TzubOrder* o) {
        TOrderActionControl* svc = TOrderActionControl::GetInstance();
        return svc && svc->ChangeOrder(s, o);
    };
    // Global and simple dialogs built here get no cancel handler; the other kinds can cancel the
    // order from the dialog, through the service's confirmation.
    if (kind != ckGlobal && kind != ckSimple)
        form->OnCancelOrder = [](void* s, TzubOrder* o) {
            TOrderActionControl* svc = TOrderActionControl::GetInstance();
            return svc && svc->ConfirmCancelOrder(s, o);
        };
    return form;
}

bool TKx2OrderEntryControl::ShowChangeDialog(void*, TzubOrder* order, int focus) {
    if (!order)
        return false;
    const QString number = order->zubOrderNo;
    // One modeless dialog per order number: a second request raises the open one, without sending
    // the modify event again and without moving the focus to the field asked for. The map holds
    // guarded pointers, so a deleted dialog reads as null and does not block a new one.
    if (QDialog* open = OpenChangeDialogs.value(number)) {
        open->raise();
        open->activateWindow();
        return true;
    }
    OpenChangeDialogs.remove(number);
    TKx2EventMgr::GetInstance()->DispatchSymbolModifyOrderCmd(order);
    const TChangeKind kind = ChooseChangeDialog(*order);
    QDialog* dialog = createChangeDialog(kind, order, focus, false);
    if (!dialog)
        return false;
    const QString caption =
        kind == ckFuture || kind == ckGroup || kind == ckGlobal
            ? TResourceMan::GetInstance().GetResourceString(
                  QStringLiteral("Change Order?"),
                  TUserConfigMgr::GetInstance().GetIntValue("Preference", "Language"))
            : dialog->windowTitle();
    // Both values go in with one call, so a "%2" inside the caption is not taken for a place
    // marker. Order 123 gives "Change Order? - 123" when the caption is untranslated.
    dialog->setWindowTitle(QStringLiteral("%1 - %2").arg(caption, number));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    OpenChangeDialogs.insert(number, dialog);
    // A closed dialog leaves the map, so the next request opens a new one.
    QObject::connect(dialog, &QDialog::finished, dialog, [this, number, dialog] {
        // The entry is removed only while it still points to this dialog; a newer dialog for the
        // same number keeps its place.
        if (OpenChangeDialogs.value(number) == dialog)
            OpenChangeDialogs.remove(number);
    });
    // Covers a dialog that is deleted without finishing, for example along with its parent. The
    // guarded pointer is already null when this signal arrives, so a non-null entry belongs to a
    // newer dialog and stays.
    QObject::connect(dialog, &QObject::destroyed, [this, number] {
        if (!OpenChangeDialogs.value(number))
            OpenChangeDialogs.remove(number);
    });
    // Cleared orders take their change dialogs with them.
    if (TZUBOrderBaseList* list = TZUBOrderBaseList::GetInstance()) {
        // Removing before registering leaves one callback for this object, however many dialogs
        // have been opened.
        list->RemoveClearOrderCallback(TObjectRef(this));
        list->RegisterClearOrder(TObjectRef(this), [this](TObjectRef, TObjectRef) {
            CloseAllChangeDialogs();
        });
    }
    dialog->show();
    dialog->raise();
    return true;
}

void TKx2OrderEntryControl::CloseAllChangeDialogs() {
    // The loop runs over a copy and the map is emptied first, because closing a dialog fires its
    // finished handler, which changes the map.
    const auto open = OpenChangeDialogs;
    OpenChangeDialogs.clear();
    for (const QPointer<QDialog>& d : open)
        if (d)
            d->close();
}

bool TKx2OrderEntryControl::ShowChangeDialogModal(void*, TzubOrder* order, int focus) {
    if (!order)
        return false;
    TKx2EventMgr* hub = TKx2EventMgr::GetInstance();
    // This event goes out before the modify event. Its counterpart, DispatchPreSymbolItem, follows
    // after a global or simple dialog when OrdChgSymChg is off.
    hub->DispatchSavePreSymbolItem(order);
    hub->DispatchSymbolModifyOrderCmd(order);
    const TChangeKind kind = ChooseChangeDialog(*order);
    QString kept;
    // The global dialog may change selection value 4001 while it is open, so the value is kept
    // here and put back afterwards.
    if (kind == ckGlobal)
        kept = TGlobalSelection::GetInstance().getValue(4001);
    std::unique_ptr<QDialog> dialog(createChangeDialog(kind, order, focus, true));
    if (!dialog)
        return false;
    runModal(*dialog);
    // The dialog is destroyed before the value is restored, so that anything it writes on its way
    // out is overwritten too.
    dialog.reset();
    if (kind == ckGlobal)
        TGlobalSelection::GetInstance().setValue(4001, kept);
    // The result does not carry the user's answer: global and simple dialogs give false even when
    // the order was changed, and the other kinds give true even when the dialog was dismissed.
    if (kind == ckGlobal || kind == ckSimple) {
        if (!OrdChgSymChg)
            hub->DispatchPreSymbolItem(order);
        return false;
    }
    return true;
}

// --- work ---

void TKx2OrderEntryControl::OnWorkFixedValueChange(bool locked, int kind, double value) {
    // Kind 0 is the price and kind 1 the percentage; other kinds are ignored. Unlocking resets the
    // value to 0, so an old figure does not come back with a later lock. The values outlive the
    // dialog and fill the next one.
    if (kind == 0) {
        FixedPrice = locked;
        FixedPriceValue = locked ? value : 0;
    } else if (kind == 1) {
        FixedPercentage = locked;
        FixedPercentageValue = locked ? value : 0;
    }
}

void TKx2OrderEntryControl::OnWorkFixedQtyChange(bool locked, int qty) {
    FixedQty = locked;
    FixedQtyValue = locked ? qty : 0;
}

bool TKx2OrderEntryControl::ShowWorkDialog(void*, TzubOrder* order, bool oddLot) {
    if (!order)
        return false;
    TWorkingForm form(oecMainWindow());
    form.WorkMode = WorkMode;
    form.SetOddLotMode(oddLot);
    form.setWindowTitle(QStringLiteral("Order Working"));
    form.LoadOrder(order, 0);
    form.SetLockMode(WorkEntryLock);
    form.OnWork = [](QObject* s, TzubOrder* work) {
        TOrderActionControl* svc = TOrderActionControl::GetInstance();
        // Needs both a service and its OnSubmitWorkOrder; if either is missing, the form is told
        // false.
        return svc && svc->OnSubmitWorkOrder && svc->OnSubmitWorkOrder(s, work);
    };
    // The locked values of the previous work dialog are carried over. The setters run before the
    // two change handlers are attached, so filling the form is not reported back as a change by
    // the user.
    if (WorkEntryLock) {
        form.SetFixedPrice(FixedPrice);
        form.SetFixedPriceValue(FixedPriceValue);
        form.SetFixedQty(FixedQty);
        form.SetFixedQtyValue(FixedQtyValue);
        form.SetFixedPercentage(FixedPercentage);
        form.SetFixedPercentageValue(FixedPercentageValue);
        form.OnFixedValueChange = [this](bool l, int k, double v) { OnWorkFixedValueChange(l, k, v); };
        form.OnFixedQtyChange = [this](bool l, int q) { OnWorkFixedQtyChange(l, q); };
    }
    TUserConfigMgr& prefs = TUserConfigMgr::GetInstance();
    const int left = prefs.GetIntValue(QStringLiteral("Preference"), QStringLiteral("ConfirmPopupLeft"));
    const int top = prefs.GetIntValue(QStringLiteral("Preference"), QStringLiteral("ConfirmPopupTop"));
    // The base height counts the route row but not the investor row, each 26 high. With both shown
    // the form is 381 high, with neither 329. This is worked out after LoadOrder, with the form's
    // flags as they then stand.
    int height = 355 + (form.InvestorIDShown ? 26 : 0) - (form.RouteShown ? 0 : 26);
    form.resize(304, height);
    // A stored coordinate below 1 counts as not set, so the form is centred if either one is
    // missing.
    if (left < 1 || top < 1)
        oecCentreOnMainScreen(form);
    else
        form.move(left, top);
    const int result = runModal(form);
    // The place is read after the dialog has ended and written only when it differs. A form that
    // was centred for lack of a stored place thus opens at its last position next time.
    if (form.x() != left)
        prefs.StoreIniValue(QStringLiteral("Preference"), QStringLiteral("ConfirmPopupLeft"), form.x());
    if (form.y() != top)
        prefs.StoreIniValue(QStringLiteral("Preference"), QStringLiteral("ConfirmPopupTop"), form.y());
    return result == QDialog::Accepted;
}

// --- reject, pass, allocation ---

bool TKx2OrderEntryControl::ShowRejectDialog(void*, TzubOrder* order) {
    if (!order)
        return false;
    TRejectOrder form(oecMainWindow());
    form.OnReject = [](void* s, TzubOrder* o) {
        TOrderActionControl* svc = TOrderActionControl::GetInstance();
        return svc && svc->RejectFromDialog(s, o);
    };
    form.LoadOrder(order);
    return runModal(form) == QDialog::Accepted;
}

bool TKx2OrderEntryControl::ShowPassDialog(void* sender, const QStringList& orderNumbers) {
    TOrderActionControl* svc = service();
    // The service's own order list comes first and the process's list is the fallback. Numbers
    // found in neither are skipped without notice, and the dialog is not shown if none is left.
    TZUBOrderBaseList* list = svc && svc->OrderList ? svc->OrderList : TZUBOrderBaseList::GetInstance();
    QList<TzubOrder*> orders;
    for (const QString& number : orderNumbers)
        if (TzubOrder* o = list ? list->getOrderByOrderNum(number) : nullptr)
            orders << o;
    if (orders.isEmpty())
        return false;
    TOrderPassRunnerForm form(oecMainWindow());
    form.LoadOrders(orders);
    if (runModal(form) != QDialog::Accepted)
        return false;
    // The form hands over copies that this method must delete. They are freed whether or not the
    // pass succeeds, so PassOrders gets them for the length of the call.
    const QList<TzubOrder*> copies = form.GetPassOrders();
    const bool result = svc && svc->PassOrders(copies, sender);
    qDeleteAll(copies);
    return result;
}

bool TKx2OrderEntryControl::ShowAllocationDialog(void*, TzubOrder* order) {
    if (!order)
        return false;
    TOrderAllocationForm form(oecMainWindow());
    form.LoadOrder(order);
    form.OnAllocate = [](void* s, TzubOrder* o) {
        TOrderActionControl* svc = TOrderActionControl::GetInstance();
        return svc && svc->AllocateOrder(s, o);
    };
    return runModal(form) == QDialog::Accepted;
}

bool TKx2OrderEntryControl::ShowAdjustAccountDialog(void*, TzubOrder* order) {
    if (!order)
        return false;
    TOrderAllocationForm form(oecMainWindow());
    // The same form as ShowAllocationDialog, but the confirmed order goes to OnAdjustAllocation,
    // which BindService sets for users with the ORDAdjAcc right. While it is unset, confirming
    // answers false.
    form.OnAllocate = [this](void* s, TzubOrder* o) {
        return OnAdjustAllocation && OnAdjustAllocation(s, o);
    };
    form.LoadOrder(order);
    return runModal(form) == QDialog::Accepted;
}

bool TKx2OrderEntryControl::ShowVoidAllocationDialog(void*, TzubOrder* order) {
    if (!order)
        return false;
    TVoidOrderAllocationForm form(oecMainWindow());
    // Set ahead of LoadOrder, so the exchange is in place while the form loads the order.
    form.TransferExchange = TransferExch;
    form.LoadOrder(order);
    form.OnVoid = [](void* s, TzubOrder* o) {
        TOrderActionControl* svc = TOrderActionControl::GetInstance();
        return svc && svc->VoidAllocation(s, o);
    };
    // The transfer is a new order of another account: it takes every check of a new order.
    form.OnPlaceTransfer = [](void* s, TzubOrder* o) {
        TOrderActionControl* svc = TOrderActionControl::GetInstance();
        return svc && svc->DoPlaceOrder(s, o);
    };
    return runModal(form) == QDialog::Accepted;
}

// True in each case, a null order included; whether the change went through is told to the form by
// the OnChangeExch handler, not to the caller.
bool TKx2OrderEntryControl::ShowChangeExchOrderDialog(void*, TexchOrder* exchOrder) {
    if (!exchOrder)
        return true;
    TChangeExchOrder form(oecMainWindow());
    form.OnChangeExch = [](void* s, TexchOrder* e) {
        TOrderActionControl* svc = TOrderActionControl::GetInstance();
        return svc && svc->ChangeExchOrder(s, e);
    };
    form.LoadOrder(exchOrder);
    runModal(form);
    return true;
}

// --- custom information ---

bool TKx2OrderEntryControl::ShowCustomInfoDialog(void*, TzubOrder* order) {
    // Without an order or a form maker there is nothing to fill in, and this counts as success, as
    // does a dialog the user dismisses. A caller cannot learn from the result whether anything was
    // entered.
    if (!order || !OnMakeCustomInfoForm)
        return true;
    std::unique_ptr<QDialog> form(OnMakeCustomInfoForm(order, OnConfirmCustomInfo, false));
    if (form)
        runModal(*form);
    return true;
}

bool TKx2OrderEntryControl::ShowCustomInfoDialogFilled(void*, TzubOrder* order) {
    if (!order || !OnMakeCustomInfoForm)
        return true;
    // Differs from ShowCustomInfoDialog in the confirm handler, which changes this order's
    // reference, and in passing the AutoFillCustomInfo setting where the other passes false.
    std::unique_ptr<QDialog> form(
        OnMakeCustomInfoForm(order, OnConfirmFilledCustomInfo, AutoFillCustomInfo));
    if (form)
        runModal(*form);
    return true;
}

bool TKx2OrderEntryControl::BookOddLot(void* sender, TzubOrder* order) {
    if (!order || !OnMakeBookOddLotForm)
        return false;
    const int language = TUserConfigMgr::GetInstance().GetIntValue("Preference", "Language");
    const auto text = [language](const char* id) {
        return TResourceMan::GetInstance().GetResourceString(QLatin1String(id), language);
    };
    // All five parts are filled in one call, so a percent sign in the reference or broker cannot
    // be mistaken for a marker. Untranslated, reference 123 and broker 456 give "Book OddLot, Ref
    // No:123, Broker:456".
    const QString caption = QStringLiteral("%1, %2:%3, %4:%5")
                                .arg(text("Book OddLot"), text("Ref No"), order->refNo(),
                                     text("Broker"), order->counterParty());
    // The booking is this operator's order, whoever entered the board's.
    order->orderSource = TAlerter::SessionOrderSource();
    // The handler below writes to this variable by reference, so it is declared before the form
    // and outlives it. The method returns the outcome of the last placing attempt, not the
    // dialog's own result, and false if none was made.
    bool placed = false;
    std::unique_ptr<QDialog> form(OnMakeBookOddLotForm(
        order, caption, TGlobalSelection::GetInstance().getValue(10),
        [this, sender, &placed](TzubOrder* changed) {
            TOrderActionControl* svc = service();
            placed = svc && changed && svc->DoPlaceOrder(sender, changed);
            return placed;
        }));
    if (!form)
        return false;
    form->resize(form->width(), 345);
    runModal(*form);
    return placed;
}

// --- Orvo ---

bool TKx2OrderEntryControl::ShowOrvoOrderAmendDialog(void* sender, TexchOrder* exchOrder) {
    if (!exchOrder)
        return false;
    TOrderActionControl* svc = service();
    TZUBOrderBaseList* list = svc && svc->OrderList ? svc->OrderList : TZUBOrderBaseList::GetInstance();
    // A missing exchange is taken from the parent order and written into the caller's exchange
    // order, where it remains after the dialog.
    if (exchOrder->exchange.isEmpty() && list)
        if (TzubOrder* o = list->getOrderByOrderNum(exchOrder->zubOrderNo))
            exchOrder->exchange = o->exchange;
    if (exchOrder->exchange.isEmpty()) {
        zubLogMsg(QStringLiteral("INFO>ExchOrder exch is empty :") + exchOrder->DDSImageMessage(),
                  zubLogInfo);
        return false;
    }
    TORVOOrderAmendForm form(oecMainWindow());
    if (!form.LoadExchOrder(QStringLiteral("ExchOrder"), exchOrder))
        return false;
    runModal(form);
    // Only a requested manual trade yields the service's answer; closing the dialog in another way
    // gives false. The amended order still belongs to the form, which lives until this call has
    // returned.
    if (form.ManualTradeRequested && svc)
        return svc->SendAddTrade(sender, form.AmendOrder.get());
    return false;
}

bool TKx2OrderEntryControl::ShowOrvoTradeAmendDialog(void* sender, const QString& tradeNo) {
    TOrderActionControl* svc = service();
    TZUBOrderBaseList* list = svc && svc->OrderList ? svc->OrderList : TZUBOrderBaseList::GetInstance();
    if (!list)
        return false;
    TzubTrade* trade = list->getTradeByTradeNum(tradeNo);
    if (!trade) {
        rt::MessageDlg(
            rt::moduleText(QStringLiteral("Can not find the trade by trade no %1!")).arg(tradeNo),
            rt::mtError, rt::mbOK);
        return false;
    }
    // The exchange is sought in three steps: the trade itself, then its exchange order, then its
    // parent order. What is found is stored in the trade. If all three are empty, the trade is
    // logged and no dialog opens.
    if (trade->exchange.isEmpty()) {
        if (TexchOrder* e = list->getExchOrder(trade->exchNo))
            trade->exchange = e->exchange;
        if (trade->exchange.isEmpty())
            if (TzubOrder* o = list->getOrderByOrderNum(trade->orderNo))
                trade->exchange = o->exchange;
    }
    if (trade->exchange.isEmpty()) {
        zubLogMsg(QStringLiteral("INFO>Trade exch is empty :") + trade->DDSImageMessage(), zubLogInfo);
        return false;
    }
    TorvoTradeAmendForm form(oecMainWindow());
    if (!form.LoadTrade(QStringLiteral("Trade"), trade))
        return false;
    runModal(form);
    if (!svc)
        return false;
    // Amend is looked at before cancel, so it wins if the form has set both. The trade passed on
    // is owned by the form and lasts until this method returns.
    if (form.AmendRequested)
        return svc->SendAmendTrade(sender, form.AmendTrade.get());
    if (form.CancelRequested)
        return svc->SendCancelTrade(sender, form.AmendTrade.get());
    return false;
}

bool TKx2OrderEntryControl::ShowClosePositionDialog(void*, TzubOrder* order) {
    // The futures ticket places the closing order itself; without it there is no dialog.
    return OnOpenClosePositionForm && OnOpenClosePositionForm(order);
}

// --- views for an order ---

namespace {

// Opens a registered function with the order number as its parameter, such as "OrderNum=123". True
// means the request was made; the outcome of ExecuteFunction is not looked at.
bool oecOpenForOrder(const char* function, TzubOrder* order) {
    if (!order)
        return false;
    TKx2FunctionRegistry::GetInstance().ExecuteFunction(nullptr, QString::fromLatin1(function),
                                                        QStringLiteral("OrderNum=") + order->zubOrderNo);
    return true;
}

}  // namespace

bool TKx2OrderEntryControl::OpenTradeAllocation(void*, TzubOrder* order) {
    return oecOpenForOrder("TradeAllocation", order);
}

bool TKx2OrderEntryControl::OpenCombineOrder(void*, TzubOrder* order) {
    return oecOpenForOrder("CombineOrder", order);
}

bool TKx2OrderEntryControl::OpenManualTradeRoute(void*, TzubOrder* order) {
    return oecOpenForOrder("Manual Trade Route", order);
}

// --- order book, statements, account status ---

void TKx2OrderEntryControl::ShowOrderBookOfAccount(const QString& account) {
    if (OnShowOrderBook)
        OnShowOrderBook(account);
}

QString TKx2OrderEntryControl::StatementAddress(const QString& pattern, const QString& userId) {
    // Each "%s" is replaced as text: the pattern is never a format of what was typed.
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(userId));
    QString out = pattern;
    out.replace(QLatin1String("%s"), encoded);
    return out;
}

void TKx2OrderEntryControl::OpenStatementUrl(QObject*, const QString& url) {
    if (url.isEmpty())
        return;
    rt::OpenUrl(StatementAddress(url, oecLoginId()));
}

void TKx2OrderEntryControl::ShowAccountStatus() {
    ShowAccountStatusOfAccount(QString());
}

void TKx2OrderEntryControl::ShowAccountStatusOfAccount(const QString& account) {
    if (OnOpenAccountStatus)
        OnOpenAccountStatus(account);
}

// --- close positions ---

bool TKx2OrderEntryControl::closeAllowed() const {
    // No session counts as no right. The refusal is logged here, so callers simply return.
    TKx2BaseSessionModel* s = TKx2BaseSessionModel::GetInstance();
    if (s && s->CheckEntitlement(QStringLiteral("ORDClosePosition")))
        return true;
    zubLogMsg(QStringLiteral("User do not have entitlement of close position!"), zubLogError);
    return false;
}

TPortfolioClass* TKx2OrderEntryControl::GetPortfolio(const QString& account) {
    TPortfolioList* list = TPortfolioList::GetInstance();
    if (!list)
        return nullptr;
    TPortfolioClass* p = list->GetPortfolio(account);
    // A missing portfolio is added and then looked up again, so the result can still be null and
    // callers have to test it.
    if (!p) {
        list->AddPortfolio(account);
        p = list->GetPortfolio(account);
    }
    return p;
}

// The caller owns the returned order. Null means there was no position; a position with nothing to
// close still gives an order, so callers also have to check that its quantity is above zero.
TzubOrder* TKx2OrderEntryControl::BuildClosePositionOrder(const QString& account,
                                                          TPositionDataClass* position) {
    if (!position)
        return nullptr;
    auto* order = new TzubOrder;
    order->symbol = position->Symbol;
    order->account = account;
    order->user = oecLoginId();
    const TAttrObject* item = nullptr;
    const int state = oecStaticState(position->Symbol, &item);
    order->exchange = position->GetExchange();
    // The position's own exchange comes first. The symbol's item fills the gap only at state 1 or
    // 3, the same states the account batch demands.
    if (order->exchange.isEmpty() && item && (state == 1 || state == 3))
        order->exchange = item->getValue(20);
    order->instruction |= 0x400;
    int type = position->GetProductType();
    // Type 0 from the position means not known, so the symbol's item is asked. Text that is not a
    // number gives 0 again, and the order is then handled by the long-only branch.
    if (type == 0 && item)
        type = rt::StrToIntDef(item->getValue(22).trimmed(), 0);
    // Drops the fraction and then applies the ceiling: 150.9 becomes 150 and 3000000000 becomes
    // 2147483647.
    const auto capped = [](double q) {
        const double whole = std::trunc(q);
        return whole > double(kMaxCloseQty) ? double(kMaxCloseQty) : whole;
    };
    const double net = position->GetNetQty();
    // Types 2 and 3 close in both directions and for the whole net quantity: net 5 gives side 1
    // with 5, net -5 gives side 0 with 5. The other types close long positions only.
    if (type == 2 || type == 3) {
        if (net > 0) {
            order->side = 1;
            order->qty = capped(net);
        } else if (net < 0) {
            order->side = 0;
            order->qty = capped(-net);
        }
    } else if (net > 0) {
        order->side = 1;
        // Quantity already waiting to be sold is left out, so it is not sold twice. Net 1000 with
        // 300 pending gives 700, and with 1200 pending gives 0, which the callers drop.
        const double left = net - position->GetPendingSellQty();
        order->qty = left > 0 ? capped(left) : 0;
    }
    return order;
}

// The orders stay the property of the caller, which frees them once this returns. An empty batch
// is neither logged nor sent, and logText needs a "%1" for the summary.
void TKx2OrderEntryControl::placeCloseBatch(const QList<TzubOrder*>& batch, const QString& summary,
                                            const QString& logText) {
    if (batch.isEmpty())
        return;
    zubLogMsg(logText.arg(summary), zubLogDump);
    if (TOrderActionControl* svc = service())
        svc->PlaceOrderList(batch, this, true);
}

void TKx2OrderEntryControl::CloseOnePosition(QObject*) {
    if (!closeAllowed())
        return;
    zubLogMsg(QStringLiteral("INFO|Shortcut keyCloseOnePosition executed!"), zubLogInfo);
    QString account, symbol;
    // A bound ticket callback is the preferred source. Otherwise the fields are found in the
    // active frame by their object names, so renaming "eAccount" or "eSymbol" in a view breaks
    // this shortcut there. A field that is not found leaves its text empty, which stops the close
    // below.
    if (ActiveTicketEntry)
        ActiveTicketEntry(account, symbol);
    else if (TFrameKx2Base* frame = TKx2FunctionRegistry::GetInstance().GetActiveBaseFrame()) {
        if (auto* e = frame->findChild<QLineEdit*>(QStringLiteral("eAccount")))
            account = e->text().trimmed();
        if (auto* e = frame->findChild<QLineEdit*>(QStringLiteral("eSymbol")))
            symbol = e->text().trimmed();
    }
    if (account.isEmpty() || symbol.isEmpty()) {
        zubLogMsg(QStringLiteral("INFO|CloseOnePosition miss account or symbol!"), zubLogInfo);
        return;
    }
    TPortfolioClass* portfolio = GetPortfolio(account);
    if (!portfolio)
        return;
    // No position under this symbol gives a null order, and one with nothing left gives a quantity
    // of 0; both end here without a message.
    std::unique_ptr<TzubOrder> order(
        BuildClosePositionOrder(account, portfolio->Positions.GetPositionByKey(symbol)));
    if (!order || order->qty <= 0)
        return;
    placeCloseBatch({order.get()}, QStringLiteral("%1:%2").arg(account, symbol),
                    QStringLiteral("keyCloseOnePosition: close position [%1]."));
}

void TKx2OrderEntryControl::CloseAllPositionsByAccount(QObject*) {
    if (!closeAllowed())
        return;
    zubLogMsg(QStringLiteral("INFO|Shortcut keyCloseAllPositionByAccount executed!"), zubLogInfo);
    QString account, symbol;
    if (ActiveTicketEntry)
        ActiveTicketEntry(account, symbol);
    else if (TFrameKx2Base* frame = TKx2FunctionRegistry::GetInstance().GetActiveBaseFrame()) {
        if (auto* e = frame->findChild<QLineEdit*>(QStringLiteral("eAccount")))
            account = e->text().trimmed();
    }
    if (account.isEmpty()) {
        zubLogMsg(QStringLiteral("INFO|CloseOnePosition miss account!"), zubLogInfo);
        return;
    }
    TPortfolioClass* portfolio = GetPortfolio(account);
    if (!portfolio)
        return;
    // This vector keeps the orders alive until placeCloseBatch has returned, while the batch holds
    // plain pointers. Moving a unique_ptr into it does not move the order, so the pointer taken
    // just before remains valid.
    std::vector<std::unique_ptr<TzubOrder>> owned;
    QList<TzubOrder*> batch;
    QStringList summary;
    // Unlike ClosePositionsOfAccount, this goes through the positions as they stand and does not
    // wait for symbol data.
    for (int i = 0; i < portfolio->Positions.Count(); ++i) {
        TPositionDataClass* p = portfolio->Positions.GetPositionAt(i);
        std::unique_ptr<TzubOrder> order(BuildClosePositionOrder(account, p));
        if (!order)
            continue;
        if (order->qty > 0) {
            summary << QStringLiteral("%1:%2").arg(account, p->Symbol);
            batch << order.get();
            owned.push_back(std::move(order));
        } else {
            // A position that yields no quantity places nothing, but it is named in the log line
            // with the mark "NegQty", even when its net is simply 0.
            summary << QStringLiteral("%1:%2 %3").arg(account, p->Symbol, QStringLiteral("NegQty"));
        }
    }
    placeCloseBatch(batch, summary.join(u','),
                    QStringLiteral("keyCloseOnePosition: close position [%1]."));
}

void TKx2OrderEntryControl::ClosePositionsOfAccount(const QString& account) {
    Closing = false;
    if (!closeAllowed())
        return;
    if (account.isEmpty()) {
        zubLogMsg(QStringLiteral("INFO|CloseOnePosition miss account!"), zubLogInfo);
        return;
    }
    // An account already waiting is not replayed or scanned a second time; the request simply
    // joins the batch under way.
    if (!PendingAccounts.contains(account)) {
        PendingAccounts << account;
        TPortfolioClass* portfolio = GetPortfolio(account);
        if (TPortfolioList* list = TPortfolioList::GetInstance())
            list->ReplayOtherAccount(account);
        if (!portfolio)
            return;
        for (int i = 0; i < portfolio->Positions.Count(); ++i) {
            const QString symbol = portfolio->Positions.GetPositionAt(i)->Symbol;
            // Only state 0 is worth waiting for. A symbol without an item gives -1 and is passed
            // by, and one already awaited for another account is not requested again.
            if (symbol.isEmpty() || AwaitedSymbols.contains(symbol) || oecStaticState(symbol) != 0)
                continue;
            // The symbol is listed before its data are requested, because
            // OnClosePositionSymbolData ignores a symbol that is not in the list.
            AwaitedSymbols << symbol;
            oecServices().AddOnData(symbol, this, [this, symbol] { OnClosePositionSymbolData(symbol); });
        }
        if (!AwaitedSymbols.isEmpty()) {
            if (!m_awaitTimer) {
                m_awaitTimer = std::make_unique<rt::ClockTimer>();
                m_awaitTimer->setSingleShot(true);
                m_awaitTimer->OnTimer = [this] { CheckAwaitedSymbols(); };
            }
            // A running timer is not restarted, so the limit counts from the first wait and
            // accounts added later cannot push it back.
            if (!m_awaitTimer->isActive())
                m_awaitTimer->start(int(AwaitLimitMs));
        }
    }
    // Nothing left to wait for, so the batch goes at once, with all the accounts gathered so far.
    if (AwaitedSymbols.isEmpty() && !Closing)
        ClosePendingAccounts(PendingAccounts);
}

void TKx2OrderEntryControl::OnClosePositionSymbolData(const QString& symbol) {
    // Data for a symbol that has arrived before or was given up by the timer are ignored, so they
    // cannot start a second batch.
    if (!AwaitedSymbols.contains(symbol))
        return;
    oecServices().DeleteOnData(symbol, this);
    AwaitedSymbols.removeAll(symbol);
    // The last symbol starts the batch. With two awaited, the first arrival only shortens the
    // list; the second stops the timer and closes the positions of all waiting accounts.
    if (AwaitedSymbols.isEmpty()) {
        if (m_awaitTimer)
            m_awaitTimer->stop();
        if (!Closing)
            ClosePendingAccounts(PendingAccounts);
    }
}

void TKx2OrderEntryControl::CheckAwaitedSymbols() {
    if (AwaitedSymbols.isEmpty())
        return;
    // A symbol whose data never come holds the batch no longer: what has data closes.
    zubLogMsg(QStringLiteral("Warning: close position goes on without the data of [%1].")
                  .arg(AwaitedSymbols.join(u',')),
              zubLogWarning);
    // The handlers are withdrawn and the list emptied before the batch starts, so late data for
    // these symbols find nothing to do.
    for (const QString& symbol : std::as_const(AwaitedSymbols))
        oecServices().DeleteOnData(symbol, this);
    AwaitedSymbols.clear();
    if (!Closing)
        ClosePendingAccounts(PendingAccounts);
}

void TKx2OrderEntryControl::ClosePendingAccounts(QStringList& accounts) {
    // While this is set, symbol data or the timer arriving during the placing do not start the
    // batch again.
    Closing = true;
    std::vector<std::unique_ptr<TzubOrder>> owned;
    QList<TzubOrder*> batch;
    QStringList summary;
    for (const QString& account : std::as_const(accounts)) {
        if (account.isEmpty())
            continue;
        TPortfolioList* list = TPortfolioList::GetInstance();
        // Looked up without adding: GetPortfolio has already tried that when the account was
        // gathered. An account still without a portfolio is skipped and the others go on.
        TPortfolioClass* portfolio = list ? list->GetPortfolio(account) : nullptr;
        if (!portfolio)
            continue;
        for (int i = 0; i < portfolio->Positions.Count(); ++i) {
            TPositionDataClass* p = portfolio->Positions.GetPositionAt(i);
            const int state = oecStaticState(p->Symbol);
            // The state is read afresh. A symbol given up by the timer, still at 0, is left out
            // here while the rest of its account closes.
            if (state != 1 && state != 3)
                continue;
            std::unique_ptr<TzubOrder> order(BuildClosePositionOrder(account, p));
            if (order && order->qty > 0) {
                summary << QStringLiteral("%1:%2").arg(account, p->Symbol);
                batch << order.get();
                owned.push_back(std::move(order));
            }
        }
    }
    placeCloseBatch(batch, summary.join(u','), QStringLiteral("close position [%1]."));
    // The argument is the member list itself, so this empties PendingAccounts. Without it,
    // ClosePositionsOfAccount would take the account as still waiting and skip its replay and scan
    // next time.
    accounts.clear();
    Closing = false;
}
