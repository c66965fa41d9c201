/*
 * Both waits keep events running on the calling thread, one until a condition holds and the other
 * for a set time.
 */
#include "WaitUntil.h"

#include "rtEventLoop.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>

namespace kx2test {

bool waitUntil(const std::function<bool()>& predicate, int timeoutMs)
{
    return rt::processMessagesUntil(predicate, timeoutMs);
}

void processEventsFor(int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // Keeps the loop from spinning at full load when no events are queued.
        QThread::usleep(200);
    }
}

}  // namespace kx2test
