#include "SsmSimulator.h"

#include "rtClock.h"
#include "rtIniFile.h"
#include "rtStringList.h"

namespace testpeer {

namespace {

// Word and id/value pairs of a request; a value missing at the end reads as empty.
struct SsmRequest {
    QByteArray word;
    QHash<QByteArray, QByteArray> attrs;

    explicit SsmRequest(const QByteArray& line) {
        QList<QByteArray> fields = line.split('|');
        if (!fields.isEmpty() && fields.last().isEmpty())
            fields.removeLast();
        if (fields.isEmpty())
            return;
        word = fields.takeFirst();
        for (qsizetype i = 0; i + 1 < fields.size(); i += 2) {
            if (!attrs.contains(fields[i]))
                attrs.insert(fields[i], fields[i + 1]);
        }
    }
    QString value(const char* id) const { return QString::fromLatin1(attrs.value(id)); }
    bool has(const char* id) const { return attrs.contains(id); }
};

QString cutHost(const QString& user) {
    const qsizetype at = user.indexOf(u'@');
    return at < 0 ? user : user.left(at);
}

// "pin", "email", "sms", "token", "confirm" or the kind's number.
int factorOf(const QString& text) {
    static const char* const names[] = {"none", "pin", "email", "sms", "token", "confirm"};
    for (int i = 0; i < 6; ++i) {
        if (text.compare(QLatin1String(names[i]), Qt::CaseInsensitive) == 0)
            return i;
    }
    const int kind = text.toInt();
    return kind >= 0 && kind <= 5 ? kind : 0;
}

QByteArray pair(int id, const QString& value) {
    return QByteArray::number(id) + '|' + value.toLatin1() + '|';
}

}  // namespace

SsmSimulator::SsmSimulator(const QString& usersFile, QObject* parent) : QObject(parent) {
    loadUsers(usersFile);
    m_server.OnLine = [this](int clientId, const QByteArray& line) { onLine(clientId, line); };
}

bool SsmSimulator::loadUsers(const QString& usersFile) {
    m_users.clear();
    rt::TMemIniFile ini(usersFile);
    for (const QString& section : ini.ReadSections()) {
        const auto read = [&](const char* key, const QString& def = QString()) {
            return ini.ReadString(section, QString::fromLatin1(key), def).trimmed();
        };
        User user;
        user.id = section;
        user.password = read("password");
        user.entitlements = rt::splitCommaText(read("entitlements"));
        // "entitlements_<area>=" lines add to the list, so each area of the desk keeps the
        // codes it needs on a line of its own.
        for (const QString& key : ini.ReadSection(section)) {
            if (key.startsWith(QLatin1String("entitlements_"), Qt::CaseInsensitive))
                user.entitlements << rt::splitCommaText(ini.ReadString(section, key, QString()).trimmed());
            else if (key.startsWith(QLatin1String("withheld_"), Qt::CaseInsensitive))
                user.withheld.insert(key.mid(9).toUpper(),
                                     rt::splitCommaText(ini.ReadString(section, key, QString()).trimmed()));
        }
        user.granted = user.entitlements;
        user.flag = read("flag", "0");
        user.customer = read("type", "user").compare("customer", Qt::CaseInsensitive) == 0;
        user.factor = factorOf(read("secondfactor"));
        user.pin = read("pin");
        user.pinPositions = read("pinpositions", "1,2,3");
        user.otp = read("otp");
        user.token = read("token");
        user.destinations = rt::splitCommaText(read("destinations"));
        user.sentTo = read("sentto");
        user.alternative = read("alternative").toInt();
        user.resends = read("resends", "3").toInt();
        user.countdown = read("countdown", "60").toInt();
        user.deviceBinding = read("devicebinding").startsWith('y', Qt::CaseInsensitive);
        user.accessKey = read("accesskey");
        user.expired = read("expired").toLower();
        user.suspended = read("suspended").startsWith('y', Qt::CaseInsensitive);
        user.timeout = read("timeout").toInt();
        user.role = read("role");
        user.zubId = read("zubid");
        user.expiry = read("expiry");
        user.reminder = read("reminder");
        user.priceServer = read("priceserver");
        user.lastLogonTime = read("lastlogontime");
        user.lastLogonApp = read("lastlogonapp");
        for (int i = 1; !read(QByteArray("source" + QByteArray::number(i)).constData()).isEmpty();
             ++i)
            user.sources << read(QByteArray("source" + QByteArray::number(i)).constData());
        m_users.insert(section.toUpper(), user);
    }
    return !m_users.isEmpty();
}

void SsmSimulator::setConfigEntitlements(const QString& configFile) {
    m_configRights.clear();
    const rt::TMemIniFile ini(configFile);
    const QString section = QStringLiteral("TESTPEER_RIGHTS");
    for (const QString& user : ini.ReadSection(section))
        m_configRights[user.toUpper()] << rt::splitCommaText(ini.ReadString(section, user, QString()).trimmed());
}

void SsmSimulator::setConnectionMode(const QString& mode) {
    for (User& user : m_users) {
        user.entitlements = user.granted;
        for (const QString& code : user.withheld.value(mode.trimmed().toUpper()))
            user.entitlements.removeAll(code);
    }
}

const SsmSimulator::User* SsmSimulator::findUser(const QString& id) const {
    auto it = m_users.constFind(cutHost(id).toUpper());
    return it == m_users.constEnd() ? nullptr : &it.value();
}

SsmSimulator::User* SsmSimulator::findUser(const QString& id) {
    auto it = m_users.find(cutHost(id).toUpper());
    return it == m_users.end() ? nullptr : &it.value();
}

QString SsmSimulator::passwordOf(const QString& user) const {
    const User* found = findUser(user);
    return found ? found->password : QString();
}

QString SsmSimulator::sessionOf(const QString& user) const {
    const QString key = cutHost(user).toUpper();
    for (const Session& s : m_sessions) {
        if (s.userKey == key && s.open)
            return s.id;
    }
    return QString();
}

QString SsmSimulator::openSession(const User& user) {
    const QString id = QStringLiteral("SID%1").arg(m_nextSession++, 4, 10, QLatin1Char('0'));
    Session session;
    session.id = id;
    session.userKey = user.id.toUpper();
    session.open = true;
    session.resendsLeft = user.resends;
    m_sessions.insert(id, session);
    return id;
}

QByteArray SsmSimulator::grant(const char* word, const User& user, const QString& sessionId) const {
    QByteArray line = QByteArray(word) + "|0|" + sessionId.toLatin1() + "|13|" +
                      userText(user).toLatin1() + "|22|" + user.flag.toLatin1() + "|";
    QStringList rights = user.entitlements;
    for (const QString& right : m_configRights.value(user.id.toUpper()))
        if (!rights.contains(right))
            rights << right;
    if (extraEntitlements)
        for (const QString& right : extraEntitlements(user.id))
            if (!rights.contains(right))
                rights << right;
    for (int i = 0; i < rights.size(); ++i)
        line += QByteArray::number(200 + i) + "|" + rights[i].toLatin1() + "|";
    return line;
}

QByteArray SsmSimulator::refusal(const QString& sessionId, const QString& user, const QString& text,
                                 int code, const QByteArray& command) const {
    QByteArray line = "error|0|" + sessionId.toLatin1() + "|13|" + user.toLatin1() + "|25|" +
                      text.toLatin1() + "|39|" + QByteArray::number(code) + "|";
    if (!command.isEmpty())
        line += "9|" + command + "|";
    return line;
}

QByteArray SsmSimulator::firstSession(const User& user, Session& session) {
    const bool demandChange = user.expired == QLatin1String("yes");
    session.open = !demandChange;
    session.mustChange = demandChange;
    QByteArray line = grant("session", user, session.id);
    line += pair(34, QString::number(user.timeout));
    line += pair(109, QStringLiteral("TK%1").arg(m_nextToken++));
    if (!user.role.isEmpty())
        line += pair(1213, user.role);
    if (!user.zubId.isEmpty())
        line += pair(77, user.zubId);
    if (!user.lastLogonTime.isEmpty())
        line += pair(1115, user.lastLogonTime);
    if (!user.lastLogonApp.isEmpty())
        line += pair(1116, user.lastLogonApp);
    if (!user.reminder.isEmpty())
        line += pair(143, user.reminder);
    if (demandChange)
        line += pair(142, QStringLiteral("1"));
    else if (!user.priceServer.isEmpty())
        line += pair(142, user.priceServer);
    if (!user.expiry.isEmpty()) {
        line += pair(29, user.expiry);
        line += pair(134, rt::Clock::now().date().toString(QStringLiteral("yyyy/MM/dd")));
    }
    const QStringList sources = user.sources + marketDataSources;
    if (!sources.isEmpty()) {
        line += pair(162, QString::number(sources.size()));
        for (int i = 0; i < sources.size(); ++i)
            line += pair(2000 + i, sources[i]);
    }
    if (user.deviceBinding && !session.deviceId.isEmpty() && session.open) {
        const QString token = QStringLiteral("DT%1").arg(m_nextDevice++);
        m_deviceTokens.insert(session.deviceId, token);
        line += pair(126, token);
    }
    return line;
}

QByteArray SsmSimulator::challenge(const User& user, const Session& session) const {
    QByteArray line = "challenge|0|" + session.id.toLatin1() + "|13|" + userText(user).toLatin1() +
                      "|" + pair(78, QString::number(user.factor)) +
                      pair(80, QString::number(user.countdown)) +
                      pair(90, QString::number(session.resendsLeft));
    if (user.factor == 1)
        line += pair(116, user.pinPositions);
    if ((user.factor == 2 || user.factor == 3) && user.destinations.isEmpty()) {
        line += pair(81, user.sentTo);
        line += pair(91, QStringLiteral("M%1").arg(m_nextMessage));
        line += pair(33, rt::Clock::exchangeNow().toString(QStringLiteral("hh:mm:ss")));
    }
    if (user.alternative)
        line += pair(85, QString::number(user.alternative));
    if (user.deviceBinding)
        line += pair(135, QStringLiteral("1")) + pair(136, QStringLiteral("1"));
    for (int i = 0; i < user.destinations.size() && i < 100; ++i)
        line += pair(200 + i, user.destinations[i]);
    return line;
}

QByteArray SsmSimulator::sentOtp(const char* word, const User& user, const Session& session,
                                 const QString& sentTo, const QString& area) const {
    return QByteArray(word) + "|0|" + session.id.toLatin1() + "|13|" + userText(user).toLatin1() +
           "|" + pair(78, QString::number(user.factor)) + pair(81, sentTo) + pair(150, area) +
           pair(91, QStringLiteral("M%1").arg(m_nextMessage)) +
           pair(33, rt::Clock::exchangeNow().toString(QStringLiteral("hh:mm:ss"))) +
           pair(90, QString::number(session.resendsLeft)) +
           pair(80, QString::number(user.countdown));
}

bool SsmSimulator::tokenMatches(const User& user, const QString& code) const {
    QString expected;
    switch (user.factor) {
        case 1: {
            QStringList digits;
            for (const QString& position : user.pinPositions.split(u',')) {
                const int at = position.trimmed().toInt();
                digits << (at >= 1 && at <= user.pin.size() ? user.pin.mid(at - 1, 1) : QString());
            }
            expected = digits.join(u',');
            break;
        }
        case 2:
        case 3:
            expected = user.otp;
            break;
        default:
            expected = user.token;
    }
    return !expected.isEmpty() && code.compare(expected, Qt::CaseInsensitive) == 0;
}

void SsmSimulator::approveLogin(const QString& user) {
    const QString key = cutHost(user).toUpper();
    const User* found = findUser(user);
    for (Session& session : m_sessions) {
        if (session.userKey != key || session.open)
            continue;
        session.approved = true;
        if (session.queried && found)
            m_server.sendLine(session.clientId, firstSession(*found, session));
    }
}

void SsmSimulator::disconnectSession(const QString& sessionId, int errorCode) {
    const auto it = m_sessions.constFind(sessionId);
    if (it == m_sessions.constEnd())
        return;
    const User* user = findUser(it->userKey);
    const QString userId = user ? user->id : it->userKey;
    m_server.sendLineAll("disconnect|0|" + sessionId.toLatin1() + "|13|" +
                         (userId + userHostSuffix).toLatin1() + "|39|" +
                         QByteArray::number(errorCode) + "|");
    m_sessions.remove(sessionId);
}

void SsmSimulator::onLine(int clientId, const QByteArray& line) {
    const SsmRequest request(line);
    if (!answer || request.word == "session" || request.word == "PING")
        return;
    const QString userId = request.value("13");
    const QString sessionId = request.value("0");
    User* user = findUser(userId);
    Session* session = nullptr;
    if (m_sessions.contains(sessionId))
        session = &m_sessions[sessionId];
    QByteArray reply;

    if (request.word == "login" || request.word == "checkpwd") {
        const bool check = request.word == "checkpwd";
        if (!user) {
            reply = refusal(QString(), userId, "Unknown user", UnknownUser);
        } else if (request.value("21") != user->password) {
            reply = refusal(QString(), userId, "Invalid password", WrongPassword);
        } else if (check && (request.value("11") == "1") != user->customer) {
            reply = refusal(QString(), userId, "Invalid user type", WrongUserType);
        } else if (check && user->expired == QLatin1String("error")) {
            // An approver whose password expired may not sign.
            reply = refusal(QString(), userId, "Password expired", PasswordExpired);
        } else if (check) {
            const QString open = sessionOf(user->id);
            reply = grant("checkpwd", *user, open.isEmpty() ? openSession(*user) : open);
        } else if (user->suspended) {
            reply = refusal(QString(), userId, "User suspended", UserSuspended);
        } else if (user->expired == QLatin1String("error")) {
            reply = refusal(QString(), userId, "Password expired", PasswordExpired);
        } else {
            Session& opened = m_sessions[openSession(*user)];
            opened.clientId = clientId;
            const QString deviceId = request.value("137");
            const bool knownDevice =
                !deviceId.isEmpty() && !m_deviceTokens.value(deviceId).isEmpty() &&
                m_deviceTokens.value(deviceId) == request.value("126").trimmed();
            const bool keyAccepted =
                !user->accessKey.isEmpty() && request.value("96") == user->accessKey;
            if (user->factor == 0 || knownDevice || keyAccepted) {
                opened.deviceId = knownDevice ? deviceId : QString();
                reply = firstSession(*user, opened);
            } else {
                opened.open = false;
                reply = challenge(*user, opened);
            }
        }
    } else if (request.word == "verifytoken" || request.word == "querylogin" ||
               request.word == "requestotp" || request.word == "resendotp") {
        if (!session || !(user = findUser(session->userKey)) || session->open) {
            reply = refusal(sessionId, userId, "Invalid session", InvalidSession, request.word);
        } else if (request.word == "verifytoken") {
            if (tokenMatches(*user, request.value("120"))) {
                session->deviceId = request.value("137");
                reply = firstSession(*user, *session);
            } else {
                reply = refusal(sessionId, userId, "Invalid token", InvalidToken, request.word);
            }
        } else if (request.word == "querylogin") {
            session->deviceId = request.value("137");
            session->queried = true;
            session->clientId = clientId;
            if (!session->approved)
                return;
            reply = firstSession(*user, *session);
        } else if (request.word == "requestotp") {
            ++m_nextMessage;
            reply =
                sentOtp("requestotp", *user, *session, request.value("81"), request.value("150"));
        } else if (session->resendsLeft <= 0) {
            reply = refusal(sessionId, userId, "No more resend", NoMoreResend, request.word);
        } else {
            --session->resendsLeft;
            ++m_nextMessage;
            reply = "resendotp|" + pair(91, QStringLiteral("M%1").arg(m_nextMessage)) +
                    pair(33, rt::Clock::exchangeNow().toString(QStringLiteral("hh:mm:ss"))) +
                    pair(90, QString::number(session->resendsLeft));
        }
    } else if (request.word == "password") {
        if (!user || request.value("21") != user->password) {
            reply = refusal(sessionId, userId, "Invalid old password", PasswordChangeFailed,
                            request.word);
        } else if (request.value("25").isEmpty() || request.value("25") == user->password) {
            reply = refusal(sessionId, userId, "New password not accepted", PasswordChangeFailed,
                            request.word);
        } else {
            user->password = request.value("25");
            user->expired.clear();
            QString granted;
            if (session && session->mustChange && request.has("0")) {
                session->mustChange = false;
                session->open = true;
                granted = session->id;
            }
            reply = "password|0|" + granted.toLatin1() + "|13|" + userText(*user).toLatin1() + "|";
        }
    } else if (request.word == "verify" || request.word == "logout") {
        // A logout names only its session; the user is the session's.
        if (!user && request.word == "logout" && session)
            user = findUser(session->userKey);
        if (!user || !session || !session->open || session->userKey != user->id.toUpper()) {
            reply = refusal(sessionId, userId, "Invalid session", InvalidSession);
        } else if (request.word == "verify") {
            reply = grant("session", *user, sessionId);
        } else {
            m_sessions.remove(sessionId);
            reply = "logout|0|" + sessionId.toLatin1() + "|13|" + userText(*user).toLatin1() + "|";
        }
    } else if (request.word == "remind") {
        // The user keeps the old password for now: the session the login held back opens.
        if (!session || !(user = findUser(session->userKey)) || !session->mustChange) {
            reply = refusal(sessionId, userId, "Invalid session", InvalidSession, request.word);
        } else {
            session->mustChange = false;
            session->open = true;
            reply = grant("session", *user, session->id) +
                    pair(34, QString::number(user->timeout)) +
                    pair(109, QStringLiteral("TK%1").arg(m_nextToken++));
        }
    } else {
        // Anything unknown is recorded only.
        return;
    }
    m_server.sendLine(clientId, reply);
}

}  // namespace testpeer
