/*
 * Takes the proxy from the environment, the lower-case name first, and leaves proxyText untouched
 * whenever it answers false.
 */
#include "rtInternetSettings.h"

#include <QUrl>

#include <cstdlib>

namespace rt {

bool GetInternetProxy(QString& proxyText) {
    const char* value = std::getenv("http_proxy");
    if (!value || !*value)
        value = std::getenv("HTTP_PROXY");
    if (!value || !*value)
        return false;
    const QString text = QString::fromLocal8Bit(value).trimmed();
    if (text.isEmpty())
        return false;
    // Text without "://" is not parsed, since QUrl would take "proxy" in "proxy:8080" for the
    // scheme.
    if (!text.contains(QLatin1String("://"))) {
        proxyText = text;
        return true;
    }
    const QUrl url(text);
    if (!url.isValid() || url.host().isEmpty())
        return false;
    proxyText =
        url.port() >= 0 ? url.host() + QLatin1Char(':') + QString::number(url.port()) : url.host();
    return true;
}

}  // namespace rt
