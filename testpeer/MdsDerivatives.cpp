/*
 * Turns one line of a fixture's series definition into market data for a whole futures or options
 * series: a starting image per contract, rounds of later updates, and the groups that list the
 * contracts. Both entry points check the definition before they write to the tables, then add the
 * records of the class, then loop over months or strikes. Images are text of the form
 * "id|value|id|value|", and the helpers read names, currencies, sizes and prices back out of
 * images already loaded. Order therefore matters: the underlyer's image should be in the tables
 * first, and an index's futures before its options.
 */
#include "MdsDerivatives.h"

#include "rtCodePage.h"

#include <QDate>
#include <QRegularExpression>
#include <QtMath>

namespace testpeer {

namespace {

// The usual futures month codes, January F to December Z, indexed by month - 1.
const char kFutureLetters[] = "FGHJKMNQUVXZ";
const char* const kMonthNames[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                   "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

// A contract month as the servers name it: "DEC 26".
QByteArray monthName(const QDate& month) {
    // The month must be valid, since month() of an invalid date is 0 and would index before the
    // array. The year is padded to two digits: 2005 gives "05".
    return QByteArray(kMonthNames[month.month() - 1]) + ' ' +
           QByteArray::number(month.year() % 100).rightJustified(2, '0');
}

// Splits an image into its values by id. If an id occurs twice, the later value wins, and an empty
// image gives an empty hash.
QHash<int, QByteArray> valuesOf(const QByteArray& pairs) {
    QHash<int, QByteArray> values;
    const QList<QByteArray> fields = pairs.split('|');
    // The closing bar leaves an empty last field: "3|50|" splits into three. Requiring i + 1 to be
    // in range skips it.
    for (qsizetype i = 0; i + 1 < fields.size(); i += 2)
        values.insert(fields[i].toInt(), fields[i + 1]);
    return values;
}

// Takes value 3 if it is a positive number, else value 1. Callers read 0 as "no price" and choose
// a starting level of their own.
double priceOf(const QHash<QString, QByteArray>& images, const QString& symbol) {
    const QHash<int, QByteArray> values = valuesOf(images.value(symbol));
    for (int id : {3, 1}) {
        bool ok = false;
        const double v = values.value(id).toDouble(&ok);
        if (ok && v > 0)
            return v;
    }
    return 0;
}

// Keeps the order of first insertion, and a member added again, as by a repeated definition, is
// not listed twice.
void addMember(QStringList& group, const QString& member) {
    if (!group.contains(member))
        group.append(member);
}

// Completes "2026-12" to the first of the month. The output is written even on failure, as an
// invalid date, so callers must check the result before using it.
bool parseMonth(const QString& text, QDate& month) {
    month = QDate::fromString(text + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
    return month.isValid();
}

// The year is cut to its last digit, so December 2026 gives the underlyer followed by "Z6".
// Symbols would repeat only after ten years, well beyond the 24 months a series may span.
QString futureSymbol(const QString& underlyer, const QDate& month) {
    return underlyer + QLatin1Char(kFutureLetters[month.month() - 1]) +
           QString::number(month.year() % 10);
}

QByteArray num(double v, int decimals) {
    return QByteArray::number(v, 'f', decimals);
}

// The records every class needs: the names of its box entries and of the exchange.
void addClassRecords(const QString& underlyer, const QString& exchange, MdsTables t) {
    const QByteArray und = rt::stringToAnsi(underlyer);
    QByteArray name = valuesOf(t.images.value(underlyer)).value(21);
    if (name.isEmpty())
        name = und;
    const QString ser = QStringLiteral("SER_") + underlyer;
    // Each record here is added only where none exists, so one that the fixture defined itself is
    // kept.
    if (!t.images.contains(ser))
        t.images.insert(ser, "0|" + rt::stringToAnsi(ser) + "|21|" + name + "|");
    if (!t.images.contains(exchange))
        t.images.insert(exchange, "0|" + rt::stringToAnsi(exchange) + "|21|" +
                                      rt::stringToAnsi(exchange) + "|");
    const QString mapping = exchange + u'_' + underlyer;
    // Value 26 names the code that stock options are on. Defaulting it to the underlyer gives
    // addOptionSeries something to read when the fixture names no other code.
    if (!t.images.contains(mapping))
        t.images.insert(mapping,
                        "0|" + rt::stringToAnsi(mapping) + "|21|" + und + "|26|" + und + "|");
    // The tables struct is passed by value but holds references, so this reaches the caller's
    // groups.
    addMember(t.groups[exchange], underlyer);
}

double normalCdf(double x) {
    return 0.5 * std::erfc(-x / M_SQRT2);
}

double normalPdf(double x) {
    return std::exp(-0.5 * x * x) / std::sqrt(2 * M_PI);
}

struct Quote {
    double price, delta, gamma, vega, theta;
};

// Black's model without rates: enough for a ladder whose values move sensibly.
Quote blackQuote(bool call, double s, double k, double t, double vol) {
    // Standard deviation of the log price over the period. It is divided by below, so vol and t
    // must be above zero, as must s and k for the logarithm.
    const double sd = vol * std::sqrt(t);
    const double d1 = (std::log(s / k) + 0.5 * sd * sd) / sd;
    const double d2 = d1 - sd;
    const double c = s * normalCdf(d1) - k * normalCdf(d2);
    Quote q;
    // Put-call parity without rates: the put is the call less s plus k, so at s = k both cost the
    // same.
    q.price = call ? c : c - s + k;
    q.delta = call ? normalCdf(d1) : normalCdf(d1) - 1;
    q.gamma = normalPdf(d1) / (s * sd);
    // Scaled to a change of one volatility point (0.01) rather than of 1.00.
    q.vega = s * normalPdf(d1) * std::sqrt(t) / 100;
    // Scaled from a year to one calendar day; negative, as the option loses value with time.
    q.theta = -s * normalPdf(d1) * vol / (2 * std::sqrt(t)) / 365;
    return q;
}

}  // namespace

// Expects exactly exchange, first month and count. All checks come before the first write, so a
// refused definition leaves the tables as they were.
bool addFuturesSeries(const QString& underlyer, const QString& data, MdsTables t) {
    const QStringList f = data.split(u' ', Qt::SkipEmptyParts);
    QDate first;
    bool ok = false;
    const int count = f.value(2).toInt(&ok);
    if (f.size() != 3 || !ok || count < 1 || count > 24 || !parseMonth(f[1], first))
        return false;
    const QString exchange = f[0];
    double base = priceOf(t.images, underlyer);
    if (base <= 0)
        base = 20000;
    addClassRecords(underlyer, exchange, t);
    const QHash<int, QByteArray> und = valuesOf(t.images.value(underlyer));
    QByteArray name = und.value(21);
    if (name.isEmpty())
        name = rt::stringToAnsi(underlyer);
    // What a futures server sends of every contract beside its prices: the static key, the
    // currency and contract size (the underlyer's, else an index future's HKD 50 a point), a
    // lot of one and a ladder of whole points.
    const QString ladder = QStringLiteral("SPREAD_%1_F").arg(exchange);
    // The ladder record is shared by all futures of the exchange, so a later series finds it
    // already there.
    if (!t.images.contains(ladder))
        t.images.insert(ladder, "73|999999,1|");
    const QByteArray currency = und.value(23).isEmpty() ? QByteArray("HKD") : und.value(23);
    const QByteArray size = und.value(504).isEmpty() ? QByteArray("50") : und.value(504);
    // Shared by the contracts and their calendar spreads. The text ends with a bar, as each image
    // must.
    auto staticPairs = [&](const QString& sym) {
        return "14|" + rt::stringToAnsi(sym) + "|23|" + currency + "|24|1|73|" +
               rt::stringToAnsi(ladder) + "|403|N|504|" + size + "|1500|0|1504|1|";
    };
    QStringList futures;
    QList<QDate> months;
    QStringList& own = t.groups[underlyer];
    QStringList& category = t.groups[underlyer + QStringLiteral("_F_CAT")];
    for (int i = 0; i < count; ++i) {
        const QDate month = first.addMonths(i);
        const QString sym = futureSymbol(underlyer, month);
        // The first month lies 2 points under the base and each later one 3 points higher: a base
        // of 20000 gives 19998, 20001, 20004.
        const double last = std::round(base + 3 * i - 2);
        const QByteArray head = "0|" + rt::stringToAnsi(sym) + "|20|" + rt::stringToAnsi(exchange) +
                                "|22|2|141|" + rt::stringToAnsi(underlyer) + "|";
        // Expiry dates go as the broker's feed sends them, "yyyy/mm/dd".
        const QByteArray expiry = QByteArray::number(month.year()) + '/' +
                                  QByteArray::number(month.month()).rightJustified(2, '0') + "/28";
        t.images[sym] = head + "1|" + num(last - 1, 0) + "|2|" + num(last + 1, 0) + "|3|" +
                        num(last, 0) + "|16|" + QByteArray::number(5 + i) + "|19|" +
                        QByteArray::number(7 + i) + "|17|" + QByteArray::number(8000 / (i + 1)) +
                        "|18|" + QByteArray::number(120000 / (i + 1)) + "|21|" + name + ' ' + monthName(month) + "|29|" + expiry + "|31|" +
                        num(last - 20, 0) + "|33|09:15:00|37|" + num(last + 25, 0) + "|32|" +
                        num(last - 30, 0) + "|133|" + num(last - 10, 0) + "|" + staticPairs(sym);
        QList<QByteArray>& rounds = t.updates[sym];
        // Offsets from the opening last price, not from the round before: 19998 goes to 19999,
        // 20001, 20000, 19997, 19995 and back to 19998.
        const int steps[] = {1, 3, 2, -1, -3, 0};
        for (int r = 0; r < 6; ++r) {
            const double p = last + steps[r];
            rounds.append("1|" + num(p - 1, 0) + "|2|" + num(p + 1, 0) + "|3|" + num(p, 0) +
                          "|17|" + QByteArray::number(8000 / (i + 1) + 10 * (r + 1)) +
                          "|33|09:15:" + QByteArray::number(5 * (r + 1)).rightJustified(2, '0') +
                          "|");
        }
        futures << sym;
        months << month;
        addMember(own, sym);
        addMember(category, sym);
    }
    // Calendar spreads between neighbouring months.
    for (int i = 0; i + 1 < futures.size(); ++i) {
        // Only the month letter and year digit of the far contract are kept, so a December 2026 to
        // January 2027 spread ends in "Z6/F7". A series of one month has no spreads.
        const QString far = futures[i + 1].mid(underlyer.size());
        const QString sym = futures[i] + u'/' + far;
        t.images[sym] = "0|" + rt::stringToAnsi(sym) + "|20|" + rt::stringToAnsi(exchange) +
                        "|21|" + name + ' ' + monthName(months[i]) + '/' +
                        monthName(months[i + 1]) + "|22|2|141|" + rt::stringToAnsi(underlyer) +
                        "|1|2|2|4|3|3|16|3|19|4|" + staticPairs(sym);
        // The second round returns to the prices of the image.
        t.updates[sym] = {"1|3|2|5|3|4|", "1|2|2|4|3|3|"};
        addMember(own, sym);
    }
    // The exchange's category group lists category groups, not contracts: a reader goes from the
    // exchange to the class's futures and then to the symbols.
    addMember(t.groups[exchange + QStringLiteral("_CAT")], underlyer + QStringLiteral("_F_CAT"));
    return true;
}

bool addOptionSeries(const QString& underlyer, const QString& data, MdsTables t) {
    const QStringList f = data.split(u' ', Qt::SkipEmptyParts);
    QDate expiry;
    bool ok1 = false, ok2 = false, ok3 = false;
    // The size is checked first because the fields below are read by index. The sixth field is
    // optional.
    if (f.size() < 5 || f.size() > 6 || !parseMonth(f.value(1), expiry))
        return false;
    const double first = f[2].toDouble(&ok1);
    const double step = f[3].toDouble(&ok2);
    const int count = f[4].toInt(&ok3);
    static const QRegularExpression weeklyForm(QStringLiteral("^W[0-3][0-9]$"));
    // Empty when the field is absent, which marks a monthly series.
    const QString weekly = f.value(5);
    // The count is of strikes; each gives a call and a put, so 200 strikes make 400 contracts.
    if (!ok1 || !ok2 || !ok3 || first <= 0 || step <= 0 || count < 1 || count > 200 ||
        (!weekly.isEmpty() && !weeklyForm.match(weekly).hasMatch()))
        return false;
    const QString exchange = f[0];
    addClassRecords(underlyer, exchange, t);
    const QString future = futureSymbol(underlyer, expiry);
    // Decided by what is already loaded: the future of this very month must be in the tables, or
    // the series is built as stock options.
    const bool index = t.groups.value(underlyer).contains(future) || t.images.contains(future);
    QString underlying = future;
    if (!index) {
        // Read after addClassRecords, which made sure that this record exists.
        underlying =
            QString::fromLatin1(valuesOf(t.images.value(exchange + u'_' + underlyer)).value(26));
        bool numeric = false;
        underlying.toInt(&numeric);
        // Numeric stock codes are padded to five digits to match the image's key: 700 becomes
        // "00700".
        if (numeric)
            underlying = underlying.rightJustified(5, u'0');
        if (underlying.isEmpty())
            underlying = underlyer;
    }
    double spot = priceOf(t.images, underlying);
    // Without a price the middle strike serves as spot, so the ladder has strikes on both sides:
    // first 100, step 5, count 9 gives 120.
    if (spot <= 0)
        spot = first + step * (count / 2);
    const int decimals = index ? 0 : 2;
    const double tick = index ? 1 : 0.01;
    // Taken from the month number instead of today's date, so the same definition gives the same
    // quotes on any day. It is 0.1, 0.18 or 0.26 years, never zero, as blackQuote needs.
    const double years = 0.1 + 0.08 * (expiry.month() % 3);
    const QByteArray expiryText =
        QByteArray::number(expiry.year()) + '/' +
        QByteArray::number(expiry.month()).rightJustified(2, '0') +
        (weekly.isEmpty() ? QByteArray("/28") : '/' + weekly.mid(1).toLatin1());
    // A series' contracts are named as a server names them: the underlying's name, the
    // strike, call or put and the month; the currency is the underlying's.
    const QHash<int, QByteArray> und = valuesOf(t.images.value(underlying));
    // The name falls back from the underlyer's to the underlying's and then to the bare code.
    QByteArray undName = valuesOf(t.images.value(underlyer)).value(21);
    if (undName.isEmpty())
        undName = und.value(21);
    if (undName.isEmpty())
        undName = rt::stringToAnsi(underlyer);
    const QByteArray currency = und.value(23).isEmpty() ? QByteArray("HKD") : und.value(23);
    // A contract is on what one future of the month is on (an index at HKD 50 a point), or
    // on one board lot of the stock; a stock without a lot gives its options no size.
    const QByteArray size =
        index ? (und.value(504).isEmpty() ? QByteArray("50") : und.value(504)) : und.value(24);
    // The pair brings its own closing bar, so leaving it out does not shift the ids and values
    // after it.
    const QByteArray sizePair = size.isEmpty() ? QByteArray() : "504|" + size + "|";
    QStringList& star = t.groups[underlyer + u'*'];
    QStringList& category = t.groups[underlyer + QStringLiteral("_O_CAT")];
    // Rounds to the tick but never below one: a stock option worth 0.003 is quoted at 0.01.
    auto rounded = [&](double v) { return qMax(tick, std::round(v / tick) * tick); };
    for (int i = 0; i < count; ++i) {
        const double strike = first + step * i;
        // Drops trailing zeros, so strikes read "20000" or "47.5" in the symbol; ten digits also
        // hide floating-point residue from the multiplication.
        const QString strikeText = QString::number(strike, 'g', 10);
        for (bool call : {true, false}) {
            // Calls use A to L and puts M to X by month: December is L for a call, X for a put.
            const char letter = char((call ? 'A' : 'M') + expiry.month() - 1);
            // The weekly suffix keeps a weekly contract apart from the monthly one of the same
            // strike and month.
            const QString sym = underlyer + strikeText + QLatin1Char(letter) +
                                QString::number(expiry.year() % 10) + weekly;
            // Volatility is 0.2 at the money and grows with distance on either side: spot 20000
            // and strike 22000 give about 0.238.
            const double smile = 0.2 + 0.04 * qAbs(std::log(strike / spot)) * 10;
            // Builds the moving part of both the image and the update rounds, so price, volatility
            // and greeks in one line come from the same inputs.
            auto quoteLine = [&](double s, double vol, int volume) {
                const Quote q = blackQuote(call, s, strike, years, vol);
                const double p = rounded(q.price);
                // Volatilities go as fractions (0.2150), as the feed sends them.
                const double bidVol = vol - 0.004, askVol = vol + 0.004;
                // The bid is held at one tick or more, so a contract at the minimum price of 0.01
                // shows a bid of 0.01 and an offer of 0.02.
                return "1|" + num(qMax(tick, p - tick), decimals) + "|2|" +
                       num(p + tick, decimals) + "|3|" + num(p, decimals) + "|17|" +
                       QByteArray::number(volume) + "|171|" + num(vol, 4) + "|172|" + num(vol, 4) +
                       "|173|" + num(bidVol, 4) + "|174|" + num(askVol, 4) + "|511|" +
                       num(q.delta, 3) + "|515|" + num(q.vega, 2) + "|516|" + num(q.gamma, 5) +
                       "|517|" + num(q.theta, 2) + "|";
            };
            const int typeCode = index ? (call ? 1 : 2) : (call ? 6 : 7);
            // The close in 31 and the opening last price in 3 are computed from the same spot and
            // volatility, so a contract starts the day unchanged.
            t.images[sym] = "0|" + rt::stringToAnsi(sym) + "|16|" + QByteArray::number(10 + i) +
                            "|18|" + QByteArray::number(300 + 7 * i) + "|19|" +
                            QByteArray::number(12 + i) + "|20|" + rt::stringToAnsi(exchange) +
                            "|21|" + undName + ' ' + rt::stringToAnsi(strikeText) +
                            (call ? " C " : " P ") + monthName(expiry) + "|23|" + currency +
                            "|22|3|26|" + rt::stringToAnsi(underlying) + "|27|" +
                            rt::stringToAnsi(strikeText) + "|28|" + QByteArray::number(typeCode) +
                            "|29|" + expiryText + "|141|" + rt::stringToAnsi(underlyer) + "|" +
                            sizePair + "31|" +
                            // The previous close is the series' price at the day's opening
                            // spot, so a holding is valued against it as any instrument's.
                            num(rounded(blackQuote(call, spot, strike, years, smile).price), decimals) +
                            "|" + quoteLine(spot, smile, 100 + i);
            QList<QByteArray>& rounds = t.updates[sym];
            const double moves[] = {1, 3, 2, -1, -3, 0};
            // Spot and volatility move together: a move of 3 is 3 points for an index or 0.30 for
            // a stock, with 0.006 more volatility. The last move is 0, so the final round repeats
            // the opening quote except for the volume in 17.
            for (int r = 0; r < 6; ++r)
                rounds.append(quoteLine(spot + moves[r] * tick * (index ? 1 : 10),
                                        smile + 0.002 * moves[r], 100 + i + 3 * (r + 1)));
            addMember(star, sym);
            addMember(category, sym);
        }
    }
    addMember(t.groups[exchange + QStringLiteral("_CAT")], underlyer + QStringLiteral("_O_CAT"));
    // Holds the underlyer itself, once, however many expiries are added.
    addMember(t.groups[QStringLiteral("IMPLIEDVOL_SERIES")], underlyer);
    return true;
}

}  // namespace testpeer
