#include "PLFilterRule.h"

#include "GlobalSelection.h"
#include "MarketStatusControl.h"
#include "PortfolioList.h"
#include "PosMarginMethodMaster.h"
#include "PriceClass.h"
#include "RecordServices.h"
#include "exchOrder.h"
#include "subItem.h"
#include "zubLog.h"
#include "zubOrder.h"
#include "zubTrade.h"

#include "rtPrefetch.h"
#include "rtSlotPool.h"
#include "rtVectorState.h"
#include "rtSysUtils.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <span>
#include <type_traits>
#include <typeinfo>

namespace {

TPLFilterRule*& mainEngine() {
    static TPLFilterRule* engine = nullptr;
    return engine;
}

TDayTradePLFilterRule*& dayEngine() {
    static TDayTradePLFilterRule* engine = nullptr;
    return engine;
}

// An amount of the position's currency in the base currency; a missing rate leaves it as it
// stands and marks the totals.
double convertToBase(TPositionDataClass* position, double amount, bool* rateMissing = nullptr) {
    TPriceClass* price = position ? position->GetPriceItem() : nullptr;
    if (!price)
        return amount;
    bool converted = true;
    const double value = price->ToBaseCurrency(amount, &converted);
    if (!converted && rateMissing)
        *rateMissing = true;
    return value;
}

bool priceMissingOf(const TPriceClass* price) {
    return !(price && price->IsPriceReady() && price->HasData() && price->ProductType != 0);
}

TsubItem* liveItem(TPositionDataClass* position) {
    TPriceClass* price = position ? position->GetPriceItem() : nullptr;
    return price ? price->Item : nullptr;
}

bool readDouble(const TsubItem* item, int id, double& out) {
    return item && rt::TryStrToFloat(rt::Trim(item->getValue(id)), out);
}

// The running ledger of one side (or of the net position) while the day's trades replay.
struct TLedger {
    double qty = 0, cost = 0, avg = 0, realised = 0, tradePL = 0;
    void start(double q, double c) {
        qty = q;
        cost = c;
        avg = q == 0 ? 0 : c / q;
    }
    void buy(double t, double q) {
        if (qty >= 0) {
            qty += q;
            cost += t * q;
        } else {
            const double m = std::min(std::fabs(qty), std::fabs(q));
            qty += q;
            cost += avg * m;
            const double r = std::fabs(std::fabs(q) - m);
            if (r > 0)
                cost += t * r;
        }
        avg = qty == 0 ? 0 : cost / qty;
    }
    void sell(double t, double q) {
        if (qty > 0) {
            const double m = std::min(std::fabs(qty), std::fabs(q));
            qty -= q;
            cost -= avg * m;
            const double r = std::fabs(std::fabs(q) - m);
            if (r > 0)
                cost -= t * r;
        } else {
            qty -= q;
            cost -= t * q;
        }
        avg = qty == 0 ? 0 : cost / qty;
    }
    // The realised part of a trade against the net position, before it moves.
    double realisedPart(int side, double t, double q, double cs) const {
        if (!((side == 1 && qty > 0) || (side == 0 && qty < 0)))
            return 0;
        const double m = std::min(std::fabs(qty), std::fabs(q));
        return cs * (t - avg) * m * (qty > 0 ? 1 : -1);
    }
};

struct TCalRealObj {
    QString Symbol;
    TLedger net;
    bool MarginSplit = false;
    TLedger longSide, shortSide;
    // What one pass values every trade of the key with: the row whose currency and contract
    // size apply, and the P&L price, read once at the key's first trade.
    TPositionDataClass* valuer = nullptr;
    TPositionDataClass* combined = nullptr;
    bool hasToday = false, seen = false;
    double cs = 1, plPrice = 0;
    // The factor into the base currency, 1 where there is no rate.
    double rate = 1;
};

// The net ledger's start from the BOD row of the key.
void startNet(TLedger& ledger, TPositionDataClass* bod) {
    if (bod && (bod->Qty != 0 || bod->ShortQty != 0)) {
        const double q = bod->GetNetQty();
        ledger.start(q, bod->GetAvgPriceOrClose() * q);
    } else {
        ledger.start(0, 0);
    }
}

// The price a trade replays at: a transfer counts at the previous close of the combined row.
double replayPrice(const TReplayTrade& replay, TPositionDataClass* combined) {
    if (replay.transfer && combined)
        return combined->GetPrevClose();
    return replay.price;
}

// The ledgers of one portfolio's replay, kept for the other engine of the same refresh pass:
// the engines replay the same trades against the same rows and prices, so where they also
// price alike the second takes the first one's ledgers.
struct TSharedReplay {
    quint64 pass = 0;
    const TPortfolioClass* portfolio = nullptr;
    const TReplayIndex* index = nullptr;
    QString account;
    bool optionSide = false, median = false;
    std::vector<TCalRealObj> ledgers;
};

TSharedReplay& sharedReplay() {
    static TSharedReplay replay;
    return replay;
}

// What the acceptance rules made of one portfolio's rows in a refresh pass, for the other
// engine of the pass: which BOD rows take part, and the account's amounts. Both engines
// follow the same rules over the same rows, so where their rule settings agree the second
// takes the first one's answers instead of asking every row again.
struct TSharedAcceptance {
    quint64 pass = 0;
    const TPortfolioClass* portfolio = nullptr;
    // The account is known by where its text lies, which the portfolio's account keeps: a copy
    // of the text would touch its count (and the last account's) in memory for every account
    // of a pass.
    const QChar* accountText = nullptr;
    qsizetype accountLength = 0;
    void takeAccount(const QString& account) {
        accountText = account.constData();
        accountLength = account.size();
    }
    bool checkStatus = true;
    QSet<QString> excluded;
    std::vector<char> bodTaken;
    bool amountsKnown = false;
    double buyAmount = 0, sellAmount = 0, marketValue = 0;
    bool rateMissing = false;
    // The portfolio's record stamp when the answers were taken: a trade that comes in during
    // the pass (between one engine's calculation and the next) makes them stale.
    quint64 records = 0;
    bool holds(quint64 number, const TPortfolioClass* p, const TfilterRule& rule) const {
        return number != 0 && pass == number && portfolio == p && records == p->RecordStamp() &&
               accountText == p->AccountID.constData() && accountLength == p->AccountID.size() &&
               checkStatus == rule.CheckSymbolStatus && excluded == rule.ExcludedSymbols;
    }
};

TSharedAcceptance& sharedAcceptance() {
    static TSharedAcceptance acceptance;
    return acceptance;
}

void shareAmounts(TSharedAcceptance& acceptance, const TPLTotals& totals) {
    acceptance.amountsKnown = true;
    acceptance.buyAmount = totals.buyAmount;
    acceptance.sellAmount = totals.sellAmount;
    acceptance.marketValue = totals.marketValue;
    acceptance.rateMissing = totals.rateMissing;
}

}  // namespace

// What the kept calculations of every engine read of one price item, checked again at the
// first use in each pass: a new figure gives a new version, and kept rows of another version
// no longer hold.
struct TPLKeptFigures {
    TfilterRule::TItemFigures figures;
    quint64 checked = 0;
    quint32 version = 0;
    // The prices of the pass: the last price where it is set (0: the row works out its nominal
    // price), the previous close where it is set (0: read from the row).
    double last = 0, prevClose = 0;
    // Where the item's entry lies in the pass table.
    quint32 slot = 0;
    // What the figures were read from: while the item, its standing figures' writes, its
    // state, its product type and its currency (the base one) stand, a pass reads them again
    // for nothing, as a price moves none of them.
    const TsubItem* item = nullptr;
    quint64 standing = 0;
    int state = 0, errorCode = 0, productType = 0;
    QString currency;
    bool standingKnown = false;
};

namespace {

// By price item; the entries stay where they are while the table grows.
std::unordered_map<const TPriceClass*, TPLKeptFigures>& keptFigures() {
    static std::unordered_map<const TPriceClass*, TPLKeptFigures> table;
    return table;
}

// What the common joint rows read of their item in a pass, one entry an item end to end (the
// item's `slot`), written when the item's figures are checked in the pass: the rows of a pass
// read a few kilobytes that stay at hand instead of a node of the kept figures each.
struct alignas(64) TPLPassItem {
    // The pass in which both prices are set and the version of the figures, in one word
    // (plainKey below; 0: not this pass), so that a row checks both at once.
    quint64 plainKey = 0;
    int productType = 0;
    double last = 0, prevClose = 0, contractSize = 1, rate = 1;
};

// The pass's number above the version's: passes past 2^32 (more than a century at a pass a
// second) have no key, and their rows go the checked way.
quint64 plainKey(quint64 pass, quint32 version) {
    return pass >> 32 ? 0 : pass << 32 | version;
}

std::vector<TPLPassItem> s_passItems;
std::vector<TPLPassItem>& passItems() {
    return s_passItems;
}

// Two sets of symbols alike: empty ones, the usual, are known without a call.
bool sameSymbols(const QSet<QString>& a, const QSet<QString>& b) {
    return a.isEmpty() ? b.isEmpty() : a == b;
}

// The base currency, read once a pass.
const QString& basePassCurrency(quint64 pass) {
    static quint64 readIn = 0;
    static QString base;
    if (readIn != pass || pass == 0) {
        base = TPriceClass::GetBaseCurrency();
        readIn = pass;
    }
    return base;
}

// The kept figures of the position's price item as they stand in this pass.
TPLKeptFigures* keptFiguresOf(TPositionDataClass* position, quint64 pass) {
    const TPriceClass* const price = position->GetPriceItem();
    auto [it, added] = keptFigures().try_emplace(price);
    TPLKeptFigures& kept = it->second;
    if (added || kept.checked != pass) {
        const TsubItem* item = price ? price->Item : nullptr;
        // A rate of another currency moves on its own: only an item of no currency or of the
        // base one has figures that its standing alone decides.
        const bool standing =
            !added && kept.standingKnown && item && item == kept.item &&
            item->standingChangeCount() == kept.standing && item->state == kept.state &&
            item->errorCode == kept.errorCode && price->ProductType == kept.productType &&
            price->Currency == kept.currency &&
            (price->Currency.isEmpty() || price->Currency == basePassCurrency(pass));
        if (!standing) {
            const TfilterRule::TItemFigures now = TfilterRule::ReadItemFigures(position);
            if (added || !(now == kept.figures)) {
                kept.figures = now;
                // 0 is no version: a joint row that is not common holds it.
                if (++kept.version == 0)
                    ++kept.version;
            }
            kept.item = item;
            kept.standingKnown = item != nullptr;
            if (item) {
                kept.standing = item->standingChangeCount();
                kept.state = item->state;
                kept.errorCode = item->errorCode;
                kept.productType = price->ProductType;
                kept.currency = price->Currency;
            }
        }
        const double last = position->GetLastPrice();
        kept.last = IsUnsetPrice(last) ? 0 : last;
        const double close = position->ReadPrevClose();
        kept.prevClose = IsUnsetPrice(close) ? 0 : close;
        kept.checked = pass;
        const bool plain = kept.last != 0 && kept.prevClose != 0;
        std::vector<TPLPassItem>& items = passItems();
        if (added) {
            kept.slot = quint32(items.size());
            items.emplace_back();
        }
        items[kept.slot] = {plain ? plainKey(pass, kept.version) : 0, kept.figures.productType,
                            kept.last, kept.prevClose, kept.figures.contractSize,
                            kept.figures.rate};
    }
    return &kept;
}

// The row is passed by reference: it is read only when the figures are not yet checked in
// this pass, so a pass reads the kept rows' sources only for the first row of each item.
bool keptHolds(TPLKeptFigures* kept, quint32 version, TPositionDataClass* const& position,
               quint64 pass) {
    if (kept->checked != pass)
        keptFiguresOf(position, pass);
    return kept->version == version;
}

// The inputs of a kept row's BOD value: its item's figures, which are those the row was kept
// with while its version holds, the prices of the pass and the row's quantities.
TInitInputs keptInputs(const TPLKeptFigures& kept, double qty, double shortQty, double avgPrice) {
    TInitInputs in;
    in.contractSize = kept.figures.contractSize;
    in.rate = kept.figures.rate;
    in.productType = kept.figures.productType;
    in.qty = qty;
    in.shortQty = shortQty;
    in.avgPrice = avgPrice;
    in.prevClose = kept.prevClose;
    return in;
}

}  // namespace

namespace {

// The P&L rows, their figures and the accounts' P&L are made and freed on the GUI thread, each
// kind from a pool of its own.
auto& rowPool() {
    static auto* pool = new rt::TSlotPool(sizeof(TPLPositionData), alignof(TPLPositionData), 512);
    return *pool;
}

// Aligned to their size, so that no slot lies across two cache lines.
auto& rowFiguresPool() {
    static auto* pool = new rt::TSlotPool(sizeof(TPLRowFigures), 32, 2048);
    return *pool;
}

auto& portfolioPool() {
    static auto* pool = new rt::TSlotPool(sizeof(TPLPortfolio), alignof(TPLPortfolio), 256);
    return *pool;
}

}  // namespace

void* TPLPortfolio::operator new(std::size_t size) {
    if (size != sizeof(TPLPortfolio))
        return ::operator new(size);
    return portfolioPool().Take();
}

void TPLPortfolio::operator delete(void* p, std::size_t size) noexcept {
    if (!p)
        return;
    if (size != sizeof(TPLPortfolio))
        ::operator delete(p);
    else
        portfolioPool().Give(p);
}

TPLPositionData::TPLPositionData()
    : m_figures(new (rowFiguresPool().Take()) TPLRowFigures) {}

TPLPositionData::~TPLPositionData() {
    rowFiguresPool().Give(m_figures);
}

void* TPLPositionData::operator new(std::size_t size) {
    if (size != sizeof(TPLPositionData))
        return ::operator new(size, std::align_val_t(alignof(TPLPositionData)));
    return rowPool().Take();
}

void TPLPositionData::operator delete(void* p, std::size_t size) noexcept {
    if (!p)
        return;
    if (size != sizeof(TPLPositionData))
        ::operator delete(p, std::align_val_t(alignof(TPLPositionData)));
    else
        rowPool().Give(p);
}

namespace {

// The two engines' BOD values, one routine each for their InitPLOf and for the re-pricing of
// kept rows, which has them inline.
inline double mainInitPL(TPLRowFigures* sides, const TInitInputs& in) {
    const double p = in.plPrice, cs = in.contractSize;
    const double a = in.OrClose(in.avgPrice);
    // A future's start is its net at its one average; any other start is its long leg at the
    // long average and its short leg (shares sold short and held over night) at the short
    // average, which gains as the price falls: left out, a short start would make nothing
    // whatever the market did.
    const double init =
        in.productType == 2
            ? cs * (p - a) * (in.qty - in.shortQty) * in.rate
            : cs * ((p - a) * in.qty - (p - in.OrClose(in.sPrice)) * in.shortQty) * in.rate;
    if (sides && in.marginSplit) {
        sides->LongInitPL = cs * (p - a) * in.qty * in.rate;
        sides->ShortInitPL = cs * (p - in.OrClose(in.sPrice)) * in.shortQty * -1 * in.rate;
    }
    return init;
}

inline double dayInitPL(bool usePrevCloseBase, TPLRowFigures* sides, const TInitInputs& in) {
    const double b = usePrevCloseBase ? in.Close() : in.OrClose(in.avgPrice);
    const double p = in.plPrice, cs = in.contractSize;
    const double init = cs * (p - b) * in.qty * in.rate;
    if (sides) {
        sides->LongInitPL = init;
        sides->ShortInitPL = cs * (p - b) * in.shortQty * -1 * in.rate;
    }
    return init;
}

}  // namespace

bool IsActiveTradingStatus(const QString& status) {
    return !status.isEmpty() && status != QLatin1String("10") && status != QLatin1String("12");
}

// ---------------------------------------------------------------------------------------
// The rule base

TfilterRule::TfilterRule() {
    const QString value =
        TRecordServices::Instance().ClientApp(QStringLiteral("DisableMktValBySymStatus"));
    CheckSymbolStatus = !(value.startsWith(u'N') || value.startsWith(u'n'));
}

TfilterRule::~TfilterRule() = default;

bool TfilterRule::AcceptPortfolio(TPortfolioClass*) {
    return true;
}

void TfilterRule::TFigureScope::reset(quint64 number) {
    pass = number;
    items.clear();
    lastPrice = nullptr;
    last = nullptr;
    marginMode = -1;
}

TfilterRule::TItemFigures* TfilterRule::figuresOf(TPositionDataClass* position) {
    if (!m_figures)
        return nullptr;
    const TPriceClass* price = position->GetPriceItem();
    if (!price)
        return nullptr;
    TItemFigures* f = nullptr;
    // The readers ask one after another about the same row.
    if (price == m_figures->lastPrice) {
        f = m_figures->last;
    } else {
        auto [it, added] = m_figures->items.try_emplace(price);
        f = &it->second;
        if (added)
            readPresence(*f, position);
        m_figures->lastPrice = price;
        m_figures->last = f;
    }
    return f;
}

void TfilterRule::readPresence(TItemFigures& f, TPositionDataClass* position) {
    const TsubItem* item = position->GetPriceItem()->Item;
    f.active = IsActiveTradingStatus(item ? item->getValue(5) : QString());
    f.live = item != nullptr;
    f.productType = position->GetProductType();
}

void TfilterRule::readSize(TItemFigures& f, TPositionDataClass* position) {
    f.contractSize = position->GetContractSize();
    f.sizeRead = true;
}

void TfilterRule::readRate(TItemFigures& f, TPositionDataClass* position) {
    f.rate = position->GetPriceItem()->ToBaseCurrency(1.0, &f.converted);
    f.rateRead = true;
}

void TfilterRule::readMissing(TItemFigures& f, TPositionDataClass* position) {
    f.priceMissing = priceMissingOf(position->GetPriceItem());
    f.missingRead = true;
}

TfilterRule::TItemFigures TfilterRule::ReadItemFigures(TPositionDataClass* position) {
    TItemFigures f;
    if (!position || !position->GetPriceItem())
        return f;
    readPresence(f, position);
    readSize(f, position);
    readRate(f, position);
    readMissing(f, position);
    return f;
}

int TfilterRule::productTypeOf(TPositionDataClass* position) {
    if (const TItemFigures* f = figuresOf(position))
        return f->productType;
    return position->GetProductType();
}

bool TfilterRule::IsStatusActive(TPositionDataClass* position) {
    if (const TItemFigures* f = figuresOf(position))
        return f->active;
    const TsubItem* item = liveItem(position);
    return IsActiveTradingStatus(item ? item->getValue(5) : QString());
}

double TfilterRule::ContractSizeOf(TPositionDataClass* position) {
    TItemFigures* f = figuresOf(position);
    if (!f)
        return position->GetContractSize();
    if (!f->sizeRead)
        readSize(*f, position);
    return f->contractSize;
}

double TfilterRule::toBase(TPositionDataClass* position, double amount, bool* rateMissing) {
    TItemFigures* f = figuresOf(position);
    if (!f)
        return convertToBase(position, amount, rateMissing);
    // The conversion multiplies by the rate (or by nothing), so the factor of 1 gives the
    // same figure for every amount.
    if (!f->rateRead)
        readRate(*f, position);
    if (!f->converted && rateMissing)
        *rateMissing = true;
    return amount * f->rate;
}

bool TfilterRule::TFigureScope::readMarginMode() {
    marginMode = IsPositionMarginMethodMode() ? 1 : 0;
    return marginMode == 1;
}

bool TfilterRule::marginMethodMode() {
    return m_figures ? m_figures->marginMethodMode() : IsPositionMarginMethodMode();
}

TPositionDataClass* TfilterRule::combinedOf(TPortfolioClass* portfolio,
                                            const QString& symbol) const {
    if (m_current.portfolio == portfolio && m_current.symbol && *m_current.symbol == symbol)
        return m_current.row;
    return portfolio ? portfolio->GetPosition(symbol) : nullptr;
}

bool TfilterRule::AcceptPosition(TPositionDataClass* position) {
    if (!position)
        return false;
    // The same rules over the price item's figures kept for the calculation.
    if (const TItemFigures* f = figuresOf(position)) {
        if ((position->IsCurrency && f->live) || (CheckSymbolStatus && !f->active))
            return false;
        return !ExcludedSymbols.contains(position->Symbol) && f->productType != 11;
    }
    if (position->IsCurrency && liveItem(position))
        return false;
    if (CheckSymbolStatus && !IsStatusActive(position))
        return false;
    if (ExcludedSymbols.contains(position->Symbol))
        return false;
    return position->GetProductType() != 11;
}

bool TfilterRule::AcceptPLPortfolio(TPLPortfolio*) {
    return true;
}

bool TfilterRule::AcceptPLPosition(TPLPositionData* row) {
    return row && !ExcludedSymbols.contains(row->Symbol);
}

bool TfilterRule::IsPriceMissing(TPositionDataClass* position) {
    TItemFigures* f = position ? figuresOf(position) : nullptr;
    if (!f)
        return priceMissingOf(position ? position->GetPriceItem() : nullptr);
    if (!f->missingRead)
        readMissing(*f, position);
    return f->priceMissing;
}

void TfilterRule::OnPortfolioChange(TObjectRef event) {
    if (TPortfolioClass* portfolio = event.as<TPortfolioClass>()) {
        CalcPortfolio(portfolio);
        FirePortfolioUpdate(portfolio);
    }
}

TPLPortfolio* TfilterRule::plPortfolioSought(const QString& account) {
    // The full calculation after a re-pricing that no longer held asks for the same one again.
    const auto& list = PLPortfolioList.Portfolios;
    if (m_plHint >= 0 && m_plHint < list.Count() && SameKey(list.KeyAt(m_plHint), account))
        return list.At(m_plHint);
    ++m_plHint;
    return FindByHint(list, account, m_plHint);
}

TfilterRule::TFigureScope TfilterRule::s_passFigures;

void TfilterRule::CalcPortfolio(TPortfolioClass* portfolio) {
    if (!portfolio || !AcceptPortfolio(portfolio))
        return;
    const quint64 pass = TPortfolioClass::CurrentRefreshPass();
    const TUseFigures use(this, &scopeFor(pass));
    // The rows lie apart on the heap and a pass reaches each of them cold: ask for all of
    // the account's rows before the first is read.
    for (const TPositionListClass* list :
         {&portfolio->BODPositions, &portfolio->TradePositions, &portfolio->Positions})
        for (int i = 0; i < list->Count(); ++i)
            rt::PrefetchForRead(list->At(i));
    const quint64 calc = ++m_calcs;
    const QString account = portfolio->AccountID;
    TPLPortfolio* pl = plPortfolioOf(account);
    if (!pl) {
        pl = PLPortfolioList.Portfolios.Add(account, std::make_unique<TPLPortfolio>());
        pl->Account = account;
    }
    // A row found through a position whose key is its symbol is known to be in that list.
    const auto found = [calc](TPLPositionData* row, const TPositionDataClass* position) {
        row->Claimed = calc;
        if (position->Key == position->Symbol)
            row->Seen = calc;
    };
    const auto dropUnclaimed = [pl, calc](const QString& symbol) {
        if (const TPLPositionData* row = pl->Rows.Get(symbol); row && row->Claimed != calc)
            pl->Rows.Remove(symbol);
    };
    pl->BODHints.resize(size_t(portfolio->BODPositions.Count()));
    TSharedAcceptance& acceptance = sharedAcceptance();
    const bool accepted = acceptance.holds(pass, portfolio, *this) &&
                          acceptance.bodTaken.size() == size_t(portfolio->BODPositions.Count());
    if (!accepted) {
        acceptance.pass = pass;
        acceptance.portfolio = portfolio;
        acceptance.records = portfolio->RecordStamp();
        acceptance.takeAccount(portfolio->AccountID);
        acceptance.checkStatus = CheckSymbolStatus;
        acceptance.excluded = ExcludedSymbols;
        acceptance.bodTaken.assign(size_t(portfolio->BODPositions.Count()), 0);
        acceptance.amountsKnown = false;
    }
    for (int i = 0; i < portfolio->BODPositions.Count(); ++i) {
        TPositionDataClass* position = portfolio->BODPositions.At(i);
        char& taken = acceptance.bodTaken[size_t(i)];
        if (!accepted)
            taken = AcceptPosition(position) && !IsPriceMissing(position);
        if (!taken) {
            dropUnclaimed(position->Symbol);
            continue;
        }
        TPLRowHints& hints = pl->BODHints[size_t(i)];
        TPLPositionData* row = FindByHint(pl->Rows, position->Symbol, hints.row);
        if (!row) {
            row = pl->Rows.Add(position->Symbol, std::make_unique<TPLPositionData>());
            row->Symbol = position->Symbol;
            row->MarginSplit = IsSymbolPositionMarginMethodApplied(account, position->Symbol);
            // Where it stands now, so the account's rows can be kept after this calculation.
            hints.row = pl->Rows.Count() - 1;
        }
        found(row, position);
        m_current = {portfolio, &position->Symbol,
                     FindByHint(portfolio->Positions, position->Symbol, hints.combined)};
        row->InitPL = CalcInitPL(portfolio, position, row);
        m_current = {};
        CalcUnRealPL(row);
    }
    if (portfolio->TradePositions.Count() > 0) {
        pl->TradeHints.resize(size_t(portfolio->TradePositions.Count()));
        for (int i = 0; i < portfolio->TradePositions.Count(); ++i) {
            TPositionDataClass* position = portfolio->TradePositions.At(i);
            if (!AcceptPosition(position) || IsPriceMissing(position)) {
                dropUnclaimed(position->Symbol);
                continue;
            }
            TPLPositionData* row =
                FindByHint(pl->Rows, position->Symbol, pl->TradeHints[size_t(i)].row);
            if (!row) {
                row = pl->Rows.Add(position->Symbol, std::make_unique<TPLPositionData>());
                row->Symbol = position->Symbol;
            }
            found(row, position);
        }
        CalcTradeRows(portfolio, pl);
    } else {
        // No trade today: nothing executed or realised, whatever an earlier day's pass left.
        for (int i = 0; i < pl->Rows.Count(); ++i) {
            TPLPositionData* row = pl->Rows.At(i);
            row->ExecPL = row->RealPL = 0;
            row->LongExecPL = row->LongRealPL = row->ShortExecPL = row->ShortRealPL = 0;
            CalcUnRealPL(row);
        }
    }
    // A row whose position is gone from both lists would keep counting stale figures.
    QStringList gone;
    for (int i = 0; i < pl->Rows.Count(); ++i) {
        if (pl->Rows.At(i)->Seen == calc)
            continue;
        const QString& symbol = pl->Rows.KeyAt(i);
        if (!portfolio->BODPositions.Contains(symbol) &&
            !portfolio->TradePositions.Contains(symbol))
            gone << symbol;
    }
    for (const QString& symbol : gone)
        pl->Rows.Remove(symbol);
    storeTotals(pl, CalcAllTotalValues(pl, portfolio));
    keepForRepricing(portfolio, pl, calc);
}

void TfilterRule::CalcListTotals(TPortfolioList*) {
    const TPLTotals totals = SumListTotals(&PLPortfolioList);
    PLPortfolioList.TotalInitPL = totals.initPL;
    PLPortfolioList.TotalExecPL = totals.execPL;
    PLPortfolioList.TotalRealPL = totals.realPL;
    PLPortfolioList.TotalUnRealPL = totals.unRealPL;
    PLPortfolioList.BuyAmount = totals.buyAmount;
    PLPortfolioList.SellAmount = totals.sellAmount;
    PLPortfolioList.MarketValue = totals.marketValue;
    PLPortfolioList.RateMissing = totals.rateMissing;
    if (auto* engine = dynamic_cast<TPLFilterRule*>(this); engine && engine->LogPasses)
        engine->logPass();
    m_passAccounts.clear();
    ++m_totalsRound;
}

void TfilterRule::OnPortfolioListChange(TObjectRef event) {
    if (TPortfolioList* list = event.as<TPortfolioList>())
        CalcListTotals(list);
}

namespace {

// One text for the channel's name, listened and fired under.
const QString& portfolioUpdateChannel() {
    static const QString name = QStringLiteral(CID_PNLPORTFOLIOUPDATE);
    return name;
}

}  // namespace

void TfilterRule::FirePortfolioUpdateOf(const TObjectRef& portfolio) {
    if (!m_updateChannel)
        m_updateChannel = &ChannelNamed(portfolioUpdateChannel());
    FireChannel(*m_updateChannel, portfolio);
}

TNotifyHandle TfilterRule::RegisterPortfolioUpdateCallback(TChangeNotifyEvent callback,
                                                           TObjectRef key) {
    return ListenChannel(portfolioUpdateChannel(), std::move(callback), key);
}

// ---------------------------------------------------------------------------------------
// The engine

TPLFilterRule* TPLFilterRule::GetInstance() {
    return mainEngine();
}

void TPLFilterRule::SetInstance(TPLFilterRule* engine) {
    mainEngine() = engine;
}

double TPLFilterRule::MedianOfThree(double a, double b, double c) {
    double v[] = {a, b, c};
    std::sort(std::begin(v), std::end(v));
    return v[1];
}

bool TPLFilterRule::IsMarketOpen(const QString& exchange, const QString&) {
    return TMarketStatusControl::GetInstance().GetMarketStatus(exchange) == 1;
}

double TPLFilterRule::GetPLPrice(TPortfolioClass* portfolio, const QString& symbol) {
    return PLPriceOf(combinedOf(portfolio, symbol), symbol);
}

double TPLFilterRule::MarketPriceOf(TPortfolioClass* portfolio, const QString& symbol) {
    TPositionDataClass* position = combinedOf(portfolio, symbol);
    if (!position || (CheckSymbolStatus && !IsStatusActive(position)))
        return 0;
    return PLPriceOf(position, symbol);
}

double TPLFilterRule::PLPriceOf(TPositionDataClass* position, const QString& symbol) {
    if (!position)
        return 0;
    double p = position->GetNominalPrice();
    const int type = position->GetProductType();
    if (PricesAtNominal(type))
        return p;
    TsubItem* item = liveItem(position);
    if (UseOptionSidePrice) {
        if (type == 3 && item && IsMarketOpen(item->getValue(20), symbol)) {
            const bool isLong = position->GetNetQty() > 0;
            int size = 0;
            double side = 0;
            if (rt::TryStrToInt(rt::Trim(item->getValue(isLong ? 16 : 19)), size) && size > 0 &&
                readDouble(item, isLong ? 1 : 2, side) && side > 0)
                p = side;
        }
    } else if (UseMedianPrice && (type == 2 || type == 3)) {
        double last = 0;
        readDouble(item, 3, last);
        const double close = position->GetPrevClose();
        if (position->GetNetQty() > 0) {
            double bid = 0;
            readDouble(item, 1, bid);
            p = MedianOfThree(bid, close, last);
        } else {
            double ask = 0;
            if (!readDouble(item, 2, ask))
                ask = 1.7e308;
            p = MedianOfThree(ask, close, last);
        }
    }
    return p;
}

double TPLFilterRule::CalcInitPL(TPortfolioClass* portfolio, TPositionDataClass* position,
                                 TPLPositionData* row) {
    TInitInputs in;
    in.position = position;
    in.plPrice = GetPLPrice(portfolio, position->Symbol);
    in.contractSize = ContractSizeOf(position);
    // The factor of 1 converts every amount to what converting it gives.
    in.rate = toBase(position, 1.0);
    in.productType = productTypeOf(position);
    in.qty = position->Qty;
    in.shortQty = position->ShortQty;
    in.avgPrice = position->AvgPrice;
    in.sPrice = position->SPrice;
    in.marginSplit = row && row->MarginSplit;
    return InitPLOf(row ? &row->Figures() : nullptr, in);
}

double TPLFilterRule::InitPLOf(TPLRowFigures* sides, const TInitInputs& in) {
    return mainInitPL(sides, in);
}

void TPLFilterRule::CalcPortfolio(TPortfolioClass* portfolio) {
    if (portfolio && AcceptPortfolio(portfolio) &&
        repriceKept(portfolio, TPortfolioClass::CurrentRefreshPass()))
        return;
    TfilterRule::CalcPortfolio(portfolio);
}

void TPLFilterRule::keepForRepricing(TPortfolioClass* portfolio, TPLPortfolio* pl, quint64 calc) {
    TPLKept& kept = pl->Kept;
    kept.valid = false;
    m_newRows.clear();
    m_newSources.clear();
    m_newAmounts.clear();
    kept.buyAmount = kept.sellAmount = 0;
    kept.rateMissing = false;
    // Only in a pass (the figures hold for it), and only for an account whose rows are all
    // BOD rows keyed by their symbol, each P&L row reached through one of them: trades today
    // are valued by the replay, and the other shapes take the full calculation every time.
    const quint64 pass = TPortfolioClass::CurrentRefreshPass();
    const int count = portfolio->BODPositions.Count();
    const TSharedAcceptance& acceptance = sharedAcceptance();
    if (!pass || portfolio->TradePositions.Count() > 0 ||
        !acceptance.holds(pass, portfolio, *this) || acceptance.bodTaken.size() != size_t(count) ||
        pl->BODHints.size() != size_t(count))
        return;
    for (int i = 0; i < pl->Rows.Count(); ++i)
        if (pl->Rows.At(i)->Seen != calc)
            return;
    for (int i = 0; i < count; ++i) {
        TPositionDataClass* bod = portfolio->BODPositions.At(i);
        if (bod->Key != bod->Symbol || !bod->GetPriceItem())
            return;
        if (!acceptance.bodTaken[size_t(i)])
            continue;
        const TPLRowHints& hints = pl->BODHints[size_t(i)];
        TPLPositionData* row = pl->Rows.At(hints.row);
        TPositionDataClass* combined = portfolio->Positions.At(hints.combined);
        if (!row || row->Symbol != bod->Symbol ||
            (combined && (portfolio->Positions.KeyAt(hints.combined) != bod->Symbol ||
                          combined->GetPriceItem() != bod->GetPriceItem())))
            return;
        TPLKeptFigures* figures = keptFiguresOf(bod, pass);
        m_newRows.push_back({&row->Figures(), figures, bod->Qty, bod->ShortQty, bod->AvgPrice,
                             figures->version, combined != nullptr, row->MarginSplit,
                             AcceptPLPosition(row)});
        m_newSources.push_back({bod, combined, row, bod->SPrice});
    }
    for (int i = 0; i < portfolio->Positions.Count(); ++i) {
        TPositionDataClass* position = portfolio->Positions.At(i);
        if (!AcceptPosition(position))
            continue;
        if (!position->GetPriceItem())
            return;
        TPLKeptFigures* figures = keptFiguresOf(position, pass);
        const double rate = figures->figures.rate;
        kept.rateMissing = kept.rateMissing || !figures->figures.converted;
        // The rows hold price x quantity; money is that times the contract size.
        const double size = ContractSizeOf(position);
        kept.buyAmount += position->BuyAmount * size * rate;
        kept.sellAmount += position->SellAmount * size * rate;
        m_newAmounts.push_back({position, figures, figures->version, position->Qty});
    }
    kept.inRowOrder = m_newRows.size() == size_t(pl->Rows.Count());
    for (size_t i = 0; kept.inRowOrder && i < m_newRows.size(); ++i)
        kept.inRowOrder = m_newSources[i].row == pl->Rows.At(int(i));
    kept.portfolio = portfolio;
    kept.records = portfolio->RecordStamp();
    kept.bodList = portfolio->BODPositions.Stamp();
    kept.todayList = portfolio->TradePositions.Stamp();
    kept.combinedList = portfolio->Positions.Stamp();
    kept.rowList = pl->Rows.Stamp();
    kept.checkStatus = CheckSymbolStatus;
    kept.excluded = ExcludedSymbols;
    kept.valid = true;
    storeKept(kept);
}

namespace {

// What an accepted P&L row adds to its account's totals, from the figures given (only the
// side figures of a split row are read from the row).
inline void addAcceptedRow(TPLTotals& totals, TPLPortfolio* pl, const TPLPositionData* row,
                           double init, double exec, double real, double unreal, bool split,
                           bool marginMode) {
    totals.initPL += init;
    totals.execPL += exec;
    totals.realPL += real;
    totals.unRealPL += unreal;
    if (marginMode) {
        pl->MarginInitPL += split ? row->LongInitPL + row->ShortInitPL : init;
        pl->MarginExecPL += split ? row->LongExecPL + row->ShortExecPL : exec;
        pl->MarginRealPL += split ? row->LongRealPL + row->ShortRealPL : real;
        pl->MarginUnRealPL += split ? row->LongUnRealPL + row->ShortUnRealPL : unreal;
    }
}

}  // namespace

void TPLFilterRule::storeKept(TPLKept& kept) {
    TPLKeptStore& store = m_kept;
    const size_t rows = m_newRows.size(), amounts = m_newAmounts.size();
    if (rows > kept.rowRoom) {
        store.spareRows += kept.rowRoom;
        kept.rowAt = quint32(store.rows.size());
        kept.rowRoom = quint32(rows);
        store.rows.resize(store.rows.size() + rows);
        store.sources.resize(store.rows.size());
    }
    if (amounts > kept.amountRoom) {
        store.spareAmounts += kept.amountRoom;
        kept.amountAt = quint32(store.amounts.size());
        kept.amountRoom = quint32(amounts);
        store.amounts.resize(store.amounts.size() + amounts);
    }
    std::copy(m_newRows.begin(), m_newRows.end(), store.rows.begin() + kept.rowAt);
    std::copy(m_newSources.begin(), m_newSources.end(), store.sources.begin() + kept.rowAt);
    std::copy(m_newAmounts.begin(), m_newAmounts.end(), store.amounts.begin() + kept.amountAt);
    kept.rowCount = quint32(rows);
    kept.amountCount = quint32(amounts);
    static quint64 generations = 0;
    kept.generation = ++generations;
    // Laying out again costs as much as the arrays hold, so it is done only once the spare
    // room is most of them: each move to the end pays for its part of that.
    if (store.spareRows * 2 > store.rows.size() || store.spareAmounts * 2 > store.amounts.size())
        compactKept();
}

void TPLFilterRule::compactKept() {
    TPLKeptStore laid;
    auto& list = PLPortfolioList.Portfolios;
    for (int i = 0; i < list.Count(); ++i) {
        TPLKept& kept = list.At(i)->Kept;
        // An account whose kept figures no longer hold keeps them again at its next full
        // calculation, which finds room at the end.
        if (!kept.valid) {
            kept.rowCount = kept.rowRoom = kept.amountCount = kept.amountRoom = 0;
            continue;
        }
        const auto rows = m_kept.rows.begin() + kept.rowAt;
        const auto sources = m_kept.sources.begin() + kept.rowAt;
        const auto amounts = m_kept.amounts.begin() + kept.amountAt;
        kept.rowAt = quint32(laid.rows.size());
        kept.amountAt = quint32(laid.amounts.size());
        laid.rows.insert(laid.rows.end(), rows, rows + kept.rowCount);
        laid.sources.insert(laid.sources.end(), sources, sources + kept.rowCount);
        laid.amounts.insert(laid.amounts.end(), amounts, amounts + kept.amountCount);
        kept.rowRoom = kept.rowCount;
        kept.amountRoom = kept.amountCount;
    }
    m_kept = std::move(laid);
}

template <class Engine>
bool TPLFilterRule::repriceRows(const TPLKept& kept, TPLPortfolio* pl, quint64 pass,
                                bool marginMode, TPLTotals& totals) {
    const TPLKeptRow* keptRows = m_kept.rows.data() + kept.rowAt;
    const TPLKeptSource* sources = m_kept.sources.data() + kept.rowAt;
    for (size_t i = 0; i < kept.rowCount; ++i) {
        const TPLKeptRow& r = keptRows[i];
        TPLKeptFigures* figures = r.figures;
        if (!keptHolds(figures, r.version, sources[i].bod, pass))
            return false;
        TInitInputs in = keptInputs(*figures, r.qty, r.shortQty, r.avgPrice);
        in.marginSplit = r.marginSplit;
        const bool nominal = PricesAtNominal(in.productType);
        if (r.hasCombined && nominal && figures->last != 0) {
            in.plPrice = figures->last;
        } else if (r.hasCombined) {
            const TPLKeptSource& source = sources[i];
            in.plPrice = nominal ? source.combined->GetNominalPrice()
                                 : PLPriceOf(source.combined, source.bod->Symbol);
        }
        // A short start is valued on its short average, as the full calculation values it.
        if (IsUnsetPrice(in.prevClose) || r.marginSplit || r.shortQty != 0) {
            in.position = sources[i].bod;
            in.sPrice = sources[i].sPrice;
        }
        TPLRowFigures* out = r.out;
        // CalcUnRealPL's sums over the figures at hand: an account without a trade today has
        // nothing executed or realised on its rows (the full calculation set both to 0).
        constexpr double none = 0;
        double init = 0;
        if constexpr (std::is_same_v<Engine, TDayTradePLFilterRule>)
            init = dayInitPL(static_cast<Engine*>(this)->UsePrevCloseBase, out, in);
        else if constexpr (std::is_same_v<Engine, TPLFilterRule>)
            init = mainInitPL(out, in);
        else
            init = InitPLOf(out, in);
        const double unreal = init + none - none;
        out->InitPL = init;
        out->UnRealPL = unreal;
        // Only a split row is read (its side figures), through its source.
        TPLPositionData* split = r.marginSplit ? sources[i].row : nullptr;
        if (split)
            CalcUnRealPL(split);
        if (kept.inRowOrder && r.accepted)
            addAcceptedRow(totals, pl, split, init, none, none, unreal, split != nullptr,
                           marginMode);
    }
    return true;
}

bool TPLFilterRule::keptStands(const TPLKept& kept, const TPLPortfolio* pl,
                               const TPortfolioClass* portfolio) const {
    return kept.portfolio == portfolio && kept.records == portfolio->RecordStamp() &&
           kept.bodList == portfolio->BODPositions.Stamp() &&
           kept.todayList == portfolio->TradePositions.Stamp() &&
           kept.combinedList == portfolio->Positions.Stamp() && kept.rowList == pl->Rows.Stamp() &&
           kept.checkStatus == CheckSymbolStatus && sameSymbols(kept.excluded, ExcludedSymbols);
}

bool TPLFilterRule::repriceKept(TPortfolioClass* portfolio, quint64 pass) {
    if (!pass)
        return false;
    TPLPortfolio* pl = plPortfolioOf(portfolio->AccountID);
    if (!pl || !pl->Kept.valid)
        return false;
    // The next account's P&L, where the pass goes next, is asked for while this one is valued.
    if (const TPLPortfolio* next = PLPortfolioList.Portfolios.At(m_plHint + 1)) {
        rt::PrefetchForRead(&next->Kept);
        rt::PrefetchForRead(&next->Rows);
    }
    TPLKept& kept = pl->Kept;
    if (!keptStands(kept, pl, portfolio)) {
        kept.valid = false;
        return false;
    }
    const TUseFigures use(this, &scopeFor(pass));
    // A row whose item's figures moved leaves what is written so far to the full calculation,
    // which values every row again. Rows kept in the order of the P&L rows add to the totals
    // as they are valued.
    TPLTotals totals;
    const bool marginMode = marginMethodMode();
    // The loop writes the P&L rows and reads nothing back from them (but the side figures of a
    // split row), so a row not yet in the cache holds up no other: the stores wait for it.
    if (kept.inRowOrder)
        pl->MarginInitPL = pl->MarginExecPL = pl->MarginRealPL = pl->MarginUnRealPL = 0;
    // The two engines' own valuation is compiled into the loop; another class takes the
    // virtual one.
    bool held = false;
    if (typeid(*this) == typeid(TDayTradePLFilterRule))
        held = repriceRows<TDayTradePLFilterRule>(kept, pl, pass, marginMode, totals);
    else if (typeid(*this) == typeid(TPLFilterRule))
        held = repriceRows<TPLFilterRule>(kept, pl, pass, marginMode, totals);
    else
        held = repriceRows<TfilterRule>(kept, pl, pass, marginMode, totals);
    if (!held) {
        kept.valid = false;
        return false;
    }
    if (!kept.inRowOrder)
        totals = CalcAllTotalValues(pl, nullptr);
    TSharedAcceptance& acceptance = sharedAcceptance();
    if (acceptance.holds(pass, portfolio, *this) && acceptance.amountsKnown) {
        // The other engine's amounts. A position this engine left out of its rows (its price
        // was missing) is seen again only through the amounts' figures, which it checks itself.
        if (!keptAmountsHold(kept, pass)) {
            kept.valid = false;
            return false;
        }
        totals.buyAmount = acceptance.buyAmount;
        totals.sellAmount = acceptance.sellAmount;
        totals.marketValue = acceptance.marketValue;
        totals.rateMissing = acceptance.rateMissing;
    } else {
        if (!keptAmounts(kept, pass, totals)) {
            kept.valid = false;
            return false;
        }
        // The other engine takes the amounts; its acceptance of the rows it finds itself.
        acceptance.pass = pass;
        acceptance.portfolio = portfolio;
        acceptance.records = portfolio->RecordStamp();
        acceptance.takeAccount(portfolio->AccountID);
        acceptance.checkStatus = CheckSymbolStatus;
        acceptance.excluded = ExcludedSymbols;
        acceptance.bodTaken.clear();
        shareAmounts(acceptance, totals);
    }
    storeTotals(pl, totals);
    return true;
}

double TPLFilterRule::CalcRealPL(TPortfolioClass* portfolio, TPositionDataClass* position) {
    if (!portfolio || !position)
        return 0;
    TLedger net;
    startNet(net, portfolio->GetBODPosition(position->Key));
    const double cs = ContractSizeOf(position);
    TPositionDataClass* combined = portfolio->GetPosition(position->Key);
    for (const TReplayTrade& replay : portfolio->ReplayIndex().trades) {
        if (replay.trade->symbol != position->Symbol)
            continue;
        const double t = replayPrice(replay, combined);
        net.realised += toBase(position, net.realisedPart(replay.side, t, replay.qty, cs));
        if (replay.side == 0)
            net.buy(t, replay.qty);
        else
            net.sell(t, replay.qty);
    }
    LastAvgCost = net.avg;
    return net.realised;
}

void TPLFilterRule::CalcTradeRows(TPortfolioClass* portfolio, TPLPortfolio* pl) {
    if (!portfolio || !pl)
        return;
    const TReplayIndex& index = portfolio->ReplayIndex();
    const quint64 pass = TPortfolioClass::CurrentRefreshPass();
    TSharedReplay& shared = sharedReplay();
    // One ledger a position key, reused from pass to pass so a pass allocates nothing.
    std::vector<TCalRealObj>& ledgers = shared.ledgers;
    const bool replayed = pass != 0 && shared.pass == pass && shared.portfolio == portfolio &&
                          shared.index == &index && shared.account == portfolio->AccountID &&
                          shared.optionSide == UseOptionSidePrice &&
                          shared.median == UseMedianPrice;
    if (!replayed) {
        shared.pass = pass;
        shared.portfolio = portfolio;
        shared.index = &index;
        shared.account = portfolio->AccountID;
        shared.optionSide = UseOptionSidePrice;
        shared.median = UseMedianPrice;
        ledgers.assign(size_t(index.keys.size()), TCalRealObj());
        for (const TReplayTrade& replay : index.trades) {
            const QString& key = index.keys.at(replay.key);
            const int oc = replay.openClose;
            TCalRealObj& obj = ledgers[size_t(replay.key)];
            if (!obj.seen) {
                obj.seen = true;
                TKeyRowHints& hints = index.rowHints[size_t(replay.key)];
                TPositionDataClass* bod = FindByHint(portfolio->BODPositions, key, hints.bod);
                TPositionDataClass* today = FindByHint(portfolio->TradePositions, key, hints.today);
                obj.combined = FindByHint(portfolio->Positions, key, hints.combined);
                obj.valuer = today ? today : bod;
                obj.hasToday = today != nullptr;
                obj.cs = obj.valuer ? ContractSizeOf(obj.valuer) : 1;
                obj.plPrice = obj.hasToday && obj.cs > 0 ? PLPriceOf(obj.combined, key) : 0;
                obj.rate = obj.valuer ? toBase(obj.valuer, 1.0) : 1;
                obj.Symbol = index.keySymbols.at(replay.key);
                obj.MarginSplit =
                    marginMethodMode() && IsSymbolPositionMarginMethodApplied(
                                              index.keyAccounts.at(replay.key), obj.Symbol);
                startNet(obj.net, bod);
                if (obj.MarginSplit && bod && (bod->Qty != 0 || bod->ShortQty != 0)) {
                    obj.longSide.start(bod->Qty, bod->GetAvgPriceOrClose() * bod->Qty);
                    // The short side is held at its own average, not the long side's.
                    obj.shortSide.start(bod->ShortQty, bod->GetSPriceOrClose() * bod->ShortQty);
                }
            }
            const double rate = obj.rate;
            const double cs = obj.cs;
            const double t = replayPrice(replay, obj.combined);
            const double q = replay.qty;
            const int side = replay.side;
            obj.net.realised += obj.net.realisedPart(side, t, q, cs) * rate;
            const double p = obj.plPrice;
            if (obj.hasToday && cs > 0)
                obj.net.tradePL += cs * (p - t) * q * (side == 1 ? -1 : 1) * rate;
            const bool closing = oc == 2 || oc == 4;
            if (obj.MarginSplit) {
                TLedger& l = obj.longSide;
                TLedger& s = obj.shortSide;
                if ((side == 1 && l.qty > 0 && closing) || (side == 0 && l.qty < 0 && oc == 1)) {
                    const double m = std::min(std::fabs(l.qty), std::fabs(q));
                    l.realised += cs * (t - l.avg) * m * (l.qty > 0 ? 1 : -1) * rate;
                } else if ((side == 0 && s.qty > 0 && closing) ||
                           (side == 1 && s.qty < 0 && oc == 1)) {
                    const double m = std::min(std::fabs(s.qty), std::fabs(q));
                    s.realised += cs * (t - s.avg) * m * (s.qty > 0 ? -1 : 1) * rate;
                }
                if (obj.hasToday && cs > 0) {
                    const double a = closing ? -1 : 1;
                    if ((side == 1 && closing) || (side == 0 && oc == 1))
                        l.tradePL += cs * (p - t) * q * a * rate;
                    else if ((side == 0 && closing) || (side == 1 && oc == 1))
                        s.tradePL += cs * (p - t) * q * -a * rate;
                }
            }
            if (side == 0)
                obj.net.buy(t, q);
            else
                obj.net.sell(t, q);
            if (obj.MarginSplit && oc != 0) {
                TLedger* ledger = nullptr;
                if ((side == 1 && closing) || (side == 0 && oc == 1))
                    ledger = &obj.longSide;
                else if ((side == 0 && closing) || (side == 1 && oc == 1))
                    ledger = &obj.shortSide;
                if (ledger) {
                    if (oc == 1)
                        ledger->buy(t, q);
                    else
                        ledger->sell(t, q);
                }
            }
        }
    }
    for (int i = 0; i < pl->Rows.Count(); ++i) {
        TPLPositionData* row = pl->Rows.At(i);
        int& at = row->KeyHint;
        if (at < 0 || at >= int(index.keys.size()) || index.keys.at(at) != row->Symbol)
            at = index.keyIndex.value(row->Symbol, -1);
        if (at >= 0 && ledgers[size_t(at)].seen) {
            const TCalRealObj& obj = ledgers[size_t(at)];
            row->ExecPL = obj.net.tradePL;
            row->RealPL = obj.net.realised;
            if (obj.MarginSplit) {
                row->MarginSplit = true;
                row->LongExecPL = obj.longSide.tradePL;
                row->LongRealPL = obj.longSide.realised;
                row->ShortExecPL = obj.shortSide.tradePL;
                row->ShortRealPL = obj.shortSide.realised;
            }
        } else {
            row->ExecPL = row->RealPL = 0;
            if (marginMethodMode() &&
                IsSymbolPositionMarginMethodApplied(portfolio->AccountID, row->Symbol)) {
                row->MarginSplit = true;
                row->LongExecPL = row->LongRealPL = row->ShortExecPL = row->ShortRealPL = 0;
            }
        }
        CalcUnRealPL(row);
    }
}

double TPLFilterRule::CalcUnRealPL(TPLPositionData* row) {
    if (!row)
        return 0;
    row->UnRealPL = row->InitPL + row->ExecPL - row->RealPL;
    if (row->MarginSplit) {
        row->LongUnRealPL = row->LongInitPL + row->LongExecPL - row->LongRealPL;
        row->ShortUnRealPL = row->ShortInitPL + row->ShortExecPL - row->ShortRealPL;
    }
    return row->UnRealPL;
}

void TPLFilterRule::addRowTotals(TPLTotals& totals, TPLPortfolio* pl, TPLPositionData* row,
                                 double init, double exec, double real, double unreal, bool split,
                                 bool marginMode) {
    if (AcceptPLPosition(row))
        addAcceptedRow(totals, pl, row, init, exec, real, unreal, split, marginMode);
}

TPLTotals TPLFilterRule::CalcAllTotalValues(TPLPortfolio* pl, TPortfolioClass* portfolio) {
    TPLTotals totals;
    if (!pl)
        return totals;
    pl->MarginInitPL = pl->MarginExecPL = pl->MarginRealPL = pl->MarginUnRealPL = 0;
    const bool marginMode = marginMethodMode();
    for (int i = 0; i < pl->Rows.Count(); ++i) {
        TPLPositionData* row = pl->Rows.At(i);
        addRowTotals(totals, pl, row, row->InitPL, row->ExecPL, row->RealPL, row->UnRealPL,
                     row->MarginSplit, marginMode);
    }
    // The amounts count even for an account without a P&L row (only cash or options today).
    if (portfolio)
        accountAmounts(portfolio, totals);
    return totals;
}

void TfilterRule::accountAmounts(TPortfolioClass* portfolio, TPLTotals& totals) {
    TSharedAcceptance& acceptance = sharedAcceptance();
    const bool shared = acceptance.holds(TPortfolioClass::CurrentRefreshPass(), portfolio, *this);
    if (shared && acceptance.amountsKnown) {
        totals.buyAmount = acceptance.buyAmount;
        totals.sellAmount = acceptance.sellAmount;
        totals.marketValue = acceptance.marketValue;
        totals.rateMissing = acceptance.rateMissing;
        return;
    }
    for (int i = 0; i < portfolio->Positions.Count(); ++i) {
        TPositionDataClass* position = portfolio->Positions.At(i);
        if (!AcceptPosition(position))
            continue;
        // One rate for the row's three amounts.
        const double rate = toBase(position, 1.0, &totals.rateMissing);
        // The rows hold price x quantity; money is that times the contract size.
        const double size = ContractSizeOf(position);
        totals.buyAmount += position->BuyAmount * size * rate;
        totals.sellAmount += position->SellAmount * size * rate;
        totals.marketValue += position->GetMarketValue() * rate;
    }
    if (shared)
        shareAmounts(acceptance, totals);
}

TPLTotals TPLFilterRule::SumListTotals(TPLPortfolioList* list) {
    TPLTotals totals;
    if (!list)
        return totals;
    for (int i = 0; i < list->Portfolios.Count(); ++i) {
        TPLPortfolio* pl = list->Portfolios.At(i);
        if (!AcceptPLPortfolio(pl))
            continue;
        totals.initPL += pl->TotalInitPL;
        totals.execPL += pl->TotalExecPL;
        totals.realPL += pl->TotalRealPL;
        totals.unRealPL += pl->TotalUnRealPL;
        totals.buyAmount += pl->BuyAmount;
        totals.sellAmount += pl->SellAmount;
        totals.marketValue += pl->MarketValue;
        totals.rateMissing = totals.rateMissing || pl->RateMissing;
    }
    return totals;
}

namespace {

template <class Field>
double sumRows(TfilterRule* rule, TPLPortfolio* pl, Field field) {
    double sum = 0;
    if (pl)
        for (int i = 0; i < pl->Rows.Count(); ++i)
            if (rule->AcceptPLPosition(pl->Rows.At(i)))
                sum += field(*pl->Rows.At(i));
    return sum;
}

template <class Amount>
double sumPositions(TfilterRule* rule, TPortfolioClass* portfolio, Amount amount) {
    double sum = 0;
    if (portfolio)
        for (int i = 0; i < portfolio->Positions.Count(); ++i) {
            TPositionDataClass* position = portfolio->Positions.At(i);
            if (rule->AcceptPosition(position))
                sum += convertToBase(position, amount(position));
        }
    return sum;
}

template <class Field>
double sumList(TfilterRule* rule, TPLPortfolioList* list, Field field) {
    double sum = 0;
    if (list)
        for (int i = 0; i < list->Portfolios.Count(); ++i)
            if (rule->AcceptPLPortfolio(list->Portfolios.At(i)))
                sum += list->Portfolios.At(i)->*field;
    return sum;
}

}  // namespace

double TPLFilterRule::SumBuyAmount(TPortfolioClass* p) {
    return sumPositions(this, p, [](TPositionDataClass* r) { return r->BuyAmount * r->GetContractSize(); });
}

void TPLFilterRule::logPass() {
    ++m_passes;
    QStringList parts;
    for (const TPLPortfolio* pl : m_passAccounts)
        parts << QStringLiteral("%1 init %2 exec %3 real %4 unreal %5 mv %6%7")
                         .arg(pl->Account)
                         .arg(pl->TotalInitPL, 0, 'f', 2)
                         .arg(pl->TotalExecPL, 0, 'f', 2)
                         .arg(pl->TotalRealPL, 0, 'f', 2)
                         .arg(pl->TotalUnRealPL, 0, 'f', 2)
                         .arg(pl->MarketValue, 0, 'f', 2)
                         .arg(pl->RateMissing ? QStringLiteral(" (rate missing)") : QString());
    const QString text =
        QStringLiteral("P&L pass %1: %2 account(s) revalued%3; all accounts unrealised %4")
            .arg(m_passes)
            .arg(parts.size())
            .arg(parts.isEmpty() ? QString()
                                 : QStringLiteral(": ") + parts.join(QStringLiteral("; ")))
            .arg(PLPortfolioList.TotalUnRealPL, 0, 'f', 2);
    zubLogMsg(text, m_passes <= 3 ? zubLogInfo : zubLogDump);
}

// ---------------------------------------------------------------------------------------

TDayTradePLFilterRule::TDayTradePLFilterRule() {
    const QString value =
        TRecordServices::Instance().ClientApp(QStringLiteral("DayInitPLUsePClose"));
    UsePrevCloseBase = !(value.startsWith(u'N') || value.startsWith(u'n'));
}

TDayTradePLFilterRule* TDayTradePLFilterRule::GetInstance() {
    return dayEngine();
}

void TDayTradePLFilterRule::SetInstance(TDayTradePLFilterRule* engine) {
    dayEngine() = engine;
}

double TDayTradePLFilterRule::InitPLOf(TPLRowFigures* sides, const TInitInputs& in) {
    return dayInitPL(UsePrevCloseBase, sides, in);
}

// ---------------------------------------------------------------------------------------
// Both engines following the portfolios together

namespace {

// How the two engines choose their P&L prices, which the joint rows were classed under.
int pricingOf(const TPLFilterRule* engine, const TPLFilterRule* day) {
    return (engine->UseOptionSidePrice ? 1 : 0) | (engine->UseMedianPrice ? 2 : 0) |
           (day->UseOptionSidePrice ? 4 : 0) | (day->UseMedianPrice ? 8 : 0);
}

}  // namespace

bool TPLFilterRule::keptAmounts(const TPLKept& kept, quint64 pass, TPLTotals& totals) {
    // Summed as the full calculation sums them, row by row in the same order.
    totals.buyAmount = kept.buyAmount;
    totals.sellAmount = kept.sellAmount;
    const TPLKeptAmount* amounts = m_kept.amounts.data() + kept.amountAt;
    double sum = totals.marketValue;
    for (const TPLKeptAmount& a : std::span(amounts, kept.amountCount)) {
        TPLKeptFigures* const f = a.figures;
        if (!keptHolds(f, a.version, a.position, pass))
            return false;
        const double marketValue = TPositionDataClass::MarketValueAt(
            f->figures.productType, f->last != 0 ? f->last : a.position->GetNominalPrice(), a.qty,
            f->figures.contractSize);
        sum += marketValue * f->figures.rate;
    }
    totals.marketValue = sum;
    totals.rateMissing = kept.rateMissing;
    return true;
}

bool TPLFilterRule::keptAmountsHold(const TPLKept& kept, quint64 pass) {
    const TPLKeptAmount* amounts = m_kept.amounts.data() + kept.amountAt;
    for (const TPLKeptAmount& a : std::span(amounts, kept.amountCount))
        if (!keptHolds(a.figures, a.version, a.position, pass))
            return false;
    return true;
}

TNotifyHandle TPLFilterRule::FollowPortfolios(TPortfolioList* list, TDayTradePLFilterRule* day) {
    // An engine of another class may follow the portfolios its own way: the engines are told
    // apart once, as they start following.
    const bool joint = day && typeid(*this) == typeid(TPLFilterRule) &&
                       typeid(*day) == typeid(TDayTradePLFilterRule);
    return list->RegisterPortfolioCallback(
        [this, day, joint](const TObjectRef& event, const TObjectRef&) {
            OnPortfolioChangeWith(event, day, joint);
        },
        this);
}

void TPLFilterRule::OnPortfolioChangeWith(const TObjectRef& event, TDayTradePLFilterRule* day,
                                          bool joint) {
    TPortfolioClass* portfolio = event.as<TPortfolioClass>();
    if (!portfolio)
        return;
    if (!joint) {
        OnPortfolioChange(event);
        if (day)
            day->OnPortfolioChange(event);
        return;
    }
    if (!repriceBoth(portfolio, day, TPortfolioClass::CurrentRefreshPass())) {
        CalcPortfolio(portfolio);
        day->CalcPortfolio(portfolio);
    }
    FirePortfolioUpdateOf(event);
    day->FirePortfolioUpdateOf(event);
}

bool TPLFilterRule::makeJoint(TPLPortfolio* pl, TPLPortfolio* dayPl, TDayTradePLFilterRule* day) {
    const TPLKept& kept = pl->Kept;
    const TPLKept& dayKept = dayPl->Kept;
    TPLJointKept& joint = pl->Joint;
    joint.mainGeneration = kept.generation;
    joint.dayGeneration = dayKept.generation;
    joint.usable = false;
    // The day engine takes the main engine's amounts and stamps: both keepings must stand on
    // the same records under the same rules, with the same rows in the order of each
    // engine's P&L rows.
    if (dayKept.portfolio != kept.portfolio || dayKept.records != kept.records ||
        dayKept.bodList != kept.bodList || dayKept.todayList != kept.todayList ||
        dayKept.combinedList != kept.combinedList || dayKept.checkStatus != kept.checkStatus ||
        dayKept.excluded != kept.excluded || !kept.inRowOrder || !dayKept.inRowOrder ||
        dayKept.rowCount != kept.rowCount)
        return false;
    const TPLKeptStore& dayStore = static_cast<TPLFilterRule*>(day)->m_kept;
    const quint32 count = kept.rowCount;
    if (count > joint.room) {
        m_jointSpare += joint.room;
        joint.at = quint32(m_jointRows.size());
        joint.room = count;
        m_jointRows.resize(m_jointRows.size() + count);
        m_jointSources.resize(m_jointRows.size());
    }
    const TPLKeptAmount* amounts = m_kept.amounts.data() + kept.amountAt;
    bool amountsInRows = kept.amountCount == count;
    for (quint32 i = 0; i < count; ++i) {
        const TPLKeptRow& m = m_kept.rows[kept.rowAt + i];
        const TPLKeptSource& ms = m_kept.sources[kept.rowAt + i];
        const TPLKeptRow& d = dayStore.rows[dayKept.rowAt + i];
        const TPLKeptSource& ds = dayStore.sources[dayKept.rowAt + i];
        if (m.figures != d.figures || m.version != d.version || ms.bod != ds.bod ||
            ms.combined != ds.combined || m.hasCombined != d.hasCombined ||
            m.accepted != d.accepted || m.qty != d.qty || m.shortQty != d.shortQty ||
            m.avgPrice != d.avgPrice || ms.sPrice != ds.sPrice)
            return false;
        const int type = m.figures->figures.productType;
        const bool plain = m.accepted && !m.marginSplit && !d.marginSplit && m.shortQty == 0 &&
                           m.hasCombined && !IsUnsetPrice(m.avgPrice) && PricesAtNominal(type) &&
                           day->PricesAtNominal(type);
        amountsInRows = amountsInRows && amounts[i].position == ms.combined &&
                        amounts[i].figures == m.figures && amounts[i].version == m.version;
        m_jointRows[joint.at + i] = {m.out,
                                     d.out,
                                     m.qty,
                                     m.avgPrice,
                                     amountsInRows ? amounts[i].qty : 0,
                                     m.figures->slot,
                                     plain ? m.version : 0};
        m_jointSources[joint.at + i] = {ms.bod,        ms.combined,   ms.row,
                                        ds.row,        m.figures,     m.shortQty,
                                        ms.sPrice,     m.version,     m.hasCombined,
                                        m.marginSplit, d.marginSplit, m.accepted};
    }
    joint.count = count;
    joint.amountsInRows = amountsInRows;
    joint.pricing = pricingOf(this, day);
    joint.usable = true;
    if (m_jointSpare * 2 > m_jointRows.size())
        compactJoint();
    return true;
}

void TPLFilterRule::compactJoint() {
    std::vector<TPLJointRow> rows;
    std::vector<TPLJointSource> sources;
    auto& list = PLPortfolioList.Portfolios;
    for (int i = 0; i < list.Count(); ++i) {
        TPLPortfolio* pl = list.At(i);
        TPLJointKept& joint = pl->Joint;
        // One no longer standing on the account's kept rows is made again at its next use.
        if (!joint.usable || !pl->Kept.valid || joint.mainGeneration != pl->Kept.generation) {
            joint = {};
            continue;
        }
        rows.insert(rows.end(), m_jointRows.begin() + joint.at,
                    m_jointRows.begin() + joint.at + joint.count);
        sources.insert(sources.end(), m_jointSources.begin() + joint.at,
                       m_jointSources.begin() + joint.at + joint.count);
        joint.at = quint32(rows.size() - joint.count);
        joint.room = joint.count;
    }
    m_jointRows = std::move(rows);
    m_jointSources = std::move(sources);
    m_jointSpare = 0;
}

namespace {

// What the accepted joint rows of an account add to each engine's totals, and the account's
// market value.
struct TJointSums {
    struct Engine {
        double init = 0, unreal = 0, marginInit = 0, marginExec = 0, marginReal = 0,
               marginUnreal = 0;
        void add(const TPLPositionData* split, double rowInit, double rowUnreal, bool margin) {
            init += rowInit;
            unreal += rowUnreal;
            if (!margin)
                return;
            marginInit += split ? split->LongInitPL + split->ShortInitPL : rowInit;
            marginExec += split ? split->LongExecPL + split->ShortExecPL : 0;
            marginReal += split ? split->LongRealPL + split->ShortRealPL : 0;
            marginUnreal += split ? split->LongUnRealPL + split->ShortUnRealPL : rowUnreal;
        }
    } main, day;
    double marketValue = 0;
};

// Values the plain joint rows from `i` on (mainInitPL and dayInitPL for an accepted row whose
// average and previous close are set and which holds no short start or split ledger) and
// returns the index of the first row that is not plain in this pass (or `count`). A loop of
// its own that calls nothing, made once for each margin mode and day-trade base, so that its
// sums stay in registers: with the margin sums beside the others, or with the compiler's own
// pairing of the figures (for the stores and the sums), they take more registers than there
// are, and a sum kept in memory makes each row wait for the last row's store.
template <bool MarginMode, bool UsePrevClose>
[[gnu::optimize("no-tree-slp-vectorize")]] quint32
valuePlainRowsIn(const TPLJointRow* rows, quint32 i, quint32 count, quint64 pass,
                 TJointSums& out) {
    const TPLPassItem* const items = passItems().data();
    // No row's key: a version is never 0.
    const quint64 passKey = plainKey(pass, 0);
    if (!passKey)
        return i;
    double mainInit = out.main.init, mainUnreal = out.main.unreal;
    double dayInitSum = out.day.init, dayUnrealSum = out.day.unreal;
    double marketValue = out.marketValue;
    double mainMarginInit = out.main.marginInit, mainMarginUnreal = out.main.marginUnreal;
    double dayMarginInit = out.day.marginInit, dayMarginUnreal = out.day.marginUnreal;
    constexpr double none = 0, shortQty = 0;
    for (; i < count; ++i) {
        const TPLJointRow& r = rows[i];
        // Everything the row gives is read before its figures are written, which the compiler
        // cannot tell apart from the row.
        const TPLPassItem& f = items[r.item];
        TPLRowFigures* const mainOut = r.mainOut;
        TPLRowFigures* const dayOut = r.dayOut;
        const double q = r.qty, a = r.avgPrice, amountQty = r.amountQty;
        if (f.plainKey != (passKey | r.plainVersion))
            break;
        const double p = f.last, close = f.prevClose;
        const double cs = f.contractSize, rate = f.rate;
        const int type = f.productType;
        const double init = type == 2 ? cs * (p - a) * (q - shortQty) * rate
                                   : cs * ((p - a) * q - (p - close) * shortQty) * rate;
        const double b = UsePrevClose ? close : a;
        const double dayInit = cs * (p - b) * q * rate;
        const double unreal = init + none, dayUnreal = dayInit + none;
        mainOut->InitPL = init;
        mainOut->UnRealPL = unreal;
        dayOut->InitPL = dayInit;
        dayOut->UnRealPL = dayUnreal;
        dayOut->LongInitPL = dayInit;
        dayOut->ShortInitPL = cs * (p - b) * shortQty * -1 * rate;
        // As TJointSums::Engine::add adds a row without split ledgers: its executed and
        // realised margin figures are nothing.
        mainInit += init;
        mainUnreal += unreal;
        dayInitSum += dayInit;
        dayUnrealSum += dayUnreal;
        if constexpr (MarginMode) {
            mainMarginInit += init;
            mainMarginUnreal += unreal;
            dayMarginInit += dayInit;
            dayMarginUnreal += dayUnreal;
        }
        marketValue += TPositionDataClass::MarketValueAt(type, p, amountQty, cs) * rate;
    }
    out.main.init = mainInit;
    out.main.unreal = mainUnreal;
    out.day.init = dayInitSum;
    out.day.unreal = dayUnrealSum;
    out.marketValue = marketValue;
    if constexpr (MarginMode) {
        out.main.marginInit = mainMarginInit;
        out.main.marginUnreal = mainMarginUnreal;
        out.day.marginInit = dayMarginInit;
        out.day.marginUnreal = dayMarginUnreal;
    }
    return i;
}

quint32 valuePlainRows(const TPLJointRow* rows, quint32 i, quint32 count, quint64 pass,
                       bool usePrevClose, bool marginMode, TJointSums& out) {
    if (marginMode)
        return usePrevClose ? valuePlainRowsIn<true, true>(rows, i, count, pass, out)
                            : valuePlainRowsIn<true, false>(rows, i, count, pass, out);
    return usePrevClose ? valuePlainRowsIn<false, true>(rows, i, count, pass, out)
                        : valuePlainRowsIn<false, false>(rows, i, count, pass, out);
}

}  // namespace

TPLFilterRule::TJointValue TPLFilterRule::valueJointRow(const TPLJointRow& r,
                                                        const TPLJointSource& s,
                                                        TDayTradePLFilterRule* day, quint64 pass,
                                                        bool amounts) {
    TJointValue v;
    TPLKeptFigures* figures = s.figures;
    if (!keptHolds(figures, s.version, s.bod, pass))
        return v;
    v.held = true;
    const TItemFigures& item = figures->figures;
    TInitInputs in = keptInputs(*figures, r.qty, s.shortQty, r.avgPrice);
    if (IsUnsetPrice(in.prevClose) || s.mainSplit || in.shortQty != 0) {
        in.position = s.bod;
        in.sPrice = s.sPrice;
    }
    double mainPrice = 0, dayPrice = 0;
    if (s.hasCombined) {
        const auto priceBy = [&](TPLFilterRule* engine) {
            if (!engine->PricesAtNominal(in.productType))
                return engine->PLPriceOf(s.combined, s.bod->Symbol);
            return figures->last != 0 ? figures->last : s.combined->GetNominalPrice();
        };
        mainPrice = priceBy(this);
        dayPrice = PricesAtNominal(in.productType) && day->PricesAtNominal(in.productType)
                       ? mainPrice
                       : priceBy(day);
    }
    in.plPrice = mainPrice;
    in.marginSplit = s.mainSplit;
    constexpr double none = 0;
    v.init = mainInitPL(r.mainOut, in);
    v.unreal = v.init + none;
    in.plPrice = dayPrice;
    in.marginSplit = s.daySplit;
    v.dayInit = dayInitPL(day->UsePrevCloseBase, r.dayOut, in);
    v.dayUnreal = v.dayInit + none;
    r.mainOut->InitPL = v.init;
    r.mainOut->UnRealPL = v.unreal;
    r.dayOut->InitPL = v.dayInit;
    r.dayOut->UnRealPL = v.dayUnreal;
    if (s.mainSplit) {
        CalcUnRealPL(s.mainRow);
        v.split = s.mainRow;
    }
    if (s.daySplit) {
        CalcUnRealPL(s.dayRow);
        v.daySplit = s.dayRow;
    }
    if (amounts)
        v.marketValue =
            TPositionDataClass::MarketValueAt(
                item.productType,
                figures->last != 0 ? figures->last : s.combined->GetNominalPrice(),
                r.amountQty, item.contractSize) *
            item.rate;
    return v;
}

bool TPLFilterRule::repriceBoth(TPortfolioClass* portfolio, TDayTradePLFilterRule* day,
                                quint64 pass) {
    if (!pass)
        return false;
    TPLPortfolio* pl = plPortfolioOf(portfolio->AccountID);
    TPLPortfolio* dayPl = day->plPortfolioOf(portfolio->AccountID);
    if (!pl || !dayPl || !pl->Kept.valid || !dayPl->Kept.valid)
        return false;
    // What ran before (the lookups of an account by its text, a listener of the last one) may
    // have left the vector registers' upper halves in use, which would make every figure of
    // the account wait on the one before it.
    rt::ClearUpperVectorState();
    TPLKept& kept = pl->Kept;
    TPLKept& dayKept = dayPl->Kept;
    TPLJointKept& joint = pl->Joint;
    if (joint.mainGeneration != kept.generation || joint.dayGeneration != dayKept.generation)
        makeJoint(pl, dayPl, day);
    if (!joint.usable)
        return false;
    // The two keepings stand on the same records, so the portfolio's stamps are asked once;
    // each engine's own P&L rows and rules are its own.
    if (!keptStands(kept, pl, portfolio)) {
        kept.valid = false;
        return false;
    }
    if (dayKept.rowList != dayPl->Rows.Stamp() || dayKept.checkStatus != day->CheckSymbolStatus ||
        !sameSymbols(dayKept.excluded, day->ExcludedSymbols)) {
        dayKept.valid = false;
        return false;
    }
    if (joint.pricing != pricingOf(this, day))
        return false;
    // The margin mode is the pass's; the figures' scope is set for the rows that go the
    // checked way, which most accounts of a pass have none of.
    TFigureScope& scope = scopeFor(pass);
    const bool marginMode = scope.marginMethodMode();
    std::optional<TUseFigures> use;
    const bool usePrevClose = day->UsePrevCloseBase;
    // What the accepted rows add to each engine's totals, summed in the rows' order (as the
    // full calculation adds them) and stored once the rows are done.
    TJointSums sums;
    const TPLJointRow* rows = m_jointRows.data() + joint.at;
    const TPLJointSource* sources = m_jointSources.data() + joint.at;
    const quint64 passKey = plainKey(pass, 0);
    quint32 i = 0;
    while ((i = valuePlainRows(rows, i, joint.count, pass, usePrevClose, marginMode, sums)) <
           joint.count) {
        const TPLJointRow& r = rows[i];
        // The first row of an item in a pass finds the item's figures not yet read in it: read
        // now, a row still plain in them goes on with the plain ones.
        if (r.plainVersion && passKey && sources[i].figures->checked != pass) {
            keptFiguresOf(sources[i].bod, pass);
            if (passItems()[r.item].plainKey == (passKey | r.plainVersion))
                continue;
        }
        if (!use)
            use.emplace(this, &scope);
        const TJointValue v = valueJointRow(r, sources[i], day, pass, joint.amountsInRows);
        if (!v.held) {
            // A row whose item's figures moved leaves what is written so far to the full
            // calculations, which value every row again.
            kept.valid = dayKept.valid = false;
            return false;
        }
        if (sources[i].accepted) {
            sums.main.add(v.split, v.init, v.unreal, marginMode);
            sums.day.add(v.daySplit, v.dayInit, v.dayUnreal, marginMode);
        }
        sums.marketValue += v.marketValue;
        ++i;
    }
    // The amounts are the account's, the same for both engines.
    TPLTotals totals;
    if (joint.amountsInRows) {
        totals.buyAmount = kept.buyAmount;
        totals.sellAmount = kept.sellAmount;
        totals.marketValue = sums.marketValue;
        totals.rateMissing = kept.rateMissing;
    } else if (!keptAmounts(kept, pass, totals)) {
        kept.valid = dayKept.valid = false;
        return false;
    }
    TPLTotals dayTotals = totals;
    const auto store = [](TPLPortfolio* p, const TJointSums::Engine& sum, TPLTotals& t) {
        p->MarginInitPL = sum.marginInit;
        p->MarginExecPL = sum.marginExec;
        p->MarginRealPL = sum.marginReal;
        p->MarginUnRealPL = sum.marginUnreal;
        t.initPL = sum.init;
        t.unRealPL = sum.unreal;
    };
    store(pl, sums.main, totals);
    store(dayPl, sums.day, dayTotals);
    storeTotals(pl, totals);
    day->storeTotals(dayPl, dayTotals);
    return true;
}
