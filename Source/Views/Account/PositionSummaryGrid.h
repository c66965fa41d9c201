#pragma once

#include "rtTreeGrid.h"

#include <QFont>

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>
#include <vector>

// The rows of the position summary and detail grids: one node per symbol (or account) and
// the total node, the grid's root keeping them in display order.
class TFrameKx2Base;

class TSummaryNode : public rt::TTreeGridNode {
public:
    explicit TSummaryNode(TSummaryNode* parent = nullptr) : m_parent(parent) {}
    TTreeGridNode* NodeParent() const override { return m_parent; }
    int NodeCount() const override { return int(Children.size()); }
    TTreeGridNode* NodeChild(int i) const override { return Children[size_t(i)].get(); }
    QString NodeText(int col) const override { return Texts.value(col); }
    bool NodeHidden() const override { return Hidden; }

    QString Key;
    QStringList Texts;  // by field (the default column list's position)
    bool Hidden = false;
    bool Total = false;
    std::vector<std::unique_ptr<TSummaryNode>> Children;

private:
    TSummaryNode* m_parent;
};

// One CSV field of the grid exports: in double quotes with inner quotes doubled; a text
// field led by a TAB, and one that a spreadsheet would read as a formula ("=", "+", "-",
// "@") also by an apostrophe, so it opens as the text it is.
inline QString SummaryCsvField(const QString& text, bool isText) {
    QString body = text;
    body.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    if (isText && !body.isEmpty() && QStringLiteral("=+-@").contains(body.at(0)))
        body.prepend(QLatin1Char('\''));
    return QStringLiteral("\"") + (isText ? QStringLiteral("\t") : QString()) + body + u'"';
}

// A figure's text in the grids: "#,##0", empty within 1e-6 of zero.
QString SummaryQtyText(double value);
// A cell's number for sorting: the text without "," read as a number, 0 when it is none.
double SummaryCellNumber(const QString& text);
// The UTF-8 file with a byte-order mark and CRLF lines; false when it cannot be written.
bool WriteSummaryCsv(const QString& file, const QStringList& lines);
// The users the views filter by: the login user, then the users it supervises, sorted.
QStringList SummaryUserChoices();
// The look both summary grids share: title row, whole-row selection, movable and sizable
// columns, no tree buttons.
void ConfigureSummaryGrid(rt::TTreeGrid* grid);
// The frame's colours on the grid, the scheme's selection colours and grid lines; the
// total row's colour ("coFCBPTotalValueRow", $00CBCB98 when unset) comes back.
rt::TColor ApplySummaryGridColours(rt::TTreeGrid* grid, const TFrameKx2Base& frame);
// The data font with rows ceil(1.8 x size) high; the titles in the title font with a custom
// font, else "Courier" at ceil(0.8333 x the data size).
void ApplySummaryGridFonts(rt::TTreeGrid* grid, const QFont& data, const QFont& title, bool customFont);
