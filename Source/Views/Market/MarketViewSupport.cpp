#include "MarketViewSupport.h"

#include "Kx2BaseSessionModel.h"
#include "ResourceMan.h"
#include "UserConfigMgr.h"
#include "rtStringList.h"

namespace MarketViewSupport {

bool newCategoryStyle() {
    static const bool on =
        TUserConfigMgr::GetInstance().GetBooleanValue("CLIENT APP", "NewCategoryStyle");
    return on;
}

QString caption(const char* text) {
    return TResourceMan::GetInstance().GetResourceString(
        text, TUserConfigMgr::GetInstance().GetIntValue("Preference", "Language"));
}

bool entitled(const QString& code) {
    TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    return session && session->CheckEntitlement(code);
}

QStringList exchangeList() {
    return rt::splitCommaText(
        TUserConfigMgr::GetInstance().GetStrValue("CLIENT APP", "exchangeList"));
}

QString futuresExchange() {
    const QString exchange =
        TUserConfigMgr::GetInstance().GetStrValue("CLIENT APP", "HKFESeries").trimmed();
    return exchange.isEmpty() ? QStringLiteral("HKFE") : exchange;
}

QString defaultUnderlyer(const QString& exchange) {
    const QString underlyer =
        TUserConfigMgr::GetInstance().GetStrValue("CLIENT APP", "DefaultUnderlyer").trimmed();
    if (underlyer.isEmpty() && exchange == QLatin1String("HKFE"))
        return QStringLiteral("HSI");
    return underlyer;
}

}  // namespace MarketViewSupport
