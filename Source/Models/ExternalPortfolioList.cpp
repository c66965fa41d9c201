#include "ExternalPortfolioList.h"

#include "AttrObject.h"
#include "orderITS.h"

#include "rtSysUtils.h"

#include <memory>

namespace {

TExternalPortfolioList*& installed() {
    static TExternalPortfolioList* list = nullptr;
    return list;
}

double numberOf(const QString& text) {
    double value = 0;
    return rt::TryStrToFloat(text.trimmed(), value) ? value : 0;
}

}  // namespace

TExternalPortfolioList::TExternalPortfolioList() {
    StopRefreshTimer();
}

TExternalPortfolioList* TExternalPortfolioList::GetInstance() {
    if (installed())
        return installed();
    // Kept to the end of the process and never destroyed: its timer and portfolios must not
    // outlive the application object in the order of static destruction.
    static TExternalPortfolioList* plain = new TExternalPortfolioList();
    return plain;
}

void TExternalPortfolioList::SetInstance(TExternalPortfolioList* list) {
    installed() = list;
}

TPortfolioClass* TExternalPortfolioList::GetPortfolio(const QString& account) const {
    return ExternalPortfolios.Get(account);
}

int TExternalPortfolioList::GetCount() const {
    return ExternalPortfolios.Count();
}

TPortfolioClass* TExternalPortfolioList::GetPortfolioAt(int index) const {
    return ExternalPortfolios.At(index);
}

TPortfolioClass* TExternalPortfolioList::AddPortfolio(const QString& account) {
    if (account.isEmpty())
        return nullptr;
    ExternalPortfolios.Remove(account);
    auto made = std::make_unique<TPortfolioClass>(true);
    made->OnChange = [this](TPortfolioClass* portfolio, TPositionDataClass*) {
        OnPortfolioChanged(portfolio);
    };
    made->SetAccount(account);
    TPortfolioClass* portfolio = ExternalPortfolios.Add(account, std::move(made));
    FireExternalPortfolioUpdate(portfolio);
    LoadExternalPositions(account);
    return portfolio;
}

void TExternalPortfolioList::SaveExternalPosition(const QString&, const QString&, double, double) {}

void TExternalPortfolioList::RemoveExternalPosition(const QString&, const QString&) {}

TNotifyHandle TExternalPortfolioList::RegisterExternalPortfolioCallback(TChangeNotifyEvent callback,
                                                                        TObjectRef key) {
    return ListenChannel(QStringLiteral(CID_EXTERNALPORTFOLIOUPDATE), std::move(callback), key);
}

void TExternalPortfolioList::FireExternalPortfolioUpdate(TPortfolioClass* portfolio) {
    FireChannelizedEvent(QStringLiteral(CID_EXTERNALPORTFOLIOUPDATE), portfolio);
}

// ---------------------------------------------------------------------------------------

TiExternalPortfolioList::TiExternalPortfolioList() {
    if (orderITS* its = orderITS::GetInstance())
        its->OnExternalPositionLoaded = [this](TAttrObject* row, bool last) {
            OnExternalPositionRow(row, last);
        };
}

TiExternalPortfolioList::~TiExternalPortfolioList() {
    if (orderITS* its = orderITS::GetInstance())
        its->OnExternalPositionLoaded = nullptr;
}

void TiExternalPortfolioList::LoadExternalPositions(const QString& account) {
    if (orderITS* its = orderITS::GetInstance())
        its->QueryPortfolioInfo(account);
}

void TiExternalPortfolioList::SaveExternalPosition(const QString& account, const QString& symbol,
                                                   double qty, double price) {
    const TPortfolioClass* portfolio = GetPortfolio(account);
    const bool isNew = !portfolio || !portfolio->GetPosition(symbol);
    if (orderITS* its = orderITS::GetInstance())
        its->UpdateExternalPosition(account, symbol, qty, price, isNew);
}

void TiExternalPortfolioList::RemoveExternalPosition(const QString& account,
                                                     const QString& symbol) {
    if (orderITS* its = orderITS::GetInstance())
        its->DeleteExternalPosition(account, symbol);
}

void TiExternalPortfolioList::OnExternalPositionRow(const TAttrObject* row, bool last) {
    if (!row)
        return;
    const QString account = row->getValue(10).trimmed();
    const QString symbol = row->getValue(0).trimmed();
    if (account.isEmpty() || symbol.isEmpty())
        return;
    TPortfolioClass* portfolio = GetPortfolio(account);
    if (!portfolio)
        portfolio = AddPortfolio(account);
    if (!portfolio)
        return;
    std::unique_ptr<TPositionDataClass> position = portfolio->Positions.Take(symbol);
    if (!position)
        position = std::make_unique<TPositionDataClass>();
    position->SetSymbol(symbol);
    position->Key = symbol;
    position->ExtQty = position->Qty = numberOf(row->getValue(4));
    position->ExtPrice = position->AvgPrice = numberOf(row->getValue(3));
    // Listed last, as the reply's order has it.
    portfolio->Positions.Add(symbol, std::move(position));
    if (last)
        FireExternalPortfolioUpdate(portfolio);
}
