/*
 * Lays a what-if margin run over the inherited account view. StartSimulation raises m_simulating,
 * and with it FillInDisplayList, UpdatePortfolio and UpdateView leave their live path. Orders and
 * balances arrive separately: the SIMULATIONORDER channel feeds LoadSimulatedOrders, whose copies
 * in m_orders are replayed on copies of the positions, while TSimAccountModel feeds
 * OnSimulatedAccount, which has showSimulated put the answer over the live summary. EndSimulation
 * drops this state and redraws from the live model. InitView must run first, since it does the
 * inherited setup and registers the listeners.
 */
#include "Kx2MarginSimulationInfoView.h"

#include "Account.h"
#include "AccountModel.h"
#include "CurrencyProcessor.h"
#include "FennickSet.h"
#include "Formatter.h"
#include "Kx2BaseSessionModel.h"
#include "Kx2EventMgr.h"
#include "MarginFigures.h"
#include "MarginActionControl.h"
#include "MarginSimulation.h"
#include "PortfolioClass.h"
#include "PortfolioList.h"
#include "PosMarginMethodMaster.h"
#include "PositionDataClass.h"
#include "SimAccountModel.h"
#include "UserConfigMgr.h"
#include "eButton.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubLog.h"
#include "zubOrder.h"

#include "rtStringGrid.h"

#include <QComboBox>
#include <QHBoxLayout>

#include <climits>
#include <cmath>

namespace marginsiminfo {

// The same name and owner go to AddOnData and DeleteOnData, so that a listener can be found again
// for removal.
const QByteArray kMsiStaticProcedure = QByteArrayLiteral("TKx2MarginSimulationInfoView.OnStatic");

QString msiSessionUser() {
    const TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    return session ? session->GetLoginID() : QString();
}

QString msiFigure(double value) {
    return TFormatter::FormatNumberPadded(2, false, value, 0).trimmed();
}

// The simulated or live figure of a compared summary row; false for a row not compared.
bool msiRowValue(int id, TAccount& a, const TMultiCurrencyData* row, double& value) {
    // Without a currency row the amount comes from the account as a whole, so one switch serves
    // both the total and the single-currency display.
    auto A = [&](int tag) { return row ? CurrencyAmountOf(*row, tag) : AccountAmountOf(a, tag); };
    switch (id) {
    case 1:
        value = MarginFigures::NetAssetValue(&a, row).value_or(0);
        return true;
    // Net asset value as a percentage of amount 604: 500,000 over 200,000 gives 250. An amount of
    // practically zero gives 0 instead of a division by zero.
    case 31: {
        const double im = A(604);
        value = std::fabs(im) < 1e-12
                    ? 0
                    : MarginFigures::NetAssetValue(&a, row).value_or(0) / im * 100;
        return true;
    }
    case 155: case 156: case 185: case 186: case 194: case 467: case 468: case 604: case 606:
    case 607: case 996: case 1120: case 1502: case 1503: case 431: case 432: case 445:
        value = A(id);
        return true;
    // For this limit and the next the account has getters of its own, while a currency row yields
    // them by tag.
    case 195:
        value = row ? A(195) : a.GetBodLotLimit();
        return true;
    case 196:
        value = row ? A(196) : a.GetForthComeLimit();
        return true;
    case 483:
        value = A(895) - A(894);
        return true;
    // value stays untouched here, so a caller has to test the result before reading it.
    default:
        return false;
    }
}

// State 0 means the static data has not come yet. The result then keeps its initial values, as it
// does when there is no manager or no item.
TLegStatic msiLegStaticOf(const QString& symbol) {
    TLegStatic data;
    TsubMgr* manager = TsubMgr::last();
    TsubItem* item = manager ? manager->SymbolOfStatic(symbol, true) : nullptr;
    if (item && item->state != 0) {
        data.arrived = true;
        data.legCount = item->getValue(542);
        data.ratios = item->getValue(543);
        data.legSymbols = item->getValue(544);
    }
    return data;
}

}  // namespace marginsiminfo

using namespace marginsiminfo;

TKx2MarginSimulationInfoView::TKx2MarginSimulationInfoView(QWidget* owner) : TKx2AccountInfoFrm(owner) {
    setObjectName(QStringLiteral("Kx2MarginSimulationInfoView"));
    m_closeOrder = std::make_unique<TzubOrder>();
}

// The listeners go first, so that no event reaches a half-destroyed view; ClearSimulation then
// takes back the static-data callbacks, which hold this pointer.
TKx2MarginSimulationInfoView::~TKx2MarginSimulationInfoView() {
    m_simHandles.clear();
    ClearSimulation();
}

// The base setup comes first because the lines after it change its grid, its handlers and the row
// of its close button.
void TKx2MarginSimulationInfoView::InitView() {
    InitializeAcctInfo(this);
    if (TSimAccountModel* model = TSimAccountModel::GetInstance())
        m_simHandles.push_back(model->Listen([this](TObjectRef event, TObjectRef) { OnSimulatedAccount(event); }, this));
    PositionGrid->OnDblClick = [this](QPoint) { OnPositionDblClick(); };
    FClosePositionEnabled = false;
    OnCloseOrders = nullptr;
    PositionGrid->setMultiSelect(false);
    // The currency box sits where the close button was.
    if (auto* row = qobject_cast<QHBoxLayout*>(btnClosePosition->parentWidget()->layout())) {
        const int at = row->indexOf(btnClosePosition);
        if (at >= 0) {
            // The button's index is asked for again once the box is out, as the removal can shift
            // it: with the box at 1 and the button at 3, the button moves to 2 and the box goes in
            // there, just before it.
            row->removeWidget(cbCurrency);
            row->insertWidget(row->indexOf(btnClosePosition), cbCurrency);
        }
    }
    if (TKx2EventMgr* hub = TKx2EventMgr::GetInstance())
        m_simHandles.push_back(hub->ListenChannel(
            kx2cid::SIMULATIONORDER, [this](TObjectRef event, TObjectRef) { LoadSimulatedOrders(event); }, this));
}

// Raises the flag before orders or balances come in, as LoadSimulatedOrders and OnSimulatedAccount
// ignore what arrives while it is down.
void TKx2MarginSimulationInfoView::StartSimulation(QObject*) {
    m_simulating = true;
    // The run's answer is the account's simulated item: the model subscribes to it when it
    // first hears of the account, which must be before the margin server answers.
    if (TSimAccountModel* model = TSimAccountModel::GetInstance(); model && !AccountId().isEmpty())
        model->GetAccountInfo(AccountId());
}

// The flag must fall first, so that UpdateView and UpdatePortfolio below take the live path. Rows
// are wiped from 1 on, which spares the header. If the live model does not know the account, the
// position grid stays blank.
void TKx2MarginSimulationInfoView::EndSimulation(QObject*) {
    m_simulating = false;
    ClearSimulation();
    for (int r = 1; r < PositionGrid->RowCount(); ++r) {
        PositionGrid->clearRow(r);
        for (int c = 0; c < PositionGrid->ColCount(); ++c)
            PositionGrid->setCellHint(c, r, QString());
    }
    TAccountModel* model = TAccountModel::GetInstance();
    if (TAccount* account = model ? model->GetAccount(GetAccountText().trimmed()) : nullptr) {
        UpdateView(account, nullptr);
        UpdatePortfolio(nullptr, nullptr);
    }
}

// Takes back the static-data listeners before forgetting their symbols, since m_waitingStatic is
// the record of where they were added. m_positionOf holds bare pointers into m_positions and is
// emptied before the owner. LoadSimulatedOrders calls this too, so a new announcement replaces the
// former orders instead of adding to them.
void TKx2MarginSimulationInfoView::ClearSimulation() {
    if (TsubMgr* manager = TsubMgr::last())
        for (const QString& symbol : std::as_const(m_waitingStatic))
            if (TsubItem* item = manager->SymbolOfStatic(symbol, true))
                item->DeleteOnData(kMsiStaticProcedure, this);
    m_waitingStatic.clear();
    m_orders.clear();
    m_positionOf.clear();
    m_positions.clear();
    FHighlightKeys.clear();
    FHighlightRows.clear();
}

void TKx2MarginSimulationInfoView::LoadSimulatedOrders(TObjectRef data) {
    TMarginSimList* list = data.as<TMarginSimList>();
    // The first order stands for the whole list: its account must be the one shown, whatever the
    // letter case.
    if (!m_simulating || !list || list->GetCount() < 1 || !list->GetOrderAt(0))
        return;
    if (list->GetOrderAt(0)->account.compare(GetAccountText().trimmed(), Qt::CaseInsensitive) != 0)
        return;
    ClearSimulation();
    // The pad frees its list right after the announcement: the orders are copied here.
    for (int i = 0; i < list->GetCount(); ++i) {
        const TzubOrder* order = list->GetOrderAt(i);
        // Orders in another status leave the simulated positions as they are.
        if (!order || order->status != 3)
            continue;
        const TLegStatic legs = msiLegStaticOf(order->symbol);
        // A multi-leg order moves the holdings of its legs, so the legs go into m_orders in its
        // place. If the split fails, the order is logged and the loop goes on with the next one.
        if (IsMultiLegSymbol(order->symbol, legs)) {
            if (!SplitSimulatedLegs(*order, legs, m_orders))
                zubLogMsg(QStringLiteral("Failed to add the order %1 into simulation info!").arg(order->symbol), zubLogError);
            continue;
        }
        auto copy = std::make_unique<TzubOrder>();
        copy->assign(*order);
        m_orders.push_back(std::move(copy));
    }
    TPortfolioList* portfolios = TPortfolioList::GetInstance();
    TPortfolioClass* portfolio = portfolios ? portfolios->GetPortfolio(AccountId()) : nullptr;
    TsubMgr* manager = TsubMgr::last();
    for (const auto& order : m_orders) {
        // Held symbols need no waiting. The same goes for items whose data is there (state not 0)
        // and for symbols already waited for, so two orders in one new symbol add one listener.
        if (portfolio && portfolio->Positions.Get(order->symbol))
            continue;
        TsubItem* item = manager ? manager->SymbolOfStatic(order->symbol, true) : nullptr;
        if (!item || item->state != 0 || m_waitingStatic.contains(order->symbol))
            continue;
        // A symbol the account does not hold shows once its static data (exchange, product
        // type) has come.
        m_waitingStatic << order->symbol;
        // The callback outlives this loop, so it keeps its own copy of the symbol and not a
        // reference into the order.
        const QString symbol = order->symbol;
        item->AddOnData(kMsiStaticProcedure, this, [this, item, symbol](void*) {
            item->DeleteOnData(kMsiStaticProcedure, this);
            m_waitingStatic.removeAll(symbol);
            UpdatePortfolio(nullptr, nullptr);
        });
    }
    // A null object passes both account tests in UpdatePortfolio, so the grid is redrawn now
    // without waiting for static data.
    UpdatePortfolio(nullptr, nullptr);
}

// True where a holding is shown as separate long and short lines: style 1 and a product under the
// position margin method. FillInDisplayList and OnPositionDblClick both ask here, so the lines
// drawn and the closing order follow one rule.
bool TKx2MarginSimulationInfoView::isLongShortRow(const TPositionDataClass* p) const {
    return FAccountInfoStyle == 1 && p &&
           IsPositionMarginMethodApplied(AccountId(), const_cast<TPositionDataClass*>(p)->GetExchange(),
                                         const_cast<TPositionDataClass*>(p)->GetUnderlying(),
                                         const_cast<TPositionDataClass*>(p)->GetProductType());
}

// During a run the positions are rebuilt from the live ones and m_orders is replayed on them, so a
// refresh does not count an order twice: 1,000 held and 200 bought stay 1,200 however often the
// grid redraws. Working on copies leaves the live portfolio as it is. The pointers put into
// objects belong to m_positions and last until the next call or ClearSimulation.
void TKx2MarginSimulationInfoView::FillInDisplayList(TPositionListClass* positions, QStringList& keys,
                                                     QList<TPositionDataClass*>& objects) {
    if (!m_simulating) {
        TKx2AccountInfoFrm::FillInDisplayList(positions, keys, objects);
        return;
    }
    m_positionOf.clear();
    m_positions.clear();
    if (positions)
        for (int i = 0; i < positions->Count(); ++i) {
            auto copy = std::make_unique<TPositionDataClass>();
            copy->Assign(*positions->At(i));
            // A symbol traded in another currency also has a cash row under the symbol
            // ("00005="): the orders move the holding, never that row.
            if (!copy->IsCurrency && !m_positionOf.contains(copy->Symbol))
                m_positionOf.insert(copy->Symbol, copy.get());
            m_positions.push_back(std::move(copy));
        }
    for (const auto& order : m_orders) {
        TPositionDataClass* p = m_positionOf.value(order->symbol);
        // A symbol without a holding starts from a fresh position of 0. Entering it in
        // m_positionOf makes later orders in that symbol add to the same object.
        if (!p) {
            auto fresh = std::make_unique<TPositionDataClass>();
            fresh->SetSymbol(order->symbol);
            fresh->Qty = 0;
            p = fresh.get();
            m_positionOf.insert(order->symbol, p);
            m_positions.push_back(std::move(fresh));
        }
        ApplySimulatedOrder(*p, *order);
    }
    for (const auto& p : m_positions) {
        // One object serves both lines, and the key's ending tells them apart. UpdatePortfolio
        // builds its highlight keys with the same endings, so the two must be changed together.
        if (isLongShortRow(p.get())) {
            keys << p->Symbol + QStringLiteral("_L") << p->Symbol + QStringLiteral("_S");
            objects << p.get() << p.get();
        } else {
            keys << p->Symbol + QStringLiteral("_N");
            objects << p.get();
        }
    }
}

// Updates for another account are dropped. The highlight keys are rebuilt before the base call,
// which does the redraw and has to find them ready.
void TKx2MarginSimulationInfoView::UpdatePortfolio(TObjectRef obj, TObjectRef source) {
    if (TPortfolioClass* changed = obj.as<TPortfolioClass>()) {
        if (changed->AccountID != AccountId())
            return;
    } else if (TAccount* account = obj.as<TAccount>()) {
        if (account->AccountID != AccountId())
            return;
    }
    FHighlightRows.clear();
    for (int r = 1; r < PositionGrid->RowCount(); ++r)
        PositionGrid->resetRowColor(r);
    if (m_simulating) {
        FHighlightKeys.clear();
        for (const auto& order : m_orders) {
            QString suffix = QStringLiteral("_N");
            if (FAccountInfoStyle == 1 && IsSymbolPositionMarginMethodApplied(AccountId(), order->symbol)) {
                const int oc = order->openClose;
                // An opening order (1) marks the line of its own direction, a closing one (2 or 4)
                // the opposite line: side 0 with openClose 1 gives _L, side 0 with 2 gives _S, and
                // side 1 mirrors this. Other openClose values give _N.
                if (order->side == 0)
                    suffix = oc == 1 ? QStringLiteral("_L") : (oc == 2 || oc == 4) ? QStringLiteral("_S") : QStringLiteral("_N");
                else if (order->side == 1)
                    suffix = oc == 1 ? QStringLiteral("_S") : (oc == 2 || oc == 4) ? QStringLiteral("_L") : QStringLiteral("_N");
            }
            const QString key = order->symbol + suffix;
            if (!FHighlightKeys.contains(key))
                FHighlightKeys << key;
        }
    }
    TKx2AccountInfoFrm::UpdatePortfolio(obj, source);
}

// The base colours go on first so that the simulation colour lies on top. FHighlightRows holds row
// numbers as text; entries that are no number, name header row 0 or lie past the end are skipped.
void TKx2MarginSimulationInfoView::UpdatePositionGridColor(bool keepSelected) {
    TKx2AccountInfoFrm::UpdatePositionGridColor(keepSelected);
    if (!m_simulating)
        return;
    for (const QString& text : std::as_const(FHighlightRows)) {
        bool ok = false;
        const int row = text.toInt(&ok);
        if (ok && row > 0 && row < PositionGrid->RowCount())
            PositionGrid->setRowColor(row, m_simulationColor);
    }
}

// The chosen scheme's name is also the section to read, with "Color" standing in when none is
// chosen. Text that is no whole number keeps the present colour.
void TKx2MarginSimulationInfoView::updateColor(TObjectRef sender, TObjectRef data) {
    TKx2AccountInfoFrm::updateColor(sender, data);
    TUserConfigMgr& config = TUserConfigMgr::GetInstance();
    const QString scheme = config.GetStrValue(QStringLiteral("Preference"), QStringLiteral("Color"));
    bool ok = false;
    const int value = config.GetStrValue(scheme.isEmpty() ? QStringLiteral("Color") : scheme, QStringLiteral("coSimulationColor"))
                          .trimmed()
                          .toInt(&ok);
    if (ok)
        m_simulationColor = rt::TColor(value);
}

// The amounts are those showSimulated stored last, so a changed preference takes effect without a
// new answer from the server.
void TKx2MarginSimulationInfoView::updateAcctPref(TObjectRef sender, TObjectRef data) {
    TKx2AccountInfoFrm::updateAcctPref(sender, data);
    if (!FMarginCallFlag)
        UpdateMarginColor(m_margin156, m_margin604, m_margin606);
}

// The base version is not called, so both entries stay hidden whichever account is passed.
void TKx2MarginSimulationInfoView::ResetRightClickMenu(const QString&) {
    FAggregatedSubAcctMenu->setVisible(false);
    CloseAllPosition->setVisible(false);
}

// During a run a null object is let through, and a simulated account known to the model takes
// precedence over live data. Outside a run a null object is dropped, and cells and hints are wiped
// before the base fills them, so that no simulated mark stays behind. The live model's account is
// preferred to the one passed in.
void TKx2MarginSimulationInfoView::UpdateView(TObjectRef obj, TObjectRef source) {
    TAccount* account = obj.as<TAccount>();
    if (m_simulating) {
        if (account && account->AccountID != AccountId())
            return;
        TSimAccountModel* model = TSimAccountModel::GetInstance();
        TAccount* simulated = model ? model->GetAccount(AccountId()) : nullptr;
        if (simulated)
            showSimulated(simulated);
        else
            TKx2AccountInfoFrm::UpdateView(obj, source);
        return;
    }
    if (!account || account->AccountID != AccountId())
        return;
    FMyGridView->resetAllCells();
    for (int r = 0; r < FMyGridView->RowCount(); ++r)
        FMyGridView->setCellHint(1, r, QString());
    setAcctInfoView();
    TAccountModel* live = TAccountModel::GetInstance();
    TAccount* real = live ? live->GetAccount(AccountId()) : nullptr;
    TKx2AccountInfoFrm::UpdateView(real ? real : account, source);
}

// Drops answers for other accounts and those that arrive after EndSimulation has lowered the flag.
void TKx2MarginSimulationInfoView::OnSimulatedAccount(TObjectRef event) {
    TAccount* simulated = event.as<TAccount>();
    if (!m_simulating || !simulated || simulated->AccountID != AccountId())
        return;
    showSimulated(simulated);
}

// Works in two layers: the base writes the live figures, then simulated ones replace the
// comparable rows. An answer counts if its user is the session's and its basket is
// CurrentSimulationID, which keeps the results of another user or a former run off the view.
void TKx2MarginSimulationInfoView::showSimulated(TAccount* simulated) {
    TMarginActionControl* control = TMarginActionControl::GetInstance();
    if (simulated->SimUserID.compare(msiSessionUser(), Qt::CaseInsensitive) != 0 || !control ||
        simulated->SimBasketID != control->CurrentSimulationID)
        return;
    TAccountModel* live = TAccountModel::GetInstance();
    TAccount* real = live ? live->GetAccount(AccountId()) : nullptr;
    if (!real)
        return;
    TKx2AccountInfoFrm::UpdateView(real, nullptr);
    for (int r = 0; r < FMyGridView->RowCount(); ++r) {
        FMyGridView->resetCellColor(1, r);
        FMyGridView->setCellHint(1, r, QString());
    }
    const TMultiCurrencyData* simRow = nullptr;
    const TMultiCurrencyData* realRow = nullptr;
    const QString currency = cbCurrency->isHidden() ? QString() : cbCurrency->currentText();
    // A single currency applies when the box is not hidden and names neither the base currency nor
    // an entry with "=". Its simulated row carries a user and basket of its own and is checked
    // like the account; on a mismatch the live figures stay.
    const bool perCurrency = !currency.isEmpty() && currency != TCurrencyProcessor::BaseCurrency() && !currency.contains(u'=');
    if (perCurrency) {
        simRow = simulated->CurrencyList.Get(currency);
        realRow = real->CurrencyList.Get(currency);
        if (!simRow || simRow->UserID.compare(msiSessionUser(), Qt::CaseInsensitive) != 0 ||
            simRow->BasketID != control->CurrentSimulationID)
            return;
    }
    auto amount = [&](int tag) { return simRow ? CurrencyAmountOf(*simRow, tag) : AccountAmountOf(*simulated, tag); };
    if (!FMarginCallFlag) {
        m_margin156 = amount(156);
        m_margin604 = amount(604);
        m_margin606 = amount(606);
        UpdateMarginColor(m_margin156, m_margin604, m_margin606);
    }
    // FCurrentRows and the grid rows run in parallel, and stopping at the shorter keeps both
    // indexes in range.
    for (int r = 0; r < FCurrentRows.size() && r < FMyGridView->RowCount(); ++r) {
        const int id = FCurrentRows[r].id;
        // These rows keep what the live update wrote, as do the ids that msiRowValue declines.
        if ((id >= 200 && id <= 299) || id == 13 || id == 21)
            continue;
        if (id == 2) {
            FMyGridView->setCells(1, r, QString());
            continue;
        }
        double s = 0, before = 0;
        if (!msiRowValue(id, *simulated, simRow, s))
            continue;
        msiRowValue(id, *real, perCurrency ? realRow : nullptr, before);
        // For these three ids a simulated value of practically zero reads N/A, and the row gets
        // neither colour nor hint, even if the live value was not zero.
        if ((id == 431 || id == 432 || id == 445) && std::fabs(s) < 1e-6) {
            FMyGridView->setCells(1, r, QStringLiteral("N/A"));
            continue;
        }
        const auto text = [id](double v) {
            return id == 31 ? TFormatter::FormatNumberPadded(2, false, v, 0).trimmed() + u'%' : msiFigure(v);
        };
        FMyGridView->setCells(1, r, text(s));
        // The numbers are compared, not their texts, with a tolerance for rounding noise: 250
        // before and 230 now gets the colour and a hint with 250, while a difference of 1e-12 gets
        // neither.
        if (std::fabs(s - before) > 1e-9) {
            FMyGridView->setCellColor(1, r, m_simulationColor);
            FMyGridView->setCellHint(1, r, QStringLiteral("Before Simulation:") + text(before));
        }
        if (id == 996)
            SetMarginCallState(s);
    }
}

// Works from the live portfolio, not the simulated copies, and fills one reused order for
// OnCloseOrder. The next double-click overwrites that order, so its contents hold for this
// position only until then. Columns are found by id, so their order in the grid does not matter.
void TKx2MarginSimulationInfoView::OnPositionDblClick() {
    const QList<TPositionColumn>& columns = FPositionColumns;
    int symbolCol = -1, sideCol = -1;
    for (int c = 0; c < columns.size(); ++c) {
        if (columns[c].id == 0)
            symbolCol = c;
        if (columns[c].id == 11)
            sideCol = c;
    }
    const int row = PositionGrid->Row();
    if (symbolCol < 0 || row < 1)
        return;
    QString symbol = PositionGrid->Cells(symbolCol, row).trimmed();
    // Leading marks are not part of the symbol: "#*00005" is looked up as 00005.
    while (symbol.startsWith(u'#') || symbol.startsWith(u'*'))
        symbol.remove(0, 1);
    if (symbol.isEmpty())
        return;
    TzubOrder& order = *m_closeOrder;
    order.symbol = symbol;
    order.qty = 0;
    order.price = 0;
    order.side = 0;
    order.openClose = 0;
    TPortfolioList* portfolios = TPortfolioList::GetInstance();
    TPortfolioClass* portfolio = portfolios ? portfolios->GetPortfolio(AccountId()) : nullptr;
    TPositionDataClass* p = portfolio ? portfolio->Positions.Get(symbol) : nullptr;
    // A symbol without a live position, such as one brought in by simulated orders alone, is still
    // passed on, with side and quantity 0.
    if (!p) {
        if (OnCloseOrder)
            OnCloseOrder(&order);
        return;
    }
    if (isLongShortRow(p)) {
        QString side = sideCol >= 0 ? PositionGrid->Cells(sideCol, row).trimmed() : QString();
        // Without a side column the line's place decides, which relies on the long line standing
        // directly above the short one: if rows 3 and 4 show the same symbol, row 3 is Long and
        // row 4 Short.
        if (sideCol < 0) {
            const QString next = row + 1 < PositionGrid->RowCount() ? PositionGrid->Cells(symbolCol, row + 1).trimmed() : QString();
            side = next == symbol ? QStringLiteral("Long") : QStringLiteral("Short");
        }
        TsubMgr* manager = TsubMgr::last();
        TsubItem* item = manager ? manager->SymbolOfStatic(symbol, true) : nullptr;
        const bool closeTodayMarket = item && CloseTodayMarkets().contains(item->getValue(20));
        const bool isShort = side == QLatin1String("Short");
        const bool openedToday = isShort ? p->SellOpenQty - p->BuyCloseTodayQty > 0 : p->BuyOpenQty - p->SellCloseTodayQty > 0;
        // 4 needs both a market from CloseTodayMarkets and a quantity opened today that is still
        // left, otherwise 2. With BuyOpenQty 5 and SellCloseTodayQty 2 there are 3 left, so a long
        // line in such a market gets 4.
        order.openClose = closeTodayMarket && openedToday ? 4 : 2;
        double qty = 0;
        if (!isShort) {
            order.side = 1;
            TPositionDataClass* bod = portfolio->GetBODPosition(symbol);
            const double prev = bod ? bod->Qty : 0;
            // The GetBODPosition holding plus opens, less closes done and pending: 10 + 5 - 3 - 2
            // - 1 - 0 = 9. Without such a position the 10 counts as 0.
            qty = std::floor(prev + p->BuyOpenQty - p->SellCloseQty - p->SellCloseTodayQty - p->PendingSellCloseQty -
                             p->PendingSellCloseTodayQty);
        } else {
            order.side = 0;
            TPositionDataClass* bod = portfolio->GetBODPosition(symbol);
            // Mirrors the long case with ShortQty as the starting holding: 4 + 6 - 3 - 1 - 2 - 0 =
            // 4.
            qty = std::floor(p->SellOpenQty + (bod ? bod->ShortQty : 0) - p->BuyCloseQty - p->BuyCloseTodayQty -
                             p->PendingBuyCloseQty - p->PendingBuyCloseTodayQty);
        }
        order.qty = qty > 0 ? qty : 0;
    } else {
        const double net = p->GetNetQty();
        // A fraction is cut, so 2.7 gives 2, and the cap keeps the result within the range of an
        // int.
        const double q = std::min(std::floor(std::fabs(net)), double(INT_MAX));
        const int type = p->GetProductType();
        // For these two types the order takes the side against the net position, and pending
        // orders are not deducted: a net of -3 gives side 0 and quantity 3.
        if (type == 2 || type == 3) {
            order.side = net > 0 ? 1 : 0;
            order.qty = net == 0 ? 0 : q;
        } else if (net > 0) {
            // Other types get a quantity only when the net is above zero, less the pending sells:
            // 1,000 with 300 pending leaves 700. Otherwise side and quantity keep the 0 set above.
            order.side = 1;
            const double left = q - std::floor(p->GetPendingSellQty());
            order.qty = left > 0 ? left : 0;
        }
    }
    if (OnCloseOrder)
        OnCloseOrder(&order);
}
