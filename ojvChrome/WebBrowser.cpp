#include "WebBrowser.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

QList<QPair<QByteArray, QByteArray>> ParseExtraHeaders(const QString& headers) {
    QList<QPair<QByteArray, QByteArray>> pairs;
    for (const QString& raw : headers.split(QStringLiteral("\r\n"))) {
        const QString line = raw.trimmed();
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (line.isEmpty() || colon < 0)
            continue;
        const QString name = line.left(colon).trimmed();
        if (name.isEmpty())
            continue;
        pairs.append({name.toLatin1(), line.mid(colon + 1).trimmed().toLatin1()});
    }
    return pairs;
}

TWebBrowser::TWebBrowser(QWidget* parent)
    : QTextBrowser(parent), m_network(new QNetworkAccessManager(this)) {
    setOpenLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this,
            [this](const QUrl& link) { Navigate(m_location.resolved(link), {}, {}); });
}

void TWebBrowser::Navigate(const QUrl& url, const QByteArray& postData, const QString& headers) {
    load(url, postData, headers, true);
}

void TWebBrowser::GoBack() {
    if (m_historyIndex > 0)
        load(m_history[--m_historyIndex], {}, {}, false);
}

void TWebBrowser::GoForward() {
    if (m_historyIndex + 1 < m_history.size())
        load(m_history[++m_historyIndex], {}, {}, false);
}

void TWebBrowser::load(const QUrl& url, const QByteArray& postData, const QString& headers,
                       bool record) {
    if (record) {
        m_history = m_history.mid(0, m_historyIndex + 1);
        m_history.append(url);
        m_historyIndex = int(m_history.size()) - 1;
    }
    if (m_reply)
        m_reply->abort();
    if (url.isLocalFile()) {
        QFile file(url.toLocalFile());
        show(url, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
        return;
    }
    QNetworkRequest request(url);
    for (const auto& [name, value] : ParseExtraHeaders(headers))
        request.setRawHeader(name, value);
    QNetworkReply* reply =
        postData.isEmpty() ? m_network->get(request) : m_network->post(request, postData);
    m_reply = reply;
    connect(reply, &QNetworkReply::downloadProgress, this,
            [this](qint64 received, qint64 total) { emit ProgressChange(received, total); });
    connect(reply, &QNetworkReply::finished, this, [this, reply, url] {
        reply->deleteLater();
        if (reply->error() == QNetworkReply::OperationCanceledError)
            return;
        show(url, reply->readAll());
    });
}

void TWebBrowser::show(const QUrl& url, const QByteArray& html) {
    m_location = url;
    setHtml(QString::fromUtf8(html));
    emit TitleChange(documentTitle());
    emit DocumentComplete(true);
}
