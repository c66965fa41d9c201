/*
 * Keeps the trading accounts and what hangs off them, and turns feed attributes into account
 * figures. UpdateField finds a tag number in compile-time tables and writes the matching member of
 * an account or of one of its currency rows, under rules picked by the profile switches read in
 * the constructor. UpdateAccountTotalInfo then rebuilds the synthetic GROUP and TOTAL rows, also
 * when a currency rate moves, and CalcNCOMAcctTotalInfo does the like for a "Master_" aggregate
 * over its sub-accounts. Accounts owns the records; user lists, master lists and groups point into
 * it. The free functions near the end read figures back through the same tables.
 */
#include "AccountModel.h"

#include "AttrObject.h"
#include "CurrencyProcessor.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2BaseSessionModel.h"
#include "Kx2EventMgr.h"
#include "RecordServices.h"
#include "RiskManModel.h"
#include "UserConfigMgr.h"
#include "zubOrder.h"
#include "zubOrderBaseModel.h"
#include "rtCodePage.h"
#include "rtIniFile.h"
#include "rtSysUtils.h"
#include "zubLog.h"

#include <QDir>

#include <array>

namespace {

// The installed model, set by SetInstance and not owned here. It is null until one is installed
// and again after that model dies, so users of GetInstance test it first.
TAccountModel* g_accountModel = nullptr;

const QString kClientApp = QStringLiteral("CLIENT APP");

using AccountAmount = double TAccount::*;
using RowAmount = double TMultiCurrencyData::*;

// How a numeric tag lands in an account: plain store, or one of the rules of the table.
enum class Rule {
    Plain,
    // Old and New name two sets of limit tags that write the same members; NewLimitCode picks the
    // set, so 155, 156, 185 and 186 are dropped while it is on and 471 to 474 while it is off. The
    // trade limit and cash rules also have to pass CheckDBMode.
    TradeLimitOld,
    CashOld,
    OldOnly,
    NewOnly,
    TradeLimitNew,
    CashNew,
    // From here on the rules do not gate a tag but change how its number is stored: through a
    // setter, into two members, with a floor, or as a flag.
    BodLot,
    ForthCome,
    Both449,
    Withdrawable,
    Market,
    Attr410,
    Attr1203
};

// One line of the account table. A null field marks a tag whose member is a bool and cannot be
// addressed as a double (410 and 1203); its rule must then do the store itself, because the
// default branch of UpdateField goes through the field pointer.
struct AccountTag {
    int tag;
    AccountAmount field;
    Rule rule;
};

// Two tags may share a member: 185 and 471 both land in BodTradeLimit, and their opposite rules
// let just one of them through for a given NewLimitCode. The order of the lines shows outside,
// since AccountItemFiguresOf hands out the amounts in table order.
constexpr AccountTag kAccountTags[] = {
    {155, &TAccount::TradeLimit, Rule::TradeLimitOld},
    {156, &TAccount::CashBalance, Rule::CashOld},
    {185, &TAccount::BodTradeLimit, Rule::OldOnly},
    {186, &TAccount::BodCashBalance, Rule::OldOnly},
    {471, &TAccount::BodTradeLimit, Rule::NewOnly},
    {472, &TAccount::TradeLimit, Rule::TradeLimitNew},
    {473, &TAccount::BodCashBalance, Rule::NewOnly},
    {474, &TAccount::CashBalance, Rule::CashNew},
    {194, &TAccount::LotLimit, Rule::Plain},
    {195, &TAccount::BodLotLimit, Rule::BodLot},
    {196, &TAccount::ForthComeLimit, Rule::ForthCome},
    {211, &TAccount::Attr211, Rule::Plain},
    {410, nullptr, Rule::Attr410},
    {431, &TAccount::DailyTradeLimit, Rule::Plain},
    {432, &TAccount::BodDailyTradeLimit, Rule::Plain},
    {443, &TAccount::Attr443, Rule::Plain},
    {444, &TAccount::Attr444, Rule::Plain},
    {445, &TAccount::CutLoss, Rule::Plain},
    {446, &TAccount::Attr446, Rule::Plain},
    {449, &TAccount::Attr449, Rule::Both449},
    {450, &TAccount::Attr450, Rule::Plain},
    {467, &TAccount::BodWebTradeLimit, Rule::Plain},
    {468, &TAccount::WebTradeLimit, Rule::Plain},
    {469, &TAccount::Attr469, Rule::Plain},
    {498, &TAccount::Attr498, Rule::Plain},
    {503, &TAccount::Attr503, Rule::Plain},
    {604, &TAccount::RequiredMargin, Rule::Plain},
    {606, &TAccount::MaintenanceMargin, Rule::Plain},
    {607, &TAccount::PL, Rule::Plain},
    {613, &TAccount::Attr613, Rule::Plain},
    {615, &TAccount::Attr615, Rule::Plain},
    {616, &TAccount::Attr616, Rule::Plain},
    {626, &TAccount::Attr626, Rule::Plain},
    {700, &TAccount::WithdrawableCashBal, Rule::Withdrawable},
    {894, &TAccount::Attr894, Rule::Plain},
    {895, &TAccount::Attr895, Rule::Plain},
    {899, &TAccount::Attr899, Rule::Plain},
    {980, &TAccount::Attr980, Rule::Plain},
    {981, &TAccount::Attr981, Rule::Plain},
    {990, &TAccount::Attr990, Rule::Plain},
    {991, &TAccount::Attr991, Rule::Plain},
    {996, &TAccount::MarginCall, Rule::Plain},
    {997, &TAccount::Attr997, Rule::Plain},
    {998, &TAccount::MarketValue, Rule::Market},
    {999, &TAccount::Attr999, Rule::Plain},
    {1106, &TAccount::Attr1106, Rule::Plain},
    {1120, &TAccount::InterestAccrual, Rule::Plain},
    {1202, &TAccount::Attr1202, Rule::Plain},
    {1203, nullptr, Rule::Attr1203},
    {1204, &TAccount::Attr1204, Rule::Plain},
    {1205, &TAccount::Attr1205, Rule::Plain},
    {1502, &TAccount::TotalCharges, Rule::Plain},
    {1503, &TAccount::NetEquity, Rule::Plain},
};

// A currency row has no rule per tag: a listed tag is stored without the NewLimitCode and
// CheckDBMode tests that accounts go through. Tags 471 to 474 are not listed, so rows ignore them.
struct RowTag {
    int tag;
    RowAmount field;
};

// 156 and 998 go through the setters, 449 fills both copies; see UpdateField.
constexpr RowTag kRowTags[] = {
    {155, &TMultiCurrencyData::TradeLimit},
    {156, &TMultiCurrencyData::CashBalance},
    {185, &TMultiCurrencyData::BodTradeLimit},
    {186, &TMultiCurrencyData::BodCashBalance},
    {194, &TMultiCurrencyData::LotLimit},
    {195, &TMultiCurrencyData::BodLotLimit},
    {196, &TMultiCurrencyData::ForthComeLimit},
    {431, &TMultiCurrencyData::DailyTradeLimit},
    {432, &TMultiCurrencyData::BodDailyTradeLimit},
    {443, &TMultiCurrencyData::Attr443},
    {444, &TMultiCurrencyData::Attr444},
    {445, &TMultiCurrencyData::CutLoss},
    {446, &TMultiCurrencyData::Attr446},
    {449, &TMultiCurrencyData::Attr449},
    {450, &TMultiCurrencyData::Attr450},
    {467, &TMultiCurrencyData::BodWebTradeLimit},
    {468, &TMultiCurrencyData::WebTradeLimit},
    {469, &TMultiCurrencyData::Attr469},
    {503, &TMultiCurrencyData::Attr503},
    {604, &TMultiCurrencyData::RequiredMargin},
    {606, &TMultiCurrencyData::MaintenanceMargin},
    {607, &TMultiCurrencyData::PL},
    {613, &TMultiCurrencyData::Attr613},
    {626, &TMultiCurrencyData::Attr626},
    {700, &TMultiCurrencyData::WithdrawableCashBal},
    {894, &TMultiCurrencyData::Attr894},
    {895, &TMultiCurrencyData::Attr895},
    {899, &TMultiCurrencyData::Attr899},
    {980, &TMultiCurrencyData::Attr980},
    {981, &TMultiCurrencyData::Attr981},
    {990, &TMultiCurrencyData::Attr990},
    {991, &TMultiCurrencyData::Attr991},
    {996, &TMultiCurrencyData::MarginCall},
    {997, &TMultiCurrencyData::Attr997},
    {998, &TMultiCurrencyData::MarketValue},
    {999, &TMultiCurrencyData::Attr999},
    {1120, &TMultiCurrencyData::InterestAccrual},
    {1205, &TMultiCurrencyData::Attr1205},
    {1502, &TMultiCurrencyData::TotalCharges},
    {1503, &TMultiCurrencyData::NetEquity},
};

// The entry of a tag in its table by the tag's number: a feed line carries some forty
// numeric attributes, each looked up on every account update.
constexpr int kNoEntry = 0xFF;
// Sizes both index arrays and bounds the lookup, so it must be at least the largest tag in either
// table. Whoever adds a tag above 1503 has to raise it too, or the index no longer compiles.
constexpr int kHighestTag = 1503;

// Turns a table around: slot = tag, content = position in the table. Tag 155 is the first line of
// both tables, so slot 155 holds 0, while slot 157, which no line uses, keeps the empty mark 0xFF.
template <typename Entry, size_t N>
constexpr std::array<quint8, kHighestTag + 1> entryIndex(const Entry (&table)[N]) {
    // Positions are stored in one byte and 0xFF means empty, so a table can hold at most 254
    // lines; a larger one stops the build here.
    static_assert(N < kNoEntry);
    std::array<quint8, kHighestTag + 1> index{};
    index.fill(quint8(kNoEntry));
    // Should a tag stand in a table twice, the later line takes the slot and the earlier one is no
    // longer found by number.
    for (size_t i = 0; i < N; ++i)
        index[size_t(table[i].tag)] = quint8(i);  // beyond kHighestTag: not a constant
    return index;
}

constexpr auto kAccountTagIndex = entryIndex(kAccountTags);
constexpr auto kRowTagIndex = entryIndex(kRowTags);

// Finds a tag's line in constant time, or nullptr for a tag the table does not list. The index
// must be the one built from the same table, since it holds nothing but positions.
template <typename Entry, size_t N>
const Entry* entryOf(const Entry (&table)[N], const std::array<quint8, kHighestTag + 1>& index,
                     int tag) {
    // The range test comes first because the tag comes from feed text and may be negative or far
    // beyond the array.
    if (tag < 0 || tag > kHighestTag || index[size_t(tag)] == kNoEntry)
        return nullptr;
    return &table[index[size_t(tag)]];
}

// The account-level figures that the GROUP row takes over (Attr469 comes from BankBalance,
// cash and market value through the setters, SuspStock separately).
struct GroupPair {
    RowAmount row;
    AccountAmount account;
};
// A row member that is not listed here, such as BodLotLimit or ForthComeLimit, is not taken from
// the account: the GROUP row keeps the value it has, and TOTAL then copies that one.
constexpr GroupPair kGroupPairs[] = {
    {&TMultiCurrencyData::PL, &TAccount::PL},
    {&TMultiCurrencyData::Attr446, &TAccount::Attr446},
    {&TMultiCurrencyData::MarginCall, &TAccount::MarginCall},
    {&TMultiCurrencyData::BodTradeLimit, &TAccount::BodTradeLimit},
    {&TMultiCurrencyData::TradeLimit, &TAccount::TradeLimit},
    {&TMultiCurrencyData::BodWebTradeLimit, &TAccount::BodWebTradeLimit},
    {&TMultiCurrencyData::WebTradeLimit, &TAccount::WebTradeLimit},
    {&TMultiCurrencyData::BodCashBalance, &TAccount::BodCashBalance},
    {&TMultiCurrencyData::Attr997, &TAccount::Attr997},
    {&TMultiCurrencyData::Attr991, &TAccount::Attr991},
    {&TMultiCurrencyData::Attr990, &TAccount::Attr990},
    {&TMultiCurrencyData::Attr443, &TAccount::Attr443},
    {&TMultiCurrencyData::Attr444, &TAccount::Attr444},
    {&TMultiCurrencyData::Attr503, &TAccount::Attr503},
    {&TMultiCurrencyData::Attr626, &TAccount::Attr626},
    {&TMultiCurrencyData::Attr469, &TAccount::BankBalance},
    {&TMultiCurrencyData::WithdrawableCashBal, &TAccount::WithdrawableCashBal},
    {&TMultiCurrencyData::RequiredMargin, &TAccount::RequiredMargin},
    {&TMultiCurrencyData::MaintenanceMargin, &TAccount::MaintenanceMargin},
    {&TMultiCurrencyData::Attr613, &TAccount::Attr613},
    {&TMultiCurrencyData::Attr895, &TAccount::Attr895},
    {&TMultiCurrencyData::Attr894, &TAccount::Attr894},
    {&TMultiCurrencyData::HoldAmount, &TAccount::HoldAmount},
    {&TMultiCurrencyData::Attr450, &TAccount::Attr450},
    {&TMultiCurrencyData::Attr899, &TAccount::Attr899},
    {&TMultiCurrencyData::NetEquity, &TAccount::NetEquity},
    {&TMultiCurrencyData::CutLoss, &TAccount::CutLoss},
    {&TMultiCurrencyData::LotLimit, &TAccount::LotLimit},
    {&TMultiCurrencyData::BodDailyTradeLimit, &TAccount::BodDailyTradeLimit},
    {&TMultiCurrencyData::DailyTradeLimit, &TAccount::DailyTradeLimit},
    {&TMultiCurrencyData::TotalCharges, &TAccount::TotalCharges},
    {&TMultiCurrencyData::InterestAccrual, &TAccount::InterestAccrual},
    {&TMultiCurrencyData::Attr999, &TAccount::Attr999},
    {&TMultiCurrencyData::Attr980, &TAccount::Attr980},
    {&TMultiCurrencyData::Attr981, &TAccount::Attr981},
    {&TMultiCurrencyData::Attr449Sum, &TAccount::Attr449Sum},
};

// Available-balance figures every row adds into TOTAL, and ordinary rows into GROUP.
constexpr RowAmount kAvailableFigures[] = {
    &TMultiCurrencyData::AvailableBalance, &TMultiCurrencyData::GrossTradeLimit,
    &TMultiCurrencyData::CustomBalance, &TMultiCurrencyData::CreditInterest,
    &TMultiCurrencyData::DebitInterest};

// What an unconverted row adds into TOTAL besides the available-balance figures, in order;
// nullptr marks where cash balance and market value go through the setters.
constexpr RowAmount kUnconvertedFigures[] = {&TMultiCurrencyData::PL,
                                             &TMultiCurrencyData::Attr446,
                                             &TMultiCurrencyData::MarginCall,
                                             &TMultiCurrencyData::BodTradeLimit,
                                             &TMultiCurrencyData::TradeLimit,
                                             &TMultiCurrencyData::BodWebTradeLimit,
                                             &TMultiCurrencyData::WebTradeLimit,
                                             &TMultiCurrencyData::BodCashBalance,
                                             nullptr,
                                             &TMultiCurrencyData::Attr997,
                                             nullptr,
                                             &TMultiCurrencyData::Attr991,
                                             &TMultiCurrencyData::Attr990,
                                             &TMultiCurrencyData::Attr443,
                                             &TMultiCurrencyData::Attr444,
                                             &TMultiCurrencyData::Attr503,
                                             &TMultiCurrencyData::Attr626,
                                             &TMultiCurrencyData::Attr469,
                                             &TMultiCurrencyData::WithdrawableCashBal,
                                             &TMultiCurrencyData::RequiredMargin,
                                             &TMultiCurrencyData::MaintenanceMargin,
                                             &TMultiCurrencyData::Attr613,
                                             &TMultiCurrencyData::Attr895,
                                             &TMultiCurrencyData::Attr894,
                                             &TMultiCurrencyData::HoldAmount,
                                             &TMultiCurrencyData::Attr450,
                                             &TMultiCurrencyData::Attr899,
                                             &TMultiCurrencyData::NetEquity,
                                             &TMultiCurrencyData::CutLoss,
                                             &TMultiCurrencyData::ForthComeLimit,
                                             &TMultiCurrencyData::BodLotLimit,
                                             &TMultiCurrencyData::LotLimit,
                                             &TMultiCurrencyData::BodDailyTradeLimit,
                                             &TMultiCurrencyData::DailyTradeLimit,
                                             &TMultiCurrencyData::TotalCharges,
                                             &TMultiCurrencyData::InterestAccrual,
                                             &TMultiCurrencyData::RatioBase,
                                             &TMultiCurrencyData::FloatingRatio,
                                             &TMultiCurrencyData::Attr999,
                                             &TMultiCurrencyData::Attr449Sum};

// The synthetic rows sit in the same CurrencyList as the real currencies, so a loop that adds up
// rows has to leave them out or it would count the same money twice.
bool isGroupOrTotal(const QString& currency) {
    return currency == QLatin1String("GROUP") || currency == QLatin1String("TOTAL");
}

// The factor that brings an amount of this currency into the base currency; amounts are multiplied
// by it.
double rateOf(const QString& currency) {
    return TCurrencyProcessor::RateOf(currency);
}

// The three texts go into a single arg call, so a feed value that happens to contain "%3" is
// printed as it came and is not taken for a placeholder.
void logInvalid(const char* prefix, const QString& value, const QString& tag) {
    zubLogMsg(QStringLiteral("%1: Invalid value[%2] in attribute [%3]")
                  .arg(QLatin1String(prefix), value, tag),
              zubLogInfo);
}

QString clientApp(const QString& key) {
    return TKx2ApplicationProfile::GetInstance().getValue(kClientApp, key);
}

bool clientAppOn(const QString& key) {
    return IsSwitchOn(clientApp(key));
}

// The bit is given as a mask, not as a position, and the other bits keep their state: with a
// status of 3, clearing 2 leaves 1, and setting it again gives 3.
void setOrClearBit(TAccount& account, int bit, bool on) {
    const int bits = account.GetAcctStatus();
    account.SetAcctStatus(on ? (bits | bit) : (bits & ~bit));
}

}  // namespace

// Replaces the leading code of an account id by the prefix of the first row that fits, so a longer
// code has to stand before a shorter one it begins with. With rows ("12", "X") and ("123", "Y"),
// the id "12345" becomes "X345" and the second row is not reached. Empty codes are passed over
// because every text starts with an empty one. An id that fits no row comes back unchanged.
QString ApplyAccountPrefixTable(const TAccountPrefixTable& rows, const QString& accountId) {
    for (const auto& [code, prefix] : rows)
        if (!code.isEmpty() && accountId.startsWith(code))
            return prefix + accountId.mid(code.size());
    return accountId;
}

// The switches are read before the rate callback is registered, so a rate that comes in finds the
// model already configured.
TAccountModel::TAccountModel() {
    readClientApp();
    // The callback captures this, so the registration held by m_rateHandle must not outlive the
    // model.
    m_rateHandle =
        TCurrencyProcessor::GetInstance().RegisterRatioCallback(this, [this](TCurrencyData* rate) {
            if (rate)
                followRate(rate->Code);
        });
}

// Rebuilds the totals of the accounts touched by a moved rate. GROUP and TOTAL hold converted
// amounts, so they go stale when a rate changes although no account figure did. Accounts without a
// row in that currency are skipped, as the rate has no part in their sums.
void TAccountModel::followRate(const QString& currency) {
    if (!IsMultiCurrencyMode() || currency.isEmpty())
        return;
    for (int i = 0; i < Accounts.Count(); ++i) {
        TAccount* account = Accounts.At(i);
        const TMultiCurrencyData* row = account->CurrencyList.Get(currency);
        // A currency code that reads GROUP or TOTAL would find a synthetic row, which has no rate
        // of its own.
        if (!row || isGroupOrTotal(row->Currency))
            continue;
        // Quietly: the views that convert follow the rate themselves and read the row then.
        UpdateAccountTotalInfo(account->AccountID);
    }
}

TAccountModel::~TAccountModel() {
    // Another model may have been installed since; its pointer must then stay.
    if (g_accountModel == this)
        g_accountModel = nullptr;
    // Groups, user lists and notices refer to accounts; they go before the accounts.
    AccountGroups.Clear();
    UserAccounts.Clear();
    MasterSubAccounts.reset();
    NewOpenAccounts.Clear();
    ReloadAccounts.Clear();
    Accounts.Clear();
}

TAccountModel* TAccountModel::GetInstance() {
    return g_accountModel;
}

void TAccountModel::SetInstance(TAccountModel* model) {
    g_accountModel = model;
}

bool TAccountModel::IsMultiCurrencyMode() {
    return TUserConfigMgr::GetInstance().IsMultiCurrency();
}

// Reads the profile switches into members. OnlineAppIDs is appended to and not reset, so the
// function is meant to run once, from the constructor.
void TAccountModel::readClientApp() {
    int initial = 0;
    // A missing or unreadable number gives 0, whatever the failed conversion may have left in the
    // variable.
    InitialAcctModel =
        rt::TryStrToInt(clientApp(QStringLiteral("InitialAcctModel")).trimmed(), initial) ? initial
                                                                                          : 0;
    ShowMultiCurrInAS = clientAppOn(QStringLiteral("ShowMultiCurrInAS"));
    NewLimitCode = clientAppOn(QStringLiteral("NewLimitCode"));
    // An AcctMode of "Qux", in any letter case, turns the new limit tags on even where their own
    // switch is off. The test therefore has to follow the read of that switch, which would
    // otherwise overwrite it.
    if (clientApp(QStringLiteral("AcctMode")).compare(QLatin1String("Qux"), Qt::CaseInsensitive) ==
        0)
        NewLimitCode = true;
    AccountSearch = clientAppOn(QStringLiteral("AccountSearch"));
    PVAllowAggregatedSubAcct = clientAppOn(QStringLiteral("PVAllowAggregatedSubAcct"));

    QStringList fields;
    for (const QString& raw : clientApp(QStringLiteral("FieldClientID")).split(u',')) {
        const QString entry = raw.trimmed();
        if (entry.isEmpty())
            continue;
        // Single digits are padded to two places: "5" becomes "field05" and "12" becomes
        // "field12", while "Name" or "-1" stays as it is.
        int n = 0;
        // Entries are field numbers; anything else is kept as given.
        if (rt::TryStrToInt(entry, n) && n >= 0)
            fields << (entry.length() == 1 ? QStringLiteral("field0%1").arg(entry)
                                           : QStringLiteral("field%1").arg(entry));
        else
            fields << entry;
    }
    ClientIDFields = fields.join(u'\n');

    SupportMultiLang = TNameDecoding::Get().SupportMultiLang;
    CodePage = TNameDecoding::Get().CodePage;

    for (const QString& raw : clientApp(QStringLiteral("OnlineAppIDList")).split(u',')) {
        const QString id = raw.trimmed();
        if (!id.isEmpty())
            OnlineAppIDs << id;
    }
    // ACCOUNTSYSTEM belongs to the list whatever the profile says; the test keeps it from being
    // listed twice when the profile names it in the same spelling.
    if (!OnlineAppIDs.contains(QLatin1String("ACCOUNTSYSTEM")))
        OnlineAppIDs << QStringLiteral("ACCOUNTSYSTEM");
    SetStaffAcct(clientAppOn(QStringLiteral("isStaffAccountWarning")));
    PreLoadAcctID = clientAppOn(QStringLiteral("PreLoadAcctID"));
    ShowBankAcct = TKx2ApplicationProfile::GetInstance().getBoolValue(
        kClientApp, QStringLiteral("ShowBankAcct"));
}

// --- non-virtual operations ---

bool TAccountModel::SetNeedAggregated(bool on) {
    // Counts the callers that need aggregation, so one of them leaving does not switch it off for
    // the rest: after two calls with true, the first false leaves the flag on and the second
    // clears it. A false at count 0 is ignored; a negative count would swallow the next true.
    if (on)
        ++AggregatedCount;
    else if (AggregatedCount > 0)
        --AggregatedCount;
    NeedAggregated = AggregatedCount > 0;
    return NeedAggregated;
}

// Sets the mark alone and loads no rows. A null account is accepted, which lets the overload by id
// pass on the result of a failed lookup.
void TAccountModel::SetAcctLoadMultiCurFlagByAcct(TAccount* account) {
    if (account)
        account->LoadFlags |= lfCurrencyLoaded;
}

void TAccountModel::SetAcctLoadMultiCurFlagByAcct(const QString& accountId) {
    SetAcctLoadMultiCurFlagByAcct(Accounts.Get(accountId));
}

// The list is comma text; blanks around a name are dropped, and users without accounts in the
// model are skipped.
void TAccountModel::SetAcctLoadMultiCurFlagByUser(const QString& userList) {
    for (const QString& user : userList.split(u',', Qt::SkipEmptyParts)) {
        if (TRefList<TAccount>* accounts = UserAccounts.Get(user.trimmed()))
            for (int i = 0; i < accounts->Count(); ++i)
                SetAcctLoadMultiCurFlagByAcct(accounts->At(i));
    }
}

TCustomAccountInfo* TAccountModel::GetCustomAccountInfo(const QString& accountId) const {
    return CustomAccountInfos.Get(accountId);
}

// Attribute 10 carries the account id and 200 the new value, the same layout as the BCAN messages.
// For an unknown account nothing is stored and no event goes out.
void TAccountModel::AccountInvestorIDUpdate(const TAttrObject* item) {
    if (!item)
        return;
    if (TAccount* account = GetAccountInfo(item->getValue(10))) {
        account->CCOGInvestorID = item->getValue(200);
        FireChannelizedEvent(QStringLiteral(CID_ACCOUNT_InvestorID_UPDATE), account);
    }
}

// Makes the account's entry on first use, then replaces the list in sorted form or appends to it.
// Appending joins the texts with no separator and no sorting, so any comma has to come with the
// pieces: "3,1," followed by "2" gives "3,1,2", and the caller sorts once the last piece is in.
void TAccountModel::storeBCAN(TKeyedList<TBCANInfo>& list, const QString& accountId,
                              const QString& ids, bool append) {
    TBCANInfo* info = list.Get(accountId);
    if (!info) {
        auto fresh = std::make_unique<TBCANInfo>();
        fresh->AccountID = accountId;
        info = list.Add(accountId, std::move(fresh));
    }
    info->IDList = append ? info->IDList + ids : SortedBCANText(ids);
}

// A pushed list replaces the stored one and is announced at once. The type stands in attribute 11,
// whereas load rows carry it in 201; an empty type counts as BCAN, and an unknown type leaves the
// list pointer null and the message is dropped.
void TAccountModel::HandleBCANUpdate(const TAttrObject* item) {
    if (!item)
        return;
    const QString accountId = item->getValue(10).trimmed();
    const QString ids = item->getValue(200).trimmed();
    const QString type = item->getValue(11).trimmed();
    TKeyedList<TBCANInfo>* list = nullptr;
    if (type.isEmpty() || type == QLatin1String("BCAN"))
        list = &BCANs;
    else if (type == QLatin1String("HKBCAN"))
        list = &HKBCANs;
    if (!list)
        return;
    storeBCAN(*list, accountId, ids, false);
    FireChannelizedEvent(QStringLiteral(CID_ACCOUNT_BCAN_UPDATE), list->Get(accountId));
}

// The group is made first if it does not exist, which fires its own event, so listeners hear of a
// new group before they hear of its accounts. A null account adds nothing but still announces the
// group.
void TAccountModel::AddAccountToGroup(const QString& group, TAccount* account) {
    AddCustomAccountGroup(group);
    TCustomAccountGroup* g = AccountGroups.Get(group);
    if (account)
        g->Accounts.Add(account->AccountID, account);
    FireChannelizedEvent(QStringLiteral(CID_ACCOUNTGROUPACCOUNTCHANGED), g);
}

// A name already in use is left alone, with its accounts and without an event.
void TAccountModel::AddCustomAccountGroup(const QString& group) {
    if (AccountGroups.Contains(group))
        return;
    auto fresh = std::make_unique<TCustomAccountGroup>();
    fresh->GroupName = group;
    TCustomAccountGroup* g = AccountGroups.Add(group, std::move(fresh));
    FireChannelizedEvent(QStringLiteral(CID_ACCOUNTGROUPCHANGED), g);
}

// The name is both the key in AccountGroups and a member of the group, so the record is taken out,
// renamed and filed again under the new key. It is moved and not rebuilt, so its account list
// comes along. An unknown old name does nothing.
void TAccountModel::ChangeGroupName(const QString& oldName, const QString& newName) {
    std::unique_ptr<TCustomAccountGroup> g = AccountGroups.Take(oldName);
    if (!g)
        return;
    g->GroupName = newName;
    TCustomAccountGroup* kept = AccountGroups.Add(newName, std::move(g));
    FireChannelizedEvent(QStringLiteral(CID_ACCOUNTGROUPCHANGED), kept);
}

void TAccountModel::ClearAccountGroupAccounts(const QString& group) {
    if (TCustomAccountGroup* g = AccountGroups.Get(group)) {
        // Drops the group's references; the accounts themselves stay in the model, and so does the
        // group.
        g->Accounts.Clear();
        FireChannelizedEvent(QStringLiteral(CID_ACCOUNTGROUPACCOUNTCHANGED), g);
    }
}

void TAccountModel::ClearAllAccountGroups() {
    AccountGroups.Clear();
    // With the groups gone there is no single record to hand over, so the event carries the whole
    // list, as in DeleteAccountGroup. Adding and renaming send the group itself, so a listener to
    // this event has to tell the two payloads apart.
    FireChannelizedEvent(QStringLiteral(CID_ACCOUNTGROUPCHANGED), &AccountGroups);
}

void TAccountModel::DeleteAccountFromAccountGroup(const QString& group, const QString& accountId) {
    TCustomAccountGroup* g = AccountGroups.Get(group);
    // An account that is not in the group ends here, so no event goes out for a change that did
    // not happen.
    if (!g || !g->Accounts.Contains(accountId))
        return;
    g->Accounts.Remove(accountId);
    FireChannelizedEvent(QStringLiteral(CID_ACCOUNTGROUPACCOUNTCHANGED), g);
}

void TAccountModel::DeleteAccountGroup(const QString& group) {
    if (!AccountGroups.Contains(group))
        return;
    AccountGroups.Remove(group);
    FireChannelizedEvent(QStringLiteral(CID_ACCOUNTGROUPCHANGED), &AccountGroups);
}

TCustomAccountGroup* TAccountModel::GetAccountGroupByID(const QString& group) const {
    return AccountGroups.Get(group);
}

TCustomAccountGroup* TAccountModel::GetAccountGroupByIndex(int index) const {
    return AccountGroups.At(index);
}

// Files a sub-account under the id of its master, which is the list CalcNCOMAcctTotalInfo walks.
// The key is just the id, so the master need not be loaded yet. Accounts without a master stay
// out, and the outer list is made at the first sub-account, so other code must expect it to be
// null.
void TAccountModel::AddSubAcctToMasterHash(TAccount* account) {
    if (!account || account->AccountID.isEmpty() || account->MasterAccount.isEmpty())
        return;
    if (!MasterSubAccounts)
        MasterSubAccounts = std::make_unique<TKeyedList<TRefList<TAccount>>>();
    TRefList<TAccount>* subs = MasterSubAccounts->Get(account->MasterAccount);
    if (!subs)
        subs =
            MasterSubAccounts->Add(account->MasterAccount, std::make_unique<TRefList<TAccount>>());
    subs->Add(account->AccountID, account);
}

TNewOpenAccount* TAccountModel::GetNewOpenAccountByIndex(int index) const {
    return NewOpenAccounts.At(index);
}

// Cuts out the text after "SSL=" up to the next comma or the end: "A=1,SSL=0005,B=2" gives "0005".
// Without the marker the result is empty.
QString TAccountModel::getSuspStock(const QString& text) {
    const int at = text.indexOf(QLatin1String("SSL="));
    if (at < 0)
        return QString();
    const int from = at + 4;
    const int comma = text.indexOf(u',', from);
    return comma < 0 ? text.mid(from) : text.mid(from, comma - from);
}

// Takes ownership and files the account by id, by user and, for a sub-account, by master. UserID
// and MasterAccount must be filled in beforehand, because this is when the lists are chosen; a
// later change of either does not move the account.
TAccount* TAccountModel::AddAccount(std::unique_ptr<TAccount> account) {
    // Both keys are copied before the move, since the pointer is null after it.
    const QString id = account->AccountID;
    const QString user = account->UserID;
    TAccount* kept = Accounts.Add(id, std::move(account));
    TRefList<TAccount>* list = UserAccounts.Get(user);
    if (!list)
        list = UserAccounts.Add(user, std::make_unique<TRefList<TAccount>>());
    list->Add(id, kept);
    AddSubAcctToMasterHash(kept);
    return kept;
}

// --- virtual operations with a body in the base ---

void TAccountModel::UpdateAccountTotalInfo(const TKeyedList<TAccount>& accounts) {
    if (!IsMultiCurrencyMode())
        return;
    // The list passed in serves to name the accounts: the overload by id looks each one up in
    // Accounts again, so an account that is not held there gets the loaded mark but no totals.
    for (int i = 0; i < accounts.Count(); ++i) {
        TAccount* account = accounts.At(i);
        account->LoadFlags |= lfCurrencyLoaded;
        UpdateAccountTotalInfo(account->AccountID);
    }
}

// Decodes the raw name bytes by the configured code page when multi-language support is on, and by
// the system's ANSI code page otherwise. This body makes no use of the account id or the address
// flag.
void TAccountModel::AutoDecodeChinese(const QString& /*accountId*/, const QByteArray& raw,
                                      QString& display, bool /*address*/) {
    display = SupportMultiLang ? rt::decodeCodePage(raw, CodePage) : rt::ansiToString(raw);
}

TRefList<TAccount>* TAccountModel::GetUserAcctList(const QString& user) const {
    return UserAccounts.Get(user);
}

// Tells whether the feed may write a figure. UpdateField asks with kind 1 for cash balance and 2
// for trade limit. A CBTLSource of 1 shuts out cash, 2 shuts out the trade limit and 4 shuts out
// both; for any other kind the answer is true.
bool TAccountModel::CheckDBMode(int kind) const {
    if (kind == 1)
        return !(CBTLSource == 1 || CBTLSource == 4);
    if (kind == 2)
        return !(CBTLSource == 2 || CBTLSource == 4);
    return true;
}

QString TAccountModel::GetAccountFullName(const QString& accountId) {
    const TAccount* account = accountId.isEmpty() ? nullptr : GetAccountInfo(accountId);
    if (!account)
        return {};
    // The outer trim removes the joining blank when one part is empty: an empty first name and the
    // last name "B" give "B", not " B".
    return (account->FirstName.trimmed() + u' ' + account->LastName.trimmed()).trimmed();
}

void TAccountModel::GetBCAN(const QString& accountId, QString& text) {
    text.clear();
    if (accountId.isEmpty())
        return;
    const TBCANInfo* info = BCANs.Get(accountId);
    text = info ? info->IDList : QString();
    // A list this long was cut short by the feed: the account's own load gives it whole.
    // Once reloaded it is not asked again until the stored list changes.
    if (text.length() > 5000 && m_bcanReloaded.value(accountId.toUpper()) != text) {
        // The load can change or create the entry, so it is looked up again afterwards and the
        // pointer from before is not used.
        LoadBCANByID(accountId);
        info = BCANs.Get(accountId);
        text = info ? info->IDList : QString();
        // The mark is the text as it stood after the reload. A whole list can itself be over 5000
        // characters, and without the mark each call would load it again; with it, the next call
        // finds the same text and returns it. The key is in upper case, so spellings of one id
        // that differ in case share a mark.
        m_bcanReloaded.insert(accountId.toUpper(), text);
    }
}

// Works like GetBCAN with a mark of its own, because the two lists change independently and one
// may have been reloaded while the other was cut short.
void TAccountModel::GetHKBCAN(const QString& accountId, QString& text) {
    text.clear();
    if (accountId.isEmpty())
        return;
    const TBCANInfo* info = HKBCANs.Get(accountId);
    text = info ? info->IDList : QString();
    if (text.length() > 5000 && m_hkbcanReloaded.value(accountId.toUpper()) != text) {
        LoadBCANByID(accountId);
        info = HKBCANs.Get(accountId);
        text = info ? info->IDList : QString();
        m_hkbcanReloaded.insert(accountId.toUpper(), text);
    }
}

// Takes one row of the bulk load, replaces the stored list and fires no event. Unlike in a pushed
// update, the type has to be given: a row with an empty type is dropped.
void TAccountModel::HandleLoadBCAN(const TAttrObject* row) {
    if (!row)
        return;
    const QString accountId = row->getValue(10).trimmed();
    const QString ids = row->getValue(200).trimmed();
    const QString type = row->getValue(201).trimmed();
    if (type == QLatin1String("BCAN"))
        storeBCAN(BCANs, accountId, ids, false);
    else if (type == QLatin1String("HKBCAN"))
        storeBCAN(HKBCANs, accountId, ids, false);
}

// Takes one row of an account's own load. The list may be spread over several rows, so each is
// appended as it comes, and notify belongs to the last one, as the sorting waits for it.
void TAccountModel::HandleLoadBCANByID(const TAttrObject* row, bool notify) {
    if (!row)
        return;
    const QString accountId = row->getValue(10).trimmed();
    const QString ids = row->getValue(200).trimmed();
    const QString type = row->getValue(201).trimmed();
    if (type == QLatin1String("BCAN"))
        storeBCAN(BCANs, accountId, ids, true);
    else if (type == QLatin1String("HKBCAN"))
        storeBCAN(HKBCANs, accountId, ids, true);
    if (!notify)
        return;
    // Both lists are finished whatever type the last row had, since earlier rows may have filled
    // the other one. When the account has no list of a kind, the event still goes out with a null
    // record, so listeners must be ready for that.
    for (TKeyedList<TBCANInfo>* list : {&BCANs, &HKBCANs}) {
        TBCANInfo* info = list->Get(accountId);
        if (info)
            info->IDList = SortedBCANText(info->IDList);
        FireChannelizedEvent(QStringLiteral(CID_ACCOUNT_BCAN_UPDATE), info);
    }
}

void TAccountModel::GetICA(const QString& accountId, QString& text) const {
    text = ICAs.value(accountId);
}

void TAccountModel::handleLoadICA(const TAttrObject* row) {
    if (!row)
        return;
    const QString accountId = row->getValue(10).trimmed();
    const QString ica = row->getValue(200).trimmed();
    // A row with an empty text does not erase what was stored before.
    if (!accountId.isEmpty() && !ica.isEmpty())
        ICAs.insert(accountId, ica);
}

// For an account of client class "F" this gives the aggregate filed under "Master_" plus its id;
// any other account is returned as it is. Null means that the account, or the aggregate of a class
// F account, is not there.
TAccount* TAccountModel::GetMasterAcctInfo(const QString& accountId, bool recalc) {
    TAccount* account = Accounts.Get(accountId);
    if (!account)
        return nullptr;
    if (account->ClientClass != QLatin1String("F"))
        return account;
    TAccount* master = Accounts.Get(QStringLiteral("Master_") + accountId);
    if (!master)
        return nullptr;
    // Status, freeze, limits and cut-loss data are those of the master account itself and not sums
    // over its sub-accounts. They are copied on each call, so they are up to date even when recalc
    // is false and the amounts are left as they were.
    master->IsCutLossTrigger = account->IsCutLossTrigger;
    master->SetAcctStatus(account->GetAcctStatus());
    master->IsMarginFreezeAcct = account->IsMarginFreezeAcct;
    master->SetCreditLimit2(account->GetCreditLimit2());
    master->SetMaxMargin(account->GetMaxMargin());
    master->CutLossValue = account->CutLossValue;
    master->CutLossTime = account->CutLossTime;
    master->CutLossStatus = account->CutLossStatus;
    master->Online = account->Online;
    master->AcctMarginClass = account->AcctMarginClass;
    master->AcctDayTradeStatus = account->AcctDayTradeStatus;
    master->BodUpdateTime = account->BodUpdateTime;
    master->BankBalance = account->BankBalance;
    // The recalculation takes the plain id and puts the "Master_" in front itself; passing the
    // aggregate's own id would look for a doubled prefix.
    if (master->RoleType == 9 && recalc)
        CalcNCOMAcctTotalInfo(accountId);
    return master;
}

// This base body has no data to fetch: it marks the part as loaded and leaves it empty, so that an
// account asking for it is not sent here again and again. The loaders after it follow the same
// pattern.
void TAccountModel::LoadCustomerOpenMultiplyBalanceList(const QString& accountId) {
    if (TAccount* a = Accounts.Get(accountId)) {
        a->CustomerOpenMultiplyBalanceLoaded = true;
        a->CustomerOpenMultiplyBalanceList.clear();
    }
}

void TAccountModel::LoadCustomerMultiBalanceList(const QString& accountId) {
    if (TAccount* a = Accounts.Get(accountId)) {
        a->CustomerMultiBalanceLoaded = true;
        a->CustomerMultiBalanceList.clear();
    }
}

// A loaded mark together with a null record means that the data was asked for and there is none,
// which is a different state from not asked yet; users of the record must allow for null.
void TAccountModel::LoadCustomerPSL(const QString& accountId) {
    if (TAccount* a = Accounts.Get(accountId)) {
        a->CustomerPSLLoaded = true;
        a->CustomerPSL.reset();
    }
}

void TAccountModel::LoadCustomerInvesID(const QString& accountId) {
    if (TAccount* a = Accounts.Get(accountId)) {
        a->CustomerInvesIDLoaded = true;
        a->CustomerInvesID.reset();
    }
}

void TAccountModel::LoadCustomerLimit(const QString& accountId) {
    if (TAccount* a = Accounts.Get(accountId)) {
        a->CustomerLimitLoaded = true;
        a->CustomerLimit.reset();
    }
}

void TAccountModel::LoadMultiplyBalanceList(const QString& accountId) {
    if (TAccount* a = Accounts.Get(accountId)) {
        a->MultiplyBalanceLoaded = true;
        a->MultiplyBalanceList.clear();
    }
}

// Decodes a display name again from the stored raw bytes, so the code page can be changed any
// number of times without losing characters. Any field other than the two display names changes no
// name, but the choice is still written and announced.
void TAccountModel::EncodingUpdate(const QString& accountId, int field, int codePage) {
    TAccount* account = Accounts.Get(accountId);
    if (!account)
        return;
    if (field == afDisplayAcctName)
        account->DisplayAcctName = rt::decodeCodePage(account->AcctNameRaw, codePage);
    else if (field == afDisplayChineseName)
        account->DisplayChineseName = rt::decodeCodePage(account->ChineseNameRaw, codePage);
    // The account id is the INI key: one that could open a section or end the line is not
    // stored, so it cannot rewrite the other accounts' choices.
    const bool safeKey = !accountId.contains(QLatin1Char('=')) && !accountId.contains(QLatin1Char('[')) &&
                         !accountId.contains(QLatin1Char('\n')) && !accountId.contains(QLatin1Char('\r'));
    const QString folder = TUserConfigMgr::GetInstance().GetUserDocumentPath();
    rt::TIniFile ini(QDir(folder).filePath(QStringLiteral("CustomDecode.txt")));
    // There is one entry per account, shared by both names, so the last choice wins. 936 is
    // written as GBK and 950 as BIG5; any other code page writes an empty value, which replaces an
    // earlier choice.
    if (safeKey)
        ini.WriteString(QStringLiteral("CustomDecode"), accountId,
                        codePage == 936   ? QStringLiteral("GBK")
                        : codePage == 950 ? QStringLiteral("BIG5")
                                          : QString());
    // Sent even when the choice was not stored, because the name in memory has changed all the
    // same.
    if (TKx2EventMgr* hub = TKx2EventMgr::GetInstance())
        hub->DispatchAcctEncodingUpdate(account);
}

// The status of each account goes back to -2, "not loaded", before the load, so an account the
// load does not cover is not left with an old value. Until it is filled again, DayTradeMarginRatio
// falls back to MarginRatio.
void TAccountModel::ReloadMarginClassAcctDayTradeStatus() {
    for (int i = 0; i < Accounts.Count(); ++i)
        Accounts.At(i)->AcctDayTradeStatus = -2;
    LoadMarginClassAcctDayTradeStatus();
}

// The flag marks the limit as already asked for, so clearing it lets each account's limit be
// fetched anew; the old number stays in place until then.
void TAccountModel::SetCreditLimitUpdateFlag(bool on) {
    for (int i = 0; i < Accounts.Count(); ++i)
        Accounts.At(i)->CreditLimit2Loaded = on;
}

void TAccountModel::SetMaxMarginUpdateFlag(bool on) {
    for (int i = 0; i < Accounts.Count(); ++i)
        Accounts.At(i)->MaxMarginLoaded = on;
}

// An account's own set counts when UnconvertCurrencyByAccount is on and the set is not empty, and
// it then replaces the general setting instead of adding to it. In any other case, an unknown
// account included, the user configuration decides.
bool TAccountModel::IsUnconvertCurrency(const QString& accountId, const QString& currency) const {
    const TAccount* account = UnconvertCurrencyByAccount ? Accounts.Get(accountId) : nullptr;
    if (!account || account->UnconvertCurrencies.isEmpty())
        return TUserConfigMgr::GetInstance().IsAloneCurrency(currency);
    return account->UnconvertCurrencies.contains(currency.trimmed());
}

// Picks its source by the same test as IsUnconvertCurrency. The two have to change together, or
// the list and the yes-or-no answer would disagree for an account.
QStringList TAccountModel::GetAloneCurrencyList(const QString& accountId) const {
    const TAccount* account = UnconvertCurrencyByAccount ? Accounts.Get(accountId) : nullptr;
    if (!account || account->UnconvertCurrencies.isEmpty())
        return TUserConfigMgr::GetInstance().GetAloneCurrencyList().split(u',', Qt::SkipEmptyParts);
    return account->UnconvertCurrencyList;
}

// --- field updates ---

void TAccountModel::UpdateField(const QString& tag, const QString& value, TAccount* account) {
    if (!account)
        return;
    int id = 0;
    if (!rt::TryStrToInt(tag, id)) {
        logInvalid("Account Update Info", value, tag);
        return;
    }
    UpdateField(id, value, account);
}

// Works in stages: text tags, table lookup, the gate of the tag's rule, then reading and storing
// the number. The gate comes before the reading, so a tag that is switched off is dropped silently
// even if its value is unreadable.
void TAccountModel::UpdateField(int id, const QString& value, TAccount* account) {
    if (!account)
        return;
    // The text attributes first: they are stored as given.
    switch (id) {
        case 200:
            // A value without "SSL=" empties the field, whereas 1005 and 1121 below ignore an
            // empty value and keep the last one.
            account->SuspStock = getSuspStock(value);
            return;
        case 1005:
            if (!value.isEmpty())
                account->BodUpdateTime = value;
            return;
        case 1121:
            if (!value.isEmpty())
                account->Attr1121 = value;
            return;
        default:
            break;
    }
    const AccountTag* entry = entryOf(kAccountTags, kAccountTagIndex, id);
    if (!entry)
        return;
    // The gate between the tag sets: with NewLimitCode on, 155 ends here, while 472 goes on to
    // write the same TradeLimit, provided CheckDBMode(2) allows it.
    switch (entry->rule) {
        case Rule::TradeLimitOld:
            if (NewLimitCode || !CheckDBMode(2))
                return;
            break;
        case Rule::CashOld:
            if (NewLimitCode || !CheckDBMode(1))
                return;
            break;
        case Rule::OldOnly:
            if (NewLimitCode)
                return;
            break;
        case Rule::NewOnly:
            if (!NewLimitCode)
                return;
            break;
        case Rule::TradeLimitNew:
            if (!NewLimitCode || !CheckDBMode(2))
                return;
            break;
        case Rule::CashNew:
            if (!NewLimitCode || !CheckDBMode(1))
                return;
            break;
        default:
            break;
    }
    // Has to be handled before the general part: the value must be a whole number, with anything
    // but 0 meaning true, and the entry has no double member for the default store.
    if (entry->rule == Rule::Attr1203) {
        int whole = 0;
        if (!rt::TryStrToInt(value.trimmed(), whole)) {
            logInvalid("Account Update Info", value, QString::number(id));
            return;
        }
        account->Attr1203 = whole != 0;
        return;
    }
    double number = 0;
    // An unreadable value is logged and leaves the field as it was, whatever its rule.
    if (!rt::TryStrToFloat(value, number)) {
        logInvalid("Account Update Info", value, QString::number(id));
        return;
    }
    switch (entry->rule) {
        case Rule::CashOld:
        case Rule::CashNew:
            account->SetCashBalance(number);
            break;
        case Rule::Market:
            account->SetMarketValue(number);
            break;
        case Rule::BodLot:
            account->SetBodLotLimit(number);
            break;
        case Rule::ForthCome:
            account->SetForthComeLimit(number);
            break;
        case Rule::Both449:
            // Attr449Sum is the copy that the GROUP and TOTAL rows are built from; Attr449 itself
            // is in neither of their tables, so both members have to be filled here.
            account->Attr449 = account->Attr449Sum = number;
            break;
        case Rule::Withdrawable:
            // In Qux mode a negative amount is stored as 0, so -50 becomes 0; in other modes it
            // stays -50.
            account->WithdrawableCashBal = (IsQuxMode() && number < 0) ? 0 : number;
            break;
        case Rule::Attr410:
            // A 0 carries no statement and leaves the flag alone: 1 followed by 0 stays true, and
            // it takes a negative number to clear it.
            if (number > 0)
                account->Attr410 = true;
            else if (number < 0)
                account->Attr410 = false;
            break;
        default:
            // The field pointer is not null here: the two entries without a member have been dealt
            // with above. A new entry with a null field needs a rule of its own before this point.
            account->*(entry->field) = number;
            break;
    }
}

void TAccountModel::UpdateField(const QString& tag, const QString& value, TMultiCurrencyData* row) {
    if (!row)
        return;
    int id = 0;
    if (!rt::TryStrToInt(tag, id)) {
        logInvalid("Account Currency Update Info", value, QString::number(id));
        return;
    }
    UpdateField(id, value, row);
}

void TAccountModel::UpdateField(int id, const QString& value, TMultiCurrencyData* row) {
    if (!row)
        return;
    if (id == 200) {
        row->SuspStock = getSuspStock(value);
        return;
    }
    const RowTag* entry = entryOf(kRowTags, kRowTagIndex, id);
    if (!entry)
        return;
    double number = 0;
    if (!rt::TryStrToFloat(value, number)) {
        logInvalid("Account Currency Update Info", value, QString::number(id));
        return;
    }
    // These three are in the table as well, because CurrencyAmountOf reads them through it, so
    // they must be caught before the plain store or the setters and the second copy would be
    // passed by.
    if (id == 156)
        row->SetCashBalance(number);
    else if (id == 998)
        row->SetMarketValue(number);
    else if (id == 449)
        row->Attr449 = row->Attr449Sum = number;
    else
        row->*(entry->field) = number;
}

namespace {

// The item hands over the attribute of each plain-number id of its last message; any other
// id text ("036") names its number, whose value is asked by number.
template <typename Target>
void updateFields(TAccountModel& model, const TAttrObject& item, Target* target) {
    // One body serves accounts and currency rows; the type of the target picks the UpdateField
    // overload.
    for (int i = 0; i < item.updatedCount(); ++i) {
        if (const attrValue* pair = item.updatedAttr(i)) {
            model.UpdateField(pair->id, pair->value, target);
            continue;
        }
        const int n = item.updatedId(i);
        model.UpdateField(n, item.getValue(n), target);
    }
}

}  // namespace

void TAccountModel::UpdateFields(const TAttrObject& item, TAccount* account) {
    updateFields(*this, item, account);
}

void TAccountModel::UpdateFields(const TAttrObject& item, TMultiCurrencyData* row) {
    updateFields(*this, item, row);
}

// Applies one risk record to an account. The receiver type must be "10"; action 1 sets the
// attribute and 2 takes it back, and any other action is dropped before something changes. The
// event goes out just for attribute names handled here.
void TAccountModel::HandleAttributeUpdate(const TRiskManRecord* record) {
    if (!record || record->ReceiverType != QLatin1String("10"))
        return;
    TAccount* account = Accounts.Get(record->ReceiverID);
    if (!account)
        return;
    const bool set = record->Action == 1;
    if (!set && record->Action != 2)
        return;
    const QString& name = record->Attribute;
    const auto is = [&](const char* n) {
        return name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0;
    };
    bool fire = true;
    if (is("CutLossTrigger")) {
        account->IsCutLossTrigger = set;
    } else if (is("SUSPEND")) {
        // SUSPEND and SELL are separate bits of one status, so they do not disturb each other:
        // both set give 3, and taking SUSPEND back leaves 2.
        setOrClearBit(*account, 1, set);
    } else if (is("SELL")) {
        setOrClearBit(*account, 2, set);
    } else if (is("MarginFreeze")) {
        account->IsMarginFreezeAcct = set;
    } else if (is("CreditLimit") || is("MaxMargin")) {
        double number = 0;
        // When the attribute is taken back, its value is not read and the limit goes to 0. An
        // unreadable value on setting returns at once, so the old limit stays and no event is
        // fired.
        if (set && !rt::TryStrToFloat(record->Value, number))
            return;
        if (is("CreditLimit"))
            account->SetCreditLimit2(number);
        else
            account->SetMaxMargin(number);
    } else {
        fire = false;
    }
    if (fire)
        FireEvent(account);
}

// --- group, total and master rows ---

TMultiCurrencyData* TAccountModel::rowOf(TAccount& account, const QString& currency,
                                         const QString& owner) {
    // A row made here needs its AccountID filled, since PendingWithdrawalOf takes the account from
    // the row when it has one.
    TMultiCurrencyData* row = account.CurrencyList.Get(currency);
    if (!row) {
        auto fresh = std::make_unique<TMultiCurrencyData>(currency);
        fresh->AccountID = owner;
        row = account.CurrencyList.Add(currency, std::move(fresh));
    }
    return row;
}

// GROUP takes the account's own figures, TOTAL starts as a copy of it, and the currency rows are
// then added at their rates. With an account PL of 100 and an unconverted row whose PL is 10 at a
// rate of 7.8, GROUP shows 100 and TOTAL 178. For a converted row just the available-balance
// figures and the credit limits are added. The account's own data stays untouched.
void TAccountModel::UpdateAccountTotalInfo(const QString& accountId) {
    if (!IsMultiCurrencyMode())
        return;
    TAccount* account = Accounts.Get(accountId);
    if (!account)
        return;
    TMultiCurrencyData* group = rowOf(*account, QStringLiteral("GROUP"), account->AccountID);
    for (const GroupPair& pair : kGroupPairs)
        group->*(pair.row) = account->*(pair.account);
    group->SetCashBalance(account->CashBalance);
    group->SetMarketValue(account->MarketValue);
    group->SuspStock = account->SuspStock;
    // The account has no members for these figures; they are gathered from the rows below. Without
    // the reset each rebuild would add to the result of the one before.
    for (RowAmount figure : kAvailableFigures)
        group->*figure = 0;

    TMultiCurrencyData* total = rowOf(*account, QStringLiteral("TOTAL"), account->AccountID);
    // Has to stand after the reset and before the loop: this copy is what clears the sums TOTAL
    // held from the last rebuild.
    total->AssignValue(*group);

    for (int i = 0; i < account->CurrencyList.Count(); ++i) {
        const TMultiCurrencyData* row = account->CurrencyList.At(i);
        if (isGroupOrTotal(row->Currency))
            continue;
        const double r = rateOf(row->Currency);
        total->LoadedAvailableBalance += r * row->LoadedAvailableBalance;
        for (RowAmount figure : kAvailableFigures)
            total->*figure += r * (row->*figure);
        total->CreditLimit += r * row->CreditLimit;
        // A converted row counts in both synthetic rows, an unconverted one in TOTAL alone. An
        // AvailableBalance of 50 at a rate of 2 adds 100 to GROUP and TOTAL if the row is
        // converted, and 100 to TOTAL alone if it is not.
        if (!row->Unconverted) {
            // TOTAL took GROUP's figures before the loop, so GROUP can gather here too.
            for (RowAmount figure : kAvailableFigures)
                group->*figure += r * (row->*figure);
            continue;
        }
        // The table holds two null marks, the first for cash balance and the second for market
        // value. This flag tells them apart and starts anew for each row, so the marks must keep
        // their order and number.
        bool cashNext = true;
        for (RowAmount figure : kUnconvertedFigures) {
            if (figure) {
                total->*figure += r * (row->*figure);
            } else if (cashNext) {
                total->SetCashBalance(total->CashBalance + r * row->CashBalance);
                cashNext = false;
            } else {
                total->SetMarketValue(total->MarketValue + r * row->MarketValue);
            }
        }
    }
}

// Rebuilds the "Master_" aggregate from nothing: first the master account's figures, then those of
// each sub-account, and in the end the TOTAL row. The id is the plain one, without the prefix.
// Outside multi-currency mode just the account-level amounts are summed.
void TAccountModel::CalcNCOMAcctTotalInfo(const QString& masterId) {
    TAccount* aggregate = Accounts.Get(QStringLiteral("Master_") + masterId);
    if (!aggregate)
        return;
    const bool multi = IsMultiCurrencyMode();
    // The rows are set to zero and not removed, so a currency that nobody holds any more stays as
    // a row of zeros.
    for (int i = 0; i < aggregate->CurrencyList.Count(); ++i)
        aggregate->CurrencyList.At(i)->InitializeData();

    // Finds or makes the aggregate's row of a currency. Whether it is unconverted is decided once,
    // when the row is made, by the settings of the account that first brings the currency (askId).
    // Its AccountID is the plain master id, not the aggregate's.
    const auto rowFor = [&](const QString& currency, const QString& askId, bool clearExisting) {
        TMultiCurrencyData* row = aggregate->CurrencyList.Get(currency);
        if (!row) {
            auto fresh = std::make_unique<TMultiCurrencyData>(currency);
            fresh->Unconverted = IsUnconvertCurrency(askId, currency);
            fresh->AccountID = masterId;
            row = aggregate->CurrencyList.Add(currency, std::move(fresh));
            row->InitializeData();
        } else if (clearExisting) {
            row->InitializeData();
        }
        return row;
    };

    if (TAccount* master = Accounts.Get(masterId)) {
        aggregate->assign(*master);
        if (multi) {
            for (int i = 0; i < master->CurrencyList.Count(); ++i) {
                const TMultiCurrencyData* row = master->CurrencyList.At(i);
                // TOTAL is worked out at the end from the summed rows, so the accounts' own TOTAL
                // rows must not go in as well. Their GROUP rows do, and are summed like a
                // currency.
                if (row->Currency == QLatin1String("TOTAL"))
                    continue;
                // The master comes first and may clear the row it finds. The sub-accounts below
                // pass false, because clearing would wipe what the accounts before them have
                // added.
                rowFor(row->Currency, masterId, true)->AddValue(*row);
            }
        }
    }
    if (MasterSubAccounts) {
        if (TRefList<TAccount>* subs = MasterSubAccounts->Get(masterId)) {
            for (int i = 0; i < subs->Count(); ++i) {
                TAccount* sub = subs->At(i);
                aggregate->AddSubAcctValue(*sub);
                if (!multi)
                    continue;
                for (int j = 0; j < sub->CurrencyList.Count(); ++j) {
                    const TMultiCurrencyData* row = sub->CurrencyList.At(j);
                    if (row->Currency == QLatin1String("TOTAL"))
                        continue;
                    rowFor(row->Currency, sub->AccountID, false)->AddValue(*row);
                }
            }
        }
    }
    if (!multi)
        return;
    TMultiCurrencyData* total = aggregate->CurrencyList.Get(QStringLiteral("TOTAL"));
    if (!total) {
        auto fresh = std::make_unique<TMultiCurrencyData>(QStringLiteral("TOTAL"));
        fresh->AccountID = masterId;
        total = aggregate->CurrencyList.Add(QStringLiteral("TOTAL"), std::move(fresh));
    }
    // TOTAL begins as the summed GROUP row, and the unconverted currencies come on top at their
    // rates: GROUP PLs of 100 and 50 plus an unconverted PL of 10 at 7.8 give 228. If no account
    // has a GROUP row, TOTAL begins at zero.
    if (const TMultiCurrencyData* group = aggregate->CurrencyList.Get(QStringLiteral("GROUP")))
        total->AssignValue(*group);
    for (int i = 0; i < aggregate->CurrencyList.Count(); ++i) {
        const TMultiCurrencyData* row = aggregate->CurrencyList.At(i);
        if (row->Unconverted && !isGroupOrTotal(row->Currency))
            total->AddValueToBaseCurrency(*row);
    }
}

// Gives the distinct classes in the order in which the accounts first show them. It reads the
// stored member and does not trigger a load, so accounts whose class is still empty add nothing.
QStringList TAccountModel::MarginClasses() const {
    QStringList classes;
    for (int i = 0; i < Accounts.Count(); ++i)
        if (const QString c = Accounts.At(i)->AcctMarginClass.trimmed();
            !c.isEmpty() && !classes.contains(c))
            classes << c;
    return classes;
}

// Counts the users of the full monitoring: the first call starts it and later ones just raise the
// count, so each call needs its own UnMonitorAllAccount.
void TAccountModel::MonitorAllAccount() {
    if (m_monitorAllCount++ == 0)
        StartMonitorAllAccount();
}

void TAccountModel::UnMonitorAllAccount() {
    // A surplus call is ignored. A count below 0 would make the next MonitorAllAccount miss the
    // start.
    if (m_monitorAllCount == 0)
        return;
    if (--m_monitorAllCount == 0)
        StopMonitorAllAccount();
}

// Reads an amount by its tag without the gates that apply to writing: 155 and 472 both give
// TradeLimit whatever NewLimitCode says. The result is 0 for an unknown tag and also for 410 and
// 1203, which have no amount.
double AccountAmountOf(const TAccount& account, int tag) {
    const AccountTag* entry = entryOf(kAccountTags, kAccountTagIndex, tag);
    return entry && entry->field ? account.*(entry->field) : 0;
}

// Takes a copy of an account's figures, in the order of the tag table and followed by the two
// amounts that have no tag of their own there.
TAccountItemFigures AccountItemFiguresOf(const TAccount& account) {
    TAccountItemFigures f;
    f.Amounts.reserve(std::size(kAccountTags) + 2);
    // An entry without a member still puts in a 0, so that amount i belongs to line i of the
    // table; the two flags concerned travel in Flags.
    for (const AccountTag& entry : kAccountTags)
        f.Amounts.push_back(entry.field ? account.*(entry.field) : 0.0);
    f.Amounts.push_back(account.Attr449Sum);
    f.Amounts.push_back(account.FloatingRatio);
    f.Texts = {account.SuspStock, account.BodUpdateTime, account.Attr1121};
    f.Flags = {account.Attr410, account.Attr1203, account.BodLotLimitLoaded,
               account.ForthComeLimitLoaded};
    f.LoadFlags = account.LoadFlags;
    return f;
}

double CurrencyAmountOf(const TMultiCurrencyData& row, int tag) {
    const RowTag* entry = entryOf(kRowTags, kRowTagIndex, tag);
    return entry ? row.*(entry->field) : 0;
}

namespace {

// The order is shared: Values[i] of a part belongs to the tag at place i, both when the part is
// read and when it is added. Each of these tags has a member in the account table and in the row
// table, so a part can be taken from either.
const int kCashTotalsTags[TCashTotalsPart::kTags] = {607, 996, 185, 155, 467, 468, 186,
                                                     156, 997, 998, 991, 990, 1120};

}  // namespace

// The amounts come from the row if there is one, else from the account, and are 0 with neither.
// The credit limit is the account's in any case, even when a row is given.
TCashTotalsPart CashTotalsPartOf(TAccount* account, const TMultiCurrencyData* record) {
    TCashTotalsPart part;
    for (int i = 0; i < TCashTotalsPart::kTags; ++i) {
        const int tag = kCashTotalsTags[i];
        part.Values[i] = record ? CurrencyAmountOf(*record, tag)
                                : (account ? AccountAmountOf(*account, tag) : 0.0);
    }
    part.CreditLimit = account ? account->GetCreditLimit2() : 0;
    return part;
}

// A sign of -1 takes out a part that was added before, so one account's share can be exchanged
// without adding up all the others: from a total of 500, a part of 200 leaves 300. The part must
// be the very one that was added, not one read again. The members are written directly, not
// through the setters.
void AddCashTotalsPart(TMultiCurrencyData& total, const TCashTotalsPart& part, double sign) {
    for (int i = 0; i < TCashTotalsPart::kTags; ++i)
        if (const RowTag* entry = entryOf(kRowTags, kRowTagIndex, kCashTotalsTags[i]))
            total.*(entry->field) += sign * part.Values[i];
    total.CreditLimit += sign * part.CreditLimit;
}

// All parts are read before the total is cleared, so a row that is also the total would still
// count with its old amounts.
void SumCashTotals(TMultiCurrencyData& total,
                   const QList<QPair<TAccount*, const TMultiCurrencyData*>>& parts) {
    QList<TCashTotalsPart> worked;
    worked.reserve(parts.size());
    for (const auto& part : parts)
        worked.append(CashTotalsPartOf(part.first, part.second));
    SumCashTotals(total, worked);
}

// Clears the listed tags and the credit limit and nothing else, so other figures in the total row
// keep their values. With no parts these are left at 0.
void SumCashTotals(TMultiCurrencyData& total, const QList<TCashTotalsPart>& parts) {
    for (int tag : kCashTotalsTags)
        if (const RowTag* entry = entryOf(kRowTags, kRowTagIndex, tag))
            total.*(entry->field) = 0;
    total.CreditLimit = 0;
    for (const TCashTotalsPart& part : parts)
        AddCashTotalsPart(total, part, 1);
}

// Adds up the price of the account's orders with side 0, status 1 or 5 and the lowest bit of
// flags2 set. The price itself is the amount; no quantity comes in. Without an order list or an
// account id the result is 0.
double PendingWithdrawalOf(const TAccount* account, const TMultiCurrencyData* row) {
    const TZUBOrderBaseList* orders = TZUBOrderBaseList::GetInstance();
    // The id in the row goes before the account passed in. The rows of a "Master_" aggregate carry
    // the plain master id, so orders are matched by that one and not by the aggregate's.
    const QString accountId = row && !row->AccountID.isEmpty() ? row->AccountID
                              : account                       ? account->AccountID
                                                              : QString();
    if (!orders || accountId.isEmpty())
        return 0;
    // Without a row the question is for the whole account, in base currency.
    const QString code = row ? row->Currency : QStringLiteral("TOTAL");
    const bool group = code == QLatin1String("GROUP");
    const bool converted = group || code == QLatin1String("TOTAL");
    // The owner is needed to see which currencies are kept apart from GROUP. If the row belongs to
    // another account than the one passed in, that account is looked up; if it is not found, no
    // currency is left out.
    const TAccount* owner = account;
    if (!owner || owner->AccountID != accountId)
        if (TAccountModel* model = TAccountModel::GetInstance())
            owner = model->Accounts.Get(accountId);
    double total = 0;
    for (int i = 0; i < orders->getOrderCount(); ++i) {
        const TzubOrder* order = orders->getOrderByIndex(i);
        if (!order || order->account != accountId || order->side != 0 ||
            !(order->status == 1 || order->status == 5) || !(quint32(order->flags2) & 0x1u))
            continue;
        // An order that names no currency counts as one in the base currency.
        const QString currency =
            order->currency.trimmed().isEmpty() ? TCurrencyProcessor::BaseCurrency()
                                                : order->currency.trimmed();
        // A real currency row counts orders in its own money, with no rate. With orders of 100 in
        // a currency at rate 7.8 and 50 in the base currency at rate 1, that currency's row gives
        // 100 and TOTAL gives 830.
        if (!converted) {
            if (currency == code)
                total += order->price;
            continue;
        }
        // GROUP leaves out currencies the account holds unconverted, in line with
        // UpdateAccountTotalInfo, where such rows count in TOTAL alone.
        if (group && owner) {
            const TMultiCurrencyData* held =
                const_cast<TAccount*>(owner)->CurrencyList.Get(currency);
            if (held && held->Unconverted)
                continue;
        }
        total += order->price * TCurrencyProcessor::RateOf(currency);
    }
    return total;
}

// Ids below 5000 are feed tags read as they stand; the higher ones are figures worked out here. A
// row, if given, goes before the account, and with neither the tags read as 0.
double CashFigureOf(const TAccount* account, const TMultiCurrencyData* row, int id) {
    auto tag = [account, row](int t) {
        if (row)
            return CurrencyAmountOf(*row, t);
        return account ? AccountAmountOf(*account, t) : 0.0;
    };
    switch (id) {
    case 5001:
        return tag(991) - tag(990);
    case 5003:
        return tag(998) + tag(156);
    case 5007: {
        // A positive amount gives 0 and a negative one passes through: 300 becomes 0, while -200
        // stays -200.
        const double call = tag(996);
        return call <= 0 ? call : 0;
    }
    case 5009:
        // Read from the row alone, so an account asked without a row gives 0 here.
        return row ? row->CreditLimit : 0;
    case 6001:
        return tag(895) - tag(894);
    case 6002:
        // The same difference as 5001 with the sign turned: with 30 in tag 991 and 100 in tag 990,
        // 5001 gives -70 and this gives 70.
        return tag(990) - tag(991);
    case 6003:
        return PendingWithdrawalOf(account, row);
    default:
        return id < 5000 ? tag(id) : 0;
    }
}

// Adds straight to the member and ignores a tag that rows do not have. It differs from
// UpdateField: 156 and 998 do not pass through the setters, and 449 reaches Attr449 but not
// Attr449Sum.
void AddCurrencyAmount(TMultiCurrencyData& row, int tag, double amount) {
    if (const RowTag* entry = entryOf(kRowTags, kRowTagIndex, tag))
        row.*(entry->field) += amount;
}
