#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace kx2test {

// The visible top-level window of that object name, or null.
inline QWidget* shownWindow(const QString& windowName) {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && widget->objectName() == windowName)
            return widget;
    }
    return nullptr;
}

// Waits, from the event loop (a modal window may be about to run its own), for a window
// of that name to show, then runs the action on it. Gives up after the limit.
inline void whenShown(const QString& windowName, std::function<void(QWidget*)> action,
                      int limitMs = 5000) {
    auto* timer = new QTimer;
    auto waited = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [=] {
        *waited += 10;
        if (QWidget* window = shownWindow(windowName)) {
            timer->stop();
            timer->deleteLater();
            action(window);
        } else if (*waited > limitMs) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start(10);
}

// Clicks a button of the window once it shows and the button can take the click (laid out,
// enabled): a click on a button not yet given its size would miss it. The timer it returns
// may be deleted to give up sooner.
inline QPointer<QTimer> clickWhenShown(const QString& windowName, const QString& buttonName,
                                       int limitMs = 5000) {
    auto* timer = new QTimer;
    QElapsedTimer clock;
    clock.start();
    QObject::connect(timer, &QTimer::timeout, [=] {
        QWidget* window = shownWindow(windowName);
        auto* button = window ? window->findChild<QAbstractButton*>(buttonName) : nullptr;
        if (button && button->isVisible() && button->isEnabled() && !button->rect().isEmpty()) {
            timer->stop();
            timer->deleteLater();
            QTest::mouseClick(button, Qt::LeftButton);
        } else if (clock.elapsed() > limitMs) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start(10);
    return timer;
}

}  // namespace kx2test
