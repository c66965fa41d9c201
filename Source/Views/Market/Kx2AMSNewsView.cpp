#include "Kx2AMSNewsView.h"

#include "Kx2FunctionRegistry.h"
#include "MarketViewSupport.h"
#include "newsfeedFr.h"

#include <QVBoxLayout>

namespace {

struct RegisterAMSNews {
    RegisterAMSNews() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            4, [] { return static_cast<TFrameKx2Base*>(new TKx2AMSNewsFrm); });
    }
} registerAMSNews;

}  // namespace

TKx2AMSNewsFrm::TKx2AMSNewsFrm(QWidget* owner) : TFrameKx2Base(owner) {
    setObjectName(QStringLiteral("Kx2AMSNewsFrm"));
}

int TKx2AMSNewsFrm::GetFrameGroupIndex() const {
    return MarketViewSupport::newCategoryStyle() ? 4 : 3;
}

int TKx2AMSNewsFrm::GetFrameMenuItemIndex() const {
    return MarketViewSupport::newCategoryStyle() ? 20 : 8;
}

QString TKx2AMSNewsFrm::GetMenuCaption() const {
    return MarketViewSupport::caption("AMS News");
}

bool TKx2AMSNewsFrm::GetIsVisible() const {
    return MarketViewSupport::entitled(GetRequireEntitlement());
}

TFrameKx2Base* TKx2AMSNewsFrm::Clone() {
    auto* view = new TKx2AMSNewsFrm();
    view->m_frame = new TnewsfeedFr(view);
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view->m_frame);
    view->m_frame->setSymbol(QStringLiteral("NEWSLIST"));
    return view;
}
