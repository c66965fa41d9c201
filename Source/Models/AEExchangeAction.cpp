/*
 * Hands exchange enquiry lines to the order server client behind an "ORD|" prefix, with the
 * connection mode deciding between this sender and the base one.
 */
#include "AEExchangeAction.h"

#include "Kx2ApplicationProfile.h"
#include "orderITS.h"

namespace {

std::unique_ptr<TAEExchangeEnquiry> g_aeEnquiry;

}  // namespace

TAEExchangeEnquiry::TAEExchangeEnquiry() : TExchangeEnquiry(nullptr) {}

TAEExchangeEnquiry& TAEExchangeEnquiry::GetInstance() {
    if (!g_aeEnquiry)
        g_aeEnquiry = std::make_unique<TAEExchangeEnquiry>();
    return *g_aeEnquiry;
}

// Replacing the instance destroys the old one, so references kept from GetInstance go stale.
void TAEExchangeEnquiry::SetInstance(std::unique_ptr<TAEExchangeEnquiry> enquiry) {
    g_aeEnquiry = std::move(enquiry);
}

TExchangeEnquiry& TAEExchangeEnquiry::ForConnectionMode() {
    if (TKx2ApplicationProfile::GetInstance().Mode == 2)
        return GetInstance();
    return TExchangeEnquiry::GetInstance();
}

void TAEExchangeEnquiry::SendCommandToORD(const QString& text) {
    if (text.isEmpty())
        return;
    if (orderITS* server = orderITS::GetInstance())
        server->sendITSMessage(QStringLiteral("ORD|") + text);
}

// True means a client existed to take the line, not that the server received it.
bool TAEExchangeEnquiry::SendMessage(const QString& text) {
    if (text.isEmpty() || !orderITS::GetInstance())
        return false;
    SendCommandToORD(text);
    return true;
}
