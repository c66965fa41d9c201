// The account side of the simulated order server: the ACCTDDS feed, the account items that
// move with every fill, and the consent answers of the announcement dialog.
#include "OrderServerSimulator.h"

#include "rtCodePage.h"

namespace testpeer {

namespace {

QString amount(double value) {
    return QString::number(value, 'f', 2);
}

}  // namespace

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

void OrderServerSimulator::moveAccount(const Record& order, double qty, double price) {
    const QString accountId = order.value(10);
    if (accountId.isEmpty())
        return;
    const QString name = QStringLiteral("ACCT_") + accountId;
    Record item = account(accountId);
    if (item.isEmpty())
        item = Record{{10, accountId}, {23, QStringLiteral("HKD")}};
    const Record before = item;
    // A buy pays cash and uses trading limit for the holding it gains; a sell the reverse.
    const double value = qty * price * (order.value(11) == QLatin1String("1") ? -1 : 1);
    // Each fill pays the market's charges on its own value, as the calculate answer works
    // them out for an order of that value.
    QString market = order.value(20);
    if (market.isEmpty())
        market = QStringLiteral("SEHK");
    const double charges = chargesOn(market, qty * price);
    item.insert(156, amount(item.value(156).toDouble() - value - charges));
    item.insert(155, amount(item.value(155).toDouble() - value - charges));
    item.insert(998, amount(item.value(998).toDouble() + value));
    m_items.insert(name, item);
    publishRecord(name, item, false);
    // An internet client opens no item of its own account (its id is the user id): its
    // figures reach it as an account reply, which goes again whenever a fill moves them.
    for (auto it = m_itsUsers.cbegin(); it != m_itsUsers.cend(); ++it)
        if (it.value().compare(accountId, Qt::CaseInsensitive) == 0) {
            Record figures = item;
            figures.insert(10, accountId);
            reply(m_its, it.key(), "queryaccount|" + pairsOf(figures));
        }
    // The same move on the account's currency item of the account distribution.
    const QString currencyName = name + u'_' + item.value(23);
    // An account without its currency item yet holds all of its figures in that currency:
    // the item starts from them, not from nothing.
    Record currency = m_items.value(currencyName);
    if (currency.isEmpty()) {
        currency = Record{{10, accountId}, {23, item.value(23)}};
        for (int id : {156, 155, 998})
            currency.insert(id, amount(before.value(id).toDouble()));
    }
    for (int id : {156, 155, 998})
        currency.insert(id, amount(currency.value(id).toDouble() + (id == 998 ? value : -value - charges)));
    m_items.insert(currencyName, currency);
    publishRecord(currencyName, currency, false);
}

double OrderServerSimulator::chargesOn(const QString& market, double consideration) const {
    double total = 0;
    for (const Charge& c : m_charges.value(market))
        total += c.on(consideration);
    return total;
}

void OrderServerSimulator::setAccountAttribute(const QString& accountId, int attribute, const QString& value) {
    const QString name = QStringLiteral("ACCT_") + accountId;
    Record item = account(accountId);
    if (item.isEmpty())
        return;
    item.insert(attribute, value);
    m_items.insert(name, item);
    publishRecord(name, item, false);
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
