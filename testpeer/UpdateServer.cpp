/*
 * Registers one route for each file that lies directly in the folder at the time of the call; a
 * file added later has no route until the next call.
 */
#include "UpdateServer.h"

#include "HttpServer.h"

#include <QDir>

namespace testpeer {

void bindUpdateServer(HttpServer& http, const QString& folder, const QString& prefix) {
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files))
        http.setRouteFile(prefix + name, dir.filePath(name),
                          name.endsWith(".ini") || name.endsWith(".txt")
                              ? "text/plain; charset=utf-8"
                              : "application/octet-stream");
}

}  // namespace testpeer
