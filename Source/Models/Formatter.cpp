/*
 * Writes numbers, prices, dates and record fields as display text. Most plain numbers end in core,
 * which rounds on the decimal digits a user would see instead of the binary value, then groups and
 * optionally pads. The symbol functions run ahead of it: they apply the price factor, switch to a
 * bond fraction if the symbol has a denominator, and otherwise go on to the plain or average-price
 * rounding. formatProperty reads a record field through a getter and picks one of these paths by
 * the value's type. The shared instance reads its bond settings when it is first made, so a
 * changed setting takes effect after ResetInstance.
 */
#include "Formatter.h"

#include "Kx2ApplicationProfile.h"
#include "Kx2OrderUtils.h"
#include "UserConfigMgr.h"
#include "exchOrder.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubFormat.h"
#include "zubOrder.h"
#include "zubTrade.h"

#include "rtDateUtils.h"
#include "rtGroupedFixed.h"
#include "rtSysUtils.h"

#include <charconv>
#include <cmath>
#include <memory>
#include <string_view>
#include <vector>

namespace {

// Smaller magnitudes count as zero, and the same margin keeps a value just under a whole number or
// a half from being cut down.
constexpr double kTiny = 1e-7;
// Limit for digit-based rounding, applied to the value and to the scaled value. Below it there are
// at most eleven whole digits, so the fifteen digits of splitScaled leave at least four for the
// fraction.
constexpr double kUnrounded = 1e11;

std::unique_ptr<TFormatter> g_formatter;

// A mask of grouped digits ("#,##0" and decimal places, the first `minDecimals` of them
// shown as zeros when empty) and the scale its rounding works at.
struct Pattern {
    QString mask;
    double scale;
    int decimals = 0, minDecimals = 0;
};

Pattern makePattern(int p, bool minimum) {
    static const QString group = QStringLiteral("#,##0");
    // The precision is a lower bound here: with p = 2 the mask is "#,##0.00######", so 1.5 gives
    // 1.50 and 1.23456 keeps all its digits. This test must come before the next one, which would
    // fix the decimals at p.
    if (p > 0 && p < 8 && minimum)
        return {group + u'.' + QString(p, u'0') + QString(8 - p, u'#'), 1e8, 8, p};
    if (p >= 0 && p <= 5)
        return {p == 0 ? group : group + u'.' + QString(p, u'0'), std::pow(10.0, p), p, p};
    if (p < 0)  // -1, and anything below it, shows up to seven decimals
        return {group + QStringLiteral(".#######"), 1e9, 7, 0};
    // From six decimals on the places are optional, so 1.5 at precision 8 stays 1.5 and gets no
    // row of zeros.
    return {group + u'.' + QString(p, u'#'), std::pow(10.0, p), p, 0};
}

QString groupedText(const Pattern& pattern, double v) {
    return rt::FormatGroupedFixed(v, pattern.decimals, pattern.minDecimals);
}

// Every value formatted asks for one of a few patterns: they are made once.
const Pattern& patternOf(int p, bool minimum) {
    constexpr int kLowest = -1, kHighest = 15;
    static const std::vector<Pattern> made = [] {
        std::vector<Pattern> all;
        for (int m = 0; m < 2; ++m)
            for (int q = kLowest; q <= kHighest; ++q)
                all.push_back(makePattern(q, m == 1));
        return all;
    }();
    if (p < kLowest)
        p = kLowest;
    if (p > kHighest) {
        // The reference handed out here is overwritten by the next call on this thread with a
        // precision above 15, so it must not be kept.
        thread_local Pattern other;
        other = makePattern(p, minimum);
        return other;
    }
    // The plain patterns come first, then the 17 with minimum decimals, each run starting at
    // precision -1. Precision 2 is therefore entry 3, or entry 20 with minimum.
    return made[size_t((minimum ? kHighest - kLowest + 1 : 0) + p - kLowest)];
}

// The fractional part of |x| as "#.#######" writes it: empty for a whole number, else a
// point and up to seven decimals.
QString fractionText(double x) {
    double whole = 0;
    const double frac = std::modf(std::fabs(x), &whole);
    return rt::FormatFloat(QStringLiteral("#.#######"), frac);
}

// The length of fractionText(x) without writing it: views format every quantity of their
// rows through it, so the mask engine stays for the rare fraction that rounds up to 1.
int alignedFractionLength(double x) {
    if (!std::isfinite(x))
        return int(fractionText(x).size());
    double whole = 0;
    const double frac = std::modf(std::fabs(x), &whole);
    if (frac == 0)
        return 0;
    const int decimals = rt::GroupedFixedDecimals(frac, 7);
    // The point counts as one character: 12.25 has two decimals and gives 3, the length of ".25".
    return decimals > 0 ? decimals + 1 : int(fractionText(x).size());
}

QString alignedMask(qsizetype fractionLength) {
    // The lengths include the point, so 3 means up to two decimals and 6 up to five.
    if (fractionLength <= 3)
        return QStringLiteral("#,##0.###");
    if (fractionLength <= 6)
        return QStringLiteral("#,##0.######");
    return QStringLiteral("#,##0.#######");
}

// y written with fifteen significant digits, split at the point: the whole part (with the
// sign, so -0.5 gives -0) and the fraction, both read back as numbers. Done in a stack
// buffer: the text is only a means of rounding to the digits the user sees.
bool splitScaled(double y, double& whole, double& fraction) {
    char text[64];
    // Fifteen digits drop the binary noise: 1.005 * 100 is held as 100.49999999999999 but is
    // written as 100.5, which splits into 100 and 0.5.
    const auto written = std::to_chars(text, text + sizeof text, y, std::chars_format::general, 15);
    if (written.ec != std::errc())
        return false;
    const std::string_view digits(text, size_t(written.ptr - text));
    if (digits.find_first_of("eE") != std::string_view::npos) {
        // Only tiny magnitudes reach here (|y| < 1e11): nothing of them is whole.
        whole = y < 0 ? -0.0 : 0.0;
        fraction = std::fabs(y);
        return true;
    }
    const size_t point = digits.find('.');
    const std::string_view wholeText = digits.substr(0, point);
    if (std::from_chars(wholeText.data(), wholeText.data() + wholeText.size(), whole).ec !=
        std::errc())
        return false;
    fraction = 0;
    if (point == std::string_view::npos)
        return true;
    // The text starts at the point, so the fraction carries no sign; core takes the direction of
    // rounding from y.
    const std::string_view fractionText = digits.substr(point);
    const char* end = fractionText.data() + fractionText.size();
    return std::from_chars(fractionText.data(), end, fraction).ec == std::errc();
}

// Drops trailing zeros, and the point if nothing follows it, then pads with spaces to width + 1
// columns after the whole part so that the points line up. With the default width of 3, "1.50"
// becomes "1.5" and two spaces, and "12" gets four. Zeros of a text without a point are left
// alone.
QString trimDecimals(const QString& text, int width) {
    QString result = text;
    const qsizetype point = result.indexOf(u'.');
    if (point >= 0) {
        qsizetype end = result.size();
        while (end > point + 1 && result[end - 1] == u'0')
            --end;
        if (end == point + 1)
            end = point;
        result.truncate(end);
    }
    if (width == -1)
        width = 3;
    const qsizetype decimals = point >= 0 && point < result.size() ? result.size() - point : 0;
    if (decimals <= width)
        result += QString(width - decimals + 1, u' ');
    return result;
}

// Rounds halves away from zero at the scale of the pattern. For 1.005 at precision 2 the scaled
// value splits into 100 and 0.5, goes up to 101 and is written as 1.01. The width matters only
// with trim, where -1 stands for the default.
QString core(int p, bool trim, double x, int width, bool minimum) {
    const Pattern& pattern = patternOf(p, minimum);
    if (std::fabs(x) < kTiny)
        x = 0;
    // Such large values skip the rounding below and go straight to the mask, since scaling them
    // would use up the digits a double can hold.
    if (std::fabs(x) >= kUnrounded) {
        if (!trim)
            return rt::FormatFloat(pattern.mask, x);
        if (width == -1)
            return TFormatter::FormatFloatAligned(x);
        double whole = 0;
        const QString d =
            rt::FormatFloat(QStringLiteral("#.#######"), std::modf(std::fabs(x) + kTiny, &whole));
        QString text = rt::FormatFloat(alignedMask(d.size()), x);
        if (d.size() <= width)
            text += QString(width - d.size() + 1, u' ');
        return text;
    }
    const double y = x * pattern.scale;
    double r = 0, f = 0;
    if (std::fabs(y) < kUnrounded) {
        if (!splitScaled(y, r, f)) {
            // Fallback when the digits cannot be read back: cut towards zero, with the margin
            // added away from zero so that 2.99999999 still counts as 3.
            r = std::trunc(y <= -kTiny ? y - kTiny : y + kTiny);
            double whole = 0;
            f = std::modf(std::fabs(y) + kTiny, &whole);
        }
    } else {
        bool ok = false;
        // The text is already rounded to a whole number, and f stays 0, so the half test below
        // does not round a second time.
        r = rt::FormatFloat(QStringLiteral("0"), y).toDouble(&ok);
        if (!ok)
            r = std::trunc(y <= -kTiny ? y - kTiny : y + kTiny);
    }
    // r was cut towards zero and f has no sign, so the step follows the sign of y: -2.5 at
    // precision 0 splits into -2 and 0.5 and becomes -3.
    if (f >= 0.5 - kTiny)
        r += y <= -kTiny ? -1 : 1;
    const QString result = groupedText(pattern, r / pattern.scale);
    return trim ? trimDecimals(result, width) : result;
}

bool tryNumber(const QString& text, double& out) {
    return rt::TryStrToFloat(rt::Trim(text), out);
}

TsubItem* formatterItemOf(const QString& symbol) {
    TsubMgr* manager = TsubMgr::last();
    if (symbol.isEmpty() || !manager)
        return nullptr;
    return manager->SymbolOfStatic(symbol, true);
}

// The average-price rule; `trim` only changes the plain rounding.
QString avgPriceRule(int mode, int precision, bool buy, double value, bool trim) {
    // Mode 0 rounds both sides plainly, 1 raises buys, 2 cuts sells, and 3 does both. At precision
    // 2 and mode 3, 1.234 gives 1.24 for a buy and 1.23 for a sell. Raised and cut values come
    // back padded whatever trim says.
    bool up = false, truncate = false;
    switch (mode) {
    case 0:
        break;
    case 2:
        truncate = !buy;
        break;
    case 3:
        up = buy;
        truncate = !buy;
        break;
    default:  // 1 and any other non-zero mode
        up = buy;
        break;
    }
    if (up)
        return TFormatter::FormatRoundedUp(precision, value);
    if (truncate)
        return TFormatter::FormatTruncated(precision, value);
    return core(precision, trim, value, -1, false);
}

}  // namespace

// Text that is not a number counts as 0. For BondPriceDenominator that differs from -1:
// denominatorOf takes 0 as "no bond fraction" and -1 as "keep the symbol's own".
TFormatter::TFormatter() {
    const TUserConfigMgr& config = TUserConfigMgr::GetInstance();
    BondPriceDenominator =
        rt::StrToIntDef(config.GetStrValue(QStringLiteral("Preference"),
                                           QStringLiteral("BondPriceDenominator")),
                        0);
    DenominatorModeValue =
        rt::StrToIntDef(config.GetStrValue(QStringLiteral("Preference"),
                                           QStringLiteral("DenominatorModeValue")),
                        0);
}

TFormatter& TFormatter::GetInstance() {
    if (!g_formatter)
        g_formatter = std::make_unique<TFormatter>();
    return *g_formatter;
}

// References obtained from GetInstance are dead after this call; the next GetInstance builds a new
// object from the current settings.
void TFormatter::ResetInstance() {
    g_formatter.reset();
}

// --- generic numbers ---

QString TFormatter::FormatNumber(int precision, bool trim, double value, bool minimum) {
    return core(precision, trim, value, -1, minimum);
}

QString TFormatter::FormatNumberPadded(int precision, bool trim, double value, int padWidth) {
    return core(precision, trim, value, padWidth, false);
}

// Gives the text "-999,999,999,999.99" for precision 2, and no point for precision 0.
QString TFormatter::WidestAmount(int precision) {
    // Twelve whole digits: the largest amount the desk's figures carry, just under a trillion.
    QString text = QStringLiteral("-999,999,999,999");
    // Precision -1 shows up to seven places.
    const int places = precision < 0 ? 7 : precision;
    if (places > 0)
        text += u'.' + QString(places, u'9');
    return text;
}

QString TFormatter::FormatNumberText(const QString& text, int precision) {
    double value = 0;
    if (!tryNumber(text, value))
        return {};
    // Unreadable text has already returned empty above, so it cannot be mistaken for a real 0.
    return FormatNumber(precision, false, value);
}

// Fills up to four columns after the whole part, as trimDecimals does by default: 12 gets four
// spaces, 12.5 two and 12.25 one. A fraction of three or more decimals fills the columns itself
// and gets none.
QString TFormatter::FormatFloatAligned(double value) {
    const int fraction = alignedFractionLength(value);
    QString text = FormatFloatPlain(value);
    if (fraction <= 3)
        text += QString(4 - fraction, u' ');
    return text;
}

QString TFormatter::FormatFloatPlain(double value) {
    const int fraction = alignedFractionLength(value);
    // The decimals are an upper limit with a minimum of 0, so 12.5 stays 12.5. The limit steps
    // through 3, 6 and 7 in the same way as alignedMask.
    return rt::FormatGroupedFixed(value, fraction <= 3 ? 3 : fraction <= 6 ? 6 : 7, 0);
}

QString TFormatter::FormatTruncated(int precision, double value) {
    const double scale = std::pow(10.0, precision);
    const double scaled = value * scale;
    // Cutting the double directly would lose a step: 0.29 * 100 is held as 28.999999999999996, but
    // fifteen digits write it as 29, so the result stays 0.29.
    QString text = QString::number(scaled, 'g', 15);
    qint64 n = 0;
    bool ok = false;
    if (!text.contains(u'e') && !text.contains(u'E')) {
        QString whole = text.left(text.indexOf(u'.') < 0 ? text.size() : text.indexOf(u'.'));
        if (whole.isEmpty() || whole == u'-')
            whole = QStringLiteral("0");
        n = whole.toLongLong(&ok);
    }
    // Reached when the text has an exponent or its whole part does not fit 64 bits; the margin
    // then does the work of the digit rounding.
    if (!ok)
        n = qint64(std::trunc(scaled < 0 ? scaled - kTiny : scaled + kTiny));
    return FormatFloatAligned(double(n) / scale);
}

QString TFormatter::FormatRoundedUp(int precision, double value) {
    // The length includes the point, so this asks whether there are more decimals than the
    // precision allows. At precision 2, 1.234 has length 4 and goes up to 1.24, while 1.23 has
    // length 3 and is left as it is.
    if (fractionText(value).size() > precision + 1) {
        const double scale = std::pow(10.0, precision);
        const double n = std::trunc(value * scale + kTiny) + 1;
        return FormatFloatAligned(n / scale);
    }
    return core(precision, true, value, -1, false);
}

QString TFormatter::FormatAvgPrice(int mode, int precision, bool buy, double value) {
    return avgPriceRule(mode, precision, buy, value, true);
}

QString TFormatter::FormatQuantity(qint64 value) {
    // The third section of the mask is for zero and is empty, so a quantity of 0 shows as no text;
    // 1500 shows as 1,500.
    return rt::FormatFloat(QStringLiteral("#,##0;;''"), double(value));
}

QString TFormatter::FormatQuantityText(const QString& text) {
    qint64 value = 0;
    if (!rt::TryStrToInt64(rt::Trim(text), value))
        return {};
    return FormatQuantity(value);
}

QString TFormatter::FormatAbbreviated(qint64 value) {
    if (value <= 0)
        return {};
    // The digit count less one picks the unit: 1500 gives 3 and reads 1.5K, 2500000 gives 6 and
    // reads 2.5M. Zero and negative values have returned above, as they have no logarithm.
    const int c = int(std::floor(std::log10(double(value))));
    if (c < 3)
        return QString::number(value);
    const QString mask = QStringLiteral("#.#");
    if (c < 6)
        return rt::FormatFloat(mask, value / 1e3) + u'K';
    if (c < 9)
        return rt::FormatFloat(mask, value / 1e6) + u'M';
    return rt::FormatFloat(mask, value / 1e9) + u'B';
}

// Drops currency signs, letters and grouping commas, so "HK$ 1,234.50" is read as 1234.5. Text
// with none of the kept characters gives 0, but a remainder such as "1-2" still goes to StrToFloat
// as it is.
double TFormatter::ExtractNumber(const QString& text) {
    QString kept;
    for (const QChar c : text)
        if ((c >= u'0' && c <= u'9') || c == u'.' || c == u'-')
            kept += c;
    if (kept.isEmpty())
        return 0;
    return rt::StrToFloat(kept);
}

// Grouping commas are accepted, so "1,000" gives 1000; text that is no whole number gives 0, which
// a caller cannot tell from an entered 0.
int TFormatter::ParseQuantity(const QString& text) {
    QString plain = text;
    plain.remove(u',');
    return rt::StrToIntDef(rt::Trim(plain), 0);
}

// --- by kind and symbol ---

QString TFormatter::FormatValue(int kind, double value) const {
    // Without a symbol there is no static item, so neither a price factor nor a bond fraction
    // applies.
    return FormatSymbolValue(QString(), kind, 0, 0, value);
}

QString TFormatter::FormatSymbolValue(const QString& symbol, int kind, int flags, int modePlusOne,
                                      double value) const {
    switch (kind) {
    case kPrice: {
        // Up to eight optional decimals show the price as entered. With the align setting the tick
        // precision becomes a minimum instead: at 3 places 1.5 reads 1.500, and a finer price
        // keeps its extra digits.
        int precision = 8;
        if (TKx2ApplicationProfile::GetInstance().OrderPriceAlignSpread) {
            precision = GetSpreadPrecision(symbol, value);
            flags |= kMinimumDecimals;
        }
        return FormatSymbolNumber(symbol, modePlusOne, flags, precision, value);
    }
    case kAvgPrice:
    case kProfileAvgPrice: {
        int precision;
        const TsubItem* item = nullptr;
        if (kind == kProfileAvgPrice) {
            precision = TKx2ApplicationProfile::GetInstance().PTAAvgPricePrecision;
            flags |= kProfilePrecision;
            item = formatterItemOf(symbol);
        } else {
            // The tick ladder and the number read the one static item.
            if (TsubMgr* manager = TsubMgr::last(); manager && !symbol.isEmpty())
                item = manager->SymbolOfStatic(symbol);
            precision = KeptSpreadPrecisionOf(item, value);
            // An average can fall between two ticks, so it gets one place more than the tick
            // price. A negative precision is passed on unchanged and shows up to seven decimals.
            if (precision >= 0)
                precision = qMin(precision + 1, 8);
        }
        QString text = symbolNumber(item, symbol, modePlusOne, flags, precision, value);
        // Removes the extra place again when it holds nothing: with a tick precision of 2, 1.5 is
        // written as 1.500 and ends as 1.50, while 1.505 stays. Just one zero goes, so the tick's
        // own places remain.
        if (text.contains(u'.') && text.endsWith(u'0'))
            text.chop(1);
        return text;
    }
    case kTickPrice:
        // Clearing the minimum flag keeps the tick precision from being read as a lower bound that
        // lets further digits through.
        return FormatSymbolNumber(symbol, modePlusOne, flags & ~kMinimumDecimals,
                                  GetSpreadPrecision(symbol, value), value);
    // Amounts, quantities and rates are no prices: the symbol's price factor and bond
    // fractions do not apply to them.
    case kAmount:
    case kTwoDecimals:
        return FormatNumber(2, false, value);
    case kQuantity:
    case kInteger:
        return FormatNumber(0, false, value);
    case kRate: {
        // The decimals the rate really has are counted first, and at least two are shown: 0.1
        // reads 0.10, and 0.125 stays 0.125.
        const QString plain = rt::FormatFloat(QStringLiteral("0.########"), value);
        const qsizetype point = plain.indexOf(u'.');
        const int decimals = point < 0 ? 0 : int(plain.size() - point - 1);
        return FormatNumber(decimals >= 3 ? decimals : 2, false, value);
    }
    default:
        return FormatNumber(-1, false, value);
    }
}

namespace {

// The bond denominator of the symbol whose static item this is (0: not a bond price).
int denominatorOf(const TFormatter& formatter, const QString& symbol, const TsubItem& item,
                  int override) {
    if (!item.priceFigures().hasDenominator)
        return 0;
    // The symbol's own denominator is the starting point. In mode 1 only a positive entry for the
    // underlying replaces it; otherwise the caller's override comes before the preference, and -1
    // in either means "not set". With 32 on the symbol, a preference of 64 gives 64, -1 leaves 32,
    // and 0 turns the fraction off.
    int d = item.priceFigures().denominator;
    if (formatter.DenominatorModeValue == 1) {
        QString underlying;
        GetSeries(symbol, &item, underlying);
        const int listed = rt::StrToIntDef(
            TUserConfigMgr::GetInstance().GetStrValue(QStringLiteral("BrevinBondDenominator"),
                                                      underlying),
            0);
        if (listed > 0)
            d = listed;
    } else if (override != -1) {
        d = override;
    } else if (formatter.BondPriceDenominator != -1) {
        d = formatter.BondPriceDenominator;
    }
    return d == -1 ? 0 : d;
}

// The value times the symbol's price factor (static attribute 1504), when it has one.
double factoredBy(const TsubItem& item, double value) {
    const TsubItem::TPriceFigures& figures = item.priceFigures();
    return figures.hasFactor ? value * figures.factor : value;
}

}  // namespace

// With consultStatic false the symbol is not looked up, and the price is written as a decimal
// number.
int TFormatter::bondDenominator(const QString& symbol, int override, bool consultStatic) const {
    if (!consultStatic)
        return 0;
    const TsubItem* item = formatterItemOf(symbol);
    return item ? denominatorOf(*this, symbol, *item, override) : 0;
}

double TFormatter::factored(const QString& symbol, double value) const {
    const TsubItem* item = formatterItemOf(symbol);
    return item ? factoredBy(*item, value) : value;
}

QString TFormatter::FormatSymbolNumber(const QString& symbol, int modePlusOne, int flags,
                                       int precision, double value) const {
    return symbolNumber(formatterItemOf(symbol), symbol, modePlusOne, flags, precision, value);
}

QString TFormatter::symbolNumber(const TsubItem* item, const QString& symbol, int modePlusOne,
                                 int flags, int precision, double value) const {
    // One lookup of the static item serves the factor and the denominator.
    if (item) {
        // The factor is applied here, so callers pass the raw value; one already multiplied would
        // be scaled twice. It comes before the bond test because the fraction is made from the
        // factored price too.
        value = factoredBy(*item, value);
        if (const int d = denominatorOf(*this, symbol, *item, -1))
            return BondFormatPrice(value, d, false);
    }
    // The mode is passed plus one so that 0 can mean "no average-price rule", while mode 0 is a
    // rule of its own.
    if (modePlusOne > 0)
        return avgPriceRule(modePlusOne - 1, precision, flags & kBuySide, value, false);
    return FormatNumber(precision, false, value, flags & kMinimumDecimals);
}

QString TFormatter::FormatSymbolPricePadded(const QString& symbol, int precision, double value,
                                            bool trim, int padWidth, int denominator,
                                            bool bondWanted) const {
    // The factor comes first, as the denominator and the rounding both work on the displayed
    // price. A bond price is returned without regard to precision, trim or padWidth.
    value = factored(symbol, value);
    if (const int d = bondDenominator(symbol, denominator, bondWanted))
        return BondFormatPrice(value, d, false);
    return FormatNumberPadded(precision, trim, value, padWidth);
}

QString TFormatter::FormatSymbolPriceText(const QString& symbol, const QString& priceText,
                                          int precision, int denominator, bool bondWanted) const {
    double value = 0;
    if (!tryNumber(priceText, value))
        return {};
    return FormatSymbolPrice(symbol, precision, value, false, denominator, bondWanted);
}

QString TFormatter::FormatSymbolPrice(const QString& symbol, int precision, double value, bool trim,
                                      int denominator, bool bondWanted) const {
    value = factored(symbol, value);
    if (const int d = bondDenominator(symbol, denominator, bondWanted))
        return BondFormatPrice(value, d, false);
    return FormatNumber(precision, trim, value);
}

QString TFormatter::FormatSymbolPriceAligned(const QString& symbol, double value, int denominator,
                                             bool bondWanted) const {
    value = factored(symbol, value);
    if (const int d = bondDenominator(symbol, denominator, bondWanted))
        return BondFormatPrice(value, d, false);
    return FormatFloatAligned(value);
}

QString TFormatter::FormatSymbolAvgPrice(const QString& symbol, int mode, int precision, bool buy,
                                         double value, int denominator, bool bondWanted) const {
    // This has to return before the factor is applied below, because FormatSymbolValue applies it
    // itself. A negative precision means that the tick size decides the places.
    if (precision < 0)
        return FormatSymbolValue(symbol, kAvgPrice, buy ? kBuySide : 0, mode + 1, value);
    value = factored(symbol, value);
    if (const int d = bondDenominator(symbol, denominator, bondWanted))
        return BondFormatPrice(value, d, false);
    return FormatAvgPrice(mode, precision, buy, value);
}

// --- dates and times ---

QString TFormatter::FormatDateSlash(double date) {
    // Literal slashes: the separator of the settings must not change them.
    return rt::FormatDateTime(QStringLiteral("yyyy'/'mm'/'dd"), date);
}

// Expects year, month and day in that order. A missing or empty part throws EConvertError, and the
// parts are read with the converting calls that have no default, so callers must be ready for an
// exception.
double TFormatter::ParseDateSlash(const QString& text) {
    const QStringList parts = text.split(u'/');
    if (parts.size() < 3 || parts[0].trimmed().isEmpty() || parts[1].trimmed().isEmpty() ||
        parts[2].trimmed().isEmpty())
        throw rt::EConvertError(QStringLiteral("'%1' is not a valid date").arg(text));
    return rt::EncodeDate(rt::StrToInt(rt::Trim(parts[0])), rt::StrToInt(rt::Trim(parts[1])),
                          rt::StrToInt(rt::Trim(parts[2])));
}

QString TFormatter::FormatDateDash(double date) {
    return rt::FormatDateTime(QStringLiteral("yyyy'-'mm'-'dd"), date);
}

QString TFormatter::FormatDateTimeDash(double date) {
    // In this mask "mm" is the month and "nn" the minutes. The separators are quoted so that the
    // regional settings cannot replace them.
    return rt::FormatDateTime(QStringLiteral("yyyy'-'mm'-'dd hh':'nn':'ss"), date);
}

QString TFormatter::FormatTimeOfDay(double date) {
    return rt::FormatDateTime(QStringLiteral("hh':'nn':'ss"), date);
}

// --- read-only record fields ---

int TFormatter::GetPropertyKind(const QVariant& value) {
    // 0 stands for a property the record does not have, and formatProperty writes it as empty
    // text.
    return value.isValid() ? value.typeId() : 0;
}

// The getter hides whether the record is an order or a trade. For a floating-point value it is
// called again for the symbol and the side, since the price rules depend on both.
QString TFormatter::formatProperty(const Getter& get, const QString& name, Style style) const {
    try {
        const QVariant value = get(name);
        QString text;
        switch (GetPropertyKind(value)) {
        case 0:
            return {};
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::Short:
            // Whole numbers follow the quantity rule, so a field holding 0 comes out empty.
            text = FormatQuantity(value.toLongLong());
            break;
        case QMetaType::QString:
            text = value.toString();
            break;
        case QMetaType::Double:
        case QMetaType::Float: {
            const double v = value.toDouble();
            const QString symbol = get(QStringLiteral("RSymbol")).toString();
            const bool fill = name.compare(QLatin1String("RFILL_PRICE"), Qt::CaseInsensitive) == 0;
            // Order type 0 is the buying side, which decides whether the average price is raised
            // or cut.
            const bool buying = get(QStringLiteral("ROrderType")).toInt() == 0;
            if (style == Style::Text) {
                // A negative precision leaves the places to the tick size and reads the mode from
                // the preferences on each call; otherwise the mode and precision set on this
                // object apply.
                if (fill && AvgPricePrecision < 0) {
                    const int mode = rt::StrToIntDef(
                        TUserConfigMgr::GetInstance().GetStrValue(QStringLiteral("Preference"),
                                                                  QStringLiteral("AvgPriceMode")),
                        0);
                    text = FormatSymbolValue(symbol, kAvgPrice, buying ? kBuySide : 0, mode + 1, v);
                } else if (fill) {
                    text = FormatAvgPrice(AvgPriceMode, AvgPricePrecision, buying, v);
                } else {
                    text = FormatSymbolValue(symbol, kPrice, 0, 0, v);
                }
            } else if (style == Style::ByPrecision && fill &&
                       (AvgPricePrecision < 3 ||
                        (fractionText(v).size() > 4 && AvgPricePrecision > 2))) {
                // Taken by a fill price when the set precision is below 3 or the value shows more
                // than three decimals. With a precision of 3, 1.2345 comes here, while 1.25 is
                // merely aligned below.
                text = FormatSymbolValue(symbol, kAvgPrice, buying ? kBuySide : 0,
                                         AvgPriceMode + 1, v);
            } else {
                text = FormatFloatAligned(v);
            }
            break;
        }
        default:
            text = value.toString();
            break;
        }
        // An empty remark therefore comes back as one space and not as empty text.
        if (style == Style::Text && name.compare(QLatin1String("RREMARK"), Qt::CaseInsensitive) == 0)
            text += u' ';
        return text;
    } catch (...) {
        // A failing getter or conversion costs only this field its text; the exception does not
        // reach the code that is writing the row.
        return {};
    }
}

QString TFormatter::FormatPropertyText(TexchOrder* record, const QString& name) const {
    if (!record)
        return {};
    return formatProperty([record](const QString& n) { return record->GetPropValue(n); }, name,
                          Style::Text);
}

QString TFormatter::FormatPropertyPlain(TexchOrder* record, const QString& name) const {
    if (!record)
        return {};
    return formatProperty([record](const QString& n) { return record->GetPropValue(n); }, name,
                          Style::Plain);
}

QString TFormatter::FormatPropertyByPrecision(TexchOrder* record, const QString& name) const {
    if (!record)
        return {};
    return formatProperty([record](const QString& n) { return record->GetPropValue(n); }, name,
                          Style::ByPrecision);
}

QString TFormatter::FormatTradePropertyText(TzubTrade* trade, const QString& name) const {
    if (!trade)
        return {};
    return formatProperty([trade](const QString& n) { return trade->GetPropValue(n); }, name,
                          Style::Text);
}

QString TFormatter::FormatOrderField(TzubOrder* order, const QString& name) const {
    return FormatPropertyText(order, name);
}

namespace {
bool isUserOrAccount(const QString& name) {
    return name.compare(QLatin1String("RUSER"), Qt::CaseInsensitive) == 0 ||
           name.compare(QLatin1String("RACCOUNT"), Qt::CaseInsensitive) == 0;
}
}  // namespace

// User and account stay empty for exchange orders and ordinary trades; FormatOrderField and
// FormatManualTradeField do show them.
QString TFormatter::FormatExchOrderField(TexchOrder* order, const QString& name) const {
    return isUserOrAccount(name) ? QString() : FormatPropertyText(order, name);
}

QString TFormatter::FormatTradeField(TzubTrade* trade, const QString& name) const {
    return isUserOrAccount(name) ? QString() : FormatTradePropertyText(trade, name);
}

QString TFormatter::FormatManualTradeField(TzubSEHKManuTrade* trade, const QString& name) const {
    return FormatTradePropertyText(trade, name);
}

QString TFormatter::FormatRecordField(TexchOrder* record, const QString& name) const {
    if (!record)
        return {};
    // The exact type is compared because a TzubOrder is also a TexchOrder and the two hide
    // different fields. The match makes the static_cast valid, and a record of a further derived
    // type gets empty text.
    if (typeid(*record) == typeid(TzubOrder))
        return FormatOrderField(static_cast<TzubOrder*>(record), name);
    if (typeid(*record) == typeid(TexchOrder))
        return FormatExchOrderField(record, name);
    return {};
}

QString TFormatter::FormatTradeRecordField(TzubTrade* record, const QString& name) const {
    if (!record)
        return {};
    // Exact types again, so a manual trade takes its own branch and keeps its user and account.
    if (typeid(*record) == typeid(TzubTrade))
        return FormatTradeField(record, name);
    if (typeid(*record) == typeid(TzubSEHKManuTrade))
        return FormatManualTradeField(static_cast<TzubSEHKManuTrade*>(record), name);
    return {};
}

QString FormatAccountQty(double value, int precision, bool trimZeros) {
    QString text = TFormatter::FormatNumber(precision, false, value);
    // The point is required, since without it the loop would eat the zeros of a whole number such
    // as 100. At precision 3, 1,500.500 becomes 1,500.5, and 2.000 loses its zeros and then the
    // bare point.
    if (precision > 0 && trimZeros && text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    return text;
}
