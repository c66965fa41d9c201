/*
 * Regroups the positions of all portfolios by position key and works out the side quantities,
 * average prices and P&L of a position. The model listens to the portfolio list's change and reset
 * channels. A full rebuild and a change event both go through AddPosition, which fills in whatever
 * is missing, and a change event then announces the touched rows to the listeners. The functions
 * further down take a portfolio and its combined row: the sides are built first, and the P&L is
 * computed from them.
 */
#include "PositionSummaryModel.h"

#include "AttrObject.h"
#include "PLFilterRule.h"
#include "PortfolioList.h"
#include "RecordServices.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubFormat.h"

#include <cmath>

namespace {
std::unique_ptr<TPositionSummaryModel>& summaryModelInstance() {
    static std::unique_ptr<TPositionSummaryModel> model;
    return model;
}
}  // namespace

TPortfolioClass* TPositionSummaryDetailData::Portfolio() const {
    TPortfolioList* list = TPortfolioList::GetInstance();
    return list ? list->GetPortfolio(AccountID) : nullptr;
}

TPositionDataClass* TPositionSummaryDetailData::Position() const {
    TPortfolioClass* portfolio = Portfolio();
    return portfolio ? portfolio->GetPosition(Key) : nullptr;
}

TPositionSummaryModel* TPositionSummaryModel::GetInstance() {
    // An index over a portfolio model that is no longer the program's is dropped unread.
    if (summaryModelInstance() && summaryModelInstance()->m_portfolios != TPortfolioList::GetInstance())
        summaryModelInstance().reset();
    if (!summaryModelInstance()) {
        TPortfolioList* list = TPortfolioList::GetInstance();
        // Nothing is stored while there is no portfolio list, so a later call tries again.
        if (!list)
            return nullptr;
        summaryModelInstance() = std::make_unique<TPositionSummaryModel>(list);
    }
    return summaryModelInstance().get();
}

void TPositionSummaryModel::ResetInstance() {
    summaryModelInstance().reset();
}

TPositionSummaryModel::TPositionSummaryModel(TPortfolioList* portfolios) : m_portfolios(portfolios) {
    m_change = portfolios->ListenChannel(
        QStringLiteral(CID_PORTFOLIOCHANGE),
        [this](TObjectRef event, TObjectRef) { OnPortfolioChange(event); }, this);
    m_reset = portfolios->ListenChannel(
        QStringLiteral(CID_PORTFOLIORESET), [this](TObjectRef, TObjectRef) { OnPortfolioReset(); },
        this);
    RebuildAll();
}

TPositionSummaryModel::~TPositionSummaryModel() {
    // The channel handles go first: their lambdas hold this, and no portfolio event may reach them
    // during teardown.
    m_change.reset();
    m_reset.reset();
    // The list may have been replaced since construction, which leaves m_portfolios dangling. It
    // is only compared here, and used only when it is still the current list.
    if (m_listeners > 0 && TPortfolioList::GetInstance() == m_portfolios)
        m_portfolios->EndCalcAllAccounts();
    ClearAllCallback();
}

TPositionSummaryData* TPositionSummaryModel::AddPosition(TPortfolioClass* portfolio,
                                                         TPositionDataClass* position) {
    // Repeating a call with the same pair changes nothing: the row and its account entry are each
    // made only when missing. Both pointers must be non-null.
    TPositionSummaryData* row = Symbols.Get(position->Key);
    if (!row)
        row = Symbols.Add(position->Key, std::make_unique<TPositionSummaryData>(position->Key));
    if (!row->Accounts.Contains(portfolio->AccountID))
        row->Accounts.Add(portfolio->AccountID, std::make_unique<TPositionSummaryDetailData>(
                                                    portfolio->AccountID, position->Key));
    return row;
}

void TPositionSummaryModel::RebuildAll() {
    for (int i = 0; i < m_portfolios->GetCount(); ++i) {
        TPortfolioClass* portfolio = m_portfolios->GetPortfolioAt(i);
        if (!portfolio)
            continue;
        for (int p = 0; p < portfolio->Positions.Count(); ++p)
            AddPosition(portfolio, portfolio->Positions.At(p));
    }
}

void TPositionSummaryModel::RegisterListener(TObjectRef key, TChangeNotifyEvent callback) {
    RegisterCallback(std::move(callback), key);
    // Only the step from 0 to 1 listeners starts the calculation; a second view just adds its
    // callback. The counter ignores the key, so each registration needs exactly one
    // RemoveListener.
    if (++m_listeners == 1) {
        m_portfolios->BeginCalcAllAccounts(false);
        RebuildAll();
    }
}

void TPositionSummaryModel::RemoveListener(TObjectRef key) {
    RemoveCallback(key);
    // Mirrors RegisterListener: going from 2 to 1 leaves the calculation running, and going from 1
    // to 0 ends it. The first test keeps the count from falling below 0.
    if (m_listeners > 0 && --m_listeners == 0)
        m_portfolios->EndCalcAllAccounts();
}

void TPositionSummaryModel::OnPortfolioChange(TObjectRef event) {
    TPortfolioClass* portfolio = event.as<TPortfolioClass>();
    if (!portfolio)
        return;
    // The event names a portfolio and not a position, so every row it holds is announced, whether
    // or not its figures moved.
    for (int p = 0; p < portfolio->Positions.Count(); ++p)
        FireEvent(AddPosition(portfolio, portfolio->Positions.At(p)));
}

void TPositionSummaryModel::OnPortfolioReset() {
    Symbols.Clear();
    // Sent after the clear, so a view that reads Symbols in its callback finds it empty. Rows
    // handed out earlier must not be used any more.
    FireEvent(TObjectRef(static_cast<TPositionSummaryData*>(nullptr)));
}

QString ItemNameByLanguage(const TAttrObject* item, int language, int latinId) {
    if (!item)
        return {};
    QString name;
    // The raw bytes are decoded with the given code page; when there are none, the attribute's
    // text is taken as it is.
    auto decoded = [item](const QByteArray& raw, int id, int codePage) {
        return raw.isEmpty() ? item->getValue(id) : DeCodeChinese(raw, codePage);
    };
    if (language == 3)
        name = decoded(item->raw505, 505, 936);
    else if (language == 2)
        name = decoded(item->raw36, 36, 950);
    else
        name = item->getValue(latinId);
    if (name.isEmpty())
        name = item->getValue(21);
    return name;
}

// ---- figures --------------------------------------------------------------------------------

namespace {
// Adding and subtracting fractional quantities can leave a tiny remainder, so anything up to 1e-6
// either way counts as nothing.
bool nearZero(double v) {
    return std::fabs(v) <= 1e-6;
}
}  // namespace

// AvgLong and AvgShort are left alone because averages cannot be summed; a total over accounts has
// no meaningful average.
void TPositionSides::Add(const TPositionSides& o) {
    PrevLong += o.PrevLong;
    PrevShort += o.PrevShort;
    DayLong += o.DayLong;
    DayShort += o.DayShort;
    NetLong += o.NetLong;
    NetShort += o.NetShort;
    Net += o.Net;
}

bool TPositionSides::AllZero() const {
    return nearZero(PrevLong) && nearZero(PrevShort) && nearZero(DayLong) && nearZero(DayShort) &&
           nearZero(NetLong) && nearZero(NetShort) && nearZero(Net);
}

// Example: 100 carried long at a previous close of 10, 100 opened today for 1200 and 30 closed
// give DayLong 70, NetLong 170 and AvgLong (1000 + 1200) / 200 = 11. Closing trades change the
// quantity but not the average.
TPositionSides GrossPositionSides(TPortfolioClass* portfolio, TPositionDataClass* p, bool fromBODQty) {
    TPositionSides s;
    TPositionDataClass* bod = portfolio ? portfolio->GetBODPosition(p->Key) : nullptr;
    // The flag affects the long side only; the short side comes from the BOD row either way. A
    // missing BOD row counts as 0.
    s.PrevLong = fromBODQty ? p->BODQty : (bod ? bod->Qty : 0);
    s.PrevShort = bod ? bod->ShortQty : 0;
    s.DayLong = p->BuyOpenQty - p->SellCloseQty - p->SellCloseTodayQty;
    s.DayShort = p->SellOpenQty - p->BuyCloseQty - p->BuyCloseTodayQty;
    s.NetLong = s.PrevLong + s.DayLong;
    s.NetShort = s.PrevShort + s.DayShort;
    s.Net = s.NetLong - s.NetShort;
    const double close = p->GetPrevClose();
    // A side with nothing carried and nothing opened keeps its average of 0 instead of dividing by
    // zero.
    if (const double d = s.PrevLong + p->BuyOpenQty; d != 0)
        s.AvgLong = (close * s.PrevLong + p->BuyOpenAmount) / d;
    if (const double d = s.PrevShort + p->SellOpenQty; d != 0)
        s.AvgShort = (close * s.PrevShort + p->SellOpenAmount) / d;
    return s;
}

// The day's sides are not netted: 50 bought and 20 sold stay 50 and 20. A net of -30 gives NetLong
// 0, NetShort 30 and Net -30. The averages stay 0 here, and PositionSidesPL reads them, so they
// have to be set before it is called.
TPositionSides NetPositionSides(TPortfolioClass* portfolio, TPositionDataClass* p) {
    TPositionSides s;
    const double prev = portfolio ? portfolio->GetBODNetQty(p) : p->BODQty;
    if (prev > 1e-6)
        s.PrevLong = prev;
    else
        s.PrevShort = std::fabs(prev);
    s.DayLong = p->GetBuyQty();
    s.DayShort = p->GetSellQty();
    const double net = p->GetNetQty();
    if (net > 1e-6)
        s.NetLong = net;
    else
        s.NetShort = std::fabs(net);
    s.Net = net;
    return s;
}

double NetAveragePrice(TPortfolioClass* portfolio, TPositionDataClass* p, int mode) {
    if (mode == 2) {
        TPLFilterRule* engine = TPLFilterRule::GetInstance();
        if (!portfolio || !engine)
            return 0;
        // CalcRealPL leaves the cost in LastAvgCost, so it is read straight after the call, before
        // another calculation replaces it.
        engine->CalcRealPL(portfolio, p);
        return engine->LastAvgCost;
    }
    if (mode == 1) {
        TPositionDataClass* bod = portfolio ? portfolio->GetBODPosition(p->Key) : nullptr;
        const double b = bod ? bod->Qty - bod->ShortQty : 0;
        // Example: 100 held at a previous close of 10 and 50 bought for 530 give (1000 + 530) /
        // 150 = 10.2. A start of 100 short with 100 bought makes the divisor 0, and the result is
        // then 0.
        const double d = p->GetBuyQty() + b;
        if (std::fabs(d) <= 1e-6)
            return 0;
        return (p->GetPrevClose() * b + p->BuyAmount) / d;
    }
    return portfolio ? portfolio->GetAvgCostPrice(p->Key) : 0;
}

double ContractSizeOrOne(const QString& symbol) {
    TsubMgr* manager = TsubMgr::last();
    TsubItem* item = manager ? manager->SymbolOfStatic(symbol, true) : nullptr;
    if (!item)
        return 1;
    bool ok = false;
    const double size = item->getValue(504).trimmed().toDouble(&ok);
    // Empty or non-numeric text gives 1, while a 0 that parses is returned as 0.
    return ok ? size : 1;
}

double PositionSidesPL(TPortfolioClass* portfolio, TPositionDataClass* p, const TPositionSides& s,
                       bool gross) {
    TPLFilterRule* engine = TPLFilterRule::GetInstance();
    const double price = portfolio && engine ? engine->GetPLPrice(portfolio, p->Key) : p->GetNominalPrice();
    const double size = ContractSizeOrOne(p->Symbol.isEmpty() ? p->Key : p->Symbol);
    // With price 12 and size 1, 100 long at 10 earn 200 and 40 short at 11 lose 40, so the gross
    // result is 160.
    if (gross)
        return (price - s.AvgLong) * s.NetLong * size - (price - s.AvgShort) * s.NetShort * size;
    // The net quantity carries its own sign: -40 at an average of 11 and a price of 12 gives 1 *
    // -40 = -40. Only the choice of average depends on the side.
    const double q = s.Net;
    return q <= 1e-6 ? (price - s.AvgShort) * q * size : (price - s.AvgLong) * q * size;
}

bool IsNonNetOffMarket(const QString& exchange) {
    // Splitting an empty preference still yields one empty part, which would match an empty
    // exchange; hence the early return.
    if (exchange.trimmed().isEmpty())
        return false;
    for (const QString& part : TRecordServices::Instance().Preference(QStringLiteral("NonNetOffMarket")).split(u','))
        if (part.trimmed() == exchange.trimmed())
            return true;
    return false;
}
