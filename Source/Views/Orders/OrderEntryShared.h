#pragma once

#include <QString>

#include <functional>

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
