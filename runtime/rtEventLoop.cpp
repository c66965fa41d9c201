/*
 * Runs nested event loops for modal windows and bounded waits, and keeps the program-wide flag
 * that asks for the end. Setting the flag stops no loop; it takes effect where it is read.
 */
#include "rtEventLoop.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QPointer>
#include <QThread>
#include <QWidget>

namespace rt {

bool processMessagesUntil(const std::function<bool()>& done, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return done();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // processEvents leaves deferred deletions pending, so a wait for an object to be deleted
        // could run to its limit without this.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Nothing was pending: yield briefly instead of spinning a core.
        QThread::usleep(200);
    }
    return true;
}

bool runModal(QWidget* window, QEventLoop*& running) {
    window->setWindowModality(Qt::ApplicationModal);
    window->show();
    window->raise();
    window->activateWindow();
    QEventLoop loop;
    running = &loop;
    QPointer<QWidget> guard(window);
    loop.exec(QEventLoop::DialogExec);
    // `running` may be a member of the destroyed window, so it is not written on this path.
    if (!guard)
        return false;
    running = nullptr;
    return true;
}

namespace {

bool& terminatedFlag() {
    static bool terminated = false;
    return terminated;
}

}  // namespace

void terminateApplication() {
    terminatedFlag() = true;
}

bool applicationTerminated() {
    return terminatedFlag();
}

void resetApplicationTerminated() {
    terminatedFlag() = false;
}

}  // namespace rt
