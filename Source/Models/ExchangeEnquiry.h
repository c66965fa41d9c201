#pragma once

#include <QString>

#include <memory>

class zubServiceClient;

// "direct" command lines for the exchange gateway, sent on the order-command service
// ("ZUB_ORD"): cross-trade queries and cancels, quote and page refreshes, manual trades.
class TExchangeEnquiry {
public:
    // Its own client of "ZUB_ORD", which holds lines until the server verified the session;
    // the lines go on the login user's order-command link instead whenever that exists.
    TExchangeEnquiry();
    // A client the caller keeps alive.
    explicit TExchangeEnquiry(zubServiceClient* service);
    virtual ~TExchangeEnquiry();

    // Made on first use with its own client.
    static TExchangeEnquiry& GetInstance();
    static void SetInstance(std::unique_ptr<TExchangeEnquiry> enquiry);

    bool Send(const QString& text) { return SendMessage(text); }
    // Sends the text as one line in the user's code page; false, with a warning in the log,
    // when there is no service or no text.
    virtual bool SendMessage(const QString& text);

    zubServiceClient* Service() const { return m_service; }

private:
    std::unique_ptr<zubServiceClient> m_own;
    zubServiceClient* m_service = nullptr;
};

// The builders below give an empty text when their first or second argument is empty or
// when any argument holds "|", CR or LF (which would change the command the gateway reads).
class TOddLotOrderEnquiry {
public:
    // The item of an exchange's odd-lot orders of a symbol: "ODD" exchange symbol.
    static QString GetEnquiryKey(const QString& symbol, const QString& exchange);
};

class TCrossEnquiry {
public:
    static QString GetCrossOrdersMessage(const QString& exchange, const QString& brokerId);
    static QString GetCrossTradesMessage(const QString& exchange, const QString& brokerId);
    static QString GetCrossCancelMessage(const QString& exchange, const QString& brokerId,
                                         const QString& market);
    static QString GetCrossCancelBySymbolMessage(const QString& exchange, const QString& brokerId,
                                                 const QString& symbol);
    static QString GetCrossCancelByOrderMessage(const QString& exchange, const QString& brokerId,
                                                const QString& referenceNo, const QString& symbol,
                                                const QString& side);
};

class TQuoteRefreshEnquiry {
public:
    static QString GetPageMessage(const QString& exchange, const QString& page);
    static QString GetPriceMessage(const QString& exchange, const QString& symbol);
};
