#include "ZUBCustomStatusBar.h"

#include <QMouseEvent>
#include <QPainter>

void TZUBCustomStatusBar::paintEvent(QPaintEvent* event) {
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().color(QPalette::Window));
    }
    QStatusBar::paintEvent(event);
}

void TStatusBar::mousePressEvent(QMouseEvent* event) {
    // Taken here, so the release that makes the click comes back to the bar.
    event->accept();
}

void TStatusBar::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
        OnClick)
        OnClick(this, event->position().toPoint());
}
