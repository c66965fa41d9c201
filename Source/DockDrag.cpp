/*
 * Turns a title bar drag into a docking action. BeginDrag undocks the window and creates the
 * guides, MoveDrag moves the window and updates the target under the cursor, and EndDrag finds the
 * guide at the drop point, docks through Drop and clears the drag. The guides last for one drag
 * and also carry the target from MoveDrag to Drop.
 */
#include "DockDrag.h"

#include "DockManipulator.h"
#include "FormChild.h"
#include "rtDocking.h"

#include <QDockWidget>

TDockDrag::TDockDrag(rt::TDockServer* server) : m_server(server) {}

TDockDrag::~TDockDrag() = default;

void TDockDrag::BeginDrag(TFormChild* host, const QPoint& globalPos, const QPoint& grab) {
    m_host = host;
    m_grab = grab;
    // m_host is set by now, so where docking is locked or impossible the window still follows the
    // cursor in MoveDrag; without guides, EndDrag docks nothing.
    if (!host || !host->DockClient() || !m_server || TFormChild::LockDocking)
        return;
    // A docked window comes off its site at once and follows the cursor from there.
    if (host->IsDocked())
        host->DockClient()->RestoreChild();
    host->OuterWindow()->move(globalPos - grab);
    m_guides = std::make_unique<TDockManipulator>(host->DockClient(), m_server);
}

void TDockDrag::findTarget(const QPoint& globalPos, QDockWidget*& window, int& panel) const {
    window = nullptr;
    panel = m_server->PanelAt(globalPos);
    if (panel < 0)
        return;
    QDockWidget* dragged = m_host ? m_host->DockClient()->DockWidget() : nullptr;
    for (QDockWidget* dock : m_server->DockedWindows(panel)) {
        if (dock == dragged || !dock->isVisible())
            continue;
        // The title band is taken as 18 pixels above the widget: the area starts that much higher
        // and is as much taller, so its bottom edge stays put.
        const QRect area(dock->mapToGlobal(QPoint(0, -18)), dock->size() + QSize(0, 18));
        if (area.contains(globalPos)) {
            window = dock;
            return;
        }
    }
}

void TDockDrag::MoveDrag(const QPoint& globalPos, Qt::KeyboardModifiers modifiers) {
    if (!m_host)
        return;
    m_host->OuterWindow()->move(globalPos - m_grab);
    if (!m_guides)
        return;
    if (modifiers & Qt::ControlModifier) {
        m_guides->Hide();
        m_guides->SetActiveStyle(TDockManipulator::GuideNone);
        return;
    }
    QDockWidget* window = nullptr;
    int panel = -1;
    findTarget(globalPos, window, panel);
    // Away from the panels the previous target is kept, and the guides stay where they were.
    if (panel >= 0)
        m_guides->SetTargetControl(window, panel, modifiers);
    m_guides->Show(255, modifiers);
    m_guides->SetActiveStyle(m_guides->FindDockStyle(globalPos));
}

void TDockDrag::EndDrag(const QPoint& globalPos, Qt::KeyboardModifiers modifiers) {
    if (m_guides) {
        const int guide = (modifiers & Qt::ControlModifier) ? int(TDockManipulator::GuideNone)
                                                            : m_guides->FindDockStyle(globalPos);
        // Drop still reads the target from the guides, so they are hidden here and destroyed only
        // afterwards.
        m_guides->Hide();
        Drop(guide);
    }
    m_guides.reset();
    m_host = nullptr;
}

void TDockDrag::Drop(int guide) {
    if (!m_host || !m_guides || guide < 0 || guide >= TDockManipulator::GuideNone)
        return;
    rt::TDockClient* client = m_host->DockClient();
    // Outer guides in their own order (left, top, right, bottom, centre) to panel indexes.
    static const int panelOfGuide[] = {0, 2, 1, 3, 4};
    if (guide < 5) {
        client->DockIntoPanel(panelOfGuide[guide], false);
        return;
    }
    // An inner guide needs a window to dock against. When the target is a panel without a window
    // under the cursor, the panel's last docked one stands in, and an empty panel is docked into
    // directly.
    QDockWidget* target = m_guides->TargetWindow();
    if (!target && m_guides->TargetPanel() >= 0) {
        const QList<QDockWidget*> docked = m_server->DockedWindows(m_guides->TargetPanel());
        if (!docked.isEmpty())
            target = docked.last();
    }
    if (!target) {
        if (m_guides->TargetPanel() >= 0)
            client->DockIntoPanel(m_guides->TargetPanel(), false);
        return;
    }
    static const Qt::DockWidgetArea sides[] = {Qt::LeftDockWidgetArea, Qt::TopDockWidgetArea,
                                               Qt::RightDockWidgetArea, Qt::BottomDockWidgetArea};
    // Guide 9 is the middle one and has no entry in sides; 5 to 8 index it from 0, so 7 docks on
    // the right.
    if (guide == 9)
        client->DockAsTab(target);
    else
        client->DockNextTo(target, sides[guide - 5]);
}
