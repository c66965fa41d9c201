#pragma once

#include <QString>

#include <functional>
#include <memory>

// Hands an option series to the order-entry program: the symbol, a price hint and a
// quantity. The program binds a sender that reaches that program; tests use their own.
class TOrderSender {
public:
    // ok is false when the call did not reach the program or it refused it.
    using Done = std::function<void(bool ok)>;
    virtual ~TOrderSender();
    virtual void selectOrder(const QString& symbol, double price, int quantity, Done done) = 0;
};

// Makes the sender of a configured server name; nullptr when that server cannot be reached.
using TOrderSenderFactory = std::function<std::unique_ptr<TOrderSender>(const QString& name)>;
