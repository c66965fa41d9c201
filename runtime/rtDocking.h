#pragma once

#include <QDockWidget>
#include <QList>
#include <QMainWindow>
#include <QObject>
#include <QPointer>
#include <QRect>

#include <functional>



namespace rt {

class TDockClient;

// The docking desktop on Qt's own docking. The host main window's four side areas are the
// left, right, top and bottom dock panels; its central widget is a nested main window whose
// dock areas form the centre panel, so views dock and tab there as well. Panel indexes:
// 0 left, 1 right, 2 top, 3 bottom, 4 centre.
class TDockServer : public QObject {
    Q_OBJECT
public:
    explicit TDockServer(QMainWindow* host);

    QMainWindow* Host() const { return m_host; }
    QMainWindow* Centre() const { return m_centre; }
    bool EnableDock = true;

    struct Panel {
        QMainWindow* window = nullptr;
        Qt::DockWidgetArea area = Qt::NoDockWidgetArea;
        int index = -1;
        explicit operator bool() const { return window != nullptr; }
    };
    Panel GetDockPanel(int index) const;
    // The dock widgets docked (not floating) in a panel, in the order they were added.
    QList<QDockWidget*> DockedWindows(int index) const;
    // The screen rectangle of a panel: the docked windows' united bounds, or for the centre
    // the centre window and for an empty side a strip along that edge of the host.
    QRect PanelScreenRect(int index) const;
    // The panel whose docked windows or area contain a screen point, -1 for none.
    int PanelAt(const QPoint& screenPos) const;
    int PanelOf(QDockWidget* dock) const;

    QList<TDockClient*> Clients() const;

    // The colour of the splitters between docked windows, in the host and the centre panel.
    // Drawn by a style of their own: a style sheet would put every window below them under
    // the style-sheet style, which lets the colours the views set on their controls go.
    void SetSplitterColor(const QColor& colour);
    QColor SplitterColor() const;

private:
    QMainWindow* m_host;
    QMainWindow* m_centre;
    class TSplitterStyle* m_splitterStyle = nullptr;
};

// How one host window docks: a dock widget named after the host that carries it, floating
// or docked. The side permissions are those of the hosted view.
class TDockClient : public QObject {
    Q_OBJECT
public:
    TDockClient(QWidget* hostWindow, TDockServer* server);
    ~TDockClient() override;

    QDockWidget* DockWidget() const { return m_dock; }
    QWidget* HostWindow() const { return m_hostWindow; }
    // The dock's title, shown as it stands on the tab Qt draws for it when it is tabbed.
    void SetTitle(const QString& caption);
    TDockServer* Server() const { return m_server; }

    bool EnableDock = true;
    bool LeftDock = true, RightDock = true, TopDock = true, BottomDock = true, CustomDock = true;
    bool EachOtherDock = true;

    bool Floating() const;
    // Shows the window floating at its current place.
    void ShowFloating();
    // Docks into a panel; asTab puts it as a tab of the panel's last window.
    void DockIntoPanel(int panelIndex, bool asTab);
    // Docks next to a docked window: side left, top, right or bottom, or a tab of it.
    void DockNextTo(QDockWidget* target, Qt::DockWidgetArea side);
    void DockAsTab(QDockWidget* target);
    // A docked window floats at its last floating place; a floating one that was docked
    // before goes back to its dock site.
    void RestoreChild();
    // Brings the window forward and selects its tab.
    void MakeActive();
    // Frees the dock widget too (the host window goes with it).
    void Release();

    std::function<void()> OnEndDock;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeIn(QMainWindow* window);
    // The tabs behind this one take its size, laid out as if shown.
    void sizeTabsBehind();
    void limitMinimumSize(bool docked);
    void applyTitle();

    QWidget* m_hostWindow;
    QPointer<TDockServer> m_server;
    QPointer<QDockWidget> m_dock;
    // The minimum the host window is held to while docked, 0 on an axis its layout decides.
    QSize m_minimumLimit;
    bool m_wasDocked = false;
    QString m_title;  // as it stands; the docked title doubles its ampersands for the tab
};

}  // namespace rt
