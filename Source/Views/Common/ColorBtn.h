#pragma once

#include "rtColor.h"

#include <QToolButton>

#include <functional>

// A button that shows a colour and lets the user pick another. The choice goes through
// PickColor, so a test answers it as it answers the message boxes.
class TColorBtn : public QToolButton {
    Q_OBJECT
public:
    explicit TColorBtn(QWidget* parent = nullptr);

    rt::TColor Color() const { return m_color; }
    void SetColor(rt::TColor color);

    // Returns the chosen colour, or the current one when the user cancelled.
    static std::function<rt::TColor(rt::TColor current, QWidget* parent)> PickColor;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    rt::TColor m_color = rt::clBlack;
};
