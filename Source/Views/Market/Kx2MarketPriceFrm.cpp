/*
 * Shows a product tree beside ten quote tabs that are filled by dropping or double-clicking tree
 * nodes. Clone reads the settings, builds the widgets and frames, and subscribes to the hub; a
 * view that was merely constructed has no frames, and the layout and button methods return early
 * for it. An explicit tab saves its own symbols, while the others remember dropped groups by key
 * and are refilled from the subscription manager's lists. SetLayoutData therefore restores marks,
 * frames and buttons before restoreGroups asks for those lists, which may complete later.
 */
#include "Kx2MarketPriceFrm.h"

#include "NotLiveMark.h"

#include "FennickSet.h"
#include "KX2Dialogs.h"
#include "Kx2AMSPriceView.h"
#include "Kx2EventMgr.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2Utils.h"
#include "MarketLinks.h"
#include "MarketSchemeColours.h"
#include "MarketViewSupport.h"
#include "PriceTreeFrame.h"
#include "UserConfigMgr.h"
#include "ZubBtnFactory.h"
#include "ZubButton.h"
#include "colList.h"
#include "derivativeSymbol.h"
#include "multiPriceFormat.h"
#include "multiPriceFr.h"
#include "rtColor.h"
#include "rtDialogs.h"
#include "rtStringGrid.h"
#include "rtStringList.h"
#include "rtSysUtils.h"
#include "rtTabBar.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubContainers.h"
#include "zubLog.h"

#include <algorithm>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QMimeData>
#include <QPainter>
#include <QPolygon>
#include <QSet>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

struct RegisterMarketPrice {
    RegisterMarketPrice() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            4, [] { return static_cast<TFrameKx2Base*>(new TKX2MarketPriceFrm); });
    }
} registerMarketPrice;

// A drag is accepted in eventFilter by this format name alone, so the drag source must offer
// exactly the same text.
const QString kTreeMime = QStringLiteral("application/x-kx2-pricetree");
// Entitlement codes of the chart periods. Holding any one of them is enough for makeFrame to offer
// the chart menu, provided the "Vintrel" entitlement is held too.
const char* const kMonitorChartPeriods[] = {"IntraD_Week", "IntraD_Day", "IntraD_5",       "IntraD_3",
                                     "IntraD_1",    "TickByTick", "IntraD_Customize"};

// Looks at the first letter alone, so "Y", "yes" and "Yes" are on, while an empty or missing
// setting is off.
bool flagOn(const QString& value) {
    return value.startsWith(u'Y', Qt::CaseInsensitive);
}

QString pref(const char* key) {
    return TUserConfigMgr::GetInstance().GetStrValue(QStringLiteral("Preference"),
                                                     QLatin1String(key));
}

int prefInt(const char* key, int def) {
    return TUserConfigMgr::GetInstance().GetIntValue(QStringLiteral("Preference"),
                                                     QLatin1String(key), def);
}

int clientAppInt(const char* key, int def) {
    bool ok = false;
    // Text that is blank or not a whole number gives the default, and so does a number too large
    // for an int; a valid 0 is kept as 0.
    const int value = MarketLinks::clientApp(key).trimmed().toInt(&ok);
    return ok ? value : def;
}

// Parameter texts leave out the names whose value is empty.
QString paramText(std::initializer_list<std::pair<const char*, QString>> pairs) {
    rt::TStringList list;
    for (const auto& [name, value] : pairs)
        if (!value.isEmpty())
            list.Add(QLatin1String(name) + u'=' + value);
    return list.CommaText();
}

// The name of the group a node lies in: its top-level node's text up to the first "(".
QString groupName(const TPriceTreeNode* node) {
    // Climbs to the level 0 node first, so any depth of node yields the same group name. The cut
    // at "(" matters because the long name is added to the node later: "HHI" and "HHI(HANG SENG
    // CHINA ENT INDEX)" must both give "HHI", or saved group keys would stop matching.
    while (node && node->Level() > 0)
        node = node->Parent();
    if (!node)
        return {};
    QString text = node->Text.trimmed();
    const int cut = text.indexOf(u'(');
    return (cut >= 0 ? text.left(cut) : text).trimmed();
}

// Where a symbol joins a frame: its last, empty entry row (the frame then adds a new one).
int appendIndex(const TmultiPriceFr* frame) {
    // With five rows of which the last is empty the symbol goes to index 4; with five filled rows
    // it goes to index 5, one past the end. An empty frame gives 0.
    const int count = frame->getCount();
    return count > 0 && frame->getSymbol(count - 1).isEmpty() ? count - 1 : count;
}

// Builds the key of one side of an option series, for instance "HHI/3/" followed by the series,
// "/" and "Call". GroupKeyOf uses it when a node is dropped and fillFromList when a list arrives,
// so a dropped group is found again when both supply identical texts.
QString optionKey(const QString& name, const QString& series, const QString& side) {
    return name + QStringLiteral("/3/") + series + u'/' + side;
}

}  // namespace

TKX2MarketPriceFrm::TKX2MarketPriceFrm(QWidget* owner) : TFrameKx2Base(owner) {
    setObjectName(QStringLiteral("KX2MarketPriceFrm"));
}

TKX2MarketPriceFrm::~TKX2MarketPriceFrm() {
    *m_alive = false;
    // Lists still being waited for must not call a freed view.
    if (TsubMgr* mgr = TsubMgr::last())
        for (const QString& name : std::as_const(m_requested))
            if (TsubList* list = mgr->listOf(name, false))
                list->DeleteOnComplete("TKX2MarketPriceFrm.fill", this);
    // The hub handlers hold a raw pointer to this view, so their handles are given up here, while
    // the view's other members still exist.
    m_handles.clear();
}

int TKX2MarketPriceFrm::GetFrameGroupIndex() const {
    return MarketViewSupport::newCategoryStyle() ? 2 : 0;
}

int TKX2MarketPriceFrm::GetFrameMenuItemIndex() const {
    return MarketViewSupport::newCategoryStyle() ? 7 : 1;
}

QString TKX2MarketPriceFrm::GetMenuCaption() const {
    return MarketViewSupport::caption("Market Monitor");
}

QString TKX2MarketPriceFrm::GetRequireEntitlement() const {
    // The same switch decides in makeFrame whether the depth and options menus have entitlements
    // of their own or all hang on HKFEPrice.
    return MarketLinks::clientAppStartsWith("SubEntitlement", u'Y') ? QStringLiteral("MarketPrice")
                                                                     : QStringLiteral("HKFEPrice");
}

bool TKX2MarketPriceFrm::GetIsVisible() const {
    return MarketViewSupport::entitled(GetRequireEntitlement());
}

// Has to run before the frames are made, since makeFrame copies these values into each of them and
// bindMenus decides by m_enterFutureMenu whether a double click can open an order.
void TKX2MarketPriceFrm::readSettings() {
    m_flashInterval = clientAppInt("MktFlashCellInterval", 1000);
    // -1 means that implied prices are not offered at all: the button stays invisible,
    // applyImplied does nothing and the layout does not store the state. A setting of 1 starts
    // with them shown.
    m_impliedSetting = clientAppInt("EnableImpliedPrice", -1);
    m_disableEnter = MarketLinks::clientAppStartsWith("DisableEnterSymbol", u'Y');
    m_productInfoUrl = MarketLinks::clientApp("ProductInfoURL").trimmed();
    m_enterFutureMenu = MarketViewSupport::entitled(QStringLiteral("FutureOrderEntry"));
}

// Builds the column set that every tab starts from; makeFrame gives each frame a deep copy, so
// changing the columns of one tab does not touch another.
std::unique_ptr<TcolList> TKX2MarketPriceFrm::defaultColumns() const {
    auto set = std::make_unique<TcolList>();
    const auto add = [&](int attr, const char* title, int alignment, int width = 0) {
        set->AddColumn(attr, MarketViewSupport::caption(title), alignment, width, -1, csNormal);
    };
    const int language = prefInt("Language", 1);
    add(-1, "Symbol", 1);
    // The attribute behind the name column follows the language preference: 3 reads attribute 505,
    // 2 reads 36, and any other value, including the default 1, reads 21.
    add(language == 3 ? 505 : language == 2 ? 36 : 21, "Name", 1);
    add(16, "Bid Size", 0);
    add(1, "Bid", 0);
    add(2, "Ask", 0);
    add(19, "Ask Size", 0);
    add(3, "Last", 0);
    // A narrow column without a title, added directly because the add helper would pass its title
    // through the caption lookup.
    if (DefaultShowUpDownTick)
        set->AddColumn(50, QString(), 0, 2, -1, csNormal);
    if (TKx2AMSPriceFrm::FeedType() == 2) {
        add(9, "Refresh Data", 2);
        add(33, "Time", 1);
    }
    add(38, "Turnover", 0);
    add(48, "Change", 0);
    add(130, "%Chg", 0);
    add(17, "Volume", 0);
    add(37, "High", 0);
    add(32, "Low", 0);
    add(133, "Open", 0);
    add(31, "P Close", 0);
    add(27, "Strike", 0);
    add(28, "C/P", 0);
    if (MarketLinks::clientAppStartsWith("ChangeUIA", u'Y'))
        add(9998, "Initial Margin", 0);
    return set;
}

// Everything is built on the new view and not on this object, which serves merely as the factory.
// The order counts: settings and default columns come first because makeFrame reads them, and the
// hub handlers come after the frames they loop over.
TFrameKx2Base* TKX2MarketPriceFrm::Clone() {
    auto* view = new TKX2MarketPriceFrm();
    view->m_dropped = std::make_unique<TElHashList>();
    view->readSettings();
    view->m_defaultColumns = view->defaultColumns();

    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    view->m_notLive = new TNotLiveMark({TLinkState::PriceFeed}, view);
    // Back on line, the frames show the prices the new link brings, not the last ones.
    view->m_notLive->OnBack = [view] {
        for (TmultiPriceFr* frame : std::as_const(view->m_frames))
            frame->ForceRefreshAll();
    };
    layout->addWidget(view->m_notLive);
    view->Splitter1 = new QSplitter(Qt::Horizontal, view);
    view->Splitter1->setObjectName(QStringLiteral("Splitter1"));
    view->Splitter1->setHandleWidth(3);
    view->pnlPriceTreeView = new QWidget(view->Splitter1);
    view->pnlPriceTreeView->setObjectName(QStringLiteral("pnlPriceTreeView"));
    auto* treeLayout = new QVBoxLayout(view->pnlPriceTreeView);
    treeLayout->setContentsMargins(0, 0, 0, 0);
    view->TreeView = new TPriceTreeFrm(view->pnlPriceTreeView);
    view->TreeView->setObjectName(QStringLiteral("PriceTreeFrm"));
    treeLayout->addWidget(view->TreeView);
    view->Splitter1->addWidget(view->pnlPriceTreeView);

    view->pnlProductInfo = new QWidget(view->Splitter1);
    view->pnlProductInfo->setObjectName(QStringLiteral("pnlProductInfo"));
    auto* infoLayout = new QHBoxLayout(view->pnlProductInfo);
    infoLayout->setContentsMargins(0, 0, 0, 0);
    infoLayout->setSpacing(0);
    view->pnl_showHideTree = new QWidget(view->pnlProductInfo);
    view->pnl_showHideTree->setObjectName(QStringLiteral("pnl_showHideTree"));
    view->pnl_showHideTree->setFixedWidth(4);
    view->pnl_showHideTree->setCursor(Qt::PointingHandCursor);
    view->pnl_showHideTree->setAutoFillBackground(true);
    view->pnl_showHideTree->installEventFilter(view);
    infoLayout->addWidget(view->pnl_showHideTree);
    auto* pages = new rt::TOwnerDrawTabWidget(view->pnlProductInfo);
    pages->setObjectName(QStringLiteral("PageControl1"));
    pages->OwnerDrawTabBar()->setButtonStyle(true);
    pages->OwnerDrawTabBar()->OnDrawTab = [view](QPainter& p, int index, const QRect& r,
                                                 bool active) {
        view->PageControl1DrawTab(p, index, r, active);
    };
    view->PageControl1 = pages;
    infoLayout->addWidget(pages, 1);
    view->Splitter1->addWidget(view->pnlProductInfo);
    // Width gained when the window grows goes to the quote side, and the tree keeps the width it
    // has.
    view->Splitter1->setStretchFactor(1, 1);
    view->Splitter1->setSizes({185, 615});
    layout->addWidget(view->Splitter1);

    // The tree.
    TPriceTreeFrm* tree = view->TreeView;
    QString exchanges = MarketLinks::clientApp("exchangeList").trimmed();
    bool followExchanges = false;
    // A configured exchange list is final. Without one the known exchanges are used, or HKFE if
    // none are known yet, and followExchanges makes the view listen for later updates of the list.
    if (exchanges.isEmpty()) {
        bool fromServer = false;
        const QStringList known = MarketViewSupport::knownExchanges(fromServer);
        exchanges = known.isEmpty() ? QStringLiteral("HKFE") : rt::joinCommaText(known);
        followExchanges = true;
    }
    tree->NoSortExchList = rt::splitCommaText(MarketLinks::clientApp("NoSortExchList").trimmed());
    tree->SortByStrExchList =
        rt::splitCommaText(MarketLinks::clientApp("SortByStrExchList").trimmed());
    tree->SetIsShowProductInfoMenu(!view->m_productInfoUrl.isEmpty());
    tree->SetExchangeList(exchanges);
    tree->SelectFirstExchange(MarketViewSupport::futuresExchange());
    tree->OnExpanding = [view](QObject*) {
        // The node list is refreshed on the first expansion alone; expanding further nodes leaves
        // it as it is.
        if (view->m_firstExpansion) {
            view->TreeView->ReFreshNodeList();
            view->m_firstExpansion = false;
        }
    };
    tree->OnNodeDblClick = [view](TPriceTreeNode*) { view->DropSelectedNode(); };
    // An underlying's name comes after its node ("HHI" becomes "HHI(HANG SENG CHINA ENT
    // INDEX)"): the tree's pane grows to show it whole, never past half the view, once the
    // view is laid out.
    tree->OnNamesChanged = [view] {
        view->m_fitTreePane = true;
        view->FitTreePane();
    };
    // The splitter is watched for Resize and Show because names may arrive before the view has its
    // size; FitTreePane then stays pending until one of these events.
    view->Splitter1->installEventFilter(view);

    // The ten tabs.
    for (int i = 0; i < TabCount; ++i) {
        auto* tab = new QWidget(pages);
        tab->setObjectName(QStringLiteral("tabMultiQuote%1").arg(i + 1));
        pages->addTab(tab, QString::number(i + 1));
        view->m_frames << view->makeFrame(tab, i);
    }

    // Hub listeners.
    TKx2EventMgr* hub = TKx2EventMgr::GetInstance();
    // Subscribes one handler and keeps its handle in m_handles, which the destructor clears. The
    // second object the hub passes is dropped, because no handler here needs it.
    const auto on = [view, hub](const QString& channel, std::function<void(TObjectRef)> handler) {
        view->m_handles.push_back(hub->ListenChannel(
            channel, [handler = std::move(handler)](TObjectRef event, TObjectRef) { handler(event); },
            TObjectRef(view)));
    };
    on(kx2cid::COLORUPDATE, [view](TObjectRef) { view->updateColor(); });
    on(kx2cid::FONTUPDATE, [view](TObjectRef) { view->updateFont(); });
    on(kx2cid::COPYPRICEDOUBLECLICK, [view](TObjectRef) {
        const bool copy = flagOn(pref("CopyPriceTessaline"));
        for (TmultiPriceFr* frame : std::as_const(view->m_frames))
            frame->SetDoubleClickCopy(copy);
    });
    on(kx2cid::DATAPRECISION, [view](TObjectRef) {
        const int precision = prefInt("QuotedPricePrecision", -1);
        for (TmultiPriceFr* frame : std::as_const(view->m_frames))
            if (frame->PricePrecision != precision) {
                frame->PricePrecision = precision;
                frame->ForceRefreshAll();
            }
    });
    on(kx2cid::FLASHUPDATE, [view](TObjectRef) {
        const bool flash = flagOn(pref("NeedFlashCell"));
        for (TmultiPriceFr* frame : std::as_const(view->m_frames))
            frame->SetNeedFlashCell(flash);
    });
    on(kx2cid::MKTDATACOLORSTYLECHANGE, [view](TObjectRef) {
        const int style = prefInt("MktDataColorStyle", 0);
        for (TmultiPriceFr* frame : std::as_const(view->m_frames))
            frame->SetColorStyle(style);
    });
    // Skipped for a configured exchange list, which an update from the hub would otherwise
    // replace.
    if (followExchanges)
        on(kx2cid::EXCHANGELISTUPDATE, [view](TObjectRef event) {
            // An event without a list, or with an empty one, is ignored, so the tree never loses
            // its exchanges to such an update.
            const QStringList* list = event.as<QStringList>();
            if (list && !list->isEmpty()) {
                view->TreeView->SetExchangeList(rt::joinCommaText(*list));
                view->TreeView->SelectFirstExchange(MarketViewSupport::futuresExchange());
            }
        });
    view->updateColor();
    view->updateFont();
    for (TmultiPriceFr* frame : std::as_const(view->m_frames)) {
        frame->SetDoubleClickCopy(flagOn(pref("CopyPriceTessaline")));
        frame->SetColorStyle(prefInt("MktDataColorStyle", 0));
    }
    if (view->m_impliedSetting == 1)
        for (TmultiPriceFr* frame : std::as_const(view->m_frames))
            frame->IsShowImpliedPrice = true;
    return view;
}

// Sets up the quote frame of one tab from the settings already read. The index is captured by the
// callbacks, so a tab must keep its position for the life of the view.
TmultiPriceFr* TKX2MarketPriceFrm::makeFrame(QWidget* tab, int index) {
    auto* frame = new TmultiPriceFr(tab);
    frame->setObjectName(QStringLiteral("multiQuote%1").arg(index + 1));
    auto* layout = new QVBoxLayout(tab);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame);
    frame->resize(600, 280);
    bindMenus(frame);
    const bool changeUIA = MarketLinks::clientAppStartsWith("ChangeUIA", u'Y');
    frame->changeUIA = changeUIA;
    frame->SetNeedFlashCell(flagOn(pref("NeedFlashCell")));
    frame->SetFlashCellInterval(m_flashInterval);
    frame->IsAllowRowMove = flagOn(pref("MarketMonitorRowMove"));
    frame->SetAutoFitColumnWidth(flagOn(pref("MarketMonitorAutoFitColumn")));
    frame->NeedPriceSizeFontColor = !changeUIA;
    frame->PriceDenominator = prefInt("BondPriceDenominator", 0);
    frame->DisableSymbolSelect = m_disableEnter;
    frame->SetAddPriceMenu(!m_disableEnter);
    frame->SetRemovePriceMenu(!m_disableEnter);
    frame->SetClearPriceMenu(!m_disableEnter);
    frame->SetRenamePriceListMenu(!m_disableEnter);
    const bool sub = MarketLinks::clientAppStartsWith("SubEntitlement", u'Y');
    const bool hkfe = MarketViewSupport::entitled(QStringLiteral("HKFEPrice"));
    const auto has = [](const char* code) { return MarketViewSupport::entitled(QLatin1String(code)); };
    // With the separate entitlement scheme on, each of these three menus needs its own code;
    // otherwise HKFEPrice opens all three together.
    frame->SetPriceDepthMenu(sub ? has("PriceDepth") : hkfe);
    frame->SetOrderDepthMenu(sub ? has("OrderDepth") : hkfe);
    frame->SetOptionsMenu(sub ? has("OptionsMaster") : hkfe);
    frame->SetTickMenu(has("HKFETrade"));
    bool chart = false;
    for (const char* period : kMonitorChartPeriods)
        chart = chart || has(period);
    frame->SetVintrelMenu(has("Vintrel") && chart);
    frame->SetEnterFutureMenu(m_enterFutureMenu);
    frame->SetRadarARivirMenu(has("AIOEntry"));
    frame->SetQuoteRequestMenu(false);
    frame->SetProductInfoMenu(!m_productInfoUrl.isEmpty());
    frame->SetOptionCalculatorMenu(has("Cabrosy"));
    frame->SetContractInfoMenu(!MarketLinks::clientApp("ContractInfoURL").trimmed().isEmpty());
    frame->SetPriceAlertMenu(true);
    frame->IsNewPriceAlertModel = MarketLinks::clientAppStartsWith("NewPriceAlertModel", u'Y');
    frame->autoExpand = true;
    frame->setEnterSymbol(!m_disableEnter);
    frame->PricePrecision = prefInt("QuotedPricePrecision", -1);
    // The frame gets a raw pointer while m_columnSets owns the object, so the set must stay in
    // that list as long as the frame uses it. Growth of the list moves the owners but not the sets
    // they point to.
    m_columnSets.push_back(m_defaultColumns->deepCopy());
    frame->setColList(m_columnSets.back().get());
    frame->setColorScheme(pref("Color"));
    // A symbol typed in makes the tab hold its symbols rather than groups.
    frame->OnSymbolsChanged = [this, index](const QString&) { markExplicit(index); };
    frame->EditModeEvent = [this, index](QObject*, bool editing) {
        // Starts from the caption without the mark, so repeated events cannot add it twice and
        // leaving edit mode restores the plain name.
        QString caption = tabCaption(index);
        if (editing)
            caption += editMark();
        PageControl1->setTabText(index, caption);
    };
    frame->MultiPricing->setAcceptDrops(true);
    // The events of the grid pass through this view's eventFilter, which recognises the grid by
    // the property set next. The property's presence is what is tested; a drop goes to the active
    // tab and not to the stored number.
    frame->MultiPricing->installEventFilter(this);
    frame->MultiPricing->setProperty("kx2MonitorTab", index);
    // Gives the new frame an empty entry row, which appendIndex then uses for the first symbol.
    frame->setSymbol(0, QString());
    return frame;
}

// Connects the frame's context menu to the other views. The handlers pass on the symbol they
// receive, and paramText leaves out empty values, so several views can also be opened without a
// symbol.
void TKX2MarketPriceFrm::bindMenus(TmultiPriceFr* frame) {
    frame->OnMenuShowTick = [](QObject* s, const QString& symbol) {
        if (!symbol.isEmpty())
            MarketLinks::open(s, "Ticker", paramText({{"Symbol", symbol}}));
    };
    frame->OnMenuShowPriceDepth = [](QObject* s, const QString& symbol) {
        MarketLinks::open(s, "PriceDepth", paramText({{"Symbol", symbol}}));
    };
    frame->OnMenuShowOrderDepth = [](QObject* s, const QString& symbol) {
        QString exchange, underlyer;
        TsubMgr* mgr = TsubMgr::last();
        TsubItem* item = mgr && !symbol.isEmpty() ? mgr->symbolOf(symbol, true) : nullptr;
        // Exchange and underlyer are read when the item is in state 1 or 3. In any other state
        // both stay empty and are left out of the parameters, and the view opens with the symbol
        // alone.
        if (item && (item->state == 1 || item->state == 3)) {
            exchange = item->getValue(20);
            underlyer = item->getValue(141);
            // Falls back to the first three characters when the feed gives no underlyer, so
            // "HSIZ4" yields "HSI".
            if (underlyer.isEmpty())
                underlyer = symbol.left(3);
        }
        MarketLinks::open(s, "Order Depth",
                          paramText({{"Symbol", symbol}, {"Exch", exchange}, {"Underlyer", underlyer}}));
    };
    frame->OnMenuShowVintrel = [](QObject* s, const QString& symbol) {
        if (!symbol.isEmpty())
            MarketLinks::open(s, "Vintrel",
                              paramText({{"Symbol", symbol},
                                         {"ChartType", QStringLiteral("1MinInterval")},
                                         {"DateRange", QStringLiteral("1Day")}}));
    };
    frame->OnMenuShowEnterFuture = [](QObject* s, const QString& symbol) {
        MarketLinks::open(s, "FutureEntry",
                          paramText({{"IsNormalShow", QStringLiteral("0")}, {"Symbol", symbol}}));
    };
    frame->OnMenuShowRadarARivir = [](QObject* s, const QString& symbol) {
        MarketLinks::open(s, "all in one",
                          paramText({{"IsNormalShow", QStringLiteral("0")}, {"Symbol", symbol}}));
    };
    frame->OnMenuShowOptions = [](QObject* s, const QString& symbol) {
        MarketLinks::open(s, "Options", paramText({{"Symbol", symbol}}));
    };
    frame->OnMenuShowPriceAlert = [](QObject* s, const QString& symbol) {
        MarketLinks::open(s, "Price Alert Settings", paramText({{"Symbol", symbol}}));
    };
    frame->OnMenuShowContractInfo = [](QObject* s, const QString& symbol) {
        if (symbol.isEmpty()) {
            rt::MessageDlg(MarketViewSupport::caption("Symbol is not selected"),
                           rt::mtInformation, rt::TMsgDlgButtons(rt::mbOK));
            return;
        }
        // Passes the bare symbol and not a "Symbol=" pair, because the contract window's
        // SetupParam takes its first parameter as the series.
        MarketLinks::open(s, "Contract Detail", symbol);
    };
    frame->OnMenuShowCabrosyulator = [frame](QObject* s, const QString& symbol) {
        MarketLinks::open(s, "Option Calculator",
                          paramText({{"Symbol", symbol},
                                     {"Value", MarketLinks::calculatorValue(
                                                   symbol, frame->getColList(),
                                                   frame->MultiPricing->Col())}}));
    };
    frame->OnMenuRenamePriceList = [this, frame](QObject*, const QString&) {
        // The tab number is looked up from the frame when the menu is used.
        RenameTab(int(m_frames.indexOf(frame)));
    };
    frame->OnMenuShowProductInfo = [this](QObject*, const QString& symbol) {
        // The address of the product's page; where it is shown is up to the desk.
        const QString address = QStringLiteral("%1%2").arg(m_productInfoUrl, symbol.trimmed());
        zubLogMsg(QStringLiteral("Product information: ") + address, zubLogInfo);
    };
    if (m_enterFutureMenu)
        frame->OnDblClickGridEvent = [this](QObject* s, const QString& symbol, int attr) {
            // A double click opens the order entry just while the order button is switched on. Its
            // Status starts at 0, so the user or a restored layout has to turn it on first.
            if (!m_orderBtn || m_orderBtn->Status != 1 || symbol.isEmpty())
                return;
            TsubMgr* mgr = TsubMgr::last();
            TsubItem* item = mgr ? mgr->symbolOf(symbol, true) : nullptr;
            QString price, qty;
            if (item) {
                // The clicked column picks the side. Bid or Bid Size (1 or 16) takes price 1 and
                // size 16, Ask or Ask Size (2 or 19) takes price 2 and size 19, and any other
                // column takes the last price, attribute 3, with no quantity. A click on 19 thus
                // fills the form with the ask price and the ask size.
                const int priceAttr = (attr == 16 || attr == 1) ? 1 : (attr == 19 || attr == 2) ? 2 : 3;
                const double p = item->getValue(priceAttr).toDouble();
                // A zero, which is also what empty or unreadable text converts to, leaves the
                // price out of the parameters instead of proposing an order at 0.
                if (p != 0)
                    price = QString::number(p, 'g', 15);
                const int sizeAttr = priceAttr == 1 ? 16 : priceAttr == 2 ? 19 : -1;
                if (sizeAttr > 0) {
                    const double q = item->getValue(sizeAttr).toDouble();
                    if (q != 0)
                        qty = rt::FormatFloat(QStringLiteral("0.#######"), q);
                }
            }
            MarketLinks::open(s, "FutureEntry",
                              paramText({{"IsNormalShow", QStringLiteral("0")},
                                         {"Symbol", symbol},
                                         {"Qty", qty},
                                         {"Price", price}}));
        };
}

QList<TZubButton*> TKX2MarketPriceFrm::GetZubButton() {
    QList<TZubButton*> buttons = TFrameKx2Base::GetZubButton();
    if (m_frames.isEmpty())
        return buttons;
    TZubBtnFactory& factory = TZubBtnFactory::GetInstanse();
    // Creates a button once and reuses it afterwards, but sets Status to the given start value on
    // every call. Code that wants another state, such as SetLayoutData, must therefore set it
    // after calling GetZubButton.
    const auto make = [&](TZubButton*& button, int kind, int status, bool visible) {
        if (!button && (button = factory.GetButton(kind))) {
            button->ButtonID = kind;
            button->OnClick = [this](TZubButton* b) { handleZubBtnClick(b); };
        }
        if (!button)
            return;
        button->Status = status;
        button->Visible = visible;
        buttons << button;
    };
    make(m_treeBtn, 6, 0, true);
    if (m_treeBtn)
        m_treeBtn->Hint = MarketViewSupport::caption("Hide");
    make(m_orderBtn, 16, 0, m_enterFutureMenu);
    make(m_impliedBtn, 23, m_impliedSetting, m_impliedSetting != -1);
    return buttons;
}

void TKX2MarketPriceFrm::handleZubBtnClick(TZubButton* button) {
    if (!button)
        return;
    // Anything other than 1 becomes 1, so a click always leaves 0 or 1. For the tree button 1
    // means hidden, which is why its hint then reads "Show".
    button->Status = button->Status == 1 ? 0 : 1;
    if (button == m_treeBtn) {
        const bool hide = button->Status == 1;
        Splitter1->handle(1)->setVisible(!hide);
        pnlPriceTreeView->setVisible(!hide);
        button->Hint = MarketViewSupport::caption(hide ? "Show" : "Hide");
    } else if (button == m_impliedBtn) {
        applyImplied();
    }
    if (pnl_showHideTree)
        pnl_showHideTree->update();
}

void TKX2MarketPriceFrm::applyImplied() {
    // Both checks are needed, since the button is missing until GetZubButton has run and the
    // setting may switch the whole feature off.
    if (m_impliedSetting == -1 || !m_impliedBtn)
        return;
    for (TmultiPriceFr* frame : std::as_const(m_frames)) {
        frame->IsShowImpliedPrice = m_impliedBtn->Status == 1;
        frame->ForceRefreshAll();
    }
}

bool TKX2MarketPriceFrm::TreeShown() const {
    // Asks isHidden and not isVisible, so the answer is right even before the window itself is on
    // screen: isVisible would be false for a pane whose parent is not shown yet.
    return pnlPriceTreeView && !pnlPriceTreeView->isHidden();
}

void TKX2MarketPriceFrm::pnl_showHideTreeClick() {
    if (!m_treeBtn) {
        // The strip can be clicked before anyone has asked for the title buttons. If the factory
        // gives no tree button even now, the pane is toggled directly.
        GetZubButton();
        if (!m_treeBtn) {
            pnlPriceTreeView->setVisible(!TreeShown());
            return;
        }
        // The buttons were only now made, in the state that matches what is shown.
        m_treeBtn->Status = TreeShown() ? 0 : 1;
    }
    handleZubBtnClick(m_treeBtn);
}

int TKX2MarketPriceFrm::ActiveTab() const {
    return PageControl1 ? PageControl1->currentIndex() : -1;
}

QString TKX2MarketPriceFrm::editMark() const {
    return QStringLiteral("(") + MarketViewSupport::caption("Editing") + u')';
}

QString TKX2MarketPriceFrm::tabCaption(int tab) const {
    // Cuts at the editing mark, so "3(Editing)" gives "3"; other text in brackets is kept as part
    // of the name.
    QString caption = PageControl1->tabText(tab);
    const int at = caption.indexOf(editMark());
    return at >= 0 ? caption.left(at) : caption;
}

void TKX2MarketPriceFrm::RenameTab(int tab) {
    TmultiPriceFr* frame = Frame(tab);
    if (!frame)
        return;
    QString name = tabCaption(tab);
    // Cancelling the dialog or entering nothing but blanks keeps the old caption. The dialog
    // starts from the name without the editing mark, and the mark is put back below if the header
    // is still being edited.
    if (!KX2InputQuery(MarketViewSupport::caption("Rename Price List"),
                       MarketViewSupport::caption("Name"), name))
        return;
    name = name.trimmed();
    if (name.isEmpty())
        return;
    PageControl1->setTabText(tab, frame->inHeaderEditMode() ? name + editMark() : name);
}

void TKX2MarketPriceFrm::PageControl1DrawTab(QPainter& painter, int index, const QRect& rect,
                                             bool active) {
    // The colours come from members that updateColor fills, so a changed scheme shows once
    // updateColor has run and repainted the tab bar.
    painter.fillRect(rect, rt::toQColor(active ? m_activeTabColor : m_tabColor));
    painter.setFont(TitleFont);
    painter.setPen(rt::toQColor(m_tabTextColor));
    painter.drawText(rect.adjusted(4, 4, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                     PageControl1->tabText(index));
}

// ---------------------------------------------------------------------------------------
// Dropping tree nodes

void TKX2MarketPriceFrm::FitTreePane() {
    // The splitter spans the view once the view is laid out.
    if (!m_fitTreePane || !Splitter1->isVisible() || Splitter1->width() != width())
        return;
    const QList<int> sizes = Splitter1->sizes();
    if (sizes.size() != 2)
        return;
    const int total = sizes[0] + sizes[1];
    // The pane is widened but never narrowed. With sizes 185 and 615 a text width of 260 gives 260
    // and 540, a width of 500 is capped at 400, and a width of 150 changes nothing.
    const int wanted = std::min(TreeView->WholeTextWidth(), total / 2);
    if (sizes[0] < wanted)
        Splitter1->setSizes({wanted, total - wanted});
    // Cleared once the fit has been done, so a width the user drags afterwards stays until names
    // change again.
    m_fitTreePane = false;
}

// Serves three kinds of watched object: the splitter for the pending fit, the narrow strip that
// hides the tree, and the quote grids as drop targets. Returning true ends the handling of an
// event; everything else goes on to the base class.
bool TKX2MarketPriceFrm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Splitter1) {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show)
            QMetaObject::invokeMethod(
                this, [this] { FitTreePane(); }, Qt::QueuedConnection);
        return TFrameKx2Base::eventFilter(watched, event);
    }
    if (watched == pnl_showHideTree) {
        switch (event->type()) {
        case QEvent::MouseButtonRelease:
            pnl_showHideTreeClick();
            return true;
        case QEvent::Enter:
            m_stripHot = true;
            pnl_showHideTree->setToolTip(MarketViewSupport::caption(
                TreeShown() ? "Hide Product Tree" : "Show Product Tree"));
            pnl_showHideTree->update();
            break;
        case QEvent::Leave:
            m_stripHot = false;
            pnl_showHideTree->update();
            break;
        case QEvent::Paint:
            // The strip is painted entirely here, and returning true keeps the widget's own paint
            // handler from running.
            paintStrip(m_stripHot);
            return true;
        default:
            break;
        }
        return TFrameKx2Base::eventFilter(watched, event);
    }
    const QVariant tab = watched->property("kx2MonitorTab");
    if (tab.isValid()) {
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
            // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both types. The
            // enter event has to be accepted, or Qt would not deliver the drop.
            auto* drag = static_cast<QDragMoveEvent*>(event);
            if (drag->mimeData()->hasFormat(kTreeMime)) {
                drag->acceptProposedAction();
                return true;
            }
        } else if (event->type() == QEvent::Drop) {
            auto* drop = static_cast<QDropEvent*>(event);
            if (drop->mimeData()->hasFormat(kTreeMime)) {
                drop->acceptProposedAction();
                // The dragged data serves as a marker; what is added is the node selected in the
                // tree at the moment of the drop.
                DropSelectedNode();
                return true;
            }
        }
    }
    return TFrameKx2Base::eventFilter(watched, event);
}

void TKX2MarketPriceFrm::paintStrip(bool hot) {
    QPainter painter(pnl_showHideTree);
    const int w = pnl_showHideTree->width(), h = pnl_showHideTree->height();
    painter.fillRect(pnl_showHideTree->rect(), rt::toQColor(hot ? m_splitterColor : BackColor));
    if (!hot)
        return;
    QPolygon triangle;
    // The arrow points the way the tree will move: to the left, towards hiding, while it is shown,
    // and to the right while it is hidden. It is drawn while the mouse is over the strip.
    if (TreeShown())
        triangle << QPoint(w - 1, h / 2 - 5) << QPoint(w - 1, h / 2 + 5) << QPoint(0, h / 2);
    else
        triangle << QPoint(0, h / 2 - 5) << QPoint(0, h / 2 + 5) << QPoint(w, h / 2);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::black);
    painter.drawPolygon(triangle);
}

bool TKX2MarketPriceFrm::isExplicit(int tab) const {
    // The names match the layout keys and count from 0, so the first tab is "TabMultiQuote0". They
    // are saved as they stand under IgnoreDropTab, so a change of format would lose the marks of
    // saved layouts.
    return m_explicitTabs.contains(QStringLiteral("TabMultiQuote%1").arg(tab));
}

// From here on the tab's own symbols are saved, and groups are neither remembered for it nor
// filled into it. The mark is added at most once, and a negative index is ignored.
void TKX2MarketPriceFrm::markExplicit(int tab) {
    const QString key = QStringLiteral("TabMultiQuote%1").arg(tab);
    if (tab >= 0 && !m_explicitTabs.contains(key))
        m_explicitTabs << key;
}

void TKX2MarketPriceFrm::appendSymbol(TmultiPriceFr* frame, const QString& symbol) {
    frame->setSymbol(appendIndex(frame), symbol.trimmed());
}

// Appends the direct children of a node to the frame, passes over those it already holds, and
// names the skipped ones in a single warning at the end. The return value counts the symbols
// added, so 0 means the frame is unchanged.
int TKX2MarketPriceFrm::collectChildren(TPriceTreeNode* node, TmultiPriceFr* frame) {
    QSet<QString> held;
    for (int i = 0; i < frame->getCount(); ++i)
        held.insert(frame->getSymbol(i));
    QString duplicates;
    int skipped = 0, appended = 0;
    for (int i = 0; i < node->Count(); ++i) {
        const QString symbol = node->Child(i)->Text.trimmed();
        if (symbol.isEmpty())
            continue;
        if (held.contains(symbol)) {
            // Ten to a line, so a long warning stays readable.
            duplicates += u',';
            if (skipped % 10 == 0)
                duplicates += QStringLiteral("\r\n");
            duplicates += symbol;
            ++skipped;
            continue;
        }
        // Recorded at once, so a symbol that occurs twice among the children is also reported as a
        // duplicate instead of being added twice.
        held.insert(symbol);
        appendSymbol(frame, symbol);
        ++appended;
    }
    if (skipped > 0)
        rt::MessageDlg(zubResourceString(QStringLiteral("duplicateSymbolFormat"))
                           .replace(QLatin1String("%s"), duplicates.mid(1)),
                       rt::mtWarning, rt::TMsgDlgButtons(rt::mbOK));
    return appended;
}

void TKX2MarketPriceFrm::addSingle(TPriceTreeNode* node, TmultiPriceFr* frame, int tab) {
    const QString symbol = node->Text.trimmed();
    bool held = false;
    for (int i = 0; i < frame->getCount() && !held; ++i)
        held = frame->getSymbol(i) == symbol;
    if (held)
        rt::MessageDlg(zubResourceString(QStringLiteral("duplicateSymbolFormat"))
                           .replace(QLatin1String("%s"), symbol),
                       rt::mtWarning, rt::TMsgDlgButtons(rt::mbYes));
    else
        appendSymbol(frame, symbol);
    // Runs even when the symbol was held already, so dropping a single symbol always turns the tab
    // into one that saves its own symbols.
    markExplicit(tab);
}

TDropInfoData* TKX2MarketPriceFrm::groupData(const QString& key, bool create) {
    // The hash list holds plain pointers while m_dropRecords owns the records, so a record must
    // not be removed from one without the other. Without create an unknown key gives null.
    auto* data = static_cast<TDropInfoData*>(m_dropped->GetItem(key));
    if (!data && create) {
        m_dropRecords.push_back(std::make_unique<TDropInfoData>());
        data = m_dropRecords.back().get();
        data->GroupKey = key;
        m_dropped->AddItem(key, data);
    }
    return data;
}

void TKX2MarketPriceFrm::rememberGroup(const QString& key, int tab) {
    // An explicit tab saves its symbols itself, so a remembered group would be of no use to it. An
    // empty key stands for a node that cannot be restored as a group.
    if (key.isEmpty() || isExplicit(tab))
        return;
    TDropInfoData* data = groupData(key, true);
    const QString index = QString::number(tab);
    if (!data->TabList.contains(index))
        data->TabList << index;
}

void TKX2MarketPriceFrm::LanguageChanged() {
    if (TreeView)
        TreeView->LanguageChanged();
}

// Turns a tree node into the text under which its group is remembered: the group name, "/" and a
// digit for the kind. The futures node below "HHI(HANG SENG CHINA ENT INDEX)" gives "HHI/1".
// restoreGroups and fillFromList depend on the same digits, so a new kind must be added in all
// three places.
QString TKX2MarketPriceFrm::GroupKeyOf(const TPriceTreeNode* node) {
    if (!node || node->Level() == 0)
        return {};
    const QString name = groupName(node);
    if (node->Level() == 1) {
        switch (node->Kind) {
        case TPriceTreeNode::kUnderlying:
            return name + QStringLiteral("/0");
        case TPriceTreeNode::kFutures:
            return name + QStringLiteral("/1");
        case TPriceTreeNode::kFuturesSpread:
            return name + QStringLiteral("/2");
        case TPriceTreeNode::kOptionsSpread:
            return name + QStringLiteral("/4");
        case TPriceTreeNode::kOptions:
            // The options node holds series and not symbols, and DropNode refuses it as well, so
            // it has no key.
            return {};
        default:
            return name;
        }
    }
    if (node->Level() == 3) {
        if (node->Kind == TPriceTreeNode::kCall || node->Kind == TPriceTreeNode::kPut)
            return optionKey(name, node->Parent()->Text.trimmed(), node->Text);
        return name;
    }
    return {};
}

void TKX2MarketPriceFrm::DropSelectedNode() {
    DropNode(TreeView ? TreeView->Selected() : nullptr);
}

void TKX2MarketPriceFrm::DropNode(TPriceTreeNode* node) {
    const int tab = ActiveTab();
    TmultiPriceFr* frame = Frame(tab);
    if (!node || node->Level() == 0 || !frame)
        return;
    // In this branch a node with empty Data is treated as a symbol, and one with Data whose first
    // child has none as a group of symbols. Such groups get no key, so the tab is marked explicit
    // to have its symbols saved one by one, but not if nothing was added.
    if (TreeView->GetIsCATExch()) {
        if (!node->Data.isEmpty() && node->HasChildren() && node->Child(0)->Data.isEmpty()) {
            if (collectChildren(node, frame) > 0)
                markExplicit(tab);
        } else if (node->Data.isEmpty()) {
            addSingle(node, frame, tab);
        }
        return;
    }
    const auto underOptions = [](const TPriceTreeNode* n) {
        return n->Parent() && n->Parent()->Kind == TPriceTreeNode::kOptions;
    };
    // The level decides what a node stands for. Level 1 is a whole group, level 2 a single symbol
    // unless it lies under options, where it is a series and is ignored, level 3 a group again,
    // and anything deeper a single symbol.
    switch (node->Level()) {
    case 1:
        if (node->Kind == TPriceTreeNode::kOptions)
            return;
        collectChildren(node, frame);
        rememberGroup(GroupKeyOf(node), tab);
        return;
    case 2:
        if (!underOptions(node))
            addSingle(node, frame, tab);
        return;
    case 3:
        collectChildren(node, frame);
        rememberGroup(GroupKeyOf(node), tab);
        return;
    default:
        addSingle(node, frame, tab);
        return;
    }
}

QStringList TKX2MarketPriceFrm::DroppedGroupKeys() const {
    QStringList keys;
    for (int i = 0; i < m_dropped->Count(); ++i)
        keys << static_cast<TDropInfoData*>(m_dropped->GetByIndex(i))->GroupKey;
    return keys;
}

QStringList TKX2MarketPriceFrm::TabsOfGroup(const QString& key) const {
    auto* data = static_cast<TDropInfoData*>(m_dropped->GetItem(key));
    return data ? data->TabList : QStringList();
}

// ---------------------------------------------------------------------------------------
// Layout

QByteArray TKX2MarketPriceFrm::GetLayoutData() {
    // A view without frames gives back the bytes it was last handed, so passing a layout through
    // it loses nothing.
    if (m_frames.isEmpty())
        return LayoutData;
    rt::TStringList pairs;
    for (int i = 0; i < TabCount; ++i) {
        TmultiPriceFr* frame = m_frames[i];
        rt::TStringList tab;
        QString caption = PageControl1->tabText(i);
        if (frame->inHeaderEditMode()) {
            const int cut = caption.indexOf(u'(');
            if (cut >= 0)
                caption = caption.left(cut);
            PageControl1->setTabText(i, caption);
        }
        tab.Add(QStringLiteral("TabMultiQuoteName=") + caption);
        // Symbols are stored for explicit tabs alone; the content of the others comes back through
        // the groups saved further down.
        if (isExplicit(i))
            tab.Add(QStringLiteral("Symbol=") + frame->getCommaSymbols());
        tab.Add(QStringLiteral("Font=") + GetFontString(frame->getTextFont()));
        tab.Add(QStringLiteral("TitleFont=") + GetFontString(frame->getFixedFont()));
        if (TcolList* set = frame->getColList())
            tab.Add(QStringLiteral("ColList=") + set->WriteObjectsToString());
        tab.Add(QStringLiteral("FormData=") + frame->getFormData());
        // The tab's comma text becomes the value of one pair inside the outer comma text, so it is
        // quoted a second time. SetLayoutData undoes this by parsing first the whole text and then
        // the text of each tab.
        pairs.Add(QStringLiteral("TabMultiQuote%1=").arg(i) + tab.CommaText());
    }
    // The value runs against the name: "0" is written while the tree is shown and "1" while it is
    // hidden. SetLayoutData reads it the same way, so both sides have to change together.
    pairs.Add(QStringLiteral("IsTreeViewVisible=") + (TreeShown() ? u'0' : u'1'));
    pairs.Add(QStringLiteral("ShowHideEnterOrderBtn=") +
              QString::number(m_orderBtn && m_orderBtn->Status == 1 ? 1 : 0));
    if (m_impliedSetting != -1)
        pairs.Add(QStringLiteral("SwitchImpliedPriceBtn=") +
                  QString::number(m_impliedBtn ? m_impliedBtn->Status : m_impliedSetting));
    if (!m_explicitTabs.isEmpty())
        pairs.Add(QStringLiteral("IgnoreDropTab=") + rt::joinCommaText(m_explicitTabs));
    if (m_dropped->Count() > 0) {
        QList<const TDropInfoData*> groups;
        for (int i = 0; i < m_dropped->Count(); ++i)
            groups << static_cast<const TDropInfoData*>(m_dropped->GetByIndex(i));
        pairs.Add(QStringLiteral("DrapInfoData=") + WriteDropInfo(groups));
    }
    LayoutData = GetBytes(pairs.CommaText());
    return LayoutData;
}

void TKX2MarketPriceFrm::SetLayoutData(const QByteArray& data) {
    LayoutData = data;
    if (m_frames.isEmpty())
        return;
    rt::TStringList pairs;
    pairs.SetCommaText(GetString(data));
    const auto value = [&](const QString& key) { return pairs.Values(key); };
    // Read before the loop over the tabs, because isExplicit decides there whether a tab's saved
    // symbols are loaded.
    if (const QString tabs = value(QStringLiteral("IgnoreDropTab")); !tabs.isEmpty())
        m_explicitTabs = rt::splitCommaText(tabs);
    for (int i = 0; i < TabCount; ++i) {
        const QString text = value(QStringLiteral("TabMultiQuote%1").arg(i));
        // A tab without an entry keeps its present caption, columns and fonts.
        if (text.isEmpty())
            continue;
        TmultiPriceFr* frame = m_frames[i];
        rt::TStringList tab;
        tab.SetCommaText(text);
        if (const QString name = tab.Values(QStringLiteral("TabMultiQuoteName")); !name.isEmpty())
            PageControl1->setTabText(i, name);
        if (const QString set = tab.Values(QStringLiteral("ColList")); !set.isEmpty()) {
            auto columns = std::make_unique<TcolList>();
            columns->ReadObjectsFromString(set);
            // Set ahead of loadColList, so the flag is already in place when the frame takes over
            // the restored columns.
            frame->LoadColWidth = true;
            m_columnSets.push_back(std::move(columns));
            frame->loadColList(m_columnSets.back().get());
        }
        if (const QString form = tab.Values(QStringLiteral("FormData")); !form.isEmpty())
            frame->setFormData(form);
        if (const QString font = tab.Values(QStringLiteral("Font")); !font.isEmpty())
            frame->setTextFont(GetFontFromString(font));
        if (const QString font = tab.Values(QStringLiteral("TitleFont")); !font.isEmpty())
            frame->setFixedFont(GetFontFromString(font));
        if (isExplicit(i))
            if (const QString symbols = tab.Values(QStringLiteral("Symbol")); !symbols.isEmpty())
                frame->setCommaSymbols(symbols);
        // Colours come last for the tab, after the columns, form data and fonts have been loaded.
        applyFrameColours(frame, pref("Color"));
    }
    // Makes the buttons if need be and puts them in their start states, so it has to precede the
    // restored states below.
    GetZubButton();
    const bool hideTree = value(QStringLiteral("IsTreeViewVisible")) == QLatin1String("1");
    if (m_treeBtn) {
        // Sets the opposite of the wanted state, because the click handler flips it. To hide the
        // tree Status is set to 0, the handler makes it 1, and the pane, splitter handle and hint
        // all follow.
        m_treeBtn->Status = hideTree ? 0 : 1;
        handleZubBtnClick(m_treeBtn);
    } else {
        pnlPriceTreeView->setVisible(!hideTree);
    }
    if (m_orderBtn)
        m_orderBtn->Status = value(QStringLiteral("ShowHideEnterOrderBtn")) == QLatin1String("1");
    if (m_impliedSetting != -1 && m_impliedBtn)
        if (const QString state = value(QStringLiteral("SwitchImpliedPriceBtn")); !state.isEmpty()) {
            bool ok = false;
            const int n = state.toInt(&ok);
            // Text that is not a number counts as off; a missing key never gets here and keeps the
            // start state.
            m_impliedBtn->Status = ok ? n : 0;
            applyImplied();
        }
    if (const QString dropped = value(QStringLiteral("DrapInfoData")); !dropped.isEmpty())
        for (const TDropInfoData& read : ReadDropInfo(dropped))
            groupData(read.GroupKey, true)->TabList = read.TabList;
    // Comes last because it needs the explicit marks, the groups and the symbols already loaded
    // into the frames, with which it avoids duplicates.
    restoreGroups();
}

QString TKX2MarketPriceFrm::WriteDropInfo(const QList<const TDropInfoData*>& groups) {
    QStringList entries;
    // The group "HHI/1" on the first and third tab becomes "HHI/1/0,2". Joining the entries quotes
    // this one because of its comma, so it stays a single entry when it is read back.
    for (const TDropInfoData* data : groups)
        entries << data->GroupKey + u'/' + rt::joinCommaText(data->TabList);
    return rt::joinCommaText(entries);
}

QList<TDropInfoData> TKX2MarketPriceFrm::ReadDropInfo(const QString& text, int* skipped) {
    QList<TDropInfoData> groups;
    int left = 0;
    for (const QString& entry : rt::splitCommaText(text)) {
        // Each entry: the group key, "/" and the comma text of its tabs.
        const int cut = entry.lastIndexOf(u'/');
        const QString key = cut > 0 ? entry.left(cut) : QString();
        TDropInfoData read;
        read.GroupKey = key;
        bool bad = key.section(u'/', 0, 0).trimmed().isEmpty();
        for (const QString& t : rt::splitCommaText(cut > 0 ? entry.mid(cut + 1) : QString())) {
            bool ok = false;
            const int n = t.trimmed().toInt(&ok);
            // A tab named twice is taken once and is no error. In "HHI/1/0,12" the 12 is refused
            // and the entry is warned about, but the group is still returned with tab 0.
            if (ok && n >= 0 && n < TabCount && !read.TabList.contains(QString::number(n)))
                read.TabList << QString::number(n);
            else if (!ok || n < 0 || n >= TabCount)
                bad = true;
        }
        // A saved file may have been edited by hand: what names no group or no tab of the
        // ten is left out, once said.
        bad = bad || read.TabList.isEmpty();
        if (bad) {
            ++left;
            zubLogMsg(QStringLiteral("Market Monitor: layout group entry \"%1\" names no group "
                                     "or a tab outside 1 to 10; left out")
                          .arg(entry),
                      zubLogWarning);
        }
        // An entry is dropped entirely when it has no group name or when no usable tab is left.
        if (key.section(u'/', 0, 0).trimmed().isEmpty() || read.TabList.isEmpty())
            continue;
        groups << read;
    }
    // Counts every entry that was warned about, including those returned with their remaining
    // tabs.
    if (skipped)
        *skipped = left;
    return groups;
}

bool TKX2MarketPriceFrm::OptionSeriesOf(const QString& group, const QString& member,
                                        QString& series, QString& side) {
    bool call = false;
    quint16 year = 0, month = 0;
    double strike = 0;
    QString suffix;
    ProcessGetOptionSymbol(group, member, call, year, month, strike, suffix);
    // The year starts at 0 and stays there if the symbol was not read as an option, so 0 means
    // failure. The two output texts are then left untouched.
    if (year == 0)
        return false;
    series = TPriceTreeFrm::OptionSeriesKey(year, month, suffix);
    side = call ? QStringLiteral("Call") : QStringLiteral("Put");
    return true;
}

// Asks for the symbol lists behind the remembered groups. Lists that are complete fill the tabs at
// once; the others do so from a callback, possibly long after the layout was loaded.
void TKX2MarketPriceFrm::restoreGroups() {
    TsubMgr* mgr = TsubMgr::last();
    QStringList names;
    for (const QString& key : DroppedGroupKeys()) {
        const QStringList parts = key.split(u'/');
        const QString name = parts.value(0);
        const QString kind = parts.value(1);
        if (name.isEmpty() || kind == QLatin1String("0"))
            continue;
        // Option series and option spreads come from the list with the star, futures and their
        // spreads from the plain one. "HHI/1" and "HHI/2" thus share one request for "HHI", while
        // "HHI/4" asks for "HHI*".
        const QString request =
            (kind == QLatin1String("3") || kind == QLatin1String("4")) ? name + u'*' : name;
        if (!names.contains(request))
            names << request;
    }
    if (!mgr)
        return;
    for (const QString& name : std::as_const(names)) {
        TsubList* list = mgr->listOf(name, true);
        if (!list)
            continue;
        if (list->state == 1) {
            fillFromList(list);
            continue;
        }
        // The destructor goes through these names to take back callbacks that have not fired yet.
        if (!m_requested.contains(name))
            m_requested << name;
        // The callback keeps a weak reference to the flag that the destructor sets to false, so a
        // call arriving after the view is gone returns before touching any member.
        std::weak_ptr<bool> alive = m_alive;
        list->AddOnComplete("TKX2MarketPriceFrm.fill", this, [this, alive, list](void*) {
            if (alive.expired() || !*alive.lock())
                return;
            list->DeleteOnComplete("TKX2MarketPriceFrm.fill", this);
            m_requested.removeAll(list->listName);
            fillFromList(list);
        });
    }
}

// Sorts the members of an arrived list into the remembered groups by working out the key that each
// would have, then adds them to the tabs of that group. Members whose group was never dropped are
// passed over.
void TKX2MarketPriceFrm::fillFromList(TsubList* list) {
    const QString listName = list->listName;
    const bool wildcard = listName.contains(u'*');
    const QString name = wildcard ? listName.left(listName.indexOf(u'*')) : listName;
    for (int i = 0; i < list->Count(); ++i) {
        const QString member = list->Strings(i).trimmed();
        if (member.isEmpty())
            continue;
        QString key;
        if (!wildcard) {
            // A slash inside the member marks a spread. The plain list therefore gives kinds 2 and
            // 1, and the list with the star gives 4 for spreads and 3 with series and side for
            // single options.
            key = name + (member.contains(u'/') ? QStringLiteral("/2") : QStringLiteral("/1"));
        } else if (member.contains(u'/')) {
            key = name + QStringLiteral("/4");
        } else {
            QString series, side;
            if (!OptionSeriesOf(name, member, series, side))
                continue;
            key = optionKey(name, series, side);
        }
        auto* data = static_cast<TDropInfoData*>(m_dropped->GetItem(key));
        if (!data)
            continue;
        for (const QString& entry : std::as_const(data->TabList)) {
            bool ok = false;
            const int tab = entry.toInt(&ok);
            // The explicit mark is checked again here because the user may have typed a symbol
            // into the tab while the list was on its way.
            if (!ok || tab < 0 || tab >= TabCount || isExplicit(tab))
                continue;
            TmultiPriceFr* frame = m_frames[tab];
            // Symbols already present are skipped without a warning, since a group can be filled
            // again when a layout is reloaded.
            bool held = false;
            for (int r = 0; r < frame->getCount() && !held; ++r)
                held = frame->getSymbol(r) == member;
            if (!held)
                frame->setSymbol(appendIndex(frame), member);
        }
    }
}

// ---------------------------------------------------------------------------------------
// Colours and fonts

void TKX2MarketPriceFrm::applyFrameColours(TmultiPriceFr* frame, const QString& scheme) {
    TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    // A colour counts as set when the scheme has a name and its entry is not empty; otherwise the
    // view's general colour stays.
    const auto has = [&](const char* key) {
        return !scheme.isEmpty() && !store.GetStrValue(scheme, QLatin1String(key)).isEmpty();
    };
    const auto colour = [&](const char* key) { return store.GetColorValue(scheme, QLatin1String(key)); };
    MarketSchemeColours::colourQuoteList(frame, scheme, *this, false);
    rt::TStringGrid* grid = frame->MultiPricing;
    // Row 0 is the title row. The general colours are set first and the scheme's own values after
    // them, so reversing the order would hide the scheme's choices.
    grid->setRowFontColor(0, TitleFontColor);
    grid->setRowColor(0, TitleBackColor);
    grid->setColor(GridBackColor);
    if (has("SDataColor")) {
        grid->setFontColor(colour("SDataColor"));
        frame->SetBidSizeColumnColor(colour("SDataColor"));
        frame->SetAskSizeColumnColor(colour("SDataColor"));
    }
    if (has("SPrimaryColor"))
        frame->setAlternateColor(colour("SPrimaryColor"));
    if (has("SSecondaryColor"))
        frame->setSecondaryColor(colour("SSecondaryColor"));
    if (has("STitleFontColor"))
        grid->setRowFontColor(0, colour("STitleFontColor"));
    if (has("STitleBackColor"))
        grid->setRowColor(0, colour("STitleBackColor"));
    if (has("SGridBackColor"))
        grid->setColor(colour("SGridBackColor"));
    applyGridLines(grid, scheme);
    frame->ForceRefreshAll();
}

void TKX2MarketPriceFrm::updateColor() {
    // Runs first so that members such as BackColor and TitleFontColor hold current values; they
    // are the fallbacks for everything below.
    InitializeColor();
    const QString scheme = pref("Color");
    TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    const auto colourOr = [&](const char* key, rt::TColor def) {
        return scheme.isEmpty() ? def : store.GetColorValueDef(scheme, QLatin1String(key), def);
    };
    m_splitterColor = colourOr("SplitterColor", BackColor);
    for (TmultiPriceFr* frame : std::as_const(m_frames))
        applyFrameColours(frame, scheme);
    applyBackColor(this, BackColor);
    applyBackColor(Splitter1, m_splitterColor);
    TreeView->updateColor();
    const rt::TColor tabBack = colourOr("STabBackColor", BackColor);
    applyBackColor(pnlPriceTreeView, tabBack);
    applyBackColor(pnlProductInfo, tabBack);
    m_activeTabColor = colourOr("ScoActiveTabColor", coActiveTabColor);
    m_tabColor = colourOr("ScoTabColor", coTabColor);
    m_tabTextColor = colourOr("StabTitleFontColor", TitleFontColor);
    PageControl1->tabBar()->update();
    pnl_showHideTree->update();
}

void TKX2MarketPriceFrm::updateFont() {
    InitializeFont();
    TreeView->updateFont();
    TreeView->tvPriceTree->setFont(DataFont);
    for (TmultiPriceFr* frame : std::as_const(m_frames)) {
        frame->setFixedFont(TitleFont);
        frame->setTextFont(DataFont);
    }
    // Closes the font change with a pass over the colours, which also refreshes the frames and
    // repaints the tab bar, whose captions are drawn in TitleFont.
    updateColor();
}
