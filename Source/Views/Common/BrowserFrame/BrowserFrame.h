#pragma once

#include "ojvChromeView.h"

#include <QFrame>
#include <QPointer>
#include <QString>

// The browser view of the main program's web pages. Docking, undocking and moving a view
// to another window re-parent it; the browser (and its page) must survive that, so the
// view is only ever re-parented, never re-created, and on each re-parenting the view
// frames and forms above it are asked to lay it out again at their size.
class TEmbeddedWB : public TChromeView {
    Q_OBJECT
public:
    explicit TEmbeddedWB(QWidget* owner = nullptr);

protected:
    bool event(QEvent* e) override;

private:
    void relayoutAncestors();
};

// A frame holding one browser view: it starts the browser the first time a page is
// loaded and opens or posts pages.
class TBrowserFrame : public QFrame {
    Q_OBJECT
public:
    explicit TBrowserFrame(QWidget* owner = nullptr);
    ~TBrowserFrame() override;

    // A top-most tool window of the given size, shown without taking the focus, that loads
    // the address in a browser frame of its own; it is freed when closed.
    static QWidget* ShowToolWindow(QWidget* parent, const QString& title, const QSize& size, const QString& url);

    void LoadURL(const QString& url);
    void LoadURLByPost(const QString& url, const QString& postData, const QString& extraHeaders);
    void Update();

    TEmbeddedWB* Browser() const { return m_browser; }
    QString CurrentURL() const { return m_url; }
    bool BrowserStarted() const { return m_started; }

private:
    void startBrowser();

    QPointer<TEmbeddedWB> m_browser;
    QString m_url;
    bool m_started = false;
};
