/*
 * Lists bookable trades in a grid, lets the user filter and tick them, and adds the ticked trade
 * numbers to the reference of a chosen order. Clone builds a working view: controls, grid, lists,
 * then the callbacks that bring order and trade changes. Refresh rebuilds the rows from the global
 * order list by way of ApplyTrade, which also takes single live trades. Ticks live in the grid
 * cells as text, and m_ticked is a running count that must stay in step with them. BookClick
 * validates the ticked rows and hands the new reference to OnBook.
 */
#include "Kx2ManualBookFrame.h"
#include "rtLanguageModule.h"
#include "MarketViewSupport.h"

#include "EntryRefusal.h"
#include "EntrySettings.h"
#include "Formatter.h"
#include "KX2Dialogs.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2BaseSessionModel.h"
#include "Kx2EventMgr.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2Utils.h"
#include "OrderActionControl.h"
#include "OrderGridBaseView.h"
#include "ResourceMan.h"
#include "UserConfigMgr.h"
#include "rtDialogs.h"
#include "rtStringList.h"
#include "zubLog.h"
#include "zubOrder.h"
#include "zubOrderModel.h"
#include "zubTrade.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The static object below runs this constructor at program load. The registered factory makes a
// bare frame without controls or callbacks; Clone makes the working ones.
struct RegisterManualBook {
    RegisterManualBook() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            5, [] { return static_cast<TFrameKx2Base*>(new TKx2ManualBookFrm); });
    }
} registerManualBook;

QString mbText(const char* text) {
    // The resource strings first, else the program's texts.
    return MarketViewSupport::caption(text);
}

// Attribute code of the tick column. It must differ from the other codes in the table below,
// because fillRow treats this column apart from the trade fields.
constexpr int kCheckCol = 99999;
// A tick cell with this text has no box: PaintCell draws nothing, a press leaves it alone, and
// TickAll and UntickAll pass over it.
const QString kDisabled = QStringLiteral("_FLYCBXDISABLE");

// The default columns in their order on screen. The attribute code is the key shared by fillRow,
// GridDblClick, HeaderClick and the saved layout, so a new entry needs a case in fillRow or its
// cells stay blank.
const struct {
    int attr;
    const char* header;
    int alignment;
    int width;
} kManualBookColumns[] = {
    {kCheckCol, "", rt::alLeft, 20},       {6, "Ext. Order No.", rt::alLeft, 150},
    {10, "Ext. Account", rt::alLeft, 150}, {0, "SYMBOL", rt::alLeft, 70},
    {11, "SIDE", rt::alLeft, 50},          {4, "QTY", rt::alRight, 100},
    {3, "PRICE", rt::alRight, 100},        {5, "STATUS", rt::alLeft, 80},
    {33, "Exe_Time", rt::alLeft, 80},      {455, "Basket_NO", rt::alLeft, 120},
    {8, "TRADE_NO", rt::alLeft, 200},
};

// The tick cell: a box, ticked when the cell reads "1"; a press toggles it.
class TManualBookTickCell : public rt::TTreeGridCellHandler {
public:
    explicit TManualBookTickCell(std::function<void(rt::TTreeGridNode*)> toggle)
        : m_toggle(std::move(toggle)) {}
    bool PaintCell(QPainter& painter, const rt::TTreeGridCell& cell) override {
        if (cell.text == kDisabled)
            return true;
        QStyleOptionButton option;
        // At most 13 pixels, and 2 less than the row height: a row 12 high gets a box of 10.
        const int side = std::min(13, cell.rect.height() - 2);
        option.rect = QRect(cell.rect.center().x() - side / 2, cell.rect.center().y() - side / 2,
                            side, side);
        option.state = QStyle::State_Enabled |
                       (cell.text == QLatin1String("1") ? QStyle::State_On : QStyle::State_Off);
        QApplication::style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter);
        return true;
    }
    bool MouseDown(rt::TTreeGrid*, const rt::TTreeGridCell& cell, const QPoint&,
                   Qt::MouseButton button) override {
        if (button != Qt::LeftButton || !cell.node)
            return false;
        // The cell carries a const node, yet the toggle writes the text of that node's cell, hence
        // the cast.
        m_toggle(const_cast<rt::TTreeGridNode*>(cell.node));
        return true;
    }

private:
    std::function<void(rt::TTreeGridNode*)> m_toggle;
};

// Draws the box into a picture, because the header shows an image chosen by index and has no cell
// handler to paint it.
QPixmap checkImage(bool ticked) {
    QPixmap image(14, 14);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QStyleOptionButton option;
    option.rect = QRect(0, 0, 13, 13);
    option.state = QStyle::State_Enabled | (ticked ? QStyle::State_On : QStyle::State_Off);
    QApplication::style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter);
    return image;
}

// The grid of the view: its columns are the view's own.
class TManualBookGrid : public TOrdGridBaseView {
public:
    using TOrdGridBaseView::TOrdGridBaseView;
    void DefineColumns() override {
        // Cleared first, so that a second call does not double the columns.
        Columns.clear();
        for (const auto& c : kManualBookColumns)
            Columns.AddColumn(c.attr, mbText(c.header), c.alignment, c.width, -1,
                              c.attr == kCheckCol ? csCheckBox : csNormal);
    }
    void BuildColumns() override {
        TOrdGridBaseView::BuildColumns();
        // The widths here are pixels.
        for (int i = 0; i < Columns.getCount() && i < FOrderGrid->ColCount(); ++i)
            FOrderGrid->SetColWidths(i, Columns.getColInfo(i)->width);
    }
};

// Folds case and outer spaces, so that " ab12" and "AB12 " are one entry in m_orders and m_trades.
QString mbKey(const QString& text) {
    return text.trimmed().toLower();
}

// The trades already booked to an order, taken from the BK.TN value inside its comma-text
// reference. Empty parts are dropped, so "T1;T2;" gives two numbers and an empty value gives none.
QStringList bookedNumbers(const TzubOrder* order) {
    rt::TStringList ref;
    ref.SetCommaText(order->userRef);
    QStringList numbers = ref.Values(QStringLiteral("BK.TN")).split(u';', Qt::SkipEmptyParts);
    return numbers;
}

}  // namespace

// Sets just the name and size. Grid and the edit boxes are made later by CreateControls, so a
// frame that has only been constructed must not be refreshed.
TKx2ManualBookFrm::TKx2ManualBookFrm(QWidget* owner) : TFrameKx2Base(owner) {
    setObjectName(QStringLiteral("Kx2ManualBookFrm"));
    resize(700, 450);
}

TKx2ManualBookFrm::~TKx2ManualBookFrm() {
    // The children outlive this body: the base class deletes them later, and one that signalled
    // then would run a handler on members already destroyed. Filters and connections are therefore
    // cut first.
    for (QObject* child : findChildren<QObject*>()) {
        child->removeEventFilter(this);
        QObject::disconnect(child, nullptr, this, nullptr);
    }
    // Set in Clone once the callbacks are registered. They capture the view as a raw pointer, so
    // they have to leave the list before the object goes.
    if (m_wired)
        if (TZUBOrderList* list = TZUBOrderList::getInstance()) {
            list->RemoveCallback(TObjectRef(this));
            list->RemoveClearOrderCallback(TObjectRef(this));
        }
}

int TKx2ManualBookFrm::GetFrameGroupIndex() const {
    return MarketViewSupport::newCategoryStyle() ? 3 : 2;
}

int TKx2ManualBookFrm::GetFrameMenuItemIndex() const {
    return MarketViewSupport::newCategoryStyle() ? 25 : 32;
}

QString TKx2ManualBookFrm::GetMenuCaption() const {
    return mbText("Manual Book");
}

// With no session model the frame is hidden, as there is nothing to check the entitlement against.
bool TKx2ManualBookFrm::GetIsVisible() const {
    TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    return TKx2ApplicationProfile::GetInstance().Mode == 0 && session &&
           session->CheckEntitlement(QStringLiteral("ORDManualBook"));
}

// Makes a fresh view; nothing is copied from this one. The order matters: CreateGrid needs the
// Grid made by CreateControls, InitLists reads the filter boxes, and ColorUpdate paints the panels
// and the grid. The callbacks come after that, because their handlers touch the same controls.
TFrameKx2Base* TKx2ManualBookFrm::Clone() {
    auto* view = new TKx2ManualBookFrm;
    view->CreateControls();
    view->CreateGrid();
    view->InitLists();
    view->ColorUpdate();
    view->m_colours = TKx2EventMgr::GetInstance()->ListenChannel(
        kx2cid::COLORUPDATE, [view](TObjectRef, TObjectRef) { view->ColorUpdate(); }, view);
    view->m_fonts = TKx2EventMgr::GetInstance()->ListenChannel(
        kx2cid::FONTUPDATE, [view](TObjectRef, TObjectRef) { view->InitializeFont(); }, view);
    if (TZUBOrderList* list = TZUBOrderList::getInstance()) {
        list->RegisterCallback([view](TObjectRef e, TObjectRef) { view->OrderListChanged(e); },
                               TObjectRef(view));
        list->RegisterClearOrder(TObjectRef(view), [view](TObjectRef, TObjectRef) {
            view->ClearOrders();
        });
        view->m_wired = true;
    }
    // The send step of BookClick, held in a hook that can be replaced. Negative flags mean that
    // none are sent and just the reference changes; zero is a real value and goes out with the
    // reference. A missing action control counts as a failed booking.
    view->OnBook = [](const QString& orderNo, const QString& reference, int flags) {
        TOrderActionControl* actions = TOrderActionControl::GetInstance();
        if (!actions)
            return false;
        return flags < 0 ? actions->ChangeOrderRef(orderNo, reference)
                         : actions->ChangeOrderRefFlags(orderNo, reference, flags);
    };
    return view;
}

// --- building ---

void TKx2ManualBookFrm::CreateControls() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    Grid = new TManualBookGrid(this);
    outer->addWidget(Grid, 1);
    auto* panel1 = new QFrame(this);
    // ColorUpdate finds the two panels by their object names, so a rename has to be made there as
    // well.
    panel1->setObjectName(QStringLiteral("Panel1"));
    panel1->setFixedHeight(23);
    panel1->setAutoFillBackground(true);
    auto* panel2 = new QFrame(this);
    panel2->setObjectName(QStringLiteral("Panel2"));
    panel2->setFixedHeight(23);
    panel2->setAutoFillBackground(true);
    outer->addWidget(panel1);
    outer->addWidget(panel2);

    auto* row1 = new QHBoxLayout(panel1);
    row1->setContentsMargins(2, 1, 2, 1);
    row1->setSpacing(2);
    auto label = [](QWidget* parent, const char* text) {
        auto* l = new QLabel(mbText(text), parent);
        // Spaces and dots are taken out for the object name: "Ext. Order No." becomes
        // lblExtOrderNo.
        l->setObjectName(QStringLiteral("lbl") + QString::fromLatin1(text).remove(u' ').remove(u'.'));
        return l;
    };
    auto edit = [](QWidget* parent, const char* name, int width) {
        auto* e = new QLineEdit(parent);
        e->setObjectName(QString::fromLatin1(name));
        e->setFixedWidth(width);
        return e;
    };
    btnClearFilter = new QPushButton(mbText("Clear Filter"), panel1);
    btnClearFilter->setObjectName(QStringLiteral("btnClearFilter"));
    btnClearFilter->setFixedWidth(80);
    row1->addWidget(btnClearFilter);
    QLabel* symbolLabel = label(panel1, "SYMBOL");
    row1->addWidget(symbolLabel);
    edtSymbol = edit(panel1, "edtSymbol", 50);
    EntryRefusal::Guard(edtSymbol, EntryRefusal::Kind::Symbol);
    row1->addWidget(edtSymbol);
    row1->addWidget(label(panel1, "SIDE"));
    cmbSide = new QComboBox(panel1);
    cmbSide->setObjectName(QStringLiteral("cmbSide"));
    cmbSide->setFixedWidth(60);
    // PassesFilter and SelectOrder rely on this order: index 0 filters nothing, 1 stands for side
    // 0 and 2 for side 1.
    cmbSide->addItems({mbText("ALL"), mbText("Buy"), mbText("Sell")});
    cmbSide->setCurrentIndex(0);
    row1->addWidget(cmbSide);
    row1->addWidget(label(panel1, "Ext. Account"));
    edtExtAccount = edit(panel1, "edtExtAccount", 100);
    row1->addWidget(edtExtAccount);
    row1->addWidget(label(panel1, "Ext. Order No."));
    edtExtOrderNo = edit(panel1, "edtExtOrderNo", 100);
    row1->addWidget(edtExtOrderNo);
    row1->addWidget(label(panel1, "Basket_NO"));
    edtBasketNo = edit(panel1, "edtBasketNo", 100);
    row1->addWidget(edtBasketNo);
    row1->addStretch(1);

    auto* row2 = new QHBoxLayout(panel2);
    row2->setContentsMargins(4, 1, 2, 1);
    row2->setSpacing(2);
    row2->addWidget(label(panel2, "Manual Order"));
    cmbOrder = new QComboBox(panel2);
    cmbOrder->setObjectName(QStringLiteral("cmbOrder"));
    // Editable, so a number can be typed that is not among the items; ValidateBooking checks it
    // when it is booked.
    cmbOrder->setEditable(true);
    cmbOrder->setMinimumWidth(170);
    row2->addWidget(cmbOrder);
    btnBook = new QPushButton(mbText("Book"), panel2);
    btnBook->setObjectName(QStringLiteral("btnBook"));
    btnBook->setFixedWidth(60);
    row2->addWidget(btnBook);
    lblOrderInfo = new QLabel(panel2);
    lblOrderInfo->setObjectName(QStringLiteral("lblOrderInfo"));
    row2->addWidget(lblOrderInfo, 1);

    // Connected last: filling cmbSide changes its index, and a Refresh at that point would read
    // edit boxes that are not made yet.
    connect(btnClearFilter, &QPushButton::clicked, this, [this] { ClearFilterClick(); });
    connect(edtSymbol, &QLineEdit::editingFinished, this, [this] { SymbolFilterExit(); });
    edtSymbol->installEventFilter(this);
    connect(cmbSide, &QComboBox::currentIndexChanged, this, [this] { Refresh(false); });
    for (QLineEdit* e : {edtExtAccount, edtExtOrderNo, edtBasketNo})
        connect(e, &QLineEdit::editingFinished, this, [this] { Refresh(false); });
    // Both a pick from the list and a finished entry lead to SelectOrder, which may therefore run
    // more than once for the same text. A repeat sets the same symbol and side again.
    connect(cmbOrder, &QComboBox::activated, this, [this] { SelectOrder(); });
    connect(cmbOrder->lineEdit(), &QLineEdit::editingFinished, this, [this] { SelectOrder(); });
    connect(btnBook, &QPushButton::clicked, this, [this] { BookClick(); });
}

void TKx2ManualBookFrm::CreateGrid() {
    Grid->DefineColumns();
    Grid->BuildColumns();
    configureGrid();
}

// Has to run after BuildColumns, on the first build as well as when a saved layout replaces the
// columns, since the tick handler and the header image are set on the grid's columns.
void TKx2ManualBookFrm::configureGrid() {
    rt::TTreeGrid* grid = Grid->FOrderGrid;
    grid->SetShowRoot(false);
    grid->SetShowButtons(false);
    grid->SetShowLines(false);
    grid->SetRowSelect(true);
    grid->SetHTMLDrawing(true);
    // Index 0 is the empty box and 1 the ticked one; updateHeaderImage chooses by these numbers.
    grid->SetImages({checkImage(false), checkImage(true)});
    const int check = Grid->ColumnOf(kCheckCol);
    if (check >= 0) {
        grid->Column(check).Handler = std::make_shared<TManualBookTickCell>(
            [this](rt::TTreeGridNode* node) {
                auto* row = static_cast<TOrdGridNode*>(node);
                // The column is looked up at the time of the press, so the handler does not depend
                // on where the tick column stood when it was attached.
                if (row->CellTexts().value(Grid->ColumnOf(kCheckCol)) == kDisabled)
                    return;
                ToggleTick(row);
                UpdateAllTicked();
            });
        // Starts with the empty box. Both callers go on to a Refresh, which ends in
        // UpdateAllTicked and sets the picture that fits the rows.
        grid->Column(check).TitleImage = 0;
        grid->Column(check).Caption.clear();
    }
    const int tradeCol = Grid->ColumnOf(8);
    if (tradeCol >= 0)
        grid->SetStructureCol(tradeCol);
    grid->ColumnsChanged();
    grid->OnTitleClick = [this](int col) { HeaderClick(col); };
    grid->OnDblClick = [this](QPoint pos) { GridDblClick(pos); };
}

// Starts from nothing and reads the global list: Refresh fills the trades and the loop the orders.
// Later changes arrive through OrderListChanged.
void TKx2ManualBookFrm::InitLists() {
    m_orders.clear();
    m_orderOrder.clear();
    m_trades.clear();
    m_keptTicks.clear();
    Refresh(false);
    TZUBOrderList* list = TZUBOrderList::getInstance();
    if (!list)
        return;
    for (int i = 0; i < list->getOrderCount(); ++i) {
        TzubOrder* order = list->getOrderByIndex(i);
        // The folded key catches duplicates, while m_orderOrder keeps the number as written, in
        // list order, for the combo box.
        if (IsBookableOrder(order) && !m_orders.contains(mbKey(order->zubOrderNo))) {
            m_orders.insert(mbKey(order->zubOrderNo), order);
            m_orderOrder << order->zubOrderNo;
        }
    }
    rebuildOrderItems();
}

void TKx2ManualBookFrm::rebuildOrderItems() {
    // Clearing an editable combo box wipes the typed text too, so it is saved here and put back at
    // the end. With signals blocked, listeners of the box do not see the steps in between.
    const QString text = cmbOrder->currentText();
    const QSignalBlocker block(cmbOrder);
    cmbOrder->clear();
    cmbOrder->addItems(m_orderOrder);
    cmbOrder->setEditText(text);
}

QStringList TKx2ManualBookFrm::OrderChoices() const {
    QStringList items;
    for (int i = 0; i < cmbOrder->count(); ++i)
        items << cmbOrder->itemText(i);
    return items;
}

// --- what is bookable ---

bool TKx2ManualBookFrm::IsBookableTrade(const TzubTrade* trade) {
    if (!trade)
        return false;
    // A trade may leave the exchange blank, while IsBookableOrder insists on the name. BookStatus
    // must be exactly "0", so an empty or different value rules the trade out.
    const QString exchange = trade->exchange.trimmed();
    return (exchange.isEmpty() || exchange == QLatin1String("ORVO")) && trade->status == 3 &&
           trade->GetSystemRefBy(QStringLiteral("BookStatus")) == QLatin1String("0");
}

// Null gives false, so the result of a lookup can be passed in directly. The BookType text has to
// match in case as well.
bool TKx2ManualBookFrm::IsBookableOrder(const TzubOrder* order) {
    return order && order->exchange.trimmed() == QLatin1String("ORVO") &&
           (order->status == 1 || order->status == 2) &&
           order->ExtraAttr(QStringLiteral("BookType")) == QLatin1String("ManualBook");
}

// --- rows ---

void TKx2ManualBookFrm::Refresh(bool dropTicks) {
    // Ticks survive a rebuild by trade number. They are read from the rows shown now, so this must
    // come before ClearRows. A trade that the new filter hides loses its tick, and widening the
    // filter later does not bring it back. With dropTicks the set stays empty and the rows return
    // unticked.
    m_keptTicks.clear();
    if (!dropTicks)
        for (int i = 0; i < Grid->RowCount(); ++i)
            if (TOrdGridNode* row = Grid->RowAt(i);
                row->CellTexts().value(Grid->ColumnOf(kCheckCol)) == QLatin1String("1"))
                m_keptTicks << row->Key;
    // ApplyTrade counts the restored ticks up again, so the count has to start from zero.
    m_ticked = 0;
    m_allTicked = false;
    rt::TTreeGrid* grid = Grid->FOrderGrid;
    grid->BeginUpdate();
    Grid->ClearRows();
    // m_trades is not cleared for the pass: a bookable trade stays known even while a filter hides
    // it.
    if (TZUBOrderList* list = TZUBOrderList::getInstance())
        for (int i = 0; i < list->getTradeCount(); ++i)
            ApplyTrade(list->getTradeByIndex(i), false);
    grid->EndUpdate();
    grid->TextsChanged();
    // Done once for the whole pass, as ApplyTrade leaves it to the caller when it is not live.
    UpdateAllTicked();
}

// Goes by attribute code and not by position, so it also works for a saved layout with moved or
// missing columns.
void TKx2ManualBookFrm::fillRow(TOrdGridNode* row, TzubTrade* trade) {
    const TFormatter& format = *Grid->Formatter;
    for (int i = 0; i < Grid->Columns.getCount(); ++i) {
        const int attr = Grid->Columns.getColInfo(i)->attr;
        QString text;
        switch (attr) {
            // The tick belongs to the row and not to the trade, so its text is written back
            // unchanged. A blank text counts as unticked.
            case kCheckCol: text = row->CellTexts().value(i); break;
            case 6: text = trade->GetSystemRefBy(QStringLiteral("ExOrderNo")); break;
            case 10: text = trade->GetSystemRefBy(QStringLiteral("ExAcct")); break;
            case 0: text = trade->symbol; break;
            case 11: text = trade->GetBuySellText(); break;
            case 4: text = format.FormatValue(TFormatter::kQuantity, trade->fillQty); break;
            case 3: text = format.FormatValue(TFormatter::kPrice, trade->fillPrice); break;
            case 5: text = trade->statusMessage(); break;
            case 33: text = trade->exeTime; break;
            case 455: text = trade->GetSystemRefBy(QStringLiteral("BasketID")); break;
            case 8: text = trade->tradeNo; break;
            default: break;
        }
        Grid->SetCell(row, attr, text);
    }
}

// Brings the row of one trade in line with the trade. Refresh calls it with live false inside its
// own BeginUpdate; OrderListChanged calls it with live true, and then the update bracket and the
// header box are handled here.
void TKx2ManualBookFrm::ApplyTrade(TzubTrade* trade, bool live) {
    if (!trade)
        return;
    const QString key = mbKey(trade->tradeNo);
    if (!IsBookableTrade(trade)) {
        if (TOrdGridNode* row = Grid->FindRow(trade->tradeNo)) {
            // A ticked row that goes must also leave the count, or m_ticked would stay above the
            // number of ticked rows.
            if (row->CellTexts().value(Grid->ColumnOf(kCheckCol)) == QLatin1String("1"))
                --m_ticked;
            Grid->RemoveRow(trade->tradeNo);
        }
        // Forgotten as well, so that the trade is taken as new if it becomes bookable again.
        m_trades.remove(key);
        return;
    }
    // Recorded before the filter is asked. A live trade that the filter hides is then known
    // without having a row, and a later Refresh can still show it, since known counts for live
    // calls alone.
    const bool known = m_trades.contains(key);
    m_trades.insert(key);
    // A trade already listed keeps its row as it is.
    if (known && live)
        return;
    if (!PassesFilter(trade))
        return;
    rt::TTreeGrid* grid = Grid->FOrderGrid;
    if (live)
        grid->BeginUpdate();
    TOrdGridNode* row = Grid->FindRow(trade->tradeNo);
    if (!row)
        row = Grid->AddRow(trade->tradeNo);
    fillRow(row, trade);
    // For a rebuild only: m_keptTicks holds the ticks from before the last Refresh, and a live row
    // must not pick up an old one.
    if (!live && m_keptTicks.contains(trade->tradeNo, Qt::CaseInsensitive)) {
        Grid->SetCell(row, kCheckCol, QStringLiteral("1"));
        ++m_ticked;
    }
    if (live) {
        grid->EndUpdate();
        grid->TextsChanged();
        UpdateAllTicked();
    }
}

bool TKx2ManualBookFrm::PassesFilter(const TzubTrade* trade) const {
    const int side = cmbSide->currentIndex();
    if (side == 1 && trade->side != 0)
        return false;
    if (side == 2 && trade->side != 1)
        return false;
    // A blank filter lets everything through. Otherwise the whole value must match, without regard
    // to case: "700" does not find "00700", so the padding done by SymbolFilterExit matters.
    auto same = [](const QString& filter, const QString& value) {
        const QString f = filter.trimmed();
        return f.isEmpty() || f.compare(value.trimmed(), Qt::CaseInsensitive) == 0;
    };
    return same(edtSymbol->text(), trade->symbol) &&
           same(edtExtAccount->text(), trade->GetSystemRefBy(QStringLiteral("ExAcct"))) &&
           same(edtExtOrderNo->text(), trade->GetSystemRefBy(QStringLiteral("ExOrderNo"))) &&
           same(edtBasketNo->text(), trade->GetSystemRefBy(QStringLiteral("BasketID")));
}

void TKx2ManualBookFrm::OrderListChanged(TObjectRef object) {
    TZUBOrderList* list = TZUBOrderList::getInstance();
    if (!list || list->loading || object.isNull())
        return;
    try {
        if (TzubOrder* order = object.as<TzubOrder>()) {
            const QString key = mbKey(order->zubOrderNo);
            const bool listed = m_orders.contains(key);
            // What counts is a change between bookable and not bookable. An order that is listed
            // and still bookable passes both branches and changes nothing.
            if (IsBookableOrder(order) && !listed) {
                m_orders.insert(key, order);
                m_orderOrder << order->zubOrderNo;
                const QSignalBlocker block(cmbOrder);
                // The first item added to an empty combo box becomes the current one and fills the
                // edit text, so the user's own entry is saved and put back.
                const QString text = cmbOrder->currentText();
                cmbOrder->addItem(order->zubOrderNo);
                cmbOrder->setEditText(text);
            } else if (!IsBookableOrder(order) && listed) {
                m_orders.remove(key);
                // Compared by folded key, because m_orderOrder holds the numbers as written.
                m_orderOrder.removeIf(
                    [&](const QString& n) { return mbKey(n) == key; });
                rebuildOrderItems();
                // rebuildOrderItems keeps the entry, so the info text stays as long as something
                // is still in the box.
                if (cmbOrder->currentText().trimmed().isEmpty())
                    lblOrderInfo->clear();
            }
        } else if (TzubTrade* trade = object.as<TzubTrade>()) {
            ApplyTrade(trade, true);
        }
    } catch (const std::exception& error) {
        // A standard exception ends here with a log line, so one bad message does not break into
        // the list that is making the call.
        zubLogMsg(QStringLiteral("Error whlie handling receive message in ManualBook frame: ") +
                      QString::fromLocal8Bit(error.what()),
                  zubLogError);
    }
}

void TKx2ManualBookFrm::ClearOrders() {
    m_orders.clear();
    m_orderOrder.clear();
    m_trades.clear();
    m_keptTicks.clear();
    {
        const QSignalBlocker block(cmbOrder);
        cmbOrder->clear();
    }
    // Reads the trades from the list once more, without ticks, so the grid empties if the list has
    // already dropped them.
    Refresh(true);
}

// Turns the chosen order into filters, its symbol and its side, so that the grid narrows to trades
// that could match it. The lookup covers the whole order list and not just bookable orders. An
// unknown number clears the info text and leaves the filters alone.
void TKx2ManualBookFrm::SelectOrder() {
    lblOrderInfo->clear();
    TZUBOrderList* list = TZUBOrderList::getInstance();
    TzubOrder* order = list ? list->getOrderByOrderNum(cmbOrder->currentText().trimmed()) : nullptr;
    if (!order)
        return;
    edtSymbol->setText(order->symbol);
    {
        // Blocked so that the side change does not start a Refresh of its own; the one at the end
        // covers both filters.
        const QSignalBlocker block(cmbSide);
        cmbSide->setCurrentIndex(order->side == 0 ? 1 : order->side == 1 ? 2 : 0);
    }
    const TFormatter& format = *Grid->Formatter;
    // Outstanding is the order quantity less the filled part: 1000 with 400 filled shows 600.
    lblOrderInfo->setText(QStringLiteral("%1%2     %3: %4")
                              .arg(mbText("Outstanding Qty: "),
                                   format.FormatValue(TFormatter::kQuantity,
                                                      order->qty - order->fillQty),
                                   mbText("Order Price"),
                                   format.FormatValue(TFormatter::kPrice, order->price)));
    Refresh(false);
}

// Pads a whole number with zeros to five places: "5" becomes "00005" and "700" becomes "00700".
// Longer numbers and symbols with letters keep their text, and an empty box stays empty, which
// means no filter.
void TKx2ManualBookFrm::SymbolFilterExit() {
    QString symbol = edtSymbol->text().trimmed();
    bool number = false;
    symbol.toLongLong(&number);
    if (number)
        symbol = symbol.rightJustified(5, u'0');
    edtSymbol->setText(symbol);
    Refresh(false);
}

bool TKx2ManualBookFrm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edtSymbol && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        // Enter is consumed here, so the box does not go on to emit editingFinished and refresh a
        // second time.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            SymbolFilterExit();
            return true;
        }
        // Keys that carry no single character, such as the arrows, pass through. Backspace, dot,
        // slash, digits, Latin-1 letters and the configured symbol characters are let in;
        // returning true swallows the rest before the box sees them.
        if (text.size() == 1) {
            const QChar c = text.at(0);
            const bool ok = c == u'\b' || c == u'.' || c == u'/' || c.isDigit() ||
                            (c.toLatin1() && c.isLetter()) ||
                            TUserConfigMgr::GetInstance().SymbolCharacters().contains(c);
            if (!ok)
                return true;
        }
    }
    return TFrameKx2Base::eventFilter(watched, event);
}

void TKx2ManualBookFrm::ClearFilterClick() {
    for (QLineEdit* e : {edtSymbol, edtExtAccount, edtExtOrderNo, edtBasketNo})
        e->clear();
    {
        // Without the blocker the index change would refresh once and the call below a second
        // time.
        const QSignalBlocker block(cmbSide);
        cmbSide->setCurrentIndex(0);
    }
    Refresh(false);
}

// Makes the text of a double-clicked cell the filter for its field, on top of the filters already
// set. A blank cell clears that filter.
void TKx2ManualBookFrm::GridDblClick(const QPoint& pos) {
    const QPoint cell = Grid->FOrderGrid->MouseToCell(pos);
    auto* row = static_cast<TOrdGridNode*>(Grid->FOrderGrid->GetNodeAt(pos.x(), pos.y()));
    if (!row || cell.x() < 0)
        return;
    const int attr = Grid->Columns.getColInfo(cell.x())->attr;
    // The codes are those of kManualBookColumns. A column that has no filter box gives null, and
    // the double-click does nothing.
    QLineEdit* target = attr == 0     ? edtSymbol
                        : attr == 6   ? edtExtOrderNo
                        : attr == 10  ? edtExtAccount
                        : attr == 455 ? edtBasketNo
                                      : nullptr;
    if (!target)
        return;
    target->setText(row->CellTexts().value(cell.x()));
    Refresh(false);
}

// --- ticks ---

bool TKx2ManualBookFrm::IsTicked(const QString& tradeNo) const {
    TOrdGridNode* row = Grid->FindRow(tradeNo);
    // A trade without a row counts as unticked, so one hidden by the filter gives false.
    return row && row->CellTexts().value(Grid->ColumnOf(kCheckCol)) == QLatin1String("1");
}

QStringList TKx2ManualBookFrm::ShownTrades() const {
    QStringList keys;
    for (int i = 0; i < Grid->RowCount(); ++i)
        keys << Grid->RowAt(i)->Key;
    return keys;
}

// Flips the cell and the count together; the header box is left to the caller, which has to call
// UpdateAllTicked. A blank cell counts as unticked, so its first press gives "1".
void TKx2ManualBookFrm::ToggleTick(TOrdGridNode* row) {
    if (row->CellTexts().value(Grid->ColumnOf(kCheckCol)) == QLatin1String("1")) {
        Grid->SetCell(row, kCheckCol, QStringLiteral("0"));
        --m_ticked;
    } else {
        Grid->SetCell(row, kCheckCol, QStringLiteral("1"));
        ++m_ticked;
    }
    Grid->FOrderGrid->TextsChanged();
}

void TKx2ManualBookFrm::UpdateAllTicked() {
    // The header box is ticked when the ticks equal the rows: 5 of 5 does it, 4 of 5 or an empty
    // grid does not.
    m_allTicked = m_ticked > 0 && m_ticked == Grid->RowCount();
    if (m_ticked <= 0) {
        m_ticked = 0;
        m_allTicked = false;
    }
    updateHeaderImage();
}

void TKx2ManualBookFrm::updateHeaderImage() {
    const int check = Grid->ColumnOf(kCheckCol);
    if (check < 0)
        return;
    if (Grid->RowCount() == 0)
        m_allTicked = false;
    const int image = m_allTicked ? 1 : 0;
    // Skips ColumnsChanged when the picture is already right, since this also runs after a single
    // tick.
    if (Grid->FOrderGrid->Column(check).TitleImage == image)
        return;
    Grid->FOrderGrid->Column(check).TitleImage = image;
    Grid->FOrderGrid->ColumnsChanged();
}

// A blank or non-numeric setting gives -1, which TickAll and ValidateBooking both take as no
// limit.
int TKx2ManualBookFrm::MaxManualBookCount() const {
    bool ok = false;
    const int value =
        EntrySettings::clientApp(QStringLiteral("MaxManualBookCount")).trimmed().toInt(&ok);
    return ok ? value : -1;
}

void TKx2ManualBookFrm::TickAll() {
    int allowance = MaxManualBookCount();
    // Trades already booked to the order use up the limit. With a limit of 10 and 3 booked, 7
    // remain: of 12 rows the first 7 are ticked and the other 5 unticked. The result stops at
    // zero, because a negative allowance means no limit further down. If no order is found, the
    // full limit applies.
    if (allowance > 0) {
        TZUBOrderList* list = TZUBOrderList::getInstance();
        if (TzubOrder* order =
                list ? list->getOrderByOrderNum(cmbOrder->currentText().trimmed()) : nullptr)
            allowance = std::max(0, allowance - int(bookedNumbers(order).size()));
    }
    if (allowance == 0) {
        warn(mbText("The selected order has been fully booked!"));
        return;
    }
    // Counted afresh, because the same pass also unticks the rows past the allowance.
    m_ticked = 0;
    const int check = Grid->ColumnOf(kCheckCol);
    for (int i = 0; i < Grid->RowCount(); ++i) {
        TOrdGridNode* row = Grid->RowAt(i);
        if (row->CellTexts().value(check) == kDisabled)
            continue;
        const bool tick = allowance < 0 || m_ticked < allowance;
        Grid->SetCell(row, kCheckCol, tick ? QStringLiteral("1") : QStringLiteral("0"));
        if (tick)
            ++m_ticked;
    }
    Grid->FOrderGrid->TextsChanged();
    UpdateAllTicked();
}

void TKx2ManualBookFrm::UntickAll() {
    for (int i = 0; i < Grid->RowCount(); ++i)
        if (Grid->RowAt(i)->CellTexts().value(Grid->ColumnOf(kCheckCol)) != kDisabled)
            Grid->SetCell(Grid->RowAt(i), kCheckCol, QStringLiteral("0"));
    m_ticked = 0;
    Grid->FOrderGrid->TextsChanged();
    UpdateAllTicked();
}

void TKx2ManualBookFrm::HeaderClick(int col) {
    if (col == Grid->ColumnOf(kCheckCol)) {
        if (Grid->RowCount() == 0)
            return;
        // A partly ticked grid counts as not ticked, so the press ticks rows instead of clearing
        // them.
        if (!m_allTicked)
            TickAll();
        else
            UntickAll();
        return;
    }
    // Another header sorts by its column, the figures by value.
    m_sortAsc = m_sortCol == col ? !m_sortAsc : true;
    m_sortCol = col;
    const int attr = Grid->Columns.getColInfo(col)->attr;
    // Price and quantity compare as numbers with the commas taken out: "1,200" is 1200 and sorts
    // after "900", while as text it would sort before it.
    const bool numeric = attr == 3 || attr == 4;
    const bool asc = m_sortAsc;
    Grid->FOrderGrid->CustomSort(
        Grid->FOrderGrid->RootNode(), [col, numeric, asc](rt::TTreeGridNode* a, rt::TTreeGridNode* b) {
            const QString x = static_cast<TOrdGridNode*>(a)->CellTexts().value(col).trimmed();
            const QString y = static_cast<TOrdGridNode*>(b)->CellTexts().value(col).trimmed();
            int c = 0;
            if (numeric) {
                const double dx = QString(x).remove(u',').toDouble();
                const double dy = QString(y).remove(u',').toDouble();
                c = dx < dy ? -1 : dx > dy ? 1 : 0;
            } else {
                c = x.compare(y);
            }
            // Equal cells give false in both directions, as a sort comparison has to.
            return asc ? c < 0 : c > 0;
        });
}

// --- booking ---

void TKx2ManualBookFrm::warn(const QString& text) {
    rt::DialogRequest request;
    request.caption = GetMenuCaption();
    request.text = text;
    request.type = rt::mtWarning;
    request.buttons = rt::mbOK;
    request.parent = this;
    rt::ShowDialog(request);
}

// Warns at the first rule broken and returns an empty string; otherwise returns the ticked trade
// numbers joined by semicolons. It changes nothing, so a refusal leaves the ticks and filters as
// they are.
QString TKx2ManualBookFrm::ValidateBooking() {
    const QString number = cmbOrder->currentText().trimmed();
    if (number.isEmpty()) {
        warn(mbText("Please specify order to book!"));
        return {};
    }
    TZUBOrderList* list = TZUBOrderList::getInstance();
    TzubOrder* order = list ? list->getOrderByOrderNum(number) : nullptr;
    if (!order) {
        warn(mbText("Cannot find order matched the order number!"));
        return {};
    }
    // The number may have been typed, or the order may have changed since it was chosen, so its
    // state is tested here.
    if (!IsBookableOrder(order)) {
        warn(mbText("The selected order was not suitable for booking!"));
        return {};
    }
    QStringList chosen;
    double sum = 0;
    const int check = Grid->ColumnOf(kCheckCol);
    for (int i = 0; i < Grid->RowCount(); ++i) {
        TOrdGridNode* row = Grid->RowAt(i);
        if (row->CellTexts().value(check) != QLatin1String("1"))
            continue;
        // The list cannot be null at this point, as the order was found through it. A row whose
        // trade is no longer found is passed over.
        TzubTrade* trade = list->getTradeByTradeNum(row->Key);
        if (!trade)
            continue;
        // SelectOrder filters by symbol and side, but the user can change the filters afterwards,
        // so both are compared for each ticked trade.
        if (trade->symbol != order->symbol) {
            warn(mbText("The selected trade symbol does NOT match the order one!"));
            return {};
        }
        if (trade->side != order->side) {
            warn(mbText("The selectd trade type does NOT match the order one!"));
            return {};
        }
        // Side 0 must have traded at or below the order price, the other side at or above it. The
        // 1e-7 takes up rounding in the doubles: for side 0 at 10.00, a fill at 10.00 passes and
        // one at 10.01 does not.
        const bool better = order->side == 0 ? trade->fillPrice <= order->price + 1e-7
                                             : trade->fillPrice >= order->price - 1e-7;
        if (!better) {
            warn(mbText("The selected trade price should be better than the order price!"));
            return {};
        }
        chosen << trade->tradeNo;
        sum += trade->fillQty;
    }
    // The ticked total has to fit into the open quantity: an order for 1000 with 400 filled takes
    // up to 600, and exactly 600 passes.
    if (sum > order->qty - order->fillQty) {
        warn(mbText("The total quantity of the selected trades is over the order quantity!"));
        return {};
    }
    if (chosen.isEmpty()) {
        warn(mbText("Please select trade(s) for booking!"));
        return {};
    }
    const int limit = MaxManualBookCount();
    if (limit >= 1) {
        const int booked = int(bookedNumbers(order).size());
        // Earlier bookings count towards the limit: 10 with 8 booked leaves 2, so 3 ticks are
        // refused with a message that names 2.
        if (limit < booked + chosen.size()) {
            if (limit - booked < 1)
                warn(mbText("The selected order has been fully booked!"));
            else
                warn(mbText("Too many selected trade(s) for the selected order!") + u'\n' +
                     mbText("You can only select %d trade(s)!")
                         .replace(QLatin1String("%d"), QString::number(limit - booked)));
            return {};
        }
    }
    return chosen.join(u';');
}

void TKx2ManualBookFrm::BookClick() {
    const QString numbers = ValidateBooking();
    if (numbers.isEmpty())
        return;
    const QString number = cmbOrder->currentText().trimmed();
    TZUBOrderList* list = TZUBOrderList::getInstance();
    // Looked up once more, because ValidateBooking returns just the trade numbers.
    TzubOrder* order = list ? list->getOrderByOrderNum(number) : nullptr;
    if (!order) {
        zubLogMsg(QStringLiteral("Cannot find order for ORVO booking: ") + number, zubLogError);
        return;
    }
    rt::TStringList ref;
    // The whole reference is parsed and written out again, so its other values travel along with
    // BK.TN. New numbers go behind the old ones: "T1;T2" and "T3" give "T1;T2;T3", the form that
    // bookedNumbers splits.
    ref.SetCommaText(order->userRef);
    const QString before = ref.Values(QStringLiteral("BK.TN"));
    ref.SetValue(QStringLiteral("BK.TN"),
                 before.isEmpty() ? numbers : QStringLiteral("%1;%2").arg(before, numbers));
    const QString reference = ref.CommaText();
    // Takes bit 0x20 out if it is set: 0x21 becomes 0x01 and 0x20 becomes 0, and both are sent as
    // new flags. If the bit is not set, -1 tells OnBook to send the reference alone.
    const int flags = (order->instruction & 0x20) ? (order->instruction & ~0x20) : -1;
    // Only a line handed to the send step is a booking: a refused one leaves the ticks.
    if (!OnBook || !OnBook(order->zubOrderNo, reference, flags))
        return;
    rt::DialogRequest request;
    request.caption = GetMenuCaption();
    request.text = mbText("Trade(s) booked successfully!");
    request.type = rt::mtInformation;
    request.buttons = rt::mbOK;
    request.parent = this;
    rt::ShowDialog(request);
    // Drops the ticks, so that another press on Book does not send the same trades again.
    Refresh(true);
}

// --- layout and colours ---

QByteArray TKx2ManualBookFrm::GetLayoutData() {
    QStringList widths;
    for (int i = 0; i < Grid->FOrderGrid->ColCount(); ++i)
        widths << QString::number(Grid->FOrderGrid->Column(i).Width);
    QStringList pairs;
    pairs << QStringLiteral("ColList=") + Grid->Columns.WriteObjectsToString()
          << QStringLiteral("ColWidths=") + widths.join(u';');
    return GetBytes(rt::joinCommaText(pairs));
}

void TKx2ManualBookFrm::SetLayoutData(const QByteArray& data) {
    TFrameKx2Base::SetLayoutData(data);
    rt::TStringList values;
    values.SetCommaText(GetString(data));
    const QString list = values.Values(QStringLiteral("ColList"));
    if (!list.isEmpty() && Grid) {
        TcolList saved;
        saved.ReadObjectsFromString(list);
        // Order, alignment, width, precision and style come from the saved list, but the header
        // comes from the table through mbText. A saved code that the table does not have is
        // dropped.
        TcolList rebuilt;
        for (int i = 0; i < saved.getCount(); ++i) {
            const PColinfo info = saved.getColInfo(i);
            for (const auto& c : kManualBookColumns)
                if (c.attr == info->attr)
                    rebuilt.AddColumn(info->attr, mbText(c.header), info->alignment, info->width,
                                      info->precision, info->ColStyle);
        }
        // With no known column left the present ones stay, as the grid would otherwise be empty.
        // New columns need configureGrid for the tick handler and Refresh for the rows.
        if (rebuilt.getCount() > 0) {
            Grid->Columns.Assign(rebuilt);
            Grid->BuildColumns();
            configureGrid();
            Refresh(false);
        }
    }
}

// Uses Grid and the panels, so CreateControls must have run. Clone calls it once and then again
// for each message on the colour channel.
void TKx2ManualBookFrm::ColorUpdate() {
    InitializeColor();
    applyWindowColor(this, BackColor);
    for (QFrame* p : findChildren<QFrame*>(QStringLiteral("Panel1")) +
                         findChildren<QFrame*>(QStringLiteral("Panel2")))
        applyWindowColor(p, BackColor);
    Grid->ApplyColors();
}
