#pragma once

#include <QString>

namespace testpeer {

class HttpServer;

// The broker's update server: every file of the folder (the index "update.ini", its release
// notes, the set-up) answered at "/update/<name>", as read when asked, so a demo that swaps
// the index is served the new one at once.
void bindUpdateServer(HttpServer& http, const QString& folder);

}  // namespace testpeer
