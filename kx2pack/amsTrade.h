#pragma once

#include "exchOrder.h"

// A manual trade of the AMS trading system: an exchange order with the exchange trade
// number (attribute 8) and the two integers of attributes 43 and 44.
class amsManualTrade : public TexchOrder {
public:
    // The exchange order's own handling of the pair first, then the trade's (updateField of
    // the exchange order ends here too).
    void readField(const RecordField& field) override;
    // The exchange trade number without its first character.
    QString exchTradeNum() const;
    // The exchange order's image followed by attributes 43 and 44 of the trade.
    QString DDSImageMessage() const override;

    QString tradeNum;  // 8
    int attr43 = 0;
    int attr44 = 0;
};

// An order-history line of the AMS trading system: an exchange order with one text written
// as attribute 9.
class amsOrderHistory : public TexchOrder {
public:
    QString DDSImageMessage() const override;

    QString history;  // 9
};
