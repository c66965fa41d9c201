#pragma once

#include <QString>
#include <QStringView>

#include <algorithm>

// One side of an order-depth item (attribute 416 bids, 417 asks): entries separated by ",",
// each "id:quantity:price[:flag]". Reading stops at an entry of fewer than three fields; an
// entry whose quantity is no whole number, or whose price is no positive number, is skipped.
// Calls `entry(price, qty)` with each price and quantity read; answers false when an entry
// was skipped for its quantity.
template <class Entry>
bool ReadOrderDepthEntries(const QString& text, Entry&& entry);

namespace orderdepth {

enum class EntryRead { Stop, Read, Skipped, BadQuantity };

// One entry [b, e) (no "," in it) read field by field with blanks trimmed and every number
// form the general readers know: the road of any entry the quick scan below does not take.
EntryRead ReadEntry(const char16_t* b, const char16_t* e, double& price, qint64& qty);

inline constexpr double kPowers[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10};

}  // namespace orderdepth

// A side of 1,000 entries comes a thousand times a second. The servers send plain digits
// ("123:5:19999:0", "7:2:61.55"), so each such entry is read in one pass over the item's own
// text as it goes, with no copy of the text and no search for its separators first; an entry
// of any other form (blanks, signs, long numbers, characters beyond Latin-1) is read again from
// its start by the general reader, which gives the same answer for every plain entry.
template <class Entry>
bool ReadOrderDepthEntries(const QString& text, Entry&& entry) {
    using namespace orderdepth;
    bool clean = true;
    // The string's own text ends in a NUL, which is neither a digit nor a separator: the digit
    // loops stop at the end without counting.
    const char16_t* p = reinterpret_cast<const char16_t*>(text.utf16());
    const char16_t* const end = p + text.size();
    auto digit = [](char16_t c) { return unsigned(c) - u'0'; };
    while (p < end) {
        const char16_t* q = p;
        while (digit(*q) < 10)
            ++q;  // the id, never read
        while (q < end && *q != u':' && *q != u',')
            ++q;  // an id of other characters
        if (*q == u':' && q < end) {
            const char16_t* const qtyStart = ++q;
            quint64 qty = 0;  // wraps harmlessly past 19 digits, which are not taken here
            for (unsigned d; (d = digit(*q)) < 10; ++q)
                qty = qty * 10 + d;
            // Up to 18 digits cannot overflow; a longer quantity is the general reader's.
            if (*q == u':' && q > qtyStart && q - qtyStart <= 18) {
                const char16_t* const priceStart = ++q;
                // As the quantity: a price past 15 digits wraps here and is left to the general
                // reader.
                quint64 mantissa = 0;
                for (unsigned d; (d = digit(*q)) < 10; ++q)
                    mantissa = mantissa * 10 + d;
                qsizetype digits = q - priceStart, decimals = 0;
                if (*q == u'.') {
                    const char16_t* const fraction = ++q;
                    for (unsigned d; (d = digit(*q)) < 10; ++q)
                        mantissa = mantissa * 10 + d;
                    decimals = q - fraction;
                    digits += decimals;
                }
                if (digits > 0 && digits <= 15 && decimals <= 10 &&
                    (*q == u',' || *q == u':' || q == end)) {
                    while (q < end && *q != u',')
                        ++q;  // the flag
                    const double price = double(qint64(mantissa)) / kPowers[decimals];
                    if (price > 0)
                        entry(price, qint64(qty));
                    p = q + 1;
                    continue;
                }
            }
        }
        const char16_t* stop = q;
        while (stop < end && *stop != u',')
            ++stop;
        double price = 0;
        qint64 qty = 0;
        switch (ReadEntry(p, stop, price, qty)) {
        case EntryRead::Stop:
            return clean;
        case EntryRead::Read:
            entry(price, qty);
            break;
        case EntryRead::BadQuantity:
            clean = false;
            break;
        case EntryRead::Skipped:
            break;
        }
        p = stop + 1;
    }
    return clean;
}
