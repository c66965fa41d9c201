#pragma once

#include <QString>

namespace rt {

// The workstation's proxy setting for web traffic, as the program's HTTP tunnel reads it.
// On this platform it is the environment variable http_proxy (or HTTP_PROXY). The text is
// given as "host:port": a URL form ("http://[user:password@]host:port/") is reduced to its
// host and port, so that credentials never travel further; any other text is given as it
// stands. False when no proxy is named.
bool GetInternetProxy(QString& proxyText);

}  // namespace rt
