/*
 * Shows one account's orders above its trades in two grids, keeps them current while the order
 * list changes, and passes the user's choices on as numbered order actions. A changed record goes
 * through OrderListChanged to UpdateOrderRow or UpdateTradeRow, which write into an open batch on
 * the grid's nodes; Throttle or the refresh timer later closes the batch through RepaintGrids,
 * while a full reload closes it by itself. Two maps per grid, key to node and node to key, tie
 * rows to records and must change together. The columns are built from settings before the grids
 * exist, and a saved layout can then only choose among those columns. A static object also
 * registers the makers of three account sub views.
 */
#include "Kx2QuickOrderBook.h"

#include "CurrencyProcessor.h"
#include "EntrySettings.h"
#include "FennickSet.h"
#include "FlyNodes.h"
#include "GlobalSelection.h"
#include "KX2Dialogs.h"
#include "Kx2AccountSubViews.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2BaseFlyGridView.h"
#include "Kx2BaseSessionModel.h"
#include "Kx2ClearTrade.h"
#include "Kx2EventMgr.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2OrderBookFrm.h"
#include "OrderBookContainer.h"
#include "Kx2OrderUtils.h"
#include "OrderActionControl.h"
#include "OrderEntryShared.h"
#include "OrderbookPrint.h"
#include "UserConfigMgr.h"
#include "eButton.h"
#include "exchOrder.h"
#include "MarketViewSupport.h"
#include "rtLanguageModule.h"
#include "rtCodePage.h"
#include "rtClock.h"
#include "rtFileDialog.h"
#include "rtStringList.h"
#include "rtTreeGrid.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubLog.h"
#include "zubOrder.h"
#include "zubOrderBaseModel.h"
#include "zubTrade.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QHBoxLayout>
#include <QMenu>
#include <QSaveFile>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

// One entry of a column catalogue. The key is what a configured column list names, while the id is
// what the cell functions switch on and what saved layouts are matched by, so an id must keep its
// value once layouts are stored.
struct QuickBookColumn {
    const char* key;
    int id;
    const char* caption;
    int width;
    int alignment;
};

// An id added here needs a case in OrderCellText, or its cells stay blank; 5001 is the exception,
// since UpdateOrderRow handles the button itself. Keys and captions may differ: the key FILL_PRICE
// is shown as AVG_PRICE.
const QuickBookColumn kQuickOrderColumns[] = {
    {"ORDER_NO", 6, "ORDER_NO", 120, rt::alLeft},
    {"SYMBOL", 0, "SYMBOL", 70, rt::alLeft},
    {"SYMBOL_NAME", 21, "NAME", 100, rt::alLeft},
    {"OSBQty", 16, "PEND_BQTY", 75, rt::alRight},
    {"OSSQty", 19, "PEND_SQTY", 75, rt::alRight},
    {"FILL_QTY", 34, "FILL_QTY", 75, rt::alRight},
    {"PRICE", 3, "PRICE", 75, rt::alRight},
    {"Condition", 5000, "REMARK(S)", 90, rt::alLeft},
    {"SIDE", 11, "SIDE", 40, rt::alLeft},
    {"STATUS", 5, "STATUS", 60, rt::alLeft},
    {"USER", 13, "USER", 70, rt::alLeft},
    {"REF_ID", 74, "USER_REF", 70, rt::alLeft},
    {"Time", 501, "ORDER_TIME", 90, rt::alLeft},
    {"Exch_No", 7, "EXCH_NO", 100, rt::alLeft},
    {"CHANGE", 5001, "CHANGE", 50, rt::alLeft},
    {"QTY", 4, "QTY", 75, rt::alRight},
    {"DEST_BROKER", 5002, "DEST_BROKER", 75, rt::alLeft},
    {"CLEAR_BROKER", 5003, "CLEAR_BROKER", 75, rt::alLeft},
    {"GATEWAY", 632, "Gateway", 75, rt::alLeft},
    {"FILL_PRICE", 5004, "AVG_PRICE", 85, rt::alRight},
    {"CCOG_INVESTOR_ID", 5005, "CCOG_Investor_ID", 120, rt::alLeft},
};

// Ids are shared with the order table but do not always carry the same figure: 16 and 19 hold
// filled quantities here and queued quantities there, and the time is 33 here but 501 there.
const QuickBookColumn kQuickTradeColumns[] = {
    {"Trade_No", 8, "TRADE_NO", 100, rt::alLeft},
    {"SYMBOL", 0, "SYMBOL", 70, rt::alLeft},
    {"SYMBOL_NAME", 21, "NAME", 100, rt::alLeft},
    {"BQty", 16, "BQTY", 75, rt::alRight},
    {"SQty", 19, "SQTY", 75, rt::alRight},
    {"PRICE", 3, "PRICE", 75, rt::alRight},
    {"STATUS", 5, "STATUS", 60, rt::alLeft},
    {"Time", 33, "ORDER_TIME", 90, rt::alLeft},
    {"Exch_No", 7, "EXCH_NO", 100, rt::alLeft},
    {"ORDER_NO", 6, "ORDER_NO", 100, rt::alLeft},
    {"SOURCE", 400, "SOURCE", 70, rt::alLeft},
    {"CCOG_INVESTOR_ID", 5005, "CCOG_Investor_ID", 120, rt::alLeft},
};

// Taking the array by reference lets the compiler supply its length. The result points into a
// static table, so it stays valid and must not be freed.
template <size_t N>
const QuickBookColumn* quickColumnOfKey(const QuickBookColumn (&table)[N], const QString& key) {
    for (const QuickBookColumn& c : table)
        if (key.compare(QLatin1String(c.key), Qt::CaseInsensitive) == 0)
            return &c;
    // Null for an unknown key; callers that pass configured text have to test for it.
    return nullptr;
}

// Callers use this with the fixed ids 0, 6 and 5001 and do not test the result, so those ids must
// stay in their tables.
template <size_t N>
const QuickBookColumn* quickColumnOfId(const QuickBookColumn (&table)[N], int id) {
    for (const QuickBookColumn& c : table)
        if (c.id == id)
            return &c;
    return nullptr;
}

// Without a session nothing is entitled, so the actions that depend on this are hidden rather than
// offered.
bool quickBookEntitled(const char* code) {
    TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    return session && session->CheckEntitlement(QString::fromLatin1(code));
}

QString quickClientApp(const char* key) {
    return TUserConfigMgr::GetInstance().GetStrValue(QStringLiteral("CLIENT APP"),
                                                     QString::fromLatin1(key));
}

// Only the first letter counts, in either case: "Y" and "yes" are on, while "1", "true" and an
// empty setting are off.
bool quickOn(const QString& value) {
    return value.startsWith(u'Y', Qt::CaseInsensitive);
}

// Blank entries are dropped and the rest trimmed: "QTY, ,PRICE" gives QTY and PRICE. An empty
// result makes the callers use their default columns.
QStringList quickKeyList(const QString& text) {
    QStringList keys;
    for (const QString& key : text.split(u',', Qt::SkipEmptyParts))
        if (!key.trimmed().isEmpty())
            keys << key.trimmed();
    return keys;
}

// Kept as plain text and passed through moduleText each time it is shown, not once at start-up.
const QString kSingleNode = QStringLiteral("Please select a single node.");

// Child work orders move with their parent; list actions leave them out.
bool isChildWorkOrder(const TzubOrder* order) {
    return order->flags1 & 0x20000000;
}

// The workspace's makers of the embedded order views.
struct RegisterQuickOrderBook {
    // Runs during static initialisation, so Register must already work at that point, whatever the
    // order in which other source files are initialised. The makers themselves run only when a sub
    // view is asked for.
    RegisterQuickOrderBook() {
        TKx2AccountSubViews::Register(
            QStringLiteral("QuickOrderBook"), [](QWidget* parent, bool) {
                auto* view = new TKx2QuickOrderBookView(parent);
                TKx2AccountSubView sub;
                sub.Frame = view;
                // The callbacks hold the bare view pointer, so they may be called only while the
                // view is alive.
                sub.SelectAccount = [view](const QString& a) { view->OnAccountSelection(a); };
                sub.GetLayoutText = [view] { return view->GetLayoutText(); };
                sub.SetLayoutText = [view](const QString& t) { view->SetLayoutText(t); };
                return sub;
            });
        TKx2AccountSubViews::Register(
            QStringLiteral("ClearTrade"), [](QWidget* parent, bool autoAdjustCol) {
                auto* view = new TKx2ClearTradeView(parent);
                // The options are set before Init so that they are already in place when it runs.
                view->FAutoAdjustCol = autoAdjustCol;
                view->OpenDetailOnDoubleClick = true;
                view->Init();
                TKx2AccountSubView sub;
                sub.Frame = view;
                sub.SelectAccount = [view](const QString& a) { view->OnAccountSelection(a); };
                sub.GetLayoutText = [view] { return view->GetLayoutText(); };
                sub.SetLayoutText = [view](const QString& t) { view->SetLayoutText(t); };
                return sub;
            });
        // The workspace's order book shows the workspace's account alone and follows no
        // account, symbol or order picked elsewhere.
        TKx2AccountSubViews::Register(
            QStringLiteral("OrderBook"), [](QWidget* parent, bool) -> TKx2AccountSubView {
                // The book is a clone of the registered function's frame. Either lookup may yield
                // null, and both cases lead to the same empty result below.
                TKx2FunctionBase* function =
                    TKx2FunctionRegistry::GetInstance().GetFunctionByFrameName(
                        QStringLiteral("Order Book"));
                TFrameKx2Base* prototype = function ? function->GetFunctionFrame() : nullptr;
                TKx2FunctionRegistry& registry = TKx2FunctionRegistry::GetInstance();
                // The earlier value is put back after cloning, not plain false, so a caller that
                // had already suppressed the prompt keeps it suppressed.
                const bool suppressed = registry.SuppressCaptionPrompt;
                registry.SuppressCaptionPrompt = true;
                auto* book =
                    prototype ? qobject_cast<TKx2OrderBookFrm*>(prototype->Clone()) : nullptr;
                registry.SuppressCaptionPrompt = suppressed;
                // Reached with null when the function or its prototype is missing, or when the
                // clone is of another type, since qobject_cast then yields null. The caller gets
                // an empty sub view.
                if (!book)
                    return {};
                book->setParent(parent);
                book->StopAutoFilterListening();
                book->StopOrderNoListening();
                // The filter is switched on here and gets its account later, through
                // SelectAccount.
                book->SetAccountFilterOn(true);
                TKx2AccountSubView sub;
                sub.Frame = book;
                sub.SelectAccount = [book](const QString& a) { book->SetAccountFilter(a); };
                // The layout is a byte array inside the book and text outside it; UTF-8 is used in
                // both directions, so the two conversions must stay a pair.
                sub.GetLayoutText = [book] { return QString::fromUtf8(book->GetLayoutData()); };
                // Without a saved layout the book starts with its default views.
                sub.SetLayoutText = [book](const QString& text) {
                    if (text.isEmpty()) {
                        book->Container()->CreateDefaultViews();
                        book->OnColorUpdate();
                    } else {
                        book->SetLayoutData(text.toUtf8());
                    }
                };
                sub.SetActive = [book](bool on) { book->Container()->SetActive(on); };
                return sub;
            });
    }
} registerQuickOrderBook;

}  // namespace

// The order of the steps matters. BuildForm makes the menu items LoadSettings changes,
// LoadSettings fills the column lists CreateGrids hands over, and the font and colour passes come
// after the grids so that they reach them too.
TKx2QuickOrderBookView::TKx2QuickOrderBookView(QWidget* owner) : TFrameKx2Base(owner) {
    setObjectName(QStringLiteral("Kx2QuickOrderBookView"));
    BuildForm();
    LoadSettings();
    // Paints what Throttle held back. Without the timer the last change of a burst would stay
    // unseen until another change arrived.
    FRefreshTimer = new QTimer(this);
    FRefreshTimer->setInterval(FRefreshInterval);
    connect(FRefreshTimer, &QTimer::timeout, this, &TKx2QuickOrderBookView::RefreshTimerTick);
    FRefreshTimer->start();
    // Counting from now means that changes arriving within the first interval are gathered and
    // painted together.
    FLastRepaint = rt::Clock::now();
    CreateGrids();
    // The strip stays hidden, yet the states of its boxes are still written to and read from the
    // layout text.
    pFilter->hide();
    HideActionsByEntitlement();
    OnFontUpdate();
    OnColorUpdate();
    // May be empty; reloads then leave both grids without rows until an account is selected.
    FAccount = TGlobalSelection::GetInstance().getValue(10);
    TZUBOrderBaseList* list = TZUBOrderBaseList::GetInstance();
    if (list) {
        // Changes of every account arrive here, and OrderListChanged picks out those of the shown
        // one.
        m_changes = list->Listen(
            [this](TObjectRef record, TObjectRef) { OrderListChanged(record); }, this);
        // After a clear the rows are rebuilt from what the list still holds, instead of being
        // removed one at a time.
        m_clearOrder = list->ListenChannel(
            QStringLiteral("CID_CLEARORDER"), [this](TObjectRef, TObjectRef) { Reload(); }, this);
    }
    if (TKx2EventMgr* hub = TKx2EventMgr::GetInstance()) {
        m_colors = hub->ListenChannel(
            QStringLiteral("CID_COLORUPDATE"), [this](TObjectRef, TObjectRef) { OnColorUpdate(); },
            this);
        m_fonts = hub->ListenChannel(
            QStringLiteral("CID_FONTUPDATE"), [this](TObjectRef, TObjectRef) { OnFontUpdate(); },
            this);
        m_obPref = hub->ListenChannel(
            QStringLiteral("CID_OBCOMMPREF"),
            [this](TObjectRef, TObjectRef) { OrderBookPrefChanged(); }, this);
    }
    // Default handler, kept in a member so that an owner can put another in its place. The service
    // is looked up at each call, so it may be created after this view; while there is none, the
    // action does nothing.
    FOnOrderAction = [](QObject* sender, const QString& orderNo, int action) {
        if (TOrderActionControl* service = TOrderActionControl::GetInstance())
            service->ExecuteOrderActionByNumber(sender, orderNo, action);
    };
    FOnOrdersAction = [](QObject* sender, const QStringList& orderNos, int action) {
        if (TOrderActionControl* service = TOrderActionControl::GetInstance())
            service->ExecuteOrderAction(sender, orderNos, action);
    };
    // With a loaded list the grids are filled at once, except while a desktop layout is being
    // loaded: SetLayoutText ends with a reload of its own, and filling twice would be wasted work.
    if (list && !list->loading) {
        if (!TKx2ApplicationProfile::GetInstance().LoadingDesktopLayout)
            Reload();
    } else if (list) {
        // The list has not loaded yet: the first reload fills the grids, once.
        m_reload = list->ListenChannel(
            QStringLiteral("CID_Reload"),
            [this](TObjectRef, TObjectRef) {
                m_reload.reset();
                Reload();
            },
            this);
    }
}

TKx2QuickOrderBookView::~TKx2QuickOrderBookView() = default;

// Creates the widgets and menus only. The panels for orders and trades get empty layouts here, and
// CreateGrids puts the grids into them once the settings are known.
void TKx2QuickOrderBookView::BuildForm() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    pButtons = new QWidget(this);
    pButtons->setObjectName(QStringLiteral("pButtons"));
    pButtons->setFixedHeight(25);
    pButtons->setAutoFillBackground(true);
    auto* buttons = new QHBoxLayout(pButtons);
    buttons->setContentsMargins(1, 1, 1, 1);
    buttons->setSpacing(1);
    // The field is taken by reference so that the member itself is set, but the handler is
    // captured by value, because the lambda's parameters are gone by the time the button is
    // clicked.
    const auto button = [&](Fennick::TeButton*& field, const char* name, const char* caption,
                            void (TKx2QuickOrderBookView::*handler)()) {
        field = new Fennick::TeButton(pButtons);
        field->setObjectName(QString::fromLatin1(name));
        field->setText(QString::fromLatin1(caption));
        field->setFixedSize(60, 22);
        connect(field, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
        buttons->addWidget(field);
    };
    button(bCancel, "bCancel", "CXL", &TKx2QuickOrderBookView::bCancelClick);
    button(bAct, "bAct", "ACT", &TKx2QuickOrderBookView::bActClick);
    button(bInac, "bInac", "INAC", &TKx2QuickOrderBookView::bInacClick);
    button(bCancelAll, "bCancelAll", "CXL ALL", &TKx2QuickOrderBookView::bCancelAllClick);
    button(bActAll, "bActAll", "ACT ALL", &TKx2QuickOrderBookView::bActAllClick);
    button(bInacAll, "bInacAll", "INAC ALL", &TKx2QuickOrderBookView::bInacAllClick);
    buttons->addStretch();
    layout->addWidget(pButtons);

    pFilter = new QWidget(this);
    pFilter->setObjectName(QStringLiteral("pFilter"));
    pFilter->setFixedHeight(21);
    auto* filter = new QHBoxLayout(pFilter);
    filter->setContentsMargins(2, 0, 2, 0);
    // The caption doubles as the name under which the layout stores the box's state. Changing or
    // translating a caption would cut the box off from layouts already saved.
    const auto box = [&](QCheckBox*& field, const char* name, const char* caption, bool checked) {
        field = new Fennick::TColorCheckBox(pFilter);
        field->setObjectName(QString::fromLatin1(name));
        field->setText(QString::fromLatin1(caption));
        field->setChecked(checked);
        // Qt sends clicked for the user's clicks and not for setChecked, so restoring a layout
        // does not run the filter once per box.
        connect(field, &QCheckBox::clicked, this, [this] { FilterOrders(); });
        filter->addWidget(field);
    };
    box(cbComp, "cbComp", "Comp", false);
    box(cbReje, "cbReje", "Reje", false);
    box(cbCanc, "cbCanc", "Canc", false);
    box(cbConf, "cbConf", "Conf", false);
    box(cbPend, "cbPend", "Pend", true);
    box(cbQueu, "cbQueu", "Queu", true);
    box(cbInac, "cbInac", "Inac", true);
    box(cbPart, "cbPart", "Part", true);
    filter->addStretch();
    layout->addWidget(pFilter);

    pOrderInfo = new QWidget(this);
    pOrderInfo->setObjectName(QStringLiteral("pOrderInfo"));
    pOrderInfo->setAutoFillBackground(true);
    auto* info = new QVBoxLayout(pOrderInfo);
    info->setContentsMargins(0, 0, 0, 0);
    sOrderInfo = new QSplitter(Qt::Vertical, pOrderInfo);
    sOrderInfo->setObjectName(QStringLiteral("sOrderInfo"));
    pOrders = new QWidget(sOrderInfo);
    pOrders->setObjectName(QStringLiteral("pOrders"));
    pOrders->setAutoFillBackground(true);
    new QVBoxLayout(pOrders);
    pOrders->layout()->setContentsMargins(0, 0, 0, 0);
    pTrades = new QWidget(sOrderInfo);
    pTrades->setObjectName(QStringLiteral("pTrades"));
    pTrades->setAutoFillBackground(true);
    new QVBoxLayout(pTrades);
    pTrades->layout()->setContentsMargins(0, 0, 0, 0);
    sOrderInfo->addWidget(pOrders);
    sOrderInfo->addWidget(pTrades);
    // Extra height goes to the trades when the view grows, so the orders keep the height that the
    // layout saves.
    sOrderInfo->setStretchFactor(1, 1);
    // QSplitter scales these to the height it really has: 144 of 344 gives the orders about 42
    // percent.
    sOrderInfo->setSizes({144, 200});
    info->addWidget(sOrderInfo);
    layout->addWidget(pOrderInfo, 1);

    pmOrders = new QMenu(this);
    pmOrders->setObjectName(QStringLiteral("pmOrders"));
    // Works like the button helper above: it sets the member through the reference and keeps its
    // own copy of the handler.
    const auto item = [this](QMenu* menu, QAction*& field, const char* name, const char* caption,
                             void (TKx2QuickOrderBookView::*handler)()) {
        field = menu->addAction(QString::fromLatin1(caption));
        field->setObjectName(QString::fromLatin1(name));
        connect(field, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    };
    item(pmOrders, pmChange, "pmChange", "Change", &TKx2QuickOrderBookView::pmChangeClick);
    item(pmOrders, pmCancel, "pmCancel", "Cancel", &TKx2QuickOrderBookView::pmCancelClick);
    item(pmOrders, pmActivate, "pmActivate", "Activate", &TKx2QuickOrderBookView::pmActivateClick);
    item(pmOrders, pmInactivate, "pmInactivate", "Inactivate",
         &TKx2QuickOrderBookView::pmInactivateClick);
    item(pmOrders, Report1, "Report1", "Order Report", &TKx2QuickOrderBookView::Report1Click);
    item(pmOrders, PriceAlert1, "PriceAlert1", "Price Alert",
         &TKx2QuickOrderBookView::PriceAlert1Click);
    item(pmOrders, ShowAllOrders1, "ShowAllOrders1", "Show All Orders",
         &TKx2QuickOrderBookView::ShowAllordersClick);
    // Qt flips the check mark by itself when the item is chosen; the click handler then sets it
    // again from its flag, so the two cannot drift apart.
    ShowAllOrders1->setCheckable(true);

    pmTrades = new QMenu(this);
    pmTrades->setObjectName(QStringLiteral("pmTrades"));
    item(pmTrades, OrderReport1, "OrderReport1", "Order Report",
         &TKx2QuickOrderBookView::OrderReport1Click);
    item(pmTrades, CopyAllTrade1, "CopyAllTrade1", "Copy All Trade",
         &TKx2QuickOrderBookView::CopyAllTrade1Click);
    item(pmTrades, ShowAllTrades1, "ShowAllTrades1", "Show All Trades",
         &TKx2QuickOrderBookView::ShowAllTrades1Click);
    ShowAllTrades1->setCheckable(true);
}

void TKx2QuickOrderBookView::LoadSettings() {
    bool ok = false;
    // Text that is no number and values below 1 fall back to 200 milliseconds: an empty setting
    // and "0" both give 200, while "50" gives 50.
    const int interval = quickClientApp("OBRefreshInterval").trimmed().toInt(&ok);
    FRefreshInterval = ok && interval >= 1 ? interval : 200;
    const bool alerts = quickOn(quickClientApp("NewPriceAlertModel"));
    PriceAlert1->setVisible(alerts);
    PriceAlert1->setEnabled(alerts);
    FOpenEndShowComp = quickOn(quickClientApp("OpenEndShowComp"));
    FActionBtnByStatus = quickOn(quickClientApp("ShowOrdActionBtnByStatus"));
    FAutoAdjustCol = quickOn(quickClientApp("3N1AcctInfo_AutoAdjustCol"));
    // On by default, unlike the switches above: only a value starting with N turns it off, so an
    // empty setting means on.
    FCalAvgPriceByUI = !quickClientApp("CalAvgPriceByUI").startsWith(u'N', Qt::CaseInsensitive);
    TUserConfigMgr& config = TUserConfigMgr::GetInstance();
    FSortRealTime = config.GetBooleanValue(QStringLiteral("Preference"),
                                           QStringLiteral("OBSortRealTime"));
    FChangeUIA =
        config.GetBooleanValue(QStringLiteral("Preference"), QStringLiteral("ChangeUIA"));
    FPrecision = EntrySettings::preferenceInt("defaultprecision", 6);
    FAvgPriceMode = EntrySettings::preferenceInt("AvgPriceMode", 0);
    // The formatter keeps its own copy of both values, so they must be handed over before the
    // first price is formatted.
    FFormatter.AvgPricePrecision = FPrecision;
    FFormatter.AvgPriceMode = FAvgPriceMode;
    // Has to follow the reading of FChangeUIA, which decides whether column 0 is captioned
    // CONTRACT or by its table entry.
    SetOrderColumnKeys(quickKeyList(quickClientApp("ORDERBOOKCOLUMN")));
    SetTradeColumnKeys(quickKeyList(quickClientApp("TRADEBOOKCOLUMN")));
}

// Fills two lists: FOrderColumns holds the columns that may be chosen, and FOrderVisibleColumns
// those shown at first. ApplyGridLayout later drops saved columns that the first list lacks.
void TKx2QuickOrderBookView::SetOrderColumnKeys(const QStringList& keys) {
    FOrderColumns.clear();
    FOrderVisibleColumns.clear();
    const bool change = quickBookEntitled("ORDChange");
    const auto caption = [this](const QuickBookColumn& c) {
        return c.id == 0 && FChangeUIA ? QStringLiteral("CONTRACT")
                                       : QString::fromLatin1(c.caption);
    };
    // Column 5001 gets the button style here, whichever list it is added to; the other columns are
    // plain cells.
    const auto add = [&](TcolList& list, const QuickBookColumn& c, int width) {
        list.AddColumn(c.id, caption(c), c.alignment, width, -1,
                       c.id == 5001 ? csButton : csNormal);
    };
    if (keys.isEmpty()) {
        for (const char* key :
             {"ORDER_NO", "SYMBOL", "SYMBOL_NAME", "OSBQty", "OSSQty", "QTY", "PRICE", "Condition",
              "SIDE", "STATUS", "FILL_QTY", "USER", "REF_ID", "Time", "Exch_No", "FILL_PRICE"}) {
            // Not tested for null, so each key named in this list must exist in
            // kQuickOrderColumns.
            const QuickBookColumn* c = quickColumnOfKey(kQuickOrderColumns, QLatin1String(key));
            add(FOrderColumns, *c, c->width);
            add(FOrderVisibleColumns, *c, c->width);
        }
        // The change button waits in the catalogue for Customize Column.
        if (change)
            add(FOrderColumns, *quickColumnOfId(kQuickOrderColumns, 5001), 50);
        return;
    }
    for (const QString& key : keys) {
        const QuickBookColumn* c = quickColumnOfKey(kQuickOrderColumns, key);
        // Skips unknown keys, repeated columns and the change button for a user without the right
        // to change orders. "SYMBOL,symbol,FOO" therefore gives one column.
        if (!c || FOrderColumns.indexOf(QString::number(c->id)) >= 0 || (c->id == 5001 && !change))
            continue;
        add(FOrderColumns, *c, c->width);
    }
    // The order number cannot be configured away: it is appended when the list omits it, matching
    // the mandatory column of ApplyGridLayout.
    if (FOrderColumns.indexOf(QStringLiteral("6")) < 0)
        add(FOrderColumns, *quickColumnOfId(kQuickOrderColumns, 6), 100);
    // With a configured list everything in it is visible from the start, including the change
    // button if it is named there.
    FOrderVisibleColumns.Assign(FOrderColumns);
}

// The counterpart of SetOrderColumnKeys for trades. No column here depends on an entitlement, and
// the mandatory one is the symbol, id 0.
void TKx2QuickOrderBookView::SetTradeColumnKeys(const QStringList& keys) {
    FTradeColumns.clear();
    FTradeVisibleColumns.clear();
    const auto caption = [this](const QuickBookColumn& c) {
        return c.id == 0 && FChangeUIA ? QStringLiteral("CONTRACT")
                                       : QString::fromLatin1(c.caption);
    };
    const auto add = [&](const QuickBookColumn& c) {
        FTradeColumns.AddColumn(c.id, caption(c), c.alignment, c.width, -1, csNormal);
    };
    // The defaults leave out Trade_No and CCOG_INVESTOR_ID. As the catalogue is built from this
    // same list, those two can be offered only when the configuration names them.
    const QStringList used =
        keys.isEmpty() ? QStringList{"SYMBOL", "SYMBOL_NAME", "BQty",   "SQty",    "PRICE",
                                     "Time",   "ORDER_NO",    "STATUS", "Exch_No", "SOURCE"}
                       : keys;
    for (const QString& key : used) {
        const QuickBookColumn* c = quickColumnOfKey(kQuickTradeColumns, key);
        if (c && FTradeColumns.indexOf(QString::number(c->id)) < 0)
            add(*c);
    }
    if (FTradeColumns.indexOf(QStringLiteral("0")) < 0)
        add(*quickColumnOfId(kQuickTradeColumns, 0));
    // The two lists start out equal; a saved layout later narrows or reorders only the visible
    // one.
    FTradeVisibleColumns.Assign(FTradeColumns);
}

void TKx2QuickOrderBookView::CreateGrids() {
    // Makes either grid. The flag chooses the column lists and the reload, so a grid is never
    // refilled from the other one's records.
    const auto make = [this](QWidget* panel, const char* name, QMenu* menu, int structure,
                             const QString& reserved, bool orders) {
        auto* grid = new TKx2BaseFlyGridView(panel);
        grid->setObjectName(QString::fromLatin1(name));
        panel->layout()->addWidget(grid);
        grid->SetRightClickMenu(menu);
        grid->AllowSort = true;
        // The number is 6 for orders and 0 for trades, the same ids that ApplyGridLayout treats as
        // mandatory.
        grid->SetDataGridStructColAttr(structure);
        grid->ReservedColumn = reserved;
        // True for the price, 3, and the quantities, 4, 16, 19 and 34. One test serves both grids
        // because each of these ids is numeric wherever it occurs.
        grid->OnVerifyColumnType = [](const Tcolinfo& column) {
            return column.attr == 3 || column.attr == 4 || column.attr == 16 ||
                   column.attr == 19 || column.attr == 34;
        };
        // FillRow stores cells by column position, so after columns are added, removed or moved
        // the rows must be filled again, or texts would stand under the wrong captions.
        grid->OnAfterCustomColumn = [this, orders](QObject*) {
            if (orders)
                ReloadOrders();
            else
                ReloadTrades();
        };
        grid->SetColumnLists(orders ? &FOrderColumns : &FTradeColumns,
                             orders ? &FOrderVisibleColumns : &FTradeVisibleColumns);
        grid->UpdateColor();
        // No caption is cut at first (columns only grow); a saved layout brings the user's
        // widths back.
        grid->DataGrid->WidenColsToTexts();
        return grid;
    };
    FOrderGrid = make(pOrders, "FOrderGrid", pmOrders, 6, QStringLiteral("ORDER_NO"), true);
    // The reserved column is named by its caption here, so the choice must follow the same
    // FChangeUIA switch as in SetTradeColumnKeys.
    FTradeGrid = make(pTrades, "FTradeGrid", pmTrades, 0,
                      FChangeUIA ? QStringLiteral("CONTRACT") : QStringLiteral("SYMBOL"), false);
    FOrderGrid->DataGrid->SetMultiSelect(true);
    FTradeGrid->DataGrid->SetMultiSelect(true);
    // The node is turned back into an order number through the map. A node that is not in it gives
    // an empty number, and the click is ignored. Action 6 is the one the Change menu item uses.
    FOrderGrid->OnGridButtonClick = [this](TFlyNodes* node, const Tcolinfo& column) {
        const QString orderNo = FOrderOfRow.value(node);
        if (column.attr == 5001 && !orderNo.isEmpty() && FOnOrderAction)
            FOnOrderAction(this, orderNo, 6);
    };
    FOrderGrid->DataGrid->OnSelectionChange = [this] { GridNodeChange(); };
}

// ACT ALL shares its right with ACT, whereas the cancel and inactivate buttons for all orders each
// have a right of their own. Menu items follow the right of the single action, even though they
// can also act on several orders.
void TKx2QuickOrderBookView::HideActionsByEntitlement() {
    if (!quickBookEntitled("ORDActive")) {
        bAct->hide();
        bActAll->hide();
        pmActivate->setVisible(false);
    }
    if (!quickBookEntitled("ORDInac")) {
        bInac->hide();
        pmInactivate->setVisible(false);
    }
    if (!quickBookEntitled("ORDInacAll"))
        bInacAll->hide();
    if (!quickBookEntitled("ORDChange"))
        pmChange->setVisible(false);
    if (!quickBookEntitled("ORDCancel")) {
        bCancel->hide();
        pmCancel->setVisible(false);
    }
    if (!quickBookEntitled("ORDCancelAll"))
        bCancelAll->hide();
    // The strip itself goes when no button is left. The test is isHidden and not isVisible because
    // the view is not on screen during construction, when isVisible would be false for every
    // button.
    bool any = false;
    for (QWidget* b : {static_cast<QWidget*>(bCancel), static_cast<QWidget*>(bAct),
                       static_cast<QWidget*>(bInac), static_cast<QWidget*>(bCancelAll),
                       static_cast<QWidget*>(bActAll), static_cast<QWidget*>(bInacAll)})
        any = any || !b->isHidden();
    if (!any)
        pButtons->hide();
}

void TKx2QuickOrderBookView::OnColorUpdate() {
    InitializeColor();
    for (QWidget* panel : {static_cast<QWidget*>(this), pButtons, pOrderInfo, pOrders, pTrades,
                           pFilter})
        applyWindowColor(panel, BackColor);
    for (Fennick::TeButton* b : {bCancel, bAct, bInac, bCancelAll, bActAll, bInacAll}) {
        applyBackColor(b, ButtonBackColor);
        applyFontColor(b, ButtonFontColor);
    }
    for (QCheckBox* c : {cbComp, cbReje, cbCanc, cbConf, cbPend, cbQueu, cbInac, cbPart})
        applyFontColor(c, LabelFontColor);
    // The null tests let this run before the grids have been made.
    if (FOrderGrid)
        FOrderGrid->UpdateColor();
    if (FTradeGrid)
        FTradeGrid->UpdateColor();
}

void TKx2QuickOrderBookView::OnFontUpdate() {
    InitializeFont();
    for (QCheckBox* c : {cbComp, cbReje, cbCanc, cbConf, cbPend, cbQueu, cbInac, cbPart})
        c->setFont(LabelFont);
    for (Fennick::TeButton* b : {bCancel, bAct, bInac, bCancelAll, bActAll, bInacAll})
        b->setFont(ButtonFont);
    for (TKx2BaseFlyGridView* grid : {FOrderGrid, FTradeGrid})
        if (grid) {
            grid->SetTitleFont(TitleFont);
            grid->SetTextFont(DataFont);
        }
}

// Takes over this one preference while the view is open. No row moves now; the new value takes
// effect from the next changed record.
void TKx2QuickOrderBookView::OrderBookPrefChanged() {
    FSortRealTime = TUserConfigMgr::GetInstance().GetBooleanValue(
        QStringLiteral("Preference"), QStringLiteral("OBSortRealTime"));
}

// --- rows -------------------------------------------------------------------------------

bool TKx2QuickOrderBookView::IsAccountRecord(const TzubOrder* order) const {
    // An empty FAccount would match records that have no account, so callers test for an empty
    // account first.
    return order && order->account == FAccount;
}

bool TKx2QuickOrderBookView::IsAccountRecord(const TzubTrade* trade) const {
    // Trades whose symbol the currency processor knows as a currency are left out of the grid;
    // orders are not tested for this.
    return trade && trade->account == FAccount &&
           !TCurrencyProcessor::GetInstance().HasCurrency(trade->symbol);
}

bool TKx2QuickOrderBookView::IsOrderShown(const TzubOrder* order) const {
    // Once an order stops working it loses its row at its next update, unless all orders are
    // shown.
    return FShowAllOrders || order->IsWorking();
}

bool TKx2QuickOrderBookView::IsTradeShown(const TzubTrade* trade) const {
    // Status 4 is shown only with all trades on, so a trade that changes to it loses its row at
    // its next update.
    return FShowAllTrades || trade->status != 4;
}

// Starts a batch unless one is already open. The flag keeps BeginUpdate and EndUpdate in pairs:
// fifty changes between two repaints open one batch, and a single EndUpdate closes it.
void TKx2QuickOrderBookView::OpenOrderUpdate() {
    if (FOrderUpdateOpen)
        return;
    FOrderGrid->Nodes()->BeginUpdate();
    FOrderUpdateOpen = true;
}

// Has a flag of its own, so a burst of trades does not make the order grid repaint.
void TKx2QuickOrderBookView::OpenTradeUpdate() {
    if (FTradeUpdateOpen)
        return;
    FTradeGrid->Nodes()->BeginUpdate();
    FTradeUpdateOpen = true;
}

void TKx2QuickOrderBookView::Reload() {
    ReloadOrders();
    ReloadTrades();
}

// Rebuilds the grid from the order list. The selection is cleared first, since it refers to nodes
// that are about to be freed.
void TKx2QuickOrderBookView::ReloadOrders() {
    if (!FOrderGrid)
        return;  // still being built
    FOrderGrid->DataGrid->ClearSelection();
    OpenOrderUpdate();
    // The nodes and both maps are emptied together: the maps hold bare node pointers, which would
    // dangle if they were kept.
    FOrderGrid->Nodes()->Clear();
    FOrderRows.clear();
    FOrderOfRow.clear();
    // With the maps empty no order counts as selected, so the buttons that depend on a selection
    // are hidden until the user picks a row again.
    UpdateActionButtons();
    TZUBOrderBaseList* list = TZUBOrderBaseList::GetInstance();
    if (!FAccount.isEmpty() && list)
        for (int i = 0; i < list->getOrderCount(); ++i) {
            TzubOrder* order = list->getOrderByIndex(i);
            if (IsAccountRecord(order))
                UpdateOrderRow(order);
        }
    if (FAutoAdjustCol)
        FOrderGrid->AutoFitColumns();
    // Also closes a batch that earlier changes had left open. OpenOrderUpdate did not start a
    // second one in that case, so a single EndUpdate is enough.
    FOrderGrid->Nodes()->EndUpdate();
    FOrderUpdateOpen = false;
    FOrderGrid->DataGrid->NodesChanged();
    // Without a sort column the rows stay as PlaceRow put them, the last of the list on top.
    if (FOrderGrid->SortAttr >= 0)
        FOrderGrid->SortGrid();
    // A reload shows every text whole (a long symbol, a large quantity); columns only grow.
    FOrderGrid->DataGrid->WidenColsToTexts();
    if (!FOrderRows.isEmpty())
        FOrderGrid->DataGrid->SetTopRow(1);
}

// Follows the same steps as ReloadOrders and in the same order, but leaves the action buttons
// alone because they depend on orders only.
void TKx2QuickOrderBookView::ReloadTrades() {
    if (!FTradeGrid)
        return;
    FTradeGrid->DataGrid->ClearSelection();
    OpenTradeUpdate();
    FTradeGrid->Nodes()->Clear();
    FTradeRows.clear();
    FTradeOfRow.clear();
    TZUBOrderBaseList* list = TZUBOrderBaseList::GetInstance();
    if (!FAccount.isEmpty() && list)
        for (int i = 0; i < list->getTradeCount(); ++i) {
            TzubTrade* trade = list->getTradeByIndex(i);
            if (IsAccountRecord(trade))
                UpdateTradeRow(trade);
        }
    if (FAutoAdjustCol)
        FTradeGrid->AutoFitColumns();
    FTradeGrid->Nodes()->EndUpdate();
    FTradeUpdateOpen = false;
    FTradeGrid->DataGrid->NodesChanged();
    if (FTradeGrid->SortAttr >= 0)
        FTradeGrid->SortGrid();
    FTradeGrid->DataGrid->WidenColsToTexts();
}

// Finds, creates or removes the row for a key and returns null when there is nothing to fill.
// Callers open the grid's batch beforehand and must not use a node they fetched earlier for that
// key, as it may have been freed here.
TFlyNodes* TKx2QuickOrderBookView::PlaceRow(TKx2BaseFlyGridView* grid,
                                            QHash<QString, TFlyNodes*>& rows,
                                            QHash<const TFlyNodes*, QString>& keys,
                                            const QString& key, TObjectRef record, bool shown) {
    TFlyNodes* node = rows.value(key);
    if (!shown) {
        if (node) {
            // Both maps forget the node before it is freed, so no later lookup can return a dead
            // pointer.
            rows.remove(key);
            keys.remove(node);
            delete node;
            // The grid's rows still name the freed node until told: a paint before the
            // throttled repaint (a dialog closing over the book) would read it.
            grid->DataGrid->NodesChanged();
        }
        return nullptr;
    }
    if (!node) {
        node = grid->Nodes()->AddNode(QString());
        // New rows go to the top: records added in the order A, B, C stand as C, B, A. A row that
        // already exists keeps its place.
        node->SetIndex(0);
        grid->SetNodeRecord(node, record);
        rows.insert(key, node);
        keys.insert(node, key);
    }
    return node;
}

// The node's own text is the first column and the cells are the rest, so three columns give one
// text and two cells. SetNodeText and NodeText are called elsewhere with the column number,
// counting the first column as 0.
void TKx2QuickOrderBookView::FillRow(TFlyNodes* node, const TcolList& shown,
                                     const std::function<QString(int id)>& cellText) {
    QStringList cells;
    for (int c = 0; c < shown.getCount(); ++c) {
        // Texts are asked for by column id, not by position, so the user's column order has no
        // effect on what a cell shows.
        const QString text = cellText(shown.getColInfo(c)->attr);
        if (c == 0)
            node->SetText(text);
        else
            cells << text;
    }
    node->SetCells(cells);
}

// Serves for new and changed orders alike, and also removes the row of an order that should no
// longer be shown; nothing is filled in that last case.
void TKx2QuickOrderBookView::UpdateOrderRow(TzubOrder* order) {
    TFlyNodes* node = PlaceRow(FOrderGrid, FOrderRows, FOrderOfRow, order->zubOrderNo, order,
                               IsOrderShown(order));
    if (!node)
        return;
    FillRow(node, FOrderGrid->CurColList, [this, order](int id) {
        if (id == 5001) {
            // The button is live while the order can still be changed.
            TOrderActionControl* service = TOrderActionControl::GetInstance();
            const bool changeable = service && service->GetOrderActions(this, order).contains(6);
            return changeable ? QString() : QStringLiteral("_FLYBTNDISABLE");
        }
        // The symbol and the quantities get the figure's colour tag and the other columns the
        // plain one; the price of an order counts as plain.
        const bool figure = id == 0 || id == 4 || id == 16 || id == 19 || id == 34;
        return FOrderGrid->GetColorTag(figure) + UnescapeFieldText(OrderCellText(order, id));
    });
}

void TKx2QuickOrderBookView::UpdateTradeRow(TzubTrade* trade) {
    TFlyNodes* node = PlaceRow(FTradeGrid, FTradeRows, FTradeOfRow, trade->tradeNo, trade,
                               IsTradeShown(trade));
    if (!node)
        return;
    FillRow(node, FTradeGrid->CurColList, [this, trade](int id) {
        // Unlike in the order grid, the price counts as a figure here.
        const bool figure = id == 0 || id == 3 || id == 16 || id == 19;
        return FTradeGrid->GetColorTag(figure) + TradeCellText(trade, id);
    });
}

QString TKx2QuickOrderBookView::OrderCellText(TzubOrder* order, int id) {
    // A figure the order server sent unreadable, which the order never had: no value, not 0.
    if (order->ShowsNoValue(id))
        return QString();
    switch (id) {
        case 0:
            return order->symbol;
        case 3:
            return FFormatter.FormatOrderField(order, QStringLiteral("RPrice"));
        case 4:
            return TFormatter::FormatFloatAligned(order->qty);
        case 5:
            return rt::moduleText(order->GetDisplayStatusMessage(FOpenEndShowComp));
        case 6:
            return order->zubOrderNo;
        // An order may have several exchange orders; their numbers are joined as "E1,E2". Without
        // a list the cell is empty.
        case 7: {
            QStringList numbers;
            if (TElHashList* exchs = order->exchOrderList())
                for (int i = 0; i < exchs->Count(); ++i)
                    if (auto* exch = static_cast<TexchOrder*>(exchs->GetByIndex(i)))
                        numbers << exch->orderNo;
            return numbers.join(u',');
        }
        case 11:
            return rt::moduleText(order->GetBuySellText());
        case 13:
            return order->user;
        // Columns 16 and 19 show the same queued quantity split by side: an order on side 1 with 5
        // queued leaves 16 blank and shows 5 in 19.
        case 16:
            return order->side == 0 ? TFormatter::FormatFloatAligned(order->CalculateQueuQty())
                                    : QString();
        case 19:
            return order->side == 1 ? TFormatter::FormatFloatAligned(order->CalculateQueuQty())
                                    : QString();
        case 21:
            return SymbolNameOf(order->symbol);
        case 34:
            return TFormatter::FormatFloatAligned(order->fillQty);
        case 74:
            return order->userRef;
        case 400:
            return order->orderSource;
        case 501:
            return order->createTime;
        case 632:
            return order->gateway();
        case 5000:
            return MarketViewSupport::remarkText(order->RRemark());
        case 5002:
            return order->RDestBroker();
        case 5003:
            return order->RClearBroker();
        case 5004:
            // An order without fills has no average price, so the cell is blank instead of showing
            // 0.
            if (order->fillQty == 0)
                return {};
            // When the average is not to be worked out on this side, a price2 of practically zero
            // also leaves the cell blank. The comparison uses a small tolerance because the value
            // is a floating-point number.
            if (!FCalAvgPriceByUI && std::fabs(order->price2) < 1e-6)
                return {};
            return FFormatter.FormatOrderField(order, QStringLiteral("RFill_Price"));
        case 5005:
            return order->RCCOGInvestor_ID();
        // A column that has no case stays blank and causes no error.
        default:
            return {};
    }
}

// Tries the trade's own order number first. If that is empty or the list has no such order, it
// goes through the exchange order, which names the order it belongs to. The result may still be
// null.
TzubOrder* TKx2QuickOrderBookView::OrderOfTrade(const TzubTrade* trade) const {
    TZUBOrderBaseList* list = TZUBOrderBaseList::GetInstance();
    if (!list)
        return nullptr;
    if (!trade->orderNo.isEmpty())
        if (TzubOrder* order = list->getOrderByOrderNum(trade->orderNo))
            return order;
    TexchOrder* exch = list->getExchOrder(trade->exchNo);
    return exch ? list->getOrderByOrderNum(exch->zubOrderNo) : nullptr;
}

// Differs from OrderOfTrade in returning the number even when the list does not hold the order, so
// the order report can still be opened for it.
QString TKx2QuickOrderBookView::OrderNoOfTrade(const TzubTrade* trade) const {
    if (!trade->orderNo.isEmpty())
        return trade->orderNo;
    TZUBOrderBaseList* list = TZUBOrderBaseList::GetInstance();
    TexchOrder* exch = list ? list->getExchOrder(trade->exchNo) : nullptr;
    return exch ? exch->zubOrderNo : QString();
}

QString TKx2QuickOrderBookView::TradeCellText(TzubTrade* trade, int id) {
    switch (id) {
        case 0:
            return trade->symbol;
        case 3:
            return FFormatter.FormatTradeRecordField(trade, QStringLiteral("RFill_Price"));
        case 5:
            return rt::moduleText(trade->statusMessage());
        case 6:
            return OrderNoOfTrade(trade);
        case 7:
            return trade->exchNo;
        case 8:
            return trade->tradeNo;
        case 11:
            // A side other than 0 or 1 gives an empty text instead of being taken for one of the
            // two.
            return trade->side == 0   ? rt::moduleText(QStringLiteral("BUY"))
                   : trade->side == 1 ? rt::moduleText(QStringLiteral("SELL"))
                                      : QString();
        case 13:
            return trade->user;
        case 16:
            // As with orders, the quantity goes into the column of its side and the other column
            // stays blank.
            return trade->side == 0 ? TFormatter::FormatFloatAligned(trade->fillQty) : QString();
        case 19:
            return trade->side == 1 ? TFormatter::FormatFloatAligned(trade->fillQty) : QString();
        case 21:
            return SymbolNameOf(trade->symbol);
        case 33:
            return trade->exeTime;
        case 400:
            // The source is not read from the trade but from its order, so it is blank when no
            // order can be found.
            if (TzubOrder* order = OrderOfTrade(trade))
                return order->orderSource;
            return {};
        case 5005:
            if (TzubOrder* order = OrderOfTrade(trade))
                return order->RCCOGInvestor_ID();
            return {};
        default:
            return {};
    }
}

// The name may not be known yet when a row is filled; SymbolDataArrived writes it into the cells
// later.
QString TKx2QuickOrderBookView::SymbolNameOf(const QString& symbol) {
    return FSymbolNames.NameOf(symbol);
}

// Puts a symbol's name into the rows that show the symbol. Only the name cell is written, which
// spares filling whole rows again.
void TKx2QuickOrderBookView::SymbolDataArrived(const QString& found) {
    const QString name = SymbolNameOf(found);
    TZUBOrderBaseList* list = TZUBOrderBaseList::GetInstance();
    if (!list)
        return;
    // The column's current position, negative when the user does not show names; the rows are then
    // left alone.
    const int orderCol = FOrderGrid->CurColList.indexOf(QStringLiteral("21"));
    if (orderCol >= 0) {
        OpenOrderUpdate();
        for (auto it = FOrderRows.cbegin(); it != FOrderRows.cend(); ++it) {
            // The row knows only its key, so the record is fetched again, and a record that has
            // left the list is skipped.
            TzubOrder* order = list->getOrderByOrderNum(it.key());
            if (order && order->symbol == found)
                it.value()->SetNodeText(orderCol, name);
        }
    }
    const int tradeCol = FTradeGrid->CurColList.indexOf(QStringLiteral("21"));
    if (tradeCol >= 0) {
        OpenTradeUpdate();
        for (auto it = FTradeRows.cbegin(); it != FTradeRows.cend(); ++it) {
            TzubTrade* trade = list->getTradeByTradeNum(it.key());
            if (trade && trade->symbol == found)
                it.value()->SetNodeText(tradeCol, name);
        }
    }
    // Needed after opening a batch: it either closes the batch now or marks it for the timer.
    Throttle();
}

void TKx2QuickOrderBookView::OrderListChanged(TObjectRef record) {
    TZUBOrderBaseList* list = TZUBOrderBaseList::GetInstance();
    // Changes that arrive while the list loads are dropped; a view created during that time is
    // filled by its CID_Reload listener.
    if ((list && list->loading) || !record || FAccount.isEmpty())
        return;
    try {
        // The record may be an order or a trade, and the cast yields null for the wrong type.
        // Other records change no row.
        if (TzubOrder* order = record.as<TzubOrder>()) {
            if (IsAccountRecord(order)) {
                OpenOrderUpdate();
                UpdateOrderRow(order);
                // The row is looked up again by number because the update may have just removed
                // it.
                if (FSortRealTime && FOrderGrid->SortAttr >= 0)
                    if (TFlyNodes* row = FOrderRows.value(order->zubOrderNo))
                        MoveRowToSortPosition(FOrderGrid, row);
            }
            // The allowed actions change with an order's status, so the buttons are worked out
            // again, but only when the changed order is the single selected one.
            if (FActionBtnByStatus) {
                TFlyNodes* row = FOrderRows.value(order->zubOrderNo);
                const QList<TzubOrder*> selected = SelectedOrders();
                if (row && selected.size() == 1 && selected.first() == order)
                    UpdateActionButtons();
            }
        } else if (TzubTrade* trade = record.as<TzubTrade>()) {
            if (IsAccountRecord(trade)) {
                OpenTradeUpdate();
                UpdateTradeRow(trade);
                if (FSortRealTime && FTradeGrid->SortAttr >= 0)
                    if (TFlyNodes* row = FTradeRows.value(trade->tradeNo))
                        MoveRowToSortPosition(FTradeGrid, row);
            }
        }
    } catch (const std::exception& e) {
        zubLogMsg(QStringLiteral("Update Quick Order Book Error:") + QString::fromLocal8Bit(e.what()),
                  zubLogWarning);
        // The error may have struck after a batch was opened. Marking a repaint as pending lets
        // the timer close it; otherwise the grid would stay frozen until the next change.
        if (FOrderUpdateOpen || FTradeUpdateOpen)
            FRepaintPending = true;
        return;
    }
    Throttle();
}

// Limits how often the grids are painted. With an interval of 200, a change 250 milliseconds after
// the last repaint is painted at once, while one after 50 is left to the timer.
void TKx2QuickOrderBookView::Throttle() {
    if (FLastRepaint.msecsTo(rt::Clock::now()) > FRefreshInterval) {
        RepaintGrids();
        FRepaintPending = false;
    } else {
        FRepaintPending = true;
    }
}

// Does nothing while no change is waiting, so an idle view costs only the test.
void TKx2QuickOrderBookView::RefreshTimerTick() {
    if (!FRepaintPending)
        return;
    RepaintGrids();
    FRepaintPending = false;
}

// Closes the open batches, each grid on its own.
void TKx2QuickOrderBookView::RepaintGrids() {
    const auto close = [this](TKx2BaseFlyGridView* grid, bool& open) {
        // A grid without an open batch has nothing new. It is not touched and does not move the
        // time of the last repaint.
        if (!open)
            return;
        if (FAutoAdjustCol)
            grid->AutoFitColumns();
        // The batch is ended and its flag cleared before the grid is told to read its nodes again,
        // so the grid sees the finished state and the next change can open a new batch.
        grid->Nodes()->EndUpdate();
        open = false;
        grid->DataGrid->NodesChanged();
        FLastRepaint = rt::Clock::now();
    };
    close(FOrderGrid, FOrderUpdateOpen);
    close(FTradeGrid, FTradeUpdateOpen);
}

// An updated row goes to its place in the grid's current sort by a binary search over the
// rows, which stay sorted: one row moves, nothing is re-sorted.
void TKx2QuickOrderBookView::MoveRowToSortPosition(TKx2BaseFlyGridView* grid, TFlyNodes* row) {
    TFlyNodes* root = grid->Nodes();
    const int count = root->GetCount();
    const int from = row->GetIndex();
    int low = 0, high = count - 1;  // over the other rows
    const auto at = [&](int i) { return root->GetNode(i < from ? i : i + 1); };
    while (low <= high) {
        const int mid = (low + high) / 2;
        if (grid->Comparer.Compare(at(mid), row) <= 0)
            low = mid + 1;
        else
            high = mid - 1;
    }
    const int to = low;  // the place among the other rows
    if (to != from)
        root->Move(from, to);
}

// --- selection and actions ---------------------------------------------------------------

QList<TzubOrder*> TKx2QuickOrderBookView::SelectedOrders() const {
    QList<TzubOrder*> orders;
    TZUBOrderBaseList* list = TZUBOrderBaseList::GetInstance();
    if (!list)
        return orders;
    QList<rt::TTreeGridNode*> nodes = FOrderGrid->DataGrid->SelectedNodes();
    // The current row stands in when nothing is marked, so an action works on the row the user is
    // on.
    if (nodes.isEmpty())
        if (rt::TTreeGridNode* current = FOrderGrid->DataGrid->Selected())
            nodes << current;
    for (rt::TTreeGridNode* node : nodes) {
        // The node serves only as a key for the map and is not read itself; one that is not in the
        // map gives an empty number.
        const QString orderNo = FOrderOfRow.value(static_cast<TFlyNodes*>(node));
        if (TzubOrder* order = orderNo.isEmpty() ? nullptr : list->getOrderByOrderNum(orderNo))
            orders << order;
    }
    return orders;
}

// Null both for no order and for several, so callers cannot tell the two apart and show the same
// message.
TzubOrder* TKx2QuickOrderBookView::SingleSelectedOrder() const {
    const QList<TzubOrder*> orders = SelectedOrders();
    return orders.size() == 1 ? orders.first() : nullptr;
}

TzubTrade* TKx2QuickOrderBookView::SingleSelectedTrade() const {
    QList<rt::TTreeGridNode*> nodes = FTradeGrid->DataGrid->SelectedNodes();
    if (nodes.isEmpty())
        if (rt::TTreeGridNode* current = FTradeGrid->DataGrid->Selected())
            nodes << current;
    TZUBOrderBaseList* list = TZUBOrderBaseList::GetInstance();
    // Counts the selected rows first: with two trades marked the result is null, not the first of
    // them.
    if (nodes.size() != 1 || !list)
        return nullptr;
    return list->getTradeByTradeNum(FTradeOfRow.value(static_cast<TFlyNodes*>(nodes.first())));
}

// Used by the buttons and the Change menu item. In contrast to the list actions, it does not leave
// out child work orders, and it tells the user when the selection is not exactly one order.
void TKx2QuickOrderBookView::SingleAction(int action) {
    TzubOrder* order = SingleSelectedOrder();
    if (!order) {
        KX2ShowMessage(rt::moduleText(kSingleNode));
        return;
    }
    // Cancelling a deposit or withdraw order goes out as 83 instead of 7. MenuAction and
    // UpdateActionButtons make the same switch, and the three have to agree, or a button would
    // offer what the click does not do.
    if (action == 7 && IsDepositWithdrawOrder(order))
        action = 83;
    if (FOnOrderAction)
        FOnOrderAction(this, order->zubOrderNo, action);
}

// Sends one request with all the numbers instead of one per order. If only child work orders were
// given, nothing is sent.
void TKx2QuickOrderBookView::ListAction(QObject* sender, const QList<TzubOrder*>& orders,
                                        int action) {
    QStringList numbers;
    for (TzubOrder* order : orders)
        if (!isChildWorkOrder(order))
            numbers << order->zubOrderNo;
    if (!numbers.isEmpty() && FOnOrdersAction)
        FOnOrdersAction(sender, numbers, action);
}

// Takes two codes, one for a single order and one for several. Cancel on one selected order sends
// 7, or 83 for a deposit or withdraw order, and on three it sends 19 with three numbers.
void TKx2QuickOrderBookView::MenuAction(QObject* sender, int single, int list) {
    QList<TzubOrder*> orders;
    // Child orders are removed before counting, so a parent marked together with its child is
    // handled as a single order.
    for (TzubOrder* order : SelectedOrders())
        if (!isChildWorkOrder(order))
            orders << order;
    // With nothing to act on, the menu stays silent, unlike the buttons, which show a message.
    if (orders.isEmpty())
        return;
    if (orders.size() == 1) {
        int action = single;
        if (action == 7 && IsDepositWithdrawOrder(orders.first()))
            action = 83;
        if (FOnOrderAction)
            FOnOrderAction(this, orders.first()->zubOrderNo, action);
        return;
    }
    ListAction(sender, orders, list);
}

// Acts on the orders that have a row in the grid, not on the whole order list, so the shown
// account and the show-all choice limit what is touched.
void TKx2QuickOrderBookView::AllAction(QObject* sender, int action) {
    QList<TzubOrder*> orders;
    TZUBOrderBaseList* list = TZUBOrderBaseList::GetInstance();
    for (int i = 0; list && i < FOrderGrid->Nodes()->GetCount(); ++i)
        if (TzubOrder* order =
                list->getOrderByOrderNum(FOrderOfRow.value(FOrderGrid->Nodes()->GetNode(i))))
            orders << order;
    ListAction(sender, orders, action);
}

// The numbers are the order service's codes for one order: 7 cancels, 8 activates, 1 inactivates
// and 6 changes.
void TKx2QuickOrderBookView::bCancelClick() { SingleAction(7); }
void TKx2QuickOrderBookView::bActClick() { SingleAction(8); }
void TKx2QuickOrderBookView::bInacClick() { SingleAction(1); }
void TKx2QuickOrderBookView::pmChangeClick() { SingleAction(6); }
// The codes for a list of orders are 17 to activate, 18 to inactivate and 19 to cancel; they take
// a list even when it holds one number.
void TKx2QuickOrderBookView::bActAllClick() { AllAction(bActAll, 17); }
void TKx2QuickOrderBookView::bInacAllClick() { AllAction(bInacAll, 18); }
void TKx2QuickOrderBookView::bCancelAllClick() { AllAction(bCancelAll, 19); }
// Each menu item names the single code first and then the list code of the same action.
void TKx2QuickOrderBookView::pmActivateClick() { MenuAction(pmActivate, 8, 17); }
void TKx2QuickOrderBookView::pmInactivateClick() { MenuAction(pmInactivate, 1, 18); }
void TKx2QuickOrderBookView::pmCancelClick() { MenuAction(pmCancel, 7, 19); }

// Runs only when the setting asks for it; otherwise the state set by HideActionsByEntitlement
// stands. A control needs both the user's right and an order that allows the action, and the three
// buttons for all orders are not touched.
void TKx2QuickOrderBookView::UpdateActionButtons() {
    if (!FActionBtnByStatus)
        return;
    const QList<TzubOrder*> selected = SelectedOrders();
    const bool cancel = quickBookEntitled("ORDCancel"), active = quickBookEntitled("ORDActive"),
               inac = quickBookEntitled("ORDInac"), change = quickBookEntitled("ORDChange");
    if (selected.size() == 1) {
        // Without a service the set is empty, which hides every control handled in this branch.
        TOrderActionControl* service = TOrderActionControl::GetInstance();
        const TOrderActionSet actions =
            service ? service->GetOrderActions(this, selected.first()) : TOrderActionSet();
        const bool canCancel =
            actions.contains(IsDepositWithdrawOrder(selected.first()) ? 83 : 7);
        bCancel->setVisible(cancel && canCancel);
        pmCancel->setVisible(cancel && canCancel);
        bAct->setVisible(active && actions.contains(8));
        pmActivate->setVisible(active && actions.contains(8));
        bInac->setVisible(inac && actions.contains(1));
        pmInactivate->setVisible(inac && actions.contains(1));
        pmChange->setVisible(change && actions.contains(6));
        return;
    }
    // For no order or several, the single-order buttons and Change go, because they work on
    // exactly one order.
    bCancel->hide();
    bAct->hide();
    bInac->hide();
    pmChange->setVisible(false);
    // With several orders the menu looks at the user's rights only and not at each order's status.
    const bool many = selected.size() > 1;
    pmCancel->setVisible(many && cancel);
    pmActivate->setVisible(many && active);
    pmInactivate->setVisible(many && inac);
}

void TKx2QuickOrderBookView::GridNodeChange() {
    if (!FActionBtnByStatus)
        return;
    UpdateActionButtons();
}

// --- reports, alerts, show-all and export -----------------------------------------------

void TKx2QuickOrderBookView::OpenOrderReport(const QString& orderNo) {
    // The called function gets its arguments as name and value pairs packed into one comma text.
    rt::TStringList pairs;
    pairs.SetValue(QStringLiteral("ORDER_NO"), orderNo);
    TKx2FunctionRegistry::GetInstance().ExecuteFunction(this, QStringLiteral("Order Report"),
                                                        pairs.CommaText());
}

void TKx2QuickOrderBookView::Report1Click() {
    if (TzubOrder* order = SingleSelectedOrder())
        OpenOrderReport(order->zubOrderNo);
    else
        KX2ShowMessage(rt::moduleText(kSingleNode));
}

// The report belongs to the order, so the trade's order number is worked out first. If none can be
// found, nothing opens and no message is shown.
void TKx2QuickOrderBookView::OrderReport1Click() {
    TzubTrade* trade = SingleSelectedTrade();
    if (!trade) {
        KX2ShowMessage(rt::moduleText(kSingleNode));
        return;
    }
    const QString orderNo = OrderNoOfTrade(trade);
    if (!orderNo.isEmpty())
        OpenOrderReport(orderNo);
}

void TKx2QuickOrderBookView::PriceAlert1Click() {
    TzubOrder* order = SingleSelectedOrder();
    if (!order) {
        KX2ShowMessage(rt::moduleText(kSingleNode));
        return;
    }
    rt::TStringList pairs;
    pairs.SetValue(QStringLiteral("OrderNum"), order->zubOrderNo);
    pairs.SetValue(QStringLiteral("Symbol"), order->symbol);
    TKx2FunctionRegistry::GetInstance().ExecuteFunction(
        this, QStringLiteral("Price Alert Settings"), pairs.CommaText());
}

// The flag is what counts, and the check mark is set from it. A reload is needed because the
// orders left out so far have no rows that could simply be revealed.
void TKx2QuickOrderBookView::ShowAllordersClick() {
    FShowAllOrders = !FShowAllOrders;
    ShowAllOrders1->setChecked(FShowAllOrders);
    ReloadOrders();
}

void TKx2QuickOrderBookView::ShowAllTrades1Click() {
    FShowAllTrades = !FShowAllTrades;
    ShowAllTrades1->setChecked(FShowAllTrades);
    ReloadTrades();
}

void TKx2QuickOrderBookView::CopyAllTrade1Click() {
    const QString folder = TUserConfigMgr::GetInstance().GetUserDocumentPath();
    // Made beforehand so that the dialog can start in it; mkpath does nothing when the folder
    // already exists. Without a document path only the file name is suggested.
    if (!folder.isEmpty())
        QDir().mkpath(folder);
    rt::SaveDialogRequest request;
    request.parent = this;
    request.fileName = folder.isEmpty() ? QStringLiteral("TradeReport.csv")
                                        : QDir(folder).filePath(QStringLiteral("TradeReport.csv"));
    request.defaultExt = QStringLiteral("csv");
    request.filter = QStringLiteral("(*.csv)|*.csv|(*.*)|*.*");
    request.overwritePrompt = true;
    const QString path = rt::PromptSaveFile(request);
    // The user cancelled the dialog, which is not treated as an error.
    if (path.isEmpty())
        return;
    if (!WriteTradeCsv(path))
        KX2ShowMessage(QStringLiteral("Cannot write ") + path);
}

// Writes the trades as the grid shows them: the visible columns in their current order, and the
// rows in their current sort.
bool TKx2QuickOrderBookView::WriteTradeCsv(const QString& path) {
    const TcolList& shown = FTradeGrid->CurColList;
    QStringList captions, lines;
    for (int c = 0; c < shown.getCount(); ++c)
        captions << shown.getColInfo(c)->showLabel;
    lines << captions.join(u',');
    for (int r = 0; r < FTradeGrid->Nodes()->GetCount(); ++r) {
        TFlyNodes* node = FTradeGrid->Nodes()->GetNode(r);
        QStringList cells;
        for (int c = 0; c < shown.getCount(); ++c)
            // Without the colour tag and the blanks that align figures on screen.
            cells << CsvCell(TFlyGridComparer::StripColorTag(node->NodeText(c)).trimmed());
        lines << cells.join(u',');
    }
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // export leaves an earlier report as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(rt::stringToAnsi(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    // Commit also fails if the write before it did, which is why the result of the write is not
    // tested separately.
    return file.commit();
}

// --- layout ------------------------------------------------------------------------------

QString TKx2QuickOrderBookView::GetLayoutText() {
    rt::TStringList pairs;
    const auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
    pairs.SetValue(QStringLiteral("ShowAllOrders"), flag(FShowAllOrders));
    pairs.SetValue(QStringLiteral("ShowAllTrades"), flag(FShowAllTrades));
    for (QCheckBox* box : {cbComp, cbReje, cbCanc, cbConf, cbPend, cbQueu, cbInac, cbPart})
        pairs.SetValue(box->text(), flag(box->isChecked()));
    // Only the height of the orders is saved; the trades get whatever remains when the layout is
    // restored.
    pairs.SetValue(QStringLiteral("OrderBookHeight"), QString::number(pOrders->height()));
    pairs.SetValue(QStringLiteral("OrderGridFormData"), FOrderGrid->GetGridLayout());
    pairs.SetValue(QStringLiteral("TradeGridFormData"), FTradeGrid->GetGridLayout());
    return pairs.CommaText();
}

// Applies a grid's saved layout, then rebuilds its visible columns from the saved ones, limited to
// those the catalogue still offers. Saved columns 0, 5, 5 and 9999 for orders become 0, 5 and 6.
void TKx2QuickOrderBookView::ApplyGridLayout(TKx2BaseFlyGridView* grid, const QString& text,
                                             bool orders) {
    grid->SetGridLayout(text);
    rt::TStringList pairs;
    pairs.SetCommaText(text);
    const QString saved = pairs.Values(QStringLiteral("ColList"));
    // A layout without columns keeps the visible columns as they are.
    if (saved.isEmpty())
        return;
    TcolList read;
    read.ReadObjectsFromString(saved);
    TcolList& catalogue = orders ? FOrderColumns : FTradeColumns;
    TcolList& visible = orders ? FOrderVisibleColumns : FTradeVisibleColumns;
    const int mandatory = orders ? 6 : 0;
    visible.clear();
    bool hasMandatory = false;
    for (int i = 0; i < read.getCount(); ++i) {
        const PColinfo info = read.getColInfo(i);
        const int at = catalogue.indexOf(QString::number(info->attr));
        // Drops a saved column that is no longer in the catalogue, for instance the change button
        // after the right was withdrawn, and any repeated one.
        if (at < 0 || visible.indexOf(QString::number(info->attr)) >= 0)
            continue;
        hasMandatory = hasMandatory || info->attr == mandatory;
        // The caption comes from the catalogue, so a saved layout cannot bring back an outdated
        // one; the width, alignment, precision and style are the saved ones.
        visible.AddColumn(info->attr, catalogue.getColInfo(at)->showLabel, info->alignment,
                          info->width, info->precision, info->ColStyle);
    }
    // The mandatory column is added at the end when the layout lacks it: the order number for
    // orders, the symbol for trades.
    if (!hasMandatory) {
        const int at = catalogue.indexOf(QString::number(mandatory));
        visible.AddColumn(mandatory,
                          at >= 0 ? catalogue.getColInfo(at)->showLabel
                                  : QStringLiteral("ORDER_NO"),
                          rt::alLeft, orders ? 100 : 70, -1, csNormal);
    }
    grid->SetColumnLists(&catalogue, &visible);
}

void TKx2QuickOrderBookView::SetLayoutText(const QString& text) {
    rt::TStringList pairs;
    pairs.SetCommaText(text);
    ApplyGridLayout(FOrderGrid, pairs.Values(QStringLiteral("OrderGridFormData")), true);
    // A missing value reads as off, so restoring an empty text switches both show-all choices off.
    FShowAllOrders = pairs.Values(QStringLiteral("ShowAllOrders")) == QLatin1String("1");
    ShowAllOrders1->setChecked(FShowAllOrders);
    FShowAllTrades = pairs.Values(QStringLiteral("ShowAllTrades")) == QLatin1String("1");
    ShowAllTrades1->setChecked(FShowAllTrades);
    // In contrast to the flags above, a box that the text does not name keeps its present state.
    for (QCheckBox* box : {cbComp, cbReje, cbCanc, cbConf, cbPend, cbQueu, cbInac, cbPart})
        if (pairs.IndexOfName(box->text()) >= 0)
            box->setChecked(pairs.Values(box->text()) == QLatin1String("1"));
    ApplyGridLayout(FTradeGrid, pairs.Values(QStringLiteral("TradeGridFormData")), false);
    bool ok = false;
    const int height = pairs.Values(QStringLiteral("OrderBookHeight")).toInt(&ok);
    // The trades get the remainder, but at least 1, because the splitter may still be small at
    // this time. A saved 144 gives 144 and 206 in a splitter of 350, and 144 and 1 in one of 100,
    // which QSplitter then scales to fit.
    if (ok && height > 0) {
        const int total = sOrderInfo->height();
        sOrderInfo->setSizes({height, std::max(1, total - height)});
    }
    // Comes last, since the rows depend on the columns and the show-all flags set above.
    Reload();
}

// Choosing the account already shown, whatever its letter case, changes nothing, so the selection
// and the scroll position survive. Changing to an empty account empties both grids.
void TKx2QuickOrderBookView::OnAccountSelection(const QString& account) {
    if (account.compare(FAccount, Qt::CaseInsensitive) == 0)
        return;
    FAccount = account;
    Reload();
}
