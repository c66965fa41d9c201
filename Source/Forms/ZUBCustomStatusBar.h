#pragma once

#include <QStatusBar>

#include <functional>

// The program's status bar: it paints its whole background in its own colour (the palette's
// window colour) itself, so no default erase shows through between the panels.
class TZUBCustomStatusBar : public QStatusBar {
    Q_OBJECT
public:
    using QStatusBar::QStatusBar;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The status bar the views declare: the custom one with the owner-drawn panel event.
class TStatusBar : public TZUBCustomStatusBar {
    Q_OBJECT
public:
    using TZUBCustomStatusBar::TZUBCustomStatusBar;
    std::function<void(TStatusBar* bar, int panel, const QRect& rect)> OnDrawPanel;
    // A click anywhere on the bar, its panels included, at the position in the bar's
    // coordinates.
    std::function<void(TStatusBar* bar, const QPoint& at)> OnClick;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};
