/*
 * Measures a paint by bracketing it between two paints of a one-pixel marker, with an event filter
 * adding up the regions in between.
 */
#include "PaintedRegion.h"

#include "WaitUntil.h"

#include <QEvent>
#include <QPaintEvent>
#include <QWidget>

namespace kx2test {
namespace {

struct PaintRecorder : QObject {
    QRegion painted;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(event)->region();
        // False passes the event on, so the widget still paints itself.
        return false;
    }
};

}  // namespace

std::optional<QRegion> paintedBy(QWidget* widget, const std::function<void()>& step) {
    PaintRecorder recorder;
    widget->installEventFilter(&recorder);
    // For a widget of 200 by 100 this is the pixel (199, 99).
    const QRect marker(widget->width() - 1, widget->height() - 1, 1, 1);
    const auto markerPainted = [&] { return recorder.painted.contains(marker.topLeft()); };
    widget->update(marker);
    bool came = waitUntil(markerPainted);
    // Drops what was pending before the step, and the first marker with it, so the second wait
    // cannot end on the old pixel.
    recorder.painted = QRegion();
    if (came) {
        step();
        widget->update(marker);
        came = waitUntil(markerPainted);
    }
    widget->removeEventFilter(&recorder);
    if (!came)
        return std::nullopt;
    return recorder.painted - marker;
}

}  // namespace kx2test
