/*
 * Registers a Market view that shows a vendor's quote pages and turns changes of the page title
 * into price picks. The constructor leaves m_page null. Clone creates the page, lays it out and
 * posts the login, and later titles come back through OnTitleChange, which parses them and passes
 * symbol and price to the page class's copy routine. LoginVendor and OnTitleChange use m_page
 * without a test, so they need a view made by Clone.
 */
#include "Kx2ETNetPriceFrame.h"

#include "Kx2BaseSessionModel.h"
#include "Kx2FunctionRegistry.h"
#include "MarketViewSupport.h"
#include "UserConfigMgr.h"
#include "VendorQuoteWeb.h"

namespace {

// "SP" titles: the symbol follows the first three characters, the price is the third item.
const TVendorPortal kETNetPortal{"ETNet", "SP", 3, 2};

struct RegisterETNet {
    RegisterETNet() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            4, [] { return static_cast<TFrameKx2Base*>(new TKx2ETNetPriceFrame); });
    }
} registerETNet;

}  // namespace

TKx2ETNetPriceFrame::TKx2ETNetPriceFrame(QWidget* owner) : TFrameKx2Base(owner) {
    setObjectName(QStringLiteral("Kx2ETNetPriceFrame"));
}

TKx2ETNetPriceFrame::~TKx2ETNetPriceFrame() = default;

int TKx2ETNetPriceFrame::GetFrameGroupIndex() const {
    return MarketViewSupport::styled(1, 0);
}

int TKx2ETNetPriceFrame::GetFrameMenuItemIndex() const {
    return MarketViewSupport::styled(2, 19);
}

QString TKx2ETNetPriceFrame::GetMenuCaption() const {
    return MarketViewSupport::caption("ETNet");
}

bool TKx2ETNetPriceFrame::GetIsVisible() const {
    return MarketViewSupport::entitled(GetRequireEntitlement());
}

// The page has to exist and be laid out before LoginVendor runs, since the broker, the password
// and the login address are all read through it.
TFrameKx2Base* TKx2ETNetPriceFrame::Clone() {
    auto* view = new TKx2ETNetPriceFrame();
    view->m_page = new TVendorQuotePage(view, kETNetPortal);
    view->m_page->LayOut(
        view, nullptr, [] {}, [view](const QString& title) { view->OnTitleChange(title); },
        false);
    view->LoginVendor();
    return view;
}

// Every value other than 2 and 3 falls through to English, so 0 gives "eng" while 3 gives "chs".
QString TKx2ETNetPriceFrame::LanguageCode(int language) {
    switch (language) {
    case 2: return QStringLiteral("chi");
    case 3: return QStringLiteral("chs");
    default: return QStringLiteral("eng");
    }
}

void TKx2ETNetPriceFrame::LoginVendor() {
    TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    // With no session the user name is empty and the login is still posted.
    const QString user = session ? session->GetLoginID() : QString();
    const QString broker = m_page->setting("broker");
    // Without the vendor's library the password is empty and the vendor's page says so.
    const QString password = m_page->Password(user, broker);
    const QString language = LanguageCode(
        TUserConfigMgr::GetInstance().GetIntValue("Preference", "Language", 0));
    m_page->PostLogin("loginURL", m_page->setting("loginURL"),
                      {{QStringLiteral("userLogin"), user},
                       {QStringLiteral("userPasswd"), password},
                       {QStringLiteral("userLang"), language},
                       {QStringLiteral("userBroker"), broker}});
}

void TKx2ETNetPriceFrame::OnTitleChange(const QString& title) {
    QString symbol, price;
    // A title that titleQuote rejects is ignored, so symbol and price go on only after it has
    // accepted them.
    if (m_page->titleQuote(m_page->titleItems(title), symbol, price))
        CopyPrice(symbol, price);
}

bool TKx2ETNetPriceFrame::CopyPrice(const QString& symbol, const QString& price) {
    return TVendorQuotePage::CopyPrice(symbol, price);
}
