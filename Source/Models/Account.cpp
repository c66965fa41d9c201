/*
 * Holds the account record and its per-currency rows, with the arithmetic that sums, copies and
 * converts them. Balances change through setters that recompute the floating ratio, so the ratio
 * follows cash and market value. Many other values are fetched on first read: a getter checks a
 * loaded flag or a marker value, asks the account model or the risk model, and returns what is
 * then stored. The account owns its rows, bank accounts and customer records, while custom
 * information stays with the model.
 */
#include "Account.h"

#include "AccountModel.h"
#include "CurrencyProcessor.h"
#include "RecordServices.h"
#include "RiskManModel.h"
#include "rtCodePage.h"
#include "rtSysUtils.h"

#include <cmath>

namespace {

using RowAmount = double TMultiCurrencyData::*;

// The amounts of a row other than cash and market value (which go through the setters),
// Attr980 and Attr981 (which the row sums leave alone).
constexpr RowAmount kRowAmounts[] = {
    &TMultiCurrencyData::PL,
    &TMultiCurrencyData::Attr446,
    &TMultiCurrencyData::MarginCall,
    &TMultiCurrencyData::BodTradeLimit,
    &TMultiCurrencyData::TradeLimit,
    &TMultiCurrencyData::BodWebTradeLimit,
    &TMultiCurrencyData::WebTradeLimit,
    &TMultiCurrencyData::BodCashBalance,
    &TMultiCurrencyData::Attr997,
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
    &TMultiCurrencyData::Attr613,
    &TMultiCurrencyData::LoadedAvailableBalance,
    &TMultiCurrencyData::AvailableBalance,
    &TMultiCurrencyData::GrossTradeLimit,
    &TMultiCurrencyData::CreditInterest,
    &TMultiCurrencyData::DebitInterest,
    &TMultiCurrencyData::CustomBalance,
    &TMultiCurrencyData::CreditLimit,
    &TMultiCurrencyData::Attr1205,
    &TMultiCurrencyData::Attr449,
    &TMultiCurrencyData::RatioBase,
    &TMultiCurrencyData::FloatingRatio,
    &TMultiCurrencyData::Attr999,
    &TMultiCurrencyData::Attr449Sum,
};

TAccountModel* model() {
    return TAccountModel::GetInstance();
}

QString resourceText(const char* key) {
    TRecordServices& services = TRecordServices::Instance();
    return services.ResourceString(QString::fromLatin1(key), services.Language());
}

bool readNumber(const QString& text, double& out) {
    return rt::TryStrToFloat(text, out);
}

}  // namespace

// Tells total and group rows from real accounts. The node names match anywhere in the id, so
// "X_GroupNode_3" counts, whereas "ALLTOTAL" has to be the whole id.
bool IsSyntheticAccountNode(const QString& accountId) {
    return accountId == QLatin1String("ALLTOTAL") ||
           accountId.contains(QLatin1String("GroupNode_")) ||
           accountId.contains(QLatin1String("EqualNode"));
}

// --- TMultiCurrencyData ---

TMultiCurrencyData::TMultiCurrencyData(const QString& currency) : Currency(currency) {}

// Cash and market value are written through the setters; assigning the field directly would leave
// FloatingRatio stale.
void TMultiCurrencyData::SetCashBalance(double value) {
    CashBalance = value;
    RefreshFloatingRatio();
}

void TMultiCurrencyData::SetMarketValue(double value) {
    MarketValue = value;
    RefreshFloatingRatio();
}

void TMultiCurrencyData::RefreshFloatingRatio() {
    // A real account falls back to 0 when there is no usable base, while a synthetic node keeps
    // the ratio it had. With cash 300, market value 700 and a base of 500 the ratio is 2. A base
    // within 1e-10 of zero is not divided by.
    if (!IsSyntheticAccountNode(AccountID))
        FloatingRatio = 0;
    if (std::fabs(RatioBase) > 1e-10)
        FloatingRatio = (CashBalance + MarketValue) / RatioBase;
}

void TMultiCurrencyData::InitializeData() {
    // The loop also clears RatioBase and FloatingRatio, so the setters below find no base and
    // cannot bring back an old ratio, even on a synthetic node.
    for (RowAmount field : kRowAmounts)
        this->*field = 0;
    Attr980 = Attr981 = 0;
    SuspStock.clear();
    SetCashBalance(0);
    SetMarketValue(0);
}

// Copies the figures but not Currency, AccountID or Unconverted, so the row keeps its identity.
// The setters come last because they need the copied RatioBase.
void TMultiCurrencyData::AssignValue(const TMultiCurrencyData& other) {
    for (RowAmount field : kRowAmounts)
        this->*field = other.*field;
    Attr980 = other.Attr980;
    Attr981 = other.Attr981;
    SuspStock = other.SuspStock;
    SetCashBalance(other.CashBalance);
    SetMarketValue(other.MarketValue);
}

void TMultiCurrencyData::addScaled(const TMultiCurrencyData& other, double rate) {
    // FloatingRatio is summed along with the rest, but the setters then replace it wherever the
    // summed base is usable. Take cash 100, market value 300 and base 200, and add a row of 50, 50
    // and 50 at rate 2: the totals are 200, 400 and 300, and the ratio is 2. A synthetic node
    // without a base keeps the scaled sum.
    for (RowAmount field : kRowAmounts)
        this->*field += rate * (other.*field);
    SetCashBalance(CashBalance + rate * other.CashBalance);
    SetMarketValue(MarketValue + rate * other.MarketValue);
}

void TMultiCurrencyData::AddValue(const TMultiCurrencyData& other) {
    // A row in another currency is ignored without notice; conversion is left to
    // AddValueToBaseCurrency.
    if (other.Currency != Currency)
        return;
    addScaled(other, 1);
}

// Nothing checks this row's own currency, so the caller must use it on a row kept in the base
// currency. At a rate of 7.8, an amount of 100 adds 780.
void TMultiCurrencyData::AddValueToBaseCurrency(const TMultiCurrencyData& other) {
    addScaled(other, TCurrencyProcessor::RateOf(other.Currency));
}

// --- companions ---

QString TBankAccount::MakeKey(const QString& bank, const QString& bankCode,
                              const QString& currency) {
    // All three texts are filled in one pass, so a percent mark inside a bank name is not expanded
    // again. Bank "A", code "01" and currency "HKD" give "A_01_HKD".
    return QStringLiteral("%1_%2_%3").arg(bank, bankCode, currency);
}

// For margin types 0 and 5 the plan decides: "P" takes Limit07 and "A" the smaller limit, so 800
// and 500 give 500. Other combinations count as 0.
double TCustomerMultiplyOpenAccountBal::getOpenAvalBal() const {
    if (MarginType == 1)
        return Limit06;
    if (MarginType == 0 || MarginType == 5) {
        if (Plan == QLatin1String("P"))
            return Limit07;
        if (Plan == QLatin1String("A"))
            return qMin(Limit06, Limit07);
    }
    return 0;
}

QString TCustomAccountInfo::GetValue(const QString& name) const {
    // The equals sign belongs to the prefix, so asking for "field1" does not match a "field12"
    // line. A missing name and an empty value both return an empty text.
    const QString prefix = name + u'=';
    for (const QString& line : Values)
        if (line.startsWith(prefix, Qt::CaseInsensitive))
            return line.mid(prefix.size());
    return QString();
}

void TCustomAccountInfo::SetValue(const QString& name, const QString& value) {
    const QString prefix = name + u'=';
    // The first line with this name is rewritten in place, taking the spelling of the name passed
    // in; a new name goes to the end.
    for (QString& line : Values) {
        if (line.startsWith(prefix, Qt::CaseInsensitive)) {
            line = prefix + value;
            return;
        }
    }
    Values << prefix + value;
}

int SortBCAN(const QStringList& list, int i, int j) {
    const QString& a = list.at(i);
    const QString& b = list.at(j);
    int x = 0, y = 0;
    // Numeric order applies only if both ids are integers, which puts "9" before "10". Otherwise
    // the texts are compared, and "10" comes before "9A".
    if (rt::TryStrToInt(a, x) && rt::TryStrToInt(b, y))
        return x < y ? -1 : (x > y ? 1 : 0);
    return QString::compare(a, b, Qt::CaseSensitive);
}

QString SortedBCANText(const QString& commaText) {
    QStringList ids = commaText.split(u',', Qt::SkipEmptyParts);
    for (QString& id : ids)
        id = id.trimmed();
    ids.removeAll(QString());
    // SortBCAN compares by position in a list, so the positions are sorted and the ids stay put.
    // The text "10, 9,,2" becomes "2,9,10"; duplicates are kept.
    QList<int> order;
    for (int i = 0; i < ids.size(); ++i)
        order << i;
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return SortBCAN(ids, a, b) < 0; });
    QStringList sorted;
    for (int i : order)
        sorted << ids.at(i);
    return sorted.join(u',');
}

// --- TAccount ---

TAccount::TAccount() = default;
TAccount::~TAccount() = default;

// The getter does not set the loaded flag itself, so every call asks the model again until the
// flag is set. The result may be null and remains owned by the account.
TCustomerPSL* TAccount::GetCustomerPSL() {
    if (!CustomerPSLLoaded && model())
        model()->LoadCustomerPSL(AccountID);
    return CustomerPSL.get();
}

TCustomerLimit* TAccount::GetCustomerLimit() {
    if (!CustomerLimitLoaded && model())
        model()->LoadCustomerLimit(AccountID);
    return CustomerLimit.get();
}

std::map<QString, std::unique_ptr<TCustomerMultiAcctBal>>* TAccount::GetCustomerMultiBalanceList() {
    if (!CustomerMultiBalanceLoaded && model())
        model()->LoadCustomerMultiBalanceList(AccountID);
    // Once loaded, an empty list is still returned, so null means not loaded. The two balance list
    // getters further down return null for an empty list as well.
    return CustomerMultiBalanceLoaded ? &CustomerMultiBalanceList : nullptr;
}

TCustomerInvesID* TAccount::GetCustomerInvesID() {
    if (!CustomerInvesIDLoaded && model())
        model()->LoadCustomerInvesID(AccountID);
    return CustomerInvesID.get();
}

std::map<QString, std::unique_ptr<TCustomerMultiplyOpenAccountBal>>*
TAccount::GetCustomerOpenMultiplyBalanceList() {
    if (!CustomerOpenMultiplyBalanceLoaded && model())
        model()->LoadCustomerOpenMultiplyBalanceList(AccountID);
    return CustomerOpenMultiplyBalanceList.empty() ? nullptr : &CustomerOpenMultiplyBalanceList;
}

std::map<QString, std::unique_ptr<TMultiplyBalance>>* TAccount::GetMultiplyBalanceList() {
    if (!MultiplyBalanceLoaded && model())
        model()->LoadMultiplyBalanceList(AccountID);
    return MultiplyBalanceList.empty() ? nullptr : &MultiplyBalanceList;
}

// Each key holds "name=value" lines. The name is compared without regard to case, so "hk" finds
// "HK=123" and returns "123"; "***" returns all lines joined by commas. Lines without an equals
// sign are passed over.
QString TAccount::GetInvestorID(const QString& key, const QString& name) {
    if (!SettingsLoaded && model())
        model()->LoadAccountSetting(AccountID);
    const auto it = InvestorIDs.find(key);
    if (it == InvestorIDs.end())
        return QString();
    if (name == QLatin1String("***"))
        return it->second.join(u',');
    for (const QString& line : it->second) {
        const int eq = line.indexOf(u'=');
        if (eq >= 0 && line.left(eq).compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return QString();
}

double TAccount::GetBodLotLimit() {
    // The flag, not the value, tells whether the limit was fetched, so a genuine 0 is not asked
    // for again. The other three risk limits below work the same way.
    if (!BodLotLimitLoaded)
        SetBodLotLimit(TAccountRiskManModel::GetLotLimit(AccountID));
    return BodLotLimit;
}

double TAccount::GetForthComeLimit() {
    if (!ForthComeLimitLoaded)
        SetForthComeLimit(TAccountRiskManModel::GetForthComeLimit(AccountID));
    return ForthComeLimit;
}

double TAccount::GetCreditLimit2() {
    if (!CreditLimit2Loaded)
        SetCreditLimit2(TAccountRiskManModel::GetCreditLimit(AccountID));
    return CreditLimit2;
}

double TAccount::GetMaxMargin() {
    if (!MaxMarginLoaded)
        SetMaxMargin(TAccountRiskManModel::GetMaxMargin(AccountID));
    return MaxMargin;
}

// Setting the value also marks it loaded, so a figure stored by a bulk load is not replaced by a
// single lookup later.
void TAccount::SetBodLotLimit(double value) {
    BodLotLimit = value;
    BodLotLimitLoaded = true;
}

void TAccount::SetForthComeLimit(double value) {
    ForthComeLimit = value;
    ForthComeLimitLoaded = true;
}

void TAccount::SetCreditLimit2(double value) {
    CreditLimit2 = value;
    CreditLimit2Loaded = true;
}

void TAccount::SetMaxMargin(double value) {
    MaxMargin = value;
    MaxMarginLoaded = true;
}

// The refresh finds the custom information by AccountID, so the id has to be in place before a
// balance is set.
void TAccount::SetCashBalance(double value) {
    CashBalance = value;
    RefreshFloatingRatio();
}

void TAccount::SetMarketValue(double value) {
    MarketValue = value;
    RefreshFloatingRatio();
}

int TAccount::GetAcctStatus() {
    // Here -1 stands for not asked yet. Without a model, 0 is stored and later calls return it.
    if (AcctStatus == -1)
        AcctStatus = model() ? model()->LoadRiskManAcctStatus(AccountID) : 0;
    return AcctStatus;
}

QString TAccount::GetAcctMarginClass() {
    if (AcctMarginClass.isEmpty()) {
        QString text;
        if (model())
            model()->LoadZUBGroupMembersSingleAcctMarginClass(AccountID, text);
        AcctMarginClass = text.trimmed();
        // A blank answer is stored as "N/A" because an empty text means not asked; leaving it
        // empty would query the model on each read.
        if (AcctMarginClass.isEmpty())
            AcctMarginClass = QStringLiteral("N/A");
    }
    return AcctMarginClass;
}

int TAccount::GetAcctDayTradeStatus() {
    if (AcctDayTradeStatus == -2) {
        const int answer = model() ? model()->LoadDayTradeStatusByAcct(AccountID) : -1;
        // Every negative answer is folded into -1, since -2 is the marker for not asked. An answer
        // of -2 kept as it is would cause a new query each time.
        AcctDayTradeStatus = answer < 0 ? -1 : answer;
    }
    return AcctDayTradeStatus;
}

QString TAccount::GetCCOGInvestorID() {
    if (!(LoadFlags & lfCCOGAsked)) {
        // Marked before the call, so neither an empty answer nor a nested read leads to a second
        // query.
        LoadFlags |= lfCCOGAsked;
        if (model()) {
            QString text;
            model()->LoadCCOGInvestorID(AccountID, text);
            CCOGInvestorID = text;
        }
    }
    return CCOGInvestorID;
}

TCustomAccountInfo* TAccount::GetCustomAccountInfo() const {
    return model() ? model()->GetCustomAccountInfo(AccountID) : nullptr;
}

QString TAccount::GetClientFeatureStr() const {
    if (ClientFeature == 1)
        return resourceText("Net");
    if (ClientFeature == 2)
        return resourceText("Gross");
    return QString();
}

// Points into the account itself, so the result is valid only while the account lives. Null marks
// the fields that GetFieldValue has to compute.
const QString* TAccount::FieldText(TAccountStringField field) const {
    switch (field) {
        case afAcctId: return &AccountID;
        case afUserId: return &UserID;
        case afFirstName: return &FirstName;
        case afLastName: return &LastName;
        case afDayPhone: return &DayPhone;
        case afHomePhone: return &HomePhone;
        case afMobile: return &Mobile;
        case afFax: return &Fax;
        case afEmail: return &Email;
        case afShortCut: return &ShortCut;
        case afNationalID: return &NationalID;
        case afGender: return &Gender;
        case afDisplayAcctName: return &DisplayAcctName;
        case afDisplayChineseName: return &DisplayChineseName;
        default: return nullptr;
    }
}

QString TAccount::GetFieldValue(TAccountStringField field) {
    if (const QString* text = FieldText(field))
        return *text;
    switch (field) {
        case afAcctName:
            // Names are kept as raw bytes and converted on each read, which is why they have no
            // entry in FieldText.
            return rt::ansiToString(AcctNameRaw);
        case afChineseName:
            return rt::ansiToString(ChineseNameRaw);
        case afStatus:
            return DisplayAcctStatus();
        default:
            return QString();
    }
}

QString TAccount::DisplayAcctStatus() {
    TAccountModel* m = model();
    if (m && m->IsQuxMode())
        return resourceText(Status == 1 ? "Inactive" : "Active");
    // The status is asked for only when the model has LoadAcctStatus on; otherwise the text is
    // "Normal". Suspension is tested first, so a value of 3, with both bits set, shows "Suspend".
    if (m && m->LoadAcctStatus) {
        const int bits = GetAcctStatus();
        if (bits & 1)
            return resourceText("Suspend");
        if (bits & 2)
            return resourceText("Sell Only");
    }
    return resourceText("Normal");
}

// Unlike a currency row, an account takes its base from the custom entry "field12". With
// "field12=300", cash 200 and market value 400 the ratio is 2. If the entry is missing, unreadable
// or near zero, a real account ends at 0 and a synthetic node keeps its ratio.
void TAccount::RefreshFloatingRatio() {
    if (!IsSyntheticAccountNode(AccountID))
        FloatingRatio = 0;
    if (const TCustomAccountInfo* info = GetCustomAccountInfo()) {
        double base = 0;
        if (readNumber(info->GetValue(QStringLiteral("field12")), base) && std::fabs(base) > 1e-10)
            FloatingRatio = (CashBalance + MarketValue) / base;
    }
}

void TAccount::AddAcctCurrencyData(std::unique_ptr<TMultiCurrencyData> row) {
    // The key is copied first because the row pointer is given away in the same call that needs
    // it.
    const QString key = row->Currency;
    CurrencyList.Add(key, std::move(row));
}

// Finds the row of a currency or makes an empty one, so null comes back only for a blank code or
// if the list's Add returns it. The list owns the row.
TMultiCurrencyData* TAccount::HoldingCurrencyRecord(const QString& currency) {
    const QString code = currency.trimmed();
    if (code.isEmpty())
        return nullptr;
    if (TMultiCurrencyData* row = CurrencyList.Get(code))
        return row;
    auto row = std::make_unique<TMultiCurrencyData>(code);
    // The row needs its account id before any balance is set, because the ratio refresh treats
    // synthetic nodes differently.
    row->AccountID = AccountID;
    // Read once, when the row is made. AddUnconvertCurrency does not revisit existing rows, so
    // unconverted currencies have to be added before their rows.
    row->Unconverted = UnconvertCurrencies.contains(code);
    return CurrencyList.Add(code, std::move(row));
}

void TAccount::AddBankAccount(std::unique_ptr<TBankAccount> bank) {
    const QString key = bank->Key;
    BankAccounts.Add(key, std::move(bank));
}

void TAccount::AddUnconvertCurrency(const QString& currency) {
    const QString code = currency.trimmed();
    if (code.isEmpty() || UnconvertCurrencies.contains(code))
        return;
    // The set answers lookups and the list keeps the order of arrival; both change together, so
    // the list has no duplicates.
    UnconvertCurrencies.insert(code);
    UnconvertCurrencyList << code;
}

// Adds the figures as they are, without conversion, so both accounts must be in the same currency.
// The other account is not const because reading its limits may fetch them.
void TAccount::AddSubAcctValue(TAccount& o) {
    PL += o.PL;
    Attr446 += o.Attr446;
    MarginCall += o.MarginCall;
    BodTradeLimit += o.BodTradeLimit;
    TradeLimit += o.TradeLimit;
    BodWebTradeLimit += o.BodWebTradeLimit;
    WebTradeLimit += o.WebTradeLimit;
    BodCashBalance += o.BodCashBalance;
    SetCashBalance(CashBalance + o.CashBalance);
    Attr997 += o.Attr997;
    SetMarketValue(MarketValue + o.MarketValue);
    Attr991 += o.Attr991;
    Attr990 += o.Attr990;
    Attr443 += o.Attr443;
    Attr444 += o.Attr444;
    Attr503 += o.Attr503;
    Attr626 += o.Attr626;
    BankBalance += o.BankBalance;
    WithdrawableCashBal += o.WithdrawableCashBal;
    RequiredMargin += o.RequiredMargin;
    MaintenanceMargin += o.MaintenanceMargin;
    Attr613 += o.Attr613;
    Attr895 += o.Attr895;
    Attr894 += o.Attr894;
    HoldAmount += o.HoldAmount;
    Attr450 += o.Attr450;
    Attr899 += o.Attr899;
    NetEquity += o.NetEquity;
    CutLoss += o.CutLoss;
    // Both sides go through the getters, so a limit not fetched yet is looked up before it is
    // summed. Limits of 1000 and 500 give 1500, and the setter marks the sum as loaded so that no
    // later lookup overwrites it.
    SetCreditLimit2(GetCreditLimit2() + o.GetCreditLimit2());
    SetMaxMargin(GetMaxMargin() + o.GetMaxMargin());
    LotLimit += o.LotLimit;
    BodDailyTradeLimit += o.BodDailyTradeLimit;
    DailyTradeLimit += o.DailyTradeLimit;
    TotalCharges += o.TotalCharges;
    InterestAccrual += o.InterestAccrual;
    RefreshFloatingRatio();
}

namespace {

// The identity, name and descriptive texts both copies share.
void copyInfo(TAccount& to, TAccount& from) {
    to.AccountID = from.AccountID;
    to.UserID = from.UserID;
    to.RoleType = from.RoleType;
    to.MasterAccount = from.MasterAccount;
    to.FirstName = from.FirstName;
    to.LastName = from.LastName;
    to.AcctNameRaw = from.AcctNameRaw;
    to.ChineseNameRaw = from.ChineseNameRaw;
    to.DayPhone = from.DayPhone;
    to.HomePhone = from.HomePhone;
    to.Mobile = from.Mobile;
    to.Fax = from.Fax;
    to.Email = from.Email;
    to.NationalID = from.NationalID;
    to.Gender = from.Gender;
    to.DisplayAcctName = from.DisplayAcctName;
    to.DisplayChineseName = from.DisplayChineseName;
    to.ShortCut = from.ShortCut;
    to.Attr410 = from.Attr410;
    to.ClientClass = from.ClientClass;
    to.CustomerType = from.CustomerType;
    to.ClientTitle = from.ClientTitle;
    to.SuspStock = from.SuspStock;
    to.Online = from.Online;
    to.CutLossTime = from.CutLossTime;
    to.CutLossValue = from.CutLossValue;
    to.CutLossStatus = from.CutLossStatus;
    to.IsCutLossTrigger = from.GetIsCutLossTrigger();
    to.IsMarginFreezeAcct = from.GetIsMarginFreezeAcct();
    to.BodUpdateTime = from.BodUpdateTime;
    // The stored field is copied, not the getter's result, so copying sends no query. A -2 is
    // carried over as well, and the copy then asks when first read.
    to.AcctDayTradeStatus = from.AcctDayTradeStatus;
    to.AcctMarginClass = from.AcctMarginClass;
    to.CreditLimit2 = from.CreditLimit2;
    // Value and flag travel together: without the flag the copy would look the limit up again, and
    // the flag alone would vouch for an old figure.
    to.CreditLimit2Loaded = from.CreditLimit2Loaded;
    to.ClientFeature = from.ClientFeature;
    to.ClientNature = from.ClientNature;
    to.Attr1205 = from.Attr1205;
    to.Attr449 = from.Attr449;
    to.InterestAccrual = from.InterestAccrual;
    to.Attr999 = from.Attr999;
    to.Attr980 = from.Attr980;
    to.Attr981 = from.Attr981;
    to.Attr449Sum = from.Attr449Sum;
}

}  // namespace

// Left alone, among others: BodWebTradeLimit, WebTradeLimit, Attr498, Attr1121,
// WithdrawableCashBal, Attr443, Attr444, Attr503, BankBalance, Status, AcctNature,
// ServicePlan, AcctStatus, Address, LoadFlags, CCOGInvestorID, Attr1202 to Attr1204,
// ProfessionalInvestor, DetailUserID, MoreInfoLoaded, the simulation ids, the lists and the
// lazily loaded records.
void TAccount::assign(TAccount& o) {
    // The identity comes first because the balance setters at the end look up custom information
    // by the new AccountID.
    copyInfo(*this, o);
    MarginType = o.MarginType;
    BodTradeLimit = o.BodTradeLimit;
    TradeLimit = o.TradeLimit;
    BodCashBalance = o.BodCashBalance;
    Attr1106 = o.Attr1106;
    Attr469 = o.Attr469;
    Attr615 = o.Attr615;
    Attr616 = o.Attr616;
    Margin = o.Margin;
    RequiredMargin = o.RequiredMargin;
    MaintenanceMargin = o.MaintenanceMargin;
    PL = o.PL;
    Attr446 = o.Attr446;
    MarginCall = o.MarginCall;
    BodLotLimit = o.BodLotLimit;
    BodLotLimitLoaded = o.BodLotLimitLoaded;
    LotLimit = o.LotLimit;
    ForthComeLimit = o.ForthComeLimit;
    ForthComeLimitLoaded = o.ForthComeLimitLoaded;
    BodDailyTradeLimit = o.BodDailyTradeLimit;
    DailyTradeLimit = o.DailyTradeLimit;
    Attr894 = o.Attr894;
    Attr895 = o.Attr895;
    Attr450 = o.Attr450;
    Attr626 = o.Attr626;
    CutLoss = o.CutLoss;
    Attr997 = o.Attr997;
    Attr613 = o.Attr613;
    Attr211 = o.Attr211;
    Attr991 = o.Attr991;
    Attr990 = o.Attr990;
    HoldAmount = o.HoldAmount;
    Attr899 = o.Attr899;
    TotalCharges = o.TotalCharges;
    NetEquity = o.NetEquity;
    MaxMargin = o.MaxMargin;
    MaxMarginLoaded = o.MaxMarginLoaded;
    // FloatingRatio is not copied but worked out again from the copied balances. A synthetic node
    // without a usable "field12" therefore keeps its own earlier ratio.
    SetCashBalance(o.CashBalance);
    SetMarketValue(o.MarketValue);
    RefreshFloatingRatio();
}

