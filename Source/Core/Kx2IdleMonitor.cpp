#include "Kx2IdleMonitor.h"

#include "rtClock.h"

#include <QCoreApplication>
#include <QEvent>

TKx2IdleMonitor& TKx2IdleMonitor::GetInstance() {
    static TKx2IdleMonitor* monitor = new TKx2IdleMonitor(QCoreApplication::instance());
    return *monitor;
}

TKx2IdleMonitor::TKx2IdleMonitor(QObject* parent) : QObject(parent) {
    m_lastInput = rt::Clock::tickCount();
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

TKx2IdleMonitor::~TKx2IdleMonitor() {
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

qint64 TKx2IdleMonitor::IdleMs() const {
    return rt::Clock::tickCount() - m_lastInput;
}

void TKx2IdleMonitor::Touch() {
    m_lastInput = rt::Clock::tickCount();
}

bool TKx2IdleMonitor::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
        Touch();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
