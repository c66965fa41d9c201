/*
 * Decides which of two margin monitor rows comes first, from the accounts' figures, a group's sums
 * or the cell texts. CompareAccounts and CompareGroupRecords walk the shared list of GOrderColumns
 * and stop at the first column that differs, so later columns only break ties. Helpers such as
 * sign, text and ratio return -1, 0 or 1, which lets a column's result be passed on as it is.
 * CompareCellTexts takes one column id and does not use the list. The comparisons give the
 * ascending sense and do not read GOrderAscending, so a descending sort has to be turned round by
 * the caller.
 */
#include "MarginMonOrder.h"

#include "Account.h"
#include "AccountModel.h"
#include "MarginFigures.h"
#include "UserConfigMgr.h"


#include <QTime>

#include <cmath>

namespace MarginMonOrder {

// Handed out by reference: a change made through it holds for every later comparison.
QStringList& GOrderColumns() {
    static QStringList columns = DefaultColumns();
    return columns;
}

bool& GOrderAscending() {
    static bool ascending = true;
    return ascending;
}

// The ids are turned into numbers at each comparison. Accounts with equal usage (5001) are placed
// by UserID (13), and those with the same UserID by AccountID (10).
QStringList DefaultColumns() {
    return {QStringLiteral("5001"), QStringLiteral("13"), QStringLiteral("10")};
}

// Neither id has a case in the account or group comparison, so an order made of these alone would
// leave all rows tied.
bool IsUnsortable(int id) {
    return id == 23 || id == 104;
}

bool IsStaticText(int id) {
    return id == 10 || id == 13 || id == 21 || id == 23 || id == 5002 || id == 5003 ||
           id == 5004;
}

namespace {

// Keeps the difference a double: cast to int, 0.4 would become 0 and tie two different figures. A
// NaN fails both tests and gives 0.
int sign(double v) {
    return v > 0 ? 1 : v < 0 ? -1 : 0;
}

// Compares by character code, not by the rules of a language: "Z" comes before "a".
int text(const QString& a, const QString& b) {
    const int r = QString::compare(a, b, Qt::CaseSensitive);
    return r > 0 ? 1 : r < 0 ? -1 : 0;
}

int textNoCase(const QString& a, const QString& b) {
    return text(a.toUpper(), b.toUpper());
}

// A ratio whose divisor may be missing: a valid value is greater than an invalid one.
int ratio(double n1, double d1, double n2, double d2, bool exactZero = false) {
    // exactZero chooses what counts as a missing divisor: by default anything within 1e-10 of
    // zero, with the flag only zero itself. A divisor of 1e-12 is missing in the first case and
    // divided by in the second.
    const bool v1 = exactZero ? d1 != 0 : std::fabs(d1) > 1e-10;
    const bool v2 = exactZero ? d2 != 0 : std::fabs(d2) > 1e-10;
    if (v1 && v2)
        return sign(n1 / d1 - n2 / d2);
    if (!v1)
        return v2 ? -1 : 0;
    return 1;
}

// Cash too small to divide by gives no usage: such accounts sort before every account that
// has one and tie among themselves, so the order is a total one whatever the figures.
int usage(double m1, double c1, double m2, double c2) {
    // The sign of the cash stays in the result: 300 over -1000 is -0.3 and sorts below 300 over
    // 1000, yet above an account whose cash is zero.
    const bool v1 = std::fabs(c1) > 1e-10, v2 = std::fabs(c2) > 1e-10;
    if (v1 && v2)
        return sign(m1 / c1 - m2 / c2);
    return v1 == v2 ? 0 : v1 ? 1 : -1;
}

// Empty texts are settled before parsing: they would parse as invalid times and land at the other
// end, after the valid ones.
int times(const QString& a, const QString& b) {
    if (a.isEmpty() || b.isEmpty())
        return a.isEmpty() ? (b.isEmpty() ? 0 : -1) : 1;
    const QTime ta = QTime::fromString(a.trimmed(), QStringLiteral("hh:mm:ss"));
    const QTime tb = QTime::fromString(b.trimmed(), QStringLiteral("hh:mm:ss"));
    if (ta.isValid() && tb.isValid())
        return ta < tb ? -1 : tb < ta ? 1 : 0;
    // A text that is no time still sorts, after the times.
    if (ta.isValid() != tb.isValid())
        return ta.isValid() ? -1 : 1;
    return text(a, b);
}

// Only the first letter counts: "Y" and "yes" turn it on, an empty value or "1" leaves it off.
bool netEquityMargin() {
    const QString v = TUserConfigMgr::GetInstance().GetStrValue(QStringLiteral("CLIENT APP"),
                                                                QStringLiteral("NetEquityMargin"));
    return v.startsWith(u'Y') || v.startsWith(u'y');
}

// The values one account is compared by: its "TOTAL" record's when both accounts have
// per-currency records, else its own.
struct Side {
    // Must not be null: the amounts are read from it whenever R is null, and the account-only
    // columns read it in either case.
    TAccount* A;
    const TMultiCurrencyData* R;
    double V(int tag) const { return R ? CurrencyAmountOf(*R, tag) : AccountAmountOf(*A, tag); }
    double MV() const { return R ? R->MarketValue : A->MarketValue; }
    double cash() const { return R ? R->CashBalance : A->CashBalance; }
    double NAV() const { return MarginFigures::NetAssetValue(A, R).value_or(0); }
};

// Columns read through Side follow the "TOTAL" record when there is one; those read through a1 and
// a2 directly, such as 449 and 5020, use the account's own value in either case.
int compareAccountColumn(int id, const Side& s1, const Side& s2) {
    TAccount* a1 = s1.A;
    TAccount* a2 = s2.A;
    switch (id) {
        case 1:
            return sign(s1.NAV() - s2.NAV());
        case 10:
            return text(a1->AccountID, a2->AccountID);
        case 13:
            return text(a1->UserID, a2->UserID);
        case 21:
            return text(a1->DisplayAcctName, a2->DisplayAcctName);
        case 155: case 156: case 185: case 186: case 467: case 468: case 604: case 606:
        case 607: case 613: case 996: case 997: case 1120: case 1502: case 1503:
            return sign(s1.V(id) - s2.V(id));
        case 998:
            return sign(s1.MV() - s2.MV());
        case 999:
            return sign(s1.cash() - s2.cash());
        case 200:
            return ratio(s1.cash(), s1.MV(), s2.cash(), s2.MV());
        case 449:
            return sign(a1->Attr449 - a2->Attr449);
        case 1005:
            return times(a1->BodUpdateTime, a2->BodUpdateTime);
        case 1205:
            return sign(a1->Attr1205 - a2->Attr1205);
        case 5001:
            return usage(s1.V(997), s1.cash(), s2.V(997), s2.cash());
        case 5002:
            return text(a1->DayPhone, a2->DayPhone);
        case 5003:
            return text(a1->HomePhone, a2->HomePhone);
        case 5004:
            return text(a1->Mobile, a2->Mobile);
        case 5005:
            return text(s1.R ? s1.R->SuspStock : a1->SuspStock, s2.R ? s2.R->SuspStock : a2->SuspStock);
        // The difference of 185 and 155 on each side, written as one sum: 500 - 200 against 400 -
        // 50 is 300 - 350 = -50, hence -1.
        case 5006:
            return sign(s1.V(185) - s1.V(155) - s2.V(185) + s2.V(155));
        case 5007:
            return sign(s1.V(446) - s2.V(446));
        case 5008:
            return ratio(s1.V(185) - s1.V(155), s1.V(185), s2.V(185) - s2.V(155), s2.V(185));
        case 5009: {
            // Read once per pair, so both accounts are measured by the same numerator, tag 1503 or
            // the NAV.
            const bool ne = netEquityMargin();
            return ratio(ne ? s1.V(1503) : s1.NAV(), s1.V(604), ne ? s2.V(1503) : s2.NAV(),
                         s2.V(604));
        }
        case 5010:
            return sign(s1.V(445) - s2.V(445));
        case 5011:
            return sign(a1->CutLossStatus - a2->CutLossStatus);
        case 5012: {
            const int r = text(a1->CutLossTime, a2->CutLossTime);
            return r ? r : sign(a1->CutLossValue - a2->CutLossValue);
        }
        case 5013:
            return text(a1->DisplayAcctStatus(), a2->DisplayAcctStatus());
        case 5014:
            return text(a1->Online ? QStringLiteral("1") : QStringLiteral("0"),
                        a2->Online ? QStringLiteral("1") : QStringLiteral("0"));
        case 5015:
            return CompareMessageTimes(a1->RiskNotifyMsgTime, a2->RiskNotifyMsgTime);
        case 5017:
            return sign(int(a1->IsMarginFreezeAcct) - int(a2->IsMarginFreezeAcct));
        case 5018:
            return textNoCase(a1->AcctMarginClass, a2->AcctMarginClass);
        case 5019:
            return textNoCase(DayTradeText(a1), DayTradeText(a2));
        case 5020:
            return sign(a1->CreditLimit2 - a2->CreditLimit2);
        case 5022:
            return sign(a1->MaxMargin - a2->MaxMargin);
        // std::min(cash, 0) keeps only a debit: cash of -250 becomes 250, cash of 80 becomes 0.
        // The factor 100 is on both sides and does not affect the order.
        case 5025:
            return ratio(std::fabs(std::min(s1.cash(), 0.0)) * 100, s1.V(997),
                         std::fabs(std::min(s2.cash(), 0.0)) * 100, s2.V(997), true);
        case 5026:
            return sign(std::min(s1.V(996), 0.0) - std::min(s2.V(996), 0.0));
        case 5027:
            return sign(std::min(s1.cash(), 0.0) - std::min(s2.cash(), 0.0));
        case 5028:
            return ratio(std::fabs(std::min(s1.cash(), 0.0)), s1.MV(),
                         std::fabs(std::min(s2.cash(), 0.0)), s2.MV());
        case 5030:
            return sign(s1.cash() + s1.MV() - s2.cash() - s2.MV());
        case 5031:
            return sign(a1->FloatingRatio - a2->FloatingRatio);
        // The debit is the divisor here, so an account without one has no ratio and sorts before
        // those that have.
        case 5032:
            return ratio(s1.MV(), std::fabs(std::min(s1.cash(), 0.0)), s2.MV(),
                         std::fabs(std::min(s2.cash(), 0.0)));
        case 5033:
            return sign(s1.V(999) - s2.V(999));
        case 5034:
            return sign(s1.V(980) - s2.V(980));
        case 5035:
            return sign(s1.V(981) - s2.V(981));
        case 5036:
            return sign(a1->Attr449Sum - a2->Attr449Sum);
        case 6001:
            return sign(s1.V(895) - s1.V(894) - s2.V(895) + s2.V(894));
        default:
            return 0;
    }
}

}  // namespace

int CompareAccounts(TAccount* a1, TAccount* a2) {
    if (!a1 || !a2)
        return 0;
    // Both lists must be filled, otherwise one account's total would be set against the other's
    // own figures. Where the record is null, Side falls back to the account.
    const bool records = !a1->CurrencyList.IsEmpty() && !a2->CurrencyList.IsEmpty();
    const Side s1{a1, records ? a1->CurrencyList.Get(QStringLiteral("TOTAL")) : nullptr};
    const Side s2{a2, records ? a2->CurrencyList.Get(QStringLiteral("TOTAL")) : nullptr};
    for (const QString& column : GOrderColumns())
        if (const int r = compareAccountColumn(column.toInt(), s1, s2))
            return r;
    return 0;
}

// loan, marginCall and nav are passed beside the records because summed figures cannot replace
// them: accounts with cash of -100 and 300 sum to 200, and clamping that at 0 would lose the debit
// of the first.
int CompareGroupRecords(const TMultiCurrencyData& r1, const QString& key1, double loan1,
                        double marginCall1, double nav1, const TMultiCurrencyData& r2,
                        const QString& key2, double loan2, double marginCall2, double nav2) {
    const auto V1 = [&](int tag) { return CurrencyAmountOf(r1, tag); };
    const auto V2 = [&](int tag) { return CurrencyAmountOf(r2, tag); };
    // A group's NAV is the sum of its accounts' own, as its row shows it (nav1, nav2).
    for (const QString& column : GOrderColumns()) {
        const int id = column.toInt();
        int r = 0;
        switch (id) {
            case 10:
            case 13:
                r = text(key1, key2);
                break;
            case 1:
                r = sign(nav1 - nav2);
                break;
            case 998:
                r = sign(r1.MarketValue - r2.MarketValue);
                break;
            case 999:
                r = sign(r1.CashBalance - r2.CashBalance);
                break;
            case 5026:
                r = sign(marginCall1 - marginCall2);
                break;
            case 5027:
                r = sign(loan1 - loan2);
                break;
            case 5006:
                r = sign(V1(185) - V1(155) - V2(185) + V2(155));
                break;
            case 5007:
                r = sign(V1(446) - V2(446));
                break;
            case 5010:
                r = sign(V1(445) - V2(445));
                break;
            case 5030:
                r = sign(r1.CashBalance + r1.MarketValue - r2.CashBalance - r2.MarketValue);
                break;
            case 6001:
                r = sign(V1(895) - V1(894) - V2(895) + V2(894));
                break;
            case 200:
                r = ratio(r1.CashBalance, r1.MarketValue, r2.CashBalance, r2.MarketValue);
                break;
            case 5001:
                r = usage(V1(997), r1.CashBalance, V2(997), r2.CashBalance);
                break;
            case 5008:
                r = ratio(V1(185) - V1(155), V1(185), V2(185) - V2(155), V2(185));
                break;
            case 5009:
                r = ratio(nav1, V1(604), nav2, V2(604));
                break;
            case 5025:
                r = ratio(std::fabs(std::min(r1.CashBalance, 0.0)), V1(997),
                          std::fabs(std::min(r2.CashBalance, 0.0)), V2(997), true);
                break;
            case 5028:
                r = ratio(std::fabs(std::min(r1.CashBalance, 0.0)), r1.MarketValue,
                          std::fabs(std::min(r2.CashBalance, 0.0)), r2.MarketValue);
                break;
            case 5032:
                r = ratio(r1.MarketValue, std::fabs(std::min(r1.CashBalance, 0.0)),
                          r2.MarketValue, std::fabs(std::min(r2.CashBalance, 0.0)));
                break;
            case 155: case 156: case 185: case 186: case 449: case 467: case 468: case 604:
            case 606: case 607: case 613: case 996: case 997: case 1120: case 1205: case 1502:
            case 1503: case 5033: case 5034: case 5035:
                // Columns 5033 to 5035 are swapped for their tags 999, 980 and 981; the other ids
                // of this case are their own tags. Both rows need the same mapping.
                r = sign(V1(id == 5033 ? 999 : id == 5034 ? 980 : id == 5035 ? 981 : id) -
                         V2(id == 5033 ? 999 : id == 5034 ? 980 : id == 5035 ? 981 : id));
                break;
            // Columns without a group figure, such as 5002, tie here and the next column is tried.
            default:
                r = 0;
        }
        if (r)
            return r;
    }
    return 0;
}

int CompareCellTexts(int id, QString t1, QString t2) {
    t1 = t1.trimmed();
    t2 = t2.trimmed();
    // Every figure column places by its number: a text order would put 999 after 1,000.
    static const QList<int> figures{1,    155,  156,  185,  186,  200,  449,  467,  468,
                                    604,  606,  607,  613,  996,  997,  998,  999,  1120,
                                    1205, 1502, 1503, 5001, 5006, 5007, 5008, 5009, 5010,
                                    5020, 5022, 6001};
    const bool numeric = figures.contains(id) || (id >= 5025 && id <= 5036);
    if (!numeric)
        return text(t1, t2);
    // An empty cell is the smaller. It is settled before the conversion, which would read it as 0
    // and place it among the figures.
    if (t1.isEmpty() || t2.isEmpty())
        return t1.isEmpty() ? (t2.isEmpty() ? 0 : -1) : 1;
    // "1,250.5 %" loses its comma, then the "%", and the last trim leaves "1250.5". Everything up
    // to the first ">" is dropped too.
    const auto clean = [](QString t) {
        t.remove(u',');
        t = t.trimmed();
        if (const qsizetype gt = t.indexOf(u'>'); gt >= 0)
            t = t.mid(gt + 1);
        if (t.endsWith(u'%'))
            t.chop(1);
        return t.trimmed();
    };
    t1 = clean(t1);
    t2 = clean(t2);
    const bool na1 = t1 == QLatin1String("N/A"), na2 = t2 == QLatin1String("N/A");
    if (na1 || na2)
        return na1 && na2 ? 0 : na2 ? 1 : -1;
    return sign(t1.toDouble() - t2.toDouble());
}

// The date is the second part of the text but is compared first, so 23:00:00 of one day comes
// before 08:00:00 of the next. Plain text order is enough because both parts are zero-padded with
// the largest unit in front. A text without a blank has an empty date and sorts before dated ones.
int CompareMessageTimes(const QString& a, const QString& b) {
    if (a.isEmpty() || b.isEmpty())
        return a.isEmpty() ? (b.isEmpty() ? 0 : -1) : 1;
    const auto split = [](const QString& t) {
        const qsizetype blank = t.indexOf(u' ');
        return blank < 0 ? qMakePair(t, QString()) : qMakePair(t.left(blank), t.mid(blank + 1));
    };
    const auto [timeA, dateA] = split(a);
    const auto [timeB, dateB] = split(b);
    const int r = text(dateA, dateB);
    return r ? r : text(timeA, timeB);
}

// The account is read without a check, so it must not be null. As column 5019 sorts by this text,
// the empty one comes first, then "No", then "Yes".
QString DayTradeText(const TAccount* a) {
    const int ratio = a->DayTradeMarginRatio();
    return ratio == -1 ? QStringLiteral("No") : ratio == 0 ? QStringLiteral("Yes") : QString();
}

// No line end is added, and an empty list gives an empty string.
QString ExportCsvLine(const QStringList& cells) {
    QString out;
    qsizetype size = 0;
    for (const QString& c : cells)
        size += c.size() + 4;
    // The four extra characters per cell are two quotes, the tab and the comma. Doubled quotes are
    // not counted; the string grows for them when needed.
    out.reserve(size);
    for (qsizetype i = 0; i < cells.size(); ++i) {
        if (i)
            out += u',';
        out += u'"';
        out += u'\t';
        const QString& cell = cells.at(i);
        if (cell.contains(u'"'))
            out += QString(cell).replace(u'"', QLatin1String("\"\""));
        else
            out += cell;
        out += u'"';
    }
    return out;
}

}  // namespace MarginMonOrder
