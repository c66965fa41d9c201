#include "Kx2OrderUtils.h"

#include "AttrObject.h"
#include "RecordServices.h"
#include "rtSysUtils.h"
#include "zubLog.h"
#include "zubOrder.h"
#include "zubContainers.h"
#include "zubOrderBaseModel.h"
#include "zubTrade.h"

#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <cmath>
#include <exception>

namespace {

TRecordServices& services() {
    return TRecordServices::Instance();
}

// An expiry date as the static data writes it: yyyymmdd, or with "/" or "-" between.
bool parseExpiry(const QString& text, rt::TDateTime& out) {
    QString digits = rt::Trim(text);
    digits.remove(QLatin1Char('/')).remove(QLatin1Char('-'));
    if (digits.size() < 8)
        return false;
    int y = 0, m = 0, d = 0;
    if (!rt::TryStrToInt(digits.left(4), y) || !rt::TryStrToInt(digits.mid(4, 2), m) ||
        !rt::TryStrToInt(digits.mid(6, 2), d)) {
        return false;
    }
    return rt::TryEncodeDate(y, m, d, out) && out != 0;
}

bool isWeeklySymbol(const QString& s) {
    const int n = s.size();
    return n >= 3 && s[n - 3] == QLatin1Char('W') && s[n - 2] >= QLatin1Char('0') &&
           s[n - 2] <= QLatin1Char('3');
}

bool isIntegerText(const QString& s) {
    qint64 v = 0;
    return rt::TryStrToInt64(s, v);
}

const TAttrObject* staticItem(const QString& symbol) {
    const TRecordServices::SymbolItem found = services().SymbolOfStatic(symbol);
    return found.has() ? found.item : nullptr;
}

const TAttrObject* liveItem(const QString& symbol) {
    const TRecordServices::SymbolItem found = services().symbolOf(symbol);
    return found.has() ? found.item : nullptr;
}

QStringList commaItems(const QString& text) {
    QStringList items;
    for (const QString& item : text.split(QLatin1Char(','))) {
        const QString trimmed = rt::Trim(item);
        if (!trimmed.isEmpty())
            items << trimmed;
    }
    return items;
}

bool grossMethodOn() {
    return services().Preference("PositionMarginMethod") == QLatin1String("1") &&
           !services().Preference("NonNetOffMarket").isEmpty();
}

bool inNonNetOffMarket(const QString& exchange) {
    return commaItems(services().Preference("NonNetOffMarket")).contains(exchange);
}

}  // namespace

// --- symbols ---

void IsValidSymbol(const QString& symbol, QString& out) {
    out = symbol;
    if (isIntegerText(symbol) && symbol.size() < 5)
        out = symbol.rightJustified(5, '0');
}

void GetSeries(const QString& symbol, const TAttrObject* item, QString& out) {
    const TAttrObject* source = item ? item : liveItem(symbol);
    out = source ? rt::Trim(source->getValue(141)) : QString();
    if (out.isEmpty())
        out = symbol.left(3);
}

double GetPrice(const QString& symbol) {
    const TAttrObject* item = staticItem(symbol);
    if (!item)
        return 0;
    double v = 0;
    if (rt::TryStrToFloat(item->getValue(3), v) && std::abs(v) >= 1e-8)
        return v;
    if (rt::TryStrToFloat(item->getValue(31), v) && std::abs(v) > 1e-8)
        return v;
    double bid = 0, ask = 0;
    if (rt::TryStrToFloat(item->getValue(1), bid) && rt::TryStrToFloat(item->getValue(2), ask) &&
        bid > 1e-8 && ask > 1e-8) {
        return (bid + ask) / 2;
    }
    return 0;
}

bool IsStockOption(const QString& symbol) {
    const TAttrObject* item = staticItem(symbol);
    if (!item || item->getValue(22) != QLatin1String("3"))
        return false;
    if (rt::SameText(item->getValue(20), "HKFE")) {
        return rt::SameText(item->getValue(75), "StockOpt");
    }
    return !rt::SameText(item->getValue(612), "1");
}

// --- option and futures symbols ---

int CallPutOf(const QString& attr28) {
    int code = 0;
    if (rt::TryStrToInt(attr28, code)) {
        switch (code) {
            case 1:
            case 6:
            case 10:
            case 12:
            case 20:
            case 22:
            case 24:
            case 62:
            case 64:
                return 0;
            case 2:
            case 7:
            case 11:
            case 13:
            case 21:
            case 23:
            case 25:
            case 63:
            case 65:
                return 1;
            default:
                return -1;
        }
    }
    if (attr28.startsWith(QLatin1Char('C'), Qt::CaseInsensitive))
        return 0;
    if (attr28.startsWith(QLatin1Char('P'), Qt::CaseInsensitive))
        return 1;
    return -1;
}

namespace {

struct DerivativeParts {
    bool dateFound = false;
    bool strikeSet = false;
};

DerivativeParts readDerivative(const QString& symbol, const TAttrObject* item, bool strikeAlways,
                               int& callPut, QString& weekCode, double& strike, int& month,
                               int& year) {
    DerivativeParts parts;
    if (!item)
        return parts;
    if (rt::SameText(rt::Trim(item->getValue(3524)), "W"))
        weekCode = symbol.right(3);
    callPut = CallPutOf(item->getValue(28));
    rt::TDateTime expiry = 0;
    if (parseExpiry(item->getValue(29), expiry)) {
        int d = 0;
        rt::DecodeDate(expiry, year, month, d);
        parts.dateFound = true;
    }
    if (strikeAlways || item->getValue(22) == QLatin1String("3")) {
        double v = 0;
        if (rt::TryStrToFloat(item->getValue(27), v)) {
            strike = v;
            parts.strikeSet = true;
        }
    } else {
        strike = 0;
        parts.strikeSet = true;
    }
    return parts;
}

}  // namespace

bool GetDerivativeSymbolInfo(const QString&, const QString& symbol, int& callPut,
                             const TAttrObject* item, QString& weekCode, double& strike, int& month,
                             int& year) {
    callPut = -1;
    strike = 0;
    month = year = 0;
    weekCode.clear();
    const TAttrObject* source = item ? item : staticItem(symbol);
    const DerivativeParts parts =
        readDerivative(symbol, source, false, callPut, weekCode, strike, month, year);
    return (callPut == 0 || callPut == 1) && parts.dateFound && parts.strikeSet;
}

void GetOptionSymbolDetailInfo(const QString& underlying, const QString& symbol, int& callPut,
                               const TAttrObject* item, QString& weekCode, double& strike,
                               int& month, int& year) {
    callPut = -1;
    strike = 0;
    month = year = 0;
    weekCode.clear();
    const TAttrObject* source = item ? item : staticItem(symbol);
    const DerivativeParts parts =
        readDerivative(symbol, source, true, callPut, weekCode, strike, month, year);
    const bool callPutFound = callPut == 0 || callPut == 1;
    if (callPutFound && parts.dateFound && parts.strikeSet)
        return;

    // What the static data lacks is read from the symbol text itself.
    int cp = -1, m = 0, y = 0;
    double k = 0;
    QString week;
    SplitOptionSymbolDirectly(underlying, symbol, cp, week, k, m, y);
    if (!callPutFound)
        callPut = cp;
    if (!parts.dateFound) {
        month = m;
        year = y;
    }
    if (!parts.strikeSet)
        strike = k;
    if (isWeeklySymbol(symbol))
        weekCode = week;
}

void SplitOptionSymbolDirectly(const QString& underlying, const QString& symbol, int& callPut,
                               QString& weekCode, double& strike, int& month, int& year) {
    month = year = 0;
    strike = 0;
    if (symbol.isEmpty())
        return;
    const bool weekly = isWeeklySymbol(symbol);
    const QString rest = symbol.mid(underlying.size());
    const int n = rest.size();
    const int tail = weekly ? 5 : 2;
    if (n < tail)
        return;
    const QChar letter = rest[n - tail].toUpper();
    const QString yearDigit = rest.mid(n - tail + 1, 1);
    const QString strikeText = rest.left(n - tail);
    if (weekly)
        weekCode = rest.right(3);
    callPut = (letter >= QLatin1Char('A') && letter <= QLatin1Char('L')) ? 0 : 1;
    if (letter >= QLatin1Char('A') && letter <= QLatin1Char('L')) {
        month = letter.unicode() - 'A' + 1;
    } else if (letter >= QLatin1Char('M') && letter <= QLatin1Char('X')) {
        month = letter.unicode() - 'M' + 1;
    } else {
        month = 1;
    }
    QString yearText;
    GetYearStr(yearDigit, yearText);
    year = rt::StrToIntDef(yearText, 0);
    strike = rt::StrToFloatDef(strikeText, 0);
}

void GetYearStr(const QString& digit, QString& out) {
    if (digit.isEmpty())
        return;
    // The year comes from the program clock; no process-wide date format is touched.
    int y = 0, m = 0, d = 0;
    rt::DecodeDate(rt::Date(), y, m, d);
    const int given = rt::StrToIntDef(digit, 0);
    int year = y - y % 10 + given;
    if (given < y % 10)
        year += 10;
    out = QString::number(year);
}

int OptionSortByStrike(const QStringList& list, int index1, int index2) {
    struct Parts {
        bool weekly;
        bool valid;
        double strike;
        QString series;
    };
    auto split = [](const QString& s) {
        Parts p;
        p.weekly = isWeeklySymbol(s);
        const int tail = p.weekly ? 5 : 2;
        p.valid = rt::TryStrToFloat(s.mid(3, s.size() - 3 - tail), p.strike);
        p.series = s.right(tail);
        return p;
    };
    const Parts a = split(list.value(index1));
    const Parts b = split(list.value(index2));
    if (!a.valid || !b.valid)
        return 0;
    if (a.weekly != b.weekly)
        return a.weekly ? 1 : -1;
    if (std::abs(a.strike - b.strike) > 1e-7)
        return a.strike < b.strike ? -1 : 1;
    return rt::CompareText(a.series, b.series);
}

// --- position ordering ---

int SortPositionView(const QString& symbol1, const QString& symbol2) {
    const bool int1 = isIntegerText(symbol1);
    const bool int2 = isIntegerText(symbol2);
    if (int1 && int2) {
        const int n1 = symbol1.size();
        const int n2 = symbol2.size();
        if (n1 == 5 && n2 == 6)
            return -1;
        if (n1 == 6 && n2 == 5)
            return 1;
        if (n1 == n2 && (n1 == 5 || n1 == 6)) {
            const qint64 a = rt::StrToInt64(symbol1);
            const qint64 b = rt::StrToInt64(symbol2);
            return a < b ? -1 : (a > b ? 1 : 0);
        }
        return QString::localeAwareCompare(symbol1, symbol2);
    }
    if (int1)
        return -1;
    if (int2)
        return 1;
    return QString::localeAwareCompare(symbol1, symbol2);
}

void GetPositionSymbolInfo(const QString& symbol, QString& exchange, int& productType,
                           double& strike, int& callPut, rt::TDateTime& expiry, QString& series) {
    exchange.clear();
    series.clear();
    productType = 0;
    strike = 0;
    callPut = 0;
    expiry = rt::Now();
    const TAttrObject* item = liveItem(symbol);
    if (!item)
        return;
    exchange = item->getValue(20).section(QLatin1Char('_'), 0, 0);
    productType = rt::StrToIntDef(item->getValue(22), 0);
    if (productType != 2 && productType != 3)
        return;
    GetSeries(symbol, item, series);
    rt::TDateTime date = 0;
    if (parseExpiry(item->getValue(29), date))
        expiry = date;
    if (productType == 3) {
        callPut = rt::StrToIntDef(item->getValue(28), 0);
        strike = rt::StrToFloatDef(item->getValue(27), 0);
    }
}

int ComparePositionSymbol(const QString& symbol1, const QString& symbol2) {
    auto bare = [](const QString& s) {
        if (s.endsWith(QLatin1String("_N")) || s.endsWith(QLatin1String("_L")) ||
            s.endsWith(QLatin1String("_S"))) {
            return s.left(s.size() - 2);
        }
        return s;
    };
    struct Info {
        QString exchange, series;
        int productType = 0, callPut = 0;
        double strike = 0;
        rt::TDateTime expiry = 0;
    } a, b;
    GetPositionSymbolInfo(bare(symbol1), a.exchange, a.productType, a.strike, a.callPut, a.expiry,
                          a.series);
    GetPositionSymbolInfo(bare(symbol2), b.exchange, b.productType, b.strike, b.callPut, b.expiry,
                          b.series);
    auto rank = [](const QString& exchange) {
        if (exchange == QLatin1String("SEHK"))
            return 0;
        if (exchange == QLatin1String("HKFE"))
            return 1;
        return 2;
    };
    auto order = [](auto x, auto y) { return x < y ? -1 : (x > y ? 1 : 0); };
    if (a.exchange != b.exchange) {
        const int ra = rank(a.exchange);
        const int rb = rank(b.exchange);
        if (ra != rb)
            return order(ra, rb);
        return QString::localeAwareCompare(a.exchange, b.exchange);
    }
    const bool derivative =
        a.productType == 2 || a.productType == 3 || b.productType == 2 || b.productType == 3;
    if (derivative) {
        if (a.productType != b.productType)
            return order(a.productType, b.productType);
        int c = QString::localeAwareCompare(a.series, b.series);
        if (c == 0)
            c = order(a.expiry, b.expiry);
        if (c == 0 && a.productType == 3)
            c = order(a.callPut, b.callPut);
        if (c == 0 && a.productType == 3)
            c = order(a.strike, b.strike);
        if (c != 0)
            return c;
    }
    return QString::localeAwareCompare(symbol1, symbol2);
}

// --- accounts ---

void GetCNYMainAccountID(const QString& account, QString& out) {
    const QString suffix = services().Preference("CNYAcctSuffix");
    const bool on = !services().Preference("CNYAcctMapExchList").isEmpty();
    out = account;
    if (on && account.size() > suffix.size() && account.endsWith(suffix))
        out.chop(suffix.size());
}

void GetAcctIDWithCNYSuffix(const QString& account, QString& out) {
    const QString suffix = services().Preference("CNYAcctSuffix");
    out = (account.size() > suffix.size() && account.endsWith(suffix)) ? account : account + suffix;
}

QString RemoveAccountSuffix(const QString& account) {
    QString out;
    GetCNYMainAccountID(account, out);
    return out;
}

QByteArray EncodeCharCodes(const QString& text) {
    QByteArray out;
    out.reserve(text.size() * 4);
    for (QChar c : text) {
        out += '#';
        out += QByteArray::number(c.unicode());
    }
    return out;
}

QString DecodeCharCodes(const QByteArray& text) {
    QString out;
    out.reserve(text.size() / 3);
    for (const QByteArray& piece : text.split('#')) {
        if (piece.isEmpty())
            continue;
        bool ok = false;
        const uint code = piece.toUInt(&ok);
        if (ok && code <= 0xFFFF)
            out += QChar(char16_t(code));
    }
    return out;
}

// --- display texts ---

void MappingAcctStatus(int flags, const QString& kind, QString& out) {
    if (flags & 0x1) {
        out = QStringLiteral("Suspend");
    } else if (!(flags & 0x2)) {
        out = QStringLiteral("Normal");
    } else if (rt::SameText(kind, "F") || rt::SameText(kind, "O")) {
        out = QStringLiteral("Close Only");
    } else {
        out = QStringLiteral("Sell Only");
    }
}

void MappingSpeculateHedge(const QString& code, QString& out) {
    const QString c = rt::Trim(code);
    if (c == QLatin1String("S")) {
        out = QStringLiteral("Speculation");
    } else if (c == QLatin1String("G")) {
        out = QStringLiteral("Hedge");
    } else if (c == QLatin1String("A")) {
        out = QStringLiteral("Arbitrage");
    } else {
        out.clear();
    }
}

int GetOrderSideViaFlags(int flags) {
    if (flags & 2)
        return 0;
    if (flags & 4)
        return 1;
    return -1;
}

// --- order flags ---

bool IsAlgoOrder(const TzubOrder* order) {
    return order && (order->flags1 & 0x8000000);
}

bool IsBBOOrder(const TzubOrder* order) {
    return IsAlgoOrder(order) && order->algoCommand().contains(QLatin1String("BBO:BBOGroup="));
}

bool IsTTSOrder(const TzubOrder* order) {
    return IsAlgoOrder(order) && order->algoCommand().contains(QLatin1String("TTS:"));
}

int GetDWFlag(const TzubOrder* order) {
    if (!order)
        return 0;
    if (order->flags2 & 0x1)
        return order->side == 0 ? 2 : 1;
    if (order->flags2 & 0x2)
        return order->side == 1 ? 2 : 1;
    if (!(order->instruction & 0x8000))
        return 0;
    const bool one = order->qty == 1;
    const bool priced = order->price != 0;
    const bool buy = order->side == 0;
    const bool sell = order->side == 1;
    if ((sell && one && priced) || (buy && !one && !priced))
        return 1;
    if ((buy && one && priced) || (sell && !one && !priced))
        return 2;
    return 0;
}

int GetMajorCode(int value) {
    return value / 10000;
}

void GetOrderBookDisableButton(const TzubOrder* order, int kind, QString& out) {
    out.clear();
    if (!order)
        return;
    const int s = order->status;
    bool disabled = s == 3 || s == 4 || s == 7 || s == -1 || (s == 5 && kind == 1);
    disabled = disabled || (kind == 1 && IsBBOOrder(order));
    disabled = disabled || (order->statusFlags & 0xB);
    const bool entryKind = kind == 1 || kind == 5 || kind == 6;
    disabled = disabled || ((entryKind || kind == 0) && (order->flags3 & 0x1000));
    disabled = disabled || (entryKind && (IsSIOrder(order) || (order->flags2 & 0x2000)));
    if (disabled)
        out = QStringLiteral("_FLYBTNDISABLE");
}

// --- numbers ---

double GetTableDblValue(const QSqlQuery* query, const QString& fieldName, bool& found) {
    if (!query)
        return 0;
    try {
        const QVariant value = query->value(fieldName);
        if (value.isNull())
            return 0;
        found = true;
        return value.toDouble();
    } catch (const std::exception& error) {
        zubLogMsg("Error in GetTableDblValue for field [" + fieldName +
                      "]: " + QString::fromLocal8Bit(error.what()),
                  zubLogError);
        return 0;
    }
}

double ZUBGetDouble(const QString& text) {
    return rt::StrToFloatDef(text, 0);
}

bool IsValidDecimal(const QString& text) {
    double v = 0;
    return !rt::Trim(text).isEmpty() && rt::TryStrToFloat(text, v);
}

// --- position margin method ---

bool IsPositionGross(const QString& account, const QString& symbol) {
    if (!grossMethodOn())
        return false;
    const TAttrObject* item = staticItem(symbol);
    const int productType = item ? rt::StrToIntDef(item->getValue(22), 0) : 0;
    const QString exchange = item ? item->getValue(20) : QString();
    QString series;
    GetSeries(symbol, item, series);
    return IsPositionGross(account, exchange, series, productType);
}

bool IsPositionGross(const QString& account, const QString& exchange, const QString& series,
                     int productType) {
    if (!grossMethodOn())
        return inNonNetOffMarket(exchange);
    if (productType != 2 && productType != 3)
        return false;
    if (services().HasPosMarginMethodMaster())
        return services().IsPosGross(account, series);
    return inNonNetOffMarket(exchange);
}

// --- T+1 settlement and sellable quantity ---

bool IsT1MarketSymbol(const QString& market) {
    const QStringList markets = commaItems(services().ClientApp("T1Market"));
    return !markets.isEmpty() && markets.contains(market);
}

bool IsSettledByT1() {
    const QString type = services().ClientApp("CustomerType");
    return type.startsWith(QLatin1Char('G'), Qt::CaseInsensitive);
}

double GetMaxSellQuantity(const QString& account, const QString& symbol) {
    const TRecordServices& s = services();
    if (!s.HasPositionList(account))
        return 0;
    const bool autoConvert = s.GetAutoConvertSym(account);
    TRecordServices::PositionFigures p, q;
    const bool hasP = s.Position(account, symbol, p);
    bool hasQ = false;
    if (hasP) {
        if (autoConvert && !p.convertSymbol.isEmpty())
            hasQ = s.Position(account, p.convertSymbol, q);
    } else if (autoConvert) {
        hasQ = s.PositionByConvertSym(account, symbol, q);
    }
    const bool t1 = IsSettledByT1();
    const bool includeSI = IsSwitchOn(s.ClientApp("IncludeStockSIMaxSell"));
    auto part = [&](const TRecordServices::PositionFigures& r, bool withAdjustments) {
        if (r.productType == 2 || r.productType == 3)
            return t1 ? 0.0 : r.qty;
        double value;
        if (t1 || IsT1MarketSymbol(r.exchange)) {
            value = r.settledQty - r.todaySellQty - r.pendSellQty;
            if (includeSI)
                value += r.siInQty - r.siOutQty;
        } else {
            value = r.qty - r.pendSellQty;
        }
        if (withAdjustments)
            value += r.confirmedAdj + r.pendingAdj;
        return value;
    };
    double result = (hasP ? part(p, true) : 0) + (hasQ ? part(q, false) : 0);
    return result < 1e-6 ? 0 : result;
}

double GetSumUpQuantity(const QString& account, const QString& symbol, int copyFlags, int side,
                        double quantity) {
    const TRecordServices& s = services();
    if (copyFlags != 8 || side != 1)
        return quantity;
    if (!s.Preference("CopyPriceStyle").startsWith(QLatin1Char('S'), Qt::CaseInsensitive) ||
        !IsSwitchOn(s.ClientApp("AMSSumToMaxSell"))) {
        return quantity;
    }
    quantity = std::min(quantity, std::trunc(GetMaxSellQuantity(account, symbol)));
    const TRecordServices::SymbolItem live = services().symbolOf(symbol);
    if (!live.item || (live.state != 1 && live.state != 3))
        return quantity;
    int lot = 0;
    // A lot size of 0 (or below) says nothing about lots: the quantity stays as it is.
    if (!rt::TryStrToInt(live.item->getValue(24), lot) || lot <= 0)
        return quantity;
    const qint64 whole = static_cast<qint64>(std::trunc(quantity));
    return static_cast<double>(whole / lot * lot);
}

QString EscapeFieldText(const QString& text) {
    QString out = text;
    return out.replace(QLatin1String("|"), QLatin1String("&#124;"));
}

QString UnescapeFieldText(const QString& text) {
    QString out = text;
    out.replace(QLatin1String("&#44;"), QLatin1String(","));
    return out.replace(QLatin1String("&#124;"), QLatin1String("|"));
}

bool IsDepositWithdrawOrder(const TzubOrder* order) {
    return order && (order->flags2 & 0x3);
}

bool MarkedTradeTotals(TzubOrder* order, TMarkedOrder& marked) {
    marked = TMarkedOrder{order};
    double value = 0;
    TElHashList* exchs = order ? order->exchOrderList() : nullptr;
    for (int i = 0; exchs && i < exchs->Count(); ++i) {
        TElHashList* trades = static_cast<TexchOrder*>(exchs->GetByIndex(i))->tradeList();
        for (int j = 0; trades && j < trades->Count(); ++j) {
            const auto* trade = static_cast<const TzubTrade*>(trades->GetByIndex(j));
            if (trade->status != 3)
                continue;
            marked.qty += trade->fillQty;
            value += trade->fillQty * trade->fillPrice;
        }
    }
    if (!order || marked.qty - order->fillQty <= 1e-7)
        return false;
    marked.avgPrice = value / marked.qty;
    marked.status = std::fabs(marked.qty - order->qty) < 1e-7 ? 3 : 2;
    return true;
}

QList<TMarkedOrder> CollectMarkedOrders(const TZUBOrderBaseList* list) {
    QList<TMarkedOrder> result;
    const int count = list ? list->getOrderCount() : 0;
    for (int i = 0; i < count; ++i) {
        TMarkedOrder marked;
        if (MarkedTradeTotals(list->getOrderByIndex(i), marked))
            result.append(marked);
    }
    return result;
}
