/*
 * Builds a small fixed-size dialog that lists one account's unavailable stocks by symbol and
 * quantity and refreshes them while it is open. Show creates the dialog on the stack, puts the
 * account in nAccount, fills the grid through PrintGrid and blocks in exec. While exec runs its
 * event loop, the callback registered in the constructor reaches ProcessUpdate, which fetches the
 * list again for the account read back from that label. m_scheme is both the container widget and
 * the source of colours and fonts.
 */
#include "Kx2Unavailablestock.h"

#include "Formatter.h"
#include "FrameKx2Base.h"
#include "PortfolioList.h"
#include "PositionDataClass.h"
#include "UserConfigMgr.h"

#include "rtStringGrid.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

TUnavailableStock::TUnavailableStock(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("UnavailableStock"));
    setWindowTitle(QStringLiteral("Unavailable Stock"));
    setFixedSize(264, 374);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scheme = new TFrameKx2Base(this);
    outer->addWidget(m_scheme);
    auto* layout = new QVBoxLayout(m_scheme);
    layout->setContentsMargins(0, 0, 0, 0);
    Panel1 = new QWidget(m_scheme);
    Panel1->setFixedHeight(57);
    auto* top = new QHBoxLayout(Panel1);
    laccount = new QLabel(QStringLiteral("Account:"), Panel1);
    nAccount = new QLabel(Panel1);
    nAccount->setObjectName(QStringLiteral("nAccount"));
    QFont bold = laccount->font();
    bold.setBold(true);
    laccount->setFont(bold);
    nAccount->setFont(bold);
    top->addWidget(laccount);
    top->addWidget(nAccount, 1);
    layout->addWidget(Panel1);
    StringAlignGrid1 = new rt::TStringGrid(m_scheme);
    StringAlignGrid1->setObjectName(QStringLiteral("StringAlignGrid1"));
    // A figure that grows past its column (a new total, a larger font) widens it.
    StringAlignGrid1->OnTextOverflow = [g = StringAlignGrid1] { g->WidenColsToTexts(0, g->RowCount() - 1); };
    StringAlignGrid1->setColCount(2);
    StringAlignGrid1->setRowCount(2);
    StringAlignGrid1->setFixedCols(0);
    // Row 0 holds the titles and positions start at row 1, so the grid keeps at least two rows
    // even with nothing to list.
    StringAlignGrid1->setFixedRows(1);
    StringAlignGrid1->setDefaultColWidth(100);
    StringAlignGrid1->setColSizing(true);
    StringAlignGrid1->setScrollBars(true);
    StringAlignGrid1->setCells(0, 0, QStringLiteral("Stock Code"));
    StringAlignGrid1->setCells(1, 0, QStringLiteral("Quantity"));
    StringAlignGrid1->setColAlignment(1, rt::alLeft);
    layout->addWidget(StringAlignGrid1, 1);

    // The callback holds a QPointer, which turns null once the dialog is destroyed, so a late
    // notification does nothing instead of reaching a dead object.
    QPointer<TUnavailableStock> self(this);
    if (TPortfolioList* portfolios = TPortfolioList::GetInstance())
        m_listener = portfolios->RegisterUnavailableStockCallback(
            [self](TObjectRef event, TObjectRef key) {
                if (self)
                    self->ProcessUpdate(event, key);
            },
            this);
    updateColor();
    updateFont();
}

TUnavailableStock::~TUnavailableStock() {
    m_listener.reset();
}

void TUnavailableStock::Show(const QString& account, QWidget* parent) {
    TUnavailableStock dialog(parent);
    // The label is the only place the account is kept. ProcessUpdate reads it back, so any text
    // added here for display would end up in the lookup.
    dialog.nAccount->setText(account);
    if (TPortfolioList* portfolios = TPortfolioList::GetInstance())
        dialog.PrintGrid(portfolios->GetUnavailableStockList(account));
    dialog.exec();
}

// A null list counts as empty. Old rows are cleared before the resize so that no earlier text
// stays in a reused row. Three positions give four rows; none gives two, the titles and one blank
// row.
void TUnavailableStock::PrintGrid(const TPositionListClass* positions) {
    for (int r = 1; r < StringAlignGrid1->RowCount(); ++r)
        StringAlignGrid1->clearRow(r);
    const int count = positions ? positions->Count() : 0;
    StringAlignGrid1->setRowCount(count == 0 ? 2 : count + 1);
    for (int i = 0; i < count; ++i) {
        const TPositionDataClass* position = positions->GetPositionAt(i);
        StringAlignGrid1->setCells(0, i + 1, position->Symbol);
        StringAlignGrid1->setCells(1, i + 1, TFormatter::FormatNumber(0, false, position->Qty));
    }
}

void TUnavailableStock::ProcessUpdate(TObjectRef event, TObjectRef) {
    TPortfolioList* portfolios = TPortfolioList::GetInstance();
    // Only an event that refers to the portfolio list itself leads to a refresh.
    if (!portfolios || !(event == TObjectRef(portfolios)))
        return;
    PrintGrid(portfolios->GetUnavailableStockList(nAccount->text().trimmed()));
}

void TUnavailableStock::updateColor() {
    // This loads the user's colours into m_scheme, so it has to come before the lines that read
    // them.
    m_scheme->InitializeColor();
    m_scheme->applyBackColor(this, m_scheme->BackColor);
    m_scheme->applyBackColor(m_scheme, m_scheme->BackColor);
    m_scheme->applyBackColor(Panel1, m_scheme->BackColor);
    m_scheme->applyFontColor(laccount, m_scheme->LabelFontColor);
    m_scheme->applyFontColor(nAccount, m_scheme->LabelFontColor);
    StringAlignGrid1->setColor(m_scheme->GridBackColor);
    StringAlignGrid1->setFontColor(m_scheme->DataColor);
    StringAlignGrid1->setRowColor(0, m_scheme->TitleBackColor);
    StringAlignGrid1->setRowFontColor(0, m_scheme->TitleFontColor);
    StringAlignGrid1->setSelectedColor(m_scheme->coSelectedBground);
    const TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    // The Color preference names the settings section from which the text colour of selected cells
    // is read.
    const QString scheme = store.GetStrValue(QStringLiteral("Preference"), QStringLiteral("Color"));
    StringAlignGrid1->setSelectedCellColors(m_scheme->coSelectedBground,
                                            store.GetColorValue(scheme, QStringLiteral("coSelectedFground")));
    m_scheme->applyGridLines(StringAlignGrid1, scheme);
}

void TUnavailableStock::updateFont() {
    m_scheme->InitializeFont();
    StringAlignGrid1->setFont(m_scheme->DataFont);
    StringAlignGrid1->setRowFont(0, m_scheme->TitleFont);
}
