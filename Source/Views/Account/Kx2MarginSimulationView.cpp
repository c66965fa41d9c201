/*
 * Sets the account view and the order pad side by side in a splitter and lets them work together
 * through callbacks wired in build(). The pad's simulate and clear actions start and end the run
 * in the account view, and a closing order from the account view is added to the pad. An account
 * selection reaches the pad through AccountSelected, once the account view shows that account. The
 * registered factory makes a view without child widgets, while Clone() returns a built one; the
 * layout, colour and selection methods need build() to have run.
 */
#include "Kx2MarginSimulationView.h"

#include "AttrObject.h"
#include "GlobalSelection.h"
#include "Kx2BaseSessionModel.h"
#include "Kx2EventMgr.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2MarginSimulationInfoView.h"
#include "Kx2MargniSimFrame.h"
#include "Kx2Utils.h"
#include "PortfolioList.h"
#include "UserConfigMgr.h"
#include "eButton.h"

#include "rtStringGrid.h"
#include "rtStringList.h"

#include <QAction>
#include <QHBoxLayout>
#include <QSplitter>
#include <QVBoxLayout>

namespace marginsimview {

// -1 means not read yet; 0 and 1 are the cached answer.
int g_msvNewStyle = -1;

// Reads the setting once and reuses it, so category, menu index and caption stay in agreement if
// the setting changes meanwhile. A value starting with Y or y counts as on, anything else, an
// empty text included, as off.
bool msvNewCategoryStyle() {
    if (g_msvNewStyle < 0)
        g_msvNewStyle = TUserConfigMgr::GetInstance()
                                .GetStrValue(QStringLiteral("CLIENT APP"), QStringLiteral("NewCategoryStyle"))
                                .startsWith(u'Y', Qt::CaseInsensitive)
                            ? 1
                            : 0;
    return g_msvNewStyle == 1;
}

// The global object below runs this constructor during static initialisation, so registering needs
// no call from elsewhere.
struct RegisterMarginSimulation {
    RegisterMarginSimulation() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            7, [] { return static_cast<TFrameKx2Base*>(new TKx2MarginSimulationView); });
    }
} registerMarginSimulation;

}  // namespace marginsimview

using namespace marginsimview;

TKx2MarginSimulationView::TKx2MarginSimulationView(QWidget* owner) : TFrameKx2Base(owner) {
    setObjectName(QStringLiteral("Kx2MarginSimulationView"));
}

// The callbacks behind these handles use AccountView and Pad, so they are let go before the child
// widgets are deleted.
TKx2MarginSimulationView::~TKx2MarginSimulationView() {
    m_handles.clear();
}

// Makes the next call of msvNewCategoryStyle read the setting again.
void TKx2MarginSimulationView::ForgetCategoryStyle() {
    g_msvNewStyle = -1;
}

// Belongs together with GetFrameMenuItemIndex: the pair is 13 and 0 in the new style, 7 and 11
// otherwise.
int TKx2MarginSimulationView::GetFrameCategory() const {
    return msvNewCategoryStyle() ? 13 : 7;
}

int TKx2MarginSimulationView::GetFrameMenuItemIndex() const {
    return msvNewCategoryStyle() ? 0 : 11;
}

QString TKx2MarginSimulationView::GetMenuCaption() const {
    return msvNewCategoryStyle() ? QStringLiteral("Margin Simulator") : QStringLiteral("Margin Simulation");
}

// Without a session the frame is hidden, just as with a missing entitlement.
bool TKx2MarginSimulationView::GetIsVisible() const {
    const TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    return session && session->CheckEntitlement(GetRequireEntitlement());
}

TFrameKx2Base* TKx2MarginSimulationView::Clone() {
    auto* view = new TKx2MarginSimulationView;
    view->build();
    return view;
}

// The order counts: InitView has to run before the account view's buttons and menu entries are
// hidden, and the pad takes its first account from the finished account view.
void TKx2MarginSimulationView::build() {
    resize(753, 345);
    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setChildrenCollapsible(false);
    pAcctInfo = new QFrame(Splitter1);
    pAcctInfo->setObjectName(QStringLiteral("pAcctInfo"));
    pSimInfo = new QFrame(Splitter1);
    pSimInfo->setObjectName(QStringLiteral("pSimInfo"));
    Splitter1->addWidget(pAcctInfo);
    Splitter1->addWidget(pSimInfo);
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setSizes({321, 432});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Splitter1);

    AccountView = new TKx2MarginSimulationInfoView(pAcctInfo);
    auto* left = new QVBoxLayout(pAcctInfo);
    left->setContentsMargins(0, 0, 0, 0);
    left->addWidget(AccountView);
    AccountView->InitView();
    AccountView->btnRefresh->hide();
    AccountView->btnClosePosition->hide();
    AccountView->SelfOrderPos->setVisible(false);
    AccountView->FAggregatedSubAcctMenu->setVisible(false);
    AccountView->FOptionsPayOff->setVisible(false);
    AccountView->FAggregated = false;

    Pad = new TKx2MargniSimFrame(pSimInfo);
    auto* right = new QVBoxLayout(pSimInfo);
    right->setContentsMargins(0, 0, 0, 0);
    right->addWidget(Pad);
    Pad->InitFrame(this);
    Pad->panelAccount->hide();
    Pad->SetAccount(AccountView->GetAccountText());
    Pad->OnClear = [this](QObject* sender) { AccountView->EndSimulation(sender); };
    Pad->OnSimulate = [this](QObject* sender) { AccountView->StartSimulation(sender); };
    AccountView->OnCloseOrder = [this](TzubOrder* order) { Pad->AddOrder(order); };

    if (TKx2EventMgr* hub = TKx2EventMgr::GetInstance())
        m_handles.push_back(hub->ListenChannel(kx2cid::COLORUPDATE, [this](TObjectRef, TObjectRef) { applyColours(); }, this));
    // After the account view's own listener: it has switched before the pad hears of it.
    m_handles.push_back(TGlobalSelection::GetInstance().ListenChannel(
        QStringLiteral("10"), [this](TObjectRef event, TObjectRef) { AccountSelected(event); }, this));
    // Comes last because it colours the splitter, both panels and the pad's grid, which must exist
    // by now.
    applyColours();
}

// The pad follows the account view and not the selection itself: if the view has not switched to
// the selected account, the pad stays where it is too. Without a portfolio list the pad is given
// null.
void TKx2MarginSimulationView::AccountSelected(TObjectRef data) {
    const TAttrObject* values = data.as<TAttrObject>();
    if (!values)
        return;
    const QString account = values->getValue(10);
    if (account.compare(AccountView->GetAccountText(), Qt::CaseInsensitive) != 0)
        return;
    TPortfolioList* portfolios = TPortfolioList::GetInstance();
    Pad->AccountChanged(values, portfolios ? portfolios->GetPortfolio(account) : nullptr);
}

// The account view's whole layout is nested as one value beside the splitter position.
// SetLayoutData reads both back by these names, so a renamed key loses saved layouts.
QByteArray TKx2MarginSimulationView::GetLayoutData() {
    QStringList pairs;
    pairs << QStringLiteral("AccountInfo=") + GetString(AccountView->GetLayoutData());
    pairs << QStringLiteral("Splitter=%1").arg(pAcctInfo->width());
    LayoutData = GetBytes(rt::joinCommaText(pairs));
    return LayoutData;
}

void TKx2MarginSimulationView::SetLayoutData(const QByteArray& data) {
    TFrameKx2Base::SetLayoutData(data);
    rt::TStringList pairs;
    pairs.SetCommaText(GetString(data));
    const QString info = pairs.Values(QStringLiteral("AccountInfo"));
    // An absent entry leaves the account view's layout as it is.
    if (!info.isEmpty())
        AccountView->SetLayoutData(GetBytes(info));
    bool ok = false;
    const int left = pairs.Values(QStringLiteral("Splitter")).trimmed().toInt(&ok);
    if (ok && !Splitter1->isHidden() && left > 0) {
        // Leaves the right pane at least 100: a saved 321 in a width of 753 gives 321 and 432, but
        // in a width of 300 the total becomes 421 and the sizes 321 and 100.
        const int total = qMax(Splitter1->width(), left + 100);
        Splitter1->setSizes({left, total - left});
        // GetLayoutData reads this width, so setting it directly lets a save that follows at once
        // return the restored value.
        pAcctInfo->resize(left, pAcctInfo->height());
    }
}

// Runs at the end of build() and again on each COLORUPDATE event. InitializeColor comes first, as
// the colours used below are taken after it.
void TKx2MarginSimulationView::applyColours() {
    InitializeColor();
    applyBackColor(this, BackColor);
    applyBackColor(pAcctInfo, BackColor);
    applyBackColor(pSimInfo, BackColor);
    // The pad's order grid in the scheme's grid colours, beside the account's grids.
    if (Pad && Pad->OrderGrid) {
        Pad->OrderGrid->setColor(GridBackColor);
        Pad->OrderGrid->setFontColor(DataColor);
        Pad->OrderGrid->setFixedColor(TitleBackColor);
    }
    TUserConfigMgr& config = TUserConfigMgr::GetInstance();
    const QString scheme = config.GetStrValue(QStringLiteral("Preference"), QStringLiteral("Color"));
    bool ok = false;
    const int colour = config.GetStrValue(scheme.isEmpty() ? QStringLiteral("Color") : scheme, QStringLiteral("SplitterColor"))
                           .trimmed()
                           .toInt(&ok);
    // A splitter colour that is no whole number leaves the present style sheet in place.
    if (ok)
        Splitter1->setStyleSheet(QStringLiteral("QSplitter::handle { background: %1; }")
                                     .arg(rt::toQColor(rt::TColor(colour)).name()));
}
