#include "EditSheet.h"

#include "optionForm.h"
#include "optionFr.h"
#include "rtDateUtils.h"
#include "rtStringGrid.h"
#include "rtSysUtils.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace Ostwel {

namespace {

const QString kSheetDateFormat = QStringLiteral("yyyy/mm/dd");

rt::TFormatSettings sheetDates() {
    rt::TFormatSettings fs = rt::DefaultFormatSettings();
    fs.DateSeparator = u'/';
    fs.ShortDateFormat = kSheetDateFormat;
    return fs;
}

// The message of a cell that is not of its column's type; empty when it is.
QString sheetTypeError(const QString& type, const QString& text) {
    const rt::TFormatSettings fs = sheetDates();
    const QString cell = text.trimmed();
    rt::TDateTime when = 0;
    const QString kind = type.trimmed().toUpper();
    if (kind == QLatin1String("TDATE"))
        return rt::TryStrToDate(cell, when, kSheetDateFormat, fs)
            ? QString()
            : OstwelText(QStringLiteral("wrong date format error ")) + kSheetDateFormat;
    if (kind == QLatin1String("FLOAT")) {
        double v = 0;
        return rt::TryStrToFloat(cell, v) ? QString()
                                          : OstwelText(QStringLiteral("wrong decimal number format error (eg. 99.99)"));
    }
    if (kind == QLatin1String("INTEGER")) {
        int v = 0;
        return rt::TryStrToInt(cell, v) ? QString()
                                        : OstwelText(QStringLiteral("wrong Integer number format error (eg. 9999)"));
    }
    if (kind == QLatin1String("TIME"))
        return rt::TryStrToTime(cell, when, QStringLiteral("hh:nn"), fs)
                || rt::TryStrToTime(cell, when, QStringLiteral("hh:nn:ss"), fs)
            ? QString()
            : OstwelText(QStringLiteral("wrong Time format error (eg. 23:59)"));
    if (kind == QLatin1String("TDATETIME"))
        return rt::TryStrToDateTime(cell, when, kSheetDateFormat + QStringLiteral(" hh:nn:ss"), fs)
                || rt::TryStrToDateTime(cell, when, kSheetDateFormat + QStringLiteral(" hh:nn"), fs)
            ? QString()
            : OstwelText(QStringLiteral("wrong date time format error ")) + kSheetDateFormat;
    return QString();
}

}  // namespace

TEditSheet::TEditSheet(QWidget* owner) : QDialog(owner, Qt::Tool | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("EditSheet"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(302, 258);
    EditGrid = new rt::TStringGrid(this);
    EditGrid->setObjectName(QStringLiteral("EditGrid"));
    EditGrid->setFixedRows(FFixedRows);
    EditGrid->setFixedCols(FFixedCols);
    EditGrid->setRowCount(FDataRows + FFixedRows + 1);
    EditGrid->setColCount(FDataCols + FFixedCols);
    // The cells' text needs the font's height; a fixed 15 pixels clips it at larger sizes.
    EditGrid->setDefaultRowHeight(std::max(15, fontMetrics().height() + 4));
    EditGrid->setColor(rt::clWhite);
    EditGrid->setEditing(true);
    EditGrid->setAlwaysShowEditor(true);
    EditGrid->setColSizing(true);
    EditGrid->setColMoving(true);
    EditGrid->setScrollBars(true);
    m_ownLists = QList<QStringList>(FDataCols, QStringList(FDataRows, QString()));

    auto button = [this](const QString& text, const QString& hint, const char* name) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(hint);
        b->setAutoDefault(false);
        return b;
    };
    BtnDivOK = button(OstwelText(QStringLiteral("OK")), OstwelText(QStringLiteral("Submit the change")), "BtnDivOK");
    BtnDivCancel =
        button(OstwelText(QStringLiteral("Cancel")), OstwelText(QStringLiteral("Quit with change")), "BtnDivCancel");
    BtnDivAdd = button(OstwelText(QStringLiteral("Add")), OstwelText(QStringLiteral("Append a new row")), "BtnDivAdd");
    BtnDivDel = button(OstwelText(QStringLiteral("Del")), OstwelText(QStringLiteral("Remove current row")), "BtnDivDel");
    StatusBar = new QLabel(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(EditGrid, 1);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {BtnDivOK, BtnDivCancel, BtnDivAdd, BtnDivDel})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    layout->addWidget(StatusBar);

    connect(BtnDivOK, &QPushButton::clicked, this, [this] { BtnDivOKClick(); });
    connect(BtnDivCancel, &QPushButton::clicked, this, [this] { BtnDivCancelClick(); });
    connect(BtnDivAdd, &QPushButton::clicked, this, [this] { BtnDivAddClick(); });
    connect(BtnDivDel, &QPushButton::clicked, this, [this] { BtnDivDelClick(); });
}

void TEditSheet::setTable(QList<QStringList>* lists, int dataRows, const QStringList& headers,
                          const QStringList& types) {
    FColumnLists = lists ? lists : &m_ownLists;
    FDataRows = std::max(1, dataRows);
    FDataCols = static_cast<int>(headers.size());
    FHeaders = headers;
    FColumnTypes = types;
    while (FColumnLists->size() < FDataCols)
        FColumnLists->append(QStringList());
    EditGrid->setColCount(FDataCols + FFixedCols);
    EditGrid->setRowCount(FDataRows + FFixedRows);
    ReNewHeader();
}

void TEditSheet::ReNewHeader() {
    for (int r = 0; r < FFixedRows; ++r)
        for (int c = 0; c < FHeaders.size(); ++c)
            EditGrid->setCells(c, r, FHeaders[c]);
}

void TEditSheet::ReLoadMatrix() {
    if (FColumnLists->isEmpty())
        return;
    // Each column as wide as its caption or its widest cell, so a date shows whole.
    for (int j = 0; j < FDataCols; ++j) {
        int width = fontMetrics().horizontalAdvance(FHeaders.value(j));
        for (const QString& cell : std::as_const((*FColumnLists)[j]))
            width = std::max(width, fontMetrics().horizontalAdvance(cell.trimmed()));
        width = std::max(width, fontMetrics().horizontalAdvance(QStringLiteral("2027/01/28")));
        EditGrid->setColWidths(j + FFixedCols, width + 12);
    }
    StatusBar->setText(OstwelText(QStringLiteral("Loading")));
    const QStringList& first = FColumnLists->first();
    for (int i = 0; i < first.size(); ++i) {
        if (i + FFixedRows >= EditGrid->RowCount())
            EditGrid->setRowCount(i + FFixedRows + 1);
        for (int j = 0; j < FDataCols; ++j)
            EditGrid->setCells(j + FFixedCols, i + FFixedRows, FColumnLists->at(j).value(i));
    }
    StatusBar->clear();
}

void TEditSheet::BtnDivAddClick() {
    EditGrid->setRowCount(EditGrid->RowCount() + 1);
    ++FDataRows;
    EditGrid->update();
    StatusBar->setText(OstwelText(QStringLiteral("append a new row")));
}

void TEditSheet::BtnDivDelClick() {
    const int row = EditGrid->Row();
    if (row >= FFixedRows && row < EditGrid->RowCount()) {
        if (EditGrid->EditorMode())
            EditGrid->HideEditor(false);
        EditGrid->clearRow(row);
        packrow();
        if (EditGrid->RowCount() > FFixedRows + 1) {
            EditGrid->setRowCount(EditGrid->RowCount() - 1);
            FDataRows = std::max(1, FDataRows - 1);
        }
        EditGrid->update();
    }
    StatusBar->setText(OstwelText(QStringLiteral("Remove current row")));
}

void TEditSheet::packrow() {
    const int row = EditGrid->Row();
    const int last = EditGrid->RowCount() - 1;
    if (row < FFixedRows || row >= last)
        return;
    for (int r = row; r < last; ++r)
        for (int c = FFixedCols; c < EditGrid->ColCount(); ++c)
            EditGrid->setCells(c, r, EditGrid->Cells(c, r + 1));
    for (int c = FFixedCols; c < EditGrid->ColCount(); ++c)
        EditGrid->setCells(c, last, QString());
}

void TEditSheet::dropLastRow() {
    if (EditGrid->RowCount() > FFixedRows + 1) {
        EditGrid->setRowCount(EditGrid->RowCount() - 1);
        FDataRows = std::max(1, FDataRows - 1);
    }
}

void TEditSheet::BtnDivOKClick() {
    if (EditGrid->EditorMode())
        EditGrid->HideEditor(true);
    for (int r = FFixedRows; r < EditGrid->RowCount(); ++r) {
        for (int c = 0; c < FDataCols; ++c) {
            const QString error =
                sheetTypeError(FColumnTypes.value(c), EditGrid->Cells(c + FFixedCols, r));
            if (error.isEmpty())
                continue;
            EditGrid->SelectCell(c + FFixedCols, r);
            if (EditGrid->isVisible())
                EditGrid->setFocus();
            ToptionFr::messageSink()(OstwelText(error));
            return;
        }
    }
    for (int c = 0; c < FDataCols; ++c) {
        QStringList& list = (*FColumnLists)[c];
        list.clear();
        for (int r = FFixedRows; r < EditGrid->RowCount(); ++r)
            list << EditGrid->Cells(c + FFixedCols, r);
    }
    if (FNotifyControl && !FNotifyControl->text().isEmpty()) {
        FNotifyControl->setText(FNotifyControl->text() == QLatin1String("X") ? QStringLiteral("Y")
                                                                           : QStringLiteral("X"));
        FNotifyControl->update();
    }
    StatusBar->setText(OstwelText(QStringLiteral("submits the change")));
}

void TEditSheet::BtnDivCancelClick() { close(); }

}  // namespace Ostwel
