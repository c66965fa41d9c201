/*
 * Decides whether an order or trade passes the user's current filter, and turns that filter into
 * one line of text and back. SetFilterText splits the line into field settings and status words
 * and hands them to SetFilter, which builds the category set that Matches checks first; the field,
 * condition and source tests follow. Those tests read the field and value from members, so the
 * condition loops overwrite FField and FValue for a while and must put them back. The list helpers
 * also share m_scratch, so one instance must not run two matches at once.
 */
#include "FilterControl.h"

#include "Kx2OrderUtils.h"
#include "ProductMaster.h"
#include "RiskManModel.h"
#include "UserProfile.h"
#include "exchOrder.h"
#include "rtStringList.h"
#include "zubFormat.h"
#include "zubOrder.h"
#include "zubTrade.h"

#include <algorithm>
#include <cmath>

// The leading ";" closes an empty head, so this text names no field and switches the conditions
// off. SPLI has no entry in StatusWords and adds no bit, while PARTREJE, ALLOC and DONE are left
// out and start unticked.
const char* const TFilterControl::kDefaultFilterText =
    ";INAC,COMP,CANC,PART,PEND,SPLI,CONF,REJE,QUEU,PARTCANC,APPR,SORD,OTHR,";

namespace {

// The category each status bit adds.
const QList<QPair<quint16, int>>& bitCategories() {
    // A category is a status number plus one, so status -1 becomes 0 and status 4 becomes 5. 16
    // and 17 are set apart for cancelled and rejected orders that were partly filled.
    static const QList<QPair<quint16, int>> table = {
        {0x0001, 6},  {0x0002, 4},  {0x0004, 5},
        {0x0008, 3},  {0x0010, 2},  {0x0040, 8},
        {0x0080, 0},  {0x0100, 10}, {0x0200, 16},
        {0x0400, 17}, {0x0800, 12}, {0x1000, 13},
        {0x2000, 14}, {0x4000, 15}, {TFilterControl::kOtherBit, TFilterControl::kOtherCategory},
    };
    return table;
}

// A category no box stands for, status 0 aside (a record without a status is shown by no
// box): a status code this desk does not know. Such a record is still a live order a user
// must see and may need to cancel, so it has a box of its own.
int withOther(int category) {
    // Category 1 is returned as it is; no bit adds it to the set, so the status check turns such a
    // record down.
    if (category == 1)
        return category;
    for (const auto& bit : bitCategories())
        if (bit.second == category)
            return category;
    return TFilterControl::kOtherCategory;
}

// "hh:nn:ss" as "hhnnss": the third and fifth characters go.
QString compactTime(QString t) {
    if (t.size() >= 5)
        t.remove(4, 1);
    if (t.size() >= 3)
        t.remove(2, 1);
    return t;
}

bool hasSpotReference(const QString& reference) {
    return reference.contains(QLatin1String("SPT:0")) || reference.contains(QLatin1String("SPT:1"));
}

// One entry of a comma text with the platform's quoting: entries holding a quote, comma,
// blank or ";" are quoted with inner quotes doubled; every other entry is written in
// quotes as it stands, so texts without such characters keep their old bytes.
QString quoteEntry(const QString& entry) {
    QString out = entry;
    out.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

// The index of the first ";" outside double quotes, -1 when none.
int headEnd(const QString& text) {
    bool quoted = false;
    for (int i = 0; i < text.size(); ++i) {
        QChar c = text.at(i);
        // A doubled quote inside a quoted entry flips the flag twice and leaves it as it was, so a
        // ";" in a value does not end the head.
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (c == QLatin1Char(';') && !quoted)
            return i;
    }
    return -1;
}

// Names are compared without case, which lets SetFilterText read "FisMultiFilter" from text that
// GetFilterText writes as "FIsMultiFilter". The first match wins. The cut is at the first "=", so
// "FilterState==" gives "=".
QString valueOf(const QStringList& list, const QString& name) {
    for (const QString& entry : list) {
        int eq = entry.indexOf(QLatin1Char('='));
        QString n = eq < 0 ? entry : entry.left(eq);
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return eq < 0 ? QString() : entry.mid(eq + 1);
    }
    return QString();
}

// These are looked for as case-sensitive parts of an order's message, to tell why the order is
// held for approval.
const QStringList kBalancePhrases = {QStringLiteral("Insufficient trading balance"),
                                     QStringLiteral("Insufficient balance")};
const QStringList kPositionPhrases = {QStringLiteral("Insufficient stock position"),
                                      QStringLiteral("Insufficient close position")};

bool containsAnyOf(const QString& text, const QStringList& phrases) {
    for (const QString& p : phrases)
        if (text.contains(p))
            return true;
    return false;
}

// Text that is not a whole number gives 0; a caller for whom 0 has a meaning of its own passes
// `ok`.
qint64 toNumber(const QString& text, bool* ok = nullptr) {
    bool good = false;
    qint64 n = text.trimmed().toLongLong(&good);
    if (ok)
        *ok = good;
    return good ? n : 0;
}

}  // namespace

// The order here is also the order in which GetFilterText writes the words.
const QList<QPair<QString, quint16>>& TFilterControl::StatusWords() {
    static const QList<QPair<QString, quint16>> words = {
        {QStringLiteral("INAC"), 0x0001},     {QStringLiteral("COMP"), 0x0002},
        {QStringLiteral("CANC"), 0x0004},     {QStringLiteral("PART"), 0x0008},
        {QStringLiteral("PEND"), 0x0010},     {QStringLiteral("CONF"), 0x0040},
        {QStringLiteral("REJE"), 0x0080},     {QStringLiteral("QUEU"), 0x0100},
        {QStringLiteral("PARTCANC"), 0x0200}, {QStringLiteral("PARTREJE"), 0x0400},
        {QStringLiteral("APPR"), 0x0800},     {QStringLiteral("SORD"), 0x1000},
        {QStringLiteral("ALLOC"), 0x2000},    {QStringLiteral("DONE"), 0x4000},
        {QStringLiteral("OTHR"), kOtherBit},
    };
    return words;
}

TFilterControl::TFilterControl() {
    QString user;
    if (TUserProfile* profile = TUserProfile::GetInstance())
        user = profile->UserID;
    // Without a logged-in user the approval limits keep their initial values.
    if (!user.isEmpty()) {
        FApprovalLimitUp = TUserRiskManModel::GetApprovalLimitUpperBound(user);
        FApprovalLimitDown = TUserRiskManModel::GetApprovalLimitLowerBound(user);
    }
    if (TUserProfile* profile = TUserProfile::GetInstance()) {
        if (auto lines = profile->LoadCustomSetting(QStringLiteral("InstructFilter")))
            FInstructFilters = *lines;
    }
    SetFilterText(QString::fromLatin1(kDefaultFilterText));
}

// ---- text form ------------------------------------------------------------------------

void TFilterControl::SetFilterText(const QString& text) {
    // For a head of "RSymbol=5,6" and "FilterState==" in quotes, followed by ";COMP,PART", the
    // field is RSymbol, the value "5,6", the operator "=" and the mask 0x0002 | 0x0008 = 0x000A.
    // Text without a ";" has no head: it clears the field settings but leaves the multi-filter
    // settings as they were.
    FFilterText = text;
    QString field, value, op, source;
    quint16 mask = 0;
    QString rest = text;
    int end = headEnd(text);
    if (end >= 0) {
        QStringList list = rt::splitCommaText(text.left(end));
        FMultiFilterOn = valueOf(list, QStringLiteral("FisMultiFilter")) == QLatin1String("True");
        FMultiOperator = valueOf(list, QStringLiteral("MultiFilterState"));
        SetMultiFilter(valueOf(list, QStringLiteral("MultiFilter")));
        // The conditions are already stored, and their entry has to go before the first entry is
        // taken as the field; otherwise a head that begins with MultiFilter would make that the
        // field name.
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [](const QString& e) {
                                      return e.section(QLatin1Char('='), 0, 0).compare(
                                                 QLatin1String("MultiFilter"),
                                                 Qt::CaseInsensitive) == 0;
                                  }),
                   list.end());
        if (!list.isEmpty()) {
            // Whatever entry stands first names the field, which is why GetFilterText writes the
            // field and value ahead of the named settings.
            int eq = list.first().indexOf(QLatin1Char('='));
            field = eq < 0 ? list.first() : list.first().left(eq);
            value = valueOf(list, field);
        }
        op = valueOf(list, QStringLiteral("FilterState"));
        // When the text's source is not to be read, `source` stays empty and SetFilter below
        // clears the source filter.
        if (FReadSourceFromText)
            source = valueOf(list, QStringLiteral("FilterSource"));
        rest = text.mid(end + 1);
    }
    // Whole entries are compared, with case and blanks counting, so PARTCANC does not also tick
    // PART. An unknown or empty entry adds nothing.
    const QStringList entries = rest.split(QLatin1Char(','));
    for (const QString& entry : entries)
        for (const auto& word : StatusWords())
            if (entry == word.first)
                mask |= word.second;
    SetFilter(mask, field, source, op, value);
}

QString TFilterControl::GetFilterText() const {
    QStringList head = {
        FField + QLatin1Char('=') + FValue,
        QStringLiteral("FilterState=") + FOperator,
        FMultiFilterOn ? QStringLiteral("FIsMultiFilter=True")
                       : QStringLiteral("FIsMultiFilter=False"),
        QStringLiteral("MultiFilterState=") + FMultiOperator,
        QStringLiteral("FilterSource=") + FSourceFilter,
        QStringLiteral("MultiFilter=") + GetMultiFilter(),
    };
    QString text;
    for (int i = 0; i < head.size(); ++i) {
        // The MultiFilter entry is itself a comma text with quotes of its own. Doubling them here
        // keeps it one entry when SetFilterText splits the head.
        text += quoteEntry(head[i]);
        text += i + 1 < head.size() ? QLatin1Char(',') : QLatin1Char(';');
    }
    QString tail;
    for (const auto& word : StatusWords())
        if (FStatusMask & word.second)
            tail += word.first + QLatin1Char(',');
    if (tail.endsWith(QLatin1Char(',')))
        tail.chop(1);
    return text + tail;
}

void TFilterControl::SetFilter(quint16 mask, const QString& field, const QString& sourceFilter,
                               const QString& op, const QString& value) {
    FStatusSet.clear();
    FStatusMask = mask;
    FField = field;
    FValue = value;
    FOperator = op;
    FSourceFilter = sourceFilter;
    // Anything but "<>" counts as equals, an empty operator included.
    FEquals = op != QLatin1String("<>");
    // The set holds categories, not bits: mask 0x000A gives 4 and 3.
    for (const auto& bit : bitCategories())
        if (mask & bit.first)
            FStatusSet.insert(bit.second);
}

void TFilterControl::SetMultiFilter(const QString& commaText) {
    FConditions = rt::splitCommaText(commaText);
}

QString TFilterControl::GetMultiFilter() const {
    return rt::joinCommaText(FConditions);
}

// Drops the first character and turns "_" into a comma before comparing with the part after each
// line's first "=". For "=&1_2" the text looked for is "&1,2", so a line "X=&1,2" gives its index
// and the name "X". The last matching line wins; without one the result is -1 and the name is
// empty.
int TFilterControl::FindInstructEntry(const QString& conditionValue, QString* name) const {
    QString s = conditionValue.mid(1);
    s.replace(QLatin1Char('_'), QLatin1Char(','));
    int found = -1;
    QString foundName;
    for (int i = 0; i < FInstructFilters.size(); ++i) {
        const QString& line = FInstructFilters[i];
        int eq = line.indexOf(QLatin1Char('='));
        if (eq >= 0 && line.mid(eq + 1) == s) {
            found = i;
            foundName = line.left(eq);
        }
    }
    if (name)
        *name = foundName;
    return found;
}

// ---- status layer ---------------------------------------------------------------------

int TFilterControl::OrderCategory(const TzubOrder* order) const {
    const int s = order->status;
    const double q = order->qty, f = order->fillQty;
    // Status 8 is split by its fill: 400 of 1000 filled is category 3, while nothing or everything
    // filled is 10 if a quantity is queued and 2 if not.
    if (s == 8) {
        if (f <= 0 || f >= q)
            return order->CalculateQueuQty() > 0 ? 10 : 2;
        return 3;
    }
    // A cancelled order with a fill is category 16 and a rejected one 17, unless bit 1 of
    // statusFlags is set. These checks come before the display status, which is the fallback for
    // whatever no rule above has claimed.
    if (s == 4 && f > 0 && !(order->statusFlags & 1))
        return 16;
    if (s == -1 && f > 0 && !(order->statusFlags & 1))
        return 17;
    if ((order->instruction & 7) == 7 && !(order->flags1 & 0x20000000))
        return 14;
    return order->GetDisplayStatusNumber(FCompletedForFilled) + 1;
}

bool TFilterControl::IsOtherStatus(const TexchOrder* item) const {
    if (auto* order = dynamic_cast<const TzubOrder*>(item))
        return withOther(OrderCategory(order)) == kOtherCategory;
    return withOther(item->statusNumber() + 1) == kOtherCategory;
}

bool TFilterControl::statusPasses(TexchOrder* item) const {
    if (auto* order = dynamic_cast<TzubOrder*>(item)) {
        int first = withOther(OrderCategory(order));
        int second = first;
        // With the approval category on, an order may count under two boxes. One with status 8 and
        // 400 of 1000 filled has category 3 and also 12, so ticking either PART or APPR shows it.
        if (FApprovalCategory) {
            const int s = order->status;
            if (s == 5 || s == 8 ||
                (!(order->flags1 & 1) && (s == 1 || s == 2) && order->workingQty > 0 &&
                 order->workingQty < order->qty))
                second = 12;
        }
        return FStatusSet.contains(first) || FStatusSet.contains(second);
    }
    // Other exchange orders have no flag to check: a cancelled one with any fill is category 16.
    int category =
        (item->status == 4 && item->fillQty > 0) ? 16 : withOther(item->statusNumber() + 1);
    return FStatusSet.contains(category);
}

bool TFilterControl::sourcePasses(const TzubOrder* order) const {
    if (FSourceFilter.isEmpty())
        return true;
    // InList writes m_scratch and so is not const; the filter settings themselves are not changed
    // here.
    auto* self = const_cast<TFilterControl*>(this);
    return self->InList(order->orderSource, FSourceFilter);
}

// ---- Matches --------------------------------------------------------------------------

// Runs a field test for every condition in turn, with the condition as the field and its
// decoded value as the value; stops at the first failure and restores the simple filter.
bool TFilterControl::allConditions(const std::function<bool()>& test) {
    // The loop leaves by `break`, not by a return, so that the restore below it runs on failure
    // too. With no conditions the result is true.
    const QString field = FField, value = FValue;
    bool ok = true;
    for (const QString& condition : std::as_const(FConditions)) {
        loadCondition(condition);
        if (!test()) {
            ok = false;
            break;
        }
    }
    FField = field;
    FValue = value;
    return ok;
}

void TFilterControl::loadCondition(const QString& condition) {
    int eq = condition.indexOf(QLatin1Char('='));
    FField = eq < 0 ? condition : condition.left(eq);
    // Conditions are kept as a comma text, so a comma inside a value is written "~":
    // "RSymbol=5~700" loads field RSymbol with value "5,700". A condition without "=" gets an
    // empty value.
    FValue = eq < 0 ? QString() : condition.mid(eq + 1).replace(QLatin1Char('~'), QLatin1Char(','));
}

bool TFilterControl::Matches(TzubTrade* trade) {
    if (!trade)
        return false;
    // The trade's status plus one is looked up directly, without the mapping of unknown codes that
    // orders get from withOther.
    if (!FStatusSet.contains(trade->status + 1))
        return false;
    if (!FMultiFilterOn)
        return MatchTradeField(trade);
    return allConditions([&] { return MatchTradeField(trade); });
}

bool TFilterControl::Matches(TexchOrder* item) {
    if (!item)
        return false;
    auto* order = dynamic_cast<TzubOrder*>(item);
    if (!statusPasses(item))
        return false;
    if (FMultiFilterOn) {
        if (order)
            return MatchOrderConditions(order);
        return allConditions([&] { return MatchExchOrderField(item); });
    }
    if (!order)
        return MatchExchOrderField(item);
    // A filter on the order source and the ticked sources concern the same property, so they are
    // merged first. With value "A,B" and B and C ticked, "=" accepts A, B or C and needs no
    // further check. "<>" excludes just A, and sourcePasses then still asks for B or C.
    const bool isSource = FField == QLatin1String("ROrder_Source");
    bool result;
    if (isSource && !FSourceFilter.isEmpty())
        result = matchOrderFieldWith(order, sourceAdjusted(FValue, FEquals));
    else
        result = MatchOrderField(order);
    if (isSource && FEquals)
        return result;
    return result && sourcePasses(order);
}

// The value list of a source field with the ticked sources added ("=") or taken out ("<>").
QString TFilterControl::sourceAdjusted(const QString& value, bool add) const {
    // Splitting an empty string would give one empty entry, which would match an order without a
    // source once the list is joined again.
    QStringList values = value.isEmpty() ? QStringList() : value.split(QLatin1Char(','));
    const QStringList sources = FSourceFilter.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (add) {
        values += sources;
    } else {
        for (const QString& s : sources)
            values.removeIf([&](const QString& v) {
                return v.trimmed().compare(s.trimmed(), Qt::CaseInsensitive) == 0;
            });
    }
    return values.join(QLatin1Char(','));
}

// MatchOrderField reads its value from FValue, so the merged list is put there for one call and
// the user's own value restored after it.
bool TFilterControl::matchOrderFieldWith(TzubOrder* order, const QString& value) {
    const QString saved = FValue;
    FValue = value;
    bool result = MatchOrderField(order);
    FValue = saved;
    return result;
}

bool TFilterControl::MatchOrderField(TzubOrder* order) {
    const QString reference = order->userRef;
    const bool base = !hasSpotReference(reference);
    // Leaves before the operator is applied, so that "<>" cannot turn this refusal into a pass.
    if ((order->flags1 & 0x100) || (order->flags3 & 0x400000))
        return false;
    const QString& v = FValue;
    // A value other than "1" matches any order here. "1" needs SPT:0, SPT:1 or SPT:2 in the
    // reference; without one the code runs on with `match` false and the operator decides at the
    // end.
    if (FField == QLatin1String("RAllocate")) {
        if (!v.isEmpty() && v != QLatin1String("1"))
            return FEquals;
        if (v == QLatin1String("1") &&
            (hasSpotReference(reference) || reference.contains(QLatin1String("SPT:2"))))
            return FEquals;
    }
    // The spot reference counts just in this case: with no field or value set, orders that carry
    // SPT:0 or SPT:1 are held back, while a real field test below can let them through.
    if (FField.isEmpty() || v.isEmpty())
        return base;
    bool match = false;
    const QString& f = FField;
    if (f == QLatin1String("RSymbol")) {
        match = SymbolPrefixMatch(order->symbol, v);
    } else if (f == QLatin1String("RAccount")) {
        match = InList(order->account, v);
    } else if (f == QLatin1String("REXE_Time")) {
        match = AtOrAfter(compactTime(order->REXE_Time()), v);
    } else if (f == QLatin1String("ROrder_Side")) {
        match = SideMatch(order->side, v);
    } else if (f == QLatin1String("RUser")) {
        match = InList(order->user, v);
        if (!match) {
            QString dealer = order->GetDealer();
            // An empty dealer is not looked up, as it would match an empty entry in a list such as
            // "A,".
            if (!dealer.isEmpty())
                match = InList(dealer, v);
        }
    } else if (f == QLatin1String("RApproval_ID")) {
        match = InList(order->approvalId(), v);
    } else if (f == QLatin1String("ROrder_Source")) {
        match = InList(order->orderSource, v);
    } else if (f == QLatin1String("RRemark")) {
        match = ContainsAny(order->GetRemark(), UnescapeFieldText(v));
    } else if (f == QLatin1String("RProduct")) {
        bool isNumber = false;
        qint64 n = toNumber(v, &isNumber);
        // A value that is not a number sets no product type, so it matches each order. With a
        // number, an order whose product record is missing does not match.
        if (!isNumber) {
            match = true;
        } else if (TProductMaster::HasInstance()) {
            TProductRecord* record = TProductMaster::GetInstance().GetProductRecord(order->symbol);
            match = record && record->ProductType == n;
        }
    } else if (f == QLatin1String("RExchange")) {
        match = InList(order->exchange, v);
    } else if (f == QLatin1String("RRef_ID")) {
        QString ref = reference;
        ref.remove(QLatin1Char(' '));
        match = ContainsAny(ref, UnescapeFieldText(v));
    } else if (f == QLatin1String("ROrder_No")) {
        match = InList(order->zubOrderNo, v);
    } else if (f == QLatin1String("Date")) {
        match = AtOrAfter(order->orderDate(), v);
    } else if (f == QLatin1String("RDest_Broker")) {
        match = InList(order->GetDestBroker(), v);
    } else if (f == QLatin1String("RGroupID")) {
        match = ContainsAny(order->GetBulkOrderGroupID(), v);
    } else if (f == QLatin1String("RClear_Broker")) {
        match = InList(order->GetClearBroker(), v);
    } else if (f == QLatin1String("RBCAN")) {
        match = InList(order->GetBCAN(), v);
    } else if (f == QLatin1String("ROrder_Instruct")) {
        match = instructMatches(order, v);
    } else if (f == QLatin1String("RDummyApproval")) {
        match = approvalMatches(order, v);
    }
    // A field name that no branch knows leaves `match` false, so "=" passes nothing and "<>"
    // passes everything that got this far.
    return FEquals ? match : !match;
}

// The value starts with two characters of which the second is "&" when both tests must hold; "_"
// parts the numbers. One number tests `instruction` alone: "=&7=3" masks with 7 and expects 3, so
// instruction 11 passes because 11 & 7 is 3. Without an inner "=" all bits of the number must be
// set.
bool TFilterControl::instructMatches(const TzubOrder* order, const QString& v) const {
    const qint64 w = order->instruction, x = order->flags1;
    const bool andTest = v.indexOf(QLatin1Char('&')) == 1;
    QString s = v.mid(2);
    s.replace(QLatin1Char('_'), QLatin1Char(','));
    const QStringList entries = s.split(QLatin1Char(','));
    if (entries.size() == 1) {
        const QString& e0 = entries.first();
        qint64 m, e;
        int eq = e0.indexOf(QLatin1Char('='));
        if (eq >= 0) {
            m = toNumber(e0.left(eq));
            e = toNumber(e0.mid(eq + 1));
        } else {
            m = e = toNumber(e0);
        }
        return andTest && (w & m) == e;
    }
    if (entries.size() == 2) {
        // With two numbers the first is tested against `instruction` and the second against
        // flags1: "=&4_512" needs both bits, and any other character in place of "&" accepts
        // either.
        qint64 m1 = toNumber(entries[0]);
        const bool bang = entries[1].contains(QLatin1Char('!'));
        qint64 m2 = bang ? 0 : toNumber(entries[1]);
        if (m1 != -1) {
            bool a = (w & m1) == m1, b = (x & m2) == m2;
            return andTest ? (a && b) : (a || b);
        }
        // A first number of -1 drops the `instruction` test. "=&-1_!512" then passes an order
        // whose flags1 lacks bit 512, and the same text without "!" passes one that has it.
        if (bang) {
            bool isNumber = false;
            m2 = toNumber(entries[1].mid(1), &isNumber);
            return !isNumber || (x & m2) != m2;
        }
        return (x & m2) == m2;
    }
    return false;
}

bool TFilterControl::approvalMatches(TzubOrder* order, const QString& v) const {
    const QString r = order->message;
    const double a = std::fabs(order->netProceeds());
    const double U = FApprovalLimitUp, D = FApprovalLimitDown;
    const bool balance = containsAnyOf(r, kBalancePhrases);
    const bool position = containsAnyOf(r, kPositionPhrases);
    // Status 5 counts as a price reason when the message gives neither of the other two reasons.
    const bool price = order->status == 5 && !balance && !position;
    bool isNumber = false;
    qint64 n = toNumber(v, &isNumber);
    // A value of words passes on the first reason that applies; the amount limits play no part in
    // this form.
    if (!isNumber) {
        for (const QString& raw : v.split(QLatin1Char(','))) {
            QString entry = raw.trimmed().toLower();
            if ((entry == QLatin1String("limit") && balance) ||
                (entry == QLatin1String("position") && position) ||
                (entry == QLatin1String("price") && price))
                return true;
        }
        return false;
    }
    // A number holds two groups of bits: 1, 2 and 4 for the reasons, 8, 16 and 32 for the amount
    // bands. Both groups must be met, each by at least one asked bit. A group with no bit set asks
    // for nothing and is filled so that it passes; 0 therefore accepts any order.
    qint64 reasons = n & 7, present = 7;
    if (reasons == 0) {
        reasons = 7;
    } else {
        present = ((n & 1) && balance ? 1 : 0) | ((n & 2) && position ? 2 : 0) |
                  ((n & 4) && price ? 4 : 0);
    }
    qint64 bands = n & 0x38, presentBands = 0x38;
    if (bands == 0) {
        bands = 0x38;
    } else {
        // A negative limit is treated as not set. With limits 1000 and 5000, an amount of 500 sets
        // bit 8, 3000 sets bit 16 and 6000 sets bit 32, so the value 9 needs the balance reason
        // and an amount below 1000. With neither limit set, any amount falls in the middle band.
        presentBands = 0;
        if (D >= 0 && a < D)
            presentBands |= 8;
        if (U >= 0 && a > U)
            presentBands |= 0x20;
        if ((D >= 0 && U >= 0 && D < a && a < U) || (D >= 0 && U < 0 && a >= D) ||
            (D < 0 && (U < 0 || a <= U)))
            presentBands |= 0x10;
    }
    return (reasons & present) && (bands & presentBands);
}

bool TFilterControl::MatchOrderConditions(TzubOrder* order) {
    const bool base = !hasSpotReference(order->userRef);
    // Checked here as well as in MatchOrderField, because the "<>" below would turn a refusal from
    // there into a pass.
    if ((order->flags1 & 0x100) || (order->flags3 & 0x400000))
        return false;
    if (FConditions.isEmpty())
        return base;
    const QString field = FField, value = FValue, op = FOperator;
    const bool equals = FEquals;
    // The conditions are tested as plain equals, whatever the simple filter's operator is.
    // FMultiOperator then applies once to the joined result, so "<>" means "not all of these" and
    // not "none of these".
    FOperator = QStringLiteral("=");
    FEquals = true;
    bool result = base;
    bool sourceCondition = false;
    bool emptiedSource = false;
    for (const QString& condition : FConditions) {
        if (!result)
            break;
        loadCondition(condition);
        if (FField == QLatin1String("ROrder_Source")) {
            sourceCondition = true;
            if (!FSourceFilter.isEmpty()) {
                // The ticked sources are merged into a source condition as in Matches: added to
                // its list for "=", taken out of it for "<>".
                FValue = sourceAdjusted(FValue, FMultiOperator != QLatin1String("<>"));
                emptiedSource = FValue.isEmpty();
            }
        }
        result = MatchOrderField(order);
    }
    // The loop has overwritten the simple filter, which GetFilterText writes out and the next
    // match reads, so it is put back before the result is worked out.
    FField = field;
    FValue = value;
    FOperator = op;
    FEquals = equals;
    const bool invert = FMultiOperator == QLatin1String("<>");
    if (invert && !(emptiedSource && FConditions.size() == 2))
        result = !result;
    // Under "=" a source condition has already taken in the ticked sources, and testing them again
    // would refuse an order that the condition's own list allows. In the other cases they still
    // have to be checked.
    if (!sourceCondition || invert)
        result = result && sourcePasses(order);
    return result;
}

bool TFilterControl::MatchExchOrderField(TexchOrder* exch) {
    const QString& v = FValue;
    if (FField.isEmpty() || v.isEmpty())
        return true;
    const QString& f = FField;
    // The whole symbol must be in the list here, while MatchOrderField accepts a prefix.
    if (f == QLatin1String("RSymbol"))
        return InList(exch->symbol, v);
    if (f == QLatin1String("RAccount"))
        return InList(exch->account, v);
    if (f == QLatin1String("REXE_Time"))
        return AtOrAfter(compactTime(exch->createTime), v);
    if (f == QLatin1String("ROrder_Side"))
        return SideMatch(exch->side, v);
    if (f == QLatin1String("RUser"))
        return InList(exch->user, v);
    return false;
}

bool TFilterControl::MatchTradeField(TzubTrade* trade) {
    const QString& v = FValue;
    if (FField.isEmpty() || v.isEmpty())
        return true;
    const QString& f = FField;
    if (f == QLatin1String("RSymbol"))
        return InList(trade->symbol, v);
    if (f == QLatin1String("RAccount"))
        return InList(trade->account, v);
    if (f == QLatin1String("RUser"))
        return InList(trade->user, v);
    if (f == QLatin1String("ROrder_Side"))
        return SideMatch(trade->side, v);
    // A field that trades do not have, such as RRemark, passes no trade once it has a value.
    return false;
}

// ---- list tests -----------------------------------------------------------------------

bool TFilterControl::InList(const QString& x, const QString& v) {
    // Case is ignored and blanks in the list are dropped: "ab1" is found in "AB1, cd". The match
    // is on whole entries, so "ab" is not.
    QString list = v.toUpper();
    list.remove(QLatin1Char(' '));
    m_scratch = list.split(QLatin1Char(','));
    return m_scratch.contains(x.toUpper());
}

// The smallest entry is the bound: for "103000, 093000" the text "094500" passes because it is not
// below "093000". The comparison is by characters, so both sides need the same fixed-width form.
bool TFilterControl::AtOrAfter(const QString& x, const QString& v) {
    m_scratch = v.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (QString& e : m_scratch)
        e = e.trimmed();
    // An entry of blanks is empty after trimming and would sort first, letting any text pass. A
    // list with nothing left sets no bound.
    m_scratch.removeAll(QString());
    if (m_scratch.isEmpty())
        return true;
    std::sort(m_scratch.begin(), m_scratch.end());
    return x >= m_scratch.first();
}

bool TFilterControl::SymbolPrefixMatch(const QString& symbol, const QString& v) {
    const QString upper = symbol.toUpper();
    return anyEntry(v, [&](const QString& e) { return upper.startsWith(Convertsymbol(e).toUpper()); });
}

int TFilterControl::ParseSideWord(const QString& word) {
    // The first letter decides, in either case, before the digits and the translated words are
    // tried. A word that fits none gives 255, which equals neither 0 for buy nor 1 for sell.
    if (word.startsWith(QLatin1Char('S'), Qt::CaseInsensitive))
        return 1;
    if (word.startsWith(QLatin1Char('B'), Qt::CaseInsensitive))
        return 0;
    if (word == QLatin1String("1") || word == QObject::tr("Sell"))
        return 1;
    if (word == QLatin1String("0") || word == QObject::tr("Buy"))
        return 0;
    return 255;
}

bool TFilterControl::anyEntry(const QString& v, const std::function<bool(const QString&)>& test) {
    m_scratch = v.split(QLatin1Char(','));
    // The loop walks m_scratch itself, so `test` must not call InList, AtOrAfter or another helper
    // that refills it.
    for (const QString& entry : std::as_const(m_scratch))
        if (test(entry.trimmed()))
            return true;
    return false;
}

bool TFilterControl::SideMatch(int side, const QString& v) {
    return anyEntry(v, [side](const QString& e) { return ParseSideWord(e) == side; });
}

bool TFilterControl::ContainsAny(const QString& x, const QString& v) {
    const QString lower = x.toLower();
    // An empty entry is passed over because every text contains the empty string, and a stray
    // comma as in "abc," would then match all orders.
    return anyEntry(v, [&](const QString& e) { return !e.isEmpty() && lower.contains(e.toLower()); });
}
