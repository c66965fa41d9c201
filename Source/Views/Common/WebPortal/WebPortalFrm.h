#pragma once

#include "FrameKx2Base.h"
#include "PortalRequests.h"

#include <QList>
#include <QPointer>

class TBrowserFrame;

// A view showing one page of a web portal in a browser frame that fills it. The page is
// opened by GET or by posting a form; each request is kept (method, address, body) so what
// was sent can be read back, and then handed to the browser unless the browser is off.
class TWebPortalFrm : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TWebPortalFrm(QWidget* owner = nullptr);

    struct Sent {
        QByteArray method;
        QString url;
        QByteArray body;
    };
    QList<Sent> Requests;
    TBrowserFrame* Browser = nullptr;

    // Tests run without starting a browser: the requests are still built and kept.
    static bool BrowserEnabled;

    // CLIENT APP key of the application profile, trimmed.
    static QString ClientApp(const QString& key);
    // A decimal CLIENT APP size, else the default.
    static int ClientAppSize(const QString& key, int def);
    static int Language();
    static portal::Session CurrentSession();

protected:
    // The one frame of a view that keeps one for the session (it outlives its windows).
    template <class View>
    static View* SharedFrame() {
        static QPointer<View> shared;
        if (!shared)
            shared = new View;
        return shared;
    }
    // A new window the page opens comes up in a sizeable window of its own.
    void OpenPopupsInWindows();
    void OpenPage(const QString& url);
    // OpenPage, a failure logged and the view left open and empty.
    void OpenPageLogged(const QString& url);
    // Posts a form body. A body with a session id or password goes only where
    // portal::MayCarrySecrets allows; elsewhere a message says so and nothing is sent.
    bool PostForm(const QString& url, const QByteArray& body, bool carriesSecrets);
};
