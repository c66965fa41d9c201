/*
 * Maps between the codes a preference is stored under and the entries of its combo box, driven by
 * one table of lists keyed by control name. ValueList finds a list, FillCombo puts its captions in
 * the box, LoadCombo selects the entry for a stored code and SaveCombo turns the selection back
 * into a code. The position in the list is the only link between caption and code, so a box must
 * be filled from the same list before it is loaded or saved. Two further helpers turn a P&L view
 * caption into its key and order the currency choices.
 */
#include "Kx2PreferenceLists.h"

#include "rtLanguageModule.h"

#include <QComboBox>

#include <vector>

namespace preflists {

namespace {

using M = TCodeMatch;

const std::vector<TPrefValueList>& table() {
    // Built on the first call and kept until the program ends, so the pointers ValueList hands out
    // stay valid. Captions and codes are parallel: inserting or moving one means doing the same to
    // the other. The order need not follow the codes: in cmbZebraColorMode code "0" sits at index
    // 3.
    static const std::vector<TPrefValueList> lists = {
        {"cmbAutoSelect",
         {"Current", "First", "None"},
         {"Current", "First", "None"},
         M::IgnoreCase,
         0,
         ""},
        {"cmbShortCutFocusMode",
         {"Account", "Symbol", "Price", "Quantity"},
         {"A", "S", "P", "Q"},
         M::IgnoreCase,
         0,
         ""},
        {"cmbCopyPriceStyle",
         {"Copy Price Only(Except Bid/Ask Size)", "Copy Price With One Lot",
          "Copy Price With Total Quantity", "Copy Price Without Quantity"},
         {"D", "L", "S", "N"},
         M::IgnoreCase,
         0,
         ""},
        {"cmbTessalineMode",
         {"Expand Order Node", "Show Trade Detail", "Copy Order"},
         {"", "P", "C"},
         M::FirstChar,
         0,
         ""},
        {"cmbFontSize",
         {"Small", "Medium", "Large", "Extra Large"},
         {"S", "M", "L", "XL"},
         M::IgnoreCase,
         1,
         "M"},
        {"cmbSecondarySort",
         {"Symbol", "ORDER_NO", "Source", "Account"},
         {"S", "O", "R", "A"},
         M::IgnoreCase,
         0,
         ""},
        {"cmbSelectMode",
         {"Self Order", "New Order", "None"},
         {"SELFORDER", "NEWORDER", "NONE"},
         M::IgnoreCase,
         2,
         ""},
        {"cmbSymbolNameLan",
         {"Default", "English", "Traditional", "Simplified"},
         {"D", "E", "T", "S"},
         M::IgnoreCase,
         0,
         ""},
        {"cmbWorkOrderQtyOut", {"Available Qty", "0"}, {"1", "0"}, M::IgnoreCase, 0, "1"},
        {"cmbBBOPLType", {"Diff", "Price"}, {"D", "A"}, M::ExactCase, 0, "D"},
        {"cmbAvgPriceMode",
         {"Both Default", "Buy RoundUp,Sell Default", "Buy Default,Sell RoundDown",
          "Buy RoundUp,Sell RoundDown"},
         {"0", "1", "2", "3"},
         M::IgnoreCase,
         0,
         "0"},
        {"cmbFocusMode",
         {"Default", "Account", "Symbol", "Price", "Quantity"},
         {"0", "1", "2", "3", "4"},
         M::IgnoreCase,
         0,
         "0"},
        {"cmbZebraColorMode",
         {"None", "Position Only", "Account Info Only", "Position & Account Info"},
         {"3", "1", "2", "0"},
         M::IgnoreCase,
         0,
         "0"},
        {"cmbInsuffMarginType", {"I.Margin", "M.Margin"}, {"0", "1"}, M::IgnoreCase, -1, "0"},
        {"cmbPriceDenominator",
         {"Null", "32", "64", "128"},
         {"0", "32", "64", "128"},
         M::IgnoreCase,
         0,
         "0"},
        {"cmbBondPriceStyle",
         {"Short Form", "Full Description"},
         {"0", "1"},
         M::IgnoreCase,
         0,
         "0"},
        {"cbClosePositionMode",
         {"0", "1", "2", "3", "4", "5", "-1", "-2", "-3", "-4", "-5"},
         {"0", "1", "2", "3", "4", "5", "-1", "-2", "-3", "-4", "-5"},
         M::IgnoreCase,
         0,
         "0"},
    };
    return lists;
}

bool matches(const TPrefValueList& list, const QString& stored, const QString& code) {
    switch (list.match) {
        case M::FirstChar:
            // Only the first letter counts, so "pxx" selects "P". An empty list code matches
            // nothing here; the first entry of cmbTessalineMode is reached through its
            // unknownIndex of 0 instead.
            return !code.isEmpty() &&
                   stored.left(1).compare(code.left(1), Qt::CaseInsensitive) == 0;
        // Case matters here: for cmbBBOPLType a stored "a" does not match "A" and falls back to
        // index 0.
        case M::ExactCase:
            return stored == code;
        case M::IgnoreCase:
            break;
    }
    return stored.compare(code, Qt::CaseInsensitive) == 0;
}

}  // namespace

// The name must match exactly, case included; an unknown name gives null, which the caller has to
// check before using the list.
const TPrefValueList* ValueList(const QString& name) {
    for (const TPrefValueList& list : table()) {
        if (list.name == name)
            return &list;
    }
    return nullptr;
}

int IndexOfCode(const TPrefValueList& list, const QString& code) {
    // An empty code means nothing was stored, so it takes the fallback before any comparison.
    if (code.isEmpty())
        return list.unknownIndex;
    for (int i = 0; i < list.codes.size(); ++i) {
        if (matches(list, code, list.codes[i]))
            return i;
    }
    // The fallback may be -1, as for cmbInsuffMarginType, which leaves the box with no selection.
    return list.unknownIndex;
}

QString CodeOfIndex(const TPrefValueList& list, int index) {
    // Catches the -1 of a box without a selection. With cmbFontSize, an unknown stored "Z" loads
    // as index 1 and saves as "M", so a load and save can replace the stored code.
    if (index < 0 || index >= list.codes.size())
        return list.noSelectionCode;
    return list.codes[index];
}

void FillCombo(QComboBox* box, const TPrefValueList& list) {
    box->clear();
    box->setEditable(false);
    // The items read in the user's language; the choice is kept by its place in the list.
    for (const QString& item : list.items)
        box->addItem(rt::moduleText(item));
    box->setCurrentIndex(0);
}

void LoadCombo(QComboBox* box, const TPrefValueList& list, const QString& code) {
    box->setCurrentIndex(IndexOfCode(list, code));
}

QString SaveCombo(const QComboBox* box, const TPrefValueList& list) {
    return CodeOfIndex(list, box->currentIndex());
}

QString PLViewCaptionToKey(const QString& caption) {
    if (caption == QLatin1String("P&L Cost"))
        return QStringLiteral("PLCost");
    if (caption == QLatin1String("Today P&L"))
        return QStringLiteral("TodayPL");
    // Any other text passes through unchanged, so a value that is already a key stays as it is.
    return caption;
}

QStringList DisplayCurrencyItems(const QStringList& known, const QString& baseCurrency) {
    QStringList items;
    for (const QString& code : known) {
        // The base currency is left out here because it is put in front below; {"USD", "HKD", ""}
        // with base "HKD" gives "HKD", "USD".
        if (!code.isEmpty() && code != baseCurrency)
            items << code;
    }
    // The base currency is listed even when the known codes lack it.
    if (!baseCurrency.isEmpty())
        items.prepend(baseCurrency);
    return items;
}

}  // namespace preflists
