/*
 * Provides a quote view of the AMS price kind that accepts grey-market codes. A static registrar
 * gives the function registry a factory, Clone builds a fresh view through the inherited build,
 * and CreateQuoteFrame supplies the quote frame in display mode 1. QueueState and QtyPanelState
 * tie the title bar to the saved layout: SetLayoutData stores them, and GetZubButton copies them
 * to the buttons when these are made later.
 */
#include "Kx2GreyAMSPriceFrm.h"

#include "AMSPriceFr.h"
#include "FennickSet.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2Utils.h"
#include "MarketDepthSupport.h"
#include "MarketLinks.h"
#include "MarketViewSupport.h"
#include "ZubButton.h"
#include "rtStringList.h"
#include "zubLog.h"

namespace {

struct RegisterGreyAMSPrice {
    RegisterGreyAMSPrice() {
        // Runs during static initialisation, so the view is known to the registry before main
        // starts; the lambda creates an instance when the registry calls it.
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            4, [] { return static_cast<TFrameKx2Base*>(new TKx2GreyAMSPriceFrm); });
    }
} registerGreyAMSPrice;

}  // namespace

TKx2GreyAMSPriceFrm::TKx2GreyAMSPriceFrm(QWidget* owner) : TKx2AMSPriceFrm(owner) {
    setObjectName(QStringLiteral("Kx2GreyAMSPriceFrm"));
}

int TKx2GreyAMSPriceFrm::GetFrameMenuItemIndex() const {
    return MarketViewSupport::newCategoryStyle() ? 0 : 24;
}

QString TKx2GreyAMSPriceFrm::GetMenuCaption() const {
    return MarketViewSupport::caption("Grey AMS Price");
}

bool TKx2GreyAMSPriceFrm::GetIsVisible() const {
    return !MarketLinks::clientApp("GreyExchange").trimmed().isEmpty();
}

TAMSPriceFr* TKx2GreyAMSPriceFrm::CreateQuoteFrame() {
    // Display mode 1: the code is picked from the grey-market instruments.
    return new TAMSPriceFr(this, Normal, 1);
}

bool TKx2GreyAMSPriceFrm::FollowsSymbol(const QString& code) const {
    // While the list is still empty no code matches, so a symbol picked elsewhere is ignored until
    // the grey-market instruments are there.
    return TAMSPriceFr::FGreyMktDataList().contains(code.trimmed());
}

TFrameKx2Base* TKx2GreyAMSPriceFrm::Clone() {
    auto* view = new TKx2GreyAMSPriceFrm();
    build(view);
    return view;
}

QList<TZubButton*> TKx2GreyAMSPriceFrm::GetZubButton() {
    QList<TZubButton*> buttons = TFrameKx2Base::GetZubButton();
    // Without a quote frame there is nothing for the buttons to act on, so the inherited ones are
    // returned alone.
    if (!QuoteFrame())
        return buttons;
    const auto click = [this](TZubButton* b) { handleClick(b); };
    // Every button, whatever the feed: the grey market has its own prices.
    if (MarketLinks::titleButton(m_queueBtn, 6, click)) {
        m_queueBtn->ButtonID = 7;
        m_queueBtn->Status = QueueState;
        buttons << m_queueBtn;
    }
    handleHorizontalShowHideBtn();
    if (MarketLinks::titleButton(m_qtyBtn, 1, click)) {
        m_qtyBtn->ButtonID = 3;
        m_qtyBtn->Status = QtyPanelState;
        buttons << m_qtyBtn;
    }
    handleShowHideBtn();
    for (int mode = 0; mode < 3; ++mode)
        if (MarketLinks::titleButton(m_modeBtns[mode], 3 + mode, click)) {
            m_modeBtns[mode]->ButtonID = 4 + mode;
            m_modeBtns[mode]->Status = 0;
            buttons << m_modeBtns[mode];
        }
    // The loop sets the Status of the mode buttons to 0, so this call has to come after it; a
    // status given earlier would be overwritten.
    applyModeButtons();
    return buttons;
}

void TKx2GreyAMSPriceFrm::SetLayoutData(const QByteArray& data) {
    TKx2AMSPriceFrm::SetLayoutData(data);
    TAMSPriceFr* frame = QuoteFrame();
    if (!frame)
        return;
    rt::TStringList values;
    values.SetCommaText(GetString(data));
    const auto number = [&](const char* key) {
        return MarketDepthSupport::layoutNumber(values.Values(QLatin1String(key)));
    };
    // A key missing from the layout leaves the present state alone. When it is there, the member
    // is set first, then the button if it exists already, and the handler runs last so that it
    // sees the new state.
    if (values.IndexOfName(QStringLiteral("IsShownInput")) >= 0) {
        QtyPanelState = number("IsShownInput");
        if (m_qtyBtn)
            m_qtyBtn->Status = QtyPanelState;
        handleShowHideBtn();
    }
    if (values.IndexOfName(QStringLiteral("IsShowBrokerQueue")) >= 0) {
        QueueState = number("IsShowBrokerQueue");
        if (m_queueBtn)
            m_queueBtn->Status = QueueState;
        handleHorizontalShowHideBtn();
    }
    const QString code = values.Values(QStringLiteral("symbol")).trimmed();
    if (code.isEmpty())
        zubLogMsg(QStringLiteral("ErrorMessage : Cannot load symbol for GreyAMSPriceFrame."),
                  zubLogError);
    else
        frame->LayoutSymbol = code;  // shown once the grey-market list has come
    if (values.IndexOfName(QStringLiteral("Lock")) >= 0) {
        LockState = number("Lock");
        if (m_lockBtn)
            m_lockBtn->Status = LockState;
    }
    const QString mode = values.Values(QStringLiteral("AMSPriceMode"));
    // Anything but exactly 0, 1 or 2, such as a missing key or "3", keeps the current mode.
    if (mode == QLatin1String("0") || mode == QLatin1String("1") || mode == QLatin1String("2"))
        ChangeMode(mode.toInt());
    if (const QString font = values.Values(QStringLiteral("Font")).trimmed(); !font.isEmpty())
        frame->setTextFont(GetFontFromString(font));
    // Here a missing key does count: any value other than "1" turns the broker names off.
    frame->setShowBrokerName(values.Values(QStringLiteral("Show_Broker_Name")) == QLatin1String("1"));
}

void TKx2GreyAMSPriceFrm::updateColor() {
    TKx2AMSPriceFrm::updateColor();
    if (TAMSPriceFr* frame = QuoteFrame(); frame && frame->symbolBox) {
        frame->symbolBox->SetBorderColor(coBorderColor);
        frame->symbolBox->SetArrowColor(coArrowColor);
    }
}
