#include "Kx2AAStockView.h"

#include "AttrObject.h"
#include "GlobalSelection.h"
#include "Kx2BaseSessionModel.h"
#include "Kx2FunctionRegistry.h"
#include "MarketViewSupport.h"
#include "UserConfigMgr.h"
#include "VendorQuoteWeb.h"
#include "zubLog.h"

#include <QDateTime>
#include <QStatusBar>
#include <QUrl>

namespace {

const TVendorPortal kPortal{"AASTOCK", "T#", 2, 1};

// Replaces the portal's own placeOrder, so that a trade link writes its order into the
// page title, where the view reads it.
const char* const kPlaceOrderHook =
    "function placeOrder(symbol, buysell, price, instr) { try { window.document.title = 'T#' + "
    "Formatter.format5DSymbol(symbol) + ';' + price + ';' + buysell; } catch (e) {} }";

struct RegisterAAStock {
    RegisterAAStock() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            4, [] { return static_cast<TFrameKx2Base*>(new TKx2AAStockFrame); });
    }
} registerAAStock;

}  // namespace

TKx2AAStockFrame::TKx2AAStockFrame(QWidget* owner) : TFrameKx2Base(owner) {
    setObjectName(QStringLiteral("Kx2AAStockFrame"));
}

TKx2AAStockFrame::~TKx2AAStockFrame() = default;

int TKx2AAStockFrame::GetFrameGroupIndex() const {
    return MarketViewSupport::styled(1, 0);
}

int TKx2AAStockFrame::GetFrameMenuItemIndex() const {
    return MarketViewSupport::styled(4, 15);
}

QString TKx2AAStockFrame::GetMenuCaption() const {
    return MarketViewSupport::caption("AAStocks");
}

bool TKx2AAStockFrame::GetIsVisible() const {
    return MarketViewSupport::entitled(GetRequireEntitlement());
}

TFrameKx2Base* TKx2AAStockFrame::Clone() {
    auto* view = new TKx2AAStockFrame();
    view->m_page = new TVendorQuotePage(view, kPortal);
    view->StatusBar1 = new QStatusBar(view);
    view->StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    view->StatusBar1->setFixedHeight(19);
    view->StatusBar1->setSizeGripEnabled(false);
    view->but_Close = view->m_page->LayOut(
        view, view->StatusBar1, [view] { view->WebBrowser1DocumentComplete(); },
        [view](const QString& title) { view->WebBrowser1TitleTextChange(title); });
    view->initializeFrame();
    view->m_symbolHandle = TGlobalSelection::GetInstance().ListenChannel(
        QStringLiteral("0"), [view](TObjectRef event, TObjectRef) { view->UpdateSymbol(event); },
        TObjectRef(view));
    return view;
}

QString TKx2AAStockFrame::LanguageCode(int language) {
    switch (language) {
    case 2: return QStringLiteral("CHI");
    case 3: return QStringLiteral("CHN");
    default: return QStringLiteral("ENG");
    }
}

void TKx2AAStockFrame::initializeFrame() {
    TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    const QString user = session ? session->GetLoginID().toLower() : QString();
    const QString broker = m_page->setting("broker");
    const QString password = m_page->Password(user, broker);
    const QString language = LanguageCode(
        TUserConfigMgr::GetInstance().GetIntValue("Preference", "Language", 1));
    m_page->Login({{QStringLiteral("Uname"), user},
                   {QStringLiteral("Password"), password},
                   {QStringLiteral("broker"), broker},
                   {QStringLiteral("Lang"), language}},
                  password);
    m_clicks = 0;
}

void TKx2AAStockFrame::WebBrowser1DocumentComplete() {
    m_page->ExecuteJS(this, QString::fromLatin1(kPlaceOrderHook));
}

void TKx2AAStockFrame::WebBrowser1TitleTextChange(const QString& title) {
    const QStringList items = m_page->titleItems(title);
    if (items.isEmpty())
        return;
    ++m_clicks;
    StatusBar1->showMessage(title);
    QString symbol, price;
    if (!m_page->titleQuote(items, symbol, price))
        return;
    const QString side = items.value(2).trimmed();
    StatusBar1->showMessage(
        title + u'\t' +
        QStringLiteral("Symbol: %1; Price: %2; Side: %3; Time: %4; Click: %5")
            .arg(symbol, price, side, QTime::currentTime().toString(QStringLiteral("hh:mm:ss")))
            .arg(m_clicks));
    // The fill moves the current symbol; the portal is not to reload for it.
    struct Busy {
        bool& flag;
        ~Busy() { flag = false; }
    } busy{m_busy = true};
    TVendorQuotePage::HandleCopyPrice(symbol, price);
}

void TKx2AAStockFrame::UpdateSymbol(TObjectRef event) {
    const auto* values = event.as<TAttrObject>();
    if (m_busy || !values)
        return;
    const QString format = m_page->setting("changeQuoteURL");
    const QString symbol = values->getValue(0);
    const int at = format.indexOf(QLatin1String("%s"));
    if (format.isEmpty() || at < 0 || symbol.isEmpty())
        return;
    // The symbol goes into the address as data, never as more of the address.
    const QString address = QString(format).replace(
        at, 2, QString::fromLatin1(QUrl::toPercentEncoding(symbol)));
    m_page->OpenURL(address);
}
