/*
 * Simulates a price server: it builds images, update cycles, groups and list rows from a fixture
 * text, then serves them to clients line by line. Loading fills local tables in passes and commits
 * them together at the end. After that two paths run over the same tables: onLine answers requests
 * and records subscriptions, while the timer calls sendUpdates, which advances the round counter
 * and sends what is due. Callers can also push data directly through pushUpdate, sendUpdate,
 * addListRow or setImage. Code that changes m_live must mark m_liveIndex stale, because that index
 * holds positions in the list.
 */
#include "MdsSimulator.h"

#include "MdsDerivatives.h"

#include "rtCodePage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <functional>
#include <utility>

namespace testpeer {

namespace {

// A fixture line: kind, name and the rest of the line.
struct Entry {
    QString kind, name, data;
};

bool splitEntry(const QString& line, Entry& entry) {
    // The data part must begin with a non-blank and may itself hold blanks: "Image 00005 0|A B|"
    // gives kind "image", name "00005" and data "0|A B|". The kind is lowered here, so later
    // comparisons use lower case.
    static const QRegularExpression form(QStringLiteral("^(\\S+)\\s+(\\S+)\\s+(\\S.*)$"));
    const QRegularExpressionMatch m = form.match(line);
    if (!m.hasMatch())
        return false;
    entry = {m.captured(1).toLower(), m.captured(2), m.captured(3).trimmed()};
    return true;
}

// Pairs as on the wire: an even number of fields, each ended by "|".
bool isPairs(const QString& data) {
    // "0|A|" has two bars and passes; "0|A" fails on the ending and "0|A|1|" on the odd count.
    if (!data.endsWith(u'|'))
        return false;
    return (data.count(u'|') % 2) == 0;
}

// "stocks <first code> <count> <exchange>": count seeded stocks from the first code on, each
// with its image and a cycle of updates that move bid, ask, last, sizes, volume and turnover
// every round, and the tick ladder item their attribute 73 names. The first one climbs through
// a round price level in its cycle (alerts set at that level fire). False when the data is not
// "<count> <exchange>" or the code is not a number.
bool addSeededStocks(const QString& first, const QString& data, QHash<QString, QByteArray>& images,
                     QHash<QString, QList<QByteArray>>& updates) {
    const QStringList words = data.split(u' ', Qt::SkipEmptyParts);
    bool codeOk = false, countOk = false;
    const int firstCode = first.toInt(&codeOk);
    const int count = words.value(0).toInt(&countOk);
    // A bar in the exchange name would split the pairs it is written into, so such a line is
    // refused. These checks come before the first write to the tables.
    if (words.size() != 2 || !codeOk || !countOk || firstCode < 0 || count < 1 || count > 100000 ||
        words[1].contains(u'|'))
        return false;
    const QString exchange = words[1];
    const QString ladder = QStringLiteral("SPREAD_%1_1").arg(exchange);
    // A ladder given earlier in the file, or made by an earlier stocks line of the same exchange,
    // is kept.
    if (!images.contains(ladder))
        images[ladder] =
            "73|0.25,0.001,0.5,0.005,10,0.01,20,0.02,100,0.05,200,0.1,500,0.2,"
            "1000,0.5,2000,1,5000,2,9995,5|";
    auto price = [](double v) { return QByteArray::number(v, 'f', 2); };
    // Per round (0 the image, 1.. the updates): each stock's change, volume and turnover,
    // from which the ranking items of the exchange are built.
    struct Standing {
        QByteArray code;
        double change;
        qint64 volume, turnover;
    };
    // Eleven rounds: index 0 holds the image's figures and 1 to 10 those of the update cycle
    // below.
    QList<QList<Standing>> rounds(11);
    for (int i = 0; i < count; ++i) {
        // Codes are padded to five digits, so a first code of 5 becomes "00005".
        const QString code = QString::number(firstCode + i).rightJustified(5, u'0');
        // A fixed seed per code: the same file gives the same market every run.
        const quint32 seed = quint32(firstCode + i) * 2654435761u;
        // Closes other than the first run from 1.00 to 300.99. The first stock is fixed at 99 so
        // that its half-point steps can cross 100.
        const double close = i == 0 ? 99.0 : 1.0 + double(seed % 30000) / 100.0;
        // The tick grows with the price: a close of 15 moves by 0.02, one of 150 by 0.1.
        const double tick = close < 10 ? 0.01 : close < 20 ? 0.02 : close < 100 ? 0.05 : 0.1;
        const QByteArray name = "STOCK " + code.toLatin1();
        // Each Chinese name in its own code page, as the price servers send them.
        const QString chineseName = QStringLiteral("股票%1").arg(code);
        const QByteArray cname = rt::encodeCodePage(chineseName, 950);
        const QByteArray sname = rt::encodeCodePage(chineseName, 936);
        images[code] = "0|" + code.toLatin1() + "|1|" + price(close) + "|2|" + price(close + tick) +
                       "|3|" + price(close) + "|16|" + QByteArray::number(1000 * (1 + seed % 50)) +
                       "|19|" + QByteArray::number(1000 * (1 + (seed >> 8) % 50)) + "|17|" +
                       QByteArray::number(100000 + seed % 900000) + "|20|" + exchange.toLatin1() +
                       "|21|" + name + "|22|0|31|" + price(close) + "|33|09:30:00|36|" + cname +
                       "|505|" + sname + "|38|" + QByteArray::number(int(close * 100000)) + "|73|" +
                       ladder.toLatin1() + "|133|" + price(close) + "|";
        // Ten rounds up and down by ticks; the first stock goes through 100.
        QList<QByteArray>& cycle = updates[code];
        // Replaces updates that earlier lines gave this code; update lines further down the file
        // are added after this cycle.
        cycle.clear();
        // For the first stock these give 99.50, 100.00, 100.50, 100.00, 99.50, 99.00, 98.50,
        // 98.00, 98.50 and 99.00. It ends on the close, so the cycle repeats without a jump.
        const int steps[] = {1, 2, 3, 2, 1, 0, -1, -2, -1, 0};
        const int phase = int(seed % 10);
        rounds[0].append({code.toLatin1(), 0, 100000 + seed % 900000, qint64(close * 100000)});
        for (int r = 0; r < 10; ++r) {
            // Other stocks enter the same wave at a phase taken from their seed, so the market
            // does not move in step and the rankings change between rounds.
            const int step = i == 0 ? steps[r] : steps[(r + phase) % 10];
            const double last = i == 0 ? close + step * 0.5 : close + step * tick;
            // Runs from 5 to 50, so the time stays within the minute 09:30 and two digits are
            // enough.
            const int second = 5 * (r + 1);
            rounds[r + 1].append({code.toLatin1(), (last - close) / close,
                                  100000 + seed % 900000 + 1000 * (r + 1),
                                  qint64(last * (100000 + 1000 * (r + 1)))});
            cycle.append("1|" + price(last - tick) + "|2|" + price(last) + "|3|" + price(last) +
                         "|16|" + QByteArray::number(1000 * (1 + (seed + r) % 50)) + "|17|" +
                         QByteArray::number(100000 + seed % 900000 + 1000 * (r + 1)) + "|38|" +
                         QByteArray::number(qint64(last * (100000 + 1000 * (r + 1)))) +
                         "|33|09:30:" + QByteArray::number(second).rightJustified(2, '0') + "|");
        }
    }
    // The ranking items of the exchange, re-ranked every round: the top 20 codes in
    // attributes 200 onwards.
    using Rank = std::function<bool(const Standing&, const Standing&)>;
    const std::pair<const char*, Rank> rankings[] = {
        {"MOVEUP", [](const Standing& a, const Standing& b) { return a.change > b.change; }},
        {"MOVEDOWN", [](const Standing& a, const Standing& b) { return a.change < b.change; }},
        {"ACTTURN", [](const Standing& a, const Standing& b) { return a.turnover > b.turnover; }},
        {"ACTVOL", [](const Standing& a, const Standing& b) { return a.volume > b.volume; }},
    };
    for (const auto& [name, better] : rankings) {
        const QString key = QLatin1String(name) + exchange;
        // An image of that name set earlier wins, and its updates are left alone too. A second
        // stocks line for the same exchange therefore adds its stocks but does not rebuild the
        // ranking.
        if (images.contains(key))
            continue;
        for (int r = 0; r < rounds.size(); ++r) {
            QList<Standing> order = rounds[r];
            // Stable, so ties keep code order. In round 0 no stock has changed yet, and both
            // MOVEUP and MOVEDOWN list the codes in ascending order.
            std::stable_sort(order.begin(), order.end(), better);
            QByteArray pairs;
            // With fewer than twenty stocks the item just has fewer attributes; the places are 200
            // to 219 at most.
            for (int k = 0; k < qMin(20, int(order.size())); ++k)
                pairs += QByteArray::number(200 + k) + '|' + order[k].code + '|';
            if (r == 0)
                images[key] = pairs;
            else
                updates[key].append(pairs);
        }
    }
    return true;
}

// Pairs as written in the file, to wire bytes: values in the process's ANSI code page, but
// the Simplified Chinese name (505) in code page 936, as the price servers send it.
QByteArray encodePairs(const QString& data) {
    const QStringList fields = data.split(u'|');
    QByteArray out;
    // The text ends with a bar, so the split leaves an empty last field, which the bound skips.
    // Ids sit at even positions and values at odd ones, which is how a value finds its id one
    // field back.
    for (qsizetype i = 0; i + 1 < fields.size(); ++i) {
        const bool simplified = i % 2 == 1 && fields.at(i - 1).trimmed() == QLatin1String("505");
        out += simplified ? rt::encodeCodePage(fields.at(i), 936) : rt::stringToAnsi(fields.at(i));
        out += '|';
    }
    return out;
}

QHash<int, QByteArray> pairValues(const QByteArray& pairs) {
    QHash<int, QByteArray> values;
    const QList<QByteArray> fields = pairs.split('|');
    // Walks id and value together; a pair whose id is not a number is skipped, and for a repeated
    // id the later value wins. addDepth relies on that when it appends its prices behind existing
    // ones.
    for (int i = 0; i + 1 < fields.size(); i += 2) {
        bool ok = false;
        const int id = fields.at(i).toInt(&ok);
        if (ok)
            values.insert(id, fields.at(i + 1));
    }
    return values;
}

// "<count> <tick>" of a depth or order-book line: a count within the bounds and a tick above
// 0, with the decimals the tick is written with.
bool countAndTick(const QString& data, int low, int high, int& count, double& tick, int& decimals) {
    const QStringList words = data.split(u' ', Qt::SkipEmptyParts);
    bool countOk = false, tickOk = false;
    if (words.size() != 2)
        return false;
    // The outputs are written before they are checked, so they hold usable values only when the
    // result is true.
    count = words[0].toInt(&countOk);
    tick = words[1].toDouble(&tickOk);
    const qsizetype point = words[1].indexOf(u'.');
    // "0.05" gives 2 decimals and "1" gives 0; generated prices are then printed with that many.
    decimals = point < 0 ? 0 : int(words[1].size() - point - 1);
    return countOk && tickOk && count >= low && count <= high && tick > 0;
}

// Where a generated book starts: the instrument's bid, else its last price, else 100.
double basePrice(const QHash<QString, QByteArray>& images, const QString& symbol) {
    const QHash<int, QByteArray> values = pairValues(images.value(symbol));
    // The order matters: the bid (1) is tried before the last price (3). A missing, unreadable or
    // zero value falls through to the next.
    for (int id : {1, 3}) {
        bool ok = false;
        const double v = values.value(id).toDouble(&ok);
        if (ok && v > 0)
            return v;
    }
    return 100;
}

// "depth <symbol> <levels> <tick>": the instrument's best 5 or 10 levels (prices 1, 81-84,
// 3180-3184 and 2, 91-94, 3190-3194; sizes 16, 51-54, 3155-3159 and 19, 61-64, 3165-3169;
// order counts 55, 56-59, 3136-3140 and 65, 66-69, 3146-3150) in its image and a cycle of ten
// updates that move the book by ticks, each with a last trade in 110 ("time quantity price
// X source") and 3. Existing updates of the symbol carry the depth along.
bool addDepth(const QString& symbol, const QString& data, QHash<QString, QByteArray>& images,
              QHash<QString, QList<QByteArray>>& updates) {
    int levels = 0, decimals = 0;
    double tick = 0;
    if (!countAndTick(data, 1, 10, levels, tick, decimals))
        return false;
    // Read before the book is appended to the image, so the generated prices start from what the
    // file gave.
    const double base = basePrice(images, symbol);
    auto price = [&](double v) { return QByteArray::number(v, 'f', decimals); };
    auto id = [](int bid, int kind, int n) {
        // kind 0 price, 1 size, 2 orders
        static const int first[2][3] = {{1, 16, 55}, {2, 19, 65}};
        static const int near[2][3] = {{79, 49, 54}, {89, 59, 64}};
        static const int far[2][3] = {{3174, 3149, 3130}, {3184, 3159, 3140}};
        const int side = bid ? 0 : 1;
        // The tables hold offsets to which the level is added. Bid price level 2 is 79 + 2 = 81
        // and level 6 is 3174 + 6 = 3180; level 1 has ids of its own.
        return n == 1 ? first[side][kind] : n <= 5 ? near[side][kind] + n : far[side][kind] + n;
    };
    const quint32 seed = qHash(symbol);
    // Eleven steps, the first for the image and the rest for the updates. The last one is 0 again,
    // so the cycle wraps back to the opening book.
    const int steps[] = {0, 1, 2, 1, 0, -1, -2, -1, 0, 1, 0};
    static const char* const sources[] = {"A", "P", "M", "", "A"};
    QList<QByteArray> rounds;
    for (int r = 0; r <= 10; ++r) {
        const double bid1 = base + steps[r] * tick;
        QByteArray pairs;
        for (int n = 1; n <= levels; ++n) {
            const quint32 h = (seed >> (n % 16)) + quint32(n * 7 + r * 3);
            for (int bid : {1, 0}) {
                // Bids go down from bid1 and asks go up from one tick above it. With base 100,
                // tick 0.05 and step 1, the best bid is 100.05, the second bid 100.00 and the best
                // ask 100.10.
                const double p = bid ? bid1 - (n - 1) * tick : bid1 + n * tick;
                pairs += QByteArray::number(id(bid, 0, n)) + '|' + price(p) + '|';
                // The arithmetic yields sizes from 100 to 990 in tens and, below, order counts
                // from 1 to 20, so no level is empty.
                pairs += QByteArray::number(id(bid, 1, n)) + '|' +
                         QByteArray::number(((h + quint32(bid) * 13) % 90 + 10) * 10) + '|';
                pairs += QByteArray::number(id(bid, 2, n)) + '|' +
                         QByteArray::number((h + quint32(bid) * 5) % 20 + 1) + '|';
            }
        }
        if (r > 0) {
            // Odd rounds trade at the best ask and even ones at the best bid. The image, round 0,
            // carries no trade and keeps its own last price.
            const QByteArray last = price(bid1 + (r % 2) * tick);
            pairs += "3|" + last +
                     "|110|09:30:" + QByteArray::number(5 * r).rightJustified(2, '0') + "  " +
                     QByteArray::number((seed + quint32(r)) % 50 + 1) + "   " + last + " X " +
                     sources[r % 5] + "|";
        }
        rounds.append(pairs);
    }
    QByteArray& image = images[symbol];
    // A symbol without an image gets one naming it in attribute 0, so a depth line alone is enough
    // to make it known to open.
    if (image.isEmpty())
        image = "0|" + rt::stringToAnsi(symbol) + "|";
    image += rounds.takeFirst();
    QList<QByteArray>& cycle = updates[symbol];
    // The copy is needed because the cycle is cleared and rebuilt in place.
    const QList<QByteArray> own = cycle;
    cycle.clear();
    for (qsizetype r = 0; r < rounds.size(); ++r)
        cycle.append((own.isEmpty() ? QByteArray() : own.at(r % own.size())) + rounds.at(r));
    return true;
}

// "orderbook <symbol> <orders a side> <tick>": the item ORDERDEPTH_HKFE_<symbol> with every
// resting order of both sides in 416 (bids, best first) and 417 (asks) as
// "id:quantity:price:type" records joined by ","; type 0 is a plain order, 2 one of a
// combination order. Three orders share a price; each of twenty rounds fills into the
// best order of each side, cancels one and adds new ones.
bool addOrderBook(const QString& symbol, const QString& data, QHash<QString, QByteArray>& images,
                  QHash<QString, QList<QByteArray>>& updates) {
    int perSide = 0, decimals = 0;
    double tick = 0;
    if (!countAndTick(data, 1, 5000, perSide, tick, decimals))
        return false;
    struct Order {
        int id, qty, level, type;
    };
    const double best = basePrice(images, symbol);
    // The shifts below would turn a state of 0 into 0 forever, hence the forced low bit.
    quint32 state = qHash(symbol) | 1u;
    auto next = [&state](int bound) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // Gives 0 to bound - 1, so the bound must be at least 1; the callers below guard theirs
        // for that reason.
        return int(state % quint32(bound));
    };
    int nextId = 70001;
    auto quantity = [&] {
        const int pick = next(10);
        // Four draws in ten give 1 to 5, four give 6 to 50 and two give 51 to 100, so small orders
        // dominate.
        return pick < 4 ? 1 + next(5) : pick < 8 ? 6 + next(45) : 51 + next(50);
    };
    auto newOrder = [&](int level) {
        const int id = nextId++;
        // Every sixth id is part of a combination; counting from 70001, the first is 70002, which
        // divides by 6.
        return Order{id, quantity(), level, id % 6 == 0 ? 2 : 0};
    };
    // Index 0 holds the bids and 1 the asks. Both stay sorted by level, best first, and within a
    // level by arrival; the fills and insertions below depend on that order.
    QList<Order> sides[2];
    for (auto& side : sides)
        for (int i = 0; i < perSide; ++i)
            side.append(newOrder(i / 3));
    auto text = [&](const QList<Order>& side, bool bid) {
        QByteArray out;
        for (const Order& o : side) {
            // Level 0 is the best price of either side. The extra level for asks keeps them one
            // tick above the best bid, so the generated levels do not cross.
            const double p = bid ? best - o.level * tick : best + (o.level + 1) * tick;
            if (!out.isEmpty())
                out += ',';
            out += QByteArray::number(o.id) + ':' + QByteArray::number(o.qty) + ':' +
                   QByteArray::number(p, 'f', decimals) + ':' + QByteArray::number(o.type);
        }
        return out;
    };
    auto book = [&] {
        return "416|" + text(sides[0], true) + "|417|" + text(sides[1], false) + "|";
    };
    const QString key = QStringLiteral("ORDERDEPTH_HKFE_") + symbol;
    // Image and updates both carry the full book, so a client replaces 416 and 417 whole rather
    // than merging records.
    images[key] = "0|" + rt::stringToAnsi(key) + "|" + book();
    QList<QByteArray>& cycle = updates[key];
    cycle.clear();
    for (int round = 0; round < 20; ++round) {
        for (auto& side : sides) {
            if (!side.isEmpty()) {
                // A trade fills into the best order.
                Order& first = side.first();
                // The fill takes from 1 up to the whole quantity, so the rest does not fall below
                // zero; an order of 5 may lose 1 to 5 and leaves the book when 5 is drawn.
                first.qty -= 1 + next(qMax(1, first.qty));
                if (first.qty <= 0)
                    side.removeFirst();
            }
            // Index 0 is spared, so the cancelled order is not the one just filled. The size test
            // keeps the bound passed to next at 1 or more.
            if (side.size() > 1)
                side.removeAt(1 + next(int(side.size()) - 1));
            // New orders join the back of their price, keeping the book near its size.
            while (side.size() < perSide) {
                // With twelve orders a side, new ones land on levels 0 to 3, the same range the
                // book started with.
                const int level = next(qMax(1, perSide / 3));
                qsizetype at = 0;
                // Skips orders at the same or a better level, which keeps the side sorted and puts
                // the new order behind earlier ones at its price.
                while (at < side.size() && side.at(at).level <= level)
                    ++at;
                side.insert(at, newOrder(level));
            }
        }
        cycle.append(book());
    }
    return true;
}

}  // namespace

MdsSimulator::MdsSimulator(const QString& instrumentsFile, QObject* parent) : QObject(parent) {
    // Loaded before the callbacks are connected, so the first request already meets the finished
    // tables.
    if (!instrumentsFile.isEmpty())
        loadInstruments(instrumentsFile);
    m_server.OnLine = [this](int clientId, const QByteArray& line) { onLine(clientId, line); };
    m_server.OnDisconnect = [this](int clientId) { dropSubscriptions(clientId); };
    m_timer.OnTimer = [this] { sendUpdates(); };
}

MdsSimulator::~MdsSimulator() {
    // The callbacks capture this and use its members. They are cut off here, while the members
    // still exist, so that tearing down the server or timer cannot call back into them.
    m_timer.stop();
    m_server.OnLine = nullptr;
    m_server.OnDisconnect = nullptr;
}

bool MdsSimulator::listen(quint16 port) {
    if (!m_server.listen(port))
        return false;
    // An interval chosen before the server was listening was merely remembered; this call starts
    // the timer with it.
    setUpdateInterval(m_interval);
    return true;
}

bool MdsSimulator::loadInstruments(const QString& file, QString* error) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file + QStringLiteral(": ") + f.errorString();
        return false;
    }
    QString why;
    const QString previousBase = m_baseDir;
    // Set before parsing because page lines name files relative to the fixture's folder; on
    // failure the former folder is put back along with the untouched tables.
    m_baseDir = QFileInfo(file).absolutePath();
    if (loadInstrumentsText(f.readAll(), &why))
        return true;
    m_baseDir = previousBase;
    if (error)
        *error = file + QStringLiteral(": ") + why;
    return false;
}

bool MdsSimulator::loadInstrumentsText(const QByteArray& text, QString* error) {
    // Everything is gathered in locals and copied to the members after the last check, so a file
    // with one bad line leaves the previous instruments in force.
    QHash<QString, QByteArray> images;
    QHash<QString, QList<QByteArray>> updates;
    QHash<QString, QStringList> groups;
    QHash<QString, QList<QByteArray>> rows;
    const QStringList lines = QString::fromUtf8(text).split(u'\n');
    struct Generated {
        qsizetype line;
        Entry entry;
    };
    QList<Generated> generated;
    QList<Generated> derivatives;
    QList<DelayedRow> delayed;
    static const QRegularExpression laterRow(QStringLiteral("^\\+(\\d+)\\s+(\\S.*)$"));
    // The index is zero-based, while messages and the stored line numbers count from 1, hence the
    // i + 1 here and the line - 1 further down.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        Entry e;
        bool ok = splitEntry(line, e);
        if (ok && e.kind == QLatin1String("group")) {
            // A second group line with the same name replaces the first rather than extending it.
            groups[e.name] = e.data.split(u' ', Qt::SkipEmptyParts);
        } else if (ok && e.kind == QLatin1String("stocks")) {
            // Runs at once, in file order, so an image line further down can still replace a
            // generated stock.
            ok = addSeededStocks(e.name, e.data, images, updates);
        } else if (ok &&
                   (e.kind == QLatin1String("futures") || e.kind == QLatin1String("options"))) {
            // Built after the plain lines, futures before options: an option class on a
            // month's futures finds them, and a depth line may name a generated series.
            derivatives.append({i + 1, e});
        } else if (ok &&
                   (e.kind == QLatin1String("depth") || e.kind == QLatin1String("orderbook"))) {
            // Built once every image and update of the file is known.
            generated.append({i + 1, e});
            ok = true;
        } else if (ok && e.kind == QLatin1String("page")) {
            ok = addPage(e.name, e.data, images, updates);
        } else if (ok && e.kind == QLatin1String("row") && e.data.startsWith(u'+')) {
            const QRegularExpressionMatch m = laterRow.match(e.data);
            // "+3 0|A|" is a row that joins in round 3. Round 0 is refused, and so is a number too
            // large for an int, since toInt then returns 0.
            ok = m.hasMatch() && isPairs(m.captured(2)) && m.captured(1).toInt() > 0;
            if (ok)
                delayed.append({e.name, m.captured(1).toInt(), encodePairs(m.captured(2))});
        } else if (ok && isPairs(e.data)) {
            const QByteArray pairs = encodePairs(e.data);
            // A repeated image line replaces the earlier one, while update and row lines
            // accumulate in file order. That order is the update cycle and the row numbering.
            if (e.kind == QLatin1String("image"))
                images[e.name] = pairs;
            else if (e.kind == QLatin1String("update"))
                updates[e.name].append(pairs);
            else if (e.kind == QLatin1String("row"))
                rows[e.name].append(pairs);
            else
                ok = false;
        } else {
            ok = false;
        }
        if (!ok) {
            if (error)
                *error =
                    QStringLiteral("line %1 is not \"kind name data\": %2").arg(i + 1).arg(line);
            return false;
        }
    }
    // Two sweeps over the same list put the futures first, wherever the lines stand in the file;
    // within one kind the file order holds.
    for (const char* kind : {"futures", "options"}) {
        for (const Generated& g : derivatives) {
            if (g.entry.kind != QLatin1String(kind))
                continue;
            const MdsTables tables{images, updates, groups};
            const bool ok = g.entry.kind == QLatin1String("futures")
                                ? addFuturesSeries(g.entry.name, g.entry.data, tables)
                                : addOptionSeries(g.entry.name, g.entry.data, tables);
            if (!ok) {
                if (error)
                    *error = QStringLiteral("line %1 is not of the \"%2\" form: %3")
                                 .arg(g.line)
                                 .arg(g.entry.kind, lines.at(g.line - 1).trimmed());
                return false;
            }
        }
    }
    for (const Generated& g : generated) {
        const bool ok = g.entry.kind == QLatin1String("depth")
                            ? addDepth(g.entry.name, g.entry.data, images, updates)
                            : addOrderBook(g.entry.name, g.entry.data, images, updates);
        if (!ok) {
            if (error)
                *error = QStringLiteral("line %1 is not \"%2 <symbol> <count> <tick>\": %3")
                             .arg(g.line)
                             .arg(g.entry.kind, lines.at(g.line - 1).trimmed());
            return false;
        }
    }
    // The commit replaces these five tables and nothing else: subscriptions, the round counter and
    // moved market values carry on across a reload.
    m_images = images;
    m_updates = updates;
    m_groups = groups;
    m_rows = rows;
    m_delayedRows = delayed;
    return true;
}

bool MdsSimulator::addPage(const QString& number, const QString& file,
                           QHash<QString, QByteArray>& images,
                           QHash<QString, QList<QByteArray>>& updates) const {
    // Without a loaded file, as when text is passed in directly, names resolve against the current
    // folder.
    QFile text(QDir(m_baseDir.isEmpty() ? QDir::currentPath() : m_baseDir).filePath(file));
    if (!text.open(QIODevice::ReadOnly))
        return false;
    QStringList lines = QString::fromUtf8(text.readAll()).split(u'\n');
    // A final newline leaves an empty last element that is not a line of the page.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    // At most a hundred lines, which occupy attributes 200 to 299; an empty page is refused.
    if (lines.isEmpty() || lines.size() > 100)
        return false;
    const QString key = QStringLiteral("PAGESEHK") + number;
    QByteArray image;
    auto field = [](QString line) {
        line.remove(u'\r');
        // A bar inside the text would end the value early. Swapping it for a blank keeps the
        // columns aligned.
        line.replace(u'|', u' ');
        return rt::stringToAnsi(line);
    };
    for (qsizetype i = 0; i < lines.size(); ++i)
        image += QByteArray::number(200 + i) + '|' +
                 field(QString(lines.at(i))
                           .replace(QStringLiteral("{time}"), QStringLiteral("09:30:00"))) +
                 '|';
    images[key] = image;
    // One line a round, in turn; its "{time}" shows the round's time.
    QList<QByteArray>& cycle = updates[key];
    cycle.clear();
    for (qsizetype r = 0; r < lines.size(); ++r) {
        // Five seconds a round: the first shows 09:30:05, and the thirteenth, at 65 seconds,
        // 09:31:05.
        const QString time = QStringLiteral("09:%1:%2")
                                 .arg(30 + (5 * (r + 1)) / 60, 2, 10, QLatin1Char('0'))
                                 .arg((5 * (r + 1)) % 60, 2, 10, QLatin1Char('0'));
        cycle.append(QByteArray::number(200 + r) + '|' +
                     field(QString(lines.at(r)).replace(QStringLiteral("{time}"), time)) + '|');
    }
    return true;
}

void MdsSimulator::setImage(const QString& symbol, const QByteArray& pairs) {
    m_images[symbol] = pairs;
    // The waiting list is moved out before the loop, so entries for other symbols can be put back
    // into m_waiting without changing the list being walked. Clients that already hold the symbol
    // get nothing from this call.
    for (const auto& [waiting, live] : std::exchange(m_waiting, {})) {
        if (waiting.symbol != symbol) {
            m_waiting.append({waiting, live});
            continue;
        }
        m_server.sendLine(waiting.clientId, "image|" + waiting.key + "|" + imageOf(symbol));
        // Clients that asked for the image alone are answered once and then forgotten.
        if (live)
            m_live.append(waiting);
        m_liveIndexStale = true;
    }
}

void MdsSimulator::addDayEvent(const QString& symbol, const QByteArray& pairs) {
    // The first event of an unknown symbol becomes its image, which also answers clients waiting
    // for it. Later ones are stored so that open can replay them to newcomers, and are sent to
    // current subscribers.
    if (!m_images.contains(symbol)) {
        setImage(symbol, pairs);
        return;
    }
    m_dayEvents[symbol].append(pairs);
    pushUpdate(symbol, pairs);
}

void MdsSimulator::setGroup(const QString& name, const QStringList& members) {
    m_groups[name] = members;
}

void MdsSimulator::setListRows(const QString& name, const QList<QByteArray>& rows) {
    m_rows[name] = rows;
}

int MdsSimulator::addListRow(const QString& name, const QByteArray& pairs) {
    // Numbered as a later row due now, after the rows the list already has.
    m_delayedRows.append({name, m_round, pairs});
    // rowNumber finds a row by its address, so it has to be given the stored element and not the
    // local values.
    const int number = rowNumber(m_delayedRows.last());
    int sent = 0;
    // Sent here because sendUpdates raises the round before looking for due rows and would pass
    // this one by; for the same reason it is not sent twice. Later list requests find it as
    // already due.
    for (const ListSubscription& sub : std::as_const(m_listSubs))
        if (sub.name == name &&
            m_server.sendLine(sub.clientId, "image|" + sub.key + "_" + QByteArray::number(number) +
                                                "|" + pairs))
            ++sent;
    return sent;
}

void MdsSimulator::setUpdateInterval(int ms) {
    m_interval = ms;
    m_timer.stop();
    // Zero or a negative interval leaves the timer stopped, so updates then come only from
    // explicit calls.
    if (ms > 0 && m_server.isListening()) {
        m_timer.setInterval(ms);
        m_timer.start();
    }
}

void MdsSimulator::moveMarket(const QString& symbol, const QByteArray& pairs) {
    // Holds the values that have moved since the image, laid over it by currentValue; the image
    // itself is not changed.
    QHash<int, QByteArray>& market = m_market[symbol];
    const QHash<int, QByteArray> changed = pairValues(pairs);
    for (auto it = changed.cbegin(); it != changed.cend(); ++it)
        market.insert(it.key(), it.value());
}

QByteArray MdsSimulator::currentValue(const QString& symbol, int id) const {
    const auto market = m_market.constFind(symbol);
    if (market != m_market.cend() && market->contains(id))
        return market->value(id);
    const auto image = m_images.constFind(symbol);
    return image == m_images.cend() ? QByteArray() : pairValues(image.value()).value(id);
}

void MdsSimulator::sendUpdates() {
    // Raised first, so the due rows and the placeholders in this round's updates see the same
    // number.
    ++m_round;
    // Rows due at this round join the lists their clients asked for.
    for (const DelayedRow& row : std::as_const(m_delayedRows)) {
        if (row.round != m_round)
            continue;
        const int number = rowNumber(row);
        for (const ListSubscription& sub : std::as_const(m_listSubs))
            if (sub.name == row.list)
                m_server.sendLine(sub.clientId, "image|" + sub.key + "_" +
                                                    QByteArray::number(number) + "|" + row.pairs);
    }
    for (auto it = m_updates.cbegin(); it != m_updates.cend(); ++it) {
        if (it->isEmpty())
            continue;
        // The market follows its own position in the cycle, with or without subscribers. The
        // modulo below keeps the position valid if a reload made the cycle shorter.
        int& next = m_marketNext[it.key()];
        moveMarket(it.key(), expandRound(it->at(next % it->size())));
        next = (next + 1) % it->size();
    }
    // Each subscription starts at the first update whenever it was opened. With three updates, a
    // client joining after round 2 gets the first one in round 3, while the market takes the
    // third.
    for (Subscription& s : m_live) {
        const QList<QByteArray> updates = m_updates.value(s.symbol);
        if (updates.isEmpty())
            continue;
        const QByteArray pairs = expandRound(updates.at(s.nextUpdate % updates.size()));
        s.nextUpdate = (s.nextUpdate + 1) % updates.size();
        m_server.sendLine(s.clientId, "update|" + s.key + "|" + pairs);
    }
}

QByteArray MdsSimulator::expandRound(QByteArray pairs) const {
    if (!pairs.contains('{'))
        return pairs;
    // Without a clock from the caller the time follows the round: round 3 gives 09:30:15 and,
    // below, a volume of 103000.
    const QTime t = roundTime ? roundTime() : QTime(9, 30).addSecs(5 * m_round);
    pairs.replace("{time}", t.toString(QStringLiteral("HH:mm:ss")).toLatin1());
    pairs.replace("{volume}", QByteArray::number(100000 + qint64(m_round) * 1000));
    return pairs;
}

int MdsSimulator::pushUpdate(const QString& symbol, const QByteArray& pairs) {
    // Records the values for currentValue before sending them, even if nobody is subscribed;
    // sendUpdate skips this step.
    moveMarket(symbol, pairs);
    int sent = 0;
    for (const Subscription& s : m_live) {
        if (s.symbol == symbol && m_server.sendLine(s.clientId, "update|" + s.key + "|" + pairs))
            ++sent;
    }
    return sent;
}

int MdsSimulator::sendUpdate(const QString& symbol, const QByteArray& pairs) {
    // Built on demand and reused until m_live changes, which spares repeated calls a scan of all
    // subscriptions. The stored positions are valid only while the list keeps its order and size.
    if (m_liveIndexStale) {
        m_liveIndex.clear();
        for (qsizetype i = 0; i < m_live.size(); ++i)
            m_liveIndex[m_live.at(i).symbol].append(i);
        m_liveIndexStale = false;
    }
    int sent = 0;
    const auto found = m_liveIndex.constFind(symbol);
    if (found == m_liveIndex.cend())
        return 0;
    for (qsizetype i : *found) {
        const Subscription& s = m_live.at(i);
        if (m_server.sendLine(s.clientId, "update|" + s.key + "|" + pairs))
            ++sent;
    }
    return sent;
}

int MdsSimulator::subscriberCount(const QString& symbol) const {
    return int(std::count_if(m_live.begin(), m_live.end(),
                             [&](const Subscription& s) { return s.symbol == symbol; }));
}

QList<QByteArray> MdsSimulator::requests() const {
    QList<QByteArray> result = m_server.allLines();
    result.removeAll(QByteArrayLiteral("PING|"));
    return result;
}

void MdsSimulator::onLine(int clientId, const QByteArray& line) {
    // The clients' keep-alive needs no answer.
    if (line == "PING|")
        return;
    QList<QByteArray> fields = line.split('|');
    // The trailing bar leaves an empty field that counts here: "close|k|" has three fields and
    // passes.
    if (fields.size() < 3)
        return;
    const QByteArray& command = fields.at(0);
    const QByteArray& key = fields.at(1);
    // A session line asks the server to accept the link: it holds requests until then.
    if (command == "session") {
        m_server.sendLine(clientId, "verified|");
        return;
    }
    // Closing is silent: the subscriptions go and no reply is sent.
    if (command == "close") {
        dropSubscriptions(clientId, key);
        return;
    }
    if (fields.size() < 4)
        return;
    const QString name = rt::ansiToString(fields.at(2));
    // "mode" and its value follow the name; anything but "image" asks for the updates too.
    const qsizetype mode = fields.indexOf("mode", 3);
    // The search starts after the name, so a symbol called "mode" is not mistaken for the option.
    // A missing mode gives -1 and therefore a live subscription.
    const bool imageOnly = mode > 0 && mode + 1 < fields.size() && fields.at(mode + 1) == "image";
    if (command == "open")
        open(clientId, key, name, !imageOnly);
    else if (command == "list")
        sendRows(clientId, key, name);
}

QByteArray MdsSimulator::imageOf(const QString& symbol) const {
    const auto image = m_images.constFind(symbol);
    if (image == m_images.constEnd())
        return {};
    return image.value() + (liveImage ? liveImage(symbol) : QByteArray());
}

void MdsSimulator::open(int clientId, const QByteArray& key, const QString& name, bool live) {
    static const QRegularExpression groupKey(QStringLiteral("_GROUP(_\\d+)?$"));
    // Both conditions are needed: a group name opened under an ordinary key is treated as a
    // symbol.
    if (m_groups.contains(name) && groupKey.match(QString::fromLatin1(key)).hasMatch()) {
        sendGroupPage(clientId, key, name);
        return;
    }
    const auto image = m_images.constFind(name);
    // A symbol announced for later gets no reply now; setImage sends it. Dropping the key first
    // keeps a repeated open from waiting twice.
    if (image == m_images.constEnd() && bornLater && bornLater(name)) {
        dropSubscriptions(clientId, key);
        m_waiting.append({Subscription{clientId, key, name}, live});
        return;
    }
    if (image == m_images.constEnd()) {
        refuse(clientId, key, name);
        return;
    }
    // A repeated open of the same key starts it afresh.
    dropSubscriptions(clientId, key);
    // The client sees the image first, then the day's earlier events, then new updates, since it
    // joins m_live last. An image-only open gets none of the events.
    m_server.sendLine(clientId, "image|" + key + "|" + image.value() +
                                    (liveImage ? liveImage(name) : QByteArray()));
    if (live) {
        for (const QByteArray& event : m_dayEvents.value(name))
            m_server.sendLine(clientId, "update|" + key + "|" + event);
        m_live.append(Subscription{clientId, key, name});
    }
    m_liveIndexStale = true;
}

void MdsSimulator::sendGroupPage(int clientId, const QByteArray& key, const QString& name) {
    const QStringList members = m_groups.value(name);
    // key is <base>_GROUP for the first page and <base>_GROUP_<n> for page n.
    const qsizetype cut = key.lastIndexOf("_GROUP");
    const QByteArray base = key.left(cut + 6);
    // The 7 skips "_GROUP_", so "k_GROUP_3" gives page 3; for "k_GROUP" nothing is left, toInt
    // returns 0 and page 1 is used.
    const int page = qMax(1, key.mid(cut + 7).toInt());
    // Members take attributes 1400 to 1419 and 1420 carries the next page's key, so more than
    // twenty would collide with it.
    const int size = qBound(1, groupPageSize, 20);
    const qsizetype first = qsizetype(page - 1) * size;
    QByteArray reply = "image|" + key + "|";
    for (qsizetype i = 0; i < size && first + i < members.size(); ++i)
        reply += QByteArray::number(1400 + i) + "|" + rt::stringToAnsi(members.at(first + i)) + "|";
    // With 45 members and a size of 20, pages 1 and 2 name a successor and page 3 holds five
    // members without one. The missing 1420 tells the client it is done.
    if (first + size < members.size())
        reply += "1420|" + base + "_" + QByteArray::number(page + 1) + "|";
    m_server.sendLine(clientId, reply);
}

int MdsSimulator::rowNumber(const DelayedRow& row) const {
    // Later rows are numbered after the list's own, in file order.
    int number = int(m_rows.value(row.list).size());
    for (const DelayedRow& r : m_delayedRows) {
        if (r.list == row.list)
            ++number;
        // Compares addresses, as two rows may have equal content; a copy would match nothing and
        // be numbered as the last row.
        if (&r == &row)
            break;
    }
    return number;
}

void MdsSimulator::sendRows(int clientId, const QByteArray& key, const QString& name) {
    const auto rows = m_rows.constFind(name);
    const bool later = std::any_of(m_delayedRows.cbegin(), m_delayedRows.cend(),
                                   [&](const DelayedRow& r) { return r.list == name; });
    // A list made up of later rows alone counts as known, even while none is due, and the client
    // is subscribed to wait for them.
    if (rows == m_rows.constEnd() && !later) {
        refuse(clientId, key, name);
        return;
    }
    const QList<QByteArray> own = m_rows.value(name);
    for (qsizetype i = 0; i < own.size(); ++i)
        m_server.sendLine(clientId,
                          "image|" + key + "_" + QByteArray::number(i + 1) + "|" + own.at(i));
    for (const DelayedRow& row : std::as_const(m_delayedRows))
        if (row.list == name && row.round <= m_round)
            m_server.sendLine(clientId, "image|" + key + "_" + QByteArray::number(rowNumber(row)) +
                                            "|" + row.pairs);
    // Asking again with the same key replaces the earlier request, so a later row is not sent
    // twice under it.
    m_listSubs.removeIf(
        [&](const ListSubscription& s) { return s.clientId == clientId && s.key == key; });
    m_listSubs.append({clientId, key, name});
}

void MdsSimulator::refuse(int clientId, const QByteArray& key, const QString& what) {
    m_server.sendLine(clientId, "error|" + key + "|25|" + rt::stringToAnsi(what) +
                                    " not found|39|" + QByteArray::number(UnknownSymbolCode) + "|");
}

void MdsSimulator::dropSubscriptions(int clientId, const QByteArray& key) {
    // Marked before the removal because positions in m_live shift once an entry goes.
    m_liveIndexStale = true;
    m_live.removeIf([&](const Subscription& s) {
        // An empty key matches everything the client holds, as needed when it disconnects. The
        // same test runs over live, list and waiting entries, so none is left pointing at a client
        // that has gone.
        return s.clientId == clientId && (key.isEmpty() || s.key == key);
    });
    m_listSubs.removeIf([&](const ListSubscription& s) {
        return s.clientId == clientId && (key.isEmpty() || s.key == key);
    });
    m_waiting.removeIf([&](const QPair<Subscription, bool>& w) {
        return w.first.clientId == clientId && (key.isEmpty() || w.first.key == key);
    });
}

}  // namespace testpeer
