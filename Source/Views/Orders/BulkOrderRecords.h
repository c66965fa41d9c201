#pragma once

#include "rtTreeGrid.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TAttrObject;

// One order of the bulk entry grid, also one line of a bulk order file or of the clipboard.
class TBulkOrderItem : public rt::TTreeGridNode {
public:
    QString account, symbol, side;  // side: "Buy", "Sell" or empty
    int qty = 0;
    double price = 0;
    QString priceStyle;  // "Nominal", "Bid", "Ask" when taken from the market
    QString orderType;   // "Day Order", "FAK", "FOK", "AO", "Odd Lot", "Manual Order", "ELO"
    bool sendable = false;
    bool t1 = false;

    // The grid's cells of the row, by field (the view fills them as it shows the row).
    QStringList Cells;
    rt::TTreeGridNode* Parent = nullptr;
    rt::TTreeGridNode* NodeParent() const override { return Parent; }
    int NodeCount() const override { return 0; }
    rt::TTreeGridNode* NodeChild(int) const override { return nullptr; }
    QString NodeText(int field) const override { return Cells.value(field); }
    void SetNodeText(int field, const QString& text) override;
};

// What a bulk price text means for one symbol: plain decimals, the market styles "Nominal",
// "Bid" and "Ask", and the two fraction forms of symbols quoted in fractions.
namespace BulkOrderPrice {

struct TPriceResult {
    QString text;
    double price = 0;
    bool valid = true;
    QString style;
    // Kept as typed: a style word, or a text refused before it was read.
    bool keepText = false;
    QString shownAsTyped;
    // A number outside the rules' bound: refused as read, never clamped later.
    bool outOfRange = false;
};

// The view's settings the price texts read.
struct TPriceRules {
    int DenominatorSetting = -1;  // Preference BondPriceDenominator; -1: the symbol's own
    int CurrentDenominator = 0;
    double MinValue = -2000000000.0, MaxValue = 2000000000.0;
    // The words of the Price Style list, as shown.
    QString Nominal = QStringLiteral("Nominal"), Bid = QStringLiteral("Bid"),
            Ask = QStringLiteral("Ask");
    // Shows the warning of a refused price text (the Price Style field asks for it).
    std::function<void(const QString& message)> OnWarning;

    bool CheckisBondFormatPrice(const TAttrObject* item);
    TPriceResult ValidPriceByStr(const QString& text, const TAttrObject* item, bool showMessage,
                                 bool allowStyle);
    TPriceResult ValidPriceByDouble(const TAttrObject* item, double price);
    // ValidPriceByDouble's verdict alone, without the price's text: the Send asks it of
    // every ticked row.
    bool PriceAllowed(const TAttrObject* item, double price);
    // The price of a text without its display form (files and pasted lines).
    TPriceResult ReadPrice(const QString& text, const TAttrObject* item, bool allowStyle,
                           bool* fraction = nullptr);
    double CheckValue(double price) const;
    // Mode 0 divides by the symbol's price multiplier (1504), mode 1 multiplies; a missing or
    // zero multiplier leaves the price as it is.
    static double ValidRatioPrice(const TAttrObject* item, int mode, double price);

private:
    bool fractionMode(const TAttrObject* item);
    static bool negativeRefused(const TAttrObject* item, double price);
};

QString IllegalPriceText(const QString& text);
// The warning of a price text the rules refused: out of their bound, or not a price.
QString PriceErrorText(const TPriceResult& result, const QString& text);

}  // namespace BulkOrderPrice

// The bulk order file lines and the clipboard text.
namespace BulkOrderText {

// The order type codes in the order of the lists.
const QStringList& OrderTypeCodes();

struct TParseContext {
    // The symbol's market data, or null while it has none.
    std::function<const TAttrObject*(const QString& symbol)> SymbolData;
    // Resolves an account in place; true when the user may trade it.
    std::function<bool(QString& account)> ValidateAccount;
    bool T1Entitled = false;
    QStringList T1Exchanges;
    BulkOrderPrice::TPriceRules* Prices = nullptr;
    // Column captions of the paste report.
    std::function<QString(const char* caption)> Caption;
};

QString HeaderLine();
// One file line: "account, symbol, B|S, qty, price, type, True|False".
QString FileLine(const TBulkOrderItem& item, BulkOrderPrice::TPriceRules& prices,
                 const TAttrObject* symbolData);
// One clipboard line: the same seven fields separated by TAB, the price with its separators.
QString ClipboardLine(const TBulkOrderItem& item, BulkOrderPrice::TPriceRules& prices,
                      const TAttrObject* symbolData);

// A file line: the item, or null with the error text.
std::unique_ptr<TBulkOrderItem> ParseFileLine(const QString& line, const TParseContext& context,
                                              QString& error);
// A pasted line (TABs already replaced by grave accents): always an item; bad fields fall
// back and are listed in `invalid`.
std::unique_ptr<TBulkOrderItem> ParsePasteLine(const QString& line, const TParseContext& context,
                                               QString& invalid, int lineNumber);
bool isColumnNameValid(const QString& line);
// A symbol that would break an order command's field (holds "|" or a control character).
bool UnsafeSymbol(const QString& symbol);

}  // namespace BulkOrderText
