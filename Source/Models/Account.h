#pragma once

#include "KeyedList.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>

// The account records: one trading account with its balances, limits and risk flags, its
// rows per currency (plus the synthetic "GROUP" and "TOTAL" rows) and the small records that
// hang off an account. They hold no connection logic: the account model creates, fills and
// owns them, and the lazily loaded parts ask the installed model once.

class TAccount;
class TCustomAccountInfo;

enum TAccountStringField {
    afAcctId = 0,
    afUserId,
    afFirstName,
    afLastName,
    afAcctName,
    afChineseName,
    afDayPhone,
    afHomePhone,
    afMobile,
    afFax,
    afEmail,
    afShortCut,
    afClientID,
    afNationalID,
    afGender,
    afDisplayAcctName,
    afDisplayChineseName,
    afHotList,
    afStatus
};

// One account in one currency, or a synthetic row of the account.
class TMultiCurrencyData {
public:
    explicit TMultiCurrencyData(const QString& currency = QString());

    QString Currency;
    bool Unconverted = false;
    QString AccountID;
    double MarketValue = 0, CashBalance = 0;
    double PL = 0, Attr446 = 0, MarginCall = 0;
    double BodTradeLimit = 0, TradeLimit = 0;
    double BodWebTradeLimit = 0, WebTradeLimit = 0;
    double BodCashBalance = 0;
    double Attr997 = 0, Attr991 = 0, Attr990 = 0, Attr443 = 0, Attr444 = 0, Attr503 = 0,
           Attr626 = 0, Attr469 = 0;
    double WithdrawableCashBal = 0, RequiredMargin = 0, MaintenanceMargin = 0;
    double Attr895 = 0, Attr894 = 0;
    QString SuspStock;
    double HoldAmount = 0;
    double Attr450 = 0, Attr899 = 0;
    double NetEquity = 0, CutLoss = 0;
    double ForthComeLimit = 0, BodLotLimit = 0, LotLimit = 0;
    double BodDailyTradeLimit = 0, DailyTradeLimit = 0, TotalCharges = 0;
    QString UserID, BasketID;
    double InterestAccrual = 0, Attr613 = 0;
    double LoadedAvailableBalance = 0, AvailableBalance = 0;
    double GrossTradeLimit = 0, CreditInterest = 0, DebitInterest = 0;
    double CustomBalance = 0;
    double CreditLimit = 0;
    double Attr1205 = 0, Attr449 = 0;
    double RatioBase = 0;
    double FloatingRatio = 0;
    double Attr999 = 0;
    double Attr980 = 0, Attr981 = 0;
    double Attr449Sum = 0;

    void SetCashBalance(double value);
    void SetMarketValue(double value);
    void RefreshFloatingRatio();
    // Every amount to 0 and SuspStock empty; flags, currency and ids stay.
    void InitializeData();
    // Every amount and SuspStock of the other row; flags, currency and ids stay.
    void AssignValue(const TMultiCurrencyData& other);
    // Adds the other row when it has the same currency (Attr980 and Attr981 stay).
    void AddValue(const TMultiCurrencyData& other);
    // Adds the other row converted at its currency's rate (Attr980 and Attr981 stay).
    void AddValueToBaseCurrency(const TMultiCurrencyData& other);

private:
    void addScaled(const TMultiCurrencyData& other, double rate);
};

class TBankAccount {
public:
    QString Key, Account, Bank, BankCode, Currency;
    int Status = 0;
    QString BankAC, BankACName;
    // "%s_%s_%s" of bank, bank code and currency.
    static QString MakeKey(const QString& bank, const QString& bankCode, const QString& currency);
};

class TBCANInfo {
public:
    QString AccountID;
    QString IDList;  // comma text
};

class TMultiplyBalance {
public:
    QString Currency;
    double BodBalance = 0, BodRate = 0;
    void Assign(const TMultiplyBalance& other) { *this = other; }
};

class TCustomerPSL {
public:
    double ConsolPSL = 0, ConsolTDB = 0;
    QString HKID;
    QString ServicePlan;  // "A" or "P"
    double MVM = 0, SavingPlanBalance = 0;
};

class TCustomerInvesID {
public:
    QString SZSEInvestorID, SHSEInvestorID;
};

class TCustomerLimit {
public:
    double CreditLimit = 0, MarginLimit = 0;
};

class TCustomerMultiplyOpenAccountBal {
public:
    QString Currency;
    double Limit06 = 0, Limit07 = 0;
    int MarginType = 0;
    QString Plan;
    double getOpenAvalBal() const;
};

class TCustomerMultiAcctBal {
public:
    QString Currency;
    double Limit01 = 0, Limit09 = 0;
};

class TCustomAccountInfo {
public:
    QStringList Values;  // name=value
    QString GetValue(const QString& name) const;
    void SetValue(const QString& name, const QString& value);
};

class TCustomAccountGroup {
public:
    QString GroupName;
    TRefList<TAccount> Accounts;
};

class TAcctOnlineInfo {
public:
    QString AccountID;
    int State = -1;
};

class TAccountLoadedInfo {
public:
    QString AccountID;
    bool First = false, Second = true;
};

class TNewOpenAccount {
public:
    QString Time;
    TAccount* Account = nullptr;
};

class TAccountShortCut {
public:
    QString Account, ShortCut;
};

// Bits of TAccount::LoadFlags.
enum : quint32 {
    lfCurrencyLoaded = 0x01,
    lfCCOGAsked = 0x02,
    // The account's own BCAN lists were read whole.
    lfBCANLoaded = 0x04,
    lfFromSubscription = 0x20,
    lfBankLoaded = 0x40,
    // The order server has sent the account's details (an i-Mode sub-account included).
    lfDetailsLoaded = 0x80,
};

class TAccount {
public:
    TAccount();
    ~TAccount();
    TAccount(const TAccount&) = delete;
    TAccount& operator=(const TAccount&) = delete;

    double MarketValue = 0;
    double CashBalance = 0;
    // The last risk notification sent to the account and whether its holder marked it read.
    QString RiskNotifyMsgID;
    bool RiskNotifyReplied = false;
    // When that notification went out, as the margin monitor shows it ("hh:mm:ss yyyy/mm/dd").
    QString RiskNotifyMsgTime;
    TKeyedList<TMultiCurrencyData> CurrencyList;
    quint32 LoadFlags = 0;
    QString CCOGInvestorID;
    double Attr1202 = 0;
    bool Attr1203 = false;
    double Attr1204 = 0;
    int ClientFeature = 0;
    double Attr1205 = 0;
    double Attr449 = 0;
    bool ProfessionalInvestor = false;
    TKeyedList<TBankAccount> BankAccounts;
    QString AccountID, UserID, DetailUserID;
    int RoleType = 0;
    QString MasterAccount;
    QString FirstName, LastName;
    QByteArray AcctNameRaw, ChineseNameRaw;
    QString DayPhone, HomePhone, Mobile;
    QString Fax, Email, NationalID, Gender;
    QString DisplayAcctName, DisplayChineseName;
    double BodWebTradeLimit = 0, WebTradeLimit = 0;
    double Attr498 = 0;
    double InterestAccrual = 0;
    QString Attr1121;
    double BodTradeLimit = 0, TradeLimit = 0, BodCashBalance = 0;
    double Attr1106 = 0;
    double WithdrawableCashBal = 0;
    double Attr469 = 0;
    double Attr615 = 0, Attr616 = 0;
    int Margin = 0;
    QString ServicePlan;
    int MarginType = 0;
    double RequiredMargin = 0, MaintenanceMargin = 0, PL = 0;
    double Attr446 = 0;
    double MarginCall = 0;
    double BodLotLimit = 0;
    bool BodLotLimitLoaded = false;
    double LotLimit = 0;
    double ForthComeLimit = 0;
    bool ForthComeLimitLoaded = false;
    QString ShortCut;
    bool Attr410 = false;
    QString ClientClass, CustomerType, ClientTitle;
    int Status = 0;
    QString AcctNature;
    QString SuspStock;
    double BodDailyTradeLimit = 0, DailyTradeLimit = 0;
    std::map<QString, std::unique_ptr<TMultiplyBalance>> MultiplyBalanceList;
    bool MultiplyBalanceLoaded = false;
    double Attr894 = 0, Attr895 = 0;
    double Attr450 = 0, Attr443 = 0, Attr444 = 0, Attr503 = 0, Attr626 = 0;
    double CutLoss = 0;
    double BankBalance = 0;
    double Attr997 = 0, Attr613 = 0, Attr211 = 0, Attr991 = 0, Attr990 = 0;
    double HoldAmount = 0;
    double Attr899 = 0;
    double TotalCharges = 0, NetEquity = 0;
    std::map<QString, QStringList> InvestorIDs;
    bool SettingsLoaded = false;
    std::map<QString, std::unique_ptr<TCustomerMultiplyOpenAccountBal>>
        CustomerOpenMultiplyBalanceList;
    bool CustomerOpenMultiplyBalanceLoaded = false;
    std::unique_ptr<TCustomerPSL> CustomerPSL;
    bool CustomerPSLLoaded = false;
    std::unique_ptr<TCustomerInvesID> CustomerInvesID;
    bool CustomerInvesIDLoaded = false;
    std::unique_ptr<TCustomerLimit> CustomerLimit;
    bool CustomerLimitLoaded = false;
    int AcctStatus = -1;
    QByteArray Address;
    bool MoreInfoLoaded = false;
    bool Online = false;
    QString CutLossTime;
    double CutLossValue = 0;
    int CutLossStatus = -1;
    bool IsMarginFreezeAcct = false, IsCutLossTrigger = false;
    QString BodUpdateTime;
    QString SimUserID, SimBasketID;
    int AcctDayTradeStatus = -2;
    // The account's margin ratio from the order server; -2 not asked yet, -1 none.
    int MarginRatio = -2;
    // The day-trade margin ratio as the account's model loads it (the desk's day-trade status,
    // the order server's margin ratio): -1 none, -2 not loaded.
    int DayTradeMarginRatio() const {
        return AcctDayTradeStatus > -2 ? AcctDayTradeStatus : MarginRatio;
    }
    QString AcctMarginClass;
    double CreditLimit2 = 0;
    bool CreditLimit2Loaded = false;
    double MaxMargin = 0;
    bool MaxMarginLoaded = false;
    int ClientNature = 0;
    std::map<QString, std::unique_ptr<TCustomerMultiAcctBal>> CustomerMultiBalanceList;
    bool CustomerMultiBalanceLoaded = false;
    // Interest accrued so far, by currency (read once per account, bit 0x10 of LoadFlags).
    QHash<QString, double> AccrueInterest;
    double FloatingRatio = 0;
    double Attr999 = 0;
    double Attr980 = 0, Attr981 = 0;
    double Attr449Sum = 0;
    QSet<QString> UnconvertCurrencies;
    QStringList UnconvertCurrencyList;

    // --- lazily loaded parts: the installed model is asked once ---
    TCustomerPSL* GetCustomerPSL();
    TCustomerLimit* GetCustomerLimit();
    std::map<QString, std::unique_ptr<TCustomerMultiAcctBal>>* GetCustomerMultiBalanceList();
    TCustomerInvesID* GetCustomerInvesID();
    std::map<QString, std::unique_ptr<TCustomerMultiplyOpenAccountBal>>*
    GetCustomerOpenMultiplyBalanceList();
    std::map<QString, std::unique_ptr<TMultiplyBalance>>* GetMultiplyBalanceList();
    // "***" as name gives the key's whole list as comma text.
    QString GetInvestorID(const QString& key, const QString& name);

    double GetBodLotLimit();
    double GetForthComeLimit();
    double GetCreditLimit2();
    double GetMaxMargin();
    void SetBodLotLimit(double value);
    void SetForthComeLimit(double value);
    void SetCreditLimit2(double value);
    void SetMaxMargin(double value);
    void SetCashBalance(double value);
    void SetMarketValue(double value);
    void SetAcctStatus(int bits) { AcctStatus = bits; }
    int GetAcctStatus();
    QString GetAcctMarginClass();
    int GetAcctDayTradeStatus();
    QString GetCCOGInvestorID();
    TCustomAccountInfo* GetCustomAccountInfo() const;
    QString GetClientFeatureStr() const;
    bool GetIsMasterAcct() const { return RoleType == 9 || RoleType == 10; }
    bool GetIsSubAcct() const { return RoleType == 1; }
    bool GetIsCutLossTrigger() const { return IsCutLossTrigger; }
    bool GetIsMarginFreezeAcct() const { return IsMarginFreezeAcct; }
    QString GetFieldValue(TAccountStringField field);
    // The stored text of a field kept as it is shown (ids, names, phones...); nullptr for a
    // field made when asked (raw names, status, client id, hot list).
    const QString* FieldText(TAccountStringField field) const;
    QString DisplayAcctStatus();
    void RefreshFloatingRatio();

    void AddAcctCurrencyData(std::unique_ptr<TMultiCurrencyData> row);
    // The record of a currency the account holds an instrument in. An account holding a
    // stock of a currency it has no money in (a yuan counter bought from dollars) gets an
    // empty record of it, kept apart when the account keeps that currency apart, so that the
    // stock's value stands in a row of its own money and the totals stay the sum of rows.
    TMultiCurrencyData* HoldingCurrencyRecord(const QString& currency);
    void AddBankAccount(std::unique_ptr<TBankAccount> bank);
    // Adds another account's amounts into this one (master aggregates).
    void AddSubAcctValue(TAccount& other);
    // Copies the identity, balances and risk data of another account; the fields named in
    // the header comment of the implementation keep their values.
    void assign(TAccount& other);
    // Adds the currency to the account's unconverted ones (each once).
    void AddUnconvertCurrency(const QString& currency);
};

// The comparison that sorts a BCAN id list: numbers by value, anything else as text.
int SortBCAN(const QStringList& list, int i, int j);
// The id list sorted by SortBCAN, as comma text.
QString SortedBCANText(const QString& commaText);
// Whether an account id names one of the synthetic total and group nodes of the account
// views, whose floating ratio the views set themselves.
bool IsSyntheticAccountNode(const QString& accountId);
