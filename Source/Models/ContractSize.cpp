#include "ContractSize.h"

#include "PositionDataClass.h"
#include "subItem.h"
#include "subMgr.h"

#include "rtSysUtils.h"

#include <cmath>

namespace ContractSize {

double Of(int productType, const QString& sizeText) {
    double size = 0;
    if (rt::TryStrToFloat(rt::Trim(sizeText), size) && std::fabs(size) >= 1e-8)
        return size;
    return IsContractProduct(productType) ? 0 : 1;
}

double OfItem(const TAttrObject* item) {
    if (!item)
        return 1;
    int type = 0;
    rt::TryStrToInt(rt::Trim(item->getValue(22)), type);
    return Of(type, item->getValue(504));
}

double OfSymbol(const QString& symbol) {
    TsubMgr* manager = TsubMgr::last();
    const TsubItem* item =
        manager && !symbol.isEmpty() ? manager->SymbolOfStatic(symbol, true) : nullptr;
    // Until its image is in, a symbol counts as the shares it is most often; the image of a
    // contract follows within the moment and carries its size.
    if (!item || (item->state != 1 && item->state != 3))
        return 1;
    return OfItem(item);
}

std::optional<double> Amount(double price, double qty, double contractSize) {
    if (std::fabs(contractSize) < 1e-8)
        return std::nullopt;
    return price * qty * contractSize;
}

std::optional<double> UnrealisedPL(double price, double avg, double qty, double contractSize) {
    if (IsUnsetPrice(price) || std::fabs(contractSize) < 1e-8)
        return std::nullopt;
    return (price - avg) * qty * contractSize;
}

}  // namespace ContractSize
