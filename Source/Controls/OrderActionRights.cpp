// Which actions an order allows this user, and the dispatch of an action code to the
// operation that carries it out.

#include "OrderActionControl.h"
#include "OrderActionLine.h"

#include "AccountModel.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2BaseSessionModel.h"
#include "OrderMessageDlg.h"
#include "RecordCodec.h"
#include "RiskManModel.h"
#include "rtStringList.h"
#include "rtSysUtils.h"
#include "zubContainers.h"
#include "zubLog.h"
#include "zubOrder.h"
#include "zubOrderBaseModel.h"
#include "zubTrade.h"

#include <QRegularExpression>

#include <cmath>

namespace {

// The entitlements in the order they are applied, with the codes each one grants.
struct Right {
    const char* code;
    // An initializer_list does not own its numbers. The arrays behind these lists last because the
    // table is a static constant initialised in place; a Right copied out of a temporary would
    // point at numbers already gone.
    std::initializer_list<int> actions;
};
// No action code stands under two rights, so lacking one right does not take away what another
// grants. A code that appears in no row, such as 25, 49 or 50, is left alone by this table and
// depends on the order alone.
const Right kRights[] = {
    {"ORDAppr", {10}},        {"ORDApprBal", {11}},     {"ORDApprPos", {12}},
    {"ORDApprExch", {14}},    {"ORDApprPrc", {13}},     {"ORDReject", {2}},
    {"ORDReset", {5}},        {"ORDSplit", {3}},        {"ORDAdjAcc", {4}},
    {"ORDConfirm", {9}},      {"ORDInac", {1, 18}},     {"ORDActive", {8, 17}},
    {"ORDChange", {6, 20, 80}}, {"ORDCancel", {7, 19, 52}}, {"ORDBlxCanc", {15}},
    {"AIOEntry", {16}},       {"ORDMrkApp", {57}},      {"ORDMrkRej", {58}},
    {"ORDWorking", {59}},     {"ORDPass", {68}},        {"ORDVoid", {69}},
    {"OpenEndWork", {75}},    {"ORDBook", {71, 72}},    {"ORDDoneForDay", {76}},
    {"SICHECK", {81, 82}},    {"SIMAKER", {83}},        {"CombineOrder", {86}},
    {"AllocateOrder", {87}},  {"ORDApprInsMargin", {84}}, {"ORDApprInsCash", {85}},
};

// The parts are UTF-16 literals: a Latin-1 part would be measured and widened at each call,
// and this runs for every order a book looks at.
bool containsAny(const QString& text, std::initializer_list<QStringView> parts) {
    for (QStringView part : parts)
        if (text.contains(part))
            return true;
    return false;
}

// The approval code of tag 464 is the reason times 10000 plus a detail; the sign stays.
int approvalReason(int code) {
    // Integer division truncates toward zero, so -80012 gives -8 and 20810000 gives 2081. A code
    // whose size is below 10000 gives 0, which matches none of the reasons tested here.
    return code / 10000;
}

// Statuses 1 and 2 are treated alike throughout GetOrderActions; work, spread and day-end actions
// all hang on this test.
bool isLive(int status) {
    return status == 1 || status == 2;
}

bool exchangeWarning(int reason, const QString& text) {
    // The numbers are compared with a reason that approvalReason has already divided, not with the
    // raw reject code. The message text is the second chance, for an order whose code does not
    // carry the warning.
    static const int codes[] = {2081, 2082, 2083, 2084, 2086, 2087, 2127, 2128};
    for (int c : codes)
        if (reason == c)
            return true;
    return containsAny(text, {u"2081 Warning!", u"2082 Warning!", u"2083 Warning!",
                              u"2084 Warning!", u"2086 Price", u"2087 Price",
                              u"2127 Consideration Warning", u"2128 Consideration Warning"});
}

// The placeholder takes either one order number or, from FilterOwnOrders, a list of numbers with a
// line break after each.
const QString kLevelAccess = QStringLiteral(
    "You cannot access this level of order,Please contact your Dealer.\r\nOrder(s):%1");

}  // namespace

// --- rights ---

void TOrderActionControl::takeEntitlements() {
    // The rights are read once and kept, since GetOrderActions runs for many orders. A change of
    // user or entitlements shows in the offered actions after this has run again. A user without
    // ORDChange, for instance, gets 6, 20 and 80 into the lacked set.
    m_lackedActions.clear();
    m_lacksORDWorking = false;
    for (const Right& r : kRights)
        if (!Entitled(QLatin1String(r.code))) {
            m_lackedActions.insert(r.actions);
            if (qstrcmp(r.code, "ORDWorking") == 0)
                m_lacksORDWorking = true;
        }
    // This must follow the loop, because ApplyActionEntitlements reads m_lackedActions. The result
    // is the mask that GetOrderActions intersects with, so a code outside this range can reach an
    // order's set only by being added after that intersection.
    m_entitledActions = ApplyActionEntitlements(TOrderActionSet::Range(0, 90));
    m_login = userId();
    m_setRights.customInfo = Entitled(QStringLiteral("OECustomInfo"));
    m_setRights.preAdjAcc = Entitled(QStringLiteral("ORDPreAdjAcc"));
    m_setRights.pendRej = Entitled(QStringLiteral("ORDPendRej"));
    m_setRights.changeBySelf = Entitled(QStringLiteral("ORDChangeBySelf"));
    m_setRights.cancelBySelf = Entitled(QStringLiteral("ORDCancelBySelf"));
    m_setRights.apprExch = Entitled(QStringLiteral("ORDApprExch"));
    m_setRights.fractional = Entitled(QStringLiteral("OEFractionalOrder"));
}

TOrderActionSet TOrderActionControl::ApplyActionEntitlements(TOrderActionSet s) const {
    // No code of a right taken after ORDWorking is one of 10 to 13, so removing them all at
    // once leaves the marker rule as it stands in the sequence.
    TOrderActionSet kept = s.subtract(m_lackedActions);
    // Code 51 has no right of its own: it stays while at least one of 10 to 13 is left and goes
    // with the last of them. A set of 11 and 51 for a user without ORDApprBal therefore ends up
    // empty.
    if (!kept.containsAny(TOrderActionSet::Of<10, 11, 12, 13>()))
        kept.remove(51);
    return kept;
}

double TOrderActionControl::GetUncommittedQty(const TzubOrder& order) const {
    // With a quantity of 1000 and 600 out on work orders this gives 400. GetOrderActions offers 59
    // and 70 while the result is above zero.
    return order.qty - order.GetWorkOrderOutQty();
}

bool TOrderActionControl::IsBBOGroupOrder(const TzubOrder& order) {
    // Both the flag bit and the text in the algo command are required. A live order that meets
    // both loses the change actions 6, 20 and 80.
    return (quint32(order.flags1) & 0x8000000u) &&
           order.algoCommand().contains(QLatin1String("BBO:BBOGroup="));
}

bool TOrderActionControl::MayActOnFractional(const TzubOrder& order) const {
    // An order without the fractional flag passes at once. With it, the setting and the user's
    // cached right must both be present.
    if (!(order.flags3 & 0x2000000))
        return true;
    return m_settings.fsAmendment && m_setRights.fractional;
}

bool TOrderActionControl::withinApprovalLimit(const TzubOrder& order) const {
    // Read at each use: the risk records may arrive after the service was made.
    const double upper = TUserRiskManModel::GetApprovalLimitUpperBound(userId());
    // A negative upper bound means no limit. Otherwise the size of the net proceeds counts, not
    // the sign, and the bound itself is included: with 50000, proceeds of -50000 pass and 50000.01
    // does not.
    return upper < 0 || std::fabs(order.netProceeds()) <= upper;
}

bool TOrderActionControl::AddPositionApprovalActions(const TzubOrder& order, int approvalCode,
                                                     TOrderActionSet& actions) const {
    // The result says whether the order is held for this reason, not whether anything was granted.
    // An order over the user's limit adds no action yet still returns true, which keeps the caller
    // from falling back to the general approval 10. Reject code -50003, for example, arrives here
    // as -5.
    if (approvalCode != -5 && !containsAny(order.message, {u"Insufficient stock position",
                                                           u"Insufficient close position"}))
        return false;
    if (withinApprovalLimit(order) &&
        (!TKx2ApplicationProfile::GetInstance().SeparateApprEntitlement ||
         Entitled(QStringLiteral("ORDApprPos"))))
        actions.insert({2, 12});
    return true;
}

bool TOrderActionControl::AddBalanceApprovalActions(const TzubOrder& order, int approvalCode,
                                                    TOrderActionSet& actions) const {
    // As with positions, true means the reason was recognised, even when the user's limit or
    // rights add nothing. The message texts catch orders whose code does not say -6.
    if (approvalCode != -6 &&
        !containsAny(
            order.message,
            {u"Insufficient balance", u"Insufficient trading balance", u"Insufficient tradinglimit",
             u"Trading Limit: need additional amount", u"Margin Call: need additional amount",
             u"Lot Limit: need additional amount"}))
        return false;
    const bool separate = TKx2ApplicationProfile::GetInstance().SeparateApprEntitlement;
    // Without separate approval entitlements each of these rights counts as held at this point.
    // The entitlement pass at the end of GetOrderActions still removes the codes the user lacks.
    const auto may = [separate](const char* right) {
        return !separate || Entitled(QLatin1String(right));
    };
    // The full reject code is compared here, not the divided one, because -60015 and -60008 both
    // reduce to -6. These two have rights of their own and are not measured against the approval
    // limit; every other balance reason is.
    if (order.rejectCode == -60015) {
        if (may("ORDApprInsMargin"))
            actions.insert({2, 84});
    } else if (order.rejectCode == -60008) {
        if (may("ORDApprInsCash"))
            actions.insert({2, 85});
    } else if (withinApprovalLimit(order) && may("ORDApprBal")) {
        actions.insert({2, 11});
    }
    return true;
}

bool TOrderActionControl::AddPriceApprovalActions(const TzubOrder& order, int approvalCode,
                                                  TOrderActionSet& actions) const {
    // Besides the main code, any entry of attribute 464 can mark a price reason. A value of
    // "-60001:-80002" splits into reasons -6 and -8, and the second one is enough. An entry that
    // is not a number counts as 0 and matches nothing.
    bool price = approvalCode == -8;
    if (!price) {
        const QString extra = order.ExtraAttr(QStringLiteral("464"));
        if (!extra.isEmpty())
            for (const QString& entry : extra.split(QRegularExpression(QStringLiteral("[:,]"))))
                price = price || approvalReason(rt::StrToIntDef(entry.trimmed(), 0)) == -8;
    }
    // No approval limit is tested for a price reason. It grants the general approval 10 along with
    // 13 and the marker 51.
    if (price)
        actions.insert({2, 10, 13, 51});
    return price;
}

void TOrderActionControl::GetOrderActions(void*, TzubOrder* order, TOrderActionSet& S) {
    // The set is built in passes whose order matters: flags and status add codes, later conditions
    // take some away, the entitlements then mask the result, and a few codes are added or removed
    // after the mask. A code added before the mask is subject to the user's rights; one added
    // after it is not. The sender argument is not used.
    S.clear();
    if (!order) {
        zubLogMsg(QStringLiteral("Order is null,GetOrderActions failed"), zubLogInfo);
        return;
    }
    const TzubOrder& o = *order;
    const QString& login = m_login;
    const quint32 f40 = quint32(o.instruction), f489 = quint32(o.flags1);
    const quint32 f490 = quint32(o.flags2), f491 = quint32(o.flags3), f442 = quint32(o.statusFlags);
    const bool fms = f491 & 0x200u;
    const bool own = o.user == login;
    // An order with the 0x200 flag that belongs to another user ends here with an empty set, so it
    // does not even get the codes offered to everyone further down.
    if (fms && !own)
        return;
    const int status = o.status;
    const bool si = IsSIOrder(&o);
    const bool parentWork = f489 & 0x10000000u, childWork = f489 & 0x20000000u;
    S.unite(TOrderActionSet::Of<60, 68>());
    if (status != 4 && status != 5 && !parentWork && !childWork)
        S.insert(69);
    if ((f40 & 0x1u) && (f40 & 0x8000000u))
        S.unite(TOrderActionSet::Of<57, 58>());
    S.unite(TOrderActionSet::Of<35, 61>());
    if (isLive(status))
        S.unite(TOrderActionSet::Of<36, 37, 62, 63>());
    // Working the order needs flag 0x1, a live status, quantity still uncommitted and flag 0x40000
    // clear, all at once.
    if ((f489 & 0x1u) && isLive(status) && GetUncommittedQty(o) > 0 && !(f489 & 0x40000u))
        S.unite(TOrderActionSet::Of<59, 70>());
    if (m_setRights.customInfo)
        S.insert(66);
    if (m_setRights.preAdjAcc)
        S.insert(67);
    const int A = approvalReason(o.rejectCode);
    switch (status) {
        case -1:
            if (m_settings.allowNonFilledConfirm || o.fillQty > 0)
                S.insert(9);
            break;
        case 4:
            if (m_settings.allowNonFilledConfirm || (m_settings.allowCancelConfirm && o.fillQty > 0))
                S.insert(9);
            if (o.fillQty > 0)
                S.insert(50);
            break;
        case 1:
        case 2:
            // Rejecting a live order needs ORDPendRej here, and the mask further down still asks
            // for the right of code 2, or of 82 for an SI order.
            if (m_setRights.pendRej) {
                S.insert(2);
                if (si)
                    S.insert(82);
            }
            S.unite(TOrderActionSet::Of<5, 7, 48, 49, 52, 53>());
            if (!IsBBOGroupOrder(o))
                S.unite(TOrderActionSet::Of<6, 20, 80>());
            if (si)
                S.insert(83);
            // Bit 0x20 chooses between activate (8) and inactivate (1), so they are not both added
            // here. When all three bits of 0xA0020 are set neither is: 0x20 alone gives 8, 0 gives
            // 1 and 0xA0020 gives nothing.
            if ((f40 & 0xA0020u) != 0xA0020u)
                S.insert((f40 & 0x20u) ? 8 : 1);
            break;
        case 3:
            S.unite(TOrderActionSet::Of<4, 9, 50>());
            break;
        case 5:
        case 8: {
            if (si) {
                S.unite(TOrderActionSet::Of<81, 82, 83>());
            } else {
                // Normally the first reason recognised ends the search. An order that carries
                // APPRSEQ has all three reasons tried, so the codes of several approvals can stand
                // in the set together.
                const bool every =
                    !o.extraAttrs.isEmpty() && !o.ExtraAttr(QStringLiteral("APPRSEQ")).isEmpty();
                bool found = AddPositionApprovalActions(o, A, S);
                // The call stands on the left of the "||" so that it runs even when a reason was
                // already found. The other way round, short-circuiting would skip it for APPRSEQ
                // orders and their further approvals would be lost.
                if (!found || every)
                    found = AddBalanceApprovalActions(o, A, S) || found;
                if (!found || every)
                    found = AddPriceApprovalActions(o, A, S) || found;
                // No reason was recognised, so the order gets the general approve and reject.
                if (!found)
                    S.unite(TOrderActionSet::Of<2, 10, 51>());
            }
            // This reads what the approval steps above put into the set, so it has to follow them.
            // A negative lower bound means there is none; otherwise the size of the net proceeds
            // must reach it before 51 is added.
            if (S.contains(11) || S.contains(12)) {
                const double lower = TUserRiskManModel::GetApprovalLimitLowerBound(login);
                if (lower < 0 || std::fabs(o.netProceeds()) >= lower)
                    S.insert(51);
            }
            if (S.contains(10))
                S.insert(51);
            S.unite(TOrderActionSet::Of<5, 7, 49, 52>());
            break;
        }
        case 7:
            break;
        default:
            S.unite(TOrderActionSet::Of<15, 16>());
            // A status this desk cannot name (a server's own, 6 among them) may stand for a
            // live order: without its cancel the user could not take it off the market.
            if (!IsNamedStatus(status))
                S.insert(7);
            break;
    }
    // The handler fills a set of its own, which is merged rather than handed S, so it cannot
    // remove what is already there. Its codes still pass through the later removals and the
    // entitlement mask.
    if (OnGetAllocateActions) {
        TOrderActionSet allocation;
        OnGetAllocateActions(order, allocation);
        S.unite(allocation);
    }
    if ((f489 & 0x800000u) && o.fillQty == o.qty)
        S.insert(75);
    S.insert(25);
    // With separate approval rights, a status 5 order gets 14 if the user may approve exchange
    // warnings and it carries one. Without them, any status 5 order gets the general approval 10.
    if (m_settings.apprCWLOrder || m_settings.singleApprove) {
        if (TKx2ApplicationProfile::GetInstance().SeparateApprEntitlement) {
            if (m_setRights.apprExch && status == 5 &&
                exchangeWarning(A, o.message))
                S.insert(14);
        } else if (status == 5) {
            S.insert(10);
        }
    }
    // This is for an order that is only partly working: with a quantity of 1000, a working
    // quantity of 400 qualifies, while 0 and 1000 do not.
    if (m_settings.apprCWLOrder && !(f489 & 0x1u) && isLive(status) && o.workingQty > 0 &&
        o.workingQty < o.qty)
        S.insert(10);
    // Booking (71) needs fills, nothing queued and bit 0x1 clear. Once 0x1 is set and 0x2 is not,
    // everything gathered so far is dropped in favour of 72, though the steps below still add to
    // the set. With both bits set neither code is added.
    if (o.fillQty > 0 && o.CalculateQueuQty() == 0 && !(f442 & 0x1u)) {
        S.insert(71);
    } else if ((f442 & 0x1u) && !(f442 & 0x2u)) {
        S.clear();
        S.insert(72);
    }
    if (f442 & 0x8u) {
        S.subtract(TOrderActionSet::Of<1, 2, 5, 6, 7, 8, 20, 25, 49, 59, 70, 80, 82, 83>());
        // A parent with a fill gets confirm (9) only while none of its children has status 7. For
        // an order that is not a parent the child list is not looked at, and a fill is enough.
        bool childConfirmed = false;
        if (parentWork)
            if (TElHashList* children = o.GetChildWorkOrderList())
                for (int i = 0; i < children->Count() && !childConfirmed; ++i)
                    childConfirmed =
                        static_cast<const TzubOrder*>(children->GetByIndex(i))->status == 7;
        if (o.fillQty > 0 && !childConfirmed)
            S.insert(9);
    } else if (parentWork && isLive(status)) {
        S.insert(76);
    }
    // GetChangeDownQty writes the quantity into pending, which is meaningful when it returns true.
    // With 500 pending, 300 out on work orders gives 77 and 600 gives 78; the dispatcher sends
    // both to CompleteManualChange, which is told which one it was.
    int pending = 0;
    if (o.GetChangeDownQty(pending))
        S.insert(o.GetWorkOrderOutQty() <= pending ? 77 : 78);
    // These two rights restrict rather than grant: a user who holds them loses the actions on
    // other users' orders. Codes 1, 5 and 8 are in both lists, so either right removes them.
    if (!own && m_setRights.changeBySelf)
        S.subtract(TOrderActionSet::Of<6, 20, 22, 23, 80, 1, 5, 8>());
    if (!own && m_setRights.cancelBySelf)
        S.subtract(TOrderActionSet::Of<7, 21, 24, 25, 49, 83, 1, 5, 8>());
    if (!o.extraAttrs.isEmpty() && !o.ExtraAttr(QStringLiteral("CrossRef")).trimmed().isEmpty())
        S.subtract(TOrderActionSet::Of<1, 6, 8>());
    // The order is the user's own by now, since others returned at the top. Adding 86 and 87
    // before the mask leaves them subject to CombineOrder and AllocateOrder.
    if (fms) {
        S.unite(TOrderActionSet::Of<86, 87>());
        S.subtract(TOrderActionSet::Of<6, 20>());
    }
    S.insert(79);
    // The intersection alone would not settle 51, because its rule depends on the approvals left
    // on this order. If the order offers 11 and 51 and the user holds ORDAppr but not ORDApprBal,
    // the mask keeps 51; the second call drops it.
    S.intersect(m_entitledActions);
    S = ApplyActionEntitlements(S);
    // A specific approval is carried out through code 10, as dispatchOrderCode has no case for
    // these six. Adding 10 after the mask lets a user who holds ORDApprBal but not ORDAppr approve
    // a balance reason.
    if (S.containsAny(TOrderActionSet::Of<11, 12, 13, 14, 84, 85>()))
        S.insert(10);
    // Offered to everyone; 30, 31 and 79 are checked for ORDWorking and 42 to 44 for
    // OECustomInfo by the dispatcher, 38 goes through the full new-order checks.
    S.unite(TOrderActionSet::Of<38, 47, 30, 31, 42, 43, 44, 55, 56>());
    if (si) {
        // An SI order keeps 49 only if 83 is still there, so the test must come after the
        // entitlement mask that can take 83 away.
        if (!S.contains(83))
            S.remove(49);
        S.subtract(TOrderActionSet::Of<6, 36, 37, 62, 63>());
    }
    // Of the three final restrictions this is the one that also removes cancel (7). The two below
    // it leave the order cancellable if it was so before.
    if (f491 & 0x1000u)
        S.subtract(TOrderActionSet::Of<6, 7, 36, 37, 62, 63>());
    if (f490 & 0x2000u)
        S.subtract(TOrderActionSet::Of<6, 36, 37, 62, 63>());
    if (!MayActOnFractional(o))
        S.subtract(TOrderActionSet::Of<6, 36, 37, 62, 63>());
}

// --- dispatch ---

bool TOrderActionControl::refuse(const QString& why) {
    // The return value true means "handled", which lets a caller end with "return refuse(...)". A
    // caller whose user should read another wording than the log sets LastActionRefusal again
    // afterwards; doing so before this call would be overwritten.
    LastActionRefusal = why;
    zubLogMsg(why, zubLogInfo);
    return true;
}

bool TOrderActionControl::raise(const TOrderEvent& event, const char* name, void* sender,
                                TzubOrder* order) {
    // An unbound event is logged and gives false; otherwise the handler's own answer is passed on.
    // Callers that build a copy for the handler test the event first and come here just for the
    // log line.
    if (!event) {
        zubLogMsg(QStringLiteral("%1 of order %2: no dialog bound")
                      .arg(QLatin1String(name), order ? order->zubOrderNo : QString()),
                  zubLogInfo);
        return false;
    }
    return event(sender, order);
}

bool TOrderActionControl::MayJuniorDealerAct(const TexchOrder& order) const {
    // Within a batch the entitlement kept when it opened is used, so it is not looked up again for
    // each order.
    const bool junior =
        m_batch ? m_batch->juniorDealer : Entitled(QStringLiteral("ORDJuniorDealer"));
    return !junior || order.user == userId();
}

bool TOrderActionControl::IsOwnPlainOrder(const TzubOrder& order) const {
    // Unlike IsPlainOrder, this tests the child bit 0x20000000 alone, so the user's own parent
    // order counts here as well.
    return order.user == userId() && !(quint32(order.flags1) & 0x20000000u);
}

bool TOrderActionControl::IsPlainOrder(const TzubOrder& order) {
    return !(quint32(order.flags1) & 0x30000000u);
}

bool TOrderActionControl::IsFinishedNotDone(const TzubOrder& order) {
    return (order.status == 3 || order.status == 4) && !(order.statusFlags & 0x8);
}

bool TOrderActionControl::CheckWorkOrderAccess(TzubOrder& order, int action) {
    // True means the action may go on. A parent order needs a dealer assigned, then the trader for
    // 30, 31, 59 and 70 and sales for the rest; a child order needs the trader whatever the
    // action. Each path that returns false leaves its reason in LastActionRefusal.
    if (IsPlainOrder(order))
        return true;
    const QString login = userId();
    const bool sales = Entitled(QStringLiteral("Sales")), trader = Entitled(QStringLiteral("Trader"));
    const QString no = order.zubOrderNo;
    // The parent bit is tested first, so an order with both bits set follows the parent rules.
    if (quint32(order.flags1) & 0x10000000u) {
        if (order.ExtraAttr(QStringLiteral("DLR")).trimmed().isEmpty()) {
            const QString text =
                QStringLiteral("You cannot operate on order [%1] before dealer assigned.").arg(no);
            showMessage(text, rt::mtWarning, rt::mbOK);
            refuse(QStringLiteral("User[%1] cannot operate parent order[%2] without dealer "
                                  "assigned. OnActionTake Exit")
                       .arg(login, no));
            LastActionRefusal = text;
            return false;
        }
        if (action == 30 || action == 31 || action == 59 || action == 70) {
            if (trader)
                return true;
            // A finished order is turned down without a dialog; the reason is left in
            // LastActionRefusal for the caller.
            if (IsFinishedNotDone(order)) {
                LastActionRefusal = QStringLiteral("Parent order[%1] is finished").arg(no);
                return false;
            }
            const QString text =
                QStringLiteral("You are not the trader for order[%1],Please contact the trader.")
                    .arg(no);
            showMessage(text, rt::mtWarning, rt::mbOK);
            refuse(QStringLiteral("User[%1] cannot work parent order[%2]. OnActionTake Exit")
                       .arg(login, no));
            LastActionRefusal = text;
            return false;
        }
        if (sales)
            return true;
        LastActionRefusal = QStringLiteral("Trader can not operate parent order[%1]").arg(no);
        // Only change and cancel on an unfinished order bring up a dialog. Other actions are
        // refused quietly.
        if ((action == 6 || action == 7) && !IsFinishedNotDone(order)) {
            showMessage(LastActionRefusal, rt::mtWarning, rt::mbOK);
            zubLogMsg(QStringLiteral("User[%1] cannot operate parent order[%2]. OnActionTake Exit")
                          .arg(login, no),
                      zubLogInfo);
        }
        return false;
    }
    if (trader)
        return true;
    if (IsFinishedNotDone(order)) {
        LastActionRefusal = QStringLiteral("Child order[%1] is finished").arg(no);
        return false;
    }
    LastActionRefusal = kLevelAccess.arg(no);
    confirm(LastActionRefusal, rt::mtWarning, rt::mbOK, 0);
    zubLogMsg(QStringLiteral("Sales can not operate other orders"), zubLogInfo);
    return false;
}

void TOrderActionControl::FilterOwnOrders(const QStringList& numbers, QStringList& kept) {
    // The output is cleared before the input is read, so the two arguments must be different
    // lists. Numbers keep their order, and one that OrderList does not know is left out without
    // being reported.
    kept.clear();
    QString dropped;
    for (const QString& n : numbers) {
        TzubOrder* o = OrderList ? OrderList->getOrderByOrderNum(n) : nullptr;
        if (!o)
            continue;
        if (IsOwnPlainOrder(*o))
            kept << n;
        else
            dropped += n + QStringLiteral("\r\n");
    }
    // The orders left out are named to a user who is sales and not trader; for others they simply
    // drop out of the batch.
    if (!dropped.isEmpty() && Entitled(QStringLiteral("Sales")) &&
        !Entitled(QStringLiteral("Trader")))
        confirm(kLevelAccess.arg(dropped), rt::mtWarning, rt::mbOK, 0);
}

// A sub-account login may not change or cancel what its master account placed.
bool TOrderActionControl::placedByMaster(const TzubOrder& order, int action) {
    // True means the action was refused here. The setting, the user type and the action code are
    // tested first, so the account lookup is made just for a sub-account user changing or
    // cancelling.
    if (m_settings.subACChangeOrderbyMaster || TKx2ApplicationProfile::GetInstance().UserType != 1 ||
        !(action == 6 || action == 7 || (action >= 21 && action <= 24)))
        return false;
    const QString master = order.ExtraAttr(QStringLiteral("Master"));
    TAccountModel* accounts = TAccountModel::GetInstance();
    TAccount* account =
        master.isEmpty() || !accounts ? nullptr : accounts->GetAccountInfo(order.account);
    // The order's Master attribute has to equal the master of the account it stands on. An unknown
    // account or an empty attribute lets the action through.
    if (!account || account->MasterAccount != master)
        return false;
    const QString text = QStringLiteral("Cannot change/cancel order placed by master account");
    showMessage(text, rt::mtWarning, rt::mbOK);
    refuse(text);
    return true;
}

bool TOrderActionControl::ExecuteOrderAction(void* sender, TzubOrder* order, int action) {
    return ExecuteOrderAction(sender, order, action, QStringList());
}

bool TOrderActionControl::ExecuteOrderAction(void* sender, TzubOrder* order, int action,
                                             const QStringList& selection) {
    // The reason is cleared first so that one left by an earlier action is not read as the answer
    // to this one. Each path returns true, and the dispatcher's own result is not passed on; a
    // refusal is recognised by LastActionRefusal.
    LastActionRefusal.clear();
    if (!order)
        return true;
    const QString login = userId();
    if (!MayJuniorDealerAct(*order)) {
        const QString text = QStringLiteral("Can not change another user[%1] order[%2]!")
                                 .arg(order->user, order->zubOrderNo);
        showMessage(text, rt::mtWarning, rt::mbOK);
        refuse(QStringLiteral("JuniorUser[%1] can not operator the SeniorUser[%2] order[%3]. "
                              "OnActionTake Exit")
                   .arg(login, order->user, order->zubOrderNo));
        // Set after refuse, which had stored the log wording; the caller gets the text the user
        // saw.
        LastActionRefusal = text;
        return true;
    }
    const TKx2ApplicationProfile& profile = TKx2ApplicationProfile::GetInstance();
    if (profile.ReceiveOrdReq && !CheckWorkOrderAccess(*order, action))
        return true;
    // The set is worked out afresh at the moment of acting, so an order that moved on since its
    // menu was shown is judged by its present state. A bound OnGetOrderActions replaces the
    // service's own answer.
    const TOrderActionSet allowed =
        OnGetOrderActions ? OnGetOrderActions(sender, order) : GetOrderActions(sender, order);
    // The approval-in desk approves an order whatever its own set of actions offers.
    const bool approvalIn = m_settings.approvalIn && action == 10;
    if (!(action >= 0 && action <= 95 && allowed.contains(action)) && !approvalIn)
        return refuse(QStringLiteral("Actions Checking failed,OnActionTake Exit"));
    if (placedByMaster(*order, action))
        return true;
    // Confirm (9) is exempt, as it is for lists of orders. The check applies only when
    // ReceiveOrdReq is off, because CheckWorkOrderAccess has judged the order otherwise.
    if (m_settings.salesEntitled && !profile.ReceiveOrdReq && action != 9 &&
        !IsOwnPlainOrder(*order)) {
        confirm(kLevelAccess.arg(order->zubOrderNo), rt::mtWarning, rt::mbOK, 0);
        refuse(QStringLiteral("Sales can not operate other orders"));
        LastActionRefusal = kLevelAccess.arg(order->zubOrderNo);
        return true;
    }
    // The codes offered to every user still need the right of what they do.
    if ((action == 30 || action == 31 || action == 79) && !Entitled(QStringLiteral("ORDWorking")))
        return refuse(QStringLiteral("Action %1 needs ORDWorking").arg(action));
    if (action >= 42 && action <= 44 && !Entitled(QStringLiteral("OECustomInfo")))
        return refuse(QStringLiteral("Action %1 needs OECustomInfo").arg(action));
    dispatchOrderCode(sender, *order, action, selection);
    return true;
}

bool TOrderActionControl::dispatchOrderCode(void* sender, TzubOrder& order, int action,
                                            const QStringList& selection) {
    TzubOrder* o = &order;
    // The copy loses its order number and takes the quantity asked for. It is owned by the case
    // that made it and freed when that returns, so a handler must not keep the pointer.
    const auto copyOf = [o](double qty) {
        auto copy = std::make_unique<TzubOrder>();
        copy->assign(*o);
        copy->zubOrderNo.clear();
        copy->qty = qty;
        return copy;
    };
    const auto copyToTicket = [&](double qty) {
        if (!OnCopyOrder)
            return raise(OnCopyOrder, "Copy", this, o);
        auto copy = copyOf(qty);
        // Any earlier CopySource is removed first, so a copy of a copied order carries the
        // attribute once. The order itself is not changed.
        copy->extraAttrs.removeIf(
            [](const QString& a) { return a.startsWith(QLatin1String("CopySource=")); });
        copy->extraAttrs << QStringLiteral("CopySource=OrderBook");
        return OnCopyOrder(this, copy.get());
    };
    switch (action) {
        case 1:
            return InactivateOrder(o);
        case 2:
        case 82:
            // The reject dialog is raised only when RejectByApprovalId did not take care of the
            // order.
            if (RejectByApprovalId(o))
                return true;
            return raise(OnRejectOrder, "Reject", this, o);
        case 4:
            return raise(OnAdjustAccount, "Adjust account", this, o);
        case 5:
            return ResetOrder(o);
        case 6:
            return raise(OnChangeOrderAtPrice, "Change", this, o);
        case 7:
        case 83:
            return AskCancelOrder(sender, o);
        case 8:
            return ActivateOrder(o);
        case 9:
            return ConfirmOrder(sender, o);
        case 10:
            ApproveOrder(o);
            return true;
        case 20:
            return raise(OnChangeOrderAtQty, "Change", this, o);
        case 25:
            return CancelLiveParts(sender, o);
        case 38:
            return PlaceWholeQty(sender, o);
        // The copy reverses what was filled: its quantity is the filled quantity, side 0 becomes 1
        // and any other side becomes 0. Without a fill there is nothing to reverse.
        case 47: {
            if (o->fillQty <= 0)
                return false;
            if (!OnReverseFilled)
                return raise(OnReverseFilled, "Reverse filled", this, o);
            auto copy = copyOf(o->fillQty);
            copy->side = o->side == 0 ? 1 : 0;
            return OnReverseFilled(this, copy.get());
        }
        case 48: {
            if (!OnReplaceRemaining)
                return raise(OnReplaceRemaining, "Replace remaining", this, o);
            auto copy = copyOf(o->qty - o->fillQty);
            return OnReplaceRemaining(this, copy.get());
        }
        case 49:
            return CancelOrder(sender, o);
        case 50:
            return ChangeOrderReference(sender, o);
        case 52:
            return copyToTicket(o->qty - o->fillQty);
        case 53:
            return raise(OnManualTradeRoute, "Manual trade route", this, o);
        // Copies the unfilled rest: 1000 with 300 filled gives a ticket of 700. Unlike 52, it
        // stops with false when nothing is left, and 56 copies the full quantity.
        case 55:
            return o->qty - o->fillQty > 0 && copyToTicket(o->qty - o->fillQty);
        case 56:
            return copyToTicket(o->qty);
        case 59:
            if (!OnWorkOrder) {
                zubLogMsg(QStringLiteral("Work of order %1: no dialog bound").arg(o->zubOrderNo),
                          zubLogInfo);
                return false;
            }
            return OnWorkOrder(this, o, m_settings.customerType);
        case 66:
            return raise(OnCustomInfoFilled, "Custom information", sender, o);
        case 67:
            return raise(OnAllocateOrder, "Allocate", sender, o);
        case 68:
            if (!OnPassOrders) {
                zubLogMsg(QStringLiteral("Pass of orders: no dialog bound"), zubLogInfo);
                return false;
            }
            // The whole selection is passed on when there is one; otherwise the list holds just
            // this order.
            return OnPassOrders(sender, selection.isEmpty() ? QStringList{o->zubOrderNo}
                                                            : selection);
        case 69:
            return raise(OnVoidAllocation, "Void allocation", sender, o);
        case 80:
            return ChangeOrderAndFlags(sender, o);
        case 86:
            return raise(OnCombineOrder, "Combine", sender, o);
        case 87:
            return raise(OnTradeAllocation, "Trade allocation", sender, o);
        case 15:
            return ConfirmBulkCancel(sender, o);
        case 16:
            return ConfirmBulkCancelByPreference(sender, o);
        case 30:
            return SetWorkedFlag(sender, o, true);
        // An order with the 0x200 flag is released the same way as by action 79; for others the
        // worked flag is taken off.
        case 31:
            if (quint32(o->flags3) & 0x200u)
                return ReleaseWorkedOrder(sender, o);
            return SetWorkedFlag(sender, o, false);
        case 35:
            return ReverseOrder(sender, o);
        case 36:
            return SpreadUpOrder(sender, o);
        case 37:
            return SpreadDownOrder(sender, o);
        case 42:
            return BulkEditCustomInfo(sender, o, selection);
        case 44:
            return ChangeOrderCustomInfo(sender, o);
        case 57:
            return MarkOrderApproved(sender, o);
        case 58:
            return MarkOrderRejected(sender, o);
        case 60:
            return BulkCancelSelected(selection, o);
        case 61:
            return ReverseOrderConfirm(sender, o);
        case 62:
            return SpreadUpOrderConfirm(sender, o);
        case 63:
            return SpreadDownOrderConfirm(sender, o);
        case 70:
            WorkOddLotRemainder(o);
            return true;
        case 71:
        case 72:
            return ConfirmBooking(sender, o, action);
        case 75:
            return CompleteOpenWork(sender, o);
        case 76:
            return DoneForDay(sender, o);
        case 77:
        case 78:
            return CompleteManualChange(sender, o, action);
        case 79:
            return ReleaseWorkedOrder(sender, o);
        case 81:
            return ApproveSettlementInstruction(o);
        // Codes without an operation of their own, such as 3, 11 or 51, end here with false.
        default:
            return false;
    }
}

bool TOrderActionControl::ExecuteOrderAction(void* sender, TexchOrder* target, int action) {
    // A full order that arrives through the base pointer goes to the overload above with its
    // complete checks. The cast also gives null for a null target, which is why that is tested
    // next.
    if (auto* order = dynamic_cast<TzubOrder*>(target))
        return ExecuteOrderAction(sender, order, action);
    LastActionRefusal.clear();
    if (!target)
        return true;
    TexchOrder& e = *target;
    const QString login = userId();
    if (!MayJuniorDealerAct(e)) {
        const QString text =
            QStringLiteral("Can not change another user[%1] order[%2]!").arg(e.user, e.zubOrderNo);
        showMessage(text, rt::mtWarning, rt::mbOK);
        refuse(QStringLiteral("JuniorUser[%1] can not operator the SeniorUser[%2] suborder[%3]. "
                              "OnActionTake Exit")
                   .arg(login, e.user, e.orderNo));
        LastActionRefusal = text;
        return true;
    }
    // The parent may be missing, from OrderList or because there is no list. The checks that need
    // it are then skipped, and action 21 does nothing.
    TzubOrder* parent = OrderList ? OrderList->getOrderByOrderNum(e.zubOrderNo) : nullptr;
    const TKx2ApplicationProfile& profile = TKx2ApplicationProfile::GetInstance();
    if (profile.ReceiveOrdReq && parent && !CheckWorkOrderAccess(*parent, action))
        return true;
    if (m_settings.salesEntitled && !Entitled(QStringLiteral("Trader"))) {
        confirm(kLevelAccess.arg(e.orderNo), rt::mtWarning, rt::mbOK, 0);
        refuse(QStringLiteral("Sales can not operate other exchange orders"));
        LastActionRefusal = kLevelAccess.arg(e.orderNo);
        return true;
    }
    if (parent && placedByMaster(*parent, action))
        return true;
    // Cancel and change need a live exchange order; for other statuses these codes fall through
    // and return true with nothing done. Amend (45), below, does not depend on the status.
    if (e.status == 1 || e.status == 2) {
        if (action == 7 || action == 24)
            return AskCancelExchOrder(sender, &e), true;
        if (action == 21) {
            // This path calls the cancel directly instead of AskCancelExchOrder, and only when the
            // parent is known and its flag 0x1 is clear.
            if (parent && !(parent->flags1 & 0x1))
                CancelExchOrder(sender, &e);
            return true;
        }
        if (action == 22) {
            if (OnChangeExchOrder)
                OnChangeExchOrder(this, &e);
            else
                zubLogMsg(QStringLiteral("Change of exchange order %1: no dialog bound")
                              .arg(e.orderNo),
                          zubLogInfo);
            return true;
        }
    }
    if (action == 45) {
        if (OnAmendExchOrder)
            OnAmendExchOrder(this, &e);
        else
            zubLogMsg(QStringLiteral("Amend of exchange order %1: no dialog bound").arg(e.orderNo),
                      zubLogInfo);
    }
    return true;
}

bool TOrderActionControl::ExecuteOrderAction(void* sender, const QStringList& numbers, int action) {
    LastActionRefusal.clear();
    // Starts as the full list and is narrowed only for sales-entitled users, with confirm (9)
    // exempt. A separate copy is needed because FilterOwnOrders clears its output before reading
    // the input.
    QStringList kept = numbers;
    if (m_settings.salesEntitled && action != 9)
        FilterOwnOrders(numbers, kept);
    switch (action) {
        case 17:
            return ActivateAllOrders(sender, kept);
        case 18:
            return InactivateAllOrders(sender, kept);
        case 19:
            return CancelAllOrders(sender, kept);
        case 88:
            return CancelAllBuyOrders(sender, kept);
        case 89:
            return CancelAllSellOrders(sender, kept);
        case 32:
            return ReverseAllOrders(sender, kept);
        case 33:
            return SpreadUpAllOrders(sender, kept);
        case 34:
            return SpreadDownAllOrders(sender, kept);
        case 43:
            return ChangeAllOrdersReference(sender, kept);
        default:
            return true;
    }
}

void TOrderActionControl::ExecuteOrderActionByNumber(void* sender, const QString& number,
                                                     int action, const QStringList& selection) {
    LastActionRefusal.clear();
    switch (action) {
        case 21: case 22: case 23: case 24: case 40: case 45: case 64:
            // For these codes the number is that of an exchange order, not of its parent. The
            // service passes itself as the sender, and a number that is not found ends the call
            // without a message.
            if (TexchOrder* e = OrderList ? OrderList->getExchOrder(number) : nullptr)
                ExecuteOrderAction(static_cast<void*>(this), e, action);
            return;
        case 46:
            if (OnAmendTrade)
                OnAmendTrade(this, number);
            else
                zubLogMsg(QStringLiteral("Amend of trade %1: no dialog bound").arg(number),
                          zubLogInfo);
            return;
        case 39:
        case 41:
            return;
        default:
            break;
    }
    // The row named is the one acted on; the selection travels with the actions on many
    // orders.
    TzubOrder* order = OrderList ? OrderList->getOrderByOrderNum(number) : nullptr;
    if (!order) {
        LastActionRefusal = resourceText("that a row is not selected");
        rt::ShowMessage(LastActionRefusal);
        return;
    }
    if (!m_batch) {
        ExecuteOrderAction(sender, order, action, selection);
        return;
    }
    m_batch->order = order;
    ExecuteOrderAction(sender, order, action, selection);
    // The batch is tested again so that one closed during the action is not touched. Clearing the
    // pointer keeps the send step from taking this order for the next one.
    if (m_batch)
        m_batch->order = nullptr;
}
