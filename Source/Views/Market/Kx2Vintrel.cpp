#include "Kx2Vintrel.h"
#include "NotLiveMark.h"

#include "ChartControl.h"
#include "ChartLoader.h"
#include "GlobalSelection.h"
#include "FennickSet.h"
#include "KX2StockChartView.h"
#include "Kx2ApplicationProfile.h"
#include "eButton.h"
#include "Kx2ConnectionManager.h"
#include "Kx2EventMgr.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2Utils.h"
#include "MarketViewSupport.h"
#include "SymbolHistoryEdit.h"
#include "UserConfigMgr.h"
#include "rtDateUtils.h"
#include "rtException.h"
#include "rtLanguageModule.h"
#include "rtStringList.h"
#include "subItem.h"
#include "subMgr.h"
#include "VintrelPropertySetting.h"
#include "ZubBtnFactory.h"
#include "zubLog.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

struct RegisterVintrel {
    RegisterVintrel() {
        // Menus ask the view for its category, which follows NewCategoryStyle.
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            4, [] { return static_cast<TFrameKx2Base*>(new TKx2VintrelFrm); });
    }
} registerVintrel;

constexpr int kSymbolTag = 4006;
constexpr int kHistoryCapacity = 10;
const char* const kPeriodEntitlements[] = {"IntraD_Week", "IntraD_Day",  "IntraD_5",
                                           "IntraD_3",    "IntraD_1",    "TickByTick",
                                           "IntraD_Customize"};

QString clientApp(const char* key) {
    return TKx2ApplicationProfile::GetInstance().getValue(QStringLiteral("CLIENT APP"),
                                                          QString::fromLatin1(key));
}

QString itemSymbol(const TsubList* list) {
    return list && list->Count() > 0 ? list->Strings(0) : QString();
}

}  // namespace

TKx2VintrelFrm::TKx2VintrelFrm(QWidget* owner) : TFrameKx2Base(owner) {
    // Its prices and book are the price server's: marked while that link is down.
    TNotLiveMark::Overlay(this);
    setObjectName(QStringLiteral("Kx2VintrelFrm"));
    m_webMode = !clientApp("ChartURL").trimmed().isEmpty();
}

TKx2VintrelFrm::~TKx2VintrelFrm() {
    dropWaits();
    if (m_chart) {
        m_chart->OnEdit = nullptr;
        m_chart->OnChartChange = nullptr;
        m_chart->OnSymbolEnter = nullptr;
    }
}

int TKx2VintrelFrm::GetFrameCategory() const {
    return MarketViewSupport::newCategoryStyle() ? 13 : 4;
}

int TKx2VintrelFrm::GetFrameGroupIndex() const {
    return MarketViewSupport::newCategoryStyle() ? 2 : 3;
}

int TKx2VintrelFrm::GetFrameMenuItemIndex() const {
    return MarketViewSupport::newCategoryStyle() ? 3 : 9;
}

QString TKx2VintrelFrm::GetMenuCaption() const {
    return MarketViewSupport::caption("Professional Chart");
}

bool TKx2VintrelFrm::GetIsVisible() const {
    if (!MarketViewSupport::entitled(QStringLiteral("Vintrel")))
        return false;
    for (const char* code : kPeriodEntitlements)
        if (MarketViewSupport::entitled(QString::fromLatin1(code)))
            return true;
    return MarketViewSupport::entitled(QStringLiteral("IntraD_Month"));
}

TFrameKx2Base* TKx2VintrelFrm::Clone() {
    auto* view = new TKx2VintrelFrm();
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    view->PVintrelFrame = new QWidget(view);
    view->PVintrelFrame->setObjectName(QStringLiteral("PVintrelFrame"));
    auto* inner = new QVBoxLayout(view->PVintrelFrame);
    inner->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view->PVintrelFrame, 1);
    view->PSaveButton = new QWidget(view);
    view->PSaveButton->setObjectName(QStringLiteral("PSaveButton"));
    view->PSaveButton->setFixedHeight(35);
    auto* buttons = new QHBoxLayout(view->PSaveButton);
    view->btnSaveConfig = new QPushButton(QStringLiteral("Save Config"), view->PSaveButton);
    view->btnSaveConfig->setObjectName(QStringLiteral("btnSaveConfig"));
    // 129 wide, or wider where the font needs more room for the caption.
    view->btnSaveConfig->setMinimumWidth(129);
    view->btnSaveConfig->setFixedHeight(25);
    view->btnResetConfig =
        new QPushButton(QStringLiteral("Restore Default Config"), view->PSaveButton);
    view->btnResetConfig->setObjectName(QStringLiteral("btnResetConfig"));
    view->btnResetConfig->setMinimumWidth(129);
    view->btnResetConfig->setFixedHeight(25);
    buttons->addStretch();
    buttons->addWidget(view->btnSaveConfig);
    buttons->addSpacing(50);
    buttons->addWidget(view->btnResetConfig);
    buttons->addStretch();
    layout->addWidget(view->PSaveButton);
    view->PSaveButton->hide();
    connect(view->btnSaveConfig, &QPushButton::clicked, view, [view] { view->btnSaveConfigClick(); });
    connect(view->btnResetConfig, &QPushButton::clicked, view,
            [view] { view->btnResetConfigClick(); });

    if (view->m_webMode) {
        view->m_webChart = new TStockChartFrame(view->PVintrelFrame);
        inner->addWidget(view->m_webChart);
        view->InitializeStockChartFrame();
        return view;
    }
    view->m_chart = new TVintrel(view->PVintrelFrame);
    view->m_chart->OnEdit = [view](QObject*, bool editing) { view->HandleConfigEdit(editing); };
    view->m_chart->OnChartChange = [view](QObject*) { view->HandleChartPropertyChange(); };
    view->m_chart->OnSymbolEnter = [view](const QString& s) { view->HandleSymbolChange(s); };
    inner->addWidget(view->m_chart);
    view->m_chart->SymbolBox()->addItems(SymbolHistoryList());
    view->m_chart->setMinimumSize(0, 0);
    view->InitializeFrame();
    view->updateColor();
    view->m_defaultConfig = view->GetChartConfigStr();
    return view;
}

void TKx2VintrelFrm::InitializeStockChartFrame() {
    m_webChart->InitChartItems();
    m_webChart->InitialUI();
    PSaveButton->hide();
    m_webChart->SetSubMgr(TsubMgr::last());
    updateColor();
    m_color = TKx2EventMgr::GetInstance()->ListenChannel(
        kx2cid::COLORUPDATE, [this](TObjectRef, TObjectRef) { updateColor(); }, this);
}

QList<TZubButton*> TKx2VintrelFrm::GetZubButton() {
    QList<TZubButton*> buttons = TFrameKx2Base::GetZubButton();
    const auto make = [this](QPointer<TZubButton>& slot, int kind) {
        if (!slot && (slot = TZubBtnFactory::GetInstanse().GetButton(kind))) {
            slot->Status = kind == 0 ? m_lockState : 1;
            slot->OnClick = [this](TZubButton* b) { HandleZubBtnClick(b); };
        }
        return slot.data();
    };
    // The lock holds the web chart on its symbol; the package chart has its own symbol box.
    if (m_webMode)
        if (TZubButton* lock = make(m_lockButton, 0))
            buttons << lock;
    if (TUserConfigMgr::GetInstance().GetBooleanValue(QStringLiteral("Preference"),
                                                      QStringLiteral("DockMode")))
        if (TZubButton* full = make(m_fullScreenButton, 15))
            buttons << full;
    return buttons;
}

void TKx2VintrelFrm::HandleZubBtnClick(TZubButton* button) {
    if (!button)
        return;
    if (button->ButtonID == 12) {
        HandleExpandFormBtn();
    } else if (button->ButtonID == 1) {
        m_lockState = button->Status = button->Status == 1 ? 0 : 1;
        handleLockBtn();
    }
}

void TKx2VintrelFrm::HandleExpandFormBtn() {
    if (TKx2EventMgr* hub = TKx2EventMgr::GetInstance())
        hub->DispatchFullScreen(this);
    if (m_webChart)
        m_webChart->RefreshWebSite();
}

void TKx2VintrelFrm::handleLockBtn() {
    if (m_webChart)
        m_webChart->LookSymbolBox(m_lockState == 0);
}

void TKx2VintrelFrm::iniChartItems() {
    m_chart->ClearChartType();
    for (int t = ctWeekly; t <= ctCustomize; ++t)
        if (MarketViewSupport::entitled(QString::fromLatin1(kPeriodEntitlements[t])))
            m_chart->AddChartType(TChartType(t));
    if (m_chart->ChartTypeBox()->count() > 0) {
        m_chart->ChartTypeBox()->setCurrentIndex(0);
        m_chart->cbChartTypeChange(nullptr);
    }
}

void TKx2VintrelFrm::InitializeFrame() {
    TUserConfigMgr& config = TUserConfigMgr::GetInstance();
    iniChartItems();
    QString url = config.GetVintrelUrl().trimmed();
    if (url.isEmpty())
        url = QStringLiteral("http://127.0.0.1/shares/historical/price/HistCGI.dll");
    m_chart->SetURL(url);
    m_chart->SetSubMgr(TsubMgr::last());
    if (TKx2ConnectionManager* manager = TKx2ConnectionManager::GetInstance())
        if (manager->HISD && manager->HISD->client())
            m_chart->SetHistDataMgr(manager->HISD->client());
    const auto yes = [](const QString& v) { return v.startsWith(u'Y', Qt::CaseInsensitive); };
    m_chart->SetRealTimeDrawing(yes(clientApp("VintrelRealTimeUpdate")));
    m_chart->SetOpenPrcMode(clientApp("VintrelOpenPrcMode").toInt());
    m_chart->SetUseMinVol(yes(clientApp("VintrelUseMinVol")));
    m_syncSymbol = config.GetBooleanValue(QStringLiteral("Preference"), QStringLiteral("SyncSymbol"));
    const QString timeOut = clientApp("VintrelTimeOut");
    if (!timeOut.isEmpty()) {
        bool ok = false;
        int ms = timeOut.toInt(&ok);
        if (!ok)
            ms = 10000;
        if (ms > 0)
            m_chart->SetUrlTimeout(ms);
    }
    const QStringList market = rt::splitCommaText(clientApp("VintrelMarketSetting"));
    for (int i = 0; i < std::min<int>(3, int(market.size() / 3)); ++i) {
        rt::TDateTime open = 0, close = 0;
        if (!rt::TryStrToTime(market[3 * i + 1], open, QStringLiteral("hh:nn:ss")) ||
            !rt::TryStrToTime(market[3 * i + 2], close, QStringLiteral("hh:nn:ss")))
            break;
        m_chart->SetTradingSession(i, market[3 * i] == QLatin1String("1"), open, close);
    }
    const QString history = clientApp("ShowSymbolHistory");
    m_showHistory = history.isEmpty() || !history.startsWith(u'N', Qt::CaseInsensitive);
    if (!m_showHistory)
        m_chart->SymbolBox()->clear();
    TKx2ApplicationProfile& profile = TKx2ApplicationProfile::GetInstance();
    const QString proxy = profile.getValue(QStringLiteral("Proxy"), QStringLiteral("Address"));
    if (!proxy.isEmpty()) {
        m_chart->SetProxy(proxy);
        const QString port = profile.getValue(QStringLiteral("Proxy"), QStringLiteral("Port"));
        if (!port.isEmpty())
            m_chart->SetProxyPort(port);
        const QString user = profile.getValue(QStringLiteral("Proxy"), QStringLiteral("User"));
        if (!user.isEmpty()) {
            m_chart->SetProxyUser(user);
            const QString password =
                profile.getValue(QStringLiteral("Proxy"), QStringLiteral("Password"));
            if (!password.isEmpty())
                m_chart->SetProxyPwd(password);
        }
    }
    m_ahftMarkets = rt::splitCommaText(clientApp("T1ExchList"));
    m_chart->SetAHFTMarketList(&m_ahftMarkets);
    const QString ahft = config.GetStrValue(QStringLiteral("CLIENT APP"), QStringLiteral("AHFTDuration"));
    rt::TDateTime ahftStart = 0;
    if (ahft.contains(u'-') &&
        !rt::TryStrToTime(ahft.left(ahft.indexOf(u'-')).trimmed(), ahftStart,
                          QStringLiteral("hh:nn:ss")))
        ahftStart = 0;
    m_chart->SetAHFTStartTime(ahftStart);
    m_chart->DefPriceDenominator =
        config.GetIntValue(QStringLiteral("Preference"), QStringLiteral("BondPriceDenominator"));
    m_chart->SetSeriesMapRule(clientApp("VintrelSeriesMappingRule").trimmed());
    const QString saved = config.GetStrValue(QStringLiteral("Preference"), QStringLiteral("VintrelConfig"));
    if (!saved.isEmpty()) {
        try {
            SetChartConfigStr(saved);
        } catch (const rt::Exception&) {
            zubLogMsg(QStringLiteral("Load Vintrel Config Fail!"), zubLogInfo);
        }
    }
    const QStringList sections = rt::splitCommaText(
        config.GetStrValue(QStringLiteral("CLIENT APP"), QStringLiteral("VintrelTradingSessions")));
    for (const QString& section : sections) {
        const QString start = config.GetStrValue(section, QStringLiteral("StartTime"));
        const QString close = config.GetStrValue(section, QStringLiteral("CloseTime"));
        const QString series = config.GetStrValue(section, QStringLiteral("Series"));
        if (start.isEmpty() || close.isEmpty() || series.isEmpty())
            continue;
        rt::TDateTime o = 0, c = 0;
        if (!rt::TryStrToTime(start, o, QStringLiteral("hh:nn:ss")) ||
            !rt::TryStrToTime(close, c, QStringLiteral("hh:nn:ss"))) {
            zubLogMsg(QStringLiteral("Load Vintrel Extra Session Fail!"), zubLogInfo);
            continue;
        }
        if (o > c)
            c += 1;
        m_sessionLists.push_back(std::make_unique<TExtraSessionList>());
        m_sessionLists.back()->emplace_back(o, c);
        for (const QString& name : rt::splitCommaText(series))
            m_chart->SetTradingSessions(name, m_sessionLists.back().get());
    }

    TKx2EventMgr& hub = *TKx2EventMgr::GetInstance();
    m_formShown = hub.ListenChannel(
        kx2cid::FORMSHOWN,
        [this](TObjectRef, TObjectRef) {
            // Only the first form shown after creation loads the chart.
            QMetaObject::invokeMethod(this, [this] {
                if (m_formShown.isActive()) {
                    m_formShown.reset();
                    ResetChartSymbol();
                }
            }, Qt::QueuedConnection);
        },
        this);
    m_switchServer = hub.ListenChannel(
        kx2cid::SWITCHSERVERUPDATE, [this](TObjectRef, TObjectRef) { HandleSwitchLink(); }, this);
    m_color = hub.ListenChannel(
        kx2cid::COLORUPDATE, [this](TObjectRef, TObjectRef) { updateColor(); }, this);
    m_history = SymbolHistoryNotifier().Listen(
        [this](TObjectRef, TObjectRef) { SymbolListUpdate(); }, this);
    m_selection = TGlobalSelection::GetInstance().ListenChannel(
        QString::number(kSymbolTag), [this](TObjectRef, TObjectRef) { UpdateAutoSymbol(); }, this);
}

void TKx2VintrelFrm::HandleSwitchLink() {
    if (!m_chart)
        return;
    m_chart->SetURL(TUserConfigMgr::GetInstance().GetVintrelUrl().trimmed());
    m_chart->Refresh(false);
}

void TKx2VintrelFrm::SymbolListUpdate() {
    if (!m_chart || !m_showHistory)
        return;
    const QString text = m_chart->SymbolBox()->currentText();
    m_chart->SymbolBox()->clear();
    m_chart->SymbolBox()->addItems(SymbolHistoryList());
    m_chart->SymbolBox()->setEditText(text);
}

void TKx2VintrelFrm::updateColor() {
    InitializeColor();
    if (m_chart) {
        for (QWidget* w : {static_cast<QWidget*>(this), PVintrelFrame, PSaveButton,
                           static_cast<QWidget*>(m_chart)})
            applyBackColor(w, BackColor);
        for (QPushButton* b : {btnSaveConfig, btnResetConfig}) {
            applyBackColor(b, ButtonBackColor);
            applyFontColor(b, ButtonFontColor);
        }
        for (const char* name : {"panelSymbol", "Panel1", "Panel2", "Panel3", "Panel4", "Panel5"})
            if (QWidget* panel = m_chart->findChild<QWidget*>(QLatin1String(name)))
                applyBackColor(panel, BackColor);
        for (const char* name : {"cbSymbol", "cbChartType", "cbDateRange"})
            if (auto* box = m_chart->findChild<Fennick::TColorCombobox*>(QLatin1String(name))) {
                box->SetFontColor(DataColor);
                box->SetColor(NormalInputBackColor);
                box->SetBorderColor(coBorderColor);
                box->SetArrowColor(coArrowColor);
            }
        for (const char* name : {"btnNormal", "btnCross", "btnLineDrawing", "btnStraightLineDrawing",
                                 "btnZoom", "btnEraseLine", "btnLineCopying", "btnFibonacci",
                                 "btnGannAngles", "btnFibTimeZone", "btnEdit"})
            if (auto* b = m_chart->findChild<Fennick::TColorButton*>(QLatin1String(name))) {
                b->SetFontColor(ButtonFontColor);
                b->SetBGColor(ButtonBackColor);
            }
        if (auto* b = m_chart->findChild<Fennick::TeButton*>(QStringLiteral("btnExport"))) {
            b->SetColor(ButtonBackColor);
            b->SetFontColor(ButtonFontColor);
        }
        return;
    }
    if (!m_webChart)
        return;
    applyBackColor(m_webChart->SymbolPanel, BackColor);
    m_webChart->cbChartType->SetFontColor(DataColor);
    m_webChart->cbChartType->SetColor(NormalInputBackColor);
    m_webChart->cbChartType->SetBorderColor(coBorderColor);
    m_webChart->cbChartType->SetArrowColor(coArrowColor);
}

void TKx2VintrelFrm::HandleConfigEdit(bool editing) {
    PSaveButton->setVisible(editing);
}

void TKx2VintrelFrm::HandleChartPropertyChange() {
    if (!OnCaptionChange || !m_chart)
        return;
    // The window shows its title in the session's language, as it did when it opened.
    OnCaptionChange(this, rt::moduleText(GetTitleCaption()) +
                              QStringLiteral("  %1 - %2").arg(m_chart->Symbol(),
                                                              m_chart->GetChartTypeStr()));
}

void TKx2VintrelFrm::HandleSymbolChange(const QString& symbol) {
    if (symbol.isEmpty())
        return;
    if (m_showHistory) {
        QStringList& list = SymbolHistoryList();
        if (list.contains(symbol))
            list.removeAll(symbol);
        else if (list.size() >= kHistoryCapacity && list.size() > 1)
            list.removeLast();
        list.prepend(symbol);
        SymbolHistoryNotifier().FireEvent(&list);
    }
    TGlobalSelection::GetInstance().setValue(kSymbolTag, symbol);
}

void TKx2VintrelFrm::UpdateAutoSymbol() {
    if (!m_syncSymbol || !m_chart)
        return;
    const QString symbol = TGlobalSelection::GetInstance().getValue(kSymbolTag);
    // The chart that entered the symbol already shows it: no second load, no echo.
    if (!symbol.isEmpty() && symbol != m_chart->Symbol())
        setSymbol(symbol);
}

// ---- configuration text ------------------------------------------------------------------

TChartType TKx2VintrelFrm::GetChartTypeByStr(const QString& text) {
    const auto is = [&text](std::initializer_list<const char*> names) {
        for (const char* n : names)
            if (text.compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    const auto res = [&text](const char* english) {
        return text.compare(MarketViewSupport::caption(english), Qt::CaseInsensitive) == 0;
    };
    if (is({"Customize"}) || text.compare(VintrelRes("_RESTR_CUSTOMIZE", "Customize"),
                                          Qt::CaseInsensitive) == 0)
        return ctCustomize;
    if (is({"1week", "Weekly"}))
        return ctWeekly;
    if (is({"1day", "Daily"}))
        return ctDaily;
    if (is({"5min", "5MinInterval"}) || res("5 Min"))
        return ct5Min;
    if (is({"3min", "3MinInterval"}) || res("3 Min"))
        return ct3Min;
    if (is({"1min", "1MinInterval"}) || res("1 Min"))
        return ct1Min;
    if (is({"time", "TickbyTick"}) || res("Division"))
        return ctTickbyTick;
    return ctNone;
}

TDateRange TKx2VintrelFrm::GetDateRangeByStr(const QString& text) {
    static const char* const labels[11][2] = {
        {"_RESTR_5YEAR", "5 years"},  {"_RESTR_3YEAR", "3 years"},   {"_RESTR_1YEAR", "1 year"},
        {"_RESTR_6MONTH", "6 months"}, {"_RESTR_3MONTH", "3 months"}, {"_RESTR_1MONTH", "1 month"},
        {"_RESTR_2WEEKS", "2 weeks"}, {"_RESTR_1WEEK", "1 week"},    {"_RESTR_5DAY", "5 days"},
        {"_RESTR_3DAY", "3 days"},    {"_RESTR_1DAY", "1 day"}};
    for (int r = 0; r < 11; ++r)
        if (text.compare(QLatin1String(DateRangeConst[r]), Qt::CaseInsensitive) == 0 ||
            text.compare(VintrelRes(labels[r][0], labels[r][1]), Qt::CaseInsensitive) == 0)
            return TDateRange(r);
    return dr5Year;
}

void TKx2VintrelFrm::SetChartConfigStr(const QString& text) {
    if (text.isEmpty())
        return;
    rt::TStringList pairs;
    pairs.SetCommaText(text);
    if (m_webChart) {
        m_webChart->SetSymbol(pairs.Values(QStringLiteral("Symbol")));
        return;
    }
    m_savedSymbol = pairs.Values(QStringLiteral("Symbol"));
    m_pendingConfig = pairs.Values(QStringLiteral("ChartConfig"));
    const QString type = pairs.Values(QStringLiteral("ChartType"));
    if (!type.isEmpty())
        m_pendingType = GetChartTypeByStr(type);
    const QString range = pairs.Values(QStringLiteral("DateRange"));
    if (!range.isEmpty())
        m_pendingRange = GetDateRangeByStr(range);
}

QString TKx2VintrelFrm::GetChartConfigStr() const {
    rt::TStringList pairs;
    if (m_webChart) {
        pairs.Add(QStringLiteral("Symbol=") + m_webChart->Symbol());
        return pairs.CommaText();
    }
    if (!m_chart)
        return {};
    pairs.Add(QStringLiteral("Symbol=") + m_chart->Symbol());
    if (m_chart->ChartType() < ctNone)
        pairs.Add(QStringLiteral("ChartType=") +
                  QString::fromLatin1(ChartTypeConst[m_chart->ChartType()]));
    if (m_chart->DateRange() < drNone)
        pairs.Add(QStringLiteral("DateRange=") +
                  QString::fromLatin1(DateRangeConst[m_chart->DateRange()]));
    pairs.Add(QStringLiteral("ChartConfig=") + m_chart->GetChartConfig());
    return pairs.CommaText();
}

QByteArray TKx2VintrelFrm::GetLayoutData() {
    LayoutData = GetBytes(GetChartConfigStr());
    return LayoutData;
}

void TKx2VintrelFrm::SetLayoutData(const QByteArray& data) {
    LayoutData = data;
    const QString text = GetString(data);
    try {
        SetChartConfigStr(text);
        rt::TStringList pairs;
        pairs.SetCommaText(text);
        if (!m_webMode && pairs.IndexOfName(QStringLiteral("EnableCloseBtn")) >= 0)
            SetEnableCloseBtn(pairs.Values(QStringLiteral("EnableCloseBtn")) == QLatin1String("1"));
    } catch (const rt::Exception&) {
        zubLogMsg(QStringLiteral("Can not load vintrel from data !"), zubLogError);
    }
}

void TKx2VintrelFrm::SetupParam(const QStringList& params) {
    rt::TStringList pairs;
    pairs.SetCommaText(params.value(0));
    if (!m_pendingConfig.isEmpty())
        pairs.SetValue(QStringLiteral("ChartConfig"), m_pendingConfig);
    SetLayoutData(GetBytes(pairs.CommaText()));
    if (m_webMode) {
        // Opened for a symbol by another view: the chart stays on it.
        if (!params.isEmpty()) {
            m_lockState = 0;
            if (m_lockButton)
                m_lockButton->Status = 0;
            handleLockBtn();
        }
        return;
    }
    m_formShown.reset();
    ResetChartSymbol();
}

// ---- loading the chart -------------------------------------------------------------------

void TKx2VintrelFrm::dropWaits() {
    if (m_waitItem)
        m_waitItem->DeleteOnData(QByteArrayLiteral("TKx2VintrelFrm::symbol"), this);
    if (m_waitList)
        m_waitList->DeleteOnComplete(QByteArrayLiteral("TKx2VintrelFrm::list"), this);
    m_waitItem = nullptr;
    m_waitList = nullptr;
}

void TKx2VintrelFrm::waitForList(TsubList* list) {
    dropWaits();
    m_waitList = list;
    list->AddOnComplete(QByteArrayLiteral("TKx2VintrelFrm::list"), this, [this](void*) {
        TsubList* l = m_waitList;
        dropWaits();
        if (l && (l->state == 1 || l->state == 3))
            setSymbol(itemSymbol(l));
    });
}

void TKx2VintrelFrm::waitForSymbol(TsubItem* item) {
    dropWaits();
    m_waitItem = item;
    item->AddOnData(QByteArrayLiteral("TKx2VintrelFrm::symbol"), this, [this](void*) {
        TsubItem* i = m_waitItem;
        if (!i || i->state == 0)
            return;
        dropWaits();
        if (i->state == 1 || i->state == 3)
            setSymbol(m_savedSymbol);
        else {
            m_savedSymbol.clear();
            ResetChartSymbol();
        }
    });
}

void TKx2VintrelFrm::ResetChartSymbol() {
    TsubMgr* mgr = TsubMgr::last();
    if (!m_chart)
        return;
    if (!mgr) {
        setSymbol(m_savedSymbol);
        return;
    }
    if (m_savedSymbol.isEmpty()) {
        TsubList* list = mgr->listOf(QStringLiteral("HSI"), true);
        if (!list)
            return;
        if ((list->state == 1 || list->state == 3) && list->Count() > 0)
            setSymbol(itemSymbol(list));
        else if (list->state == 0)
            waitForList(list);
        return;
    }
    TsubItem* item = mgr->symbolOf(m_savedSymbol);
    if (item && (item->state == 1 || item->state == 3))
        setSymbol(m_savedSymbol);
    else if (item && item->state == 0)
        waitForSymbol(item);
    else {
        m_savedSymbol.clear();
        ResetChartSymbol();
    }
}

void TKx2VintrelFrm::setSymbol(const QString& symbol) {
    if (!m_pendingConfig.isEmpty() || m_pendingType != ctNone || m_pendingRange != drNone) {
        try {
            if (!m_pendingConfig.isEmpty())
                m_chart->SetChartConfig(m_pendingConfig);
            if (m_pendingType != ctNone)
                m_chart->SetChartType(m_pendingType);
            if (m_pendingRange != drNone)
                m_chart->SetDateRange(m_pendingRange);
        } catch (const rt::Exception&) {
            zubLogMsg(QStringLiteral("Load chart config failed !"), zubLogDump);
        }
        m_pendingConfig.clear();
        m_pendingType = ctNone;
        m_pendingRange = drNone;
    }
    if (symbol.isEmpty())
        return;
    m_chart->SetSymbol(symbol);
    if (TsubMgr* mgr = TsubMgr::last())
        if (TsubItem* item = mgr->findItem(symbol)) {
            const int bond = TUserConfigMgr::GetInstance().GetIntValue(
                QStringLiteral("BrevinBondDenominator"), item->getValue(3));
            if (bond > 0)
                m_chart->DefPriceDenominator = bond;
        }
    m_chart->cbSymbolKeyPress(Qt::Key_Return);
}

void TKx2VintrelFrm::btnSaveConfigClick() {
    rt::TStringList pairs;
    pairs.SetCommaText(GetChartConfigStr());
    const int at = pairs.IndexOfName(QStringLiteral("Symbol"));
    if (at >= 0)
        pairs.Delete(at);
    const QString text = pairs.CommaText();
    if (!text.isEmpty())
        TUserConfigMgr::GetInstance().StoreIniValue(QStringLiteral("Preference"),
                                                    QStringLiteral("VintrelConfig"), text);
}

void TKx2VintrelFrm::btnResetConfigClick() {
    if (m_defaultConfig.isEmpty())
        return;
    try {
        SetChartConfigStr(m_defaultConfig);
        ResetChartSymbol();
    } catch (const rt::Exception&) {
        zubLogMsg(QStringLiteral("Reset Default Config Fail!"), zubLogInfo);
    }
}
