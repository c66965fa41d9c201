#pragma once

#include <QRegion>

#include <functional>
#include <optional>

class QWidget;

namespace kx2test {

// The region a widget paints for what a step asks of it: the widget's pending paints are
// let through first, then the step runs and a one-pixel update at the widget's bottom right
// corner follows it, so the paint that brings that pixel also brings all the step asked.
// The pixel is left out of the answer; nothing when the paints never came.
std::optional<QRegion> paintedBy(QWidget* widget, const std::function<void()>& step);

}  // namespace kx2test
