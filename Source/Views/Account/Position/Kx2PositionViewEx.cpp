/*
 * Shows the holdings of one account in a grid, with a tabbed cash and limit summary above it, and
 * turns selected rows into closing orders. InitView must run after construction: it loads
 * settings, builds columns and registers listeners. SetAccount and the model events lead to
 * ReloadAccount and ShowPortfolio, which collects positions, fills the grid, writes the value
 * totals and then calls ShowAccountSummary for the remaining figures. FAccount, FColumns,
 * FSummaryMode and the two currency selectors are the state these steps share. Closing, copying
 * and balance queries leave through callbacks and the event hub.
 */
#include "Kx2PositionViewEx.h"

#include "Account.h"
#include "AccountModel.h"
#include "AcctEdit.h"
#include "AttrObject.h"
#include "BrowserFrame/BrowserFrame.h"
#include "CurrencyProcessor.h"
#include "CustomColumnForm.h"
#include "Formatter.h"
#include "GlobalSelection.h"
#include "GlobeProfile.h"
#include "Kx2ApplicationProfile.h"
#include "KX2Dialogs.h"
#include "Kx2EventMgr.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2OrderUtils.h"
#include "Kx2Unavailablestock.h"
#include "Kx2Utils.h"
#include "LoanContractForm.h"
#include "OrderActionControl.h"
#include "PLFilterRule.h"
#include "PortfolioList.h"
#include "PriceClass.h"
#include "ProductMaster.h"
#include "ResourceMan.h"
#include "RiskManModel.h"
#include "SearchOrderBook.h"
#include "StringAlignGridTool.h"
#include "subItem.h"
#include "subMgr.h"
#include "UserConfigMgr.h"
#include "zubOrder.h"

#include "rtDialogs.h"
#include "rtLanguageModule.h"
#include "rtStringGrid.h"
#include "rtStringList.h"
#include "rtTabBar.h"
#include "rtUrlOpener.h"
#include "zubLog.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabBar>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace positionview;

namespace {

// One possible grid column. The id is matched against the attr of a column in the cell text
// switches and in ColumnIndex, and key is what the PVColumn setting lists. An align of 1 becomes
// left, 2 centre and any other value right when ApplyColumns reads it, so the name columns carry 1
// and the figures 0.
struct PVColumnDef {
    const char* key;
    int id;
    const char* caption;
    int width;
    int align;
    bool listedOnly;  // needs a PVColumn that names it
};

// The order here is the default order on screen. A new entry also needs a case in
// GetPositionCellText, and one in GetRowCellText if it should show for an aggregated master
// account, because an id without a case comes out as a blank cell.
constexpr PVColumnDef kPVColumns[] = {
    {"SYMBOL", 0, "Symbol", 50, 1, false},
    {"CHS_NAME", 505, "Name(CHS)", 70, 1, false},
    {"CHI_NAME", 36, "Name(Chi)", 70, 1, false},
    {"NAME", 21, "Name(Eng)", 70, 1, false},
    {"QUANTITY", 4, "Qty", 50, 0, false},
    {"SELF_QTY", 5006, "Qty(Self)", 80, 0, false},
    {"SHORT_QUANTITY", 470, "Short Sell Qty", 50, 0, false},
    {"PENDSELLQTY", 482, "On Hold Qty", 50, 0, false},
    {"AVAILABLEQTY", 1105, "Available Qty", 50, 0, false},
    {"CUSTODIANQTY", 5004, "Custodian Quantity", 50, 0, true},
    {"BOD_RealPL", 5007, "BOD Realized PL", 50, 0, true},
    {"INTERNALQTY", 5005, "Internal Quantity", 50, 0, true},
    {"AVG_PRICE", 115, "Avg Price", 50, 0, false},
    {"L_PRICE", 3, "Last Price", 50, 0, false},
    {"MKTVAL", 998, "Market Value", 100, 0, false},
    {"AVAILABLEMARGIN", 603, "M%", 50, 0, false},
    {"ACCPVAL", 997, "Accept Val", 100, 0, false},
    {"TRDVALUE", 406, "Tradable Qty", 50, 0, false},
    {"WITHDRAWQTY", 484, "Withdrawable Qty", 50, 0, false},
    {"P/L", 5001, "P/L", 50, 0, true},
    {"Closing_Date", 1648, "Last Day for Open", 50, 1, true},
    {"BOD_POSITION", 5002, "BOD Position", 50, 0, false},
    {"CURRENCY", 23, "Currency", 50, 1, false},
};

// These colours keep red in the lowest byte and blue in the third, so 0x000000FF is pure red and
// 0x00008000 a half-bright green. The summary uses them for asset figures that are negative or
// rest on negative cash.
constexpr rt::TColor kRed = 0x000000FF, kGreen = 0x00008000;
const QString kSpecialHint = QStringLiteral("It is a special symbol unkown by ZUB system");

// The account id without the CNY twin's suffix.
QString pvWithoutSuffix(const QString& id) {
    // With a suffix of "X", both "1234" and " 1234X " give "1234", so an event for either account
    // of the pair can be compared with FAccount. With an empty suffix the id just loses its outer
    // blanks.
    const QString suffix = TUserConfigMgr::GetInstance().CNYAcctSuffix();
    const QString trimmed = id.trimmed();
    return !suffix.isEmpty() && trimmed.endsWith(suffix) ? trimmed.chopped(suffix.size()) : trimmed;
}

// Rates are used as divisors, so a zero rate, or one within 1e-10 of zero, is replaced by 1. The
// figure then stays unconverted instead of becoming infinite.
double pvUsableRate(double rate) {
    return std::fabs(rate) <= 1e-10 ? 1.0 : rate;
}

// A currency whose rate comes back as zero therefore counts one to one with the base currency.
double pvRateOf(const QString& currency) {
    return pvUsableRate(TCurrencyProcessor::RateOf(currency));
}

// The figure of an attribute id from the account or from one of its currency rows. 5000 is
// the projected cash: the cash balance less attribute 899.
double summaryFigure(const TAccount* a, const TMultiCurrencyData* row, int id) {
    // A currency row takes precedence over the account, so the account may be null when a row is
    // given. With neither the figure is 0. The ids 5000 and 1120 are handled here because they are
    // worked out or held in a field of their own; 5000 has to be computed in both branches, for
    // instance 900 of cash with 200 in attribute 899 gives 700.
    if (row) {
        if (id == 5000)
            return row->CashBalance - row->Attr899;
        return CurrencyAmountOf(*row, id);
    }
    if (!a)
        return 0;
    if (id == 5000)
        return a->CashBalance - a->Attr899;
    if (id == 1120)
        return a->InterestAccrual;
    return AccountAmountOf(*a, id);
}

// One line of a summary sheet. The box name becomes the object name of the value label and the key
// into both Values and Captions, which are shared by the sheets, so a name must not be used in two
// tables. Negative ids mark figures that the general fill in ShowAccountSummary skips.
struct SummaryRow {
    const char* box;
    const char* caption;
    // -1 market value total, -2 acceptable total, -3 asset, -4..-6 portfolio totals, -7 never
    // written, -10..-14 the currency row's trading and margin limits, available balance and
    // month-to-date debit and credit interest.
    int id;
};

// The order decides the place on the sheet: shown rows go down four to a column. With all 13 rows
// visible the first four fill the first column and the last one stands alone at the top of the
// fourth; a hidden row moves those after it up.
constexpr SummaryRow kGenericRows[] = {
    {"FITLMo", "Initial Trading Limit", 185},  {"FUTLMo", "Unrealized Trading Limit", 155},
    {"BODWebTLMo", "Initial Trading Limit (Internet)", 467},
    {"WebTLMo", "Trading Limit (Internet)", 468},
    {"FTotalPendApprMo", "Total Pending Apporval", 450},
    {"FProjectCBMo", "Project Cash Balance", 5000},
    {"FInterestMo", "Interest", 1120},
    {"FTMVMo", "Total Market Value", -1},      {"FTAVMo", "Total Acceptable Value", -2},
    {"FRCBMo", "Realized Cash Balance", 156},  {"FAssetMo", "Asset", -3},
    {"FHoldAmountMo", "Hold Amount", 446},     {"FUnclearChequeAmountMo", "Hold Fund", 626},
};
constexpr SummaryRow kOzzRows[] = {
    {"FOzzITLMo", "Initial Trading Limit", 185}, {"FOzzUTLMo", "Unrealized Trading Limit", 155},
    {"OzzISMVMo", "ISMV", 443},                  {"OzzUSMVMo", "USMV", 444},
    {"OzzHoldFundMo", "Hold Fund", 503},         {"FOzzTMVMo", "Total Market Value", -1},
    {"FOzzTAVMo", "Total Acceptable Value", -2}, {"FOzzRCBMo", "Realized Cash Balance", 156},
    {"FOzzAssetMo", "Asset", -3},                {"FOzzBankBalMo", "Bank Balance", 469},
};
constexpr SummaryRow kQaeRows[] = {
    {"MemoQae_BodCashBal", "BOD Cash Balance", 186},
    {"MemoQae_BodTradeLmt", "BOD Trade limit", 185},
    {"MemoQae_CashBal", "New Cash Balance", 156},
    {"MemoQae_TrdLmt", "New Trade Limit", 155},
    {"MemoQae_WithDCashBal", " Withdrawable Cash Balance", 700},
    {"MemoQae_TotalMktVal", "Total Market Value", -7},
};
// The rows with ids -10 to -14 exist for this layout alone and are written one by one in
// ShowAccountSummary. They read the currency record, so apart from the available balance they show
// 0 when there is no record.
constexpr SummaryRow kVRSKRows[] = {
    {"FVRSKTLMo", "Trading Limit", -10},          {"FVRSKMLMo", "Margin Limit", -11},
    {"FVRSKIPMo", "Investment Power", 155},       {"FVRSKWTLMo", "Trading Limit (Internet)", 468},
    {"FVRSKTMVMo", "Total Market Value", -1},     {"FVRSKTMarginValMo", "Total Margin Value", -2},
    {"FVRSKLBMo", "Ledger Balance", 156},         {"FVRSKABMo", "Available Balance", -12},
    {"FVRSKNetAssetMo", "Net Asset", -3},         {"FVRSKIDRMo", "Interest MTD (DR)", -13},
    {"FVRSKICRMo", "Interest MTD (CR)", -14},     {"FVRSKUnclearChequeAmountMo", "Hold Fund", 626},
};
// The row with id 469 is filled twice: first by the general pass and then with the available
// balance, which replaces it. Changing the id here does not change what ends up on the screen.
constexpr SummaryRow kIxuRows[] = {
    {"FIxuITLMo", "Initial Trading Limit", 185}, {"FIxuUTLMo", "Unrealized Trading Limit", 155},
    {"FIxuAvailableBMo", "Available Balance", 469}, {"FIxuT1BMo", "T+1 Balance", 615},
    {"FIxuT2BMo", "T+2 Balance", 616},           {"FIxuTMVMo", "Total Market Value", -1},
    {"FIxuTAVMo", "Total Acceptable Value", -2}, {"FIxuRCBMo", "Realized Cash Balance", 156},
    {"FIxuAssetMo", "Asset", -3},                {"FIxuHoldAmountMo", "Hold Amount", 446},
};
constexpr SummaryRow kInternetRows[] = {
    {"memo_tradefund", "Tradable Fund", 186},
    {"memo_withdrawfund", "Withdrawable Fund", 700},
};
// The limit ids, whose values follow the consolidated rule.
bool isLimitId(int id) {
    // The same four ids must be recognised when the source row is chosen and when the conversion
    // rate is chosen, since a group figure converted with the rate of a single currency would be
    // wrong. Both places ask this function.
    return id == 155 || id == 185 || id == 467 || id == 468;
}
constexpr SummaryRow kFuturesRows[] = {
    {"memo2_initCashBal", "Initial Cash Balance", 186},
    {"memo2_TradingLimitInit", "Initial Trading Limit", 185},
    {"memo2_TradingLimit", "Unrealized Trading Limit", 155},
    {"memo2_pl", "P & L", 607},
    {"memo2_heldMargin", "Held Margin", 604},
    {"memo2_maintenanceMargin", "Maintenance Margin", 606},
    {"memo2_marginCall", "Margin Call", 996},
};
// Deposit and Withdraw are first filled from attributes 895 and 894. With the CalcDWValue setting
// on, ShowAccountSummary then overwrites them with the portfolio's own currency buy and sell
// totals.
constexpr SummaryRow kLimitRows[] = {
    {"memo3_TradingLimitInit", "Initial Trading Limit", 185},
    {"memo3_TradingLimit", "Unrealized Trading Limit", 155},
    {"memo3_Deposit", "Deposit", 895},
    {"memo3_Withdraw", "Withdraw", 894},
    {"memo3_CompBuy", "Completed Buy", -4},
    {"memo3_CompSell", "Completed Sell", -5},
    {"memo3_PendBuy", "Pending Buy", -6},
};

// Reads a formatted figure back as a number by keeping digits, points and minus signs, so
// "1,234.50" gives 1234.5. A text that still is no number gives 0. The result has the rounding of
// the displayed text, which makes the asset total agree with the market value beside it.
double pvParseAmountText(const QString& text) {
    QString kept;
    for (QChar c : text)
        if (c.isDigit() || c == u'.' || c == u'-')
            kept += c;
    return kept.toDouble();
}

}  // namespace

// Two settings must agree: ShowPositionView has to be on and PositionView must not name Qux, in
// any letter case. An empty PositionView setting passes the second test.
bool TKx2PositionViewExFrm::IsViewEntitled() {
    return ClientAppOn(QStringLiteral("ShowPositionView")) &&
           ClientApp(QStringLiteral("PositionView")).compare(QLatin1String("Qux"), Qt::CaseInsensitive) != 0;
}

// Creates the widgets and their connections without reading the view's settings, so visibility and
// columns are not final here. The Loan Contract button is missing as well: InitView creates it,
// and that is why ApplySettings tests the pointer.
TKx2PositionViewExFrm::TKx2PositionViewExFrm(QWidget* owner) : TFrameKx2Base(owner) {
    setObjectName(QStringLiteral("Kx2PositionViewExFrm"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    FAcctInfoPnl = new QWidget(this);
    FAcctInfoPnl->setObjectName(QStringLiteral("FAcctInfoPnl"));
    auto* bar = new QHBoxLayout(FAcctInfoPnl);
    bar->setContentsMargins(4, 4, 4, 4);
    FAcctLb = new QLabel(rt::moduleText(QStringLiteral("Account")), FAcctInfoPnl);
    FAcctLb->setObjectName(QStringLiteral("FAcctLb"));
    FAccountEdit = new TAccountEdit(FAcctInfoPnl);
    FAccountEdit->setObjectName(QStringLiteral("FAccountEdit"));
    FAccountEdit->setFixedWidth(110);
    QFont bold = FAccountEdit->font();
    bold.setBold(true);
    FAccountEdit->setFont(bold);
    // Enter acts like leaving the box.
    FAccountEdit->OnExit = [this](QObject*) { AccountEditExit(); };
    // The box swallows Enter unless told to leave on it.
    FAccountEdit->ExitOnEnter = true;
    cbAcct = new QCheckBox(FAcctInfoPnl);
    cbAcct->setObjectName(QStringLiteral("cbAcct"));
    FAcctStatusLb = new QLabel(FAcctInfoPnl);
    FAcctStatusLb->setObjectName(QStringLiteral("FAcctStatusLb"));
    FAcctInfoMo = new QPlainTextEdit(FAcctInfoPnl);
    FAcctInfoMo->setObjectName(QStringLiteral("FAcctInfoMo"));
    SetUpAccountInfoBox(FAcctInfoMo);
    FCurrencyLb = new QLabel(rt::moduleText(QStringLiteral("Currency")), FAcctInfoPnl);
    FCurrencyLb->setObjectName(QStringLiteral("FCurrencyLb"));
    FCurrencyCombo = new QComboBox(FAcctInfoPnl);
    FCurrencyCombo->setObjectName(QStringLiteral("FCurrencyCombo"));
    FEqualLb = new QLabel(rt::moduleText(QStringLiteral("Equal To")), FAcctInfoPnl);
    FEqualLb->setObjectName(QStringLiteral("FEqualLb"));
    FEqualCombo = new QComboBox(FAcctInfoPnl);
    FEqualCombo->setObjectName(QStringLiteral("FEqualCombo"));
    auto button = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(rt::moduleText(caption), FAcctInfoPnl);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    btnMoreInfo = button("btnMoreInfo", QStringLiteral("More Info"));
    btnClosePos = button("btnClosePos", QStringLiteral("Close Position"));
    FExportPosBtn = button("FExportPosBtn", QStringLiteral("&Export Position"));
    btnUnavailStock = button("btnUnavailStock", QStringLiteral("Unavailable Stock"));
    bar->addWidget(FAcctLb);
    bar->addWidget(FAccountEdit);
    bar->addWidget(cbAcct);
    bar->addWidget(FAcctStatusLb);
    bar->addWidget(FAcctInfoMo, 1);
    bar->addWidget(FCurrencyLb);
    // From the Currency selector on the controls stand a fixed step apart; a hidden one
    // gives its place to the next.
    FCurrencyRow = new QHBoxLayout;
    FCurrencyRow->setSpacing(7);
    bar->addLayout(FCurrencyRow);
    FCurrencyRow->addWidget(FCurrencyCombo);
    FCurrencyRow->addWidget(FEqualLb);
    FCurrencyRow->addWidget(FEqualCombo);
    for (QPushButton* b : {btnMoreInfo, btnClosePos, FExportPosBtn, btnUnavailStock})
        FCurrencyRow->addWidget(b);
    layout->addWidget(FAcctInfoPnl);

    FAcctSumSpter = new QSplitter(Qt::Vertical, this);
    FAcctSumSpter->setObjectName(QStringLiteral("FAcctSumSpter"));
    FAcctSumSpter->setChildrenCollapsible(false);
    FAcctSumSpter->setHandleWidth(4);
    FAcctSumPnl = new QWidget(FAcctSumSpter);
    FAcctSumPnl->setObjectName(QStringLiteral("FAcctSumPnl"));
    auto* sum = new QVBoxLayout(FAcctSumPnl);
    sum->setContentsMargins(4, 0, 4, 0);
    sum->setSpacing(0);
    FAcctSumPageCtrl = new rt::TOwnerDrawTabBar(FAcctSumPnl);
    FAcctSumPageCtrl->setObjectName(QStringLiteral("FAcctSumPageCtrl"));
    FAcctSumPageCtrl->setButtonStyle(true);
    FAcctSumPageCtrl->setExpanding(false);
    FAcctSumPageCtrl->OnDrawTab = [this](QPainter& painter, int index, const QRect& rect, bool active) {
        FAcctSumPageCtrlDrawTab(painter, index, rect, active);
    };
    FAcctSumPages = new QStackedWidget(FAcctSumPnl);
    sum->addWidget(FAcctSumPageCtrl, 0, Qt::AlignLeft);
    sum->addWidget(FAcctSumPages, 1);
    // A sheet is a page holding its scroll box; the rows sit in a panel inside the box.
    auto page = [this](const char* name, const SummaryRow* rows, int count) {
        auto* w = new QWidget(FAcctSumPages);
        w->setObjectName(QString::fromLatin1(name));
        auto* pageLayout = new QVBoxLayout(w);
        pageLayout->setContentsMargins(0, 0, 0, 0);
        auto* box = new QScrollArea(w);
        box->setObjectName(QString::fromLatin1(name) + QStringLiteral("Box"));
        box->setFrameShape(QFrame::NoFrame);
        box->setWidgetResizable(true);
        auto* content = new QWidget;
        content->setObjectName(QString::fromLatin1(name) + QStringLiteral("Pnl"));
        auto* grid = new QGridLayout(content);
        grid->setContentsMargins(2, 2, 2, 2);
        grid->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // The grid layout is installed on the panel before the panel is given to the scroll area.
        // Qt requires this order; a layout added after setWidget would leave the panel invisible.
        box->setWidget(content);
        pageLayout->addWidget(box);
        m_sheetBoxes.insert(w, box);
        m_sheetGrids.insert(w, grid);
        // The labels are created and recorded here but not yet placed. PlaceSummaryRows puts them
        // into the grid later, and it can be run again whenever rows are hidden or the sheet
        // wraps, because m_sheetRows keeps the pairs in table order.
        for (int i = 0; i < count; ++i) {
            auto* caption = new QLabel(rt::moduleText(QString::fromLatin1(rows[i].caption)), content);
            Captions.insert(QString::fromLatin1(rows[i].box), caption);
            auto* value = new QLabel(QStringLiteral("0"), content);
            value->setObjectName(QString::fromLatin1(rows[i].box));
            value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            value->setMinimumWidth(110);
            Values.insert(value->objectName(), value);
            m_sheetRows[w].append(qMakePair(caption, value));
        }
        FAcctSumPages->addWidget(w);
        return w;
    };
    FAcctSumTab = page("FAcctSumTab", kGenericRows, int(std::size(kGenericRows)));
    FOzzAcctSumTab = page("FOzzAcctSumTab", kOzzRows, int(std::size(kOzzRows)));
    tabQae = page("tabQae", kQaeRows, int(std::size(kQaeRows)));
    FVRSKSumTab = page("FVRSKSumTab", kVRSKRows, int(std::size(kVRSKRows)));
    FIxuAcctSumTab = page("FIxuAcctSumTab", kIxuRows, int(std::size(kIxuRows)));
    tabFutures = page("tabFutures", kFuturesRows, int(std::size(kFuturesRows)));
    tabLimit = page("tabLimit", kLimitRows, int(std::size(kLimitRows)));
    TabInternet = page("TabInternet", kInternetRows, int(std::size(kInternetRows)));
    // The VRSK sheet never scrolls sideways: only a vertical bar, when it is lower than its rows.
    m_sheetBoxes.value(FVRSKSumTab)->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto sheetButton = [this](QWidget* sheet, const char* name, const QString& caption) {
        // The button's parent is the panel inside the scroll box, so it scrolls with the rows and
        // takes part in the same grid layout.
        auto* b = new QPushButton(rt::moduleText(caption), SummaryBox(sheet)->widget());
        b->setObjectName(QString::fromLatin1(name));
        m_sheetButtons[sheet].append(b);
        return b;
    };
    btnDetail = sheetButton(FAcctSumTab, "btnDetail", QStringLiteral("Detail Info"));
    btnReload = sheetButton(FOzzAcctSumTab, "btnReload", QStringLiteral("Reload"));
    btnBODDetail = sheetButton(FOzzAcctSumTab, "btnBODDetail", QStringLiteral("Detail Info"));
    btnQaeDetail = sheetButton(tabQae, "btnQaeDetail", QStringLiteral("Detail Info"));
    btnVRSKDetail = sheetButton(FVRSKSumTab, "btnVRSKDetail", QStringLiteral("Detail Info"));
    btnIxuDetail = sheetButton(FIxuAcctSumTab, "btnIxuDetail", QStringLiteral("Detail Info"));
    for (QPushButton* b : {btnQaeDetail, btnVRSKDetail, btnIxuDetail})
        connect(b, &QPushButton::clicked, this, [this] { btnDetailClick(); });
    // Placing waits until the buttons are recorded too, since their column is the one after the
    // last column of rows.
    for (auto it = m_sheetRows.cbegin(); it != m_sheetRows.cend(); ++it)
        PlaceSummaryRows(it.key());
    FExtraInfolbl = new QLabel(FAcctSumPnl);
    FExtraInfolbl->setObjectName(QStringLiteral("FExtraInfolbl"));
    FExtraInfolbl->setVisible(false);
    sum->addWidget(FExtraInfolbl);
    layout->addWidget(FAcctSumSpter, 1);

    FPositionGrid = new rt::TStringGrid(FAcctSumSpter);
    FPositionGrid->setObjectName(QStringLiteral("FPositionGrid"));
    // A figure that grows past its column (a new total, a larger font) widens it.
    FPositionGrid->OnTextOverflow = [g = FPositionGrid] { g->WidenColsToTexts(0, g->RowCount() - 1); };
    // One header and one data row are the least this grid has. An account without positions
    // therefore shows a blank row 1, and code that reads a row's symbol has to expect an empty
    // text there.
    FPositionGrid->setRowCount(2);
    FPositionGrid->setFixedRows(1);
    FPositionGrid->setFixedCols(0);
    FPositionGrid->setColSizing(true);
    FPositionGrid->setColMoving(true);
    pAccrueInterest = new QWidget(FAcctSumSpter);
    pAccrueInterest->setObjectName(QStringLiteral("pAccrueInterest"));
    auto* interest = new QVBoxLayout(pAccrueInterest);
    interest->setContentsMargins(0, 0, 0, 0);
    interest->addWidget(new QLabel(rt::moduleText(QStringLiteral("Accrue Interest")), pAccrueInterest));
    AccrueInterestGrid = new rt::TStringGrid(pAccrueInterest);
    AccrueInterestGrid->setObjectName(QStringLiteral("AccrueInterestGrid"));
    // A figure that grows past its column (a new total, a larger font) widens it.
    AccrueInterestGrid->OnTextOverflow = [g = AccrueInterestGrid] { g->WidenColsToTexts(0, g->RowCount() - 1); };
    AccrueInterestGrid->setColCount(2);
    AccrueInterestGrid->setRowCount(2);
    AccrueInterestGrid->setFixedRows(1);
    AccrueInterestGrid->setFixedCols(0);
    AccrueInterestGrid->setCells(0, 0, rt::moduleText(QStringLiteral("Currency")));
    AccrueInterestGrid->setCells(1, 0, rt::moduleText(QStringLiteral("Accrue Interest")));
    interest->addWidget(AccrueInterestGrid);
    pAccrueInterest->setFixedWidth(220);
    pAccrueInterest->setVisible(false);
    FPosGridPnl = new QWidget(FAcctSumSpter);
    FPosGridPnl->setObjectName(QStringLiteral("FPosGridPnl"));
    auto* grids = new QHBoxLayout(FPosGridPnl);
    grids->setContentsMargins(0, 0, 0, 0);
    // Both widgets were created with the splitter as parent. Adding them to this layout moves them
    // under FPosGridPnl, which leaves the splitter with two panes, the summary above and the grids
    // below.
    grids->addWidget(FPositionGrid, 1);
    grids->addWidget(pAccrueInterest);
    FAcctSumSpter->addWidget(FAcctSumPnl);
    FAcctSumSpter->addWidget(FPosGridPnl);
    // With a stretch of 0 above and 1 below, extra window height goes to the grids while the
    // summary keeps its height.
    FAcctSumSpter->setStretchFactor(0, 0);
    FAcctSumSpter->setStretchFactor(1, 1);
    connect(FAcctSumSpter, &QSplitter::splitterMoved, this, [this] { FAcctSumSpterMoved(); });

    FPopupMenu = new QMenu(this);
    FCustomColMenu = FPopupMenu->addAction(rt::moduleText(QStringLiteral("Customize Column")), this, [this] { CustomizeColumns(); });
    FFontMenu = FPopupMenu->addAction(rt::moduleText(QStringLiteral("Font")), this, [this] { FFontMenuClick(); });
    FSearchSymbolMenu = FPopupMenu->addAction(rt::moduleText(QStringLiteral("Search Symbol")), this, [this] { FSearchSymbolMenuClick(); });
    FAggregatedSubAcctMenu =
        FPopupMenu->addAction(rt::moduleText(QStringLiteral("Aggregated  Sub-account")), this, [this] { FAggregatedSubAcctMenuClick(); });
    // The entry stays hidden until UpdateAggregateMenu finds that the shown account is a master
    // account and that the settings allow aggregation.
    FAggregatedSubAcctMenu->setCheckable(true);
    FAggregatedSubAcctMenu->setVisible(false);
    FRisKReportMenu = FPopupMenu->addAction(rt::moduleText(QStringLiteral("Risk Report")), this, [this] { FRisKReportMenuClick(); });
    FOptionsPayOff = FPopupMenu->addAction(rt::moduleText(QStringLiteral("Options Pay-Off")), this, [this] { FOptionsPayOffClick(); });

    connect(FAcctSumPageCtrl, &QTabBar::currentChanged, this, [this](int index) {
        // The page is found through the tab's data, not its index, because the tab bar holds just
        // the sheets of the current mode while the stack holds the whole set. The index is -1 once
        // the last tab is removed, and a tab has no data yet while it is being added.
        if (auto* sheet = index >= 0 ? FAcctSumPageCtrl->tabData(index).value<QWidget*>() : nullptr)
            FAcctSumPages->setCurrentWidget(sheet);
        FrameResize();
    });
    connect(cbAcct, &QCheckBox::clicked, this, [this] { cbAcctClick(); });
    connect(btnClosePos, &QPushButton::clicked, this, [this] { btnClosePosClick(); });
    connect(btnMoreInfo, &QPushButton::clicked, this, [this] { btnMoreInfoClick(); });
    connect(FExportPosBtn, &QPushButton::clicked, this, [this] { FExportPosBtnClick(); });
    connect(btnUnavailStock, &QPushButton::clicked, this, [this] { btnUnavailStockClick(); });
    connect(btnReload, &QPushButton::clicked, this, [this] { btnReloadClick(); });
    connect(btnDetail, &QPushButton::clicked, this, [this] { btnDetailClick(); });
    connect(btnBODDetail, &QPushButton::clicked, this, [this] { btnDetailClick(); });
    // The activated signal comes from the user's choice and not from setCurrentIndex.
    // LoadCurrencyLists and SetLayoutData can therefore set the selectors without starting a
    // reload, and they or their callers must refresh the view themselves.
    connect(FCurrencyCombo, qOverload<int>(&QComboBox::activated), this, [this] { FCurrencyComboChange(); });
    connect(FEqualCombo, qOverload<int>(&QComboBox::activated), this, [this] { FEqualComboChange(); });
    FPositionGrid->OnDblClick = [this](QPoint) { FPositionGridDblClick(); };
    // A right click opens the menu and leaves the remembered selection alone. Other buttons count
    // on data rows only; row 0 is the header.
    FPositionGrid->OnMouseDown = [this](Qt::MouseButton button, Qt::KeyboardModifiers mods, QPoint pos, bool) {
        const QPoint cell = FPositionGrid->MouseToCell(pos);
        if (button == Qt::RightButton)
            FPopupMenu->popup(FPositionGrid->mapToGlobal(pos));
        else if (cell.y() >= 1)
            FPositionGridSelectCell(cell.y(), mods);
    };
    // The target index is taken in the list without the moved column. Moving column 0 to 2 in A B
    // C D first leaves B C D and then gives B C A D. Indexes outside FColumns are ignored, which
    // matters because the grid keeps one column even when the list is empty.
    FPositionGrid->OnColumnMoved = [this](int from, int to) {
        if (from < 0 || to < 0 || from >= FColumns.getCount() || to >= FColumns.getCount())
            return;
        PColinfo moved = FColumns.getColInfo(from);
        const QString key = FColumns.keyAt(from);
        FColumns.deleteColInfo(from);
        FColumns.insertColInfo(to, key, moved);
        TcolList copy;
        copy.Assign(FColumns);
        ApplyColumns(&copy);
        // ApplyColumns writes only the headers, so the cell texts have to be drawn again in the
        // new order.
        ReloadAccount(FAccount);
    };
}

TKx2PositionViewExFrm::~TKx2PositionViewExFrm() {
    // Takes back the request for sub-account calculation if this view made one.
    // m_aggregationRequested records that, so a view that never asked does not switch it off.
    if (m_aggregationRequested)
        if (TPortfolioList* list = TPortfolioList::GetInstance())
            list->RequestSubAccountCalc(false);
    // Symbols still in FWaitingSymbols have a callback registered under this view's address. It is
    // removed with the same name and owner it was added with, since the static data items are held
    // by the manager and can outlive the view.
    if (TsubMgr* manager = TsubMgr::last())
        for (const QString& symbol : std::as_const(FWaitingSymbols))
            if (TsubItem* item = manager->SymbolOfStatic(symbol, true))
                item->DeleteOnData("TKx2PositionViewExFrm.StaticDataArrived", this);
    UnregisterListeners(this);
}

// --- settings ---

void TKx2PositionViewExFrm::LoadSettings() {
    // Copies settings into fields and touches no widget, so it has to run before ApplySettings and
    // before the first call of GetDefaultColumns, which both read these fields.
    TUserConfigMgr& cfg = TUserConfigMgr::GetInstance();
    FMultiCurrency = cfg.GetTradableCurrencies().size() >= 2;
    // The mode is a sum of bits from 1 to 128, and a value outside 1 to 255 falls back to 1. For
    // example 41 is 1 + 8 + 32 and gives the generic summary with the Futures and Internet tabs.
    const int mode = cfg.GetIntValue(QStringLiteral("CLIENT APP"), QStringLiteral("NewPVMode"), 1);
    FSummaryMode = mode < 1 || mode > 255 ? 1 : mode;
    FHideZeroQty = !PreferenceOn(QStringLiteral("DisplayZeroQty"));
    FPrecision = cfg.GetIntValue(QStringLiteral("Preference"), QStringLiteral("defaultprecision"));
    FAmountPrecision = cfg.GetIntValue(QStringLiteral("Preference"), QStringLiteral("AmountPrecision"));
    FZebraColorMode = cfg.GetIntValue(QStringLiteral("Preference"), QStringLiteral("ZebraColorMode"));
    FAcctInfoUrl = ClientApp(QStringLiteral("ACCTINFO_URL")).trimmed();
    FNominalMode = cfg.GetIntValue(QStringLiteral("CLIENT APP"), QStringLiteral("PVNominalMode"));
    FShowQueuedQty = ClientAppOn(QStringLiteral("PVShowQueuedQty"));
    // Kept in upper case because IsColumnEnabled compares upper-case keys. The text is later split
    // at the commas without trimming the parts, so a blank after a comma becomes part of the next
    // key and keeps it from matching.
    PVColumn = ClientApp(QStringLiteral("PVColumn")).toUpper().trimmed();
    FSplitByAcctType = ClientAppOn(QStringLiteral("splitPositionByAcctType"));
    FCustomerType = ClientApp(QStringLiteral("CustomerType"));
    FT1Markets = ClientApp(QStringLiteral("T1Market")).split(u',', Qt::SkipEmptyParts);
    FAllowAggregated = ClientAppOn(QStringLiteral("PVAllowAggregatedSubAcct")) &&
                       TKx2ApplicationProfile::GetInstance().Mode != 1;
    FAvgPriceMode = cfg.GetIntValue(QStringLiteral("CLIENT APP"), QStringLiteral("PVAvgPriceMode"));
    // True unless the setting begins with N, so an empty setting turns the rule on. GetMarketValue
    // hands it to TradingStatusCounts, which can make a holding count as worth 0.
    FMktValByStatus = !ClientApp(QStringLiteral("DisableMktValBySymStatus")).startsWith(u'N', Qt::CaseInsensitive);
    FConcealExchanges = ClientApp(QStringLiteral("ConcealMktDataByExch")).split(u',', Qt::SkipEmptyParts);
    FExcludeUnConvertCur = ClientAppOn(QStringLiteral("ExcludeUnConvertCur"));
    FShowConsolidated = ClientAppOn(QStringLiteral("ShowConsolidatedValue"));
    FLoadAcctStatus = ClientAppOn(QStringLiteral("LoadAcctStatus"));
    FCustomData = ClientAppOn(QStringLiteral("LoadCustomAccountData"));
    FCNYMapping = !Preference(QStringLiteral("CNYAcctMapExchList")).trimmed().isEmpty();
    FExtraInfoMode = cfg.GetIntValue(QStringLiteral("CLIENT APP"), QStringLiteral("PVExtraInfoMktPrcCalcMode"));
    // A zero or negative interval is replaced by 1000 milliseconds, so the reload throttle has a
    // positive wait to work with.
    const int interval = cfg.GetIntValue(QStringLiteral("CLIENT APP"), QStringLiteral("BtnResponseInterval"), 1000);
    FResponseInterval = interval > 0 ? interval : 1000;
}

// Brings the widgets into line with the loaded fields. The order matters: the tabs are built
// before UpdateConsolidatedCaptions asks which are shown, and rows are hidden before
// CompactSummaryPanel closes the gaps.
void TKx2PositionViewExFrm::ApplySettings() {
    SetSummaryMode(FSummaryMode);
    btnMoreInfo->setVisible(!FAcctInfoUrl.isEmpty());
    btnUnavailStock->setVisible(ClientAppOn(QStringLiteral("UnavailableStock")));
    if (btnLoanContract)
        btnLoanContract->setVisible(ClientAppOn(QStringLiteral("LoanContract")));
    // The closing entitlement also decides whether more than one row can be selected, see
    // SetCloseEnabled. InitGrids repeats the setting on the grid later.
    SetCloseEnabled(Entitled(QStringLiteral("ORDClosePosition")));
    const TKx2ApplicationProfile& profile = TKx2ApplicationProfile::GetInstance();
    // In mode 1 a login other than the master login cannot change the account: both the edit and
    // the check box are disabled.
    SetAccountLocked(profile.Mode == 1 && !profile.GetIsMasterLogin());
    FCurrencyLb->setVisible(FMultiCurrency || FCNYMapping);
    FCurrencyCombo->setVisible(FMultiCurrency || FCNYMapping);
    FEqualLb->setVisible(FMultiCurrency);
    FEqualCombo->setVisible(FMultiCurrency);
    FCurrencyRow->setSpacing(FMultiCurrency ? 7 : 6);
    if (FExcludeUnConvertCur)
        FCurrencyCombo->setFixedWidth(85);
    // A supervisor loading accounts on demand in database mode always types the account.
    cbAcct->setVisible(!(profile.Mode == 0 && Entitled(QStringLiteral("SupervisorMode")) &&
                         !ClientApp(QStringLiteral("LoadOnDemand")).trimmed().startsWith(u'N', Qt::CaseInsensitive)));
    // The lists depend on FMultiCurrency, FCNYMapping and FExcludeUnConvertCur, and the currency
    // figures are read from the selectors, so they are filled before an account is drawn.
    LoadCurrencyLists();
    // The rows each desk asks for; a hidden row leaves no gap in its sheet's grid.
    const auto showRow = [this](const char* box, bool on) { ShowSummaryRow(box, on); };
    const bool webLimits = ClientAppOn(QStringLiteral("PVShowWebTL"));
    for (const char* box : {"BODWebTLMo", "WebTLMo", "FVRSKWTLMo"})
        showRow(box, webLimits);
    showRow("FTotalPendApprMo", ClientAppOn(QStringLiteral("ShowPendingApprovalAmount")));
    showRow("FProjectCBMo", ClientAppOn(QStringLiteral("ShowProjectCB")));
    showRow("FInterestMo", ClientAppOn(QStringLiteral("ShowInterest")));
    showRow("FUnclearChequeAmountMo", ClientAppOn(QStringLiteral("ShowHoldFund")));
    const bool eipo = Entitled(QStringLiteral("eIPO"));
    showRow("FHoldAmountMo", eipo);
    showRow("FIxuHoldAmountMo", eipo);
    const bool multi = Entitled(QStringLiteral("TradeMultiCurrency"));
    for (QPushButton* b : {btnDetail, btnBODDetail, btnQaeDetail, btnVRSKDetail, btnIxuDetail})
        b->setVisible(multi);
    // This follows the general showRow calls on purpose. They may have hidden the internet limits
    // because PVShowWebTL is off, and this block must have the last word on those rows.
    if (TKx2ApplicationProfile::GetInstance().Mode == 1 && PreferenceOn(QStringLiteral("ShowWebTLForIMode"))) {
        // i-Mode's internet limits stand in for the trading limits.
        showRow("FITLMo", false);
        showRow("FUTLMo", false);
        showRow("BODWebTLMo", true);
        showRow("WebTLMo", true);
        Captions.value(QStringLiteral("BODWebTLMo"))->setText(rt::moduleText(QStringLiteral("Initial Trading Limit")));
        Captions.value(QStringLiteral("WebTLMo"))->setText(rt::moduleText(QStringLiteral("Trading Limit")));
    }
    UpdateConsolidatedCaptions();
    pAccrueInterest->setVisible(FCustomData);
    ShowExtraInfo(FExtraInfoMode);
    CompactSummaryPanel();
    FRisKReportMenu->setVisible(TKx2ApplicationProfile::GetInstance().Mode == 1 &&
                                !ClientApp(QStringLiteral("PortfolioRiskReportUrl")).trimmed().isEmpty());
    FOptionsPayOff->setVisible(Entitled(QStringLiteral("PayOff")));
}

void TKx2PositionViewExFrm::FRisKReportMenuClick() {
    if (FAccount.isEmpty()) {
        KX2MessageDlg(QStringLiteral("Account is not selected"), rt::mtInformation, rt::mbOK, 0);
        return;
    }
    rt::TStringList accounts;
    accounts.Add(FAccount);
    TKx2FunctionRegistry::GetInstance().ExecuteFunction(this, QStringLiteral("PortfolioRiskReport"), accounts.CommaText());
}

void TKx2PositionViewExFrm::FOptionsPayOffClick() {
    const int col = ColumnIndex(0);
    if (col < 0 || FPositionGrid->Row() < 1)
        return;
    OpenOptionsPayOff(this, FAccount, FPositionGrid->Cells(col, FPositionGrid->Row()).trimmed());
}

// Call this after ShowSummaryRow has changed rows. The sheets are all laid out again, but just the
// one on show is measured; the others are fitted when their tab is chosen, through FrameResize.
void TKx2PositionViewExFrm::CompactSummaryPanel() {
    for (auto it = m_sheetRows.cbegin(); it != m_sheetRows.cend(); ++it)
        PlaceSummaryRows(it.key());
    FitSummaryTab(ActiveSummarySheet());
}

namespace {
// Rows of a summary sheet stand four to a column; its left panel is the first column.
constexpr int kSummaryRowsPerColumn = 4;
// The left panel is exactly one full column, so when a sheet wraps, the first four shown rows stay
// on top and the remainder starts at grid row 4.
constexpr int kLeftPanelRows = kSummaryRowsPerColumn;
}  // namespace

// Rebuilds a sheet's grid from m_sheetRows. The labels keep their parent and text; merely their
// cells change. It reads the wrap state but does not decide it, which is left to FrameResize.
void TKx2PositionViewExFrm::PlaceSummaryRows(QWidget* sheet) {
    // A hidden row's place goes to the rows after it. When the sheet is wrapped, the rows
    // after its left panel start again below it instead of beside it.
    QGridLayout* grid = SummaryGrid(sheet);
    if (!grid)
        return;
    const bool wrapped = SummaryWrapped(sheet);
    const auto& rows = m_sheetRows.value(sheet);
    const auto& buttons = m_sheetButtons.value(sheet);
    // Each label leaves the grid before it is added again, because a later position may be the
    // cell that another label still holds.
    for (const auto& [caption, value] : rows) {
        grid->removeWidget(caption);
        grid->removeWidget(value);
    }
    for (QPushButton* b : buttons)
        grid->removeWidget(b);
    int shown = 0, columns = 0;
    for (const auto& [caption, value] : rows) {
        // isHidden tells whether the row itself was switched off. isVisible would not do here,
        // since it is also false for each row of a sheet whose tab is not on show.
        if (value->isHidden())
            continue;
        int index = shown++;
        int rowOffset = 0;
        // Unwrapped, the sixth shown row has index 5 and goes to row 1, columns 2 and 3. Wrapped,
        // the index becomes 1 with an offset of 4, so it goes to row 5, columns 0 and 1. The tenth
        // row, index 9, becomes 5 and lands in row 5, columns 2 and 3.
        if (wrapped && index >= kLeftPanelRows) {
            index -= kLeftPanelRows;
            rowOffset = kSummaryRowsPerColumn;
        }
        const int row = rowOffset + index % kSummaryRowsPerColumn;
        const int column = (index / kSummaryRowsPerColumn) * 2;
        grid->addWidget(caption, row, column);
        grid->addWidget(value, row, column + 1);
        columns = std::max(columns, column + 2);
    }
    // The buttons stand in a column of their own after the rows.
    for (int i = 0; i < buttons.size(); ++i)
        grid->addWidget(buttons[i], i, columns);
    grid->invalidate();
}

QGridLayout* TKx2PositionViewExFrm::SummaryGrid(QWidget* sheet) const {
    return m_sheetGrids.value(sheet);
}

QScrollArea* TKx2PositionViewExFrm::SummaryBox(QWidget* sheet) const {
    return m_sheetBoxes.value(sheet);
}

// Null when the bar has no current tab. SummaryBox and SummaryGrid then find nothing, and the
// methods that use them return without acting.
QWidget* TKx2PositionViewExFrm::ActiveSummarySheet() const {
    const int index = FAcctSumPageCtrl->currentIndex();
    return index >= 0 ? FAcctSumPageCtrl->tabData(index).value<QWidget*>() : nullptr;
}

// Works out how wide the sheet would be unwrapped, even while it is wrapped. Measuring the present
// layout instead would report a narrow sheet right after wrapping, and FrameResize would then
// switch back and forth.
int TKx2PositionViewExFrm::SummaryWrapWidth(QWidget* sheet) const {
    // Each column of rows is as wide as its widest caption and value; the buttons add theirs.
    QGridLayout* grid = SummaryGrid(sheet);
    if (!grid)
        return 0;
    // A grid that mixes spacings can report -1, which must not reduce the width.
    const int spacing = std::max(0, grid->horizontalSpacing());
    QList<int> captionWidths, valueWidths;
    int shown = 0;
    for (const auto& [caption, value] : m_sheetRows.value(sheet)) {
        if (value->isHidden())
            continue;
        // Integer division gives the column: shown rows 0 to 3 belong to column 0 and row 4 opens
        // column 1. The two width lists grow by one entry at that point.
        const int column = shown++ / kSummaryRowsPerColumn;
        if (column >= captionWidths.size()) {
            captionWidths.append(0);
            valueWidths.append(0);
        }
        captionWidths[column] = std::max(captionWidths[column], caption->sizeHint().width());
        valueWidths[column] = std::max(valueWidths[column], std::max(value->minimumWidth(), value->sizeHint().width()));
    }
    int width = 0, cells = 0;
    for (int i = 0; i < captionWidths.size(); ++i) {
        width += captionWidths[i] + valueWidths[i];
        cells += 2;
    }
    int buttonWidth = 0;
    for (QPushButton* b : m_sheetButtons.value(sheet))
        buttonWidth = std::max(buttonWidth, b->sizeHint().width());
    if (buttonWidth > 0) {
        width += buttonWidth;
        ++cells;
    }
    const QMargins margins = grid->contentsMargins();
    // Three columns with captions of 120 and values of 110 need 690, and a button of 80 makes 770.
    // That is seven cells with six gaps; at a spacing of 6 and margins of 2 on each side the total
    // is 770 + 36 + 4 = 810.
    return width + std::max(0, cells - 1) * spacing + margins.left() + margins.right();
}

QSize TKx2PositionViewExFrm::SummaryNeededSize(QWidget* sheet) const {
    QGridLayout* grid = SummaryGrid(sheet);
    if (!grid)
        return {};
    // activate brings the layout up to date after rows were moved or hidden, so that the size hint
    // read next belongs to the present rows.
    grid->activate();
    // A few pixels of room beyond the last box, so a box never touches the scroll bar.
    return grid->sizeHint() + QSize(12, 12);
}

void TKx2PositionViewExFrm::FitSummaryTab(QWidget* sheet) {
    // The panel inside the scroll box is as large as its rows need; the box shows a bar
    // exactly where it is smaller than that, and otherwise the panel takes the box's size.
    QScrollArea* box = SummaryBox(sheet);
    if (!box)
        return;
    const QSize needed = SummaryNeededSize(sheet);
    // This sheet has its horizontal bar switched off, so its panel gets no minimum width. Its
    // height never goes below 168, and a lower box shows the vertical bar.
    if (sheet == FVRSKSumTab)
        box->widget()->setMinimumSize(0, std::max(needed.height(), 168));
    else
        box->widget()->setMinimumSize(needed);
}

void TKx2PositionViewExFrm::FrameResize() {
    // The generic, Ozz and Ixu sheets put their left panel above the rest when the frame
    // cannot hold all their columns side by side.
    QWidget* sheet = ActiveSummarySheet();
    if (sheet == FAcctSumTab || sheet == FOzzAcctSumTab || sheet == FIxuAcctSumTab) {
        const bool wrap = SummaryWrapWidth(sheet) >= width() - 12;
        // The rows are placed again just when the answer changes, so dragging the window edge does
        // not rebuild the grid at each step. The size of the panel is fitted afterwards in either
        // case.
        if (wrap != SummaryWrapped(sheet)) {
            m_wrapped.insert(sheet, wrap);
            PlaceSummaryRows(sheet);
        }
    }
    FitSummaryTab(sheet);
}

void TKx2PositionViewExFrm::FAcctSumSpterMoved() {
    FitSummaryTab(ActiveSummarySheet());
}

void TKx2PositionViewExFrm::resizeEvent(QResizeEvent* event) {
    TFrameKx2Base::resizeEvent(event);
    FrameResize();
}

void TKx2PositionViewExFrm::FAcctSumPageCtrlDrawTab(QPainter& painter, int index, const QRect& rect, bool active) {
    DrawSummaryTab(painter, *FAcctSumPageCtrl, index, rect, active, coActiveTabColor, coTabColor, TitleFontColor);
}

// Hides or shows both labels of a row, and a name that is not in the maps is ignored. The rows
// after it do not move until CompactSummaryPanel runs. PlaceSummaryRows looks at the value label
// alone, so the two must be switched together.
void TKx2PositionViewExFrm::ShowSummaryRow(const char* box, bool on) {
    const QString name = QString::fromLatin1(box);
    if (QLabel* value = Values.value(name))
        value->setVisible(on);
    if (QLabel* caption = Captions.value(name))
        caption->setVisible(on);
}

// Modes 1 and 2 choose the note under the summary. Another mode hides the label and leaves its old
// text in place.
void TKx2PositionViewExFrm::ShowExtraInfo(int mode) {
    if (mode == 1)
        FExtraInfolbl->setText(QStringLiteral("  * HKEx Stock market value is calculated based on pre-close"));
    else if (mode == 2)
        FExtraInfolbl->setText(QStringLiteral("  * HKEx Stock market value is calculated based on 15mins delay price"));
    FExtraInfolbl->setVisible(mode == 1 || mode == 2);
}

// Called when the tradable currencies have changed. The selectors are refilled before the reload
// because the filter, the rates and the record shown are all read from them.
void TKx2PositionViewExFrm::OnMultiCurrencyInfo() {
    FMultiCurrency = TUserConfigMgr::GetInstance().GetTradableCurrencies().size() >= 2;
    for (QWidget* w : std::initializer_list<QWidget*>{FCurrencyLb, FCurrencyCombo, FEqualLb, FEqualCombo})
        w->setVisible(FMultiCurrency);
    LoadCurrencyLists();
    ReloadAccount(FAccount);
}

void TKx2PositionViewExFrm::LoadCurrencyLists() {
    // With fewer than two tradable currencies both lists end up empty, except under the CNY
    // mapping, where the first list gets two items. Index 0 then stands for the plain account and
    // index 1 for its twin, and ShowAccountSummary relies on this order.
    if (!FMultiCurrency) {
        FCurrencyCombo->clear();
        FEqualCombo->clear();
        if (FCNYMapping) {
            // The account and its CNY twin, chosen by currency.
            FCurrencyCombo->addItems({QStringLiteral("HKD"), QStringLiteral("CNY")});
            FCurrencyCombo->setCurrentIndex(0);
        }
        return;
    }
    // The choices are remembered by text before the lists are cleared, since a currency may have
    // another index in the new list.
    const QString chosen = FCurrencyCombo->currentText(), equal = FEqualCombo->currentText();
    FCurrencyCombo->clear();
    FEqualCombo->clear();
    // The first choice stands for every currency: shown in the user's language, known by its
    // English name.
    const QString every = FExcludeUnConvertCur ? QStringLiteral("Consolidated") : QStringLiteral("All");
    // The English word is stored as item data. CollectPositions compares that data with
    // "Consolidated", which works whatever language the visible text is in.
    FCurrencyCombo->addItem(rt::moduleText(every), every);
    // The base currency goes first in the second list and is skipped in the loop. With base HKD
    // and tradables USD, HKD and CNY the list is HKD, USD, CNY. EqualToRate and CurrencyCaption
    // depend on index 0 being the base.
    const QString base = TCurrencyProcessor::BaseCurrency();
    FEqualCombo->addItem(base);
    for (const QString& c : TUserConfigMgr::GetInstance().GetTradableCurrencies()) {
        FCurrencyCombo->addItem(c);
        if (c != base)
            FEqualCombo->addItem(c);
    }
    // findText gives -1 for a currency that is gone, and the choice then falls back to the first
    // item. The second list falls back to the user's preferred display currency instead.
    FCurrencyCombo->setCurrentIndex(std::max(0, FCurrencyCombo->findText(chosen)));
    if (!equal.isEmpty() && FEqualCombo->findText(equal) >= 0)
        FEqualCombo->setCurrentIndex(FEqualCombo->findText(equal));
    else
        SelectDefaultEqualTo();
    UpdateConsolidatedCaptions();
}

// Starts from the base currency and moves to the AccountDispCur preference if that currency is in
// the list. An empty or unlisted preference leaves the base selected.
void TKx2PositionViewExFrm::SelectDefaultEqualTo() {
    FEqualCombo->setCurrentIndex(0);
    FEqualToCurrency = TCurrencyProcessor::BaseCurrency();
    const QString shown = Preference(QStringLiteral("AccountDispCur")).trimmed();
    if (FMultiCurrency && !shown.isEmpty() && shown != FEqualToCurrency && FEqualCombo->findText(shown) >= 0) {
        FEqualCombo->setCurrentIndex(FEqualCombo->findText(shown));
        FEqualToCurrency = shown;
    }
}

// The conversion uses the selector, so a currency missing from the list is stored in the field but
// does not change the rates. The method redraws nothing; callers update the captions and reload.
void TKx2PositionViewExFrm::SetEqualToCurrency(const QString& currency) {
    FEqualToCurrency = currency;
    if (FEqualCombo->currentText() != currency && FEqualCombo->findText(currency) >= 0)
        FEqualCombo->setCurrentIndex(FEqualCombo->findText(currency));
}

bool TKx2PositionViewExFrm::IsColumnEnabled(const QString& key) const {
    if (PVColumn.isEmpty())
        return true;
    return PVColumn.split(u',').contains(key.toUpper());
}

// Built at the first call and then kept, so later changes to PVColumn or FShowQueuedQty have no
// effect on it. InitView loads the settings before anything asks for the defaults, and that order
// has to stay.
const TcolList& TKx2PositionViewExFrm::GetDefaultColumns() {
    if (FDefaultsBuilt)
        return FDefaultColumns;
    FDefaultsBuilt = true;
    const bool custodian = PVColumn.split(u',').contains(QStringLiteral("CUSTODIANQTY"));
    for (const PVColumnDef& c : kPVColumns) {
        // With an empty PVColumn the ordinary columns are included and those marked listedOnly are
        // left out. Once the setting names keys, both kinds are included exactly when named:
        // "SYMBOL,P/L" gives two columns.
        if (c.listedOnly ? PVColumn.isEmpty() || !IsColumnEnabled(QString::fromLatin1(c.key))
                         : !IsColumnEnabled(QString::fromLatin1(c.key)))
            continue;
        QString caption = QString::fromLatin1(c.caption);
        // When the custodian quantity has a column of its own, the plain quantity is renamed to
        // tell the two apart. The figure in the cell is the same net quantity.
        if (c.id == 4 && custodian)
            caption = QStringLiteral("Overall Quantity");
        if (c.id == 482 && FShowQueuedQty)
            caption = QStringLiteral("Queued Quantity");
        FDefaultColumns.AddColumn(c.id, caption, c.align, c.width, -1, csNormal);
    }
    return FDefaultColumns;
}

// The second half of construction, to be called once. The settings come first, then the widgets
// that depend on them, then the columns. Listeners are registered after the columns exist, and
// fonts and colours come last because they measure and paint the finished grid.
void TKx2PositionViewExFrm::InitView() {
    btnLoanContract = new QPushButton(rt::moduleText(QStringLiteral("Loan Contract")), FAcctInfoPnl);
    btnLoanContract->setObjectName(QStringLiteral("btnLoanContract"));
    QFont f = btnLoanContract->font();
    f.setBold(true);
    btnLoanContract->setFont(f);
    FCurrencyRow->addWidget(btnLoanContract);
    connect(btnLoanContract, &QPushButton::clicked, this, [this] { LoanContractClick(); });
    LoadSettings();
    ApplySettings();
    InitGrids();
    RegisterListeners(this);
    // Without this entitlement the callback stays unset, and btnClosePosClick then sends nothing.
    // The view itself does not know the order service beyond these callbacks.
    if (Entitled(QStringLiteral("ORDClosePosition")))
        FOnClosePosition = [](const QList<TzubOrder*>& orders, void* sender, bool close) {
            TOrderActionControl* service = TOrderActionControl::GetInstance();
            return service && service->PlaceOrderList(orders, sender, close);
        };
    if (Entitled(QStringLiteral("AMSPrice")))
        FOnShowPriceView = [](QObject* sender) {
            TKx2FunctionRegistry::GetInstance().BringPriceViewForward(sender);
        };
    // Bit 2 selects the sheet that carries the Reload button, so the balance query is connected
    // just for that layout.
    if (FSummaryMode & 2) {
        FOnQueryBalance = [](QObject* sender, const QString& account) {
            if (TOrderActionControl* service = TOrderActionControl::GetInstance())
                service->QueryBuyingBalance(sender, account);
        };
    }
    if (FAllowAggregated && TKx2ApplicationProfile::GetInstance().Mode != 2)
        if (TAccountModel* model = TAccountModel::GetInstance())
            model->PVAllowAggregatedSubAcct = true;
    ApplyGridFonts();
    ApplyViewColors();
}

void TKx2PositionViewExFrm::ApplyViewColors() {
    InitializeColor();
    TUserConfigMgr& cfg = TUserConfigMgr::GetInstance();
    const QString scheme = cfg.GetStrValue(QStringLiteral("Preference"), QStringLiteral("Color"));
    // Colours the scheme leaves out keep the ones the view has.
    FPositionGrid->setSelectedColor(cfg.GetColorValueDef(scheme, QStringLiteral("coSelectedBground"),
                                                         FPositionGrid->SelectedColor()));
    FEvenRowColor = cfg.GetColorValueDef(scheme, QStringLiteral("coAlerterBground"), FEvenRowColor);
    FOddRowColor = cfg.GetColorValueDef(scheme, QStringLiteral("SBColor"), FOddRowColor);
    ApplySplitterColor(FAcctSumSpter, scheme);
    applyGridLines(FPositionGrid, scheme);
    applyGridLines(AccrueInterestGrid, scheme);
    // The row colours were read a few lines above; the existing rows are repainted with them here.
    ApplyRowColors();
    applyBackColor(this, BackColor);
    for (QWidget* panel : std::initializer_list<QWidget*>{FAcctInfoPnl, FAcctSumPnl, FPosGridPnl, pAccrueInterest})
        applyBackColor(panel, BackColor);
    // A scroll area paints two surfaces, its viewport and the panel inside. Colouring just one
    // would leave the old background showing where the other is larger.
    for (QScrollArea* box : std::as_const(m_sheetBoxes)) {
        applyBackColor(box->viewport(), BackColor);
        applyBackColor(box->widget(), BackColor);
    }
    // This pass reaches the value labels of the summary too. The loop over Values further down
    // must stay after it, or the figures would take the caption colour.
    for (QLabel* label : findChildren<QLabel*>())
        applyFontColor(label, LabelFontColor);
    for (QPushButton* b : findChildren<QPushButton*>()) {
        applyBackColor(b, ButtonBackColor);
        applyFontColor(b, ButtonFontColor);
        b->setAutoFillBackground(false);
    }
    for (QLabel* value : std::as_const(Values)) {
        applyBackColor(value, NormalInputBackColor);
        applyFontColor(value, DataColor);
    }
    for (QComboBox* combo : {FCurrencyCombo, FEqualCombo}) {
        applyBackColor(combo, NormalInputBackColor);
        applyFontColor(combo, DataColor);
        combo->setAutoFillBackground(false);
    }
    applyBackColor(FAccountEdit, coEntryInactiveBground);
    applyFontColor(FAccountEdit, DataColor);
    applyFontColor(FAcctInfoMo, DataColor);
    for (rt::TStringGrid* grid : {FPositionGrid, AccrueInterestGrid}) {
        grid->setColor(GridBackColor);
        grid->setFontColor(DataColor);
        grid->setFixedColor(TitleBackColor);
    }
    // The account bar and the summary in the position view's own panel colour, when the
    // scheme names one.
    if (!cfg.GetStrValue(scheme, QStringLiteral("coPosViewBground")).isEmpty()) {
        const rt::TColor panel = cfg.GetColorValue(scheme, QStringLiteral("coPosViewBground"));
        // The colour is also remembered for GetLayoutData. This block comes after the general
        // background pass, which would otherwise paint over the three widgets.
        FPanelColor = panel;
        for (QWidget* w : std::initializer_list<QWidget*>{FAcctInfoPnl, FAcctSumPnl, FAcctInfoMo})
            applyBackColor(w, panel);
    }
    FAcctSumPageCtrl->update();
}

void TKx2PositionViewExFrm::ApplyGridFonts() {
    const QString font = Preference(QStringLiteral("DataFont"));
    if (!font.isEmpty())
        SetGridFont(GetFontFromString(font));
}

QFont TKx2PositionViewExFrm::GetGridFont() const {
    return FPositionGrid->font();
}

void TKx2PositionViewExFrm::SetGridFont(const QFont& font) {
    // Only the face changes: per-cell colours (restricted symbols) are kept.
    FPositionGrid->setFont(font);
    // With the CustomFont setting on, the header keeps its own font and the chosen font applies to
    // the data rows alone.
    if (!ClientAppOn(QStringLiteral("CustomFont")))
        FPositionGrid->setFixedFont(font);
    // Qt gives a negative point size for a font that was set in pixels, so the pixel size serves
    // instead. The row height is 1.8 times the size rounded up: 9 gives 16.2 and therefore 17.
    const double size = font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize();
    FPositionGrid->setDefaultRowHeight(int(std::ceil(std::fabs(size) * 1.8)));
    // Fitting also sizes the header row to its captions in the header font.
    AdjustRowHeights(*FPositionGrid, ColumnIndex(0), FRowHeightPending);
    // Texts take another width in the new font, so columns are fitted again after it is set.
    FitColumnWidths();
    FPositionGrid->update();
}

// --- listeners ---

void TKx2PositionViewExFrm::RegisterListeners(QObject* owner) {
    // The callbacks hold a guarded pointer, not a plain this, so a late event finds null and
    // returns. The returned handles are kept in m_handles, and clearing that list is how
    // UnregisterListeners ends the subscriptions.
    QPointer<TKx2PositionViewExFrm> self(this);
    // One callback serves three sources: the portfolio list, the account model and the channel
    // that copies an account into this view. ModelChanged tells them apart by the type of the
    // object received.
    auto model = [self](TObjectRef event, TObjectRef) {
        if (self)
            self->ModelChanged(event);
    };
    if (TPortfolioList* list = TPortfolioList::GetInstance())
        m_handles.push_back(list->RegisterPortfolioCallback(model, owner));
    if (TAccountModel* accounts = TAccountModel::GetInstance())
        m_handles.push_back(accounts->Listen(model, owner));
    if (TKx2EventMgr* hub = TKx2EventMgr::GetInstance()) {
        m_handles.push_back(hub->ListenChannel(kx2cid::OBCOPYACCTTOPV, model, owner));
        m_handles.push_back(hub->ListenChannel(kx2cid::ACCTPREFERENCE, [self](TObjectRef, TObjectRef) {
            if (!self)
                return;
            self->FHideZeroQty = !PreferenceOn(QStringLiteral("DisplayZeroQty"));
            self->FZebraColorMode =
                TUserConfigMgr::GetInstance().GetIntValue(QStringLiteral("Preference"), QStringLiteral("ZebraColorMode"));
            // The display currency belongs to these preferences, so the value captions are
            // rewritten before the reload, and header and figures name the same currency.
            if (self->FMultiCurrency) {
                self->SetEqualToCurrency(Preference(QStringLiteral("AccountDispCur")).trimmed());
                self->UpdateValueCaptions();
            }
            self->ReloadAccount(self->FAccount);
        }, owner));
        m_handles.push_back(hub->ListenChannel(kx2cid::DATAPRECISION, [self](TObjectRef, TObjectRef) {
            if (!self)
                return;
            TUserConfigMgr& cfg = TUserConfigMgr::GetInstance();
            const int p = cfg.GetIntValue(QStringLiteral("Preference"), QStringLiteral("defaultprecision"));
            const int a = cfg.GetIntValue(QStringLiteral("Preference"), QStringLiteral("AmountPrecision"));
            // A reload writes the whole view again, so it is skipped when neither precision
            // differs from the one in use.
            if (p != self->FPrecision || a != self->FAmountPrecision) {
                self->FPrecision = p;
                self->FAmountPrecision = a;
                self->ReloadAccount(self->FAccount);
            }
        }, owner));
        m_handles.push_back(hub->ListenChannel(kx2cid::ACCTENCODINGUPDATE, [self](TObjectRef event, TObjectRef) {
            if (self)
                if (auto* account = event.as<TAccount>())
                    self->ShowAccountSummary(account);
        }, owner));
        m_handles.push_back(hub->ListenChannel(kx2cid::PRODUCTMARGINRATIOUPDATE, [self](TObjectRef, TObjectRef) {
            if (!self || self->FAccount.isEmpty())
                return;
            if (TPortfolioClass* portfolio = self->GetPortfolio(self->FAccount))
                self->ShowPortfolio(portfolio);
        }, owner));
        m_handles.push_back(hub->ListenChannel(kx2cid::COLORUPDATE, [self](TObjectRef, TObjectRef) {
            if (self)
                self->ApplyViewColors();
        }, owner));
        m_handles.push_back(hub->ListenChannel(kx2cid::FONTUPDATE, [self](TObjectRef, TObjectRef) {
            if (self)
                self->ApplyGridFonts();
        }, owner));
    }
    if (TRiskManModel* risk = TRiskManModel::GetInstance())
        m_handles.push_back(risk->RegisterAttributeCallback(owner, [self](const TRiskManRecord* record) {
            if (self)
                self->RiskAttributeChanged(record);
        }));
    // Every open view hears the product master, not only the last one made.
    m_handles.push_back(TProductMaster::GetInstance().RegisterProductCallback(owner, [self](TProductRecord*) {
        if (self)
            self->ProductMasterChanged();
    }));
    m_handles.push_back(TCurrencyProcessor::GetInstance().RegisterRatioCallback(owner, [self](TCurrencyData*) {
        if (self && !self->FAccount.isEmpty())
            self->ReloadAccount(self->FAccount);
    }));
}

void TKx2PositionViewExFrm::UnregisterListeners(QObject*) {
    m_handles.clear();
}

// Sorts an event by the type of its object: a portfolio redraws the grid, an account redraws the
// summary, and an attribute object or a name list asks for another account. Types outside these
// four fall through without effect.
void TKx2PositionViewExFrm::ModelChanged(TObjectRef object) {
    // A hidden view ignores model events altogether, so what it shows can be out of date until the
    // next reload.
    if (!isVisible() || !object)
        return;
    if (auto* portfolio = object.as<TPortfolioClass>()) {
        // While ReloadAccount replays parked records, the changes they cause arrive here one by
        // one. They are dropped because ReloadAccount draws the final state itself.
        if (!FReplaying)
            PortfolioChanged(portfolio);
    } else if (auto* account = object.as<TAccount>()) {
        if (pvWithoutSuffix(account->AccountID) == FAccount)
            ShowAccountSummary(account);
    } else if (auto* values = object.as<TAttrObject>()) {
        const QString id = values->getValue(10);
        // An account that is already shown is not set again. This keeps the selected symbols and
        // avoids a needless reload when a view hears its own choice.
        if (!id.isEmpty() && pvWithoutSuffix(id) != FAccount)
            SetAccount(pvWithoutSuffix(id));
    } else if (auto* list = object.as<rt::TStringList>()) {
        const QString id = list->Values(QStringLiteral("AccountID"));
        if (!id.isEmpty() && pvWithoutSuffix(id) != FAccount)
            SetAccount(pvWithoutSuffix(id));
    }
}

// A change in the shown account redraws directly. While a master account is aggregated, a change
// in one of its sub-accounts redraws the master's portfolio, not the one received.
void TKx2PositionViewExFrm::PortfolioChanged(TPortfolioClass* portfolio) {
    if (!portfolio)
        return;
    if (portfolio->AccountID == FAccount) {
        ShowPortfolio(portfolio);
        return;
    }
    TPortfolioList* list = TPortfolioList::GetInstance();
    if (IsAggregated(FAccount) && list && list->IsSubAccountOf(portfolio->AccountID, FAccount, false))
        ShowPortfolio(GetPortfolio(FAccount));
}

TPortfolioClass* TKx2PositionViewExFrm::GetPortfolio(const QString& account) {
    return PortfolioOf(account);
}

// Two conditions are needed: the user's switch, and an account known to be a master account. With
// the switch on, an ordinary account is still drawn and traded in the normal way.
bool TKx2PositionViewExFrm::IsAggregated(const QString& account) const {
    if (!FAggregated)
        return false;
    const TAccount* a = FindAccount(account);
    return a && a->GetIsMasterAcct();
}

// --- accounts ---

void TKx2PositionViewExFrm::SetAccount(const QString& account) {
    if (account.isEmpty())
        return;
    // The shown account is FAccount, whatever the edit holds: the edit may have been written
    // before the account was taken.
    if (account != FAccountEdit->text())
        FAccountEdit->setText(account);
    // The account is taken back from the edit after the text was set, so FAccount and the edit
    // agree. ReloadAccount depends on that and does nothing when they differ. The selection is
    // dropped because its symbols belonged to the account before.
    if (FAccountEdit->text() != FAccount) {
        FPrevAccount = FAccount;
        FAccount = FAccountEdit->text();
        FSelectedSymbols.clear();
    }
    if (FAggregated) {
        // The hold on the former account is released before one is taken for the new account. An
        // ordinary account takes none, even while the switch is on.
        m_inUse.Release(4004, FPrevAccount);
        if (IsAggregated(FAccount))
            m_inUse.Hold(4004, FAccount);
    }
    UpdateAggregateMenu(account);
    ReloadAccount(account);
    // The columns widen to the account's texts once per switch, not on every redraw.
    FitColumnWidths();
}

// A column is at least as wide as configured and grows to its longest text: configured 50 with a
// text of 72 gives 72, with a text of 30 it stays 50. Both counts bound the loop, since the grid
// has one column when the list is empty.
void TKx2PositionViewExFrm::FitColumnWidths() {
    for (int i = 0; i < FColumns.getCount() && i < FPositionGrid->ColCount(); ++i)
        FPositionGrid->setColWidths(i, std::max(FColumns.getColInfo(i)->width, FPositionGrid->ContentWidth(i)));
}

// Takes the typed id as the account at once but loads nothing; the handler behind
// FOnAccountEntered is told and can call SetAccount. It is told after an unchanged or empty entry
// too. SetAccount then finds the id already taken, which keeps FPrevAccount pointing at the former
// account.
void TKx2PositionViewExFrm::AccountEditExit() {
    const QString typed = FAccountEdit->text().trimmed();
    if (!typed.isEmpty() && typed != FAccount) {
        FPrevAccount = FAccount;
        FAccount = typed;
        FSelectedSymbols.clear();
    }
    if (FOnAccountEntered)
        FOnAccountEntered(Host, this, FAccountEdit->text());
}

void TKx2PositionViewExFrm::cbAcctClick() {
    FAccountEdit->setEnabled(!cbAcct->isChecked());
    if (FOnAccountCheckClick)
        FOnAccountCheckClick(Host, cbAcct);
}

void TKx2PositionViewExFrm::SetAccountLocked(bool locked) {
    if (locked == FLocked)
        return;
    FLocked = locked;
    FAccountEdit->setEnabled(!locked);
    cbAcct->setEnabled(!locked);
}

void TKx2PositionViewExFrm::UpdateAggregateMenu(const QString& account) {
    const TAccount* a = FindAccount(account.isEmpty() ? FAccount : account);
    FAggregatedSubAcctMenu->setVisible(FAllowAggregated && a && a->GetIsMasterAcct());
    FAggregatedSubAcctMenu->setChecked(FAggregated);
}

// Draws the account again from the model. A request for an account other than the one in the edit
// is ignored without a message, so code that changes FAccount must keep the edit in step. The
// twin's id passes the test as well, because its suffix is removed first.
void TKx2PositionViewExFrm::ReloadAccount(const QString& account) {
    if (account.isEmpty() || pvWithoutSuffix(account) != FAccountEdit->text().trimmed())
        return;
    TPortfolioList* list = TPortfolioList::GetInstance();
    if (IsAggregated(FAccount) && list) {
        // The flag makes ModelChanged ignore portfolio events during the replay. It has to be
        // reset before ShowPortfolio, so that later events are heard again.
        FReplaying = true;
        list->ReplayParkedRecords(FAccount, true);
        FReplaying = false;
    }
    TPortfolioClass* portfolio = GetPortfolio(FAccount);
    if (portfolio)
        ShowPortfolio(portfolio);
    // The positions are drawn straight away with what is known. Symbols whose static data is still
    // to come are registered here and lead to a second drawing.
    WaitForStaticData(portfolio);
}

// Registers for symbols whose item is in state 0. FWaitingSymbols prevents a second callback for
// the same symbol when the account is reloaded while the data is still on its way.
void TKx2PositionViewExFrm::WaitForStaticData(TPortfolioClass* portfolio) {
    TsubMgr* manager = TsubMgr::last();
    if (!portfolio || !manager)
        return;
    QPointer<TKx2PositionViewExFrm> self(this);
    for (int i = 0; i < portfolio->Positions.Count(); ++i) {
        const QString symbol = portfolio->Positions.At(i)->Symbol;
        if (symbol.isEmpty() || FWaitingSymbols.contains(symbol))
            continue;
        TsubItem* item = manager->SymbolOfStatic(symbol, true);
        if (!item || item->state != 0)
            continue;
        item->AddOnData("TKx2PositionViewExFrm.StaticDataArrived", this, [self](void* sender) {
            if (self)
                self->StaticDataArrived(sender);
        });
        FWaitingSymbols << symbol;
    }
}

// Handles one arrival per item: the callback is removed first and the symbol is struck off. The
// redraw waits until the list is empty, so three awaited symbols cause one redraw and not three.
void TKx2PositionViewExFrm::StaticDataArrived(void* sender) {
    auto* item = static_cast<TsubItem*>(sender);
    if (!item)
        return;
    item->DeleteOnData("TKx2PositionViewExFrm.StaticDataArrived", this);
    // The loop runs backwards because entries are removed on the way. It compares items, not
    // names, as more than one waiting symbol may lead to the same item.
    for (int i = FWaitingSymbols.size() - 1; i >= 0; --i)
        if (TsubMgr::last() && TsubMgr::last()->SymbolOfStatic(FWaitingSymbols[i], true) == item)
            FWaitingSymbols.removeAt(i);
    if (FWaitingSymbols.isEmpty())
        ShowPortfolio(GetPortfolio(FAccount));
}

// --- drawing ---

void TKx2PositionViewExFrm::ClearPositionGrid() {
    // Only the symbol column carries fonts and hints of its own (restricted and special
    // symbols); the other cells hold nothing but their texts.
    const int symbolCol = ColumnIndex(0);
    for (int r = 1; r < FPositionGrid->RowCount(); ++r) {
        FPositionGrid->clearRow(r);
        if (symbolCol >= 0)
            FPositionGrid->resetCell(symbolCol, r);
    }
}

// Draws the grid and then the summary for FAccount. Rows are collected afresh at each call, and
// totals, selection and row heights are restored from fields. A null portfolio leaves the present
// picture untouched.
void TKx2PositionViewExFrm::ShowPortfolio(TPortfolioClass* portfolio) {
    if (!portfolio)
        return;
    TAccount* account = FindAccount(FAccount);
    if (!account) {
        // An unknown account leaves one blank row. FShown is emptied too, because it would
        // otherwise keep pointers to the positions of the earlier drawing.
        ClearPositionGrid();
        FPositionGrid->setRowCount(2);
        FShown.clear();
        zubLogMsg(QStringLiteral("PositionView print position failed, account %1 does not exits!").arg(FAccount), zubLogInfo);
        return;
    }
    if (FSplitByAcctType) {
        // When positions are split by account type, accounts of client class F or O have no rows
        // in this view. The method ends here, before the totals and the summary are written.
        const QString cls = account->ClientClass.toUpper();
        if (cls == QLatin1String("F") || cls == QLatin1String("O")) {
            ClearPositionGrid();
            FPositionGrid->setRowCount(2);
            FShown.clear();
            return;
        }
    }
    double market = 0, accept = 0;
    QList<TPositionDataClass*> list;
    if (IsAggregated(FAccount))
        CollectMasterPositions(portfolio, account, accept, market, list);
    else
        CollectPositions(portfolio, account, accept, market, list);
    // Every text of the shown rows is written again below; only the symbol column's own
    // fonts and hints need clearing first.
    const int symbolCol = ColumnIndex(0);
    for (int r = 1; symbolCol >= 0 && r < FPositionGrid->RowCount(); ++r)
        FPositionGrid->resetCell(symbolCol, r);
    FillPositionGrid(list);
    ++FDrawCount;
    // Selection is kept by symbol, because a position that appears or disappears shifts the rows.
    // List index i is grid row i + 1 below the header. Without multi-select the first remembered
    // symbol alone is restored.
    if (!FSelectedSymbols.isEmpty() && !list.isEmpty()) {
        const int symbolCol = ColumnIndex(0);
        if (FMultiSelect) {
            for (int i = 0; i < list.size(); ++i)
                if (FSelectedSymbols.contains(list[i]->Symbol))
                    FPositionGrid->setRowSelected(i + 1, true);
        } else if (symbolCol >= 0) {
            for (int i = 0; i < list.size(); ++i)
                if (list[i]->Symbol == FSelectedSymbols.first()) {
                    FPositionGrid->SelectCell(symbolCol, i + 1);
                    FSelectedSymbols = QStringList{list[i]->Symbol};
                    break;
                }
        }
    }
    // The two totals were added up while the rows were collected, so they are formatted once and
    // written to the sheet of each layout bit that is set.
    const QString mv = TFormatter::FormatNumber(FAmountPrecision, false, market);
    const QString av = TFormatter::FormatNumber(FAmountPrecision, false, accept);
    if (FSummaryMode & 1) {
        setValue(QStringLiteral("FTMVMo"), mv);
        setValue(QStringLiteral("FTAVMo"), av);
    }
    if (FSummaryMode & 2) {
        setValue(QStringLiteral("FOzzTMVMo"), mv);
        setValue(QStringLiteral("FOzzTAVMo"), av);
    }
    if (FSummaryMode & 64) {
        setValue(QStringLiteral("FVRSKTMVMo"), mv);
        setValue(QStringLiteral("FVRSKTMarginValMo"), av);
    }
    if (FSummaryMode & 128) {
        setValue(QStringLiteral("FIxuTMVMo"), mv);
        setValue(QStringLiteral("FIxuTAVMo"), av);
    }
    // This must come after the market value labels are written. The asset figure is computed from
    // their text, and the other order would add the market value of the previous drawing.
    ShowAccountSummary(account);
    if (FRowHeightPending)
        AdjustRowHeights(*FPositionGrid, ColumnIndex(0), FRowHeightPending);
}

void TKx2PositionViewExFrm::setValue(const QString& box, const QString& text) {
    if (QLabel* label = Values.value(box))
        label->setText(text);
}

double TKx2PositionViewExFrm::GetNetQuantity(const TPositionDataClass* p) {
    return p->GetNetQty();
}

// Gives the value in the base currency when a price item is known, otherwise in the currency of
// the holding. Callers divide by the display rate afterwards. The gross form values the whole Qty
// and is asked for by the layout with bit 64; the others use the net quantity.
double TKx2PositionViewExFrm::GetMarketValue(TPositionDataClass* p, bool gross) {
    if (!TradingStatusCounts(p->Symbol, FMktValByStatus))
        return 0;
    // One valuation of a holding for every view: a share at its price, an option at its
    // premium times its contract size, a future none (its margin counts instead).
    const double value = p->MarketValueAt(p->GetNominalPrice(), gross ? p->Qty : GetNetQuantity(p));
    TPriceClass* price = p->GetPriceItem();
    return price ? price->ToBaseCurrency(value) : value;
}

// Values ExtQty at the nominal price and converts it like GetMarketValue. Product types 2 and 3
// count as 0.
double TKx2PositionViewExFrm::GetExtraMarketValue(TPositionDataClass* p) {
    const int type = p->GetProductType();
    if (type == 2 || type == 3)
        return 0;
    const double value = p->GetNominalPrice() * p->ExtQty;
    TPriceClass* price = p->GetPriceItem();
    return price ? price->ToBaseCurrency(value) : value;
}

// What can still be sold. Types 2 and 3 return the full Qty, which may be negative. For the
// others, 1000 held with a CCOGSellQty of 200 and 300 pending, 100 of them CCOGPendingSellQty,
// gives 1000 - 200 - 200 = 600.
double TKx2PositionViewExFrm::GetAvailableQty(TPositionDataClass* p) {
    const int type = p->GetProductType();
    if (type == 2 || type == 3)
        return p->Qty;
    const double custodian = -p->CCOGSellQty;
    const double pending = p->GetPendingSellQty() - p->CCOGPendingSellQty;
    // A customer type beginning with G, or an exchange listed in T1Market, starts from BODQty
    // instead, so today's purchases do not count. A BODQty of 1000, sales of 300, a CCOGSellQty of
    // 200 and 200 pending leave 1000 - 500 - 200 = 300.
    if (!FCustomerType.startsWith(u'G', Qt::CaseInsensitive) && !FT1Markets.contains(p->GetExchange()))
        return p->Qty + custodian - pending;
    return p->BODQty - (p->GetSellQty() - custodian) - pending;
}

// Averages the opening holding at the previous close with today's purchases. 100 at a close of 10
// plus 50 bought for 600 gives 1600 / 150, about 10.67. A net quantity of zero or an empty divisor
// gives 0, which avoids a division by zero.
double TKx2PositionViewExFrm::GetBodAvgPrice(TPositionDataClass* p) {
    if (std::fabs(GetNetQuantity(p)) < 1e-7)
        return 0;
    TPortfolioClass* portfolio = GetPortfolio(FAccount);
    const TPositionDataClass* bod = portfolio ? portfolio->GetBODPosition(p->Key) : nullptr;
    const double bodNet = bod ? bod->GetNetQty() : 0;
    const double bodCost = bod ? p->GetPrevClose() * bodNet : 0;
    const double divisor = p->GetBuyQty() + bodNet;
    return std::fabs(divisor) < 1e-6 ? 0 : (bodCost + p->BuyAmount) / divisor;
}

// The factor from the chosen currency into the base currency. With no single currency chosen it is
// 1, because the total rows are used as they stand.
double TKx2PositionViewExFrm::SelectedRate() const {
    if (!CurrencySelected())
        return 1.0;
    return pvRateOf(FCurrencyCombo->currentText());
}

// The divisor from the base currency into the display currency. Together with SelectedRate, 100 in
// a currency at rate 7.8 becomes 780 when shown at rate 1, and 780 in the base becomes 100 when
// shown at rate 7.8.
double TKx2PositionViewExFrm::EqualToRate() const {
    // The CNY twin's figures are shown in the currency the twin is chosen by.
    if (FCNYMapping && !FMultiCurrency && FCurrencyCombo->count() > 0)
        return pvRateOf(FCurrencyCombo->currentText());
    if (!FMultiCurrency || FEqualCombo->currentIndex() <= 0)
        return pvRateOf(TCurrencyProcessor::BaseCurrency());
    return pvRateOf(FEqualCombo->currentText());
}

// Fills the list and adds to market and accept, so the caller must pass both as 0 and an empty
// list. Values are summed in the base currency and divided by the display rate once, at the end.
void TKx2PositionViewExFrm::CollectPositions(TPortfolioClass* portfolio, TAccount* account, double& accept,
                                              double& market, QList<TPositionDataClass*>& list) {
    // With the CNY mapping the totals are those of the chosen currency's holdings, in it.
    const bool cnyChosen = FCNYMapping && FCurrencyCombo->currentIndex() > 0;
    double rate = cnyChosen ? pvRateOf(FCurrencyCombo->currentText()) : FMultiCurrency ? EqualToRate() : 1.0;
    if (std::fabs(rate) < 1e-10)
        rate = 1.0;
    // The CNY mapping lists every holding whatever the currency chosen.
    const bool filter = FCurrencyCombo->isVisibleTo(this) && FMultiCurrency && !FCNYMapping;
    const QString chosen = FCurrencyCombo->currentText();
    const bool margin = account->Margin == 1 || (FSummaryMode & 2);
    for (int i = 0; i < portfolio->Positions.Count(); ++i) {
        TPositionDataClass* p = portfolio->Positions.At(i);
        if (!p || p->IsCurrency || p->GetProductType() == 11)
            continue;
        // A holding with a net quantity of zero is still listed if its CCOGSellQty is not zero,
        // even when zero quantities are to be hidden.
        if (FHideZeroQty && p->GetNetQty() == 0 && p->CCOGSellQty == 0)
            continue;
        if (filter && FCurrencyCombo->currentIndex() > 0 && p->GetCurrency() != chosen)
            continue;
        // Under the consolidated choice, holdings in a currency that the account cannot convert
        // are left out of both the rows and the totals, in line with the summary, which then reads
        // the group row.
        if (filter && FCurrencyCombo->currentIndex() == 0 &&
            FCurrencyCombo->itemData(0).toString() == QLatin1String("Consolidated") &&
            account->UnconvertCurrencies.contains(p->GetCurrency()))
            continue;
        list << p;
        // Under the CNY mapping the row has been listed by now; what is skipped for another
        // currency is its share of the totals.
        if (FCNYMapping && FCurrencyCombo->count() > 0 && p->GetCurrency() != chosen)
            continue;
        const double value = GetMarketValue(p, FSummaryMode & 64);
        market += value;
        TProductRecord* record = TProductMaster::GetInstance().GetGroupProductRecord(p->Symbol, FAccount);
        // Margin is a fraction: a value of 100000 at 0.6 adds 60000. A product without a group
        // record adds nothing to the acceptable value, though its market value has been counted.
        if (record && record->IsGroupRecord)
            accept += value * record->Margin;
    }
    std::stable_sort(list.begin(), list.end(), [](const TPositionDataClass* a, const TPositionDataClass* b) {
        return a->Symbol.compare(b->Symbol, Qt::CaseInsensitive) < 0;
    });
    // Linked symbols are brought together after the sort. Done before it, the sort by symbol would
    // undo the placing.
    if (TAccountRiskManModel::IsAutoConvertSymbol(FAccount))
        PlaceLinkedRows(list);
    // An account that is not on margin has no acceptable value, except in the layout with bit 2.
    // The cells follow the same rule through the ratio in GetPositionCellText.
    if (!margin)
        accept = 0;
    market /= rate;
    accept /= rate;
}

// The aggregated form of CollectPositions: the rows carry sums over sub-accounts. If there is no
// master list it falls back to the account's own positions.
void TKx2PositionViewExFrm::CollectMasterPositions(TPortfolioClass* portfolio, TAccount* account, double& accept,
                                                    double& market, QList<TPositionDataClass*>& list) {
    TPositionListClass* rows = portfolio->GetMasterPositionList();
    if (!rows) {
        CollectPositions(portfolio, account, accept, market, list);
        return;
    }
    const double rate = FMultiCurrency ? EqualToRate() : 1.0;
    for (int i = 0; i < rows->Count(); ++i) {
        TPositionDataClass* p = rows->At(i);
        if (!p || p->GetProductType() == 11)
            continue;
        // A row is hidden when its four sums are all zero. A long and a short that cancel out
        // therefore remain on view.
        if (FHideZeroQty && std::fabs(p->SumQty) < 1e-10 && std::fabs(p->SumShortQty) < 1e-10 &&
            std::fabs(p->SumPendingSellQty) < 1e-10 && p->SumCCOGSellQty == 0)
            continue;
        list << p;
        // The rows show sums, but the total takes the master portfolio's own position under the
        // same key. A symbol held by sub-accounts alone is listed without adding to this total.
        if (TPositionDataClass* own = portfolio->GetPosition(p->Key))
            market += GetMarketValue(own, FSummaryMode & 64);
    }
    std::stable_sort(list.begin(), list.end(), [](const TPositionDataClass* a, const TPositionDataClass* b) {
        return a->Symbol.compare(b->Symbol, Qt::CaseInsensitive) < 0;
    });
    if (TAccountRiskManModel::IsAutoConvertSymbol(FAccount))
        PlaceLinkedRows(list);
    // There is no aggregated acceptable value; the matching column shows N/A as well.
    accept = 0;
    market /= rate;
}

// Gives the label for the sum in a pair's cell hint. Ids without a case, the net quantity among
// them, use the general Total Qty.
QString TKx2PositionViewExFrm::GetTotalCaption(int id) const {
    const char* key = "res_TotalQty";
    const char* english = "Total Qty";
    switch (id) {
    case 406: key = "res_TotalTradableQty"; english = "Total Tradable Qty"; break;
    case 470: key = "res_TotalSSQty"; english = "Total SS Qty"; break;
    case 482:
        key = FShowQueuedQty ? "res_TotalQueuedQty" : "res_TotalOnHoldQty";
        english = FShowQueuedQty ? "Total Queued Qty" : "Total On Hold Qty";
        break;
    case 484: key = "res_TotalWithdrawableQty"; english = "Total Withdrawable Qty"; break;
    case 1105: key = "res_TotalAvailableQty"; english = "Total Available Qty"; break;
    default: break;
    }
    const QString text = TResourceMan::GetInstance().GetResourceString(
        QString::fromLatin1(key),
        TUserConfigMgr::GetInstance().GetIntValue(QStringLiteral("Preference"), QStringLiteral("Language")));
    // A messages file without the key keeps the English caption.
    return text.isEmpty() || text == QLatin1String(key) ? QString::fromLatin1(english) : text;
}

// Adds up one column for two linked symbols: available quantities of 300 and 200 give "500". An
// empty result means that the column has no sum, and FillPositionGrid then sets no hint. The
// formats follow those of the cells.
QString TKx2PositionViewExFrm::GetPairSumText(TPositionDataClass* p, TPositionDataClass* pair, bool aggregated,
                                              int id) {
    auto figure = [&](TPositionDataClass* x) {
        switch (id) {
        case 4: return aggregated ? x->GetSumNetQty() : GetNetQuantity(x);
        case 470: return aggregated ? x->SumShortQty : x->ShortQty;
        case 482: return aggregated ? x->SumPendingSellQty : x->GetPendingSellQty();
        case 1105: return aggregated ? x->SumQty - x->SumPendingSellQty : GetAvailableQty(x);
        default: return 0.0;
        }
    };
    switch (id) {
    case 406: case 484: return QStringLiteral("N/A");
    case 4: case 1105: return qtyText(figure(p) + figure(pair));
    case 470: case 482: return TFormatter::FormatFloatPlain(figure(p) + figure(pair));
    default: return {};
    }
}

// A value within 1e-9 of a whole number counts as whole, so rounding noise from sums does not
// bring out decimals. Real fractions such as 12.5 take the other format.
QString TKx2PositionViewExFrm::qtyText(double value) const {
    if (std::fabs(value - std::trunc(value)) > 1e-9)
        return TFormatter::FormatNumber(4, false, value).trimmed();
    return TFormatter::FormatFloatPlain(value);
}

// The same text variable is reused from cell to cell, so each branch must assign it, and the
// default clears it. The N/A columns are those that have no meaningful sum over several accounts.
void TKx2PositionViewExFrm::GetRowCellText(TPositionDataClass* p, TAccount* account, QString& text,
                                            bool aggregated, const Tcolinfo& column) {
    if (!aggregated) {
        GetPositionCellText(p, account, text, column);
        return;
    }
    const double rate = FMultiCurrency ? EqualToRate() : 1.0;
    switch (column.attr) {
    case 0: text = p->Symbol; break;
    case 4: text = qtyText(p->GetSumNetQty()); break;
    case 21: text = p->GetSymbolName(); break;
    case 36: text = p->GetTradChineseName(); break;
    case 505: text = p->GetSimpChineseName(); break;
    case 115: case 406: case 484: case 603: case 997: case 5001: text = QStringLiteral("N/A"); break;
    case 470: text = TFormatter::FormatFloatPlain(p->SumShortQty); break;
    case 482: text = TFormatter::FormatFloatPlain(p->SumPendingSellQty); break;
    case 998: {
        const int type = p->GetProductType();
        double value = type == 2 || type == 3 ? 0 : p->GetNominalPrice() * p->GetSumNetQty();
        if (TPriceClass* price = p->GetPriceItem())
            value = price->ToBaseCurrency(value);
        text = TFormatter::FormatNumber(3, true, value / rate).trimmed();
        break;
    }
    case 1105: text = qtyText(p->SumQty - p->SumPendingSellQty); break;
    case 5002: text = TFormatter::FormatFloatPlain(p->SumBODQty); break;
    default: text.clear();
    }
}

// The text of one cell for an account's own position. Money goes from the holding's currency to
// the base and then to the display currency, while prices stay in the symbol's own currency.
void TKx2PositionViewExFrm::GetPositionCellText(TPositionDataClass* p, TAccount* account, QString& text,
                                                 const Tcolinfo& column) {
    const double rate = FMultiCurrency ? EqualToRate() : 1.0;
    const bool margin = account && (account->Margin == 1 || (FSummaryMode & 2));
    // The same rule as for the acceptable total: 0 for an account not on margin or a product
    // without a group record. Column 603 shows it times 100, so 0.6 reads 60, and column 997
    // multiplies it with the market value.
    auto ratio = [&]() -> double {
        if (!margin)
            return 0;
        TProductRecord* r = TProductMaster::GetInstance().GetGroupProductRecord(p->Symbol, FAccount);
        return r && r->IsGroupRecord ? r->Margin : 0;
    };
    auto price = [&](double v) {
        return TFormatter::GetInstance().FormatSymbolPrice(p->Symbol, FPrecision, v, true, -1, false).trimmed();
    };
    switch (column.attr) {
    case 0: text = p->Symbol; break;
    case 3:
        text = FConcealExchanges.contains(p->GetExchange()) ? QStringLiteral("N/A") : price(p->GetNominalPrice());
        break;
    case 4: text = qtyText(GetNetQuantity(p)); break;
    case 21: text = p->GetSymbolName(); break;
    case 36: text = p->GetTradChineseName(); break;
    case 505: text = p->GetSimpChineseName(); break;
    case 23: text = p->GetCurrency(); break;
    case 115: {
        TPortfolioClass* portfolio = GetPortfolio(FAccount);
        if (!portfolio)
            text = FAvgPriceMode == 2 ? QString() : QStringLiteral("N/A");
        else
            text = price(AveragePrice(portfolio, p));
        break;
    }
    case 406: case 484: text = QStringLiteral("N/A"); break;
    case 470: text = TFormatter::FormatFloatPlain(p->ShortQty); break;
    case 482: text = TFormatter::FormatFloatPlain(p->GetPendingSellQty()); break;
    case 603: text = TFormatter::FormatFloatPlain(ratio() * 100); break;
    case 997:
        text = TFormatter::FormatNumber(3, true, ratio() * GetMarketValue(p, FSummaryMode & 64) / rate).trimmed();
        break;
    case 998: text = TFormatter::FormatNumber(3, true, GetMarketValue(p, FSummaryMode & 64) / rate).trimmed(); break;
    case 1105: text = qtyText(GetAvailableQty(p)); break;
    case 5001: {
        TPortfolioClass* portfolio = GetPortfolio(FAccount);
        // The result uses the average price of the mode in force, so this column and the average
        // price column agree. Without a known result the cell reads N/A, which is not the same as
        // a gain of 0.
        const double avg = portfolio ? AveragePrice(portfolio, p) : 0;
        // In money: the points times the contract size; none without a price or a size.
        const std::optional<double> known = p->GetUnrealisedPL(avg, GetNetQuantity(p));
        if (!known) {
            text = QStringLiteral("N/A");
            break;
        }
        double pl = *known;
        if (TPriceClass* item = p->GetPriceItem())
            pl = item->ToBaseCurrency(pl);
        text = TFormatter::FormatNumber(2, true, pl / rate).trimmed();
        break;
    }
    case 5002: text = TFormatter::FormatFloatPlain(p->BODQty); break;
    case 5003: text = p->GetExchange(); break;
    case 5004: text = qtyText(p->CCOGSellQty); break;
    // The net quantity is split in two: with 1000 net and a CCOGSellQty of 200, column 5004 shows
    // 200 and column 5005 shows 800.
    case 5005: text = qtyText(GetNetQuantity(p) - p->CCOGSellQty); break;
    case 5006: text = TFormatter::FormatFloatPlain(p->OwnEntryQty); break;
    case 1648: text = ClosingDateText(p->Symbol); break;
    default: text.clear();
    }
}

// PVAvgPriceMode 1 averages the opening holding with today's purchases, 2 asks EngineAverageCost,
// and other values take the portfolio's average cost for the key.
double TKx2PositionViewExFrm::AveragePrice(TPortfolioClass* portfolio, TPositionDataClass* p) {
    if (FAvgPriceMode == 1)
        return GetBodAvgPrice(p);
    if (FAvgPriceMode == 2)
        return EngineAverageCost(portfolio, p);
    return portfolio->GetAvgCostPrice(p->Key);
}

void TKx2PositionViewExFrm::RiskAttributeChanged(const TRiskManRecord* record) {
    if (!record || record->Status != rmRecStatusTrue)
        return;
    // This attribute decides whether linked symbols are placed together and get sum hints, so a
    // change for the shown account affects order and hints and needs a full reload. Other records
    // go to WriteClosingDate, which works on the closing date column.
    if (record->ReceiverID == FAccount && record->TargetSystem == QLatin1String("ORD") &&
        record->ReceiverType == QLatin1String("10") && record->Attribute == QLatin1String("AutoConvertSym")) {
        ReloadAccount(FAccount);
        return;
    }
    WriteClosingDate(*FPositionGrid, ColumnIndex(0), ColumnIndex(1648), record);
}

void TKx2PositionViewExFrm::ProductMasterChanged() {
    if (!FAccount.isEmpty())
        ReloadAccount(FAccount);
}

// Finds the present position of a column by id, which changes as the user moves or removes
// columns. It gives -1 for a column not on show, so callers must test before reading cells.
int TKx2PositionViewExFrm::ColumnIndex(int id) const {
    for (int i = 0; i < FColumns.getCount(); ++i)
        if (FColumns.getColInfo(i)->attr == id)
            return i;
    return -1;
}

void TKx2PositionViewExFrm::FillPositionGrid(const QList<TPositionDataClass*>& list) {
    // Changing the row count can move the grid's current row. While the flag is set,
    // FPositionGridSelectCell returns early and the remembered symbols survive.
    FFilling = true;
    FPositionGrid->setRowCount(list.isEmpty() ? 2 : int(list.size()) + 1);
    if (list.isEmpty())
        FPositionGrid->clearRow(1);
    FFilling = false;
    FShown = list;
    TAccount* account = FindAccount(FAccount);
    const bool aggregated = IsAggregated(FAccount);
    std::vector<PColinfo> columns;
    for (int c = 0; c < FColumns.getCount(); ++c)
        columns.push_back(FColumns.getColInfo(c));
    // Symbols that convert into another show the pair's sums in their hints.
    const bool convert = TAccountRiskManModel::IsAutoConvertSymbol(FAccount);
    const int columnCount = int(columns.size());
    const size_t cellCount = size_t(list.size()) * size_t(columnCount);
    // The texts drawn last are trusted only if the grid reports the same generation as after the
    // last fill and the table has the same shape. Otherwise each cell is written again. When they
    // are trusted, just the changed texts reach the grid, which keeps frequent updates cheap.
    const bool kept = FPositionGrid->TextGeneration() == FDrawnGeneration && FDrawnColumns == columnCount &&
                      FDrawnTexts.size() == cellCount;
    if (!kept) {
        FDrawnTexts.clear();
        FDrawnColumns = columnCount;
    }
    FDrawnTexts.resize(cellCount);
    QString text;
    for (int i = 0; i < list.size(); ++i) {
        TPositionDataClass* pair = convert ? LinkedPartner(list, *list[i]) : nullptr;
        for (int c = 0; c < columnCount; ++c) {
            const Tcolinfo& column = *columns[size_t(c)];
            GetRowCellText(list[i], account, text, aggregated, column);
            // The texts lie row after row in one list: with 10 columns, list row 2 and column 3
            // have index 23.
            QString& drawn = FDrawnTexts[size_t(i) * size_t(columnCount) + size_t(c)];
            if (!kept || drawn != text) {
                FPositionGrid->setCells(c, i + 1, text);
                drawn = text;
            }
            // Hints are set on each fill, even when the text is unchanged, because ShowPortfolio
            // has just reset the cells of the symbol column.
            if (column.attr == 0 && list[i]->Symbol.startsWith(u'#'))
                FPositionGrid->setCellHint(c, i + 1, kSpecialHint);
            if (pair)
                if (const QString sum = GetPairSumText(list[i], pair, aggregated, column.attr); !sum.isEmpty())
                    FPositionGrid->setCellHint(c, i + 1, GetTotalCaption(column.attr) + QStringLiteral(": ") + sum);
        }
    }
    // Taken after the cells are written, so this view's own writes are not mistaken for a foreign
    // change at the next fill.
    FDrawnGeneration = FPositionGrid->TextGeneration();
    ApplyRowColors();
}

// Bit 2 of the mode switches the banding off. Otherwise odd grid rows, beginning with the first
// data row, get FOddRowColor and even rows FEvenRowColor.
void TKx2PositionViewExFrm::ApplyRowColors() {
    for (int r = 1; r < FPositionGrid->RowCount(); ++r) {
        if (FZebraColorMode & 2)
            FPositionGrid->resetRowColor(r);
        else
            FPositionGrid->setRowColor(r, r % 2 ? FOddRowColor : FEvenRowColor);
    }
}

void TKx2PositionViewExFrm::InitGrids() {
    TcolList defaults;
    defaults.Assign(GetDefaultColumns());
    ApplyColumns(&defaults);
    FPositionGrid->setMultiSelect(FMultiSelect);
}

QString TKx2PositionViewExFrm::CurrencyCaption() const {
    if (FMultiCurrency && FEqualCombo->currentIndex() > 0)
        return FEqualCombo->currentText();
    return TCurrencyProcessor::BaseCurrency();
}

// Makes a list of columns the current one, with null standing for the defaults. Headers, alignment
// and widths follow from it, but no data cell is written, so callers reload the account
// afterwards.
void TKx2PositionViewExFrm::ApplyColumns(const TcolList* columns) {
    const TcolList& source = columns ? *columns : GetDefaultColumns();
    // The copy is made before FColumns is cleared, so a caller may pass FColumns itself.
    TcolList copy;
    copy.Assign(source);
    FColumns.clear();
    // The grid keeps one column even for an empty list.
    FPositionGrid->setColCount(std::max(1, copy.getCount()));
    for (int i = 0; i < copy.getCount(); ++i) {
        PColinfo c = copy.getColInfo(i);
        FPositionGrid->setColAlignment(i, c->alignment == 1   ? rt::alLeft
                                          : c->alignment == 2 ? rt::alCenter
                                                              : rt::alRight);
        FColumns.insertColInfo(FColumns.getCount(), copy.keyAt(i), c);
    }
    UpdateValueCaptions();
    FitColumnWidths();
    // The acceptable-value totals go with the Accept Val column.
    const bool accept = ColumnIndex(997) >= 0;
    for (const char* box : {"FTAVMo", "FOzzTAVMo", "FIxuTAVMo"})
        ShowSummaryRow(box, accept);
    // The acceptable-value rows may just have been hidden or shown, so the sheets have to be laid
    // out again.
    CompactSummaryPanel();
}

// Two labels are kept in step: the English one in showLabel, such as "Market Value(HKD)", which
// the column dialog exchanges, and the translated one in the header cell. Run it whenever the
// display currency changes.
void TKx2PositionViewExFrm::UpdateValueCaptions() {
    for (int i = 0; i < FColumns.getCount(); ++i) {
        PColinfo c = FColumns.getColInfo(i);
        QString caption = c->showLabel;
        if (c->attr == 998 || c->attr == 997) {
            caption = (c->attr == 998 ? QStringLiteral("Market Value") : QStringLiteral("Accept Val")) +
                      u'(' + CurrencyCaption() + u')';
            c->showLabel = caption;
        }
        // The header is drawn in the user's language; the column keeps its English label.
        const QString shown = c->attr == 998 || c->attr == 997
                                  ? rt::moduleText(c->attr == 998 ? QStringLiteral("Market Value")
                                                                  : QStringLiteral("Accept Val")) +
                                        u'(' + CurrencyCaption() + u')'
                                  : rt::moduleText(caption);
        FPositionGrid->setCells(i, 0, shown);
        FPositionGrid->setCellHint(i, 0, shown);
    }
}

// A column is known if its id is among the defaults, so one that the settings no longer allow
// disappears from a saved layout. The loop runs backwards to keep the remaining indexes valid.
void TKx2PositionViewExFrm::DropUnknownColumns(TcolList& columns) {
    const TcolList& defaults = GetDefaultColumns();
    for (int i = columns.getCount() - 1; i >= 0; --i) {
        bool known = false;
        for (int d = 0; d < defaults.getCount() && !known; ++d)
            known = defaults.getColInfo(d)->attr == columns.getColInfo(i)->attr;
        if (!known)
            columns.deleteColInfo(i);
    }
}

// A saved layout carries the labels of the time it was written. They are replaced by the present
// default labels, matched by id, because the column dialog works with labels.
void TKx2PositionViewExFrm::LocaliseColumns(TcolList& columns) {
    DropUnknownColumns(columns);
    const TcolList& defaults = GetDefaultColumns();
    for (int i = 0; i < columns.getCount(); ++i)
        for (int d = 0; d < defaults.getCount(); ++d)
            if (defaults.getColInfo(d)->attr == columns.getColInfo(i)->attr)
                columns.getColInfo(i)->showLabel = defaults.getColInfo(d)->showLabel;
}

void TKx2PositionViewExFrm::CustomizeColumns() {
    QStringList chosen, available;
    for (int i = 0; i < FColumns.getCount(); ++i)
        chosen << FColumns.getColInfo(i)->showLabel;
    const TcolList& defaults = GetDefaultColumns();
    // A default column counts as available if its id is not among those on show, so a column
    // appears in one of the two lists and not in both.
    for (int i = 0; i < defaults.getCount(); ++i)
        if (ColumnIndex(defaults.getColInfo(i)->attr) < 0)
            available << defaults.getColInfo(i)->showLabel;
    TCustomColForm form(QStringLiteral("Position View"));
    form.onCustomColumnEvent = [this](TCustomColumnFormInfo& result) { ApplyCustomColumns(result.ChosenColumns); };
    rt::TStringList a, c;
    for (const QString& s : available)
        a.Add(s);
    for (const QString& s : chosen)
        c.Add(s);
    form.Execute(a.CommaText(), c.CommaText());
}

void TKx2PositionViewExFrm::ApplyCustomColumns(const QString& chosenCaptions) {
    rt::TStringList chosen;
    chosen.SetCommaText(chosenCaptions);
    QStringList captions;
    for (int i = 0; i < chosen.Count(); ++i)
        captions << chosen.Strings(i);
    const TcolList& defaults = GetDefaultColumns();
    auto baseCaption = [](const QString& caption) { return caption.section(u'(', 0, 0); };
    // The Symbol column is put back if the user removed it. Row selection, search, closing and
    // copying read the symbol from its cells and would stop working without it.
    if (!std::any_of(captions.begin(), captions.end(), [](const QString& s) { return s == QLatin1String("Symbol"); })) {
        captions.prepend(QStringLiteral("Symbol"));
        KX2MessageDlg(rt::moduleText(QStringLiteral("Can not miss the %1 column!"))
                          .arg(rt::moduleText(QStringLiteral("Symbol"))),
                      rt::mtWarning, rt::mbOK, 0);
    }
    TcolList columns;
    for (const QString& caption : captions)
        for (int d = 0; d < defaults.getCount(); ++d) {
            PColinfo c = defaults.getColInfo(d);
            if (c->showLabel == caption || baseCaption(c->showLabel) == baseCaption(caption)) {
                columns.insertColInfo(columns.getCount(), defaults.keyAt(d), c);
                break;
            }
        }
    ClearPositionGrid();
    ApplyColumns(&columns);
    // ReloadAccount compares its argument with the edit and would do nothing while the edit is
    // empty, so the account is written back first.
    if (!FAccount.isEmpty() && FAccountEdit->text().isEmpty())
        FAccountEdit->setText(FAccount);
    ReloadAccount(FAccount);
}

// --- summary ---

void TKx2PositionViewExFrm::SetSummaryMode(int mode) {
    // Replaces the tabs according to the mode bits. Mode 3 holds bits 1 and 2 but shows the
    // generic sheet alone; ShowAccountSummary still fills the values of both. Bits 8, 16 and 32
    // each add a tab after the main one.
    FSummaryMode = mode < 1 || mode > 255 ? 1 : mode;
    while (FAcctSumPageCtrl->count() > 0)
        FAcctSumPageCtrl->removeTab(0);
    auto add = [this](QWidget* sheet, const QString& caption) {
        const int index = FAcctSumPageCtrl->addTab(rt::moduleText(caption));
        FAcctSumPageCtrl->setTabData(index, QVariant::fromValue(sheet));
    };
    // The first summary layout whose bit is set is the one shown.
    const std::pair<int, QWidget*> layouts[] = {
        {1, FAcctSumTab}, {2, FOzzAcctSumTab}, {4, tabQae}, {64, FVRSKSumTab}, {128, FIxuAcctSumTab}};
    for (const auto& [bit, sheet] : layouts)
        if (FSummaryMode & bit) {
            add(sheet, QStringLiteral("Account Summary"));
            break;
        }
    if (FSummaryMode & 8)
        add(tabFutures, QStringLiteral("Futures"));
    if (FSummaryMode & 16)
        add(tabLimit, QStringLiteral("Trading Limit"));
    if (FSummaryMode & 32)
        add(TabInternet, QStringLiteral("Internet"));
    FAcctSumPnl->setVisible(FAcctSumPageCtrl->count() > 0);
    if (FAcctSumPageCtrl->count() > 0) {
        // Qt makes the first added tab current at once, before setTabData has run, so the
        // currentChanged handler finds no sheet at that moment. Setting index 0 again sends no
        // signal when it is already current, which is why the page is also chosen directly.
        FAcctSumPageCtrl->setCurrentIndex(0);
        FAcctSumPages->setCurrentWidget(FAcctSumPageCtrl->tabData(0).value<QWidget*>());
    }
}

// True when one particular currency is chosen. The index test covers the translated first item,
// and the text tests cover the English words for all currencies and for consolidated.
bool TKx2PositionViewExFrm::CurrencySelected() const {
    if (!FMultiCurrency || FCurrencyCombo->currentIndex() <= 0)
        return false;
    const QString text = FCurrencyCombo->currentText();
    return text.compare(QLatin1String("ALL"), Qt::CaseInsensitive) != 0 &&
           text.compare(QLatin1String("Consolidated"), Qt::CaseInsensitive) != 0;
}

// Chooses the row that supplies the summary: none when there is a single currency, GROUP or TOTAL
// when no currency is picked, else the currency's own row. The flag reports whether limits are to
// be taken as consolidated, which holds for a picked currency too unless the account cannot
// convert it.
TMultiCurrencyData* TKx2PositionViewExFrm::SummaryRecord(TAccount* account, bool& consolidated) const {
    consolidated = false;
    if (!FMultiCurrency || !account)
        return nullptr;
    if (!CurrencySelected()) {
        if (FExcludeUnConvertCur) {
            consolidated = true;
            return account->CurrencyList.Get(QStringLiteral("GROUP"));
        }
        return account->CurrencyList.Get(QStringLiteral("TOTAL"));
    }
    const QString currency = FCurrencyCombo->currentText();
    TAccountModel* model = TAccountModel::GetInstance();
    consolidated = !(model && model->IsUnconvertCurrency(account->AccountID, currency));
    return account->CurrencyList.Get(currency);
}

void TKx2PositionViewExFrm::FormatSummaryValue(TAccount* account, TMultiCurrencyData* record, QString& text, int id) {
    const bool selected = CurrencySelected();
    // With a currency chosen but no row for it, the figure is 0. Falling back to the account here
    // would present the whole account's amount as that currency's.
    const double value = record ? summaryFigure(account, record, id) : !selected ? summaryFigure(account, nullptr, id) : 0;
    // A consolidated limit is already in the base currency.
    bool consolidated = false;
    if (FMultiCurrency && FShowConsolidated && isLimitId(id))
        SummaryRecord(account, consolidated);
    // With a chosen rate of 7.8 and a display rate of 1, an ordinary 100 becomes 780, while a
    // consolidated limit of 100 stays 100. Multiplying the limit as well would convert it twice.
    const double converted = consolidated ? value / EqualToRate() : value * SelectedRate() / EqualToRate();
    text = TFormatter::FormatNumber(FAmountPrecision, true, converted).trimmed();
}

void TKx2PositionViewExFrm::ShowAccountSummary(TAccount* shown) {
    if (!shown)
        return;
    // Without a portfolio nothing is written, and the labels keep their former figures.
    TPortfolioClass* portfolio = GetPortfolio(FAccount);
    if (!portfolio)
        return;
    // Under the CNY mapping the first currency item shows the account itself and a later one
    // its CNY twin.
    TAccount* account = shown;
    // For account 1234 and a suffix of "X", the second currency item looks up "1234X". If that
    // account is unknown, the one passed in is shown instead.
    if (FCNYMapping && !FMultiCurrency) {
        const QString plain = pvWithoutSuffix(shown->AccountID);
        const QString id = FCurrencyCombo->currentIndex() > 0
                               ? plain + TUserConfigMgr::GetInstance().CNYAcctSuffix()
                               : plain;
        if (TAccount* other = FindAccount(id))
            account = other;
    }
    bool consolidated = false;
    TMultiCurrencyData* record = SummaryRecord(account, consolidated);
    TMultiCurrencyData* group = FMultiCurrency ? account->CurrencyList.Get(QStringLiteral("GROUP")) : nullptr;
    const bool selected = CurrencySelected();
    const double rate = SelectedRate() / EqualToRate();
    // Writes the rows of a table that have a plain attribute id. The negative ones belong to
    // ShowPortfolio or to the separate lines below, and writing them here would overwrite those
    // results.
    auto fill = [&](const SummaryRow* rows, int count) {
        for (int i = 0; i < count; ++i) {
            if (rows[i].id < 0)
                continue;
            // Consolidated limits come from the group row.
            TMultiCurrencyData* source =
                isLimitId(rows[i].id) && FShowConsolidated && consolidated && group ? group : record;
            QString text;
            FormatSummaryValue(account, source, text, rows[i].id);
            setValue(QString::fromLatin1(rows[i].box), text);
        }
    };
    // Adds cash to the market value already on screen. The cash is converted here, while the
    // market value text is in the display currency already. Both box names must exist in Values,
    // because the labels are used without a test.
    auto asset = [&](const char* mvBox, const char* assetBox) {
        QLabel* box = Values.value(QString::fromLatin1(assetBox));
        const double cash = record ? record->CashBalance * rate : selected ? 0 : account->CashBalance * rate;
        const double total = cash + pvParseAmountText(Values.value(QString::fromLatin1(mvBox))->text());
        box->setText(TFormatter::FormatNumber(FAmountPrecision, false, total));
        // Red means that the total itself is negative, green that it is positive or zero only
        // thanks to the holdings. Cash of -500 with 2000 in shares gives 1500 in green, and cash
        // of -3000 gives -1000 in red. An empty style sheet takes an earlier colour away.
        const rt::TColor color = total < 0 ? kRed : cash < 0 ? kGreen : rt::TColor(-1);
        box->setStyleSheet(color == rt::TColor(-1) ? QString()
                                                   : QStringLiteral("color: %1").arg(rt::toQColor(color).name()));
    };
    auto amount = [this](double value) { return TFormatter::FormatNumber(FAmountPrecision, false, value); };
    if (FSummaryMode & 1) {
        fill(kGenericRows, int(std::size(kGenericRows)));
        asset("FTMVMo", "FAssetMo");
    }
    if (FSummaryMode & 2) {
        fill(kOzzRows, int(std::size(kOzzRows)));
        asset("FOzzTMVMo", "FOzzAssetMo");
    }
    if (FSummaryMode & 4)
        fill(kQaeRows, int(std::size(kQaeRows)));
    if (FSummaryMode & 64) {
        fill(kVRSKRows, int(std::size(kVRSKRows)));
        const QString currency = selected ? FCurrencyCombo->currentText() : QString();
        const double cashFlow = portfolio->SumCurrencyCashFlow(currency);
        const double equal = EqualToRate();
        // The record's own limits are the currency table's custom columns: GrossTradeLimit is
        // its trading limit and CreditLimit its margin limit (the record holds no other).
        setValue(QStringLiteral("FVRSKTLMo"), amount(record ? record->GrossTradeLimit * rate : 0));
        setValue(QStringLiteral("FVRSKMLMo"), amount(record ? record->CreditLimit * rate : 0));
        setValue(QStringLiteral("FVRSKIDRMo"), amount(record ? record->DebitInterest * rate : 0));
        setValue(QStringLiteral("FVRSKICRMo"), amount(record ? record->CreditInterest * rate : 0));
        // The balance is brought into the base currency before the cash flow is added, and the sum
        // is then divided by the display rate: 1000 at 7.8 plus 200 gives 8000 at a display rate
        // of 1.
        setValue(QStringLiteral("FVRSKABMo"),
                 amount(record ? (record->AvailableBalance * SelectedRate() + cashFlow) / equal : cashFlow / equal));
        asset("FVRSKTMVMo", "FVRSKNetAssetMo");
    }
    if (FSummaryMode & 128) {
        // The general fill comes first, as it also writes the available balance box; the line
        // further down then replaces that text.
        fill(kIxuRows, int(std::size(kIxuRows)));
        // The Ixu desk's available balance is the account update's, never the bank's.
        const double available = record ? record->AvailableBalance : selected ? 0 : account->Attr469;
        setValue(QStringLiteral("FIxuAvailableBMo"), TFormatter::FormatNumber(FAmountPrecision, true, available * rate).trimmed());
        asset("FIxuTMVMo", "FIxuAssetMo");
    }
    if (FSummaryMode & 8)
        fill(kFuturesRows, int(std::size(kFuturesRows)));
    if (FSummaryMode & 16) {
        fill(kLimitRows, int(std::size(kLimitRows)));
        // The switch is set before the totals are recalculated or read. With one currency chosen
        // the amounts are summed for that currency, otherwise the portfolio's fields are refreshed
        // by RecalcTotals and used.
        portfolio->CalcTotals = true;
        const TPortfolioAmounts totals =
            FMultiCurrency && selected ? portfolio->SumAmountsByCurrency(FCurrencyCombo->currentText())
                                       : TPortfolioAmounts{};
        if (!(FMultiCurrency && selected))
            portfolio->RecalcTotals();
        const bool bySum = FMultiCurrency && selected;
        setValue(QStringLiteral("memo3_CompBuy"), amount((bySum ? totals.buy : portfolio->TotalBuyAmount) * rate));
        setValue(QStringLiteral("memo3_CompSell"), amount((bySum ? totals.sell : portfolio->TotalSellAmount) * rate));
        setValue(QStringLiteral("memo3_PendBuy"),
                 amount((bySum ? totals.pendingBuy : portfolio->TotalPendingBuyAmount) * rate));
        // This has to follow the fill above, which writes the same two boxes from the account's
        // attributes.
        if (ClientAppOn(QStringLiteral("CalcDWValue"))) {
            setValue(QStringLiteral("memo3_Deposit"),
                     amount((bySum ? totals.ccyBuy : portfolio->TotalCcyBuyAmount) * rate));
            setValue(QStringLiteral("memo3_Withdraw"),
                     amount((bySum ? totals.ccySell : portfolio->TotalCcySellAmount) * rate));
        }
    }
    if (FSummaryMode & 32)
        fill(kInternetRows, int(std::size(kInternetRows)));
    // Name, status and accrued interest come from the account without the suffix, even while the
    // figures above are those of its twin.
    TAccount* plain = FindAccount(pvWithoutSuffix(FAccount));
    ShowAccountInfoLines(FAcctInfoMo, ShowAccountInfo(plain));
    FAcctStatusLb->setText(AccountStatusText(plain ? plain : account));
    ShowAccruedInterest(plain ? plain : account);
}

// Bit 1 takes precedence over bit 2, so a status of 3 reads Suspend. When the status is not
// loaded, or there is no account, the label says Active, which is a different word from the Normal
// of a loaded status without these bits.
QString TKx2PositionViewExFrm::AccountStatusText(TAccount* account) const {
    if (!FLoadAcctStatus || !account)
        return rt::moduleText(QStringLiteral("Status")) + QStringLiteral(" : ") +
               rt::moduleText(QStringLiteral("Active"));
    const int bits = account->GetAcctStatus();
    const char* word = bits & 1 ? "Suspend" : bits & 2 ? "Sell Only" : "Normal";
    return rt::moduleText(QStringLiteral("Status")) + QStringLiteral(" : ") +
           rt::moduleText(QLatin1String(word));
}

void TKx2PositionViewExFrm::ShowAccruedInterest(TAccount* account) {
    if (!FCustomData)
        return;
    QList<QPair<QString, double>> rows;
    if (account)
        for (auto it = account->AccrueInterest.cbegin(); it != account->AccrueInterest.cend(); ++it)
            rows.append({it.key(), it.value()});
    // The pairs sort by currency first, which gives the rows a fixed order between updates.
    std::sort(rows.begin(), rows.end());
    // An account without interest keeps one data row, and clearing row 1 removes a figure left
    // from the account before.
    AccrueInterestGrid->setRowCount(rows.isEmpty() ? 2 : int(rows.size()) + 1);
    AccrueInterestGrid->clearRow(1);
    for (int i = 0; i < rows.size(); ++i) {
        AccrueInterestGrid->setCells(0, i + 1, rows[i].first);
        AccrueInterestGrid->setCells(1, i + 1, TFormatter::FormatFloatPlain(rows[i].second));
    }
}

QString TKx2PositionViewExFrm::ShowAccountInfo(TAccount* a) {
    if (!a)
        return {};
    QStringList lines = AccountNameAndPhoneLines(a);
    // A gross-margined account (ClientFeature 2) says so ahead of its client type.
    QString line = a->ClientFeature == 2 ? a->GetClientFeatureStr() + u'/' : QString();
    static const char* const kTypes[] = {"Cash Client", "Margin Client", "Custodian Client", "", "", "DVP Client"};
    // The range test protects the lookup in the six names. Types 3 and 4 have empty names and add
    // nothing to the line.
    if (a->MarginType >= 0 && a->MarginType < 6)
        line += rt::moduleText(QString::fromLatin1(kTypes[a->MarginType]));
    if (const TAccountGroup* group = TProductMaster::GetInstance().GetAccountGroup(a->AccountID); group && !group->GroupID.isEmpty())
        line += u'(' + group->GroupID + u')';
    if (!a->NationalID.trimmed().isEmpty())
        line += (line.isEmpty() ? QString() : QStringLiteral("   ")) + rt::moduleText(QStringLiteral("National ID")) + QStringLiteral(" : ") + a->NationalID.trimmed();
    if (!a->Gender.trimmed().isEmpty())
        line += (line.isEmpty() ? QString() : QStringLiteral("   ")) + rt::moduleText(QStringLiteral("Gender")) + QStringLiteral(" : ") + a->Gender.trimmed();
    // The long prefix has 23 characters and is used while the line stays within 50: a line of 27
    // still takes it, and one of 28 gets the short form. The ICA text is added afterwards and is
    // not counted.
    if (a->ProfessionalInvestor) {
        if (line.isEmpty())
            line = QStringLiteral("Professional Investor");
        else if (line.size() + 23 <= 50)
            line = QStringLiteral("(Professional Investor)") + line;
        else
            line = QStringLiteral("(P.I.)") + line;
    }
    QString ica;
    if (TAccountModel* model = TAccountModel::GetInstance())
        model->GetICA(a->AccountID, ica);
    if (!ica.isEmpty())
        line += QStringLiteral("    ICA: ") + ica;
    lines << line;
    return lines.join(QStringLiteral("\r\n"));
}

// --- selection ---

void TKx2PositionViewExFrm::FPositionGridSelectCell(int row, Qt::KeyboardModifiers mods) {
    // Selecting a row also remembers its symbol, so that ShowPortfolio can select it again after a
    // redraw. A click without Shift or Ctrl starts a new set, and one with either key adds to it
    // when multi-select is on.
    if (FFilling)
        return;
    if (!FMultiSelect)
        FSelectedSymbols.clear();
    const int symbolCol = ColumnIndex(0);
    if (FPositionGrid->RowCount() > 1 && symbolCol >= 0 && !(mods & (Qt::ShiftModifier | Qt::ControlModifier)))
        FSelectedSymbols.clear();
    if (symbolCol < 0)
        return;
    const QString symbol = FPositionGrid->Cells(symbolCol, row).trimmed();
    if (!symbol.isEmpty() && !FSelectedSymbols.contains(symbol))
        FSelectedSymbols << symbol;
}

void TKx2PositionViewExFrm::ClearSelection() {
    FSelectedSymbols.clear();
    FPositionGrid->clearSelection();
}

// Closing and multi-select go together, since several rows are selected in order to close them at
// once. FMultiSelect also tells ShowPortfolio how to restore a selection.
void TKx2PositionViewExFrm::SetCloseEnabled(bool on) {
    FMultiSelect = on;
    btnClosePos->setVisible(on);
    btnClosePos->setEnabled(on);
    FPositionGrid->setMultiSelect(on);
}

// --- actions ---

void TKx2PositionViewExFrm::btnClosePosClick() {
    // Aggregated rows are sums over several accounts, while an order is made for FAccount alone,
    // so closing from such a row is refused.
    if (IsAggregated(FAccount)) {
        KX2MessageDlg(QStringLiteral("It is aggregate status and can not allow close position!"), rt::mtWarning, rt::mbOK, 0);
        return;
    }
    // Without selected rows the current row is used. A click on the button thus works for a single
    // row that has merely been moved to.
    QList<int> rows = FPositionGrid->Selection();
    if (rows.isEmpty() && FPositionGrid->Row() >= 1)
        rows << FPositionGrid->Row();
    const int symbolCol = ColumnIndex(0);
    if (rows.isEmpty() || symbolCol < 0)
        return;
    const int dataRows = FPositionGrid->RowCount() - 1;
    // A single data row with an empty symbol is the placeholder of an account without positions.
    if (dataRows == 1 && FPositionGrid->Cells(symbolCol, 1).trimmed().isEmpty())
        return;
    // The question is asked when the selection covers the whole table of at least two rows.
    // Closing the one row of a one-row table goes ahead without it.
    if (rows.size() > 1 && rows.size() >= dataRows &&
        !ConfirmCloseAll(this))
        return;
    TPortfolioClass* portfolio = GetPortfolio(FAccount);
    if (!portfolio)
        return;
    std::vector<std::unique_ptr<TzubOrder>> orders;
    QStringList log;
    for (int row : rows) {
        if (row <= 0)
            continue;
        const QString symbol = FPositionGrid->Cells(symbolCol, row).trimmed();
        TPositionDataClass* p = portfolio->GetPosition(symbol);
        if (!p)
            continue;
        const double price = FNominalMode == 1 ? p->GetLastPrice() : p->GetNominalPrice();
        const int type = p->GetProductType();
        // Quantities are cut to whole units. An available 150.7 is sold as 150. Types 2 and 3 use
        // the full Qty, and a negative one is closed with side 0: a Qty of -3 passes q as -3. For
        // other types zero or less makes no order and is logged as NegQty.
        const double q = std::trunc(type == 2 || type == 3 ? p->Qty : GetAvailableQty(p));
        if (q > 0 || ((type == 2 || type == 3) && q < 0)) {
            orders.push_back(MakeCloseOrder(FAccount, p, q > 0 ? 1 : 0, q, 0, price));
            log << QStringLiteral("%1:%2").arg(row).arg(symbol);
        } else {
            log << QStringLiteral("%1:NegQty").arg(row);
        }
    }
    zubLogMsg(QStringLiteral("Position View: close position [%1].").arg(log.join(u',')), zubLogDump);
    if (!orders.empty() && FOnClosePosition)
        SendCloseOrders(orders, this, QStringLiteral("Position View"), FOnClosePosition);
}

// Prepares an order from the row and hands it to the event hub for other parts to take over;
// nothing is sent to the market from here. Aggregated rows are refused for the same reason as in
// btnClosePosClick.
void TKx2PositionViewExFrm::FPositionGridDblClick() {
    if (IsAggregated(FAccount)) {
        KX2MessageDlg(QStringLiteral("It is aggregate status and can not allow copy order!"), rt::mtWarning, rt::mbOK, 0);
        return;
    }
    TPortfolioClass* portfolio = GetPortfolio(FAccount);
    const int symbolCol = ColumnIndex(0);
    const int row = FPositionGrid->Row();
    if (!portfolio || symbolCol < 0 || row < 1)
        return;
    TPositionDataClass* p = portfolio->GetPosition(FPositionGrid->Cells(symbolCol, row).trimmed());
    if (!p)
        return;
    TzubOrder order;
    order.account = portfolio->AccountID;
    order.symbol = p->Symbol;
    order.exchange = p->GetExchange();
    // A long position is offered for sale at its available quantity: 500 held with 100 pending
    // gives side 1 and 400, and nothing is dispatched if less than 0.01 is left. Otherwise the
    // order takes side 0 with the size of the position as a positive number.
    const double q = std::trunc(p->Qty);
    if (q > 0) {
        order.side = 1;
        order.qty = std::trunc(GetAvailableQty(p));
        if (order.qty < 0.01)
            return;
    } else {
        order.side = 0;
        order.qty = std::fabs(q);
    }
    order.price = p->GetNominalPrice();
    // The price view is brought forward before the order is dispatched.
    if (Entitled(QStringLiteral("AMSPrice")) && FOnShowPriceView)
        FOnShowPriceView(this);
    // The order is a local object and ends with this method, so a receiver must not keep the
    // pointer after the dispatch returns.
    if (TKx2EventMgr* hub = TKx2EventMgr::GetInstance())
        hub->DispatchCopyOrder(this, &order);
}

void TKx2PositionViewExFrm::btnReloadClick() {
    // Milliseconds on the settable clock: the interval is the configured one exactly.
    if (!FReloadThrottle.Accept(FResponseInterval)) {
        zubLogMsg(QStringLiteral("Query balance too frequent, action ignore..."), zubLogInfo);
        return;
    }
    if (!FAccount.isEmpty() && FOnQueryBalance)
        FOnQueryBalance(this, FAccount);
}

void TKx2PositionViewExFrm::btnDetailClick() {
    // The account travels through the global selection, under id 10, because the function is
    // started with empty parameters. It has to be set before the call.
    TGlobalSelection::GetInstance().setValue(10, FAccountEdit->text());
    TKx2FunctionRegistry::GetInstance().ExecuteFunction(this, QStringLiteral("Cash View"), QString());
}

void TKx2PositionViewExFrm::btnMoreInfoClick() {
    const QString url = MoreInfoUrl(FAcctInfoUrl, FAccount);
    // An empty result means that the configured address was not accepted for this account. It is
    // logged, and no window opens.
    if (url.isEmpty()) {
        zubLogMsg(QStringLiteral("Account Detail Info: the address %1 is refused.").arg(FAcctInfoUrl), zubLogWarning);
        return;
    }
    TBrowserFrame::ShowToolWindow(this, QStringLiteral("Account Detail Info"), QSize(500, 270), url);
}

void TKx2PositionViewExFrm::LoanContractClick() {
    if (FAccount.isEmpty()) {
        KX2MessageDlg(QStringLiteral("Please select an account first"), rt::mtWarning, rt::mbOK, 0);
        return;
    }
    // FAccount may come from typed text, so the edit checks the id before contracts are looked up.
    if (!FAccountEdit->ValidateAccountId())
        return;
    TLoanContractForm form(this);
    form.SetAccount(FAccount);
    form.setWindowTitle(QStringLiteral("Loan Contract - ") + FAccount);
    TPortfolioList* list = TPortfolioList::GetInstance();
    form.LoadContracts(list ? list->GetLoanContractList(FAccount) : nullptr);
    form.exec();
}

void TKx2PositionViewExFrm::btnUnavailStockClick() {
    if (FAccount.isEmpty()) {
        KX2MessageDlg(QStringLiteral("Please select an account first"), rt::mtWarning, rt::mbOK, 0);
        return;
    }
    if (FAccountEdit->ValidateAccountId())
        TUnavailableStock::Show(FAccount, this);
}

void TKx2PositionViewExFrm::FSearchSymbolMenuClick() {
    TQuickSearch search(this);
    search.FCallbackMode = true;
    // The dialog reports each search through this callback and gets back whether a row was found,
    // so it can stay open for another try.
    search.OnSearch = [this](const QString& text) { return SelectSymbol(text.trimmed()); };
    search.SetCaptionText(QStringLiteral("Search Symbol"));
    search.exec();
}

// Selects the rows whose symbol equals the text, ignoring case; part of a symbol does not match.
// The old selection is cleared first, so a failed search leaves nothing selected. Found symbols
// are remembered and survive the next redraw.
bool TKx2PositionViewExFrm::SelectSymbol(const QString& text) {
    ClearSelection();
    const int symbolCol = ColumnIndex(0);
    if (symbolCol < 0 || text.isEmpty())
        return false;
    bool found = false;
    for (int r = 1; r < FPositionGrid->RowCount(); ++r) {
        const QString symbol = FPositionGrid->Cells(symbolCol, r).trimmed();
        if (symbol.compare(text, Qt::CaseInsensitive) != 0)
            continue;
        if (!FPositionGrid->MultiSelect())
            FPositionGrid->setMultiSelect(true);
        FPositionGrid->setRowSelected(r, true);
        if (!FSelectedSymbols.contains(symbol))
            FSelectedSymbols << symbol;
        found = true;
    }
    return found;
}

void TKx2PositionViewExFrm::FExportPosBtnClick() {
    const QString name = QStringLiteral("PositionView-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss-")) + FAccount;
    const QString path = QFileDialog::getSaveFileName(this, QString(), name + QStringLiteral(".htm"),
                                                      QStringLiteral("Web Page(*.htm);;CSV(Comma delimited)(*.csv)"));
    if (!path.isEmpty())
        ExportTo(path);
}

// A path that contains ".HTM" in any letter case is written as a web page with a caption of
// account and login; other paths get the plain form. What is exported is the grid as shown, with
// its columns and rounding.
bool TKx2PositionViewExFrm::ExportTo(const QString& path) {
    const bool html = path.toUpper().contains(QLatin1String(".HTM"));
    QString error;
    QStringList header;
    if (html)
        AddTableCaption(header, FAccount, LoginUser());
    if (!ExportGrid(*FPositionGrid, path, html, &error, header)) {
        KX2MessageDlg(rt::moduleText(QStringLiteral("Export failed: %1")).arg(error), rt::mtError,
                      rt::mbOK, 0);
        return false;
    }
    // The web page opens in the browser once written.
    if (html)
        rt::OpenUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString());
    return true;
}

void TKx2PositionViewExFrm::FFontMenuClick() {
    QFont font = FPositionGrid->font();
    if (!KX2FontDialog(font, this))
        return;
    SetGridFont(font);
    if (FOnGridFontChanged)
        FOnGridFontChanged(Host, FPositionGrid->font());
}

void TKx2PositionViewExFrm::FAggregatedSubAcctMenuClick() {
    FAggregated = !FAggregated;
    FAggregatedSubAcctMenu->setChecked(FAggregated);
    if (TPortfolioList* list = TPortfolioList::GetInstance())
        if (FAggregated != m_aggregationRequested) {
            list->RequestSubAccountCalc(FAggregated);
            m_aggregationRequested = FAggregated;
        }
    // An account is held while it is aggregated. Switching off, or standing on an ordinary
    // account, releases whatever is held under the tag.
    if (FAggregated && IsAggregated(FAccount))
        m_inUse.Hold(4004, FAccount);
    else
        m_inUse.ReleaseTag(4004);
    ReloadAccount(FAccount);
}

void TKx2PositionViewExFrm::FCurrencyComboChange() {
    UpdateConsolidatedCaptions();
    ReloadAccount(FAccount);
}

// Prefixes the captions of limit rows when their figures are consolidated. The condition mirrors
// SummaryRecord, so caption and figure change together. With ShowConsolidatedValue off, the
// captions are left as they are.
void TKx2PositionViewExFrm::UpdateConsolidatedCaptions() {
    if (!FShowConsolidated)
        return;
    const int language =
        TUserConfigMgr::GetInstance().GetIntValue(QStringLiteral("Preference"), QStringLiteral("Language"));
    // A messages file without the key keeps the English caption.
    auto text = [language](const char* key, const char* english) {
        const QString found =
            TResourceMan::GetInstance().GetString(QStringLiteral("ResourceStrings"), QString::fromLatin1(key), language);
        return found.isEmpty() ? QString::fromLatin1(english) : found;
    };
    QString prefix = text("Res_Consolidated", "Consolidated");
    // Language 1 gets a blank between the words, as in "Consolidated Initial Trading Limit". The
    // others join prefix and caption directly.
    if (language == 1)
        prefix += u' ';
    TAccountModel* model = TAccountModel::GetInstance();
    const bool consolidated =
        FMultiCurrency && (!CurrencySelected() ? FExcludeUnConvertCur
                                               : !(model && model->IsUnconvertCurrency(FAccount, FCurrencyCombo->currentText())));
    auto tabShown = [this](QWidget* sheet) {
        for (int i = 0; i < FAcctSumPageCtrl->count(); ++i)
            if (FAcctSumPageCtrl->tabData(i).value<QWidget*>() == sheet)
                return true;
        return false;
    };
    const struct {
        const char* box;
        const char* key;
        const char* english;
        QWidget* sheet;  // captions of a tab only while it is shown
    } captions[] = {
        {"FITLMo", "Res_ITL", "Initial Trading Limit", nullptr},
        {"FUTLMo", "Res_UTL", "Unrealized Trading Limit", nullptr},
        {"BODWebTLMo", "Res_BodwebTLLb", "Initial Trading Limit (Internet)", nullptr},
        {"WebTLMo", "Res_WebTLLb", "Trading Limit (Internet)", nullptr},
        {"FOzzITLMo", "Res_ITL", "Initial Trading Limit", nullptr},
        {"FOzzUTLMo", "Res_UTL", "Unrealized Trading Limit", nullptr},
        {"MemoQae_BodTradeLmt", "Res_BODTL", "BOD Trade limit", nullptr},
        {"MemoQae_TrdLmt", "Res_NewTL", "New Trade Limit", nullptr},
        {"FVRSKTLMo", "Res_VRSKTL", "Trading Limit", nullptr},
        {"FVRSKWTLMo", "Res_WebTLLb", "Trading Limit (Internet)", nullptr},
        {"FIxuITLMo", "Res_ITL", "Initial Trading Limit", nullptr},
        {"FIxuUTLMo", "Res_UTL", "Unrealized Trading Limit", nullptr},
        {"memo2_TradingLimitInit", "Res_ITL", "Initial Trading Limit", tabFutures},
        {"memo2_TradingLimit", "Res_UTL", "Unrealized Trading Limit", tabFutures},
        {"memo3_TradingLimitInit", "Res_ITL", "Initial Trading Limit", tabLimit},
        {"memo3_TradingLimit", "Res_UTL", "Unrealized Trading Limit", tabLimit},
    };
    // The caption is set in both directions, with and without the prefix, so going back to a
    // currency that cannot be converted removes the word again. Captions bound to a tab are
    // skipped while that tab is not in the bar.
    for (const auto& c : captions) {
        QLabel* label = Captions.value(QString::fromLatin1(c.box));
        if (!label || (c.sheet && !tabShown(c.sheet)))
            continue;
        const QString caption = text(c.key, c.english);
        label->setText(consolidated ? prefix + caption : caption);
    }
}

void TKx2PositionViewExFrm::FEqualComboChange() {
    UpdateValueCaptions();
    ReloadAccount(FAccount);
}

// --- layout data ---

QByteArray TKx2PositionViewExFrm::GetLayoutData() {
    // The layout is a comma text of name=value pairs. The colours are such a list themselves and
    // go in as one value, so the outer list has to quote them for the text to be split correctly
    // again.
    rt::TStringList pairs;
    pairs.SetValue(QStringLiteral("Font"), GetFontString(FPositionGrid->font(), DataColor));
    pairs.SetValue(QStringLiteral("ColList"), ColumnLayoutText(FColumns, *FPositionGrid));
    QString widths;
    colWidthToString(*FPositionGrid, widths);
    pairs.SetValue(QStringLiteral("ColWidths"), widths);
    // Written for the record; a layout's colours are never read back.
    rt::TStringList colors;
    colors.SetValue(QStringLiteral("DataColor"), QString::number(DataColor));
    colors.SetValue(QStringLiteral("PBColor"), QString::number(FEvenRowColor));
    colors.SetValue(QStringLiteral("SBColor"), QString::number(FOddRowColor));
    colors.SetValue(QStringLiteral("HLColor"), QString::number(FPositionGrid->SelectedColor()));
    colors.SetValue(QStringLiteral("PosviewBground"), QString::number(FPanelColor));
    pairs.SetValue(QStringLiteral("Colors"), colors.CommaText());
    // The selectors are saved only when they are in use, and SetLayoutData makes similar checks,
    // so a layout can move between setups with and without several currencies.
    if (FCNYMapping && FCurrencyCombo->isVisibleTo(this))
        pairs.SetValue(QStringLiteral("Currency"), FCurrencyCombo->currentText());
    if (FMultiCurrency && FEqualCombo->isVisibleTo(this))
        pairs.SetValue(QStringLiteral("EqualToCur"), FEqualCombo->currentText());
    LayoutData = GetBytes(pairs.CommaText());
    return LayoutData;
}

void TKx2PositionViewExFrm::SetLayoutData(const QByteArray& data) {
    // Restores a saved layout in a fixed order: font, columns, widths, currencies. Setting the
    // font or the columns fits the widths anew, so the saved widths must come after both.
    TFrameKx2Base::SetLayoutData(data);
    rt::TStringList pairs;
    pairs.SetCommaText(GetString(data));
    const QString font = pairs.Values(QStringLiteral("Font"));
    if (!font.isEmpty())
        SetGridFont(GetFontFromString(font));
    const QString columns = pairs.Values(QStringLiteral("ColList"));
    if (!columns.isEmpty()) {
        TcolList list;
        list.ReadObjectsFromString(columns);
        // Columns that are no longer offered are dropped here. If none remain, the current columns
        // stay, which avoids an empty grid.
        LocaliseColumns(list);
        if (list.getCount() > 0)
            ApplyColumns(&list);
    }
    const QString widths = pairs.Values(QStringLiteral("ColWidths"));
    QString error;
    if (!widths.isEmpty() && !colWidthFromString(*FPositionGrid, widths, error) && !error.isEmpty())
        zubLogMsg(QStringLiteral("Position ViewEx:") + error, zubLogInfo);
    const QString currency = pairs.Values(QStringLiteral("Currency"));
    if (FCNYMapping && FCurrencyCombo->isVisibleTo(this) && FCurrencyCombo->findText(currency) >= 0) {
        FCurrencyCombo->setCurrentIndex(FCurrencyCombo->findText(currency));
        // Setting the index in code sends no activated signal, so the change handler is called by
        // hand.
        FCurrencyComboChange();
    }
    const QString equal = pairs.Values(QStringLiteral("EqualToCur"));
    if (!equal.isEmpty() && FMultiCurrency)
        SetEqualToCurrency(equal);
    // The display currency may just have changed, so the captions are renewed before the figures
    // are drawn again.
    UpdateValueCaptions();
    ReloadAccount(FAccount);
}
