/*
 * Hands the painting of each visible tab to OnDrawTab when a handler is set, and leaves it to
 * QTabBar otherwise. In button style tabSizeHint widens each tab by ButtonGap and buttonRect takes
 * the same amount off again.
 */
#include "rtTabBar.h"

#include <QPainter>

namespace rt {

void TOwnerDrawTabBar::paintEvent(QPaintEvent* event) {
    if (!OnDrawTab) {
        QTabBar::paintEvent(event);
        return;
    }
    QPainter painter(this);
    for (int i = 0; i < count(); ++i) {
        if (!isTabVisible(i))
            continue;
        // Saved and restored around each call, so a pen, font or clip set for one tab does not
        // reach the next.
        painter.save();
        OnDrawTab(painter, i, buttonRect(i), i == currentIndex());
        painter.restore();
    }
}

void TOwnerDrawTabBar::setButtonStyle(bool on) {
    if (on == m_buttonStyle)
        return;
    m_buttonStyle = on;
    setDrawBase(!on);
    // The tab sizes change with the gap.
    setIconSize(iconSize());
    updateGeometry();
    update();
}

QRect TOwnerDrawTabBar::buttonRect(int index) const {
    const QRect rect = tabRect(index);
    return m_buttonStyle ? rect.adjusted(0, 0, -ButtonGap, 0) : rect;
}

QSize TOwnerDrawTabBar::tabSizeHint(int index) const {
    QSize size = QTabBar::tabSizeHint(index);
    if (m_buttonStyle)
        size.rwidth() += ButtonGap;
    return size;
}

TOwnerDrawTabWidget::TOwnerDrawTabWidget(QWidget* parent)
    : QTabWidget(parent), m_bar(new TOwnerDrawTabBar(this)) {
    setTabBar(m_bar);
}

}  // namespace rt
