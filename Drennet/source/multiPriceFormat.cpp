/*
 * Turns an item's raw attribute texts into the texts a price list shows, choosing the rule by
 * attribute number. attrMap sorts an attribute into price, quantity or a case of its own, and the
 * derived figures (change, premium, gearing, market value) are reckoned from other attributes
 * through num and referencePrice. multiPriceAttrMap wraps it so that an exception becomes a log
 * line and an empty text. textMayChange answers for the same attributes whether an update can
 * alter a cell, so a new input read while formatting has to be added there too. Number texts pass
 * through bounded per-thread caches; captions and status words come from the language module
 * first, then from a built-in English table.
 */
#include "multiPriceFormat.h"

#include "PriceSource.h"
#include "rtException.h"
#include "rtFolders.h"
#include "rtIniFile.h"
#include "PropertySetting.h"
#include "rtStringList.h"
#include "rtSysUtils.h"
#include "zubFormat.h"
#include "zubLog.h"

#include <QHash>
#include <QVariantList>

#include <algorithm>
#include <bit>
#include <cmath>

namespace multiPriceFormat {

namespace {

// Attributes written by formatPrice. attrMap and textMayChange both ask this before their own
// switch, so a number added here no longer reaches a case of its own in either of them.
bool isPrice(int a) {
    switch (a) {
        case 1:
        case 2:
        case 3:
        case 27:
        case 31:
        case 32:
        case 37:
        case 116:
        case 117:
        case 133:
            return true;
        default:
            return (a >= 81 && a <= 84) || (a >= 91 && a <= 94) || (a >= 3180 && a <= 3184) ||
                   (a >= 3190 && a <= 3194);
    }
}

// Attributes written as plain numbers, without decimals unless the caller gives a precision. Their
// text depends on no other attribute apart from the implied counterpart, which is why
// textMayChange can answer false for them.
bool isQuantity(int a) {
    switch (a) {
        case 16:
        case 17:
        case 19:
        case 24:
        case 38:
        case 3515:
            return true;
        default:
            return (a >= 51 && a <= 54) || (a >= 61 && a <= 64) || (a >= 3155 && a <= 3159) ||
                   (a >= 3165 && a <= 3169);
    }
}

// The attribute holding the implied figure for a bid or ask price or size. 0 means there is none,
// and callers use it as a false value, so attribute 0 itself could not serve as a counterpart.
int impliedOf(int a) {
    switch (a) {
        case 1:
            return 175;
        case 2:
            return 177;
        case 16:
            return 176;
        case 19:
            return 178;
        default:
            return 0;
    }
}

// Only an empty text counts as absent: "0" and a text of blanks are both present.
bool present(const TAttrObject* item, int id) {
    return !item->getValue(id).isEmpty();
}

QString fmt(const QString& pattern, const QVariantList& args) {
    return rt::Format(pattern, args);
}

// Texts by key, bounded: when the newer half fills up it becomes the older one and a new
// half starts, and a text found in the older half moves to the newer. Texts asked again and
// again (the prices a busy list ticks between) stay; texts asked once (a volume that only
// grows) age out, instead of every text going at once when the bound is reached.
template <class Key>
class TKeptTexts {
public:
    // Calls make only when neither half holds the key. A hit in the newer half changes nothing; a
    // hit in the older half is inserted into the newer one, while its old copy stays until that
    // half is dropped.
    template <class Make>
    QString get(const Key& key, Make make) {
        if (const auto it = m_newer.constFind(key); it != m_newer.cend())
            return *it;
        const auto old = m_older.constFind(key);
        // Copied out before the halves are exchanged, because the clear below destroys the entries
        // that the iterator points into.
        const QString text = old != m_older.cend() ? *old : make();
        // The 4097th key to enter a half triggers the exchange: the full half becomes the older
        // one and the previous older half is emptied. At most two halves, 8192 entries, exist at
        // once.
        if (m_newer.size() >= kHalf) {
            m_older.swap(m_newer);
            m_newer.clear();
        }
        m_newer.insert(key, text);
        return text;
    }

private:
    static constexpr qsizetype kHalf = 4096;
    QHash<Key, QString> m_newer, m_older;
};

// A derived figure as the change, premium and gearing cells write it before trimming. The
// change of a ticking price takes a few values over and over: the text is kept by the
// value's bits and the precision.
QString writeDerived(double value, int P) {
    // One cache per thread, so no lock is needed. Keying by the bits keeps 0.0 apart from -0.0 and
    // lets a NaN find its own entry, which comparing doubles would not do.
    thread_local TKeptTexts<std::pair<quint64, int>> kept;
    // Precisions of 2 and below, including -1 for "not given", use the same pattern and therefore
    // share one entry. The callers cut the text to the wanted decimals afterwards.
    return kept.get({std::bit_cast<quint64>(value), P <= 2 ? 2 : P}, [&] {
        if (P <= 2)
            return fmt(QStringLiteral("%n"), {value});
        return fmt(QStringLiteral("%.*n"), {P, value});
    });
}

// Without a price source the state counts as 1, so referencePrice, which refuses only state 0,
// still works from the item's own attributes.
int itemState(const TAttrObject* item) {
    TPriceSource* source = TPriceSource::last();
    return source ? source->stateOf(item) : 1;
}

// Gives nullptr when the item names no underlying or there is no price source. referencePrice
// accepts that and returns 0, so premiumOf and gearingOf need no check of their own.
TAttrObject* underlyingOf(const TAttrObject* item) {
    QString code = rt::Trim(item->getValue(26));
    TPriceSource* source = TPriceSource::last();
    if (code.isEmpty() || !source)
        return nullptr;
    return source->symbolOf(code);
}

// Judges by the first character alone and with regard to case: "1", "6" and "C" give CALL, "2",
// "7" and "P" give PUT. Anything else comes back unchanged, so a caller cannot assume that the
// result is one of the two words.
QString callPutWord(const QString& value) {
    if (value.isEmpty())
        return value;
    QChar c = value[0];
    if (c == u'1' || c == u'6' || c == u'C')
        return QStringLiteral("CALL");
    if (c == u'2' || c == u'7' || c == u'P')
        return QStringLiteral("PUT");
    return value;
}

// Looks the code up in the TickerMap section of the profile in the current folder. The file object
// is made anew on each call, and a code without an entry is shown as it is.
QString tickerSourceName(const QString& code) {
    rt::TIniFile ini(rt::IncludeTrailingPathDelimiter(rt::currentFolder()) +
                     QStringLiteral("zubProfile.ini"));
    QString name = ini.ReadString(QStringLiteral("TickerMap"), code, QString());
    return name.isEmpty() ? code : name;
}

// Asks the host's callback for the decimals of a spread and corrects them by the size of the
// multiplier. If the callback gives 4, a multiplier of 100 leaves 4 - 2 = 2, while 0.01 gives 4 +
// 2 = 6. Without a callback or attribute 73 the caller's P is returned untouched.
int spreadPrecision(const TAttrObject* item, const QString& value, int P) {
    int result = P;
    try {
        if (FOnGetPrecisionBySpread && present(item, 73)) {
            double price = 0;
            if (!rt::TryStrToFloat(rt::Trim(value), price))
                price = 0;
            // An unreadable multiplier counts as 1, whose logarithm of 0 leaves the callback's
            // answer as it is.
            double multiplier = 1;
            if (!rt::TryStrToFloat(rt::Trim(item->getValue(1504)), multiplier))
                multiplier = 1;
            // The logarithm of a multiplier of 0 or below has no value; such a multiplier
            // is a fault of the data, reported like any other failure of this reckoning.
            const double magnitude = std::log10(multiplier);
            // Written as a negated comparison so that a NaN is refused as well. The second test
            // stops an infinite magnitude, whose conversion to int below would be undefined.
            if (!(multiplier > 0) || !std::isfinite(magnitude))
                throw rt::Exception(
                    QStringLiteral("Invalid price multiplier %1").arg(item->getValue(1504)));
            result =
                FOnGetPrecisionBySpread(item->getValue(73), price) - int(std::trunc(magnitude));
            // A reckoned precision of 0 also becomes -1, the same value a failure gives.
            if (result <= 0)
                result = -1;
        }
    } catch (const std::exception& e) {
        // A failure here costs only the precision: it is logged with the item's key and the price
        // is still written, with -1.
        zubLogMsg(
            item->key + QStringLiteral(" Attribute Exception: ") + QString::fromUtf8(e.what()),
            zubLogWarning);
        result = -1;
    }
    return result;
}

// P wins over the default D unless it is -1. Two slash checks, on attribute 0 and on the key,
// decide noSlash, so a slash in either one turns it off.
QString formatPrice(const TAttrObject* item, int attr, const QString& value, int P, int D, int N) {
    auto prec = [P](int d) { return P != -1 ? P : d; };
    bool noSlash = !item->getValue(0).contains(u'/') && !item->key.contains(u'/');
    int denominator = 0;
    int whole = 0;
    // N replaces the denominator only if attribute 1500 holds an integer. With "32" there, N = -1
    // gives 32 and N = 64 gives 64; with an empty 1500 the denominator stays 0 whatever N is.
    if (rt::TryStrToInt(item->getValue(1500), whole))
        denominator = N != -1 ? N : whole;
    // A strike that has attribute 1501 is written from that text instead of value, and without the
    // denominator.
    if (attr == 27 && present(item, 1501))
        return myFormatfloat(item->getValue(1501), prec(D), noSlash, false, true);
    // This style hands P itself to spreadPrecision, so the default D has no effect here.
    if (IsFullMarketPriceStyle)
        return DisplayFormat(item->key, value, spreadPrecision(item, value, P), noSlash, false,
                             true, denominator);
    return DisplayFormat(item->key, value, prec(D), noSlash, false, true, denominator);
}

// Decodes the raw bytes by the code page of the attribute, 950 for traditional and 936 for
// simplified Chinese. An empty result falls back to the attribute's own text, then a blank one to
// attribute 10, then to 21. textMayChange names the same four attributes.
QString chineseName(const TAttrObject* item, int attr) {
    QString text = attr == 36 ? DeCodeChinese(item->raw36, 950) : DeCodeChinese(item->raw505, 936);
    if (text.isEmpty())
        text = item->getValue(attr);
    if (rt::Trim(text).isEmpty()) {
        text = item->getValue(10);
        if (text.isEmpty())
            text = item->getValue(21);
    }
    return text;
}

// A text that is not an integer gives an empty result, whereas an integer outside -1 to 10 is
// shown as it came: "2" gives the text of res_DayClosed, "11" stays "11".
QString statusText(const QString& value) {
    if (value.isEmpty())
        return value;
    int n = 0;
    if (!rt::TryStrToInt(value, n))
        return QString();
    // The position is the status number, so the order must not change, and a new entry also needs
    // the upper bound of the range test below raised.
    static const char* const names[] = {
        "res_Closed",         "res_Open",  "res_DayClosed",   "res_Locked", "res_PreOpen",
        "res_OpenAllocation", "res_Delay", "res_ManualDelay", "res_Pause",  "res_PreOpenAllocation",
        "res_Suspend"};
    if (n == -1)
        return zubResourceString(QStringLiteral("res_DisConnected"));
    if (n >= 0 && n <= 10)
        return zubResourceString(QString::fromLatin1(names[n]));
    return value;
}

}  // namespace

// Tells whether an update carrying these attribute ids can alter the text of attr. With implied
// set, an update of 175 alone touches attribute 1, because attrMap would then show 175 in its
// place; without it the answer is false.
bool textMayChange(int attr, const std::vector<int>& carried, bool implied) {
    auto has = [&carried](int id) {
        return std::find(carried.begin(), carried.end(), id) != carried.end();
    };
    if (has(attr) || (implied && impliedOf(attr) && has(impliedOf(attr))))
        return true;
    // Prices are written by the item's own code, denominator, ladder and multiplier.
    auto priceInputs = [&has] { return has(0) || has(1500) || has(1501) || has(73) || has(1504); };
    if (isPrice(attr))
        return priceInputs();
    // The attribute and its implied counterpart were already checked above, and nothing else
    // enters a quantity's text.
    if (isQuantity(attr))
        return false;
    switch (attr) {
        // This one is written by formatting attribute 27, so it shares the inputs of a price
        // besides 27 itself.
        case 2050:
            return has(27) || priceInputs();
        case 48:
        case 130:
            return has(3) || has(31);
        case 36:
        case 505:
            return has(36) || has(505) || has(10) || has(21);
        case 103:
        case 106:
        case 506:
            // Derived from the underlying's prices or from several of the item's own.
            return true;
        default:
            return has(22);
    }
}

// Absent and unreadable texts both give 0, so the reckonings below treat 0 as "no value" and
// cannot tell it from a real zero.
double num(const TAttrObject* item, int id) {
    double v = 0;
    return rt::TryStrToFloat(rt::Trim(item->getValue(id)), v) ? v : 0;
}

// The price the derived figures start from: the last price, else the middle of bid and ask, else
// the previous close. With no last price, a bid of 10 and an ask of 10.2 give 10.1. A result of 0
// means that there is no usable price, also for a null item, state 0, or attribute 5 being "0" or
// "-1".
double referencePrice(const TAttrObject* item) {
    if (!item)
        return 0;
    QString five = item->getValue(5);
    if (five == QStringLiteral("0") || five == QStringLiteral("-1"))
        return 0;
    if (itemState(item) == 0)
        return 0;
    double ref = num(item, 3);
    // Both sides must be there, since averaging one side with a missing 0 would halve the price.
    if (ref == 0 && num(item, 1) != 0 && num(item, 2) != 0)
        ref = (num(item, 1) + num(item, 2)) / 2;
    if (ref == 0)
        ref = num(item, 31);
    return ref;
}

// Needs a positive last price and previous close and takes no substitute from bid and ask. The 0
// returned otherwise looks the same as an unchanged price.
double changeOf(const TAttrObject* item) {
    if (present(item, 3) && present(item, 31) && num(item, 3) > 0 && num(item, 31) > 0)
        return num(item, 3) - num(item, 31);
    return 0;
}

// The change relative to the previous close: 11 after 10 gives (11 - 10) / 10 * 100 = 10. The
// check for a positive close also keeps the division from having a zero divisor.
double percentChangeOf(const TAttrObject* item) {
    if (present(item, 3) && present(item, 31) && num(item, 3) > 0 && num(item, 31) > 0)
        return (num(item, 3) - num(item, 31)) / num(item, 31) * 100;
    return 0;
}

// Percentage by which buying or selling through the option is worse than the underlying's price.
// With an option price of 0.5, a ratio of 0.1, a strike of 98 and an underlying at 100, the price
// per unit is 0.5 / 0.1 = 5; a call gives (103 / 100 - 1) * 100 = 3 and a put (1 - 93 / 100) * 100
// = 7. Any missing input gives 0.
double premiumOf(const TAttrObject* item) {
    if (!present(item, 26))
        return 0;
    double p = referencePrice(item);
    double u = referencePrice(underlyingOf(item));
    double k = num(item, 27);
    double r = num(item, 104);
    QString word = callPutWord(item->getValue(28));
    if (p == 0 || u == 0 || k == 0 || r == 0 || word.isEmpty())
        return 0;
    // Brings the option price to one unit of the underlying, so that it can be added to or taken
    // from the strike.
    p = p / r;
    if (word.startsWith(u'C'))
        return ((k + p) / u - 1) * 100;
    if (word.startsWith(u'P'))
        return (1 - (k - p) / u) * 100;
    return 0;
}

// Underlying value controlled per unit of money paid: ratio 0.1, underlying 100 and option price
// 0.5 give 0.1 * 100 / 0.5 = 20. Strike and call or put side play no part, so this can have a
// value where the premium has none.
double gearingOf(const TAttrObject* item) {
    if (!present(item, 26))
        return 0;
    double p = referencePrice(item);
    double u = referencePrice(underlyingOf(item));
    double r = num(item, 104);
    if (p == 0 || u == 0 || r == 0)
        return 0;
    return r * u / p;
}

// Uses referencePrice, so a figure appears even before the first trade if there is a quote or a
// previous close.
double marketCapOf(const TAttrObject* item) {
    double ref = referencePrice(item);
    double shares = num(item, 18);
    return ref != 0 && shares != 0 ? ref * shares : 0;
}

QString attrMap(const TAttrObject* item, int attr, int P, int D, bool /*flag*/, int N, bool I) {
    if (!item)
        return QString();
    auto prec = [P](int d) { return P != -1 ? P : d; };
    QString value = item->getValue(attr);
    bool usedImplied = false;
    if (I) {
        int alt = impliedOf(attr);
        QString altValue = alt ? item->getValue(alt) : QString();
        // The implied figure wins even when the item has a value of its own. It is put in before
        // formatting and so gets the same decimals as an ordinary one.
        if (!altValue.isEmpty()) {
            value = altValue;
            usedImplied = true;
        }
    }

    QString text = value;
    if (attr == 0) {
        // A blank code is replaced by the item's key, so the row can still be told apart.
        if (rt::Trim(value).isEmpty())
            text = item->key;
    } else if (isPrice(attr)) {
        text = formatPrice(item, attr, value, P, D, N);
    } else if (isQuantity(attr)) {
        text = cachedFormatfloat(value, prec(0), true, false, false);
    } else {
        switch (attr) {
            case 11:
                if (value == QStringLiteral("1"))
                    text = QStringLiteral("A");
                else if (value == QStringLiteral("0"))
                    text = QStringLiteral("B");
                break;
            case 18: {
                double v = 0;
                if (rt::TryStrToFloat(rt::Trim(value), v))
                    text = fmt(QStringLiteral("%.0n"), {v});
                break;
            }
            case 28:
                text = callPutWord(value);
                break;
            case 36:
            case 505:
                text = chineseName(item, attr);
                break;
            case 48:
                // A value supplied with the item is preferred; the change is reckoned only when
                // there is none.
                if (value.isEmpty())
                    text = writeDerived(changeOf(item), P);
                text = cachedFormatfloat(text, prec(-1), true, false, false);
                // The check for an empty text keeps a lone plus sign out of a cell that the
                // formatter left blank.
                if (!text.isEmpty() && !text.startsWith(u'-'))
                    text.prepend(u'+');
                break;
            case 103:
                // Type "4" gets a reckoned premium, already a percentage. For other types the
                // supplied value is a fraction and is scaled here: "0.05" becomes 5.
                if (item->getValue(22) == QStringLiteral("4"))
                    text = writeDerived(premiumOf(item), P);
                else if (!value.isEmpty())
                    text = fmt(QStringLiteral("%n"), {num(item, 103) * 100});
                text = cachedFormatfloat(text, prec(1), true, false, false);
                break;
            case 104:
                text = cachedFormatfloat(value, -1, true, true, false);
                break;
            case 106:
                // Unlike 103, a value supplied for another type is formatted without scaling.
                if (item->getValue(22) == QStringLiteral("4"))
                    text = writeDerived(gearingOf(item), P);
                text = cachedFormatfloat(text, prec(1), true, false, false);
                break;
            case 110:
                if (!value.isEmpty()) {
                    QStringList items = rt::splitCommaText(value);
                    // The fifth field is the source code and is shown by its mapped name; the
                    // fourth is left out. With fewer than five fields the raw text stays.
                    if (items.size() >= 5)
                        text = fmt(QStringLiteral("%s %4s %6s %3s"),
                                   {items[0], items[1], items[2], tickerSourceName(items[4])});
                }
                break;
            case 130:
                if (value.isEmpty())
                    text = writeDerived(percentChangeOf(item), P);
                // Trimmed first, so that padding cannot hide a minus sign from the check below.
                // "2.5" ends up as "+2.5%", and "-1.2" as "-1.2%".
                text = rt::Trim(cachedFormatfloat(text, prec(1), true, false, false));
                if (!text.isEmpty()) {
                    text += u'%';
                    if (!text.startsWith(u'-'))
                        text.prepend(u'+');
                }
                break;
            case 143:
                text = statusText(value);
                break;
            case 144: {
                int n = 0;
                // Cleared beforehand, so that a text other than 0 or 1 leaves the cell blank. 0
                // stands for "Y" here and 1 for "N".
                text = QString();
                if (rt::TryStrToInt(value, n))
                    text = n == 0 ? QStringLiteral("Y") : n == 1 ? QStringLiteral("N") : QString();
                break;
            }
            case 170:
                if (value == QStringLiteral("1"))
                    text = QStringLiteral("European");
                else if (value == QStringLiteral("2"))
                    text = QStringLiteral("American");
                break;
            case 171:
                text = myFormatfloat(fmt(QStringLiteral("%n"), {num(item, 171) * 100}), prec(2),
                                     true, false, false);
                if (rt::Trim(text) == QStringLiteral("-100"))
                    text.clear();
                break;
            case 173:
            case 174: {
                // An absent value counts as -100, which is shown as "-".
                double v = present(item, attr) ? num(item, attr) * 100 : -100;
                text = v == -100 ? QStringLiteral("-") : fmt(QStringLiteral("%.1f"), {v});
                break;
            }
            case 506:
                // The market value is reckoned for type "1" only; other types show the attribute's
                // own value.
                if (item->getValue(22) == QStringLiteral("1"))
                    text = fmt(QStringLiteral("%.0n"), {marketCapOf(item)});
                text = cachedFormatfloat(text, prec(0), true, false, false);
                break;
            case 511:
                text = cachedFormatfloat(value, prec(3), true, false, false);
                break;
            case 515:
            case 516:
            case 517:
                // One decimal more than the price default: D = 2 gives 3, unless P is set.
                text = cachedFormatfloat(value, prec(D + 1), true, false, false);
                break;
            case 2050:
                // Goes through the strike's rules but drops the caller's precision, and the 0 for
                // N keeps the denominator at 0. Attribute 27 is a price, so the call goes no
                // deeper.
                text = attrMap(item, 27, -1, -1, false, 0, false);
                break;
            default:
                break;
        }
    }
    // Added last, so that the number formatters are not handed a text with a star in it.
    if (usedImplied)
        text += u'*';
    return text;
}

}  // namespace multiPriceFormat

namespace {
// Everything that decides a formatted text. A field added here belongs in both the comparison and
// qHash.
struct FormatKey {
    QString text;
    int decimals;
    int switches;
    bool operator==(const FormatKey& o) const {
        return decimals == o.decimals && switches == o.switches && text == o.text;
    }
};
// Stays in the namespace of FormatKey, because QHash finds it by argument-dependent lookup.
size_t qHash(const FormatKey& k, size_t seed = 0) {
    return qHashMulti(seed, k.text, k.decimals, k.switches);
}
}  // namespace

// Remembers the results of myFormatfloat per thread. The flags are packed into one number,
// blankZero as 1, asFraction as 2, freeFormat as 4 and the price style as 8, so blankZero with the
// style on gives 9. A further setting that affects the text must join the key, or texts of the old
// setting would be returned.
QString cachedFormatfloat(const QString& text, int decimals, bool blankZero, bool asFraction,
                          bool freeFormat) {
    // The price style changes how decimals are written, so it is part of the key.
    FormatKey key{text, decimals,
                  int(blankZero) | int(asFraction) << 1 | int(freeFormat) << 2 |
                      int(IsFullMarketPriceStyle) << 3};
    // Bounded: a day of ticking prices must not grow it without end.
    thread_local multiPriceFormat::TKeptTexts<FormatKey> kept;
    return kept.get(key, [&] {
        return myFormatfloat(text, decimals, blankZero, asFraction, freeFormat);
    });
}

// The entry for callers that must not see an exception: a failing cell is logged under its item's
// key and stays empty. Implied figures are off, and the price default is -1.
QString multiPriceAttrMap(const TAttrObject* item, int attr, int P, bool flag, int N) {
    QString result;
    try {
        result = multiPriceFormat::attrMap(item, attr, P, -1, flag, N, false);
    } catch (const std::exception& e) {
        zubLogMsg((item ? item->key : QString()) + QStringLiteral(" Attribute Exception: ") +
                      QString::fromUtf8(e.what()),
                  zubLogWarning);
    }
    return result;
}

namespace {

// Built at the first call and kept until the program ends, so the returned reference stays valid.
// It is the fallback for zubResourceString.
const QHash<QString, QString>& englishStrings() {
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> t = {
            {"zubLabelSymbol", "Symbol"},
            {"zubLabelName", "Name"},
            {"zubLabelBid", "Bid"},
            {"zubLabelBidVol", "Bid (Vol)"},
            {"zubLabelBidSize", "Bid Size"},
            {"zubLabelAsk", "Ask"},
            {"zubLabelAskVol", "Ask (Vol)"},
            {"zubLabelAskSize", "Ask Size"},
            {"zubLabelLast", "Last"},
            {"zubLabelVolume", "Volume"},
            {"zubLabelTurnover", "Turnover"},
            {"zubLabelHigh", "High"},
            {"zubLabelLow", "Low"},
            {"zubLabelOpen", "Open"},
            {"zubLabelImpliedVol", "Implied Vol"},
            {"zubLabelDelta", "Delta"},
            {"zubLabelStrike", "Strike"},
            {"zubLabelNetChange", "Change"},
            {"zubLabelPClose", "P Close"},
            {"zubLabelPercentChange", "%Chg"},
            {"zubLabelMaturity", "Maturity"},
            {"zubLabelGamma", "Gamma"},
            {"zubLabelTheta", "Theta"},
            {"zubLabelVega", "Vega"},
            {"zubLabelCNP", "C/P"},
            {"zubLabelStatus", "Trading Status"},
            {"zubLabelOnLine", "OnLine"},
            {"zubLabelInitialMargin", "Initial Margin"},
            {"zubFireLabelNetChange", "Change"},
            {"zubFireLabelPosition", "Pos"},
            {"zubFireLabelOpenIn", "Open Int"},
            {"zubFireLabelDummy", "  "},
            {"multiPriceOptionsAll", "ALL"},
            {"multiPriceOptionsCall", "Call"},
            {"multiPriceOptionsPut", "Put"},
            {"res_InputProduct", "Input Product"},
            {"res_Symbol", "Symbol"},
            {"res_RemoveProduct", "Remove Product"},
            {"res_RemoveProInfo", "Confirm to remove price from list"},
            {"res_ClearPriceList", "Clear Price List"},
            {"res_ClearPrcListInfo", "Are you really want to clear price list"},
            {"uptoFormat", "%s is up to %s"},
            {"downtoFormat", "%s is down to %s"},
            {"duplicateSymbolFormat", "Duplicate symbol %s"},
            {"exceedMaxSymbolCount", "Exceed the max allowed symbol count %s!"},
            {"RES_CanNotDelCol", "Cannot delete column"},
            {"RES_SelRowWithData", "Please select a row with data to add column"},
            {"RES_ChangeCol", "Please select a row with data to change column"},
            {"RES_EditCol", "Please select a row with data to edit column"},
            {"zubLabelOpenInt", "Open Int"},
            {"zubLabelPos", "Pos"},
            {"res_Call", "Call"},
            {"res_Put", "Put"},
            {"res_ALL", "ALL"},
            {"res_OptionIntradayChart", "Option Intraday Chart"},
            {"res_OptionTickerChart", "Option Ticker Chart"},
            {"res_DisConnected", "not connected"},
            {"res_Closed", "closed"},
            {"res_Open", "open"},
            {"res_DayClosed", "day closed"},
            {"res_Locked", "locked"},
            {"res_PreOpen", "preopen"},
            {"res_OpenAllocation", "open allocation"},
            {"res_Delay", "delay"},
            {"res_ManualDelay", "manual delay"},
            {"res_Pause", "pause"},
            {"res_PreOpenAllocation", "preopen allocation"},
            {"res_Suspend", "suspend"},
            // Depth frames.
            {"priceDepthTicker", "Ticker"},
            {"priceDepthFont", "Font..."},
            {"priceDepthColumnWidth", "Adjust Column Width"},
            {"priceDepthAutoFont", "Auto Adjust Font Size"},
            {"priceDepthCaption", " Price Depth"},
            {"priceDepthPrice", "Price"},
            {"priceDepthQty", "Qty"},
            {"priceDepthBidSize", "B.Size"},
            {"priceDepthAskSize", "A.Size"},
            {"orderDepthCaption", " Order Depth"},
            {"orderDepthSummary", "Summary"},
            {"orderDepthSum", "Sum"},
            {"orderDepthAvg", "Avg"},
            {"orderDepthBucketSmall", "1-5"},
            {"orderDepthBucketMiddle", "6-50"},
            {"orderDepthBucketLarge", ">50"},
            // China-market quote.
            {"chinaCommiThan", "B/A Ratio"},
            {"chinaCommiSend", "B-A Diff"},
            {"chinaAsk", "Ask"},
            {"chinaBid", "Bid"},
            {"chinaNominal", "Nominal"},
            {"chinaClose", "Close"},
            {"chinaChange", "Change"},
            {"chinaChangePct", "Change%"},
            {"chinaDownLimit", "DownLimit"},
            {"chinaUpLimit", "UpLimit"},
            {"chinaOpen", "Open"},
            {"chinaHigh", "High"},
            {"chinaLow", "Low"},
            {"chinaVolume", "Volume"},
            {"chinaTurnover", "Turnover"},
        };
        // Captions for ten depth levels. Level 3 gives "B3" and "A3" for the prices and "Q3" for
        // the quantities of both sides.
        for (int i = 1; i <= 10; ++i) {
            t.insert(QStringLiteral("zubFireLabelB%1Price").arg(i), QStringLiteral("B%1").arg(i));
            t.insert(QStringLiteral("zubFireLabelA%1Price").arg(i), QStringLiteral("A%1").arg(i));
            t.insert(QStringLiteral("zubFireLabelB%1Qty").arg(i), QStringLiteral("Q%1").arg(i));
            t.insert(QStringLiteral("zubFireLabelA%1Qty").arg(i), QStringLiteral("Q%1").arg(i));
        }
        static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
        for (const char* m : months)
            t.insert(QStringLiteral("res_") + QLatin1String(m), QLatin1String(m));
        return t;
    }();
    return table;
}

}  // namespace

// The language module's entry wins even if its text is empty. A name missing there falls back to
// the English table, and one unknown to both gives an empty string. The entries are searched one
// by one at each call.
QString zubResourceString(const QString& name) {
    // Texts are loaded at the time of use, so a language switch shows in every later text.
    if (rt::TLanguageModule* module = DrennetResourceModule()) {
        for (const auto& [key, value] : module->Entries(QLatin1String(kDrennetResourceClass)))
            if (key == name)
                return value;
    }
    return englishStrings().value(name);
}

// Column caption for an attribute. One without a caption of its own returns the given text, so the
// caller's title is kept. The names used here all have an entry in englishStrings; a new one needs
// an entry too, or its caption is empty when the language module lacks it.
QString getResourceStr(const QString& text, int attr) {
    const char* name = nullptr;
    switch (attr) {
        case 0:
        case -1:
            name = "zubLabelSymbol";
            break;
        case 1:
            name = "zubLabelBid";
            break;
        case 2:
            name = "zubLabelAsk";
            break;
        case 3:
            name = "zubLabelLast";
            break;
        case 16:
            name = "zubLabelBidSize";
            break;
        case 17:
            name = "zubLabelVolume";
            break;
        case 18:
            name = "zubFireLabelOpenIn";
            break;
        case 19:
            name = "zubLabelAskSize";
            break;
        case 21:
        case 36:
        case 505:
            name = "zubLabelName";
            break;
        case 27:
        case 2050:
            name = "zubLabelStrike";
            break;
        case 28:
            name = "zubLabelCNP";
            break;
        case 29:
            name = "zubLabelMaturity";
            break;
        case 31:
            name = "zubLabelPClose";
            break;
        case 32:
            name = "zubLabelLow";
            break;
        case 37:
            name = "zubLabelHigh";
            break;
        case 38:
            name = "zubLabelTurnover";
            break;
        case 48:
            name = "zubFireLabelNetChange";
            break;
        case 130:
            name = "zubLabelPercentChange";
            break;
        case 133:
            name = "zubLabelOpen";
            break;
        case 143:
            name = "zubLabelStatus";
            break;
        case 144:
            name = "zubLabelOnLine";
            break;
        case 171:
            name = "zubLabelImpliedVol";
            break;
        case 511:
            name = "zubLabelDelta";
            break;
        case 515:
            name = "zubLabelVega";
            break;
        case 516:
            name = "zubLabelGamma";
            break;
        case 517:
            name = "zubLabelTheta";
            break;
        case 9998:
            name = "zubLabelInitialMargin";
            break;
        case 9999:
            name = "zubFireLabelPosition";
            break;
        default:
            return text;
    }
    // The default case has already returned, so name is set whenever this line is reached.
    return zubResourceString(QLatin1String(name));
}
