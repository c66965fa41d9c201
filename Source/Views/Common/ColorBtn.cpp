#include "ColorBtn.h"

#include <QColorDialog>
#include <QPainter>
#include <QStyleOptionToolButton>

std::function<rt::TColor(rt::TColor, QWidget*)> TColorBtn::PickColor =
    [](rt::TColor current, QWidget* parent) {
        const QColor chosen = QColorDialog::getColor(rt::toQColor(current), parent);
        return chosen.isValid() ? rt::fromQColor(chosen) : current;
    };

TColorBtn::TColorBtn(QWidget* parent) : QToolButton(parent) {
    connect(this, &QToolButton::clicked, this, [this] {
        if (PickColor)
            SetColor(PickColor(m_color, this));
    });
}

void TColorBtn::SetColor(rt::TColor color) {
    m_color = color;
    update();
}

void TColorBtn::paintEvent(QPaintEvent* event) {
    QToolButton::paintEvent(event);
    QPainter painter(this);
    const QRect swatch = rect().adjusted(4, 4, -5, -5);
    painter.fillRect(swatch, rt::toQColor(rt::ColorToRGB(m_color)));
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawRect(swatch);
}
