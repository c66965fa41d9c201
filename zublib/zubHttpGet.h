#pragma once

#include <QByteArray>
#include <QString>

// One HTTP(S) GET that the caller waits for while the thread's event loop keeps running,
// so socket lines, timers and input are still handled during the wait.

struct zubHttpReply {
    bool finished = false;  // the request ended before the time limit
    int status = 0;         // HTTP status, 0 when none arrived
    QByteArray body;
    QByteArray contentType;
    QString error;  // empty when the transfer itself worked

    bool ok() const { return finished && error.isEmpty() && status >= 200 && status < 300; }
    // The body as text: UTF-8 when the reply says so, else the ANSI code page.
    QString text() const;
};

// timeoutMs is measured on rt::Clock on the GUI thread and in real time on any other thread;
// 0 waits as long as the transfer takes. On the time limit the request is aborted and the
// reply holds what had arrived.
zubHttpReply zubHttpGet(const QString& address, int timeoutMs);

// What a caller may ask of the wait beyond a plain time limit.
struct zubHttpOptions {
    int timeoutMs = 0;
    // Empty host: no proxy. The password only travels to the proxy, never to the log.
    QString proxyHost;
    int proxyPort = 0;
    QString proxyUser;
    QString proxyPassword;
    // While body bytes keep arriving the time limit starts again, but a body that trickles
    // in never holds the caller longer than this many time limits in all.
    int progressLimits = 0;
};
zubHttpReply zubHttpGet(const QString& address, const zubHttpOptions& options);
