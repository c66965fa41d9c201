#include "Kx2FutureView.h"
#include "NotLiveMark.h"

#include "FennickSet.h"
#include "Kx2EventMgr.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2Utils.h"
#include "MarketDepthSupport.h"
#include "MarketLinks.h"
#include "MarketSchemeColours.h"
#include "ZubBtnFactory.h"
#include "ZubButton.h"
#include "colList.h"
#include "subItem.h"
#include "subMgr.h"
#include "MarketViewSupport.h"
#include "UserConfigMgr.h"
#include "futureFr.h"
#include "multiPriceFr.h"
#include "rtIniFile.h"
#include "rtStringGrid.h"
#include "rtStringList.h"
#include "zubIni.h"

#include <QVBoxLayout>

namespace {

struct RegisterFutureView {
    RegisterFutureView() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            4, [] { return static_cast<TFrameKx2Base*>(new TKx2futurefrm); });
    }
} registerFutureView;

}  // namespace

TKx2futurefrm::TKx2futurefrm(QWidget* owner) : TFrameKx2Base(owner) {
    // Its prices and book are the price server's: marked while that link is down.
    TNotLiveMark::Overlay(this);
    setObjectName(QStringLiteral("Kx2futurefrm"));
}

TKx2futurefrm::~TKx2futurefrm() = default;

int TKx2futurefrm::GetFrameGroupIndex() const {
    return MarketViewSupport::newCategoryStyle() ? 2 : 0;
}

int TKx2futurefrm::GetFrameMenuItemIndex() const {
    return MarketViewSupport::newCategoryStyle() ? 8 : 2;
}

QString TKx2futurefrm::GetMenuCaption() const {
    return MarketViewSupport::caption("Underlyer Price");
}

QString TKx2futurefrm::GetRequireEntitlement() const {
    return TUserConfigMgr::GetInstance().GetBooleanValue("CLIENT APP", "SubEntitlement")
               ? QStringLiteral("UnderlyerPrice")
               : QStringLiteral("HKFEPrice");
}

bool TKx2futurefrm::GetIsVisible() const {
    return MarketViewSupport::entitled(GetRequireEntitlement());
}

TFrameKx2Base* TKx2futurefrm::Clone() {
    auto* view = new TKx2futurefrm();
    // The prototype stays a bare registration; only opened views hold a frame.
    TUserConfigMgr& config = TUserConfigMgr::GetInstance();
    auto* frame = new TfutureFr(view);
    view->m_frame = frame;
    frame->setIniPrecision(config.GetIntValue("Preference", "QuotedPricePrecision", -1));
    frame->OnGetPrecisionBySpread = MarketDepthSupport::ladderDecimals;
    frame->SetDoubleClickCopy(config.GetBooleanValue("Preference", "CopyPriceTessaline"));
    frame->SetPrcDepthTickerVisible(!config.GetStrValue("CLIENT APP", "ShowTickerInPriceDepth")
                                         .startsWith(u'N', Qt::CaseInsensitive));
    frame->prices->IsNewPriceAlertModel = config.GetStrValue("CLIENT APP", "NewPriceAlertModel")
                                              .startsWith(u'Y', Qt::CaseInsensitive);
    if (std::unique_ptr<rt::TCustomIniFile> ini = zubIniFile())
        frame->SetOptionMapString(ini->ReadSectionValues(QStringLiteral("OPTIONUNDMAP")));
    frame->setTogglePanelVisible(true);
    frame->prices->SetAutoFitColumnWidth(true);
    frame->ShowOptionSpread(true);
    if (config.GetBooleanValue("CLIENT APP", "OptionsExtraColumn"))
        frame->SetShowExtraColumn(true);
    frame->NoSortExchList = rt::splitCommaText(config.GetStrValue("CLIENT APP", "NoSortExchList"));
    frame->SortByStrExchList =
        rt::splitCommaText(config.GetStrValue("CLIENT APP", "SortByStrExchList"));
    frame->setColorScheme(config.GetStrValue("Preference", "Color"));
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame);
    bool fromServer = false;
    const QStringList exchanges = MarketViewSupport::knownExchanges(fromServer);
    if (!exchanges.isEmpty())
        frame->SetExchangeList(exchanges);
    else
        frame->setExch(MarketViewSupport::futuresExchange());
    frame->setUnderlyer(MarketViewSupport::defaultUnderlyer(frame->exch()));
    // The frame's own depth windows give way to the program's depth views.
    disconnect(frame->priceDepthAction, &QAction::triggered, frame, nullptr);
    disconnect(frame->orderDepthAction, &QAction::triggered, frame, nullptr);
    connect(frame->priceDepthAction, &QAction::triggered, view,
            [view] { view->HandlePopupDepth(QStringLiteral("PriceDepth")); });
    connect(frame->orderDepthAction, &QAction::triggered, view,
            [view] { view->HandlePopupDepth(QStringLiteral("Order Depth")); });
    TmultiPriceFr* grid = frame->prices;
    grid->OnMenuShowPriceAlert = [view](QObject*, const QString& symbol) {
        MarketLinks::open(view, QStringLiteral("Price Alert Settings"),
                          MarketLinks::params({{"Symbol", symbol}}));
    };
    grid->OnMenuShowCabrosyulator = [view](QObject* sender, const QString& symbol) {
        view->MenuShowCabrosyulatorClick(sender, symbol);
    };
    grid->SetOptionCalculatorMenu(MarketViewSupport::entitled(QStringLiteral("Cabrosy")));
    if (MarketViewSupport::entitled(QStringLiteral("Vintrel"))) {
        const auto bind = [&](const char* name, const char* code, const char* chartType) {
            QAction* action = grid->action(QLatin1String(name));
            if (!action || !MarketViewSupport::entitled(QLatin1String(code)))
                return;
            action->setVisible(true);
            connect(action, &QAction::triggered, view,
                    [view, chartType] { view->HandlePopupChart(QLatin1String(chartType)); });
        };
        bind("intradayChartAction", "IntraD_1", "1MinInterval");
        bind("tickerChartAction", "TickByTick", "TickbyTick");
    }
    bool ok = false;
    view->ImpliedPriceSetting = MarketLinks::clientApp("EnableImpliedPrice").trimmed().toInt(&ok);
    if (!ok)
        view->ImpliedPriceSetting = -1;
    if (view->ImpliedPriceSetting >= 0) {
        view->ImpliedPriceState = view->ImpliedPriceSetting;
        view->DoImpliedPriceyBtnClick();
    }
    frame->prices->PriceDenominator =
        config.GetIntValue("Preference", "BondPriceDenominator", frame->prices->PriceDenominator);
    view->listen(fromServer);
    view->UpdateMktDataColorStyle();
    view->updateFont();
    view->updateColor();
    view->ResetCaption();
    return view;
}

void TKx2futurefrm::listen(bool exchangesFromServer) {
    TKx2EventMgr* hub = TKx2EventMgr::GetInstance();
    if (!hub)
        return;
    const auto on = [this, hub](const QString& channel, std::function<void(TObjectRef)> handler) {
        m_handles.push_back(hub->ListenChannel(
            channel, [handler = std::move(handler)](TObjectRef event, TObjectRef) { handler(event); },
            TObjectRef(this)));
    };
    on(kx2cid::FONTUPDATE, [this](TObjectRef) { updateFont(); });
    on(kx2cid::COLORUPDATE, [this](TObjectRef) { updateColor(); });
    on(kx2cid::COPYPRICEDOUBLECLICK, [this](TObjectRef) {
        m_frame->SetDoubleClickCopy(
            TUserConfigMgr::GetInstance().GetBooleanValue("Preference", "CopyPriceTessaline"));
    });
    on(kx2cid::DATAPRECISION, [this](TObjectRef) {
        const int precision =
            TUserConfigMgr::GetInstance().GetIntValue("Preference", "QuotedPricePrecision", -1);
        if (precision == m_frame->IniPrecision)
            return;
        m_frame->setIniPrecision(precision);
        m_frame->prices->ForceRefreshAll();
    });
    on(kx2cid::MKTDATACOLORSTYLECHANGE, [this](TObjectRef) { UpdateMktDataColorStyle(); });
    // Without a configured list the exchanges come from the price server, maybe after the
    // view has opened.
    if (exchangesFromServer)
        on(kx2cid::EXCHANGELISTUPDATE, [this](TObjectRef event) {
            if (const QStringList* list = event.as<QStringList>())
                UpdateExchList(*list);
        });
}

void TKx2futurefrm::UpdateExchList(const QStringList& list) {
    if (!m_frame || list.isEmpty())
        return;
    const QString current = m_frame->exch();
    m_frame->SetExchangeList(list);
    if (!current.isEmpty() && list.contains(current) && m_frame->cb_exchangelist) {
        const int index = m_frame->cb_exchangelist->findText(current);
        if (index >= 0 && index != m_frame->cb_exchangelist->currentIndex()) {
            m_frame->cb_exchangelist->setCurrentIndex(index);
            m_frame->cb_exchangelistChange();
        }
    }
}

void TKx2futurefrm::UpdateMktDataColorStyle() {
    if (m_frame)
        m_frame->prices->SetColorStyle(
            TUserConfigMgr::GetInstance().GetIntValue("Preference", "MktDataColorStyle", 0));
}

void TKx2futurefrm::updateColor() {
    InitializeColor();
    if (!m_frame)
        return;
    const QString scheme = TUserConfigMgr::GetInstance().GetStrValue("Preference", "Color");
    m_frame->setColorScheme(scheme);
    MarketSchemeColours::colourQuoteList(m_frame->prices, scheme, *this, false);
    MarketSchemeColours::colourSeriesSelectors(m_frame, *this);
}

void TKx2futurefrm::updateFont() {
    InitializeFont();
    if (!m_frame)
        return;
    TmultiPriceFr* list = m_frame->prices;
    rt::TStringGrid* grid = list->MultiPricing;
    // The header row is drawn in the colour the data has.
    grid->setRowFont(0, TitleFont);
    grid->setRowFontColor(0, grid->FontColor());
    if (const int height = MarketViewSupport::rowHeightOf(TitleFont))
        grid->setRowHeights(0, height);
    for (QWidget* w : std::initializer_list<QWidget*>{
             m_frame->lFutures, m_frame->lOptions, m_frame->lFuturespread, m_frame->lOptionSpread,
             m_frame->symbolBox, m_frame->SideComboBox, m_frame->MonthCombox,
             m_frame->cb_exchangelist})
        if (w)
            w->setFont(LabelFont);
    list->setTextFont(DataFont);
}

QList<TZubButton*> TKx2futurefrm::GetZubButton() {
    QList<TZubButton*> buttons = TFrameKx2Base::GetZubButton();
    if (!m_frame)
        return buttons;
    const auto click = [this](TZubButton* b) { handleZubBtnClick(b); };
    if (MarketLinks::titleButton(m_showButton, 3, click)) {
        m_showButton->Status = ShowState;
        buttons << m_showButton;
    }
    if (MarketLinks::titleButton(m_impliedButton, 22, click)) {
        m_impliedButton->Status = ImpliedPriceState;
        m_impliedButton->Visible = ImpliedPriceSetting >= 0;
        buttons << m_impliedButton;
    }
    return buttons;
}

void TKx2futurefrm::handleZubBtnClick(TZubButton* button) {
    if (!button)
        return;
    if (button->ButtonID == 3) {
        ShowState = ShowState == 1 ? 0 : 1;
        button->Status = ShowState;
        handleShowHideBtn();
    } else if (button->ButtonID == 22 && ImpliedPriceSetting >= 0) {
        ImpliedPriceState = ImpliedPriceState == 1 ? 0 : 1;
        button->Status = ImpliedPriceState;
        DoImpliedPriceyBtnClick();
    }
}

void TKx2futurefrm::handleShowHideBtn() {
    if (m_frame && m_frame->PanelInput)
        m_frame->PanelInput->setVisible(ShowState == 1);
    ResetCaption();
}

void TKx2futurefrm::DoImpliedPriceyBtnClick() {
    if (!m_frame || ImpliedPriceSetting < 0)
        return;
    m_frame->prices->IsShowImpliedPrice = ImpliedPriceState == 1;
    m_frame->prices->ForceRefreshAll();
}

void TKx2futurefrm::ResetCaption() {
    const QString base = MarketViewSupport::caption("Underlyer Price");
    const QString und = m_frame ? m_frame->underlyer() : QString();
    m_caption = ShowState != 1 && !und.isEmpty() ? und + QStringLiteral(" - ") + base : base;
    if (OnCaptionChange)
        OnCaptionChange(this, m_caption);
}

QString TKx2futurefrm::currentSymbol() const {
    return m_frame->prices->getSymbol(m_frame->prices->MultiPricing->Row() - 1);
}

void TKx2futurefrm::HandlePopupDepth(const QString& functionId) {
    const QString symbol = currentSymbol();
    if (symbol.isEmpty())
        return;
    MarketLinks::open(this, functionId,
                      MarketLinks::params({{"IsNormalShow", QStringLiteral("0")},
                                           {"Symbol", symbol},
                                           {"Underlyer", m_frame->underlyer()},
                                           {"Exch", m_frame->exch()}}));
}

void TKx2futurefrm::HandlePopupChart(const QString& chartType) {
    const QString symbol = currentSymbol();
    if (!symbol.isEmpty())
        MarketLinks::open(this, QStringLiteral("Vintrel"),
                          MarketLinks::params({{"Symbol", symbol},
                                               {"ChartType", chartType},
                                               {"DateRange", QStringLiteral("1Day")}}));
}

void TKx2futurefrm::MenuShowCabrosyulatorClick(QObject*, const QString& symbol) {
    const QString value = MarketLinks::calculatorValue(symbol, m_frame->prices->getColList(),
                                                       m_frame->prices->MultiPricing->Col());
    MarketLinks::open(this, QStringLiteral("Option Calculator"),
                      MarketLinks::params({{"Symbol", symbol}, {"Value", value}}));
}

QString TKx2futurefrm::GetColors() const {
    const TmultiPriceFr* list = m_frame->prices;
    const auto number = [](rt::TColor c) { return QString::number(qint32(c)); };
    return rt::joinCommaText({QStringLiteral("ColorScheme=") + m_frame->colorScheme(),
                              QStringLiteral("DataColor=") + number(list->MultiPricing->FontColor()),
                              QStringLiteral("BidColor=") + number(list->BuyColor),
                              QStringLiteral("AskColor=") + number(list->SellColor),
                              QStringLiteral("BidFontColor=") + number(list->BidColumnColor()),
                              QStringLiteral("AskFontColor=") + number(list->AskColumnColor()),
                              QStringLiteral("PBColor=") + number(list->AlternateColor()),
                              QStringLiteral("SBColor=") + number(list->SecondaryColor()),
                              QStringLiteral("HLColor=") +
                                  number(list->MultiPricing->SelectedCellColor())});
}

QByteArray TKx2futurefrm::GetLayoutData() {
    if (!m_frame)
        return {};
    TmultiPriceFr* list = m_frame->prices;
    rt::TStringList pairs;
    pairs.Add(QStringLiteral("IsShownInput=") + QString::number(ShowState));
    pairs.Add(QStringLiteral("Exch=") + m_frame->exch());
    pairs.Add(QStringLiteral("Underlyer=") + m_frame->underlyer());
    pairs.Add(QStringLiteral("Font=") + GetFontString(list->getTextFont()));
    pairs.Add(QStringLiteral("FixedFont=") + GetFontString(list->getFixedFont()));
    if (TcolList* set = list->getColList())
        pairs.Add(QStringLiteral("ColList=") + set->WriteObjectsToString());
    if (ImpliedPriceSetting >= 0)
        pairs.Add(QStringLiteral("SwitchImpliedPriceBtn=") + QString::number(ImpliedPriceState));
    pairs.Add(QStringLiteral("FormData=") + m_frame->getFormData());
    pairs.Add(QStringLiteral("Colors=") + GetColors());
    LayoutData = GetBytes(pairs.CommaText());
    return LayoutData;
}

void TKx2futurefrm::SetLayoutData(const QByteArray& data) {
    if (!m_frame || data.isEmpty())
        return;
    LayoutData = data;
    const QString text = GetString(data);
    rt::TStringList pairs;
    pairs.SetCommaText(text);
    // The form data decides exchange and underlyer; layouts written before it travelled
    // under its own key hold its pairs at the top level.
    m_frame->setFormData(pairs.IndexOfName(QStringLiteral("FormData")) >= 0
                             ? pairs.Values(QStringLiteral("FormData"))
                             : text);
    if (pairs.IndexOfName(QStringLiteral("IsShownInput")) >= 0) {
        bool ok = false;
        ShowState = pairs.Values(QStringLiteral("IsShownInput")).toInt(&ok);
        if (!ok)
            ShowState = 0;
        handleShowHideBtn();
    }
    TmultiPriceFr* list = m_frame->prices;
    // A saved font comes back in the colour the list has now.
    if (const QString font = pairs.Values(QStringLiteral("Font")); !font.isEmpty())
        list->setTextFont(GetFontFromString(font));
    if (const QString font = pairs.Values(QStringLiteral("FixedFont")); !font.isEmpty())
        list->setFixedFont(GetFontFromString(font));
    if (const QString set = pairs.Values(QStringLiteral("ColList")); !set.isEmpty()) {
        m_frame->SetLoadColWidth(true);
        m_savedColumns = std::make_unique<TcolList>();
        m_savedColumns->ReadObjectsFromString(set);
        list->setColList(m_savedColumns.get());
        list->loadColList(m_savedColumns.get());
    }
    if (ImpliedPriceSetting >= 0 &&
        pairs.IndexOfName(QStringLiteral("SwitchImpliedPriceBtn")) >= 0) {
        bool ok = false;
        ImpliedPriceState = pairs.Values(QStringLiteral("SwitchImpliedPriceBtn")).toInt(&ok);
        if (!ok)
            ImpliedPriceState = 0;
        DoImpliedPriceyBtnClick();
    }
    ResetCaption();
}
