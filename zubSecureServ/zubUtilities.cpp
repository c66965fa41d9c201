#include "zubUtilities.h"

#include "rtCodePage.h"
#include "rtException.h"
#include "rtStringList.h"

#include <QFile>

#include <cmath>
#include <ctime>

bool isDigit(const QString& text) {
    const QString s = rt::Trim(text);
    if (s.isEmpty())
        return false;
    bool dot = false;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            continue;
        if (i == 0 && (c == QLatin1Char('+') || c == QLatin1Char('-')))
            continue;
        if (c == QLatin1Char('.') && !dot) {
            dot = true;
            continue;
        }
        return false;
    }
    return true;
}

namespace {

void appendToFile(const QString& fileName, const QByteArray& bytes) {
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        throw rt::Exception(
            QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
    if (file.write(bytes) != bytes.size())
        throw rt::Exception(
            QStringLiteral("Cannot write file \"%1\". %2").arg(fileName, file.errorString()));
}

// Reading stops at the first position that is not a full-width space pair or a blank.
bool isBlank(QChar c) {
    return c.unicode() <= ' ';
}

}  // namespace

void DumpToFile(const QString& fileName, const QString& text, bool lineEnd) {
    QByteArray bytes = rt::stringToAnsi(text);
    if (lineEnd)
        bytes += "\r\n";
    appendToFile(fileName, bytes);
}

void DumpToBinaryFile(const QString& fileName, const QString& text) {
    appendToFile(fileName, text.toUtf8());
}

bool IsAnsiDelimiter(const QString& delimiters, const QString& text, int position) {
    if (position < 1 || position > text.size())
        return false;
    return delimiters.contains(text.at(position - 1));
}

bool isChineseSpace(const QString& text, int position) {
    if (position < 1 || position >= text.size())
        return false;
    return text.at(position - 1) == QChar(0xA1) && text.at(position) == QLatin1Char('@');
}

QString TrimChineseChar(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end) {
        if (isBlank(text.at(begin))) {
            ++begin;
        } else if (end - begin >= 2 && isChineseSpace(text, int(begin + 1))) {
            begin += 2;
        } else {
            break;
        }
    }
    while (end > begin) {
        if (isBlank(text.at(end - 1))) {
            --end;
        } else if (end - begin >= 2 && isChineseSpace(text, int(end - 1))) {
            end -= 2;
        } else {
            break;
        }
    }
    return text.mid(begin, end - begin);
}

QString FormatSymbol(const QString& text, int width) {
    int value = 0;
    if (!rt::TryStrToInt(text, value))
        return text;
    return QString::number(value).rightJustified(width, QLatin1Char('0'));
}

QString FormatVolume(int volume) {
    if (volume <= 0)
        return QString();
    const int e = int(std::floor(std::log10(double(volume))));
    if (e <= 3)
        return QString::number(volume);
    double d;
    QString letter;
    if (e <= 5) {
        d = volume / 1000.0;
        letter = QStringLiteral("K");
    } else if (e <= 8) {
        d = volume / 1000000.0;
        letter = QStringLiteral("M");
    } else {
        d = volume / 1000000000.0;
        letter = QStringLiteral("B");
    }
    if (d < 10)
        return rt::FormatFloat(QStringLiteral("0.0"), d) + letter;
    return QString::number(rt::Round(d)) + letter;
}

rt::TDateTime ParseDate(const QString& text) {
    QString s = text;
    s.replace(QLatin1Char('/'), QLatin1Char(','));
    s.replace(QLatin1Char('-'), QLatin1Char(','));
    const QStringList parts = rt::splitCommaText(s);
    if (parts.size() < 2 || parts.size() > 3)
        return 0;
    int n[3] = {0, 0, 0};
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (!rt::TryStrToInt(parts.at(i), n[i]))
            return 0;
    }
    if (parts.size() == 2) {
        if (n[0] > 12 || n[1] > 31)
            return 0;
        int year, month, day;
        rt::DecodeDate(rt::Date(), year, month, day);
        return rt::EncodeDate(year, n[0], n[1]);
    }
    const int a = n[0], b = n[1], c = n[2];
    const auto yearLike = [](int v) { return v > 1000 || v < 100; };
    if (yearLike(a) && b <= 12 && c <= 31)
        return rt::EncodeDate(a, b, c);
    if (yearLike(c) && a <= 12 && b <= 31)
        return rt::EncodeDate(c, a, b);
    if (yearLike(c) && b <= 12 && a <= 31)
        return rt::EncodeDate(c, b, a);
    return rt::EncodeDate(a, b, c);
}

int HexToInt(const QString& text) {
    static const QString digits = QStringLiteral("0123456789ABCDEF");
    quint32 result = 0;
    for (const QChar c : text.toUpper()) {
        const qsizetype v = digits.indexOf(c);
        if (v >= 0)
            result = result * 16 + quint32(v);
    }
    return int(result);
}

QString IntToHex2(int n) {
    return rt::IntToHex(n, 8);
}

QString ConvertStringToHex(const QString& text) {
    QString result;
    for (const QChar c : text) {
        QString piece = QString::number(c.unicode(), 16).toUpper();
        if (c.unicode() < 16)
            piece.prepend(QLatin1Char('0'));
        result += piece;
    }
    return result;
}

bool IsDoubleEqual(double a, double b) {
    return std::fabs(a - b) < 0.00000001;
}

int CompareDouble(double a, double b) {
    if (IsDoubleEqual(a, b))
        return 0;
    if (a > b)
        return 1;
    if (a < b)
        return -1;
    return 0;
}
