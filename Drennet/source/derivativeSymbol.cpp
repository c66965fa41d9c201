/*
 * Splits futures and options symbols into year, month, strike and side, and sorts lists of such
 * symbols. Both decoders offer the symbol to GOnGetDerivativeSymbol first and fall back to reading
 * fixed positions counted from the end of the text. Sorting builds a SortKey for each of the two
 * compared items from the same positions. Decoding and sorting both turn the year digit into a
 * full year through ExpandYearDigit, which depends on the program clock.
 */
#include "derivativeSymbol.h"

#include "rtClock.h"

#include <QDateTime>

#include <algorithm>
#include <numeric>
#include <vector>

TGetDerivativeSymbol GOnGetDerivativeSymbol;

namespace {

// The pattern is a W third from the end followed by 0 to 3, the tens digit of a day; the last
// character is not looked at. ABC20000C5W12 is weekly, ABC20000C5 is not.
bool isWeekly(const QString& s) {
    return s.size() >= 3 && s.at(s.size() - 3) == u'W' && s.at(s.size() - 2) >= u'0' &&
           s.at(s.size() - 2) <= u'3';
}

// "A" to "L" are the calls of January to December, "M" to "X" the puts.
quint16 optionMonth(QChar letter) {
    // C gives 3 for a March call and O gives 3 for a March put. Other characters, Y and Z
    // included, give 0.
    const ushort c = letter.toUpper().unicode();
    if (c >= 'A' && c <= 'L')
        return quint16(c - 'A' + 1);
    if (c >= 'M' && c <= 'X')
        return quint16(c - 'M' + 1);
    return 0;
}

quint16 futureMonth(QChar letter) {
    static const QString letters = QStringLiteral("FGHJKMNQUVXZ");
    // The position in the string is the month less one: H is at 2 and gives 3, Z is at 11 and
    // gives 12.
    const int at = letters.indexOf(letter.toUpper());
    return at < 0 ? 0 : quint16(at + 1);
}

QChar charFromEnd(const QString& s, int n) {
    return s.size() >= n ? s.at(s.size() - n) : QChar();
}

// The number of a strike text, 0 when it is not one.
double strikeOf(const QString& text) {
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok ? v : 0;
}

struct SortKey {
    bool weekly = false;
    bool slash = false;
    QString year;
    QString month;
    bool hasStrike = false;
    double strike = 0;
    QString text;
};

SortKey sortKeyOf(const QString& item) {
    // Takes the series code to be three characters long. In ABC20000C5 the year digit is 5, the
    // month letter C, and the strike the 10 - 5 = 5 characters from position 3, 20000. A weekly
    // symbol has three more characters at its end, hence 8 in place of 5.
    SortKey k;
    k.text = item.toUpper();
    const QString& a = k.text;
    k.weekly = isWeekly(a);
    k.slash = a.contains(u'/');
    if (k.slash) {
        // A spread is ranked by its first leg, the part before the slash.
        const QString p = a.left(a.indexOf(u'/'));
        k.year = ExpandYearDigit(QString(charFromEnd(p, 1)).trimmed());
        k.month = QString(charFromEnd(p, 2)).trimmed();
        if (p.size() > 5) {
            k.hasStrike = true;
            k.strike = strikeOf(p.mid(3, p.size() - 5));
        }
    } else if (k.weekly) {
        k.year = ExpandYearDigit(QString(charFromEnd(a, 4)).trimmed());
        k.month = QString(charFromEnd(a, 5)).trimmed();
        if (a.size() > 8) {
            k.hasStrike = true;
            k.strike = strikeOf(a.mid(3, a.size() - 8));
        }
    } else {
        k.year = ExpandYearDigit(QString(charFromEnd(a, 1)).trimmed());
        k.month = QString(charFromEnd(a, 2)).trimmed();
        if (a.size() > 5) {
            k.hasStrike = true;
            k.strike = strikeOf(a.mid(3, a.size() - 5));
        }
    }
    return k;
}

int sign(int v) {
    return v < 0 ? -1 : v > 0 ? 1 : 0;
}

// The year of the program clock. An option list of thousands of symbols asks for it once a
// second instead of converting the local time for every symbol; a clock under test control
// is read every time, as it may be set anywhere.
int clockYear() {
    if (rt::Clock::isFrozen())
        return rt::Clock::now().date().year();
    static qint64 validUntil = 0;
    static int year = 0;
    const qint64 tick = rt::Clock::tickCount();
    if (year == 0 || tick >= validUntil) {
        year = rt::Clock::now().date().year();
        validUntil = tick + 1000;
    }
    return year;
}

}  // namespace

QString ExpandYearDigit(const QString& digit) {
    if (digit.isEmpty())
        return QString();
    // The year comes from the program clock in four digits, whatever date format the
    // process uses elsewhere.
    QString year = QString::number(clockYear()).rightJustified(4, u'0');
    const int lastDigit = year.right(1).toInt();
    year[3] = digit.at(0);
    bool ok = false;
    const int d = digit.toInt(&ok);
    // With the clock in 2025, digit 7 gives 2027, while 3 first gives 2023 and then, being below
    // 5, 2033. A character that is no digit leaves a text such as 202X, which the decoders' toInt
    // turns into year 0.
    if (ok && d < lastDigit)
        year = QString::number(year.toInt() + 10);
    return year;
}

void ProcessGetOptionSymbol(const QString& series, const QString& symbol, bool& actionFlag,
                            quint16& Year, quint16& month, double& strike,
                            QString& WeeklyOptionExp) {
    Year = 0;
    month = 0;
    strike = 0;
    WeeklyOptionExp.clear();
    if (symbol.isEmpty())
        return;
    if (GOnGetDerivativeSymbol &&
        GOnGetDerivativeSymbol(3, series, symbol, actionFlag, Year, month, strike,
                               WeeklyOptionExp))
        return;
    const bool weekly = isWeekly(symbol);
    // The series is cut off by its length alone. With series ABC, ABC20000O5W12 leaves 20000O5W12:
    // year digit 5, letter O for a March put, strike 20000 and WeeklyOptionExp W12.
    const QString s = symbol.mid(series.size());
    QChar yearDigit, letter;
    QString strikeText;
    if (weekly) {
        yearDigit = charFromEnd(s, 4);
        letter = charFromEnd(s, 5);
        strikeText = s.left(qMax(0, s.size() - 5));
        WeeklyOptionExp = s.right(3);
    } else {
        yearDigit = charFromEnd(s, 1);
        letter = charFromEnd(s, 2);
        strikeText = s.left(qMax(0, s.size() - 2));
    }
    const ushort l = letter.unicode();
    actionFlag = l >= 'A' && l <= 'L';
    month = optionMonth(letter);
    Year = quint16(ExpandYearDigit(yearDigit.isNull() ? QString() : QString(yearDigit)).toInt());
    strike = strikeOf(strikeText);
}

void ProcessGetFutureSymbol(const QString& series, const QString& symbol, quint16& Year,
                            quint16& month) {
    Year = 0;
    month = 0;
    if (symbol.isEmpty())
        return;
    if (GOnGetDerivativeSymbol) {
        bool call = false;
        double strike = 0;
        QString weekly;
        if (GOnGetDerivativeSymbol(2, series, symbol, call, Year, month, strike, weekly))
            return;
    }
    const QString s = symbol.mid(series.size());
    month = futureMonth(charFromEnd(s, 2));
    const QChar digit = charFromEnd(s, 1);
    Year = quint16(ExpandYearDigit(digit.isNull() ? QString() : QString(digit)).toInt());
}

int StringListCompare(const QStringList& list, int index1, int index2) {
    const SortKey a = sortKeyOf(list.at(index1)), b = sortKeyOf(list.at(index2));
    // Weeklies go after the other symbols and, within each group, spreads after single series.
    // Months compare by letter, so in one year the calls, A to L, come before the puts, M to X.
    if (a.weekly != b.weekly)
        return a.weekly ? 1 : -1;
    if (a.slash != b.slash)
        return a.slash ? 1 : -1;
    if (int c = sign(a.year.compare(b.year)))
        return c;
    if (int c = sign(a.month.compare(b.month)))
        return c;
    if (a.hasStrike && b.hasStrike) {
        if (a.weekly && b.weekly)
            if (int c = sign(a.text.right(3).compare(b.text.right(3))))
                return c;
        if (a.strike != b.strike)
            return a.strike > b.strike ? 1 : -1;
    }
    return sign(a.text.compare(b.text));
}

int StringListCompareByStr(const QStringList& list, int index1, int index2) {
    const QString a = list.at(index1).toUpper(), b = list.at(index2).toUpper();
    const bool sa = a.contains(u'/'), sb = b.contains(u'/');
    if (sa != sb)
        return sa ? 1 : -1;
    return sign(a.compare(b));
}

void CustomSortList(QStringList& list,
                    const std::function<int(const QStringList&, int, int)>& compare) {
    // The comparisons take positions in the list, so positions are sorted while the list itself
    // stays unchanged, and the ordered copy replaces it at the end.
    std::vector<int> order(list.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return compare(list, a, b) < 0; });
    QStringList sorted;
    sorted.reserve(list.size());
    for (int i : order)
        sorted << list[i];
    list = sorted;
}
