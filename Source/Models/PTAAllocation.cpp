/*
 * Splits block trades over accounts and handles the text lines around that work. The functions
 * keep no changing state: each works from its arguments and returns a result, or fills an output
 * argument and reports whether that worked. Quantity and band checks share one tolerance, and the
 * line readers share the comma splitter and number conversions of rt.
 */
#include "PTAAllocation.h"

#include "rtStringList.h"
#include "rtSysUtils.h"

#include <cmath>

namespace PTAAllocation {

namespace {

bool equal(double a, double b) {
    return std::fabs(a - b) < kEpsilon;
}

}  // namespace

std::vector<Take> SplitTrades(const std::vector<double>& tradeQuantities,
                              const std::vector<double>& targets) {
    std::vector<Take> takes;
    size_t i = 0;
    double consumed = 0;  // how much of trade i earlier accounts took
    for (size_t a = 0; a < targets.size(); ++a) {
        const double target = targets[a];
        if (target < kEpsilon)
            continue;
        double split = 0;
        // With trades of 100 and 50 and targets of 30 and 120, the first account takes 30 of trade
        // 0, and the second takes its remaining 70 and then all 50 of trade 1.
        while (i < tradeQuantities.size()) {
            const int tradeIndex = int(i);
            const double remainder = tradeQuantities[i] - consumed;
            const double need = target - split;
            double take = 0;
            // Without this case a rounding leftover would be handed on as a tiny piece of the same
            // trade.
            if (equal(remainder, need)) {
                take = need;
                consumed = 0;
                ++i;
            } else if (remainder > need) {
                take = need;
                consumed += need;
            } else {
                take = remainder;
                consumed = 0;
                ++i;
            }
            split += take;
            takes.push_back({int(a), tradeIndex, take});
            if (equal(split, target))
                break;
        }
    }
    return takes;
}

qint64 LotRoundedQuantity(double ratio, double total, int lotSize) {
    const qint64 lot = lotSize > 0 ? lotSize : 1;
    // The tolerance goes in before the cut: 0.29 * 100 comes out just under 29 in floating point
    // and would otherwise give 28.
    const qint64 whole = qint64(std::trunc(ratio * total + kEpsilon));
    return (whole / lot) * lot;
}

Band Band::Parse(const QString& text) {
    Band band;
    const QStringList items = rt::splitCommaText(text);
    if (items.size() != 2)
        return band;
    double value = 0;
    // Each side converts on its own, so one unreadable item leaves only that side at 0.
    if (rt::TryStrToFloat(items[0], value))
        band.lower = value;
    if (rt::TryStrToFloat(items[1], value))
        band.upper = value;
    return band;
}

bool Band::Contains(double price, double initial) const {
    // With an initial price of 100 and lower at 0.02, 97.99 is outside and 98 is still inside.
    if (lower > kEpsilon && price < initial - initial * lower)
        return false;
    if (upper > kEpsilon && price > initial + initial * upper)
        return false;
    return true;
}

QStringList SplitRawTradeLine(const QString& line) {
    // Blanks are hidden behind a marker while the comma splitter runs; an "&" of the line
    // is escaped first, so a field that holds the marker's own text comes back as written.
    static const QString marker = QStringLiteral("&nbsp;");
    static const QString ampersand = QStringLiteral("&amp;");
    QString protectedLine = line;
    // The ampersand goes first, or the one inside each new marker would be escaped too.
    protectedLine.replace(u'&', ampersand).replace(u' ', marker);
    QStringList fields = rt::splitCommaText(protectedLine);
    // Undone in reverse order: with the ampersand restored first, marker text written in the line
    // would turn into a blank.
    for (QString& field : fields)
        field.replace(marker, QStringLiteral(" ")).replace(ampersand, QStringLiteral("&"));
    return fields;
}

RawTradeResult ParseRawTrade(const QStringList& fields, RawTrade& trade) {
    if (fields.size() < 10)
        return RawTradeResult::TooFewFields;
    // A line with too few fields leaves the caller's trade as it was; a bad number leaves it reset
    // and partly filled.
    trade = RawTrade();
    trade.tradeNo = fields[0];
    trade.symbol = fields[1];
    double price = 0;
    if (!rt::TryStrToInt64(fields[2].trimmed(), trade.quantity) ||
        !rt::TryStrToFloat(fields[3], price) || !std::isfinite(price))
        return RawTradeResult::BadNumber;
    trade.price = price;
    int side = 0;
    trade.side = rt::TryStrToInt(fields[4].trimmed(), side) && side == 1 ? 1 : 0;
    trade.user = fields[5];
    trade.account = fields[6];
    trade.exchange = fields[7];
    trade.source = fields[8];
    trade.reference = fields[9];
    if (fields.size() > 10) {
        trade.exeTimeField = fields[10];
        trade.exeTime =
            QDateTime::fromString(fields[10].trimmed(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    return RawTradeResult::Imported;
}

bool ParseRatioLine(const QString& line, QString& account, double& ratio) {
    const QStringList fields = rt::splitCommaText(line);
    if (fields.size() < 2 || fields[0].trimmed().isEmpty())
        return false;
    // The account is written even when the ratio then fails, so read it only on true.
    account = fields[0].trimmed();
    return rt::TryStrToFloat(fields[1], ratio) && std::isfinite(ratio);
}

QString LockFailureText(const QStringList& names) {
    QString text;
    int onLine = 0;
    for (const QString& name : names) {
        if (onLine == 4) {
            text += QStringLiteral("\r\n");
            onLine = 0;
        } else if (!text.isEmpty()) {
            text += u',';
        }
        text += name;
        ++onLine;
    }
    return text;
}

QString CsvText(const QString& text) {
    QString quoted = text;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

}  // namespace PTAAllocation
