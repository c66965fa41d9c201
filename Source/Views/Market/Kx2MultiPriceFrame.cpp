#include "Kx2MultiPriceFrame.h"
#include "NotLiveMark.h"

#include "AlertForm.h"
#include "FennickSet.h"
#include "Kx2BaseSessionModel.h"
#include "Kx2EventMgr.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2Utils.h"
#include "MarketDepthSupport.h"
#include "OrderActionControl.h"
#include "rtIniFile.h"
#include "zubIni.h"
#include "MarketLinks.h"
#include "MarketSchemeColours.h"
#include "MarketViewSupport.h"
#include "MultiPriceOptionsFrame.h"
#include "PriceTreeFrame.h"
#include "UserConfigMgr.h"
#include "ZubBtnFactory.h"
#include "ZubButton.h"
#include "colList.h"
#include "futureFr.h"
#include "multiPriceFormat.h"
#include "multiPriceFr.h"
#include "rtColor.h"
#include "rtDialogs.h"
#include "OptionsPriceFr.h"
#include "rtStringGrid.h"
#include "rtStringList.h"
#include "rtTabBar.h"
#include "subItem.h"
#include "subMgr.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSplitter>
#include <QPainter>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <QSet>

#include <algorithm>
#include <iterator>

namespace {

struct RegisterMultiPrice {
    RegisterMultiPrice() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            4, [] { return static_cast<TFrameKx2Base*>(new TKx2MultiPriceFrm); });
    }
} registerMultiPrice;

const char* const kChartPeriods[] = {"IntraD_Week", "IntraD_Day", "IntraD_5",
                                     "IntraD_3",    "IntraD_1",   "TickByTick"};

const char* const kMenuItems[] = {
    "Add to Multi Quote", "Add to New Futures Tab", "Add to New Options Tab",
    "Show Futures",       "Show Options",           "Show Price Depth",
    "Show Tick"};

// What a node of the product tree stands for.
bool isContract(const TPriceTreeNode* node) {
    return node && !node->HasChildren() && node->Data.isEmpty() && node->Level() >= 1;
}

bool isContractGroup(const TPriceTreeNode* node) {
    if (!node || !node->HasChildren() || node->Level() < 1)
        return false;
    for (int i = 0; i < node->Count(); ++i)
        if (!isContract(node->Child(i)))
            return false;
    return true;
}

const TPriceTreeNode* groupOf(const TPriceTreeNode* node) {
    while (node && node->Level() > 1)
        node = node->Parent();
    return node && node->Level() == 1 ? node : nullptr;
}

bool underOptions(const TPriceTreeNode* node) {
    const TPriceTreeNode* group = groupOf(node);
    return group && group->Kind == TPriceTreeNode::kOptions;
}

bool isSeries(const TPriceTreeNode* node) {
    return node && node->Level() == 2 && node->Parent()->Kind == TPriceTreeNode::kOptions;
}

QString treeUnderlyer(const TPriceTreeNode* node) {
    while (node && node->Level() > 0)
        node = node->Parent();
    if (!node)
        return {};
    const QString text = node->Text.trimmed();
    const int cut = text.indexOf(u'(');
    return cut >= 0 ? text.left(cut) : text;
}

// The depth list's columns: the symbol, the bid levels from the worst in to the best, a
// narrow spacer, then the ask levels from the best out; each level a price and its quantity.
std::unique_ptr<TcolList> depthColumns(int levels) {
    static const int bidPrice[] = {1, 81, 82, 83, 84, 3180, 3181, 3182, 3183, 3184};
    static const int askPrice[] = {2, 91, 92, 93, 94, 3190, 3191, 3192, 3193, 3194};
    static const int bidSize[] = {16, 51, 52, 53, 54, 3155, 3156, 3157, 3158, 3159};
    static const int askSize[] = {19, 61, 62, 63, 64, 3165, 3166, 3167, 3168, 3169};
    auto set = std::make_unique<TcolList>();
    set->AddColumn(-1, zubResourceString(QStringLiteral("zubLabelSymbol")), rt::alLeft, 0, -1,
                   csNormal);
    const auto level = [&](int price, int size, const QString& side, int n, int sizeWidth) {
        set->AddColumn(price, side + QString::number(n), rt::alRight, 0, -1, csNormal);
        set->AddColumn(size, QStringLiteral("Q") + QString::number(n), rt::alRight, sizeWidth, -1,
                       csNormal);
    };
    for (int i = levels - 1; i >= 0; --i)
        level(bidPrice[i], bidSize[i], QStringLiteral("B"), i + 1, 3);
    set->AddColumn(140, QStringLiteral("  "), rt::alCenter, 1, -1, csNormal);
    for (int i = 0; i < levels; ++i)
        level(askPrice[i], askSize[i], QStringLiteral("A"), i + 1, i == 0 ? 1 : 3);
    return set;
}

}  // namespace

std::unique_ptr<TcolList> TKx2MultiPriceFrm::quoteColumns(bool tickColumn) {
    auto set = std::make_unique<TcolList>();
    const auto add = [&](int attr, const QString& label, int alignment = rt::alRight,
                         int width = 0) {
        set->AddColumn(attr, label, alignment, width, -1, csNormal);
    };
    const auto res = [](const char* name) { return zubResourceString(QLatin1String(name)); };
    add(-1, res("zubLabelSymbol"), rt::alLeft);
    MarketViewSupport::addQuoteColumns(*set, tickColumn);
    add(17, res("zubLabelVolume"));
    add(48, res("zubLabelNetChange"));
    add(133, res("zubLabelOpen"));
    add(37, res("zubLabelHigh"));
    add(32, res("zubLabelLow"));
    add(18, res("zubLabelOpenInt"));
    return set;
}

TKx2MultiPriceFrm::TKx2MultiPriceFrm(QWidget* owner) : TFrameKx2Base(owner) {
    // Its prices and book are the price server's: marked while that link is down.
    TNotLiveMark::Overlay(this);
    setObjectName(QStringLiteral("Kx2MultiPriceFrm"));
}

TKx2MultiPriceFrm::~TKx2MultiPriceFrm() = default;

int TKx2MultiPriceFrm::GetFrameGroupIndex() const {
    return MarketViewSupport::newCategoryStyle() ? 2 : 0;
}

int TKx2MultiPriceFrm::GetFrameMenuItemIndex() const {
    return MarketViewSupport::newCategoryStyle() ? 6 : 14;
}

QString TKx2MultiPriceFrm::GetMenuCaption() const {
    return MarketViewSupport::caption("Multi Quote Palette");
}

bool TKx2MultiPriceFrm::GetIsVisible() const {
    return MarketViewSupport::entitled(GetRequireEntitlement());
}

QList<TZubButton*> TKx2MultiPriceFrm::GetZubButton() {
    QList<TZubButton*> buttons = TFrameKx2Base::GetZubButton();
    if (!multiPriceDepth)
        return buttons;
    TZubBtnFactory& factory = TZubBtnFactory::GetInstanse();
    const auto make = [&](TZubButton*& button, int kind, int id, const char* hint) {
        if (!button && (button = factory.GetButton(kind))) {
            button->ButtonID = id;
            button->Hint = QLatin1String(hint);
            button->Status = 0;
            button->OnClick = [this](TZubButton* b) { handleZubBtnClick(b); };
        }
        if (button)
            buttons << button;
    };
    make(m_btn5, 3, 4, "5 Price");
    make(m_btn10, 4, 5, "10 Price");
    // The visible button names the other depth.
    if (m_btn5)
        m_btn5->Visible = m_depthLevels == 10;
    if (m_btn10)
        m_btn10->Visible = m_depthLevels == 5;
    return buttons;
}

void TKx2MultiPriceFrm::handleZubBtnClick(TZubButton* button) {
    if (!button || (button != m_btn5 && button != m_btn10))
        return;
    loadDepthLevels(button->ButtonID == 5 ? 10 : 5);
}

void TKx2MultiPriceFrm::loadDepthLevels(int levels) {
    m_depthLevels = levels;
    multiPriceDepth->setColList(levels == 10 ? m_depth10.get() : m_depth5.get());
    if (m_btn5)
        m_btn5->Visible = levels == 10;
    if (m_btn10)
        m_btn10->Visible = levels == 5;
}

TmultiPriceFr* TKx2MultiPriceFrm::makeList(QWidget* page, ListRole role) {
    auto* list = new TmultiPriceFr(page);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(list);
    list->autoExpand = true;
    list->setEnterSymbol(true);
    list->SetAddPriceMenu(true);
    list->SetRemovePriceMenu(true);
    list->SetClearPriceMenu(true);
    list->SetPriceAlertMenu(true);
    // The depth list is already the place price depths go; the user's lists offer no order
    // depth of their own.
    list->SetPriceDepthMenu(role != ListRole::Depth);
    list->SetOrderDepthMenu(role != ListRole::User);
    list->IsNewPriceAlertModel = MarketLinks::clientAppStartsWith("NewPriceAlertModel", u'Y');
    list->PricePrecision = TUserConfigMgr::GetInstance().GetIntValue(
        QStringLiteral("Preference"), QStringLiteral("QuotedPricePrecision"), -1);
    list->setColorScheme(TUserConfigMgr::GetInstance().GetStrValue(QStringLiteral("Preference"),
                                                                   QStringLiteral("Color")));
    bindLinks(list);
    list->OnMenuShowPriceDepth = [this](QObject* s, const QString& symbol) {
        MenuPriceDepthClick(s, symbol);
    };
    if (role != ListRole::User)
        list->OnMenuShowOrderDepth = [this](QObject* s, const QString& symbol) {
            MenuOrderDepthClick(s, symbol);
        };
    // The user's lists leave out the tick mark.
    if (role != ListRole::Depth)
        list->setColList(ownColumns(quoteColumns(role == ListRole::Quote)));
    // Contracts dragged from the tree land on the grid.
    list->MultiPricing->setAcceptDrops(true);
    list->MultiPricing->installEventFilter(this);
    list->MultiPricing->setProperty("kx2PaletteList", QVariant::fromValue<QObject*>(list));
    list->setSymbol(0, QString());
    return list;
}

void TKx2MultiPriceFrm::bindLinks(TmultiPriceFr* list) {
    list->SetTickMenu(true);
    list->SetVintrelMenu(m_showVintrel);
    list->OnMenuShowTick = [this](QObject* s, const QString& symbol) { MenuTickClick(s, symbol); };
    list->OnMenuShowVintrel = [this](QObject* s, const QString& symbol) {
        MenuVintrelClick(s, symbol);
    };
    list->OnMenuShowPriceAlert = [this](QObject* s, const QString& symbol) {
        HandlePopupPriceAlert(s, symbol);
    };
}

TcolList* TKx2MultiPriceFrm::ownColumns(std::unique_ptr<TcolList> set) {
    m_columnSets.push_back(std::move(set));
    return m_columnSets.back().get();
}

TFrameKx2Base* TKx2MultiPriceFrm::Clone() {
    if (!Alert_Form && !MarketLinks::clientAppStartsWith("NewPriceAlertModel", u'Y'))
        Alert_Form = new TAlert_Form();
    auto* view = new TKx2MultiPriceFrm();
    // The prototype stays a bare registration; only opened views hold frames.
    // The chart entries need the chart itself and at least one of its periods.
    view->m_showVintrel = MarketViewSupport::entitled(QStringLiteral("Vintrel")) &&
                          std::any_of(std::begin(kChartPeriods), std::end(kChartPeriods),
                                      [](const char* code) {
                                          return MarketViewSupport::entitled(QLatin1String(code));
                                      });
    auto* layout = new QHBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* splitter = new QSplitter(Qt::Horizontal, view);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    splitter->setHandleWidth(5);
    layout->addWidget(splitter);
    view->TreeView = new TPriceTreeFrm(splitter);
    view->TreeView->setObjectName(QStringLiteral("TreeView"));
    view->TreeView->setMinimumWidth(177);
    view->TreeView->hide();
    view->TreeView->NoSortExchList = rt::splitCommaText(MarketLinks::clientApp("NoSortExchList"));
    view->TreeView->SortByStrExchList =
        rt::splitCommaText(MarketLinks::clientApp("SortByStrExchList"));
    view->TreeView->OnNodeDblClick = [view](TPriceTreeNode* node) { view->TreeViewDblClick(node); };
    view->TreeView->tvPriceTree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view->TreeView->tvPriceTree, &QWidget::customContextMenuRequested, view,
            [view](const QPoint& pos) { view->treeContextMenu(pos); });
    splitter->addWidget(view->TreeView);
    auto* pages = new rt::TOwnerDrawTabWidget(splitter);
    pages->OwnerDrawTabBar()->OnDrawTab = [view](QPainter& p, int index, const QRect& r,
                                                 bool active) {
        view->PageControl1DrawTab(p, index, r, active);
    };
    pages->OwnerDrawTabBar()->setButtonStyle(true);
    view->PageControl1 = pages;
    view->PageControl1->setObjectName(QStringLiteral("PageControl1"));
    view->PageControl1->setDocumentMode(true);
    splitter->addWidget(view->PageControl1);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({177, 773});

    const auto page = [view](const char* name, const char* caption) {
        auto* tab = new QWidget(view->PageControl1);
        tab->setObjectName(QLatin1String(name));
        view->PageControl1->addTab(tab, MarketViewSupport::caption(caption));
        return tab;
    };
    QWidget* tabUnderlyer = page("tabUnderlyer", "By Underlyer");
    auto* chainLayout = new QVBoxLayout(tabUnderlyer);
    chainLayout->setContentsMargins(0, 0, 0, 0);
    view->btnToggle = new QPushButton(QStringLiteral("Show TreeView"), tabUnderlyer);
    view->btnToggle->setObjectName(QStringLiteral("btnToggle"));
    view->btnToggle->setFixedSize(96, 21);
    connect(view->btnToggle, &QPushButton::clicked, view, [view] {
        view->TreeView->setVisible(view->TreeView->isHidden());
        view->displayTreeView();
    });
    chainLayout->addWidget(view->btnToggle);
    view->futureFr1 = new TfutureFr(tabUnderlyer);
    view->futureFr1->setObjectName(QStringLiteral("futureFr1"));
    chainLayout->addWidget(view->futureFr1, 1);
    view->multiQuote[0] = view->makeList(page("tabMultiQuote", "Multi Quote"), ListRole::Quote);
    view->multiPriceDepth =
        view->makeList(page("tabMultiPriceDepth", "Multi Price Depth"), ListRole::Depth);
    QWidget* tabOptions = page("tabOptions", "Options");
    auto* optionLayout = new QVBoxLayout(tabOptions);
    optionLayout->setContentsMargins(0, 0, 0, 0);
    view->MultiPriceOptionsFrame1 = new TMultiPriceOptionsFrame(tabOptions);
    optionLayout->addWidget(view->MultiPriceOptionsFrame1);
    for (int i = 1; i < 5; ++i) {
        const QString name = QStringLiteral("tabMultiQuote%1").arg(i + 1);
        const QByteArray caption = QStringLiteral("Multi Quote %1").arg(i + 1).toLatin1();
        view->multiQuote[i] =
            view->makeList(page(name.toLatin1().constData(), caption.constData()), ListRole::Quote);
    }
    view->multiQuote[0]->setObjectName(QStringLiteral("multiQuote"));
    for (int i = 1; i < 5; ++i)
        view->multiQuote[i]->setObjectName(QStringLiteral("multiQuote%1").arg(i + 1));
    view->multiPriceDepth->setObjectName(QStringLiteral("multiPriceDepth"));
    view->m_designTabCount = view->PageControl1->count();
    // A double click on a user's own tab closes it; the design tabs stay.
    connect(view->PageControl1->tabBar(), &QTabBar::tabBarDoubleClicked, view,
            [view](int index) { view->CloseUserTab(index); });

    view->m_depth5 = depthColumns(5);
    view->m_depth10 = depthColumns(10);
    view->loadDepthLevels(5);

    view->PM_TreeView = new QMenu(view);
    view->PM_TreeView->setObjectName(QStringLiteral("PM_TreeView"));
    const auto item = [view](int index, auto handler) {
        QAction* action =
            view->PM_TreeView->addAction(MarketViewSupport::caption(kMenuItems[index]));
        connect(action, &QAction::triggered, view, handler);
        if (index == 2 || index == 4)
            view->PM_TreeView->addSeparator();
    };
    item(0, [view] { view->AddtoMultiQuote1Click(); });
    item(1, [view] { view->AddToNewFuturesClick(); });
    item(2, [view] { view->AddToNewOptionsClick(); });
    item(3, [view] { view->ShowFutures1Click(); });
    item(4, [view] { view->ShowOptions1Click(); });
    item(5, [view] { view->ShowPriceDepth1Click(); });
    item(6, [view] { view->ShowTick1Click(); });
    view->InitializeFrame();
    return view;
}

void TKx2MultiPriceFrm::InitializeFrame() {
    TUserConfigMgr& config = TUserConfigMgr::GetInstance();
    QStringList exchanges = rt::splitCommaText(MarketLinks::clientApp("exchangeList"));
    if (exchanges.isEmpty()) {
        exchanges = {QStringLiteral("HKFE")};
        if (config.ExchangeList && config.ExchangeList->Count() > 0)
            exchanges = config.ExchangeList->toStringList();
        // The program learns its markets from the price server after the view may open.
        m_handles.push_back(TKx2EventMgr::GetInstance()->ListenChannel(
            kx2cid::EXCHANGELISTUPDATE,
            [this](TObjectRef event, TObjectRef) {
                const QStringList* list = event.as<QStringList>();
                if (list && !list->isEmpty()) {
                    m_exchanges = *list;
                    TreeView->SetExchangeList(rt::joinCommaText(*list));
                    TreeView->SelectFirstExchange(MarketViewSupport::futuresExchange());
                    futureFr1->SetExchangeList(*list);
                    MultiPriceOptionsFrame1->SetExchangeList(*list);
                }
            },
            TObjectRef(this)));
    }
    m_exchanges = exchanges;
    TreeView->SetExchangeList(rt::joinCommaText(exchanges));
    TreeView->SelectFirstExchange(MarketViewSupport::futuresExchange());
    futureFr1->SetExchangeList(exchanges);
    MultiPriceOptionsFrame1->SetExchangeList(exchanges);
    const QString underlyer = MarketViewSupport::defaultUnderlyer(futureFr1->exch());
    futureFr1->setUnderlyer(underlyer);
    MultiPriceOptionsFrame1->setSymbol(underlyer);
    SetTreeviewVisible(MarketLinks::clientAppStartsWith("ShowMultiPriceTreeView", u'Y'));
    SetOptionsExtraColumn(MarketLinks::clientAppStartsWith("OptionsExtraColumn", u'Y'));
    futureFr1->setTogglePanelVisible(true);
    futureFr1->OnShowTreeView = [this](const QStringList&) { OnDisplayTreeView(); };
    MultiPriceOptionsFrame1->SetQuoteVisible(MarketViewSupport::entitled(QStringLiteral("QRequest")));
    futureFr1->ShowOptionSpread(true);
    MultiPriceOptionsFrame1->SetComboboxRefresh(
        MarketLinks::clientAppStartsWith("RefresOptionsCombox", u'Y'));
    if (std::unique_ptr<rt::TCustomIniFile> ini = zubIniFile())
        futureFr1->SetOptionMapString(ini->ReadSectionValues(QStringLiteral("OPTIONUNDMAP")));
    const bool ticker = !MarketLinks::clientAppStartsWith("ShowTickerInPriceDepth", u'N');
    futureFr1->SetPrcDepthTickerVisible(ticker);
    MultiPriceOptionsFrame1->SetPrcDepthTickerVisible(ticker);
    const int precision = config.GetIntValue(QStringLiteral("Preference"),
                                             QStringLiteral("QuotedPricePrecision"), -1);
    futureFr1->setIniPrecision(precision);
    MultiPriceOptionsFrame1->setIniPrecision(precision);
    futureFr1->OnGetPrecisionBySpread = MarketDepthSupport::ladderDecimals;
    MultiPriceOptionsFrame1->OnGetPrecisionBySpread = MarketDepthSupport::ladderDecimals;
    const QString scheme =
        config.GetStrValue(QStringLiteral("Preference"), QStringLiteral("Color"));
    futureFr1->setColorScheme(scheme);
    MultiPriceOptionsFrame1->setColorScheme(scheme);
    m_precision = precision;
    bindChainLinks();
    const auto on = [this](const QString& channel, std::function<void()> handler) {
        m_handles.push_back(TKx2EventMgr::GetInstance()->ListenChannel(
            channel, [handler = std::move(handler)](TObjectRef, TObjectRef) { handler(); },
            TObjectRef(this)));
    };
    on(kx2cid::FONTUPDATE, [this] { updateFont(); });
    on(kx2cid::COLORUPDATE, [this] { updateColor(); });
    on(kx2cid::COPYPRICEDOUBLECLICK, [this] { updateCopyPriceDoubleClick(); });
    on(kx2cid::DATAPRECISION, [this] { updateDataPrecision(); });
    updateCopyPriceDoubleClick();
    updateFont();
    updateColor();
}

void TKx2MultiPriceFrm::bindChainLinks() {
    const auto depthParams = [](const QString& symbol, const QString& und, const QString& exch) {
        return MarketLinks::params({{"IsNormalShow", QStringLiteral("0")},
                                    {"Symbol", symbol},
                                    {"Underlyer", und},
                                    {"Exch", exch}});
    };
    // The chain: ticker, chart and alert from its list; its depth actions open the views.
    bindLinks(futureFr1->prices);
    disconnect(futureFr1->priceDepthAction, &QAction::triggered, futureFr1, nullptr);
    disconnect(futureFr1->orderDepthAction, &QAction::triggered, futureFr1, nullptr);
    const auto chainSymbol = [this] {
        return futureFr1->prices->getSymbol(futureFr1->prices->MultiPricing->Row() - 1);
    };
    connect(futureFr1->priceDepthAction, &QAction::triggered, this, [=, this] {
        MarketLinks::open(this, "PriceDepth",
                          depthParams(chainSymbol(), futureFr1->underlyer(), futureFr1->exch()));
    });
    connect(futureFr1->orderDepthAction, &QAction::triggered, this, [=, this] {
        MarketLinks::open(this, "Order Depth",
                          depthParams(chainSymbol(), futureFr1->underlyer(), futureFr1->exch()));
    });
    // The matrix: its chart entry and alert; no order depth; its price depth opens the view.
    TMultiPriceOptionsFrame* matrix = MultiPriceOptionsFrame1;
    bindLinks(matrix->OptionsPriceFr);
    matrix->OptionsPriceFr->SetTickMenu(false);
    matrix->OptionsPriceFr->SetOrderDepthMenu(false);
    matrix->OnMenuShowPriceAlert = [this](QObject* s, const QString& symbol) {
        HandlePopupPriceAlert(s, symbol);
    };
    disconnect(matrix->priceDepthAction, &QAction::triggered, matrix, nullptr);
    connect(matrix->priceDepthAction, &QAction::triggered, this, [=, this] {
        // Without a chosen option the view opens on the matrix's market alone.
        TAttrObject* item = matrix->selectedItem();
        MarketLinks::open(this, "PriceDepth",
                          item ? depthParams(item->key, matrix->Symbol(), matrix->exch())
                               : MarketLinks::params({{"IsNormalShow", QStringLiteral("0")},
                                                      {"Underlyer", matrix->Symbol()},
                                                      {"Exch", matrix->exch()}}));
    });
    // The matrix's own chart entries give way to the list's chart entry.
    matrix->intradayChartAction->setVisible(false);
    matrix->tickerChartAction->setVisible(false);
    matrix->OnQuote = [](QObject* sender, const QString& symbol) {
        if (TOrderActionControl* service = TOrderActionControl::GetInstance())
            service->RequestQuoteForSymbol(sender, symbol);
    };
}

void TKx2MultiPriceFrm::addGreekColumns(TcolList* set) {
    const std::pair<int, const char*> greeks[] = {
        {511, "zubLabelDelta"}, {516, "zubLabelGamma"}, {517, "zubLabelTheta"}, {515, "zubLabelVega"}};
    for (const auto& [attr, label] : greeks)
        set->AddColumn(attr, zubResourceString(QLatin1String(label)), rt::alRight, 0, -1, csNormal);
}

void TKx2MultiPriceFrm::SetOptionsExtraColumn(bool on) {
    OptionsExtraColumn = on;
    if (!on)
        return;
    // The Greeks join the first quote list's columns; the other four lists take its set.
    TcolList* first = multiQuote[0]->getColList();
    addGreekColumns(first);
    for (int i = 1; i < 5; ++i)
        multiQuote[i]->setColList(ownColumns(first->deepCopy()));
    for (TmultiPriceFr* list : multiQuote)
        list->loadColList(list->getColList());
    futureFr1->SetShowExtraColumn(true);
    MultiPriceOptionsFrame1->SetShowExtraColumn(true);
}

void TKx2MultiPriceFrm::updateColor() {
    InitializeColor();
    UpdateMktDataColorStyle();
    setColorScheme(
        TUserConfigMgr::GetInstance().GetStrValue(QStringLiteral("Preference"), QStringLiteral("Color")));
}

void TKx2MultiPriceFrm::UpdateMktDataColorStyle() {
    const int style = TUserConfigMgr::GetInstance().GetIntValue(
        QStringLiteral("Preference"), QStringLiteral("MktDataColorStyle"), 0);
    // The user's own tabs keep the style they were made with.
    for (TmultiPriceFr* list : designLists())
        list->SetColorStyle(style);
}

QList<TmultiPriceFr*> TKx2MultiPriceFrm::designLists() const {
    QList<TmultiPriceFr*> lists{futureFr1->prices, multiPriceDepth,
                                MultiPriceOptionsFrame1->OptionsPriceFr};
    for (TmultiPriceFr* list : multiQuote)
        lists << list;
    return lists;
}

QList<TmultiPriceFr*> TKx2MultiPriceFrm::quoteLists() const {
    QList<TmultiPriceFr*> lists{multiPriceDepth};
    for (TmultiPriceFr* list : multiQuote)
        lists << list;
    for (const auto& tab : m_userFutures)
        lists << tab.second;
    return lists;
}

void TKx2MultiPriceFrm::setColorScheme(const QString& scheme) {
    for (const auto& tab : std::as_const(m_userFutures)) {
        tab.second->setColorScheme(scheme);
        applyGridLines(tab.second->MultiPricing, scheme);
    }
    updatefutureFr1Color(scheme);
    for (const auto& tab : std::as_const(m_userOptions)) {
        tab.second->setColorScheme(scheme);
        applyGridLines(tab.second->OptionsPriceFr->MultiPricing, scheme);
    }
    MarketSchemeColours::colourOptionsFrame(MultiPriceOptionsFrame1, scheme, *this);
    for (TmultiPriceFr* list : multiQuote)
        updateMultiPriceFrColor(list, scheme);
    updateMultiPriceFrColor(multiPriceDepth, scheme);
    applyBackColor(this, BackColor);
    if (TreeView) {
        applyFontColor(TreeView, DataColor);
        applyBackColor(TreeView, GridBackColor);
    }
}

void TKx2MultiPriceFrm::updatefutureFr1Color(const QString& scheme) {
    InitializeColor();
    futureFr1->setColorScheme(scheme);
    MarketSchemeColours::colourQuoteList(futureFr1->prices, scheme, *this, false);
    MarketSchemeColours::colourSeriesSelectors(futureFr1, *this);
}

void TKx2MultiPriceFrm::updateMultiPriceFrColor(TmultiPriceFr* list, const QString& scheme) {
    MarketSchemeColours::colourQuoteList(list, scheme, *this, false);
    applyBackColor(this, BackColor);
}

void TKx2MultiPriceFrm::applyFonts(TmultiPriceFr* list) const {
    list->setFixedFont(TitleFont);
    list->setTextFont(DataFont);
}

void TKx2MultiPriceFrm::applyFonts(TMultiPriceOptionsFrame* matrix) const {
    // The data font for the matrix, the title font for its header.
    matrix->setTextFont(DataFont);
    matrix->OptionsPriceFr->setFixedFont(TitleFont);
}

void TKx2MultiPriceFrm::updateFont() {
    InitializeFont();
    for (TmultiPriceFr* list : quoteLists())
        applyFonts(list);
    applyFonts(MultiPriceOptionsFrame1);
    for (const auto& tab : std::as_const(m_userOptions))
        applyFonts(tab.second);
    // The chain: the data font for its list and the title font for its header row, both in
    // the colour the list's text has.
    TmultiPriceFr* chain = futureFr1->prices;
    chain->setTextFont(DataFont);
    chain->MultiPricing->setRowFont(0, TitleFont);
    chain->MultiPricing->setRowFontColor(0, chain->MultiPricing->FontColor());
}

void TKx2MultiPriceFrm::updateCopyPriceDoubleClick() {
    const bool copy = TUserConfigMgr::GetInstance().GetBooleanValue(
        QStringLiteral("Preference"), QStringLiteral("CopyPriceTessaline"));
    futureFr1->SetDoubleClickCopy(copy);
    for (TmultiPriceFr* list : multiQuote)
        list->SetDoubleClickCopy(copy);
    multiPriceDepth->SetDoubleClickCopy(copy);
    MultiPriceOptionsFrame1->SetDoubleClickCopy(copy);
}

void TKx2MultiPriceFrm::updateDataPrecision() {
    const int precision = TUserConfigMgr::GetInstance().GetIntValue(
        QStringLiteral("Preference"), QStringLiteral("QuotedPricePrecision"), -1);
    if (precision == m_precision)
        return;
    m_precision = precision;
    futureFr1->setIniPrecision(precision);
    futureFr1->prices->ForceRefreshAll();
    for (TmultiPriceFr* list : quoteLists()) {
        list->PricePrecision = precision;
        list->ForceRefreshAll();
    }
    QList<TMultiPriceOptionsFrame*> matrices{MultiPriceOptionsFrame1};
    for (const auto& tab : std::as_const(m_userOptions))
        matrices << tab.second;
    for (TMultiPriceOptionsFrame* matrix : matrices) {
        matrix->setIniPrecision(precision);
        matrix->OptionsPriceFr->ForceRefreshAll();
    }
}

void TKx2MultiPriceFrm::PageControl1DrawTab(QPainter& painter, int index, const QRect& rect,
                                            bool active) {
    painter.fillRect(rect, rt::toQColor(active ? coActiveTabColor : coTabColor));
    painter.setPen(rt::toQColor(TitleFontColor));
    painter.drawText(rect.adjusted(4, 4, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                     PageControl1->tabText(index));
}

void TKx2MultiPriceFrm::SetTreeviewVisible(bool on) {
    // The chain's own menu then offers to show and hide the tree; the button stays hidden.
    IsShowTreeView = on;
    btnToggle->hide();
    futureFr1->setPopUpTreeView(on);
}

void TKx2MultiPriceFrm::OnDisplayTreeView() {
    TreeView->setVisible(TreeView->isHidden());
    futureFr1->TreeViewAction->setText(MarketViewSupport::caption("Show TreeView"));
    displayTreeView();
}

void TKx2MultiPriceFrm::displayTreeView() {
    // With the tree shown the tree chooses what the chain lists, so the chain's own
    // selectors give way to it.
    const bool shown = !TreeView->isHidden();
    futureFr1->TreeViewAction->setText(
        MarketViewSupport::caption(shown ? "Hide TreeView" : "Show TreeView"));
    futureFr1->PanelInput->setVisible(!shown);
    futureFr1->setTogglePanelVisible(!shown);
    if (shown)
        futureFr1->setOptionSelection(false);
    else if (futureFr1->GetTypeIndex() == 1 && !futureFr1->symbolBox->currentText().isEmpty())
        futureFr1->setOptionSelection(true);
}

// ---------------------------------------------------------------------------------------
// Lists and tabs

TmultiPriceFr* TKx2MultiPriceFrm::activeList() const {
    QWidget* page = PageControl1->currentWidget();
    if (!page)
        return nullptr;
    TmultiPriceFr* found = nullptr;
    for (QObject* child : page->children())
        if (auto* list = qobject_cast<TmultiPriceFr*>(child);
            list && list->MultiPricing->acceptDrops())
            found = list;
    return found;
}

bool TKx2MultiPriceFrm::byUnderlyerActive() const {
    return PageControl1->currentIndex() == 0;
}

void TKx2MultiPriceFrm::appendSymbol(TmultiPriceFr* list, const QString& symbol) {
    // The grid's last row is the empty entry row: the list grows by one.
    list->setSymbol(list->MultiPricing->RowCount() - 2, symbol.trimmed());
}

void TKx2MultiPriceFrm::appendLacking(TPriceTreeNode* group, TmultiPriceFr* list) {
    if (!group || !list || !group->HasChildren())
        return;
    QSet<QString> held;
    for (int row = 0; row < list->MultiPricing->RowCount() - 1; ++row)
        held.insert(list->getSymbol(row));
    QStringList lacking;
    QString duplicates;
    int duplicateCount = 0;
    for (int i = 0; i < group->Count(); ++i) {
        const QString symbol = group->Child(i)->Text.trimmed();
        if (held.contains(symbol)) {
            // Ten to a line, so a long warning stays readable.
            duplicates += u',';
            if (duplicateCount % 10 == 0)
                duplicates += QStringLiteral("\r\n");
            duplicates += symbol;
            ++duplicateCount;
        } else {
            lacking << symbol;
        }
    }
    if (duplicateCount > 0)
        rt::MessageDlg(zubResourceString(QStringLiteral("duplicateSymbolFormat"))
                           .replace(QLatin1String("%s"), duplicates.mid(1)),
                       rt::mtWarning, rt::mbOK);
    for (const QString& symbol : std::as_const(lacking))
        appendSymbol(list, symbol);
}

TmultiPriceFr* TKx2MultiPriceFrm::CreateNewFutureTab(const QString& caption) {
    auto* page = new QWidget(PageControl1);
    page->setObjectName(caption);
    PageControl1->addTab(page, caption);
    TmultiPriceFr* list = makeList(page, ListRole::User);
    // A tab opened after start-up takes the fonts, and with them the row heights, the
    // design tabs took then; a font its layout saved replaces them afterwards.
    applyFonts(list);
    if (OptionsExtraColumn) {
        addGreekColumns(list->getColList());
        list->loadColList(list->getColList());
    }
    const QString scheme =
        TUserConfigMgr::GetInstance().GetStrValue(QStringLiteral("Preference"), QStringLiteral("Color"));
    MarketSchemeColours::colourQuoteList(list, scheme, *this, false);
    list->PricePrecision = m_precision;
    m_userFutures.append({caption, list});
    return list;
}

TMultiPriceOptionsFrame* TKx2MultiPriceFrm::CreateNewOptionTab(const QString& caption) {
    auto* page = new QWidget(PageControl1);
    page->setObjectName(caption);
    PageControl1->addTab(page, caption);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* matrix = new TMultiPriceOptionsFrame(page);
    layout->addWidget(matrix);
    matrix->OnGetPrecisionBySpread = MarketDepthSupport::ladderDecimals;
    matrix->setColorScheme(TUserConfigMgr::GetInstance().GetStrValue(QStringLiteral("Preference"),
                                                                     QStringLiteral("Color")));
    if (!m_exchanges.isEmpty())
        matrix->SetExchangeList(m_exchanges);
    matrix->OnMenuShowPriceAlert = [this](QObject* s, const QString& symbol) {
        HandlePopupPriceAlert(s, symbol);
    };
    matrix->OnQuote = MultiPriceOptionsFrame1->OnQuote;
    matrix->SetQuoteVisible(MarketViewSupport::entitled(QStringLiteral("QRequest")));
    matrix->SetIsNewPriceAlertModel(MarketLinks::clientAppStartsWith("NewPriceAlertModel", u'Y'));
    matrix->setIniPrecision(m_precision);
    matrix->SetShowExtraColumn(OptionsExtraColumn);
    applyFonts(matrix);
    MarketSchemeColours::colourOptionsFrame(
        matrix, TUserConfigMgr::GetInstance().GetStrValue(QStringLiteral("Preference"),
                                                          QStringLiteral("Color")),
        *this);
    m_userOptions.append({caption, matrix});
    return matrix;
}

QString TKx2MultiPriceFrm::nextUserCaption(const char* prefix, bool futures) const {
    // The lowest number no open tab of that kind holds, so two tabs never share a caption
    // (and with it a layout entry).
    QSet<QString> taken;
    if (futures)
        for (const auto& entry : m_userFutures)
            taken.insert(entry.first);
    else
        for (const auto& entry : m_userOptions)
            taken.insert(entry.first);
    const QString base = MarketViewSupport::caption(prefix);
    for (int n = 0;; ++n)
        if (!taken.contains(base + QString::number(n)))
            return base + QString::number(n);
}

void TKx2MultiPriceFrm::CloseUserTab(int index) {
    if (index < m_designTabCount)
        return;
    QWidget* page = PageControl1->widget(index);
    const QString caption = PageControl1->tabText(index).trimmed();
    for (int i = 0; i < m_userFutures.size(); ++i)
        if (m_userFutures[i].first == caption) {
            m_userFutures.removeAt(i);
            PageControl1->removeTab(index);
            delete page;
            return;
        }
    for (int i = 0; i < m_userOptions.size(); ++i)
        if (m_userOptions[i].first == caption) {
            m_userOptions.removeAt(i);
            PageControl1->removeTab(index);
            delete page;
            return;
        }
}

// ---------------------------------------------------------------------------------------
// The tree's actions

int TKx2MultiPriceFrm::chainType(const TPriceTreeNode* node) const {
    const TPriceTreeNode* group = groupOf(node);
    const QString und = treeUnderlyer(node);
    if (!group || und.isEmpty())
        return -1;
    // In the chain's order: futures, options, futures spreads, option spreads.
    const char* const kinds[] = {"_Future", "_Option", "_Spread", "_OptionSpread"};
    for (int type = 0; type < 4; ++type)
        if (TreeView->NodeOfKey(und + QLatin1String(kinds[type])) == group)
            return type;
    return -1;
}

void TKx2MultiPriceFrm::showInChain(TPriceTreeNode* node) {
    const QString und = treeUnderlyer(node);
    if (und.isEmpty())
        return;
    if (!TreeView->Exchange().isEmpty() && futureFr1->exch() != TreeView->Exchange())
        futureFr1->setExch(TreeView->Exchange());
    // The chain shows the kind of contract the node belongs to.
    if (const int type = chainType(node); type >= 0 && futureFr1->GetTypeIndex() != type)
        futureFr1->SetTypeIndex(type);
    if (const int at = futureFr1->symbolBox->findText(und); at >= 0)
        futureFr1->symbolBox->setCurrentIndex(at);
    else
        futureFr1->setUnderlyer(und);
    futureFr1->undChange();
    // An expiry series (or its call or put side) is chosen in the chain once it lists it.
    const TPriceTreeNode* series = node;
    while (series && series->Level() > 2)
        series = series->Parent();
    if (isSeries(series)) {
        if (node->Level() == 3) {
            const QString callKey =
                und + QStringLiteral("_Option_") + series->Text.trimmed() + QStringLiteral("_C");
            futureFr1->SideComboBox->setCurrentIndex(TreeView->NodeOfKey(callKey) == node ? 0 : 1);
        }
        if (const int at = futureFr1->MonthCombox->findText(series->Text.trimmed()); at >= 0) {
            futureFr1->MonthCombox->setCurrentIndex(at);
            futureFr1->MonthComboxChange();
        }
    }
    futureFr1->setOptionSelection(false);
}

void TKx2MultiPriceFrm::showSeries(TPriceTreeNode* series, TMultiPriceOptionsFrame* matrix) {
    if (!isSeries(series) || !matrix)
        return;
    if (!TreeView->Exchange().isEmpty())
        matrix->setExch(TreeView->Exchange());
    matrix->setSymbol(treeUnderlyer(series));
    // The series' key names the matrix's month as well.
    matrix->setMonthFilter(series->Text.trimmed());
}

void TKx2MultiPriceFrm::TreeViewDblClick(TPriceTreeNode* node) {
    if (!node || node->Level() == 0)
        return;
    if (byUnderlyerActive()) {
        showInChain(node);
        return;
    }
    if (isSeries(node) &&
        PageControl1->currentWidget() == MultiPriceOptionsFrame1->parentWidget()) {
        showSeries(node, MultiPriceOptionsFrame1);
        return;
    }
    TmultiPriceFr* list = activeList();
    if (!list)
        return;
    if (isContract(node))
        appendSymbol(list, node->Text);
    else if (isContractGroup(node))
        appendLacking(node, list);
}

QList<bool> TKx2MultiPriceFrm::MenuItemsFor(TPriceTreeNode* node) const {
    QList<bool> on(7, false);
    if (!node || node->Level() == 0)
        return on;
    const bool option = underOptions(node);
    if (isSeries(node)) {
        on[2] = on[4] = true;
    } else if (isContract(node)) {
        on[0] = on[5] = on[6] = true;
        on[1] = on[3] = !option;
    } else if (isContractGroup(node)) {
        on[0] = true;
        on[1] = on[3] = !option;
    }
    return on;
}

void TKx2MultiPriceFrm::treeContextMenu(const QPoint& pos) {
    rt::TTreeGrid* grid = TreeView->tvPriceTree;
    auto* node = static_cast<TPriceTreeNode*>(grid->GetNodeAt(pos.x(), pos.y()));
    if (!node)
        return;
    // An underlying shows the menu with nothing to choose, as its groups decide what it holds.
    grid->SetSelection(node);
    const QList<bool> on = MenuItemsFor(node);
    int index = 0;
    for (QAction* action : PM_TreeView->actions())
        if (!action->isSeparator())
            action->setEnabled(on.value(index++));
    PM_TreeView->popup(grid->viewport()->mapToGlobal(pos));
}

void TKx2MultiPriceFrm::AddtoMultiQuote1Click() {
    TPriceTreeNode* node = TreeView->Selected();
    if (isContract(node))
        appendSymbol(multiQuote[0], node->Text);
    else if (isContractGroup(node))
        appendLacking(node, multiQuote[0]);
    PageControl1->setCurrentWidget(multiQuote[0]->parentWidget());
}

TmultiPriceFr* TKx2MultiPriceFrm::AddToNewFuturesClick() {
    TmultiPriceFr* list = CreateNewFutureTab(nextUserCaption("MyFuture", true));
    TPriceTreeNode* node = TreeView->Selected();
    if (isContract(node)) {
        appendSymbol(list, node->Text);
    } else if (isContractGroup(node)) {
        for (int i = 0; i < node->Count(); ++i)
            appendSymbol(list, node->Child(i)->Text);
    }
    PageControl1->setCurrentWidget(list->parentWidget());
    return list;
}

TMultiPriceOptionsFrame* TKx2MultiPriceFrm::AddToNewOptionsClick() {
    TMultiPriceOptionsFrame* matrix = CreateNewOptionTab(nextUserCaption("MyOption", false));
    TPriceTreeNode* node = TreeView->Selected();
    showSeries(node, matrix);
    if (node)
        PageControl1->setCurrentWidget(matrix->parentWidget());
    return matrix;
}

void TKx2MultiPriceFrm::ShowFutures1Click() {
    PageControl1->setCurrentIndex(0);
    if (TPriceTreeNode* node = TreeView->Selected(); node && !underOptions(node))
        showInChain(node);
}

void TKx2MultiPriceFrm::ShowOptions1Click() {
    showSeries(TreeView->Selected(), MultiPriceOptionsFrame1);
    PageControl1->setCurrentWidget(MultiPriceOptionsFrame1->parentWidget());
}

void TKx2MultiPriceFrm::ShowPriceDepth1Click() {
    if (TPriceTreeNode* node = TreeView->Selected(); isContract(node))
        appendSymbol(multiPriceDepth, node->Text);
    PageControl1->setCurrentWidget(multiPriceDepth->parentWidget());
}

void TKx2MultiPriceFrm::ShowTick1Click() {
    if (TPriceTreeNode* node = TreeView->Selected(); isContract(node))
        MenuTickClick(this, node->Text.trimmed());
}

bool TKx2MultiPriceFrm::eventFilter(QObject* watched, QEvent* event) {
    const QVariant list = watched->property("kx2PaletteList");
    if (list.isValid()) {
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
            auto* drag = static_cast<QDragMoveEvent*>(event);
            if (drag->mimeData()->hasFormat(QStringLiteral("application/x-kx2-pricetree"))) {
                drag->acceptProposedAction();
                return true;
            }
        } else if (event->type() == QEvent::Drop) {
            auto* drop = static_cast<QDropEvent*>(event);
            if (drop->mimeData()->hasFormat(QStringLiteral("application/x-kx2-pricetree"))) {
                drop->acceptProposedAction();
                MultiQuoteDragDrop(qobject_cast<TmultiPriceFr*>(list.value<QObject*>()));
                return true;
            }
        }
    }
    return TFrameKx2Base::eventFilter(watched, event);
}

void TKx2MultiPriceFrm::MultiQuoteDragDrop(TmultiPriceFr* list) {
    TPriceTreeNode* node = TreeView->Selected();
    if (!list || !node || node->Level() == 0 || isSeries(node))
        return;
    if (isContractGroup(node)) {
        appendLacking(node, list);
        return;
    }
    if (!isContract(node))
        return;
    const QString symbol = node->Text.trimmed();
    for (int row = 0; row < list->MultiPricing->RowCount() - 1; ++row)
        if (list->getSymbol(row) == symbol) {
            rt::MessageDlg(zubResourceString(QStringLiteral("duplicateSymbolFormat"))
                               .replace(QLatin1String("%s"), symbol),
                           rt::mtWarning, rt::TMsgDlgButtons(rt::mbYes));
            return;
        }
    appendSymbol(list, symbol);
}

// ---------------------------------------------------------------------------------------
// List links

void TKx2MultiPriceFrm::MenuTickClick(QObject* sender, const QString& symbol) {
    if (!symbol.isEmpty())
        MarketLinks::open(sender, "Ticker", MarketLinks::params({{"Symbol", symbol}}));
}

void TKx2MultiPriceFrm::MenuPriceDepthClick(QObject*, const QString& symbol) {
    if (symbol.isEmpty())
        return;
    appendSymbol(multiPriceDepth, symbol);
    PageControl1->setCurrentWidget(multiPriceDepth->parentWidget());
}

void TKx2MultiPriceFrm::MenuOrderDepthClick(QObject* sender, const QString& symbol) {
    QString exchange, underlyer;
    if (TsubMgr* mgr = TsubMgr::last()) {
        TsubItem* item = mgr->symbolOf(symbol, true);
        exchange = item->getValue(20);
        underlyer = item->getValue(141);
        if (underlyer.isEmpty())
            underlyer = symbol.left(3);
    }
    MarketLinks::open(sender, "Order Depth",
                      MarketLinks::params({{"IsNormalShow", QStringLiteral("0")},
                                           {"Symbol", symbol},
                                           {"Exch", exchange},
                                           {"Underlyer", underlyer}}));
}

void TKx2MultiPriceFrm::MenuVintrelClick(QObject* sender, const QString& symbol) {
    if (!symbol.isEmpty())
        MarketLinks::open(
            sender, "Vintrel",
            MarketLinks::params({{"Symbol", symbol}, {"SimKeyPress", QStringLiteral("1")}}));
}

void TKx2MultiPriceFrm::HandlePopupPriceAlert(QObject* sender, const QString& symbol) {
    MarketLinks::open(sender, "Price Alert Settings", MarketLinks::params({{"Symbol", symbol}}));
}

// ---------------------------------------------------------------------------------------
// Layout

QString TKx2MultiPriceFrm::listLayout(TmultiPriceFr* list) const {
    rt::TStringList pairs;
    pairs.Add(QStringLiteral("Symbol=") + list->getCommaSymbols());
    pairs.Add(QStringLiteral("Font=") + GetFontString(list->getTextFont()));
    if (TcolList* set = list->getColList())
        pairs.Add(QStringLiteral("ColList=") + set->WriteObjectsToString());
    pairs.Add(QStringLiteral("FormData=") + list->getFormData());
    return pairs.CommaText();
}

void TKx2MultiPriceFrm::readListLayout(TmultiPriceFr* list, const QString& text) {
    rt::TStringList pairs;
    pairs.SetCommaText(text);
    if (const QString symbols = pairs.Values(QStringLiteral("Symbol")); !symbols.isEmpty())
        list->setCommaSymbols(symbols);
    if (const QString font = pairs.Values(QStringLiteral("Font")); !font.isEmpty())
        list->setTextFont(GetFontFromString(font));
    if (const QString set = pairs.Values(QStringLiteral("ColList")); !set.isEmpty()) {
        list->LoadColWidth = true;
        list->loadColList(readColumns(set));
    }
    if (const QString form = pairs.Values(QStringLiteral("FormData")); !form.isEmpty())
        list->setFormData(form);
}

TcolList* TKx2MultiPriceFrm::readColumns(const QString& text) {
    auto columns = std::make_unique<TcolList>();
    columns->ReadObjectsFromString(text);
    return ownColumns(std::move(columns));
}

QString TKx2MultiPriceFrm::matrixLayout(TMultiPriceOptionsFrame* matrix) const {
    rt::TStringList pairs;
    pairs.Add(QStringLiteral("Font=") + GetFontString(matrix->getTextFont()));
    if (TcolList* set = matrix->OptionsPriceFr->getColList())
        pairs.Add(QStringLiteral("ColList=") + set->WriteObjectsToString());
    pairs.Add(QStringLiteral("FormData=") + matrix->getFormData());
    return pairs.CommaText();
}

void TKx2MultiPriceFrm::readMatrixLayout(TMultiPriceOptionsFrame* matrix, const QString& text) {
    rt::TStringList pairs;
    pairs.SetCommaText(text);
    if (const QString set = pairs.Values(QStringLiteral("ColList")); !set.isEmpty()) {
        matrix->SetLoadColWidth(true);
        TcolList* own = readColumns(set);
        matrix->setColList(own);
        matrix->OptionsPriceFr->loadColList(own);
    }
    if (const QString form = pairs.Values(QStringLiteral("FormData")); !form.isEmpty())
        matrix->setFormData(form);
    // A saved font comes back in the colour the matrix has now.
    if (const QString font = pairs.Values(QStringLiteral("Font")); !font.isEmpty())
        matrix->setTextFont(GetFontFromString(font));
}

QString TKx2MultiPriceFrm::GetColors() const {
    const TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    const QString scheme =
        store.GetStrValue(QStringLiteral("Preference"), QStringLiteral("Color"));
    const auto number = [&](const char* key) {
        return QString::number(store.GetIntValue(scheme, QLatin1String(key)));
    };
    return rt::joinCommaText({QStringLiteral("ColorScheme=") +
                                  store.GetStrValue(scheme, QStringLiteral("Color")),
                              QStringLiteral("DataColor=") + number("DataColor"),
                              QStringLiteral("BidFontColor=") + number("coBuyColorFground"),
                              QStringLiteral("AskFontColor=") + number("coSellColorFground"),
                              QStringLiteral("PBColor=") + number("coAlerterBground"),
                              QStringLiteral("SBColor=") + number("SBColor"),
                              QStringLiteral("HLColor=") + number("coSelectedBground")});
}

void TKx2MultiPriceFrm::LanguageChanged() {
    if (TreeView)
        TreeView->LanguageChanged();
}

QByteArray TKx2MultiPriceFrm::GetLayoutData() {
    if (!multiPriceDepth)
        return {};
    rt::TStringList pairs;
    {
        rt::TStringList chain;
        chain.Add(QStringLiteral("Exch=") + futureFr1->exch());
        chain.Add(QStringLiteral("Underlyer=") + futureFr1->underlyer());
        chain.Add(QStringLiteral("Font=") + GetFontString(futureFr1->prices->getTextFont()));
        if (TcolList* set = futureFr1->prices->getColList())
            chain.Add(QStringLiteral("ColList=") + set->WriteObjectsToString());
        chain.Add(QStringLiteral("FormData=") + futureFr1->getFormData());
        pairs.Add(QStringLiteral("TabFuture=") + chain.CommaText());
    }
    pairs.Add(QStringLiteral("TabOption=") + matrixLayout(MultiPriceOptionsFrame1));
    {
        rt::TStringList depth;
        depth.Add(QStringLiteral("Symbol=") + multiPriceDepth->getCommaSymbols());
        depth.Add(QStringLiteral("Font=") + GetFontString(multiPriceDepth->getTextFont()));
        if (m_depth5->getCount() > 0)
            depth.Add(QStringLiteral("ColList=") + m_depth5->WriteObjectsToString());
        if (m_depth10->getCount() > 0)
            depth.Add(QStringLiteral("ColList10=") + m_depth10->WriteObjectsToString());
        depth.Add(QStringLiteral("MarketPriceBtn=") + QString::number(m_depthLevels));
        depth.Add(QStringLiteral("FormData=") + multiPriceDepth->getFormData());
        pairs.Add(QStringLiteral("TabMultiPriceDepth=") + depth.CommaText());
    }
    for (int i = 0; i < 5; ++i)
        pairs.Add(QStringLiteral("TabMultiQuote%1=").arg(i + 1) + listLayout(multiQuote[i]));
    for (int i = 0; i < m_userFutures.size(); ++i)
        pairs.Add(QStringLiteral("MYFUTURE%1=").arg(i) + listLayout(m_userFutures[i].second) +
                  QStringLiteral(",Caption=") + m_userFutures[i].first);
    pairs.Add(QStringLiteral("CountTabNewFuture=") + QString::number(m_userFutures.size()));
    for (int i = 0; i < m_userOptions.size(); ++i)
        pairs.Add(QStringLiteral("MYOPTION%1=").arg(i) + matrixLayout(m_userOptions[i].second) +
                  QStringLiteral(",Caption=") + m_userOptions[i].first);
    pairs.Add(QStringLiteral("CountTabNewOption=") + QString::number(m_userOptions.size()));
    if (!TreeView->isHidden())
        pairs.Add(QStringLiteral("IsTreeViewVisible=1"));
    pairs.Add(QStringLiteral("Colors=") + GetColors());
    LayoutData = GetBytes(pairs.CommaText());
    return LayoutData;
}

void TKx2MultiPriceFrm::SetLayoutData(const QByteArray& data) {
    LayoutData = data;
    if (!multiPriceDepth)
        return;
    rt::TStringList pairs;
    pairs.SetCommaText(GetString(data));
    const auto value = [&](const QString& key) { return pairs.Values(key); };
    const auto sub = [](const QString& text, const char* key) {
        rt::TStringList inner;
        inner.SetCommaText(text);
        return inner.Values(QLatin1String(key));
    };
    if (const QString chain = value(QStringLiteral("TabFuture")); !chain.isEmpty()) {
        // Exchange and underlying come with the form data.
        if (const QString set = sub(chain, "ColList"); !set.isEmpty()) {
            futureFr1->SetLoadColWidth(true);
            TcolList* own = readColumns(set);
            futureFr1->prices->setColList(own);
            futureFr1->prices->loadColList(own);
        }
        if (const QString form = sub(chain, "FormData"); !form.isEmpty())
            futureFr1->setFormData(form);
        if (const QString font = sub(chain, "Font"); !font.isEmpty())
            futureFr1->prices->setTextFont(GetFontFromString(font));
    }
    if (const QString matrix = value(QStringLiteral("TabOption")); !matrix.isEmpty())
        readMatrixLayout(MultiPriceOptionsFrame1, matrix);
    if (const QString depth = value(QStringLiteral("TabMultiPriceDepth")); !depth.isEmpty()) {
        // Saved level sets replace the contents of the view's own two.
        const std::pair<const char*, TcolList*> sets[] = {{"ColList", m_depth5.get()},
                                                          {"ColList10", m_depth10.get()}};
        for (const auto& [key, set] : sets)
            if (const QString text = sub(depth, key); !text.isEmpty()) {
                set->clear();
                set->ReadObjectsFromString(text);
                multiPriceDepth->LoadColWidth = true;
            }
        loadDepthLevels(sub(depth, "MarketPriceBtn") == QLatin1String("10") ? 10 : 5);
        rt::TStringList inner;
        inner.SetCommaText(depth);
        // The depth list shows the level set just chosen; a layout saved with an empty
        // five-level set has no "ColList" to drop.
        if (const int at = inner.IndexOfName(QStringLiteral("ColList")); at >= 0)
            inner.Delete(at);
        readListLayout(multiPriceDepth, inner.CommaText());
    }
    for (int i = 0; i < 5; ++i)
        if (const QString list = value(QStringLiteral("TabMultiQuote%1").arg(i + 1));
            !list.isEmpty())
            readListLayout(multiQuote[i], list);
    // The counts come from a file: only the tabs whose keys the layout holds are looked at,
    // so a count of millions costs no more than the pairs themselves.
    const auto savedTabs = [&](const QString& prefix, const QString& countKey) {
        QList<int> found;
        bool ok = false;
        const int count = value(countKey).toInt(&ok);
        if (!ok)
            return found;
        for (int p = 0; p < pairs.Count(); ++p) {
            const QString name = pairs.Names(p);
            if (!name.startsWith(prefix, Qt::CaseInsensitive))
                continue;
            bool digits = false;
            const int i = name.mid(prefix.size()).toInt(&digits);
            if (digits && i >= 0 && i < count && name.mid(prefix.size()) == QString::number(i) &&
                !found.contains(i))
                found << i;
        }
        std::sort(found.begin(), found.end());
        return found;
    };
    for (int i : savedTabs(QStringLiteral("MYFUTURE"), QStringLiteral("CountTabNewFuture"))) {
        const QString key = QStringLiteral("MYFUTURE%1").arg(i);
        const QString list = value(key);
        if (list.isEmpty())
            continue;
        QString caption = sub(list, "Caption");
        if (caption.isEmpty())
            caption = MarketViewSupport::caption("MyFuture") + key.mid(8);
        readListLayout(CreateNewFutureTab(caption), list);
    }
    for (int i : savedTabs(QStringLiteral("MYOPTION"), QStringLiteral("CountTabNewOption"))) {
        const QString key = QStringLiteral("MYOPTION%1").arg(i);
        const QString matrix = value(key);
        if (matrix.isEmpty())
            continue;
        QString caption = sub(matrix, "Caption");
        if (caption.isEmpty())
            caption = MarketViewSupport::caption("MyOption") + key.mid(8);
        readMatrixLayout(CreateNewOptionTab(caption), matrix);
    }
    if (value(QStringLiteral("IsTreeViewVisible")) == QLatin1String("1") && TreeView->isHidden())
        OnDisplayTreeView();
}
