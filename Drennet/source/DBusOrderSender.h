#pragma once

#include "OrderSender.h"

#include <QDBusConnection>

// The order-entry program on the session bus: "selectOrder" (symbol, double, integer) on the
// object "/" of the service named by the setting. The service must be a well-formed
// well-known bus name and present (or activatable) on the bus.
class TDBusOrderSender : public TOrderSender {
public:
    static bool isValidServiceName(const QString& name);
    // nullptr when the name is not a valid bus name or no such service is on the bus.
    static std::unique_ptr<TOrderSender> create(const QString& service, const QDBusConnection& bus);

    void selectOrder(const QString& symbol, double price, int quantity, Done done) override;

private:
    TDBusOrderSender(const QString& service, const QDBusConnection& bus)
        : m_service(service), m_bus(bus) {}
    QString m_service;
    QDBusConnection m_bus;
};
