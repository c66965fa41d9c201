/*
 * Writes string grids as HTML tables or CSV lines, shows finished HTML in the browser, and saves
 * and restores column widths as comma lists. The table functions append to the caller's lines
 * without clearing them, so a caption table and a grid can be put one after the other and handed
 * to HTMLStringToBrowser together. Cell texts are escaped at the point where they enter a line.
 * Both grid kinds share joinWidths and splitWidths but treat bad width entries differently.
 */
#include "StringAlignGridTool.h"

#include "ResourceMan.h"
#include "UserConfigMgr.h"
#include "rtDateUtils.h"
#include "rtStringGrid.h"
#include "rtTreeGrid.h"
#include "rtUrlOpener.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QUrl>
#include <QTextStream>

#include <functional>

namespace {

const QString kTableStart = QStringLiteral("<table width=100% border=1 cellspacing=0>");

// The English text serves as the key, and the language is read from the user's preferences at each
// call, so a changed setting takes effect with the next table.
QString resourceText(const QString& key) {
    return TResourceMan::GetInstance().GetResourceString(
        key, TUserConfigMgr::GetInstance().GetIntValue("Preference", "Language"));
}

QString alignText(rt::TMyAlign align) {
    switch (align) {
    case rt::alLeft: return QStringLiteral("align=left");
    case rt::alRight: return QStringLiteral("align=right");
    case rt::alCenter: return QStringLiteral("align=center");
    }
    return QString();
}

// Both values are passed in a single arg() call, which fills the places in one pass. With two
// chained calls, a "%2" inside the first value would be taken for a place to fill.
QString headerCell(const QString& align, const QString& text) {
    return QString("<td %1 no wrap><b>%2</b></td>").arg(align, HtmlEscape(text));
}

QString dataCell(const QString& align, const QString& text) {
    return QString("<td %1 no wrap>%2</td>").arg(align, HtmlEscape(text));
}

void collect(const rt::TTreeGridNode* node, QList<const rt::TTreeGridNode*>& nodes) {
    for (int i = 0; i < node->NodeCount(); ++i) {
        const rt::TTreeGridNode* child = node->NodeChild(i);
        nodes.append(child);
        collect(child, nodes);
    }
}

// A null symbol means that the table has no symbol cell. Empty values leave out their cell, while
// date and time are always written.
void addCaptionTable(QStringList& lines, const QString& account, const QString& user,
                     const QString* symbol) {
    lines << kTableStart << "<tr>";
    const QString center = QStringLiteral("align=center");
    if (!account.isEmpty())
        lines << headerCell(center, resourceText("Account: %s").replace("%s", account));
    if (symbol && !symbol->isEmpty())
        lines << headerCell(center, resourceText("Symbol: %s").replace("%s", *symbol));
    if (!user.isEmpty())
        lines << headerCell(center, resourceText("User: %s").replace("%s", user));
    // Read once, so that the date and time cells belong to the same moment even around midnight.
    const rt::TDateTime now = rt::Now();
    lines << headerCell(center, resourceText("Date: %s").replace("%s", rt::FormatDateTime("yyyy-mm-dd", now)));
    lines << headerCell(center, resourceText("Time: %s").replace("%s", rt::FormatDateTime("hh:nn:ss", now)));
    lines << "</tr>" << "</table>";
}

}  // namespace

// Works in one pass over the input, so the "&" of an entity it has just written is not escaped
// again: a<b&c becomes a&lt;b&amp;c. The single quote passes unchanged, so attribute values need
// double quotes around them.
QString HtmlEscape(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        default: out += c;
        }
    }
    return out;
}

// Row 0 holds the titles and is written in bold. Columns of width 0 count as hidden and are left
// out of titles and data alike, which keeps the two in step.
void ExportGridToHTMLTable(const rt::TStringGrid& grid, QStringList& lines) {
    lines << kTableStart << "<tr>";
    for (int col = 0; col < grid.ColCount(); ++col) {
        if (grid.ColWidths(col) > 0)
            lines << headerCell(alignText(grid.CellAlignment(col, 0)), grid.Cells(col, 0));
    }
    lines << "</tr>";
    for (int row = 1; row < grid.RowCount(); ++row) {
        lines << "<tr>";
        for (int col = 0; col < grid.ColCount(); ++col) {
            if (grid.ColWidths(col) > 0)
                lines << dataCell(alignText(grid.CellAlignment(col, row)), grid.Cells(col, row));
        }
        lines << "</tr>";
    }
    lines << "</table>";
}

void AddTableCaption(QStringList& lines, const QString& account, const QString& user) {
    addCaptionTable(lines, account, user, nullptr);
}

// Row 0 goes out like any other row, so the titles become the first line. The tab after each
// opening quote keeps a spreadsheet from reinterpreting the cell.
void ExportGridToCSV(const rt::TStringGrid& grid, QStringList& lines) {
    for (int row = 0; row < grid.RowCount(); ++row) {
        QString line;
        bool first = true;
        for (int col = 0; col < grid.ColCount(); ++col) {
            if (grid.ColWidths(col) <= 0)
                continue;
            // Tied to first and not to col, because hidden columns may come before the first one
            // written.
            line += first ? QStringLiteral("\"\t") : QStringLiteral("\",\"\t");
            first = false;
            // A quote inside a cell is doubled so that it cannot end the field.
            line += QString(grid.Cells(col, row)).replace('"', QStringLiteral("\"\""));
        }
        line += '"';
        lines << line;
    }
}

void HTMLStringToBrowser(const QStringList& lines) {
    // A folder of its own, readable by the user alone, so that no other local user can put a
    // file or a link in the report's place before the browser opens it. It stays behind for
    // the browser, which reads the page after this returns.
    QTemporaryDir folder(QDir::tempPath() + "/kx2XXXXXX");
    if (!folder.isValid())
        return;
    // Without this the folder and the report would be deleted when the function returns, perhaps
    // before the browser has read them.
    folder.setAutoRemove(false);
    QSaveFile file(folder.filePath("report.htm"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return;
    QTextStream out(&file);
    for (const QString& line : lines)
        out << line << "\n";
    // The stream keeps text in a buffer of its own, which must reach the file before the commit.
    out.flush();
    // The report appears under its final name only with the commit. A failure here or in the steps
    // above ends the function without a message and without opening the browser.
    if (!file.commit())
        return;
    rt::OpenUrl(QUrl::fromLocalFile(QFileInfo(file.fileName()).absoluteFilePath()).toString());
}

bool BrowseURL(const QString& params) {
    if (rt::RegisteredBrowserProgram().isEmpty())
        return false;
    rt::OpenUrl(params);
    return true;
}

namespace {

// The width list of either grid kind: every column, in pixels, joined by ",".
QString joinWidths(int count, const std::function<int(int)>& widthOf) {
    QStringList widths;
    for (int col = 0; col < count; ++col)
        widths << QString::number(widthOf(col));
    return widths.join(',');
}

// Splits a width list; false with the count message when it does not fit the grid.
bool splitWidths(const QString& text, int count, QStringList& entries, QString& error) {
    // Empty parts are kept, so "50,,120" counts as three entries. An empty text counts as one and
    // therefore passes for a grid with a single column.
    entries = text.split(',');
    if (entries.size() == count)
        return true;
    error = "The count of columns is not the same.";
    return false;
}

}  // namespace

bool ColWidthToString(const rt::TStringGrid& grid, QString& text) {
    text = joinWidths(grid.ColCount(), [&](int col) { return grid.ColWidths(col); });
    return true;
}

// Succeeds whenever the count fits: "80,x,0" on three columns sets the first to 80, leaves the
// other two and returns true.
bool ColWidthFromString(rt::TStringGrid& grid, const QString& text, QString& error) {
    QStringList entries;
    if (!splitWidths(text, grid.ColCount(), entries, error))
        return false;
    // Entries that are not widths above 0 leave their column as it is.
    for (int col = 0; col < entries.size(); ++col) {
        bool ok = false;
        const int width = entries[col].trimmed().toInt(&ok);
        if (ok && width > 0)
            grid.setColWidths(col, width);
    }
    return true;
}

bool ColWidthToStringEx(const rt::TTreeGrid& grid, QString& text) {
    text = joinWidths(grid.ColCount(), [&](int col) { return grid.GetColWidths(col); });
    return true;
}

// Stops at a bad entry without undoing earlier ones: "80,x,90" sets column 0 to 80, returns false
// with the error naming x, and leaves columns 1 and 2 as they were.
bool ColWidthFromStringEx(rt::TTreeGrid& grid, const QString& text, QString& error) {
    QStringList entries;
    if (!splitWidths(text, grid.ColCount(), entries, error))
        return false;
    // Every entry is applied, 0 included, up to the first that is not a whole number.
    for (int col = 0; col < entries.size(); ++col) {
        bool ok = false;
        const int width = entries[col].trimmed().toInt(&ok);
        if (!ok) {
            error = QString("'%1' is not a valid integer value").arg(entries[col]);
            return false;
        }
        grid.SetColWidths(col, width);
    }
    return true;
}
