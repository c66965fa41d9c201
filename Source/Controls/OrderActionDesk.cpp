// The dealing desk's commands on orders it works: work orders and the worked flag,
// settlement instructions and credit resets, approvals by approval id, request answers,
// booking, custom information, trade moves, and the changes and cancels the Qux desk holds
// while the main board is not trading.

#include "OrderActionControl.h"
#include "OrderActionLine.h"

#include "AccountModel.h"
#include "AttrObject.h"
#include "Formatter.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2BaseSessionModel.h"
#include "Kx2Utils.h"
#include "MarketStatusControl.h"
#include "RecordCodec.h"
#include "RecordServices.h"
#include "rtCodePage.h"
#include "rtClock.h"
#include "zubIni.h"
#include "zubLogMask.h"
#include "FmsOrderModel.h"
#include "rtStringList.h"
#include "rtSysUtils.h"
#include "zubContainers.h"
#include "zubLog.h"
#include "zubOrder.h"
#include "zubOrderBaseModel.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTime>

#include <cmath>
#include <memory>

namespace {

TKx2BaseSessionModel* deskSession() {
    return TKx2BaseSessionModel::GetInstance();
}

// A preference that was never set counts as on, so a user with no stored choice still gets the
// question. Only a stored value that IsSwitchOn rejects turns it off.
bool deskPreferenceOn(const char* key) {
    const QString v = TRecordServices::Instance().Preference(QString::fromLatin1(key)).trimmed();
    return v.isEmpty() || IsSwitchOn(v);
}

// A resource text, or the text itself where the language has none.
QString deskResource(const QString& text) {
    TRecordServices& rs = TRecordServices::Instance();
    const QString found = rs.ResourceString(text, rs.Language());
    return found.isEmpty() ? text : found;
}

// The verbs a book may send as they stand.
bool knownRawVerb(const QString& verb) {
    // The match is exact and case-sensitive: "cancel" passes, "Cancel" does not. SendRawCommand is
    // the caller, so a verb added here becomes one that a book can send.
    static const QStringList verbs{
        QStringLiteral("change"),   QStringLiteral("schange"),  QStringLiteral("cancel"),
        QStringLiteral("activate"), QStringLiteral("reject"),   QStringLiteral("confirm"),
        QStringLiteral("unconfirm"), QStringLiteral("done"),    QStringLiteral("reset"),
        QStringLiteral("trdMove"),  QStringLiteral("bulkcxl"),  QStringLiteral("work"),
        QStringLiteral("completeManualChange"), QStringLiteral("completeopenwork"),
        QStringLiteral("approveSI")};
    return verbs.contains(verb);
}

// Clears the given bits and keeps the rest, since the flag words go out whole: 0x40001 with bits
// 0x40000 gives 0x1.
quint32 releasedWord(quint32 word, quint32 bits) {
    return word & ~bits;
}

}  // namespace

// Common shape of the one-order commands: number, the caller's own fields, user, optional time,
// source code, and the desk if one is set. The text in what goes to sendLine with the order number
// appended and is not part of the command.
bool TOrderActionControl::simpleCommand(const char* verb, TzubOrder* order, const QString& what,
                                        const std::function<void(Line&)>& middle, bool withTime) {
    // Without an order number the line could not say which order it means, so nothing is built or
    // sent.
    if (!order || order->zubOrderNo.isEmpty())
        return false;
    return sendLine(
        [&] {
            Line l(QLatin1String(verb) + u'|');
            l.s(6, order->zubOrderNo);
            // Several callers pass nullptr here, and calling an empty std::function throws, so it
            // is tested first.
            if (middle)
                middle(l);
            l.s(13, userId());
            if (withTime)
                l.s(33, TimeText());
            l.s(400, orderSourceCode());
            if (!m_settings.desk.isEmpty())
                l.s(488, m_settings.desk);
            return l.text;
        },
        what + order->zubOrderNo);
}

// --- work orders and the worked flag ---

bool TOrderActionControl::work(TzubOrder* order, bool fromDialog) {
    // Both entry points come through here: SubmitWorkOrder with fromDialog true, WorkOrder with
    // false. The order runs through the price rule, the question, the guards, the flag words and
    // then the send; false at any point before the send means that no work line went out.
    if (!order)
        return false;
    if (fromDialog)
        PendingConfirmKey = QStringLiteral("ConfirmationPlaceOrd");
    const bool ao = quint32(order->instruction) & 0x200u;
    // Changes the caller's order itself, and does so before the question and the line are built,
    // so both show the price as 0 for a user without this entitlement.
    if (ao && !Entitled(QStringLiteral("OEALO")))
        order->price = 0;
    if (fromDialog && deskPreferenceOn("ConfirmationPlaceOrd")) {
        TFormatter& f = TFormatter::GetInstance();
        const QString text =
            QStringLiteral("Work this order?\r\nOrder : %1\r\nAccount : %2\r\nSymbol : %3\r\n"
                           "Side : %4\r\nWork Qty : %5\r\nWrok Price : %6\r\nOrderroute : %7")
                .arg(order->zubOrderNo, order->account, order->symbol,
                     f.FormatRecordField(order, QStringLiteral("RSide")),
                     f.FormatRecordField(order, QStringLiteral("RQty")),
                     f.FormatRecordField(order, QStringLiteral("RPrice")), order->exchange) +
            currencyLine(order->currency, order->symbol) + GetInvestorIdText(*order);
        // With no handler bound there is nobody to say yes, so that counts as declined and the
        // order is not worked.
        if (!OnConfirm ||
            !answeredYes(OnConfirm(text, rt::mtConfirmation, rt::mbYesNo, order->side + 1, false))) {
            LastActionRefusal = QStringLiteral("Work of order %1 declined").arg(order->zubOrderNo);
            return false;
        }
    }
    // The listed order, the AO price guard and the order checks, as for a change.
    if (!changeGuards(*order, false)) {
        // A reason already recorded is kept; the last check message is used only when there is
        // none.
        if (LastActionRefusal.isEmpty())
            LastActionRefusal = LastCheckMessage;
        return false;
    }
    // Works on a copy of the instruction word. Only the line carries the changed bits, and the
    // order in memory keeps its own.
    quint32 f40 = quint32(order->instruction);
    if (m_settings.workOrderELO)
        f40 |= 0x400u;
    // Comes after the setting above, so the clearing wins when both settings are on. An
    // instruction of 0x600 has the 0x200 bit, so with market status 9 it goes out as 0x200;
    // without that bit, only status 4 clears 0x400.
    if (m_settings.addWorkOrderELO && !order->exchange.isEmpty()) {
        const int status = TMarketStatusControl::GetInstance().GetMarketStatus(order->exchange);
        if (status == 4 || (ao && status == 9))
            f40 &= ~0x400u;
    }
    const bool stampStation = TKx2ApplicationProfile::GetInstance().AppendWorkOrderMacIP;
    const QString login = userId();
    if (stampStation) {
        // The entry is removed by its full text, "FM=" plus the value just read, so an entry that
        // differs in any character stays in the list.
        const QString fm = order->ExtraAttr(QStringLiteral("FM"));
        order->extraAttrs.removeAll(QStringLiteral("FM=") + fm);
        // Replaces instead of adding: every entry that starts with the name and an equals sign
        // goes first, so working the same order twice does not leave two IP or MAC entries.
        const auto put = [order](const QString& name, const QString& value) {
            order->extraAttrs.removeIf(
                [&](const QString& a) { return a.startsWith(name + u'='); });
            order->extraAttrs << name + u'=' + value;
        };
        // An unbound address provider gives an empty value, and the entry is still written as
        // "IP=" or "MAC=".
        put(QStringLiteral("IP"), LocalIPAddress ? LocalIPAddress() : QString());
        put(QStringLiteral("MAC"), MACAddress ? MACAddress() : QString());
        put(QStringLiteral("DLR"), login);
    }
    // The extra attributes are sent when they were just stamped, or when a dialog order carries an
    // investor id. Otherwise they stay off the line even if the order has some.
    const bool withAttrs = stampStation || (fromDialog && !order->RCCOGInvestor_ID().isEmpty());
    quint32 f489 = quint32(order->flags1);
    // Remembered before any bit is altered, because the line builder below needs to know that the
    // order was a parent.
    const bool worksParent = f489 & 0x10000000u;
    if (worksParent)
        f489 &= ~0x800000u;
    const auto build = [&] {
        Line l(QStringLiteral("work|"));
        l.s(6, order->zubOrderNo).s(13, login).s(33, TimeText());
        l.d(3, order->price).word(40, f40).d(4, order->qty);
        l.s(400, orderSourceCode());
        if (order->exchange == QLatin1String("ORVO"))
            l.s(20, order->exchange);
        if (withAttrs)
            l.s(487, rt::joinCommaText(order->extraAttrs));
        // The exclusive-or drops the parent bit 0x10000000, known to be set here, and flips bit 0;
        // then the child bit 0x20000000 is added. Parent flags 0x10800000 lose 0x800000 above,
        // become 0x1 after the exclusive-or, and go out as 0x20000001.
        if (worksParent) {
            // The worked part becomes a child work order of the parent.
            l.word(489, (f489 ^ 0x10000001u) | 0x20000000u);
            if (Entitled(QStringLiteral("WorkOrderSmartQtyChg")))
                l.word(492, quint32(order->flags4) | 0x100u);
        }
        return l.text;
    };
    bool ok;
    if (fromDialog) {
        ok = sendLine(build, QStringLiteral("Work of order ") + order->zubOrderNo);
    } else {
        // Worked from the allocation view, the route stays on the line.
        m_keepExchangeTag = true;
        ok = sendLine(build, QStringLiteral("Work of order ") + order->zubOrderNo);
        // Put back before the result is looked at, so that a failed send does not leave the flag
        // set for the next command.
        m_keepExchangeTag = false;
    }
    if (!ok)
        return false;
    // Noted only after a successful send, for an order with bit 0 set that belongs to a user other
    // than the one logged in.
    if ((order->flags1 & 0x1) && order->user != login)
        noteActedOn(order->zubOrderNo);
    return true;
}

bool TOrderActionControl::SubmitWorkOrder(void*, TzubOrder* order) {
    return work(order, true);
}

// Path without a question: PendingConfirmKey is left alone, and the extra attributes go out only
// when station stamping is on.
bool TOrderActionControl::WorkOrder(void*, TzubOrder* order) {
    return work(order, false);
}

// Offers for work just the part of the uncommitted quantity that does not fill a board lot. With
// 1250 uncommitted and a lot of 400, 1250 % 400 leaves 50. Nothing is sent from here; the bound
// dialog gets the remainder.
void TOrderActionControl::WorkOddLotRemainder(TzubOrder* order) {
    if (!order)
        return;
    const double uncommitted = GetUncommittedQty(*order);
    if (uncommitted <= 0)
        return;
    // An unknown symbol, or a lot field that is not a positive whole number, leaves the lot at 1.
    // Any whole quantity divides by 1, so the method then ends with no remainder.
    qint64 lot = 1;
    if (const TRecordServices::SymbolItem item =
            TRecordServices::Instance().SymbolOfStatic(order->symbol);
        item.item) {
        bool ok = false;
        lot = item.item->getValue(24).trimmed().toLongLong(&ok);
        if (!ok || lot <= 0)
            lot = 1;
    }
    // The fraction is cut off before the division, so 450.7 with a lot of 400 gives 50.
    const qint64 odd = qint64(std::floor(uncommitted)) % lot;
    if (odd == 0)
        return;
    // A temporary order on the stack that borrows the number of the real one. It is gone when this
    // method returns, so the OnWorkOrder handler must not keep the pointer.
    TzubOrder remainder;
    remainder.symbol = order->symbol;
    remainder.side = order->side;
    remainder.price = order->price;
    remainder.zubOrderNo = order->zubOrderNo;
    remainder.qty = double(odd);
    remainder.flags1 = int(quint32(order->flags1) | 0x4000000u);
    remainder.exchange = order->exchange;
    remainder.account = order->account;
    // Done after the symbol and exchange are filled in, because the maker is handed the remainder
    // itself.
    if (TzubOrder::MarketInfoMaker())
        remainder.SetOwnMarketInfo(TzubOrder::MarketInfoMaker()(&remainder));
    if (!OnWorkOrder) {
        zubLogMsg(QStringLiteral("Work of order %1: no dialog bound").arg(order->zubOrderNo),
                  zubLogInfo);
        return;
    }
    OnWorkOrder(this, &remainder, true);
}

// Sets the mark when setIt is true and otherwise flips it: flags 0x40001 become 0x1, and 0x1
// becomes 0x40001. So a false setIt is not a plain clear.
bool TOrderActionControl::SetWorkedFlag(void*, TzubOrder* order, bool setIt) {
    if (!order)
        return false;
    // The children's own marks are released first, whichever way the mark of this order then goes.
    // The result is not used, as having no children is normal.
    ReleaseChildWorkedFlags(order);
    const quint32 f489 = quint32(order->flags1);
    // Code 30 sets the mark; code 31 is the one toggle.
    const quint32 word = setIt ? f489 | 0x40000u : f489 ^ 0x40000u;
    const bool ok = sendLine(
        [&] {
            return Line(QStringLiteral("schange|"))
                .s(6, order->zubOrderNo)
                .s(13, userId())
                .word(489, word)
                .text;
        },
        QStringLiteral("Worked flag of order ") + order->zubOrderNo);
    if (ok && (f489 & 0x1u))
        noteActedOn(order->zubOrderNo);
    return ok;
}

// Applies only to an order with the parent bit 0x10000000. True means that there was a child list
// to go through, not that a line was sent or accepted for any child.
bool TOrderActionControl::ReleaseChildWorkedFlags(TzubOrder* order) {
    TElHashList* children =
        order && (quint32(order->flags1) & 0x10000000u) ? order->RChildWorkOrder() : nullptr;
    if (!children)
        return false;
    for (int i = 0; i < children->Count(); ++i) {
        auto* child = static_cast<TzubOrder*>(children->GetByIndex(i));
        // A child without the mark gets no line, so an unmarked family causes no traffic.
        if (!child || !(quint32(child->flags1) & 0x40000u))
            continue;
        sendLine(
            [&] {
                return Line(QStringLiteral("schange|"))
                    .s(6, child->zubOrderNo)
                    .s(13, userId())
                    .word(489, releasedWord(quint32(child->flags1), 0x40000u))
                    .text;
            },
            QStringLiteral("Worked flag of order ") + child->zubOrderNo);
    }
    return true;
}

// Bit 0x10 of flags3 picks the combined route, which releases the children as well; other orders
// release just their own flags.
bool TOrderActionControl::ReleaseWorkedOrder(void*, TzubOrder* order) {
    if (!order)
        return false;
    if (quint32(order->flags3) & 0x10u)
        return ReleaseCombinedWorkedOrder(order);
    return ReleaseWorkedFlags(order);
}

// Clears 0x40000 in the first flag word and 0x40 in the third. The bits change on the line only;
// the order in memory is not touched here.
bool TOrderActionControl::ReleaseWorkedFlags(TzubOrder* order) {
    if (!order)
        return false;
    const bool ok = sendLine(
        [&] {
            return Line(QStringLiteral("schange|"))
                .s(6, order->zubOrderNo)
                .s(13, userId())
                .word(489, releasedWord(quint32(order->flags1), 0x40000u))
                .word(491, releasedWord(quint32(order->flags3), 0x40u))
                .text;
        },
        QStringLiteral("Release of order ") + order->zubOrderNo);
    // The listener is told only once the release line has gone out, so a failed send causes no
    // follow-up.
    if (ok && OnFmsManualCancel)
        OnFmsManualCancel(order);
    return ok;
}

bool TOrderActionControl::ReleaseCombinedWorkedOrder(TzubOrder* order) {
    if (!order)
        return false;
    // Children go first, and only those whose flags3 has 0x40. A failed child does not stop the
    // others or alter the result, which is that of the order's own line. With no model or no
    // children, only that last line is sent.
    if (TFmsOrderModel* fms = TFmsOrderModel::GetInstance())
        if (TFmsChildOrders* children = fms->GetChildOrders(order))
            for (TzubOrder* child : children->Orders())
                if (quint32(child->flags3) & 0x40u)
                    ReleaseWorkedFlags(child);
    return sendLine(
        [&] {
            return Line(QStringLiteral("schange|"))
                .s(6, order->zubOrderNo)
                .s(13, userId())
                .word(489, releasedWord(quint32(order->flags1), 0x40000u))
                .text;
        },
        QStringLiteral("Release of order ") + order->zubOrderNo);
}

// Works from the child upwards: the order must have 0x20000000, the bit that work() puts on a
// child work order, and its basket id is looked up as the number of the parent. False if the
// parent is not in the list.
bool TOrderActionControl::MarkParentWorked(TzubOrder* order) {
    if (!order || !(quint32(order->flags1) & 0x20000000u) || !OrderList)
        return false;
    TzubOrder* parent = OrderList->getOrderByOrderNum(order->basketId());
    if (!parent)
        return false;
    return sendLine(
        [&] {
            return Line(QStringLiteral("schange|"))
                .s(6, parent->zubOrderNo)
                .s(13, userId())
                .s(33, TimeText())
                .word(489, quint32(parent->flags1) | 0x40000u)
                .s(400, orderSourceCode())
                .text;
        },
        QStringLiteral("Worked flag of order ") + parent->zubOrderNo);
}

// --- settlement instructions and risk commands ---

bool TOrderActionControl::settlement(const QString& message, bool skipConfirm, bool showDVP,
                                     bool cash) {
    // Shared route for cash and stock instructions: the message is rebuilt, read into an order,
    // remapped if configured, confirmed and sent. A failure at any step ends it before anything
    // goes out.
    QString line, verb;
    if (!rebuildViewLine(message, line, verb)) {
        zubLogMsg(QStringLiteral("Settlement instruction not sent: not a command line"),
                  zubLogError);
        return false;
    }
    // Read from the rebuilt line and not from the caller's message, so the question is based on
    // the fields that rebuilding let through.
    std::unique_ptr<TzubOrder> order = TzubOrder::CreateFromCommand(line);
    if (!order)
        return false;
    // The account is remapped only when this preference has some text; blanks alone count as empty
    // and leave the line as it is.
    if (!TRecordServices::Instance().Preference(QStringLiteral("CNYAcctMapExchList")).trimmed().isEmpty())
        line = RemapCNYAccount(*order, line);
    // skipConfirm leaves out the question alone; rebuilding and reading the line have already
    // happened. The cash argument does nothing but choose which question is asked.
    if (!skipConfirm &&
        !(cash ? ConfirmCashInstruction(order.get(), showDVP)
               : ConfirmStockInstruction(order.get(), showDVP)))
        return false;
    if (!OnSend)
        return false;
    bool ok;
    // With a nonzero mode the line goes out under the user id, with an "ORD|" head and the session
    // password as tag 510. In mode 0 it goes out bare under the account. The password is added
    // last, after the remap and the question.
    if (mode() != 0) {
        TKx2BaseSessionModel* s = deskSession();
        DDSAddString(line, 510, s ? s->GetPassword() : QString());
        ok = OnSend(rt::stringToAnsi(QStringLiteral("ORD|") + line), userId(), 3, 1);
    } else {
        ok = OnSend(rt::stringToAnsi(line), order->account, 1, 1);
    }
    // This route calls OnSend directly instead of sendLine, so it counts its own line, and only
    // when the send was accepted.
    if (ok)
        ++m_linesWritten;
    return ok;
}

bool TOrderActionControl::SendCashSettlementInstruction(void*, const QString& message,
                                                        bool skipConfirm, bool showDVP) {
    return settlement(message, skipConfirm, showDVP, true);
}

bool TOrderActionControl::SendStockSettlementInstruction(void*, const QString& message,
                                                         bool skipConfirm, bool showDVP) {
    return settlement(message, skipConfirm, showDVP, false);
}

namespace {

// Only the literal goes through arg, so a percent sign in a translated caption is left alone.
// "Qty" with 500 gives "Qty: 500" and a line end when the language has no text of its own.
QString instructionLine(const char* caption, const QString& value) {
    return deskResource(QLatin1String(caption)) + QStringLiteral(": %1\r\n").arg(value);
}

}  // namespace

// One question for an instruction: its lines between the title and the DVP value.
bool TOrderActionControl::askInstruction(TzubOrder* order, bool showDVP, const QString& lines,
                                         int colour) {
    if (!order)
        return false;
    // The question is skipped only if the preference is off and no trading password box is in use.
    // With the box on, it is asked whatever the preference says.
    if (!m_tradingPwdBox && !deskPreferenceOn("ConfirmationSettlementOrd"))
        return true;
    // Set before OnConfirm is called, so the key names the preference behind this question while
    // it is open.
    PendingConfirmKey = QStringLiteral("ConfirmationSettlementOrd");
    QString text = deskResource(QStringLiteral("Place this instruction?")) + QStringLiteral("\r\n");
    text += instructionLine("Account", order->account) + lines;
    if (showDVP)
        text += instructionLine("DVP", TFormatter::FormatFloatAligned(order->price1));
    // An unbound handler gives false, and settlement() then drops the instruction.
    return OnConfirm &&
           answeredYes(OnConfirm(text, rt::mtConfirmation, rt::mbYesNo, colour, false));
}

bool TOrderActionControl::ConfirmCashInstruction(TzubOrder* order, bool showDVP) {
    if (!order)
        return false;
    // A cash instruction carries its amount in the price field, so price is shown here as the
    // amount: 1234.5 reads "1,234.5".
    const QString lines =
        instructionLine("Currency", order->currency) +
        instructionLine("Amount", rt::FormatFloat(QStringLiteral("#,##0.###"), order->price));
    // A withdrawal (side 0) and a deposit (side 1) in their own colours.
    const int colour = order->side == 0 ? 4 : order->side == 1 ? 3 : -1;
    return askInstruction(order, showDVP, lines, colour);
}

bool TOrderActionControl::ConfirmStockInstruction(TzubOrder* order, bool showDVP) {
    if (!order)
        return false;
    const QString lines = instructionLine("Symbol", order->symbol) +
                          instructionLine("Qty", TFormatter::FormatFloatAligned(order->qty));
    // Sides run the other way round for stock: 0 is a deposit and 1 a withdrawal. Adding 3 gives 3
    // for a deposit and 4 for a withdrawal, the same colours as the cash question.
    return askInstruction(order, showDVP, lines, order->side + 3);
}

bool TOrderActionControl::ApproveSettlementInstruction(TzubOrder* order) {
    if (!order)
        return false;
    // Bit 0x1 means cash and bit 0x2 stock, with cash tested first. The side has opposite meanings
    // in the two branches: side 1 is a deposit for cash but a withdrawal for stock, so the
    // entitlement codes must not be lined up by side.
    const quint32 f490 = quint32(order->flags2);
    QString denied;
    if (f490 & 0x1u) {
        if (order->side == 1 && !Entitled(QStringLiteral("CD")))
            denied = QStringLiteral("Approve cash deposit denied!");
        else if (order->side == 0 && !Entitled(QStringLiteral("CW")))
            denied = QStringLiteral("Approve cash withdrawal denied!");
    } else if (f490 & 0x2u) {
        if (order->side == 0 && !Entitled(QStringLiteral("SD")))
            denied = QStringLiteral("Approve stock deposit denied!");
        else if (order->side == 1 && !Entitled(QStringLiteral("SW")))
            denied = QStringLiteral("Approve stock withdrawal denied!");
    }
    // The reason is both kept in LastActionRefusal and shown at once, and no line is sent.
    if (!denied.isEmpty()) {
        LastActionRefusal = denied;
        showMessage(denied, rt::mtWarning, rt::mbOK);
        return false;
    }
    return sendLine(
        [&] {
            // Tag 400 is a fixed "S" here, unlike the order commands built by simpleCommand, which
            // send orderSourceCode().
            return Line(QStringLiteral("approveSI|"))
                .s(6, order->zubOrderNo)
                .s(13, userId())
                .s(400, QStringLiteral("S"))
                .s(33, TimeText())
                .text;
        },
        QStringLiteral("Approval of instruction ") + order->zubOrderNo);
}

bool TOrderActionControl::SendRiskCommand(void*, const QString& message) {
    // A balance reset of the credit view opens with a head of its own,
    // "set|ACBAL|<limit>=<amount>|ORD|", before the tag pairs; anything else in that place
    // is refused, so the head cannot carry fields the guard did not see.
    static const QRegularExpression resetHead(
        QStringLiteral("^set\\|ACBAL\\|(TL|CB|WTL)=-?[0-9]*\\.?[0-9]*\\|ORD\\|"));
    const QRegularExpressionMatch head = resetHead.match(message);
    const QString prefix = head.hasMatch() ? head.captured(0) : QString();
    // The special head is set aside and replaced by a plain "set|", so that the rest can pass
    // through the same rebuild as any other line. "set|ACBAL|TL=5000|ORD|10|A1|" is checked as
    // "set|10|A1|".
    QString body = head.hasMatch() ? QStringLiteral("set|") + message.mid(prefix.size()) : message;
    QString line, verb;
    if (!rebuildViewLine(body, line, verb)) {
        zubLogMsg(QStringLiteral("Risk command not sent: not a command line"), zubLogError);
        return false;
    }
    std::unique_ptr<TzubOrder> order = TzubOrder::CreateFromCommand(line);
    if (!order)
        return false;
    if (!TRecordServices::Instance().Preference(QStringLiteral("CNYAcctMapExchList")).trimmed().isEmpty())
        line = RemapCNYAccount(*order, line);
    // Puts the head back in place of the "set|" that stood in for it. This has to follow the
    // rebuild, the parsing and the remap, which all work on the plain form.
    if (!prefix.isEmpty())
        line = prefix + line.mid(line.indexOf(u'|') + 1);
    // A nonzero mode sends through OnSend with a "RISK|" head and the password; mode 0 hands the
    // line to OnSendRiskMan without one.
    if (mode() != 0) {
        if (!OnSend)
            return false;
        TKx2BaseSessionModel* s = deskSession();
        DDSAddString(line, 510, s ? s->GetPassword() : QString());
        return OnSend(rt::stringToAnsi(QStringLiteral("RISK|") + line), userId(), 3, 1);
    }
    if (!OnSendRiskMan || !OnSendRiskMan(rt::stringToAnsi(line)))
        return false;
    // The log gets the line after both masking steps, and only once the handler has accepted it.
    zubLogMsg(QStringLiteral(">riskman|") + zubMaskLine(PasswordMasker(line)), zubLogInfo);
    return true;
}

// The result says only whether the query was sent. The balance itself is not returned here.
bool TOrderActionControl::QueryBuyingBalance(void*, const QString& account) {
    return sendLine(
        [&] {
            return Line(QStringLiteral("query|bBal|")).s(13, userId()).s(10, account).text;
        },
        QStringLiteral("Buying balance of ") + account);
}

// --- approvals, requests, booking ---

bool TOrderActionControl::ConfirmBooking(void*, TzubOrder* order, int code) {
    // Code 72 takes the booking back; every other code confirms it.
    return simpleCommand(code == 72 ? "unconfirm" : "confirm", order,
                         QStringLiteral("Booking of order "), nullptr);
}

bool TOrderActionControl::DoneForDay(void*, TzubOrder* order) {
    return simpleCommand("done", order, QStringLiteral("Done for day of order "), nullptr);
}

// Tag 5 carries the outcome as a sign: -1 for code 78 and 1 for any other code.
bool TOrderActionControl::CompleteManualChange(void*, TzubOrder* order, int code) {
    return simpleCommand("completeManualChange", order, QStringLiteral("Manual change of order "),
                         [code](Line& l) { l.i(5, code == 78 ? -1 : 1); });
}

// This verb carries the order number and nothing else, so it does not use simpleCommand, which
// would add the user, time and source.
bool TOrderActionControl::CompleteOpenWork(void*, TzubOrder* order) {
    if (!order || order->zubOrderNo.isEmpty())
        return false;
    return sendLine(
        [&] { return Line(QStringLiteral("completeopenwork|")).s(6, order->zubOrderNo).text; },
        QStringLiteral("Open work of order ") + order->zubOrderNo);
}

// The desk's approval marks: bit 0 with bit 29 (approved) or bit 28 (rejected).
bool TOrderActionControl::markApproval(TzubOrder* order, quint32 word, const QString& what) {
    if (!order)
        return false;
    return sendLine(
        [&] {
            // The word is sent as the caller gives it and is not merged with the order's own
            // instruction bits.
            Line l(QStringLiteral("change|"));
            l.s(6, order->zubOrderNo).word(40, word).s(10, order->account).s(13, userId());
            if (!m_settings.desk.isEmpty())
                l.s(488, m_settings.desk);
            return l.text;
        },
        what + order->zubOrderNo);
}

bool TOrderActionControl::MarkOrderApproved(void*, TzubOrder* order) {
    return markApproval(order, 0x20000001u, QStringLiteral("Approval mark of order "));
}

bool TOrderActionControl::MarkOrderRejected(void*, TzubOrder* order) {
    return markApproval(order, 0x10000001u, QStringLiteral("Reject mark of order "));
}

// Always sets 0x80000000 and flips 0x20: an instruction of 0 goes out as 0x80000020, and 0x20 as
// 0x80000000. True means that there was an order to act on; the result of the send is not passed
// on.
bool TOrderActionControl::SendCrossFlagChange(void*, TzubOrder* order) {
    if (!order)
        return false;
    sendLine(
        [&] {
            return Line(QStringLiteral("change|"))
                .s(6, order->zubOrderNo)
                .s(13, userId())
                .s(33, TimeText())
                .word(40, (quint32(order->instruction) | 0x80000000u) ^ 0x20u)
                .s(400, orderSourceCode())
                .text;
        },
        QStringLiteral("Cross flag of order ") + order->zubOrderNo);
    return true;
}

bool TOrderActionControl::MoveTrade(const QString& reference, const QString& orderNumber) {
    // The target must be in the order list, since the access checks below need its account and
    // owner and not just its number.
    TzubOrder* order = OrderList ? OrderList->getOrderByOrderNum(orderNumber) : nullptr;
    if (!order) {
        LastActionRefusal = QStringLiteral("Trade move refused: no order %1").arg(orderNumber);
        zubLogMsg(LastActionRefusal, zubLogInfo);
        return false;
    }
    // The move names the user who makes it, and only onto an order that user may act on.
    TAccountModel* accounts = TAccountModel::GetInstance();
    // Any one of these refuses the move: the junior dealer rule, a sales user on an order that is
    // not their own plain one, or an account the user cannot access.
    if (!MayJuniorDealerAct(*order) || (m_settings.salesEntitled && !IsOwnPlainOrder(*order)) ||
        (accounts && !accounts->CanAccessAccount(order->account))) {
        LastActionRefusal =
            QStringLiteral("Trade move refused: order %1 is not this user's to act on").arg(orderNumber);
        zubLogMsg(LastActionRefusal, zubLogInfo);
        return false;
    }
    return sendLine(
        [&] {
            return Line(QStringLiteral("trdMove|"))
                .s(15, reference)
                .s(6, orderNumber)
                .s(13, userId())
                .text;
        },
        QStringLiteral("Trade move to order ") + orderNumber);
}

bool TOrderActionControl::SendRawCommand(void*, const QString& line) {
    QString rebuilt, verb;
    // The rebuild must come first, because it fills in the verb that the second test looks at.
    if (!rebuildViewLine(line, rebuilt, verb) || !knownRawVerb(verb)) {
        LastActionRefusal = QStringLiteral("Raw command refused: not a known order command");
        zubLogMsg(LastActionRefusal, zubLogError);
        return false;
    }
    // Sends the rebuilt line and never the caller's text, so what goes out is what was checked.
    return SendCommand(rebuilt, 1);
}

// The result tells whether the approval was taken up, not whether it was sent. False means that no
// record was waiting or no form was bound; true also covers a form closed without an answer and a
// failed send.
bool TOrderActionControl::approvalById(TzubOrder* order, bool approve) {
    if (!order || !OrderList)
        return false;
    TElHashList* records = OrderList->GetMultipleApproveOrderList(order->zubOrderNo);
    bool pending = false;
    // One record with status 5 is enough, so the scan stops at the first. A null list skips the
    // loop and counts as nothing pending.
    for (int i = 0; records && i < records->Count() && !pending; ++i)
        if (auto* r = static_cast<TzubOrder*>(records->GetByIndex(i)); r && r->status == 5)
            pending = true;
    if (!pending)
        return false;
    if (!OnMultipleApproval) {
        zubLogMsg(QStringLiteral("Approval of order %1: no approval form bound").arg(order->zubOrderNo),
                  zubLogInfo);
        return false;
    }
    QString ids, reasons;
    if (!OnMultipleApproval(order, approve, ids, reasons))
        return true;
    sendLine(
        [&] {
            Line l(QLatin1String(approve ? "activate|" : "reject|"));
            l.s(6, order->zubOrderNo).s(13, userId()).s(33, TimeText());
            l.s(400, orderSourceCode());
            if (!m_settings.desk.isEmpty())
                l.s(488, m_settings.desk);
            if (!ids.isEmpty())
                l.s(487, QStringLiteral("APPRID=") + ids);
            // The form's reasons come escaped as "tag|reason|" pairs from tag 200 up; they
            // are written again field by field so nothing else rides along.
            QStringList fields = reasons.split(u'|');
            // The closing bar leaves one empty field after the split. "200|late|201|size|" gives
            // five fields, and dropping the last leaves two pairs. Only one is dropped, so "200||"
            // keeps its empty text as a pair.
            if (!fields.isEmpty() && fields.last().isEmpty())
                fields.removeLast();
            for (int i = 0; i + 1 < fields.size(); i += 2) {
                bool ok = false;
                const int tag = fields.at(i).toInt(&ok);
                // Low tags belong to the command itself, for example 6 for the order number and 13
                // for the user. A reason in that range throws, and the builder returns no line.
                if (!ok || tag < 200)
                    throw EUnsafeRecordValue(QStringLiteral("a reason field is not a reason"));
                l.s(tag, fields.at(i + 1));
            }
            // An odd count means a tag without its text: "200|late|201" has three fields. The loop
            // above stops before the lone tag, so it has to be caught here.
            if (fields.size() % 2 != 0)
                throw EUnsafeRecordValue(QStringLiteral("a reason has no text"));
            return l.text;
        },
        QStringLiteral("Approval of order ") + order->zubOrderNo);
    return true;
}

bool TOrderActionControl::ApproveByApprovalId(TzubOrder* order) {
    return approvalById(order, true);
}

bool TOrderActionControl::RejectByApprovalId(TzubOrder* order) {
    return approvalById(order, false);
}

// Takes the dialog's three values into members, because the action that follows runs over many
// orders and each gets the same values. Nothing is sent yet; the flag tells BulkEditCustomInfo
// that the user confirmed.
bool TOrderActionControl::SetCustomInfo(void*, TzubOrder* order) {
    if (!order)
        return false;
    m_customName = order->sysRefName();
    m_customValue = order->sysRefValue();
    m_customRef = order->userRef;
    m_customConfirmed = true;
    return true;
}

bool TOrderActionControl::BulkEditCustomInfo(void* sender, TzubOrder* order,
                                             const QStringList& selection) {
    if (selection.isEmpty())
        return false;
    if (!OnCustomInfo) {
        zubLogMsg(QStringLiteral("Custom information: no dialog bound"), zubLogInfo);
        return false;
    }
    // The flag is read as soon as this returns, so the handler must have called SetCustomInfo by
    // then. A dialog that answers later has no effect.
    OnCustomInfo(selection, order);
    bool done = false;
    if (m_customConfirmed)
        done = ExecuteOrderAction(sender ? sender : this, selection, 43);
    // Cleared whatever the outcome, so the next dialog closed without confirming does not apply
    // the old values again.
    m_customConfirmed = false;
    return done;
}

// Overwrites all three fields, also with empty values, so a blank entry in the dialog wipes what
// the order had.
void TOrderActionControl::ApplyCustomInfo(TzubOrder& order) const {
    order.setSysRefName(m_customName);
    order.setSysRefValue(m_customValue);
    order.userRef = m_customRef;
}

bool TOrderActionControl::ChangeOrderCustomInfo(void*, TzubOrder* order) {
    // Only checks that the order is still listed. The values come from the caller's order.
    TzubOrder* listed = listedOrder(order);
    if (!listed)
        return false;
    TzubOrder copy;
    // Guards and new values are applied to a copy, so the caller's order keeps its old information
    // even if the change is refused or fails to send.
    copy.assign(*order);
    if (!changeGuards(copy, false))
        return false;
    // Applied after the guards, which therefore see the order with its old custom information.
    ApplyCustomInfo(copy);
    return sendLine(
        [&] {
            Line l(QStringLiteral("schange|"));
            l.s(6, copy.zubOrderNo).s(13, userId()).s(33, TimeText());
            l.word(40, quint32(copy.instruction)).typed(25, copy.message);
            l.s(400, orderSourceCode());
            // Name and value travel as a pair and depend on the value: a name with an empty value
            // is not sent.
            if (!copy.sysRefValue().isEmpty())
                l.typed(485, copy.sysRefName()).typed(486, copy.sysRefValue());
            if (!copy.userRef.isEmpty())
                l.typed(74, copy.userRef);
            if (!m_settings.desk.isEmpty())
                l.s(488, m_settings.desk);
            return l.text;
        },
        QStringLiteral("Custom information of order ") + copy.zubOrderNo);
}

// --- deferred changes and cancels ---

bool TOrderActionControl::IsQueuedPendingOrder(const TzubOrder& order) const {
    // Status and queue are read from the listed order, not from the argument, which may be an
    // edited copy. An order that is not listed is not queued.
    TzubOrder* listed = OrderList ? OrderList->getOrderByOrderNum(order.zubOrderNo) : nullptr;
    return listed && listed->status == 1 && listed->CalculateQueuQty() > 0;
}

bool TOrderActionControl::IsInHoldWindow() const {
    // Read each time: the desk may move the window during the day.
    const std::unique_ptr<rt::TCustomIniFile> ini = zubIniFile();
    if (!ini)
        return false;
    const QString section = QStringLiteral("CLIENT APP");
    const QString start = ini->ReadString(section, QStringLiteral("StartTime"), QString());
    const QString end = ini->ReadString(section, QStringLiteral("EndTime"), QString());
    // Times as "hh:nn:ss".
    const QTime from = QTime::fromString(start.trimmed(), QStringLiteral("hh:mm:ss"));
    const QTime to = QTime::fromString(end.trimmed(), QStringLiteral("hh:mm:ss"));
    // A missing or malformed time means there is no window, so commands in market status 0 are
    // sent at once.
    if (!from.isValid() || !to.isValid())
        return false;
    // Compared on the exchange's clock, with both ends included: for a window of 08:30:00 to
    // 09:00:00, exactly 09:00:00 is still inside. The start must not be later than the end, or no
    // time matches.
    const QTime now = rt::Clock::exchangeNow().time();
    return from <= now && now <= to;
}

bool TOrderActionControl::SendOrQueueByMarketState(const QString& line, const TzubOrder& order,
                                                   bool isChange) {
    // Status 0 holds only inside the window, 5 and 8 hold everything, and 10 holds changes but
    // lets cancels through. Any other status sends directly.
    const int status = TMarketStatusControl::GetInstance().GetSubMarketStatus(
        QStringLiteral("SEHK"), QStringLiteral("MAIN"));
    bool hold = false;
    if (status == 0)
        hold = IsInHoldWindow();
    else if (status == 5 || status == 8)
        hold = true;
    else if (status == 10) {
        hold = isChange;
        // The cancel goes out now, so a change still held for the same order must be dropped;
        // otherwise it would be released at the opening, after its order was cancelled.
        if (!isChange)
            RemoveQueuedChange(order.zubOrderNo);
    }
    if (!hold)
        return SendCommand(line, 1);
    QueueCommand(line, order, isChange);
    zubLogMsg(QStringLiteral("%1 of order %2 held until the market opens")
                  .arg(isChange ? QStringLiteral("Change") : QStringLiteral("Cancel"),
                       order.zubOrderNo),
              zubLogInfo);
    // A held command also gives true: it was accepted, though nothing has been sent yet.
    return true;
}

// The latest command wins. Holding a change for order 1001 and then a cancel leaves just the
// cancel, and the other way round just the change.
void TOrderActionControl::QueueCommand(const QString& line, const TzubOrder& order, bool isChange) {
    if (isChange) {
        RemoveQueuedCancel(order.zubOrderNo);
        QueueChange(order, line);
    } else {
        RemoveQueuedChange(order.zubOrderNo);
        QueueCancel(order, line);
    }
}

namespace {

void queueInto(QStringList& lines, QHash<QString, std::shared_ptr<TzubOrder>>& orders,
               const TzubOrder& order, const QString& line) {
    const QString number = order.zubOrderNo;
    auto& held = orders[number];
    if (!held)
        held = std::make_shared<TzubOrder>();
    // A copy is held, so later changes to the caller's order do not reach it.
    held->assign(order);
    // Entries read "number=line" and are matched on the part before the first equals sign. The old
    // entry goes before the new one is appended, so an order has one entry per queue, and a
    // renewed one moves to the end.
    lines.removeIf([&](const QString& e) { return e.section(u'=', 0, 0) == number; });
    lines << number + u'=' + line;
}

void removeFrom(QStringList& lines, QHash<QString, std::shared_ptr<TzubOrder>>& orders,
                const QString& number) {
    orders.remove(number);
    lines.removeIf([&](const QString& e) { return e.section(u'=', 0, 0) == number; });
}

}  // namespace

void TOrderActionControl::QueueChange(const TzubOrder& order, const QString& line) {
    queueInto(m_changeQueue, m_changeOrders, order, line);
}

void TOrderActionControl::QueueCancel(const TzubOrder& order, const QString& line) {
    queueInto(m_cancelQueue, m_cancelOrders, order, line);
}

void TOrderActionControl::RemoveQueuedChange(const QString& number) {
    removeFrom(m_changeQueue, m_changeOrders, number);
}

void TOrderActionControl::RemoveQueuedCancel(const QString& number) {
    removeFrom(m_cancelQueue, m_cancelOrders, number);
}

void TOrderActionControl::OnMarketStatusChange(void* object) {
    // The pointer arrives untyped and is cast without a check, so the notifier must pass a
    // TMarketStatusObj or null.
    auto* status = static_cast<TMarketStatusObj*>(object);
    // A main board trading again releases what was held; the send step then applies the
    // market's own rules to each line.
    if (!status || status->SubMarket != QLatin1String("MAIN") || status->Market.isEmpty() ||
        status->Status != 1)
        return;
    // The queues are copied and emptied before the first send. A command that is held again while
    // these go out then lands in a fresh queue, not in the list being walked or cleared.
    const QStringList changes = m_changeQueue, cancels = m_cancelQueue;
    m_changeQueue.clear();
    m_cancelQueue.clear();
    m_changeOrders.clear();
    m_cancelOrders.clear();
    // Changes go out before cancels, each in the order held. Everything after the first equals
    // sign is the command, so one that contains an equals sign itself, as in "487|APPRID=7|",
    // comes through whole. Results are not checked, and nothing is queued again here.
    for (const QString& e : changes)
        SendCommand(e.section(u'=', 1), 1);
    for (const QString& e : cancels)
        SendCommand(e.section(u'=', 1), 1);
}

void TOrderActionControl::WarnHeldCommands() {
    QStringList numbers;
    // Collects the order numbers, changes first, while the queues are still full, because the
    // message has to name what is about to be dropped.
    for (const QString& e : m_changeQueue + m_cancelQueue)
        numbers << e.section(u'=', 0, 0);
    if (numbers.isEmpty())
        return;
    const QString text =
        QStringLiteral("Changes and cancels held for the market's opening are dropped: orders %1")
            .arg(numbers.join(QStringLiteral(", ")));
    zubLogMsg(text, zubLogWarning);
    showMessage(text, rt::mtWarning, rt::mbOK);
    // The held commands are gone for good after this: a later opening of the market finds empty
    // queues and sends nothing. Lines and order copies are cleared together so that they stay in
    // step.
    m_changeQueue.clear();
    m_cancelQueue.clear();
    m_changeOrders.clear();
    m_cancelOrders.clear();
}
