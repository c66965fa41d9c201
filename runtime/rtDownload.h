#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>

class QObject;

namespace rt {

// Plain HTTP(S) fetches for the few places that wait for their answer. The wait runs a local
// event loop with a time limit measured on the clock, so the GUI keeps working and the caller
// never hangs on a dead server.

struct DownloadResult {
    bool ok = false;  // a reply with status 200 arrived in time
    int status = 0;   // HTTP status, 0 when none came
    QByteArray body;
    QString error;              // why it failed, empty on success
    qint64 contentLength = -1;  // the reply's Content-Length, -1 when it gave none
};

// Whether a fetch follows the server's redirects (to an address no less safe) or takes a
// redirect as the failed reply it is (status 301, 302, ...): a caller that trusts one address
// only, as the updater does, never lets the server send it elsewhere.
enum class Redirects { Follow, Refuse };

// True for an https address, or a plain http one to 127.0.0.1 (a server on this machine);
// what a download that runs or installs what it fetches may use.
bool isHttpsOrLoopback(const QString& url);

// Told the bytes of the body received so far as they arrive, and the total the reply
// announced (-1 when it gave none).
using DownloadProgress = std::function<void(qint64 received, qint64 total)>;

// Lets a Cancel button end a fetch that is waiting: cancel() aborts it, and the fetch
// returns with the error "Cancelled".
class DownloadCancel {
public:
    void cancel();
    bool cancelled() const { return m_cancelled; }

private:
    friend DownloadResult httpSend(const QByteArray&, const QString&, const QByteArray&,
                                   const QList<QPair<QByteArray, QByteArray>>&, int,
                                   DownloadCancel*, const DownloadProgress&, Redirects);
    bool m_cancelled = false;
    std::function<void()> m_abort;
};

// One request (GET or HEAD) waited for as httpGet does.
DownloadResult httpFetch(const QByteArray& method, const QString& url, int timeoutMs,
                         DownloadCancel* cancel = nullptr,
                         const DownloadProgress& progress = DownloadProgress(),
                         Redirects redirects = Redirects::Follow);

DownloadResult httpGet(const QString& url, int timeoutMs);

using HttpHeaderList = QList<QPair<QByteArray, QByteArray>>;

// A POST of the body with the request headers given, waited for as httpGet does. The reply's
// body is kept whatever its status, so a caller can read an error the server wrote into it.
DownloadResult httpPost(const QString& url, const QByteArray& body, const HttpHeaderList& headers,
                        int timeoutMs);

// The request any of the above sends: GET, HEAD or POST (with the body).
DownloadResult httpSend(const QByteArray& method, const QString& url, const QByteArray& body,
                        const HttpHeaderList& headers, int timeoutMs, DownloadCancel* cancel,
                        const DownloadProgress& progress, Redirects redirects = Redirects::Follow);

// The same GET without waiting: done is called once, from the event loop, with the result or
// the time limit's error (the limit measured on Clock). Nothing is called when the context
// is destroyed first; the request then ends with it.
void httpGetAsync(const QString& url, int timeoutMs, QObject* context,
                  std::function<void(const DownloadResult&)> done);

// Fetches the URL into the file (replaced only when the fetch succeeded).
bool downloadToFile(const QString& url, const QString& path, int timeoutMs,
                    QString* error = nullptr, DownloadCancel* cancel = nullptr);

}  // namespace rt
