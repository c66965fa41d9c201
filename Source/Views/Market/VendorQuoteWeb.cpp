#include "VendorQuoteWeb.h"

#include "AFEAdapter.h"
#include "AttrObject.h"
#include "BrowserFrame.h"
#include "FrameKx2Base.h"
#include "Kx2ApplicationProfile.h"
#include "MarketViewSupport.h"
#include "SelectAttr.h"
#include "rtCodePage.h"
#include "rtFolders.h"
#include "rtLibrary.h"
#include "rtStringList.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubFormat.h"
#include "zubLineBuilder.h"
#include "zubLog.h"

#include <QDir>
#include <QHostAddress>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

#include <cstring>

namespace {

// AutoPassword(text, 10, &buffer): the library writes the password into the 21-byte buffer
// the caller made.
using TAutoPassword = void (*)(const char* userAtBroker, int kind, char** buffer);

class TLibraryPasswordSource : public TVendorPasswordSource {
public:
    TLibraryPasswordSource(std::unique_ptr<rt::TLibrary> library, TAutoPassword entry)
        : m_library(std::move(library)), m_entry(entry) {}
    QString AutoPassword(const QByteArray& userAtBroker) override {
        constexpr int kBuffer = 21;
        char* buffer = new char[kBuffer]();
        char* given = buffer;
        m_entry(userAtBroker.constData(), 10, &given);
        // Only what fits the buffer is read, whatever the library did with the pointer.
        buffer[kBuffer - 1] = '\0';
        const QString password = rt::ansiToString(QByteArray(buffer, int(std::strlen(buffer))));
        delete[] buffer;
        return password;
    }

private:
    std::unique_ptr<rt::TLibrary> m_library;
    TAutoPassword m_entry;
};

std::unique_ptr<TVendorPasswordSource> loadLibrary(const QString& file) {
    // Only a library installed beside the program: a path in the profile could load any
    // code on the machine into the trading program.
    if (file.isEmpty() || file.contains(u'/') || file.contains(u'\\') || file.startsWith(u'.')) {
        zubLogMsg(QStringLiteral("Auto Password Can not Load PassWord DLL:") + file, zubLogInfo);
        return nullptr;
    }
    std::unique_ptr<rt::TLibrary> library =
        rt::TLibrary::Load(QDir(rt::programFolder()).filePath(file));
    if (!library) {
        zubLogMsg(QStringLiteral("Auto Password Can not Load PassWord DLL:") + file, zubLogInfo);
        return nullptr;
    }
    auto entry = library->proc<TAutoPassword>("AutoPassword");
    if (!entry) {
        zubLogMsg(QStringLiteral("Auto Password Can not Load PassWord DLL Function AutoPassword"),
                  zubLogInfo);
        return nullptr;
    }
    return std::make_unique<TLibraryPasswordSource>(std::move(library), entry);
}

TVendorQuotePage::TPasswordLoader& passwordLoader() {
    static TVendorQuotePage::TPasswordLoader loader;
    return loader;
}

// Replaced by each load, kept for the run.
std::unique_ptr<TVendorPasswordSource>& passwordSource() {
    static std::unique_ptr<TVendorPasswordSource> source;
    return source;
}

// The library file the source came from: opening a view again does not load it again.
QString& passwordFile() {
    static QString file;
    return file;
}

bool secureAddress(const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    const QHostAddress host(url.host());
    return url.scheme() == QLatin1String("http") &&
           (host.isLoopback() || url.host() == QLatin1String("localhost"));
}

}  // namespace

TVendorQuotePage::TVendorQuotePage(QWidget* host, const TVendorPortal& portal)
    : QObject(host), m_portal(portal) {
    m_browser = new TEmbeddedWB(host);
    m_browser->setObjectName(QStringLiteral("WebBrowser1"));
}

TVendorQuotePage::~TVendorQuotePage() = default;

QPushButton* TVendorQuotePage::LayOut(TFrameKx2Base* view, QWidget* statusBar,
                                     std::function<void()> loadEnd,
                                     std::function<void(const QString&)> titleChange,
                                     bool keyboardClose) {
    m_browser->OnLoadEnd = [loadEnd = std::move(loadEnd)](TChromeView*) { loadEnd(); };
    m_browser->OnTitleChange = [titleChange = std::move(titleChange)](TChromeView*,
                                                                       const QString& text) {
        titleChange(text);
    };
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_browser, 1);
    if (statusBar)
        layout->addWidget(statusBar);
    m_browser->InitBrowser();
    if (!keyboardClose)
        return nullptr;
    auto* close = new QPushButton(MarketViewSupport::caption("Close"), view);
    close->setObjectName(QStringLiteral("but_Close"));
    QFont bold(QStringLiteral("MS Sans Serif"));
    bold.setBold(true);
    close->setFont(bold);
    // Out of sight: it serves the keyboard, not the mouse.
    close->move(25872, 0);
    QObject::connect(close, &QPushButton::clicked, view, [view] {
        if (view->OnCloseRequest)
            view->OnCloseRequest(view);
    });
    return close;
}

bool TVendorQuotePage::ExecuteJS(QObject* sender, const QString& script) {
    return m_browser->ExecuteJS(sender, script);
}

void TVendorQuotePage::OpenURL(const QString& address) {
    m_browser->OpenURL(address);
}

QString TVendorQuotePage::LocationURL() const {
    return m_browser->GetLocationURL();
}

QString TVendorQuotePage::setting(const char* key) const {
    return TKx2ApplicationProfile::GetInstance().getValue(QLatin1String(m_portal.section),
                                                          QLatin1String(key));
}

void TVendorQuotePage::SetPasswordLoader(TPasswordLoader loader) {
    passwordLoader() = std::move(loader);
    passwordSource().reset();
    passwordFile().clear();
}

QString TVendorQuotePage::Password(const QString& user, const QString& broker) {
    QString file = setting("PWDDLLName");
    if (file.isEmpty())
        file = QStringLiteral("VendorPwd.dll");
    if (!passwordSource() || passwordFile() != file) {
        std::unique_ptr<TVendorPasswordSource> loaded =
            passwordLoader() ? passwordLoader()(file) : loadLibrary(file);
        if (loaded) {
            passwordSource() = std::move(loaded);
            passwordFile() = file;
        }
    }
    if (!passwordSource())
        return {};
    return passwordSource()->AutoPassword(rt::stringToAnsi(user.toUpper()) + '@' +
                                          rt::stringToAnsi(broker.toUpper()));
}

QString TVendorQuotePage::formText(const QList<QPair<QString, QString>>& fields) {
    QStringList parts;
    for (const auto& [name, value] : fields)
        parts << name + u'=' + QString::fromLatin1(QUrl::toPercentEncoding(rt::stringToAnsi(value)));
    return parts.join(u'&');
}

QString TVendorQuotePage::Login(const QList<QPair<QString, QString>>& fields,
                                const QString& password) {
    return postLogin("loginURL", setting("loginURL"), fields, true, password);
}

QString TVendorQuotePage::PostLogin(const char* key, const QString& address,
                                    const QList<QPair<QString, QString>>& fields) {
    return postLogin(key, address, fields, false, QString());
}

QString TVendorQuotePage::postLogin(const char* key, const QString& given,
                                    const QList<QPair<QString, QString>>& fields,
                                    bool passwordNeeded, const QString& password) {
    m_loginAddress.clear();
    const QString address = given.trimmed();
    const QString what = QLatin1String(m_portal.section) + QStringLiteral(" login not sent: ");
    // No vendor host is built in: the broker names its portal.
    if (address.isEmpty()) {
        zubLogMsg(what + QStringLiteral("no ") + QLatin1String(key), zubLogInfo);
        return {};
    }
    // The form carries the user's vendor password or the broker's key.
    if (!secureAddress(QUrl(address))) {
        zubLogMsg(what + QStringLiteral("the address is neither https nor this machine"),
                  zubLogWarning);
        return {};
    }
    if (passwordNeeded && password.isEmpty()) {
        zubLogMsg(what + QStringLiteral("no password"), zubLogWarning);
        return {};
    }
    m_loginAddress = address;
    m_browser->PostURL(address, formText(fields),
                       QStringLiteral("Content-Type: application/x-www-form-urlencoded"));
    return address;
}

void TVendorQuotePage::OpenPortalPage(const QString& address) {
    m_loginAddress = address;
    m_browser->OpenURL(address);
}

QStringList TVendorQuotePage::titleItems(const QString& title) const {
    if (!title.startsWith(QLatin1String(m_portal.titlePrefix)) || m_loginAddress.isEmpty())
        return {};
    // A page of another site the portal links to must not fill a ticket.
    const QUrl shown(LocationURL());
    if (!shown.isValid() || shown.adjusted(QUrl::RemovePath | QUrl::RemoveQuery |
                                           QUrl::RemoveFragment | QUrl::RemoveUserInfo) !=
                                QUrl(m_loginAddress)
                                    .adjusted(QUrl::RemovePath | QUrl::RemoveQuery |
                                              QUrl::RemoveFragment | QUrl::RemoveUserInfo)) {
        zubLogMsg(QLatin1String(m_portal.section) +
                      QStringLiteral(" title ignored: the page is not the portal's"),
                  zubLogWarning);
        return {};
    }
    QString text = title;
    text.replace(u';', u',');
    return rt::splitCommaText(text);
}

bool TVendorQuotePage::titleQuote(const QStringList& items, QString& symbol,
                                  QString& price) const {
    if (items.size() <= 2 || items.size() <= m_portal.priceItem)
        return false;
    symbol = items[0].mid(m_portal.symbolCut).trimmed();
    price = items[m_portal.priceItem].trimmed();
    return true;
}

bool TVendorQuotePage::HandleCopyPrice(const QString& symbol, const QString& price) {
    if (!TAFEAdapter::IsValidSymbol(symbol) || !TAFEAdapter::IsValidPrice(price)) {
        zubLogMsg(QStringLiteral("Copy Price Failed: symbol \"%1\" or price \"%2\" is not valid")
                      .arg(symbol, price),
                  zubLogWarning);
        return false;
    }
    TsubMgr* manager = TsubMgr::last();
    const QString code = Convertsymbol(symbol);
    TsubItem* item = manager ? manager->symbolOf(code) : nullptr;
    if (!item)
        return false;
    // The page's price travels in a picked value of its own: the symbol's market data is
    // the price server's, shared by every view, and stays as the server sent it.
    TAttrObject picked;
    picked.key = code;
    picked.setValue(0, code);
    for (int id : {20, 22, 24, 73})
        if (!item->getValue(id).isEmpty())
            picked.setValue(id, item->getValue(id));
    picked.setValue(1001, price);
    defaultSelection.DispatchSelect(&picked, 1001, false);
    return true;
}

bool TVendorQuotePage::CopyPrice(const QString& symbol, const QString& price) {
    bool number = false;
    const double value = price.toDouble(&number);
    // The title is the page's to write: only a symbol and a price get into the item.
    if (!TAFEAdapter::IsValidSymbol(symbol) || !TAFEAdapter::IsValidPrice(price) || !number ||
        !(value > 0)) {
        zubLogMsg(QStringLiteral("Copy Price Failed: symbol \"%1\" or price \"%2\" is not valid")
                      .arg(symbol.left(40), price.left(40)),
                  zubLogInfo);
        return false;
    }
    try {
        TsubMgr* manager = TsubMgr::last();
        const QString code = Convertsymbol(symbol);
        TsubItem* item = manager ? manager->symbolOf(code) : nullptr;
        if (!item) {
            zubLogMsg(QStringLiteral("Copy Price Failed"), zubLogInfo);
            return false;
        }
        zubLineBuilder line;
        line.add("update").add(code).add(1001).add(price);
        item->processCommand(line.line());
        defaultSelection.DispatchSelect(item, 1001, false);
        return true;
    } catch (...) {
        zubLogMsg(QStringLiteral("Copy Price Failed"), zubLogInfo);
        return false;
    }
}
