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
    void ProgressChange(qint64 progress, qint64 maximum);

private:
    void load(const QUrl& url, const QByteArray& postData, const QString& headers, bool record);
    void show(const QUrl& url, const QByteArray& html);

    QNetworkAccessManager* m_network;
    QPointer<QNetworkReply> m_reply;
    QUrl m_location;
    QList<QUrl> m_history;
    int m_historyIndex = -1;
};

// Extra request headers as "Name: value" lines split at CR LF: lines are trimmed, empty
// ones and those without a name before ':' are dropped; the order is kept.
QList<QPair<QByteArray, QByteArray>> ParseExtraHeaders(const QString& headers);
