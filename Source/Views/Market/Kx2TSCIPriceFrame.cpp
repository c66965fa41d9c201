#include "Kx2TSCIPriceFrame.h"

#include "Kx2BaseSessionModel.h"
#include "Kx2FunctionRegistry.h"
#include "MarketViewSupport.h"
#include "UserConfigMgr.h"
#include "VendorQuoteWeb.h"
#include "zubLog.h"

namespace {

const TVendorPortal kTSCIPortal{"TSCI", "SP", 3, 2};
const char* const kRealTimeRight = "TSCIRTPRICE";

struct RegisterTSCI {
    RegisterTSCI() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            4, [] { return static_cast<TFrameKx2Base*>(new TKx2TSCIPriceFrame); });
    }
} registerTSCI;

}  // namespace

TKx2TSCIPriceFrame::TKx2TSCIPriceFrame(QWidget* owner) : TFrameKx2Base(owner) {
    setObjectName(QStringLiteral("Kx2TSCIPriceFrame"));
}

TKx2TSCIPriceFrame::~TKx2TSCIPriceFrame() = default;

int TKx2TSCIPriceFrame::GetFrameGroupIndex() const {
    return MarketViewSupport::styled(1, 0);
}

int TKx2TSCIPriceFrame::GetFrameMenuItemIndex() const {
    return MarketViewSupport::styled(3, 20);
}

QString TKx2TSCIPriceFrame::GetMenuCaption() const {
    return MarketViewSupport::caption("TSCI");
}

QString TKx2TSCIPriceFrame::GetRequireEntitlement() const {
    // The menu asks for the code too: real-time quotes include the delayed ones.
    return MarketViewSupport::entitled(QLatin1String(kRealTimeRight))
               ? QLatin1String(kRealTimeRight)
               : QStringLiteral("TSCIPRICE");
}

bool TKx2TSCIPriceFrame::GetIsVisible() const {
    return MarketViewSupport::entitled(GetRequireEntitlement());
}

TFrameKx2Base* TKx2TSCIPriceFrame::Clone() {
    auto* view = new TKx2TSCIPriceFrame();
    view->m_page = new TVendorQuotePage(view, kTSCIPortal);
    view->m_page->LayOut(
        view, nullptr, [] {}, [view](const QString& title) { view->OnTitleChange(title); },
        false);
    view->LoginVendor();
    return view;
}

QString TKx2TSCIPriceFrame::LanguageCode(int language) {
    switch (language) {
    case 2: return QStringLiteral("zh-hk");
    case 3: return QStringLiteral("zh-cn");
    default: return QStringLiteral("en-uk");
    }
}

QString TKx2TSCIPriceFrame::DelayedAddress(const QString& loginURL, const QString& broker,
                                           const QString& language) {
    QString address = loginURL.trimmed();
    if (!address.endsWith(u'?'))
        address += u'?';
    return address + QStringLiteral("org=") + broker + QStringLiteral("&lang=") + language;
}

void TKx2TSCIPriceFrame::LoginVendor() {
    const QString broker = m_page->setting("broker");
    const QString language = LanguageCode(
        TUserConfigMgr::GetInstance().GetIntValue("Preference", "Language", 0));
    TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    if (!MarketViewSupport::entitled(QLatin1String(kRealTimeRight))) {
        // Delayed quotes need no login: the organisation's page by GET.
        const QString address = m_page->setting("loginURL");
        if (address.trimmed().isEmpty())
            zubLogMsg(QStringLiteral("TSCI page not opened: no loginURL"), zubLogInfo);
        else
            m_page->OpenPortalPage(DelayedAddress(address, broker, language));
        return;
    }
    // The vendor's real-time login shares the delayed page's endpoint unless told apart.
    QString address = m_page->setting("RTLoginURL");
    if (address.trimmed().isEmpty())
        address = m_page->setting("loginURL");
    m_page->PostLogin("RTLoginURL", address,
                      {{QStringLiteral("org"), broker},
                       {QStringLiteral("key"), m_page->setting("Key")},
                       {QStringLiteral("account"), session ? session->GetLoginID() : QString()},
                       {QStringLiteral("password"), QString()},
                       {QStringLiteral("lang"), language}});
}

void TKx2TSCIPriceFrame::OnTitleChange(const QString& title) {
    QString symbol, price;
    if (m_page->titleQuote(m_page->titleItems(title), symbol, price))
        CopyPrice(symbol, price);
}

bool TKx2TSCIPriceFrame::CopyPrice(const QString& symbol, const QString& price) {
    return TVendorQuotePage::CopyPrice(symbol, price);
}
