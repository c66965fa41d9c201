#include "Kx2MarketTopView.h"

#include "topPriceFr.h"
#include "FennickSet.h"
#include "Kx2EventMgr.h"
#include "UserConfigMgr.h"
#include "multiPriceFr.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2Utils.h"
#include "MarketSchemeColours.h"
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

TKx2MarketTopFrame::~TKx2MarketTopFrame() = default;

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
    view->InitializeFrame();
    view->updateFont();
    view->updateColor();
    if (TKx2EventMgr* hub = TKx2EventMgr::GetInstance()) {
        view->m_handles.push_back(hub->ListenChannel(
            kx2cid::COLORUPDATE, [view](TObjectRef, TObjectRef) { view->updateColor(); }, view));
        view->m_handles.push_back(hub->ListenChannel(
            kx2cid::FONTUPDATE, [view](TObjectRef, TObjectRef) { view->updateFont(); }, view));
    }
    return view;
}

void TKx2MarketTopFrame::InitializeFrame() {
    // Each ranking keeps the frame's own columns, which show the figure it is ranked by
    // (the change of the movers' lists, the volume or turnover of the active ones): one set
    // for every list would rank the rows by a figure the list does not show.
    m_frame->multiPrice->setColorScheme(
        TUserConfigMgr::GetInstance().GetStrValue("Preference", "Color"));
}

void TKx2MarketTopFrame::updateFont() {
    InitializeFont();
    if (m_frame)
        m_frame->multiPrice->setFixedFont(TitleFont);
}

void TKx2MarketTopFrame::updateColor() {
    InitializeColor();
    if (!m_frame)
        return;
    TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    const QString scheme = store.GetStrValue("Preference", "Color");
    TmultiPriceFr* list = m_frame->multiPrice;
    // A colour the scheme leaves out, or writes by name ("clWhite"), is not black: the
    // list keeps its own, and the striped rows fall back to the grid's background.
    const auto colour = [&](const char* key, rt::TColor fallback) {
        return store.GetColorValueDef(scheme, QLatin1String(key), fallback);
    };
    list->setColorScheme(scheme);
    list->MultiPricing->setFontColor(DataColor);
    list->setColumnColor();
    list->setBidColumnColor(colour("coBuyColorFground", list->BidColumnColor()));
    list->setAskColumnColor(colour("coSellColorFground", list->AskColumnColor()));
    list->BuyColor = colour("coBuyColorBground", list->BuyColor);
    list->SellColor = colour("coSellColorBground", list->SellColor);
    list->setAlternateColor(colour("coAlerterBground", GridBackColor));
    list->setSecondaryColor(colour("SBColor", GridBackColor));
    list->MultiPricing->setSelectedColor(colour("coSelectedBground", list->MultiPricing->SelectedColor()));
    // The last price takes the rising or falling colour as it ticks: the list's own are black,
    // which a dark scheme's rows would swallow.
    MarketSchemeColours::colourPriceMoves(list, scheme);
    // A scheme without its own size colours keeps the list's.
    if (!store.GetStrValue(scheme, "coBidSizeFontColor").isEmpty())
        list->SetBidSizeColumnColor(store.GetColorValue(scheme, "coBidSizeFontColor"));
    if (!store.GetStrValue(scheme, "coAskSizeFontColor").isEmpty())
        list->SetAskSizeColumnColor(store.GetColorValue(scheme, "coAskSizeFontColor"));
    applyGridLines(list->MultiPricing, scheme);
    Fennick::TColorCombobox* box = m_frame->topBox;
    box->SetFontColor(DataColor);
    box->SetColor(NormalInputBackColor);
    box->SetBorderColor(coBorderColor);
    box->SetArrowColor(coArrowColor);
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
