#include "DBusOrderSender.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QRegularExpression>

TOrderSender::~TOrderSender() = default;

bool TDBusOrderSender::isValidServiceName(const QString& name) {
    // A well-known name: two or more dot-separated elements of letters, digits, "_" and "-",
    // none starting with a digit, at most 255 characters. Unique names (":1.42") name a
    // connection, not a program, and are refused.
    static const QRegularExpression wellKnown(
        QStringLiteral("^[A-Za-z_-][A-Za-z0-9_-]*(\\.[A-Za-z_-][A-Za-z0-9_-]*)+$"));
    return name.size() <= 255 && wellKnown.match(name).hasMatch();
}

namespace {

QDBusConnection busOf(const QString& connectionName) {
    return connectionName.isEmpty() ? QDBusConnection::sessionBus()
                                    : QDBusConnection(connectionName);
}

}  // namespace

std::unique_ptr<TOrderSender> TDBusOrderSender::create(const QString& service,
                                                       const QString& connectionName) {
    const QDBusConnection bus = busOf(connectionName);
    if (!isValidServiceName(service) || !bus.isConnected())
        return nullptr;
    QDBusConnectionInterface* names = bus.interface();
    if (!names)
        return nullptr;
    const bool present = names->isServiceRegistered(service).value();
    const bool activatable = !present && names->activatableServiceNames().value().contains(service);
    if (!present && !activatable)
        return nullptr;
    return std::unique_ptr<TOrderSender>(new TDBusOrderSender(service, connectionName));
}

void TDBusOrderSender::selectOrder(const QString& symbol, double price, int quantity, Done done) {
    QDBusMessage call = QDBusMessage::createMethodCall(m_service, QStringLiteral("/"), QString(),
                                                       QStringLiteral("selectOrder"));
    call << symbol << price << quantity;
    auto* watcher = new QDBusPendingCallWatcher(busOf(m_connection).asyncCall(call, 5000));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [done](QDBusPendingCallWatcher* w) {
                         const bool ok = !w->isError();
                         w->deleteLater();
                         if (done)
                             done(ok);
                     });
}
