#pragma once

#include "AcctInfoFormula.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

class TAccount;
class TMultiCurrencyData;

// One row of the account summary: an account attribute (or a view-defined figure) with its
// label; align 1 for text rows, 0 for amounts.
struct TSummaryColumn {
    int id = 0;
    QString token;
    QString label;
    int align = 0;
};

// The summary rows a configuration text of tokens names, in text order; unknown tokens are
// skipped (tokens are case-sensitive).
QList<TSummaryColumn> ParseSummaryColumns(const QString& commaText);
// The column of a token or of an id; id 0 / empty token when there is none.
TSummaryColumn SummaryColumnOfToken(const QString& token);
TSummaryColumn SummaryColumnOfId(int id);
// The place of the first row of a token in rows; -1 when none has it. The shown caption is
// the user's language, so whoever looks for a figure goes by the token.
int SummaryRowOfToken(const QList<TSummaryColumn>& rows, const QString& token);
// The built-in set used when the configuration names none.
QString DefaultSummaryColumnText(bool iMode);
// The long label a row's hint starts with (empty when the row has none).
QString SummaryHintOf(int id);

// A row's hint: its long label, then "=" and the formula of its token when there is one.
QString SummaryHintWithFormula(int id, const QString& longLabel, const QHash<QString, QString>& formulas);

// What one summary pass reads: the account whose amounts are shown (divided by rate), or
// the currency row when the display is per currency.
struct TSummaryContext {
    TAccount* account = nullptr;
    const TMultiCurrencyData* row = nullptr;
    bool perCurrency = false;
    double rate = 1.0;
    // False while the chosen currency's rate has not come: its amounts cannot be known and
    // show "N/A", not the base currency's figure under its name.
    bool rateKnown = true;
    bool aggregated = false;
    bool netEquityMargin = false;
};

// The value text of one summary row (Name, UserID and Period rows are the view's own).
QString SummaryValueText(int id, const TSummaryContext& context);

// Whether the cash balance falls short of the margin the mode names (0 initial, 1
// maintenance, any other none) by the warning factor.
bool IsInsufficientMargin(double cash, double initialMargin, double maintenanceMargin, int mode,
                          double factor);

// NAV and the margin level hold the holdings at their price, and a price move comes with no
// account event: a summary that shows either calls `follow` every second while it is visible.
void FollowMarketEverySecond(QWidget* view, std::function<void()> follow);
