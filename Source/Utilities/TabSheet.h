#pragma once

#include "rtColor.h"

#include <QWidget>

// A page of a page control with its own background colour; with clBtnFace it draws as a
// plain page.
class TTabSheet : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    rt::TColor Color() const { return m_color; }
    void SetColor(rt::TColor color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    rt::TColor m_color = rt::clBtnFace;
};
