/*
 * Builds and runs an order ticket with two pages: one enters a single order, the other shows a
 * grid of stored orders that are sent together as a strategy. Controls become an order in
 * BuildOrder or a grid row in FillRowFromEntry, and both encode the option tabs through
 * writeOptions. LoadRowIntoEntry puts a row back into the controls, and RowToOrder turns it into
 * an order when the strategy is sent. CurrentRowKey ties the pages together: it names the row
 * being edited, or is "new" for an entry not yet stored. LoadSettings creates the grid root and
 * the controls, so it has to run before the rest is used.
 */
#include "Kx2GroupEntryFrm.h"
#include "EntryRefusal.h"

#include "AccountModel.h"
#include "AcctEdit.h"
#include "DataProcessor.h"
#include "EntrySettings.h"
#include "Formatter.h"
#include "GlobalSelection.h"
#include "KX2Dialogs.h"
#include "Kx2BaseSessionModel.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2EventMgr.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2Utils.h"
#include "MarketStatusControl.h"
#include "MarketViewSupport.h"
#include "OrderActionControl.h"
#include "OrderCondition.h"
#include "OrderFlagBits.h"
#include "PriceEntryEdit.h"
#include "QuantityEdit.h"
#include "SpreadCollection.h"
#include "SpreadTable.h"
#include "SymbolGroupDropDown.h"
#include "SymbolHistoryEdit.h"
#include "UserConfigMgr.h"
#include "UserProfile.h"
#include "iAccountModel.h"
#include "rtLanguageModule.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubLog.h"
#include "zubOrder.h"
#include "zubsymbolmap.h"

#include "rtClock.h"
#include "rtCodePage.h"
#include "rtFileDialog.h"
#include "rtStringList.h"
#include "rtSysUtils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The constructor of the object declared with this type runs during static initialisation and
// hands the registry a factory under the number 5. The factory makes a bare frame: its controls do
// not exist until LoadSettings has run, which Clone does for each ticket it returns.
struct RegisterGroupEntry {
    RegisterGroupEntry() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            5, [] { return static_cast<TFrameKx2Base*>(new TKx2GroupEntryFrm); });
    }
} registerGroupEntry;

bool grEntitled(const char* code) {
    return MarketViewSupport::entitled(QString::fromLatin1(code));
}

// Looks only at the first character after trimming, in either case: "Yes", " y" and "Y" count as
// on, while an empty text, "1" and "true" count as off.
bool grYes(const QString& text) {
    const QString v = text.trimmed();
    return v.startsWith(u'Y') || v.startsWith(u'y');
}

QString grClientApp(const char* key) {
    return TKx2ApplicationProfile::GetInstance().getValue(QStringLiteral("CLIENT APP"),
                                                         QString::fromLatin1(key));
}

// The strategy grid's columns: key, title and width in units of the grid font's size. The
// hidden first column carries the tree structure the grid draws for every grid.
struct TGroupColumn {
    const char* key;
    const char* title;
    // SetGridFont multiplies this by the font's point size, so Symbol with 8 is at least 72 wide
    // in a 9 point font. A factor of 0 makes buildStrategyPage hide the column.
    int factor;
};
// Symbol has to stay the fourth entry, because the "New Order" line gives its text for column 3
// and for no other. The code that sets widths, alignment and handlers looks columns up by key and
// does not depend on this order.
constexpr TGroupColumn kGroupColumns[] = {
    {"Inviable", "", 0},     {"ErrColumn", "", 2}, {"Number", "NO. of order", 4},
    {"Symbol", "Symbol", 8}, {"Side", "Side", 5},  {"Price", "Price", 9},
    {"Qty", "Qty", 9},       {"Account", "Account", 7}, {"Option", "Option", 15}};
// The columns drawn right-aligned, by key.
bool grRightAligned(const QString& key) {
    // Names gives the part before each "=", so the key is compared with "Price", "Qty" and so on.
    // The comparison is exact and case-sensitive, which means that a renamed key in kGroupColumns
    // loses its right alignment unless it is renamed here too.
    rt::TStringList list;
    list.SetCommaText(QStringLiteral("Price=Price,Qty=Qty,Amount=Amount"));
    for (int i = 0; i < list.Count(); ++i)
        if (list.Names(i) == key)
            return true;
    return false;
}

// The grid's images: 0 the error column's title, 1 the mark of an incomplete row.
QPixmap grMark(bool error) {
    QPixmap image(12, 12);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    if (error) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xD0, 0x20, 0x20));
        p.drawEllipse(QRectF(0.5, 0.5, 11, 11));
    }
    // The round cap turns the single point below into a visible dot, so that stroke and dot form
    // an exclamation mark. It is white on the red disc and grey where no disc was drawn.
    p.setPen(QPen(error ? QColor(Qt::white) : QColor(0x60, 0x60, 0x60), 2, Qt::SolidLine,
                  Qt::RoundCap));
    p.drawLine(QPointF(6, 2.5), QPointF(6, 6.5));
    p.drawPoint(QPointF(6, 9.3));
    return image;
}

// Draws the error column: image 1 in the middle of the cell of a row marked "E".
class TErrorMarkPainter : public rt::TTreeGridCellHandler {
public:
    explicit TErrorMarkPainter(rt::TTreeGrid* grid) : m_grid(grid) {}
    bool PaintCell(QPainter& painter, const rt::TTreeGridCell& cell) override {
        // The size check keeps at(1) in range while the grid has fewer than two images. The size
        // is taken in device-independent pixels, so a high-density image is centred by its shown
        // size: 12 wide in a cell of 18 leaves 3 on each side.
        if (cell.text == QLatin1String("E") && m_grid->Images().size() > 1) {
            const QPixmap& image = m_grid->Images().at(1);
            const QSize size = image.deviceIndependentSize().toSize();
            painter.drawPixmap(cell.rect.left() + (cell.rect.width() - size.width()) / 2,
                               cell.rect.top() + (cell.rect.height() - size.height()) / 2, image);
        }
        return true;
    }

private:
    rt::TTreeGrid* m_grid;
};

// Three bits used as one mark. BuildOrder sets them together for an order from tab 3 or 4,
// RowToOrder lets them pass its mask, and copyIn requires all three before it reads a TWAP
// command.
constexpr quint32 kGroupAlgo = 0x18000001u;
// RowToOrder keeps only the bits in these masks from a row's two flag words, plus kGroupAlgo in
// the second. An option flag added to writeOptions has to be covered by the masks as well, or a
// single order carries it while a strategy row loses it.
const quint32 kRow40Mask = GroupStrategyFile::kRow40Mask;
const quint32 kRow489Mask = GroupStrategyFile::kRow489Mask;

}  // namespace

// The grid's root: the rows, then the "New Order" line.
class TKx2GroupEntryFrm::TRootNode : public rt::TTreeGridNode {
public:
    explicit TRootNode(TKx2GroupEntryFrm* owner) : m_owner(owner) {
        m_newLine.symbol = QStringLiteral("New Order >>>");
        m_newLine.IsCompOrder = true;
        m_newLine.Parent = this;
    }
    void SetNewLineText(const QString& text) { m_newLine.symbol = text; }
    rt::TTreeGridNode* NodeParent() const override { return nullptr; }
    // The fixed last line is counted too, so the root always has at least one child. With three
    // rows, children 0 to 2 are the rows and child 3 is the "New Order" line.
    int NodeCount() const override { return int(m_owner->Rows.size()) + 1; }
    rt::TTreeGridNode* NodeChild(int index) const override {
        if (index < int(m_owner->Rows.size()))
            return m_owner->Rows[size_t(index)].get();
        // The line is a member of this object, so in a const method it is const; the cast is
        // needed because the node interface returns a pointer to non-const.
        return const_cast<TNewOrderLine*>(&m_newLine);
    }
    QString NodeText(int) const override { return {}; }
    // The line is a TGroupOrderInfo like the rows, so its type does not tell it apart. Callers
    // compare a node with this address before they treat it as a stored row.
    const TGroupOrderInfo* NewLine() const { return &m_newLine; }

private:
    // The last line: its text in the Symbol column and nothing else.
    class TNewOrderLine : public TGroupOrderInfo {
    public:
        QString NodeText(int col) const override { return col == 3 ? symbol : QString(); }
    };
    TKx2GroupEntryFrm* m_owner;
    TNewOrderLine m_newLine;
};

// --- the view ---

TKx2GroupEntryFrm::TKx2GroupEntryFrm(QWidget* owner) : TFrameKx2Base(owner) {
    setObjectName(QStringLiteral("Kx2GroupEntryFrm"));
}

TKx2GroupEntryFrm::~TKx2GroupEntryFrm() {
    // The symbol's data callback names this frame, so it is taken off while the members it works
    // on still exist.
    releaseSymbol();
    m_symbolGroups.reset();
    // Only a ticket that was active names itself there; the prototypes, freed at exit after
    // the selection, never do.
    if (m_namedActive) {
        // Another ticket may have named itself since this one was active. The entry is removed
        // only while it still points here, so that the newer ticket keeps its place.
        TGlobalSelection& selection = TGlobalSelection::GetInstance();
        if (selection.GetPointerValue(10000) == TObjectRef(this))
            selection.RemovePointerValue(10000);
    }
    // The grid is a child widget and is deleted by the QWidget base, after this class's own
    // members, m_root among them, are gone. It is cut off from its root here so that it does not
    // hold a freed node. The check covers a frame whose controls were never built.
    if (GroupFlyGrid)
        GroupFlyGrid->SetRootNode(nullptr);
}

int TKx2GroupEntryFrm::GetFrameMenuItemIndex() const {
    return 4;
}

QString TKx2GroupEntryFrm::GetMenuCaption() const {
    return MarketViewSupport::caption(MarketViewSupport::newCategoryStyle() ? "Smart Orders"
                                                                           : "Enter Group");
}

bool TKx2GroupEntryFrm::GetIsVisible() const {
    return grEntitled("GroupOrderEntry");
}

// Dates in this ticket come from this clock reading, while the time pickers are filled from
// exchangeNow. Comparisons of activation and good-till dates all use this method, so they agree on
// which day is today.
QDate TKx2GroupEntryFrm::today() const {
    return rt::Clock::now().date();
}

// Makes a fresh ticket and passes on nothing of this object's state. LoadSettings comes first,
// because the colours, the quantity sizes, the account and the channel callbacks all touch
// controls that it creates. The handles are kept in the new view itself.
TFrameKx2Base* TKx2GroupEntryFrm::Clone() {
    auto* view = new TKx2GroupEntryFrm();
    view->LoadSettings();
    view->LoadColors();
    view->OnPlaceOrder = OrderEntryShared::PlaceOrderBinding(false);
    // Without an order service the list counts as not accepted, so under ClearOnSuccessOnly the
    // strategy stays in the grid. The check below has the opposite default: without a service it
    // lets the order go on to the placing step.
    view->OnPlaceOrderList = [](const QList<TzubOrder*>& orders) {
        TOrderActionControl* service = TOrderActionControl::GetInstance();
        return service && service->PlaceOrderList(orders, nullptr, false);
    };
    view->OnCheckOrder = [](QObject* sender, TzubOrder* order) {
        TOrderActionControl* service = TOrderActionControl::GetInstance();
        return !service || service->CheckStopPrice(sender, order);
    };
    // A new ticket shows the neutral colour until it is first activated.
    view->paintColour(view->NeutralColor);
    view->UpdateQtySizes();
    view->SetAccount(TGlobalSelection::GetInstance().getValue(10));
    view->m_handles.push_back(TGlobalSelection::GetInstance().ListenChannel(
        QStringLiteral("10"),
        [view](TObjectRef, TObjectRef) {
            const QString account = TGlobalSelection::GetInstance().getValue(10);
            // AccountEditExit records the account in m_lastAccount before it announces it on this
            // channel, so the ticket that made the announcement finds the two equal and does not
            // set its own account again.
            if (account != view->m_lastAccount &&
                !EntrySettings::preferenceOn(QStringLiteral("AcctIndependent")))
                view->SetAccount(account);
        },
        view));
    TKx2EventMgr* hub = TKx2EventMgr::GetInstance();
    view->m_handles.push_back(hub->ListenChannel(
        kx2cid::COPYORDER,
        [view](TObjectRef e, TObjectRef) {
            if (const TzubOrder* order = e.as<TzubOrder>())
                view->CopyOrder(*order);
        },
        view));
    view->m_handles.push_back(hub->ListenChannel(
        kx2cid::ORDERENTRYPREF, [view](TObjectRef, TObjectRef) { view->LoadEntryPreferences(); },
        view));
    view->m_handles.push_back(hub->ListenChannel(
        kx2cid::QTYSIZEUPDATE, [view](TObjectRef, TObjectRef) { view->UpdateQtySizes(); }, view));
    // The account's name may come after the account was typed.
    const auto nameAgain = [view](TObjectRef e, TObjectRef) {
        const TAccount* account = e.as<TAccount>();
        const QString shown = view->AccountEdit->text().trimmed();
        // An event that carries no account refreshes the name in any case; one that names an
        // account does so only if it is the account shown, which avoids needless lookups for the
        // others.
        if (!account || account->AccountID == shown)
            view->AcctNameLbl->setText(OrderEntryShared::AccountDisplayName(shown));
    };
    view->m_handles.push_back(hub->ListenChannel(kx2cid::ACCTENCODINGUPDATE, nameAgain, view));
    if (TAccountModel* accounts = TAccountModel::GetInstance())
        view->m_handles.push_back(
            accounts->ListenChannel(QStringLiteral(CID_CUSTOMQUERYEND), nameAgain, view));
    view->m_handles.push_back(hub->ListenChannel(
        kx2cid::COLORUPDATE, [view](TObjectRef, TObjectRef) { view->LoadColors(); }, view));
    return view;
}

QList<rt::TAction*> TKx2GroupEntryFrm::GetActionList() {
    // The actions are made on the first call and kept, so later calls return the same objects and
    // do not create a second set.
    if (m_keyActions.isEmpty())
        m_keyActions = OrderEntryShared::MakeKeyActions(
            this, QStringLiteral("Enter Group"),
            {{"KeyNext", 812, "KeyNext", ""}, {"KeyPrev", 813, "KeyPrev", ""}},
            [](rt::TAction*) {});
    return m_keyActions;
}

void TKx2GroupEntryFrm::LoadSettings() {
    // A second run would build a second set of controls over the first, so the flag is tested and
    // set before anything else is done.
    if (m_inited)
        return;
    m_inited = true;
    TimeOrderNoDate = grYes(grClientApp("TimeOrderNoDate"));
    DisableEntryInacColor = grYes(grClientApp("DisableEntryInacColor"));
    SingleOrderEntry = grYes(grClientApp("SingleOrderEntry"));
    GTDOrderFilterOption = grYes(grClientApp("GTDOrderFilterOption"));
    // The preset level: 1 to 5; empty, not a number or above 5 is none.
    AggressiveLevel = rt::StrToIntDef(grClientApp("AlgoExecutionMode").trimmed(), 0);
    if (AggressiveLevel < 1 || AggressiveLevel > 5)
        AggressiveLevel = 0;
    LoadEntryPreferences();
    // A missing or unreadable preference gives 30 through the default, and the test below does the
    // same for zero and negative numbers. The good-till date handler can therefore rely on a limit
    // of at least one.
    GTDDateAmountLimit =
        rt::StrToIntDef(EntrySettings::preference(QStringLiteral("GTDDateAmountLimit")), 30);
    if (GTDDateAmountLimit <= 0)
        GTDDateAmountLimit = 30;
    // An unreadable or empty setting becomes 6 first and then goes through the same bounding as a
    // typed one. PriceCellText uses the result to choose the decimals of the grid's prices.
    DefaultPrecision =
        BoundedPrecision(rt::StrToIntDef(grClientApp("defaultprecision").trimmed(), 6));
    // Has to exist before buildControls, because buildStrategyPage hands it to the grid. The
    // settings read above are needed there as well: TimeOrderNoDate, for instance, decides in
    // which column the activation time is placed.
    m_root = std::make_unique<TRootNode>(this);
    // The Hong Kong stocks' table, asked for now so that the first symbol finds it loaded.
    TSpreadCollection::GetInstance().GetSpreadTable(QStringLiteral("SPREAD_SEHK_1"));
    buildControls();
    showNewOrderLine();
    // Puts the option controls into their starting state. Most of them are created enabled, and it
    // is this call that disables the stop, schedule and trailing fields until their boxes are
    // ticked.
    ClearOptions();
    if (grYes(grClientApp("DisableManualOrder")))
        SetManualOrderHidden(true);
    // An internet client enters for its own account, unless it is a master user; the manual
    // box is not theirs.
    TKx2ApplicationProfile& app = TKx2ApplicationProfile::GetInstance();
    if (app.Mode == 1) {
        SetManualOrderHidden(true);
        // A master login keeps the account field open; any other login in this mode has both the
        // field and its lock disabled, and ClearEntry then leaves the account standing.
        SetAccountFixed(!app.GetIsMasterLogin());
    } else {
        SetAccountFixed(false);
    }
    // A desk supervisor whose accounts load on demand does not lock one.
    if (app.Mode == 0 && grEntitled("SupervisorMode") &&
        !grClientApp("LoadOnDemand").trimmed().startsWith(u'N', Qt::CaseInsensitive))
        AcctCheckBox->setVisible(false);
    setCaptionText();
}

void TKx2GroupEntryFrm::LoadEntryPreferences() {
    // The two flags work as a pair in SubmitSingleOrder and SendGroupBtnClick. With only this one
    // on, the ticket clears after each order handed on; with both on, it clears only after an
    // accepted one; with this one off it does not clear by itself.
    ClearAfterSubmit = EntrySettings::preferenceOn(QStringLiteral("ClearOrd"));
    ClearOnSuccessOnly = EntrySettings::preferenceOn(QStringLiteral("EnhanceClear"));
    // QtyThousandPeriod and OrderEntryFocus are read where they are used.
    SymbolNameLanguage = EntrySettings::preference(QStringLiteral("SymbolNameLanguage")).trimmed();
}

void TKx2GroupEntryFrm::UpdateQtySizes() {
    TsubMgr* manager = TsubMgr::last();
    TsubItem* statics = Symbol().isEmpty() || !manager ? nullptr
                                                       : manager->SymbolOfStatic(Symbol(), true);
    // Without a symbol the edits keep no largest quantity of their own: a copied quantity is
    // clamped only at 2,100,000,000 until a symbol brings its limit.
    if (!statics) {
        QuantityEditM->SetLotSize(1);
        return;
    }
    // A blank, unreadable, zero or negative lot counts as 1, so the edit is never given a lot size
    // below one. A text of "500" gives a lot of 500.
    QuantityEditM->SetLotSize(std::max(1, rt::StrToIntDef(statics->getValue(24).trimmed(), 1)));
    applyMaxQuantity(statics);
}

// The symbol's largest quantity bounds the quantity and the tolerance under
// AutoRoundDownMaxQty (on unless set otherwise).
void TKx2GroupEntryFrm::applyMaxQuantity(TsubItem* item) {
    // An empty preference is told apart from one that is switched off: only a value that is filled
    // in and does not count as on stops here. The edits then keep the largest quantity they
    // already had.
    if (!EntrySettings::preference(QStringLiteral("AutoRoundDownMaxQty")).trimmed().isEmpty() &&
        !EntrySettings::preferenceOn(QStringLiteral("AutoRoundDownMaxQty")))
        return;
    const int most = OrderEntryShared::MaxOrderQuantity(item);
    QuantityEditM->SetMaxValue(most);
    TolerQtyEdit->SetMaxValue(most);
}

void TKx2GroupEntryFrm::SetAggressiveLevel(int level) {
    AggressiveLevel = level;
    // A level within the list is shown and locked: level 3 selects index 2 and disables the list.
    // Any other value, such as 0 for no preset, shows the first level and leaves the choice to the
    // user.
    const bool preset = level >= 1 && level <= cbglv->count();
    cbglv->setCurrentIndex(preset ? level - 1 : 0);
    cbglv->setEnabled(!preset);
}

void TKx2GroupEntryFrm::SetManualOrderHidden(bool on) {
    // Unticked before it is hidden, because writeOptions reads only the tick and not whether the
    // box can be seen. A box hidden while ticked would go on marking orders as manual.
    if (on)
        ManuCheckBox->setChecked(false);
    ManuCheckBox->setVisible(!on);
}

void TKx2GroupEntryFrm::SetAccountFixed(bool on) {
    // Remembered apart from the enabled state, because ClearEntry asks it before it empties the
    // account. When the account is not fixed, the edit follows the lock box again instead of
    // simply being enabled.
    AccountFixed = on;
    if (on) {
        AcctCheckBox->setEnabled(false);
        AccountEdit->setEnabled(false);
    } else {
        AcctCheckBox->setEnabled(true);
        AccountEdit->setEnabled(!AcctCheckBox->isChecked());
    }
}

// Page 0 of the stack is the single order and page 1 the strategy; SwitchPage, sideColour and
// setCaptionText rely on these numbers. The option tabs are built before the signals at the end
// are connected, since those include the stop price and tolerance edits made there.
void TKx2GroupEntryFrm::buildControls() {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(2, 2, 2, 2);
    MainPageCtrl = new QStackedWidget(this);
    MainPageCtrl->setObjectName(QStringLiteral("MainPageCtrl"));
    root->addWidget(MainPageCtrl);
    auto* single = new QWidget(MainPageCtrl);
    single->setObjectName(QStringLiteral("tsSingleOrder"));
    MainPageCtrl->addWidget(single);
    auto* grid = new QGridLayout(single);
    grid->setContentsMargins(0, 0, 0, 0);
    // Puts the box beside its field in the third column and stores it in the member passed by
    // reference. A ticked box means that the field keeps its value and cannot be edited.
    auto lock = [&](QCheckBox*& box, const char* name, int row) {
        box = new QCheckBox(single);
        box->setObjectName(QString::fromLatin1(name));
        grid->addWidget(box, row, 2);
    };
    grid->addWidget(new QLabel(QStringLiteral("Code"), single), 0, 0);
    SymComboBox = new TSymbolHistoryEdit(single);
    SymComboBox->setObjectName(QStringLiteral("SymComboBox"));
    SymComboBox->lineEdit()->setMaxLength(20);
    grid->addWidget(SymComboBox, 0, 1);
    m_symbolGroups = std::make_unique<TSymbolGroupDropDown>(SymComboBox);
    m_symbolGroups->Hold(QStringLiteral("HSI"));
    lock(SymCheckBox, "SymCheckBox", 0);
    SymNamelbl = new QLabel(single);
    grid->addWidget(SymNamelbl, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("Price"), single), 1, 0);
    PriceEntryEditM = new TPriceEntryEdit(single);
    PriceEntryEditM->setObjectName(QStringLiteral("PriceEntryEditM"));
    grid->addWidget(PriceEntryEditM, 1, 1);
    lock(PriceCheckBox, "PriceCheckBox", 1);
    grid->addWidget(new QLabel(QStringLiteral("Qty"), single), 2, 0);
    QuantityEditM = new TQuantityEdit(single);
    QuantityEditM->setObjectName(QStringLiteral("QuantityEditM"));
    QuantityEditM->SetLotSize(1);
    grid->addWidget(QuantityEditM, 2, 1);
    lock(QtyCheckBox, "QtyCheckBox", 2);
    grid->addWidget(new QLabel(QStringLiteral("Account"), single), 3, 0);
    AccountEdit = new TAccountEdit(single);
    AccountEdit->setObjectName(QStringLiteral("AccountEdit"));
    AccountEdit->setMaxLength(20);
    grid->addWidget(AccountEdit, 3, 1);
    lock(AcctCheckBox, "AcctCheckBox", 3);
    AcctNameLbl = new QLabel(single);
    grid->addWidget(AcctNameLbl, 3, 3);
    auto* buttons = new QHBoxLayout;
    auto button = [&](QPushButton*& b, const char* name, const char* caption, QWidget* parent,
                      QHBoxLayout* layout) {
        b = new QPushButton(QString::fromLatin1(caption), parent);
        b->setObjectName(QString::fromLatin1(name));
        layout->addWidget(b);
    };
    button(sbtnBuy, "sbtnBuy", "B", single, buttons);
    button(sbtnSell, "sbtnSell", "S", single, buttons);
    sbtnBuy->setCheckable(true);
    sbtnSell->setCheckable(true);
    button(SubmitBtn, "SubmitBtn", "Submit", single, buttons);
    button(ClearBtn, "ClearBtn", "Clear", single, buttons);
    button(Btn_PreOrder, "Btn_PreOrder", "<<", single, buttons);
    button(Btn_NextOrder, "Btn_NextOrder", ">>", single, buttons);
    button(GroupBtn, "GroupBtn", "Strategy >>>", single, buttons);
    // The one-glyph buttons take no more than their glyphs need, so that every caption of the
    // row shows whole in the ticket's default width.
    for (QPushButton* b : {sbtnBuy, sbtnSell, Btn_PreOrder, Btn_NextOrder})
        b->setFixedWidth(std::max(36, b->fontMetrics().horizontalAdvance(b->text()) + 20));
    for (QPushButton* b : {SubmitBtn, ClearBtn, GroupBtn})
        b->setMinimumWidth(b->fontMetrics().horizontalAdvance(b->text()) + 16);
    buttons->setSpacing(4);
    grid->addLayout(buttons, 4, 0, 1, 4);
    // The entries and the names beside them share the width, so that a name shows whole
    // beside an entry of the ticket's default width.
    grid->setColumnStretch(1, 3);
    grid->setColumnStretch(3, 2);
    // With the Ignored policy a label's text does not count as a width the layout must give, so a
    // long security or account name cannot push the ticket wider.
    for (QLabel* name : {SymNamelbl, AcctNameLbl})
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    SelectionPageControl = new QTabWidget(single);
    SelectionPageControl->setObjectName(QStringLiteral("SelectionPageControl"));
    grid->addWidget(SelectionPageControl, 5, 0, 1, 4);
    buildOptionTabs();
    buildStrategyPage();

    // The initialising capture gives each lambda its own copy of the pointer; before C++20 a
    // structured binding could not be captured by its plain name. Since toggled also fires for
    // changes made in code, unticking a lock enables its edit at once, which other methods have to
    // allow for.
    for (auto [box, edit] : {std::pair<QCheckBox*, QWidget*>{SymCheckBox, SymComboBox},
                             {PriceCheckBox, PriceEntryEditM}, {QtyCheckBox, QuantityEditM},
                             {AcctCheckBox, AccountEdit}})
        connect(box, &QCheckBox::toggled, edit, [edit = edit](bool on) { edit->setEnabled(!on); });
    // Clicking a checkable button that is down would release it. The handler presses its own side
    // again and releases the other, so a click on the chosen side leaves it chosen.
    connect(sbtnBuy, &QPushButton::clicked, this, &TKx2GroupEntryFrm::sbtnBuyClick);
    connect(sbtnSell, &QPushButton::clicked, this, &TKx2GroupEntryFrm::sbtnSellClick);
    // The ticket takes the colour of the side that is down, the neutral one when none is,
    // also while it is in the back: pressing a side shows that side at once.
    connect(sbtnBuy, &QPushButton::toggled, this, [this] { paintColour(sideColour()); });
    connect(sbtnSell, &QPushButton::toggled, this, [this] { paintColour(sideColour()); });
    connect(SubmitBtn, &QPushButton::clicked, this, &TKx2GroupEntryFrm::SubmitBtnClick);
    connect(ClearBtn, &QPushButton::clicked, this, &TKx2GroupEntryFrm::ClearBtnClick);
    connect(Btn_NextOrder, &QPushButton::clicked, this, &TKx2GroupEntryFrm::Btn_NextOrderClick);
    connect(Btn_PreOrder, &QPushButton::clicked, this, &TKx2GroupEntryFrm::Btn_PreOrderClick);
    connect(GroupBtn, &QPushButton::clicked, this, &TKx2GroupEntryFrm::GroupBtnClick);
    connect(SymComboBox->lineEdit(), &QLineEdit::editingFinished, this,
            [this] { SetSymbol(Symbol()); });
    connect(AccountEdit, &QLineEdit::editingFinished, this, &TKx2GroupEntryFrm::AccountEditExit);
    for (TQuantityEdit* edit : {QuantityEditM, TolerQtyEdit})
        connect(edit, &QLineEdit::textEdited, this,
                [edit](const QString& text) { OrderEntryShared::FormatQuantityText(edit, text); });
    // The symbol's combo box and its inner line edit are both watched, because either of them can
    // be the object that receives the key press. The filter treats the two as the same field.
    for (QWidget* w : {static_cast<QWidget*>(SymComboBox), static_cast<QWidget*>(SymComboBox->lineEdit()),
                       static_cast<QWidget*>(PriceEntryEditM), static_cast<QWidget*>(QuantityEditM),
                       static_cast<QWidget*>(AccountEdit), static_cast<QWidget*>(StopPriceEdit),
                       static_cast<QWidget*>(TolerQtyEdit)})
        w->installEventFilter(this);
}

void TKx2GroupEntryFrm::AccountEditExit() {
    const QString account = AccountEdit->text().trimmed();
    // Leaving the field without a change ends here, so the account is not announced again each
    // time the focus passes through. This also makes the second call harmless when Tab runs this
    // method and the edit then reports that editing has finished.
    if (account == m_lastAccount)
        return;
    // Stored before the account is announced, so that this ticket's own listener, which compares
    // with m_lastAccount, does not answer the announcement.
    m_lastAccount = account;
    if (account.isEmpty()) {
        AcctNameLbl->clear();
        return;
    }
    SetAccount(account);
    // Only an account that passes the edit's validation is passed on to the other views. A
    // rejected one stays in the field, and CheckAccountAndSymbol refuses it on submitting.
    if (AccountEdit->ValidateAccountId()) {
        TGlobalSelection& selection = TGlobalSelection::GetInstance();
        selection.setValue(10, account);
        if (EntrySettings::preferenceOn(QStringLiteral("AutoFilterByAcct")))
            selection.setValue(4001, account);
    }
}

// Typed keys: only symbol characters in the symbol, the keypad's "." as thousands in the
// quantity, and Tab or Enter moving on along the entry.
bool TKx2GroupEntryFrm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return TFrameKx2Base::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const bool moveKey = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Return ||
                         key->key() == Qt::Key_Enter;
    const bool symbolKey = watched == SymComboBox || watched == SymComboBox->lineEdit();
    // A typed character is settled here: true swallows one that is not a symbol character, false
    // lets the edit take it. Keys without text, such as the arrows, go on to the rest of the
    // filter, and so does Backspace, which has a control character as its text.
    if (symbolKey && !key->text().isEmpty() && !moveKey && key->key() != Qt::Key_Backspace)
        return !OrderEntryShared::IsSymbolChar(key->text().at(0));
    if (watched == QuantityEditM && key->key() == Qt::Key_Period &&
        (key->modifiers() & Qt::KeypadModifier) &&
        EntrySettings::preferenceOn(QStringLiteral("QtyThousandPeriod"))) {
        const int value = QuantityEditM->Value();
        const int maximum = QuantityEditM->Rules().MaxValue;
        // Tests before multiplying, so that the product passes neither the maximum nor the range
        // of int. With a maximum of 1,000,000 a value of 1,000 is still multiplied and 1,001 is
        // not; without a maximum (0) the last value allowed is 2,147,483, which gives
        // 2,147,483,000.
        if ((maximum != 0 && maximum / 1000 >= value) || (maximum == 0 && value <= 2147483))
            QuantityEditM->SetValue(value * 1000);
        QuantityEditM->end(false);
        // The key is consumed even when the quantity was too large to multiply, so no "." ends up
        // in the field.
        return true;
    }
    if (!moveKey)
        return TFrameKx2Base::eventFilter(watched, event);
    // The candidates for the next focus, in order. Locked fields are disabled and so are passed
    // over in the loop below. On an empty symbol the filter returns false instead, which leaves
    // the key to the widget itself.
    QList<QWidget*> next;
    if (symbolKey) {
        if (Symbol().isEmpty())
            return false;
        SetSymbol(Symbol());
        next = {PriceEntryEditM, QuantityEditM, AccountEdit};
    } else if (watched == PriceEntryEditM) {
        next = {QuantityEditM, AccountEdit};
    } else if (watched == QuantityEditM) {
        next = {AccountEdit};
    } else if (watched == AccountEdit) {
        if (AccountEdit->text() == QLatin1String("."))
            return false;  // the account edit's own search
        AccountEditExit();
        // The account is the last field, so the search starts again at the symbol. If the other
        // fields are all locked, none of these is taken and a side is pressed at the end.
        next = {SymComboBox, PriceEntryEditM, QuantityEditM};
    } else if (watched == StopPriceEdit) {
        next = {TolerQtyEdit};
    } else if (watched == TolerQtyEdit) {
        next = {TrailStopCheckBox};
    } else {
        return TFrameKx2Base::eventFilter(watched, event);
    }
    for (QWidget* w : next)
        if (OrderEntryShared::Shown(w) && w->isEnabled() && w->focusPolicy() != Qt::NoFocus) {
            w->setFocus(Qt::TabFocusReason);
            return true;
        }
    // The entry fields done: a side is pressed.
    if (watched == StopPriceEdit || watched == TolerQtyEdit)
        return true;
    // Buy is tried first and Sell only when Buy is hidden or disabled. In the change dialog both
    // buttons are hidden, so the key is swallowed and the order keeps its side.
    if (OrderEntryShared::Shown(sbtnBuy) && sbtnBuy->isEnabled())
        sbtnBuyClick();
    else if (OrderEntryShared::Shown(sbtnSell) && sbtnSell->isEnabled())
        sbtnSellClick();
    return true;
}

// The tabs are added in a fixed order: General 0, Stop 1, Schedule 2, Algo 3, TWAP 4. Submitting,
// copying and the tab rules use these numbers, so a tab the user may not use is hidden and never
// removed, which would shift the ones after it.
void TKx2GroupEntryFrm::buildOptionTabs() {
    auto page = [this](QWidget*& sheet, const char* name, const char* caption) {
        sheet = new QWidget(SelectionPageControl);
        sheet->setObjectName(QString::fromLatin1(name));
        SelectionPageControl->addTab(sheet, QString::fromLatin1(caption));
        return new QGridLayout(sheet);
    };
    // General.
    QGridLayout* g = page(GeneralTabSheet, "GeneralTabSheet", "General");
    ManuCheckBox = new QCheckBox(QStringLiteral("Manual Order"), GeneralTabSheet);
    ManuCheckBox->setObjectName(QStringLiteral("ManuCheckBox"));
    g->addWidget(ManuCheckBox, 0, 0);
    GenerRadioGroup = new rt::TRadioGroup(GeneralTabSheet);
    GenerRadioGroup->setObjectName(QStringLiteral("GenerRadioGroup"));
    // Normal and up to four entitled types: three columns keep them in two rows.
    GenerRadioGroup->setColumns(3);
    g->addWidget(GenerRadioGroup, 1, 0);
    // The key list runs parallel to the radio buttons, and key() and selectKey() translate between
    // them by position. Each entitled type therefore adds to both, and a type left out is missing
    // from both.
    OrderTypeKeys << QStringLiteral("Normal");
    GenerRadioGroup->addItem(QStringLiteral("Normal"));
    const std::pair<const char*, const char*> types[] = {
        {"AO", "OEAO"}, {"FAK", "OEFAK"}, {"FOK", "OEFOK"}, {"OddLot", "OEOddLot"}};
    const char* captions[] = {"Auction", "FAK", "FOK", "Odd Lot"};
    for (int i = 0; i < 4; ++i)
        if (grEntitled(types[i].second)) {
            OrderTypeKeys << QString::fromLatin1(types[i].first);
            GenerRadioGroup->addItem(QString::fromLatin1(captions[i]));
        }
    GenerRadioGroup->setCurrentIndex(0);
    g->setRowStretch(2, 1);
    // Stop.
    QGridLayout* s = page(StopTabSheet, "StopTabSheet", "Stop");
    StopCheckBox = new QCheckBox(QStringLiteral("Stop Order"), StopTabSheet);
    StopCheckBox->setObjectName(QStringLiteral("StopCheckBox"));
    s->addWidget(StopCheckBox, 0, 0);
    TypeComboBox = new QComboBox(StopTabSheet);
    TypeComboBox->setObjectName(QStringLiteral("TypeComboBox"));
    s->addWidget(TypeComboBox, 0, 1);
    // The enhanced stop has to be the first entry when it is present: ApplyGoodTillFilter looks
    // for it at index 0, removes it there and later puts it back there.
    if (grEntitled("OEEnhancedStop"))
        StopTypeKeys << QStringLiteral("EnhancedStop"), TypeComboBox->addItem(rt::moduleText(QStringLiteral("Enhanced Stop")));
    if (grEntitled("OEStopL")) {
        for (auto [k, c] : {std::pair{"StopLoss", "Stop Loss"}, {"AutoTrigger", "Auto Trigger"},
                            {"UpTrigger", "Up Trigger"}, {"DownTrigger", "Down Trigger"}}) {
            StopTypeKeys << QString::fromLatin1(k);
            TypeComboBox->addItem(rt::moduleText(QString::fromLatin1(c)));
        }
    }
    StopLbl = new QLabel(QStringLiteral("Stop"), StopTabSheet);
    s->addWidget(StopLbl, 1, 0);
    StopPriceEdit = new TPriceEntryEdit(StopTabSheet);
    StopPriceEdit->setObjectName(QStringLiteral("StopPriceEdit"));
    s->addWidget(StopPriceEdit, 1, 1);
    TolerLbl = new QLabel(QStringLiteral("Toler"), StopTabSheet);
    s->addWidget(TolerLbl, 2, 0);
    TolerQtyEdit = new TQuantityEdit(StopTabSheet);
    TolerQtyEdit->setObjectName(QStringLiteral("TolerQtyEdit"));
    TolerQtyEdit->SetLotSize(1);
    s->addWidget(TolerQtyEdit, 2, 1);
    TrailStopCheckBox = new QCheckBox(QStringLiteral("Trailing Stop"), StopTabSheet);
    TrailStopCheckBox->setObjectName(QStringLiteral("TrailStopCheckBox"));
    s->addWidget(TrailStopCheckBox, 3, 0);
    StepLbl = new QLabel(QStringLiteral("Step"), StopTabSheet);
    s->addWidget(StepLbl, 3, 1);
    StepPriceEdit = new TPriceEntryEdit(StopTabSheet);
    StepPriceEdit->setObjectName(QStringLiteral("StepPriceEdit"));
    s->addWidget(StepPriceEdit, 3, 2);
    showEnhancedStopFields(grEntitled("OEEnhancedStop"));
    // Connected to clicked, which fires for the user but not for setChecked. Code that ticks or
    // unticks this box must therefore set the dependent fields itself or call StopCheckBoxClick,
    // as LoadRowIntoEntry, ClearOptions, ApplyGoodTillFilter and copyIn do.
    connect(StopCheckBox, &QCheckBox::clicked, this, &TKx2GroupEntryFrm::StopCheckBoxClick);
    // The list's index also changes while it is filled or reset. Without the test on the box, each
    // such change would run TypeComboBoxChange and overwrite the stop price with the limit price.
    connect(TypeComboBox, &QComboBox::currentIndexChanged, this,
            [this] { if (StopCheckBox->isChecked()) TypeComboBoxChange(); });
    connect(TrailStopCheckBox, &QCheckBox::toggled, StepPriceEdit, &QWidget::setEnabled);
    // The enhanced stop's limit follows its stop price and tolerance.
    connect(StopPriceEdit, &QLineEdit::textEdited, this, [this] { CalcLimitByStop(); });
    // The tolerance uses textChanged, so a value set by code recalculates the limit too. The stop
    // price uses textEdited, which fires for typing only; BuildOrder, FillRowFromEntry and copyIn
    // call CalcLimitByStop themselves to cover the rest.
    connect(TolerQtyEdit, &QLineEdit::textChanged, this, [this] { CalcLimitByStop(); });
    connect(GenerRadioGroup, &rt::TRadioGroup::currentIndexChanged, this,
            &TKx2GroupEntryFrm::orderTypeChosen);
    // Schedule.
    QGridLayout* d = page(ScheduleTabSheet, "ScheduleTabSheet", "Schedule");
    ActOrderCheckBox = new QCheckBox(QStringLiteral("Activate order at ..."), ScheduleTabSheet);
    ActOrderCheckBox->setObjectName(QStringLiteral("ActOrderCheckBox"));
    d->addWidget(ActOrderCheckBox, 0, 0, 1, 2);
    ActYearPicker = new QDateEdit(ScheduleTabSheet);
    ActYearPicker->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    ActYearPicker->setVisible(!TimeOrderNoDate);
    d->addWidget(ActYearPicker, 1, 0);
    ActTimePicker = new QTimeEdit(ScheduleTabSheet);
    ActTimePicker->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    // Without the date the time takes its place.
    d->addWidget(ActTimePicker, 1, TimeOrderNoDate ? 0 : 1);
    GTCheckBox = new QCheckBox(QStringLiteral("Remain good until ..."), ScheduleTabSheet);
    GTCheckBox->setObjectName(QStringLiteral("GTCheckBox"));
    d->addWidget(GTCheckBox, 2, 0, 1, 2);
    GTTypeComboBox = new QComboBox(ScheduleTabSheet);
    GTTypeComboBox->setObjectName(QStringLiteral("GTTypeComboBox"));
    d->addWidget(GTTypeComboBox, 3, 0);
    // Kept in members because the list is filled more than once: SetGoodTillEnabled fills it again
    // from these flags, and LoadOrderForChange turns all three on first so that the type of a
    // placed order can be shown.
    AllowGTW = grEntitled("OEGoodtillWeek");
    AllowGTD = grEntitled("OEGoodtillDate");
    AllowGTC = grEntitled("OEGoodtillCancel");
    fillGoodTillList();
    GTPicker = new QDateEdit(ScheduleTabSheet);
    GTPicker->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    d->addWidget(GTPicker, 3, 1);
    // The date only where it is sent; the change dialog keeps the date as it set it.
    connect(ActOrderCheckBox, &QCheckBox::toggled, this, [this](bool on) {
        if (!InChangeDialog) {
            ActYearPicker->setVisible(TimeToSendEnabled && !TimeOrderNoDate);
            ActYearPicker->setEnabled(on);
            ActYearPicker->setDate(today());
        }
        // Each toggle, by hand or by code, puts the exchange's present time back. Code that
        // restores a stored schedule therefore ticks the box first and sets the date and the time
        // after it.
        ActTimePicker->setEnabled(on);
        ActTimePicker->setTime(rt::Clock::exchangeNow().time());
    });
    auto goodTillType = [this] {
        if (!GTCheckBox->isChecked())
            return;
        const QString k = key(GoodTillKeys, GTTypeComboBox);
        // Only GTD lets the user pick the date. GTW shows the Friday it runs to and the other
        // types show today, both read-only. As the date is rewritten on each change of type, a
        // stored date has to be set after the type.
        GTPicker->setEnabled(k == QLatin1String("GTD"));
        GTPicker->setDate(k == QLatin1String("GTW") ? OrderEntryShared::ComingFriday(today())
                                                    : today());
        ApplyGoodTillFilter();
    };
    connect(GTCheckBox, &QCheckBox::toggled, this, [this, goodTillType](bool on) {
        GTTypeComboBox->setEnabled(on);
        GTPicker->setEnabled(on);
        if (on) {
            GTPicker->setDate(today());
            goodTillType();
        } else {
            // With the box already unticked goodTillType would return at once, so the signal is
            // blocked and the filter is run directly. The list is at index 0 by then, which the
            // filter takes as no good-till order, and it lifts its restrictions.
            const QSignalBlocker quiet(GTTypeComboBox);
            GTTypeComboBox->setCurrentIndex(0);
            ApplyGoodTillFilter();
        }
    });
    connect(GTTypeComboBox, &QComboBox::currentIndexChanged, this, goodTillType);
    connect(ActYearPicker, &QDateEdit::dateChanged, this, [this](const QDate& date) {
        // Setting the date fires this handler again, this time with today, which is not before
        // today; the correction thus ends after one round.
        if (date < today())
            ActYearPicker->setDate(today());
    });
    connect(GTPicker, &QDateEdit::dateChanged, this, [this](const QDate& date) {
        // The comparison below ends the recursion: setting the clamped date calls this handler
        // once more, and a date already within the limits comes back unchanged.
        const QDate clamped = OrderEntryShared::ClampGoodTillDate(date, today(), GTDDateAmountLimit);
        if (clamped != date)
            GTPicker->setDate(clamped);
    });
    // A tab the user may not use is hidden and disabled, so that nothing on it is ever sent.
    if (!grEntitled("OEStopL") && !grEntitled("OEEnhancedStop"))
        SetOptionTabVisible(StopTabSheet, 1, false);
    // One key means that only EOT, which is always there, was allowed. With no timed sending
    // either, the Schedule tab would have nothing to offer.
    if (!grEntitled("OETimeToSend") && GoodTillKeys.size() == 1)
        SetOptionTabVisible(ScheduleTabSheet, 2, false);
    TimeToSendEnabled = grEntitled("OETimeToSend");
    SetTimeToSendEnabled(TimeToSendEnabled);
    // Fills the list again, selects its first entry, and hides the good-till controls when EOT is
    // the only choice, which can happen while the tab stays open for timed sending.
    SetGoodTillEnabled(GoodTillKeys.size() > 1);
    // Algo.
    QGridLayout* a = page(AlgoTabSheet, "AlgoTabSheet", "Algo");
    a->addWidget(new QLabel(QStringLiteral("Stragegy"), AlgoTabSheet), 0, 0);
    cbstragegy = new QComboBox(AlgoTabSheet);
    cbstragegy->setObjectName(QStringLiteral("cbstragegy"));
    cbstragegy->addItem(QStringLiteral("VWAP"));
    a->addWidget(cbstragegy, 0, 1);
    a->addWidget(new QLabel(QStringLiteral("Aggressive"), AlgoTabSheet), 1, 0);
    cbglv = new QComboBox(AlgoTabSheet);
    cbglv->setObjectName(QStringLiteral("cbglv"));
    for (int level = 1; level <= 5; ++level)
        cbglv->addItem(rt::moduleText(QStringLiteral("Level %1").arg(level)));
    a->addWidget(cbglv, 1, 1);
    a->addWidget(new QLabel(QStringLiteral("Start Time"), AlgoTabSheet), 2, 0);
    StartTimePicker = new QTimeEdit(AlgoTabSheet);
    StartTimePicker->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    a->addWidget(StartTimePicker, 2, 1);
    a->addWidget(new QLabel(QStringLiteral("End Time"), AlgoTabSheet), 3, 0);
    EndTimePicker = new QTimeEdit(AlgoTabSheet);
    EndTimePicker->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    a->addWidget(EndTimePicker, 3, 1);
    // A level chosen with no strategy takes the only one there is; choosing the strategy puts
    // the preset level back.
    connect(cbglv, &QComboBox::activated, this, [this] {
        if (cbstragegy->currentIndex() < 0)
            cbstragegy->setCurrentIndex(0);
    });
    connect(cbstragegy, &QComboBox::activated, this, [this] { SetAggressiveLevel(AggressiveLevel); });
    // TWAP.
    QGridLayout* t = page(TWAPTabSheet, "TWAPTabSheet", "TWAP");
    StartTimePickerTWAP = new QTimeEdit(TWAPTabSheet);
    StartTimePickerTWAP->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    EndTimePickerTWAP = new QTimeEdit(TWAPTabSheet);
    EndTimePickerTWAP->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    t->addWidget(StartTimePickerTWAP, 0, 0);
    t->addWidget(EndTimePickerTWAP, 0, 1);
    rbTimeInteval = new QRadioButton(QStringLiteral("By Time Inteval"), TWAPTabSheet);
    rbSlices = new QRadioButton(QStringLiteral("By NO. of Slices"), TWAPTabSheet);
    seTimeInteval = new QSpinBox(TWAPTabSheet);
    seSlices = new QSpinBox(TWAPTabSheet);
    for (QSpinBox* spin : {seTimeInteval, seSlices})
        spin->setRange(1, 999);
    t->addWidget(rbTimeInteval, 1, 0);
    t->addWidget(seTimeInteval, 1, 1);
    t->addWidget(rbSlices, 2, 0);
    t->addWidget(seSlices, 2, 1);
    if (!grEntitled("AlgoTabOrderEntry"))
        SetOptionTabVisible(AlgoTabSheet, 3, false);
    if (!grEntitled("TWAPTabOrderEntry"))
        SetOptionTabVisible(TWAPTabSheet, 4, false);
    // Connected last, because adding and hiding tabs changes the current one and OptionPageChanged
    // touches controls of all five. The connection is kept so that LoadOrderForChange can cut it.
    m_pageChange = connect(SelectionPageControl, &QTabWidget::currentChanged, this,
                           &TKx2GroupEntryFrm::OptionPageChanged);
}

void TKx2GroupEntryFrm::buildStrategyPage() {
    auto* page = new QWidget(MainPageCtrl);
    page->setObjectName(QStringLiteral("tsGroupOrder"));
    MainPageCtrl->addWidget(page);
    auto* layout = new QVBoxLayout(page);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Strategy Type"), page));
    GroupTypeComboBox = new QComboBox(page);
    GroupTypeComboBox->setObjectName(QStringLiteral("GroupTypeComboBox"));
    // Parallel to the captions added below, so the position links the two. The keys go into files
    // and layouts and into the link text in SendStrategy; only the captions are for reading.
    StrategyTypeKeys = {QStringLiteral("Normal"), QStringLiteral("OAO"), QStringLiteral("OCO")};
    GroupTypeComboBox->addItems({QStringLiteral("Normal"),
                                 QStringLiteral("One Activate Others (OAO)"),
                                 QStringLiteral("One Cancel Others (OCO)")});
    top->addWidget(GroupTypeComboBox, 1);
    layout->addLayout(top);
    GroupFlyGrid = new rt::TTreeGrid(page);
    GroupFlyGrid->setObjectName(QStringLiteral("GroupFlyGrid"));
    // The order matters: index 0 is the title image of the error column, and index 1 is the image
    // that TErrorMarkPainter draws in the rows.
    GroupFlyGrid->SetImages({grMark(false), grMark(true)});
    QVector<rt::TTreeGridColumn> columns;
    for (const TGroupColumn& c : kGroupColumns) {
        rt::TTreeGridColumn column;
        column.Key = QString::fromLatin1(c.key);
        column.Caption = QString::fromLatin1(c.title);
        column.Visible = c.factor != 0;
        if (grRightAligned(column.Key))
            column.Alignment = rt::taRightJustify;
        if (column.Key == QLatin1String("ErrColumn")) {
            column.Alignment = rt::taCenter;
            column.TitleImage = 0;
            column.Handler = std::make_shared<TErrorMarkPainter>(GroupFlyGrid);
        }
        columns << column;
    }
    GroupFlyGrid->SetColumns(columns);
    GroupFlyGrid->SetFixedRows(1);
    GroupFlyGrid->SetShowRoot(false);
    GroupFlyGrid->SetRowSelect(true);
    // The text of the "New Order" line begins with a "<Color=...>" tag, which would be shown as
    // plain characters without this.
    GroupFlyGrid->SetHTMLDrawing(true);
    GroupFlyGrid->SetWordWrap(false);
    // A moved column takes its key and its field along: cells stay addressed by key.
    GroupFlyGrid->SetColMoving(true);
    // The grid only borrows the root; m_root goes on owning it, and the destructor detaches the
    // grid before m_root is freed.
    GroupFlyGrid->SetRootNode(m_root.get());
    QFont font(QStringLiteral("Lucida Console"), 9);
    font.setStyleHint(QFont::TypeWriter);
    // Comes after SetColumns, because it sets the width and the title font of the columns that the
    // grid already holds.
    SetGridFont(font);
    layout->addWidget(GroupFlyGrid, 1);
    auto* buttons = new QHBoxLayout;
    auto button = [&](QPushButton*& b, const char* name, const char* caption) {
        b = new QPushButton(QString::fromLatin1(caption), page);
        b->setObjectName(QString::fromLatin1(name));
        buttons->addWidget(b);
    };
    button(SendGroupBtn, "SendGroupBtn", "Send Strategy");
    button(StrategyClearBtn, "StrategyClearBtn", "Clear");
    button(SaveBtn, "SaveBtn", "Save");
    button(LoadBtn, "LoadBtn", "Load");
    button(InsertBtn, "InsertBtn", "Insert");
    button(DeleteBtn, "DeleteBtn", "Delete");
    layout->addLayout(buttons);
    connect(SendGroupBtn, &QPushButton::clicked, this, &TKx2GroupEntryFrm::SendGroupBtnClick);
    connect(StrategyClearBtn, &QPushButton::clicked, this, &TKx2GroupEntryFrm::ClearStrategy);
    connect(SaveBtn, &QPushButton::clicked, this, &TKx2GroupEntryFrm::SaveBtnClick);
    connect(LoadBtn, &QPushButton::clicked, this, &TKx2GroupEntryFrm::LoadBtnClick);
    connect(InsertBtn, &QPushButton::clicked, this, &TKx2GroupEntryFrm::InsertActionExecute);
    connect(DeleteBtn, &QPushButton::clicked, this, &TKx2GroupEntryFrm::deleteActionExecute);
    GroupFlyGrid->OnDblClick = [this](QPoint pos) { GroupGridDblClick(pos); };

    // The row menu; its keys work while the grid has the focus.
    GroupPopupMenu = new QMenu(GroupFlyGrid);
    GroupPopupMenu->setObjectName(QStringLiteral("GroupPopupMenu"));
    auto action = [&](QAction*& a, const char* name, const char* caption, QKeySequence keys,
                      void (TKx2GroupEntryFrm::*handler)()) {
        a = new QAction(MarketViewSupport::caption(caption), GroupFlyGrid);
        a->setObjectName(QString::fromLatin1(name));
        if (!keys.isEmpty()) {
            a->setShortcut(keys);
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        }
        connect(a, &QAction::triggered, this, handler);
        // Added to the grid and not just to the menu: a shortcut is active through the widgets its
        // action belongs to, and here it should work without the menu being open.
        GroupFlyGrid->addAction(a);
        GroupPopupMenu->addAction(a);
    };
    action(AddAction, "AddAction", "Add", QKeySequence(Qt::CTRL | Qt::Key_A),
           &TKx2GroupEntryFrm::AddActionExecute);
    action(InsertAction, "InsertAction", "Insert", QKeySequence(Qt::CTRL | Qt::Key_I),
           &TKx2GroupEntryFrm::InsertActionExecute);
    action(deleteAction, "deleteAction", "Delete", QKeySequence(Qt::CTRL | Qt::Key_D),
           &TKx2GroupEntryFrm::deleteActionExecute);
    GroupPopupMenu->addSeparator();
    action(changeFontAction, "changeFontAction", "Font...", QKeySequence(),
           &TKx2GroupEntryFrm::changeFontActionExecute);
    GroupFlyGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(GroupFlyGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // The menu acts on the line under the mouse.
        const QPoint inView = GroupFlyGrid->viewport()->mapFrom(GroupFlyGrid, at);
        // A point below the last line gives no node. The selection then stays as it was, and the
        // menu's commands act on that earlier line.
        if (rt::TTreeGridNode* node = GroupFlyGrid->GetNodeAt(inView.x(), inView.y()))
            GroupFlyGrid->SetSelection(node);
        GroupPopupMenu->popup(GroupFlyGrid->mapToGlobal(at));
    });

    RowHintWindow = new QLabel(this, Qt::ToolTip | Qt::FramelessWindowHint);
    RowHintWindow->setObjectName(QStringLiteral("RowHintWindow"));
    RowHintWindow->setAutoFillBackground(true);
    RowHintWindow->setBackgroundRole(QPalette::ToolTipBase);
    RowHintWindow->setForegroundRole(QPalette::ToolTipText);
    RowHintWindow->setMargin(2);
    RowHintWindow->hide();
    // Two one-shot timers run the hint: it appears after the mouse has rested on a row for one
    // second, and it is taken away ten seconds later if the mouse has not moved off the row by
    // then.
    RowHintTimer = new rt::ClockTimer(this);
    RowHintTimer->setInterval(1000);
    RowHintTimer->setSingleShot(true);
    RowHintTimer->OnTimer = [this] { showRowHint(); };
    RowHintHideTimer = new rt::ClockTimer(this);
    RowHintHideTimer->setInterval(10000);
    RowHintHideTimer->setSingleShot(true);
    RowHintHideTimer->OnTimer = [this] { RowHintWindow->hide(); };
    // Without tracking, Qt reports mouse moves only while a button is held down, and the hint
    // would not follow a resting pointer.
    GroupFlyGrid->viewport()->setMouseTracking(true);
    GroupFlyGrid->OnMouseMove = [this](QPoint pos) { rowHintMoved(pos); };
    GroupFlyGrid->OnMouseLeave = [this] { hideRowHint(); };
}

void TKx2GroupEntryFrm::SetGridFont(const QFont& font) {
    GroupFlyGrid->setFont(font);
    GroupFlyGrid->SetFontColor(GridFontColor);
    // A font that was set by pixel size reports -1 as its point size. QFontInfo then gives the
    // size in points of the font really used, so that heights and widths do not turn negative.
    const int size = font.pointSize() > 0 ? font.pointSize() : QFontInfo(font).pointSize();
    // Rounded up so that the row is not cut short: 9 points give 16.2 and so a height of 17.
    const int height = int(std::ceil(size * 1.8));
    GroupFlyGrid->SetDefaultRowHeight(height);
    // The bold titles need the room of the rows at least.
    QFont bold = font;
    bold.setBold(true);
    GroupFlyGrid->SetTitleRowHeight(std::max(height, QFontMetrics(bold).height() + 4));
    // By key: the user may have moved the columns.
    for (int c = 0; c < GroupFlyGrid->ColCount(); ++c) {
        rt::TTreeGridColumn& column = GroupFlyGrid->Column(c);
        column.TitleFont = bold;
        // Widths come from the table's factors and not from the present widths, so repeated font
        // changes do not add up. At 9 points Number gets 4 * 9 = 36 and Option 15 * 9 = 135.
        for (const TGroupColumn& built : kGroupColumns)
            if (column.Key == QLatin1String(built.key))
                column.Width = built.factor * size;
    }
    GroupFlyGrid->ColumnsChanged();
    // The widths above are the least: a column grows to its caption and its rows' texts.
    GroupFlyGrid->WidenColsToTexts();
}

void TKx2GroupEntryFrm::changeFontActionExecute() {
    QFont font = GroupFlyGrid->font();
    if (KX2FontDialog(font, this))
        SetGridFont(font);
}

void TKx2GroupEntryFrm::GroupGridDblClick(QPoint pos) {
    rt::TTreeGridNode* node = GroupFlyGrid->GetNodeAt(pos.x(), pos.y());
    if (!node)
        return;
    // Has to be tested before the key is read: the line is not among Rows, and a double click on
    // it means a new order.
    if (node == m_root->NewLine())
        return AddActionExecute();
    auto* row = static_cast<TGroupOrderInfo*>(node);
    // Set before the row is loaded, because LoadRowIntoEntry ends in SwitchPage, which builds the
    // window caption from this key.
    CurrentRowKey = row->tmpNum;
    LoadRowIntoEntry(*row);
}

void TKx2GroupEntryFrm::showNewOrderLine() {
    // The line's colour is the scheme's own text for its data colour.
    const QString colour =
        TUserConfigMgr::GetInstance().GetStrValue(OrderEntryShared::SchemeName(),
                                                  QStringLiteral("DataColor")).trimmed();
    m_root->SetNewLineText(QStringLiteral("<Color=%1>").arg(colour) +
                           MarketViewSupport::caption("New Order") + QStringLiteral(" >>>"));
    ShowRows();
}

QString TKx2GroupEntryFrm::MissingText(const TGroupOrderInfo& row) {
    // Gives the names of the missing fields joined by commas, such as "Symbol,Qty" for a row that
    // has only a side, and an empty text when nothing is missing. A price of zero is not counted
    // as missing.
    QStringList missing;
    if (row.symbol.isEmpty())
        missing << QStringLiteral("Symbol");
    if (row.orderType != 0 && row.orderType != 1)
        missing << QStringLiteral("Side");
    if (row.qty <= 0)
        missing << QStringLiteral("Qty");
    return missing.join(u',');
}

void TKx2GroupEntryFrm::rowHintMoved(QPoint pos) {
    rt::TTreeGridNode* node = GroupFlyGrid->GetNodeAt(pos.x(), pos.y());
    const QString k = node && node != m_root->NewLine()
                          ? static_cast<TGroupOrderInfo*>(node)->tmpNum
                          : QString();
    m_hintPos = pos;
    // While the mouse stays on one row, a running timer or a hint on show is left alone, and only
    // the position is brought up to date. Once the hint has timed out neither is active, so the
    // next movement starts a new wait.
    if (k == m_hintRowKey && (RowHintTimer->isActive() || RowHintWindow->isVisible()))
        return;
    // Clears m_hintRowKey as well, which is why the new key is stored after this call and not
    // before it.
    hideRowHint();
    m_hintRowKey = k;
    if (!k.isEmpty())
        RowHintTimer->start();
}

void TKx2GroupEntryFrm::showRowHint() {
    // The row is looked up again by its key and not kept as a pointer, because it may have been
    // deleted during the second the timer ran.
    const TGroupOrderInfo* row = Row(m_hintRowKey);
    if (!row || row->IsCompOrder)
        return;
    // A row can be incomplete with no field missing, when its enhanced stop could not be built.
    // The text is then empty and no hint is shown.
    const QString text = MissingText(*row);
    if (text.isEmpty())
        return;
    RowHintWindow->setFont(GroupFlyGrid->font());
    RowHintWindow->setText(text);
    RowHintWindow->adjustSize();
    RowHintWindow->move(GroupFlyGrid->viewport()->mapToGlobal(m_hintPos + QPoint(12, 16)));
    RowHintWindow->show();
    RowHintHideTimer->start();
}

void TKx2GroupEntryFrm::hideRowHint() {
    RowHintTimer->stop();
    RowHintHideTimer->stop();
    RowHintWindow->hide();
    m_hintRowKey.clear();
}

// --- helpers ---

QString TKx2GroupEntryFrm::key(const QStringList& keys, const QComboBox* box) const {
    // QStringList::value gives an empty string for an index out of range, so a list with no
    // selection (-1) yields an empty key, which matches none of the option names compared with it.
    return keys.value(box->currentIndex());
}

void TKx2GroupEntryFrm::selectKey(const QStringList& keys, QComboBox* box, const QString& k) {
    // A key that is not in the list gives -1, which is raised to 0, so an unknown or no longer
    // permitted choice falls back to the first entry.
    box->setCurrentIndex(std::max(0, int(keys.indexOf(k))));
}

QString TKx2GroupEntryFrm::key(const QStringList& keys, const rt::TRadioGroup* group) const {
    return keys.value(group->currentIndex());
}

void TKx2GroupEntryFrm::selectKey(const QStringList& keys, rt::TRadioGroup* group,
                                  const QString& k) {
    group->setCurrentIndex(std::max(0, int(keys.indexOf(k))));
}

int TKx2GroupEntryFrm::currentTab() const {
    return SelectionPageControl->currentIndex();
}

QString TKx2GroupEntryFrm::Symbol() const {
    return SymComboBox->currentText().trimmed();
}

void TKx2GroupEntryFrm::warn(const QString& text) {
    KX2MessageDlg(text, rt::mtWarning, rt::mbOK, 0);
}

void TKx2GroupEntryFrm::releaseSymbol() {
    // Lets go of everything tied to the present symbol: the data callback, the gate's watch and
    // the tick table handle. It may be called when no symbol is held, as the destructor and
    // SelectSymbol do.
    if (m_item)
        m_item->DeleteOnData(this, &TKx2GroupEntryFrm::symbolData);
    m_item = nullptr;
    m_symbolGate.Release();
    m_spreadHandle.reset();
}

// Once per symbol: its name, lot, largest quantity, bond fractions and tick table.
void TKx2GroupEntryFrm::symbolData(void* item) {
    // Data for a symbol that has been replaced in the meantime is ignored; otherwise its lot size
    // and name would be put beside the new symbol.
    if (item != m_item || !m_item)
        return;
    SymNamelbl->setText(OrderEntryShared::SymbolName(m_item, SymbolNameLanguage));
    QuantityEditM->SetLotSize(std::max(1, rt::StrToIntDef(m_item->getValue(24).trimmed(), 1)));
    applyMaxQuantity(m_item);
    const int denominator = OrderEntryShared::BondDenominator(
        m_item, OrderEntryShared::PreferenceInt("BondPriceDenominator", -1));
    for (TPriceEntryEdit* edit : {PriceEntryEditM, StopPriceEdit}) {
        // A denominator of 0 means plain decimal prices. The old denominator is left in place
        // then, as it has no use while the bond format is off.
        edit->Rules().isBondFormatPrice = denominator != 0;
        if (denominator != 0)
            edit->Rules().Denominator = denominator;
    }
    takeSpreadTable(m_item->getValue(73).trimmed());
    m_item->DeleteOnData(this, &TKx2GroupEntryFrm::symbolData);
    // The good-till filter needs the symbol's exchange and does nothing until the data has come. A
    // good-till type chosen before that moment takes effect here.
    ApplyGoodTillFilter();
}

void TKx2GroupEntryFrm::takeSpreadTable(const QString& tableId) {
    OrderEntryShared::TakeSpreadTable(tableId, PriceEntryEditM, StopPriceEdit, this, m_spreadHandle);
}

void TKx2GroupEntryFrm::SetSymbol(const QString& symbol) {
    // The lock refuses only a different symbol. Setting the same one again has to pass, because
    // ClearEntry and SetActiveState use it to fetch the data of a symbol that stays in the field.
    if (SymCheckBox->isChecked() && symbol != Symbol())
        return;
    const QString typed = symbol.trimmed();
    QString padded = OrderEntryShared::PadSymbol(typed);
    if (!padded.isEmpty())
        if (TConvertSymbolMgr* converter = TConvertSymbolMgr::SymbolMapCtrl())
            padded = converter->GetSymbol(padded);
    if (padded != SymComboBox->currentText())
        SymComboBox->setSymbol(padded);
    // An empty symbol or one holding a free-text separator counts as no symbol. The data is
    // released and the lot size goes back to 1, so that no rule of the previous symbol applies to
    // what is typed next.
    if (padded.isEmpty() || OrderEntryShared::HoldsFreeTextSeparator(padded)) {
        releaseSymbol();
        SymNamelbl->clear();
        PriceEntryEditM->Rules().Symbol.clear();
        StopPriceEdit->Rules().Symbol.clear();
        QuantityEditM->SetLotSize(1);
    } else {
        // The price rules get the symbol before SelectSymbol runs, since that may call symbolData
        // at once and set up the bond format and tick table for it.
        PriceEntryEditM->Rules().Symbol = padded;
        StopPriceEdit->Rules().Symbol = padded;
        SelectSymbol(padded);
    }
    // The filter receives the text as it was typed and not the padded and converted form that the
    // field shows.
    if (EntrySettings::preferenceOn(QStringLiteral("AutoFilterBySymbol")))
        TGlobalSelection::GetInstance().setValue(4002, typed);
}

void TKx2GroupEntryFrm::SelectSymbol(const QString& symbol) {
    if (symbol.isEmpty())
        return;
    // The previous symbol is dropped before the new one is looked up, so that at no time are two
    // items registered for callbacks on this frame.
    releaseSymbol();
    TsubMgr* manager = TsubMgr::last();
    m_item = manager ? manager->symbolOf(symbol) : nullptr;
    // A state other than 0 means that the data is already there and is used at once. Otherwise the
    // callback is registered, and symbolData takes it off again after its first run.
    if (m_item && m_item->state != 0)
        symbolData(m_item);
    else if (m_item)
        m_item->AddOnData(this, &TKx2GroupEntryFrm::symbolData);
    // The views that follow the entry's symbol take it once the market knows it; an unknown
    // one is said at the field.
    m_symbolGate.Watch(
        m_item, [symbol] { OrderEntryShared::AnnounceEntrySymbol(symbol); },
        [this] { SymNamelbl->setText(TEntrySymbolGate::UnknownSymbolText()); });
}

void TKx2GroupEntryFrm::SetAccount(const QString& account) {
    // A locked or empty account changes nothing. When one is set, m_lastAccount follows it, so
    // leaving the field later does not announce an account that came from elsewhere as if the user
    // had typed it.
    if (AcctCheckBox->isChecked() || account.isEmpty())
        return;
    AccountEdit->setText(account);
    AcctNameLbl->setText(OrderEntryShared::AccountDisplayName(account));
    m_lastAccount = account;
}

void TKx2GroupEntryFrm::SetPrice(double price) {
    // The price is also refused while the edit is disabled, which is the case when an enhanced
    // stop computes it or an algorithm tab is open. Code that must write it regardless, such as
    // LoadRowIntoEntry, sets the edit directly.
    if (PriceCheckBox->isChecked() || !PriceEntryEditM->isEnabled() ||
        key(OrderTypeKeys, GenerRadioGroup) == QLatin1String("AO"))
        return;
    PriceEntryEditM->SetValue(price);
}

void TKx2GroupEntryFrm::SetQuantity(double qty) {
    if (QtyCheckBox->isChecked() || !QuantityEditM->isEnabled())
        return;
    // Cuts the fraction off instead of rounding, so 1500.9 becomes 1500, and then applies the
    // shared bounds before the value is narrowed to int.
    QuantityEditM->SetValue(int(OrderEntryShared::ClampEditQuantity(std::trunc(qty))));
}

// --- option rules ---

void TKx2GroupEntryFrm::StopCheckBoxClick() {
    const bool on = StopCheckBox->isChecked();
    TypeComboBox->setEnabled(on);
    StopPriceEdit->setEnabled(on);
    StopLbl->setEnabled(on);
    if (on)
        return TypeComboBoxChange();
    // Turning the stop off also empties its fields and unticks the trailing box, so a later stop
    // does not start from values that were left behind.
    TolerQtyEdit->setEnabled(false);
    TrailStopCheckBox->setEnabled(false);
    TrailStopCheckBox->setChecked(false);
    StepPriceEdit->setEnabled(false);
    StopPriceEdit->SetValue(0);
    TolerQtyEdit->SetValue(0);
    StepPriceEdit->SetValue(0);
    // An enhanced stop may have taken the price field away, so it is given back here. An auction
    // order keeps it disabled, and a locked price stays closed through its box.
    if (key(OrderTypeKeys, GenerRadioGroup) != QLatin1String("AO")) {
        PriceCheckBox->setEnabled(true);
        PriceEntryEditM->setEnabled(!PriceCheckBox->isChecked());
    }
}

void TKx2GroupEntryFrm::showEnhancedStopFields(bool on) {
    for (QWidget* w : {static_cast<QWidget*>(TolerLbl), static_cast<QWidget*>(TolerQtyEdit),
                       static_cast<QWidget*>(TrailStopCheckBox), static_cast<QWidget*>(StepLbl),
                       static_cast<QWidget*>(StepPriceEdit)})
        w->setVisible(on);
}

void TKx2GroupEntryFrm::ApplyGoodTillFilter() {
    // The filter waits for the symbol's data because the rule for stops depends on the exchange.
    // symbolData runs it again once the data is there.
    if (!GTDOrderFilterOption || !m_item || m_item->state == 0)
        return;
    // Remembered by key and not by index, because removing or inserting the enhanced stop shifts
    // the entries after it.
    const QString stopType = key(StopTypeKeys, TypeComboBox);
    const QString enhanced = QStringLiteral("EnhancedStop");
    const bool hadEnhanced = !StopTypeKeys.isEmpty() && StopTypeKeys.first() == enhanced;
    {
        // Changing the list would otherwise run TypeComboBoxChange while the stop box is ticked,
        // and that replaces a typed stop price with the limit price.
        const QSignalBlocker quiet(TypeComboBox);
        if (GTTypeComboBox->currentIndex() > 0) {
            // A good-till order stays a plain limit order; a stop only on the Hong Kong
            // exchanges, and never an enhanced one.
            GenerRadioGroup->setCurrentIndex(0);
            GenerRadioGroup->setEnabled(false);
            // Unticked as well as disabled, because writeOptions looks at the ticks and not at
            // whether the boxes are enabled; a box that was merely disabled would still be sent.
            for (QCheckBox* box : {ManuCheckBox, TrailStopCheckBox, ActOrderCheckBox}) {
                box->setChecked(false);
                box->setEnabled(false);
            }
            const QString exchange = m_item->getValue(20).trimmed();
            if (exchange != QLatin1String("SEHK") && exchange != QLatin1String("HKFE")) {
                // setChecked does not fire clicked, so StopCheckBoxClick is called by hand to
                // empty and disable the stop fields. In the change dialog the stop box is not
                // enabled again further down, since LoadOrderForChange disabled it on purpose.
                if (StopCheckBox->isChecked()) {
                    StopCheckBox->setChecked(false);
                    StopCheckBoxClick();
                }
                StopCheckBox->setEnabled(false);
            } else if (!InChangeDialog) {
                StopCheckBox->setEnabled(true);
            }
            // The enhanced stop leaves both lists together, so that keys and captions stay in
            // step. The other branch puts it back at index 0 if the user is entitled to it and it
            // is not there.
            if (hadEnhanced) {
                StopTypeKeys.removeFirst();
                TypeComboBox->removeItem(0);
            }
            showEnhancedStopFields(false);
        } else if (!InChangeDialog) {
            GenerRadioGroup->setEnabled(true);
            for (QCheckBox* box : {ManuCheckBox, TrailStopCheckBox, ActOrderCheckBox, StopCheckBox})
                box->setEnabled(true);
            if (!hadEnhanced && grEntitled("OEEnhancedStop")) {
                StopTypeKeys.prepend(enhanced);
                TypeComboBox->insertItem(0, QStringLiteral("Enhanced Stop"));
                showEnhancedStopFields(true);
            }
        }
        // Finds the earlier type at its new place: with all five types present UpTrigger is at
        // index 3, and after the enhanced stop has gone it is at 2. If the earlier type was the
        // one removed, the first remaining type is taken.
        TypeComboBox->setCurrentIndex(std::max(0, int(StopTypeKeys.indexOf(stopType))));
    }
    // The enabling follows the stop type now chosen; the prices typed stay.
    applyStopAndTypeRules();
}

// Auction takes the price away; any other type gives it back, unless an enhanced stop
// computes it.
void TKx2GroupEntryFrm::orderTypeChosen() {
    if (key(OrderTypeKeys, GenerRadioGroup) == QLatin1String("AO")) {
        PriceEntryEditM->SetValue(0);
        // The lock is unticked before the edit is disabled, because unticking runs the handler
        // that enables the edit. In the reverse order the price would be open for an auction
        // order.
        PriceCheckBox->setChecked(false);
        PriceCheckBox->setEnabled(false);
        PriceEntryEditM->setEnabled(false);
    } else if (!(StopCheckBox->isChecked() &&
                 key(StopTypeKeys, TypeComboBox) == QLatin1String("EnhancedStop"))) {
        PriceCheckBox->setEnabled(true);
        PriceEntryEditM->setEnabled(!PriceCheckBox->isChecked());
    }
}

void TKx2GroupEntryFrm::TypeComboBoxChange() {
    const bool enhanced = key(StopTypeKeys, TypeComboBox) == QLatin1String("EnhancedStop");
    TolerQtyEdit->setEnabled(enhanced);
    TrailStopCheckBox->setEnabled(enhanced);
    if (enhanced) {
        // The limit price is computed for this type, so its lock is lifted first and the edit
        // disabled last, for the same reason as in orderTypeChosen.
        PriceCheckBox->setChecked(false);
        PriceCheckBox->setEnabled(false);
        PriceEntryEditM->setEnabled(false);
    } else {
        StepPriceEdit->setEnabled(false);
        TrailStopCheckBox->setChecked(false);
        TolerQtyEdit->SetValue(0);
        if (key(OrderTypeKeys, GenerRadioGroup) != QLatin1String("AO")) {
            PriceCheckBox->setEnabled(true);
            PriceEntryEditM->setEnabled(!PriceCheckBox->isChecked());
        }
    }
    // The stop starts at the present limit price, whatever it held before. Callers that bring a
    // stop price of their own, LoadRowIntoEntry and copyIn, therefore write it after this call.
    StopPriceEdit->SetValue(PriceEntryEditM->GetValueWithoutWarn());
}

void TKx2GroupEntryFrm::CalcLimitByStop() {
    if (!StopCheckBox->isChecked() ||
        key(StopTypeKeys, TypeComboBox) != QLatin1String("EnhancedStop"))
        return;
    const bool buy = sbtnBuy->isChecked(), sell = sbtnSell->isChecked();
    if (!buy && !sell)
        return;
    // The limit lies on the far side of the stop, seen from the side chosen. With a stop of 10.00,
    // a tolerance of 5 and ticks of 0.01, a buy gets 10.05 and a sell 9.95.
    const double stop = StopPriceEdit->GetValueWithoutWarn();
    const int ticks = TolerQtyEdit->Value();
    // The tolerance counts ticks of the stop's table; without a table one tick is one unit.
    std::optional<double> limit;
    if (const TSpreadTable* table = StopPriceEdit->Spread(); table && table->BandCount > 0)
        limit = table->CalcNextPrice(buy ? ticks : -ticks, stop);
    // Reads as the table's price if there is one, and otherwise stop plus or minus the tolerance
    // in whole units: 10 with a tolerance of 5 becomes 15 for a buy and 5 for a sell.
    PriceEntryEditM->SetValue(limit ? *limit : buy ? stop + ticks : stop - ticks);
}

void TKx2GroupEntryFrm::OptionPageChanged() {
    // Under this setting an order takes its options from one tab only, so each change of tab
    // empties them all. That is why LoadRowIntoEntry and copyIn choose the tab before they fill in
    // its fields.
    if (SingleOrderEntry)
        ClearOptions();
    const int tab = currentTab();
    const bool algo = tab == 3 || tab == 4;
    // Orders from the two algorithm tabs cannot be stored as rows: a row's command comes from
    // writeOptions, which does not write the algorithm part. The buttons that store the entry are
    // therefore shut on these tabs, and in the change dialog on all of them.
    Btn_NextOrder->setEnabled(!algo && !InChangeDialog);
    Btn_PreOrder->setEnabled(!algo && !InChangeDialog);
    GroupBtn->setEnabled(!algo && !InChangeDialog);
    if (algo) {
        ClearOptions();
        // ClearOptions has just left the strategy list without a selection. Opening the Algo tab
        // picks its first entry and puts the preset level back, so the tab can be submitted as it
        // stands.
        if (tab == 3) {
            cbstragegy->setCurrentIndex(0);
            SetAggressiveLevel(AggressiveLevel);
        }
        PriceEntryEditM->SetValue(0);
        PriceEntryEditM->setEnabled(false);
        PriceCheckBox->setEnabled(false);
    } else {
        // Leaving an algorithm tab opens the price again, subject to its lock, and the rules that
        // follow close it once more if an auction type or an enhanced stop requires it.
        PriceCheckBox->setEnabled(true);
        PriceEntryEditM->setEnabled(!PriceCheckBox->isChecked());
        applyStopAndTypeRules();
    }
}

// The price lock and the stop fields as the stop box, the stop type and the order type leave
// them; the values typed stay as they are.
void TKx2GroupEntryFrm::applyStopAndTypeRules() {
    const bool stop = StopCheckBox->isChecked();
    // The stop box has to be ticked as well, because the list keeps its selected type while the
    // box is off, and that alone must not disable the price.
    const bool enhanced = stop && key(StopTypeKeys, TypeComboBox) == QLatin1String("EnhancedStop");
    TypeComboBox->setEnabled(stop);
    StopPriceEdit->setEnabled(stop);
    TolerQtyEdit->setEnabled(enhanced);
    TrailStopCheckBox->setEnabled(enhanced);
    StepPriceEdit->setEnabled(enhanced && TrailStopCheckBox->isChecked());
    if (key(OrderTypeKeys, GenerRadioGroup) == QLatin1String("AO")) {
        PriceCheckBox->setChecked(false);
        PriceCheckBox->setEnabled(false);
        PriceEntryEditM->setEnabled(false);
    } else if (enhanced) {
        PriceCheckBox->setChecked(false);
        PriceCheckBox->setEnabled(false);
        PriceEntryEditM->setEnabled(false);
    } else {
        PriceCheckBox->setEnabled(true);
        PriceEntryEditM->setEnabled(!PriceCheckBox->isChecked());
    }
}

// --- single order ---

void TKx2GroupEntryFrm::sbtnBuyClick() {
    sbtnBuy->setChecked(true);
    sbtnSell->setChecked(false);
    if (SubmitBtn->isVisible() && SubmitBtn->isEnabled())
        SubmitBtn->setFocus();
    // The side decides whether the tolerance is added or taken away, so a computed limit has to
    // follow a change of side.
    CalcLimitByStop();
}

void TKx2GroupEntryFrm::sbtnSellClick() {
    // Both buttons are down for a moment, and sideColour then answers with the buy colour.
    // Releasing Buy fires its own toggle, which paints the sell colour.
    sbtnSell->setChecked(true);
    sbtnBuy->setChecked(false);
    if (SubmitBtn->isVisible() && SubmitBtn->isEnabled())
        SubmitBtn->setFocus();
    CalcLimitByStop();
}

bool TKx2GroupEntryFrm::CheckAccountAndSymbol(bool showMessages) {
    if (!AccountEdit->ValidateAccountId()) {
        if (showMessages)
            warn(QStringLiteral("Account not specified"));
        return false;
    }
    if (Symbol().isEmpty() || OrderEntryShared::HoldsFreeTextSeparator(Symbol())) {
        if (showMessages)
            warn(QStringLiteral("Please specify symbol of security"));
        return false;
    }
    return true;
}

bool TKx2GroupEntryFrm::CheckSchedule(bool showMessages) {
    // A conflict needs both boxes ticked and an activation after today; an order activated today
    // passes with any good-till type.
    if (!GTCheckBox->isChecked() || !ActOrderCheckBox->isChecked() ||
        !(ActYearPicker->date() > today()))
        return true;
    const QString k = key(GoodTillKeys, GTTypeComboBox);
    // EOT ends today and so cannot go with a later activation. GTW and GTD fail only if the
    // activation is after their last day: activating in two days fails with a date of tomorrow and
    // passes with a date in two days. GTC has no last day and passes.
    const bool fails = k == QLatin1String("EOT") ||
                       ((k == QLatin1String("GTW") || k == QLatin1String("GTD")) &&
                        ActYearPicker->date() > GTPicker->date());
    if (fails && showMessages)
        warn(QStringLiteral("%1 Should be late than Active Day.").arg(GTTypeComboBox->currentText()));
    return !fails;
}

void TKx2GroupEntryFrm::SubmitBtnClick() {
    if (!sbtnBuy->isChecked() && !sbtnSell->isChecked()) {
        warn(QStringLiteral("Please click buy/sell button first!!"));
        return;
    }
    SubmitSingleOrder();
    FocusEntry();
}

void TKx2GroupEntryFrm::FocusEntry() {
    if (InChangeDialog)
        return;
    const auto able = [](QWidget* w) {
        return w->isVisible() && w->isEnabled() && w->focusPolicy() != Qt::NoFocus;
    };
    // The order is the numbering of the preference: 1 is the account, 2 the symbol, 3 the price
    // and 4 the quantity. It is also the order in which the first free field is looked for when
    // the choice is 0.
    const std::pair<QWidget*, QCheckBox*> fields[] = {{AccountEdit, AcctCheckBox},
                                                      {SymComboBox, SymCheckBox},
                                                      {PriceEntryEditM, PriceCheckBox},
                                                      {QuantityEditM, QtyCheckBox}};
    int choice = OrderEntryShared::PreferenceInt("OrderEntryFocus", 0);
    if (choice < 0 || choice > 5)
        choice = 0;
    // With 0 the search passes over locked or unusable fields and ends at Submit. With 1 to 4 just
    // the one field is tried, and if it is locked the focus stays where it is; 5 means Submit, and
    // values outside 0 to 5 were turned into 0 above.
    if (choice == 0) {
        for (const auto& [field, lock] : fields)
            if (!lock->isChecked() && able(field)) {
                field->setFocus();
                return;
            }
        if (able(SubmitBtn))
            SubmitBtn->setFocus();
    } else if (choice <= 4) {
        const auto& [field, lock] = fields[choice - 1];
        if (!lock->isChecked() && able(field))
            field->setFocus();
    } else if (able(SubmitBtn)) {
        SubmitBtn->setFocus();
    }
}

void TKx2GroupEntryFrm::SetTimeToSendEnabled(bool on) {
    TimeToSendEnabled = on;
    // Hiding has an effect on the order too: writeOptions leaves out the activation when this box
    // is hidden, and leaves out the date when only the date picker is.
    ActOrderCheckBox->setVisible(on);
    ActYearPicker->setVisible(on && !TimeOrderNoDate);
    ActTimePicker->setVisible(on);
}

void TKx2GroupEntryFrm::PlaceActivationTime(bool besideDate) {
    auto* grid = qobject_cast<QGridLayout*>(ScheduleTabSheet->layout());
    if (!grid)
        return;
    // The time picker is taken out of its old cell before it gets a new one, so that the layout
    // holds it once.
    grid->removeWidget(ActTimePicker);
    grid->addWidget(ActTimePicker, 1, besideDate ? 1 : 0);
    // The date's visibility decides whether it is sent, so placing the time in the date's column
    // also makes the order carry a time alone.
    ActYearPicker->setVisible(besideDate);
}

void TKx2GroupEntryFrm::fillGoodTillList() {
    const QSignalBlocker quiet(GTTypeComboBox);
    // EOT is always the first entry, so an index above 0 means a real good-till type;
    // ApplyGoodTillFilter relies on that. The signals are blocked above because clearing and
    // refilling changes the index several times.
    GoodTillKeys = {QStringLiteral("EOT")};
    GTTypeComboBox->clear();
    GTTypeComboBox->addItem(rt::moduleText(QStringLiteral("End of Today")));
    for (auto [k, c, allowed] : {std::tuple{"GTW", "End of Week (GTW)", AllowGTW},
                                 {"GTD", "End of SpecDate (GTD)", AllowGTD},
                                 {"GTC", "User Cancel (GTC)", AllowGTC}})
        if (allowed) {
            GoodTillKeys << QString::fromLatin1(k);
            GTTypeComboBox->addItem(rt::moduleText(QString::fromLatin1(c)));
        }
}

void TKx2GroupEntryFrm::SetGoodTillEnabled(bool on) {
    GoodTillEnabled = on;
    if (on) {
        fillGoodTillList();
        GTTypeComboBox->setCurrentIndex(0);
    }
    for (QWidget* w : {static_cast<QWidget*>(GTCheckBox), static_cast<QWidget*>(GTTypeComboBox),
                       static_cast<QWidget*>(GTPicker)})
        w->setVisible(on);
}

void TKx2GroupEntryFrm::SetOptionTabVisible(QWidget* sheet, int index, bool visible) {
    // The sheet and the number have to belong together. If they do not, nothing is done, which
    // prevents a wrong number from hiding some other tab.
    if (SelectionPageControl->widget(index) != sheet)
        return;
    // The sheet is disabled as well as hidden, because writeOptions and BuildOrder ask the Stop,
    // Algo and TWAP sheets whether they are enabled before they use what is on them.
    sheet->setEnabled(visible);
    SelectionPageControl->setTabVisible(index, visible);
    SelectionPageControl->setTabEnabled(index, visible);
    SelectionPageControl->setCurrentIndex(0);
}

bool TKx2GroupEntryFrm::SubmitSingleOrder() {
    if (EntryRefusal::StopIfHeld(this))
        return false;
    AccountEdit->SaveAccountId();
    if (!CheckAccountAndSymbol(true) || !CheckSchedule(true))
        return false;
    if (OnBeforeSubmit)
        OnBeforeSubmit(this);
    // Equal times are refused too, since a TWAP needs a span to spread the order over. The check
    // comes before the order is built, so nothing has been handed on yet.
    if (currentTab() == 4 && StartTimePickerTWAP->time() >= EndTimePickerTWAP->time()) {
        KX2MessageDlg(QStringLiteral("End time must be greater than start time!"),
                      rt::mtInformation, rt::mbOK, 0);
        return false;
    }
    if (currentTab() == 3 && cbstragegy->currentIndex() < 0) {
        warn(QStringLiteral("Please choose a strategy."));
        return false;
    }
    TzubOrder order;
    // BuildOrder fails only when an enhanced stop finds no reference price, which is why the
    // message can name that cause.
    if (!BuildOrder(order)) {
        warn(QStringLiteral("No last price for the enhanced stop, please check!"));
        return false;
    }
    TOrderActionControl* service = TOrderActionControl::GetInstance();
    // The change dialog runs the service's own check of the distance between stop and limit in
    // place of the OnCheckOrder callback. Without a service, or without a callback, the order goes
    // on.
    if (InChangeDialog) {
        if (service && !service->CheckStopLimitDistance(this, &order))
            return false;
    } else if (OnCheckOrder && !OnCheckOrder(this, &order)) {
        return false;
    }
    if (!InChangeDialog && ActOrderCheckBox->isChecked() && m_item) {
        const QString exchange = m_item->getValue(20), sub = m_item->getValue(75);
        const TMarketStatusControl& status = TMarketStatusControl::GetInstance();
        // A symbol that names a sub-market is judged by the state of that sub-market and any other
        // by the state of its exchange. The question is put only for an order with the activation
        // box ticked, and an answer other than Yes stops it.
        const int state = sub.isEmpty() ? status.GetMarketStatus(exchange)
                                        : status.GetSubMarketStatus(exchange, sub);
        if (state == 2 && KX2MessageDlg(MarketViewSupport::caption("Market is closed, continue?"),
                                        rt::mtConfirmation, rt::mbYesNo, 0) != rt::mrYes)
            return false;
    }
    const bool accepted = OnPlaceOrder && OnPlaceOrder(this, &order);
    // With ClearOrd alone the ticket clears even if the order was refused here, but not in the
    // change dialog; with EnhanceClear as well it clears only on acceptance. The checks above
    // return earlier, so an entry they refuse stays for correction.
    if (ClearAfterSubmit && ((!ClearOnSuccessOnly && !InChangeDialog) ||
                             (ClearOnSuccessOnly && accepted)))
        ClearBtnClick();
    return accepted;
}

// Turns the option controls into the two flag words, the stop price and the command, expiry and
// good-till texts. Apart from OddLot it only adds bits, so the caller must start from cleared
// words. It returns false only if an enhanced stop has no reference price, and the schedule and
// good-till parts are then not written.
bool TKx2GroupEntryFrm::writeOptions(int& f40i, int& f489i, double& price1, QString& algo,
                                     QString& expiry, QString& gtcInfo, double price, double qty) {
    quint32 f40 = quint32(f40i), f489 = quint32(f489i);
    const QString type = key(OrderTypeKeys, GenerRadioGroup);
    // Auction, FAK and FOK are bits that are simply added. OddLot is a value in the field under
    // KindMask, so that field is cleared and set to 3; copyIn recognises it by comparing the whole
    // field. Normal adds nothing.
    if (type == QLatin1String("AO"))
        f40 |= OrderFlags::Auction;
    else if (type == QLatin1String("FAK"))
        f40 |= OrderFlags::FAK;
    else if (type == QLatin1String("FOK"))
        f40 |= OrderFlags::FOK;
    else if (type == QLatin1String("OddLot"))
        f40 = (f40 & ~OrderFlags::KindMask) | 3u;
    if (ManuCheckBox->isChecked())
        f40 |= OrderFlags::Manual;
    // The sheet is disabled when the user may enter no stops, so a tick left on it has no effect.
    if (StopCheckBox->isChecked() && StopTabSheet->isEnabled()) {
        const QString stopType = key(StopTypeKeys, TypeComboBox);
        const double stop = StopPriceEdit->GetValueWithoutWarn();
        if (stopType == QLatin1String("EnhancedStop")) {
            f489 |= OrderFlags::ConditionText;
            // The trigger's direction needs a reference: the last price, before the first
            // trade the previous close; without either the stop is not built.
            double last = 0;
            for (int attr : {3, 31})
                if (m_item && !(last > 0))
                    rt::TryStrToFloat(m_item->getValue(attr).trimmed(), last);
            if (!(last > 0)) {
                f40i = int(f40);
                f489i = int(f489);
                return false;
            }
            // A step of 0 stands for a stop that does not trail. The step edit may still hold a
            // number, so it is read only while the trailing box is ticked.
            const double step = TrailStopCheckBox->isChecked() ? StepPriceEdit->GetValueWithoutWarn() : 0;
            algo = OrderCondition::StopText(stop, last, TolerQtyEdit->Value(), step);
        } else {
            // The plain types share StopLimit and differ in the direction bits: StopLoss has none,
            // while UpTrigger and DownTrigger have one each. AutoTrigger works out the direction
            // from the stop and the reference price, and the mask lets only these two bits
            // through, so such an order later copies as up or down.
            f40 |= OrderFlags::StopLimit;
            price1 = stop;
            if (stopType == QLatin1String("UpTrigger"))
                f40 |= OrderFlags::StopUp;
            else if (stopType == QLatin1String("DownTrigger"))
                f40 |= OrderFlags::StopDown;
            else if (stopType == QLatin1String("AutoTrigger"))
                f40 |= quint32(OrderEntryShared::StopDirectionFlags(
                           stop, OrderEntryShared::StopReferenceText(m_item))) &
                       (OrderFlags::StopUp | OrderFlags::StopDown);
        }
    }
    if (ActOrderCheckBox->isChecked() && !ActOrderCheckBox->isHidden()) {
        f489 |= OrderFlags::ConditionText;
        QDate day = ActYearPicker->date();
        // The ticket may have stood open past midnight, so a date that now lies before today is
        // sent as today.
        if (day <= today())
            day = today();
        // After a stop the four characters of "TTS:" are cut off and only the items are appended:
        // "STOP:..." with "TTS:ACTTIME=093000" becomes "STOP:...,ACTTIME=093000". copyIn looks for
        // the activation items inside the stop part for this reason.
        const QString tts = OrderCondition::TimeToSendText(
            ActYearPicker->isHidden() ? QString() : day.toString(QStringLiteral("yyyyMMdd")),
            ActTimePicker->time().toString(QStringLiteral("HHmmss")));
        // A stop takes the activation items into its own section.
        algo = algo.isEmpty() ? tts : algo + u',' + tts.mid(4);
    }
    if (GTCheckBox->isChecked()) {
        const QString k = key(GoodTillKeys, GTTypeComboBox);
        if (k != QLatin1String("EOT")) {
            // EOT writes nothing at all. GTD and GTW carry an expiry date, and GTC sets the flag
            // but leaves the date empty, which is how copyIn recognises it.
            f40 |= OrderFlags::GoodTill;
            gtcInfo = OrderEntryShared::GoodTillList(today(), price, qty);
            if (k == QLatin1String("GTD")) {
                QDate day = GTPicker->date();
                expiry = OrderEntryShared::GoodTillDateText(day <= today() ? today() : day);
            } else if (k == QLatin1String("GTW")) {
                expiry = OrderEntryShared::GoodTillDateText(OrderEntryShared::ComingFriday(today()));
            }
        }
    }
    f40i = int(f40);
    f489i = int(f489);
    return true;
}

bool TKx2GroupEntryFrm::BuildOrder(TzubOrder& order) {
    // An enhanced stop's limit may be out of date if the stop price was set by code, so it is
    // worked out again before the price is read from the edit below.
    CalcLimitByStop();
    const TUserProfile* profile = TUserProfile::GetInstance();
    order.user = profile ? profile->UserID : QString();
    order.symbol = Symbol();
    // The exchange comes from the static data first and from the ticket's own symbol item if that
    // gives nothing. It stays empty when neither knows it.
    if (TsubMgr* manager = TsubMgr::last())
        if (TsubItem* statics = manager->SymbolOfStatic(order.symbol, true))
            order.exchange = statics->getValue(20).trimmed();
    if (order.exchange.isEmpty() && m_item)
        order.exchange = m_item->getValue(20).trimmed();
    order.account = AccountEdit->text().trimmed();
    order.price = PriceEntryEditM->GetValueWithoutWarn();
    order.qty = QuantityEditM->Value();
    order.side = sbtnBuy->isChecked() ? 0 : sbtnSell->isChecked() ? 1 : -1;
    order.setSysRefName(QStringLiteral("Original"));
    order.setSysRefValue(QStringLiteral("GroupForm"));
    order.extraAttrs << QStringLiteral("Original=GroupForm");
    double price1 = 0;
    QString algo, expiry, gtcInfo;
    // Price and quantity must already be in the order, because the good-till information is made
    // from them.
    if (!writeOptions(order.instruction, order.flags1, price1, algo, expiry, gtcInfo,
                      order.price, order.qty))
        return false;
    order.price1 = price1;
    order.setExpiryDate(expiry);
    if (!gtcInfo.isEmpty())
        order.gtcOriginal = rt::splitCommaText(gtcInfo);
    const auto hhmmss = [](const QTimeEdit* t) { return t->time().toString(QStringLiteral("HHmmss")); };
    // An algorithm command replaces the text that writeOptions made and is not added to it.
    // Outside the change dialog, opening one of these tabs has already cleared the stop and
    // schedule options.
    if (currentTab() == 3 && AlgoTabSheet->isEnabled()) {
        order.flags1 |= int(kGroupAlgo);
        // The list counts from 0 and the command from 1, so index 2 gives AGGR=3. With no level
        // selected the index is -1, which is raised to 0 and gives AGGR=1.
        algo = QStringLiteral("VWAP:AGGR=%1,ACTTIME=%2,ENDTIME=%3")
                   .arg(std::max(0, cbglv->currentIndex()) + 1)
                   .arg(hhmmss(StartTimePicker), hhmmss(EndTimePicker));
    } else if (currentTab() == 4 && TWAPTabSheet->isEnabled()) {
        order.price = 0;
        order.flags1 |= int(kGroupAlgo);
        // The end time's name is written with mixed case here. copyIn changes item names to upper
        // case before it looks them up, so it finds it as ENDTIME.
        algo = QStringLiteral("TWAP:ACTTIME=%1,ENDTime=%2,").arg(hhmmss(StartTimePickerTWAP),
                                                                hhmmss(EndTimePickerTWAP));
        // TYPE says how the order is divided: 1 is followed by a number of slices in COUNTER, 0 by
        // a time in INTERVAL. Only the value of the chosen kind is sent.
        algo += rbSlices->isChecked() ? QStringLiteral("TYPE=1,COUNTER=%1").arg(seSlices->value())
                                      : QStringLiteral("TYPE=0,INTERVAL=%1").arg(seTimeInteval->value());
    }
    order.setAlgoCommand(algo);
    if (grEntitled("AddOrderSmartQtyChg"))
        order.flags4 |= int(OrderFlags::SmartQtyChange);
    return true;
}

void TKx2GroupEntryFrm::ClearBtnClick() {
    sbtnBuy->setChecked(false);
    sbtnSell->setChecked(false);
    ClearEntry();
    // Back to the General tab: a cleared ticket never sends an algorithm left on its tab.
    if (!InChangeDialog && SelectionPageControl->currentIndex() != 0) {
        SelectionPageControl->setCurrentIndex(0);
        OptionPageChanged();
    }
    FocusEntry();
}

void TKx2GroupEntryFrm::ClearEntry() {
    paintColour(NeutralColor);
    // Each lock keeps its field. A symbol that is not locked is released together with its
    // callback, and the lot size returns to 1.
    if (!SymCheckBox->isChecked()) {
        SymComboBox->setSymbol(QString());
        SymNamelbl->clear();
        releaseSymbol();
        QuantityEditM->SetLotSize(1);
    }
    if (!PriceCheckBox->isChecked())
        PriceEntryEditM->SetValue(0);
    if (!QtyCheckBox->isChecked())
        QuantityEditM->SetValue(0);
    // A fixed account stays although its lock box is not ticked. Emptying m_lastAccount matters
    // too: without it, typing the same account again would count as unchanged and would not be
    // announced.
    if (!AcctCheckBox->isChecked() && !AccountFixed) {
        AccountEdit->clear();
        AcctNameLbl->clear();
        m_lastAccount.clear();
    }
    sbtnBuy->setChecked(false);
    sbtnSell->setChecked(false);
    // A kept symbol takes its data again.
    if (!Symbol().isEmpty())
        SetSymbol(Symbol());
    ClearOptions();
}

void TKx2GroupEntryFrm::ClearOptions() {
    ManuCheckBox->setChecked(false);
    // The order type is left alone while the group is disabled, as it is in the change dialog,
    // where it shows the type of the placed order.
    if (GenerRadioGroup->isEnabled())
        GenerRadioGroup->setCurrentIndex(0);
    ActOrderCheckBox->setChecked(false);
    ActYearPicker->setDate(today());
    ActTimePicker->setTime(rt::Clock::exchangeNow().time());
    ActYearPicker->setEnabled(false);
    ActTimePicker->setEnabled(false);
    GTCheckBox->setChecked(false);
    GTTypeComboBox->setCurrentIndex(0);
    GTTypeComboBox->setEnabled(false);
    GTPicker->setDate(today());
    GTPicker->setEnabled(false);
    // Unticked before the stop type is reset further down. With the box still on, the new index
    // would run TypeComboBoxChange and fill the stop price from the limit price again.
    StopCheckBox->setChecked(false);
    TypeComboBox->setEnabled(false);
    StopPriceEdit->setEnabled(false);
    StopPriceEdit->SetValue(0);
    TolerQtyEdit->SetValue(0);
    TolerQtyEdit->setEnabled(false);
    StepPriceEdit->SetValue(0);
    StepPriceEdit->setEnabled(false);
    TrailStopCheckBox->setChecked(false);
    TrailStopCheckBox->setEnabled(false);
    TypeComboBox->setCurrentIndex(TypeComboBox->count() ? 0 : -1);
    // No strategy and no level are selected after clearing. OptionPageChanged selects them when
    // the Algo tab is opened, and SubmitSingleOrder refuses a missing strategy on that tab.
    cbstragegy->setCurrentIndex(-1);
    cbglv->setCurrentIndex(-1);
    const QTime now = rt::Clock::exchangeNow().time();
    for (QTimeEdit* t : {StartTimePicker, EndTimePicker, StartTimePickerTWAP, EndTimePickerTWAP})
        t->setTime(now);
    rbTimeInteval->setChecked(true);
    seTimeInteval->setValue(1);
    seSlices->setValue(1);
}

void TKx2GroupEntryFrm::ResetEntry() {
    MainPageCtrl->setCurrentIndex(0);
    paintColour(NeutralColor);
    // Unlike ClearEntry, this takes the locks off and empties the fields they kept. The account's
    // text is not touched, so the next order of a strategy starts with the same account.
    for (QCheckBox* b : {SymCheckBox, PriceCheckBox, QtyCheckBox, AcctCheckBox})
        b->setChecked(false);
    SymComboBox->setSymbol(QString());
    SymNamelbl->clear();
    releaseSymbol();
    PriceEntryEditM->SetValue(0);
    QuantityEditM->SetValue(0);
    sbtnBuy->setChecked(false);
    sbtnSell->setChecked(false);
    ClearOptions();
    SelectionPageControl->setCurrentIndex(0);
    OptionPageChanged();
    if (SymComboBox->isEnabled() && OrderEntryShared::Shown(SymComboBox))
        SymComboBox->setFocus();
}

// --- rows ---

QString TKx2GroupEntryFrm::nextKey() {
    // Keys only count upwards, so a deleted row's number is not given out again until
    // ClearStrategy starts over. takeRows raises the counter past the numbers it reads.
    ++LastRowNumber;
    return QString::number(LastRowNumber);
}

TGroupOrderInfo* TKx2GroupEntryFrm::Row(const QString& k) const {
    for (const auto& row : Rows)
        if (row->tmpNum == k)
            return row.get();
    return nullptr;
}

TGroupOrderInfo* TKx2GroupEntryFrm::selectedRow() const {
    auto* node = static_cast<TGroupOrderInfo*>(GroupFlyGrid->Selected());
    return node && node != m_root->NewLine() ? node : nullptr;
}

void TKx2GroupEntryFrm::ShowRows() {
    // The grid shows texts stored in the rows, so they are made afresh before it is told of the
    // change. Each change to Rows or to a row's values has to end here.
    for (const auto& row : Rows) {
        row->PriceText = PriceCellText(*row);
        row->OptionText = OptionCellText(*row);
    }
    GroupFlyGrid->NodesChanged();
    GroupFlyGrid->WidenColsToTexts();
}

QString TKx2GroupEntryFrm::PriceCellText(const TGroupOrderInfo& row) const {
    // Up to six decimals, unless the setting asks for two or fewer or the price has more than
    // three: then the setting's own precision.
    QString digits = QString::number(std::fabs(row.price), 'f', 10);
    // Ten decimals are written and the trailing zeros cut: 10.5 leaves "10.5" with one decimal,
    // and 10 leaves "10." with 3 - 2 - 1 = 0. With a default of 4, a price of 10.5 is then
    // formatted with precision 6 and 1.2345, which has four decimals, with 4.
    while (digits.endsWith(u'0'))
        digits.chop(1);
    const int decimals = int(digits.size() - digits.indexOf(u'.') - 1);
    const int precision = DefaultPrecision <= 2 || decimals > 3 ? DefaultPrecision : 6;
    return TFormatter::GetInstance()
        .FormatSymbolPrice(row.symbol, precision, row.price, true,
                           OrderEntryShared::PreferenceInt("BondPriceDenominator", -1), true)
        .trimmed();
}

QString TKx2GroupEntryFrm::OptionCellText(const TGroupOrderInfo& row) {
    // The text comes from a real order made the way SendStrategy makes it, so the column shows
    // what would be sent, including the loss of flags that the row masks remove.
    TzubOrder order;
    RowToOrder(row, order);
    return order.GetRemark();
}

QString TKx2GroupEntryFrm::StrategyType() const {
    return key(StrategyTypeKeys, GroupTypeComboBox);
}

void TKx2GroupEntryFrm::SelectStrategyType(const QString& k) {
    // A key that is not known leaves the present type standing, whereas selectKey alone would fall
    // back to the first one.
    if (StrategyTypeKeys.contains(k))
        selectKey(StrategyTypeKeys, GroupTypeComboBox, k);
}

void TKx2GroupEntryFrm::FillRowFromEntry(TGroupOrderInfo& row) {
    CalcLimitByStop();
    const TUserProfile* profile = TUserProfile::GetInstance();
    row.userId = profile ? profile->UserID : QString();
    row.symbol = Symbol();
    row.acctount = AccountEdit->text().trimmed();
    row.price = PriceEntryEditM->GetValueWithoutWarn();
    row.qty = QuantityEditM->Value();
    row.SymCheckBox = SymCheckBox->isChecked();
    row.PriceCheckBox = PriceCheckBox->isChecked();
    row.QtyCheckBox = QtyCheckBox->isChecked();
    row.AcctCheckBox = AcctCheckBox->isChecked();
    row.ManuCheckBox = ManuCheckBox->isChecked();
    row.StopCheckBox = StopCheckBox->isChecked();
    row.TraStopCheckBox = TrailStopCheckBox->isChecked();
    row.ActOrdCheckBox = ActOrderCheckBox->isChecked();
    row.GTCheckBox = GTCheckBox->isChecked();
    // With neither side pressed the row keeps the side it came with. A new row thus stays without
    // a valid side, if it began without one, and CheckComplete can judge it by that.
    if (sbtnBuy->isChecked())
        row.orderType = 0;
    else if (sbtnSell->isChecked())
        row.orderType = 1;
    row.GenRadioItem = key(OrderTypeKeys, GenerRadioGroup);
    // The encoded fields are emptied first because writeOptions adds bits and skips texts it has
    // no use for. An option removed while a stored row is edited would otherwise survive in it.
    row.instruct = 0;
    row.instruct1 = 0;
    row.price1 = 0;
    row.algoCom.clear();
    row.expirDate.clear();
    row.GTCInfoText.clear();
    const bool built = writeOptions(row.instruct, row.instruct1, row.price1, row.algoCom,
                                    row.expirDate, row.GTCInfoText, row.price, row.qty);
    // The plain control values are kept beside the encoded ones, since the flags and the command
    // text alone would not bring back each control. LoadRowIntoEntry reads these.
    row.StopPrice = StopPriceEdit->GetValueWithoutWarn();
    row.StepPrice = StepPriceEdit->GetValueWithoutWarn();
    row.TolerQty = TolerQtyEdit->Value();
    row.ActYearVal = ActYearPicker->date();
    row.ActTimeVal = ActTimePicker->time();
    row.GTTimeVal = GTPicker->date();
    row.TypeComboItem = key(StopTypeKeys, TypeComboBox);
    row.GTTypeComboItem = key(GoodTillKeys, GTTypeComboBox);
    // Kept with the row in strategy files; the order itself always carries the session's.
    if (const TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance())
        row.operatorFlag = session->OperatorText;
    // Has to run before the test of built: the row's completeness is decided here and then
    // withdrawn if the stop could not be built.
    row.CheckComplete();
    // Kept, but not sent until its stop can be built.
    if (!built)
        row.IsCompOrder = false;
}

void TKx2GroupEntryFrm::StoreRow(TGroupOrderInfo& row) {
    // A key that is found means an edit of a stored row, which is overwritten in place and keeps
    // its position in the strategy. The address check avoids assigning a row to itself.
    if (TGroupOrderInfo* stored = Row(row.tmpNum)) {
        if (stored != &row)
            stored->Assign(row);
    } else {
        auto added = std::make_unique<TGroupOrderInfo>();
        added->Assign(row);
        // Set after Assign so that the new key and parent stand, whatever was copied. Making the
        // key current turns the entry from a new order into an edit of this row, and a second
        // store updates it instead of adding another.
        added->tmpNum = nextKey();
        added->Parent = m_root.get();
        CurrentRowKey = added->tmpNum;
        Rows.push_back(std::move(added));
    }
    ShowRows();
}

void TKx2GroupEntryFrm::LoadRowIntoEntry(const TGroupOrderInfo& row) {
    // The locks come off first, because SetSymbol refuses a different symbol while its lock is on.
    // The row's own locks are put on at the end.
    for (QCheckBox* b : {SymCheckBox, PriceCheckBox, QtyCheckBox, AcctCheckBox})
        if (!b->isHidden())
            b->setChecked(false);
    SymComboBox->setSymbol(row.symbol);
    SetSymbol(row.symbol);
    AccountEdit->setText(row.acctount);
    AcctNameLbl->setText(OrderEntryShared::AccountDisplayName(row.acctount));
    // Where a change of tab clears the options, the row opens on the tab its options are on;
    // the tab is chosen before they are filled in.
    int tab = 0;
    if (SingleOrderEntry) {
        // Gives the tab's number, or 0 for the General tab if the user may not see that tab, so
        // that a row never opens on a hidden one.
        const auto shown = [this](QWidget* sheet) {
            const int i = SelectionPageControl->indexOf(sheet);
            return i >= 0 && SelectionPageControl->isTabVisible(i) ? i : 0;
        };
        if (row.ActOrdCheckBox || row.GTCheckBox)
            tab = shown(ScheduleTabSheet);
        else if (row.StopCheckBox)
            tab = shown(StopTabSheet);
    }
    SelectionPageControl->setCurrentIndex(tab);
    ClearOptions();
    selectKey(OrderTypeKeys, GenerRadioGroup, row.GenRadioItem);
    PriceEntryEditM->SetValue(row.price);
    QuantityEditM->SetValue(row.qty);
    sbtnBuy->setChecked(row.orderType == 0);
    sbtnSell->setChecked(row.orderType == 1);
    ManuCheckBox->setChecked(row.ManuCheckBox);
    // Under a good-till restriction the stop box may be disabled; the row's stop is then not
    // restored. The fields are enabled by hand, since ticking the box in code does not run its
    // click handler.
    if (row.StopCheckBox && StopCheckBox->isEnabled()) {
        StopCheckBox->setChecked(true);
        TypeComboBox->setEnabled(true);
        StopPriceEdit->setEnabled(true);
        selectKey(StopTypeKeys, TypeComboBox, row.TypeComboItem);
        // Run before the stop's values are filled in, because it replaces the stop price with the
        // limit price and, for a plain stop, sets the tolerance to 0.
        TypeComboBoxChange();
        StopPriceEdit->SetValue(row.StopPrice);
        TolerQtyEdit->SetValue(row.TolerQty);
        TrailStopCheckBox->setChecked(row.TraStopCheckBox);
        StepPriceEdit->SetValue(row.StepPrice);
        // Written a second time: setting the tolerance above recalculates the limit of an enhanced
        // stop, and the row has to show the price it was stored with.
        PriceEntryEditM->SetValue(row.price);
    }
    // Ticking the box resets the date and the time through its handler, so the row's own values
    // are set after it.
    ActOrderCheckBox->setChecked(row.ActOrdCheckBox);
    ActYearPicker->setDate(row.ActYearVal);
    ActTimePicker->setTime(row.ActTimeVal);
    GTCheckBox->setChecked(row.GTCheckBox);
    // Choosing the type rewrites the good-till date, which is why the stored date is set last.
    selectKey(GoodTillKeys, GTTypeComboBox, row.GTTypeComboItem);
    GTPicker->setDate(row.GTTimeVal);
    // A lock the ticket hides (the fixed account of an i-Mode client) keeps its own state.
    const std::pair<QCheckBox*, bool> locks[] = {{SymCheckBox, row.SymCheckBox},
                                                 {PriceCheckBox, row.PriceCheckBox},
                                                 {QtyCheckBox, row.QtyCheckBox},
                                                 {AcctCheckBox, row.AcctCheckBox}};
    // Restored after all values are in, because a lock disables its field and the setters refuse
    // locked ones.
    for (const auto& [box, on] : locks)
        if (!box->isHidden())
            box->setChecked(on);
    SwitchPage(false);
    if (SymComboBox->isEnabled() && SymComboBox->isVisible())
        SymComboBox->setFocus();
}

void TKx2GroupEntryFrm::RowToOrder(const TGroupOrderInfo& row, TzubOrder& order) {
    order.symbol = row.symbol;
    order.account = row.acctount;
    order.user = row.userId;
    order.price = row.price;
    order.price1 = row.price1;
    order.qty = row.qty;
    order.side = row.orderType;
    // Only flags that a row is allowed to carry get through, also for a row read from a file. The
    // signed fields are treated as unsigned while the bits are masked.
    order.instruction = int(quint32(row.instruct) & kRow40Mask);
    order.flags1 = int(quint32(row.instruct1) & (kRow489Mask | kGroupAlgo));
    // The operator flag (tag 400) is the session's own, written by the order service.
    if (!row.algoCom.isEmpty())
        order.setAlgoCommand(row.algoCom);
    // The row holds no exchange, so it is looked up again for each order; without a manager or
    // static data it stays as the order had it.
    if (TsubMgr* manager = TsubMgr::last())
        if (TsubItem* statics = manager->SymbolOfStatic(row.symbol, true))
            order.exchange = statics->getValue(20).trimmed();
    order.setExpiryDate(row.expirDate);
    if (!row.GTCInfoText.isEmpty())
        order.gtcOriginal = rt::splitCommaText(row.GTCInfoText);
    if (grEntitled("AddOrderSmartQtyChg"))
        order.flags4 |= int(OrderFlags::SmartQtyChange);
}

void TKx2GroupEntryFrm::ClearStrategy() {
    Rows.clear();
    // With no rows left the numbering starts again at 1, and the entry counts as a new order,
    // since the row it may have been editing is gone.
    LastRowNumber = 0;
    CurrentRowKey = QStringLiteral("new");
    GroupTypeComboBox->setCurrentIndex(0);
    ShowRows();
}

void TKx2GroupEntryFrm::setCaptionText() {
    // The window title is in the user's language; the row counters follow as they are.
    const QString title = MarketViewSupport::caption("Enter Group");
    if (MainPageCtrl->currentIndex() == 1) {
        Caption = title;
    } else if (TGroupOrderInfo* row = Row(CurrentRowKey)) {
        // The position is counted and not taken from the key, because inserting and deleting make
        // the two differ.
        int position = 1;
        for (const auto& r : Rows) {
            if (r.get() == row)
                break;
            ++position;
        }
        // A row with key 5 that stands second among three gives "title - #5(2/3)".
        Caption = QStringLiteral("%1 - #%2(%3/%4)")
                      .arg(title)
                      .arg(row->tmpNum)
                      .arg(position)
                      .arg(Rows.size());
    } else {
        // A new order is shown as the one after the last: with three rows stored this gives "title
        // - New Order(4/3)".
        Caption = QStringLiteral("%1 - %2(%3/%4)")
                      .arg(title, MarketViewSupport::caption("New Order"))
                      .arg(Rows.size() + 1)
                      .arg(Rows.size());
    }
    if (OnCaption)
        OnCaption(Caption);
    if (OnCaptionChange)
        OnCaptionChange(this, Caption);
}

void TKx2GroupEntryFrm::SwitchPage(bool toStrategy) {
    // Each page keeps the size the user gave the window on it: the outer size of a floating
    // window, its caption and border included, as the host takes the request. Docked, the
    // window is the dock site's and only follows it.
    const int page = toStrategy ? 1 : 0;
    // Only a real change of page touches the sizes. The old page's size is recorded before the new
    // one is asked for, and only from a visible floating window, since the main window's size says
    // nothing about the ticket.
    if (page != m_sizedPage) {
        const QWidget* outer = window();
        if (isVisible() && !outer->inherits("TFormMain"))
            PageSizes[m_sizedPage] = outer->size();
        m_sizedPage = page;
        if (OnResizeRequest)
            OnResizeRequest(this, QRect(QPoint(0, 0), PageSizes[page]));
    }
    // The page is switched before the two calls below, because both the colour and the caption
    // depend on which page is current.
    MainPageCtrl->setCurrentIndex(page);
    paintTicket();
    setCaptionText();
}

void TKx2GroupEntryFrm::GroupBtnClick() {
    // An entry without an account or a symbol is not stored, and the strategy page opens without
    // it. This lets the user look at the strategy from an empty ticket.
    if (!AccountEdit->text().trimmed().isEmpty() && !Symbol().isEmpty()) {
        if (!CheckSchedule(true))
            return;
        TGroupOrderInfo row;
        // Works on a copy of the stored row, so that what the entry has no control for is carried
        // over. StoreRow then finds the row by this key, or adds a new one when the key is "new".
        row.tmpNum = CurrentRowKey;
        if (TGroupOrderInfo* stored = Row(CurrentRowKey))
            row.Assign(*stored);
        FillRowFromEntry(row);
        StoreRow(row);
    }
    SwitchPage(true);
}

void TKx2GroupEntryFrm::Btn_NextOrderClick() {
    if (!CheckAccountAndSymbol(true) || !CheckSchedule(true))
        return;
    TGroupOrderInfo row;
    row.tmpNum = CurrentRowKey;
    if (TGroupOrderInfo* stored = Row(CurrentRowKey))
        row.Assign(*stored);
    FillRowFromEntry(row);
    StoreRow(row);
    // StoreRow has made the entry's row current even if it was new, so the search finds its place
    // and the step forward starts from there.
    int index = -1;
    for (size_t i = 0; i < Rows.size(); ++i)
        if (Rows[i]->tmpNum == CurrentRowKey)
            index = int(i);
    // After the last row comes an empty entry for a new order. With three rows, moving on from the
    // third (index 2) gives 3, which is not below the size.
    if (index < 0 || index + 1 >= int(Rows.size())) {
        CurrentRowKey = QStringLiteral("new");
        ResetEntry();
        setCaptionText();
        return;
    }
    CurrentRowKey = Rows[size_t(index + 1)]->tmpNum;
    LoadRowIntoEntry(*Rows[size_t(index + 1)]);
}

void TKx2GroupEntryFrm::Btn_PreOrderClick() {
    if (!CheckSchedule(true) || Rows.empty())
        return;
    // A new entry has no place among the rows and counts as standing after the last one, so going
    // back from it reaches the last row. At index 0 there is nothing before it and the method
    // returns.
    int index = int(Rows.size());
    for (size_t i = 0; i < Rows.size(); ++i)
        if (Rows[i]->tmpNum == CurrentRowKey)
            index = int(i);
    if (index == 0)
        return;
    CurrentRowKey = Rows[size_t(index - 1)]->tmpNum;
    LoadRowIntoEntry(*Rows[size_t(index - 1)]);
}

void TKx2GroupEntryFrm::AddActionExecute() {
    CurrentRowKey = QStringLiteral("new");
    ResetEntry();
    SwitchPage(false);
}

void TKx2GroupEntryFrm::InsertActionExecute() {
    TGroupOrderInfo* at = selectedRow();
    if (!at)
        return;
    // The row is put in empty and becomes the current one, to be filled in later. Its key is the
    // next free number, so keys need not follow the order of the rows.
    auto row = std::make_unique<TGroupOrderInfo>();
    row->Reset();
    row->tmpNum = nextKey();
    row->Parent = m_root.get();
    CurrentRowKey = row->tmpNum;
    for (size_t i = 0; i < Rows.size(); ++i)
        if (Rows[i].get() == at) {
            // Goes in front of the selected row. The vector moves only the owning pointers and the
            // rows themselves stay where they are, so nodes known to the grid remain valid. The
            // loop must end here, as row has been given away.
            Rows.insert(Rows.begin() + long(i), std::move(row));
            break;
        }
    ShowRows();
}

void TKx2GroupEntryFrm::deleteActionExecute() {
    TGroupOrderInfo* at = selectedRow();
    if (!at)
        return;
    // The selection is dropped before the row is freed, so the grid is not left pointing at it. If
    // the entry was editing this row, its key no longer matches anything, and storing the entry
    // adds it as a new row.
    GroupFlyGrid->SetSelection(nullptr);
    for (size_t i = 0; i < Rows.size(); ++i)
        if (Rows[i].get() == at) {
            Rows.erase(Rows.begin() + long(i));
            break;
        }
    ShowRows();
}

void TKx2GroupEntryFrm::SendGroupBtnClick() {
    bool complete = true;
    GroupFlyGrid->ClearSelection();
    // Goes through all rows without stopping at the first failure, so that each incomplete one is
    // selected when the warning appears. Nothing has been sent at this point.
    for (const auto& row : Rows) {
        if (!row->IsCompOrder) {
            complete = false;
            GroupFlyGrid->SetNodeSelected(row.get(), true);
        }
    }
    if (!complete) {
        warn(QStringLiteral("Please fill all order first"));
        return;
    }
    if (Rows.empty())
        return;
    const bool accepted = SendStrategy();
    if (ClearAfterSubmit && (!ClearOnSuccessOnly || accepted))
        ClearStrategy();
}

bool TKx2GroupEntryFrm::SendStrategy() {
    if (EntryRefusal::StopIfHeld(this))
        return false;
    // One identifier for the whole strategy; each linked order carries it together with its own
    // sequence number.
    const QString group = GetNextGUID();
    const QString type = StrategyType();
    // Owns the orders until this method returns. The list handed on below holds plain pointers
    // into it, so they are valid only during that call.
    std::vector<std::unique_ptr<TzubOrder>> orders;
    const TUserProfile* profile = TUserProfile::GetInstance();
    int n = 0;
    for (const auto& row : Rows) {
        ++n;
        auto order = std::make_unique<TzubOrder>();
        RowToOrder(*row, *order);
        // Only the logged-in user or a member user enters orders; an account the login may
        // not see is refused before anything is sent.
        if (!profile || (order->user != profile->UserID && !profile->isAccessableUser(order->user)))
            order->user = profile ? profile->UserID : QString();
        // All orders are built and checked before the first is sent, so one refused account holds
        // back the complete strategy and not just its own row.
        if (!OrderEntryShared::AccountVisible(order->account)) {
            warn(QStringLiteral("Account not specified"));
            return false;
        }
        order->setSysRefName(QStringLiteral("Original"));
        order->setSysRefValue(QStringLiteral("GroupForm"));
        order->extraAttrs << QStringLiteral("Original=GroupForm");
        // A strategy of type Normal and one with a single row get no link, since there is nothing
        // to tie together; their orders go out independently.
        if (Rows.size() > 1 && (type == QLatin1String("OAO") || type == QLatin1String("OCO"))) {
            // The link goes in front of the row's own command, separated by ";". The second row of
            // an OCO strategy gets "OCO:OCOGroup=...,SEQ=2", followed by its stop or time command
            // if it has one; copyIn skips the link by looking for "Group=".
            const QString link = QStringLiteral("%1:%1Group=%2,SEQ=%3").arg(type, group).arg(n);
            order->setAlgoCommand(order->algoCommand().isEmpty() ? link : link + u';' + order->algoCommand());
            order->flags1 |= int(OrderFlags::ConditionText);
        }
        orders.push_back(std::move(order));
    }
    // A single order takes the same way as one from the entry page; only two or more go through
    // the list callback. An unset callback counts as not accepted.
    if (orders.size() == 1)
        return OnPlaceOrder && OnPlaceOrder(this, orders.front().get());
    QList<TzubOrder*> list;
    for (auto& order : orders)
        list << order.get();
    return OnPlaceOrderList && OnPlaceOrderList(list);
}

// --- files and the desktop ---

void TKx2GroupEntryFrm::SaveBtnClick() {
    rt::SaveDialogRequest request;
    request.parent = this;
    request.fileName = QStringLiteral("StrategyOrder.txt");
    request.defaultExt = QStringLiteral("txt");
    request.filter = QStringLiteral("Layout File (*.txt)|*.txt");
    const QString path = rt::PromptSaveFile(request);
    if (!path.isEmpty())
        SaveStrategyFile(path);
}

void TKx2GroupEntryFrm::LoadBtnClick() {
    rt::OpenDialogRequest request;
    request.parent = this;
    request.fileName = QStringLiteral("StrategyOrder.txt");
    request.defaultExt = QStringLiteral("txt");
    request.filter = QStringLiteral("Layout File (*.txt)|*.txt");
    const QString path = rt::PromptOpenFile(request);
    if (path.isEmpty())
        return;
    if (!QFileInfo::exists(path))
        return warn(QStringLiteral("File does not exist!"));
    LoadStrategyFile(path);
}

bool TKx2GroupEntryFrm::SaveStrategyFile(const QString& path) {
    QString text = GroupStrategyFile::HeaderText() + QStringLiteral("\r\n");
    // The type is written at the end of each row, as the file has no other place for it, and falls
    // back to "Normal" when nothing is selected.
    const QString type = StrategyType().isEmpty() ? QStringLiteral("Normal") : StrategyType();
    for (const auto& row : Rows)
        text += row->GetRowText() + u',' + type + QStringLiteral("\r\n");
    // QSaveFile writes to a temporary file and replaces the target only in commit. A failed open,
    // a short write or a failed commit therefore leaves an existing file as it was.
    QSaveFile file(path);
    const QByteArray bytes = rt::stringToAnsi(text);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        warn(QStringLiteral("Save file failed!"));
        zubLogMsg(QStringLiteral("Save strategy file fail with catch Exception: ") +
                         file.errorString(), zubLogError);
        return false;
    }
    return true;
}

void TKx2GroupEntryFrm::LoadStrategyFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        warn(QStringLiteral("Load file failed:") + QStringLiteral("Catch Exception."));
        zubLogMsg(QStringLiteral("Load strategy file \"%1\" fail and catch exception:%2")
                         .arg(path, file.errorString()), zubLogError);
        return;
    }
    // The text is read and parsed completely before the present strategy is touched, so a file
    // that is not recognised costs the user nothing.
    GroupStrategyFile::TStrategyRows read =
        GroupStrategyFile::ReadStrategyText(rt::ansiToString(file.readAll()), today());
    // A file without its names line changes nothing.
    if (!read.named)
        return;
    if (read.error.endsWith(QLatin1String("Catch Exception.")))
        zubLogMsg(QStringLiteral("Load strategy file \"%1\" fail and catch exception:%2")
                      .arg(path, QStringLiteral("a date or time that cannot be read")),
                  zubLogError);
    // Also starts the numbering over, so keys from the file can be used again without clashing
    // with rows that were there before.
    ClearStrategy();
    const QString strategyType = read.strategyType;
    takeRows(read);
    // The first type is set beforehand because SelectStrategyType ignores a key it does not know;
    // an unknown type in the file thus ends up as the first one.
    GroupTypeComboBox->setCurrentIndex(0);
    SelectStrategyType(strategyType);
    ShowRows();
}

QString TKx2GroupEntryFrm::GetOrderListText() const {
    // Holds the rows alone. The strategy type is stored beside them under its own name in the
    // layout, unlike in the strategy file, where each row ends with it.
    QStringList rows;
    for (const auto& row : Rows)
        rows << row->GetRowText();
    return rt::joinCommaText(rows);
}

// Rows read from a file or the desktop join the grid under keys of their own; the first
// refused row is shown and ends the reading.
void TKx2GroupEntryFrm::takeRows(GroupStrategyFile::TStrategyRows& read) {
    for (auto& row : read.rows) {
        bool number = false;
        const int k = row->tmpNum.toInt(&number);
        // The counter is raised to the highest number seen, so that nextKey does not repeat a
        // number already read.
        if (number && k > LastRowNumber)
            LastRowNumber = k;
        // The first row to use a key keeps it. With keys 3, 3 and 4 the second row becomes 4, and
        // the row that came with 4 finds it taken and becomes 5.
        if (row->tmpNum.isEmpty() || Row(row->tmpNum))
            row->tmpNum = nextKey();
        row->Parent = m_root.get();
        Rows.push_back(std::move(row));
    }
    // Shown after the rows read so far have been taken in: they stay in the grid although the
    // reading ended early.
    if (!read.error.isEmpty())
        warn(read.error);
}


void TKx2GroupEntryFrm::LoadOrderListText(const QString& text) {
    // An empty text leaves the present strategy alone. Otherwise the type is reset to the first
    // one, so a caller that has a stored type must select it afterwards, as SetLayoutData does.
    if (text.isEmpty())
        return;
    GroupStrategyFile::TStrategyRows read = GroupStrategyFile::ReadOrderListText(text, today());
    ClearStrategy();
    takeRows(read);
    GroupTypeComboBox->setCurrentIndex(0);
    ShowRows();
}

// --- colours and activation ---

void TKx2GroupEntryFrm::LoadColors() {
    InitializeColor();
    const QString scheme = OrderEntryShared::SchemeName();
    // A key the scheme leaves out keeps the colour the ticket has.
    const auto colour = [&](const char* key, rt::TColor fallback) {
        return OrderEntryShared::SchemeColour(scheme, key, fallback);
    };
    OrderEntryShared::KeepControlsReadable(*this, scheme);
    GridFontColor = DataColor;
    BuyColor = colour("coBuyColorBground", BuyColor);
    SellColor = colour("coSellColorBground", SellColor);
    PBColor = colour("coAlerterBground", PBColor);
    SBColor = colour("SBColor", SBColor);
    // Looks for the order grid's own key first, then for the general selection key, and keeps the
    // present colour if the scheme has neither.
    GridSelectedBack = colour("coOrdSelectedBground", colour("coSelectedBground", GridSelectedBack));
    GridSelectedFont = colour("coSelectedFground", GridSelectedFont);
    NeutralColor = colour("GEColor", NeutralColor);
    InactiveColor = colour("coFormInactive", InactiveColor);
    GridFixedColor = colour("coOrdFixedColor", GridFixedColor);
    GridBack = colour("coOrdBkBground", GridBack);
    GridFontColor = colour("coOrdBkFground", GridFontColor);
    GridLineColor = colour("coOrdLineColor", GridLineColor);

    const OrderEntryShared::TControlColours c = OrderEntryShared::ControlColoursOf(*this);
    for (QLabel* label : findChildren<QLabel*>())
        OrderEntryShared::PaintLabels({label}, c);
    for (QCheckBox* box : findChildren<QCheckBox*>())
        OrderEntryShared::PaintCheckBoxes({box}, c);
    for (QRadioButton* radio : findChildren<QRadioButton*>())
        OrderEntryShared::PaintLabels({radio}, c);
    // Edits and lists; the inner edit of a list or a spin box goes with its owner.
    const bool black = scheme.compare(QLatin1String("BlackStyleColor"), Qt::CaseInsensitive) == 0;
    for (QWidget* w : findChildren<QWidget*>()) {
        // The date and time edits are tested before the spin boxes because QDateTimeEdit is itself
        // a QAbstractSpinBox and would otherwise be caught by that case.
        if (qobject_cast<QDateTimeEdit*>(w) && black)
            OrderEntryShared::PaintGreyPickers({w}, c);
        else if (qobject_cast<QDateTimeEdit*>(w))
            OrderEntryShared::PaintEntries({w}, c, NormalInputBackColor);
        else if (qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
                 (qobject_cast<QLineEdit*>(w) && !qobject_cast<QComboBox*>(w->parentWidget()) &&
                  !qobject_cast<QAbstractSpinBox*>(w->parentWidget())))
            OrderEntryShared::PaintEntries({w}, c, coEntryInactiveBground);
    }
    // The two side buttons are left out here because they have colours of their own, set right
    // after this loop.
    for (QPushButton* button : findChildren<QPushButton*>())
        if (button != sbtnBuy && button != sbtnSell)
            OrderEntryShared::PaintButtons({button}, ButtonFontColor, ButtonBackColor);
    OrderEntryShared::PaintSideButtons(sbtnBuy, sbtnSell, scheme,
                                       colour("coBuyColorFground", ButtonFontColor),
                                       colour("coSellColorFground", ButtonFontColor), c, nullptr);
    // The grid: its own flat lines in the dark and day schemes, the grid's normal ones else.
    GroupFlyGrid->SetColor(GridBack);
    GroupFlyGrid->SetFontColor(GridFontColor);
    GroupFlyGrid->SetFixedColor(GridFixedColor);
    GroupFlyGrid->SetSelectionColors(GridSelectedBack, GridSelectedFont);
    if (SchemeDrawsOwnGridLines(scheme))
        GroupFlyGrid->SetLineColors(coHorzLineColor, coVertLineColor);
    else
        GroupFlyGrid->SetLineColors(GridLineColor, GridLineColor);
    // The text of the "New Order" line contains the scheme's data colour, so it is built again
    // whenever the colours are loaded. The call after it repaints the ticket in the new colours.
    showNewOrderLine();
    SetActiveState(FActive);
}

QString TKx2GroupEntryFrm::GetColorsText() const {
    const auto font = [](const QWidget* w) {
        // Packs the colour with red in the lowest byte and blue in the third: pure red gives 255
        // and pure blue 255 * 65536 = 16,711,680.
        const QColor c = w->palette().color(QPalette::ButtonText);
        return qint64(c.red() | (c.green() << 8) | (c.blue() << 16));
    };
    const std::pair<const char*, qint64> colours[] = {
        {"DataColor", GridFontColor},     {"BidColor", BuyColor},
        {"AskColor", SellColor},          {"BidFontColor", font(sbtnBuy)},
        {"AskFontColor", font(sbtnSell)}, {"PBColor", PBColor},
        {"SBColor", SBColor},             {"HLColor", GridSelectedBack},
        {"GEColor", NeutralColor},        {"InactiveColor", InactiveColor},
        {"OrdSelectedBgroundColor", GridSelectedBack},
        {"OrdSelectedFGroundColor", GridSelectedFont},
        {"OrdLineColor", GridLineColor},  {"OrdFixedColor", GridFixedColor},
        {"OrdBkBground", GridBack}};
    QStringList list;
    for (const auto& [key, value] : colours)
        list << QString::fromLatin1(key) + u'=' + QString::number(value);
    return rt::joinCommaText(list);
}

void TKx2GroupEntryFrm::SetActiveState(bool active) {
    FActive = active;
    paintTicket();
    // The symbol is set again on activation, which fetches its data anew and lets the views that
    // follow the entry's symbol turn to this ticket.
    if (active && !Symbol().isEmpty())
        SetSymbol(Symbol());
}

rt::TColor TKx2GroupEntryFrm::sideColour() const {
    // The strategy page is neutral: its rows have sides of their own.
    const bool entry = MainPageCtrl->currentIndex() == 0;
    return entry && sbtnBuy->isChecked()    ? BuyColor
           : entry && sbtnSell->isChecked() ? SellColor
                                            : NeutralColor;
}

void TKx2GroupEntryFrm::paintTicket() {
    // The inactive colour needs three things: the ticket is not active, the setting does not
    // switch it off, and the scheme defines one. In all other cases the side decides.
    if (!FActive && !DisableEntryInacColor && InactiveColor != rt::clNone)
        paintColour(InactiveColor);
    else
        paintColour(sideColour());
}

void TKx2GroupEntryFrm::paintColour(rt::TColor colour) {
    // Painting is skipped when the colour is already on show, since several signals can ask for
    // the same one in a row. An undefined colour leaves the ticket as it is.
    if (colour == m_shownColor || colour == rt::clNone)
        return;
    m_shownColor = colour;
    applyBackColor(this, colour);
}

void TKx2GroupEntryFrm::SetBuyColor(rt::TColor colour) {
    BuyColor = colour;
    if (sbtnBuy->isChecked())
        paintColour(sideColour());
}

void TKx2GroupEntryFrm::SetSellColor(rt::TColor colour) {
    SellColor = colour;
    if (sbtnSell->isChecked())
        paintColour(sideColour());
}

void TKx2GroupEntryFrm::SetNeutralColor(rt::TColor colour) {
    NeutralColor = colour;
    // Repaints only if the neutral colour is the one that can be showing: no side is down, and the
    // ticket is active or the inactive colour is switched off.
    if (!sbtnBuy->isChecked() && !sbtnSell->isChecked() && (FActive || DisableEntryInacColor))
        paintTicket();
}

void TKx2GroupEntryFrm::SetInactiveColor(rt::TColor colour) {
    InactiveColor = colour;
    if (!sbtnBuy->isChecked() && !sbtnSell->isChecked() && !FActive && !DisableEntryInacColor)
        paintTicket();
}

void TKx2GroupEntryFrm::ProcessActivateEvent(QObject* sender) {
    SetActiveState(true);
    TGlobalSelection& selection = TGlobalSelection::GetInstance();
    if (EntrySettings::preferenceOn(QStringLiteral("AutoFilterByAcct")))
        selection.setValue(4001, AccountEdit->text().trimmed());
    // The copies that go to the last ticket in use (CopyToLastEntry) come here now.
    selection.SetPointerValue(10000, this);
    // Tells the destructor that this ticket may be named in the global selection and must take
    // itself out; a ticket that was never active does not touch the selection there.
    m_namedActive = true;
    TFrameKx2Base::ProcessActivateEvent(sender);
}

void TKx2GroupEntryFrm::ProcessExecuteShortcut(int actionId) {
    TFrameKx2Base::ProcessExecuteShortcut(actionId);
    const auto focus = [](QWidget* w) {
        if (w->isVisible() && w->isEnabled())
            w->setFocus();
    };
    if (actionId == 814) {
        // The shortcut switches between FAK and the first type. If the user is not entitled to FAK
        // its index is -1 and the type stays as it is.
        const int fak = int(OrderTypeKeys.indexOf(QStringLiteral("FAK")));
        if (key(OrderTypeKeys, GenerRadioGroup) == QLatin1String("FAK"))
            GenerRadioGroup->setCurrentIndex(0);
        else if (fak >= 0)
            GenerRadioGroup->setCurrentIndex(fak);
    } else if (actionId == 816) {
        focus(PriceEntryEditM);
    } else if (actionId == 817) {
        focus(QuantityEditM);
    }
}

void TKx2GroupEntryFrm::ProcessDeactivateEvent(QObject* sender) {
    SetActiveState(false);
    OrderEntryShared::HandOnAccount(AccountEdit, AcctCheckBox->isChecked());
    TFrameKx2Base::ProcessDeactivateEvent(sender);
}

// The locks with what they keep, the strategy and its rows, as the comma text of name=value
// pairs stored as UTF-16 bytes. A locked price is written in its shortest exact text.
QByteArray TKx2GroupEntryFrm::GetLayoutData() {
    QStringList list;
    // Empty values are left out. SetLayoutData reads a missing name as an empty text, so the two
    // mean the same on loading.
    const auto put = [&list](const char* key, const QString& value) {
        if (!value.isEmpty())
            list << QString::fromLatin1(key) + u'=' + value;
    };
    const QString one = QStringLiteral("1");
    // A field's value is saved only while its lock is on, because an unlocked field belongs to the
    // order being typed and not to the layout.
    if (SymCheckBox->isChecked()) {
        put("SymCheckBox", one);
        put("Symbol", Symbol());
    }
    if (PriceCheckBox->isChecked()) {
        put("PriceCheckBox", one);
        put("Price", OrderCondition::NumberText(PriceEntryEditM->GetValueWithoutWarn()));
    }
    if (QtyCheckBox->isChecked()) {
        put("QtyCheckBox", one);
        put("Qty", QString::number(QuantityEditM->Value()));
    }
    if (AcctCheckBox->isChecked()) {
        put("AcctCheck", one);
        put("Account", AccountEdit->text().trimmed());
    }
    put("GroupTypeComboItem", StrategyType());
    put("ActivePage", MainPageCtrl->currentIndex() == 1 ? QStringLiteral("Group")
                                                        : QStringLiteral("Entry"));
    put("OrderList", GetOrderListText());
    put("CurrOrderKey", CurrentRowKey);
    put("Colors", GetColorsText());
    LayoutData = GetBytes(rt::joinCommaText(list));
    return LayoutData;
}

void TKx2GroupEntryFrm::SetLayoutData(const QByteArray& data) {
    TFrameKx2Base::SetLayoutData(data);
    const QMap<QString, QString> values = OrderEntryShared::LayoutValues(data);
    const auto value = [&values](const char* key) { return values.value(QString::fromLatin1(key)); };
    const auto isOne = [&](const char* key) { return value(key).trimmed() == QLatin1String("1"); };
    // Each value is set before its lock, here and for the price and the quantity below: once a
    // lock is on, the setters refuse the value.
    if (!value("Symbol").isEmpty())
        SetSymbol(value("Symbol"));
    SymCheckBox->setChecked(isOne("SymCheckBox"));
    double price = 0;
    if (rt::TryStrToFloat(value("Price"), price))
        SetPrice(price);
    PriceCheckBox->setChecked(isOne("PriceCheckBox"));
    bool whole = false;
    const int qty = value("Qty").trimmed().toInt(&whole);
    if (whole)
        SetQuantity(qty);
    QtyCheckBox->setChecked(isOne("QtyCheckBox"));
    // An account the user may not use restores neither the account nor its lock.
    bool usable = true;
    const QString account = value("Account").trimmed();
    // A fixed account has its edit disabled, so the stored account does not replace it. An account
    // the user may not see also leaves the lock as it is.
    if (!account.isEmpty() && AccountEdit->isEnabled()) {
        usable = OrderEntryShared::AccountVisible(account);
        if (usable)
            SetAccount(account);
    }
    if (AcctCheckBox->isEnabled() && !AcctCheckBox->isHidden() && usable)
        AcctCheckBox->setChecked(isOne("AcctCheck"));
    // Has to come before the strategy type and the current key are restored, because loading the
    // rows resets both.
    LoadOrderListText(value("OrderList"));
    if (StrategyTypeKeys.contains(value("GroupTypeComboItem")))
        SelectStrategyType(value("GroupTypeComboItem"));
    CurrentRowKey = value("CurrOrderKey").isEmpty() ? QStringLiteral("new") : value("CurrOrderKey");
    const bool strategyPage = value("ActivePage") == QLatin1String("Group");
    // A stored row is put back into the entry only when the entry page was open. On the strategy
    // page the key alone is kept.
    if (!strategyPage)
        if (TGroupOrderInfo* row = Row(CurrentRowKey))
            LoadRowIntoEntry(*row);
    SwitchPage(strategyPage);
}

// --- copy and change ---

void TKx2GroupEntryFrm::CopyOrder(const TzubOrder& order) {
    // A copy fills a new entry on the single-order page only, never a stored row.
    if (InChangeDialog || MainPageCtrl->currentIndex() != 0 ||
        CurrentRowKey != QLatin1String("new"))
        return;
    // The copy event reaches each ticket that listens. Under this preference only the one that was
    // last active, and is named under 10000, takes the order.
    if (EntrySettings::preferenceOn(QStringLiteral("CopyToLastEntry")) &&
        !(TGlobalSelection::GetInstance().GetPointerValue(10000) == TObjectRef(this)))
        return;
    copyIn(order);
}

void TKx2GroupEntryFrm::copyIn(const TzubOrder& order) {
    const QString symbol = order.symbol.trimmed();
    // When the symbol is locked to another security nothing at all is copied, so that price and
    // quantity of one security do not end up beside another.
    if (SymCheckBox->isChecked() && !symbol.isEmpty() && symbol != Symbol())
        return;
    if (!symbol.isEmpty())
        SetSymbol(symbol);
    // A price or quantity of 0 leaves the field as it was, and the setters also respect the locks.
    if (order.price != 0)
        SetPrice(order.price);
    if (order.qty != 0)
        SetQuantity(order.qty);
    if (!order.account.isEmpty()) {
        // Announced before it is compared with the field, so this ticket's own listener may
        // already have taken it; the test below sets it only if the field still differs.
        TGlobalSelection::GetInstance().setValue(10, order.account);
        if (order.account != AccountEdit->text())
            SetAccount(order.account);
    }
    const quint32 f40 = quint32(order.instruction), f489 = quint32(order.flags1);
    if ((f40 & OrderFlags::ManualCopied) ||
        ((f40 & OrderFlags::Manual) && !grYes(grClientApp("DisableManualOrder"))))
        ManuCheckBox->setChecked(true);
    QString type;
    // Reads the flags back in the way writeOptions wrote them, with the odd lot as a value of the
    // KindMask field. With none of them set the type stays as it is.
    if (f40 & OrderFlags::Auction)
        type = QStringLiteral("AO");
    else if (f40 & OrderFlags::FAK)
        type = QStringLiteral("FAK");
    else if (f40 & OrderFlags::FOK)
        type = QStringLiteral("FOK");
    else if ((f40 & OrderFlags::KindMask) == 3u)
        type = QStringLiteral("OddLot");
    if (!type.isEmpty()) {
        SelectOptionTab(0);
        // A type this user may not enter leaves no type chosen.
        GenerRadioGroup->setCurrentIndex(int(OrderTypeKeys.indexOf(type)));
    }
    if (order.price != 0)
        StopPriceEdit->SetValue(order.price);
    // The tab comes first, since changing it may clear the options. Ticking the box in code runs
    // no click handler, so the fields are enabled here. TypeComboBoxChange overwrites the stop
    // price, so callers write their own after this.
    const auto tickStop = [this](const QString& stopType) {
        SelectOptionTab(1);
        StopCheckBox->setChecked(true);
        TypeComboBox->setEnabled(true);
        StopPriceEdit->setEnabled(true);
        TypeComboBox->setCurrentIndex(int(StopTypeKeys.indexOf(stopType)));
        TypeComboBoxChange();
    };
    // Mirrors writeOptions: a stop without a direction bit is StopLoss, and one entered as
    // AutoTrigger appears with the direction that was worked out for it.
    if (f40 & OrderFlags::StopLimit) {
        tickStop((f40 & OrderFlags::StopUp)     ? QStringLiteral("UpTrigger")
                 : (f40 & OrderFlags::StopDown) ? QStringLiteral("DownTrigger")
                                                : QStringLiteral("StopLoss"));
        StopPriceEdit->SetValue(order.price1);
    }
    const QString algo = order.algoCommand();
    const auto items = [](const QString& text) {
        // Splits the text after the first ":" into names and values, with the names in upper case.
        // "TWAP:TYPE=1,COUNTER=5" gives TYPE with 1 and COUNTER with 5. Without a ":" indexOf
        // gives -1, and the whole text is split.
        QMap<QString, QString> map;
        for (const QString& item : text.mid(text.indexOf(u':') + 1).split(u','))
            map.insert(item.section(u'=', 0, 0).trimmed().toUpper(), item.section(u'=', 1));
        return map;
    };
    const auto timeToSend = [this](const QMap<QString, QString>& v) {
        // Ticked first because the tick fills in the present time. The lengths are tested so that
        // a missing or shortened date or time leaves the picker at that default.
        ActOrderCheckBox->setChecked(true);
        const QString date = v.value(QStringLiteral("ACTDATE")), time = v.value(QStringLiteral("ACTTIME"));
        if (date.size() == 8)
            ActYearPicker->setDate(QDate::fromString(date, QStringLiteral("yyyyMMdd")));
        if (time.size() == 6)
            ActTimePicker->setTime(QTime::fromString(time, QStringLiteral("HHmmss")));
    };
    // The condition part: an enhanced stop, a time to send or a VWAP; an order the ticket
    // linked into a strategy carries its link first, before ";".
    const QString part = algo.section(u';', algo.contains(QLatin1String("Group=")) ? 1 : 0);
    // For a linked order the part above starts after the first ";":
    // "OCO:OCOGroup=...,SEQ=2;STOP:..." leaves "STOP:...". A link with nothing after it leaves an
    // empty part, which has no prefix and matches none of the cases below.
    if (f489 & OrderFlags::ConditionText) {
        const QString prefix = part.left(part.indexOf(u':') + 1);
        const QMap<QString, QString> v = items(part);
        double number = 0;
        if (prefix == QLatin1String("STOP:") && StopTypeKeys.contains(QStringLiteral("EnhancedStop"))) {
            tickStop(QStringLiteral("EnhancedStop"));
            // The command names its trigger either ACTUP or ACTDOWN. Either one gives the stop
            // price; the direction is not kept, since writeOptions works it out again from the
            // last price.
            const QString up = v.value(QStringLiteral("ACTUP"));
            if (rt::TryStrToFloat(up.isEmpty() ? v.value(QStringLiteral("ACTDOWN")) : up, number))
                StopPriceEdit->SetValue(number);
            int toler = 0;
            if (rt::TryStrToInt(v.value(QStringLiteral("TOLER")), toler))
                TolerQtyEdit->SetValue(toler);
            if (v.value(QStringLiteral("TRAIL")) == QLatin1String("TRUE")) {
                TrailStopCheckBox->setChecked(true);
                if (rt::TryStrToFloat(v.value(QStringLiteral("STEP")), number))
                    StepPriceEdit->SetValue(number);
            }
            // A stop with an activation time carries both in one part, so the schedule is restored
            // from the same items.
            if (!v.value(QStringLiteral("ACTDATE")).isEmpty() || !v.value(QStringLiteral("ACTTIME")).isEmpty())
                timeToSend(v);
        } else if (prefix == QLatin1String("TTS:")) {
            SelectOptionTab(2);
            timeToSend(v);
        } else if (prefix == QLatin1String("VWAP:") && SelectionPageControl->isTabVisible(3)) {
            SelectOptionTab(3);
            cbstragegy->setCurrentIndex(0);
            int level = 0;
            // Levels run from 1 to 5 in the command and from 0 to 4 in the list. A value outside
            // that range leaves the level already selected.
            if (rt::TryStrToInt(v.value(QStringLiteral("AGGR")), level) && level >= 1 && level <= 5)
                cbglv->setCurrentIndex(level - 1);
            for (auto [name, picker] : {std::pair{"ACTTIME", StartTimePicker}, {"ENDTIME", EndTimePicker}})
                if (v.value(QString::fromLatin1(name)).size() == 6)
                    picker->setTime(QTime::fromString(v.value(QString::fromLatin1(name)), QStringLiteral("HHmmss")));
        }
    }
    // All three bits have to be set and the text has to name TWAP; a VWAP order carries the same
    // bits and was dealt with above. A hidden TWAP tab is not opened.
    if ((f489 & kGroupAlgo) == kGroupAlgo && part.contains(QLatin1String("TWAP")) &&
        SelectionPageControl->isTabVisible(4)) {
        SelectOptionTab(4);
        const QMap<QString, QString> v = items(part);
        const QString start = v.value(QStringLiteral("ACTTIME")), end = v.value(QStringLiteral("ENDTIME"));
        if (!start.isEmpty() || !end.isEmpty()) {
            const auto time = [](const QString& text) {
                return text.size() == 6 ? QTime::fromString(text, QStringLiteral("HHmmss"))
                                        : QTime::fromString(text);
            };
            StartTimePickerTWAP->setTime(time(start));
            EndTimePickerTWAP->setTime(time(end));
        }
        const QString kind = v.value(QStringLiteral("TYPE"));
        // The kind decides which button is pressed, which spin box is filled and which item is
        // read. A missing or unreadable number becomes 1, and any other kind leaves both as they
        // are.
        if (kind == QLatin1String("0") || kind == QLatin1String("1")) {
            const bool slices = kind == QLatin1String("1");
            (slices ? rbSlices : rbTimeInteval)->setChecked(true);
            (slices ? seSlices : seTimeInteval)
                ->setValue(rt::StrToIntDef(v.value(slices ? QStringLiteral("COUNTER")
                                                          : QStringLiteral("INTERVAL")), 1));
        }
    }
    if ((f40 & OrderFlags::GoodTill) && GoodTillEnabled) {
        SelectOptionTab(2);
        if (!GTCheckBox->isHidden())
            GTCheckBox->setChecked(true);
        // A filled expiry is shown as GTD, also for an order entered as GTW, since both are stored
        // as a date. An empty expiry is read as GTC. If the user may not use the matching type,
        // the list stays where it is.
        if (!order.expiryDate().trimmed().isEmpty() && AllowGTD) {
            GTTypeComboBox->setCurrentIndex(int(GoodTillKeys.indexOf(QStringLiteral("GTD"))));
            const QDate day = QDate::fromString(order.expiryDate().trimmed(), QStringLiteral("yyyy/MM/dd"));
            if (day.isValid())
                GTPicker->setDate(day);
        } else if (order.expiryDate().trimmed().isEmpty() && AllowGTC) {
            GTTypeComboBox->setCurrentIndex(int(GoodTillKeys.indexOf(QStringLiteral("GTC"))));
        }
    }
    if (QuantityEditM->isVisible() && QuantityEditM->isEnabled())
        QuantityEditM->setFocus();
    if (!EntrySettings::preferenceOn(QStringLiteral("DockMode")))
        if (QWidget* host = window(); host && host != this && host->isWindow())
            host->raise();
    // Comes last, when the stop price, the tolerance and the type are in. It does nothing unless a
    // side is pressed and the stop is an enhanced one.
    CalcLimitByStop();
}

void TKx2GroupEntryFrm::SelectOptionTab(int index) {
    if (SelectionPageControl->currentIndex() == index)
        return;
    // The tab's own rules run once, as the change of tab itself runs them.
    SelectionPageControl->setCurrentIndex(index);
}

void TKx2GroupEntryFrm::LoadOrderForChange(const TzubOrder& order, int focus) {
    // Set before anything else, because the toggle handlers and the rules called below ask for it:
    // in the dialog they leave dates alone and do not enable controls again.
    InChangeDialog = true;
    ClearAfterSubmit = false;
    ClearOnSuccessOnly = false;
    OnBeforeSubmit = [](QObject*) {};
    // The options are the order's: changing the tab clears nothing.
    disconnect(m_pageChange);
    // The placed order may have a type this user could not enter, so all good-till types are
    // offered and the list is filled again before the order is copied in.
    AllowGTW = AllowGTD = AllowGTC = true;
    SetGoodTillEnabled(true);
    SetTimeToSendEnabled(true);
    ClearOptions();
    copyIn(order);
    // copyIn skips a price of 0 and goes through SetPrice, which refuses while the edit is
    // disabled, as it is for an enhanced stop. Writing the edit directly makes it show the order's
    // own price in each case.
    PriceEntryEditM->SetValue(order.price);
    // A sell order shows Sell down in the sell colour, any other Buy in the buy colour; the
    // dialog's ticket is never a docked view that loses the focus to another.
    FActive = true;
    const QString scheme = OrderEntryShared::SchemeName();
    // The side is set after copying, so the copy itself does not recalculate the limit of an
    // enhanced stop. The two setters repaint only for a side that is down, which is why the button
    // is pressed before its colour is set.
    if (order.side == 1) {
        sbtnSell->setChecked(true);
        sbtnBuy->setChecked(false);
        SetSellColor(OrderEntryShared::SchemeColour(scheme, "coSellColorBground", SellColor));
    } else {
        sbtnBuy->setChecked(true);
        sbtnSell->setChecked(false);
        SetBuyColor(OrderEntryShared::SchemeColour(scheme, "coBuyColorBground", BuyColor));
    }
    // Only the price, the stop values and the quantity change; the rest is shown as placed.
    for (QWidget* w : std::initializer_list<QWidget*>{
             SymComboBox, SymCheckBox, PriceCheckBox, QtyCheckBox, AccountEdit, AcctCheckBox,
             GenerRadioGroup, ManuCheckBox, StopCheckBox, TypeComboBox, ActOrderCheckBox,
             GTCheckBox, cbglv, cbstragegy, StartTimePicker, EndTimePicker, StartTimePickerTWAP,
             EndTimePickerTWAP, rbTimeInteval, rbSlices, seTimeInteval, seSlices})
        w->setEnabled(false);
    // Hidden and not merely disabled: the side of a placed order is fixed, and clearing or storing
    // rows has no place in the dialog. The Tab handling in eventFilter also looks at whether the
    // side buttons are shown.
    for (QWidget* w : std::initializer_list<QWidget*>{ClearBtn, sbtnBuy, sbtnSell, GroupBtn,
                                                      Btn_PreOrder, Btn_NextOrder})
        w->hide();
    // A VWAP or TWAP order has no limit price to change.
    if (currentTab() == 3 || currentTab() == 4) {
        // With the price shut, the focus below goes to the quantity, whichever field the caller
        // asked for.
        PriceEntryEditM->setEnabled(false);
        PriceCheckBox->setEnabled(false);
    }
    (focus == 1 || !PriceEntryEditM->isEnabled() ? static_cast<QWidget*>(QuantityEditM)
                                                 : PriceEntryEditM)
        ->setFocus();
}
