/*
 * Lays controls out in lines from left to right, each at its size hint, and starts a new line when
 * the next one would not fit. heightForWidth and setGeometry both go through arrange, so the
 * height announced for a width matches the placement made at it. Empty items, such as hidden
 * widgets, take no space. The layout owns its items and deletes them when it is destroyed.
 */
#include "rtFlowLayout.h"

#include <QWidget>

#include <algorithm>

namespace rt {

TFlowLayout::TFlowLayout(QWidget* parent, int spacing) : QLayout(parent) {
    setContentsMargins(0, 0, 0, 0);
    setSpacing(spacing);
}

TFlowLayout::~TFlowLayout() {
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void TFlowLayout::addItem(QLayoutItem* item) {
    m_items.append(item);
}

int TFlowLayout::count() const {
    return int(m_items.size());
}

QLayoutItem* TFlowLayout::itemAt(int index) const {
    return m_items.value(index);
}

QLayoutItem* TFlowLayout::takeAt(int index) {
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

int TFlowLayout::heightForWidth(int width) const {
    return arrange(QRect(0, 0, width, 0), false);
}

void TFlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

QSize TFlowLayout::sizeHint() const {
    int width = 0, height = 0, shown = 0;
    for (const QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        width += hint.width();
        height = std::max(height, hint.height());
        ++shown;
    }
    // The hint is for a single line: two controls 40 and 60 wide with spacing 6 need 106 plus the
    // margins. The max keeps the number of gaps at 0 when nothing is shown.
    width += std::max(0, shown - 1) * spacing();
    const QMargins m = contentsMargins();
    return QSize(width + m.left() + m.right(), height + m.top() + m.bottom());
}

QSize TFlowLayout::minimumSize() const {
    QSize widest;
    for (const QLayoutItem* item : m_items)
        if (!item->isEmpty())
            widest = widest.expandedTo(item->sizeHint());
    const QMargins m = contentsMargins();
    return widest + QSize(m.left() + m.right(), m.top() + m.bottom());
}

// In a width of 100 with spacing 5 and no margins, controls 40, 50 and 30 wide and 20 high go to x
// 0, 45 and, since 100 + 30 passes the edge, 0 on a second line at y 25; the result is 45.
// QRect::right() is x + width - 1, hence the + 1 in the test.
int TFlowLayout::arrange(const QRect& rect, bool apply) const {
    const QRect area = rect.marginsRemoved(contentsMargins());
    int x = area.x(), y = area.y(), line = 0;
    for (QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        // A control that would pass the right edge starts the next line, unless it is the
        // first of its line.
        if (x > area.x() && x + hint.width() > area.right() + 1) {
            x = area.x();
            y += line + spacing();
            line = 0;
        }
        if (apply)
            item->setGeometry(QRect(QPoint(x, y), hint));
        x += hint.width() + spacing();
        line = std::max(line, hint.height());
    }
    // y began below the top margin, so subtracting rect.y() counts that margin in.
    return y + line - rect.y() + contentsMargins().bottom();
}

}  // namespace rt
