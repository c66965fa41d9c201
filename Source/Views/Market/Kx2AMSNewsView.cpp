#include "Kx2AMSNewsView.h"

#include "FennickSet.h"
#include "Kx2EventMgr.h"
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
    view->updateColor();
    view->updateFont();
    if (TKx2EventMgr* hub = TKx2EventMgr::GetInstance())
        view->m_colorHandle = hub->ListenChannel(
            kx2cid::COLORUPDATE, [view](TObjectRef, TObjectRef) { view->updateColor(); }, view);
    return view;
}

void TKx2AMSNewsFrm::updateColor() {
    InitializeColor();
    applyBackColor(this, BackColor);
    if (!m_frame)
        return;
    Fennick::TColorCombobox* headlines = m_frame->ComboBox1;
    headlines->SetFontColor(DataColor);
    headlines->SetColor(NormalInputBackColor);
    headlines->SetBorderColor(coBorderColor);
    headlines->SetArrowColor(coArrowColor);
    m_frame->newsMemo->SetFontColor(DataColor);
    m_frame->newsMemo->SetColor(GridBackColor);
    m_frame->newsMemo->SetBorderColor(coBorderColor);
}

void TKx2AMSNewsFrm::updateFont() {
    InitializeFont();
}
