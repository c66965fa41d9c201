/*
 * Shows one grid row per symbol with long, short and net quantities summed over the accounts that
 * hold it, plus a total row, filters and CSV export. A model event passes through OnSummaryChanged
 * to UpdateRow, which recomputes the symbol's figures and decides whether its row is hidden;
 * UpdateTotals then sums the visible rows. Bursts of events share one open grid update that
 * RefreshGrid closes, at once or from a timer. The root node owns the rows, while m_nodes,
 * m_values and m_gross refer to them by symbol key and are cleared together with them. CreateView
 * has to run before the filters, the layout restore or the export are used.
 */
#include "Kx2PositionSummaryFrm.h"

#include "Account.h"
#include "AccountModel.h"
#include "FennickSet.h"
#include "GlobalSelection.h"
#include "KX2Dialogs.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2EventMgr.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2Utils.h"
#include "PortfolioClass.h"
#include "PositionSummaryModel.h"
#include "SymbolHistoryEdit.h"
#include "UserConfigMgr.h"
#include "UserProfile.h"
#include "eButton.h"
#include "subItem.h"
#include "subMgr.h"

#include "rtLanguageModule.h"
#include "rtClock.h"
#include "rtFileDialog.h"
#include "rtStringList.h"
#include "rtSysUtils.h"

#include <QDateEdit>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QSaveFile>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace possum {

TUserConfigMgr& config() {
    return TUserConfigMgr::GetInstance();
}

// The constructor of this namespace-scope object runs during static initialisation and hands the
// registry a factory. The factory only constructs the view; the widgets, listeners and rows come
// later, from CreateView.
struct RegisterPositionSummary {
    RegisterPositionSummary() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            7, [] { return static_cast<TFrameKx2Base*>(new TKx2PositionSummaryFrm); });
    }
} registerPositionSummary;

// Key of the total row in m_nodes and m_values, where it sits beside the symbol keys. Rebuild
// clears both maps and UpdateTotals puts the key back.
const QString kTotal = QStringLiteral("TOTALNODE");
const QString kShowAll = QStringLiteral("<Show All>");

// The id is what CellText switches on and what a saved layout stores, while the position in
// kColumns is the index into a node's Texts. With left set the column gets alignment 1, otherwise
// 0, which the grid setup turns into right justified.
struct Column {
    int id;
    const char* caption;
    bool left;
    int width;
};
// The array order fixes the order of every node's Texts, so 1004 is found at index 8 and 1006 at
// index 10. Moving a column on screen changes m_current, not this order.
constexpr Column kColumns[] = {{20, "Exchange", true, 80},     {0, "Symbol", true, 80},
                               {21, "Symbol Name", true, 100}, {29, "Expire Date", true, 90},
                               {1000, "Prev Long", false, 90}, {1001, "Prev Short", false, 90},
                               {1002, "Day Long", false, 90},  {1003, "Day Short", false, 90},
                               {1004, "Net Long", false, 90},  {1005, "Net Short", false, 90},
                               {1006, "Net", false, 90}};

// "yyyy/mm/dd", failing that "mm/dd/yyyy"; invalid when neither.
QDate readExpiry(const QString& text) {
    QDate d = QDate::fromString(text.trimmed(), QStringLiteral("yyyy/MM/dd"));
    if (!d.isValid())
        d = QDate::fromString(text.trimmed(), QStringLiteral("MM/dd/yyyy"));
    return d;
}

// Gives null when there is no subscription manager, so callers test the result before they read
// from it.
TsubItem* itemOf(const QString& key) {
    TsubMgr* manager = TsubMgr::last();
    return manager ? manager->SymbolOfStatic(key, true) : nullptr;
}

}  // namespace possum

TKx2PositionSummaryFrm::TKx2PositionSummaryFrm(QWidget* owner) : TFrameKx2Base(owner) {
    setObjectName(QStringLiteral("Kx2PositionSummaryFrm"));
}

TKx2PositionSummaryFrm::~TKx2PositionSummaryFrm() {
    if (RefreshTimer)
        RefreshTimer->stop();
    // The model listener is registered in CreateView, so a view that was never built has nothing
    // to remove.
    if (m_built)
        if (TPositionSummaryModel* model = TPositionSummaryModel::GetInstance())
            model->RemoveListener(this);
    m_hub.clear();
    // Each key still in m_awaited has a callback attached to its item. It is detached here, as a
    // later arrival of data would otherwise call into a destroyed view.
    for (const QString& key : std::as_const(m_awaited))
        if (TsubItem* item = possum::itemOf(key))
            item->DeleteOnData(this, &TKx2PositionSummaryFrm::onItemData);
    stopWaitingOnSeries();
    for (const QString& key : std::as_const(m_awaitedNames))
        if (TsubItem* item = possum::itemOf(key))
            item->DeleteOnData(this, &TKx2PositionSummaryFrm::onNameData);
    // The grid holds a plain pointer to the root node. Members are destroyed before QWidget
    // deletes its child widgets, so without this the grid would outlive the nodes it points to.
    if (Grid)
        Grid->SetRootNode(nullptr);
}

// The new view gets the default columns and no filters; nothing is copied from this one. As
// CreateView has already run, SetLayoutData can be applied to it straight away.
TFrameKx2Base* TKx2PositionSummaryFrm::Clone() {
    auto* view = new TKx2PositionSummaryFrm;
    view->CreateView();
    return view;
}

// Turns a column id into its index in Texts, for example 29 into 3. An unknown id gives -1, which
// SetLayoutData uses to drop columns it does not know.
int TKx2PositionSummaryFrm::fieldOf(int id) const {
    for (int i = 0; i < int(std::size(possum::kColumns)); ++i)
        if (possum::kColumns[i].id == id)
            return i;
    return -1;
}

void TKx2PositionSummaryFrm::CreateView() {
    m_built = true;
    // Grid does not exist yet, so this call does no more than the base class part. The call near
    // the end of CreateView colours the widgets.
    InitializeColor();
    m_language = possum::config().GetIntValue(QStringLiteral("Preference"), QStringLiteral("Language"), 1);
    m_realtimeSort = possum::config().GetBooleanValue(QStringLiteral("Preference"), QStringLiteral("PositionSummaryRealtimeSort"));
    m_syncSymbol = possum::config().GetBooleanValue(QStringLiteral("Preference"), QStringLiteral("SyncSymbol"));
    m_customFont = TKx2ApplicationProfile::GetInstance()
                       .getValue(QStringLiteral("CLIENT APP"), QStringLiteral("CustomFont"))
                       .startsWith(u'Y', Qt::CaseInsensitive);
    for (const auto& c : possum::kColumns)
        m_default.AddColumn(c.id, QString::fromLatin1(c.caption), c.left ? 1 : 0, c.width, -1, csNormal);
    // m_current is the working copy that follows column moves and restored layouts; m_default
    // keeps the built-in set.
    m_current.Assign(m_default);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("FilterPanel"));
    auto* h = new QHBoxLayout(panel);
    h->setContentsMargins(5, 4, 5, 4);
    auto label = [&](QLabel*& l, const char* text) {
        l = new QLabel(QString::fromLatin1(text));
        h->addWidget(l);
    };
    label(lblUser, "User");
    cmbUser = new Fennick::TColorCombobox;
    cmbUser->setObjectName(QStringLiteral("cmbUser"));
    h->addWidget(cmbUser);
    label(lblExchange, "Exchange");
    cmbExchange = new Fennick::TColorCombobox;
    cmbExchange->setObjectName(QStringLiteral("cmbExchange"));
    h->addWidget(cmbExchange);
    label(lblSeries, "Series");
    cmbSeries = new Fennick::TColorCombobox;
    cmbSeries->setObjectName(QStringLiteral("cmbSeries"));
    h->addWidget(cmbSeries);
    label(lblSymbol, "Symbol");
    eSymbol = new TSymbolHistoryEdit;
    eSymbol->setObjectName(QStringLiteral("eSymbol"));
    eSymbol->EnterCommits = true;
    eSymbol->setMinimumWidth(90);
    // Leaving the field runs the whole symbol filter, including the exchange and series that
    // follow from the symbol.
    eSymbol->OnExit = [this](QObject*) { SymbolExit(); };
    h->addWidget(eSymbol);
    cbExpireDate = new Fennick::TColorCheckBox;
    cbExpireDate->setObjectName(QStringLiteral("cbExpireDate"));
    cbExpireDate->setText(rt::moduleText(QStringLiteral("Expire Date")) + QStringLiteral("(<=)"));
    h->addWidget(cbExpireDate);
    dtExpireDate = new QDateEdit;
    dtExpireDate->setObjectName(QStringLiteral("dtExpireDate"));
    dtExpireDate->setCalendarPopup(true);
    dtExpireDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    dtExpireDate->setEnabled(false);
    dtExpireDate->setDate(rt::Clock::exchangeNow().date());
    h->addWidget(dtExpireDate);
    bExport = new Fennick::TeButton;
    bExport->setObjectName(QStringLiteral("bExport"));
    bExport->setText(QStringLiteral("Export"));
    h->addWidget(bExport);
    h->addStretch();
    layout->addWidget(panel);

    Grid = new rt::TTreeGrid;
    Grid->setObjectName(QStringLiteral("Grid"));
    ConfigureSummaryGrid(Grid);
    Grid->SetShowLines(true);
    QVector<rt::TTreeGridColumn> columns;
    for (int i = 0; i < m_current.getCount(); ++i) {
        const PColinfo c = m_current.getColInfo(i);
        rt::TTreeGridColumn col;
        col.Caption = c->showLabel;
        col.Key = QString::number(c->attr);
        col.Width = c->width;
        col.Alignment = c->alignment == 0 ? rt::taRightJustify : c->alignment == 2 ? rt::taCenter : rt::taLeftJustify;
        // Field ties the screen column to an index in Texts, so the cells stay right in whatever
        // order the columns are shown.
        col.Field = fieldOf(c->attr);
        columns << col;
    }
    Grid->SetColumns(columns);
    Grid->SetStructureCol(1);
    m_root = std::make_unique<TSummaryNode>();
    Grid->SetRootNode(m_root.get());
    // The grid reports a screen position, which m_current translates into a column id. That works
    // only while m_current has the same order as the grid.
    Grid->OnTitleClick = [this](int col) {
        if (col >= 0 && col < m_current.getCount())
            SortBy(m_current.getColInfo(col)->attr);
    };
    Grid->OnDblClick = [this](QPoint) { GridDblClick(); };
    // Repeats the move in m_current, since title clicks, saved widths and the export look columns
    // up by screen position. Key and info are read first because the entry at the old position is
    // gone after the delete.
    Grid->OnColumnMoved = [this](int from, int to) {
        const QString key = m_current.keyAt(from);
        const PColinfo info = m_current.getColInfo(from);
        m_current.deleteColInfo(from);
        m_current.insertColInfo(to, key, info);
    };
    // The cast holds because the nodes put under the root are all TSymbolSummaryNode objects, made
    // in UpdateRow or UpdateTotals. Ordinary rows keep the colours the grid passed in.
    Grid->OnGetNodeAttributes = [this](rt::TTreeGridNode* node, int, rt::TColor& back, rt::TColor& fore) {
        if (static_cast<TSummaryNode*>(node)->Total) {
            back = m_totalColor;
            // The total's light ground under a dark scheme's light data colour: black reads.
            fore = rt::ReadableInk(fore, m_totalColor, rt::clBlack);
        }
    };
    layout->addWidget(Grid, 1);

    PopupMenu = new QMenu(this);
    QAction* font = PopupMenu->addAction(QStringLiteral("Font"));
    connect(font, &QAction::triggered, this, [this] {
        QFont f = Grid->font();
        // The dialog works on a copy of the font, so DataFont changes only when it is accepted.
        if (KX2FontDialog(f, this)) {
            DataFont = f;
            InitializeFont();
        }
    });
    Grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu->popup(Grid->mapToGlobal(p)); });

    RefreshTimer = std::make_unique<rt::ClockTimer>();
    RefreshTimer->setInterval(1000);
    // Shows the changes that came too soon after the last refresh. RefreshGrid closes every open
    // update level, so the count is then zero and the timer stops until OnSummaryChanged starts it
    // again.
    RefreshTimer->OnTimer = [this] {
        if (RefreshPending)
            RefreshGrid();
        if (Grid->UpdateCount() == 0) {
            RefreshPending = false;
            RefreshTimer->stop();
        }
    };

    // The user list: every user of the desk the login supervises.
    cmbUser->addItem(rt::moduleText(possum::kShowAll));
    cmbUser->addItems(SummaryUserChoices());
    cmbUser->setCurrentIndex(0);
    cmbUser->setEnabled(TKx2ApplicationProfile::GetInstance().Mode != 1);
    // QComboBox emits activated only for a choice made by the user. The setCurrentIndex calls
    // elsewhere in this class therefore do not run these handlers again.
    connect(cmbUser, &QComboBox::activated, this, [this] { UserChange(); });
    loadExchanges();
    // The filter is taken from the item data, which holds the bare code, because the visible text
    // may read "code(name)". Entry 0 is "<Show All>" and stands for an empty filter.
    connect(cmbExchange, &QComboBox::activated, this, [this](int i) {
        SelectExchange(i <= 0 ? QString() : cmbExchange->itemData(i).toString());
    });
    cmbSeries->addItem(rt::moduleText(possum::kShowAll));
    connect(cmbSeries, &QComboBox::activated, this, [this](int i) {
        SelectSeries(i <= 0 ? QString() : cmbSeries->itemData(i).toString());
    });
    connect(cbExpireDate, &QCheckBox::clicked, this, [this] { ExpireDateClick(); });
    // editingFinished also comes when the field merely loses focus. Comparing with ExpireLimit
    // avoids filtering again for an unchanged date.
    connect(dtExpireDate, &QDateEdit::editingFinished, this, [this] {
        if (cbExpireDate->isChecked() && dtExpireDate->date() != ExpireLimit) {
            ExpireLimit = dtExpireDate->date();
            ApplyFilter();
        }
    });
    connect(bExport, &QPushButton::clicked, this, [this] { bExportClick(); });

    // An event whose payload does not convert to a row reaches OnSummaryChanged as null and leads
    // to a full rebuild.
    if (TPositionSummaryModel* model = TPositionSummaryModel::GetInstance())
        model->RegisterListener(this, [this](TObjectRef event, TObjectRef) {
            OnSummaryChanged(event.as<TPositionSummaryData>());
        });
    if (TKx2EventMgr* hub = TKx2EventMgr::GetInstance()) {
        m_hub.push_back(hub->ListenChannel(kx2cid::COLORUPDATE, [this](TObjectRef, TObjectRef) {
            TFrameKx2Base::InitializeColor();
            InitializeColor();
        }, this));
        m_hub.push_back(hub->ListenChannel(kx2cid::FONTUPDATE, [this](TObjectRef, TObjectRef) {
            TFrameKx2Base::InitializeFont();
            InitializeFont();
        }, this));
        // A list in the profile takes precedence in loadExchanges, so updates of the shared
        // exchange list matter only when that setting is empty.
        if (TKx2ApplicationProfile::GetInstance().getValue(QStringLiteral("CLIENT APP"), QStringLiteral("exchangeList")).isEmpty())
            m_hub.push_back(hub->ListenChannel(kx2cid::EXCHANGELISTUPDATE,
                                               [this](TObjectRef, TObjectRef) { loadExchanges(); }, this));
    }
    m_hub.push_back(TGlobalSelection::GetInstance().ListenChannel(
        QStringLiteral("4006"),
        [this](TObjectRef, TObjectRef) {
            const QString symbol = TGlobalSelection::GetInstance().getValue(4006);
            // SymbolExit writes the symbol back to the same global selection. The comparison with
            // the edit's text ends that echo, and a view whose symbol field is hidden or disabled
            // does not follow the selection.
            if (m_syncSymbol && eSymbol->isVisible() && eSymbol->isEnabled() &&
                symbol != eSymbol->getSymbolText()) {
                eSymbol->setSymbol(symbol);
                SymbolExit();
            }
        },
        this));
    InitializeColor();
    InitializeFont();
    // Comes last because it fills rows through the root node, the grid and the filter widgets,
    // which must exist by now.
    Rebuild();
}

// Takes the codes from the profile setting, failing that from the shared exchange list, and
// failing both offers HKFE alone. Runs again when the shared list changes, so the selection is
// looked up anew after the box is refilled.
void TKx2PositionSummaryFrm::loadExchanges() {
    const QString selected = ExchangeFilter;
    QStringList codes;
    const QString setting = TKx2ApplicationProfile::GetInstance().getValue(QStringLiteral("CLIENT APP"), QStringLiteral("exchangeList"));
    if (!setting.isEmpty())
        codes = rt::splitCommaText(setting);
    else if (rt::TStringList* list = possum::config().ExchangeList; list && list->Count() > 0)
        for (int i = 0; i < list->Count(); ++i)
            codes << list->Strings(i);
    if (codes.isEmpty())
        codes << QStringLiteral("HKFE");
    cmbExchange->clear();
    cmbExchange->addItem(rt::moduleText(possum::kShowAll));
    for (const QString& raw : codes) {
        const QString code = raw.trimmed();
        if (code.isEmpty())
            continue;
        // State 0 means that the item has no data yet. The entry then shows the bare code, and
        // awaitName has the name filled in when it arrives.
        TsubItem* item = possum::itemOf(code);
        const QString name = item && item->state != 0 ? ItemNameByLanguage(item, m_language, 21) : QString();
        cmbExchange->addItem(name.isEmpty() ? code : QStringLiteral("%1(%2)").arg(code, name), code);
        if (item && item->state == 0)
            awaitName(item);
    }
    // findData gives -1 for a code that is not in the box, and entry 0 is "<Show All>", so only an
    // index above zero is a real match.
    const int at = cmbExchange->findData(selected);
    cmbExchange->setCurrentIndex(at > 0 ? at : 0);
}

// Detaches the completion callback from the list being waited for. An empty m_seriesListName means
// that no wait is running, and since requestSeries calls this first, at most one list is watched
// at a time.
void TKx2PositionSummaryFrm::stopWaitingOnSeries() {
    if (m_seriesListName.isEmpty())
        return;
    if (TsubMgr* manager = TsubMgr::last())
        if (TsubList* list = manager->listOf(m_seriesListName, false))
            list->DeleteOnComplete("TKx2PositionSummaryFrm.series", this);
    m_seriesListName.clear();
}

// Fills the series box for ExchangeFilter, at once when the list is complete or there is none,
// otherwise from the completion callback. The caller has to set ExchangeFilter, and
// m_pendingSeries if a series is to be selected, before the call.
void TKx2PositionSummaryFrm::requestSeries() {
    stopWaitingOnSeries();
    TsubMgr* manager = TsubMgr::last();
    TsubList* list = manager && !ExchangeFilter.isEmpty() ? manager->listOf(ExchangeFilter, true) : nullptr;
    if (!list || list->state == 1) {
        loadSeries();
        return;
    }
    // Until the list is complete only "<Show All>" is offered; a pending series waits for it.
    cmbSeries->clear();
    cmbSeries->addItem(rt::moduleText(possum::kShowAll));
    m_seriesListName = ExchangeFilter;
    const QString exchange = ExchangeFilter;
    list->AddOnComplete("TKx2PositionSummaryFrm.series", this, [this, exchange](void* sender) {
        static_cast<TsubList*>(sender)->DeleteOnComplete("TKx2PositionSummaryFrm.series", this);
        m_seriesListName.clear();
        // The exchange was captured when the wait began. SymbolExit can clear ExchangeFilter
        // without starting a new request, and the late list must not fill the box then.
        if (exchange != ExchangeFilter)
            return;
        // loadSeries changes SeriesFilter only when it finds the pending series. Without such a
        // change the visible rows are still right and need no new filtering.
        const QString before = SeriesFilter;
        loadSeries();
        if (SeriesFilter != before)
            ApplyFilter();
    });
}

void TKx2PositionSummaryFrm::loadSeries() {
    cmbSeries->clear();
    cmbSeries->addItem(rt::moduleText(possum::kShowAll));
    TsubMgr* manager = TsubMgr::last();
    if (!manager || ExchangeFilter.isEmpty())
        return;
    TsubList* list = manager->listOf(ExchangeFilter, true);
    for (int i = 0; list && i < list->Count(); ++i) {
        const QString code = list->Strings(i).trimmed();
        if (code.isEmpty())
            continue;
        // A series is looked up under its code with a prefix, so "ABC" is found as "SER_ABC".
        // renameEntries takes the prefix off again to find the entry.
        TsubItem* item = possum::itemOf(QStringLiteral("SER_") + code);
        const QString name = item && item->state != 0 ? ItemNameByLanguage(item, m_language, 21) : QString();
        cmbSeries->addItem(name.isEmpty() ? code : QStringLiteral("%1(%2)").arg(code, name), code);
        if (item && item->state == 0)
            awaitName(item);
    }
    cmbSeries->setCurrentIndex(0);
    // The pending series becomes the filter only if the list offers it. It is forgotten in either
    // case, so a later load for another exchange cannot select it.
    if (!m_pendingSeries.isEmpty()) {
        const int at = cmbSeries->findData(m_pendingSeries);
        if (at > 0) {
            cmbSeries->setCurrentIndex(at);
            SeriesFilter = m_pendingSeries;
        }
        m_pendingSeries.clear();
    }
}

// ---- rows -----------------------------------------------------------------------------------

TPositionSides TKx2PositionSummaryFrm::figures(TPositionSummaryData* row, bool* gross) const {
    // Adds up the sides of the accounts that pass the user filter. The exchange of the symbol
    // decides once, for all its accounts, whether gross or net figures are added, and the caller
    // learns the choice through the gross flag.
    TPositionSides sum;
    TsubItem* item = possum::itemOf(row->Symbol);
    const QString exchange = item ? item->getValue(20) : QString();
    *gross = IsNonNetOffMarket(exchange);
    TAccountModel* accounts = TAccountModel::GetInstance();
    for (int i = 0; i < row->Accounts.Count(); ++i) {
        const TPositionSummaryDetailData* entry = row->Accounts.At(i);
        // An entry is left out only when its account is found and belongs to another user. If the
        // account is unknown, its position still counts.
        if (!UserFilter.isEmpty() && accounts)
            if (const TAccount* a = accounts->GetAccount(entry->AccountID); a && a->UserID != UserFilter)
                continue;
        TPositionDataClass* p = entry->Position();
        if (!p)
            continue;
        sum.Add(*gross ? GrossPositionSides(entry->Portfolio(), p, false) : NetPositionSides(entry->Portfolio(), p));
    }
    return sum;
}

void TKx2PositionSummaryFrm::fillNode(TSummaryNode* node, TPositionSummaryData* row) {
    bool gross = false;
    const TPositionSides s = figures(row, &gross);
    // The figures and the gross flag must be stored before the texts are built, because CellText
    // reads both by the node's key.
    m_values.insert(node->Key, s);
    // The flag can change for an existing row: the exchange may be unknown at first and arrive
    // with the item's data, so the key is removed as well as inserted.
    if (gross)
        m_gross.insert(node->Key);
    else
        m_gross.remove(node->Key);
    node->Texts = QStringList();
    for (const auto& c : possum::kColumns)
        node->Texts << CellText(node, c.id);
    // UpdateTotals adds up this copy in the node, while the cell texts and the zero test use the
    // one in m_values. Both have to be set from the same figures.
    auto* kept = static_cast<TSymbolSummaryNode*>(node);
    kept->Sides = s;
}

QString TKx2PositionSummaryFrm::CellText(const TSummaryNode* node, int id) const {
    const TPositionSides s = m_values.value(node->Key);
    // The total row has no item behind it. Its label goes into the Expire Date column, the other
    // text columns stay blank, and Net is a plain number even if some symbols show a long/short
    // pair.
    if (node->Total) {
        switch (id) {
        case 29: return rt::moduleText(QStringLiteral("Total"));
        case 1000: return SummaryQtyText(s.PrevLong);
        case 1001: return SummaryQtyText(s.PrevShort);
        case 1002: return SummaryQtyText(s.DayLong);
        case 1003: return SummaryQtyText(s.DayShort);
        case 1004: return SummaryQtyText(s.NetLong);
        case 1005: return SummaryQtyText(s.NetShort);
        case 1006: return SummaryQtyText(s.Net);
        default: return {};
        }
    }
    TsubItem* item = possum::itemOf(node->Key);
    // Until the item has data, the exchange, name and expiry stay blank, while the symbol and the
    // quantities can already be shown.
    const bool filled = item && item->state != 0;
    switch (id) {
    case 0: return node->Key;
    case 20: return filled ? item->getValue(20) : QString();
    case 29: return filled ? item->getValue(29) : QString();
    case 21: return filled ? ItemNameByLanguage(item, m_language, 10) : QString();
    case 1000: return SummaryQtyText(s.PrevLong);
    case 1001: return SummaryQtyText(s.PrevShort);
    case 1002: return SummaryQtyText(s.DayLong);
    case 1003: return SummaryQtyText(s.DayShort);
    case 1004: return SummaryQtyText(s.NetLong);
    case 1005: return SummaryQtyText(s.NetShort);
    case 1006:
        // A gross market keeps both sides open, so a long of 12 and a short of 5 read "12/5"
        // rather than 7. The cell is blank when both are zero within 1e-6.
        if (m_gross.contains(node->Key)) {
            if (std::fabs(s.NetLong) <= 1e-6 && std::fabs(s.NetShort) <= 1e-6)
                return {};
            return rt::FormatFloat(QStringLiteral("#,##0"), s.NetLong) + u'/' +
                   rt::FormatFloat(QStringLiteral("#,##0"), s.NetShort);
        }
        return SummaryQtyText(s.Net);
    default: return {};
    }
}

// The set keeps the callback from being attached twice, as UpdateRow asks again at every change
// while the item is empty. onItemData and the destructor detach it by the same keys.
void TKx2PositionSummaryFrm::awaitItem(const QString& key) {
    if (m_awaited.contains(key))
        return;
    TsubItem* item = possum::itemOf(key);
    if (!item)
        return;
    m_awaited.insert(key);
    item->AddOnData(this, &TKx2PositionSummaryFrm::onItemData, QStringLiteral("TKx2PositionSummaryFrm"));
}

// Kept apart from m_awaited because a different callback is attached: this one renames a filter
// entry and leaves the rows alone.
void TKx2PositionSummaryFrm::awaitName(TsubItem* item) {
    if (m_awaitedNames.contains(item->key))
        return;
    m_awaitedNames.insert(item->key);
    item->AddOnData(this, &TKx2PositionSummaryFrm::onNameData, QStringLiteral("TKx2PositionSummaryFrm"));
}

void TKx2PositionSummaryFrm::onNameData(void* sender) {
    auto* item = static_cast<TsubItem*>(sender);
    // A key that is no longer in the set has been dealt with, and the call is ignored. Otherwise
    // remove() has already taken the key out, which lets awaitName ask again later.
    if (!m_awaitedNames.remove(item->key))
        return;
    item->DeleteOnData(this, &TKx2PositionSummaryFrm::onNameData);
    renameEntries(item);
}

// A name that comes after its list was filled goes into the entry in place, so the user's
// choice stays where it is.
void TKx2PositionSummaryFrm::renameEntries(TsubItem* item) {
    const QString name = ItemNameByLanguage(item, m_language, 21);
    if (name.isEmpty())
        return;
    const QString serPrefix = QStringLiteral("SER_");
    auto rename = [&](QComboBox* box, const QString& code) {
        // Starts at 1 to leave "<Show All>" alone, and compares the item data because the text may
        // already contain a name.
        for (int i = 1; i < box->count(); ++i)
            if (box->itemData(i).toString() == code)
                box->setItemText(i, QStringLiteral("%1(%2)").arg(code, name));
    };
    if (item->key.startsWith(serPrefix))
        rename(cmbSeries, item->key.mid(serPrefix.size()));
    else
        rename(cmbExchange, item->key);
}

void TKx2PositionSummaryFrm::onItemData(void* sender) {
    auto* item = static_cast<TsubItem*>(sender);
    const QString key = m_awaited.contains(item->key) ? item->key : QString();
    QString found = key;
    // The item may carry a key other than the one it was asked for by. The awaited keys are then
    // looked up again to find the one that leads to this item.
    if (found.isEmpty())
        for (const QString& k : std::as_const(m_awaited))
            if (possum::itemOf(k) == item)
                found = k;
    if (found.isEmpty())
        return;
    // Once is enough: the figures come from the portfolio rows, the item only names them.
    item->DeleteOnData(this, &TKx2PositionSummaryFrm::onItemData);
    m_awaited.remove(found);
    // Goes through the normal change path, since the new data can alter not just the texts but
    // also the filter result and the choice between gross and net figures.
    if (TPositionSummaryModel* model = TPositionSummaryModel::GetInstance())
        if (TPositionSummaryData* row = model->Symbols.Get(found))
            OnSummaryChanged(row);
}

void TKx2PositionSummaryFrm::UpdateRow(TPositionSummaryData* row) {
    TSummaryNode* node = m_nodes.value(row->Symbol);
    if (!node) {
        auto fresh = std::make_unique<TSymbolSummaryNode>(m_root.get());
        fresh->Key = row->Symbol;
        node = fresh.get();
        // New rows go to the front, which leaves the total row at the end; they reach their sorted
        // place at the next sort. The vector may move its unique_ptrs, but the nodes stay put, so
        // the pointers in m_nodes remain valid.
        m_root->Children.insert(m_root->Children.begin(), std::move(fresh));
        m_structure = true;
        m_nodes.insert(row->Symbol, node);
    }
    TsubItem* item = possum::itemOf(row->Symbol);
    if (!item || item->state == 0)
        awaitItem(row->Symbol);
    fillNode(node, row);
    const bool wasHidden = node->Hidden;
    // Needs fillNode to have run, because the zero test reads the figures it stored. A symbol
    // whose position has been closed keeps its node and is only hidden, ready to reappear.
    node->Hidden = !RowPassesFilter(node) || m_values.value(node->Key).AllZero();
    // The flag collects changes over several rows until UpdateTotals uses and resets it.
    m_structure |= wasHidden != node->Hidden;
}

bool TKx2PositionSummaryFrm::RowPassesFilter(const TSummaryNode* node) const {
    if (node->Total)
        return true;
    if (!SymbolFilter.isEmpty() && node->Key != SymbolFilter)
        return false;
    TsubItem* item = possum::itemOf(node->Key);
    // Exchange, series and expiry cannot be judged without data, so the row is shown for now.
    // onItemData tests it again when the data arrives.
    if (!item || item->state == 0)
        return true;
    if (!ExchangeFilter.isEmpty() && item->getValue(20) != ExchangeFilter)
        return false;
    if (!SeriesFilter.isEmpty()) {
        QString series = item->getValue(141);
        // Without a series field the first three characters of the symbol stand in, so "ABCH5"
        // belongs to series "ABC". SymbolExit derives the series in the same way, and the two have
        // to agree.
        if (series.isEmpty())
            series = node->Key.left(3);
        if (series != SeriesFilter)
            return false;
    }
    if (cbExpireDate && cbExpireDate->isChecked()) {
        const QString text = item->getValue(29);
        // The limit is inclusive: with 2030-06-28 a contract that expires that day stays and one
        // of 2030-06-29 goes. A row with an empty or unreadable expiry is not filtered out.
        if (!text.isEmpty()) {
            const QDate expiry = possum::readExpiry(text);
            if (expiry.isValid() && expiry > ExpireLimit)
                return false;
        }
    }
    return true;
}

// Creates the total row if it is missing, sums the visible rows into it and tells the grid what
// changed. The Hidden flags must be up to date before the call, as they decide which rows count.
void TKx2PositionSummaryFrm::UpdateTotals(bool hideZero) {
    TSummaryNode* total = TotalNode();
    if (!total) {
        auto fresh = std::make_unique<TSymbolSummaryNode>(m_root.get());
        fresh->Key = possum::kTotal;
        fresh->Total = true;
        total = fresh.get();
        m_root->Children.push_back(std::move(fresh));
        m_nodes.insert(possum::kTotal, total);
    }
    TPositionSides sum;
    int counted = 0;
    for (const auto& child : m_root->Children) {
        // A row's Hidden already says whether it passes the filter and holds anything.
        if (child->Total || child->Hidden)
            continue;
        const auto* row = static_cast<const TSymbolSummaryNode*>(child.get());
        if (row->Sides.AllZero()) {
            if (hideZero)
                child->Hidden = true;
            continue;
        }
        sum.Add(row->Sides);
        ++counted;
    }
    // Stored before the texts are built, because CellText reads the total from m_values under this
    // key.
    m_values.insert(possum::kTotal, sum);
    const bool wasHidden = total->Hidden;
    // With no row counted the total row disappears too, so an empty result gives an empty grid
    // rather than a row of blanks.
    total->Hidden = counted == 0;
    m_structure |= wasHidden != total->Hidden;
    total->Texts = QStringList();
    for (const auto& c : possum::kColumns)
        total->Texts << CellText(total, c.id);
    // Only a row shown, hidden or added rebuilds the rows; changed figures repaint.
    if (m_structure)
        Grid->NodesChanged();
    else
        Grid->TextsChanged();
    m_structure = false;
}

// The pointer is moved out before the erase, so the erase drops an empty slot and not the node.
// The entry for the total in m_nodes therefore stays valid.
void TKx2PositionSummaryFrm::moveTotalLast() {
    auto& c = m_root->Children;
    auto it = std::find_if(c.begin(), c.end(), [](const auto& n) { return n->Total; });
    if (it != c.end() && it + 1 != c.end()) {
        auto total = std::move(*it);
        c.erase(it);
        c.push_back(std::move(total));
    }
}

void TKx2PositionSummaryFrm::sortNodes() {
    auto& c = m_root->Children;
    const int col = SortColumn;
    auto exchangeOf = [](const TSummaryNode* n) {
        TsubItem* item = possum::itemOf(n->Key);
        return item ? item->getValue(20) : QString();
    };
    auto compare = [&](const TSummaryNode* a, const TSummaryNode* b) {
        int r = 0;
        // Dates are compared as day numbers, since the two accepted formats would not sort
        // correctly as text. A missing or unreadable date counts as 0 and comes first in ascending
        // order.
        if (col == 29) {
            const QDate x = possum::readExpiry(a->Texts.value(fieldOf(29)));
            const QDate y = possum::readExpiry(b->Texts.value(fieldOf(29)));
            const qint64 dx = x.isValid() ? x.toJulianDay() : 0, dy = y.isValid() ? y.toJulianDay() : 0;
            r = dx < dy ? -1 : dx > dy ? 1 : 0;
        } else if (col >= 1000 && col <= 1006) {
            const double x = SummaryCellNumber(a->Texts.value(fieldOf(col)));
            const double y = SummaryCellNumber(b->Texts.value(fieldOf(col)));
            r = std::fabs(x - y) <= 1e-6 ? 0 : x < y ? -1 : 1;
        } else if (col >= 0) {
            r = QString::compare(a->Texts.value(fieldOf(col)), b->Texts.value(fieldOf(col)), Qt::CaseInsensitive);
        }
        // Equal cells are ordered by exchange and then by symbol. When SortColumn is negative
        // nothing was compared above, so this becomes the whole order.
        if (r == 0)
            r = QString::compare(exchangeOf(a), exchangeOf(b), Qt::CaseInsensitive);
        if (r == 0)
            r = QString::compare(a->Key, b->Key, Qt::CaseInsensitive);
        // The direction applies to the tie-breaks too, so a descending sort also reverses exchange
        // and symbol among equal cells.
        return SortDescending ? r > 0 : r < 0;
    };
    std::stable_sort(c.begin(), c.end(), [&](const auto& a, const auto& b) {
        // Decided before the direction comes into play, which keeps the total row at the bottom in
        // descending order as well.
        if (a->Total != b->Total)
            return b->Total;
        return compare(a.get(), b.get());
    });
    moveTotalLast();
}

void TKx2PositionSummaryFrm::SortBy(int columnId) {
    // A second click on the same column reverses the direction; another column starts ascending.
    SortDescending = columnId == SortColumn ? !SortDescending : false;
    SortColumn = columnId;
    sortNodes();
    Grid->NodesChanged();
}

// Updates one row, or everything when there is none given, and limits how often the grid is
// redrawn. The update opened here stays open on return, so that further changes join it;
// RefreshGrid or Rebuild closes it.
void TKx2PositionSummaryFrm::OnSummaryChanged(TPositionSummaryData* row) {
    if (!row) {
        Rebuild();
        return;
    }
    if (Grid->UpdateCount() == 0)
        Grid->BeginUpdate();
    try {
        UpdateRow(row);
    } catch (...) {
        // Without this an exception would leave the grid in its update state with no refresh
        // scheduled to end it.
        while (Grid->UpdateCount() > 0)
            Grid->EndUpdate();
        throw;
    }
    // With the last refresh at 5000 ms, a change at 5400 starts the timer for about 6400. A change
    // at 6100 is 1100 ms after the refresh and is shown at once; the tick at 6400 then finds no
    // open update and stops the timer.
    if (rt::Clock::tickCount() - m_lastRefresh > 1000) {
        RefreshGrid();
        RefreshPending = false;
    } else {
        // A running timer is not started again, so a steady stream of changes cannot keep pushing
        // the tick back.
        if (!RefreshTimer->isActive())
            RefreshTimer->start();
        RefreshPending = true;
    }
}

void TKx2PositionSummaryFrm::RefreshGrid() {
    // No open update means that no change has come in since the last refresh.
    if (Grid->UpdateCount() == 0)
        return;
    // The totals come before the sort so that the total row exists when the rows are ordered. The
    // sort itself is optional here, since rows that move while figures change are harder to
    // follow.
    UpdateTotals(false);
    if (m_realtimeSort) {
        sortNodes();
        Grid->NodesChanged();
    }
    while (Grid->UpdateCount() > 0)
        Grid->EndUpdate();
    m_lastRefresh = rt::Clock::tickCount();
}

// Throws away the rows and computes them again from the model. Needed when the figures themselves
// may differ, as after a change of user; for the other filters ApplyFilter is enough.
void TKx2PositionSummaryFrm::Rebuild() {
    if (!m_root)
        return;
    Grid->BeginUpdate();
    // This destroys the nodes, so m_nodes must be emptied with it or UpdateRow would find dangling
    // pointers. m_awaited can stay, because it holds keys and its callbacks are still attached.
    m_root->Children.clear();
    m_nodes.clear();
    m_values.clear();
    m_structure = true;
    m_gross.clear();
    if (TPositionSummaryModel* model = TPositionSummaryModel::GetInstance())
        for (int i = 0; i < model->Symbols.Count(); ++i)
            UpdateRow(model->Symbols.At(i));
    UpdateTotals(false);
    sortNodes();
    // Also closes an update that OnSummaryChanged may have left open. A timer still running then
    // finds nothing to do and stops.
    while (Grid->UpdateCount() > 0)
        Grid->EndUpdate();
    Grid->NodesChanged();
    m_lastRefresh = rt::Clock::tickCount();
    if (Grid->RowCount() > 1)
        Grid->SetRow(1);
}

// Decides visibility from the stored figures without reading the portfolio again. The structure
// flag is set up front, so the grid rebuilds its rows in any case.
void TKx2PositionSummaryFrm::ApplyFilter() {
    m_structure = true;
    for (const auto& child : m_root->Children)
        if (!child->Total)
            child->Hidden = !RowPassesFilter(child.get()) || m_values.value(child->Key).AllZero();
    UpdateTotals(true);
}

// Returns hidden rows and the total row as well, in their present order. The nodes belong to the
// root, and the pointers are good only until the next Rebuild.
QList<TSummaryNode*> TKx2PositionSummaryFrm::Rows() const {
    QList<TSummaryNode*> rows;
    for (const auto& child : m_root->Children)
        rows << child.get();
    return rows;
}

// ---- filters --------------------------------------------------------------------------------

void TKx2PositionSummaryFrm::UserChange() {
    // The user decides which accounts are added up, not which rows are shown, so the figures have
    // to be computed again.
    UserFilter = cmbUser->currentIndex() <= 0 ? QString() : cmbUser->currentText();
    Rebuild();
}

void TKx2PositionSummaryFrm::SelectExchange(const QString& exchange) {
    // A new exchange drops the narrower choices, series and symbol, which might not exist there. A
    // pending series goes too, or it would be selected in the new exchange's list.
    m_pendingSeries.clear();
    SeriesFilter.clear();
    SymbolFilter.clear();
    eSymbol->setSymbol(QString());
    ExchangeFilter = exchange;
    const int at = cmbExchange->findData(exchange);
    cmbExchange->setCurrentIndex(at > 0 ? at : 0);
    requestSeries();
    ApplyFilter();
}

void TKx2PositionSummaryFrm::SelectSeries(const QString& series) {
    SeriesFilter = series;
    const int at = cmbSeries->findData(series);
    cmbSeries->setCurrentIndex(at > 0 ? at : 0);
    // Choosing a series drops the symbol, which might belong to another one and would then leave
    // no row to show.
    eSymbol->setSymbol(QString());
    SymbolFilter.clear();
    ApplyFilter();
}

void TKx2PositionSummaryFrm::SymbolExit() {
    const QString symbol = eSymbol->getSymbolText().trimmed();
    // The exchange and series follow only when the symbol has changed. Leaving the field untouched
    // keeps a choice made in those boxes since.
    if (symbol != SymbolFilter) {
        SymbolFilter = symbol;
        if (!symbol.isEmpty()) {
            TGlobalSelection::GetInstance().setValue(4006, symbol);
            TsubItem* item = possum::itemOf(symbol);
            const QString exchange = item && item->state != 0 ? item->getValue(20) : QString();
            if (!exchange.isEmpty()) {
                if (cmbExchange->findData(exchange) > 0) {
                    ExchangeFilter = exchange;
                    cmbExchange->setCurrentIndex(cmbExchange->findData(exchange));
                    QString series = item->getValue(141);
                    if (series.isEmpty())
                        series = symbol.left(3);
                    // Has to be set before requestSeries, which may load the list at once and look
                    // for the pending series while doing so.
                    m_pendingSeries = series;
                    requestSeries();
                    // If the list was complete and offers the series, the filter is already set.
                    // Otherwise the old series must not hide the new symbol, so it is cleared; the
                    // completion callback may still select the pending one.
                    if (SeriesFilter != series) {
                        SeriesFilter.clear();
                        cmbSeries->setCurrentIndex(0);
                    }
                } else {
                    // The symbol's exchange is not offered in the box, so no exchange or series
                    // filter may remain that would hide the symbol's row.
                    ExchangeFilter.clear();
                    SeriesFilter.clear();
                    cmbExchange->setCurrentIndex(0);
                    cmbSeries->setCurrentIndex(0);
                }
            }
        }
    }
    ApplyFilter();
}

void TKx2PositionSummaryFrm::ExpireDateClick() {
    dtExpireDate->setEnabled(cbExpireDate->isChecked());
    // Each click puts the date back to the exchange's current day, on switching off as well as on.
    // The limit is taken over only when the filter is on, as RowPassesFilter ignores it otherwise.
    dtExpireDate->setDate(rt::Clock::exchangeNow().date());
    if (cbExpireDate->isChecked())
        ExpireLimit = dtExpireDate->date();
    ApplyFilter();
}

void TKx2PositionSummaryFrm::GridDblClick() {
    auto* node = static_cast<TSummaryNode*>(Grid->Selected());
    // The total row stands for no single symbol, so it has no detail to open.
    if (!node || node->Total || node->Hidden)
        return;
    TKx2FunctionRegistry::GetInstance().ExecuteFunction(this, QStringLiteral("PositionDetail"),
                                                        QStringLiteral("Symbol=") + node->Key);
}

// ---- export, layout, colours ----------------------------------------------------------------

QStringList TKx2PositionSummaryFrm::ExportLines() const {
    // Writes two lines with the filters in force, then the captions, then the visible rows in
    // screen order with the total last.
    QStringList lines;
    auto join = [](const QStringList& fields) { return fields.join(u','); };
    QStringList first{SummaryCsvField(lblUser->text(), true), SummaryCsvField(cmbUser->currentText(), true)};
    if (cbExpireDate->isChecked())
        first << SummaryCsvField(cbExpireDate->text(), true)
              << SummaryCsvField(ExpireLimit.toString(QStringLiteral("yyyy-MM-dd")), true);
    lines << join(first);
    QStringList second{SummaryCsvField(lblExchange->text(), true), SummaryCsvField(cmbExchange->currentText(), true),
                       SummaryCsvField(lblSeries->text(), true), SummaryCsvField(cmbSeries->currentText(), true)};
    if (!eSymbol->getSymbolText().isEmpty())
        second << SummaryCsvField(lblSymbol->text(), true) << SummaryCsvField(eSymbol->getSymbolText(), true);
    lines << join(second);
    QStringList header;
    for (int i = 0; i < m_current.getCount(); ++i)
        header << SummaryCsvField(m_current.getColInfo(i)->showLabel, true);
    lines << join(header);
    for (const auto& child : m_root->Children) {
        if (child->Hidden)
            continue;
        QStringList fields;
        for (int i = 0; i < m_current.getCount(); ++i) {
            const int id = m_current.getColInfo(i)->attr;
            // Columns 1000 to 1006 are passed with false, which tells quantities from text. The
            // cells are computed by id because Texts is in kColumns order, while the export
            // follows the columns on screen.
            fields << SummaryCsvField(CellText(child.get(), id), !(id >= 1000 && id <= 1006));
        }
        lines << join(fields);
    }
    return lines;
}

// Returns the path that was written, or an empty string when the dialog was cancelled or the write
// failed. Only the failed write shows a message.
QString TKx2PositionSummaryFrm::bExportClick() {
    rt::SaveDialogRequest request;
    request.parent = this;
    // The name holds the time to the second and the login, as in "Position Summary
    // -20300628143005-user.csv". The login comes from a function that may not be set, so it is
    // tested before it is called.
    request.fileName = QStringLiteral("Position Summary -") +
                       rt::Clock::now().toString(QStringLiteral("yyyyMMddHHmmss-")) +
                       (TPortfolioClass::LoginUser() ? TPortfolioClass::LoginUser()() : QString()) +
                       QStringLiteral(".csv");
    request.defaultExt = QStringLiteral("csv");
    request.filter = QStringLiteral("CSV(Comma delimited)(*.csv)|*.csv");
    const QString file = rt::PromptSaveFile(request);
    if (file.isEmpty())
        return {};
    if (!WriteSummaryCsv(file, ExportLines())) {
        KX2ShowMessage(rt::moduleText(QStringLiteral("The file cannot be written: %1")).arg(file));
        return {};
    }
    return file;
}

QByteArray TKx2PositionSummaryFrm::GetLayoutData() {
    // Before CreateView there are no widgets to read, so the layout bytes already held are
    // returned and a stored layout is not lost.
    if (!m_built)
        return LayoutData;
    QStringList values;
    if (!UserFilter.isEmpty())
        values << QStringLiteral("User=") + UserFilter;
    if (cbExpireDate->isChecked())
        values << QStringLiteral("Expire=") + dtExpireDate->date().toString(QStringLiteral("yyyyMMdd"));
    if (!ExchangeFilter.isEmpty())
        values << QStringLiteral("Exchange=") + ExchangeFilter;
    if (!SeriesFilter.isEmpty())
        values << QStringLiteral("Series=") + SeriesFilter;
    if (!eSymbol->getSymbolText().isEmpty())
        values << QStringLiteral("Symbol=") + eSymbol->getSymbolText();
    // Widths dragged by the user are known only to the grid, so they are fetched just before
    // writing. Position i means the same column on both sides because column moves are mirrored in
    // m_current.
    for (int i = 0; i < m_current.getCount(); ++i)
        m_current.getColInfo(i)->width = Grid->GetColWidths(i);
    values << QStringLiteral("ColList=") + m_current.WriteObjectsToString();
    values << QStringLiteral("Font=") + Grid->font().toString();
    return GetBytes(rt::joinCommaText(values));
}

void TKx2PositionSummaryFrm::SetLayoutData(const QByteArray& data) {
    // The base class receives the data even when the view is not built; the rest needs the widgets
    // from CreateView.
    TFrameKx2Base::SetLayoutData(data);
    if (!m_built)
        return;
    rt::TStringList values;
    values.SetCommaText(GetString(data));
    if (const QString list = values.Values(QStringLiteral("ColList")); !list.isEmpty()) {
        TcolList read;
        read.ReadObjectsFromString(list);
        // A column list that yields no entries leaves the present columns in place.
        if (read.getCount() > 0) {
            m_current.clear();
            bool symbol = false;
            for (int i = 0; i < read.getCount(); ++i) {
                // The caption comes from kColumns and not from the saved text, and an id that
                // kColumns does not have is dropped.
                PColinfo c = read.getColInfo(i);
                if (const int f = fieldOf(c->attr); f >= 0)
                    c->showLabel = QString::fromLatin1(possum::kColumns[f].caption);
                symbol |= c->attr == 0;
                if (fieldOf(c->attr) >= 0)
                    m_current.insertColInfo(m_current.getCount(), QString::number(c->attr), c);
            }
            // The symbol column is added at the end if the saved list lacks it, so the rows can
            // always be told apart.
            if (!symbol)
                m_current.AddColumn(0, QStringLiteral("Symbol"), 1, 80, -1, csNormal);
            QVector<rt::TTreeGridColumn> columns;
            for (int i = 0; i < m_current.getCount(); ++i) {
                const PColinfo c = m_current.getColInfo(i);
                rt::TTreeGridColumn col;
                col.Caption = c->showLabel;
                col.Width = c->width > 0 ? c->width : 80;
                col.Alignment = c->alignment == 0 ? rt::taRightJustify : c->alignment == 2 ? rt::taCenter : rt::taLeftJustify;
                col.Field = fieldOf(c->attr);
                columns << col;
            }
            Grid->SetColumns(columns);
        }
    }
    if (const QString font = values.Values(QStringLiteral("Font")); !font.isEmpty()) {
        QFont f;
        if (f.fromString(font)) {
            DataFont = f;
            InitializeFont();
        }
    }
    // A saved user who is no longer in the list is ignored. Filtering by a name the box cannot
    // show would leave the user puzzled by missing figures.
    if (const QString user = values.Values(QStringLiteral("User")); !user.isEmpty())
        if (const int at = cmbUser->findText(user); at > 0) {
            cmbUser->setCurrentIndex(at);
            UserFilter = user;
        }
    const QString expire = values.Values(QStringLiteral("Expire"));
    const QDate day = QDate::fromString(expire, QStringLiteral("yyyyMMdd"));
    // Only a full eight-digit date such as "20300628" switches the expiry filter on; anything else
    // leaves it as it is.
    if (expire.size() == 8 && day.isValid()) {
        cbExpireDate->setChecked(true);
        dtExpireDate->setEnabled(true);
        dtExpireDate->setDate(day);
        ExpireLimit = day;
    }
    // The filter and the pending series must be set before requestSeries reads them. If the series
    // list is not complete yet, the series is selected later by the completion callback.
    if (const QString exchange = values.Values(QStringLiteral("Exchange")); cmbExchange->findData(exchange) > 0) {
        ExchangeFilter = exchange;
        cmbExchange->setCurrentIndex(cmbExchange->findData(exchange));
        m_pendingSeries = values.Values(QStringLiteral("Series"));
        requestSeries();
    }
    // Set directly and not through SymbolExit, which would publish the symbol to the global
    // selection and replace the restored exchange and series.
    if (const QString symbol = values.Values(QStringLiteral("Symbol")); !symbol.isEmpty()) {
        eSymbol->setSymbol(symbol);
        SymbolFilter = symbol;
    }
    // A full rebuild and not just ApplyFilter, because a restored user changes the figures.
    Rebuild();
}

void TKx2PositionSummaryFrm::InitializeColor() {
    TFrameKx2Base::InitializeColor();
    if (!Grid)
        return;
    applyBackColor(this, BackColor);
    // The colour returned is kept for OnGetNodeAttributes, which paints the total row with it.
    m_totalColor = ApplySummaryGridColours(Grid, *this);
    for (QLabel* l : {lblUser, lblExchange, lblSeries, lblSymbol})
        applyFontColor(l, LabelFontColor);
    // The check box paints its own ground: the view's, with its caption in the label colour.
    if (cbExpireDate) {
        cbExpireDate->SetColor(BackColor);
        cbExpireDate->SetFontColor(LabelFontColor);
    }
}

// Uses DataFont as it stands, so the font menu and the layout restore set it first and then call
// this. The base class part is not run here; the handler for font updates calls it beforehand.
void TKx2PositionSummaryFrm::InitializeFont() {
    if (!Grid)
        return;
    ApplySummaryGridFonts(Grid, DataFont, TitleFont, m_customFont);
    for (QLabel* l : {lblUser, lblExchange, lblSeries, lblSymbol})
        l->setFont(LabelFont);
}
