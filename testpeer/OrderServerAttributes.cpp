// The account attributes an internet client sets on its own account through the order
// server, such as opting out of trade notifications; the session manager hands them back as
// rights at the account's next login.
#include "OrderServerSimulator.h"

#include "rtCodePage.h"

namespace testpeer {

namespace {

const QString kOptOut = QStringLiteral("OptOutTradeNotify");

}  // namespace

bool OrderServerSimulator::attributeCommand(const QByteArray& line) {
    const QList<QByteArray> f = line.split('|');
    const Record r = parsePairs(rt::ansiToString(f.mid(2).join('|')));
    if (r.value(0) != QLatin1String("AccountAttribute") || r.value(10).isEmpty() ||
        r.value(200).isEmpty())
        return false;
    m_attributeLines << line;
    m_accountAttributes[r.value(10).toUpper()][r.value(200)] = r.value(5);
    return true;
}

QString OrderServerSimulator::accountAttributeValue(const QString& account,
                                                    const QString& name) const {
    return m_accountAttributes.value(account.toUpper()).value(name);
}

QStringList OrderServerSimulator::attributeEntitlements(const QString& account) const {
    if (accountAttributeValue(account, kOptOut) == QLatin1String("1"))
        return {kOptOut};
    return {};
}

}  // namespace testpeer
