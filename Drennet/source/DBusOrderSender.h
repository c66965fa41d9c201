#pragma once

#include "OrderSender.h"

// The order-entry program on a D-Bus bus: "selectOrder" (symbol, double, integer) on the
// object "/" of the service named by the setting. The service must be a well-formed
// well-known bus name and present (or activatable) on the bus.
class TDBusOrderSender : public TOrderSender {
public:
    static bool isValidServiceName(const QString& name);
    // nullptr when the name is not a valid bus name or no such service is on the bus. The
    // bus is a connection by its name (QDBusConnection), the session bus when empty.
    static std::unique_ptr<TOrderSender> create(const QString& service,
                                                const QString& connectionName = QString());

    void selectOrder(const QString& symbol, double price, int quantity, Done done) override;

private:
    TDBusOrderSender(const QString& service, const QString& connectionName)
        : m_service(service), m_connection(connectionName) {}
    QString m_service;
    QString m_connection;
};
