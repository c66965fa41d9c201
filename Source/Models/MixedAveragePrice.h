#pragma once

#include <QList>

class TPortfolioClass;
class TPositionDataClass;

// What the average price of a row that mixes an account's holding with the same symbol held
// outside the broker is worked out from.
struct TMixedAvgInput {
    struct Trade {
        bool buy = true;
        double qty = 0, price = 0;
    };
    bool hasPosition = false;
    // The account's position today.
    double netQty = 0, depositQty = 0, withdrawQty = 0, bodQty = 0, buyQty = 0, sellQty = 0;
    double buyAmount = 0, sellAmount = 0, prevClose = 0;
    // Its beginning-of-day position.
    bool hasBod = false;
    double bodAvgPrice = 0, bodPrevClose = 0, bodLong = 0, bodShort = 0;
    // The day's trades of the symbol, in the order they were booked (prices already those
    // they are valued at).
    bool hasTrades = false;
    QList<Trade> trades;
    // The holding outside the broker.
    double extQty = 0, extPrice = 0;
};

// The mixed average price in the three ways PVAvgPriceMode names: 0 the day's cost over
// the whole holding, 1 every holding at the previous close except today's buys, 2 the trade
// replay with short covering, the outside holding booked as one last buy.
double MixedAveragePrice(int mode, const TMixedAvgInput& in);

// The input of a row of `portfolio` with an outside holding of `extQty` at `extPrice`.
TMixedAvgInput MixedAvgInputOf(TPortfolioClass* portfolio, TPositionDataClass* position, double rowPrevClose, double extQty,
                               double extPrice);
