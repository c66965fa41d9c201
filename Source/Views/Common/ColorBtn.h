#pragma once

#include "rtColor.h"

#include <QToolButton>

#include <functional>

// A small colour-picker button: it shows its colour and, when clicked, lets the user choose
// another in the colour dialog. The colour is kept as the scheme stores it ($00BBGGRR).
class TColorBtn : public QToolButton {
    Q_OBJECT
public:
    explicit TColorBtn(QWidget* parent = nullptr);

    rt::TColor CurrentColor() const { return m_color; }
    void SetCurrentColor(rt::TColor color);

    // How a click asks for a colour: the colour dialog, or a test's answer. Returns false
    // when the user cancels.
    using Picker = std::function<bool(QWidget* parent, rt::TColor& color)>;
    static Picker SetPicker(Picker picker);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void pick();
    rt::TColor m_color = rt::clBlack;
};
