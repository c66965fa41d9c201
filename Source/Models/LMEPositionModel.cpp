/*
 * Gathers the positions of one symbol over accounts and folds them into long and short totals with
 * average prices. A view holds all accounts, calls GetPositions, passes the result to Aggregate
 * and values the record with ProfitLoss. The positions stay in the portfolio list; the model
 * itself keeps only its registration, its hold count and its listeners. Those listeners are told
 * when beginning-of-day rows change, so that they can sum again. The lme functions are separate
 * and stateless, and turn a symbol's attributes into prices, sizes and prompt dates.
 */
#include "LMEPositionModel.h"

#include "Account.h"
#include "AccountModel.h"
#include "PortfolioList.h"
#include "subItem.h"

#include <QDate>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {
std::unique_ptr<TLMEPositionModel> g_lmeModel;

bool readNumber(const TsubItem* item, int id, double& value) {
    if (!item)
        return false;
    bool ok = false;
    value = item->getValue(id).trimmed().toDouble(&ok);
    return ok && std::isfinite(value);
}
}  // namespace

TLMEPositionModel::TLMEPositionModel(TPortfolioList* portfolios) : m_portfolios(portfolios) {
    follow();
}

// Cheap to repeat: it returns at once while the registration on the current list is active.
// HoldAllAccounts and RegisterCallback call it so that a list installed after construction is
// picked up.
void TLMEPositionModel::follow() {
    TPortfolioList* list = portfolios();
    // The registration lapses with its list: one freed and another made in its place is a
    // list of its own, even at the same address.
    if (!list || (list == m_followed && m_bodHandle.isActive()))
        return;
    m_followed = list;
    m_bodHandle = list->RegisterBODPortfolioCallback(
        [this](TObjectRef, TObjectRef) { OnBODPortfolioChange(); }, this);
    // The views sum BOD rows of every account, so all of them are loaded once up front.
    list->LoadAllBODPositions(0);
}

TLMEPositionModel::~TLMEPositionModel() {
    // m_held does not own its list, so the list is called only while it is still the installed
    // one. However many holds are open, the list was asked once and is released once.
    if (m_holds > 0 && m_held && m_held == TPortfolioList::GetInstance())
        m_held->EndCalcAllAccounts();
}

void TLMEPositionModel::HoldAllAccounts() {
    follow();
    // Only the first hold reaches the list. With two views the count goes 1, 2, then 1, 0 on
    // release, and calculation ends at the last step.
    if (m_holds++ > 0)
        return;
    m_held = portfolios();
    if (m_held)
        m_held->BeginCalcAllAccounts(false);
}

void TLMEPositionModel::ReleaseAllAccounts() {
    // The test for zero comes first so that a surplus release cannot take the count below zero.
    if (m_holds == 0 || --m_holds > 0)
        return;
    // A list the model set has replaced since is not the one that was asked.
    if (m_held && m_held == portfolios())
        m_held->EndCalcAllAccounts();
    m_held = nullptr;
}

TLMEPositionModel& TLMEPositionModel::GetInstance() {
    if (!g_lmeModel)
        g_lmeModel = std::make_unique<TLMEPositionModel>();
    return *g_lmeModel;
}

void TLMEPositionModel::ResetInstance() {
    g_lmeModel.reset();
}

TPortfolioList* TLMEPositionModel::portfolios() const {
    return m_portfolios ? m_portfolios : TPortfolioList::GetInstance();
}

// The pointers in the result belong to the portfolios and are meant for immediate use. Accounts
// without a position in the symbol are left out, and user plays no part once an account is given.
TLMEAccountPositions TLMEPositionModel::GetPositions(const QString& symbol, const QString& user,
                                                     const QString& account) const {
    TLMEAccountPositions result;
    TPortfolioList* list = portfolios();
    if (!list)
        return result;
    if (account.isEmpty()) {
        // Parked records are replayed before the loop, so the positions read below include them.
        list->ReplayParkedRecords(QString(), true);
        for (int i = 0; i < list->GetCount(); ++i) {
            TPortfolioClass* portfolio = list->GetPortfolioAt(i);
            const TAccount* record = portfolio ? portfolio->GetAccount() : nullptr;
            if (!portfolio)
                continue;
            // A portfolio made before its account's details were read finds them now; one
            // whose details are not to be had still counts while no user is asked for.
            if (!record)
                if (TAccountModel* accounts = TAccountModel::GetInstance())
                    record = accounts->GetAccountInfo(portfolio->AccountID);
            if (!user.isEmpty() && (!record || record->UserID != user))
                continue;
            const QString id = record ? record->AccountID : portfolio->AccountID;
            if (id.isEmpty())
                continue;
            if (TPositionDataClass* position = portfolio->GetPosition(symbol))
                result.append({id, position});
        }
        return result;
    }
    TPortfolioClass* portfolio = list->GetPortfolio(account);
    if (!portfolio)
        return result;
    // The same replay for a single account; it has to come before GetPosition.
    list->ReplayOtherAccount(account);
    if (TPositionDataClass* position = portfolio->GetPosition(symbol))
        result.append({account, position});
    return result;
}

// Blends quantities and amounts into a running average. With 10 at 100 in the record, a BOD row of
// 5 at 98 and 5 bought for 550, the long side becomes (1000 + 490 + 550) / 20 = 102. A null
// position adds nothing, even when a BOD row is given.
void TLMEPositionModel::AddPosition(TDisplayData& data, const TPositionDataClass* position,
                                    const TPositionDataClass* bod) {
    if (!position)
        return;
    double bodLong = 0, bodLongValue = 0, bodShort = 0, bodShortValue = 0;
    if (bod) {
        // The sign of the BOD quantity picks the side: -4 at 50 adds 4 to the short side with a
        // value of 200.
        const double q = bod->Qty, p = bod->AvgPrice;
        if (q > 1e-6) {
            bodLong = q;
            bodLongValue = q * p;
        } else if (q < -1e-6) {
            bodShort = std::fabs(q);
            bodShortValue = std::fabs(q * p);
        }
    }
    const double buy = position->GetBuyQty();
    const double buyAmount = buy == 0 ? 0 : position->BuyAmount;
    // The average is worked out before LongQty grows, because it needs the old quantity as its
    // weight. The test also avoids dividing by zero. The short side below follows the same order.
    if (buy + data.LongQty + bodLong > 0)
        data.AvgLong = (data.LongQty * data.AvgLong + bodLongValue + buyAmount) /
                       (buy + data.LongQty + bodLong);
    data.LongQty += buy + bodLong;
    const double sell = position->GetSellQty();
    const double sellAmount = sell == 0 ? 0 : position->SellAmount;
    if (sell + data.ShortQty + bodShort > 0)
        data.AvgShort = (data.ShortQty * data.AvgShort + bodShortValue + sellAmount) /
                        (sell + data.ShortQty + bodShort);
    data.ShortQty += sell + bodShort;
}

void TLMEPositionModel::Aggregate(TDisplayData& data, const TLMEAccountPositions& positions) const {
    TPortfolioList* list = portfolios();
    for (const auto& [account, position] : positions) {
        TPortfolioClass* portfolio = list ? list->GetPortfolio(account) : nullptr;
        // Without a portfolio or a BOD row this stays null, and AddPosition counts today's trades
        // alone.
        const TPositionDataClass* bod =
            portfolio && position ? portfolio->GetBODPosition(position->Key) : nullptr;
        AddPosition(data, position, bod);
    }
}

double TLMEPositionModel::ProfitLoss(const TDisplayData& data, double reference,
                                     double contractSize) {
    // Long 10 at 100 and short 4 at 110, with reference 105 and size 25, give 1250 + 500 = 1750.
    return (reference - data.AvgLong) * data.LongQty * contractSize +
           (data.AvgShort - reference) * data.ShortQty * contractSize;
}

TNotifyHandle TLMEPositionModel::RegisterCallback(TChangeNotifyEvent callback, TObjectRef owner) {
    follow();
    return m_notifier.Listen(std::move(callback), owner);
}

void TLMEPositionModel::RemoveCallback(TObjectRef owner) {
    m_notifier.RemoveCallback(owner);
}

void TLMEPositionModel::OnBODPortfolioChange() {
    m_notifier.FireEvent(nullptr);
}

// ---- prompt rules ---------------------------------------------------------------------------

namespace lme {

double GetSymbolReferencePrice(const TsubItem* item) {
    double last = 0, close = 0, bid = 0, ask = 0;
    // The magnitude is tested, not the sign, so a negative last price is accepted. A missing or
    // zero one moves on to the close.
    if (readNumber(item, 3, last) && std::fabs(last) >= 1e-8)
        return last;
    if (readNumber(item, 31, close) && close != 0)
        return close;
    // Both sides are required: 100 and 102 give 101, but a bid alone gives 0.
    if (readNumber(item, 1, bid) && readNumber(item, 2, ask) && bid != 0 && ask != 0)
        return bid / 2 + ask / 2;  // halved first: the sum of two large sides is no number
    return 0;
}

double ContractSize(const TsubItem* item) {
    double size = 0;
    // The fallback of 1 leaves a product such as the one in ProfitLoss unscaled.
    return readNumber(item, 504, size) ? size : 1;
}

QString PromptDate(const QString& symbol, const QString& attr29) {
    if (!attr29.isEmpty())
        return attr29;
    if (symbol.size() <= 6)
        return {};
    // "CA260318" gives "2026/03/18". Only digits are checked, not the calendar, so "CA269999"
    // gives "2026/99/99", which PromptDay then turns into 0.
    const QString tail = symbol.right(6).trimmed();
    // Only a YYMMDD tail names a date: "CA-CASH" must not read as one.
    if (tail.size() != 6 || !std::all_of(tail.begin(), tail.end(), [](QChar c) { return c.isDigit(); }))
        return {};
    return QStringLiteral("20") + tail.left(2) + u'/' + tail.mid(2, 2) + u'/' + tail.right(2);
}

QString PromptDate(const QString& symbol, const TsubItem* item) {
    // A null item counts as a missing attribute, so the date then comes from the symbol's tail.
    return PromptDate(symbol, item ? item->getValue(29) : QString());
}

TLMEPromptType PromptType(const QString& attr1506) {
    const QString v = attr1506.trimmed();
    if (v == QLatin1String("1"))
        return TLMEPromptType::Tom;
    if (v == QLatin1String("2"))
        return TLMEPromptType::Cash;
    if (v == QLatin1String("3"))
        return TLMEPromptType::ThreeMonths;
    // An empty or unknown value lands here, and PromptLabel then shows the date.
    return TLMEPromptType::Ordinary;
}

QString PromptLabel(TLMEPromptType type, const QString& promptDate) {
    switch (type) {
    case TLMEPromptType::Tom: return QStringLiteral("Tom");
    case TLMEPromptType::Cash: return QStringLiteral("Cash");
    case TLMEPromptType::ThreeMonths: return QStringLiteral("3Months");
    case TLMEPromptType::Ordinary: break;
    }
    return promptDate;
}

bool IsThreeMonthCode(const QString& symbol) {
    return symbol.endsWith(QLatin1String("3M"), Qt::CaseInsensitive);
}

int PromptDay(const QString& promptDate) {
    const QString text = promptDate.trimmed();
    // The year must have four digits, so "3/18/2026" fails here and is read by the second pattern.
    QDate date = QDate::fromString(text, QStringLiteral("yyyy/M/d"));
    if (!date.isValid())
        date = QDate::fromString(text, QStringLiteral("M/d/yyyy"));
    if (!date.isValid())
        return 0;
    // Days since 1899-12-30, as the rest of the program counts dates.
    return int(date.toJulianDay() - QDate(1899, 12, 30).toJulianDay());
}

}  // namespace lme
