#include "Kx2ChinaAMSPrice.h"
#include "NotLiveMark.h"

#include "ChinaAMSPriceFr.h"
#include "GlobalSelection.h"
#include "Kx2EventMgr.h"
#include "SpreadTable.h"
#include "ZubBtnFactory.h"
#include "ZubButton.h"
#include "AttrObject.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2Utils.h"
#include "MarketViewSupport.h"
#include "SpreadCollection.h"
#include "UserConfigMgr.h"
#include "rtStringList.h"

#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace {

struct RegisterChinaAMSPrice {
    RegisterChinaAMSPrice() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            4, [] { return static_cast<TFrameKx2Base*>(new TKx2ChinaAMSPriceFrm); });
    }
} registerChinaAMSPrice;

}  // namespace

TKx2ChinaAMSPriceFrm::TKx2ChinaAMSPriceFrm(QWidget* owner) : TFrameKx2Base(owner) {
    // Its prices and book are the price server's: marked while that link is down.
    TNotLiveMark::Overlay(this);
    setObjectName(QStringLiteral("Kx2ChinaAMSPriceFrm"));
}

TKx2ChinaAMSPriceFrm::~TKx2ChinaAMSPriceFrm() {
    m_handles.clear();
    m_spreadHandle.reset();
}

int TKx2ChinaAMSPriceFrm::GetFrameMenuItemIndex() const {
    return MarketViewSupport::newCategoryStyle() ? 1 : 17;
}

QString TKx2ChinaAMSPriceFrm::GetMenuCaption() const {
    return MarketViewSupport::caption("China AMS Price");
}

bool TKx2ChinaAMSPriceFrm::GetIsVisible() const {
    return MarketViewSupport::entitled(GetRequireEntitlement());
}

TFrameKx2Base* TKx2ChinaAMSPriceFrm::Clone() {
    auto* view = new TKx2ChinaAMSPriceFrm();
    TUserConfigMgr& config = TUserConfigMgr::GetInstance();
    auto* frame = new TChinaAMSPriceFr(view);
    view->m_frame = frame;
    frame->SetPriceDenominator(config.GetIntValue("Preference", "BondPriceDenominator", -1));
    frame->SetLoginLangCode(config.GetIntValue("Preference", "Language", 1));
    frame->SetFullMarketStyle(config.GetBooleanValue("Preference", "DisplayFullMarketPriceStyle"));
    frame->SetMinFrameWidth(270);
    frame->SetOnSizeChanged([view](int width) { view->OnPriceFrameSizeChanged(width); });
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame);
    view->makeButtons();
    view->RegisterEvents();
    view->ApplyColorScheme();
    // Prices are formatted by the symbol's tick table; until it arrives they are re-set
    // once it does.
    view->m_spreadListening = true;
    view->m_spreadHandle = TSpreadCollection::GetInstance().RegisterTableCallback(
        TObjectRef(view), [view](TSpreadTable* table) { view->OnSpreadTableUpdate(table); });
    return view;
}

void TKx2ChinaAMSPriceFrm::makeButtons() {
    TZubBtnFactory& factory = TZubBtnFactory::GetInstanse();
    const auto make = [this, &factory](TZubButton*& button, int kind, int id, int status,
                                       bool visible, const char* hint) {
        if (!(button = factory.GetButton(kind)))
            return;
        button->ButtonID = id;
        button->Status = status;
        button->Visible = visible;
        button->Hint = MarketViewSupport::caption(hint);
        button->OnClick = [this](TZubButton* b) { OnCaptionButtonClick(b); };
    };
    make(m_followBtn, 0, 1, 1, true, "Lock");
    make(m_btn5, 3, 4, 0, false, "5 Price");
    make(m_btn10, 4, 5, 0, true, "10 Price");
}

QList<TZubButton*> TKx2ChinaAMSPriceFrm::GetZubButton() {
    QList<TZubButton*> buttons = TFrameKx2Base::GetZubButton();
    for (TZubButton* button : {m_followBtn, m_btn5, m_btn10})
        if (button)
            buttons << button;
    return buttons;
}

void TKx2ChinaAMSPriceFrm::RegisterEvents() {
    TUserConfigMgr& config = TUserConfigMgr::GetInstance();
    m_frame->SetDoubleClickCopy(config.GetBooleanValue("Preference", "CopyPriceTessaline"));
    m_frame->OnGetPrecisionBySpread = [](const QString& tableId, double price) {
        return TSpreadCollection::GetInstance().GetPrecisionBySpread(tableId, price);
    };
    if (config.GetBooleanValue("CLIENT APP", "capslock_amsprice")) {
        QLineEdit* edit = m_frame->edtSymbol;
        connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
            if (text == text.toUpper())
                return;
            const int at = edit->cursorPosition();
            edit->setText(text.toUpper());
            edit->setCursorPosition(at);
        });
    }
    m_handles.push_back(TGlobalSelection::GetInstance().ListenChannel(
        QStringLiteral("0"), [this](TObjectRef event, TObjectRef) { OnGlobalSelection(event); },
        TObjectRef(this)));
    TKx2EventMgr* hub = TKx2EventMgr::GetInstance();
    m_handles.push_back(hub->ListenChannel(
        kx2cid::COPYPRICEDOUBLECLICK, [this](TObjectRef, TObjectRef) { OnCopyPriceSettingChanged(); },
        TObjectRef(this)));
    m_handles.push_back(hub->ListenChannel(
        kx2cid::COLORUPDATE, [this](TObjectRef, TObjectRef) { ApplyColorScheme(); },
        TObjectRef(this)));
}

void TKx2ChinaAMSPriceFrm::SetFollowedSymbol(const QString& symbol) {
    if (!m_frame || symbol == m_frame->symbol())
        return;
    if (m_followBtn && m_followBtn->Status == 1)
        m_frame->setSymbol(symbol);
}

void TKx2ChinaAMSPriceFrm::OnGlobalSelection(TObjectRef event) {
    const auto* values = event.as<TAttrObject>();
    if (values && m_frame && values->getValue(0) != m_frame->symbol())
        SetFollowedSymbol(values->getValue(0));
}

void TKx2ChinaAMSPriceFrm::setMode(int mode) {
    m_frame->SetAMSPriceMode(mode == 1 ? TChinaAMSPriceFr::apmTenMode
                                       : TChinaAMSPriceFr::apmFiveMode);
    if (m_btn5)
        m_btn5->Visible = mode == 1;
    if (m_btn10)
        m_btn10->Visible = mode == 0;
}

void TKx2ChinaAMSPriceFrm::OnCaptionButtonClick(TZubButton* button) {
    if (!button || !m_frame)
        return;
    switch (button->ButtonID) {
    case 1:
        button->Status = button->Status == 1 ? 0 : 1;
        button->Hint = MarketViewSupport::caption(button->Status == 1 ? "Lock" : "Unlock");
        break;
    case 4:
        setMode(0);
        ResizeHost();
        break;
    case 5:
        setMode(1);
        ResizeHost();
        break;
    default:
        break;
    }
}

void TKx2ChinaAMSPriceFrm::ResizeHost() {
    if (!OnResizeRequest || !m_frame)
        return;
    OnResizeRequest(this, m_frame->NewRect());
}

void TKx2ChinaAMSPriceFrm::OnPriceFrameSizeChanged(int width) {
    if (!OnResizeRequest)
        return;
    QWidget* host = window();
    if (!host || host == this || !host->isWindow())
        return;
    OnResizeRequest(this, QRect(0, 0, width, host->height()));
}

void TKx2ChinaAMSPriceFrm::OnSpreadTableUpdate(TSpreadTable* table) {
    if (!m_spreadListening || !table || !m_frame)
        return;
    TAttrObject* item = m_frame->uAMSPriceData();
    if (!item || m_frame->PricePrecision != -1 || table->TableId != item->getValue(73))
        return;
    m_frame->setSymbol(m_frame->symbol());
    // Once the tick table is in, the view has nothing more to wait for.
    m_spreadListening = false;
    QTimer::singleShot(0, this, [this] { m_spreadHandle.reset(); });
}

void TKx2ChinaAMSPriceFrm::ApplyColorScheme() {
    if (m_frame)
        m_frame->setColorScheme(
            TUserConfigMgr::GetInstance().GetStrValue("Preference", "Color"));
}

void TKx2ChinaAMSPriceFrm::OnCopyPriceSettingChanged() {
    if (m_frame)
        m_frame->SetDoubleClickCopy(
            TUserConfigMgr::GetInstance().GetBooleanValue("Preference", "CopyPriceTessaline"));
}

QByteArray TKx2ChinaAMSPriceFrm::GetLayoutData() {
    if (!m_frame)
        return {};
    QStringList pairs{QStringLiteral("symbol=") + m_frame->symbol(),
                      QStringLiteral("Lock=") +
                          QString::number(m_followBtn ? m_followBtn->Status : 1)};
    const int mode = int(m_frame->AMSPriceMode());
    if (mode == 0 || mode == 1)
        pairs << QStringLiteral("AMSPriceMode=") + QString::number(mode);
    return GetBytes(rt::joinCommaText(pairs));
}

void TKx2ChinaAMSPriceFrm::SetLayoutData(const QByteArray& data) {
    TFrameKx2Base::SetLayoutData(data);
    if (!m_frame)
        return;
    rt::TStringList values;
    values.SetCommaText(GetString(data));
    // The symbol goes by the follow state the view has before the saved lock is read.
    if (const QString symbol = values.Values(QStringLiteral("symbol")).trimmed(); !symbol.isEmpty())
        SetFollowedSymbol(symbol);
    if (const QString lock = values.Values(QStringLiteral("Lock")); !lock.isEmpty() && m_followBtn) {
        bool ok = false;
        const int state = lock.toInt(&ok);
        m_followBtn->Status = ok ? state : 0;
    }
    const QString mode = values.Values(QStringLiteral("AMSPriceMode"));
    if (mode == QLatin1String("0"))
        setMode(0);
    else if (mode == QLatin1String("1"))
        setMode(1);
}
