/*
 * Formats a value by what the static image of its instrument says, and works out how many decimals
 * its tick ladder allows. DisplayFormat finds the instrument through the current TsubMgr, settles
 * a denominator, applies the multiplier and hands the value to BondFormatPrice or myFormatfloat.
 * The precision functions end in spreadPrecisionOf, which asks the handler in
 * FOnGetPrecisionBySpread. KeptSpreadPrecisionOf stores the last answer on the item and stops
 * using it once SpreadTablesGeneration moves.
 */
#include "zubFormat.h"

#include "zubLog.h"
#include "subItem.h"
#include "subMgr.h"

#include "rtStringList.h"
#include "rtSysUtils.h"

#include <cmath>

namespace {

// The market key of an instrument for the denominator list: its own, else the first three
// letters of the symbol.
QString marketKey(TsubItem* item, const QString& symbol) {
    const QString key = rt::Trim(item->getValue(141));
    return key.isEmpty() ? symbol.left(3) : key;
}

// A positive denominator from the list for the market, or 0.
int listDenominator(TsubItem* item, const QString& symbol) {
    if (!BondDenominatorList)
        return 0;
    int den = 0;
    if (rt::TryStrToInt(BondDenominatorList->Values(marketKey(item, symbol)), den) && den > 0) {
        return den;
    }
    return 0;
}

}  // namespace

QString DisplayFormat(const QString& symbol, double value, int decimals, bool blankZero,
                      bool asFraction, bool freeFormat, int denominator) {
    TsubMgr* manager = TsubMgr::last();
    if (symbol.isEmpty() || !manager) {
        return myFormatfloat(value, decimals, blankZero, asFraction, freeFormat);
    }
    TsubItem* item = manager->SymbolOfStatic(symbol);
    int den = -1;
    // The denominator argument counts only for an item whose attribute 1500 reads as an integer.
    // With "32" there and a style other than 1, an argument of 64 gives 64 and an argument of -1
    // gives 32.
    if (item && rt::TryStrToInt(item->getValue(1500), den)) {
        if (BondPriceStyle == 1) {
            if (BondDenominatorList) {
                const int listed = listDenominator(item, symbol);
                if (listed > 0)
                    den = listed;
            }
        } else if (denominator != -1) {
            den = denominator;
        }
    } else {
        den = -1;
    }
    double multiplier = 0;
    // Has to come before either formatter, because the text shows the multiplied price: 1.5 with
    // attribute 1504 at 100 is shown as 150.
    if (item && rt::TryStrToFloat(item->getValue(1504), multiplier))
        value *= multiplier;
    // Both 0 and -1 mean "no fraction", so under a style other than 1 a denominator argument of 0
    // selects the plain number.
    if (den != 0 && den != -1)
        return BondFormatPrice(value, den, false);
    return myFormatfloat(value, decimals, blankZero, asFraction, freeFormat);
}

QString DisplayFormat(const QString& symbol, const QString& text, int decimals, bool blankZero,
                      bool asFraction, bool freeFormat, int denominator) {
    double value = 0;
    if (!rt::TryStrToFloat(text, value))
        return QString();
    return DisplayFormat(symbol, value, decimals, blankZero, asFraction, freeFormat, denominator);
}

int GetDenominator(TsubItem* item, int denominator) {
    int den = -1;
    if (!item || !rt::TryStrToInt(item->getValue(1500), den))
        return -1;
    if (BondPriceStyle != 1)
        return denominator != -1 ? denominator : den;
    // The item's own key stands in for the symbol, so its first three letters pick the list entry
    // when attribute 141 is blank.
    const int listed = listDenominator(item, item->key);
    return listed > 0 ? listed : den;
}

int GetSpreadPrecision(const QString& symbol, double price) {
    if (symbol.isEmpty())
        return -1;
    TsubMgr* manager = TsubMgr::last();
    if (!manager)
        return -1;
    return GetSpreadPrecisionOf(manager->SymbolOfStatic(symbol), price);
}

namespace {

// GetSpreadPrecisionOf; `failed` tells a handler that raised from one that answered.
int spreadPrecisionOf(const TsubItem* item, double price, bool& failed) {
    failed = false;
    try {
        if (!item || !FOnGetPrecisionBySpread)
            return -1;
        const TsubItem::TPriceFigures& figures = item->priceFigures();
        if (figures.ladder.isEmpty())
            return -1;
        // Prices are shown multiplied: a multiplier of 100 takes two decimals away.
        const double multiplier = figures.factor;
        const int shift = multiplier > 0 ? int(std::log10(multiplier)) : 0;
        // With a factor of 100, three decimals from the ladder leave 3 - 2 = 1. Two would leave 0,
        // which is reported as -1, the same as no answer.
        const int r = FOnGetPrecisionBySpread(figures.ladder, price) - shift;
        return r <= 0 ? -1 : r;
    } catch (const rt::Exception& e) {
        zubLogMsg(QStringLiteral("Error found on getting spread precision: ") + e.message(),
                  zubLogError);
    } catch (const std::exception& e) {
        zubLogMsg(QStringLiteral("Error found on getting spread precision: ") +
                      QString::fromLocal8Bit(e.what()),
                  zubLogError);
    }
    failed = true;
    return -1;
}

}  // namespace

int GetSpreadPrecisionOf(const TsubItem* item, double price) {
    bool failed = false;
    return spreadPrecisionOf(item, price, failed);
}

int KeptSpreadPrecisionOf(const TsubItem* item, double price) {
    // Returns before the kept figures are touched, so a missing handler is not stored as an
    // answer.
    if (!item || !FOnGetPrecisionBySpread)
        return -1;
    // This reference is held across the handler call and written afterwards, so the item must
    // outlive that call.
    const TsubItem::TPriceFigures& figures = item->priceFigures();
    if (figures.decimalsAt == SpreadTablesGeneration && figures.decimalsPrice == price)
        return figures.decimals;
    bool failed = false;
    const int decimals = spreadPrecisionOf(item, price, failed);
    // A failure is asked (and logged) again; the generation is read after the handler,
    // which may load the table it answers from.
    if (!failed) {
        figures.decimalsPrice = price;
        figures.decimals = decimals;
        figures.decimalsAt = SpreadTablesGeneration;
    }
    return decimals;
}
