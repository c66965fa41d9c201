#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <vector>

// The figures and file lines of post-trade allocation that the views act on: how ticked block
// trades are split over client accounts, the lot rounding of a ratio, the average-price band,
// the raw-trade and ratio import lines and the busy-item message of the lock pass. Kept here,
// apart from any view, so every view and the tests read one routine.
namespace PTAAllocation {

// Every quantity comparison of the split allows this much.
constexpr double kEpsilon = 1e-7;

// One piece of the split: `quantity` of trade `trade` goes to account `account` (indexes
// into the lists given to SplitTrades).
struct Take {
    int account = 0;
    int trade = 0;
    double quantity = 0;
};

// Fills the accounts in order, each taking whole trades or parts of trades (in trade order)
// until its target is met; the next account starts where the last one stopped. Accounts with
// a target below kEpsilon take nothing; trades left over stay unallocated and an account
// still short when the trades run out keeps its shortfall.
std::vector<Take> SplitTrades(const std::vector<double>& tradeQuantities,
                              const std::vector<double>& targets);

// The quantity a ratio of the total gives, cut to whole lots (toward zero). A lot size of 0
// or less counts as 1, so the quantity is then only cut to a whole number.
qint64 LotRoundedQuantity(double ratio, double total, int lotSize);

// The band of the average price around the initial one, from the profile text "lower,upper"
// (fractions of the price). A fraction at or below kEpsilon means no bound on that side; a
// text that is not two numbers leaves both fractions 0.
struct Band {
    double lower = 0, upper = 0;
    static Band Parse(const QString& text);
    bool Contains(double price, double initial) const;
};

// One raw trade of an import file.
struct RawTrade {
    QString tradeNo, symbol;
    qint64 quantity = 0;
    double price = 0;
    int side = 0;  // 1 sell, else buy
    QString user, account, exchange, source, reference;
    QDateTime exeTime;  // invalid when the line has none or it does not convert
    QString exeTimeField;
};

enum class RawTradeResult { Imported, TooFewFields, BadNumber };

// The fields of one line: blanks never split a field, commas do, double quotes group.
QStringList SplitRawTradeLine(const QString& line);
// The trade of a line's fields. Fewer than ten fields, or a quantity that is not a whole
// number or a price that is not a number, reject the line: a trade booked at a quantity or
// price nobody wrote would be allocated and booked as if it were real.
RawTradeResult ParseRawTrade(const QStringList& fields, RawTrade& trade);

// One line of an account-ratio file ("account,ratio"; commas or blanks separate, quotes
// group): false when it has no account or the ratio is not a number.
bool ParseRatioLine(const QString& line, QString& account, double& ratio);

// The refused items of a lock pass: names joined by ",", four to a line, lines joined by
// CR LF.
QString LockFailureText(const QStringList& names);

// A text field of an export line, in double quotes with inner quotes doubled, so an account
// or symbol holding a comma stays one field.
QString CsvText(const QString& text);

}  // namespace PTAAllocation
