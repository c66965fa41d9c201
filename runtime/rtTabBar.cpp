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
        painter.save();
        OnDrawTab(painter, i, tabRect(i), i == currentIndex());
        painter.restore();
    }
}

TOwnerDrawTabWidget::TOwnerDrawTabWidget(QWidget* parent)
    : QTabWidget(parent), m_bar(new TOwnerDrawTabBar(this)) {
    setTabBar(m_bar);
}

}  // namespace rt
