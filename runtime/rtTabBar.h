#pragma once

#include <QTabBar>
#include <QTabWidget>

#include <functional>

class QPainter;

namespace rt {

// Tabs the owner paints: each tab's rectangle goes to OnDrawTab with the painter and
// whether it is the current tab; without a handler the style paints the tabs as usual.
class TOwnerDrawTabBar : public QTabBar {
    Q_OBJECT
public:
    using TDrawTabEvent =
        std::function<void(QPainter& painter, int index, const QRect& rect, bool active)>;

    explicit TOwnerDrawTabBar(QWidget* parent = nullptr) : QTabBar(parent) {}

    TDrawTabEvent OnDrawTab;

    // Button style: each tab is a button of the style's tab size, set apart from the next by
    // a gap the owner does not paint, and the bar draws no base line under them.
    void setButtonStyle(bool on);
    // The part of a tab's rectangle that is its button (the rectangle less the gap).
    QRect buttonRect(int index) const;
    static constexpr int ButtonGap = 3;

protected:
    void paintEvent(QPaintEvent* event) override;
    QSize tabSizeHint(int index) const override;

private:
    bool m_buttonStyle = false;
};

// A page control with owner-drawn tabs (its bar is a TOwnerDrawTabBar).
class TOwnerDrawTabWidget : public QTabWidget {
    Q_OBJECT
public:
    explicit TOwnerDrawTabWidget(QWidget* parent = nullptr);

    TOwnerDrawTabBar* OwnerDrawTabBar() const { return m_bar; }

private:
    TOwnerDrawTabBar* m_bar;
};

}  // namespace rt
