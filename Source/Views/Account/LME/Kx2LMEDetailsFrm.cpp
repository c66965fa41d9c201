/*
 * Shows how the positions in one symbol are spread over accounts, one row each, with a total row
 * at the bottom. CreateView builds the widgets and subscriptions and must run before SetupParam,
 * which fills the header fields, sets the symbol and filters and calls Reload. Reload reads the
 * model, stores the figures per account in m_rows, adds them to m_total and has redraw turn them
 * into texts through CellText. Model changes and matching trades lead back to Reload, while
 * precision and account name changes only redraw texts.
 */
#include "Kx2LMEDetailsFrm.h"

#include "Account.h"
#include "AccountModel.h"
#include "iAccountModel.h"
#include "FennickSet.h"
#include "Kx2EventMgr.h"
#include "ViewStyleListeners.h"
#include "Kx2FunctionRegistry.h"
#include "PortfolioList.h"
#include "UserConfigMgr.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubOrderModel.h"
#include "zubTrade.h"

#include "Position/PositionViewTools.h"

#include "rtStringList.h"

#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <cmath>

namespace lmedetails {

// Registers the factory at start-up. kTotal and kColumns below are initialised after this object,
// and the frame's constructor reads kColumns, so the factory must not be called during
// registration.
struct RegisterLMEDetails {
    RegisterLMEDetails() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            7, [] { return static_cast<TFrameKx2Base*>(new TKx2LMEDetailsFrm); });
    }
} registerLMEDetails;

// Key of the total row. It shares m_nodes with the account ids but has no entry in m_rows; its
// figures are in m_total.
const QString kTotal = QStringLiteral("TotalNode");

const std::vector<TLMEColumn> kColumns = {
    {10, "Account ID", 100, 1},     {21, "Account Name", 100, 1},     {16, "Long Position", 110, 0},
    {1, "Avg Price(Long)", 140, 0}, {31, "Closing Pricing", 130, 0},  {4, "Net Position", 100, 0},
    {607, "P&L", 100, 0},          {19, "Short Position", 110, 0},   {2, "Avg Price(Short)", 140, 0}};

TsubItem* itemOf(const QString& symbol) {
    TsubMgr* manager = TsubMgr::last();
    return manager && !symbol.isEmpty() ? manager->SymbolOfStatic(symbol, true) : nullptr;
}

int preferenceInt(const QString& key, int fallback) {
    return TUserConfigMgr::GetInstance().GetIntValue(QStringLiteral("Preference"), key, fallback);
}

QString accountName(const QString& id) {
    const TAccount* account = positionview::FindAccount(id);
    return account ? account->DisplayAcctName : QString();
}

}  // namespace lmedetails


TKx2LMEDetailsFrm::TKx2LMEDetailsFrm(QWidget* owner) : TFrameKx2Base(owner), m_columns(lmedetails::kColumns) {
    setObjectName(QStringLiteral("Kx2LMEDetailsFrm"));
}

TKx2LMEDetailsFrm::~TKx2LMEDetailsFrm() {
    // The callbacks go first, so none can start a Reload during the teardown. The release pairs
    // with HoldAllAccounts in CreateView, and m_holding stays false in a view that was never
    // built. The grid lets go of m_root because Qt deletes it only after the members.
    m_handles.clear();
    if (m_holding)
        TLMEPositionModel::GetInstance().ReleaseAllAccounts();
    if (DataGrid)
        DataGrid->SetRootNode(nullptr);
}

TFrameKx2Base* TKx2LMEDetailsFrm::Clone() {
    auto* view = new TKx2LMEDetailsFrm;
    view->CreateView();
    return view;
}

void TKx2LMEDetailsFrm::CreateView() {
    m_built = true;
    m_precision = lmedetails::preferenceInt(QStringLiteral("defaultprecision"), 3);
    m_amountPrecision = lmedetails::preferenceInt(QStringLiteral("AmountPrecision"), 2);
    m_customFont = positionview::PreferenceOn(QStringLiteral("CustomFont"));
    TFrameKx2Base::InitializeColor();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* pInfo = new QWidget;
    pInfo->setObjectName(QStringLiteral("pInfo"));
    auto* g = new QGridLayout(pInfo);
    g->setContentsMargins(6, 4, 6, 4);
    lblPromptDate = new QLabel(QStringLiteral("Prompt Date"));
    ePromptDate = new Fennick::TColorEdit;
    ePromptDate->setObjectName(QStringLiteral("ePromptDate"));
    ePromptDate->setReadOnly(true);
    lblProduct = new QLabel(QStringLiteral("Product"));
    eProduct = new Fennick::TColorEdit;
    eProduct->setObjectName(QStringLiteral("eProduct"));
    eProduct->setReadOnly(true);
    g->addWidget(lblPromptDate, 0, 0);
    g->addWidget(ePromptDate, 0, 1);
    g->addWidget(lblProduct, 0, 2);
    g->addWidget(eProduct, 0, 3);
    g->setColumnStretch(4, 1);
    layout->addWidget(pInfo);

    auto* pDetails = new QWidget;
    pDetails->setObjectName(QStringLiteral("pDetails"));
    auto* dl = new QVBoxLayout(pDetails);
    dl->setContentsMargins(0, 0, 0, 0);
    DataGrid = new rt::TTreeGrid;
    DataGrid->setObjectName(QStringLiteral("DataGrid"));
    ConfigureSummaryGrid(DataGrid);
    DataGrid->SetWordWrap(false);
    m_columns.Reset();
    m_columns.Apply(DataGrid, true);
    m_root = std::make_unique<TSummaryNode>();
    DataGrid->SetRootNode(m_root.get());
    // The colour is read from m_totalColor on each call, so a new colour scheme only has to change
    // that member.
    DataGrid->OnGetNodeAttributes = [this](rt::TTreeGridNode* node, int, rt::TColor& back, rt::TColor&) {
        if (static_cast<TSummaryNode*>(node)->Total)
            back = m_totalColor;
    };
    dl->addWidget(DataGrid);
    layout->addWidget(pDetails, 1);

    QPointer<TKx2LMEDetailsFrm> self(this);
    TLMEPositionModel::GetInstance().HoldAllAccounts();
    m_holding = true;
    m_handles.push_back(TLMEPositionModel::GetInstance().RegisterCallback(
        [self](TObjectRef, TObjectRef) {
            if (self && !self->m_symbol.isEmpty())
                self->Reload();
        }, this));
    if (TZUBOrderList* orders = TZUBOrderList::getInstance())
        m_handles.push_back(orders->Listen([self](TObjectRef event, TObjectRef) {
            if (self)
                self->OnTrade(event.as<TzubTrade>());
        }, this));
    ListenColorAndFont(this, m_handles);
    if (TKx2EventMgr* hub = TKx2EventMgr::GetInstance()) {
        m_handles.push_back(hub->ListenChannel(kx2cid::DATAPRECISION, [self](TObjectRef, TObjectRef) {
            if (!self)
                return;
            if (!ReadLMEPrecisions(self->m_precision, self->m_amountPrecision))
                return;
            self->DataGrid->BeginUpdate();
            // The loop covers accounts only, since the total isn't in m_rows. The total row is
            // added once there is an account row, hence the separate check and redraw after it.
            for (auto it = self->m_rows.cbegin(); it != self->m_rows.cend(); ++it)
                self->redraw(it.key());
            if (!self->m_rows.isEmpty())
                self->redrawTotal();
            self->DataGrid->NodesChanged();
            self->DataGrid->EndUpdate();
        }, this));
    }
    if (TAccountModel* accounts = TAccountModel::GetInstance())
        m_handles.push_back(accounts->ListenChannel(QStringLiteral(CID_CUSTOMQUERYEND), [self](TObjectRef event, TObjectRef) {
            const TAccount* account = self ? event.as<TAccount>() : nullptr;
            // Only a listed account needs its name drawn again. The total key is ruled out because
            // it is in m_nodes too without being an account.
            if (!account || !self->m_nodes.contains(account->AccountID) || account->AccountID == lmedetails::kTotal)
                return;
            self->DataGrid->BeginUpdate();
            self->redraw(account->AccountID);
            self->DataGrid->NodesChanged();
            self->DataGrid->EndUpdate();
        }, this));
    InitializeColor();
    TFrameKx2Base::InitializeFont();
    InitializeFont();
}

// Reads the first entry as comma text with the names Date, Product, Symbol, User and Account. Date
// and Product are only displayed; the other three select the positions and must be set before
// Reload uses them.
void TKx2LMEDetailsFrm::SetupParam(const QStringList& params) {
    if (params.isEmpty())
        return;
    rt::TStringList values;
    values.SetCommaText(params.first());
    ePromptDate->setText(values.Values(QStringLiteral("Date")));
    eProduct->setText(values.Values(QStringLiteral("Product")));
    m_symbol = values.Values(QStringLiteral("Symbol")).trimmed();
    m_userFilter = values.Values(QStringLiteral("User")).trimmed();
    m_accountFilter = values.Values(QStringLiteral("Account")).trimmed();
    Reload();
}

// Starts the total from zero and adds each account to it on the way through. An account that
// already has a node keeps it, so its row is updated in place.
void TKx2LMEDetailsFrm::Reload() {
    ++m_reloads;
    TLMEPositionModel& model = TLMEPositionModel::GetInstance();
    const TLMEAccountPositions positions = model.GetPositions(m_symbol, m_userFilter, m_accountFilter);
    DataGrid->BeginUpdate();
    m_total.Reset();
    TPortfolioList* portfolios = TPortfolioList::GetInstance();
    for (const auto& [account, position] : positions) {
        if (account.isEmpty() || !position)
            continue;
        // An account is left out only if all three are zero. One that bought 5 and sold 5 has a
        // net of 0 but still gets a row, as it has traded.
        if (position->Qty == 0 && position->GetBuyQty() == 0 && position->GetSellQty() == 0)
            continue;
        if (!m_nodes.contains(account)) {
            auto node = std::make_unique<TSummaryNode>(m_root.get());
            node->Key = account;
            m_nodes.insert(account, node.get());
            // New accounts go in at the front, which keeps the total row, added at the back, at
            // the bottom.
            m_root->Children.insert(m_root->Children.begin(), std::move(node));
        }
        m_total.Symbol = position->Key;
        model.Aggregate(m_total, {{account, position}});
        TAccountRow row;
        // The opening quantity counts on the side of its sign. With BODQty 10, 5 bought and 3
        // sold, long is 15 and short 3; with BODQty -4, 1 bought and 2 sold, long is 1 and short
        // 6.
        row.longQty = position->GetBuyQty() + (position->BODQty > 0 ? position->BODQty : 0);
        row.shortQty = position->GetSellQty() + (position->BODQty < 0 ? std::fabs(position->BODQty) : 0);
        row.net = position->Qty;
        row.prevClose = position->GetPrevClose();
        const double size = position->GetContractSize();
        // A size of zero or less is replaced by 1, so the P/L isn't wiped out or turned round by
        // the multiplication.
        row.contractSize = size > 0 ? size : 1;
        TPortfolioClass* portfolio = portfolios ? portfolios->GetPortfolio(account) : nullptr;
        // Without a portfolio for the account, a null opening position is passed on for the
        // averages.
        TLMEPositionModel::AddPosition(row.averages, position,
                                       portfolio ? portfolio->GetBODPosition(position->Key) : nullptr);
        m_rows.insert(account, row);
        redraw(account);
    }
    if (!m_rows.isEmpty()) {
        if (!m_nodes.contains(lmedetails::kTotal)) {
            auto total = std::make_unique<TSummaryNode>(m_root.get());
            total->Key = lmedetails::kTotal;
            total->Total = true;
            m_nodes.insert(lmedetails::kTotal, total.get());
            m_root->Children.push_back(std::move(total));
        }
        redrawTotal();
    }
    DataGrid->NodesChanged();
    DataGrid->EndUpdate();
}

// The total is answered first from m_total, since it has no entry in m_rows. Its zero quantities
// go through LMEQtyText, while account rows use LMEQtyTextOrEmpty. An account without figures
// gives empty texts.
QString TKx2LMEDetailsFrm::CellText(const QString& account, int id) const {
    const double reference = lme::GetSymbolReferencePrice(lmedetails::itemOf(m_symbol));
    if (account == lmedetails::kTotal) {
        switch (id) {
        case 21: return QStringLiteral("Total");
        case 16: return LMEQtyText(m_total.LongQty);
        case 19: return LMEQtyText(m_total.ShortQty);
        case 1: return LMEPriceText(m_precision, m_total.AvgLong);
        case 2: return LMEPriceText(m_precision, m_total.AvgShort);
        case 4: return LMEQtyText(m_total.Net());
        case 607:
            return LMEPriceText(m_amountPrecision,
                                TLMEPositionModel::ProfitLoss(m_total, reference, lme::ContractSize(lmedetails::itemOf(m_symbol))));
        default: return {};
        }
    }
    const auto it = m_rows.constFind(account);
    if (it == m_rows.cend())
        return {};
    const TAccountRow& row = *it;
    // An average within 1e-6 of zero is left blank, so a side without a price doesn't look like a
    // price of 0.
    const auto priceOrEmpty = [this](double v) { return std::fabs(v) <= 1e-6 ? QString() : LMEPriceText(m_precision, v); };
    switch (id) {
    case 10: return account;
    case 21: return lmedetails::accountName(account);
    case 16: return LMEQtyTextOrEmpty(row.longQty);
    case 19: return LMEQtyTextOrEmpty(row.shortQty);
    case 1: return priceOrEmpty(row.averages.AvgLong);
    case 2: return priceOrEmpty(row.averages.AvgShort);
    case 31: return LMEPriceText(m_precision, row.prevClose);
    case 4: return LMEQtyTextOrEmpty(row.net);
    case 607: {
        // Longs gain when the reference price is above their average, shorts when it is below.
        // With a reference of 9,500, 10 long at 9,400, 4 short at 9,550 and a size of 25, this is
        // 25,000 + 5,000 = 30,000.
        const double pl = (reference - row.averages.AvgLong) * row.longQty * row.contractSize +
                          (row.averages.AvgShort - reference) * row.shortQty * row.contractSize;
        return std::fabs(pl) <= 1e-6 ? QString() : LMEPriceText(m_amountPrecision, pl);
    }
    default: return {};
    }
}

void TKx2LMEDetailsFrm::redraw(const QString& account) {
    TSummaryNode* node = m_nodes.value(account);
    if (!node)
        return;
    node->Texts.clear();
    // Texts are written in kColumns order, whatever CellText returns, so an empty cell still takes
    // its place and later columns don't shift.
    for (const TLMEColumn& c : lmedetails::kColumns)
        node->Texts << CellText(account, c.id);
}

void TKx2LMEDetailsFrm::redrawTotal() {
    redraw(lmedetails::kTotal);
}

// A trade counts only if it is in the displayed symbol and its account passes both filters. It
// isn't added to the figures here; Reload takes them all from the model again.
void TKx2LMEDetailsFrm::OnTrade(const TzubTrade* trade) {
    if (!trade || m_symbol.isEmpty() || trade->symbol != m_symbol)
        return;
    if (!LMETradePasses(trade->account, m_accountFilter, m_userFilter))
        return;
    Reload();
}

// Lists the rows from top to bottom. Once there is a total row its key comes last, so callers who
// want accounts only have to leave it out.
QStringList TKx2LMEDetailsFrm::Accounts() const {
    QStringList keys;
    for (const auto& child : m_root->Children)
        keys << child->Key;
    return keys;
}

void TKx2LMEDetailsFrm::InitializeColor() {
    TFrameKx2Base::InitializeColor();
    if (!DataGrid)
        return;
    applyBackColor(this, BackColor);
    // The panels aren't kept as members and are found by the object names given in CreateView. If
    // a name changes in one place only, the panel is skipped without notice.
    for (const char* name : {"pInfo", "pDetails"})
        if (auto* panel = findChild<QWidget*>(QLatin1String(name)))
            applyBackColor(panel, BackColor);
    applyFontColor(lblPromptDate, LabelFontColor);
    applyFontColor(lblProduct, LabelFontColor);
    // The list type is spelled out so that both edits are handled as plain QWidget pointers.
    for (QWidget* e : std::initializer_list<QWidget*>{ePromptDate, eProduct}) {
        applyBackColor(e, NormalInputBackColor);
        applyFontColor(e, DataColor);
    }
    // The returned colour is kept for the grid's attribute handler, which paints the total row
    // with it.
    m_totalColor = ApplySummaryGridColours(DataGrid, *this);
}

// Reads the fonts already loaded in the base class, so the base version has to run first, as it
// does in CreateView.
void TKx2LMEDetailsFrm::InitializeFont() {
    if (!DataGrid)
        return;
    lblPromptDate->setFont(LabelFont);
    lblProduct->setFont(LabelFont);
    ePromptDate->setFont(DataFont);
    eProduct->setFont(DataFont);
    ApplySummaryGridFonts(DataGrid, DataFont, TitleFont, m_customFont);
}
