// The account side of the simulated order server: the ACCTDDS feed, the account items that
// move with every fill, and the consent answers of the announcement dialog.
#include "OrderServerSimulator.h"

#include "MdsSimulator.h"
#include "TestDatabase.h"

#include "rtCodePage.h"
#include "rtDatabase.h"

#include <algorithm>
#include <cmath>

namespace testpeer {

namespace {

QString amount(double value) {
    return QString::number(value, 'f', 2);
}

// The figures of an account item that are its currencies' money converted into its own: what
// a fill moves (cash, trading limit, market value, held and maintenance margin, realised P&L,
// the day's bought and sold value) and the day's start (185, 186). All of them follow the
// rate in force, so a view that adds the currency rows at the rate it shows finds the group.
constexpr int kConvertedTotals[] = {156, 155, 998, 604, 606, 607, 991, 990, 185, 186};

}  // namespace

bool OrderServerSimulator::keptApart(const QString& currency) const {
    for (const QueryRow& q : m_queries)
        if (q.name == QLatin1String("LoadCurrencyInfo") &&
            q.attrs.value(200) == QLatin1String("UnConvertCur"))
            for (const QString& code : q.attrs.value(201).split(u',', Qt::SkipEmptyParts))
                if (code.trimmed().compare(currency, Qt::CaseInsensitive) == 0)
                    return true;
    return false;
}

double OrderServerSimulator::convertedShare(const Record& accountItem,
                                            const QString& currency) const {
    const QString own =
        accountItem.value(23).isEmpty() ? QStringLiteral("HKD") : accountItem.value(23);
    if (currency == own)
        return 1.0;
    return keptApart(currency) ? 0.0 : rateOf(currency) / rateOf(own);
}

void OrderServerSimulator::publishAccount(const QString& accountId, Record item) {
    const QString name = QStringLiteral("ACCT_") + accountId;
    m_items.insert(name, item);
    publishRecord(name, item, false);
    // An internet client opens no item of its own account (its id is the user id): its
    // figures reach it as an account reply, which goes again whenever they move.
    const QString currencyCode = item.value(23).isEmpty() ? QStringLiteral("HKD") : item.value(23);
    item.insert(10, accountId);
    item.insert(23, currencyCode);
    for (auto it = m_itsUsers.cbegin(); it != m_itsUsers.cend(); ++it)
        if (it.value().compare(accountId, Qt::CaseInsensitive) == 0)
            reply(m_its, it.key(), "queryaccount|" + pairsOf(item));
}

void OrderServerSimulator::reconvertAccounts(const QString& currency, double before, double after) {
    if (currency.isEmpty() || std::fabs(after - before) < 1e-12 || keptApart(currency))
        return;
    // The accounts that hold the currency: those with its item, and those whose balance row
    // names it before anything started the item.
    QStringList holders;
    const auto hold = [&holders](const QString& id) {
        if (!id.isEmpty() && !holders.contains(id, Qt::CaseInsensitive))
            holders << id;
    };
    for (auto it = m_items.cbegin(); it != m_items.cend(); ++it)
        if (it.value().value(23) == currency &&
            it.key() == QStringLiteral("ACCT_") + it.value().value(10) + u'_' + currency)
            hold(it.value().value(10));
    for (const QueryRow& q : m_queries)
        if (q.name == QLatin1String("LoadCurrencyBal") && q.attrs.value(23) == currency)
            hold(q.attrs.value(10).trimmed());
    for (const QString& id : holders) {
        // A master's combined item is its members' sum, made again as they move.
        Record item = account(id);
        if (item.isEmpty() || id.startsWith(QLatin1String("M*_")))
            continue;
        const QString own = item.value(23).isEmpty() ? QStringLiteral("HKD") : item.value(23);
        if (own == currency)
            continue;
        Record money = m_items.value(QStringLiteral("ACCT_") + id + u'_' + currency);
        if (money.isEmpty())
            money = currencyBalanceStart(id, currency);
        // Each converted figure holds the money at the old rate: it moves by the money times
        // the rate's move, in the account's own currency.
        const double by = (after - before) / rateOf(own);
        bool moved = false;
        for (int field : kConvertedTotals) {
            const double held = money.value(field).toDouble();
            // A start the item does not tell is not made up from its currency's part.
            if (std::fabs(held) < 0.005 || ((field == 185 || field == 186) && !item.contains(field)))
                continue;
            item.insert(field, amount(item.value(field).toDouble() + held * by));
            moved = true;
        }
        if (moved)
            publishAccount(id, item);
    }
}

OrderServerSimulator::Record OrderServerSimulator::account(const QString& accountId) const {
    const QList<Record> records = recordsOf(QStringLiteral("ACCT_") + accountId);
    return records.isEmpty() ? Record() : records.first();
}

void OrderServerSimulator::onAcctdds(int clientId, const QByteArray& line) {
    if (line.startsWith("PING"))
        return;
    const QList<QByteArray> f = line.split('|');
    if (f.size() < 2)
        return;
    if (f.at(0) == "close") {
        m_live.removeIf([&](const Live& l) {
            return l.server == &m_acctdds && l.clientId == clientId && l.key == f.at(1);
        });
        return;
    }
    if (f.at(0) == "open" && f.size() >= 3)
        openItem(m_acctdds, clientId, f.at(1), rt::ansiToString(f.at(2)), false, false);
}

OrderServerSimulator::Instrument OrderServerSimulator::instrument(const Record& order) const {
    Instrument out;
    const QString symbol = order.value(0);
    const auto value = [&](int id) {
        return instrumentValue ? instrumentValue(symbol, id).trimmed() : QString();
    };
    bool ok = false;
    out.productType = value(22).toInt(&ok);
    // Without the market's data, a contract of a market with futures margin is a future.
    if (!ok || out.productType == 0)
        out.productType = m_marginRates.contains(order.value(20)) ? 2 : 1;
    const double size = value(504).toDouble(&ok);
    if (ok && std::fabs(size) > 1e-8)
        out.contractSize = size;
    out.market = value(20);
    return out;
}

QString OrderServerSimulator::feeMarket(const Record& order) const {
    const QString listed = instrument(order).market;
    const QString market = listed.isEmpty() ? order.value(20) : listed;
    return market.isEmpty() ? QStringLiteral("SEHK") : market;
}

OrderServerSimulator::AccountMove OrderServerSimulator::bookFill(const Record& order, double qty,
                                                                 double price,
                                                                 double chargedBefore) {
    AccountMove move;
    const bool buy = order.value(11) != QLatin1String("1");
    const Instrument contract = instrument(order);
    const QString market = feeMarket(order);
    const double value = qty * price * contract.contractSize;
    // The order pays the market's charges on its filled value, as the calculate answer works
    // them out for an order of that value: a fill pays what they grow by.
    const bool later = chargedBefore > 1e-9;
    const double charges =
        chargesOn(market, chargedBefore + value) - (later ? chargesOn(market, chargedBefore) : 0);
    move.charges = charges;
    move.commission = commissionOn(market, chargedBefore + value) -
                      (later ? commissionOn(market, chargedBefore) : 0);
    (buy ? move.bought : move.sold) = value;
    // The day's P&L of every instrument is realised where a fill closes what is held, at the
    // held average: a stock or an option from the day's fills, a future from its start-of-day
    // row, contract size and all.
    const bool future = contract.productType == 2;
    const MarginRates rates = future ? m_marginRates.value(market) : MarginRates();
    Holding& h = startedHolding(order.value(10), order, contract.contractSize, rates, future);
    const double sign = buy ? 1 : -1;
    double open = qty;
    if (h.qty * sign < 0) {
        const double closed = std::min(std::fabs(h.qty), qty);
        move.realised = (price - h.avg) * closed * (h.qty > 0 ? 1 : -1) * contract.contractSize;
        const double released = h.margin * closed / std::fabs(h.qty);
        h.startMargin -= h.startMargin * closed / std::fabs(h.qty);
        h.margin -= released;
        move.margin -= released;
        h.qty += sign * closed;
        if (std::fabs(h.qty) < 1e-9)
            h = Holding();
        open -= closed;
    }
    if (open > 1e-9) {
        const double held = std::fabs(h.qty);
        h.avg = (h.avg * held + price * open) / (held + open);
        h.qty += sign * open;
        const double taken = rates.initial * price * open * contract.contractSize;
        h.margin += taken;
        move.margin += taken;
    }
    if (!future) {
        // A stock or a bought option pays its value (an option's premium, contract size and
        // all) from cash; a sale takes it in. Both are held at that value in the market value,
        // as the program values an option: price x quantity x contract size.
        const double signedValue = buy ? value : -value;
        move.cash = -signedValue - charges;
        move.limit = move.cash;
        move.marketValue = signedValue;
        return move;
    }
    // A future takes margin, not its value: cash pays the charges and takes the realised
    // P&L of what the fill closes; the trading limit also holds the margin of what stays open.
    move.maintenance = rates.initial > 0 ? move.margin * rates.maintenance / rates.initial : 0;
    move.cash = move.realised - charges;
    move.limit = move.cash - move.margin;
    return move;
}

namespace {
// The figures a fill moves (kConvertedTotals), in the order of movedBy's amounts.
constexpr int kMovedFigures[] = {156, 155, 998, 604, 606, 607, 991, 990};
}  // namespace

void OrderServerSimulator::applyMove(Record& item, const AccountMove& move, double by) {
    const double moved[] = {move.cash,        move.limit,    move.marketValue, move.margin,
                            move.maintenance, move.realised, move.bought,      move.sold};
    for (int i = 0; i < int(std::size(kMovedFigures)); ++i) {
        const int id = kMovedFigures[i];
        if (moved[i] != 0 || item.contains(id))
            item.insert(id, amount(item.value(id).toDouble() + moved[i] * by));
    }
}

OrderServerSimulator::Record OrderServerSimulator::simulatedAccount(const QString& accountId,
                                                                     const QList<Record>& orders) {
    Record item = account(accountId);
    if (item.isEmpty())
        item = Record{{10, accountId}};
    // The run is a question, not a trade: the holdings it books are put back afterwards.
    const QHash<QString, Holding> holdings = m_book.value(accountId);
    for (const Record& order : orders) {
        const double qty = order.value(4).toDouble();
        const double price = order.value(3).toDouble();
        if (qty <= 0 || price <= 0)
            continue;
        const QString currency = order.value(23).isEmpty() ? item.value(23) : order.value(23);
        applyMove(item, bookFill(order, qty, price),
                  currency.isEmpty() ? 1.0 : convertedShare(item, currency));
    }
    if (holdings.isEmpty())
        m_book.remove(accountId);
    else
        m_book.insert(accountId, holdings);
    return item;
}

void OrderServerSimulator::moveAccount(const Record& order, double qty, double price) {
    const QString accountId = order.value(10);
    if (accountId.isEmpty())
        return;
    const QString name = QStringLiteral("ACCT_") + accountId;
    Record item = account(accountId);
    if (item.isEmpty())
        item = Record{{10, accountId}};
    // The account's item holds its totals, in no currency of its own (a multi-currency
    // program files an item with a currency under that currency); the fills move the
    // currency item of the account's currency as well.
    const QString currencyCode = item.value(23).isEmpty() ? QStringLiteral("HKD") : item.value(23);
    const Record before = item;
    // A fill in another currency than the account's (a US-dollar stock of a Hong Kong
    // account) is worked out in its own currency, charges and all; it moves that currency's
    // item as it stands and the account's totals converted at the rate of the moment.
    // A currency kept apart stays in its own item and moves none of the totals.
    const QString tradeCurrency = order.value(23).isEmpty() ? currencyCode : order.value(23);
    const bool foreign = tradeCurrency != currencyCode;
    const double factor = convertedShare(item, tradeCurrency);
    const QString orderNo = order.value(6);
    const double chargedBefore = orderNo.isEmpty() ? 0 : m_chargedValue.value(orderNo);
    const AccountMove move = bookFill(order, qty, price, chargedBefore);
    if (!orderNo.isEmpty())
        m_chargedValue.insert(orderNo,
                              chargedBefore + qty * price * instrument(order).contractSize);
    m_lastMove = move;
    recordBackOfficeTrade(order, qty, price, move);
    applyMove(item, move, factor);
    publishAccount(accountId, item);
    // The same move on the currency item of the fill's currency of the account distribution.
    const QString currencyName = name + u'_' + tradeCurrency;
    // An account without its currency item yet holds all of its figures in that currency:
    // the item starts from them, not from nothing; another currency's starts from nothing.
    Record currency = m_items.value(currencyName);
    if (currency.isEmpty())
        currency = currencyBalanceStart(accountId, tradeCurrency);
    if (currency.isEmpty() && !foreign)
        currency = ownCurrencyRemainder(accountId, before);
    if (currency.isEmpty()) {
        currency = Record{{10, accountId}, {23, tradeCurrency}};
        for (const int id : kMovedFigures)
            if (id == 156 || id == 155 || id == 998)
                currency.insert(id, amount(0));
    }
    applyMove(currency, move, 1.0);
    m_items.insert(currencyName, currency);
    publishRecord(currencyName, currency, false);
}

OrderServerSimulator::Holding& OrderServerSimulator::startedHolding(const QString& accountId,
                                                                    const Record& order,
                                                                    double contractSize,
                                                                    const MarginRates& rates,
                                                                    bool future) {
    QHash<QString, Holding>& book = m_book[accountId];
    const QString symbol = order.value(0);
    auto it = book.find(symbol);
    if (it != book.end())
        return it.value();
    Holding start;
    for (const QueryRow& q : m_queries) {
        if (q.name != QLatin1String("LoadBODPosition") || q.attrs.value(0) != symbol ||
            q.attrs.value(10).compare(accountId, Qt::CaseInsensitive) != 0)
            continue;
        start.qty = q.attrs.value(4).toDouble() - q.attrs.value(470).toDouble();
        start.avg = q.attrs.value(115).toDouble();
        start.margin = start.startMargin =
            rates.initial * start.avg * std::fabs(start.qty) * contractSize;
        return book.insert(symbol, start).value();
    }
    // A share or an option the desk's database starts the account with: a sale of it closes
    // the start's holding at its average. (A future's start margin is the server's own row's.)
    if (m_database && !future) {
        rt::TQuery query(&m_database->database());
        query.setSQL(
            QStringLiteral("select long_quantity, short_quantity, Ave_price, s_price"
                           " from bod_position_file where account = :a and Symbol = :s"));
        query.ParamByName(QStringLiteral("a")).setAsString(accountId);
        query.ParamByName(QStringLiteral("s")).setAsString(symbol);
        query.Open();
        if (!query.Eof()) {
            const double longQty = query.Fields(0).AsFloat(), shortQty = query.Fields(1).AsFloat();
            start.qty = longQty - shortQty;
            start.avg = start.qty < 0 && query.Fields(3).AsFloat() > 0 ? query.Fields(3).AsFloat()
                                                                       : query.Fields(2).AsFloat();
        }
    }
    return book.insert(symbol, start).value();
}

double OrderServerSimulator::futuresMarginHeld(const QString& accountId) const {
    // The margin the day's contracts hold: the start's is in the account's start already.
    double margin = 0;
    for (const Holding& h : m_book.value(accountId))
        margin += h.margin - h.startMargin;
    return margin;
}

QStringList OrderServerSimulator::futuresHolders() const {
    QStringList holders;
    for (auto it = m_book.cbegin(); it != m_book.cend(); ++it)
        if (futuresMarginHeld(it.key()) != 0)
            holders << it.key();
    holders.sort();
    return holders;
}

OrderServerSimulator::Record OrderServerSimulator::currencyBalanceStart(
    const QString& accountId, const QString& currency) const {
    for (const QueryRow& q : m_queries) {
        if (q.name != QLatin1String("LoadCurrencyBal") ||
            q.attrs.value(10).compare(accountId, Qt::CaseInsensitive) != 0 ||
            q.attrs.value(23) != currency)
            continue;
        // An account holding several currencies keeps each one's own balance: the account's
        // totals are not all in the one its fills move. The trading limit starts at the day's.
        Record start{{10, accountId}, {23, currency}};
        for (int id : {156, 186, 185})
            if (q.attrs.contains(id))
                start.insert(id, amount(q.attrs.value(id).toDouble()));
        if (q.attrs.contains(185))
            start.insert(155, start.value(185));
        return start;
    }
    return {};
}

OrderServerSimulator::Record OrderServerSimulator::ownCurrencyRemainder(const QString& accountId,
                                                                        const Record& accountItem) const {
    const QString own = accountItem.value(23).isEmpty() ? QStringLiteral("HKD") : accountItem.value(23);
    // The other currencies' money as it stands: each one's item, else its balance row.
    QHash<QString, Record> others;
    const QString prefix = QStringLiteral("ACCT_") + accountId + u'_';
    for (auto it = m_items.cbegin(); it != m_items.cend(); ++it) {
        const QString currency = it.value().value(23);
        if (currency != own && it.key().compare(prefix + currency, Qt::CaseInsensitive) == 0)
            others.insert(currency, it.value());
    }
    for (const QueryRow& q : m_queries) {
        const QString currency = q.attrs.value(23);
        if (q.name == QLatin1String("LoadCurrencyBal") && currency != own && !others.contains(currency) &&
            q.attrs.value(10).trimmed().compare(accountId, Qt::CaseInsensitive) == 0)
            others.insert(currency, currencyBalanceStart(accountId, currency));
    }
    Record remainder{{10, accountId}, {23, own}};
    for (const int id : kConvertedTotals) {
        if (!accountItem.contains(id) && id != 156 && id != 155 && id != 998)
            continue;
        double held = accountItem.value(id).toDouble();
        for (auto it = others.cbegin(); it != others.cend(); ++it)
            held -= it.value().value(id).toDouble() * convertedShare(accountItem, it.key());
        remainder.insert(id, amount(held));
    }
    return remainder;
}

int OrderServerSimulator::startAccountsFrom(const MdsSimulator& accounts) {
    int started = 0;
    for (const QString& symbol : accounts.symbols()) {
        const QString id = QString::fromLatin1(accounts.currentValue(symbol, 10)).trimmed();
        // An account's own image only: a currency item (ACCT_<account>_<currency>) or another
        // item of the server is not an account's start.
        if (id.isEmpty() || symbol != QStringLiteral("ACCT_") + id || m_items.contains(symbol))
            continue;
        bool cashKnown = false, limitKnown = false;
        const double cash = accounts.currentValue(symbol, 400).toDouble(&cashKnown);
        const double limit = accounts.currentValue(symbol, 401).toDouble(&limitKnown);
        if (!cashKnown || !limitKnown)
            continue;
        // The account's item holds its totals in the base currency and names no currency: a
        // program following several currencies takes an item that names one for that
        // currency's row, so the totals would never move.
        m_items.insert(symbol, Record{{10, id},
                                      {156, amount(cash)},
                                      {186, amount(cash)},
                                      {155, amount(limit)},
                                      {185, amount(limit)}});
        ++started;
    }
    // The executive's and the internet client's accounts that no image starts: the account's
    // row of its user (start-of-day cash 213, limit 212), else its balance rows (each currency
    // not kept apart at the day's rate, the limit its own currency's). A dormant account,
    // without money, has no item until something moves it.
    QHash<QString, QPair<double, double>> starts;
    QStringList order;
    for (const QueryRow& q : m_queries) {
        const QString id = q.attrs.value(10).trimmed();
        if (id.isEmpty() || m_items.contains(QStringLiteral("ACCT_") + id))
            continue;
        if (q.name == QLatin1String("LoadUserAccounts") && q.attrs.contains(213)) {
            if (!order.contains(id))
                order << id;
            starts[id] = {q.attrs.value(213).toDouble(), q.attrs.value(212).toDouble()};
        }
    }
    for (const QueryRow& q : m_queries) {
        const QString id = q.attrs.value(10).trimmed();
        if (q.name != QLatin1String("LoadCurrencyBal") || id.isEmpty() || order.contains(id) ||
            m_items.contains(QStringLiteral("ACCT_") + id))
            continue;
        const QString currency = q.attrs.value(23);
        QPair<double, double>& start = starts[id];
        if (currency == QLatin1String("HKD") || currency.isEmpty())
            start.second = q.attrs.value(185).toDouble();
        if (!keptApart(currency))
            start.first += q.attrs.value(186).toDouble() * rateOf(currency) / rateOf(QStringLiteral("HKD"));
    }
    for (auto it = starts.cbegin(); it != starts.cend(); ++it) {
        const auto [cash, limit] = it.value();
        if (std::fabs(cash) < 0.005 && std::fabs(limit) < 0.005)
            continue;
        m_items.insert(QStringLiteral("ACCT_") + it.key(),
                       Record{{10, it.key()},
                              {156, amount(cash)},
                              {186, amount(cash)},
                              {155, amount(limit)},
                              {185, amount(limit)}});
        ++started;
    }
    return started;
}

int OrderServerSimulator::bookDayFills() {
    if (m_dayFillsBooked)
        return 0;
    m_dayFillsBooked = true;
    // Each trade as its last image stands: a report case sends a trade more than once.
    QStringList numbers;
    QHash<QString, Record> last;
    for (const Record& t : std::as_const(m_trades)) {
        const QString key = t.value(8) + u'|' + t.value(10);
        if (!last.contains(key))
            numbers << key;
        last.insert(key, t);
    }
    // In the order the market made them (their time of day): a sale realises on what the
    // fills before it opened, so the fixture's order of lines must not change the P&L.
    std::stable_sort(numbers.begin(), numbers.end(), [&last](const QString& a, const QString& b) {
        return last[a].value(33) < last[b].value(33);
    });
    int booked = 0;
    for (const QString& key : std::as_const(numbers)) {
        const Record& t = last[key];
        const QString id = t.value(10).trimmed();
        if (t.value(5) != QLatin1String("3") || id.isEmpty())
            continue;
        const double qty = t.value(4).toDouble(), price = t.value(3).toDouble();
        if (qty <= 0 || price <= 0)
            continue;
        const QString owner = accountCode(id);
        Record order = m_orders.value(t.value(6));
        for (auto it = t.cbegin(); it != t.cend(); ++it)
            order.insert(it.key(), it.value());
        order.insert(10, owner);
        moveAccount(order, qty, price);
        // The order's image states what the day's fills of it were charged, as a live fill's.
        if (const auto held = m_orders.find(t.value(6)); held != m_orders.end())
            stateCharges(*held, m_chargedValue.value(t.value(6)));
        ++booked;
    }
    return booked;
}

QString OrderServerSimulator::accountCode(const QString& account) const {
    const QString id = account.trimmed();
    const QString key = QStringLiteral("ACCT_") + id;
    if (id.isEmpty() || m_items.contains(key))
        return id;
    for (auto it = m_items.cbegin(); it != m_items.cend(); ++it)
        if (it.key().compare(key, Qt::CaseInsensitive) == 0)
            return it.key().mid(5);
    for (const QStringList& accounts : m_accounts)
        for (const QString& known : accounts)
            if (known.compare(id, Qt::CaseInsensitive) == 0)
                return known;
    return id;
}

double OrderServerSimulator::chargesOn(const QString& market, double consideration) const {
    double total = 0;
    for (const Charge& c : m_charges.value(market))
        total += c.on(consideration);
    return total;
}

double OrderServerSimulator::commissionOn(const QString& market, double consideration) const {
    double total = 0;
    for (const Charge& c : m_charges.value(market))
        if (c.tag == 402)
            total += c.on(consideration);
    return total;
}

void OrderServerSimulator::bindInstruments(const MdsSimulator& mds) {
    instrumentValue = [&mds](const QString& symbol, int id) {
        return QString::fromLatin1(mds.currentValue(symbol, id));
    };
}

void OrderServerSimulator::setAccountAttribute(const QString& accountId, int attribute,
                                               const QString& value) {
    Record item = account(accountId);
    if (item.isEmpty())
        return;
    item.insert(attribute, value);
    publishAccount(accountId, item);
    // The same figure on the currency item of the account's own currency, which a program
    // that keeps currencies follows instead.
    const QString currencyCode = item.value(23).isEmpty() ? QStringLiteral("HKD") : item.value(23);
    const QString currencyName = QStringLiteral("ACCT_") + accountId + u'_' + currencyCode;
    if (m_items.contains(currencyName)) {
        Record currency = m_items.value(currencyName);
        currency.insert(attribute, value);
        m_items.insert(currencyName, currency);
        publishRecord(currencyName, currency, false);
    }
}

void OrderServerSimulator::consentQuery(int clientId, const Record& request) {
    const QString accountId = request.value(10);
    Record answer{
        {457, QStringLiteral("LoadConsentResult")}, {10, accountId}, {5, QStringLiteral("0")}};
    for (const QueryRow& q : m_queries)
        if (q.name == QLatin1String("LoadConsentResult") && q.attrs.value(10) == accountId &&
            q.attrs.contains(5))
            answer = q.attrs;
    answer.insert(457, QStringLiteral("LoadConsentResult"));
    reply(m_its, clientId, "customquery|1/1|" + pairsOf(answer));
}

}  // namespace testpeer
