#include "ojvChromeView.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QMutexLocker>
#include <QScreen>
#include <QVBoxLayout>

#ifdef KX2_HAVE_WEBENGINE
#include <QWebEngineHistory>
#include <QWebEngineHttpRequest>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#endif

#include "WebBrowser.h"
#include "rtClock.h"
#include "rtCodePage.h"
#include "rtException.h"
#include "rtFolders.h"
#include "rtRegistry.h"

const QString ChromiumLibraryFile = QStringLiteral("qtwebengine_resources.pak");
const QString ChromiumSubProcessFile = QStringLiteral("ValdrinChrome");

bool FChromeEnabled = false;
std::atomic<bool> FChromeReady{false};
QString FChromiumLastMessage;
QPointer<QWidget> FGlobalForm;

namespace {

// Set once start-up has gone as far as creating the engine's settings: later calls
// return at once, whatever the outcome.
bool globalAppCreated = false;

// Unloading the package forgets the last start-up message.
struct ClearLastMessage {
    ~ClearLastMessage() { FChromiumLastMessage.clear(); }
} clearLastMessage;

void startEngine(const QString& subProcess) {
    if (!QFileInfo(subProcess).isExecutable())
        throw rt::Exception(QStringLiteral("Browser sub-process not found: ") + subProcess);
#ifdef KX2_HAVE_WEBENGINE
    if (!QWebEngineProfile::defaultProfile())
        throw rt::Exception(QStringLiteral("Browser context could not be created"));
#else
    throw rt::Exception(QStringLiteral("Web engine not available"));
#endif
}

}  // namespace

QString GetChromiumDir() {
    QString folder;
    try {
        rt::TRegistry registry;
        registry.setRootKey(rt::RootKey::HKEY_CURRENT_USER);
        if (registry.OpenKeyReadOnly(QStringLiteral("\\Software\\Valdrin Systems Ltd\\Chromium")))
            folder = registry.ReadString(QStringLiteral("x86"));
    } catch (...) {
        folder.clear();  // a missing or unreadable value just means "not configured"
    }
    // The engine ships with Qt here; its resource folder is the one to fall back to.
    if (folder.isEmpty())
        folder = QLibraryInfo::path(QLibraryInfo::DataPath) + QStringLiteral("/resources");
    return folder;
}

bool GlobalChromeInited() {
#ifdef KX2_HAVE_WEBENGINE
    if (FChromeEnabled && QWebEngineProfile::defaultProfile())
        FChromeReady = true;
#endif
    return FChromeReady;
}

void InitGlobalChrome() {
    if (globalAppCreated)
        return;
    FChromeEnabled = false;
    FChromeReady = false;
    QString folder = GetChromiumDir().trimmed();
    if (folder.isEmpty()) {
        FChromiumLastMessage = QStringLiteral("Chromium directory not found");
        return;
    }
    folder = rt::IncludeTrailingPathDelimiter(folder);
    const QString locales = folder + QStringLiteral("locales");
    if (!QFileInfo::exists(folder + ChromiumLibraryFile)) {
        FChromiumLastMessage = QStringLiteral("Chromium lib not found");
        return;
    }
    if (qApp && !FGlobalForm)
        FGlobalForm = new QWidget;
    globalAppCreated = true;

    const QString subProcess =
        rt::IncludeTrailingPathDelimiter(rt::programFolder()) + ChromiumSubProcessFile;
    qputenv("QTWEBENGINEPROCESS_PATH", QFile::encodeName(subProcess));
    qputenv("QTWEBENGINE_RESOURCES_PATH", QFile::encodeName(folder));
    // Qt keeps its locales apart from the resources; a folder that has none keeps Qt's.
    if (QDir(locales).exists())
        qputenv("QTWEBENGINE_LOCALES_PATH", QFile::encodeName(locales));
    try {
        startEngine(subProcess);
        FChromeEnabled = true;
        FChromiumLastMessage.clear();
        GlobalChromeInited();  // the context is up as soon as the profile exists
    } catch (const rt::Exception& e) {
        FChromiumLastMessage = e.message();
    } catch (const std::exception& e) {
        FChromiumLastMessage = QString::fromLocal8Bit(e.what());
    }
}

void ResetGlobalChromeForTesting() {
    globalAppCreated = false;
    FChromeEnabled = false;
    FChromeReady = false;
    FChromiumLastMessage.clear();
}

TChromeView::TChromeView(QWidget* owner) : QWidget(owner) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

TChromeView::~TChromeView() {
    if (m_timer)
        m_timer->stop();
    CloseBrowser();
    delete m_windowParent;
    m_windowParent = nullptr;
}

QWebEngineView* TChromeView::ChromeBrowser() const {
#ifdef KX2_HAVE_WEBENGINE
    return qobject_cast<QWebEngineView*>(m_browser);
#else
    return nullptr;
#endif
}

void TChromeView::InitBrowser() {
    if (!FChromeEnabled) {
        BrowserMessage = QStringLiteral("Chromium not enabled, IE in used");
        CreateIEBrowser();
        return;
    }
    if (FChromeReady) {
        CreateChromeBrowser();
        return;
    }
    m_timer = new rt::ClockTimer(this);
    m_timer->setInterval(1000);
    m_timer->OnTimer = [this] {
        if (!FChromeReady)
            return;
        m_timer->stop();
        if (!m_created)
            CreateChromeBrowser();
    };
    m_timer->start();
}

void TChromeView::CreateChromeBrowser() {
    m_windowParent = new TOJVCEFWindowParent(this);
    m_windowParent->setObjectName(QStringLiteral("ChromeWindowParent"));
    m_windowParent->setAutoFillBackground(true);
    QPalette white = m_windowParent->palette();
    white.setColor(QPalette::Window, Qt::white);
    m_windowParent->setPalette(white);
    auto* inner = new QVBoxLayout(m_windowParent);
    inner->setContentsMargins(0, 0, 0, 0);
    layout()->addWidget(m_windowParent);

#ifdef KX2_HAVE_WEBENGINE
    auto* view = new QWebEngineView(m_windowParent);
    inner->addWidget(view);
    m_browser = view;
    QWebEnginePage* page = view->page();
    connect(page, &QWebEnginePage::loadStarted, this, [this] { post(WM_LOADSTART); });
    connect(page, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        if (!ok) {
            post(WM_LOADERROR);
            return;
        }
        if (!m_closing && OnLoadEnd)
            post(WM_LOADEND);
    });
    connect(page, &QWebEnginePage::loadProgress, this, [this](int percent) {
        {
            QMutexLocker lock(&m_lock);
            m_progressIn.append(percent / 100.0);
        }
        post(WM_PROGRESS);
    });
    connect(page, &QWebEnginePage::titleChanged, this, [this](const QString& title) {
        {
            QMutexLocker lock(&m_lock);
            m_titlesIn.append(title);
        }
        post(WM_TITLE);
    });
    // The engine's own window is never opened: the frame decides what a popup does.
    connect(page, &QWebEnginePage::newWindowRequested, this,
            [this](QWebEngineNewWindowRequest& request) {
                {
                    QMutexLocker lock(&m_lock);
                    m_popupUrl = request.requestedUrl().toString();
                }
                post(WM_POPUP);
            });
    m_created = page != nullptr;
#endif

    if (m_created) {
        BrowserMessage = QStringLiteral("Chromium create browser success, Chrome in used");
        m_core = bcChrome;
        if (OnBrowserCreated)
            OnBrowserCreated(this);
        // The engine reports the browser created from its side, after this call returns.
        QMetaObject::invokeMethod(
            this, [this] { chromeAfterCreated(); }, Qt::QueuedConnection);
        return;
    }
    BrowserMessage = QStringLiteral("Chromium create browser failed, IE in used");
    m_windowParent->hide();
    CreateIEBrowser();
}

void TChromeView::chromeAfterCreated() {
    if (m_closing)
        return;
    m_ready = true;
    if (!m_pendingUrl.isEmpty())
        LoadURL(m_pendingUrl, m_pendingPostData, m_pendingHeaders);
    post(WM_AFTERCREATED);
}

void TChromeView::CreateIEBrowser() {
    m_ie = new TWebBrowser(this);
    m_ie->setObjectName(QStringLiteral("WebBrowser"));
    layout()->addWidget(m_ie);
    connect(m_ie, &TWebBrowser::TitleChange, this, [this](const QString& title) {
        if (OnTitleChange)
            OnTitleChange(this, title);
    });
    connect(m_ie, &TWebBrowser::DocumentComplete, this, [this](bool topLevel) {
        if (topLevel && OnLoadEnd)
            OnLoadEnd(this);
    });
    connect(m_ie, &TWebBrowser::NavigateError, this, [this](const QString&) {
        if (OnLoadError)
            OnLoadError(this);
    });
    connect(m_ie, &TWebBrowser::ProgressChange, this, [this](qint64 progress, qint64 maximum) {
        if (OnLoadingProgressChange)
            OnLoadingProgressChange(this, double(progress), double(maximum));
    });
    m_core = bcIE;
    if (OnBrowserCreated)
        OnBrowserCreated(this);
    if (OnAfterCreated)
        OnAfterCreated(this);
    if (!m_pendingUrl.isEmpty())
        Navigate(m_pendingUrl, m_pendingPostData, m_pendingHeaders);
}

void TChromeView::OpenURL(const QString& url) {
    PostURL(url, QString(), QString());
}

void TChromeView::PostURL(const QString& url, const QString& postData,
                          const QString& extraHeaders) {
    switch (m_core) {
        case bcUndefine:
            m_pendingUrl = url;
            m_pendingPostData = postData;
            m_pendingHeaders = extraHeaders;
            break;
        case bcIE:
            Navigate(url, postData, extraHeaders);
            break;
        case bcChrome:
            LoadURL(url, postData, extraHeaders);
            break;
    }
}

void TChromeView::LoadURL(const QString& url, const QString& postData,
                          const QString& extraHeaders) {
    if (!m_ready) {
        m_pendingUrl = url;
        m_pendingPostData = postData;
        m_pendingHeaders = extraHeaders;
        return;
    }
#ifdef KX2_HAVE_WEBENGINE
    if (QWebEngineView* view = ChromeBrowser()) {
        if (postData.isEmpty()) {
            view->load(QUrl(url));
        } else {
            QWebEngineHttpRequest request(QUrl(url), QWebEngineHttpRequest::Post);
            request.setPostData(rt::stringToAnsi(postData));
            for (const auto& [name, value] : ParseExtraHeaders(extraHeaders))
                request.setHeader(name, value);
            view->load(request);
        }
    }
#endif
    m_pendingUrl.clear();
    m_pendingPostData.clear();
    m_pendingHeaders.clear();
}

void TChromeView::Navigate(const QString& url, const QString& postData,
                           const QString& extraHeaders) {
    // Form posts are URL-encoded ASCII: one byte per character.
    if (m_ie)
        m_ie->Navigate(QUrl(url), postData.toLatin1(), extraHeaders);
    m_pendingUrl.clear();
    m_pendingPostData.clear();
    m_pendingHeaders.clear();
}

bool TChromeView::ExecuteJS(QObject*, const QString& code) {
    switch (m_core) {
        case bcIE:
            return false;  // the plain view has no script engine: the call cannot go through
        case bcChrome:
#ifdef KX2_HAVE_WEBENGINE
            if (m_ready && ChromeBrowser() && ChromeBrowser()->page()) {
                ChromeBrowser()->page()->runJavaScript(code);
                return true;
            }
#endif
            return false;
        case bcUndefine:
            break;
    }
    return false;
}

QString TChromeView::GetLocationURL() const {
    if (m_core == bcIE)
        return m_ie->LocationURL();
#ifdef KX2_HAVE_WEBENGINE
    if (m_core == bcChrome && ChromeBrowser())
        return ChromeBrowser()->url().toString();
#endif
    return QString();
}

void TChromeView::GoBack() {
    if (m_core == bcIE) {
        m_ie->GoBack();
        return;
    }
#ifdef KX2_HAVE_WEBENGINE
    if (m_core == bcChrome && ChromeBrowser() && ChromeBrowser()->history()->canGoBack())
        ChromeBrowser()->back();
#endif
}

void TChromeView::GoForward() {
    if (m_core == bcIE) {
        m_ie->GoForward();
        return;
    }
#ifdef KX2_HAVE_WEBENGINE
    if (m_core == bcChrome && ChromeBrowser() && ChromeBrowser()->history()->canGoForward())
        ChromeBrowser()->forward();
#endif
}

QString TChromeView::GetInitChromiumLastMessage() const {
    return FChromiumLastMessage.isEmpty() ? BrowserMessage : FChromiumLastMessage;
}

QWidget* TChromeView::PopupWindow(const QString& url) {
    auto* form = new QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    form->setObjectName(QStringLiteral("PopupWindow"));
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->setWindowIcon(QApplication::windowIcon());
    form->resize(width(), height());
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), form->size());
        frame.moveCenter(screen->availableGeometry().center());
        form->move(frame.topLeft());
    }
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* view = new TChromeView(form);
    layout->addWidget(view);
    view->InitBrowser();
    view->OpenURL(url);
    form->show();
    form->raise();
    form->activateWindow();
    return form;
}

void TChromeView::CloseBrowser() {
    try {
        if (!m_created) {
            m_closed = true;
            if (OnBrowserClose)
                OnBrowserClose(this);
            return;
        }
        if (m_closing)
            return;
        m_closing = true;
        // Deleting the view closes its page at once; the engine finishes the renderer's
        // shutdown on its own, so there is nothing left to wait for.
        if (m_browser) {
            m_browser->disconnect(this);
            delete m_browser;
            m_browser = nullptr;
        }
        m_closed = true;
    } catch (...) {
        return;
    }
    OnBrowserCreated = nullptr;
    OnAfterCreated = nullptr;
    OnBrowserClose = nullptr;
    OnLoadStart = nullptr;
    OnLoadEnd = nullptr;
    OnLoadError = nullptr;
    OnPopupCustomWindow = nullptr;
    OnLoadingProgressChange = nullptr;
    OnTitleChange = nullptr;
}

void TChromeView::post(Message message) {
    QCoreApplication::postEvent(this, new QEvent(QEvent::Type(int(QEvent::User) + int(message))));
}

bool TChromeView::event(QEvent* e) {
    const int message = e->type() - QEvent::User;
    if (message >= WM_POPUP && message <= WM_TITLE) {
        handleMessage(Message(message));
        return true;
    }
    return QWidget::event(e);
}

void TChromeView::handleMessage(Message message) {
    switch (message) {
        case WM_POPUP:
            deliverPopup();
            break;
        case WM_AFTERCREATED:
            if (OnAfterCreated)
                OnAfterCreated(this);
            break;
        case WM_LOADSTART:
            if (OnLoadStart)
                OnLoadStart(this);
            break;
        case WM_LOADEND:
            if (OnLoadEnd)
                OnLoadEnd(this);
            break;
        case WM_LOADERROR:
            if (OnLoadError)
                OnLoadError(this);
            break;
        case WM_PROGRESS:
            deliverProgress();
            break;
        case WM_TITLE:
            deliverTitles();
            break;
    }
}

void TChromeView::deliverProgress() {
    {
        QMutexLocker lock(&m_lock);
        m_progressOut += m_progressIn;
        m_progressIn.clear();
    }
    const QList<double> values = std::exchange(m_progressOut, {});
    for (double value : values) {
        if (OnLoadingProgressChange)
            OnLoadingProgressChange(this, value, 1.0);
    }
}

void TChromeView::deliverTitles() {
    {
        QMutexLocker lock(&m_lock);
        m_titlesOut += m_titlesIn;
        m_titlesIn.clear();
    }
    const QList<QString> titles = std::exchange(m_titlesOut, {});
    for (const QString& title : titles) {
        if (OnTitleChange)
            OnTitleChange(this, title);
    }
}

void TChromeView::deliverPopup() {
    QString url;
    {
        QMutexLocker lock(&m_lock);
        url = m_popupUrl;
    }
    switch (PopupMode) {
        case bpmDefault:
            OpenURL(url);
            break;
        case bpmPopupWindow:
            PopupWindow(url);
            break;
        case bpmCustom:
            if (OnPopupCustomWindow)
                OnPopupCustomWindow(this, url);
            break;
    }
}
