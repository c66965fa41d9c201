#include "ZUBCustomStatusBar.h"

#include <QPainter>

void TZUBCustomStatusBar::paintEvent(QPaintEvent* event) {
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().color(QPalette::Window));
    }
    QStatusBar::paintEvent(event);
}
