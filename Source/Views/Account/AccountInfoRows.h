#pragma once

#include "AcctInfoSummary.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class TAccount;

// The rows of the account information grid without its widgets: which rows a configuration
// names, which of the three sets an account shows, their captions and hints, the value text
// of each row and the margin warnings the values raise. The figures themselves come from the
// account summary (AcctInfoSummary), which the position-bearing account view shares.

// The period rows stand in for the "Period" row (20), one per trade market of the user.
constexpr int kAcctInfoPeriodFirst = 200;
constexpr int kAcctInfoPeriodLast = 299;
inline bool IsAcctInfoPeriodRow(int id) {
    return id >= kAcctInfoPeriodFirst && id <= kAcctInfoPeriodLast;
}

// What the captions depend on.
struct TAccountInfoCaptions {
    bool iMode = false;
    bool changeUIA = false;        // CLIENT APP "ChangeUIA": the alternate texts of the figures
    bool webTLForIMode = false;    // Preference "ShowWebTLForIMode"
    QString baseCurrency = QStringLiteral("HKD");
    int language = 1;
};

// A configured set: the rows of keyValue, or of defaultValue when it is empty, or of the
// built-in list of the mode when both are; unknown keys and empty entries are skipped.
QList<TSummaryColumn> AccountInfoConfiguredRows(const QString& keyValue, const QString& defaultValue, bool iMode);

// The kind an account shows: 1 (stock) for type "S" and 2 (futures) for type "F" when that
// current set has rows; 0 (default) otherwise and without an account.
int AccountInfoKindOf(const TAccount* account, const QList<TSummaryColumn> current[3]);

// The caption of a row id; empty for an id outside the catalogue.
QString AccountInfoRowCaption(int id, const TAccountInfoCaptions& captions);
// The caption of a row id as the grid shows it: row 2 names the base currency.
QString AccountInfoShownCaption(int id, const TAccountInfoCaptions& captions);
// The row id whose shown caption is text; 0 when none has it.
int AccountInfoRowOfCaption(const QString& text, const TAccountInfoCaptions& captions);

// The hint of every row id of the catalogue: its long text, then "=" and the formula of its
// key. tradeLimitFormula (CLIENT APP "IsAcctInfoShowTLFormula") fixes the trade limit's hint
// when the formulas have none for it; it names NAV when that row is displayed.
QHash<int, QString> AccountInfoRowHints(const TAccountInfoCaptions& captions,
                                        const QHash<QString, QString>& formulas, bool tradeLimitFormula,
                                        bool navDisplayed);

// The displayed rows of a current set: Name dropped without an account or a display name,
// Period replaced by one row per non-empty trade market (ids 200, 201, ...), each row
// captioned as shown.
QList<TSummaryColumn> AccountInfoDisplayedRows(const QList<TSummaryColumn>& current, const TAccount* account,
                                               const QStringList& tradeMarkets,
                                               const TAccountInfoCaptions& captions);

// The value text of one row of an account (period rows are not values: empty).
QString AccountInfoValueText(int id, TAccount& account, bool netEquityMargin);

// The number a value cell shows: its text without the thousands separators; 0 when the rest
// is no number.
double ParseDisplayedNumber(const QString& text);

// The colours the warnings put on the logo panel, the account panel and the grid.
enum class TAcctInfoColour { Normal, MarginCall, Insufficient };

// The margin warnings of one frame: the settings, the two flags and the last cash balance,
// I.Margin and M.Margin numbers shown.
struct TAccountInfoWarnings {
    bool marginCallWarn = false;      // Preference "MarginCallWarn"
    bool insufficientCheck = false;   // Preference "InsufficientMarginCheck"
    int mode = 0;                     // Preference "InsuffMarginCallWMode"
    double factor = 1.2;              // Preference "InsuffMarginCallWValue"
    bool marginCall = false;
    bool insufficient = false;
    double cash = 0, initialMargin = 0, maintenanceMargin = 0;

    // The colours after attribute 996 is shown; the flag is cleared only while the warning
    // is on, so turning the warning off keeps what it saw.
    TAcctInfoColour CheckMarginCall(double marginCall996);
    TAcctInfoColour CheckInsufficientMargin(double cashBalance, double iMargin, double mMargin);
    // The colours the flags call for, as a colour-scheme change re-applies them.
    TAcctInfoColour Current() const;
};

// One fill of the value column: the text of each displayed row (a null text for the period
// rows, which keep theirs), and the colours the last warning applied (none when no warning
// ran, as when a margin call is kept and no margin-call row is displayed).
struct TAccountInfoFill {
    QStringList texts;
    std::optional<TAcctInfoColour> colour;
};
TAccountInfoFill FillAccountInfoValues(const QList<TSummaryColumn>& rows, TAccount& account,
                                       bool netEquityMargin, TAccountInfoWarnings& warnings);
