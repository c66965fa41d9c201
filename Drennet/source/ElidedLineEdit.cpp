#include "ElidedLineEdit.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

namespace {
// The room a line edit leaves between its contents' edge and its text.
constexpr int kTextMargin = 2;
}  // namespace

TElidedLineEdit::TElidedLineEdit(QWidget* parent) : QLineEdit(parent) {
    connect(this, &QLineEdit::textChanged, this, [this] { renewToolTip(); });
}

QRect TElidedLineEdit::textRoom() const {
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    return style()
        ->subElementRect(QStyle::SE_LineEditContents, &panel, this)
        .marginsRemoved(textMargins())
        .adjusted(kTextMargin, 0, -kTextMargin, 0);
}

bool TElidedLineEdit::fits() const {
    return fontMetrics().horizontalAdvance(text()) <= textRoom().width();
}

QString TElidedLineEdit::shownText() const {
    return fontMetrics().elidedText(text(), Qt::ElideRight, textRoom().width());
}

void TElidedLineEdit::renewToolTip() {
    setToolTip(fits() ? QString() : text());
}

void TElidedLineEdit::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    renewToolTip();
}

void TElidedLineEdit::paintEvent(QPaintEvent* event) {
    if (hasFocus() || fits()) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &painter, this);
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                                   QPalette::Text));
    painter.drawText(textRoom(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     shownText());
}
