/*
 * Keeps commission rows and charge rates in two keyed lists, asks for them to be loaded and passes
 * fee replies on to listeners. This base class asks the order server for one account in mode 1; in
 * other modes LoadAll hands a list of users to LoadUserFees. FindCommission leaves the lists
 * alone, while GetOrderCommission and GetAcctFee store a zero row when they find none.
 */
#include "zubCharge.h"

#include "Kx2ApplicationProfile.h"
#include "Kx2BaseSessionModel.h"
#include "UserProfile.h"
#include "AttrObject.h"
#include "orderITS.h"

namespace {
zubCharge* g_charge = nullptr;
}

zubCharge::zubCharge() = default;

zubCharge::~zubCharge() {
    // A model destroyed after its successor was installed must not clear the successor's pointer.
    if (g_charge == this)
        g_charge = nullptr;
}

zubCharge* zubCharge::GetInstance() {
    return g_charge;
}

void zubCharge::SetInstance(zubCharge* model) {
    g_charge = model;
}

void zubCharge::LoadAccountFees(const QString& account) {
    if (TKx2ApplicationProfile::GetInstance().Mode != 1 || account.isEmpty())
        return;
    if (orderITS* server = orderITS::GetInstance())
        server->QueryCommNFeeByAccount(account);
}

void zubCharge::LoadAll() {
    TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    const QString user = session ? session->GetLoginID() : QString();
    if (TKx2ApplicationProfile::GetInstance().Mode == 1) {
        LoadAccountFees(user);
        return;
    }
    // The login comes first and members follow without blanks or repeats: A with members A, B and
    // an empty name gives "A,B".
    QStringList users{user};
    if (const TUserProfile* profile = TUserProfile::GetInstance())
        for (const QString& member : profile->GetAccessableUser().Keys())
            if (!member.isEmpty() && !users.contains(member))
                users << member;
    LoadUserFees(users.join(u','));
}

zubCommission* zubCharge::FindCommission(const QString& account,
                                         const QString& operatorFlag) const {
    if (zubCommission* own = m_commissions.Get(CommissionKey(account, operatorFlag)))
        return own;
    return m_commissions.Get(CommissionKey(QStringLiteral("***"), operatorFlag));
}

zubCommission* zubCharge::GetOrderCommission(const QString& account, const QString& operatorFlag) {
    // With the switch off every order uses the blank flag, so one row serves the whole account.
    const QString flag = UseOperatorFlag ? operatorFlag : QString();
    if (zubCommission* row = FindCommission(account, flag))
        return row;
    // Stored under the account's own key, so a later PutCommission fills this same object and
    // pointers handed out here see the new rates.
    auto fresh = std::make_unique<zubCommission>();
    fresh->Account = account;
    fresh->OperatorFlag = flag;
    return m_commissions.Add(CommissionKey(account, flag), std::move(fresh));
}

zubAcctFee* zubCharge::GetAcctFee(const QString& account) {
    if (zubAcctFee* row = m_fees.Get(account))
        return row;
    auto fresh = std::make_unique<zubAcctFee>();
    fresh->Account = account;
    return m_fees.Add(account, std::move(fresh));
}

zubCommission* zubCharge::PutCommission(const zubCommission& row) {
    const QString key = CommissionKey(row.Account, row.OperatorFlag);
    zubCommission* stored = m_commissions.Get(key);
    if (!stored)
        stored = m_commissions.Add(key, std::make_unique<zubCommission>());
    *stored = row;
    return stored;
}

TNotifyHandle zubCharge::RegisterFeeCallback(TObjectRef owner,
                                             std::function<void(TAttrObject*)> callback) {
    return ListenChannel(
        QStringLiteral(CID_COMMISSIONNFEE),
        [callback = std::move(callback)](TObjectRef event, TObjectRef) {
            callback(event.as<TAttrObject>());
        },
        owner);
}

void zubCharge::FireFeeUpdate(TAttrObject* reply) {
    FireChannelizedEvent(QStringLiteral(CID_COMMISSIONNFEE), reply);
}
