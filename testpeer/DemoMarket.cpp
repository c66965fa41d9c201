/*
 * Builds an exchange model from a market description and wires it to the price, depth, order and
 * HTTP servers, so that quotes, fills, lists and bars come from one simulated market. Loading
 * comes first, since the bindings, start and summary rely on the model it creates. After start a
 * timer runs the rounds: each moves the model on, the model's callbacks send lines to the bound
 * servers, and lists, news and statuses are derived from its state. The previous closes kept at
 * load are the shared base of price changes and generated history. Handlers hold plain pointers,
 * so servers, model and this object must outlive their use.
 */
#include "DemoMarket.h"

#include "HttpServer.h"
#include "MdsSimulator.h"
#include "OrderServerSimulator.h"

#include "rtCodePage.h"

#include <QDate>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <random>
#include <tuple>

namespace testpeer {

namespace {

// One piece of a generated name in three languages; a prefix piece and a sector piece are joined
// to make a stock's name.
struct NamePart {
    QString en, cht, chs;
};
// The word goes behind a prefix in each language, and the lot becomes the board lot of the stocks
// generated in this sector.
struct Sector {
    QString name;
    NamePart word;
    qint64 lot = 1000;
};

// "key=value" words of a line after its fixed ones.
QHash<QString, QString> lineOptions(const QStringList& words, int from) {
    // Keys are lower-cased and values kept as written: "Vol=0.3 depth" gives vol with "0.3" and
    // depth with an empty value, so a bare word is tested with contains(). A repeated key keeps
    // its last value.
    QHash<QString, QString> out;
    for (int i = from; i < words.size(); ++i) {
        // Only a "=" after the first character splits the word; one that starts with "=" is kept
        // whole as a key.
        const int eq = int(words[i].indexOf(u'='));
        if (eq > 0)
            out.insert(words[i].left(eq).toLower(), words[i].mid(eq + 1));
        else
            out.insert(words[i].toLower(), QString());
    }
    return out;
}

// A value that is missing or not a number gives the fallback without an error, so "vol=abc" loads
// with the default volatility. A readable zero is kept.
double optionValue(const QHash<QString, QString>& o, const char* key, double fallback) {
    bool ok = false;
    const double v = o.value(QLatin1String(key)).toDouble(&ok);
    return ok ? v : fallback;
}

// The ladder an image names (its 73 item's 73), or the fallback.
QString ladderOf(const MdsSimulator& prices, const QString& symbol, const QString& fallback) {
    // Two steps: the instrument's 73 names another item, and that item's own 73 holds the ladder
    // text. Either one being empty leads to the fallback.
    const QString key = QString::fromLatin1(prices.currentValue(symbol, 73));
    const QString ladder = key.isEmpty() ? QString()
                                         : QString::fromLatin1(prices.currentValue(key, 73));
    return ladder.isEmpty() ? fallback : ladder;
}

// The ladder for stocks when neither the line nor the price server's images give one.
constexpr char kSehkLadder[] =
    "0.25,0.001,0.5,0.005,10,0.01,20,0.02,100,0.05,200,0.1,500,0.2,1000,0.5,2000,1,5000,2,9995,5";

}  // namespace

// Puts the file's name before the reason, so a parse error reads as file, line and cause. The
// error pointer may be null.
bool DemoMarket::load(const QString& file, MdsSimulator& prices, QString* error) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file + QStringLiteral(": ") + f.errorString();
        return false;
    }
    QString why;
    if (loadText(f.readAll(), prices, &why))
        return true;
    if (error)
        *error = file + QStringLiteral(": ") + why;
    return false;
}

// Works in two passes. The first reads settings and stocks and puts index, future and option lines
// aside; then the model is created and the stocks added; the second adds the instruments that are
// priced from others. The server hooks are set only after every line has been accepted.
bool DemoMarket::loadText(const QByteArray& text, MdsSimulator& prices, QString* error) {
    m_prices = &prices;
    const QStringList lines = QString::fromUtf8(text).split(u'\n');
    QList<NamePart> prefixes;
    QList<Sector> sectors;
    QList<ExchangeModel::Spec> specs;
    QList<QPair<int, QStringList>> later;  // index, future, futures and options lines
    // Returns false so that a caller can report and leave in one statement. Line numbers count
    // from 1; 0 stands for an error found after the lines were read, when a spec no longer knows
    // its line.
    auto fail = [&](int line, const QString& what) {
        if (error)
            *error = QStringLiteral("line %1: %2").arg(line).arg(what);
        return false;
    };
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QStringList w = line.split(blanks);
        const QString kind = w.at(0).toLower();
        // Each branch leaves its number check here, and the test at the end of the loop turns a
        // false one into an error. A known word with the wrong count of words falls through to the
        // last branch and is refused in the same way.
        bool ok = true;
        if (kind == QLatin1String("seed")) {
            seed = w.value(1).toULongLong(&ok);
        } else if (kind == QLatin1String("speed")) {
            // Speed must be above zero, while a rate of zero is accepted below.
            speed = w.value(1).toDouble(&ok);
            ok = ok && speed > 0;
        } else if (kind == QLatin1String("rate")) {
            rate = w.value(1).toDouble(&ok);
            ok = ok && rate >= 0;
        } else if (kind == QLatin1String("round")) {
            // A positive interval is required because the round counter later divides by it.
            roundMs = w.value(1).toInt(&ok);
            ok = ok && roundMs > 0;
        } else if (kind == QLatin1String("start")) {
            startTime = QTime::fromString(w.value(1), QStringLiteral("HH:mm:ss"));
            ok = startTime.isValid();
        } else if (kind == QLatin1String("deskbroker")) {
            deskBroker = w.value(1).toInt(&ok);
        } else if (kind == QLatin1String("broker") && w.size() >= 3) {
            const int number = w.at(1).toInt(&ok);
            // The line was split at blanks, so a name of several words is put together again with
            // single spaces.
            brokerNames.insert(number, QStringList(w.mid(2)).join(u' '));
        } else if (kind == QLatin1String("prefix") && w.size() == 4) {
            prefixes.append({w[1], w[2], w[3]});
        } else if (kind == QLatin1String("sector") && w.size() == 6) {
            sectors.append({w[1], {w[2], w[3], w[4]}, w[5].toLongLong(&ok)});
        } else if (kind == QLatin1String("universe") && w.size() >= 3) {
            // Generated stocks, each with a name of a prefix and its sector's word.
            const int first = w[1].toInt(&ok);
            bool countOk = false;
            const int count = w[2].toInt(&countOk);
            if (!ok || !countOk || count < 1)
                return fail(i + 1, QStringLiteral("not \"universe <first code> <count>\""));
            int unnamed = 0;
            // Counts the codes that have no image yet, since only those need a generated name. A
            // code the fixture already describes keeps its own.
            for (int k = 0; k < count; ++k)
                unnamed += prices.currentValue(QString::number(first + k).rightJustified(5, u'0'), 0)
                               .isEmpty();
            // Each generated name is a prefix and a sector word of its own.
            if (unnamed > prefixes.size() * sectors.size())
                return fail(i + 1, QStringLiteral("universe needs prefixes and sectors enough"));
            // Uses the seed as read so far, so a seed line has to stand above the universe lines
            // it is meant to govern. The xor starts this stream apart from the model's own, which
            // is given the plain seed.
            std::mt19937_64 pick(seed ^ 0x5eedULL);
            // The median price is 20; the draw is clamped to 0.6 to 900 below, which cuts off the
            // far ends of the distribution.
            std::lognormal_distribution<double> price(std::log(20.0), 1.1);
            const QHash<QString, QString> o = lineOptions(w, 3);
            for (int k = 0; k < count; ++k) {
                // Codes are padded to five digits, so 5 becomes "00005"; order symbols are padded
                // in the same way when they are matched to a book.
                const QString code = QString::number(first + k).rightJustified(5, u'0');
                ExchangeModel::Spec s;
                s.symbol = code;
                s.exchange = QStringLiteral("SEHK");
                s.ladder = ladderOf(prices, code, QString::fromLatin1(kSehkLadder));
                s.volatility = optionValue(o, "vol", 0.02);
                // The file's rate multiplies the line's own: "rate 2" with "rate=1.5" gives 3. It
                // is applied as it stands here, so for stocks the rate line must come earlier in
                // the file.
                s.rate = optionValue(o, "rate", 1.5) * rate;
                // Drawn for every code, even one whose image already has a close, where the value
                // goes unused.
                const double drawn = std::clamp(price(pick), 0.6, 900.0);
                if (prices.currentValue(code, 0).isEmpty()) {
                    // Prefixes run fastest and the sector moves on after each full turn. With 3
                    // prefixes, k = 0, 1, 2 take the first sector with each prefix, and k = 3
                    // takes the first prefix with the second sector.
                    const NamePart& p = prefixes.at(k % prefixes.size());
                    const Sector& sec = sectors.at((k / prefixes.size()) % sectors.size());
                    TickLadder ladder;
                    ladder.parse(s.ladder);
                    // Moves the drawn price onto a step of the ladder, so the close is a price at
                    // which the stock can trade. The lower bound keeps a step below the ladder's
                    // start from being used.
                    const double close = ladder.priceAt(std::max<qint64>(0, ladder.stepOf(drawn)));
                    s.close = close;
                    s.lot = sec.lot;
                    const QByteArray c = code.toLatin1();
                    const QByteArray closeText =
                        QByteArray::number(close, 'f', ladder.decimals());
                    // The image is what later lines read back: an index takes 31 for its members'
                    // close and 18 for their issued shares. The shares drawn here lie between 100
                    // million and 9,099 million in whole millions. English goes out as Latin-1,
                    // simplified Chinese in code page 936.
                    prices.setImage(
                        code, "0|" + c + "|20|SEHK|21|" + (p.en + u' ' + sec.word.en).toLatin1() +
                                  "|22|1|31|" + closeText + "|36|" +
                                  rt::stringToAnsi(p.cht + sec.word.cht) + "|505|" +
                                  rt::encodeCodePage(p.chs + sec.word.chs, 936) + "|14|" + c +
                                  "|23|HKD|73|SPREAD_SEHK_1|141|" + c +
                                  "|403|Y|504|1|1500|0|1504|1|24|" +
                                  QByteArray::number(sec.lot) + "|18|" +
                                  QByteArray::number(qint64(1e8 + double(pick() % 9000) * 1e6)) +
                                  "|");
                } else {
                    // The fixture's own close and lot win over generated ones; a lot that is
                    // missing or zero becomes 1.
                    s.close = prices.currentValue(code, 31).toDouble();
                    s.lot = std::max<qint64>(1, prices.currentValue(code, 24).toLongLong());
                }
                // Specs wait in a list because the model is created only after all lines are read,
                // with the final seed.
                specs.append(s);
                // The order of the file is kept here and matters later: index members are picked
                // by position, and equal ranks in the lists fall back on it.
                m_stocks << code;
            }
        } else if (kind == QLatin1String("stock") && w.size() >= 2) {
            // An instrument of the fixture file, traded by the model.
            const QString code = w[1];
            // Unlike a universe line, this one makes no image, so the instrument must already be
            // on the price server.
            if (prices.currentValue(code, 0).isEmpty())
                return fail(i + 1, QStringLiteral("no image of %1").arg(code));
            const QHash<QString, QString> o = lineOptions(w, 2);
            ExchangeModel::Spec s;
            s.symbol = code;
            s.exchange = QString::fromLatin1(prices.currentValue(code, 20));
            const QString fallback = o.value(QStringLiteral("ladder"));
            // A ladder given on the line wins over the one the image names.
            s.ladder = fallback.isEmpty() ? ladderOf(prices, code, QString::fromLatin1(kSehkLadder))
                                          : fallback;
            s.close = prices.currentValue(code, 31).toDouble();
            s.lot = std::max<qint64>(1, prices.currentValue(code, 24).toLongLong());
            s.volatility = optionValue(o, "vol", 0.02);
            s.rate = optionValue(o, "rate", 2) * rate;
            // The close is the base of later price changes and a divisor in them, so a stock
            // without one is refused.
            if (s.close <= 0)
                return fail(i + 1, QStringLiteral("%1 has no previous close (31)").arg(code));
            specs.append(s);
            // Instruments of other exchanges are traded too, but stay out of the ranked lists, the
            // headlines and an index over "all".
            if (s.exchange == QLatin1String("SEHK"))
                m_stocks << code;
        } else if (kind == QLatin1String("index") || kind == QLatin1String("future") ||
                   kind == QLatin1String("futures") || kind == QLatin1String("options")) {
            // Kept for the second pass, with the line number for errors. An index needs the whole
            // list of stocks and their closes, which exist only once the last line has been read.
            later.append({i + 1, w});
        } else {
            ok = false;
        }
        if (!ok)
            return fail(i + 1, QStringLiteral("not of the documented form: ") + line);
    }
    m_model = std::make_unique<ExchangeModel>(seed);
    // With no broker lines the model keeps the brokers it already has.
    if (!brokerNames.isEmpty())
        m_model->brokers = brokerNames.keys();
    // The desk's broker id marks the desk's own orders only.
    m_model->brokers.removeAll(deskBroker);
    // Sorted so that the order of the numbers does not depend on how the names are stored.
    std::sort(m_model->brokers.begin(), m_model->brokers.end());
    m_model->autoPhase = true;
    for (const ExchangeModel::Spec& s : specs) {
        if (!m_model->add(s))
            return fail(0, QStringLiteral("%1: its ladder cannot be read").arg(s.symbol));
        // Only an instrument the model accepted gets a close here; the generated history and the
        // /bod.txt lines go by this table.
        m_closes.insert(s.symbol, s.close);
    }
    const QDate today = rt::Clock::now().date();
    // Years to the expiry in the image's 29. Without a readable date it assumes 30 days, about
    // 0.082 of a year, and an expiry today or in the past counts as one day, so the time is never
    // zero in the pricing.
    auto yearsTo = [&](const QString& symbol) {
        const QDate expiry = QDate::fromString(
            QString::fromLatin1(prices.currentValue(symbol, 29)).left(10), QStringLiteral("yyyy/MM/dd"));
        const qint64 days = expiry.isValid() ? today.daysTo(expiry) : 30;
        return std::max<qint64>(1, days) / 365.0;
    };
    // Taken in the order of the file, which therefore has to put an index before the futures on
    // it, and an underlying before its options: each is checked against what the model holds by
    // then.
    for (const auto& [lineNo, w] : later) {
        const QString kind = w.at(0).toLower();
        if (kind == QLatin1String("index") && w.size() >= 3) {
            // An index of its constituents, weighted by issued shares times price.
            ExchangeModel::Spec s;
            s.symbol = w[1];
            s.kind = ExchangeModel::Kind::Index;
            s.exchange = QString::fromLatin1(prices.currentValue(s.symbol, 20));
            // A single tick of 0.01 at all levels an index reaches.
            s.ladder = QStringLiteral("999999,0.01");
            s.close = prices.currentValue(s.symbol, 31).toDouble();
            // Three forms: "all" takes each stock; "every3" takes the stocks at positions 0, 3, 6
            // and so on; anything else is a list of codes. "every" without a usable number counts
            // as every1.
            const QStringList members =
                w[2] == QLatin1String("all") ? m_stocks
                : w[2].startsWith(QLatin1String("every"))
                    ? [&] {
                          QStringList out;
                          const int n = std::max(1, w[2].mid(5).toInt());
                          for (int k = 0; k < m_stocks.size(); k += n)
                              out << m_stocks[k];
                          return out;
                      }()
                    : QStringList(w.mid(2));
            for (const QString& m : members) {
                // A member whose image has fewer than 100 million shares, or none, is weighted as
                // if it had 100 million, so no weight falls to zero. One without a close counts at
                // a price of 1.
                const double shares = std::max(1e8, prices.currentValue(m, 18).toDouble());
                s.constituents << m;
                s.weights << shares * m_closes.value(m, 1);
            }
            if (s.close <= 0 || !m_model->add(s))
                return fail(lineNo, QStringLiteral("index %1 needs an image with 31").arg(s.symbol));
            continue;
        }
        if ((kind == QLatin1String("future") || kind == QLatin1String("futures")) &&
            w.size() >= 4) {
            QStringList symbols;
            if (kind == QLatin1String("future")) {
                symbols << w[1];
            } else {
                // A group gives many contracts at once. Symbols with a slash are left out, and so
                // are members whose 22 is not "2".
                for (const QString& m : prices.groupMembers(w[1]))
                    if (!m.contains(u'/') && prices.currentValue(m, 22) == "2")
                        symbols << m;
            }
            const QString index = w[2];
            const double basis = w[3].toDouble();
            const QHash<QString, QString> o = lineOptions(w, 4);
            for (const QString& sym : symbols) {
                ExchangeModel::Spec s;
                s.symbol = sym;
                s.kind = ExchangeModel::Kind::Future;
                s.exchange = QStringLiteral("HKFE");
                s.ladder = ladderOf(prices, sym, QStringLiteral("999999,1"));
                s.underlying = index;
                s.basis = basis;
                s.years = yearsTo(sym);
                s.lot = 1;
                // Read in the second pass, so the file's last rate line applies here wherever it
                // stands.
                s.rate = optionValue(o, "rate", 3) * rate;
                s.volatility = 0.002;  // around the index; the index carries the walk
                const double spot = prices.currentValue(index, 31).toDouble();
                s.close = prices.currentValue(sym, 31).toDouble();
                // Without a close of its own the contract gets a fair one from the index. With the
                // index at 20000, a basis of 0.01 and 30 days left, 20000 * (1 + 0.01 * 0.0822) is
                // about 20016.4, rounded to 20016.
                if (s.close <= 0)
                    s.close = std::round(spot * (1 + basis * s.years));
                // The word "depth" on the line gives the contract a depth item; bindDepth and the
                // depth reload in bindOrders use the same name prefix.
                if (o.contains(QStringLiteral("depth")))
                    s.depthItem = QStringLiteral("ORDERDEPTH_HKFE_") + sym;
                // The index must already be in the model, or the line fails with both names in the
                // message.
                if (!m_model->contains(index) || !m_model->add(s))
                    return fail(lineNo, QStringLiteral("future %1 on %2").arg(sym, index));
                m_closes.insert(sym, s.close);
            }
            continue;
        }
        if (kind == QLatin1String("options") && w.size() >= 2) {
            const QHash<QString, QString> o = lineOptions(w, 2);
            // Series that cannot be used are passed over one by one; the line fails only if none
            // of the group is left.
            int added = 0;
            for (const QString& sym : prices.groupMembers(w[1] + u'*')) {
                                ExchangeModel::Spec s;
                s.symbol = sym;
                s.kind = ExchangeModel::Kind::Option;
                s.exchange = QStringLiteral("HKFE");
                s.underlying = QString::fromLatin1(prices.currentValue(sym, 26));
                s.strike = prices.currentValue(sym, 27).toDouble();
                const int type = prices.currentValue(sym, 28).toInt();
                // Types 1 and 6 are calls; 1 and 2 are index options, which have a tick of 1 where
                // the others have 0.01.
                s.call = type == 1 || type == 6;
                s.years = yearsTo(sym);
                const bool index = type == 1 || type == 2;
                s.ladder = index ? QStringLiteral("999999,1") : QStringLiteral("9999,0.01");
                s.atmVol = optionValue(o, "vol", 0.22);
                s.skew = optionValue(o, "skew", -0.15);
                s.smile = optionValue(o, "smile", 0.8);
                s.rate = optionValue(o, "rate", 0.5) * rate;
                // A provisional close of at least 1; the model's price below takes its place when
                // the underlying's close is known.
                s.close = std::max(1.0, prices.currentValue(sym, 3).toDouble());
                if (!m_model->contains(s.underlying) || s.strike <= 0)
                    continue;
                // The series closed yesterday where the model prices it on its underlying's
                // close: the day's quotes start from their previous close, so a holding's
                // P&L against it is the day's move, not the gap between two pricings.
                if (const double under = m_closes.value(s.underlying); under > 0) {
                    // An index option uses the close as its forward; a stock option carries the
                    // close forward at 3 per cent a year.
                    const double forward = index ? under : under * std::exp(0.03 * s.years);
                    const double m = std::log(s.strike / forward);
                    // The smile is taken over the log of strike to forward. With the defaults, a
                    // strike of 110 on a forward of 100 has m = 0.0953, so the volatility is 0.22
                    // - 0.0143 + 0.0073, about 0.213. The floor of 0.05 keeps an extreme skew from
                    // giving a volatility near or below zero.
                    const double vol = std::max(0.05, s.atmVol + s.skew * m + s.smile * m * m);
                    const double tick = index ? 1 : 0.01;
                    const double theo = ExchangeModel::black76(s.call, forward, s.strike,
                                                               s.years, vol);
                    // Rounded to the nearest tick, but never under one tick: 12.347 becomes 12.35
                    // and 0.003 becomes 0.01 for a stock option.
                    s.close = std::max(tick, std::round(theo / tick) * tick);
                    // The image is a flat run of ids and values, so ids stand at even places.
                    // Stepping by two keeps a value that happens to be "31" from being taken for
                    // the id.
                    QList<QByteArray> pairs = prices.imageOf(sym).split('|');
                    for (int i = 0; i + 1 < pairs.size(); i += 2)
                        if (pairs[i] == "31")
                            pairs[i + 1] = QByteArray::number(s.close, 'f', index ? 0 : 2);
                    prices.setImage(sym, pairs.join('|'));
                }
                if (m_model->add(s))
                    ++added;
            }
            if (added == 0)
                return fail(lineNo, QStringLiteral("no options of %1 on a traded underlying").arg(w[1]));
            continue;
        }
        return fail(lineNo, QStringLiteral("not of the documented form: ") + w.join(u' '));
    }
    // Set once all instruments are in, so the day begins at the file's start time.
    m_model->setTime(startTime);
    // The model's instruments move by its flow now, not by the fixture's rounds.
    for (const QString& sym : m_model->symbols())
        prices.dropUpdates(sym);
    for (const char* name : {"MOVEUP", "MOVEDOWN", "ACTTURN", "ACTVOL"})
        prices.dropUpdates(QLatin1String(name) + QStringLiteral("SEHK"));
    prices.dropUpdates(QStringLiteral("PAGESEHK00001"));
    ExchangeModel* model = m_model.get();
    // Lets the server ask the model for an instrument's current state; an empty answer marks a
    // symbol the model does not hold.
    prices.liveImage = [model](const QString& symbol) {
        return model->contains(symbol) ? model->pairs(symbol) : QByteArray();
    };
    m_model->OnUpdate = [this, &prices, model](const QString& symbol, const QByteArray& pairs) {
        // A traded book's state is the model's; the server only passes its lines on. Other
        // instruments keep the server's state current, which quotes of the order server read.
        m_linesSent += model->hasBook(symbol) ? prices.sendUpdate(symbol, pairs)
                                              : prices.pushUpdate(symbol, pairs);
    };
    return true;
}

// Call after load, since it captures the model that exists now. The fixture's depth updates are
// dropped so that only the model moves these contracts; items without the prefix get an empty live
// image.
void DemoMarket::bindDepth(MdsSimulator& depth) {
    m_depth = &depth;
    ExchangeModel* model = m_model.get();
    const QString prefix = QStringLiteral("ORDERDEPTH_HKFE_");
    for (const QString& sym : model->symbols())
        depth.dropUpdates(prefix + sym);
    depth.liveImage = [model, prefix](const QString& item) {
        return item.startsWith(prefix) && model->contains(item.mid(prefix.size()))
                   ? model->depthPairs(item.mid(prefix.size()))
                   : QByteArray();
    };
    model->OnDepth = [&depth](const QString& item, const QByteArray& pairs) {
        depth.pushUpdate(item, pairs);
    };
}

// Connects both directions: the order server's requests go into the model's books, and the model's
// fills and statuses come back. Call after load, because the model and the desk's broker number
// are captured as they are now. joinMarket stands last, when the hooks are in place.
void DemoMarket::bindOrders(OrderServerSimulator& orders) {
    m_orders = &orders;
    ExchangeModel* model = m_model.get();
    const int broker = deskBroker;
    // A short code is padded only if no book has it as written, so "5" finds "00005" while a
    // symbol with its own book is left alone.
    auto symbolOf = [model](QString symbol) {
        if (!model->hasBook(symbol) && symbol.size() < 5)
            symbol = symbol.rightJustified(5, u'0');
        return symbol;
    };
    orders.enterMarket = [model, broker, symbolOf](const OrderServerSimulator::Record& order) {
        const QString symbol = symbolOf(order.value(0));
        // False tells the order server that the model has no book for this symbol, and nothing is
        // entered.
        if (!model->hasBook(symbol))
            return false;
        return model->enterOrder(order.value(6), symbol, order.value(11) != QLatin1String("1"),
                                 order.value(3).toDouble(), order.value(4).toLongLong(), broker);
    };
    // The quantity arrives as a floating-point number and loses its fraction here, as the books
    // count whole units.
    orders.amendInMarket = [model](const QString& orderNo, double price, double qty) {
        model->amendOrder(orderNo, price, qint64(qty));
    };
    orders.cancelInMarket = [model](const QString& orderNo) { model->cancelOrder(orderNo); };
    orders.marketTime = [model] { return model->time(); };
    // The tick at a price on the symbol's ladder, for the spread levels of market orders.
    orders.tickOf = [model, symbolOf](const QString& symbol, double price) {
        // Zero means that no ladder is known for the symbol.
        const TickLadder* ladder = model->ladder(symbolOf(symbol));
        if (!ladder || ladder->isEmpty())
            return 0.0;
        const qint64 step = std::max<qint64>(0, ladder->stepOf(price));
        // Measured upwards, from the price's step to the next, so where two tick sizes meet the
        // answer is the distance to the next higher price.
        return ladder->priceAt(step + 1) - ladder->priceAt(step);
    };
    // The order server books the fill first and its order is read afterwards. The copy then gets
    // this fill's own quantity, price and market time, so each partial fill is reported by itself
    // and not as the order's total. Orders of other exchanges are left out by companyTrade.
    model->OnOwnFill = [this, &orders](const QString& owner, qint64 qty, double price) {
        orders.marketFill(owner, double(qty), price);
        // The company's futures fills reach its dealers on their company trade items.
        OrderServerSimulator::Record trade = orders.order(owner);
        trade.insert(4, QString::number(qty));
        trade.insert(3, QString::number(price, 'g', 10));
        trade.insert(33, m_model->time().toString(QStringLiteral("HH:mm:ss")));
        companyTrade(trade);
    };
    model->OnStatus = [&orders](const QString& exchange, int status, const QTime& time) {
        // One status an update, as the exchanges report them; the clocks read its time. The
        // stock exchange reports its main board and its growth board apart, the futures
        // exchange as a whole (an empty market clears the one the item held before).
        const QByteArray tail = "|5|" + QByteArray::number(status) + "|33|" +
                                time.toString(QStringLiteral("HH:mm:ss")).toLatin1() + "|";
        const QList<QByteArray> markets =
            exchange == QLatin1String("SEHK") ? QList<QByteArray>{"MAIN", "GEM"} : QList<QByteArray>{""};
        for (const QByteArray& market : markets)
            orders.pushItem(QStringLiteral("EXCH_STATUS"),
                            "20|" + exchange.toLatin1() + "|75|" + market + tail);
    };
    // A quote or page refresh is answered by the item's image as it stands.
    orders.onDirect = [this, model](const QByteArray& line) {
        const QList<QByteArray> fields = line.split('|');
        // A depth reload is answered by the contract's order depth as it stands, on the
        // depth server.
        if (fields.size() > 4 && fields[2] == "orderdepth" && m_depth) {
            // The pairs start at the fourth field, and the symbol is the value behind id 0. An
            // unknown contract gets no answer.
            QString symbol;
            for (int i = 3; i + 1 < fields.size(); i += 2)
                if (fields[i] == "0")
                    symbol = QString::fromLatin1(fields[i + 1]);
            if (model->contains(symbol))
                m_depth->sendUpdate(QStringLiteral("ORDERDEPTH_HKFE_") + symbol,
                                    model->depthPairs(symbol));
            return;
        }
        if (!m_prices || fields.size() < 4 || fields[1] != "SEHK")
            return;
        QString key;
        // The third field chooses the kind and the fourth the item: "page" with 00001 leads to
        // PAGESEHK00001. Other kinds leave the key empty and are ignored.
        if (fields[2] == "price")
            key = QString::fromLatin1(fields[3]);
        else if (fields[2] == "page")
            key = QStringLiteral("PAGESEHK") + QString::fromLatin1(fields[3]);
        const QByteArray image = key.isEmpty() ? QByteArray() : m_prices->imageOf(key);
        if (!image.isEmpty())
            m_prices->sendUpdate(key, image);
    };
    // The day's working orders wait in the books as the desk's new ones do.
    orders.joinMarket();
}

// One line a broker in rising order, the number padded to four digits: broker 123 is written as
// "0123|" and its name.
QByteArray DemoMarket::brokerFile() const {
    QByteArray out;
    QList<int> numbers = brokerNames.keys();
    std::sort(numbers.begin(), numbers.end());
    for (int n : numbers)
        out += QByteArray::number(n).rightJustified(4, '0') + '|' +
               rt::stringToAnsi(brokerNames.value(n)) + "\r\n";
    return out;
}

QByteArray DemoMarket::bodLines() const {
    QByteArray out;
    // The file is read anew for each request, so a change to it shows at the next one. If it is
    // unset or cannot be opened, the closes alone are served.
    QFile own(m_bodFile);
    if (!m_bodFile.isEmpty() && own.open(QIODevice::ReadOnly))
        out = own.readAll();
    // A last line without a line end would otherwise run into the first close.
    if (!out.isEmpty() && !out.endsWith('\n'))
        out += '\n';
    QStringList symbols = m_closes.keys();
    std::sort(symbols.begin(), symbols.end());
    for (const QString& s : symbols)
        out += "x|" + s.toLatin1() + "|31|" + QByteArray::number(m_closes.value(s), 'g', 10) +
               "|\n";
    return out;
}

// Gives an empty result for a symbol without a kept close, which the HTTP route turns into a 404.
QByteArray DemoMarket::dailyBars(const QString& symbol) const {
    if (!m_closes.contains(symbol))
        return {};
    // A year of the same kind of walk, run backwards from the previous close so the last
    // bar ends where today starts.
    std::mt19937_64 rng(seed ^ qHash(symbol, 7));
    std::normal_distribution<double> normal;
    const TickLadder* ladder = m_model->ladder(symbol);
    QList<QByteArray> bars;
    double close = m_closes.value(symbol);
    QDate day = rt::Clock::now().date().addDays(-1);
    // Counts bars, not days: weekends are stepped over, and the series holds 250 weekdays ending
    // yesterday or on the last weekday before.
    while (bars.size() < 250) {
        if (day.dayOfWeek() > 5) {
            day = day.addDays(-1);
            continue;
        }
        const double move = 0.02 * normal(rng);
        // Solves the day's move for the open: with a close of 100 and a move of 0.02 the open is
        // 98.02. That open becomes the close of the day before, so neighbouring bars join.
        const double open = close / std::exp(move);
        // High and low are set outwards from the open and close, so the bar always encloses both.
        const double high = std::max(open, close) * (1 + std::fabs(0.006 * normal(rng)));
        const double low = std::min(open, close) * (1 - std::fabs(0.006 * normal(rng)));
        // Only the printed prices are put on the ladder. The walk goes on with the exact ones, so
        // rounding does not build up over the year.
        auto snap = [ladder](double p) {
            return ladder ? ladder->priceAt(std::max<qint64>(0, ladder->stepOf(p))) : p;
        };
        const int d = ladder ? ladder->decimals() : 2;
        // Put in front because the walk runs back in time, while the file has the oldest day
        // first.
        bars.prepend(day.toString(QStringLiteral("yyyy-MM-dd")).toLatin1() + ',' +
                     QByteArray::number(snap(open), 'f', d) + ',' +
                     QByteArray::number(snap(high), 'f', d) + ',' +
                     QByteArray::number(snap(low), 'f', d) + ',' +
                     QByteArray::number(snap(close), 'f', d) + ',' +
                     QByteArray::number(qint64(1e5 + double(rng() % 5000000))));
        close = open;
        day = day.addDays(-1);
    }
    return "date,open,high,low,close,volume\n" + bars.join('\n') + '\n';
}

// Groups the day's trades by minute and relies on the tape being in time order. Trades at
// 09:30:05, 09:30:40 and 09:31:02 give two bars, the first holding two trades. A minute without
// trades has no bar, and an empty tape gives the header alone.
QByteArray DemoMarket::minuteBars(const QString& symbol) const {
    const QList<TapeTrade> tape = m_model->tape(symbol);
    QByteArray out = "time,open,high,low,close,volume\n";
    const TickLadder* ladder = m_model->ladder(symbol);
    const int d = ladder ? ladder->decimals() : 2;
    // No step in the loop's head: the inner loop always takes at least the trade that set the
    // minute, so i moves on by itself.
    for (qsizetype i = 0; i < tape.size();) {
        const QTime minute(tape[i].time.hour(), tape[i].time.minute());
        double open = tape[i].price, high = open, low = open, close = open;
        qint64 volume = 0;
        for (; i < tape.size() && QTime(tape[i].time.hour(), tape[i].time.minute()) == minute;
             ++i) {
            high = std::max(high, tape[i].price);
            low = std::min(low, tape[i].price);
            close = tape[i].price;
            volume += tape[i].qty;
        }
        out += minute.toString(QStringLiteral("HH:mm")).toLatin1() + ',' +
               QByteArray::number(open, 'f', d) + ',' + QByteArray::number(high, 'f', d) + ',' +
               QByteArray::number(low, 'f', d) + ',' + QByteArray::number(close, 'f', d) + ',' +
               QByteArray::number(volume) + '\n';
    }
    return out;
}

// The routes build their text when they are called, so they show the market of that moment. They
// read the model, so a load must have succeeded before the first request for bars.
void DemoMarket::bindHttp(HttpServer& http, const QString& bodFile) {
    m_bodFile = bodFile;
    // The market's brokers in every language's file, so the names the desk loads are those
    // of the numbers in the queues (the flow's brokers have English names only).
    for (const char* path : {"/brokers.txt", "/brokers_cht.txt", "/brokers_chs.txt"}) {
        http.setRoute(QString::fromLatin1(path), [this](const Request&) {
            return Response::text(brokerFile(), 200, "text/plain; charset=big5");
        });
    }
    http.setRoute(QStringLiteral("/bod.txt"),
                  [this](const Request&) { return Response::text(bodLines()); });
    http.setRoutePrefix(QStringLiteral("/history/daily/"), [this](const Request& r) {
        const QByteArray bars = dailyBars(r.path.mid(int(strlen("/history/daily/"))));
        return bars.isEmpty() ? Response::text("unknown symbol\n", 404)
                              : Response::text(bars, 200, "text/csv");
    });
    http.setRoutePrefix(QStringLiteral("/history/minute/"), [this](const Request& r) {
        const QString symbol = r.path.mid(int(strlen("/history/minute/")));
        // Asks the model and not the text, since a known symbol that has not traded yet still gets
        // a valid file with only a header.
        return m_model->contains(symbol) ? Response::text(minuteBars(symbol), 200, "text/csv")
                                         : Response::text("unknown symbol\n", 404);
    });
}

// The lists are ranked by the values the stocks' own items carry as they are sent, every
// round, so a list read beside its quotes stands in its order; the gainers hold only stocks
// above their close and the losers only those below.
void DemoMarket::publishRankingLists() {
    if (!m_prices)
        return;
    struct Standing {
        QString code;
        double change, turnover;
        qint64 volume;
    };
    QList<Standing> all;
    for (const QString& code : std::as_const(m_stocks)) {
        const double last = m_model->last(code);
        const double close = m_closes.value(code);
        const QHash<int, QByteArray> v = m_model->values(code);
        // A stock without a trade or a close counts as unchanged, which keeps it out of both
        // gainers and losers.
        all.append({code, last > 0 && close > 0 ? (last - close) / close : 0,
                    v.value(38).toDouble(), v.value(17).toLongLong()});
    }
    using Better = bool (*)(const Standing&, const Standing&);
    using Listed = bool (*)(const Standing&);
    const std::tuple<const char*, Better, Listed> rankings[] = {
        {"MOVEUP", [](const Standing& a, const Standing& b) { return a.change > b.change; },
         [](const Standing& s) { return s.change > 0; }},
        {"MOVEDOWN", [](const Standing& a, const Standing& b) { return a.change < b.change; },
         [](const Standing& s) { return s.change < 0; }},
        {"ACTTURN", [](const Standing& a, const Standing& b) { return a.turnover > b.turnover; },
         [](const Standing& s) { return s.turnover > 0; }},
        {"ACTVOL", [](const Standing& a, const Standing& b) { return a.volume > b.volume; },
         [](const Standing& s) { return s.volume > 0; }},
    };
    for (const auto& [name, better, listed] : rankings) {
        QList<Standing> order;
        for (const Standing& s : std::as_const(all))
            if (listed(s))
                order.append(s);
        // A stable sort leaves equal stocks in the order of the market file, so ties do not swap
        // places from round to round and cause needless updates.
        std::stable_sort(order.begin(), order.end(), better);
        QByteArray pairs;
        // At most 20 rows, on ids 200 to 219 in rank order.
        for (int k = 0; k < std::min(20, int(order.size())); ++k)
            pairs += QByteArray::number(200 + k) + '|' + order[k].code.toLatin1() + '|';
        const QString key = QLatin1String(name) + QStringLiteral("SEHK");
        // The image is set every round, but an update goes out only when the list differs from the
        // one last sent. An empty list that was never sent equals the missing entry and is not
        // pushed.
        m_prices->setImage(key, pairs);
        if (m_rankingItems.value(key) == pairs)
            continue;
        m_rankingItems.insert(key, pairs);
        m_prices->pushUpdate(key, pairs);
    }
}

// Sends the current phase's message for both exchanges; called at the start and whenever a round
// ends in a new phase.
void DemoMarket::publishSystemMessages() {
    if (!m_prices)
        return;
    // Each exchange broadcasts the start of every phase of the day.
    const QByteArray time = m_model->time().toString(QStringLiteral("HH:mm:ss")).toLatin1();
    const QByteArray text = "start of the " + QByteArray(phaseName(m_model->phase()));
    for (const char* exchange : {"HKFE", "SEHK"}) {
        const QString key = QStringLiteral("SYSMSG_") + QLatin1String(exchange);
        const QByteArray pairs = "0||25|" + QByteArray(exchange) + ": " + text + "|33|" + time + "|";
        m_prices->setImage(key, pairs);
        m_prices->pushUpdate(key, pairs);
    }
}

void DemoMarket::publishRankings() {
    if (!m_prices)
        return;
    publishRankingLists();
    // A headline for each stock that moves three per cent from its close, once a direction.
    for (const QString& code : std::as_const(m_stocks)) {
        const double last = m_model->last(code), close = m_closes.value(code);
        // With a close of 50, a last price of 51.6 is a move of 3.2 per cent and makes news, while
        // 51.4 at 2.8 per cent does not.
        if (last <= 0 || close <= 0 || std::fabs(last / close - 1) < 0.03)
            continue;
        const bool up = last > close;
        // The sign is part of the key, so a stock can have one headline for its rise and one for
        // its fall. Keys are not removed, so crossing the limit again adds nothing.
        const QString key = code + (up ? u'+' : u'-');
        if (m_headlines.contains(key))
            continue;
        m_headlines.insert(key);
        // The key was inserted just before, so the first item is NEWS5001 and each later one gets
        // a new number.
        const QByteArray item = "NEWS" + QByteArray::number(5000 + m_headlines.size());
        const QByteArray name = m_prices->currentValue(code, 21);
        const QByteArray move = QByteArray::number(std::fabs(last / close - 1) * 100, 'f', 1);
        const QByteArray time = m_model->time().toString(QStringLiteral("HH:mm:ss")).toLatin1();
        const QByteArray headline = name + (up ? " rises " : " falls ") + move + "% to " +
                                    QByteArray::number(last, 'g', 10);
        m_prices->setImage(QString::fromLatin1(item),
                           "200|" + headline + " at " + time + ".|201||202|Volume so far: " +
                               m_model->values(code).value(17) + " shares.|");
        m_prices->addListRow(QStringLiteral("NEWSLIST"),
                             "0|" + item + "|25|" + headline + "|33|" +
                                 rt::Clock::now().date().toString(QStringLiteral("ddMMMyy")).toLatin1() +
                                 ' ' + time + "|151|EN|");
    }
    // The exchange's information page carries the indices as they stand.
    const QString page = QStringLiteral("PAGESEHK00001");
    // The page is refreshed only if the price server has it with a first row.
    if (!m_prices->currentValue(page, 203).isEmpty()) {
        QByteArray lines;
        int row = 203;
        for (const char* index : {"HSI", "HHI"}) {
            const QString symbol = QLatin1String(index);
            const double last = m_model->last(symbol), close = m_closes.value(symbol);
            if (!m_model->contains(symbol) || last <= 0)
                continue;
            // The row moves on only for an index that is printed, so one that is missing leaves no
            // gap. Two indices reach row 204 at most, clear of the turnover in 206.
            lines += QByteArray::number(row++) + '|' +
                     QString::asprintf("%-6s %14s %+12.2f", index,
                                       qPrintable(QLocale(QLocale::English).toString(last, 'f', 2)),
                                       last - close)
                         .toLatin1() +
                     '|';
        }
        double turnover = 0;
        for (const QString& code : std::as_const(m_stocks))
            turnover += m_model->values(code).value(38).toDouble();
        lines += "206|" +
                 QString::asprintf("Market turnover      HK$ %.2f m", turnover / 1e6).toLatin1() +
                 '|';
        m_prices->pushUpdate(page, lines);
    }
    // Each broker's queue positions ("BID_<broker>"): the stocks it waits in on each side,
    // in the order of the stocks, as the broker-queue search shows them.
    QHash<int, QStringList> sides[2];
    for (const QString& code : std::as_const(m_stocks)) {
        const OrderBook* book = m_model->book(code);
        for (int side = 0; side < 2; ++side) {
            int levels = 0;
            qint64 at = -1;
            QSet<int> seen;
            // Levels are counted by changes of the price step, which works because orders of one
            // step come one after another. Orders beyond the tenth level are still visited but
            // ignored.
            book->forEach(side == 0, [&](qint64 step, const BookOrder& o) {
                if (step != at) {
                    at = step;
                    ++levels;
                }
                // A broker with several orders in a stock is noted once a side, and its list stops
                // at 40 stocks.
                if (levels <= 10 && !seen.contains(o.broker)) {
                    seen.insert(o.broker);
                    if (sides[side][o.broker].size() < 40)
                        sides[side][o.broker] << code;
                }
            });
        }
    }
    for (int broker : m_model->brokers) {
        const QByteArray pairs = "120|" + sides[0].value(broker).join(u',').toLatin1() + "|121|" +
                                 sides[1].value(broker).join(u',').toLatin1() + "|";
        const QString key = QStringLiteral("BID_") + QString::number(broker).rightJustified(4, u'0');
        // Skips brokers whose queues have not changed. The text is never empty, as a broker
        // without orders has "120||121||", so each broker is stored and sent at least once.
        if (m_brokerItems.value(key) == pairs)
            continue;
        m_brokerItems.insert(key, pairs);
        m_prices->setImage(key, pairs);
        m_prices->pushUpdate(key, pairs);
    }
}

// One timer tick. The phase is remembered first so that a change during the round can be noticed;
// the lists come after the model has moved, so they carry this round's prices.
void DemoMarket::round() {
    const MarketPhase before = m_model->phase();
    // The market clock follows the program clock, however late a round comes.
    const qint64 now = rt::Clock::tickCount();
    const qint64 elapsed = m_lastTick > 0 ? now - m_lastTick : roundMs;
    m_lastTick = now;
    // A fixed stepSeconds replaces clock and speed alike. Otherwise, with a round of 500 ms and
    // speed 2, 650 ms gone by move the market 1.3 s. The time counted is capped at ten rounds, so
    // after a pause of a minute it moves 10 s, not 120.
    m_model->runRound(stepSeconds > 0
                          ? stepSeconds
                          : double(std::clamp<qint64>(elapsed, 0, 10 * roundMs)) / 1000.0 * speed);
    publishRankingLists();
    // The news, the information page and the exchange clocks every few seconds of program time.
    if (m_model->phase() != before)
        publishSystemMessages();
    // About every 4 seconds: with 500 ms that is each 8th round, and with rounds longer than 4 s
    // the lower bound of 1 makes it each round. A new phase does not wait for the count. The lists
    // are compared again inside, so their second pass sends no duplicates.
    if (++m_rounds % std::max(1, 4000 / roundMs) == 0 || m_model->phase() != before) {
        publishRankings();
        if (m_model->OnStatus)
            for (const char* e : {"HKFE", "SEHK"})
                m_model->OnStatus(QLatin1String(e), statusCodeOf(m_model->phase()), m_model->time());
    }
}

// Passes on only futures trades that carry a value in 13, which names the item they are added to.
void DemoMarket::companyTrade(const OrderServerSimulator::Record& trade) {
    if (!m_prices || trade.value(20) != QLatin1String("HKFE") || trade.value(13).isEmpty())
        return;
    QByteArray pairs;
    for (int id : {0, 11, 4, 3, 33, 10})
        pairs += QByteArray::number(id) + '|' + trade.value(id).toLatin1() + '|';
    m_prices->addDayEvent(QStringLiteral("CMPTRD_HKFE_") + trade.value(13), pairs + "20|HKFE|");
}

void DemoMarket::publishCompanyTrades(const OrderServerSimulator& orders) {
    QList<OrderServerSimulator::Record> fills = orders.trades();
    // Field 33 holds the time as HH:mm:ss, so comparing the text sorts by time; trades of the same
    // second keep their order.
    std::stable_sort(fills.begin(), fills.end(),
                     [](const auto& a, const auto& b) { return a.value(33) < b.value(33); });
    for (const OrderServerSimulator::Record& fill : fills)
        if (fill.value(5) == QLatin1String("3"))
            companyTrade(fill);
}

// Call last, after load and the bindings. The trades already done go out before the timer starts,
// so they precede those of the first round.
void DemoMarket::start() {
    if (m_orders)
        publishCompanyTrades(*m_orders);
    m_timer.OnTimer = [this] { round(); };
    // Taken here so that the first round measures from the start and not from the load.
    m_lastTick = rt::Clock::tickCount();
    m_timer.setInterval(roundMs);
    m_timer.start();
    // Sent at once, since the rounds repeat the status only every few seconds.
    if (m_model->OnStatus)
        for (const char* e : {"HKFE", "SEHK"})
            m_model->OnStatus(QLatin1String(e), statusCodeOf(m_model->phase()), m_model->time());
    publishSystemMessages();
    publishRankings();
}

// Needs a loaded model, whose instrument count and phase it prints beside the settings.
QString DemoMarket::summary() const {
    return QStringLiteral(
               "testpeer: living market: %1 instruments, seed %2, speed %3x, rate %4x, a round "
               "every %5 ms, market clock from %6 (%7)\n"
               "testpeer: to change them edit market.txt of the run folder (from demo/market.txt):"
               " \"seed <n>\", \"speed <factor>\", \"rate <factor>\", \"round <ms>\","
               " \"start <hh:mm:ss>\", and restart ./run.sh")
        .arg(m_model->symbols().size())
        .arg(seed)
        .arg(speed)
        .arg(rate)
        .arg(roundMs)
        .arg(startTime.toString(QStringLiteral("HH:mm:ss")))
        .arg(QLatin1String(phaseName(m_model->phase())));
}

}  // namespace testpeer
