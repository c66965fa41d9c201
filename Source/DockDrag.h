#pragma once

#include "ZubCustom.h"

#include <QPoint>
#include <QPointer>

#include <memory>

class QDockWidget;
class TDockManipulator;
namespace rt {
class TDockServer;
}

// Our drag of a view window by its title bar on a docking desktop: the window follows the
// cursor, the guides show where it can land, and the guide under the cursor at the drop
// decides where it docks. Holding Ctrl shows no guides and docks nowhere.
class TDockDrag : public TCaptionDragHandler {
public:
    explicit TDockDrag(rt::TDockServer* server);
    ~TDockDrag() override;

    void BeginDrag(TFormChild* host, const QPoint& globalPos, const QPoint& grab) override;
    void MoveDrag(const QPoint& globalPos, Qt::KeyboardModifiers modifiers) override;
    void EndDrag(const QPoint& globalPos, Qt::KeyboardModifiers modifiers) override;

    TDockManipulator* Manipulator() const { return m_guides.get(); }
    // Docks the dragged window by a guide (0-9; 10 leaves it floating).
    void Drop(int guide);

private:
    // The docked window under a point (its title band included) and the panel it is in.
    void findTarget(const QPoint& globalPos, QDockWidget*& window, int& panel) const;

    QPointer<rt::TDockServer> m_server;
    QPointer<TFormChild> m_host;
    std::unique_ptr<TDockManipulator> m_guides;
    QPoint m_grab;
};
