// The command lines of actions on orders the server already holds: changes, state actions,
// cancels, exchange-order and trade commands, attributes, passes and allocations.

#include "OrderActionControl.h"
#include "rtStringList.h"
#include "OrderActionLine.h"

#include "AccountModel.h"
#include "ContractSize.h"
#include "AttrObject.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2Utils.h"
#include "UserProfile.h"
#include "RecordCodec.h"
#include "RecordServices.h"
#include "rtCodePage.h"
#include "rtSysUtils.h"
#include "zubLog.h"
#include "zubOrder.h"
#include "zubOrderBaseModel.h"
#include "zubTrade.h"

#include <cmath>
#include <memory>
#include <optional>

namespace {

// A cancel is asked in a plain box: headed with the order's side, "BUY" in the buy colour,
// it would read as a buy about to be placed.
constexpr int kCancelBoxLook = 0;

TRecordServices& actionServices() {
    return TRecordServices::Instance();
}

// The image of a record with its typed texts escaped, or false when it still cannot travel.
template <class Record>
bool escapedImage(const Record& record, QString& image) {
    // The texts are escaped on a copy, so the caller's record keeps its plain texts. Escaping in
    // place would show the user escaped text and escape it a second time on the next send.
    Record copy;
    copy.assign(record);
    // The branch is chosen at compile time by the record type. A trade has only its remark escaped
    // here, while the other record type has its message, reference, reason and attribute value
    // escaped. The branch not taken is not instantiated, so a trade needs none of those members.
    if constexpr (std::is_same_v<Record, TzubTrade>) {
        copy.remark = ZUBHttpEncode(copy.remark);
    } else {
        copy.message = ZUBHttpEncode(copy.message);
        copy.userRef = ZUBHttpEncode(copy.userRef);
        copy.setAppReason(ZUBHttpEncode(copy.appReason()));
        copy.setSysRefValue(ZUBHttpEncode(copy.sysRefValue()));
    }
    return copy.TryImageMessage(image);
}

// The item is returned even when it is not usable. The flag is false for a missing item and for
// one in state 0 or 2, so a caller that reads values from the item must look at both results.
const TAttrObject* staticItem(const QString& symbol, bool& usable) {
    const TRecordServices::SymbolItem item = actionServices().SymbolOfStatic(symbol);
    usable = item.item && item.state != 0 && item.state != 2;
    return item.item;
}


// "direct|<exchange>|<word>|": the exchange is a field of its own and must stay one.
QString directHead(const QString& exchange, const char* word) {
    // A bar or other unfit character in the exchange would shift the fields behind it, so an unfit
    // name is refused by exception. This must therefore be called from inside a build function
    // given to sendLine, where buildLine catches that exception.
    const QString error = RecordTextError(exchange);
    if (!error.isEmpty())
        throw EUnsafeRecordValue(error);
    return QStringLiteral("direct|") + exchange + u'|' + QLatin1String(word) + u'|';
}

}  // namespace

// --- shared pieces ---

bool TOrderActionControl::buildLine(const std::function<QString()>& build, const CommandName& what,
                                    QString& line) {
    // Only the refusal of an unfit value is caught here, then logged under the command's name; any
    // other exception passes through. When the build throws, the assignment does not take place
    // and the caller's line keeps its former text.
    try {
        line = build();
    } catch (const EUnsafeRecordValue& error) {
        zubLogMsg(QStringLiteral("%1 not sent: %2").arg(what.text(), error.message()), zubLogError);
        return false;
    }
    return true;
}

// Nothing reaches SendCommand when the line could not be built. False can therefore mean an unfit
// value as well as a refused send.
bool TOrderActionControl::sendLine(const std::function<QString()>& build, const CommandName& what) {
    QString line;
    return buildLine(build, what, line) && SendCommand(line, 1);
}

// The Qux desk holds changes and cancels of orders still queued at the exchange while the
// main board is not trading.
bool TOrderActionControl::sendOrDefer(const std::function<QString()>& build, const CommandName& what,
                                      const TzubOrder& order, bool isChange) {
    // Both conditions are needed for holding a command back: the desk must defer by market state
    // and this order must be pending in the queue. In all other cases the line takes the ordinary
    // way through sendLine.
    if (!DefersByMarketState() || !IsQueuedPendingOrder(order))
        return sendLine(build, what);
    // The line is built before it is handed over, so what may be queued is finished text with the
    // values the order has now, not a reference to the order.
    QString line;
    return buildLine(build, what, line) && SendOrQueueByMarketState(line, order, isChange);
}

void TOrderActionControl::addManualTradeFields(Line& l, const TzubOrder& order) {
    // All three bits of the mask 0xA0020 must be set, or nothing is added. Since 0x20 is then
    // known to be set, the xor clears it on the line: 0xA0021 goes out as 0xA0001, while 0xA0001
    // itself adds no fields. The order's own instruction word is not touched.
    const quint32 f40 = quint32(order.instruction);
    if ((f40 & 0xA0020u) == 0xA0020u)
        l.s(45, order.counterParty())
            .word(40, f40 ^ 0x20u)
            .i(43, order.tradeType)
            .i(101, order.shortSell)
            .i(47, order.hedge)
            .i(46, order.origin)
            .i(44, order.settleType);
}

// Puts the request flags on a change or cancel line. It can also alter the order passed in, so a
// caller that took a copy of flags1 beforehand must read it again afterwards.
void TOrderActionControl::addRequestMarking(Line& l, TzubOrder& order, bool withPrice) const {
    const bool requestSwitch =
        TKx2ApplicationProfile::GetInstance().ReceiveOrdReq && m_settings.salesEntitled;
    // In the first branch the bits 0x800 and 0x1000 are removed from the order itself, while 0x400
    // is added on the line only. An order with 0x10001800 keeps 0x10000000 and sends 0x10000400.
    quint32 f489 = quint32(order.flags1);
    const bool parent = f489 & 0x10000000u;
    // The general setting marks any order as a request. The profile switch does so only for a
    // sales user and only for an order with the parent bit 0x10000000.
    if (m_settings.doOrdRequest || (requestSwitch && parent)) {
        f489 &= ~(0x800u | 0x1000u);
        order.flags1 = int(f489);
        l.word(489, f489 | 0x400u).s(10, order.account).s(0, order.symbol);
        if (withPrice)
            l.d(3, order.price).d(4, order.qty);
    } else if (m_settings.salesEntitled && parent) {
        // Reached for a sales user's parent order when neither request setting applies. The bit
        // 0x40000 goes on the line only and the order keeps its flags.
        l.word(489, f489 | 0x40000u);
    }
}

QString TOrderActionControl::currencyLine(const QString& own, const QString& symbol) const {
    if (!TAccountModel::IsMultiCurrencyMode())
        return QString();
    // The order's own currency wins, and the symbol's value 23 is read only when that is empty. If
    // neither gives one, the heading is still shown with nothing behind it. Outside multi-currency
    // mode the result is an empty string, so callers can append it without a test.
    QString currency = own;
    bool usable = false;
    if (currency.isEmpty())
        if (const TAttrObject* item = staticItem(symbol, usable); item && usable)
            currency = item->getValue(23);
    return QStringLiteral("\r\nCurrency : ") + currency;
}

// The event must be bound, which the callers test before they come here. Side plus one is passed
// as the look of the box, so side 0 gives 1 and stays apart from the plain look 0 used for
// cancels.
int TOrderActionControl::askStateAction(const TConfirmEvent& ask, const QString& question,
                                        const TzubOrder& order) {
    return ask(question, rt::mtConfirmation, rt::mbYesNo, order.side + 1, false);
}

// The question of a state action: the pattern's fields are order number, symbol, quantity,
// price and side (with the account after the number when asked for).
QString TOrderActionControl::orderQuestion(const QString& pattern, TzubOrder& order,
                                           bool withAccount) const {
    // All the values go into one call of arg, which replaces the markers in a single pass; a "%1"
    // inside an account or symbol is then not filled again. The pattern must have six markers when
    // the account is asked for and five when not, in the order given here.
    QString q = withAccount ? pattern.arg(order.zubOrderNo, order.account, order.symbol,
                                          QtyText(order.qty), PriceText(order.price),
                                          order.GetBuySellText())
                            : pattern.arg(order.zubOrderNo, order.symbol, QtyText(order.qty),
                                          PriceText(order.price), order.GetBuySellText());
    return q + currencyLine(order.currency, order.symbol) + GetInvestorIdText(order);
}

// Chooses at most one attribute pair, 485 and 486, for the line. A LastMaster mark comes before
// the order's own pair, and the own pair is used only when the caller asks for it.
void TOrderActionControl::addMasterMarking(QString& line, const TzubOrder& order,
                                           bool ownAttrWhenNone) const {
    // The text is moved out of the caller's string and put back by the last statement. An early
    // return added between the two would leave the caller with an emptied line.
    Line l(std::move(line));
    if (TKx2ApplicationProfile::GetInstance().GetIsMasterLogin()) {
        // A master acting on another account signs with the login: for account A1 and login M1 the
        // line gets LastMaster and M1. On an order of the master's own account only the order's
        // own pair can follow.
        const QString login = userId();
        if (order.account != login)
            l.s(485, QStringLiteral("LastMaster")).s(486, login);
        else if (ownAttrWhenNone && !order.sysRefValue().isEmpty())
            l.typed(485, order.sysRefName()).typed(486, order.sysRefValue());
    } else if (!order.extraAttrs.isEmpty() &&
               !order.ExtraAttr(QStringLiteral("LastMaster")).isEmpty()) {
        // Under an ordinary login, an order that carries a LastMaster value sends the name again
        // with a single space as its value. This takes the place of the order's own pair even when
        // that pair was asked for.
        l.s(485, QStringLiteral("LastMaster")).s(486, QStringLiteral(" "));
    } else if (ownAttrWhenNone && !order.sysRefValue().isEmpty()) {
        l.typed(485, order.sysRefName()).typed(486, order.sysRefValue());
    }
    line = std::move(l.text);
}

void TOrderActionControl::addExchMasterMarking(QString& line, const TexchOrder& exch) const {
    const QString login = userId();
    // Under a master login the work ends here, whether or not a mark was added. The lookup of the
    // order below is for ordinary logins only.
    if (TKx2ApplicationProfile::GetInstance().GetIsMasterLogin()) {
        if (exch.account != login)
            Line(line).s(485, QStringLiteral("LastMaster")).s(486, login).text.swap(line);
        return;
    }
    // The LastMaster value is read from the order the exchange order belongs to, found by its
    // number. With no list or no such order, the line stays as it is.
    TzubOrder* order = OrderList ? OrderList->getOrderByOrderNum(exch.zubOrderNo) : nullptr;
    if (order && !order->ExtraAttr(QStringLiteral("LastMaster")).isEmpty())
        Line(line).s(485, QStringLiteral("LastMaster")).s(486, QStringLiteral(" ")).text.swap(line);
}

void TOrderActionControl::noteWorked(const TexchOrder& order) {
    // Only another user's exchange order counts as acted on. One without an order number is left
    // out, because the note is kept by that number.
    if (!order.zubOrderNo.isEmpty() && order.user != userId())
        noteActedOn(order.zubOrderNo);
}

// --- changes ---

TzubOrder* TOrderActionControl::listedOrder(const TzubOrder* order) const {
    // Gives the list's own object, which may differ from the copy the caller holds. Null stands
    // for a null order, a missing list or a number the list does not know, so callers also use it
    // to test that the order is still held.
    return order && OrderList ? OrderList->getOrderByOrderNum(order->zubOrderNo) : nullptr;
}

// The figure comes from the listed order, since the one passed in may already carry the new
// quantity of a change. An order that is not listed gives 0.
double TOrderActionControl::GetRemainingQtyOf(const TzubOrder& order) const {
    TzubOrder* listed = OrderList ? OrderList->getOrderByOrderNum(order.zubOrderNo) : nullptr;
    return listed ? listed->GetRemainingQty() : 0;
}

// Keeps a parent from being changed below the quantity its work orders already hold. It looks only
// at listed orders of source "D" with the parent bit 0x10000000; any other order passes.
bool TOrderActionControl::CheckParentMinimumQty(const TzubOrder& newOrder) {
    TzubOrder* listed = OrderList ? OrderList->getOrderByOrderNum(newOrder.zubOrderNo) : nullptr;
    if (!listed || listed->orderSource != QLatin1String("D") ||
        !(quint32(listed->flags1) & 0x10000000u))
        return true;
    // The committed quantity is read from the listed order, not from the edited copy. With 300
    // committed, a new quantity of 300 passes and 299 is refused.
    const double committed = listed->GetWorkOrderOutQty();
    if (newOrder.qty >= committed)
        return true;
    // The refusal is told whatever the confirmation setting: a silent refusal looks like
    // a lost change.
    if (NeedConfirmChangeOrd())
        PendingConfirmKey = QStringLiteral("ConfirmationChangeOrd");
    LastActionRefusal =
        QStringLiteral("Change failed,minimum quantity:%1").arg(qint64(std::floor(committed)));
    showMessage(LastActionRefusal, rt::mtWarning, rt::mbOK);
    return false;
}

// The checks shared by changes, reference changes and allocations. They run after the user has
// answered yes, so an agreed question can still end in a refusal. The first failed check ends the
// run, and false means that no line may be sent.
bool TOrderActionControl::changeGuards(TzubOrder& order, bool logAO) {
    TzubOrder* listed = listedOrder(&order);
    if (!listed)
        return false;
    // The listed order is tested against the new price of the copy. The copy alone would not show
    // what the order is at the server.
    if (isAOOnSEHK(*listed, order.price)) {
        showMessage(QStringLiteral("Change price not allowed for AO order."), rt::mtError,
                    rt::mbOK);
        if (logAO)
            zubLogMsg(QStringLiteral("AO order without price info,change order failed"),
                      zubLogInfo);
        return false;
    }
    if (!CheckLotSizePriceRule(&order, true))
        return false;
    // An applied rule spares the user the quantity and price warnings only. The lot size rule
    // before it and the amount check after it are run regardless.
    if (!RuleApplied && (!CheckWarningQty(&order, true) || !CheckWarningPrice(&order, true)))
        return false;
    return CheckOrderAmount(&order);
}

// The one path behind both change commands. With flags, the order's own attribute pair is sent
// instead of a master marking, the remark keeps its long form in the question, and a second line
// with the flag word 491 follows the change.
bool TOrderActionControl::change(TzubOrder* order, bool withFlags) {
    // The order is looked up before any question reads it.
    if (!listedOrder(order) || !CheckQuantityAndPrice(order, true))
        return false;
    // This comes before the question, so the user is not asked to agree to a quantity that the
    // work orders already rule out.
    if (m_settings.changeDownCheck && !CheckParentMinimumQty(*order))
        return false;
    // With the confirmation switched off the whole block is skipped, but the guards below it still
    // run.
    if (NeedConfirmChangeOrd()) {
        PendingConfirmKey = QStringLiteral("ConfirmationChangeOrd");
        bool usable = false;
        const TAttrObject* item = staticItem(order->symbol, usable);
        // The type stays 0 when the symbol's item is missing or not usable, or when its value 22
        // is no number. Type 11 can therefore only come from a usable item.
        int productType = 0;
        if (item && usable)
            productType = rt::StrToIntDef(item->getValue(22).trimmed(), 0);
        const bool showAmount = ShowsAmountForMarket(productType);
        // An unusable item is passed on as null, so its values do not enter the amount. Where no
        // amount can be formed, 0 is shown.
        double amount = ContractSize::Amount(order->price, order->qty,
                                             ContractSize::OfItem(item && usable ? item : nullptr))
                            .value_or(0);
        // For product type 11 the amount does not depend on the price: it is value 2034 times the
        // quantity. With a value of 50 and a quantity of 3, the question shows 150.
        if (productType == 11 && item) {
            double perUnit = 0;
            rt::TryStrToFloat(item->getValue(2034), perUnit);
            amount = perUnit * order->qty;
        }
        QString message;
        {
            // Only while the question is built and shown does a fractional order's remark
            // take its short form; the guard ends it on every way out.
            std::unique_ptr<ChangeOrderRemarkMode> shortRemark;
            if (!withFlags)
                shortRemark = std::make_unique<ChangeOrderRemarkMode>();
            const QString head = QStringLiteral(
                                     "Change this order?\r\nOrder : %1\r\nAccount : %2\r\n"
                                     "Symbol : %3\r\nSide : %4\r\nNew Qty : %5\r\n")
                                     .arg(order->zubOrderNo, order->account, order->symbol,
                                          order->GetBuySellText(), QtyText(order->qty));
            if (!showAmount) {
                message = head + QStringLiteral("New Price : %1\r\n").arg(PriceText(order->price));
            } else {
                // The remaining quantity is part of the question only where the market shows
                // amounts and one of the two settings is on.
                if (m_settings.changeOrdUseOutQty || m_settings.showRemainingQty)
                    message = head + QStringLiteral("Remain Qty : %1\r\n")
                                         .arg(QtyText(GetRemainingQtyOf(*order)));
                else
                    message = head;
                message += QStringLiteral("New Price : %1\r\nNew Total Amount: %2 \r\n")
                               .arg(PriceText(order->price), AmountText(amount));
            }
            message += QStringLiteral("Option : ") + order->GetRemark() +
                       currencyLine(order->currency, order->symbol);
            message += GetInvestorIdText(*order) + GetDualCounterText(*order);
            const int answer = confirm(message, rt::mtConfirmation, rt::mbYesNo, order->side + 1);
            if (!answeredYes(answer))
                return false;
        }
    }
    if (!changeGuards(*order, true))
        return false;
    const QString login = userId();
    // The build function captures by reference. That holds because it is run before sendOrDefer
    // returns; a deferred change keeps the finished text and not this function.
    const bool ok = sendOrDefer(
        [&] {
            Line l(QStringLiteral("change|"));
            l.s(6, order->zubOrderNo).s(13, login).s(33, TimeText());
            l.d(3, order->price).d(4, order->qty);
            // Both flag words are read once for the fields that follow. The copy of flags1 is
            // valid only up to the request marking, which may change the order.
            const quint32 f40 = quint32(order->instruction);
            quint32 f489 = quint32(order->flags1);
            // The bit 0x100000 of the instruction word brings the expiry date and the gtcOriginal
            // list along; without it neither field is sent.
            if (f40 & 0x100000u)
                l.s(495, order->expiryDate()).s(1304, rt::joinCommaText(order->gtcOriginal));
            addManualTradeFields(l, *order);
            l.s(400, orderSourceCode());
            // The second price travels with the instruction word, either for the bit 0x800 or for
            // order kind 4 below.
            if (f40 & 0x800u)
                l.word(40, f40).d(41, order->price1);
            if (OrderKind(order->instruction) == 4)
                l.word(40, f40).d(41, order->price1);
            if (withFlags) {
                if (!order->sysRefValue().isEmpty())
                    l.typed(485, order->sysRefName()).typed(486, order->sysRefValue());
            } else {
                addMasterMarking(l.text, *order, true);
            }
            if (!order->userRef.isEmpty())
                l.typed(74, order->userRef);
            // The algo command goes out only when the flag 0x8000000 and a text are both present.
            // Both flag words go with it.
            if ((f489 & 0x8000000u) && !order->algoCommand().isEmpty())
                l.word(40, f40).word(489, f489).s(440, order->algoCommand());
            // No price or quantity is asked for here, because fields 3 and 4 are already on the
            // line.
            addRequestMarking(l, *order, false);
            // The marking may have cleared 0x800 and 0x1000 in the order. Without this second
            // read, the word written next would bring the cleared bits back.
            f489 = quint32(order->flags1);
            // The bit 0x1 is added on the line only; the order in memory does not become a work
            // order by it.
            if (m_settings.changeOrderAddWorking)
                l.word(489, f489 | 0x1u);
            // Either of the bits 0x100000 and 0x80000 is enough to send the second price.
            if (f489 & 0x180000u)
                l.d(41, order->price1);
            if (!m_settings.desk.isEmpty())
                l.s(488, m_settings.desk);
            return l.text;
        },
        QStringLiteral("Change of order ") + order->zubOrderNo, *order, true);
    // A change that was not accepted for sending leaves no trace: no flags line follows and
    // neither the order nor its parent is marked.
    if (!ok)
        return false;
    // The result of this second line is not passed on. The returned true speaks for the change
    // line alone, and an unfit value here shows only in the log.
    if (withFlags)
        sendLine(
            [&] {
                return Line(QStringLiteral("schange|"))
                    .s(6, order->zubOrderNo)
                    .s(13, login)
                    .word(491, quint32(order->flags3))
                    .text;
            },
            QStringLiteral("Flags of order ") + order->zubOrderNo);
    // Only a work order, with the bit 0x1, that was entered by another user is noted as acted on.
    if ((order->flags1 & 0x1) && order->user != login)
        noteActedOn(order->zubOrderNo);
    // A sales user's change of a child marks its parent worked.
    if (m_settings.salesEntitled)
        MarkParentWorked(order);
    return true;
}

bool TOrderActionControl::ChangeOrder(void*, TzubOrder* order) {
    return change(order, false);
}

bool TOrderActionControl::ChangeOrderAndFlags(void*, TzubOrder* order) {
    return change(order, true);
}

void TOrderActionControl::ChangeLastOrder() {
    // Shows one of the fixed texts in the user's language with a single button, and the answer is
    // not read. With no event bound, nothing is shown.
    const auto tell = [this](const char* key) {
        const QString text =
            actionServices().ResourceString(QLatin1String(key), actionServices().Language());
        if (OnConfirm)
            OnConfirm(text, rt::mtConfirmation, rt::mbYes, 0, false);
    };
    // Without a reference of a last order, a ticket to open or a list to search, the user gets the
    // same text as when the order is not found.
    if (LastOrderRef.isEmpty() || !OnChangeOrderAtPrice || !OrderList)
        return tell("Res_NoLastOrder");
    TzubOrder* last = nullptr;
    // The loop condition ends the search at the first order whose ORDERREF matches. Empty places
    // in the list are skipped.
    for (int i = 0; i < OrderList->getOrderCount() && !last; ++i) {
        TzubOrder* o = OrderList->getOrderByIndex(i);
        if (o && o->ExtraAttr(QStringLiteral("ORDERREF")) == LastOrderRef)
            last = o;
    }
    if (!last)
        return tell("Res_NoLastOrder");
    // The ticket gets a copy, so editing there does not alter the listed order. The copy lives
    // only until this method returns, so a handler must not keep the pointer.
    TzubOrder copy;
    copy.assign(*last);
    // Action 6 must be among the actions allowed for the order, or the ticket is not opened and
    // the user is told that the order cannot be changed.
    if (GetOrderActions(nullptr, &copy).contains(6))
        OnChangeOrderAtPrice(this, &copy);
    else
        tell("Res_OrderCantChange");
}

bool TOrderActionControl::ResubmitOrderImage(void*, TzubOrder* order) {
    if (!order)
        return false;
    // The caller's order itself is stamped with this user and the present time, so that its image
    // carries them. The stamps stay on the order even when the image cannot be sent.
    order->user = userId();
    order->orderTime = TimeText();
    QString image;
    if (!escapedImage(*order, image)) {
        zubLogMsg(QStringLiteral("Resubmit of order %1 not sent").arg(order->zubOrderNo),
                  zubLogError);
        return true;
    }
    // Unlike the other changes, this one sends the whole record image behind the verb and not a
    // chosen set of fields. No question and no change guards come before it.
    SendCommand(QStringLiteral("change|") + image, 1);
    return true;
}

bool TOrderActionControl::ChangeOrderReference(void*, TzubOrder* order) {
    // The order is looked up before any question reads it.
    if (!listedOrder(order))
        return false;
    // The reference "SPT:0" is sent without a question. Any other reference, an empty one
    // included, must be agreed to by the user.
    if (order->userRef != QLatin1String("SPT:0")) {
        const QString question =
            QStringLiteral(
                "Change this order reference?\r\nOrder : %1\r\nAccount : %2\r\nSymbol : %3\r\n"
                "Side : %4\r\nNew reference : %5")
                .arg(order->zubOrderNo, order->account, order->symbol, order->GetBuySellText(),
                     order->userRef) +
            currencyLine(order->currency, order->symbol) + GetInvestorIdText(*order);
        if (!answeredYes(confirm(question, rt::mtConfirmation, rt::mbYesNo, order->side + 1)))
            return false;
    }
    // The price and quantity checks of a change apply here too, although the line below carries
    // neither field. An AO refusal is shown to the user but not logged.
    if (!changeGuards(*order, false))
        return false;
    return sendLine(
        [&] {
            Line l(QStringLiteral("schange|"));
            l.s(6, order->zubOrderNo).s(13, userId()).s(33, TimeText());
            l.word(40, quint32(order->instruction)).typed(25, order->message);
            l.s(400, orderSourceCode());
            if (!order->sysRefValue().isEmpty())
                l.typed(485, order->sysRefName()).typed(486, order->sysRefValue());
            // An empty reference is left off the line, so clearing the reference does not show in
            // it.
            if (!order->userRef.isEmpty())
                l.typed(74, order->userRef);
            if (!m_settings.desk.isEmpty())
                l.s(488, m_settings.desk);
            return l.text;
        },
        QStringLiteral("Reference change of order ") + order->zubOrderNo);
}

// --- state actions ---

namespace {

// Starts with a blank because the action's word is put in front, as in "Activate this Order ?". It
// has five markers, so it fits orderQuestion only without the account.
const char* const kStateQuestion =
    " this Order ?\r\nOrder : %1\r\nSymbol : %2\r\nQty : %3\r\nPrice : %4\r\nSide : %5";

}  // namespace

// Activate, inactivate and confirm: one question when its event is bound and its switch
// on, then "<verb>|" 6, 13, 33, the flag word when one is given, 400 and 488.
bool TOrderActionControl::stateCommand(TzubOrder* order, const char* verb, const char* asked,
                                       const TConfirmEvent& ask, const QString& pendingKey,
                                       bool askNow, const std::optional<quint32>& word) {
    if (!order)
        return false;
    // Both the bound event and the switch are needed for a question. The pending key is set just
    // before it, and only when the caller gives one.
    if (ask && askNow) {
        if (!pendingKey.isEmpty())
            PendingConfirmKey = pendingKey;
        const QString q =
            orderQuestion(QLatin1String(asked) + QLatin1String(kStateQuestion), *order, false);
        if (!answeredYes(askStateAction(ask, q, *order)))
            return false;
    }
    return sendLine(
        [&] {
            // The verb on the line and the word in the question are separate: activation and
            // inactivation both send "change" and differ only in the instruction word 40.
            Line l(QLatin1String(verb) + u'|');
            l.s(6, order->zubOrderNo).s(13, userId()).s(33, TimeText());
            // An absent word leaves field 40 out altogether, which is not the same as sending it
            // with the value 0.
            if (word)
                l.word(40, *word);
            l.s(400, orderSourceCode());
            if (!m_settings.desk.isEmpty())
                l.s(488, m_settings.desk);
            return l.text;
        },
        QLatin1String(verb) + QStringLiteral(" of order ") + order->zubOrderNo);
}

bool TOrderActionControl::ActivateOrder(TzubOrder* order) {
    // The null test must stand first, since the instruction word is read while the arguments are
    // formed. The order is expected to have the inactive bit 0x20 set, which the xor then clears:
    // 0x21 becomes 0x80000001. While all orders are being activated, the question for each one is
    // left out.
    return order && stateCommand(order, "change", "Activate", OnConfirmActivate,
                                 QStringLiteral("ConfirmationActOrd"),
                                 NeedConfirmActOrd() && !m_activatingAll,
                                 (quint32(order->instruction) | 0x80000000u) ^ 0x20u);
}

bool TOrderActionControl::ActivateOrderNoConfirm(void*, TzubOrder* order) {
    // Sends the same word as ActivateOrder. The null event and the false switch each rule out a
    // question, and no pending key is set.
    return order && stateCommand(order, "change", "Activate", nullptr, QString(), false,
                                 (quint32(order->instruction) | 0x80000000u) ^ 0x20u);
}

bool TOrderActionControl::InactivateOrder(TzubOrder* order) {
    // The inactive bit is set by or, so an order that already has it sends the same word again:
    // 0x1 and 0x21 both give 0x21.
    return order && stateCommand(order, "change", "Inactivate", OnConfirmInactivate,
                                 QStringLiteral("ConfirmationInacOrd"),
                                 NeedConfirmInacOrd() && !m_inactivatingAll,
                                 quint32(order->instruction) | 0x20u);
}

bool TOrderActionControl::ConfirmOrder(void*, TzubOrder* order) {
    // No flag word is sent and no switch is consulted: the question is asked whenever the event is
    // bound. The order is not read here, so the null test inside stateCommand is enough.
    return stateCommand(order, "confirm", "Confirm", OnConfirmConfirm, QString(), true,
                        std::nullopt);
}

// Tells whether this user may act on the order without a question. It must be listed, be in status
// 1, 2 or 5, and belong to the user, to a member of the user's profile, or to a cross leg the user
// owns.
bool TOrderActionControl::orderActionAllowed(const TzubOrder& order) const {
    const QString login = userId();
    if (!OrderList || !OrderList->getOrderByOrderNum(order.zubOrderNo))
        return false;
    // The test for an empty login matters: without it, an order with no CrossOwner or no user
    // would match a login that is not yet known.
    const bool ownCrossLeg =
        !login.isEmpty() && order.ExtraAttr(QStringLiteral("CrossOwner")) == login;
    bool own = !login.isEmpty() && order.user == login;
    // The profile's member names, one to a line, are searched only when the order is not already
    // the user's. An order without a user matches no member.
    if (!own && !ownCrossLeg)
        if (TUserProfile* profile = TUserProfile::GetInstance())
            own = !order.user.isEmpty() && profile->MemberText.split(u'\n').contains(order.user);
    return (own || ownCrossLeg) && (order.status == 1 || order.status == 2 || order.status == 5);
}

bool TOrderActionControl::RejectOrder(void*, TzubOrder* order, bool force) {
    if (!order)
        return false;
    if (force) {
        // The cross matching's reject skips the question, not the check of whose order it is.
        if (!orderActionAllowed(*order)) {
            LastActionRefusal = QStringLiteral("Reject of order %1 refused: not an order this "
                                               "user may reject")
                                    .arg(order->zubOrderNo);
            zubLogMsg(LastActionRefusal, zubLogInfo);
            return false;
        }
    } else {
        // This check shows its own message when it is true, so nothing more is said here.
        if (IsCrossOrderSent(*order))
            return false;
        const TOrderActionSet actions = GetOrderActions(this, order);
        // Either action, 2 or 82, permits the reject. The set is asked for before the question, so
        // the user is not asked about something that will be refused.
        if (!actions.contains(2) && !actions.contains(82)) {
            showMessage(QStringLiteral("Order Cannot be Rejected"), rt::mtInformation, rt::mbOK);
            LastActionRefusal = QStringLiteral("GetOrderActions failed,Reject order can not send out");
            zubLogMsg(LastActionRefusal, zubLogInfo);
            return false;
        }
    }
    if (OnConfirmReject && !force) {
        const QString q = orderQuestion(
            QStringLiteral("Reject this Order ?\r\nOrder : %1\r\nSymbol : %2\r\nQty : %3\r\n"
                           "Price : %4\r\nSide : %5"),
            *order, false);
        if (!answeredYes(askStateAction(OnConfirmReject, q, *order)))
            return false;
    }
    // An entitled user's ordinary reject carries the force mark as well, but it has still passed
    // the checks and the question above.
    const bool forceTag = force || Entitled(QStringLiteral("ORDPendRej"));
    return sendLine(
        [&] {
            Line l(QStringLiteral("reject|"));
            l.s(6, order->zubOrderNo).s(13, userId()).s(33, TimeText());
            l.typed(25, order->message);
            // Only an order in status 8 sends its status along.
            if (order->status == 8)
                l.i(5, 8);
            l.s(400, orderSourceCode());
            l.s(487, actOrgText());
            if (!m_settings.desk.isEmpty())
                l.s(488, m_settings.desk);
            if (forceTag)
                l.s(187, QStringLiteral("force"));
            return l.text;
        },
        QStringLiteral("Reject of order ") + order->zubOrderNo);
}

bool TOrderActionControl::ResetOrder(TzubOrder* order) {
    if (!order)
        return false;
    // With no event bound, the reset goes out without a question.
    if (OnConfirmReset &&
        !answeredYes(askStateAction(OnConfirmReset, QStringLiteral("Reset this order?"), *order)))
        return false;
    return sendLine(
        [&] {
            Line l(QStringLiteral("reset|"));
            l.s(6, order->zubOrderNo).s(13, userId()).s(33, TimeText());
            if (!m_settings.desk.isEmpty())
                l.s(488, m_settings.desk);
            return l.text;
        },
        QStringLiteral("Reset of order ") + order->zubOrderNo);
}

// Sends the cancel without asking. The methods with a question come here once the user has agreed,
// and so does the cancel of each child of a parent.
bool TOrderActionControl::CancelOrder(void*, TzubOrder* order) {
    if (!order || order->zubOrderNo.isEmpty())
        return false;
    // With this setting on, a work order, marked by the bit 0x1, is not cancelled by itself. The
    // refusal is kept in LastActionRefusal and logged, and no box is shown.
    if (m_settings.cancelParent && (order->flags1 & 0x1)) {
        LastActionRefusal = QStringLiteral("Cancel of work order %1 not sent").arg(order->zubOrderNo);
        zubLogMsg(LastActionRefusal, zubLogInfo);
        return false;
    }
    const QString login = userId();
    const bool ok = sendOrDefer(
        [&] {
            Line l(QStringLiteral("cancel|"));
            l.s(6, order->zubOrderNo).s(13, login).s(33, TimeText());
            l.s(400, orderSourceCode());
            l.s(487, actOrgText());
            // Price and quantity are asked for here because a cancel line does not otherwise carry
            // them; they are added only for a request. The call may also clear request bits in the
            // order.
            addRequestMarking(l, *order, true);
            // Only a LastMaster mark may be added to a cancel; the order's own attribute pair is
            // not sent.
            addMasterMarking(l.text, *order, false);
            if (!m_settings.desk.isEmpty())
                l.s(488, m_settings.desk);
            return l.text;
        },
        CommandName(u"Cancel of order ", order->zubOrderNo), *order, false);
    // The marks are set only after the line was accepted, so a failed cancel leaves the order and
    // its parent unmarked.
    if (ok && (order->flags1 & 0x1))
        noteWorked(*order);
    if (ok && m_settings.salesEntitled)
        MarkParentWorked(order);
    return ok;
}

bool TOrderActionControl::AskCancelOrder(void* sender, TzubOrder* order) {
    if (!order || IsCrossOrderSent(*order))
        return false;
    // A parent order is asked about when either of the two switches is on, any other order only by
    // the general one.
    bool ask = NeedConfirmCancelOrd();
    if (quint32(order->flags1) & 0x10000000u)
        ask = ask || NeedConfirmParentCancelOrd();
    PendingConfirmKey = QStringLiteral("ConfirmationCancelOrd");
    if (ask) {
        // Declared outside the condition so that, once made, the short form of the remark lasts
        // until the box is answered. It is made only for orders with the bit 0x2000000 in flags3.
        std::unique_ptr<ChangeOrderRemarkMode> shortRemark;
        QString option;
        if (order->flags3 & 0x2000000) {
            shortRemark = std::make_unique<ChangeOrderRemarkMode>();
            option = QStringLiteral("\r\nOption : ") + order->GetRemark();
        }
        QString q =
            QStringLiteral("Cancel this order?\r\nOrder : %1\r\nAccount : %2\r\nSymbol : %3\r\n"
                           "Qty : %4\r\nPrice : %5\r\nSide : %6")
                .arg(order->zubOrderNo, order->account, order->symbol, QtyText(order->qty),
                     PriceText(order->price), order->GetBuySellText()) +
            currencyLine(order->currency, order->symbol) + option + GetInvestorIdText(*order);
        if (!answeredYes(confirm(q, rt::mtConfirmation, rt::mbYesNo, kCancelBoxLook)))
            return false;
    }
    return CancelOrder(sender, order);
}

bool TOrderActionControl::ConfirmCancelOrder(void* sender, TzubOrder* order) {
    if (!order)
        return false;
    // Only the general cancel switch counts here, also for a parent order.
    if (NeedConfirmCancelOrd()) {
        const QString q = orderQuestion(
            QStringLiteral("Cancel this order?\r\nOrder : %1\r\nAccount : %2\r\nSymbol : %3\r\n"
                           "Qty : %4\r\nPrice : %5\r\nSide : %6"),
            *order, true);
        if (!answeredYes(confirm(q, rt::mtConfirmation, rt::mbYesNo, kCancelBoxLook)))
            return false;
    }
    // The outcome of the cancel is not passed on. True means that the user agreed or was not
    // asked, and false means no order or a declined question.
    CancelOrder(sender, order);
    return true;
}

// Cancels the parts of an order and not the order itself: the live work orders of a parent, or
// else the live exchange orders. One question covers them all.
bool TOrderActionControl::CancelLiveParts(void* sender, TzubOrder* order) {
    if (!order)
        return false;
    bool ask = NeedConfirmCancelOrd();
    const bool parent = quint32(order->flags1) & 0x10000000u;
    if (parent)
        ask = ask || NeedConfirmParentCancelOrd();
    if (ask) {
        const QString q = orderQuestion(
            QStringLiteral("Cancel this order?\r\nOrder : %1\r\nAccount : %2\r\nSymbol : %3\r\n"
                           "Qty : %4\r\nPrice : %5\r\nSide : %6"),
            *order, true);
        if (!answeredYes(confirm(q, rt::mtConfirmation, rt::mbYesNo, kCancelBoxLook)))
            return false;
    }
    // Statuses 1, 2, 5 and 9 count as live, for work orders and exchange orders alike.
    const auto live = [](int status) {
        return status == 1 || status == 2 || status == 5 || status == 9;
    };
    // A parent that has no child list goes on to its exchange orders below. When the list exists,
    // even an empty one, the method ends after it.
    if (TElHashList* children = parent ? order->GetChildWorkOrderList() : nullptr) {
        for (int i = 0; i < children->Count(); ++i) {
            // The list holds untyped pointers, so the cast relies on the list holding nothing but
            // orders.
            auto* child = static_cast<TzubOrder*>(children->GetByIndex(i));
            if (live(child->status))
                CancelOrder(this, child);
        }
        return true;
    }
    if (TElHashList* exchOrders = order->exchOrderList())
        for (int i = 0; i < exchOrders->Count(); ++i) {
            auto* e = static_cast<TexchOrder*>(exchOrders->GetByIndex(i));
            if (live(e->status))
                CancelExchOrderDirect(sender, e);
        }
    // True says that the run was made, not that something was live or that each cancel went out.
    return true;
}

bool TOrderActionControl::PlaceWholeQty(void* sender, TzubOrder* order) {
    // An order with no quantity is refused before anything is changed. The fraction is then cut
    // off in the caller's order itself, without rounding: 10.7 goes out as 10.
    if (!order || order->qty <= 0)
        return false;
    order->qty = std::trunc(order->qty);
    return DoPlaceOrder(sender, order);
}

// Carries out the user's choice in an alert. An order without a number is not yet held by the
// server and is corrected by kind and placed again; one with a number only takes kind 6, which
// moves its unfilled rest to a new ticket.
void TOrderActionControl::HandleAlertAction(TzubOrder* order, int kind) {
    if (!order)
        return;
    if (order->zubOrderNo.isEmpty()) {
        switch (kind) {
            // Kind 0 places the order again as it stands, apart from the reject code cleared
            // below.
            case 0:
                break;
            case 1:
                order->errorCode = 0;
                order->message.clear();
                // Only the low five bits are replaced by 3 and the other flags stay: 0x25 becomes
                // 0x23.
                order->instruction = (order->instruction & ~0x1F) | 0x3;
                order->status = 0;
                break;
            case 2:
                order->errorCode = 0;
                order->message.clear();
                order->status = 6;
                break;
            case 3:
                order->errorCode = 0;
                // The message is kept here, unlike in kinds 1 and 2.
                order->status = 5;
                break;
            case 4:
                order->status = 5;
                break;
            case 5:
                order->flags1 |= 0x40;
                break;
            default:
                // An unknown kind ends the method, so nothing is placed.
                return;
        }
        // The refusal's stamps are the server's; the order goes out as a new one, through
        // every check of a new order.
        order->rejectCode = 0;
        DoPlaceOrder(this, order);
        return;
    }
    if (kind != 6)
        return;
    auto rest = std::make_unique<TzubOrder>();
    rest->assign(*order);
    // Without its number the copy is a new order, so a ticket that sends it does not touch the old
    // one.
    rest->zubOrderNo.clear();
    // The rest is what has not been filled: 1000 with 400 filled gives 600.
    rest->qty = order->qty - order->fillQty;
    if (OnCopyOrder)
        OnCopyOrder(this, rest.get());
    else
        zubLogMsg(QStringLiteral("Remainder of order %1: no ticket takes copies").arg(order->zubOrderNo),
                  zubLogInfo);
    // The cancel comes after the copy, which still needs the order's values, and is sent without a
    // further question.
    CancelOrder(this, order);
}

// --- exchange orders ---

namespace {

QString exchQuestion(const TexchOrder& e, const QString& currency) {
    return QStringLiteral(
               "Cancel this exchange?\r\nExch : %1\r\nAccount : %2\r\nSymbol : %3\r\nQty : %4\r\n"
               "Price : %5\r\nSide : %6")
               .arg(e.orderNo, e.account, e.symbol,
                    rt::FormatFloat(QStringLiteral("#,##0.####"), e.qty),
                    rt::FormatFloat(QStringLiteral("0.#######"), e.price), e.GetBuySellText()) +
           currency;
}

}  // namespace

// The question of an exchange-order cancel, asked while ConfirmationPlaceOrd is on.
bool TOrderActionControl::exchCancelAgreed(const TexchOrder& e) {
    // With the switch off, this counts as agreed and no box is shown. Otherwise only a yes lets
    // the cancel go on.
    return !IsSwitchNotOff(actionServices().Preference(QStringLiteral("ConfirmationPlaceOrd"))) ||
           answeredYes(confirm(exchQuestion(e, currencyLine(e.symbolCurrency(), e.symbol)),
                               rt::mtConfirmation, rt::mbYesNo, e.side + 1));
}

bool TOrderActionControl::AskCancelExchOrder(void* sender, TexchOrder* e) {
    if (!e)
        return false;
    if (!exchCancelAgreed(*e))
        return false;
    return CancelExchOrderDirect(sender, e);
}

// Asks the same question as AskCancelExchOrder but sends the other form of the command:
// "cancelExch|" with both the order number and the exchange order's number, and not the direct
// form addressed to the exchange.
bool TOrderActionControl::CancelExchOrder(void*, TexchOrder* e) {
    if (!e)
        return false;
    if (!exchCancelAgreed(*e))
        return false;
    return sendLine(
        [&] {
            Line l(QStringLiteral("cancelExch|"));
            l.s(6, e->zubOrderNo).s(7, e->orderNo).s(13, userId()).s(33, TimeText());
            l.s(400, orderSourceCode());
            addExchMasterMarking(l.text, *e);
            return l.text;
        },
        QStringLiteral("Cancel of exchange order ") + e->orderNo);
}

// Sends without a question, so callers must have asked before; AskCancelExchOrder and
// CancelLiveParts both do that according to their switches.
bool TOrderActionControl::CancelExchOrderDirect(void*, TexchOrder* e) {
    if (!e)
        return false;
    noteWorked(*e);
    return sendLine(
        [&] {
            // The line is addressed by exchange and exchange order number, with no order number.
            // An unfit exchange name throws here, inside the build function, and ends as a logged
            // refusal.
            Line l(directHead(e->exchange, "cancel"));
            l.s(7, e->orderNo).s(13, userId()).s(33, TimeText()).s(400, orderSourceCode());
            addExchMasterMarking(l.text, *e);
            return l.text;
        },
        QStringLiteral("Cancel of exchange order ") + e->orderNo);
}

// More than a test: when the answer is true the user has already been told, so callers simply
// stop.
bool TOrderActionControl::IsCrossOrderSent(const TzubOrder& order) {
    if (!TKx2ApplicationProfile::GetInstance().AutoCrossTrade || !OrderList)
        return false;
    // Only an order of side 0 with the cross bit 0x40000 can be held back, and not in status 4, 3,
    // -1 or 7.
    if (order.status == 4 || order.status == 3 || order.status == -1 || order.status == 7 ||
        order.side != 0 || !(order.instruction & 0x40000))
        return false;
    // The way to the other leg goes from the CrossRef value to the cross item, and from its sell
    // order number to the listed order. A gap at any step means the order is not held back.
    const QString ref = order.ExtraAttr(QStringLiteral("CrossRef"));
    TCrossRefItem* cross = ref.isEmpty() ? nullptr : OrderList->getCrossRefItem(ref);
    if (!cross)
        return false;
    TzubOrder* counter = OrderList->getOrderByOrderNum(cross->sellOrderNo);
    // A counter order that still has the inactive bit 0x20 does not count as sent.
    if (!counter || (counter->instruction & 0x20))
        return false;
    showMessage(QStringLiteral("You cannot operate on order [%1] as its cross order has been sent.")
                    .arg(order.zubOrderNo),
                rt::mtWarning, rt::mbOK);
    return true;
}

bool TOrderActionControl::ChangeExchOrder(void*, TexchOrder* e) {
    if (!e)
        return false;
    const QString q =
        QStringLiteral("Change this exchange?\r\nExchange : %1\r\nAccount : %2\r\nSymbol : %3\r\n"
                       "Side : %4\r\nPrice : %5\r\nNew Qty : %6")
            .arg(e->orderNo, e->account, e->symbol, e->GetBuySellText(), PriceText(e->price),
                 QtyText(e->qty)) +
        currencyLine(e->symbolCurrency(), e->symbol);
    if (!answeredYes(confirm(q, rt::mtConfirmation, rt::mbYesNo, e->side + 1)))
        return false;
    return sendLine(
        [&] {
            Line l(QStringLiteral("changeExch|"));
            // Only the new quantity goes on the line. The price is shown in the question but is
            // not sent.
            l.s(6, e->zubOrderNo).s(7, e->orderNo).d(4, e->qty).s(13, userId());
            l.s(33, TimeText()).s(400, orderSourceCode());
            const QString login = userId();
            if (TKx2ApplicationProfile::GetInstance().GetIsMasterLogin()) {
                // The mark follows addExchMasterMarking for a master login. For an ordinary login
                // it is narrower here: the LastMaster value is blanked only when the exchange
                // order's account is the login itself.
                if (e->account != login)
                    l.s(485, QStringLiteral("LastMaster")).s(486, login);
            } else if (e->account == login) {
                TzubOrder* o = OrderList ? OrderList->getOrderByOrderNum(e->zubOrderNo) : nullptr;
                if (o && !o->ExtraAttr(QStringLiteral("LastMaster")).isEmpty())
                    l.s(485, QStringLiteral("LastMaster")).s(486, QStringLiteral(" "));
            }
            return l.text;
        },
        QStringLiteral("Change of exchange order ") + e->orderNo);
}

// --- trades ---


bool TOrderActionControl::SendAddTrade(void*, TexchOrder* e) {
    if (!e)
        return true;
    // The result of the send is dropped and the method returns true in every case, even for a null
    // pointer. A line that could not be built shows only in the log.
    sendLine(
        [&] {
            Line l(directHead(e->exchange, "addtrade"));
            l.s(7, e->orderNo).i(11, e->side).s(0, e->symbol).s(10, e->account);
            l.s(13, userId()).d(4, e->qty).d(3, e->price).s(45, e->counterParty());
            return l.text;
        },
        QStringLiteral("Trade of exchange order ") + e->orderNo);
    return true;
}

bool TOrderActionControl::SendAmendTrade(void*, TzubTrade* t) {
    if (!t)
        return true;
    sendLine(
        [&] {
            // The trade is named by its number, and only its quantity and price are sent as the
            // amended values.
            return Line(directHead(t->exchange, "amendtrade"))
                .s(8, t->tradeNo)
                .s(13, userId())
                .d(4, t->fillQty)
                .d(3, t->fillPrice)
                .text;
        },
        QStringLiteral("Amend of trade ") + t->tradeNo);
    return true;
}

bool TOrderActionControl::SendCancelTrade(void*, TzubTrade* t) {
    if (!t)
        return true;
    sendLine(
        [&] { return Line(directHead(t->exchange, "canceltrade")).s(8, t->tradeNo).s(13, userId()).text; },
        QStringLiteral("Cancel of trade ") + t->tradeNo);
    return true;
}

namespace {

// "direct|<exchange>|<word>|", the trade's image (as this user), 400, for a modify the zero
// values the image leaves out, and 488.
QString tradeLine(const TzubTrade& t, const QString& exchange, const char* word,
                  const QString& source, const QString& desk) {
    QString image;
    // Turns the failed image into the exception that buildLine handles, so the trade is logged as
    // not sent in the same way as any other unfit value.
    if (!escapedImage(t, image))
        throw EUnsafeRecordValue(QStringLiteral("the trade's image cannot travel"));
    Line l(directHead(exchange, word) + image);
    l.s(400, source);
    // The zeros are written out for a modify so that a field set back to 0 still appears in the
    // line. A reject does not need them.
    if (qstrcmp(word, "modifytrade") == 0) {
        if (t.shortSell == 0)
            l.i(101, 0);
        if (t.principal == 0)
            l.i(46, 0);
        if (t.hedge == 0)
            l.i(47, 0);
    }
    if (!desk.isEmpty())
        l.s(488, desk);
    return l.text;
}

}  // namespace

void TOrderActionControl::RejectTrade(void*, TzubTrade* t) {
    // Only a trade in status 3 can be rejected. Any other is passed over without a message.
    if (!t || t->status != 3)
        return;
    // The stamp must come before the line is built, because the image is taken from the trade and
    // carries its user.
    t->user = userId();
    sendLine([&] { return tradeLine(*t, t->exchange, "rejecttrade", orderSourceCode(), m_settings.desk); },
             QStringLiteral("Reject of trade ") + t->tradeNo);
}

void TOrderActionControl::ModifyTrade(void*, TzubTrade* t) {
    if (!t || t->status != 3)
        return;
    t->user = userId();
    // The exchange is looked up step by step: from the trade, then its exchange order, then the
    // order behind that. The result is held in a local value, so the trade itself keeps its empty
    // exchange.
    QString exchange = t->exchange;
    if (exchange.isEmpty() && OrderList)
        if (TexchOrder* e = OrderList->getExchOrder(t->exchNo)) {
            exchange = e->exchange;
            if (exchange.isEmpty())
                if (TzubOrder* o = OrderList->getOrderByOrderNum(e->zubOrderNo))
                    exchange = o->exchange;
        }
    sendLine([&] { return tradeLine(*t, exchange, "modifytrade", orderSourceCode(), m_settings.desk); },
             QStringLiteral("Modify of trade ") + t->tradeNo);
}

// --- attributes, pass and allocation ---

namespace {

// "schange|" 6, 13 and the order's attribute pair, with the flag words 40 and 490 when asked.
QString attrLine(const TzubOrder& order, const QString& user, bool withFlags) {
    Line l(QStringLiteral("schange|"));
    l.s(6, order.zubOrderNo).s(13, user);
    // The pair goes out only when it has a value; a name alone is not sent.
    if (!order.sysRefValue().isEmpty())
        l.typed(485, order.sysRefName()).typed(486, order.sysRefValue());
    if (withFlags)
        l.word(40, quint32(order.instruction)).word(490, quint32(order.flags2));
    return l.text;
}

}  // namespace

bool TOrderActionControl::ChangeOrderAttr(void*, TzubOrder* order) {
    // The null test comes first because the order's number is read for the command's name.
    return order && sendLine([&] { return attrLine(*order, userId(), false); },
                             QStringLiteral("Attribute of order ") + order->zubOrderNo);
}

bool TOrderActionControl::ChangeOrderAttrFlags(void*, TzubOrder* order) {
    return order && sendLine([&] { return attrLine(*order, userId(), true); },
                             QStringLiteral("Attribute of order ") + order->zubOrderNo);
}

bool TOrderActionControl::ChangeOrderRef(const QString& number, const QString& reference) {
    return sendLine(
        [&] {
            // The reference is sent as given, also when empty, unlike in SyncOrderRef, which
            // leaves an empty one off the line.
            return Line(QStringLiteral("schange|")).s(6, number).s(13, userId()).typed(74, reference).text;
        },
        QStringLiteral("Reference of order ") + number);
}

bool TOrderActionControl::ChangeOrderRefFlags(const QString& number, const QString& reference,
                                              int flags) {
    return sendLine(
        [&] {
            return Line(QStringLiteral("schange|"))
                .s(6, number)
                .word(40, quint32(flags))
                .s(13, userId())
                .typed(74, reference)
                .text;
        },
        QStringLiteral("Reference of order ") + number);
}

bool TOrderActionControl::SyncOrderRef(void*, TzubOrder* order) {
    if (!order)
        return false;
    return sendLine(
        [&] {
            Line l(QStringLiteral("schange|"));
            l.s(6, order->zubOrderNo).s(13, userId());
            if (!order->userRef.isEmpty())
                l.typed(74, order->userRef);
            return l.text;
        },
        QStringLiteral("Reference of order ") + order->zubOrderNo);
}

bool TOrderActionControl::VoidAllocation(void*, TzubOrder* order) {
    if (!order)
        return false;
    return sendLine(
        [&] {
            return Line(QStringLiteral("schange|"))
                .s(6, order->zubOrderNo)
                .s(13, userId())
                .s(33, TimeText())
                .word(489, quint32(order->flags1) | 0x100u)
                .s(400, orderSourceCode())
                .text;
        },
        QStringLiteral("Void of order ") + order->zubOrderNo);
}

// Each order needs two steps: first a list setup naming its present owner and its number, then the
// change line with the attribute pair. The result is true when at least one change line was sent.
bool TOrderActionControl::PassOrders(const QList<TzubOrder*>& orders, void*) {
    bool result = false;
    const QString login = userId();
    for (TzubOrder* order : orders) {
        if (!order)
            continue;
        // An order whose attribute already names this user under another name than PASS ends the
        // whole run, so the orders after it are not passed either.
        if (order->sysRefName() != QLatin1String("PASS") && order->sysRefValue() == login)
            break;
        // The lists are named by the listed order's user: the copy the dialog hands over
        // carries the receiver.
        TzubOrder* listed = OrderList ? OrderList->getOrderByOrderNum(order->zubOrderNo) : nullptr;
        const QString owner = listed ? listed->user : order->user;
        if (OnSend) {
            // A lost connection ends the run with the result so far, unless the profile is in
            // supervisor mode.
            if (!Connected && !TKx2ApplicationProfile::GetInstance().SupervisorMode) {
                zubLogMsg(QStringLiteral("Pass of order %1 not sent: the trading connection is down")
                              .arg(order->zubOrderNo),
                          zubLogError);
                return result;
            }
            // Both names are set between bars as they are, so each must be fit to travel. An order
            // with an unfit name is skipped and the run goes on with the next one.
            if (!RecordTextError(owner).isEmpty() || !RecordTextError(order->zubOrderNo).isEmpty()) {
                zubLogMsg(QStringLiteral("Pass of order %1 not sent: a name cannot travel")
                              .arg(order->zubOrderNo),
                          zubLogError);
                continue;
            }
            const QString setup =
                QStringLiteral("listsetup|ORD_%1|ORD_%2|").arg(owner, order->zubOrderNo);
            zubLogMsg(QStringLiteral("->ORDDDS|") + setup, zubLogInfo);
            // The setup goes straight to OnSend and not through SendCommand, which is why the
            // connection test, the text check and the log entry are made here.
            OnSend(rt::stringToAnsi(setup), order->account, 0, 1);
        }
        const bool sent = sendLine(
            [&] {
                Line l(QStringLiteral("schange|"));
                l.s(6, order->zubOrderNo).s(13, login);
                if (!order->sysRefValue().isEmpty())
                    l.typed(485, order->sysRefName()).typed(486, order->sysRefValue());
                l.s(33, TimeText()).s(400, orderSourceCode());
                if (!m_settings.desk.isEmpty())
                    l.s(488, m_settings.desk);
                return l.text;
            },
            QStringLiteral("Pass of order ") + order->zubOrderNo);
        // The send has already been done when the results are joined, so an earlier success does
        // not keep a later order from being sent.
        result = result || sent;
    }
    return result;
}

bool TOrderActionControl::AllocateOrder(void*, TzubOrder* order) {
    // The order is looked up before any question reads it.
    if (!listedOrder(order))
        return false;
    // The new account must be one the user may use.
    TAccountModel* accounts = TAccountModel::GetInstance();
    // The account must both exist and be open to this user. This is settled before the question,
    // and the refusal is kept in LastActionRefusal and logged.
    if (!accounts || !accounts->GetAccountInfo(order->account) ||
        !accounts->CanAccessAccount(order->account)) {
        LastActionRefusal =
            QStringLiteral("Allocation of order %1 refused: account %2 is not available")
                .arg(order->zubOrderNo, order->account);
        zubLogMsg(LastActionRefusal, zubLogInfo);
        return false;
    }
    const QString q =
        QStringLiteral("Allocate this order?\r\nOrder : %1\r\nSymbol : %2\r\nSide : %3\r\n"
                       "Qty : %4\r\nPrice : %5\r\nNew Account : %6")
            .arg(order->zubOrderNo, order->symbol, order->GetBuySellText(), QtyText(order->qty),
                 PriceText(order->price), order->account) +
        currencyLine(order->currency, order->symbol) + GetInvestorIdText(*order);
    if (!answeredYes(confirm(q, rt::mtConfirmation, rt::mbYesNo, order->side + 1)))
        return false;
    if (!changeGuards(*order, false))
        return false;
    // The bit 0x8 is set in the order itself, and only after the last check, so a declined or
    // refused allocation leaves the flags as they were. The line below reads the word with the bit
    // in it.
    order->flags1 |= 0x8;
    return sendLine(
        [&] {
            Line l(QStringLiteral("schange|"));
            if (!order->sysRefValue().isEmpty())
                l.typed(485, order->sysRefName()).typed(486, order->sysRefValue());
            l.s(6, order->zubOrderNo).s(13, userId()).s(33, TimeText());
            l.word(489, quint32(order->flags1)).s(400, orderSourceCode());
            if (!m_settings.desk.isEmpty())
                l.s(488, m_settings.desk);
            return l.text;
        },
        QStringLiteral("Allocation of order ") + order->zubOrderNo);
}
