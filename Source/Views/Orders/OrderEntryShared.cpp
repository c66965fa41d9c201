#include "OrderEntryShared.h"

#include "Account.h"
#include "AccountModel.h"
#include "OrderActionControl.h"
#include "UserProfile.h"
#include "zubOrder.h"

#include <QDate>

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

// --- shared with the futures ticket ---
namespace OrderEntryShared {

QDate ComingFriday(const QDate& day) {
    // Monday 1 .. Sunday 7: days to the Friday, Saturday counting to the next week's.
    static const int ahead[] = {0, 4, 3, 2, 1, 0, 6, 5};
    return day.addDays(ahead[day.dayOfWeek()]);
}

TPlaceOrderListEvent PlaceOrderListBinding() {
    return [](std::vector<std::unique_ptr<TzubOrder>>& orders) {
        TOrderActionControl* service = TOrderActionControl::GetInstance();
        if (!service || orders.empty())
            return false;
        for (auto& order : orders)
            if (!service->DoPlaceOrder(nullptr, order.get()))
                return false;
        return true;
    };
}

}  // namespace OrderEntryShared
