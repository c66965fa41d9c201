/*
 * Shows the positions of one account as grid rows above an account summary strip, and builds
 * closing orders from those rows. A change of account or portfolio ends in RefreshPositions, which
 * collects the rows, writes each cell by column id, reselects the remembered rows and updates the
 * summary. FAccount names the account shown, FRows entry n-1 stands behind grid row n, and
 * FColumns entry c stands behind grid column c, so the three must change in step with the grid.
 * InitMonitor has to run after construction, as it loads settings, columns, colours and listeners.
 * An aggregated master account switches the figures to the Sum fields and blocks the close
 * buttons.
 */
#include "Kx2PositionMon.h"

#include "Account.h"
#include "AccountModel.h"
#include "AcctEdit.h"
#include "AttrObject.h"
#include "CustomColumnForm.h"
#include "CurrencyProcessor.h"
#include "Formatter.h"
#include "GlobeProfile.h"
#include "KX2Dialogs.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2EventMgr.h"
#include "Kx2OrderUtils.h"
#include "Kx2Utils.h"
#include "PLFilterRule.h"
#include "OrderActionControl.h"
#include "PortfolioList.h"
#include "PosMarginMethodMaster.h"
#include "PositionViewTools.h"
#include "PriceClass.h"
#include "RiskManModel.h"
#include "SearchOrderBook.h"
#include "StringAlignGridTool.h"
#include "UserConfigMgr.h"
#include "zubOrder.h"

#include "rtLanguageModule.h"
#include "rtDialogs.h"
#include "rtStringGrid.h"
#include "rtStringList.h"
#include "zubLog.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>
#include <climits>
#include <cmath>

using namespace positionview;

namespace {

// Ties a configured column code to the numeric id that the rest of the code works with. SetColumns
// ignores case and takes the first match, and several codes may share an id: QTY and QUANTITY both
// give 1608.
struct MonCode {
    const char* code;
    int id;
};

// FPVColumn codes; CN_NAME is resolved by language.
constexpr MonCode kMonCodes[] = {
    {"SYMBOL", 0},          {"NAME", 21},          {"L_PRICE", 3},         {"Initial_Qty", 1601},
    {"L/S", 1600},          {"QTY", 1608},         {"QUANTITY", 1608},     {"AVAILABLE_QTY", 1602},
    {"AVAILABLEQTY", 1602}, {"PendingOpenQty", 1603}, {"PendingCloseQty", 1604}, {"OpenQty", 1605},
    {"CloseQty", 1606},     {"Today_Qty", 1609},   {"Last_Qty", 1610},     {"CUSTODIANQTY", 1649},
    {"INTERNALQTY", 1650},  {"AVG_PRICE", 115},    {"P/L", 607},           {"PrincipalType", 1607},
    {"EXCHANGE", 20},       {"LongQty", 16},       {"SHORT_QUANTITY", 19}, {"ShortQty", 19},
    {"Avg_Long", 1611},     {"Avg_Short", 1612},   {"Real_PL", 1613},      {"CURRENCY", 23},
    {"PClose", 31},         {"Contract_Size", 504}, {"Base_PL", 1614},     {"Base_RealPL", 1645},
    {"Unrealized_PL", 1646}, {"Total_PL", 1647},   {"Closing_Date", 1648}, {"OptionValue", 1651},
    {"PendNet", 1652},      {"PendLong", 1653},    {"PendShort", 1654},
};

// The header text for a column id. The alt text replaces the caption when FAltCaptions is on, and
// a null alt means the caption serves in both cases.
struct MonCaption {
    int id;
    const char* caption;
    const char* alt;
};

// An id without an entry here gets an empty caption, and SetLayoutData then drops it from saved
// layouts. A new column therefore needs a row here as well as a code in kMonCodes and a case in
// GetCellText.
constexpr MonCaption kMonCaptions[] = {
    {0, "Symbol", "Contract"},  {3, "Nominal", nullptr},          {16, "Long Qty", "Long qty"},
    {19, "Short Qty", "Short qty"}, {20, "Exchange", nullptr},    {21, "Name", nullptr},
    {23, "Currency", nullptr},  {31, "P Close", nullptr},         {36, "Name (Chi)", nullptr},
    {505, "Name (Chi)", nullptr}, {115, "Avg Price", nullptr},    {504, "Contract", "ContractSize"},
    {607, "P/L", nullptr},      {1600, "L/S", nullptr},           {1601, "Initial Qty", "Init Qty"},
    {1602, "Available Qty", "Available Qty"}, {1603, "Pending Open Qty", "Pending Open Qty"},
    {1604, "Pending Close Qty", "Pending Close Qty"}, {1605, "Open Qty", nullptr},
    {1606, "Close Qty", nullptr}, {1607, "Principal Type", nullptr}, {1608, "Qty", "Quantity"},
    {1609, "Today Qty", nullptr}, {1610, "Last Day Qty", nullptr}, {1611, "Avg Price(Long)", "Avg price(Long)"},
    {1612, "Avg Price(Short)", "Avg price(Short)"}, {1613, "Realized P/L", nullptr},
    {1614, "P/L(Base Ccy)", nullptr}, {1645, "Realized P/L(Base Ccy)", nullptr},
    {1646, "Unrealized P/L", nullptr}, {1647, "Total P/L", nullptr}, {1648, "Last Day for Open", nullptr},
    {1649, "Custodian Quantity", nullptr}, {1650, "Internal Quantity", nullptr},
    {1651, "Option Value", nullptr}, {1652, "Pending Net", nullptr}, {1653, "Pending Long", nullptr},
    {1654, "Pending Short", nullptr},
};

// Columns listed here are left-aligned as text; those not listed are right-aligned as figures. The
// result is turned into alignment 1 or 0 when a column is added.
bool monTextColumn(int id) {
    return id == 0 || id == 36 || id == 505 || id == 21 || id == 1600 || id == 1607 || id == 20 || id == 23 ||
           id == 1648;
}

// The text does more than fill cells: BuildCloseOrder reads quantities back from it after removing
// commas, so the format must stay readable as a number.
QString monQty(double v) {
    return TFormatter::FormatFloatAligned(v).trimmed();
}

// Quantities are doubles built from sums and differences, so a tiny remainder must count as
// nothing. With the default limit 0.0000005 is zero and 0.001 is not. The divisions below rely on
// this test to avoid a zero divisor.
bool monZero(double v, double eps = 1e-6) {
    return std::fabs(v) < eps;
}

}  // namespace

bool TKx2PositionMonFrm::IsMonitorEntitled() {
    return Entitled(QStringLiteral("NonNetOffPosition"));
}

// Builds the widgets and connects their signals but reads no settings and adds no columns; that
// waits for InitMonitor. The widgets have Qt parents, which own and delete them.
TKx2PositionMonFrm::TKx2PositionMonFrm(QWidget* owner) : TFrameKx2Base(owner) {
    setObjectName(QStringLiteral("Kx2PositionMonFrm"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FAcctInfoPnl = new QWidget(this);
    // OnColorUpdate uses this object name as the style sheet selector that limits the ground
    // colour to the panel. The name of the summary panel and of the info box serve the same way.
    FAcctInfoPnl->setObjectName(QStringLiteral("FAcctInfoPnl"));
    auto* bar = new QHBoxLayout(FAcctInfoPnl);
    bar->setContentsMargins(4, 4, 4, 4);
    FAcctLb = new QLabel(rt::moduleText(QStringLiteral("Account")), FAcctInfoPnl);
    FAccountEdit = new TAccountEdit(FAcctInfoPnl);
    FAccountEdit->setObjectName(QStringLiteral("FAccountEdit"));
    FAccountEdit->setFixedWidth(110);
    // Leaving the box, by Enter or by losing focus, is the point at which a typed account is
    // taken; typing alone changes nothing.
    FAccountEdit->OnExit = [this](QObject*) { AccountEditExit(); };
    // The box swallows Enter unless told to leave on it.
    FAccountEdit->ExitOnEnter = true;
    cbAcct = new QCheckBox(FAcctInfoPnl);
    cbAcct->setObjectName(QStringLiteral("cbAcct"));
    FAcctInfoMo = new QPlainTextEdit(FAcctInfoPnl);
    FAcctInfoMo->setObjectName(QStringLiteral("FAcctInfoMo"));
    FAcctInfoMo->setReadOnly(true);
    FAcctInfoMo->setFrameStyle(QFrame::NoFrame);
    FAcctInfoMo->setFixedHeight(48);
    auto button = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, FAcctInfoPnl);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    FExportPosBtn = button("FExportPosBtn", QStringLiteral("&Export Position"));
    FCloseBtn = button("FCloseBtn", QStringLiteral("&Close Position"));
    FCloseAllBtn = button("FCloseAllBtn", QStringLiteral("&Close All Position"));
    BtnOff = button("BtnOff", QStringLiteral("OFF"));
    BtnOff->setToolTip(QStringLiteral("Aggregated OFF"));
    BtnON = button("BtnON", QStringLiteral("ON"));
    BtnON->setToolTip(QStringLiteral("Aggregated ON"));
    // Both stay hidden until UpdateAggregationMenu finds a master account that may be aggregated,
    // and then it shows one of them.
    BtnOff->hide();
    BtnON->hide();
    bar->addWidget(FAcctLb);
    bar->addWidget(FAccountEdit);
    bar->addWidget(cbAcct);
    bar->addWidget(BtnOff);
    bar->addWidget(BtnON);
    bar->addWidget(FAcctInfoMo, 1);
    bar->addWidget(FExportPosBtn);
    bar->addWidget(FCloseBtn);
    bar->addWidget(FCloseAllBtn);
    layout->addWidget(FAcctInfoPnl);
    FPositionGrid = new rt::TStringGrid(this);
    FPositionGrid->setObjectName(QStringLiteral("FPositionGrid"));
    // A figure that grows past its column (a new total, a larger font) widens it.
    FPositionGrid->OnTextOverflow = [g = FPositionGrid] { g->WidenColsToTexts(0, g->RowCount() - 1); };
    // Row 0 is the header, and one body row stays even when there are no positions. That is why
    // the code resets the row count to 2 and not to 1, and why a body row in the grid does not
    // prove that FRows has an entry.
    FPositionGrid->setRowCount(2);
    FPositionGrid->setFixedRows(1);
    FPositionGrid->setFixedCols(0);
    FPositionGrid->setColSizing(true);
    FPositionGrid->setColMoving(true);
    QFont font(QStringLiteral("Courier New"), 8);
    font.setBold(true);
    FPositionGrid->setFont(font);
    // The summary strip below the grid, resized with the splitter between them.
    splSummary = new QSplitter(Qt::Vertical, this);
    splSummary->setObjectName(QStringLiteral("splSummary"));
    splSummary->setChildrenCollapsible(false);
    splSummary->setHandleWidth(4);
    FPositionGrid->setParent(splSummary);
    splSummary->addWidget(FPositionGrid);
    pnlSummary = new QWidget(splSummary);
    pnlSummary->setObjectName(QStringLiteral("pnlSummary"));
    pnlSummary->setMinimumHeight(30);
    auto* strip = new QVBoxLayout(pnlSummary);
    strip->setContentsMargins(4, 2, 4, 2);
    strip->setSpacing(0);
    pgcSummary = new rt::TOwnerDrawTabBar(pnlSummary);
    pgcSummary->setObjectName(QStringLiteral("pgcSummary"));
    pgcSummary->setButtonStyle(true);
    pgcSummary->setExpanding(false);
    pgcSummary->addTab(rt::moduleText(QStringLiteral("Account Summary")));
    pgcSummary->OnDrawTab = [this](QPainter& painter, int index, const QRect& rect, bool active) {
        DrawSummaryTab(painter, *pgcSummary, index, rect, active, coActiveTabColor, coTabColor, TitleFontColor);
    };
    strip->addWidget(pgcSummary, 0, Qt::AlignLeft);
    pnlDetailAcctSumInfo = new QWidget(pnlSummary);
    pnlDetailAcctSumInfo->setObjectName(QStringLiteral("pnlDetailAcctSumInfo"));
    auto* sum = new QHBoxLayout(pnlDetailAcctSumInfo);
    lblITL = new QLabel(rt::moduleText(QStringLiteral("Initial Trading Limit")), pnlDetailAcctSumInfo);
    mmoITL = new QLabel(QStringLiteral("0"), pnlDetailAcctSumInfo);
    mmoITL->setObjectName(QStringLiteral("mmoITL"));
    lblUTL = new QLabel(rt::moduleText(QStringLiteral("Unrealized Trading Limit")), pnlDetailAcctSumInfo);
    mmoUTL = new QLabel(QStringLiteral("0"), pnlDetailAcctSumInfo);
    mmoUTL->setObjectName(QStringLiteral("mmoUTL"));
    for (QLabel* l : {lblITL, mmoITL, lblUTL, mmoUTL})
        sum->addWidget(l);
    sum->addStretch(1);
    strip->addWidget(pnlDetailAcctSumInfo, 1);
    splSummary->addWidget(pnlSummary);
    // Extra height goes to the grid, while the summary strip keeps its height when the window
    // grows.
    splSummary->setStretchFactor(0, 1);
    splSummary->setStretchFactor(1, 0);
    // In proportion to the host's 600 pixels, so the strip opens about 93 pixels high.
    splSummary->setSizes({507, 93});
    layout->addWidget(splSummary, 1);

    FPopupMenu = new QMenu(this);
    FFontMenu = FPopupMenu->addAction(rt::moduleText(QStringLiteral("Font")), this, [this] { FFontMenuClick(); });
    FSearchSymbolMenu = FPopupMenu->addAction(rt::moduleText(QStringLiteral("Search Symbol")), this, [this] {
        TQuickSearch search(this);
        search.FCallbackMode = true;
        search.FSymbolMode = true;
        // SearchSymbol's result goes back through this callback, so the dialog learns whether a
        // symbol was found. The text is trimmed first because the match is on the whole symbol.
        search.OnSearch = [this](const QString& text) { return SearchSymbol(text.trimmed()); };
        search.SetCaptionText(QStringLiteral("Search Symbol"));
        search.exec();
    });
    FCloseAllMenu = FPopupMenu->addAction(rt::moduleText(QStringLiteral("Close All Position")), this, [this] { FCloseAllBtnClick(); });
    FAggregatedSubAcctMenu = FPopupMenu->addAction(rt::moduleText(QStringLiteral("Aggregated  Sub-account")), this,
                                                   [this] { FAggregatedSubAcctMenuClick(this); });
    FAggregatedSubAcctMenu->setCheckable(true);
    // Whether the entry applies depends on the account, so UpdateAggregationMenu decides on it
    // each time the account is set.
    FAggregatedSubAcctMenu->setVisible(false);
    FCustomColMenu = FPopupMenu->addAction(rt::moduleText(QStringLiteral("Customize Column")), this, [this] { ShowCustomColumnForm(); });
    FOptionsPayOff = FPopupMenu->addAction(rt::moduleText(QStringLiteral("Options Pay-Off")), this, [this] { FOptionsPayOffClick(); });

    connect(FCloseBtn, &QPushButton::clicked, this, [this] { FCloseBtnClick(); });
    connect(FCloseAllBtn, &QPushButton::clicked, this, [this] { FCloseAllBtnClick(); });
    // Both buttons run the same toggle. The visible one tells the present state and not the
    // action: OFF shows while FAggregated is false, and pressing it turns aggregation on.
    connect(BtnOff, &QPushButton::clicked, this, [this] { FAggregatedSubAcctMenuClick(this); });
    connect(BtnON, &QPushButton::clicked, this, [this] { FAggregatedSubAcctMenuClick(this); });
    // The clicked signal comes from the user's clicks and not from setChecked, so code that sets
    // the box must also enable or disable the account edit itself.
    connect(cbAcct, &QCheckBox::clicked, this, [this] {
        FAccountEdit->setEnabled(!cbAcct->isChecked());
        if (OnAccountLockClick)
            OnAccountLockClick(cbAcct);
    });
    connect(FExportPosBtn, &QPushButton::clicked, this, [this] {
        QStringList lines;
        AddTableCaption(lines, FAccount, LoginUser());
        ExportGridToHTMLTable(*FPositionGrid, lines);
        HTMLStringToBrowser(lines);
    });
    FPositionGrid->OnDblClick = [this](QPoint) { FPositionGridDblClick(); };
    // Remembers the pressed rows by key and not by row number, so that RefreshPositions can select
    // them again after rows were added, removed or sorted anew.
    FPositionGrid->OnMouseDown = [this](Qt::MouseButton b, Qt::KeyboardModifiers mods, QPoint pos, bool) {
        if (b == Qt::RightButton) {
            FPopupMenu->popup(FPositionGrid->mapToGlobal(pos));
            return;
        }
        // Grid row 1 is FRows[0], so a press on the header gives row 0 and is refused. The upper
        // bound also refuses the blank body row of an empty grid, which has no entry in FRows.
        const int row = FPositionGrid->MouseToCell(pos).y();
        if (FFilling || row < 1 || row - 1 >= FRows.size())
            return;
        // A plain press starts a new selection. Shift or Ctrl adds to the old one, but only when
        // closing is enabled, since the grid is set to multiple selection together with that
        // right.
        if (!FCloseEnabled || !(mods & (Qt::ShiftModifier | Qt::ControlModifier)))
            FSelectedKeys.clear();
        if (!FSelectedKeys.contains(FRows[row - 1].key))
            FSelectedKeys << FRows[row - 1].key;
    };
    // Repeats the grid's column move in FColumns, because cells are filled by position in that
    // list. Moving column 4 to 1 takes entry 4 out and puts it back at 1, and the former entries 1
    // to 3 each shift one to the right.
    FPositionGrid->OnColumnMoved = [this](int from, int to) {
        if (from < 0 || to < 0 || from >= FColumns.getCount() || to >= FColumns.getCount())
            return;
        // The entry and its key are read before the deletion, since afterwards the same index
        // means the next column.
        PColinfo moved = FColumns.getColInfo(from);
        const QString key = FColumns.keyAt(from);
        FColumns.deleteColInfo(from);
        FColumns.insertColInfo(to, key, moved);
        RefreshPositions();
    };
}

// The aggregation request sits in the shared portfolio list and account model, not in this widget,
// so a monitor that switched it on withdraws it when it goes.
TKx2PositionMonFrm::~TKx2PositionMonFrm() {
    if (FAggregated) {
        if (TPortfolioList* list = TPortfolioList::GetInstance())
            list->RequestSubAccountCalc(false);
        if (TAccountModel* model = TAccountModel::GetInstance())
            model->SetNeedAggregated(false);
    }
    // The listeners' QPointer turns null only later, in the base class destructor, so it gives no
    // protection while this body runs. Dropping the handles here does not leave that to the order
    // in which members are destroyed.
    m_handles.clear();
}

// Copies the settings into members once, so a later change has no effect unless a listener reads
// it again. RegisterListeners does so for the zero-row preference and the precision, and
// OnColorUpdate for the colours.
void TKx2PositionMonFrm::LoadSettings() {
    TUserConfigMgr& cfg = TUserConfigMgr::GetInstance();
    // The preference says to display zero rows while the member says to hide them, hence the
    // negation here and in the preference listener.
    FHideZeroRows = !PreferenceOn(QStringLiteral("DisplayZeroQty"));
    FZebraColorMode = cfg.GetIntValue(QStringLiteral("Preference"), QStringLiteral("ZebraColorMode"));
    SplitByAccountType = ClientAppOn(QStringLiteral("splitPositionByAcctType"));
    FNominalMode = cfg.GetIntValue(QStringLiteral("CLIENT APP"), QStringLiteral("PVNominalMode"));
    FPrecision = cfg.GetIntValue(QStringLiteral("Preference"), QStringLiteral("defaultprecision"));
    FCloseTodayMarkets = ClientApp(QStringLiteral("CloseTodayMarket")).split(u',', Qt::SkipEmptyParts);
    for (QString& m : FCloseTodayMarkets)
        m = m.trimmed();
    // SHFE belongs to the list whatever is configured: a setting of "A, B" gives A, B and SHFE,
    // and an empty setting gives SHFE alone. The entries are trimmed first, so " SHFE" is
    // recognised and not added twice. BuildCloseOrder consults this list.
    if (!FCloseTodayMarkets.contains(QStringLiteral("SHFE")))
        FCloseTodayMarkets << QStringLiteral("SHFE");
    FAvgPriceMode = cfg.GetIntValue(QStringLiteral("CLIENT APP"), QStringLiteral("PVAvgPriceMode"));
    FSymbolSort = ClientAppOn(QStringLiteral("PositionSymbolCompare"));
    FMktValByStatus = !ClientApp(QStringLiteral("DisableMktValBySymStatus")).startsWith(u'N', Qt::CaseInsensitive);
    FAltCaptions = ClientAppOn(QStringLiteral("ChangeUIA"));
    FAllowAggregation = ClientAppOn(QStringLiteral("PVAllowAggregatedSubAcct")) &&
                        TKx2ApplicationProfile::GetInstance().Mode != 1;
    // Must follow the reading of FAltCaptions, because GetColumnCaption chooses between the two
    // captions by that flag as the columns are built.
    SetColumns(ClientApp(QStringLiteral("FPVColumn")));
    const TKx2ApplicationProfile& profile = TKx2ApplicationProfile::GetInstance();
    // In this mode a login that is not a master login cannot change the account by hand.
    // SetAccount still works, as it writes the edit from code.
    if (profile.Mode == 1 && !profile.GetIsMasterLogin()) {
        FAccountEdit->setEnabled(false);
        cbAcct->setEnabled(false);
    }
}

// Returns the untranslated caption, or an empty string for an unknown id. WriteHeader translates
// it for display, while the column chooser matches columns by the untranslated text.
QString TKx2PositionMonFrm::GetColumnCaption(int id) const {
    for (const MonCaption& c : kMonCaptions)
        if (c.id == id)
            return QString::fromLatin1(FAltCaptions && c.alt ? c.alt : c.caption);
    return {};
}

// Builds the columns from a comma-separated list of codes, in the order given. Codes are trimmed
// and compared without case, and unknown ones are passed over: "SYMBOL, qty, FOO" yields ids 0 and
// 1608. The result also becomes the catalogue, which limits what the user can choose later.
void TKx2PositionMonFrm::SetColumns(const QString& codes) {
    // The code CN_NAME stands for one of two columns by language: setting 3 takes 505, which
    // GetCellText fills with the simplified Chinese name, and other values take 36, the
    // traditional one.
    const int chinese =
        TUserConfigMgr::GetInstance().GetIntValue(QStringLiteral("Preference"), QStringLiteral("Language")) == 3 ? 505 : 36;
    QList<int> ids;
    const QStringList listed = codes.split(u',', Qt::SkipEmptyParts);
    if (listed.isEmpty()) {
        // The columns used when no code is configured.
        ids = {0, chinese, 21, 3, 1601, 1600, 1608, 1602, 1603, 1604, 1605, 1606, 1609, 1610, 115, 607, 1607, 20};
    } else {
        for (const QString& raw : listed) {
            const QString code = raw.trimmed();
            if (code.compare(QLatin1String("CN_NAME"), Qt::CaseInsensitive) == 0) {
                ids << chinese;
                continue;
            }
            for (const MonCode& m : kMonCodes)
                if (code.compare(QLatin1String(m.code), Qt::CaseInsensitive) == 0) {
                    ids << m.id;
                    break;
                }
        }
    }
    FColumns.clear();
    for (int id : ids)
        FColumns.AddColumn(id, GetColumnCaption(id), monTextColumn(id) ? 1 : 0, 0, -1, csNormal);
    // The catalogue the chooser and the saved layouts pick from.
    FCatalogue.clear();
    // The catalogue is a copy of its own, so it keeps the full set when FColumns is later cut down
    // by the chooser or by a saved layout.
    FCatalogue.Assign(FColumns);
    WriteHeader();
}

// Makes the grid's columns match FColumns one for one and resets every width. It must run after
// each change of FColumns, and before saved widths are applied or cells are filled. At least one
// grid column remains even for an empty list.
void TKx2PositionMonFrm::WriteHeader() {
    FPositionGrid->setColCount(std::max(1, FColumns.getCount()));
    for (int i = 0; i < FColumns.getCount(); ++i) {
        FPositionGrid->setCells(i, 0, rt::moduleText(FColumns.getColInfo(i)->showLabel));
        FPositionGrid->setColAlignment(i, FColumns.getColInfo(i)->alignment == 1 ? rt::alLeft : rt::alRight);
    }
    // Each column at first as wide as its caption (saved widths, when a layout has them,
    // are applied after).
    for (int c = 0; c < FPositionGrid->ColCount(); ++c)
        FPositionGrid->setColWidths(c, FPositionGrid->ContentWidth(c));
}

// Returns where a column now stands, which changes as the user moves columns, so the result should
// not be kept. It is -1 when the column is not shown, and callers must expect that:
// BuildCloseOrder, for one, then treats the row as a net one.
int TKx2PositionMonFrm::ColumnIndex(int id) const {
    for (int i = 0; i < FColumns.getCount(); ++i)
        if (FColumns.getColInfo(i)->attr == id)
            return i;
    return -1;
}

// Call this once, after construction: every call adds another set of listeners to m_handles. The
// settings come first because they create the columns, and the font is applied next so that the
// rows and columns are measured with it.
void TKx2PositionMonFrm::InitMonitor(QObject* listenerKey) {
    LoadSettings();
    OnFontUpdate();
    // The order is only lent for the length of the call. FPositionGridDblClick owns it and frees
    // it on return, so a handler that needs it longer must copy it.
    OnCopyOrder = [](QObject* sender, TzubOrder* order) {
        if (TKx2EventMgr* hub = TKx2EventMgr::GetInstance())
            hub->DispatchCopyOrder(sender, order);
    };
    // Without an order service the callback reports false and nothing is placed.
    OnPlaceOrderList = [](const QList<TzubOrder*>& orders, void* sender, bool close) {
        TOrderActionControl* service = TOrderActionControl::GetInstance();
        return service && service->PlaceOrderList(orders, sender, close);
    };
    RegisterListeners(listenerKey ? listenerKey : this);
    SetCloseEnabled(Entitled(QStringLiteral("ORDClosePosition")));
    FOptionsPayOff->setVisible(Entitled(QStringLiteral("PayOff")));
    OnColorUpdate();
}

// The symbol is read from the grid cell, so the action does nothing when the symbol column is not
// shown or when no body row is current.
void TKx2PositionMonFrm::FOptionsPayOffClick() {
    const int col = ColumnIndex(0);
    if (col < 0 || FPositionGrid->Row() < 1)
        return;
    OpenOptionsPayOff(this, FAccount, FPositionGrid->Cells(col, FPositionGrid->Row()).trimmed());
}

// Each callback holds a QPointer and tests it first, so a notice that arrives after the monitor is
// gone does nothing. The returned handles are collected in m_handles and dropped in the
// destructor.
void TKx2PositionMonFrm::RegisterListeners(QObject* key) {
    QPointer<TKx2PositionMonFrm> self(this);
    auto model = [self](TObjectRef event, TObjectRef) {
        if (self)
            self->OnModelChange(event);
    };
    if (TPortfolioList* list = TPortfolioList::GetInstance())
        m_handles.push_back(list->RegisterPortfolioCallback(model, key));
    if (TAccountModel* accounts = TAccountModel::GetInstance())
        m_handles.push_back(accounts->Listen(model, key));
    if (TKx2EventMgr* hub = TKx2EventMgr::GetInstance())
        m_handles.push_back(hub->ListenChannel(kx2cid::ACCTPREFERENCE, [self](TObjectRef, TObjectRef) {
            if (!self)
                return;
            self->FHideZeroRows = !PreferenceOn(QStringLiteral("DisplayZeroQty"));
            self->RefreshAccount(self->FAccountEdit->text());
        }, key));
    // A new exchange rate changes the figures converted between the position's currency and the
    // base currency, so the whole account is redrawn.
    m_handles.push_back(TCurrencyProcessor::GetInstance().RegisterRatioCallback(key, [self](TCurrencyData*) {
        if (self && !self->FAccount.isEmpty())
            self->RefreshAccount(self->FAccount);
    }));
    if (TKx2EventMgr* hub = TKx2EventMgr::GetInstance()) {
        m_handles.push_back(hub->ListenChannel(kx2cid::COLORUPDATE, [self](TObjectRef, TObjectRef) {
            if (self)
                self->OnColorUpdate();
        }, key));
        m_handles.push_back(hub->ListenChannel(kx2cid::FONTUPDATE, [self](TObjectRef, TObjectRef) {
            if (self)
                self->OnFontUpdate();
        }, key));
        m_handles.push_back(hub->ListenChannel(kx2cid::DATAPRECISION, [self](TObjectRef, TObjectRef) {
            if (!self)
                return;
            const int precision = TUserConfigMgr::GetInstance().GetIntValue(QStringLiteral("Preference"),
                                                                            QStringLiteral("defaultprecision"));
            // Prices are formatted with FPrecision while the cells are written, so a new value
            // needs a redraw; an unchanged one is ignored to spare it.
            if (precision != self->FPrecision) {
                self->FPrecision = precision;
                self->RefreshAccount(self->FAccount);
            }
        }, key));
    }
    if (TRiskManModel* risk = TRiskManModel::GetInstance())
        m_handles.push_back(risk->RegisterAttributeCallback(key, [self](const TRiskManRecord* record) {
            if (self)
                self->OnRiskAttribute(record);
        }));
}

// Updates the closing dates in the cells already shown, without collecting the positions again.
// The two column indexes are -1 when their column is not shown.
void TKx2PositionMonFrm::OnRiskAttribute(const TRiskManRecord* record) {
    WriteClosingDate(*FPositionGrid, ColumnIndex(0), ColumnIndex(1648), record);
}

// An empty setting leaves the present font alone, which at first is the bold Courier New from the
// constructor.
void TKx2PositionMonFrm::OnFontUpdate() {
    const QString font = Preference(QStringLiteral("DataFont"));
    if (font.isEmpty())
        return;
    const QFont data = GetFontFromString(font);
    ApplyGridFont(&data);
}

void TKx2PositionMonFrm::OnColorUpdate() {
    InitializeColor();
    TUserConfigMgr& cfg = TUserConfigMgr::GetInstance();
    const QString scheme = cfg.GetStrValue(QStringLiteral("Preference"), QStringLiteral("Color"));
    // The scheme's name is the configuration section, and the present colour is passed as the
    // default for a scheme that lacks the key.
    FHighlightColor = cfg.GetColorValueDef(scheme, QStringLiteral("coSelectedBground"), FHighlightColor);
    FPrimaryRowColor = cfg.GetColorValueDef(scheme, QStringLiteral("coAlerterBground"), FPrimaryRowColor);
    FSecondaryRowColor = cfg.GetColorValueDef(scheme, QStringLiteral("SBColor"), FSecondaryRowColor);
    // A scheme without a panel colour of its own gives the panel its ground, as the other
    // position views take it: the light default under a dark scheme's light captions would
    // not read.
    FPanelColor = cfg.GetColorValueDef(scheme, QStringLiteral("coPosViewBground"),
                                       scheme.isEmpty() ? FPanelColor : BackColor);
    FPositionGrid->setSelectedColor(FHighlightColor);
    // The cells without a colour of their own (the symbol, the names) in the scheme's data
    // colour, on the scheme's rows, the titles on the scheme's title ground.
    FPositionGrid->setFontColor(DataColor);
    FPositionGrid->setFixedColor(TitleBackColor);
    // Below the last row too: a dark scheme's grid is not left white under its rows.
    FPositionGrid->setColor(GridBackColor);
    applyGridLines(FPositionGrid, scheme);
    // The ground of the panels themselves: a rule without a selector would reach every button
    // and box on them too, a dark ground under their own dark captions.
    for (QWidget* w : std::initializer_list<QWidget*>{FAcctInfoPnl, pnlSummary, FAcctInfoMo})
        w->setStyleSheet(QStringLiteral("#%1 { background-color: %2 }")
                             .arg(w->objectName(), rt::toQColor(FPanelColor).name()));
    for (QPushButton* b : FAcctInfoPnl->findChildren<QPushButton*>()) {
        applyBackColor(b, ButtonBackColor);
        applyFontColor(b, ButtonFontColor);
    }
    for (QWidget* w : {static_cast<QWidget*>(FAcctLb), static_cast<QWidget*>(cbAcct)})
        applyFontColor(w, LabelFontColor);
    ApplySplitterColor(splSummary, scheme);
    pgcSummary->update();
    ApplyRowColors();
}

// Bit 2 of the mode turns the stripes off: modes 2 and 3 give every row the grid's own ground,
// while modes 0 and 1 alternate, row 1 secondary and row 2 primary. It runs again after each fill
// because the number of rows may have changed.
void TKx2PositionMonFrm::ApplyRowColors() {
    for (int r = 1; r < FPositionGrid->RowCount(); ++r) {
        if (FZebraColorMode & 2)
            FPositionGrid->setRowColor(r, GridBackColor);
        else
            FPositionGrid->setRowColor(r, r % 2 ? FSecondaryRowColor : FPrimaryRowColor);
    }
}

// Tells whether news about an account concerns what is shown. That holds for the account itself
// and, while it is shown as an aggregated master, for its sub-accounts, whose figures are part of
// its sums. Without a portfolio list, only the account itself is accepted.
bool TKx2PositionMonFrm::AcceptsAccount(const QString& account) const {
    if (account == FAccount)
        return true;
    TPortfolioList* list = TPortfolioList::GetInstance();
    return IsAggregatedMaster() && list && list->IsSubAccountOf(account, FAccount, false);
}

void TKx2PositionMonFrm::OnModelChange(TObjectRef object) {
    if (!object)
        return;
    // Hidden (a tab behind another), the monitor draws nothing now and catches up when shown.
    if (!isVisible()) {
        // A flag is enough, however many changes arrive, since showEvent redraws everything once.
        // Attribute events are not remembered while hidden.
        if (object.as<TPortfolioClass>() || object.as<TAccount>())
            FMissedChange = true;
        return;
    }
    if (auto* portfolio = object.as<TPortfolioClass>()) {
        if (AcceptsAccount(portfolio->AccountID))
            RefreshPositions();
    } else if (auto* account = object.as<TAccount>()) {
        // A sub-account's change redraws the summary of the account shown, not its own, because an
        // aggregated master's limits may include those of its sub-accounts.
        if (AcceptsAccount(account->AccountID))
            ShowAccountSummary(FindAccount(FAccount));
    } else if (auto* values = object.as<TAttrObject>()) {
        // Another account's figures: the monitor keeps its account, and redraws only for a
        // sub-account of the aggregated master it shows.
        const QString id = values->getValue(10);
        if (!id.isEmpty() && id != FAccount) {
            FAccountEdit->setText(id);
            UpdateAggregationMenu(FAccount);
            RefreshAccount(FAccountEdit->text());
        }
    }
}

// The flag is cleared before the redraw, so a change reported from now on is not lost to a late
// reset. RefreshAccount is used instead of RefreshPositions because it also replays parked records
// for an aggregated master.
void TKx2PositionMonFrm::showEvent(QShowEvent* event) {
    TFrameKx2Base::showEvent(event);
    if (std::exchange(FMissedChange, false) && !FAccount.isEmpty())
        RefreshAccount(FAccount);
}

// Needs both the switch and a master account. With FAggregated on, an ordinary account is still
// shown with its own figures, and it can still be closed. The account is looked up on every call,
// so the answer follows a change of FAccount at once.
bool TKx2PositionMonFrm::IsAggregatedMaster() const {
    const TAccount* a = FindAccount(FAccount);
    return FAggregated && a && a->GetIsMasterAcct();
}

// Makes an account the one shown. An empty name is ignored; a repeated one skips the switch but is
// still redrawn, so the call also serves as a refresh.
void TKx2PositionMonFrm::SetAccount(const QString& account) {
    if (account.isEmpty())
        return;
    // The shown account is FAccount, whatever the edit holds: a selection may have written
    // the edit before the account was taken.
    if (FAccountEdit->text() != account)
        FAccountEdit->setText(account);
    if (FAccountEdit->text() != FAccount) {
        FPrevAccount = FAccount;
        FAccount = FAccountEdit->text();
        // The keys hold only a symbol and a side, so without this the same symbol would appear
        // selected in the next account.
        FSelectedKeys.clear();
    }
    // The hold under tag 4004 follows the shown master: going from master A to master B releases A
    // and holds B. Ordinary accounts are neither held nor released, which is why each side is
    // checked.
    if (FAggregated) {
        const TAccount* prev = FindAccount(FPrevAccount);
        if (prev && prev->GetIsMasterAcct())
            m_inUse.Release(4004, FPrevAccount);
        const TAccount* now = FindAccount(FAccount);
        if (now && now->GetIsMasterAcct())
            m_inUse.Hold(4004, FAccount);
    }
    UpdateAggregationMenu(account);
    RefreshAccount(account);
}

// Takes the typed account but does not redraw; that is left to OnAccountEntered. FPrevAccount is
// set here because a following SetAccount finds FAccount already equal and skips that step. With A
// shown and B typed, SetAccount(B) still finds A as the previous account and can release its hold.
void TKx2PositionMonFrm::AccountEditExit() {
    const QString typed = FAccountEdit->text().trimmed();
    if (typed.isEmpty() || typed == FAccount)
        return;
    FPrevAccount = FAccount;
    FAccount = typed;
    FSelectedKeys.clear();
    if (OnAccountEntered)
        OnAccountEntered(this, typed);
}

// A blank argument means the account shown. For a master account that may be aggregated one of the
// two buttons is visible, and otherwise neither is, so the toggle is offered just where it has a
// meaning.
void TKx2PositionMonFrm::UpdateAggregationMenu(const QString& account) {
    const TAccount* a = FindAccount(account.trimmed().isEmpty() ? FAccount : account);
    const bool visible = FAllowAggregation && a && a->GetIsMasterAcct();
    FAggregatedSubAcctMenu->setVisible(visible);
    FAggregatedSubAcctMenu->setChecked(FAggregated);
    BtnON->setVisible(visible && FAggregated);
    BtnOff->setVisible(visible && !FAggregated);
}

TPortfolioClass* TKx2PositionMonFrm::GetPortfolio(const QString& account) {
    return PortfolioOf(account);
}

// Ignores accounts that do not concern the view. When a sub-account is passed, the master in
// FAccount is redrawn, not the sub-account.
void TKx2PositionMonFrm::RefreshAccount(const QString& account) {
    if (!AcceptsAccount(account))
        return;
    // The parked records are replayed before the rows are collected, so that the sums already
    // include them.
    if (IsAggregatedMaster())
        if (TPortfolioList* list = TPortfolioList::GetInstance())
            list->ReplayParkedRecords(FAccount, true);
    GetPortfolio(FAccount);
    RefreshPositions();
}

// Redraws everything for FAccount: collect the rows, clear the old cells, fill, select again, then
// summary and sizes. The order matters, as filling reads FRows and the selection and the widths
// need the finished rows.
void TKx2PositionMonFrm::RefreshPositions() {
    TAccount* account = FindAccount(FAccount);
    // Leaves one blank body row. FRows is emptied as well, since it holds pointers to positions
    // and the mouse and close handlers look rows up in it.
    auto empty = [this] {
        for (int r = 1; r < FPositionGrid->RowCount(); ++r)
            FPositionGrid->clearRow(r);
        FPositionGrid->setRowCount(2);
        FRows.clear();
    };
    if (!account) {
        empty();
        if (!FAccount.isEmpty())
            zubLogMsg(QStringLiteral("PositionView print position failed, account %1 does not exits!").arg(FAccount),
                      zubLogInfo);
        return;
    }
    const QString cls = account->ClientClass.toUpper();
    // With the split on, this monitor lists accounts of class F or O and stays empty for others.
    // The class is compared in upper case.
    if (SplitByAccountType && cls != QLatin1String("F") && cls != QLatin1String("O")) {
        empty();
        return;
    }
    CollectRows(GetPortfolio(FAccount), account);
    // The hints are reset one by one because filling sets a hint for symbols starting with # but
    // removes none. A hint would otherwise stay on a row that now shows another symbol.
    for (int r = 1; r < FPositionGrid->RowCount(); ++r) {
        FPositionGrid->clearRow(r);
        for (int c = 0; c < FPositionGrid->ColCount(); ++c)
            FPositionGrid->setCellHint(c, r, QString());
    }
    FillGridRows();
    // Row numbers may have changed since the click, so the rows are found again by key. Without
    // the right to close there is one current row, so only the first remembered key is restored
    // and the others are forgotten.
    if (!FSelectedKeys.isEmpty() && !FRows.isEmpty()) {
        if (FCloseEnabled) {
            for (int i = 0; i < FRows.size(); ++i)
                FPositionGrid->setRowSelected(i + 1, FSelectedKeys.contains(FRows[i].key));
        } else {
            for (int i = 0; i < FRows.size(); ++i)
                if (FRows[i].key == FSelectedKeys.first()) {
                    FPositionGrid->SelectCell(0, i + 1);
                    FSelectedKeys = QStringList{FRows[i].key};
                    break;
                }
        }
    }
    ShowAccountSummary(account);
    if (FRowHeightPending)
        AdjustRowHeights(*FPositionGrid, ColumnIndex(0), FRowHeightPending);
    // Automatic fitting sets every column to its content and may also make it narrower. The other
    // branch is meant to keep the user's widths and enlarge a column where the text needs it.
    if (AutoFitColumns)
        for (int c = 0; c < FPositionGrid->ColCount(); ++c)
            FPositionGrid->setColWidths(c, FPositionGrid->ContentWidth(c));
    else
        WidenColumnsToContent(*FPositionGrid);
}

// Looks up the BOD record with the same key as the position. It is null when the list, the
// portfolio or the record is absent, and callers then count the initial holding as zero.
TPositionDataClass* TKx2PositionMonFrm::bodRow(TPositionDataClass* p) const {
    TPortfolioList* list = TPortfolioList::GetInstance();
    TPortfolioClass* portfolio = list ? list->GetPortfolio(FAccount) : nullptr;
    return portfolio ? portfolio->GetBODPosition(p->Key) : nullptr;
}

// The quantity now held on the row's side: initial plus opened minus closed. A long row with BOD
// 10, 5 opened, 3 closed and 2 closed as today's gives 10. A short row's quantity is positive too,
// so whoever needs a direction must apply the sign; a net row carries its own.
double TKx2PositionMonFrm::CalcRowQty(TPositionDataClass* p, bool aggregated, int kind) const {
    if (aggregated) {
        if (kind == rkLong)
            return p->SumBODQty + p->SumBuyOpenQty - p->SumSellCloseQty;
        if (kind == rkShort)
            return p->SumBODShortQty + p->SumSellOpenQty - p->SumBuyCloseQty;
        return p->GetSumNetQty();
    }
    if (kind == rkLong)
        return p->BODQty + p->BuyOpenQty - p->SellCloseQty - p->SellCloseTodayQty;
    if (kind == rkShort) {
        const TPositionDataClass* bod = bodRow(p);
        return (bod ? bod->ShortQty : 0) + p->SellOpenQty - p->BuyCloseQty - p->BuyCloseTodayQty;
    }
    return p->GetNetQty();
}

// Decides which rows exist. The entries point at position objects in the portfolio's list and do
// not own them, so FRows is rebuilt on every refresh and should not be kept beyond it.
void TKx2PositionMonFrm::CollectRows(TPortfolioClass* portfolio, TAccount* account) {
    FRows.clear();
    if (!portfolio)
        return;
    const bool agg = IsAggregatedMaster();
    // An aggregated master reads a list of its own, whose positions carry the Sum fields. The same
    // flag must therefore choose both the list and the fields.
    TPositionListClass* source = agg ? portfolio->GetMasterPositionList() : &portfolio->Positions;
    if (!source)
        return;
    for (int i = 0; i < source->Count(); ++i) {
        TPositionDataClass* p = source->At(i);
        if (!p || p->IsCurrency || p->GetProductType() == 11)
            continue;
        // Where the margin method does not apply, a position gets one net row. Where it does, it
        // is split into a long and a short row, each shown or hidden by its own figures.
        if (!IsPositionMarginMethodApplied(FAccount, p->GetExchange(), p->GetUnderlying(), p->GetProductType())) {
            bool zero;
            // A zero balance alone does not hide a row: after buying 5 and selling 5 the quantity
            // is 0, but the day's trades keep it visible. For role 9 the long and short sums are
            // tested apart, since 10 long in one sub-account and 10 short in another net to 0
            // although both are held.
            if (!agg)
                zero = monZero(p->Qty) && monZero(p->BODQty) && monZero(p->GetBuyQty()) && monZero(p->GetSellQty()) &&
                       monZero(p->CCOGSellQty);
            else
                zero = (account->RoleType == 9 ? monZero(p->SumLongQty) && monZero(p->SumShortPosQty) : monZero(p->SumQty)) &&
                       monZero(p->SumBODQty) && monZero(p->SumBuyQty) && monZero(p->SumSellQty);
            if (!(FHideZeroRows && zero))
                FRows.append({p, rkNet, p->Symbol + QStringLiteral("_N")});
            continue;
        }
        const TPositionDataClass* bod = agg ? nullptr : bodRow(p);
        const double initialLong = agg ? p->SumBODQty : p->BODQty;
        const double initialShort = agg ? p->SumBODShortQty : p->ShortQty;
        // Pending orders count as well, so a side with no holding still gets its row while an
        // order for it is waiting.
        const bool longZero = monZero(initialLong) && monZero(agg ? p->SumBuyOpenQty : p->BuyOpenQty) &&
                              monZero(agg ? p->SumSellCloseQty : p->SellCloseQty) &&
                              monZero(agg ? p->SumPendingBuyOpenQty : p->PendingBuyOpenQty) &&
                              monZero(agg ? p->SumPendingSellCloseQty : p->PendingSellCloseQty);
        const bool shortZero = monZero(initialShort) && monZero(agg ? p->SumSellOpenQty : p->SellOpenQty) &&
                               monZero(agg ? p->SumBuyCloseQty : p->BuyCloseQty) &&
                               monZero(agg ? p->SumPendingSellOpenQty : p->PendingSellOpenQty) &&
                               monZero(agg ? p->SumPendingBuyCloseQty : p->PendingBuyCloseQty);
        Q_UNUSED(bod);
        // The ending of two characters tells the rows of one symbol apart and makes the key by
        // which a selection survives a refresh. The sort below cuts off exactly two characters, so
        // all the endings must keep that length.
        if (!(FHideZeroRows && longZero))
            FRows.append({p, rkLong, p->Symbol + QStringLiteral("_L")});
        if (!(FHideZeroRows && shortZero))
            FRows.append({p, rkShort, p->Symbol + QStringLiteral("_S")});
    }
    auto symbolOf = [](const QString& key) { return key.left(key.size() - 2); };
    std::stable_sort(FRows.begin(), FRows.end(), [&](const Row& a, const Row& b) {
        // The endings take part in a comparison of whole keys: "A1_L" comes before "A_L" because
        // the digit sorts before the underscore. With FSymbolSort the bare symbols are compared
        // first, which puts A before A1, and the key settles the order of rows with the same
        // symbol, long before short.
        if (FSymbolSort) {
            const int c = symbolOf(a.key).compare(symbolOf(b.key), Qt::CaseInsensitive);
            return c != 0 ? c < 0 : a.key.compare(b.key, Qt::CaseInsensitive) < 0;
        }
        return a.key.compare(b.key, Qt::CaseInsensitive) < 0;
    });
}

// Writes a cell for every row of FRows and every column of FColumns. While the row count changes,
// FFilling keeps a mouse press from being recorded against rows that are not yet filled.
void TKx2PositionMonFrm::FillGridRows() {
    FFilling = true;
    FPositionGrid->setRowCount(FRows.isEmpty() ? 2 : int(FRows.size()) + 1);
    if (!FRows.isEmpty())
        FPositionGrid->setCells(0, 1, QString());
    FFilling = false;
    for (int i = 0; i < FRows.size(); ++i) {
        for (int c = 0; c < FColumns.getCount(); ++c) {
            const int id = FColumns.getColInfo(c)->attr;
            FPositionGrid->setCells(c, i + 1, GetCellText(FRows[i].position, FRows[i].kind, id));
            if (id == 0 && FRows[i].position->Symbol.startsWith(u'#'))
                FPositionGrid->setCellHint(c, i + 1, QStringLiteral("It is a special symbol unkown by ZUB system"));
        }
    }
    ApplyRowColors();
}

// The average price of all that was acquired on the row's side: the initial holding at its BOD
// price plus the day's opening trades. Without a portfolio or a quantity to divide by it returns
// 0.
double TKx2PositionMonFrm::GetAvgPrice(TPositionDataClass* p, int kind) {
    TPortfolioClass* portfolio = GetPortfolio(FAccount);
    if (!portfolio)
        return 0;
    const TPositionDataClass* bod = bodRow(p);
    // A BOD cost of 0 means the holding was valued at the previous close.
    auto cost = [&](double price) { return monZero(price) ? p->GetPrevClose() : price; };
    if (kind == rkLong) {
        // Closed quantities are not taken off, so closing part of a holding leaves its average as
        // it was. With 10 held at 100 and 10 more opened for 1100, the result is (1000 + 1100) /
        // 20 = 105.
        const double q = p->BODQty + p->BuyOpenQty;
        const double bodCost = bod ? cost(bod->AvgPrice) : 0;
        return monZero(q) ? 0 : (p->BODQty * bodCost + p->BuyOpenAmount) / q;
    }
    if (kind == rkShort) {
        const double initial = bod ? bod->ShortQty : 0;
        const double q = initial + p->SellOpenQty;
        const double bodCost = bod ? cost(bod->SPrice) : 0;
        return monZero(q) ? 0 : (initial * bodCost + p->SellOpenAmount) / q;
    }
    if (FAvgPriceMode == 2)
        return EngineAverageCost(portfolio, p);
    // Mode 1 values the initial net holding at the previous close. With a close of 50, 10 held and
    // 10 bought for 600, it gives (500 + 600) / 20 = 55. Modes other than 1 and 2 take the
    // portfolio's own cost price.
    if (FAvgPriceMode == 1) {
        const double bodNet = bod ? bod->GetNetQty() : 0;
        const double divisor = p->GetBuyQty() + bodNet;
        return monZero(divisor) ? 0 : (p->GetPrevClose() * bodNet + p->BuyAmount) / divisor;
    }
    return portfolio->GetAvgCostPrice(p->Key);
}

// Gives the text of one row for one column id, and an empty text for an unknown id.
// BuildCloseOrder also reads columns 1600, 1602 and 1608 through this method, so changing their
// text changes the orders that are built.
QString TKx2PositionMonFrm::GetCellText(TPositionDataClass* p, int kind, int id) {
    const bool agg = IsAggregatedMaster();
    const TAccount* account = FindAccount(FAccount);
    const bool net = kind == rkNet;
    TFormatter& f = TFormatter::GetInstance();
    auto price = [&](double v) { return f.FormatSymbolPrice(p->Symbol, FPrecision, v, false, -1, false).trimmed(); };
    auto amount = [&](double v, const QString& ccy) { return TFormatter::FormatNumber(2, true, v).trimmed() + ccy; };
    const bool isLong = kind == rkLong;
    // These figures are chosen by side and belong to long and short rows. For a net row they hold
    // the short side's values, so each case that uses them must first return for a net row.
    const double open = agg ? (isLong ? p->SumBuyOpenQty : p->SumSellOpenQty) : (isLong ? p->BuyOpenQty : p->SellOpenQty);
    const double close = agg ? (isLong ? p->SumSellCloseQty : p->SumBuyCloseQty) : (isLong ? p->SellCloseQty : p->BuyCloseQty);
    const double closeToday = agg ? 0 : (isLong ? p->SellCloseTodayQty : p->BuyCloseTodayQty);
    const double pendingOpen = agg ? (isLong ? p->SumPendingBuyOpenQty : p->SumPendingSellOpenQty)
                                   : (isLong ? p->PendingBuyOpenQty : p->PendingSellOpenQty);
    const double pendingClose = agg ? (isLong ? p->SumPendingSellCloseQty : p->SumPendingBuyCloseQty)
                                    : (isLong ? p->PendingSellCloseQty + p->PendingSellCloseTodayQty
                                              : p->PendingBuyCloseQty + p->PendingBuyCloseTodayQty);
    const TPositionDataClass* bod = agg ? nullptr : bodRow(p);
    const double initial = agg ? (isLong ? p->SumBODQty : p->SumBODShortQty) : (isLong ? p->BODQty : (bod ? bod->ShortQty : 0));
    const double rowQty = CalcRowQty(p, agg, kind);
    switch (id) {
    case 0: return p->Symbol;
    case 3: return f.FormatSymbolPriceAligned(p->Symbol, p->GetNominalPrice(), -1, true).trimmed();
    case 16: return net ? monQty(p->GetBuyQty()) : QString();
    case 19: return net ? monQty(p->GetSellQty()) : QString();
    case 20: return p->GetExchange();
    case 21: return p->GetSymbolName();
    case 23: return p->GetCurrency();
    case 31: return price(p->GetPrevClose());
    case 36: return p->GetTradChineseName();
    case 505: return p->GetSimpChineseName();
    // An aggregated master has no average here. A row without a quantity shows 0, although
    // GetAvgPrice could still give the price of a holding that is already closed.
    case 115:
        if (agg)
            return {};
        if (monZero(rowQty, 1e-7))
            return TFormatter::FormatNumber(FPrecision, true, 0).trimmed();
        return price(GetAvgPrice(p, kind));
    case 504: return monQty(p->GetContractSize());
    case 607:
    case 1614: {
        if (agg)
            return {};
        // The P&L engine's price, after its replay of the day's trades.
        TPortfolioClass* portfolio = GetPortfolio(FAccount);
        // If there is no shared engine, a temporary one serves this cell alone and is gone
        // afterwards.
        TPLFilterRule* engine = TPLFilterRule::GetInstance();
        TPLFilterRule local;
        if (!engine)
            engine = &local;
        double plPrice = 0;
        if (portfolio) {
            engine->CalcRealPL(portfolio, p);
            plPrice = engine->GetPLPrice(portfolio, p->Symbol);
        }
        const double avg = GetAvgPrice(p, kind);
        // Short quantities are positive, so the sign turns a falling price into a gain: price 90,
        // average 100, quantity 5 and contract size 10 give (90 - 100) * 5 * -1 * 10 = 500. A net
        // row's quantity already has its sign and is multiplied by 1.
        const double sign = kind == rkShort ? -1 : 1;
        const double pl = (plPrice - avg) * rowQty * sign * p->GetContractSize();
        if (id == 607)
            return amount(pl, p->GetCurrency());
        const double rate = TCurrencyProcessor::RateOf(p->GetCurrency());
        return amount(monZero(pl) ? pl : pl * rate, TCurrencyProcessor::BaseCurrency());
    }
    case 1600: return kind == rkLong ? QStringLiteral("Long") : kind == rkShort ? QStringLiteral("Short") : QString();
    case 1601:
        if (!net)
            return monQty(initial);
        if (!agg)
            return monQty(bod ? bod->Qty : 0);
        if (account && account->RoleType == 9) {
            // The long and the short holdings of the sub-accounts stay apart.
            const double positive = p->SumBODLong, negative = p->SumBODShort;
            return monZero(positive) && monZero(negative) ? QString() : monQty(positive) + u'/' + monQty(negative);
        }
        return monQty(p->SumBODQty);
    // What can still be closed: with 10 held and closing orders for 3 pending, 7 remain.
    // BuildCloseOrder takes its quantity from this text for long and short rows.
    case 1602: return net ? QString() : monQty(rowQty - pendingClose);
    case 1603: return net ? QString() : monQty(pendingOpen);
    case 1604: return net ? QString() : monQty(pendingClose);
    case 1605: return net ? QString() : monQty(open);
    case 1606: return net ? QString() : monQty(close + closeToday);
    case 1607: {
        if (net || !account)
            return {};
        const QString hedge = account->CustomerType.trimmed().toUpper();
        return hedge == QLatin1String("A")   ? QStringLiteral("Arbitrage")
               : hedge == QLatin1String("S") ? QStringLiteral("Speculation")
               : hedge == QLatin1String("G") ? QStringLiteral("Hedge")
                                             : QString();
    }
    case 1608:
        // The sub-accounts' long and short holdings are shown side by side, such as 10/4, because
        // one net figure would hide both. When both are zero the cell stays empty.
        if (agg && net && account && account->RoleType == 9) {
            const double positive = p->SumLongQty, negative = p->SumShortPosQty;
            return monZero(positive) && monZero(negative) ? QString() : monQty(positive) + u'/' + monQty(negative);
        }
        return monQty(rowQty);
    case 1609:
        if (net)
            return {};
        // SHFE closes today's holding by separate orders, so only those reduce it: 5 opened and 2
        // closed as today's leave 3. Elsewhere closing uses up the day's own openings first: 5
        // opened and 8 closed leave 0, not -3.
        if (p->GetExchange() == QLatin1String("SHFE"))
            return monQty(open - closeToday);
        return monQty(std::max(0.0, open - close));
    case 1610:
        if (net)
            return {};
        if (monZero(initial))
            return QStringLiteral("0");
        // The counterpart of the today column. On SHFE an ordinary close reduces the older holding
        // directly. Elsewhere only the closes beyond the day's openings do: initial 10, opened 5
        // and closed 8 leave 10 - 3 = 7, and together with today's 0 that makes the 7 now held.
        if (p->GetExchange() == QLatin1String("SHFE"))
            return monQty(initial - close);
        return monQty(initial - std::fabs(std::min(0.0, open - close)));
    case 1611:
        return net && !agg && !monZero(p->GetBuyQty()) ? price(p->BuyAmount / p->GetBuyQty()) : QString();
    case 1612:
        return net && !agg && !monZero(p->GetSellQty()) ? price(p->SellAmount / p->GetSellQty()) : QString();
    case 1649:
        if (!net)
            return {};
        return agg ? monQty(p->SumCCOGSellQty) : monQty(-p->CCOGSellQty);
    case 1650:
        if (!net)
            return {};
        return monQty(rowQty + (agg ? p->SumCCOGSellQty : p->CCOGSellQty));
    case 1613: case 1645: case 1646: case 1647: {
        if (!net || agg)
            return {};
        // These columns read what the shared engine has already calculated and start no
        // calculation. Without an engine, a portfolio or a row for the symbol the cell stays
        // empty.
        TPLFilterRule* engine = TPLFilterRule::GetInstance();
        TPLPortfolio* pl = engine ? engine->PLPortfolioList.Portfolios.Get(FAccount) : nullptr;
        const TPLPositionData* row = pl ? pl->Rows.Get(p->Symbol) : nullptr;
        if (!row)
            return {};
        // The unrealised part is what remains of the total after the realised part: with InitPL
        // 100, ExecPL 50 and RealPL 30 it is 120, and the total column adds up to 150 again.
        const double realised = row->RealPL, unrealised = row->InitPL + row->ExecPL - row->RealPL;
        if (id == 1645)
            return amount(realised, TCurrencyProcessor::BaseCurrency());
        const double value = id == 1613 ? realised : id == 1646 ? unrealised : realised + unrealised;
        // The engine's figures are in the base currency, so dividing by the rate gives the
        // position's own: 150 at a rate of 2 shows 75. A zero rate leaves the figure undivided.
        const double rate = TCurrencyProcessor::RateOf(p->GetCurrency());
        return amount(monZero(rate) ? value : value / rate, p->GetCurrency());
    }
    case 1648: return ClosingDateText(p->Symbol);
    case 1651: {
        if (!IsStockOption(p->Symbol))
            return {};
        if (!TradingStatusCounts(p->Symbol, FMktValByStatus))
            return {};
        double value = rowQty * p->GetNominalPrice() * p->GetContractSize();
        if (TPriceClass* item = p->GetPriceItem())
            value = item->ToBaseCurrency(value);
        return amount(value, TCurrencyProcessor::BaseCurrency());
    }
    case 1652: return monQty((agg ? p->SumPendingBuyQty : p->GetPendingBuyQty()) - (agg ? p->SumPendingSellQty : p->GetPendingSellQty()));
    case 1653: return monQty(agg ? p->SumPendingBuyQty : p->GetPendingBuyQty());
    case 1654: return monQty(agg ? p->SumPendingSellQty : p->GetPendingSellQty());
    default: return {};
    }
}

// Shows the limits below the grid and the client's details in the bar above. isHidden is true only
// for a panel that was hidden itself, so the text is still prepared while a parent widget is not
// visible.
void TKx2PositionMonFrm::ShowAccountSummary(TAccount* account) {
    if (!account || pnlSummary->isHidden())
        return;
    // An aggregated master shows the limits of the whole group: a cross-out master (role 10)
    // those of its "Master_" account when there is one, a non-cross-out master (role 9) its
    // own added to its sub-accounts'.
    double initial = account->BodTradeLimit, unrealized = account->TradeLimit;
    if (IsAggregatedMaster()) {
        account = FindAccount(FAccount);
        if (!account)
            return;
        initial = account->BodTradeLimit;
        unrealized = account->TradeLimit;
        TAccountModel* model = TAccountModel::GetInstance();
        // Role 10 takes the limits of the group account instead of its own and keeps its own when
        // that account does not exist.
        if (account->RoleType == 10) {
            if (const TAccount* group = FindAccount(QStringLiteral("Master_") + account->AccountID)) {
                initial = group->BodTradeLimit;
                unrealized = group->TradeLimit;
            }
        } else if (account->RoleType == 9 && model && model->MasterSubAccounts) {
            // The master's own limits are the starting value: 100 with sub-accounts of 50 and 30
            // shows 180.
            if (const TRefList<TAccount>* subs = model->MasterSubAccounts->Get(account->AccountID))
                for (int i = 0; i < subs->Count(); ++i)
                    if (const TAccount* sub = subs->At(i)) {
                        initial += sub->BodTradeLimit;
                        unrealized += sub->TradeLimit;
                    }
        }
    }
    mmoITL->setText(TFormatter::FormatNumber(0, false, initial));
    mmoUTL->setText(TFormatter::FormatNumber(0, false, unrealized));
    QStringList lines = AccountNameAndPhoneLines(account);
    QString ids;
    // ClientFeature is the account's margining basis (1 net, 2 gross).
    if (account->ClientFeature == 2)
        ids = QStringLiteral("Gross Client");
    if (!account->NationalID.trimmed().isEmpty())
        ids += (ids.isEmpty() ? QString() : QStringLiteral("   ")) + QStringLiteral("National ID : ") +
               account->NationalID.trimmed();
    if (!account->Gender.trimmed().isEmpty())
        ids += (ids.isEmpty() ? QString() : QStringLiteral("   ")) + QStringLiteral("Gender : ") + account->Gender.trimmed();
    lines << ids;
    ShowAccountInfoLines(FAcctInfoMo, lines.join(QStringLiteral("\r\n")));
}

// Flips the aggregation mode, so a second call brings back the first state. It does nothing for an
// account that is not a master or where aggregation is not allowed.
void TKx2PositionMonFrm::RefreshAggregatedSubAccounts(QObject* sender) {
    const TAccount* a = FindAccount(FAccount);
    if (FAllowAggregation && a && a->GetIsMasterAcct())
        FAggregatedSubAcctMenuClick(sender);
}

// The shared list and model are told first, since the redraw below reads the sums they provide.
// The callbacks come last and so find the menu and the grid already in the new state.
void TKx2PositionMonFrm::FAggregatedSubAcctMenuClick(QObject* sender) {
    FAggregated = !FAggregated;
    if (TPortfolioList* list = TPortfolioList::GetInstance())
        list->RequestSubAccountCalc(FAggregated);
    if (TAccountModel* model = TAccountModel::GetInstance())
        model->SetNeedAggregated(FAggregated);
    const TAccount* a = FindAccount(FAccount);
    // Only a master shown with aggregation on is held. In all other cases the whole tag is
    // released, whichever account it was held for.
    if (FAggregated && a && a->GetIsMasterAcct())
        m_inUse.Hold(4004, FAccount);
    else
        m_inUse.ReleaseTag(4004);
    UpdateAggregationMenu(FAccount);
    RefreshAccount(FAccount);
    if (OnAggregationChange)
        OnAggregationChange(this);
    // A null sender marks a change made by code: the general callback still runs, but the one for
    // the user's own changes does not. The menu and the buttons pass this widget as the sender.
    if (sender && OnAggregationUserChange)
        OnAggregationUserChange(this);
}

// Multiple selection goes with the right to close, and RefreshPositions and the mouse handler both
// read FCloseEnabled to decide how many keys they keep.
void TKx2PositionMonFrm::SetCloseEnabled(bool on) {
    FCloseEnabled = on;
    FCloseBtn->setVisible(on);
    FCloseAllBtn->setVisible(on);
    FCloseAllMenu->setVisible(on);
    FPositionGrid->setMultiSelect(on);
}

QFont TKx2PositionMonFrm::GetGridFont() const {
    return FPositionGrid->font();
}

// A null pointer asks for the default, Courier New at size 8, which unlike the constructor's font
// is not bold.
void TKx2PositionMonFrm::ApplyGridFont(const QFont* font) {
    QFont chosen = font ? *font : QFont(QStringLiteral("Courier New"), 8);
    FPositionGrid->setFont(chosen);
    // The header follows the data font's style and size unless fonts are set apart.
    if (!ClientAppOn(QStringLiteral("CustomFont")))
        FPositionGrid->setFixedFont(chosen);
    // Fitting also sizes the header row to its captions in the header font.
    AdjustRowHeights(*FPositionGrid, ColumnIndex(0), FRowHeightPending);
    WidenColumnsToContent(*FPositionGrid);
}

// Cancelling the dialog leaves the grid as it was. OnFontChange reports the user's own choice; a
// font that comes from a layout or from the settings does not raise it.
void TKx2PositionMonFrm::FFontMenuClick() {
    QFont font = FPositionGrid->font();
    if (!KX2FontDialog(font, this))
        return;
    ApplyGridFont(&font);
    if (OnFontChange)
        OnFontChange(FPositionGrid->font());
}

// --- close orders ---

std::unique_ptr<TzubOrder> TKx2PositionMonFrm::BuildCloseOrder(int row) {
    // The argument is a grid row, so 0 is the header and row 1 is FRows[0]. Any row without an
    // entry gives null, which callers must check before they use the row.
    if (row < 1 || row - 1 >= FRows.size())
        return nullptr;
    const Row& r = FRows[row - 1];
    TPositionDataClass* p = r.position;
    // The order's price: the last price or the nominal price by setting.
    const double price = FNominalMode == 1 ? p->GetLastPrice() : p->GetNominalPrice();
    int openClose = 2;
    // For the listed exchanges the value becomes 4 while part of the day's opening is not yet
    // closed as today's: with 5 opened and 2 closed that way, 3 remain and 4 is chosen. With
    // nothing left, or on other exchanges, it stays 2.
    if (FCloseTodayMarkets.contains(p->GetExchange())) {
        if (r.kind == rkLong && p->BuyOpenQty - p->SellCloseTodayQty > 0)
            openClose = 4;
        if (r.kind == rkShort && p->SellOpenQty - p->BuyCloseTodayQty > 0)
            openClose = 4;
    }
    // The side and quantity follow the row's L/S text: without that column a row closes the
    // net quantity, on the side its sign gives.
    const QString kind = ColumnIndex(1600) >= 0 ? GetCellText(p, r.kind, 1600) : QString();
    const bool gross = kind == QLatin1String("Long") || kind == QLatin1String("Short");
    QString text = gross ? GetCellText(p, r.kind, 1602) : GetCellText(p, rkNet, 1608);
    bool ok = false;
    // The quantity comes from the displayed text without its thousands separators, cut to a whole
    // number: "1,250" gives 1250. Text that is not a number gives 0, and CloseRows sends no order
    // for that.
    const double value = text.remove(u',').trimmed().toDouble(&ok);
    const double q = ok ? std::trunc(value) : 0;
    // A long row gives side 1 and a short row 0. A net row goes by its sign: -5 gives side 0 with
    // quantity 5. On a long or short row a negative available quantity becomes 0 instead of
    // changing sides.
    const int side = gross ? (kind == QLatin1String("Long") ? 1 : 0) : (q > 0 ? 1 : 0);
    auto order = MakeCloseOrder(FAccount, p, side, gross ? std::max(0.0, q) : std::fabs(q), openClose, price);
    // The account's hedge type travels with the order; none leaves the tag out.
    if (const TAccount* account = FindAccount(FAccount)) {
        const QString hedge = account->CustomerType.trimmed().toUpper();
        order->origin = hedge == QLatin1String("A") ? 2 : hedge == QLatin1String("S") ? 1 : hedge == QLatin1String("G") ? 3 : 0;
    }
    return order;
}

// Builds one order for each row that can be closed and sends them together. Rows without an entry
// are passed over, so a selection that includes the blank body row does no harm.
void TKx2PositionMonFrm::CloseRows(const QList<int>& rows) {
    TPortfolioClass* portfolio = GetPortfolio(FAccount);
    if (!portfolio)
        return;
    std::vector<std::unique_ptr<TzubOrder>> orders;
    QStringList log;
    for (int row : rows) {
        if (row < 1 || row - 1 >= FRows.size())
            continue;
        TPositionDataClass* p = FRows[row - 1].position;
        const int type = p->GetProductType();
        // With CloseOnlyMode off, positions of types other than 2 and 3 are left out; with it on,
        // every type is taken.
        if (!CloseOnlyMode && type != 2 && type != 3)
            continue;
        auto order = BuildCloseOrder(row);
        if (!order)
            continue;
        // A row with nothing to close is noted in the log and gets no order. If no row yields an
        // order, the method returns before it logs or sends anything.
        if (order->qty > 0) {
            log << QStringLiteral("%1:%2:%3").arg(row).arg(p->Symbol).arg(order->side);
            orders.push_back(std::move(order));
        } else {
            log << QStringLiteral("%1:NegQty:%2").arg(row).arg(order->side);
        }
    }
    if (orders.empty())
        return;
    zubLogMsg(QStringLiteral("Position View: close position [%1].").arg(log.join(u',')), zubLogDump);
    // Without a callback the orders are not sent, and their unique pointers free them when the
    // method ends.
    if (OnPlaceOrderList)
        SendCloseOrders(orders, this, QStringLiteral("Position Mon"), OnPlaceOrderList);
}

// An aggregated row sums several accounts and cannot be closed as one position, so that state is
// refused before any row is looked at.
void TKx2PositionMonFrm::FCloseBtnClick() {
    if (IsAggregatedMaster()) {
        KX2MessageDlg(QStringLiteral("It is aggregate status and can not allow close position!"), rt::mtWarning, rt::mbOK, 0);
        return;
    }
    // With no rows selected, the current row is closed instead.
    QList<int> rows = FPositionGrid->Selection();
    if (rows.isEmpty() && FPositionGrid->Row() >= 1)
        rows << FPositionGrid->Row();
    if (rows.isEmpty() || FRows.isEmpty())
        return;
    // Confirmation is asked when the selection covers every body row: with 5 positions the grid
    // has 6 rows, so 5 selected rows ask and 4 do not. A single row is closed without asking, even
    // when it is the only one.
    if (rows.size() > 1 && rows.size() >= FPositionGrid->RowCount() - 1 &&
        !ConfirmCloseAll(this))
        return;
    CloseRows(rows);
}

void TKx2PositionMonFrm::FCloseAllBtnClick() {
    if (IsAggregatedMaster()) {
        KX2MessageDlg(QStringLiteral("It is aggregate status and can not allow close position!"), rt::mtWarning, rt::mbOK, 0);
        return;
    }
    if (FRows.isEmpty())
        return;
    if (!ConfirmCloseAll(this))
        return;
    // The mode is switched off for this run, so closing all takes only product types 2 and 3, and
    // is put back afterwards for the single close button.
    const bool saved = CloseOnlyMode;
    CloseOnlyMode = false;
    // The rows are counted from FRows and not from the grid, whose row count includes the header.
    QList<int> rows;
    for (int r = 1; r <= FRows.size(); ++r)
        rows << r;
    CloseRows(rows);
    CloseOnlyMode = saved;
}

void TKx2PositionMonFrm::FPositionGridDblClick() {
    QList<int> rows = FPositionGrid->Selection();
    const int row = rows.isEmpty() ? FPositionGrid->Row() : rows.first();
    if (ColumnIndex(0) < 0 || !OnCopyOrder)
        return;
    // The selection may be empty and the row number out of range. BuildCloseOrder returns null for
    // that, so its result must be checked before FRows is indexed below.
    auto order = BuildCloseOrder(row);
    if (!order)
        return;
    // The copied order carries the nominal price in every case, while BuildCloseOrder may have
    // taken the last price, depending on FNominalMode.
    order->price = FRows[row - 1].position->GetNominalPrice();
    OnCopyOrder(this, order.get());
}

// Matches the whole symbol without regard to case, not a part of it. The previous selection is
// dropped even when nothing is found.
bool TKx2PositionMonFrm::SearchSymbol(const QString& text) {
    FSelectedKeys.clear();
    FPositionGrid->clearSelection();
    bool found = false;
    for (int i = 0; i < FRows.size(); ++i)
        if (FRows[i].position->Symbol.compare(text, Qt::CaseInsensitive) == 0) {
            // One symbol can have a long and a short row, and multiple selection lets both be
            // marked. Their keys are remembered so that a refresh keeps them marked.
            FPositionGrid->setMultiSelect(true);
            FPositionGrid->setRowSelected(i + 1, true);
            FSelectedKeys << FRows[i].key;
            found = true;
        }
    return found;
}

// The file's ending decides the format flag: a path ending in .csv, in upper or lower case, passes
// false, and any other passes true. A failure is shown to the user and reported as false.
bool TKx2PositionMonFrm::ExportTo(const QString& path) {
    QString error;
    if (!ExportGrid(*FPositionGrid, path, !path.toLower().endsWith(QLatin1String(".csv")), &error)) {
        KX2MessageDlg(rt::moduleText(QStringLiteral("Export failed: %1")).arg(error), rt::mtError,
                      rt::mbOK, 0);
        return false;
    }
    return true;
}

// --- columns chosen by the user ---

void TKx2PositionMonFrm::ShowCustomColumnForm() {
    QStringList chosen, available;
    for (int i = 0; i < FColumns.getCount(); ++i)
        chosen << FColumns.getColInfo(i)->showLabel;
    // When as many columns are shown as the catalogue holds, none is left to offer. Otherwise the
    // chooser gets the catalogue's captions that are not shown now.
    if (FCatalogue.getCount() != FColumns.getCount())
        for (int i = 0; i < FCatalogue.getCount(); ++i)
            if (!chosen.contains(FCatalogue.getColInfo(i)->showLabel))
                available << FCatalogue.getColInfo(i)->showLabel;
    TCustomColForm form(QStringLiteral("Position Mon"));
    form.onCustomColumnEvent = [this](TCustomColumnFormInfo& result) { ApplyCustomColumns(result.ChosenColumns); };
    rt::TStringList a, c;
    for (const QString& text : std::as_const(available))
        a.Add(text);
    for (const QString& text : std::as_const(chosen))
        c.Add(text);
    form.Execute(a.CommaText(), c.CommaText());
}

// Takes the chosen captions in the user's order and looks each one up in the catalogue, so an
// unknown caption adds nothing. An empty result changes nothing.
void TKx2PositionMonFrm::ApplyCustomColumns(const QString& chosenCaptions) {
    if (chosenCaptions.isEmpty())
        return;
    rt::TStringList chosen;
    chosen.SetCommaText(chosenCaptions);
    QStringList captions;
    for (int i = 0; i < chosen.Count(); ++i)
        captions << chosen.Strings(i);
    const QString symbol = GetColumnCaption(0);
    // The symbol column is put back in front if the user removed it, since the pay-off action and
    // the double click do nothing without it.
    if (!captions.contains(symbol)) {
        captions.prepend(symbol);
        KX2MessageDlg(rt::moduleText(QStringLiteral("Can not miss the %1 column!")).arg(symbol),
                      rt::mtWarning, rt::mbOK, 0);
    }
    // The old rows go before the columns change, so that no figure is left standing under another
    // column's header until the refresh fills the grid.
    FPositionGrid->setRowCount(2);
    FPositionGrid->clearRow(1);
    FColumns.clear();
    for (const QString& caption : std::as_const(captions))
        for (int i = 0; i < FCatalogue.getCount(); ++i)
            if (FCatalogue.getColInfo(i)->showLabel == caption)
                FColumns.insertColInfo(FColumns.getCount(), FCatalogue.keyAt(i), FCatalogue.getColInfo(i));
    WriteHeader();
    if (!FAccount.isEmpty() && FAccountEdit->text().isEmpty())
        FAccountEdit->setText(FAccount);
    RefreshAccount(FAccount);
}

// --- layout data ---

QByteArray TKx2PositionMonFrm::GetLayoutData() {
    rt::TStringList pairs;
    pairs.SetValue(QStringLiteral("Font"), GetFontString(FPositionGrid->font(), DataColor));
    pairs.SetValue(QStringLiteral("ColList"), ColumnLayoutText(FColumns, *FPositionGrid));
    QString widths;
    // The widths are stored by position, so they belong to the column order saved under ColList
    // and must be read back together with it.
    colWidthToString(*FPositionGrid, widths);
    pairs.SetValue(QStringLiteral("ColWidths"), widths);
    pairs.SetValue(QStringLiteral("Colors"), QStringList{QString::number(DataColor), QString::number(FPrimaryRowColor),
                                                         QString::number(FSecondaryRowColor),
                                                         QString::number(FHighlightColor), QString::number(FPanelColor)}
                                                 .join(u','));
    LayoutData = GetBytes(pairs.CommaText());
    return LayoutData;
}

// Restores the font, then the columns, then the widths, and redraws at the end. InitMonitor must
// have run before, because only columns known to the catalogue are accepted.
void TKx2PositionMonFrm::SetLayoutData(const QByteArray& data) {
    TFrameKx2Base::SetLayoutData(data);
    rt::TStringList pairs;
    pairs.SetCommaText(GetString(data));
    const QString font = pairs.Values(QStringLiteral("Font"));
    if (!font.isEmpty()) {
        const QFont f = GetFontFromString(font);
        ApplyGridFont(&f);
    }
    const QString columns = pairs.Values(QStringLiteral("ColList"));
    // A layout without columns changes the font at most; the present columns and their widths
    // stay.
    if (columns.isEmpty())
        return;
    TcolList saved;
    saved.ReadObjectsFromString(columns);
    // Only columns of the catalogue come back, with today's captions.
    TcolList catalogue;
    catalogue.Assign(FCatalogue);
    QList<int> allowed;
    for (int i = 0; i < catalogue.getCount(); ++i)
        allowed << catalogue.getColInfo(i)->attr;
    FColumns.clear();
    for (int i = 0; i < saved.getCount(); ++i) {
        const int id = saved.getColInfo(i)->attr;
        // The two Chinese name columns count as one here: a layout saved with 36 is still accepted
        // when the catalogue now holds 505, and the saved id is the one shown.
        const bool chinese = (id == 36 || id == 505) && (allowed.contains(36) || allowed.contains(505));
        if ((allowed.contains(id) || chinese) && !GetColumnCaption(id).isEmpty())
            FColumns.AddColumn(id, GetColumnCaption(id), monTextColumn(id) ? 1 : 0, 0, -1, csNormal);
    }
    // If none of the saved columns is still allowed, the whole catalogue is shown instead of an
    // empty grid.
    if (FColumns.getCount() == 0)
        FColumns.Assign(catalogue);
    // Must come before the saved widths are read, because it sets the number of columns and resets
    // every width to its caption.
    WriteHeader();
    const QString widths = pairs.Values(QStringLiteral("ColWidths"));
    QString error;
    // Widths that cannot be read are only logged, and the rest of the layout still takes effect.
    if (!widths.isEmpty() && !colWidthFromString(*FPositionGrid, widths, error))
        zubLogMsg(QStringLiteral("Position Mon:") + error, zubLogInfo);
    RefreshAccount(FAccount);
}
