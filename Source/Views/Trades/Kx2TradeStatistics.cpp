/*
 * Adds day-trading figures per position to the P&L grid it inherits, and lets the user pick
 * columns, close a position and save the layout. While the base class fills a display record, the
 * three setDisplayData overrides pass it to buildRow, which stores a TStatRow in m_stats under the
 * record's key. displayPLCostGridRow later finds that row by the same key and writes its cells, so
 * a record must be built before it can be drawn. Columns are known throughout by the ids of
 * kStatColumns, which drive the cells, the chooser and the saved layouts. A usable view comes from
 * Clone, which does the set-up the constructor leaves out.
 */
#include "Kx2TradeStatistics.h"

#include "CurrencyProcessor.h"
#include "CustomColumnForm.h"
#include "Formatter.h"
#include "GlobeProfile.h"
#include "GlobalSelection.h"
#include "colList.h"
#include "KX2Dialogs.h"
#include "Kx2EventMgr.h"
#include "Kx2BaseSessionModel.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2OrderEntryControl.h"
#include "Kx2Utils.h"
#include "OrderActionControl.h"
#include "PLFilterRule.h"
#include "PortfolioClass.h"
#include "PortfolioList.h"
#include "PositionDataClass.h"
#include "ResourceMan.h"
#include "UserConfigMgr.h"
#include "rtStringGrid.h"
#include "rtStringList.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubLog.h"
#include "zubOrder.h"

#include <QAction>
#include <QMenu>

#include <cmath>

namespace tradestats {


TUserConfigMgr& config() {
    return TUserConfigMgr::GetInstance();
}

// Read once and kept for the life of the process, so a changed setting shows only after a restart.
// It also keeps the category, group, menu index and caption of the view in step with one another.
bool newCategoryStyle() {
    static const bool ncs =
        config().GetBooleanValue(QStringLiteral("CLIENT APP"), QStringLiteral("NewCategoryStyle"));
    return ncs;
}

// The prototype is made once the program runs; its menu comes from GetFrameCategory then.
struct RegisterTradeStatistics {
    RegisterTradeStatistics() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            6, [] { return static_cast<TFrameKx2Base*>(new TKx2TradeStatisticsFrm); });
    }
} registerTradeStatistics;

// The language is looked up on each call, so a text fetched after a language change comes out in
// the new one. Column captions fetched here also serve as lookup keys in ColumnsChosen.
QString text(const char* key) {
    return TResourceMan::GetInstance().GetResourceString(
        QString::fromLatin1(key), config().GetIntValue("Preference", "Language"));
}

// One column the grid can show. The caption and hint are resource keys to pass through text(), not
// the words displayed; left selects left alignment, otherwise the column is right aligned.
struct StatColumn {
    int id;
    const char* caption;
    const char* hint;
    bool left;
};
// The ids are written into saved layouts and used as literals in displayPLCostGridRow and
// GetDefaultColumns, so renumbering one would put figures under the wrong caption. The order of
// the entries is the order in which the catalogue offers them.
const StatColumn kStatColumns[] = {
    {0, "Symbol", "Symbol", true},
    {1, "NAME", "Symbol Name", true},
    {2, "BOD Pos", "BOD Position", false},
    {3, "Deposit/Withdraw", "Deposit/Withdraw", false},
    {4, "Day Buy", "Day Buy", false},
    {5, "Long Avg Price", "Long Avg Price", false},
    {6, "Day Sell", "Day Sell", false},
    {7, "Short Avg Price", "Short Avg Price", false},
    {8, "Today Net", "Today Net", false},
    {9, "Net", "Net", false},
    {10, "Contract Ccy", "Contract Ccy", true},
    {11, "Mkt", "Market Price", false},
    {12, "P/L", "P/L", false},
    {13, "Pre Close", "Previous Close", false},
    {14, "Ex.Rate", "Exchange Ratio", false},
    {15, "P/L(Base Ccy)", "P/L(Base Currency)", false},
    {16, "Contract", "Contract", false},
    {17, "Day Net Turn", "Day Net Turn", false},
    {18, "Day Gross Turn", "Day Gross Turn", false},
    {19, "Mkt.Val", "Market Value", false},
    {20, "Mkt.Val(Base Ccy)", "Market Value(Base Currency)", false},
    {21, "Covered", "Covered", false},
    {22, "Opt.Val", "Option Value", false},
    {23, "Opt.Val(Base Ccy)", "Option Value(Base Currency)", false},
    {24, "Exchange", "Exchange", false},
};

// Gives nullptr for an id that is not in the table. SetLayoutData relies on that to drop unknown
// ids from a saved layout.
const StatColumn* statColumn(int id) {
    for (const StatColumn& c : kStatColumns)
        if (c.id == id)
            return &c;
    return nullptr;
}

// The catalogue the chooser offers: every column but the deposits, which only a saved
// layout brings back.
QList<int> catalogue() {
    QList<int> ids;
    for (const StatColumn& c : kStatColumns)
        if (c.id != 3)
            ids << c.id;
    return ids;
}

// Falls back to HKD when nothing is configured, so the result is never empty.
QString baseCurrency() {
    const QString base = config().GetStrValue(QStringLiteral("CLIENT APP"), QStringLiteral("BaseCurrency"));
    return base.isEmpty() ? QStringLiteral("HKD") : base;
}

}  // namespace tradestats

TKx2TradeStatisticsFrm::TKx2TradeStatisticsFrm(QWidget* owner) : TKx2PLCostFrm(owner) {
    setObjectName(QStringLiteral("Kx2TradeStatisticsFrm"));
}

// This, the group index and the menu item index together place the view in the menu. All three
// switch on the same flag and have to be changed as a set.
int TKx2TradeStatisticsFrm::GetFrameCategory() const {
    return tradestats::newCategoryStyle() ? 7 : 6;
}

int TKx2TradeStatisticsFrm::GetFrameGroupIndex() const {
    return tradestats::newCategoryStyle() ? 1 : 0;
}

int TKx2TradeStatisticsFrm::GetFrameMenuItemIndex() const {
    return tradestats::newCategoryStyle() ? 7 : 2;
}

QString TKx2TradeStatisticsFrm::GetMenuCaption() const {
    return tradestats::text(tradestats::newCategoryStyle() ? "Daily Trade Statistics" : "Trade Statistics");
}

// With an account chosen, the caption is followed by three spaces, the account and its name in
// brackets, as in "Trade Statistics   A1(Name)". Without one it is the menu caption alone.
QString TKx2TradeStatisticsFrm::GetTitleCaption() const {
    QString caption = GetMenuCaption();
    if (!CurrentAcct().isEmpty())
        caption += QStringLiteral("   ") + CurrentAcct() + u'(' + lblAcctName->text() + u')';
    return caption;
}

// Without a session there is nothing to check the entitlement against, and the view stays hidden.
bool TKx2TradeStatisticsFrm::GetIsVisible() const {
    const TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    return session && session->CheckEntitlement(GetRequireEntitlement());
}

// Builds a ready view, not a copy of this one's state: columns, fonts and account are not carried
// over. initializeFrame comes first because the panels, menu and grid are used right after it, and
// the account is set last, when columns, listeners and colours are in place.
TFrameKx2Base* TKx2TradeStatisticsFrm::Clone() {
    auto* frame = new TKx2TradeStatisticsFrm;
    frame->initializeFrame();
    frame->SetCurrView(QStringLiteral("PLCost"));
    // The grid fills the view: no account entry, view choice or totals of the P&L view.
    for (const char* panel : {"Panel_Top", "Panel_Bottom"})
        if (QWidget* w = frame->findChild<QWidget*>(QLatin1String(panel)))
            w->setVisible(false);
    frame->PreferenceItem->setVisible(false);
    const TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    // Read once per view. It hides the menu item and is tested again in ClosePositionItemClick, so
    // hiding the item is not the only guard.
    frame->m_closeAllowed = session && session->CheckEntitlement(QStringLiteral("ORDClosePosition"));
    frame->CustomizeColumnItem = frame->PopupMenu1->addAction(tradestats::text("Customize Column"));
    frame->CustomizeColumnItem->setObjectName(QStringLiteral("CustomizeColumnItem"));
    frame->CustomizeColumnItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    // The shortcut acts only while the focus is in this view, so several open views do not compete
    // for the same keys. The action is also added to the frame itself because that context is
    // judged by the widgets holding the action.
    frame->CustomizeColumnItem->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    frame->addAction(frame->CustomizeColumnItem);
    connect(frame->CustomizeColumnItem, &QAction::triggered, frame, [frame] { frame->CustomizeColumnItemClick(); });
    frame->ClosePositionItem = frame->PopupMenu1->addAction(tradestats::text("Close Position"));
    frame->ClosePositionItem->setObjectName(QStringLiteral("ClosePositionItem"));
    frame->ClosePositionItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    frame->ClosePositionItem->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    frame->ClosePositionItem->setVisible(frame->m_closeAllowed);
    frame->addAction(frame->ClosePositionItem);
    connect(frame->ClosePositionItem, &QAction::triggered, frame, [frame] { frame->ClosePositionItemClick(); });
    frame->SetColumns(GetDefaultColumns());
    frame->registerListeners();
    // The lambda is stored in the frame it captures, so the raw pointer does not outlive its
    // target. Without an event hub the selection is simply dropped.
    frame->OnSymbolSelect = [frame](QObject*, TzubOrder* order) {
        if (TKx2EventMgr* hub = TKx2EventMgr::GetInstance())
            hub->DispatchCopyOrder(frame, order);
    };
    frame->updateColor(nullptr, nullptr);
    frame->setCurrentAcct(TGlobalSelection::GetInstance().getValue(10));
    return frame;
}

// Gives 0, 1, 2 and 4 to 16, which is sixteen columns. The deposits and the turnover, value and
// exchange columns from 17 up are left out.
QList<int> TKx2TradeStatisticsFrm::GetDefaultColumns() {
    QList<int> ids{0, 1, 2};
    for (int id = 4; id <= 16; ++id)
        ids << id;
    return ids;
}

// An empty list means the whole catalogue, not the default set. The portfolio is refreshed
// afterwards because the cells have to be written again at their new positions.
void TKx2TradeStatisticsFrm::SetColumns(const QList<int>& ids) {
    SetColumnIds(ids.isEmpty() ? tradestats::catalogue() : ids);
    RefreshCurrentPortfolio();
}

// An unknown id clears the text, so no earlier hint lingers.
void TKx2TradeStatisticsFrm::getHintsStr(int columnId, QString& text) {
    const tradestats::StatColumn* c = tradestats::statColumn(columnId);
    text = c ? tradestats::text(c->hint) : QString();
}

QString TKx2TradeStatisticsFrm::getResourceStr(int columnId) const {
    const tradestats::StatColumn* c = tradestats::statColumn(columnId);
    return c ? tradestats::text(c->caption) : QString();
}

bool TKx2TradeStatisticsFrm::columnLeftAligned(int columnId) const {
    const tradestats::StatColumn* c = tradestats::statColumn(columnId);
    return c && c->left;
}

// Works out the figures of one row from the display record and the position and stores them under
// the record's key. Building the same key again replaces the earlier figures. A null record or
// position leaves m_stats untouched.
void TKx2TradeStatisticsFrm::buildRow(TDisplayPortfolioData* record, TPositionDataClass* p) {
    if (!record || !p)
        return;
    TStatRow s;
    s.BOD = std::round(record->BODQty);
    s.DayBuy = p->GetBuyQty();
    // A currency position counts no sales, whatever its SellQty holds, which also keeps them out
    // of Today Net and Net.
    s.DaySell = p->IsCurrency ? 0 : p->SellQty;
    s.BuyAmount = p->BuyAmount;
    s.SellAmount = p->SellAmount;
    s.Deposit = p->DepositQty;
    s.Withdraw = p->WithdrawQty;
    s.Currency = p->GetCurrency();
    s.Rate = TCurrencyProcessor::RateOf(s.Currency);
    const QString base = tradestats::baseCurrency();
    const double baseRate = base.isEmpty() ? 1 : TCurrencyProcessor::RateOf(base);
    s.PLBase = record->TotalPL;
    // The total P/L is taken as the base figure and divided by the contract currency's rate: 780
    // at a rate of 7.8 gives 100. A zero rate would divide by zero, so the figure is then left
    // unconverted.
    s.PL = s.Rate != 0 ? s.PLBase / s.Rate : s.PLBase;
    // A net row's day averages are the P&L row's own; the long and short rows of a gross
    // position average their open and close legs there, so the day's average is taken here.
    const bool net = record->Side == QLatin1String("N");
    // For a gross row, 10 bought for an amount of 1000 average 100. With nothing bought the
    // average is 0, which the grid shows as an empty cell.
    s.AvgBuy = net ? record->TodayBuyPrice : s.DayBuy > 0 ? s.BuyAmount / s.DayBuy : 0;
    s.AvgSell = net ? record->TodaySellPrice : s.DaySell > 0 ? s.SellAmount / s.DaySell : 0;
    // The P & L view's market price (the engine's), and the market value at it.
    s.Market = record->MktPrice;
    s.PrevClose = record->PrevClose;
    // Deposits count as incoming and withdrawals as outgoing: 10 bought, 4 sold, 2 deposited and 1
    // withdrawn make 7. With 5 at the start of the day, Net becomes 12.
    s.TodayNet = s.DayBuy - s.DaySell + s.Deposit - s.Withdraw;
    s.Net = s.BOD + s.TodayNet;
    // Valued on the position's own Qty, not on the Net worked out above.
    s.MarketValue = p->MarketValueAt(s.Market, p->Qty);
    // Converts through the ratio of the two rates: 7.8 against a base rate of 1 multiplies by 7.8.
    // When the base rate is 0 the contract currency's rate is used alone, which avoids a division
    // by zero.
    const double toBase = baseRate != 0 ? s.Rate / baseRate : s.Rate;
    s.MarketValueBase = s.MarketValue * toBase;
    // An option's premium is money times the contract size, as every market value.
    s.OptionValue = p->GetOptionMarketValue();
    s.OptionValueBase = s.OptionValue * toBase;
    s.ContractSize = p->GetContractSize();
    s.Exchange = p->GetExchange();
    const int language = tradestats::config().GetIntValue("Preference", "Language");
    // Languages 2 and 3 pick the traditional and simplified Chinese names. Any other language, or
    // a missing Chinese name, falls through to the symbol name below.
    s.Name = language == 2 ? p->GetTradChineseName() : language == 3 ? p->GetSimpChineseName() : QString();
    if (s.Name.isEmpty())
        s.Name = p->GetSymbolName();
    m_stats.insert(record->Key, s);
}

// The base class handles the record first, since buildRow copies its side, averages, prices and
// total P/L. The long and short variants keep the same order.
void TKx2TradeStatisticsFrm::setDisplayData(TDisplayPortfolioData* record, TPositionDataClass* position,
                                            TPLPortfolio* pl, TPortfolioClass* portfolio) {
    TKx2PLCostFrm::setDisplayData(record, position, pl, portfolio);
    buildRow(record, position);
}

void TKx2TradeStatisticsFrm::setDisplayDataForLong(TDisplayPortfolioData* record, TPositionDataClass* position,
                                                   TPLPortfolio* pl, TPortfolioClass* portfolio) {
    TKx2PLCostFrm::setDisplayDataForLong(record, position, pl, portfolio);
    buildRow(record, position);
}

void TKx2TradeStatisticsFrm::setDisplayDataForShort(TDisplayPortfolioData* record, TPositionDataClass* position,
                                                    TPLPortfolio* pl, TPortfolioClass* portfolio) {
    TKx2PLCostFrm::setDisplayDataForShort(record, position, pl, portfolio);
    buildRow(record, position);
}

// Gives nullptr when no figures were built for the key. The pointer leads into m_stats, so use it
// at once and do not hold it across a later insert.
const TKx2TradeStatisticsFrm::TStatRow* TKx2TradeStatisticsFrm::StatOf(const QString& key) const {
    const auto found = m_stats.constFind(key);
    return found == m_stats.constEnd() ? nullptr : &found.value();
}

// Writes one grid row from the stored figures. A record without figures, or a row past the end of
// the grid, is left as it is. setCell is given column ids, so the calls here do not depend on
// which columns are visible or in what order.
void TKx2TradeStatisticsFrm::displayPLCostGridRow(TDisplayPortfolioData* r, int row) {
    const TStatRow* s = r ? StatOf(r->Key) : nullptr;
    if (!s || row >= PLCostGrid->RowCount())
        return;
    const QString base = tradestats::baseCurrency();
    // emptyAtZero separates figures where zero means nothing happened, such as Day Buy, from those
    // where a zero should be seen, such as the market price.
    const auto qty = [this](double v, bool emptyAtZero) { return emptyAtZero && v == 0 ? QString() : qtyText(v); };
    const auto price = [&](double v, bool emptyAtZero) {
        if (emptyAtZero && v == 0)
            return QString();
        return TFormatter::GetInstance()
            .FormatSymbolPricePadded(r->Symbol, OnPrecision, v, true, 0,
                                     tradestats::config().GetIntValue("Preference", "BondPriceDenominator"), false)
            .trimmed();
    };
    const auto withCurrency = [this](double v, const QString& ccy) { return amountText(v) + u' ' + ccy; };
    // A P&L the engine does not value is not known: the row says so rather than showing 0.
    const auto plFigure = [&](double v, const QString& ccy) { return r->PLKnown ? withCurrency(v, ccy) : m_na; };
    setCell(0, row, r->Symbol);
    // setCellHint needs the grid position, unlike setCell, so id 0 is looked up among the visible
    // columns. The hint is skipped when the symbol column is not shown.
    if (r->Symbol.startsWith(u'#'))
        if (const int col = CurrentColumns().indexOf(0); col >= 0)
            PLCostGrid->setCellHint(col, row, QStringLiteral("It is a special symbol unkown by ZUB system"));
    setCell(1, row, s->Name);
    setCell(2, row, qty(s->BOD, true));
    // The withdrawal is shown negated, so 5 deposited and 2 withdrawn read as 5/-2. The cell is
    // empty only when both are zero.
    setCell(3, row, s->Deposit == 0 && s->Withdraw == 0 ? QString() : qtyText(s->Deposit) + u'/' + qtyText(-s->Withdraw));
    setCell(4, row, qty(s->DayBuy, true));
    setCell(5, row, price(s->AvgBuy, true));
    setCell(6, row, qty(s->DaySell, true));
    setCell(7, row, price(s->AvgSell, true));
    setCell(8, row, qty(s->TodayNet, true));
    setCell(9, row, qty(s->Net, true));
    setCell(10, row, s->Currency);
    setCell(11, row, price(s->Market, false));
    setCell(12, row, plFigure(s->PL, s->Currency));
    setCell(13, row, price(s->PrevClose, false));
    setCell(14, row, TFormatter::FormatNumberPadded(OnPrecision, true, s->Rate, OnPrecision).trimmed());
    setCell(15, row, plFigure(s->PLBase, base));
    setCell(16, row, qtyText(s->ContractSize));
    // Amounts, not quantities: bought for 1000 and sold for 400 gives a net turn of 600 here and a
    // gross turn of 1400 in the next column.
    setCell(17, row, amountText(s->BuyAmount - s->SellAmount));
    setCell(18, row, amountText(s->BuyAmount + s->SellAmount));
    setCell(19, row, withCurrency(s->MarketValue, s->Currency));
    setCell(20, row, withCurrency(s->MarketValueBase, base));
    setCell(21, row, QString());
    setCell(22, row, withCurrency(s->OptionValue, s->Currency));
    setCell(23, row, withCurrency(s->OptionValueBase, base));
    setCell(24, row, s->Exchange);
    // A figure longer than its column widens it: a P/L of five figures and its currency lost
    // its first digit, and a loss its sign.
    PLCostGrid->WidenColsToTexts(row, row);
}

// The chooser works on translated captions in comma text, and ColumnsChosen turns them back into
// ids. A visible deposits column appears among the chosen ones, but once removed it is not offered
// again, because the catalogue omits it.
void TKx2TradeStatisticsFrm::CustomizeColumnItemClick() {
    QStringList chosen, available;
    const QList<int> visible = CurrentColumns();
    for (int id : visible)
        chosen << getResourceStr(id);
    for (int id : tradestats::catalogue())
        if (!visible.contains(id))
            available << getResourceStr(id);
    TCustomColForm form(tradestats::text("Trade Statistics"));
    form.onCustomColumnEvent = [this](TCustomColumnFormInfo& info) {
        ColumnsChosen(rt::splitCommaText(info.ChosenColumns));
    };
    form.Execute(rt::joinCommaText(available), rt::joinCommaText(chosen));
}

// Applies the captions picked in the chooser, in their given order. The symbol column is put back
// at the front, with a warning, if it was left out, because ClosePositionItemClick reads the
// symbol from its cell.
void TKx2TradeStatisticsFrm::ColumnsChosen(const QStringList& captions) {
    QStringList chosen = captions;
    const QString symbol = getResourceStr(0);
    if (!chosen.contains(symbol)) {
        chosen.prepend(symbol);
        KX2MessageDlg(tradestats::text("Can not miss the %s column!").replace(QLatin1String("%s"), symbol),
                      rt::mtWarning, rt::mbOK, 0);
    }
    // Captions are matched by their translated text, so they must have been made in the language
    // now in use. One that matches no column is dropped, a repeated one counts once, and if two
    // columns shared a caption both would be added.
    QList<int> ids;
    for (const QString& caption : std::as_const(chosen))
        for (const tradestats::StatColumn& c : tradestats::kStatColumns)
            if (getResourceStr(c.id) == caption && !ids.contains(c.id))
                ids << c.id;
    // Old cells sit at the old column positions, so they are cleared before the columns change.
    // Row 0 holds the headings and is skipped here, yet it is included in the widening below so
    // that long captions fit.
    for (int r = 1; r < PLCostGrid->RowCount(); ++r)
        PLCostGrid->clearRow(r);
    SetColumns(ids);
    PLCostGrid->WidenColsToTexts(0, PLCostGrid->RowCount() - 1);
}

// Closes the position on the selected row and returns 1 if the order was placed, 0 in every other
// case. Row 0 is the heading, and a layout without the symbol column gives no way to tell which
// position is meant.
int TKx2TradeStatisticsFrm::ClosePositionItemClick() {
    const int row = PLCostGrid->Row();
    const int symbolCol = CurrentColumns().indexOf(0);
    if (row < 1 || symbolCol < 0)
        return 0;
    const QString symbol = PLCostGrid->Cells(symbolCol, row).trimmed();
    TPortfolioList* portfolios = TPortfolioList::GetInstance();
    TPortfolioClass* portfolio = portfolios && !CurrentAcct().isEmpty() ? portfolios->GetPortfolio(CurrentAcct()) : nullptr;
    TPositionDataClass* position = portfolio && !symbol.isEmpty() ? portfolio->GetPosition(symbol) : nullptr;
    if (!position)
        return 0;
    // The closing rule (whole units, futures and options both ways, stocks less what is
    // already pending for sale) is the position views' own.
    std::unique_ptr<TzubOrder> order(
        TKx2OrderEntryControl::GetInstance().BuildClosePositionOrder(CurrentAcct(), position));
    if (!order || order->qty <= 0)
        return 0;
    // The order is priced at the position's nominal price, replacing whatever price the builder
    // gave it.
    order->price = position->GetNominalPrice();
    if (!m_closeAllowed)
        return 0;
    zubLogMsg(QStringLiteral("Trade Statistics: close position [%1:%2].").arg(row).arg(symbol), zubLogDump);
    TOrderActionControl* service = TOrderActionControl::GetInstance();
    if (!service)
        return 0;
    // The service gets a plain pointer. The order still belongs to the unique_ptr and is freed
    // when this method returns.
    return service->PlaceOrderList({order.get()}, this, true) ? 1 : 0;
}

// Writes two named values, ColList and Font, which SetLayoutData looks up by those names. They are
// joined as comma text because a font's text form contains commas itself and has to survive the
// split on reading.
QByteArray TKx2TradeStatisticsFrm::GetLayoutData() {
    // The visible columns in the column-list text the other grids' layouts keep: caption, id,
    // alignment and width of each.
    TcolList columns;
    const QList<int> visible = CurrentColumns();
    for (int col = 0; col < visible.size(); ++col)
        columns.AddColumn(visible[col], getResourceStr(visible[col]),
                          columnLeftAligned(visible[col]) ? rt::alLeft : rt::alRight,
                          PLCostGrid->ColWidths(col), -1, csNormal);
    QStringList values;
    values << QStringLiteral("ColList=") + colListToStr(columns);
    values << QStringLiteral("Font=") + getTextFont().toString();
    return GetBytes(rt::joinCommaText(values));
}

// Restores the font and the columns, each on its own, so a layout lacking one still applies the
// other. Font text that cannot be parsed leaves the current font in place.
void TKx2TradeStatisticsFrm::SetLayoutData(const QByteArray& data) {
    TFrameKx2Base::SetLayoutData(data);
    rt::TStringList values;
    values.SetCommaText(GetString(data));
    if (const QString font = values.Values(QStringLiteral("Font")); !font.isEmpty()) {
        QFont f;
        if (f.fromString(font))
            setTextFont(f);
    }
    // Each entry's caption is the column's own, whatever the saved text holds; a layout of an
    // earlier version lists the ids alone, separated by ";".
    QList<int> ids;
    const QString saved = values.Values(QStringLiteral("ColList"));
    // The marker ~e~ tells the column-list text from the plain list of ids. In both forms, ids
    // missing from kStatColumns are skipped.
    if (saved.contains(QLatin1String("~e~"))) {
        if (const std::unique_ptr<TcolList> columns = colListFromStr(saved))
            for (int i = 0; i < columns->getCount(); ++i)
                if (const int id = columns->getColInfo(i)->attr; tradestats::statColumn(id))
                    ids << id;
    } else {
        // The ok flag matters because toInt gives 0 for text that is no number, and 0 is the
        // symbol column. From "0;4;x;99" only 0 and 4 are kept.
        for (const QString& id : saved.split(u';', Qt::SkipEmptyParts))
            if (bool ok = false; id.toInt(&ok), ok && tradestats::statColumn(id.toInt()))
                ids << id.toInt();
    }
    // An empty list would make SetColumns show the whole catalogue, so without a usable id the
    // present columns stay.
    if (!ids.isEmpty())
        SetColumns(ids);
    // Needed even when no columns were restored, so that the rows are drawn again after a change
    // of font alone.
    RefreshCurrentPortfolio();
}
