/*
 * Runs one GET to its end inside a local event loop and returns the outcome as a plain value. The
 * finished signal or a time limit ends the loop, and the code after it tells the two apart by
 * asking the reply itself. The limit runs on the runtime clock in the GUI thread and on a QTimer
 * elsewhere, and body progress may restart it. Other events of the thread are handled during the
 * wait, so callers must be ready to be entered again.
 */
#include "zubHttpGet.h"

#include "rtClock.h"
#include "rtCodePage.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>
#include <QTimer>
#include <QElapsedTimer>
#include <QUrl>

#include <algorithm>
#include <optional>

QString zubHttpReply::text() const {
    if (contentType.toLower().contains("charset=utf-8"))
        return QString::fromUtf8(body);
    return rt::ansiToString(body);
}

zubHttpReply zubHttpGet(const QString& address, int timeoutMs) {
    zubHttpOptions options;
    options.timeoutMs = timeoutMs;
    return zubHttpGet(address, options);
}

zubHttpReply zubHttpGet(const QString& address, const zubHttpOptions& options) {
    const int timeoutMs = options.timeoutMs;
    zubHttpReply result;
    QNetworkAccessManager manager;
    QNetworkRequest request{QUrl(address)};
    // Configuration and quote pages are small; a proxy of the desktop would only get in
    // the way of the broker's own addresses. Only a proxy the caller names is used.
    if (options.proxyHost.isEmpty())
        manager.setProxy(QNetworkProxy::NoProxy);
    else
        manager.setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, options.proxyHost,
                                       quint16(options.proxyPort), options.proxyUser,
                                       options.proxyPassword));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = manager.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The runtime clock and its timers belong to the GUI thread; a worker waits in real time.
    const QCoreApplication* app = QCoreApplication::instance();
    const bool guiThread = app && QThread::currentThread() == app->thread();
    // Left empty off the GUI thread; the progress handler below tests it to know which of the two
    // timers to restart.
    std::optional<rt::ClockTimer> clockLimit;
    QTimer realLimit;
    if (timeoutMs > 0 && guiThread) {
        clockLimit.emplace();
        clockLimit->setSingleShot(true);
        clockLimit->OnTimer = [&loop] { loop.quit(); };
        clockLimit->start(timeoutMs);
    } else if (timeoutMs > 0) {
        realLimit.setSingleShot(true);
        QObject::connect(&realLimit, &QTimer::timeout, &loop, &QEventLoop::quit);
        realLimit.start(timeoutMs);
    }
    // Body progress restarts the limit, up to progressLimits limits since the start.
    const qint64 started = guiThread ? rt::Clock::tickCount() : 0;
    QElapsedTimer realStart;
    realStart.start();
    if (options.progressLimits > 0 && timeoutMs > 0)
        QObject::connect(reply, &QNetworkReply::downloadProgress, &loop, [&](qint64 got, qint64) {
            // Progress without body bytes does not prolong the wait.
            if (got <= 0)
                return;
            const qint64 spent = guiThread ? rt::Clock::tickCount() - started : realStart.elapsed();
            // With a limit of 10000 ms and progressLimits 3, bytes at 12000 ms leave 18000, so a
            // full 10000 is granted. At 25000 ms only 5000 is left and granted, and from 30000 on
            // the running timer is no longer restarted.
            const qint64 left = qint64(options.progressLimits) * timeoutMs - spent;
            if (left <= 0)
                return;
            const int next = int(std::min<qint64>(timeoutMs, left));
            if (clockLimit)
                clockLimit->start(next);
            else
                realLimit.start(next);
        });
    // A reply that has already finished will not emit the signal again, so entering the loop then
    // could wait forever when no limit is set.
    if (!reply->isFinished())
        loop.exec();
    if (clockLimit)
        clockLimit->stop();
    realLimit.stop();

    result.finished = reply->isFinished();
    if (!result.finished) {
        // What has arrived is taken before abort(), which closes the reply.
        result.body = reply->readAll();
        reply->abort();
        result.error = QStringLiteral("Request timed out");
    } else {
        result.body = reply->readAll();
        if (reply->error() != QNetworkReply::NoError)
            result.error = reply->errorString();
    }
    // A missing attribute converts to 0. After a timeout the status may already be 200, yet ok()
    // stays false because finished is false.
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    // Deleted here, after the loop has returned and while the manager that is its parent and the
    // locals used by the progress handler still exist.
    delete reply;
    return result;
}
