/*
 * Sends commission and fee queries to the order server and files the replies in the inherited
 * commission and fee tables. Queries return nothing themselves: the constructor hooks the reply
 * events, and each handler stores its figures before firing the fee update. Replies name the
 * account in attribute 10 and, for commissions, the operator flag in 400.
 */
#include "AEZubCharge.h"

#include "AttrObject.h"
#include "orderITS.h"

namespace {

// Reply figures are decimal texts; a missing or unreadable one counts as 0.
double figure(const TAttrObject* reply, int id) {
    return reply->getDoubleValue(id);
}

}  // namespace

AEZubCharge::AEZubCharge() {
    if (orderITS* server = orderITS::GetInstance()) {
        // The handlers hold a bare pointer to this object, so it has to live as long as they can
        // be called. They are hooked only if the client already exists.
        server->OnLoadCommission = [this](TAttrObject* reply) { OnCommission(reply); };
        server->OnLoadCommissionNFee = [this](TAttrObject* reply) { OnCommissionNFee(reply); };
        server->OnLoadFee = [this](TAttrObject* reply) { OnFee(reply); };
    }
}

void AEZubCharge::LoadAccountFees(const QString& account) {
    if (account.isEmpty())
        return;
    if (orderITS* server = orderITS::GetInstance())
        server->QueryCommNFeeByAccount(account);
}

void AEZubCharge::LoadUserFees(const QString& users) {
    if (users.isEmpty())
        return;
    if (orderITS* server = orderITS::GetInstance())
        server->QueryCommNFeeByUser(users);
}

void AEZubCharge::QueryCommission(zubCommission* row) {
    if (!row || row->OperatorFlag.isEmpty())
        return;
    if (orderITS* server = orderITS::GetInstance())
        server->QueryCommission(row->Account, row->OperatorFlag);
}

void AEZubCharge::OnCommission(TAttrObject* reply) {
    if (!reply)
        return;
    // Updates a row that is already filed and leaves its Maximum alone. Listeners are told even
    // when no row matches.
    if (zubCommission* row =
            m_commissions.Get(CommissionKey(reply->getValue(10), reply->getValue(400)))) {
        row->Rate = figure(reply, 200);
        row->Minimum = figure(reply, 201);
    }
    FireFeeUpdate(reply);
}

void AEZubCharge::OnCommissionNFee(TAttrObject* reply) {
    if (!reply)
        return;
    zubCommission commission;
    commission.Account = reply->getValue(10);
    commission.OperatorFlag = reply->getValue(400);
    commission.Rate = figure(reply, 200);
    commission.Minimum = figure(reply, 201);
    commission.Maximum = figure(reply, 202);
    PutCommission(commission);
    zubAcctFee* fee = GetAcctFee(commission.Account);
    // Attributes 200 to 202 hold the commission here, so the charges start at 205. In OnFee they
    // start at 200: the CCASS minimum is 208 here but 203 there.
    fee->StampDuty.Rate = figure(reply, 205);
    fee->Levy.Rate = figure(reply, 206);
    fee->CCASS.Rate = figure(reply, 207);
    fee->CCASS.Minimum = figure(reply, 208);
    fee->CCASS.Maximum = figure(reply, 209);
    fee->TradingFee.Rate = figure(reply, 210);
    fee->Tax.Rate = figure(reply, 211);
    fee->InvestorLevy.Rate = figure(reply, 212);
    fee->SixthCharge.Rate = figure(reply, 213);
    FireFeeUpdate(reply);
}

void AEZubCharge::OnFee(TAttrObject* reply) {
    if (!reply)
        return;
    // Five figures change; the trading fee, tax and other levies keep the values of the last
    // combined reply.
    if (zubAcctFee* fee = m_fees.Get(reply->getValue(10))) {
        fee->StampDuty.Rate = figure(reply, 200);
        fee->Levy.Rate = figure(reply, 201);
        fee->CCASS.Rate = figure(reply, 202);
        fee->CCASS.Minimum = figure(reply, 203);
        fee->CCASS.Maximum = figure(reply, 204);
    }
    FireFeeUpdate(reply);
}
