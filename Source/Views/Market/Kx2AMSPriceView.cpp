#include "Kx2AMSPriceView.h"
#include "NotLiveMark.h"

#include "BrokerHighlightSettings.h"

#include "rtLanguageModule.h"

#include "AMSPriceFr.h"
#include "CustomNotifier.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2BaseSessionModel.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2Utils.h"
#include "TradeInfoManager.h"
#include "BtnGroupBox.h"
#include "GlobalSelection.h"
#include "Kx2AMSPricePanelView.h"
#include "Kx2EventMgr.h"
#include "MarketDepthSupport.h"
#include "MarketLinks.h"
#include "MarketStatusControl.h"
#include "MarketViewSupport.h"
#include "PriceSource.h"
#include "UserConfigMgr.h"
#include "ZubButton.h"
#include "rtStringList.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubLog.h"
#include "zubOrder.h"
#include "rtAction.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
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
    // Its prices and book are the price server's: marked while that link is down.
    TNotLiveMark::Overlay(this);
    setObjectName(QStringLiteral("Kx2AMSPriceFrm"));
}

TKx2AMSPriceFrm::~TKx2AMSPriceFrm() {
    m_handles.clear();
    for (TZubButton* b : {m_lockBtn, m_qtyBtn, m_queueBtn, m_modeBtns[0], m_modeBtns[1],
                          m_modeBtns[2], m_refreshBtn})
        if (b)
            b->OnClick = nullptr;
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

TAMSPriceFr* TKx2AMSPriceFrm::CreateQuoteFrame() {
    return new TAMSPriceFr(this, Normal, 0);
}

TFrameKx2Base* TKx2AMSPriceFrm::Clone() {
    auto* view = new TKx2AMSPriceFrm();
    build(view);
    return view;
}

void TKx2AMSPriceFrm::build(TKx2AMSPriceFrm* view) {
    // The prototype stays a bare registration; only opened views hold a quote frame.
    view->m_frame = view->CreateQuoteFrame();
    view->m_frame->setObjectName(QStringLiteral("AMSPrice"));
    // A code typed into the frame's own symbol box is the view's code from then on: its
    // title, its Windows menu entry and the layout it saves follow what is shown.
    view->m_frame->OnSymbolChange = [view](void*) { view->HandleSymbolChange(); };
    // The quote with its session strips under it, then the quantity buttons (hidden until
    // asked for).
    auto* info = new QWidget(view);
    info->setObjectName(QStringLiteral("pAMSPriceInfo"));
    auto* infoLayout = new QVBoxLayout(info);
    infoLayout->setContentsMargins(0, 0, 0, 0);
    infoLayout->setSpacing(0);
    infoLayout->addWidget(view->m_frame, 1);
    view->pPOS = new QWidget(info);
    view->pPOS->setObjectName(QStringLiteral("pPOS"));
    view->pVCMNCAS = new QWidget(info);
    view->pVCMNCAS->setObjectName(QStringLiteral("pVCMNCAS"));
    for (QWidget* strip : {view->pPOS, view->pVCMNCAS}) {
        strip->setFixedHeight(18);
        new QVBoxLayout(strip);
        strip->layout()->setContentsMargins(0, 0, 0, 0);
        infoLayout->addWidget(strip);
        strip->hide();
    }
    view->m_posStrip = new TKx2AMSPricePOSPanelFrm(view->pPOS);
    view->pPOS->layout()->addWidget(view->m_posStrip);
    view->m_vcmStrip = new TKx2AMSPricePanelFrm(view->pVCMNCAS);
    view->pVCMNCAS->layout()->addWidget(view->m_vcmStrip);
    view->m_frame->OnUpdate = [view](void*) { view->UpdatePanelContent(); };
    view->pQtyButton = new QWidget(view);
    view->pQtyButton->setObjectName(QStringLiteral("pQtyButton"));
    view->pQtyButton->setFixedHeight(72);
    view->m_qtyBox = new TBtnGroupBox(view->pQtyButton);
    auto* qtyLayout = new QVBoxLayout(view->pQtyButton);
    qtyLayout->setContentsMargins(0, 0, 0, 0);
    qtyLayout->addWidget(view->m_qtyBox);
    view->m_qtyBox->OnQuantityClick = [view](QObject* sender, int quantity) {
        view->ProcessQtyButtonEvent(sender, quantity);
    };
    view->pQtyButton->hide();
    view->m_order = std::make_unique<TzubOrder>();
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(info, 1);
    layout->addWidget(view->pQtyButton);
    view->m_handles.push_back(TGlobalSelection::GetInstance().ListenChannel(
        QStringLiteral("0"), [view](TObjectRef event, TObjectRef) { view->UpdateSymbol(event); },
        TObjectRef(view)));
    if (TKx2EventMgr* hub = TKx2EventMgr::GetInstance())
        view->m_handles.push_back(hub->ListenChannel(
            kx2cid::MKTQTYGRPBTN, [view](TObjectRef, TObjectRef) { view->UpdateQtyGrpBtnValue(); },
            view));
    if (TKx2EventMgr* hub = TKx2EventMgr::GetInstance()) {
        const auto on = [view, hub](const QString& cid, std::function<void(TObjectRef)> handler) {
            view->m_handles.push_back(hub->ListenChannel(
                cid, [handler](TObjectRef event, TObjectRef) { handler(event); }, view));
        };
        on(kx2cid::ENTRIYSYMBOLCHANGE, [view](TObjectRef e) { view->UpdateSymbol(e); });
        on(kx2cid::SYMBOLMODIFYORDERCMD, [view](TObjectRef e) { view->UpdateModifyOrderCmdSymbol(e); });
        on(kx2cid::FORMSHOWN, [view](TObjectRef e) { view->HandleOnFormShown(e); });
        on(kx2cid::SPECIALBROKERID, [view](TObjectRef) { view->UpdateSpecialBrokerID(); });
        on(kx2cid::PRESYMBOLUPDATE, [view](TObjectRef) { view->UpdatePreSymbol(); });
        on(kx2cid::SAVEPRESYMBOL, [view](TObjectRef) { view->HandleSavePreSymbol(); });
        on(kx2cid::COLORUPDATE, [view](TObjectRef) { view->updateColor(); });
        on(kx2cid::COPYPRICEDOUBLECLICK, [view](TObjectRef) { view->updateCopyPriceDoubleClick(); });
    }
    view->m_handles.push_back(TMarketStatusControl::GetInstance().RegisterMarketStatusCallback(
        view, [view](TMarketStatusObj* status) { view->MarketStatusUpdate(status); }));
    // With auto-size the quote computes the bounds its content needs and the window takes
    // them whenever the code or the panels change.
    const QString autoSize = TKx2ApplicationProfile::GetInstance().getValue(
        QStringLiteral("CLIENT APP"), QStringLiteral("EnabledAMSAutoSize"));
    view->m_autoSize = autoSize.startsWith(u'Y', Qt::CaseInsensitive);
    view->m_frame->IsAutoWidthAndHeight = view->m_autoSize;
    view->InitializeFrame();
    view->InitMktDataMode();
    // The quotes place their ladders with the start-of-day figures: the first view starts
    // their one load (the broker names come with the session).
    MarketDepthSupport::startBodDataLoad();
    view->updateColor();
    view->UpdateSpecialBrokerID();
    view->UpdateQtyGrpBtnValue();
    view->makeKeyActions();
}

void TKx2AMSPriceFrm::InitializeFrame() {
    TUserConfigMgr& config = TUserConfigMgr::GetInstance();
    updateCopyPriceDoubleClick();
    // Unless the desk turns it off, the trade rows come from the trade-information manager
    // with their buy and sell marks; the manager follows the quote's code as it changes.
    if (!MarketLinks::clientAppStartsWith("ShowBuySellInAMS", u'N')) {
        TAMSPriceFr* frame = m_frame;
        frame->ShowBSInTradeRecord = true;
        frame->OnSymbolChanged = [this](const QString& oldCode, const QString& newCode) {
            m_tradeCode = newCode;
            if (TTradeInfoManager* trades = TTradeInfoManager::GetInstance())
                trades->HandleSymbolChanged(oldCode, newCode);
        };
        TCustomNotifier::GetInstance().RegisterCallback(
            [frame](void* data, void*) {
                frame->HandleTradeInfoUpdate(static_cast<TTradeRecord*>(data));
            },
            this);
    }
    // Codes typed into the quote's box in capitals, when the desk asks for it.
    if (m_frame->symbolEdit &&
        config.GetBooleanValue(QStringLiteral("CLIENT APP"), QStringLiteral("capslock_amsprice")))
        connect(m_frame->symbolEdit, &QLineEdit::textEdited, m_frame->symbolEdit,
                [edit = m_frame->symbolEdit](const QString& text) {
                    const QString upper = text.toUpper();
                    if (upper == text)
                        return;
                    const int at = edit->cursorPosition();
                    edit->setText(upper);
                    edit->setCursorPosition(at);
                });
    const QString bySpread = MarketLinks::clientApp("MktListForPriceBySpread");
    if (!bySpread.isEmpty())
        m_frame->SetMktListForPriceBySpread(bySpread);
    const QString byField = MarketLinks::clientApp("MktListForPriceByField");
    if (!byField.isEmpty())
        m_frame->SetMktListForPriceByField(byField);
    const QString conceal = TKx2ApplicationProfile::GetInstance().getValue(
        QStringLiteral("CLIENT APP"), QStringLiteral("ConcealMktDataByExch"));
    if (!conceal.isEmpty())
        m_frame->SetConcealMktDataByExch(conceal);
}

void TKx2AMSPriceFrm::updateCopyPriceDoubleClick() {
    if (m_frame)
        m_frame->SetDoubleClickCopy(TUserConfigMgr::GetInstance().GetBooleanValue(
            QStringLiteral("Preference"), QStringLiteral("CopyPriceTessaline")));
}

void TKx2AMSPriceFrm::makeKeyActions() {
    // Next and Prev step through the open views of this group; the main window runs them,
    // so the actions only carry their ids.
    const std::pair<const char*, int> keys[] = {{"KeyNext", 812}, {"KeyPrev", 813}};
    for (const auto& [name, tag] : keys) {
        auto* action = new rt::TAction(this, QString::fromLatin1(name));
        action->Tag = tag;
        action->Category = MarketViewSupport::caption("Enter Group");
        action->SetCaption(QString::fromLatin1(name + 3));
        action->Visible = false;
        actionListKeyboard << action;
    }
}

int TKx2AMSPriceFrm::FeedType() {
    TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    return session ? session->GetMktDataSourceMode() : 0;
}

QRect TKx2AMSPriceFrm::GetDefaultSize() const {
    switch (FeedType()) {
    case 3: return QRect(0, 0, 401, 372);  // no broker queue
    case 2: return QRect(0, 0, 720, 300);  // the per-click panel
    default: return QRect(0, 0, 662, 372);
    }
}

void TKx2AMSPriceFrm::InitMktDataMode() {
    if (!m_frame)
        return;
    switch (FeedType()) {
    case 3:
        m_frame->setShowBrokerQueue(false);
        m_frame->SetMktDataMode(3);
        m_frame->freeLabel1->setText(MarketViewSupport::caption("Res_MktDataDelayHint"));
        break;
    case 2:
        m_frame->SetMktDataMode(2);
        break;
    default:
        break;
    }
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
    if (shown.isEmpty())
        return;
    if (shown != m_code) {
        m_code = shown;
        if (OnCaptionChange)
            OnCaptionChange(this, GetTitleCaption());
    }
    if (TKx2EventMgr* hub = TKx2EventMgr::GetInstance()) {
        if (!m_dispatchItem)
            m_dispatchItem = std::make_unique<TDispatchItem>();
        m_dispatchItem->text = shown;
        hub->DispatchUpdateSymbol(m_dispatchItem.get());
    }
    ChangeRect();
}

void TKx2AMSPriceFrm::ChangeRect() {
    if (!m_frame || !m_autoSize || !OnResizeRequest)
        return;
    QRect rect = m_frame->PreferredRect;
    if (rect.isEmpty())
        return;
    if (pQtyButton && !pQtyButton->isHidden())
        rect.setBottom(rect.bottom() + pQtyButton->height());
    OnResizeRequest(this, rect);
}

QByteArray TKx2AMSPriceFrm::GetLayoutData() {
    const int mode = m_frame ? int(m_frame->AMSPriceMode()) : 0;
    return GetBytes(rt::joinCommaText({QStringLiteral("IsShownInput=") + QString::number(QtyPanelState),
                                       QStringLiteral("IsShowBrokerQueue=") + QString::number(QueueState),
                                       QStringLiteral("symbol=") + m_code,
                                       QStringLiteral("Font=") + (m_frame ? GetFontString(m_frame->getTextFont()) : QString()),
                                       QStringLiteral("Lock=") + QString::number(LockState),
                                       QStringLiteral("Colors=") + GetColors(),
                                       QStringLiteral("Show_Broker_Name=") +
                                           QLatin1String(m_frame && m_frame->ShowBrokerName() ? "1" : "0"),
                                       QStringLiteral("AMSPriceMode=") + QString::number(mode)}));
}

void TKx2AMSPriceFrm::SetLayoutData(const QByteArray& data) {
    rt::TStringList values;
    values.SetCommaText(GetString(data));
    if (values.IndexOfName(QStringLiteral("IsShownInput")) >= 0) {
        QtyPanelState = MarketDepthSupport::layoutNumber(values.Values(QStringLiteral("IsShownInput")));
        handleShowHideBtn();
    }
    QString code = values.Values(QStringLiteral("symbol")).trimmed();
    // Layouts saved before the symbol travelled as "symbol" name it "Code"; the next save
    // writes it the new way.
    if (code.isEmpty())
        code = values.Values(QStringLiteral("Code")).trimmed();
    // The saved symbol shows before the lock comes back, so a locked view reopens on it.
    if (code.isEmpty())
        zubLogMsg(QStringLiteral("ErrorMessage : Cannot load symbol for AMSPriceFrame."),
                  zubLogError);
    else
        setSymbol(code);
    if (values.IndexOfName(QStringLiteral("Lock")) >= 0) {
        LockState = MarketDepthSupport::layoutNumber(values.Values(QStringLiteral("Lock")));
        if (m_lockBtn)
            m_lockBtn->Status = LockState;
    }
    // Only a change reaches the quote: showing the queue again re-lays the quote out, which
    // a restored desktop must not see.
    const int queue =
        MarketDepthSupport::layoutNumber(values.Values(QStringLiteral("IsShowBrokerQueue")));
    if (values.IndexOfName(QStringLiteral("IsShowBrokerQueue")) >= 0 && queue != QueueState) {
        QueueState = queue;
        if (m_queueBtn)
            m_queueBtn->Status = QueueState;
        handleHorizontalShowHideBtn();
    }
    if (values.IndexOfName(QStringLiteral("AMSPriceMode")) >= 0)
        ChangeMode(MarketDepthSupport::layoutNumber(values.Values(QStringLiteral("AMSPriceMode"))));
    if (!m_frame)
        return;
    // The saved font comes back in the colour the quote's prices have now.
    if (values.IndexOfName(QStringLiteral("Font")) >= 0 &&
        !values.Values(QStringLiteral("Font")).trimmed().isEmpty())
        m_frame->setTextFont(GetFontFromString(values.Values(QStringLiteral("Font"))));
    if (values.IndexOfName(QStringLiteral("Show_Broker_Name")) >= 0)
        m_frame->setShowBrokerName(values.Values(QStringLiteral("Show_Broker_Name")) == QLatin1String("1"));
}

QString TKx2AMSPriceFrm::GetColors() const {
    if (!m_frame)
        return {};
    return rt::joinCommaText({QStringLiteral("ColorScheme=") + m_frame->ColorScheme(),
                              QStringLiteral("BidColor=") + QString::number(qint32(m_frame->BuyColor())),
                              QStringLiteral("AskColor=") + QString::number(qint32(m_frame->SellColor())),
                              QStringLiteral("BidFontColor=") + QString::number(qint32(m_frame->BuyTextColor())),
                              QStringLiteral("AskFontColor=") + QString::number(qint32(m_frame->SellTextColor()))});
}

void TKx2AMSPriceFrm::updateColor() {
    InitializeColor();
    applyBackColor(this, BackColor);
    if (!m_frame)
        return;
    const TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    const QString scheme = store.GetStrValue(QStringLiteral("Preference"), QStringLiteral("Color"));
    m_frame->setColorScheme(scheme);
    // A scheme that does not name a bid or ask colour leaves the quote's own one, so an older
    // scheme does not turn the ladders black.
    const auto schemeColor = [&](const char* key, void (TAMSPriceFr::*set)(rt::TColor)) {
        const QString name = QString::fromLatin1(key);
        if (!scheme.isEmpty() && !store.GetStrValue(scheme, name).isEmpty())
            (m_frame->*set)(store.GetColorValue(scheme, name));
    };
    schemeColor("coBuyColorFground", &TAMSPriceFr::setBuyTextColor);
    schemeColor("coSellColorFground", &TAMSPriceFr::setSellTextColor);
    schemeColor("coBuyColorBground", &TAMSPriceFr::setBuyColor);
    schemeColor("coSellColorBground", &TAMSPriceFr::setSellColor);
    if (m_frame->symbolEdit)
        m_frame->symbolEdit->SetBorderColor(coBorderColor);
    if (m_frame->shieldBtn)
        applyBackColor(m_frame->shieldBtn, ButtonBackColor);
    for (Fennick::TColorCombobox* box : {m_frame->warrantBox, m_frame->relatedBox}) {
        if (!box)
            continue;
        box->SetBorderColor(coBorderColor);
        box->SetArrowColor(coArrowColor);
    }
    for (QWidget* w : {static_cast<QWidget*>(pQtyButton), m_frame->parentWidget(),
                       static_cast<QWidget*>(m_qtyBox)})
        applyBackColor(w, BackColor);
    if (m_qtyBox)
        m_qtyBox->UpdateCustomColor(ButtonFontColor, ButtonBackColor);
    m_frame->processAMSMessage(nullptr);
    // The strips and their texts; each mark keeps the colour of the session it shows.
    for (QWidget* strip : {pVCMNCAS, pPOS, static_cast<QWidget*>(m_vcmStrip),
                           static_cast<QWidget*>(m_posStrip)})
        applyBackColor(strip, BackColor);
    for (QWidget* strip : {static_cast<QWidget*>(m_vcmStrip), static_cast<QWidget*>(m_posStrip)}) {
        if (!strip)
            continue;
        for (QLabel* label : strip->findChildren<QLabel*>()) {
            if (label->objectName() == QLatin1String("LabMark"))
                continue;
            applyBackColor(label, BackColor);
            applyFontColor(label, DataColor);
        }
    }
}

QList<TZubButton*> TKx2AMSPriceFrm::GetZubButton() {
    QList<TZubButton*> buttons = TFrameKx2Base::GetZubButton();
    if (!m_frame)
        return buttons;
    const auto click = [this](TZubButton* b) { handleZubBtnClick(b); };
    if (MarketLinks::titleButton(m_lockBtn, 0, click)) {
        m_lockBtn->ButtonID = 1;
        m_lockBtn->Status = LockState;
        buttons << m_lockBtn;
    }
    // A delayed or per-click feed has no broker queue to show.
    const int feed = FeedType();
    if (feed != 3 && feed != 2 && MarketLinks::titleButton(m_queueBtn, 6, click)) {
        m_queueBtn->ButtonID = 7;
        m_queueBtn->Status = QueueState;
        buttons << m_queueBtn;
    }
    if (MarketLinks::titleButton(m_qtyBtn, 1, click)) {
        m_qtyBtn->ButtonID = 3;
        m_qtyBtn->Status = QtyPanelState;
        buttons << m_qtyBtn;
    }
    // Per-click prices have one layout and a button that fetches the next quote.
    for (int mode = 0; mode < 3 && feed != 2; ++mode)
        if (MarketLinks::titleButton(m_modeBtns[mode], 3 + mode, click)) {
            m_modeBtns[mode]->ButtonID = 4 + mode;
            m_modeBtns[mode]->Status = 0;
            buttons << m_modeBtns[mode];
        }
    if (feed == 2 && MarketLinks::titleButton(m_refreshBtn, 24, click)) {
        m_refreshBtn->ButtonID = 23;
        m_refreshBtn->Status = 0;
        buttons << m_refreshBtn;
    }
    handleShowHideBtn();
    applyModeButtons();
    return buttons;
}

void TKx2AMSPriceFrm::handleZubBtnClick(TZubButton* button) {
    if (!button)
        return;
    if (button == m_lockBtn) {
        LockState = LockState == 1 ? 0 : 1;
        button->Status = LockState;
    } else if (button == m_qtyBtn) {
        QtyPanelState = QtyPanelState == 1 ? 0 : 1;
        button->Status = QtyPanelState;
        handleShowHideBtn();
    } else if (button == m_queueBtn) {
        QueueState = QueueState == 1 ? 0 : 1;
        button->Status = QueueState;
        handleHorizontalShowHideBtn();
    }
    for (int mode = 0; mode < 3; ++mode)
        if (button == m_modeBtns[mode])
            ChangeMode(mode);
    if (button == m_refreshBtn)
        RefreshPrice();
}

void TKx2AMSPriceFrm::RefreshPrice() {
    const QString code = m_frame ? m_frame->symbol() : QString();
    TPriceSource* source = TPriceSource::last();
    if (code.isEmpty() || !source || m_refreshing)
        return;
    // The fetch runs after the click has returned, under the busy cursor, which comes back
    // whatever the fetch does.
    m_refreshing = true;
    QApplication::setOverrideCursor(Qt::BusyCursor);
    QMetaObject::invokeMethod(
        this,
        [this, code] {
            struct Restore {
                TKx2AMSPriceFrm* view;
                ~Restore() {
                    QApplication::restoreOverrideCursor();
                    view->m_refreshing = false;
                }
            } restore{this};
            try {
                if (TPriceSource* source = TPriceSource::last())
                    source->RefreshOf(code);
            } catch (const std::exception& e) {
                zubLogMsg(code + QStringLiteral(" price refresh failed: ") +
                              QString::fromUtf8(e.what()),
                          zubLogError);
            }
        },
        Qt::QueuedConnection);
}

void TKx2AMSPriceFrm::handleHorizontalShowHideBtn() {
    if (!m_frame)
        return;
    m_frame->setShowBrokerQueue(QueueState == 0);
    if (m_queueBtn)
        m_queueBtn->Hint = MarketViewSupport::caption(QueueState == 0 ? "Hide" : "Show");
    if (m_autoSize) {
        ChangeRect();
    } else if (OnResizeRequest) {
        // Without auto-size the window goes back to its default with the queue, and to
        // what the quote needs without it.
        OnResizeRequest(this, QueueState == 0 ? GetDefaultSize() : m_frame->PreferredRect);
    }
}

void TKx2AMSPriceFrm::ChangeMode(int mode) {
    if (!m_frame || mode < 0 || mode > 2)
        return;
    if (m_frame->AMSPriceMode() != TAMSPriceMode(mode))
        m_frame->SetAMSPriceMode(TAMSPriceMode(mode));
    applyModeButtons();
}

void TKx2AMSPriceFrm::applyModeButtons() {
    const int mode = m_frame ? int(m_frame->AMSPriceMode()) : 0;
    for (int m = 0; m < 3; ++m)
        if (m_modeBtns[m])
            m_modeBtns[m]->Visible = m != mode;
}

void TKx2AMSPriceFrm::handleShowHideBtn() {
    if (pQtyButton)
        pQtyButton->setVisible(QtyPanelState == 1);
    ChangeRect();
}

void TKx2AMSPriceFrm::UpdateSymbol(TObjectRef event) {
    QString code;
    if (const auto* values = event.as<TAttrObject>())
        code = values->getValue(0);
    else if (const auto* order = event.as<TzubOrder>(); order && m_hostShown)
        code = order->symbol;  // a ticket restored with the desktop would pull every view
    if (!code.isEmpty() && code != m_code && !GetSymbolLocked() && FollowsSymbol(code))
        setSymbol(code);
}

void TKx2AMSPriceFrm::UpdateModifyOrderCmdSymbol(TObjectRef event) {
    const auto* order = event.as<TzubOrder>();
    if (order && !order->symbol.isEmpty() && !GetSymbolLocked())
        setSymbol(order->symbol);
}

void TKx2AMSPriceFrm::HandleOnFormShown(TObjectRef form) {
    if (parentWidget() && form.identity() == dynamic_cast<const void*>(parentWidget()))
        m_hostShown = true;
}

void TKx2AMSPriceFrm::HandleSavePreSymbol() {
    m_savedSymbol = m_frame ? m_frame->symbol() : m_code;
}

void TKx2AMSPriceFrm::UpdatePreSymbol() {
    if (!m_frame || m_savedSymbol.isEmpty() || GetSymbolLocked() ||
        m_savedSymbol == m_frame->symbol())
        return;
    setSymbol(m_savedSymbol);
}

void TKx2AMSPriceFrm::MarketStatusUpdate(TMarketStatusObj* status) {
    if (!m_frame || !status || status->Market != m_frame->exchange() ||
        m_frame->exchange().isEmpty())
        return;
    // In the auctions every update counts: the throttle is lifted while they last.
    const bool atOnce = status->Status == 2 || status->Status == 9;
    m_frame->MarketClose = atOnce;
    if (atOnce)
        m_frame->processAMSMessage(nullptr);
}

void TKx2AMSPriceFrm::UpdateSpecialBrokerID() {
    if (!m_frame)
        return;
    TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    const QString pref = QStringLiteral("Preference");
    MigrateBrokerHighlightSettings(store);
    m_frame->SetDetailSpecialBroker(store.GetStrValue(pref, QStringLiteral("DetailSpecialBroker")));
    m_frame->SetDetailSpecialBrokerColor(
        store.GetStrValue(pref, QStringLiteral("DetailSpecialBrokerColor")));
    if (!m_frame->symbol().isEmpty())
        m_frame->setSymbol(m_frame->symbol());
}

void TKx2AMSPriceFrm::UpdateQtyGrpBtnValue() {
    if (!m_qtyBox)
        return;
    QStringList captions;
    for (int i = 1; i <= 10; ++i)
        captions << TUserConfigMgr::GetInstance().GetStrValue(QStringLiteral("AMSPrcBtnCaption"),
                                                              QStringLiteral("Btn%1").arg(i));
    const QString text = captions.join(u',');
    if (!text.isEmpty())
        m_qtyBox->setBtnCaption(text);
}

void TKx2AMSPriceFrm::ProcessQtyButtonEvent(QObject*, int quantity) {
    TsubMgr* manager = TsubMgr::last();
    if (!manager || m_code.isEmpty() || quantity <= 0)
        return;
    TsubItem* item = manager->SymbolOfStatic(m_code, true);
    if (!item || item->state == 0)
        return;
    bool ok = false;
    const qint64 lot = item->getValue(24).trimmed().toLongLong(&ok);
    if (!ok)
        return;
    qint64 qty = quantity;
    // A lot of 0 has no multiple: the quantity goes as it was asked for.
    if (lot > 0 && qty % lot != 0)
        qty = (qty / lot + 1) * lot;
    m_order->symbol = m_code;
    m_order->qty = double(qty);
    TKx2EventMgr::GetInstance()->DispatchCopyOrder(this, m_order.get());
}

void TKx2AMSPriceFrm::UpdatePanelContent() {
    if (!m_frame)
        return;
    TAMSPriceFr& f = *m_frame;
    pPOS->setVisible(f.isPOS);
    if (f.isPOS)
        m_posStrip->UpdateContentValue(f.POSValue, f.POSREFPrice, f.POSLowerPrice,
                                       f.POSUpperPrice, f.RefLowerPrice, f.RefUpperPrice);
    m_vcmStrip->IsVCM = f.isVCM;
    m_vcmStrip->IsCAS = f.isCAS;
    pVCMNCAS->setVisible(f.isVCM || f.isCAS);
    // A closing auction takes the strip from a volatility control running at the same time.
    if (f.isCAS)
        m_vcmStrip->UpdateContentValue(f.CASValue, f.CASREFPrice, f.CASLowerPrice,
                                       f.CASUpperPrice);
    else if (f.isVCM)
        m_vcmStrip->UpdateContentValue(f.VCMValue, f.VCMREFPrice, f.VCMLowerPrice,
                                       f.VCMUpperPrice);
}
