#pragma once

#include <QString>

namespace testpeer {

class HttpServer;

// The broker's update server: every file of the folder (the index "update.ini", its release
// notes, the set-up and its signature) answered at prefix + name, as read when asked, so a
// demo that swaps the index is served the new one at once.
void bindUpdateServer(HttpServer& http, const QString& folder,
                      const QString& prefix = QStringLiteral("/update/"));

}  // namespace testpeer
