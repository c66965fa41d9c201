#include "OrderEntryShared.h"

#include "Account.h"
#include "AccountModel.h"
#include "OrderActionControl.h"
#include "UserProfile.h"

namespace OrderEntryShared {

bool HoldsFieldSeparator(const QString& text) {
    return text.contains(u'|') || text.contains(u'\r') || text.contains(u'\n');
}

bool HoldsFreeTextSeparator(const QString& text) {
    return HoldsFieldSeparator(text) || text.contains(u',') || text.contains(u'=');
}

TPlaceOrderEvent PlaceOrderBinding(bool calculateFirst) {
    if (calculateFirst)
        return [](QObject* sender, TzubOrder* order) {
            TOrderActionControl* service = TOrderActionControl::GetInstance();
            return service && service->CalculateAndPlaceOrder(sender, order);
        };
    return [](QObject* sender, TzubOrder* order) {
        TOrderActionControl* service = TOrderActionControl::GetInstance();
        return service && service->DoPlaceOrder(sender, order);
    };
}

QString NextIdentifyID() {
    static quint64 counter = 0;
    return QString::number(++counter);
}

QString AccountDisplayName(const QString& account) {
    TAccountModel* accounts = TAccountModel::GetInstance();
    const TUserProfile* profile = TUserProfile::GetInstance();
    if (!accounts || !profile || HoldsFieldSeparator(account))
        return {};
    if (TAccount* known = accounts->GetAccountInfo(account);
        known && profile->isAccessableUser(known->UserID))
        return known->DisplayAcctName;
    return {};
}

}  // namespace OrderEntryShared
