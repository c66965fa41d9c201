/*
 * Specialises the customisable ticket at a few points: its rows, its submit row, the test before
 * sending, the order it builds and the source of the maximum sell figure. SubmitBtnClick checks
 * the symbol's static image and then hands over to the base, while GetOrder stamps side and repo
 * bit on the order the base assembles. The maximum sell is shown again when a symbol arrives or
 * the registered account is updated. Clone is where the account subscription is made, so a ticket
 * that is only constructed does not follow account updates.
 */
#include "Kx2RepoEntryView.h"

#include "Account.h"
#include "AccountModel.h"
#include "CPane.h"
#include "CRow.h"
#include "KX2Dialogs.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2BaseSessionModel.h"
#include "Kx2FunctionRegistry.h"
#include "MarketViewSupport.h"
#include "eButton.h"
#include "rtSysUtils.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubOrder.h"

#include <cmath>

namespace {

struct RegisterRepoEntry {
    RegisterRepoEntry() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            5, [] { return static_cast<TFrameKx2Base*>(new TKx2RepoEntryFrm); });
    }
} registerRepoEntry;

QString repoText(const char* text) {
    return MarketViewSupport::caption(text);
}

// The symbol's static image, nullptr before it arrived.
TsubItem* staticImage(const QString& symbol) {
    // A missing manager, an empty symbol and an item still in state 0 all give nullptr, so callers
    // have one value to test.
    TsubMgr* manager = TsubMgr::last();
    TsubItem* item = manager && !symbol.isEmpty() ? manager->SymbolOfStatic(symbol, true) : nullptr;
    return item && item->state != 0 ? item : nullptr;
}

}  // namespace

TKx2RepoEntryFrm::TKx2RepoEntryFrm(QWidget* owner) : TKx2CustomEntry(owner) {
    setObjectName(QStringLiteral("Kx2RepoEntryFrm"));
}

TKx2RepoEntryFrm::~TKx2RepoEntryFrm() {
    // Ends the subscription while the ticket is still whole, because its callback holds a bare
    // pointer to the ticket.
    FAccountUpdateHandle.reset();
}

int TKx2RepoEntryFrm::GetFrameMenuItemIndex() const {
    return MarketViewSupport::newCategoryStyle() ? 24 : 30;
}

QString TKx2RepoEntryFrm::GetMenuCaption() const {
    return repoText("REPO Entry");
}

bool TKx2RepoEntryFrm::GetIsVisible() const {
    TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    return TKx2ApplicationProfile::GetInstance().Mode == 0 && session &&
           session->CheckEntitlement(GetRequireEntitlement());
}

TFrameKx2Base* TKx2RepoEntryFrm::Clone() {
    // The cast needs the base to make its ticket through NewTicket, which this class overrides to
    // return its own type.
    auto* ticket = static_cast<TKx2RepoEntryFrm*>(TKx2CustomEntry::Clone());
    if (TAccountModel* accounts = TAccountModel::GetInstance())
        ticket->FAccountUpdateHandle = accounts->Listen(
            [ticket](TObjectRef e, TObjectRef) { ticket->AccountUpdate(e); }, ticket);
    return ticket;
}

void TKx2RepoEntryFrm::InitialComponent() {
    TKx2CustomEntry::InitialComponent();
    MakeActions(QStringLiteral("Repo Order Entry"), 1701, true);
    // The base's submit row stays with the ticket but is never shown.
    auto it = FRows.find(QStringLiteral("Submit"));
    // The row is moved out before its entry is erased, so it lives on in FRetiredRows and the key
    // Submit is free for the row added below.
    if (it != FRows.end()) {
        FRetiredRows.push_back(std::move(it->second));
        FRows.erase(it);
    }
    paneRepoSell = new TeButtonPane(nullptr, repoText("Sell"));
    paneRepoSell->SetPaneSize(100, paneRepoSell->height());
    paneRepoSell->SetBtnWidth(80);
    paneRepoClear = new TeButtonPane(nullptr, repoText("Clear"));
    paneRepoClear->SetPaneSize(100, paneRepoClear->height());
    paneRepoClear->SetBtnWidth(80);
    AddRow(QStringLiteral("Submit"), paneRepoSell, nullptr, paneRepoClear);
    connect(paneRepoSell->Button, &QAbstractButton::clicked, this,
            [this] { SubmitBtnClick(paneRepoSell->Button); });
    connect(paneRepoClear->Button, &QAbstractButton::clicked, this, [this] { ClearBtnClick(); });
}

// The item text is not used: the rows are fixed here and all of them start active. The five
// mandatory rows are among the eight configured ones.
void TKx2RepoEntryFrm::InitialItemList(const QString&) {
    FMandatoryItems = {"Account", "Symbol", "Price", "Qty", "Submit"};
    FConfiguredItems = {"Account", "AccountName", "Symbol", "SymbolName",
                        "Price",   "MaxSell",     "Qty",    "Submit"};
    FActiveItems = FConfiguredItems;
}

void TKx2RepoEntryFrm::ReceiveSymbol(TsubItem* item) {
    TKx2CustomEntry::ReceiveSymbol(item);
    // Runs after the base has taken the item, because the figure depends on the new symbol's rate.
    ShowMaxSellQty();
}

void TKx2RepoEntryFrm::SubmitBtnClick(QObject* sender) {
    const QString symbol = SymbolText();
    if (!symbol.isEmpty()) {
        TsubItem* image = staticImage(symbol);
        // Until the image is here the product type is unknown: the order waits rather than
        // go out as a repo sell of what may be no repo.
        if (!image) {
            KX2ShowMessage(repoText("The symbol's data has not arrived yet, please try again"));
            return;
        }
        // Field 22 must read as the number 11 once trimmed; 12, or text that is no number, ends
        // here before the base is reached.
        int type = -1;
        if (!rt::TryStrToInt(image->getValue(22).trimmed(), type) || type != 11) {
            KX2ShowMessage(repoText("Only can trade REPO product in this entry"));
            return;
        }
    }
    TKx2CustomEntry::SubmitBtnClick(sender);
}

// The quotient is returned with its fraction: a limit of 1000 gives 125 at rate 8 and 62.5 at rate
// 16. A rate closer to zero than 1e-10 gives 0 instead of a division, and a quotient below 1e-9,
// negative ones included, becomes 0 as well.
double TKx2RepoEntryFrm::RepoSellableQty(double tradingLimit, double rate) {
    if (std::abs(rate) < 1e-10)
        return 0;
    const double quotient = tradingLimit / rate;
    return quotient < 1e-9 ? 0 : quotient;
}

double TKx2RepoEntryFrm::QueryPosition(const QString& account, const QString& symbol) {
    TsubItem* image = staticImage(symbol);
    TAccountModel* accounts = TAccountModel::GetInstance();
    // With no image, no account model or no such account there is nothing to divide, and the
    // answer is 0.
    const TAccount* record = image && accounts ? accounts->GetAccountInfo(account) : nullptr;
    if (!record)
        return 0;
    double rate = 0;
    rt::TryStrToFloat(image->getValue(2034).trimmed(), rate);
    // A rate that is not finite is replaced by 0, which RepoSellableQty answers with 0.
    return RepoSellableQty(record->TradeLimit, std::isfinite(rate) ? rate : 0);
}

std::unique_ptr<TzubOrder> TKx2RepoEntryFrm::GetOrder() {
    std::unique_ptr<TzubOrder> order = TKx2CustomEntry::GetOrder();
    // Set after the base has filled the order, so this side replaces the base's. The repo bit is
    // or-ed in and leaves the other bits of flags2 alone.
    order->side = 1;
    order->flags2 |= RepoFlag;
    return order;
}

void TKx2RepoEntryFrm::AccountUpdate(TObjectRef object) {
    const TAccount* account = object.as<TAccount>();
    if (account && account->AccountID == FRegisteredAccount)
        ShowMaxSellQty();
}
