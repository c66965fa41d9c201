#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The addresses and form bodies the broker's web portal views send, built from plain values
// so that the bytes on the wire can be checked without a browser.
namespace portal {

// The language a portal is told, from Preference "Language" (1 English, 2 traditional,
// 3 simplified Chinese). Set D sends the stored number itself (0 when missing).
enum class CodeSet { A, B, C, D };
QString LanguageCode(CodeSet set, int language);

// A form value: in the ANSI code page, letters, digits and "-._*" kept, a blank as "+", every
// other byte as "%" and two hex digits.
QByteArray FormEncode(const QString& value);
// A value the portal expects as typed ("raw"): kept byte for byte except the three bytes a
// form decoder would read otherwise ("%", "&", "+").
QByteArray RawValue(const QString& value);

struct Field {
    QString name;
    QString value;
    bool raw = false;
};
// "name=value" pairs joined with "&", in order.
QByteArray FormBody(const QList<Field>& fields);

// The URL with one more query item: after "?" when it has no query yet, after "&" when it
// has one, and directly when it already ends with "?" or "&".
QString AppendQuery(const QString& url, const QString& item);

// Session ids and passwords go only to an https address or to this machine (127.0.0.1).
bool MayCarrySecrets(const QString& url);
// Whether two addresses name the same host (scheme and port aside).
bool SameHost(const QString& a, const QString& b);

QString XmlEscape(const QString& text);

// What the views take from the session.
struct Session {
    QString ssmHost, ssmPort, sessionId, userId, password, opFlag;
    QString memberText;  // one member user a line
    int mode = 0;        // 0 DB-Mode, 1 i-Mode, 2 AE-Mode
    int language = 0;
};

struct Position {
    QString symbol;
    double qty = 0;
};

QByteArray EIpoBody(const Session& s);
QString EIpoUrl(const QString& url);
QByteArray EStatementBody(const Session& s);
QString EStatementUrl(const QString& url);
QByteArray RiskReportBody(const QList<Position>& positions);
QString RiskReportUrl(const QString& url, int language);
QString ClosingDateUrl(const QString& url, int language, const QString& symbols);
// The order audit and message history reports: "LangID=..&UserMembers=user[,members]".
QByteArray ReportBody(const Session& s);
QString ContractDetailUrl(const QString& url, int language, const QString& series);
QByteArray MarketDataSubscriptionBody(const Session& s);
QByteArray ExternalSsoBody(const Session& s);

}  // namespace portal
