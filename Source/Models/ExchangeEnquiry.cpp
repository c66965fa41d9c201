#include "ExchangeEnquiry.h"

#include "Kx2ConnectionManager.h"
#include "UserProfile.h"
#include "WrappedZUBServiceClient.h"
#include "zubOrderModel.h"
#include "zubLineBuilder.h"
#include "zubLog.h"
#include "zubServiceClient.h"

#include "rtCodePage.h"

namespace {

std::unique_ptr<TExchangeEnquiry> g_enquiry;

// The "direct" line of the fields, or empty when the first two are empty or one cannot
// travel (the builder logs that).
QString directLine(const QStringList& fields) {
    if (fields.value(1).isEmpty() || fields.value(3).isEmpty())
        return {};
    QByteArray line;
    if (!zubBuildLine(fields, line))
        return {};
    return rt::ansiToString(line);
}

// The order-command link of the login user's server, which the session has verified.
zubServiceClient* verifiedOrderLink() {
    TKx2ConnectionManager* manager = TKx2ConnectionManager::GetInstance();
    TServerInstance* instance =
        manager ? manager->GetServerInstanceByID(TZUBOrderList::LoginID(), false) : nullptr;
    TSocketInstance* ord = instance ? instance->GetSocketInstance(QStringLiteral("ORD")) : nullptr;
    return ord ? ord->client() : nullptr;
}

QString userId() {
    const TUserProfile* profile = TUserProfile::GetInstance();
    return profile ? profile->UserID : QString();
}

}  // namespace

TExchangeEnquiry::TExchangeEnquiry() {
    auto client = std::make_unique<TKx2ZubServiceClient>(nullptr, QStringLiteral("ZUB_ORD"));
    // Gateway commands go out only on a link the server has verified for this session.
    client->SetNeedVerify(true);
    client->Connect();
    m_service = client.get();
    m_own = std::move(client);
}

TExchangeEnquiry::TExchangeEnquiry(zubServiceClient* service) : m_service(service) {}

TExchangeEnquiry::~TExchangeEnquiry() = default;

TExchangeEnquiry& TExchangeEnquiry::GetInstance() {
    if (!g_enquiry)
        g_enquiry = std::make_unique<TExchangeEnquiry>();
    return *g_enquiry;
}

void TExchangeEnquiry::SetInstance(std::unique_ptr<TExchangeEnquiry> enquiry) {
    g_enquiry = std::move(enquiry);
}

bool TExchangeEnquiry::SendMessage(const QString& text) {
    // The own link holds every line until the server verifies a session on it, which nothing
    // asks for: once the login user's order-command link exists, the lines go there.
    zubServiceClient* service = m_service;
    if (m_own)
        if (zubServiceClient* ord = verifiedOrderLink())
            service = ord;
    if (!service || text.isEmpty()) {
        zubLogMsg(QStringLiteral("Exchange enquiry not sent: %1")
                      .arg(service ? QStringLiteral("empty text") : QStringLiteral("no service")),
                  zubLogWarning);
        return false;
    }
    service->SendMessage(rt::stringToAnsi(text));
    return true;
}

QString TOddLotOrderEnquiry::GetEnquiryKey(const QString& symbol, const QString& exchange) {
    if (symbol.isEmpty() || exchange.isEmpty())
        return {};
    for (const QString& part : {symbol, exchange})
        if (!zubIsSafeField(rt::stringToAnsi(part)))
            return {};
    return QStringLiteral("ODD") + exchange + symbol;
}

QString TCrossEnquiry::GetCrossOrdersMessage(const QString& exchange, const QString& brokerId) {
    return directLine({"direct", exchange, "crossorders", brokerId});
}

QString TCrossEnquiry::GetCrossTradesMessage(const QString& exchange, const QString& brokerId) {
    return directLine({"direct", exchange, "crosstrades", brokerId});
}

QString TCrossEnquiry::GetCrossCancelMessage(const QString& exchange, const QString& brokerId,
                                             const QString& market) {
    return directLine({"direct", exchange, "crosscancel", brokerId, "75", market, "13", userId()});
}

QString TCrossEnquiry::GetCrossCancelBySymbolMessage(const QString& exchange,
                                                     const QString& brokerId,
                                                     const QString& symbol) {
    return directLine({"direct", exchange, "crosscancel", brokerId, "0", symbol, "13", userId()});
}

QString TCrossEnquiry::GetCrossCancelByOrderMessage(const QString& exchange,
                                                    const QString& brokerId,
                                                    const QString& referenceNo,
                                                    const QString& symbol, const QString& side) {
    return directLine({"direct", exchange, "crosscancel", brokerId, "7", referenceNo, "13",
                       userId(), "0", symbol, "11", side});
}

QString TQuoteRefreshEnquiry::GetPageMessage(const QString& exchange, const QString& page) {
    return directLine({"direct", exchange, "page", page});
}

QString TQuoteRefreshEnquiry::GetPriceMessage(const QString& exchange, const QString& symbol) {
    return directLine({"direct", exchange, "price", symbol});
}
