/*
 * Looks up the user's broker and account lists once, at construction, then forwards load requests
 * and model events through two callbacks, skipped while unset.
 */
#include "CTFControl.h"

#include "RiskManModel.h"
#include "UserProfile.h"

TCTFControl::TCTFControl() {
    if (const TUserProfile* profile = TUserProfile::GetInstance()) {
        BrokerList = TUserRiskManModel::GetBrokerID(profile->UserID);
        AccountList = TUserRiskManModel::GetAccountID(profile->UserID);
    }
}

void TCTFControl::RequestData() {
    if (OnLoad)
        OnLoad(BrokerList, AccountList);
}

void TCTFControl::RefreshCTFData(TObjectRef event, TObjectRef key) {
    if (OnData)
        OnData(event, key);
}
