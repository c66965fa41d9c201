/*
 * Shows the price ladder of one contract and narrows the choice down to it step by step. SetExch
 * asks for a series list, its completion calls setSeries, that asks for a symbol list, and its
 * completion fills the month and symbol boxes and ends in setSymbol. Since lists and items can
 * arrive after they are asked for, a wanted choice waits in PendUnderlyer, PendMonth or
 * PendSymbol. Layouts, open parameters, the input dialog and linked views feed this same chain.
 * Listeners on lists and items must be dropped before their slot is reused and before the view
 * goes.
 */
#include "Kx2PriceDepth.h"
#include "NotLiveMark.h"

#include "FennickSet.h"
#include "FormChild.h"
#include "GlobalSelection.h"
#include "InputProductIdForm.h"
#include "Kx2EventMgr.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2OrderUtils.h"
#include "Kx2Utils.h"
#include "MarketDepthSupport.h"
#include "MarketLinks.h"
#include "MarketSchemeColours.h"
#include "MarketViewSupport.h"
#include "UserConfigMgr.h"
#include "ZubButton.h"
#include "priceDepthFr.h"
#include "rtSysUtils.h"
#include "rtStringGrid.h"
#include "rtStringList.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubLog.h"
#include "zubOrder.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace {

struct RegisterPriceDepth {
    RegisterPriceDepth() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            4, [] { return static_cast<TFrameKx2Base*>(new TKx2PriceDepthFrm); });
    }
} registerPriceDepth;

// One key for each kind of list request. The key given to awaitList must be given to dropList as
// well, so that a request is withdrawn under the name it was made with.
const QByteArray kSeriesDone("PriceDepth.series");
const QByteArray kSymbolsDone("PriceDepth.symbols");
const QByteArray kHsiDone("PriceDepth.hsi");
const QString kMonthSeparator = QStringLiteral("-");
const QString kSpreadMarker = QStringLiteral("/");

// State 0 means that no answer has come yet. Any other state counts as answered, including those
// that setPendSymbol treats as a refusal.
bool answered(const TsubItem* item) {
    return item && item->state != 0;
}

}  // namespace

TKx2PriceDepthFrm::TKx2PriceDepthFrm(QWidget* owner) : TFrameKx2Base(owner) {
    // Its prices and book are the price server's: marked while that link is down.
    TNotLiveMark::Overlay(this);
    setObjectName(QStringLiteral("Kx2PriceDepthFrm"));
}

// Takes down everything that could still call this object. Hub subscriptions go first, then the
// button handlers that capture the view, then the list requests, and last the item listeners,
// which are bound to its member functions.
TKx2PriceDepthFrm::~TKx2PriceDepthFrm() {
    m_handles.clear();
    for (TZubButton* b : {m_showHideBtn, m_linkBtn, m_inputBtn, m_verticalBtn, m_popUpBtn,
                          m_fiveBtn, m_tenBtn})
        if (b)
            b->OnClick = nullptr;
    MarketDepthSupport::dropList(m_marketList, this, kSeriesDone);
    MarketDepthSupport::dropList(m_seriesList, this, kSymbolsDone);
    MarketDepthSupport::dropList(m_hsiList, this, kHsiDone);
    MarketDepthSupport::dropAllLists(this);
    dropItem(m_awaited, &TKx2PriceDepthFrm::onReceiveSymbol);
    dropItem(m_uiItem, &TKx2PriceDepthFrm::onUpdateUI);
    dropItem(m_staticItem, &TKx2PriceDepthFrm::onSubscribeSymbol);
}

int TKx2PriceDepthFrm::GetFrameGroupIndex() const {
    return MarketViewSupport::newCategoryStyle() ? 2 : 1;
}

int TKx2PriceDepthFrm::GetFrameMenuItemIndex() const {
    return MarketViewSupport::newCategoryStyle() ? 11 : 5;
}

QString TKx2PriceDepthFrm::GetMenuCaption() const {
    return MarketViewSupport::caption("Price Depth");
}

// With SubEntitlement set the view asks for the PriceDepth right, otherwise for the shared
// HKFEPrice right.
QString TKx2PriceDepthFrm::GetRequireEntitlement() const {
    return TUserConfigMgr::GetInstance().GetBooleanValue("CLIENT APP", "SubEntitlement")
               ? QStringLiteral("PriceDepth")
               : QStringLiteral("HKFEPrice");
}

bool TKx2PriceDepthFrm::GetIsVisible() const {
    return MarketViewSupport::entitled(GetRequireEntitlement());
}

// InitializeFrame applies font and colours itself, so the new view is complete when it is
// returned; nothing is copied from the prototype.
TFrameKx2Base* TKx2PriceDepthFrm::Clone() {
    // The prototype stays a bare registration; only opened views hold a frame.
    auto* view = new TKx2PriceDepthFrm();
    view->InitializeFrame();
    return view;
}

// Builds the widgets first, then subscribes to the hub, sets the frame's options, lays out the
// boxes for the checked type and finally starts loading lists. The loading calls fill the boxes
// and set symbols on the frame, so both must exist before them.
void TKx2PriceDepthFrm::InitializeFrame() {
    TUserConfigMgr& config = TUserConfigMgr::GetInstance();
    const auto label = [](const char* name, const char* text, QWidget* parent, int left) {
        auto* l = new QLabel(MarketViewSupport::caption(text), parent);
        l->setObjectName(QLatin1String(name));
        l->move(left, 4);
        l->adjustSize();
        return l;
    };
    const auto box = [](const char* name, QWidget* parent, int left, bool editable) {
        auto* b = new Fennick::TColorCombobox(parent);
        b->setObjectName(QLatin1String(name));
        b->setEditable(editable);
        // Without NoInsert, Enter would add typed text to the list. The month and symbol handlers
        // accept a text when findText knows it, so that would let unlisted text through.
        if (editable)
            b->setInsertPolicy(QComboBox::NoInsert);
        b->setGeometry(left, 1, 92, 22);
        return b;
    };
    InputPanel = new QWidget(this);
    InputPanel->setObjectName(QStringLiteral("InputPanel"));
    InputPanel->setFixedHeight(25);
    MarketPanel = new QWidget(InputPanel);
    MarketPanel->setObjectName(QStringLiteral("MarketPanel"));
    // The exchange half has a fixed width and the symbol half takes the rest. When the exchange
    // half is hidden the layout gives its room to the symbol half.
    MarketPanel->setFixedWidth(381);
    SymbolPanel = new QWidget(InputPanel);
    SymbolPanel->setObjectName(QStringLiteral("SymbolPanel"));
    auto* inputRow = new QHBoxLayout(InputPanel);
    inputRow->setContentsMargins(0, 0, 0, 0);
    inputRow->setSpacing(0);
    inputRow->addWidget(MarketPanel);
    inputRow->addWidget(SymbolPanel, 1);

    lbMarket = label("lbMarket", "Exch", MarketPanel, 5);
    cmbMarket = box("cmbMarket", MarketPanel, 37, false);
    lbSeries = label("lbSeries", "Series", MarketPanel, 134);
    cmbSeries = box("cmbSeries", MarketPanel, 168, false);
    crbFuture = new Fennick::TColorRadioButton(MarketPanel);
    crbFuture->setObjectName(QStringLiteral("crbFuture"));
    crbFuture->setText(MarketViewSupport::caption("Futures"));
    crbFuture->move(262, 4);
    crbFuture->adjustSize();
    crbOption = new Fennick::TColorRadioButton(MarketPanel);
    crbOption->setObjectName(QStringLiteral("crbOption"));
    crbOption->setText(MarketViewSupport::caption("Options"));
    // Placed by the measured width of the Futures button, so a longer translated caption pushes
    // this one along instead of running under it.
    crbOption->move(crbFuture->x() + crbFuture->width(), 4);
    crbOption->adjustSize();
    lbMonth = label("lbMonth", "Month", SymbolPanel, 5);
    cmbMonth = box("cmbMonth", SymbolPanel, 41, true);
    lbSymbol = label("lbSymbol", "Symbol", SymbolPanel, 139);
    cmbSymbol = box("cmbSymbol", SymbolPanel, 179, true);

    auto* panel2 = new QWidget(this);
    panel2->setObjectName(QStringLiteral("Panel2"));
    m_frame = new TpriceDepthFr(panel2);
    auto* fill = new QVBoxLayout(panel2);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(m_frame);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(InputPanel);
    layout->addWidget(panel2, 1);
    // A larger price font fits the columns to their texts; the window grows by what the
    // frame lacks rather than cutting the outer levels off.
    m_frame->OnWidthRequest = [this](int width) {
        // A docked window keeps the width of its dock site, a maximised or full-screen one
        // the screen's.
        auto* host = qobject_cast<TFormChild*>(parentWidget());
        // False tells the frame that its width was not granted; this also covers a view without a
        // host form or without a resize callback.
        if (!host || host->IsDocked() || !OnResizeRequest)
            return false;
        const QWidget* outer = host->OuterWindow();
        if (outer && (outer->isMaximized() || outer->isFullScreen()))
            return false;
        // Keeps the difference between host and frame. For a host 500 wide, a frame 480 wide and a
        // request for 530, the host is asked to become 500 + 530 - 480 = 550.
        OnResizeRequest(this, QRect(0, 0, host->width() + width - m_frame->width(), 0));
        return true;
    };

    // Activated is sent for a user's choice and not for an index set in code, so the chain can
    // select entries without setting off these handlers.
    connect(cmbMarket, &QComboBox::activated, this, [this](int) { cmbMarketChange(); });
    connect(cmbSeries, &QComboBox::activated, this, [this](int) { cmbSeriesChange(); });
    connect(cmbMonth, &QComboBox::activated, this, [this](int) { cmbMonthChange(); });
    connect(cmbSymbol, &QComboBox::activated, this, [this](int) { cmbSymbolChange(); });
    // Enter in the symbol box shows a listed symbol; text holding a separator never goes on.
    connect(cmbSymbol->lineEdit(), &QLineEdit::returnPressed, this, [this] { cmbSymbolChange(); });
    connect(crbFuture, &QRadioButton::clicked, this, [this] { cmbSeriesChange(); });
    connect(crbOption, &QRadioButton::clicked, this, [this] { cmbSeriesChange(); });

    TKx2EventMgr* hub = TKx2EventMgr::GetInstance();
    // Keeps each handle in m_handles, which the destructor clears first. The second event argument
    // is dropped because none of the callbacks here needs it.
    const auto listen = [this, hub](const QString& channel, std::function<void(TObjectRef)> on) {
        m_handles.push_back(hub->ListenChannel(
            channel, [on = std::move(on)](TObjectRef event, TObjectRef) { on(event); }, this));
    };
    listen(kx2cid::DATAPRECISION, [this](TObjectRef) { updateDataPrecision(); });
    listen(kx2cid::SHOWORDER, [this](TObjectRef e) { ShowOrderEntry(e); });
    listen(kx2cid::LIBCOPYSYMBOL, [this](TObjectRef e) { UpdateSymbol(e); });

    m_frame->SetDoubleClickCopy(config.GetBooleanValue("Preference", "CopyPriceTessaline"));
    // The ticker shows unless the setting begins with N or n, so an empty value leaves it on. The
    // queue information below works the other way round and needs a Y.
    m_frame->SetTickerVisible(!config.GetStrValue("CLIENT APP", "ShowTickerInPriceDepth")
                                   .startsWith(u'N', Qt::CaseInsensitive));
    m_frame->IniPrecision = config.GetIntValue("Preference", "QuotedPricePrecision", -1);
    m_frame->OnGetPrecisionBySpread = MarketDepthSupport::ladderDecimals;
    m_frame->PriceDenominator = config.GetIntValue("Preference", "BondPriceDenominator", -1);
    m_frame->ShowQueueInfo =
        config.GetStrValue("CLIENT APP", "SetShowQueueInfo").startsWith(u'Y', Qt::CaseInsensitive);

    (crbOption->isChecked() ? crbOption : crbFuture)->setChecked(true);
    // Places the month and symbol boxes for the checked type. The series box is still empty, so
    // setSeries stops before it asks for a list.
    cmbSeriesChange();

    QStringList exchanges = MarketDepthSupport::exchanges();
    // When no exchanges are listed yet, the gathered ones stand in and the view listens for the
    // list to arrive later. With a list at hand there is no subscription.
    if (exchanges.isEmpty()) {
        exchanges = MarketDepthSupport::gatheredExchanges();
        listen(kx2cid::EXCHANGELISTUPDATE, [this](TObjectRef e) {
            if (const auto* codes = e.as<QStringList>())
                UpdateExchList(*codes);
        });
    }
    SetExchangeList(exchanges);
    // With no exchange at all the view falls back to the HSI list and fills the symbol box
    // straight from it. SetExchangeList must come first, because SetSymbolList acts only while the
    // exchange panel is hidden.
    if (exchanges.isEmpty()) {
        m_hsiList = MarketDepthSupport::awaitList(
            QStringLiteral("HSI"), this, kHsiDone,
            [this](TsubList* list) { processGetSymbolComplete(list); },
            QStringLiteral("Price Depth Form>AddOnComplete for get exch info."));
        SetSymbolList(m_hsiList);
    }
    IsNormalShow = true;
    listen(kx2cid::FONTUPDATE, [this](TObjectRef) { updateFont(); });
    listen(kx2cid::COLORUPDATE, [this](TObjectRef) { updateColor(); });
    listen(kx2cid::COPYPRICEDOUBLECLICK, [this](TObjectRef) {
        m_frame->SetDoubleClickCopy(
            TUserConfigMgr::GetInstance().GetBooleanValue("Preference", "CopyPriceTessaline"));
    });
    listen(kx2cid::MKTDATACOLORSTYLECHANGE, [this](TObjectRef) {
        m_frame->SetColorStyle(
            TUserConfigMgr::GetInstance().GetIntValue("Preference", "MktDataColorStyle", 0));
    });
    // Done once by hand, since the subscriptions above report later changes and not the present
    // settings.
    updateFont();
    updateColor();
    m_frame->SetColorStyle(config.GetIntValue("Preference", "MktDataColorStyle", 0));
}

// ---- exchange choices --------------------------------------------------------------------

void TKx2PriceDepthFrm::SetExchangeList(const QStringList& list) {
    // An empty list hides the exchange controls and starts no request.
    if (list.isEmpty()) {
        resetUI(false);
        return;
    }
    cmbMarket->clear();
    cmbMarket->addItems(list);
    resetUI(true);
    cmbMarket->setCurrentIndex(0);
    SetExch(cmbMarket->currentText());
}

// Hiding the exchange row moves the symbol label and box to x 0 and 52. Showing it does not move
// them back; cmbSeriesChange places them for the checked type.
void TKx2PriceDepthFrm::resetUI(bool visible) {
    MarketPanel->setVisible(visible);
    for (QWidget* w : std::initializer_list<QWidget*>{cmbMarket, cmbSeries, lbMarket, lbSeries})
        w->setVisible(visible);
    if (!visible) {
        lbSymbol->move(0, lbSymbol->y());
        cmbSymbol->move(52, cmbSymbol->y());
    }
}

void TKx2PriceDepthFrm::SetSymbolList(TsubList* list) {
    // Tests isHidden rather than isVisible: the panel's own flag is already right before the
    // window first appears, when isVisible would still be false.
    if (!MarketPanel->isHidden() || !list)
        return;
    cmbSymbol->clear();
    cmbSymbol->addItems(MarketDepthSupport::members(list, false));
    if (cmbSymbol->count() > 0) {
        cmbSymbol->setCurrentIndex(0);
        setSymbol(cmbSymbol->currentText());
    }
}

// Completion of the fallback list. The first usable answer selects the first symbol, and
// m_symbolsInit keeps a later one from doing so again. Then a waiting PendSymbol takes over, so it
// wins over that default. A list in any state but 1 is ignored and its request stays in place.
void TKx2PriceDepthFrm::processGetSymbolComplete(TsubList* list) {
    if (!list || list->state != 1)
        return;
    cmbSymbol->clear();
    cmbSymbol->addItems(MarketDepthSupport::members(list, true));
    if (!m_symbolsInit && cmbSymbol->count() > 0) {
        cmbSymbol->setCurrentIndex(0);
        setSymbol(cmbSymbol->currentText());
        m_symbolsInit = true;
    }
    if (!PendSymbol.isEmpty()) {
        if (MarketDepthSupport::selectText(cmbSymbol, PendSymbol))
            setSymbol(PendSymbol);
        else
            setPendSymbol(PendSymbol);
    }
    MarketDepthSupport::dropList(m_hsiList, this, kHsiDone);
}

void TKx2PriceDepthFrm::UpdateExchList(const QStringList& list) {
    if (!list.isEmpty())
        SetExchangeList(list);
    MarketDepthSupport::selectText(cmbMarket, CurrentMarket);
}

// ---- the cascade -------------------------------------------------------------------------

void TKx2PriceDepthFrm::SetExch(const QString& exchange) {
    if (!TsubMgr::last())
        return;
    // The former request is withdrawn before CurrentMarket changes. An answer for the old exchange
    // would otherwise refill the series box; processGetSeriesComplete also compares the list's
    // name for the same reason.
    MarketDepthSupport::dropList(m_marketList, this, kSeriesDone);
    CurrentMarket = exchange;
    // The futures exchange lists its series in the order its traders know them.
    m_seriesSorted = exchange != QLatin1String("HKFE");
    // The month box belongs to options, so it is emptied here just for them.
    if (GetTypeIndex() == 1)
        cmbMonth->clear();
    cmbSymbol->clear();
    cmbSeries->clear();
    setWindowTitle(GetMenuCaption());
    if (!MarketDepthSupport::selectText(cmbMarket, exchange) && cmbMarket->count() > 0)
        cmbMarket->setCurrentIndex(0);
    // From here the work goes on in processGetSeriesComplete once the list is in.
    m_marketList = MarketDepthSupport::awaitList(
        exchange, this, kSeriesDone, [this](TsubList* list) { processGetSeriesComplete(list); },
        QStringLiteral("Price Depth Form>AddOnComplete for get exch info."));
}

void TKx2PriceDepthFrm::processGetSeriesComplete(TsubList* list) {
    if (!list || list->state != 1 || list->listName != CurrentMarket)
        return;
    QStringList series = MarketDepthSupport::members(list, false);
    // Other exchanges are shown alphabetically; for HKFE SetExch turned sorting off and the list
    // keeps its own order.
    if (m_seriesSorted)
        series.sort();
    cmbSeries->clear();
    cmbSeries->addItems(series);
    // A waiting underlying is used if the list holds it and is then forgotten either way. With
    // none waiting, the first load takes HSI, or the first entry where HSI is missing. After that
    // first load a new list brings no default, so the series last set stays in force.
    if (m_seriesInit || !PendUnderlyer.isEmpty()) {
        if (!PendUnderlyer.isEmpty()) {
            cmbSeries->setEditText(PendUnderlyer);
            if (MarketDepthSupport::selectText(cmbSeries, PendUnderlyer))
                setSeries(PendUnderlyer);
        }
        PendUnderlyer.clear();
    } else if (cmbSeries->count() > 0) {
        if (!MarketDepthSupport::selectText(cmbSeries, QStringLiteral("HSI")))
            cmbSeries->setCurrentIndex(0);
        setSeries(cmbSeries->currentText());
        m_seriesInit = true;
    }
    if (!PendSymbol.isEmpty()) {
        if (cmbSeries->findText(PendSymbol) >= 0)
            setSymbol(PendSymbol);
        else
            setPendSymbol(PendSymbol);
    }
    PendExch.clear();
    MarketDepthSupport::dropList(m_marketList, this, kSeriesDone);
}

// Asks for the symbols of one underlying. An empty name withdraws the running request, clears the
// key and stops there, which is what happens while the series box has no entries.
void TKx2PriceDepthFrm::setSeries(const QString& underlying) {
    if (!TsubMgr::last())
        return;
    MarketDepthSupport::dropList(m_seriesList, this, kSymbolsDone);
    SeriesKey = underlying;
    if (underlying.isEmpty())
        return;
    if (!MarketDepthSupport::selectText(cmbSeries, underlying) && cmbSeries->count() > 0)
        cmbSeries->setCurrentIndex(0);
    cmbSymbol->clear();
    // Options are asked for under the underlying with a star added, so HSI gives the list key
    // "HSI*", while futures use plain "HSI". The month box is emptied because its entries are
    // rebuilt from the new list.
    if (GetTypeIndex() == 1) {
        cmbMonth->clear();
        SeriesKey += QLatin1Char('*');
    }
    m_seriesList = MarketDepthSupport::awaitList(
        SeriesKey, this, kSymbolsDone, [this](TsubList* list) { processComplete(list); },
        QStringLiteral("Price Depth Form>AddOnComplete for get exch info."));
}

// The type is read when the list arrives, not when it was asked for. A change of type must
// therefore start a new request, as cmbSeriesChange does through setSeries.
void TKx2PriceDepthFrm::processComplete(TsubList* list) {
    if (!list || list->state != 1)
        return;
    if (GetTypeIndex() == 1)
        ProcessOption(list);
    else
        ProcessFuture(list);
    MarketDepthSupport::dropList(m_seriesList, this, kSymbolsDone);
}

// Prefers the waiting symbol and falls back to the first one. PendSymbol is left set, so a later
// list can still match it; the handlers for exchange, series and month clear it when the user
// picks something else.
void TKx2PriceDepthFrm::loadSymbols(const QStringList& symbols) {
    cmbSymbol->clear();
    cmbSymbol->addItems(symbols);
    if (MarketDepthSupport::selectText(cmbSymbol, PendSymbol)) {
        setSymbol(PendSymbol);
    } else if (cmbSymbol->count() > 0) {
        cmbSymbol->setCurrentIndex(0);
        setSymbol(cmbSymbol->currentText());
    }
}

void TKx2PriceDepthFrm::ProcessFuture(TsubList* list) {
    loadSymbols(MarketDepthSupport::members(list, true));
}

// Rebuilds the month index from nothing, so months of the former underlying cannot remain. Symbols
// containing a slash are left out, and if no symbol yields a month both boxes stay empty.
void TKx2PriceDepthFrm::ProcessOption(TsubList* list) {
    cmbMonth->clear();
    cmbSymbol->clear();
    m_monthMap.clear();
    m_monthOrder.clear();
    for (const QString& symbol : MarketDepthSupport::members(list, true))
        if (!symbol.contains(kSpreadMarker))
            buildOptionIndex(symbol);
    if (cmbMonth->count() == 0)
        return;
    if (PendMonth.isEmpty()) {
        cmbMonth->setCurrentIndex(0);
        cmbMonthChange();
    } else {
        if (!MarketDepthSupport::selectText(cmbMonth, PendMonth))
            cmbMonth->setCurrentIndex(0);
        PendMonth.clear();
        // Calls setMonth directly, because cmbMonthChange would clear PendSymbol before the
        // waiting symbol could be selected. PendMonth is emptied beforehand and so serves for one
        // list.
        setMonth(cmbMonth->currentText());
    }
}

// Builds the text that names an expiry in the month box and in the index. Year 2025 and month 3
// give "2025-03", and a week text W1 makes it "2025-03-W1". A year still at 0 gives an empty key,
// which buildOptionIndex takes as a reason to skip the symbol. Call/put and strike are filled in
// as well but not needed here.
QString TKx2PriceDepthFrm::monthKey(const QString& symbol, const TsubItem* item) const {
    int callPut = -1, month = 0, year = 0;
    double strike = 0;
    QString week;
    GetOptionSymbolDetailInfo(cmbSeries->currentText(), symbol, callPut, item, week, strike,
                              month, year);
    if (year == 0)
        return {};
    QString key = rt::Format(QStringLiteral("%4.4d%s%2.2d"), {year, kMonthSeparator, month});
    if (!week.isEmpty())
        key = key + QLatin1Char('-') + week;
    return key;
}

void TKx2PriceDepthFrm::buildOptionIndex(const QString& symbol) {
    TsubMgr* manager = TsubMgr::last();
    const TsubItem* item = manager ? manager->findItem(symbol) : nullptr;
    const QString key = monthKey(symbol, item);
    if (key.isEmpty())
        return;
    // The subscript creates an empty list for a month seen for the first time. The reference stays
    // good because nothing else is added to the map before its last use.
    QStringList& symbols = m_monthMap[key];
    if (!symbols.contains(symbol)) {
        symbols << symbol;
        QStringList sorted = symbols;
        // OptionSortByStrike compares two positions in a list, so positions are sorted while the
        // copied list stays still. If the copy holds C, A, B with strikes 300, 100, 200, the order
        // becomes 1, 2, 0 and the month's list is rewritten as A, B, C.
        std::vector<int> order(size_t(sorted.size()));
        for (int i = 0; i < sorted.size(); ++i)
            order[size_t(i)] = i;
        // A stable sort keeps symbols that compare as equal in the order they already had, so
        // adding another symbol does not shuffle them.
        std::stable_sort(order.begin(), order.end(), [&sorted](int a, int b) {
            return OptionSortByStrike(sorted, a, b) < 0;
        });
        symbols.clear();
        for (int i : order)
            symbols << sorted.at(i);
    }
    // Months enter the box in the order in which they are first met; they are not sorted.
    if (!m_monthOrder.contains(key)) {
        m_monthOrder << key;
        cmbMonth->addItem(key);
    }
}

// The lookup goes by the text of the month box, while the argument is stored as CurrentMonth. A
// text missing from the index leaves the symbol box untouched. Otherwise the waiting symbol is
// preferred and the month's first one is the fallback.
void TKx2PriceDepthFrm::setMonth(const QString& key) {
    CurrentMonth = key;
    CurrentSymbol.clear();
    const auto found = m_monthMap.constFind(cmbMonth->currentText());
    if (found == m_monthMap.constEnd())
        return;
    QStringList symbols = *found;
    symbols.removeAll(QString());
    cmbSymbol->clear();
    cmbSymbol->addItems(symbols);
    if (MarketDepthSupport::selectText(cmbSymbol, PendSymbol))
        setSymbol(PendSymbol);
    else if (!symbols.isEmpty())
        setSymbol(symbols.first());
}

// The common end of the chain: it gives the symbol to the frame, the box and the caption. An empty
// symbol is ignored and does not clear the view.
void TKx2PriceDepthFrm::setSymbol(const QString& symbol) {
    if (symbol.isEmpty() || !m_frame)
        return;
    CurrentSymbol = symbol;
    m_frame->setSymbol(symbol);
    const int index = cmbSymbol->findText(symbol);
    // An unlisted symbol gives index -1, which empties the edit text. The text is therefore
    // written after the index, so that the box still names the symbol on show.
    cmbSymbol->setCurrentIndex(index);
    cmbSymbol->setEditText(symbol);
    ResetCaption();
}

// For a current symbol ABC the title is "ABC - " followed by the menu caption; without a symbol it
// is the menu caption alone.
void TKx2PriceDepthFrm::ResetCaption() {
    m_caption = CurrentSymbol.isEmpty() ? GetMenuCaption()
                                        : CurrentSymbol + QStringLiteral(" - ") + GetMenuCaption();
    setWindowTitle(m_caption);
    if (OnCaptionChange)
        OnCaptionChange(this, m_caption);
}

// The slot remembers which item this view listens to for one purpose. Dropping the old item first
// keeps it to one listener per slot; a null item just empties it.
void TKx2PriceDepthFrm::setItemListener(TsubItem*& slot, TsubItem* item,
                                        void (TKx2PriceDepthFrm::*method)(void*)) {
    dropItem(slot, method);
    slot = item;
    if (item)
        item->AddOnData(this, method);
}

// The item is touched only while a subscription manager exists. Without one the pointer is merely
// forgotten. The slot ends up null in both cases, so a second call does nothing.
void TKx2PriceDepthFrm::dropItem(TsubItem*& slot, void (TKx2PriceDepthFrm::*method)(void*)) {
    if (slot && TsubMgr::last())
        slot->DeleteOnData(this, method);
    slot = nullptr;
}

// Handles a wanted symbol that the box does not list. In state 0 the view waits for the item's
// answer, in state 1 it shows the symbol, and in any other state it falls back to the first listed
// symbol if there is one.
void TKx2PriceDepthFrm::setPendSymbol(const QString& symbol) {
    TsubMgr* manager = TsubMgr::last();
    if (!manager)
        return;
    dropItem(m_awaited, &TKx2PriceDepthFrm::onReceiveSymbol);
    TsubItem* item = manager->symbolOf(symbol);
    if (!item)
        return;
    if (item->state == 0) {
        setItemListener(m_awaited, item, &TKx2PriceDepthFrm::onReceiveSymbol);
    } else if (item->state == 1) {
        setSymbol(symbol);
    } else if (cmbSymbol->count() > 0) {
        cmbSymbol->setCurrentIndex(0);
        setSymbol(cmbSymbol->currentText());
    }
}

void TKx2PriceDepthFrm::onReceiveSymbol(void* sender) {
    ReceiveSymbol(static_cast<TsubItem*>(sender));
}

// Serves one answer: the listener goes first, whatever the result. What is shown is PendSymbol as
// it stands when the answer comes, with the first listed symbol as the fallback.
void TKx2PriceDepthFrm::ReceiveSymbol(TsubItem* item) {
    dropItem(m_awaited, &TKx2PriceDepthFrm::onReceiveSymbol);
    if (item && item->state == 1) {
        setSymbol(PendSymbol);
    } else if (cmbSymbol->count() > 0) {
        cmbSymbol->setCurrentIndex(0);
        setSymbol(cmbSymbol->currentText());
    }
}

// ---- what the user picks -----------------------------------------------------------------

void TKx2PriceDepthFrm::cmbMarketChange() {
    cmbSeries->setEditText(QString());
    cmbSymbol->setEditText(QString());
    cmbMonth->setEditText(QString());
    CurrentMarket.clear();
    CurrentMonth.clear();
    CurrentSymbol.clear();
    // The pending values must go too; otherwise the completion of the new series list would apply
    // a choice meant for the former exchange.
    PendUnderlyer.clear();
    PendMonth.clear();
    PendSymbol.clear();
    m_frame->clearContent();
    SetExch(cmbMarket->currentText());
    ResetCaption();
}

// Serves a change of series and a change between futures and options alike, since both lay out the
// row again and ask for a new symbol list. It clears PendSymbol, so a caller that still wants one
// must set it again afterwards.
void TKx2PriceDepthFrm::cmbSeriesChange() {
    const bool options = GetTypeIndex() == 1;
    // A box never covers its label, whatever the font makes of the label's width.
    const auto place = [](QLabel* label, int labelLeft, QWidget* box, int boxLeft) {
        label->move(labelLeft, label->y());
        // Takes the wanted position or the label's end plus 4, whichever is further right. A month
        // label at 6 and 30 wide ends at 40 with the gap, so the box stays at 42; at 50 wide the
        // box moves to 60.
        box->move(qMax(boxLeft, labelLeft + label->width() + 4), box->y());
    };
    if (options) {
        CurrentMonth.clear();
        place(lbMonth, 6, cmbMonth, 42);
        // Starts behind the month box. With that box at 42 and 92 wide the result is 42 + 92 + 6 =
        // 140; had it moved to 60, the label would start at 158.
        place(lbSymbol, qMax(140, cmbMonth->x() + cmbMonth->width() + 6), cmbSymbol, 182);
    } else {
        place(lbSymbol, 6, cmbSymbol, 42);
    }
    cmbMonth->setVisible(options);
    lbMonth->setVisible(options);
    cmbSymbol->setEditText(QString());
    CurrentSymbol.clear();
    PendSymbol.clear();
    m_frame->clearContent();
    setSeries(cmbSeries->currentText());
    ResetCaption();
}

void TKx2PriceDepthFrm::cmbMonthChange() {
    cmbSymbol->setEditText(QString());
    CurrentSymbol.clear();
    PendSymbol.clear();
    m_frame->clearContent();
    const QString text = cmbMonth->currentText();
    // The box is editable, so typed text is checked against the list before it is used. Unknown
    // text leaves the view without a symbol, as that was cleared above.
    if (!text.isEmpty() && cmbMonth->findText(text) >= 0)
        setMonth(text);
    ResetCaption();
}

void TKx2PriceDepthFrm::cmbSymbolChange() {
    const QString text = cmbSymbol->currentText().trimmed();
    // Typed text that the list does not hold goes nowhere.
    if (!text.isEmpty() && cmbSymbol->findText(text) >= 0)
        setSymbol(text);
}

void TKx2PriceDepthFrm::SetTypeIndex(int index) {
    (index == 1 ? crbOption : crbFuture)->setChecked(true);
    // Checking a radio button in code sends no clicked signal, so the handler has to be called by
    // hand.
    cmbSeriesChange();
}

// 1 stands for options and 0 for futures. Before InitializeFrame has made the buttons the answer
// is futures.
int TKx2PriceDepthFrm::GetTypeIndex() const {
    return crbOption && crbOption->isChecked() ? 1 : 0;
}

// ---- following other views ---------------------------------------------------------------

void TKx2PriceDepthFrm::UpdateSymbol(TObjectRef event) {
    // Follows the symbol of a copy event. It is ignored while the view is locked, when the event
    // has no symbol, and when the symbol is already on show, which avoids a needless reload.
    TzubOrder* order = event.as<TzubOrder>();
    TsubMgr* manager = TsubMgr::last();
    if (!order || GetSymbolLocked() || order->symbol.isEmpty() || order->symbol == CurrentSymbol ||
        !manager)
        return;
    dropItem(m_uiItem, &TKx2PriceDepthFrm::onUpdateUI);
    PendSymbol = order->symbol;
    if (GetTypeIndex() == 1)
        PendMonth.clear();
    PendExch.clear();
    PendUnderlyer.clear();
    m_frame->clearContent();
    // Without the exchange row there is no chain to bring into line, so the symbol goes straight
    // to the frame.
    if (MarketPanel->isHidden()) {
        setSymbol(PendSymbol);
        return;
    }
    TsubItem* item = manager->symbolOf(PendSymbol);
    if (answered(item)) {
        // Value 22 is read as the product type, where 2 selects futures and 3 options; value 20 is
        // read as the exchange code. Other types leave the radio buttons alone.
        const int type = MarketDepthSupport::layoutNumber(item->getValue(22));
        if (type == 2 && !crbFuture->isChecked())
            crbFuture->setChecked(true);
        else if (type == 3 && !crbOption->isChecked())
            crbOption->setChecked(true);
        const QString exchange = item->getValue(20);
        if (cmbMarket->findText(exchange) >= 0 && cmbMarket->currentText() != exchange) {
            MarketDepthSupport::selectText(cmbMarket, exchange);
            SetExch(exchange);
        }
        QString underlying;
        GetSeries(PendSymbol, item, underlying);
        // An underlying that the series box does not hold yet is left in PendUnderlyer for the
        // next series list. One that is already selected causes no new request.
        if (cmbSeries->findText(underlying) < 0) {
            PendUnderlyer = underlying;
        } else if (cmbSeries->currentText() != underlying) {
            MarketDepthSupport::selectText(cmbSeries, underlying);
            setSeries(underlying);
        }
        if (GetTypeIndex() == 1) {
            const QString key = monthKey(PendSymbol, item);
            if (cmbMonth->findText(key) >= 0 && cmbMonth->currentText() != key) {
                MarketDepthSupport::selectText(cmbMonth, key);
                setMonth(key);
            }
            PendMonth = key;
        }
        MarketDepthSupport::selectText(cmbSymbol, PendSymbol);
    }
    UpdateUIBySymbol();
    // For an exchange that is not in the box, the box is left blank rather than naming the wrong
    // one.
    if (item && cmbMarket->findText(item->getValue(20)) < 0)
        cmbMarket->setCurrentIndex(-1);
}

void TKx2PriceDepthFrm::onUpdateUI(void*) {
    UpdateUIBySymbol();
}

// Brings the boxes in line with PendSymbol. It may run twice: once to find the item unanswered and
// listen, then again from onUpdateUI when data comes.
void TKx2PriceDepthFrm::UpdateUIBySymbol() {
    TsubMgr* manager = TsubMgr::last();
    if (!manager || PendSymbol.isEmpty())
        return;
    TsubItem* item = manager->symbolOf(PendSymbol);
    if (!item)
        return;
    if (!answered(item)) {
        // The comparison keeps a further call for the same unanswered item from listening and
        // logging again.
        if (m_uiItem != item) {
            setItemListener(m_uiItem, item, &TKx2PriceDepthFrm::onUpdateUI);
            zubLogMsg(QStringLiteral("Price Depth Form>AddOnData for get Symbol info."),
                      zubLogInfo);
        }
        return;
    }
    dropItem(m_uiItem, &TKx2PriceDepthFrm::onUpdateUI);
    cmbMarket->setCurrentIndex(-1);
    PendExch = item->getValue(20);
    bool ok = false;
    int type = item->getValue(22).trimmed().toInt(&ok);
    // Text that is no number counts as type 0, so the symbol is treated like a product that is
    // neither a future nor an option.
    if (!ok) {
        type = 0;
        zubLogMsg(QStringLiteral("Price Depth Form>Convert ProdType from string to integer fail."),
                  zubLogInfo);
    }
    if (type == 3)
        setMonth(PendMonth);
    // Futures and options reach their symbol through the lists, which need the underlying waiting
    // in PendUnderlyer before SetExch asks for the series.
    if (type == 2 || type == 3)
        GetSeries(PendSymbol, item, PendUnderlyer);
    else
        PendUnderlyer.clear();
    SetExch(PendExch);
    // Other products are shown directly. This must follow SetExch, which empties the symbol box.
    if (type != 2 && type != 3)
        setSymbol(PendSymbol);
}

// ---- pop-up entry ------------------------------------------------------------------------

void TKx2PriceDepthFrm::ShowOrderEntry(TObjectRef event) {
    // Every open depth view hears the double click; only the one whose frame took it acts.
    if (!m_frame || m_frame->ShowOrderSwitch != sosOn)
        return;
    // Switched off before the pop-up state is looked at, so a double click is used up even when no
    // ticket opens and cannot be taken for a later one.
    m_frame->ShowOrderSwitch = sosOff;
    TzubOrder* order = event.as<TzubOrder>();
    if (PopUpState == 0 || !order)
        return;
    const QList<std::pair<const char*, QString>> values = {
        {"10", TGlobalSelection::GetInstance().getValue(10)},
        {"0", order->symbol},
        {"4", rt::FormatFloat(QStringLiteral("0.#######"), double(order->qty))},
        {"3", QString::number(double(order->price), 'g', 15)},
        {"11", QString::number(int(order->side))}};
    rt::TStringList pairs;
    // Empty values are left out of the list, so the ticket receives a pair for an id only when
    // there is something to put in it.
    for (const auto& [id, value] : values)
        if (!value.isEmpty())
            pairs.Add(QLatin1String(id) + QLatin1Char('=') + value);
    TKx2FunctionRegistry::GetInstance().ExecuteFunction(this, QStringLiteral("PopUpEntry"),
                                                        pairs.CommaText());
}

// ---- preferences -------------------------------------------------------------------------

void TKx2PriceDepthFrm::updateFont() {
    InitializeFont();
    if (!m_frame)
        return;
    m_frame->setTextFont(DataFont);
    // The ticker uses the title font and the price grid the data font.
    m_frame->gridTicker->setFont(TitleFont);
    m_frame->grid->setFont(DataFont);
}

void TKx2PriceDepthFrm::updateColor() {
    InitializeColor();
    if (!m_frame)
        return;
    const QString scheme = TUserConfigMgr::GetInstance().GetStrValue("Preference", "Color");
    m_frame->setColorScheme(scheme);
    applyGridLines(m_frame->grid, scheme);
    applyGridLines(m_frame->gridTicker, scheme);
    MarketSchemeColours::colourSelectedCell(m_frame->grid, scheme, false);
    // Runs after the scheme, the grid lines and the selected cell have been set, so the refresh
    // works with the new settings.
    m_frame->RefreshColor();
    for (QWidget* w : std::initializer_list<QWidget*>{this, InputPanel, MarketPanel, SymbolPanel})
        applyBackColor(w, BackColor);
}

void TKx2PriceDepthFrm::updateDataPrecision() {
    const int precision =
        TUserConfigMgr::GetInstance().GetIntValue("Preference", "QuotedPricePrecision", -1);
    // Stops when the setting has not changed, which spares clearing and showing the symbol again.
    if (!m_frame || precision == m_frame->IniPrecision)
        return;
    m_frame->IniPrecision = precision;
    // Shown again, the symbol takes the new decimals.
    const QString symbol = CurrentSymbol;
    if (!symbol.isEmpty()) {
        m_frame->clearContent();
        m_frame->setSymbol(symbol);
    }
    cmbSymbolChange();
}

// ---- open parameters and the input dialog ------------------------------------------------

void TKx2PriceDepthFrm::SetupParam(const QStringList& params) {
    if (!m_frame || params.isEmpty())
        return;
    rt::TStringList pairs;
    pairs.SetCommaText(params.first());
    // Opens the view without its boxes: panels hidden, link off and the show/hide button gone. The
    // fields are set first and applyButtonStates then copies them to whichever buttons exist.
    if (pairs.Values(QStringLiteral("IsNormalShow")) == QLatin1String("0")) {
        ShowSymbolAndMarket(false);
        LinkState = 0;
        ShowHideVisible = false;
        applyButtonStates();
    }
    HandleInputSymbolEvent(pairs.Values(QStringLiteral("Symbol")).trimmed());
}

// Common entry for open parameters and the input dialog. An empty symbol or a missing manager
// leaves everything as it was.
void TKx2PriceDepthFrm::HandleInputSymbolEvent(const QString& symbol) {
    TsubMgr* manager = TsubMgr::last();
    if (symbol.isEmpty() || !manager)
        return;
    PendSymbol = symbol;
    TsubItem* item = manager->SymbolOfStatic(symbol, true);
    setItemListener(m_staticItem, item, &TKx2PriceDepthFrm::onSubscribeSymbol);
    // An item that already has its answer is used at once; otherwise onSubscribeSymbol does the
    // same work when the answer comes.
    if (answered(item))
        processSubscribeSymbol(item);
}

void TKx2PriceDepthFrm::onSubscribeSymbol(void* sender) {
    processSubscribeSymbol(static_cast<TsubItem*>(sender));
}

void TKx2PriceDepthFrm::processSubscribeSymbol(TsubItem* item) {
    // States 1 and 3 are accepted. In any other state the listener stays, so a later answer can
    // still be used.
    if (!item || (item->state != 1 && item->state != 3))
        return;
    dropItem(m_staticItem, &TKx2PriceDepthFrm::onSubscribeSymbol);
    const QString exchange = item->getValue(20);
    // Exchange, series and symbol are set in this order because SetExch empties the series and
    // symbol boxes and setSeries empties the symbol box again.
    if (!exchange.isEmpty())
        SetExch(exchange);
    QString underlying;
    GetSeries(PendSymbol, item, underlying);
    cmbSeries->setEditText(underlying);
    if (MarketDepthSupport::selectText(cmbSeries, underlying))
        setSeries(underlying);
    // The static image's key carries the suffix of static images; the symbol is the asked one.
    setSymbol(PendSymbol);
}

void TKx2PriceDepthFrm::handleInputSymbolBtn() {
    TInputProductId dialog(this);
    dialog.OnSelectSymbol = [this](const QString& id) { HandleInputSymbolEvent(id.trimmed()); };
    // The dialog runs modally, so it stays alive on the stack while its callback uses this view.
    dialog.exec();
}

// True just records the flag; it does not bring hidden panels back.
void TKx2PriceDepthFrm::ShowSymbolAndMarket(bool normal) {
    IsNormalShow = normal;
    if (!normal) {
        ShowHideState = 0;
        handleShowHideBtn();
    }
}

// ---- title-bar buttons -------------------------------------------------------------------

QList<TZubButton*> TKx2PriceDepthFrm::GetZubButton() {
    QList<TZubButton*> buttons = TFrameKx2Base::GetZubButton();
    if (!m_frame)
        return buttons;
    const auto click = [this](TZubButton* b) { handleZubBtnClick(b); };
    // A button is made on the first call and reused afterwards. Its Status is zeroed on creation
    // alone, while the click handler is set again on each call.
    const auto add = [&](TZubButton*& slot, int kind) {
        if (!slot && MarketLinks::titleButton(slot, kind, click))
            slot->Status = 0;
        if (slot) {
            slot->OnClick = click;
            buttons << slot;
        }
    };
    add(m_showHideBtn, 1);
    add(m_linkBtn, 0);
    add(m_inputBtn, 18);
    add(m_verticalBtn, 17);
    add(m_popUpBtn, 16);
    add(m_fiveBtn, 3);
    add(m_tenBtn, 4);
    // Runs before the orientation handler, because ChangeParentFormSize measures the ticker and
    // the input panel as they are shown at that moment.
    handleShowHideBtn();
    handleShowHideVerticalBtn();
    applyButtonStates();
    return buttons;
}

// Copies the view's fields to whichever buttons exist, so callers change the fields first and call
// this afterwards. It reads the frame without a test, so the frame must exist.
void TKx2PriceDepthFrm::applyButtonStates() {
    const bool ten = m_frame->PriceDepthMode() == TenPriceMode;
    if (m_showHideBtn) {
        m_showHideBtn->Status = ShowHideState;
        m_showHideBtn->Visible = ShowHideVisible;
    }
    if (m_linkBtn)
        m_linkBtn->Status = LinkState;
    if (m_verticalBtn)
        m_verticalBtn->Status = VerticalState;
    if (m_popUpBtn)
        m_popUpBtn->Status = PopUpState;
    // The 5 price button shows while ten levels are drawn, the 10 price one while five are.
    if (m_fiveBtn)
        m_fiveBtn->Visible = ten;
    if (m_tenBtn)
        m_tenBtn->Visible = !ten;
}

void TKx2PriceDepthFrm::handleZubBtnClick(TZubButton* button) {
    if (!button || !m_frame)
        return;
    if (button == m_linkBtn) {
        LinkState = LinkState == 0 ? 1 : 0;
    } else if (button == m_showHideBtn) {
        // The states go round as 0, 2, 1 and back to 0. On screen that is ticker without boxes,
        // then neither, then both.
        ShowHideState = ShowHideState == 0 ? 2 : ShowHideState == 2 ? 1 : 0;
        handleShowHideBtn();
    } else if (button == m_popUpBtn) {
        PopUpState = PopUpState == 0 ? 1 : 0;
    } else if (button == m_verticalBtn) {
        VerticalState = VerticalState == 0 ? 1 : 0;
        handleShowHideVerticalBtn();
    } else if (button == m_inputBtn) {
        handleInputSymbolBtn();
    } else if (button == m_fiveBtn) {
        m_frame->SetPriceDepthMode(FivePriceMode);
    } else if (button == m_tenBtn) {
        m_frame->SetPriceDepthMode(TenPriceMode);
    }
    applyButtonStates();
}

// State 1 shows the input boxes, and any state but 2 shows the ticker.
void TKx2PriceDepthFrm::handleShowHideBtn() {
    InputPanel->setVisible(ShowHideState == 1);
    m_frame->SetTickerVisible(ShowHideState != 2);
}

void TKx2PriceDepthFrm::handleShowHideVerticalBtn() {
    // Raised while the window is resized from here, so that resizeEvent does not take the change
    // for the user's own and throw away the remembered size.
    m_switching = true;
    ChangeParentFormSize(VerticalState);
    m_frame->SetFrameDimension(VerticalState == 1 ? fdVertical : fdHorizontal);
    m_switching = false;
}

// Exchanges the window's size with the one remembered for the other orientation. Leaving a 600 by
// 300 window stores that size, and the next switch brings it back. With nothing remembered, marked
// by -1, the size is worked out from the grid.
void TKx2PriceDepthFrm::ChangeParentFormSize(int orientation) {
    // Only a parent that is itself a window is measured. Otherwise -1 is stored and the next
    // switch works out the size afresh.
    QWidget* host = parentWidget() && parentWidget()->isWindow() ? parentWidget() : nullptr;
    const int hostHeight = host ? host->frameGeometry().height() : -1;
    const int hostWidth = host ? host->frameGeometry().width() : -1;
    int width = m_savedWidth;
    int height = m_savedHeight;
    if (width < 0 || height < 0) {
        struct Factors {
            int a, b, c, d;
        };
        const Factors f = orientation == 1 ? Factors{4, 150, 5, 96} : Factors{13, 2, 2, 43};
        // The platform's thin border stands in for the single-pixel border metric.
        const int border = QApplication::style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
        rt::TStringGrid* grid = m_frame->grid;
        // In the vertical form with a border of 1 and columns of 60 the width is 2 + 4 * 60 + 150
        // = 392. With rows of 20 the grid part of the height is 20 + 5 * 20 + 96 = 216, plus
        // ticker and input panel where shown.
        width = 2 * border + f.a * grid->DefaultColWidth() + f.b;
        height = (m_frame->GetTickerVisible() ? m_frame->gridTicker->height() : 0) +
                 (InputPanel->isVisible() ? InputPanel->height() : 0) + grid->RowHeights(0) +
                 f.c * grid->RowHeights(1) + f.d;
    }
    m_savedHeight = hostHeight;
    m_savedWidth = hostWidth;
    if (OnResizeRequest)
        OnResizeRequest(this, QRect(0, 0, width, height));
}

void TKx2PriceDepthFrm::resizeEvent(QResizeEvent* event) {
    TFrameKx2Base::resizeEvent(event);
    // A resize that did not come from an orientation switch makes the remembered size void, so the
    // next switch computes one.
    if (!m_switching) {
        m_savedHeight = -1;
        m_savedWidth = -1;
    }
}

// ---- layout ------------------------------------------------------------------------------

QByteArray TKx2PriceDepthFrm::GetLayoutData() {
    if (!m_frame)
        return {};
    rt::TStringList pairs;
    const auto add = [&pairs](const char* key, const QString& value) {
        pairs.Add(QLatin1String(key) + QLatin1Char('=') + value);
    };
    // A box that is hidden stores an empty value, and SetLayoutData treats an empty value like a
    // missing key.
    add("Symbol", cmbSymbol->isHidden() ? QString() : cmbSymbol->currentText());
    add("Month", cmbMonth->isHidden() ? QString() : cmbMonth->currentText());
    // Stored as 1 for futures and 2 for options, one higher than GetTypeIndex gives.
    add("Type", GetTypeIndex() == 1 ? QStringLiteral("2") : QStringLiteral("1"));
    add("Underlyer", MarketPanel->isHidden() ? QString() : cmbSeries->currentText());
    add("Exch", MarketPanel->isHidden() ? QString() : cmbMarket->currentText());
    add("IsNormalShow", IsNormalShow ? QStringLiteral("1") : QStringLiteral("0"));
    add("Lock", QString::number(LinkState));
    add("ShowHideBtn", QString::number(ShowHideState));
    add("ShowHideEnterOrderBtn", QString::number(PopUpState));
    add("ShowHideVerticalBtn", QString::number(VerticalState));
    add("MarketPriceBtn", QString::number(m_frame->PriceDepthMode() == TenPriceMode ? 1 : 0));
    add("ShowHideBtnVisible", ShowHideVisible ? QStringLiteral("1") : QStringLiteral("0"));
    add("AutoAdjustPriceDepthFontSize", m_frame->IsAutoAdjustFontSize() ? QStringLiteral("1")
                                                                         : QStringLiteral("0"));
    add("Font", GetFontString(m_frame->getTextFont()));
    rt::TStringList colours;
    colours.Add(QStringLiteral("ColorScheme=") + m_frame->ColorScheme());
    pairs.Add(QStringLiteral("Colors=") + colours.CommaText());
    return GetBytes(pairs.CommaText());
}

// Restores a layout in dependent steps: wanted choices into the Pend fields, the type, then the
// exchange that sets the chain going, and after that the display settings. Missing or empty keys
// leave the present setting in place.
void TKx2PriceDepthFrm::SetLayoutData(const QByteArray& data) {
    TFrameKx2Base::SetLayoutData(data);
    if (!m_frame || data.isEmpty())
        return;
    rt::TStringList pairs;
    pairs.SetCommaText(GetString(data));
    const auto value = [&pairs](const char* key) { return pairs.Values(QLatin1String(key)); };
    const auto has = [&](const char* key) { return !value(key).isEmpty(); };
    // Layouts of the first form of this view kept the symbol under a lower-case key.
    QString symbol = has("Symbol") ? value("Symbol") : value("symbol");
    if (!symbol.isEmpty() && !cmbSymbol->isHidden())
        PendSymbol = symbol.trimmed();
    if (has("Month"))
        PendMonth = value("Month");
    if (has("Type")) {
        (value("Type") == QLatin1String("2") ? crbOption : crbFuture)->setChecked(true);
        cmbSeriesChange();
        // Put back because cmbSeriesChange has just cleared it.
        PendSymbol = symbol.trimmed();
    }
    if (has("Underlyer") && !MarketPanel->isHidden())
        PendUnderlyer = value("Underlyer");
    if (has("Exch") && !MarketPanel->isHidden())
        PendExch = value("Exch");
    // Selects the waiting symbol if it is listed and otherwise has setPendSymbol find out whether
    // it exists.
    const auto applyPending = [this] {
        if (MarketDepthSupport::selectText(cmbSymbol, PendSymbol))
            setSymbol(PendSymbol);
        else if (!PendSymbol.isEmpty())
            setPendSymbol(PendSymbol);
    };
    // SetExch is called when the exchange and input panels are both on, or when an exchange is
    // waiting. Failing both there is no list to wait for, so the symbol is applied directly.
    if (!MarketPanel->isHidden() && !InputPanel->isHidden())
        SetExch(PendExch);
    else if (!PendExch.isEmpty())
        SetExch(PendExch);
    else
        applyPending();
    // A view without boxes takes its symbol now instead of waiting for the lists to lead to it.
    if (value("IsNormalShow") == QLatin1String("0")) {
        applyPending();
        ShowSymbolAndMarket(false);
    }
    if (has("Lock"))
        LinkState = MarketDepthSupport::layoutNumber(value("Lock"));
    // Read after IsNormalShow, so a stored state replaces the 0 set by ShowSymbolAndMarket.
    if (has("ShowHideBtn")) {
        ShowHideState = MarketDepthSupport::layoutNumber(value("ShowHideBtn"));
        handleShowHideBtn();
    }
    if (has("ShowHideEnterOrderBtn"))
        PopUpState = MarketDepthSupport::layoutNumber(value("ShowHideEnterOrderBtn"));
    // The older key Vertical is used only when the newer one is missing. Either one also resizes
    // the window and turns the frame.
    if (has("ShowHideVerticalBtn")) {
        VerticalState = MarketDepthSupport::layoutNumber(value("ShowHideVerticalBtn"));
        handleShowHideVerticalBtn();
    } else if (has("Vertical")) {
        VerticalState = MarketDepthSupport::layoutNumber(value("Vertical"));
        handleShowHideVerticalBtn();
    }
    const QString mode = has("MarketPriceBtn") ? value("MarketPriceBtn") : value("PriceMode");
    if (!mode.isEmpty()) {
        // 0 means five levels and 1 means ten; any other number leaves the mode as it is.
        const int n = MarketDepthSupport::layoutNumber(mode);
        if (n == 0)
            m_frame->SetPriceDepthMode(FivePriceMode);
        else if (n == 1)
            m_frame->SetPriceDepthMode(TenPriceMode);
    }
    if (has("ShowHideBtnVisible"))
        ShowHideVisible = value("ShowHideBtnVisible") != QLatin1String("0");
    if (has("AutoAdjustPriceDepthFontSize"))
        m_frame->SetAutoAdjustFontSize(value("AutoAdjustPriceDepthFontSize") != QLatin1String("0"));
    if (has("Font"))
        m_frame->setTextFont(GetFontFromString(value("Font")));
    // Comes last, so that the buttons show the fields and the depth mode as restored above.
    applyButtonStates();
}
