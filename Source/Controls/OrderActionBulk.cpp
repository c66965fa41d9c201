// Actions on many orders at once, the bulk cancel of the order server, reverses and one-tick
// price steps.

#include "OrderActionControl.h"
#include "OrderActionLine.h"

#include "AccountModel.h"
#include "AttrObject.h"
#include "Kx2ApplicationProfile.h"
#include "MarketInfo.h"
#include "Formatter.h"
#include "RecordCodec.h"
#include "RecordServices.h"
#include "rtLanguageModule.h"
#include "rtStringList.h"
#include "zubFormat.h"
#include "rtSysUtils.h"
#include "zubLog.h"
#include "zubOrder.h"
#include "zubOrderBaseModel.h"

#include <memory>

namespace {

bool bulkPreferenceOn(const char* key) {
    const QString v = TRecordServices::Instance().Preference(QString::fromLatin1(key)).trimmed();
    return v.isEmpty() || IsSwitchOn(v);
}

bool isIModeConnection() {
    const QString m = TRecordServices::Instance().ClientApp(QStringLiteral("ConnectionMode"));
    return !m.isEmpty() && QStringLiteral("IMim").contains(m.at(0));
}

// The stop price travels for the board-lot and futures markets and the default rules.
const TMarketInfoProperties* stopPriceRules(TmarketInfo* info) {
    if (dynamic_cast<SEHKinfo*>(info) || dynamic_cast<HKFEinfo*>(info) ||
        dynamic_cast<DefaultInfo*>(info))
        return static_cast<TMarketInfoProperties*>(info);
    return nullptr;
}

}  // namespace

QString TOrderActionControl::resourceText(const char* key) const {
    TRecordServices& rs = TRecordServices::Instance();
    return rs.ResourceString(QLatin1String(key), rs.Language());
}

// --- actions on many orders ---

bool TOrderActionControl::listAction(void* sender, const QStringList& orders, int filter,
                                     int perOrder, const QString& question, bool ask,
                                     bool askPassword, bool cancelKind, const QString& key,
                                     bool* running) {
    if (orders.isEmpty()) {
        if (cancelKind && OnConfirm)
            OnConfirm(resourceText("Res_NoOrderCancell"), rt::mtConfirmation, rt::mbOK, 0, false);
        return false;
    }
    if (!key.isEmpty())
        PendingConfirmKey = key;
    struct Running {
        bool* flag;
        ~Running() {
            if (flag)
                *flag = false;
        }
    } guard{running};
    if (running)
        *running = true;
    QString listed;
    QStringList acted;
    for (const QString& number : orders) {
        TzubOrder* order = OrderList ? OrderList->getOrderByOrderNum(number) : nullptr;
        if (filter < 0) {
            listed += number;
            listed += u"\r\n";
            acted << number;
            continue;
        }
        if (!order || !GetOrderActions(sender, order).contains(filter))
            continue;
        // A submitted order (491 bit 12) is the server's to cancel, not this list's.
        if (cancelKind && (quint32(order->flags3) & 0x1000u))
            continue;
        listed += number;
        listed += u"\r\n";
        acted << number;
    }
    if (listed.isEmpty()) {
        if (cancelKind && OnConfirm)
            OnConfirm(resourceText("Res_NoOrderCancell"), rt::mtConfirmation, rt::mbOK, 0, false);
        return false;
    }
    if (ask && OnConfirm &&
        !answeredYes(OnConfirm(rt::moduleLines(question) + listed, rt::mtConfirmation, rt::mbYesNo, 0, askPassword)))
        return false;
    // A cancel of all acts on the listed orders only; the other members hand every number
    // to the dispatcher, whose checks refuse what does not allow the action. Each order is
    // looked up and checked again: the question may have let the list change. The cancels
    // of many orders, which ask nothing more per order, share one batch.
    Batch batch;
    const bool opens = cancelKind && !m_batch;
    if (opens)
        openBatch(batch);
    struct Close {
        Batch*& at;
        bool opened;
        ~Close() {
            if (opened)
                at = nullptr;
        }
    } close{m_batch, opens};
    for (const QString& number : cancelKind ? acted : orders)
        ExecuteOrderActionByNumber(sender, number, perOrder);
    return true;
}

bool TOrderActionControl::ActivateAllOrders(void* sender, const QStringList& orders) {
    return listAction(sender, orders, 8, 8, QStringLiteral("Activate all the orders?\r\n"),
                      NeedConfirmActAllOrd(), false, false,
                      QStringLiteral("ConfirmationActAllOrd"), &m_activatingAll);
}

bool TOrderActionControl::InactivateAllOrders(void* sender, const QStringList& orders) {
    return listAction(sender, orders, 1, 1, QStringLiteral("Inactivate all the orders?\r\n"),
                      NeedConfirmInacAllOrd(), m_settings.pwdfAllOrder, false,
                      QStringLiteral("ConfirmationInacAllOrd"), &m_inactivatingAll);
}

bool TOrderActionControl::CancelAllOrders(void* sender, const QStringList& orders) {
    return listAction(sender, orders, 49, 49, QStringLiteral("Cancel all the orders?\r\n"),
                      NeedConfirmCancelAllOrd(), m_settings.pwdfAllOrder, true,
                      QStringLiteral("ConfirmationCancelAllOrd"), nullptr);
}

bool TOrderActionControl::cancelSide(void* sender, const QStringList& orders, int side,
                                     const char* resKey) {
    QStringList ofSide;
    for (const QString& number : orders)
        if (TzubOrder* o = OrderList ? OrderList->getOrderByOrderNum(number) : nullptr;
            o && o->side == side && GetOrderActions(sender, o).contains(7))
            ofSide << number;
    if (ofSide.isEmpty() && !orders.isEmpty()) {
        if (OnConfirm)
            OnConfirm(resourceText("Res_NoOrderCancell"), rt::mtConfirmation, rt::mbOK, 0, false);
        return false;
    }
    // The side's cancels still go through the dispatcher, so junior, sales and access rules
    // hold for each order.
    return listAction(sender, ofSide, 7, 49, resourceText(resKey) + QStringLiteral("\r\n"),
                      NeedConfirmCancelAllOrd(), m_settings.pwdfAllOrder, true,
                      QStringLiteral("ConfirmationCancelAllOrd"), nullptr);
}

bool TOrderActionControl::CancelAllBuyOrders(void* sender, const QStringList& orders) {
    return cancelSide(sender, orders, 0, "Res_CancelAllBuyOrders");
}

bool TOrderActionControl::CancelAllSellOrders(void* sender, const QStringList& orders) {
    return cancelSide(sender, orders, 1, "Res_CancelAllSellOrders");
}

bool TOrderActionControl::ReverseAllOrders(void* sender, const QStringList& orders) {
    return listAction(sender, orders, -1, 35, QStringLiteral("Reverse all the Orders?\r\n"),
                      m_settings.selectedActionWarn, false, false, QString(), nullptr);
}

bool TOrderActionControl::SpreadUpAllOrders(void* sender, const QStringList& orders) {
    return listAction(sender, orders, 36, 36,
                      QStringLiteral("Change all the Orders by one spread up?\r\n"),
                      m_settings.selectedActionWarn, false, false, QString(), nullptr);
}

bool TOrderActionControl::SpreadDownAllOrders(void* sender, const QStringList& orders) {
    return listAction(sender, orders, 37, 37,
                      QStringLiteral("Change all the Orders by one spread down?\r\n"),
                      m_settings.selectedActionWarn, false, false, QString(), nullptr);
}

bool TOrderActionControl::ChangeAllOrdersReference(void* sender, const QStringList& orders) {
    return listAction(sender, orders, -1, 44, QStringLiteral("Change all orders reference?\r\n"),
                      true, false, false, QString(), nullptr);
}

bool TOrderActionControl::BulkCancelSelected(const QStringList& selection, TzubOrder*) {
    if (selection.isEmpty())
        return false;
    return ExecuteOrderAction(this, selection, 19);
}

// Only an internet client is asked, and then only while its switch is on.
bool TOrderActionControl::bulkCancel(void* sender, TzubOrder* order, bool askOn) {
    if (!order)
        return false;
    if (isIModeConnection() && askOn) {
        const QString q = QStringLiteral("Cancel all orders under\r\nAccount : %1\r\nSymbol : %2")
                              .arg(order->account, order->symbol);
        if (!OnConfirm ||
            !answeredYes(OnConfirm(q, rt::mtConfirmation, rt::mbYesNo, order->side + 1, false)))
            return false;
    }
    return SendBulkCancel(sender, order);
}

bool TOrderActionControl::ConfirmBulkCancel(void* sender, TzubOrder* order) {
    return bulkCancel(sender, order, true);
}

bool TOrderActionControl::ConfirmBulkCancelByPreference(void* sender, TzubOrder* order) {
    return bulkCancel(sender, order, bulkPreferenceOn("ConfirmationCancelOrd"));
}

bool TOrderActionControl::SendBulkCancel(void*, TzubOrder* order) {
    if (!order)
        return false;
    return sendLine(
        [&] {
            Line l(QStringLiteral("bulkcxl|"));
            if (!order->user.isEmpty())
                l.s(13, order->user);
            l.s(33, TimeText());
            if (!order->symbol.isEmpty())
                l.s(0, order->symbol);
            if (!order->account.isEmpty())
                l.s(10, order->account);
            if (order->side == 0 || order->side == 1)
                l.i(11, order->side);
            l.s(400, orderSourceCode());
            l.typed(25, QStringLiteral("Bulk cancel by ") + userId());
            if (!m_settings.desk.isEmpty())
                l.s(488, m_settings.desk);
            return l.text;
        },
        QStringLiteral("Bulk cancel of account ") + order->account);
}

// --- reverse ---

bool TOrderActionControl::reverse(void* sender, TzubOrder* order) {
    if (!order)
        return false;
    if (!GetOrderActions(sender, order).contains(49))
        return PlaceReverseOrder(order);
    const QString number = order->zubOrderNo;
    // The order is kept by number, as a copy: the list may replace its object meanwhile.
    auto kept = std::make_shared<TzubOrder>();
    kept->assign(*order);
    const quint64 before = m_linesWritten;
    ExecuteOrderActionByNumber(sender, number, 49);
    if (m_linesWritten == before) {
        // A refused cancel leaves nothing to wait for.
        m_pendingReverses.remove(number);
        return false;
    }
    m_pendingReverses.insert(number, kept);
    if (!m_reverseListening && OrderList) {
        OrderList->RegisterCallback(
            [this](TObjectRef event, TObjectRef) { OnReverseOrderUpdate(event.as<TzubOrder>()); },
            this);
        OrderList->RegisterClearOrder(this,
                                      [this](TObjectRef, TObjectRef) { m_pendingReverses.clear(); });
        m_reverseListening = true;
    }
    return true;
}

bool TOrderActionControl::ReverseOrder(void* sender, TzubOrder* order) {
    return reverse(sender, order);
}

bool TOrderActionControl::ReverseOrderConfirm(void* sender, TzubOrder* order) {
    if (!order)
        return false;
    if (m_settings.orderBookActionWarn && OnConfirm &&
        !answeredYes(OnConfirm(QStringLiteral("Revsers Order %1").arg(order->zubOrderNo),
                               rt::mtConfirmation, rt::mbYesNo, 0, false)))
        return false;
    return reverse(sender, order);
}

void TOrderActionControl::OnReverseOrderUpdate(void* object) {
    auto* order = static_cast<TzubOrder*>(object);
    if (!order || !m_pendingReverses.contains(order->zubOrderNo))
        return;
    if (order->status == 4) {
        const std::shared_ptr<TzubOrder> kept = m_pendingReverses.take(order->zubOrderNo);
        // Fills only grow: what filled before the cancel took effect is reversed too.
        if (order->fillQty > kept->fillQty)
            kept->fillQty = order->fillQty;
        PlaceReverseOrder(kept.get());
    } else if (order->status == -1 || order->status == 3) {
        m_pendingReverses.remove(order->zubOrderNo);
    }
}

QStringList TOrderActionControl::PendingReverses() const {
    QStringList numbers = m_pendingReverses.keys();
    numbers.sort();
    return numbers;
}

bool TOrderActionControl::PlaceReverseOrder(TzubOrder* order) {
    if (!order || order->fillQty <= 0)
        return false;
    TAccountModel* accounts = TAccountModel::GetInstance();
    if (accounts && !accounts->CanAccessAccount(order->account)) {
        LastActionRefusal = QStringLiteral("Reverse of order %1 refused: account %2 is not available")
                                .arg(order->zubOrderNo, order->account);
        zubLogMsg(LastActionRefusal, zubLogInfo);
        return false;
    }
    TzubOrder reversed;
    reversed.symbol = order->symbol;
    reversed.price = order->price;
    reversed.qty = order->fillQty;
    reversed.user = order->user;
    reversed.account = order->account;
    reversed.exchange = order->exchange;
    reversed.orderSource = order->orderSource;
    reversed.side = order->side == 0 ? 1 : 0;
    if (!CheckEntitlement(&reversed, true))
        return false;
    return SendAddOrder(nullptr, &reversed);
}

// --- price step ---

bool TOrderActionControl::priceStep(void* sender, TzubOrder* order, bool up, bool confirming) {
    if (!order)
        return false;
    TzubOrder copy;
    copy.assign(*order);
    const QString failed =
        QStringLiteral("Order %1: Change Order Failed. Can not get spread. ").arg(copy.zubOrderNo);
    const TRecordServices::SymbolItem item = TRecordServices::Instance().SymbolOfStatic(copy.symbol);
    if (!item.item || item.state == 0) {
        showMessage(failed, rt::mtInformation, rt::mbOK);
        return false;
    }
    // One tick of the symbol's spread table, up or down from the order's price.
    double stepped = 0;
    if (!TRecordServices::Instance().GetNextPrice(item.item->getValue(73).trimmed(), up ? 1 : -1,
                                                  copy.price, stepped)) {
        showMessage(failed, rt::mtInformation, rt::mbOK);
        return false;
    }
    copy.price = stepped;
    if (confirming && m_settings.orderBookActionWarn && OnConfirm) {
        const QString q = up ? QStringLiteral("Change Order %1 by one Spread Up").arg(copy.zubOrderNo)
                             : QStringLiteral("Change Order %1 by one Spread down").arg(copy.zubOrderNo);
        if (!answeredYes(OnConfirm(q, rt::mtConfirmation, rt::mbYesNo, up ? copy.side + 1 : 0, false)))
            return false;
    }
    return SendPriceStepChange(sender, &copy);
}

bool TOrderActionControl::SpreadUpOrder(void* sender, TzubOrder* order) {
    return priceStep(sender, order, true, false);
}

bool TOrderActionControl::SpreadDownOrder(void* sender, TzubOrder* order) {
    return priceStep(sender, order, false, false);
}

bool TOrderActionControl::SpreadUpOrderConfirm(void* sender, TzubOrder* order) {
    return priceStep(sender, order, true, true);
}

bool TOrderActionControl::SpreadDownOrderConfirm(void* sender, TzubOrder* order) {
    return priceStep(sender, order, false, true);
}

bool TOrderActionControl::SendPriceStepChange(void*, TzubOrder* order) {
    if (!order)
        return false;
    const QString login = userId();
    const bool ok = sendLine(
        [&] {
            Line l(QStringLiteral("change|"));
            l.s(6, order->zubOrderNo).s(13, login).s(33, TimeText());
            l.d(3, order->price).d(4, order->qty);
            const quint32 f40 = quint32(order->instruction);
            addManualTradeFields(l, *order);
            l.s(400, orderSourceCode());
            if ((f40 & 0x800u) || OrderKind(order->instruction) == 4)
                if (const auto* rules = stopPriceRules(order->mktinfo))
                    l.word(40, f40).d(41, rules->getStoppx());
            addRequestMarking(l, *order, false);
            return l.text;
        },
        QStringLiteral("Price step of order ") + order->zubOrderNo);
    if (ok && Entitled(QStringLiteral("Sales")))
        MarkParentWorked(order);
    return ok;
}

// --- strategy and close-position lists ---

namespace {

QString algoValue(const QString& text, const char* key) {
    return ExtraAttrValue(rt::splitCommaText(text), QLatin1String(key)).trimmed();
}

}  // namespace

// The detailed question of one bracket order: its gain and loss levels around its price.
QString TOrderActionControl::bracketQuestion(TzubOrder& order) const {
    const QString algo = order.algoCommand().section(u';', 0, 0);
    const auto number = [&](const char* key) {
        return rt::StrToFloatDef(algoValue(algo, key), 0);
    };
    const double gain = number("STOPGAIN"), loss = number("STOPLOSS"), toler = number("TOLER");
    QString currency = order.currency;
    if (currency.isEmpty())
        if (const TRecordServices::SymbolItem item =
                TRecordServices::Instance().SymbolOfStatic(order.symbol);
            item.item)
            currency = item.item->getValue(23);
    const bool sell = order.side != 0;
    const double gainLevel = sell ? order.price + gain : order.price - gain;
    const double lossLevel = sell ? order.price - loss : order.price + loss;
    const auto shown = [&](double v) {
        return DisplayFormat(order.symbol, v, -1, false, false, false, -1).trimmed();
    };
    QString gainText = shown(gainLevel), lossText = shown(lossLevel);
    if (TRecordServices::Instance().Preference(QStringLiteral("BBOPLType")).trimmed() ==
        QLatin1String("A")) {
        gainText += u'(' + shown(gain) + u')';
        lossText += u'(' + shown(loss) + u')';
    }
    TFormatter& f = TFormatter::GetInstance();
    return QStringLiteral("Place this order?\r\nAccount : %1\r\nSide : %2\r\nSymbol : %3\r\n"
                          "Price : %4\r\nQty : %5\r\nStop Gain : %6\r\nStop Loss : %7\r\n"
                          "Toler : %8\r\nCurrency : %9")
        .arg(order.account, f.FormatRecordField(&order, QStringLiteral("RSide")), order.symbol,
             f.FormatRecordField(&order, QStringLiteral("RPrice")),
             f.FormatRecordField(&order, QStringLiteral("RQty")), gainText, lossText,
             shown(toler), currency);
}

bool TOrderActionControl::placeKept(const QList<TzubOrder*>& kept, bool closing) {
    bool result = false;
    for (TzubOrder* order : kept) {
        if (closing)
            SetClosePositionPrice(order, ClosePositionMode);
        order->orderSource = orderSourceCode();
        result = SendAddOrder(nullptr, order);
    }
    return result;
}

bool TOrderActionControl::PlaceStrategyOrders(const QList<TzubOrder*>& orders, void*, int mode) {
    if (orders.isEmpty())
        return false;
    const bool show = mode != 0;
    QList<TzubOrder*> kept;
    QString question, aoText, detailed;
    for (TzubOrder* order : orders) {
        if (!order)
            continue;
        // One refusal stops the whole bracket: its legs only make sense together.
        if (!CheckEntitlement(order, show) || !CheckLotSizePriceRule(order, show))
            return false;
        if (!RuleApplied && (!CheckWarningQty(order, show) || !CheckWarningPrice(order, show)))
            return false;
        if (!CheckOrderAmount(order))
            return false;
        const QString qty = TFormatter::FormatFloatAligned(order->qty);
        if (IsAOUnsupported(order, show)) {
            aoText += QStringLiteral("%1<%2> @ %3, %4\r\n")
                          .arg(order->symbol, order->exchange, order->GetBuySellText(), qty);
            continue;
        }
        question += QStringLiteral("%1 @ %2, %3\r\n")
                        .arg(order->symbol, rt::moduleText(order->GetBuySellText()), qty);
        kept << order;
        if (IsBBOGroupOrder(*order) &&
            algoValue(order->algoCommand().section(u';', 0, 0), "TRIGGER") == QLatin1String("0"))
            detailed = bracketQuestion(*order);
    }
    if (!aoText.isEmpty())
        zubLogMsg(QStringLiteral("Add Strategy Order failed(some symbol can not add AO order):") +
                      aoText,
                  zubLogInfo);
    if (kept.isEmpty())
        return false;
    if (m_tradingPwdBox || bulkPreferenceOn("ConfirmationPlaceOrd")) {
        const QString text = !detailed.isEmpty()
                                 ? detailed + GetDualCounterText(*orders.first())
                                 : QStringLiteral("Place these orders:\r\n") + question;
        if (!OnConfirm ||
            !answeredYes(OnConfirm(text, rt::mtConfirmation, rt::mbYesNo, 0, false)))
            return false;
    }
    return placeKept(kept, false);
}

bool TOrderActionControl::PlaceStrategyEntryOrders(const QList<TzubOrder*>& orders, void*) {
    QList<TzubOrder*> kept;
    for (TzubOrder* order : orders)
        if (order)
            kept << order;
    if (kept.isEmpty())
        return false;
    if (m_tradingPwdBox || bulkPreferenceOn("ConfirmationPlaceOrd")) {
        QString text;
        for (TzubOrder* order : kept) {
            text += QStringLiteral("%1 @ %2, %3")
                        .arg(order->symbol, rt::moduleText(order->GetBuySellText()),
                             TFormatter::FormatFloatAligned(order->qty));
            const QString dual = GetDualCounterText(*order);
            if (dual.isEmpty())
                text += QStringLiteral("\r\n");
            if (IsBBOGroupOrder(*order) && algoValue(order->algoCommand(), "TRIGGER") == QLatin1String("0"))
                text += order->GetBBOCloseRemark().replace(u' ', QStringLiteral("\r\n"));
            if (!dual.isEmpty())
                text += dual + QStringLiteral("\r\n\r\n");
        }
        if (!OnConfirm || !answeredYes(OnConfirm(QStringLiteral("Place these orders:\r\n") + text,
                                                 rt::mtConfirmation, rt::mbYesNo, 0, false)))
            return false;
    }
    return placeKept(kept, false);
}

