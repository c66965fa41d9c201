#pragma once

#include "ChangeNotifier.h"
#include "KeyedList.h"

#include <QString>

class TAttrObject;

#define CID_COMMISSIONNFEE "CommissionNFee"

// One commission row: rate (a fraction of the trade value), minimum and maximum, per
// account ("***" for every account) and operator flag (attribute 400 of an order).
class zubCommission {
public:
    QString Account, OperatorFlag;
    double Rate = 0, Minimum = 0, Maximum = 0;
};

// The rate, minimum and maximum of one exchange or clearing charge.
struct zubChargeRate {
    double Rate = 0, Minimum = 0, Maximum = 0;
};

// The charge rates of one account.
class zubAcctFee {
public:
    QString Account;
    zubChargeRate StampDuty, Levy, CCASS, TradingFee, Tax, InvestorLevy, SixthCharge;
};

// The result of one fee calculation, in the base currency. Unconverted says the value could
// not be converted (its currency's rate has not arrived): the figures are then in the
// order's currency and must not be summed with converted ones.
class zubFee {
public:
    double Value = 0, Commission = 0, StampDuty = 0, Levy = 0, CCASS = 0, NetFee = 0,
           TradingFee = 0, Tax = 0, InvestorLevy = 0, SixthCharge = 0;
    bool Unconverted = false;
    // The fee table holds no charges of the product (a future or an option pays the
    // exchange's per-contract charges, which only the server's own figures give): the zeros
    // are no charges, they are not known.
    bool NotCharged = false;
    // The figures are what the order server charged this one order (a derivative's): a row
    // of several orders adds each order's, it is not charged again on the row's value.
    bool PerOrder = false;
};

// The fee model: commission rows by account and operator flag, charge rates by account.
// The mode's subclass fills the rows; exactly one is installed.
class zubCharge : public TChangeNotifier {
public:
    zubCharge();
    ~zubCharge() override;

    static zubCharge* GetInstance();
    static void SetInstance(zubCharge* model);

    virtual void QueryCommission(zubCommission* /*row*/) {}
    // In i-Mode asks the order server for the account's rows; the other modes' subclasses.
    virtual void LoadAccountFees(const QString& account);
    virtual void LoadUserFees(const QString& /*users*/) {}
    // The session's own account in i-Mode, else every account of the user and its members.
    virtual void LoadAll();

    // The account's row of the flag, else the "***" row of the flag; nothing is added.
    zubCommission* FindCommission(const QString& account, const QString& operatorFlag) const;
    // The row for an order: its account and flag, else "***" and the flag, else a new zero
    // row under the order's key. Never null.
    zubCommission* GetOrderCommission(const QString& account, const QString& operatorFlag);
    // The account's charge rates, added as zeros when missing. Never null.
    zubAcctFee* GetAcctFee(const QString& account);
    // Stores a row (the loaders); an existing row of the key is replaced in place.
    zubCommission* PutCommission(const zubCommission& row);

    [[nodiscard]] TNotifyHandle RegisterFeeCallback(TObjectRef owner,
                                                    std::function<void(TAttrObject*)> callback);
    void FireFeeUpdate(TAttrObject* reply);

    static QString CommissionKey(const QString& account, const QString& flag) {
        return account + u'.' + flag;
    }

    bool UseOperatorFlag = false;
    int CommissionCount() const { return m_commissions.Count(); }

protected:
    TKeyedList<zubCommission> m_commissions;
    TKeyedList<zubAcctFee> m_fees;
};
