#pragma once

#include "rtStringList.h"

#include <QList>
#include <QString>
#include <QStringList>

class TsubItem;
class TzubOrder;

// Turns an odd-lot board item (ODD<exchange><symbol>) into order records: attributes 200,
// 201, ... each hold one entry "side price quantity reference broker" until the first missing
// one. An entry that cannot be read whole is left out (and logged), so that no record of
// price 0 and quantity 0 is ever offered for booking.
class TOddLotParser {
public:
    TOddLotParser();

    // Appends one new record per readable entry of a live item (state 1); the caller owns
    // them. Anything else leaves the list as it was.
    QList<TzubOrder*>& FormatOddLot(const TsubItem* item, QList<TzubOrder*>& list) const;
    // The fields of a line: runs of blanks separate; a trailing blank gives an empty field.
    static QStringList StringToken(const QString& text, QChar separator);

    // The odd-lot flag word: order kind 3 with the odd-trade bit.
    static constexpr int kOddLotFlags = 0x20003;

private:
    rt::TStringList m_sides;  // B=0, A=1
};
