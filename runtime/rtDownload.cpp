/*
 * Sends HTTP requests through Qt's network classes and reports the outcome in a DownloadResult.
 * The waiting calls all end in httpSend, which runs a local event loop until the reply, the time
 * limit or a cancel ends it, then works out which of them it was. downloadToFile writes a body
 * fetched that way to disk. httpGetAsync returns at once instead, and its two handlers share the
 * state that lets the callback run only once.
 */
#include "rtDownload.h"

#include "rtClock.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QUrl>

#include <memory>

namespace rt {

// The flag is set before the abort because aborting finishes the reply, and httpSend then reads
// the flag to tell a cancel from a network error. It is never cleared, so a cancelled object makes
// a later httpSend return at once; a new fetch needs a new object.
void DownloadCancel::cancel() {
    m_cancelled = true;
    if (m_abort)
        m_abort();
}

DownloadResult httpGet(const QString& url, int timeoutMs) {
    return httpFetch("GET", url, timeoutMs);
}

// Any https host passes, but plain http passes for the literal loopback address alone, so the name
// localhost is refused. The port is not part of host(), so a local server may use any.
bool isHttpsOrLoopback(const QString& url) {
    const QUrl address(url);
    if (!address.isValid())
        return false;
    const QString scheme = address.scheme().toLower();
    return scheme == QLatin1String("https") ||
           (scheme == QLatin1String("http") && address.host() == QLatin1String("127.0.0.1"));
}

DownloadResult httpFetch(const QByteArray& method, const QString& url, int timeoutMs,
                         DownloadCancel* cancel, const DownloadProgress& progress,
                         Redirects redirects) {
    return httpSend(method, url, QByteArray(), HttpHeaderList(), timeoutMs, cancel, progress,
                    redirects);
}

DownloadResult httpPost(const QString& url, const QByteArray& body, const HttpHeaderList& headers,
                        int timeoutMs) {
    return httpSend("POST", url, body, headers, timeoutMs, nullptr, DownloadProgress());
}

DownloadResult httpSend(const QByteArray& method, const QString& url, const QByteArray& body,
                        const HttpHeaderList& headers, int timeoutMs, DownloadCancel* cancel,
                        const DownloadProgress& progress, Redirects redirects) {
    DownloadResult result;
    if (cancel && cancel->cancelled()) {
        result.error = QStringLiteral("Cancelled");
        return result;
    }
    const QUrl address(url);
    if (!address.isValid() || address.scheme().isEmpty()) {
        result.error = QStringLiteral("Invalid URL: ") + url;
        return result;
    }
    // A line end in a header would start header lines of whoever chose the value.
    for (const auto& header : headers) {
        if (header.first.contains('\r') || header.first.contains('\n') ||
            header.second.contains('\r') || header.second.contains('\n')) {
            result.error = QStringLiteral("Invalid value of the request header %1")
                               .arg(QString::fromLatin1(header.first.left(64)).simplified());
            return result;
        }
    }
    QNetworkAccessManager manager;
    QNetworkRequest request(address);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         redirects == Redirects::Follow ? QNetworkRequest::NoLessSafeRedirectPolicy
                                                        : QNetworkRequest::ManualRedirectPolicy);
    for (const auto& header : headers)
        request.setRawHeader(header.first, header.second);
    // A method other than HEAD and POST is sent as GET, and the body goes out with POST only.
    // Declared after the manager, the reply is deleted before it, so the manager, its parent, does
    // not delete it again.
    std::unique_ptr<QNetworkReply> reply(method == "HEAD"   ? manager.head(request)
                                         : method == "POST" ? manager.post(request, body)
                                                            : manager.get(request));

    QEventLoop loop;
    bool timedOut = false;
    ClockTimer limit;
    limit.setSingleShot(true);
    limit.OnTimer = [&] {
        timedOut = true;
        loop.quit();
    };
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (progress)
        QObject::connect(reply.get(), &QNetworkReply::downloadProgress, &loop, progress);
    // The lambda refers to the local reply, so m_abort is emptied once the loop ends; otherwise a
    // later cancel() would reach a reply that no longer exists.
    if (cancel)
        cancel->m_abort = [&] { reply->abort(); };
    limit.start(timeoutMs);
    // A reply that has already finished does not emit finished again, and the loop would then run
    // until the limit.
    if (!reply->isFinished())
        loop.exec();
    limit.stop();
    if (cancel)
        cancel->m_abort = nullptr;
    if (cancel && cancel->cancelled()) {
        result.error = QStringLiteral("Cancelled");
        return result;
    }

    // A reply that finished just as the limit fired still counts: its result is read instead of a
    // timeout being reported.
    if (timedOut && !reply->isFinished()) {
        reply->abort();
        result.error = QStringLiteral("Timed out after %1 ms").arg(timeoutMs);
        return result;
    }
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.body = reply->readAll();
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid())
        result.contentLength = length.toLongLong();
    // Qt treats a status such as 404 as an error of the reply, so its own text is used. A 204 is
    // no error to Qt but fails below, because only 200 sets ok. Status and body stay filled in
    // either way.
    if (reply->error() != QNetworkReply::NoError) {
        result.error = reply->errorString();
    } else if (redirects == Redirects::Refuse && result.status >= 300 && result.status < 400) {
        result.error = QStringLiteral("HTTP status %1: redirect to %2 not followed")
                           .arg(result.status)
                           .arg(reply->header(QNetworkRequest::LocationHeader).toUrl().toString());
    } else if (result.status != 200) {
        result.error = QStringLiteral("HTTP status %1").arg(result.status);
    } else {
        result.ok = true;
    }
    return result;
}

void httpGetAsync(const QString& url, int timeoutMs, QObject* context,
                  std::function<void(const DownloadResult&)> done) {
    const QUrl address(url);
    if (!address.isValid() || address.scheme().isEmpty()) {
        DownloadResult result;
        result.error = QStringLiteral("Invalid URL: ") + url;
        QMetaObject::invokeMethod(
            context, [done = std::move(done), result] { done(result); }, Qt::QueuedConnection);
        return;
    }
    // The manager, the reply and the limit live as long as the request, under the context.
    auto* manager = new QNetworkAccessManager(context);
    QNetworkRequest request(address);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = manager->get(request);
    auto* limit = new ClockTimer(manager);
    limit->setSingleShot(true);
    // The limit and the finished handler share one function, and with it one done. It holds
    // neither itself nor the limit, so it is freed when both handlers are gone.
    auto finish = std::make_shared<std::function<void(bool)>>();
    auto ended = std::make_shared<bool>(false);
    *finish = [manager, reply, ended, done = std::move(done), timeoutMs](bool timedOut) {
        if (*ended)
            return;
        *ended = true;
        // Aborting reports the reply finished: the finished handler must be gone by then.
        QObject::disconnect(reply, nullptr, manager, nullptr);
        DownloadResult result;
        if (timedOut) {
            reply->abort();
            result.error = QStringLiteral("Timed out after %1 ms").arg(timeoutMs);
        } else {
            result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            result.body = reply->readAll();
            const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
            if (length.isValid())
                result.contentLength = length.toLongLong();
            if (reply->error() != QNetworkReply::NoError)
                result.error = reply->errorString();
            else if (result.status != 200)
                result.error = QStringLiteral("HTTP status %1").arg(result.status);
            else
                result.ok = true;
        }
        // This runs in a handler of the manager's own child, the reply or the limit, so deleting
        // the manager at once would destroy the object still calling.
        manager->deleteLater();
        done(result);
    };
    limit->OnTimer = [finish] { (*finish)(true); };
    QObject::connect(reply, &QNetworkReply::finished, manager, [finish, limit] {
        limit->stop();
        (*finish)(false);
    });
    limit->start(timeoutMs);
}

bool downloadToFile(const QString& url, const QString& path, int timeoutMs, QString* error,
                    DownloadCancel* cancel) {
    const DownloadResult result = httpFetch("GET", url, timeoutMs, cancel);
    QString why = result.error;
    if (result.ok) {
        // QSaveFile writes to a temporary file that replaces the target at commit(). If opening
        // fails or fewer bytes are written than the body holds, commit() is not reached and an
        // existing file stays as it was.
        QSaveFile file(path);
        if (file.open(QIODevice::WriteOnly) && file.write(result.body) == result.body.size() &&
            file.commit())
            return true;
        why = file.errorString();
    }
    if (error)
        *error = why;
    return false;
}

}  // namespace rt
