/*
 * Lays a combo box over the right edge of a line edit and keeps the text clear of it. The list
 * width drives both placeCombo, which moves the box, and SetEditRect, which sets the text margin,
 * so the two are called together when width or size changes.
 */
#include "ComboEdit.h"

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QResizeEvent>

namespace {

// The thin window border of the desktop the control was drawn for.
constexpr int kBorderHeight = 1;

}  // namespace

TComboEdit::TComboEdit(QWidget* parent) : QLineEdit(parent), m_combo(new QComboBox(this)) {
    m_combo->setObjectName(QStringLiteral("ComboBox"));
    m_combo->setEditable(false);
    m_combo->setFocusPolicy(Qt::NoFocus);
    // activated fires on the user's choice only, so setCurrentIndex from code does not reach
    // OnButtonClick.
    connect(m_combo, qOverload<int>(&QComboBox::activated), this,
            [this](int) { ButtonClickHandler(m_combo); });
    setMinimumHeight(GetMinHeight());
    SetEditRect();
}

// Hiding the box leaves the text margin alone; only a list width of 0 frees that room.
void TComboEdit::setComboVisible(bool visible) {
    m_comboVisible = visible;
    m_combo->setVisible(visible);
}

void TComboEdit::setComboWidth(int width) {
    m_comboWidth = width;
    placeCombo();
    SetEditRect();
}

int TComboEdit::GetMinHeight() const {
    const int system = QFontMetrics(QApplication::font()).height();
    const int own = fontMetrics().height();
    // With heights of 16 (system) and 20 (own): 4 + 16 / 4 + 20 + 2 = 30.
    return 4 * kBorderHeight + std::min(system, own) / 4 + own + 2;
}

void TComboEdit::ButtonClickHandler(QObject* sender) {
    if (OnButtonClick)
        OnButtonClick(sender);
}

void TComboEdit::SetEditRect() {
    QMargins margins = textMargins();
    margins.setRight(m_comboWidth + 2);
    setTextMargins(margins);
}

void TComboEdit::placeCombo() {
    // At width 200 and list width 40 the box spans 158 to 199.
    m_combo->setGeometry(width() - m_comboWidth - 2, -2, m_comboWidth + 1, height() - 3);
}

void TComboEdit::resizeEvent(QResizeEvent* event) {
    if (event->size().height() < GetMinHeight()) {
        resize(event->size().width(), GetMinHeight());
        // The corrected size brings its own resize event, which does the layout.
        return;
    }
    QLineEdit::resizeEvent(event);
    placeCombo();
    SetEditRect();
}

bool TComboEdit::isEnter(const QKeyEvent* event) {
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

void TComboEdit::keyPressEvent(QKeyEvent* event) {
    if (isEnter(event)) {
        // Enter stops here, so returnPressed is not emitted and a dialog's default button is not
        // pressed.
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TComboEdit::changeEvent(QEvent* event) {
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        setMinimumHeight(GetMinHeight());
        if (height() < GetMinHeight())
            resize(width(), GetMinHeight());
    }
}
