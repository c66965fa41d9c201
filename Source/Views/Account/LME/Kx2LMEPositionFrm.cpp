/*
 * Shows the positions of one LME product, a row for each prompt symbol and a Total row on top,
 * narrowed by user and account. Choosing a product empties the view and asks for its symbol lists;
 * each list that arrives adds rows, and Rebuild then fills figures, nodes, total and order. After
 * that, trades only queue their symbol for a one-second timer, while a slower timer refreshes the
 * P&L of the three-month prompt. Figures live in m_rows and the grid nodes in m_root, with m_nodes
 * and m_totalNode pointing into that tree, so the nodes can be dropped and made again without
 * losing rows. CreateView has to run before the widgets, timers or layout are used.
 */
#include "Kx2LMEPositionFrm.h"

#include "Account.h"
#include "AccountModel.h"
#include "AcctEdit.h"
#include "FennickSet.h"
#include "GlobalSelection.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2EventMgr.h"
#include "ViewStyleListeners.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2Utils.h"
#include "UserConfigMgr.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubOrder.h"
#include "zubOrderModel.h"
#include "zubTrade.h"

#include "Position/PositionViewTools.h"

#include "rtLanguageModule.h"
#include "rtClock.h"
#include "rtStringList.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace lmeview {

// Read once per process and then kept, so category and menu index, which both depend on it, cannot
// disagree while the program runs.
bool newCategoryStyle() {
    static const bool on = positionview::ClientAppOn(QStringLiteral("NewCategoryStyle"));
    return on;
}

// The constructor of the global object does the registration during static initialisation. The
// factory returns a bare frame; CreateView is a separate step.
struct RegisterLMEPosition {
    RegisterLMEPosition() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            7, [] { return static_cast<TFrameKx2Base*>(new TKx2LMEPositionFrm); });
    }
} registerLMEPosition;

// Serves both as the key of the Total node and as the symbol argument of CellText and Row, which
// test for it before they look at real symbols.
const QString kTotal = QStringLiteral("Total");
// Callbacks on lists are removed by this name together with the owner, so adding and deleting must
// use the same constant. Product lists and symbol lists have separate names and can be dropped
// independently.
const QByteArray kListProc = "TKx2LMEPositionFrm.OnList";
const QByteArray kProductProc = "TKx2LMEPositionFrm.OnProducts";

// The position in this table is the field index of a node's Texts: Texts[f] belongs to kColumns[f]
// wherever the user has moved the column. The id selects the case in CellText, so a new column
// needs an entry here and a case there.
const std::vector<TLMEColumn> kColumns = {
    {16, "Long Position", 110, 0},   {1, "Avg Price(Long)", 120, 0}, {29, "Prompt Date", 100, 2},
    {31, "Closing Pricing", 130, 0}, {4, "Net Position", 100, 0},   {607, "P&L", 100, 0},
    {2, "Avg Price(Short)", 120, 0},  {19, "Short Position", 110, 0}};

// Looked up on each use rather than stored with the row. The result is null without a manager or
// for an empty symbol, so callers that use the item directly must test it.
TsubItem* itemOf(const QString& symbol) {
    TsubMgr* manager = TsubMgr::last();
    return manager && !symbol.isEmpty() ? manager->SymbolOfStatic(symbol, true) : nullptr;
}

int preferenceInt(const QString& key, int fallback) {
    return TUserConfigMgr::GetInstance().GetIntValue(QStringLiteral("Preference"), key, fallback);
}

}  // namespace lmeview


// Sets up the column set only. The widgets, the timers and m_root come with CreateView, and
// m_built tells the other methods whether that has happened.
TKx2LMEPositionFrm::TKx2LMEPositionFrm(QWidget* owner)
    : TFrameKx2Base(owner), m_columns(lmeview::kColumns) {
    setObjectName(QStringLiteral("Kx2LMEPositionFrm"));
}

TKx2LMEPositionFrm::~TKx2LMEPositionFrm() {
    // The timers call back into this object, so they are stopped before anything they touch is
    // taken apart. They do not exist if CreateView never ran.
    if (m_updateTimer)
        m_updateTimer->stop();
    if (m_plTimer)
        m_plTimer->stop();
    m_handles.clear();
    // m_holding is set right after HoldAllAccounts, so a view that was never built does not
    // release a hold it did not take.
    if (m_holding)
        TLMEPositionModel::GetInstance().ReleaseAllAccounts();
    if (m_built) {
        dropSubscriptions();
        if (TsubMgr* manager = TsubMgr::last())
            if (TsubList* list = manager->listOf(QStringLiteral("LME"), false))
                list->DeleteOnComplete(lmeview::kProductProc, this);
    }
    // The grid is a child widget and is destroyed by the base class, after the members. m_root is
    // gone by then, so the grid must let go of the tree here.
    if (DataGrid)
        DataGrid->SetRootNode(nullptr);
}

int TKx2LMEPositionFrm::GetFrameCategory() const {
    return lmeview::newCategoryStyle() ? 12 : 7;
}

int TKx2LMEPositionFrm::GetFrameMenuItemIndex() const {
    return lmeview::newCategoryStyle() ? 0 : 24;
}

// Gives a fully built view with the default choices; product, filters and columns of this view are
// not copied here. The new view has no parent, so the caller has to take charge of it.
TFrameKx2Base* TKx2LMEPositionFrm::Clone() {
    auto* view = new TKx2LMEPositionFrm;
    view->CreateView();
    return view;
}

void TKx2LMEPositionFrm::readSettings() {
    m_precision = lmeview::preferenceInt(QStringLiteral("defaultprecision"), 3);
    m_amountPrecision = lmeview::preferenceInt(QStringLiteral("AmountPrecision"), 2);
    m_dblClickStyle = lmeview::preferenceInt(QStringLiteral("LMEPosDblClickStyle"), 0);
    m_customFont = positionview::ClientAppOn(QStringLiteral("CustomFont"));
}

// The order matters: m_root must exist before buildControls hands it to the grid, and the controls
// must exist before requestProducts, which fills the product box at once when the list is already
// loaded.
void TKx2LMEPositionFrm::CreateView() {
    m_built = true;
    m_root = std::make_unique<TSummaryNode>();
    m_updateTimer = std::make_unique<rt::ClockTimer>();
    m_updateTimer->setInterval(1000);
    m_updateTimer->OnTimer = [this] { OnUpdateTick(); };
    m_updateTimer->start();
    m_plTimer = std::make_unique<rt::ClockTimer>();
    bool ok = false;
    const int interval = positionview::Preference(QStringLiteral("PLUpdateInterval")).trimmed().toInt(&ok);
    // A missing, non-numeric, zero or negative preference falls back to 5000 ms: "2500" gives
    // 2500, while "abc" and "0" give 5000. The timer is only configured here; onSymbolList starts
    // it once there are rows.
    m_plTimer->setInterval(ok && interval > 0 ? interval : 5000);
    m_plTimer->OnTimer = [this] { OnPLTick(); };
    readSettings();
    TFrameKx2Base::InitializeColor();
    buildControls();
    requestProducts();

    // The callbacks below capture this guarded pointer, which turns null when the view is
    // destroyed, and test it before touching any member.
    QPointer<TKx2LMEPositionFrm> self(this);
    TLMEPositionModel::GetInstance().HoldAllAccounts();
    m_holding = true;
    m_handles.push_back(TLMEPositionModel::GetInstance().RegisterCallback(
        [self](TObjectRef, TObjectRef) {
            // Before a product is chosen there are no rows to fill, so changes in the model are
            // ignored until then.
            if (self && !self->m_product.isEmpty())
                self->Rebuild();
        }, this));
    ListenColorAndFont(this, m_handles);
    if (TKx2EventMgr* hub = TKx2EventMgr::GetInstance()) {
        m_handles.push_back(hub->ListenChannel(kx2cid::DATAPRECISION, [self](TObjectRef, TObjectRef) {
            if (!self)
                return;
            if (!ReadLMEPrecisions(self->m_precision, self->m_amountPrecision))
                return;
            // Precision affects the texts and not the figures, so the rows are redrawn without a
            // recompute. Tick is called here instead of being left to the next run of the
            // one-second timer.
            self->m_update.Touch();
            for (const auto& [symbol, row] : self->m_rows)
                self->redraw(symbol);
            self->redrawTotal();
            self->m_update.Tick();
        }, this));
        m_handles.push_back(hub->ListenChannel(kx2cid::LMEPOSPRFUPDATE, [self](TObjectRef, TObjectRef) {
            if (self)
                self->m_dblClickStyle = lmeview::preferenceInt(QStringLiteral("LMEPosDblClickStyle"), 0);
        }, this));
    }
    if (TZUBOrderList* orders = TZUBOrderList::getInstance())
        m_handles.push_back(orders->Listen([self](TObjectRef event, TObjectRef) {
            // OnTrade returns on a null trade, so the result of the conversion is passed on
            // without a test.
            if (self)
                self->OnTrade(event.as<TzubTrade>());
        }, this));
    // Unlike InitializeColor, the InitializeFont override does not call the base version, so that
    // is called first. Both overrides need the widgets and return early while DataGrid is null.
    TFrameKx2Base::InitializeFont();
    InitializeFont();
    InitializeColor();
}

void TKx2LMEPositionFrm::buildControls() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* pInput = new QWidget;
    pInput->setObjectName(QStringLiteral("pInput"));
    auto* g = new QGridLayout(pInput);
    g->setContentsMargins(6, 6, 6, 4);
    // Takes the member pointer by reference, so one call creates the label, stores it and places
    // it. The layout makes pInput the parent, which then owns the widget.
    auto label = [&](QLabel*& l, const char* text, int row, int col) {
        l = new QLabel(QString::fromLatin1(text));
        g->addWidget(l, row, col);
    };
    auto dateField = [&](Fennick::TColorEdit*& e, const char* name, int row, int col) {
        e = new Fennick::TColorEdit;
        e->setObjectName(QString::fromLatin1(name));
        e->setReadOnly(true);
        e->setFixedWidth(100);
        g->addWidget(e, row, col);
    };
    label(lblCashDate, "Cash Date", 0, 0);
    dateField(eCashDate, "eCashDate", 0, 1);
    label(lblProduct, "Products", 0, 2);
    cmbProduct = new Fennick::TColorCombobox;
    cmbProduct->setObjectName(QStringLiteral("cmbProduct"));
    cmbProduct->setMinimumWidth(100);
    g->addWidget(cmbProduct, 0, 3);
    label(lblMonthDate, "3 Month Date", 0, 4);
    dateField(eMonthDate, "eMonthDate", 0, 5);
    label(lblUser, "User", 1, 0);
    cmbUser = new Fennick::TColorCombobox;
    cmbUser->setObjectName(QStringLiteral("cmbUser"));
    g->addWidget(cmbUser, 1, 1);
    label(lblAccount, "Account", 1, 2);
    eAccount = new TAccountEdit;
    eAccount->setObjectName(QStringLiteral("eAccount"));
    eAccount->setFixedWidth(110);
    QFont bold = eAccount->font();
    bold.setBold(true);
    eAccount->setFont(bold);
    eAccount->ExitOnEnter = true;
    // Typing alone changes nothing: the account filter is taken over by AccountExit when the field
    // reports its exit.
    eAccount->OnExit = [this](QObject*) { AccountExit(); };
    // Matches the All Account box, which starts checked. The entry is enabled exactly when that
    // box is off; chkAllAcctClick and SetLayoutData keep to the same rule.
    eAccount->setEnabled(false);
    lblAccount->setEnabled(false);
    g->addWidget(eAccount, 1, 3);
    chkAllAcct = new QCheckBox;
    chkAllAcct->setObjectName(QStringLiteral("chkAllAcct"));
    chkAllAcct->setChecked(true);
    label(lblAllAcct, "All Account", 1, 5);
    g->addWidget(chkAllAcct, 1, 4, Qt::AlignRight);
    rbShowAll = new QRadioButton(QStringLiteral("Show All"));
    rbShowAll->setObjectName(QStringLiteral("rbShowAll"));
    rbShowPosition = new QRadioButton(QStringLiteral("Show Record With Position"));
    rbShowPosition->setObjectName(QStringLiteral("rbShowPosition"));
    // The two radio buttons share pInput as parent, so Qt makes them exclusive. Checking one is
    // enough to clear the other, here and in SetLayoutData.
    rbShowPosition->setChecked(true);
    g->addWidget(rbShowAll, 0, 6);
    g->addWidget(rbShowPosition, 1, 6);
    g->setColumnStretch(7, 1);
    layout->addWidget(pInput);

    auto* pDetails = new QWidget;
    pDetails->setObjectName(QStringLiteral("pDetails"));
    auto* dl = new QVBoxLayout(pDetails);
    dl->setContentsMargins(0, 0, 0, 0);
    DataGrid = new rt::TTreeGrid;
    DataGrid->setObjectName(QStringLiteral("DataGrid"));
    ConfigureSummaryGrid(DataGrid);
    DataGrid->SetWordWrap(false);
    QFont small = DataGrid->font();
    small.setPointSize(8);
    DataGrid->setFont(small);
    m_columns.Reset();
    m_columns.Apply(DataGrid, false, QStringLiteral("Prompt Date"));
    DataGrid->SetRootNode(m_root.get());
    m_update.SetGrid(DataGrid);
    // Keeps the column set in step with what the user drags, since ColumnOf lookups and the saved
    // column list are taken from it.
    DataGrid->OnColumnMoved = [this](int from, int to) { m_columns.Move(from, to); };
    DataGrid->OnGetNodeAttributes = [this](rt::TTreeGridNode* node, int, rt::TColor& back, rt::TColor&) {
        // The cast relies on the tree under m_root holding nothing but TSummaryNode objects.
        // m_totalColor is read at call time, so a new colour scheme needs no new handler.
        if (static_cast<TSummaryNode*>(node)->Total)
            back = m_totalColor;
    };
    dl->addWidget(DataGrid);
    layout->addWidget(pDetails, 1);

    pmRightClick = new QMenu(this);
    pmRightClick->setObjectName(QStringLiteral("pmRightClick"));
    mCopySymbol = pmRightClick->addAction(QStringLiteral("Copy Symbol"), this, [this] { mCopySymbolClick(); });
    mDetailInfo = pmRightClick->addAction(QStringLiteral("Detail Info"), this, [this] { mDetailInfoClick(); });
    mBookTrade = pmRightClick->addAction(QStringLiteral("Book Trade"), this, [this] { mBookTradeClick(); });
    mPreferenceConf = pmRightClick->addAction(QStringLiteral("Preference Setting"), this, [this] { mPreferenceConfClick(); });
    // The two entitlements work in opposite directions: NonUserPreference hides its entry, while
    // BookTradeEntry is needed for its entry to show.
    mPreferenceConf->setVisible(!positionview::Entitled(QStringLiteral("NonUserPreference")));
    mBookTrade->setVisible(positionview::Entitled(QStringLiteral("BookTradeEntry")));
    DataGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DataGrid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { pmRightClick->popup(DataGrid->mapToGlobal(p)); });
    // Style 1 opens the details and any other value copies the symbol. The click point is not
    // used; both actions work on the selected row.
    DataGrid->OnDblClick = [this](QPoint) {
        if (m_dblClickStyle == 1)
            mDetailInfoClick();
        else
            mCopySymbolClick();
    };

    // Index 0 is the entry for all users. Its text is translated, so the code tests the index,
    // never the text, to recognise it.
    cmbUser->addItem(rt::moduleText(QStringLiteral("<Show All>")));
    cmbUser->addItems(SummaryUserChoices());
    cmbUser->setCurrentIndex(0);
    // activated and clicked fire for user actions only, not for setCurrentIndex or setChecked.
    // Code that changes these controls must therefore call the handler itself, as SelectProduct
    // and cmbUserChange do.
    connect(cmbProduct, &QComboBox::activated, this, [this] { cmbProductChange(); });
    connect(cmbUser, &QComboBox::activated, this, [this] { cmbUserChange(); });
    connect(chkAllAcct, &QCheckBox::clicked, this, [this] { chkAllAcctClick(); });
    connect(rbShowAll, &QRadioButton::clicked, this, [this] { rbShowAllClick(); });
    connect(rbShowPosition, &QRadioButton::clicked, this, [this] { rbShowPositionClick(); });
    // In this mode the user and account controls are hidden but still exist, so code that reads
    // them needs no special case. All Account stays checked and SetLayoutData skips the saved
    // filters.
    if (TKx2ApplicationProfile::GetInstance().Mode == 1)
        for (QWidget* w : std::initializer_list<QWidget*>{lblUser, cmbUser, lblAccount, eAccount, chkAllAcct, lblAllAcct})
            w->hide();
}

// ---- products and prompt symbols ----------------------------------------------------------

void TKx2LMEPositionFrm::requestProducts() {
    TsubMgr* manager = TsubMgr::last();
    TsubList* list = manager ? manager->listOf(QStringLiteral("LME"), true) : nullptr;
    if (!list)
        return;
    // States 1 and 3 count as finished, here and for the symbol lists. Such a list is handled at
    // once; any other state waits for the completion callback.
    if (list->state == 1 || list->state == 3) {
        onProductList(list);
        return;
    }
    list->AddOnComplete(lmeview::kProductProc, this, [this](void* sender) { onProductList(static_cast<TsubList*>(sender)); },
                        QStringLiteral("TKx2LMEPositionFrm"));
}

void TKx2LMEPositionFrm::onProductList(TsubList* list) {
    if (!list || !(list->state == 1 || list->state == 3))
        return;
    // The product list is wanted once, so the callback is removed as soon as a finished list has
    // arrived.
    list->DeleteOnComplete(lmeview::kProductProc, this);
    cmbProduct->clear();
    for (int i = 0; i < list->Count(); ++i)
        if (const QString entry = list->Strings(i).trimmed(); !entry.isEmpty())
            cmbProduct->addItem(entry);
    // Qt selects the first entry when items are added to an empty combo box. Clearing the index
    // keeps the box from showing a product that was never loaded.
    cmbProduct->setCurrentIndex(-1);
    if (!m_pendingProduct.isEmpty()) {
        // Copied and cleared before the call, because SelectProduct writes m_pendingProduct again
        // when the box is still empty, which happens if the list had no entries.
        const QString pending = m_pendingProduct;
        m_pendingProduct.clear();
        SelectProduct(pending);
    }
}

// Before the product list has arrived the name is kept in m_pendingProduct and onProductList tries
// it again. Once the box has entries, a name that is not among them is ignored and the current
// product stays.
void TKx2LMEPositionFrm::SelectProduct(const QString& product) {
    if (cmbProduct->count() == 0) {
        m_pendingProduct = product;
        return;
    }
    const int at = cmbProduct->findText(product);
    if (at < 0)
        return;
    cmbProduct->setCurrentIndex(at);
    cmbProductChange();
}

// Ends the waiting for symbol lists and for the first data of symbols. It must run while
// m_requestedLists and m_awaited still name the old subscriptions, since those two lists are the
// record of what to remove.
void TKx2LMEPositionFrm::dropSubscriptions() {
    if (TsubMgr* manager = TsubMgr::last())
        for (const QString& name : std::as_const(m_requestedLists))
            if (TsubList* list = manager->listOf(name, false))
                list->DeleteOnComplete(lmeview::kListProc, this);
    m_requestedLists.clear();
    for (const QString& symbol : std::as_const(m_awaited))
        if (TsubItem* item = lmeview::itemOf(symbol))
            item->DeleteOnData(this, &TKx2LMEPositionFrm::onSymbolData);
    m_awaited.clear();
}

void TKx2LMEPositionFrm::cmbProductChange() {
    const QString chosen = cmbProduct->currentText().trimmed();
    if (chosen.isEmpty() || chosen == m_product)
        return;
    // Old callbacks go first, so that symbols of the previous product cannot arrive in the emptied
    // view. The user and account filters stay and apply to the new product.
    dropSubscriptions();
    m_root->Children.clear();
    // m_nodes and m_totalNode do not own their nodes, so they have to be emptied together with the
    // children of m_root or they would point at freed memory.
    m_nodes.clear();
    m_totalNode = nullptr;
    m_rows.clear();
    m_symbolOrder.clear();
    m_types.clear();
    m_queue.clear();
    m_threeMonth.clear();
    m_tom.clear();
    m_cash.clear();
    m_lastThreeMonthPrice = 0;
    eCashDate->clear();
    eMonthDate->clear();
    DataGrid->NodesChanged();
    // Stopped until the first symbol list of the new product has been processed.
    m_plTimer->stop();
    m_product = chosen;
    TsubMgr* manager = TsubMgr::last();
    if (!manager)
        return;
    // Product "XX" is served by two lists, "XX" and "XX_HISTORY". They may finish in either order,
    // or one may be absent; each is merged into the same rows by onSymbolList.
    for (const QString& name : {chosen, chosen + QStringLiteral("_HISTORY")}) {
        TsubList* list = manager->listOf(name, true);
        if (!list)
            continue;
        if (list->state == 1 || list->state == 3) {
            onSymbolList(list);
            continue;
        }
        m_requestedLists << name;
        list->AddOnComplete(lmeview::kListProc, this, [this](void* sender) { onSymbolList(static_cast<TsubList*>(sender)); },
                            QStringLiteral("TKx2LMEPositionFrm"));
    }
}

void TKx2LMEPositionFrm::onSymbolList(TsubList* list) {
    // Testing with contains instead of equality lets the "_HISTORY" list of the product through as
    // well.
    if (!list || m_product.isEmpty() || !list->listName.contains(m_product)) {
        // A list of an earlier product: it is no longer wanted.
        if (list)
            list->DeleteOnComplete(lmeview::kListProc, this);
        return;
    }
    list->DeleteOnComplete(lmeview::kListProc, this);
    m_requestedLists.removeAll(list->listName);
    for (int i = 0; i < list->Count(); ++i) {
        const QString symbol = list->Strings(i).trimmed();
        // Three-month codes get no row of their own; classify finds the three-month prompt among
        // the remaining symbols by its type.
        if (symbol.isEmpty() || lme::IsThreeMonthCode(symbol))
            continue;
        TsubItem* item = lmeview::itemOf(symbol);
        // An item that already has data is classified now, otherwise its first data is awaited.
        // The m_awaited test avoids a second subscription for a symbol that is in both lists.
        if (item && item->state != 0) {
            classify(symbol);
        } else if (item && !m_awaited.contains(symbol)) {
            m_awaited << symbol;
            item->AddOnData(this, &TKx2LMEPositionFrm::onSymbolData, QStringLiteral("TKx2LMEPositionFrm"));
        }
        // The row is made even if the item has no data yet or cannot be found. A symbol present in
        // both lists gets one row and one place in m_symbolOrder.
        if (m_rows.find(symbol) == m_rows.end()) {
            auto row = std::make_unique<TDisplayData>();
            row->Symbol = symbol;
            m_rows.emplace(symbol, std::move(row));
            m_symbolOrder << symbol;
        }
    }
    Rebuild();
    m_plTimer->start();
}

// Reads the prompt type from the item and records it for the label and the sort order. Cash and
// three-month prompts also fill the date fields at the top. Without data it does nothing, and
// CellText then treats the symbol as Ordinary.
void TKx2LMEPositionFrm::classify(const QString& symbol) {
    TsubItem* item = lmeview::itemOf(symbol);
    if (!item || item->state == 0)
        return;
    const TLMEPromptType type = lme::PromptType(item->getValue(1506));
    m_types.insert(symbol, type);
    const QString date = lme::PromptDate(symbol, item);
    switch (type) {
    case TLMEPromptType::Cash:
        m_cash = symbol;
        eCashDate->setText(date);
        break;
    case TLMEPromptType::ThreeMonths:
        m_threeMonth = symbol;
        eMonthDate->setText(date);
        break;
    case TLMEPromptType::Tom: m_tom = symbol; break;
    case TLMEPromptType::Ordinary: break;
    }
}

void TKx2LMEPositionFrm::onSymbolData(void* sender) {
    auto* item = static_cast<TsubItem*>(sender);
    QString symbol;
    // The callback delivers the item and not its symbol, so the symbol is found by comparing
    // items. It is copied out of m_awaited because the entry is removed below.
    for (const QString& s : std::as_const(m_awaited))
        if (lmeview::itemOf(s) == item)
            symbol = s;
    if (symbol.isEmpty())
        return;
    item->DeleteOnData(this, &TKx2LMEPositionFrm::onSymbolData);
    m_awaited.removeAll(symbol);
    // Must come before redraw and sortRows: the prompt label depends on m_types, and the place of
    // the row on m_threeMonth. The quantities are untouched, so neither recompute nor a new total
    // is needed.
    classify(symbol);
    if (m_rows.find(symbol) == m_rows.end())
        return;
    m_update.Touch();
    redraw(symbol);
    sortRows();
}

// ---- figures ------------------------------------------------------------------------------

void TKx2LMEPositionFrm::recompute(const QString& symbol) {
    auto it = m_rows.find(symbol);
    if (it == m_rows.end())
        return;
    TDisplayData& row = *it->second;
    // Aggregation starts from a reset row and not from the last figures. The row object itself
    // stays in place. Nothing is drawn here; callers follow with redraw.
    row.Reset();
    TLMEPositionModel& model = TLMEPositionModel::GetInstance();
    model.Aggregate(row, model.GetPositions(symbol, m_userFilter, m_accountFilter));
    ++m_recomputes;
}

// Adds up the rows in m_rows, hidden ones included. Longs of 5 and 3 with shorts of 0 and 2 give
// LongQty 8 and ShortQty 2. Average prices and P&L are not totalled, which is why CellText leaves
// those cells of the Total row empty.
void TKx2LMEPositionFrm::recomputeTotal() {
    m_total.Reset();
    m_total.Symbol = lmeview::kTotal;
    for (const auto& [symbol, row] : m_rows) {
        m_total.LongQty += row->LongQty;
        m_total.ShortQty += row->ShortQty;
    }
    redrawTotal();
}

QString TKx2LMEPositionFrm::promptDateOf(const QString& symbol) const {
    return lme::PromptDate(symbol, lmeview::itemOf(symbol));
}

double TKx2LMEPositionFrm::plOf(const TDisplayData& row) const {
    const TsubItem* item = lmeview::itemOf(row.Symbol);
    return TLMEPositionModel::ProfitLoss(row, lme::GetSymbolReferencePrice(item), lme::ContractSize(item));
}

QString TKx2LMEPositionFrm::CellText(const QString& symbol, int id) const {
    if (symbol == lmeview::kTotal) {
        switch (id) {
        case 16: return LMEQtyText(m_total.LongQty);
        case 19: return LMEQtyText(m_total.ShortQty);
        // The Total row has no closing price, so this cell carries the caption for the net figure,
        // which stands in the next column in the default order.
        case 31:
            return rt::moduleText(QStringLiteral("Total Net"));
        case 4: return LMEQtyText(m_total.Net());
        default: return {};
        }
    }
    const TDisplayData* row = Row(symbol);
    if (!row)
        return {};
    switch (id) {
    case 16: return LMEQtyTextOrEmpty(row->LongQty);
    case 19: return LMEQtyTextOrEmpty(row->ShortQty);
    // An average within 1e-6 of zero is taken as no average and shown as an empty cell.
    case 1: return std::fabs(row->AvgLong) <= 1e-6 ? QString() : LMEPriceText(m_precision, row->AvgLong);
    case 2: return std::fabs(row->AvgShort) <= 1e-6 ? QString() : LMEPriceText(m_precision, row->AvgShort);
    case 29: return lme::PromptLabel(m_types.value(symbol, TLMEPromptType::Ordinary), promptDateOf(symbol));
    case 31: {
        const TsubItem* item = lmeview::itemOf(symbol);
        // A numeric closing price is formatted with the price precision; a text such as "N/A" is
        // shown as it came, and an empty value stays empty because it does not parse.
        const QString close = item ? item->getValue(31) : QString();
        bool ok = false;
        const double value = close.trimmed().toDouble(&ok);
        return ok ? LMEPriceText(m_precision, value) : close;
    }
    case 4: return LMEQtyTextOrEmpty(row->Net());
    case 607: {
        const double pl = plOf(*row);
        return std::fabs(pl) <= 1e-6 ? QString() : LMEPriceText(m_amountPrecision, pl);
    }
    default: return {};
    }
}

// Writes the texts in the order of kColumns and decides anew whether the row shows. The grid is
// not told about it: callers do that through m_update or with NodesChanged.
void TKx2LMEPositionFrm::redraw(const QString& symbol) {
    TSummaryNode* node = m_nodes.value(symbol);
    if (!node)
        return;
    node->Texts.clear();
    for (int f = 0; f < m_columns.DefaultCount(); ++f)
        node->Texts << CellText(symbol, lmeview::kColumns[size_t(f)].id);
    const TDisplayData* row = Row(symbol);
    node->Hidden = !row || !passes(*row);
}

void TKx2LMEPositionFrm::redrawTotal() {
    // There is no Total node before the first Rebuild with rows, nor after All Account has been
    // switched off.
    if (!m_totalNode)
        return;
    m_totalNode->Texts.clear();
    for (int f = 0; f < m_columns.DefaultCount(); ++f)
        m_totalNode->Texts << CellText(lmeview::kTotal, lmeview::kColumns[size_t(f)].id);
    m_totalNode->Hidden = m_rows.empty() || !passes(m_total);
}

// With All Account off and no account entered nothing passes, the Total included. Otherwise the
// position filter looks at both sides and not at the net: long 10 and short 10 still show although
// they cancel out.
bool TKx2LMEPositionFrm::passes(const TDisplayData& row) const {
    if (!chkAllAcct->isChecked() && m_accountFilter.isEmpty())
        return false;
    if (rbShowPosition->isChecked())
        return std::fabs(row.LongQty) > 1e-6 || std::fabs(row.ShortQty) > 1e-6;
    return true;
}

// Sets only the Hidden flags from the figures at hand, without recomputing or redrawing texts.
void TKx2LMEPositionFrm::ApplyVisibility() {
    for (const auto& [symbol, row] : m_rows)
        if (TSummaryNode* node = m_nodes.value(symbol))
            node->Hidden = !passes(*row);
    if (m_totalNode)
        m_totalNode->Hidden = m_rows.empty() || !passes(m_total);
    DataGrid->NodesChanged();
}

// Brings the whole view up to date: figures first, then nodes and texts, then the total, then the
// order. Nodes are created only where missing, so it also restores the tree after chkAllAcctClick
// has removed it.
void TKx2LMEPositionFrm::Rebuild() {
    for (const auto& [symbol, row] : m_rows)
        recompute(symbol);
    // The rows above were all recomputed from the model, so symbols queued by trades need no
    // second pass.
    m_queue.clear();
    if (!m_rows.empty() && !m_totalNode) {
        auto total = std::make_unique<TSummaryNode>(m_root.get());
        total->Key = lmeview::kTotal;
        total->Total = true;
        m_totalNode = total.get();
        m_root->Children.insert(m_root->Children.begin(), std::move(total));
    }
    for (const QString& symbol : std::as_const(m_symbolOrder)) {
        if (!m_nodes.contains(symbol)) {
            auto node = std::make_unique<TSummaryNode>(m_root.get());
            node->Key = symbol;
            // The map keeps a plain pointer while m_root owns the node. Sorting moves the owning
            // pointers and not the nodes, so it remains valid. Where the node is inserted does not
            // matter, as sortRows runs at the end.
            m_nodes.insert(symbol, node.get());
            m_root->Children.insert(m_root->Children.begin(), std::move(node));
        }
        redraw(symbol);
    }
    recomputeTotal();
    sortRows();
}

// Total comes first, the three-month prompt last, and the others run by prompt day between them. A
// three-month prompt dated a day before another one still goes to the bottom. With m_threeMonth
// empty, rows are ordered by day alone below the Total.
void TKx2LMEPositionFrm::sortRows() {
    auto& children = m_root->Children;
    const auto rank = [this](const std::unique_ptr<TSummaryNode>& n) {
        if (n->Total)
            return 0;
        return n->Key == m_threeMonth ? 2 : 1;
    };
    std::stable_sort(children.begin(), children.end(),
                     [&](const std::unique_ptr<TSummaryNode>& a, const std::unique_ptr<TSummaryNode>& b) {
                         if (rank(a) != rank(b))
                             return rank(a) < rank(b);
                         const int da = lme::PromptDay(promptDateOf(a->Key));
                         const int db = lme::PromptDay(promptDateOf(b->Key));
                         if (da != db)
                             return da < db;
                         // Prompts of one day keep the order of their codes.
                         return a->Key < b->Key;
                     });
    DataGrid->NodesChanged();
}

// ---- live updates -------------------------------------------------------------------------

void TKx2LMEPositionFrm::OnTrade(const TzubTrade* trade) {
    // Trades for symbols without a row are dropped. The others only queue their symbol, and
    // OnUpdateTick does the work: twenty trades in one symbol between two ticks cost one
    // recompute.
    if (!trade || m_rows.find(trade->symbol) == m_rows.end())
        return;
    if (!LMETradePasses(trade->account, m_accountFilter, m_userFilter))
        return;
    if (!m_queue.contains(trade->symbol))
        m_queue << trade->symbol;
}

void TKx2LMEPositionFrm::OnUpdateTick() {
    bool redrawn = false;
    for (const QString& symbol : std::as_const(m_queue)) {
        if (m_rows.find(symbol) == m_rows.end())
            continue;
        recompute(symbol);
        m_update.Touch();
        redraw(symbol);
        redrawn = true;
    }
    // The total covers all rows, so it is computed once after the loop and not for each symbol.
    if (redrawn)
        recomputeTotal();
    m_queue.clear();
    // Called on every tick, even with an empty queue, because OnPLTick and onSymbolData only call
    // Touch and rely on this call.
    m_update.Tick();
}

void TKx2LMEPositionFrm::OnPLTick() {
    // Only the three-month row is refreshed here, and only if the P&L column is in use and the row
    // has a long or short quantity.
    if (m_threeMonth.isEmpty() || m_columns.ColumnOf(607) < 0)
        return;
    const TDisplayData* row = Row(m_threeMonth);
    TSummaryNode* node = m_nodes.value(m_threeMonth);
    if (!row || !node || (std::fabs(row->LongQty) < 1e-6 && std::fabs(row->ShortQty) < 1e-6))
        return;
    TsubItem* item = lmeview::itemOf(m_threeMonth);
    const double price = lme::GetSymbolReferencePrice(item);
    if (std::fabs(price - m_lastThreeMonthPrice) >= 1e-6)
        m_lastThreeMonthPrice = price;
    if (!item || !(item->state == 1 || item->state == 3))
        return;
    // Every value is written, zero included: a P&L that fell to 0 must not keep the last
    // figure on screen.
    const double pl = TLMEPositionModel::ProfitLoss(*row, price, lme::ContractSize(item));
    // Texts is indexed by field, not by the column on screen. In kColumns the P&L is the sixth
    // entry, index 5, even if the user has dragged it elsewhere.
    const int field = m_columns.FieldOf(607);
    const QString text = std::fabs(pl) <= 1e-6 ? QString() : LMEPriceText(m_amountPrecision, pl);
    // An unchanged text is not written again and does not call Touch.
    if (field < node->Texts.size() && node->Texts[field] != text) {
        m_update.Touch();
        node->Texts[field] = text;
    }
}

// ---- filters ------------------------------------------------------------------------------

void TKx2LMEPositionFrm::AccountExit() {
    // The filter changes only after the entry has been accepted; an unknown or refused account
    // leaves rows and filter as they were. An empty entry clears the filter, and with All Account
    // off passes then hides all rows.
    const QString text = eAccount->text().trimmed();
    if (text == m_accountFilter)
        return;
    m_pendingProduct.clear();
    if (!text.isEmpty()) {
        const TAccount* account = positionview::FindAccount(text);
        // Only an account the session may see is summed.
        if (!account || !eAccount->ValidateAccountId())
            return;
        // The user box follows the account's user. A user not in the list gives -1, and both that
        // and 0 select the entry for all users, which means an empty user filter.
        const int at = cmbUser->findText(account->UserID);
        cmbUser->setCurrentIndex(at > 0 ? at : 0);
        m_userFilter = cmbUser->currentIndex() <= 0 ? QString() : cmbUser->currentText();
    }
    m_accountFilter = text;
    Rebuild();
}

// Either way the account is cleared. Switching the box on rebuilds over all accounts of the chosen
// user; switching it off removes the nodes but keeps m_rows and m_symbolOrder, from which Rebuild
// can make them again.
void TKx2LMEPositionFrm::chkAllAcctClick() {
    eAccount->clear();
    m_accountFilter.clear();
    const bool all = chkAllAcct->isChecked();
    eAccount->setEnabled(!all);
    lblAccount->setEnabled(!all);
    if (all) {
        Rebuild();
        return;
    }
    // The rows come back with the next rebuild, once an account is entered.
    m_root->Children.clear();
    m_nodes.clear();
    m_totalNode = nullptr;
    DataGrid->NodesChanged();
}

void TKx2LMEPositionFrm::cmbUserChange() {
    const QString user = cmbUser->currentIndex() <= 0 ? QString() : cmbUser->currentText();
    if (user == m_userFilter)
        return;
    eAccount->clear();
    m_accountFilter.clear();
    m_pendingProduct.clear();
    // Set before chkAllAcctClick, whose Rebuild already reads it. The account is dropped, so the
    // new user is shown over all accounts.
    m_userFilter = user;
    chkAllAcct->setChecked(true);
    chkAllAcctClick();
}

// ---- actions ------------------------------------------------------------------------------

QString TKx2LMEPositionFrm::SelectedSymbol() const {
    const auto* node = static_cast<const TSummaryNode*>(DataGrid->Selected());
    // Empty for the Total row as well as for no selection, so the menu actions that start from
    // this symbol do nothing in both cases.
    return node && !node->Total ? node->Key : QString();
}

void TKx2LMEPositionFrm::SelectSymbol(const QString& symbol) {
    if (TSummaryNode* node = m_nodes.value(symbol))
        DataGrid->SetSelection(node);
}

void TKx2LMEPositionFrm::mCopySymbolClick() {
    const QString symbol = SelectedSymbol();
    if (symbol.isEmpty())
        return;
    TGlobalSelection::GetInstance().setValue(0, symbol);
    if (TKx2EventMgr* hub = TKx2EventMgr::GetInstance()) {
        // The order exists only for the duration of the dispatch and carries just the symbol. It
        // is freed on return, so a receiver must not keep the pointer.
        auto order = std::make_unique<TzubOrder>();
        order->symbol = symbol;
        hub->DispatchCopyOrder(this, order.get());
    }
}

// Passes the row and the filters as "Name=value" entries. "LMEDetails" has to match GetFrameName
// of TKx2LMEDetailsFrm. The account is the text of the entry field, which can differ from
// m_accountFilter if the entry was refused.
void TKx2LMEPositionFrm::mDetailInfoClick() {
    const QString symbol = SelectedSymbol();
    if (symbol.isEmpty())
        return;
    const QString user = cmbUser->currentIndex() <= 0 ? QString() : cmbUser->currentText();
    const QString param = rt::joinCommaText(QStringList{
        QStringLiteral("Date=") + lme::PromptDate(symbol, lmeview::itemOf(symbol)), QStringLiteral("Product=") + m_product,
         QStringLiteral("Symbol=") + symbol, QStringLiteral("User=") + user,
         QStringLiteral("Account=") + eAccount->text()});
    TKx2FunctionRegistry::GetInstance().ExecuteFunction(this, QStringLiteral("LMEDetails"), param);
}

void TKx2LMEPositionFrm::mBookTradeClick() {
    const QString symbol = SelectedSymbol();
    if (symbol.isEmpty())
        return;
    const QString param = rt::joinCommaText(QStringList{QStringLiteral("Symbol=") + symbol, QStringLiteral("Type=Carry"),
                                             QStringLiteral("Account=") + eAccount->text().trimmed()});
    TKx2FunctionRegistry::GetInstance().ExecuteFunction(this, QStringLiteral("BookTradeEntry"), param);
}

void TKx2LMEPositionFrm::mPreferenceConfClick() {
    TKx2FunctionRegistry::GetInstance().ExecuteFunction(this, QStringLiteral("User Preference"),
                                                        QStringLiteral("ActivePageIndex=4"));
}

// ---- readers ------------------------------------------------------------------------------

const TDisplayData* TKx2LMEPositionFrm::Row(const QString& symbol) const {
    // The pointer belongs to the view, and for a symbol it is valid until the next product change
    // clears m_rows. An unknown symbol gives null.
    if (symbol == lmeview::kTotal)
        return &m_total;
    const auto it = m_rows.find(symbol);
    return it == m_rows.end() ? nullptr : it->second.get();
}

// Lists visible rows only, in the order of the grid; a visible Total appears under its key
// "Total".
QStringList TKx2LMEPositionFrm::RowOrder() const {
    QStringList keys;
    for (const auto& child : m_root->Children)
        if (!child->Hidden)
            keys << child->Key;
    return keys;
}

// ---- layout, colours, fonts ---------------------------------------------------------------

QByteArray TKx2LMEPositionFrm::GetLayoutData() {
    // Without CreateView there are no widgets to read, so the layout last set is handed back
    // unchanged.
    if (!m_built)
        return LayoutData;
    QStringList values;
    // The name "Symbol" holds the product here, and SetLayoutData reads it as such.
    values << QStringLiteral("Symbol=") + m_product;
    values << QStringLiteral("User=") + (cmbUser->currentIndex() <= 0 ? QString() : cmbUser->currentText());
    values << QStringLiteral("Account=") + eAccount->text();
    // Written only when checked; on restore a missing entry counts as unchecked.
    if (chkAllAcct->isChecked())
        values << QStringLiteral("allAcctChecked=1");
    values << QStringLiteral("ColList=") + m_columns.Write(DataGrid);
    values << QStringLiteral("ShowAll=") + (rbShowPosition->isChecked() ? u'0' : u'1');
    LayoutData = GetBytes(rt::joinCommaText(values));
    return LayoutData;
}

// Columns and filters are restored before the product, so that rows loaded by SelectProduct are
// already filtered. On a view not yet built the data is only stored by the base class.
void TKx2LMEPositionFrm::SetLayoutData(const QByteArray& data) {
    TFrameKx2Base::SetLayoutData(data);
    if (!m_built || data.isEmpty())
        return;
    rt::TStringList values;
    values.SetCommaText(GetString(data));
    if (const QString list = values.Values(QStringLiteral("ColList")); !list.isEmpty())
        if (m_columns.Restore(list, {29, "Prompt Date", 100, 1})) {
            // Laying out the columns again calls for the fonts and the prompt colour to be applied
            // to them once more.
            m_columns.Apply(DataGrid, false, QStringLiteral("Prompt Date"));
            InitializeFont();
            applyPromptColumnColour();
        }
    const bool internet = TKx2ApplicationProfile::GetInstance().Mode == 1;
    if (!internet) {
        const bool all = values.Values(QStringLiteral("allAcctChecked")) == QLatin1String("1");
        chkAllAcct->setChecked(all);
        eAccount->setEnabled(!all);
        lblAccount->setEnabled(!all);
        if (all)
            eAccount->clear();
        const QString user = values.Values(QStringLiteral("User"));
        if (const int at = cmbUser->findText(user); !user.isEmpty() && at > 0) {
            cmbUser->setCurrentIndex(at);
            m_userFilter = user;
        }
        const QString account = values.Values(QStringLiteral("Account")).trimmed();
        if (!all && !account.isEmpty() && positionview::FindAccount(account)) {
            // The text goes in first because ValidateAccountId takes no argument and checks the
            // field itself. A refused account is removed again and does not become the filter.
            eAccount->setText(account);
            if (eAccount->ValidateAccountId())
                m_accountFilter = account;
            else
                eAccount->clear();
        }
    }
    if (values.Values(QStringLiteral("ShowAll")) == QLatin1String("1"))
        rbShowAll->setChecked(true);
    else if (values.Values(QStringLiteral("ShowAll")) == QLatin1String("0"))
        rbShowPosition->setChecked(true);
    if (const QString product = values.Values(QStringLiteral("Symbol")); !product.isEmpty())
        SelectProduct(product);
    // SelectProduct does nothing if the product is already shown, so the restored filters are
    // applied by an explicit Rebuild.
    if (!m_product.isEmpty())
        Rebuild();
    ApplyVisibility();
}

void TKx2LMEPositionFrm::InitializeColor() {
    TFrameKx2Base::InitializeColor();
    if (!DataGrid)
        return;
    applyBackColor(this, BackColor);
    // The panels are found by the object names given in buildControls; renaming one there would
    // silently leave it uncoloured.
    for (const char* name : {"pInput", "pDetails"})
        if (auto* panel = findChild<QWidget*>(QLatin1String(name)))
            applyBackColor(panel, BackColor);
    for (QWidget* l : std::initializer_list<QWidget*>{lblCashDate, lblProduct, lblMonthDate, lblUser, lblAccount,
                                                      lblAllAcct, rbShowAll, rbShowPosition, chkAllAcct})
        applyFontColor(l, LabelFontColor);
    for (QWidget* e : std::initializer_list<QWidget*>{eCashDate, eMonthDate, cmbProduct, cmbUser}) {
        applyBackColor(e, NormalInputBackColor);
        applyFontColor(e, DataColor);
    }
    applyBackColor(eAccount, coEntryInactiveBground);
    applyFontColor(eAccount, DataColor);
    eAccount->SetBorderColor(coBorderColor);
    // The returned colour is what the OnGetNodeAttributes handler paints behind the Total row.
    m_totalColor = ApplySummaryGridColours(DataGrid, *this);
    const QString scheme = positionview::Preference(QStringLiteral("Color"));
    m_promptColor = TUserConfigMgr::GetInstance().GetColorValueDef(scheme, QStringLiteral("coMonthStrikeBGColor"), 0);
    applyPromptColumnColour();
}

void TKx2LMEPositionFrm::applyPromptColumnColour() {
    // The column set may not contain the prompt column, or the grid may have fewer columns, so the
    // index is checked. A colour of 0 means none is configured and clears the column colour.
    const int column = m_columns.ColumnOf(29);
    if (column < 0 || column >= DataGrid->ColCount())
        return;
    DataGrid->Column(column).Color = m_promptColor != 0 ? m_promptColor : rt::clNone;
    DataGrid->ColumnsChanged();
}

// Hands out fonts already held by the frame; to pick up changed settings the base version must run
// first, as CreateView does.
void TKx2LMEPositionFrm::InitializeFont() {
    if (!DataGrid)
        return;
    for (QWidget* l : std::initializer_list<QWidget*>{lblCashDate, lblProduct, lblMonthDate, lblUser, lblAccount,
                                                      lblAllAcct, rbShowAll, rbShowPosition, chkAllAcct, cmbProduct,
                                                      cmbUser})
        l->setFont(LabelFont);
    for (QWidget* e : std::initializer_list<QWidget*>{eCashDate, eMonthDate, eAccount})
        e->setFont(DataFont);
    ApplySummaryGridFonts(DataGrid, DataFont, TitleFont, m_customFont);
}
