#include "AccountCurrencyFeed.h"

#include "MdsSimulator.h"
#include "TestDatabase.h"

#include "rtCodePage.h"

namespace testpeer {

namespace {

QString amount(double value) {
    return QString::number(value, 'f', 2);
}

}  // namespace

AccountCurrencyFeed::AccountCurrencyFeed(OrderServerSimulator& orders, MdsSimulator& accounts)
    : m_orders(orders), m_accounts(accounts) {
    m_orders.onPublished = [this](const QString& name, const OrderServerSimulator::Record& record) {
        carry(name, record);
    };
}

AccountCurrencyFeed::~AccountCurrencyFeed() {
    m_orders.onPublished = nullptr;
}

bool AccountCurrencyFeed::isCurrencyItem(const QString& name,
                                         const OrderServerSimulator::Record& record) {
    const QString account = record.value(10).trimmed();
    const QString currency = record.value(23).trimmed();
    return !account.isEmpty() && !currency.isEmpty() &&
           name == QStringLiteral("ACCT_") + account + u'_' + currency;
}

void AccountCurrencyFeed::carry(const QString& name, const OrderServerSimulator::Record& record) {
    if (!isCurrencyItem(name, record))
        return;
    const QByteArray pairs = OrderServerSimulator::pairsOf(record);
    // A later subscriber opens the item as it stands now.
    m_accounts.setImage(name, pairs);
    m_accounts.sendUpdate(name, pairs);
}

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
        if (account.isEmpty() || currency.isEmpty() || m_orders.hasItem(name))
            continue;
        const OrderServerSimulator::Record record{
            {10, account},
            {23, currency},
            {186, amount(query.Fields(2).AsFloat())},
            {156, amount(query.Fields(3).AsFloat())},
            {185, amount(query.Fields(4).AsFloat())},
            {155, amount(query.Fields(4).AsFloat())}};
        const QByteArray pairs = OrderServerSimulator::pairsOf(record);
        items += "item " + rt::stringToAnsi(name) + ' ' + pairs + '\n';
        m_accounts.setImage(name, pairs);
        ++started;
    }
    if (!items.isEmpty())
        m_orders.loadFixtureText(items);
    return started;
}

}  // namespace testpeer
