#include "MarginActions.h"

#include "HttpServer.h"
#include "OrderServerSimulator.h"
#include "SysAdminService.h"

#include "rtClock.h"

#include <QMap>

namespace testpeer {

namespace {

QMap<int, QString> pairs(const QByteArray& body) {
    QMap<int, QString> out;
    const QList<QByteArray> f = body.split('|');
    for (int i = 0; i + 1 < f.size(); i += 2)
        out.insert(f.at(i).toInt(), QString::fromUtf8(f.at(i + 1)));
    return out;
}

void later(QObject* parent, int ms, std::function<void()> what) {
    auto* timer = new rt::ClockTimer(parent);
    timer->setSingleShot(true);
    timer->OnTimer = [timer, what = std::move(what)] {
        what();
        timer->deleteLater();
    };
    timer->start(ms);
}

}  // namespace

MarginActions::MarginActions(SysAdminService& admin, OrderServerSimulator& orders,
                             HttpServer& http, const QString& templateFile)
    : m_orders(orders) {
    auto previous = admin.OnCall;
    admin.OnCall = [previous, &orders](const SysAdminService::Call& call) {
        if (previous)
            previous(call);
        static const QStringList pushed{"SELL", "SUSPEND", "MarginFreeze", "CutLossTrigger",
                                        "CreditLimit", "MaxMargin"};
        const QString attribute = call.fields.value(QStringLiteral("attributeID"));
        const QString account = call.fields.value(QStringLiteral("groupID"));
        if (!pushed.contains(attribute) || account.isEmpty() ||
            call.fields.value(QStringLiteral("groupType")) != QLatin1String("ACCT"))
            return;
        const bool set = call.operation == QLatin1String("SetGroupAttribute");
        orders.pushItem(QStringLiteral("attribute"),
                        "0|" + attribute.toUtf8() + "|9|" + account.toUtf8() + "|11|10|20|ORD|25|" +
                            call.fields.value(QStringLiteral("attributeValue")).toUtf8() + "|187|" +
                            (set ? "1" : "0") + "|");
        if (!set && attribute == QLatin1String("CutLossTrigger"))
            orders.pushItem(QStringLiteral("cutloss_") + account, "10|" + account.toUtf8() + "|5|0|");
    };
    orders.onRelayed = [this, &orders](const QString& name, const QByteArray& body) {
        if (name != QLatin1String("broadcast"))
            return;
        const QMap<int, QString> f = pairs(body);
        const QString id = f.value(0), account = f.value(10), sender = f.value(74);
        if (id.isEmpty() || account.isEmpty() || account == QLatin1String("***") || sender.isEmpty())
            return;
        later(this, readDelayMs, [&orders, id, account, sender] {
            orders.relayBroadcast(QStringLiteral("broadcast_reply"),
                                  "0|" + id.toUtf8() + "|10|" + account.toUtf8() + "|74|" +
                                      sender.toUtf8() + "|");
        });
    };
    http.setRouteFile(QStringLiteral("/RiskNotifyMsg_templet.txt"), templateFile,
                      "text/plain; charset=utf-8");
}

void MarginActions::setMarginCall(const QString& user, const QString& account,
                                  const QString& amount, const QString& suspendedStocks) {
    m_orders.setAccountAttribute(account, 996, amount);
    m_orders.pushListRow(QStringLiteral("MC_") + user,
                         "0|" + account.toUtf8() + "|10|" + account.toUtf8() + "|996|" +
                             amount.toUtf8() + "|200|SSL=" + suspendedStocks.toUtf8() + "|");
}

void MarginActions::scheduleMarginCall(int delayMs, const QString& user, const QString& account,
                                       const QString& amount, const QString& suspendedStocks) {
    later(this, delayMs, [=] { setMarginCall(user, account, amount, suspendedStocks); });
}

}  // namespace testpeer
