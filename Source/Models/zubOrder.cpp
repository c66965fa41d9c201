/*
 * Turns server lines into orders and orders back into lines, and works out the figures shown for
 * an order from its linked records. readField stores each tag through the exchange-order table or
 * the order's own, and walkLineFields gives the fields back to whichever sink is passed in. Child
 * orders and exchange orders hang on the order as plain pointers, and the queue, average and
 * availability methods walk them. fillQty, avgPrice and turnover are stored, so calAveragePrice
 * has to run after trades change; queue quantity and display status are worked out at each call.
 */
#include "zubOrder.h"

#include "OrderLineTemplate.h"

#include "OrderConfirmations.h"
#include "rtLanguageModule.h"
#include "OrderReconcile.h"

#include "RecordFieldTable.h"
#include "RecordProperties.h"
#include "RecordServices.h"
#include "rtCodePage.h"
#include "rtCommaText.h"
#include "rtStringList.h"
#include "rtSysUtils.h"
#include "zubContainers.h"
#include "zubTrade.h"

namespace {

bool isFinal(int status) {
    return status == 3 || status == 4 || status == 7 || status == -1;
}

// Splits at #: "a#cd#u-1#x" gives a, cd and u-1#x for parts 0, 1 and 2, while "act" gives act and
// two empty texts. Splitting an empty text still yields one empty element, so the first part can
// be taken without a check.
QString bbPart(const QString& value, int part) {
    const QStringList parts = value.split(QLatin1Char('#'));
    if (part == 0)
        return parts.first();
    if (part == 1)
        return parts.size() > 1 ? parts[1] : QString();
    if (parts.size() < 3)
        return {};
    // Everything after the second "#".
    return value.section(QLatin1Char('#'), 2);
}

}  // namespace

TzubOrder::TzubOrder() = default;

TzubOrder::~TzubOrder() = default;

// Reads the line before asking for market rules, so the maker sees an order whose fields are
// filled. When no maker is installed the order gets no rules of its own here.
std::unique_ptr<TzubOrder> TzubOrder::CreateFromCommand(const QByteArray& line) {
    auto order = std::make_unique<TzubOrder>();
    order->ReadCommand(line);
    if (const auto& maker = MarketInfoMaker())
        order->SetOwnMarketInfo(maker(order.get()));
    return order;
}

std::function<TmarketInfo*(TzubOrder* order)>& TzubOrder::MarketInfoMaker() {
    static std::function<TmarketInfo*(TzubOrder*)> maker;
    return maker;
}

// m_ownMarket owns the object and mktinfo is the pointer the order works with, so the two are set
// together. The object owned before is deleted here, and a pointer to it kept elsewhere becomes
// invalid.
void TzubOrder::SetOwnMarketInfo(TmarketInfo* info) {
    m_ownMarket.reset(info);
    mktinfo = info;
}

std::unique_ptr<TzubOrder> TzubOrder::CreateFromCommand(const QString& line) {
    return CreateFromCommand(rt::stringToAnsi(line));
}

namespace {

using OrderFieldTable = TRecordFieldTable<TzubOrder>;

// The order's own tags; the exchange-order table is read first.
[[gnu::always_inline]] inline const OrderFieldTable& orderFields() {
    // Built once, on first use. Integer, Number and Text entries name a member to write to, while
    // Own entries run code because the value goes through a setter or, for tag 1304, has to be
    // split into a list.
    static const OrderFieldTable table{
        OrderFieldTable::Integer(22, &TzubOrder::tag22),
        OrderFieldTable::Text(23, &TzubOrder::currency),
        OrderFieldTable::Number(42, &TzubOrder::avgPrice),
        OrderFieldTable::Own(70, [](TzubOrder& r, const RecordField& f, bool& ok) {
            r.setCreditChange(f.number(ok));
        }),
        OrderFieldTable::Own(71, [](TzubOrder& r, const RecordField& f, bool& ok) {
            r.setTag71(f.number(ok));
        }),
        OrderFieldTable::Own(95, [](TzubOrder& r, const RecordField& f, bool& ok) {
            r.setNetProceeds(f.number(ok));
        }),
        OrderFieldTable::Rare(100),
        OrderFieldTable::Number(122, &TzubOrder::serverQueueQty),
        OrderFieldTable::Rare(187),
        OrderFieldTable::Rare(188),
        OrderFieldTable::Text(400, &TzubOrder::orderSource),
        OrderFieldTable::Number(401, &TzubOrder::workingQty),
        OrderFieldTable::Rare(402),
        OrderFieldTable::Rare(403),
        OrderFieldTable::Rare(404),
        OrderFieldTable::Rare(405),
        OrderFieldTable::Rare(407),
        OrderFieldTable::Rare(421),
        OrderFieldTable::Rare(422),
        OrderFieldTable::Rare(423),
        OrderFieldTable::Rare(428),
        OrderFieldTable::Rare(440),
        OrderFieldTable::Integer(442, &TzubOrder::statusFlags),
        OrderFieldTable::Rare(455),
        OrderFieldTable::Rare(456),
        OrderFieldTable::Rare(458),
        OrderFieldTable::Own(459, [](TzubOrder& r, const RecordField& f, bool& ok) {
            r.setApprovalChange(f.number(ok));
        }),
        OrderFieldTable::Rare(460),
        OrderFieldTable::Rare(462),
        OrderFieldTable::Rare(463),
        OrderFieldTable::Rare(485),
        OrderFieldTable::Rare(486),
        OrderFieldTable::Rare(488),
        OrderFieldTable::Rare(495),
        OrderFieldTable::Number(503, &TzubOrder::held),
        OrderFieldTable::Rare(530),
        OrderFieldTable::Rare(1000),
        OrderFieldTable::Integer(1109, &TzubOrder::tag1109),
        OrderFieldTable::Rare(1113),
        OrderFieldTable::Integer(1116, &TzubOrder::reqStatus),
        OrderFieldTable::Number(1117, &TzubOrder::amount),
        OrderFieldTable::Own(1304, [](TzubOrder& r, const RecordField& f, bool&) {
            r.gtcOriginal = rt::splitCommaText(f.text());
        }),
        OrderFieldTable::Rare(3410, 3418),
    };
    return table;
}

}  // namespace

// Handles one field of a line. Tag 23 is unknown to the exchange table, so the order's table
// stores it as the currency; tag 42 is offered to both and sets two fields. A value the exchange
// table cannot convert is logged and noted, and reading goes on.
void TzubOrder::readField(const RecordField& f) {
    // The exchange part's table is stored through here, inlined, rather than through a call
    // into the exchange order for every field.
    static const TRecordFieldTable<TexchOrder>& exchPart = exchFieldTable();
    bool ok = true;
    const bool exchTag = exchPart.Store(*this, f, ok);
    if (!ok) {
        LogInvalidRecordValue(f.text(), f.tagText(), false);
        noteUnreadable(f);
    }
    // The two tables share tag 42 alone (the exchange part's second price, the order's
    // average price), so a tag the exchange part kept is not looked up again.
    if (exchTag && f.tag() != 42)
        return;
    // The order's own table stores what the conversion gives, without a log line.
    bool own = true;
    orderFields().Store(*this, f, own);
}

RecordFieldSink TzubOrder::lineFieldSink() const {
    return [](void* record, const RecordField& field) {
        // The void pointer must have been made from a TexchOrder pointer, so it is turned back
        // into that type first and then into the derived one. The qualified name calls this
        // class's readField directly, without virtual dispatch.
        static_cast<TzubOrder*>(static_cast<TexchOrder*>(record))->TzubOrder::readField(field);
    };
}

QString TzubOrder::DDSImageMessage() const {
    QString m;
    m.reserve(384);
    AppendImageMessage(m);
    return m;
}

// One walk serves the writer, the matcher and the recorder, so field order and the skipping of
// empty values are the same for all three. TOrderLineTemplate depends on that when it compares an
// order with a recorded one. Of the order's own fields, tags 401 and 1117 go out even when zero;
// the others are left out when zero or empty.
template <class Sink>
void TzubOrder::walkLineFields(Sink& m) const {
    walkExchFields(m);
    if (creditChange() != 0)
        m.number(70, creditChange());
    if (tag71() != 0)
        m.number(71, tag71());
    if (netProceeds() != 0)
        m.number(95, netProceeds());
    m.number(401, workingQty);
    if (!orderSource.isEmpty())
        m.text(400, orderSource);
    if (!currency.isEmpty())
        m.text(23, currency);
    if (!basketId().isEmpty())
        m.text(455, basketId());
    if (!waveId().isEmpty())
        m.text(456, waveId());
    if (!appReason().isEmpty())
        m.text(188, appReason());
    if (!sysRefName().isEmpty())
        m.text(485, sysRefName());
    if (!sysRefValue().isEmpty())
        m.text(486, sysRefValue());
    if (!gtcOriginal.isEmpty())
        m.text(1304, rt::joinCommaText(gtcOriginal));
    if (!expiryDate().isEmpty())
        m.text(495, expiryDate());
    if (!valueDate().isEmpty())
        m.text(1000, valueDate());
    if (!desk().isEmpty())
        m.text(488, desk());
    if (tag1109 != 0)
        m.integer(1109, tag1109);
    if (reqStatus != 0)
        m.number(1116, reqStatus);
    m.number(1117, amount);
    // The server has always been sent the currency twice; it keeps the last one.
    if (!currency.isEmpty())
        m.text(23, currency);
    if (tag22 != 0)
        m.integer(22, tag22);
    if (!lastUser().isEmpty())
        m.text(463, lastUser());
    if (approvalChange() != 0)
        m.number(459, approvalChange());
    if (!tag407().isEmpty())
        m.text(407, tag407());
    if (!lastTrdNum().isEmpty())
        m.text(1113, lastTrdNum());
    if (!reqNum().isEmpty())
        m.text(530, reqNum());
    if (!requestCommand().isEmpty())
        m.text(187, requestCommand());
    if (held != 0)
        m.number(503, held);
    if (!algoCommand().isEmpty())
        m.text(440, algoCommand());
    if (statusFlags != 0)
        m.integer(442, statusFlags);
    if (serverQueueQty > 0)
        m.number(122, serverQueueQty);
    if (latency1003() > 0)
        m.integer(1003, latency1003());
    if (latency1004() > 0)
        m.integer(1004, latency1004());
}

void TzubOrder::AppendImageMessage(QString& m) const {
    TOrderLineTemplate::Writer writer{m};
    walkLineFields(writer);
}

// Tries the recorded line first: the matcher works on the line while the order's fields are
// walked, and finish tells whether the result stands. Otherwise the partial output is cut off and
// the order is written in full while a new template is recorded. Text already in the line stays,
// as work starts at origin.
void TOrderLineTemplate::Append(const TzubOrder& order, QString& line) {
    const qsizetype origin = line.size();
    if (!m_fields.empty()) {
        Matcher matcher{*this, line};
        order.walkLineFields(matcher);
        if (matcher.finish())
            return;
        line.truncate(origin);
    }
    // Written whole, and kept for the orders that follow.
    m_fields.clear();
    m_image.clear();
    Recorder recorder{*this, line, origin};
    try {
        order.walkLineFields(recorder);
    } catch (...) {
        // A half-recorded list would be matched against the next order; emptied, it makes the next
        // call record afresh.
        m_fields.clear();
        throw;
    }
    m_image = line.sliced(origin);
}

QString TzubOrder::statusMessage() const {
    if (status == 1 && CalculateQueuQty() > 0) {
        TRecordServices& services = TRecordServices::Instance();
        const QString localised =
            services.StatusString(QStringLiteral("Queu"), exchange, services.Language());
        return localised.isEmpty() ? QStringLiteral("Queu") : localised;
    }
    return TexchOrder::statusMessage();
}

// Clears values but not links: the child list, the exchange-order list and the market rules stay
// as they are.
void TzubOrder::resetOrderOnly() {
    tag22 = 0;
    currency.clear();
    setCreditChange(0);
    setTag71(0);
    setNetProceeds(0);
    setLatency1003(0);
    setLatency1004(0);
    serverQueueQty = workingQty = 0;
    // The tags are cleared first and the texts below set to "0" afterwards; in the other order a
    // tag in both sets would end up empty.
    m_rare.clearTags(kOrderResetTags);
    orderSource.clear();
    m_rare.setTags({100, 402, 403, 404, 405, 421, 422, 423}, QStringLiteral("0"));
    statusFlags = 0;
    setApprovalChange(0);
    held = 0;
    tag1109 = 0;
    reqStatus = 0;
    amount = 0;
    avgPrice = turnover = 0;
    changed = false;
    gtcOriginal.clear();
}

void TzubOrder::reset() {
    TexchOrder::reset();
    resetOrderOnly();
}

// turnover and changed are not copied, and neither are the child and exchange-order lists or the
// market rules. A field added to the order has to be added here too, or assign leaves the old
// value in place.
void TzubOrder::copyOrderOnly(const TzubOrder& s) {
    tag22 = s.tag22;
    currency = s.currency;
    setCreditChange(s.creditChange());
    setTag71(s.tag71());
    setNetProceeds(s.netProceeds());
    setLatency1003(s.latency1003());
    setLatency1004(s.latency1004());
    serverQueueQty = s.serverQueueQty;
    m_rare.copyTags(s.m_rare, kOrderCopiedTags);
    orderSource = s.orderSource;
    workingQty = s.workingQty;
    statusFlags = s.statusFlags;
    setApprovalChange(s.approvalChange());
    held = s.held;
    tag1109 = s.tag1109;
    reqStatus = s.reqStatus;
    amount = s.amount;
    avgPrice = s.avgPrice;
    gtcOriginal = rt::copyThroughCommaText(s.gtcOriginal);
}

void TzubOrder::assignNoMarket(const TzubOrder& source) {
    TexchOrder::assign(source);
    copyOrderOnly(source);
}

void TzubOrder::assign(const TzubOrder& source) {
    assignNoMarket(source);
    // A source without market rules leaves this order's present ones in place. Otherwise a copy is
    // made for this order, replaces the object it owned and becomes the one in use.
    if (source.mktinfo) {
        // The copy is this order's to keep; a rule object set from outside is not.
        m_ownMarket.reset(source.mktinfo->deepCopy(source.mktinfo, this));
        mktinfo = m_ownMarket.get();
    }
}

void TzubOrder::resetAndAssign(const TzubOrder& source) {
    // An assign writes every field a reset clears but these (the rare texts a reset clears
    // or sets to "0" are among those it copies).
    resetUncopied();
    // copyOrderOnly leaves these two alone, so without this they would keep the values of the
    // order's earlier contents.
    turnover = 0;
    changed = false;
    assign(source);
}

// Files the exchange order under its number as it stands now and creates the list on first use.
// The list holds a plain pointer, so the caller keeps the exchange order alive; an entry already
// under that number is not removed here.
TexchOrder* TzubOrder::addExchOrder(TexchOrder* exchOrder) {
    if (!m_exchOrders)
        m_exchOrders = std::make_unique<TElHashList>();
    m_exchOrders->AddItem(exchOrder->orderNo, exchOrder);
    return exchOrder;
}

void TzubOrder::AddChildWorkOrder(TzubOrder* child) {
    if (!m_children)
        m_children = std::make_unique<TElHashList>();
    // A child without this bit is not filed, though its changed flag is still looked at below. An
    // entry of the same number is removed first, so a child listed twice counts once.
    if (child->flags1 & 0x20000000) {
        if (m_children->GetItem(child->zubOrderNo))
            m_children->DeleteItem(child->zubOrderNo);
        m_children->AddItem(child->zubOrderNo, child);
    }
    if (child->changed)
        calAveragePrice();
}

QString TzubOrder::GetBuySellText() const {
    QString text = TexchOrder::GetBuySellText();
    const QString withdraw = QStringLiteral("WITHDRAW");
    const QString deposit = QStringLiteral("DEPOSIT");
    // flags2 decides before the instruction, and its two bits read the side in opposite ways:
    // under 0x1 side 0 withdraws, under 0x2 side 1 does.
    if (flags2 & 0x1)
        return side == 0 ? withdraw : deposit;
    if (flags2 & 0x2)
        return side == 1 ? withdraw : deposit;
    // Quantity and price are read together. Side 1 with quantity 1 at price 5, or side 0 with
    // quantity 7 and no price, is a deposit, and the mirrored sides withdraw. Quantity 7 at price
    // 5 fits neither pattern and keeps the text of the base class.
    if (instruction & 0x8000) {
        const bool one = qty == 1;
        const bool priced = price != 0;
        if ((side == 1 && one && priced) || (side == 0 && !one && !priced))
            return deposit;
        if ((side == 0 && one && priced) || (side == 1 && !one && !priced))
            return withdraw;
    }
    return text;
}

int TzubOrder::RawStatus(const QString& text) const {
    if (text.startsWith(QLatin1String("Queu")))
        return 1;
    return TexchOrder::RawStatus(text);
}

TQuantity TzubOrder::CalculateQueuQty() const {
    // A server that fills past the order must not show a quantity below nothing in queue.
    if (!TRecordServices::Instance().CalcQueueQtyByUI()) {
        return qMax(0.0, serverQueueQty);
    }
    return qMax(0.0, CalculateQueuQtyFromExchOrders());
}

// Status 1, 2 or 8 is needed for a queue. A parent adds up the exchange orders of its direct
// children and leaves out its own; a child of 200 with 50 filled gives 150. The sum is not held at
// zero here, as CalculateQueuQty does that.
TQuantity TzubOrder::CalculateQueuQtyFromExchOrders() const {
    if (status != 1 && status != 2 && status != 8)
        return 0;
    auto sumOf = [](const TElHashList* list) {
        double sum = 0;
        for (int i = 0; i < list->Count(); ++i) {
            sum += static_cast<TexchOrder*>(list->GetByIndex(i))->CalculateQueuQty();
        }
        return sum;
    };
    if (IsParentWorkOrder()) {
        if (!m_children)
            return 0;
        double sum = 0;
        for (int i = 0; i < m_children->Count(); ++i) {
            auto* child = static_cast<TzubOrder*>(m_children->GetByIndex(i));
            if (child->m_exchOrders)
                sum += sumOf(child->m_exchOrders.get());
        }
        return sum;
    }
    return m_exchOrders ? sumOf(m_exchOrders.get()) : 0;
}

int TzubOrder::statusNumber() const {
    if (status == 1 && CalculateQueuQty() > 0)
        return 9;
    return status;
}

// The test on qty also prevents a division by zero. 400 filled of 1000 gives 40, and an order with
// the 0x1 bit reports 0.
double TzubOrder::GetDonePercent() const {
    if (qty > 0 && !(flags2 & 0x1))
        return fillQty / qty * 100;
    return 0;
}

namespace {

// Calls f with each exchange-order list whose trades are the order's fills, in the order
// FillExchOrderLists gives them, without making the list: the average price walks them on
// every trade the list files.
template <class F>
void forEachFillList(const TzubOrder& order, F f) {
    // Children come first, then the order's own list. Orders without a list are skipped, so f is
    // not handed a null pointer, and a parent without children still passes on its own fills.
    const TElHashList* children = order.GetChildWorkOrderList();
    if (order.IsParentWorkOrder() && children) {
        for (int i = 0; i < children->Count(); ++i) {
            if (const TElHashList* list =
                    static_cast<TzubOrder*>(children->GetByIndex(i))->exchOrderList())
                f(list);
        }
    }
    // A parent's own exchange orders hold only what a trade movement put there; without
    // them the moved fills would be counted on no order at all.
    if (const TElHashList* own = order.exchOrderList())
        f(own);
}

}  // namespace

QList<const TElHashList*> TzubOrder::FillExchOrderLists() const {
    QList<const TElHashList*> lists;
    forEachFillList(*this, [&lists](const TElHashList* list) { lists.append(list); });
    return lists;
}

// Rebuilds the totals from completed trades. Same-side trades add money and opposite ones take it
// off: 100 at 10 against 100 at 4 in another symbol leaves 600, and 600 / 100 gives a price of 6.
// turnover is rewritten in any case, while fillQty and avgPrice keep their figures when the
// setting is off.
void TzubOrder::calAveragePrice() {
    turnover = 0;
    double localQty = 0;
    auto sumTrades = [&](const TElHashList* exchOrders, int orderSide) {
        // Kept per list, so each child has its own first symbol: one child filled in A and another
        // in B both add quantity. It is taken from the first completed trade, whichever side that
        // is on.
        QString firstSymbol;
        bool haveSymbol = false;
        for (int i = 0; i < exchOrders->Count(); ++i) {
            const TElHashList* trades =
                static_cast<TexchOrder*>(exchOrders->GetByIndex(i))->tradeList();
            if (!trades)
                continue;
            for (int j = 0; j < trades->Count(); ++j) {
                const auto* trade = static_cast<const TzubTrade*>(trades->GetByIndex(j));
                if (trade->status != 3)
                    continue;
                if (!haveSymbol) {
                    firstSymbol = trade->symbol;
                    haveSymbol = true;
                }
                const double value = trade->fillPrice * trade->fillQty;
                if (trade->side == orderSide) {
                    turnover += value;
                    // Legs of a spread in another symbol bring money, not quantity.
                    if (trade->symbol == firstSymbol)
                        localQty += trade->fillQty;
                } else {
                    turnover -= value;
                }
            }
        }
    };
    forEachFillList(*this, [&](const TElHashList* exchOrders) { sumTrades(exchOrders, side); });
    if (!IsSwitchNotOff(TRecordServices::Instance().ClientApp(QStringLiteral("CalAvgPriceByUI"))))
        return;
    if (localQty != fillQty)
        fillQty = localQty;
    avgPrice = localQty > 0 ? turnover / localQty : 0;
    // Runs last because it is handed the order with its new fillQty and avgPrice.
    TOrderReconcile::GetInstance().checkFilled(*this);
}

TQuantity TzubOrder::GetRemainingQty() const {
    // A filled order has nothing left to fill, whatever its trades add up to.
    if (status == 3 || status == 4 || status == -1 || status == 7)
        return 0;
    return qMax(0.0, qty - fillQty);
}

namespace {

// Over the children: the filled quantity of a finished child, the quantity of the others.
double childrenCommitted(const TElHashList* children) {
    // A finished child gives back what it did not fill. With 100 filled of 300 it counts 100, and
    // an open child of 200 counts in full, so the two commit 300.
    double sum = 0;
    for (int i = 0; i < children->Count(); ++i) {
        const auto* child = static_cast<const TzubOrder*>(children->GetByIndex(i));
        sum += isFinal(child->status) ? child->fillQty : child->qty;
    }
    return sum;
}

// What a parent's own exchange orders hold: the fills a trade movement put on the parent.
double ownCommitted(const TElHashList* exchOrders) {
    double sum = 0;
    for (int i = 0; exchOrders && i < exchOrders->Count(); ++i) {
        const auto* exch = static_cast<const TexchOrder*>(exchOrders->GetByIndex(i));
        sum += exch->fillQty + exch->CalculateQueuQty();
    }
    return sum;
}

}  // namespace

TQuantity TzubOrder::getAvailableQty() const {
    if (!IsWorkOrder() || isFinal(status))
        return 0;
    double available;
    // A parent's fillQty already includes its children's fills, so it is not subtracted beside
    // their commitments. With qty 1000, an open child of 300 and 200 moved onto the parent, 500 is
    // available.
    if (IsParentWorkOrder()) {
        available = qty - (m_children ? childrenCommitted(m_children.get()) : 0) - ownCommitted(m_exchOrders.get());
    } else {
        available = qty - fillQty - CalculateQueuQty();
    }
    return qMax(0.0, available);
}

// The counterpart of getAvailableQty: for an open parent work order the two add up to qty unless
// more is out than ordered. Status is not tested here, so a finished parent still reports what is
// committed.
TQuantity TzubOrder::GetWorkOrderOutQty() const {
    if (!IsParentWorkOrder())
        return CalculateQueuQty() + fillQty;
    return (m_children ? childrenCommitted(m_children.get()) : 0) + ownCommitted(m_exchOrders.get());
}

// Both bits must be set and xq must read as an integer. When a bit is missing, result is left
// untouched, so the caller has to look at the return value before using it.
bool TzubOrder::GetChangeDownQty(int& result) const {
    if ((flags1 & 0x40000000) && (flags1 & 0x10000000)) {
        return rt::TryStrToInt(ExtraAttr("xq"), result);
    }
    return false;
}

// Later tests override earlier ones: 0x8 beats 0x1, and both beat the completed state, so
// statusFlags 9 gives 14. The 0x2 bit has a text in GetDisplayStatusMessage but no number here.
int TzubOrder::GetDisplayStatusNumber(bool completeOpenEnd) const {
    int number = statusNumber();
    if (completeOpenEnd && (flags1 & 0x800000) && status == 2 && fillQty == qty)
        number = 3;
    if (statusFlags & 0x1)
        number = 7;
    if (statusFlags & 0x8)
        number = 14;
    return number;
}

// Tests in the same order as GetDisplayStatusNumber, with 0x2 last, so statusFlags 3 shows Alloc
// and not Conf. key is the word to look up and text what is shown if the lookup finds nothing;
// they differ for Comp, which is looked up as Fill. With an empty key the text from statusMessage
// stands.
QString TzubOrder::GetDisplayStatusMessage(bool completeOpenEnd) const {
    QString text = statusMessage();
    QString key;
    if (completeOpenEnd && (flags1 & 0x800000) && status == 2 && fillQty == qty) {
        text = QStringLiteral("Comp");
        key = QStringLiteral("Fill");
    }
    if (statusFlags & 0x1)
        text = key = QStringLiteral("Conf");
    if (statusFlags & 0x8)
        text = key = QStringLiteral("Done");
    if (statusFlags & 0x2)
        text = key = QStringLiteral("Alloc");
    if (!key.isEmpty()) {
        TRecordServices& services = TRecordServices::Instance();
        const QString localised = services.StatusString(key, exchange, services.Language());
        if (!localised.isEmpty())
            text = localised;
    }
    // A change or cancel written and not yet answered: the order is not yet what it shows.
    if (status == 1 || status == 2 || status == 8) {
        const QString waiting = TOrderConfirmations::GetInstance().awaitedAction(zubOrderNo);
        if (waiting == QLatin1String("change"))
            text = rt::moduleText(QStringLiteral("%1 (amending)")).arg(text);
        else if (waiting == QLatin1String("cancel"))
            text = rt::moduleText(QStringLiteral("%1 (cancelling)")).arg(text);
    }
    return text;
}

QString TzubOrder::GetHKIDR() const {
    return exchange == QLatin1String("SEHK") ? GetBCAN() : QString();
}

// A missing or unreadable attribute gives an empty text rather than 0. 12.50 is read as a number
// and formatted anew, so it can appear as 12.5.
QString TzubOrder::GetOrigPrice() const {
    double value = 0;
    if (!rt::TryStrToFloat(ExtraAttr("origPrice"), value))
        return {};
    TRecordServices& services = TRecordServices::Instance();
    return rt::Trim(services.DisplayFormat(symbol, value, services.DefaultPrecision(), false));
}

QString TzubOrder::GetBBAction() const {
    return bbPart(ExtraAttr("BBAction"), 0);
}
QString TzubOrder::GetCDMRemark() const {
    return bbPart(ExtraAttr("BBAction"), 1);
}
QString TzubOrder::GetUUID() const {
    return bbPart(ExtraAttr("BBAction"), 2);
}

bool TzubOrder::IsWorking() const {
    switch (status) {
        case 1:
        case 2:
        case 5:
            return true;
        case -1:
        case 0:
        case 3:
        case 4:
        case 7:
        case 8:
            return false;
        // A status not named above counts as working, so a new finished status has to be added to
        // the false group.
        default:
            return true;
    }
}

// Tests the two bits that GetBuySellText turns into WITHDRAW or DEPOSIT. A null order gives false.
bool IsSIOrder(const TzubOrder* order) {
    return order && (order->flags2 & 0x3);
}

// Published properties

namespace {

using R = TzubOrder;

// Maps names to getters that run when a value is requested. GetPropValue finds entries by these
// strings, so renaming one changes what callers must ask for.
const TRecordPropertyTable<R>& orderProperties() {
    static const TRecordPropertyTable<R> table{
        {"RUser", [](R& r) -> QVariant { return r.RUser(); }},
        {"RAccount", [](R& r) -> QVariant { return r.RAccount(); }},
        {"ROrder_No", [](R& r) -> QVariant { return r.ROrder_No(); }},
        {"RSymbol", [](R& r) -> QVariant { return r.RSymbol(); }},
        {"RSide", [](R& r) -> QVariant { return r.RSide(); }},
        {"RQty", [](R& r) -> QVariant { return r.RQty(); }},
        {"RPrice", [](R& r) -> QVariant { return r.RPrice(); }},
        {"RPrice1", [](R& r) -> QVariant { return r.RPrice1(); }},
        {"RFill_Qty", [](R& r) -> QVariant { return r.RFill_Qty(); }},
        {"RFill_Price", [](R& r) -> QVariant { return r.RFill_Price(); }},
        {"RRemain", [](R& r) -> QVariant { return r.RRemain(); }},
        {"RStatus", [](R& r) -> QVariant { return r.RStatus(); }},
        {"ROrder_Time", [](R& r) -> QVariant { return r.ROrder_Time(); }},
        {"ROrder_Date", [](R& r) -> QVariant { return r.ROrder_Date(); }},
        {"RRemark", [](R& r) -> QVariant { return r.RRemark(); }},
        {"ROrder_Source", [](R& r) -> QVariant { return r.ROrder_Source(); }},
        {"RQueu_Qty", [](R& r) -> QVariant { return r.RQueu_Qty(); }},
        {"RApproval_ID", [](R& r) -> QVariant { return r.RApproval_ID(); }},
        {"RReject_ID", [](R& r) -> QVariant { return r.RReject_ID(); }},
        {"RLast_User", [](R& r) -> QVariant { return r.RLast_User(); }},
        {"RCurrency", [](R& r) -> QVariant { return r.RCurrency(); }},
        {"RAppReason", [](R& r) -> QVariant { return r.RAppReason(); }},
        {"REXE_Time", [](R& r) -> QVariant { return r.REXE_Time(); }},
        {"RRef_ID", [](R& r) -> QVariant { return r.RRef_ID(); }},
        {"RSysRefValue", [](R& r) -> QVariant { return r.RSysRefValue(); }},
        {"RHeld", [](R& r) -> QVariant { return r.RHeld(); }},
        {"RInvestor_ID", [](R& r) -> QVariant { return r.RInvestor_ID(); }},
        {"RReqStatus", [](R& r) -> QVariant { return r.RReqStatus(); }},
        {"RLastTrdNum", [](R& r) -> QVariant { return r.RLastTrdNum(); }},
        {"RRunner", [](R& r) -> QVariant { return r.RRunner(); }},
        {"RreqNum", [](R& r) -> QVariant { return r.RreqNum(); }},
        {"RBB_ACTION", [](R& r) -> QVariant { return r.RBB_ACTION(); }},
        {"Last_MOD_Time", [](R& r) -> QVariant { return r.Last_MOD_Time(); }},
        {"RCDMRemark", [](R& r) -> QVariant { return r.RCDMRemark(); }},
        {"RAPPROVAL_LIMIT", [](R& r) -> QVariant { return r.RAPPROVAL_LIMIT(); }},
        {"RBASKET_ID", [](R& r) -> QVariant { return r.RBASKET_ID(); }},
        {"RWAVE_ID", [](R& r) -> QVariant { return r.RWAVE_ID(); }},
        {"RUUID", [](R& r) -> QVariant { return r.RUUID(); }},
        {"ROriginalOrdNum", [](R& r) -> QVariant { return r.ROriginalOrdNum(); }},
        {"RChildWorkOrder", [](R& r) -> QVariant { return r.ChildWorkOrderNumbers(); }},
        {"RAlgoCommand", [](R& r) -> QVariant { return r.RAlgoCommand(); }},
        {"RCutLossRemark", [](R& r) -> QVariant { return r.RCutLossRemark(); }},
        {"RDealer", [](R& r) -> QVariant { return r.RDealer(); }},
        {"RAvailableQty", [](R& r) -> QVariant { return r.RAvailableQty(); }},
        {"RDestBroker", [](R& r) -> QVariant { return r.RDestBroker(); }},
        {"RClearBroker", [](R& r) -> QVariant { return r.RClearBroker(); }},
        {"RLastOrderTime", [](R& r) -> QVariant { return r.RLastOrderTime(); }},
        {"RCCOGInvestor_ID", [](R& r) -> QVariant { return r.RCCOGInvestor_ID(); }},
        {"RConfUser", [](R& r) -> QVariant { return r.RConfUser(); }},
        {"RConfTime", [](R& r) -> QVariant { return r.RConfTime(); }},
        {"RBCAN", [](R& r) -> QVariant { return r.RBCAN(); }},
        {"RClientOrderID", [](R& r) -> QVariant { return r.RClientOrderID(); }},
        {"ROrigPrice", [](R& r) -> QVariant { return r.ROrigPrice(); }},
        {"RHKIDR", [](R& r) -> QVariant { return r.RHKIDR(); }},
    };
    return table;
}

}  // namespace

// The order's table is asked first, so a name found in both gives the order's own version.
QVariant TzubOrder::GetPropValue(const QString& name) {
    auto getter = orderProperties().find(name);
    return getter ? getter(*this) : TexchOrder::GetPropValue(name);
}

QStringList TzubOrder::PublishedProperties() const {
    QStringList names = orderProperties().names();
    for (const QString& name : TexchOrder::PublishedProperties()) {
        if (!orderProperties().find(name))
            names.append(name);
    }
    return names;
}

QStringList TzubOrder::ChildWorkOrderNumbers() const {
    QStringList numbers;
    if (!m_children)
        return numbers;
    for (int i = 0; i < m_children->Count(); ++i) {
        numbers.append(static_cast<TzubOrder*>(m_children->GetByIndex(i))->zubOrderNo);
    }
    return numbers;
}
