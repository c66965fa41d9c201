/*
 * Translates between an order's packed instruction word and named properties that can be read,
 * set, copied and checked against a user's entitlements. MarketInfoFactory picks the rule object
 * by exchange, syncIn unpacks the order's bits into boolean fields, and syncOut packs them back. A
 * changed flag therefore stays in the rule object until syncOut runs, whereas stop price,
 * open/close, principal type, broker and reference number go straight through to the order.
 * Without an order, those direct reads give 0 or an empty string, and writes to them are dropped.
 */
#include "MarketInfo.h"

// This is a writable global, not a constant. PART is also the beginning of PARTCANC, so a text
// search needs the following comma to tell the two apart.
QString DefaultStatusFilter =
    QStringLiteral(";INAC,COMP,CANC,PART,PEND,SPLI,CONF,REJE,QUEU,PARTCANC,APPR,SORD,OTHR,");

namespace {

bool same(const QString& a, const char* b) {
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// True when any bit of the mask is set, so it suits single-bit flags only. The order kind is a
// number and has to be compared through kindOf.
bool has(const TzubOrder* order, int bit) {
    return (order->instruction & bit) != 0;
}

// Sets or clears one bit, so an instruction switched off leaves the order too.
void put(TzubOrder* order, int bit, bool on) {
    if (on)
        order->instruction |= bit;
    else
        order->instruction &= ~bit;
}

// Isolates the low five bits for an exact comparison. Odd lot (3) contains the bit of market order
// (1), so a bit test for a market order would also accept an odd lot.
int kindOf(const TzubOrder* order) {
    return order->instruction & OrderFlag::Kind;
}

// A table row of entitlement codes: nullptr means the market has no such instruction.
bool entitled(const char* code, const QStringList& entitlements) {
    return code && TEntitlement(entitlements).isEntitledCheck(QLatin1String(code));
}

// A named boolean property of a rule object: W-name and R-name read the same field.
struct Flag {
    const char* name;
    bool* field;
};

// With withMirror, the R-name is built by replacing the first letter, so an entry "WFAK" also
// answers "RFAK". An unknown name gives an invalid QVariant, which a caller can tell apart from a
// flag that is false.
QVariant readFlag(const QString& name, std::initializer_list<Flag> flags, bool withMirror) {
    for (const Flag& f : flags) {
        const QString w = QLatin1String(f.name);
        if (name.compare(w, Qt::CaseInsensitive) == 0 ||
            (withMirror && name.compare(u'R' + w.mid(1), Qt::CaseInsensitive) == 0))
            return *f.field;
    }
    return {};
}

// Names match only as listed, with no R-mirror, so an R-name is refused unless the caller lists
// it, as HKFEinfo and DefaultInfo do with RSTOP_LIMIT. toBool reads the texts "", "0" and "false"
// as false and other text as true.
bool writeFlag(const QString& name, const QVariant& value, std::initializer_list<Flag> flags) {
    for (const Flag& f : flags)
        if (name.compare(QLatin1String(f.name), Qt::CaseInsensitive) == 0) {
            *f.field = value.toBool();
            return true;
        }
    return false;
}

}  // namespace

// The stop price has no copy here; it is the order's price1. It is independent of the WSTOP_LIMIT
// flag, so setting one does not set the other.
TPrice TMarketInfoProperties::getStoppx() const {
    return order ? order->price1 : 0;
}

void TMarketInfoProperties::setStoppx(TPrice value) {
    if (order)
        order->price1 = value;
}

// --- SEHK ---

SEHKinfo::SEHKinfo(TzubOrder* order) : TMarketInfoProperties(order) {
    // A virtual call inside a constructor runs this class's own version. With a null order the
    // flags keep their false defaults.
    syncIn();
}

void SEHKinfo::syncIn() {
    if (!order)
        return;
    WManual = has(order, OrderFlag::Manual);
    WFAK = has(order, OrderFlag::FAK);
    WFOK = has(order, OrderFlag::FOK);
    WAO = has(order, OrderFlag::AO);
    WEnhancedOrder = has(order, OrderFlag::Enhanced);
    WGoodtillWeek = has(order, OrderFlag::GoodTillWeek);
    WSTOP_LIMIT = has(order, OrderFlag::StopLimit);
    WMarketorder = kindOf(order) == OrderFlag::MarketOrder;
    WOddlot = kindOf(order) == OrderFlag::OddLot;
    // Any non-zero code reads as a short sale, whichever side it belongs to.
    WShort_Sell = order->shortSell != 0;
}

// Changes only the bits this class models; others, such as OddTrade, pass through unchanged. The
// fields must have been filled by syncIn first, because a field left false clears its bit.
void SEHKinfo::syncOut() {
    if (!order)
        return;
    put(order, OrderFlag::Manual, WManual);
    put(order, OrderFlag::FAK, WFAK);
    put(order, OrderFlag::FOK, WFOK);
    put(order, OrderFlag::AO, WAO);
    put(order, OrderFlag::Enhanced, WEnhancedOrder);
    put(order, OrderFlag::GoodTillWeek, WGoodtillWeek);
    put(order, OrderFlag::StopLimit, WSTOP_LIMIT);
    // The order kind is one value of the low five bits, never a mix of two kinds.
    int kind = kindOf(order);
    // Market order wins when both flags are set. With both off, only kinds 1 and 3 are reset, so a
    // kind this class does not model survives.
    if (WMarketorder)
        kind = OrderFlag::MarketOrder;
    else if (WOddlot)
        kind = OrderFlag::OddLot;
    else if (kind == OrderFlag::MarketOrder || kind == OrderFlag::OddLot)
        kind = 0;
    // The old kind is cleared before the new one goes in; OR-ing 1 onto an existing 3 would leave
    // 3. For example, 0x23 with WOddlot switched off and WManual still on becomes 0x20.
    order->instruction = (order->instruction & ~OrderFlag::Kind) | kind;
    // The code depends on the side: 1 for a sale, 3 for a purchase. The side must therefore be
    // final before syncOut runs. With another side the stored code is left as it is.
    if (WShort_Sell) {
        if (order->side == 1)
            order->shortSell = 1;
        else if (order->side == 0)
            order->shortSell = 3;
    } else if (order->shortSell == 1 || order->shortSell == 3) {
        order->shortSell = 0;
    }
}

TmarketInfo* SEHKinfo::deepCopy(TmarketInfo* source, TzubOrder* target) {
    auto* from = dynamic_cast<SEHKinfo*>(source);
    // The cast alone would also accept a derived class, so typeid demands the exact type. It is
    // evaluated only after the cast has succeeded, which keeps a null source from being
    // dereferenced.
    if (!from || typeid(*source) != typeid(SEHKinfo))
        return nullptr;
    // The constructor first loads the target's own flags, and the assignments then replace them
    // with the source's. A field not assigned below keeps the target's value. The target's
    // instruction word changes only when the copy's syncOut is called, and the caller receives
    // ownership of the copy.
    auto* copy = new SEHKinfo(target);
    copy->WManual = from->WManual;
    copy->WOddlot = from->WOddlot;
    copy->WShort_Sell = from->WShort_Sell;
    copy->WFOK = from->WFOK;
    copy->WFAK = from->WFAK;
    copy->WAO = from->WAO;
    copy->WEnhancedOrder = from->WEnhancedOrder;
    copy->WGoodtillWeek = from->WGoodtillWeek;
    copy->WMarketorder = from->WMarketorder;
    return copy;
}

// An empty name asks for the right to trade on the exchange at all. WManual needs no entitlement,
// the stop price and the stop-limit flag share one code, and names outside the table, R-names
// included, are refused.
bool SEHKinfo::isEntitle(const QString& name, const QStringList& entitlements) {
    if (name.isEmpty())
        return entitled("SEHKTrade", entitlements);
    if (same(name, "WStop_Price") || same(name, "WSTOP_LIMIT"))
        return entitled("OEStopL", entitlements);
    if (same(name, "WManual"))
        return true;
    static const std::pair<const char*, const char*> rows[] = {
        {"WOddlot", "OEOddLot"},       {"WShort_Sell", "OEShortS"},
        {"WFOK", "OEFOK"},             {"WFAK", "OEFAK"},
        {"WAO", "OEAO"},               {"WEnhancedOrder", "OEEnhanced"},
        {"WGoodtillWeek", "OEGoodtillWeek"}, {"WMarketorder", "OEMarketOrder"}};
    for (const auto& [property, code] : rows)
        if (same(name, property))
            return entitled(code, entitlements);
    return false;
}

QVariant SEHKinfo::GetPropValue(const QString& name) const {
    if (same(name, "WStop_Price") || same(name, "RStop_Price"))
        return getStoppx();
    // Flag holds non-const pointers because writeFlag uses the same type. The cast is only for
    // reading here; readFlag never writes through it.
    auto* self = const_cast<SEHKinfo*>(this);
    return readFlag(name,
                    {{"WManual", &self->WManual},
                     {"WOddlot", &self->WOddlot},
                     {"WShort_Sell", &self->WShort_Sell},
                     {"WFOK", &self->WFOK},
                     {"WFAK", &self->WFAK},
                     {"WAO", &self->WAO},
                     {"WEnhancedOrder", &self->WEnhancedOrder},
                     {"WGoodtillWeek", &self->WGoodtillWeek},
                     {"WMarketorder", &self->WMarketorder},
                     {"WSTOP_LIMIT", &self->WSTOP_LIMIT}},
                    true);
}

bool SEHKinfo::SetPropValue(const QString& name, const QVariant& value) {
    if (same(name, "WStop_Price")) {
        // Takes effect on the order at once, unlike the flags below. Text that is not a number
        // converts to 0 and still counts as accepted.
        setStoppx(value.toDouble());
        return true;
    }
    return writeFlag(name, value,
                     {{"WManual", &WManual},
                      {"WOddlot", &WOddlot},
                      {"WShort_Sell", &WShort_Sell},
                      {"WSTOP_LIMIT", &WSTOP_LIMIT},
                      {"WFOK", &WFOK},
                      {"WFAK", &WFAK},
                      {"WAO", &WAO},
                      {"WEnhancedOrder", &WEnhancedOrder},
                      {"WGoodtillWeek", &WGoodtillWeek},
                      {"WMarketorder", &WMarketorder}});
}

// GetPropValue answers each name listed here, while SetPropValue accepts only the W-names. A new
// property has to be added in all three places.
QStringList SEHKinfo::PublishedProperties() const {
    return {"WStop_Price",  "WManual",     "WOddlot",        "WShort_Sell",   "WSTOP_LIMIT",
            "WFOK",         "WFAK",        "WAO",            "WEnhancedOrder", "WGoodtillWeek",
            "WMarketorder", "RStop_Price", "RManual",        "ROddlot",       "RShort_Sell",
            "RFOK",         "RFAK",        "RAO",            "REnhancedOrder", "RGoodtillWeek",
            "RMarketorder"};
}

// --- HKFE ---

HKFEinfo::HKFEinfo(TzubOrder* order) : TMarketInfoProperties(order) {
    syncIn();
}

// Open/close and principal type are not loaded here because their accessors read the order
// directly. Order kind and short sale are not modelled for this exchange.
void HKFEinfo::syncIn() {
    if (!order)
        return;
    WManual = has(order, OrderFlag::Manual);
    WFAK = has(order, OrderFlag::FAK);
    WFOK = has(order, OrderFlag::FOK);
    WAO = has(order, OrderFlag::AO);
    WSTOP_LIMIT = has(order, OrderFlag::StopLimit);
}

// Kind, Enhanced and GoodTillWeek bits already in the word are kept, since only these five bits
// are rewritten.
void HKFEinfo::syncOut() {
    if (!order)
        return;
    put(order, OrderFlag::Manual, WManual);
    put(order, OrderFlag::FAK, WFAK);
    put(order, OrderFlag::FOK, WFOK);
    put(order, OrderFlag::AO, WAO);
    put(order, OrderFlag::StopLimit, WSTOP_LIMIT);
}

// Zero stands both for a missing order and for an order whose origin is 0, so the result alone
// cannot tell them apart.
int HKFEinfo::getPrinType() const {
    return order ? order->origin : 0;
}
void HKFEinfo::setPrinType(int value) {
    if (order)
        order->origin = value;
}
int HKFEinfo::getOC() const {
    return order ? order->openClose : 0;
}
void HKFEinfo::setOC(int value) {
    if (order)
        order->openClose = value;
}

TmarketInfo* HKFEinfo::deepCopy(TmarketInfo* source, TzubOrder* target) {
    auto* from = dynamic_cast<HKFEinfo*>(source);
    if (!from || typeid(*source) != typeid(HKFEinfo))
        return nullptr;
    auto* copy = new HKFEinfo(target);
    // These three setters write into the target order immediately, while the flags below wait in
    // the copy for syncOut. If the source has no order, its getters return 0 and those zeros
    // overwrite the target's values.
    copy->setStoppx(from->getStoppx());
    copy->setOC(from->getOC());
    copy->setPrinType(from->getPrinType());
    copy->WAO = from->WAO;
    copy->WManual = from->WManual;
    copy->WFOK = from->WFOK;
    copy->WFAK = from->WFAK;
    return copy;
}

// Follows the same pattern as SEHKinfo, but open/close and principal type have codes of their own.
// Odd lot, short sale and market order are absent from the table and so are refused.
bool HKFEinfo::isEntitle(const QString& name, const QStringList& entitlements) {
    if (name.isEmpty())
        return entitled("HKFETrade", entitlements);
    if (same(name, "WStop_Price") || same(name, "WSTOP_LIMIT"))
        return entitled("OEStopL", entitlements);
    if (same(name, "WManual"))
        return true;
    static const std::pair<const char*, const char*> rows[] = {{"WOpen_Close", "OEOpenC"},
                                                               {"WPrincipal_Type", "OEPrin"},
                                                               {"WFOK", "OEFOK"},
                                                               {"WFAK", "OEFAK"},
                                                               {"WAO", "OEAO"}};
    for (const auto& [property, code] : rows)
        if (same(name, property))
            return entitled(code, entitlements);
    return false;
}

QVariant HKFEinfo::GetPropValue(const QString& name) const {
    // The number-valued properties are handled before the flag table, which can only point at
    // boolean fields. They are read from the order on every call, so they are current even without
    // a syncIn.
    if (same(name, "WStop_Price") || same(name, "RStop_Price"))
        return getStoppx();
    if (same(name, "WOpen_Close") || same(name, "ROpen_Close"))
        return getOC();
    if (same(name, "WPrincipal_Type") || same(name, "RPrincipal_Type"))
        return getPrinType();
    auto* self = const_cast<HKFEinfo*>(this);
    return readFlag(name,
                    {{"WManual", &self->WManual},
                     {"WAO", &self->WAO},
                     {"WFOK", &self->WFOK},
                     {"WFAK", &self->WFAK},
                     {"WSTOP_LIMIT", &self->WSTOP_LIMIT}},
                    true);
}

bool HKFEinfo::SetPropValue(const QString& name, const QVariant& value) {
    if (same(name, "WStop_Price")) {
        setStoppx(value.toDouble());
        return true;
    }
    if (same(name, "WOpen_Close")) {
        // Goes directly into the order, with no range check; text that is not a number becomes 0.
        setOC(value.toInt());
        return true;
    }
    if (same(name, "WPrincipal_Type")) {
        setPrinType(value.toInt());
        return true;
    }
    return writeFlag(name, value,
                     {{"WManual", &WManual},
                      {"WAO", &WAO},
                      {"WFOK", &WFOK},
                      {"WFAK", &WFAK},
                      {"WSTOP_LIMIT", &WSTOP_LIMIT},
                      {"RSTOP_LIMIT", &WSTOP_LIMIT}});
}

QStringList HKFEinfo::PublishedProperties() const {
    return {"WStop_Price", "WOpen_Close",     "WPrincipal_Type", "WManual", "WAO",   "WFOK",
            "WFAK",        "WSTOP_LIMIT",     "RStop_Price",     "ROpen_Close", "RPrincipal_Type",
            "RManual",     "RAO",             "RFOK",            "RFAK",    "RSTOP_LIMIT"};
}

// --- other exchanges ---

DefaultInfo::DefaultInfo(TzubOrder* order) : TMarketInfoProperties(order) {
    syncIn();
}

// Only the instructions common to other exchanges are unpacked; an AO bit in the word is not shown
// by this class.
void DefaultInfo::syncIn() {
    if (!order)
        return;
    WManual = has(order, OrderFlag::Manual);
    WFAK = has(order, OrderFlag::FAK);
    WFOK = has(order, OrderFlag::FOK);
    WSTOP_LIMIT = has(order, OrderFlag::StopLimit);
}

// Bits outside these four are preserved. An instruction of 0x300 with all four flags off becomes
// 0x200: the FOK bit goes and the AO bit stays.
void DefaultInfo::syncOut() {
    if (!order)
        return;
    put(order, OrderFlag::Manual, WManual);
    put(order, OrderFlag::FAK, WFAK);
    put(order, OrderFlag::FOK, WFOK);
    put(order, OrderFlag::StopLimit, WSTOP_LIMIT);
}

// Only flags are copied, so the target order itself stays unchanged until the copy's syncOut. A
// source of another class gives nullptr, which callers must handle.
TmarketInfo* DefaultInfo::deepCopy(TmarketInfo* source, TzubOrder* target) {
    auto* from = dynamic_cast<DefaultInfo*>(source);
    if (!from || typeid(*source) != typeid(DefaultInfo))
        return nullptr;
    auto* copy = new DefaultInfo(target);
    copy->WManual = from->WManual;
    copy->WFOK = from->WFOK;
    copy->WFAK = from->WFAK;
    return copy;
}

bool DefaultInfo::isEntitle(const QString& name, const QStringList& entitlements) {
    // Unlike SEHKinfo and HKFEinfo, this class has no trading entitlement to look up, so the empty
    // name is always refused.
    if (name.isEmpty())
        return false;
    if (same(name, "WStop_Price") || same(name, "WSTOP_LIMIT"))
        return entitled("OEStopL", entitlements);
    if (same(name, "WManual"))
        return true;
    if (same(name, "WFOK"))
        return entitled("OEFOK", entitlements);
    if (same(name, "WFAK"))
        return entitled("OEFAK", entitlements);
    return false;
}

QVariant DefaultInfo::GetPropValue(const QString& name) const {
    if (same(name, "WStop_Price"))
        return getStoppx();
    auto* self = const_cast<DefaultInfo*>(this);
    // Only these three names have a readable R-form. RManual and RStop_Price fall through to the
    // lookup without mirroring and give an invalid value.
    if (same(name, "RFOK") || same(name, "RFAK") || same(name, "RSTOP_LIMIT"))
        return readFlag(name,
                        {{"WFOK", &self->WFOK},
                         {"WFAK", &self->WFAK},
                         {"WSTOP_LIMIT", &self->WSTOP_LIMIT}},
                        true);
    return readFlag(name,
                    {{"WManual", &self->WManual},
                     {"WFOK", &self->WFOK},
                     {"WFAK", &self->WFAK},
                     {"WSTOP_LIMIT", &self->WSTOP_LIMIT}},
                    false);
}

// The stop price reaches the order at once; the flags wait for syncOut.
bool DefaultInfo::SetPropValue(const QString& name, const QVariant& value) {
    if (same(name, "WStop_Price")) {
        setStoppx(value.toDouble());
        return true;
    }
    return writeFlag(name, value,
                     {{"WManual", &WManual},
                      {"WFOK", &WFOK},
                      {"WFAK", &WFAK},
                      {"WSTOP_LIMIT", &WSTOP_LIMIT},
                      {"RSTOP_LIMIT", &WSTOP_LIMIT}});
}

QStringList DefaultInfo::PublishedProperties() const {
    return {"WStop_Price", "WManual", "WFOK", "WFAK", "WSTOP_LIMIT", "RFOK", "RFAK", "RSTOP_LIMIT"};
}

// --- SEHK odd-lot trade orders ---

SEHKOddLotTradeInfo::SEHKOddLotTradeInfo(TzubOrder* order) : TMarketInfoProperties(order) {}

// Broker and reference number live only in the order. This class caches nothing, which is why its
// syncIn and syncOut are empty.
QString SEHKOddLotTradeInfo::GetBroker() const {
    return order ? order->counterParty() : QString();
}
void SEHKOddLotTradeInfo::SetBroker(const QString& value) {
    if (order)
        order->setCounterParty(value);
}
QString SEHKOddLotTradeInfo::GetRefNum() const {
    return order ? order->refNo() : QString();
}
void SEHKOddLotTradeInfo::SetRefNum(const QString& value) {
    if (order)
        order->setRefNo(value);
}

// The cast is the only type check, so a derived source would be accepted too. Both values are
// written into the target order during the copy, and no syncOut is needed afterwards.
TmarketInfo* SEHKOddLotTradeInfo::deepCopy(TmarketInfo* source, TzubOrder* target) {
    auto* from = dynamic_cast<SEHKOddLotTradeInfo*>(source);
    if (!from)
        return nullptr;
    auto* copy = new SEHKOddLotTradeInfo(target);
    copy->SetRefNum(from->GetRefNum());
    copy->SetBroker(from->GetBroker());
    return copy;
}

QVariant SEHKOddLotTradeInfo::GetPropValue(const QString& name) const {
    if (same(name, "RRefNum") || same(name, "WRefNum"))
        return GetRefNum();
    if (same(name, "RBroker") || same(name, "WBroker"))
        return GetBroker();
    return {};
}

// Only the W-names can be written; the R-names read the same two values but are rejected here.
bool SEHKOddLotTradeInfo::SetPropValue(const QString& name, const QVariant& value) {
    if (same(name, "WRefNum")) {
        SetRefNum(value.toString());
        return true;
    }
    if (same(name, "WBroker")) {
        SetBroker(value.toString());
        return true;
    }
    return false;
}

QStringList SEHKOddLotTradeInfo::PublishedProperties() const {
    return {"RRefNum", "RBroker", "WRefNum", "WBroker"};
}

// The class is chosen once, from the exchange and instruction at the time of the call. If either
// changes later, the object does not adapt and a new one has to be made. A null order has an empty
// exchange here and ends up as a DefaultInfo with its flags off.
TmarketInfo* MarketInfoFactory(TzubOrder* order) {
    TmarketInfo* info = nullptr;
    const QString exchange = order ? order->exchange : QString();
    const int oddTrade = OrderFlag::OddTrade | OrderFlag::OddLot;
    if (exchange == QLatin1String("SEHK")) {
        // The combined mask is 0x20003 and all its bits must be present. An instruction of 0x20003
        // gives the odd-lot trade object, while 0x3 or 0x20001 gives an ordinary SEHKinfo.
        if ((order->instruction & oddTrade) == oddTrade)
            info = new SEHKOddLotTradeInfo(order);
        else
            info = new SEHKinfo(order);
    } else if (exchange == QLatin1String("HKFE")) {
        info = new HKFEinfo(order);
    } else {
        info = new DefaultInfo(order);
    }
    // syncIn only reads the order, so repeating it after a constructor that has already called it
    // yields the same fields.
    info->syncIn();
    return info;
}
