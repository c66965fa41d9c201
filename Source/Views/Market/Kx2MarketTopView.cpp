#include "Kx2MarketTopView.h"

#include "topPriceFr.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2Utils.h"
#include "MarketViewSupport.h"
#include "rtStringList.h"

#include <QVBoxLayout>

namespace {

struct RegisterMarketTop {
    RegisterMarketTop() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            4, [] { return static_cast<TFrameKx2Base*>(new TKx2MarketTopFrame); });
    }
} registerMarketTop;

}  // namespace

TKx2MarketTopFrame::TKx2MarketTopFrame(QWidget* owner) : TFrameKx2Base(owner) {
    setObjectName(QStringLiteral("Kx2MarketTopFrame"));
}

int TKx2MarketTopFrame::GetFrameGroupIndex() const {
    return MarketViewSupport::newCategoryStyle() ? 4 : 1;
}

int TKx2MarketTopFrame::GetFrameMenuItemIndex() const {
    return MarketViewSupport::newCategoryStyle() ? 19 : 15;
}

QString TKx2MarketTopFrame::GetMenuCaption() const {
    return MarketViewSupport::caption("Market Top");
}

bool TKx2MarketTopFrame::GetIsVisible() const {
    return MarketViewSupport::entitled(GetRequireEntitlement());
}

TFrameKx2Base* TKx2MarketTopFrame::Clone() {
    auto* view = new TKx2MarketTopFrame();
    // The prototype stays a bare registration; only opened views hold a frame.
    view->m_frame = new TTopPriceFr(view);
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view->m_frame);
    // A new view opens on the first ranking list; a saved layout switches it to its own.
    if (!view->m_frame->choices.isEmpty())
        view->m_frame->setSymbol(view->m_frame->choices.first().section(u'=', 0, 0));
    return view;
}

QByteArray TKx2MarketTopFrame::GetLayoutData() {
    if (!m_frame)
        return {};
    return GetBytes(rt::joinCommaText({QStringLiteral("Key=") + m_frame->currentKey()}));
}

void TKx2MarketTopFrame::SetLayoutData(const QByteArray& data) {
    rt::TStringList values;
    values.SetCommaText(GetString(data));
    const QString key = values.Values(QStringLiteral("Key")).trimmed();
    if (m_frame && !key.isEmpty())
        m_frame->setSymbol(key);
}
