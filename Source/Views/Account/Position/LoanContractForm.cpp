/*
 * Shows loan contracts in a dialog with a single grid. The constructor sets the grid up from a
 * column table, subscribes to the portfolio list's loan contract changes, then applies the user's
 * colours and fonts. A change notice is only a signal: OnLoanContractChange fetches the list of
 * the stored account again and LoadContracts rewrites all rows from it. SetAccount stores the
 * account without drawing, so rows appear only after a later notice or a direct call of one of
 * those two methods.
 */
#include "LoanContractForm.h"

#include "Formatter.h"
#include "FrameKx2Base.h"
#include "PortfolioList.h"
#include "PositionDataClass.h"
#include "UserConfigMgr.h"

#include "rtColor.h"
#include "rtLanguageModule.h"
#include "rtStringGrid.h"

#include <QLocale>
#include <QVBoxLayout>

namespace {

struct LoanColumn {
    const char* caption;
    int width;
    bool right;
};

// The order here is the grid's column order. LoadContracts builds its row of 19 cells by the same
// positions, so a column added, removed or moved here needs the same change there, or values land
// under the wrong caption.
constexpr LoanColumn kLoanColumns[] = {
    {"Contract Code", 120, false},       {"Status", 200, false},
    {"Account", 120, false},             {"Currency", 75, false},
    {"Contract Limit", 120, true},       {"Contact Drawdown Amount", 250, true},
    {"Loan Rate(%)", 120, true},         {"Loan Period", 120, true},
    {"Loan Period Type", 150, false},    {"Penalty Charges", 150, true},
    {"Client Limit", 120, true},         {"Client Available Limit", 200, true},
    {"Contract Repaid Amount", 200, true}, {"Contract Available Amount", 250, true},
    {"Contract Outstanding Amount", 250, true}, {"Accumulated Interest", 200, true},
    {"Collateral", 120, false},          {"Contract Date", 250, false},
    {"Contract Expiry Date", 250, false},
};

// A status outside the three listed gives an empty cell rather than a number.
QString statusText(int status) {
    switch (status) {
    case 0: return rt::moduleText(QStringLiteral("Created"));
    case 1: return rt::moduleText(QStringLiteral("Applied"));
    case 9: return rt::moduleText(QStringLiteral("Completed/Expired"));
    default: return {};
    }
}

QString periodTypeText(int type) {
    switch (type) {
    case 1: return QStringLiteral("Day");
    case 2: return QStringLiteral("Month");
    case 3: return QStringLiteral("Year");
    default: return {};
    }
}

}  // namespace

TLoanContractForm::TLoanContractForm(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("LoanContractForm"));
    setWindowTitle(QStringLiteral("Loan Contract"));
    resize(692, 273);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    StringAlignGrid1 = new rt::TStringGrid(this);
    StringAlignGrid1->setObjectName(QStringLiteral("StringAlignGrid1"));
    StringAlignGrid1->setColCount(int(std::size(kLoanColumns)));
    // One fixed header row plus one blank row, the same minimum LoadContracts keeps when there are
    // no contracts.
    StringAlignGrid1->setRowCount(2);
    StringAlignGrid1->setFixedRows(1);
    StringAlignGrid1->setFixedCols(0);
    StringAlignGrid1->setColSizing(true);
    for (int c = 0; c < int(std::size(kLoanColumns)); ++c) {
        StringAlignGrid1->setCells(c, 0, QString::fromLatin1(kLoanColumns[c].caption));
        StringAlignGrid1->setColWidths(c, kLoanColumns[c].width);
        if (kLoanColumns[c].right)
            StringAlignGrid1->setColAlignment(c, rt::alRight);
    }
    layout->addWidget(StringAlignGrid1);
    // The two objects in the notice are ignored, since the handler reads the whole list again.
    // Without a portfolio list at this moment nothing is registered, and later calls have to come
    // from the owner.
    if (TPortfolioList* list = TPortfolioList::GetInstance())
        m_handle = list->RegisterLoanContractCallback([this](TObjectRef, TObjectRef) { OnLoanContractChange(); }, this);
    ApplyColors();
    ApplyFonts();
}

// The "Color" preference names the configuration section that holds the scheme's colours. Each key
// is first tested as text, because a colour value alone would not tell an absent key from a real
// colour.
void TLoanContractForm::ApplyColors() {
    const TUserConfigMgr& cfg = TUserConfigMgr::GetInstance();
    const QString scheme = cfg.GetStrValue(QStringLiteral("Preference"), QStringLiteral("Color"));
    // A colour the scheme does not name leaves the one the window has.
    auto named = [&](const char* key) { return !cfg.GetStrValue(scheme, QLatin1String(key)).isEmpty(); };
    auto colour = [&](const char* key) { return cfg.GetColorValue(scheme, QLatin1String(key)); };
    if (named("BackColor")) {
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, rt::toQColor(colour("BackColor")));
        setPalette(palette);
        setAutoFillBackground(true);
    }
    if (named("GridBackColor"))
        StringAlignGrid1->setColor(colour("GridBackColor"));
    if (named("DataColor"))
        StringAlignGrid1->setFontColor(colour("DataColor"));
    if (named("TitleBackColor"))
        StringAlignGrid1->setFixedColor(colour("TitleBackColor"));
    // The grid takes the selection's background and foreground as a pair, so a scheme that names
    // only one of them changes neither.
    if (named("coSelectedBground") && named("coSelectedFground"))
        StringAlignGrid1->setSelectedCellColors(colour("coSelectedBground"), colour("coSelectedFground"));
    // The reset in the other branch matters when the method runs again after a scheme change: line
    // colours set for the earlier scheme would otherwise stay.
    if (TFrameKx2Base::SchemeDrawsOwnGridLines(scheme))
        StringAlignGrid1->setLineColors(colour("coHorzLineColor"), colour("coVertLineColor"));
    else
        StringAlignGrid1->resetLineColors();
}

// The "FontStyle" preference names the section to read. With no style chosen, or a font missing
// from it, the grid keeps the font it has.
void TLoanContractForm::ApplyFonts() {
    const TUserConfigMgr& cfg = TUserConfigMgr::GetInstance();
    const QString section = cfg.GetStrValue(QStringLiteral("Preference"), QStringLiteral("FontStyle"));
    if (section.isEmpty())
        return;
    if (!cfg.GetStrValue(section, QStringLiteral("DataFont")).isEmpty())
        StringAlignGrid1->setFont(cfg.GetFontValue(section, QStringLiteral("DataFont")));
    if (!cfg.GetStrValue(section, QStringLiteral("TitleFont")).isEmpty())
        StringAlignGrid1->setFixedFont(cfg.GetFontValue(section, QStringLiteral("TitleFont")));
}

TLoanContractForm::~TLoanContractForm() = default;

void TLoanContractForm::SetAccount(const QString& account) {
    if (account != m_account)
        m_account = account;
}

// With no portfolio list or no account set, the rows stay as they are; they are not cleared.
void TLoanContractForm::OnLoanContractChange() {
    TPortfolioList* list = TPortfolioList::GetInstance();
    if (list && !m_account.isEmpty())
        LoadContracts(list->GetLoanContractList(m_account));
}

// Takes a null list like an empty one. Old rows are blanked before the resize, since the rows that
// survive it would keep their texts: going from three contracts to none leaves row 1 in place, and
// it must be empty.
void TLoanContractForm::LoadContracts(TKeyedList<TLoanContractData>* list) {
    for (int r = 1; r < StringAlignGrid1->RowCount(); ++r)
        StringAlignGrid1->clearRow(r);
    const int count = list ? list->Count() : 0;
    StringAlignGrid1->setRowCount(count == 0 ? 2 : count + 1);
    auto aligned = [](double v) { return TFormatter::FormatFloatAligned(v); };
    for (int i = 0; i < count; ++i) {
        // A null entry keeps its row, so contract i is at row i + 1 whatever came before it.
        const TLoanContractData* d = list->At(i);
        if (!d)
            continue;
        // The record's field names do not describe a loan; the caption at the same position in
        // kLoanColumns does. LPrice, for example, fills the drawdown amount, PFlag the loan period
        // and SFlag the period's unit. A period of 0 is shown blank, others with English digit
        // grouping.
        const QStringList cells{
            d->Symbol,
            statusText(d->Status),
            d->Account,
            d->Currency,
            aligned(d->LongQuantity),
            aligned(d->LPrice),
            aligned(d->RefRate),
            d->PFlag == 0 ? QString() : QLocale(QLocale::English).toString(d->PFlag),
            periodTypeText(d->SFlag),
            aligned(d->AvePrice),
            aligned(d->ShortQuantity),
            aligned(d->CoveredQuantity),
            aligned(d->Amount),
            aligned(d->ShortAmount),
            aligned(d->SPrice),
            aligned(d->CValue),
            d->Reference,
            d->StartDate,
            d->ExpireDate,
        };
        for (int c = 0; c < cells.size(); ++c)
            StringAlignGrid1->setCells(c, i + 1, cells[c]);
    }
}
