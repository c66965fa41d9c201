/*
 * Builds the column catalogue of an order book and turns order fields into the captions, names and
 * amounts its rows show. One fixed table gives each column's property, caption and width, while
 * catalogue() decides from the view's flags, the allowed list and the user's entitlements which
 * keys are offered and in what order. Catalogue, default list and definitions are each built on
 * first request and then kept, so flags and lists must be set before the first getter runs. Debit
 * and credit depend on static data that may not have answered yet: the view registers one callback
 * per symbol, returns nothing for now, and is told through a virtual method when the answer
 * arrives. Colours and fonts are read from the user's configuration into public fields.
 */
#include "OrderBookBaseView.h"

#include "Account.h"
#include "AccountModel.h"
#include "FilterControl.h"
#include "StatData.h"
#include "Kx2BaseSessionModel.h"
#include "ResourceMan.h"
#include "UserConfigMgr.h"
#include "exchOrder.h"
#include "rtLanguageModule.h"
#include "rtStringList.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubOrder.h"

namespace {

// Without a session the answer is no, so entitlement-bound columns stay out of a catalogue built
// before a session exists, and the kept list does not gain them later.
bool entitled(const char* code) {
    TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    return session && session->CheckEntitlement(QString::fromLatin1(code));
}

// Configured lists may use any letter case: "order_no" admits ORDER_NO. The definition lookups are
// case-sensitive, which works because catalogue() emits its own spelling of the key and not the
// one in the list.
bool listHas(const QStringList& list, const QString& key) {
    return list.contains(key, Qt::CaseInsensitive);
}

// Key, property, caption, width factor; in the order of the catalogue table.
struct ColumnRow {
    // The key identifies the column in the catalogue, the allowed and default lists and the
    // definitions; it can differ from the caption, as in DONE_PERCENT with the caption DONE%.
    const char* key;
    const char* prop;
    // Serves both as the lookup name of the translated text and as the caption shown when there is
    // no translation.
    const char* caption;
    int width;
};

// A row here only defines a column; catalogue() must also name the key before a book offers it.
// Conversely, a key offered without a definition has an empty property and caption and width 0.
// Row order matters to the reverse lookups, where the first match wins.
const ColumnRow kColumns[] = {
    {"ORDER_NO", "ROrder_No", "ORDER_NO", 13},
    {"ACCOUNT", "RAccount", "ACCOUNT", 7},
    {"ACCOUNT_NAME", "RAccount_Name", "ACCOUNT_NAME", 10},
    {"AE_CODE", "RRunner", "AE_CODE", 7},
    {"ACKNOWLEDGE", "RACK", "ACKNOWLEDGE", 10},
    {"BB_Action", "RBB_Action", "BB_Action", 10},
    {"USER", "RUser", "USER", 5},
    {"SYMBOL", "RSymbol", "SYMBOL", 6},
    {"SIDE", "RSide", "SIDE", 4},
    {"QTY", "RQty", "QTY", 7},
    {"PRICE", "RPrice", "PRICE", 10},
    {"FILL_QTY", "RFill_Qty", "FILL_QTY", 7},
    {"FILL_PRICE", "RFill_Price", "FILL_PRICE", 10},
    {"REMAIN_QTY", "RRemain", "REMAIN_QTY", 7},
    {"QUEU_QTY", "RQueu_Qty", "QUEU_QTY", 7},
    {"STATUS", "RStatus", "STATUS", 5},
    {"PENDING_STATUS", "RReqStatus", "PENDING_STATUS", 7},
    {"AMOUNT", "RAmount", "AMOUNT", 10},
    {"BOARD_LOT", "RBoard_Lot", "BOARD_LOT", 6},
    {"BROKERID", "RBrokerID", "BROKERID", 6},
    {"SOURCE", "ROrder_Source", "SOURCE", 5},
    {"ORDER_TIME", "ROrder_Time", "ORDER_TIME", 7},
    {"EXE_TIME", "REXE_Time", "EXE_TIME", 7},
    {"LAST_MOD_TIME", "RLAST_MOD_TIME", "LAST_MOD_TIME", 7},
    {"REMARKS(S)", "RRemark", "REMARK(S)", 20},
    {"APPROVAL_ID", "RApproval_ID", "APPROVAL_ID", 7},
    {"APPROVED_LIMIT", "RAPPROVAL_LIMIT", "APPROVED_LIMIT", 10},
    {"REJECT_ID", "RReject_ID", "REJECT_ID", 7},
    {"LAST_USER", "RLast_User", "LAST_USER", 10},
    {"USER_NAME", "RUser_Name", "USER_NAME", 10},
    {"CURRENCY", "RCurrency", "CURRENCY", 10},
    {"USER_MESSAGE", "RAppReason", "USER_MESSAGE", 15},
    {"USER_REF", "RUser_Ref", "USER_REF", 10},
    {"EXCHANGE", "REXCH", "EXCHANGE", 5},
    {"REF_ID", "RRef_ID", "REF_ID", 10},
    {"HOLD_FUND", "RHeld", "HOLD_FUND", 10},
    {"INVESTOR_ID", "RInvestor_ID", "INVESTOR_ID", 10},
    {"DR", "RDebit", "DR", 10},
    {"CR", "RCredit", "CR", 10},
    {"BASKET_ID", "RBASKET_ID", "BASKET_ID", 10},
    {"WAVE_ID", "RWAVE_ID", "WAVE_ID", 10},
    {"UUID", "RUUID", "UUID", 10},
    {"CCOG_INVESTOR_ID", "RCCOGInvestor_ID", "CCOG_INVESTOR_ID", 15},
    {"CONF_USER", "RConfUser", "CONF_USER", 7},
    {"CONF_TIME", "RConfTime", "CONF_TIME", 7},
    {"DONE_PERCENT", "RDonePercent", "DONE%", 7},
    {"BCAN", "RBCAN", "BCAN", 10},
    {"CLIENTORDERID", "RClientOrderID", "CLIENT_ORDER_ID", 13},
    {"HKIDR", "RHKIDR", "HKIDR", 10},
    {"XCXL", "RCCANCEL", "XCXL", 3},
    {"CXL", "RXCANCEL", "CXL", 6},
    {"XINAC", "RCINVACTIVATE", "XINAC", 3},
    {"INAC", "RXINACTIVATE", "INAC", 4},
    {"XACT", "RCACTIVATE", "XACT", 3},
    {"ACT", "RXACTIVATE", "ACT", 4},
    {"XREVS", "RCREVS", "XREVS", 3},
    {"REVS", "RXREVS", "REVS", 4},
    {"X+1S", "RCC/R+1S", "X+1S", 3},
    {"X-1S", "RCC/R-1S", "X-1S", 3},
    {"+1S", "RXC/R+1S", "+1S", 4},
    {"-1S", "RXC/R-1S", "-1S", 4},
    {"CHANGE", "RCHANGE", "CHANGE", 6},
    {"AVAILABLE_QTY", "RAVAILABLEQTY", "AVAILABLE_QTY", 7},
    {"DEST_BROKER", "RDESTBROKER", "DEST_BROKER", 10},
    {"CLEAR_BROKER", "RCLEARBROKER", "CLEAR_BROKER", 10},
    {"LAST_ORDER_TIME", "RLASTORDERTIME", "LAST_ORDER_TIME", 7},
    {"GATEWAY", "RGATEWAY", "GATEWAY", 10},
    {"ORIGPRICE", "RORIGPRICE", "ORIGINAL_PRICE", 10},
};

}  // namespace

TOrderBookBaseView::TOrderBookBaseView(QWidget* owner, const QStringList& viewData)
    : QWidget(owner), FViewData(viewData) {
    // Read once per view; it decides whether the SYMBOL column is captioned as CONTRACT when the
    // definitions are built.
    FChangeUIA = TUserConfigMgr::GetInstance().GetBooleanValue("Preference", "ChangeUIA");
}

namespace {

// Registration and removal must use the same name together with the same view. The two names
// differ because one symbol's item can be awaited for its statistics and for its price format at
// once, and ending one wait must leave the other in place.
const QByteArray kSymbolDataProcedure = QByteArrayLiteral("TOrderBookBaseView.SymbolDataArrived");
const QByteArray kPriceFormatProcedure = QByteArrayLiteral("TOrderBookBaseView.SymbolItemArrived");

}  // namespace

TOrderBookBaseView::~TOrderBookBaseView() {
    // A freed view is never called back by the static data it waited for.
    for (auto it = FPendingSymbolItems.cbegin(); it != FPendingSymbolItems.cend(); ++it)
        it.value()->DeleteOnData(kSymbolDataProcedure, this);
    for (auto it = FPriceFormatItems.cbegin(); it != FPriceFormatItems.cend(); ++it)
        it.value()->DeleteOnData(kPriceFormatProcedure, this);
}

// ---- allowed and default columns -----------------------------------------------------

void TOrderBookBaseView::SetAllowedColumns(const QString& commaText) {
    // An empty list means no restriction, not that nothing is allowed. The list is consulted while
    // the catalogue and defaults are built, so a later change does not alter lists already built.
    FAllowedColumns = rt::splitCommaText(commaText);
    FHasAllowedColumns = !FAllowedColumns.isEmpty();
}

void TOrderBookBaseView::SetDefaultColumnNames(const QString& commaText) {
    // As with the allowed list, empty means no choice was made: every allowed column then counts
    // as a default one.
    FDefaultColumnNames = rt::splitCommaText(commaText);
    FHasDefaultColumnNames = !FDefaultColumnNames.isEmpty();
}

bool TOrderBookBaseView::IsColumnAllowed(const QString& key) const {
    return !FHasAllowedColumns || listHas(FAllowedColumns, key);
}

// Being named in the default list is not enough: a column that is not allowed is refused first, so
// the defaults cannot widen what the book may show.
bool TOrderBookBaseView::IsDefaultColumn(const QString& key) const {
    if (!IsColumnAllowed(key))
        return false;
    return !FHasDefaultColumnNames || listHas(FDefaultColumnNames, key);
}

// Produces the ordered key list for both the catalogue and the defaults; the two differ in the
// test passed as admits and in the place of AMOUNT. The order of the add() calls is the column
// order.
QStringList TOrderBookBaseView::catalogue(const std::function<bool(const QString&)>& admits,
                                          bool amountAfterPrice) {
    QStringList keys;
    auto add = [&](std::initializer_list<const char*> list) {
        for (const char* k : list)
            if (admits(QString::fromLatin1(k)))
                keys.append(QString::fromLatin1(k));
    };
    add({"ORDER_NO", "ACCOUNT", "ACCOUNT_NAME", "AE_CODE"});
    if (FAckColumns)
        add({"ACKNOWLEDGE", "BB_Action"});
    // The same twelve keys either way: the default list has AMOUNT right after PRICE, the full
    // catalogue has it after PENDING_STATUS.
    if (amountAfterPrice)
        add({"USER", "SYMBOL", "SIDE", "QTY", "PRICE", "AMOUNT", "FILL_QTY", "FILL_PRICE",
             "REMAIN_QTY", "QUEU_QTY", "STATUS", "PENDING_STATUS"});
    else
        add({"USER", "SYMBOL", "SIDE", "QTY", "PRICE", "FILL_QTY", "FILL_PRICE", "REMAIN_QTY",
             "QUEU_QTY", "STATUS", "PENDING_STATUS", "AMOUNT"});
    add({"BOARD_LOT", "BROKERID", "SOURCE", "ORDER_TIME", "EXE_TIME", "LAST_MOD_TIME"});
    // The column key is REMARKS(S) but its caption is REMARK(S), and a configured list may hold
    // either spelling. Testing both in one condition adds the column once, under the key the
    // definitions know.
    if (admits(QStringLiteral("REMARKS(S)")) || admits(QStringLiteral("REMARK(S)")))
        keys.append(QStringLiteral("REMARKS(S)"));
    add({"APPROVAL_ID", "APPROVED_LIMIT", "REJECT_ID", "LAST_USER", "USER_NAME", "CURRENCY",
         "USER_MESSAGE", "USER_REF", "EXCHANGE", "REF_ID", "HOLD_FUND", "INVESTOR_ID", "DR",
         "CR", "BASKET_ID", "WAVE_ID", "UUID", "CCOG_INVESTOR_ID", "CONF_USER", "CONF_TIME",
         "DONE_PERCENT", "BCAN", "CLIENTORDERID", "HKIDR"});
    if (FActionColumns) {
        // With action columns on, CXL comes in here as the partner of XCXL and without an
        // entitlement check.
        add({"XCXL", "CXL", "XINAC", "INAC", "XACT", "ACT"});
        if (FReverseColumns)
            add({"XREVS", "REVS"});
        add({"X+1S", "X-1S"});
    }
    add({"+1S", "-1S"});
    // Entitlement and list must both agree: an entitled user still does not get CHANGE when admits
    // refuses it.
    if (entitled("ORDChange"))
        add({"CHANGE"});
    // A book without action columns offers CXL only to users entitled to cancel. The test on
    // FActionColumns also keeps CXL from being listed twice.
    if (!FActionColumns && entitled("ORDCancel"))
        add({"CXL"});
    add({"AVAILABLE_QTY", "DEST_BROKER", "CLEAR_BROKER", "LAST_ORDER_TIME", "GATEWAY",
         "ORIGPRICE"});
    return keys;
}

void TOrderBookBaseView::BuildColumnCatalog() {
    if (FCatalogBuilt)
        return;
    // Set before the work, so a derived AdjustColumnKeys that asks for the catalogue gets the list
    // as it stands instead of starting the build again.
    FCatalogBuilt = true;
    FColumnCatalog = catalogue([this](const QString& k) { return IsColumnAllowed(k); }, false);
    // Runs last, so a derived view sees the complete list and has the final say on it. The same
    // hook is applied to the default list, so an override must cope with both.
    AdjustColumnKeys(FColumnCatalog);
}

const QStringList& TOrderBookBaseView::GetColumnCatalog() {
    BuildColumnCatalog();
    return FColumnCatalog;
}

// The list is built once, but every call also puts FColumnOrder back to the defaults, so calling
// this discards a column order set in the meantime.
const QStringList& TOrderBookBaseView::GetDefaultColumns() {
    if (!FDefaultsBuilt) {
        FDefaultsBuilt = true;
        FDefaultColumns = catalogue([this](const QString& k) { return IsDefaultColumn(k); }, true);
        if (FActionColumns) {
            // A quick pad's rows are ticked first: its tick columns come right after the order
            // number, whatever the user's default list holds.
            QStringList ticks = {"XCXL", "XINAC", "XACT"};
            if (FReverseColumns)
                ticks << QStringLiteral("XREVS");
            ticks << QStringLiteral("X+1S") << QStringLiteral("X-1S");
            // With ORDER_NO first, the ticks go in from index 1: ORDER_NO, XCXL, XINAC, XACT,
            // X+1S, X-1S, ACCOUNT and so on. If ORDER_NO is not in the list, indexOf gives -1 and
            // the ticks start at index 0.
            int at = FDefaultColumns.indexOf(QStringLiteral("ORDER_NO")) + 1;
            for (const QString& tick : std::as_const(ticks)) {
                // A tick the default list already held is taken out first, so it moves to the
                // front block instead of appearing twice.
                FDefaultColumns.removeAll(tick);
                // The user's default list is overridden for ticks, but the allowed list is not.
                // Advancing the index only on insertion keeps the remaining ticks adjacent and in
                // order.
                if (IsColumnAllowed(tick))
                    FDefaultColumns.insert(at++, tick);
            }
        }
        AdjustColumnKeys(FDefaultColumns);
    }
    // -1 when the book has no ACKNOWLEDGE column.
    FAckPosition = FDefaultColumns.indexOf(QStringLiteral("ACKNOWLEDGE"));
    FColumnOrder = FDefaultColumns;
    return FDefaultColumns;
}

// ---- definitions ---------------------------------------------------------------------

void TOrderBookBaseView::BuildColumnDefinitions() {
    if (FDefsBuilt)
        return;
    // Captions are resolved during this one pass, so a later change of the language setting does
    // not reach captions already stored. Setting the flag first also lets AddColumnDefinitions use
    // the getters without starting the build again.
    FDefsBuilt = true;
    static const QStringList ackColumns = {"ACKNOWLEDGE", "BB_Action"};
    // CXL, +1S and -1S are deliberately absent: a book without action columns can offer them too,
    // so they need a definition in either case.
    static const QStringList actionOnly = {"XCXL", "XINAC", "INAC", "XACT", "ACT", "XREVS",
                                           "REVS", "X+1S", "X-1S"};
    for (const ColumnRow& row : kColumns) {
        const QString key = QString::fromLatin1(row.key);
        if (ackColumns.contains(key) && !FAckColumns)
            continue;
        // A skipped key has no definition at all, so its property and caption read as empty and
        // the reverse lookups do not find it.
        if (actionOnly.contains(key) && !FActionColumns)
            continue;
        QString caption = BookText("Column", row.caption);
        if (FChangeUIA && key == QLatin1String("SYMBOL"))
            caption = BookText("Column", "CONTRACT");
        FColumnDefs.insert(key, {QString::fromLatin1(row.prop), caption});
        FColumnDefOrder.append(key);
        // In a book with action columns but no reverse columns, XREVS and REVS still get a
        // property and caption but no width, so GetDefaultWidth answers 0 for them.
        const bool reverse = key == QLatin1String("XREVS") || key == QLatin1String("REVS");
        if (reverse && !FReverseColumns)
            continue;
        int width = row.width;
        // CXL is the one key whose width depends on the book: 4 beside its tick column, 6 when it
        // stands alone. This replaces the width in the table.
        if (key == QLatin1String("CXL"))
            width = FActionColumns ? 4 : 6;
        FDefaultWidths.insert(key, width);
    }
    // Called after the table has been read, so a derived view can replace a standard definition as
    // well as add its own.
    AddColumnDefinitions();
}

void TOrderBookBaseView::AddColumnDefinition(const QString& key, const QString& property, const char* caption,
                                             int width) {
    // The test must come before the insert below, which would make it false for a new key as well.
    // Redefining a known key replaces its property, caption and width but keeps its place in the
    // search order.
    if (!FColumnDefs.contains(key))
        FColumnDefOrder.append(key);
    FColumnDefs.insert(key, {property, BookText("Column", caption)});
    FDefaultWidths.insert(key, width);
}

QString TOrderBookBaseView::GetColumnProperty(const QString& key) {
    BuildColumnDefinitions();
    return FColumnDefs.value(key).PropName;
}

QString TOrderBookBaseView::BookText(const char* group, const char* english) {
    // For group "Column" and english "QTY" the text asked for is "Column QTY"; an empty answer
    // gives back "QTY". The language is read on each call.
    const QString text = TResourceMan::GetInstance().GetString(
        QStringLiteral("ResourceStrings"), QLatin1String(group) + u' ' + QLatin1String(english),
        TUserConfigMgr::GetInstance().GetIntValue("Preference", "Language"));
    return text.isEmpty() ? QString::fromLatin1(english) : text;
}

QString TOrderBookBaseView::GetColumnCaption(const QString& key) {
    BuildColumnDefinitions();
    return FColumnDefs.value(key).Caption;
}

// An unknown key, or one defined without a width, gives 0.
int TOrderBookBaseView::GetDefaultWidth(const QString& key) {
    BuildColumnDefinitions();
    return FDefaultWidths.value(key, 0);
}

QString TOrderBookBaseView::FindColumnByProperty(const QString& property) {
    BuildColumnDefinitions();
    // Searches the ordered key list because a QHash iterates in no defined order; where two
    // columns share a property, the one defined first is returned.
    for (const QString& key : std::as_const(FColumnDefOrder))
        if (FColumnDefs.value(key).PropName == property)
            return key;
    return QString();
}

// Compares with the caption as displayed, so the text must be in the language the definitions were
// built in. The match is exact, and an unknown caption gives an empty key.
QString TOrderBookBaseView::FindColumnByCaption(const QString& caption) {
    BuildColumnDefinitions();
    for (const QString& key : std::as_const(FColumnDefOrder))
        if (FColumnDefs.value(key).Caption == caption)
            return key;
    return QString();
}

void TOrderBookBaseView::SetSecondarySortField(const QString& code) {
    // Clearing first means an unknown or empty code leaves no secondary field instead of the
    // previous one. Case is ignored: "o" selects ORDER_NO.
    FSecondarySortField.clear();
    const QString c = code.toUpper();
    if (c == QLatin1String("S"))
        FSecondarySortField = QStringLiteral("SYMBOL");
    else if (c == QLatin1String("O"))
        FSecondarySortField = QStringLiteral("ORDER_NO");
    else if (c == QLatin1String("R"))
        FSecondarySortField = QStringLiteral("SOURCE");
    else if (c == QLatin1String("A"))
        FSecondarySortField = QStringLiteral("ACCOUNT");
}

// Real-time sorting and drawing all nodes exclude each other. Turning sorting off brings drawing
// back only where FDrawAllNodesAllowed is set; the result tells the caller which state now holds.
bool TOrderBookBaseView::SetRealTimeSort(bool on) {
    FRealTimeSort = on;
    FDrawAllNodes = !on && FDrawAllNodesAllowed;
    return FDrawAllNodes;
}

// ---- group captions and names ---------------------------------------------------------

void TOrderBookBaseView::rememberAccount(const QString& account) {
    // Accounts are collected only when the view has asked for it through FHasSeenAccounts; each is
    // kept once, in the order first met.
    if (FHasSeenAccounts && !FSeenAccounts.contains(account))
        FSeenAccounts.append(account);
}

QString TOrderBookBaseView::GetGroupCaption(TexchOrder* order, const QString& property) {
    const QString v = FFormatter.FormatRecordField(order, property);
    // A user value of "U1" reads "User - U1 " with a trailing space, the word User being taken
    // from the language module.
    if (property == QLatin1String("RUser"))
        return rt::moduleText(QStringLiteral("User")) + QStringLiteral(" - ") + v +
               QLatin1Char(' ');
    if (property != QLatin1String("RAccount"))
        return v;
    rememberAccount(v);
    TAccountModel* model = TAccountModel::GetInstance();
    // Empty account numbers and those containing a percent sign are not looked up; they get the
    // same caption as an account the model does not know.
    TAccount* account = model && !v.isEmpty() && !v.contains(QLatin1Char('%'))
                            ? model->GetAccountInfo(v)
                            : nullptr;
    return AccountCaption(v, account);
}

// With number 1001, name ABC and telephone 555 the caption is "#1001 ABC Tel=555" followed by five
// spaces; without account data it is "#1001- No Account Info Available", subject to translation.
// The telephone part is dropped when there is none.
QString TOrderBookBaseView::AccountCaption(const QString& v, const TAccount* account) {
    if (!account)
        return QLatin1Char('#') + v + QStringLiteral("- ") +
               rt::moduleText(QStringLiteral("No Account Info Available"));
    QString caption = QLatin1Char('#') + v + QLatin1Char(' ') + account->DisplayAcctName;
    if (!account->DayPhone.isEmpty())
        caption += QStringLiteral(" Tel=") + account->DayPhone + QStringLiteral("     ");
    return caption;
}

QString TOrderBookBaseView::GetAccountName(TexchOrder* order, const QString& property) {
    if (property != QLatin1String("RAccount"))
        return QString();
    // Takes the account straight from the order, unlike the group caption, which uses the
    // formatted field; the order must not be null here. An unknown account gives an empty name,
    // with no placeholder text.
    const QString v = order->account;
    rememberAccount(v);
    TAccountModel* model = TAccountModel::GetInstance();
    TAccount* account = model && !v.isEmpty() && !v.contains(QLatin1Char('%'))
                            ? model->GetAccountInfo(v)
                            : nullptr;
    return account ? account->DisplayAcctName : QString();
}

QString TOrderBookBaseView::GetPendingText(TexchOrder* order, const QString& property) {
    // Compares the formatted text of the field, so a change in how the formatter renders it would
    // affect these matches. Values other than 5 and 3 give an empty cell.
    const QString v = FFormatter.FormatRecordField(order, property);
    if (v == QLatin1String("5"))
        return tr("Pending Canc");
    if (v == QLatin1String("3"))
        return tr("Pending Change");
    return QString();
}

// ---- statistics cells and static data ----------------------------------------------------

// The symbol's static item when it has answered; otherwise the view waits on it under the
// procedure name, once per symbol, and is called back once when it answers.
TsubItem* TOrderBookBaseView::staticItemOrWait(const QString& symbol, QHash<QString, TsubItem*>& pending,
                                               const QByteArray& procedure,
                                               void (TOrderBookBaseView::*arrived)(TsubItem*, const QString&)) {
    TsubMgr* manager = TsubMgr::last();
    TsubItem* item = manager && !symbol.isEmpty() ? manager->SymbolOfStatic(symbol, true) : nullptr;
    // No manager, an empty symbol or no item for it: nothing is registered, so no callback will
    // follow this nullptr, unlike the one returned while waiting.
    if (!item)
        return nullptr;
    if (item->state != 0)
        return item;
    // Cells ask again on each repaint, so the map limits a symbol to one registration. The map is
    // a member of the view, and the destructor uses it to withdraw whatever is still awaited.
    if (!pending.contains(symbol)) {
        pending.insert(symbol, item);
        item->AddOnData(
            procedure, this,
            [this, symbol, &pending, procedure, arrived](void* sender) {
                auto* answered = static_cast<TsubItem*>(sender);
                // One shot: the callback goes before the rows are refreshed.
                answered->DeleteOnData(procedure, this);
                pending.remove(symbol);
                (this->*arrived)(answered, symbol);
            },
            QStringLiteral("TOrderBookBaseView"));
    }
    return nullptr;
}

// Waits separately from PriceFormatItemOrWait, with its own map and name, so each wait ends in its
// own virtual method even when both concern the same symbol.
TsubItem* TOrderBookBaseView::StaticItemOrWait(const QString& symbol) {
    return staticItemOrWait(symbol, FPendingSymbolItems, kSymbolDataProcedure, &TOrderBookBaseView::SymbolDataArrived);
}

TsubItem* TOrderBookBaseView::PriceFormatItemOrWait(const QString& symbol) {
    return staticItemOrWait(symbol, FPriceFormatItems, kPriceFormatProcedure, &TOrderBookBaseView::SymbolItemArrived);
}

// The result separates "no value yet" from a real zero: value is set to 0 first and stays 0
// whenever false is returned, whether for a null order, another property or static data still
// awaited.
bool TOrderBookBaseView::statValue(TzubOrder* order, const QString& property, double& value) {
    value = 0;
    const bool debit = property == QLatin1String("RDebit");
    if (!order || (!debit && property != QLatin1String("RCredit")))
        return false;
    // The first order of a currency creates an empty slot here, which is filled just below; later
    // orders of that currency reuse the record.
    std::unique_ptr<TOrderStatData>& stat = FStatByCurrency[order->currency];
    if (!stat) {
        stat = std::make_unique<TOrderStatData>();
        // Bound once per record, so a change in it reaches the view's row refresh. The view owns
        // the record, which is why the callback can hold a plain pointer to the view.
        stat->OnUpdateEvent = [this](TOrderStatData* record) { StatDataChanged(record); };
    }
    if (!StaticItemOrWait(order->symbol))
        return false;
    // The record is shared by all orders of the currency and holds the one loaded last, so the
    // amount must be read right after loading and not kept for later.
    stat->LoadFromOrder(*order);
    value = debit ? stat->HKDDebit() : stat->HKDCredit();
    return true;
}

// Ignores the result of statValue, so a caller cannot tell a missing value from a true 0 here;
// GetStatCellText keeps that difference by showing an empty cell.
double TOrderBookBaseView::GetStatValue(TzubOrder* order, const QString& property) {
    double value = 0;
    statValue(order, property, value);
    return value;
}

QString TOrderBookBaseView::GetStatCellText(TzubOrder* order, const QString& property) {
    double value = 0;
    if (!statValue(order, property, value))
        return QString();
    return TFormatter::FormatNumber(FAmountPrecision, FHideZeroDecimals, value);
}

void TOrderBookBaseView::LoadColors() {
    const TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    const QString scheme = store.GetStrValue(QStringLiteral("Preference"), QStringLiteral("Color"));
    // Pairs each colour field with its key in the scheme; a new field needs a pair here, or this
    // method leaves it at its initial value.
    const std::pair<rt::TColor*, const char*> keys[] = {
        {&BackColor, "BackColor"},           {&TitleFontColor, "TitleFontColor"},
        {&TitleBackColor, "TitleBackColor"}, {&DataColor, "DataColor"},
        {&IDataColor, "IDataColor"},         {&ButtonBackColor, "ButtonBackColor"},
        {&ButtonFontColor, "ButtonFontColor"}, {&LabelFontColor, "LabelFontColor"},
        {&GridBackColor, "GridBackColor"},   {&coBorderColor, "coBorderColor"},
        {&coArrowColor, "coArrowColor"},     {&coVertLineColor, "coVertLineColor"},
        {&coHorzLineColor, "coHorzLineColor"}, {&coCheckTickColor, "coCheckTickColor"},
        {&coCheckBackColor, "coCheckBackColor"},
    };
    for (const auto& [target, key] : keys)
        *target = store.GetColorValue(scheme, QString::fromLatin1(key));
    // A system colour for the titles gives way to the book's own fixed colour; a scheme that
    // names none keeps the system colour rather than black titles.
    if (TitleBackColor < 0) {
        const rt::TColor fixed = store.GetColorValueDef(scheme, QStringLiteral("coOrdFixedColor"), rt::clNone);
        if (fixed != rt::clNone)
            TitleBackColor = fixed;
    }
}

void TOrderBookBaseView::LoadFonts() {
    const TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    // Fonts come from a section named by FontStyle, separate from the one named by Color, so the
    // user can change either without the other.
    const QString section = store.GetStrValue(QStringLiteral("Preference"), QStringLiteral("FontStyle"));
    TitleFont = store.GetFontValue(section, QStringLiteral("TitleFont"));
    DataFont = store.GetFontValue(section, QStringLiteral("DataFont"));
    LabelFont = store.GetFontValue(section, QStringLiteral("LabelFont"));
    ButtonFont = store.GetFontValue(section, QStringLiteral("ButtonFont"));
}
