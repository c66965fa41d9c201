/*
 * Turns colours, grid widths, column layouts and yes/no flags into the short texts kept in saved
 * layouts and back, handing widths and symbol padding on to shared helpers.
 */
#include "GlobeProfile.h"

#include "AccountModel.h"
#include "StringAlignGridTool.h"
#include "UserProfile.h"
#include "colList.h"
#include "zubFormat.h"

#include "rtSysUtils.h"

namespace {

const QString kEntryEnd = QStringLiteral("~e~");
constexpr QChar kFieldSep = QChar(96);

}  // namespace

// The unsigned cast and the zero fill keep the text at eight digits: 255 becomes $000000ff.
QString ColToStr(rt::TColor colour) {
    return QStringLiteral("$") + QStringLiteral("%1").arg(quint32(colour), 8, 16, QLatin1Char('0'));
}

bool colWidthToString(const rt::TStringGrid& grid, QString& text) {
    return ColWidthToString(grid, text);
}

bool colWidthFromString(rt::TStringGrid& grid, const QString& text, QString& error) {
    return ColWidthFromString(grid, text, error);
}

// Empty text gives an empty list, not nullptr, and a last column without its end mark is still
// read.
std::unique_ptr<TcolList> colListFromStr(const QString& text) {
    auto list = std::make_unique<TcolList>();
    int from = 0;
    while (from < text.size()) {
        int end = text.indexOf(kEntryEnd, from);
        if (end < 0)
            end = text.size();
        const QStringList fields = text.mid(from, end - from).split(kFieldSep);
        from = end + kEntryEnd.size();
        int attr = 0;
        // A missing field reads as empty text, so a column with a caption alone also ends here,
        // and the columns read before it are dropped.
        if (!rt::TryStrToInt(fields.value(1), attr))
            return nullptr;
        Tcolinfo defaults;
        int alignment = defaults.alignment;
        int value = 0;
        // An alignment outside 0 to 2, say 7, keeps the default.
        if (rt::TryStrToInt(fields.value(2), value) && value >= 0 && value <= 2)
            alignment = value;
        int width = defaults.width;
        if (rt::TryStrToInt(fields.value(3), value))
            width = value;
        list->AddColumn(attr, fields.value(0), alignment, width, -1, csNormal);
    }
    return list;
}

QString colListToStr(const TcolList& list) {
    QString text;
    for (int i = 0; i < list.getCount(); ++i) {
        const PColinfo column = list.getColInfo(i);
        // Anything but 0 and 2 is written as 1, which stays in the range colListFromStr accepts.
        const int alignment = column->alignment == 0 ? 0 : (column->alignment == 2 ? 2 : 1);
        text += column->showLabel + kFieldSep + QString::number(column->attr) + kFieldSep +
                QString::number(alignment) + kFieldSep + QString::number(column->width) + kEntryEnd;
    }
    return text;
}

// Only the first character counts; empty text is false.
bool strToBool(const QString& text) {
    return text.startsWith(u'Y') || text.startsWith(u'y');
}

QString boolToStr(bool value) {
    return value ? QStringLiteral("y") : QStringLiteral("n");
}

void GetValidSymbol(const QString& symbol, QString& valid) {
    valid = Convertsymbol(symbol);
}

QString GetValidSymbol(const QString& symbol) {
    return Convertsymbol(symbol);
}
