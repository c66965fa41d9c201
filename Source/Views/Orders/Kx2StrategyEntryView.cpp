#include "Kx2StrategyEntryView.h"

#include "AcctEdit.h"
#include "EntrySettings.h"
#include "GlobalSelection.h"
#include "KX2Dialogs.h"
#include "Kx2FunctionRegistry.h"
#include "MarketViewSupport.h"
#include "OrderActionControl.h"
#include "OrderEntryShared.h"
#include "OrderFlagBits.h"
#include "PriceEntryEditPolynome.h"
#include "QuantityEdit.h"
#include "SpreadCollection.h"
#include "UserProfile.h"
#include "ZubBtnFactory.h"
#include "ZubButton.h"
#include "rtStringList.h"
#include "rtSysUtils.h"
#include "rtTreeGrid.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubLog.h"
#include "zubOrder.h"
#include "zubOrderBaseModel.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QVBoxLayout>

#include <chrono>
#include <cmath>


namespace {

struct RegisterStrategyEntry {
    RegisterStrategyEntry() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(5, [] {
            return static_cast<TFrameKx2Base*>(new TKx2StrategyEntryFrm(nullptr, true));
        });
    }
} registerStrategyEntry;

const QStringList kMonitorKeys = {"Inviable", "Number", "Strategy Name", "Status",
                                  "Strategy Info"};

bool yes(const QString& text) {
    const QString t = text.trimmed();
    return t.startsWith(u'Y') || t.startsWith(u'y');
}

QStringList strategyKeys() {
    QStringList keys = {"Group NO.", "ErrColumn", "Account", "Symbol", "Side", "Price", "Qty",
                        "Type"};
    if (MarketViewSupport::entitled(QStringLiteral("OEPrin")))
        keys << QStringLiteral("Principal");
    keys << QStringLiteral("Reference ID");
    return keys;
}

QString titleOf(const QString& key) {
    if (key == QLatin1String("Group NO."))
        return QStringLiteral("Group No.");
    if (key == QLatin1String("ErrColumn") || key == QLatin1String("Inviable"))
        return QString();
    if (key == QLatin1String("Price"))
        return QStringLiteral("Price/Formula");
    if (key == QLatin1String("Number"))
        return QStringLiteral("NO.");
    if (key == QLatin1String("Strategy Info"))
        return QStringLiteral("Strategy info");
    return key;
}

int widthOf(const QString& key) {
    static const std::map<QString, int> widths = {
        {"Group NO.", 10}, {"ErrColumn", 3},      {"Account", 7},       {"Symbol", 7},
        {"Side", 8},       {"Price", 15},         {"Qty", 6},           {"Type", 10},
        {"Principal", 10}, {"Reference ID", 15},  {"Inviable", 0},      {"Number", 5},
        {"Strategy Name", 15}, {"Status", 7},     {"Strategy Info", 25}};
    const auto it = widths.find(key);
    return it == widths.end() ? 8 : it->second;
}

QString priceText(double price, int precision) {
    QString t = QString::number(price, 'f', std::max(0, precision));
    if (t.contains(u'.')) {
        while (t.endsWith(u'0'))
            t.chop(1);
        if (t.endsWith(u'.'))
            t.chop(1);
    }
    return t;
}

}  // namespace

// One row of a tree: a strategy node (caption, maybe an order) or a watched strategy.
class TKx2StrategyEntryFrm::TNode : public rt::TTreeGridNode {
public:
    TNode* parent = nullptr;
    std::vector<std::unique_ptr<TNode>> children;
    QString caption;
    strategy::TGroupOrderInfo* order = nullptr;        // of groupOrderList
    strategy::TStrategyOrderInfo* watched = nullptr;  // a monitor row
    QStringList cells;

    rt::TTreeGridNode* NodeParent() const override { return parent && parent->parent ? parent : nullptr; }
    int NodeCount() const override { return int(children.size()); }
    rt::TTreeGridNode* NodeChild(int index) const override { return children[size_t(index)].get(); }
    QString NodeText(int col) const override {
        if (col == 0 && !watched)
            return caption;
        return col < cells.size() ? cells[col] : QString();
    }
    TNode* add(const QString& text) {
        auto n = std::make_unique<TNode>();
        n->parent = this;
        n->caption = text;
        children.push_back(std::move(n));
        return children.back().get();
    }
    void remove(TNode* child) {
        for (auto it = children.begin(); it != children.end(); ++it)
            if (it->get() == child) {
                children.erase(it);
                return;
            }
    }
};

TKx2StrategyEntryFrm::TKx2StrategyEntryFrm(QWidget* owner, bool prototype)
    : TFrameKx2Base(owner), m_prototype(prototype), m_root(std::make_unique<TNode>()),
      m_monitorRoot(std::make_unique<TNode>()) {
    setObjectName(QStringLiteral("StrategyOrderEntry"));
    strategyFolder = strategy::StrategyFolder();
    defaultFolder = strategy::DefaultStrategyFolder();
    if (!prototype)
        buildUi();
}

TKx2StrategyEntryFrm::~TKx2StrategyEntryFrm() {
    m_handles.clear();
    for (auto& [symbol, item] : monitorSymbolList)
        if (item)
            item->DeleteOnData(this, &TKx2StrategyEntryFrm::OnSymbolPriceUpdate);
    if (StrategyInfoGrid)
        StrategyInfoGrid->SetRootNode(nullptr);
    if (StrategyOrdersGrid)
        StrategyOrdersGrid->SetRootNode(nullptr);
}

int TKx2StrategyEntryFrm::GetFrameMenuItemIndex() const {
    return MarketViewSupport::newCategoryStyle() ? 5 : 16;
}

QString TKx2StrategyEntryFrm::GetMenuCaption() const {
    return MarketViewSupport::caption(MarketViewSupport::newCategoryStyle() ? "Smart Strategy"
                                                                           : "Enter Strategy");
}

bool TKx2StrategyEntryFrm::GetIsVisible() const {
    return MarketViewSupport::entitled(QStringLiteral("StrategyOrderEntry"));
}

TFrameKx2Base* TKx2StrategyEntryFrm::Clone() {
    auto* view = new TKx2StrategyEntryFrm();
    view->OnCheckStrategyOrders = [](const QList<TzubOrder*>& orders) {
        TOrderActionControl* service = TOrderActionControl::GetInstance();
        return service && service->CheckStrategyOrder(orders, true);
    };
    view->OnSendStrategyOrders = [](const QList<TzubOrder*>& orders) {
        TOrderActionControl* service = TOrderActionControl::GetInstance();
        return service && service->PlaceStrategyEntryOrders(orders, nullptr);
    };
    if (TZUBOrderBaseList* list = TZUBOrderBaseList::GetInstance())
        view->m_handles.push_back(list->Listen(
            [view](TObjectRef record, TObjectRef) {
                if (const TzubOrder* order = record.as<TzubOrder>())
                    view->HandleOrderUpdate(*order);
            },
            view));
    view->InitialStrategy();
    return view;
}

QList<TZubButton*> TKx2StrategyEntryFrm::GetZubButton() {
    QList<TZubButton*> buttons = TFrameKx2Base::GetZubButton();
    if (m_prototype)
        return buttons;
    if (!showHideButton && (showHideButton = TZubBtnFactory::GetInstanse().GetButton(1))) {
        showHideButton->OnClick = [this](TZubButton* b) {
            handleShowHideBtn(b->Status == 1 ? 0 : 1);
        };
    }
    if (showHideButton) {
        showHideButton->Status = m_showHide;
        buttons << showHideButton;
    }
    return buttons;
}

void TKx2StrategyEntryFrm::handleShowHideBtn(int state) {
    m_showHide = state == 1 ? 1 : 0;
    if (showHideButton)
        showHideButton->Status = m_showHide;
    if (pnl_tmpOrderEntry)
        pnl_tmpOrderEntry->setVisible(m_showHide == 1);
}

QByteArray TKx2StrategyEntryFrm::GetLayoutData() {
    QStringList items;
    items << QStringLiteral("ShowHideBtn=%1").arg(m_showHide);
    if (StrategyInfoGrid)
        items << QStringLiteral("Font=") + StrategyInfoGrid->font().toString();
    const QString text = rt::joinCommaText(items);
    LayoutData = QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    return LayoutData;
}

void TKx2StrategyEntryFrm::SetLayoutData(const QByteArray& data) {
    TFrameKx2Base::SetLayoutData(data);
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(data.constData()),
                                            data.size() / 2);
    rt::TStringList list;
    list.SetCommaText(text);
    const QString state = list.Values(QStringLiteral("ShowHideBtn"));
    if (!state.isEmpty())
        handleShowHideBtn(rt::StrToIntDef(state.trimmed(), 0));
    QFont font;
    const QString fontText = list.Values(QStringLiteral("Font"));
    if (!fontText.isEmpty() && font.fromString(fontText))
        setTextFont(font);
}

// --- building ---

void TKx2StrategyEntryFrm::buildUi() {
    engine.settings.bestTrigger = yes(EntrySettings::clientApp("IsBestPriceForTriggerOrder"));
    engine.settings.maxLoop =
        rt::StrToIntDef(EntrySettings::clientApp("BestPrcMaxLoopCountInSTREntry").trimmed(), -1);
    engine.settings.precision =
        rt::StrToIntDef(EntrySettings::clientApp("DefaultPrecision").trimmed(), 6);
    engine.settings.bySpread = EntrySettings::clientApp("MktListForPriceBySpread").split(
        u',', Qt::SkipEmptyParts);
    engine.settings.byField = EntrySettings::clientApp("MktListForPriceByField").split(
        u',', Qt::SkipEmptyParts);
    engine.itemOf = [this](const QString& symbol) -> TsubItem* {
        const auto it = monitorSymbolList.find(symbol);
        if (it != monitorSymbolList.end())
            return it->second;
        return SymbolItem ? SymbolItem(symbol) : nullptr;
    };
    SymbolItem = [](const QString& symbol) -> TsubItem* {
        TsubMgr* manager = TsubMgr::last();
        return manager ? manager->symbolOf(symbol) : nullptr;
    };
    engine.spreadOf = [](const QString& id) -> TSpreadTable* {
        return id.isEmpty() ? nullptr : TSpreadCollection::GetInstance().GetSpreadTable(id);
    };

    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* condition = new QWidget(this);
    condition->setObjectName(QStringLiteral("pnl_ConditionTrade"));
    auto* column = new QVBoxLayout(condition);
    column->setContentsMargins(2, 2, 2, 2);
    column->setSpacing(2);

    auto* bar = new QWidget(condition);
    bar->setObjectName(QStringLiteral("pnl_StrategyBtns"));
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(0, 0, 0, 0);
    cmb_strategyType = new QComboBox(bar);
    cmb_strategyType->setObjectName(QStringLiteral("cmb_strategyType"));
    cmb_strategyType->setEditable(true);
    cmb_strategyType->setInsertPolicy(QComboBox::NoInsert);
    cmb_strategyType->setCompleter(nullptr);
    cmb_strategyType->setMinimumWidth(145);
    barRow->addWidget(cmb_strategyType);
    auto button = [](QWidget* parent, const char* name, const char* text) {
        auto* b = new QPushButton(QString::fromLatin1(text), parent);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    newBtn = button(bar, "newBtn", "New");
    saveBtn = button(bar, "saveBtn", "Save");
    deleteStrgyBtn = button(bar, "deleteStrgyBtn", "Delete");
    recoverBtn = button(bar, "recoverBtn", "Recover");
    for (QPushButton* b : {newBtn, saveBtn, deleteStrgyBtn, recoverBtn})
        barRow->addWidget(b);
    barRow->addStretch();
    column->addWidget(bar);

    auto* splitter = new QSplitter(Qt::Vertical, condition);
    auto* strategyPart = new QWidget(splitter);
    strategyPart->setObjectName(QStringLiteral("pnl_StrategyTypeInfo"));
    auto* strategyColumn = new QVBoxLayout(strategyPart);
    strategyColumn->setContentsMargins(0, 0, 0, 0);
    strategyColumn->setSpacing(0);
    StrategyInfoGrid = new rt::TTreeGrid(strategyPart);
    StrategyInfoGrid->setObjectName(QStringLiteral("StrategyInfoGrid"));
    strategyColumn->addWidget(StrategyInfoGrid, 1);
    pnl_warning = new QWidget(strategyPart);
    pnl_warning->setObjectName(QStringLiteral("pnl_warning"));
    pnl_warning->setFixedHeight(28);
    auto* warningRow = new QHBoxLayout(pnl_warning);
    warningRow->setContentsMargins(4, 0, 4, 0);
    lbl_warning = new QLabel(pnl_warning);
    lbl_warning->setObjectName(QStringLiteral("lbl_warning"));
    warningRow->addWidget(lbl_warning);
    pnl_warning->hide();
    strategyColumn->addWidget(pnl_warning);

    auto* monitorPart = new QWidget(splitter);
    monitorPart->setObjectName(QStringLiteral("pnl_MonitorOrders"));
    auto* monitorRow = new QHBoxLayout(monitorPart);
    monitorRow->setContentsMargins(0, 0, 0, 0);
    auto* monitorButtons = new QWidget(monitorPart);
    monitorButtons->setObjectName(QStringLiteral("pnl_MonOrdCtrlBtns"));
    monitorButtons->setFixedWidth(80);
    auto* buttonColumn = new QVBoxLayout(monitorButtons);
    buttonColumn->setContentsMargins(0, 0, 0, 0);
    monitorBtn = button(monitorButtons, "monitorBtn", "Monitor");
    tryBtn = button(monitorButtons, "tryBtn", "Try");
    QFont bold(QStringLiteral("Tahoma"), 8, QFont::Bold);
    monitorBtn->setFont(bold);
    tryBtn->setFont(bold);
    inactBtn = button(monitorButtons, "inactBtn", "Inactive");
    actBtn = button(monitorButtons, "actBtn", "Active");
    deleteOrdBtn = button(monitorButtons, "deleteOrdBtn", "Delete");
    clearallBtn = button(monitorButtons, "clearallBtn", "Clear All");
    for (QPushButton* b : {monitorBtn, tryBtn, inactBtn, actBtn, deleteOrdBtn, clearallBtn})
        buttonColumn->addWidget(b);
    buttonColumn->addStretch();
    monitorRow->addWidget(monitorButtons);
    StrategyOrdersGrid = new rt::TTreeGrid(monitorPart);
    StrategyOrdersGrid->setObjectName(QStringLiteral("StrategyOrdersGrid"));
    StrategyOrdersGrid->SetRowSelect(true);
    monitorRow->addWidget(StrategyOrdersGrid, 1);
    splitter->addWidget(strategyPart);
    splitter->addWidget(monitorPart);
    splitter->setSizes({145, 120});
    column->addWidget(splitter, 1);
    outer->addWidget(condition, 1);

    pnl_tmpOrderEntry = new QWidget(this);
    pnl_tmpOrderEntry->setObjectName(QStringLiteral("pnl_tmpOrderEntry"));
    pnl_tmpOrderEntry->setFixedWidth(220);
    buildEntryPanel(pnl_tmpOrderEntry);
    outer->addWidget(pnl_tmpOrderEntry);
    pnl_tmpOrderEntry->hide();

    StrategyInfoGrid->SetRootNode(m_root.get());
    StrategyOrdersGrid->SetRootNode(m_monitorRoot.get());

    strategyPopupMenu = new QMenu(this);
    strategyPopupMenu->setObjectName(QStringLiteral("strategyPopupMenu"));
    auto item = [this](const char* name, const char* text, void (TKx2StrategyEntryFrm::*slot)()) {
        QAction* a = strategyPopupMenu->addAction(QString::fromLatin1(text));
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, [this, slot] { (this->*slot)(); });
        return a;
    };
    item("AddOAOGroupMenuItem", "Add OAO Group", &TKx2StrategyEntryFrm::addOAOGroupActionExecute);
    item("AddOCOGroupMenuItem", "Add OCO Group", &TKx2StrategyEntryFrm::addOCOGroupActionExecute);
    item("DeleteGroupMenuItem", "Delete Group", &TKx2StrategyEntryFrm::deleteGroupActionExecute);
    item("AddOrderMenuItem", "Add Order", &TKx2StrategyEntryFrm::addOrderActionExecute);
    item("DeleteOrderMenuItem", "Delete Order", &TKx2StrategyEntryFrm::deleteOrderActionExecute);
    StrategyInfoGrid->OnSelectionChange = [this] { setMenuOptions(); };
    StrategyInfoGrid->OnMouseDown = [this](Qt::MouseButton b, Qt::KeyboardModifiers, QPoint pos) {
        HideWarning();
        if (b == Qt::RightButton) {
            if (rt::TTreeGridNode* n = StrategyInfoGrid->GetNodeAt(pos.x(), pos.y()))
                StrategyInfoGrid->SetSelection(n);
            setMenuOptions();
            strategyPopupMenu->popup(StrategyInfoGrid->viewport()->mapToGlobal(pos));
        }
    };
    StrategyInfoGrid->OnDblClick = [this](QPoint) { StrgyInfoGridDblClick(); };

    connect(newBtn, &QPushButton::clicked, this, [this] { newBtnClick(); });
    connect(saveBtn, &QPushButton::clicked, this, [this] { saveBtnClick(); });
    connect(deleteStrgyBtn, &QPushButton::clicked, this, [this] { deleteStrgyBtnClick(); });
    connect(recoverBtn, &QPushButton::clicked, this, [this] { recoverBtnClick(); });
    connect(cmb_strategyType, &QComboBox::activated, this, [this] { cmb_strategyTypeChange(); });
    connect(monitorBtn, &QPushButton::clicked, this, [this] { monitorBtnClick(); });
    connect(tryBtn, &QPushButton::clicked, this, [this] { tryBtnClick(); });
    connect(inactBtn, &QPushButton::clicked, this, [this] { inactBtnClick(); });
    connect(actBtn, &QPushButton::clicked, this, [this] { actBtnClick(); });
    connect(deleteOrdBtn, &QPushButton::clicked, this, [this] { deleteOrdBtnClick(); });
    connect(clearallBtn, &QPushButton::clicked, this, [this] { clearallBtnClick(); });

    setTextFont(QFont(QStringLiteral("Courier"), 11));
    setMenuOptions();
}

void TKx2StrategyEntryFrm::buildEntryPanel(QWidget* panel) {
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(4, 4, 4, 4);
    int row = 0;
    auto label = [&](const char* name, const char* text) {
        auto* l = new QLabel(QString::fromLatin1(text), panel);
        l->setObjectName(QString::fromLatin1(name));
        grid->addWidget(l, row, 0);
    };
    label("lbl_symbol", "Symbol");
    cmb_symbol = new QLineEdit(panel);
    cmb_symbol->setObjectName(QStringLiteral("cmb_symbol"));
    grid->addWidget(cmb_symbol, row++, 1, 1, 2);
    label("lbl_price", "Price");
    PriceEntryEditP = new TPriceEntryEditPolynome(panel);
    PriceEntryEditP->Negative = true;
    PriceEntryEditP->setFixedHeight(42);
    grid->addWidget(PriceEntryEditP, row++, 1, 1, 2);
    label("lbl_qty", "Qty");
    QuantityEditM = new TQuantityEditM(panel);
    QuantityEditM->setObjectName(QStringLiteral("QuantityEditM"));
    QuantityEditM->setFixedHeight(42);
    grid->addWidget(QuantityEditM, row++, 1, 1, 2);
    label("lbl_Type", "Type");
    cmb_Type = new QComboBox(panel);
    cmb_Type->setObjectName(QStringLiteral("cmb_Type"));
    cmb_Type->addItem(QStringLiteral("Normal"));
    if (MarketViewSupport::entitled(QStringLiteral("OEFAK")))
        cmb_Type->addItem(QStringLiteral("FAK"));
    if (MarketViewSupport::entitled(QStringLiteral("OEFOK")))
        cmb_Type->addItem(QStringLiteral("FOK"));
    cmb_Type->setCurrentIndex(-1);
    grid->addWidget(cmb_Type, row++, 1, 1, 2);
    label("lbl_refID", "Ref ID");
    edt_refID = new QLineEdit(panel);
    edt_refID->setObjectName(QStringLiteral("edt_refID"));
    grid->addWidget(edt_refID, row++, 1, 1, 2);
    label("lbl_acct", "Account");
    AccountEdit = new TAccountEdit(panel);
    AccountEdit->setObjectName(QStringLiteral("AccountEdit"));
    AccountEdit->setMaxLength(20);
    grid->addWidget(AccountEdit, row++, 1, 1, 2);
    rdb_buy = new QRadioButton(QStringLiteral("Buy"), panel);
    rdb_buy->setObjectName(QStringLiteral("rdb_buy"));
    rdb_sell = new QRadioButton(QStringLiteral("Sell"), panel);
    rdb_sell->setObjectName(QStringLiteral("rdb_sell"));
    grid->addWidget(rdb_buy, row, 1);
    grid->addWidget(rdb_sell, row++, 2);
    btn_ok = new QPushButton(QStringLiteral("OK"), panel);
    btn_ok->setObjectName(QStringLiteral("btn_ok"));
    btn_cancel = new QPushButton(QStringLiteral("Cancel"), panel);
    btn_cancel->setObjectName(QStringLiteral("btn_cancel"));
    btn_clear = new QPushButton(QStringLiteral("Clear"), panel);
    btn_clear->setObjectName(QStringLiteral("btn_clear"));
    grid->addWidget(btn_ok, row, 1);
    grid->addWidget(btn_cancel, row++, 2);
    grid->addWidget(btn_clear, row++, 1, 1, 2);
    grid->setRowStretch(row, 1);
    AccountEdit->UpdateColor();
    QuantityEditM->UpdateColor();
    connect(btn_ok, &QPushButton::clicked, this, [this] { btn_okClick(); });
    connect(btn_cancel, &QPushButton::clicked, this, [this] { btn_cancelClick(); });
    connect(btn_clear, &QPushButton::clicked, this, [this] { btn_clearClick(); });
}

void TKx2StrategyEntryFrm::setTextFont(const QFont& font) {
    const int size = std::max(6, font.pointSize() > 0 ? font.pointSize() : 9);
    auto apply = [&](rt::TTreeGrid* grid, const QStringList& keys) {
        grid->setFont(font);
        grid->SetDefaultRowHeight(int(std::ceil(size * 1.8)));
        QVector<rt::TTreeGridColumn> columns;
        QFont title(QStringLiteral("Lucida Console"), int(std::ceil(size * 5.0 / 6.0)), QFont::Bold);
        for (const QString& key : keys) {
            rt::TTreeGridColumn c;
            c.Key = key;
            c.Caption = titleOf(key);
            c.Width = widthOf(key) * size;
            c.TitleFont = title;
            c.Visible = key != QLatin1String("Inviable");
            if (key == QLatin1String("Price") || key == QLatin1String("Qty"))
                c.Alignment = rt::taRightJustify;
            if (key == QLatin1String("ErrColumn"))
                c.Alignment = rt::taCenter;
            columns << c;
        }
        grid->SetColumns(columns);
    };
    apply(StrategyInfoGrid, strategyKeys());
    apply(StrategyOrdersGrid, kMonitorKeys);
}

// --- warning line ---

void TKx2StrategyEntryFrm::ShowWarning(const QString& text) {
    if (rt::Trim(text).isEmpty())
        return;
    lbl_warning->setText(QStringLiteral("[%1] %2").arg(QStringLiteral("Warning"), text));
    lbl_warning->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    pnl_warning->show();
    m_warning = true;
}

void TKx2StrategyEntryFrm::ShowTipInfo(const QString& text) {
    if (rt::Trim(text).isEmpty())
        return;
    lbl_warning->setText(QStringLiteral("[%1] %2").arg(QStringLiteral("Tips"), text));
    lbl_warning->setStyleSheet(QStringLiteral("color: #0050a0; font-weight: bold;"));
    pnl_warning->show();
    m_warning = false;
}

void TKx2StrategyEntryFrm::HideWarning() {
    pnl_warning->hide();
    lbl_warning->clear();
    m_warning = false;
}

bool TKx2StrategyEntryFrm::WarningShown() const { return pnl_warning && !pnl_warning->isHidden(); }
QString TKx2StrategyEntryFrm::WarningText() const { return lbl_warning ? lbl_warning->text() : QString(); }

void TKx2StrategyEntryFrm::warn(const QString& text) const {
    KX2MessageDlg(text, rt::mtWarning, rt::mbOK, 0);
}

bool TKx2StrategyEntryFrm::confirm(const QString& text) const {
    return KX2MessageDlg(text, rt::mtConfirmation, rt::mbYesNo, 0) == rt::mrYes;
}

// --- strategy tree ---

TKx2StrategyEntryFrm::TNode* TKx2StrategyEntryFrm::SelectedNode() const {
    return static_cast<TNode*>(StrategyInfoGrid->Selected());
}

TKx2StrategyEntryFrm::TNode* TKx2StrategyEntryFrm::TopNode() const {
    return m_root->children.empty() ? nullptr : m_root->children.front().get();
}

void TKx2StrategyEntryFrm::SelectNode(TNode* node) {
    StrategyInfoGrid->SetSelection(node);
    setMenuOptions();
}

void TKx2StrategyEntryFrm::setMenuOptions() {
    if (!strategyPopupMenu)
        return;
    TNode* n = SelectedNode();
    auto show = [this](const char* name, bool on) {
        if (QAction* a = strategyPopupMenu->findChild<QAction*>(QString::fromLatin1(name)))
            a->setVisible(on);
        for (QAction* a : strategyPopupMenu->actions())
            if (a->objectName() == QLatin1String(name))
                a->setVisible(on);
    };
    const bool orderNode = n && n->caption == QLatin1String("Order");
    show("AddOAOGroupMenuItem", !orderNode);
    show("AddOCOGroupMenuItem", !orderNode);
    show("AddOrderMenuItem", !orderNode);
    show("DeleteGroupMenuItem", n && !orderNode);
    show("DeleteOrderMenuItem",
         n && (orderNode || n->order || n->caption.contains(QLatin1String("Order"))));
}

void TKx2StrategyEntryFrm::refreshTree() {
    StrategyInfoGrid->NodesChanged();
    setMenuOptions();
}

void TKx2StrategyEntryFrm::addGroup(const QString& caption) {
    TNode* selected = SelectedNode();
    TNode* node = nullptr;
    if (selected) {
        node = selected->add(caption);
    } else {
        auto n = std::make_unique<TNode>();
        n->parent = m_root.get();
        n->caption = caption;
        node = n.get();
        m_root->children.insert(m_root->children.begin(), std::move(n));
    }
    refreshRow(node);
    refreshTree();
    SelectNode(node);
}

void TKx2StrategyEntryFrm::addOAOGroupActionExecute() { addGroup(QStringLiteral("OAO")); }
void TKx2StrategyEntryFrm::addOCOGroupActionExecute() { addGroup(QStringLiteral("OCO")); }

void TKx2StrategyEntryFrm::addOrderActionExecute() {
    TNode* selected = SelectedNode();
    if (!selected || selected->order || selected->caption.contains(QLatin1String("Order"))) {
        addGroup(QStringLiteral("Order"));
        return;
    }
    // A group without an order of its own takes one.
    selected->caption = selected->caption + QStringLiteral("-Order");
    refreshRow(selected);
    refreshTree();
}

void TKx2StrategyEntryFrm::deleteGroupActionExecute() {
    TNode* n = SelectedNode();
    if (!n)
        return;
    std::function<void(TNode*)> dropOrders = [&](TNode* node) {
        for (auto& c : node->children)
            dropOrders(c.get());
        if (node->order) {
            std::erase_if(groupOrderList, [&](const auto& o) { return o.get() == node->order; });
            node->order = nullptr;
        }
    };
    dropOrders(n);
    if (editNode == n || (editNode && !editNode->parent))
        editNode = nullptr;
    StrategyInfoGrid->SetSelection(nullptr);
    n->parent->remove(n);
    editNode = nullptr;
    refreshTree();
}

void TKx2StrategyEntryFrm::deleteOrderActionExecute() {
    TNode* n = SelectedNode();
    if (!n)
        return;
    if (n->caption == QLatin1String("Order")) {
        deleteGroupActionExecute();
        return;
    }
    if (n->order) {
        std::erase_if(groupOrderList, [&](const auto& o) { return o.get() == n->order; });
        n->order = nullptr;
    }
    n->caption = rt::Trim(n->caption.section(u'-', 0, 0));
    refreshRow(n);
    refreshTree();
}

void TKx2StrategyEntryFrm::refreshRow(TNode* node) {
    const QStringList keys = strategyKeys();
    node->cells = QStringList();
    for (int i = 0; i < keys.size(); ++i)
        node->cells << QString();
    auto set = [&](const char* key, const QString& text) {
        const int i = int(keys.indexOf(QString::fromLatin1(key)));
        if (i >= 0)
            node->cells[i] = text;
    };
    const strategy::TGroupOrderInfo* o = node->order;
    if (!o)
        return;
    if (!node->caption.contains(QLatin1String("Order")))
        node->caption = QStringLiteral("%1-%2").arg(node->caption, QStringLiteral("Order"));
    // The market of a shown order is asked for now, so that its exchange and prices are
    // there when the strategy is tried or watched.
    if (SymbolItem && !o->symbol.isEmpty())
        SymbolItem(o->symbol);
    set("Account", o->account);
    set("Symbol", o->symbol);
    set("ErrColumn", o->IsCompOrder ? QString() : QStringLiteral("E"));
    set("Side", o->orderType == 0   ? QStringLiteral("Buy")
                : o->orderType == 1 ? QStringLiteral("   Sell")
                                    : QString());
    set("Price", rt::Trim(o->aFormula).isEmpty() ? priceText(o->price, engine.settings.precision)
                                                 : o->aFormula);
    set("Qty", QString::number(o->quantity));
    set("Type", o->OrderTypeItem);
    set("Reference ID", o->RefID);
}

QString TKx2StrategyEntryFrm::StrategyCell(int row, const QString& key) const {
    auto* n = static_cast<TNode*>(StrategyInfoGrid->GetNodeAtRow(row));
    if (!n)
        return QString();
    const int col = int(strategyKeys().indexOf(key));
    return col < 0 ? QString() : n->NodeText(col);
}

void TKx2StrategyEntryFrm::newBtnClick() {
    cmb_strategyType->setCurrentIndex(-1);
    cmb_strategyType->setEditText(QString());
    clearStrategyInfoUI();
}

void TKx2StrategyEntryFrm::clearStrategyInfoUI() {
    StrategyInfoGrid->SetSelection(nullptr);
    m_root->children.clear();
    groupOrderList.clear();
    m_orderKey = 0;
    editNode = nullptr;
    editKey = QStringLiteral("new");
    refreshTree();
    HideWarning();
}

// --- entry panel ---

void TKx2StrategyEntryFrm::StrgyInfoGridDblClick() {
    TNode* n = SelectedNode();
    if (!n)
        return;
    if (n->caption != QLatin1String("Order") && !n->caption.contains(QLatin1String("OAO")) &&
        !n->caption.contains(QLatin1String("OCO")))
        return;
    if (n->order) {
        editKey = n->order->key;
        showOrderInEntry(*n->order);
    } else {
        editKey = QStringLiteral("new");
        clearOrderEntry();
    }
    editNode = n;
    if (m_showHide == 0)
        handleShowHideBtn(1);
}

void TKx2StrategyEntryFrm::showOrderInEntry(const strategy::TGroupOrderInfo& o) {
    cmb_symbol->setText(o.symbol);
    if (rt::Trim(o.aFormula).isEmpty())
        PriceEntryEditP->SetValue(o.price);
    else
        PriceEntryEditP->SetPolyValue(rt::Trim(o.aFormula));
    QuantityEditM->SetValue(o.quantity);
    const int type = cmb_Type->findText(o.OrderTypeItem);
    cmb_Type->setCurrentIndex(cmb_Type->count() ? std::max(0, type) : -1);
    edt_refID->setText(o.RefID);
    if (AccountEdit->isEnabled())
        AccountEdit->setText(o.account);
    rdb_buy->setAutoExclusive(false);
    rdb_sell->setAutoExclusive(false);
    rdb_buy->setChecked(o.orderType == 0);
    rdb_sell->setChecked(o.orderType == 1);
    rdb_buy->setAutoExclusive(true);
    rdb_sell->setAutoExclusive(true);
}

void TKx2StrategyEntryFrm::clearOrderEntry() {
    cmb_symbol->clear();
    PriceEntryEditP->SetValue(0);
    QuantityEditM->SetValue(0);
    cmb_Type->setCurrentIndex(-1);
    edt_refID->clear();
    if (AccountEdit->isEnabled())
        AccountEdit->clear();
    rdb_buy->setAutoExclusive(false);
    rdb_sell->setAutoExclusive(false);
    rdb_buy->setChecked(false);
    rdb_sell->setChecked(false);
    rdb_buy->setAutoExclusive(true);
    rdb_sell->setAutoExclusive(true);
}

void TKx2StrategyEntryFrm::FillOrder(strategy::TGroupOrderInfo& o) const {
    if (const TUserProfile* profile = TUserProfile::GetInstance())
        o.userId = profile->UserID;
    o.symbol = rt::UpperCase(rt::Trim(cmb_symbol->text()));
    o.account = rt::UpperCase(rt::Trim(AccountEdit->text()));
    const QString price = PriceEntryEditP->PolyValue();
    if (strategy::IsFormulaText(price)) {
        o.aFormula = price;
    } else {
        o.aFormula.clear();
        o.price = rt::StrToFloatDef(QString(price).remove(u','), 0);
    }
    o.quantity = QuantityEditM->Value();
    if (rdb_buy->isChecked())
        o.orderType = 0;
    else if (rdb_sell->isChecked())
        o.orderType = 1;
    const QString type = cmb_Type->currentText();
    o.instruct = type == QLatin1String("FAK")   ? strategy::kInstructFAK
                 : type == QLatin1String("FOK") ? strategy::kInstructFOK
                                                : 0;
    o.OrderTypeItem = type.isEmpty() ? QStringLiteral("Normal") : type;
    o.RefID = edt_refID->text();
    o.checkOrderInfoCom();
}

void TKx2StrategyEntryFrm::btn_okClick() {
    if (!editNode)
        return;
    const QString account = rt::Trim(AccountEdit->text());
    const QString symbol = rt::Trim(cmb_symbol->text());
    if (account.isEmpty() && symbol.isEmpty()) {
        // Keep the panel open: an order without account and symbol is nothing to store.
        warn(QStringLiteral("Please input the account and the symbol."));
        return;
    }
    if (strategy::IsFormulaText(PriceEntryEditP->PolyValue())) {
        QString error;
        if (!strategy::TStrategyEngine::validFormula(PriceEntryEditP->PolyValue(), error)) {
            warn(error.isEmpty() ? QStringLiteral("Formula is invalid!") : error);
            return;
        }
    }
    strategy::TGroupOrderInfo* target = editNode->order;
    if (!target) {
        groupOrderList.push_back(std::make_unique<strategy::TGroupOrderInfo>());
        target = groupOrderList.back().get();
        target->key = QString::number(++m_orderKey);
    }
    FillOrder(*target);
    editNode->order = target;
    refreshRow(editNode);
    StrategyInfoGrid->TextsChanged();
    StrategyInfoGrid->NodesChanged();
    editNode = nullptr;
    editKey = QStringLiteral("new");
    setMenuOptions();
}

void TKx2StrategyEntryFrm::btn_cancelClick() {
    editNode = nullptr;
    editKey = QStringLiteral("new");
    clearOrderEntry();
}

void TKx2StrategyEntryFrm::btn_clearClick() { clearOrderEntry(); }

std::vector<strategy::TEditNode> TKx2StrategyEntryFrm::editTree() const {
    std::function<strategy::TEditNode(const TNode*)> copy = [&](const TNode* n) {
        strategy::TEditNode e{n->caption, n->order, {}};
        for (const auto& c : n->children)
            e.children.push_back(copy(c.get()));
        return e;
    };
    std::vector<strategy::TEditNode> nodes;
    if (const TNode* top = TopNode())
        nodes.push_back(copy(top));
    return nodes;
}

// --- files ---

strategy::TReadContext TKx2StrategyEntryFrm::readContext() const {
    strategy::TReadContext c;
    if (const TUserProfile* profile = TUserProfile::GetInstance())
        c.userId = profile->UserID;
    c.isOwnAccount = [](const QString& account) { return OrderEntryShared::AccountVisible(account); };
    c.selectedAccount = TGlobalSelection::GetInstance().getValue(10);
    return c;
}

void TKx2StrategyEntryFrm::saveBtnClick() {
    const QString name = rt::Trim(cmb_strategyType->currentText());
    if (name.isEmpty()) {
        warn(QStringLiteral("Strategy name should not be null!"));
        return;
    }
    if (name.contains(u' ')) {
        warn(QStringLiteral("Strategy name should not contain blank of space!"));
        return;
    }
    if (!strategy::IsBareName(name)) {
        warn(QStringLiteral("Strategy name should be a file name without a folder!"));
        return;
    }
    const bool known = cmb_strategyType->findText(name) >= 0;
    if (known && !confirm(QStringLiteral(
                     "The file name is already exists,do you want to override it?")))
        return;
    auto info = std::make_unique<strategy::TStrategyInfo>(name);
    QString error;
    strategy::SaveStrategyInfo(*info, editTree(), false, nullptr, error);
    QDir().mkpath(strategyFolder);
    if (!strategy::SaveStrategyInfoAsFile(strategyFolder, *info, error)) {
        warn(error);
        return;
    }
    info->fileName = QDir(strategyFolder).absoluteFilePath(name + QStringLiteral(".txt"));
    std::erase_if(strategyInfoList, [&](const auto& s) { return s->strategyName == name; });
    strategyInfoList.push_back(std::move(info));
    if (!known)
        cmb_strategyType->addItem(name);
    cmb_strategyType->setCurrentIndex(cmb_strategyType->findText(name));
    // The tree now shows what was stored (a formula of numbers alone became its price).
    for (TNode* n = TopNode(); n; n = nullptr) {
        std::function<void(TNode*)> again = [&](TNode* node) {
            refreshRow(node);
            for (auto& c : node->children)
                again(c.get());
        };
        again(n);
    }
    StrategyInfoGrid->TextsChanged();
}

void TKx2StrategyEntryFrm::deleteStrgyBtnClick() {
    const QString name = rt::Trim(cmb_strategyType->currentText());
    const int index = cmb_strategyType->findText(name);
    if (name.isEmpty() || index < 0)
        return;
    if (!confirm(QStringLiteral("Delete the strategy \"%1\"?").arg(name)))
        return;
    QString path = QDir(strategyFolder).absoluteFilePath(name + QStringLiteral(".txt"));
    for (const auto& s : strategyInfoList)
        if (s->strategyName == name && !s->fileName.isEmpty())
            path = s->fileName;  // the file it was loaded from, whatever its name on disk
    cmb_strategyType->removeItem(index);
    cmb_strategyType->setCurrentIndex(-1);
    cmb_strategyType->setEditText(QString());
    clearStrategyInfoUI();
    std::erase_if(strategyInfoList, [&](const auto& s) { return s->strategyName == name; });
    QString error;
    strategy::DeleteStrategyFile(path, error);
}

void TKx2StrategyEntryFrm::recoverBtnClick() {
    const QStringList conflicts = strategy::RecoverConflicts(defaultFolder, strategyFolder);
    if (!conflicts.isEmpty() &&
        !confirm(QStringLiteral("Recover the default strategies and replace %1?")
                     .arg(conflicts.join(QStringLiteral(", ")))))
        return;
    clearStrategyInfoUI();
    strategyInfoList.clear();
    cmb_strategyType->clear();
    if (strategy::RecoverFromFile(defaultFolder, strategyFolder, [](const QString&) { return true; })) {
        strategyInfoList = strategy::ReadFiles(strategyFolder, readContext());
        for (const auto& s : strategyInfoList)
            cmb_strategyType->addItem(s->strategyName);
    }
    if (cmb_strategyType->count() > 0) {
        cmb_strategyType->setCurrentIndex(0);
        cmb_strategyTypeChange();
    }
}

void TKx2StrategyEntryFrm::InitialStrategy() {
    strategyInfoList = strategy::InitialStrategy(strategyFolder, defaultFolder, readContext());
    cmb_strategyType->clear();
    for (const auto& s : strategyInfoList)
        cmb_strategyType->addItem(s->strategyName);
    if (cmb_strategyType->count() > 0) {
        cmb_strategyType->setCurrentIndex(0);
        cmb_strategyTypeChange();
    }
}

void TKx2StrategyEntryFrm::printStrategyInfo(const strategy::TStrategyGroupInfo& g, TNode* parent) {
    if (!g.key.contains(u'_'))
        return;
    TNode* node = parent->add(rt::Trim(g.key.section(u'_', 0, 0)));
    if (g.orderInfo) {
        groupOrderList.push_back(std::make_unique<strategy::TGroupOrderInfo>());
        strategy::TGroupOrderInfo* o = groupOrderList.back().get();
        o->key = g.orderInfo->key.isEmpty() ? QString::number(m_orderKey + 1) : g.orderInfo->key;
        o->assign(*g.orderInfo);
        o->checkOrderInfoCom();
        m_orderKey = std::max(m_orderKey, o->key.toInt());
        node->order = o;
    }
    refreshRow(node);
    for (const auto& c : g.childGroups)
        printStrategyInfo(*c, node);
}

void TKx2StrategyEntryFrm::cmb_strategyTypeChange() {
    const QString name = rt::Trim(cmb_strategyType->currentText());
    for (const auto& s : strategyInfoList) {
        if (s->strategyName != name)
            continue;
        clearStrategyInfoUI();
        printStrategyInfo(*s->rootGroup, m_root.get());
        refreshTree();
        return;
    }
}

// --- monitoring ---

QString TKx2StrategyEntryFrm::StatusText(int status) {
    switch (status) {
    case strategy::StatusInactive: return QStringLiteral("Inac");
    case strategy::StatusMonitor:
    case strategy::StatusSending: return QStringLiteral("Monitor");
    case strategy::StatusSend: return QStringLiteral("Send");
    case strategy::StatusFinal: return QStringLiteral("Final");
    default: return QString();
    }
}

bool TKx2StrategyEntryFrm::checkOrder(strategy::TGroupOrderInfo& o, QString& error) {
    if (!OrderEntryShared::AccountVisible(o.account)) {
        error = QStringLiteral("Account \"%1\" Invalid.").arg(o.account);
        return false;
    }
    if (!rt::Trim(o.aFormula).isEmpty() && !strategy::TStrategyEngine::validFormula(o.aFormula, error))
        return false;
    return true;
}

std::unique_ptr<strategy::TStrategyOrderInfo> TKx2StrategyEntryFrm::prepare(QString& error) {
    int position = 0;
    for (const auto& o : groupOrderList) {
        if (!o->IsCompOrder) {
            (void)position;
            warn(QStringLiteral("Please fill all order first!!"));
            return nullptr;
        }
        ++position;
    }
    // Nodes that were never filled in count as incomplete orders too.
    std::function<bool(const TNode*)> empty = [&](const TNode* n) {
        if ((n->caption.contains(QLatin1String("Order"))) && !n->order)
            return true;
        for (const auto& c : n->children)
            if (empty(c.get()))
                return true;
        return false;
    };
    if (TopNode() && empty(TopNode())) {
        warn(QStringLiteral("Please fill all order first!!"));
        return nullptr;
    }
    if (groupOrderList.empty())
        return nullptr;
    auto so = std::make_unique<strategy::TStrategyOrderInfo>();
    so->strategyName = rt::Trim(cmb_strategyType->currentText());
    so->status = strategy::StatusMonitor;
    strategy::TStrategyInfo info(so->strategyName);
    QString walkError;
    if (!strategy::SaveStrategyInfo(info, editTree(), true,
                          [this](strategy::TGroupOrderInfo& o, QString& e) { return checkOrder(o, e); },
                          walkError)) {
        error = QStringLiteral("Strategy Order invalid : %1").arg(walkError);
        return nullptr;
    }
    so->TakeTree(info);
    if (so->rootGroup->parameterCounts.isEmpty()) {
        bool ok = !so->groupList.isEmpty();
        for (const strategy::TStrategyGroupInfo* g : so->groupList)
            ok = ok && g->groupLevel < 4;
        if (!ok)
            error = QStringLiteral("The fix price strategy is invalid!");
        return ok ? std::move(so) : nullptr;
    }
    if (!strategy::TStrategyEngine::checkParameterIsValid(*so)) {
        error = QStringLiteral(
            "Variable use not right in combine formulas! Please check the formulas again!");
        return nullptr;
    }
    // The dry run: every price must be there, and the condition must not hold already.
    QStringList missing, symbols;
    for (const strategy::TGroupOrderInfo* o : so->orders()) {
        const QString symbol = o->symbol.trimmed();
        if (symbol.isEmpty() || symbols.contains(symbol))
            continue;
        symbols << symbol;
        TsubItem* item = SymbolItem ? SymbolItem(symbol) : nullptr;
        if (!strategy::TStrategyEngine::IsReady(item))
            missing << symbol + QStringLiteral(":NA");
    }
    if (!missing.isEmpty()) {
        error = missing.join(u',');
        return nullptr;
    }
    for (const QString& symbol : symbols) {
        const strategy::TOutcome out = engine.Evaluate(*so, symbol);
        so->sendList.clear();
        if (!out.error.isEmpty()) {
            error = out.error;
            return nullptr;
        }
        if (out.holds) {
            error = QStringLiteral(
                "The Strategy Order is complete immediately! Please check the formulas again!");
            return nullptr;
        }
        so->strategyInfoText = out.remark;
    }
    return so;
}

void TKx2StrategyEntryFrm::tryBtnClick() {
    if (m_warning)
        return;
    QString error;
    auto so = prepare(error);
    if (!so) {
        ShowWarning(error);
        return;
    }
    ShowTipInfo(so->strategyInfoText);
}

std::unique_ptr<TzubOrder> TKx2StrategyEntryFrm::copyOrderInfoToZuborder(
    const strategy::TGroupOrderInfo& o) const {
    auto order = std::make_unique<TzubOrder>();
    order->symbol = o.symbol;
    order->account = o.account;
    order->user = o.userId;
    double factor = 0;
    TsubMgr* manager = TsubMgr::last();
    if (TsubItem* live = SymbolItem ? SymbolItem(o.symbol) : nullptr)
        factor = rt::StrToFloatDef(live->getValue(1504).trimmed(), 0);
    order->price = factor > 0.000001 ? o.price / factor : o.price;
    order->price1 = factor > 0.000001 ? o.price1 / factor : o.price1;
    order->qty = o.quantity;
    order->side = o.orderType;
    order->origin = o.PrincipalType;
    order->instruction = int(o.instruct);
    order->flags1 = int(o.instruct1);
    order->orderSource = o.operatorFlag;
    if (!o.algoCommand.isEmpty())
        order->algoCommand = o.algoCommand;
    if (TsubItem* statics = manager ? manager->SymbolOfStatic(o.symbol, true) : nullptr)
        order->exchange = statics->getValue(20).trimmed();
    if (order->exchange.isEmpty())
        if (TsubItem* live = SymbolItem ? SymbolItem(o.symbol) : nullptr)
            order->exchange = live->getValue(20).trimmed();
    if (MarketViewSupport::entitled(QStringLiteral("AddOrderSmartQtyChg")))
        order->flags4 |= int(OrderFlags::SmartQtyChange);
    order->userRef = o.RefID;
    return order;
}

namespace {

void markOrder(TzubOrder& order, const QString& mark) {
    order.sysRefName = QStringLiteral("Original");
    order.sysRefValue = QStringLiteral("GroupForm");
    if (mark.isEmpty())
        return;
    order.flags1 |= int(OrderFlags::ConditionText);
    order.algoCommand = order.algoCommand.isEmpty() ? mark : mark + u';' + order.algoCommand;
}

}  // namespace

void TKx2StrategyEntryFrm::monitorBtnClick() {
    if (m_warning)
        return;
    QString error;
    auto owned = prepare(error);
    if (!owned) {
        ShowWarning(error);
        return;
    }
    strategy::TStrategyOrderInfo* so = owned.get();
    std::vector<std::unique_ptr<TzubOrder>> records;
    QList<TzubOrder*> list;
    for (const strategy::TGroupOrderInfo* o : so->orders()) {
        records.push_back(copyOrderInfoToZuborder(*o));
        list << records.back().get();
    }
    if (OnCheckStrategyOrders && !OnCheckStrategyOrders(list))
        return;
    so->key = QString::number(++m_strategyOrderKey);
    strategyOrderList.push_back(std::move(owned));
    TNode* row = m_monitorRoot->add(so->key);
    row->watched = so;
    refreshMonitor();
    if (so->rootGroup->parameterCounts.isEmpty())
        DirectSendOrder(*so);
    else
        watch(*so, true);
    refreshMonitor();
}

bool TKx2StrategyEntryFrm::DirectSendOrder(strategy::TStrategyOrderInfo& so) {
    const QList<strategy::TGroupMarkedOrder> marked = strategy::DirectSendList(*so.rootGroup);
    std::vector<std::unique_ptr<TzubOrder>> records;
    QList<TzubOrder*> list;
    for (const strategy::TGroupMarkedOrder& m : marked) {
        records.push_back(copyOrderInfoToZuborder(*m.order));
        markOrder(*records.back(), m.mark);
        list << records.back().get();
    }
    if (list.isEmpty() || !OnSendStrategyOrders || !OnSendStrategyOrders(list))
        return false;
    so.status = strategy::StatusSend;
    for (strategy::TGroupOrderInfo* o : so.orders())
        o->status = 2;
    return true;
}

void TKx2StrategyEntryFrm::watch(strategy::TStrategyOrderInfo& so, bool immediate) {
    if (so.status != strategy::StatusInactive && so.status != strategy::StatusMonitor)
        return;
    QStringList evaluated;
    for (const strategy::TGroupOrderInfo* o : so.orders()) {
        const QString symbol = o->symbol.trimmed();
        if (symbol.isEmpty())
            continue;
        TsubItem* item = SymbolItem ? SymbolItem(symbol) : nullptr;
        if (!item)
            continue;
        TsubItem*& slot = monitorSymbolList[symbol];
        if (slot && slot != item)
            slot->DeleteOnData(this, &TKx2StrategyEntryFrm::OnSymbolPriceUpdate);
        if (slot != item) {
            slot = item;
            item->AddOnData(this, &TKx2StrategyEntryFrm::OnSymbolPriceUpdate);
        }
        ++monitorSymbolCount[symbol];
        if (immediate && strategy::TStrategyEngine::IsReady(item) && !evaluated.contains(symbol)) {
            evaluated << symbol;
            evaluate(so, symbol, true);
        }
    }
}

void TKx2StrategyEntryFrm::stopWatching(strategy::TStrategyOrderInfo& so) {
    for (const strategy::TGroupOrderInfo* o : so.orders()) {
        const QString symbol = o->symbol.trimmed();
        if (symbol.isEmpty())
            continue;
        if (--monitorSymbolCount[symbol] > 0)
            continue;
        monitorSymbolCount.erase(symbol);
        const auto it = monitorSymbolList.find(symbol);
        if (it != monitorSymbolList.end()) {
            if (it->second)
                it->second->DeleteOnData(this, &TKx2StrategyEntryFrm::OnSymbolPriceUpdate);
            monitorSymbolList.erase(it);
        }
    }
}

void TKx2StrategyEntryFrm::OnSymbolPriceUpdate(void* sender) {
    auto* item = static_cast<TsubItem*>(sender);
    if (!item || item->key.trimmed().isEmpty())
        return;
    zubLogMsg(QStringLiteral("===performance testing==symbol update: %1").arg(item->key),
              zubLogDump);
    monitorSymbolList[item->key] = item;
    // A strategy deleted by a modal box raised on the way must not be touched again.
    QList<strategy::TStrategyOrderInfo*> watched;
    for (const auto& so : strategyOrderList)
        watched << so.get();
    for (strategy::TStrategyOrderInfo* so : watched) {
        const bool alive = std::any_of(strategyOrderList.begin(), strategyOrderList.end(),
                                       [so](const auto& s) { return s.get() == so; });
        if (alive)
            evaluate(*so, item->key, true);
    }
}

void TKx2StrategyEntryFrm::evaluate(strategy::TStrategyOrderInfo& so, const QString& symbol, bool live) {
    if (so.status == strategy::StatusFinal || so.status == strategy::StatusSending)
        return;
    if (so.status == strategy::StatusSend) {
        so.priceChangedWhileSent = true;
        return;
    }
    const strategy::TOutcome out = engine.Evaluate(so, symbol);
    if (out.holds) {
        if (live && so.status == strategy::StatusMonitor) {
            so.status = strategy::StatusSending;
            if (handleSendOrder(so)) {
                so.status = strategy::StatusSend;
                so.detailChanged = true;
                for (strategy::TGroupOrderInfo* o : so.sendList)
                    o->status = 2;
            } else {
                so.status = strategy::StatusMonitor;
            }
        }
        so.sendList.clear();
        so.strategyInfoText.clear();
    } else {
        so.sendList.clear();
        if (!out.error.isEmpty()) {
            // One message per fault: the strategy waits, inactive, until the user acts.
            zubLogMsg(out.error, zubLogError);
            so.status = strategy::StatusInactive;
            so.strategyInfoText = out.error;
            if (live)
                refreshMonitor();
            warn(out.error);
            return;
        }
        if (!out.remark.isEmpty())
            so.strategyInfoText = out.remark;
    }
    if (live)
        refreshMonitor();
}

bool TKx2StrategyEntryFrm::handleSendOrder(strategy::TStrategyOrderInfo& so) {
    if (so.sendList.isEmpty() || so.rootGroup->parameterCounts.isEmpty())
        return false;
    const QString groupId = strategy::GetGroupId();
    const QList<strategy::TGroupMarkedOrder> marked =
        strategy::TriggeredSendList(so, groupId, engine.settings.bestTrigger);
    std::vector<std::unique_ptr<TzubOrder>> records;
    QList<TzubOrder*> list;
    for (const strategy::TGroupMarkedOrder& m : marked) {
        records.push_back(copyOrderInfoToZuborder(*m.order));
        markOrder(*records.back(), m.mark);
        list << records.back().get();
    }
    if (list.isEmpty() || !OnSendStrategyOrders)
        return false;
    // The computed prices pass the service's checks before anything goes out.
    if (OnCheckStrategyOrders && !OnCheckStrategyOrders(list))
        return false;
    zubLogMsg(QStringLiteral("===performance testing[CounterLog]==StartTOSend groupID: %1")
                  .arg(groupId),
              zubLogDump);
    if (!OnSendStrategyOrders(list))
        return false;
    zubLogMsg(QStringLiteral("===performance testing==send strategy order, groupID: %1").arg(groupId),
              zubLogDump);
    so.groupId = groupId;
    sendOAOIDList[groupId] = &so;
    return true;
}

void TKx2StrategyEntryFrm::HandleOrderUpdate(const TzubOrder& order) {
    if (!(quint32(order.flags1) & OrderFlags::ConditionText))
        return;
    QString groupId;
    int sequence = 0;
    if (!strategy::ParseGroupMark(order.algoCommand, groupId, sequence) || sequence != 1)
        return;
    const auto it = sendOAOIDList.find(groupId);
    if (it == sendOAOIDList.end())
        return;
    strategy::TStrategyOrderInfo* so = it->second;
    if (order.status == 3) {
        stopWatching(*so);
        so->status = strategy::StatusFinal;
        refreshMonitor();
    } else if (order.status == 4 && order.fillQty == 0) {
        sendOAOIDList.erase(it);
        reMonitorOrder(*so);
    } else if (order.status < 0) {
        // A refused first order will not run the group: say why and send nothing more.
        sendOAOIDList.erase(it);
        stopWatching(*so);
        so->status = strategy::StatusInactive;
        so->strategyInfoText = QStringLiteral("Rejected (%1)").arg(order.errorCode);
        refreshMonitor();
    }
}

void TKx2StrategyEntryFrm::reMonitorOrder(strategy::TStrategyOrderInfo& so) {
    so.status = strategy::StatusMonitor;
    so.detailChanged = true;
    for (strategy::TStrategyGroupInfo* g : so.groupList)
        if (g->orderInfo) {
            g->orderInfo->status = 1;
            g->orderInfo->price = 0;
        }
    so.strategyInfoText.clear();
    refreshMonitor();
    const bool moved = so.priceChangedWhileSent;
    so.priceChangedWhileSent = false;
    stopWatching(so);
    watch(so, moved);
}

void TKx2StrategyEntryFrm::inactBtnClick() {
    auto* row = static_cast<TNode*>(StrategyOrdersGrid->Selected());
    if (!row || !row->watched)
        return;
    if (row->watched->status == strategy::StatusMonitor || row->watched->status == strategy::StatusSending) {
        row->watched->status = strategy::StatusInactive;
        refreshMonitor();
    }
}

void TKx2StrategyEntryFrm::actBtnClick() {
    auto* row = static_cast<TNode*>(StrategyOrdersGrid->Selected());
    if (!row || !row->watched)
        return;
    strategy::TStrategyOrderInfo* so = row->watched;
    if (so->status == strategy::StatusMonitor || so->status == strategy::StatusSend || so->status == strategy::StatusFinal)
        return;
    so->status = strategy::StatusMonitor;
    refreshMonitor();
    stopWatching(*so);
    watch(*so, true);
    refreshMonitor();
}

void TKx2StrategyEntryFrm::removeStrategyOrder(strategy::TStrategyOrderInfo* so) {
    std::erase_if(sendOAOIDList, [so](const auto& e) { return e.second == so; });
    if (so->status != strategy::StatusFinal && so->status != strategy::StatusSend)
        stopWatching(*so);
    else if (so->status == strategy::StatusSend && !so->groupId.isEmpty())
        stopWatching(*so);
    for (auto it = m_monitorRoot->children.begin(); it != m_monitorRoot->children.end(); ++it)
        if ((*it)->watched == so) {
            m_monitorRoot->children.erase(it);
            break;
        }
    std::erase_if(strategyOrderList, [so](const auto& s) { return s.get() == so; });
}

void TKx2StrategyEntryFrm::deleteOrdBtnClick() {
    auto* row = static_cast<TNode*>(StrategyOrdersGrid->Selected());
    if (!row || !row->watched)
        return;
    StrategyOrdersGrid->SetSelection(nullptr);
    removeStrategyOrder(row->watched);
    if (strategyOrderList.empty())
        m_strategyOrderKey = 0;
    refreshMonitor();
}

void TKx2StrategyEntryFrm::clearallBtnClick() {
    StrategyOrdersGrid->SetSelection(nullptr);
    while (!strategyOrderList.empty())
        removeStrategyOrder(strategyOrderList.front().get());
    m_strategyOrderKey = 0;
    refreshMonitor();
}

void TKx2StrategyEntryFrm::refreshMonitor() {
    for (auto& row : m_monitorRoot->children) {
        const strategy::TStrategyOrderInfo* so = row->watched;
        row->cells = QStringList{QString(), so->key, so->strategyName, StatusText(so->status),
                                 so->strategyInfoText};
    }
    StrategyOrdersGrid->NodesChanged();
    StrategyOrdersGrid->viewport()->update();
}

int TKx2StrategyEntryFrm::MonitorRowCount() const { return int(m_monitorRoot->children.size()); }

strategy::TStrategyOrderInfo* TKx2StrategyEntryFrm::MonitorOrder(int row) const {
    return row < MonitorRowCount() ? m_monitorRoot->children[size_t(row)]->watched : nullptr;
}

QString TKx2StrategyEntryFrm::MonitorCell(int row, const QString& key) const {
    if (row >= MonitorRowCount())
        return QString();
    const int col = int(kMonitorKeys.indexOf(key));
    return m_monitorRoot->children[size_t(row)]->NodeText(col);
}
