/*
 * Queries one broker's cross orders or cross trades and lists them in a single grid, from which
 * orders can be cancelled. A query button checks the broker ID, sets the mode and hands the
 * request to the control. Records come back through the control's callbacks, are filtered by
 * m_orderMode and m_brokerId, go into the row with the same reference number and are then sorted
 * on time. Cells are reached by translated header text, not by fixed column numbers. The exchange
 * list drives the choice of the market list, which fills the box for cancelling by market. The
 * constructor makes no widgets, so build() has to run before the view is used.
 */
#include "Kx2CTDView.h"

#include "CTDControl.h"
#include "FennickSet.h"
#include "Formatter.h"
#include "KX2Dialogs.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2EventMgr.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2Utils.h"
#include "MarketViewSupport.h"
#include "UserConfigMgr.h"
#include "exchOrder.h"
#include "orderITS.h"
#include "rtStringGrid.h"
#include "rtStringList.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubOrderModel.h"
#include "zubTrade.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A static object, so the registration runs during static initialisation. The factory returns a
// view on which build() has not run; Clone() gives a built one. The 8 is the same number
// GetFrameCategory() returns.
struct RegisterCTD {
    RegisterCTD() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            8, [] { return static_cast<TFrameKx2Base*>(new TKx2CTDFrm); });
    }
} registerCTD;

// These names, together with the view's pointer, identify a callback on a list. Adding and
// deleting must use the same pair, or the callback would stay registered after the view is gone.
const QByteArray kCtdExchangeProc = QByteArrayLiteral("TKx2CTDFrm.FillExchanges");
const QByteArray kCtdExchangeRowProc = QByteArrayLiteral("TKx2CTDFrm.AddExchangeItem");
const QByteArray kCtdMarketProc = QByteArrayLiteral("TKx2CTDFrm.FillMarkets");

// The grid's columns in their first order, by English caption.
const char* const kCtdCaptions[9] = {"Reference No.", "Symbol",   "Symbol Name",
                                     "Order Type",    "Price",    "Quantity",
                                     "Fill Quantity", "Status",   "Time"};
// Pixel widths, index for index with kCtdCaptions: "Reference No." starts at 119, "Symbol" at 63.
// They are starting values, since fitColumn() widens a column when its content needs more.
const int kCtdWidths[9] = {119, 63, 137, 77, 69, 70, 116, 61, 94};

// Headers are written and looked up through this same translation. A lookup with the bare English
// text would find no column once the captions are shown in another language.
QString ctdText(const char* english) {
    return MarketViewSupport::caption(english);
}

// A field of an enquiry line may not hold the line's separator or a line break: either would
// change the command the order server reads. True, with the user told, when it does.
bool refusedField(const QString& text) {
    // "12|34" is refused and "1234" passes. An empty text passes too, so callers test for
    // emptiness themselves.
    if (!text.contains(u'|') && !text.contains(u'\r') && !text.contains(u'\n'))
        return false;
    KX2ShowMessage(ctdText("A field of the enquiry may not contain \"|\" or a line break."));
    return true;
}

// The English caption of a header (layouts keep captions in English); other headers as
// they are.
QString captionKey(const QString& header) {
    // Compares with the translated captions, so this works in the language the grid currently
    // shows. localCaption() is the way back when a layout is loaded.
    for (const char* caption : kCtdCaptions)
        if (header == ctdText(caption))
            return QString::fromLatin1(caption);
    return header;
}

QString localCaption(const QString& key) {
    // A key that is not one of the nine captions is returned unchanged, which lets a header that
    // captionKey() could not map survive saving and loading.
    for (const char* caption : kCtdCaptions)
        if (key == QLatin1String(caption))
            return ctdText(caption);
    return key;
}

}  // namespace

TKx2CTDFrm::TKx2CTDFrm(QWidget* owner) : TFrameKx2Base(owner) {
    setObjectName(QStringLiteral("Kx2CTDFrm"));
}

// Everything registered under this view's pointer is withdrawn here, while the members still
// exist. The order list's callbacks hold a raw pointer to the control, which m_control frees only
// after this body has ended.
TKx2CTDFrm::~TKx2CTDFrm() {
    if (TZUBOrderList* list = TZUBOrderList::getInstance()) {
        list->RemoveAllTradeCallback(this);
        list->RemoveAllExchCallback(this);
    }
    stopMarketList();
    if (m_exchangeList)
        m_exchangeList->DeleteOnComplete(kCtdExchangeProc, this);
    if (m_exchangeRows)
        m_exchangeRows->DeleteOnData(kCtdExchangeRowProc, this);
}

QString TKx2CTDFrm::GetMenuCaption() const {
    return ctdText("Cross Trading Device");
}

// Mode 1 hides the view whatever the user's entitlement; in other modes the "CTD" entitlement
// decides.
bool TKx2CTDFrm::GetIsVisible() const {
    if (TKx2ApplicationProfile::GetInstance().Mode == 1)
        return false;
    return MarketViewSupport::entitled(GetRequireEntitlement());
}

// Gives a fresh, built view without a parent: broker ID, mode and grid content are not carried
// over. The caller has to take ownership.
TFrameKx2Base* TKx2CTDFrm::Clone() {
    auto* view = new TKx2CTDFrm();
    view->build();
    return view;
}

// Runs once per view. Widgets come first, then the signal connections, then the order list and
// control callbacks, and last the exchange list and colours, which both work on widgets made
// above.
void TKx2CTDFrm::build() {
    m_formatter = std::make_unique<TFormatter>();
    m_control = std::make_unique<TCrossTradeDeviceControl>();

    auto* top = new QWidget(this);
    top->setObjectName(QStringLiteral("pnlCTDQuery"));
    auto* query = new QHBoxLayout(top);
    auto* label = new QLabel(ctdText("Broker ID :"), top);
    label->setObjectName(QStringLiteral("Label1"));
    edtBrokerID = new Fennick::TColorEdit(top);
    edtBrokerID->setObjectName(QStringLiteral("edtBrokerID"));
    edtBrokerID->setFixedWidth(90);
    // Lets eventFilter() see the Enter key in the broker field.
    edtBrokerID->installEventFilter(this);
    ButQueryOrder = new QPushButton(ctdText("Query Order"), top);
    ButQueryOrder->setObjectName(QStringLiteral("ButQueryOrder"));
    ButQueryTrade = new QPushButton(ctdText("Query Trade"), top);
    ButQueryTrade->setObjectName(QStringLiteral("ButQueryTrade"));
    cbExchange = new QComboBox(top);
    cbExchange->setObjectName(QStringLiteral("cbExchange"));
    // Stays hidden until selectExchange() finds an entry to select. While it is hidden the queries
    // use "SEHK".
    cbExchange->setVisible(false);
    query->addWidget(label);
    query->addWidget(edtBrokerID);
    query->addWidget(ButQueryOrder);
    query->addWidget(ButQueryTrade);
    query->addWidget(cbExchange);
    query->addStretch();

    CTDGrid = new rt::TStringGrid(this);
    CTDGrid->setObjectName(QStringLiteral("CTDGrid"));
    CTDGrid->setColCount(9);
    // One header row and one empty row: the smallest state of the grid, and the one ClearGrid()
    // returns to. rowFor() relies on the empty last row.
    CTDGrid->setRowCount(2);
    CTDGrid->setFixedRows(1);
    CTDGrid->setFixedCols(0);
    CTDGrid->setColSizing(true);
    CTDGrid->setColMoving(true);
    for (int col = 0; col < 9; ++col)
        CTDGrid->setColWidths(col, kCtdWidths[col]);
    writeHeaders();

    auto* bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("pnlCTDCancel"));
    auto* cancels = new QHBoxLayout(bottom);
    GroupBox1 = new QGroupBox(bottom);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* orderBox = new QHBoxLayout(GroupBox1);
    ButCancel = new QPushButton(ctdText("Cancel current order only"), GroupBox1);
    ButCancel->setObjectName(QStringLiteral("ButCancel"));
    Butbulkcancel = new QPushButton(ctdText("Bulk cancel on stock"), GroupBox1);
    Butbulkcancel->setObjectName(QStringLiteral("Butbulkcancel"));
    orderBox->addWidget(ButCancel);
    orderBox->addWidget(Butbulkcancel);
    gpBulkCXLByMarket = new QGroupBox(bottom);
    gpBulkCXLByMarket->setObjectName(QStringLiteral("gpBulkCXLByMarket"));
    auto* marketBox = new QHBoxLayout(gpBulkCXLByMarket);
    lblBulkCXLMarket = new QLabel(ctdText("Market"), gpBulkCXLByMarket);
    lblBulkCXLMarket->setObjectName(QStringLiteral("lblBulkCXLMarket"));
    cmbBulkCXLMkt = new QComboBox(gpBulkCXLByMarket);
    cmbBulkCXLMkt->setObjectName(QStringLiteral("cmbBulkCXLMkt"));
    cmbBulkCXLMkt->setMinimumWidth(80);
    btnBulkCXLByMarket = new QPushButton(ctdText("Bulk cancel by market"), gpBulkCXLByMarket);
    btnBulkCXLByMarket->setObjectName(QStringLiteral("btnBulkCXLByMarket"));
    marketBox->addWidget(lblBulkCXLMarket);
    marketBox->addWidget(cmbBulkCXLMkt);
    marketBox->addWidget(btnBulkCXLByMarket);
    cancels->addWidget(GroupBox1);
    cancels->addWidget(gpBulkCXLByMarket);
    cancels->addStretch();
    // No row is selected and no market chosen yet, so there is nothing to cancel.
    // CTDGridSelectCell() and cmbBulkCXLMktChange() enable the buttons later.
    setCancelButtons(false);
    btnBulkCXLByMarket->setEnabled(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(top);
    layout->addWidget(CTDGrid, 1);
    layout->addWidget(bottom);

    connect(ButQueryOrder, &QPushButton::clicked, this, [this] { ButQueryOrderClick(); });
    connect(ButQueryTrade, &QPushButton::clicked, this, [this] { ButQueryTradeClick(); });
    connect(ButCancel, &QPushButton::clicked, this, [this] { ButCancelClick(); });
    connect(Butbulkcancel, &QPushButton::clicked, this, [this] { ButbulkcancelClick(); });
    connect(btnBulkCXLByMarket, &QPushButton::clicked, this, [this] { btnBulkCXLByMarketClick(); });
    connect(cmbBulkCXLMkt, &QComboBox::currentTextChanged, this, [this] { cmbBulkCXLMktChange(); });
    connect(cbExchange, &QComboBox::currentIndexChanged, this, [this] { ExchangeChanged(); });
    CTDGrid->OnSelectCell = [this](int col, int row, bool&) { CTDGridSelectCell(col, row); };
    // Calls FrameEnter() just when focus crosses into the view from outside. Going from the broker
    // field to a button does nothing, because the old widget is also inside; an old widget of null
    // counts as outside.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if (now && (now == this || isAncestorOf(now)) && (!old || (old != this && !isAncestorOf(old))))
            FrameEnter();
    });

    // The lambdas below capture this raw pointer, so they must be unregistered before m_control is
    // destroyed; the destructor does that.
    TCrossTradeDeviceControl* control = m_control.get();
    if (TZUBOrderList* list = TZUBOrderList::getInstance()) {
        list->RegisterAllTrade(
            this, [control](TObjectRef event, TObjectRef key) { control->TradeUpdated(event, key); });
        list->RegisterAllExch(this, [control](TObjectRef event, TObjectRef key) {
            control->ExchOrderUpdated(event, key);
        });
    }
    // The way back from the control: a query empties the grid through ClearGrid(), after which
    // orders, trades and symbol data arrive one record at a time.
    m_control->OnOrdersQueried = [this] { ClearGrid(); };
    m_control->OnTradesQueried = [this] { ClearGrid(); };
    m_control->OnExchOrder = [this](TexchOrder* record) { ShowExchOrder(record); };
    m_control->OnTrade = [this](TzubTrade* record) { ShowTrade(record); };
    m_control->OnSymbolData = [this](TsubItem* item) { ShowSymbolName(item); };

    startExchangeList();
    CTDGrid->setFixedFont(TitleFont);
    CTDGrid->setFont(DataFont);
    InitializeColor();
    // Repaints the view on each colour change announced on this channel. The handle is kept in
    // m_colours, a member, so it lives as long as the view.
    if (TKx2EventMgr* hub = TKx2EventMgr::GetInstance())
        m_colours = hub->ListenChannel(
            kx2cid::COLORUPDATE, [this](TObjectRef, TObjectRef) { InitializeColor(); }, this);
}

void TKx2CTDFrm::writeHeaders() {
    for (int col = 0; col < 9; ++col)
        CTDGrid->setCells(col, 0, ctdText(kCtdCaptions[col]));
}

// ---- exchanges and markets ------------------------------------------------------------

void TKx2CTDFrm::startExchangeList() {
    // Mode 0 takes the exchanges from a list that reports its completion as a whole; other modes
    // take them from a subscription that delivers row by row. Without a manager or list the
    // exchange box stays hidden.
    if (TKx2ApplicationProfile::GetInstance().Mode == 0) {
        TsubMgr* manager = TZUBOrderList::UserOrderFeedManager();
        if (!manager)
            return;
        m_exchangeList = manager->listOf(QStringLiteral("EXCHANGE"), true);
        if (!m_exchangeList)
            return;
        // A list that is already complete or already has entries is used at once. Otherwise the
        // fill waits for the completion callback.
        if (m_exchangeList->state == 1 || m_exchangeList->Count() > 0)
            fillExchanges(m_exchangeList);
        else
            m_exchangeList->AddOnComplete(kCtdExchangeProc, this,
                                          [this](void* list) { fillExchanges(static_cast<TsubList*>(list)); });
        return;
    }
    orderITS* its = orderITS::GetInstance();
    if (!its)
        return;
    m_exchangeRows = its->SubscribeList(QStringLiteral("EXCHANGE"));
    if (!m_exchangeRows)
        return;
    // Rows already present are read first, then later ones come through the callback.
    // addExchange() ignores a name it already has, so a row delivered twice adds no second entry.
    for (int i = 0; i < m_exchangeRows->getDataCount(); ++i)
        if (TsubItem* row = m_exchangeRows->getData(i))
            addExchange(row->getValue(0));
    m_exchangeRows->AddOnData(kCtdExchangeRowProc, this, [this](void* row) {
        if (auto* item = static_cast<TsubItem*>(row))
            addExchange(item->getValue(0));
    });
}

void TKx2CTDFrm::fillExchanges(TsubList* list) {
    if (!list)
        return;
    // Adding the first item to an empty combo box changes its current index, which would start
    // ExchangeChanged() in the middle of the fill. With signals blocked, selectExchange() makes
    // that call once at the end.
    const QSignalBlocker quiet(cbExchange);
    for (int i = 0; i < list->Count(); ++i) {
        const QString exchange = list->Strings(i);
        // Takes names that contain "SEHK" anywhere and are not in the box yet, so a repeated fill
        // leaves no duplicates.
        if (exchange.contains(QLatin1String("SEHK")) && cbExchange->findText(exchange) < 0)
            cbExchange->addItem(exchange);
    }
    selectExchange();
}

void TKx2CTDFrm::addExchange(const QString& exchange) {
    // The row-by-row counterpart of fillExchanges(), with the same test for name and duplicates.
    // Each accepted row runs the selection again.
    if (!exchange.contains(QLatin1String("SEHK")) || cbExchange->findText(exchange) >= 0)
        return;
    {
        const QSignalBlocker quiet(cbExchange);
        cbExchange->addItem(exchange);
    }
    selectExchange();
}

void TKx2CTDFrm::selectExchange() {
    QString wanted = QStringLiteral("SEHK");
    // An exchange from a loaded layout that came before the list takes precedence over "SEHK". It
    // is cleared on use, so it is applied once.
    if (!m_pendingExchange.isEmpty()) {
        wanted = m_pendingExchange;
        m_pendingExchange.clear();
    }
    const int index = cbExchange->findText(wanted);
    if (index < 0)
        return;
    {
        // Signals are blocked and ExchangeChanged() is called by hand below, so the markets load
        // exactly once, even when the index was already the wanted one and Qt would send no
        // signal.
        const QSignalBlocker quiet(cbExchange);
        cbExchange->setCurrentIndex(index);
    }
    cbExchange->setVisible(true);
    ExchangeChanged();
}

// Ends the wait for a market list. It may be called when none is pending, and afterwards
// m_marketList is null.
void TKx2CTDFrm::stopMarketList() {
    if (m_marketList)
        m_marketList->DeleteOnComplete(kCtdMarketProc, this);
    m_marketList = nullptr;
}

void TKx2CTDFrm::ExchangeChanged() {
    // Keeps the part before the first underscore: "SEHK_A" gives "SEHK", and the list asked for is
    // "MARKET_SEHK".
    const QString exchange = cbExchange->currentText().trimmed().section(u'_', 0, 0);
    if (exchange.isEmpty())
        return;
    // Drops the callback of the exchange chosen before, whose late answer would otherwise fill the
    // box with the wrong markets.
    stopMarketList();
    TsubMgr* manager = TsubMgr::last();
    if (!manager)
        return;
    TsubList* list = manager->listOf(QStringLiteral("MARKET_") + exchange, true);
    if (!list)
        return;
    // An empty list is not accepted here, even when its state is 1; the view then waits for
    // completion. m_marketList remembers the pending list so the callback can be withdrawn.
    if (list->state == 1 && list->Count() > 0) {
        fillMarkets(list);
        return;
    }
    m_marketList = list;
    list->AddOnComplete(kCtdMarketProc, this, [this](void* l) { fillMarkets(static_cast<TsubList*>(l)); });
}

void TKx2CTDFrm::fillMarkets(TsubList* list) {
    if (!list)
        return;
    {
        // Clearing and refilling would otherwise fire the change handler repeatedly; it is called
        // once below instead.
        const QSignalBlocker quiet(cmbBulkCXLMkt);
        cmbBulkCXLMkt->clear();
        cmbBulkCXLMkt->addItem(QString());
        for (int i = 0; i < list->Count(); ++i)
            cmbBulkCXLMkt->addItem(list->Strings(i));
        // Nothing is preselected, so the user must pick a market before the cancel button is
        // enabled. The blank first entry lets the choice be undone.
        cmbBulkCXLMkt->setCurrentIndex(-1);
    }
    cmbBulkCXLMktChange();
    // True just for a list that was waited for. One that was ready at once never became
    // m_marketList, so there is no callback to withdraw.
    if (list == m_marketList)
        stopMarketList();
}

// ---- the buttons ----------------------------------------------------------------------

bool TKx2CTDFrm::CheckBrokerID() {
    const QString typed = edtBrokerID->text();
    if (typed.isEmpty()) {
        KX2ShowMessage(ctdText("Please enter the broker ID."));
        return false;
    }
    if (refusedField(typed))
        return false;
    // From here on IsBrokerRecord() filters by this ID. Editing the field alone changes nothing;
    // the new text takes effect with the next button click that passes these checks.
    m_brokerId = typed;
    return true;
}

void TKx2CTDFrm::ClearGrid() {
    // The rows are cleared before the count is cut, so row 1, which remains, is left empty for the
    // next record. The highlight index is dropped because its row may no longer exist.
    for (int row = 1; row < CTDGrid->RowCount(); ++row)
        CTDGrid->clearRow(row);
    CTDGrid->setRowCount(2);
    m_highlighted = -1;
}

void TKx2CTDFrm::ButQueryOrderClick() {
    if (!CheckBrokerID())
        return;
    // Set before the query goes out, since ShowExchOrder() drops every record that arrives while
    // the mode is off.
    m_orderMode = true;
    // The large bold caption marks which of the two queries the grid answers; the other button
    // goes back to small and plain.
    QFont bold = ButQueryOrder->font(), plain = ButQueryTrade->font();
    bold.setPointSize(12);
    bold.setBold(true);
    plain.setPointSize(8);
    plain.setBold(false);
    ButQueryOrder->setFont(bold);
    ButQueryTrade->setFont(plain);
    const QString exchange = cbExchange->isVisible() ? cbExchange->currentText() : QStringLiteral("SEHK");
    m_control->QueryOrders(exchange, m_brokerId);
}

void TKx2CTDFrm::ButQueryTradeClick() {
    if (!CheckBrokerID())
        return;
    m_orderMode = false;
    // The cancels apply to orders, so they are switched off for a list of trades.
    // CTDGridSelectCell() keeps them off while m_orderMode is false.
    setCancelButtons(false);
    QFont bold = ButQueryTrade->font(), plain = ButQueryOrder->font();
    bold.setPointSize(12);
    bold.setBold(true);
    plain.setPointSize(8);
    plain.setBold(false);
    ButQueryTrade->setFont(bold);
    ButQueryOrder->setFont(plain);
    const QString exchange = cbExchange->isVisible() ? cbExchange->currentText() : QStringLiteral("SEHK");
    m_control->QueryTrades(exchange, m_brokerId);
}

// The caption is given in English and translated here. A missing column reads as an empty text,
// which callers treat like an empty cell.
QString TKx2CTDFrm::cell(const char* caption, int row) const {
    const int col = FindColumn(ctdText(caption));
    return col < 0 ? QString() : CTDGrid->Cells(col, row);
}

void TKx2CTDFrm::ButCancelClick() {
    if (!CheckBrokerID())
        return;
    const int row = CTDGrid->Row();
    if (FindColumn(ctdText("Reference No.")) < 0)
        return;
    const QString reference = cell("Reference No.", row);
    const QString symbol = cell("Symbol", row);
    const QString type = cell("Order Type", row);
    // Turns the shown letter back into the command's code: "B" becomes "0", any other text "1".
    // The empty row at the end has no type and is stopped by the test below.
    const QString side = type.trimmed() == QLatin1String("B") ? QStringLiteral("0") : QStringLiteral("1");
    // One check covers both fields, because a forbidden character in either one is also in the
    // joined text.
    if (!type.isEmpty() && !refusedField(reference + symbol))
        m_control->CancelOrder(QStringLiteral("SEHK"), m_brokerId, reference, symbol, side);
}

void TKx2CTDFrm::ButbulkcancelClick() {
    if (!CheckBrokerID())
        return;
    const QString symbol = cell("Symbol", CTDGrid->Row());
    // On the empty last row there is no symbol, so no command is sent.
    if (!symbol.isEmpty() && !refusedField(symbol))
        m_control->CancelBySymbol(QStringLiteral("SEHK"), m_brokerId, symbol);
}

void TKx2CTDFrm::btnBulkCXLByMarketClick() {
    if (!CheckBrokerID())
        return;
    // The text is normalised before it is tested and sent: " main " becomes "MAIN", and blanks
    // alone count as no market.
    const QString market = cmbBulkCXLMkt->currentText().trimmed().toUpper();
    if (market.isEmpty()) {
        KX2ShowMessage(ctdText("Please select the market "));
        return;
    }
    if (refusedField(market))
        return;
    m_control->CancelByMarket(QStringLiteral("SEHK"), m_brokerId, market);
}

void TKx2CTDFrm::cmbBulkCXLMktChange() {
    // Uses the same trimmed test as the click handler, so the blank entry disables the button.
    btnBulkCXLByMarket->setEnabled(!cmbBulkCXLMkt->currentText().trimmed().isEmpty());
}

void TKx2CTDFrm::setCancelButtons(bool enabled) {
    ButCancel->setEnabled(enabled);
    Butbulkcancel->setEnabled(enabled);
}

void TKx2CTDFrm::CTDGridSelectCell(int, int row) {
    // Gives the previously highlighted row its normal colours back. The range test guards against
    // an index left over from a longer grid.
    if (m_highlighted > 0 && m_highlighted < CTDGrid->RowCount()) {
        CTDGrid->resetRowColor(m_highlighted);
        CTDGrid->setRowFontColor(m_highlighted, DataColor);
    }
    m_highlighted = -1;
    if (row > 0 && row < CTDGrid->RowCount()) {
        // A scheme without selection colours takes the platform's, never black on black.
        TUserConfigMgr& store = TUserConfigMgr::GetInstance();
        const QString scheme = store.GetStrValue(QStringLiteral("Preference"), QStringLiteral("Color"));
        CTDGrid->setRowColor(row, store.GetColorValueDef(scheme, QStringLiteral("coSelectedBground"), rt::clHighlight));
        CTDGrid->setRowFontColor(
            row, store.GetColorValueDef(scheme, QStringLiteral("coSelectedFground"), rt::clHighlightText));
        m_highlighted = row;
    }
    const QString status = cell("Status", row);
    // A default record, made once, used just to get the text of status 4 for comparison with the
    // cell.
    static const TexchOrder statusTexts;
    // Cancelling needs an order list, a data row and a status other than number 4. The empty last
    // row has no status and so leaves both buttons disabled.
    setCancelButtons(m_orderMode && row > 0 && !status.isEmpty() &&
                     status != statusTexts.RawStatus(4));
}

void TKx2CTDFrm::FrameEnter() {
    writeHeaders();
    // Price, Quantity and Fill Quantity in the first column order.
    for (int col : {4, 5, 6})
        CTDGrid->setColAlignment(col, rt::alLeft);
    CTDGrid->SelectCell(1, 1);
    m_orderMode = true;
}

bool TKx2CTDFrm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edtBrokerID && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            ButQueryOrder->isEnabled() && ButQueryOrder->isVisible()) {
            // Enter moves on to the query; it does not start it.
            ButQueryOrder->setFocus();
            // The key is consumed here. If the button is hidden or disabled, the key goes on to
            // the base class instead.
            return true;
        }
    }
    return TFrameKx2Base::eventFilter(watched, event);
}

// ---- the answers ----------------------------------------------------------------------

int TKx2CTDFrm::FindColumn(const QString& caption) const {
    const QString wanted = caption.trimmed();
    // Reads the header row from left to right, so a caption that occurs twice gives the leftmost
    // column.
    for (int col = 0; col < CTDGrid->ColCount(); ++col)
        if (CTDGrid->Cells(col, 0) == wanted)
            return col;
    return -1;
}

bool TKx2CTDFrm::IsBrokerRecord(const QString& user) const {
    // The first character of the user is skipped: "X1234" belongs to broker "1234". A user of one
    // character or none leaves an empty broker and is rejected, even before any ID has been
    // entered.
    const QString broker = user.trimmed().mid(1);
    return !broker.isEmpty() && broker == m_brokerId;
}

int TKx2CTDFrm::rowFor(const QString& reference) {
    const int col = FindColumn(ctdText("Reference No."));
    const QString wanted = reference.trimmed();
    // An announced record with a known number returns its existing row, so an update overwrites
    // rather than adds. If the reference column is missing, the loop is skipped and the last row
    // is used.
    for (int row = 1; col >= 0 && row < CTDGrid->RowCount(); ++row)
        if (!CTDGrid->Cells(col, row).trimmed().isEmpty() &&
            CTDGrid->Cells(col, row).trimmed() == wanted)
            return row;
    // The grid always ends with an empty row: the record takes it and one more follows.
    const int row = CTDGrid->RowCount() - 1;
    // After a clear the count is 2: the first record gets row 1 and the count becomes 3, leaving
    // row 2 empty for the next.
    CTDGrid->setRowCount(CTDGrid->RowCount() + 1);
    return row;
}

// cells must follow the order of kCtdCaptions. Each value goes to wherever its header stands now,
// and one without a column is skipped.
void TKx2CTDFrm::fillRow(int row, const QString cells[9]) {
    for (int i = 0; i < 9; ++i) {
        const int col = FindColumn(ctdText(kCtdCaptions[i]));
        if (col < 0)
            continue;
        CTDGrid->setCells(col, row, cells[i]);
        fitColumn(col);
    }
}

void TKx2CTDFrm::fitColumn(int col) {
    // A longer name or number than the column was sized for widens it, never clips.
    if (CTDGrid->ContentWidth(col) > CTDGrid->ColWidths(col))
        CTDGrid->setColWidths(col, CTDGrid->ContentWidth(col));
}

void TKx2CTDFrm::sortOnTime() {
    const int col = FindColumn(ctdText("Time"));
    if (col < 0)
        return;
    // The highlight marks the row under the current cell, whatever record the sort puts there.
    if (m_highlighted > 0 && m_highlighted < CTDGrid->RowCount()) {
        CTDGrid->resetRowColor(m_highlighted);
        CTDGrid->setRowFontColor(m_highlighted, DataColor);
    }
    // Already reset above, so the selection call after the sort must not restore this row a second
    // time.
    m_highlighted = -1;
    CTDGrid->SortRows(col, [](const QString& a, const QString& b) { return a.compare(b); }, false);
    // Selecting again also refreshes the cancel buttons, because another record may now be in the
    // current row.
    if (CTDGrid->Row() > 0)
        CTDGridSelectCell(CTDGrid->Col(), CTDGrid->Row());
}

void TKx2CTDFrm::ShowExchOrder(TexchOrder* record) {
    if (!m_orderMode || !record || !IsBrokerRecord(record->user))
        return;
    // Same order as kCtdCaptions, since fillRow() pairs the two by index. The "B" written for side
    // 0 is what ButCancelClick() reads back.
    const QString cells[9] = {
        record->orderNo,
        record->symbol,
        record->symbolEng(),
        record->side == 0 ? QStringLiteral("B") : QStringLiteral("S"),
        m_formatter->FormatRecordField(record, QStringLiteral("RPrice")),
        m_formatter->FormatRecordField(record, QStringLiteral("RQty")),
        TFormatter::FormatNumber(0, false, record->fillQty),
        record->RawStatus(record->status),
        m_formatter->FormatRecordField(record, QStringLiteral("ROrder_Time"))};
    fillRow(rowFor(record->orderNo), cells);
    sortOnTime();
}

void TKx2CTDFrm::ShowTrade(TzubTrade* record) {
    if (m_orderMode || !record || !IsBrokerRecord(record->user))
        return;
    // A trade the exchange sent without a status is a completed one; the cell says so
    // while the list's record stays as it came.
    const int status = record->status == 0 ? 3 : record->status;
    // A trade has one quantity, shown under both Quantity and Fill Quantity.
    const QString qty = m_formatter->FormatTradeRecordField(record, QStringLiteral("RFill_Qty"));
    const QString cells[9] = {
        record->tradeNo,
        record->symbol,
        record->symbolEng(),
        record->side == 0 ? QStringLiteral("B") : QStringLiteral("S"),
        m_formatter->FormatTradeRecordField(record, QStringLiteral("RFill_Price")),
        qty,
        qty,
        record->RawStatus(status),
        m_formatter->FormatTradeRecordField(record, QStringLiteral("REXE_Time"))};
    fillRow(rowFor(record->tradeNo), cells);
    sortOnTime();
    // Moves the highlight to the first data row after each trade; the column argument is not used.
    CTDGridSelectCell(1, 1);
}

void TKx2CTDFrm::ShowSymbolName(TsubItem* item) {
    const int symbolCol = FindColumn(ctdText("Symbol"));
    const int nameCol = FindColumn(ctdText("Symbol Name"));
    if (!item || symbolCol < 0 || nameCol < 0)
        return;
    // Several records can share a symbol, so the loop goes on after a match and fills the name in
    // each such row.
    for (int row = 1; row < CTDGrid->RowCount(); ++row)
        if (CTDGrid->Cells(symbolCol, row) == item->key)
            CTDGrid->setCells(nameCol, row, item->getValue(21));
    fitColumn(nameCol);
}

// ---- layout and colours ---------------------------------------------------------------

QByteArray TKx2CTDFrm::GetLayoutData() {
    // A view that was not built has no grid and gives empty data.
    if (!CTDGrid)
        return {};
    QStringList values;
    values << QStringLiteral("edtBrokerID=") + edtBrokerID->text();
    if (cbExchange->currentIndex() >= 0)
        values << QStringLiteral("cbExchange=") + cbExchange->currentText();
    QString columns;
    // Columns are saved in their present order as caption, backquote, width and end mark, for
    // example "Symbol`63~e~". English captions let the layout be loaded under another language.
    for (int col = 0; col < CTDGrid->ColCount(); ++col)
        columns += captionKey(CTDGrid->Cells(col, 0)) + u'`' +
                   QString::number(CTDGrid->ColWidths(col)) + QStringLiteral("~e~");
    values << QStringLiteral("CTDGrid=") + columns;
    return GetBytes(rt::joinCommaText(values));
}

void TKx2CTDFrm::SetLayoutData(const QByteArray& data) {
    TFrameKx2Base::SetLayoutData(data);
    if (!CTDGrid)
        return;
    rt::TStringList values;
    values.SetCommaText(GetString(data));
    edtBrokerID->setText(values.Values(QStringLiteral("edtBrokerID")));
    const QString exchange = values.Values(QStringLiteral("cbExchange"));
    if (!exchange.isEmpty()) {
        // Before the exchanges have arrived there is nothing to select, so the name waits in
        // m_pendingExchange for selectExchange(). A name missing from a filled box is ignored.
        if (cbExchange->count() == 0) {
            m_pendingExchange = exchange;
        } else if (const int index = cbExchange->findText(exchange); index >= 0) {
            {
                const QSignalBlocker quiet(cbExchange);
                cbExchange->setCurrentIndex(index);
            }
            ExchangeChanged();
        }
    }
    const QString columns = values.Values(QStringLiteral("CTDGrid"));
    if (columns.isEmpty())
        return;
    QStringList pieces = columns.split(QStringLiteral("~e~"));
    // Each column ends with the mark, so nine columns split into ten pieces, the last one empty.
    // It must go before the count is compared.
    if (pieces.size() > 1 && pieces.last().isEmpty())
        pieces.removeLast();
    // A layout of another grid (a different column count) leaves the headers alone.
    if (pieces.size() != CTDGrid->ColCount())
        return;
    for (int col = 0; col < pieces.size(); ++col)
        CTDGrid->setCells(col, 0, localCaption(pieces.at(col).section(u'`', 0, 0)));
}

void TKx2CTDFrm::InitializeColor() {
    TFrameKx2Base::InitializeColor();
    // Needed for a view on which build() has not run: the widgets used below do not exist there.
    if (!CTDGrid)
        return;
    TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    const QString scheme = store.GetStrValue(QStringLiteral("Preference"), QStringLiteral("Color"));
    if (!scheme.isEmpty()) {
        CTDGrid->setColor(store.GetColorValueDef(scheme, QStringLiteral("coOrdBkBground"), GridBackColor));
        CTDGrid->setSelectedCellColors(
            store.GetColorValueDef(scheme, QStringLiteral("coSelectedBground"), rt::clHighlight),
            store.GetColorValueDef(scheme, QStringLiteral("coSelectedFground"), rt::clHighlightText));
    } else {
        CTDGrid->setColor(GridBackColor);
    }
    // The two panels are found by the object names given in build(), so a name changed there must
    // be changed here too.
    for (QWidget* panel : {static_cast<QWidget*>(this), findChild<QWidget*>(QStringLiteral("pnlCTDQuery")),
                           findChild<QWidget*>(QStringLiteral("pnlCTDCancel"))})
        if (panel)
            applyBackColor(panel, BackColor);
    for (QLabel* label : findChildren<QLabel*>())
        applyFontColor(label, LabelFontColor);
    edtBrokerID->SetFontColor(DataColor);
    edtBrokerID->SetColor(NormalInputBackColor);
    edtBrokerID->SetBorderColor(coBorderColor);
    for (QGroupBox* box : {GroupBox1, gpBulkCXLByMarket})
        applyFontColor(box, DataColor);
    CTDGrid->setFontColor(DataColor);
    CTDGrid->setFixedColor(TitleBackColor);
    CTDGrid->setRowFontColor(0, TitleFontColor);
    applyGridLines(CTDGrid, scheme);
}
