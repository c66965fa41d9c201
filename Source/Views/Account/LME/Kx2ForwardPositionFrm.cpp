/*
 * Shows one account's forward positions in a sortable grid, one row per symbol, with P/L in
 * contract and base currency and a hover hint listing the lots. CreateView must run before an
 * account is set, since it makes the root node, grid and timers. SetAccount leads to Reload, which
 * takes the rows from the model, builds a node per symbol and sorts. redraw turns a position into
 * cell texts, and sorting compares those texts. Static data and exchange rates that arrive later
 * redraw single rows. The view holds plain pointers to the model's positions.
 */
#include "Kx2ForwardPositionFrm.h"

#include "Account.h"
#include "AccountModel.h"
#include "iAccountModel.h"
#include "AttrObject.h"
#include "CurrencyProcessor.h"
#include "ForwardPositionModel.h"
#include "GlobalSelection.h"
#include "Kx2EventMgr.h"
#include "ViewStyleListeners.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2Utils.h"
#include "LMEPositionModel.h"
#include "PositionSummaryModel.h"
#include "UserConfigMgr.h"
#include "subItem.h"
#include "subMgr.h"

#include "Position/PositionViewTools.h"

#include "rtClock.h"
#include "rtStringList.h"
#include "rtSysUtils.h"

#include <QFontMetrics>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace fwdview {

bool newCategoryStyle() {
    // The setting is read on the first call and kept for the life of the process, so a view's
    // category and menu index stay the same while the program runs.
    static const bool on = positionview::ClientAppOn(QStringLiteral("NewCategoryStyle"));
    return on;
}

// Constructing this object at start-up registers the factory. kColumns below is initialised after
// it, and the frame's constructor reads kColumns, so the factory must not be called during
// registration.
struct RegisterForwardPosition {
    RegisterForwardPosition() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            7, [] { return static_cast<TFrameKx2Base*>(new TKx2ForwardPositionFrm); });
    }
} registerForwardPosition;

// The texts of a row follow this order, whatever order the columns have on screen. An id added
// here also needs a case in CellText, or its cells stay empty, and a place in textColumn or
// numberColumn, or sorting by it treats all rows as equal.
const std::vector<TLMEColumn> kColumns = {
    {0, "Symbol", 110, 1},          {21, "Name", 130, 1},          {16, "Long Qty", 100, 0},
    {1, "Avg Price(Long)", 140, 0}, {19, "Short Qty", 100, 0},     {2, "Avg Price(Short)", 140, 0},
    {23, "Contract Ccy", 90, 1},    {607, "P/L", 100, 0},          {104, "Ex.Rate", 70, 0},
    {1607, "P/L(Base Ccy)", 110, 0}};

TsubItem* itemOf(const QString& symbol) {
    TsubMgr* manager = TsubMgr::last();
    return manager && !symbol.isEmpty() ? manager->SymbolOfStatic(symbol, true) : nullptr;
}

int preferenceInt(const QString& key, int fallback) {
    return TUserConfigMgr::GetInstance().GetIntValue(QStringLiteral("Preference"), key, fallback);
}

bool textColumn(int id) {
    return id == 0 || id == 21 || id == 23;
}

bool numberColumn(int id) {
    return id == 1 || id == 2 || id == 16 || id == 19 || id == 104 || id == 607 || id == 1607;
}

// A number cell read for sorting: its leading number without the thousands separators (the
// base-currency P/L ends with the currency code).
double cellNumber(const QString& text) {
    QString plain = text;
    plain.remove(u',');
    plain = plain.trimmed();
    int end = 0;
    // Reading stops at the first other character: "-1,234.50HKD" has become "-1234.50HKD" by now
    // and yields -1234.5. A text without a leading number yields 0.
    while (end < plain.size() && (plain[end].isDigit() || plain[end] == u'.' || plain[end] == u'-' || plain[end] == u'+'))
        ++end;
    return plain.left(end).toDouble();
}

struct TFigures {
    double pl = 0, rate = 1;
    QString currency;
};

// The P/L is the short amount less the long amount, times the contract size: 10,000 short and
// 9,500 long with a size of 25 give 12,500. Without a known currency the rate stays 1, so the base
// currency figure equals the contract one.
TFigures figuresOf(const TForwardPosition& p) {
    TFigures f;
    TsubItem* item = itemOf(p.Symbol);
    f.currency = item ? item->getValue(23).trimmed() : QString();
    f.pl = (p.ShortAmount - p.LongAmount) * lme::ContractSize(item);
    if (!f.currency.isEmpty())
        f.rate = TCurrencyProcessor::RateOf(f.currency);
    return f;
}

}  // namespace fwdview


TKx2ForwardPositionFrm::TKx2ForwardPositionFrm(QWidget* owner) : TFrameKx2Base(owner), m_columns(fwdview::kColumns) {
    setObjectName(QStringLiteral("Kx2ForwardPositionFrm"));
}

// Timers and listeners are stopped before the members they use go away. The grid is a child
// widget, which Qt deletes after this class's members, so it must let go of m_root here. m_hint
// has no parent and has to be deleted by hand.
TKx2ForwardPositionFrm::~TKx2ForwardPositionFrm() {
    hideHint();
    for (auto* timer : {m_updateTimer.get(), m_hintTimer.get(), m_hideTimer.get()})
        if (timer)
            timer->stop();
    dropStaticListeners();
    m_selectionHandle = TNotifyHandle();
    m_handles.clear();
    if (DataGrid)
        DataGrid->SetRootNode(nullptr);
    delete m_hint;
}

int TKx2ForwardPositionFrm::GetFrameCategory() const {
    return fwdview::newCategoryStyle() ? 12 : 7;
}

int TKx2ForwardPositionFrm::GetFrameMenuItemIndex() const {
    return fwdview::newCategoryStyle() ? 1 : 25;
}

TFrameKx2Base* TKx2ForwardPositionFrm::Clone() {
    auto* view = new TKx2ForwardPositionFrm;
    view->CreateView();
    return view;
}

void TKx2ForwardPositionFrm::CreateView() {
    m_built = true;
    m_root = std::make_unique<TSummaryNode>();
    m_precision = fwdview::preferenceInt(QStringLiteral("defaultprecision"), 3);
    m_amountPrecision = fwdview::preferenceInt(QStringLiteral("AmountPrecision"), 2);
    m_language = fwdview::preferenceInt(QStringLiteral("Language"), 1);
    m_customFont = positionview::ClientAppOn(QStringLiteral("CustomFont"));
    m_changeUIA = positionview::ClientAppOn(QStringLiteral("ChangeUIA"));
    m_updateTimer = std::make_unique<rt::ClockTimer>();
    m_updateTimer->setInterval(1000);
    // Row changes that call Touch leave the grid refresh to this tick, so a burst of rate changes
    // doesn't refresh the grid row by row.
    m_updateTimer->OnTimer = [this] { m_update.Tick(); };
    m_updateTimer->start();
    m_hintTimer = std::make_unique<rt::ClockTimer>();
    m_hintTimer->setInterval(1500);
    m_hintTimer->OnTimer = [this] { OnHintTick(); };
    m_hintTimer->start();
    m_hideTimer = std::make_unique<rt::ClockTimer>();
    m_hideTimer->setInterval(3000);
    m_hideTimer->OnTimer = [this] { hideHint(); };
    TFrameKx2Base::InitializeColor();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    DataGrid = new rt::TTreeGrid;
    DataGrid->setObjectName(QStringLiteral("DataGrid"));
    ConfigureSummaryGrid(DataGrid);
    DataGrid->SetWordWrap(false);
    m_columns.Reset();
    if (m_changeUIA) {
        // The second caption set: the same English words under their own localised entries.
        m_columns.SetCaption(16, QStringLiteral("Long Qty"));
        m_columns.SetCaption(19, QStringLiteral("Short Qty"));
        m_columns.SetCaption(1, QStringLiteral("Avg Price(Long)"));
        m_columns.SetCaption(2, QStringLiteral("Avg Price(Short)"));
    }
    m_columns.Apply(DataGrid, true, QStringLiteral("Symbol"));
    DataGrid->SetRootNode(m_root.get());
    m_update.SetGrid(DataGrid);
    DataGrid->OnTitleClick = [this](int col) { SortBy(col); };
    DataGrid->OnColumnMoved = [this](int from, int to) { m_columns.Move(from, to); };
    DataGrid->OnMouseMove = [this](QPoint pos) {
        const int row = DataGrid->MouseToCell(pos).y();
        // Moving off the marked row clears the mark, so coming back to that row can show its hint
        // again.
        if (row != m_hintRow)
            m_hintRow = -1;
        SetMousePos(pos);
    };
    DataGrid->OnMouseLeave = [this] { m_mouseOver = false; };
    layout->addWidget(DataGrid);

    QPointer<TKx2ForwardPositionFrm> self(this);
    m_handles.push_back(TForwardPositionModel::GetInstance().RegisterCallback(
        [self](TObjectRef, TObjectRef) {
            if (self && !self->m_account.isEmpty())
                self->Reload();
        }, this));
    // Kept apart from m_handles so that ListenAccountSelection can drop this one subscription and
    // leave the others in place.
    m_selectionHandle = TGlobalSelection::GetInstance().ListenChannel(
        QStringLiteral("10"), [self](TObjectRef event, TObjectRef) {
            if (!self)
                return;
            if (const auto* values = event.as<TAttrObject>())
                self->SetAccount(values->getValue(10));
        }, this);
    m_following = true;
    ListenColorAndFont(this, m_handles);
    if (TKx2EventMgr* hub = TKx2EventMgr::GetInstance()) {
        m_handles.push_back(hub->ListenChannel(kx2cid::DATAPRECISION, [self](TObjectRef, TObjectRef) {
            if (!self)
                return;
            if (!ReadLMEPrecisions(self->m_precision, self->m_amountPrecision))
                return;
            self->DataGrid->BeginUpdate();
            self->redrawAll();
            self->DataGrid->NodesChanged();
            self->DataGrid->EndUpdate();
        }, this));
    }
    m_handles.push_back(TCurrencyProcessor::GetInstance().RegisterRatioCallback(this, [self](TCurrencyData* record) {
        if (!self || !record || record->Code.isEmpty())
            return;
        // Several symbols can share a currency, so the loop goes on after a match. The P/L and
        // rate cells depend on this ratio, which is why the row's texts are made again.
        for (auto it = self->m_positions.cbegin(); it != self->m_positions.cend(); ++it) {
            TsubItem* item = fwdview::itemOf(it.key());
            if (item && (item->state == 1 || item->state == 3) && item->getValue(23).trimmed() == record->Code) {
                self->m_update.Touch();
                self->redraw(it.key());
            }
        }
    }));
    if (TAccountModel* accounts = TAccountModel::GetInstance())
        m_handles.push_back(accounts->ListenChannel(QStringLiteral(CID_CUSTOMQUERYEND), [self](TObjectRef event, TObjectRef) {
            const TAccount* account = self ? event.as<TAccount>() : nullptr;
            // The name in the caption comes from the account record, so the caption is made again
            // when the query for this account has ended.
            if (account && account->AccountID == self->m_account)
                self->refreshCaption();
        }, this));
    TFrameKx2Base::InitializeFont();
    InitializeFont();
    InitializeColor();
    // This comes last because it can lead to Reload, which needs the grid, the root node and the
    // precisions. An empty selection equals the initial m_account and loads nothing.
    SetAccount(TGlobalSelection::GetInstance().getValue(10));
}

void TKx2ForwardPositionFrm::ListenAccountSelection() {
    m_selectionHandle = TNotifyHandle();
    m_following = false;
}

// Only the first entry is read, as comma text of name and value pairs. Without an entry the view
// goes on following the selection; an entry with an empty Account ends that and clears the view.
void TKx2ForwardPositionFrm::SetupParam(const QStringList& params) {
    if (params.isEmpty())
        return;
    rt::TStringList values;
    values.SetCommaText(params.first());
    // A host that names the account drives the view from then on.
    ListenAccountSelection();
    SetAccount(values.Values(QStringLiteral("Account")).trimmed());
}

void TKx2ForwardPositionFrm::SetAccount(const QString& account) {
    const QString id = account.trimmed();
    // Setting the same account again costs nothing. New data for it arrives through the model's
    // callback, which calls Reload directly.
    if (id == m_account)
        return;
    m_account = id;
    refreshCaption();
    Reload();
}

// Without a record the name is left empty but the brackets stay: account A100 then ends the
// caption with "A100()".
QString TKx2ForwardPositionFrm::Caption() const {
    QString caption = QStringLiteral("LME after SWAP P&L");
    if (m_account.isEmpty())
        return caption;
    TAccountModel* accounts = TAccountModel::GetInstance();
    const TAccount* record = accounts ? accounts->GetAccount(m_account) : nullptr;
    return caption + QStringLiteral("   ") + m_account + u'(' + (record ? record->DisplayAcctName : QString()) + u')';
}

void TKx2ForwardPositionFrm::refreshCaption() {
    const QString caption = Caption();
    setWindowTitle(caption);
    if (OnCaptionChange)
        OnCaptionChange(this, caption);
}

// Each symbol in m_awaited stands for a registration made in updateRow. It carries this view's
// address, so it has to be removed before the view goes away or its rows are rebuilt.
void TKx2ForwardPositionFrm::dropStaticListeners() {
    for (const QString& symbol : std::as_const(m_awaited))
        if (TsubItem* item = fwdview::itemOf(symbol))
            item->DeleteOnData(this, &TKx2ForwardPositionFrm::onStaticData);
    m_awaited.clear();
}

// Rebuilds all rows from the model. Both maps hold plain pointers, so they are emptied along with
// the children that own the nodes. Listeners are dropped before updateRow can register again, and
// the hint goes because its row number may now belong to another symbol. Without an account the
// grid ends up empty.
void TKx2ForwardPositionFrm::Reload() {
    ++m_reloads;
    DataGrid->BeginUpdate();
    m_root->Children.clear();
    m_nodes.clear();
    m_positions.clear();
    dropStaticListeners();
    hideHint();
    m_hintRow = -1;
    if (!m_account.isEmpty()) {
        TForwardPositionTable& table = TForwardPositionModel::GetInstance().GetPositions(m_account);
        for (int i = 0; i < table.Count(); ++i)
            updateRow(table.At(i));
    }
    sortRows();
    DataGrid->NodesChanged();
    DataGrid->EndUpdate();
}

void TKx2ForwardPositionFrm::updateRow(TForwardPosition* position) {
    if (!position)
        return;
    const QString symbol = position->Symbol;
    // A symbol that comes twice shares one node, and the later position replaces the earlier one
    // in m_positions.
    if (!m_nodes.contains(symbol)) {
        auto node = std::make_unique<TSummaryNode>(m_root.get());
        node->Key = symbol;
        m_nodes.insert(symbol, node.get());
        m_root->Children.insert(m_root->Children.begin(), std::move(node));
    }
    m_positions.insert(symbol, position);
    TsubItem* item = fwdview::itemOf(symbol);
    // An item in state 0 is waited for, and onStaticData redraws the row when its data comes. The
    // m_awaited test keeps a symbol from being registered twice.
    if (item && item->state == 0 && !m_awaited.contains(symbol)) {
        m_awaited << symbol;
        item->AddOnData(this, &TKx2ForwardPositionFrm::onStaticData, QStringLiteral("TKx2ForwardPositionFrm"));
    }
    redraw(symbol);
}

void TKx2ForwardPositionFrm::onStaticData(void* sender) {
    auto* item = static_cast<TsubItem*>(sender);
    QString symbol;
    // The sender is an item without its key, so the symbol is found by looking up each awaited one
    // again. No match means the view isn't waiting for this item, and the call is ignored.
    for (const QString& s : std::as_const(m_awaited))
        if (fwdview::itemOf(s) == item)
            symbol = s;
    if (symbol.isEmpty())
        return;
    item->DeleteOnData(this, &TKx2ForwardPositionFrm::onStaticData);
    m_awaited.removeAll(symbol);
    m_update.Touch();
    redraw(symbol);
}

// Figures are worked out from the position on each call, so a new rate or precision needs only a
// redraw. Without a position each cell is empty; without an item only the name and contract
// currency are.
QString TKx2ForwardPositionFrm::CellText(const QString& symbol, int id) const {
    const TForwardPosition* p = m_positions.value(symbol);
    if (!p)
        return {};
    TsubItem* item = fwdview::itemOf(symbol);
    switch (id) {
    case 0: return symbol;
    case 21: return item ? ItemNameByLanguage(item, m_language, 21) : QString();
    case 16: return LMEQtyText(p->LongQty);
    case 1: return LMEPriceText(m_precision, p->LongAvgPrice);
    case 19: return LMEQtyText(std::fabs(p->ShortQty));
    case 2: return LMEPriceText(m_precision, p->ShortAvgPrice);
    case 23: return item ? item->getValue(23) : QString();
    case 607: return LMEPriceText(m_amountPrecision, fwdview::figuresOf(*p).pl);
    case 104: return LMEQtyText(fwdview::figuresOf(*p).rate);
    case 1607: {
        const fwdview::TFigures f = fwdview::figuresOf(*p);
        // A P/L of 12,500 at a rate of 7.8 shows as 97,500 with the currency code directly behind
        // it. cellNumber drops that code again when sorting.
        return LMEPriceText(m_amountPrecision, f.pl * f.rate) + TCurrencyProcessor::BaseCurrency();
    }
    default: return {};
    }
}

void TKx2ForwardPositionFrm::redraw(const QString& symbol) {
    TSummaryNode* node = m_nodes.value(symbol);
    if (!node)
        return;
    // The texts are rebuilt in kColumns order because sortRows picks them by field index, not by
    // screen position.
    node->Texts.clear();
    for (const TLMEColumn& c : fwdview::kColumns)
        node->Texts << CellText(symbol, c.id);
}

void TKx2ForwardPositionFrm::redrawAll() {
    for (auto it = m_nodes.cbegin(); it != m_nodes.cend(); ++it)
        redraw(it.key());
}

// The clicked screen position is turned into a column id, so the sort stays with its column when
// columns are moved. As m_sortId starts at 0 and ascending, the first click on Symbol turns the
// order to descending, while the first click on another column sorts it ascending.
void TKx2ForwardPositionFrm::SortBy(int column) {
    const int id = m_columns.IdAt(column);
    if (id < 0)
        return;
    if (id == m_sortId)
        m_ascending = !m_ascending;
    else
        m_ascending = true;
    m_sortId = id;
    m_sortColumn = column;
    sortRows();
    DataGrid->NodesChanged();
}

void TKx2ForwardPositionFrm::sortRows() {
    const int field = m_columns.FieldOf(m_sortId);
    if (field < 0)
        return;
    const auto compare = [&](const TSummaryNode& a, const TSummaryNode& b) {
        const QString ta = a.Texts.value(field), tb = b.Texts.value(field);
        int result = 0;
        if (fwdview::textColumn(m_sortId)) {
            result = ta.compare(tb);
        } else if (fwdview::numberColumn(m_sortId)) {
            const double x = fwdview::cellNumber(ta), y = fwdview::cellNumber(tb);
            // Numbers within 1e-6 of each other count as equal, and stable_sort leaves such rows
            // in their former order. Descending order only flips the sign, so ties keep their
            // order there too.
            result = x - y > 1e-6 ? 1 : y - x > 1e-6 ? -1 : 0;
        }
        return m_ascending ? result : -result;
    };
    std::stable_sort(m_root->Children.begin(), m_root->Children.end(),
                     [&](const std::unique_ptr<TSummaryNode>& a, const std::unique_ptr<TSummaryNode>& b) {
                         return compare(*a, *b) < 0;
                     });
}

QStringList TKx2ForwardPositionFrm::Symbols() const {
    QStringList keys;
    for (const auto& child : m_root->Children)
        keys << child->Key;
    return keys;
}

// ---- hint ---------------------------------------------------------------------------------

QString TKx2ForwardPositionFrm::HintText(const TForwardPosition& position) {
    QString text = position.Symbol + QStringLiteral("\r\n");
    for (int i = 0; i < position.Lots.Count(); ++i) {
        const TForwardPosition* lot = position.Lots.At(i);
        const QString flag = lot->LongShortFlag.trimmed();
        // A long lot of 1,200 at 9450.5 gives "L   1,200 @ 9,450.5". A lot with neither flag adds
        // no line.
        if (flag.compare(QLatin1String("L"), Qt::CaseInsensitive) == 0)
            text += QStringLiteral("L   ") + rt::FormatFloat(QStringLiteral("#,##0"), lot->LongQty) +
                    QStringLiteral(" @ ") + rt::FormatFloat(QStringLiteral("#,##0.##"), lot->LongAvgPrice) +
                    QStringLiteral("\r\n");
        else if (flag.compare(QLatin1String("S"), Qt::CaseInsensitive) == 0)
            text += QStringLiteral("S   ") + rt::FormatFloat(QStringLiteral("#,##0"), lot->ShortQty) +
                    QStringLiteral(" @ ") + rt::FormatFloat(QStringLiteral("#,##0.##"), lot->ShortAvgPrice) +
                    QStringLiteral("\r\n");
    }
    return text;
}

void TKx2ForwardPositionFrm::OnHintTick() {
    if (!m_mouseOver)
        return;
    const int row = DataGrid->MouseToCell(m_mouse).y();
    if (row < 0 || row == m_hintRow)
        return;
    // The row is marked before the checks below, so each visit to a row gets one try. With the
    // pointer resting on row 3, the first tick shows the hint, the hide timer removes it three
    // seconds later, and further ticks return early because the row is still marked.
    m_hintRow = row;
    if (row == 0)
        return;
    const auto* node = static_cast<const TSummaryNode*>(DataGrid->GetNodeAtRow(row));
    const TForwardPosition* position = node ? m_positions.value(node->Key) : nullptr;
    if (!position || position->Lots.Count() == 0)
        return;
    const QString text = HintText(*position);
    QFont font(QStringLiteral("Courier"), 11);
    font.setBold(true);
    hideHint();
    m_hideTimer->stop();
    // The label is created for the first hint and reused after that. Having no parent makes it a
    // window of its own, so the edges of the view don't clip it.
    if (!m_hint) {
        m_hint = new QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
        m_hint->setObjectName(QStringLiteral("HintWindow"));
        m_hint->setAutoFillBackground(true);
        QPalette palette = m_hint->palette();
        palette.setColor(QPalette::Window, palette.color(QPalette::ToolTipBase));
        palette.setColor(QPalette::WindowText, palette.color(QPalette::ToolTipText));
        m_hint->setPalette(palette);
        m_hint->setContentsMargins(10, 0, 0, 0);
    }
    m_hint->setFont(font);
    m_hint->setText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).trimmed());
    QRect rect = QFontMetrics(font).boundingRect(QRect(0, 0, 600, 2000), Qt::TextWordWrap, m_hint->text());
    // Only the size of this rectangle is used: text of 200 by 45 gives 216 by 47, which makes room
    // for the left margin of 10. The window itself is placed a little right of and below the
    // pointer.
    rect.adjust(-10, 0, 6, 2);
    const QPoint at = DataGrid->viewport() ? DataGrid->viewport()->mapToGlobal(m_mouse) : DataGrid->mapToGlobal(m_mouse);
    m_hint->setGeometry(QRect(at + QPoint(12, 16), rect.size()));
    m_hint->show();
    m_hideTimer->start();
}

// The destructor calls this too, even for a view that was never built, so both pointers are
// checked. Stopping the timer keeps an old countdown from cutting short the next hint.
void TKx2ForwardPositionFrm::hideHint() {
    if (m_hint && m_hint->isVisible())
        m_hint->hide();
    if (m_hideTimer)
        m_hideTimer->stop();
}

// ---- layout, colours, fonts ---------------------------------------------------------------

QByteArray TKx2ForwardPositionFrm::GetLayoutData() {
    // Before CreateView the grid doesn't exist, so the layout held so far is returned unchanged.
    if (!m_built)
        return LayoutData;
    LayoutData = GetBytes(rt::joinCommaText({QStringLiteral("ColList=") + m_columns.Write(DataGrid)}));
    return LayoutData;
}

void TKx2ForwardPositionFrm::SetLayoutData(const QByteArray& data) {
    TFrameKx2Base::SetLayoutData(data);
    // A view that isn't built yet has no grid to apply the columns to, so the data goes no further
    // than the base class.
    if (!m_built || data.isEmpty())
        return;
    rt::TStringList values;
    values.SetCommaText(GetString(data));
    if (const QString list = values.Values(QStringLiteral("ColList")); !list.isEmpty())
        if (m_columns.Restore(list, {0, "Symbol", 110, 1})) {
            m_columns.Apply(DataGrid, true, QStringLiteral("Symbol"));
            // Applying the columns is followed by the fonts, so the rearranged grid gets the
            // user's fonts again.
            InitializeFont();
        }
    if (!m_account.isEmpty())
        Reload();
}

void TKx2ForwardPositionFrm::InitializeColor() {
    TFrameKx2Base::InitializeColor();
    // The base colours are loaded in any case; the rest waits until the grid exists.
    if (!DataGrid)
        return;
    applyBackColor(this, BackColor);
    ApplySummaryGridColours(DataGrid, *this);
}

// Uses DataFont and TitleFont as they stand. The base version has to run first to load them, as
// CreateView and OnFontUpdate make sure.
void TKx2ForwardPositionFrm::InitializeFont() {
    if (!DataGrid)
        return;
    ApplySummaryGridFonts(DataGrid, DataFont, TitleFont, m_customFont);
}
