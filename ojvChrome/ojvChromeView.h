#pragma once

#include <QList>
#include <QMutex>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <atomic>
#include <functional>

class QWebEngineView;
class TWebBrowser;
namespace rt {
class ClockTimer;
}

// Start-up of the web engine, once per process, before the first browser frame. It finds
// the engine's resource folder, points the engine at our sub-process program
// ValdrinChrome beside the running executable, and starts the engine's browser context.
// Call it after the QApplication exists (the browser's hidden parking form is a widget)
// and with Qt::AA_ShareOpenGLContexts set before that.
void InitGlobalChrome();
bool GlobalChromeInited();
// The engine's resource folder: the current user's registry value "x86" of
// "\Software\Valdrin Systems Ltd\Chromium", else Qt's own web engine resources.
QString GetChromiumDir();
// The user's documents folder (the one special folder the browser asks for).
constexpr int CSIDL_PERSONAL = 5;
// The file whose presence marks a usable resource folder.
extern const QString ChromiumLibraryFile;
// The sub-process program's file name.
extern const QString ChromiumSubProcessFile;

extern bool FChromeEnabled;
extern std::atomic<bool> FChromeReady;
extern QString FChromiumLastMessage;
extern QPointer<QWidget> FGlobalForm;

// Forgets that start-up ran, so a test can run it again with other settings. The web
// engine itself, once started, stays started for the process.
void ResetGlobalChromeForTesting();

enum TBrowserCore { bcUndefine, bcIE, bcChrome };
enum TBrowserPopupMode { bpmDefault, bpmPopupWindow, bpmCustom };

class TChromeView;
using TNotifyEvent = std::function<void(TChromeView* sender)>;
using TBrowserPopupCustomWindowEvent =
    std::function<void(TChromeView* sender, const QString& targetUrl)>;
using TBrowserLoadingProgressChangeEvent =
    std::function<void(TChromeView* sender, double progress, double maxProgress)>;
using TBrowserTitleChangeEvent = std::function<void(TChromeView* sender, const QString& text)>;

// The widget that hosts the web engine's view inside the frame.
class TOJVCEFWindowParent : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
};

// The browser frame: the web engine when it started, the plain HTML view otherwise,
// behind one interface. Requests made before a browser is ready are held (the last one
// wins) and sent once it is. Engine events are queued to the frame and delivered from
// the event loop, so a handler never runs inside the engine's own call.
class TChromeView : public QWidget {
    Q_OBJECT
public:
    explicit TChromeView(QWidget* owner = nullptr);
    ~TChromeView() override;

    void InitBrowser();
    void CreateChromeBrowser();
    void CreateIEBrowser();
    void OpenURL(const QString& url);
    void PostURL(const QString& url, const QString& postData, const QString& extraHeaders);
    void LoadURL(const QString& url, const QString& postData, const QString& extraHeaders);
    void Navigate(const QString& url, const QString& postData, const QString& extraHeaders);
    bool ExecuteJS(QObject* sender, const QString& code);
    QString GetLocationURL() const;
    void GoBack();
    void GoForward();
    QString GetInitChromiumLastMessage() const;
    QWidget* PopupWindow(const QString& url);
    void CloseBrowser();

    TBrowserCore BrowserCore() const { return m_core; }
    TBrowserPopupMode PopupMode = bpmDefault;
    QString BrowserMessage;
    bool Ready() const { return m_ready; }
    bool Closed() const { return m_closed; }
    QWebEngineView* ChromeBrowser() const;

    TNotifyEvent OnBrowserCreated;
    TNotifyEvent OnAfterCreated;
    TNotifyEvent OnBrowserClose;
    TNotifyEvent OnLoadStart;
    TNotifyEvent OnLoadEnd;
    TNotifyEvent OnLoadError;
    TBrowserPopupCustomWindowEvent OnPopupCustomWindow;
    TBrowserLoadingProgressChangeEvent OnLoadingProgressChange;
    TBrowserTitleChangeEvent OnTitleChange;

    // Messages of the hand-over from the engine to the frame.
    enum Message {
        WM_POPUP = 1024 + 1280,
        WM_AFTERCREATED = 1024 + 1281,
        WM_LOADSTART = 1024 + 1283,
        WM_LOADEND = 1024 + 1284,
        WM_LOADERROR = 1024 + 1285,
        WM_PROGRESS = 1024 + 1286,
        WM_TITLE = 1024 + 1287,
    };

protected:
    bool event(QEvent* e) override;

private:
    void post(Message message);
    void handleMessage(Message message);
    void chromeAfterCreated();
    void deliverProgress();
    void deliverTitles();
    void deliverPopup();

    TBrowserCore m_core = bcUndefine;
    QString m_pendingUrl;
    QString m_pendingPostData;
    QString m_pendingHeaders;
    bool m_created = false;
    std::atomic<bool> m_ready{false};
    bool m_closing = false;
    std::atomic<bool> m_closed{false};

    QMutex m_lock;
    QString m_popupUrl;
    QList<double> m_progressIn, m_progressOut;
    QList<QString> m_titlesIn, m_titlesOut;

    TOJVCEFWindowParent* m_windowParent = nullptr;
    QObject* m_browser = nullptr;  // the web engine view inside the window parent
    TWebBrowser* m_ie = nullptr;
    rt::ClockTimer* m_timer = nullptr;
};
