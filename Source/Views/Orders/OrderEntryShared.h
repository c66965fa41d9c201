#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QDate;
class QObject;
class TzubOrder;

// What the order tickets share whatever their base: the refusal of texts that would break
// the order command's fields, and the binding of the place event to the order action service.
namespace OrderEntryShared {

using TPlaceOrderEvent = std::function<bool(QObject* sender, TzubOrder* order)>;

// "|", CR or LF end a field or the whole command line.
bool HoldsFieldSeparator(const QString& text);
// Free texts (references and the like) also travel inside comma lists of name=value pairs.
bool HoldsFreeTextSeparator(const QString& text);
// The place event of a ticket: calculate first (the charges answer places the order) or
// place at once, both through the program's order action service.
TPlaceOrderEvent PlaceOrderBinding(bool calculateFirst);
// A ticket's own mark for the calculate-first answer. A counter, not an address: a closed
// ticket's mark is never handed to a later one.
QString NextIdentifyID();
// The display name of an account the logged-in user may see; empty otherwise.
QString AccountDisplayName(const QString& account);

}  // namespace OrderEntryShared

// --- shared with the futures ticket ---
namespace OrderEntryShared {

// A good-till-week order's expiry: the Friday of the day's week, the next one from Saturday.
QDate ComingFriday(const QDate& day);
// The place event of a ticket's linked orders (a bull and bear parent and its legs). The
// service's strategy placement takes the list in one confirmation once it exists; until
// then each order is placed on its own, in list order, stopping at the first refusal.
using TPlaceOrderListEvent = std::function<bool(std::vector<std::unique_ptr<TzubOrder>>& orders)>;
TPlaceOrderListEvent PlaceOrderListBinding();

}  // namespace OrderEntryShared
