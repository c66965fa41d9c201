/*
 * Shows the feed's trades summed per broker for the exchange picked in the combo box. The
 * constructor only names the frame; Clone makes a frame and runs build, which creates the widgets
 * and wires the callbacks. Refresh goes through the control to the model's Load, and the model's
 * events come back through the control to RefreshData, which rebuilds or extends the rows. The
 * rows hold plain pointers to brokers this code never deletes. The filter buttons refill the trade
 * lists from those brokers, and the report is written from the texts on screen.
 */
#include "Kx2CTFView.h"

#include "BoundaryFilter.h"
#include "CTFControl.h"
#include "CTFDataModel.h"
#include "Formatter.h"
#include "GlobeProfile.h"
#include "KX2Dialogs.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2EventMgr.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2Utils.h"
#include "MarketViewSupport.h"
#include "UserConfigMgr.h"
#include "rtStringGrid.h"
#include "rtStringList.h"
#include "rtSysUtils.h"
#include "rtUrlOpener.h"
#include "zubTrade.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTemporaryFile>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The namespace-scope object registers the view during static initialisation. The factory returns
// a frame whose build has not run, so its widget pointers are null; this is why several methods
// test them first.
struct RegisterCTF {
    RegisterCTF() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            8, [] { return static_cast<TFrameKx2Base*>(new TKx2CTFFrm); });
    }
} registerCTF;

QString res(const char* text) {
    return MarketViewSupport::caption(text);
}

// Shared by the headings and the row edits, so that both line up. Starting at x = 30, the six
// widths add up to 540 and end at 570, left of the trade lists at 585.
const int kEditWidths[6] = {40, 110, 110, 110, 110, 60};
const char* const kTitles[] = {"Broker", "Total Buy", "Total Sell", "Total Net", "Total Turnover",
                               "%Share"};
const char* const kWidths[] = {"9%", "21%", "21%", "21%", "21%", "16%"};
const QString kThin =
    QStringLiteral(" Style=\" border-top: 1 solid #000000; border-bottom: 1 solid #000000;\"");
const QString kThick =
    QStringLiteral(" Style=\" border-top: 2 solid #000000; border-bottom: 2 solid #000000;\"");

// The text is escaped so that a character such as & or < in it cannot break the markup. The
// three-argument arg() fills all places in one pass, so a "%" in a width or a text is not taken
// for a place marker.
QString cell(int column, const QString& style, const QString& text) {
    return QStringLiteral("<td width=\"%1\"%2>%3</p></td>")
        .arg(QLatin1String(kWidths[column]), style, text.toHtmlEscaped());
}

QLineEdit* readOnlyEdit(QWidget* parent, const char* name = nullptr) {
    auto* edit = new QLineEdit(parent);
    if (name)
        edit->setObjectName(QLatin1String(name));
    edit->setReadOnly(true);
    edit->setAlignment(Qt::AlignRight);
    return edit;
}

void setTitles(rt::TStringGrid* grid) {
    const char* const titles[] = {"Time", "B/S", "Symbol", "Price", "Quantity"};
    for (int col = 0; col < 5; ++col)
        grid->setCells(col, 0, res(titles[col]));
}

}  // namespace

TKx2CTFFrm::TKx2CTFFrm(QWidget* owner) : TFrameKx2Base(owner) {
    setObjectName(QStringLiteral("Kx2CTFFrm"));
}

// m_control exists only after build, so an unbuilt frame has nothing to withdraw. The model's
// callback holds a plain pointer to the control and must be removed before the control is
// destroyed with the members.
TKx2CTFFrm::~TKx2CTFFrm() {
    if (m_control) {
        TCTFDataModel::GetInstance().RemoveCTFCallback(this);
        m_control->OnData = nullptr;
        m_control->OnLoad = nullptr;
    }
}

QString TKx2CTFFrm::GetMenuCaption() const {
    return res("Central Trade Feed");
}

// Mode 1 hides the view whatever the user's entitlement; in other modes the entitlement decides.
bool TKx2CTFFrm::GetIsVisible() const {
    if (TKx2ApplicationProfile::GetInstance().Mode == 1)
        return false;
    return MarketViewSupport::entitled(GetRequireEntitlement());
}

// Copies no state from this frame: the new one starts with the default exchange and filter, and
// without a parent widget.
TFrameKx2Base* TKx2CTFFrm::Clone() {
    auto* view = new TKx2CTFFrm();
    view->build();
    return view;
}

void TKx2CTFFrm::build() {
    auto* top = new QHBoxLayout;
    btnRefresh = new QPushButton(res("Refresh"), this);
    btnRefresh->setObjectName(QStringLiteral("btnRefresh"));
    btnPrint = new QPushButton(res("Print Broker Trade Summary"), this);
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    cmbExchanges = new QComboBox(this);
    cmbExchanges->setObjectName(QStringLiteral("cmbExchanges"));
    // SEHK is put in first, whatever the configuration holds, so it is the default at index 0.
    // Entries are trimmed and upper-cased before the duplicate test: "sehk,abc,ABC" adds only ABC.
    cmbExchanges->addItem(QStringLiteral("SEHK"));
    for (const QString& entry : rt::splitCommaText(
             TUserConfigMgr::GetInstance().GetStrValue("CLIENT APP", "TradeFeedExchanges"))) {
        const QString exchange = entry.trimmed().toUpper();
        if (!exchange.isEmpty() && cmbExchanges->findText(exchange) < 0)
            cmbExchanges->addItem(exchange);
    }
    cmbExchanges->setCurrentIndex(0);
    cmbExchanges->installEventFilter(this);
    top->addWidget(btnRefresh);
    top->addWidget(btnPrint);
    top->addWidget(cmbExchanges);
    top->addStretch();

    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setFixedHeight(24);
    int left = 30;
    for (int i = 0; i < 6; ++i) {
        auto* label = new QLabel(res(kTitles[i]), GroupBox1);
        label->setGeometry(left, 4, kEditWidths[i], 16);
        left += kEditWidths[i];
        m_titles << label;
    }
    lblBroker = m_titles.first();
    left = 585;
    for (const char* title : {"Time", "BS", "Stock", "Price", "Quantity"}) {
        auto* label = new QLabel(res(title), GroupBox1);
        label->setGeometry(left, 4, 60, 16);
        left += 60;
    }

    Panel1 = new QScrollArea(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    // The container keeps the size RefreshData gives it, so a long broker list scrolls instead of
    // being squeezed into the panel.
    Panel1->setWidgetResizable(false);

    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    auto* totals = new QHBoxLayout(Panel2);
    totals->addWidget(new QLabel(res("Total"), Panel2));
    edtTotalBuy = readOnlyEdit(Panel2, "edtTotalBuy");
    edtTotalSell = readOnlyEdit(Panel2, "edtTotalSell");
    edtTotalNet = readOnlyEdit(Panel2, "edtTotalNet");
    edtTotalTurnover = readOnlyEdit(Panel2, "edtTotalTurnover");
    for (QLineEdit* edit : {edtTotalBuy, edtTotalSell, edtTotalNet, edtTotalTurnover})
        totals->addWidget(edit);
    auto* filterBox = new QGroupBox(res("Filter Trades By Market Value"), Panel2);
    auto* filters = new QHBoxLayout(filterBox);
    // Holds the addresses of the member pointers so that the loop can fill them. The order must
    // match radioNames, which is read by position. Those names are also the keys of the saved
    // layout, so a changed name would no longer match layouts already stored.
    const std::pair<QRadioButton**, const char*> radios[] = {
        {&RadioButtonall, "All"}, {&RadioButton200, "> 200K"}, {&RadioButton500, "> 500K"},
        {&RadioButton1000, "> 1M"}, {&RadioButtonother, ">"}};
    const char* const radioNames[] = {"RadioButtonall", "RadioButton200", "RadioButton500",
                                      "RadioButton1000", "RadioButtonother"};
    int n = 0;
    for (const auto& [target, caption] : radios) {
        *target = new QRadioButton(res(caption), filterBox);
        (*target)->setObjectName(QLatin1String(radioNames[n++]));
        filters->addWidget(*target);
        // clicked is sent for a user's click but not for setChecked, so setting a button from code
        // does not refill the trade lists.
        connect(*target, &QRadioButton::clicked, this, [this] { FilterTradesCheck(); });
    }
    RadioButtonall->setChecked(true);
    edtFilter = new QLineEdit(filterBox);
    edtFilter->setObjectName(QStringLiteral("edtFilter"));
    edtFilter->setEnabled(false);
    edtFilter->installEventFilter(this);
    filters->addWidget(edtFilter);
    totals->addWidget(filterBox);

    Panel3 = new QWidget(this);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    auto* detailLayout = new QVBoxLayout(Panel3);
    gb_tradedetail = new QGroupBox(res("Trade for Broker : "), Panel3);
    gb_tradedetail->setObjectName(QStringLiteral("gb_tradedetail"));
    detailLayout->addWidget(gb_tradedetail);
    auto* detail = new QHBoxLayout(gb_tradedetail);
    lblBrokerid = new QLabel(gb_tradedetail);
    lblBrokerid->setObjectName(QStringLiteral("lblBrokerid"));
    detail->addWidget(lblBrokerid);
    const int buyWidths[] = {64, 34, 64, 78, 103}, sellWidths[] = {64, 35, 64, 83, 96};
    for (auto [grid, name, widths] :
         {std::tuple{&BuyTradeGrid, "BuyTradeGrid", buyWidths}, {&SellTradeGrid, "SellTradeGrid", sellWidths}}) {
        *grid = new rt::TStringGrid(gb_tradedetail);
        (*grid)->setObjectName(QLatin1String(name));
        (*grid)->setColCount(5);
        (*grid)->setRowCount(2);
        (*grid)->setFixedRows(1);
        (*grid)->setFixedCols(0);
        for (int col = 0; col < 5; ++col)
            (*grid)->setColWidths(col, widths[col]);
        detail->addWidget(*grid);
    }
    Panel3->setFixedHeight(180);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(GroupBox1);
    layout->addWidget(Panel1, 1);
    layout->addWidget(Panel2);
    layout->addWidget(Panel3);

    m_container = new QWidget;
    Panel1->setWidget(m_container);
    // Needs lblBrokerid and both grids, so it can run only after they are made.
    clearDetail();

    m_control = std::make_unique<TCTFControl>();
    TCTFDataModel& model = TCTFDataModel::GetInstance();
    m_control->OnLoad = [&model](const QString& brokers, const QString& accounts) {
        model.Load(brokers, accounts);
    };
    // The model's callback captures the control itself, not the view; events then reach the view
    // through OnData, which the destructor resets.
    TCTFControl* control = m_control.get();
    m_data = model.RegisterCTFCallback(
        [control](TObjectRef event, TObjectRef key) { control->RefreshCTFData(event, key); }, this);
    m_control->OnData = [this](TObjectRef event, TObjectRef key) { RefreshData(event, key); };
    connect(btnRefresh, &QPushButton::clicked, this, [this] { btnRefreshClick(); });
    // Entering the view from another control of the program starts with no broker's detail
    // shown; the program coming back to the front (no focus before) keeps it.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        // isAncestorOf does not count the view itself, hence the separate test of old against
        // this. Focus moving between two controls inside the view does not clear the detail.
        if (old && now && isAncestorOf(now) && old != this && !isAncestorOf(old))
            FrameEnter();
    });
    connect(btnPrint, &QPushButton::clicked, this, [this] { btnPrintClick(); });
    // Connected after the list is filled and index 0 is set, so building the view does not run
    // cmbExchangesChange.
    connect(cmbExchanges, &QComboBox::currentIndexChanged, this, [this] { cmbExchangesChange(); });

    // Colours the panels and grids, so it has to follow their creation. Later colour updates
    // arrive through the event hub, if there is one.
    InitializeColor();
    if (TKx2EventMgr* hub = TKx2EventMgr::GetInstance())
        m_colours = hub->ListenChannel(
            kx2cid::COLORUPDATE, [this](TObjectRef, TObjectRef) { InitializeColor(); }, this);
}

void TKx2CTFFrm::InitializeColor() {
    TFrameKx2Base::InitializeColor();
    // Before build there are no panels or grids to colour, and only the base class part applies.
    if (!BuyTradeGrid)
        return;
    for (QWidget* panel : {static_cast<QWidget*>(this), Panel2, Panel3})
        applyBackColor(panel, BackColor);
    const TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    const QString scheme = store.GetStrValue(QStringLiteral("Preference"), QStringLiteral("Color"));
    const struct {
        rt::TStringGrid* grid;
        const char* titleKey;
    } sides[] = {{BuyTradeGrid, "coBuyColorLabel"}, {SellTradeGrid, "coSellColorLabel"}};
    for (const auto& side : sides) {
        side.grid->setColor(GridBackColor);
        side.grid->setFontColor(DataColor);
        side.grid->setRowFontColor(0, TitleFontColor);
        // The title rows in the side's label colour, the scheme's title ground without one.
        side.grid->setRowColor(0, store.GetColorValueDef(scheme, QLatin1String(side.titleKey), TitleBackColor));
    }
}

QString TKx2CTFFrm::SelectedExchange() const {
    return cmbExchanges ? cmbExchanges->currentText() : QStringLiteral("SEHK");
}

// A trade without an exchange counts as SEHK: an empty exchange matches "SEHK" but no other
// selection.
bool TKx2CTFFrm::IsMyTrade(const TzubTrade& trade, const QString& exchange) {
    return trade.exchange == exchange ||
           (trade.exchange.isEmpty() && exchange == QLatin1String("SEHK"));
}

// Pads to 14 characters: 1234.5 becomes "1,234.50" with six spaces in front. Longer texts are not
// cut.
QString TKx2CTFFrm::MoneyText(double value) {
    return rt::FormatFloat(QStringLiteral("#,##0.00"), value).rightJustified(14);
}

// A turnover of 25 in a total of 200 gives 12.5, shown as "12.500%" with one leading space to make
// 8 characters.
QString TKx2CTFFrm::ShareText(double turnover, double total) {
    // No turnover at all on the feed: every broker's share reads as none rather than as a
    // division by zero.
    const double share = total != 0 ? turnover / total * 100 : 0;
    return (rt::FormatFloat(QStringLiteral("#,##0.000"), share) + u'%').rightJustified(8);
}

void TKx2CTFFrm::btnRefreshClick() {
    if (m_control)
        m_control->RequestData();
}

// Deleting the widgets one by one takes them out of the container, so its own deletion does not
// meet them again. The list has to be emptied with them, as its pointers no longer lead anywhere,
// and the detail goes too because it belonged to one of the old rows.
void TKx2CTFFrm::clearRows() {
    for (TBrokerRow& row : m_rows) {
        for (QLineEdit* edit : row.edits)
            delete edit;
        delete row.trades;
        delete row.pick;
    }
    m_rows.clear();
    clearDetail();
    m_container = new QWidget;
    Panel1->setWidget(m_container);  // the old container goes with it
}

// The type of the event decides: the whole model rebuilds all rows and totals, a single broker
// adds one row, and anything else is ignored.
void TKx2CTFFrm::RefreshData(TObjectRef event, TObjectRef) {
    if (auto* model = event.as<TCTFDataModel>()) {
        clearRows();
        // The model and the buy total must be set before rows are added, because RecalculateShare
        // returns early while either is missing and the share column would stay blank.
        m_model = model;
        const QString exchange = SelectedExchange();
        const double buy = model->GetBuyValue(exchange), sell = model->GetSellValue(exchange);
        edtTotalBuy->setText(MoneyText(buy));
        edtTotalSell->setText(MoneyText(sell));
        edtTotalNet->setText(MoneyText(buy - sell));
        edtTotalTurnover->setText(MoneyText(model->GetTurnover(exchange)));
        for (int i = 0; i < model->Brokers.Count(); ++i)
            addBrokerRow(model->Brokers.At(i));
        // Uses the number of rows, not of brokers, since brokers without the selected exchange get
        // none. Three rows make a height of 85, and the edits of the third end at 77.
        m_container->resize(900, int(m_rows.size()) * 25 + 10);
    } else if (auto* broker = event.as<TBrokerInfo>()) {
        addBrokerRow(broker);
    }
}

// Adds nothing for a null broker or one without the selected exchange. Otherwise it builds the
// row's widgets, fills its trades through the current filter and then brings the shares of all
// rows up to date.
void TKx2CTFFrm::addBrokerRow(TBrokerInfo* broker) {
    const QString exchange = SelectedExchange();
    if (!broker || !broker->HasExchange(exchange))
        return;
    // The broker's own sums serve for SEHK; any other exchange takes its figures from the broker's
    // entry for that feed.
    double buy = broker->BuyValue, sell = broker->SellValue, turnover = broker->TotalValue;
    if (exchange != QLatin1String("SEHK")) {
        const TTradeFeedInfo* feed = broker->Exchanges.Get(exchange);
        if (!feed)
            return;
        buy = feed->BuyValue;
        sell = feed->SellValue;
        turnover = feed->GetTotal();
    }
    TBrokerRow row;
    row.broker = broker;
    // Counts from 1 and sets the vertical place: the edits of row 1 start at y = 5 and those of
    // row 2 at 30, with the radio button 2 pixels lower.
    const int n = int(m_rows.size()) + 1;
    QFont font(QStringLiteral("Courier New"));
    font.setPointSize(8);
    row.pick = new QRadioButton(m_container);
    row.pick->setGeometry(10, n * 25 - 18, 20, 20);
    int left = 30;
    const QString texts[5] = {broker->BrokerId, MoneyText(buy), MoneyText(sell),
                              MoneyText(buy - sell), MoneyText(turnover)};
    // Six edits but five texts: the last one, the share, is left empty here and filled by
    // RecalculateShare.
    for (int i = 0; i < 6; ++i) {
        row.edits[i] = readOnlyEdit(m_container);
        row.edits[i]->setFont(font);
        row.edits[i]->setGeometry(left, n * 25 - 20, kEditWidths[i], 22);
        if (i < 5)
            row.edits[i]->setText(texts[i]);
        left += kEditWidths[i];
    }
    row.edits[0]->setAlignment(Qt::AlignLeft);
    row.trades = new QComboBox(m_container);
    row.trades->setFont(font);
    row.trades->setGeometry(585, n * 25 - 20, 300, 22);
    // Captured by value for the click. It stays right because rows are only appended or all
    // cleared together; removing or sorting single rows would make the buttons open the wrong
    // broker.
    const int index = int(m_rows.size());
    connect(row.pick, &QRadioButton::clicked, this, [this, index] { ShowBrokerDetail(index); });
    // Widgets added to a parent that is already on screen stay hidden until shown explicitly.
    for (QWidget* w : std::initializer_list<QWidget*>{row.pick, row.trades})
        w->show();
    for (QLineEdit* edit : row.edits)
        edit->show();
    if (broker->TradeCount() > 0)
        fillTrades(row, *getBoundaryFilter());
    // The row must be in the list before the shares are computed, or its own share would be
    // missed.
    m_rows << row;
    RecalculateShare();
}

// Rebuilds one row's list from the broker's trades, so a changed filter needs no new load. A trade
// must belong to the selected exchange and pass the filter to be listed.
void TKx2CTFFrm::fillTrades(TBrokerRow& row, const TBoundaryFilter& filter) {
    row.trades->clear();
    const QString exchange = SelectedExchange();
    const TFormatter& formatter = TFormatter::GetInstance();
    for (int i = 0; i < row.broker->TradeCount(); ++i) {
        const TzubTrade* trade = row.broker->TradeAt(i);
        if (!trade || !IsMyTrade(*trade, exchange) || !filter.filterTrades(*trade))
            continue;
        // The parts are padded to 5, 5, 8, 8 and 10 characters, 36 in all, and line up as columns
        // in the fixed-width font set in addBrokerRow.
        row.trades->addItem(
            trade->exeTime.rightJustified(5) + trade->GetBuySellText().rightJustified(5) +
            trade->symbol.rightJustified(8) +
            formatter.FormatSymbolValue(trade->symbol, TFormatter::kPrice, 0, 0, trade->fillPrice)
                .rightJustified(8) +
            TFormatter::FormatQuantity(qint64(trade->fillQty)).rightJustified(10));
    }
    if (row.trades->count() > 0)
        row.trades->setCurrentIndex(0);
}

void TKx2CTFFrm::refillTrades(const TBoundaryFilter& filter) {
    for (TBrokerRow& row : m_rows)
        fillTrades(row, filter);
}

// Does nothing until totals are shown and a model has arrived. Every row is redone, not just the
// newest, because a changed total alters the share of each broker.
void TKx2CTFFrm::RecalculateShare() {
    if (edtTotalBuy->text().isEmpty() || !m_model)
        return;
    const QString exchange = SelectedExchange();
    const double buy = m_model->GetBuyValue(exchange), sell = m_model->GetSellValue(exchange);
    const double total = m_model->GetTurnover(exchange);
    edtTotalBuy->setText(MoneyText(buy));
    edtTotalSell->setText(MoneyText(sell));
    edtTotalNet->setText(MoneyText(buy - sell));
    edtTotalTurnover->setText(MoneyText(total));
    for (TBrokerRow& row : m_rows) {
        double turnover = row.broker->TotalValue;
        if (exchange != QLatin1String("SEHK")) {
            const TTradeFeedInfo* feed = row.broker->Exchanges.Get(exchange);
            // A broker without an entry for this exchange counts as no turnover, which gives a
            // share of 0.
            turnover = feed ? feed->GetTotal() : 0;
        }
        row.edits[5]->setText(ShareText(turnover, total));
    }
}

// Each choice sets a lower bound on field 38, the market value. The bound is strict, so with ">
// 200K" a trade worth exactly 200000 is left out. "All", or an empty edit under ">", gives a
// filter without bounds. So does a text that is not a number; only a caller passing valid can tell
// that case apart.
std::unique_ptr<TBoundaryFilter> TKx2CTFFrm::getBoundaryFilter(bool* valid) const {
    auto filter = std::make_unique<TBoundaryFilter>();
    if (valid)
        *valid = true;
    if (RadioButton200->isChecked())
        filter->setLowerBound(38, 200000);
    else if (RadioButton500->isChecked())
        filter->setLowerBound(38, 500000);
    else if (RadioButton1000->isChecked())
        filter->setLowerBound(38, 1000000);
    else if (RadioButtonother->isChecked() && !edtFilter->text().trimmed().isEmpty()) {
        double value = 0;
        if (rt::TryStrToFloat(edtFilter->text().trimmed(), value))
            filter->setLowerBound(38, value);
        else if (valid)
            *valid = false;
    }
    return filter;
}

// Choosing ">" only opens the edit for typing: the lists stay as they are until edtFilterExit
// takes the value. The other choices apply at once.
void TKx2CTFFrm::FilterTradesCheck() {
    if (RadioButtonother->isChecked()) {
        edtFilter->setEnabled(true);
        // A hidden edit is not given the focus.
        if (edtFilter->isVisible())
            edtFilter->setFocus();
        return;
    }
    edtFilter->setEnabled(false);
    refillTrades(*getBoundaryFilter());
}

// Runs when the edit loses the focus or Enter is pressed in it, and matters only while ">" is the
// chosen button.
void TKx2CTFFrm::edtFilterExit() {
    if (!RadioButtonother->isChecked())
        return;
    if (edtFilter->text().trimmed().isEmpty()) {
        // An auto-exclusive button cannot be unchecked by itself, so the rule is lifted for a
        // moment. Afterwards no button of the group is checked, which getBoundaryFilter treats
        // like "All".
        RadioButtonother->setAutoExclusive(false);
        RadioButtonother->setChecked(false);
        RadioButtonother->setAutoExclusive(true);
        edtFilter->setEnabled(false);
        refillTrades(TBoundaryFilter());
        return;
    }
    bool valid = true;
    std::unique_ptr<TBoundaryFilter> filter = getBoundaryFilter(&valid);
    // After a text that is not a number the lists keep what they showed, as the return comes
    // before the refill.
    if (!valid) {
        KX2ShowMessage(res("You must enter a valid number."));
        return;
    }
    refillTrades(*filter);
}

// Only watches the two widgets: each event still goes on to the base class, whose answer decides
// whether it is consumed.
bool TKx2CTFFrm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edtFilter) {
        if (event->type() == QEvent::FocusOut)
            edtFilterExit();
        else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter)
                edtFilterExit();
        }
    } else if (watched == cmbExchanges &&
               (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        applyBackColor(cmbExchanges, event->type() == QEvent::FocusIn ? NormalInputBackColor
                                                                    : coEntryInactiveBground);
    }
    return TFrameKx2Base::eventFilter(watched, event);
}

void TKx2CTFFrm::clearDetail() {
    lblBrokerid->clear();
    for (rt::TStringGrid* grid : {BuyTradeGrid, SellTradeGrid}) {
        // Starts at 1 to spare the title row. The rows are cleared before the grid shrinks because
        // row 1 survives the shrinking and would keep its old trade.
        for (int row = 1; row < grid->RowCount(); ++row)
            grid->clearRow(row);
        grid->setRowCount(2);
        grid->SelectCell(1, 1);
        setTitles(grid);
    }
}

void TKx2CTFFrm::FrameEnter() {
    clearDetail();
}

// Splits the broker's trades of the selected exchange into the two grids. The market value filter
// is not applied, so the grids can hold trades that the row's list leaves out. An index outside
// the rows is ignored.
void TKx2CTFFrm::ShowBrokerDetail(int index) {
    if (index < 0 || index >= m_rows.size())
        return;
    clearDetail();
    TBrokerInfo* broker = m_rows[index].broker;
    lblBrokerid->setText(broker->BrokerId);
    const QString exchange = SelectedExchange();
    const TFormatter& formatter = TFormatter::GetInstance();
    int buys = 0, sells = 0;
    for (int i = 0; i < broker->TradeCount(); ++i) {
        const TzubTrade* trade = broker->TradeAt(i);
        if (!trade || !IsMyTrade(*trade, exchange))
            continue;
        // Side 0 goes to the buy grid, every other side to the sell grid.
        const bool buy = trade->side == 0;
        rt::TStringGrid* grid = buy ? BuyTradeGrid : SellTradeGrid;
        // Each grid has its own counter, and row 0 holds the titles: with buy, sell, buy the
        // second buy lands in row 2 of its grid and the sell in row 1 of the other.
        const int row = 1 + (buy ? buys++ : sells++);
        if (grid->RowCount() < row + 2)
            grid->setRowCount(row + 2);
        grid->setCells(0, row, trade->exeTime.trimmed());
        grid->setCells(1, row, trade->GetBuySellText().trimmed());
        grid->setCells(2, row, trade->symbol.trimmed());
        grid->setCells(3, row,
                       formatter.FormatSymbolValue(trade->symbol, TFormatter::kPrice, 0, 0, trade->fillPrice)
                           .rightJustified(7));
        grid->setCells(4, row, TFormatter::FormatQuantity(qint64(trade->fillQty)).rightJustified(7));
    }
    // Leaves the title row, the trades and one blank row: three buys make 5 rows, none makes 2.
    BuyTradeGrid->setRowCount(buys + 2);
    SellTradeGrid->setRowCount(sells + 2);
}

// Clears the detail at once, but leaves rows and totals alone: they are rebuilt when a model event
// reaches RefreshData. Before the first such event there is no model to refresh.
void TKx2CTFFrm::cmbExchangesChange() {
    clearDetail();
    if (m_model)
        m_model->Refresh();
}

void TKx2CTFFrm::resizeEvent(QResizeEvent* event) {
    TFrameKx2Base::resizeEvent(event);
}

QStringList TKx2CTFFrm::titleCaptions() const {
    QStringList out;
    for (const QLabel* label : m_titles)
        out << label->text();
    return out;
}

// Takes its figures from the edits on screen, so the report shows the selected exchange with the
// same formatting. The trade lists and the chosen broker's detail are not part of it.
QStringList TKx2CTFFrm::ReportLines() const {
    QStringList lines;
    const QFont font = lblBroker->font();
    lines << QStringLiteral("<FONT FACE=\"%1\">").arg(font.family().toHtmlEscaped())
          << QStringLiteral("<FONT SIZE=\"%1\">").arg(font.pointSize())
          << QStringLiteral("<h1 align= \"center\">") + GetMenuCaption().toHtmlEscaped() +
                 QStringLiteral("</h1>")
          << QStringLiteral("<font size=\"4\">") + res("Date").toHtmlEscaped() + u':' +
                 QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")) +
                 QStringLiteral("</font></p>");
    const QString table = QStringLiteral("<table  cellspacing=\"0\" cellpadding=\"0\" width=\"100%\" >");
    const QString rule = QStringLiteral("<hr color=\"#000000\" size=\"1\"/>");
    lines << table << QStringLiteral("<tr>");
    const QStringList titles = titleCaptions();
    for (int col = 0; col < 6; ++col)
        lines << cell(col, kThin, titles.value(col));
    lines << QStringLiteral("</tr>");
    for (const TBrokerRow& row : m_rows) {
        lines << QStringLiteral("<tr>");
        for (int col = 0; col < 6; ++col)
            lines << cell(col, QString(), row.edits[col]->text());
        lines << QStringLiteral("</tr>");
    }
    // The totals form a second table between two rules; it uses the same column widths as the
    // first, so the figures stand under their columns.
    lines << QStringLiteral("</table >") << rule << table << QStringLiteral("<tr>");
    lines << cell(0, kThick, res("Total"));
    // Column 0 already holds the word "Total".
    int col = 1;
    for (const QLineEdit* edit : {edtTotalBuy, edtTotalSell, edtTotalNet, edtTotalTurnover}) {
        const QString text = edit->text().trimmed();
        // An empty total keeps its cell drawn.
        lines << (text.isEmpty() ? QStringLiteral("<td width=\"%1\"%2> &nbsp;</p></td>")
                                       .arg(QLatin1String(kWidths[col]), kThick)
                                 : cell(col, kThick, edit->text()));
        ++col;
    }
    // The share column has no total, so its cell is filled with a space to keep the border drawn.
    lines << QStringLiteral("<td width=\"%1\"%2> &nbsp;</p></td>").arg(QLatin1String(kWidths[5]), kThick)
          << QStringLiteral("</tr>") << QStringLiteral("</table >") << rule;
    return lines;
}

// Returns an empty string, and opens nothing, when the temporary file cannot be created.
QString TKx2CTFFrm::btnPrintClick() {
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/tmpXXXXXX.htm"));
    // The file has to outlive this method, since the program that shows it reads it after the
    // object here is gone.
    file.setAutoRemove(false);
    if (!file.open())
        return {};
    file.write(ReportLines().join(QStringLiteral("\r\n")).toUtf8());
    // Closing writes out what is still buffered, so it must come before the file is opened for
    // viewing.
    file.close();
    rt::OpenUrl(QUrl::fromLocalFile(file.fileName()).toString());
    return file.fileName();
}

QList<QRadioButton*> TKx2CTFFrm::filterRadios() const {
    return {RadioButtonall, RadioButton200, RadioButton500, RadioButton1000, RadioButtonother};
}

// Stores name=value pairs joined as comma text, for example "RadioButton500=1". The typed value is
// added only while ">" is chosen. Before build there is nothing to store and the result is empty.
QByteArray TKx2CTFFrm::GetLayoutData() {
    if (!RadioButtonall)
        return {};
    QStringList values;
    for (QRadioButton* radio : filterRadios())
        if (radio->isChecked())
            values << radio->objectName() + QStringLiteral("=1");
    if (RadioButtonother->isChecked())
        values << QStringLiteral("edtFilter=") + edtFilter->text();
    QString widths;
    colWidthToString(*BuyTradeGrid, widths);
    values << QStringLiteral("BuyTradeGridWidth=") + widths;
    colWidthToString(*SellTradeGrid, widths);
    values << QStringLiteral("SellTradeGridWidth=") + widths;
    return GetBytes(rt::joinCommaText(values));
}

void TKx2CTFFrm::SetLayoutData(const QByteArray& data) {
    TFrameKx2Base::SetLayoutData(data);
    if (!RadioButtonall)
        return;
    rt::TStringList values;
    values.SetCommaText(GetString(data));
    // Checking one button releases the one checked before, as the group is exclusive. A layout
    // that names none of them leaves the present choice.
    for (QRadioButton* radio : filterRadios())
        if (values.Values(radio->objectName()) == QLatin1String("1"))
            radio->setChecked(true);
    if (RadioButtonother->isChecked()) {
        // A typed bound from the layout still goes through the number check on use.
        edtFilter->setText(values.Values(QStringLiteral("edtFilter")));
        edtFilter->setEnabled(true);
    }
    // Comes last so that the restored choice is in place when rows arrive: addBrokerRow asks for
    // the filter as it fills each trade list.
    btnRefreshClick();
}
