#include "Kx2AMSPriceView.h"

#include "rtLanguageModule.h"

#include "AMSPriceFr.h"
#include "CustomNotifier.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2Utils.h"
#include "TradeInfoManager.h"
#include "UserConfigMgr.h"
#include "rtStringList.h"

#include <QVBoxLayout>

namespace {

struct RegisterAMSPrice {
    RegisterAMSPrice() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            4, [] { return static_cast<TFrameKx2Base*>(new TKx2AMSPriceFrm); });
    }
} registerAMSPrice;

}  // namespace

TKx2AMSPriceFrm::TKx2AMSPriceFrm(QWidget* owner) : TFrameKx2Base(owner) {
    setObjectName(QStringLiteral("Kx2AMSPriceFrm"));
}

TKx2AMSPriceFrm::~TKx2AMSPriceFrm() {
    if (!m_frame)
        return;
    TCustomNotifier::GetInstance().RemoveCallback(this);
    if (TTradeInfoManager* trades = TTradeInfoManager::GetInstance(); trades && !m_tradeCode.isEmpty())
        trades->DeleteSymbol(m_tradeCode);
}

QString TKx2AMSPriceFrm::GetTitleCaption() const {
    const QString caption = rt::moduleText(QStringLiteral("AMS Price"));
    return m_code.isEmpty() ? caption : caption + u' ' + m_code;
}

TFrameKx2Base* TKx2AMSPriceFrm::Clone() {
    auto* view = new TKx2AMSPriceFrm();
    // The prototype stays a bare registration; only opened views hold a quote frame.
    view->m_frame = new TAMSPriceFr(view, Normal, 0);
    view->m_frame->setObjectName(QStringLiteral("AMSPrice"));
    // The quote takes the user's colour scheme of the price frames.
    view->m_frame->setColorScheme(
        TUserConfigMgr::GetInstance().GetStrValue(QStringLiteral("Preference"), QStringLiteral("Color")));
    // A code typed into the frame's own symbol box is the view's code from then on: its
    // title, its Windows menu entry and the layout it saves follow what is shown.
    view->m_frame->OnSymbolChange = [view](void*) { view->HandleSymbolChange(); };
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view->m_frame);
    // The trade rows come from the trade-information manager, with their buy and sell
    // marks; the manager follows the quote's code as it changes.
    TAMSPriceFr* frame = view->m_frame;
    frame->ShowBSInTradeRecord = true;
    frame->OnSymbolChanged = [view](const QString& oldCode, const QString& newCode) {
        view->m_tradeCode = newCode;
        if (TTradeInfoManager* trades = TTradeInfoManager::GetInstance())
            trades->HandleSymbolChanged(oldCode, newCode);
    };
    TCustomNotifier::GetInstance().RegisterCallback(
        [frame](void* data, void*) { frame->HandleTradeInfoUpdate(static_cast<TTradeRecord*>(data)); },
        view);
    return view;
}

void TKx2AMSPriceFrm::SetupParam(const QStringList& params) {
    for (const QString& param : params) {
        if (param.startsWith(QStringLiteral("Code="), Qt::CaseInsensitive))
            setSymbol(param.mid(5).trimmed());
    }
}

void TKx2AMSPriceFrm::setSymbol(const QString& code) {
    m_code = code;
    if (m_frame && !code.isEmpty())
        m_frame->setSymbol(code);
    if (OnCaptionChange)
        OnCaptionChange(this, GetTitleCaption());
}

void TKx2AMSPriceFrm::HandleSymbolChange() {
    const QString shown = m_frame ? m_frame->symbol() : QString();
    if (shown.isEmpty() || shown == m_code)
        return;
    m_code = shown;
    if (OnCaptionChange)
        OnCaptionChange(this, GetTitleCaption());
}

QByteArray TKx2AMSPriceFrm::GetLayoutData() {
    return GetBytes(rt::joinCommaText({QStringLiteral("symbol=") + m_code}));
}

void TKx2AMSPriceFrm::SetLayoutData(const QByteArray& data) {
    rt::TStringList values;
    values.SetCommaText(GetString(data));
    QString code = values.Values(QStringLiteral("symbol")).trimmed();
    // Layouts saved before the symbol travelled as "symbol" name it "Code"; the next save
    // writes it the new way.
    if (code.isEmpty())
        code = values.Values(QStringLiteral("Code")).trimmed();
    if (!code.isEmpty())
        setSymbol(code);
}
