#include "Kx2BrokerView.h"

#include "Kx2FunctionRegistry.h"
#include "Kx2Utils.h"
#include "MarketViewSupport.h"
#include "UserConfigMgr.h"
#include "brokerSearch.h"
#include "rtStringList.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

struct RegisterBroker {
    RegisterBroker() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            4, [] { return static_cast<TFrameKx2Base*>(new TKx2BrokerView); });
    }
} registerBroker;

}  // namespace

TKx2BrokerView::TKx2BrokerView(QWidget* owner) : TFrameKx2Base(owner) {
    setObjectName(QStringLiteral("Kx2BrokerView"));
}

int TKx2BrokerView::GetFrameGroupIndex() const {
    return MarketViewSupport::newCategoryStyle() ? 4 : 1;
}

int TKx2BrokerView::GetFrameMenuItemIndex() const {
    return MarketViewSupport::newCategoryStyle() ? 21 : 16;
}

QString TKx2BrokerView::GetMenuCaption() const {
    return MarketViewSupport::caption("Broker Queue");
}

QString TKx2BrokerView::GetTitleCaption() const {
    // The broker's number and name, as the frame shows them, once one is chosen.
    const QString label = m_frame ? m_frame->brokerLabel->text().trimmed() : QString();
    const QString broker = m_frame ? m_frame->symbol() : QString();
    if (broker.isEmpty())
        return GetMenuCaption();
    return GetMenuCaption() + u' ' + broker + (label.isEmpty() ? QString() : u' ' + label);
}

bool TKx2BrokerView::GetIsVisible() const {
    return MarketViewSupport::entitled(GetRequireEntitlement());
}

TFrameKx2Base* TKx2BrokerView::Clone() {
    auto* view = new TKx2BrokerView();
    // The prototype stays a bare registration; only opened views hold a frame.
    view->m_frame = new TbrokerSearch(view);
    view->m_frame->setColorScheme(TUserConfigMgr::GetInstance().GetStrValue("Preference", "Color"));
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view->m_frame);
    return view;
}

QByteArray TKx2BrokerView::GetLayoutData() {
    if (!m_frame)
        return {};
    return GetBytes(rt::joinCommaText({QStringLiteral("Key=") + m_frame->symbol()}));
}

void TKx2BrokerView::SetLayoutData(const QByteArray& data) {
    rt::TStringList values;
    values.SetCommaText(GetString(data));
    const QString key = values.Values(QStringLiteral("Key")).trimmed();
    if (m_frame && !key.isEmpty())
        m_frame->setSymbol(key);
}
