#pragma once

#include "orderDB.h"

#include <QStringList>

namespace rt {
class TDataSet;
}

// The requests of the outside booking system Orvo, which the broker's database holds in
// "orvoorder_state", read into order records. The maker, when given, makes each record to
// fill; without one a plain TzubOrder is made. The receiver, when given, takes each filled
// record; a record nobody receives is freed.

// The requests of the exchanges listed, oldest first; the codes are bound values, and an
// empty list reads nothing.
void orderLoadOrvoReqByExchange(const TOrderFactory& makeOrder, const TOrderCallback& addOrder,
                                const QStringList& exchanges);
// Opens the query and reads its rows. A record the maker hands over with trade type
// (attribute 44) 1000 is passed over: not filled and not received.
void openOrvoReqQuery(rt::TDataSet& query, const TOrderFactory& makeOrder,
                      const TOrderCallback& addOrder);
