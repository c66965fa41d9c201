/*
 * Hosts a browser view in a frame and starts it on the first load, not on construction. When the
 * browser gets a new parent, it asks the surrounding frames and the window to lay out again.
 */
#include "BrowserFrame.h"

#include "FrameKx2Base.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QVBoxLayout>

TEmbeddedWB::TEmbeddedWB(QWidget* owner) : TChromeView(owner) {}

bool TEmbeddedWB::event(QEvent* e) {
    const bool handled = TChromeView::event(e);
    if (e->type() == QEvent::ParentChange)
        relayoutAncestors();
    return handled;
}

void TEmbeddedWB::relayoutAncestors() {
    // Queued, as the new parent may not have its final geometry yet: every view frame on
    // the way up lays out again, and the browser covers its form.
    for (QWidget* ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        // Each ancestor needs its own event object, since postEvent takes ownership of it.
        if (qobject_cast<TFrameKx2Base*>(ancestor) || ancestor->isWindow())
            QCoreApplication::postEvent(ancestor, new QEvent(QEvent::LayoutRequest));
    }
}

TBrowserFrame::TBrowserFrame(QWidget* owner) : QFrame(owner) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_browser = new TEmbeddedWB(this);
    m_browser->setObjectName("EmbeddedWB");
    layout->addWidget(m_browser);
}

TBrowserFrame::~TBrowserFrame() {
    // Deleted explicitly, so the browser goes with the frame even while another widget is its
    // parent and Qt's child deletion would not reach it.
    delete m_browser;
}

void TBrowserFrame::startBrowser() {
    if (m_started || !m_browser)
        return;
    // Set before InitBrowser, so a nested call returns at once and initialisation runs only once.
    m_started = true;
    m_browser->InitBrowser();
}

void TBrowserFrame::LoadURL(const QString& url) {
    startBrowser();
    if (m_browser)
        m_browser->OpenURL(url);
    // The address is recorded even when there is no browser to open it.
    m_url = url;
}

void TBrowserFrame::LoadURLByPost(const QString& url, const QString& postData,
                                  const QString& extraHeaders) {
    startBrowser();
    if (m_browser)
        m_browser->PostURL(url, postData, extraHeaders);
    m_url = url;
}

void TBrowserFrame::Update() {
    if (m_browser)
        m_browser->update();
}

QWidget* TBrowserFrame::ShowToolWindow(QWidget* parent, const QString& title, const QSize& size, const QString& url) {
    auto* window = new QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint);
    // The window deletes itself on closing, so the returned pointer is valid only until then; a
    // caller that keeps it must watch for its destruction.
    window->setAttribute(Qt::WA_DeleteOnClose);
    // Showing the window leaves the keyboard focus where the user is working.
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    window->setObjectName(QStringLiteral("AccountDetailInfo"));
    window->setWindowTitle(title);
    window->resize(size);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* browser = new TBrowserFrame(window);
    layout->addWidget(browser);
    browser->LoadURL(url);
    window->show();
    return window;
}
