#include "Kx2multiQuote.h"

#include "Kx2BaseSessionModel.h"
#include "Kx2MainControl.h"
#include "Kx2Utils.h"
#include "ResourceMan.h"
#include "UserConfigMgr.h"
#include "multiPriceFr.h"
#include "rtStringList.h"

#include <QVBoxLayout>

namespace {

// CLIENT APP NewCategoryStyle, read when first asked: units register before the preferences
// are loaded.
bool multiQuoteNewCategoryStyle() {
    static const bool on =
        TUserConfigMgr::GetInstance().GetBooleanValue("CLIENT APP", "NewCategoryStyle");
    return on;
}

struct RegisterMultiQuote {
    RegisterMultiQuote() {
        TKx2MainControl::GetInstance().RegisterFrame(
            4, [] { return static_cast<TFrameKx2Base*>(new TKx2multiQuoteFrm); });
    }
} registerMultiQuote;

}  // namespace

TKx2multiQuoteFrm::TKx2multiQuoteFrm(QWidget* owner) : TFrameKx2Base(owner) {
    setObjectName(QStringLiteral("Kx2multiQuoteFrm"));
    // Watch lists of the program show the tick column; the prototype made at start-up turns
    // it on for the whole run, before any list is built.
    DefaultShowUpDownTick = true;
}

int TKx2multiQuoteFrm::GetFrameGroupIndex() const {
    return multiQuoteNewCategoryStyle() ? 2 : 0;
}

int TKx2multiQuoteFrm::GetFrameMenuItemIndex() const {
    return multiQuoteNewCategoryStyle() ? 10 : 4;
}

QString TKx2multiQuoteFrm::GetMenuCaption() const {
    return TResourceMan::GetInstance().GetResourceString(
        "Multi Quote", TUserConfigMgr::GetInstance().GetIntValue("Preference", "Language"));
}

bool TKx2multiQuoteFrm::GetIsVisible() const {
    TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    return session && session->CheckEntitlement(GetRequireEntitlement());
}

TFrameKx2Base* TKx2multiQuoteFrm::Clone() {
    auto* view = new TKx2multiQuoteFrm();
    // The prototype stays a bare registration; only opened views hold a list.
    view->m_list = new TmultiPriceFr(view);
    view->m_list->setObjectName(QStringLiteral("multiPrice"));
    view->m_list->autoExpand = true;
    view->m_list->setEnterSymbol(true);
    view->m_list->SetAddPriceMenu(true);
    view->m_list->SetRemovePriceMenu(true);
    view->m_list->SetClearPriceMenu(true);
    view->m_list->setSymbol(0, QString());
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view->m_list);
    return view;
}

QByteArray TKx2multiQuoteFrm::GetLayoutData() {
    if (!m_list)
        return {};
    rt::TStringList pairs;
    pairs.SetCommaText(m_list->getFormData());
    pairs.Add(QStringLiteral("Symbols=") + m_list->getCommaSymbols());
    return GetBytes(pairs.CommaText());
}

void TKx2multiQuoteFrm::SetLayoutData(const QByteArray& data) {
    if (!m_list)
        return;
    rt::TStringList pairs;
    pairs.SetCommaText(GetString(data));
    m_list->LoadColWidth = true;
    m_list->setFormData(GetString(data));
    m_list->setCommaSymbols(pairs.Values(QStringLiteral("Symbols")));
}
