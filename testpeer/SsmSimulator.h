#pragma once

#include "LineServer.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <QStringList>

namespace testpeer {

// The session manager on 127.0.0.1: it logs users in (with a PIN, one-time password or token
// as second factor, remembered devices and device-library access keys), checks and changes
// passwords, verifies and logs out sessions over the "|" line protocol, with its users,
// passwords, second factors and entitlements read from an INI fixture that a person can edit
// (see fixtures/ssm_users.ini for the keys). Replies:
//   session|0|<id>|13|<user>|22|<flag>|200|<e1>|...|34|..|109|..   login, verify, verifytoken
//   challenge|0|<id>|13|<user>|78|<kind>|...                      second factor asked for
//   requestotp|0|<id>|13|<user>|81|<sent to>|91|<msg id>|...       one-time password sent
//   resendotp|91|<msg id>|33|<time>|90|<left>|                     sent again
//   password|0|<id>|13|<user>|                                     password changed
//   session|0|<id>|13|<user>|...                                   remind: the session held
//                                                                  back for a password change
//                                                                  opens with the old one
//   checkpwd|0|<id>|13|<user>|22|<flag>|200|...                    checkpwd
//   logout|0|<id>|13|<user>|                                       logout
//   error|0|<id>|13|<user>|25|<text>|39|<code>|[9|<command>|]      any refusal; the command
//                                                                  names a second-factor or
//                                                                  password request
//   disconnect|0|<id>|13|<user>|39|<code>|                         disconnectSession()
// A "session" presentation (a client showing its session to a server) is recorded only.
class SsmSimulator : public QObject {
    Q_OBJECT
public:
    // Error codes (attribute 39). The first four answer a login, password check, verify or
    // logout that names a wrong user, password or session; the others the steps that follow.
    enum ErrorCode {
        UnknownUser = 1,
        WrongPassword = 2,
        InvalidSession = 3,
        WrongUserType = 4,
        PasswordChangeFailed = 11,
        PasswordExpired = 12,
        UserSuspended = 13,
        InvalidToken = 60,
        NoMoreResend = 61,
    };

    explicit SsmSimulator(const QString& usersFile, QObject* parent = nullptr);

    bool listen(quint16 port = 0) { return m_server.listen(port); }
    quint16 port() const { return m_server.port(); }
    LineServer& server() { return m_server; }

    // Replaces the users with those of the file; false when it holds none.
    bool loadUsers(const QString& usersFile);
    QStringList users() const { return m_users.keys(); }
    // The client's connection mode (D, M, A): a user's "withheld_<mode>" codes are the
    // desk's rights that a login of that mode is not given (an internet client approves,
    // works or allocates no orders), so one demo user serves every mode.
    void setConnectionMode(const QString& mode);
    // The user's password now (a change replaces it); empty for an unknown user.
    QString passwordOf(const QString& user) const;

    // Rights a user holds besides the fixture's, asked at each login (the order server's
    // account attributes give some).
    std::function<QStringList(const QString& user)> extraEntitlements;
    // Rights that one configuration of the program gives its users beyond the fixture's: the
    // [TESTPEER_RIGHTS] section, a user per key and the rights as comma text. A mode of the
    // demo gives its users what the same users of another mode lack; each call replaces the
    // last one's rights, so the configuration last written holds.
    void setConfigEntitlements(const QString& configFile);

    // False: requests are recorded but never answered (time-outs, replies sent by hand).
    bool answer = true;
    // Appended to the user id in every reply, as a server that names the user's host does.
    QString userHostSuffix;

    // The live session of a user (empty when none), and every live session id.
    QString sessionOf(const QString& user) const;
    QStringList sessions() const { return m_sessions.keys(); }
    // Ends a session from the server's side with a disconnect line to every client.
    void disconnectSession(const QString& sessionId, int errorCode);

    // The device token handed out for a device id (empty when none was).
    QString deviceTokenOf(const QString& deviceId) const { return m_deviceTokens.value(deviceId); }
    // Approves the waiting login of a user whose second factor is confirmed elsewhere
    // (kind 5): the session goes to the client at once when it already asked, else to its
    // next querylogin.
    void approveLogin(const QString& user);

    // The request lines received, in order (without line ends).
    QList<QByteArray> requests() const { return m_server.allLines(); }

    // Market-data sources offered to every user after the user's own (the form of the users'
    // "source" keys), as a session manager whose feeds are the same for all lists them.
    QStringList marketDataSources;

private:
    QHash<QString, QStringList> m_configRights;
    struct User {
        QString id;
        QString password;
        QStringList entitlements;
        QStringList granted;                     // as the file lists them
        QHash<QString, QStringList> withheld;  // by upper-case connection mode
        QString flag;
        bool customer = false;
        // Second factor: 0 none, 1 PIN, 2 e-mail OTP, 3 phone OTP, 4 token, 5 confirmed
        // elsewhere or typed token.
        int factor = 0;
        QString pin;
        QString pinPositions;
        QString otp;
        QString token;
        QStringList destinations;
        QString sentTo;
        int alternative = 0;
        int resends = 3;
        int countdown = 60;
        bool deviceBinding = false;
        QString accessKey;
        QString expired;  // "yes": attribute 142 demands a change; "error": refused with 12
        bool suspended = false;
        int timeout = 0;
        QString role;
        QString zubId;
        QString expiry;
        QString reminder;
        QString priceServer;
        QString lastLogonTime;
        QString lastLogonApp;
        QStringList sources;
    };
    struct Session {
        QString id;
        QString userKey;
        bool open = false;  // false while the second factor is outstanding
        QString deviceId;   // the device id of the login, for a new device token
        int resendsLeft = 0;
        int clientId = 0;
        bool approved = false;  // kind 5 confirmed
        bool queried = false;   // kind 5 querylogin seen
        bool mustChange = false;
    };

    void onLine(int clientId, const QByteArray& line);
    QByteArray grant(const char* word, const User& user, const QString& sessionId) const;
    QByteArray refusal(const QString& sessionId, const QString& user, const QString& text, int code,
                       const QByteArray& command = QByteArray()) const;
    QByteArray firstSession(const User& user, Session& session);
    QByteArray challenge(const User& user, const Session& session) const;
    QByteArray sentOtp(const char* word, const User& user, const Session& session,
                       const QString& sentTo, const QString& area) const;
    bool tokenMatches(const User& user, const QString& code) const;
    const User* findUser(const QString& id) const;
    User* findUser(const QString& id);
    QString openSession(const User& user);
    QString userText(const User& user) const { return user.id + userHostSuffix; }

    LineServer m_server;
    QHash<QString, User> m_users;  // by upper-case id
    QHash<QString, Session> m_sessions;
    QHash<QString, QString> m_deviceTokens;  // device id -> token handed out
    int m_nextSession = 1;
    int m_nextMessage = 1;
    int m_nextDevice = 1;
    int m_nextToken = 1;
};

}  // namespace testpeer
