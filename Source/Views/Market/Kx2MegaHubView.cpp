#include "Kx2MegaHubView.h"

#include "Kx2BaseSessionModel.h"
#include "Kx2FunctionRegistry.h"
#include "MarketViewSupport.h"
#include "UserConfigMgr.h"
#include "VendorQuoteWeb.h"
#include "zubLog.h"


namespace {

const TVendorPortal kPortal{"MegaHub", "SP", 3, 2};

// The html5 portal shows its quotes in the frame "right"; its title is relayed to the
// page's own title, where the view reads a trade link's order.
const char* const kTitleRelay =
    "var priceString = ''; setInterval(function () { try { var f = window.frames['right']; "
    "if (f && f.document.title != priceString) { priceString = f.document.title; "
    "window.document.title = priceString; } } catch (e) {} }, 300);";

struct RegisterMegaHub {
    RegisterMegaHub() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            4, [] { return static_cast<TFrameKx2Base*>(new TKx2MegaHubFrame); });
    }
} registerMegaHub;

}  // namespace

TKx2MegaHubFrame::TKx2MegaHubFrame(QWidget* owner) : TFrameKx2Base(owner) {
    setObjectName(QStringLiteral("Kx2MegaHubFrame"));
}

TKx2MegaHubFrame::~TKx2MegaHubFrame() = default;

int TKx2MegaHubFrame::GetFrameGroupIndex() const {
    return MarketViewSupport::styled(1, 0);
}

int TKx2MegaHubFrame::GetFrameMenuItemIndex() const {
    return MarketViewSupport::styled(5, 16);
}

QString TKx2MegaHubFrame::GetMenuCaption() const {
    return MarketViewSupport::caption("MegaHub");
}

bool TKx2MegaHubFrame::GetIsVisible() const {
    return MarketViewSupport::entitled(GetRequireEntitlement());
}

TFrameKx2Base* TKx2MegaHubFrame::Clone() {
    auto* view = new TKx2MegaHubFrame();
    view->m_page = new TVendorQuotePage(view, kPortal);
    view->but_Close = view->m_page->LayOut(
        view, nullptr, [view] { view->WebBrowser1DocumentComplete(); },
        [view](const QString& title) { view->WebBrowserTitleTextChange(title); });
    view->initializeFrame();
    return view;
}

QString TKx2MegaHubFrame::LanguageCode(int language, bool html5) {
    switch (language) {
    case 2: return html5 ? QStringLiteral("tc") : QStringLiteral("chi");
    case 3: return html5 ? QStringLiteral("sc") : QStringLiteral("chs");
    default: return html5 ? QStringLiteral("en") : QStringLiteral("eng");
    }
}

void TKx2MegaHubFrame::initializeFrame() {
    TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    const QString user = session ? session->GetLoginID() : QString();
    const QString broker = m_page->setting("broker");
    m_html5 = m_page->setting("html5").startsWith(u'Y', Qt::CaseInsensitive);
    const QString password = m_page->Password(user, broker);
    const QString language = LanguageCode(
        TUserConfigMgr::GetInstance().GetIntValue("Preference", "Language", 1), m_html5);
    if (m_html5)
        m_page->Login({{QStringLiteral("u"), user},
                       {QStringLiteral("p"), password},
                       {QStringLiteral("language"), language},
                       {QStringLiteral("b"), broker}},
                      password);
    else
        m_page->Login({{QStringLiteral("userLogin"), user},
                       {QStringLiteral("userPasswd"), password},
                       {QStringLiteral("userLang"), language},
                       {QStringLiteral("userBroker"), broker}},
                      password);
}

void TKx2MegaHubFrame::WebBrowser1DocumentComplete() {
    if (m_html5)
        m_page->ExecuteJS(this, QString::fromLatin1(kTitleRelay));
}

void TKx2MegaHubFrame::WebBrowserTitleTextChange(const QString& title) {
    QString symbol, price;
    if (!m_page->titleQuote(m_page->titleItems(title), symbol, price))
        return;
    if (!TVendorQuotePage::HandleCopyPrice(symbol, price))
        zubLogMsg(QStringLiteral("Copy Price Failed"), zubLogInfo);
}
