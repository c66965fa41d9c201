/*
 * Shows an account's own holdings, its outside holdings, or both merged, as the radio buttons
 * above the grid choose. SetPositionMode drives a change of mode: it tells the host, sets up the
 * grids for the new mode and reloads the account. CollectPositions has to run before the cells are
 * written, because GetPositionCellText and the row colours in ShowPortfolio read the symbol sets
 * and the account portfolio it leaves behind. In Account mode the overrides mostly hand the work
 * to the base view; in the other two they add the outside quantity, price and value.
 */
#include "Kx2ExternalPositionView.h"

#include "Account.h"
#include "CurrencyProcessor.h"
#include "ExternalPortfolioList.h"
#include "Formatter.h"
#include "Kx2EventMgr.h"
#include "Kx2FunctionRegistry.h"
#include "MixedAveragePrice.h"
#include "PortfolioClass.h"
#include "PortfolioList.h"
#include "PositionDataClass.h"
#include "PriceClass.h"
#include "ProductMaster.h"
#include "RiskManModel.h"
#include "UserConfigMgr.h"

#include "rtLanguageModule.h"
#include "rtStringGrid.h"

#include <QFrame>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace positionview;

namespace {

// One entry of the column table. The id is what GetPositionCellText switches on, while the key is
// matched against IsColumnEnabled and, for the currency column, against the PVColumn list.
struct ExtColumnDef {
    const char* key;
    int id;
    const char* caption;
    int width;
    int align;
    unsigned modes;  // bit n: offered in mode n
    // Set for columns that stay off while PVColumn is empty. Once it has text, IsColumnEnabled and
    // the mode bits decide as for the rest.
    bool listedOnly;
};

// Masks over mode 0 (Account), 1 (External) and 2 (Mixed): 7 is binary 111, offered in all three,
// and 5 is 101, left out of External. In the table below 6 is 110, External and Mixed, and 4 is
// Mixed alone.
constexpr unsigned kAll = 7, kAcctMixed = 5;

// The order here is the order in which the default columns are offered. The mask of CURRENCY has
// no effect, since GetDefaultColumns decides that column by its own rule. A new id also needs a
// case in GetPositionCellText unless the base view can already write it.
constexpr ExtColumnDef kExtColumns[] = {
    {"SYMBOL", 0, "Symbol", 50, 1, kAll, false},
    {"CHS_NAME", 505, "Name(CHS)", 70, 1, kAll, false},
    {"CHI_NAME", 36, "Name(Chi)", 70, 1, kAll, false},
    {"NAME", 21, "Name(Eng)", 70, 1, kAll, false},
    {"QUANTITY", 4, "Qty", 50, 0, kAcctMixed, false},
    {"SHORT_QUANTITY", 470, "Short Sell Qty", 50, 0, kAcctMixed, false},
    {"PENDSELLQTY", 482, "On Hold Qty", 50, 0, kAcctMixed, false},
    {"AVAILABLE_QTY", 1105, "Available Qty", 50, 0, kAcctMixed, false},
    {"AVG_PRICE", 115, "Avg Price", 50, 0, kAll, false},
    {"L_PRICE", 3, "Last Price", 50, 0, kAcctMixed, false},
    {"MKTVAL", 998, "Market Value", 100, 0, kAll, false},
    {"AVAILABLEMARGIN", 603, "M%", 50, 0, kAcctMixed, false},
    {"ACCPVAL", 997, "Accept Val", 100, 0, kAcctMixed, false},
    {"TRDVALUE", 406, "Tradable Qty", 50, 0, kAcctMixed, false},
    {"WITHDRAWQTY", 484, "Withdrawable Qty", 50, 0, kAcctMixed, false},
    {"P/L", 5001, "P/L", 50, 0, kAll, true},
    {"Closing_Date", 1648, "Last Day for Open", 50, 1, kAcctMixed, true},
    {"BOD_POSITION", 5002, "BOD Position", 50, 0, kAcctMixed, false},
    {"MARKET", 5003, "Market", 50, 1, kAcctMixed, false},
    {"CURRENCY", 16004, "Currency", 50, 1, kAll, false},
    {"ExternalQTY", 16002, "External QTY", 50, 0, 6, false},
    {"ExternalPrice", 16003, "External Price", 50, 0, 6, false},
    {"TotalQTY", 16005, "Total QTY", 50, 0, 4, false},
    {"CUSTODIANQTY", 5004, "Custodian Quantity", 50, 0, kAcctMixed, false},
};

// Rates end up as divisors, so one that is zero or nearly zero becomes 1 and leaves amounts
// unconverted instead of making them infinite.
double usableRate(double rate) {
    return std::fabs(rate) <= 1e-10 ? 1.0 : rate;
}

// A blank or non-numeric preference gives the fallback, but a written "0" is a real choice and is
// kept.
int preferenceInt(const QString& key, int fallback) {
    const QString text = Preference(key).trimmed();
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? value : fallback;
}

}  // namespace

// Builds the mode panel and puts it, with the base view's grid, into the splitter pane the grid
// used to fill. The mode stays at -1 here, so the first SetPositionMode call takes effect even for
// mode 0.
TKx2ExternalPositionViewFrm::TKx2ExternalPositionViewFrm(QWidget* owner) : TKx2PositionViewExFrm(owner) {
    setObjectName(QStringLiteral("Kx2ExternalPositionViewFrm"));
    ReadPrecisions();
    // The mode panel stands above the positions grid, inside the splitter's lower pane.
    auto* lower = new QWidget;  // owned by the splitter once it takes the grid's place
    lower->setObjectName(QStringLiteral("ExternalGridPnl"));
    auto* column = new QVBoxLayout(lower);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    FModePanel = new QFrame(lower);
    FModePanel->setObjectName(QStringLiteral("PnlExternal"));
    static_cast<QFrame*>(FModePanel)->setFrameShape(QFrame::StyledPanel);
    FModePanel->setFixedHeight(25);
    auto* row = new QHBoxLayout(FModePanel);
    row->setContentsMargins(4, 0, 4, 0);
    row->setSpacing(6);
    auto radio = [&](const char* name, const char* caption, int mode) {
        auto* button = new QRadioButton(rt::moduleText(QString::fromLatin1(caption)), FModePanel);
        button->setObjectName(QString::fromLatin1(name));
        // The signal is clicked, which setChecked does not emit, so SetPositionMode can check a
        // button itself without being called again.
        connect(button, &QRadioButton::clicked, this, [this, mode] { SetPositionMode(mode); });
        row->addWidget(button);
        return button;
    };
    rbAccount = radio("rbAccountMode", "Account mode", 0);
    rbExternal = radio("rbExternalMode", "External mode", 1);
    rbMixed = radio("rbMixedMode", "Mixed mode", 2);
    rbAccount->setChecked(true);
    btnEditExternal = new QPushButton(rt::moduleText(QStringLiteral("Edit external")), FModePanel);
    btnEditExternal->setObjectName(QStringLiteral("btnEditExternal"));
    btnEditExternal->setFixedWidth(100);
    btnEditExternal->setVisible(false);
    connect(btnEditExternal, &QPushButton::clicked, this, [this] { btnEditExternalClick(); });
    row->addWidget(btnEditExternal);
    row->addWidget(new QLabel(QStringLiteral("   "), FModePanel));
    btnRiskAnalysis = new QPushButton(rt::moduleText(QStringLiteral("Risk analysis")), FModePanel);
    btnRiskAnalysis->setObjectName(QStringLiteral("btnRiskAnalysis"));
    btnRiskAnalysis->setFixedWidth(100);
    // Without a RiskAnalysis_URL setting there is no page to send holdings to, and the button
    // stays hidden.
    btnRiskAnalysis->setVisible(!ClientApp(QStringLiteral("RiskAnalysis_URL")).trimmed().isEmpty());
    connect(btnRiskAnalysis, &QPushButton::clicked, this, [this] { btnRiskAnalysisClick(); });
    row->addWidget(btnRiskAnalysis);
    row->addStretch(1);
    auto legend = [&](const char* name, const QString& caption) {
        auto* label = new QLabel(caption, FModePanel);
        label->setObjectName(QString::fromLatin1(name));
        row->addWidget(label);
        row->addSpacing(10);
        return label;
    };
    lblPositionType = legend("lblPositionType", rt::moduleText(QStringLiteral("Position type")) + QStringLiteral(": "));
    lblAccountLegend = legend("lblAccountLegend", rt::moduleText(QStringLiteral("Account")) + QStringLiteral("    "));
    lblExternalLegend = legend("lblExternalLegend", rt::moduleText(QStringLiteral("External")) + QStringLiteral("    "));
    lblMixedLegend = legend("lblMixedLegend", rt::moduleText(QStringLiteral("Mixed")) + QStringLiteral("    "));
    // The index must be read before the replacement, as the grid is no longer one of the
    // splitter's widgets afterwards. The same index then names the new pane when the stretch is
    // set.
    const int at = FAcctSumSpter->indexOf(FPosGridPnl);
    FAcctSumSpter->replaceWidget(at, lower);
    column->addWidget(FModePanel);
    column->addWidget(FPosGridPnl, 1);
    // Qt hides a widget when its parent changes, so the grid has to be shown again after moving
    // into the new pane.
    FPosGridPnl->show();
    FAcctSumSpter->setStretchFactor(at, 1);
    FRiskWindow = externalrisk::MakeRiskWindow(this, 850, 700);
    // The base view coloured itself before the mode panel existed: its legend takes the
    // scheme's colours now, not at the first change of mode.
    ApplyViewColors();
}

TKx2ExternalPositionViewFrm::~TKx2ExternalPositionViewFrm() {
    // The callbacks registered by this class are let go first, while the view's other members
    // still exist.
    m_ownHandles.clear();
}

// Runs at construction and again on each DATAPRECISION notice. The cells hold formatted text, so a
// caller that changes the precisions later must also reload the account, as the listener does.
void TKx2ExternalPositionViewFrm::ReadPrecisions() {
    FAmountPrec = preferenceInt(QStringLiteral("AmountPrecision"), 2);
    FQtyPrecision = preferenceInt(QStringLiteral("QtyPrecision"), 0);
    FQuotedPricePrecision = preferenceInt(QStringLiteral("QuotedPricePrecision"), 3);
    FDefaultPrecision = preferenceInt(QStringLiteral("defaultprecision"), 3);
}

// --- modes ---

void TKx2ExternalPositionViewFrm::SetPositionMode(int mode) {
    // Choosing the current mode again does nothing, which spares the user a reload and the loss of
    // the selected symbols.
    if (mode == FPositionMode)
        return;
    // For the first mode the radio button is checked before the host is told, so a handler that
    // looks at the buttons already finds the right one.
    if (FPositionMode == -1) {
        QRadioButton* button = mode == 1 ? rbExternal : mode == 2 ? rbMixed : rbAccount;
        button->setChecked(true);
    }
    // Must come before FPositionMode changes: the host is given the mode being left while the grid
    // still has that mode's columns. Going from 0 to 2 reports 0. At the first choice there is no
    // old mode, so the new one is reported.
    if (mode != -1 && FOnModeChanging)
        FOnModeChanging(FPositionMode == -1 ? mode : FPositionMode);
    FPositionMode = mode;
    (mode == 1 ? rbExternal : mode == 2 ? rbMixed : rbAccount)->setChecked(true);
    btnEditExternal->setVisible(mode == 1 || mode == 2);
    FSelectedSymbols.clear();
    // From here on GetDefaultColumns answers for the new mode, so the grids are set up after
    // FPositionMode is set. The host's changed handler follows, when it can lay its kept columns
    // over the new grid, and the reload comes last so that the rows are filled into the final
    // columns.
    InitGrids();
    if (FOnModeChanged)
        FOnModeChanged(mode);
    ApplyViewColors();
    ReloadAccount(FAccount);
}

const TcolList& TKx2ExternalPositionViewFrm::GetDefaultColumns() {
    // Made again on every call: the columns on offer follow the mode.
    FDefaultColumns.clear();
    FDefaultsBuilt = true;
    // Before a mode has been chosen (-1) the columns of Account mode are offered. It also keeps
    // the shift below from getting a negative count.
    const int mode = std::max(0, FPositionMode);
    for (const ExtColumnDef& c : kExtColumns) {
        const QString key = QString::fromLatin1(c.key);
        if (!IsColumnEnabled(key))
            continue;
        if (c.listedOnly && PVColumn.isEmpty())
            continue;
        // In External mode the tested bit is 1 << 1 = 2: a mask of 5 gives 0 and drops the column,
        // while 7 or 6 keeps it.
        bool offered = c.modes & (1u << mode);
        // Currency is offered in External mode regardless of PVColumn, and elsewhere when PVColumn
        // names it. The key is put in upper case for the comparison, so the entry in PVColumn must
        // be upper case too.
        if (c.id == 16004)
            offered = mode == 1 || (!PVColumn.isEmpty() && PVColumn.split(u',').contains(key.toUpper()));
        if (!offered)
            continue;
        QString caption = QString::fromLatin1(c.caption);
        if (c.id == 482 && FShowQueuedQty)
            caption = QStringLiteral("Queued Quantity");
        FDefaultColumns.AddColumn(c.id, caption, c.align, c.width, -1, csNormal);
    }
    return FDefaultColumns;
}

void TKx2ExternalPositionViewFrm::ApplyCustomColumns(const QString& chosenCaptions) {
    TKx2PositionViewExFrm::ApplyCustomColumns(chosenCaptions);
    // The host keeps each mode's columns.
    if (FOnModeChanging)
        FOnModeChanging(FPositionMode);
}

// --- rows ---

void TKx2ExternalPositionViewFrm::CollectPositions(TPortfolioClass* portfolio, TAccount* account, double& accept,
                                                   double& market, QList<TPositionDataClass*>& list) {
    // Emptied before the mode is looked at, so Account mode leaves no symbols behind from an
    // earlier Mixed pass and IsExternal answers false there.
    FExternalSymbols.clear();
    FHeldSymbols.clear();
    if (FPositionMode <= 0) {
        TKx2PositionViewExFrm::CollectPositions(portfolio, account, accept, market, list);
        return;
    }
    // Tells whether the currency selector has a say. The combo is tested relative to this view, so
    // a hidden window around it does not switch the filter off.
    const bool filter = FCurrencyCombo->isVisibleTo(this) && FMultiCurrency;
    const QString chosen = FCurrencyCombo->currentText();
    // Keeps a row out of the list. With a currency chosen, holdings in other currencies go. At the
    // first entry, and then only if it is the "Consolidated" one, those in the account's
    // UnconvertCurrencies go, as they cannot be added to a converted total. The account pointer
    // must not be null in these two modes.
    auto rejected = [&](TPositionDataClass* p) {
        if (!filter)
            return false;
        if (FCurrencyCombo->currentIndex() > 0)
            return p->GetCurrency() != chosen;
        return FCurrencyCombo->itemData(0).toString() == QLatin1String("Consolidated") &&
               account->UnconvertCurrencies.contains(p->GetCurrency());
    };
    // With one currency chosen, only its holdings count towards the totals.
    auto counts = [&](TPositionDataClass* p) {
        // Looks redundant after rejected(), but an outside holding merged into a held row skips
        // that test, and its value is still checked here by its own currency.
        return !(filter && FCurrencyCombo->currentIndex() > 0) || p->GetCurrency() == chosen;
    };
    const bool gross = FSummaryMode & 64;
    // Adds a value to the market total and its lendable part to the accept total. A value of
    // 10,000 whose group record has Margin 0.5 adds 10,000 and 5,000; without a group record the
    // second total gets nothing.
    auto addTotals = [&](TPositionDataClass* p, double value) {
        if (!counts(p))
            return;
        market += value;
        TProductRecord* record = TProductMaster::GetInstance().GetGroupProductRecord(p->Symbol, FAccount);
        if (record && record->IsGroupRecord)
            accept += value * record->Margin;
    };
    // Cleared for each pass so that External mode, which never sets it below, does not average
    // against the portfolio of an earlier Mixed pass.
    FAccountPortfolio = nullptr;
    QHash<QString, TPositionDataClass*> heldBySymbol;
    if (FPositionMode == 2 && portfolio) {
        FAccountPortfolio = portfolio;
        for (int i = 0; i < portfolio->Positions.Count(); ++i) {
            TPositionDataClass* p = portfolio->Positions.At(i);
            if (!p || p->IsCurrency || p->GetProductType() == 11 || rejected(p))
                continue;
            // A holding removed outside since the last pass leaves no trace on the row.
            p->ExtQty = p->ExtPrice = 0;
            // A hidden zero holding is not entered in the held sets either. If the same symbol is
            // also held outside, it then gets a row of its own and the external colour.
            if (FHideZeroQty && p->GetNetQty() == 0 && p->CCOGSellQty == 0)
                continue;
            list << p;
            FHeldSymbols.insert(p->Symbol);
            heldBySymbol.insert(p->Symbol, p);
            addTotals(p, GetMarketValue(p, gross));
        }
    }
    TExternalPortfolioList* externals = TExternalPortfolioList::GetInstance();
    FExternalPortfolio = externals ? externals->GetPortfolio(FAccount) : nullptr;
    if (!FExternalPortfolio) {
        if (externals && !FAccount.isEmpty())
            externals->AddPortfolio(FAccount);
        return;
    }
    for (int i = 0; i < FExternalPortfolio->Positions.Count(); ++i) {
        TPositionDataClass* e = FExternalPortfolio->Positions.At(i);
        if (!e || e->IsCurrency)
            continue;
        // Noted before the tests below, so the set also names outside holdings that get no row. It
        // answers where a symbol is held, not whether it is listed.
        FExternalSymbols.insert(e->Symbol);
        TPositionDataClass* held = heldBySymbol.value(e->Symbol);
        // Held in both places: the outside quantity and price are copied onto the account's own
        // row, and the cells work out the sums from there. A second row would show the symbol
        // twice.
        if (held) {
            held->ExtQty = e->ExtQty;
            held->ExtPrice = e->ExtPrice;
        } else {
            if (FHideZeroQty && e->ExtQty == 0)
                continue;
            if (rejected(e))
                continue;
            list << e;
        }
        // The outside value is added on top of the own value counted in the first loop, so a
        // merged row enters the totals with both.
        addTotals(e, GetExtraMarketValue(e));
    }
    // The totals were summed unconverted and are brought to the shown currency at the end: the
    // chosen currency if there is one, otherwise the "equal to" currency. With a rate of 2, a
    // market total of 10,000 becomes 5,000.
    double rate = FMultiCurrency ? usableRate(EqualToRate()) : 1.0;
    if (filter && FCurrencyCombo->currentIndex() > 0)
        rate = usableRate(SelectedRate());
    // Outside rows were appended after the own ones; sorting by symbol mixes the two kinds. Linked
    // rows are placed afterwards, since the sort would undo any order given before it.
    std::stable_sort(list.begin(), list.end(), [](const TPositionDataClass* a, const TPositionDataClass* b) {
        return a->Symbol.compare(b->Symbol, Qt::CaseInsensitive) < 0;
    });
    if (TAccountRiskManModel::IsAutoConvertSymbol(FAccount))
        PlaceLinkedRows(list);
    // The same condition as in MarginRatio, so the total and the cells of the accept value column
    // are both zero for an account that has no margin.
    if (!(account->Margin == 1 || (FSummaryMode & 2)))
        accept = 0;
    market /= rate;
    accept /= rate;
}

bool TKx2ExternalPositionViewFrm::IsExternal(const QString& symbol) const {
    return FExternalSymbols.contains(symbol);
}

bool TKx2ExternalPositionViewFrm::IsHeld(const QString& symbol) const {
    // The mode test matters as well as the set: outside Mixed mode a row shows no own quantity,
    // even for a symbol the account holds.
    return FPositionMode == 2 && FHeldSymbols.contains(symbol);
}

// Turns a cell's amount into the "equal to" currency. It is usable outside a fill too, when
// FFillRate is 0 and the rate is looked up afresh.
double TKx2ExternalPositionViewFrm::ModeRate() const {
    // One fill reads the rate once: it cannot change while the rows are written.
    return FFillRate > 0 ? FFillRate : usableRate(EqualToRate());
}

double TKx2ExternalPositionViewFrm::MarginRatio(TPositionDataClass* p, TAccount* account) const {
    if (!account || !(account->Margin == 1 || (FSummaryMode & 2)))
        return 0;
    TProductRecord* record = TProductMaster::GetInstance().GetGroupProductRecord(p->Symbol, FAccount);
    return record && record->IsGroupRecord ? record->Margin : 0;
}

// Whole quantities are written without decimals whatever the precision: at a precision of 2, 100
// has no decimal part but 100.5 gets two places.
QString TKx2ExternalPositionViewFrm::QtyText(double value) const {
    if (std::fabs(value - std::trunc(value)) > 1e-9)
        return TFormatter::FormatNumber(FQtyPrecision, false, value).trimmed();
    return TFormatter::FormatFloatAligned(value).trimmed();
}

QString TKx2ExternalPositionViewFrm::AmountText(double value, int precision) const {
    return TFormatter::FormatNumber(precision, true, value).trimmed();
}

// The own holding is looked up by the row's key and dropped if its symbol differs, so an outside
// row cannot be averaged with an unrelated holding. With no own holding the input is built from
// the outside quantity and price alone. It depends on the portfolio noted by the last
// CollectPositions.
double TKx2ExternalPositionViewFrm::MixedAvgPrice(TPositionDataClass* row) {
    TPositionDataClass* own = FAccountPortfolio ? FAccountPortfolio->Positions.Get(row->Key) : nullptr;
    if (own && own->Symbol != row->Symbol)
        own = nullptr;
    const TMixedAvgInput in = MixedAvgInputOf(FAccountPortfolio, own, row->GetPrevClose(), row->ExtQty, row->ExtPrice);
    return MixedAveragePrice(FAvgPriceMode, in);
}

void TKx2ExternalPositionViewFrm::GetPositionCellText(TPositionDataClass* p, TAccount* account, QString& text,
                                                      const Tcolinfo& column) {
    // Answered before the mode test so that the column works in Account mode as well. The
    // position's own currency comes first, then that of its price item, then the base currency.
    if (column.attr == 16004) {
        text = p->GetCurrency();
        if (text.isEmpty())
            if (TPriceClass* price = p->GetPriceItem())
                text = price->Currency;
        if (text.isEmpty())
            text = TCurrencyProcessor::BaseCurrency();
        return;
    }
    if (FPositionMode <= 0) {
        TKx2PositionViewExFrm::GetPositionCellText(p, account, text, column);
        return;
    }
    const double rate = ModeRate();
    const bool held = IsHeld(p->Symbol);
    const double ext = p->ExtQty, x = p->ExtPrice;
    auto price = [&](double v, int precision) {
        return TFormatter::GetInstance().FormatSymbolPrice(p->Symbol, precision, v, true, -1, false).trimmed();
    };
    const bool gross = FSummaryMode & 64;
    switch (column.attr) {
    case 4: text = QtyText(held ? GetNetQuantity(p) : 0); break;
    case 16002: text = QtyText(ext); break;
    case 16003: text = price(x, FQuotedPricePrecision); break;
    case 16005: text = QtyText(held ? GetNetQuantity(p) + ext : ext); break;
    case 115: text = price(FPositionMode == 2 && held ? MixedAvgPrice(p) : x, FDefaultPrecision); break;
    case 997: {
        // Own and outside value together, times the margin ratio. An own value of 6,000 and an
        // outside one of 4,000 at a ratio of 0.5 and a rate of 1 show 5,000.
        const double value = GetMarketValue(p, gross) + (held ? GetExtraMarketValue(p) : 0);
        text = AmountText(MarginRatio(p, account) * value / rate, FAmountPrec);
        break;
    }
    case 998:
        if (held)
            text = AmountText((GetExtraMarketValue(p) + GetMarketValue(p, gross)) / rate, FAmountPrec);
        else
            text = AmountText(GetMarketValue(p, gross) / rate, 3);
        break;
    case 1105: text = QtyText(held ? GetAvailableQty(p) + ext : GetAvailableQty(p)); break;
    case 5001: {
        // A position without market value shows zero; working on would report its whole cost as a
        // loss.
        if (GetMarketValue(p, gross) == 0) {
            text = AmountText(0, FAmountPrec);
            break;
        }
        // Mixed mode uses the averaged cost over both quantities. With 100 own and 50 outside at
        // an average of 50 and a price of 52, the result is (52 - 50) * 150 = 300, then converted
        // to the base currency and divided by the rate.
        const double cost = FPositionMode == 2 ? MixedAvgPrice(p) : x;
        const double qty = FPositionMode == 2 ? (held ? GetNetQuantity(p) + ext : ext) : ext;
        double pl = (p->GetNominalPrice() - cost) * qty;
        if (TPriceClass* item = p->GetPriceItem())
            pl = item->ToBaseCurrency(pl);
        text = AmountText(pl / rate, FAmountPrec);
        break;
    }
    default: TKx2PositionViewExFrm::GetPositionCellText(p, account, text, column);
    }
}

void TKx2ExternalPositionViewFrm::ShowPortfolio(TPortfolioClass* portfolio) {
    // The outside holdings come without an account portfolio of their own.
    if (!portfolio && FPositionMode > 0)
        portfolio = GetPortfolio(FAccount);
    // Set around the base fill and reset to 0 right after it, so that a later cell request does
    // not use a stale rate.
    FFillRate = usableRate(EqualToRate());
    TKx2PositionViewExFrm::ShowPortfolio(portfolio);
    FFillRate = 0;
    // Colours follow once the rows exist. Mixed mode has three cases: both places, outside only,
    // and own only, which keeps the data colour.
    const QList<TPositionDataClass*> shown = ShownPositions();
    for (int i = 0; i < shown.size(); ++i) {
        const QString& symbol = shown[i]->Symbol;
        rt::TColor colour = DataColor;
        if (FPositionMode == 1)
            colour = coExternalColor;
        else if (FPositionMode == 2 && IsExternal(symbol))
            colour = IsHeld(symbol) ? coMixedColor : coExternalColor;
        // Positions count from 0 but their grid rows from 1, hence the offset.
        FPositionGrid->setRowFontColor(i + 1, colour);
    }
}

// --- colours and fonts ---

void TKx2ExternalPositionViewFrm::ApplyViewColors() {
    TUserConfigMgr& cfg = TUserConfigMgr::GetInstance();
    const QString scheme = cfg.GetStrValue(QStringLiteral("Preference"), QStringLiteral("Color"));
    coExternalColor = cfg.GetColorValueDef(scheme, QStringLiteral("coExternalColor"), coExternalColor);
    coMixedColor = cfg.GetColorValueDef(scheme, QStringLiteral("coMixedColor"), coMixedColor);
    TKx2PositionViewExFrm::ApplyViewColors();
    coSelectedFground = cfg.GetColorValueDef(scheme, QStringLiteral("coSelectedFground"), coSelectedFground);
    if (!FModePanel)
        return;
    // The element type is spelled out because the list mixes labels and radio buttons, from which
    // a plain braced list could not deduce one.
    for (QWidget* w : std::initializer_list<QWidget*>{lblPositionType, lblAccountLegend, rbAccount, rbExternal, rbMixed})
        applyFontColor(w, LabelFontColor);
    for (QPushButton* b : {btnEditExternal, btnRiskAnalysis}) {
        applyBackColor(b, ButtonBackColor);
        applyFontColor(b, ButtonFontColor);
    }
    applyFontColor(lblExternalLegend, coExternalColor);
    applyFontColor(lblMixedLegend, coMixedColor);
    const rt::TColor panel = cfg.GetColorValueDef(scheme, QStringLiteral("coPosViewBground"), BackColor);
    applyBackColor(FModePanel, panel);
    FModePanel->setAutoFillBackground(true);
    FPositionGrid->setSelectedCellColors(FPositionGrid->SelectedColor(), coSelectedFground);
    if (FPositionMode == 2)
        for (const char* box : {"FTMVMo", "FTAVMo"})
            if (QLabel* value = Values.value(QString::fromLatin1(box)))
                applyFontColor(value, coMixedColor);
}

void TKx2ExternalPositionViewFrm::ApplyGridFonts() {
    TKx2PositionViewExFrm::ApplyGridFonts();
    if (!FModePanel || !FAcctLb)
        return;
    for (QWidget* w : std::initializer_list<QWidget*>{lblPositionType, lblAccountLegend, lblExternalLegend,
                                                      lblMixedLegend, rbAccount, rbExternal, rbMixed,
                                                      btnEditExternal, btnRiskAnalysis})
        w->setFont(FAcctLb->font());
}

// --- listeners ---

void TKx2ExternalPositionViewFrm::RegisterListeners(QObject* owner) {
    TKx2PositionViewExFrm::RegisterListeners(owner);
    // A guarded pointer, which Qt resets to null when the view is destroyed; the callbacks test it
    // before touching any member.
    QPointer<TKx2ExternalPositionViewFrm> self(this);
    if (TExternalPortfolioList* externals = TExternalPortfolioList::GetInstance())
        m_ownHandles.push_back(externals->RegisterExternalPortfolioCallback(
            [self](TObjectRef event, TObjectRef) {
                const auto* portfolio = event.as<TPortfolioClass>();
                // A notice without a portfolio counts for every account. Account mode shows no
                // outside holdings and ignores both kinds.
                if (self && self->FPositionMode > 0 && (!portfolio || portfolio->AccountID == self->FAccount))
                    self->ReloadAccount(self->FAccount);
            },
            owner));
    if (TKx2EventMgr* hub = TKx2EventMgr::GetInstance())
        m_ownHandles.push_back(hub->ListenChannel(kx2cid::DATAPRECISION, [self](TObjectRef, TObjectRef) {
            if (!self)
                return;
            self->ReadPrecisions();
            self->ReloadAccount(self->FAccount);
        }, owner));
}

void TKx2ExternalPositionViewFrm::UnregisterListeners(QObject* owner) {
    TKx2PositionViewExFrm::UnregisterListeners(owner);
    m_ownHandles.clear();
}

// --- actions ---

void TKx2ExternalPositionViewFrm::btnEditExternalClick() {
    TKx2FunctionRegistry::GetInstance().ExecuteFunction(this, QStringLiteral("KX2ExternalPortfolioEditor"), FAccount);
}

// Reads the shared list afresh instead of the grid, so neither the mode, the currency filter nor
// hidden rows change what is sent. An account without outside holdings gives an empty list.
externalrisk::THoldings TKx2ExternalPositionViewFrm::RiskHoldings() const {
    externalrisk::THoldings holdings;
    TExternalPortfolioList* externals = TExternalPortfolioList::GetInstance();
    TPortfolioClass* portfolio = externals ? externals->GetPortfolio(FAccount) : nullptr;
    if (!portfolio)
        return holdings;
    for (int i = 0; i < portfolio->Positions.Count(); ++i) {
        const TPositionDataClass* e = portfolio->Positions.At(i);
        if (e && e->ExtQty > 0)
            holdings << qMakePair(e->Symbol, e->ExtQty);
    }
    return holdings;
}

void TKx2ExternalPositionViewFrm::btnRiskAnalysisClick() {
    externalrisk::PostHoldings(FRiskWindow, RiskHoldings());
}
