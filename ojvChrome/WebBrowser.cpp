#include "WebBrowser.h"

#include "rtCodePage.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QStringDecoder>

namespace {

// The code page of a character-set name, 0 for a name we do not convert.
int codePageOfCharset(QByteArray name) {
    name = name.trimmed().toLower();
    static const struct {
        const char* name;
        int codePage;
    } names[] = {{"utf-8", 65001},       {"utf8", 65001},      {"big5", 950},
                 {"big5-hkscs", 950},    {"x-x-big5", 950},    {"cp950", 950},
                 {"gb2312", 936},        {"gbk", 936},         {"x-gbk", 936},
                 {"cp936", 936},         {"gb18030", 54936},   {"shift_jis", 932},
                 {"shift-jis", 932},     {"euc-kr", 949},      {"ks_c_5601-1987", 949},
                 {"windows-1252", 1252}, {"iso-8859-1", 1252}, {"us-ascii", 1252}};
    for (const auto& entry : names) {
        if (name == entry.name)
            return entry.codePage;
    }
    return 0;
}

// The charset parameter of a Content-Type value, or of a <meta> tag's content.
QByteArray charsetParameter(const QByteArray& value) {
    static const QRegularExpression charset(
        QStringLiteral("charset\\s*=\\s*[\"']?([A-Za-z0-9_:.\\-]+)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = charset.match(QString::fromLatin1(value));
    return m.hasMatch() ? m.captured(1).toLatin1() : QByteArray();
}

}  // namespace

QString DecodePage(const QByteArray& body, const QByteArray& contentType) {
    int codePage = codePageOfCharset(charsetParameter(contentType));
    if (codePage == 0) {
        if (body.startsWith("\xEF\xBB\xBF"))
            return QString::fromUtf8(body.mid(3));
        if (body.startsWith("\xFF\xFE"))
            return QStringDecoder(QStringConverter::Utf16LE).decode(body.mid(2));
        if (body.startsWith("\xFE\xFF"))
            return QStringDecoder(QStringConverter::Utf16BE).decode(body.mid(2));
        // Only the head is searched, as a browser does: the tag stands before any text.
        static const QRegularExpression meta(QStringLiteral("<meta[^>]*charset[^>]*>"),
                                             QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = meta.match(QString::fromLatin1(body.left(1024)));
        if (m.hasMatch())
            codePage = codePageOfCharset(charsetParameter(m.captured().toLatin1()));
    }
    if (codePage == 0 || codePage == 65001)
        return QString::fromUtf8(body);
    return rt::decodeCodePage(body, codePage);
}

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
        if (!file.open(QIODevice::ReadOnly)) {
            show(url, QString());
            emit NavigateError(file.errorString());
            return;
        }
        show(url, DecodePage(file.readAll(), QByteArray()));
        emit DocumentComplete(true);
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
        show(url, DecodePage(reply->readAll(), reply->rawHeader("Content-Type")));
        if (reply->error() != QNetworkReply::NoError)
            emit NavigateError(reply->errorString());
        else
            emit DocumentComplete(true);
    });
}

void TWebBrowser::show(const QUrl& url, const QString& html) {
    m_location = url;
    setHtml(html);
    emit TitleChange(documentTitle());
}
