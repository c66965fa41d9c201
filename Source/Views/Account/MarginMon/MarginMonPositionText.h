#pragma once

#include <QString>
#include <QVector>

class TPortfolioClass;

// The position cell of the margin monitor: an account's positions as lines of one cell,
// either summed by underlying or one line per position (and side, where positions are
// margined by side).
namespace MarginMonPositionText {

struct TPosition {
    QString Symbol, Underlying;
    int ProductType = 1;
    int OptionKind = 0;         // 1 call, 2 put, 0 unknown
    bool MarginMethod = false;  // split into long and short
    double Net = 0;
    double Long = 0;
    double Short = 0;  // negative: the short side's quantity
    double PendingBuy = 0, PendingSell = 0;
    double LongF = 0, LongG = 0, ShortF = 0, ShortG = 0;
};

struct TWidths {
    int Symbol = 6, Qty = 5, Pending = 5;
};
// "a,b,c" of the setting; an entry that is not an integer keeps its default.
TWidths ReadWidths(const QString& setting);

QString SummaryText(const QVector<TPosition>& positions);
QString DetailText(const QVector<TPosition>& positions, bool changeUIA, const TWidths& widths);

// The positions of a portfolio as the texts read them; the account decides the split by side.
QVector<TPosition> FromPortfolio(TPortfolioClass* portfolio, const QString& marginAccount);

}  // namespace MarginMonPositionText
