#pragma once

#include <QString>

#include <optional>

class TAttrObject;

// What one unit of quantity of an instrument is worth per point of its price, and the money
// figures that follow from it. Every amount, market value and P&L of a future or an option
// is price x quantity x contract size; a figure that leaves the size out is off by the size
// (50 for an index future), so every view reads these routines rather than multiplying itself.
namespace ContractSize {

// Product types of the instrument data (attribute 22) whose quantity is contracts.
inline bool IsContractProduct(int productType) {
    return productType == 2 || productType == 3;
}

// The contract size of an instrument from its data: attribute 504 when it reads as a number
// away from zero; otherwise 1 for a stock, whose quantity is shares, and 0 (not known) for a
// future or an option, whose size is never guessed.
double Of(int productType, const QString& sizeText);
// The same from an item holding the instrument's attributes 22 and 504; 1 without an item.
double OfItem(const TAttrObject* item);
// The same of a symbol, read from its static image (requested when not yet asked for); 1
// while the image is not in.
double OfSymbol(const QString& symbol);

// price x quantity x contract size; none while the size is not known.
std::optional<double> Amount(double price, double qty, double contractSize);
// The unrealised P&L of a holding of qty at average cost avg valued at price: none while the
// price or the size is not known.
std::optional<double> UnrealisedPL(double price, double avg, double qty, double contractSize);

}  // namespace ContractSize
