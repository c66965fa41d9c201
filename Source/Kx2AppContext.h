#pragma once

#include "rtException.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class QEventLoop;
class TLoginSession;
class TsubItem;
class TsubMgr;
class zubServiceClient;

// Raised while the server connections of a session are built.
class EAppContextError : public rt::Exception {
public:
    using rt::Exception::Exception;
};

// One server section read for a socket.
struct TServerHost {
    QString host = QStringLiteral("0.0.0.0");
    int port = 0;
    QString serverName;
    bool noDelay = false;
};

// The hidden form the start-up creates before the main window. Its creation runs the whole
// login: the login dialog, a forced password change and the second factor that may follow
// it, the remembered user id, and then the connection manager with the server connections
// of the session. It waits, pumping events, until the order-server instances of the
// session are known. The start-up goes on to the main window only when LoginSucceeded().
class TAppContext : public QWidget {
    Q_OBJECT
public:
    explicit TAppContext(QWidget* owner = nullptr, bool runLogin = true);
    ~TAppContext() override;

    // The process-wide context (registered by the start-up; nullptr none).
    static TAppContext* GetInstance();
    static void SetInstance(TAppContext* context);

    void FormCreate();
    // Builds the connection manager and the sockets of the session.
    void InitZUBInstance(bool oldSettings);
    static TServerHost getHostFromSection(const QString& section);
    static bool analyseHostString(const QString& text, QString& name, QString& host, int& port);
    static QString getZUBIDFromSymbol(const QString& key);
    void ServerOnConnect(QObject* client, bool connected);
    void HandleResponseZUBInstance(void* sender);

    bool LoginSucceeded() const { return m_loginSucceeded; }
    QStringList PendingList() const { return m_pendingList; }

    // How long the central price server may take to name the session's server instances.
    static inline int ZubInstanceWaitMs = 30000;
    // The login attempts the dialog allows.
    static inline int MaxLoginAttempts = 5;

    // Binds what the login dialog already uses of the packages: the price frames switch
    // their language with the program. The start-up calls it once, before the context.
    static void BindLanguageSwitching();

    // The application's own "terminate": the login ends the program through it, and the
    // start-up reads it before it creates any window.
    // Ends the session the server granted, and gives the logout line a moment to leave; the
    // session must not stay open on the server when the program ends.
    static void LogoutSession();

    static void Terminate();
    static bool Terminated();
    static void ResetTerminated();  // tests

    // Runs the forced password change of the login instead of the change form (tests).
    // Returns the form's modal result.
    static inline std::function<int()> ShowChangePasswordForm;

private:
    void waitForPending();
    void failLogin(const QString& message);
    void subscribeZubId(const QString& id, int position);

    bool m_loginSucceeded = false;
    std::unique_ptr<zubServiceClient> m_centralClient;
    std::unique_ptr<TsubMgr> m_subMgr;
    TsubItem* m_zubIdItem = nullptr;
    QList<TsubItem*> m_zubIdItems;  // by position, when the supervisor's ids are used
    QStringList m_pendingList;
    QEventLoop* m_waitLoop = nullptr;
};
