#include "BulkOrderRecords.h"

#include "AttrObject.h"
#include "GlobeProfile.h"
#include "PriceEntryEdit.h"
#include "RecordCodec.h"
#include "rtLanguageModule.h"
#include "rtStringList.h"
#include "rtSysUtils.h"
#include "zubFormat.h"

#include <cmath>

void TBulkOrderItem::SetNodeText(int field, const QString& text) {
    while (Cells.size() <= field)
        Cells << QString();
    Cells[field] = text;
}

namespace BulkOrderPrice {

namespace {

// A complete decimal number, nothing before or after it.
bool plainNumber(const QString& text, double& value) {
    return rt::TryStrToFloat(text, value) && std::isfinite(value);
}

bool integerAttr(const TAttrObject* item, int id, int& value) {
    return item && rt::TryStrToInt(item->getValue(id).trimmed(), value);
}

QString decimalText(double price) {
    return rt::FormatFloat(QStringLiteral("#,##0.#########"), price);
}

// The whole-and-fraction form of a price: "98 1/4".
QString wholeAndFraction(double price, int denominator) {
    if (denominator <= 0)
        return decimalText(price);
    const QString sign = price < 0 ? QStringLiteral("-") : QString();
    const double a = std::fabs(price);
    const double whole = std::floor(a);
    const int n = int(std::lround((a - whole) * denominator));
    if (n == 0)
        return sign + QString::number(qint64(whole));
    return sign + QString::number(qint64(whole)) + u' ' + QString::number(n) + u'/' +
           QString::number(denominator);
}

}  // namespace

QString IllegalPriceText(const QString& text) {
    return QStringLiteral("Price \"%1\" contains illegal character! Please check it again!")
        .arg(text);
}

QString PriceErrorText(const TPriceResult& result, const QString& text) {
    if (result.outOfRange)
        return rt::moduleText(QStringLiteral("Price \"%1\" is out of range! Please check it again!")).arg(text);
    return IllegalPriceText(text);
}

bool TPriceRules::CheckisBondFormatPrice(const TAttrObject* item) {
    int denominator = 0;
    if (!integerAttr(item, 1500, denominator))
        return false;
    CurrentDenominator = DenominatorSetting == -1 ? denominator : DenominatorSetting;
    return true;
}

bool TPriceRules::fractionMode(const TAttrObject* item) {
    return CheckisBondFormatPrice(item) &&
           ((CurrentDenominator != 0 && CurrentDenominator != -1) || BondPriceStyle == 1);
}

bool TPriceRules::negativeRefused(const TAttrObject* item, double price) {
    int type = 0;
    return price < 0 && integerAttr(item, 22, type) && type == 1;
}

double TPriceRules::CheckValue(double price) const {
    if (MinValue == MaxValue)
        return price;
    return qBound(MinValue, price, MaxValue);
}

double TPriceRules::ValidRatioPrice(const TAttrObject* item, int mode, double price) {
    if (!item)
        return price;
    double factor = 0;
    const QString text = item->getValue(1504).trimmed();
    // A factor of 0 (or no number) would turn every price into nothing or infinity.
    if (text.isEmpty() || !plainNumber(text, factor) || std::fabs(factor) <= 0.000001)
        return price;
    return mode == 0 ? price / factor : price * factor;
}

TPriceResult TPriceRules::ValidPriceByStr(const QString& input, const TAttrObject* item,
                                          bool showMessage, bool allowStyle) {
    bool fraction = false;
    TPriceResult r = ReadPrice(input, item, allowStyle, &fraction);
    if (!r.valid && r.text == r.shownAsTyped) {
        if (showMessage && OnWarning)
            OnWarning(PriceErrorText(r, r.text));
        return r;
    }
    if (r.style.isEmpty() && !r.keepText) {
        if (fraction)
            r.text = BondPriceStyle == 1
                         ? wholeAndFraction(r.price, CurrentDenominator)
                         : BondPriceText::BondFormatFloat(CurrentDenominator, r.price);
        else
            r.text = decimalText(CheckValue(r.price));
    }
    return r;
}

TPriceResult TPriceRules::ReadPrice(const QString& input, const TAttrObject* item, bool allowStyle,
                                    bool* fractionOut) {
    TPriceResult r;
    QString text = input;
    text.remove(u',');
    text = text.trimmed();
    r.text = text;
    const auto refuse = [&] {
        r.price = 0;
        r.valid = false;
        r.shownAsTyped = text;
    };
    if (text == QLatin1String(".")) {
        refuse();
        return r;
    }
    const bool styleWord = text == Nominal || text == Bid || text == Ask;
    if (styleWord) {
        r.keepText = true;
        if (!allowStyle) {
            r.price = 0;
            return r;
        }
        const int attr = text == Nominal ? 3 : text == Bid ? 1 : 2;
        r.style = text == Nominal ? QStringLiteral("Nominal")
                  : text == Bid   ? QStringLiteral("Bid")
                                  : QStringLiteral("Ask");
        r.text = item ? item->getValue(attr) : QString();
        double value = 0;
        if (!plainNumber(r.text.trimmed(), value))
            value = 0;
        r.price = ValidRatioPrice(item, 1, value);
        return r;
    }
    const bool fraction = item && fractionMode(item);
    if (fractionOut)
        *fractionOut = fraction;
    if (text.isEmpty()) {
        r.price = 0;
    } else if (plainNumber(text, r.price)) {
        // a plain decimal number
    } else if (BondPriceText::isBondValueValid(text)) {
        const int denominator = fraction || CurrentDenominator != 0 ? CurrentDenominator : 32;
        r.price = BondPriceText::genBondValueByStr(text, denominator);
    } else {
        refuse();
        return r;
    }
    if (negativeRefused(item, r.price)) {
        r.price = 0;
        r.valid = false;
    }
    // A number beyond the bound would be saved as the bound: another order than the one read.
    if (r.valid && MinValue != MaxValue && (r.price < MinValue || r.price > MaxValue)) {
        refuse();
        r.outOfRange = true;
    }
    return r;
}

TPriceResult TPriceRules::ValidPriceByDouble(const TAttrObject* item, double price) {
    TPriceResult r;
    r.price = price;
    if (negativeRefused(item, price))
        r.valid = false;
    if (fractionMode(item))
        r.text = BondPriceStyle == 1 ? wholeAndFraction(price, CurrentDenominator)
                                     : BondPriceText::BondFormatFloat(CurrentDenominator, price);
    else
        r.text = decimalText(CheckValue(price));
    return r;
}

bool TPriceRules::PriceAllowed(const TAttrObject* item, double price) {
    // The symbol's denominator is read as the text would read it: later texts take it.
    fractionMode(item);
    return !negativeRefused(item, price);
}

}  // namespace BulkOrderPrice

namespace BulkOrderText {

const QStringList& OrderTypeCodes() {
    static const QStringList codes = {"Day Order", "FAK",          "FOK", "AO",
                                      "Odd Lot",   "Manual Order", "ELO"};
    return codes;
}

bool UnsafeSymbol(const QString& symbol) {
    return symbol.contains(u'|') || HasControlCharacter(symbol);
}

QString HeaderLine() {
    return QStringLiteral("Account, Symbol, B/S, Qty, Price, Order Type, AHFT");
}

namespace {

QString sideLetter(const TBulkOrderItem& item) {
    return item.side == QLatin1String("Buy") ? QStringLiteral("B") : QStringLiteral("S");
}

QString flagText(bool on) {
    return on ? QStringLiteral("True") : QStringLiteral("False");
}

// Digits and commas only, read as a whole 32-bit number (a comma makes it fail).
bool readQty(const QString& field, int& qty) {
    for (QChar c : field)
        if (!((c >= u'0' && c <= u'9') || c == u','))
            return false;
    return rt::TryStrToInt(field, qty) && qty >= 0;
}

QString typeCode(const QString& field) {
    for (const QString& code : OrderTypeCodes())
        if (code.toUpper() == field.toUpper())
            return code;
    return {};
}

QString normalSymbol(const QString& field) {
    QString symbol = field.trimmed().toUpper();
    if (!symbol.isEmpty())
        symbol = GetValidSymbol(symbol);
    return symbol;
}

// Commas separate the fields; a field may be quoted (after the blank the writer puts before
// it), and a quoted field may hold commas.
QStringList splitFileFields(const QString& line) {
    QStringList fields;
    const qsizetype n = line.size();
    qsizetype i = 0;
    for (;;) {
        while (i < n && line[i] == u' ')
            ++i;
        if (i < n && line[i] == u'"') {
            QString field;
            ++i;
            while (i < n) {
                const qsizetype quote = line.indexOf(u'"', i);
                if (quote < 0) {
                    field += QStringView(line).mid(i);
                    i = n;
                    break;
                }
                field += QStringView(line).mid(i, quote - i);
                i = quote + 1;
                if (i < n && line[i] == u'"') {
                    field += u'"';
                    ++i;
                    continue;
                }
                break;
            }
            const qsizetype comma = line.indexOf(u',', i);
            const qsizetype end = comma < 0 ? n : comma;
            field += QStringView(line).mid(i, end - i);
            fields << field.trimmed();
            i = end;
        } else {
            const qsizetype comma = line.indexOf(u',', i);
            const qsizetype end = comma < 0 ? n : comma;
            fields << QStringView(line).mid(i, end - i).trimmed().toString();
            i = end;
        }
        if (i >= n)
            break;
        ++i;  // the comma
    }
    return fields;
}

// A field as the reader takes it back: quoted, its quotes doubled, where it holds a comma,
// a quote or blanks at its ends; as it stands otherwise.
QString fileField(const QString& text) {
    if (!text.contains(u',') && !text.contains(u'"') && text == text.trimmed())
        return text;
    QString quoted = text;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return u'"' + quoted + u'"';
}

const TAttrObject* dataOf(const TParseContext& c, const QString& symbol) {
    return c.SymbolData && !symbol.isEmpty() ? c.SymbolData(symbol) : nullptr;
}

}  // namespace

QString FileLine(const TBulkOrderItem& item, BulkOrderPrice::TPriceRules& prices,
                 const TAttrObject* symbolData) {
    QString price = prices.ValidPriceByDouble(symbolData, item.price).text;
    price.remove(u',');
    return QStringList{fileField(item.account), fileField(item.symbol), sideLetter(item),
                       QString::number(item.qty), fileField(price), fileField(item.orderType),
                       flagText(item.t1)}
        .join(QLatin1String(", "));
}

QString ClipboardLine(const TBulkOrderItem& item, BulkOrderPrice::TPriceRules& prices,
                      const TAttrObject* symbolData) {
    return QStringList{item.account,
                       item.symbol,
                       sideLetter(item),
                       QString::number(item.qty),
                       prices.ValidPriceByDouble(symbolData, item.price).text,
                       item.orderType,
                       flagText(item.t1)}
        .join(u'\t');
}

std::unique_ptr<TBulkOrderItem> ParseFileLine(const QString& line, const TParseContext& context,
                                              QString& error) {
    error.clear();
    const QStringList fields = splitFileFields(line);
    if (fields.size() < 6) {
        error = QStringLiteral("Incomplete record found!");
        return nullptr;
    }
    auto item = std::make_unique<TBulkOrderItem>();
    QString account = fields[0].toUpper();
    if (!account.isEmpty()) {
        if (!context.ValidateAccount || !context.ValidateAccount(account)) {
            error = QStringLiteral("Invalid account!");
            return nullptr;
        }
        item->account = account;
    }
    item->symbol = normalSymbol(fields[1]);
    if (UnsafeSymbol(item->symbol)) {
        error = QStringLiteral("Invalid symbol!");
        return nullptr;
    }
    if (!fields[2].isEmpty()) {
        const QChar c = fields[2].at(0).toUpper();
        if (c != u'B' && c != u'S') {
            error = QStringLiteral("Invalid order side!");
            return nullptr;
        }
        item->side = c == u'B' ? QStringLiteral("Buy") : QStringLiteral("Sell");
    }
    if (!fields[3].isEmpty() && !readQty(fields[3], item->qty)) {
        error = QStringLiteral("Invalid Order Qty [%1]! The Order Qty should be integer!")
                    .arg(fields[3]);
        return nullptr;
    }
    if (!fields[4].isEmpty()) {
        BulkOrderPrice::TPriceRules fallback;
        BulkOrderPrice::TPriceRules& prices = context.Prices ? *context.Prices : fallback;
        const BulkOrderPrice::TPriceResult r =
            prices.ReadPrice(fields[4], dataOf(context, item->symbol), true);
        if (!r.valid) {
            error = BulkOrderPrice::PriceErrorText(r, fields[4]);
            return nullptr;
        }
        item->price = r.price;
        item->priceStyle = r.style;
    }
    if (!fields[5].isEmpty()) {
        item->orderType = typeCode(fields[5]);
        if (item->orderType.isEmpty()) {
            error = QStringLiteral("Invalid order type!");
            return nullptr;
        }
    }
    if (fields.size() > 6 && context.T1Entitled)
        item->t1 = fields[6].toUpper() == QLatin1String("TRUE");
    return item;
}

std::unique_ptr<TBulkOrderItem> ParsePasteLine(const QString& line, const TParseContext& context,
                                               QString& invalid, int lineNumber) {
    const QStringList fields = line.split(u'`');
    auto item = std::make_unique<TBulkOrderItem>();
    QStringList entries;
    const auto field = [&](int i) { return i < fields.size() ? fields[i].trimmed() : QString(); };
    const auto report = [&](const char* caption, const QString& value) {
        entries << QStringLiteral("Line[%1]column[%2],value:%3")
                       .arg(QString::number(lineNumber),
                            context.Caption ? context.Caption(caption)
                                            : QString::fromLatin1(caption),
                            value);
    };
    QString account = field(0).toUpper();
    if (!account.isEmpty()) {
        if (context.ValidateAccount && context.ValidateAccount(account))
            item->account = account;
        else
            report("Account", field(0));
    }
    item->symbol = normalSymbol(field(1));
    if (UnsafeSymbol(item->symbol))
        item->symbol.clear();
    if (!field(2).isEmpty()) {
        const QChar c = field(2).at(0).toUpper();
        item->side = c == u'S' ? QStringLiteral("Sell") : QStringLiteral("Buy");
        if (c != u'B' && c != u'S')
            report("B/S", field(2));
    }
    if (!field(3).isEmpty() && !readQty(field(3), item->qty)) {
        item->qty = 0;
        report("Qty", field(3));
    }
    if (!field(4).isEmpty()) {
        BulkOrderPrice::TPriceRules fallback;
        BulkOrderPrice::TPriceRules& prices = context.Prices ? *context.Prices : fallback;
        const BulkOrderPrice::TPriceResult r =
            prices.ReadPrice(field(4), dataOf(context, item->symbol), true);
        if (r.valid) {
            item->price = r.price;
            item->priceStyle = r.style;
        } else {
            report("Price", field(4));
        }
    }
    if (!field(5).isEmpty()) {
        item->orderType = typeCode(field(5));
        if (item->orderType.isEmpty())
            report("Order Type", field(5));
        else if (item->orderType == QLatin1String("AO"))
            item->price = 0;
    }
    const QString t1 = field(6).toUpper();
    if (!t1.isEmpty()) {
        const TAttrObject* data = dataOf(context, item->symbol);
        item->t1 =
            t1 == QLatin1String("TRUE") && data && context.T1Exchanges.contains(data->getValue(20));
    }
    if (!entries.isEmpty())
        invalid += entries.join(u',') + QStringLiteral("\r\n");
    return item;
}

bool isColumnNameValid(const QString& line) {
    static const QStringList names = {"Account", "Symbol",     "B/S", "Qty",
                                      "Price",   "Order Type", "AHFT"};
    const QStringList fields = line.split(u'`');
    if (fields.size() < 6 || fields.size() > 7)
        return false;
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].trimmed().compare(names[i], Qt::CaseInsensitive) != 0)
            return false;
    return true;
}

}  // namespace BulkOrderText
