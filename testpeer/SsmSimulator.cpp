#include "SsmSimulator.h"

#include "rtIniFile.h"
#include "rtStringList.h"

namespace testpeer {

namespace {

// Word and id/value pairs of a request; a value missing at the end reads as empty.
struct Request {
    QByteArray word;
    QHash<QByteArray, QByteArray> attrs;

    explicit Request(const QByteArray& line) {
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
};

QString cutHost(const QString& user) {
    const qsizetype at = user.indexOf(u'@');
    return at < 0 ? user : user.left(at);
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
        User user;
        user.id = section;
        user.password = ini.ReadString(section, "password", QString());
        user.entitlements = rt::splitCommaText(ini.ReadString(section, "entitlements", QString()));
        user.flag = ini.ReadString(section, "flag", "0");
        user.customer =
            ini.ReadString(section, "type", "user").compare("customer", Qt::CaseInsensitive) == 0;
        m_users.insert(section.toUpper(), user);
    }
    return !m_users.isEmpty();
}

const SsmSimulator::User* SsmSimulator::findUser(const QString& id) const {
    auto it = m_users.constFind(cutHost(id).toUpper());
    return it == m_users.constEnd() ? nullptr : &it.value();
}

QString SsmSimulator::sessionOf(const QString& user) const {
    const QString key = cutHost(user).toUpper();
    for (const Session& s : m_sessions) {
        if (s.userKey == key)
            return s.id;
    }
    return QString();
}

QString SsmSimulator::openSession(const User& user) {
    const QString id = QStringLiteral("SID%1").arg(m_nextSession++, 4, 10, QLatin1Char('0'));
    m_sessions.insert(id, {id, user.id.toUpper()});
    return id;
}

QByteArray SsmSimulator::grant(const char* word, const User& user, const QString& sessionId) const {
    QByteArray line = QByteArray(word) + "|0|" + sessionId.toLatin1() + "|13|" +
                      (user.id + userHostSuffix).toLatin1() + "|22|" + user.flag.toLatin1() + "|";
    for (int i = 0; i < user.entitlements.size(); ++i)
        line += QByteArray::number(200 + i) + "|" + user.entitlements[i].toLatin1() + "|";
    return line;
}

QByteArray SsmSimulator::refusal(const QString& sessionId, const QString& user, const QString& text,
                                 int code) const {
    return "error|0|" + sessionId.toLatin1() + "|13|" + user.toLatin1() + "|25|" + text.toLatin1() +
           "|39|" + QByteArray::number(code) + "|";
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
    const Request request(line);
    if (!answer || request.word == "session" || request.word == "PING")
        return;
    const QString userId = request.value("13");
    const User* user = findUser(userId);
    QByteArray reply;

    if (request.word == "login" || request.word == "checkpwd") {
        const bool check = request.word == "checkpwd";
        if (!user) {
            reply = refusal(QString(), userId, "Unknown user", UnknownUser);
        } else if (request.value("21") != user->password) {
            reply = refusal(QString(), userId, "Invalid password", WrongPassword);
        } else if (check && (request.value("11") == "1") != user->customer) {
            reply = refusal(QString(), userId, "Invalid user type", WrongUserType);
        } else {
            const QString session = check ? sessionOf(user->id) : QString();
            reply = grant(check ? "checkpwd" : "session", *user,
                          session.isEmpty() ? openSession(*user) : session);
        }
    } else if (request.word == "verify" || request.word == "logout") {
        const QString sessionId = request.value("0");
        const auto it = m_sessions.constFind(sessionId);
        if (!user || it == m_sessions.constEnd() || it->userKey != user->id.toUpper()) {
            reply = refusal(sessionId, userId, "Invalid session", InvalidSession);
        } else if (request.word == "verify") {
            reply = grant("session", *user, sessionId);
        } else {
            m_sessions.remove(sessionId);
            reply = "logout|0|" + sessionId.toLatin1() + "|13|" +
                    (user->id + userHostSuffix).toLatin1() + "|";
        }
    } else {
        return;
    }
    m_server.sendLine(clientId, reply);
}

}  // namespace testpeer
