/*
 * Fills the page with its own colour before the base class paints; a new colour schedules a
 * repaint.
 */
#include "TabSheet.h"

#include <QPainter>

void TTabSheet::SetColor(rt::TColor color) {
    if (color == m_color)
        return;
    m_color = color;
    update();
}

void TTabSheet::paintEvent(QPaintEvent* event) {
    if (m_color != rt::clBtnFace) {
        QPainter painter(this);
        painter.fillRect(rect(), rt::toQColor(m_color));
    }
    QWidget::paintEvent(event);
}
