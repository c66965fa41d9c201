#pragma once

#include <QByteArray>
#include <QString>

namespace rt {

// Plain HTTP(S) fetches for the few places that wait for their answer. The wait runs a local
// event loop with a time limit measured on the clock, so the GUI keeps working and the caller
// never hangs on a dead server.

struct DownloadResult {
    bool ok = false;  // a reply with status 200 arrived in time
    int status = 0;   // HTTP status, 0 when none came
    QByteArray body;
    QString error;  // why it failed, empty on success
};

DownloadResult httpGet(const QString& url, int timeoutMs);

// Fetches the URL into the file (replaced only when the fetch succeeded).
bool downloadToFile(const QString& url, const QString& path, int timeoutMs,
                    QString* error = nullptr);

}  // namespace rt
