#pragma once

#include "ExchangeEnquiry.h"

// The exchange enquiry sender of AE-Mode: the gateway lines travel inside the AE session of
// the order server, as "ORD|" followed by the line, and wait there until the session is
// verified. It opens no link of its own.
class TAEExchangeEnquiry : public TExchangeEnquiry {
public:
    TAEExchangeEnquiry();

    // Made on first use; lives until exit.
    static TAEExchangeEnquiry& GetInstance();
    static void SetInstance(std::unique_ptr<TAEExchangeEnquiry> enquiry);
    // The sender the connection mode asks for: this one in AE-Mode, the base one otherwise.
    static TExchangeEnquiry& ForConnectionMode();

    virtual void SendCommandToORD(const QString& text);
    bool SendMessage(const QString& text) override;
};
