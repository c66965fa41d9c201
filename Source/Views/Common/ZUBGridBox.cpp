/*
 * Lists trades in a grid, one row each below a caption row, in a dialog that its OK button closes.
 * The constructor builds the grid with the captions alone, then applies the colours and fits the
 * columns; ShowTrades sets the rows below and fits the columns again, since their widths follow
 * the text. The captions are translated once, in the constructor.
 */
#include "ZUBGridBox.h"

#include "DialogPlacement.h"
#include "ResourceMan.h"
#include "UserConfigMgr.h"
#include "rtColor.h"
#include "rtStringGrid.h"
#include "zubTrade.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QString gridRes(const char* key) {
    return TResourceMan::GetInstance().GetResourceString(
        QString::fromLatin1(key),
        TUserConfigMgr::GetInstance().GetIntValue("Preference", "Language"));
}

}  // namespace

TZUBGridDlgBox::TZUBGridDlgBox(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ZUBGridDlgBox"));
    setWindowTitle(gridRes("Trade Details"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Grid = new rt::TStringGrid(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setColCount(4);
    Grid->setRowCount(1);
    Grid->setFixedCols(0);
    // With no fixed rows the captions sit in the ordinary row 0, so the trade at index i belongs
    // in row i + 1.
    Grid->setFixedRows(0);
    Grid->setColSizing(true);
    QFont font = Grid->font();
    font.setPixelSize(13);
    Grid->setFont(font);
    const char* titles[] = {"Exe_Time", "Fill_Price", "Qty", "BrokerID"};
    for (int c = 0; c < 4; ++c) {
        Grid->setColWidths(c, 70);
        Grid->setCells(c, 0, gridRes(titles[c]));
    }
    layout->addWidget(Grid, 1);
    pnlbutton = new QWidget(this);
    pnlbutton->setObjectName(QStringLiteral("pnlbutton"));
    pnlbutton->setFixedHeight(63);
    auto* buttons = new QHBoxLayout(pnlbutton);
    btnOK = new QPushButton(gridRes("OK"), pnlbutton);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addStretch();
    layout->addWidget(pnlbutton);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    resize(302, 318);
    dialogplacement::PlaceDialog(this);
    LoadColors();
    // Replaces the starting width of 70 with one measured from the translated captions, which
    // needs the font and the cells to be set already.
    fitColumns();
}

void TZUBGridDlgBox::LoadColors() {
    const TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    const QString scheme = store.GetStrValue(QStringLiteral("Preference"), QStringLiteral("Color"));
    // The preference names the store section that holds the colours. Without a name there is
    // nothing to look up, and the dialog keeps its default look.
    if (scheme.isEmpty())
        return;
    const auto c = [&](const char* key) { return store.GetColorValue(scheme, QLatin1String(key)); };
    Grid->setColor(c("GridBackColor"));
    Grid->setFontColor(c("DataColor"));
    Grid->setFixedColor(c("TitleBackColor"));
    const auto css = [](rt::TColor colour) { return rt::toQColor(colour).name(); };
    // The selectors go by object name, so the names given in the constructor must match them or
    // the colours stop applying. The grid is not in the sheet: it gets its colours through its own
    // setters above.
    setStyleSheet(
        QStringLiteral("#ZUBGridDlgBox, #pnlbutton { background-color: %1; }"
                       "#btnOK { background-color: %2; color: %3; }")
            .arg(css(c("BackColor")), css(c("ButtonBackColor")), css(c("ButtonFontColor"))));
}

void TZUBGridDlgBox::fitColumns() {
    const QFontMetrics metrics(Grid->font());
    for (int c = 0; c < Grid->ColCount(); ++c) {
        int width = 0;
        // Row 0 is measured too, so a caption wider than its data still fits. A widest text of 52
        // gives a column of 60, and a column of empty cells gets 8.
        for (int r = 0; r < Grid->RowCount(); ++r)
            width = std::max(width, metrics.horizontalAdvance(Grid->Cells(c, r)));
        Grid->setColWidths(c, width + 8);
    }
}

void TZUBGridDlgBox::ShowTrades(const QList<TzubTrade*>& trades) {
    // The extra row is for the captions, which stay in place. An empty list gives a row count of
    // 1.
    Grid->setRowCount(int(trades.size()) + 1);
    for (int i = 0; i < trades.size(); ++i) {
        // The dialog takes no ownership of the trades, and the list must not hold a null pointer.
        TzubTrade* t = trades[i];
        Grid->setCells(0, i + 1, t->exeTime);
        // The price goes through the formatter by field name, as does the quantity, whereas the
        // time and the broker are shown as the trade gives them.
        Grid->setCells(1, i + 1,
                       m_formatter.FormatTradeRecordField(t, QStringLiteral("RFill_Price")));
        Grid->setCells(2, i + 1,
                       m_formatter.FormatTradeRecordField(t, QStringLiteral("RFill_Qty")));
        Grid->setCells(3, i + 1, t->brokerId());
    }
    fitColumns();
}
