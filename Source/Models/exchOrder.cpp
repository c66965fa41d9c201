/*
 * Holds one exchange order: it reads the order from a line of numbered fields, writes it back in
 * the same tag numbers, and answers questions about its fills, names and properties. Incoming
 * fields pass through readField and one shared table that maps each tag to a member, while
 * walkExchFields is the outgoing counterpart, so a new field usually touches both as well as the
 * reset and copy methods. Trades attached by addTrade feed the fill and queue calculations.
 * Missing symbol names are requested with a callback that holds this record's address, which the
 * destructor has to withdraw.
 */
#include "exchOrder.h"

#include "OrderLineTemplate.h"

#include "rtLanguageModule.h"

#include "AttrObject.h"
#include "RecordServices.h"
#include "rtCodePage.h"
#include "rtCommaText.h"
#include "rtStringList.h"
#include "rtSysUtils.h"
#include "zubContainers.h"
#include "RecordFieldTable.h"
#include "RecordProperties.h"
#include "zubTrade.h"

#include <cmath>

namespace {

QString chineseName(const TAttrObject* item) {
    // The Chinese name arrives as code page 950 bytes; the item keeps them undecoded.
    if (!item->raw36.isEmpty())
        return rt::decodeCodePage(item->raw36, 950);
    return item->getValue(36);
}

}  // namespace

TexchOrder::TexchOrder() = default;

TexchOrder::~TexchOrder() {
    // An empty name means a callback queued by getengname or getchiname may still be waiting with
    // this pointer. It is withdrawn here, or it could run on a destroyed record. Once AssignName
    // has run, it has already removed its own registration.
    if (symbolEng().isEmpty() || symbolChi().isEmpty()) {
        TRecordServices::Instance().DeleteOnData(symbol, this);
    }
}

std::unique_ptr<TexchOrder> TexchOrder::CreateFromCommand(const QByteArray& line) {
    // The result is not null even for an empty line; the fields that the line lacks simply keep
    // the values of a new record.
    auto record = std::make_unique<TexchOrder>();
    record->ReadCommand(line);
    return record;
}

std::unique_ptr<TexchOrder> TexchOrder::CreateFromCommand(const QString& line) {
    // The text is turned into ANSI bytes first, so both overloads share one parser and one set of
    // decoding rules.
    return CreateFromCommand(rt::stringToAnsi(line));
}

void TexchOrder::ReadCommand(const QByteArray& line) {
    // The record travels as an untyped pointer. It must be cast to void* from exactly TexchOrder*,
    // because the sink casts it back to that type and a pointer to another base class could have a
    // different address.
    ForEachRecordField(line, false, static_cast<void*>(this), lineFieldSink());
}

RecordFieldSink TexchOrder::lineFieldSink() const {
    return [](void* record, const RecordField& field) {
        // The qualified name calls this class's readField directly, without virtual dispatch, so
        // an override in a derived class is not reached through this sink.
        static_cast<TexchOrder*>(record)->TexchOrder::readField(field);
    };
}

void TexchOrder::updateField(const QString& tag, const QString& value) {
    int id = 0;
    // A tag that is not a number is logged and dropped, leaving the record as it was. A valid one
    // takes the same route as a field from a line, including the handling of unreadable values.
    if (!RecordTagToInt(tag, id)) {
        LogInvalidRecordValue(value, tag, false);
        return;
    }
    readField(RecordField(id, tag, value));
}

namespace {

using ExchFieldTable = TRecordFieldTable<TexchOrder>;

[[gnu::always_inline]] inline const ExchFieldTable& exchFields() {
    // Built on the first call and shared by all records, since it holds member pointers and
    // functions but no order data. Tag 4, for example, stores into qty and tag 6 into zubOrderNo.
    // Rare entries name no member, and Own entries supply their own code where a plain member is
    // not enough.
    static const ExchFieldTable table{
        ExchFieldTable::Own(0, ReadRecordSymbol<TexchOrder>),
        ExchFieldTable::Number(3, &TexchOrder::price),
        ExchFieldTable::Number(4, &TexchOrder::qty),
        ExchFieldTable::Integer(5, &TexchOrder::status),
        ExchFieldTable::Text(6, &TexchOrder::zubOrderNo),
        ExchFieldTable::Text(7, &TexchOrder::orderNo),
        ExchFieldTable::Text(10, &TexchOrder::account),
        ExchFieldTable::Integer(11, &TexchOrder::side),
        ExchFieldTable::Integer(12, &TexchOrder::openClose),
        ExchFieldTable::Text(13, &TexchOrder::user),
        ExchFieldTable::Rare(15),
        ExchFieldTable::Text(20, &TexchOrder::exchange),
        ExchFieldTable::Text(25, &TexchOrder::message),
        ExchFieldTable::Text(33, &TexchOrder::orderTime),
        ExchFieldTable::Number(34, &TexchOrder::fillQty),
        ExchFieldTable::Integer(35, &TexchOrder::tag35),
        ExchFieldTable::Integer(39, &TexchOrder::errorCode),
        ExchFieldTable::Integer(40, &TexchOrder::instruction),
        ExchFieldTable::Number(41, &TexchOrder::price1),
        ExchFieldTable::Number(42, &TexchOrder::price2),
        ExchFieldTable::Integer(43, &TexchOrder::tradeType),
        ExchFieldTable::Integer(44, &TexchOrder::settleType),
        ExchFieldTable::Rare(45),
        ExchFieldTable::Integer(46, &TexchOrder::origin),
        ExchFieldTable::Integer(47, &TexchOrder::hedge),
        ExchFieldTable::Integer(48, &TexchOrder::tag48),
        ExchFieldTable::Text(74, &TexchOrder::userRef),
        ExchFieldTable::Rare(78),
        ExchFieldTable::Integer(101, &TexchOrder::shortSell),
        ExchFieldTable::Rare(191),
        ExchFieldTable::Rare(418),
        ExchFieldTable::Rare(457),
        ExchFieldTable::Integer(464, &TexchOrder::rejectCode),
        ExchFieldTable::Integer(489, &TexchOrder::flags1),
        ExchFieldTable::Integer(490, &TexchOrder::flags2),
        ExchFieldTable::Integer(491, &TexchOrder::flags3),
        ExchFieldTable::Integer(492, &TexchOrder::flags4),
        ExchFieldTable::Own(493, [](TexchOrder& r, const RecordField& f, bool& ok) {
            // This price is reached through a setter instead of a member pointer, so the entry
            // needs a function of its own. The conversion reports failure through ok, which
            // readField checks.
            r.setPrice3(f.number(ok));
        }),
        ExchFieldTable::Own(494, [](TexchOrder& r, const RecordField& f, bool& ok) {
            r.setPrice4(f.number(ok));
        }),
        ExchFieldTable::Text(501, &TexchOrder::createTime),
        ExchFieldTable::Rare(632),
        ExchFieldTable::Rare(1119),
        ExchFieldTable::Rare(2020),
        ExchFieldTable::Own(487, [](TexchOrder& r, const RecordField& f, bool&) {
            f.splitInto(&r.extraAttrs, QStringLiteral(","));
        }),
        ExchFieldTable::Own(1105, 1108, [](TexchOrder& r, const RecordField& f, bool& ok) {
            // One entry serves the whole range 1105 to 1108, and the offset picks the slot: tag
            // 1107 goes to index 2. The loops elsewhere over four slots rely on the same range.
            r.setTag1105(f.tag() - 1105, f.number(ok));
        }),
    };
    return table;
}

}  // namespace

const TRecordFieldTable<TexchOrder>& TexchOrder::exchFieldTable() {
    return exchFields();
}

void TexchOrder::readField(const RecordField& field) {
    // Starts as true and is cleared by a conversion that fails, so a tag whose handler does not
    // touch it counts as read.
    bool ok = true;
    exchFields().Store(*this, field, ok);
    if (!ok) {
        LogInvalidRecordValue(field.text(), field.tagText(), false);
        noteUnreadable(field);
    }
}

void TexchOrder::noteUnreadable(const RecordField& field) {
    const int tag = field.tag();
    // Of the unreadable values, just the price, quantity, filled quantity and tags 41 and 42 are
    // remembered; a bad value in another tag is logged by readField and then forgotten.
    if (tag != 3 && tag != 4 && tag != 34 && tag != 41 && tag != 42)
        return;
    // Allocated at the first bad figure, so an ordinary order carries no more than an empty
    // pointer.
    if (!m_unread)
        m_unread = std::make_unique<UnreadableFigures>();
    // Each bad text is kept, but its tag is listed once: if tag 4 arrives as "abc" and then as
    // "xyz", figures holds two entries and noValue holds a single 4.
    m_unread->figures.append({tag, field.text()});
    if (!m_unread->noValue.contains(tag))
        m_unread->noValue.append(tag);
}

const QList<QPair<int, QString>>& TexchOrder::unreadableFigures() const {
    // A shared empty list lets the method return a reference without allocating anything for the
    // record. A reference to the record's own list stays valid only until setUnreadableFigures
    // frees it, so it should not be kept.
    static const QList<QPair<int, QString>> none;
    return m_unread ? m_unread->figures : none;
}

const QList<int>& TexchOrder::noValueTags() const {
    static const QList<int> none;
    return m_unread ? m_unread->noValue : none;
}

void TexchOrder::setUnreadableFigures(const QList<QPair<int, QString>>& figures,
                                      const QList<int>& noValue) {
    // Two empty lists release the storage, returning the record to the state of one that had no
    // bad figures. Otherwise both lists are replaced, not extended.
    if (figures.isEmpty() && noValue.isEmpty()) {
        m_unread.reset();
        return;
    }
    if (!m_unread)
        m_unread = std::make_unique<UnreadableFigures>();
    m_unread->figures = figures;
    m_unread->noValue = noValue;
}

QString TexchOrder::UnreadableFiguresText() const {
    QStringList parts;
    for (const auto& [tag, text] : unreadableFigures()) {
        // Tag 42 falls through to the last name, which works because noteUnreadable admits no tags
        // beyond these five. A sixth tag needs its own branch here, or it would be shown as "Avg
        // Price". Tag 4 with the text "abc" gives "Qty [abc]" before translation.
        const char* name = tag == 3    ? "Price"
                           : tag == 4  ? "Qty"
                           : tag == 34 ? "Filled Qty"
                           : tag == 41 ? "Stop Price"
                                       : "Avg Price";
        parts << rt::moduleText(QString::fromLatin1(name)) + QStringLiteral(" [") + text +
                     QLatin1Char(']');
    }
    return parts.join(QStringLiteral(", "));
}

// The order of the fields and the conditions for leaving one out are defined here once, so every
// sink sees the same sequence for the same record. Symbol, quantity, price, filled quantity, tag
// 35 and the closing tag 502 are passed unconditionally; the others are skipped at their unset
// values.
template <class Sink>
void TexchOrder::walkExchFields(Sink& m) const {
    if (!zubOrderNo.isEmpty())
        m.text(6, zubOrderNo);
    if (!orderNo.isEmpty())
        m.text(7, orderNo);
    m.text(0, symbol);
    if (!account.isEmpty())
        m.text(10, account);
    // Unset is -1 here, so a side of 0 is a real value and is written, unlike the fields below
    // that treat 0 as unset.
    if (side >= 0)
        m.integer(11, side);
    if (!user.isEmpty())
        m.text(13, user);
    m.number(4, qty);
    m.number(3, price);
    if (!refNo().isEmpty())
        m.text(15, refNo());
    if (status != 0)
        m.integer(5, status);
    if (errorCode != 0)
        m.integer(39, errorCode);
    if (rejectCode != 0)
        m.integer(464, rejectCode);
    if (!orderTime.isEmpty())
        m.text(33, orderTime);
    if (!createTime.isEmpty())
        m.text(501, createTime);
    if (!message.isEmpty())
        m.text(25, message);
    m.number(34, fillQty);
    m.integer(35, tag35);
    // Tag 48 is tied to the status, not to its own value: with status 4 it is written even when 0,
    // and with another status it is left out even when set.
    if (status == 4)
        m.integer(48, tag48);
    if (instruction != 0)
        m.integer(40, instruction);
    if (flags1 != 0)
        m.integer(489, flags1);
    if (flags2 != 0)
        m.integer(490, flags2);
    if (flags3 != 0)
        m.integer(491, flags3);
    if (flags4 != 0)
        m.integer(492, flags4);
    if (price1 != 0)
        m.number(41, price1);
    if (price2 != 0)
        m.number(42, price2);
    if (price3() != 0)
        m.number(493, price3());
    if (price4() != 0)
        m.number(494, price4());
    // Both 0 and negative values count as unset for this field.
    if (openClose > 0)
        m.integer(12, openClose);
    if (hedge != 0)
        m.integer(47, hedge);
    if (origin != 0)
        m.integer(46, origin);
    if (shortSell != 0)
        m.integer(101, shortSell);
    if (!counterParty().isEmpty())
        m.text(45, counterParty());
    if (!exchange.isEmpty())
        m.text(20, exchange);
    if (!destination().isEmpty())
        m.text(78, destination());
    for (int i = 0; i < 4; ++i) {
        if (tag1105(i) != 0)
            m.number(1105 + i, tag1105(i));
    }
    // For this field and the next, 0 is a value to be sent and a negative number means unset.
    // resetExch puts 0 in both, so a reset record still writes them.
    if (settleType >= 0)
        m.integer(44, settleType);
    if (tradeType >= 0)
        m.integer(43, tradeType);
    if (!userRef.isEmpty())
        m.text(74, userRef);
    if (!runner().isEmpty())
        m.text(418, runner());
    if (!riskCtrlLevel().isEmpty())
        m.text(2020, riskCtrlLevel());
    if (!extraAttrs.isEmpty())
        m.commaText(487, extraAttrs);
    if (!shortSessionId().isEmpty())
        m.text(191, shortSessionId());
    if (!gateway().isEmpty())
        m.text(632, gateway());
    if (!systemRef().isEmpty())
        m.text(457, systemRef());
    m.text(502, QStringLiteral("TRADE"));
}

// The template's body is in this source file, so other source files can link to no more than the
// sinks instantiated here. A new kind of sink needs its own line.
template void TexchOrder::walkExchFields(TOrderLineTemplate::Writer&) const;
template void TexchOrder::walkExchFields(TOrderLineTemplate::Recorder&) const;
template void TexchOrder::walkExchFields(TOrderLineTemplate::Matcher&) const;

void TexchOrder::writeExchPart(QString& m) const {
    TOrderLineTemplate::Writer writer{m};
    walkExchFields(writer);
}

bool TexchOrder::TryImageMessage(QString& image) const {
    // The order is identified by zubOrderNo, or by orderNo while the first is still empty. The
    // message is built inside the lambda, so TryDDSImage controls when that work is done.
    return TryDDSImage([this] { return DDSImageMessage(); },
                       zubOrderNo.isEmpty() ? orderNo : zubOrderNo, image);
}

QString TexchOrder::DDSImageMessage() const {
    QString m;
    // Room for a typical line avoids repeated reallocation while fields are appended; a longer
    // message still grows as needed.
    m.reserve(256);
    writeExchPart(m);
    return m;
}

QString TexchOrder::statusMessage() const {
    QString key;
    // One call yields both the built-in text and the key for the translated one. The lookup also
    // depends on the exchange, and an empty answer falls back to the built-in text.
    QString text = StatusDisplayText(status, &key);
    TRecordServices& services = TRecordServices::Instance();
    const QString localised = services.StatusString(key, exchange, services.Language());
    return localised.isEmpty() ? text : localised;
}

void TexchOrder::resetExch() {
    zubOrderNo.clear();
    orderNo.clear();
    symbol.clear();
    account.clear();
    user.clear();
    // Rarely used fields live in a tagged store, and this clears the tags listed in
    // kExchResetTags. A new rare field stays set across a reset unless its tag is in that list.
    m_rare.clearTags(kExchResetTags);
    price = qty = 0;
    price1 = price2 = 0;
    setPrice3(0);
    setPrice4(0);
    for (int i = 0; i < 4; ++i)
        setTag1105(i, 0);
    // Back to the unset value, which keeps walkExchFields from writing a side for an empty record.
    side = -1;
    status = instruction = flags1 = flags2 = flags3 = flags4 = 0;
    hedge = origin = shortSell = 0;
    message.clear();
    fillQty = 0;
    tag35 = tag48 = 0;
    orderTime.clear();
    createTime.clear();
    openClose = errorCode = rejectCode = 0;
    tradeType = settleType = 0;
    exchange.clear();
    m_trades.reset();
    userRef.clear();
    extraAttrs.clear();
    previousStatus = 0;
}

void TexchOrder::reset() {
    resetExch();
}

// Clears the trade list and previousStatus, which assign leaves untouched, so that a record reused
// as a copy does not keep them from its former order.
void TexchOrder::resetUncopied() {
    m_trades.reset();
    previousStatus = 0;
}

QString TexchOrder::GetBuySellText() const {
    return SideText(side);
}

QString TexchOrder::GetRemark() {
    return message;
}

QString TexchOrder::RawStatus(int code) const {
    return StatusRawText(code);
}

int TexchOrder::RawStatus(const QString& text) const {
    return StatusFromRawText(text);
}

// Adds up the attached trades that have status 3 and the order's own side. The order's fillQty
// field is not consulted, so an order without a trade list gives 0 whatever that field says.
TQuantity TexchOrder::CalculateFillQty() const {
    if (!m_trades)
        return 0;
    double sum = 0;
    QString countedSymbol;
    bool first = true;
    for (int i = 0; i < m_trades->Count(); ++i) {
        auto* trade = static_cast<TzubTrade*>(m_trades->GetByIndex(i));
        if (trade->status != 3 || trade->side != side)
            continue;
        // The first matching trade decides which symbol is counted. A spread reports trades for
        // each leg, and adding them all would count it more than once: 10 of leg A and 10 of leg B
        // give 10, not 20.
        if (first) {
            countedSymbol = trade->symbol;
            first = false;
        } else if (trade->symbol != countedSymbol) {
            continue;
        }
        sum += trade->fillQty;
    }
    if (first || !symbol.contains(QLatin1Char('/')))
        return sum;

    // A spread fills in units of its legs: the traded leg's quantity over its ratio.
    TRecordServices& services = TRecordServices::Instance();
    if (!services.HasSubscriptionManager())
        return sum;
    const TRecordServices::SymbolItem spread = services.SymbolOfStatic(symbol);
    // From here on, whatever prevents finding a usable ratio, such as a missing item, an empty
    // field 543 or an unknown leg, returns the undivided sum instead of an error.
    if (!spread.item || (spread.state != 1 && spread.state != 3))
        return sum;
    const QString ratiosText = spread.item->getValue(543);
    if (ratiosText.isEmpty())
        return sum;
    // Legs and ratios are matched by position, so empty parts must be kept: dropping one would
    // shift the later legs onto the wrong ratio.
    const QStringList legs = symbol.split(QLatin1Char('/'));
    const QStringList ratios = ratiosText.split(QLatin1Char(':'));
    // An exact match is tried first because containment can pick a wrong leg: for legs AB and ABC
    // and a trade in ABC, it would stop at AB, while indexOf finds position 1.
    int leg = legs.indexOf(countedSymbol);
    if (leg < 0) {
        for (int i = 0; i < legs.size(); ++i) {
            // A leg may be written shorter than the traded symbol, so containment is accepted
            // next. Empty legs are skipped because every string contains the empty string.
            if (!legs[i].isEmpty() && countedSymbol.contains(legs[i])) {
                leg = i;
                break;
            }
        }
    }
    if (leg < 0 || leg >= ratios.size())
        return sum;
    int ratio = 0;
    // Zero is refused because the sum is divided by it below.
    if (!rt::TryStrToInt(rt::Trim(ratios[leg]), ratio) || ratio == 0)
        return sum;
    // The sign of the ratio is ignored and a part of a spread does not count: 7 traded at a ratio
    // of -2 gives 3.5, returned as 3.
    return std::trunc(sum / std::abs(ratio));
}

TQuantity TexchOrder::CalculateQueuQty() const {
    // Fills past the quantity leave nothing in queue, never less.
    if (status == 1 || status == 2 || status == 8)
        return qMax(0.0, qty - CalculateFillQty());
    // In any other status nothing is considered queued, even when the fills do not reach the
    // quantity.
    return 0;
}

int TexchOrder::statusNumber() const {
    return status;
}

double TexchOrder::GetDonePercent() const {
    return 0;
}

void TexchOrder::NotifierUpdate() {
    FireEvent(this);
}

QString TexchOrder::GetSymbol() const {
    return symbol;
}

// Copies the order's values but not its trade lists, its unreadable figures or previousStatus;
// those of this record stay in place. A new member has to be added here by hand.
void TexchOrder::assign(const TexchOrder& s) {
    zubOrderNo = s.zubOrderNo;
    orderNo = s.orderNo;
    // Which rare fields follow the copy is decided by kExchCopiedTags, a separate list from the
    // one used for resets.
    m_rare.copyTags(s.m_rare, kExchCopiedTags);
    symbol = s.symbol;
    account = s.account;
    user = s.user;
    price = s.price;
    qty = s.qty;
    for (int i = 0; i < 4; ++i)
        setTag1105(i, s.tag1105(i));
    side = s.side;
    status = s.status;
    instruction = s.instruction;
    flags1 = s.flags1;
    flags2 = s.flags2;
    flags3 = s.flags3;
    flags4 = s.flags4;
    hedge = s.hedge;
    origin = s.origin;
    shortSell = s.shortSell;
    message = s.message;
    fillQty = s.fillQty;
    tag35 = s.tag35;
    tag48 = s.tag48;
    orderTime = s.orderTime;
    createTime = s.createTime;
    price1 = s.price1;
    price2 = s.price2;
    setPrice3(s.price3());
    setPrice4(s.price4());
    openClose = s.openClose;
    errorCode = s.errorCode;
    rejectCode = s.rejectCode;
    exchange = s.exchange;
    settleType = s.settleType;
    tradeType = s.tradeType;
    userRef = s.userRef;
    // By comma text, as the list has always been copied.
    extraAttrs = rt::copyThroughCommaText(s.extraAttrs);
}

// Presents a trade as if it were an order, for code that works with order records. Values that a
// trade does not supply, such as the order number in zubOrderNo, the trigger prices and the flags,
// are emptied so that nothing of the previous order shows through.
void TexchOrder::assign(const TzubTrade& t) {
    zubOrderNo.clear();
    setRefNo(QString());
    orderNo = t.exchNo;
    symbol = t.symbol;
    account = t.account;
    user = t.user;
    // The trade's fill becomes the order's main figures: 5 filled at 20.5 gives qty 5 and price
    // 20.5, with fillQty set to 0 below.
    price = t.fillPrice;
    qty = t.fillQty;
    side = t.side;
    status = t.status;
    instruction = flags1 = flags2 = flags3 = flags4 = 0;
    hedge = t.hedge;
    origin = t.principal;
    shortSell = t.shortSell;
    setCounterParty(t.brokerId());
    message = t.remark;
    fillQty = 0;
    tag35 = tag48 = 0;
    orderTime = t.exeTime;
    // A trade has one time, so it serves as both the order time and the time of the last change.
    setLastModTime(t.exeTime);
    createTime.clear();
    setOrderDate(QString());
    price1 = price2 = 0;
    setPrice3(0);
    setPrice4(0);
    openClose = errorCode = 0;
    for (int i = 0; i < 4; ++i)
        setTag1105(i, 0);
    exchange = t.exchange;
    setDestination(t.destination());
    settleType = t.settleType;
    tradeType = t.tradeType;
    setRunner(t.runner());
}

TzubTrade* TexchOrder::addTrade(TzubTrade* trade) {
    if (!m_trades)
        m_trades = std::make_unique<TElHashList>();
    // One search: the trade the number held, or nullptr once this one is listed.
    if (auto* listed = static_cast<TzubTrade*>(m_trades->AddItemOrGet(trade->tradeNo, trade))) {
        // When the number is already listed, the older object stays in the list and takes over the
        // new values, so pointers to it remain good. The same object added again needs no copy.
        // The return value is the caller's own pointer, which in the first case is not the listed
        // one.
        if (listed != trade)
            listed->assign(*trade);
    }
    return trade;
}

void TexchOrder::addCMPTrade(TzubTrade* trade) {
    // Every report of the feed counts, so a number seen twice is kept twice.
    if (!m_cmpTrades)
        m_cmpTrades = std::make_unique<QList<TzubTrade*>>();
    m_cmpTrades->append(trade);
}

// Matches by address and removes every occurrence, since addCMPTrade may have listed the same
// trade more than once. The trade itself is not deleted.
void TexchOrder::removeCMPTrade(const TzubTrade* trade) {
    if (m_cmpTrades)
        m_cmpTrades->removeAll(trade);
}

const QList<TzubTrade*>& TexchOrder::cmpTradeList() const {
    static const QList<TzubTrade*> none;
    return m_cmpTrades ? *m_cmpTrades : none;
}

QString TexchOrder::GetOrderOptionInfo() const {
    QString text;
    const int kind = OrderKind(instruction);
    // A price under the small tolerance counts as zero and selects AO; a real price selects ALO.
    if (instruction & 0x200)
        text += price < 0.0000001 ? "AO;" : "ALO;";
    if ((instruction & 0x800) || kind == 4) {
        const char* pattern = (instruction & 0x800000)    ? "STU@%.3f;"
                              : (instruction & 0x1000000) ? "STD@%.3f;"
                                                          : "STP@%.3f;";
        text += rt::Format(QString::fromLatin1(pattern), {double(price1)});
    }
    switch (origin) {
        case 12:
            text += "House;";
            break;
        case 13:
            text += "RT;";
            break;
        case 1:
            text += "Speculation;";
            break;
        case 2:
            text += "Arbitrage;";
            break;
        case 3:
            text += "Hedge;";
            break;
        default:
            break;
    }
    if (instruction & 0x100)
        text += "FOK;";
    if (instruction & 0x80)
        text += "FAK;";
    if (kind == 4)
        text += "AON;";
    if (!userRef.isEmpty())
        text += userRef;
    if (kind == 3)
        text += "Odd;";
    return text;
}

// Returns the stored name, else the one from the live symbol item, else an empty text while a
// callback waits for the data. A name read from the live item is returned without being stored;
// storing is left to AssignName.
QString TexchOrder::getengname() {
    if (!symbolEng().isEmpty())
        return symbolEng();
    TRecordServices& services = TRecordServices::Instance();
    if (!services.HasSubscriptionManager())
        return symbolEng();
    const TRecordServices::SymbolItem live = services.symbolOf(symbol);
    if (live.has())
        return live.item->getValue(21);
    // The callback captures this record, so the registration must be removed before the record
    // dies; AssignName and the destructor do so. It fills both names and the currency, whichever
    // getter asked.
    services.AddOnData(symbol, this, [this] { AssignName(); });
    return symbolEng();
}

QString TexchOrder::getchiname() {
    if (!symbolChi().isEmpty())
        return symbolChi();
    TRecordServices& services = TRecordServices::Instance();
    if (!services.HasSubscriptionManager())
        return symbolChi();
    const TRecordServices::SymbolItem live = services.symbolOf(symbol);
    if (live.has())
        return chineseName(live.item);
    services.AddOnData(symbol, this, [this] { AssignName(); });
    return symbolChi();
}

void TexchOrder::AssignName() {
    TRecordServices& services = TRecordServices::Instance();
    const TRecordServices::SymbolItem live = services.symbolOf(symbol);
    // Without a live item the names stay as they are, but the registration below is still removed,
    // so a later call to a name getter can queue a new one.
    if (live.has()) {
        setSymbolChi(chineseName(live.item));
        setSymbolEng(live.item->getValue(21));
        setSymbolCurrency(live.item->getValue(23));
    }
    services.DeleteOnData(symbol, this);
    // Comes after the names are stored, so that listeners reading the record in response see the
    // new values.
    NotifierUpdate();
}

bool IsFMSOrder(const TexchOrder* record) {
    return record && (record->flags3 & 0x200);
}

bool IsFMSCombParentOrder(const TexchOrder* record) {
    // Both bits are required: flags3 of 0x210 qualifies, while 0x10 alone does not. A null record
    // gives false through the first test.
    return IsFMSOrder(record) && (record->flags3 & 0x10);
}

// Published properties

namespace {

using R = TexchOrder;

// Maps property names to getters that need no knowledge of the caller. GetPropValue and
// PublishedProperties both use this table, so a row added here is readable and listed at once, but
// writing it needs a branch in SetPropValue as well.
const TRecordPropertyTable<R>& exchProperties() {
    static const TRecordPropertyTable<R> table{
        {"WAccount", [](R& r) -> QVariant { return r.WAccount(); }},
        {"WSymbol", [](R& r) -> QVariant { return r.WSymbol(); }},
        {"WPrice", [](R& r) -> QVariant { return r.WPrice(); }},
        {"WQuantity", [](R& r) -> QVariant { return r.WQuantity(); }},
        {"WOrder_Side", [](R& r) -> QVariant { return r.WOrder_Side(); }},
        {"CPrice", [](R& r) -> QVariant { return r.CPrice(); }},
        {"CQuantity", [](R& r) -> QVariant { return r.CQuantity(); }},
        {"RUser", [](R& r) -> QVariant { return r.RUser(); }},
        {"RAccount", [](R& r) -> QVariant { return r.RAccount(); }},
        {"ROrder_No", [](R& r) -> QVariant { return r.ROrder_No(); }},
        {"RSymbol", [](R& r) -> QVariant { return r.RSymbol(); }},
        {"RSide", [](R& r) -> QVariant { return r.RSide(); }},
        {"RQty", [](R& r) -> QVariant { return r.RQty(); }},
        {"RPrice", [](R& r) -> QVariant { return r.RPrice(); }},
        {"RStatus", [](R& r) -> QVariant { return r.RStatus(); }},
        {"ROrder_Time", [](R& r) -> QVariant { return r.ROrder_Time(); }},
        {"RRemark", [](R& r) -> QVariant { return r.RRemark(); }},
        {"RExch", [](R& r) -> QVariant { return r.RExch(); }},
        {"RQueu_Qty", [](R& r) -> QVariant { return r.RQueu_Qty(); }},
        {"RSymbolEng", [](R& r) -> QVariant { return r.RSymbolEng(); }},
        {"RSymbolChi", [](R& r) -> QVariant { return r.RSymbolChi(); }},
        {"RBrokerID", [](R& r) -> QVariant { return r.RBrokerID(); }},
        {"Rref_no", [](R& r) -> QVariant { return r.Rref_no(); }},
        {"RBuyQty", [](R& r) -> QVariant { return r.RBuyQty(); }},
        {"RSellQty", [](R& r) -> QVariant { return r.RSellQty(); }},
        {"RBuyQueuQty", [](R& r) -> QVariant { return r.RBuyQueuQty(); }},
        {"RSellQueuQty", [](R& r) -> QVariant { return r.RSellQueuQty(); }},
        {"ROrderOptionInfo", [](R& r) -> QVariant { return r.ROrderOptionInfo(); }},
        {"RZubOrder_No", [](R& r) -> QVariant { return r.RZubOrder_No(); }},
        {"RCounterParty", [](R& r) -> QVariant { return r.RCounterParty(); }},
        {"RUser_Ref", [](R& r) -> QVariant { return r.RUser_Ref(); }},
        {"RRunner", [](R& r) -> QVariant { return r.RRunner(); }},
        {"RriskCtrlLevel", [](R& r) -> QVariant { return r.RriskCtrlLevel(); }},
        {"RLast_MOD_Time", [](R& r) -> QVariant { return r.RLast_MOD_Time(); }},
        {"RGateway", [](R& r) -> QVariant { return r.RGateway(); }},
        {"ROrderType", [](R& r) -> QVariant { return r.ROrderType(); }},
        {"RDonePercent", [](R& r) -> QVariant { return r.RDonePercent(); }},
    };
    return table;
}

}  // namespace

QVariant TexchOrder::GetPropValue(const QString& name) {
    auto getter = exchProperties().find(name);
    // An unknown name gives an invalid QVariant, which a caller can tell apart from an empty text
    // or 0.
    return getter ? getter(*this) : QVariant();
}

QStringList TexchOrder::PublishedProperties() const {
    return exchProperties().names();
}

// Accepts a few W and C names in any letter case; the R names are read-only and return false. The
// new value is checked before it is stored, so a refused one leaves the record unchanged. No
// listener is told; a caller that needs that calls NotifierUpdate.
bool TexchOrder::SetPropValue(const QString& name, const QVariant& value) {
    if (!value.isValid())
        return false;
    const QString key = name.toLower();
    bool ok = true;
    if (key == u"waccount" || key == u"wsymbol") {
        if (!value.canConvert<QString>())
            return false;
        (key == u"waccount" ? account : symbol) = value.toString();
        return true;
    }
    // The W and C names share the same members, so setting CPrice also changes what WPrice stands
    // for. The ending of the name picks the member: "cquantity" does not end in "price" and
    // therefore goes to qty.
    if (key == u"wprice" || key == u"cprice" || key == u"wquantity" || key == u"cquantity") {
        const double number = value.toDouble(&ok);
        if (!ok)
            return false;
        (key.endsWith(u"price") ? price : qty) = number;
        return true;
    }
    if (key == u"worder_side") {
        const int number = value.toInt(&ok);
        if (!ok)
            return false;
        side = number;
        return true;
    }
    return false;
}
