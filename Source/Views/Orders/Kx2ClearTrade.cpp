#include "Kx2ClearTrade.h"

#include "rtLanguageModule.h"

#include "CurrencyProcessor.h"
#include "EntrySettings.h"
#include "FlyNodes.h"
#include "GlobalSelection.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2BaseFlyGridView.h"
#include "Kx2EventMgr.h"
#include "Kx2FunctionRegistry.h"
#include "OrderEntryShared.h"
#include "UserConfigMgr.h"
#include "exchOrder.h"
#include "rtStringList.h"
#include "rtTreeGrid.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubOrder.h"
#include "zubOrderBaseModel.h"
#include "zubTrade.h"

#include <QMenu>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

struct ClearTradeColumn {
    const char* key;
    int id;
    const char* caption;
    int width;
    int alignment;
};

// The catalogue of ClearTradeColumn keys; the symbol caption follows ChangeUIA.
const ClearTradeColumn kClearTradeColumns[] = {
    {"SYMBOL", 0, "SYMBOL", 70, rt::alLeft},
    {"SYMBOL_NAME", 21, "NAME", 100, rt::alLeft},
    {"BQty", 16, "BQTY", 75, rt::alRight},
    {"SQty", 19, "SQTY", 75, rt::alRight},
    {"Trade_Price", 6000, "TRADE_PRC", 75, rt::alRight},
    {"Trade_No", 8, "TRADE_NO", 150, rt::alLeft},
    {"STATUS", 5, "STATUS", 60, rt::alLeft},
    {"USER", 13, "USER", 85, rt::alLeft},
    {"REF_ID", 74, "USER_REF", 90, rt::alLeft},
    {"Time", 33, "ORDER_TIME", 90, rt::alLeft},
    {"Order_Price", 6001, "ORDER_PRC", 75, rt::alRight},
    {"ORDER_NO", 6, "ORDER_NO", 100, rt::alLeft},
    {"Exch_No", 7, "EXCH_NO", 100, rt::alLeft},
    {"SIDE", 11, "Side", 40, rt::alLeft},
    {"BROKERID", 45, "BrokerID", 50, rt::alLeft},
};

const ClearTradeColumn* columnOfKey(const QString& key) {
    for (const ClearTradeColumn& c : kClearTradeColumns)
        if (key.compare(QLatin1String(c.key), Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

const ClearTradeColumn* columnOfId(int id) {
    for (const ClearTradeColumn& c : kClearTradeColumns)
        if (c.id == id)
            return &c;
    return nullptr;
}

bool layoutLoading() {
    return TKx2ApplicationProfile::GetInstance().LoadingDesktopLayout;
}

}  // namespace

TKx2ClearTradeView::TKx2ClearTradeView(QWidget* owner) : TFrameKx2Base(owner) {
    setObjectName(QStringLiteral("Kx2ClearTradeView"));
    pmMenu = new QMenu(this);
    pmMenu->setObjectName(QStringLiteral("pmMenu"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

TKx2ClearTradeView::~TKx2ClearTradeView() = default;

void TKx2ClearTradeView::Init() {
    InitView();
    CreateGrid();
    ApplyGridFonts();
    if (TKx2EventMgr* hub = TKx2EventMgr::GetInstance())
        m_fonts = hub->ListenChannel(
            QStringLiteral("CID_FONTUPDATE"), [this](TObjectRef, TObjectRef) { ApplyGridFonts(); },
            this);
    FAccount = TGlobalSelection::GetInstance().getValue(10);
    if (TZUBOrderBaseList* list = TZUBOrderBaseList::GetInstance()) {
        m_changes =
            list->Listen([this](TObjectRef record, TObjectRef) { TradeListChanged(record); }, this);
        m_clearOrder = list->ListenChannel(
            QStringLiteral("CID_CLEARORDER"), [this](TObjectRef, TObjectRef) { OnClearOrder(); },
            this);
    }
    if (!layoutLoading())
        Reload();
}

void TKx2ClearTradeView::InitView() {
    FRefreshTimer = new QTimer(this);
    FRefreshTimer->setInterval(5000);
    connect(FRefreshTimer, &QTimer::timeout, this, &TKx2ClearTradeView::RepaintGrid);
    FRefreshTimer->start();
    FLastRepaint = QDateTime::currentDateTimeUtc();
    FRepaintPending = false;
    FPrecision = EntrySettings::preferenceInt("defaultprecision", 6);
    FAvgPriceMode = EntrySettings::preferenceInt("AvgPriceMode", 0);
    FChangeUIA = TUserConfigMgr::GetInstance().GetBooleanValue(QStringLiteral("Preference"),
                                                               QStringLiteral("ChangeUIA"));
    const QString keys = TUserConfigMgr::GetInstance().GetStrValue(
        QStringLiteral("CLIENT APP"), QStringLiteral("ClearTradeColumn"));
    QStringList list;
    for (const QString& key : keys.split(u',', Qt::SkipEmptyParts))
        if (!key.trimmed().isEmpty())
            list << key.trimmed();
    SetColumnKeys(list, list.isEmpty());
    FFormatter.AvgPricePrecision = FPrecision;
    FFormatter.AvgPriceMode = FAvgPriceMode;
}

void TKx2ClearTradeView::SetColumnKeys(const QStringList& keys, bool withHiddenExtras) {
    FColumns.clear();
    FVisibleColumns.clear();
    QStringList used = keys;
    if (withHiddenExtras)
        used = {"SYMBOL", "SYMBOL_NAME", "BQty", "SQty",        "Trade_Price", "Trade_No", "STATUS",
                "USER",   "REF_ID",      "Time", "Order_Price", "ORDER_NO",    "Exch_No"};
    const auto caption = [this](const ClearTradeColumn& c) {
        return c.id == 0 && FChangeUIA ? QStringLiteral("Contract")
                                       : QString::fromLatin1(c.caption);
    };
    for (const QString& key : used)
        if (const ClearTradeColumn* c = columnOfKey(key)) {
            FColumns.AddColumn(c->id, caption(*c), c->alignment, c->width, -1, csNormal);
            FVisibleColumns.AddColumn(c->id, caption(*c), c->alignment, c->width, -1, csNormal);
        }
    // Side and broker are there to be added by the user, not shown at first.
    if (withHiddenExtras)
        for (const char* key : {"SIDE", "BROKERID"}) {
            const ClearTradeColumn* c = columnOfKey(QString::fromLatin1(key));
            FColumns.AddColumn(c->id, caption(*c), c->alignment, c->width, -1, csNormal);
        }
}

void TKx2ClearTradeView::CreateGrid() {
    FGrid = new TKx2BaseFlyGridView(this);
    FGrid->setObjectName(QStringLiteral("FGrid"));
    layout()->addWidget(FGrid);
    FGrid->SetRightClickMenu(pmMenu);
    FGrid->AllowSort = true;
    FGrid->SetDataGridStructColAttr(0);
    if (const ClearTradeColumn* symbol = columnOfId(0))
        FGrid->ReservedColumn =
            FChangeUIA ? QStringLiteral("Contract") : QString::fromLatin1(symbol->caption);
    FGrid->SetColumnLists(&FColumns, &FVisibleColumns);
    FGrid->OnAfterCustomColumn = [this](QObject*) { Reload(); };
    FGrid->DataGrid->OnDblClick = [this](QPoint) { GridDblClick(); };
    FGrid->UpdateColor();
}

void TKx2ClearTradeView::GridDblClick() {
    TZUBOrderBaseList* list = TZUBOrderBaseList::GetInstance();
    rt::TTreeGridNode* current = FGrid->DataGrid->Selected();
    if (!OpenDetailOnDoubleClick || !list || !current || FAccount.isEmpty())
        return;
    for (auto it = FRows.cbegin(); it != FRows.cend(); ++it)
        if (it.value() == current) {
            TzubTrade* trade = list->getTradeByTradeNum(it.key());
            if (!trade)
                return;
            rt::TStringList pairs;
            pairs.SetValue(QStringLiteral("AcctID"), FAccount);
            pairs.SetValue(QStringLiteral("Symbol"), trade->symbol);
            TKx2FunctionRegistry::GetInstance().ExecuteFunction(
                this, QStringLiteral("Clear Trade Info"), pairs.CommaText());
            return;
        }
}

void TKx2ClearTradeView::ApplyGridFonts() {
    InitializeFont();
    if (!FGrid)
        return;
    FGrid->SetTitleFont(TitleFont);
    FGrid->SetTextFont(DataFont);
}

bool TKx2ClearTradeView::IsTradeShown(TzubTrade* trade) const {
    return trade && trade->account == FAccount && trade->status == 3 &&
           !TCurrencyProcessor::GetInstance().HasCurrency(trade->symbol);
}

void TKx2ClearTradeView::ClearRows() {
    FRows.clear();
    FGrid->Nodes()->Clear();
}

void TKx2ClearTradeView::OpenUpdate() {
    if (FUpdateOpen)
        return;
    FGrid->Nodes()->BeginUpdate();
    FUpdateOpen = true;
}

void TKx2ClearTradeView::Reload() {
    OpenUpdate();
    ClearRows();
    TZUBOrderBaseList* list = TZUBOrderBaseList::GetInstance();
    if (!FAccount.isEmpty() && list)
        for (int i = 0; i < list->getTradeCount(); ++i) {
            TzubTrade* trade = list->getTradeByIndex(i);
            if (IsTradeShown(trade))
                UpdateRow(trade);
        }
    if (FAutoAdjustCol)
        FGrid->AutoFitColumns();
    FGrid->Nodes()->EndUpdate();
    FUpdateOpen = false;
    FRepaintPending = false;
    FLastRepaint = QDateTime::currentDateTimeUtc();
    FGrid->DataGrid->NodesChanged();
    if (FGrid->SortAttr >= 0)
        FGrid->SortGrid();
    // Every caption and text whole (a trade price, a long name), as the order tab's grids:
    // columns only grow.
    FGrid->DataGrid->WidenColsToTexts();
}

void TKx2ClearTradeView::RemoveRow(const QString& tradeNo) {
    if (TFlyNodes* node = FRows.take(tradeNo)) {
        delete node;
        // A paint before the throttled repaint must not read the freed row.
        FGrid->DataGrid->NodesChanged();
    }
}

void TKx2ClearTradeView::UpdateRow(TzubTrade* trade) {
    TFlyNodes* node = FRows.value(trade->tradeNo);
    if (!node) {
        node = FGrid->Nodes()->AddNode(QString());
        node->SetIndex(0);
        FGrid->SetNodeRecord(node, trade);
        FRows.insert(trade->tradeNo, node);
    } else if (trade->status == 3 && trade->fillQty == 0) {
        RemoveRow(trade->tradeNo);
        return;
    }
    const TcolList& shown = FGrid->CurColList;
    QStringList cells;
    for (int c = 0; c < shown.getCount(); ++c) {
        const int id = shown.getColInfo(c)->attr;
        const bool figure = id == 16 || id == 19 || id == 6000;
        const QString text = FGrid->GetColorTag(figure) + CellText(trade, id);
        if (c == 0)
            node->SetText(text);
        else
            cells << text;
    }
    node->SetCells(cells);
}

QString TKx2ClearTradeView::CellText(TzubTrade* trade, int id) {
    TZUBOrderBaseList* list = TZUBOrderBaseList::GetInstance();
    const auto order = [&]() -> TzubOrder* {
        TexchOrder* exch = list ? list->getExchOrder(trade->exchNo) : nullptr;
        return exch ? list->getOrderByOrderNum(exch->zubOrderNo) : nullptr;
    };
    switch (id) {
        case 0:
            return trade->symbol;
        case 5:
            // The status reads in the user's language, as the order book shows it.
            return rt::moduleText(trade->statusMessage());
        case 6:
            if (TzubOrder* o = order())
                return o->zubOrderNo;
            return {};
        case 7:
            return trade->exchNo;
        case 8:
            return trade->tradeNo;
        case 11:
            return trade->side == 0   ? QStringLiteral("BUY")
                   : trade->side == 1 ? QStringLiteral("SELL")
                                      : QString();
        case 13:
            return trade->user;
        case 16:
            return trade->side == 0 ? TFormatter::FormatFloatAligned(trade->fillQty) : QString();
        case 19:
            return trade->side == 1 ? TFormatter::FormatFloatAligned(trade->fillQty) : QString();
        case 21:
            return SymbolNameOf(trade->symbol);
        case 33:
            return trade->exeTime;
        case 45:
            return trade->brokerId();
        case 74:
            if (TzubOrder* o = order())
                return o->userRef;
            return {};
        case 6000:
            return FFormatter.FormatTradeRecordField(trade, QStringLiteral("RFill_Price"));
        case 6001:
            if (TzubOrder* o = order())
                return FFormatter.FormatOrderField(o, QStringLiteral("RPrice"));
            return {};
        default:
            return {};
    }
}

QString TKx2ClearTradeView::SymbolNameOf(const QString& symbol) {
    return FSymbolNames.NameOf(symbol);
}

void TKx2ClearTradeView::SymbolDataArrived(const QString& found) {
    const int nameCol = FGrid->CurColList.indexOf(QStringLiteral("21"));
    if (nameCol < 0)
        return;
    const QString name = SymbolNameOf(found);
    OpenUpdate();
    for (auto it = FRows.cbegin(); it != FRows.cend(); ++it) {
        TZUBOrderBaseList* list = TZUBOrderBaseList::GetInstance();
        TzubTrade* trade = list ? list->getTradeByTradeNum(it.key()) : nullptr;
        if (trade && trade->symbol == found)
            it.value()->SetNodeText(nameCol, FGrid->GetColorTag(false) + name);
    }
    Throttle();
}

void TKx2ClearTradeView::TradeListChanged(TObjectRef record) {
    TzubTrade* trade = record.as<TzubTrade>();
    if (!trade)
        return;
    if (IsTradeShown(trade)) {
        OpenUpdate();
        UpdateRow(trade);
    } else if ((trade->status == -1 || trade->status == 4) && FRows.contains(trade->tradeNo)) {
        OpenUpdate();
        RemoveRow(trade->tradeNo);
    } else {
        return;
    }
    Throttle();
}

void TKx2ClearTradeView::Throttle() {
    if (FLastRepaint.msecsTo(QDateTime::currentDateTimeUtc()) <= 5000)
        FRepaintPending = true;
    else {
        FRepaintPending = true;
        RepaintGrid();
    }
}

void TKx2ClearTradeView::RepaintGrid() {
    if (!FRepaintPending)
        return;
    if (FAutoAdjustCol)
        FGrid->AutoFitColumns();
    if (FUpdateOpen) {
        FGrid->Nodes()->EndUpdate();
        FUpdateOpen = false;
    }
    FGrid->DataGrid->NodesChanged();
    FGrid->DataGrid->WidenColsToTexts();
    FRepaintPending = false;
    FLastRepaint = QDateTime::currentDateTimeUtc();
}

void TKx2ClearTradeView::OnClearOrder() {
    if (!layoutLoading())
        Reload();
}

void TKx2ClearTradeView::OnAccountSelection(const QString& account) {
    if (account.compare(FAccount, Qt::CaseInsensitive) == 0)
        return;
    FAccount = account;
    Reload();
}

QString TKx2ClearTradeView::GetLayoutText() {
    return FGrid->GetGridLayout();
}

void TKx2ClearTradeView::SetLayoutText(const QString& text) {
    FGrid->SetGridLayout(text);
    rt::TStringList pairs;
    pairs.SetCommaText(text);
    const QString saved = pairs.Values(QStringLiteral("ColList"));
    if (saved.isEmpty())
        return;
    TcolList read;
    read.ReadObjectsFromString(saved);
    FVisibleColumns.clear();
    bool symbol = false;
    for (int i = 0; i < read.getCount(); ++i) {
        const PColinfo info = read.getColInfo(i);
        const ClearTradeColumn* c = columnOfId(info->attr);
        if (!c || FColumns.indexOf(QString::number(info->attr)) < 0)
            continue;
        symbol = symbol || info->attr == 0;
        const QString caption =
            c->id == 0 && FChangeUIA ? QStringLiteral("Contract") : QString::fromLatin1(c->caption);
        FVisibleColumns.AddColumn(c->id, caption, info->alignment, info->width, info->precision,
                                  info->ColStyle);
    }
    if (!symbol)
        FVisibleColumns.AddColumn(
            0, FChangeUIA ? QStringLiteral("Contract") : QStringLiteral("SYMBOL"), rt::alLeft, 70,
            -1, csNormal);
    FGrid->SetColumnLists(&FColumns, &FVisibleColumns);
    Reload();
}
