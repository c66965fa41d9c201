#pragma once

#include <QString>

#include <memory>
#include <vector>

class TPositionDataClass;
class TzubOrder;

// What a simulated order does to a copy of a position: a sale lowers the quantity and adds
// to the day's sales and, by its open/close code (1 open, 2 close, 4 close today), to the
// short-open, long-close or long-close-today bucket; a purchase the other way round. Pending
// and short-sell figures are left alone.
void ApplySimulatedOrder(TPositionDataClass& position, const TzubOrder& order);

// The static data of a symbol that decide how a spread order splits.
struct TLegStatic {
    bool arrived = false;  // the symbol's static item has come
    QString legCount;      // 542
    QString ratios;        // 543, ":"-separated
    QString legSymbols;    // 544, ":"-separated
};

// Whether the symbol trades as several legs: 542 of at least 2 when the static data gave it,
// else a "/" in the symbol.
bool IsMultiLegSymbol(const QString& symbol, const TLegStatic& data);

// The legs of a spread order as copies of it: from the leg symbols and ratios of the static
// data (|ratio| times the quantity, buy and sell swapped for a negative ratio) when they
// match one for one, else from the symbol text around its "/" (the near leg on the other
// side). False, with nothing added, when neither gives legs.
bool SplitSimulatedLegs(const TzubOrder& order, const TLegStatic& data,
                        std::vector<std::unique_ptr<TzubOrder>>& legs);
