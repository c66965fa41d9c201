/*
 * Mirrors per-currency account records from the order simulator to the market data one, and keeps
 * combined totals for master accounts. A publish on the order side enters through a hook, is
 * forwarded and cached if it is a currency item, and then triggers a new total for the master the
 * account belongs to. Two database loaders fill the same cache and the master-to-member maps.
 * Totals are built from the cache as it stands, so balances seeded before the masters are combined
 * are already in them.
 */
#include "AccountCurrencyFeed.h"

#include "MdsSimulator.h"
#include "TestDatabase.h"

#include "rtCodePage.h"

namespace testpeer {

namespace {

// Fixed notation keeps large balances free of exponents: 12345678.5 becomes "12345678.50".
QString amount(double value) {
    return QString::number(value, 'f', 2);
}

}  // namespace

// The hook captures this and both simulators are held by reference, so they must outlive the feed,
// whose destructor still writes to them.
AccountCurrencyFeed::AccountCurrencyFeed(OrderServerSimulator& orders, MdsSimulator& accounts)
    : m_orders(orders), m_accounts(accounts) {
    m_orders.onPublished = [this](const QString& name, const OrderServerSimulator::Record& record) {
        carry(name, record);
    };
    // The desk opens every currency item of an account when it follows it; one of a currency
    // the account comes to hold later in the day (its first dollar fill) reaches it then.
    m_accounts.bornLater = [](const QString& name) {
        // The underscore count tells the items apart: ACCT_100_USD has two, ACCT_100 only one. A
        // combined name such as ACCT_M*_100 has two as well and so also matches.
        return name.startsWith(QLatin1String("ACCT_")) && name.count(u'_') >= 2;
    };
}

AccountCurrencyFeed::~AccountCurrencyFeed() {
    m_orders.onPublished = nullptr;
    m_accounts.bornLater = nullptr;
}

// Rebuilds the name from fields 10 and 23 and compares, so a record with either one blank or
// absent is never a currency item.
bool AccountCurrencyFeed::isCurrencyItem(const QString& name,
                                         const OrderServerSimulator::Record& record) {
    const QString account = record.value(10).trimmed();
    const QString currency = record.value(23).trimmed();
    return !account.isEmpty() && !currency.isEmpty() &&
           name == QStringLiteral("ACCT_") + account + u'_' + currency;
}

void AccountCurrencyFeed::carry(const QString& name, const OrderServerSimulator::Record& record) {
    const QString account = record.value(10).trimmed();
    if (isCurrencyItem(name, record)) {
        const QByteArray pairs = OrderServerSimulator::pairsOf(record);
        // A later subscriber opens the item as it stands now.
        m_accounts.setImage(name, pairs);
        m_accounts.sendUpdate(name, pairs);
        // Cached before the recombine below, which reads its currency rows from here and would
        // otherwise sum the previous values.
        m_currencies.insert(name, record);
    } else if (name != QStringLiteral("ACCT_") + account) {
        // Combined items stop here: ACCT_M*_100 carries 100 in field 10, but its name is not
        // ACCT_100.
        return;
    }
    if (m_masterOf.contains(account))
        recombine(m_masterOf.value(account));
}

// Rebuilds the master's account total and one total per currency held by any member. A call made
// while another is running is dropped, not queued, because publishing the total below can lead
// back into carry.
void AccountCurrencyFeed::recombine(const QString& master) {
    if (m_combining)
        return;
    m_combining = true;
    const QStringList members = m_members.value(master);
    // Every amount summed; the ids and texts are the master's.
    const auto sum = [&](const QList<OrderServerSimulator::Record>& records, const QString& currency) {
        OrderServerSimulator::Record out{{10, master}};
        if (!currency.isEmpty())
            out.insert(23, currency);
        for (const OrderServerSimulator::Record& r : records)
            for (auto it = r.begin(); it != r.end(); ++it) {
                bool number = false;
                const double value = it.value().toDouble(&number);
                if (it.key() == 10 || it.key() == 13 || it.key() == 23 || !number)
                    continue;
                // A key not yet in the total reads as 0, and each partial sum is rounded to two
                // decimals: 100.5 then 20.25 gives "100.50", then "120.75".
                out.insert(it.key(), amount(out.value(it.key()).toDouble() + value));
            }
        return out;
    };
    QList<OrderServerSimulator::Record> accounts;
    QStringList currencies;
    for (const QString& id : members) {
        accounts << m_orders.account(id);
        for (auto it = m_currencies.cbegin(); it != m_currencies.cend(); ++it)
            if (it.value().value(10) == id && !currencies.contains(it.value().value(23)))
                currencies << it.value().value(23);
    }
    // For master 100 the total is ACCT_M*_100, and its dollar row ACCT_M*_100_USD.
    const QString combined = QStringLiteral("M*_") + master;
    m_orders.loadFixtureText("item " + rt::stringToAnsi(QStringLiteral("ACCT_") + combined) + ' ' +
                             OrderServerSimulator::pairsOf(sum(accounts, QString())) + '\n');
    // Published to whoever follows it (the master's id set again, unchanged).
    m_orders.setAccountAttribute(combined, 10, master);
    for (const QString& currency : currencies) {
        // A member without this currency yields an empty record, which adds nothing to the sum.
        QList<OrderServerSimulator::Record> rows;
        for (const QString& id : members)
            rows << m_currencies.value(QStringLiteral("ACCT_") + id + u'_' + currency);
        const QString name = QStringLiteral("ACCT_") + combined + u'_' + currency;
        const QByteArray pairs = OrderServerSimulator::pairsOf(sum(rows, currency));
        m_accounts.setImage(name, pairs);
        m_accounts.sendUpdate(name, pairs);
    }
    // Any return added above must reset this too, or no total would ever be rebuilt again.
    m_combining = false;
}

// Groups the class F rows into masters (role 10) and accounts naming a master, then builds each
// total. Returns the number of master rows, not of accounts.
int AccountCurrencyFeed::combineMastersFrom(TestDatabase& database) {
    rt::TQuery query(&database.database());
    query.setSQL(QStringLiteral("select Account, RoleType, Master, Client_Class from customer_file"));
    query.Open();
    QStringList masters;
    QList<QPair<QString, QString>> subs;
    for (; !query.Eof(); query.Next()) {
        const QString account = query.Fields(0).AsString().trimmed();
        const QString master = query.Fields(2).AsString().trimmed();
        if (account.isEmpty() || query.Fields(3).AsString().trimmed() != QLatin1String("F"))
            continue;
        if (query.Fields(1).AsString().trimmed() == QLatin1String("10"))
            masters << account;
        else if (!master.isEmpty())
            subs << qMakePair(account, master);
    }
    // Masters are registered before any sub-account, since the query has no ordering and a
    // sub-account's row may come first. Each master is also a member of its own group.
    for (const QString& master : masters) {
        m_members[master] = {master};
        m_masterOf[master] = master;
    }
    for (const auto& [account, master] : subs)
        if (m_members.contains(master) && !m_members[master].contains(account)) {
            m_members[master] << account;
            m_masterOf[account] = master;
        }
    for (const QString& master : masters)
        recombine(master);
    return int(masters.size());
}

// Starts an item for each database row whose name is not cached yet, so values already carried are
// kept and the first of duplicate rows wins. Returns how many were started.
int AccountCurrencyFeed::seedFrom(TestDatabase& database) {
    rt::TQuery query(&database.database());
    query.setSQL(QStringLiteral("select Account, Currency, BODBalance, CurrentBalance, BODLimit"
                                " from zub_CurrencyBalance"));
    query.Open();
    QByteArray items;
    int started = 0;
    for (; !query.Eof(); query.Next()) {
        const QString account = query.Fields(0).AsString().trimmed();
        const QString currency = query.Fields(1).AsString().trimmed();
        const QString name = QStringLiteral("ACCT_") + account + u'_' + currency;
        if (account.isEmpty() || currency.isEmpty() || m_currencies.contains(name))
            continue;
        // An item another feed started before the database was read (the margin figures)
        // keeps its other values and takes the database's balances.
        OrderServerSimulator::Record record =
            m_orders.hasItem(name) ? m_orders.recordsOf(name).value(0) : OrderServerSimulator::Record();
        record.insert(10, account);
        record.insert(23, currency);
        record.insert(186, amount(query.Fields(2).AsFloat()));
        record.insert(156, amount(query.Fields(3).AsFloat()));
        // The one limit column fills both 185 and 155.
        record.insert(185, amount(query.Fields(4).AsFloat()));
        record.insert(155, amount(query.Fields(4).AsFloat()));
        const QByteArray pairs = OrderServerSimulator::pairsOf(record);
        items += "item " + rt::stringToAnsi(name) + ' ' + pairs + '\n';
        m_accounts.setImage(name, pairs);
        m_currencies.insert(name, record);
        ++started;
    }
    // The order simulator gets all the items in one load, after the cache and images are set.
    if (!items.isEmpty())
        m_orders.loadFixtureText(items);
    return started;
}

}  // namespace testpeer
