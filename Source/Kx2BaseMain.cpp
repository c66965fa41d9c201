/*
 * Builds the main window and routes what the user does in it to the views. FormCreate sets up the
 * named actions, the joystick, either a dock server or an MDI area, and the hooks through which
 * registries, dialogs and event channels call back; the destructor takes most of those hooks down
 * again. Requests to open a view meet in ExecuteFunction, which checks entitlement and limits,
 * clones the function's frame and puts it in a TFormChild host. Views register their shortcuts in
 * a table keyed by tag, and HandleShortcutExecute turns a pressed key into a window command or the
 * owning view's action. Joystick input takes a similar path by text, and the full-screen methods
 * move a view's frame out of its host and back.
 */
#include "Kx2BaseMain.h"

#include "BroadcastMsgObj.h"
#include "ChangeFutureOrderForm.h"
#include "FireChangeSimpleOrderForm.h"
#include "ChangeGlobalOrderForm.h"
#include "FireChangeOrderForm.h"
#include "Kx2FutureEntryView.h"
#include "DockDrag.h"
#include "FormChild.h"
#include "FrameKx2Base.h"
#include "GlobalSelection.h"
#include "KX2Dialogs.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2BaseSessionModel.h"
#include "Kx2EventMgr.h"
#include "Kx2FunctionBase.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2MainControl.h"
#include "Kx2OrderEntryControl.h"
#include "Kx2PositionView.h"
#include "OrderActionControl.h"
#include "ResourceMan.h"
#include "Kx2ColorManager.h"
#include "UserConfigMgr.h"
#include "rtDateUtils.h"
#include "rtDocking.h"
#include "rtJoystick.h"
#include "rtSysUtils.h"
#include "zubLog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTextStream>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

// Open's result is released and wrapped again so that the factory returns the interface type. It
// is a replaceable hook: FormCreate accepts both an empty factory and a null result, and then runs
// without a joystick.
std::function<std::unique_ptr<rt::TJoystickSource>()> TKx2BaseMain::JoystickFactory = [] {
    return std::unique_ptr<rt::TJoystickSource>(rt::TDeviceJoystick::Open().release());
};

namespace {

// An empty code means that nothing is required, so it passes even without a session. A named code
// is refused while no session exists.
bool entitled(const QString& code) {
    if (code.isEmpty())
        return true;
    TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    return session && session->CheckEntitlement(code);
}

QString clientApp(const QString& key) {
    return TUserConfigMgr::GetInstance().GetStrValue("CLIENT APP", key);
}

// Settings are read as flags by their first letter: "Y", "yes" and "y" are on, while an empty or
// unset value is off.
bool startsWithY(const QString& text) {
    return text.startsWith('Y', Qt::CaseInsensitive);
}

// Keys into TGlobalSelection, read by HandleShortcutExecute: the first finds the view that takes
// the order-entry keys, the second the action that submits an open change form.
constexpr int kTagEntryShortcutView = 10000;
constexpr int kTagChangeOrderSubmit = 11000;

}  // namespace

TKx2BaseMain::TKx2BaseMain(QWidget* parent) : QMainWindow(parent) {
    setObjectName("FormMain");
    FormCreate();
}

// The hooks cleared here are process-wide and some capture this window, so they must be gone
// before its members are. A new hook set in FormCreate that captures this needs its counterpart
// here.
TKx2BaseMain::~TKx2BaseMain() {
    m_shortcutHandle.reset();
    m_fullScreenHandle.reset();
    m_restoreHandle.reset();
    // Cleared only while it is still this window's handler, so a handler installed by someone else
    // stays in place.
    if (TZubCustom::DragHandler() == m_dockDrag.get())
        TZubCustom::SetDragHandler(nullptr);
    TKx2FunctionRegistry& registry = TKx2FunctionRegistry::GetInstance();
    registry.OnExecuteFunction = nullptr;
    TKx2PositionViewFrm::ActiveToAMSPrice = nullptr;
    TKx2OrderEntryControl& dialogs = TKx2OrderEntryControl::GetInstance();
    dialogs.OnShowOrderBook = nullptr;
    dialogs.OnOpenStockChangeForm = nullptr;
    dialogs.OnOpenFutureChangeForm = nullptr;
    dialogs.OnOpenGlobalChangeForm = nullptr;
    dialogs.OnOpenGroupChangeForm = nullptr;
    dialogs.OnOpenSimpleChangeForm = nullptr;
    dialogs.OnOpenClosePositionForm = nullptr;
    // The static TFormChild state is reset under the same condition: if another main form has
    // registered itself since, its dock server and MDI area are left alone.
    if (TFormChild::MainForm() == this) {
        TFormChild::SetMainForm(nullptr);
        TFormChild::DockServer = nullptr;
        TFormChild::MdiArea = nullptr;
        TFormChild::MainShownOnce = false;
    }
    // Hosts sitting in the desktop go before the desktop does.
    for (TFormChild* host : TFormChild::Hosts()) {
        if (host->window() == this || host->OuterWindow()->parentWidget())
            delete host;
    }
    // The tag table owns its entries, both those created up front and those made in
    // HandleRegisterShortcut. The copies of these pointers in m_actions do not own them.
    qDeleteAll(m_tagTable);
}

// Creates one of the window's own actions, with the name that HandleShortcutExecute later
// dispatches on. The application-wide context lets the key work while a floating view or another
// window of the program has the focus.
rt::TAction* TKx2BaseMain::addAction(const QString& name, int tag, const QString& category,
                                     const QString& hint) {
    auto* action = new rt::TAction(this, name);
    action->Tag = tag;
    action->Category = category;
    action->setToolTip(hint);
    action->setShortcutContext(Qt::ApplicationShortcut);
    action->OnExecute = [this](rt::TAction* sender) { HandleShortcutExecute(sender); };
    // The base class must be named because this method hides QWidget's addAction. Qt needs the
    // action on a widget before its shortcut can fire.
    QMainWindow::addAction(action);
    m_actions.append(action);
    return action;
}

// Searches by exact name and returns null when nothing matches. Callers in this class use the
// result at once, so renaming an action in FormCreate means changing each lookup and each branch
// of HandleShortcutExecute with it.
rt::TAction* TKx2BaseMain::Action(const QString& name) const {
    for (rt::TAction* action : m_actions) {
        if (action->Name() == name)
            return action;
    }
    return nullptr;
}

// The order matters: the actions come first because later steps look them up by name, the dock or
// MDI surface is chosen once the preferences are read, and InitializeShortCut runs last, over the
// finished action list.
void TKx2BaseMain::FormCreate() {
    CreateTime = LastInputTime = QDateTime::currentDateTime();
    m_shortcutsOn = true;

    // The tags are more than labels: 812 and 813 are also keys in the tag table, and the tags of
    // the order-entry keys are handed to the target view as its command number.
    const struct {
        const char* name;
        int tag;
        const char* category;
        const char* hint;
    } actions[] = {
        {"keyAcShortCut", 801, "Main", "Open Account Shortcut"},
        {"keyCloseOnePosition", 802, "Main", "Close one position"},
        {"keyCloseAllPositionByAccount", 803, "Main", "Close all position by account"},
        {"keySwitchToMultiPrice", 804, "Main", "Switch to multi quote"},
        {"keyToggleFuturesMultiPrice", 805, "Main", "Toggle underlyer price"},
        {"keyBulkCancelForm", 806, "Main", "Open bulk cancel form"},
        {"keySwitchToAMSPrice", 807, "Main", "Switch to AMS Price Form"},
        {"KeyPositionViewForm", 808, "Main", "Open position view form"},
        {"keyAutoFilterByAccount", 809, "Main", "Auto Filter Record In Order Book By Account"},
        {"keyAutoFilterBySymbol", 810, "Main", "Auto Filter Record In Order Book By Symbol"},
        {"keyManualLockUI", 811, "Main", "Lock UI manually"},
        {"keySubmitChangeOrder", 1400, "Change Order", "Submit Change Order"},
        {"KeyNext", 812, "Main", "Next"},
        {"KeyPrev", 813, "Main", "Prev"},
    };
    for (const auto& a : actions)
        addAction(a.name, a.tag, a.category, a.hint);
    // Both filter keys start hidden; InitializeShortCut decides on them from the client settings.
    Action("keyAutoFilterByAccount")->Visible = false;
    Action("keyAutoFilterBySymbol")->Visible = false;
    // Quantity keys take the tags 1501 to 1510, so keyQty3 has tag 1503. They start disabled and
    // are switched by RegisterQtyShortcut when a view claims the matching tag.
    for (int i = 1; i <= 10; ++i) {
        addAction(QString("keyQty%1").arg(i), 1500 + i, "OE Qty Buttons",
                  QString("Shortcut command key for quantity %1 in Quantity Button Group").arg(i))
            ->setEnabled(false);
    }
    addAction("keySelectFAK", 814, "Main", QString());
    addAction("keyTurnoffShortcut", 815, "Main", QString());
    addAction("KeyFocusOrderEntryPrice", 816, "Main", QString());
    addAction("KeyFocusOrderEntryQty", 817, "Main", QString());

    // The menu of the chart view's full-screen window.
    m_customMenu = new QMenu(this);
    m_customMenu->setObjectName("mm_CustomMenu");
    QAction* fullScreen = m_customMenu->addAction("Full Screen");
    fullScreen->setObjectName("FullScreen1");
    connect(fullScreen, &QAction::triggered, this, [this] { FullScreen1Click(); });

    m_joyTimer = new QTimer(this);
    m_joyTimer->setInterval(30);
    connect(m_joyTimer, &QTimer::timeout, this, [this] { TimerJoyStickTimer(); });
    if (JoystickFactory)
        m_joystick = JoystickFactory();
    int minX = 0, maxX = 0, minY = 0, maxY = 0;
    if (m_joystick && m_joystick->Capabilities(minX, maxX, minY, maxY)) {
        // Half the span, less one, serves as the rest position for an axis that starts at 0. A
        // range of 0 to 65535 gives 32767.5, rounded to 32768, and so a centre of 32767.
        m_joyCentreX = int(std::lround((maxX - minX) / 2.0)) - 1;
        m_joyCentreY = int(std::lround((maxY - minY) / 2.0)) - 1;
        m_joystick->OnButtonDown = [this](int buttons) { MMJOY1BUTTONDOWN(buttons); };
        m_joystick->OnMove = [this](int x, int y) { MMJOY1MOVE(x, y); };
    }
    m_lastJoyDirection.clear();

    TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    TFormChild::DockMode = store.GetBooleanValue("Preference", "DockMode");
    TFormChild::LockDocking = store.GetBooleanValue("Preference", "LockDocking");
    TFormChild::SetMainForm(this);
    // Exactly one of DockServer and MdiArea is set and the other is nulled, so hosts can tell the
    // two modes apart. The drag handler is registered as a raw pointer while m_dockDrag keeps
    // ownership, which is why the destructor unregisters it.
    if (TFormChild::DockMode) {
        m_dockServer = new rt::TDockServer(this);
        TFormChild::DockServer = m_dockServer;
        m_dockDrag = std::make_unique<TDockDrag>(m_dockServer);
        TZubCustom::SetDragHandler(m_dockDrag.get());
        TFormChild::MdiArea = nullptr;
    } else {
        m_mdiArea = new QMdiArea(this);
        m_mdiArea->setObjectName("MdiArea");
        setCentralWidget(m_mdiArea);
        TFormChild::MdiArea = m_mdiArea;
        TFormChild::DockServer = nullptr;
    }

    // Functions started by name through the registry come back to this window, so they pass the
    // same entitlement and limit checks as those opened from a menu.
    TKx2FunctionRegistry::GetInstance().OnExecuteFunction =
        [this](QObject* sender, const QString& id, const QStringList& params) {
            HandleFunctionExecute(sender, id, params);
        };
    TKx2PositionViewFrm::ActiveToAMSPrice = [](QObject* sender) {
        TKx2MainControl::GetInstance().HandleActiveToAMSPrice(sender);
    };
    TKx2OrderEntryControl& dialogs = TKx2OrderEntryControl::GetInstance();
    dialogs.OnShowOrderBook = [this](const QString& account) { OrderBook4OrderTicket(account); };
    // The tickets' own change dialogs and the futures ticket's Close Position.
    dialogs.OnOpenStockChangeForm = [](TzubOrder* order, int focus, bool modal,
                                       QWidget* parent) -> QDialog* {
        return order ? TFireChangeOrderForm::MakeForOrder(*order, focus, modal, parent) : nullptr;
    };
    dialogs.OnMakeBookOddLotForm = [](TzubOrder* order, const QString& caption,
                                      const QString& account,
                                      std::function<bool(TzubOrder*)> place) -> QDialog* {
        return order ? TFireChangeOrderForm::MakeForBooking(*order, caption, account,
                                                            std::move(place), nullptr)
                     : nullptr;
    };
    dialogs.OnOpenFutureChangeForm = [](TzubOrder* order, int focus, bool modal,
                                        QWidget* parent) -> QDialog* {
        return order ? TChangeFutureOrderForm::MakeForOrder(*order, focus, modal, parent)
                     : nullptr;
    };
    dialogs.OnOpenGlobalChangeForm = [](TzubOrder* order, int focus, bool modal,
                                        QWidget* parent) -> QDialog* {
        return order ? TChangeGlobalOrderForm::MakeForOrder(*order, focus, modal, parent)
                     : nullptr;
    };
    dialogs.OnOpenGroupChangeForm = [](TzubOrder* order, int focus, bool modal,
                                       QWidget* parent) -> QDialog* {
        return order ? TChangeGroupOrderForm::MakeForOrder(*order, focus, modal, parent)
                     : nullptr;
    };
    dialogs.OnOpenSimpleChangeForm = [](TzubOrder* order, int focus, bool modal,
                                        QWidget* parent) -> QDialog* {
        return order ? TChangeSimpleOrderForm::MakeForOrder(*order, focus, modal, parent)
                     : nullptr;
    };
    // Unlike the other hooks this one returns no dialog, just whether a close-position view came
    // up; a null order counts as no.
    dialogs.OnOpenClosePositionForm = [](TzubOrder* order) {
        return order && TKx2FutureEntryFrm::ShowClosePosition(*order) != nullptr;
    };

    // The returned handles are kept in members so that the subscriptions last as long as the
    // window and can be dropped in a chosen order when it goes.
    TKx2EventMgr* hub = TKx2EventMgr::GetInstance();
    m_shortcutHandle = hub->ListenChannel(
        kx2cid::UPDATESHORTCUTKEY, [this](TObjectRef, TObjectRef) { UpdateShortCutEvent(); }, this);
    auto frameOf = [](TObjectRef event) -> TFrameKx2Base* {
        // Views fire with themselves, typed as their own class: find the view by identity.
        for (TFormChild* host : TFormChild::Hosts()) {
            if (host->Frame() && TObjectRef(host->Frame()) == event)
                return host->Frame();
        }
        // Falls back to a typed read for an event that carries a frame which no host holds, such
        // as one currently shown in the full-screen window.
        if (TFrameKx2Base* frame = event.as<TFrameKx2Base>())
            return frame;
        return nullptr;
    };
    m_fullScreenHandle = hub->ListenChannel(
        kx2cid::FULLSCREENREQUEST,
        [this, frameOf](TObjectRef event, TObjectRef) { HandleOnFullScreen(frameOf(event)); }, this);
    m_restoreHandle = hub->ListenChannel(
        kx2cid::RESTORESCREENREQUEST,
        [this, frameOf](TObjectRef event, TObjectRef) {
            TFrameKx2Base* frame = frameOf(event);
            // A restore request may come without a usable frame. As one full-screen window exists
            // at a time, the frame inside it is the one meant.
            if (!frame && m_fullScreenForm)
                frame = m_fullScreenForm->findChild<TFrameKx2Base*>();
            HandleOnRestoreScreen(frame);
        },
        this);
    // The order book asks for an order's event history page; the view opens on its address.
    m_eventHistoryHandle = hub->ListenChannel(
        kx2cid::ORDEREVENTHISTORY,
        [this](TObjectRef event, TObjectRef) {
            auto* item = event.as<TDispatchItem>();
            TKx2FunctionBase* function = TKx2FunctionRegistry::GetInstance().GetFunctionByFrameName(
                QStringLiteral("OrderEventHistoryFrame"));
            // The text of the dispatched item becomes the single parameter of the new view.
            // Without an item or a registered function the request is dropped.
            if (item && function)
                ExecuteFunction(this, function, {item->text});
        },
        this);
    InitializeShortCut();
}

void TKx2BaseMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    TFormChild::MainShownOnce = true;
    m_shown = true;
}

// Turns entitlements and client settings into the Visible flags of the actions. The flag is more
// than display: HandleShortcutExecute refuses many keys by reading it, so a wrong value here
// either blocks a key or opens it to a user without the right.
void TKx2BaseMain::InitializeShortCut() {
    const TKx2ApplicationProfile& profile = TKx2ApplicationProfile::GetInstance();
    Action("keyCloseOnePosition")->Visible = entitled("ORDClosePosition");
    Action("keyCloseAllPositionByAccount")->Visible = entitled("ORDClosePosition");
    Action("keyAcShortCut")->Visible = profile.Mode != 1;
    Action("keyBulkCancelForm")->Visible = entitled("ORDBlxCanc");
    Action("keySubmitChangeOrder")->Visible = entitled("ORDChange");
    Action("keySelectFAK")->Visible = entitled("OEFAK");
    // The setting SubEntitlement picks which price right counts: UnderlyerPrice when it starts
    // with Y, HKFEPrice otherwise. MultiPrice is needed in both cases.
    Action("keyToggleFuturesMultiPrice")->Visible =
        startsWithY(clientApp("SubEntitlement")) ? entitled("UnderlyerPrice") && entitled("MultiPrice")
                                                 : entitled("HKFEPrice") && entitled("MultiPrice");
    Action("keySwitchToMultiPrice")->Visible = entitled("MultiPrice") && entitled("AMSPrice");
    // Either price right is enough here, whereas switching to the multi quote needs both.
    Action("keySwitchToAMSPrice")->Visible = entitled("AMSPrice") || entitled("MultiPrice");
    Action("KeyPositionViewForm")->Visible = startsWithY(clientApp("ShowPositionView"));
    bool ok = false;
    const int filter = clientApp("AutoFilterOrder").toInt(&ok);
    // A value of 0 to 3 shows both filter keys. With "4", text or an empty setting, the symbol key
    // is hidden and showAccountOrder alone decides on the account key.
    if (ok && filter >= 0 && filter <= 3) {
        Action("keyAutoFilterByAccount")->Visible = true;
        Action("keyAutoFilterBySymbol")->Visible = true;
    } else {
        Action("keyAutoFilterBySymbol")->Visible = false;
        Action("keyAutoFilterByAccount")->Visible = startsWithY(clientApp("showAccountOrder"));
    }
    // Decides which of the two position views KeyPositionViewForm opens.
    QuxPositionView = clientApp("PositionView").compare("Qux", Qt::CaseInsensitive) == 0;
    GlobalQtyShortcuts = startsWithY(clientApp("GlobalEntryLockShortCut"));
    // The entries for KeyNext and KeyPrev are made ahead of time. When a view registers these ids,
    // HandleRegisterShortcut finds them and fills in just the owner, so the key itself stays on
    // the window's own action.
    for (int id : {812, 813}) {
        auto* entry = new TShortcutAction(id);
        m_tagTable.insert(QString::number(id), entry);
    }
    AddKeyQtyToShortcutHash();
    TKx2FunctionRegistry& registry = TKx2FunctionRegistry::GetInstance();
    // These are the prototype frames that ExecuteFunction clones, not open views. Functions
    // without a frame are skipped.
    for (int i = 0; i < registry.GetFunctionCount(); ++i) {
        if (TFrameKx2Base* frame = registry.GetFunctionByIndex(i)->GetFunctionFrame())
            frame->InitializeKeyActionVisible();
    }
}

void TKx2BaseMain::AddKeyQtyToShortcutHash() {
    // As with next and previous, an entry per quantity tag is made in advance, so that registering
    // views supply the target while the shortcut stays on keyQty1 to keyQty10. Existing entries
    // are kept, because a view may already own them.
    for (int i = 1; i <= 10; ++i) {
        Action(QString("keyQty%1").arg(i))->setEnabled(false);
        const QString tag = QString::number(1500 + i);
        if (!m_tagTable.contains(tag))
            m_tagTable.insert(tag, new TShortcutAction(1500 + i));
    }
}

// --- opening ---

void TKx2BaseMain::HandleFrameOpen(QObject* sender) {
    if (!sender)
        return;
    bool ok = false;
    // The Tag property of the sender is the function's index in the registry, and 0 is a valid
    // one. A sender without the property yields a failed conversion and is ignored.
    const int tag = sender->property("Tag").toInt(&ok);
    if (!ok || tag < 0)
        return;
    if (TKx2FunctionBase* function = TKx2FunctionRegistry::GetInstance().GetFunctionByIndex(tag))
        ExecuteFunction(sender, function, {});
}

void TKx2BaseMain::HandleFunctionExecute(QObject* sender, const QString& functionId,
                                         const QStringList& params) {
    if (TKx2FunctionBase* function = TKx2FunctionRegistry::GetInstance().GetFunctionByName(functionId))
        ExecuteFunction(sender, function, params);
}

// Gives a new view its stored layout, kept as hex text with a separate byte count. When the
// preference is off or nothing usable is stored, the view keeps the layout it was built with.
void TKx2BaseMain::applyRuntimeLayout(TFrameKx2Base* view) {
    TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    if (!store.GetBooleanValue("Preference", "RunTimeLayout"))
        return;
    const QString frameId = view->GetFrameName();
    // A layout that cannot be applied must not stop the view from opening, so standard exceptions
    // end here in a log line.
    try {
        QString text = store.GetLayoutValue(frameId);
        // An odd number of digits means a leading zero is absent: "ABC" becomes "0ABC" and decodes
        // to the two bytes 0A and BC.
        if (text.size() % 2)
            text.prepend('0');
        // The size is the file's word: no more than the bytes its text holds.
        const int size = int(qMin<qsizetype>(store.GetLayoutSize(frameId), text.size() / 2));
        if (size <= 0 || text.isEmpty())
            return;
        // fromHex skips characters that are not hex digits, so the result can be shorter than
        // size. The resize pads it with zero bytes, and SetLayoutData receives exactly the
        // computed length.
        QByteArray bytes = QByteArray::fromHex(text.left(size * 2).toLatin1());
        bytes.resize(size, '\0');
        view->SetLayoutData(bytes);
    } catch (const std::exception&) {
        zubLogMsg("Set runtime layout error" + frameId, zubLogInfo);
    }
}

// Runs a function in one of two ways: without a frame it is a plain command, with one it becomes a
// view in a host. The checks that can refuse come before the clone, so a refusal leaves nothing to
// undo.
void TKx2BaseMain::ExecuteFunction(QObject* sender, TKx2FunctionBase* function,
                                   const QStringList& params) {
    if (!function)
        return;
    // Menus offer only what the user may open, but views and shortcuts open functions by ID
    // too: a hidden or unentitled function never opens, whoever asks.
    if (!function->GetIsVisible() || !entitled(function->GetRequireEntitlement())) {
        zubLogMsg("ExecuteFunction refused " + function->GetFunctionName() +
                      ": not offered to this user",
                  zubLogError);
        return;
    }
    TFrameKx2Base* frame = function->GetFunctionFrame();
    if (!frame) {
        // A command takes its parameters before it runs, since Execute itself receives just the
        // sender.
        function->SetupParam(params);
        function->Execute(sender);
        return;
    }
    TKx2MainControl& registry = TKx2MainControl::GetInstance();
    if (frame->GetIsLimitCount()) {
        // A limit of 0 or less means no limit. With a limit of 3, the third view still opens
        // because two are counted at that point, and the fourth is refused with a message.
        int limit = 0, count = 0;
        registry.GetFrameCount(frame, limit, count);
        if (limit > 0 && count >= limit) {
            const QString text = TResourceMan::GetInstance().GetResourceString(
                "%s up to limit[uplimit:%d], can not open new %s",
                TUserConfigMgr::GetInstance().GetIntValue("Preference", "Language"));
            // The arguments must follow the order of the placeholders in the resource text:
            // caption, limit, caption. A translated text has to keep that order too.
            KX2MessageDlg(TResourceMan::FormatText(
                              text, {frame->GetMenuCaption(), limit, frame->GetMenuCaption()}),
                          rt::mtWarning, rt::mbOK, 0);
            return;
        }
    }
    TFrameKx2Base* view = frame->Clone();
    if (!view)
        return;
    if (view->GetIsSingleInstance()) {
        // For a single-instance frame, a host on the view returned by Clone means that it is
        // already open. It is brought forward instead of being hosted twice, and it receives
        // parameters only when there are some, so a plain reopen leaves its content as it is.
        if (TFormChild* open = TFormChild::HostOf(view)) {
            if (!params.isEmpty())
                view->SetupParam(params);
            open->ActivateForm();
            return;
        }
    }
    // Queue and count are updated after the single-instance exit, so bringing an open view forward
    // is not recorded as another one.
    if (view->GetIsLoop())
        registry.HandleFrameQueue(view, true);
    auto* host = new TFormChild(nullptr, view, false);
    host->setWindowIcon(windowIcon());
    const bool dialog = view->GetIsDialog();
    // The callbacks are set before the view is shown or given parameters, so a shortcut registered
    // or an activation reported during those steps already reaches this window.
    view->OnRegisterShortcut = [this](TFrameKx2Base* sender, int id, bool enable, int value,
                                      rt::TAction* action) {
        HandleRegisterShortcut(sender, id, enable, value, action);
    };
    view->OnActiveChange = [this](TFrameKx2Base* sender, bool active) {
        HandleGlobalShortCutEvent(sender, active);
    };
    if (view->GetIsLimitCount())
        registry.HandleFrameLimitCount(view, true);
    applyRuntimeLayout(view);
    // Parameters and CustomAction run the view's own code, which may close it. The guard turns
    // null when the host is deleted, and the later steps that use the host are then skipped.
    QPointer<TFormChild> guard(host);
    // An ordinary view is shown before it gets its parameters. A dialog is shown after them,
    // because its ShowDefault blocks until the user closes it; it therefore also returns without
    // the form-created and form-shown notices.
    if (!dialog)
        host->ShowDefault();
    view->SetupParam(params);
    view->CustomAction(false);
    if (dialog) {
        if (guard)
            host->ShowDefault();  // modal; the host frees itself when it returns
        return;
    }
    if (guard && OnFormChildCreated)
        OnFormChildCreated(host);
    if (guard)
        TKx2EventMgr::GetInstance()->DispatchOnFormShown(host);
}

// Opens the order book filtered to the ticket's account. The supervisor variant needs the
// entitlement and a LoadOnDemand setting that does not start with N, so an unset value counts as
// on.
void TKx2BaseMain::OrderBook4OrderTicket(const QString& account) {
    const bool sa = entitled("SupervisorMode") &&
                    !clientApp("LoadOnDemand").startsWith('N', Qt::CaseInsensitive);
    const QString path = clientApp("OrderTicketOrdBookPath");
    TKx2FunctionRegistry& registry = TKx2FunctionRegistry::GetInstance();
    const bool suppress = !path.isEmpty() && QFile::exists(path);
    // The prompt is suppressed just for this one call, when the configured file exists. The former
    // value is put back rather than false, in case the caller had already suppressed it.
    const bool saved = registry.SuppressCaptionPrompt;
    if (suppress)
        registry.SuppressCaptionPrompt = true;
    registry.ExecuteFunction(
        nullptr, sa ? "Order Book SA" : "Order Book",
        QString("\"RAccount=%1\",\"FIsMultiFilter=False\",\"MultiFilter=\";").arg(account));
    if (suppress)
        registry.SuppressCaptionPrompt = saved;
}

// --- shortcuts ---

void TKx2BaseMain::HandleRegisterShortcut(TFrameKx2Base* sender, int actionId, bool enable,
                                          int value, rt::TAction* action) {
    if (!sender || !action)
        return;
    const QString tag = QString::number(actionId);
    TShortcutAction* entry = m_tagTable.value(tag);
    // One entry exists per action id, shared by all views that offer it. The first registration
    // copies the caption and category, puts the key on the window and asks the registry for its
    // keyboard and joystick bindings; later ones reuse the entry.
    if (!entry) {
        entry = new TShortcutAction(actionId);
        entry->Tag = action->Tag;
        entry->SetCaption(action->Caption());
        entry->Category = action->Category;
        entry->setShortcutContext(Qt::ApplicationShortcut);
        entry->OnExecute = [this](rt::TAction* s) { HandleShortcutExecute(s); };
        QMainWindow::addAction(entry);
        m_actions.append(entry);
        m_tagTable.insert(tag, entry);
        TKx2MainControl& registry = TKx2MainControl::GetInstance();
        registry.AddShortCutAction(tag, entry);
        registry.AssignActionShortCut(entry);
        registry.AddJoyStickAction(tag, entry);
        registry.AssignActionJoyStick(entry);
    }
    if (enable) {
        // The latest view to enable an id takes it over, and from then on the shared key runs that
        // view's action.
        entry->Frame = sender;
        entry->ViewAction = action;
        entry->Value = value;
        entry->setEnabled(true);
        RegisterQtyShortcut(entry);
    } else if (entry->Frame == sender) {
        // Reached only when the sender still owns the entry. If view A registers, view B takes
        // over and A then signs off, B keeps the key.
        entry->Frame = nullptr;
        entry->ViewAction = nullptr;
        entry->Value = 0;
        // For a global shortcut the key stays enabled without an owner. Pressing it then does
        // nothing, since the dispatch needs a ViewAction.
        if (!sender->GetIsGlobalShortCut())
            entry->setEnabled(false);
    }
}

bool TKx2BaseMain::isSingleKey(rt::TAction* action) const {
    // A missing action is read as shortcut 0, which matches none of the three codes.
    const rt::TShortCut key = action ? action->ShortCut() : 0;
    return key == 106 || key == 107 || key == 109;
}

bool TKx2BaseMain::singleKeyMode() const {
    return TUserConfigMgr::GetInstance()
               .GetStrValue("Preference", "KeyBoard")
               .compare("Single_Key_ShortCut", Qt::CaseInsensitive) == 0;
}

// In single-key mode a bare key must work just for the active view. The entries stay registered
// and merely lose or regain their handler as the view is left or entered. They are found by the
// view action's Tag, which has to equal the id it was registered under.
void TKx2BaseMain::HandleGlobalShortCutEvent(TFrameKx2Base* sender, bool active) {
    if (!sender || !singleKeyMode())
        return;
    for (rt::TAction* viewAction : sender->GetActionList()) {
        if (!viewAction)
            continue;
        TShortcutAction* entry = m_tagTable.value(QString::number(viewAction->Tag));
        if (!entry || !isSingleKey(entry))
            continue;
        if (active)
            entry->OnExecute = [this](rt::TAction* s) { HandleShortcutExecute(s); };
        else
            entry->OnExecute = nullptr;
    }
}

void TKx2BaseMain::UpdateShortCutEvent() {
    const bool single = singleKeyMode();
    TFrameKx2Base* focused = TKx2FunctionRegistry::GetInstance().GetActiveBaseFrame();
    for (TShortcutAction* entry : std::as_const(m_tagTable)) {
        if (!isSingleKey(entry))
            continue;
        // Outside single-key mode each of these entries is live. Inside it, the owning view must
        // be focused or active, and an entry without an owner goes dead. This brings the handlers
        // back in line after the key assignments or the mode change.
        const bool live = !single || (entry->Frame && (entry->Frame == focused || entry->Frame->Active));
        if (live)
            entry->OnExecute = [this](rt::TAction* s) { HandleShortcutExecute(s); };
        else
            entry->OnExecute = nullptr;
    }
}

void TKx2BaseMain::logExecuted(rt::TAction* action) const {
    zubLogMsg("INFO|Menu " + action->Category + "->" + action->Name() + "(" + action->Caption() +
                  ") executed",
              zubLogInfo);
}

// Activates a view that is already open and does not create one, so the price-switching keys have
// no effect while their target is closed.
void TKx2BaseMain::bringForward(const QString& frameId) {
    if (TFormChild* host = TKx2FunctionRegistry::GetInstance().GetChildForm(frameId))
        host->ActivateForm();
}

// Compares the pointer, not the tag, because the table entries for quantities carry the same ids
// as the window's own ten actions.
bool TKx2BaseMain::IsKeyQtyShortcut(rt::TAction* action) const {
    if (!action)
        return false;
    for (int i = 1; i <= 10; ++i) {
        if (action == Action(QString("keyQty%1").arg(i)))
            return true;
    }
    return false;
}

void TKx2BaseMain::RegisterQtyShortcut(rt::TAction* action) {
    if (!action || action->Tag < 1501 || action->Tag > 1510)
        return;
    // Tag 1503 maps to keyQty3. Without the GlobalEntryLockShortCut setting the window's key stays
    // disabled even when a view has claimed it.
    Action(QString("keyQty%1").arg(action->Tag - 1500))->setEnabled(GlobalQtyShortcuts);
}

// The order of the ids is the order of preference: an open global order entry wins over a ticket,
// and so on down the list. Null means that no entry view is open.
TFrameKx2Base* TKx2BaseMain::GetOrderEntry() const {
    static const char* const ids[] = {"Global Order Entry", "OrderTicket",  "Order Entry",
                                      "FutureEntry",        "FloatingEntry", "CustomEntry",
                                      "GroupEntry",         "QuickFutureEntry",
                                      "SimpleFutureEntry"};
    for (const char* id : ids) {
        for (TFormChild* host : TKx2FunctionRegistry::GetInstance().GetChildFormList(id)) {
            if (host->Frame())
                return host->Frame();
        }
    }
    return nullptr;
}

// Central handler for keys, dispatching by action name first. Actions that views registered match
// none of the names and fall to the last branch, which runs the owner's action.
void TKx2BaseMain::HandleShortcutExecute(rt::TAction* sender) {
    if (!sender)
        return;
    // Recorded before any check, so a refused key still counts as user input.
    LastInputTime = QDateTime::currentDateTime();
    TKx2MainControl& registry = TKx2MainControl::GetInstance();
    const QString name = sender->Name();
    auto refused = [](const QString& text) { zubLogMsg(text, zubLogError); };
    auto open = [&](const QString& id) { TKx2FunctionRegistry::GetInstance().ExecuteFunction(this, id, QString()); };

    if (name == "keyAcShortCut") {
        if (!sender->Visible)
            return refused("INFO|User does not have entitlement of using keyAcShortCut.");
        logExecuted(sender);
        open("Account List");
    } else if (name == "keyBulkCancelForm") {
        if (!sender->Visible)
            return refused("INFO|User does not have entitlement of using keyBulkCancelForm.");
        logExecuted(sender);
        open("BulkCancel");
    } else if (name == "keyCloseOnePosition") {
        TKx2OrderEntryControl::GetInstance().CloseOnePosition(this);
    } else if (name == "keyCloseAllPositionByAccount") {
        TKx2OrderEntryControl::GetInstance().CloseAllPositionsByAccount(this);
    } else if (name == "keySwitchToAMSPrice") {
        if (!sender->Visible)
            return refused("INFO|User does not have entitlement of using keySwitchToAMSPrice.");
        logExecuted(sender);
        registry.HandleSwitchToAMSPrice(this);
    } else if (name == "keySwitchToMultiPrice") {
        if (!sender->Visible)
            return refused("INFO|User does not have entitlement of using keySwitchToMultiPrice.");
        logExecuted(sender);
        TFrameKx2Base* focused = TKx2FunctionRegistry::GetInstance().GetActiveBaseFrame();
        // Works as a toggle: from the AMS price view it goes to the multi quote, from anywhere
        // else to the AMS price view. The futures key below does the same between the multi quote
        // and the underlying price.
        bringForward(focused && focused->GetFrameName() == "AMSPrice" ? "MultiQuote" : "AMSPrice");
    } else if (name == "keyToggleFuturesMultiPrice") {
        if (!sender->Visible)
            return refused(
                "INFO|User does not have entitlement of using keyToggleFuturesMultiPrice.");
        logExecuted(sender);
        TFrameKx2Base* focused = TKx2FunctionRegistry::GetInstance().GetActiveBaseFrame();
        bringForward(focused && focused->GetFrameName() == "MultiQuote" ? "Underlyer Price"
                                                                         : "MultiQuote");
    } else if (name == "KeyPositionViewForm") {
        if (!sender->Visible)
            return refused("INFO|User does not have setting of using KeyPositionViewForm.");
        logExecuted(sender);
        open(QuxPositionView ? "Position View" : "Position ViewEx");
    } else if (name == "keyAutoFilterByAccount") {
        if (!sender->Visible)
            return refused("INFO|User does not have setting of using keyAutoFilterByAccount.");
        logExecuted(sender);
        registry.HandleAutoFilterByAcctID(this);
    } else if (name == "keyAutoFilterBySymbol") {
        if (!sender->Visible)
            return refused("INFO|User does not have setting of using keyAutoFilterBySymbol.");
        logExecuted(sender);
        registry.HandleAutoFilterBySymbol(this);
    } else if (name == "keyManualLockUI") {
        logExecuted(sender);
        HandleManualLockUI();
    } else if (name == "keySubmitChangeOrder") {
        // If a change form has published its submit action, the key submits that form. Otherwise
        // the same key starts a change of the last order.
        const TObjectRef submit = TGlobalSelection::GetInstance().GetPointerValue(kTagChangeOrderSubmit);
        if (auto* action = submit.as<rt::TAction>()) {
            logExecuted(action);
            action->Execute();
        } else {
            zubLogMsg("INFO|Menu Shortcut change last order", zubLogInfo);
            if (TOrderActionControl* actions = TOrderActionControl::GetInstance())
                actions->ChangeLastOrder();
        }
    } else if (name == "KeyNext" || name == "KeyPrev") {
        TShortcutAction* entry = TagEntry(name == "KeyNext" ? 812 : 813);
        // Both the action and the frame are required, since the neighbour is computed from the
        // view that registered the key. With no registered view the key does nothing.
        if (entry && entry->ViewAction && entry->Frame) {
            TFrameKx2Base* target = name == "KeyNext" ? registry.GetNextFrame(entry->Frame)
                                                      : registry.GetPrevFrame(entry->Frame);
            if (TFormChild* host = TFormChild::HostOf(target)) {
                host->ActivateForm();
                host->FocusComponent(0);
            }
        }
    } else if (IsKeyQtyShortcut(sender)) {
        TShortcutAction* entry = TagEntry(sender->Tag);
        if (entry && entry->ViewAction) {
            // The view's action is given the key that fired before it runs, so its shortcut agrees
            // with the one on the window.
            entry->ViewAction->SetShortCut(sender->ShortCut());
            entry->ViewAction->Execute();
        }
    } else if (name == "keySelectFAK" || name == "KeyFocusOrderEntryPrice" ||
               name == "KeyFocusOrderEntryQty") {
        logExecuted(sender);
        TFrameKx2Base* target = nullptr;
        const TObjectRef last = TGlobalSelection::GetInstance().GetPointerValue(kTagEntryShortcutView);
        // The stored view is compared with the frames of the existing hosts instead of being used
        // directly, so a reference to a view that has no host any more is never called.
        for (TFormChild* host : TFormChild::Hosts()) {
            if (host->Frame() && TObjectRef(host->Frame()) == last)
                target = host->Frame();
        }
        // With no remembered view among the hosts, the first open entry view in the order of
        // GetOrderEntry takes the key.
        if (!target)
            target = GetOrderEntry();
        if (target)
            target->ProcessExecuteShortcut(sender->Tag);
    } else if (name == "keyTurnoffShortcut") {
        logExecuted(sender);
        m_shortcutsOn = !m_shortcutsOn;
        for (rt::TAction* action : std::as_const(m_actions)) {
            // The toggle key itself is left out; once disabled it could not be used to turn the
            // shortcuts back on.
            if (action != sender)
                action->setEnabled(m_shortcutsOn);
        }
    } else if (auto* entry = qobject_cast<TShortcutAction*>(sender); entry && entry->ViewAction) {
        logExecuted(sender);
        entry->ViewAction->Execute();
    }
}

// --- joystick ---

void TKx2BaseMain::MMJOY1BUTTONDOWN(int buttons) {
    QString text;
    // The value is a bit mask, so several buttons may be down at once: 5 has bits 1 and 4 set and
    // yields BUTTON3. With none of the four bits set the text stays empty, and HandleJoyStickEvent
    // drops it.
    const int bits[] = {1, 2, 4, 8};
    for (int i = 0; i < 4; ++i) {
        if (buttons & bits[i])
            text = QString("BUTTON%1").arg(i + 1);  // the highest pressed button wins
    }
    HandleJoyStickEvent(text);
}

void TKx2BaseMain::MMJOY1MOVE(int x, int y) {
    // Positions within 1000 of the centre count as rest; with a centre of 32767, y counts as up
    // below 31767. Horizontal tests come last and overwrite vertical ones, so a push up and to the
    // right gives MOVERIGHT.
    QString text;
    if (y < m_joyCentreY - 1000)
        text = "MOVEUP";
    if (y > m_joyCentreY + 1000)
        text = "MOVEDOWN";
    if (x < m_joyCentreX - 1000)
        text = "MOVELEFT";
    if (x > m_joyCentreX + 1000)
        text = "MOVERIGHT";
    m_lastJoyDirection = text;
    HandleJoyStickEvent(text);
    if (text.isEmpty()) {
        m_joyTimer->stop();
    } else {
        // Starting a running timer restarts it, and the elapsed time goes back to zero, so the
        // delay before repeating counts from the latest move report. Returning to the centre stops
        // the repeat.
        m_joyTimer->start();
        m_joyElapsed = 0;
    }
}

void TKx2BaseMain::TimerJoyStickTimer() {
    // With ticks of 30 ms, the 13th brings the total to 390 and the 14th to 420, which is the
    // first repeat.
    m_joyElapsed += m_joyTimer->interval();
    // Not reset: after the first 400 ms the direction repeats on every tick.
    if (m_joyElapsed >= 400)
        HandleJoyStickEvent(m_lastJoyDirection);
}

void TKx2BaseMain::HandleJoyStickEvent(const QString& text) {
    if (text.isEmpty())
        return;
    TKx2FunctionRegistry& registry = TKx2FunctionRegistry::GetInstance();
    // A handler in OnJoyStickInput takes the input over completely; the bound action runs only
    // when none is set.
    if (registry.OnJoyStickInput)
        registry.OnJoyStickInput(this, text);
    else
        HandleJoyStickExecute(this, text);
}

void TKx2BaseMain::HandleJoyStickExecute(QObject* sender, const QString& text) {
    Q_UNUSED(sender);
    // Text that is bound to nothing, or to something other than a table entry, casts to null and
    // is ignored.
    auto* entry = qobject_cast<TShortcutAction*>(TKx2MainControl::GetInstance().GetActionByJoyStick(text));
    if (entry && entry->ViewAction) {
        logExecuted(entry);
        entry->ViewAction->Execute();
    }
}

// --- full screen ---

void TKx2BaseMain::HandleOnFullScreen(TFrameKx2Base* frame) {
    TFormChild* host = TFormChild::HostOf(frame);
    // One view at a time can be full screen, so a second request is ignored until the first has
    // been restored.
    if (!frame || !host || m_fullScreenForm)
        return;
    auto* form = new QMainWindow(this, Qt::Window | Qt::FramelessWindowHint);
    form->setAttribute(Qt::WA_DeleteOnClose, true);
    form->setObjectName("FullScreenForm");
    // The full-screen window keeps the title the view's window showed.
    form->setWindowTitle(host->GetCustomCaption());
    form->installEventFilter(this);
    if (frame->GetFrameName() == "Vintrel")
        form->menuBar()->addMenu(m_customMenu);
    // SavedHost is the way back: HandleOnRestoreScreen reads it to return the frame to the same
    // host. setCentralWidget then moves the frame out of that host and makes the new window its
    // owner.
    host->MakeFloat();
    frame->SavedHost = host;
    frame->ProcessFullScreenEvent(true);
    form->setCentralWidget(frame);
    frame->show();
    m_fullScreenForm = form;
    // Maximised is the window manager's to grant, and a frameless window is granted it by
    // some and by none where no manager runs: the window takes the screen's working area
    // itself, on the screen the desk is on.
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (screen)
        form->setGeometry(screen->availableGeometry());
    form->showMaximized();
    form->raise();
    form->activateWindow();
    // The emptied host is hidden rather than closed, because the frame returns to it.
    host->OuterWindow()->hide();
}

void TKx2BaseMain::HandleOnRestoreScreen(TFrameKx2Base* frame) {
    if (!frame || !m_fullScreenForm)
        return;
    auto* host = qobject_cast<TFormChild*>(frame->SavedHost.data());
    auto* form = qobject_cast<QMainWindow*>(m_fullScreenForm.data());
    if (form) {
        form->menuBar()->clear();
        // The frame has to leave before the window closes. The window deletes itself on close and
        // would take its central widget with it. The menu is just detached from the bar; it
        // belongs to the main window and is used again next time.
        form->takeCentralWidget();
    }
    if (host) {
        frame->setParent(host);
        host->layout()->addWidget(frame);
        // Qt hides a widget when its parent changes, so the frame must be shown again explicitly.
        frame->show();
    }
    frame->ProcessFullScreenEvent(false);
    frame->SavedHost = nullptr;
    m_fullScreenForm->close();
    // Clearing the pointer at once lets the next full-screen request through without waiting for
    // the closed window to be deleted.
    m_fullScreenForm = nullptr;
    if (host) {
        host->OuterWindow()->show();
        host->OuterWindow()->raise();
        host->MakeRestore();
    }
}

bool TKx2BaseMain::eventFilter(QObject* watched, QEvent* event) {
    // The filter sits on the full-screen window itself, so it sees Escape when the focused child
    // has not consumed the key. Returning true ends the handling there.
    if (watched == m_fullScreenForm && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        RestoreFromForm(m_fullScreenForm);
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// Shared by Escape and the menu item. With no full-screen window the pointer is null and the call
// does nothing.
void TKx2BaseMain::RestoreFromForm(QWidget* form) {
    if (!form)
        return;
    if (auto* frame = form->findChild<TFrameKx2Base*>())
        HandleOnRestoreScreen(frame);
}

void TKx2BaseMain::FullScreen1Click() {
    RestoreFromForm(m_fullScreenForm);
}

// --- desktop ---

void TKx2BaseMain::DoDocking() {
    // Brings the dock server and each host's dock client in line with the static DockMode flag. It
    // moves no window; it just permits or forbids docking from now on.
    if (m_dockServer)
        m_dockServer->EnableDock = TFormChild::DockMode;
    for (TFormChild* host : TFormChild::Hosts()) {
        if (host->DockClient())
            host->DockClient()->EnableDock = TFormChild::DockMode;
    }
}

void TKx2BaseMain::DoFloating() {
    // Docked views are released first, and then DoDocking applies the flag to the server and the
    // clients.
    for (TFormChild* host : TFormChild::Hosts()) {
        if (host->IsDocked())
            host->DockClient()->RestoreChild();
    }
    DoDocking();
}

void TKx2BaseMain::ModeSwitch() {
    // Acts on the present value of DockMode, so the flag has to be changed before this is called.
    if (TFormChild::DockMode)
        DoDocking();
    else
        DoFloating();
}

void TKx2BaseMain::updateColor() {
    const TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    // The Color preference holds the name of the scheme, which is also the name of the section
    // where its SplitterColor is stored.
    const QString section = store.GetStrValue("Preference", "Color");
    setPalette(TKx2ColorManager::SchemePalette(palette()));
    // The splitters between docked windows take the scheme's splitter colour.
    if (m_dockServer)
        m_dockServer->SetSplitterColor(rt::toQColor(store.GetColorValue(section, "SplitterColor")));
    update();
}

void TKx2BaseMain::updateFont() {
    // The docked title bars are the hosts' own; each host applies the caption font.
    update();
}

void TKx2BaseMain::HandleSendBroadcastMsg(const QList<TBroadcastMsgObj*>& messages) {
    TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    // Without a session the history is still written, with an empty user name.
    const QString user = session ? session->GetLoginID() : QString();
    AppendBroadcastHistory(TUserConfigMgr::GetInstance().GetUserDocumentPath(), user, rt::Now(),
                           messages);
}
