#include "zubTick.h"

#include "LineParser.h"

#include "rtCodePage.h"
#include "rtSysUtils.h"

#include <QStringList>

#include <cmath>

namespace {

constexpr double kTolerance = 0.00001;
constexpr double kOnTick = 0.000001;

}  // namespace

zubTickSize::zubTickSize(const QByteArray& line) {
    LineParser parser(line, "|", true);
    QByteArray field, id, value;
    // A market-data line: command, key, then the pairs.
    parser.Next(field);
    parser.Next(field);
    while (parser.Next(id) && parser.Next(value)) {
        if (id == "73")
            setLadder(rt::ansiToString(value));
    }
}

void zubTickSize::setLadder(const QString& text) {
    ladder.clear();
    const QStringList numbers = text.split(u',');
    for (qsizetype i = 0; i + 1 < numbers.size(); i += 2) {
        double bound = 0, tick = 0;
        if (!rt::TryStrToFloat(numbers[i], bound) || !rt::TryStrToFloat(numbers[i + 1], tick)) {
            break;
        }
        ladder.push_back({bound, tick});
    }
}

QString zubTickSize::DDSImageMessage() const {
    QStringList entries;
    for (const zubTickEntry& e : ladder) {
        entries << QString::asprintf("%.3f,%.3f", e.bound, e.tick);
    }
    return QStringLiteral("73|") + entries.join(u',') + u'|';
}

double zubTickSize::spreadOf(double x) const {
    if (ladder.empty())
        return 0;
    const size_t k = ladder.size() - 1;
    size_t i = 0;
    while (i < k && !(x <= ladder[i].bound + kTolerance))
        ++i;
    return ladder[i].tick;
}

double zubTickSize::roundtick(double x) const {
    const double t = spreadOf(x);
    if (t == 0)
        return x;
    return t * rt::RoundHalfEven(x / t);
}

bool zubTickSize::isValid(double x) const {
    if (ladder.empty())
        return false;
    const size_t k = ladder.size() - 1;
    size_t i = 0;
    while (i < k && !(x <= ladder[i].bound))
        ++i;
    if (ladder[i].tick == 0)
        return false;
    const double a = (ladder[i].bound - x) / ladder[i].tick;
    return a - std::floor(a) < kOnTick || std::ceil(a) - a < kOnTick;
}

double zubTickSize::uptick(double x, int n) const {
    if (ladder.empty() || n <= 0)
        return x;
    const int k = int(ladder.size()) - 1;
    int i = 0;
    while (i < k && !(x <= ladder[i].bound - kTolerance))
        ++i;
    // The count is kept in a double: walking back to a bound from far above it (or along a
    // ladder out of order) spends a negative number of ticks beyond any int.
    double left = n;
    double u = ladder[i].tick;
    while (i <= k && left >= 1) {
        u = ladder[i].tick;
        if (x + left * u - ladder[i].bound <= kTolerance) {
            x += left * u;
            left = 0;
        } else {
            const double m = u == 0 ? 0 : rt::RoundHalfEven((ladder[i].bound - x) / u);
            x = ladder[i].bound;
            left -= m;
            ++i;
        }
    }
    if (left >= 1)
        x += left * u;
    return x;
}

double zubTickSize::downtick(double x, int n) const {
    if (ladder.empty() || n <= 0)
        return x;
    const int k = int(ladder.size()) - 1;
    int i = 0;
    while (i < k && !(x <= ladder[i].bound + kTolerance))
        ++i;
    double left = n;
    double u = ladder[i].tick;
    while (i >= 1 && left >= 1) {
        u = ladder[i].tick;
        if (x - left * u - ladder[i - 1].bound < -kTolerance) {
            const double m = u == 0 ? 0 : rt::RoundHalfEven((x - ladder[i - 1].bound) / u);
            x = ladder[i - 1].bound;
            left -= m;
            --i;
        } else {
            x -= left * u;
            left = 0;
        }
    }
    if (left >= 1)
        x -= left * ladder[0].tick;
    return x;
}
