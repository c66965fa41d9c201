#include "Kx2TestingSessionModel.h"

#include "AttrObject.h"
#include "HalvikBinding.h"
#include "Kx2ConnectionManager.h"
#include "Kx2Utils.h"
#include "ProgramVersionInfo.h"
#include "ResourceMan.h"
#include "UserConfigMgr.h"
#include "VendorDDSNetworkModel.h"
#include "Kx2ApplicationProfile.h"
#include "rtClock.h"
#include "rtCodePage.h"
#include "rtRegistry.h"
#include "rtStringList.h"
#include "rtSysUtils.h"
#include "zubLineBuilder.h"
#include "zubLog.h"
#include "zubLogMask.h"
#include "zubServiceClient.h"

#include <QDate>
#include <QFile>
#include <QSet>
#include <QSysInfo>

#include <mutex>
#include <optional>

namespace {

const QString kLogin = QStringLiteral("Login");
const QString kChangePassword = QStringLiteral("ChangePassword");
const QString kVerify = QStringLiteral("Verify");

const char kUnsafeText[] =
    "The login id, password, one-time password or token may not contain \"|\" or a line break.";

// The models the library may still call back; a model leaves before it dies, so a late
// answer finds nobody and is dropped.
// Never destroyed: a model kept by a process-wide holder may die during the exit's static
// destruction, after a plain static here would already be gone.
std::mutex& liveLock() {
    static auto* lock = new std::mutex;
    return *lock;
}
QSet<const void*>& liveModels() {
    static auto* models = new QSet<const void*>;
    return *models;
}

int language() {
    return TUserConfigMgr::GetInstance().GetIntValue(QStringLiteral("Preference"),
                                                     QStringLiteral("Language"));
}

// A user-facing text of the resource table, the text itself when the table has none.
QString resText(const QString& text) {
    const QString localised = TResourceMan::GetInstance().GetResourceString(text, language());
    return localised.isEmpty() ? text : localised;
}

bool isSafeText(const QString& text) {
    for (QChar c : text) {
        if (c == u'|' || c == u'\r' || c == u'\n')
            return false;
    }
    return true;
}

// Session ids, tokens, device ids, access keys and typed codes become "***" in a logged line
// of this protocol ("word|id|value|..."); what is left goes through the common mask.
QString maskSsmLine(const QString& logged) {
    static const QSet<int> secret{0, 21, 96, 109, 120, 126, 137};
    // The prefix ">SSM|" is no field of the line.
    const QString prefix = QStringLiteral(">SSM|");
    if (logged.startsWith(prefix))
        return prefix + maskSsmLine(logged.mid(prefix.size()));
    const QString& line = logged;
    QStringList fields = line.split(QLatin1Char('|'));
    const bool password =
        !fields.isEmpty() && fields[0].endsWith(QLatin1String("password"), Qt::CaseInsensitive);
    for (int i = 1; i + 1 < fields.size(); i += 2) {
        bool ok = false;
        const int id = fields[i].toInt(&ok);
        if (ok && !fields[i + 1].isEmpty() && (secret.contains(id) || (password && id == 25)) &&
            fields[i + 1] != QLatin1String("****"))
            fields[i + 1] = QStringLiteral("***");
    }
    return zubMaskLine(fields.join(QLatin1Char('|')));
}

int wholeNumber(const QString& text, int def) {
    return rt::StrToIntDef(rt::Trim(text), def);
}

quint8 factorKind(const QString& text) {
    const int kind = wholeNumber(text, 0);
    return kind >= 1 && kind <= 5 ? quint8(kind) : 0;
}

qint64 unixSeconds() {
    return rt::Clock::now().toSecsSinceEpoch();
}

QString fileVersion() {
    return TProgramVersionInfo().GetVersionString(TProgramVersionInfo::FileVersion);
}

void externalAddress(QString& ip, QString& location) {
    GetExternalIP(location, ip);
    if (ip.isEmpty())
        ip = GetLocalIP();
}

}  // namespace

TKx2TestingSessionModel::TKx2TestingSessionModel(bool notDBMode) : m_notDBMode(notDBMode) {
    {
        std::lock_guard guard(liveLock());
        liveModels().insert(this);
    }
    TUserConfigMgr& config = TUserConfigMgr::GetInstance();
    m_pwdExpireWarningDay =
        config.GetIntValue(QStringLiteral("Preference"), QStringLiteral("PWDExpireWarningDay"));

    const QString clientApp = QStringLiteral("CLIENT APP");
    m_halvikFile = rt::Trim(config.GetStrValue(clientApp, QStringLiteral("HalvikDLL")));
    if (m_halvikFile.isEmpty() && (QFile::exists(QStringLiteral("Halvik.dll")) ||
                                   QFile::exists(QStringLiteral("libHalvik.so"))))
        m_halvikFile = QStringLiteral("Halvik.dll");
    m_halvikURL = rt::Trim(config.GetStrValue(clientApp, QStringLiteral("HalvikAPIURL")));
    m_halvikTimeout =
        wholeNumber(config.GetStrValue(clientApp, QStringLiteral("HalvikTimeout")), 65);
    // The key of the remembered-device record; a setting so a site can change it.
    m_deviceKeyText = config.GetStrValue(clientApp, QStringLiteral("DeviceRecordKey"));
    if (m_deviceKeyText.isEmpty())
        m_deviceKeyText = QStringLiteral("quimbol");

    if (!m_halvikFile.isEmpty() && !m_halvikURL.isEmpty()) {
        LoadHalvikDLL(m_halvikFile);
        m_halvikTimer = std::make_unique<rt::ClockTimer>();
        m_halvikTimer->setInterval(300);
        m_halvikTimer->OnTimer = [this] { HalvikTimerEvent(); };
        m_halvikTimer->start();
    }
}

TKx2TestingSessionModel::~TKx2TestingSessionModel() {
    {
        std::lock_guard guard(liveLock());
        liveModels().remove(this);
    }
    if (m_halvikTimer) {
        m_halvikTimer->OnTimer = nullptr;
        m_halvikTimer->stop();
    }
    FreeSocket();
}

void TKx2TestingSessionModel::RegisterWithModelManager() {
    TKx2ModelManager::SetSessionModelFactory(
        [] { return std::make_unique<TKx2TestingSessionModel>(); });
}

// --- connection ---

void TKx2TestingSessionModel::CreateSocket() {
    TUserConfigMgr& config = TUserConfigMgr::GetInstance();
    m_client = TKx2ConnectionManager::GetZubServiceClient(config.GetSSMSection(), false);
    if (config.NetworkType == QLatin1String("S"))
        m_client->ChangeHost(QStringLiteral("127.0.0.1"), m_client->port);
    m_client->OnMessage = [this](QObject*, const QByteArray& line) { ProcessStockMessage(line); };
    m_client->OnConnect = [this](QObject*, bool connected) { ProcessSocketStatus(connected); };
    m_client->autoReconnect = true;
    m_client->Connect();
}

void TKx2TestingSessionModel::FreeSocket() {
    if (!m_client)
        return;
    TKx2ConnectionManager::FreeSocket(m_client.get());
    m_client.reset();
}

void TKx2TestingSessionModel::ProcessSocketStatus(bool connected) {
    if (connected)
        return;
    const TResponceObject response(SessionResponse::ConnectFailed, false,
                                   resText(QStringLiteral("Can not connect to Server !")), -1);
    if (OnConnectionError)
        OnConnectionError(response);
}

// --- requests ---

void TKx2TestingSessionModel::logRequest(const QString& text) {
    zubLogMsg(maskSsmLine(text), zubLogInfo);
}

bool TKx2TestingSessionModel::sendRequest(const std::function<void(zubLineBuilder&)>& build,
                                          const QString& logText, quint8 refusalKind,
                                          const QString& refusalChannel) {
    zubLineBuilder builder;
    try {
        build(builder);
    } catch (const EUnsafeField&) {
        // The protocol has no escape for these characters: nothing goes out.
        FireResponse(TResponceObject(refusalKind, false, QString::fromLatin1(kUnsafeText), 0),
                     refusalChannel);
        return false;
    }
    logRequest(logText);
    if (m_client)
        m_client->SendMessage(builder.line());
    return true;
}

int TKx2TestingSessionModel::DoLogin(const QString& user, const QString& password) {
    // A new login leaves the session of the last one: its first SESSION opens a session
    // rather than answering a verify.
    m_loggedIn = false;
    m_verifyPending = false;
    FreeSocket();
    CreateSocket();
    return LoginInternal(user, password);
}

int TKx2TestingSessionModel::DoReLogin(const QString& user, const QString& password) {
    zubLogMsg(QStringLiteral("Starting relogin..."), zubLogInfo);
    return LoginInternal(user, password);
}

int TKx2TestingSessionModel::LoginInternal(const QString& user, const QString& password) {
    SecondaryTokenChosen = false;
    m_loginId = SBC2DBC(user);
    SetPassword(SBC2DBC(password));
    GetMacAddress();
    GetWindows();
    m_bindingState = bsNone;
    m_pendingInitLogin = false;
    m_pendingBindDevice = false;
    m_requestStart = 0;
    if (!isSafeText(m_loginId) || !isSafeText(m_password)) {
        FireResponse(
            TResponceObject(SessionResponse::Login, false, QString::fromLatin1(kUnsafeText), 0),
            kLogin);
        return 1;
    }
    if (!InitLoginRequest())
        Login(QString());
    return 1;
}

void TKx2TestingSessionModel::Login(const QString& accessKey) {
    TUserConfigMgr& config = TUserConfigMgr::GetInstance();
    const QString ddsSection = config.GetDDSSection();
    const QString appId = rt::Trim(TKx2ApplicationProfile::GetInstance().ApplicationID);
    const QString version = fileVersion();
    const QString priceHost = config.GetStrValue(ddsSection, QStringLiteral("host"));
    const QString pricePort = config.GetStrValue(ddsSection, QStringLiteral("port"));
    QString ip, location;
    externalAddress(ip, location);
    const QString mac = GetMacAddress();
    const QString os = GetWindows();
    QString deviceId, deviceToken;
    const bool withDevice = GetRememberDeviceInfo(m_loginId, deviceId, deviceToken);

    const QList<QPair<int, QString>> fields = {{99, appId},      {110, version}, {113, priceHost},
                                               {114, pricePort}, {115, ip},      {520, mac},
                                               {122, os},        {123, location}};
    QList<QPair<int, QString>> modePart;
    if (m_loginType == 2)
        modePart = {{157, QStringLiteral("Internet")}, {22, QStringLiteral("1")}};
    else
        modePart = {{22, QStringLiteral("0")}};

    QString logText = QStringLiteral(">SSM Login: login|13|%1|21|****|").arg(m_loginId);
    for (const auto& field : fields + modePart)
        logText += QStringLiteral("%1|%2|").arg(field.first).arg(field.second);
    if (withDevice)
        logText += QStringLiteral("137|***|126|***|");
    if (!accessKey.isEmpty())
        logText += QStringLiteral("96|***|");

    sendRequest(
        [&](zubLineBuilder& line) {
            line.add("login").addPair(13, m_loginId).addPair(21, m_password);
            for (const auto& field : fields + modePart)
                line.addPair(field.first, field.second);
            if (withDevice)
                line.addPair(137, deviceId).addPair(126, deviceToken);
            if (!accessKey.isEmpty())
                line.addPair(96, accessKey);
        },
        logText, SessionResponse::Login, kLogin);
}

int TKx2TestingSessionModel::QueryLogin() {
    const bool withDevice = m_rememberDevice;
    const QString deviceId = withDevice ? GenUniqueDeviceID() + m_loginId : QString();
    QString logText = QStringLiteral(">SSM|querylogin|0|%1|13|%2|").arg(m_sessionId, m_loginId);
    if (withDevice)
        logText += QStringLiteral("137|***|");
    sendRequest(
        [&](zubLineBuilder& line) {
            line.add("querylogin").addPair(0, m_sessionId).addPair(13, m_loginId);
            if (withDevice)
                line.addPair(137, deviceId);
        },
        logText, SessionResponse::Challenge, kLogin);
    return 1;
}

int TKx2TestingSessionModel::DoRequestOTP(const QString& destination, const QString& area) {
    const QString internet =
        TKx2ApplicationProfile::GetInstance().Mode == 1 ? QStringLiteral("1") : QStringLiteral("0");
    const QString kind = QString::number(m_tokenKind);
    sendRequest(
        [&](zubLineBuilder& line) {
            line.add("requestotp")
                .addPair(0, m_sessionId)
                .addPair(13, m_serverUserId)
                .addPair(22, internet)
                .addPair(78, kind)
                .addPair(81, destination)
                .addPair(150, area);
        },
        QStringLiteral(">SSM|requestotp|0|%1|13|%2|22|%3|78|%4|81|%5|150|%6|")
            .arg(m_sessionId, m_serverUserId, internet, kind, destination, area),
        SessionResponse::Challenge, kLogin);
    return 1;
}

int TKx2TestingSessionModel::DoSendOTP(const QString& alternativeKind) {
    QString logText = QStringLiteral(">SSM|resendotp|0|%1|13|%2|").arg(m_sessionId, m_serverUserId);
    if (!alternativeKind.isEmpty())
        logText += QStringLiteral("85|%1|").arg(alternativeKind);
    sendRequest(
        [&](zubLineBuilder& line) {
            line.add("resendotp").addPair(0, m_sessionId).addPair(13, m_serverUserId);
            if (!alternativeKind.isEmpty())
                line.addPair(85, alternativeKind);
        },
        logText, SessionResponse::Challenge, kLogin);
    return 1;
}

int TKx2TestingSessionModel::DoVerifyToken(const QString& code) {
    if (m_bindingState == bsBindingNeeded) {
        m_bindingState = bsBindingTried;
        // The library's answer carries the login on.
        if (BindDeviceRequest(code))
            return 1;
    }
    const bool withDevice = m_rememberDevice;
    const QString deviceId = withDevice ? GenUniqueDeviceID() + m_loginId : QString();
    QString logText =
        QStringLiteral(">SSM|verifytoken|0|%1|13|%2|120|***|").arg(m_sessionId, m_serverUserId);
    if (withDevice)
        logText += QStringLiteral("137|***|");
    sendRequest(
        [&](zubLineBuilder& line) {
            line.add("verifytoken").addPair(0, m_sessionId).addPair(13, m_serverUserId);
            if (withDevice)
                line.addPair(137, deviceId);
            line.addPair(120, code);
        },
        logText, SessionResponse::Challenge, kLogin);
    return 1;
}

int TKx2TestingSessionModel::DoVerify(const QString&) {
    if (m_passwordChangePending) {
        zubLogMsg(QStringLiteral(">SSM Verify : Changing Password, egnore this request"),
                  zubLogInfo);
        return 1;
    }
    if (sendRequest(
            [&](zubLineBuilder& line) {
                line.add("verify").addPair(0, m_sessionId).addPair(13, m_serverUserId);
            },
            QStringLiteral(">SSM Verify : verify|0|%1|13|%2|").arg(m_sessionId, m_serverUserId),
            SessionResponse::Verify, QString()))
        m_verifyPending = true;
    return 1;
}

int TKx2TestingSessionModel::DoChangePassword(const QString& loginId, const QString& newPassword,
                                              const QString& oldPassword, int, int) {
    const QString id = SBC2DBC(loginId);
    const QString fresh = SBC2DBC(newPassword);
    const QString old = SBC2DBC(oldPassword);
    if (m_verifyPending) {
        zubLogMsg(QStringLiteral(">SSM ChangePassword : Verifying Session, Return system busy"),
                  zubLogInfo);
        FireResponse(
            TResponceObject(SessionResponse::Password, false,
                            resText(QStringLiteral("Server is busy , please try later .")), 11),
            kChangePassword);
        return 1;
    }
    const QString internet =
        TKx2ApplicationProfile::GetInstance().Mode == 1 ? QStringLiteral("1") : QStringLiteral("0");
    const bool withSession = m_mustChangePassword;
    const QString sessionPair = withSession ? QStringLiteral("0|%1|").arg(m_sessionId) : QString();
    const bool sent = sendRequest(
        [&](zubLineBuilder& line) {
            line.add("password")
                .addPair(13, id)
                .addPair(21, old)
                .addPair(25, fresh)
                .addPair(22, internet);
            if (withSession)
                line.addPair(0, m_sessionId);
        },
        QStringLiteral(">SSM ChangePassword : password|13|%1|21|****|25|****|22|%2|%3")
            .arg(id, internet, sessionPair),
        SessionResponse::Password, kChangePassword);
    if (sent) {
        m_passwordChangePending = true;
        m_pendingNewPassword = fresh;
    }
    return 1;
}

int TKx2TestingSessionModel::DoRemindLater() {
    sendRequest(
        [&](zubLineBuilder& line) {
            line.add("remind").addPair(0, m_sessionId).addPair(13, m_loginId);
        },
        QStringLiteral(">SSM|remind|0|%1|13|%2|").arg(m_sessionId, m_loginId),
        SessionResponse::Login, QString());
    return 1;
}

int TKx2TestingSessionModel::DoLogout(const QString& sessionId) {
    if (!m_client || !m_client->GetIsConnected())
        return -1;
    sendRequest([&](zubLineBuilder& line) { line.add("logout").addPair(0, sessionId); },
                QStringLiteral(">SSM Logout: logout|0|%1|").arg(sessionId), SessionResponse::Login,
                QString());
    return 1;
}

void TKx2TestingSessionModel::SetNeedRememberDevice(bool on) {
    if (on == m_rememberDevice)
        return;
    m_userChoseRemember = true;
    m_rememberDevice = on;
    if (m_tokenKind == 5)
        QueryLogin();
}

// --- replies ---

void TKx2TestingSessionModel::fireByKind(const TResponceObject& response) {
    switch (response.Kind) {
        case SessionResponse::Login:
            FireResponse(response, kLogin);
            break;
        case SessionResponse::Verify:
            FireResponse(response, kVerify);
            break;
        case SessionResponse::Password:
            FireResponse(response, kChangePassword);
            break;
        case SessionResponse::Challenge:
            FireResponse(response, ChangePasswordMode ? kChangePassword : kLogin);
            break;
        case SessionResponse::PasswordAndLogin:
            FireResponse(response, kChangePassword);
            FireResponse(response, kLogin);
            break;
        default:
            FireResponse(response, QString());
    }
}

void TKx2TestingSessionModel::ProcessStockMessage(const QByteArray& line) {
    const qsizetype bar = line.indexOf('|');
    if (bar < 0)
        return;
    const QString kind = rt::ansiToString(line.left(bar)).toUpper();
    const QString text = rt::ansiToString(line);
    TAttrObject reply;
    reply.processCommand("image|" + line);

    if (kind == QLatin1String("ERROR")) {
        ProcessErrorMessage(wholeNumber(reply.getValue(39), 0), reply.getValue(9),
                            reply.getValue(25));
        return;
    }
    PasswordChangeDemanded = false;
    std::optional<TResponceObject> response;

    if (kind == QLatin1String("SESSION")) {
        if (m_loggedIn) {
            m_verifyPending = false;
            response = TResponceObject(SessionResponse::Verify, true, text, 0);
        } else {
            response = openSession(reply, text);
        }
    } else if (kind == QLatin1String("RESENDOTP")) {
        if (m_hasDestinations) {
            m_messageId = reply.getValue(91);
            m_sendTime = reply.getValue(33);
            m_resendsLeft = wholeNumber(reply.getValue(90), -1);
            response = TResponceObject(SessionResponse::Challenge, false, QString(), 0);
        }
    } else if (kind == QLatin1String("CHALLENGE") || kind == QLatin1String("REQUESTOTP")) {
        ChallengeReceived = true;
        m_sessionId = reply.getValue(0);
        m_serverUserId = reply.getValue(13);
        m_pinPositions = reply.getValue(116);
        m_sentTo = reply.getValue(81);
        m_messageId = reply.getValue(91);
        m_sendTime = reply.getValue(33);
        m_area = reply.getValue(150);
        m_resendsLeft = wholeNumber(reply.getValue(90), -1);
        if (kind == QLatin1String("CHALLENGE")) {
            if (rt::Trim(reply.getValue(135)) == QLatin1String("1"))
                m_deviceBindingOffered = true;
            if (rt::Trim(reply.getValue(136)) == QLatin1String("1"))
                m_rememberChoiceOffered = true;
            if (!m_userChoseRemember)
                m_rememberDevice = m_deviceBindingOffered;
        }
        m_tokenKind = factorKind(reply.getValue(78));
        if (m_tokenKind == 5)
            QueryLogin();
        m_resendCountdown = wholeNumber(reply.getValue(80), 60);
        m_altTokenKind = factorKind(reply.getValue(85));
        ProcessAPList(reply);
        response = TResponceObject(SessionResponse::Challenge, false, QString(), 0);
    } else if (kind == QLatin1String("PASSWORD")) {
        if (m_mustChangePassword) {
            SetPassword(m_pendingNewPassword);
            m_mustChangePassword = false;
        } else if (TUserConfigMgr::GetInstance()
                       .GetStrValue(QStringLiteral("CLIENT APP"), QStringLiteral("IsNewSSM"))
                       .startsWith(QLatin1Char('Y'), Qt::CaseInsensitive)) {
            SetPassword(m_pendingNewPassword);
        }
        const QString session = reply.getValue(0);
        const bool sameSession =
            !session.isEmpty() && session.compare(m_sessionId, Qt::CaseInsensitive) == 0;
        response = TResponceObject(
            sameSession ? SessionResponse::PasswordAndLogin : SessionResponse::Password, true, text,
            0);
    } else if (kind == QLatin1String("CHECKPWD")) {
        response = TResponceObject(SessionResponse::CheckPassword, true, text, 0);
    }

    if (kind == QLatin1String("PASSWORD"))
        zubLogMsg(QStringLiteral("SSM *** - Change password successfully"), zubLogInfo);
    else
        zubLogMsg(maskSsmLine(text), zubLogInfo);

    if (response)
        fireByKind(*response);
}

TResponceObject TKx2TestingSessionModel::openSession(const TAttrObject& reply,
                                                     const QString& text) {
    m_loggedIn = true;
    m_sessionId = reply.getValue(0);
    m_shortSessionId = m_sessionId.left(20);
    m_roleType = reply.getValue(1213);
    m_serverUserId = reply.getValue(13);
    m_zubId = reply.getValue(77);
    m_lastLogonApp = reply.getValue(1116);
    m_lastLogonTime = reply.getValue(1115);
    m_supportText1 = reply.getValue(3315);
    m_supportText2 = reply.getValue(3316);
    m_sessionTimeout = wholeNumber(reply.getValue(34), 0);
    m_token = reply.getValue(109);

    TResponceObject response(SessionResponse::Login, true, text, 0);
    const QString reminder = rt::Trim(reply.getValue(143));
    if (!reminder.isEmpty())
        m_reminderOptions = reminder.split(QLatin1Char(','));

    const QString idKind = reply.getValue(22);
    if (!idKind.isEmpty() && m_loginType != 3) {
        QString refusal;
        if (idKind == QLatin1String("1") && m_loginType == 1)
            refusal = QStringLiteral("Account cannot login in this mode");
        else if (idKind == QLatin1String("0") && m_loginType == 2)
            refusal = QStringLiteral("User cannot login in this mode");
        if (!refusal.isEmpty()) {
            response.Success = false;
            response.Code = 10;
            response.Text = refusal;
            zubLogMsg(refusal, zubLogError);
        }
    }

    if (rt::Trim(reply.getValue(142)) == QLatin1String("1")) {
        m_loggedIn = false;
        m_mustChangePassword = true;
        PasswordChangeDemanded = true;
        response = TResponceObject(SessionResponse::Login, false, QString(), 0);
    } else if (response.Success) {
        ProcessEntitle(reply);
        ProcessMarketDataSource(reply);
        m_daysToExpiry = -1;
        computeDaysToExpiry(reply);
        const QString priceServer = reply.getValue(142);
        const qsizetype colon = priceServer.indexOf(QLatin1Char(':'));
        if (TKx2ApplicationProfile::GetInstance().Mode == 1 && colon >= 0) {
            m_iModePriceHost = priceServer.left(colon);
            m_iModePricePort = rt::StrToIntDef(priceServer.mid(colon + 1), 0);
        }
        SetRememberDeviceInfo(m_loginId, reply.getValue(126));
    } else {
        // Nothing may read a half-open session.
        ClearIdentity();
    }
    m_passwordChangePending = false;
    return response;
}

void TKx2TestingSessionModel::computeDaysToExpiry(const TAttrObject& reply) {
    if (m_pwdExpireWarningDay <= 0)
        return;
    const QString expiry = rt::Trim(reply.getValue(29));
    const QString today = rt::Trim(reply.getValue(134));
    if (expiry.isEmpty() || today.isEmpty())
        return;
    const QString format = QStringLiteral("yyyy/M/d");
    const QDate expiryDate = QDate::fromString(expiry.left(10), format);
    const QDate todayDate = QDate::fromString(today.left(10), format);
    if (!expiryDate.isValid() || !todayDate.isValid())
        return;
    const qint64 days = todayDate.daysTo(expiryDate);
    if (days <= m_pwdExpireWarningDay)
        m_daysToExpiry = int(days);
}

void TKx2TestingSessionModel::ProcessErrorMessage(int code, const QString& command,
                                                  const QString& text) {
    const QString word = command.toUpper();
    quint8 kind;
    switch (code) {
        case 10:
        case 13:
        case 15:
            kind = SessionResponse::Login;
            break;
        case 11:
            kind = SessionResponse::Password;
            break;
        case 12:
            kind = SessionResponse::Login;
            m_mustChangePassword = true;
            break;
        case 14:
            kind = SessionResponse::CheckPassword;
            break;
        case 20:
            kind = SessionResponse::Verify;
            break;
        case 40:
            kind = SessionResponse::Error40;
            break;
        default:
            if (word == QLatin1String("PASSWORD"))
                kind = SessionResponse::Password;
            else if (word == QLatin1String("VERIFYTOKEN"))
                kind = SessionResponse::Challenge;
            else
                kind = SessionResponse::Login;
    }
    // A verify that was refused is answered all the same; left pending, it would turn every
    // later password change away as "busy".
    if (kind == SessionResponse::Verify || word == QLatin1String("VERIFY"))
        m_verifyPending = false;

    zubLogMsg(QStringLiteral("SSM Error: %1, error code [%2] for command [%3]")
                  .arg(text)
                  .arg(code)
                  .arg(command),
              zubLogInfo);
    const TResponceObject response(kind, false, text, code);
    switch (kind) {
        case SessionResponse::Login:
            FireResponse(response, ChangePasswordMode && code > 80 ? kChangePassword : kLogin);
            break;
        case SessionResponse::Password:
            FireResponse(response, kChangePassword);
            break;
        case SessionResponse::Verify:
            FireResponse(response, kVerify);
            break;
        case SessionResponse::Challenge:
            FireResponse(response, kLogin);
            break;
        default:
            FireResponse(response, QString());
    }
}

void TKx2TestingSessionModel::ProcessEntitle(const TAttrObject& reply) {
    QStringList codes;
    for (int id = 200;; ++id) {
        const QString code = reply.getValue(id);
        if (code.isEmpty())
            break;
        codes << code;
    }
    ProcessEntitleValues(codes);
}

void TKx2TestingSessionModel::ProcessMarketDataSource(const TAttrObject& reply) {
    if (wholeNumber(reply.getValue(162), 0) <= 0)
        return;
    for (int id = 2000;; ++id) {
        const QString description = reply.getValue(id);
        if (description.isEmpty())
            break;
        rt::TStringList pairs;
        pairs.SetCommaText(description);
        auto source = std::make_unique<TMarketDataSource>();
        source->market = pairs.Values(QStringLiteral("market"));
        if (source->market.isEmpty() || GetMktDataSource(source->market))
            continue;
        const QString type = pairs.Values(QStringLiteral("type"));
        if (type.compare(QLatin1String("stream"), Qt::CaseInsensitive) == 0)
            source->type = TMarketDataSource::Stream;
        else if (type.compare(QLatin1String("perclick"), Qt::CaseInsensitive) == 0)
            source->type = TMarketDataSource::PerClick;
        else if (type.compare(QLatin1String("delay"), Qt::CaseInsensitive) == 0)
            source->type = TMarketDataSource::Delay;
        ProcessDDSInfo(pairs.Values(QStringLiteral("dds")), source->dds);
        ProcessDDSInfo(pairs.Values(QStringLiteral("delaydds")), source->delaydds);
        source->url = pairs.Values(QStringLiteral("url"));
        source->delayurl = pairs.Values(QStringLiteral("delayurl"));
        const TMarketDataSource* added = source.get();
        AddMarketDataSource(std::move(source));
        TVendorDDSNetworkModel* vendors = TVendorDDSNetworkModel::GetInstance();
        for (const TMarketDataSourceDDS& server : added->dds)
            vendors->AddVendorDDS(added->market, server.name, server.port, server.host);
        vendors->AutoSelect();
    }
}

void TKx2TestingSessionModel::ProcessAPList(const TAttrObject& reply) {
    m_otpDestinations.clear();
    for (int id = 200; id <= 299; ++id) {
        const QString destination = reply.getValue(id);
        if (destination.isEmpty())
            break;
        m_otpDestinations << destination;
    }
    if (!m_otpDestinations.isEmpty())
        m_hasDestinations = true;
}

// --- workstation ---

QString TKx2TestingSessionModel::GetMacAddress() {
    if (m_macAddress.isEmpty()) {
        try {
            m_macAddress = ::GetMacAddress();
        } catch (const std::exception& error) {
            zubLogMsg(QStringLiteral("Error while getting Mac Address: ") +
                          QString::fromLocal8Bit(error.what()),
                      zubLogError);
        }
    }
    return m_macAddress;
}

QString TKx2TestingSessionModel::GetWindows() {
    // The server records the name only; this platform's own name stands where Windows
    // reported its version.
    if (m_osName.isEmpty())
        m_osName = QSysInfo::prettyProductName();
    return m_osName;
}

// --- device binding ---

void TKx2TestingSessionModel::LoadHalvikDLL(const QString& file) {
    if (file.isEmpty())
        return;
    try {
        m_halvik = std::make_unique<THalvikLibrary>(file);
        if (m_halvik->HasInitDLL()) {
            m_halvik->InitDLL(m_halvikURL);
            zubLogMsg(QStringLiteral("Setup halvik URL:") + m_halvikURL, zubLogInfo);
        }
    } catch (const std::exception& error) {
        m_halvik.reset();
        zubLogMsg(QStringLiteral("Load halvik exception:") + QString::fromLocal8Bit(error.what()),
                  zubLogInfo);
    }
}

bool TKx2TestingSessionModel::InitLoginRequest() {
    if (!m_halvik || !m_halvik->HasInitLogin())
        return false;
    return callHalvik(QStringLiteral("InitLogin"), m_pendingInitLogin, [this] {
        QString ip, location;
        externalAddress(ip, location);
        const QString request =
            HalvikJson({{QStringLiteral("Account"), m_loginId},
                        {QStringLiteral("AppID"),
                         rt::Trim(TKx2ApplicationProfile::GetInstance().ApplicationID)},
                        {QStringLiteral("AppVersion"), fileVersion()},
                        {QStringLiteral("ClientIP"), ip},
                        {QStringLiteral("MACAddress"), GetMacAddress()}});
        m_halvik->InitLogin(request, &TKx2TestingSessionModel::ProcessInitLoginReqCallback, this);
    });
}

bool TKx2TestingSessionModel::BindDeviceRequest(const QString& code) {
    if (!m_halvik || !m_halvik->HasBindDevice())
        return false;
    return callHalvik(QStringLiteral("BindDevice"), m_pendingBindDevice, [this, &code] {
        QString ip, location;
        externalAddress(ip, location);
        const QString request =
            HalvikJson({{QStringLiteral("Account"), m_loginId},
                        {QStringLiteral("OTP"), code},
                        {QStringLiteral("AppID"),
                         rt::Trim(TKx2ApplicationProfile::GetInstance().ApplicationID)},
                        {QStringLiteral("AppVersion"), fileVersion()},
                        {QStringLiteral("ClientIP"), ip},
                        {QStringLiteral("MACAddress"), GetMacAddress()},
                        {QStringLiteral("Location"), location}});
        m_halvik->BindDevice(request, &TKx2TestingSessionModel::ProcessBindDeviceReqCallback, this);
    });
}

// Both requests go out alike: the library call, a log line, the pending flag and the start
// of the wait; an exception on the way is logged and the request counts as not sent.
bool TKx2TestingSessionModel::callHalvik(const QString& name, bool& pending,
                                         const std::function<void()>& call) {
    try {
        call();
        zubLogMsg(QStringLiteral("Call halvik ") + name, zubLogInfo);
        pending = true;
        m_requestStart = unixSeconds();
        return true;
    } catch (const std::exception& error) {
        zubLogMsg(QStringLiteral("Call halvik ") + name + QStringLiteral(" exception:") +
                      QString::fromLocal8Bit(error.what()),
                  zubLogInfo);
        return false;
    }
}

namespace {

// On the library's thread: hand the answer to the model's thread and return.
void postAnswer(void* data, const char16_t* answer,
                void (TKx2TestingSessionModel::*handler)(const QString&)) {
    const QString text = answer ? QString::fromUtf16(answer) : QString();
    std::lock_guard guard(liveLock());
    if (!liveModels().contains(data))
        return;
    auto* model = static_cast<TKx2TestingSessionModel*>(data);
    QMetaObject::invokeMethod(
        model, [model, text, handler] { (model->*handler)(text); }, Qt::QueuedConnection);
}

}  // namespace

void TKx2TestingSessionModel::ProcessInitLoginReqCallback(void* data, const char16_t* answer) {
    postAnswer(data, answer, &TKx2TestingSessionModel::InitLoginAnswered);
}

void TKx2TestingSessionModel::ProcessBindDeviceReqCallback(void* data, const char16_t* answer) {
    postAnswer(data, answer, &TKx2TestingSessionModel::BindDeviceAnswered);
}

void TKx2TestingSessionModel::InitLoginAnswered(const QString& answer) {
    if (!m_pendingInitLogin)
        return;  // answered by the time-out already
    m_pendingInitLogin = false;
    m_requestStart = 0;
    try {
        const THalvikAnswer result = ParseHalvikAnswer(answer);
        zubLogMsg(QStringLiteral("Receive halvik InitLogin callback, error code:") +
                      QString::number(result.ErrorCode),
                  zubLogInfo);
        if (result.ErrorCode != 0) {
            zubLogMsg(QStringLiteral("Halvik Init Login Failed: ") + result.ErrorMessage,
                      zubLogInfo);
            if (m_bindingState == bsNone)
                m_bindingState = bsBindingNeeded;
            Login(QString());
        } else {
            Login(result.Accesskey);
        }
    } catch (const std::exception& error) {
        zubLogMsg(QStringLiteral("Process halvik InitLogin callback exception:") +
                      QString::fromLocal8Bit(error.what()),
                  zubLogInfo);
        // Nothing else would ever send the login now: go on without a key.
        Login(QString());
    }
}

void TKx2TestingSessionModel::BindDeviceAnswered(const QString& answer) {
    if (!m_pendingBindDevice)
        return;
    m_pendingBindDevice = false;
    m_requestStart = 0;
    try {
        const THalvikAnswer result = ParseHalvikAnswer(answer);
        zubLogMsg(QStringLiteral("Receive halvik BindDevice callback, error code:") +
                      QString::number(result.ErrorCode),
                  zubLogInfo);
        if (result.ErrorCode != 0) {
            zubLogMsg(QStringLiteral("Halvik Bind Device Failed: ") + result.ErrorMessage,
                      zubLogInfo);
            FireResponse(TResponceObject(SessionResponse::Challenge, false, result.ErrorMessage,
                                         result.ErrorCode),
                         kLogin);
            Login(QString());
        } else if (!InitLoginRequest()) {
            Login(QString());
        }
    } catch (const std::exception& error) {
        zubLogMsg(QStringLiteral("Process halvik BindDevice callback exception:") +
                      QString::fromLocal8Bit(error.what()),
                  zubLogInfo);
        Login(QString());
    }
}

void TKx2TestingSessionModel::HalvikTimerEvent() {
    if (m_requestStart == 0 || unixSeconds() - m_requestStart < m_halvikTimeout)
        return;
    m_requestStart = 0;
    if (m_pendingInitLogin) {
        m_pendingInitLogin = false;
        zubLogMsg(QStringLiteral("Halvik init login timeout."), zubLogInfo);
    }
    if (m_pendingBindDevice) {
        zubLogMsg(QStringLiteral("Halvik bind device timeout."), zubLogInfo);
        m_pendingBindDevice = false;
    }
    Login(QString());
}

QString TKx2TestingSessionModel::GenUniqueDeviceID() {
    if (m_uniqueDeviceIdKnown)
        return m_uniqueDeviceId;
    QString productId;
    try {
        rt::TRegistry registry;
        registry.setRootKey(rt::RootKey::HKEY_LOCAL_MACHINE);
        if (registry.OpenKeyReadOnly(
                QStringLiteral("\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion")))
            productId = registry.ReadString(QStringLiteral("ProductID"));
    } catch (const std::exception&) {
        productId.clear();
    }
    QString key = productId + GetMacAddress() +
                  TProgramVersionInfo().GetVersionString(TProgramVersionInfo::ProductName);
    key.remove(QLatin1Char('-'));
    key.remove(QLatin1Char(' '));
    m_uniqueDeviceId = key;
    m_uniqueDeviceIdKnown = true;
    return m_uniqueDeviceId;
}

QString TKx2TestingSessionModel::recordKey(const QString& user) {
    return DESDataEncryptMsg(GenUniqueDeviceID() + user, m_deviceKeyText)
        .replace(QLatin1Char('='), QLatin1Char('?'));
}

bool TKx2TestingSessionModel::GetRememberDeviceInfo(const QString& user, QString& deviceId,
                                                    QString& token) {
    deviceId.clear();
    token.clear();
    const QString value = TUserConfigMgr::GetInstance().GetStrValue(
        QStringLiteral("UniqueDeviceID"), recordKey(user));
    if (value.isEmpty())
        return false;
    token = DESDataDecryptMsg(QString(value).replace(QLatin1Char('?'), QLatin1Char('=')),
                              m_deviceKeyText);
    deviceId = GenUniqueDeviceID() + user;
    return true;
}

void TKx2TestingSessionModel::SetRememberDeviceInfo(const QString&, const QString& token) {
    if (!m_deviceBindingOffered)
        return;
    TUserConfigMgr& config = TUserConfigMgr::GetInstance();
    const QString section = QStringLiteral("UniqueDeviceID");
    const QString key = recordKey(m_loginId);
    if (!m_rememberDevice || token.isEmpty()) {
        if (!config.GetStrValue(section, key).isEmpty())
            config.StoreIniValue(section, key, QString());
        return;
    }
    config.StoreIniValue(
        section, key,
        DESDataEncryptMsg(token, m_deviceKeyText).replace(QLatin1Char('='), QLatin1Char('?')));
}

bool TKx2TestingSessionModel::GetHasRememberDeviceInfo() {
    QString deviceId, token;
    return GetRememberDeviceInfo(m_loginId, deviceId, token);
}

namespace {
// The registry makes this model as type 0 from program start on.
const bool g_registered = (TKx2TestingSessionModel::RegisterWithModelManager(), true);
}  // namespace
