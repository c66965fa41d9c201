/*
 * Posts data of the current session to configured web pages, one frame type per page. A
 * namespace-scope object registers the factories, and the menu then depends on each frame's
 * GetIsVisible, which checks the entitlement and, for the reports, the application mode. The IPO
 * frame posts when it is cloned, while the reports post from CustomAction or, for the audit
 * report, from SetupParam. They all end in PostForm of the base class.
 */
#include "Kx2OrderPortals.h"

#include "Kx2ApplicationProfile.h"
#include "Kx2BaseSessionModel.h"
#include "Kx2FunctionRegistry.h"
#include "UserConfigMgr.h"
#include "zubLog.h"


namespace {

// The number given with each factory equals that frame's GetFrameCategory, 5 for eIPO and 10 for
// both reports, so change the two together.
struct RegisterOrderPortals {
    RegisterOrderPortals() {
        TKx2FunctionRegistry& registry = TKx2FunctionRegistry::GetInstance();
        registry.RegisterFrame(5, [] { return static_cast<TFrameKx2Base*>(new TKx2eIPOFrme); });
        registry.RegisterFrame(10, [] { return static_cast<TFrameKx2Base*>(new TKx2OrderAuditReport); });
        registry.RegisterFrame(10, [] { return static_cast<TFrameKx2Base*>(new TKx2MsgHistoryReportViewFrm); });
    }
} registerOrderPortals;

bool newStyle() {
    return TUserConfigMgr::GetInstance().GetBooleanValue("CLIENT APP", "NewCategoryStyle");
}

// Without a session this is false, which hides all three frames.
bool entitled(const QString& code) {
    const TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    return session && session->CheckEntitlement(code);
}

// The desk and the executives' mode (not the internet clients').
bool deskOrAE() {
    const int mode = TKx2ApplicationProfile::GetInstance().Mode;
    return mode == 0 || mode == 2;
}

}  // namespace

// --- eIPO ---

TKx2eIPOFrme::TKx2eIPOFrme(QWidget* owner) : TWebPortalFrm(owner) {
    OpenPopupsInWindows();
    setObjectName(QStringLiteral("Kx2eIPOFrme"));
}

int TKx2eIPOFrme::GetFrameGroupIndex() const {
    // Group and item number read the same switch and belong together: 2 and 16 in the new style, 3
    // and 20 otherwise.
    return newStyle() ? 2 : 3;
}

int TKx2eIPOFrme::GetFrameMenuItemIndex() const {
    return newStyle() ? 16 : 20;
}

bool TKx2eIPOFrme::GetIsVisible() const {
    return entitled(GetRequireEntitlement());
}

TFrameKx2Base* TKx2eIPOFrme::Clone() {
    // The form is posted here and not in the constructor, so creating a frame sends nothing by
    // itself.
    auto* view = SharedFrame<TKx2eIPOFrme>();
    view->PostPortalForm();
    return view;
}

void TKx2eIPOFrme::PostPortalForm() {
    // Read at each post, so a changed setting takes effect the next time the portal is opened.
    const QString url = ClientApp(QStringLiteral("eIPOURL"));
    if (url.isEmpty()) {
        zubLogMsg(QStringLiteral("no eIPO setting."), zubLogError);
        return;
    }
    PostForm(portal::EIpoUrl(url), portal::EIpoBody(CurrentSession()), true);
}

// --- order audit ---

TKx2OrderAuditReport::TKx2OrderAuditReport(QWidget* owner) : TWebPortalFrm(owner) {
    setObjectName(QStringLiteral("Kx2OrderAuditReport"));
    // Read once per frame; PostReport later measures other addresses against this value.
    ConfiguredUrl = ClientApp(QStringLiteral("ORDAuditRptURL"));
}

bool TKx2OrderAuditReport::GetIsVisible() const {
    return deskOrAE() && entitled(GetRequireEntitlement());
}

QRect TKx2OrderAuditReport::GetDefaultSize() const {
    return {0, 0, ClientAppSize(QStringLiteral("OrderAuditFormWidth"), 800),
            ClientAppSize(QStringLiteral("OrderAuditFormHeight"), 600)};
}

void TKx2OrderAuditReport::SetupParam(const QStringList& params) {
    // Only the first parameter counts. A blank one posts nothing and leaves the default report to
    // CustomAction.
    if (!params.isEmpty() && !params.value(0).trimmed().isEmpty())
        PostReport(params.value(0).trimmed());
}

void TKx2OrderAuditReport::CustomAction(bool) {
    // The default report is posted only while Requests is empty, so a later call does not post
    // over a request already there.
    if (Requests.isEmpty())
        PostReport(ConfiguredUrl);
}

void TKx2OrderAuditReport::PostReport(const QString& url) {
    if (url.isEmpty())
        return;
    // The members of the user go only to the report server the installation names.
    if (url != ConfiguredUrl && !portal::SameHost(url, ConfiguredUrl)) {
        zubLogMsg(QStringLiteral("Order audit report not posted to an address off the report server: ") + url,
                  zubLogError);
        return;
    }
    // Set after the host check, so a refused address leaves the previous CurrentUrl in place.
    CurrentUrl = url;
    PostForm(url, portal::ReportBody(CurrentSession()), false);
}

// --- message history ---

TKx2MsgHistoryReportViewFrm::TKx2MsgHistoryReportViewFrm(QWidget* owner) : TWebPortalFrm(owner) {
    setObjectName(QStringLiteral("Kx2MsgHistoryReportViewFrm"));
}

bool TKx2MsgHistoryReportViewFrm::GetIsVisible() const {
    // With no address configured the report is not offered at all; the audit report's visibility
    // does not look at its address.
    return !ClientApp(QStringLiteral("MsgHistoryRpt_URL")).isEmpty() && deskOrAE() && entitled(GetRequireEntitlement());
}

QRect TKx2MsgHistoryReportViewFrm::GetDefaultSize() const {
    return {0, 0, ClientAppSize(QStringLiteral("MsgHistoryRptFormWidth"), 800),
            ClientAppSize(QStringLiteral("MsgHistoryRptFormHeight"), 600)};
}

void TKx2MsgHistoryReportViewFrm::CustomAction(bool) {
    // Nothing is remembered between calls: each one reads the address again and posts again.
    const QString url = ClientApp(QStringLiteral("MsgHistoryRpt_URL"));
    if (!url.isEmpty())
        PostForm(url, portal::ReportBody(CurrentSession()), false);
}
