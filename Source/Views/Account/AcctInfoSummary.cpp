/*
 * Defines the vocabulary of account summary rows and computes the text each row shows. Configured
 * tokens are resolved through one table into columns, whose ids then select the calculation in
 * SummaryValueText. That function works either on one currency's row, in its own currency, or on
 * the whole account, with amounts divided by a rate. The insufficient margin test and a one-second
 * refresh timer for views stand apart from the table.
 */
#include "AcctInfoSummary.h"

#include "Account.h"
#include "AccountModel.h"
#include "Formatter.h"
#include "MarginFigures.h"
#include "PosMarginMethodMaster.h"

#include <QTimer>
#include <QWidget>

#include <cmath>

namespace {

struct SummaryVocabulary {
    const char* token;
    // Selects the case in SummaryValueText and, for many rows, is also the attribute number the
    // amount is read by.
    int id;
    // English caption, which AccountInfoRowCaption also uses as its key for resource texts.
    const char* label;
    // 1 for rows that show words, 0 for rows that show figures.
    int align;
    const char* hint;
};

// Tokens and ids are both unique, since lookups stop at the first match. Ids 200 to 299 must stay
// free, because the account information grid gives them to its period rows.
constexpr SummaryVocabulary kSummaryColumns[] = {
    {"ZUB_NAME", 21, "Name", 1, "Account Name"},
    {"ZUB_USER_ID", 13, "UserID", 1, "User ID"},
    {"ZUB_TRADE_LIMIT", 155, "TradeLimit", 0, "Available Trading Limit"},
    {"ZUB_CREDITLIMIT", 6016, "Credit Limit", 0, "Credit Limit"},
    {"ZUB_MAXMARGIN", 6017, "Max Margin", 0, "Max Margin"},
    // The server's P&L of the account is what its fills realised: the row says so beside P & L,
    // whose Total also counts what the holdings have not realised.
    {"ZUB_PL", 607, "Realized P&L", 0, "Realized Profit & Loss"},
    {"ZUB_BOD_TRADE_LIMIT", 185, "BODTradeLimit", 0, "Begin of Day Trading Limit"},
    {"ZUB_BOD_CASH_BALANCE", 186, "BODCashBal", 0, "Begin of Day Cash Balance"},
    {"ZUB_Net_Equity", 1503, "Net Equity", 0, "Net Equity"},
    {"ZUB_REQUIREDMARGIN", 604, "I.Margin", 0, "Initial Margin"},
    {"ZUB_MNTMARGIN", 606, "M.Margin", 0, "Maintenance Margin"},
    {"ZUB_MARGINCALL", 996, "Sur+/M.Call", 0, "Surplus/Margin Call"},
    {"ZUB_N_MARGINCALL", 6018, "Margin Call", 0, "Margin Call"},
    {"ZUB_FORTH_C_LIMIT", 196, "FCLimit", 0, "Forthcoming Limit"},
    {"ZUB_BOD_LOT_LIMIT", 195, "I.LotLimit", 0, "Initial Lot Limit"},
    {"ZUB_LOT_LIMIT", 194, "U.LotLimit", 0, "Used Lot Limit"},
    {"ZUB_NETAV", 1, "NAV", 0, "Net Asset Value"},
    {"ZUB_BOD_DAILY_TLIMIT", 432, "InitTransLimit", 0, "Initial Trans Limit"},
    {"ZUB_DAILY_TLIMIT", 431, "AvailTransLimit", 0, "Available Trans Limit"},
    {"ZUB_CASH_BALANCE", 156, "CashBal", 0, "Cash Balance"},
    {"ZUB_DEPOSIT_WITHDRAWAL", 483, "Voucher", 0, "Voucher"},
    {"ZUB_TotalInHKD", 2, "All", 0, "All amount"},
    {"ZUB_BOD_WEBTRADELIMIT", 467, "Initial Trading Limit (Internet)", 0,
     "Initial Trading Limit (Internet)"},
    {"ZUB_WEBTRADELIMIT", 468, "Trading Limit (Internet)", 0, "Trading Limit (Internet)"},
    {"ZUB_CUTLOSS", 445, "CutLossValue", 0, "CutLossValue"},
    {"ZUB_MARGIN_LEVEL", 31, "Margin Level", 0, "Margin Level"},
    {"ZUB_TOTAL_CHARGES", 1502, "Total Charges", 0, "Total Charges"},
    {"ZUB_STATUS", 20, "Period", 1, ""},
    {"ZUB_AGGREGATED", 1000, "Aggregated", 1, ""},
    {"ZUB_ONLINESTATUS", 5014, "Online Status", 1, ""},
    {"ZUB_BODUPDATETIME", 1005, "Data Sync Time", 1, ""},
    {"ZUB_MARGINCLASS", 6014, "Margin Class", 1, "Margin Class"},
    {"ZUB_DAYTRADEMARGIN", 6015, "Day Trade Margin", 1, "Day Trade Margin"},
    {"ZUB_InTerestAccurl", 1120, "Interest", 0, "Interest"},
    {"ZUB_WITHDRAWABLECASH_BAL", 700, "Available Cash", 0, "Available Cash"},
    {"ZUB_OPTIONVALUE", 6019, "Option Value", 0, "Option Value"},
    {"ZUB_MARGININGBASIS", 6020, "Margining Basis", 1, "Margining Basis"},
    {"ZUB_POSITIONISOLATION", 6021, "Position Isolation", 1, "Position Isolation"},
    {"ZUB_MARGINMETHOD", 6022, "Margin Basis/Method", 1, "Margin Basis/Method"},
};

TSummaryColumn summaryColumnOf(const SummaryVocabulary& v) {
    return {v.id, QString::fromLatin1(v.token), QString::fromLatin1(v.label), v.align};
}

QString summaryAmount(double value) {
    return TFormatter::FormatNumberPadded(2, false, value, 3);
}

bool summaryTiny(double value, double limit = 1e-6) {
    return std::fabs(value) < limit;
}

}  // namespace

// The match is exact and case-sensitive, which matters for mixed-case tokens such as
// ZUB_Net_Equity. A miss returns a column with an empty token, and that is what callers test for.
TSummaryColumn SummaryColumnOfToken(const QString& token) {
    for (const SummaryVocabulary& v : kSummaryColumns)
        if (token == QLatin1String(v.token))
            return summaryColumnOf(v);
    return {};
}

TSummaryColumn SummaryColumnOfId(int id) {
    for (const SummaryVocabulary& v : kSummaryColumns)
        if (v.id == id)
            return summaryColumnOf(v);
    return {};
}

// Gives the first matching index, or -1 when the token is not among the rows.
int SummaryRowOfToken(const QList<TSummaryColumn>& rows, const QString& token) {
    for (int r = 0; r < rows.size(); ++r)
        if (rows[r].token == token)
            return r;
    return -1;
}

// An unknown id and a row without a hint both give an empty string, so callers cannot tell them
// apart.
QString SummaryHintOf(int id) {
    for (const SummaryVocabulary& v : kSummaryColumns)
        if (v.id == id)
            return QString::fromLatin1(v.hint);
    return {};
}

// Formulas are keyed by token, not by id. For id 607 and a formula "X" under ZUB_PL, the long
// label "Realized Profit & Loss" becomes "Realized Profit & Loss=X"; without a formula the label
// comes back unchanged.
QString SummaryHintWithFormula(int id, const QString& longLabel, const QHash<QString, QString>& formulas) {
    const QString token = SummaryColumnOfId(id).token;
    const QString formula = token.isEmpty() ? QString() : formulas.value(token);
    return formula.isEmpty() ? longLabel : longLabel + QStringLiteral("=") + formula;
}

// Keeps the order of the text and does not remove duplicates. " ZUB_PL, ,FOO,ZUB_NAME" gives rows
// 607 and 21: the blank part and FOO match no token.
QList<TSummaryColumn> ParseSummaryColumns(const QString& commaText) {
    QList<TSummaryColumn> columns;
    for (const QString& token : commaText.split(u',', Qt::SkipEmptyParts)) {
        TSummaryColumn column = SummaryColumnOfToken(token.trimmed());
        if (!column.token.isEmpty())
            columns.append(column);
    }
    return columns;
}

QString DefaultSummaryColumnText(bool iMode) {
    // Both lists name the same rows; only the place of ZUB_USER_ID differs.
    if (iMode)
        return QStringLiteral(
            "ZUB_NAME,ZUB_TRADE_LIMIT,ZUB_PL,ZUB_BOD_TRADE_LIMIT,ZUB_DEPOSIT_WITHDRAWAL,"
            "ZUB_CASH_BALANCE,ZUB_BOD_CASH_BALANCE,ZUB_REQUIREDMARGIN,ZUB_MNTMARGIN,"
            "ZUB_MARGINCALL,ZUB_FORTH_C_LIMIT,ZUB_BOD_LOT_LIMIT,ZUB_LOT_LIMIT,ZUB_NETAV,"
            "ZUB_BOD_DAILY_TLIMIT,ZUB_DAILY_TLIMIT,ZUB_TotalInHKD,ZUB_USER_ID,ZUB_STATUS");
    return QStringLiteral(
        "ZUB_NAME,ZUB_USER_ID,ZUB_TRADE_LIMIT,ZUB_PL,ZUB_BOD_TRADE_LIMIT,ZUB_DEPOSIT_WITHDRAWAL,"
        "ZUB_CASH_BALANCE,ZUB_BOD_CASH_BALANCE,ZUB_REQUIREDMARGIN,ZUB_MNTMARGIN,ZUB_MARGINCALL,"
        "ZUB_FORTH_C_LIMIT,ZUB_BOD_LOT_LIMIT,ZUB_LOT_LIMIT,ZUB_NETAV,ZUB_BOD_DAILY_TLIMIT,"
        "ZUB_DAILY_TLIMIT,ZUB_TotalInHKD,ZUB_STATUS");
}

QString SummaryValueText(int id, const TSummaryContext& c) {
    static const QString na = QStringLiteral("N/A");
    TAccount* a = c.account;
    // Without an account the result is a null string, not "N/A".
    if (!a)
        return {};
    const TMultiCurrencyData* row = c.row;
    const double r = c.rate;
    // Converts a whole-account amount: 780 at a rate of 7.8 becomes 100. Amounts read per currency
    // are not divided.
    auto A = [&](int tag) { return AccountAmountOf(*a, tag) / r; };
    // Dereferences row, so each use must come after a check that the row exists; for most cases
    // the unknown test below is that check.
    auto C = [&](int tag) { return CurrencyAmountOf(*row, tag); };
    // A per-currency row that is missing, or an amount converted at a rate not yet come.
    const bool unknown = (c.perCurrency && !row) || (!c.perCurrency && !c.rateKnown);
    switch (id) {
        case 1:
            if (unknown)
                return na;
            {
                // Passing no row asks for the net asset value of the whole account. An absent
                // result is shown as "N/A", not as zero.
                const std::optional<double> nav =
                    MarginFigures::NetAssetValue(a, c.perCurrency ? row : nullptr);
                if (!nav)
                    return na;
                return summaryAmount(c.perCurrency ? *nav : *nav / r);
            }
        case 2:
            return {};
        case 31: {
            // The level is a ratio of two amounts in the same currency, so no rate is applied and
            // an unknown rate does not matter. Equity of 1500 against an initial margin of 1000
            // gives 150 percent.
            double im = a->RequiredMargin, eq = a->NetEquity;
            if (c.perCurrency) {
                if (!row)
                    im = eq = 0;
                else
                    im = C(604), eq = C(1503);
            }
            double level = 0;
            // Guards the division: with no initial margin the level stays 0. The equity is Net
            // Equity or the net asset value, depending on netEquityMargin.
            if (!summaryTiny(im, 1e-12))
                level = (c.netEquityMargin
                             ? eq
                             : MarginFigures::NetAssetValue(a, c.perCurrency ? row : nullptr)
                                   .value_or(0)) /
                        im * 100;
            // Trimming drops any padding so that the percent sign follows the digits directly.
            return TFormatter::FormatNumberPadded(2, true, level, 2).trimmed() + u'%';
        }
        case 155: case 156: case 185: case 186: case 194: case 604: case 606: case 607:
        case 700: case 996: case 1120: case 1502: case 1503: case 467: case 468:
            if (unknown)
                return na;
            // The id itself serves as the attribute number here, so a row can join this group only
            // if the two are equal.
            return summaryAmount(c.perCurrency ? C(id) : A(id));
        case 195:
            if (unknown)
                return na;
            // The whole-account figure comes from the account's own getter and not from attribute
            // 195; row 196 below works the same way.
            return summaryAmount(c.perCurrency ? C(195) : a->GetBodLotLimit() / r);
        case 196:
            if (unknown)
                return na;
            return summaryAmount(c.perCurrency ? C(196) : a->GetForthComeLimit() / r);
        case 431: case 432: case 445: {
            // Must precede the unknown test, which would turn this blank into "N/A" for a missing
            // currency row.
            if (c.perCurrency && !row)
                return {};
            if (unknown)
                return na;
            // Read unconverted so that the zero test does not depend on the rate; the division
            // follows only for an amount that is shown.
            const double v = c.perCurrency ? C(id) : AccountAmountOf(*a, id);
            if (summaryTiny(v))
                return na;
            return summaryAmount(c.perCurrency ? v : v / r);
        }
        case 483:
            if (unknown)
                return na;
            // The voucher figure is attribute 895 less attribute 894: 500 and 200 give 300.
            return summaryAmount(c.perCurrency ? C(895) - C(894) : (a->Attr895 - a->Attr894) / r);
        case 1000:
            // The switch state has a meaning only for a master account.
            if (!a->GetIsMasterAcct())
                return na;
            return c.aggregated ? QStringLiteral("ON") : QStringLiteral("OFF");
        case 1005:
            return a->BodUpdateTime.isEmpty() ? na : a->BodUpdateTime;
        case 5014:
            return a->Online ? QStringLiteral("Online") : QString();
        case 6014: {
            const QString cls = a->GetAcctMarginClass();
            return cls.isEmpty() ? na : cls;
        }
        case 6015: {
            const int status = a->GetAcctDayTradeStatus();
            // The status is inverted from what one might expect: -1 reads "No" and 0 reads "Yes".
            // Other values show nothing.
            return status == -1 ? QStringLiteral("No") : status == 0 ? QStringLiteral("Yes") : QString();
        }
        case 6016: case 6017:
            // Tests the rate directly instead of using unknown, because a per-currency view shows
            // "0" here even when its row is missing.
            if ((c.aggregated && a->GetIsMasterAcct()) || (!c.perCurrency && !c.rateKnown))
                return na;
            if (c.perCurrency)
                return QStringLiteral("0");
            return summaryAmount((id == 6016 ? a->GetCreditLimit2() : a->GetMaxMargin()) / r);
        case 6018: {
            if (!c.perCurrency && !c.rateKnown)
                return na;
            // Shows only the negative side of attribute 996: -250 is shown as an amount, while 250
            // gives "0.00". A missing currency row counts as 0.
            const double v = c.perCurrency ? (row ? C(996) : 0) : A(996);
            return v < 0 ? summaryAmount(v) : QStringLiteral("0.00");
        }
        case 6019:
            if (unknown)
                return na;
            // Option value is derived as net equity less cash balance, so 1200 and 1000 give 200.
            return summaryAmount(c.perCurrency ? C(1503) - C(156) : (a->NetEquity - a->CashBalance) / r);
        case 6020: {
            const QString text = a->Margin == 1 ? QStringLiteral("Net")
                                 : a->Margin == 2 ? QStringLiteral("Gross")
                                                  : QString();
            return text.isEmpty() ? na : text;
        }
        case 6021: case 6022: {
            // The instance can be null, and then both rows read "N/A".
            const TPosMarginMethodMaster* master = TPosMarginMethodMaster::GetInstance();
            if (!master)
                return na;
            return id == 6021 ? master->GetPosMethodTypeByAcct(a->AccountID)
                              : master->GetMarginMethoedTypByAcct(a->AccountID);
        }
        default:
            // Rows 13, 20 and 21 have no case and end here, which is why AccountInfoValueText
            // answers them before calling this function.
            return na;
    }
}

bool IsInsufficientMargin(double cash, double initialMargin, double maintenanceMargin, int mode,
                          double factor) {
    // Mode 0 tests against the initial margin and mode 1 against the maintenance margin. In other
    // modes the margin is 0, and only negative cash is insufficient.
    const double m = mode == 0 ? initialMargin : mode == 1 ? maintenanceMargin : 0;
    // Equivalent to cash below (factor - 1) times the margin. With factor 1.2 and margin 1000,
    // cash of 150 leaves -50 and is insufficient, while 250 leaves 50 and is enough.
    return cash + m - factor * m < 0;
}

void FollowMarketEverySecond(QWidget* view, std::function<void()> follow) {
    // The view is the timer's parent and the connection's context, so the timer and the callback
    // end with the view and need no stop call.
    auto* timer = new QTimer(view);
    timer->setInterval(1000);
    QObject::connect(timer, &QTimer::timeout, view, [view, follow = std::move(follow)] {
        // The timer keeps running while the view is hidden and only the call is skipped, so a view
        // shown again catches up at the next tick.
        if (view->isVisible())
            follow();
    });
    timer->start();
}
