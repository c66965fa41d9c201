#pragma once

#include "rtColor.h"

#include <QGroupBox>
#include <QList>

#include <functional>

namespace Fennick {
class TeButton;
}

// Ten buttons captioned with the preset quantities; a click reports the quantity.
class TBtnGroupBox : public QGroupBox {
    Q_OBJECT
public:
    explicit TBtnGroupBox(QWidget* owner = nullptr);

    // Exactly ten comma-text items become the captions; anything else changes nothing.
    void setBtnCaption(const QString& text);
    void UpdateCustomColor(rt::TColor fontColour, rt::TColor faceColour);
    static int getQty(const QString& caption);
    const QList<Fennick::TeButton*>& Buttons() const { return m_buttons; }

    std::function<void(QObject* sender, int quantity)> OnQuantityClick;

private:
    void ButtonClick(Fennick::TeButton* button);
    QList<Fennick::TeButton*> m_buttons;
};
