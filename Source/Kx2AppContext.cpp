/*
 * Takes the user from the login dialog to a set of server connections. FormCreate runs the login,
 * with a forced password change or a second factor where needed, and then InitZUBInstance
 * registers the servers, either from configuration sections or by asking the central price server.
 * In the latter case the awaited keys stand in m_pendingList, and waitForPending blocks in a
 * nested event loop until HandleResponseZUBInstance has removed the last one or the time runs out.
 * m_loginSucceeded is shared by these steps and also decides what the destructor and
 * ServerOnConnect do.
 */
#include "Kx2AppContext.h"

#include "KX2Dialogs.h"
#include "ChangePwd.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2BaseSessionModel.h"
#include "Kx2ColorManager.h"
#include "Kx2ConnectionManager.h"
#include "Kx2TestingSessionModel.h"
#include "zubMsgWriter.h"
#include "zubServiceClient.h"
#include "LanguageControl.h"
#include "LoginDialog.h"
#include "PropertySetting.h"
#include "SecurityLink.h"
#include "UserConfigMgr.h"
#include "VintrelPropertySetting.h"
#include "optionForm.h"
#include "WrappedZUBServiceClient.h"
#include "rtClock.h"
#include "rtEventLoop.h"
#include "rtSocket.h"
#include "rtStringList.h"
#include "rtSysUtils.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubLog.h"
#include "zubSession.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>

namespace {

// Returns a reference to the one static pointer, so GetInstance, SetInstance and the destructor
// all work on the same slot. The slot does not own the context and is null until SetInstance is
// called.
TAppContext*& registeredContext() {
    static TAppContext* context = nullptr;
    return context;
}

TKx2BaseSessionModel* session() {
    return TKx2BaseSessionModel::GetInstance();
}

const QString kZubIdPrefix = QStringLiteral("ZUBID_");

// The forced password change of the login: the change form in login mode, centred.
int runChangeForm() {
    TChangePwdForm form(nullptr, true);
    // Subtracting the form's own centre turns the screen's centre into a top-left position. A
    // 1920x1080 screen at the origin has its centre at (959, 539) and a 400x300 form at (199,
    // 149), so the form moves to (760, 390).
    if (QScreen* screen = QGuiApplication::primaryScreen())
        form.move(screen->geometry().center() - form.rect().center());
    return form.ShowModal();
}

}  // namespace

TAppContext* TAppContext::GetInstance() {
    return registeredContext();
}

void TAppContext::SetInstance(TAppContext* context) {
    registeredContext() = context;
}

// Installs the handlers through which a language change reaches the price frames, the chart and
// the option calculators. The lambdas capture nothing, so they stay valid without a living
// TAppContext.
void TAppContext::BindLanguageSwitching() {
    // The package's switcher lives as long as the program, as its own language does.
    static TPropertySetting priceFrames;
    TLanguageControl::GetInstance().OnPriceFramesChangeLanguage = [](int language) {
        priceFrames.ChangeLanguage(language);
    };
    TLanguageControl::GetInstance().OnChartChangeLanguage = [](int language) {
        TVintrelPropertySetting::ChangeLanguage(language);
    };
    // The option calculators' texts; a failure there leaves them as they are.
    TLanguageControl::GetInstance().OnOptionFramesChangeLanguage = [](int language) {
        try {
            Ostwel::ChangeLanguage(language);
        } catch (...) {
        }
    };
}

void TAppContext::Terminate() {
    rt::terminateApplication();
}

bool TAppContext::Terminated() {
    return rt::applicationTerminated();
}

void TAppContext::ResetTerminated() {
    rt::resetApplicationTerminated();
}

// With runLogin set, the whole login runs inside the constructor: it returns after the dialogs
// have closed and the wait for the server instances has ended.
TAppContext::TAppContext(QWidget* owner, bool runLogin) : QWidget(owner) {
    setObjectName("AppContext");
    hide();
    if (runLogin)
        FormCreate();
}

TAppContext::~TAppContext() {
    // A context that was never registered, or has since been replaced, must not clear another
    // one's registration.
    if (registeredContext() == this)
        registeredContext() = nullptr;
    m_pendingList.clear();
    // The items came from m_subMgr, so the handlers are detached before it is reset; otherwise an
    // item could still call into a destroyed context.
    if (m_zubIdItem)
        m_zubIdItem->DeleteOnData(this, &TAppContext::HandleResponseZUBInstance);
    for (TsubItem* item : m_zubIdItems)
        item->DeleteOnData(this, &TAppContext::HandleResponseZUBInstance);
    m_zubIdItems.clear();
    // After a failed login the link has no further use here. After a successful one it is left up.
    if (TUserConfigMgr::GetInstance().NetworkType == "S" && !m_loginSucceeded)
        TSecurityLink::GetInstance().Disconnect();
    // The manager goes first: it hands the client's connect handler back as it leaves.
    m_subMgr.reset();
    m_centralClient.reset();
}

namespace {

// Whether a line sent to the session manager still waits in the writer's queue.
bool logoutQueued(TKx2BaseSessionModel* model) {
    // A missing link in this chain, from another model type to an absent writer, gives false, so
    // the wait in LogoutSession ends at once. A dropped connection does the same, as waiting would
    // not empty the queue.
    auto* session = dynamic_cast<TKx2TestingSessionModel*>(model);
    zubServiceClient* client = session ? session->Client() : nullptr;
    zubMsgWriter* writer = client ? client->writer() : nullptr;
    return writer && writer->Count() > 0 && client->GetIsConnected();
}

}  // namespace

// Does nothing without a model or a session id, and does not wait when Logout reports failure with
// a negative result.
void TAppContext::LogoutSession() {
    TKx2BaseSessionModel* model = TKx2BaseSessionModel::GetInstance();
    if (!model || model->GetSessionID().isEmpty())
        return;
    if (model->Logout(model->GetSessionID()) < 0)
        return;
    // The program ends or logs in afresh right after this: the line must have left the queue
    // for the socket by then. A link that cannot take it gets a moment, no more.
    rt::processMessagesUntil([model] { return !logoutQueued(model); }, 300);
}

// m_loginSucceeded must still be set on entry, because it tells whether there is a granted session
// to log out. It is cleared before the message box opens, so events handled while the box is up
// already see a failed login.
void TAppContext::failLogin(const QString& message) {
    // The server granted the login before the connections failed: end that session.
    if (m_loginSucceeded)
        LogoutSession();
    m_loginSucceeded = false;
    zubLogMsg(message, zubLogError);
    KX2MessageDlg(message, rt::mtError, rt::mbOK, 0);
}

// Runs the login in stages: the dialog, the password change if the server demands one, a second
// factor if the relogin meets one, and then the connections. m_loginSucceeded and buildConnections
// are set together, and a failing stage clears them and calls Terminate. Errors in building the
// connections go to failLogin instead.
void TAppContext::FormCreate() {
    // These flags are static and shared with the dialogs, so values left by an earlier login must
    // be cleared before the dialog opens.
    TKx2BaseSessionModel::ChangePasswordMode = false;
    TKx2BaseSessionModel::SecondaryTokenChosen = false;
    TKx2BaseSessionModel::ChallengeReceived = false;
    m_pendingList.clear();

    auto dialog = std::make_unique<TLoginSession>(nullptr, MaxLoginAttempts);
    bool rememberMe = false;
    bool buildConnections = false;
    const int result = dialog->exec();
    if (result == 1 && !Terminated()) {
        rememberMe = dialog->chk_RememberMe->isChecked();
        dialog->hide();
        m_loginSucceeded = true;
        buildConnections = true;
    } else {
        m_loginSucceeded = false;
        // Result 2 with error code 12 leads to the forced password change; other results that are
        // not a login end the program.
        if (result == 2 && dialog->ErrorCode == 12 && !Terminated()) {
            TKx2BaseSessionModel::ChangePasswordMode = true;
            // ShowChangePasswordForm, when set, takes the place of the built-in form and must
            // likewise return 1 for a completed change.
            const int changed = ShowChangePasswordForm ? ShowChangePasswordForm() : runChangeForm();
            if (changed == 1) {
                rememberMe = dialog->chk_RememberMe->isChecked();
                dialog->hide();
                m_loginSucceeded = true;
                buildConnections = true;
            } else {
                Terminate();
            }
        } else {
            Terminate();
        }
    }

    if (TKx2BaseSessionModel::ChangePasswordMode && TKx2BaseSessionModel::ChallengeReceived) {
        // The relogin after the change met a second factor: the session is granted only
        // once it is answered, so the connections wait for that answer.
        TKx2BaseSessionModel::ChangePasswordMode = false;
        TKx2BaseSessionModel::ChallengeReceived = false;
        try {
            if (TKx2BaseSessionModel::LastResponse)
                dialog->ApplyResponse(TKx2BaseSessionModel::LastResponse.get());
            // The same dialog object is run a second time. A result of 1 leaves both flags as the
            // password change set them, so the connections go ahead.
            if (dialog->exec() != 1 || Terminated()) {
                m_loginSucceeded = false;
                buildConnections = false;
                Terminate();
            }
        } catch (const std::exception& error) {
            zubLogMsg(QStringLiteral("Error while apply challenge during login: ") +
                          QString::fromUtf8(error.what()),
                      zubLogError);
            m_loginSucceeded = false;
            buildConnections = false;
            Terminate();
        }
    }
    // The box is read again because the second run of the dialog may have changed it, and it must
    // happen before the dialog is destroyed just below.
    if (m_loginSucceeded)
        rememberMe = dialog->chk_RememberMe->isChecked();
    dialog.reset();

    if (m_loginSucceeded) {
        TUserConfigMgr& store = TUserConfigMgr::GetInstance();
        // The stored id is cleared first, so logging in with the box unticked also forgets an id
        // remembered earlier.
        store.StoreIniValue("Preference", "RememberID", QString());
        if (rememberMe && session())
            store.StoreIniValue("Preference", "RememberID", session()->GetLoginID());
        TKx2ColorManager::GetInstance().UpdateColor();
    }
    TKx2BaseSessionModel::ChangePasswordMode = false;
    TKx2BaseSessionModel::ChallengeReceived = false;
    TKx2BaseSessionModel::LastResponse.reset();
    hide();

    if (buildConnections && m_loginSucceeded) {
        try {
            InitZUBInstance(TKx2ApplicationProfile::GetInstance().OldSettings);
        } catch (const rt::Exception& error) {
            // Without its server sections the session cannot work: a failed login, not a
            // main window with half its connections.
            m_pendingList.clear();
            failLogin(error.message());
            return;
        }
        // Returns at once when InitZUBInstance took its servers from the configuration, as nothing
        // is pending then.
        waitForPending();
    }
}

// Blocks the caller while events are still handled, which lets the answers arrive. Answers that
// came before the call have already left the list, and if it is empty no loop is started.
void TAppContext::waitForPending() {
    if (m_pendingList.isEmpty())
        return;
    QEventLoop loop;
    rt::ClockTimer limit;
    limit.setSingleShot(true);
    bool timedOut = false;
    limit.OnTimer = [&] {
        timedOut = true;
        loop.quit();
    };
    limit.start(ZubInstanceWaitMs);
    // HandleResponseZUBInstance ends the loop when the last awaited answer arrives.
    m_waitLoop = &loop;
    loop.exec();
    // The loop lives on this stack frame, so the pointer is cleared as soon as exec returns. A
    // later answer then finds null instead of a dead loop.
    m_waitLoop = nullptr;
    limit.stop();
    // The list is tested as well as the timer: if the last answer got in just as the limit fired,
    // the login still counts as complete.
    if (timedOut && !m_pendingList.isEmpty()) {
        const QString awaited = m_pendingList.join(", ");
        m_pendingList.clear();
        failLogin(
            rt::Format("The central price server did not name the server instances of "
                       "this session in time (%s).",
                       {awaited}));
    }
}

// Reads host, port, ServerName and nodelay from a configuration section. A missing section, an
// empty host or a port that is not a number throws EAppContextError; a missing nodelay just means
// false.
TServerHost TAppContext::getHostFromSection(const QString& section) {
    TServerHost result;
    TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    TKeyStringList& lines = store.GetSections(section);
    if (section.isEmpty() || lines.Count() == 0)
        throw EAppContextError("Cannot find section " + section + " in configuration file");
    result.host = lines.Values("host");
    if (result.host.isEmpty())
        throw EAppContextError("Cannot get host name of service " + section);
    bool ok = false;
    result.port = lines.Values("port").trimmed().toInt(&ok);
    if (!ok)
        throw EAppContextError("Cannot get port number of service " + section);
    result.serverName = lines.Values("ServerName");
    const QString noDelay = lines.Values("nodelay");
    result.noDelay = noDelay.startsWith('Y') || noDelay.startsWith('y');
    if (store.NetworkType == "S") {
        // The mapping needs the real host, so it is requested before the host is replaced by the
        // loopback address. The port stays the same on both sides.
        TSecurityLink::GetInstance().forwardMapping(result.host, QString::number(result.port));
        result.host = QStringLiteral("127.0.0.1");
    }
    return result;
}

// Parses "name=host:port", cutting at the first "=" and the first ":" after it. "PRC = hostA :
// 8100" gives PRC, hostA and 8100, while "PRC=hostA" or "PRC=hostA:81x" gives false. The outputs
// count only when the result is true, since a bad port is noticed after name and host are written.
bool TAppContext::analyseHostString(const QString& text, QString& name, QString& host, int& port) {
    const int eq = text.indexOf('=');
    if (eq < 0)
        return false;
    const QString address = text.mid(eq + 1);
    const int colon = address.indexOf(':');
    if (colon < 0)
        return false;
    name = text.left(eq).trimmed();
    host = address.left(colon).trimmed();
    bool ok = false;
    port = address.mid(colon + 1).trimmed().toInt(&ok);
    return ok && !name.isEmpty() && !host.isEmpty();
}

// Undoes the key made by subscribeZubId: "ZUBID_A1" becomes "A1", and a key without the prefix
// comes back unchanged.
QString TAppContext::getZUBIDFromSymbol(const QString& key) {
    return key.startsWith(kZubIdPrefix) ? key.mid(kZubIdPrefix.length()) : key;
}

// Registers the server instances by one of three routes. A region list or old settings, and modes
// 1 and 2, take the servers from the configuration and return with nothing pending. Otherwise the
// central price server is asked, and the instances get their servers later in
// HandleResponseZUBInstance.
void TAppContext::InitZUBInstance(bool oldSettings) {
    TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    TKx2ApplicationProfile& profile = TKx2ApplicationProfile::GetInstance();
    TKx2BaseSessionModel* model = session();
    const bool supervisor = model && model->CheckEntitlement("SupervisorMode");
    const QString loginId = model ? model->GetLoginID() : QString();

    m_pendingList.clear();
    // A fresh manager replaces the previous one, so the pointer used below must be fetched after
    // this.
    TKx2ConnectionManager::SetInstance(std::make_unique<TKx2ConnectionManager>());
    TKx2ConnectionManager* manager = TKx2ConnectionManager::GetInstance();
    manager->LoadDLL(store.GetStrValue("CLIENT APP", "LoginAssignDLL"));

    const QString sessionZubId = model ? model->GetZubID() : QString();
    const QString zubId = sessionZubId.isEmpty() ? QStringLiteral("DefaultZUBID") : sessionZubId;
    const bool iOrAe = profile.Mode == 1 || profile.Mode == 2;
    const QString regionFlag = store.GetStrValue("CLIENT APP", "SupportRegionList");
    const bool regionList = regionFlag.startsWith('Y') || regionFlag.startsWith('y');

    auto add = [](TServerInstance* instance, const QString& name, const QString& section,
                  bool verify, const QString& overrideHost = QString(), int overridePort = 0) {
        TServerHost host = getHostFromSection(section);
        // The override applies only when both host and port are given. The section is read first
        // in either case, so it must be valid even if its host is then replaced.
        if (!overrideHost.isEmpty() && overridePort > 0) {
            host.host = overrideHost;
            host.port = overridePort;
        }
        instance->AddNewServer(name, host.host, verify, host.noDelay, host.serverName, host.port);
    };
    auto addPriceSockets = [&](TServerInstance* instance) {
        QString priceHost;
        int pricePort = 0;
        // In mode 1 the session may name its own price server. It replaces the host and port of
        // PRCDDS alone; the other two sockets keep those of their sections.
        if (profile.Mode == 1 && model) {
            priceHost = model->GetIModePriceHost();
            pricePort = model->GetIModePricePort();
        }
        add(instance, "PRCDDS", store.GetPRCDDSSection(), true, priceHost, pricePort);
        add(instance, "ORDDEPDDS", store.GetDepthDDSSection(), true);
        add(instance, "ITS", store.GetITSSection(), false);
    };

    if (regionList || oldSettings) {
        TServerInstance* instance = manager->AddServerInstance(zubId);
        manager->AddZubId(loginId, true, zubId);
        manager->AddZubId(loginId, false, zubId);
        if (iOrAe) {
            addPriceSockets(instance);
        } else {
            add(instance, "ORD", store.GetORDSection(), false);
            add(instance, "ORDDDS", store.GetORDDDSSection(), true);
            add(instance, "ACCTDDS", store.GetACCTDDSSection(), true);
            // Unlike the other sections, this one may be absent. It is filled with a placeholder
            // host and port so that getHostFromSection finds values for MARGIN instead of
            // throwing.
            TKeyStringList& margin = store.GetSections(store.GetSIMSection());
            if (margin.Count() == 0)
                margin.SetCommaText("host=0.0.0.0,port=0");
            add(instance, "MARGIN", store.GetSIMSection(), false);
        }
        return;
    }
    if (iOrAe) {
        TServerInstance* instance = manager->AddServerInstance(zubId);
        manager->AddZubId(loginId, true, zubId);
        // The order commands of these modes travel on the session link under the user.
        manager->AddZubId(loginId, false, zubId);
        addPriceSockets(instance);
        return;
    }

    // DB-Mode without a region list: the central price server names the instances.
    m_centralClient = TKx2ConnectionManager::GetZubServiceClient(store.GetDDSSection(), false);
    // The handler and the verify setting are in place before Connect, so the first connection
    // already goes through ServerOnConnect.
    m_centralClient->OnConnect = [this](QObject* sender, bool connected) {
        ServerOnConnect(sender, connected);
    };
    if (auto* gated = dynamic_cast<TWrappedZUBServiceClient*>(m_centralClient.get()))
        gated->SetNeedVerify(true);
    m_centralClient->Connect();
    m_subMgr = std::make_unique<TsubMgr>(m_centralClient.get());
    m_subMgr->invalidateOnDisconnect = false;
    // The window handle makes the prefix differ from that of other live windows.
    m_subMgr->keyPrefix = QString::number(quintptr(winId()));

    if (!supervisor) {
        manager->AddServerInstance(sessionZubId);
        manager->AddZubId(loginId, true, sessionZubId);
        manager->AddZubId(loginId, false, sessionZubId);
        subscribeZubId(sessionZubId, -1);
    } else {
        // A supervisor may have several instances. For "A1,B2" the loop subscribes both, with
        // positions 0 and 1, and the login waits for both answers.
        const QString ids = manager->GetInstanceIDOfUser(loginId, false, 1);
        int position = 0;
        for (const QString& id : rt::splitCommaText(ids)) {
            manager->AddServerInstance(id);
            subscribeZubId(id, position++);
        }
    }
}

// Asks the central server for the servers of one instance. The key joins m_pendingList before the
// handler is attached, so an answer delivered at once finds it there to remove. A negative
// position marks the single item of a normal user; others go into the list. The destructor
// detaches both kinds.
void TAppContext::subscribeZubId(const QString& id, int position) {
    const QString key = kZubIdPrefix + id;
    m_pendingList.append(key);
    TsubItem* item = m_subMgr->symbolOf(key);
    item->AddOnData(this, &TAppContext::HandleResponseZUBInstance);
    if (position < 0)
        m_zubIdItem = item;
    else
        m_zubIdItems.append(item);
}

void TAppContext::ServerOnConnect(QObject* client, bool connected) {
    // A connection lost before the login has succeeded needs no session line.
    if (!connected && !m_loginSucceeded)
        return;
    auto* service = qobject_cast<zubServiceClient*>(client);
    if (!service)
        service = m_centralClient.get();
    TKx2BaseSessionModel* model = session();
    if (!service || !model)
        return;
    // For session S1 and user U7 the line is "session|0|S1|13|U7|".
    const QString line =
        "session|0|" + model->GetSessionID() + "|13|" + model->GetServerUserID() + "|";
    service->SendMessage(line.toLatin1());
    const int localPort = service->GetClientSocket() && service->GetClientSocket()->Socket()
                              ? service->GetClientSocket()->Socket()->LocalPort()
                              : 0;
    // The line is passed through zubSessionLogLine for the log, because the raw text carries the
    // session id. The port shows as 0 when there is no socket.
    zubLogMsg(rt::Format(">Verify(%d)|%s", {localPort, zubSessionLogLine(line)}), zubLogInfo);
}

// Adds the servers named in an answer to its instance and ticks the key off. The sender must be
// the TsubItem itself, since the cast from void* checks nothing. The handler stays attached until
// the destructor, so it can also run when nobody is waiting.
void TAppContext::HandleResponseZUBInstance(void* sender) {
    auto* item = static_cast<TsubItem*>(sender);
    if (!item)
        return;
    const QString id = getZUBIDFromSymbol(item->key);
    TKx2ConnectionManager* manager = TKx2ConnectionManager::GetInstance();
    TServerInstance* instance = manager->AddServerInstance(id);
    for (int i = 0; i < item->attrCount(); ++i) {
        const attrValue* attr = item->attrAt(i);
        // Only attributes with ids from 200 up are read as server entries, and those that do not
        // parse are passed over.
        if (!attr || attr->id < 200)
            continue;
        QString name, host;
        int port = 0;
        if (analyseHostString(attr->value, name, host, port))
            instance->AddNewServer(name, host, false, false, QString(), port);
    }
    // The key is removed even if no entry parsed: the arrival of the answer ends the wait, not its
    // content. An id subscribed twice is cleared in one go.
    m_pendingList.removeAll(item->key);
    if (m_pendingList.isEmpty()) {
        if (m_waitLoop)
            m_waitLoop->quit();
    }
}
