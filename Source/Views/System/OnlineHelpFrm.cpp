/*
 * Registers the help view under category 11 and opens the configured OnlineHelp_URL in the
 * inherited web page view.
 */
#include "OnlineHelpFrm.h"

#include "Kx2ApplicationProfile.h"
#include "Kx2FunctionRegistry.h"

namespace {

struct RegisterOnlineHelp {
    RegisterOnlineHelp() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            11, [] { return static_cast<TFrameKx2Base*>(new TOnlineHelpFrm); });
    }
} registerOnlineHelp;

}  // namespace

TOnlineHelpFrm::TOnlineHelpFrm(QWidget* owner) : TWebPortalFrm(owner) {
    setObjectName(QStringLiteral("OnlineHelpFrm"));
}

// The size comes from the aboutFormWidth and aboutFormHeight settings, with 800 by 600 passed as
// defaults.
QRect TOnlineHelpFrm::GetDefaultSize() const {
    return {0, 0, ClientAppSize(QStringLiteral("aboutFormWidth"), 800), ClientAppSize(QStringLiteral("aboutFormHeight"), 600)};
}

// An empty URL hides the view, so CustomAction has a page to open whenever the view is offered.
bool TOnlineHelpFrm::GetIsVisible() const {
    return TKx2ApplicationProfile::GetInstance().Mode == 1 && !ClientApp(QStringLiteral("OnlineHelp_URL")).isEmpty();
}

void TOnlineHelpFrm::CustomAction(bool) {
    OpenPage(ClientApp(QStringLiteral("OnlineHelp_URL")));
}
