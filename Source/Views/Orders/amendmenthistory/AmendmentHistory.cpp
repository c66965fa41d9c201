/*
 * Shows the amendments of an order in a five-column grid inside a fixed-size dialog. The
 * constructor builds the grid, writes the header row and then applies colours and fonts, so
 * LoadColors and LoadFonts need the grid to exist. ShowAmendments can be called again with another
 * list: it blanks the data rows, resizes the grid and copies the texts in, keeping no pointer to
 * the list or its items.
 */
#include "AmendmentHistory.h"

#include "DialogPlacement.h"
#include "AmendmentModel.h"
#include "Formatter.h"
#include "ResourceMan.h"
#include "FrameKx2Base.h"
#include "UserConfigMgr.h"
#include "rtColor.h"
#include "rtStringGrid.h"

#include <QVBoxLayout>

namespace {

QString amendRes(const char* key) {
    return TResourceMan::GetInstance().GetResourceString(
        QString::fromLatin1(key), TUserConfigMgr::GetInstance().GetIntValue("Preference", "Language"));
}

}  // namespace

TAmendmentHistoryFrm::TAmendmentHistoryFrm(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("AmendmentHistoryFrm"));
    setWindowTitle(amendRes("Amendment History"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint);
    resize(595, 253);
    dialogplacement::PlaceDialog(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    StringAlignGrid1 = new rt::TStringGrid(this);
    StringAlignGrid1->setObjectName(QStringLiteral("StringAlignGrid1"));
    layout->addWidget(StringAlignGrid1);
    StringAlignGrid1->setColCount(5);
    // One header row and one blank data row, the same shape ShowAmendments leaves for an empty
    // list.
    StringAlignGrid1->setRowCount(2);
    StringAlignGrid1->setFixedRows(1);
    // The widths add up to 576 of the dialog's 595 pixels; ShowAmendments may widen columns to fit
    // their texts.
    const int widths[] = {77, 107, 102, 102, 188};
    const char* titles[] = {"User ID", "Action", "Limit Price", "Quantity", "Time Stamp"};
    for (int c = 0; c < 5; ++c) {
        StringAlignGrid1->setColWidths(c, widths[c]);
        StringAlignGrid1->setCells(c, 0, amendRes(titles[c]));
    }
    LoadColors();
    LoadFonts();
}

void TAmendmentHistoryFrm::LoadColors() {
    const TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    const QString scheme = store.GetStrValue(QStringLiteral("Preference"), QStringLiteral("Color"));
    // With no scheme named, the dialog and the grid keep the colours they already have.
    if (scheme.isEmpty())
        return;
    const auto c = [&](const char* key) { return store.GetColorValue(scheme, QLatin1String(key)); };
    setStyleSheet(QStringLiteral("TAmendmentHistoryFrm { background-color: %1; }")
                      .arg(rt::toQColor(c("BackColor")).name()));
    StringAlignGrid1->setSelectedCellColors(c("coSelectedBground"), c("coSelectedFground"));
    TFrameKx2Base::ApplyDialogGridColours(StringAlignGrid1, scheme);
}

void TAmendmentHistoryFrm::LoadFonts() {
    TFrameKx2Base::ApplyDialogGridFonts(StringAlignGrid1);
}

void TAmendmentHistoryFrm::ShowAmendments(const TAmendmentList& list) {
    rt::TStringGrid* grid = StringAlignGrid1;
    // Old texts go first, while the old row count still covers them, so a shorter or empty list
    // leaves none behind.
    for (int r = 1; r < grid->RowCount(); ++r)
        for (int c = 0; c < 5; ++c)
            grid->setCells(c, r, QString());
    // Three amendments need four rows with the header; an empty list still gets one blank data
    // row.
    grid->setRowCount(list.Count() > 0 ? list.Count() + 1 : 2);
    for (int i = 0; i < list.Count(); ++i) {
        const TAmendmentData* row = list.GetItem(i);
        QString price = TFormatter::FormatFloatAligned(row->LimitPrice);
        // A zero Price1 adds nothing; any other value shares the cell with the limit price.
        if (row->Price1 != 0)
            price += QStringLiteral(", Stop Price = ") + TFormatter::FormatFloatAligned(row->Price1);
        grid->setCells(0, i + 1, row->UserNo);
        grid->setCells(1, i + 1, row->Action);
        grid->setCells(2, i + 1, price);
        grid->setCells(3, i + 1, TFormatter::FormatNumber(0, false, row->Quantity));
        grid->setCells(4, i + 1, row->TimeStamp);
        grid->setCellAlignment(2, i + 1, rt::alRight);
        grid->setCellAlignment(3, i + 1, rt::alRight);
    }
    // No caption or figure is cut in the fonts the grid was given.
    grid->WidenColsToTexts(1, grid->RowCount() - 1);
}
