/*
 * Draws a button filled with its current colour and turns a click into a colour choice. The click
 * runs pick, which asks the installed picker or else Qt's colour dialog, and hands an accepted
 * answer to SetCurrentColor. The picker is one slot shared by the whole program, not one per
 * button.
 */
#include "ColorBtn.h"

#include <QColorDialog>
#include <QPainter>

namespace {

// Built on first use, so SetPicker also works during static initialisation.
TColorBtn::Picker& pickerSlot() {
    static TColorBtn::Picker picker;
    return picker;
}

}  // namespace

TColorBtn::TColorBtn(QWidget* parent) : QToolButton(parent) {
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QToolButton::clicked, this, &TColorBtn::pick);
}

void TColorBtn::SetCurrentColor(rt::TColor color) {
    if (m_color == color)
        return;
    m_color = color;
    update();
}

// The previous picker goes back to the caller to restore later; installing an empty one brings the
// dialog back.
TColorBtn::Picker TColorBtn::SetPicker(Picker picker) {
    Picker previous = std::move(pickerSlot());
    pickerSlot() = std::move(picker);
    return previous;
}

void TColorBtn::pick() {
    rt::TColor chosen = m_color;
    bool ok = false;
    if (pickerSlot()) {
        ok = pickerSlot()(this, chosen);
    } else {
        const QColor colour = QColorDialog::getColor(rt::toQColor(rt::ColorToRGB(m_color)), this);
        ok = colour.isValid();
        if (ok)
            chosen = rt::fromQColor(colour);
    }
    if (ok)
        SetCurrentColor(chosen);
}

void TColorBtn::paintEvent(QPaintEvent* event) {
    QToolButton::paintEvent(event);
    QPainter painter(this);
    const QRect swatch = rect().adjusted(4, 4, -4, -4);
    // A system colour (clBtnFace and the like) is drawn as what it stands for.
    painter.fillRect(swatch, rt::toQColor(rt::ColorToRGB(m_color)));
    painter.setPen(hasFocus() ? palette().highlight().color() : palette().dark().color());
    painter.drawRect(swatch.adjusted(0, 0, -1, -1));
}
