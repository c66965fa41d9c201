#pragma once

#include <QtGlobal>

// The bits of the order's flag words: tag 40 (the instruction word, its low five bits the
// order kind) and tags 489 to 492. Every ticket that builds or reads an order uses these.
namespace OrderFlags {

// Tag 40.
constexpr quint32 KindMask = 0x1Fu;
constexpr quint32 KindMarket = 0x1u;
constexpr quint32 KindStopMarket = 0x4u;
constexpr quint32 Manual = 0x20u;
constexpr quint32 FAK = 0x80u;
constexpr quint32 FOK = 0x100u;
constexpr quint32 Auction = 0x200u;
constexpr quint32 EnhancedLimit = 0x400u;
constexpr quint32 StopLimit = 0x800u;
constexpr quint32 GoodTill = 0x100000u;
constexpr quint32 ManualCopied = 0x400000u;
constexpr quint32 StopUp = 0x800000u;
constexpr quint32 StopDown = 0x1000000u;

// Tag 489.
constexpr quint32 ConditionText = 0x8000000u;

// Tag 490.
constexpr quint32 AllOrNone = 0x4u;
constexpr quint32 TPlusOne = 0x200u;
constexpr quint32 LimitOnClose = 0x1000u;
constexpr quint32 MarketOnOpen = 0x4000u;
constexpr quint32 MarketOnClose = 0x8000u;
// The closing legs of a bull and bear order whose parent buys.
constexpr quint32 BullBearBuyLeg = 0x20000u;

// Tag 491.
constexpr quint32 Routed = 0x4u;
constexpr quint32 Fractional = 0x2000000u;

// Tag 492.
constexpr quint32 SmartQtyChange = 0x100u;

inline quint32 OrderKind(quint32 word40) {
    return word40 & KindMask;
}

}  // namespace OrderFlags
