#include "MarketViewSupport.h"

#include "Kx2BaseSessionModel.h"
#include "ResourceMan.h"
#include "UserConfigMgr.h"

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

}  // namespace MarketViewSupport
