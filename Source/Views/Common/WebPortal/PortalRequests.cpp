/*
 * Turns session values and positions into portal addresses and POST bodies, with functions that
 * keep no state. Text is converted to the ANSI code page and then escaped, fully by FormEncode or
 * lightly by RawValue. FormBody joins the fields and AppendQuery extends an address, while each
 * portal's own function picks the field names, their order and the set of language codes. Nothing
 * here calls MayCarrySecrets: the sender has to ask it before posting a session id or password.
 */
#include "PortalRequests.h"

#include "rtCodePage.h"

#include <QRegularExpression>

#include <cmath>
#include <QUrl>

namespace portal {

namespace {
// The text in the ANSI code page; plain ASCII, the usual case, needs no conversion.
QByteArray ansiBytes(const QString& text) {
    for (const QChar c : text)
        if (c.unicode() >= 0x80)
            return rt::stringToAnsi(text);
    return text.toLatin1();
}
}  // namespace

QString LanguageCode(CodeSet set, int language) {
    // The rows follow CodeSet A, B and C; the columns are traditional, simplified and English. D
    // has no row, so it must return before the table is indexed.
    static const char* const codes[3][3] = {
        {"CHI", "CHN", "ENG"}, {"zh-CHT", "zh-CHS", "en"}, {"zh-ZHH", "zh-CHS", "ENG"}};
    if (set == CodeSet::D)
        return QString::number(language);
    // Any number other than 2 and 3 takes the English column, also the 0 of a missing setting. Set
    // A gives "CHN" for 3 and "ENG" for 0.
    const int column = language == 2 ? 0 : language == 3 ? 1 : 2;
    return QLatin1String(codes[int(set)][column]);
}

QByteArray FormEncode(const QString& value) {
    QByteArray out;
    for (const char c : ansiBytes(value)) {
        // Where char is signed, bytes from 0x80 up are negative, and the cast keeps their hex form
        // at two digits. Encoding goes by byte, so a two-byte character gives two "%" groups. A
        // line feed becomes "%0A", its zero coming from the padding.
        const auto b = uchar(c);
        if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == '-' ||
            b == '.' || b == '_' || b == '*')
            out += char(b);
        else if (b == ' ')
            out += '+';
        else
            out += '%' + QByteArray::number(b, 16).toUpper().rightJustified(2, '0');
    }
    return out;
}

QByteArray RawValue(const QString& value) {
    const QByteArray bytes = ansiBytes(value);
    QByteArray out;
    out.reserve(bytes.size() + 16);
    for (const char c : bytes) {
        // One pass over the bytes keeps the "%" of an inserted "%26" from being escaped again.
        // "a+b&c" becomes "a%2Bb%26c", while blanks and bytes of the code page go through
        // unchanged.
        if (c == '%')
            out += "%25";
        else if (c == '&')
            out += "%26";
        else if (c == '+')
            out += "%2B";
        else
            out += c;
    }
    return out;
}

QByteArray FormBody(const QList<Field>& fields) {
    QByteArray body;
    for (const Field& f : fields) {
        // Every field writes at least its "=", so an empty body means that this is the first one.
        if (!body.isEmpty())
            body += '&';
        // The raw flag concerns the value only; the name is always form-encoded.
        body += FormEncode(f.name) + '=' + (f.raw ? RawValue(f.value) : FormEncode(f.value));
    }
    return body;
}

QString AppendQuery(const QString& url, const QString& item) {
    // The item is added as given, so the caller has to encode it beforehand.
    if (url.endsWith(u'?') || url.endsWith(u'&'))
        return url + item;
    return url + (url.contains(u'?') ? u'&' : u'?') + item;
}

bool MayCarrySecrets(const QString& url) {
    const QUrl u(url.trimmed());
    // The exception for http compares the host as text, so "localhost" does not pass. An address
    // without a scheme is refused too.
    return u.isValid() && (u.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ||
                           (u.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0 &&
                            u.host() == QLatin1String("127.0.0.1")));
}

bool SameHost(const QString& a, const QString& b) {
    const QUrl ua(a.trimmed()), ub(b.trimmed());
    // Two addresses without a host do not count as the same, although their empty hosts are equal.
    return ua.isValid() && ub.isValid() && !ua.host().isEmpty() &&
           ua.host().compare(ub.host(), Qt::CaseInsensitive) == 0;
}

QString XmlEscape(const QString& text) {
    bool plain = true;
    for (const QChar c : text)
        plain = plain && c != u'<' && c != u'>' && c != u'&' && c != u'"' && c != u'\'';
    if (plain)
        return text;
    // toHtmlEscaped leaves the apostrophe alone, so it is replaced afterwards. The other way
    // round, the "&" of "&apos;" would itself be escaped to "&amp;".
    QString out = text.toHtmlEscaped();
    out.replace(u'\'', QLatin1String("&apos;"));
    return out;
}

QByteArray EIpoBody(const Session& s) {
    // Names are spelled per portal: "Host" here is "host" in EStatementBody. Mode 0 sends "D" and
    // every other mode "A".
    return FormBody({{QStringLiteral("Host"), s.ssmHost},
                     {QStringLiteral("Port"), s.ssmPort},
                     {QStringLiteral("Session"), s.sessionId},
                     {QStringLiteral("UserCode"), s.userId},
                     {QStringLiteral("Lang"), LanguageCode(CodeSet::A, s.language)},
                     {QStringLiteral("Mode"), s.mode == 0 ? QStringLiteral("D") : QStringLiteral("A"), true},
                     {QStringLiteral("Auto"), QStringLiteral("True"), true},
                     {QStringLiteral("opFlag"), s.opFlag}});
}

QString EIpoUrl(const QString& url) {
    // Trimmed first because AppendQuery decides by the last character, which a trailing blank
    // would hide.
    return AppendQuery(url.trimmed(), QStringLiteral("Check=1"));
}

QByteArray EStatementBody(const Session& s) {
    return FormBody({{QStringLiteral("host"), s.ssmHost},
                     {QStringLiteral("port"), s.ssmPort},
                     {QStringLiteral("session"), s.sessionId},
                     {QStringLiteral("acct"), s.userId},
                     {QStringLiteral("culture"), LanguageCode(CodeSet::B, s.language)}});
}

QString EStatementUrl(const QString& url) {
    return AppendQuery(url.trimmed(), QStringLiteral("Check=1"));
}

namespace {
// General format with up to 15 significant digits; whole quantities, the usual case, the
// short way.
QString quantityText(double qty) {
    // Below 1e15 a whole number fits qint64 and prints without an exponent. Infinity and NaN fail
    // these tests, and negative zero is kept out because the cast would drop its sign.
    if (qty == std::trunc(qty) && std::fabs(qty) < 1e15 && !(qty == 0 && std::signbit(qty)))
        return QString::number(qint64(qty));
    return QString::number(qty, 'g', 15);
}
}  // namespace

QByteArray RiskReportBody(const QList<Position>& positions) {
    QString data;
    data.reserve(16 + positions.size() * 48);
    data += QLatin1String("<data>");
    for (const Position& p : positions) {
        data += QLatin1String("<p><symbol>");
        data += XmlEscape(p.symbol);
        data += QLatin1String("</symbol><qty>");
        data += quantityText(p.qty);
        data += QLatin1String("</qty></p>");
    }
    data += QLatin1String("</data>");
    // The two escapes stack: a symbol "A&B" is "A&amp;B" in the XML and "A%26amp;B" in the body,
    // so form decoding gives the XML back intact. An empty list still sends "<data></data>".
    return "symbols=" + RawValue(data);
}

QString RiskReportUrl(const QString& url, int language) {
    return AppendQuery(url.trimmed(), QStringLiteral("currentculture=") +
                                          QString::fromLatin1(FormEncode(LanguageCode(CodeSet::B, language))));
}

namespace {
QString cultureAnd(const QString& url, int language, const QString& name, const QString& value) {
    // The name goes in unescaped, so it must be plain letters. The value is trimmed and encoded:
    // "A,B" becomes "A%2CB".
    return AppendQuery(url.trimmed(),
                       QStringLiteral("CurrentCulture=") +
                           QString::fromLatin1(FormEncode(LanguageCode(CodeSet::C, language))) + u'&' + name +
                           u'=' + QString::fromLatin1(FormEncode(value.trimmed())));
}
}  // namespace

QString ClosingDateUrl(const QString& url, int language, const QString& symbols) {
    return cultureAnd(url, language, QStringLiteral("ExpireSymbolList"), symbols);
}

QString ContractDetailUrl(const QString& url, int language, const QString& series) {
    return cultureAnd(url, language, QStringLiteral("Series"), series);
}

QByteArray ReportBody(const Session& s) {
    QString members = s.userId;
    QStringList lines = s.memberText.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")), Qt::SkipEmptyParts);
    for (QString& line : lines)
        line = line.trimmed();
    // A line of blanks becomes empty only through the trim, after the split has dropped the empty
    // ones, hence this second step. User "u1" with the lines "a", " " and "b" gives "u1,a,b".
    lines.removeAll(QString());
    if (!lines.isEmpty())
        members += u',' + lines.join(u',');
    return "LangID=" + FormEncode(LanguageCode(CodeSet::D, s.language)) + "&UserMembers=" + FormEncode(members);
}

QByteArray MarketDataSubscriptionBody(const Session& s) {
    // The body holds the password, so it has to be posted with carriesSecrets set. The user id
    // goes out twice, and only mode 1 sends "0" for IsUser.
    return FormBody({{QStringLiteral("Account"), s.userId},
                     {QStringLiteral("CurrentCulture"), LanguageCode(CodeSet::C, s.language)},
                     {QStringLiteral("LoginID"), s.userId},
                     {QStringLiteral("Password"), s.password},
                     {QStringLiteral("IsUser"), s.mode == 1 ? QStringLiteral("0") : QStringLiteral("1"), true}});
}

QByteArray ExternalSsoBody(const Session& s) {
    return FormBody({{QStringLiteral("SessionKey"), s.sessionId}, {QStringLiteral("Account"), s.userId}});
}

}  // namespace portal
