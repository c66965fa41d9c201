/*
 * Works out the profit or loss of a set of futures and options legs over a range of prices, shows
 * it as a table and a chart, and sends the typed legs as orders. Selection is a chain: an exchange
 * brings its symbols, a symbol its series, the series their expiries, and symbol and month
 * together unlock the leg grid. A stage may answer at once or by a later callback, so a wanted
 * symbol and month wait in FPendingSymbol and FPendingMonth. FPositionRows parts loaded legs from
 * typed ones. A frame is ready for use after Clone, which reads the configuration and builds the
 * chart.
 */
#include "Kx2OptionsPayOff.h"

#include "Account.h"
#include "AccountModel.h"
#include "AcctEdit.h"
#include "Kx2BaseSessionModel.h"
#include "Kx2EventMgr.h"
#include "OrderActionControl.h"
#include "PosMarginMethodMaster.h"
#include "PositionSummaryModel.h"
#include "ZubBtnFactory.h"
#include "ZubButton.h"
#include "zubOrder.h"
#include "Formatter.h"
#include "GlobalSelection.h"
#include "KX2Dialogs.h"
#include "Kx2FunctionRegistry.h"
#include "PortfolioClass.h"
#include "PortfolioList.h"
#include "PositionDataClass.h"
#include "UserConfigMgr.h"
#include "subItem.h"
#include "subMgr.h"

#include "rtLanguageModule.h"
#include "rtStringGrid.h"
#include "rtSysUtils.h"

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QLineSeries>
#include <QValueAxis>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <span>

namespace payoffview {

// The global object below runs this constructor during static initialisation, so the frame is
// registered without an explicit call. The factory uses the plain constructor, so its frame has no
// chart; Clone makes the ones that do.
struct RegisterPayOff {
    RegisterPayOff() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            7, [] { return static_cast<TFrameKx2Base*>(new TKx2OptionsPayOff); });
    }
} registerPayOff;

bool newCategoryStyle() {
    return TUserConfigMgr::GetInstance().GetBooleanValue(QStringLiteral("CLIENT APP"),
                                                         QStringLiteral("NewCategoryStyle"));
}

// Texts written with this are read back through number(), which drops the thousands commas.
QString shown(double v) {
    return TFormatter::FormatFloatAligned(v).trimmed();
}

// Two decimals with thousands separators, as the chart's read-out shows its values.
QString shown2(double v) {
    return QLocale(QLocale::English).toString(v, 'f', 2);
}

// Reads "1,250.5" as 1250.5. It writes to out even when it fails, so callers must go by the return
// value and not by a default they put there.
bool number(const QString& text, double& out) {
    QString bare = text;
    bare.remove(u',');
    bool ok = false;
    out = bare.trimmed().toDouble(&ok);
    return ok;
}

// The order is the index into columns[] and into the grid. A new column needs its ColumnDef at the
// same place, and CanEditCell must name it before the user can type in it.
enum Column { cSymbol, cSide, cType, cExpiry, cStrike, cPremium, cQty, cOpenClose, cPrincipal, cCount };

struct ColumnDef {
    const char* caption;
    int width;
    rt::TMyAlign align;
};
constexpr ColumnDef columns[cCount] = {
    {"Symbol", 90, rt::alLeft},     {"B/S", 30, rt::alLeft},      {"Type", 40, rt::alLeft},
    {"Expiry", 85, rt::alLeft},     {"Strike", 60, rt::alRight},  {"Premium", 70, rt::alRight},
    {"Qty", 50, rt::alRight},       {"Open/Close", 90, rt::alLeft}, {"Principal Type", 110, rt::alLeft},
};

// The underlying of a series: its attribute 141, else the leading letters of its code.
QString underlyingOf(const TAttrObject* item, const QString& symbol) {
    const QString u = item ? item->getValue(141).trimmed() : QString();
    if (!u.isEmpty())
        return u.toUpper();
    // A code such as HSI25000L6 gives HSI. A code that starts with a digit gives an empty text and
    // so matches no chosen symbol.
    QString letters;
    for (const QChar c : symbol) {
        if (!c.isLetter())
            break;
        letters += c;
    }
    return letters.toUpper();
}

}  // namespace payoffview

using namespace payoffview;

TKx2OptionsPayOff::TKx2OptionsPayOff(QWidget* owner) : TFrameKx2Base(owner) {
    setObjectName(QStringLiteral("Kx2OptionsPayOff"));
    build();
}

// The callbacks hold a plain this, so every subscription has to be withdrawn before the object
// goes. resetMonthState covers the option list, the future list and the series that still wait for
// data.
TKx2OptionsPayOff::~TKx2OptionsPayOff() {
    releaseParamSymbol();
    releaseList(m_groupList, &TKx2OptionsPayOff::onGroupList);
    resetMonthState();
}

// Category, group and menu item belong together: 13, 1, 2 in the new style and 7, 0, 26 otherwise.
// Changing one getter alone would put the frame in a mixed place.
int TKx2OptionsPayOff::GetFrameCategory() const {
    return newCategoryStyle() ? 13 : 7;
}
int TKx2OptionsPayOff::GetFrameGroupIndex() const {
    return newCategoryStyle() ? 1 : 0;
}
int TKx2OptionsPayOff::GetFrameMenuItemIndex() const {
    return newCategoryStyle() ? 2 : 26;
}

// Makes a fresh view from the configuration and the selected account; nothing of this frame's own
// state is copied.
TFrameKx2Base* TKx2OptionsPayOff::Clone() {
    auto* frame = new TKx2OptionsPayOff;
    TUserConfigMgr& config = TUserConfigMgr::GetInstance();
    QString exchanges = config.GetStrValue(QStringLiteral("CLIENT APP"), QStringLiteral("exchangeList"));
    QStringList list = exchanges.split(u',', Qt::SkipEmptyParts);
    for (QString& e : list)
        e = e.trimmed();
    list.removeAll(QString());
    if (list.isEmpty())
        list << QStringLiteral("HKFE");
    {
        // Filling an empty combo box makes its first entry current. With signals blocked and the
        // index set back to -1, the view opens with no exchange chosen and requests no list.
        const QSignalBlocker block(frame->cmbExch);
        frame->cmbExch->addItems(list);
        frame->cmbExch->setCurrentIndex(-1);
    }
    frame->FAccountEdit->setText(TGlobalSelection::GetInstance().getValue(10));
    frame->ReadConfiguration();
    // Has to come before ApplySchemeColors, which returns early while there is no pay-off series.
    frame->buildChart(frame->m_chartParent);
    frame->m_chartBox->addWidget(frame->FChartView, 1);
    frame->InitializeColor();
    frame->ApplySchemeColors();
    if (TKx2EventMgr* hub = TKx2EventMgr::GetInstance()) {
        // The callbacks go through a QPointer, so one that comes after the frame is deleted finds
        // null and does nothing.
        QPointer<TKx2OptionsPayOff> self(frame);
        frame->m_handles.push_back(hub->ListenChannel(kx2cid::COLORUPDATE, [self](TObjectRef, TObjectRef) {
            if (self) {
                self->InitializeColor();
                self->ApplySchemeColors();
            }
        }, frame));
        frame->m_handles.push_back(hub->ListenChannel(kx2cid::FONTUPDATE, [self](TObjectRef, TObjectRef) {
            if (self)
                self->InitializeFont();
        }, frame));
    }
    return frame;
}

void TKx2OptionsPayOff::ApplySchemeColors() {
    const TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    const QString scheme = store.GetStrValue(QStringLiteral("Preference"), QStringLiteral("Color"));
    // Both series are made together in buildChart, so this one test covers the zero line as well.
    if (!FPayOffSeries)
        return;
    if (!scheme.isEmpty()) {
        // A default that marks an absent setting, so a scheme without one of these colours leaves
        // the present colour in place.
        const rt::TColor unset = rt::TColor(0x7FFFFFFF);
        if (const rt::TColor c = store.GetColorValueDef(scheme, QStringLiteral("coInputRowColor"), unset); c != unset)
            FInputRowColor = c;
        if (const rt::TColor c = store.GetColorValueDef(scheme, QStringLiteral("coChartAlertLineColor"), unset);
            c != unset)
            FZeroLineColor = c;
        if (const rt::TColor c = store.GetColorValueDef(scheme, QStringLiteral("coChartLineColor"), unset); c != unset)
            FPayOffSeries->setColor(rt::toQColor(c));
    }
    FZeroSeries->setPen(QPen(rt::toQColor(FZeroLineColor), 1));
    // The typed rows take the scheme's input colour; the loaded ones keep the grid's.
    for (int r = FPositionRows + 1; r < FLegGrid->RowCount(); ++r)
        if (!FLegGrid->Cells(cSymbol, r).trimmed().isEmpty())
            colourRow(r);
}

void TKx2OptionsPayOff::ReadConfiguration() {
    TUserConfigMgr& config = TUserConfigMgr::GetInstance();
    // Reads a comma-separated list into upper case and adds the given market when the setting
    // lacks it, so CFFE and SHFE are in their lists even with an empty configuration.
    auto markets = [&config](const char* key, const QString& always) {
        QStringList list;
        for (const QString& e : config.GetStrValue(QStringLiteral("CLIENT APP"), QString::fromLatin1(key)).split(u','))
            if (!e.trimmed().isEmpty())
                list << e.trimmed().toUpper();
        if (!list.contains(always))
            list << always;
        return list;
    };
    FPrincipalMarkets = markets("APrincipalMarketList", QStringLiteral("CFFE"));
    FCloseTodayMarkets = markets("CloseTodayMarket", QStringLiteral("SHFE"));
    FAvgPriceMode = config.GetIntValue(QStringLiteral("CLIENT APP"), QStringLiteral("PVAvgPriceMode"), 0);
}

// Lays out three panes: inputs and legs, the range boxes with room for the chart, and the result
// table. The signals are connected last, so filling the widgets here starts no request.
void TKx2OptionsPayOff::build() {
    resize(1080, 400);
    auto* root = new QHBoxLayout(this);
    root->setContentsMargins(2, 2, 2, 2);
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    root->addWidget(splitter);

    pInfo = new QWidget(splitter);
    pInfo->setObjectName(QStringLiteral("pInfo"));
    auto* info = new QVBoxLayout(pInfo);
    info->setContentsMargins(0, 0, 0, 0);
    auto* pInput = new QHBoxLayout;
    auto combo = [this, pInput](const char* name, const QString& caption) {
        pInput->addWidget(new QLabel(caption, this));
        auto* box = new QComboBox(this);
        box->setObjectName(QString::fromLatin1(name));
        // Wide enough for a month key with its day (2026-12-28).
        box->setFixedWidth(std::max(80, box->fontMetrics().horizontalAdvance(QStringLiteral("2026-12-28")) + 30));
        pInput->addWidget(box);
        return box;
    };
    cmbExch = combo("cmbExch", QStringLiteral("Exch"));
    cmbSymbol = combo("cmbSymbol", QStringLiteral("Symbol"));
    cmbMonth = combo("cmbMonth", QStringLiteral("Expiry"));
    pInput->addWidget(new QLabel(QStringLiteral("Account"), this));
    FAccountEdit = new TAccountEdit(this);
    FAccountEdit->setObjectName(QStringLiteral("FAccountEdit"));
    FAccountEdit->setFixedWidth(70);
    pInput->addWidget(FAccountEdit);
    pInput->addStretch(1);
    info->addLayout(pInput);
    auto* pButtons = new QHBoxLayout;
    auto button = [this, pButtons](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        pButtons->addWidget(b);
        return b;
    };
    btnLoad = button("btnLoad", QStringLiteral("Load"));
    BtnCalc = button("BtnCalc", QStringLiteral("Calc"));
    BtnClearGrid = button("BtnClearGrid", QStringLiteral("Clear"));
    BtnAddOrder = button("BtnAddOrder", QStringLiteral("Submit"));
    pButtons->addStretch(1);
    info->addLayout(pButtons);
    FLegGrid = new rt::TStringGrid(pInfo);
    FLegGrid->setObjectName(QStringLiteral("FLegGrid"));
    FLegGrid->setColCount(cCount);
    FLegGrid->setRowCount(2);
    FLegGrid->setFixedRows(1);
    FLegGrid->setFixedCols(0);
    FLegGrid->setColSizing(true);
    // The legs' columns are wider than the panel's default width: the grid scrolls to them.
    FLegGrid->setScrollBars(true);
    FLegGrid->setAlwaysShowEditor(true);
    for (int c = 0; c < cCount; ++c) {
        FLegGrid->setCells(c, 0, QString::fromLatin1(columns[c].caption));
        FLegGrid->setColWidths(c, columns[c].width);
        FLegGrid->setColAlignment(c, columns[c].align);
    }
    info->addWidget(FLegGrid, 1);

    auto* pChart = new QWidget(splitter);
    pChart->setObjectName(QStringLiteral("pChart"));
    auto* chart = new QVBoxLayout(pChart);
    chart->setContentsMargins(0, 0, 0, 0);
    auto* para = new QHBoxLayout;
    auto range = [this, para](const char* name, const QString& caption) {
        para->addWidget(new QLabel(caption, this));
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setAlignment(Qt::AlignRight);
        e->setFixedWidth(70);
        // The filter limits the keys these boxes accept and handles Enter itself; see eventFilter.
        e->installEventFilter(this);
        para->addWidget(e);
        return e;
    };
    eDown = range("eDown", QStringLiteral("Down"));
    eUp = range("eUp", QStringLiteral("Up"));
    eInterval = range("eInterval", QStringLiteral("Int"));
    para->addStretch(1);
    chart->addLayout(para);
    // The chart comes with each opened view (Clone): a prototype outlives the application, and
    // a chart's scene must not.
    m_chartParent = pChart;
    m_chartBox = chart;

    FResultGrid = new rt::TStringGrid(splitter);
    FResultGrid->setObjectName(QStringLiteral("FResultGrid"));
    FResultGrid->setColCount(2);
    FResultGrid->setRowCount(2);
    FResultGrid->setFixedRows(1);
    FResultGrid->setFixedCols(0);
    FResultGrid->setColSizing(true);
    FResultGrid->setCells(0, 0, QStringLiteral("Price"));
    FResultGrid->setCells(1, 0, QStringLiteral("P/L"));
    FResultGrid->setColAlignment(0, rt::alRight);
    FResultGrid->setColAlignment(1, rt::alRight);
    FResultGrid->setMinimumWidth(137);
    splitter->setSizes({493, 450, 137});

    connect(cmbExch, &QComboBox::currentIndexChanged, this, [this] { cmbExchChange(); });
    connect(cmbSymbol, &QComboBox::currentIndexChanged, this, [this] { cmbSymbolChange(); });
    connect(cmbMonth, &QComboBox::currentIndexChanged, this, [this] { cmbMonthChange(); });
    connect(btnLoad, &QPushButton::clicked, this, [this] { btnLoadClick(); });
    connect(BtnCalc, &QPushButton::clicked, this, [this] { BtnCalcClick(); });
    connect(BtnClearGrid, &QPushButton::clicked, this, [this] { BtnClearGridClick(); });
    connect(BtnAddOrder, &QPushButton::clicked, this, [this] { BtnAddOrderClick(); });
    // The default way to send orders, kept as a replaceable function: BtnAddOrderClick calls
    // nothing else. It returns false when there is no order service.
    OnPlaceOrderList = [](const QList<TzubOrder*>& orders, void* sender, bool closePosition) {
        TOrderActionControl* service = TOrderActionControl::GetInstance();
        return service && service->PlaceOrderList(orders, sender, closePosition);
    };
    for (QLineEdit* e : {eDown, eUp, eInterval})
        connect(e, &QLineEdit::editingFinished, this, [this, e] { rangeBoxExit(e); });
    // Editing is a switch for the whole grid, so it is set anew for the cell being selected. A
    // cell that cannot be edited can still be selected.
    FLegGrid->OnSelectCell = [this](int col, int row, bool& canSelect) {
        canSelect = true;
        FLegGrid->setEditing(CanEditCell(col, row));
    };
    // Text set without an open editor is applied here, typed text through OnAfterEdit. Applying it
    // while the editor is open would judge a half-typed symbol, find it unknown and wipe it.
    FLegGrid->OnSetEditText = [this](int col, int row, const QString& text) {
        if (FLegGrid->EditorMode())
            return;  // applied when the editor closes
        ApplyCellText(col, row, text);
    };
    FLegGrid->OnAfterEdit = [this](int col, int row) { ApplyCellText(col, row, FLegGrid->Cells(col, row)); };
    // Nothing can be typed until a symbol and a month are chosen.
    FLegGrid->setEditing(false);
}

// --- selection chain ---

void TKx2OptionsPayOff::releaseList(TsubList*& slot, void (TKx2OptionsPayOff::*handler)(void*)) {
    // The handler's id and this together identify the subscription, so the handler passed here
    // must be the one that listenList was given.
    if (slot)
        slot->DeleteOnComplete(subProcedureId(handler), this);
    slot = nullptr;
}

// Points the slot at a new list, after letting go of the old one, and arranges for the handler to
// run once the list is complete. The handler may run before this returns, so callers must have
// their own state ready first.
void TKx2OptionsPayOff::listenList(TsubList*& slot, const QString& name,
                                   void (TKx2OptionsPayOff::*handler)(void*)) {
    releaseList(slot, handler);
    TsubMgr* manager = TsubMgr::last();
    TsubList* list = manager ? manager->listOf(name, true) : nullptr;
    if (!list)
        return;
    // Set before the handler can run: the handlers ignore a sender that is not the list in their
    // slot.
    slot = list;
    // A list in state 1 or 3 is taken as complete already, so no subscription is made for it.
    if (list->state == 1 || list->state == 3) {
        (this->*handler)(list);
        return;
    }
    list->AddOnComplete(subProcedureId(handler), this, [this, handler](void* s) { (this->*handler)(s); });
}

void TKx2OptionsPayOff::cmbExchChange() {
    const QString exch = cmbExch->currentText().trimmed();
    // Choosing the same exchange again does nothing. Code that needs a reload clears FExchange
    // first, as applyParamSymbol does.
    if (exch == FExchange)
        return;
    releaseList(m_groupList, &TKx2OptionsPayOff::onGroupList);
    FExchange = exch;
    {
        const QSignalBlocker block(cmbSymbol);
        cmbSymbol->clear();
    }
    // resetMonthState also forgets the pending symbol and month, which belong to the exchange
    // being loaded now, so they are carried across it. They must be back before listenList, which
    // may call onGroupList at once.
    const QString pending = FPendingSymbol;
    const QString pendingMonth = FPendingMonth;
    resetMonthState();
    FPendingSymbol = pending;
    FPendingMonth = pendingMonth;
    if (!FExchange.isEmpty())
        listenList(m_groupList, FExchange, &TKx2OptionsPayOff::onGroupList);
}

void TKx2OptionsPayOff::onGroupList(void* sender) {
    auto* list = static_cast<TsubList*>(sender);
    // A late answer for an exchange the user has already left is ignored.
    if (list != m_groupList)
        return;
    // The list is needed once. Releasing it empties the slot, and the local pointer serves for the
    // rest of the method.
    releaseList(m_groupList, &TKx2OptionsPayOff::onGroupList);
    QStringList members;
    for (int i = 0; i < list->Count(); ++i)
        if (!list->Strings(i).trimmed().isEmpty())
            members << list->Strings(i).trimmed();
    // HKFE symbols are sorted by name; other exchanges keep the order of their list.
    if (FExchange == QLatin1String("HKFE"))
        members.sort();
    const QSignalBlocker block(cmbSymbol);
    cmbSymbol->clear();
    cmbSymbol->addItems(members);
    cmbSymbol->setCurrentIndex(-1);
    // The pending symbol is used up here even when the exchange does not have it, so it cannot be
    // selected by surprise when another exchange is loaded later.
    const int at = FPendingSymbol.isEmpty() ? -1 : cmbSymbol->findText(FPendingSymbol);
    FPendingSymbol.clear();
    if (at >= 0) {
        cmbSymbol->setCurrentIndex(at);
        // Called by hand because the combo box's signals are blocked in this method.
        cmbSymbolChange();
    } else {
        FSymbol.clear();
    }
}

// Drops whatever depends on the chosen symbol: the two list subscriptions, the series still
// waiting, the months collected so far and the pending choices. Callers that need a pending value
// must save it first and put it back.
void TKx2OptionsPayOff::resetMonthState() {
    releaseList(m_optionList, &TKx2OptionsPayOff::onOptionList);
    releaseList(m_futureList, &TKx2OptionsPayOff::onFutureList);
    // The subscriptions are withdrawn first and the map is cleared afterwards, so the loop does
    // not change the map it walks.
    for (auto it = m_pendingSeries.begin(); it != m_pendingSeries.end(); ++it)
        it.key()->DeleteOnData(subProcedureId(&TKx2OptionsPayOff::onSeriesData), this);
    m_pendingSeries.clear();
    m_monthSeries.clear();
    FSymbol.clear();
    FMonth.clear();
    FPendingSymbol.clear();
    FPendingMonth.clear();
    m_optionReady = m_futureReady = false;
    if (cmbMonth) {
        const QSignalBlocker block(cmbMonth);
        cmbMonth->clear();
    }
    if (FLegGrid)
        FLegGrid->setEditing(false);
}

void TKx2OptionsPayOff::cmbSymbolChange() {
    const QString symbol = cmbSymbol->currentText().trimmed();
    const QString pendingMonth = FPendingMonth;
    resetMonthState();
    // A month waiting to be restored belongs to the symbol being selected, so it outlives the
    // reset.
    FPendingMonth = pendingMonth;
    FSymbol = symbol;
    if (FSymbol.isEmpty())
        return;
    // Options and futures come from two lists, for example "HSI*" and "HSI". Either can finish
    // first, and each may call its handler before listenList returns.
    listenList(m_optionList, FSymbol + u'*', &TKx2OptionsPayOff::onOptionList);
    listenList(m_futureList, FSymbol, &TKx2OptionsPayOff::onFutureList);
}

void TKx2OptionsPayOff::onOptionList(void* sender) {
    auto* list = static_cast<TsubList*>(sender);
    if (list != m_optionList)
        return;
    releaseList(m_optionList, &TKx2OptionsPayOff::onOptionList);
    // Set before takeSeries, because seriesDone, which runs at its end, looks at this flag.
    m_optionReady = true;
    takeSeries(list);
}

void TKx2OptionsPayOff::onFutureList(void* sender) {
    auto* list = static_cast<TsubList*>(sender);
    if (list != m_futureList)
        return;
    releaseList(m_futureList, &TKx2OptionsPayOff::onFutureList);
    m_futureReady = true;
    takeSeries(list);
}

// Sorts the members of a list into those whose data is there and those that must be waited for.
// The first are handled now and the others in onSeriesData; seriesDone then runs once for the
// whole list, not for each member.
void TKx2OptionsPayOff::takeSeries(TsubList* list) {
    TsubMgr* manager = TsubMgr::last();
    QList<TsubItem*> ready;
    for (int i = 0; manager && i < list->Count(); ++i) {
        const QString symbol = list->Strings(i).trimmed();
        if (symbol.isEmpty())
            continue;
        TsubItem* item = manager->SymbolOfStatic(symbol, true);
        // A series that already waits, perhaps through the other list, is not subscribed a second
        // time.
        if (!item || m_pendingSeries.contains(item))
            continue;
        if (item->state != 0) {
            ready << item;
        } else {
            // Entered in the map before subscribing, since onSeriesData ignores an item the map
            // does not hold.
            m_pendingSeries.insert(item, symbol);
            item->AddOnData(subProcedureId(&TKx2OptionsPayOff::onSeriesData), this,
                            [this](void* s) { onSeriesData(s); });
        }
    }
    for (TsubItem* item : ready)
        seriesArrived(item);
    seriesDone();
}

void TKx2OptionsPayOff::onSeriesData(void* sender) {
    auto* item = static_cast<TsubItem*>(sender);
    if (!m_pendingSeries.contains(item))
        return;
    item->DeleteOnData(subProcedureId(&TKx2OptionsPayOff::onSeriesData), this);
    m_pendingSeries.remove(item);
    seriesArrived(item);
    // Called after each arrival, but it does nothing until the last waiting series is in.
    seriesDone();
}

// Files one series under its month. Series in a state other than 1 or 3, of another underlying or
// without a readable expiry are left out.
void TKx2OptionsPayOff::seriesArrived(TsubItem* item) {
    if (item->state != 1 && item->state != 3)
        return;
    const QString symbol = item->getValue(0).trimmed();
    // The list's name alone does not decide membership: a series counts only when its underlying
    // is the chosen symbol.
    if (underlyingOf(item, symbol) != FSymbol.toUpper())
        return;
    const QString key = MonthKey(item->getValue(29));
    if (key.isEmpty())
        return;
    if (cmbMonth->findText(key) < 0) {
        // The first entry added to an empty combo box becomes current, which would select a month
        // before the months are complete.
        const QSignalBlocker block(cmbMonth);
        cmbMonth->addItem(key);
    }
    PayOff::Member m;
    m.symbol = symbol;
    m.productType = item->getValue(22).trimmed();
    // Attribute 27 may be no number; strikeIsNumber records that, so a strike of 0 can be told
    // from none.
    m.strike = item->getValue(27).trimmed().toDouble(&m.strikeIsNumber);
    m.last = item->getValue(3).trimmed().toDouble();
    QList<PayOff::Member>& series = m_monthSeries[key];
    // A symbol that comes through both lists is kept once in its month.
    for (const PayOff::Member& have : series)
        if (have.symbol == symbol)
            return;
    series << m;
}

// Publishes the collected months once nothing is waiting and at least one list is in. It can run
// again when the second list brings more, so it must leave a month the user has already chosen in
// place.
void TKx2OptionsPayOff::seriesDone() {
    if (!m_pendingSeries.isEmpty() || !(m_optionReady || m_futureReady))
        return;
    QStringList keys;
    for (int i = 0; i < cmbMonth->count(); ++i)
        keys << cmbMonth->itemText(i);
    // Compares year, month and day as numbers, with a missing part as 0, so 2026 comes before
    // 2026-03 and that before 2026-03-30.
    std::sort(keys.begin(), keys.end(), [](const QString& a, const QString& b) {
        const QStringList x = a.split(u'-'), y = b.split(u'-');
        for (int i = 0; i < 3; ++i) {
            const int p = i < x.size() ? x[i].toInt() : 0, q = i < y.size() ? y[i].toInt() : 0;
            if (p != q)
                return p < q;
        }
        return false;
    });
    {
        const QSignalBlocker block(cmbMonth);
        cmbMonth->clear();
        cmbMonth->addItems(keys);
        // FMonth itself does not change here, so signals stay blocked and the proposed range is
        // not written over the user's values.
        cmbMonth->setCurrentIndex(FMonth.isEmpty() ? -1 : cmbMonth->findText(FMonth));
    }
    if (!FPendingMonth.isEmpty()) {
        const QString pending = FPendingMonth;
        // With one list still to come the pending month is kept: it may exist only in that list,
        // and this step runs again when it arrives.
        if (m_optionReady && m_futureReady)
            FPendingMonth.clear();
        if (cmbMonth->findText(pending) >= 0) {
            // cmbMonthChange returns early when the month equals FMonth, so FMonth is cleared to
            // make the restored choice take effect.
            FMonth.clear();
            selectMonth(pending, true);
            // A restored view loads its positions without a click. The test keeps btnLoadClick
            // from showing its message about missing fields.
            if (!FAccountEdit->text().trimmed().isEmpty() && !FSymbol.isEmpty() && !FMonth.isEmpty())
                btnLoadClick();
        }
    }
}

// Turns "2026/3/30" into "2026-03-30" and "2026/12" into "2026-12". A part that is missing, zero
// or unreadable is left out, and without a year the key is empty, which callers read as no expiry.
// Combo entries, m_monthSeries and the leg checks compare these keys as text, so they must all be
// made here.
QString TKx2OptionsPayOff::MonthKey(const QString& expiry) {
    const QStringList parts = expiry.trimmed().split(u'/');
    int n[3] = {0, 0, 0};
    for (int i = 0; i < 3 && i < parts.size(); ++i) {
        bool ok = false;
        const int v = parts[i].trimmed().toInt(&ok);
        n[i] = ok ? v : 0;
    }
    if (n[0] == 0)
        return {};
    QString key = QString::number(n[0]);
    if (n[1] != 0)
        key += u'-' + QString::number(n[1]).rightJustified(2, u'0');
    if (n[2] != 0)
        key += u'-' + QString::number(n[2]).rightJustified(2, u'0');
    return key;
}

// Selects with signals blocked and then calls the change handler itself, so it runs once and while
// FRestoringMonth is set. That flag keeps the saved range boxes from being replaced by a proposal.
void TKx2OptionsPayOff::selectMonth(const QString& key, bool restoring) {
    const int at = cmbMonth->findText(key);
    {
        const QSignalBlocker block(cmbMonth);
        cmbMonth->setCurrentIndex(at);
    }
    FRestoringMonth = restoring;
    cmbMonthChange();
    FRestoringMonth = false;
}

void TKx2OptionsPayOff::cmbMonthChange() {
    const QString key = cmbMonth->currentText().trimmed();
    if (key == FMonth)
        return;
    FMonth = key;
    // The selected cell may have become editable, or stopped being so, without a new selection to
    // tell the grid.
    FLegGrid->setEditing(CanEditCell(FLegGrid->Col(), FLegGrid->Row()));
    if (FRestoringMonth || FMonth.isEmpty())
        return;
    // Without a proposal for the month's series the boxes keep their values.
    if (const auto r = PayOff::ProposeRange(m_monthSeries.value(FMonth))) {
        FDown = r->down;
        FUp = r->up;
        FInterval = r->interval;
        eDown->setText(shown(r->down));
        eUp->setText(shown(r->up));
        eInterval->setText(shown(r->interval));
    }
}

// --- range boxes ---

bool TKx2OptionsPayOff::eventFilter(QObject* watched, QEvent* event) {
    // Serves two kinds of watched widgets: the chart's viewport, for the read-out that follows the
    // mouse, and the three range boxes, for their keys. Viewport events are passed on after the
    // read-out is updated.
    if (FChartView && watched == FChartView->viewport()) {
        if (event->type() == QEvent::MouseMove)
            ShowChartHint(static_cast<QMouseEvent*>(event)->position().toPoint());
        else if (event->type() == QEvent::Leave)
            FHint->hide();
    }
    if (event->type() == QEvent::KeyPress && (watched == eDown || watched == eUp || watched == eInterval)) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            rangeBoxExit(static_cast<QLineEdit*>(watched));
            // The key is swallowed, so Enter formats the value and goes no further.
            return true;
        }
        // Backspace and shortcuts give no printable text and pass. Pasted text is not checked
        // here; rangeBoxExit empties the box if it is no number.
        if (!text.isEmpty() && text[0].isPrint()) {
            const QChar c = text[0];
            if (!c.isDigit() && c != u'-' && c != u'.')
                return true;  // nothing else belongs in a price
        }
    }
    return TFrameKx2Base::eventFilter(watched, event);
}

// Text that is no number empties the box, and BtnCalcClick then asks for it to be filled.
void TKx2OptionsPayOff::rangeBoxExit(QLineEdit* box) {
    double v = 0;
    if (number(box->text(), v))
        box->setText(shown(v));
    else
        box->clear();
}

// --- legs ---

const TAttrObject* TKx2OptionsPayOff::staticItem(const QString& symbol) const {
    TsubMgr* manager = TsubMgr::last();
    TsubItem* item = manager ? manager->SymbolOfStatic(symbol, true) : nullptr;
    // State 0 means the data has not come yet. Such an item counts as unknown, so callers do not
    // take attributes still to arrive for real values.
    return item && item->state != 0 ? item : nullptr;
}

bool TKx2OptionsPayOff::CanEditCell(int col, int row) const {
    // Loaded legs fill rows 1 to FPositionRows and are not typed over. FPositionRows is at least
    // 0, so the caption row is caught by the same test.
    if (row <= FPositionRows || FSymbol.isEmpty() || FMonth.isEmpty())
        return false;
    // Type, expiry and strike are missing here because they follow from the symbol.
    return col == cSymbol || col == cSide || col == cPremium || col == cQty || col == cOpenClose ||
           col == cPrincipal;
}

// A symbol must have its data, belong to the chosen underlying and expire in the chosen month.
// While no symbol or no month is chosen, that test is skipped.
bool TKx2OptionsPayOff::accepted(const QString& symbol) const {
    const TAttrObject* item = staticItem(symbol);
    if (!item)
        return false;
    if (!FSymbol.isEmpty() && underlyingOf(item, symbol) != FSymbol.toUpper())
        return false;
    return FMonth.isEmpty() || MonthKey(item->getValue(29)) == FMonth;
}

// Upper case, to match the market lists that ReadConfiguration builds.
QString TKx2OptionsPayOff::exchangeOf(const QString& symbol) const {
    const TAttrObject* item = symbol.isEmpty() ? nullptr : staticItem(symbol);
    return item ? item->getValue(20).trimmed().toUpper() : QString();
}

// Every market of the list counts, its first one too: the list always ends with CFFE, and
// a configured single market is meant to choose a principal type.
bool TKx2OptionsPayOff::isPrincipalMarket(const QString& exchange) const {
    return !exchange.isEmpty() && FPrincipalMarkets.contains(exchange);
}

// The principal type that the account's customer type dictates. Empty means nothing is dictated,
// and the typed text decides.
QString TKx2OptionsPayOff::accountPrincipal() const {
    const QString account = FAccountEdit->text().trimmed();
    TAccountModel* model = account.isEmpty() ? nullptr : TAccountModel::GetInstance();
    const TAccount* info = model ? model->GetAccountInfo(account) : nullptr;
    const QString type = info ? info->CustomerType.trimmed().toUpper() : QString();
    if (type == QLatin1String("A"))
        return QStringLiteral("Arbitrage");
    if (type == QLatin1String("S"))
        return QStringLiteral("Speculation");
    if (type == QLatin1String("G"))
        return QStringLiteral("Hedge");
    return {};
}

void TKx2OptionsPayOff::colourRow(int row) {
    FLegGrid->setRowFontColor(row, FInputRowColor);
}

// Turns what was typed into the cell's stored form and fills the cells that follow from it. Most
// text it cannot use empties the cell, which later keeps the leg out of the calculation;
// open/close and principal fall back to "Not Specify" instead.
void TKx2OptionsPayOff::ApplyCellText(int col, int row, const QString& typed) {
    if (row < 1 || row >= FLegGrid->RowCount())
        return;
    const bool loaded = row <= FPositionRows;
    // A loaded leg is a real position, so its premium is the one value that may change.
    if (loaded && col != cPremium)
        return;
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return;
    double v = 0;
    switch (col) {
    case cSymbol: {
        QString symbol = text.toUpper();
        // Numeric codes are held with five digits, so "700" is looked up as "00700".
        if (symbol.size() < 5 && std::all_of(symbol.begin(), symbol.end(), [](QChar c) { return c.isDigit(); }))
            symbol = symbol.rightJustified(5, u'0');
        if (!accepted(symbol)) {
            FLegGrid->setCells(col, row, QString());
            return;
        }
        // Not null: accepted() has just found the same item.
        const TAttrObject* item = staticItem(symbol);
        FLegGrid->setCells(cSymbol, row, symbol);
        const int cp = PayOff::GetCallPut(item->getValue(28));
        // 0 is a call and 1 a put. Another result, as for a series that is no option, leaves the
        // type blank.
        FLegGrid->setCells(cType, row, cp == 0 ? QStringLiteral("C") : cp == 1 ? QStringLiteral("P") : QString());
        FLegGrid->setCells(cExpiry, row, item->getValue(29));
        double strike = 0;
        FLegGrid->setCells(cStrike, row, number(item->getValue(27), strike) ? shown(strike) : QString());
        double last = 0;
        // The last price serves as the first premium; the user can type another one.
        FLegGrid->setCells(cPremium, row, number(item->getValue(3), last) ? shown(last) : QString());
        // Side and quantity get defaults only while blank, so changing the symbol of a row keeps
        // what was typed there.
        if (FLegGrid->Cells(cSide, row).trimmed().isEmpty())
            FLegGrid->setCells(cSide, row, QStringLiteral("B"));
        if (FLegGrid->Cells(cQty, row).trimmed().isEmpty())
            FLegGrid->setCells(cQty, row, QStringLiteral("1"));
        if (isPrincipalMarket(item->getValue(20).trimmed().toUpper()))
            if (const QString principal = accountPrincipal(); !principal.isEmpty())
                FLegGrid->setCells(cPrincipal, row, principal);
        colourRow(row);
        // Filling the last row adds a new blank one, so there is a place for the next leg.
        if (row == FLegGrid->RowCount() - 1)
            FLegGrid->setRowCount(FLegGrid->RowCount() + 1);
        return;
    }
    case cSide: {
        const QString s = text.toUpper();
        if (s == QLatin1String("B") || s == QLatin1String("BUY") || s == QLatin1String("0"))
            FLegGrid->setCells(col, row, QStringLiteral("B"));
        else if (s == QLatin1String("S") || s == QLatin1String("SELL") || s == QLatin1String("1"))
            FLegGrid->setCells(col, row, QStringLiteral("S"));
        else {
            // A side that is not understood is emptied, not taken as a buy, and RebuildLegs then
            // skips the row.
            FLegGrid->setCells(col, row, QString());
            return;
        }
        colourRow(row);
        return;
    }
    case cPremium:
        if (number(text, v)) {
            FLegGrid->setCells(col, row, shown(v));
            // The input colour marks typed rows, so a loaded row keeps its own when its premium
            // changes.
            if (!loaded)
                colourRow(row);
        } else if (!loaded) {
            FLegGrid->setCells(col, row, QString());
        }
        return;
    case cQty: {
        QString bare = text;
        bare.remove(u',');
        bool ok = false;
        // Whole numbers only: "1,000" is taken, "1.5" empties the cell.
        const qint64 q = bare.toLongLong(&ok);
        if (ok) {
            FLegGrid->setCells(col, row, shown(double(q)));
            colourRow(row);
        } else {
            FLegGrid->setCells(col, row, QString());
        }
        return;
    }
    case cOpenClose: {
        const QString s = text.toUpper();
        // Close Today counts only on markets in FCloseTodayMarkets; elsewhere "CT" ends as Not
        // Specify. It is typed as 3 here but sent as code 4 by BtnAddOrderClick.
        QString out = QStringLiteral("Not Specify");
        if (s == QLatin1String("O") || s == QLatin1String("1") || s == QLatin1String("OPEN"))
            out = QStringLiteral("Open");
        else if (s == QLatin1String("C") || s == QLatin1String("2") || s == QLatin1String("CLOSE"))
            out = QStringLiteral("Close");
        else if ((s == QLatin1String("CT") || s == QLatin1String("3") || s == QLatin1String("CLOSE TODAY")) &&
                 FCloseTodayMarkets.contains(exchangeOf(FLegGrid->Cells(cSymbol, row).trimmed())))
            out = QStringLiteral("Close Today");
        FLegGrid->setCells(col, row, out);
        return;
    }
    case cPrincipal: {
        const QString s = text.toUpper();
        // A choice of the typed text: the words or letters of each value, or its number.
        struct Choice {
            const char *letter, *digit, *word, *value;
        };
        static constexpr Choice principal[] = {{"S", "1", "SPECULATION", "Speculation"},
                                               {"A", "2", "ARBITRAGE", "Arbitrage"},
                                               {"H", "3", "HEDGE", "Hedge"}};
        static constexpr Choice origin[] = {{"C", "1", "CLIENT", "Client"},
                                            {"H", "2", "HOUSE", "House"},
                                            {"R", "3", "RT", "RT"}};
        const bool principalRow = isPrincipalMarket(exchangeOf(FLegGrid->Cells(cSymbol, row).trimmed()));
        // On a principal market the account's own type wins over the typed text.
        QString out = principalRow ? accountPrincipal() : QString();
        if (out.isEmpty()) {
            out = QStringLiteral("Not Specify");
            // The same letter means different things by market: "H" gives Hedge on a principal
            // market and House on another. Text that matches no entry leaves Not Specify.
            for (const Choice& c : principalRow ? std::span<const Choice>(principal) : std::span<const Choice>(origin))
                if (s == QLatin1String(c.letter) || s == QLatin1String(c.digit) || s == QLatin1String(c.word))
                    out = QString::fromLatin1(c.value);
        }
        FLegGrid->setCells(col, row, out);
        return;
    }
    default:
        return;
    }
}

// Empties the rows while they still exist and then shrinks the grid to the captions and one blank
// row. FPositionRows has to return to 0 as well, or row 1 would stay locked as a loaded leg.
void TKx2OptionsPayOff::resetGrid() {
    for (int r = 1; r < FLegGrid->RowCount(); ++r) {
        FLegGrid->resetRowColor(r);
        FLegGrid->setRowFontColor(r, FLegGrid->FontColor());
        FLegGrid->clearRow(r);
    }
    FLegGrid->setRowCount(2);
    FPositionRows = 0;
}

void TKx2OptionsPayOff::BtnClearGridClick() {
    resetGrid();
    // The selected cell may have belonged to a loaded leg and be open to typing now.
    FLegGrid->setEditing(CanEditCell(FLegGrid->Col(), FLegGrid->Row()));
}

// Replaces the legs, typed ones included, with the account's positions in the chosen symbol and
// month. An account without a portfolio leaves just the blank row.
void TKx2OptionsPayOff::btnLoadClick() {
    const QString account = FAccountEdit->text().trimmed();
    if (account.isEmpty() || FSymbol.isEmpty() || FMonth.isEmpty()) {
        KX2ShowMessage(rt::moduleText(QStringLiteral("Please fill symbol,month and account before load information")));
        return;
    }
    resetGrid();
    TPortfolioList* portfolios = TPortfolioList::GetInstance();
    // Records of an account the portfolios do not follow wait parked; they count here. The
    // portfolios' own current account decides what was parked, whatever the selection says,
    // and an account with nothing parked replays nothing.
    if (portfolios)
        portfolios->ReplayParkedRecords(account, false);
    TPortfolioClass* portfolio = portfolios ? portfolios->GetPortfolio(account) : nullptr;
    // A loaded leg: its position, its side (0 buy, 1 sell) and its quantity.
    struct Row {
        TPositionDataClass* position;
        int side;
        double qty;
    };
    QList<Row> rows;
    for (int i = 0; portfolio && i < portfolio->Positions.Count(); ++i) {
        TPositionDataClass* p = portfolio->Positions.GetPositionAt(i);
        if (!p)
            continue;
        const TAttrObject* item = staticItem(p->Symbol);
        if (!item)
            continue;
        const QString type = item->getValue(22).trimmed();
        // Product types other than 2 and 3 make no leg. The strike is filled in for type 3 alone.
        if (type != QLatin1String("2") && type != QLatin1String("3"))
            continue;
        if (underlyingOf(item, p->Symbol) != FSymbol.toUpper() || MonthKey(item->getValue(29)) != FMonth)
            continue;
        if (IsPositionMarginMethodApplied(account, item->getValue(20).trimmed(), item->getValue(20).trimmed(),
                                          type.toInt())) {
            // Held apart: the long and the short side each make a leg.
            const TPositionSides sides = GrossPositionSides(portfolio, p, true);
            // With NetLong 5 and NetShort 2 this makes a B leg of 5 and an S leg of 2, where
            // netting would leave one B leg of 3. Sizes up to 1e-6 count as flat.
            if (sides.NetLong > 1e-6)
                rows.append({p, 0, sides.NetLong});
            if (sides.NetShort > 1e-6)
                rows.append({p, 1, sides.NetShort});
            continue;
        }
        const double net = p->GetNetQty();
        // The sign of the net quantity becomes the side, and the leg itself carries a positive
        // quantity.
        if (std::abs(net) >= 1e-6)
            rows.append({p, net > 0 ? 0 : 1, std::abs(net)});
    }
    // One row more than captions and legs: 3 legs give 5 rows, of which row 4 is blank for typing.
    // FPositionRows must match the rows filled below, since it decides which rows are locked and
    // which are sent as orders.
    FPositionRows = int(rows.size());
    FLegGrid->setRowCount(FPositionRows + 2);
    for (int r = 0; r < rows.size(); ++r) {
        TPositionDataClass* p = rows[r].position;
        // The same lookup let this position through above, so the item is used without a null
        // test.
        const TAttrObject* item = staticItem(p->Symbol);
        const int row = r + 1;
        FLegGrid->setCells(cSymbol, row, p->Symbol);
        FLegGrid->setCells(cSide, row, rows[r].side == 0 ? QStringLiteral("B") : QStringLiteral("S"));
        FLegGrid->setCells(cQty, row, shown(rows[r].qty));
        const int cp = PayOff::GetCallPut(item->getValue(28));
        if (item->getValue(22).trimmed() == QLatin1String("3")) {
            double strike = 0;
            if (number(item->getValue(27), strike))
                FLegGrid->setCells(cStrike, row, shown(strike));
        }
        FLegGrid->setCells(cType, row, cp == 0 ? QStringLiteral("C") : cp == 1 ? QStringLiteral("P") : QString());
        FLegGrid->setCells(cExpiry, row, item->getValue(29));
        FLegGrid->setCells(cPremium, row, shown(LoadedPremium(portfolio, p)));
    }
    if (FLegGrid->isEnabled())
        FLegGrid->setFocus();
    // Moves to the blank row, ready for a new leg; max() covers a grid that has no current column
    // yet.
    FLegGrid->SelectCell(std::max(0, FLegGrid->Col()), FLegGrid->RowCount() - 1);
}

double TKx2OptionsPayOff::LoadedPremium(TPortfolioClass* portfolio, TPositionDataClass* position) const {
    return portfolio && position ? NetAveragePrice(portfolio, position, FAvgPriceMode) : 0;
}

// Takes a snapshot of loaded and typed rows for the calculation, so later edits show in the chart
// only after the next Calc. Rows without a side, or with an unreadable quantity or premium, are
// left out without a message.
void TKx2OptionsPayOff::RebuildLegs() {
    FLegs.clear();
    for (int r = 1; r < FLegGrid->RowCount(); ++r) {
        const QString symbol = FLegGrid->Cells(cSymbol, r).trimmed();
        if (symbol.isEmpty())
            continue;
        const QString side = FLegGrid->Cells(cSide, r).trimmed();
        double qty = 0, premium = 0;
        if ((side != QLatin1String("B") && side != QLatin1String("S")) || !number(FLegGrid->Cells(cQty, r), qty) ||
            !number(FLegGrid->Cells(cPremium, r), premium))
            continue;
        FLegs.append({symbol, side == QLatin1String("S") ? 1 : 0, premium, qty});
    }
}

void TKx2OptionsPayOff::BtnCalcClick() {
    double down = 0, up = 0, interval = 0;
    // A refused calculation resets the stored range but leaves the last table and chart as they
    // were.
    auto fail = [this](const QString& message) {
        FDown = FUp = FInterval = 0;
        KX2ShowMessage(rt::moduleText(message));
    };
    if (!number(eDown->text(), down) || !number(eUp->text(), up) || !number(eInterval->text(), interval))
        return fail(QStringLiteral("Please fill Down, Up and Int before calculate"));
    // SamplePoints steps from Down to Up, so a step of 0 or less would never get there.
    if (interval <= 0)
        return fail(QStringLiteral("Interval must be large than 0"));
    if (up <= down)
        return fail(QStringLiteral("Up limit must be large than Down limit"));
    FDown = down;
    FUp = up;
    FInterval = interval;
    // CalculatePayOff works from FLegs and the stored range, not from the widgets, so both must be
    // set before the call.
    RebuildLegs();
    CalculatePayOff();
}

// Makes the chart, its two lines, the axes and the read-out label. Clone calls it and then places
// the view in the layout.
void TKx2OptionsPayOff::buildChart(QWidget* parent) {
    auto* chart = new QChart;
    chart->setTitle(rt::moduleText(QStringLiteral("Profit/Loss")));
    chart->legend()->hide();
    chart->setBackgroundRoundness(0);
    FPayOffSeries = new QLineSeries(chart);
    FPayOffSeries->setObjectName(QStringLiteral("FPayOffSeries"));
    FPayOffSeries->setPointsVisible(true);
    FPayOffSeries->setMarkerSize(3);
    FZeroSeries = new QLineSeries(chart);
    FZeroSeries->setObjectName(QStringLiteral("FZeroSeries"));
    FZeroSeries->setPen(QPen(rt::toQColor(FZeroLineColor), 1));
    chart->addSeries(FPayOffSeries);
    chart->addSeries(FZeroSeries);
    FAxisX = new QValueAxis(chart);
    FAxisY = new QValueAxis(chart);
    FAxisX->setLabelFormat(QStringLiteral("%.0f"));
    FAxisY->setLabelFormat(QStringLiteral("%.0f"));
    // An empty chart has no scale to label: Qt's default range would read 0, 0, 1, 1, 1.
    FAxisX->setLabelsVisible(false);
    FAxisY->setLabelsVisible(false);
    chart->addAxis(FAxisX, Qt::AlignBottom);
    chart->addAxis(FAxisY, Qt::AlignLeft);
    // A series can be attached only to an axis that is already in the same chart, so the addSeries
    // and addAxis calls come first.
    for (QLineSeries* series : {FPayOffSeries, FZeroSeries}) {
        series->attachAxis(FAxisX);
        series->attachAxis(FAxisY);
    }
    FZeroSeries->hide();
    FChartView = new QChartView(chart, parent);
    FChartView->setObjectName(QStringLiteral("PGraphChart"));
    FChartView->setRenderHint(QPainter::Antialiasing);
    FChartView->setMouseTracking(true);
    // Without tracking, move events come only while a button is held and the read-out would not
    // follow the mouse. A graphics view receives them on its viewport, which is also why the
    // filter sits there.
    FChartView->viewport()->setMouseTracking(true);
    FChartView->viewport()->installEventFilter(this);
    // A tooltip is a window of its own, so it can reach past the chart's edge and is placed in
    // global coordinates.
    FHint = new QLabel(this, Qt::ToolTip);
    FHint->setObjectName(QStringLiteral("FHint"));
    FHint->setStyleSheet(QStringLiteral("QLabel { background: #FFFFE1; color: black; border: 1px solid gray; }"));
    FHint->hide();
}

QList<TZubButton*> TKx2OptionsPayOff::GetZubButton() {
    QList<TZubButton*> buttons = TFrameKx2Base::GetZubButton();
    TZubBtnFactory& factory = TZubBtnFactory::GetInstanse();
    // A button is requested only while its pointer is null, so repeated calls reuse the buttons
    // and do not stack up new ones.
    if (!FDetailGridBtn && (FDetailGridBtn = factory.GetButton(6)))
        FDetailGridBtn->OnClick = [this](TZubButton*) {
            FDetailShown = !FDetailShown;
            ApplyPanels();
        };
    if (!FInfoGridBtn && (FInfoGridBtn = factory.GetButton(6)))
        FInfoGridBtn->OnClick = [this](TZubButton*) {
            FInfoHidden = !FInfoHidden;
            ApplyPanels();
        };
    if (!FChartHintBtn && (FChartHintBtn = factory.GetButton(21)))
        FChartHintBtn->OnClick = [this](TZubButton*) {
            FChartHintOn = !FChartHintOn;
            ApplyPanels();
        };
    for (TZubButton* b : {FInfoGridBtn.data(), FDetailGridBtn.data(), FChartHintBtn.data()})
        if (b)
            buttons << b;
    // The flags may have been restored from a layout before the buttons existed, so their status
    // is brought up to date here.
    ApplyPanels();
    CaptionButtons = buttons;
    return buttons;
}

// The one place where the three flags take effect, after a click, a restored layout or new
// buttons. FInfoHidden counts the other way round from the other two: true hides the pane. The
// buttons may not exist yet, hence the null tests.
void TKx2OptionsPayOff::ApplyPanels() {
    pInfo->setVisible(!FInfoHidden);
    FResultGrid->setVisible(FDetailShown);
    if (!FChartHintOn && FHint)
        FHint->hide();
    if (FInfoGridBtn) {
        FInfoGridBtn->Status = FInfoHidden ? 1 : 0;
        FInfoGridBtn->FixedHint = FInfoHidden ? QStringLiteral("Show") : QStringLiteral("Hide");
    }
    if (FDetailGridBtn)
        FDetailGridBtn->Status = FDetailShown ? 1 : 0;
    if (FChartHintBtn) {
        FChartHintBtn->Status = FChartHintOn ? 1 : 0;
        FChartHintBtn->FixedHint = FChartHintOn ? QStringLiteral("Hide Chart Hint") : QStringLiteral("Show Chart Hint");
    }
}

void TKx2OptionsPayOff::ProcessDeactivateEvent(QObject* sender) {
    TFrameKx2Base::ProcessDeactivateEvent(sender);
    // The read-out is a separate window and would otherwise stay on the screen above other frames.
    if (FHint)
        FHint->hide();
}

void TKx2OptionsPayOff::ShowChartHint(const QPoint& at) {
    if (!FChartHintOn || FLegs.isEmpty() || !FPayOffSeries || FPayOffSeries->count() == 0) {
        FHint->hide();
        return;
    }
    // Goes from viewport pixels to the scene and from there to price and profit on the axes.
    const QPointF value = FChartView->chart()->mapToValue(FChartView->mapToScene(at), FPayOffSeries);
    // The axis can reach past the entered range when a strike lies outside it; no read-out is
    // given there.
    if (value.x() < FDown - 1e-6 || value.x() > FUp + 1e-6) {
        FHint->hide();
        return;
    }
    // The line's own value at that price, read between its two neighbouring points.
    const QList<QPointF> points = FPayOffSeries->points();
    // Stands when the mouse is right of the last point, where the loop finds no neighbour.
    double y = points.last().y();
    for (int i = 1; i < points.size(); ++i)
        if (points[i].x() >= value.x()) {
            const QPointF a = points[i - 1], b = points[i];
            // A straight line between the neighbours: with points (100, -5) and (110, 5), a price
            // of 104 gives -5 + 10 * 4 / 10 = -1. Points closer than 1e-9 would divide by almost
            // nothing, so the right one's value is used.
            y = b.x() - a.x() > 1e-9 ? a.y() + (b.y() - a.y()) * (value.x() - a.x()) / (b.x() - a.x()) : b.y();
            break;
        }
    FHint->setText(QStringLiteral("X: %1\nY: %2").arg(shown2(value.x()), shown2(y)));
    FHint->adjustSize();
    FHint->move(FChartView->viewport()->mapToGlobal(at) + QPoint(0, 20));
    FHint->show();
}

// Fills the table and the line from FLegs and the stored range. Old results are cleared first, so
// a calculation without legs ends with an empty table and chart.
void TKx2OptionsPayOff::CalculatePayOff() {
    for (int r = 1; r < FResultGrid->RowCount(); ++r)
        FResultGrid->clearRow(r);
    FResultGrid->setRowCount(2);
    FLastHint.clear();
    if (FPayOffSeries) {
        FPayOffSeries->clear();
        FZeroSeries->clear();
        FZeroSeries->hide();
        FAxisX->setLabelsVisible(false);
        FAxisY->setLabelsVisible(false);
    }
    QString currency;
    for (const TCalcData& leg : FLegs)
        if (const TAttrObject* item = staticItem(leg.LegSymbol); item && !item->getValue(23).trimmed().isEmpty())
            currency = item->getValue(23).trimmed();
    if (FChartView)
        FChartView->chart()->setTitle(currency.isEmpty()
                                          ? rt::moduleText(QStringLiteral("Profit/Loss"))
                                          : rt::moduleText(QStringLiteral("Profit/Loss")) +
                                                QStringLiteral("(%1)").arg(currency));
    if (FLegs.isEmpty())
        return;
    // Looked up once per leg, not once per price. The list runs parallel to FLegs, so terms[l]
    // belongs to FLegs[l].
    QList<PayOff::SeriesTerms> terms;
    for (const TCalcData& leg : FLegs)
        terms << PayOff::termsOf(staticItem(leg.LegSymbol));
    const PayOff::Samples samples = PayOff::SamplePoints(FDown, FUp, FInterval);
    // A step too fine for the table is widened by SamplePoints. The user is told through a hint on
    // the table's first caption cell.
    if (samples.raised)
        FLastHint = QStringLiteral("Interval raised to %1 to keep the table within %2 rows")
                        .arg(shown(samples.interval))
                        .arg(PayOff::MaxPoints);
    FResultGrid->setRowCount(int(samples.prices.size()) + 1);
    for (int i = 0; i < samples.prices.size(); ++i) {
        const double x = samples.prices[i];
        double total = 0;
        for (int l = 0; l < FLegs.size(); ++l)
            total += PayOff::LegPayOff(FLegs[l], terms[l], x);
        FResultGrid->setCells(0, i + 1, shown(x));
        FResultGrid->setCells(1, i + 1, shown(total));
        // The small tolerance keeps a rounding remainder around zero from turning red.
        FResultGrid->setRowFontColor(i + 1, total < -1e-6 ? rt::clRed : FResultGrid->FontColor());
    }
    if (!FLastHint.isEmpty())
        FResultGrid->setCellHint(0, 0, FLastHint);

    if (!FPayOffSeries)
        return;
    // The line runs through every row of the table and through each strike, where it bends.
    QList<double> xs = samples.prices;
    for (const PayOff::SeriesTerms& t : terms)
        if (t.productType == QLatin1String("3") && t.strikeIsNumber)
            xs << t.strike;
    std::sort(xs.begin(), xs.end());
    QList<QPointF> points;
    points.reserve(xs.size());
    bool positive = false, negative = false;
    double low = 0, high = 0;
    for (const double x : xs) {
        // A strike that falls on a sample, or two legs with the same strike, would give the same
        // price twice; one point is kept.
        if (!points.isEmpty() && std::abs(points.last().x() - x) <= 1e-6)
            continue;
        double total = 0;
        for (int l = 0; l < FLegs.size(); ++l) {
            total += PayOff::LegPayOff(FLegs[l], terms[l], x);
            positive = positive || total > 1e-6;
            negative = negative || total < -1e-6;
        }
        // The first point sets both ends. Starting from 0 would stretch the axis down to zero for
        // a line that lies wholly above it.
        low = points.isEmpty() ? total : std::min(low, total);
        high = points.isEmpty() ? total : std::max(high, total);
        points.append({x, total});
    }
    FPayOffSeries->replace(points);
    FAxisX->setLabelsVisible(!points.isEmpty());
    FAxisY->setLabelsVisible(!points.isEmpty());
    // A tenth of the height is left free above and below: a line from -50 to 150 gets an axis from
    // -70 to 170.
    const double margin = (high - low) / 10;
    // Widened to the outer points, so a strike outside the entered range is still drawn.
    FAxisX->setRange(std::min(FDown, points.first().x()), std::max(FUp, points.last().x()));
    if (high - low > 1e-6)
        FAxisY->setRange(low - margin, high + margin);
    else
        FAxisY->setRange(low - 1, high + 1);
    FAxisY->setTickCount(9);
    if (positive && negative) {
        // Drawn across the entered range only, even where strikes widen the axis.
        FZeroSeries->replace(QList<QPointF>{{FDown, 0}, {FUp, 0}});
        FZeroSeries->show();
    }
}

// Sends the typed legs as one batch. All rows are checked before anything goes out, and the first
// bad row ends the method with a message that names it.
void TKx2OptionsPayOff::BtnAddOrderClick() {
    const QString account = FAccountEdit->text().trimmed();
    const QString user = TKx2BaseSessionModel::GetInstance() ? TKx2BaseSessionModel::GetInstance()->GetLoginID()
                                                             : QString();
    std::vector<std::unique_ptr<TzubOrder>> orders;
    // Starts below the loaded legs: those are positions the account already holds and must not be
    // ordered again.
    for (int r = FPositionRows + 1; r < FLegGrid->RowCount(); ++r) {
        const QString symbol = FLegGrid->Cells(cSymbol, r).trimmed();
        if (symbol.isEmpty())
            continue;
        // The whole strategy goes or none of it: one leg without a price or a quantity
        // stops every leg.
        double price = 0;
        // Written as !(price > 0) so that a NaN, which fails every comparison, is refused along
        // with zero and negative prices.
        if (!number(FLegGrid->Cells(cPremium, r), price) || !(price > 0)) {
            KX2ShowMessage(rt::moduleText(QStringLiteral("Invalid price of symbol %1 (row %2)"))
                               .arg(symbol)
                               .arg(r));
            return;
        }
        QString bareQty = FLegGrid->Cells(cQty, r).trimmed();
        bareQty.remove(u',');
        bool ok = false;
        const qint64 qty = bareQty.toLongLong(&ok);
        if (!ok || qty <= 0) {
            KX2ShowMessage(rt::moduleText(QStringLiteral("Invalid quantity of symbol %1 (row %2)"))
                               .arg(symbol)
                               .arg(r));
            return;
        }
        // A vertical bar or a line break in the account stops the batch. simplified() turns the
        // breaks into spaces, so the message stays on one line.
        if (account.contains(u'|') || account.contains(u'\r') || account.contains(u'\n')) {
            KX2ShowMessage(
                rt::moduleText(QStringLiteral("Invalid account %1")).arg(account.simplified()));
            return;
        }
        auto order = std::make_unique<TzubOrder>();
        order->symbol = symbol;
        order->exchange = exchangeOf(symbol);
        order->qty = double(qty);
        order->price = price;
        order->side = FLegGrid->Cells(cSide, r).trimmed() == QLatin1String("S") ? 1 : 0;
        // Not Specify and a blank cell match none of these, and the order keeps the open/close it
        // was created with.
        const QString openClose = FLegGrid->Cells(cOpenClose, r).trimmed();
        if (openClose == QLatin1String("Open"))
            order->openClose = 1;
        else if (openClose == QLatin1String("Close"))
            order->openClose = 2;
        else if (openClose == QLatin1String("Close Today"))
            order->openClose = 4;
        static const QHash<QString, int> origins = {
            {QStringLiteral("Speculation"), 1}, {QStringLiteral("Arbitrage"), 2}, {QStringLiteral("Hedge"), 3},
            {QStringLiteral("Client"), 11},     {QStringLiteral("House"), 12},    {QStringLiteral("RT"), 13}};
        // A principal without an entry, such as Not Specify or a blank cell, gives 0.
        order->origin = origins.value(FLegGrid->Cells(cPrincipal, r).trimmed(), 0);
        order->account = account;
        order->user = user;
        orders.push_back(std::move(order));
    }
    if (orders.empty()) {
        KX2ShowMessage(rt::moduleText(QStringLiteral("No order can be sent out")));
        return;
    }
    // Plain pointers for the call; the vector keeps ownership and frees the orders when this
    // method ends.
    QList<TzubOrder*> batch;
    for (auto& o : orders)
        batch << o.get();
    // New legs, not closing orders: the closing path would reprice them and hand a single
    // leg to the close-position handler, past the price and quantity checks.
    if (OnPlaceOrderList)
        OnPlaceOrderList(batch, this, false);
}

// --- layout and parameters ---

QByteArray TKx2OptionsPayOff::GetLayoutData() {
    // Writes the view as key=value pairs joined by commas, in the form SetLayoutData reads.
    QStringList pairs;
    // The comma is the separator, so it must not occur in a number: "Up=1,200" would be read back
    // as Up=1 and a stray 200.
    auto bare = [](const QString& t) {
        QString b = t;
        b.remove(u',');
        return b.trimmed();
    };
    pairs << QStringLiteral("Exch=") + FExchange << QStringLiteral("Symbol=") + FSymbol
          << QStringLiteral("Month=") + FMonth << QStringLiteral("Up=") + bare(eUp->text())
          << QStringLiteral("Down=") + bare(eDown->text()) << QStringLiteral("Interval=") + bare(eInterval->text())
          << QStringLiteral("Account=") + FAccountEdit->text().trimmed()
          << QStringLiteral("ShowHideBtn=") + (FInfoHidden ? u'1' : u'0')
          << QStringLiteral("ShowHideDetailGridBtn=") + (FDetailShown ? u'1' : u'0')
          << QStringLiteral("ShowHintBtn=") + (FChartHintOn ? u'1' : u'0');
    const QString text = pairs.join(u',');
    // The raw UTF-16 text, two bytes for each code unit. QByteArray copies it, so the local string
    // may go.
    return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

void TKx2OptionsPayOff::SetLayoutData(const QByteArray& data) {
    // The length is halved because the data holds two bytes for each code unit; an odd last byte
    // is ignored.
    const QString text =
        QString::fromUtf16(reinterpret_cast<const char16_t*>(data.constData()), data.size() / 2);
    QHash<QString, QString> values;
    for (const QString& pair : text.split(u',')) {
        const int eq = pair.indexOf(u'=');
        // A piece without a key in front of its "=" is dropped. A later pair with the same key
        // replaces the earlier one.
        if (eq > 0)
            values.insert(pair.left(eq), pair.mid(eq + 1));
    }
    for (auto [key, box] : {std::pair{"Down", eDown}, std::pair{"Up", eUp}, std::pair{"Interval", eInterval}}) {
        double v = 0;
        if (number(values.value(QString::fromLatin1(key)), v))
            box->setText(shown(v));
    }
    if (values.contains(QStringLiteral("Account")))
        FAccountEdit->setText(values.value(QStringLiteral("Account")));
    // A layout without the key leaves the flag as it is, and a value other than "0" switches it
    // on.
    auto on = [&values](const char* key, bool& state) {
        if (values.contains(QString::fromLatin1(key)))
            state = values.value(QString::fromLatin1(key)) != QLatin1String("0");
    };
    on("ShowHideBtn", FInfoHidden);
    on("ShowHideDetailGridBtn", FDetailShown);
    on("ShowHintBtn", FChartHintOn);
    ApplyPanels();
    // Set before the exchange is chosen, because the group list may be complete already and answer
    // inside cmbExchChange. From there the restore runs by itself: symbol, series, month and, with
    // an account, the positions.
    FPendingSymbol = values.value(QStringLiteral("Symbol"));
    FPendingMonth = values.value(QStringLiteral("Month"));
    const QString exch = values.value(QStringLiteral("Exch"));
    // A view that already has an exchange keeps it, and the saved one is not applied.
    if (FExchange.isEmpty() && !exch.isEmpty()) {
        const int at = cmbExch->findText(exch);
        if (at >= 0) {
            const QSignalBlocker block(cmbExch);
            cmbExch->setCurrentIndex(at);
        }
        cmbExchChange();
    }
}

// Opens the view on a given series, from a first parameter such as "Account=...,Symbol=...".
// Exchange, underlying and month all come from the series' own attributes, so nothing can be
// selected before its data is there.
void TKx2OptionsPayOff::SetupParam(const QStringList& params) {
    if (params.isEmpty())
        return;
    QHash<QString, QString> values;
    for (const QString& pair : params.first().split(u',')) {
        const int eq = pair.indexOf(u'=');
        if (eq > 0)
            values.insert(pair.left(eq).trimmed(), pair.mid(eq + 1).trimmed());
    }
    if (values.contains(QStringLiteral("Account")))
        FAccountEdit->setText(values.value(QStringLiteral("Account")));
    const QString symbol = values.value(QStringLiteral("Symbol")).trimmed().toUpper();
    // Drops an earlier request that still waits, or its late answer would replace this newer
    // selection.
    releaseParamSymbol();
    TsubMgr* manager = TsubMgr::last();
    TsubItem* series = symbol.isEmpty() || !manager ? nullptr : manager->SymbolOfStatic(symbol, true);
    if (!series)
        return;
    if (series->state != 0) {
        applyParamSymbol(series);
        return;
    }
    // The series' static data is still on its way: it is applied when it arrives.
    m_paramSeries = series;
    series->AddOnData(subProcedureId(&TKx2OptionsPayOff::onParamSeriesData), this,
                      [this](void* s) { onParamSeriesData(s); });
}

void TKx2OptionsPayOff::releaseParamSymbol() {
    if (m_paramSeries)
        m_paramSeries->DeleteOnData(subProcedureId(&TKx2OptionsPayOff::onParamSeriesData), this);
    m_paramSeries = nullptr;
}

void TKx2OptionsPayOff::onParamSeriesData(void* sender) {
    auto* series = static_cast<TsubItem*>(sender);
    // Ignores a series that has been replaced by a newer request, and goes on waiting when the
    // call comes before the data.
    if (series != m_paramSeries || series->state == 0)
        return;
    releaseParamSymbol();
    applyParamSymbol(series);
}

void TKx2OptionsPayOff::applyParamSymbol(TsubItem* series) {
    const TAttrObject* item = series;
    const QString symbol = item->getValue(0).trimmed();
    const QString type = item->getValue(22).trimmed();
    // Only product types 2 and 3 have legs in this view, the same test as in btnLoadClick.
    if (type != QLatin1String("2") && type != QLatin1String("3"))
        return;
    FPendingSymbol = underlyingOf(item, symbol);
    FPendingMonth = MonthKey(item->getValue(29));
    const int at = cmbExch->findText(item->getValue(20).trimmed());
    if (at < 0)
        return;
    // The exchange's symbols are already listed, so only the symbol changes and the group list is
    // not fetched again. cmbSymbolChange runs even for the same symbol, since that is what brings
    // the pending month into effect.
    if (cmbExch->currentIndex() == at && cmbSymbol->findText(FPendingSymbol) >= 0) {
        const QSignalBlocker block(cmbSymbol);
        cmbSymbol->setCurrentIndex(cmbSymbol->findText(FPendingSymbol));
        cmbSymbolChange();
        return;
    }
    // The exchange may be the current one with its symbols still on the way or without this one.
    // An empty FExchange gets past the early return in cmbExchChange and forces the reload, in
    // which onGroupList picks up the pending symbol.
    FExchange.clear();
    {
        const QSignalBlocker block(cmbExch);
        cmbExch->setCurrentIndex(at);
    }
    cmbExchChange();
}
