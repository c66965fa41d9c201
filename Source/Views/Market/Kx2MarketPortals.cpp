/*
 * Registers three web portal windows and works out the address that each one loads. The contract
 * window needs SetupParam to store the series before CustomAction opens its page, while the other
 * two load their page from Clone. Their addresses come from the client settings; for the
 * subscription and grey market windows a blank address hides the window and loads nothing.
 */
#include "Kx2MarketPortals.h"

#include "Kx2ApplicationProfile.h"
#include "Kx2FunctionRegistry.h"
#include "MarketViewSupport.h"
#include "UserConfigMgr.h"
#include "rtSysUtils.h"
#include "zubLog.h"


namespace {

struct RegisterMarketPortals {
    RegisterMarketPortals() {
        TKx2FunctionRegistry& registry = TKx2FunctionRegistry::GetInstance();
        // The 4 is the same number that GetFrameCategory returns in these three classes, so the
        // two have to change together.
        registry.RegisterFrame(4, [] { return static_cast<TFrameKx2Base*>(new TKX2ContractDetailInfoFrm); });
        registry.RegisterFrame(4, [] { return static_cast<TFrameKx2Base*>(new TKX2MktDataSubFrm); });
        registry.RegisterFrame(4, [] { return static_cast<TFrameKx2Base*>(new TKx2GreyMarketPriceFrm); });
    }
} registerMarketPortals;

QString config(const char* key) {
    return TUserConfigMgr::GetInstance().GetStrValue(QStringLiteral("CLIENT APP"), QLatin1String(key)).trimmed();
}

}  // namespace

// --- contract detail ---

TKX2ContractDetailInfoFrm::TKX2ContractDetailInfoFrm(QWidget* owner) : TWebPortalFrm(owner) {
    setObjectName(QStringLiteral("KX2ContractDetailInfoFrm"));
}

void TKX2ContractDetailInfoFrm::SetupParam(const QStringList& params) {
    // An empty parameter list gives an empty series, which CustomAction then refuses. The caption
    // is announced after Series is set because GetTitleCaption appends it.
    Series = params.value(0).trimmed();
    if (OnCaptionChange)
        OnCaptionChange(this, GetTitleCaption());
}

void TKX2ContractDetailInfoFrm::CustomAction(bool) {
    if (Series.isEmpty())
        return;
    const QString url = portal::ContractDetailUrl(ClientApp(QStringLiteral("ContractInfoURL")), Language(), Series);
    OpenPageLogged(url);
}

// --- market data subscription ---

TKX2MktDataSubFrm::TKX2MktDataSubFrm(QWidget* owner) : TWebPortalFrm(owner) {
    setObjectName(QStringLiteral("KX2MktDataSubFrm"));
}

int TKX2MktDataSubFrm::GetFrameGroupIndex() const {
    return MarketViewSupport::styled(4, 3);
}

bool TKX2MktDataSubFrm::GetIsVisible() const {
    return TKx2ApplicationProfile::GetInstance().Mode == 1 &&
           !ClientApp(QStringLiteral("MarketDataSubscriptionURL")).isEmpty() &&
           MarketViewSupport::entitled(GetRequireEntitlement());
}

TFrameKx2Base* TKX2MktDataSubFrm::Clone() {
    // SharedFrame hands back the session's one frame, so the form is posted on each Clone and not
    // in the constructor.
    auto* view = SharedFrame<TKX2MktDataSubFrm>();
    view->PostPortalForm();
    return view;
}

void TKX2MktDataSubFrm::PostPortalForm() {
    const QString url = ClientApp(QStringLiteral("MarketDataSubscriptionURL"));
    if (!url.isEmpty())
        PostForm(url, portal::MarketDataSubscriptionBody(CurrentSession()), true);
}

// --- grey market price ---

TKx2GreyMarketPriceFrm::TKx2GreyMarketPriceFrm(QWidget* owner) : TWebPortalFrm(owner) {
    setObjectName(QStringLiteral("Kx2GreyMarketPriceFrm"));
}

int TKx2GreyMarketPriceFrm::GetFrameGroupIndex() const {
    return MarketViewSupport::styled(1, 0);
}

int TKx2GreyMarketPriceFrm::GetFrameMenuItemIndex() const {
    return MarketViewSupport::styled(22, 23);
}

bool TKx2GreyMarketPriceFrm::GetIsVisible() const {
    return !config("GreyMarketPriceURL").isEmpty() || !ClientApp(QStringLiteral("GreyMarketPriceURL")).isEmpty();
}

QRect TKx2GreyMarketPriceFrm::GetDefaultSize() const {
    // A missing or non-numeric setting falls back separately for width and height: "800" with a
    // blank height gives 800 by 400.
    return {0, 0, rt::StrToIntDef(config("GreyMarketPriceWidth"), 600), rt::StrToIntDef(config("GreyMarketPriceHeight"), 400)};
}

TFrameKx2Base* TKx2GreyMarketPriceFrm::Clone() {
    auto* view = new TKx2GreyMarketPriceFrm;
    view->OpenGreyPage();
    return view;
}

void TKx2GreyMarketPriceFrm::OpenGreyPage() {
    QString url = config("GreyMarketPriceURL");
    // The same two sources as in GetIsVisible, with the direct setting winning over ClientApp; a
    // source added to one method must be added to the other.
    if (url.isEmpty())
        url = ClientApp(QStringLiteral("GreyMarketPriceURL"));
    if (!url.isEmpty())
        OpenPage(url);
}
