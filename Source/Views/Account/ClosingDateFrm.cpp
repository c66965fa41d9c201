/*
 * Lists holdings that have reached their closing date in a two-column grid below a notice. A
 * static object registers the frame's factory under number 7 before main runs; the constructor
 * lays out the heading row, and SetupParam replaces the rows below it from its first parameter.
 */
#include "ClosingDateFrm.h"

#include "rtLanguageModule.h"

#include "Kx2FunctionRegistry.h"
#include "rtStringGrid.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

struct RegisterClosingDate {
    RegisterClosingDate() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            7, [] { return static_cast<TFrameKx2Base*>(new TClosingDateFrm); });
    }
} registerClosingDate;

}  // namespace

TClosingDateFrm::TClosingDateFrm(QWidget* owner) : TFrameKx2Base(owner) {
    setObjectName(QStringLiteral("ClosingDateFrm"));
    lblNotice = new QLabel(QStringLiteral("These holdings have reached their closing date:"), this);
    lblNotice->setObjectName(QStringLiteral("lblNotice"));
    lblNotice->setWordWrap(true);
    grid = new rt::TStringGrid(this);
    grid->setObjectName(QStringLiteral("grid"));
    grid->setColCount(2);
    grid->setRowCount(1);
    grid->setFixedRows(1);
    grid->setDefaultColWidth(150);
    grid->setCells(0, 0, rt::moduleText(QStringLiteral("Symbol")));
    grid->setCells(1, 0, rt::moduleText(QStringLiteral("Expiry Date")));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblNotice);
    layout->addWidget(grid, 1);
}

void TClosingDateFrm::SetupParam(const QStringList& params) {
    // The text comes from the day's positions, pairs of symbol and expiry; a symbol without
    // its expiry still shows.
    const QStringList values = params.value(0).split(u',');
    // Rounds up, so "A,x,B" has 3 values and gives 2 rows, the second with a blank expiry.
    const int rows = (values.size() + 1) / 2;
    // Splitting an empty text still yields one empty value, so the empty case is tested apart and
    // leaves the heading alone.
    grid->setRowCount(1 + (params.value(0).isEmpty() ? 0 : rows));
    for (int i = 0; i + 1 < grid->RowCount(); ++i) {
        grid->setCells(0, i + 1, values.value(2 * i).trimmed());
        grid->setCells(1, i + 1, values.value(2 * i + 1).trimmed());
    }
}
