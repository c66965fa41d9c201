/*
 * Lays out ten preset buttons and routes each click through one handler, which reads the quantity
 * back from the button's current caption, so changing the captions with setBtnCaption also changes
 * what a click reports.
 */
#include "BtnGroupBox.h"

#include "QuantityEdit.h"
#include "eButton.h"

#include "rtStringList.h"

TBtnGroupBox::TBtnGroupBox(QWidget* owner) : QGroupBox(owner) {
    const int width = 65, height = 25, gap = 3;
    for (int i = 0; i < 10; ++i) {
        auto* button = new Fennick::TeButton(this);
        button->setObjectName(QStringLiteral("Btn%1").arg(i + 1));
        const int row = i / 5, col = i % 5;
        button->setGeometry(8 + col * (width + gap), 10 + row * (height + gap), width, height);
        connect(button, &QPushButton::clicked, this, [this, button] { ButtonClick(button); });
        m_buttons << button;
    }
    // QRect::right() and bottom() lie one pixel inside the true edge, hence the + 1 before the 8
    // pixel margin: 344 + 1 + 8 = 353 wide and 62 + 1 + 8 = 71 high.
    const QRect last = m_buttons.last()->geometry();
    setFixedSize(last.right() + 1 + 8, last.bottom() + 1 + 8);
}

int TBtnGroupBox::getQty(const QString& caption) {
    int quantity = 0;
    // A caption that does not parse gives 0, which ButtonClick drops without reporting.
    return ParsePresetQuantity(caption, quantity) ? quantity : 0;
}

void TBtnGroupBox::ButtonClick(Fennick::TeButton* button) {
    if (!button || !OnQuantityClick)
        return;
    const int quantity = getQty(button->text());
    if (quantity > 0)
        OnQuantityClick(this, quantity);
}

void TBtnGroupBox::setBtnCaption(const QString& text) {
    if (text.isEmpty())
        return;
    const QStringList items = rt::splitCommaText(text);
    if (items.size() != 10)
        return;
    for (int i = 0; i < 10; ++i)
        m_buttons[i]->setText(items[i]);
}

void TBtnGroupBox::UpdateCustomColor(rt::TColor fontColour, rt::TColor faceColour) {
    for (Fennick::TeButton* button : m_buttons) {
        button->SetColor(faceColour);
        button->SetFontColor(fontColour);
    }
}
