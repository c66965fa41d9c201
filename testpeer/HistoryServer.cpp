/*
 * Makes up price bars for instruments described in a text file and serves them as chart data over
 * an HTTP route and a line-based connection. load() reads the instruments; daily(), minutes() and
 * ticks() turn their seeded random walks into bars, the first two laying bars written out in the
 * file over them. barsFor() chooses the source, cuts it to the dates asked for and merges minutes,
 * and both reply methods format its result. Bars are generated anew for each query: the seed fixes
 * the prices, while the dates count back from the current day.
 */
#include "HistoryServer.h"

#include "rtCodePage.h"

#include <QFile>
#include <QStringList>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>

namespace testpeer {

namespace {

// A year of one or two digits is taken as 20xx: "24/3/5" and "2024/03/05" give the same day. Other
// text gives an invalid date, which barsFor() takes as no limit.
QDate dateOf(const QString& yymmdd) {
    const QStringList p = yymmdd.trimmed().split(QLatin1Char('/'));
    if (p.size() != 3)
        return {};
    int y = p[0].toInt();
    if (p[0].size() <= 2)
        y += 2000;
    return QDate(y, p[1].toInt(), p[2].toInt());
}

// For example 61.237 to 2 decimals: 6123.7 rounds to 6124, giving 61.24.
double rounded(double v, int decimals) {
    const double k = std::pow(10.0, decimals);
    return std::round(v * k) / k;
}

// One step of a seeded walk: the bar after a close.
HistoryFixture::Bar step(std::mt19937& rng, double& price, double vol, qint64 volume,
                         int decimals) {
    // The distributions are local because a normal distribution may keep a spare value between
    // calls; this way a bar depends on nothing but its arguments and the generator's state.
    std::normal_distribution<double> normal(0.0, 1.0);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    HistoryFixture::Bar b;
    b.open = rounded(price, decimals);
    // The price itself stays unrounded, so rounding errors do not add up along the walk. Its floor
    // is one smallest unit, 0.01 for 2 decimals, since it could otherwise shrink until it rounds
    // to zero.
    price = std::max(price * std::exp(vol * normal(rng)), std::pow(10.0, -decimals));
    b.close = rounded(price, decimals);
    // High starts from the larger of open and close and low from the smaller, each moved outwards
    // by at most vol / 2, so the bar encloses both. The draws for high, low and volume must stay
    // in this order, or the same seed gives other bars.
    b.high = rounded(std::max(b.open, b.close) * (1 + vol * unit(rng) / 2), decimals);
    b.low = rounded(std::min(b.open, b.close) * (1 - vol * unit(rng) / 2), decimals);
    // Between half and one and a half times the given volume.
    b.volume = qint64(double(volume) * (0.5 + unit(rng)));
    return b;
}

// A step of the walk taken back in time: the bar whose close is the price, opening where
// the walk goes next.
HistoryFixture::Bar backStep(std::mt19937& rng, double& price, double vol, qint64 volume,
                             int decimals) {
    HistoryFixture::Bar b = step(rng, price, vol, volume, decimals);
    // If the walk goes from 60 to 61, this bar opens at 61 and closes at 60, and the next call
    // makes the earlier bar that closes at 61. The bars therefore join without gaps when read
    // forwards. High and low need no change, being the same for either order of open and close.
    std::swap(b.open, b.close);
    return b;
}

// The start times of 330 minutes, 150 before the break and 180 after it; the last are 11:59 and
// 15:59.
QList<QTime> sessionMinutes() {
    QList<QTime> list;
    for (QTime t(9, 30); t < QTime(12, 0); t = t.addSecs(60))
        list << t;
    for (QTime t(13, 0); t < QTime(16, 0); t = t.addSecs(60))
        list << t;
    return list;
}

}  // namespace

// A weekend day first moves back to its Friday, then back counts weekdays: from a Sunday, 0 gives
// Friday and 1 gives Thursday. Holidays are not known here.
QDate HistoryFixture::tradingDayBack(const QDate& day, int back) {
    QDate d = day;
    while (d.dayOfWeek() > 5)
        d = d.addDays(-1);
    while (back > 0) {
        d = d.addDays(-1);
        if (d.dayOfWeek() <= 5)
            --back;
    }
    return d;
}

// The ends are exclusive, in agreement with sessionMinutes(): 12:00 and 16:00 are outside.
bool HistoryFixture::inSession(const QTime& t) {
    return (t >= QTime(9, 30) && t < QTime(12, 0)) || (t >= QTime(13, 0) && t < QTime(16, 0));
}

// A "symbol" line opens an instrument, and the lines after it belong to it until the next one. At
// the first line it cannot read, the method returns false with path, line number and reason;
// instruments read up to there remain. The error pointer may be null.
bool HistoryFixture::load(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("%1: cannot be read").arg(path);
        return false;
    }
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // Points into m_instruments. An entry is added there just at a "symbol" line, which sets this
    // pointer again at once, so it is not used after a later insertion could have moved the entry.
    Instrument* current = nullptr;
    int number = 0;
    for (QString line : lines) {
        ++number;
        const int hash = int(line.indexOf(QLatin1Char('#')));
        // A "#" starts a comment anywhere in the line, so a name cannot contain one.
        if (hash >= 0)
            line.truncate(hash);
        // simplified() also removes the carriage return that Windows line ends leave behind.
        const QStringList w = line.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (w.isEmpty())
            continue;
        const auto fail = [&](const QString& why) {
            if (error)
                *error = QStringLiteral("%1:%2: %3").arg(path).arg(number).arg(why);
            return false;
        };
        const QString& kind = w[0];
        if (kind == QLatin1String("symbol")) {
            if (w.size() < 2)
                return fail(QStringLiteral("symbol without a code"));
            // A code named a second time continues the instrument already there.
            Instrument& in = m_instruments[w[1]];
            in.symbol = w[1];
            if (w.size() >= 4 && w[2] == QLatin1String("decimals"))
                in.decimals = w[3].toInt();
            m_order << w[1];
            current = &in;
            continue;
        }
        if (!current)
            return fail(QStringLiteral("\"%1\" before the first symbol").arg(kind));
        // The word counts are part of the conditions, so a known keyword with the wrong number of
        // words ends in the error branch below. A name may have several words, which are joined
        // again by single blanks.
        if (kind == QLatin1String("name") && w.size() >= 3) {
            current->names.append({w[1], QStringList(w.mid(2)).join(QLatin1Char(' '))});
        } else if (kind == QLatin1String("error")) {
            current->error = true;
        } else if (kind == QLatin1String("empty")) {
            current->empty = true;
        } else if (kind == QLatin1String("daily") && w.size() == 7) {
            current->literals.append({kind, w[1].toInt(), QTime(), w[2].toDouble(),
                                      w[3].toDouble(), w[4].toDouble(), w[5].toDouble(),
                                      w[6].toLongLong()});
        } else if (kind == QLatin1String("minute") && w.size() == 8) {
            current->literals.append({kind, w[1].toInt(),
                                      QTime::fromString(w[2], QStringLiteral("HH:mm")),
                                      w[3].toDouble(), w[4].toDouble(), w[5].toDouble(),
                                      w[6].toDouble(), w[7].toLongLong()});
        } else if (kind == QLatin1String("walk") && w.size() >= 3) {
            // Options come as pairs of word and value in any order; those not given keep the
            // initial values of Walk.
            Instrument::Walk walk;
            walk.kind = w[1];
            walk.count = w[2].toInt();
            for (int i = 3; i + 1 < w.size(); i += 2) {
                if (w[i] == QLatin1String("seed"))
                    walk.seed = w[i + 1].toUInt();
                else if (w[i] == QLatin1String("start"))
                    walk.start = w[i + 1].toDouble();
                else if (w[i] == QLatin1String("vol"))
                    walk.vol = w[i + 1].toDouble();
                else if (w[i] == QLatin1String("volume"))
                    walk.volume = w[i + 1].toLongLong();
            }
            current->walks.append(walk);
        } else {
            return fail(QStringLiteral("cannot read \"%1\"").arg(line.trimmed()));
        }
    }
    return true;
}

// The pointer leads into the fixture's own table and is null for an unknown symbol.
const HistoryFixture::Instrument* HistoryFixture::find(const QString& symbol) const {
    const auto it = m_instruments.constFind(symbol);
    return it == m_instruments.cend() ? nullptr : &*it;
}

QList<HistoryFixture::Bar> HistoryFixture::daily(const QString& symbol, const QDateTime& now) const {
    const Instrument* in = find(symbol);
    if (!in)
        return {};
    // Keyed by date, which sorts the bars from oldest to newest and lets a later entry replace an
    // earlier one of the same day.
    std::map<QDate, Bar> bars;
    for (const Instrument::Walk& w : in->walks) {
        if (w.kind != QLatin1String("daily"))
            continue;
        // Walked back from today, so the latest bars lie near the start price.
        std::mt19937 rng(w.seed);
        double price = w.start;
        for (int back = 0; back < w.count; ++back) {
            Bar b = backStep(rng, price, w.vol, w.volume, in->decimals);
            // The walk's first bar falls on the current trading day, so the same prices move on to
            // new dates as the days pass.
            b.time = QDateTime(tradingDayBack(now.date(), back), QTime(0, 0));
            bars[b.time.date()] = b;
        }
    }
    for (const Instrument::Literal& l : in->literals)
        if (l.kind == QLatin1String("daily")) {
            const QDate d = tradingDayBack(now.date(), l.daysBack);
            // Replaces the walk's bar of that day, if there is one, without changing the bars
            // around it.
            bars[d] = Bar{QDateTime(d, QTime(0, 0)), l.o, l.h, l.l, l.c, l.v};
        }
    QList<Bar> list;
    for (const auto& [d, b] : bars)
        list << b;
    return list;
}

QList<HistoryFixture::Bar> HistoryFixture::minutes(const QString& symbol,
                                                   const QDateTime& now) const {
    const Instrument* in = find(symbol);
    if (!in)
        return {};
    std::map<QDateTime, Bar> bars;
    const QList<QTime> session = sessionMinutes();
    for (const Instrument::Walk& w : in->walks) {
        if (w.kind != QLatin1String("minute"))
            continue;
        std::mt19937 rng(w.seed);
        double price = w.start;
        // For minutes the count is in days: 2 gives 660 bars.
        for (int back = 0; back < w.count; ++back) {
            const QDate d = tradingDayBack(now.date(), back);
            // Taken from 15:59 back to 9:30, and the price carries over into the day before, so a
            // day opens where the previous one closed.
            for (auto t = session.crbegin(); t != session.crend(); ++t) {
                Bar b = backStep(rng, price, w.vol, w.volume, in->decimals);
                b.time = QDateTime(d, *t);
                bars[b.time] = b;
            }
        }
    }
    for (const Instrument::Literal& l : in->literals)
        if (l.kind == QLatin1String("minute")) {
            const QDateTime at(tradingDayBack(now.date(), l.daysBack), l.time);
            bars[at] = Bar{at, l.o, l.h, l.l, l.c, l.v};
        }
    // The whole day was generated first and is cut here, so the prices do not depend on the time
    // of the query.
    QList<Bar> list;
    // Today's bars up to the minute under way.
    for (const auto& [t, b] : bars)
        if (t <= now)
            list << b;
    return list;
}

// Unlike the other two, this walk runs forwards from the start price and covers just the current
// trading day. The file's written-out bars have no part in it.
QList<HistoryFixture::Bar> HistoryFixture::ticks(const QString& symbol, const QDateTime& now) const {
    const Instrument* in = find(symbol);
    if (!in)
        return {};
    QList<Bar> list;
    const QList<QTime> session = sessionMinutes();
    for (const Instrument::Walk& w : in->walks) {
        if (w.kind != QLatin1String("tick") || w.count <= 0)
            continue;
        std::mt19937 rng(w.seed);
        double price = w.start;
        const int span = int(session.size()) * 60;
        for (int i = 0; i < w.count; ++i) {
            // Spreads the ticks evenly over the 19,800 seconds of the session, leaving out the
            // break: of 100 ticks, number 50 falls at second 9900, minute 165, which is 13:15. The
            // 64-bit product is needed from about 108,000 ticks on.
            const int at = int(qint64(i) * span / w.count);
            Bar b = step(rng, price, w.vol, w.volume, in->decimals);
            b.time = QDateTime(tradingDayBack(now.date(), 0), session[at / 60].addSecs(at % 60));
            if (b.time <= now)
                list << b;
        }
    }
    return list;
}

// ---- the server -----------------------------------------------------------------------

HistoryServer::HistoryServer(const HistoryFixture& fixture, QObject* parent)
    : QObject(parent), m_fixture(fixture) {
    // One query at a time: each is answered whole before the next line is read.
    m_hisd.OnLine = [this](int client, const QByteArray& line) {
        // An unrecognised line gives an empty list, so nothing is sent for it.
        for (const QByteArray& reply : hisdReply(line))
            m_hisd.sendLine(client, reply);
    };
}

void HistoryServer::bindHttp(HttpServer& http) {
    // The route keeps a pointer to this object, which must live as long as requests can arrive.
    // The reply is already in code page 950, as the charset tells the client.
    http.setRoute(QString::fromLatin1(HttpPath), [this](const Request& request) {
        return Response::text(httpReply(request.query), 200, "text/plain; charset=big5");
    });
}

bool HistoryServer::listenHisd(quint16 port) { return m_hisd.listen(port); }

// Mode 1 takes daily bars, mode 3 ticks and any other value minute bars; of these, modes 4 and 9
// are merged by the interval.
QList<HistoryFixture::Bar> HistoryServer::barsFor(const QString& symbol, int mode, int seconds,
                                                  const QDate& from, const QDate& to) const {
    const QDateTime at = now();
    QList<HistoryFixture::Bar> source;
    if (mode == 1)
        source = m_fixture.daily(symbol, at);
    else if (mode == 3)
        source = m_fixture.ticks(symbol, at);
    else
        source = m_fixture.minutes(symbol, at);
    QList<HistoryFixture::Bar> list;
    // 300 seconds make 5 minutes; a missing interval or one under a minute makes 1.
    const int k = std::max(1, seconds / 60);
    for (const HistoryFixture::Bar& b : source) {
        const QDate d = b.time.date();
        // Both dates are inclusive, and an invalid one leaves its side open.
        if ((from.isValid() && d < from) || (to.isValid() && d > to))
            continue;
        if (mode != 4 && mode != 9) {
            list << b;
            continue;
        }
        // Minute bars summed into bars of k minutes from 9:30.
        const int since = int(QTime(9, 30).secsTo(b.time.time()) / 60);
        // With k = 5, 9:37 is 7 minutes in and belongs to the bar of 9:35. floor() also rounds
        // times before 9:30 down: 9:28 gives -5, thus 9:25, where integer division would give 0.
        const int bucket = int(std::floor(double(since) / k)) * k;
        const QDateTime start(d, QTime(9, 30).addSecs(bucket * 60));
        // Looking at the last bar is enough because the source is sorted by time. The merged bar
        // keeps the open of its first minute and takes the close of its latest.
        if (!list.isEmpty() && list.last().time == start) {
            HistoryFixture::Bar& last = list.last();
            last.high = std::max(last.high, b.high);
            last.low = std::min(last.low, b.low);
            last.close = b.close;
            last.volume += b.volume;
        } else {
            HistoryFixture::Bar bar = b;
            bar.time = start;
            list << bar;
        }
    }
    return list;
}

QByteArray HistoryServer::httpReply(const QString& query) const {
    QHash<QString, QString> args;
    // Pairs are separated by a double "&&"; one without a name or an equals sign is skipped.
    for (const QString& pair : query.split(QStringLiteral("&&"))) {
        const int eq = int(pair.indexOf(QLatin1Char('=')));
        if (eq > 0)
            args[pair.left(eq)] = QUrl::fromPercentEncoding(pair.mid(eq + 1).toLatin1());
    }
    const QString symbol = args.value(QStringLiteral("Symbol"));
    const HistoryFixture::Instrument* in = m_fixture.find(symbol);
    // An unknown symbol and one marked "error" get the same reply, while one marked "empty" gets a
    // reply without any text.
    if (!in || in->error)
        return rt::encodeCodePage(QStringLiteral("ERROR|No data\r\n"), 950);
    if (in->empty)
        return QByteArray();
    const int mode = args.value(QStringLiteral("mode")).toInt();
    QString text;
    for (const auto& [lang, name] : in->names)
        text += QStringLiteral("NOTE|%1NAME|%2\r\n").arg(lang, name);
    // Prices show the instrument's decimals in full: 61.5 with 2 decimals becomes "61.50".
    const auto price = [in](double v) { return QString::number(v, 'f', in->decimals); };
    const QList<HistoryFixture::Bar> bars =
        barsFor(symbol, mode, args.value(QStringLiteral("interval")).toInt(),
                dateOf(args.value(QStringLiteral("DateStart"))),
                dateOf(args.value(QStringLiteral("DateOver"))));
    for (const HistoryFixture::Bar& b : bars) {
        const QString date = b.time.date().toString(QStringLiteral("yyyy/MM/dd"));
        const QString time = b.time.time().toString(QStringLiteral("HH:mm:ss"));
        // The field order depends on the mode. Daily lines have no time and give high, low, close,
        // volume, a zero and then the open; ticks give the close and volume among zeros; minute
        // lines run open, high, low, close, volume.
        if (mode == 1)
            text += QStringLiteral("TICK|%1|%2|%3|%4|%5|%6|0|%7\r\n")
                        .arg(symbol, date, price(b.high), price(b.low), price(b.close))
                        .arg(b.volume)
                        .arg(price(b.open));
        else if (mode == 3)
            text += QStringLiteral("TICK|%1|%2|%3|0|0|%4|%5|0\r\n")
                        .arg(symbol, date, time, price(b.close))
                        .arg(b.volume);
        else
            text += QStringLiteral("TICK|%1|%2|%3|%4|%5|%6|%7|%8\r\n")
                        .arg(symbol, date, time, price(b.open), price(b.high), price(b.low),
                             price(b.close))
                        .arg(b.volume);
    }
    return rt::encodeCodePage(text, 950);
}

// Expects "HISD|ChartData|" followed by pairs of attribute id and value, such as "0|00005|11|1|"
// for the daily bars of 00005. The second word may be in either case.
QList<QByteArray> HistoryServer::hisdReply(const QByteArray& line) const {
    const QString text = rt::decodeCodePage(line, 950);
    QStringList f = text.split(QLatin1Char('|'));
    if (f.size() < 2 || f[0] != QLatin1String("HISD") ||
        f[1].compare(QLatin1String("ChartData"), Qt::CaseInsensitive) != 0)
        return {};
    QHash<QString, QString> attrs;
    // The empty field after a closing "|" has no partner and is left out by the bound.
    for (int i = 2; i + 1 < f.size(); i += 2)
        attrs[f[i]] = f[i + 1];
    const QString symbol = attrs.value(QStringLiteral("0"));
    const HistoryFixture::Instrument* in = m_fixture.find(symbol);
    if (!in || in->error)
        return {rt::encodeCodePage(QStringLiteral("ERROR|%1|No data|").arg(symbol), 950)};
    if (in->empty)
        return {"CHARTDATA|0/0|"};
    const int mode = attrs.value(QStringLiteral("11")).toInt();
    const QList<HistoryFixture::Bar> bars =
        barsFor(symbol, mode, attrs.value(QStringLiteral("4")).toInt(),
                dateOf(attrs.value(QStringLiteral("134"))), dateOf(attrs.value(QStringLiteral("29"))));
    const bool note = !in->names.isEmpty();
    // The note counts in the total although its line carries no number: three bars with a name are
    // sent as 1/4, 2/4 and 3/4, then the note. With a name but no bars, the note is sent alone.
    const int count = int(bars.size()) + (note ? 1 : 0);
    if (count == 0)
        return {"CHARTDATA|0/0|"};
    const auto price = [in](double v) { return QString::number(v, 'f', in->decimals); };
    QList<QByteArray> lines;
    int n = 0;
    for (const HistoryFixture::Bar& b : bars) {
        QString l = QStringLiteral("CHARTDATA|%1/%2|134|%3|").arg(++n).arg(count).arg(
            b.time.date().toString(QStringLiteral("yyyy/MM/dd")));
        // Daily bars carry no time of day, so field 33 is left out for them.
        if (mode != 1)
            l += QStringLiteral("33|%1|").arg(b.time.time().toString(QStringLiteral("HH:mm:ss")));
        l += QStringLiteral("133|%1|37|%2|32|%3|31|%4|17|%5|")
                 .arg(price(b.open), price(b.high), price(b.low), price(b.close))
                 .arg(b.volume);
        // Dates, times and numbers are plain ASCII; the names in the note below need the code
        // page.
        lines << l.toLatin1();
    }
    if (note) {
        QString l = QStringLiteral("NOTE|");
        for (const auto& [lang, name] : in->names)
            l += QStringLiteral("%1NAME|%2|").arg(lang, name);
        lines << rt::encodeCodePage(l, 950);
    }
    return lines;
}

}  // namespace testpeer
