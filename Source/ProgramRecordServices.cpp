/*
 * Carries the records' requests to the program's singletons: settings, texts, price formats,
 * symbol data, selection, order actions and positions. Records such as trades call through
 * TRecordServices and need not know these classes. Singletons that come as pointers are fetched
 * anew at each call and may be missing; the answer is then null, false or empty, or the request is
 * dropped. Listeners for symbol data and selection are filed under a caller's address, one for
 * each, and the caller has to remove its own before it dies.
 */
#include "ProgramRecordServices.h"

#include "Formatter.h"
#include "GlobalSelection.h"
#include "Kx2ApplicationProfile.h"
#include "OrderActionControl.h"
#include "PortfolioList.h"
#include "PosMarginMethodMaster.h"
#include "ResourceMan.h"
#include "RiskManModel.h"
#include "SEHKManuList.h"
#include "SelectAttr.h"
#include "SpreadCollection.h"
#include "UserConfigMgr.h"
#include "subItem.h"
#include "subMgr.h"

#include "rtSysUtils.h"

namespace {
// The procedure id of every data listener the records register: one listener per key.
const QByteArray kRecordListener = QByteArrayLiteral("TProgramRecordServices::OnData");
// The same for the selection listeners.
const char kSelectListener = 0;

// Accepts null, which gives an empty result with state 0. The state is copied at this moment, so a
// caller that keeps the result does not see later changes in it; ask again for the current one.
TRecordServices::SymbolItem symbolItem(TsubItem* item) {
    TRecordServices::SymbolItem out;
    out.item = item;
    out.state = item ? item->state : 0;
    return out;
}
}  // namespace

void TProgramRecordServices::Install() {
    // Created once, so a second Install sets the same object again. It is never deleted because
    // records destroyed while the program ends, such as trades dropping their listeners, still
    // call it.
    static TProgramRecordServices* services = new TProgramRecordServices;  // lives to the end
    TRecordServices::SetInstance(services);
}

QString TProgramRecordServices::Preference(const QString& key) const {
    return TUserConfigMgr::GetInstance().GetStrValue(QStringLiteral("Preference"), key);
}

QString TProgramRecordServices::ClientApp(const QString& key) const {
    return TKx2ApplicationProfile::GetInstance().getValue(QStringLiteral("CLIENT APP"), key);
}

bool TProgramRecordServices::CalcQueueQtyByUI() const {
    return TKx2ApplicationProfile::GetInstance().CalcORDQueQtyByUI;
}

QString TProgramRecordServices::StatusString(const QString& key, const QString& group,
                                             int language) const {
    // An exchange the messages file words apart reads its own group; any other exchange
    // (a manual trade's, a newly listed market's) the common one, so that no status stays
    // in English on a Chinese desk for want of its exchange's group.
    const TResourceMan& texts = TResourceMan::GetInstance();
    const QString own = texts.GetStatusString(key, group, language);
    // An empty group means the first lookup was already the common one, so it is not repeated. The
    // result can still be empty when neither group has the key.
    return own.isEmpty() && !group.isEmpty() ? texts.GetStatusString(key, QString(), language)
                                             : own;
}

QString TProgramRecordServices::ResourceString(const QString& key, int language) const {
    return TResourceMan::GetInstance().GetResourceString(key, language);
}

QString TProgramRecordServices::BookTypeText(const QString& bookType, int language) const {
    const TResourceMan& texts = TResourceMan::GetInstance();
    return texts.BookTypeAvailable() ? texts.GetBookType(bookType, language) : QString();
}

QString TProgramRecordServices::DisplayFormat(const QString& symbol, double value, int decimals,
                                              bool blankZero) const {
    // Compares the value itself and not the formatted text: 0 gives a blank, while 0.0004 shown
    // with 2 decimals still goes to the formatter.
    if (blankZero && value == 0)
        return {};
    // Trimmed: the decimals are a most, and the blanks of the column are the grids' own.
    return rt::Trim(
        TFormatter::GetInstance().FormatSymbolPrice(symbol, decimals, value, true, -1, true));
}

bool TProgramRecordServices::GetNextPrice(const QString& tableId, int ticks, double price,
                                          double& out) const {
    return TSpreadCollection::GetInstance().GetNextPrice(tableId, ticks, price, out);
}

bool TProgramRecordServices::GetAutoConvertSym(const QString& account) const {
    return TAccountRiskManModel::IsAutoConvertSymbol(account);
}

// The name getters of a trade ask this before they look up a symbol or register a listener, as
// without a manager AddOnData would do nothing.
bool TProgramRecordServices::HasSubscriptionManager() const {
    return TsubMgr::last() != nullptr;
}

TRecordServices::SymbolItem TProgramRecordServices::SymbolOfStatic(const QString& symbol) {
    TsubMgr* manager = TsubMgr::last();
    return manager ? symbolItem(manager->SymbolOfStatic(symbol)) : SymbolItem{};
}

TRecordServices::SymbolItem TProgramRecordServices::symbolOf(const QString& symbol) {
    TsubMgr* manager = TsubMgr::last();
    return manager ? symbolItem(manager->symbolOf(symbol)) : SymbolItem{};
}

// Without a manager or an item the callback is dropped and the caller is not told, so it must not
// count on being called. A trade copes by registering again the next time its name is read.
void TProgramRecordServices::AddOnData(const QString& symbol, const void* key,
                                       std::function<void()> onData) {
    TsubMgr* manager = TsubMgr::last();
    TsubItem* item = manager ? manager->symbolOf(symbol) : nullptr;
    if (!item)
        return;
    // Removing first is what keeps repeated calls from piling up. A trade asked for its English
    // and then its Chinese name registers twice with the same key and is left with one listener.
    // Other keys on the symbol are untouched.
    item->DeleteOnData(kRecordListener, key);  // one listener per key
    item->AddOnData(kRecordListener, key, [onData = std::move(onData)](void*) { onData(); });
}

// Matches on the key, so the symbol must be the one the listener was added under. An unknown
// symbol or a missing manager leaves nothing to do.
void TProgramRecordServices::DeleteOnData(const QString& symbol, const void* key) {
    TsubMgr* manager = TsubMgr::last();
    if (TsubItem* item = manager ? manager->findItem(symbol) : nullptr)
        item->DeleteOnData(kRecordListener, key);
}

void TProgramRecordServices::SetGlobalSelection(int tag, const QString& value) {
    TGlobalSelection::GetInstance().setValue(tag, value);
}

void TProgramRecordServices::AddOnSelect(const void* owner, SelectCallback callback) {
    // Gives each owner one selection callback: a second call replaces the first. The address of
    // kSelectListener is the identifier and its value plays no part, so it has to stay a single
    // object used for both adding and deleting.
    defaultSelection.DeleteOnSelect(&kSelectListener, owner);
    defaultSelection.AddOnSelect(
        &kSelectListener,
        [callback = std::move(callback)](TAttrObject* item, int attr, bool isShowOrder) {
            callback(item, attr, isShowOrder);
        },
        owner);
}

// An owner whose callback refers to itself has to call this before it is destroyed, or the next
// selection would reach a dead object.
void TProgramRecordServices::DeleteOnSelect(const void* owner) {
    defaultSelection.DeleteOnSelect(&kSelectListener, owner);
}

// Until the main window publishes the service there is no one to send them.
void TProgramRecordServices::RejectOrder(TzubOrder* order, bool force) {
    if (TOrderActionControl* actions = TOrderActionControl::GetInstance())
        actions->RejectOrder(nullptr, order, force);
}

void TProgramRecordServices::ChangeOrdSysRef(TzubOrder* order) {
    // Like the other void requests here, this one vanishes without a sign when there is no control
    // yet; SendNewOrder alone among the order actions reports that to its caller.
    if (TOrderActionControl* actions = TOrderActionControl::GetInstance())
        actions->ChangeOrderAttr(nullptr, order);
}

void TProgramRecordServices::ChangeOrdSysRefNInstructEx(TzubOrder* order) {
    if (TOrderActionControl* actions = TOrderActionControl::GetInstance())
        actions->ChangeOrderAttrFlags(nullptr, order);
}

void TProgramRecordServices::ChangeOrdUserRef(TzubOrder* order) {
    if (TOrderActionControl* actions = TOrderActionControl::GetInstance())
        actions->SyncOrderRef(nullptr, order);
}

// The cross matching's activation of the paired sell leg is its cross-flag change.
void TProgramRecordServices::ActivateOrderNoConfirm(TzubOrder* order) {
    if (TOrderActionControl* actions = TOrderActionControl::GetInstance())
        actions->SendCrossFlagChange(nullptr, order);
}

namespace {

// A portfolio without rows counts as no list, so HasPositionList is false for it as well as for an
// unknown account. The pointer leads into the portfolio itself and is meant for use at once, not
// for keeping.
TPositionListClass* positionsOf(const QString& account) {
    TPortfolioList* list = TPortfolioList::GetInstance();
    TPortfolioClass* portfolio = list ? list->GetPortfolio(account) : nullptr;
    return portfolio && portfolio->Positions.Count() > 0 ? &portfolio->Positions : nullptr;
}

// Expects a row that is not null; both callers test it first.
void figuresOf(TPositionDataClass* row, TRecordServices::PositionFigures& out) {
    // Clears what a reused struct held before, so figures not set below do not survive from
    // another position.
    out = TRecordServices::PositionFigures();
    out.qty = row->Qty;
    out.settledQty = row->BODQty;
    out.siInQty = row->DepositQty;
    out.siOutQty = row->WithdrawQty;
    out.pendSellQty = row->GetPendingSellQty();
    out.todaySellQty = row->GetSellQty();
    out.productType = row->GetProductType();
    out.exchange = row->GetExchange();
    // Filled only when the two differ: Symbol A with StaticKey A gives an empty text, Symbol A
    // with StaticKey B gives B.
    out.convertSymbol = row->StaticKey == row->Symbol ? QString() : row->StaticKey;
}

}  // namespace

bool TProgramRecordServices::HasPositionList(const QString& account) const {
    return positionsOf(account) != nullptr;
}

bool TProgramRecordServices::Position(const QString& account, const QString& symbol,
                                      PositionFigures& out) const {
    TPositionListClass* rows = positionsOf(account);
    TPositionDataClass* row = rows ? rows->GetPositionByKey(symbol) : nullptr;
    // On false the caller's figures are left as they were, so the result has to be tested before
    // they are read.
    if (!row)
        return false;
    figuresOf(row, out);
    return true;
}

bool TProgramRecordServices::PositionByConvertSym(const QString& account, const QString& symbol,
                                                  PositionFigures& out) const {
    TPositionListClass* rows = positionsOf(account);
    TPositionDataClass* row = rows ? rows->FindPositionBySymbol(symbol) : nullptr;
    // A row whose own symbol is the one asked for is turned down, since Position covers it. Asked
    // for B, a row found with Symbol B gives false, while one found with Symbol A gives its
    // figures.
    if (!row || row->Symbol == symbol)
        return false;
    figuresOf(row, out);
    return true;
}

bool TProgramRecordServices::HasPosMarginMethodMaster() const {
    return TPosMarginMethodMaster::GetInstance() != nullptr;
}

// False means either not gross or no master at all; HasPosMarginMethodMaster tells the two apart.
bool TProgramRecordServices::IsPosGross(const QString& account, const QString& series) const {
    const TPosMarginMethodMaster* master = TPosMarginMethodMaster::GetInstance();
    return master && master->IsPosGross(account, series);
}

bool TProgramRecordServices::SendNewOrder(TzubOrder* order) {
    TOrderActionControl* service = TOrderActionControl::GetInstance();
    // False covers both a missing control and an order the control did not send.
    return service && service->SendNewOrder(nullptr, order);
}

TexchOrder* TProgramRecordServices::ManualTradeExchOrder(const QString& exchOrderNo) const {
    TZUBSEHKManuBaseList* list = TZUBSEHKManuBaseList::GetInstance();
    // Null stands for a missing list as well as for a failed lookup there. The trade's
    // isBookedTrade relies on that and takes null as not booked.
    return list ? list->getExchByTradeNum(exchOrderNo) : nullptr;
}
