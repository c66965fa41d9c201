/*
 * Shows account profit and loss and positions in four tabs, each a grid over one record set of
 * TPLMonitorData, with panels of totals under the first two. Data owns the records and reports
 * changes through callbacks; the view turns records into text, sorts on header clicks and lays out
 * the totals. One number from 0 to 3 serves as tab index, grid index and record set, and column
 * ids tie the column lists to the cell formatting and sorting. CreateView builds the widgets, and
 * much of the rest returns early until it has run. Changes to a hidden tab mark its grid stale,
 * and the grid is filled when it is next shown. Column lists, widths and the data font are saved
 * and restored as one comma text, and the shown grid can be written out as an HTML report.
 */
#include "Kx2PLMonitorView.h"

#include "Account.h"
#include "NotLiveMark.h"
#include "AccountModel.h"
#include "AcctEdit.h"
#include "FennickSet.h"
#include "Formatter.h"
#include "KX2Dialogs.h"
#include "Kx2EventMgr.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2Utils.h"
#include "PLFilterRule.h"
#include "PortfolioClass.h"
#include "PortfolioList.h"
#include "UserConfigMgr.h"
#include "eButton.h"

#include "rtClock.h"
#include "rtFileDialog.h"
#include "rtLanguageModule.h"
#include "rtStringGrid.h"
#include "rtStringList.h"
#include "rtTabBar.h"
#include "rtUrlOpener.h"

#include <QEvent>
#include <QApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QSaveFile>
#include <QTabBar>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>

#include <bit>
#include <cmath>

namespace plmon {

TUserConfigMgr& config() {
    return TUserConfigMgr::GetInstance();
}

int pref(const char* key, int def) {
    return config().GetIntValue(QStringLiteral("Preference"), QString::fromLatin1(key), def);
}

// Registration is done by the constructor of a global object, so it happens during static
// initialisation. Each call of the lambda makes a bare view without an owner; its tabs and grids
// come later, in CreateView.
struct RegisterPLMonitor {
    RegisterPLMonitor() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            7, [] { return static_cast<TFrameKx2Base*>(new TKX2PLMonitorView); });
    }
} registerPLMonitor;

// Gives the "#rrggbb" form the report's HTML needs. Each part is padded to two hex digits: red
// 255, green 128, blue 0 becomes "#ff8000", where an unpadded zero would leave a five-digit
// colour.
QString colour(rt::TColor c) {
    const QColor q = rt::toQColor(c);
    return QStringLiteral("#%1%2%3")
        .arg(q.red(), 2, 16, QLatin1Char('0'))
        .arg(q.green(), 2, 16, QLatin1Char('0'))
        .arg(q.blue(), 2, 16, QLatin1Char('0'));
}

// The heights of the totals' panels under the account grids, as designed: a larger font
// makes them taller.
constexpr int kSummaryPanelHeight = 90;
constexpr int kDetailPanelHeight = 115;

// The order is that of the set numbers: buildTabs indexes this array by set, and the tab's index
// is later used as the set number again.
const char* kTabCaptions[] = {"Account Summary", "Account Detail", "Position Summary",
                              "Position Detail"};

}  // namespace plmon

// Sets no more than a name and a start size. Grids, labels and Data do not exist until CreateView,
// so methods reachable before then test m_built or Data.
TKX2PLMonitorView::TKX2PLMonitorView(QWidget* owner) : TFrameKx2Base(owner) {
    setObjectName(QStringLiteral("KX2PLMonitorView"));
    resize(986, 432);
}

TKX2PLMonitorView::~TKX2PLMonitorView() {
    // The event handles go before Data: the channel handlers capture this view and reach Data
    // through it, for instance when they refill a grid.
    m_hub.clear();
    Data.reset();
}

// Replaces Data and with it every callback set on the old one. The caller must follow with
// connectData and then Start, as both branches of CreateView do.
void TKX2PLMonitorView::makeData() {
    Data = std::make_unique<TPLMonitorData>(TPortfolioList::GetInstance(), TPLFilterRule::GetInstance(),
                                            TAccountModel::GetInstance(),
                                            TPLMonitorSettings::FromProfile());
    // The preference says what to display and the field what to hide, hence the negation:
    // DisplayZeroQty true gives HideZero false. The detail set starts from the same value but has
    // its own flag, which the check box changes alone.
    Data->HideZero = !plmon::config().GetBooleanValue(QStringLiteral("Preference"), QStringLiteral("DisplayZeroQty"));
    Data->DetailHideZero = Data->HideZero;
    Data->NameLanguage = plmon::config().GetStrValue(QStringLiteral("Preference"), QStringLiteral("SymbolNameLanguage"));
    // The language is passed as a function, so each call reads the current preference instead of
    // one fixed when Data was made.
    Data->Language = [] { return plmon::pref("Language", 1); };
}

// Needs the page control and the Update buttons to exist, because the callbacks use them without a
// test. It therefore runs after buildTabs on the first build.
void TKX2PLMonitorView::connectData() {
    Data->ActiveSet = [this] { return PageCtrlSummary->currentIndex(); };
    Data->OnRefill = [this](int set, int row) { RowsChanged(set, row); };
    Data->OnTotals = [this](int set) { UpdateTotals(set); };
    // The Account Detail button can be hidden from here but not shown: a call with true touches
    // sets 0, 2 and 3 and leaves set 1 as it is.
    Data->OnUpdateButtons = [this](bool visible) {
        for (int set : {0, 2, 3})
            btnUpdate[set]->setVisible(visible);
        if (!visible)
            btnUpdate[TPLMonitorData::AccountDetail]->setVisible(false);
    };
}

// The first call builds everything and later calls return the same view, after exchanging Data if
// the models it follows have been replaced. The build order matters: buildTabs reads Data for the
// check box and the column lists for the headers, and the class's own InitializeColor and
// InitializeFont walk the finished grids.
TKX2PLMonitorView* TKX2PLMonitorView::CreateView() {
    if (m_built) {
        // The prototype outlives a session of the program: opened in a later one (after a new
        // login), its rows follow that session's models, not the freed ones of the last.
        if (!Data || !Data->Follows(TPortfolioList::GetInstance(), TPLFilterRule::GetInstance(),
                                    TAccountModel::GetInstance())) {
            makeData();
            // Setting the box from code does not emit clicked, so cbHideQtyMouseUp is not run and
            // no refresh starts while Data is still without its callbacks.
            cbHideQty->setChecked(Data->DetailHideZero);
            FAcctEdit->clear();
            lblAccountName->clear();
            connectData();
            // All four grids are refilled at once, since they still show text from the records of
            // the replaced Data. Totals exist for sets 0 and 1, which is what the comparison with
            // AccountDetail selects.
            for (int set = 0; set < 4; ++set) {
                FillGrid(set);
                if (set <= TPLMonitorData::AccountDetail)
                    UpdateTotals(set);
            }
            Data->Start();
        }
        return this;
    }
    // Set before the build has finished, because the class's own InitializeColor and
    // InitializeFont return at once while it is false.
    m_built = true;
    // The qualified calls run the base class's versions, before any widget exists. The class's own
    // versions, which apply the colours and fonts to the widgets, follow once the tabs are built.
    TFrameKx2Base::InitializeColor();
    TFrameKx2Base::InitializeFont();
    makeData();
    for (int set = 0; set < 4; ++set)
        defaultColumns(set);
    buildTabs();
    connectData();
    // Has to come before InitializeColor, which ends by filling the grids and so formats cells
    // with these precisions.
    readPrecisions();
    InitializeColor();
    InitializeFont();
    // Without a hub the view still works, but it then does not hear of changed precisions,
    // preferences, colours or fonts.
    if (TKx2EventMgr* hub = TKx2EventMgr::GetInstance()) {
        m_hub.push_back(hub->ListenChannel(kx2cid::DATAPRECISION, [this](TObjectRef, TObjectRef) {
            readPrecisions();
            const int set = PageCtrlSummary->currentIndex();
            FillGrid(set);
            if (set <= TPLMonitorData::AccountDetail)
                UpdateTotals(set);
        }, this));
        // The box holds the opposite of the preference. As setChecked emits no clicked, Data
        // learns of the change through OnPreferenceChanged alone.
        m_hub.push_back(hub->ListenChannel(kx2cid::ACCTPREFERENCE, [this](TObjectRef, TObjectRef) {
            const bool display = plmon::config().GetBooleanValue(QStringLiteral("Preference"), QStringLiteral("DisplayZeroQty"));
            cbHideQty->setChecked(!display);
            Data->OnPreferenceChanged(display);
        }, this));
        m_hub.push_back(hub->ListenChannel(kx2cid::COLORUPDATE, [this](TObjectRef, TObjectRef) {
            TFrameKx2Base::InitializeColor();
            InitializeColor();
        }, this));
        m_hub.push_back(hub->ListenChannel(kx2cid::FONTUPDATE, [this](TObjectRef, TObjectRef) {
            TFrameKx2Base::InitializeFont();
            InitializeFont();
        }, this));
    }
    // Comes last, so that whatever Data reports from now on finds its callbacks, grids and labels
    // in place.
    Data->Start();
    return this;
}

// Keeps the formatting preferences in members so that CellText need not look them up for each
// cell. A changed preference shows only after this has run again and the grid has been refilled.
void TKX2PLMonitorView::readPrecisions() {
    m_amountPrecision = plmon::pref("AmountPrecision", 2);
    m_qtyPrecision = plmon::pref("QtyPrecision", 0);
    m_pricePrecision = plmon::pref("QuotedPricePrecision", 3);
    m_defaultPrecision = plmon::pref("defaultprecision", 3);
    m_avgPriceMode = plmon::pref("AvgPriceMode", 0);
}

// The ids given here are the contract with CellText, which picks the field by id, and with SortBy.
// Position in the list is free, as users can move columns, but an id must keep its meaning.
void TKX2PLMonitorView::defaultColumns(int set) {
    TcolList& c = m_cols[set];
    c.clear();
    // The alignment is stored as 1 for left and 0 for right. The width is a number of characters,
    // which fitColWidths uses for left-aligned columns; right-aligned ones are sized by a sample
    // figure instead.
    auto add = [&c](int id, const char* caption, bool left, int width) {
        c.AddColumn(id, rt::moduleText(QString::fromLatin1(caption)), left ? 1 : 0, width, -1,
                    csNormal);
    };
    switch (set) {
    case TPLMonitorData::AccountSummary:
        add(11, "Account", true, 10);
        add(12, "Total B.Value", false, 12);
        add(13, "Total S.Value", false, 12);
        add(14, "Total Net.Value", false, 15);
        add(15, "Total Mkt.Value", false, 15);
        add(16, "Total InitialPositionPL", false, 15);
        add(17, "Total ExecutionPL", false, 15);
        add(18, "Total RealizedPL", false, 15);
        add(19, "Total UnrealizedPL", false, 15);
        break;
    case TPLMonitorData::AccountDetail: {
        const char* captions[] = {"Symbol",  "Name",    "Initial",   "Current", "Prev.Closing Price",
                                  "Mkt Price", "B$",    "S$",        "Net$",    "Mkt Value",
                                  "Position PL", "Exec PL", "Real PL", "Unreal PL", "Avg B$",
                                  "Avg S$",  "Avg Net(S-B)", "Total B", "Total S", "Total Net",
                                  "Pend B",  "Pend S",  "Deposit",   "Withdraw", "Currency"};
        // A caption's place in the array makes its id: "Symbol" at 0 is 401, "Total B" at 17 is
        // 418 and "Currency" at 24 is 425. A caption inserted in the middle would shift every
        // later id away from the field CellText shows for it.
        for (int i = 0; i < 25; ++i)
            add(401 + i, captions[i], i < 2, i == 1 ? 30 : i == 4 ? 20 : 15);
        break;
    }
    case TPLMonitorData::PositionSummary:
        add(21, "Symbol", true, 15);
        add(22, "Name", true, 30);
        add(23, "Qty", false, 15);
        break;
    default:
        add(31, "Ref", true, 15);
        add(32, "Symbol", true, 10);
        add(33, "Account", true, 15);
        add(34, "Name", true, 30);
        add(35, "Qty", false, 15);
        break;
    }
}

// Makes the grid with its header and one empty row, the look of an empty set. It has no parent yet
// and gets one when buildTabs puts it in the page's layout.
rt::TStringGrid* TKX2PLMonitorView::makeGrid(int set) {
    auto* grid = new rt::TStringGrid;
    grid->setObjectName(QStringList{"AsGrid", "ADGrid", "PSGrid", "PDGrid"}[set]);
    grid->setFixedCols(0);
    grid->setFixedRows(1);
    grid->setRowCount(2);
    grid->setColSizing(true);
    grid->setColMoving(true);
    grid->OnMouseDown = [this, grid](Qt::MouseButton b, Qt::KeyboardModifiers, QPoint pos, bool) {
        GridMouseDown(grid, b, pos);
    };
    grid->OnMouseUp = [this, grid](Qt::MouseButton b, Qt::KeyboardModifiers, QPoint pos) {
        GridMouseUp(grid, b, pos);
    };
    grid->OnColumnMoved = [this, set](int from, int to) { ColumnMoved(set, from, to); };
    if (set == TPLMonitorData::AccountSummary)
        grid->OnDblClick = [this](QPoint) { AsGridDblClick(); };
    // The header and the last row get no line: in a grid of four rows, lines are drawn under rows
    // 1 and 2.
    grid->OnDrawCell = [this, grid](QPainter& painter, int col, int row, const QRect& rect) {
        // The dark and day schemes mark the rows with a line in the grid's back colour.
        if (row > 0 && row < grid->RowCount() - 1 && SchemeDrawsOwnGridLines(m_scheme)) {
            painter.setPen(rt::toQColor(GridBackColor));
            painter.drawLine(rect.bottomLeft(), rect.bottomRight());
        }
        Q_UNUSED(col);
    };
    // The grid must be stored before applyHeaders, which finds it through this array and does
    // nothing when the entry is null.
    m_grids[set] = grid;
    applyHeaders(set);
    return grid;
}

// Joins the two fonts that column widths depend on, for cells and for headers. The label font is
// left out, as it affects the totals and not the grids.
QString TKX2PLMonitorView::fontsKey() const {
    return DataFont.toString() + u'|' + TitleFont.toString();
}

// Columns are made wide enough for their caption and for the largest figure a trader meets
// (a total in hundreds of millions) until a saved desktop sizes them, so the first desktop
// saved keeps widths that show them whole.
void TKX2PLMonitorView::fitColWidths(int set) {
    rt::TStringGrid* grid = m_grids[set];
    const TcolList& c = m_cols[set];
    const QFontMetrics data(grid->font());
    // A column gets the larger of its caption and its content, plus four text insets. For a
    // left-aligned column of width 15 and an average character of 7 pixels the content counts as
    // 105. A stored width below 1 counts as one character.
    for (int i = 0; i < c.getCount(); ++i) {
        const PColinfo info = c.getColInfo(i);
        const QFont header = grid->CellFont(i, 0);
        const int figure = info->alignment == 1
                               ? data.averageCharWidth() * std::max(info->width, 1)
                               : grid->TextWidth(QStringLiteral("-999,999,999.99"));
        grid->setColWidths(i, std::max(grid->TextWidth(info->showLabel, &header), figure) +
                                  4 * rt::TStringGrid::kTextInset);
    }
}

// Brings the grid's column count, captions and alignments in line with the column list. An empty
// list still leaves one column. Widths and cell text are untouched, so callers that change the
// list also refill the grid.
void TKX2PLMonitorView::applyHeaders(int set) {
    rt::TStringGrid* grid = m_grids[set];
    if (!grid)
        return;
    const TcolList& c = m_cols[set];
    grid->setColCount(std::max(1, c.getCount()));
    for (int i = 0; i < c.getCount(); ++i) {
        const PColinfo info = c.getColInfo(i);
        grid->setCells(i, 0, info->showLabel);
        grid->setCellAlignment(i, 0, rt::alCenter);
        grid->setColAlignment(i, info->alignment == 1 ? rt::alLeft : rt::alRight);
        grid->setCellAlignment(i, 0, rt::alCenter);
    }
}

void TKX2PLMonitorView::buildTabs() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    PageCtrlSummary = new rt::TOwnerDrawTabWidget(this);
    PageCtrlSummary->setObjectName(QStringLiteral("PageCtrlSummary"));
    PageCtrlSummary->OwnerDrawTabBar()->setButtonStyle(true);
    PageCtrlSummary->OwnerDrawTabBar()->OnDrawTab = [this](QPainter& p, int index, const QRect& rect,
                                                           bool active) {
        p.fillRect(rect, rt::toQColor(active ? coActiveTabColor : coTabColor));
        p.setPen(rt::toQColor(TitleFontColor));
        p.setFont(PageCtrlSummary->tabBar()->font());
        p.drawText(rect.adjusted(4, 4, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                   PageCtrlSummary->tabText(index));
    };
    // The monitor takes what room its panel gives: the tabs' own content never makes the
    // panel grow when a desktop comes back.
    PageCtrlSummary->setMinimumSize(1, 1);
    // The figures come over the order link (positions) and the price link (market values).
    auto* notLive = new TNotLiveMark({TLinkState::OrderFeed, TLinkState::PriceFeed}, this);
    // When the links are back, the three sets with a batch start it again, while Account Detail is
    // redrawn from the records it holds. Each grid is filled at once as well, so it need not wait
    // for the batch to report.
    notLive->OnBack = [this] {
        if (!Data)
            return;
        for (int set = 0; set < 4; ++set) {
            if (set != TPLMonitorData::AccountDetail)
                Data->RestartBatch(set);
            FillGrid(set);
            if (set <= TPLMonitorData::AccountDetail)
                UpdateTotals(set);
        }
    };
    layout->addWidget(notLive);
    layout->addWidget(PageCtrlSummary);
    PopupMenu = new QMenu(this);
    QAction* font = PopupMenu->addAction(rt::moduleText(QStringLiteral("Font")));
    font->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    connect(font, &QAction::triggered, this, [this] { ChangeFontClick(); });
    QAction* print = PopupMenu->addAction(rt::moduleText(QStringLiteral("Print")));
    print->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    connect(print, &QAction::triggered, this, [this] { GridPrintClick(); });

    // Pages are added in set order, which is what makes the tab index usable as the set number
    // everywhere else.
    for (int set = 0; set < 4; ++set) {
        auto* page = new QWidget;
        auto* v = new QVBoxLayout(page);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(0);
        if (set == TPLMonitorData::AccountDetail) {
            auto* top = new QWidget;
            top->setFixedHeight(30);
            auto* label = new QLabel(rt::moduleText(QStringLiteral("Account")) + u':', top);
            label->setGeometry(5, 5, 70, 20);
            FAcctEdit = new TAccountEdit(top);
            FAcctEdit->setObjectName(QStringLiteral("FAcctEdit"));
            FAcctEdit->setGeometry(85, 4, 100, 22);
            FAcctEdit->ExitOnEnter = true;
            FAcctEdit->OnExit = [this](QObject*) { FAcctEditExit(); };
            lblAccountName = new QLabel(top);
            lblAccountName->setObjectName(QStringLiteral("lblAccountName"));
            lblAccountName->setGeometry(205, 5, 110, 20);
            cbHideQty = new Fennick::TColorCheckBox;
            cbHideQty->setObjectName(QStringLiteral("cbHideQty"));
            cbHideQty->setText(rt::moduleText(QStringLiteral("Hide Zero Qty")));
            cbHideQty->setFixedWidth(170);
            cbHideQty->setChecked(Data->DetailHideZero);
            // Connected to clicked and not to toggled, so that the user's click starts a refresh
            // while setChecked from CreateView or a preference change does not.
            connect(cbHideQty, &QCheckBox::clicked, this, [this] { cbHideQtyMouseUp(); });
            auto* h = new QHBoxLayout(top);
            // The label, account box and name are placed by hand and end at 205 + 110 = 315
            // pixels. The left margin of 330 keeps the laid-out check box clear of them.
            h->setContentsMargins(330, 0, 5, 0);
            h->addStretch();
            h->addWidget(cbHideQty);
            v->addWidget(top);
        }
        v->addWidget(makeGrid(set), 1);
        auto* bottom = new QWidget;
        bottom->setObjectName(QStringLiteral("BottomPanel%1").arg(set));
        auto* h = new QHBoxLayout(bottom);
        h->setContentsMargins(0, 0, 0, 0);
        // This holder has no layout of its own: layoutLabels sets the geometry of each caption and
        // value in it.
        auto* labels = new QWidget;
        // A page the window makes shorter than its totals cuts their last rows.
        page->installEventFilter(this);
        h->addWidget(labels, 1);
        auto* right = new QWidget;
        right->setFixedWidth(90);
        auto* rv = new QVBoxLayout(right);
        rv->setContentsMargins(5, 5, 5, 5);
        btnUpdate[set] = new Fennick::TeButton;
        btnUpdate[set]->setObjectName(QStringLiteral("btnUpdate%1").arg(set));
        btnUpdate[set]->setText(rt::moduleText(QStringLiteral("Update")));
        connect(btnUpdate[set], &QPushButton::clicked, this, [this, set] { UpdateClick(set); });
        rv->addWidget(btnUpdate[set]);
        rv->addStretch();
        h->addWidget(right);
        if (set == TPLMonitorData::AccountSummary) {
            bottom->setFixedHeight(plmon::kSummaryPanelHeight);
            // The order must match the values array in UpdateTotals, which fills the labels by
            // position. The first four go to the left column and the rest to the right one.
            for (const char* c : {"Overall B.Value", "Overall S.Value", "Overall InitialPositionPL",
                                  "Overall ExecutionPL", "Overall Net.Value", "Overall Mkt.Value",
                                  "Overall UnrealizedPL", "Overall RealizedPL"}) {
                SummaryCaptions << new QLabel(rt::moduleText(QString::fromLatin1(c)) + u':', labels);
                SummaryValues << new QLabel(labels);
                SummaryValues.back()->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            }
        } else if (set == TPLMonitorData::AccountDetail) {
            bottom->setFixedHeight(plmon::kDetailPanelHeight);
            // Here too the order is that of the array in UpdateTotals. Four captions go left and
            // five right, so "Total Mkt.Value" opens the right column.
            for (const char* c : {"Total B.Value", "Total Position PL", "Total Execution PL",
                                  "Total Cash Deposit", "Total Mkt.Value", "Total S.Value",
                                  "Total UnrealizedPL", "Total RealizedPL", "Total Cash Withdraw"}) {
                DetailCaptions << new QLabel(rt::moduleText(QString::fromLatin1(c)) + u':', labels);
                DetailValues << new QLabel(labels);
                DetailValues.back()->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            }
        } else {
            bottom->setFixedHeight(34);
        }
        for (int i = 0; i < SummaryValues.size(); ++i)
            SummaryValues[i]->setObjectName(QStringLiteral("lblSummaryValue%1").arg(i));
        for (int i = 0; i < DetailValues.size(); ++i)
            DetailValues[i]->setObjectName(QStringLiteral("lblDetailValue%1").arg(i));
        v->addWidget(bottom);
        // The captions the language modules hold come in the user's language.
        PageCtrlSummary->addTab(page, rt::moduleText(QString::fromLatin1(plmon::kTabCaptions[set])));
    }
    // Connected after all pages are in. Adding the first tab already changes the current index,
    // and pgc1Change would then run with the other grids not yet made.
    connect(PageCtrlSummary, &QTabWidget::currentChanged, this, [this](int i) { pgc1Change(i); });
}

// ---- cells ----------------------------------------------------------------------------------

QString TKX2PLMonitorView::CellText(int set, int row, int id) const {
    // The row counts records from 0, without the header. A row with no record gives an empty text,
    // and so do figures whose record flags them as not available, so that a missing value is not
    // read as zero.
    const TFormatter& f = TFormatter::GetInstance();
    switch (set) {
    case TPLMonitorData::AccountSummary: {
        const TAccountSummaryRecord* r = Data->Summary.At(row);
        if (!r)
            return {};
        if (id == 11)
            return r->AccountID;
        if (id == 15 && r->NoMarketValue)
            return {};
        return TFormatter::FormatNumber(m_amountPrecision, false, r->Number(id));
    }
    case TPLMonitorData::AccountDetail: {
        const TAccountDetailRecord* r = Data->Detail.At(row);
        if (!r)
            return {};
        if (id == 401)
            return r->Symbol;
        if (id == 402)
            return r->Name;
        if (id == 425)
            return r->Currency;
        // The ids fall into groups with their own precision: quantities here, prices in 405 and
        // 406, amounts and profit or loss in 407 to 414, average prices in 415 to 417.
        if (id == 403 || id == 404 || (id >= 418 && id <= 424))
            return f.FormatSymbolPrice(r->Symbol, m_qtyPrecision, r->Number(id), false, -1, false);
        if (id == 405 || id == 406)
            return f.FormatSymbolPrice(r->Symbol, m_pricePrecision, r->Number(id), false, -1, true);
        // The flag tests must stand before the amount formatting below, whose range 407 to 414
        // covers them all. Id 409 with NoAmount returns empty here, while 410 depends on
        // NoMarketValue instead.
        if (id >= 411 && id <= 414 && r->NoPL)
            return {};
        if (id >= 407 && id <= 409 && r->NoAmount)
            return {};
        if (id == 410 && r->NoMarketValue)
            return {};
        if (id >= 407 && id <= 414)
            return f.FormatSymbolPrice(r->Symbol, m_amountPrecision, r->Number(id), false, -1, false);
        // Of the three averages, 415 (Avg B$) alone passes true for the side argument; 416 and 417
        // pass false.
        if (id >= 415 && id <= 417)
            return f.FormatSymbolAvgPrice(r->Symbol, m_avgPriceMode, m_defaultPrecision, id == 415,
                                          r->Number(id), -1, true);
        return {};
    }
    case TPLMonitorData::PositionSummary: {
        const TPositionSummaryRecord* r = Data->PosSummary.At(row);
        if (!r)
            return {};
        if (id == 21)
            return r->Symbol;
        if (id == 22)
            return r->Name;
        return f.FormatSymbolPrice(r->Symbol, m_qtyPrecision, r->Quantity, false, -1, false);
    }
    default: {
        const TPositionDetailRecord* r = Data->PosDetail.At(row);
        if (!r)
            return {};
        switch (id) {
        case 31: return r->Reference;
        case 32: return r->Symbol;
        case 33: return r->AccountID;
        case 34: return r->AccountName;
        default: return f.FormatSymbolPrice(r->Symbol, m_qtyPrecision, r->Quantity, false, -1, false);
        }
    }
    }
}

// Hands out a grid that is up to date: a hidden tab's grid may have been left stale by
// RowsChanged, and is filled first.
rt::TStringGrid* TKX2PLMonitorView::Grid(int set) {
    FillIfStale(set);
    return m_grids[set];
}

// The portfolio list's pass runs every second and changes the rows of all four sets; filling
// the three hidden tabs' grids each time was most of the monitor's work at rest.
void TKX2PLMonitorView::RowsChanged(int set, int row) {
    // The flag stands for the whole set and the row number is dropped, so the later fill covers
    // every row, however many changes came in between.
    if (PageCtrlSummary && PageCtrlSummary->currentIndex() != set) {
        m_gridStale[set] = true;
        return;
    }
    FillGrid(set, row);
}

void TKX2PLMonitorView::FillIfStale(int set) {
    if (m_gridStale[set])
        FillGrid(set);
}

// Fills one row when the row number is valid and the grid already has the right number of rows,
// otherwise the whole grid. With 5 records and 6 grid rows, row 2 rewrites grid row 3. Once a
// sixth record exists the count no longer fits, and all rows are written.
void TKX2PLMonitorView::FillGrid(int set, int row) {
    rt::TStringGrid* grid = m_grids[set];
    if (!grid || !Data)
        return;
    const int count = set == 0   ? Data->Summary.Count()
                      : set == 1 ? Data->Detail.Count()
                      : set == 2 ? Data->PosSummary.Count()
                                 : Data->PosDetail.Count();
    const TcolList& c = m_cols[set];
    // Record r goes to grid row r + 1, below the header. A row past the last record is written as
    // blanks, which clears old text from the single row an empty set shows.
    auto fillRow = [&](int r) {
        for (int i = 0; i < c.getCount(); ++i)
            grid->setCells(i, r + 1, r < count ? CellText(set, r, c.getColInfo(i)->attr) : QString());
    };
    if (row >= 0 && row < count && grid->RowCount() == count + 1) {
        fillRow(row);
        return;
    }
    // Cleared before the early return below: a summary found unchanged is as current as one just
    // filled. The single-row path above leaves the flag alone, since other rows may still be old.
    m_gridStale[set] = false;
    // The portfolio list's pass asks for the account summary every second, mostly when no
    // figure of it moved: a fill from what it was last filled from is left out.
    std::optional<TSummaryFilled> from;
    // The comparison covers everything the fill depends on, row colours included, because
    // returning here also skips the colouring.
    if (set == TPLMonitorData::AccountSummary) {
        from = summaryFilledFrom(grid);
        if (from == m_summaryFilled)
            return;
    }
    // An empty set shows one empty row.
    const int rows = std::max(count, 1) + 1;
    if (grid->RowCount() != rows)
        grid->setRowCount(rows);
    for (int r = 0; r < rows - 1; ++r)
        fillRow(r);
    // Colours go by grid row, not by record, so the stripes stay regular after sorting. The first
    // row under the header takes the odd colour.
    for (int r = 1; r < rows; ++r) {
        const bool odd = r % 2 == 1;
        grid->setRowColor(r, odd ? m_oddColor : m_evenColor);
    }
    // The grid's text generation is read again after the fill, because writing the cells may have
    // moved it on. With the earlier value kept, the next comparison would fail and the fill would
    // be repeated for nothing.
    if (from) {
        from->generation = grid->TextGeneration();
        m_summaryFilled = std::move(from);
    }
}

// Collects what the summary grid's look depends on: column ids in order, accounts in row order,
// figures, precision, stripe colours and the grid's text generation. Anything CellText comes to
// use for this set must be added here, or its change would not reach the screen.
TKX2PLMonitorView::TSummaryFilled TKX2PLMonitorView::summaryFilledFrom(const rt::TStringGrid* grid) const {
    TSummaryFilled f;
    const TcolList& c = m_cols[TPLMonitorData::AccountSummary];
    for (int i = 0; i < c.getCount(); ++i)
        f.columns << c.getColInfo(i)->attr;
    for (int r = 0; r < Data->Summary.Count(); ++r) {
        const TAccountSummaryRecord* row = Data->Summary.At(r);
        f.accounts << row->AccountID;
        f.noMarketValue.push_back(row->NoMarketValue);
        // Figures are compared by their bits. A NaN then equals itself and does not force a fill
        // each time, which comparing doubles would do.
        for (const int id : f.columns)
            f.figures.push_back(std::bit_cast<quint64>(row->Number(id)));
    }
    f.precision = m_amountPrecision;
    f.odd = m_oddColor;
    f.even = m_evenColor;
    f.generation = grid->TextGeneration();
    return f;
}

// Writes the totals into the labels by position and lays them out again, as longer figures may
// need room. Sets 2 and 3 have no totals and pass through without effect.
void TKX2PLMonitorView::UpdateTotals(int set) {
    auto text = [this](double v) { return TFormatter::FormatNumber(m_amountPrecision, false, v); };
    if (set == TPLMonitorData::AccountSummary) {
        const auto t = Data->SummaryTotals();
        const double values[] = {t.buy, t.sell, t.init, t.exec, t.net, t.market, t.unreal, t.real};
        for (int i = 0; i < 8; ++i)
            SummaryValues[i]->setText(text(values[i]));
        layoutLabels(SummaryCaptions, SummaryValues, 4, 5, 5, plmon::kSummaryPanelHeight);
    } else if (set == TPLMonitorData::AccountDetail) {
        const auto t = Data->DetailTotals();
        const double values[] = {t.buy,  t.init, t.exec,   t.deposit, t.market,
                                 t.sell, t.unreal, t.real, t.withdraw};
        for (int i = 0; i < 9; ++i)
            DetailValues[i]->setText(text(values[i]));
        // The left column starts lower, at 25 against 5. With rows 15 high the step is 20, so the
        // first left row lines up with the second right row and "Total B.Value" stands beside
        // "Total S.Value".
        layoutLabels(DetailCaptions, DetailValues, 4, 25, 5, plmon::kDetailPanelHeight);
    }
}

// Places captions and values in two columns, the first split pairs on the left, and makes the
// panel tall enough for them. It is called with every update of the totals, so it stops early when
// nothing it measures has changed.
void TKX2PLMonitorView::layoutLabels(const QList<QLabel*>& captions, const QList<QLabel*>& values,
                                     int split, int firstTop, int secondTop, int height) {
    const double dpi = logicalDpiY() > 0 ? logicalDpiY() : 96;
    // Turns points into pixels: 9 points at 96 dpi give 12. A font set in pixels has no positive
    // point size, and its pixel size is used as it stands.
    auto pixelSize = [dpi](const QFont& font) {
        return int(std::lround(font.pointSizeF() > 0 ? font.pointSizeF() * dpi / 72 : font.pixelSize()));
    };
    // Counts one em for each character of the longest text plus one: 14 characters at 12 pixels
    // give 180, or 120 with a third taken off. The measured widths below then act as a floor.
    auto width = [&](const QList<QLabel*>& labels, int from, int to, const QFont& font, bool third) {
        int longest = 0;
        for (int i = from; i < to; ++i)
            longest = std::max(longest, int(labels[i]->text().size()));
        int w = pixelSize(font) * (longest + 1);
        // The proportional fonts draw well inside the em box the width is counted in.
        if (third)
            w -= w / 3;
        // A column is never narrower than its widest text, whatever the font.
        for (int i = from; i < to; ++i)
            w = std::max(w, labels[i]->fontMetrics().horizontalAdvance(labels[i]->text()) + 4);
        return w;
    };
    // Captions lose the third in English alone; in scripts whose characters fill the em box they
    // need the full width.
    const bool english = plmon::pref("Language", 1) == 1;
    const int n = captions.size();
    // Also protects the calls of captions.first() below, which need a list that is not empty.
    if (n == 0 || values.size() < n)
        return;
    // Records the resolution, language, positions, precision, texts and fonts that the layout is
    // computed from. A new input to the computation belongs here too, or a change in it would be
    // ignored by the early return.
    TLabelsLayout inputs;
    inputs.texts << QString::number(dpi) << QString::number(english) << QString::number(split)
                 << QString::number(firstTop) << QString::number(secondTop)
                 << QString::number(m_amountPrecision);
    inputs.fonts << LabelFont << DataFont;
    for (int i = 0; i < n; ++i) {
        inputs.texts << captions[i]->text() << values[i]->text();
        inputs.fonts << captions[i]->font() << values[i]->font();
    }
    // Keyed by the first caption label, so the summary and detail groups each keep their own
    // record and do not overwrite each other's.
    TLabelsLayout& laidOut = m_labelsLaidOut[captions.first()];
    if (laidOut == inputs)
        return;
    laidOut = std::move(inputs);
    const int c1 = width(captions, 0, split, LabelFont, english);
    const int c2 = width(captions, split, n, LabelFont, english);
    // A total takes the room of the widest figure its precision shows, not of today's: a busy
    // day's figure is drawn whole, and the columns stand still as the figures grow.
    const QString widest = TFormatter::WidestAmount(m_amountPrecision);
    int v1 = width(values, 0, split, DataFont, true), v2 = width(values, split, n, DataFont, true);
    for (int i = 0; i < n; ++i) {
        int& room = i < split ? v1 : v2;
        room = std::max(room, values[i]->fontMetrics().horizontalAdvance(widest) + 4);
    }
    // Each caption is 5 pixels from its value, and 85 pixels part the two columns. With c1 = 120,
    // v1 = 100 and c2 = 110, the values start at 130, the second captions at 315 and their values
    // at 430.
    const int x1 = 5, xv1 = c1 + 10, x2 = xv1 + v1 + 85, xv2 = x2 + c2 + 5;
    const int h = std::max({QFontMetrics(LabelFont).height(), QFontMetrics(DataFont).height(),
                            int(LabelFont.pointSize()) + 6});
    // Tracks the lowest label edge for the panel's height. For the detail totals with rows 20
    // high, the right column ends at 5 + 4 * 25 + 20 = 125, so the panel grows from 115 to 130;
    // with rows 15 high the end is 100 and 115 stays.
    int bottom = 0;
    for (int i = 0; i < n; ++i) {
        const bool first = i < split;
        const int top = (first ? firstTop : secondTop) + (first ? i : i - split) * (h + 5);
        captions[i]->setGeometry(first ? x1 : x2, top, first ? c1 : c2, h);
        values[i]->setGeometry(first ? xv1 : xv2, top, first ? v1 : v2, h);
        bottom = std::max(bottom, top + h);
    }
    // The panel under the grid holds every row of totals whole, in whatever font: a row it cut
    // off would show its figure's ground and no figure.
    if (QWidget* panel = captions.first()->parentWidget()->parentWidget())
        panel->setFixedHeight(std::max(height, bottom + 5));
    // Runs after the geometry and the panel height are set, since it judges each row by them.
    showWholeRows(captions, values);
}

// Hides a caption and its value together when the value does not fit whole. A row from 85 to 100
// in a holder 90 high disappears instead of being drawn cut.
void TKX2PLMonitorView::showWholeRows(const QList<QLabel*>& captions,
                                      const QList<QLabel*>& values) {
    for (qsizetype i = 0; i < captions.size() && i < values.size(); ++i) {
        // Whole within each panel that holds it, up to the view.
        bool whole = true;
        QRect at = values[i]->geometry();
        for (const QWidget* holder = values[i]->parentWidget(); holder && whole;
             holder = holder->parentWidget()) {
            whole = holder->rect().contains(at);
            if (holder == this)
                break;
            // Moves the rectangle into the next holder's coordinates. The test against the view
            // itself comes before the loop ends, so the view's own edge counts too.
            at.translate(holder->pos());
        }
        captions[i]->setVisible(whole);
        values[i]->setVisible(whole);
    }
}

// Finds out which totals a resized page holds by asking whether it contains the first value label.
// The lists can still be empty, as the filter is installed while the tabs are being built. The
// event is passed on, not consumed.
bool TKX2PLMonitorView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize && watched->isWidgetType()) {
        const auto* page = static_cast<QWidget*>(watched);
        if (!SummaryValues.isEmpty() && page->isAncestorOf(SummaryValues.first()))
            showWholeRows(SummaryCaptions, SummaryValues);
        else if (!DetailValues.isEmpty() && page->isAncestorOf(DetailValues.first()))
            showWholeRows(DetailCaptions, DetailValues);
    }
    return TFrameKx2Base::eventFilter(watched, event);
}

// ---- mouse, sorting, tabs -------------------------------------------------------------------

int TKX2PLMonitorView::PerGridMouseUp(rt::TStringGrid* grid, const QPoint& pos) const {
    // Gives the header column under the point, or -1 when the point is not on the header. Both
    // mouse handlers use it to recognise a header click.
    const QPoint cell = grid->MouseToCell(pos);
    if (cell.y() != 0 || cell.x() < 0 || pos.y() >= grid->RowHeights(0))
        return -1;
    return cell.x();
}

// Remembers where the press began, for GridMouseUp to tell a click from a drag and for
// AsGridDblClick to ignore the header. Every button is recorded, and the right one also opens the
// menu.
void TKX2PLMonitorView::GridMouseDown(rt::TStringGrid* grid, Qt::MouseButton button, QPoint pos) {
    m_downGrid = grid;
    m_downPos = pos;
    m_downCol = PerGridMouseUp(grid, pos);
    m_downOutsideHeader = pos.y() >= grid->RowHeights(0);
    if (button == Qt::RightButton)
        PopupMenu->popup(grid->mapToGlobal(pos));
}

// Sorts when press and release are a plain click on one header cell. A move of up to 10 pixels
// either way still counts, and 11 does not, so dragging a column to move or size it does not sort
// as well.
void TKX2PLMonitorView::GridMouseUp(rt::TStringGrid* grid, Qt::MouseButton button, QPoint pos) {
    if (button != Qt::LeftButton || grid != m_downGrid || m_downCol < 0)
        return;
    if (std::abs(pos.x() - m_downPos.x()) > 10 || std::abs(pos.y() - m_downPos.y()) > 10)
        return;
    if (PerGridMouseUp(grid, pos) != m_downCol)
        return;
    int set = 0;
    while (set < 4 && m_grids[set] != grid)
        ++set;
    const PColinfo info = m_cols[set].getColInfo(m_downCol);
    if (!info)
        return;
    // Sorts by the column's id and not its position, so it stays right after columns have been
    // moved.
    Data->SortBy(set, info->attr);
    FillGrid(set);
}

// Repeats in the column list the move the grid has made, because cells are filled by position in
// that list. Moving 0 to 2 in A B C D first leaves B C D and then gives B C A D, so the target
// index counts after the removal.
void TKX2PLMonitorView::ColumnMoved(int set, int from, int to) {
    TcolList& c = m_cols[set];
    if (from < 0 || from >= c.getCount() || to < 0 || to >= c.getCount())
        return;
    const QString key = c.keyAt(from);
    const PColinfo info = c.getColInfo(from);
    c.deleteColInfo(from);
    c.insertColInfo(to, key, info);
}

void TKX2PLMonitorView::AsGridDblClick() {
    // A double click on the header is left alone, going by where the last press began.
    if (Data->Summary.Count() == 0 || m_downOutsideHeader == false)
        return;
    const TAccountSummaryRecord* r = Data->Summary.At(m_grids[0]->Row() - 1);
    if (!r)
        return;
    // Switches the tab, then enters the account and applies it with a direct call, the same path
    // as leaving the account box by hand.
    PageCtrlSummary->setCurrentIndex(TPLMonitorData::AccountDetail);
    FAcctEdit->setText(r->AccountID);
    FAcctEditExit();
}

// Takes the typed account as the one shown in detail. An empty box clears the detail account and
// goes no further, and an id the model does not know leaves account and name as they were.
void TKX2PLMonitorView::FAcctEditExit() {
    const QString id = FAcctEdit->text().trimmed();
    if (id.isEmpty()) {
        Data->DetailAccount.clear();
        return;
    }
    TAccountModel* model = TAccountModel::GetInstance();
    TAccount* account = model ? model->GetAccount(id) : nullptr;
    if (!account)
        return;
    lblAccountName->setText(account->DisplayAcctName);
    Data->SetDetailAccount(id);
}

// Affects the detail set alone. Without a chosen account the flag is just stored, to apply to the
// next one.
void TKX2PLMonitorView::cbHideQtyMouseUp() {
    Data->DetailHideZero = cbHideQty->isChecked();
    if (!Data->DetailAccount.isEmpty())
        Data->RefreshAccountDetail(true);
}

// Account Detail is refreshed here and its totals written at once. The other sets restart their
// batch, and their rows arrive through the callbacks. Focus goes back to the grid in both cases.
void TKX2PLMonitorView::UpdateClick(int set) {
    if (set == TPLMonitorData::AccountDetail) {
        Data->RefreshAccountDetail(true);
        m_grids[set]->setFocus();
        UpdateTotals(set);
        return;
    }
    Data->RestartBatch(set);
    m_grids[set]->setFocus();
}

// The index can be negative when a tab widget has no pages. Account Detail is filled on showing
// only if it was marked stale; the other tabs are filled each time, and Data is told so through
// TabShown.
void TKX2PLMonitorView::pgc1Change(int index) {
    if (!Data || index < 0)
        return;
    FillIfStale(index);
    if (index != TPLMonitorData::AccountDetail) {
        FillGrid(index);
        Data->TabShown(index);
        if (index == TPLMonitorData::AccountSummary)
            UpdateTotals(index);
    }
    update();
}

// ---- fonts, colours -------------------------------------------------------------------------

void TKX2PLMonitorView::InitializeColor() {
    // Until the build is done there are no grids or labels to colour, and the loops below would
    // meet null pointers.
    if (!m_built)
        return;
    // The scheme's name is also the configuration section its colours are read from. A scheme
    // without stripe colours falls back to the grid's back colour for both, which gives plain
    // rows.
    m_scheme = plmon::config().GetStrValue(QStringLiteral("Preference"), QStringLiteral("Color"));
    m_selBack = plmon::config().GetColorValueDef(m_scheme, QStringLiteral("coSelectedBground"), rt::clHighlight);
    m_selFore = plmon::config().GetColorValueDef(m_scheme, QStringLiteral("coSelectedFground"), rt::clHighlightText);
    m_oddColor = plmon::config().GetColorValueDef(m_scheme, QStringLiteral("coAlerterBground"), GridBackColor);
    m_evenColor = plmon::config().GetColorValueDef(m_scheme, QStringLiteral("SBColor"), GridBackColor);
    applyBackColor(this, BackColor);
    // The tab pages draw their own ground, under the totals' captions.
    for (int i = 0; i < PageCtrlSummary->count(); ++i)
        applyBackColor(PageCtrlSummary->widget(i), BackColor);
    for (rt::TStringGrid* grid : m_grids) {
        grid->setColor(GridBackColor);
        grid->setFixedColor(TitleBackColor);
        grid->setFontColor(DataColor);
        grid->setSelectedCellColors(m_selBack, m_selFore);
    }
    for (QLabel* l : SummaryCaptions + DetailCaptions)
        applyFontColor(l, LabelFontColor);
    for (QLabel* l : SummaryValues + DetailValues)
        applyFontColor(l, DataColor);
    // The check box paints its own ground and caption: the system's face would stand under
    // a dark scheme's light caption.
    if (cbHideQty) {
        cbHideQty->SetColor(BackColor);
        cbHideQty->SetFontColor(LabelFontColor);
    }
    // The stripes are set by FillGrid, so new colours need a fill. For the summary they are part
    // of the comparison, and a change of colour alone is enough to redraw it.
    for (int set = 0; set < 4; ++set)
        FillGrid(set);
}

// Applies the three fonts to grids, labels and tabs. The totals come last, because their layout
// measures the labels in the fonts just set.
void TKX2PLMonitorView::InitializeFont() {
    if (!m_built)
        return;
    for (rt::TStringGrid* grid : m_grids) {
        grid->setFont(DataFont);
        grid->setFixedFont(TitleFont);
        grid->setDefaultRowHeight(QFontMetrics(DataFont).height() + 6);
    }
    // Widths fitted to the old fonts would cut the captions and figures of the new; the same
    // fonts again (a screen unlocked) keep the widths the desktop or the user gave.
    if (const QString fonts = fontsKey(); fonts != m_fittedFonts) {
        m_fittedFonts = fonts;
        for (int set = 0; set < 4; ++set)
            fitColWidths(set);
    }
    for (QLabel* l : SummaryCaptions + DetailCaptions)
        l->setFont(LabelFont);
    for (QLabel* l : SummaryValues + DetailValues)
        l->setFont(DataFont);
    // The tabs are drawn in the title font: they are sized in it too, so no caption is cut.
    PageCtrlSummary->tabBar()->setFont(TitleFont);
    UpdateTotals(TPLMonitorData::AccountSummary);
    UpdateTotals(TPLMonitorData::AccountDetail);
}

void TKX2PLMonitorView::ChangeFontClick() {
    // The dialog works on a copy, so cancelling leaves the data font unchanged. Column widths are
    // fitted again afterwards, replacing those the user had set.
    QFont font = DataFont;
    if (!KX2FontDialog(font, this))
        return;
    DataFont = font;
    for (rt::TStringGrid* grid : m_grids) {
        grid->setFont(DataFont);
        grid->setDefaultRowHeight(QFontMetrics(DataFont).height() + 6);
    }
    for (int set = 0; set < 4; ++set)
        fitColWidths(set);
    m_grids[PageCtrlSummary->currentIndex()]->update();
}

// ---- layout ---------------------------------------------------------------------------------

QByteArray TKX2PLMonitorView::GetLayoutData() {
    // A view not yet built has no grids to read, so it returns the stored layout unchanged.
    if (!m_built)
        return LayoutData;
    QStringList values;
    values << QStringLiteral("Font=") + DataFont.toString();
    const char* lists[] = {"AsColList", "AdColList", "PsColList", "PdColList"};
    const char* widths[] = {"AsColWidths", "AdColWidths", "PsColWidths", "pdColWidths"};
    for (int set = 0; set < 4; ++set) {
        // Each set saves its columns and its widths as separate items. Both are in displayed
        // order, since ColumnMoved keeps the list in step with the grid. Values such as the widths
        // contain commas themselves, so the items are joined by joinCommaText and not by hand.
        values << QString::fromLatin1(lists[set]) + u'=' + m_cols[set].WriteObjectsToString();
        QStringList w;
        for (int i = 0; i < m_grids[set]->ColCount(); ++i)
            w << QString::number(m_grids[set]->ColWidths(i));
        values << QString::fromLatin1(widths[set]) + u'=' + w.join(u',');
    }
    return GetBytes(rt::joinCommaText(values));
}

// Restores columns, widths and font from saved items, taking each part that can be read and
// keeping the present state for the others. Headers and columns come before the widths, whose
// number is checked against the column count.
void TKX2PLMonitorView::SetLayoutData(const QByteArray& data) {
    TFrameKx2Base::SetLayoutData(data);
    if (!m_built)
        return;
    // Names are matched without regard to case.
    QHash<QString, QString> values;
    for (const QString& item : rt::splitCommaText(GetString(data))) {
        const int eq = item.indexOf(u'=');
        // An item needs a name before its first "=", and anything after that sign belongs to the
        // value. Of two items with the same name the first counts.
        if (eq > 0 && !values.contains(item.left(eq).toLower()))
            values.insert(item.left(eq).toLower(), item.mid(eq + 1));
    }
    const char* lists[] = {"ascollist", "adcollist", "pscollist", "pdcollist"};
    const char* widths[] = {"ascolwidths", "adcolwidths", "pscolwidths", "pdcolwidths"};
    bool unsized[4] = {};
    for (int set = 0; set < 4; ++set) {
        const QString list = values.value(QString::fromLatin1(lists[set]));
        if (!list.isEmpty()) {
            // Read into a separate list first, so that a text giving no columns leaves the current
            // ones in place.
            TcolList read;
            read.ReadObjectsFromString(list);
            if (read.getCount() > 0) {
                m_cols[set].Assign(read);
                applyHeaders(set);
            }
        }
        const QString w = values.value(QString::fromLatin1(widths[set]));
        unsized[set] = w.isEmpty();
        if (!w.isEmpty()) {
            const QStringList items = w.split(u',');
            // Widths apply only when there is one for each column. An entry that is not a positive
            // number is passed over: "80,x,120" sizes the first and third columns and leaves the
            // second.
            if (items.size() == m_grids[set]->ColCount())
                for (int i = 0; i < items.size(); ++i)
                    if (const int px = items[i].trimmed().toInt(); px > 0)
                        m_grids[set]->setColWidths(i, px);
        }
    }
    const QString font = values.value(QStringLiteral("font"));
    QFont f;
    if (!font.isEmpty() && f.fromString(font)) {
        DataFont = f;
        for (rt::TStringGrid* grid : m_grids)
            grid->setFont(DataFont);
    }
    // Runs after the font has been restored, so sets without saved widths are fitted in the font
    // that will be shown. Saved widths are left as they are.
    for (int set = 0; set < 4; ++set) {
        applyHeaders(set);
        if (unsized[set])
            fitColWidths(set);
        FillGrid(set);
    }
    // Notes the present fonts as fitted, so that a later InitializeFont with the same ones does
    // not overwrite the restored widths.
    m_fittedFonts = fontsKey();
}

// ---- report ---------------------------------------------------------------------------------

QStringList TKX2PLMonitorView::ReportLines() const {
    // Builds the report from the current tab's grid text, so it has the columns, order and
    // formatting seen on screen, the one blank row of an empty set included.
    const int set = PageCtrlSummary->currentIndex();
    const rt::TStringGrid* grid = m_grids[set];
    const QString caption = PageCtrlSummary->tabText(set);
    const QString printTime = rt::Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // LoginUser gives a function that may be unset; it is tested before the call, and the name
    // stays empty without it.
    const QString user = TPortfolioClass::LoginUser() ? TPortfolioClass::LoginUser()() : QString();
    // Every text is escaped: names come from the market data and the accounts.
    auto esc = [](const QString& text) { return text.toHtmlEscaped(); };
    QStringList lines;
    int total = 0;
    for (int i = 0; i < grid->ColCount(); ++i)
        total += grid->ColWidths(i);
    lines << QStringLiteral("<html>")
          << QStringLiteral("<title>%1,%2</title>").arg(esc(caption), printTime)
          << QStringLiteral(" <style type=\"text/css\">")
          << QStringLiteral(".style1 {color: %1; font-weight: bold; }").arg(plmon::colour(rt::clBlack))
          << QStringLiteral(".style2 {font-family: \"%1\", Times, serif}").arg(esc(grid->font().family()))
          << QStringLiteral("</style>") << QStringLiteral("<body>")
          << QStringLiteral("<p><strong>Profit And Loss Monitor report</strong></p>")
          << QStringLiteral("<p><strong>Print Time</strong> :%1</p>").arg(printTime)
          << QStringLiteral("<p><strong>User</strong>:%1</p>").arg(esc(user))
          << QStringLiteral("<p><strong>%1</strong></p>").arg(esc(caption))
          << QStringLiteral("<table width = \"%1\" border=\"1\" cellspacing=\"0\" bordercolor=\"#333333\" "
                            "bgcolor=\"#FFFFFF\" style=\"border-collapse:collapse;\">")
                 .arg(total)
          << QStringLiteral("<tr bgcolor=\"%1\">").arg(plmon::colour(rt::clBtnFace));
    for (int i = 0; i < grid->ColCount(); ++i)
        lines << QStringLiteral("<td width=\"%1\" height=\"%2\"><div align=\"center\"><span "
                                "class=\"style1\">%3</span></td>")
                     .arg(grid->ColWidths(i))
                     .arg(grid->RowHeights(0))
                     .arg(esc(grid->Cells(i, 0)));
    lines << QStringLiteral(" </tr>");
    for (int r = 1; r < grid->RowCount(); ++r) {
        lines << QStringLiteral("<tr bgcolor=\"%1\">").arg(plmon::colour(rt::clWhite));
        for (int i = 0; i < grid->ColCount(); ++i) {
            const PColinfo info = m_cols[set].getColInfo(i);
            const QString align = !info || info->alignment == 1 ? QStringLiteral("<div align=\"left\">")
                                                                : QStringLiteral("<div align=\"right\">");
            // The numbers are put in first, and the two texts go together in the last call. A cell
            // text holding something like "%1" is therefore not taken for a place to fill.
            lines << QStringLiteral("<td width=\"%1\" height=\"%2\">%3<span class=\"style2\">%4</span></td>")
                         .arg(grid->ColWidths(i))
                         .arg(grid->RowHeights(r))
                         .arg(align, esc(grid->Cells(i, r)));
        }
        lines << QStringLiteral(" </tr>");
    }
    lines << QStringLiteral(" </table>") << QStringLiteral("</body>") << QStringLiteral("</html>");
    return lines;
}

// Saves the report where the user chooses and returns the path, or an empty string on cancel or
// failure. The lines are collected before the dialog opens, so the report shows the figures as
// they were at the click.
QString TKX2PLMonitorView::GridPrintClick() {
    const int set = PageCtrlSummary->currentIndex();
    const QStringList lines = ReportLines();
    rt::SaveDialogRequest request;
    request.parent = this;
    request.fileName = PageCtrlSummary->tabText(set) + u',' +
                       rt::Clock::now().toString(QStringLiteral("yyyyMMddHHmmss"));
    request.defaultExt = QStringLiteral("HTM");
    request.filter = QStringLiteral("htm (*.htm)|*.htm");
    const QString file = rt::PromptSaveFile(request);
    if (file.isEmpty())
        return {};
    // QSaveFile writes to a temporary file and puts it in place on commit, so a failed save leaves
    // an existing file of that name intact. Errors during the writes surface at commit, which is
    // why their results are not tested one by one.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly)) {
        KX2ShowMessage(rt::moduleText(QStringLiteral("The file cannot be written: %1")).arg(file));
        return {};
    }
    out.write(lines.join(QStringLiteral("\r\n")).toUtf8());
    out.write("\r\n");
    if (!out.commit()) {
        KX2ShowMessage(rt::moduleText(QStringLiteral("The file cannot be written: %1")).arg(file));
        return {};
    }
    // The written file itself is opened, never a command line; a failure is of no matter.
    rt::OpenUrl(QUrl::fromLocalFile(file).toString());
    return file;
}
