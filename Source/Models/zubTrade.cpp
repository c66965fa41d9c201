/*
 * Turns lines of numbered tags into trades, writes trades back as DDS images and answers views
 * that ask for columns by name. A line goes from ReadCommand through readField to one shared tag
 * table, which picks the member a tag fills. The symbol names are no part of that table: they are
 * looked up in the subscribed symbol data, and if that has nothing yet the trade registers a
 * listener under its own address. AssignName later stores both names, removes the listener and
 * fires the change event. The manual-trade subclass adds one property, worked out from two order
 * lists.
 */
#include "zubTrade.h"

#include "AttrObject.h"
#include "RecordFieldTable.h"
#include "RecordProperties.h"
#include "RecordServices.h"
#include "exchOrder.h"
#include "rtCodePage.h"
#include "rtCommaText.h"
#include "rtStringList.h"
#include "rtSysUtils.h"
#include "zubOrderBaseModel.h"

TzubTrade::TzubTrade() = default;

TzubTrade::~TzubTrade() {
    // A listener left by getengname or getchiname captures this, so it has to go before the object
    // does, or the next data for the symbol would call into freed memory. An empty name means one
    // may still be waiting; when AssignName fills both names it removes the listener itself.
    if (symbolEng().isEmpty() || symbolChi().isEmpty()) {
        TRecordServices::Instance().DeleteOnData(symbol, this);
    }
}

std::unique_ptr<TzubTrade> TzubTrade::CreateFromCommand(const QByteArray& line) {
    auto trade = std::make_unique<TzubTrade>();
    trade->ReadCommand(line);
    return trade;
}

std::unique_ptr<TzubTrade> TzubTrade::CreateFromCommand(const QString& line) {
    // Converting to ANSI bytes first lets both overloads share one parser.
    return CreateFromCommand(rt::stringToAnsi(line));
}

// Nothing is reset first, so a tag absent from the line leaves its member alone. On a new trade
// the header's defaults remain, such as side -1, which counts as neither bought nor sold quantity;
// on a reused trade the former value stays.
void TzubTrade::ReadCommand(const QByteArray& line) {
    ForEachRecordField(line, true, [this](const RecordField& field) { readField(field); });
}

void TzubTrade::updateField(const QString& tag, const QString& value) {
    int id = 0;
    if (!RecordTagToInt(tag, id)) {
        LogInvalidRecordValue(value, tag, true);
        return;
    }
    // The tag's text goes along with its number because readField names the tag in the log when
    // the value is bad.
    readField(RecordField(id, tag, value));
}

namespace {

using TradeFieldTable = TRecordFieldTable<TzubTrade>;

[[gnu::always_inline]] inline const TradeFieldTable& tradeFields() {
    // Built on the first call and shared by all trades, so a row names a member and holds nothing
    // of a single trade. A new tag needs a row here to be read and its own line in DDSImageMessage
    // to be sent; nothing ties the two together.
    static const TradeFieldTable table{
        TradeFieldTable::Own(0, ReadRecordSymbol<TzubTrade>),
        TradeFieldTable::Number(3, &TzubTrade::fillPrice),
        TradeFieldTable::Number(4, &TzubTrade::fillQty),
        TradeFieldTable::Integer(5, &TzubTrade::status),
        TradeFieldTable::Text(6, &TzubTrade::orderNo),
        TradeFieldTable::Text(7, &TzubTrade::exchNo),
        TradeFieldTable::Text(8, &TzubTrade::tradeNo),
        TradeFieldTable::Text(10, &TzubTrade::account),
        TradeFieldTable::Integer(11, &TzubTrade::side),
        TradeFieldTable::Text(13, &TzubTrade::user),
        TradeFieldTable::Text(20, &TzubTrade::exchange),
        TradeFieldTable::Text(25, &TzubTrade::remark),
        TradeFieldTable::Text(33, &TzubTrade::exeTime),
        TradeFieldTable::Integer(43, &TzubTrade::tradeType),
        TradeFieldTable::Integer(44, &TzubTrade::settleType),
        TradeFieldTable::Rare(45),
        TradeFieldTable::Integer(46, &TzubTrade::principal),
        TradeFieldTable::Integer(47, &TzubTrade::hedge),
        TradeFieldTable::Rare(78),
        TradeFieldTable::Integer(101, &TzubTrade::shortSell),
        TradeFieldTable::Rare(418),
        TradeFieldTable::Own(457, [](TzubTrade& r, const RecordField& f, bool&) {
            // The raw text is stored first because the list is split from the stored copy. Both
            // are kept: attrText gives the text as received, GetSystemRefBy searches the list.
            r.setAttrText(f.text());
            r.setAttrList(rt::splitCommaText(r.attrText()));
        }),
    };
    return table;
}

}  // namespace

void TzubTrade::readField(const RecordField& f) {
    // Starts true because a row speaks up on failure only; the 457 row, for one, never touches the
    // flag.
    bool ok = true;
    tradeFields().Store(*this, f, ok);
    if (!ok)
        LogInvalidRecordValue(f.text(), f.tagText(), true);
}

bool TzubTrade::TryImageMessage(QString& image) const {
    // The image is built inside the callback, so a field that fails to encode does so within
    // TryDDSImage, which turns it into the false result. A direct call to DDSImageMessage goes
    // without that.
    return TryDDSImage([this] { return DDSImageMessage(); }, tradeNo, image);
}

// Optional fields are left out at their default. Status 0 is not sent, and a new trade reading the
// image has 0 already; an existing trade with status 3 would keep its 3. The attributes (457) are
// not part of the image.
QString TzubTrade::DDSImageMessage() const {
    QString m;
    m.reserve(192);
    DDSAddString(m, 7, exchNo);
    DDSAddString(m, 8, tradeNo);
    DDSAddString(m, 6, orderNo);
    DDSAddString(m, 0, symbol);
    DDSAddString(m, 10, account);
    DDSAddInteger(m, 11, side);
    DDSAddString(m, 13, user);
    DDSAddDouble(m, 4, fillQty);
    DDSAddDouble(m, 3, fillPrice);
    if (status != 0)
        DDSAddInteger(m, 5, status);
    if (hedge != 0)
        DDSAddInteger(m, 47, hedge);
    if (principal != 0)
        DDSAddInteger(m, 46, principal);
    if (shortSell != 0)
        DDSAddInteger(m, 101, shortSell);
    if (!brokerId().isEmpty())
        DDSAddString(m, 45, brokerId());
    DDSAddInteger(m, 43, tradeType);
    // Tests for a positive value, so a negative one is left out as well, unlike the non-zero tests
    // above.
    if (settleType > 0)
        DDSAddInteger(m, 44, settleType);
    if (!exeTime.isEmpty())
        DDSAddString(m, 33, exeTime);
    if (!exchange.isEmpty())
        DDSAddString(m, 20, exchange);
    if (!destination().isEmpty())
        DDSAddString(m, 78, destination());
    if (!remark.isEmpty())
        DDSAddString(m, 25, remark);
    if (!runner().isEmpty())
        DDSAddString(m, 418, runner());
    // No row of tradeFields takes 502, so this mark of the record's kind fills no member when a
    // trade reads the image.
    DDSAddString(m, 502, QStringLiteral("TRADE"));
    return m;
}

QString TzubTrade::GetBuySellText() const {
    return SideText(side);
}
QString TzubTrade::RawStatus(int code) const {
    return StatusRawText(code);
}
int TzubTrade::RawStatus(const QString& text) const {
    return StatusFromRawText(text);
}
QString TzubTrade::GetSymbol() const {
    return symbol;
}

// Copies member by member: a new field has to be added here, and a new rare text to the tag list,
// or copies silently lose it.
void TzubTrade::assign(const TzubTrade& s) {
    // In rising order, as the table keeps its texts.
    m_rare.copyTags(s.m_rare, {kTextTradeDate, kTextExtra, 45, 78, 418, 457});
    exchNo = s.exchNo;
    tradeNo = s.tradeNo;
    symbol = s.symbol;
    account = s.account;
    user = s.user;
    remark = s.remark;
    exeTime = s.exeTime;
    exchange = s.exchange;
    orderNo = s.orderNo;
    extraFlag = s.extraFlag;
    fillPrice = s.fillPrice;
    fillQty = s.fillQty;
    side = s.side;
    hedge = s.hedge;
    principal = s.principal;
    shortSell = s.shortSell;
    tradeType = s.tradeType;
    settleType = s.settleType;
    status = s.status;
    // The raw 457 text came over with the rare texts, but the split list lives in its own block.
    // Without this line GetSystemRefBy would go on answering from the former attributes.
    setAttrList(rt::copyThroughCommaText(s.attrList()));
}

QString TzubTrade::statusMessage() const {
    // Trades have their own short table: a partly filled or confirmed trade is unknown.
    switch (status) {
        // Zero is also what a trade has when its line carried no tag 5, so it shows blank and not
        // as unknown. A 2, by contrast, falls through to Unkn.
        case 0:
            return {};
        case 1:
            return QStringLiteral("Pend");
        case 3:
            return QStringLiteral("Comp");
        case 4:
            return QStringLiteral("Canc");
        case 5:
            return QStringLiteral("Inac");
        case 8:
            return QStringLiteral("CPnd");
        case -1:
            return QStringLiteral("Reje");
        default:
            return QStringLiteral("Unkn");
    }
}

const QStringList& TzubTrade::attrList() const {
    // One shared empty list stands in for the missing block, so a reference can be returned either
    // way. Callers must not hold it across setAttrList, which may free the block.
    static const QStringList none;
    return m_attrList ? *m_attrList : none;
}

void TzubTrade::setAttrList(const QStringList& items) {
    // Keeps the pointer null whenever the list is empty, so a trade without attributes costs no
    // block.
    if (items.isEmpty()) {
        m_attrList.reset();
        return;
    }
    if (!m_attrList)
        m_attrList = std::make_unique<QStringList>();
    *m_attrList = items;
}

QString TzubTrade::GetSystemRefBy(const QString& name) const {
    return rt::Trim(ExtraAttrValue(attrList(), name));
}

// Tries the stored name, then the live item, then waits for data. A live name is returned without
// being stored, so it is looked up again at each call until AssignName stores it.
QString TzubTrade::getengname() {
    if (!symbolEng().isEmpty())
        return symbolEng();
    TRecordServices& services = TRecordServices::Instance();
    if (!services.HasSubscriptionManager())
        return symbolEng();
    const TRecordServices::SymbolItem live = services.symbolOf(symbol);
    if (live.has())
        return live.item->getValue(21);
    // Views may ask many times before data comes, and getchiname registers under the same key.
    // Both pass the same callback, so when one registration replaces another nothing is lost.
    services.AddOnData(symbol, this, [this] { AssignName(); });
    return symbolEng();
}

QString TzubTrade::getchiname() {
    if (!symbolChi().isEmpty())
        return symbolChi();
    TRecordServices& services = TRecordServices::Instance();
    if (!services.HasSubscriptionManager())
        return symbolChi();
    const TRecordServices::SymbolItem live = services.symbolOf(symbol);
    if (live.has()) {
        return live.item->chineseName(36);
    }
    services.AddOnData(symbol, this, [this] { AssignName(); });
    return symbolChi();
}

// Serves one registration: the listener goes even if the item still has no data, and the next call
// of a name getter then registers again. Both names are stored before FireEvent, so a view
// rereading the trade on the event finds them.
void TzubTrade::AssignName() {
    TRecordServices& services = TRecordServices::Instance();
    const TRecordServices::SymbolItem live = services.symbolOf(symbol);
    if (live.has()) {
        setSymbolChi(live.item->chineseName(36));
        setSymbolEng(live.item->getValue(21));
    }
    services.DeleteOnData(symbol, this);
    FireEvent(this);
}

bool TzubSEHKManuTrade::isBookedTrade() const {
    if (TZUBOrderBaseList* list = TZUBOrderBaseList::GetInstance()) {
        const TexchOrder* listed = list->getExchOrder(exchNo);
        // A listed exchange order without an order number does not settle the question; the
        // manual-trade list is still asked.
        if (listed && !listed->zubOrderNo.isEmpty())
            return true;
    }
    const TexchOrder* manual = TRecordServices::Instance().ManualTradeExchOrder(exchNo);
    return manual && !manual->zubOrderNo.isEmpty();
}

// Published properties

namespace {

using TradeRow = TzubTrade;

// The getters take a non-const trade because reading RSymbolEng or RSymbolChi can register a
// listener.
const TRecordPropertyTable<TradeRow>& tradeProperties() {
    static const TRecordPropertyTable<TradeRow> table{
        {"RUser", [](TradeRow& r) -> QVariant { return r.RUser(); }},
        {"RAccount", [](TradeRow& r) -> QVariant { return r.RAccount(); }},
        {"ROrder_No", [](TradeRow& r) -> QVariant { return r.ROrder_No(); }},
        {"RSymbol", [](TradeRow& r) -> QVariant { return r.RSymbol(); }},
        {"RSide", [](TradeRow& r) -> QVariant { return r.RSide(); }},
        {"RFill_Qty", [](TradeRow& r) -> QVariant { return r.RFill_Qty(); }},
        {"RFill_Price", [](TradeRow& r) -> QVariant { return r.RFill_Price(); }},
        {"RStatus", [](TradeRow& r) -> QVariant { return r.RStatus(); }},
        {"RBrokerID", [](TradeRow& r) -> QVariant { return r.RBrokerID(); }},
        {"REXE_Time", [](TradeRow& r) -> QVariant { return r.REXE_Time(); }},
        {"RRemark", [](TradeRow& r) -> QVariant { return r.RRemark(); }},
        {"RExch", [](TradeRow& r) -> QVariant { return r.RExch(); }},
        {"RSymbolEng", [](TradeRow& r) -> QVariant { return r.RSymbolEng(); }},
        {"RSymbolChi", [](TradeRow& r) -> QVariant { return r.RSymbolChi(); }},
        {"RBuyQty", [](TradeRow& r) -> QVariant { return r.RBuyQty(); }},
        {"RSellQty", [](TradeRow& r) -> QVariant { return r.RSellQty(); }},
        {"RExch_No", [](TradeRow& r) -> QVariant { return r.RExch_No(); }},
        {"RPrincipal", [](TradeRow& r) -> QVariant { return r.RPrincipal(); }},
        {"RTradeType", [](TradeRow& r) -> QVariant { return r.RTradeType(); }},
        {"RShortsell", [](TradeRow& r) -> QVariant { return r.RShortsell(); }},
        {"RHedge", [](TradeRow& r) -> QVariant { return r.RHedge(); }},
        {"RRunner", [](TradeRow& r) -> QVariant { return r.RRunner(); }},
        {"ROrderType", [](TradeRow& r) -> QVariant { return r.ROrderType(); }},
    };
    return table;
}

}  // namespace

QVariant TzubTrade::GetPropValue(const QString& name) {
    auto getter = tradeProperties().find(name);
    return getter ? getter(*this) : QVariant();
}

QStringList TzubTrade::PublishedProperties() const {
    return tradeProperties().names();
}

QVariant TzubSEHKManuTrade::GetPropValue(const QString& name) {
    // Answered ahead of the base table, which has no such row, and in any letter case. The value
    // is worked out at each call, so it follows changes in the order lists.
    if (name.compare(u"RBooked", Qt::CaseInsensitive) == 0)
        return isBookedTrade();
    return TzubTrade::GetPropValue(name);
}

QStringList TzubSEHKManuTrade::PublishedProperties() const {
    // Has to name what GetPropValue above adds, since no table links the two.
    return TzubTrade::PublishedProperties() << QStringLiteral("RBooked");
}
