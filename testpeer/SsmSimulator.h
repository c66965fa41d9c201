#pragma once

#include "LineServer.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

namespace testpeer {

// The session manager on 127.0.0.1: it logs users in, checks passwords, verifies and logs out
// sessions over the "|" line protocol, with its users, passwords and entitlements read from
// an INI fixture (see fixtures/ssm_users.ini). Replies:
//   session|0|<id>|13|<user>|22|<flag>|200|<e1>|201|<e2>|...   login, verify
//   checkpwd|0|<id>|13|<user>|22|<flag>|200|...                 checkpwd
//   logout|0|<id>|13|<user>|                                    logout
//   error|0|<id>|13|<user>|25|<text>|39|<code>|                 any refusal
//   disconnect|0|<id>|13|<user>|39|<code>|                      disconnectSession()
// A "session" presentation (a client showing its session to a server) is recorded only.
class SsmSimulator : public QObject {
    Q_OBJECT
public:
    enum ErrorCode { UnknownUser = 1, WrongPassword = 2, InvalidSession = 3, WrongUserType = 4 };

    explicit SsmSimulator(const QString& usersFile, QObject* parent = nullptr);

    bool listen(quint16 port = 0) { return m_server.listen(port); }
    quint16 port() const { return m_server.port(); }
    LineServer& server() { return m_server; }

    // Replaces the users with those of the file; false when it holds none.
    bool loadUsers(const QString& usersFile);
    QStringList users() const { return m_users.keys(); }

    // False: requests are recorded but never answered (time-outs, replies sent by hand).
    bool answer = true;
    // Appended to the user id in every reply, as a server that names the user's host does.
    QString userHostSuffix;

    // The live session of a user (empty when none), and every live session id.
    QString sessionOf(const QString& user) const;
    QStringList sessions() const { return m_sessions.keys(); }
    // Ends a session from the server's side with a disconnect line to every client.
    void disconnectSession(const QString& sessionId, int errorCode);

    // The request lines received, in order (without line ends).
    QList<QByteArray> requests() const { return m_server.allLines(); }

private:
    struct User {
        QString id;
        QString password;
        QStringList entitlements;
        QString flag;
        bool customer = false;
    };
    struct Session {
        QString id;
        QString userKey;
    };

    void onLine(int clientId, const QByteArray& line);
    QByteArray grant(const char* word, const User& user, const QString& sessionId) const;
    QByteArray refusal(const QString& sessionId, const QString& user, const QString& text,
                       int code) const;
    const User* findUser(const QString& id) const;
    QString openSession(const User& user);

    LineServer m_server;
    QHash<QString, User> m_users;  // by upper-case id
    QHash<QString, Session> m_sessions;
    int m_nextSession = 1;
};

}  // namespace testpeer
