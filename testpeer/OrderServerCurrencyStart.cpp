#include "OrderServerSimulator.h"

namespace testpeer {

bool OrderServerSimulator::startCurrencyItem(const QString& name) {
    if (!name.startsWith(QLatin1String("ACCT_")) || m_items.contains(name))
        return false;
    // The currency is what follows the last "_"; the account is what lies between, which
    // may hold a "_" of its own. A master's combined item (ACCT_M*_...) has no row.
    const QString rest = name.mid(5);
    const qsizetype cut = rest.lastIndexOf(u'_');
    if (cut <= 0 || cut == rest.size() - 1 || rest.startsWith(QLatin1String("M*_")))
        return false;
    const Record start = currencyBalanceStart(rest.left(cut), rest.mid(cut + 1));
    if (start.isEmpty())
        return false;
    m_items.insert(name, start);
    return true;
}

}  // namespace testpeer
