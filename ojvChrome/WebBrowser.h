#pragma once

#include <QByteArray>
#include <QPointer>
#include <QTextBrowser>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

// The plain HTML view the browser frame falls back to when the web engine cannot start:
// it fetches pages itself (GET, or POST with extra headers) and shows their HTML. It
// runs no scripts and opens no windows.
class TWebBrowser : public QTextBrowser {
    Q_OBJECT
public:
    explicit TWebBrowser(QWidget* parent = nullptr);

    void Navigate(const QUrl& url, const QByteArray& postData, const QString& headers);
    QString LocationURL() const { return m_location.toString(); }
    void GoBack();
    void GoForward();

signals:
    void TitleChange(const QString& title);
    void DocumentComplete(bool topLevel);
    // The page could not be fetched (no connection, an HTTP error, an unreadable file);
    // what the server sent, if anything, is shown all the same.
    void NavigateError(const QString& error);
    void ProgressChange(qint64 progress, qint64 maximum);

private:
    void load(const QUrl& url, const QByteArray& postData, const QString& headers, bool record);
    void show(const QUrl& url, const QString& html);

    QNetworkAccessManager* m_network;
    QPointer<QNetworkReply> m_reply;
    QUrl m_location;
    QList<QUrl> m_history;
    int m_historyIndex = -1;
};

// The text of a fetched page in its own character set: the charset of the Content-Type
// header, else a byte-order mark, else the charset a <meta> tag near the start names, else
// UTF-8. Big5 and GB pages of the exchanges' and brokers' sites come out as written.
QString DecodePage(const QByteArray& body, const QByteArray& contentType);

// Extra request headers as "Name: value" lines split at CR LF: lines are trimmed, empty
// ones and those without a name before ':' are dropped; the order is kept.
QList<QPair<QByteArray, QByteArray>> ParseExtraHeaders(const QString& headers);
