/*
 * Shows one account's holdings in a grid, with stock totals, cash balances by currency and
 * intraday figures below, and turns rows into copied or closing orders. The constructor builds and
 * wires the widgets; InitView then reads the settings, builds the columns, subscribes to changes
 * and sets the first account, so it has to run before the view can print. An account change goes
 * through SetAccount to ChangePortfolio, which calls printPosition to list, sort and write the
 * rows and then to refill the cash summary. Listeners for portfolio, account, product and
 * preference changes re-enter that same path at the step they need. Rows are tied to positions by
 * the symbol text in the grid, and FAccount with FPrevAccount tells a switch of account from a
 * plain revaluation.
 */
#include "Kx2PositionView.h"

#include "Account.h"
#include "AccountModel.h"
#include "AcctEdit.h"
#include "BrowserFrame/BrowserFrame.h"
#include "CurrencyProcessor.h"
#include "CustomColumnForm.h"
#include "Formatter.h"
#include "GlobalSelection.h"
#include "Kx2ApplicationProfile.h"
#include "KX2Dialogs.h"
#include "Kx2EventMgr.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2Utils.h"
#include "Position/PositionViewTools.h"
#include "PortfolioList.h"
#include "PriceClass.h"
#include "OrderActionControl.h"
#include "ProductMaster.h"
#include "ResourceMan.h"
#include "RiskManModel.h"
#include "StringAlignGridTool.h"
#include "UserConfigMgr.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubOrder.h"

#include "rtDialogs.h"
#include "rtLanguageModule.h"
#include "rtStringGrid.h"
#include "rtStringList.h"
#include "zubLog.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <cmath>

using namespace positionview;

// Shared by all instances of the view. The handler set up in InitView tests it at each call, so it
// may be assigned after a view has been opened.
std::function<void(QObject* sender)> TKx2PositionViewFrm::ActiveToAMSPrice;

namespace {
// The view the product master's single change callback points to (i-Mode and AE-Mode).
TKx2PositionViewFrm* productMasterView = nullptr;
}  // namespace

namespace {

// The setting is read at the first call and kept for the life of the process, so a later change of
// it has no effect here.
bool newCategoryStyle() {
    static const bool on = ClientAppOn(QStringLiteral("NewCategoryStyle"));
    return on;
}

// Registers the frame factory under number 7 while static objects are constructed, before main
// runs. The factory returns a frame on which InitView has not run yet, unlike Clone, which runs
// it.
struct RegisterQuxPositionView {
    RegisterQuxPositionView() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            7, [] { return static_cast<TFrameKx2Base*>(new TKx2PositionViewFrm); });
    }
} registerQuxPositionView;

// An empty string is not a number, and neither is one with a sign, a point or a space, so such
// symbols sort as text.
bool isWholeNumber(const QString& s) {
    return !s.isEmpty() && std::all_of(s.begin(), s.end(), [](QChar c) { return c.isDigit(); });
}

// Rank of a symbol in the view's order: 5-digit codes, 6-digit codes, other numbers, text.
int symbolRank(const QString& s) {
    // Tested first, so the length below counts digits and a five-letter text symbol does not land
    // among the 5-digit codes.
    if (!isWholeNumber(s))
        return 3;
    return s.size() == 5 ? 0 : s.size() == 6 ? 1 : 2;
}

// Red is the low byte of this colour layout, so the value must not be read as RGB.
constexpr rt::TColor kRed = 0x000000FF;

// The intraday figures of the cash summary, in their order on the panel.
struct IntradayRow {
    // Serves both as the object name of the value label and as the key that setValue,
    // setValueVisible and ValueText look up, so renaming one here means renaming it at those calls
    // too.
    const char* name;
    // Empty for InterestDate, which shares the caption of the Interest entry before it.
    const char* caption;
};
constexpr IntradayRow kIntraday[] = {
    {"TradeDay", "Trade Day"},
    {"SettlementDay", "Settlement Day"},
    {"Available", "Available"},
    {"SavingPlan", "Saving Plan Balance"},
    {"Interest", "Interest as of"},
    {"InterestDate", ""},
    {"PSLSales", "PSL Sales"},
    {"PSLWeb", "PSL Web"},
    {"UnclearCheque", "Unclear Cheque"},
    {"PPSales", "PP Sales"},
    {"PPWeb", "PP Web"},
    {"NetWithdrawable", "Net Withdrawable"},
    {"PPNoMargin", "PP No Margin"},
    {"CreditLimit", "Credit Limit"},
    {"PendingApproval", "Total Pending Approval"},
};

}  // namespace

namespace {

// The sort key of a symbol in the view's order, worked out once per symbol.
struct SymbolKey {
    // From symbolRank, 0 to 3; it decides before anything else in keyLess.
    int rank;
    // Filled for ranks 0 and 1, whose five or six digits fit easily, and 0 for the rest, where a
    // long run of digits could overflow.
    qint64 value;
    // Points at the caller's string and does not own it, so a key must not outlive or outlast a
    // change of that string.
    const QString* text;
};

// Strict order over three steps: rank, then number, then text. So 00005 comes before 00700 by
// value, and 00700 before 600000 by rank although both are numbers.
bool keyLess(const SymbolKey& a, const SymbolKey& b) {
    if (a.rank != b.rank)
        return a.rank < b.rank;
    // Only the 5- and 6-digit ranks carry a value; for the others both values are 0 and the text
    // has to decide.
    if (a.rank < 2 && a.value != b.value)
        return a.value < b.value;
    // Numbers of other lengths compare character by character, so 1000 comes before 700.
    if (a.rank < 3)
        return *a.text < *b.text;
    // Text symbols follow the user's locale, so their order can differ between desks.
    return QString::localeAwareCompare(*a.text, *b.text) < 0;
}

// The key keeps the address of s, so the argument must be a string that lives as long as the key,
// not a temporary stored for later.
SymbolKey keyOf(const QString& s) {
    const int rank = symbolRank(s);
    return {rank, rank < 2 ? s.toLongLong() : 0, &s};
}

}  // namespace

// Builds each key once before sorting instead of at every comparison, then writes the pointers
// back in order. The keys point into the positions' own Symbol strings, so no position may be
// freed or renamed meanwhile.
void TKx2PositionViewFrm::sortBySymbol(QList<TPositionDataClass*>& list) {
    std::vector<std::pair<SymbolKey, TPositionDataClass*>> keyed;
    keyed.reserve(size_t(list.size()));
    for (TPositionDataClass* p : std::as_const(list))
        keyed.push_back({keyOf(p->Symbol), p});
    // Stable, so positions with equal symbols keep the order in which the portfolio lists them and
    // do not swap places between redraws.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return keyLess(a.first, b.first); });
    for (int i = 0; i < list.size(); ++i)
        list[i] = keyed[size_t(i)].second;
}

// The same order as sortBySymbol for a single pair of symbols. The keys live only inside this
// expression, within the lifetime of both arguments.
bool PositionViewSymbolLess(const QString& a, const QString& b) {
    return keyLess(keyOf(a), keyOf(b));
}

// Creates and connects the widgets but reads no settings and shows no account; that is left to
// InitView. Widgets whose place or visibility depends on settings are created here and arranged
// there.
TKx2PositionViewFrm::TKx2PositionViewFrm(QWidget* owner) : TFrameKx2Base(owner) {
    setObjectName(QStringLiteral("Kx2PositionViewFrm"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* bar = new QHBoxLayout(Panel1);
    bar->setContentsMargins(4, 4, 4, 4);
    lb_Account = new QLabel(QStringLiteral("Account"), Panel1);
    lb_Account->setObjectName(QStringLiteral("lb_Account"));
    edit_Account = new TAccountEdit(Panel1);
    edit_Account->setObjectName(QStringLiteral("edit_Account"));
    edit_Account->setFixedWidth(110);
    // Enter in the box is handled as leaving it.
    edit_Account->ExitOnEnter = true;
    // Leaving the box is what commits a typed account; edit_AccountExit decides whether it is
    // taken.
    edit_Account->OnExit = [this](QObject*) { edit_AccountExit(); };
    cbAcct = new QCheckBox(Panel1);
    cbAcct->setObjectName(QStringLiteral("cbAcct"));
    lAcctType = new QLabel(Panel1);
    lAcctType->setObjectName(QStringLiteral("lAcctType"));
    memo_accountInfo = new QPlainTextEdit(Panel1);
    memo_accountInfo->setObjectName(QStringLiteral("memo_accountInfo"));
    SetUpAccountInfoBox(memo_accountInfo);
    Currencylbl = new QLabel(QStringLiteral("Currency"), Panel1);
    Currencylbl->setObjectName(QStringLiteral("Currencylbl"));
    CurrencyCombo = new QComboBox(Panel1);
    CurrencyCombo->setObjectName(QStringLiteral("CurrencyCombo"));
    // Only creates the button. It gets its place in the bar from layoutButtons, which InitView
    // calls.
    auto button = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, Panel1);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    btnPrint = button("btnPrint", QStringLiteral("&Export Position"));
    MoreInfo = button("MoreInfo", QStringLiteral("&MoreInfo"));
    btnClosePosition = button("btnClosePosition", QStringLiteral("&Close Position"));
    but_Close = button("but_Close", QStringLiteral("Close"));
    bar->addWidget(lb_Account);
    bar->addWidget(edit_Account);
    bar->addWidget(cbAcct);
    bar->addWidget(lAcctType);
    bar->addWidget(memo_accountInfo, 1);
    layout->addWidget(Panel1);

    grid_pos = new rt::TStringGrid(this);
    grid_pos->setObjectName(QStringLiteral("grid_pos"));
    // A figure that grows past its column (a new total, a larger font) widens it.
    grid_pos->OnTextOverflow = [g = grid_pos] { g->WidenColsToTexts(0, g->RowCount() - 1); };
    // One title row and one empty data row, the smallest shape the view uses; printPosition keeps
    // to the same minimum of two.
    grid_pos->setRowCount(2);
    grid_pos->setFixedRows(1);
    grid_pos->setFixedCols(0);
    grid_pos->setColSizing(true);
    // Many positions and columns as wide as their texts: both ways scroll.
    grid_pos->setScrollBars(true);

    StockSummaryPanel = new QWidget(this);
    StockSummaryPanel->setObjectName(QStringLiteral("StockSummaryPanel"));
    auto* stock = new QHBoxLayout(StockSummaryPanel);
    stock->setContentsMargins(4, 2, 4, 2);
    auto label = [](QWidget* parent, const char* name, const QString& text) {
        auto* l = new QLabel(text, parent);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    stock->addWidget(label(StockSummaryPanel, "LStockSummary", QStringLiteral(" Stock Summary")));
    stock->addWidget(label(StockSummaryPanel, "lTotalMkt", QStringLiteral("Total Market Value : ")));
    lTotalMktvalue = label(StockSummaryPanel, "lTotalMktvalue", QStringLiteral("0"));
    stock->addWidget(lTotalMktvalue);
    stock->addWidget(label(StockSummaryPanel, "lTotalMar", QStringLiteral("Total Margin Value :")));
    lTotalMarValue = label(StockSummaryPanel, "lTotalMarValue", QStringLiteral("0"));
    stock->addWidget(lTotalMarValue);
    stock->addStretch(1);

    Panel3 = new QWidget(this);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    auto* bottom = new QVBoxLayout(Panel3);
    bottom->setContentsMargins(0, 0, 0, 0);
    Splitter2 = new QSplitter(Qt::Vertical, Panel3);
    Splitter2->setObjectName(QStringLiteral("Splitter2"));
    // Created with the splitter as parent, which makes it the upper part; the memo panel created
    // after it becomes widget 1, on which GetLayoutData relies.
    CashSummaryGrid = new rt::TStringGrid(Splitter2);
    CashSummaryGrid->setObjectName(QStringLiteral("CashSummaryGrid"));
    // A figure that grows past its column (a new total, a larger font) widens it.
    CashSummaryGrid->OnTextOverflow = [g = CashSummaryGrid] { g->WidenColsToTexts(0, g->RowCount() - 1); };
    CashSummaryGrid->setColCount(4);
    CashSummaryGrid->setRowCount(2);
    CashSummaryGrid->setFixedRows(1);
    CashSummaryGrid->setFixedCols(0);
    CashSummaryGrid->setScrollBars(true);
    const char* const cashHeaders[] = {"Opening Balance", "Trade Day Balance", " Settlement Day Balance",
                                       "Available Balance"};
    for (int c = 0; c < 4; ++c) {
        CashSummaryGrid->setCells(c, 0, QString::fromLatin1(cashHeaders[c]));
        CashSummaryGrid->setColWidths(c, 130);
        // The first column receives the currency code in FillCashSummary and reads from the left;
        // the other three receive amounts.
        CashSummaryGrid->setColAlignment(c, c == 0 ? rt::alLeft : rt::alRight);
    }
    auto* memos = new QWidget(Splitter2);
    memos->setObjectName(QStringLiteral("lCashsummary"));
    auto* grid = new QGridLayout(memos);
    grid->setContentsMargins(4, 2, 4, 2);
    grid->addWidget(label(memos, "IntradayBalPanel", QStringLiteral("Intraday Balance")), 0, 0, 1, 2);
    // Counts the cells of the figure grid, five rows to a column pair, and not the entries of
    // kIntraday, since InterestDate takes no cell of its own. PSLSales is the seventh entry but
    // has i = 5, which puts it in row 1, columns 2 and 3.
    int i = 0;
    // Set by the Interest entry and used by InterestDate, so Interest has to stand directly before
    // InterestDate in kIntraday; otherwise this is still null, or the date lands in another
    // figure's cell.
    QLabel* interestCaption = nullptr;
    for (const IntradayRow& r : kIntraday) {
        TValueBox box;
        box.name = QString::fromLatin1(r.name);
        box.value = label(memos, r.name, QStringLiteral("0"));
        box.value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        box.value->setMinimumWidth(90);
        if (box.name == QLatin1String("InterestDate")) {
            // The date stands beside the interest caption, not in a row of its own; before an
            // account is shown it reads as no date, as an account without one does.
            box.caption = interestCaption;
            box.value->setText(InterestDateText(QString()));
            // Caption and date are wrapped in one widget so that both fit the caption column,
            // leaving the value column of that row to the interest amount.
            auto* pair = new QWidget(memos);
            auto* h = new QHBoxLayout(pair);
            h->setContentsMargins(0, 0, 0, 0);
            interestCaption->setParent(pair);
            h->addWidget(interestCaption);
            box.value->setParent(pair);
            box.value->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            h->addWidget(box.value, 1);
            // i has already moved past Interest, so i - 1 finds its row again: with i = 5 this
            // gives row 5, column 0.
            grid->addWidget(pair, 1 + (i - 1) % 5, ((i - 1) / 5) * 2);
            // Stored with the caption of Interest, so hiding either figure through setValueVisible
            // hides that caption for both. The continue skips the increment of i, which keeps the
            // next figure in the next free cell.
            FValues.push_back(box);
            continue;
        }
        box.caption = label(memos, "", QString::fromLatin1(r.caption));
        // This caption is held back from the grid here because the next entry places it together
        // with the date.
        if (box.name == QLatin1String("Interest"))
            interestCaption = box.caption;
        else
            grid->addWidget(box.caption, 1 + i % 5, (i / 5) * 2);
        grid->addWidget(box.value, 1 + i % 5, (i / 5) * 2 + 1);
        FValues.push_back(box);
        ++i;
    }
    // Row 6 is the first one below the five rows of figures, which start at row 1 under the panel
    // title.
    grid->addWidget(label(memos, "Label23", QStringLiteral("All figures are in HKD equivalent.")), 6, 0, 1, 4);
    bottom->addWidget(Splitter2);

    Splitter1 = new QSplitter(Qt::Vertical, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    // The positions and their totals share one widget, so dragging the splitter moves them
    // together against the cash part.
    auto* upper = new QWidget(Splitter1);
    auto* upperLayout = new QVBoxLayout(upper);
    upperLayout->setContentsMargins(0, 0, 0, 0);
    upperLayout->addWidget(grid_pos, 1);
    upperLayout->addWidget(StockSummaryPanel);
    Splitter1->addWidget(upper);
    Splitter1->addWidget(Panel3);
    Splitter1->setStretchFactor(0, 3);
    Splitter1->setStretchFactor(1, 1);
    layout->addWidget(Splitter1, 1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->addAction(QStringLiteral("Font"), this, [this] {
        // The position grid's font stands for both grids, because setTextFont gives them the same
        // one.
        QFont font = grid_pos->font();
        if (KX2FontDialog(font, this))
            setTextFont(&font);
    });
    PopupMenu1->addAction(QStringLiteral("Customize Column"), this, [this] { FCustomColMenuClick(); });
    PopupMenu2 = new QMenu(this);
    PopupMenu2->addAction(QStringLiteral("Font"), this, [this] {
        QFont font = grid_pos->font();
        if (KX2FontDialog(font, this))
            setTextFont(&font);
    });

    // The clicked signal does not fire when the box is checked by code, which is why SetupParam
    // calls cbAcctClick itself.
    connect(cbAcct, &QCheckBox::clicked, this, [this] { cbAcctClick(); });
    connect(btnClosePosition, &QPushButton::clicked, this, [this] { btnClosePositionClick(); });
    connect(btnPrint, &QPushButton::clicked, this, [this] { btnPrintClick(); });
    connect(MoreInfo, &QPushButton::clicked, this, [this] { MoreInfoClick(); });
    // The view does not close itself; whoever set OnCloseView decides what happens to it.
    connect(but_Close, &QPushButton::clicked, this, [this] {
        if (OnCloseView)
            OnCloseView(this);
    });
    // The activated signal comes from a choice by the user alone, so filling the list in InitView
    // does not start a refresh before an account is set.
    connect(CurrencyCombo, qOverload<int>(&QComboBox::activated), this, [this] { RefreshPortfolio(); });
    grid_pos->OnDblClick = [this](QPoint) { SelectSymbol(grid_pos); };
    CashSummaryGrid->OnDblClick = [this](QPoint) { SelectSymbol(CashSummaryGrid); };
    // A right press opens the menu and leaves the remembered symbols as they are. Other presses
    // count from row 1 on, so the title row never reaches grid_posSelectCell.
    grid_pos->OnMouseDown = [this](Qt::MouseButton b, Qt::KeyboardModifiers mods, QPoint pos, bool) {
        const QPoint cell = grid_pos->MouseToCell(pos);
        if (b == Qt::RightButton)
            PopupMenu1->popup(grid_pos->mapToGlobal(pos));
        else if (cell.y() >= 1)
            grid_posSelectCell(cell.y(), mods);
    };
    CashSummaryGrid->OnMouseDown = [this](Qt::MouseButton b, Qt::KeyboardModifiers, QPoint pos, bool) {
        if (b == Qt::RightButton)
            PopupMenu2->popup(CashSummaryGrid->mapToGlobal(pos));
    };
}

TKx2PositionViewFrm::~TKx2PositionViewFrm() {
    // The subscription handles go first, before the members their callbacks read are destroyed.
    m_handles.clear();
    // A view opened later may have taken the callback over, and clearing it then would cut off
    // that view. Only the current holder resets it.
    if (productMasterView == this) {
        TProductMaster::GetInstance().OnProductUpdate = nullptr;
        productMasterView = nullptr;
    }
    // Takes back the entry that SetAccount added to the list of accounts in use.
    if (!FAccount.isEmpty())
        TGlobalSelection::GetInstance().RemoveListValue(10, FAccount);
    // The symbol items outlive the view and still hold its address as the key of a pending name
    // callback.
    dropWaits();
}

int TKx2PositionViewFrm::GetFrameMenuItemIndex() const {
    return newCategoryStyle() ? 2 : 0;
}

// Account 123 with the display name ABC gives "Position View - 123(ABC)"; without a display name
// the brackets are left out.
QString TKx2PositionViewFrm::GetTitleCaption() const {
    if (FAccount.isEmpty())
        return QStringLiteral("Position View");
    QString caption = QStringLiteral("Position View - ") + FAccount;
    if (!FDisplayName.isEmpty())
        caption += u'(' + FDisplayName + u')';
    return caption;
}

// Two settings must agree: ShowPositionView has to begin with Y, so "Yes" counts as well, and
// positionView has to name this layout. Letter case does not matter in either.
bool TKx2PositionViewFrm::GetIsVisible() const {
    return ClientApp(QStringLiteral("ShowPositionView")).startsWith(u'Y', Qt::CaseInsensitive) &&
           ClientApp(QStringLiteral("positionView")).compare(QLatin1String("Qux"), Qt::CaseInsensitive) == 0;
}

// The new frame goes through its own InitView and takes its account from the global selection.
// Account, columns and sizes of this frame are not handed over.
TFrameKx2Base* TKx2PositionViewFrm::Clone() {
    auto* frame = new TKx2PositionViewFrm;
    frame->InitView();
    return frame;
}

// Runs once per frame, since a second run would add the currencies and the listeners again. The
// order matters: the formatter and settings come before the columns, and the account comes last
// because setting it fills the grid.
void TKx2PositionViewFrm::InitView() {
    FFormatter = std::make_unique<TFormatter>();
    LoadSettings();
    DataFont = TUserConfigMgr::GetInstance().GetFontValue(QStringLiteral("Preference"), QStringLiteral("DataFont"));
    FClosePositionMode = Entitled(QStringLiteral("ORDClosePosition"));
    // Null selects the whole catalogue. It is built from PVColumn, so LoadSettings must have run.
    setColList(nullptr);
    grid_pos->setMultiSelect(FClosePositionMode);
    // The handler exists only with the entitlement, and btnClosePositionClick sends nothing
    // without it. With no order service it reports failure instead of sending.
    if (FClosePositionMode)
        FOnClosePosition = [](const QList<TzubOrder*>& orders, void* sender, bool close) {
            TOrderActionControl* service = TOrderActionControl::GetInstance();
            return service && service->PlaceOrderList(orders, sender, close);
        };
    // Without the entitlement the member stays unset, and a double click then only copies the
    // order.
    if (Entitled(QStringLiteral("AMSPrice")))
        FOnShowAMSPrice = [](QObject* sender) {
            if (ActiveToAMSPrice)
                ActiveToAMSPrice(sender);
        };
    const bool cny = cnyMapping();
    Currencylbl->setVisible(cny);
    CurrencyCombo->setVisible(cny);
    // The items are added even when the box is hidden; the current text is then HKD, and the code
    // that depends on the currency tests cnyMapping first.
    CurrencyCombo->addItems({QStringLiteral("HKD"), QStringLiteral("CNY")});
    registerListeners();
    // The Qux layout: PVIntradayFields decides the optional figures.
    const bool ppNoMargin = FIntradayFields.contains(QLatin1String("PPNoMargin"), Qt::CaseInsensitive);
    setValueVisible(QStringLiteral("PPNoMargin"), ppNoMargin);
    // Hidden until SetAccount finds an account type that has a limit to show.
    setValueVisible(QStringLiteral("CreditLimit"), false);
    setValueVisible(QStringLiteral("PendingApproval"), FShowPendingApproval);
    MoreInfo->setVisible(!FAcctInfoUrl.isEmpty());
    btnClosePosition->setVisible(FClosePositionMode);
    layoutButtons();
    // In this mode a user without the master login works with a given account, so both the box and
    // its lock are out of reach. Setting the account from code still works.
    if (TKx2ApplicationProfile::GetInstance().Mode == 1 && !TKx2ApplicationProfile::GetInstance().GetIsMasterLogin()) {
        edit_Account->setEnabled(false);
        cbAcct->setEnabled(false);
    }
    InitializeFont();
    setTextFont(&DataFont);
    InitializeColor();
    applyColors();
    // Comes last because it prints at once with the columns, fonts and colours set above. An empty
    // selection leaves the view without an account.
    SetAccount(TGlobalSelection::GetInstance().getValue(10));
}

// Reads the settings into members so that printing a row needs no lookups for them. The
// ACCTPREFERENCE and DATAPRECISION listeners refresh some of them later; the rest keep the values
// read here.
void TKx2PositionViewFrm::LoadSettings() {
    TUserConfigMgr& cfg = TUserConfigMgr::GetInstance();
    const QString pref = QStringLiteral("Preference");
    FZebraColorMode = cfg.GetIntValue(pref, QStringLiteral("ZebraColorMode"));
    // The preference says show and the member says hide, so the value is inverted; FTrimZeros
    // turns ShowZeroDecimal round in the same way.
    FHideZeroQty = !PreferenceOn(QStringLiteral("DisplayZeroQty"));
    FQtyPrecision = cfg.GetIntValue(pref, QStringLiteral("QtyPrecision"));
    FAmountPrecision = cfg.GetIntValue(pref, QStringLiteral("AmountPrecision"));
    FTrimZeros = !cfg.GetBooleanValue(pref, QStringLiteral("ShowZeroDecimal"));
    // When set, the view does not follow account changes made in the global selection.
    FAcctIndependent = cfg.GetBooleanValue(pref, QStringLiteral("AcctIndependent"));
    FCNYExchList = Preference(QStringLiteral("CNYAcctMapExchList"));
    FCNYSuffix = Preference(QStringLiteral("CNYAcctSuffix"));
    FCopyAccount = ClientAppOn(QStringLiteral("positioncopy_account"));
    // Text that is not a number counts as 0. Only 1 has a meaning of its own, in valuationPrice:
    // it selects the last price.
    FNominalMode = rt::StrToIntDef(ClientApp(QStringLiteral("PVNominalMode")), 0);
    FShowPendingApproval = ClientAppOn(QStringLiteral("ShowPendingApprovalAmount"));
    FUserDefineFont = ClientAppOn(QStringLiteral("IsUserDefineFont"));
    FMktValueExceptCust = ClientAppOn(QStringLiteral("PVMktValueExceptCustQty"));
    FIntradayFields = ClientApp(QStringLiteral("PVIntradayFields"));
    FAcctInfoUrl = ClientApp(QStringLiteral("ACCTINFO_URL")).trimmed();
    FPVColumn.clear();
    // "Symbol, qty" becomes SYMBOL and QTY. Upper case and trimming matter because buildCatalogue
    // compares the names exactly; the order written in the setting does not, since the columns
    // follow the catalogue's own order.
    for (const QString& item : ClientApp(QStringLiteral("PVColumn")).toUpper().split(u',', Qt::SkipEmptyParts))
        FPVColumn << item.trimmed();
}

// --- columns ---

void TKx2PositionViewFrm::buildCatalogue() {
    // One entry per possible column, in default display order from left to right.
    struct Def {
        // Alternative names in PVColumn for the same column; one of them is enough to select it.
        // They must be in upper case, as the loaded setting is.
        QStringList keys;
        // Identifies the column everywhere else: cellText switches on it, ColumnIndex searches for
        // it and saved layouts are matched by it.
        int attr;
        const char* header;
        int width;
        int align;  // 1 left, 0 right
        // Marks columns that appear only when PVColumn names them, never by default.
        bool needsList;
    };
    // With the custodian column listed, the quantity column is titled as the overall figure,
    // because its custodian part then stands beside it.
    const bool custodian = FPVColumn.contains(QLatin1String("CUSTODIANQTY"));
    const Def defs[] = {
        {{"SYMBOL"}, 0, "Symbol", 76, 1, false},
        {{"CHI_NAME"}, 36, "Name(Chi)", 82, 1, false},
        {{"ENG_NAME", "NAME"}, 21, "Name(Eng)", 82, 1, false},
        {{"QTY", "QUANTITY"}, 4, custodian ? "Overall Quantity" : "Net Quantity", 80, 0, false},
        {{"SHORT_QUANTITY", "SHORTSELLQTY"}, 470, "Short Sell Qty", 80, 0, false},
        {{"PENDSELLQTY"}, 482, "Queued Quantity", 102, 0, false},
        {{"CUSTODIANQTY"}, 5004, "Custodian Quantity", 102, 0, true},
        {{"INTERNALQTY"}, 5005, "Internal Quantity", 102, 0, true},
        {{"L_PRICE"}, 3, "Nominal", 85, 0, false},
        {{"MKTVAL"}, 998, "Market Value", 72, 0, false},
        {{"AVAILABLEMARGIN"}, 603, "M%", 78, 0, false},
        {{"ACCPVAL"}, 997, "MV", 96, 0, false},
        {{"BOD_POSITION"}, 5002, "BOD Position", 74, 0, false},
        {{"MARKET"}, 5003, "Market", 54, 1, false},
    };
    FCatalogue.clear();
    for (const Def& d : defs) {
        // An empty PVColumn gives each column except those marked needsList. "SYMBOL,NAME,QTY"
        // gives Symbol, Name(Eng) and Net Quantity, since NAME is a second name of ENG_NAME.
        bool listed = FPVColumn.isEmpty() ? !d.needsList
                                          : std::any_of(d.keys.begin(), d.keys.end(),
                                                        [this](const QString& k) { return FPVColumn.contains(k); });
        // The short sell column needs the entitlement on top of being listed.
        if (d.attr == 470)
            listed = listed && Entitled(QStringLiteral("OEShortS"));
        // "Market" alone names other things as well (a preference page), so the column of a
        // holding's market reads through an entry of its own.
        const QString header = d.attr == 5003
                                   ? rt::moduleTextOf(QStringLiteral("Position market"), QString::fromLatin1(d.header))
                                   : QString::fromLatin1(d.header);
        if (listed)
            FCatalogue.AddColumn(d.attr, header, d.align, d.width, -1, csNormal);
    }
    // From here on getValidColList returns the stored list, so a later change of FPVColumn would
    // not show until this flag is cleared.
    FCatalogueBuilt = true;
}

// Builds the catalogue at the first request, which therefore has to come after LoadSettings. The
// result is a reference to the member, not a copy.
const TcolList& TKx2PositionViewFrm::getValidColList() {
    if (!FCatalogueBuilt)
        buildCatalogue();
    return FCatalogue;
}

// Fits a saved column list to the present catalogue: columns no longer offered are dropped, and
// the titles are taken anew so that a layout saved with other titles shows the current ones. Order
// and widths stay as saved.
void TKx2PositionViewFrm::SetDesktopColList(TcolList& list) {
    const TcolList& catalogue = getValidColList();
    // Runs from the end so that a deletion does not shift the entries still to be checked.
    for (int i = list.getCount() - 1; i >= 0; --i) {
        PColinfo c = list.getColInfo(i);
        PColinfo known = nullptr;
        for (int d = 0; d < catalogue.getCount() && !known; ++d)
            if (catalogue.getColInfo(d)->attr == c->attr)
                known = catalogue.getColInfo(d);
        if (!known)
            list.deleteColInfo(i);
        else
            c->showLabel = known->showLabel;
    }
}

// Replaces the columns and titles but leaves the data cells alone, so the caller has to refill
// them: SetLayoutData and ApplyChosenColumns call RefreshPortfolio, and InitView sets the account
// afterwards.
void TKx2PositionViewFrm::setColList(const TcolList* list) {
    TcolList copy;
    copy.Assign(list ? *list : getValidColList());
    FColumns.clear();
    // Keeps at least one column even for an empty list.
    grid_pos->setColCount(std::max(1, copy.getCount()));
    for (int i = 0; i < copy.getCount(); ++i) {
        PColinfo c = copy.getColInfo(i);
        // FColumns and the grid are filled in step, which makes an index in FColumns the grid
        // column as well; ColumnIndex and printPosRow depend on this.
        FColumns.insertColInfo(FColumns.getCount(), copy.keyAt(i), c);
        // 1 is left and 2 is centre; any other value, including the catalogue's 0, is right.
        grid_pos->setColAlignment(i, c->alignment == 1 ? rt::alLeft : c->alignment == 2 ? rt::alCenter : rt::alRight);
        grid_pos->setCells(i, 0, c->showLabel);
        grid_pos->setCellHint(i, 0, c->showLabel);
        // A column without a stored width starts at 80 and is then widened to its title if needed.
        grid_pos->setColWidths(i, c->width > 0 ? c->width : 80);
    }
    grid_pos->WidenColsToTexts(0, 0);
}

// Returns -1 for a column that is not shown. Callers test for it, as any column but Symbol can be
// taken out by the user.
int TKx2PositionViewFrm::ColumnIndex(int attr) const {
    for (int i = 0; i < FColumns.getCount(); ++i)
        if (FColumns.getColInfo(i)->attr == attr)
            return i;
    return -1;
}

// --- settings from the layout ---

QByteArray TKx2PositionViewFrm::GetLayoutData() {
    // Each setting is one Name=Value line. Joining them as comma text quotes the values that
    // contain commas themselves, such as the widths, so that SetCommaText can split them again in
    // SetLayoutData.
    rt::TStringList pairs;
    pairs.Add(QStringLiteral("Font=") + GetFontString(grid_pos->font()));
    // Stores the height of the lower part, so the cash panel returns to the same size when the
    // window has another height.
    pairs.Add(QStringLiteral("Splitter1=%1").arg(Panel3->height()));
    // The memo panel below the cash summary grid, not the grid, is the second height.
    pairs.Add(QStringLiteral("Splitter2=%1").arg(Splitter2->widget(1)->height()));
    pairs.Add(QStringLiteral("ColList=") + ColumnLayoutText(FColumns, *grid_pos));
    QString widths;
    ColWidthToString(*grid_pos, widths);
    pairs.Add(QStringLiteral("ColWidths1=") + widths);
    ColWidthToString(*CashSummaryGrid, widths);
    pairs.Add(QStringLiteral("ColWidths2=") + widths);
    rt::TStringList colors;
    colors.Add(QStringLiteral("DataColor=%1").arg(FDataColor));
    colors.Add(QStringLiteral("PBColor=%1").arg(PBColor));
    colors.Add(QStringLiteral("SBColor=%1").arg(SBColor));
    colors.Add(QStringLiteral("HLColor=%1").arg(HLColor));
    colors.Add(QStringLiteral("PosviewBground=%1").arg(PosviewBground));
    // A list inside the list: its commas are quoted when pairs is joined below.
    pairs.Add(QStringLiteral("Colors=") + colors.CommaText());
    LayoutData = pairs.CommaText().toUtf8();
    return LayoutData;
}

// Applies each part that the data holds and leaves the rest as it is. Columns come before widths,
// because setColList sets the widths anew and would undo them.
void TKx2PositionViewFrm::SetLayoutData(const QByteArray& data) {
    TFrameKx2Base::SetLayoutData(data);
    rt::TStringList pairs;
    pairs.SetCommaText(QString::fromUtf8(data));
    if (pairs.IndexOfName(QStringLiteral("Font")) >= 0) {
        QFont font = GetFontFromString(pairs.Values(QStringLiteral("Font")));
        setTextFont(&font);
    }
    // The saved number is the lower height; the upper part gets the remainder. With parts of 600
    // and 200 and a saved 300 the result is 500 and 300. A saved height above the total leaves the
    // upper part 1.
    const QList<int> sizes = Splitter1->sizes();
    bool ok = false;
    const int s1 = pairs.Values(QStringLiteral("Splitter1")).toInt(&ok);
    if (ok && s1 > 0 && sizes.size() == 2)
        Splitter1->setSizes({std::max(1, sizes[0] + sizes[1] - s1), s1});
    // The conversion sets ok again, so a first height that could not be read does not stop the
    // second. An absent entry reads as empty text and fails the conversion.
    const int s2 = pairs.Values(QStringLiteral("Splitter2")).toInt(&ok);
    const QList<int> sizes2 = Splitter2->sizes();
    if (ok && s2 > 0 && sizes2.size() == 2)
        Splitter2->setSizes({std::max(1, sizes2[0] + sizes2[1] - s2), s2});
    if (pairs.IndexOfName(QStringLiteral("ColList")) >= 0) {
        TcolList list;
        list.ReadObjectsFromString(pairs.Values(QStringLiteral("ColList")));
        // Has to come before setColList, which takes the list as it is and would show columns that
        // cellText leaves blank.
        SetDesktopColList(list);
        setColList(&list);
        RefreshPortfolio();
    }
    QString error;
    // Widths that do not fit are logged and skipped; the other grid still gets its own.
    for (const auto& [key, gridOf] : {std::pair{QStringLiteral("ColWidths1"), grid_pos},
                                      std::pair{QStringLiteral("ColWidths2"), CashSummaryGrid}}) {
        if (pairs.IndexOfName(key) >= 0 && !ColWidthFromString(*gridOf, pairs.Values(key), error))
            zubLogMsg(QStringLiteral("Position View:") + error, zubLogInfo);
    }
}

// The parameters are joined and parsed as Name=Value pairs, and AccountID is the one used here.
// Without it the view keeps its account.
void TKx2PositionViewFrm::SetupParam(const QStringList& params) {
    rt::TStringList list;
    list.SetCommaText(params.join(u','));
    const QString account = list.Values(QStringLiteral("AccountID")).trimmed();
    if (account.isEmpty())
        return;
    SetAccount(account);
    // A view opened for a given account is pinned to it: the checked box stops the account
    // listeners and cbAcctClick locks the input.
    if (!FAcctIndependent) {
        cbAcct->setChecked(true);
        cbAcctClick();
    }
}

// --- listeners ---

void TKx2PositionViewFrm::registerListeners() {
    // The callbacks capture a guarded pointer, which becomes null when the view is destroyed, and
    // test it before touching the view.
    QPointer<TKx2PositionViewFrm> self(this);
    // Changes of any portfolio arrive here; printPosition drops those that do not belong to the
    // shown account.
    if (TPortfolioList* list = TPortfolioList::GetInstance())
        m_handles.push_back(list->RegisterPortfolioCallback(
            [self](TObjectRef event, TObjectRef) {
                if (self)
                    if (auto* p = event.as<TPortfolioClass>())
                        self->printPosition(p);
            },
            this));
    if (TAccountModel* accounts = TAccountModel::GetInstance())
        m_handles.push_back(accounts->Listen(
            [self](TObjectRef event, TObjectRef) {
                auto* a = self ? event.as<TAccount>() : nullptr;
                if (!a)
                    return;
                // Attr1203 decides in marginShown whether M% and MV show figures or N/A, so a
                // change of it calls for new rows. Other account changes touch the summary only.
                if (a->AccountID == self->FAccount && a->Attr1203 != self->FLastAttr1203) {
                    self->FLastAttr1203 = a->Attr1203;
                    self->ChangePortfolio();
                } else {
                    self->RefreshSummary(a);
                }
            },
            this));
    m_handles.push_back(TGlobalSelection::GetInstance().ListenChannel(
        QStringLiteral("10"),
        [self](TObjectRef event, TObjectRef) {
            // A pinned or independent view ignores the global selection.
            if (!self || self->cbAcct->isChecked() || self->FAcctIndependent)
                return;
            const auto* values = event.as<TAttrObject>();
            const QString id = values ? values->getValue(10).trimmed() : QString();
            if (id.isEmpty())
                return;
            // The shown account needs no reload, but the box may hold a half-typed number, so its
            // text is put back.
            if (id != self->FAccount)
                self->SetAccount(id);
            else
                self->edit_Account->setText(id);
        },
        this));
    // The servers of i-Mode and AE-Mode push product changes to one callback: the view opened
    // last takes it over.
    if (const int mode = TKx2ApplicationProfile::GetInstance().Mode; mode == 1 || mode == 2) {
        // There is one slot for this callback, so assigning it displaces the view that held it.
        // productMasterView records the holder for the destructor.
        TProductMaster::GetInstance().OnProductUpdate = [self](TProductRecord*) {
            if (self)
                self->ChangePortfolio();
        };
        productMasterView = this;
    }
    TKx2EventMgr* hub = TKx2EventMgr::GetInstance();
    if (!hub)
        return;
    // Unlike the global selection, this request also reaches an independent view, unless it is
    // pinned. The independent view changes its own account and leaves the global selection
    // untouched.
    m_handles.push_back(hub->ListenChannel(kx2cid::OBCOPYACCTTOPV, [self](TObjectRef event, TObjectRef) {
        if (!self || self->cbAcct->isChecked())
            return;
        const auto* list = event.as<rt::TStringList>();
        const QString id = list ? list->Values(QStringLiteral("AccountID")).trimmed() : QString();
        if (id.isEmpty())
            return;
        if (id != self->FAccount)
            self->followAccount(id, !self->FAcctIndependent);
        else
            self->edit_Account->setText(id);
    }, this));
    // A record of group "***" counts for whichever account is shown; other records must carry that
    // account as their group. The margin factor and the loan cap in the rows depend on these
    // records.
    m_handles.push_back(hub->ListenChannel(kx2cid::PRODUCTLOANCAPUPDATE, [self](TObjectRef event, TObjectRef) {
        const auto* r = self ? event.as<TProductRecord>() : nullptr;
        if (r && (r->Group == QLatin1String("***") || r->Group == self->FAccount))
            self->ChangePortfolio();
    }, this));
    m_handles.push_back(hub->ListenChannel(kx2cid::COLORUPDATE, [self](TObjectRef, TObjectRef) {
        if (self) {
            self->InitializeColor();
            self->applyColors();
        }
    }, this));
    m_handles.push_back(hub->ListenChannel(kx2cid::FONTUPDATE, [self](TObjectRef, TObjectRef) {
        if (self) {
            self->InitializeFont();
            self->setTextFont(&self->DataFont);
        }
    }, this));
    m_handles.push_back(hub->ListenChannel(kx2cid::ACCTPREFERENCE, [self](TObjectRef, TObjectRef) {
        if (!self)
            return;
        TUserConfigMgr& cfg = TUserConfigMgr::GetInstance();
        self->FZebraColorMode = cfg.GetIntValue(QStringLiteral("Preference"), QStringLiteral("ZebraColorMode"));
        self->FHideZeroQty = !cfg.GetBooleanValue(QStringLiteral("Preference"), QStringLiteral("DisplayZeroQty"));
        // A full refresh is needed because hiding zero quantities changes which rows exist; the
        // stripes are painted again on the way.
        self->RefreshPortfolio();
    }, this));
    m_handles.push_back(hub->ListenChannel(kx2cid::DATAPRECISION, [self](TObjectRef, TObjectRef) {
        if (!self)
            return;
        TUserConfigMgr& cfg = TUserConfigMgr::GetInstance();
        const int q = cfg.GetIntValue(QStringLiteral("Preference"), QStringLiteral("QtyPrecision"));
        const int a = cfg.GetIntValue(QStringLiteral("Preference"), QStringLiteral("AmountPrecision"));
        const bool t = !cfg.GetBooleanValue(QStringLiteral("Preference"), QStringLiteral("ShowZeroDecimal"));
        // The three values are compared first so that a notice without a real change costs no
        // redraw.
        if (q != self->FQtyPrecision || a != self->FAmountPrecision || t != self->FTrimZeros) {
            self->FQtyPrecision = q;
            self->FAmountPrecision = a;
            self->FTrimZeros = t;
            self->RefreshPortfolio();
        }
    }, this));
    // Only the name changed, so the information box and the title are rewritten and the grid is
    // left alone.
    m_handles.push_back(hub->ListenChannel(kx2cid::ACCTENCODINGUPDATE, [self](TObjectRef event, TObjectRef) {
        auto* a = self ? event.as<TAccount>() : nullptr;
        if (!a || a->AccountID != self->FAccount)
            return;
        self->FDisplayName = a->DisplayAcctName.trimmed();
        self->ShowAccountInfo();
        if (self->OnCaptionChange)
            self->OnCaptionChange(self, self->GetTitleCaption());
    }, this));
}

// --- accounts ---

void TKx2PositionViewFrm::SetAccount(const QString& account) {
    // Central way to change the account. An empty or already shown account changes nothing, which
    // also ends the loop when a selection made here comes back through the listener.
    const QString id = account.trimmed();
    if (id.isEmpty() || id == FAccount)
        return;
    // Keeping the old account here is what lets ChangePortfolio see a switch; it makes the two
    // equal again when it is done.
    FPrevAccount = FAccount;
    FAccount = id;
    TGlobalSelection& selection = TGlobalSelection::GetInstance();
    // The old entry goes out before the new one comes in, so the list holds one entry for this
    // view.
    if (!FPrevAccount.isEmpty())
        selection.RemoveListValue(10, FPrevAccount);
    selection.AddListValue(10, FAccount);
    TAccount* a = FindAccount(FAccount);
    FDisplayName = a ? a->DisplayAcctName.trimmed() : QString();
    // Remembered as the starting value, so the next account update does not pass for a change of
    // Attr1203.
    FLastAttr1203 = a && a->Attr1203;
    if (OnCaptionChange)
        OnCaptionChange(this, GetTitleCaption());
    // Types 0 and 5, shown as cash and DVP clients in ShowAccountInfo, have no margin loan limit
    // to show.
    if (a && FIntradayFields.contains(QLatin1String("MarginLoanLimit"), Qt::CaseInsensitive))
        setValueVisible(QStringLiteral("CreditLimit"), a->MarginType != 0 && a->MarginType != 5);
    edit_Account->setText(FAccount);
    if (!edit_Account->text().trimmed().isEmpty())
        ChangePortfolio();
}

// The view takes the account before the selection is written, so the notice coming back finds it
// already shown and does not load it twice.
void TKx2PositionViewFrm::followAccount(const QString& account, bool setSelection) {
    SetAccount(account);
    if (setSelection)
        TGlobalSelection::GetInstance().setValue(10, FAccount);
}

// An unchanged or invalid entry stops here and the view stays on its account.
void TKx2PositionViewFrm::edit_AccountExit() {
    const QString typed = edit_Account->text().trimmed();
    if (typed.isEmpty() || typed == FAccount || !edit_Account->ValidateAccountId())
        return;
    if (FCopyAccount) {
        // An order that carries nothing but the account tells the other views which one to take.
        // It lives on the stack, so receivers may use the pointer only during the call.
        TzubOrder order;
        order.account = typed;
        if (TKx2EventMgr* hub = TKx2EventMgr::GetInstance())
            hub->DispatchCopyOrder(this, &order);
    }
    followAccount(typed, true);
}

void TKx2PositionViewFrm::cbAcctClick() {
    edit_Account->setEnabled(!cbAcct->isChecked());
}

// --- the grid ---

void TKx2PositionViewFrm::RefreshPortfolio() {
    // With an empty account box there is nothing to refill, and the rows stay as they are.
    if (!edit_Account->text().trimmed().isEmpty())
        ChangePortfolio();
}

// Reprints the shown account and treats a switch apart: it forgets the old selection, widens the
// columns and goes to the first row.
void TKx2PositionViewFrm::ChangePortfolio() {
    // Old name requests are dropped first; printing asks again for the rows that still lack a
    // name, and for no others.
    dropWaits();
    const bool switched = FAccount != FPrevAccount;
    if (FClosePositionMode) {
        grid_pos->setMultiSelect(true);
        // The same symbol can be held in both accounts, and a selection carried over could close a
        // position the user never chose here.
        if (switched)
            FSelectedSymbols.clear();
    }
    // Taken before printing, since printPosition sets the new row count.
    const int rowsBefore = grid_pos->RowCount();
    if (TPortfolioClass* portfolio = PortfolioOf(FAccount))
        printPosition(portfolio);
    // A new account or a new row set brings new texts; a plain revaluation keeps the widths
    // (measuring every cell at each portfolio change would cost the redraw its frame).
    if (switched || grid_pos->RowCount() != rowsBefore) {
        grid_pos->WidenColsToTexts(0, grid_pos->RowCount() - 1);
        CashSummaryGrid->WidenColsToTexts(0, CashSummaryGrid->RowCount() - 1);
    }
    if (switched) {
        if (grid_pos->RowCount() > 1)
            grid_pos->SelectCell(0, 1);
        grid_pos->setMultiSelect(FClosePositionMode);
        // Marks the switch as done. The next call for this account counts as a revaluation and
        // leaves selection and widths alone.
        FPrevAccount = FAccount;
    }
}

// Rewrites the rows and totals from the portfolio. The list holds borrowed pointers, and its order
// after sorting and linking is the row order: entry i goes to row i + 1.
void TKx2PositionViewFrm::printPosition(TPortfolioClass* portfolio) {
    if (!portfolio || portfolio->AccountID != FAccount)
        return;
    TAccount* account = FindAccount(FAccount);
    // With CNY mapping an account may have a second one under the same number plus the suffix.
    // Either of the two is enough to print.
    TAccount* twin = cnyMapping() && TAccountModel::GetInstance()
                         ? TAccountModel::GetInstance()->GetAccountInfo(FAccount + FCNYSuffix)
                         : nullptr;
    if (!account && !twin) {
        zubLogMsg(QStringLiteral("PositionView print position failed, account %1 does not exits!").arg(FAccount),
                  zubLogInfo);
        return;
    }
    const bool filterCurrency = cnyMapping();
    const QString currency = CurrencyCombo->currentText();
    TAccount* summary = summaryAccount();
    TCustomerPSL* psl = summary ? summary->GetCustomerPSL() : nullptr;
    FTotalMarket = FTotalMargin = 0;
    QList<TPositionDataClass*> list;
    for (int i = 0; i < portfolio->Positions.Count(); ++i) {
        TPositionDataClass* p = portfolio->Positions.At(i);
        if (!p || p->IsCurrency)
            continue;
        // A row with net quantity 0 stays when it has a custodian quantity, since those holdings
        // are still there.
        if (FHideZeroQty && p->GetNetQty() == 0 && p->CCOGSellQty == 0)
            continue;
        list << p;
        // Positions in the other currency stay in the grid but are left out of the totals, because
        // the row was listed before this test.
        if (filterCurrency && p->GetCurrency() != currency)
            continue;
        FTotalMarket += marketValue(p);
        // The margin total reuses the MV cell, so the loan cap and the N/A rule hold for both. For
        // an N/A cell mv keeps its 0 and adds nothing.
        if (psl) {
            double mv = 0;
            cellText(p, summary, 997, &mv);
            FTotalMargin += mv;
        }
    }
    sortBySymbol(list);
    const bool convert = TAccountRiskManModel::IsAutoConvertSymbol(FAccount);
    if (convert)
        PlaceLinkedRows(list);
    // While set, grid_posSelectCell ignores calls, so filling the grid does not overwrite the
    // symbols the user selected.
    FFilling = true;
    // Every cell of a listed row is written below; only a lone empty row needs clearing.
    grid_pos->setRowCount(std::max(2, int(list.size()) + 1));
    // The grid keeps one data row even without positions, and it may still hold the last texts.
    if (list.isEmpty())
        grid_pos->clearRow(1);
    for (int i = 0; i < list.size(); ++i) {
        printPosRow(i + 1, list[i], account ? account : twin, convert ? LinkedPartner(list, *list[i]) : nullptr);
    }
    FFilling = false;
    stripeRows();
    const int symbolCol = ColumnIndex(0);
    // Selection is restored by symbol, since sorting, new positions and hidden ones can move a
    // holding to another row.
    if (!FSelectedSymbols.isEmpty() && !list.isEmpty() && symbolCol >= 0) {
        // Returns 0, the title row, for a symbol no longer listed, so the callers can use it as a
        // condition.
        auto rowOf = [&](const QString& symbol) {
            for (int i = 0; i < list.size(); ++i)
                if (list[i]->Symbol == symbol)
                    return i + 1;
            return 0;
        };
        if (FClosePositionMode) {
            grid_pos->clearSelection();
            for (const QString& s : std::as_const(FSelectedSymbols))
                if (const int r = rowOf(s))
                    grid_pos->setRowSelected(r, true);
        } else if (const int r = rowOf(FSelectedSymbols.first())) {
            FFilling = true;
            grid_pos->SelectCell(symbolCol, r);
            FFilling = false;
        }
    }
    if (summary) {
        // The totals are summed in the base currency and divided by the rate for CNY: with a rate
        // of 1.1, 1,100 shows as 1,000.
        const double factor = currencyFactor();
        lTotalMktvalue->setText(amountText(FTotalMarket / factor));
        lTotalMarValue->setText(amountText(FTotalMargin / factor));
    }
    FillCashSummary();
}

// Writes the cells, hints and warning colour of one row. partner is the linked position when
// conversion applies, otherwise null, and then the row gets no pair hints.
void TKx2PositionViewFrm::printPosRow(int row, TPositionDataClass* p, TAccount* account,
                                      TPositionDataClass* partner) {
    // Names can arrive after the position. One of the two is enough; with neither, namesArrived
    // fills them in later.
    if (p->GetTradChineseName().isEmpty() && p->GetSymbolName().isEmpty())
        waitForNames(p);
    const bool restricted = TSymbolRiskManModel::GetRestrictStatus(p->Symbol);
    // Builds a hint with the sum of the row and its partner, under a caption in the user's
    // language.
    auto pairHint = [&](const QString& key, double sum) {
        const int language =
            TUserConfigMgr::GetInstance().GetIntValue(QStringLiteral("Preference"), QStringLiteral("Language"));
        return TResourceMan::GetInstance().GetResourceString(key, language) + QStringLiteral(": ") +
               TFormatter::FormatFloatAligned(sum).trimmed();
    };
    for (int c = 0; c < FColumns.getCount(); ++c) {
        const int attr = FColumns.getColInfo(c)->attr;
        // FRedRows holds row numbers, not symbols, and this row may now show another holding. The
        // mark is removed first and set again below if the new symbol is restricted.
        if (attr == 0 && FRedRows.removeAll(QString::number(row)) > 0)
            grid_pos->resetCellFont(c, row);
        grid_pos->setCells(c, row, cellText(p, account, attr).trimmed());
        // A row's hints are rewritten with its cells: a row that lost its partner shows none.
        QString hint;
        if (partner && attr == 4)
            hint = pairHint(FPVColumn.contains(QLatin1String("CUSTODIANQTY")) ? QStringLiteral("res_TotalQty")
                                                                             : QStringLiteral("res_TotalNetQty"),
                            p->GetNetQty() + partner->GetNetQty());
        else if (partner && attr == 470)
            hint = pairHint(QStringLiteral("res_TotalSSQty"), p->ShortQty + partner->ShortQty);
        else if (partner && attr == 482)
            hint = pairHint(QStringLiteral("res_TotalQueuedQty"), p->GetPendingSellQty() + partner->GetPendingSellQty());
        // Hints exist only on paired rows: until one was written there is none to clear.
        if (!hint.isEmpty())
            FHintsWritten = true;
        if (FHintsWritten)
            grid_pos->setCellHint(c, row, hint);
        if (attr == 0 && restricted) {
            grid_pos->setCellFontColor(c, row, kRed);
            if (!FRedRows.contains(QString::number(row)))
                FRedRows << QString::number(row);
        }
    }
}

double TKx2PositionViewFrm::valuationPrice(TPositionDataClass* p) const {
    return FNominalMode == 1 ? p->GetLastPrice() : p->GetNominalPrice();
}

// Value in the base currency. Product type 2 and symbols with status 10 or 12 count as 0, in the
// cell as well as in the total.
double TKx2PositionViewFrm::marketValue(TPositionDataClass* p) const {
    if (p->GetProductType() == 2)
        return 0;
    TsubMgr* manager = TsubMgr::last();
    const TsubItem* item = manager ? manager->SymbolOfStatic(p->Symbol, true) : nullptr;
    const QString status = item ? item->getValue(5) : QString();
    if (status == QLatin1String("10") || status == QLatin1String("12"))
        return 0;
    // CCOGSellQty holds the custodian quantity with its sign turned. With a net quantity of 1000
    // and CCOGSellQty of -300, 300 are in custody and 700 are valued when the setting excludes
    // them.
    const double qty = FMktValueExceptCust ? p->GetNetQty() - (-p->CCOGSellQty) : p->GetNetQty();
    const double value = p->MarketValueAt(valuationPrice(p), qty);
    // Without a price item there is no conversion, and the value stays in the position's own
    // currency.
    TPriceClass* price = p->GetPriceItem();
    return price ? price->ToBaseCurrency(value) : value;
}

// A long holding counts for 1 minus its margin ratio and a short one for 1 plus its short ratio:
// 0.4 gives 0.6 long, and 0.5 gives 1.5 short. Without a product record the ratio is 1, so a long
// holding counts for nothing and a short one double.
double TKx2PositionViewFrm::marginFactor(TPositionDataClass* p, double qty) const {
    TProductRecord* record = TProductMaster::GetInstance().GetGroupProductRecord(p->Symbol, FAccount);
    const double ratio = !record ? 1 : qty >= 0 ? record->Margin : record->ShortRatio;
    return qty >= 0 ? 1 - ratio : 1 + ratio;
}

// A true result also promises that the account and its PSL record exist, and cellText uses both
// without another test. A symbol flagged Y in 1201 needs Attr1203 on the account; other symbols do
// not depend on it.
bool TKx2PositionViewFrm::marginShown(TPositionDataClass* p, TAccount* account) const {
    if (!account || !account->GetCustomerPSL())
        return false;
    TsubMgr* manager = TsubMgr::last();
    const TsubItem* item = manager ? manager->SymbolOfStatic(p->Symbol, true) : nullptr;
    const bool marginable = item && item->getValue(1201).compare(QLatin1String("Y"), Qt::CaseInsensitive) == 0;
    return !(marginable && !account->Attr1203);
}

// Trimming zeros is requested only with decimals, since a whole quantity has no decimal zeros to
// drop.
QString TKx2PositionViewFrm::qtyText(double value) const {
    if (FQtyPrecision > 0)
        return TFormatter::FormatNumber(FQtyPrecision, FTrimZeros, value).trimmed();
    return TFormatter::FormatNumber(0, false, value).trimmed();
}

// Same rule as for quantities: at precision 0 trimming stays off whatever the setting says.
QString TKx2PositionViewFrm::amountText(double value) const {
    return TFormatter::FormatNumber(FAmountPrecision, FAmountPrecision > 0 && FTrimZeros, value).trimmed();
}

// Uses the formatter created in InitView, so no price can be written before that has run.
QString TKx2PositionViewFrm::priceText(const QString& symbol, double value) const {
    // Automatic precision: a price keeps its decimals (87.9, 38.25), trailing zeros dropped.
    return FFormatter->FormatSymbolPrice(symbol, -1, value, true, -1, false).trimmed();
}

// The one place that turns an attribute into text. marginValue is written only for 997 and only
// when a figure is shown, so the caller has to set it beforehand.
QString TKx2PositionViewFrm::cellText(TPositionDataClass* p, TAccount* account, int attr, double* marginValue) {
    const double custodian = -p->CCOGSellQty;
    switch (attr) {
    case 0: return p->Symbol;
    case 36: return p->GetTradChineseName();
    case 21: return p->GetSymbolName();
    case 4: return qtyText(p->GetNetQty());
    case 470: return qtyText(p->ShortQty);
    case 482: return qtyText(p->GetPendingSellQty());
    case 5004: return qtyText(custodian);
    // The part not in custody: a net quantity of 1000 with 300 in custody gives 700.
    case 5005: return qtyText(p->GetNetQty() - custodian);
    case 3: return priceText(p->Symbol, valuationPrice(p));
    case 998: return amountText(marketValue(p));
    case 603:
    case 997: {
        if (!marginShown(p, account))
            return QStringLiteral("N/A");
        const double mvm = account->GetCustomerPSL()->MVM;
        const double factor = marginFactor(p, p->GetNetQty());
        // Shown as a percentage: a factor of 0.6 with an MVM of 1 gives 60.
        if (attr == 603)
            return priceText(p->Symbol, factor * 100 * mvm);
        double value = marketValue(p) * factor * mvm;
        TProductRecord* record = TProductMaster::GetInstance().GetGroupProductRecord(p->Symbol, FAccount);
        // A loan cap of -1 or less means no cap, while 0 is a real one and brings the value down
        // to 0. With a cap of 500,000 a value of 600,000 shows as 500,000.
        if (record && record->LoanCap > -1 && record->LoanCap < value)
            value = record->LoanCap;
        if (marginValue)
            *marginValue = value;
        return amountText(value);
    }
    case 5002: return qtyText(p->BODQty);
    case 5003: {
        const QString exchange = p->GetExchange();
        return exchange.isEmpty() ? QStringLiteral("N/A") : exchange;
    }
    default: return {};
    }
}

// Asks once per symbol to be told when its data arrives; FWaitingSymbols prevents a second
// request. An item already in state 1 has nothing more to deliver, so no wait is set up.
void TKx2PositionViewFrm::waitForNames(TPositionDataClass* p) {
    TsubMgr* manager = TsubMgr::last();
    if (!manager || FWaitingSymbols.contains(p->Symbol))
        return;
    TsubItem* item = manager->SymbolOfStatic(p->Symbol, true);
    if (!item || item->state == 1)
        return;
    QPointer<TKx2PositionViewFrm> self(this);
    // The name and this view together form the key of the request, and DeleteOnData has to be
    // given the same pair to remove it.
    item->AddOnData("TKx2PositionViewFrm.namesArrived", this, [self](void* sender) {
        if (self)
            self->namesArrived(sender);
    });
    FWaitingSymbols << p->Symbol;
}

// Called with the item as sender. Calls in other states are ignored and the request stays; at
// state 1 it is removed, so the names are filled in once.
void TKx2PositionViewFrm::namesArrived(void* sender) {
    auto* item = static_cast<TsubItem*>(sender);
    if (!item || item->state != 1)
        return;
    item->DeleteOnData("TKx2PositionViewFrm.namesArrived", this);
    TsubMgr* manager = TsubMgr::last();
    QString symbol;
    // The view keeps symbols, not items, so each waiting symbol is looked up again to see which
    // one belongs to the sender. Running backwards allows removal on the way.
    for (int i = FWaitingSymbols.size() - 1; i >= 0; --i)
        if (manager && manager->SymbolOfStatic(FWaitingSymbols[i], true) == item) {
            symbol = FWaitingSymbols[i];
            FWaitingSymbols.removeAt(i);
        }
    const int symbolCol = ColumnIndex(0);
    TPortfolioClass* portfolio = PortfolioOf(FAccount);
    TPositionDataClass* p = portfolio && !symbol.isEmpty() ? portfolio->GetPosition(symbol) : nullptr;
    // The position may be gone or the account switched since the request, and then there is no row
    // to fill.
    if (!p || symbolCol < 0)
        return;
    // The row is searched by its symbol text, because rows may have moved since the request was
    // made.
    for (int r = 1; r < grid_pos->RowCount(); ++r) {
        if (grid_pos->Cells(symbolCol, r).trimmed() != symbol)
            continue;
        if (const int c = ColumnIndex(36); c >= 0)
            grid_pos->setCells(c, r, p->GetTradChineseName().trimmed());
        if (const int c = ColumnIndex(21); c >= 0)
            grid_pos->setCells(c, r, p->GetSymbolName().trimmed());
        grid_pos->WidenColsToTexts(r, r);
        break;
    }
}

// Ends the outstanding name requests, both before each reprint and when the view is destroyed.
void TKx2PositionViewFrm::dropWaits() {
    if (TsubMgr* manager = TsubMgr::last())
        for (const QString& symbol : std::as_const(FWaitingSymbols))
            if (TsubItem* item = manager->SymbolOfStatic(symbol, true))
                item->DeleteOnData("TKx2PositionViewFrm.namesArrived", this);
    FWaitingSymbols.clear();
}

// --- fonts and colours ---

void TKx2PositionViewFrm::setTextFont(const QFont* font) {
    // A null font or one without a family falls back to the same default.
    QFont f = font ? *font : QFont(QStringLiteral("Lucida Console"), 8);
    if (f.family().isEmpty())
        f = QFont(QStringLiteral("Lucida Console"), 8);
    for (rt::TStringGrid* g : {grid_pos, CashSummaryGrid}) {
        g->setFont(f);
        // A font sized in pixels reports a point size of -1, so the pixel size is used instead.
        // The row is 1.8 times as high, rounded up: 8 gives 15.
        const double size = f.pointSizeF() > 0 ? f.pointSizeF() : f.pixelSize();
        g->setDefaultRowHeight(int(std::ceil(std::fabs(size) * 1.8)));
    }
    // Titles follow the data font in size and style unless the desk defines its own title font.
    if (!FUserDefineFont) {
        TitleFont.setPointSizeF(f.pointSizeF() > 0 ? f.pointSizeF() : TitleFont.pointSizeF());
        TitleFont.setBold(f.bold());
        TitleFont.setItalic(f.italic());
    }
    for (int c = 0; c < grid_pos->ColCount(); ++c)
        grid_pos->setCellFont(c, 0, TitleFont);
    for (int c = 0; c < CashSummaryGrid->ColCount(); ++c)
        CashSummaryGrid->setCellFont(c, 0, TitleFont);
    // The font change resets cell fonts: the restricted symbols are made red again.
    const int symbolCol = ColumnIndex(0);
    for (const QString& r : std::as_const(FRedRows))
        if (symbolCol >= 0)
            grid_pos->setCellFontColor(symbolCol, r.toInt(), kRed);
    // Last, because the widths depend on the fonts set above.
    grid_pos->WidenColsToTexts(0, grid_pos->RowCount() - 1);
    CashSummaryGrid->WidenColsToTexts(0, CashSummaryGrid->RowCount() - 1);
    // The cash summary keeps its titles and the first currency's row whole, however little
    // room the splitter above the intraday figures leaves it.
    CashSummaryGrid->setMinimumHeight(CashSummaryGrid->RowHeights(0) + CashSummaryGrid->RowHeights(1) +
                                      3 * CashSummaryGrid->GridLineWidth());
}

// Spreads the scheme's colours over the widgets. The members it reads from the base class are
// refreshed by InitializeColor, which both callers run first.
void TKx2PositionViewFrm::applyColors() {
    const TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    const QString scheme = store.GetStrValue(QStringLiteral("Preference"), QStringLiteral("Color"));
    HLColor = coSelectedBground;
    for (int r = 1; r < CashSummaryGrid->RowCount(); ++r)
        CashSummaryGrid->resetRowColor(r);
    CashSummaryGrid->setSelectedColor(HLColor);
    grid_pos->setSelectedColor(coSelectedBground);
    if (!(FZebraColorMode & 4)) {
        // A row colour the scheme leaves out is the grid's background, never black rows.
        PBColor = SchemeRowColor(scheme, QStringLiteral("coAlerterBground"));
        SBColor = SchemeRowColor(scheme, QStringLiteral("SBColor"));
    }
    FDataColor = DataColor;
    ApplySplitterColor(Splitter1, scheme);
    ApplySplitterColor(Splitter2, scheme);
    FSelFontColor = store.GetColorValue(scheme, QStringLiteral("coSelectedFground"));
    for (rt::TStringGrid* grid : {grid_pos, CashSummaryGrid})
        grid->setSelectedCellColors(HLColor, FSelFontColor);
    PosviewBground = store.GetColorValueDef(scheme, QStringLiteral("coPosViewBground"), BackColor);
    // The cash panel has no member of its own and is found by the object name given in the
    // constructor.
    for (QWidget* panel : {static_cast<QWidget*>(this), Panel1, StockSummaryPanel, Panel3,
                           findChild<QWidget*>(QStringLiteral("lCashsummary"))})
        applyBackColor(panel, PosviewBground);
    for (rt::TStringGrid* grid : {grid_pos, CashSummaryGrid}) {
        grid->setColor(GridBackColor);
        grid->setFixedColor(TitleBackColor);
        grid->setRowFontColor(0, TitleFontColor);
        grid->setFontColor(FDataColor);
        applyGridLines(grid, scheme);
    }
    applyFontColor(memo_accountInfo, FDataColor);
    applyBackColor(memo_accountInfo, NormalInputBackColor);
    // Reaches the figure captions too, which have no name or member to address them by.
    for (QLabel* label : findChildren<QLabel*>())
        applyFontColor(label, LabelFontColor);
    for (QPushButton* button : {btnClosePosition, MoreInfo, btnPrint, but_Close}) {
        applyFontColor(button, ButtonFontColor);
        applyBackColor(button, ButtonBackColor);
    }
    applyFontColor(CurrencyCombo, FDataColor);
    applyBackColor(CurrencyCombo, NormalInputBackColor);
    applyFontColor(edit_Account, FDataColor);
    applyBackColor(edit_Account, coEntryInactiveBground);
    // After the grid colours, since the row stripes lie on top of them and use the colours read
    // above.
    stripeRows();
}

void TKx2PositionViewFrm::stripeRows() {
    // Bit 2 of ZebraColorMode turns striping off in this view (the account info view uses bit 0).
    for (int r = 1; r < grid_pos->RowCount(); ++r) {
        // With striping on, odd rows get SBColor and even ones PBColor. Rows selected in close
        // mode are passed over so that the stripe does not cover their highlight.
        if (FZebraColorMode & 4)
            grid_pos->resetRowColor(r);
        else if (!(FClosePositionMode && grid_pos->IsRowSelected(r)))
            grid_pos->setRowColor(r, r % 2 ? SBColor : PBColor);
    }
}

// Appends the widgets from left to right in this order, after the information box placed by the
// constructor.
void TKx2PositionViewFrm::layoutButtons() {
    auto* bar = static_cast<QHBoxLayout*>(Panel1->layout());
    for (QWidget* w : std::initializer_list<QWidget*>{Currencylbl, CurrencyCombo, btnPrint, MoreInfo, btnClosePosition,
                                                      but_Close})
        bar->addWidget(w);
}

// --- actions ---

void TKx2PositionViewFrm::SelectSymbol(rt::TStringGrid* grid) {
    // Turns the double-clicked holding into an order that would close it and hands it to the other
    // views; nothing is sent to the market from here.
    TPortfolioList* portfolios = TPortfolioList::GetInstance();
    TPortfolioClass* portfolio = portfolios ? portfolios->GetPortfolio(FAccount) : nullptr;
    const int symbolCol = ColumnIndex(0);
    if (!portfolio || !grid || symbolCol < 0)
        return;
    QList<int> rows = grid->Selection();
    // With several rows selected the topmost one is used, and without a selection the grid's
    // current row.
    const int row = rows.isEmpty() ? grid->Row() : *std::min_element(rows.begin(), rows.end());
    if (row < 1)
        return;
    TPositionDataClass* p = portfolio->GetPosition(grid->Cells(symbolCol, row).trimmed());
    if (!p)
        return;
    TzubOrder order;
    order.account = portfolio->AccountID;
    order.symbol = p->Symbol;
    order.exchange = p->GetExchange();
    order.price = valuationPrice(p);
    // Fractions are cut, so 100.7 gives 100, and the quantity is held within the range of an int.
    order.qty = std::min(std::trunc(p->Qty), double(INT_MAX));
    // A long holding gives side 1, less what is already queued for sale: 1000 held with 400 queued
    // gives 600, and with everything queued no order is copied. A short one gives side 0, so -500
    // becomes 500.
    if (order.qty > 0) {
        order.side = 1;
        order.qty -= std::round(p->GetPendingSellQty());
        if (order.qty < 0.01)
            return;
    } else {
        order.side = 0;
        order.qty = std::fabs(order.qty);
    }
    if (FOnShowAMSPrice)
        FOnShowAMSPrice(this);
    if (TKx2EventMgr* hub = TKx2EventMgr::GetInstance())
        hub->DispatchCopyOrder(this, &order);
}

// Builds one closing order for each selected row that has something to close, and sends them
// together at the end, so a row that cannot be closed does not stop the others.
void TKx2PositionViewFrm::btnClosePositionClick() {
    if (!FClosePositionMode)
        return;
    const QList<int> rows = grid_pos->Selection();
    const int symbolCol = ColumnIndex(0);
    if (rows.isEmpty() || symbolCol < 0)
        return;
    const int dataRows = grid_pos->RowCount() - 1;
    // A grid without positions still has one blank row, which can be selected.
    if (dataRows == 1 && grid_pos->Cells(symbolCol, 1).trimmed().isEmpty())
        return;
    // The question comes only when each of several rows is selected: three of three asks, two of
    // three or a single position does not.
    if (rows.size() > 1 && rows.size() >= dataRows && !ConfirmCloseAll(this))
        return;
    TPortfolioClass* portfolio = PortfolioOf(FAccount);
    if (!portfolio)
        return;
    // Owns the orders until this method returns, after SendCloseOrders has used them.
    std::vector<std::unique_ptr<TzubOrder>> orders;
    QStringList notes;
    for (int row : rows) {
        if (row <= 0)
            continue;
        const QString symbol = grid_pos->Cells(symbolCol, row).trimmed();
        TPositionDataClass* p = portfolio->GetPosition(symbol);
        if (!p)
            continue;
        const int type = p->GetProductType();
        int side = 1;
        double qty = 0;
        // Types 2 and 3 can be closed from either side, by their net quantity. Others are closed
        // only when held long, so a short one keeps quantity 0 and is only noted.
        if (type == 2 || type == 3) {
            side = p->GetNetQty() < 0 ? 0 : 1;
            qty = ClampCloseQty(p->GetNetQty());
        } else if (p->Qty > 0) {
            // What is already queued for sale is not sold again: 1000 held with 400 queued leaves
            // 600. More queued than held goes below zero and is raised to 0 in the next step.
            qty = p->Qty > INT_MAX ? double(INT_MAX) : std::trunc(p->Qty - p->GetPendingSellQty());
            qty = std::max(0.0, qty);
        }
        if (qty > 0) {
            // With the last price chosen but none traded yet, the nominal price stands in.
            const double price = IsUnsetPrice(valuationPrice(p)) ? p->GetNominalPrice() : valuationPrice(p);
            orders.push_back(MakeCloseOrder(FAccount, p, side, qty, 0, price));
            // The log line gets row and symbol for an order and "NegQty" for a row without one,
            // such as 3:NegQty.
            notes << QStringLiteral("%1:%2").arg(row).arg(symbol);
        } else {
            notes << QStringLiteral("%1:NegQty").arg(row);
        }
    }
    if (orders.empty() || !FOnClosePosition)
        return;
    zubLogMsg(QStringLiteral("Position View: close position [%1].").arg(notes.join(u',')), zubLogDump);
    // Orders without a price stay unsent (the user is told); the rest go out in close mode.
    SendCloseOrders(orders, this, QStringLiteral("Position View"), FOnClosePosition);
}

// Exports the grid as displayed, so columns taken out of the view are not in the result. It is
// kept apart from opening the browser, so the lines can be had without one.
QStringList TKx2PositionViewFrm::ExportLines() const {
    QStringList lines;
    AddTableCaption(lines, FAccount, LoginUser());
    ExportGridToHTMLTable(*grid_pos, lines);
    return lines;
}

void TKx2PositionViewFrm::btnPrintClick() {
    HTMLStringToBrowser(ExportLines());
}

// The form works with captions, not attributes: chosen ones come from the shown columns, available
// ones from the rest of the catalogue. ApplyChosenColumns translates them back.
void TKx2PositionViewFrm::FCustomColMenuClick() {
    rt::TStringList chosen, available;
    for (int i = 0; i < FColumns.getCount(); ++i)
        chosen.Add(FColumns.getColInfo(i)->showLabel);
    const TcolList& catalogue = getValidColList();
    for (int i = 0; i < catalogue.getCount(); ++i)
        if (ColumnIndex(catalogue.getColInfo(i)->attr) < 0)
            available.Add(catalogue.getColInfo(i)->showLabel);
    TCustomColForm form(QStringLiteral("Position View"));
    form.onCustomColumnEvent = [this](TCustomColumnFormInfo& result) { ApplyChosenColumns(result.ChosenColumns); };
    form.Execute(available.CommaText(), chosen.CommaText());
}

// The order of the captions becomes the order of the columns. A caption the catalogue does not
// know is passed over.
void TKx2PositionViewFrm::ApplyChosenColumns(const QString& chosenCaptions) {
    rt::TStringList chosen;
    chosen.SetCommaText(chosenCaptions);
    QStringList captions;
    for (int i = 0; i < chosen.Count(); ++i)
        captions << chosen.Strings(i);
    // Rows are tied to their positions by the symbol text. Without that column, double clicks,
    // closing, restoring the selection and late names would stop working, so it is put back in
    // front and the user is told.
    if (!captions.contains(QStringLiteral("Symbol"))) {
        captions.prepend(QStringLiteral("Symbol"));
        KX2MessageDlg(rt::moduleText(QStringLiteral("Can not miss the %1 column!"))
                          .arg(rt::moduleText(QStringLiteral("Symbol"))),
                      rt::mtWarning, rt::mbOK, 0);
    }
    // The old texts belong to the old columns and would stand under the wrong titles if the
    // refresh finds nothing to print.
    for (int r = 1; r < grid_pos->RowCount(); ++r)
        grid_pos->clearRow(r);
    const TcolList& catalogue = getValidColList();
    TcolList columns;
    for (const QString& caption : std::as_const(captions))
        for (int d = 0; d < catalogue.getCount(); ++d)
            if (catalogue.getColInfo(d)->showLabel == caption) {
                columns.insertColInfo(columns.getCount(), catalogue.keyAt(d), catalogue.getColInfo(d));
                break;
            }
    setColList(&columns);
    // RefreshPortfolio does nothing with an empty box, and the new columns would then stay blank.
    if (edit_Account->text().trimmed().isEmpty())
        edit_Account->setText(FAccount);
    RefreshPortfolio();
    // A refresh with the same account and row count leaves the widths alone, so the new columns
    // are widened here.
    grid_pos->WidenColsToTexts(0, grid_pos->RowCount() - 1);
}

// Remembers the selected symbols for printPosition to restore. Symbols are kept and not rows,
// because rows move between redraws.
void TKx2PositionViewFrm::grid_posSelectCell(int row, Qt::KeyboardModifiers mods) {
    if (FFilling)
        return;
    // Outside close mode one symbol at most is remembered, whatever keys are held.
    if (!FClosePositionMode)
        FSelectedSymbols.clear();
    const int symbolCol = ColumnIndex(0);
    if (grid_pos->RowCount() <= 1 || symbolCol < 0)
        return;
    // A plain click starts a new selection; with Shift or Ctrl the symbol joins those already
    // remembered.
    if (!(mods & (Qt::ShiftModifier | Qt::ControlModifier)))
        FSelectedSymbols.clear();
    const QString symbol = grid_pos->Cells(symbolCol, row).trimmed();
    if (!symbol.isEmpty() && !FSelectedSymbols.contains(symbol))
        FSelectedSymbols << symbol;
}

void TKx2PositionViewFrm::MoreInfoClick() {
    // An empty result means the configured address was not accepted, and nothing is opened.
    const QString url = MoreInfoUrl(FAcctInfoUrl, FAccount);
    if (url.isEmpty()) {
        zubLogMsg(QStringLiteral("Account Detail Info: the address %1 is refused.").arg(FAcctInfoUrl), zubLogWarning);
        return;
    }
    TBrowserFrame::ShowToolWindow(this, QStringLiteral("Account Detail Info"), QSize(500, 270), url);
}

// --- account and cash summary ---

bool TKx2PositionViewFrm::cnyMapping() const {
    // A list of exchanges in the setting turns on the whole CNY handling: the currency box, the
    // twin account and the conversion.
    return !FCNYExchList.trimmed().isEmpty();
}

// A divisor for amounts, 1 when nothing is to be converted. A rate of practically zero also gives
// 1, which avoids a division by zero before any rate is known.
double TKx2PositionViewFrm::currencyFactor() const {
    if (!cnyMapping() || CurrencyCombo->currentText() != QLatin1String("CNY"))
        return 1;
    const double rate = TCurrencyProcessor::RateOf(QStringLiteral("CNY"));
    return std::fabs(rate) < 1e-10 ? 1 : rate;
}

// The account whose figures fill the summary: the one with the suffix when CNY is chosen,
// otherwise the shown one. It can be null, and the callers test for that.
TAccount* TKx2PositionViewFrm::summaryAccount() const {
    if (cnyMapping() && CurrencyCombo->currentText() == QLatin1String("CNY"))
        return FindAccount(FAccount + FCNYSuffix);
    return FindAccount(FAccount);
}

// A name that matches no figure is ignored without notice, so a spelling mistake shows only as a
// figure that stays at 0.
void TKx2PositionViewFrm::setValue(const QString& name, const QString& text) {
    for (TValueBox& b : FValues)
        if (b.name == name)
            b.value->setText(text);
}

// Caption and value change together; a hidden figure keeps its cell, and the others do not move
// up.
void TKx2PositionViewFrm::setValueVisible(const QString& name, bool visible) {
    for (TValueBox& b : FValues)
        if (b.name == name) {
            b.value->setVisible(visible);
            b.caption->setVisible(visible);
        }
}

// Returns the text as displayed, also for a hidden figure, and empty text for an unknown name.
QString TKx2PositionViewFrm::ValueText(const QString& name) const {
    for (const TValueBox& b : FValues)
        if (b.name == name)
            return b.value->text();
    return {};
}

namespace {
// "Name : " and its kind in the language the desk shows: the label is a program text, the
// value after it the account's own.
QString positionViewLabel(const char* english) {
    return rt::moduleText(QString::fromLatin1(english)) + QStringLiteral(" : ");
}
}  // namespace

// Rewrites the box as three lines: name and ID, phone numbers, then plan, client type and investor
// IDs. Parts without data are left out with their labels, and an unknown account leaves everything
// blank.
void TKx2PositionViewFrm::ShowAccountInfo() {
    memo_accountInfo->clear();
    TAccount* a = FindAccount(FAccount);
    if (!a) {
        lAcctType->clear();
        return;
    }
    // In this mode the details arrive after the account itself. The box stays empty until then,
    // and the account listener comes back here through RefreshSummary.
    if (TKx2ApplicationProfile::GetInstance().Mode == 2 && !(a->LoadFlags & lfDetailsLoaded)) {
        lAcctType->clear();
        return;
    }
    TCustomerPSL* psl = a->GetCustomerPSL();
    QString line1;
    const QString name = a->DisplayAcctName.trimmed();
    if (!name.isEmpty()) {
        const QString title = a->ClientTitle.trimmed();
        // "NA" and "N/A" in any letter case stand for no title and are not printed before the
        // name.
        const QString lower = title.toLower();
        if (!title.isEmpty() && lower != QLatin1String("na") && lower != QLatin1String("n/a"))
            line1 = positionViewLabel("Name") + title + u' ' + name;
        else
            line1 = positionViewLabel("Name") + name;
    }
    if (psl && !psl->HKID.trimmed().isEmpty())
        line1 += QStringLiteral("   ") + positionViewLabel("ID") + psl->HKID.trimmed();
    QString line2;
    if (!a->DayPhone.isEmpty())
        line2 = positionViewLabel("Tel") + a->DayPhone;
    if (!a->HomePhone.isEmpty())
        line2 += QStringLiteral("   ") + positionViewLabel("HomeTel") + a->HomePhone;
    if (!a->Mobile.isEmpty())
        line2 += QStringLiteral("   ") + positionViewLabel("Mobile") + a->Mobile;
    QString line3;
    if (psl && !psl->ServicePlan.isEmpty())
        line3 = positionViewLabel("Plan") + (psl->ServicePlan == QLatin1String("A")   ? rt::moduleText(QStringLiteral("Access"))
                                    : psl->ServicePlan == QLatin1String("P") ? rt::moduleText(QStringLiteral("Preferred"))
                                                                             : QString());
    QString type;
    switch (a->MarginType) {
    case 0: type = QStringLiteral("Cash Client"); break;
    case 1: type = QStringLiteral("Margin Client"); break;
    case 5: type = QStringLiteral("DVP Client"); break;
    case 2: type = QStringLiteral("Custodian Client"); break;
    default: break;
    }
    if (!type.isEmpty()) {
        line3 += u'\t' + rt::moduleText(type);
        // The group follows the client type in brackets, and is therefore added only when the type
        // has a text.
        if (TAccountGroup* group = TProductMaster::GetInstance().GetAccountGroup(FAccount))
            if (!group->GroupID.isEmpty())
                line3 += u'(' + group->GroupID + u')';
    }
    if (TCustomerInvesID* inves = a->GetCustomerInvesID()) {
        if (!inves->SZSEInvestorID.trimmed().isEmpty())
            line3 += QStringLiteral("     SZ ") + positionViewLabel("Investor ID") + inves->SZSEInvestorID.trimmed();
        if (!inves->SHSEInvestorID.trimmed().isEmpty())
            line3 += QStringLiteral("     SH ") + positionViewLabel("Investor ID") + inves->SHSEInvestorID.trimmed();
    }
    // The mark goes in front of the third line, spelled out while the whole line stays within 50
    // characters. The English text takes 23 of them, so a line of up to 27 keeps it and a longer
    // one gets "(P.I.)".
    if (a->ProfessionalInvestor) {
        const QString longer = u'(' + rt::moduleText(QStringLiteral("Professional Investor")) + u')' + line3;
        line3 = longer.size() <= 50 ? longer : QStringLiteral("(P.I.)") + line3;
    }
    memo_accountInfo->setPlainText(line1 + QStringLiteral("\r\n") + line2 + QStringLiteral("\r\n") + line3);
    // Brings the first line into view after the text has been replaced.
    memo_accountInfo->moveCursor(QTextCursor::Start);
    lAcctType->setText(positionViewLabel("Status") +
                       rt::moduleText(a->Status == 1 ? QStringLiteral("InActive") : QStringLiteral("Active")));
}

// The value counts days from 30 December 1899, and a fraction of a day is cut off. 10 gives "09
// Jan 1900". Text that is not a number, 0 and 2 read as no date. Month names are fixed in English,
// independent of the locale.
QString TKx2PositionViewFrm::InterestDateText(const QString& attr1121) {
    bool ok = false;
    const double value = attr1121.trimmed().toDouble(&ok);
    const qint64 day = ok ? qint64(value) : 0;
    if (day == 0 || day == 2)
        return QStringLiteral("N/A");
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const QDate date = QDate(1899, 12, 30).addDays(day);
    return QStringLiteral("%1 %2 %3")
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(QString::fromLatin1(kMonths[date.month() - 1]))
        .arg(date.year(), 4, 10, QLatin1Char('0'));
}

void TKx2PositionViewFrm::FillCashSummary() {
    // Everything goes back to 0 first, so that no figure of the previous account remains when the
    // new one has none to show.
    for (const TValueBox& b : FValues)
        b.value->setText(QStringLiteral("0"));
    // No date known yet reads as no date, never as a bare "0".
    setValue(QStringLiteral("InterestDate"), InterestDateText(QString()));
    TAccount* a = FindAccount(FAccount);
    auto* balances = a ? a->GetCustomerOpenMultiplyBalanceList() : nullptr;
    // Cleared before the row count changes, so rows that stay start out blank.
    for (int r = 1; r < CashSummaryGrid->RowCount(); ++r)
        CashSummaryGrid->clearRow(r);
    if (!balances) {
        zubLogMsg(QStringLiteral("Cannot get balance list from AccoutModel in PositionView."), zubLogError);
        CashSummaryGrid->setRowCount(2);
    } else {
        CashSummaryGrid->setRowCount(std::max(2, int(balances->size()) + 1));
        // The amount is rounded to two decimals before it is formatted, so the formatter does not
        // see digits beyond the cent.
        auto money = [](double v) { return TFormatter::FormatNumber(2, false, QString::asprintf("%.2f", v).toDouble()); };
        int r = 1;
        for (const auto& [currency, record] : *balances) {
            // The record's own currency is preferred, and the key of the list stands in when it is
            // empty.
            CashSummaryGrid->setCells(0, r, record->Currency.isEmpty() ? currency : record->Currency);
            CashSummaryGrid->setCells(1, r, money(record->Limit06).trimmed());
            CashSummaryGrid->setCells(2, r, money(record->Limit07).trimmed());
            CashSummaryGrid->setCells(3, r, money(record->getOpenAvalBal()).trimmed());
            ++r;
        }
    }
    // Passes the account that belongs to the chosen currency, the only one RefreshSummary takes
    // figures from.
    if (TAccount* summary = summaryAccount())
        RefreshSummary(summary);
}

// Called for changes of any account, so it sorts them itself. The shown account or its twin renews
// the information box; only the one matching the chosen currency goes on to write the figures.
void TKx2PositionViewFrm::RefreshSummary(TAccount* account) {
    if (!account)
        return;
    // An account that is neither the shown one nor its CNY twin changes nothing here.
    const QString twin = FAccount + FCNYSuffix;
    if (account->AccountID != FAccount && !(cnyMapping() && account->AccountID == twin))
        return;
    ShowAccountInfo();
    const bool cny = cnyMapping() && CurrencyCombo->currentText() == QLatin1String("CNY");
    // With HKD chosen, an update of the twin ends here, otherwise its balances would replace those
    // of the shown account.
    if (account->AccountID != (cny ? twin : FAccount))
        return;
    if (TPortfolioClass* portfolio = PortfolioOf(FAccount))
        portfolio->RecalcTotals();
    const double f = currencyFactor();
    // Amounts are divided by the rate before formatting; the factor is 1 unless CNY is chosen.
    auto money = [f](double v) { return TFormatter::FormatNumber(2, false, v / f).trimmed(); };
    setValue(QStringLiteral("TradeDay"), money(account->CashBalance));
    setValue(QStringLiteral("SettlementDay"), money(account->Attr1106));
    // Attr498 also appears by itself as UnclearCheque, so the available figure includes uncleared
    // cheques.
    setValue(QStringLiteral("Available"), money(account->Attr469 + account->Attr498));
    setValue(QStringLiteral("Interest"), TFormatter::FormatNumber(2, false, account->InterestAccrual).trimmed());
    setValue(QStringLiteral("InterestDate"), InterestDateText(account->Attr1121));
    setValue(QStringLiteral("PSLSales"), money(account->BodTradeLimit));
    setValue(QStringLiteral("PSLWeb"), money(account->BodWebTradeLimit));
    setValue(QStringLiteral("UnclearCheque"), money(account->Attr498));
    setValue(QStringLiteral("PPSales"), money(account->TradeLimit));
    setValue(QStringLiteral("PPWeb"), money(account->WebTradeLimit));
    setValue(QStringLiteral("NetWithdrawable"), money(account->WithdrawableCashBal));
    setValue(QStringLiteral("PPNoMargin"), money(account->Attr1202));
    setValue(QStringLiteral("CreditLimit"), money(account->Attr1204));
    setValue(QStringLiteral("PendingApproval"), money(account->Attr450));
    if (TCustomerPSL* psl = account->GetCustomerPSL()) {
        // A saving plan without a balance is hidden together with its caption instead of showing
        // 0.
        const bool shown = psl->SavingPlanBalance != 0;
        setValueVisible(QStringLiteral("SavingPlan"), shown);
        if (shown)
            setValue(QStringLiteral("SavingPlan"), money(psl->SavingPlanBalance));
    }
}
