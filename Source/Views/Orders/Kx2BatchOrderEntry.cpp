/*
 * Builds a panel that sends one order per grid row: each row gives an account and a quantity, and
 * the boxes above give the symbol, price, multiplier, type, time in force and reference they
 * share. The set-up runs CreateForm, InitializeFrame and InitUI in that order, since each uses
 * controls made by the one before. Rows come from the New button or a CSV file, are edited through
 * cell handlers, and are written back by SaveBatchOrders. Buy or Sell sets FSide and calls
 * SubmitOrders, which freezes the shared values, has CheckAllOrders test the rows, and calls
 * SendGroupOrder only if no row was refused.
 */
#include "Kx2BatchOrderEntry.h"

#include "AccountResolution.h"
#include "AcctEdit.h"
#include "AccountModel.h"
#include "Alerter.h"
#include "FennickSet.h"
#include "GlobeProfile.h"
#include "GlobalSelection.h"
#include "KX2Dialogs.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2BaseSessionModel.h"
#include "Kx2EventMgr.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2Utils.h"
#include "ManyOrderEntry.h"
#include "OrderActionControl.h"
#include "OrderEntryShared.h"
#include "OrderFileFolder.h"
#include "PlugColumn.h"
#include "PriceEntryEdit.h"
#include "QuantityEdit.h"
#include "ResourceMan.h"
#include "SpreadCollection.h"
#include "SymbolHistoryEdit.h"
#include "UserConfigMgr.h"
#include "eButton.h"
#include "rtClock.h"
#include "rtCodePage.h"
#include "rtStringList.h"
#include "rtSysUtils.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubLog.h"
#include "zubOrder.h"

#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include <chrono>
#include <cmath>

using Fennick::TColorCheckBox;
using Fennick::TColorCombobox;
using Fennick::TColorEdit;
using Fennick::TColorGroupBox;
using Fennick::TeButton;

namespace {

// CLIENT APP NewCategoryStyle, read once: units register long before the preferences load.
bool batchCategoryStyle() {
    // The static is filled on the first call, not at program start, and keeps that value for the
    // life of the process, so a later change of the preference is not seen until a restart.
    static const bool on =
        TUserConfigMgr::GetInstance().GetBooleanValue("CLIENT APP", "NewCategoryStyle");
    return on;
}

// The constructor of the single object below does the registering during static initialisation, so
// nothing has to call it. It hands over a factory, and no frame is built at that moment.
struct RegisterBatchOrderEntry {
    RegisterBatchOrderEntry() {
        // The cast gives the lambda the base pointer as its return type, so one registry can hold
        // factories for different frames.
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            5, [] { return static_cast<TFrameKx2Base*>(new TBatchOrderEntryFrm); });
    }
} registerBatchOrderEntry;

// Column keys in table order, with their width in units of the grid font's size (0: fixed
// 40 pixels).
struct TBatchColumn {
    const char* key;
    int units;
};
// A position in this table is also the Field number that NodeText switches on, and the header code
// attaches its handlers by the fixed positions 0 to 4, so a reorder here must be made there too.
// The keys are written into the saved layout as well; a renamed key would no longer be found in an
// old one.
constexpr TBatchColumn kColumns[] = {
    {"Account", 8}, {"Inc", 0}, {"Qty", 8}, {"Dec", 0}, {"Delete", 6}};
constexpr int kButtonWidth = 40;

// With a font size of 11, field 0 gives 8 * 11 = 88 pixels and field 4 gives 66, while fields 1
// and 3 stay at 40 whatever the font. The field must be a valid index of kColumns.
int columnWidth(int field, int fontSize) {
    return kColumns[field].units == 0 ? kButtonWidth : kColumns[field].units * fontSize;
}

// The text cells of the grid: a line edit in place, the account one with its picker button.
class TBatchTextCell : public rt::TTreeGridCellHandler {
public:
    // Keeps a bare pointer to the frame without owning it. The frame's destructor deletes the
    // grid, which holds these handlers, while the frame's own members still exist.
    TBatchTextCell(TBatchOrderEntryFrm* view, bool account) : m_view(view), m_account(account) {}
    bool PaintCell(QPainter&, const rt::TTreeGridCell&) override { return false; }
    bool EditOnClick(const rt::TTreeGridCell&) const override { return false; }
    // The editor is a child of the grid's viewport, so its coordinates are those of the cells. It
    // starts with the cell's text selected, and the first typed key replaces the old value.
    QWidget* CreateEditor(rt::TTreeGrid* grid, const rt::TTreeGridCell& cell) override {
        auto* edit = new QLineEdit(grid->viewport());
        edit->setObjectName(m_account ? QStringLiteral("AccountCellEdit")
                                      : QStringLiteral("QtyCellEdit"));
        edit->setFrame(false);
        edit->setText(cell.text);
        edit->selectAll();
        if (m_account) {
            // Naming the editor as the context object ends the connection together with it. The
            // setText below raises textChanged again, but the second pass finds the text already
            // in upper case and stops there.
            QObject::connect(edit, &QLineEdit::textChanged, edit, [edit](const QString& t) {
                // Typed letters are upper case, as every account field shows them.
                if (t != t.toUpper()) {
                    // setText moves the cursor to the end, so the position is saved first and put
                    // back; without this, typing in the middle of an account would jump to its end
                    // after each lower-case letter.
                    const int at = edit->cursorPosition();
                    edit->setText(t.toUpper());
                    edit->setCursorPosition(at);
                }
            });
            // The view is captured by value as a pointer, because this handler's own members are
            // not reachable from a lambda that outlives the call.
            ManyOrderEntry::AddAccountPickButton(edit, QStringLiteral("AccountPickButton"),
                                                 [view = m_view] { view->ChooseAccountInfo(); });
        } else {
            // The editor is the filter's parent, so Qt deletes the filter along with it.
            edit->installEventFilter(new TQtyKeys(edit));
        }
        return edit;
    }
    void EditorDone(rt::TTreeGrid*, QWidget* editor, const rt::TTreeGridCell& cell,
                    bool accept) override {
        auto* edit = qobject_cast<QLineEdit*>(editor);
        // A cancelled edit leaves the row as it was. An accepted one goes through the frame's
        // validation, which is where the text is parsed and the row is written.
        if (!accept || !edit || !cell.node)
            return;
        m_view->BatchOrderEntryGridValidateNodeData(cell.node, cell.col, edit->text());
    }

private:
    // A quantity takes digits, blanks, "-", ".", "/" and control keys; numeric-pad minus
    // counts as the main minus key.
    class TQtyKeys : public QObject {
    public:
        using QObject::QObject;
        // Returning true swallows the key before the editor sees it. Only key presses are judged
        // here, so text that arrives in another way, such as a paste, is first checked when the
        // edit ends.
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() != QEvent::KeyPress)
                return false;
            auto* key = static_cast<QKeyEvent*>(event);
            const QString text = key->text();
            // Keys that produce no text, such as the arrows, must get through or the cursor could
            // not be moved.
            if (text.isEmpty())
                return false;
            const QChar c = text.at(0);
            // Codes below 32 are control characters such as Backspace and Enter, which the editor
            // and the grid need.
            if (c.unicode() < 32)
                return false;
            // This set is wider than what ValidateQuantity takes: "1.5" can be typed, but on
            // leaving the cell it is refused with a warning and the quantity becomes 0.
            return !(c.isDigit() || c == u' ' || c == u'-' || c == u'.' || c == u'/' || c == u',');
        }
    };

    TBatchOrderEntryFrm* m_view;
    bool m_account;
};

}  // namespace

// --- rows ---

QString TBatchOrderItem::NodeText(int field) const {
    // The number is the column's Field, fixed when the columns are built, not its place on screen,
    // so the right text is found after columns have been exchanged.
    switch (field) {
        case 0:
            return Account;
        case 1:
            return QStringLiteral("+");
        case 2:
            return TBatchOrderEntryFrm::FormatQuantity(Qty);
        case 3:
            return QStringLiteral("-");
        case 4:
            return ManyOrderEntry::Text("Delete");
        default:
            return {};
    }
}

// --- the frame ---

TBatchOrderEntryFrm::TBatchOrderEntryFrm(QWidget* owner) : TFrameKx2Base(owner) {
    // Sets just the name and size. The control pointers stay unset until CreateForm, which is why
    // the destructor and resizeEvent test for them first.
    setObjectName(QStringLiteral("BatchOrderEntryFrm"));
    resize(375, 500);
}

// The registered prototype only answers the registry: the form is built for a shown view,
// so no control outlives the application at the program's end.
void TBatchOrderEntryFrm::CreateForm() {
    // Seeds the generator behind the random sending order from the clock, so two views or two runs
    // do not repeat the same sequence.
    Random.seed(unsigned(std::chrono::steady_clock::now().time_since_epoch().count()));
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPixelSize(11);
    setFont(tahoma);

    orderEntryPanel = new QWidget(this);
    orderEntryPanel->setObjectName(QStringLiteral("orderEntryPanel"));
    defaultSettingGroupBox = new TColorGroupBox(orderEntryPanel);
    defaultSettingGroupBox->setObjectName(QStringLiteral("defaultSettingGroupBox"));
    defaultSettingGroupBox->setTitle(ManyOrderEntry::Text("Default Setting"));
    auto label = [](QWidget* parent, const char* name, const QString& text, int left, int top) {
        auto* l = new QLabel(text, parent);
        l->setObjectName(QString::fromLatin1(name));
        l->setGeometry(left, top, 66, 15);
        return l;
    };
    symbolLabel =
        label(defaultSettingGroupBox, "symbolLabel", ManyOrderEntry::Text("Symbol"), 9, 18);
    priceLabel = label(defaultSettingGroupBox, "priceLabel", ManyOrderEntry::Text("Price"), 9, 48);
    multiplierLabel = label(defaultSettingGroupBox, "multiplierLabel",
                            ManyOrderEntry::Text("Qty Multiplier"), 9, 77);
    // This caption may need two lines, so the geometry given by the helper is replaced with a
    // taller box: 28 pixels from 71 instead of 15 from 77.
    multiplierLabel->setWordWrap(true);
    multiplierLabel->setGeometry(9, 71, 68, 28);
    TIFLabel = label(defaultSettingGroupBox, "TIFLabel", ManyOrderEntry::Text("TIF"), 211, 18);
    orderTypeLabel =
        label(defaultSettingGroupBox, "orderTypeLabel", ManyOrderEntry::Text("Type"), 211, 48);
    refIDLabel =
        label(defaultSettingGroupBox, "refIDLabel", ManyOrderEntry::Text("Ref ID"), 211, 77);
    // As wide as the longest caption the languages give them ("參考編號"), up to their boxes.
    for (QLabel* l : {TIFLabel, orderTypeLabel, refIDLabel})
        l->setFixedWidth(44);

    TIFComboBox = new TColorCombobox(defaultSettingGroupBox);
    TIFComboBox->setObjectName(QStringLiteral("TIFComboBox"));
    TIFComboBox->setGeometry(256, 14, 91, 21);
    orderTypeCombobox = new TColorCombobox(defaultSettingGroupBox);
    orderTypeCombobox->setObjectName(QStringLiteral("orderTypeCombobox"));
    orderTypeCombobox->setGeometry(256, 44, 91, 21);
    for (TColorCombobox* c : {TIFComboBox, orderTypeCombobox})
        c->setEditable(false);
    refIDEdit = new TColorEdit(defaultSettingGroupBox);
    refIDEdit->setObjectName(QStringLiteral("refIDEdit"));
    refIDEdit->setGeometry(256, 74, 91, 21);

    // Makes the small box beside an entry that locks it. The link between each box and its field
    // is made later, in InitializeFrame, once the edits exist.
    auto lock = [this](const char* name, int left, int top) {
        auto* c = new TColorCheckBox(defaultSettingGroupBox);
        c->setObjectName(QString::fromLatin1(name));
        c->setGeometry(left, top, 15, 15);
        return c;
    };
    symbolCheckBox = lock("symbolCheckBox", 193, 17);
    priceCheckBox = lock("priceCheckBox", 193, 47);
    multiplierCheckBox = lock("multiplierCheckBox", 193, 77);
    TIFCheckBox = lock("TIFCheckBox", 349, 17);
    orderTypeCheckBox = lock("orderTypeCheckBox", 349, 47);
    refIDCheckBox = lock("refIDCheckBox", 349, 77);

    QFont side(QStringLiteral("Arial Black"));
    side.setPixelSize(27);
    auto sideButton = [&](const char* name, const QString& text, int left) {
        auto* b = new TeButton(defaultSettingGroupBox);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        b->setFont(side);
        b->setGeometry(left, 112, 72, 53);
        // Inside a dialog an auto-default button can be pressed by Enter in another field. Turning
        // this off keeps Enter from sending the batch.
        b->setAutoDefault(false);
        return b;
    };
    buyBtn = sideButton("buyBtn", ManyOrderEntry::Text("Buy"), 11);
    sellBtn = sideButton("sellBtn", ManyOrderEntry::Text("Sell"), 93);

    TemplateGroupBox = new TColorGroupBox(orderEntryPanel);
    TemplateGroupBox->setObjectName(QStringLiteral("TemplateGroupBox"));
    TemplateGroupBox->setTitle(ManyOrderEntry::Text("Template"));
    orderFileLabel = new QLabel(ManyOrderEntry::Text("Order File"), TemplateGroupBox);
    orderFileLabel->setObjectName(QStringLiteral("orderFileLabel"));
    orderFileLabel->setGeometry(9, 18, 60, 15);
    orderFileComboBox = new TColorCombobox(TemplateGroupBox);
    orderFileComboBox->setObjectName(QStringLiteral("orderFileComboBox"));
    // The list must be made editable before the completer is removed, because Qt creates the line
    // edit and its completer at this step.
    orderFileComboBox->setEditable(true);
    orderFileComboBox->setCompleter(nullptr);
    // Qt would otherwise add whatever was typed to the list when Enter is pressed. Names get in
    // through ListBatchOrderFile instead, after the file was found to exist.
    orderFileComboBox->setInsertPolicy(QComboBox::NoInsert);
    orderFileComboBox->setGeometry(78, 14, 110, 21);
    auto fileButton = [this](const char* name, const QString& text, int left) {
        auto* b = new TeButton(TemplateGroupBox);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        b->setGeometry(left, 13, 45, 25);
        b->setAutoDefault(false);
        return b;
    };
    newBtn = fileButton("newBtn", ManyOrderEntry::Text("New"), 200);
    saveBtn = fileButton("saveBtn", ManyOrderEntry::Text("Save"), 250);
    deleteBtn = fileButton("deleteBtn", ManyOrderEntry::Text("Delete"), 300);

    gridViewPanel = new QWidget(this);
    gridViewPanel->setObjectName(QStringLiteral("gridViewPanel"));
    FBatchOrderEntryGrid = new rt::TTreeGrid(gridViewPanel);
    FBatchOrderEntryGrid->setObjectName(QStringLiteral("FBatchOrderEntryGrid"));

    connect(buyBtn, &QPushButton::clicked, this, [this] { buyBtnClick(); });
    connect(sellBtn, &QPushButton::clicked, this, [this] { sellBtnClick(); });
    connect(newBtn, &QPushButton::clicked, this, [this] { newBtnClick(); });
    connect(saveBtn, &QPushButton::clicked, this, [this] { saveBtnClick(); });
    connect(deleteBtn, &QPushButton::clicked, this, [this] { deleteBtnClick(); });
    // The activated signal is raised by a user's choice, not by code that sets the index, so
    // InitBatchOrderEntry can reset the list without loading a file. The same holds for the two
    // lists connected below.
    connect(orderFileComboBox, QOverload<int>::of(&QComboBox::activated), this,
            [this](int) { orderFileComboBoxSelect(); });
    connect(orderTypeCombobox, QOverload<int>::of(&QComboBox::activated), this,
            [this](int) { orderTypeComboboxChange(); });
    connect(TIFComboBox, QOverload<int>::of(&QComboBox::activated), this,
            [this](int) { TIFComboBoxChange(); });
    // Enter in the file name box is caught by eventFilter, which loads the typed name.
    if (orderFileComboBox->lineEdit())
        orderFileComboBox->lineEdit()->installEventFilter(this);
}

// A frame that never had CreateForm run has no grid and nothing to release. For the others the
// grid is deleted by hand, because Qt deletes child widgets in the base class destructor, by which
// time FRows would already be destroyed.
TBatchOrderEntryFrm::~TBatchOrderEntryFrm() {
    if (!FBatchOrderEntryGrid)
        return;
    // The grid goes before the rows it shows.
    delete FBatchOrderEntryGrid;
    FBatchOrderEntryGrid = nullptr;
    FRows.Items.clear();
    // Takes this frame's callback off the symbol item; left in place, the next data would call
    // into a destroyed object.
    UnSubscribeSymbol();
    m_handles.clear();
}

// Works as a pair with GetFrameMenuItemIndex: with the category style on they answer 1 and 27,
// otherwise 0 and 0. Both read the same stored switch, so the two answers cannot disagree.
int TBatchOrderEntryFrm::GetFrameGroupIndex() const {
    return batchCategoryStyle() ? 1 : 0;
}

int TBatchOrderEntryFrm::GetFrameMenuItemIndex() const {
    return batchCategoryStyle() ? 27 : 0;
}

QString TBatchOrderEntryFrm::GetMenuCaption() const {
    return batchCategoryStyle() ? ManyOrderEntry::Text("Batch Order Entry")
                                : ManyOrderEntry::Text("Enter Batch Order");
}

// The view is offered only to a user who holds the entitlement named by GetRequireEntitlement.
bool TBatchOrderEntryFrm::GetIsVisible() const {
    return ManyOrderEntry::Entitled(GetRequireEntitlement());
}

// Makes a complete working view, unlike the bare constructor. UpdateColor and UpdateFont come
// after InitUI because they walk the grid's columns, which InitUI creates. The listeners are added
// last, so no event reaches a view whose controls are missing.
TFrameKx2Base* TBatchOrderEntryFrm::Clone() {
    auto* view = new TBatchOrderEntryFrm;
    view->CreateForm();
    view->InitializeFrame();
    view->InitUI();
    view->UpdateColor();
    view->UpdateFont();
    TKx2EventMgr* hub = TKx2EventMgr::GetInstance();
    // The handle is kept in m_handles, which the destructor clears. The lambdas hold a bare
    // pointer to the view, so they must not stay registered longer than it lives.
    view->m_handles.push_back(hub->ListenChannel(
        kx2cid::COLORUPDATE, [view](TObjectRef, TObjectRef) { view->UpdateColor(); }, view));
    view->m_handles.push_back(hub->ListenChannel(
        kx2cid::COPYORDER, [view](TObjectRef e, TObjectRef) { view->CopyOrder(e); }, view));
    view->m_handles.push_back(TGlobalSelection::GetInstance().ListenChannel(
        QStringLiteral("0"), [view](TObjectRef e, TObjectRef) { view->UpdateSymbol(e); }, view));
    return view;
}

// Creates the three edits that CreateForm leaves out and ties the locks to their fields. It needs
// the group boxes of CreateForm, and InitUI needs these edits.
void TBatchOrderEntryFrm::InitializeFrame() {
    FBatchOrderEntryGrid->SetIndent(0);
    symbolEdit = new TSymbolHistoryEdit(defaultSettingGroupBox);
    symbolEdit->setObjectName(QStringLiteral("symbolEdit"));
    symbolEdit->setGeometry(78, 14, 110, 21);
    // Leaving the field is what applies a typed symbol, so no subscription is made for each
    // letter.
    symbolEdit->OnExit = [this](QObject*) { SymbolExit(); };
    priceEdit = new TPriceEntryEdit(defaultSettingGroupBox);
    priceEdit->setObjectName(QStringLiteral("priceEdit"));
    priceEdit->setGeometry(78, 44, 110, 21);
    priceEdit->Rules().Negative = true;
    multiplierEdit = new TQuantityEdit(defaultSettingGroupBox);
    multiplierEdit->setObjectName(QStringLiteral("multiplierEdit"));
    multiplierEdit->setGeometry(78, 74, 110, 21);
    multiplierEdit->SetLotSize(1);
    connect(multiplierEdit, &QLineEdit::textChanged, this, [this] { MultiplierEditOnChange(); });
    for (QWidget* w : {static_cast<QWidget*>(symbolEdit), static_cast<QWidget*>(priceEdit),
                       static_cast<QWidget*>(multiplierEdit), static_cast<QWidget*>(TIFComboBox),
                       static_cast<QWidget*>(orderTypeCombobox)})
        w->installEventFilter(this);
    // In an editable list the keyboard focus sits on the inner line edit, so the filter has to be
    // on that as well as on the outer control.
    if (symbolEdit->lineEdit())
        symbolEdit->lineEdit()->installEventFilter(this);
    for (QWidget* w : {static_cast<QWidget*>(TIFComboBox), static_cast<QWidget*>(orderTypeCombobox),
                       static_cast<QWidget*>(refIDEdit)})
        w->installEventFilter(this);

    const std::pair<TColorCheckBox*, QWidget*> locks[] = {
        {symbolCheckBox, symbolEdit},           {priceCheckBox, priceEdit},
        {multiplierCheckBox, multiplierEdit},   {TIFCheckBox, TIFComboBox},
        {orderTypeCheckBox, orderTypeCombobox}, {refIDCheckBox, refIDEdit}};
    // The init-captures copy the two pointers, since structured bindings cannot be captured by
    // name in C++17 and the loop's references would not last until a click.
    for (const auto& [box, field] : locks)
        connect(box, &QCheckBox::toggled, this,
                [this, box = box, field = field] { setLock(box, field); });

    const QString documents = TUserConfigMgr::GetInstance().GetUserDocumentPath();
    // The trailing slash matters: file paths are built further down by joining this text, the name
    // and ".csv" directly.
    FOrderFolder = QDir(documents).filePath(QStringLiteral("BulkOrders")) + u'/';
    // Backups are searched for in the same folder as the order files themselves.
    FRecoveryFolder = FOrderFolder;
    RandomSequence = ManyOrderEntry::ClientAppYes("RandomSequenceSubmit");
    GTDFilter = ManyOrderEntry::ClientAppYes("GTDOrderFilterOption");
}

// Fills the lists according to the user's entitlements, then resets the entries, the grid and the
// file list. SetGridTextFont comes last because it sizes columns that must already exist.
void TBatchOrderEntryFrm::InitUI() {
    orderTypeCombobox->clear();
    // Limit here and Day below need no entitlement and come first, so index 0 is present and means
    // the plain choice. InitDefaultEntry and HandleGTDSelected rely on that.
    orderTypeCombobox->addItem(ManyOrderEntry::Text("Limit"));
    const std::pair<const char*, const char*> types[] = {{"Market", "OEMarketOrder"},
                                                         {"Auction", "OEAO"},
                                                         {"Auction Limit", "OEALO"},
                                                         {"Enhanced Limit", "OEEnhanced"},
                                                         {"MOO", "OEMarketOnOpen"},
                                                         {"MOC", "OEMarketOnClose"},
                                                         {"LOC", "OELOC"}};
    // A choice the user may not use is left out instead of greyed. Positions after the first
    // therefore vary between users, which is why the rest of the code compares texts and not
    // indexes.
    for (const auto& [text, right] : types)
        if (ManyOrderEntry::Entitled(QString::fromLatin1(right)))
            orderTypeCombobox->addItem(ManyOrderEntry::Text(text));
    TIFComboBox->clear();
    TIFComboBox->addItem(ManyOrderEntry::Text("Day"));
    const std::pair<const char*, const char*> tifs[] = {
        {"FAK", "OEFAK"}, {"FOK", "OEFOK"}, {"GTC", "OEGoodtillCancel"}, {"AON", "OEAON"}};
    for (const auto& [text, right] : tifs)
        if (ManyOrderEntry::Entitled(QString::fromLatin1(right)))
            TIFComboBox->addItem(ManyOrderEntry::Text(text));
    InitDefaultEntry();
    InitBatchOrderEntryGrid();
    InitBatchOrderEntry();
    QFont courier(QStringLiteral("Courier"));
    courier.setPointSize(11);
    SetGridTextFont(courier);
}

// Puts the entries back to a neutral state with the locks open. The multiplier starts at 0, which
// SubmitOrders refuses, so the user has to enter one before anything can be sent.
void TBatchOrderEntryFrm::InitDefaultEntry() {
    symbolEdit->setSymbol(QString());
    multiplierEdit->setText(QStringLiteral("0"));
    priceEdit->setText(QStringLiteral("0"));
    TIFComboBox->setCurrentIndex(0);
    orderTypeCombobox->setCurrentIndex(0);
    refIDEdit->clear();
    for (TColorCheckBox* c : {symbolCheckBox, priceCheckBox, multiplierCheckBox, TIFCheckBox,
                              orderTypeCheckBox, refIDCheckBox})
        c->setChecked(false);
    // The applied symbol is cleared along with the subscription. If it were kept, entering the
    // same symbol again would look unchanged to SymbolExit and would not subscribe.
    UnSubscribeSymbol();
    FAppliedSymbol.clear();
    FSide = 0;
}

// A locked field is simply disabled. UpdateSymbol, CopyOrder and ReceiveSymbol look at the lock,
// at the enabled state or at both before they overwrite a value.
void TBatchOrderEntryFrm::setLock(TColorCheckBox* lock, QWidget* field) {
    field->setEnabled(!lock->isChecked());
}

void TBatchOrderEntryFrm::resizeEvent(QResizeEvent* event) {
    TFrameKx2Base::resizeEvent(event);
    // Qt can deliver a resize before CreateForm has run, when there are no panels to place.
    if (!orderEntryPanel)
        return;
    const int w = width();
    // The top part has a fixed height of 226: 177 for the settings and the remaining 49 for the
    // template box. The grid takes what is left, and not less than 0 when the frame is very low.
    orderEntryPanel->setGeometry(0, 0, w, 226);
    defaultSettingGroupBox->setGeometry(0, 0, w, 177);
    TemplateGroupBox->setGeometry(0, 177, w, 226 - 177);
    gridViewPanel->setGeometry(0, 226, w, qMax(0, height() - 226));
    FBatchOrderEntryGrid->setGeometry(0, 0, gridViewPanel->width(), gridViewPanel->height());
}

// --- symbol and market data ---

void TBatchOrderEntryFrm::SymbolExit() {
    // Applies what the symbol field holds: clean the text, put it in its valid form, then move the
    // subscription if it changed. It runs on leaving the field and is also called directly when an
    // event or a key sets the symbol.
    OrderEntryShared::PaintEntries({symbolEdit}, OrderEntryShared::ControlColoursOf(*this),
                                   coEntryInactiveBground);
    QString text = symbolEdit->currentText().trimmed();
    // A symbol that holds a field separator is dropped entirely, and the empty text then also ends
    // the current subscription below.
    if (OrderEntryShared::HoldsFieldSeparator(text)) {
        symbolEdit->setSymbol(QString());
        text.clear();
    }
    if (!text.isEmpty()) {
        text = GetValidSymbol(text);
        // The field is rewritten only if the valid form differs, for example when GetValidSymbol
        // changed what was typed.
        if (symbolEdit->currentText() != text)
            symbolEdit->setSymbol(text);
    }
    // Passing through the field without a change keeps the current item, so a price the user has
    // set is not overwritten by a new first tick.
    if (text != FAppliedSymbol) {
        // The old item must be released first, because SubscribeSymbol overwrites FSymbolItem and
        // its callback could no longer be removed.
        UnSubscribeSymbol();
        SubscribeSymbol(text);
        FAppliedSymbol = text;
        priceEdit->Rules().Symbol = text;
    }
}

// Finds the symbol's item and listens for its data. With an empty symbol, no manager or no item it
// returns with nothing subscribed, and FSymbolItem is then null for the callers that test it.
void TBatchOrderEntryFrm::SubscribeSymbol(const QString& symbol) {
    if (symbol.isEmpty())
        return;
    TsubMgr* mgr = TsubMgr::last();
    if (!mgr)
        return;
    FSymbolItem = mgr->symbolOf(symbol);
    if (!FSymbolItem)
        return;
    // Being static, this weak pointer outlives the frames, so the address stored in FSymbolOwner
    // stays valid. It lets later code ask whether the manager still exists before it touches the
    // item.
    static std::weak_ptr<TsubMgr*> lifetime;
    lifetime = mgr->lifetime();
    FSymbolOwner = &lifetime;
    FSymbolItem->AddOnData(QByteArray("TBatchOrderEntryFrm.ReceiveSymbol"), this,
                           [this](void* data) { ReceiveSymbol(data); });
    // An item with a nonzero state is handled at once instead of waiting for its next update,
    // which for a quiet symbol could take long.
    if (FSymbolItem->state != 0)
        ReceiveSymbol(FSymbolItem);
}

// The item is touched only while its manager is alive; the pointer is dropped in either case.
// Calling this without a subscription, or twice, does nothing.
void TBatchOrderEntryFrm::UnSubscribeSymbol() {
    if (FSymbolItem && FSymbolOwner &&
        TsubMgr::alive(*static_cast<const std::weak_ptr<TsubMgr*>*>(FSymbolOwner)))
        FSymbolItem->DeleteOnData(QByteArray("TBatchOrderEntryFrm.ReceiveSymbol"), this);
    FSymbolItem = nullptr;
}

void TBatchOrderEntryFrm::ReceiveSymbol(void* data) {
    auto* item = static_cast<TsubItem*>(data);
    // Data that belongs to an item other than the current one is ignored, as after a change of
    // symbol.
    if (!item || item != FSymbolItem)
        return;
    // A disabled price field is left alone: it is either locked by the user or belongs to an order
    // type that has no price. Text that does not parse also leaves the old price standing.
    if (priceEdit->isEnabled()) {
        double last = 0;
        if (rt::TryStrToFloat(item->getValue(3).trimmed(), last))
            priceEdit->SetValue(last);
    }
    const QString ladder = item->getValue(73).trimmed();
    // The table from this field is handed to the price edit only if the collection knows it;
    // otherwise the edit keeps the one it had.
    if (!ladder.isEmpty())
        if (TSpreadTable* table = TSpreadCollection::GetInstance().GetSpreadTable(ladder))
            priceEdit->SetSpread(table);
    // GTC may have been chosen before the symbol had data, when HandleGTDSelected returns early,
    // so its rule is applied again now.
    HandleGTDSelected();
    // Later ticks of the symbol never move the price the user is setting.
    QMetaObject::invokeMethod(
        this,
        [this, item] {
            // This runs from the event loop, after the current callback has returned, so the
            // item's listener list is not altered while it is being walked. The symbol may have
            // changed in between, hence the second look at the item and its manager. FSymbolItem
            // itself stays set, since the step size and the exchange are still read from it.
            if (item == FSymbolItem && FSymbolOwner &&
                TsubMgr::alive(*static_cast<const std::weak_ptr<TsubMgr*>*>(FSymbolOwner)))
                item->DeleteOnData(QByteArray("TBatchOrderEntryFrm.ReceiveSymbol"), this);
        },
        Qt::QueuedConnection);
}

// Follows the symbol selected elsewhere in the application unless this view's symbol is locked.
void TBatchOrderEntryFrm::UpdateSymbol(TObjectRef event) {
    const TAttrObject* values = event.as<TAttrObject>();
    if (!values || symbolCheckBox->isChecked() || !symbolEdit->isEnabled())
        return;
    const QString symbol = values->getValue(0);
    // Stops early when nothing changed, so a repeated selection costs no validation.
    if (symbol == symbolEdit->currentText())
        return;
    symbolEdit->setSymbol(symbol);
    // No one left the field, so the step that validates and subscribes has to be called here.
    SymbolExit();
}

// Takes symbol and price from an order copied elsewhere; the quantity and the other values of that
// order are not used.
void TBatchOrderEntryFrm::CopyOrder(TObjectRef event) {
    const TzubOrder* order = event.as<TzubOrder>();
    if (!order)
        return;
    // With the symbol locked, an order for another symbol is refused whole, since its price would
    // be meaningless here. An order with the same symbol, or with none, can still supply its
    // price.
    if (symbolCheckBox->isChecked() && !order->symbol.isEmpty() &&
        order->symbol != symbolEdit->currentText())
        return;
    if (!order->symbol.isEmpty() && !symbolCheckBox->isChecked() && symbolEdit->isEnabled()) {
        // The symbol goes first because SymbolExit may fill in a price at once from data already
        // held; the order's own price then replaces it.
        symbolEdit->setSymbol(order->symbol);
        SymbolExit();
    }
    // A price within 0.000001 of zero counts as not given. The absolute value lets negative prices
    // through, so -0.5 is copied.
    if (std::fabs(order->price) > 0.000001 && !priceCheckBox->isChecked() && priceEdit->isEnabled())
        priceEdit->SetValue(order->price);
}

// Opens or closes the price field to suit the order type. Types with a price give it back unless
// it is locked; types without one set it to 0 and also disable the lock, so that box cannot enable
// the field again.
void TBatchOrderEntryFrm::orderTypeComboboxChange() {
    const QString type = orderTypeCombobox->currentText().trimmed();
    if (type == ManyOrderEntry::Text("Limit") || type == ManyOrderEntry::Text("Enhanced Limit") ||
        type == ManyOrderEntry::Text("Auction Limit") || type == ManyOrderEntry::Text("LOC")) {
        priceEdit->setEnabled(!priceCheckBox->isChecked());
        priceCheckBox->setEnabled(true);
    } else if (type == ManyOrderEntry::Text("Market") || type == ManyOrderEntry::Text("Auction") ||
               type == ManyOrderEntry::Text("MOO") || type == ManyOrderEntry::Text("MOC")) {
        priceEdit->setEnabled(false);
        priceEdit->SetValue(0);
        priceCheckBox->setEnabled(false);
    }
}

void TBatchOrderEntryFrm::TIFComboBoxChange() {
    HandleGTDSelected();
}

// With the filter option on, a GTC order is restricted to the plain Limit type. The rule waits
// until the symbol has data, and is tried again on each choice of time in force and when data
// arrives.
void TBatchOrderEntryFrm::HandleGTDSelected() {
    if (!GTDFilter || !FSymbolItem || FSymbolItem->state == 0)
        return;
    if (TIFComboBox->currentText().trimmed() == ManyOrderEntry::Text("GTC")) {
        // Setting the index from code does not raise the activated signal, so the price field has
        // to be brought in line by the call that follows.
        orderTypeCombobox->setCurrentIndex(0);
        orderTypeComboboxChange();
        orderTypeCombobox->setEnabled(false);
        orderTypeCheckBox->setEnabled(false);
    } else {
        orderTypeCheckBox->setEnabled(true);
        // On leaving GTC the list is given back according to its lock, not simply enabled.
        orderTypeCombobox->setEnabled(!orderTypeCheckBox->isChecked());
    }
}

// Puts grouping commas into the multiplier while it is typed. Empty, zero and negative input is
// left as it is, so the field can be cleared and retyped.
void TBatchOrderEntryFrm::MultiplierEditOnChange() {
    const QString text = multiplierEdit->text();
    const int value = multiplierEdit->Value();
    if (text.isEmpty() || value <= 0)
        return;
    const QString formatted = rt::FormatFloat(QStringLiteral("#,##0"), value);
    if (formatted == text)
        return;
    // The cursor is remembered by its distance from the end, as commas are added to its left. In
    // "1234" with the cursor after the 1 the distance is 3, so in "1,234" it lands at 5 - 3 = 2,
    // still before the 2.
    const int fromEnd = text.size() - multiplierEdit->cursorPosition();
    // Without the blocker the setText below would raise textChanged and enter this method again.
    const QSignalBlocker block(multiplierEdit);
    multiplierEdit->setText(formatted);
    multiplierEdit->setCursorPosition(qMax(0, int(formatted.size()) - fromEnd));
}

// Gives the fields that may take the focus after the named one, in tab order. From the price
// field, for example, it is the multiplier, the time in force, the type and the reference; an
// unknown field gives an empty list.
QList<QWidget*> TBatchOrderEntryFrm::focusCandidates(QObject* field) const {
    QList<QWidget*> chain = {priceEdit, multiplierEdit, TIFComboBox, orderTypeCombobox, refIDEdit};
    if (field == symbolEdit || (symbolEdit && field == symbolEdit->lineEdit()))
        return chain;
    if (field == priceEdit)
        return chain.mid(1);
    if (field == multiplierEdit)
        return chain.mid(2);
    if (field == TIFComboBox)
        return chain.mid(3);
    if (field == orderTypeCombobox)
        return chain.mid(4);
    return {};
}

// Does three jobs for the watched controls: colours the focused entry, limits what can be typed as
// a symbol, and moves the focus on Tab and Enter. True means the key is used up here; focus events
// are coloured and then passed on.
bool TBatchOrderEntryFrm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn &&
        (watched == TIFComboBox || watched == orderTypeCombobox || watched == refIDEdit)) {
        OrderEntryShared::PaintEntries(
            {static_cast<QWidget*>(watched)}, OrderEntryShared::ControlColoursOf(*this),
            OrderEntryShared::SchemeColour(FScheme, "coEntryActiveBground",
                                           coEntryInactiveBground));
    } else if (event->type() == QEvent::FocusOut &&
               (watched == TIFComboBox || watched == orderTypeCombobox || watched == refIDEdit)) {
        OrderEntryShared::PaintEntries({static_cast<QWidget*>(watched)},
                                       OrderEntryShared::ControlColoursOf(*this),
                                       coEntryInactiveBground);
    }
    if (event->type() != QEvent::KeyPress)
        return TFrameKx2Base::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (orderFileComboBox->lineEdit() && watched == orderFileComboBox->lineEdit()) {
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            !orderFileComboBox->currentText().isEmpty()) {
            orderFileComboBoxSelect();
            return true;
        }
        return false;
    }
    const bool inSymbol = watched == symbolEdit || watched == symbolEdit->lineEdit();
    // The symbol takes letters, digits, "." and "/" along with control characters; a blank or "-"
    // is swallowed. Keys without text skip this test and go on.
    if (inSymbol && !key->text().isEmpty()) {
        const QChar c = key->text().at(0);
        const bool passes = c == u'\b' || c == u'.' || c == u'/' || (c >= u'0' && c <= u'9') ||
                            (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') ||
                            c.unicode() < 32;
        if (!passes)
            return true;
    }
    if (key->key() != Qt::Key_Tab && key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return TFrameKx2Base::eventFilter(watched, event);
    const QList<QWidget*> candidates = focusCandidates(watched);
    // Fields outside the chain, such as the reference at its end, keep the normal Tab behaviour.
    if (candidates.isEmpty())
        return TFrameKx2Base::eventFilter(watched, event);
    // Without a symbol the key is swallowed and the focus stays, so the user cannot tab past an
    // empty symbol.
    if (symbolEdit->currentText().trimmed().isEmpty())
        return true;
    // This has to come before the search below, because applying the symbol can disable the order
    // type or the price, and a disabled field must not be picked.
    if (inSymbol)
        SymbolExit();
    // The first usable field wins: with a Market order the price is disabled, so Tab in the symbol
    // goes straight to the multiplier.
    for (QWidget* w : candidates)
        if (w->isVisible() && w->isEnabled() && w->focusPolicy() != Qt::NoFocus) {
            w->setFocus(Qt::TabFocusReason);
            return true;
        }
    return true;
}

// --- colours and fonts ---

void TBatchOrderEntryFrm::UpdateColor() {
    // The base class loads its colours first, since several of them serve as fallbacks below.
    // FScheme must be set before the first use of the colour helper, which looks up its keys in
    // that scheme.
    InitializeColor();
    FScheme = OrderEntryShared::SchemeName();
    OrderEntryShared::KeepControlsReadable(*this, FScheme);
    const auto colour = [this](const char* key, rt::TColor fallback) {
        return OrderEntryShared::SchemeColour(FScheme, key, fallback);
    };
    FGridSelBack = colour("coOrdSelectedBground", rt::clHighlight);
    FGridSelFont = colour("coOrdSelectedFground", rt::clHighlightText);
    FGridLine = colour("coOrdLineColor", rt::clBtnShadow);
    FGridFixed = colour("coOrdFixedColor", rt::clBtnFace);
    FGridBack = colour("coOrdBkBground", GridBackColor);
    FGridFont = colour("coOrdBkFground", DataColor);
    FBuyColour = colour("coBuyColorFground", rt::TColor(0xFF0000));
    FSellColour = colour("coSellColorFground", rt::TColor(0x0000FF));
    const OrderEntryShared::TControlColours c = OrderEntryShared::ControlColoursOf(*this);
    for (QWidget* w : {static_cast<QWidget*>(this), orderEntryPanel, gridViewPanel})
        applyBackColor(w, BackColor);
    OrderEntryShared::PaintLabels(
        {defaultSettingGroupBox, TemplateGroupBox, symbolLabel, priceLabel, multiplierLabel,
         TIFLabel, orderTypeLabel, refIDLabel, orderFileLabel},
        c);
    OrderEntryShared::PaintButtons({newBtn, saveBtn, deleteBtn}, ButtonFontColor, ButtonBackColor);
    OrderEntryShared::PaintEntries({TIFComboBox, orderTypeCombobox, orderFileComboBox,
                                    multiplierEdit, symbolEdit, priceEdit, refIDEdit},
                                   c, coEntryInactiveBground);
    OrderEntryShared::PaintCheckBoxes({symbolCheckBox, priceCheckBox, multiplierCheckBox,
                                       TIFCheckBox, orderTypeCheckBox, refIDCheckBox},
                                      c);
    // The side buttons use the scheme's own buy and sell colours, apart from the three plain
    // buttons painted above.
    OrderEntryShared::PaintSideButtons(buyBtn, sellBtn, FScheme, FBuyColour, FSellColour, c,
                                       nullptr);
    // The spin buttons of the two number fields follow the scheme's buttons.
    multiplierEdit->SetBorderColor(coBorderColor);
    multiplierEdit->SetButtonColor(ButtonBackColor);
    multiplierEdit->SetArrowColor(coArrowColor);
    priceEdit->SetBorderColor(coBorderColor);
    priceEdit->SetButtonColor(ButtonBackColor);
    priceEdit->SetArrowColor(coArrowColor);
    applyGridColours();
}

// Applies the colours stored by UpdateColor, so it must run after that method has filled them and
// after the columns exist.
void TBatchOrderEntryFrm::applyGridColours() {
    rt::TTreeGrid* grid = FBatchOrderEntryGrid;
    grid->SetFixedColor(FGridFixed);
    grid->SetColor(FGridBack);
    grid->SetFontColor(FGridFont);
    grid->SetSelectionColors(FGridSelBack, FGridSelFont);
    // Schemes that draw their own lines get the flat look with separate horizontal and vertical
    // colours, and here DataColor replaces the font colour set just above. The others use one
    // colour for both directions.
    if (SchemeDrawsOwnGridLines(FScheme)) {
        grid->SetCtl3D(false);
        grid->SetLineColors(coHorzLineColor, coVertLineColor);
        grid->SetFontColor(DataColor);
    } else {
        grid->SetCtl3D(true);
        grid->SetLineColors(FGridLine, FGridLine);
    }
    for (int i = 0; i < grid->ColCount(); ++i)
        grid->Column(i).TitleFontColor = TitleFontColor;
    for (int i = 0; i < grid->ColCount(); ++i)
        if (auto plug = std::dynamic_pointer_cast<TPlugColumn>(grid->Column(i).Handler))
            if (TYxPlugSection* section = plug->Sections()->Getsection(0)) {
                section->SetBorderColor(coBorderColor);
                section->SetColor(ButtonBackColor);
                section->SetFontcolor(DataColor);
            }
    grid->ColumnsChanged();
}

// Replaces the fonts that InitUI gave the cells and titles with the user's own. It sets no row
// height or column width itself; those come from SetGridTextFont.
void TBatchOrderEntryFrm::UpdateFont() {
    InitializeFont();
    FBatchOrderEntryGrid->setFont(DataFont);
    for (int i = 0; i < FBatchOrderEntryGrid->ColCount(); ++i)
        FBatchOrderEntryGrid->Column(i).TitleFont = TitleFont;
    FBatchOrderEntryGrid->ColumnsChanged();
}

// --- layout data ---

QByteArray TBatchOrderEntryFrm::GetLayoutData() {
    // The column order is nested comma text: the keys are joined first, and the whole entry is
    // then quoted as one item because it holds commas. SetLayoutData undoes the two levels in
    // reverse.
    rt::TStringList list;
    list.Add(QStringLiteral("ColList=") + rt::joinCommaText(FColKeys));
    LayoutData = GetBytes(list.CommaText());
    return LayoutData;
}

void TBatchOrderEntryFrm::SetLayoutData(const QByteArray& data) {
    TFrameKx2Base::SetLayoutData(data);
    const QString cols = OrderEntryShared::LayoutValues(data).value(QStringLiteral("ColList"));
    // A layout without a column list leaves the present order alone.
    if (!cols.isEmpty())
        SetGridColList(cols);
}

// --- the grid ---

void TBatchOrderEntryFrm::InitBatchOrderEntryGrid() {
    // Sets the grid up as a flat table with one fixed title row. The columns are built before the
    // root node is attached, so the rows have columns to be drawn in once they are shown.
    rt::TTreeGrid* grid = FBatchOrderEntryGrid;
    // The column order changes only through the layout data: a dragged title stays put.
    grid->SetColMoving(false);
    grid->SetHTMLDrawing(true);
    grid->SetWordWrap(false);
    grid->SetShowRoot(false);
    grid->SetShowButtons(false);
    grid->SetRowSelect(false);
    grid->SetFixedRows(1);
    grid->OnKeyDown = [this](int& key, Qt::KeyboardModifiers) { (void)key; };
    InitBatchOrderEntryGridColHeader();
    ClearBatchEntryGrid();
    grid->SetRootNode(&FRows);
}

void TBatchOrderEntryFrm::InitBatchOrderEntryGridColHeader() {
    rt::TTreeGrid* grid = FBatchOrderEntryGrid;
    // Qt answers -1 for a font whose size was given in pixels, so the size is raised to at least
    // 1. Widths worked out from that are provisional: SetGridTextFont sets them again from the
    // final font.
    const int size = qMax(1, grid->font().pointSize());
    QVector<rt::TTreeGridColumn> columns;
    // FColKeys follows the shown order of the columns and starts in table order. It is the one
    // place where a column number is turned into a key, so it must change whenever the grid's
    // columns do.
    FColKeys.clear();
    for (int i = 0; i < int(std::size(kColumns)); ++i) {
        rt::TTreeGridColumn column;
        column.Key = QString::fromLatin1(kColumns[i].key);
        column.Caption = ManyOrderEntry::Text(kColumns[i].key);
        column.Field = i;
        column.Alignment =
            column.Key == QLatin1String("Qty") ? rt::taRightJustify : rt::taLeftJustify;
        QFont title(QStringLiteral("Lucida Console"));
        title.setBold(true);
        title.setPointSize(size);
        column.TitleFont = title;
        column.Width = columnWidth(i, size);
        columns << column;
        FColKeys << column.Key;
    }
    grid->SetColumns(columns);
    // Handlers go on after SetColumns, as they are attached to the columns the grid now holds.
    grid->Column(0).Handler = std::make_shared<TBatchTextCell>(this, true);
    grid->Column(2).Handler = std::make_shared<TBatchTextCell>(this, false);
    for (int i : {1, 3, 4}) {
        auto plug = SetPlugColumn(grid, i, tetButton);
        plug->ButtonCaption = i == 1   ? QStringLiteral("+")
                              : i == 3 ? QStringLiteral("-")
                                       : ManyOrderEntry::Text("Delete");
        // The click passes on the shown column and row; the key is looked up only then, so a
        // button keeps its meaning after columns were exchanged.
        plug->OnButtonClick = [this](QObject*, int col, int row, TPressedButtons) {
            FBatchOrderEntryGridButtonClick(col, row);
        };
        if (TYxPlugSection* section = plug->Sections()->Getsection(0)) {
            section->SetBtnImageType(oiNull);
            section->SetCustomDrawOn(true);
        }
    }
    grid->ColumnsChanged();
}

void TBatchOrderEntryFrm::SetGridTextFont(const QFont& font) {
    rt::TTreeGrid* grid = FBatchOrderEntryGrid;
    // Starts from the grid's present font and replaces family, size, bold and italic, so its other
    // attributes survive. A size given in pixels has no point size and falls back to 11.
    QFont f = grid->font();
    f.setFamily(font.family());
    f.setPointSize(font.pointSize() > 0 ? font.pointSize() : 11);
    f.setBold(font.bold());
    f.setItalic(font.italic());
    grid->setFont(f);
    const int size = f.pointSize();
    // Size 11 gives a row height of 1.8 * 11 = 19.8, rounded up to 20. The titles below get 11 * 5
    // / 6 = 9.17, rounded up to 10.
    grid->SetDefaultRowHeight(int(std::ceil(1.8 * size)));
    for (int i = 0; i < int(std::size(kColumns)) && i < grid->ColCount(); ++i) {
        QFont title = font;
        title.setPointSize(int(std::ceil(size * 5.0 / 6.0)));
        grid->Column(i).TitleFont = title;
        // Widths follow the table's order, not the shown one.
        grid->Column(i).Width = columnWidth(i, size);
    }
    grid->ColumnsChanged();
}

// Brings the columns into a saved order by exchanging them pairwise, with FColKeys and the grid
// changed together so that they stay in step. Keys that are not known are passed over.
void TBatchOrderEntryFrm::SetGridColList(const QString& saved) {
    const QStringList wanted = rt::splitCommaText(saved);
    rt::TTreeGrid* grid = FBatchOrderEntryGrid;
    grid->BeginUpdate();
    for (int i = 0; i < wanted.size() && i < FColKeys.size(); ++i) {
        const int j = int(FColKeys.indexOf(wanted[i]));
        // From Account, Inc, Qty, Dec, Delete with "Qty,Account" wanted, step 0 exchanges places 0
        // and 2, and step 1 finds Account now at 2 and exchanges it with 1. The result is Qty,
        // Account, Inc, Dec, Delete.
        if (j >= 0 && j != i) {
            FColKeys.swapItemsAt(i, j);
            grid->ExchangeColumns(i, j);
        }
    }
    grid->EndUpdate();
}

QString TBatchOrderEntryFrm::FormatQuantity(int qty) {
    // Groups thousands, so 1500 shows as "1,500". Zero is answered separately because the zero
    // section of this pattern is an empty literal.
    return qty == 0 ? QStringLiteral("0") : rt::FormatFloat(QStringLiteral("#,##0;;''"), qty);
}

// The text is passed by reference since the check may replace it with the account it resolves to;
// callers should store the text as it is after the call.
bool TBatchOrderEntryFrm::ValidateAccountId(QString& text) const {
    return AccountResolution::ResolveAndCheck(text);
}

// During a submission the shared resolver is used; outside one, each call makes its own check.
bool TBatchOrderEntryFrm::submitAccount(QString& text) {
    return FSubmitAccounts ? FSubmitAccounts->ResolveAndCheck(text) : ValidateAccountId(text);
}

// Accepts digits and commas in whatever arrangement, and empty text too, so the callers deal with
// empty text first and still parse the number afterwards. "1,500" passes, "-5" and "1.5" do not.
bool TBatchOrderEntryFrm::ValidateQuantity(const QString& text) {
    const QString t = text.trimmed();
    for (QChar c : t)
        if (!((c >= u'0' && c <= u'9') || c == u','))
            return false;
    return true;
}

TBatchOrderItem* TBatchOrderEntryFrm::InsertIntoBatchOrderGrid(
    std::unique_ptr<TBatchOrderItem> item) {
    item->Parent = &FRows;
    item->Account = item->Account.trimmed();
    // The bare pointer is taken before the move empties the unique_ptr. It stays good while the
    // row is in the list, because a growing list moves the owning pointers and not the rows.
    TBatchOrderItem* kept = item.get();
    FRows.Items.push_back(std::move(item));
    FBatchOrderEntryGrid->NodesChanged();
    return kept;
}

// Takes over the rows and adds them inside one update, so a long file does not redraw the grid for
// each line.
void TBatchOrderEntryFrm::PrintBatchOrders(std::vector<std::unique_ptr<TBatchOrderItem>> items) {
    FBatchOrderEntryGrid->BeginUpdate();
    for (auto& item : items)
        InsertIntoBatchOrderGrid(std::move(item));
    FBatchOrderEntryGrid->EndUpdate();
}

void TBatchOrderEntryFrm::ClearBatchEntryGrid() {
    // An open editor belongs to a row that is about to be destroyed, so it is closed first and its
    // text is discarded.
    if (FBatchOrderEntryGrid->Editing())
        FBatchOrderEntryGrid->EndEdit(false);
    FRows.Items.clear();
    FBatchOrderEntryGrid->NodesChanged();
}

// Turns the text of a finished edit into a row value. Bad input leaves a defined state, an empty
// account or a quantity of 0, both of which CheckAllOrders refuses later.
void TBatchOrderEntryFrm::BatchOrderEntryGridValidateNodeData(rt::TTreeGridNode* node, int col,
                                                              QString text) {
    const QString key = FColKeys.value(col);
    if (key == QLatin1String("Account"))
        text = text.toUpper();
    auto* item = dynamic_cast<TBatchOrderItem*>(node);
    if (!item)
        return;
    text = text.trimmed();
    if (key == QLatin1String("Account")) {
        // In this mode the typed account is ignored and the row takes the login ID, or an empty
        // account when there is no session.
        if (TKx2ApplicationProfile::GetInstance().Mode == 1) {
            TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
            item->Account = session ? session->GetLoginID() : QString();
        } else if (text.isEmpty()) {
            item->Account.clear();
        } else if (ValidateAccountId(text)) {
            item->Account = text;
        } else {
            item->Account.clear();
            KX2MessageDlg(rt::Format(ManyOrderEntry::Text("Account \"%s\" Invalid."), {text}),
                          rt::mtError, rt::mbOK, 0);
        }
    } else if (key == QLatin1String("Qty")) {
        if (text.isEmpty()) {
            item->Qty = 0;
        } else if (ValidateQuantity(text)) {
            qint64 value = 0;
            // Parsing in 64 bits makes an overlarge number detectable: "3,000,000,000" reads as
            // 3000000000, exceeds 2147483647 and becomes 0 instead of wrapping. A lone "," leaves
            // no digits, fails to parse and also gives 0.
            const QString digits = QString(text).remove(u',');
            item->Qty = rt::TryStrToInt64(digits, value) && value >= 0 && value <= 2147483647
                            ? int(value)
                            : 0;
        } else {
            item->Qty = 0;
            KX2MessageDlg(
                rt::Format(ManyOrderEntry::Text(
                               "Invalid Order Qty [%s]! The Order Qty should be integer!"),
                           {text}),
                rt::mtWarning, rt::mbOK, 0);
        }
    }
    FBatchOrderEntryGrid->TextsChanged();
}

void TBatchOrderEntryFrm::ChooseAccountInfo() {
    rt::TTreeGrid* grid = FBatchOrderEntryGrid;
    // The picker applies to the account cell only; with the grid on another column there is no
    // cell to fill.
    if (FColKeys.value(grid->Col()) != QLatin1String("Account"))
        return;
    QString picked;
    // BrowseAccount is a hook that may not be installed, and false from it means that no account
    // was picked.
    if (!TAccountEdit::BrowseAccount || !TAccountEdit::BrowseAccount(picked))
        return;
    // The row is looked up after the picker has closed, so the account goes to the row that is
    // selected at that time.
    auto* item = dynamic_cast<TBatchOrderItem*>(grid->Selected());
    if (!item)
        return;
    try {
        grid->BeginUpdate();
        if (TAccountModel* accounts = TAccountModel::GetInstance())
            if (TAccount* account = accounts->GetAccountInfo(picked.trimmed()))
                picked = account->AccountID;
        item->Account = picked.trimmed();
        // The picked account replaces what the cell editor held.
        grid->EndEdit(false);
        grid->EndUpdate();
        grid->setFocus();
    } catch (const std::exception& e) {
        zubLogMsg(QString::fromLocal8Bit(e.what()), zubLogError);
    }
}

// Handles the three button columns. The key comes from FColKeys, because the column number is the
// one on screen and can differ from the table's.
void TBatchOrderEntryFrm::FBatchOrderEntryGridButtonClick(int col, int row) {
    rt::TTreeGrid* grid = FBatchOrderEntryGrid;
    auto* item = dynamic_cast<TBatchOrderItem*>(grid->GetNodeAtRow(row));
    if (!item)
        return;
    const QString key = FColKeys.value(col);
    grid->BeginUpdate();
    if (key == QLatin1String("Inc") || key == QLatin1String("Dec")) {
        // The step comes from the symbol's data and is 1 when there is no symbol, the text is not
        // a number, or the number is not positive.
        int step = 1;
        if (FSymbolItem &&
            (!rt::TryStrToInt(FSymbolItem->getValue(24).trimmed(), step) || step <= 0))
            step = 1;
        // The sum is made in 64 bits so that it cannot overflow before it is bounded. With a
        // quantity of 50 and a step of 100, the minus button gives -50, which becomes 0; at the
        // top it stops at 2147483647.
        const qint64 next = qint64(item->Qty) + (key == QLatin1String("Inc") ? step : -step);
        item->Qty = int(qBound(qint64(0), next, qint64(2147483647)));
        grid->TextsChanged();
    } else if (key == QLatin1String("Delete")) {
        // The editor may be open on the very row being removed, so it is closed before the row is
        // destroyed.
        if (grid->Editing())
            grid->EndEdit(false);
        for (auto it = FRows.Items.begin(); it != FRows.Items.end(); ++it)
            if (it->get() == item) {
                // Erasing destroys the row, so item is dangling from here on, and the loop must
                // stop because its iterator is no longer valid.
                FRows.Items.erase(it);
                break;
            }
        grid->NodesChanged();
    }
    grid->EndUpdate();
}

void TBatchOrderEntryFrm::newBtnClick() {
    FBatchOrderEntryGrid->BeginUpdate();
    // The new row has no account or quantity yet; it is checked when the batch is sent, not when
    // it is added.
    InsertIntoBatchOrderGrid(std::make_unique<TBatchOrderItem>());
    FBatchOrderEntryGrid->EndUpdate();
}

// --- order files ---

void TBatchOrderEntryFrm::InitBatchOrderEntry() {
    try {
        // Backups are tried only when no order file was found. If the recovery lists something,
        // the folder is read a second time to fill the file list.
        if (!ReadFiles(FOrderFolder)) {
            if (recoverFromFile(FRecoveryFolder, FOrderFolder))
                ReadFiles(FOrderFolder);
        }
        // Adding names can leave the first one selected, so the choice is cleared; otherwise a
        // file would look loaded while the grid is empty.
        orderFileComboBox->setCurrentIndex(-1);
        orderFileComboBox->setEditText(QString());
    } catch (const std::exception& e) {
        zubLogMsg(QStringLiteral("Initialize BatchOrder file fail with catch Exception: ") +
                      QString::fromLocal8Bit(e.what()),
                  zubLogError);
    }
}

// Answers true when at least one listed file is really there. The existence test covers a file
// that vanishes between the listing and this step.
bool TBatchOrderEntryFrm::ReadFiles(const QString& folder) {
    bool found = false;
    for (const QString& name : OrderFileFolder::ListCsvNames(folder)) {
        const QString path = QDir(folder).filePath(name + ".csv");
        if (QFile::exists(path)) {
            ListBatchOrderFile(name);
            found = true;
        } else {
            zubLogMsg(rt::Format(QStringLiteral("Load BatchEntry file %s fail "), {path}),
                      zubLogError);
        }
    }
    return found;
}

void TBatchOrderEntryFrm::ListBatchOrderFile(const QString& name) {
    ManyOrderEntry::AddName(orderFileComboBox, name);
}

bool TBatchOrderEntryFrm::recoverFromFile(const QString& from, const QString& to) {
    const bool listed = OrderFileFolder::RecoverBackups(from, to);
    if (!listed)
        zubLogMsg(QStringLiteral("Recover BatchOrder file fail!"), zubLogError);
    return listed;
}

std::unique_ptr<TBatchOrderItem> TBatchOrderEntryFrm::LoadBatchOrdersFromFile(
    const QString& line, QString& error) const {
    // Has three outcomes: a row; null with an error, when the account is refused; and null without
    // one, when the line does not have exactly two fields. An empty account is accepted, so an
    // unfinished batch can be stored and loaded again.
    error.clear();
    // A quantity with grouping commas has to be quoted in the file: ABC1,"1,500" gives two fields,
    // while the same line without quotes gives three and no row.
    const QStringList fields = rt::splitCommaText(line.trimmed());
    if (fields.size() != 2)
        return nullptr;
    auto item = std::make_unique<TBatchOrderItem>();
    QString account = fields[0].trimmed().toUpper();
    if (!account.isEmpty()) {
        if (!ValidateAccountId(account)) {
            error = ManyOrderEntry::Text("Invalid account!");
            return nullptr;
        }
        item->Account = account;
    }
    const QString qty = fields[1].trimmed();
    // A quantity that is empty, malformed or too large is not an error here; the row keeps its
    // default quantity.
    if (!qty.isEmpty() && ValidateQuantity(qty)) {
        // A quantity written with grouping commas reads as its digits.
        qint64 value = 0;
        if (rt::TryStrToInt64(QString(qty).remove(u','), value) && value >= 0 &&
            value <= 2147483647)
            item->Qty = int(value);
    }
    return item;
}

// Loads the named file in place of the present rows. The rows are not touched until the file has
// been read and parsed, so a refused question or a failed open leaves them as they were.
void TBatchOrderEntryFrm::orderFileComboBoxSelect() {
    const QString name = orderFileComboBox->currentText().trimmed();
    if (name.isEmpty()) {
        ManyOrderEntry::Warn(ManyOrderEntry::Text("Order file name should not be null!"));
        return;
    }
    // The name is joined into a path below, so one that is not a bare file name is turned away and
    // treated like a missing file.
    if (!OrderFileFolder::IsBareName(name)) {
        ManyOrderEntry::Warn(ManyOrderEntry::Text("Order file does not exist!"));
        return;
    }
    const QString path = FOrderFolder + name + ".csv";
    if (!QFile::exists(path)) {
        ManyOrderEntry::Warn(ManyOrderEntry::Text("Order file does not exist!"));
        zubLogMsg(QStringLiteral("Load order fail: ") + name + ".csv" + " does not exist!",
                  zubLogError);
        return;
    }
    // Rows on screen would be lost, so the user is asked first; an empty grid is filled without a
    // question.
    if (RowCount() > 0 &&
        !ManyOrderEntry::Ask(
            ManyOrderEntry::Text("Clear all the entry orders and load orders from file?"),
            rt::mtWarning))
        return;
    ListBatchOrderFile(name);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ManyOrderEntry::Warn(ManyOrderEntry::Text("Load file failed:") + u' ' + file.errorString());
        return;
    }
    // In the pattern "\r\n" stands before the single characters, so a Windows line end counts as
    // one break and not as two with an empty line between them.
    const QStringList lines =
        rt::ansiToString(file.readAll()).split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    file.close();
    std::vector<std::unique_ptr<TBatchOrderItem>> items;
    QString errors;
    int n = 1;
    // Index 0 is skipped because SaveBatchOrders writes the column titles there.
    for (int i = 1; i < lines.size(); ++i) {
        const QString trimmed = lines[i].trimmed();
        if (trimmed.isEmpty()) {
            // A file that ends in a line break yields one empty last piece, which is normal and
            // not logged; an empty line further up is.
            if (i + 1 < lines.size())
                zubLogMsg(rt::Format(QStringLiteral("[Line: %d] Load Batch Order: [%s] fail!"),
                                     {qint64(n), lines[i]}),
                          zubLogError);
            continue;
        }
        QString error;
        std::unique_ptr<TBatchOrderItem> item = LoadBatchOrdersFromFile(trimmed, error);
        ++n;
        // Errors are gathered and shown in one message after the loop. A bad line is left out, and
        // the remaining lines still load.
        if (!error.isEmpty()) {
            errors += rt::Format(ManyOrderEntry::Text("[Line: %d] %s, please check!"),
                                 {qint64(n), error}) +
                      QStringLiteral("\r\n");
            zubLogMsg(rt::Format(QStringLiteral("[Line: %d] Load Batch Order: [%s] fail!"),
                                 {qint64(n), trimmed}),
                      zubLogError);
        }
        if (item)
            items.push_back(std::move(item));
    }
    if (!errors.isEmpty())
        ManyOrderEntry::Warn(errors);
    FBatchOrderEntryGrid->BeginUpdate();
    ClearBatchEntryGrid();
    PrintBatchOrders(std::move(items));
    FBatchOrderEntryGrid->EndUpdate();
}

void TBatchOrderEntryFrm::saveBtnClick() {
    // The helper deals with the name and the row count, and calls back with the name under which
    // the rows are to be written.
    ManyOrderEntry::SaveNamed(orderFileComboBox, FOrderFolder, RowCount(),
                              [this](const QString& name) { SaveBatchOrders(name); });
}

void TBatchOrderEntryFrm::SaveBatchOrders(const QString& name) {
    if (name.isEmpty())
        return;
    // The title line is what the loader skips. Quantities are written as plain digits, without
    // grouping, so a row stays at two fields when it is read back.
    QString text =
        rt::Format(QStringLiteral("%s, %s"), {QStringLiteral("Account"), QStringLiteral("Qty")}) +
        QStringLiteral("\r\n");
    for (const auto& item : FRows.Items)
        text += rt::Format(QStringLiteral("%s, %d"), {item->Account, qint64(item->Qty)}) +
                QStringLiteral("\r\n");
    QString error;
    if (OrderFileFolder::SaveWhole(FOrderFolder + name + ".csv", rt::stringToAnsi(text), &error)) {
        ManyOrderEntry::Warn(ManyOrderEntry::Text("Save file success!"), rt::mtInformation);
    } else {
        ManyOrderEntry::Warn(ManyOrderEntry::Text("Save file failed!"));
        zubLogMsg(QStringLiteral("Save order file fail: ") + error, zubLogError);
    }
}

void TBatchOrderEntryFrm::deleteBtnClick() {
    ManyOrderEntry::DeleteNamed(orderFileComboBox, FOrderFolder);
}

void TBatchOrderEntryFrm::DeleteOrderFile(const QString& name) {
    ManyOrderEntry::DeleteOrderFile(orderFileComboBox, FOrderFolder, name);
}

// --- checking and sending ---

void TBatchOrderEntryFrm::buyBtnClick() {
    // The side has to be set before SubmitOrders, since FillOrder copies it into the orders: 0
    // here for Buy, 1 for Sell.
    FSide = 0;
    SubmitOrders();
}

void TBatchOrderEntryFrm::sellBtnClick() {
    FSide = 1;
    SubmitOrders();
}

// Runs one submission from start to end: close the open cell, freeze the shared values, check the
// rows, then send. Either every row passes or nothing is sent.
void TBatchOrderEntryFrm::SubmitOrders() {
    if (RowCount() == 0)
        return;
    // The cell still being edited is accepted, so a quantity just typed counts even if the user
    // goes straight to Buy. This must happen before the rows are read.
    if (FBatchOrderEntryGrid->Editing())
        FBatchOrderEntryGrid->EndEdit(true);
    if (multiplierEdit->Value() < 1) {
        ManyOrderEntry::Warn(ManyOrderEntry::Text("Quantity multiplier cannot be zero!"));
        return;
    }
    // A batch repeats its accounts: each is resolved once for this submission; the boxes'
    // order type and time in force are read once for it.
    FSubmitAccounts.emplace();
    FSubmitChoice = currentChoice();
    FSubmitFields = currentFields();
    // The destructor clears the frozen values on each way out, including a refusal or an
    // exception. If they stayed, the next use of FillOrder would take old prices and fields from
    // them.
    struct EndOfSubmit {
        TBatchOrderEntryFrm& view;
        ~EndOfSubmit() {
            view.FSubmitAccounts.reset();
            view.FSubmitChoice.reset();
            view.FSubmitFields.reset();
            view.FCheckedOrders.clear();
        }
    } endOfSubmit{*this};
    // The list places the very orders the checks passed: the service need not check again
    // those that passed without a word.
    std::optional<TOrderActionControl::TCheckedSubmission> checked;
    if (TOrderActionControl* service = TOrderActionControl::GetInstance())
        checked.emplace(*service);
    if (CheckAllOrders())
        SendGroupOrder();
}

// Reads the shared entries once into a plain struct, so the rows of one batch get the same values
// even if the boxes change while a message is open. The exchange is filled only when a symbol item
// is present.
TBatchOrderEntryFrm::TOrderFields TBatchOrderEntryFrm::currentFields() const {
    TOrderFields f;
    f.symbol = symbolEdit->currentText().trimmed();
    // The edit's value is already in the symbol's own price unit (its factor applied once).
    f.price = priceEdit->GetValueWithoutWarn();
    f.multiplier = qMax(0, multiplierEdit->Value());
    f.userRef = refIDEdit->text().trimmed();
    if (TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance())
        f.user = session->GetLoginID();
    f.orderSource = TAlerter::SessionOrderSource();
    if (FSymbolItem)
        f.exchange = FSymbolItem->getValue(20);
    return f;
}

void TBatchOrderEntryFrm::FillOrder(TzubOrder& order, const TBatchOrderItem& item) const {
    std::optional<TOrderFields> own;
    // own gives the freshly read values a place to live, so the reference stays valid until the
    // method ends; during a submission the frozen fields are used and own stays empty.
    const TOrderFields& f = FSubmitFields ? *FSubmitFields : own.emplace(currentFields());
    order.account = item.Account;
    order.symbol = f.symbol;
    order.price = f.price;
    // The product is formed in double: 100000 times 100000 is 10000000000, more than an int can
    // hold.
    order.qty = double(item.Qty) * double(f.multiplier);
    order.side = FSide;
    order.userRef = f.userRef;
    order.user = f.user;
    order.orderSource = f.orderSource;
    order.exchange = f.exchange;
    // Must be the last step: it may set the price to 0, and for GTC it copies the price and
    // quantity just filled in.
    SetOrderTypeValue(order);
}

// Checks each row and gathers the faults into one report, so the user sees them together. It
// returns true only if no row was refused.
bool TBatchOrderEntryFrm::CheckAllOrders() {
    if (symbolEdit->currentText().trimmed().isEmpty()) {
        ManyOrderEntry::Warn(ManyOrderEntry::Text("Symbol cannot be null!"));
        return false;
    }
    TOrderActionControl* service = TOrderActionControl::GetInstance();
    // Within a submission the orders the checks passed are the ones placed.
    const bool keepOrders = FSubmitAccounts.has_value();
    FCheckedOrders.clear();
    // One slot for each row, in the same order. A slot stays empty when its row fails, and
    // SendGroupOrder finds the order of row i at place i.
    if (keepOrders)
        FCheckedOrders.resize(FRows.Items.size());
    // Every row's order takes the box's reference: it is asked about once.
    std::optional<TOrderFields> own;
    const TOrderFields& fields = FSubmitFields ? *FSubmitFields : own.emplace(currentFields());
    const bool refusedRef = OrderEntryShared::HoldsFreeTextSeparator(fields.userRef);
    QString report;
    int number = 0;
    for (const auto& item : FRows.Items) {
        ++number;
        QString error;
        // A copy is checked, so a shortcut the user typed stays visible in the grid while the
        // order gets the resolved account.
        QString account = item->Account;
        if (account.trimmed().isEmpty())
            error = ManyOrderEntry::Text("Account cannot be null!");
        else if (!submitAccount(account))
            error = ManyOrderEntry::Text("Invalid account!");
        if (item->Qty < 1) {
            const QString qtyError = ManyOrderEntry::Text("Order quantity should be positive!");
            // Both faults of a row are shown together, as in "Account cannot be null!;Order
            // quantity should be positive!".
            error =
                error.isEmpty() ? qtyError : rt::Format(QStringLiteral("%s;%s"), {error, qtyError});
        }
        // The service is asked only about rows whose own values are sound.
        if (error.isEmpty()) {
            auto trial = std::make_unique<TzubOrder>();
            FillOrder(*trial, *item);
            // Replaces the account as typed, which FillOrder has just copied, with the resolved
            // one.
            trial->account = account;
            if (refusedRef)
                error = ManyOrderEntry::Text("Invalid Ref ID!");
            else if (!service || !service->CheckAddOrderValidation(trial.get()))
                error =
                    service ? service->LastCheckMessage : ManyOrderEntry::Text("Not connected!");
            if (!error.isEmpty() && error.trimmed().isEmpty())
                error = ManyOrderEntry::Text("Order refused!");
            // Rows are numbered from 1 for the user, so the slot is one lower.
            if (error.isEmpty() && keepOrders)
                FCheckedOrders[size_t(number - 1)] = std::move(trial);
        }
        if (error.isEmpty())
            item->Validated = true;
        else
            report += rt::Format(ManyOrderEntry::Text("[Line: %d]:"), {qint64(number)}) + u' ' + error +
                      QStringLiteral("\r\n");
    }
    if (!report.isEmpty()) {
        ManyOrderEntry::Warn(report);
        return false;
    }
    return true;
}

// Builds the order for a row that has no kept one and adds it to the list. A row that did not pass
// the checks is skipped. The new order belongs to the list's owner; SendGroupOrder deletes it.
void TBatchOrderEntryFrm::UpdateanZUBOrder(TBatchOrderItem* item, QList<TzubOrder*>& orders) {
    if (!item || !item->Validated)
        return;
    auto* order = new TzubOrder;
    FillOrder(*order, *item);
    // The check resolved shortcuts and prefixes; the order goes to the account they name.
    QString account = item->Account;
    if (submitAccount(account))
        order->account = account;
    orders << order;
}

namespace {
// The position in this list plus 1 is the case number in SetOrderTypeValue, so an entry that is
// inserted or moved shifts the cases. Limit is absent on purpose of that switch: it yields 0 and
// needs no change to the order.
const char* const kOrderTypes[] = {"Market", "Auction", "Auction Limit", "Enhanced Limit",
                                   "MOO",    "MOC",     "LOC"};
// Tied to the second switch of SetOrderTypeValue in the same way; Day is not listed and gives 0.
const char* const kTimesInForce[] = {"FAK", "FOK", "GTC", "AON"};

// The place (from 1) of the text among the texts of the list in the user's language; 0 when
// it is none of them.
template <size_t N>
int placeOf(const QString& text, const char* const (&texts)[N]) {
    // Compares with the translated texts, as those are what the lists show. "Auction Limit" stands
    // at index 2 and gives 3.
    for (size_t i = 0; i < N; ++i)
        if (text == ManyOrderEntry::Text(texts[i]))
            return int(i) + 1;
    return 0;
}
}  // namespace

TBatchOrderEntryFrm::TOrderChoice TBatchOrderEntryFrm::currentChoice() const {
    return {placeOf(orderTypeCombobox->currentText().trimmed(), kOrderTypes),
            placeOf(TIFComboBox->currentText().trimmed(), kTimesInForce)};
}

// Adds the marks for type and time in force to an order that already has its price and quantity.
// The bits are combined with or, so both switches can contribute: Auction with FAK gives 0x200 |
// 0x80 = 0x280. A choice of 0 changes nothing.
void TBatchOrderEntryFrm::SetOrderTypeValue(TzubOrder& order) const {
    const TOrderChoice choice = FSubmitChoice ? *FSubmitChoice : currentChoice();
    switch (choice.type) {
    case 1:  // Market
        order.price = 0;
        order.instruction |= 0x01 | 0x20;
        break;
    case 2:  // Auction
        order.price = 0;
        order.instruction |= 0x200;
        break;
    case 3:  // Auction Limit
        order.instruction |= 0x200;
        break;
    case 4:  // Enhanced Limit
        order.instruction |= 0x400;
        break;
    case 5:  // MOO
        order.price = 0;
        order.flags2 |= 0x4000;
        break;
    case 6:  // MOC
        order.price = 0;
        order.flags2 |= 0x8000;
        break;
    case 7:  // LOC
        order.flags2 |= 0x1000;
        break;
    default:
        break;
    }
    // This switch comes second because the GTC case records the price, which the type above may
    // just have set to 0.
    switch (choice.tif) {
    case 1:  // FAK
        order.instruction |= 0x80;
        break;
    case 2:  // FOK
        order.instruction |= 0x100;
        break;
    case 3: {  // GTC
        order.instruction |= 0x100000;
        // The date is taken from the exchange's clock, not the computer's, as the two can be on
        // different days.
        const QDate today = rt::Clock::exchangeNow().date();
        // Holds date, price, quantity and two zeros as text: a price of 12.5 and a quantity of 300
        // give the date, "12.5", "300", "0", "0".
        order.gtcOriginal =
            QStringList{today.toString(QStringLiteral("yyyy/MM/dd")), rt::FloatToStr(order.price),
                        rt::FormatFloat(QStringLiteral("0"), order.qty), QStringLiteral("0"),
                        QStringLiteral("0")};
        break;
    }
    case 4:  // AON
        order.flags2 |= 0x4;
        break;
    default:
        break;
    }
}

// Collects the orders and hands them to the service in one call. With no service or no orders
// nothing is sent and the answer is false.
bool TBatchOrderEntryFrm::SendGroupOrder() {
    QList<TzubOrder*> orders;
    const size_t k = size_t(RowCount());
    orders.reserve(qsizetype(k));
    // Prefers the order that was tested and passes its ownership from the slot to the list. An
    // empty slot means none was kept, so the order is built from the row. Each index must be taken
    // once, since release empties the slot.
    const auto take = [&](size_t i) {
        if (i < FCheckedOrders.size() && FCheckedOrders[i]) {
            if (FRows.Items[i]->Validated)
                orders << FCheckedOrders[i].release();
        } else {
            UpdateanZUBOrder(FRows.Items[i].get(), orders);
        }
    };
    if (RandomSequence) {
        // Sends the rows in a shuffled order; each index from 0 to k - 1 must come up once for the
        // batch to be complete.
        for (size_t i : ManyOrderEntry::RandomOrder(k, Random))
            take(i);
    } else {
        for (size_t i = 0; i < k; ++i)
            take(i);
    }
    bool result = false;
    TOrderActionControl* service = TOrderActionControl::GetInstance();
    // A single order takes the plain path, and two or more go out together as a list.
    if (service && orders.size() == 1)
        result = service->AddOrder(this, orders.first());
    else if (service && orders.size() > 1)
        result = service->PlaceOrderList(orders, nullptr, false);
    // The list holds bare pointers, so the orders are freed here whatever the service answered.
    qDeleteAll(orders);
    return result;
}
