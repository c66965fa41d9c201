#include "rtDocking.h"

#include <QApplication>
#include <QDockWidget>
#include <QEvent>
#include <QLayout>
#include <QPainter>
#include <QProxyStyle>
#include <QResizeEvent>
#include <QTabBar>

namespace rt {

// The application's style, but for the dock splitters, which it fills in one colour. It is
// set on the two main windows only, which alone draw those splitters.
class TSplitterStyle : public QProxyStyle {
public:
    // A style of the application's own kind: a proxy left to choose would take the desktop's
    // default, whose other metrics would move the docked windows.
    TSplitterStyle() : QProxyStyle(QApplication::style()->name()) {}

    QColor Colour;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        if (element == PE_IndicatorDockWidgetResizeHandle && Colour.isValid()) {
            painter->fillRect(option->rect, Colour);
            return;
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
};

void TDockServer::SetSplitterColor(const QColor& colour) {
    if (!m_splitterStyle) {
        m_splitterStyle = new TSplitterStyle;
        m_splitterStyle->setParent(this);
        m_host->setStyle(m_splitterStyle);
        m_centre->setStyle(m_splitterStyle);
    }
    m_splitterStyle->Colour = colour;
    m_host->update();
    m_centre->update();
}

QColor TDockServer::SplitterColor() const {
    return m_splitterStyle ? m_splitterStyle->Colour : QColor();
}

TDockServer::TDockServer(QMainWindow* host) : QObject(host), m_host(host) {
    m_centre = new QMainWindow(host);
    // A main window always makes itself a window; the centre panel is a plain child.
    m_centre->setWindowFlags(Qt::Widget);
    m_centre->setObjectName("CentreDockPanel");
    m_centre->setDockNestingEnabled(true);
    m_centre->setDocumentMode(true);
    host->setDockNestingEnabled(true);
    host->setCentralWidget(m_centre);
    // A main window made as a child starts hidden; the centre panel shows with its host.
    m_centre->show();
}

TDockServer::Panel TDockServer::GetDockPanel(int index) const {
    Panel panel;
    panel.index = index;
    switch (index) {
    case 0: panel.window = m_host; panel.area = Qt::LeftDockWidgetArea; break;
    case 1: panel.window = m_host; panel.area = Qt::RightDockWidgetArea; break;
    case 2: panel.window = m_host; panel.area = Qt::TopDockWidgetArea; break;
    case 3: panel.window = m_host; panel.area = Qt::BottomDockWidgetArea; break;
    case 4: panel.window = m_centre; panel.area = Qt::LeftDockWidgetArea; break;
    default: panel.index = -1; break;
    }
    return panel;
}

QList<QDockWidget*> TDockServer::DockedWindows(int index) const {
    const Panel panel = GetDockPanel(index);
    QList<QDockWidget*> docks;
    if (!panel)
        return docks;
    for (QDockWidget* dock : panel.window->findChildren<QDockWidget*>(Qt::FindDirectChildrenOnly)) {
        if (dock->isFloating() || (dock->isHidden() && !dock->property("rtTabbed").toBool()))
            continue;
        // Every area of the centre window is the one centre panel.
        if (index == 4 || panel.window->dockWidgetArea(dock) == panel.area)
            docks.append(dock);
    }
    return docks;
}

QRect TDockServer::PanelScreenRect(int index) const {
    const QList<QDockWidget*> docks = DockedWindows(index);
    const QRect host(m_host->mapToGlobal(QPoint(0, 0)), m_host->size());
    if (index == 4)
        return QRect(m_centre->mapToGlobal(QPoint(0, 0)), m_centre->size());
    if (!docks.isEmpty()) {
        QRect united;
        for (QDockWidget* dock : docks)
            united |= QRect(dock->mapToGlobal(QPoint(0, 0)), dock->size());
        return united;
    }
    const int band = 24;
    switch (index) {
    case 0: return QRect(host.left(), host.top(), band, host.height());
    case 1: return QRect(host.right() - band + 1, host.top(), band, host.height());
    case 2: return QRect(host.left(), host.top(), host.width(), band);
    case 3: return QRect(host.left(), host.bottom() - band + 1, host.width(), band);
    default: return {};
    }
}

int TDockServer::PanelAt(const QPoint& screenPos) const {
    for (int index = 0; index < 4; ++index) {
        if (!DockedWindows(index).isEmpty() && PanelScreenRect(index).contains(screenPos))
            return index;
    }
    return PanelScreenRect(4).contains(screenPos) ? 4 : -1;
}

int TDockServer::PanelOf(QDockWidget* dock) const {
    if (!dock || dock->isFloating())
        return -1;
    for (int index = 0; index < 5; ++index) {
        if (DockedWindows(index).contains(dock))
            return index;
    }
    return -1;
}

QList<TDockClient*> TDockServer::Clients() const {
    QList<TDockClient*> clients;
    for (QDockWidget* dock : m_host->findChildren<QDockWidget*>()) {
        if (auto* client = dock->findChild<TDockClient*>(QString(), Qt::FindDirectChildrenOnly))
            clients.append(client);
    }
    return clients;
}

TDockClient::TDockClient(QWidget* hostWindow, TDockServer* server)
    : QObject(nullptr), m_hostWindow(hostWindow), m_server(server) {
    m_dock = new QDockWidget(server ? static_cast<QWidget*>(server->Host()) : nullptr);
    m_dock->setObjectName(hostWindow->objectName());
    SetTitle(hostWindow->windowTitle());
    // Qt's own drag is off: the title bar drives the drag so that the guides decide.
    m_dock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetFloatable);
    m_dock->setAllowedAreas(Qt::AllDockWidgetAreas);
    m_dock->setFloating(true);
    applyTitle();
    hostWindow->setWindowFlags(Qt::Widget);
    m_dock->setWidget(hostWindow);
    setParent(m_dock);
    m_dock->installEventFilter(this);
    hostWindow->installEventFilter(this);
    connect(m_dock, &QDockWidget::topLevelChanged, this, [this](bool floating) {
        applyTitle();
        limitMinimumSize(!floating);
        if (!floating)
            m_wasDocked = true;
        if (OnEndDock)
            OnEndDock();
    });
}

TDockClient::~TDockClient() = default;

namespace {

// Qt leaves a hidden widget's resize pending until it is shown, its children with it: the
// events go now, parents first, so the children's layouts see their new room.
void sendPendingResizes(QWidget* widget) {
    if (widget->testAttribute(Qt::WA_PendingResizeEvent)) {
        widget->setAttribute(Qt::WA_PendingResizeEvent, false);
        QResizeEvent event(widget->size(), widget->size());
        QCoreApplication::sendEvent(widget, &event);
    }
    for (QWidget* child : widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!child->isWindow() && !child->isHidden())
            sendPendingResizes(child);
}

}  // namespace

bool TDockClient::eventFilter(QObject* watched, QEvent* event) {
    // The event's type is read first: the watched windows send events while they are being
    // destroyed (a child removed), when the guarded dock may no longer be taken as one.
    const QEvent::Type type = event->type();
    if (type == QEvent::LayoutRequest && watched == m_hostWindow && m_dock)
        limitMinimumSize(!m_dock->isFloating());
    // A tab coming to the front gets its room before it counts as visible: it hands its
    // size on once shown, and again whenever the panel resizes it.
    if ((type == QEvent::Resize || type == QEvent::Show) && m_dock && watched == m_dock &&
        m_dock->isVisible() && !m_dock->isFloating())
        sizeTabsBehind();
    return QObject::eventFilter(watched, event);
}

void TDockClient::sizeTabsBehind() {
    // A tab behind another keeps the size it last had in front; what it saves of its views
    // (their sizes) would then depend on when it was last seen. It follows the front tab.
    // A tab behind stays visible to Qt, only covered by the one in front.
    auto* window = qobject_cast<QMainWindow*>(m_dock->parentWidget());
    if (!window || m_dock->visibleRegion().isEmpty())
        return;
    for (QDockWidget* other : window->tabifiedDockWidgets(m_dock)) {
        if (!other->visibleRegion().isEmpty() || other->isFloating() ||
            other->size() == m_dock->size())
            continue;
        other->resize(m_dock->size());
        sendPendingResizes(other);
    }
}

namespace {

// A docked view asks its panel for at most this much room. A larger one (a workspace of
// several books side by side, a pad's row of buttons) is cut at the panel's edge, as a docked
// form is, instead of pushing the desk past a 1920 x 1080 screen and every panel with it.
constexpr int kDockedMinimumWidth = 960;
constexpr int kDockedMinimumHeight = 540;

}  // namespace

void TDockClient::limitMinimumSize(bool docked) {
    QLayout* layout = m_hostWindow ? m_hostWindow->layout() : nullptr;
    if (!layout)
        return;
    const QSize wanted = layout->totalMinimumSize();
    const QSize limit(docked && wanted.width() > kDockedMinimumWidth ? kDockedMinimumWidth : 0,
                      docked && wanted.height() > kDockedMinimumHeight ? kDockedMinimumHeight : 0);
    if (limit == m_minimumLimit)
        return;
    m_minimumLimit = limit;
    // An axis set to 0 goes back to the layout, which sets it again on its next pass.
    m_hostWindow->setMinimumSize(limit);
    layout->invalidate();
}

void TDockClient::SetTitle(const QString& caption) {
    m_title = caption;
    applyTitle();
}

void TDockClient::applyTitle() {
    // Qt's dock tab bars read an ampersand as a mnemonic ("P & L" drew as "P _L"), so a docked
    // window's title doubles it; a floating one is a window of its own, whose title the
    // window manager and the task bar show as it stands.
    if (m_dock)
        m_dock->setWindowTitle(
            m_dock->isFloating() ? m_title : QString(m_title).replace(u'&', QLatin1String("&&")));
}

bool TDockClient::Floating() const {
    return !m_dock || m_dock->isFloating();
}

void TDockClient::ShowFloating() {
    if (!m_dock)
        return;
    if (!m_dock->isFloating())
        m_dock->setFloating(true);
    m_dock->show();
    m_dock->raise();
}

void TDockClient::placeIn(QMainWindow* window) {
    if (m_dock->parentWidget() != window)
        m_dock->setParent(window);
}

void TDockClient::DockIntoPanel(int panelIndex, bool asTab) {
    if (!m_dock || !m_server)
        return;
    const TDockServer::Panel panel = m_server->GetDockPanel(panelIndex);
    if (!panel)
        return;
    QList<QDockWidget*> docked = m_server->DockedWindows(panelIndex);
    docked.removeAll(m_dock.data());
    if (asTab && !docked.isEmpty()) {
        DockAsTab(docked.last());
        return;
    }
    limitMinimumSize(true);
    placeIn(panel.window);
    panel.window->addDockWidget(panel.area, m_dock);
    m_dock->setFloating(false);
    m_dock->show();
}

void TDockClient::DockNextTo(QDockWidget* target, Qt::DockWidgetArea side) {
    if (!m_dock || !target || target == m_dock)
        return;
    auto* window = qobject_cast<QMainWindow*>(target->parentWidget());
    if (!window)
        return;
    limitMinimumSize(true);
    placeIn(window);
    const Qt::Orientation orientation =
        (side == Qt::LeftDockWidgetArea || side == Qt::RightDockWidgetArea) ? Qt::Horizontal
                                                                           : Qt::Vertical;
    window->addDockWidget(window->dockWidgetArea(target), m_dock);
    m_dock->setFloating(false);
    window->splitDockWidget(target, m_dock, orientation);
    // splitDockWidget puts the new window right of or below the target; the other two
    // sides swap the pair.
    if (side == Qt::LeftDockWidgetArea || side == Qt::TopDockWidgetArea)
        window->splitDockWidget(m_dock, target, orientation);
    m_dock->show();
}

void TDockClient::DockAsTab(QDockWidget* target) {
    if (!m_dock || !target || target == m_dock)
        return;
    auto* window = qobject_cast<QMainWindow*>(target->parentWidget());
    if (!window)
        return;
    limitMinimumSize(true);
    placeIn(window);
    window->addDockWidget(window->dockWidgetArea(target), m_dock);
    // Docking lays the main window out at once: tabbed first, so that it never holds the
    // two side by side, which could make it grow to fit both and stay grown.
    window->tabifyDockWidget(target, m_dock);
    m_dock->setFloating(false);
    m_dock->setProperty("rtTabbed", true);
    target->setProperty("rtTabbed", true);
    m_dock->show();
    m_dock->raise();
}

void TDockClient::RestoreChild() {
    if (!m_dock)
        return;
    if (!m_dock->isFloating()) {
        m_dock->setFloating(true);
        m_dock->show();
    } else if (m_wasDocked && qobject_cast<QMainWindow*>(m_dock->parentWidget())) {
        m_dock->setFloating(false);
        m_dock->show();
    }
}

void TDockClient::MakeActive() {
    if (!m_dock)
        return;
    m_dock->show();
    m_dock->raise();  // selects the tab of a tabbed window
    m_dock->activateWindow();
    if (m_hostWindow)
        m_hostWindow->setFocus();
}

void TDockClient::Release() {
    if (m_dock)
        m_dock->deleteLater();
}

}  // namespace rt
