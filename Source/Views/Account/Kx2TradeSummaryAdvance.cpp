#include "Kx2TradeSummaryAdvance.h"

#include "ContractSize.h"

#include "AccountModel.h"
#include "MarketViewSupport.h"
#include "AcctEdit.h"
#include "CurrencyProcessor.h"
#include "FennickSet.h"
#include "FlyNodes.h"
#include "GlobalSelection.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2EventMgr.h"
#include "Kx2FunctionRegistry.h"
#include "OrderbookPrint.h"
#include "ResourceMan.h"
#include "SymbolHistoryEdit.h"
#include "UserConfigMgr.h"
#include "iAccountModel.h"
#include "exchOrder.h"
#include "rtFileDialog.h"
#include "rtClock.h"
#include "rtStringList.h"
#include "rtTreeGrid.h"
#include "rtUrlOpener.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubLog.h"
#include "zubOrder.h"
#include "zubOrderBaseModel.h"
#include "zubTrade.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>

namespace {

TUserConfigMgr& tsaConfig() {
    return TUserConfigMgr::GetInstance();
}

QString tsaClientApp(const char* key) {
    return tsaConfig().GetStrValue(QStringLiteral("CLIENT APP"), QString::fromLatin1(key));
}

bool tsaNewCategoryStyle() {
    static const bool on = tsaClientApp("NewCategoryStyle").startsWith(u'Y', Qt::CaseInsensitive);
    return on;
}

QString tsaText(const char* key) {
    // The resource strings first, else the program's texts.
    return MarketViewSupport::caption(key);
}

// Enter in an edit leaves it, so its exit handler runs.
class TEnterLeaves : public QObject {
public:
    explicit TEnterLeaves(QObject* parent, std::function<void()> exit)
        : QObject(parent), m_exit(std::move(exit)) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter)
                m_exit();
        } else if (event->type() == QEvent::FocusOut) {
            m_exit();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_exit;
};

struct RegisterTradeSummaryAdvance {
    RegisterTradeSummaryAdvance() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            7, [] { return static_cast<TFrameKx2Base*>(new TTradeSummaryAdvanceFrm); });
    }
} registerTradeSummaryAdvance;

const int kSummaryColumnIds[] = {0, 1, 2, 3, 4};

}  // namespace

// The registered prototype stays bare: CreateView builds every opened summary.
TTradeSummaryAdvanceFrm::TTradeSummaryAdvanceFrm(QWidget* owner) : TFrameKx2Base(owner) {
    setObjectName(QStringLiteral("TradeSummaryAdvanceFrm"));
}

TTradeSummaryAdvanceFrm::~TTradeSummaryAdvanceFrm() {
    m_handles.clear();
    if (TradeSummaryGird)
        TradeSummaryGird->SetRootNode(nullptr);
}

int TTradeSummaryAdvanceFrm::GetFrameGroupIndex() const {
    return tsaNewCategoryStyle() ? 1 : 0;
}

int TTradeSummaryAdvanceFrm::GetFrameMenuItemIndex() const {
    return tsaNewCategoryStyle() ? 6 : 40;
}

QString TTradeSummaryAdvanceFrm::GetMenuCaption() const {
    return tsaText("Trade Summary Advance");
}

TTradeSummaryAdvanceFrm* TTradeSummaryAdvanceFrm::CreateView() {
    auto* view = new TTradeSummaryAdvanceFrm;
    view->LoadSettings();
    view->BuildForm();
    view->ApplyModeRights();
    view->RegisterListeners();
    view->SwitchAccount(TGlobalSelection::GetInstance().getValue(10));
    view->OnFontUpdate();
    view->OnColorUpdate();
    return view;
}

void TTradeSummaryAdvanceFrm::LoadSettings() {
    bool ok = false;
    const int precision = tsaClientApp("defaultprecision").trimmed().toInt(&ok);
    FPrecision = ok ? precision : 6;
    // The mode is a number 0 to 3; anything else is mode 0.
    const int mode = tsaClientApp("AvgPriceMode").trimmed().toInt(&ok);
    FAvgPriceMode = ok && mode >= 0 && mode < 4 ? mode : 0;
    const int interval = tsaClientApp("TSRefreshInterval").trimmed().toInt(&ok);
    FRefreshInterval = ok && interval > 0 ? interval : 20;
    FFormatter.AvgPricePrecision = FPrecision;
    FFormatter.AvgPriceMode = FAvgPriceMode;
}

void TTradeSummaryAdvanceFrm::ApplyModeRights() {
    // An internet client sees its own account; only a master user picks among its accounts.
    const TKx2ApplicationProfile& profile = TKx2ApplicationProfile::GetInstance();
    if (profile.Mode == 1 && !profile.GetIsMasterLogin()) {
        editAccount->setEnabled(false);
        cbAcct->setEnabled(false);
    }
}

void TTradeSummaryAdvanceFrm::BuildForm() {
    resize(850, 400);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    pnlInfo = new QWidget(this);
    pnlInfo->setObjectName(QStringLiteral("pnlInfo"));
    pnlInfo->setFixedHeight(33);
    pnlInfo->setAutoFillBackground(true);
    layout->addWidget(pnlInfo);

    lblAcct = new QLabel(tsaText("Account"), pnlInfo);
    lblAcct->setObjectName(QStringLiteral("lblAcct"));
    lblAcct->move(8, 8);
    editAccount = new TAccountEdit(pnlInfo);
    editAccount->setObjectName(QStringLiteral("editAccount"));
    editAccount->setGeometry(68, 6, 121, 21);
    QFont bold = editAccount->font();
    bold.setBold(true);
    editAccount->setFont(bold);
    cbAcct = new Fennick::TColorCheckBox(pnlInfo);
    cbAcct->setObjectName(QStringLiteral("cbAcct"));
    cbAcct->setGeometry(192, 7, 15, 17);
    lblSymbol = new QLabel(tsaText("Symbol"), pnlInfo);
    lblSymbol->setObjectName(QStringLiteral("lblSymbol"));
    lblSymbol->move(230, 8);
    FSymbolEdit = new TSymbolHistoryEdit(pnlInfo);
    FSymbolEdit->setObjectName(QStringLiteral("FSymbolEdit"));
    FSymbolEdit->setEditable(true);
    FSymbolEdit->setGeometry(275, 6, 121, 21);
    FSymbolLockBox = new Fennick::TColorCheckBox(pnlInfo);
    FSymbolLockBox->setObjectName(QStringLiteral("FSymbolLockBox"));
    FSymbolLockBox->setGeometry(400, 7, 15, 17);
    lblBCAN = new QLabel(tsaText("BCAN"), pnlInfo);
    lblBCAN->setObjectName(QStringLiteral("lblBCAN"));
    lblBCAN->move(452, 8);
    FBCANEdit = new Fennick::TColorEdit(pnlInfo);
    FBCANEdit->setObjectName(QStringLiteral("FBCANEdit"));
    FBCANEdit->setGeometry(495, 7, 121, 21);
    FBCANLockBox = new Fennick::TColorCheckBox(pnlInfo);
    FBCANLockBox->setObjectName(QStringLiteral("FBCANLockBox"));
    FBCANLockBox->setGeometry(620, 7, 15, 17);
    btnSearch = new QPushButton(tsaText("Search"), pnlInfo);
    btnSearch->setObjectName(QStringLiteral("btnSearch"));
    btnSearch->setGeometry(670, 3, 75, 25);
    btnReset = new QPushButton(tsaText("Reset"), pnlInfo);
    btnReset->setObjectName(QStringLiteral("btnReset"));
    btnReset->setGeometry(750, 3, 75, 25);
    PrintViewBtn = new QPushButton(QStringLiteral("P"), pnlInfo);
    PrintViewBtn->setObjectName(QStringLiteral("PrintViewBtn"));
    PrintViewBtn->setToolTip(tsaText("Print"));
    PrintViewBtn->setGeometry(832, 7, 20, 20);

    connect(cbAcct, &QCheckBox::clicked, this, [this] { cbAcctClick(); });
    connect(FSymbolLockBox, &QCheckBox::clicked, this, [this] { SymbolLockClick(); });
    connect(FBCANLockBox, &QCheckBox::clicked, this, [this] { BCANLockClick(); });
    connect(btnSearch, &QPushButton::clicked, this, [this] { ReloadSummary(); });
    connect(btnReset, &QPushButton::clicked, this, [this] { btnResetClick(); });
    connect(PrintViewBtn, &QPushButton::clicked, this, [this] { PrintViewBtnClick(); });
    editAccount->installEventFilter(new TEnterLeaves(this, [this] { editAccountExit(); }));
    FSymbolEdit->installEventFilter(new TEnterLeaves(this, [this] { SymbolEditExit(); }));
    if (FSymbolEdit->lineEdit())
        FSymbolEdit->lineEdit()->installEventFilter(
            new TEnterLeaves(this, [this] { SymbolEditExit(); }));
    FBCANEdit->installEventFilter(new TEnterLeaves(this, [this] { BCANEditExit(); }));

    TradeSummaryGird = new rt::TTreeGrid(this);
    TradeSummaryGird->setObjectName(QStringLiteral("TradeSummaryGird"));
    layout->addWidget(TradeSummaryGird, 1);
    FRoot = std::make_unique<TFlyNodes>();
    SetupGrid();
    SetGridFont(nullptr);
    FRepaintPending = false;
    FLastRepaint = rt::Clock::now();
    FRefreshTimer = new QTimer(this);
    connect(FRefreshTimer, &QTimer::timeout, this, [this] { RefreshTimerTick(); });
    FRefreshTimer->start(FRefreshInterval);
}

void TTradeSummaryAdvanceFrm::SetupGrid() {
    rt::TTreeGrid* grid = TradeSummaryGird;
    FRoot->Clear();
    grid->SetRootNode(FRoot.get());
    grid->SetFixedRows(1);
    grid->SetStructureCol(0);
    grid->SetGridLines(true, true);
    grid->SetFixedGridLines(true, true);
    grid->SetColSizing(true);
    grid->SetColMoving(true);
    grid->SetRowSelect(true);
    grid->SetWordWrap(false);
    grid->SetIndent(10);
    grid->SetSelectionColors(rt::clHighlight, rt::clWhite);
    grid->OnGetNodeAttributes = [this](rt::TTreeGridNode* node, int row, rt::TColor& back,
                                       rt::TColor&) {
        auto* fly = static_cast<TFlyNodes*>(node);
        // A BCAN header row reads as a title, unless it is the current row.
        if (row != TradeSummaryGird->Row() && fly->GetParentNode() != FRoot.get() &&
            fly->Getdata() == 1)
            back = TitleBackColor;
    };
    const struct {
        const char* caption;
        int width;
        rt::TAlignment alignment;
    } columns[] = {{"Symbol", 180, rt::taLeftJustify},
                   {"Buy/Sell", 80, rt::taLeftJustify},
                   {"Sum Quantity", 120, rt::taRightJustify},
                   {"Avg Price", 120, rt::taRightJustify},
                   {"Transaction Amount", 180, rt::taRightJustify}};
    QVector<rt::TTreeGridColumn> made;
    const QFontMetrics metrics(TitleFont);
    for (int i = 0; i < 5; ++i) {
        rt::TTreeGridColumn column;
        column.Caption = tsaText(columns[i].caption);
        column.Key = QString::number(kSummaryColumnIds[i]);
        column.Alignment = columns[i].alignment;
        column.TitleFont = TitleFont;
        column.Width = std::max(columns[i].width, metrics.horizontalAdvance(column.Caption) + 8);
        made << column;
    }
    grid->SetColumns(made);
}

void TTradeSummaryAdvanceFrm::SetGridFont(const QFont* font) {
    QFont chosen = font ? *font : QFont(QStringLiteral("Courier"), 10);
    TradeSummaryGird->setFont(chosen);
    TradeSummaryGird->SetDefaultRowHeight(std::max(int(std::ceil(QFontInfo(chosen).pointSizeF() * 1.8)), QFontMetrics(chosen).height()));
}

void TTradeSummaryAdvanceFrm::RegisterListeners() {
    QPointer<TTradeSummaryAdvanceFrm> self(this);
    if (TKx2EventMgr* hub = TKx2EventMgr::GetInstance()) {
        m_handles.push_back(hub->ListenChannel(
            QStringLiteral("CID_COLORUPDATE"), [self](TObjectRef, TObjectRef) {
                if (self)
                    self->OnColorUpdate();
            },
            this));
        m_handles.push_back(hub->ListenChannel(
            QStringLiteral("CID_FONTUPDATE"), [self](TObjectRef, TObjectRef) {
                if (self)
                    self->OnFontUpdate();
            },
            this));
    }
    m_handles.push_back(TGlobalSelection::GetInstance().ListenChannel(
        QStringLiteral("10"),
        [self](TObjectRef event, TObjectRef) {
            const TAttrObject* values = event.as<TAttrObject>();
            if (self && values && self->isVisible())
                self->AccountSelected(values->getValue(10));
        },
        this));
    if (TAccountModel* model = TAccountModel::GetInstance())
        m_handles.push_back(model->ListenChannel(
            QStringLiteral(CID_CUSTOMQUERYEND),
            [self](TObjectRef event, TObjectRef) {
                TAccount* account = event.as<TAccount>();
                if (self && account && !self->FAccount.isEmpty() &&
                    account->AccountID == self->FAccount)
                    self->LoadTrades(self->FAccount);
            },
            this));
    if (TZUBOrderBaseList* list = TZUBOrderBaseList::GetInstance()) {
        m_handles.push_back(list->Listen(
            [self](TObjectRef object, TObjectRef) {
                if (self)
                    self->OnTradeUpdate(object);
            },
            this));
        m_handles.push_back(list->ListenChannel(
            QStringLiteral("CID_CLEARORDER"),
            [self](TObjectRef, TObjectRef) {
                if (self)
                    self->ReloadSummary();
            },
            this));
    }
}

// --- accounts and filters ----------------------------------------------------------------

void TTradeSummaryAdvanceFrm::SwitchAccount(const QString& account) {
    editAccount->setText(account);
    FPrevAccount = FAccount;
    FAccount = editAccount->text();
    m_inUse.Release(10, FPrevAccount);
    if (!FAccount.isEmpty())
        m_inUse.Hold(10, FAccount);
    ClearSummary();
    LoadTrades(FAccount);
}

void TTradeSummaryAdvanceFrm::AccountSelected(const QString& account) {
    if (FLockAccount)
        return;
    const bool independent = tsaConfig()
                                 .GetStrValue(QStringLiteral("Preference"),
                                              QStringLiteral("AcctIndependent"))
                                 .startsWith(u'Y', Qt::CaseInsensitive);
    if (account.isEmpty() || account == FAccount || independent)
        LoadTrades(FAccount);
    else
        SwitchAccount(account);
}

void TTradeSummaryAdvanceFrm::editAccountExit() {
    const QString typed = editAccount->text().trimmed();
    if (typed.isEmpty() || typed == FAccount || !editAccount->ValidateAccountId())
        return;
    SwitchAccount(typed);
    TGlobalSelection::GetInstance().setValue(10, typed);
}

void TTradeSummaryAdvanceFrm::SymbolEditExit() {
    const QString text = FSymbolEdit->currentText().trimmed();
    if (text == FSymbol)
        return;
    FSymbol = text;
    ReloadSummary();
}

void TTradeSummaryAdvanceFrm::BCANEditExit() {
    const QString text = FBCANEdit->text().trimmed();
    if (text == FBCAN)
        return;
    FBCAN = text;
    ReloadSummary();
}

void TTradeSummaryAdvanceFrm::cbAcctClick() {
    FLockAccount = cbAcct->isChecked();
    editAccount->setEnabled(!FLockAccount);
}

void TTradeSummaryAdvanceFrm::SymbolLockClick() {
    FLockSymbol = FSymbolLockBox->isChecked();
    FSymbolEdit->setEnabled(!FLockSymbol);
}

void TTradeSummaryAdvanceFrm::BCANLockClick() {
    FLockBCAN = FBCANLockBox->isChecked();
    FBCANEdit->setEnabled(!FLockBCAN);
}

void TTradeSummaryAdvanceFrm::btnResetClick() {
    bool emptied = false;
    if (!FSymbolLockBox->isChecked()) {
        FSymbolEdit->setEditText(QString());
        FSymbol.clear();
        emptied = true;
    }
    if (!FBCANLockBox->isChecked()) {
        FBCANEdit->clear();
        FBCAN.clear();
        emptied = true;
    }
    if (emptied)
        ReloadSummary();
}

// --- rows --------------------------------------------------------------------------------

void TTradeSummaryAdvanceFrm::ClearSummary() {
    FTree.Clear();
    FSymbolNodes.clear();
    FRoot->Clear();
    TradeSummaryGird->NodesChanged();
}

void TTradeSummaryAdvanceFrm::ReloadSummary() {
    ClearSummary();
    LoadTrades(FAccount);
}

void TTradeSummaryAdvanceFrm::LoadTrades(const QString& account) {
    if (FAccount.isEmpty())
        return;
    TAccountModel* model = TAccountModel::GetInstance();
    if (model && !model->GetAccountInfo(FAccount)) {
        zubLogMsg(QStringLiteral("TradeSummary print trade summary failed, account %1 does not exits!")
                      .arg(FAccount),
                  zubLogInfo);
        return;
    }
    if (account.trimmed().isEmpty() || account.trimmed() != editAccount->text().trimmed())
        return;
    TZUBOrderBaseList* list = TZUBOrderBaseList::GetInstance();
    if (!list)
        return;
    for (int i = 0; i < list->getTradeCount(); ++i)
        AddTrade(list->getTradeByIndex(i), false);
    Throttle();
}

bool TTradeSummaryAdvanceFrm::IsCurrencySymbol(const QString& symbol) const {
    bool currency = TCurrencyProcessor::GetInstance().HasCurrency(symbol);
    if (TsubMgr* manager = TsubMgr::last())
        if (TsubItem* item = manager->SymbolOfStatic(symbol, false))
            if (item->state != 0) {
                const QString type = item->getValue(22);
                if (!type.isEmpty())
                    currency = type == QLatin1String("8");
            }
    return currency;
}

void TTradeSummaryAdvanceFrm::AddTrade(TzubTrade* trade, bool incremental) {
    Q_UNUSED(incremental);
    TZUBOrderBaseList* list = TZUBOrderBaseList::GetInstance();
    if (!trade || !list || trade->account != FAccount)
        return;
    if (!FSymbol.isEmpty() && FSymbol != trade->symbol)
        return;
    TexchOrder* exch = list->getExchOrder(trade->exchNo);
    TzubOrder* order = exch ? list->getOrderByOrderNum(exch->zubOrderNo) : nullptr;
    if (!order || IsTradeSummaryExcludedOrder(*order, IsCurrencySymbol(order->symbol)))
        return;
    const QString bcan = order->RHKIDR();
    if (!FBCAN.isEmpty() && FBCAN != bcan)
        return;
    TTradeSummaryFill fill;
    fill.TradeNo = trade->tradeNo;
    fill.Account = order->account;
    fill.Symbol = order->symbol;
    fill.Side = order->side;
    fill.BCAN = bcan;
    fill.Qty = trade->fillQty;
    fill.Price = trade->fillPrice;
    fill.ContractSize = ContractSize::OfSymbol(order->symbol);
    fill.Completed = trade->status == 3;
    const QString changed = FTree.Apply(fill);
    if (changed.isEmpty())
        return;
    if (!FUpdateOpen) {
        TradeSummaryGird->BeginUpdate();
        FUpdateOpen = true;
    }
    SyncTotal(changed);
}

void TTradeSummaryAdvanceFrm::SyncTotal(const QString& totalKey) {
    TTradeSummaryTotalData* total = FTree.Total(totalKey);
    TFlyNodes* node = FSymbolNodes.value(totalKey);
    // The rows are taken down and made again: the grid must not paint the rows it laid out
    // before (their nodes are gone), also while an update is still open, so it is told at
    // once and lays them out again at its next paint or at the end of the update.
    if (!total) {
        if (node) {
            FSymbolNodes.remove(totalKey);
            delete node;
            TradeSummaryGird->NodesChanged();
        }
        return;
    }
    if (!node) {
        node = FRoot->AddNode(QString());
        FSymbolNodes.insert(totalKey, node);
        // Symbol-and-side rows in key order (side before symbol).
        int place = 0;
        for (TTradeSummaryTotalData* other : FTree.Totals()) {
            if (other == total)
                break;
            ++place;
        }
        node->SetIndex(place);
    }
    node->Clear();
    WriteCells(node, *total, false);
    TFlyNodes* header = node->AddNode(QString());
    header->Setdata(1);
    WriteCells(header, *total, true);
    for (TTradeSummaryData* bcan : FTree.BCANsOf(totalKey)) {
        TFlyNodes* bcanNode = node->AddNode(QString());
        WriteCells(bcanNode, *bcan, false);
        for (TTradeDetailData* price : FTree.PricesOf(bcan->Key))
            WriteCells(bcanNode->AddNode(QString()), *price, false);
    }
    TradeSummaryGird->NodesChanged();
}

QString TTradeSummaryAdvanceFrm::QuantityText(double quantity) const {
    if (quantity == 0)
        return {};
    if (quantity == std::floor(quantity))
        return TFormatter::FormatFloatAligned(quantity).trimmed();
    bool ok = false;
    int decimals = tsaClientApp("QtyPrecision").trimmed().toInt(&ok);
    if (!ok)
        decimals = 4;
    return TFormatter::FormatNumber(decimals, false, quantity).trimmed();
}

QString TTradeSummaryAdvanceFrm::AvgPriceText(const TTradeDetailData& data) const {
    if (data.Quantity == 0)
        return {};
    return FFormatter.FormatSymbolAvgPrice(data.Symbol, FAvgPriceMode, FPrecision, data.Side == 0,
                                           data.AvgPrice, 0, false)
        .trimmed();
}

void TTradeSummaryAdvanceFrm::WriteCells(TFlyNodes* node, const TTradeDetailData& data,
                                         bool header) {
    if (header) {
        node->SetText(tsaText("BCAN"));
        node->SetCells({QString(), tsaText("Sum Quantity"), tsaText("Avg Price"),
                        tsaText("Transaction Amount")});
        return;
    }
    const QString side = data.Level != 1 ? QString()
                         : data.Side == 0 ? tsaText("Buy")
                                          : tsaText("Sell");
    node->SetText(data.Level == 1 ? data.Symbol : data.Level == 2 ? data.BCAN : QString());
    node->SetCells({side, QuantityText(data.Quantity), AvgPriceText(data),
                    data.Amount == 0 ? QString()
                                     : TFormatter::FormatFloatAligned(data.Amount).trimmed()});
}

void TTradeSummaryAdvanceFrm::OnTradeUpdate(TObjectRef object) {
    TZUBOrderBaseList* list = TZUBOrderBaseList::GetInstance();
    TzubTrade* trade = object.as<TzubTrade>();
    if ((list && list->loading) || !trade || FAccount.isEmpty())
        return;
    if (trade->account != FAccount)
        return;
    if (!FSymbolEdit->currentText().trimmed().isEmpty() &&
        FSymbolEdit->currentText().trimmed() != trade->symbol)
        return;
    // Live trades and the full load leave currency symbols out alike.
    if (TCurrencyProcessor::GetInstance().HasCurrency(trade->symbol))
        return;
    try {
        AddTrade(trade, true);
    } catch (const std::exception& e) {
        zubLogMsg(QStringLiteral("Update Order Error:") + QString::fromLocal8Bit(e.what()),
                  zubLogInfo);
    }
    Throttle();
}

void TTradeSummaryAdvanceFrm::Throttle() {
    if (FLastRepaint.msecsTo(rt::Clock::now()) <= 1000) {
        FRepaintPending = true;
    } else {
        RepaintSummary();
        FRepaintPending = false;
    }
}

void TTradeSummaryAdvanceFrm::RepaintSummary() {
    if (FUpdateOpen) {
        TradeSummaryGird->EndUpdate();
        FUpdateOpen = false;
    }
    TradeSummaryGird->NodesChanged();
    FLastRepaint = rt::Clock::now();
}

void TTradeSummaryAdvanceFrm::RefreshTimerTick() {
    if (FRepaintPending) {
        RepaintSummary();
        FRepaintPending = false;
    }
}

// --- colours, fonts, layout, export -------------------------------------------------------

void TTradeSummaryAdvanceFrm::OnColorUpdate() {
    InitializeColor();
    const QString scheme = tsaConfig().GetStrValue(QStringLiteral("Preference"), QStringLiteral("Color"));
    FHLColor = tsaConfig().GetColorValueDef(scheme, QStringLiteral("coSelectedBground"), rt::clHighlight);
    FSelFontColor = tsaConfig().GetColorValueDef(scheme, QStringLiteral("coSelectedFground"), rt::clWhite);
    FPBColor = tsaConfig().GetColorValueDef(scheme, QStringLiteral("coAlerterBground"), GridBackColor);
    FSBColor = tsaConfig().GetColorValueDef(scheme, QStringLiteral("SBColor"), GridBackColor);
    if (TitleBackColor < 0)
        TitleBackColor = tsaConfig().GetColorValueDef(scheme, QStringLiteral("coOrdFixedColor"), FFixedColor);
    for (QWidget* w : {static_cast<QWidget*>(this), pnlInfo})
        applyWindowColor(w, BackColor);
    applyFontColor(lblAcct, LabelFontColor);
    applyFontColor(lblSymbol, LabelFontColor);
    applyFontColor(lblBCAN, LabelFontColor);
    TradeSummaryGird->SetColor(GridBackColor);
    TradeSummaryGird->SetFixedColor(TitleBackColor);
    TradeSummaryGird->SetSelectionColors(FHLColor, FSelFontColor);
    // The tree grid draws its rows in its own font colour, not its palette's.
    TradeSummaryGird->SetFontColor(DataColor);
    for (int i = 0; i < TradeSummaryGird->ColCount(); ++i) {
        TradeSummaryGird->Column(i).TitleColor = TitleBackColor;
        TradeSummaryGird->Column(i).TitleFontColor = TitleFontColor;
    }
    TradeSummaryGird->ColumnsChanged();
    TradeSummaryGird->update();
}

void TTradeSummaryAdvanceFrm::OnFontUpdate() {
    InitializeFont();
    SetGridFont(&DataFont);
    // The title row follows the title font, so a larger font is never cut.
    for (int i = 0; i < TradeSummaryGird->ColCount(); ++i)
        TradeSummaryGird->Column(i).TitleFont = TitleFont;
    TradeSummaryGird->SetTitleRowHeight(std::max(int(std::ceil(QFontInfo(TitleFont).pointSizeF() * 1.8)), QFontMetrics(TitleFont).height()));
    TradeSummaryGird->ColumnsChanged();
}

QString TTradeSummaryAdvanceFrm::GetColorsText() const {
    rt::TStringList pairs;
    pairs.SetValue(QStringLiteral("PBColor"), QString::number(FPBColor));
    pairs.SetValue(QStringLiteral("SBColor"), QString::number(FSBColor));
    pairs.SetValue(QStringLiteral("HLColor"), QString::number(FHLColor));
    pairs.SetValue(QStringLiteral("FixedColor"), QString::number(FFixedColor));
    return pairs.CommaText();
}

QByteArray TTradeSummaryAdvanceFrm::GetLayoutData() {
    rt::TStringList pairs;
    pairs.SetValue(QStringLiteral("Font"), TradeSummaryGird->font().toString());
    QStringList widths;
    for (int i = 1; i < TradeSummaryGird->ColCount(); ++i)
        widths << QString::number(TradeSummaryGird->GetColWidths(i));
    pairs.SetValue(QStringLiteral("ColWidths"), widths.join(u','));
    if (FLockAccount) {
        pairs.SetValue(QStringLiteral("IsLockAcct"), QStringLiteral("1"));
        pairs.SetValue(QStringLiteral("Acct"), FAccount);
    }
    if (FLockSymbol) {
        pairs.SetValue(QStringLiteral("IsLockSymbol"), QStringLiteral("1"));
        pairs.SetValue(QStringLiteral("Symbol"), FSymbol);
    }
    if (FLockBCAN) {
        pairs.SetValue(QStringLiteral("IsLockBCAN"), QStringLiteral("1"));
        pairs.SetValue(QStringLiteral("BCAN"), FBCAN);
    }
    pairs.SetValue(QStringLiteral("Colors"), GetColorsText());
    LayoutData = pairs.CommaText().toUtf8();
    return LayoutData;
}

void TTradeSummaryAdvanceFrm::SetLayoutData(const QByteArray& data) {
    LayoutData = data;
    rt::TStringList pairs;
    pairs.SetCommaText(QString::fromUtf8(data));
    const auto value = [&pairs](const char* key) {
        for (int i = 0; i < pairs.Count(); ++i)
            if (pairs.Names(i).compare(QLatin1String(key), Qt::CaseInsensitive) == 0)
                return pairs.ValueFromIndex(i);
        return QString();
    };
    const QString font = value("Font");
    if (!font.isEmpty()) {
        QFont restored = TradeSummaryGird->font();
        if (restored.fromString(font))
            SetGridFont(&restored);
    }
    const QStringList widths = value("ColWidths").split(u',');
    for (int i = 0; i < widths.size(); ++i) {
        bool ok = false;
        const int width = widths[i].trimmed().toInt(&ok);
        if (ok && i + 1 < TradeSummaryGird->ColCount())
            TradeSummaryGird->SetColWidths(i + 1, width);
    }
    if (value("IsLockSymbol") == QLatin1String("1")) {
        FSymbol = value("Symbol");
        FSymbolEdit->setEditText(FSymbol);
        FSymbolLockBox->setChecked(true);
        SymbolLockClick();
    }
    if (value("IsLockBCAN") == QLatin1String("1")) {
        FBCAN = value("BCAN");
        FBCANEdit->setText(FBCAN);
        FBCANLockBox->setChecked(true);
        BCANLockClick();
    }
    if (value("IsLockAcct") == QLatin1String("1")) {
        SwitchAccount(value("Acct"));
        cbAcct->setChecked(true);
        cbAcctClick();
    }
}

void TTradeSummaryAdvanceFrm::PrintViewBtnClick() {
    rt::SaveDialogRequest request;
    request.parent = this;
    // The account goes into the proposed name only as letters, digits and - _ .
    QString account = FAccount;
    account.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_.-]")), QStringLiteral("_"));
    request.fileName = QStringLiteral("Trade Summary Advance-") +
                       QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss-")) +
                       account;
    request.defaultExt = QStringLiteral("htm");
    request.filter = QStringLiteral("Web Page(*.htm)|*.htm|CSV(Comma delimited)(*.csv)|*.csv");
    request.overwritePrompt = true;
    const QString path = rt::PromptSaveFile(request);
    if (path.isEmpty())
        return;
    if (ExportTo(path) && path.toUpper().contains(QLatin1String(".HTM")))
        rt::OpenUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString());
}

bool TTradeSummaryAdvanceFrm::ExportTo(const QString& path) {
    RepaintSummary();
    QStringList lines;
    const bool html = path.toUpper().contains(QLatin1String(".HTM"));
    const bool made = html ? ExportFlyTreeToHtml(*TradeSummaryGird, lines, 0, true, true, true, 0)
                           : ExportFlyTreeToText(*TradeSummaryGird, lines, QString(), true);
    if (!made)
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write("\xEF\xBB\xBF");
    file.write(lines.join(QStringLiteral("\r\n")).toUtf8());
    file.write("\r\n");
    return file.commit();
}
