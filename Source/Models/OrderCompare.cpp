/*
 * Gives two order, exchange-order or trade records a signed result for sorting. A property name is
 * cut to a key and, where the table knows it, compared by attribute id; other names go to special
 * comparisons or to formatted text. A sort can resolve the name once with ResolveOrderProperty,
 * then read plain values ahead with ReadSortValue or hand the key to CompareOrders for each pair.
 * Both routes take plain fields from textField and numberField, which keeps their results in step.
 * Trades have their own ids and name table, where the same id can read another field.
 */
#include "OrderCompare.h"

#include "Account.h"
#include "AccountModel.h"
#include "Formatter.h"
#include "UserProfile.h"
#include "Kx2OrderUtils.h"
#include "zubOrder.h"
#include "zubOrderModel.h"
#include "zubTrade.h"

namespace {

// A property name as its key: the leading "R" dropped, the rest upper-cased.
QString propertyKey(const QString& name) {
    // The first character goes whatever it is, so names must arrive with their prefix: "RSymbol"
    // gives "SYMBOL", while "Symbol" would give "YMBOL" and match no key.
    return name.mid(1).toUpper();
}

QString rightAligned(const QString& text, int width) {
    return text.size() < width ? QString(width - text.size(), QLatin1Char(' ')) + text : text;
}

QByteArray storedAccountName(const QString& accountId) {
    TAccountModel* model = TAccountModel::GetInstance();
    // An empty id or one holding "%" is not looked up. It gets the empty name, which sorts before
    // the others.
    if (!model || accountId.isEmpty() || accountId.contains(QLatin1Char('%')))
        return QByteArray();
    TAccount* account = model->GetAccountInfo(accountId);
    return account ? account->AcctNameRaw : QByteArray();
}

QString userName(const QString& userId) {
    TUserProfileList* list = TUserProfileList::GetInstance();
    const TUserInfo* info = list ? list->GetUserInfo(userId) : nullptr;
    // An unknown user has an empty name, so such rows gather at the front.
    return info ? info->FullName : QString();
}

}  // namespace

int TOrderCompare::CompareExact(double a, double b) {
    return a > b ? 1 : (a < b ? -1 : 0);
}

int TOrderCompare::CompareTolerant(double a, double b) {
    double d = a - b;
    // Rounding left over from sums of quantities must not order rows: 0.1 + 0.2 against 0.3
    // differs by far less than 1e-7 and gives 0, while 100 against 100.5 gives -1.
    if (d >= -1e-7 && d <= 1e-7)
        return 0;
    return d > 0 ? 1 : -1;
}

int TOrderCompare::CompareText(QStringView a, QStringView b) {
    // The library's result may have another magnitude, so it is reduced to -1, 0 or 1. The
    // comparison goes by character code: "Z" comes before "a".
    int c = a.compare(b, Qt::CaseSensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

namespace {

// The attributes that compare one plain field of the record: a text, or a number compared
// exactly (prices) or within 1e-7 (quantities).
const QString* textField(const TexchOrder* r, int id) {
    // The result points into the record, so it holds only while the record lives and the field is
    // unchanged. Null means that the id is no plain text, and this depends on the id alone.
    switch (id) {
    case 0: return &r->symbol;
    case 6: return &r->zubOrderNo;
    case 10: return &r->account;
    case 13: return &r->user;
    case 15: return &r->refNo();
    case 33: return &r->orderTime;
    case 45: return &r->counterParty();
    case 501: return &r->createTime;
    default: return nullptr;
    }
}

bool numberField(const TexchOrder* r, int id, double& value, bool& exact) {
    // The outputs are set only when the result is true. Whether a number compares exactly follows
    // from the id, so two records read by one id agree on it.
    switch (id) {
    case 3: value = r->price; exact = true; return true;
    case 4: value = r->qty; exact = false; return true;
    case 34: value = r->fillQty; exact = false; return true;
    default: return false;
    }
}

}  // namespace

bool TOrderCompare::ReadSortValue(TexchOrder* record, const TOrderSortKey& key, TSortValue& value) const {
    // Without an attribute the comparison runs through the property name, so there is no single
    // field to read.
    if (key.Attribute < 0)
        return false;
    if (const QString* text = textField(record, key.Attribute)) {
        value.Text = *text;
        value.IsNumber = false;
        return true;
    }
    // An attribute worked out from the record, such as 42 for the average price, is in neither
    // helper and ends here as false.
    value.IsNumber = numberField(record, key.Attribute, value.Number, value.Exact);
    return value.IsNumber;
}

const void* TOrderCompare::SortValueAddress(const TexchOrder* record, const TOrderSortKey& key) {
    switch (key.Attribute) {
        case 3:
            return &record->price;
        case 4:
            return &record->qty;
        case 34:
            return &record->fillQty;
        // textField reaches these two through accessor functions, so the record's address is
        // returned without calling them.
        case 15:
        case 45:
            return record;  // made when asked
        default:
            if (const QString* text = textField(record, key.Attribute))
                return text;
            return record;
    }
}

int TOrderCompare::CompareSortValues(const TSortValue& a, const TSortValue& b) {
    // Both values must have been read by the same key: only the first one's flags choose the
    // comparison.
    if (!a.IsNumber)
        return CompareText(a.Text, b.Text);
    return a.Exact ? CompareExact(a.Number, b.Number) : CompareTolerant(a.Number, b.Number);
}

int TOrderCompare::CompareByAttribute(TexchOrder* a, TexchOrder* b, int id) const {
    // The second pointer needs no test of its own, since textField returned non-null for the same
    // id.
    if (const QString* ta = textField(a, id))
        return CompareText(*ta, *textField(b, id));
    double na = 0, nb = 0;
    bool exact = false;
    if (numberField(a, id, na, exact) && numberField(b, id, nb, exact))
        return exact ? CompareExact(na, nb) : CompareTolerant(na, nb);
    switch (id) {
    case 5: {
        auto* oa = dynamic_cast<TzubOrder*>(a);
        auto* ob = dynamic_cast<TzubOrder*>(b);
        // Only a pair of TzubOrder records uses the display text, which depends on the instance's
        // setting. If either is another kind, both fall back to statusMessage, so like is compared
        // with like.
        if (oa && ob)
            return CompareText(oa->GetDisplayStatusMessage(CompletedForFilled),
                               ob->GetDisplayStatusMessage(CompletedForFilled));
        return CompareText(a->statusMessage(), b->statusMessage());
    }
    case 7: {
        // Padding to the longer number makes digit strings order by size: "99" becomes "  99" and
        // comes before "1000", as a space sorts below a digit. Unpadded, "1000" would come first.
        int width = qMax(a->orderNo.size(), b->orderNo.size());
        return CompareText(rightAligned(a->orderNo, width), rightAligned(b->orderNo, width));
    }
    case 11: return CompareText(a->GetBuySellText(), b->GetBuySellText());
    case 25: return CompareText(a->GetRemark(), b->GetRemark());
    case 42: {
        // Records that are not TzubOrder give their average as property text; text that is no
        // number counts as 0.
        auto avg = [](TexchOrder* r) {
            auto* o = dynamic_cast<TzubOrder*>(r);
            return o ? o->getAveragePrice() : r->GetPropValue(QStringLiteral("RFill_Price")).toDouble();
        };
        return CompareExact(avg(a), avg(b));
    }
    case 48: return CompareExact(a->GetDonePercent(), b->GetDonePercent());
    case 122: return CompareTolerant(a->CalculateQueuQty(), b->CalculateQueuQty());
    // An id without a rule makes the rows equal, so a stable sort leaves them as they stood.
    default: return 0;
    }
}

int TOrderCompare::CompareRemainOrSource(TzubOrder* a, TzubOrder* b, int id) const {
    // Ids 35 and 400 have their rule here; CompareByAttribute returns 0 for them.
    if (id == 35)
        return CompareTolerant(a->GetRemainingQty(), b->GetRemainingQty());
    if (id == 400)
        return CompareText(a->orderSource, b->orderSource);
    return 0;
}

int TOrderCompare::CompareOrders(TzubOrder* a, TzubOrder* b, const QString& propertyName) const {
    const QString key = propertyKey(propertyName);
    // These three names must be tested before CompareRecords. For EXE_TIME its table would choose
    // attribute 33, the orderTime field, instead of REXE_Time(); the other two are not in the
    // table and would compare as formatted text.
    if (key == QLatin1String("REMAIN"))
        return CompareRemainOrSource(a, b, 35);
    if (key == QLatin1String("ORDER_SOURCE"))
        return CompareRemainOrSource(a, b, 400);
    if (key == QLatin1String("EXE_TIME"))
        return CompareText(a->REXE_Time(), b->REXE_Time());
    return CompareRecords(a, b, propertyName);
}

namespace {

// The properties compared by their attribute.
int attributeOfKey(const QString& key) {
    // Built on first use and then shared. The times need care: ORDER_TIME leads to 501, the
    // createTime field, and EXE_TIME to 33, the orderTime field. An unknown key gives -1, as 0 is
    // a real id (the symbol).
    static const QHash<QString, int> attributes = {
        {QStringLiteral("USER"), 13},       {QStringLiteral("ACCOUNT"), 10},
        {QStringLiteral("ORDER_NO"), 6},    {QStringLiteral("SYMBOL"), 0},
        {QStringLiteral("SIDE"), 11},       {QStringLiteral("QTY"), 4},
        {QStringLiteral("STATUS"), 5},      {QStringLiteral("EXE_TIME"), 33},
        {QStringLiteral("ORDER_TIME"), 501}, {QStringLiteral("FILL_QTY"), 34},
        {QStringLiteral("FILL_PRICE"), 42}, {QStringLiteral("REMARK"), 25},
        {QStringLiteral("REF_NO"), 15},     {QStringLiteral("BROKERID"), 45},
        {QStringLiteral("QUEU_QTY"), 122},  {QStringLiteral("PRICE"), 3},
        {QStringLiteral("DONEPERCENT"), 48},
    };
    return attributes.value(key, -1);
}

}  // namespace

// "RPrice" resolves to attribute 3 and then compares without a name lookup. "RRemain" keeps -1,
// and so do names outside the table.
TOrderSortKey TOrderCompare::ResolveOrderProperty(const QString& propertyName) const {
    TOrderSortKey resolved;
    resolved.Property = propertyName;
    const QString key = propertyKey(propertyName);
    // These compare otherwise than by their attribute (see CompareOrders).
    if (key != QLatin1String("REMAIN") && key != QLatin1String("ORDER_SOURCE") &&
        key != QLatin1String("EXE_TIME"))
        resolved.Attribute = attributeOfKey(key);
    return resolved;
}

int TOrderCompare::CompareOrders(TzubOrder* a, TzubOrder* b, const TOrderSortKey& key) const {
    // With -1 the property name is worked through again for each pair, which is why Property is
    // kept in the key.
    return key.Attribute >= 0 ? CompareByAttribute(a, b, key.Attribute) : CompareOrders(a, b, key.Property);
}

int TOrderCompare::CompareRecords(TexchOrder* a, TexchOrder* b, const QString& propertyName) const {
    const QString key = propertyKey(propertyName);
    // Order matters: the attribute table first, then the two names that need another list, and
    // last the formatter, which takes whatever is left.
    if (const int attribute = attributeOfKey(key); attribute >= 0)
        return CompareByAttribute(a, b, attribute);
    if (key == QLatin1String("ACCOUNT_NAME"))
        return CompareAccountNames(a, b);
    if (key == QLatin1String("USER_NAME"))
        return CompareUserNames(a, b);
    // One formatter for the whole process: the texts must not depend on a view's settings.
    static TFormatter formatter;
    // Both sides compare as text here, so bare numbers would order as such, "10" before "9". A
    // property that needs numeric order belongs in the attribute table.
    return CompareText(formatter.FormatExchOrderField(a, propertyName),
                       formatter.FormatExchOrderField(b, propertyName));
}

int TOrderCompare::CompareAccountNames(TexchOrder* a, TexchOrder* b) const {
    QByteArray na = storedAccountName(a->account), nb = storedAccountName(b->account);
    // The stored names are compared byte by byte and are not decoded here.
    return na < nb ? -1 : (nb < na ? 1 : 0);
}

int TOrderCompare::CompareUserNames(TexchOrder* a, TexchOrder* b) const {
    return CompareText(userName(a->user), userName(b->user));
}

int TOrderCompare::CompareTradesByAttribute(TzubTrade* a, TzubTrade* b, int id) const {
    auto orderNoOf = [](TzubTrade* t) {
        // A trade knows its exchange order's number only, so the order number comes through the
        // base list. Without that list or record it is empty, and the trade sorts to the front.
        TZUBOrderBaseList* list = TZUBOrderBaseList::GetInstance();
        TexchOrder* exch = list ? list->getExchOrder(t->exchNo) : nullptr;
        return exch ? exch->zubOrderNo : QString();
    };
    // The difference is returned as it is, so callers may use its sign only: 2 against 5 gives -3.
    auto diff = [](int x, int y) { return x - y; };
    switch (id) {
    case 0: return CompareText(a->symbol, b->symbol);
    case 3: return CompareExact(a->fillPrice, b->fillPrice);
    case 4: return CompareTolerant(a->fillQty, b->fillQty);
    case 5: return CompareText(a->RStatus(), b->RStatus());
    case 6: return CompareText(orderNoOf(a), orderNoOf(b));
    case 7: return CompareText(a->exchNo, b->exchNo);
    case 8: return CompareText(a->tradeNo, b->tradeNo);
    case 10: return CompareText(a->account, b->account);
    case 11: return diff(a->side, b->side);
    case 13: return CompareText(a->user, b->user);
    case 20: return CompareText(a->exchange, b->exchange);
    case 25: return CompareText(a->remark, b->remark);
    case 33: return CompareText(a->exeTime, b->exeTime);
    case 43: return diff(a->tradeType, b->tradeType);
    case 44: return diff(a->settleType, b->settleType);
    case 45: return CompareText(a->brokerId(), b->brokerId());
    case 46: return diff(a->principal, b->principal);
    case 78: return CompareText(a->destination(), b->destination());
    case 101: return diff(a->shortSell, b->shortSell);
    default: return 0;
    }
}

int TOrderCompare::CompareTradesByProperty(TzubTrade* a, TzubTrade* b,
                                           const QString& name) const {
    // Names are matched whole and by case here, prefix included, unlike the keys used for orders.
    // ROrder_No leads to 8, the trade number; a name not listed makes the trades equal.
    static const QHash<QString, int> attributes = {
        {QStringLiteral("RUser"), 13},      {QStringLiteral("RAccount"), 10},
        {QStringLiteral("ROrder_No"), 8},   {QStringLiteral("RSymbol"), 0},
        {QStringLiteral("RSide"), 11},      {QStringLiteral("RFill_Qty"), 4},
        {QStringLiteral("RFill_Price"), 3}, {QStringLiteral("RStatus"), 5},
        {QStringLiteral("RBrokerID"), 45},  {QStringLiteral("RExe_Time"), 33},
        {QStringLiteral("RRemark"), 25},    {QStringLiteral("RExch"), 20},
        {QStringLiteral("RPrincipal"), 46}, {QStringLiteral("RTradeType"), 43},
        {QStringLiteral("RShortsell"), 101},
    };
    auto it = attributes.constFind(name);
    return it == attributes.constEnd() ? 0 : CompareTradesByAttribute(a, b, it.value());
}

int TOrderCompare::CompareTrades(TzubTrade* a, TzubTrade* b, const QString& name) const {
    // These names have no entry in the trade table, which would call the rows equal, so they are
    // tested first.
    if (name == QLatin1String("RSymbolEng"))
        return CompareText(a->getengname(), b->getengname());
    if (name == QLatin1String("RSymbolChi"))
        return CompareText(a->getchiname(), b->getchiname());
    if (name == QLatin1String("RHedge"))
        return CompareText(a->RHedge(), b->RHedge());
    return CompareTradesByProperty(a, b, name);
}
