/*
 * Opens web portal pages for the account views and hands each one the data it needs. Three of the
 * views offer themselves only when their address is configured, and each request reads the
 * session, account or symbols at the moment it is made. SetupParam stores the account or the
 * symbols that CustomAction later puts into the request, so it has to run first; without them
 * CustomAction does nothing. The single sign-on view posts from Clone instead. A file-scope object
 * registers all four views with the function registry.
 */
#include "Kx2AccountPortals.h"

#include "Kx2ApplicationProfile.h"
#include "Kx2FunctionRegistry.h"
#include "MarketViewSupport.h"
#include "PortfolioClass.h"
#include "PortfolioList.h"
#include "PositionDataClass.h"
#include "UserConfigMgr.h"
#include "zubLog.h"

#include <QCheckBox>
#include <QDate>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The constructor runs during static initialisation, so no explicit call is needed to make the
// views known. The number given with each factory equals what that view's GetFrameCategory
// returns; change both together.
struct RegisterAccountPortals {
    RegisterAccountPortals() {
        TKx2FunctionRegistry& registry = TKx2FunctionRegistry::GetInstance();
        registry.RegisterFrame(7, [] { return static_cast<TFrameKx2Base*>(new TeStatementFrm); });
        registry.RegisterFrame(7, [] { return static_cast<TFrameKx2Base*>(new TRiskReport); });
        registry.RegisterFrame(11, [] { return static_cast<TFrameKx2Base*>(new TKx2ClosingDateFrm); });
        registry.RegisterFrame(7, [] { return static_cast<TFrameKx2Base*>(new TKx2ExternalSSOFrme); });
    }
} registerAccountPortals;

bool iMode() {
    return TKx2ApplicationProfile::GetInstance().Mode == 1;
}

}  // namespace

// --- e-statement ---

TeStatementFrm::TeStatementFrm(QWidget* owner) : TWebPortalFrm(owner) {
    OpenPopupsInWindows();
    setObjectName(QStringLiteral("eStatementFrm"));
}

QRect TeStatementFrm::GetDefaultSize() const {
    return {0, 0, ClientAppSize(QStringLiteral("aboutFormWidth"), 800), ClientAppSize(QStringLiteral("aboutFormHeight"), 600)};
}

// Both conditions must hold: mode 1 and a non-empty address.
bool TeStatementFrm::GetIsVisible() const {
    return iMode() && !ClientApp(QStringLiteral("eStatementURL")).isEmpty();
}

void TeStatementFrm::CustomAction(bool) {
    const QString url = ClientApp(QStringLiteral("eStatementURL"));
    if (!url.isEmpty())
        PostForm(portal::EStatementUrl(url), portal::EStatementBody(CurrentSession()), true);
}

// --- risk report ---

TRiskReport::TRiskReport(QWidget* owner) : TWebPortalFrm(owner) {
    setObjectName(QStringLiteral("RiskReport"));
}

QString TRiskReport::GetTitleCaption() const {
    return QStringLiteral("Risk Analyzer  ") + Account;
}

bool TRiskReport::GetIsVisible() const {
    return !ClientApp(QStringLiteral("PortfolioRiskReportUrl")).isEmpty();
}

// Only the text before the first comma counts, so "A1,B2" gives "A1". With no parameters the
// account becomes empty and CustomAction posts nothing.
void TRiskReport::SetupParam(const QStringList& params) {
    // The position view hands the account as a one-item comma text.
    Account = params.value(0).section(u',', 0, 0).trimmed();
    // The title contains the account, so it has to be announced again once the account has
    // changed.
    if (OnCaptionChange)
        OnCaptionChange(this, GetTitleCaption());
}

// The list is empty when there is no account or no portfolio for it. A holding whose net quantity
// is zero is still included, because only currency lines are filtered out.
QList<portal::Position> TRiskReport::Positions() const {
    QList<portal::Position> positions;
    TPortfolioList* list = TPortfolioList::GetInstance();
    TPortfolioClass* portfolio = list && !Account.isEmpty() ? list->GetPortfolio(Account) : nullptr;
    if (!portfolio)
        return positions;
    for (int i = 0; i < portfolio->Positions.Count(); ++i) {
        const TPositionDataClass* p = portfolio->Positions.At(i);
        if (p && !p->IsCurrency)
            positions << portal::Position{p->Symbol, p->GetNetQty()};
    }
    return positions;
}

void TRiskReport::CustomAction(bool) {
    const QString url = ClientApp(QStringLiteral("PortfolioRiskReportUrl"));
    if (!url.isEmpty() && !Account.isEmpty())
        PostForm(portal::RiskReportUrl(url, Language()), portal::RiskReportBody(Positions()), false);
}

// --- closing date ---

TKx2ClosingDateFrm::TKx2ClosingDateFrm(QWidget* owner) : TWebPortalFrm(owner) {
    setObjectName(QStringLiteral("Kx2ClosingDateFrm"));
    // The value in the user configuration wins, and trimming makes a blank one count as absent.
    // The address is read once here, so a later change reaches only views created afterwards.
    Url = TUserConfigMgr::GetInstance().GetStrValue(QStringLiteral("CLIENT APP"), QStringLiteral("ClosingDateURL")).trimmed();
    if (Url.isEmpty())
        Url = ClientApp(QStringLiteral("ClosingDateURL"));
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    auto* row = new QHBoxLayout(panel);
    NotDislay = new QCheckBox(QStringLiteral("Do not display today"), panel);
    NotDislay->setObjectName(QStringLiteral("NotDislay"));
    BtnOK = new QPushButton(QStringLiteral("OK"), panel);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    row->addWidget(NotDislay);
    row->addStretch(1);
    row->addWidget(BtnOK);
    // The cast is unchecked: it relies on the base class having installed a QVBoxLayout, which
    // puts this panel below the page.
    static_cast<QVBoxLayout*>(layout())->addWidget(panel);
    connect(NotDislay, &QCheckBox::clicked, this, [this] { NotDislayClick(); });
    connect(BtnOK, &QPushButton::clicked, this, [this] { BtnOKClick(); });
}

// The text is kept whole, commas included, unlike the risk report's account.
void TKx2ClosingDateFrm::SetupParam(const QStringList& params) {
    Symbols = params.value(0).trimmed();
}

void TKx2ClosingDateFrm::CustomAction(bool) {
    if (Url.isEmpty() || Symbols.isEmpty())
        return;
    const QString url = portal::ClosingDateUrl(Url, Language(), Symbols);
    OpenPageLogged(url);
}

// Each click stores the tick together with the current day, so the choice can be tied to that day.
// Unticking writes "N" and renews the day as well.
void TKx2ClosingDateFrm::NotDislayClick() {
    TUserConfigMgr& config = TUserConfigMgr::GetInstance();
    config.StoreIniValue(QStringLiteral("Preference"), QStringLiteral("ClosingDateNotDisplayCheck"),
                         NotDislay->isChecked() ? QStringLiteral("Y") : QStringLiteral("N"));
    config.StoreIniValue(QStringLiteral("Preference"), QStringLiteral("ClosingDateNotDisplayValue"),
                         QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
}

// --- single sign-on ---

TKx2ExternalSSOFrme::TKx2ExternalSSOFrme(QWidget* owner) : TWebPortalFrm(owner) {
    setObjectName(QStringLiteral("Kx2ExternalSSOFrme"));
}

int TKx2ExternalSSOFrme::GetFrameGroupIndex() const {
    return MarketViewSupport::styled(3, 1);
}

int TKx2ExternalSSOFrme::GetFrameMenuItemIndex() const {
    return MarketViewSupport::styled(18, 36);
}

QString TKx2ExternalSSOFrme::GetMenuCaption() const {
    return MarketViewSupport::caption("res_ExternalSSO");
}

bool TKx2ExternalSSOFrme::GetIsVisible() const {
    return iMode() && !ClientApp(QStringLiteral("ExternalSSOURL")).isEmpty();
}

// Posting here sends the form each time the view is asked for, also when SharedFrame returns a
// frame that already exists.
TFrameKx2Base* TKx2ExternalSSOFrme::Clone() {
    auto* view = SharedFrame<TKx2ExternalSSOFrme>();
    view->PostPortalForm();
    return view;
}

// An empty address is logged as an error here, whereas the statement view passes over it silently.
void TKx2ExternalSSOFrme::PostPortalForm() {
    const QString url = ClientApp(QStringLiteral("ExternalSSOURL"));
    if (url.isEmpty()) {
        zubLogMsg(QStringLiteral("no ExternalSSO setting."), zubLogError);
        return;
    }
    PostForm(url, portal::ExternalSsoBody(CurrentSession()), true);
}
