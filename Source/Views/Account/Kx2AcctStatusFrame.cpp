/*
 * Shows one account in four stacked grids: cash and limits, balances by currency, trades summed by
 * source, symbol and side, and positions. The account comes from global channel 10 or a saved
 * layout, and a change of it redraws the view through RefreshUI. After that, callbacks for orders,
 * accounts, exchange rates and portfolios redraw the grids they affect. The trade figures are held
 * in m_stat, and the trade grid mirrors its row order two rows lower, below a header and a total
 * row. The constructor builds the widgets; Clone goes on to attach the order list, read the
 * settings and register the listeners, in that order.
 */
#include "Kx2AcctStatusFrame.h"

#include "Account.h"
#include "AccountModel.h"
#include "AcctInfoSummary.h"
#include "CurrencyProcessor.h"
#include "Formatter.h"
#include "GlobalSelection.h"
#include "GlobeProfile.h"
#include "iAccountModel.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2EventMgr.h"
#include "Kx2Utils.h"
#include "MarginFigures.h"
#include "PLFilterRule.h"
#include "PortfolioClass.h"
#include "PortfolioList.h"
#include "StatData.h"
#include "UserConfigMgr.h"
#include "zubOrder.h"
#include "zubOrderBaseModel.h"
#include "zubTrade.h"

#include "rtLanguageModule.h"
#include "rtStringGrid.h"
#include "rtStringList.h"
#include "zubLog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSplitter>
#include <QVBoxLayout>

#include <cmath>
#include <initializer_list>
#include <numeric>

namespace {

TUserConfigMgr& statusConfig() {
    return TUserConfigMgr::GetInstance();
}

// A value that starts with Y or y counts as yes, so "Yes" and "y" switch a setting on, while "1"
// or an empty value leaves it off.
bool statusClientAppYes(const QString& key) {
    return statusConfig()
        .GetStrValue(QStringLiteral("CLIENT APP"), key)
        .startsWith(QLatin1Char('Y'), Qt::CaseInsensitive);
}

// A caption of the view in the user's language.
QString statusText(const char* english) {
    return rt::moduleText(QString::fromLatin1(english));
}

// Keeps the order given, which becomes the column order when the result is used as grid headers.
QStringList statusTexts(std::initializer_list<const char*> english) {
    QStringList out;
    for (const char* e : english)
        out << statusText(e);
    return out;
}

// A panel with a title line above its grid.
rt::TStringGrid* titledGrid(QWidget* parent, QFrame*& panel, const char* panelName, const QString& title,
                            const char* gridName, const QStringList& headers, QWidget* extra = nullptr) {
    // A QSplitter takes a new child widget as its next pane, so the order of the titledGrid calls
    // in the constructor fixes the top-to-bottom order that every setSizes list has to follow.
    panel = new QFrame(parent);
    panel->setObjectName(QString::fromLatin1(panelName));
    panel->setMinimumHeight(30);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* head = new QHBoxLayout;
    head->setContentsMargins(2, 0, 2, 0);
    // The title takes all the spare width, which pushes the optional extra widget to the right
    // edge.
    head->addWidget(new QLabel(title, panel), 1);
    if (extra)
        head->addWidget(extra);
    layout->addLayout(head);
    auto* grid = new rt::TStringGrid(panel);
    grid->setObjectName(QString::fromLatin1(gridName));
    // A figure that grows past its column (a new total, a larger font) widens it.
    grid->OnTextOverflow = [g = grid] { g->WidenColsToTexts(0, g->RowCount() - 1); };
    grid->setColCount(int(headers.size()));
    // The header and one blank row are the smallest shape used here, the same one clearToHeader
    // goes back to.
    grid->setRowCount(2);
    grid->setFixedRows(1);
    grid->setFixedCols(0);
    grid->setColSizing(true);
    // More columns than the window's default width shows: the grid scrolls to them.
    grid->setScrollBars(true);
    for (int c = 0; c < headers.size(); ++c)
        grid->setCells(c, 0, headers[c]);
    layout->addWidget(grid, 1);
    return grid;
}

// Wipes texts, row colours and hints, then shrinks the grid to the header and one blank row. The
// wipe comes before the shrink because row 1 survives it and would otherwise keep its old
// contents. Header texts and column widths are left alone.
void clearToHeader(rt::TStringGrid* grid) {
    for (int r = 1; r < grid->RowCount(); ++r) {
        grid->clearRow(r);
        grid->resetRowColor(r);
        for (int c = 0; c < grid->ColCount(); ++c)
            grid->setCellHint(c, r, QString());
    }
    grid->setRowCount(2);
}

}  // namespace

TKx2AcctStatusFrm::TKx2AcctStatusFrm(QWidget* owner) : TFrameKx2Base(owner) {
    setObjectName(QStringLiteral("Kx2AcctStatusFrm"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Splitter = new QSplitter(Qt::Vertical, this);
    Splitter->setChildrenCollapsible(false);
    layout->addWidget(Splitter);
    // Read once for the captions: the two headers that name the base currency keep the value it
    // had when the frame was built.
    const QString base = TCurrencyProcessor::BaseCurrency();
    sgAcctInfo = titledGrid(Splitter, Panel1, "Panel1", statusText("Account Information"), "sgAcctInfo",
                            statusTexts({"Account Name", "Currency", "Initial Cash", "Available Cash", "Market Value",
                             "Margin Value", "Purchasing Power", "Credit Limit", "PP Web/Mobile",
                             "Margin Loan Limit"}));
    // One width for each of the ten headers above. SetTLCol later copies the width of column 8 to
    // the two columns it adds.
    const int widths[] = {118, 52, 95, 95, 95, 95, 95, 95, 95, 95};
    for (int c = 0; c < 10; ++c)
        sgAcctInfo->setColWidths(c, widths[c]);
    sgMultiCurrency = titledGrid(Splitter, Panel7, "Panel7", statusText("Multi-Currency (For reference only)"),
                                 "sgMultiCurrency",
                                 statusTexts({"Currency", "Initial Cash", "Exchange Rate"})
                                     << statusText("Initial Cash") + QStringLiteral(" (") + base + u')');
    // Stays hidden until SetShowMultiCurr turns it on, which initializeFrame does from the
    // settings.
    Panel7->hide();
    sgTradeStat = titledGrid(Splitter, Panel2, "Panel2", statusText("Trade Statistic"), "sgTradeStat",
                             statusTexts({"Via", "Symbol", "B/S", "Currency", "Filled Price", "Filled Qty"})
                                 << statusText("Trade Value") + u'(' + base + u')'
                                 << statusTexts({"Comm.", "Transaction Cost", "Dr", "Cr", "Net Amount"}));
    CheckBox1 = new QCheckBox(this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setChecked(true);
    lbCopyPos = new QLabel(statusText("Copy positive position only"), this);
    lbCopyPos->setObjectName(QStringLiteral("lbCopyPos"));
    auto* copyBox = new QWidget(this);
    auto* copyLayout = new QHBoxLayout(copyBox);
    copyLayout->setContentsMargins(0, 0, 0, 0);
    copyLayout->addWidget(CheckBox1);
    copyLayout->addWidget(lbCopyPos);
    sgPosition = titledGrid(Splitter, Panel3, "Panel3", statusText("Position"), "sgPosition",
                            statusTexts({"Symbol", "Initial Position", "Voucher Movement", "Daily", "Available",
                                         "Ref Price"}),
                            copyBox);
    // Heights in pane order: account information, multi-currency, trade statistic, position.
    Splitter->setSizes({105, 141, 205, 200});
    sgPosition->OnDblClick = [this](QPoint) { SelectSymbol(); };
    // Repaints the one row that changed and then the totals. Data rows start below the header and
    // the total row, so the key at index 0 is drawn in grid row 2.
    m_stat.OnRowChanged = [this](const QString& key) {
        const int index = m_stat.IndexOf(key);
        if (index >= 0) {
            displayRow(index + 2, key);
            displayOverallInTradeStat();
        }
    };
}

// The flag goes up before anything is released. The QPointer held by the callbacks is not cleared
// until the QWidget destructor runs, so during this body it still looks valid and m_destroying is
// what makes alive() return false.
TKx2AcctStatusFrm::~TKx2AcctStatusFrm() {
    m_destroying = true;
    // This callback is registered under the frame's pointer and has no entry in m_handles, so it
    // needs a removal of its own.
    if (m_orders)
        m_orders->RemoveLastCallback(this);
    m_handles.clear();
    // Cuts the link from the statistic to the grids, so a row change raised during teardown cannot
    // start a repaint.
    m_stat.OnRowChanged = nullptr;
}

// Makes a fresh frame without copying this one's account or figures, and passes no parent, so the
// caller takes charge of the result. The order list must be set before registerListeners, which
// skips the order callbacks when m_orders is null.
TFrameKx2Base* TKx2AcctStatusFrm::Clone() {
    auto* frame = new TKx2AcctStatusFrm;
    frame->m_orders = TZUBOrderBaseList::GetInstance();
    frame->m_stat.SetOrderList(frame->m_orders);
    frame->initializeFrame();
    frame->registerListeners();
    frame->OnCopyOrder = [frame](TzubOrder* order) {
        if (TKx2EventMgr* hub = TKx2EventMgr::GetInstance())
            hub->DispatchCopyOrder(frame, order);
    };
    frame->InitializeFont();
    frame->updateColor();
    return frame;
}

// Loads the formats and switches the print methods depend on, so it has to run before an account
// is shown. The hide-zero switch is read again on ACCTPREFERENCE; the precisions are not.
void TKx2AcctStatusFrm::initializeFrame() {
    TUserConfigMgr& cfg = statusConfig();
    m_pricePrecision = cfg.GetIntValue(QStringLiteral("Preference"), QStringLiteral("defaultprecision"), 6);
    const int mode = cfg.GetStrValue(QStringLiteral("CLIENT APP"), QStringLiteral("AvgPriceMode")).toInt();
    // Text that is not a number becomes 0 through toInt, and a mode outside 0 to 3, such as 7,
    // falls back to 0 as well.
    m_avgPriceMode = mode >= 0 && mode <= 3 ? mode : 0;
    m_showTL = statusClientAppYes(QStringLiteral("ShowTL"));
    m_hideZero = !cfg.GetBooleanValue(QStringLiteral("Preference"), QStringLiteral("DisplayZeroQty"));
    bool ok = false;
    const int rate = BoundedPrecision(
        cfg.GetStrValue(QStringLiteral("CLIENT APP"), QStringLiteral("ExchRatePrecision"))
            .toInt(&ok));
    // Four decimals are used when the setting is not a number or its bounded value is not above 0.
    m_ratePrecision = ok && rate > 0 ? rate : 4;
    m_sortBySymbol = statusClientAppYes(QStringLiteral("PositionSymbolCompare"));
    m_qtyPrecision = cfg.GetIntValue(QStringLiteral("Preference"), QStringLiteral("QtyPrecision"));
    m_amountPrecision = cfg.GetIntValue(QStringLiteral("Preference"), QStringLiteral("AmountPrecision"), 2);
    m_trimZeros = !cfg.GetBooleanValue(QStringLiteral("Preference"), QStringLiteral("ShowZeroDecimal"));
    // The column layout has to agree with m_showTL. UpdateAcctInfo adds two limit cells when the
    // flag is set, and with the wrong layout the last figures would land under other headers.
    SetTLCol(m_showTL);
    SetShowMultiCurr(statusClientAppYes(QStringLiteral("ShowMultiCurrInAS")));
    // The grid keeps its six columns either way, so PrintGridPosition can write column 5 without
    // testing this setting.
    if (!statusClientAppYes(QStringLiteral("ASShowRefPrice")))
        sgPosition->setColWidths(5, 0);
}

// Subscribes to the sources of the four grids and keeps the returned handles in m_handles until
// the destructor clears them. Each callback asks alive() first, because it may be called while the
// frame is being destroyed or after it has gone.
void TKx2AcctStatusFrm::registerListeners() {
    QPointer<TKx2AcctStatusFrm> self(this);
    auto alive = [self] { return self && !self->m_destroying; };
    m_handles.push_back(TGlobalSelection::GetInstance().ListenChannel(
        QStringLiteral("10"), [self, alive](TObjectRef event, TObjectRef) {
            if (const TAttrObject* values = alive() ? event.as<TAttrObject>() : nullptr)
                self->setAccount(values->getValue(10));
        },
        this));
    // Without an order list the trade grid gets no live updates and changes only when
    // PrintGridTradeStat rebuilds it.
    if (m_orders) {
        // A change of an order that the last pass did not bring (a reload, a status-only
        // change) is counted by difference too: counting it twice adds nothing.
        m_handles.push_back(m_orders->Listen(
            [self, alive](TObjectRef event, TObjectRef) {
                if (TzubOrder* order = alive() ? event.as<TzubOrder>() : nullptr)
                    self->updateOrder(order);
            },
            this));
        m_orders->RegisterLastCallback(this, [self, alive](TObjectRef object, TObjectRef, TObjectRef) {
            if (TzubOrder* order = alive() ? object.as<TzubOrder>() : nullptr)
                self->updateOrder(order);
        });
    }
    if (TAccountModel* model = TAccountModel::GetInstance())
        m_handles.push_back(model->Listen(
            [self, alive](TObjectRef event, TObjectRef) {
                TAccount* account = alive() ? event.as<TAccount>() : nullptr;
                // Other accounts must be dropped here, since UpdateAcctInfo writes whichever
                // account it is given into the one data row.
                if (account && account->AccountID == self->m_account)
                    self->UpdateAcctInfo(account);
            },
            this));
    if (TAccountModel* model = TAccountModel::GetInstance())
        m_handles.push_back(model->ListenChannel(
            QStringLiteral(CID_MULTIPLYCURRENCY),
            [self, alive](TObjectRef event, TObjectRef) {
                TAccount* account = alive() ? event.as<TAccount>() : nullptr;
                if (account && account->AccountID == self->m_account && self->m_showMultiCurrency)
                    self->PrintGridMultiCurrency(account);
            },
            this));
    // The start converted by currency, and the account's figures the server converts, follow
    // a rate as it moves.
    m_handles.push_back(TCurrencyProcessor::GetInstance().RegisterRatioCallback(this, [self, alive](TCurrencyData*) {
        if (!alive() || self->m_account.isEmpty())
            return;
        // The model may not know the account. A null account empties the multi-currency grid, but
        // UpdateAcctInfo returns at once and leaves its row as it was.
        TAccountModel* model = TAccountModel::GetInstance();
        TAccount* account = model ? model->GetAccountInfo(self->m_account) : nullptr;
        if (self->m_showMultiCurrency)
            self->PrintGridMultiCurrency(account);
        self->UpdateAcctInfo(account);
    }));
    if (TPortfolioList* portfolios = TPortfolioList::GetInstance())
        m_handles.push_back(portfolios->RegisterPortfolioCallback(
            [self, alive](TObjectRef event, TObjectRef) {
                TPortfolioClass* portfolio = alive() ? event.as<TPortfolioClass>() : nullptr;
                if (portfolio && portfolio->AccountID == self->m_account) {
                    self->PrintGridPosition(false);
                    // The market value follows the holdings' prices as they move.
                    if (TAccountModel* model = TAccountModel::GetInstance())
                        self->UpdateAcctInfo(model->GetAccountInfo(self->m_account));
                }
            },
            this));
    if (TKx2EventMgr* hub = TKx2EventMgr::GetInstance()) {
        m_handles.push_back(hub->ListenChannel(
            kx2cid::COLORUPDATE, [self, alive](TObjectRef, TObjectRef) {
                if (alive())
                    self->updateColor();
            },
            this));
        m_handles.push_back(hub->ListenChannel(
            kx2cid::ACCTPREFERENCE, [self, alive](TObjectRef, TObjectRef) {
                if (!alive())
                    return;
                // Read before the refresh, because PrintGridPosition filters its rows by this
                // flag.
                self->m_hideZero = !statusConfig().GetBooleanValue(QStringLiteral("Preference"), QStringLiteral("DisplayZeroQty"));
                self->RefreshUI();
            },
            this));
        m_handles.push_back(hub->ListenChannel(
            kx2cid::ACCTENCODINGUPDATE, [self, alive](TObjectRef event, TObjectRef) {
                TAccount* account = alive() ? event.as<TAccount>() : nullptr;
                if (!account || account->AccountID != self->m_account)
                    return;
                // The caption and the first account cell are the places that show the display
                // name, so the figures need no new calculation.
                if (self->OnCaptionChange)
                    self->OnCaptionChange(self, self->title());
                self->sgAcctInfo->setCells(0, 1, account->DisplayAcctName);
            },
            this));
    }
}

QString TKx2AcctStatusFrm::qty(double value) const {
    return FormatAccountQty(value, m_qtyPrecision, m_trimZeros);
}

QString TKx2AcctStatusFrm::amount(double value) const {
    // With no decimals there is nothing after the point to trim, so trimming is switched off then,
    // whatever the preference says.
    return TFormatter::FormatNumber(m_amountPrecision, m_trimZeros && m_amountPrecision > 0, value).trimmed();
}

// Chooses between two formats by how many decimals the price really needs: a plain price is shown
// aligned, while one with a longer fraction, as averages often have, goes through the average
// price mode and precision.
QString TKx2AcctStatusFrm::filledPrice(double price, bool buy) const {
    const double fraction = std::fabs(price - std::trunc(price));
    // Rounding to six places removes binary noise, and mid(1) drops the leading digit but keeps
    // the point: 12.345 gives ".345000".
    const QString decimals = QString::number(fraction, 'f', 6).mid(1);
    QString trimmed = decimals;
    while (trimmed.endsWith(u'0'))
        trimmed.chop(1);
    // The size counts the point, so 4 means three decimals. 12.345 trims to ".345" and is shown
    // aligned; 12.3456 trims to ".3456", five characters, and is formatted as an average. A
    // precision below 3 sends every price to the average format.
    if (trimmed.size() <= 4 && m_pricePrecision >= 3)
        return TFormatter::FormatFloatAligned(price).trimmed();
    return TFormatter::FormatAvgPrice(m_avgPriceMode, m_pricePrecision, buy, price).trimmed();
}

// Account A1 with the display name Main gives "Account Status  A1(Main)" in English. An account
// the model does not know keeps its code with empty brackets.
QString TKx2AcctStatusFrm::title() const {
    TAccountModel* model = TAccountModel::GetInstance();
    TAccount* account = model && !m_account.isEmpty() ? model->GetAccountInfo(m_account) : nullptr;
    return statusText("Account Status") + QStringLiteral("  ") + m_account + u'(' +
           (account ? account->DisplayAcctName : QString()) + u')';
}

void TKx2AcctStatusFrm::setAccount(const QString& account) {
    if (account == m_account)
        return;
    // Stored before the account is published below. If publishing reaches this frame's own channel
    // 10 listener, the second call finds the same account and returns, which ends the loop.
    m_account = account;
    RefreshUI();
    // Clearing this frame refreshes it but is not published, so the shared selection stays as it
    // is.
    if (!account.isEmpty())
        TGlobalSelection::GetInstance().setValue(10, account);
}

// Columns 0 to 7 are the same in both layouts. The two transaction limits take columns 8 and 9 and
// move the last two captions to 10 and 11, the same order in which UpdateAcctInfo lists its cells.
void TKx2AcctStatusFrm::SetTLCol(bool on) {
    if (!on) {
        sgAcctInfo->setColCount(10);
        sgAcctInfo->setCells(8, 0, statusText("PP Web/Mobile"));
        sgAcctInfo->setCells(9, 0, statusText("Margin Loan Limit"));
        return;
    }
    sgAcctInfo->setColCount(12);
    sgAcctInfo->setCells(8, 0, statusText("Init Trans Limit"));
    sgAcctInfo->setCells(9, 0, statusText("Avail Trans Limit"));
    sgAcctInfo->setCells(10, 0, statusText("PP Web/Mobile"));
    sgAcctInfo->setCells(11, 0, statusText("Margin Loan Limit"));
    sgAcctInfo->setColWidths(10, sgAcctInfo->ColWidths(8));
    sgAcctInfo->setColWidths(11, sgAcctInfo->ColWidths(8));
}

// The flag and the panel change together: the print, splitter and layout code tests the flag,
// while MultiCurrencyHeight looks at the panel.
void TKx2AcctStatusFrm::SetShowMultiCurr(bool on) {
    m_showMultiCurrency = on;
    Panel7->setVisible(on);
}

// Redraws the view for m_account. With no account, or one the model does not know, the account
// pointer is null and the account row ends up blank.
void TKx2AcctStatusFrm::RefreshUI() {
    PrintGridTradeStat(m_account);
    TAccountModel* model = TAccountModel::GetInstance();
    TAccount* account = model && !m_account.isEmpty() ? model->GetAccountInfo(m_account) : nullptr;
    if (m_showMultiCurrency)
        PrintGridMultiCurrency(account);
    PrintGridPosition(true);
    // UpdateAcctInfo draws nothing for a null account, so without this step the previous account's
    // figures would stay under the new caption.
    clearToHeader(sgAcctInfo);
    UpdateAcctInfo(account);
    if (OnCaptionChange)
        OnCaptionChange(this, title());
}

// Builds the data row as a list whose order must match the headers: ten cells normally, twelve
// when the transaction limits are shown. A null account leaves the row untouched; blanking it is
// up to the caller.
void TKx2AcctStatusFrm::UpdateAcctInfo(TAccount* account) {
    if (!account)
        return;
    if (sgAcctInfo->RowCount() < 2)
        sgAcctInfo->setRowCount(2);
    auto money = [](double v) { return TFormatter::FormatNumber(2, false, v); };
    // A transaction limit within 1e-7 of zero shows as N/A instead of 0.00.
    auto limit = [&money](double v) { return std::fabs(v) < 1e-7 ? QStringLiteral("N/A") : money(v); };
    const std::optional<double> market = marketValue(account);
    QStringList cells = {account->DisplayAcctName,
                         // The account's own base currency, where the original always wrote "HKD".
                         TCurrencyProcessor::BaseCurrency(), money(account->BodCashBalance),
                         money(account->CashBalance),
                         // An option held of a size not known: no value to tell.
                         market ? money(*market) : QString(), money(account->RequiredMargin),
                         money(account->TradeLimit), money(account->GetCreditLimit2())};
    if (m_showTL)
        cells << limit(account->BodDailyTradeLimit) << limit(account->DailyTradeLimit);
    cells << money(account->WebTradeLimit) << money(account->GetMaxMargin());
    for (int c = 0; c < cells.size() && c < sgAcctInfo->ColCount(); ++c)
        sgAcctInfo->setCells(c, 1, cells[c]);
    // Every figure whole from the first paint on: the columns take the widest text.
    sgAcctInfo->WidenColsToTexts(0, sgAcctInfo->RowCount() - 1);
}

// Returns the account's own market value when there is no portfolio to add up. An empty result
// means the value cannot be told, and UpdateAcctInfo then leaves the cell blank.
std::optional<double> TKx2AcctStatusFrm::marketValue(TAccount* account) const {
    // The account's holdings valued as the position views value them (an option at its
    // contract size), rather than a server's running figure that starts from nothing.
    TPortfolioList* list = TPortfolioList::GetInstance();
    TPortfolioClass* portfolio = list ? list->GetPortfolio(account->AccountID) : nullptr;
    if (!portfolio)
        return account->MarketValue;
    // With no filter engine, the symbol status check counts as switched on.
    const TPLFilterRule* engine = TPLFilterRule::GetInstance();
    return MarginFigures::PortfolioMarketValue(portfolio,
                                               engine ? engine->CheckSymbolStatus : true);
}

// Clears first, so a null account or one without balances leaves just the header and a blank row.
void TKx2AcctStatusFrm::PrintGridMultiCurrency(TAccount* account) {
    clearToHeader(sgMultiCurrency);
    auto* balances = account ? account->GetMultiplyBalanceList() : nullptr;
    if (!balances || balances->empty())
        return;
    // Two rows beyond the balances, for the header and the total: three balances take five rows,
    // with the total in row 4.
    sgMultiCurrency->setRowCount(int(balances->size()) + 2);
    int row = 1;
    double total = 0;
    for (const auto& [code, balance] : *balances) {
        // At the rate in force, the one every other view converts at (the start-of-day rate
        // the rows carry would show the same start at two rates, or nothing where none came).
        const double rate = TCurrencyProcessor::RateOf(balance->Currency);
        const double value = balance->BodBalance * rate;
        total += value;
        sgMultiCurrency->setCells(0, row, balance->Currency);
        sgMultiCurrency->setCells(1, row, TFormatter::FormatNumber(2, false, balance->BodBalance));
        sgMultiCurrency->setCells(2, row, TFormatter::FormatNumber(m_ratePrecision, false, rate));
        sgMultiCurrency->setCells(3, row, TFormatter::FormatNumber(2, false, value));
        ++row;
    }
    // The total is taken from the converted column, since the balances in column 1 are in
    // different currencies. 1,000 at rate 1 and 100 at rate 7.8 add up to 1,780.00. The balance
    // and rate cells of this row stay blank.
    sgMultiCurrency->setCells(0, row, statusText("Total"));
    sgMultiCurrency->setCells(3, row, TFormatter::FormatNumber(2, false, total));
}

// --- trade statistics ---

void TKx2AcctStatusFrm::ClearGridTradeStat() {
    // Grid and statistic are emptied together, because a grid row is found from its key's index in
    // m_stat plus 2.
    clearToHeader(sgTradeStat);
    m_stat.Clear();
}

void TKx2AcctStatusFrm::PrintGridTradeStat(const QString& account) {
    ClearGridTradeStat();
    m_stat.Rebuild(account);
    const auto& rows = m_stat.Rows();
    // The rows must exist before they are painted, since displayRow ignores a row number outside
    // the grid. Row 1 is skipped here and filled last, with the totals.
    sgTradeStat->setRowCount(int(rows.size()) + 2);
    int gridRow = 2;
    for (const auto& [key, row] : rows)
        displayRow(gridRow++, key);
    displayOverallInTradeStat();
}

// Paints one row from the current figures in m_stat, so it serves first drawing and updates alike.
// An unknown key, or a row that would hit the header or the totals, is ignored.
void TKx2AcctStatusFrm::displayRow(int gridRow, const QString& key) {
    TOrderStatData* row = m_stat.Row(key);
    if (!row || gridRow < 2 || gridRow >= sgTradeStat->RowCount())
        return;
    const double total = row->TotalQuantity;
    // The average over the row's fills: a value of 3,050 over a quantity of 300 gives 10.166667,
    // which filledPrice then treats as an average. A zero quantity gives price 0 instead of a
    // division by zero.
    const double price = total == 0 ? 0 : row->TotalValue / total;
    // Charges the fee table does not know (a derivative's) show empty, as does the net they
    // would take from the value, rather than a 0 that was never charged.
    const bool charged = row->ChargesKnown();
    auto charge = [this, charged](double v) { return charged ? amount(v) : QString(); };
    const QStringList cells = {
        row->orderSource, row->symbol, rt::moduleText(row->GetBuySellText()), row->currency,
        filledPrice(price, row->side == 0), total == 0 ? QStringLiteral("0") : qty(total),
        // A contract of a size not known yet has no value to show.
        row->ContractSize > 0 ? amount(row->totalHKDTradeValue()) : QString(),
        charge(row->TotalCommission), charge(row->TotalTransCost),
        row->ContractSize > 0 ? charge(row->totalDebit()) : QString(),
        row->ContractSize > 0 ? charge(row->totalCredit()) : QString(),
        row->ContractSize > 0 ? charge(row->totalNetAmt()) : QString()};
    for (int c = 0; c < cells.size(); ++c)
        sgTradeStat->setCells(c, gridRow, cells[c]);
    // Side 1 is a sell, and other values take the buy colour. A colour of 0 counts as not set and
    // leaves the row's colour alone.
    const rt::TColor colour = row->side == 1 ? SellRowColor : BuyRowColor;
    if (colour)
        sgTradeStat->setRowColor(gridRow, colour);
}

// Writes the sums into grid row 1. When there are no data rows, or the value sums to about zero,
// the grid shrinks to its header while m_stat keeps its rows; updateOrder relies on the row count
// to notice this and write them all again.
void TKx2AcctStatusFrm::displayOverallInTradeStat() {
    const TAcctTradeStat::Totals t = m_stat.Sum();
    if (sgTradeStat->RowCount() < 3 || std::fabs(t.tradeValue) < 1e-7) {
        clearToHeader(sgTradeStat);
        return;
    }
    if (TotalRowColor)
        sgTradeStat->setRowColor(1, TotalRowColor);
    // The total in blue, where blue reads on the row's ground; a dark scheme's in its data colour.
    sgTradeStat->setRowFontColor(
        1, rt::ReadableInk(rt::TColor(0xFF0000), TotalRowColor ? TotalRowColor : GridBackColor, DataColor));
    // In column order from column 6 on, so index 0 is the trade value and index 5 the net amount.
    const double sums[] = {t.tradeValue, t.commission, t.transCost, t.debit, t.credit, t.net};
    // The value, debit, credit and net of a total that lacks a row's value are not known, nor
    // are the charges and the net of one that lacks a row's charges.
    for (int i = 0; i < 6; ++i) {
        // If a row lacks its charges, just the trade value is shown. If a row lacks its value,
        // just commission and transaction cost are shown. If both are lacking, all six cells are
        // blank.
        const bool known = (i == 1 || i == 2 || t.valued) && (i == 0 || t.charged);
        sgTradeStat->setCells(6 + i, 1, known ? amount(sums[i]) : QString());
    }
    sgTradeStat->WidenColsToTexts(0, sgTradeStat->RowCount() - 1);
}

// Applies one order to the statistic and redraws the row it touched. An empty key in the result
// means there is nothing to redraw.
void TKx2AcctStatusFrm::updateOrder(TzubOrder* order) {
    if (!order || m_account.isEmpty())
        return;
    // Taken before the update and its redraws. A count under 3 means the grid has no data rows, as
    // after displayOverallInTradeStat has cleared it, so painting a single row would not be
    // enough.
    const int before = sgTradeStat->RowCount();
    const TAcctTradeStat::Change change = m_stat.Update(*order);
    if (change.key.isEmpty())
        return;
    if (before < 3 && !change.removed) {
        // The grid was cleared to its header (no value left): the rows are written afresh.
        sgTradeStat->setRowCount(int(m_stat.Rows().size()) + 2);
        int gridRow = 2;
        for (const auto& [key, row] : m_stat.Rows())
            displayRow(gridRow++, key);
    } else if (change.removed) {
        // The row's place is found by its key's text in the grid; the side is shown in the
        // user's language.
        for (int r = 2; r < sgTradeStat->RowCount(); ++r) {
            const QString side = sgTradeStat->Cells(2, r);
            const bool sell = side.startsWith(u'S') || side == statusText("SELL");
            // Rebuilds the key from the cells as source, symbol and side letter: a sell of ABC
            // through X gives "X:ABC:S". The text is needed because a key removed from m_stat has
            // no index left to give its place.
            const QString shown = sgTradeStat->Cells(0, r) + u':' + sgTradeStat->Cells(1, r) +
                                  (sell ? QStringLiteral(":S") : QStringLiteral(":B"));
            if (shown == change.key) {
                sgTradeStat->deleteRow(r);
                break;
            }
        }
    } else if (change.added) {
        // Inserting at the key's own index moves the later rows down, which keeps grid and
        // statistic in the same order.
        const int gridRow = m_stat.IndexOf(change.key) + 2;
        sgTradeStat->insertRow(gridRow);
        displayRow(gridRow, change.key);
    } else {
        displayRow(m_stat.IndexOf(change.key) + 2, change.key);
    }
    displayOverallInTradeStat();
}

// --- positions ---

void TKx2AcctStatusFrm::PrintGridPosition(bool full) {
    Q_UNUSED(full);
    clearToHeader(sgPosition);
    m_positionSymbols.clear();
    TPortfolioList* list = TPortfolioList::GetInstance();
    TPortfolioClass* portfolio = list && !m_account.isEmpty() ? list->GetPortfolio(m_account) : nullptr;
    if (!portfolio)
        return;
    // Quantities for one line of the grid. The daily figure is bought less sold less pending
    // sells, so a sell order lowers what is available before it is filled; pending buys add
    // nothing.
    struct Row {
        QString symbol;
        double initial, voucher, daily, avail, ref;
    };
    QList<Row> rows;
    for (int i = 0; i < portfolio->Positions.Count(); ++i) {
        TPositionDataClass* p = portfolio->Positions.At(i);
        if (!p || p->IsCurrency)
            continue;
        // A position opened today may have no start-of-day entry. Its initial quantity and
        // reference price are then 0.
        TPositionDataClass* b = portfolio->BODPositions.Get(p->Key);
        Row row{p->Symbol, b ? b->Qty : 0, p->DepositQty - p->WithdrawQty,
                p->GetBuyQty() - p->GetSellQty() - p->GetPendingSellQty(), 0, b ? b->AvgPrice : 0};
        // With 1,000 at the start, 200 deposited, 300 bought, 100 sold and 400 pending to sell,
        // daily is -200 and available is 1,000.
        row.avail = row.voucher + row.initial + row.daily;
        // All four figures must be zero. A holding of 500 sold out today has 0 available but still
        // shows, because its initial quantity is 500; one bought and sold within the day is
        // hidden.
        const bool zero = row.initial == 0 && std::fabs(row.voucher) < 1e-7 && std::fabs(row.daily) < 1e-7 &&
                          std::fabs(row.avail) < 1e-7;
        if (m_hideZero && zero)
            continue;
        rows.append(row);
    }
    // Stable, so entries with the same symbol keep their order from the portfolio.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.symbol < b.symbol; });
    // At least two rows, so an empty list still has the header and a blank row.
    sgPosition->setRowCount(qMax(2, int(rows.size()) + 1));
    for (int i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        m_positionSymbols << row.symbol;
        sgPosition->setCells(0, i + 1, row.symbol);
        sgPosition->setCells(1, i + 1, row.initial == 0 ? QStringLiteral("0") : qty(row.initial));
        sgPosition->setCells(2, i + 1, qty(row.voucher));
        sgPosition->setCells(3, i + 1, qty(row.daily));
        sgPosition->setCells(4, i + 1, qty(row.avail));
        sgPosition->setCells(5, i + 1, TFormatter::FormatFloatAligned(row.ref).trimmed());
    }
    sgPosition->WidenColsToTexts(0, sgPosition->RowCount() - 1);
}

// Turns the selected position into an order that would close it and hands that to OnCopyOrder. The
// bound on m_positionSymbols, which has one entry per data row, rules out the header and the blank
// row of an empty grid.
void TKx2AcctStatusFrm::SelectSymbol() {
    const int row = sgPosition->Row();
    if (!OnCopyOrder || row < 1 || row > m_positionSymbols.size())
        return;
    const QString symbol = sgPosition->Cells(0, row).trimmed();
    TPortfolioList* list = TPortfolioList::GetInstance();
    TPortfolioClass* portfolio = list ? list->GetPortfolio(m_account) : nullptr;
    TPositionDataClass* p = portfolio ? portfolio->GetPosition(symbol) : nullptr;
    if (!p)
        return;
    TPositionDataClass* b = portfolio->BODPositions.Get(p->Key);
    // Worked out again from the portfolio instead of being read from the cell, whose text is
    // rounded and formatted. Truncation keeps whole units: 250.7 becomes 250, and 0.5 becomes 0
    // and is not copied.
    const double q = std::trunc((p->DepositQty - p->WithdrawQty) + (b ? b->Qty : 0) + p->GetBuyQty() -
                                p->GetSellQty() - p->GetPendingSellQty());
    // With the box ticked, short and flat positions are skipped; without it, just flat ones are.
    if (CheckBox1->isChecked() ? q <= 0 : q == 0)
        return;
    // The order lives on the stack, so the pointer is valid only during the call and a receiver
    // must copy what it wants to keep.
    TzubOrder order;
    order.qty = std::fabs(q);
    order.symbol = symbol;
    order.price = p->GetLastPrice();
    order.account = m_account;
    // The side is opposite to the holding: 300 long gives a sell of 300, and 300 short gives a buy
    // of 300.
    order.side = q > 0 ? 1 : 0;
    OnCopyOrder(&order);
}

// --- colours, sizes, layout ---

void TKx2AcctStatusFrm::updateColor() {
    InitializeColor();
    TUserConfigMgr& cfg = statusConfig();
    // The preference names the configuration section that holds the row colours. An empty one
    // means the section "Color".
    QString scheme = cfg.GetStrValue(QStringLiteral("Preference"), QStringLiteral("Color"));
    if (scheme.isEmpty())
        scheme = QStringLiteral("Color");
    SellRowColor = rt::TColor(cfg.GetIntValue(scheme, QStringLiteral("coAcctStatusSellRow")));
    BuyRowColor = rt::TColor(cfg.GetIntValue(scheme, QStringLiteral("coAcctStatusBuyRow")));
    TotalRowColor = rt::TColor(cfg.GetIntValue(scheme, QStringLiteral("coAcctStatusTotalRow")));
    applyBackColor(this, BackColor);
    for (rt::TStringGrid* grid : {sgAcctInfo, sgMultiCurrency, sgTradeStat, sgPosition}) {
        grid->setColor(GridBackColor);
        grid->setFontColor(DataColor);
        grid->setFixedColor(TitleBackColor);
        applyGridLines(grid, scheme);
    }
    applyFontColor(lbCopyPos, LabelFontColor);
}

int TKx2AcctStatusFrm::AcctInfoHeight() const {
    return Panel1->height();
}

int TKx2AcctStatusFrm::MultiCurrencyHeight() const {
    // A hidden panel can still report its old height, so it is counted as 0. isHidden looks at the
    // panel's own state, so a panel not hidden still counts while the window itself is not on
    // screen.
    return Panel7->isHidden() ? 0 : Panel7->height();
}

int TKx2AcctStatusFrm::TradeStatHeight() const {
    return Panel2->height();
}

// Shares out the present total height. With panes adding up to 651 and no multi-currency panel,
// 120 for the account and 220 for the trades leave 311 for the positions. A height of 0, as a
// missing layout value gives, changes nothing.
void TKx2AcctStatusFrm::ResetSplitter(int acctInfoHeight, int multiCurrencyHeight, int tradeStatHeight) {
    if (acctInfoHeight <= 0 || tradeStatHeight <= 0)
        return;
    QList<int> sizes = Splitter->sizes();
    const int total = std::accumulate(sizes.begin(), sizes.end(), 0);
    // Without a saved height the multi-currency pane keeps the one it has now.
    const int multi = m_showMultiCurrency && multiCurrencyHeight > 0 ? multiCurrencyHeight : sizes.value(1);
    // The position pane gets what is left but at least 30, the same as the panels' minimum height.
    const int rest = qMax(30, total - acctInfoHeight - tradeStatHeight - (m_showMultiCurrency ? multi : 0));
    Splitter->setSizes({acctInfoHeight, m_showMultiCurrency ? multi : 0, tradeStatHeight, rest});
}

// Saves account, pane heights and column widths as name and value pairs. SetLayoutData looks them
// up by the same names, so a name has to change in both places. The multi-currency entries are
// written only while that grid is shown.
QByteArray TKx2AcctStatusFrm::GetLayoutData() {
    rt::TStringList pairs;
    pairs.SetValue(QStringLiteral("AccountID"), m_account);
    pairs.SetValue(QStringLiteral("AcctInfoHeight"), QString::number(AcctInfoHeight()));
    if (m_showMultiCurrency)
        pairs.SetValue(QStringLiteral("MultiCuryHeight"), QString::number(MultiCurrencyHeight()));
    pairs.SetValue(QStringLiteral("TradeStatHeight"), QString::number(TradeStatHeight()));
    const std::pair<const char*, rt::TStringGrid*> grids[] = {{"AcctInfoColWidth", sgAcctInfo},
                                                              {"MultiCurrencyColWidth", sgMultiCurrency},
                                                              {"TradeStatColWidth", sgTradeStat},
                                                              {"PositionColWidth", sgPosition}};
    for (const auto& [key, grid] : grids) {
        if (grid == sgMultiCurrency && !m_showMultiCurrency)
            continue;
        QString widths;
        colWidthToString(*grid, widths);
        pairs.SetValue(QString::fromLatin1(key), widths);
    }
    LayoutData = GetBytes(pairs.CommaText());
    return LayoutData;
}

void TKx2AcctStatusFrm::SetLayoutData(const QByteArray& data) {
    TFrameKx2Base::SetLayoutData(data);
    rt::TStringList pairs;
    pairs.SetCommaText(GetString(data));
    const QString account = pairs.Values(QStringLiteral("AccountID"));
    // The account goes first because filling the grids can widen their columns. The saved widths
    // are applied at the end, over the result.
    if (!account.isEmpty())
        setAccount(account);
    ResetSplitter(pairs.Values(QStringLiteral("AcctInfoHeight")).toInt(),
                  pairs.Values(QStringLiteral("MultiCuryHeight")).toInt(),
                  pairs.Values(QStringLiteral("TradeStatHeight")).toInt());
    const std::tuple<const char*, rt::TStringGrid*, const char*> grids[] = {
        {"AcctInfoColWidth", sgAcctInfo, "Account Status -> AcctInfo Grid: "},
        {"MultiCurrencyColWidth", sgMultiCurrency, "Account Status -> MultiCurrency Grid: "},
        {"TradeStatColWidth", sgTradeStat, "Account Status -> TradeStat Grid: "},
        {"PositionColWidth", sgPosition, "Account Status -> Position Grid: "}};
    // Each grid stands alone: an absent entry leaves its widths as they are, and one that cannot
    // be read is logged while the remaining grids are still restored.
    for (const auto& [key, grid, label] : grids) {
        const QString widths = pairs.Values(QString::fromLatin1(key));
        if (widths.isEmpty())
            continue;
        QString error;
        if (!colWidthFromString(*grid, widths, error) || !error.isEmpty())
            zubLogMsg(QString::fromLatin1(label) + error, zubLogInfo);
    }
}
