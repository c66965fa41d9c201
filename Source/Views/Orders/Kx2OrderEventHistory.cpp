/*
 * Registers a browser frame with the function registry and feeds it web addresses. Clone and
 * SetupParam each hand an address to LoadUrl, the one gate that checks the entitlement, stores the
 * address and passes it to the browser. ReloadUrl sends the stored address through that gate
 * again. Menu position, caption language and default window size come from the user configuration.
 */
#include "Kx2OrderEventHistory.h"

#include "BrowserFrame.h"
#include "Kx2BaseSessionModel.h"
#include "Kx2FunctionRegistry.h"
#include "ResourceMan.h"
#include "UserConfigMgr.h"
#include "zubLog.h"

#include <QVBoxLayout>

namespace {

// CLIENT APP NewCategoryStyle, read once and only when first asked: units register long
// before the preferences are loaded.
bool newCategoryStyle() {
    static const bool on =
        TUserConfigMgr::GetInstance().GetBooleanValue("CLIENT APP", "NewCategoryStyle");
    return on;
}

struct RegisterOrderEventHistory {
    RegisterOrderEventHistory() {
        // The lambda builds a view only when it is called, so registering creates no widget while
        // static objects are still being initialised.
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            5, [] { return static_cast<TFrameKx2Base*>(new TKx2OrderEventHistory); });
    }
} registerOrderEventHistory;

// Empty or non-numeric text such as "wide" gives the fallback, while "0" or a negative number is
// returned as it stands.
int clientAppInt(const char* key, int fallback) {
    bool ok = false;
    const int value = TUserConfigMgr::GetInstance()
                          .GetStrValue("CLIENT APP", QString::fromLatin1(key))
                          .toInt(&ok);
    return ok ? value : fallback;
}

}  // namespace

TKx2OrderEventHistory::TKx2OrderEventHistory(QWidget* owner) : TFrameKx2Base(owner) {
    setObjectName("Kx2OrderEventHistory");
    m_browser = new TBrowserFrame(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
}

TKx2OrderEventHistory::~TKx2OrderEventHistory() = default;

int TKx2OrderEventHistory::GetFrameCategory() const {
    // Category, group and item index have to come from the same style, so all three getters use
    // the one cached flag.
    return newCategoryStyle() ? 10 : 5;
}

int TKx2OrderEventHistory::GetFrameGroupIndex() const {
    return newCategoryStyle() ? 0 : 2;
}

int TKx2OrderEventHistory::GetFrameMenuItemIndex() const {
    return newCategoryStyle() ? 19 : 12;
}

QString TKx2OrderEventHistory::GetMenuCaption() const {
    return TResourceMan::GetInstance().GetResourceString(
        "Order Event History", TUserConfigMgr::GetInstance().GetIntValue("Preference", "Language"));
}

bool TKx2OrderEventHistory::Entitled() {
    TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    return session && session->CheckEntitlement("OEOrderEventHistory");
}

bool TKx2OrderEventHistory::GetIsVisible() const {
    return Entitled();
}

QRect TKx2OrderEventHistory::GetDefaultSize() const {
    return QRect(0, 0, clientAppInt("OrdEventHistWidth", 800),
                 clientAppInt("OrdEventHistHeight", 600));
}

TFrameKx2Base* TKx2OrderEventHistory::Clone() {
    auto* view = new TKx2OrderEventHistory;
    const TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    view->LoadUrl(QString("%1?LangID=%2")
                      .arg(store.GetStrValue("CLIENT APP", "OrderhistoryURL"))
                      .arg(store.GetIntValue("Preference", "Language")));
    return view;
}

void TKx2OrderEventHistory::LoadUrl(const QString& address) {
    if (address.isEmpty())
        return;
    // The page shows another user's orders too: only an entitled user gets it, whoever
    // opened the window.
    if (!Entitled()) {
        zubLogMsg("Order event history not loaded: no OEOrderEventHistory entitlement",
                  zubLogError);
        return;
    }
    // Stored only after the check has passed: a refused address leaves the old page and the old
    // m_url in place.
    m_url = address;
    m_browser->LoadURL(address);
}

void TKx2OrderEventHistory::SetupParam(const QStringList& params) {
    if (!params.isEmpty())
        LoadUrl(params.first());
}

void TKx2OrderEventHistory::ReloadUrl() {
    // Goes through LoadUrl, not straight to the browser, so an entitlement lost since the first
    // load stops the reload.
    if (!m_url.isEmpty())
        LoadUrl(m_url);
}
