/*
 * Shows one account's profit and loss, position by position, in a grid with totals below, either
 * for today or against cost. Clone builds a ready frame: it reads the preferences, fills the view
 * list, registers the listeners and then takes the shared account. Account changes, view changes
 * and portfolio updates lead to ReloadPortfolio, which rebuilds the row records from the positions
 * and the engines' figures and writes them to the grid. Column ids, not grid positions, tie the
 * column table, the preferences, the saved layouts and the cells together.
 */
#include "Kx2PLCostView.h"

#include "Account.h"
#include "AccountModel.h"
#include "AcctEdit.h"
#include "CurrencyProcessor.h"
#include "Formatter.h"
#include "GlobalSelection.h"
#include "GlobeProfile.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2BaseSessionModel.h"
#include "Kx2EventMgr.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2OrderUtils.h"
#include "Kx2Utils.h"
#include "PLFilterRule.h"
#include "PortfolioList.h"
#include "ResourceMan.h"
#include "UserConfigMgr.h"
#include "colList.h"
#include "zubOrder.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubTrade.h"

#include "rtStringGrid.h"
#include "rtStringList.h"
#include "zubLog.h"
#include "KX2Dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

#include <cmath>
#include <functional>

namespace {

// One grid column. Saved layouts, defaultColumns, filterSaved and setCell all refer to a column by
// id, so an id must keep its meaning once used. The caption and hint are resource keys, translated
// when they are fetched.
struct PLColumn {
    int id;
    const char* key;
    const char* caption;
    const char* hint;
};
constexpr PLColumn kPLColumns[] = {
    {0, "Symbol", "Symbol", "Symbol"},
    {1, "Name", "Name", "Symbol Name"},
    {2, "BODPosition", "BOD Pos", "BOD Position"},
    {3, "PreviousClose", "Pre Close", "Previous Close"},
    {4, "MktPrice", "Mkt", "Market Price"},
    {5, "BuyPrice", "Buy", "Buy Price"},
    {6, "SellPrice", "Sell", "Sell Price"},
    {7, "BQty", "B Qty", "Buy Quantity"},
    {8, "SQty", "S Qty", "Sell Quantity"},
    {9, "TotalPosition", "Tot Pos", "Total Position"},
    {10, "TodayLong", "Day Buy", "Day Buy"},
    {11, "TodayShort", "Day Sell", "Day Sell"},
    {12, "TodayNet", "Today Net", "Today Net"},
    {13, "PosPL", "Pos PL", "Position PL"},
    {14, "ExecPL", "Exec PL", "Execute PL"},
    {15, "TotalPL", "Tot PL", "Total PL"},
    {16, "LSSide", "L/S", "L/S"},
    {17, "AvgPrice", "Avg Price", "Avg Price"},
    {18, "OpenQty", "Open Qty", "Open Qty"},
    {19, "CloseQty", "Close Qty", "Close Qty"},
};

TUserConfigMgr& plConfig() {
    return TUserConfigMgr::GetInstance();
}

// Just the first letter counts, in either case: "Yes" and "y" are on, "No" and an empty value are
// off.
bool plPreference(const QString& key) {
    return plConfig().GetStrValue(QStringLiteral("Preference"), key).startsWith(QLatin1Char('Y'), Qt::CaseInsensitive);
}

QString plText(const char* id) {
    return TResourceMan::GetInstance().GetResourceString(
        QString::fromLatin1(id), plConfig().GetIntValue(QStringLiteral("Preference"), QStringLiteral("Language")));
}

// Read once and kept for the run, so a later change of the setting does not move the menu item
// until the program is started again.
bool newCategoryStyleAtStart() {
    static const bool on = plConfig().GetBooleanValue(QStringLiteral("CLIENT APP"), QStringLiteral("NewCategoryStyle"));
    return on;
}

// A total of the bottom row: it asks the room of the widest figure its precision can show, in
// whatever font it is drawn, so a busy day's total is drawn whole and the row does not shift
// as the figures grow.
class TTotalLabel : public QLabel {
public:
    TTotalLabel(std::function<QString()> widest, QWidget* parent)
        : QLabel(parent), m_widest(std::move(widest)) {
        setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    QSize sizeHint() const override { return reserved(QLabel::sizeHint()); }
    QSize minimumSizeHint() const override { return reserved(QLabel::minimumSizeHint()); }

private:
    // The reserve is a lower limit; a wider hint from QLabel wins. A widest text of 60 pixels with
    // no margins asks for 64. The text is fetched anew at each call, so a changed precision counts
    // as soon as the layout asks again.
    QSize reserved(QSize size) const {
        const QMargins m = contentsMargins();
        const int room =
            fontMetrics().horizontalAdvance(m_widest()) + 2 * margin() + m.left() + m.right() + 4;
        size.setWidth(std::max(size.width(), room));
        return size;
    }
    std::function<QString()> m_widest;
};

// The static object registers the frame type under number 7 while the program loads; the frame
// itself is built when the registry calls the lambda.
struct RegisterPLCost {
    RegisterPLCost() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            7, [] { return static_cast<TFrameKx2Base*>(new TKx2PLCostFrm); });
    }
} registerPLCost;

}  // namespace

// Builds the widgets and wires their handlers. Preferences, listeners and the account are left to
// the steps in Clone, so a frame made by the constructor alone shows no data.
TKx2PLCostFrm::TKx2PLCostFrm(QWidget* owner) : TFrameKx2Base(owner) {
    setObjectName(QStringLiteral("Kx2PLCostFrm"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* top = new QFrame(this);
    top->setObjectName(QStringLiteral("Panel_Top"));
    top->setFixedHeight(33);
    auto* topRow = new QHBoxLayout(top);
    topRow->setContentsMargins(6, 2, 6, 2);
    ViewComboBox = new QComboBox(top);
    ViewComboBox->setObjectName(QStringLiteral("ViewComboBox"));
    ViewComboBox->setFixedWidth(108);
    lblAcct = new QLabel(QStringLiteral("Account"), top);
    lblAcct->setObjectName(QStringLiteral("lblAcct"));
    FAcctEdit = new TAccountEdit(top);
    FAcctEdit->setObjectName(QStringLiteral("FAcctEdit"));
    FAcctEdit->setFixedWidth(110);
    // Enter takes the typed account as leaving the box does.
    FAcctEdit->ExitOnEnter = true;
    FAcctEdit->OnExit = [this](QObject*) { FAcctEditExit(); };
    cbAcct = new QCheckBox(top);
    cbAcct->setObjectName(QStringLiteral("cbAcct"));
    lblAcctName = new QLabel(top);
    lblAcctName->setObjectName(QStringLiteral("lblAcctName"));
    topRow->addWidget(ViewComboBox);
    topRow->addWidget(lblAcct);
    topRow->addWidget(FAcctEdit);
    topRow->addWidget(cbAcct);
    topRow->addWidget(lblAcctName, 1);
    layout->addWidget(top);
    PLCostGrid = new rt::TStringGrid(this);
    PLCostGrid->setObjectName(QStringLiteral("PLCostGrid"));
    // A figure that grows past its column (a new total, a larger font) widens it.
    PLCostGrid->OnTextOverflow = [g = PLCostGrid] { g->WidenColsToTexts(0, g->RowCount() - 1); };
    // One header row and one data row is the smallest size used here; the empty states go back to
    // it.
    PLCostGrid->setRowCount(2);
    PLCostGrid->setFixedRows(1);
    PLCostGrid->setFixedCols(0);
    PLCostGrid->setColSizing(true);
    PLCostGrid->setColMoving(true);
    // More columns than a narrow window shows: the grid scrolls to them.
    PLCostGrid->setScrollBars(true);
    layout->addWidget(PLCostGrid, 1);
    auto* bottom = new QFrame(this);
    bottom->setObjectName(QStringLiteral("Panel_Bottom"));
    bottom->setFixedHeight(31);
    auto* bottomRow = new QHBoxLayout(bottom);
    // Creates a caption and its value label and stores them through the references. An amount
    // label asks for its widest text through the frame, so it follows AmountPrecision once
    // initializeFrame has read it.
    auto pair = [this, bottom, bottomRow](const QString& caption, QLabel*& captionLabel,
                                          QLabel*& value, bool amount) {
        captionLabel = new QLabel(caption, bottom);
        value = amount ? new TTotalLabel(
                             [this] { return TFormatter::WidestAmount(AmountPrecision); }, bottom)
                       : new QLabel(bottom);
        bottomRow->addWidget(captionLabel);
        bottomRow->addWidget(value);
    };
    QLabel *currCaption = nullptr, *totalCaption = nullptr;
    pair(QStringLiteral("Currency:"), currCaption, txtLbl_Curr, false);
    pair(QStringLiteral("Total PL:"), totalCaption, txtLbl_TotalPL, true);
    pair(QStringLiteral("Position PL:"), lbl_posPL, txtlbl_PosPL, true);
    pair(QStringLiteral("Execute PL:"), lbl_ExecPL, txtlbl_ExecPL, true);
    txtLbl_TotalPL->setObjectName(QStringLiteral("txtLbl_TotalPL"));
    txtlbl_PosPL->setObjectName(QStringLiteral("txtlbl_PosPL"));
    txtlbl_ExecPL->setObjectName(QStringLiteral("txtlbl_ExecPL"));
    bottomRow->addStretch(1);
    layout->addWidget(bottom);

    // activated fires for a choice by the user and not for setCurrentIndex, which is why InitialUI
    // and SetLayoutData call ViewComboBoxChange themselves.
    connect(ViewComboBox, qOverload<int>(&QComboBox::activated), this, [this] { ViewComboBoxChange(); });
    // clicked is not emitted by setChecked, so cbAcctClick can set the box without being called
    // again.
    connect(cbAcct, &QCheckBox::clicked, this, [this] { cbAcctClick(); });
    PLCostGrid->OnDblClick = [this](QPoint) { PLCostGridDblClick(); };
    PLCostGrid->OnColumnMoved = [this](int from, int to) { PLCostGridColMove(this, from, to); };
    // The selection is remembered by record key, since a reload rebuilds the rows and may put the
    // same position elsewhere. Row 0 is the header, so grid row 3 stands for record 2.
    PLCostGrid->OnSelectCell = [this](int, int row, bool&) {
        if (row >= 1 && row - 1 < int(m_rows.size()))
            m_selectedKey = m_rows[size_t(row - 1)]->Key;
    };

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    const auto item = [this](const char* name, const QString& caption, auto handler) {
        QAction* a = PopupMenu1->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    FontItem = item("FontItem", plText("Font..."), [this] { ChangeFontExecute(); });
    FontItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    // Together with addAction on the frame, this context makes Ctrl+F work while the focus is in
    // the frame or one of its children, and keeps two open frames from both claiming the key.
    FontItem->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(FontItem);
    PreferenceItem =
        item("PreferenceItem", plText("Preference..."), [this] { ChangePrferenceExecute(); });
    TradeDetailItem =
        item("TradeDetailItem", plText("Trade Detail"), [this] { ShowTradeDetailExecute(); });
    PLCostGrid->OnMouseDown = [this](Qt::MouseButton button, Qt::KeyboardModifiers, QPoint pos,
                                     bool) {
        if (button == Qt::RightButton)
            PopupMenu1->popup(PLCostGrid->mapToGlobal(pos));
    };
}

TKx2PLCostFrm::~TKx2PLCostFrm() {
    // Set before the handles are dropped: the listener callbacks test it, so one arriving during
    // destruction does nothing.
    m_destroying = true;
    m_handles.clear();
}

int TKx2PLCostFrm::GetFrameMenuItemIndex() const {
    return newCategoryStyleAtStart() ? 3 : 2;
}

// A menu reads a single & as the mark of a shortcut letter, so this caption doubles it; the window
// title uses its own key with one.
QString TKx2PLCostFrm::GetMenuCaption() const {
    return plText("P && L");
}

QString TKx2PLCostFrm::GetTitleCaption() const {
    const QString caption = plText("P & L");
    if (m_account.isEmpty())
        return caption;
    // An account without a record still gets its brackets: A1 gives the caption, three spaces and
    // "A1()".
    TAccountModel* model = TAccountModel::GetInstance();
    TAccount* account = model ? model->GetAccountInfo(m_account) : nullptr;
    return caption + QStringLiteral("   ") + m_account + u'(' + (account ? account->DisplayAcctName : QString()) + u')';
}

// A missing session counts as not entitled.
bool TKx2PLCostFrm::GetIsVisible() const {
    const TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    return session && session->CheckEntitlement(QStringLiteral("PnLvsCost"));
}

// Returns a fresh frame; this one's account and layout are not carried over. The order matters:
// initializeFrame reads the flags and engine lists that InitialUI needs for its columns, and the
// account comes last so that its rows load into a grid with columns, colours and font in place.
TFrameKx2Base* TKx2PLCostFrm::Clone() {
    auto* frame = new TKx2PLCostFrm;
    frame->initializeFrame();
    frame->InitialUI();
    frame->registerListeners();
    frame->OnSymbolSelect = [frame](QObject*, TzubOrder* order) {
        if (TKx2EventMgr* hub = TKx2EventMgr::GetInstance())
            hub->DispatchCopyOrder(frame, order);
    };
    frame->updateColor(nullptr, nullptr);
    // The grid takes its font the way a desktop loaded later gives it back (the header in the
    // title font, rows as high as the font asks), so the view looks the same after a lock or a
    // Load Desktop as when it opened.
    frame->setTextFont(frame->PLCostGrid->font());
    frame->setCurrentAcct(TGlobalSelection::GetInstance().getValue(10));
    return frame;
}

// An id that is not in the table leaves the text empty.
void TKx2PLCostFrm::getHintsStr(int columnId, QString& text) {
    text.clear();
    for (const PLColumn& c : kPLColumns)
        if (c.id == columnId)
            text = plText(c.hint);
}

QString TKx2PLCostFrm::getResourceStr(int columnId) const {
    for (const PLColumn& c : kPLColumns)
        if (c.id == columnId)
            return plText(c.caption);
    return {};
}

// Must run before the columns are chosen or a figure is formatted. The five PLTV and PLCV flags
// are read again by the PLCOSTUPDATE listener; that listener does not touch the precisions,
// m_gross or m_na.
void TKx2PLCostFrm::initializeFrame() {
    TUserConfigMgr& cfg = plConfig();
    OnPrecision = cfg.GetIntValue(QStringLiteral("Preference"), QStringLiteral("defaultprecision"), 3);
    QtyPrecision = cfg.GetIntValue(QStringLiteral("Preference"), QStringLiteral("QtyPrecision"));
    AmountPrecision = cfg.GetIntValue(QStringLiteral("Preference"), QStringLiteral("AmountPrecision"), 2);
    NotShowZeroDecimal = !plPreference(QStringLiteral("ShowZeroDecimal"));
    EnablePosSymbolCompare = cfg.GetBooleanValue(QStringLiteral("CLIENT APP"), QStringLiteral("PositionSymbolCompare"));
    PLTVShowName = plPreference(QStringLiteral("PLTVShowName"));
    PLTVDayTradeOnly = plPreference(QStringLiteral("PLTVDayTradeOnly"));
    PLTVBSBreakDown = plPreference(QStringLiteral("PLTVBSBreakDown"));
    PLCVShowName = plPreference(QStringLiteral("PLCVShowName"));
    PLCVBSBreakDown = plPreference(QStringLiteral("PLCVBSBreakDown"));
    // Needs both settings: method "1" and a NonNetOffMarket value that is not blank. It turns on
    // columns 16 to 19 and makes the totals use the margin figures.
    m_gross = cfg.GetStrValue(QStringLiteral("Preference"), QStringLiteral("PositionMarginMethod")) == QLatin1String("1") &&
              !cfg.GetStrValue(QStringLiteral("Preference"), QStringLiteral("NonNetOffMarket")).trimmed().isEmpty();
    m_na = cfg.NAValueDisplayChar();
    // The totals' room follows the amount precision just read.
    for (QLabel* total : {txtLbl_TotalPL, txtlbl_PosPL, txtlbl_ExecPL})
        total->updateGeometry();
    // The pointers reach into lists the engines own. Where an engine is missing its pointer is not
    // set here, and ReloadPortfolio treats a null list as having no figures.
    if (TPLFilterRule* engine = TPLFilterRule::GetInstance())
        myPLPortfolioList = &engine->PLPortfolioList;
    if (TDayTradePLFilterRule* engine = TDayTradePLFilterRule::GetInstance())
        myDTPLPortfolioList = &engine->PLPortfolioList;
    // In mode 1 without a master login the account can be neither typed nor locked by the user.
    if (TKx2ApplicationProfile::GetInstance().Mode == 1 && !TKx2ApplicationProfile::GetInstance().GetIsMasterLogin()) {
        FAcctEdit->setEnabled(false);
        cbAcct->setEnabled(false);
    }
}

// The item data, not the translated text, identifies a view, so saved layouts and the comparisons
// with "TodayPL" hold in any language.
void TKx2PLCostFrm::InitialUI() {
    ViewComboBox->clear();
    ViewComboBox->addItem(plText("Today P&L"), QStringLiteral("TodayPL"));
    if (IsShowPNLCLost)
        ViewComboBox->addItem(plText("P&L Cost"), QStringLiteral("PLCost"));
    ViewComboBox->setCurrentIndex(0);
    ViewComboBoxChange();
}

void TKx2PLCostFrm::registerListeners() {
    // The callbacks hold a QPointer and test the destroying flag: the first covers a frame already
    // gone, the second a frame still inside its destructor, where the QPointer is not yet null.
    QPointer<TKx2PLCostFrm> self(this);
    auto alive = [self] { return self && !self->m_destroying; };
    m_handles.push_back(TGlobalSelection::GetInstance().ListenChannel(
        QStringLiteral("10"), [self, alive](TObjectRef event, TObjectRef) {
            const TAttrObject* values = alive() ? event.as<TAttrObject>() : nullptr;
            // With AcctIndependent on, the view keeps its own account and ignores the shared
            // selection. The preference is read at each event, so a change counts from the next
            // one.
            if (values && !plPreference(QStringLiteral("AcctIndependent")))
                self->setCurrentAcct(values->getValue(10));
        },
        this));
    auto portfolioChanged = [self, alive](TObjectRef event, TObjectRef) {
        // One handler serves both engines and the portfolio list, because figures and positions
        // can arrive separately and either must redraw the grid. Updates of other accounts are
        // dropped.
        TPortfolioClass* portfolio = alive() ? event.as<TPortfolioClass>() : nullptr;
        if (portfolio && portfolio->AccountID == self->m_account)
            self->ReloadPortfolio(portfolio);
    };
    if (TPLFilterRule* engine = TPLFilterRule::GetInstance())
        m_handles.push_back(engine->RegisterPortfolioUpdateCallback(portfolioChanged, this));
    if (TDayTradePLFilterRule* engine = TDayTradePLFilterRule::GetInstance())
        m_handles.push_back(engine->RegisterPortfolioUpdateCallback(portfolioChanged, this));
    if (TPortfolioList* portfolios = TPortfolioList::GetInstance())
        m_handles.push_back(portfolios->RegisterPortfolioCallback(portfolioChanged, this));
    if (TKx2EventMgr* hub = TKx2EventMgr::GetInstance()) {
        m_handles.push_back(hub->ListenChannel(
            kx2cid::COLORUPDATE, [self, alive](TObjectRef s, TObjectRef d) {
                if (alive())
                    self->updateColor(s, d);
            },
            this));
        // The user's confirmed P&L options reshape the columns of a view without its own.
        m_handles.push_back(hub->ListenChannel(
            kx2cid::PLCOSTUPDATE, [self, alive](TObjectRef, TObjectRef) {
                if (!alive())
                    return;
                self->PLTVShowName = plPreference(QStringLiteral("PLTVShowName"));
                self->PLTVDayTradeOnly = plPreference(QStringLiteral("PLTVDayTradeOnly"));
                self->PLTVBSBreakDown = plPreference(QStringLiteral("PLTVBSBreakDown"));
                self->PLCVShowName = plPreference(QStringLiteral("PLCVShowName"));
                self->PLCVBSBreakDown = plPreference(QStringLiteral("PLCVBSBreakDown"));
                // Running the view change again rebuilds the columns under the new flags and
                // reloads the rows. A saved column order stays, passed through filterSaved.
                self->ViewComboBoxChange();
            },
            this));
    }
}

// Gives the ids in display order, Symbol first. For TodayPL with m_gross and all three PLTV flags
// off, the result is 0, 2, 3, 4, 5, 6, 9, 13, 14, 15.
QList<int> TKx2PLCostFrm::defaultColumns(const QString& view) const {
    QList<int> ids{0};
    if (view == QLatin1String("TodayPL")) {
        if (PLTVShowName)
            ids << 1;
        if (m_gross)
            ids << 16;
        if (!PLTVDayTradeOnly)
            ids << 2 << 3;
        ids << 4;
        if (m_gross)
            ids << 17;
        ids << 5 << 6;
        if (!PLTVDayTradeOnly && PLTVBSBreakDown)
            ids << 7 << 8;
        if (!PLTVDayTradeOnly)
            ids << 9;
        if (PLTVDayTradeOnly && PLTVBSBreakDown)
            ids << 10 << 11;
        if (m_gross)
            ids << 18 << 19;
        if (PLTVDayTradeOnly)
            ids << 12;
        if (!PLTVDayTradeOnly)
            ids << 13;
        ids << 14;
        if (!PLTVDayTradeOnly)
            ids << 15;
        return ids;
    }
    // A view other than TodayPL ends up here. With m_gross and both PLCV flags off the ids are 0,
    // 2, 4, 5, 6, 9, 15; the breakdown puts 7 and 8 in place of 9.
    if (PLCVShowName)
        ids << 1;
    if (m_gross)
        ids << 16;
    ids << 2 << 4;
    if (m_gross)
        ids << 17;
    ids << 5 << 6;
    if (PLCVBSBreakDown)
        ids << 7 << 8;
    if (m_gross)
        ids << 18 << 19;
    if (!PLCVBSBreakDown)
        ids << 9;
    ids << 15;
    return ids;
}

// A saved column order keeps only the columns the present preferences allow.
QList<int> TKx2PLCostFrm::filterSaved(const QList<int>& saved, const QString& view) const {
    // The rules mirror defaultColumns and have to change along with it. Columns are dropped here
    // but not added, and a repeated id keeps its first place: in the cost view a saved 0, 4, 12, 4
    // becomes 0, 4.
    QList<int> kept;
    const bool today = view == QLatin1String("TodayPL");
    for (int id : saved) {
        bool allowed = true;
        if (id >= 16 && id <= 19)
            allowed = m_gross;
        else if (today && id == 1)
            allowed = PLTVShowName;
        else if (today && (id == 2 || id == 3 || id == 9 || id == 13 || id == 15))
            allowed = !PLTVDayTradeOnly;
        else if (today && (id == 7 || id == 8))
            allowed = !PLTVDayTradeOnly && PLTVBSBreakDown;
        else if (today && (id == 10 || id == 11))
            allowed = PLTVDayTradeOnly && PLTVBSBreakDown;
        else if (today && id == 12)
            allowed = PLTVDayTradeOnly;
        else if (!today && id == 1)
            allowed = PLCVShowName;
        else if (!today && (id == 7 || id == 8))
            allowed = PLCVBSBreakDown;
        else if (!today && id == 9)
            allowed = !PLCVBSBreakDown;
        else if (!today && (id == 3 || (id >= 10 && id <= 14)))
            allowed = false;
        if (allowed && !kept.contains(id))
            kept << id;
    }
    return kept;
}

// Without IsShowPNLCLost the view is pinned to TodayPL, whatever key is asked for.
void TKx2PLCostFrm::SetCurrView(const QString& key) {
    m_view = IsShowPNLCLost ? key : QStringLiteral("TodayPL");
}

void TKx2PLCostFrm::ViewComboBoxChange() {
    const QString key = ViewComboBox->currentData().toString();
    SetCurrView(key.isEmpty() ? ViewComboBox->currentText() : key);
    const QList<int>& saved = m_view == QLatin1String("TodayPL") ? m_savedToday : m_savedCost;
    // An empty saved order means the defaults for the present flags. The columns have to be
    // settled before the refresh, since setCell finds a value's place through m_columns.
    m_columns = saved.isEmpty() ? defaultColumns(m_view) : filterSaved(saved, m_view);
    displayBottomControler();
    AttachColListToGrid();
    RefreshCurrentPortfolio();
}

// The position and execute figures belong to the today view; the total is shown in both.
void TKx2PLCostFrm::displayBottomControler() {
    const bool today = m_view == QLatin1String("TodayPL");
    for (QWidget* w : {static_cast<QWidget*>(lbl_posPL), static_cast<QWidget*>(txtlbl_PosPL),
                       static_cast<QWidget*>(lbl_ExecPL), static_cast<QWidget*>(txtlbl_ExecPL)})
        w->setVisible(today);
    txtLbl_Curr->setText(TCurrencyProcessor::BaseCurrency());
}

void TKx2PLCostFrm::AttachColListToGrid() {
    PLCostGrid->setColCount(qMax(1, int(m_columns.size())));
    // Caption, hint and alignment are all set again from the id, because a column that changed
    // place would otherwise keep those of the column that stood there before.
    for (int c = 0; c < m_columns.size(); ++c) {
        const int id = m_columns[c];
        PLCostGrid->setCells(c, 0, getResourceStr(id));
        QString hint;
        getHintsStr(id, hint);
        PLCostGrid->setCellHint(c, 0, hint);
        PLCostGrid->setColAlignment(c, columnLeftAligned(id) ? rt::alLeft : rt::alRight);
    }
}

bool TKx2PLCostFrm::columnLeftAligned(int columnId) const {
    return columnId == 0 || columnId == 1 || columnId == 16;
}

void TKx2PLCostFrm::SetColumnIds(const QList<int>& ids) {
    m_columns = ids;
    AttachColListToGrid();
    PLCostGrid->WidenColsToTexts(0, 0);
}

void TKx2PLCostFrm::PLCostGridColMove(QObject*, int fromIndex, int toIndex) {
    if (fromIndex < 0 || fromIndex >= m_columns.size() || toIndex < 0 || toIndex >= m_columns.size())
        return;
    // The order is also stored as the saved one of the view on show, so switching views and coming
    // back restores it. Headers and rows are then written again by id, which makes m_columns
    // decide what each grid column shows.
    m_columns.move(fromIndex, toIndex);
    (m_view == QLatin1String("TodayPL") ? m_savedToday : m_savedCost) = m_columns;
    AttachColListToGrid();
    RefreshCurrentPortfolio();
}

void TKx2PLCostFrm::setCurrentAcct(const QString& account) {
    // A locked view ignores a new account, whether typed or from the shared selection;
    // SetLayoutData lifts the lock for its own call. Giving the same account again reloads
    // nothing.
    if (m_locked || account == m_account)
        return;
    m_selectedKey.clear();
    // Has to run while m_account still names the old account, so that the hold released is the one
    // taken for it.
    m_inUse.Release(10, m_account);
    m_account = account;
    FAcctEdit->setText(account);
    m_inUse.Hold(10, account);
    // Zeroed first, because RefreshCurrentPortfolio leaves the totals alone when the account has
    // no portfolio, and the old account's figures would stay under the new name.
    txtLbl_TotalPL->setText(amountText(0));
    txtlbl_PosPL->setText(amountText(0));
    txtlbl_ExecPL->setText(amountText(0));
    RefreshCurrentPortfolio();
    TAccountModel* model = TAccountModel::GetInstance();
    TAccount* record = model && !account.isEmpty() ? model->GetAccountInfo(account) : nullptr;
    ResetCaption(GetTitleCaption());
    lblAcctName->setText(record ? record->DisplayAcctName : QString());
}

void TKx2PLCostFrm::ResetCaption(const QString& caption) {
    setWindowTitle(caption);
    if (OnCaptionChange)
        OnCaptionChange(this, caption);
}

void TKx2PLCostFrm::FAcctEditExit() {
    const QString typed = FAcctEdit->text().trimmed();
    // An empty box, the same account or one that fails validation keeps the view on its current
    // account.
    if (typed.isEmpty() || typed == m_account || !FAcctEdit->ValidateAccountId())
        return;
    // The frame switches before the shared selection is set. If the selection then reports the
    // account back, setCurrentAcct returns at once, and with AcctIndependent on, where that report
    // is ignored, the typed account still counts.
    setCurrentAcct(typed);
    TGlobalSelection::GetInstance().setValue(10, typed);
}

// m_locked decides and the check box follows it. The account box is open just while the view is
// unlocked.
void TKx2PLCostFrm::cbAcctClick() {
    m_locked = !m_locked;
    cbAcct->setChecked(m_locked);
    FAcctEdit->setEnabled(!m_locked);
}

void TKx2PLCostFrm::RefreshCurrentPortfolio() {
    TPortfolioList* list = TPortfolioList::GetInstance();
    TPortfolioClass* portfolio = list && !m_account.isEmpty() ? list->GetPortfolio(m_account) : nullptr;
    if (portfolio) {
        ReloadPortfolio(portfolio);
        return;
    }
    // Reached without an account or a portfolio. The cells are cleared before the grid shrinks to
    // two rows, since the data row that remains would otherwise keep its old text.
    m_rows.clear();
    for (int r = 1; r < PLCostGrid->RowCount(); ++r)
        PLCostGrid->clearRow(r);
    PLCostGrid->setRowCount(2);
}

// The records belong to m_rows and are freed by the next reload, so a caller must not keep these
// pointers.
const QList<TDisplayPortfolioData*> TKx2PLCostFrm::Rows() const {
    QList<TDisplayPortfolioData*> rows;
    for (const auto& r : m_rows)
        rows << r.get();
    return rows;
}

// Finds the record of a key or appends a new one. The index holds places in m_rows as it is being
// built, so lookups have to end before ReloadPortfolio sorts. The unique_ptr keeps a returned
// record in place while the vector grows.
TDisplayPortfolioData* TKx2PLCostFrm::recordOf(const QString& key, const QString& side) {
    const auto found = m_rowIndex.constFind(key);
    if (found != m_rowIndex.constEnd())
        return m_rows[size_t(found.value())].get();
    m_rowIndex.insert(key, int(m_rows.size()));
    m_rows.push_back(std::make_unique<TDisplayPortfolioData>());
    m_rows.back()->Key = key;
    m_rows.back()->Side = side;
    return m_rows.back().get();
}

// Rebuilds everything from the portfolio: empty the records and cells, pick the engine list of the
// view, fill one or two records per position, sort, size the grid, write the rows, then restore
// the selection and the totals. m_rows and m_rowIndex must be emptied together, or recordOf would
// follow an index into records that are gone.
void TKx2PLCostFrm::ReloadPortfolio(TPortfolioClass* portfolio) {
    m_rows.clear();
    m_rowIndex.clear();
    // Only the Symbol cells carry hints.
    const int symbolCol = m_columns.indexOf(0);
    for (int r = 1; r < PLCostGrid->RowCount(); ++r) {
        PLCostGrid->clearRow(r);
        // Without this a row that held a special symbol would show its hint for whatever symbol
        // lands there next.
        if (symbolCol >= 0 && !PLCostGrid->CellHint(symbolCol, r).isEmpty())
            PLCostGrid->setCellHint(symbolCol, r, QString());
    }
    // Read at each reload, so the symbol names follow a changed language.
    m_language = plConfig().GetIntValue(QStringLiteral("Preference"), QStringLiteral("Language"));
    const bool today = m_view == QLatin1String("TodayPL");
    // Today's figures come from the day-trade engine's list, the cost view's from the other one.
    TPLPortfolioList* list = today ? myDTPLPortfolioList : myPLPortfolioList;
    TPLPortfolio* pl = list && portfolio ? list->Portfolios.Get(portfolio->AccountID) : nullptr;
    // No positions means the totals are known to be zero, unlike the case at the end, where
    // missing engine figures show m_na.
    if (!portfolio || portfolio->Positions.IsEmpty()) {
        PLCostGrid->setRowCount(2);
        txtLbl_TotalPL->setText(amountText(0));
        txtlbl_PosPL->setText(amountText(0));
        txtlbl_ExecPL->setText(amountText(0));
        return;
    }
    for (int i = 0; i < portfolio->Positions.Count(); ++i) {
        TPositionDataClass* p = portfolio->Positions.At(i);
        // Currency entries and product type 11 get no row.
        if (!p || p->IsCurrency || p->GetProductType() == 11)
            continue;
        // Quantities are doubles, so less than 0.00001 counts as no trade. Without trades a
        // position is left out when its net is zero, and under PLTVDayTradeOnly in the today view
        // even when it is not: 500 carried over untraded has a row in the cost view but none
        // there.
        const bool noTrades = std::fabs(p->GetBuyQty()) < 1e-5 && std::fabs(p->GetSellQty()) < 1e-5;
        if (noTrades && ((today && PLTVDayTradeOnly) || p->GetNetQty() == 0))
            continue;
        fillDisplayDataList(p, pl, portfolio);
    }
    // The sort is stable, so of one symbol's two records the long one, which was made first, stays
    // above the short one. Without the setting the rows keep the portfolio's order.
    if (EnablePosSymbolCompare)
        std::stable_sort(m_rows.begin(), m_rows.end(),
                         [](const auto& a, const auto& b) { return a->Symbol < b->Symbol; });
    // The header plus one row per record, but never under two: no records give 2 rows, three give
    // 4.
    PLCostGrid->setRowCount(qMax(2, int(m_rows.size()) + 1));
    for (size_t i = 0; i < m_rows.size(); ++i)
        displayPLCostGridRow(m_rows[i].get(), int(i) + 1);
    // The selected position is looked up by key after the sort, so the highlight follows it to its
    // new row.
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (!m_selectedKey.isEmpty() && m_rows[i]->Key == m_selectedKey)
            PLCostGrid->SelectCell(0, int(i) + 1);
    double total = 0, posPL = 0, execPL = 0;
    if (pl) {
        // The total is realised plus unrealised P&L; with m_gross on, all three totals take their
        // margin counterparts.
        total = m_gross ? pl->MarginRealPL + pl->MarginUnRealPL : pl->TotalRealPL + pl->TotalUnRealPL;
        posPL = m_gross ? pl->MarginInitPL : pl->TotalInitPL;
        execPL = m_gross ? pl->MarginExecPL : pl->TotalExecPL;
    }
    // Without the engine's figures of the account its totals are not known.
    txtLbl_TotalPL->setText(pl ? amountText(total) : m_na);
    txtlbl_PosPL->setText(pl ? amountText(posPL) : m_na);
    txtlbl_ExecPL->setText(pl ? amountText(execPL) : m_na);
}

void TKx2PLCostFrm::fillDisplayDataList(TPositionDataClass* p, TPLPortfolio* pl, TPortfolioClass* portfolio) {
    if (!p || !portfolio)
        return;
    // Decided per position from account, exchange, underlying and product type, apart from
    // m_gross, which rules the columns and totals. A gross symbol ABC gives the records ABC_L and
    // ABC_S, a net one gives ABC_N; the suffix keeps the two sides apart in the index and in the
    // remembered selection.
    if (IsPositionGross(m_account, p->GetExchange(), p->GetUnderlying(), p->GetProductType())) {
        setDisplayDataForLong(recordOf(p->Symbol + QStringLiteral("_L"), QStringLiteral("L")), p, pl, portfolio);
        setDisplayDataForShort(recordOf(p->Symbol + QStringLiteral("_S"), QStringLiteral("S")), p, pl, portfolio);
    } else {
        setDisplayData(recordOf(p->Symbol + QStringLiteral("_N"), QStringLiteral("N")), p, pl, portfolio);
    }
}

namespace {

// What every kind of row takes from its position alike.
void commonFields(TDisplayPortfolioData* r, TPositionDataClass* p, TPortfolioClass* portfolio, int language) {
    r->Symbol = p->Symbol;
    // Languages 2 and 3 take a Chinese name; other languages, and symbols without such a name,
    // fall through to the plain one.
    r->SymbolName = language == 2 ? p->GetTradChineseName() : language == 3 ? p->GetSimpChineseName() : QString();
    if (r->SymbolName.isEmpty())
        r->SymbolName = p->GetSymbolName();
    r->PrevClose = p->GetPrevClose();
    r->ProductType = p->GetProductType();
    r->Currency = p->GetCurrency();
    // The engine's market price: the one the row's P&L is valued at, nothing for a
    // suspended symbol under the status rule.
    TPLFilterRule* engine = TPLFilterRule::GetInstance();
    // Without the engine the position's nominal price stands in.
    r->MktPrice = engine ? engine->MarketPriceOf(portfolio, p->Symbol) : p->GetNominalPrice();
}

}  // namespace

void TKx2PLCostFrm::setDisplayData(TDisplayPortfolioData* r, TPositionDataClass* p, TPLPortfolio* pl,
                                   TPortfolioClass* portfolio) {
    commonFields(r, p, portfolio, m_language);
    TPositionDataClass* bod = portfolio->BODPositions.Get(p->Key);
    // A position without a BOD entry counts as 0, and the quantity is rounded to a whole number.
    const double q0 = std::round(bod ? bod->Qty : 0);
    r->BODQty = q0;
    // A long carried into the day counts as bought and a short as sold. With 100 bought and 50
    // sold today, q0 = 300 gives 400 and 50, while q0 = -300 gives 100 and 350.
    r->BuyQty = q0 >= 0 ? q0 + p->GetBuyQty() : p->GetBuyQty();
    r->SellQty = q0 >= 0 ? p->GetSellQty() : p->GetSellQty() - q0;
    r->TotalQty = p->GetNetQty();
    r->DayBuyQty = p->GetBuyQty();
    r->DaySellQty = p->GetSellQty();
    r->TodayNetQty = p->GetBuyQty() - p->GetSellQty();
    r->AvgBuyPrice = portfolio->GetAvgBuyPrice(p->Key);
    r->AvgSellPrice = portfolio->GetAvgSellPrice(p->Key);
    // The day's amount over its quantity, so 100 bought for 1050 gives 10.5; without buys it is 0,
    // which also avoids dividing by zero.
    r->TodayBuyPrice = p->GetBuyQty() > 0 ? p->BuyAmount / p->GetBuyQty() : 0;
    r->TodaySellPrice = p->GetSellQty() > 0 ? p->SellAmount / p->GetSellQty() : 0;
    // The engine's rows are found by symbol, while the portfolio lookups above use the position's
    // Key.
    const TPLPositionData* row = pl ? pl->Rows.Get(p->Symbol) : nullptr;
    r->PosPL = row ? row->InitPL : 0;
    r->ExecPL = row ? row->ExecPL : 0;
    r->TotalPL = row ? row->RealPL + row->UnRealPL : 0;
    // A missing engine row leaves zeros in the P&L fields, which look like a real zero; this flag
    // tells them apart, and the display writes m_na when it is false.
    r->PLKnown = row != nullptr;
}

// The long side of a gross position: buys that open add to it, sells that close, from both close
// fields, reduce it. The averages go into the buy price fields, where displayPLCostGridRow looks
// for an L row.
void TKx2PLCostFrm::setDisplayDataForLong(TDisplayPortfolioData* r, TPositionDataClass* p, TPLPortfolio* pl,
                                          TPortfolioClass* portfolio) {
    commonFields(r, p, portfolio, m_language);
    TPositionDataClass* bod = portfolio->BODPositions.Get(p->Key);
    const double b = bod ? bod->Qty : 0;
    const double o = p->BuyOpenQty, c = p->SellCloseQty + p->SellCloseTodayQty;
    const double ao = p->BuyOpenAmount, ac = p->SellCloseAmount + p->SellCloseTodayAmount;
    r->BODQty = std::round(b);
    r->OpenQty = o;
    r->CloseQty = c;
    r->TotalQty = b + o - c;
    r->TodayNetQty = o - c;
    const double cost = bod ? bod->AvgPrice : 0;
    // What the remaining quantity cost per unit, with closing amounts taken off the cost. For 100
    // held at 10, 50 opened for 600 and 30 closed for 390 it is (1000 + 600 - 390) / 120, about
    // 10.08. A flat position gives 0.
    r->AvgBuyPrice = r->TotalQty != 0 ? (b * cost + ao - ac) / r->TotalQty : 0;
    // The same on today's trades alone: (600 - 390) / 20 = 10.5 for that example, or 0 when as
    // much was closed as opened.
    r->TodayBuyPrice = o - c != 0 ? (ao - ac) / (o - c) : 0;
    const TPLPositionData* row = pl ? pl->Rows.Get(p->Symbol) : nullptr;
    r->PLKnown = row != nullptr;
    r->PosPL = row ? row->LongInitPL : 0;
    r->ExecPL = row ? row->LongExecPL : 0;
    r->TotalPL = row ? row->LongRealPL + row->LongUnRealPL : 0;
}

// Mirrors the long side with sells that open and buys that close. The averages go into the sell
// price fields, which the display reads for an S row, so the two methods have to change together.
void TKx2PLCostFrm::setDisplayDataForShort(TDisplayPortfolioData* r, TPositionDataClass* p, TPLPortfolio* pl,
                                           TPortfolioClass* portfolio) {
    commonFields(r, p, portfolio, m_language);
    TPositionDataClass* bod = portfolio->BODPositions.Get(p->Key);
    const double b = bod ? bod->ShortQty : 0;
    const double o = p->SellOpenQty, c = p->BuyCloseQty + p->BuyCloseTodayQty;
    const double ao = p->SellOpenAmount, ac = p->BuyCloseAmount + p->BuyCloseTodayAmount;
    r->BODQty = b;
    r->OpenQty = o;
    r->CloseQty = c;
    r->TotalQty = b + o - c;
    r->TodayNetQty = o - c;
    const double cost = bod ? bod->SPrice : 0;
    r->AvgSellPrice = r->TotalQty != 0 ? (b * cost + ao - ac) / r->TotalQty : 0;
    r->TodaySellPrice = o - c != 0 ? (ao - ac) / (o - c) : 0;
    const TPLPositionData* row = pl ? pl->Rows.Get(p->Symbol) : nullptr;
    r->PLKnown = row != nullptr;
    r->PosPL = row ? row->ShortInitPL : 0;
    r->ExecPL = row ? row->ShortExecPL : 0;
    r->TotalPL = row ? row->ShortRealPL + row->ShortUnRealPL : 0;
}

QString TKx2PLCostFrm::qtyText(double value) const {
    return FormatAccountQty(value, QtyPrecision, NotShowZeroDecimal);
}

QString TKx2PLCostFrm::amountText(double value) const {
    return TFormatter::FormatNumberPadded(AmountPrecision, NotShowZeroDecimal, value, AmountPrecision).trimmed();
}

// An unset price shows as m_na and not as a number.
QString TKx2PLCostFrm::priceText(const QString& symbol, double price) const {
    if (IsUnsetPrice(price))
        return m_na;
    return TFormatter::GetInstance().FormatSymbolNumber(symbol, 0, 0, OnPrecision, price).trimmed();
}

// A column that is not on show is skipped, so displayPLCostGridRow can write its figures without
// asking which columns the view has.
void TKx2PLCostFrm::setCell(int columnId, int row, const QString& text) {
    const int col = m_columns.indexOf(columnId);
    if (col >= 0)
        PLCostGrid->setCells(col, row, text);
}

void TKx2PLCostFrm::displayPLCostGridRow(TDisplayPortfolioData* r, int row) {
    if (!r || row >= PLCostGrid->RowCount())
        return;
    setCell(0, row, r->Symbol);
    // The key begins with the symbol, so this tests the symbol's first character. ReloadPortfolio
    // clears the hint again.
    if (r->Key.startsWith(u'#') && m_columns.indexOf(0) >= 0)
        PLCostGrid->setCellHint(m_columns.indexOf(0), row, QStringLiteral("It is a special symbol unkown by ZUB system"));
    setCell(4, row,
            IsShowLastPrice ? TFormatter::GetInstance().FormatSymbolNumber(r->Symbol, 0, 0, OnPrecision, r->MktPrice).trimmed()
                            : QStringLiteral("N/A"));
    setCell(1, row, r->SymbolName);
    const bool today = m_view == QLatin1String("TodayPL");
    const bool net = r->Side == QLatin1String("N");
    const bool isLong = r->Side == QLatin1String("L");
    setCell(2, row, qtyText(r->BODQty));
    if (today)
        setCell(3, row, priceText(r->Symbol, r->PrevClose));
    setCell(9, row, qtyText(r->TotalQty));
    const auto plFigure = [&](double value) { return r->PLKnown ? amountText(value) : m_na; };
    setCell(15, row, plFigure(r->TotalPL));
    if (today) {
        setCell(12, row, qtyText(r->TodayNetQty));
        setCell(13, row, plFigure(r->PosPL));
        setCell(14, row, plFigure(r->ExecPL));
    }
    // A net row fills the buy and sell columns and marks 16 to 19 with m_na; a long or short row
    // does the reverse and shows one average in column 17. The prices are the day's averages in
    // the today view and the overall ones in the cost view.
    if (net) {
        setCell(5, row, priceText(r->Symbol, today ? r->TodayBuyPrice : r->AvgBuyPrice));
        setCell(6, row, priceText(r->Symbol, today ? r->TodaySellPrice : r->AvgSellPrice));
        setCell(7, row, qtyText(r->BuyQty));
        setCell(8, row, qtyText(r->SellQty));
        setCell(10, row, qtyText(r->DayBuyQty));
        setCell(11, row, qtyText(r->DaySellQty));
        for (int id : {16, 17, 18, 19})
            setCell(id, row, m_na);
        return;
    }
    for (int id : {5, 6, 7, 8, 10, 11})
        setCell(id, row, m_na);
    setCell(16, row, isLong ? plText("Long") : plText("Short"));
    const double avg = isLong ? (today ? r->TodayBuyPrice : r->AvgBuyPrice) : (today ? r->TodaySellPrice : r->AvgSellPrice);
    setCell(17, row, priceText(r->Symbol, avg));
    setCell(18, row, qtyText(r->OpenQty));
    setCell(19, row, qtyText(r->CloseQty));
}

// Neither argument is used, so Clone can call it with nulls and the colour event can call it
// directly.
void TKx2PLCostFrm::updateColor(TObjectRef, TObjectRef) {
    InitializeColor();
    applyBackColor(this, BackColor);
    PLCostGrid->setColor(GridBackColor);
    PLCostGrid->setFontColor(DataColor);
    PLCostGrid->setFixedColor(TitleBackColor);
    applyGridLines(PLCostGrid, TUserConfigMgr::GetInstance().GetStrValue(QStringLiteral("Preference"), QStringLiteral("Color")));
    applyFontColor(lblAcct, LabelFontColor);
}

void TKx2PLCostFrm::PLCostGridDblClick() {
    const int row = PLCostGrid->Row();
    // The header and the blank row of an empty grid have no record behind them, so a double click
    // there sends nothing.
    if (row < 1 || row - 1 >= int(m_rows.size()) || !OnSymbolSelect)
        return;
    const TDisplayPortfolioData* r = m_rows[size_t(row - 1)].get();
    // The order is a local passed by address, so a handler has to copy what it wants to keep. Its
    // quantity is the size of the whole row without the sign.
    TzubOrder order;
    order.account = m_account;
    order.symbol = r->Symbol;
    order.qty = std::fabs(r->TotalQty);
    order.side = r->TotalQty > 0 ? 1 : 0;
    order.price = r->MktPrice;
    OnSymbolSelect(this, &order);
}

void TKx2PLCostFrm::ShowTradeDetailExecute() {
    const int symbolCol = m_columns.indexOf(0);
    const int row = PLCostGrid->Row();
    if (m_account.isEmpty() || symbolCol < 0 || row < 1)
        return;
    // The symbol is read from the cell, which is why the Symbol column must be on show. On a blank
    // row the text is empty and nothing opens.
    const QString symbol = PLCostGrid->Cells(symbolCol, row).trimmed();
    if (symbol.isEmpty())
        return;
    TKx2FunctionRegistry::GetInstance().ExecuteFunction(this, QStringLiteral("Clear Trade Info"),
                                                        QStringLiteral("AcctID=%1,Symbol=%2").arg(m_account, symbol));
}

void TKx2PLCostFrm::ChangeFontExecute() {
    QFont font = getTextFont();
    if (KX2FontDialog(font, this))
        setTextFont(font);
}

QFont TKx2PLCostFrm::getTextFont() const {
    return PLCostGrid->font();
}

void TKx2PLCostFrm::setTextFont(const QFont& given) {
    QFont font = given;
    // A font without a family name falls back to Lucida Console at 8 points.
    if (font.family().isEmpty()) {
        font = QFont(QStringLiteral("Lucida Console"));
        font.setPointSize(8);
    }
    DataFont = font;
    PLCostGrid->setFont(font);
    PLCostGrid->setFontColor(DataColor);
    // The font just set covers the whole grid, so the header gets its title font back afterwards.
    if (PLCostGrid->RowCount() > 0)
        PLCostGrid->setRowFont(0, TitleFont);
    const auto heightOf = [](const QFont& f) {
        // Qt reports -1 as the point size of a font set in pixels, so the pixel size is taken
        // then. A 10-point font gives a height of 18, a 9-point one 16.2 rounded up to 17.
        const double size = f.pointSizeF() > 0 ? f.pointSizeF() : f.pixelSize();
        return int(std::ceil(std::fabs(size) * 1.8));
    };
    // With CustomFont on, the default row height is left alone; the header row still follows the
    // title font.
    if (!plConfig().GetBooleanValue(QStringLiteral("CLIENT APP"), QStringLiteral("CustomFont")) &&
        heightOf(font) > 0)
        PLCostGrid->setDefaultRowHeight(heightOf(font));
    if (PLCostGrid->RowCount() > 0 && heightOf(TitleFont) > 0)
        PLCostGrid->setRowHeights(0, heightOf(TitleFont));
}

void TKx2PLCostFrm::ChangePrferenceExecute() {
    TKx2FunctionRegistry::GetInstance().ExecuteFunction(this, QStringLiteral("User Preference"),
                                                        QStringLiteral("ActivePageIndex=7"));
}

// Writes the layout as name and value pairs in comma text. The view on show saves its live column
// order; the other saves its stored order, or its defaults when it has none, so a layout carries
// both lists.
QByteArray TKx2PLCostFrm::GetLayoutData() {
    rt::TStringList pairs;
    pairs.SetValue(QStringLiteral("CurrView"), m_view);
    auto columnText = [this](const QList<int>& ids) {
        TcolList list;
        for (int id : ids)
            list.AddColumn(id, getResourceStr(id), id == 0 || id == 1 || id == 16 ? 1 : 0, 0, -1, csNormal);
        return colListToStr(list);
    };
    const bool today = m_view == QLatin1String("TodayPL");
    pairs.SetValue(QStringLiteral("TodayPLColList"), columnText(today ? m_columns : (m_savedToday.isEmpty() ? defaultColumns(QStringLiteral("TodayPL")) : m_savedToday)));
    pairs.SetValue(QStringLiteral("CostPLColList"), columnText(!today ? m_columns : (m_savedCost.isEmpty() ? defaultColumns(QStringLiteral("PLCost")) : m_savedCost)));
    QString widths;
    colWidthToString(*PLCostGrid, widths);
    pairs.SetValue(QStringLiteral("ColWidths"), widths);
    auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
    // The flags go along with the orders so that SetLayoutData can tell whether an order was made
    // under the options in force when it is loaded.
    pairs.SetValue(QStringLiteral("TVShowSymName"), flag(PLTVShowName));
    pairs.SetValue(QStringLiteral("TVExcludeBod"), flag(PLTVDayTradeOnly));
    pairs.SetValue(QStringLiteral("TVBuySellBreakdown"), flag(PLTVBSBreakDown));
    pairs.SetValue(QStringLiteral("CVShowSymName"), flag(PLCVShowName));
    pairs.SetValue(QStringLiteral("CVBuySellBreakdown"), flag(PLCVBSBreakDown));
    // The account is saved for a locked view; an unlocked one stores none, and loading its layout
    // leaves the account as it is.
    if (m_locked) {
        pairs.SetValue(QStringLiteral("IsLockAcct"), QStringLiteral("1"));
        pairs.SetValue(QStringLiteral("Acct"), m_account);
    }
    pairs.SetValue(QStringLiteral("Font"), GetFontString(PLCostGrid->font(), DataColor));
    LayoutData = GetBytes(pairs.CommaText());
    return LayoutData;
}

// Restores in order of dependence: the view and the saved column orders, then ViewComboBoxChange
// to build the columns, then the widths, which belong to those columns, and the locked account
// last.
void TKx2PLCostFrm::SetLayoutData(const QByteArray& data) {
    TFrameKx2Base::SetLayoutData(data);
    rt::TStringList pairs;
    pairs.SetCommaText(GetString(data));
    const QString font = pairs.Values(QStringLiteral("Font"));
    // A saved font comes back in the grid's data colour.
    if (!font.isEmpty())
        setTextFont(GetFontFromString(font));
    const QString view = pairs.Values(QStringLiteral("CurrView"));
    if (view.isEmpty()) {
        zubLogMsg(QStringLiteral("ErrorMessage : Cannot load CurrView for PLCostFrame."), zubLogError);
    } else {
        // A view name that is not in the list, such as PLCost while it is not offered, falls back
        // to the first entry.
        const int index = ViewComboBox->findData(view);
        ViewComboBox->setCurrentIndex(index >= 0 ? index : 0);
    }
    auto flag = [&pairs](const char* key) { return pairs.Values(QString::fromLatin1(key)) == QLatin1String("1"); };
    // Text that yields no list gives no ids, and an empty saved order makes ViewComboBoxChange use
    // the defaults.
    auto savedIds = [&pairs](const char* key) {
        QList<int> ids;
        if (auto list = colListFromStr(pairs.Values(QString::fromLatin1(key))))
            for (int i = 0; i < list->getCount(); ++i)
                ids << list->getColInfo(i)->attr;
        return ids;
    };
    // A saved order is taken if the layout's flags equal the present preferences. A layout saved
    // with names on is passed over while PLTVShowName is off, and m_savedToday stays as it was.
    if (flag("TVShowSymName") == PLTVShowName && flag("TVExcludeBod") == PLTVDayTradeOnly &&
        flag("TVBuySellBreakdown") == PLTVBSBreakDown)
        m_savedToday = savedIds("TodayPLColList");
    if (flag("CVShowSymName") == PLCVShowName && flag("CVBuySellBreakdown") == PLCVBSBreakDown)
        m_savedCost = savedIds("CostPLColList");
    ViewComboBoxChange();
    const QString widths = pairs.Values(QStringLiteral("ColWidths"));
    if (!widths.isEmpty()) {
        LoadColWidth = true;
        QString error;
        if (!colWidthFromString(*PLCostGrid, widths, error) || !error.isEmpty())
            zubLogMsg(QStringLiteral("Cannot load ColWidths for PLCostFrame. ErrorMessage:") + error, zubLogError);
    }
    // The first IsLockAcct pair with the value "1" restores the lock and ends the loop; a layout
    // without one leaves account and lock untouched.
    for (int i = 0; i < pairs.Count(); ++i) {
        if (pairs.Names(i).compare(QLatin1String("IsLockAcct"), Qt::CaseInsensitive) != 0 ||
            pairs.ValueFromIndex(i) != QLatin1String("1"))
            continue;
        // The restored account passes the same check as a typed one.
        const QString account = pairs.Values(QStringLiteral("Acct")).trimmed();
        FAcctEdit->setText(account);
        // An empty account passes without validation, so a view can come back locked on no account
        // at all.
        if (account.isEmpty() || FAcctEdit->ValidateAccountId()) {
            // setCurrentAcct refuses a change while locked, so the lock is lifted for the call and
            // set again after it.
            m_locked = false;
            setCurrentAcct(account);
            m_locked = true;
            cbAcct->setChecked(true);
            FAcctEdit->setEnabled(false);
        } else {
            // When the check fails, the box goes back to the account in use and the lock is left
            // as it was.
            FAcctEdit->setText(m_account);
        }
        break;
    }
}
