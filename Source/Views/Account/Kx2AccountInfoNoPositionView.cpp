/*
 * Wraps the account information frame in a desktop view of its own and passes layout, show and
 * resize calls on to it. The registered factory makes a bare view without that frame; Clone makes
 * one that has it, so the forwarding methods test Frame first. The menu entry, its caption and its
 * place in the menu follow the configuration and the entitlements of the session.
 */
#include "Kx2AccountInfoNoPositionView.h"

#include "AccountModel.h"
#include "Kx2AccountInfoBaseView.h"
#include "Kx2BaseSessionModel.h"
#include "Kx2FunctionRegistry.h"
#include "ResourceMan.h"
#include "UserConfigMgr.h"

#include <QVBoxLayout>

namespace acctinfonopos {

bool newCategoryStyle() {
    // Read on the first call and kept for the life of the process, so the menu index and the
    // caption can't fall out of step if the setting changes meanwhile.
    static const bool on = TUserConfigMgr::GetInstance()
                               .GetStrValue(QStringLiteral("CLIENT APP"), QStringLiteral("NewCategoryStyle"))
                               .startsWith(QLatin1Char('Y'), Qt::CaseInsensitive);
    return on;
}

struct RegisterAccountInfoNoPosition {
    RegisterAccountInfoNoPosition() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            7, [] { return static_cast<TFrameKx2Base*>(new TKx2AccountInfoNoPositionFrm); });
    }
} registerAccountInfoNoPosition;

}  // namespace acctinfonopos

TKx2AccountInfoNoPositionFrm::TKx2AccountInfoNoPositionFrm(QWidget* owner) : TFrameKx2Base(owner) {
    setObjectName(QStringLiteral("Kx2AccountInfoNoPositionFrm"));
}

TKx2AccountInfoNoPositionFrm::~TKx2AccountInfoNoPositionFrm() = default;

int TKx2AccountInfoNoPositionFrm::GetFrameMenuItemIndex() const {
    return acctinfonopos::newCategoryStyle() ? 0 : 4;
}

QString TKx2AccountInfoNoPositionFrm::GetMenuCaption() const {
    const char* english = acctinfonopos::newCategoryStyle() ? "Account Overview" : "Account Info";
    const int language =
        TUserConfigMgr::GetInstance().GetIntValue(QStringLiteral("Preference"), QStringLiteral("Language"));
    return TResourceMan::GetInstance().GetResourceString(QString::fromLatin1(english), language);
}

bool TKx2AccountInfoNoPositionFrm::GetIsVisible() const {
    if (TUserConfigMgr::GetInstance()
            .GetStrValue(QStringLiteral("CLIENT APP"), QStringLiteral("ShowAccountInfo"))
            .startsWith(QLatin1Char('N'), Qt::CaseInsensitive))
        return false;
    // Without a session the view stays hidden. With one, this entitlement shows this view and
    // hides the "Account Info" view that has positions.
    const TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    return session && session->CheckEntitlement(QStringLiteral("NonNetOffPosition"));
}

// Builds a fresh view and copies no state from this one. The inner frame is a child of the view,
// so Qt deletes it with the view.
TFrameKx2Base* TKx2AccountInfoNoPositionFrm::Clone() {
    auto* view = new TKx2AccountInfoNoPositionFrm;
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    view->Frame = new TKx2AccountInfoBaseFrame(TAccountModel::GetInstance(), view);
    layout->addWidget(view->Frame);
    return view;
}

QByteArray TKx2AccountInfoNoPositionFrm::GetLayoutData() {
    // Without an inner frame the layout bytes kept so far are returned as they stand.
    if (Frame)
        LayoutData = Frame->GetLayoutData();
    return LayoutData;
}

void TKx2AccountInfoNoPositionFrm::SetLayoutData(const QByteArray& data) {
    TFrameKx2Base::SetLayoutData(data);
    if (Frame)
        Frame->SetLayoutData(data);
}

void TKx2AccountInfoNoPositionFrm::ProcessShowEvent(QObject* sender) {
    TFrameKx2Base::ProcessShowEvent(sender);
    if (Frame)
        Frame->ProcessShowEvent(sender);
}

void TKx2AccountInfoNoPositionFrm::resizeEvent(QResizeEvent* event) {
    TFrameKx2Base::resizeEvent(event);
    if (Frame)
        Frame->AdjustGrid();
}
