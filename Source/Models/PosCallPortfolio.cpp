/*
 * Fills position rows for one account, an account group or one symbol, from SQL in one model class
 * and from order server replies in another, and keeps each row current with prices and currency
 * rates. A load empties the lists it replaces, builds rows through newRow, which ties a row's
 * change hook to the list it is made for, and then announces the whole list. After that, price and
 * rate events change single rows, which are announced through the same hooks and notifier. Rows
 * subscribe when their symbol is set, so the hook has to be in place before that. The SQL model
 * fills and announces within the load call, while the server model does so from its row callbacks.
 */
#include "PosCallPortfolio.h"

#include "AccountModel.h"
#include "AttrObject.h"
#include "ContractSize.h"
#include "CurrencyProcessor.h"
#include "DatabaseAccess.h"
#include "PositionDataClass.h"
#include "RecordServices.h"
#include "UserProfile.h"
#include "orderITS.h"
#include "rtCodePage.h"
#include "rtException.h"
#include "rtStringList.h"
#include "rtSysUtils.h"
#include "subItem.h"
#include "subMgr.h"

#include <QRegularExpression>

#include <cmath>
#include <exception>

namespace {

// Not owned: SetInstance stores the pointer and the model's destructor withdraws it.
TPosCallPortfolio* g_posCall = nullptr;
// Names the price registration together with the row pointer, so AddOnData and DeleteOnData must
// both use this same text.
const QByteArray kPriceProcedure = QByteArrayLiteral("TPositionCallData.OnPriceData");

// Prefers the undecoded bytes, because their code page is known here; without any, the item's own
// text is used.
QString decoded(const TsubItem& item, int id, const QByteArray& raw, int codePage) {
    return raw.isEmpty() ? item.getValue(id) : rt::decodeCodePage(raw, codePage);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// TPositionCallData

TPositionCallData::~TPositionCallData() {
    // The registered lambda holds a bare pointer to this row, so it must be removed before the row
    // goes, or the next price event would reach freed memory.
    if (PriceItem)
        PriceItem->DeleteOnData(kPriceProcedure, this);
}

// A row subscribes once. Calling this again with the same symbol does no harm, but another symbol
// would change only the text while prices kept coming from the first item.
void TPositionCallData::SetSymbol(const QString& symbol) {
    Symbol = symbol;
    Subscribe();
}

void TPositionCallData::Subscribe() {
    TsubMgr* manager = TsubMgr::last();
    // Subscribed stays false on these early exits, so a later SetSymbol or Subscribe tries again.
    if (Subscribed || !manager || Symbol.isEmpty())
        return;
    PriceItem = manager->symbolOf(Symbol, true);
    if (!PriceItem)
        return;
    // The item may already hold an image, for instance when another row uses the symbol; taking it
    // now saves waiting for the next event.
    if (PriceItem->state == 1 || PriceItem->state == 3)
        OnPriceData(PriceItem);
    PriceItem->AddOnData(
        kPriceProcedure, this, [this](void* sender) { OnPriceData(sender); },
        QStringLiteral("TPositionCallData"));
    Subscribed = true;
}

// The sender must really be a TsubItem, since the cast from void* is unchecked. An item with
// another state or a negative error code leaves the row's earlier values as they are.
void TPositionCallData::OnPriceData(void* sender) {
    const auto* item = static_cast<const TsubItem*>(sender);
    // The static image (state 3) already names the product and gives its currency and last
    // price; a row held on it until the live image comes would show empty names.
    if (!item || (item->state != 1 && item->state != 3) || item->errorCode < 0)
        return;
    // Stored first because UpdateFxRate looks the rate up by this field. With an empty currency
    // the previous FxRate stays.
    Currency = item->getValue(23);
    if (!Currency.isEmpty())
        UpdateFxRate();
    // Code page 950 is Traditional Chinese (Big5) and 936 is Simplified Chinese (GBK), so the two
    // names need different decoders.
    ChineseName = decoded(*item, 36, item->raw36, 950);
    SimplifiedName = decoded(*item, 505, item->raw505, 936);
    Name = item->getValue(21);
    ProductType = rt::StrToIntDef(item->getValue(22), 0);
    // ProductType must be set before this line, as the size depends on it. The leading :: is
    // needed because the member of the same name hides the global one.
    ContractSize = ::ContractSize::Of(ProductType, item->getValue(504));
    Price = rt::StrToFloatDef(item->getValue(3), 0);
    Status = rt::StrToIntDef(item->getValue(5), 0);
    Exchange = item->getValue(20);
    StaticKey = item->getValue(14);
    changed();
}

void TPositionCallData::UpdateFxRate() {
    TCurrencyProcessor& currencies = TCurrencyProcessor::GetInstance();
    FxRate = TCurrencyProcessor::RateOf(Currency);
    // A rate within 0.000001 of 1 changes no value worth announcing: 1.0000005 is passed over,
    // 0.92 is announced.
    if (std::fabs(FxRate - 1) > 1e-6)
        changed();
    // Runs again on each accepted price event that carries a currency, and the new handle takes
    // the place of the stored one.
    m_rateHandle = currencies.RegisterRatioCallback(
        this, [this](TCurrencyData* record) { OnCurrencyRate(record); });
}

void TPositionCallData::OnCurrencyRate(TCurrencyData* record) {
    // Records of other currencies can arrive here too; only the row's own currency may change its
    // rate.
    if (!record || record->Code != Currency)
        return;
    FxRate = record->Rate;
    changed();
}

// Returns no value when the contract size is unknown, which callers must keep apart from a true
// zero. The zero cases are tested first, so a row of type 3 with status 10 gives 0 even without a
// contract size.
std::optional<double> TPositionCallData::GetMarketValue() const {
    if (ProductType == 2 || Status == 10 || Status == 12)
        return 0;
    if (ProductType == 3 && std::fabs(ContractSize) < 1e-8)
        return std::nullopt;
    const double value =
        TPositionDataClass::MarketValueAt(ProductType, Price, CurrentLong, ContractSize);
    // A rate of zero or below counts as no rate, and the value stays in the product's currency:
    // 1000 at rate 0.92 gives 920, at rate 0 it gives 1000.
    return FxRate > 0 ? value * FxRate : value;
}

// ---------------------------------------------------------------------------------------
// TPositionCallList

TPositionCallData* TPositionCallList::Find(const QString& key) const {
    // Linear search in insertion order, so with duplicate keys the first row added is found.
    for (const auto& entry : m_rows)
        if (entry.first == key)
            return entry.second.get();
    return nullptr;
}

// Does not check for an existing key; callers that want one row per key call Find first.
TPositionCallData* TPositionCallList::Add(const QString& key,
                                          std::unique_ptr<TPositionCallData> row) {
    // Taken before the move, which leaves the unique_ptr empty. The row itself does not move, so
    // the pointer holds for as long as the row lives.
    TPositionCallData* raw = row.get();
    m_rows.emplace_back(key, std::move(row));
    return raw;
}

// ---------------------------------------------------------------------------------------
// TPosCallPortfolio

TPosCallPortfolio::TPosCallPortfolio() = default;

TPosCallPortfolio::~TPosCallPortfolio() {
    // Only the installed model withdraws itself, so destroying an older one leaves its successor
    // in place.
    if (g_posCall == this)
        g_posCall = nullptr;
}

TPosCallPortfolio* TPosCallPortfolio::GetInstance() {
    return g_posCall;
}

void TPosCallPortfolio::SetInstance(TPosCallPortfolio* model) {
    g_posCall = model;
}

// Empties these two lists without announcing it; ByAccountGroup keeps its rows.
void TPosCallPortfolio::Reset() {
    BySymbol.Clear();
    ByAccount.Clear();
}

// A missing model and a lookup that throws a standard exception both come back as nullptr, so
// callers have one failure to test.
TAccount* TPosCallPortfolio::GetAccountOf(const QString& account) {
    try {
        TAccountModel* model = TAccountModel::GetInstance();
        return model ? model->GetAccountInfo(account) : nullptr;
    } catch (const std::exception&) {
        return nullptr;
    }
}

// Members may be separated by commas or line breaks: "A1, B2\r\nC3" with user U9 gives A1, B2, C3,
// U9. Without a profile the list is empty.
QStringList TPosCallPortfolio::CallUsers() {
    QStringList users;
    if (const TUserProfile* profile = TUserProfile::GetInstance()) {
        for (const QString& member : profile->MemberText.split(
                 QRegularExpression(QStringLiteral("[\\r\\n,]")), Qt::SkipEmptyParts))
            if (!member.trimmed().isEmpty())
                users << member.trimmed();
        users << profile->UserID;
    }
    return users;
}

// The list is recognised by its address, so it must be a member of this object; one that is
// neither BySymbol nor ByAccount is treated as the group list. The hook captures this model, so a
// row must not outlive it.
std::unique_ptr<TPositionCallData> TPosCallPortfolio::newRow(TPositionCallList& list) {
    auto row = std::make_unique<TPositionCallData>();
    if (&list == &BySymbol)
        row->OnChange = [this](TPositionCallData* r) { OnSymbolRowChange(r); };
    else if (&list == &ByAccount)
        row->OnChange = [this](TPositionCallData* r) { OnAccountRowChange(r); };
    else
        row->OnChange = [this](TPositionCallData* r) { OnGroupRowChange(r); };
    return row;
}

void TPosCallPortfolio::OnSymbolRowChange(TPositionCallData* row) {
    if (OnSymbolUpdate)
        OnSymbolUpdate(row);
    // The direct hook runs before the channel's listeners, here and in the other announcements.
    m_notifier.FireChannelizedEvent(QStringLiteral(CID_POSCALLBYSYMUPDATE), row);
}

void TPosCallPortfolio::OnAccountRowChange(TPositionCallData* row) {
    if (OnAccountUpdate)
        OnAccountUpdate(row);
    m_notifier.FireChannelizedEvent(QStringLiteral(CID_POSCALLBYACCTUPDATE), row);
}

void TPosCallPortfolio::OnGroupRowChange(TPositionCallData* row) {
    if (OnGroupUpdate)
        OnGroupUpdate(row);
    m_notifier.FireChannelizedEvent(QStringLiteral(CID_POSCALLBYACCTGRPUPDATE), row);
}

// Sends a list on the channel that also carries single account rows, so a receiver must tell the
// two kinds of pointer apart.
void TPosCallPortfolio::announceAccountList(TPositionCallList& list) {
    if (OnAccountUpdate)
        OnAccountUpdate(&list);
    m_notifier.FireChannelizedEvent(QStringLiteral(CID_POSCALLBYACCTUPDATE), &list);
}

void TPosCallPortfolio::announceGroupList() {
    if (OnGroupUpdate)
        OnGroupUpdate(&ByAccountGroup);
    m_notifier.FireChannelizedEvent(QStringLiteral(CID_POSCALLBYACCTGRPUPDATE), &ByAccountGroup);
}

// ---------------------------------------------------------------------------------------
// TDBPosCallPortfolio

bool TDBPosCallPortfolio::CnyMappingOn() {
    // The mapping counts as on as soon as the preference names at least one exchange; which ones
    // does not matter here.
    return !rt::splitCommaText(
                TRecordServices::Instance().Preference(QStringLiteral("CNYAcctMapExchList")))
                .isEmpty();
}

// With suffix "-C", account 1001 becomes 1001-C. With the mapping off the account comes back
// unchanged.
QString TDBPosCallPortfolio::CnyAccountOf(const QString& account) {
    if (!CnyMappingOn())
        return account;
    return account + TRecordServices::Instance().Preference(QStringLiteral("CNYAcctSuffix"));
}

// Puts each mapped account right after its plain one. With the mapping off every account would
// appear twice, so the caller checks first.
QStringList TDBPosCallPortfolio::AddCnyAccounts(const QStringList& accounts) {
    QStringList out;
    for (const QString& account : accounts)
        out << account << CnyAccountOf(account);
    return out;
}

// Runs the statement and turns each record into a row of the list. The list is emptied first, so
// it stays empty if the database is missing. The SQL must deliver the columns read below, and
// groupKeys takes precedence over symbolKeys.
void TDBPosCallPortfolio::query(TPositionCallList& list, const QString& sql,
                                const QVariantMap& values, bool groupKeys, bool symbolKeys) {
    list.Clear();
    rt::TDatabase* database = TZubDM::GetInstance().GetDatabase(m_alias);
    if (!database)
        throw rt::Exception(QStringLiteral("database ") + m_alias + " is not available");
    const QString suffix = TRecordServices::Instance().Preference(QStringLiteral("CNYAcctSuffix"));
    rt::TQuery query(database);
    query.setSQL(sql);
    // Values are matched by parameter name, with case significant; a name absent from the map
    // binds an empty value.
    for (int i = 0; i < query.ParamCount(); ++i)
        query.Params(i).setValue(values.value(query.Params(i).Name()));
    // The BOD columns come from a LEFT JOIN and are NULL for a position without a BOD record,
    // which counts as 0.
    const auto number = [&query](const char* column) {
        const rt::TField field = query.FieldByName(QLatin1String(column));
        return field.IsNull() ? 0.0 : field.AsFloat();
    };
    for (query.Open(); !query.Eof(); query.Next()) {
        std::unique_ptr<TPositionCallData> row = newRow(list);
        QString account = query.FieldByName(QStringLiteral("Account")).AsString().trimmed();
        // Positions held under the CNY account show under the plain one.
        if (!suffix.isEmpty() && account.size() > suffix.size() && account.endsWith(suffix))
            account.chop(suffix.size());
        // With suffix "-C", 1001-C is stored as 1001, while an account that is just "-C" keeps its
        // name instead of becoming empty.
        row->Account = account;
        // Can take in a price at once, so changed() may run before the quantities are read and
        // before the row is in the list.
        row->SetSymbol(query.FieldByName(QStringLiteral("Symbol")).AsString().trimmed());
        row->UserNo = query.FieldByName(QStringLiteral("user_no")).AsString().trimmed();
        row->CurrentLong = number("CurrentLong");
        row->CurrentShort = number("CurrentShort");
        row->BODLong = number("BODLong");
        row->BODShort = number("BODShort");
        // Account 1001 with symbol 700 gives the key 1001_700, 700 or 1001. The suffix is already
        // gone, so a plain and a CNY position in one symbol share a key and stay two separate
        // rows.
        const QString key = groupKeys    ? row->Account + u'_' + row->Symbol
                            : symbolKeys ? row->Symbol
                                         : row->Account;
        list.Add(key, std::move(row));
    }
}

namespace {
// Ends in a comma because each statement goes on with its own user_no column. The aliases are the
// names that query reads.
const char* const kPositionColumns =
    "SELECT pf.Account, pf.Symbol, pf.Long_Quantity AS CurrentLong, pf.Short_Quantity AS "
    "CurrentShort, bpf.Long_Quantity AS BODLong, bpf.Short_Quantity AS BODShort, ";

// Builds placeholders and stores their values: items X and Y with prefix "a" give ":a0,:a1", with
// a0 = X and a1 = Y in the map. An empty list gives an empty string, which is no valid IN list, so
// callers handle that case themselves.
QString marks(const QStringList& items, const char* prefix, QVariantMap& values) {
    QStringList out;
    for (const QString& item : items) {
        const QString name = QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(out.size());
        out << u':' + name;
        values.insert(name, item);
    }
    return out.join(u',');
}
}  // namespace

void TDBPosCallPortfolio::LoadByAccount(const QString& account) {
    BySymbol.Clear();
    // Keyed by symbol, as the account is the same throughout. With the mapping off both parameters
    // hold the same account, and the OR then matches nothing extra.
    query(
        ByAccount,
        QLatin1String(kPositionColumns) +
            QStringLiteral("'' AS user_no FROM position_file pf LEFT JOIN bod_position_file bpf "
                           "ON pf.account = bpf.account AND pf.symbol = bpf.symbol WHERE "
                           "pf.account = :account or pf.account = :CNYAccount ORDER BY pf.Symbol "),
        {{QStringLiteral("account"), account},
         {QStringLiteral("CNYAccount"), CnyAccountOf(account)}},
        false, true);
    announceAccountList(ByAccount);
}

void TDBPosCallPortfolio::LoadByAccountGroup(const QString& accounts) {
    BySymbol.Clear();
    QStringList list;
    for (const QString& account : accounts.split(u',', Qt::SkipEmptyParts))
        if (!account.trimmed().isEmpty())
            list << account.trimmed();
    if (CnyMappingOn())
        list = AddCnyAccounts(list);
    QVariantMap values;
    // IN (NULL) matches no record, so an empty selection gives an empty list rather than a syntax
    // error.
    const QString in = list.isEmpty() ? QStringLiteral("NULL") : marks(list, "a", values);
    // One symbol can occur under several accounts, hence the combined key.
    query(ByAccountGroup,
          QLatin1String(kPositionColumns) +
              QStringLiteral("'' AS user_no FROM position_file pf LEFT JOIN bod_position_file bpf "
                             "ON pf.account = bpf.account AND pf.symbol = bpf.symbol WHERE "
                             "pf.account IN (") +
              in + QStringLiteral(") ORDER BY pf.Account, pf.Symbol"),
          values, true, false);
    announceGroupList();
}

void TDBPosCallPortfolio::LoadBySymbol(const QString& symbol) {
    ByAccount.Clear();
    // The statement names the symbol twice under different parameters, so the map needs both
    // entries.
    QVariantMap values{{QStringLiteral("Symbol"), symbol}, {QStringLiteral("Symbolx"), symbol}};
    const QStringList users = CallUsers();
    const QString in = users.isEmpty() ? QStringLiteral("NULL") : marks(users, "u", values);
    // The inner join limits the result to accounts of the listed users. With both key flags false,
    // rows are keyed by account.
    query(BySymbol,
          QLatin1String(kPositionColumns) +
              QStringLiteral("cf.user_no AS user_no FROM position_file pf LEFT JOIN "
                             "bod_position_file bpf ON pf.account = bpf.account AND pf.symbol = "
                             "bpf.symbol INNER JOIN customer_file cf ON cf.account = pf.account "
                             "WHERE cf.user_no IN (") +
              in +
              QStringLiteral(") AND (pf.symbol = :Symbol OR bpf.symbol = :Symbolx) ORDER BY "
                             "pf.Account"),
          values, false, false);
    // The by-symbol list is announced with the account lists; its rows on their own channel.
    announceAccountList(BySymbol);
}

// ---------------------------------------------------------------------------------------
// TAEPosCallPortfolio

TAEPosCallPortfolio::TAEPosCallPortfolio(orderITS* server)
    : m_server(server ? server : orderITS::GetInstance()) {
    // Without a server no callbacks are set, and the load methods only empty the lists.
    if (!m_server)
        return;
    // The server may outlive this model and still hold these callbacks. Each one tests the weak
    // pointer before it touches this; the pointer expires when m_alive is destroyed with the
    // model.
    std::weak_ptr<bool> alive = m_alive;
    m_server->OnLoadPosCallByAccount = [this, alive](TAttrObject* row, bool last) {
        if (!alive.expired())
            OnByAccountRow(row, last);
    };
    m_server->OnLoadPosCallByAccountGrp = [this, alive](TAttrObject* row, bool last) {
        if (!alive.expired())
            OnByAccountGroupRow(row, last);
    };
    m_server->OnLoadPosCallBySymbol = [this, alive](TAttrObject* row, bool last) {
        if (!alive.expired())
            OnBySymbolRow(row, last);
    };
}

TAEPosCallPortfolio::~TAEPosCallPortfolio() = default;

// Gives the inside of a quoted list: A and B become A','B, without the outer quotes. An item
// containing a quote would break that form and is left out.
QString TAEPosCallPortfolio::JoinList(const QStringList& items) {
    QStringList kept;
    for (const QString& item : items)
        if (!item.contains(u'\''))
            kept << item;
    return kept.join(QStringLiteral("','"));
}

// Overwrites rather than adds, so a repeated record replaces the earlier figures. Text that is not
// a number counts as 0.
void TAEPosCallPortfolio::readQuantities(TPositionCallData& row, const TAttrObject& attrs) {
    row.UserNo = attrs.getValue(13);
    row.CurrentLong = rt::StrToFloatDef(attrs.getValue(200), 0);
    row.CurrentShort = rt::StrToFloatDef(attrs.getValue(201), 0);
    row.BODLong = rt::StrToFloatDef(attrs.getValue(202), 0);
    row.BODShort = rt::StrToFloatDef(attrs.getValue(203), 0);
}

// Empties all three lists before asking, so that no row of the answer is lost. The rows come in
// through OnByAccountRow, and the list is announced with the last one.
void TAEPosCallPortfolio::LoadByAccount(const QString& account) {
    BySymbol.Clear();
    ByAccountGroup.Clear();
    ByAccount.Clear();
    if (m_server)
        m_server->QueryPosCallByAccount(account);
}

void TAEPosCallPortfolio::LoadByAccountGroup(const QString& accounts) {
    BySymbol.Clear();
    ByAccount.Clear();
    ByAccountGroup.Clear();
    QStringList list;
    for (const QString& account : accounts.split(u',', Qt::SkipEmptyParts))
        if (!account.trimmed().isEmpty())
            list << account.trimmed();
    // The names are trimmed beforehand because JoinList puts them between quotes exactly as they
    // are.
    if (m_server)
        m_server->QueryPosCallByAccountGrp(JoinList(list));
}

void TAEPosCallPortfolio::LoadBySymbol(const QString& symbol) {
    ByAccount.Clear();
    ByAccountGroup.Clear();
    BySymbol.Clear();
    if (m_server)
        m_server->QueryPosCallBySymbol(symbol, JoinList(CallUsers()));
}

// The final call may come without a usable row, so the announcement depends on last alone and an
// empty answer is reported too.
void TAEPosCallPortfolio::OnByAccountRow(TAttrObject* row, bool last) {
    if (row && !row->getValue(0).isEmpty()) {
        const QString symbol = row->getValue(0);
        // A symbol that is already listed is updated in place, which keeps its price subscription.
        TPositionCallData* data = ByAccount.Find(symbol);
        if (!data) {
            std::unique_ptr<TPositionCallData> fresh = newRow(ByAccount);
            fresh->SetSymbol(symbol);
            data = ByAccount.Add(symbol, std::move(fresh));
        }
        data->Account = row->getValue(10);
        readQuantities(*data, *row);
    }
    if (last)
        announceAccountList(ByAccount);
}

void TAEPosCallPortfolio::OnByAccountGroupRow(TAttrObject* row, bool last) {
    if (row && !row->getValue(0).isEmpty()) {
        // Must have the same account_symbol form as the SQL model's group keys, so that a lookup
        // works with either source.
        const QString key = row->getValue(10) + u'_' + row->getValue(0);
        TPositionCallData* data = ByAccountGroup.Find(key);
        if (!data) {
            std::unique_ptr<TPositionCallData> fresh = newRow(ByAccountGroup);
            fresh->Account = row->getValue(10);
            fresh->SetSymbol(row->getValue(0));
            data = ByAccountGroup.Add(key, std::move(fresh));
        }
        readQuantities(*data, *row);
    }
    if (last)
        announceGroupList();
}

// The symbol is fixed by the query, so the account is the key, and a record without one is
// skipped.
void TAEPosCallPortfolio::OnBySymbolRow(TAttrObject* row, bool last) {
    if (row && !row->getValue(10).isEmpty()) {
        const QString account = row->getValue(10);
        TPositionCallData* data = BySymbol.Find(account);
        if (!data) {
            std::unique_ptr<TPositionCallData> fresh = newRow(BySymbol);
            fresh->Account = account;
            data = BySymbol.Add(account, std::move(fresh));
        }
        // Also runs for a row that was found; the Subscribed flag keeps it from registering for
        // prices twice.
        data->SetSymbol(row->getValue(0));
        readQuantities(*data, *row);
    }
    if (last)
        announceAccountList(BySymbol);
}
