#pragma once

#include <QAbstractButton>
#include <QApplication>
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

// Clicks a button of the window once it shows.
inline void clickWhenShown(const QString& windowName, const QString& buttonName) {
    whenShown(windowName, [buttonName](QWidget* window) {
        if (auto* button = window->findChild<QAbstractButton*>(buttonName))
            QTest::mouseClick(button, Qt::LeftButton);
    });
}

}  // namespace kx2test
