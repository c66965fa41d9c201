/*
 * Runs a grid in which each row is one order, held as a TBulkOrderItem in FRows and shown through
 * its cell texts. Rows come from the default bar, a CSV file or the clipboard and enter through
 * InsertIntoBulkOrderGrid; edited cells go through BulkOrderEntryGridValidateNodeData. Market data
 * reaches the rows by counted symbol uses, so SubscribeSymbol and UnSubscribeSymbol must stay
 * paired. Send checks the ticked rows, marks the sendable ones and turns them into TzubOrder
 * objects for the order service. Clone fixes the set-up order: CreateForm, InitializeFrame,
 * InitUI, UpdateColor, then the listeners.
 */
#include "Kx2BulkOrderEntry.h"

#include "Account.h"
#include "AccountModel.h"
#include "AccountResolution.h"
#include "AcctEdit.h"
#include "Alerter.h"
#include "FennickSet.h"
#include "Formatter.h"
#include "GlobeProfile.h"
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
#include "PortfolioClass.h"
#include "PortfolioList.h"
#include "PositionDataClass.h"
#include "PlugColumn.h"
#include "PriceEntryEdit.h"
#include "QuantityEdit.h"
#include "ResourceMan.h"
#include "SpreadCollection.h"
#include "SymbolHistoryEdit.h"
#include "UserConfigMgr.h"
#include "ZubBtnFactory.h"
#include "ZubButton.h"
#include "eButton.h"
#include "rtCodePage.h"
#include "rtLanguageModule.h"
#include "rtStringList.h"
#include "rtSysUtils.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubFormat.h"
#include "zubLog.h"
#include "zubOrder.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpression>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <optional>

using Fennick::TColorCheckBox;
using Fennick::TColorCombobox;
using Fennick::TColorGroupBox;
using Fennick::TeButton;

namespace {

// Read once per run, so the menu group, the menu position and the caption, which all ask this
// function, agree with each other.
bool bulkCategoryStyle() {
    static const bool on =
        TUserConfigMgr::GetInstance().GetBooleanValue("CLIENT APP", "NewCategoryStyle");
    return on;
}

// Runs during static initialisation, before a QApplication exists, and therefore registers just a
// factory. The view's constructor builds no controls either, which keeps a prototype cheap.
struct RegisterBulkOrderEntry {
    RegisterBulkOrderEntry() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            5, [] { return static_cast<TFrameKx2Base*>(new TBulkOrderEntryFrm); });
    }
} registerBulkOrderEntry;

// The key identifies a column in saved layouts and in FColKeys, while the caption is translated
// for display. Width is given in units of the font size: 15 units at size 11 make 165 pixels.
struct TBulkColumn {
    const char* key;
    const char* caption;
    int units;
    bool right;
};
// The position in this table is the Field value: InitUI sets c.Field to the index, and ColOf reads
// kBulkColumns[field].key. A new column has to go in at the same place here and in the enum.
// Changing a key would cut the link to layouts that were saved with it.
constexpr TBulkColumn kBulkColumns[] = {
    {"", "", 1, false},
    {"Account Name", "Account Name", 15, false},
    {"Account", "Account", 9, false},
    {"Symbol", "Symbol", 6, false},
    {"B/S", "B/S", 7, false},
    {"Qty", "Qty", 8, true},
    {"Inc", "Inc", 3, false},
    {"Price", "Price", 9, true},
    {"Dec", "Dec", 3, false},
    {"Order Type", "Order Type", 10, false},
    {"Nominal", "Nominal", 12, true},
    {"AHFT", "T+1", 5, false},
    {"Position", "Position", 10, true},
    {"Trading Limit", "Trading Limit", 15, true},
};

// The tick column: a check box drawn in the cell, toggled by a press.
class TBulkTickCell : public rt::TTreeGridCellHandler {
public:
    explicit TBulkTickCell(TBulkOrderEntryFrm* view, int field) : m_view(view), m_field(field) {}
    bool PaintCell(QPainter& painter, const rt::TTreeGridCell& cell) override {
        // Three texts drive this cell: "True", "False" and this marker. The marker is used where a
        // row cannot take T+1, and the cell is then a plain grey area without a box.
        if (cell.text == QLatin1String("_FLYCBXDISABLE")) {
            painter.fillRect(cell.rect, QColor(192, 192, 192));
            return true;
        }
        // The box is 13 pixels at most and shrinks with the cell. A 20 by 20 cell gives 18, cut to
        // 13; a column narrowed to 10 gives a box of 8.
        const int s = qMin(13, qMin(cell.rect.width(), cell.rect.height()) - 2);
        const QRect box(cell.rect.center().x() - s / 2, cell.rect.center().y() - s / 2, s, s);
        painter.save();
        painter.setPen(cell.foreground);
        painter.setBrush(Qt::white);
        painter.drawRect(box);
        if (cell.text == QLatin1String("True")) {
            painter.setPen(QPen(QColor(Qt::black), 2));
            painter.drawLine(box.left() + 2, box.center().y(), box.center().x(), box.bottom() - 2);
            painter.drawLine(box.center().x(), box.bottom() - 2, box.right() - 2, box.top() + 2);
        }
        painter.restore();
        return true;
    }
    bool MouseDown(rt::TTreeGrid*, const rt::TTreeGridCell& cell, const QPoint&,
                   Qt::MouseButton button) override {
        // Other mouse buttons, foreign nodes and greyed cells are swallowed without a change. A
        // left press sends the opposite value through the validator, so the title tick and the T+1
        // rule are kept up as for any other edit.
        auto* row = dynamic_cast<TBulkOrderItem*>(cell.node);
        if (button != Qt::LeftButton || !row || cell.text == QLatin1String("_FLYCBXDISABLE"))
            return true;
        const bool on = cell.text != QLatin1String("True");
        m_view->BulkOrderEntryGridValidateNodeData(
            row, cell.col, on ? QStringLiteral("True") : QStringLiteral("False"));
        return true;
    }

private:
    TBulkOrderEntryFrm* m_view;
    int m_field;
};

// The text and list cells: a line edit, or a list of fixed items, in place.
class TBulkEditCell : public rt::TTreeGridCellHandler {
public:
    TBulkEditCell(TBulkOrderEntryFrm* view, QStringList items = {}, bool picker = false)
        : m_view(view), m_items(std::move(items)), m_picker(picker) {}
    bool PaintCell(QPainter&, const rt::TTreeGridCell&) override { return false; }
    QWidget* CreateEditor(rt::TTreeGrid* grid, const rt::TTreeGridCell& cell) override {
        // With items the editor is a list, without them a line edit. The items are the translated
        // texts shown in the cells, which is how findText can find the current one.
        if (!m_items.isEmpty()) {
            auto* box = new QComboBox(grid->viewport());
            box->setObjectName(QStringLiteral("BulkCellList"));
            box->addItems(m_items);
            // The text is trimmed because a Sell cell is padded with blanks. If nothing matches,
            // findText returns -1 and the list opens with no choice made.
            box->setCurrentIndex(box->findText(cell.text.trimmed()));
            return box;
        }
        auto* edit = new QLineEdit(grid->viewport());
        edit->setObjectName(QStringLiteral("BulkCellEdit"));
        edit->setFrame(false);
        edit->setText(cell.text.trimmed());
        edit->selectAll();
        // The field is asked from the grid and not taken from the column number, since columns can
        // be moved. The key filter is a child of the edit and goes away with it.
        const int field = grid->FieldOf(cell.col);
        if (field == TBulkOrderEntryFrm::fPrice || field == TBulkOrderEntryFrm::fQty)
            edit->installEventFilter(new TPriceKeys(edit, m_view, field));
        if (m_picker) {
            // The edit button of the Account cell opens the account picker.
            ManyOrderEntry::AddAccountPickButton(edit, QStringLiteral("BulkAccountPick"),
                                                 [view = m_view] { view->ShowChooseFormClick(); });
        }
        return edit;
    }
    void EditorDone(rt::TTreeGrid*, QWidget* editor, const rt::TTreeGridCell& cell,
                    bool accept) override {
        // A cancelled edit leaves the row untouched. An accepted text is passed on raw; the
        // validator trims it, checks it and writes back what the cell finally shows.
        auto* row = dynamic_cast<TBulkOrderItem*>(cell.node);
        if (!accept || !row)
            return;
        QString text;
        if (auto* edit = qobject_cast<QLineEdit*>(editor))
            text = edit->text();
        else if (auto* box = qobject_cast<QComboBox*>(editor))
            text = box->currentText();
        m_view->BulkOrderEntryGridValidateNodeData(row, cell.col, text);
    }
    // While the drop-down is open, keys belong to the list. Otherwise an arrow or Enter meant for
    // the list could be taken by the grid.
    bool EditorWantsKey(QWidget* editor, int) const override {
        auto* box = qobject_cast<QComboBox*>(editor);
        return box && box->view() && box->view()->isVisible();
    }

private:
    // Price and Qty cells take only the characters of a number; an AO row's price takes none.
    class TPriceKeys : public QObject {
    public:
        TPriceKeys(QLineEdit* edit, TBulkOrderEntryFrm* view, int field)
            : QObject(edit), m_view(view), m_field(field) {}
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() != QEvent::KeyPress)
                return false;
            auto* key = static_cast<QKeyEvent*>(event);
            // Backspace, Enter and similar keys carry a control character or no text at all and
            // pass through, so editing still works. What remains is judged by its first character.
            const QString text = key->text();
            if (text.isEmpty() || text.at(0).category() == QChar::Other_Control)
                return false;
            // mycellpress returns true for a key that may be typed, while an event filter returns
            // true to swallow one, hence the negation.
            return !m_view->mycellpress(m_field, text.at(0));
        }

    private:
        TBulkOrderEntryFrm* m_view;
        int m_field;
    };
    TBulkOrderEntryFrm* m_view;
    QStringList m_items;
    bool m_picker = false;
};

// The four leading blanks set Sell apart from Buy in the column. Code that compares the text of a
// Side cell has to trim it first, as the cell editor and the validator do.
QString sellCell() {
    return QStringLiteral("    ") + ManyOrderEntry::Text("Sell");
}

}  // namespace

// --- the view ---

TBulkOrderEntryFrm::TBulkOrderEntryFrm(QWidget* owner) : TFrameKx2Base(owner) {
    // A registered prototype stops here, with its control pointers still null. That is why the
    // destructor, layoutPanels and GetZubButton test for a built form before they touch it.
    setObjectName(QStringLiteral("BulkOrderEntryFrm"));
    resize(1019, 434);
}

// The registered prototype only answers the registry: the form is built for a shown view,
// so no control outlives the application at the program's end.
void TBulkOrderEntryFrm::CreateForm() {
    // Random decides the order in which SendGroupOrder takes the rows. The clock's count seeds it,
    // so two views built at different moments do not share a sequence.
    Random.seed(unsigned(std::chrono::steady_clock::now().time_since_epoch().count()));
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPixelSize(11);
    setFont(tahoma);
    orderEntryPanel = new QWidget(this);
    orderEntryPanel->setObjectName(QStringLiteral("orderEntryPanel"));
    defaultSettingGroupBox = new TColorGroupBox(orderEntryPanel);
    defaultSettingGroupBox->setObjectName(QStringLiteral("defaultSettingGroupBox"));
    defaultSettingGroupBox->setTitle(ManyOrderEntry::Text("Default Setting"));
    auto label = [](QWidget* parent, const QString& text, int left, int width) {
        auto* l = new QLabel(text, parent);
        l->setGeometry(left, 19, width, 15);
        return l;
    };
    label(defaultSettingGroupBox, ManyOrderEntry::Text("Account"), 8, 44);
    label(defaultSettingGroupBox, ManyOrderEntry::Text("Symbol"), 150, 42);
    FSymbolEdit = new TSymbolHistoryEdit(defaultSettingGroupBox);
    FSymbolEdit->setObjectName(QStringLiteral("FSymbolEdit"));
    FSymbolEdit->setGeometry(192, 17, 80, 21);
    label(defaultSettingGroupBox, ManyOrderEntry::Text("B/S"), 278, 28);
    buySellComboBox = new TColorCombobox(defaultSettingGroupBox);
    buySellComboBox->setObjectName(QStringLiteral("buySellComboBox"));
    buySellComboBox->setGeometry(306, 17, 60, 21);
    label(defaultSettingGroupBox, ManyOrderEntry::Text("Price Style"), 372, 58);
    priceTypeComboBox = new TColorCombobox(defaultSettingGroupBox);
    priceTypeComboBox->setObjectName(QStringLiteral("priceTypeComboBox"));
    // The user may type a price as well as pick a word from the list. NoInsert keeps Enter from
    // adding each typed price as a new list entry.
    priceTypeComboBox->setEditable(true);
    priceTypeComboBox->setInsertPolicy(QComboBox::NoInsert);
    priceTypeComboBox->setGeometry(432, 17, 70, 21);
    label(defaultSettingGroupBox, ManyOrderEntry::Text("Qty (Lots)"), 506, 56);
    label(defaultSettingGroupBox, ManyOrderEntry::Text("Order Type"), 630, 60);
    orderTypeComboBox = new TColorCombobox(defaultSettingGroupBox);
    orderTypeComboBox->setObjectName(QStringLiteral("orderTypeComboBox"));
    orderTypeComboBox->setGeometry(692, 17, 90, 21);
    cbAHFT = new TColorCheckBox(defaultSettingGroupBox);
    cbAHFT->setObjectName(QStringLiteral("cbAHFT"));
    cbAHFT->setGeometry(790, 19, 15, 15);
    AHFTLabel = label(defaultSettingGroupBox, ManyOrderEntry::Text("T+1"), 808, 24);
    auto button = [](QWidget* parent, const char* name, const QString& text, const QRect& at) {
        auto* b = new TeButton(parent);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        b->setGeometry(at);
        b->setAutoDefault(false);
        return b;
    };
    resetAllBtn = button(defaultSettingGroupBox, "resetAllBtn", ManyOrderEntry::Text("Reset All"),
                         {840, 15, 70, 25});
    applyAllBtn = button(defaultSettingGroupBox, "applyAllBtn", ManyOrderEntry::Text("Apply All"),
                         {915, 15, 70, 25});

    orderFileGroupBox = new TColorGroupBox(orderEntryPanel);
    orderFileGroupBox->setObjectName(QStringLiteral("orderFileGroupBox"));
    orderFileGroupBox->setTitle(ManyOrderEntry::Text("Order File"));
    orderFileComboBox = new TColorCombobox(orderFileGroupBox);
    orderFileComboBox->setObjectName(QStringLiteral("orderFileComboBox"));
    orderFileComboBox->setEditable(true);
    orderFileComboBox->setInsertPolicy(QComboBox::NoInsert);
    // An editable combo box completes what is typed from its list. Without this line, a new short
    // file name could turn into a longer one that is already there.
    orderFileComboBox->setCompleter(nullptr);
    orderFileComboBox->setGeometry(8, 17, 140, 21);
    int left = 156;
    // Each tuple holds the address of a button member, so the loop can store what it creates.
    // Buttons are 60 wide with a step of 64: Load at 156, New at 220, and so on to Paste at 476.
    for (auto [slot, name, text] :
         {std::tuple{&loadBtn, "loadBtn", "Load"}, std::tuple{&newBtn, "newBtn", "New"},
          std::tuple{&saveBtn, "saveBtn", "Save"}, std::tuple{&deleteBtn, "deleteBtn", "Delete"},
          std::tuple{&copyBtn, "copyBtn", "Copy"}, std::tuple{&pasteBtn, "pasteBtn", "Paste"}}) {
        *slot = button(orderFileGroupBox, name, ManyOrderEntry::Text(text), {left, 15, 60, 25});
        left += 64;
    }

    gridViewPanel = new QWidget(this);
    gridViewPanel->setObjectName(QStringLiteral("gridViewPanel"));
    FBulkOrderEntryGrid = new rt::TTreeGrid(gridViewPanel);
    FBulkOrderEntryGrid->setObjectName(QStringLiteral("FBulkOrderEntryGrid"));
    Panel3 = new QWidget(this);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    left = 8;
    for (auto [slot, name, text] : {std::tuple{&addRowBtn, "addRowBtn", "Add Row"},
                                    std::tuple{&deleteRowBtn, "deleteRowBtn", "Delete Row"},
                                    std::tuple{&sendGroupBtn, "sendGroupBtn", "Send"},
                                    std::tuple{&clearBtn, "clearBtn", "Clear"}}) {
        *slot = button(Panel3, name, ManyOrderEntry::Text(text), {left, 12, 80, 27});
        left += 88;
    }
    lastUpdateTimeLabel = new QLabel(ManyOrderEntry::Text("The Last Update Time:"), Panel3);
    lastUpdateTimeLabel->setObjectName(QStringLiteral("lastUpdateTimeLabel"));
    lastUpdateTimeLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lastUpdateTimeLabel->hide();
    refreshBtn = button(Panel3, "refreshBtn", ManyOrderEntry::Text("Refresh"), {0, 12, 80, 27});
    refreshBtn->hide();
    connect(refreshBtn, &QPushButton::clicked, this, [this] { refreshBtnClick(); });
    connect(addRowBtn, &QPushButton::clicked, this, [this] { addRowBtnClick(); });
    connect(deleteRowBtn, &QPushButton::clicked, this, [this] { deleteRowBtnClick(); });
    connect(sendGroupBtn, &QPushButton::clicked, this, [this] { sendGroupBtnClick(); });
    connect(clearBtn, &QPushButton::clicked, this, [this] { clearBtnClick(); });
    connect(resetAllBtn, &QPushButton::clicked, this, [this] {
        // The use of the default symbol has to be given back first, because InitDefaultEntry
        // empties FDefaultSymbol and the name would then be lost with its count still raised.
        UnSubscribeSymbol(FDefaultSymbol);
        InitDefaultEntry();
    });
    connect(applyAllBtn, &QPushButton::clicked, this, [this] { applyAllBtnClick(); });
    connect(loadBtn, &QPushButton::clicked, this, [this] { loadBtnClick(); });
    connect(newBtn, &QPushButton::clicked, this, [this] { newBtnClick(); });
    connect(saveBtn, &QPushButton::clicked, this, [this] { saveBtnClick(); });
    connect(deleteBtn, &QPushButton::clicked, this, [this] { deleteBtnClick(); });
    connect(copyBtn, &QPushButton::clicked, this, [this] { copyBtnClick(); });
    connect(pasteBtn, &QPushButton::clicked, this, [this] { pasteBtnClick(); });
}

TBulkOrderEntryFrm::~TBulkOrderEntryFrm() {
    // Without a grid CreateForm has not run, so there are no rows and no symbol uses to give back.
    if (!FBulkOrderEntryGrid)
        return;
    // The grid goes before the rows it shows; the rows give back their symbols' uses.
    delete FBulkOrderEntryGrid;
    FBulkOrderEntryGrid = nullptr;
    for (const auto& item : FRows.Items)
        UnSubscribeSymbol(item->symbol);
    FRows.Items.clear();
    // The default bar holds a use of its own beside those of the rows, even when a row has the
    // same symbol.
    UnSubscribeSymbol(FDefaultSymbol);
    m_handles.clear();
}

int TBulkOrderEntryFrm::GetFrameGroupIndex() const {
    return bulkCategoryStyle() ? 1 : 0;
}

int TBulkOrderEntryFrm::GetFrameMenuItemIndex() const {
    return bulkCategoryStyle() ? 8 : 0;
}

QString TBulkOrderEntryFrm::GetMenuCaption() const {
    return bulkCategoryStyle() ? ManyOrderEntry::Text("Bulk Order Entry")
                               : ManyOrderEntry::Text("Enter Bulk Order");
}

bool TBulkOrderEntryFrm::GetIsVisible() const {
    return ManyOrderEntry::Entitled(GetRequireEntitlement());
}

// Each step relies on the one before: InitializeFrame puts the account and quantity edits into
// CreateForm's group box, InitUI reads the preferences it loaded, and UpdateColor paints the
// columns InitUI made. The listeners come last, so no callback meets a half-built form.
TFrameKx2Base* TBulkOrderEntryFrm::Clone() {
    auto* view = new TBulkOrderEntryFrm;
    view->CreateForm();
    view->InitializeFrame();
    view->InitUI();
    view->UpdateColor();
    TKx2EventMgr* hub = TKx2EventMgr::GetInstance();
    // The callbacks capture the raw view pointer. The handles are stored in the view, and its
    // destructor clears them after the rows are gone.
    view->m_handles.push_back(hub->ListenChannel(
        kx2cid::COLORUPDATE, [view](TObjectRef, TObjectRef) { view->UpdateColor(); }, view));
    view->m_handles.push_back(hub->ListenChannel(
        kx2cid::ORDERENTRYPREF,
        [view](TObjectRef, TObjectRef) {
            const TUserConfigMgr& store = TUserConfigMgr::GetInstance();
            view->ClearOrd = store.GetBooleanValue("Preference", "ClearOrd");
            view->EnhanceClear = store.GetBooleanValue("Preference", "EnhanceClear");
            view->QtyThousandPeriod = store.GetBooleanValue("Preference", "QtyThousandPeriod");
        },
        view));
    view->m_handles.push_back(hub->ListenChannel(
        kx2cid::QTYSIZEUPDATE, [view](TObjectRef, TObjectRef) { view->UpdateQuantityLimit(); },
        view));
    view->m_handles.push_back(hub->ListenChannel(
        kx2cid::DATAPRECISION, [view](TObjectRef, TObjectRef) { view->OnDataPrecision(); }, view));
    view->UpdateQuantityLimit();
    return view;
}

void TBulkOrderEntryFrm::InitializeFrame() {
    // These two edits are made here and not in CreateForm, so code that uses accountEdit or
    // qtyEdit must run after this method.
    accountEdit = new TAccountEdit(defaultSettingGroupBox);
    accountEdit->setObjectName(QStringLiteral("accountEdit"));
    accountEdit->setGeometry(54, 17, 90, 21);
    qtyEdit = new TQuantityEdit(defaultSettingGroupBox);
    qtyEdit->setObjectName(QStringLiteral("qtyEdit"));
    qtyEdit->setGeometry(564, 17, 60, 21);
    // The bar counts in lots, not in shares, so the edit itself works with a lot size of 1.
    // NewBulkOrder multiplies by the symbol's real lot.
    qtyEdit->SetLotSize(1);
    FSymbolEdit->OnExit = [this](QObject*) { SymbolExit(); };
    setTabOrder(accountEdit, FSymbolEdit);
    setTabOrder(FSymbolEdit, buySellComboBox);
    setTabOrder(buySellComboBox, priceTypeComboBox);
    setTabOrder(priceTypeComboBox, qtyEdit);
    setTabOrder(qtyEdit, orderTypeComboBox);
    setTabOrder(orderTypeComboBox, cbAHFT);
    setTabOrder(cbAHFT, resetAllBtn);
    setTabOrder(resetAllBtn, applyAllBtn);
    const TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    ClearOrd = store.GetBooleanValue("Preference", "ClearOrd");
    EnhanceClear = store.GetBooleanValue("Preference", "EnhanceClear");
    QtyThousandPeriod = store.GetBooleanValue("Preference", "QtyThousandPeriod");
    AutoRoundDownMaxQty = store.GetBooleanValue("Preference", "AutoRoundDownMaxQty");
    StockMaxLotSize = OrderEntryShared::PreferenceInt("StockMaxLotSize", 50000000);
    DefaultPrecision = OrderEntryShared::PreferenceInt("defaultprecision", 6);
    QuotedPricePrecision = OrderEntryShared::PreferenceInt("QuotedPricePrecision", -1);
    DisplayFullMarketPriceStyle =
        store.GetBooleanValue("Preference", "DisplayFullMarketPriceStyle");
    IsBulkCPShortCut = ManyOrderEntry::ClientAppYes("IsBulkCPShortCut");
    for (QWidget* w : std::initializer_list<QWidget*>{accountEdit, FSymbolEdit, buySellComboBox,
                                                      priceTypeComboBox, qtyEdit, orderTypeComboBox,
                                                      orderFileComboBox})
        w->installEventFilter(this);
    // The keyboard focus of an editable combo box sits in its line edit, so the filter is needed
    // there too. eventFilter turns such an edit back into its box.
    for (QComboBox* box : {static_cast<QComboBox*>(FSymbolEdit), static_cast<QComboBox*>(priceTypeComboBox),
                           static_cast<QComboBox*>(orderFileComboBox)})
        if (box->lineEdit())
            box->lineEdit()->installEventFilter(this);
    int denominator = -1;
    // The value is set back to -1 when the text is no number, since the failed conversion may have
    // changed it.
    if (!rt::TryStrToInt(store.GetStrValue("Preference", "BondPriceDenominator").trimmed(),
                         denominator))
        denominator = -1;
    Prices.DenominatorSetting = denominator;
    // The rules get the translated words, so a text picked or typed in the user's language is
    // recognised as a price style.
    Prices.Nominal = ManyOrderEntry::Text("Nominal");
    Prices.Bid = ManyOrderEntry::Text("Bid");
    Prices.Ask = ManyOrderEntry::Text("Ask");
    Prices.OnWarning = [](const QString& message) { ManyOrderEntry::Warn(message); };
    T1Exchanges = rt::splitCommaText(store.GetStrValue("CLIENT APP", "T1ExchList"));
    DisableInitAddRow = ManyOrderEntry::ClientAppYes("DisableInitAddRow");
    // Both folders hang on the working directory at the time the view is built. The closing slash
    // is needed because file names are appended directly: folder, name, ".csv".
    FOrderFolder = QDir::current().filePath(QStringLiteral("BulkEntry")) + u'/';
    FSeedFolder = QDir::current().filePath(QStringLiteral("BulkEntry/BulkOrders")) + u'/';
    // These two boxes accept no free text, because the code compares their content with fixed
    // translated words.
    for (TColorCombobox* c : {buySellComboBox, orderTypeComboBox})
        c->setEditable(false);
}

void TBulkOrderEntryFrm::InitUI() {
    T1Enabled = ManyOrderEntry::Entitled(QStringLiteral("OEAHFT"));
    FTypeCodes.clear();
    // Each type is paired with the entitlement that makes it available. Manual Order has no right
    // of its own (null) and depends on the DisableManualOrder setting instead.
    const std::pair<const char*, const char*> types[] = {
        {"FAK", "OEFAK"},        {"FOK", "OEFOK"},          {"AO", "OEAO"},
        {"Odd Lot", "OEOddLot"}, {"Manual Order", nullptr}, {"ELO", "OEEnhanced"}};
    // Day Order needs no right and goes in first, so index 0, which InitDefaultEntry selects, is a
    // valid choice for each user.
    FTypeCodes << QStringLiteral("Day Order");
    for (const auto& [code, right] : types) {
        const bool shown = right ? ManyOrderEntry::Entitled(QString::fromLatin1(right))
                                 : !ManyOrderEntry::ClientAppYes("DisableManualOrder");
        if (shown)
            FTypeCodes << QString::fromLatin1(code);
    }
    orderTypeComboBox->clear();
    QStringList typeTexts;
    for (const QString& code : FTypeCodes)
        typeTexts << typeText(code);
    orderTypeComboBox->addItems(typeTexts);
    // The T+1 box stays hidden until a default symbol is known to trade on an exchange in
    // T1Exchanges. SymbolExit and OnSymbolData make that decision.
    cbAHFT->hide();
    AHFTLabel->hide();
    buySellComboBox->clear();
    buySellComboBox->addItems({ManyOrderEntry::Text("Buy"), ManyOrderEntry::Text("Sell")});
    priceTypeComboBox->clear();
    priceTypeComboBox->addItems({ManyOrderEntry::Text("Nominal"), ManyOrderEntry::Text("Bid"),
                                 ManyOrderEntry::Text("Ask")});
    InitDefaultEntry();

    rt::TTreeGrid* grid = FBulkOrderEntryGrid;
    grid->SetShowRoot(false);
    grid->SetShowButtons(false);
    grid->SetIndent(0);
    grid->SetRowSelect(false);
    grid->SetHTMLDrawing(true);
    grid->SetWordWrap(false);
    grid->SetColSizing(true);
    // Columns move by drag; the Inc, Price and Dec block never splits.
    grid->SetColMoving(true);
    QFont courier(QStringLiteral("Courier"));
    courier.setPointSize(11);
    grid->setFont(courier);
    const int size = courier.pointSize();
    // At size 11 this gives 19.8, rounded up to a row height of 20 pixels.
    grid->SetDefaultRowHeight(int(std::ceil(1.8 * size)));
    QVector<rt::TTreeGridColumn> columns;
    FColKeys.clear();
    for (int i = 0; i < fCount; ++i) {
        rt::TTreeGridColumn c;
        c.Key = QString::fromLatin1(kBulkColumns[i].key);
        c.Caption =
            *kBulkColumns[i].caption ? ManyOrderEntry::Text(kBulkColumns[i].caption) : QString();
        c.Field = i;
        c.Alignment = kBulkColumns[i].right ? rt::taRightJustify : rt::taLeftJustify;
        // The tick column has a fixed 20 pixels, the others scale with the font: Account has 9
        // units, so 99 pixels.
        c.Width = i == fTick ? 20 : kBulkColumns[i].units * size;
        // Position and Trading Limit exist but are not shown; their texts are still written. The
        // T+1 column appears for entitled users. Hidden columns stay in the list so the field
        // numbers do not shift.
        c.Visible = (i != fAHFT || T1Enabled) && i != fPosition && i != fTradingLimit;
        QFont title(QStringLiteral("Lucida Console"));
        title.setBold(true);
        title.setPointSize(size);
        c.TitleFont = title;
        columns << c;
        FColKeys << c.Key;
    }
    grid->SetColumns(columns);
    // Fields can serve as column numbers here because the grid is still in its first order. After
    // a drag or a loaded layout the two differ, and later code must go through ColOf and FieldOf.
    grid->Column(fTick).Handler = std::make_shared<TBulkTickCell>(this, fTick);
    grid->Column(fAHFT).Handler = std::make_shared<TBulkTickCell>(this, fAHFT);
    for (int f : {int(fSymbol), int(fQty), int(fPrice)})
        grid->Column(f).Handler = std::make_shared<TBulkEditCell>(this);
    // The empty item list asks for a line edit. The picker button is left out in mode 1, where the
    // account is the login's own.
    grid->Column(fAccount).Handler = std::make_shared<TBulkEditCell>(
        this, QStringList{}, TKx2ApplicationProfile::GetInstance().Mode != 1);
    grid->Column(fSide).Handler = std::make_shared<TBulkEditCell>(
        this, QStringList{ManyOrderEntry::Text("Buy"), ManyOrderEntry::Text("Sell")});
    grid->Column(fOrderType).Handler = std::make_shared<TBulkEditCell>(this, typeTexts);
    for (int f : {int(fInc), int(fDec)}) {
        auto plug = SetPlugColumn(grid, f, tetButton);
        plug->ButtonCaption = f == fInc ? QStringLiteral("+") : QStringLiteral("-");
        // The plug reports grid positions, not fields, so the click handler translates both the
        // row and the column before it steps the price.
        plug->OnButtonClick = [this](QObject*, int col, int row, TPressedButtons) {
            FBulkOrderEntryGridButtonClick(col, row);
        };
        if (TYxPlugSection* section = plug->Sections()->Getsection(0)) {
            section->SetBtnImageType(oiNull);
            section->SetCustomDrawOn(true);
        }
    }
    // The key is passed by reference; the handler sets it to 0 to show that it has been used.
    grid->OnKeyDown = [this](int& key, Qt::KeyboardModifiers mods) {
        FBulkOrderEntryGridKeyDown(key, mods);
    };
    grid->OnColumnMoved = [this](int from, int to) { RikOnColumnMoved(from, to); };
    grid->OnSelectCell = [this](int col, int row, bool&) { BulkOrderEntryGridSelectCell(col, row); };
    grid->viewport()->installEventFilter(this);
    // The tick column's title: the unticked and the ticked box.
    QList<QPixmap> glyphs;
    for (bool ticked : {false, true}) {
        QPixmap glyph(13, 13);
        glyph.fill(Qt::white);
        QPainter painter(&glyph);
        painter.setPen(QColor(64, 64, 64));
        painter.drawRect(0, 0, 12, 12);
        if (ticked) {
            painter.setPen(QPen(QColor(Qt::black), 2));
            painter.drawLine(3, 6, 5, 9);
            painter.drawLine(5, 9, 10, 3);
        }
        glyphs << glyph;
    }
    // The order of the images matters: index 0 is the empty box and 1 the ticked one, and
    // setAllTicked chooses by these numbers.
    grid->SetImages(glyphs);
    grid->Column(fTick).TitleImage = 0;
    // A click on the tick title switches between all and none according to FAllTicked. An empty
    // grid ignores it, so the title cannot show a tick without rows.
    grid->OnTitleClick = [this](int col) {
        if (col == ColOf(fTick) && RowCount() > 0) {
            if (FAllTicked)
                CancelAllSelection();
            else
                SelectAllNodes();
        }
    };
    grid->OnGetCellColor = [this](rt::TTreeGridNode* node, int col, rt::TColor& back,
                                  rt::TColor&) {
        const int field = FBulkOrderEntryGrid->FieldOf(col);
        if (field == fAccountName || field == fNominal || field == fPosition ||
            field == fTradingLimit)
            back = coEntryInactiveBground;
        else if (field == fAHFT && node && node->NodeText(fAHFT) == QLatin1String("_FLYCBXDISABLE"))
            back = rt::TColor(12632256);
    };
    grid->ColumnsChanged();
    // No title is cut: a narrow button column widens to its caption.
    grid->WidenColsToTexts();
    // The rows are attached once the columns and handlers exist and before InitBulkOrderEntry,
    // which may already add the first row.
    grid->SetRootNode(&FRows);
    InitBulkOrderEntry();
}

void TBulkOrderEntryFrm::InitDefaultEntry() {
    TKx2ApplicationProfile& profile = TKx2ApplicationProfile::GetInstance();
    // In mode 1 the account is the login itself, open for change to a master login only. In the
    // other modes the field starts empty.
    if (profile.Mode == 1) {
        TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
        accountEdit->setText(session ? session->GetLoginID() : QString());
        accountEdit->setEnabled(profile.GetIsMasterLogin());
    } else {
        accountEdit->clear();
    }
    FSymbolEdit->setSymbol(QString());
    buySellComboBox->setCurrentIndex(0);
    priceTypeComboBox->setCurrentIndex(0);
    qtyEdit->setText(QStringLiteral("0"));
    orderTypeComboBox->setCurrentIndex(0);
    cbAHFT->setChecked(false);
    // Only the name is cleared here, not the symbol's use. A caller that had a default symbol must
    // release it first, as the Reset All button does.
    FDefaultSymbol.clear();
}

void TBulkOrderEntryFrm::resizeEvent(QResizeEvent* event) {
    TFrameKx2Base::resizeEvent(event);
    // Qt can send a resize to a view whose form has not been built; layoutPanels checks for that
    // itself.
    layoutPanels();
}

void TBulkOrderEntryFrm::layoutPanels() {
    if (!orderEntryPanel)
        return;
    const int w = width();
    orderEntryPanel->setGeometry(0, 0, w, 95);
    defaultSettingGroupBox->setGeometry(0, 0, w, 47);
    orderFileGroupBox->setGeometry(0, 47, w, 48);
    // With a height of 434 and the top panel shown, the grid starts at 95 and ends at 384, so it
    // is 289 high; hidden, it starts at 0 and is 384 high. In a very low window qMax keeps the
    // grid's height at 0 instead of a negative value.
    const int top = FShowInput == 1 ? 95 : 0;
    const int panelTop = qMax(top, height() - 50);
    gridViewPanel->setGeometry(0, top, w, panelTop - top);
    FBulkOrderEntryGrid->setGeometry(0, 0, w, gridViewPanel->height());
    Panel3->setGeometry(0, panelTop, w, 50);
    refreshBtn->move(w - 88, 12);
    lastUpdateTimeLabel->setGeometry(w - 96 - 260, 12, 260, 27);
}

void TBulkOrderEntryFrm::UpdateColor() {
    InitializeColor();
    const QString scheme = OrderEntryShared::SchemeName();
    // KeepControlsReadable gets the view itself and runs before the control colours are taken from
    // it, so this order has to stay.
    OrderEntryShared::KeepControlsReadable(*this, scheme);
    // Reads one colour of the current scheme by its key; the fallback applies when the scheme has
    // none.
    const auto colour = [&](const char* key, rt::TColor fallback) {
        return OrderEntryShared::SchemeColour(scheme, key, fallback);
    };
    const OrderEntryShared::TControlColours c = OrderEntryShared::ControlColoursOf(*this);
    for (QWidget* w : {static_cast<QWidget*>(this), orderEntryPanel, gridViewPanel, Panel3})
        applyBackColor(w, BackColor);
    QList<QWidget*> labels;
    for (QLabel* l : findChildren<QLabel*>())
        applyFontColor(l, LabelFontColor);
    OrderEntryShared::PaintLabels({defaultSettingGroupBox, orderFileGroupBox}, c);
    OrderEntryShared::PaintEntries({FSymbolEdit, buySellComboBox, priceTypeComboBox, qtyEdit,
                                    orderTypeComboBox, orderFileComboBox},
                                   c, coEntryInactiveBground);
    OrderEntryShared::PaintCheckBoxes({cbAHFT}, c);
    accountEdit->UpdateColor();
    accountEdit->SetBorderColor(coBorderColor);
    OrderEntryShared::PaintEntries({accountEdit}, c, coEntryInactiveBground);
    qtyEdit->SetBorderColor(coBorderColor);
    qtyEdit->SetButtonColor(ButtonBackColor);
    qtyEdit->SetArrowColor(coArrowColor);
    // The parent test limits the painting to the form's own buttons. Buttons that sit inside other
    // controls keep the look of those controls.
    for (TeButton* b : findChildren<TeButton*>())
        if (b->parentWidget() == defaultSettingGroupBox || b->parentWidget() == orderFileGroupBox ||
            b->parentWidget() == Panel3)
            OrderEntryShared::PaintButtons({b}, ButtonFontColor, ButtonBackColor);
    rt::TTreeGrid* grid = FBulkOrderEntryGrid;
    grid->SetFixedColor(colour("coOrdFixedColor", rt::clBtnFace));
    grid->SetColor(colour("coOrdBkBground", GridBackColor));
    grid->SetFontColor(colour("coOrdBkFground", DataColor));
    grid->SetSelectionColors(colour("coOrdSelectedBground", rt::clHighlight),
                             colour("coOrdSelectedFground", rt::clHighlightText));
    const rt::TColor line = colour("coOrdLineColor", rt::clBtnShadow);
    if (SchemeDrawsOwnGridLines(scheme)) {
        grid->SetCtl3D(false);
        grid->SetLineColors(coHorzLineColor, coVertLineColor);
    } else {
        grid->SetCtl3D(true);
        grid->SetLineColors(line, line);
    }
    for (int i = 0; i < grid->ColCount(); ++i) {
        grid->Column(i).TitleFontColor = TitleFontColor;
        // Only the Inc and Dec columns have a plug as handler. For the others the cast gives null
        // and just the title colour is set.
        if (auto plug = std::dynamic_pointer_cast<TPlugColumn>(grid->Column(i).Handler))
            if (TYxPlugSection* section = plug->Sections()->Getsection(0)) {
                section->SetBorderColor(coBorderColor);
                section->SetColor(ButtonBackColor);
                section->SetFontcolor(DataColor);
            }
    }
    grid->ColumnsChanged();
}

// Rows store a fixed code, and the user sees a translated text: "AO" shows as Auction, "ELO" as
// Enhanced Limit. Codes without a special case serve as their own translation key.
QString TBulkOrderEntryFrm::typeText(const QString& code) const {
    if (code == QLatin1String("Day Order"))
        return ManyOrderEntry::Text("Day");
    if (code == QLatin1String("AO"))
        return ManyOrderEntry::Text("Auction");
    if (code == QLatin1String("ELO"))
        return ManyOrderEntry::Text("Enhanced Limit");
    return ManyOrderEntry::Text(code.toLatin1().constData());
}

// The reverse of typeText, ignoring case and surrounding blanks, so "auction" gives "AO" where the
// text is Auction. An unknown text gives an empty string, which the callers have to handle.
QString TBulkOrderEntryFrm::typeCodeOf(const QString& text) const {
    for (const QString& code : BulkOrderText::OrderTypeCodes())
        if (typeText(code).compare(text.trimmed(), Qt::CaseInsensitive) == 0)
            return code;
    return {};
}

// FColKeys is kept in the grid's current order, so a key's place in it is the column where the
// field now stands. The result is -1 if the key is missing.
int TBulkOrderEntryFrm::ColOf(Field field) const {
    return int(FColKeys.indexOf(QString::fromLatin1(kBulkColumns[field].key)));
}

// Null stands for an empty symbol, no subscription manager or no item for the name. Callers treat
// it as "no market data" and must test for it.
TsubItem* TBulkOrderEntryFrm::LiveItem(const QString& symbol) const {
    TsubMgr* mgr = TsubMgr::last();
    return mgr && !symbol.isEmpty() ? mgr->symbolOf(symbol, true) : nullptr;
}

// Turns the lot field into a number of at least 1. Blank, unreadable, zero and negative values all
// become 1, so callers can multiply and divide by it without a test of their own.
int TBulkOrderEntryFrm::lotOf(const QString& symbol) const {
    int lot = 1;
    TsubItem* item = LiveItem(symbol);
    if (!item || !rt::TryStrToInt(item->getValue(24).trimmed(), lot) || lot <= 0)
        lot = 1;
    return lot;
}

void TBulkOrderEntryFrm::SymbolExit() {
    QString text = FSymbolEdit->currentText().trimmed();
    if (BulkOrderText::UnsafeSymbol(text))
        text.clear();
    if (!text.isEmpty())
        text = GetValidSymbol(text.toUpper());
    // The text is written back only when cleaning changed it, for example from lower to upper
    // case.
    if (FSymbolEdit->currentText() != text)
        FSymbolEdit->setSymbol(text);
    // Leaving the field and pressing Enter can both lead here for the same entry. Comparing with
    // FDefaultSymbol keeps the second run from raising the use count again.
    if (text != FDefaultSymbol) {
        UnSubscribeSymbol(FDefaultSymbol);
        if (!text.isEmpty())
            SubscribeSymbol(text);
        FDefaultSymbol = text;
    }
    if (text.isEmpty()) {
        cbAHFT->setChecked(false);
        cbAHFT->hide();
        AHFTLabel->hide();
    } else if (T1Enabled) {
        TsubItem* item = LiveItem(text);
        const bool shown = item && T1Exchanges.contains(item->getValue(20));
        cbAHFT->setVisible(shown);
        AHFTLabel->setVisible(shown);
        if (!shown)
            cbAHFT->setChecked(false);
    }
    // The price is checked again because what counts as a price can depend on the symbol just
    // entered.
    CheckPriceComBoxText(false);
}

// --- rows ---

bool TBulkOrderEntryFrm::CheckPriceComBoxText(bool resolve) {
    const QString text = priceTypeComboBox->currentText();
    // The answer is stored for NewBulkOrder, which reads FDefaultPrice and FDefaultStyle right
    // after its own call. With an invalid text the earlier values stay as they were.
    const BulkOrderPrice::TPriceResult r =
        Prices.ValidPriceByStr(text, LiveItem(FDefaultSymbol), true, resolve);
    if (!r.valid)
        return false;
    FDefaultPrice = r.price;
    FDefaultStyle = r.style;
    // A typed number is replaced by its formatted form. The words Nominal, Bid and Ask are left
    // standing, as is the text during a resolving call, where only the value is wanted.
    if (!resolve && r.text != text && r.style.isEmpty() && text != Prices.Nominal &&
        text != Prices.Bid && text != Prices.Ask)
        priceTypeComboBox->setEditText(r.text);
    return true;
}

std::unique_ptr<TBulkOrderItem> TBulkOrderEntryFrm::NewBulkOrder() {
    auto item = std::make_unique<TBulkOrderItem>();
    QString account = accountEdit->text().trimmed();
    // The account is passed by reference, so the check can replace a typed form with the resolved
    // one. After a refusal the row is still made, with an empty account that keeps it from being
    // sent.
    if (account.isEmpty() || ValidateAccountId(account))
        item->account = account;
    else
        KX2MessageDlg(rt::moduleText(QStringLiteral("Account \"%1\" Invalid.")).arg(account),
                      rt::mtError, rt::mbOK, 0);
    item->symbol = FSymbolEdit->currentText().trimmed();
    // The bar shows translated words, but the row stores the fixed "Buy" or "Sell" that sending
    // and files rely on.
    item->side = buySellComboBox->currentText().trimmed() == ManyOrderEntry::Text("Buy")
                     ? QStringLiteral("Buy")
                     : QStringLiteral("Sell");
    // A price that does not resolve ends the attempt: the focus goes to the price box, and callers
    // get null and must add no row.
    if (!CheckPriceComBoxText(true)) {
        priceTypeComboBox->setFocus();
        return nullptr;
    }
    item->priceStyle = FDefaultStyle;
    item->price = FDefaultPrice;
    // Lots become shares in 64 bits: 5 lots of 400 make 2000. A huge entry such as 30000000 lots
    // of 100 would be 3000000000, which no longer fits an int and is cut to 2147483647.
    const qint64 qty = qint64(qMax(0, qtyEdit->Value())) * lotOf(item->symbol);
    item->qty = int(qMin<qint64>(qty, 2147483647));
    const int limit = QuantityLimit(item->symbol);
    // Quantity and limit are both in shares here. Without the preference the quantity stays as
    // entered.
    if (AutoRoundDownMaxQty && limit > 0 && limit < item->qty) {
        item->qty = limit;
        zubLogMsg(QStringLiteral("Order Qty > MaxQty,Order Qty turn into MaxQty!"), zubLogInfo);
    }
    item->orderType = typeCodeOf(orderTypeComboBox->currentText());
    if (item->orderType == QLatin1String("AO"))
        item->price = 0;
    // A hidden box does not count, even if it is still ticked. isVisible is also false while the
    // form itself is not shown.
    item->t1 = cbAHFT->isVisible() && cbAHFT->isChecked();
    return item;
}

// The tick lives in the cell text alone. Delete, Send and the title logic read that text back, so
// it has to be exactly "True" or "False".
void TBulkOrderEntryFrm::setTick(TBulkOrderItem& row, bool on) {
    row.SetNodeText(fTick, on ? QStringLiteral("True") : QStringLiteral("False"));
}

// Rewrites the row's cells from its stored values, apart from the tick. Edits change the item
// first and then call this, so a refused entry disappears from the cell too.
void TBulkOrderEntryFrm::showRow(TBulkOrderItem& row) {
    TsubItem* live = LiveItem(row.symbol);
    row.SetNodeText(fSymbol, row.symbol);
    row.SetNodeText(fAccount, row.account);
    showAccountFigures(row);
    // An auction order shows 0 whatever price is stored. For the others the text depends on the
    // symbol's data, which may still be missing (null).
    row.SetNodeText(
        fPrice,
        Prices.ValidPriceByDouble(live, row.orderType == QLatin1String("AO") ? 0 : row.price).text);
    row.SetNodeText(fSide,
                    row.side == QLatin1String("Sell") ? sellCell() : ManyOrderEntry::Text("Buy"));
    row.SetNodeText(fQty, row.qty == 0 ? QStringLiteral("0") : TFormatter::FormatQuantity(row.qty));
    row.SetNodeText(fInc, QStringLiteral("+"));
    row.SetNodeText(fDec, QStringLiteral("-"));
    if (!row.orderType.isEmpty())
        row.SetNodeText(fOrderType, typeText(row.orderType));
    row.SetNodeText(fNominal, live ? nominalText(live, row.symbol) : QString());
    const bool t1Exchange = live && T1Exchanges.contains(live->getValue(20));
    // A row already marked T+1 shows its tick first. Otherwise an exchange in the T+1 list gives
    // an open box, and any other exchange, or missing data, gives the greyed cell.
    row.SetNodeText(fAHFT, row.t1       ? QStringLiteral("True")
                           : t1Exchange ? QStringLiteral("False")
                                        : QStringLiteral("_FLYCBXDISABLE"));
}

void TBulkOrderEntryFrm::showAccountFigures(TBulkOrderItem& row) {
    QString name;
    // The name stays empty for a blank or unknown account, so an old name does not remain after
    // the account has changed.
    if (TAccountModel* accounts = TAccountModel::GetInstance())
        if (TAccount* account =
                row.account.isEmpty() ? nullptr : accounts->GetAccountInfo(row.account))
            name = account->DisplayAcctName;
    row.SetNodeText(fAccountName, name);
    row.SetNodeText(fTradingLimit, tradingLimitText(row.account));
    row.SetNodeText(fPosition, positionText(row.account, row.symbol));
}

// The account's trading limit as the account model keeps it; empty for an unknown account.
QString TBulkOrderEntryFrm::tradingLimitText(const QString& account) const {
    TAccountModel* accounts = TAccountModel::GetInstance();
    TAccount* record = accounts && !account.isEmpty() ? accounts->GetAccountInfo(account) : nullptr;
    return record ? TFormatter::FormatNumber(DefaultPrecision, false, record->TradeLimit)
                  : QString();
}

// The account's net position in the symbol as the portfolio model holds it (its portfolio is
// made when missing); empty when there is none.
QString TBulkOrderEntryFrm::positionText(const QString& account, const QString& symbol) const {
    if (account.isEmpty() || symbol.isEmpty())
        return {};
    double net = 0;
    // An exception from the portfolio model is logged and counts as no position. One account's
    // trouble must not stop the rest of the row, or the other rows, from being shown.
    try {
        if (TPortfolioList* portfolios = TPortfolioList::GetInstance()) {
            TPortfolioClass* portfolio = portfolios->GetPortfolio(account);
            if (!portfolio)
                portfolio = portfolios->AddPortfolio(account);
            if (TPositionDataClass* position = portfolio ? portfolio->GetPosition(symbol) : nullptr)
                net = position->GetNetQty();
        }
    } catch (const std::exception& e) {
        zubLogMsg(QStringLiteral("Bulk order position of %1 fail: %2")
                      .arg(account, QString::fromLocal8Bit(e.what())),
                  zubLogError);
        net = 0;
    }
    // Adding and subtracting doubles can leave a trace where the true result is zero: 0.1 + 0.2 -
    // 0.3 is about 5.6e-17. Values this small show as an empty cell.
    return std::fabs(net) < 1e-9 ? QString() : TFormatter::FormatNumber(DefaultPrecision, false, net);
}

// The Nominal cell: the quoted precision (or the tick table's at the price), the symbol's
// fraction form when it is quoted in fractions.
QString TBulkOrderEntryFrm::nominalText(TsubItem* live, const QString& symbol) {
    if (!live)
        return {};
    const QString nominal = live->getValue(3).trimmed();
    double value = 0;
    // Thousands separators are removed before the conversion, so "1,234.5" becomes 1234.5. Text
    // that is no number counts as 0.
    if (!rt::TryStrToFloat(QString(nominal).remove(u','), value))
        value = 0;
    if (DisplayFullMarketPriceStyle) {
        const int decimals =
            TSpreadCollection::GetInstance().GetPrecisionBySpread(live->getValue(73).trimmed(), value);
        if (decimals >= 0)
            QuotedPricePrecision = decimals;
    }
    if (!Prices.CheckisBondFormatPrice(live))
        return {};
    // Both 0 and -1 mean a plain decimal price. For any other denominator BondPriceStyle decides:
    // unless it is 1, the fraction text comes from BondFormatFloat.
    const int denominator = Prices.CurrentDenominator;
    if (denominator == 0 || denominator == -1)
        return TFormatter::FormatNumber(QuotedPricePrecision, false, value).trimmed();
    if (BondPriceStyle != 1)
        return BondPriceText::BondFormatFloat(denominator, value).trimmed();
    if (DisplayFullMarketPriceStyle)
        return myFormatfloat(nominal, QuotedPricePrecision, false, false, true).trimmed();
    return DisplayFormat(symbol, nominal, QuotedPricePrecision, false, false, false, denominator)
        .trimmed();
}

// Works in two ways. Without a row it takes ownership of the item, appends it and takes a symbol
// use. With a row it copies the order values into it, and the item stays with the caller, who must
// also adjust the symbol uses.
void TBulkOrderEntryFrm::InsertIntoBulkOrderGrid(TBulkOrderItem* item, TBulkOrderItem* row) {
    if (TKx2ApplicationProfile::GetInstance().Mode == 1)
        if (TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance())
            item->account = session->GetLoginID();
    if (row) {
        // An empty account or symbol in the defaults does not wipe out what the row has; the other
        // values are copied as they are.
        if (!item->account.isEmpty())
            row->account = item->account;
        if (!item->symbol.isEmpty() && item->symbol != row->symbol)
            row->symbol = item->symbol;
        row->side = item->side;
        row->qty = item->qty;
        row->priceStyle = item->priceStyle;
        row->price = item->price;
        row->orderType = item->orderType;
        row->sendable = item->sendable;
        row->t1 = item->t1;
    } else {
        row = item;
        row->Parent = &FRows;
        // From here the list owns the raw pointer, so the caller must have released it beforehand.
        FRows.Items.emplace_back(item);
        if (!row->symbol.trimmed().isEmpty())
            SubscribeSymbol(row->symbol.trimmed());
    }
    // A new row takes over the state of the title box. If it came in unticked below a ticked
    // title, the title would no longer be true.
    setTick(*row, FAllTicked);
    showRow(*row);
    FBulkOrderEntryGrid->NodesChanged();
}

void TBulkOrderEntryFrm::PrintBulkOrders(std::vector<std::unique_ptr<TBulkOrderItem>> items) {
    FBulkOrderEntryGrid->BeginUpdate();
    // release passes each item into the grid's ownership; the vector is left with empty pointers.
    for (auto& item : items)
        InsertIntoBulkOrderGrid(item.release(), nullptr);
    FBulkOrderEntryGrid->EndUpdate();
}

// An open editor is cancelled before the rows go, since it would otherwise end on a row that no
// longer exists. The symbols are released while the rows still hold their names.
void TBulkOrderEntryFrm::ClearBulkEntryGrid() {
    if (FBulkOrderEntryGrid->Editing())
        FBulkOrderEntryGrid->EndEdit(false);
    for (const auto& item : FRows.Items)
        UnSubscribeSymbol(item->symbol);
    FRows.Items.clear();
    setAllTicked(false);
    FBulkOrderEntryGrid->NodesChanged();
}

void TBulkOrderEntryFrm::removeRow(TBulkOrderItem* item) {
    if (FBulkOrderEntryGrid->Editing())
        FBulkOrderEntryGrid->EndEdit(false);
    for (auto it = FRows.Items.begin(); it != FRows.Items.end(); ++it)
        if (it->get() == item) {
            // The order matters: erase destroys the item, and its symbol is needed for the
            // release. The loop ends at once because the iterator is no longer valid after the
            // erase.
            UnSubscribeSymbol(item->symbol);
            FRows.Items.erase(it);
            break;
        }
    // With the last row gone the title tick is taken off, so the next row added does not come in
    // ticked.
    if (FRows.Items.empty())
        setAllTicked(false);
    FBulkOrderEntryGrid->NodesChanged();
}

void TBulkOrderEntryFrm::SubscribeSymbol(const QString& symbol) {
    if (symbol.isEmpty())
        return;
    // A missing key starts at 0, so the first use gives 1 and attaches the callback. Two rows of
    // one symbol give a count of 2 but share one callback, and OnSymbolData updates both.
    const int count = ++FUses[symbol];
    TsubMgr* mgr = TsubMgr::last();
    if (count == 1 && mgr) {
        if (TsubItem* item = mgr->symbolOf(symbol)) {
            item->AddOnData(QByteArray("TBulkOrderEntryFrm.OnSymbolData"), this,
                            [this](void* data) { OnSymbolData(static_cast<TsubItem*>(data)); });
            // The item may already have its data because something else uses the symbol. Then the
            // cells are filled at once instead of waiting for the next change.
            if (item->state != 0)
                OnSymbolData(item);
        }
    }
    qtyEdit->SetLotSize(1);
}

// An empty or unknown symbol is ignored, so callers need no check of their own. The callback goes
// with the last use, and its name must be the same text that SubscribeSymbol gave.
void TBulkOrderEntryFrm::UnSubscribeSymbol(const QString& symbol) {
    auto it = FUses.find(symbol);
    if (symbol.isEmpty() || it == FUses.end())
        return;
    if (--it.value() > 0)
        return;
    FUses.erase(it);
    if (TsubItem* item = LiveItem(symbol))
        item->DeleteOnData(QByteArray("TBulkOrderEntryFrm.OnSymbolData"), this);
}

void TBulkOrderEntryFrm::OnSymbolData(TsubItem* item) {
    if (!item)
        return;
    const QString symbol = item->getValue(0);
    for (const auto& row : FRows.Items)
        if (row->symbol == symbol) {
            // Only the text is made anew from the stored price; the price itself does not follow
            // the market here.
            row->SetNodeText(fPrice,
                             Prices.ValidPriceByDouble(item, isAORow(*row) ? 0 : row->price).text);
            row->SetNodeText(fNominal, nominalText(item, symbol));
            const bool t1Exchange = T1Exchanges.contains(item->getValue(20));
            // A row with T+1 set keeps its tick. The others switch between open and greyed once
            // the exchange is known.
            if (!row->t1)
                row->SetNodeText(
                    fAHFT, t1Exchange ? QStringLiteral("False") : QStringLiteral("_FLYCBXDISABLE"));
        }
    if (symbol == FDefaultSymbol) {
        // The T+1 box follows the default symbol's exchange once its data is in.
        if (T1Enabled) {
            const bool shown = T1Exchanges.contains(item->getValue(20));
            cbAHFT->setVisible(shown);
            AHFTLabel->setVisible(shown);
            if (!shown)
                cbAHFT->setChecked(false);
        }
        UpdateQuantityLimit();
        const int limit = QuantityLimit(symbol);
        // The limit is in shares and the edit in lots, so the limit is divided: 50000000 with a
        // lot of 400 allows 125000 lots.
        const int lot = lotOf(symbol);
        if (AutoRoundDownMaxQty && limit > 0 && qtyEdit->Value() > limit / lot)
            qtyEdit->SetValue(limit / lot);
    }
    FBulkOrderEntryGrid->TextsChanged();
}

void TBulkOrderEntryFrm::addRowBtnClick() {
    // The price is checked first without resolving it, so a bad text stops here, before any
    // account message comes up.
    if (!CheckPriceComBoxText(false))
        return;
    if (std::unique_ptr<TBulkOrderItem> item = NewBulkOrder())
        InsertIntoBulkOrderGrid(item.release(), nullptr);
}

void TBulkOrderEntryFrm::applyAllBtnClick() {
    if (!CheckPriceComBoxText(false))
        return;
    // The rows will no longer match the file they came from, so its name is taken out of the box.
    orderFileComboBox->setCurrentIndex(-1);
    orderFileComboBox->setEditText(QString());
    if (RowCount() == 0)
        return;
    // One item serves as the pattern for all the rows. It stays owned here and is freed at the
    // end, which is why get and not release is used below.
    std::unique_ptr<TBulkOrderItem> item = NewBulkOrder();
    if (!item)
        return;
    FBulkOrderEntryGrid->BeginUpdate();
    for (const auto& row : FRows.Items) {
        // A row keeps its own symbol's use: the defaults overwrite its order, not its count.
        const QString before = row->symbol;
        InsertIntoBulkOrderGrid(item.get(), row.get());
        // A changed symbol means one use less for the old name and one more for the new. If the
        // symbol stayed the same, the count must not move.
        if (row->symbol != before) {
            UnSubscribeSymbol(before);
            SubscribeSymbol(row->symbol);
        }
    }
    FBulkOrderEntryGrid->EndUpdate();
}

void TBulkOrderEntryFrm::deleteRowBtnClick() {
    // Removing a row makes the running iterator invalid, so the search starts over each time.
    // Every round takes out one ticked row, so the loop comes to an end.
    for (;;) {
        TBulkOrderItem* ticked = nullptr;
        for (const auto& row : FRows.Items)
            if (row->NodeText(fTick) == QLatin1String("True")) {
                ticked = row.get();
                break;
            }
        if (!ticked)
            break;
        removeRow(ticked);
    }
}

void TBulkOrderEntryFrm::clearBtnClick() {
    ClearBulkEntryGrid();
}

// Takes out the rows that were ticked and found sendable. Rows that failed the check stay in the
// grid to be corrected.
void TBulkOrderEntryFrm::deleteSentRows() {
    for (;;) {
        TBulkOrderItem* sent = nullptr;
        for (const auto& row : FRows.Items)
            if (row->NodeText(fTick) == QLatin1String("True") && row->sendable) {
                sent = row.get();
                break;
            }
        if (!sent)
            break;
        removeRow(sent);
    }
}

// The title state and the row ticks are separate and have to be changed together, here and in
// SelectAllNodes.
void TBulkOrderEntryFrm::CancelAllSelection() {
    setAllTicked(false);
    for (const auto& row : FRows.Items)
        setTick(*row, false);
    FBulkOrderEntryGrid->TextsChanged();
}

void TBulkOrderEntryFrm::SelectAllNodes() {
    setAllTicked(true);
    for (const auto& row : FRows.Items)
        setTick(*row, true);
    FBulkOrderEntryGrid->TextsChanged();
}

// --- layout data ---

QByteArray TBulkOrderEntryFrm::GetLayoutData() {
    rt::TStringList list;
    // The keys are saved in their current order, which is what SetLayoutData needs to rebuild it.
    // Captions would not do, because they change with the language.
    list.Add(QStringLiteral("ColList=") + rt::joinCommaText(FColKeys));
    list.Add(QStringLiteral("IsShownInput=") + QString::number(FShowInput));
    LayoutData = GetBytes(list.CommaText());
    return LayoutData;
}

void TBulkOrderEntryFrm::SetLayoutData(const QByteArray& data) {
    TFrameKx2Base::SetLayoutData(data);
    const QMap<QString, QString> values = OrderEntryShared::LayoutValues(data);
    const QStringList wanted = rt::splitCommaText(values.value(QStringLiteral("ColList")));
    rt::TTreeGrid* grid = FBulkOrderEntryGrid;
    grid->BeginUpdate();
    // Puts the wanted key in place i by swapping, with FColKeys and the grid changed in step. From
    // A,B,C to C,A,B: the first swap gives C,B,A, the second C,A,B. Unknown keys are skipped.
    for (int i = 0; i < wanted.size() && i < FColKeys.size(); ++i) {
        const int j = int(FColKeys.indexOf(wanted[i]));
        if (j >= 0 && j != i) {
            FColKeys.swapItemsAt(i, j);
            grid->ExchangeColumns(i, j);
        }
    }
    grid->EndUpdate();
    const QString shown = values.value(QStringLiteral("IsShownInput"));
    // A layout without this entry leaves the top panel as it is. A value that is no number reads
    // as 0 and hides the panel.
    if (!shown.isEmpty())
        handleShowHideBtn(rt::StrToIntDef(shown, 0));
}

// --- files and clipboard ---

bool TBulkOrderEntryFrm::ValidateAccountId(QString& text) const {
    // The text goes in as typed and may come back resolved, so callers should go on with the
    // changed value.
    return AccountResolution::ResolveAndCheck(text);
}

bool TBulkOrderEntryFrm::sendAccount(QString& text) {
    // FSendAccounts holds a value only while a Send is running. Outside of that the account is
    // checked directly.
    return FSendAccounts ? FSendAccounts->ResolveAndCheck(text) : ValidateAccountId(text);
}

// The context points at Prices and captures this view, so it must not outlive the form. Loading
// and pasting each keep it as a local.
BulkOrderText::TParseContext TBulkOrderEntryFrm::parseContext() {
    BulkOrderText::TParseContext c;
    c.SymbolData = [this](const QString& symbol) -> const TAttrObject* { return LiveItem(symbol); };
    c.ValidateAccount = [this](QString& account) { return ValidateAccountId(account); };
    c.T1Entitled = T1Enabled;
    c.T1Exchanges = T1Exchanges;
    c.Prices = &Prices;
    c.Caption = [](const char* caption) { return ManyOrderEntry::Text(caption); };
    return c;
}

void TBulkOrderEntryFrm::InitBulkOrderEntry() {
    QStringList names = OrderFileFolder::ListCsvNames(FOrderFolder);
    // With no order file present, the folder is filled from the seed folder once and listed again.
    // If that fails, the view still opens, with an empty list.
    if (names.isEmpty()) {
        if (OrderFileFolder::RecoverBackups(FSeedFolder, FOrderFolder))
            names = OrderFileFolder::ListCsvNames(FOrderFolder);
        else
            zubLogMsg(QStringLiteral("Recover BulkOrder file fail!"), zubLogError);
    }
    for (const QString& name : names)
        ManyOrderEntry::AddName(orderFileComboBox, name);
    // Qt selects the first entry added to an empty combo box. Without this reset, the view would
    // seem to have a file loaded.
    orderFileComboBox->setCurrentIndex(-1);
    orderFileComboBox->setEditText(QString());
    if (!DisableInitAddRow)
        addRowBtnClick();
}

void TBulkOrderEntryFrm::loadBtnClick() {
    const QString name = orderFileComboBox->currentText().trimmed();
    if (name.isEmpty()) {
        ManyOrderEntry::Warn(ManyOrderEntry::Text("Order file name should not be null!"));
        return;
    }
    const QString path = FOrderFolder + name + ".csv";
    if (!OrderFileFolder::IsBareName(name) || !QFile::exists(path)) {
        ManyOrderEntry::Warn(ManyOrderEntry::Text("Order file does not exist!"));
        zubLogMsg(QStringLiteral("Load order fail: ") + name + ".csv" + " does not exist!",
                  zubLogError);
        // A name whose file is gone is also taken off the list, so it is not offered again.
        const int at = orderFileComboBox->findText(name, Qt::MatchExactly);
        if (at >= 0)
            orderFileComboBox->removeItem(at);
        orderFileComboBox->setEditText(QString());
        return;
    }
    // The question comes before the file is read, and an empty grid is not asked about. A refusal
    // leaves the rows and the name list untouched.
    if (RowCount() > 0 &&
        !ManyOrderEntry::Ask(
            ManyOrderEntry::Text("Clear all the entry orders and load orders from file?"),
            rt::mtWarning))
        return;
    ManyOrderEntry::AddName(orderFileComboBox, name);
    // The file is read whole before the grid changes.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ManyOrderEntry::Warn(ManyOrderEntry::Text("Load file failed:") + u' ' + file.errorString());
        return;
    }
    // The two-character line end stands first in the pattern. Otherwise a Windows line end would
    // split twice and produce an empty line after each row.
    const QStringList lines =
        rt::ansiToString(file.readAll()).split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    file.close();
    const BulkOrderText::TParseContext context = parseContext();
    std::vector<std::unique_ptr<TBulkOrderItem>> items;
    QString errors;
    int number = 1;
    for (int i = 1; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty())
            continue;
        ++number;
        QString error;
        std::unique_ptr<TBulkOrderItem> item = BulkOrderText::ParseFileLine(line, context, error);
        // Error and item are tested separately, so a line that gives both is reported and still
        // loaded.
        if (!error.isEmpty()) {
            errors += QStringLiteral("[Line: %1] %2, please check!\r\n")
                          .arg(QString::number(number), error);
            zubLogMsg(QStringLiteral("[Line: %1] Load Bulk Order: [%2] fail!")
                          .arg(QString::number(number), line),
                      zubLogError);
        }
        if (item)
            items.push_back(std::move(item));
    }
    if (!errors.isEmpty())
        ManyOrderEntry::Warn(errors);
    // By now the items are ready, so clearing and filling happen in one update. PrintBulkOrders
    // opens its own update inside this one.
    FBulkOrderEntryGrid->BeginUpdate();
    ClearBulkEntryGrid();
    PrintBulkOrders(std::move(items));
    FBulkOrderEntryGrid->EndUpdate();
}

void TBulkOrderEntryFrm::newBtnClick() {
    // An empty grid is not asked about. After a refusal, neither the rows nor the file name
    // change.
    if (RowCount() > 0) {
        if (!ManyOrderEntry::Ask(
                ManyOrderEntry::Text("Do you want to clear the record(s) in the grid?"),
                rt::mtInformation))
            return;
        ClearBulkEntryGrid();
    }
    orderFileComboBox->setCurrentIndex(-1);
    orderFileComboBox->setEditText(QString());
    if (!DisableInitAddRow)
        addRowBtnClick();
}

void TBulkOrderEntryFrm::saveBtnClick() {
    // The naming and its questions are handled by the shared helper; the actual writing comes back
    // here through the callback.
    ManyOrderEntry::SaveNamed(orderFileComboBox, FOrderFolder, RowCount(),
                              [this](const QString& name) { SaveBulkOrders(name); });
}

void TBulkOrderEntryFrm::SaveBulkOrders(const QString& name) {
    if (name.isEmpty())
        return;
    if (!QDir(FOrderFolder).exists()) {
        // Without the folder the file cannot exist, so its name leaves the list as well.
        const int at = orderFileComboBox->findText(name, Qt::MatchExactly);
        if (at >= 0)
            orderFileComboBox->removeItem(at);
        ManyOrderEntry::Warn(ManyOrderEntry::Text("Save file failed!") + u' ' +
                             ManyOrderEntry::Text("Folder does not exists!"));
        zubLogMsg(QStringLiteral("Save order file fail: folder does not exist!"), zubLogError);
        return;
    }
    // The whole file is put together in memory and written by one call. The header must be the
    // first line, because loading skips that line without looking at it.
    QString text = BulkOrderText::HeaderLine() + QStringLiteral("\r\n");
    for (const auto& row : FRows.Items)
        text +=
            BulkOrderText::FileLine(*row, Prices, LiveItem(row->symbol)) + QStringLiteral("\r\n");
    QString error;
    if (!OrderFileFolder::SaveWhole(FOrderFolder + name + ".csv", rt::stringToAnsi(text), &error)) {
        ManyOrderEntry::Warn(ManyOrderEntry::Text("Save file failed!"));
        zubLogMsg(QStringLiteral("Save order file fail: ") + error, zubLogError);
    }
}

void TBulkOrderEntryFrm::deleteBtnClick() {
    ManyOrderEntry::DeleteNamed(orderFileComboBox, FOrderFolder);
}

void TBulkOrderEntryFrm::DeleteOrderFile(const QString& name) {
    ManyOrderEntry::DeleteOrderFile(orderFileComboBox, FOrderFolder, name);
}

// Uses the clipboard's own line form, not that of the file, and takes all rows whether ticked or
// not. An empty grid gives an empty text.
QString TBulkOrderEntryFrm::CopyBulkOrders() {
    QString text;
    for (const auto& row : FRows.Items)
        text += BulkOrderText::ClipboardLine(*row, Prices, LiveItem(row->symbol)) +
                QStringLiteral("\r\n");
    return text;
}

void TBulkOrderEntryFrm::copyBtnClick() {
    if (RowCount() == 0) {
        ManyOrderEntry::Warn(ManyOrderEntry::Text("No orders or invalid order(s), please check!"));
        return;
    }
    if (!ManyOrderEntry::Ask(ManyOrderEntry::Text("Do you want to copy the order(s) to clipboard?"),
                             rt::mtConfirmation))
        return;
    const QString text = CopyBulkOrders();
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text);
}

void TBulkOrderEntryFrm::pasteBtnClick() {
    pasteText(QApplication::clipboard()->text());
}

void TBulkOrderEntryFrm::pasteText(const QString& clipboard) {
    if (clipboard.isEmpty()) {
        ManyOrderEntry::Warn(ManyOrderEntry::Text("Paste data should not be null!"));
        zubLogMsg(QStringLiteral("Paste order fail: Paste data should not be null!"), zubLogError);
        return;
    }
    if (RowCount() > 0 &&
        !ManyOrderEntry::Ask(
            ManyOrderEntry::Text("Clear all the entry orders and paste orders from clipboard?"),
            rt::mtWarning))
        return;
    QString text = clipboard;
    // Spreadsheets put tabs between cells. Changing them to the backquote gives copied cells and
    // text that already uses the backquote the same form for the parser.
    text.replace(u'\t', u'`');
    QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    // Text that ends in a line break splits into one empty part too many, which is dropped here.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    // Column titles copied along with the rows are recognised and removed, so they do not turn
    // into an order.
    if (!lines.isEmpty() && !lines.first().trimmed().isEmpty() &&
        BulkOrderText::isColumnNameValid(lines.first()))
        lines.removeFirst();
    const BulkOrderText::TParseContext context = parseContext();
    std::vector<std::unique_ptr<TBulkOrderItem>> items;
    QString invalid;
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].trimmed().isEmpty())
            continue;
        // The number counts from the first line after a removed title, and blank lines do count
        // here. Problems are gathered in invalid over the whole paste.
        items.push_back(BulkOrderText::ParsePasteLine(lines[i], context, invalid, i + 1));
    }
    // The problems are shown in one message, and the paste then goes on with the values the parser
    // settled on.
    if (!invalid.isEmpty()) {
        invalid.replace(QStringLiteral("\r\n,"), QStringLiteral("\r\n"));
        invalid += ManyOrderEntry::Text("above invalid information,it will change the value!");
        ManyOrderEntry::Warn(invalid);
        zubLogMsg(invalid, zubLogError);
    }
    FBulkOrderEntryGrid->BeginUpdate();
    ClearBulkEntryGrid();
    PrintBulkOrders(std::move(items));
    FBulkOrderEntryGrid->EndUpdate();
}

// --- editing ---

void TBulkOrderEntryFrm::BulkOrderEntryGridValidateNodeData(TBulkOrderItem* row, int col,
                                                            QString text) {
    // Cell editors, tick presses, the account picker and the quantity steps all come through here,
    // so the rules of a field belong in its case and not in the callers.
    if (!row)
        return;
    // Columns can be dragged, so the position has to be turned into a field before the rule is
    // chosen.
    const int field = FBulkOrderEntryGrid->FieldOf(col);
    text = text.trimmed();
    const auto aoPrice = [&] { aoPriceRule(*row); };
    switch (field) {
        case fTick: {
            const bool on = text.toUpper() != QLatin1String("FALSE");
            setTick(*row, on);
            // The title shows a tick when no row is left unticked. Ticking the last of three rows
            // sets it, and unticking any row clears it.
            bool all = on && RowCount() > 0;
            for (const auto& other : FRows.Items)
                if (other->NodeText(fTick) == QLatin1String("False"))
                    all = false;
            setAllTicked(all);
            break;
        }
        // These cells are computed, so an edit of them is dropped without a repaint.
        case fAccountName:
        case fNominal:
        case fPosition:
        case fTradingLimit:
            return;
        case fAccount: {
            // In mode 1 what was typed does not matter; the row gets the login's own account.
            if (TKx2ApplicationProfile::GetInstance().Mode == 1) {
                TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
                row->account = session ? session->GetLoginID() : QString();
            } else {
                QString account = text.toUpper();
                if (!account.isEmpty() && !ValidateAccountId(account)) {
                    KX2MessageDlg(rt::moduleText(QStringLiteral("Account \"%1\" Invalid."))
                                      .arg(text.toUpper()),
                                  rt::mtError, rt::mbOK, 0);
                    account.clear();
                }
                row->account = account;
            }
            showRow(*row);
            break;
        }
        case fSymbol: {
            QString symbol = text.toUpper();
            if (BulkOrderText::UnsafeSymbol(symbol))
                symbol.clear();
            if (!symbol.isEmpty())
                symbol = GetValidSymbol(symbol);
            if (symbol != row->symbol) {
                // The new symbol must stand in the row before SubscribeSymbol runs, because that
                // may call OnSymbolData at once, which finds its rows by symbol. T+1 is dropped,
                // since it belonged to the old symbol's exchange.
                UnSubscribeSymbol(row->symbol);
                row->symbol = symbol;
                row->t1 = false;
                SubscribeSymbol(symbol);
            }
            showRow(*row);
            break;
        }
        case fSide:
            // A text that is neither word leaves the side as it was, and showRow puts the old one
            // back into the cell.
            if (text == ManyOrderEntry::Text("Buy"))
                row->side = QStringLiteral("Buy");
            else if (text == ManyOrderEntry::Text("Sell"))
                row->side = QStringLiteral("Sell");
            showRow(*row);
            break;
        case fQty: {
            // Digits and commas are accepted: "1,000" gives 1000. "12a" or "-5" brings a warning
            // and 0. An empty text, or a number too large for an int, gives 0 without a warning.
            int qty = 0;
            bool digits = true;
            for (QChar c : text)
                if (!((c >= u'0' && c <= u'9') || c == u','))
                    digits = false;
            if (!text.isEmpty() && !digits) {
                ManyOrderEntry::Warn(
                    QStringLiteral("Invalid Order Qty [%1]! The Order Qty should be integer!")
                        .arg(text));
            } else if (!rt::TryStrToInt(QString(text).remove(u','), qty) || qty < 0) {
                qty = 0;
            }
            row->qty = digits ? qty : 0;
            // The limit applies after the conversion and is in shares, like the quantity in the
            // row.
            const int limit = QuantityLimit(row->symbol);
            if (AutoRoundDownMaxQty && limit > 0 && limit < row->qty)
                row->qty = limit;
            showRow(*row);
            break;
        }
        case fPrice: {
            // An auction order has no price of its own, so the entry is refused and the cell goes
            // back to 0.
            if (row->orderType == QLatin1String("AO")) {
                aoPrice();
                break;
            }
            const BulkOrderPrice::TPriceResult r =
                Prices.ValidPriceByStr(text, LiveItem(row->symbol), false, true);
            row->price = r.price;
            row->priceStyle = r.style;
            row->SetNodeText(fPrice, r.text);
            if (!r.valid)
                ManyOrderEntry::Warn(BulkOrderPrice::PriceErrorText(r, text));
            break;
        }
        case fOrderType: {
            // An empty text changes nothing, and an unknown one becomes Day Order. A change to AO
            // also clears the price, so no old price stays behind in the row.
            const QString code = typeCodeOf(text);
            if (!text.isEmpty())
                row->orderType = code.isEmpty() ? QStringLiteral("Day Order") : code;
            if (row->orderType == QLatin1String("AO"))
                row->price = 0;
            showRow(*row);
            break;
        }
        case fAHFT: {
            // Until market data names the exchange, T+1 cannot be allowed, so the row is set to no
            // and the cell is greyed.
            TsubItem* live = LiveItem(row->symbol);
            if (!live || !T1Exchanges.contains(live->getValue(20))) {
                row->t1 = false;
                row->SetNodeText(fAHFT, QStringLiteral("_FLYCBXDISABLE"));
            } else {
                row->t1 = text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
                row->SetNodeText(fAHFT, row->t1 ? QStringLiteral("True") : QStringLiteral("False"));
            }
            break;
        }
        default:
            return;
    }
    // Reached by the cases that can change a cell; the computed fields have already returned.
    FBulkOrderEntryGrid->TextsChanged();
}

void TBulkOrderEntryFrm::stepPrice(TBulkOrderItem& row, int ticks) {
    TsubItem* live = LiveItem(row.symbol);
    if (!live)
        return;
    if (isAORow(row)) {
        aoPriceRule(row);
        FBulkOrderEntryGrid->TextsChanged();
        return;
    }
    // Without a tick table the price moves by whole units: 10 with -1 gives 9. If the symbol has a
    // table and it yields a next price, that one is used instead.
    double next = row.price + ticks;
    const QString table = live->getValue(73).trimmed();
    double stepped = 0;
    if (!table.isEmpty() &&
        TSpreadCollection::GetInstance().GetNextPrice(table, ticks, row.price, stepped))
        next = stepped;
    row.price = next;
    // After a step the price is a plain number and no longer follows Nominal, Bid or Ask.
    row.priceStyle.clear();
    row.SetNodeText(fPrice, Prices.ValidPriceByDouble(live, next).text);
    FBulkOrderEntryGrid->TextsChanged();
}

void TBulkOrderEntryFrm::stepQty(TBulkOrderItem& row, int lots) {
    if (!LiveItem(row.symbol))
        return;
    // One step is one lot: 2000 with a lot of 400 goes to 2400. The sum is made in 64 bits and
    // bounded below, so 200 minus 400 ends at 0 and a large quantity cannot overflow.
    const qint64 next = qint64(row.qty) + qint64(lots) * lotOf(row.symbol);
    // The stepped quantity goes through the Qty cell's own rule (the limit among it).
    BulkOrderEntryGridValidateNodeData(
        &row, ColOf(fQty),
        TFormatter::FormatQuantity(qBound(qint64(0), next, qint64(2147483647))));
}

bool TBulkOrderEntryFrm::isAORow(const TBulkOrderItem& row) const {
    // Either sign is enough: the stored code, or the text shown in the Order Type cell.
    return row.orderType == QLatin1String("AO") ||
           row.NodeText(fOrderType).trimmed().compare(ManyOrderEntry::Text("Auction"),
                                                       Qt::CaseInsensitive) == 0;
}

// Warns, then sets both the stored price and the cell to 0, so the two agree. Callers repaint the
// grid themselves.
void TBulkOrderEntryFrm::aoPriceRule(TBulkOrderItem& row) {
    ManyOrderEntry::Warn(
        ManyOrderEntry::Text("The order type is \"AO\",price should not be input!"));
    row.price = 0;
    row.SetNodeText(fPrice, QStringLiteral("0"));
}

void TBulkOrderEntryFrm::BulkOrderEntryGridSelectCell(int col, int rowNumber) {
    rt::TTreeGrid* grid = FBulkOrderEntryGrid;
    // A cell that already shows "0" is left alone, so moving over auction rows does not bring up
    // the warning each time.
    auto* row = dynamic_cast<TBulkOrderItem*>(grid->GetNodeAtRow(rowNumber));
    // An auction row's price is 0 whatever reached its cell.
    if (row && grid->FieldOf(col) == fPrice && isAORow(*row) && LiveItem(row->symbol) &&
        row->NodeText(fPrice) != QLatin1String("0")) {
        aoPriceRule(*row);
        grid->TextsChanged();
    }
}

bool TBulkOrderEntryFrm::mycellpress(int field, QChar key) {
    auto* row = dynamic_cast<TBulkOrderItem*>(FBulkOrderEntryGrid->Selected());
    // The warning appears with the first key pressed in an auction row's price, before any
    // character gets in.
    if (field == fPrice && row && isAORow(*row)) {
        aoPriceRule(*row);
        FBulkOrderEntryGrid->TextsChanged();
        return false;
    }
    if (field != fPrice && field != fQty)
        return true;
    // The blank and the slash allow fraction prices such as "99 1/2". The decimal sign of the
    // user's locale is accepted beside the point.
    const QChar decimal = QLocale().decimalPoint().isEmpty() ? u'.' : QLocale().decimalPoint()[0];
    return key == u' ' || key == u'-' || key == u'.' || key == u'/' || key.isDigit() ||
           key == decimal;
}

bool TBulkOrderEntryFrm::FBulkOrderEntryGridMouseWheel(bool up) {
    rt::TTreeGrid* grid = FBulkOrderEntryGrid;
    auto* row = dynamic_cast<TBulkOrderItem*>(grid->Selected());
    const int field = grid->FieldOf(grid->Col());
    // Returning false lets the wheel scroll the grid as usual. It changes a value only on a Price
    // or Qty cell whose symbol has market data.
    if (!row || (field != fPrice && field != fQty) || !LiveItem(row->symbol))
        return false;
    grid->setFocus();
    if (field == fPrice)
        stepPrice(*row, up ? 1 : -1);
    else
        stepQty(*row, up ? 1 : -1);
    return true;
}

void TBulkOrderEntryFrm::FBulkOrderEntryGridKeyDown(int& key, Qt::KeyboardModifiers mods) {
    // The two shortcuts work only where the IsBulkCPShortCut setting allows them. Setting the key
    // to 0 afterwards keeps the grid from handling it too.
    if (IsBulkCPShortCut && (mods & Qt::ControlModifier) && (key == Qt::Key_C || key == Qt::Key_V)) {
        FBulkOrderEntryGrid->setFocus();
        // The same confirmations as the buttons ask.
        if (key == Qt::Key_C)
            copyBtnClick();
        else
            pasteBtn->click();
        key = 0;
        return;
    }
    if (key != Qt::Key_Up && key != Qt::Key_Down)
        return;
    rt::TTreeGrid* grid = FBulkOrderEntryGrid;
    auto* row = dynamic_cast<TBulkOrderItem*>(grid->Selected());
    const int field = grid->FieldOf(grid->Col());
    if (!row || (field != fPrice && field != fQty))
        return;
    // On a Price or Qty cell the arrows change the value instead of moving the selection. In other
    // columns the key is left as it is, and the grid moves as usual.
    const int direction = key == Qt::Key_Up ? 1 : -1;
    if (field == fPrice)
        stepPrice(*row, direction);
    else
        stepQty(*row, direction);
    key = 0;
}

void TBulkOrderEntryFrm::FBulkOrderEntryGridButtonClick(int col, int rowNumber) {
    auto* row = dynamic_cast<TBulkOrderItem*>(FBulkOrderEntryGrid->GetNodeAtRow(rowNumber));
    if (!row)
        return;
    const int field = FBulkOrderEntryGrid->FieldOf(col);
    if (field == fInc || field == fDec)
        stepPrice(*row, field == fInc ? 1 : -1);
}

// --- sending ---

void TBulkOrderEntryFrm::CheckOrderAvailable(TBulkOrderItem& item) {
    // Checks that the order is complete: account, symbol, a quantity above 0, a known side and a
    // known type. Whether the account and the price are accepted is decided by
    // CheckReadyToSendGroup afterwards.
    item.sendable = !item.account.isEmpty() && !item.symbol.isEmpty() && item.qty > 0 &&
                    (item.side == QLatin1String("Buy") || item.side == QLatin1String("Sell")) &&
                    BulkOrderText::OrderTypeCodes().contains(item.orderType);
}

void TBulkOrderEntryFrm::CheckReadyToSendGroup(int& ticked, int& sendable) {
    ticked = sendable = 0;
    for (const auto& row : FRows.Items) {
        if (row->NodeText(fTick) != QLatin1String("True"))
            continue;
        ++ticked;
        // The mark is cleared first, so one left from an earlier Send cannot survive when the row
        // now fails.
        row->sendable = false;
        if (row->NodeText(fPrice).trimmed().isEmpty())
            continue;
        // Every account is checked again here, however it reached the row.
        QString account = row->NodeText(fAccount).trimmed();
        CheckOrderAvailable(*row);
        // The cheap completeness check runs first, and the account is resolved just for rows that
        // passed it. The resolved text stays in the local copy; the row keeps what it shows.
        if (row->sendable && !sendAccount(account))
            row->sendable = false;
        if (row->sendable && !Prices.PriceAllowed(LiveItem(row->symbol), row->price))
            row->sendable = false;
        if (row->sendable)
            ++sendable;
    }
}

void TBulkOrderEntryFrm::sendGroupBtnClick() {
    if (RowCount() == 0)
        return;
    // An open editor is accepted, not cancelled, so a quantity or price still being typed is part
    // of the order that goes out.
    if (FBulkOrderEntryGrid->Editing())
        FBulkOrderEntryGrid->EndEdit(true);
    int ticked = 0, sendable = 0;
    // Each account of the rows is resolved once for this Send (a basket repeats its accounts).
    FSendAccounts.emplace();
    // The destructor drops the stored answers on each way out of this method, the early returns
    // included. The next Send then asks afresh.
    struct EndOfSend {
        std::optional<AccountResolution::TResolvedOnce>& accounts;
        ~EndOfSend() { accounts.reset(); }
    } endOfSend{FSendAccounts};
    CheckReadyToSendGroup(ticked, sendable);
    if (ticked == 0)
        return;
    if (sendable == 0) {
        ManyOrderEntry::Warn(ManyOrderEntry::Text("Incomplete or invalid order(s), please check!"));
        return;
    }
    // With 5 rows ticked and 3 sendable, the user reads 5 orders and 2 incomplete or invalid.
    // Refusing sends nothing, and the ticks stay.
    if (sendable < ticked &&
        !ManyOrderEntry::Ask(
            rt::Format(
                ManyOrderEntry::Text("%d orders to send, %d orders are incomplete or invalid. "
                                     "Only to send the valid orders?"),
                {qint64(ticked), qint64(ticked - sendable)}),
            rt::mtWarning))
        return;
    const bool success = SendGroupOrder();
    // With ClearOrd the sent rows go; if EnhanceClear is set too, they go only after a success.
    // Without ClearOrd a success just removes the ticks. In the remaining cases the rows stay
    // ticked for another try.
    if (ClearOrd && (!EnhanceClear || success))
        deleteSentRows();
    else if (success)
        CancelAllSelection();
}

void TBulkOrderEntryFrm::UpdateanZUBOrder(TBulkOrderItem& item, QList<TzubOrder*>& orders) {
    // Rows that are unticked or failed the check add nothing, so the caller can pass every row.
    if (item.NodeText(fTick) != QLatin1String("True") || !item.sendable)
        return;
    TsubItem* live = LiveItem(item.symbol);
    // The order is made with new and added to the list as a raw pointer; SendGroupOrder deletes it
    // after the call to the service.
    auto* order = new TzubOrder;
    const QString& type = item.orderType;
    order->instruction = type == QLatin1String("FAK")            ? 0x80
                         : type == QLatin1String("FOK")          ? 0x100
                         : type == QLatin1String("AO")           ? 0x200
                         : type == QLatin1String("Odd Lot")      ? 3
                         : type == QLatin1String("Manual Order") ? 0x20
                         : type == QLatin1String("ELO")          ? 0x400
                                                                 : 0;
    QString account = item.account;
    // The order gets the resolved account, and the text in the row is the fallback. During a Send
    // this reuses the answer kept since the check.
    order->account = sendAccount(account) ? account : item.account;
    order->symbol = item.symbol;
    order->price = BulkOrderPrice::TPriceRules::ValidRatioPrice(live, 0, item.price);
    order->qty = item.qty;
    if (TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance())
        order->user = session->GetLoginID();
    order->orderSource = TAlerter::SessionOrderSource();
    // Sell is 1 and anything else 0; other values have already been refused by
    // CheckOrderAvailable.
    order->side = item.side == QLatin1String("Sell") ? 1 : 0;
    if (live)
        order->exchange = live->getValue(20);
    // One item for the whole group, shared by its orders; room for the service's stamps.
    if (FGroupAttrId != FLastGroupId || FGroupAttr.isNull()) {
        FGroupAttrId = FLastGroupId;
        FGroupAttr = QStringLiteral("BulkOrderGroupID=") + FLastGroupId;
    }
    order->extraAttrs.reserve(4);
    order->extraAttrs << FGroupAttr;
    // The bit is added with OR, so flags already set on the order are kept.
    if (item.t1)
        order->flags2 |= 0x200;
    orders << order;
}

bool TBulkOrderEntryFrm::SendGroupOrder() {
    // Each Send gets a new id, and its orders share it. The braces and dashes are taken out, so
    // only the characters between them remain.
    FLastGroupId = GetNextGUID();
    FLastGroupId.remove(u'-').remove(u'{').remove(u'}');
    QList<TzubOrder*> orders;
    // The rows are taken in random order, so the orders do not go out in the order of the grid.
    for (size_t i : ManyOrderEntry::RandomOrder(FRows.Items.size(), Random))
        UpdateanZUBOrder(*FRows.Items[i], orders);
    bool success = false;
    TOrderActionControl* service = TOrderActionControl::GetInstance();
    // A single order takes the service's normal entry path, several go as one list. Without a
    // service, or with nothing to send, the result stays false.
    if (service && orders.size() == 1)
        success = service->AddOrder(this, orders.first());
    else if (service && orders.size() > 1)
        success = service->PlaceOrderList(orders, nullptr, false);
    // The orders are destroyed here on either path, so the service must not hold on to the
    // pointers.
    qDeleteAll(orders);
    return success;
}

// --- account picker, column block, refresh ---

void TBulkOrderEntryFrm::ShowChooseFormClick() {
    ChooseAccountInfo();
}

void TBulkOrderEntryFrm::ChooseAccountInfo() {
    rt::TTreeGrid* grid = FBulkOrderEntryGrid;
    if (grid->FieldOf(grid->Col()) != fAccount || TKx2ApplicationProfile::GetInstance().Mode == 1)
        return;
    QString picked;
    // BrowseAccount is a hook that may be unset, and the user may leave the picker without a
    // choice; either way nothing changes.
    if (!TAccountEdit::BrowseAccount || !TAccountEdit::BrowseAccount(picked))
        return;
    // The row is asked for after the picker has closed, since the selection may be a different one
    // by then.
    auto* row = dynamic_cast<TBulkOrderItem*>(grid->Selected());
    if (!row)
        return;
    try {
        // The picked account replaces what the cell editor held and passes the Account
        // cell's own check, as a typed one does.
        if (grid->Editing())
            grid->EndEdit(false);
        BulkOrderEntryGridValidateNodeData(row, grid->Col(), picked.trimmed());
        grid->setFocus();
    } catch (const std::exception& e) {
        zubLogMsg(QString::fromLocal8Bit(e.what()), zubLogError);
    }
}

// False for the three columns that belong together: Inc, Price and Dec.
bool TBulkOrderEntryFrm::RikOnBeforColumnMoved(int col) const {
    const int field = FBulkOrderEntryGrid->FieldOf(col);
    return field != fPrice && field != fInc && field != fDec;
}

void TBulkOrderEntryFrm::RikOnColumnMoved(int from, int to) {
    // FColKeys must follow every move, including the corrections made below, which call this
    // method again. That is why the update stands before the FMovingBack test, which stops the
    // recursion.
    FColKeys.move(from, to);
    if (FMovingBack)
        return;
    FMovingBack = true;
    rt::TTreeGrid* grid = FBulkOrderEntryGrid;
    if (!RikOnBeforColumnMoved(to)) {
        // The Price, Inc and Dec columns stay where they are.
        grid->MoveColumn(to, from);
    } else {
        // Three neighbours span exactly 2, so a larger span means a column landed between them.
        // Dragging Qty from 5 to 7 leaves Inc 5, Price 6, Qty 7, Dec 8; it came from the left, so
        // it moves on to 8 and the block closes up at 5 to 7.
        const int inc = ColOf(fInc), price = ColOf(fPrice), dec = ColOf(fDec);
        const int lo = std::min({inc, price, dec}), hi = std::max({inc, price, dec});
        // A column dropped inside the block passes through it, in the way it was going.
        if (hi - lo != 2 && to > lo && to < hi)
            grid->MoveColumn(to, from < to ? hi : lo);
    }
    FMovingBack = false;
}

void TBulkOrderEntryFrm::refreshBtnClick() {
    lastUpdateTimeLabel->setText(
        QStringLiteral("The last refresh time: %1")
            .arg(QDateTime::currentDateTime().toString(QStringLiteral("hh:mm:ss"))));
    for (const auto& row : FRows.Items) {
        TsubItem* live = LiveItem(row->symbol);
        row->SetNodeText(fNominal, live ? live->getValue(3) : QString());
        row->SetNodeText(fPosition, positionText(row->account, row->symbol));
        row->SetNodeText(fTradingLimit, tradingLimitText(row->account));
    }
    FBulkOrderEntryGrid->TextsChanged();
}

// Sets the flag and the title image but not the rows' own ticks, which are the caller's job. The
// column is looked up because the tick column can be moved as well.
void TBulkOrderEntryFrm::setAllTicked(bool on) {
    FAllTicked = on;
    const int col = ColOf(fTick);
    if (FBulkOrderEntryGrid && col >= 0) {
        FBulkOrderEntryGrid->Column(col).TitleImage = on ? 1 : 0;
        FBulkOrderEntryGrid->viewport()->update();
    }
}

// --- the title-bar button and the quantity limit ---

QList<TZubButton*> TBulkOrderEntryFrm::GetZubButton() {
    QList<TZubButton*> buttons = TFrameKx2Base::GetZubButton();
    if (!orderEntryPanel)
        return buttons;
    // The button is taken from the factory once and then kept. Its click handler is attached in
    // the same step, so it is there exactly when the factory gave a button.
    if (!showHideButton && (showHideButton = TZubBtnFactory::GetInstanse().GetButton(1)))
        showHideButton->OnClick = [this](TZubButton* b) {
            handleShowHideBtn(b->Status == 1 ? 0 : 1);
        };
    if (showHideButton) {
        // The layout may have changed the panel before the button existed, so the state is set
        // again on each request.
        showHideButton->Status = FShowInput;
        buttons << showHideButton;
    }
    return buttons;
}

void TBulkOrderEntryFrm::handleShowHideBtn(int state) {
    // Any state other than 1 counts as hidden, so odd values from a saved layout do no more than
    // hide the panel.
    FShowInput = state == 1 ? 1 : 0;
    if (showHideButton)
        showHideButton->Status = FShowInput;
    if (orderEntryPanel) {
        orderEntryPanel->setVisible(FShowInput == 1);
        // The grid takes the room of a hidden top panel.
        layoutPanels();
    }
}

int TBulkOrderEntryFrm::QuantityLimit(const QString& symbol) const {
    TsubItem* live = LiveItem(symbol);
    if (!live)
        return StockMaxLotSize;
    // The result is in shares. Types 2 and 3 take the limit from the symbol's own data; other
    // types, an unreadable type and a symbol without data use StockMaxLotSize.
    int type = 1;
    if (!rt::TryStrToInt(live->getValue(22).trimmed(), type))
        type = 1;
    return type == 2 || type == 3 ? OrderEntryShared::MaxOrderQuantity(live) : StockMaxLotSize;
}

void TBulkOrderEntryFrm::UpdateQuantityLimit() {
    StockMaxLotSize = OrderEntryShared::PreferenceInt("StockMaxLotSize", 50000000);
    qtyEdit->SetLotSize(1);
    if (!AutoRoundDownMaxQty)
        return;
    // The edit counts lots, so the limit is divided by the lot and rounded down: 50000000 with a
    // lot of 400 gives 125000. Without a default symbol the lot is 1.
    const int lot = FDefaultSymbol.isEmpty() ? 1 : lotOf(FDefaultSymbol);
    qtyEdit->SetMaxValue(QuantityLimit(FDefaultSymbol) / lot);
}

bool TBulkOrderEntryFrm::qtyEditKey(int key, Qt::KeyboardModifiers mods) {
    // Applies to the point on the numeric pad, not the one on the main keyboard, and only when the
    // preference is on.
    if (!QtyThousandPeriod || key != Qt::Key_Period || !(mods & Qt::KeypadModifier))
        return false;
    const qint64 value = qtyEdit->Value();
    // Asking the edit to check the largest int reveals its own maximum. With a maximum of 125000,
    // 125 becomes 125000, while 126 stays as it is. Without a maximum, 2147483 is the largest
    // value that still fits an int after the multiplication.
    const qint64 limit = qtyEdit->CheckValue(std::numeric_limits<int>::max());
    const bool limited = limit > 0 && limit < std::numeric_limits<int>::max();
    if (value >= 0 && (limited ? value <= limit / 1000 : value <= 2147483))
        qtyEdit->SetValue(int(value * 1000));
    // The key is used up even when the value did not change, so no point gets into the quantity.
    qtyEdit->end(false);
    return true;
}

void TBulkOrderEntryFrm::OnDataPrecision() {
    const int precision = OrderEntryShared::PreferenceInt("QuotedPricePrecision", -1);
    // An unchanged precision would give the same texts, so the rows are not worked through again.
    if (precision == QuotedPricePrecision)
        return;
    QuotedPricePrecision = precision;
    FBulkOrderEntryGrid->BeginUpdate();
    // A row whose symbol has no market data yet keeps its text; the rows after it still change.
    for (const auto& row : FRows.Items)
        if (TsubItem* live = LiveItem(row->symbol))
            row->SetNodeText(fNominal, nominalText(live, row->symbol));
    FBulkOrderEntryGrid->EndUpdate();
    FBulkOrderEntryGrid->TextsChanged();
}

// The Default Setting bar's next field after Enter.
QWidget* TBulkOrderEntryFrm::nextEntry(QWidget* from) const {
    if (from == accountEdit)
        return FSymbolEdit->isVisible() ? static_cast<QWidget*>(FSymbolEdit) : buySellComboBox;
    // With a symbol the way goes on to B/S; without one it goes straight to the price.
    if (from == FSymbolEdit)
        return FSymbolEdit->currentText().trimmed().isEmpty()
                   ? static_cast<QWidget*>(priceTypeComboBox)
                   : buySellComboBox;
    if (from == buySellComboBox)
        return priceTypeComboBox;
    if (from == priceTypeComboBox)
        return qtyEdit;
    if (from == qtyEdit)
        return orderTypeComboBox->isVisible() ? static_cast<QWidget*>(orderTypeComboBox) : accountEdit;
    if (from == orderTypeComboBox)
        return resetAllBtn;
    if (from == orderFileComboBox)
        return loadBtn;
    // Null means the widget has no place in the Enter order, and the key is then left to Qt.
    return nullptr;
}

bool TBulkOrderEntryFrm::entryKey(QWidget* entry, QKeyEvent* key) {
    // True means the key is used up. The thousands key has to be tried first, because the text
    // check further down knows nothing about it.
    if (entry == qtyEdit && qtyEditKey(key->key(), key->modifiers()))
        return true;
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        // An empty account, or the picker's ".", stays with the account edit's own keys.
        const QString account = accountEdit->text().trimmed();
        if (entry == accountEdit && (account.isEmpty() || account == QLatin1String(".")))
            return false;
        // A text that is no price holds the focus: the key is swallowed and nothing moves.
        if (entry == priceTypeComboBox && !CheckPriceComBoxText(false))
            return true;
        // Has to run before nextEntry, which looks at the symbol text that SymbolExit may just
        // have corrected or cleared.
        if (entry == FSymbolEdit)
            SymbolExit();
        if (QWidget* next = nextEntry(entry)) {
            next->setFocus(Qt::TabFocusReason);
            return true;
        }
        return false;
    }
    const QString text = key->text();
    // Control keys such as Backspace pass through here, so the character rules below apply to
    // printable input alone.
    if (text.isEmpty() || text.at(0).category() == QChar::Other_Control)
        return false;
    const QChar c = text.at(0);
    // The symbol takes letters, digits, "." and "/"; the Price Style a price's characters.
    if (entry == FSymbolEdit)
        return !(c.isLetterOrNumber() || c == u'.' || c == u'/');
    if (entry == priceTypeComboBox) {
        const QChar decimal =
            QLocale().decimalPoint().isEmpty() ? u'.' : QLocale().decimalPoint()[0];
        return !(c == u' ' || c == u'-' || c == u'.' || c == u'/' || c.isDigit() || c == decimal);
    }
    return false;
}

bool TBulkOrderEntryFrm::eventFilter(QObject* watched, QEvent* event) {
    // The edits of the combo boxes report for their boxes.
    QWidget* entry = qobject_cast<QWidget*>(watched);
    if (entry && qobject_cast<QLineEdit*>(entry) && entry->parentWidget() &&
        (entry->parentWidget() == FSymbolEdit || entry->parentWidget() == priceTypeComboBox ||
         entry->parentWidget() == orderFileComboBox))
        entry = entry->parentWidget();
    const bool barEntry = entry && (entry == accountEdit || entry == FSymbolEdit ||
                                    entry == buySellComboBox || entry == priceTypeComboBox ||
                                    entry == qtyEdit || entry == orderTypeComboBox ||
                                    entry == orderFileComboBox);
    if (barEntry && event->type() == QEvent::KeyPress &&
        entryKey(entry, static_cast<QKeyEvent*>(event)))
        return true;
    // Comparing watched with entry leaves out the focus events of the inner line edits, so a box
    // is not painted twice for one change.
    if (barEntry && watched == entry &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) &&
        (entry == buySellComboBox || entry == orderTypeComboBox || entry == priceTypeComboBox)) {
        // The box being filled in shows the entry colour.
        OrderEntryShared::PaintEntries(
            {entry}, OrderEntryShared::ControlColoursOf(*this),
            event->type() == QEvent::FocusIn
                ? OrderEntryShared::SchemeColour(OrderEntryShared::SchemeName(),
                                                 "coEntryActiveBground", coEntryInactiveBground)
                : coEntryInactiveBground);
    }
    // Opening the drop-down also takes the focus away, with the popup reason, and must not start a
    // check. FCheckingPrice blocks a second run while setFocus moves the focus back.
    if (entry == priceTypeComboBox && watched == entry && event->type() == QEvent::FocusOut &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason && !FCheckingPrice) {
        // A Price Style that is no price keeps the focus, its text selected.
        FCheckingPrice = true;
        if (!CheckPriceComBoxText(false)) {
            priceTypeComboBox->setFocus();
            if (priceTypeComboBox->lineEdit())
                priceTypeComboBox->lineEdit()->selectAll();
        }
        FCheckingPrice = false;
    }
    // The type first: the grid's viewport sends events while the grid is being destroyed.
    if (event->type() == QEvent::Wheel && FBulkOrderEntryGrid &&
        watched == FBulkOrderEntryGrid->viewport()) {
        // A sideways wheel movement has no vertical part and goes on to the base. Otherwise only
        // the direction counts, so one event is one step however far the wheel turned.
        const int steps = static_cast<QWheelEvent*>(event)->angleDelta().y();
        if (steps != 0 && FBulkOrderEntryGridMouseWheel(steps > 0))
            return true;
    }
    return TFrameKx2Base::eventFilter(watched, event);
}
