// How the order grid answers the mouse: row backgrounds by side and status, the tick
// columns that collect orders for the bulk buttons, the ACKNOWLEDGE cells, the action cells,
// the fill summary that follows the mouse, column widths and the double-click choice.

#include "OrderBookFlyTreeView.h"

#include "KX2Dialogs.h"
#include "Kx2BaseSessionModel.h"
#include "ResourceMan.h"
#include "UserConfigMgr.h"
#include "UserProfile.h"
#include "ZUBGridBox.h"
#include "exchOrder.h"
#include "zubContainers.h"
#include "rtColor.h"
#include "zubOrder.h"
#include "zubContainers.h"
#include "zubTrade.h"
#include "zubContainers.h"

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMap>
#include <QScreen>
#include <QTimer>

#include <cmath>

using namespace obk;

namespace {

QString gridRes(const char* key) {
    return TResourceMan::GetInstance().GetResourceString(
        QString::fromLatin1(key), TUserConfigMgr::GetInstance().GetIntValue("Preference", "Language"));
}

// Action column -> tick column.
const QList<QPair<QString, QString>> kTicks = {
    {"CXL", "XCXL"}, {"INAC", "XINAC"}, {"ACT", "XACT"},
    {"REVS", "XREVS"}, {"+1S", "X+1S"}, {"-1S", "X-1S"},
};

}  // namespace

void TOrderBookFlyTreeView::initGridInteraction() {
    TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    const QString scheme = store.GetStrValue(QStringLiteral("Preference"), QStringLiteral("Color"));
    // An unset colour becomes 0, which OrderGridGetNodeAttributes reads as "paint nothing". A
    // configured colour whose value is 0 therefore counts as unset too.
    auto colour = [&](const char* key) -> rt::TColor {
        const QString text = store.GetStrValue(scheme, QString::fromLatin1(key)).trimmed();
        return text.isEmpty() ? rt::TColor(0) : rt::StringToColor(text);
    };
    FCancelRejectBackground = colour("coOrdBkCancOrRejeRowBground");
    FBuyBackground = colour("coOrdBkBuyRowBground");
    FSellBackground = colour("coOrdBkSellRowBground");
    FShortSellBackground = colour("coOrdBkShortSellRowBground");
    FChildOrderBackground = store.GetBooleanValue("Preference", "ChildOrderBGColor");
    // The two switches default in opposite ways: CustomFont is on only for a text starting with Y,
    // while tradedetail is on unless its text starts with N. With both keys empty, custom fonts
    // are off and the hint is on.
    FCustomFont = store.GetStrValue(QStringLiteral("CLIENT APP"), QStringLiteral("CustomFont"))
                      .startsWith(QLatin1Char('Y'), Qt::CaseInsensitive);
    FHintColumn = store.GetStrValue(QStringLiteral("CLIENT APP"), QStringLiteral("TradeDetailShowBy")).trimmed();
    FTradeDetail = !store.GetStrValue(QStringLiteral("CLIENT APP"), QStringLiteral("tradedetail"))
                        .startsWith(QLatin1Char('N'), Qt::CaseInsensitive);
    const QString precision = store.GetStrValue(QStringLiteral("Preference"), QStringLiteral("defaultprecision"));
    bool ok = false;
    const int decimals = BoundedPrecision(precision.toInt(&ok));
    // toInt yields 0 for a text that is no number, so ok is what keeps an empty setting from being
    // taken for a real precision. FDecimals then keeps its value.
    if (ok && decimals >= 0)
        FDecimals = decimals;

    // The hint: a frameless label sized to its text.
    FHintWindow = new QLabel(this, Qt::ToolTip | Qt::FramelessWindowHint);
    FHintWindow->setObjectName(QStringLiteral("FHintWindow"));
    QFont courier(QStringLiteral("Courier"));
    courier.setStyleHint(QFont::Monospace);
    courier.setBold(true);
    courier.setPointSize(11);
    FHintWindow->setFont(courier);
    FHintWindow->setStyleSheet(QStringLiteral("background: #ffffe1; color: black;"));
    FHintWindow->setMargin(2);
    FHintWindow->hide();
    // This timer keeps ticking each second while the mouse is over the grid, and HintTimerTick
    // decides whether there is anything new to show. The second timer takes the hint down after
    // three seconds.
    FHintTimer = new QTimer(this);
    FHintTimer->setInterval(1000);
    connect(FHintTimer, &QTimer::timeout, this, &TOrderBookFlyTreeView::HintTimerTick);
    FHintHideTimer = new QTimer(this);
    FHintHideTimer->setInterval(3000);
    connect(FHintHideTimer, &QTimer::timeout, this, &TOrderBookFlyTreeView::HideHint);

    // Without tracking, Qt reports mouse moves only while a button is held, and the hint would not
    // follow plain hovering.
    OrderGrid->viewport()->setMouseTracking(true);
    OrderGrid->OnGetNodeAttributes = [this](rt::TTreeGridNode* node, int, rt::TColor& back, rt::TColor&) {
        OrderGridGetNodeAttributes(static_cast<TOrderBookNode*>(node), back);
    };
    OrderGrid->OnMouseMove = [this](QPoint pos) { OrderGridMouseMove(pos); };
    OrderGrid->OnMouseLeave = [this] { StopHint(); };
    // Action cells fire on the release of the left button, while ticks and ACKNOWLEDGE cells
    // respond to the press in OrderGridMouseDown.
    OrderGrid->OnMouseUp = [this](Qt::MouseButton button, Qt::KeyboardModifiers, QPoint pos) {
        const QPoint cell = OrderGrid->MouseToCell(pos);
        if (button == Qt::LeftButton && cell.x() >= 0 && cell.y() >= OrderGrid->FixedRows())
            OrderGridCellClick(cell.x(), cell.y());
    };
    BindGridDblClick(store.GetStrValue(QStringLiteral("Preference"), QStringLiteral("OrdBookTessaline")));
}

// ---- backgrounds ------------------------------------------------------------------------

void TOrderBookFlyTreeView::OrderGridGetNodeAttributes(TOrderBookNode* node, rt::TColor& back) {
    TzubOrder* order = node ? node->Order() : nullptr;
    // Returning early leaves back as the grid passed it in, so selected rows and rows without an
    // order get no colour from here.
    if (!order || OrderGrid->IsNodeSelected(node))
        return;
    if (isChildOrder(order) && !FChildOrderBackground)
        return;
    // The cancel/reject colour goes before the side colours. When it is unset, such rows fall
    // through and are coloured by side like the others.
    if (FCancelRejectBackground && (order->status == -1 || order->status == 4))
        back = FCancelRejectBackground;
    else if (FBuyBackground && order->side == 0)
        back = FBuyBackground;
    else if (FSellBackground && order->side == 1)
        back = FSellBackground;
    // A separate test, not a further else, so it overrides what was chosen above: with all colours
    // set, a short sell with status 4 first gets the cancel/reject colour and ends with the short
    // sell one.
    if (FShortSellBackground && order->side == 1 && order->shortSell != 0)
        back = FShortSellBackground;
}

// ---- ticks, acknowledge, action cells ---------------------------------------------------

QStringList* TOrderBookFlyTreeView::tickList(const QString& actionColumn, QString* tickColumn) {
    // The order must match kTicks row by row, because the index found there picks the list: "REVS"
    // and "XREVS" are both row 3 and give FCheckedReverse. Other ids give null, which callers use
    // to tell that a column has no ticks.
    QStringList* lists[] = {&FCheckedCancel,   &FCheckedInactivate, &FCheckedActivate,
                            &FCheckedReverse,  &FCheckedSpreadUp,   &FCheckedSpreadDown};
    for (int i = 0; i < kTicks.size(); ++i)
        if (kTicks[i].first == actionColumn || kTicks[i].second == actionColumn) {
            if (tickColumn)
                *tickColumn = kTicks[i].second;
            return lists[i];
        }
    return nullptr;
}

void TOrderBookFlyTreeView::SyncTickCell(QStringList& list, TOrderBookNode* node, const QString& column) {
    const int col = FColumnIds.indexOf(column);
    TzubOrder* order = node->Order();
    if (col < 0 || !order)
        return;
    // Cell and list change together. Anything but "1", an empty cell included, counts as unticked
    // and becomes ticked. The list holds order numbers, not nodes, so CollectTickedOrders has to
    // look each node up again.
    if (node->Cells.value(col) == QLatin1String("1")) {
        node->Cells[col] = QStringLiteral("0");
        list.removeAll(order->zubOrderNo);
    } else {
        node->Cells[col] = QStringLiteral("1");
        if (!list.contains(order->zubOrderNo))
            list.append(order->zubOrderNo);
    }
    OrderGrid->viewport()->update();
}

bool TOrderBookFlyTreeView::IsAcknowledgeSource(const QString& source) const {
    // Configured sources replace the default instead of adding to it: "B" then counts only if it
    // is listed. The caller passes the source in upper case and the comparison is exact, so the
    // entries must be upper case as well.
    if (!FAckSources.isEmpty())
        return FAckSources.contains(source);
    return source == QLatin1String("B");
}

void TOrderBookFlyTreeView::ToggleAcknowledge(TOrderBookNode* node, const QString& column) {
    const int col = FColumnIds.indexOf(column);
    if (!OnOrderAction || col < 0 || !node->Order())
        return;
    if (node->Cells.value(col) == QLatin1String("1")) {
        OnOrderAction(this, node->Order()->zubOrderNo, 30);
    } else {
        OnOrderAction(this, node->Order()->zubOrderNo, 31);
        node->Cells[col] = QStringLiteral("0");
    }
}

void TOrderBookFlyTreeView::OrderGridMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers,
                                               QPoint pos) {
    // Placed before the cell checks, so a press on the header or beside the rows ends the hint
    // too.
    StopHint();
    const QPoint cell = OrderGrid->MouseToCell(pos);
    if (cell.y() < OrderGrid->FixedRows() || cell.x() < 0)
        return;
    auto* node = static_cast<TOrderBookNode*>(OrderGrid->GetNodeAtRow(cell.y()));
    if (!node)
        return;
    if (button == Qt::RightButton) {
        // A right press at most selects the row; it never reaches the tick or ACKNOWLEDGE handling
        // below.
        if (FRightClickSelect)
            SelectNode(node);
        return;
    }
    // Two indexes are in play. cell.x() is the column's place in the grid and FColumnOrder turns
    // it into an id, while a node's Cells are addressed by the id's place in FColumnIds. Using
    // cell.x() on Cells would hit the wrong column wherever the two orders differ.
    const QString id = FColumnOrder.value(cell.x());
    // tickList also accepts the action ids, so the X test is needed: a press on "CXL" must not
    // tick the row, as that cell acts on release.
    if (QStringList* list = tickList(id); list && id.startsWith(QLatin1Char('X'))) {
        SyncTickCell(*list, node, id);
        return;
    }
    if (id != QLatin1String("ACKNOWLEDGE"))
        return;
    TzubOrder* order = node->Order();
    const int col = FColumnIds.indexOf(id);
    if (!order || node->Cells.value(col) != QLatin1String("0"))
        return;
    // For these sources CanAcknowledge alone decides, and the return keeps a refused order from
    // trying the dealer rules below.
    if (IsAcknowledgeSource(order->orderSource.toUpper())) {
        if (CanAcknowledge(order))
            ToggleAcknowledge(node, id);
        return;
    }
    // Bit 18 of flags1 is required, together with either bit 0 or a child order. For example
    // 0x40001 passes, 0x40000 passes only for a child order, and 0x1 alone never does.
    if (!((order->flags1 & 0x1) || isChildOrder(order)) || !(order->flags1 & (1 << 18)))
        return;
    const QString dealer = GetDealer(order);
    const TUserProfile* profile = TUserProfile::GetInstance();
    // An order with a dealer needs either the general permission or the current user to be that
    // dealer. Without a dealer, only an order accepted by IsFMSOrder goes through.
    if (!dealer.isEmpty()) {
        if (CanAcknowledge(order) || (profile && dealer == profile->UserID))
            ToggleAcknowledge(node, id);
    } else if (IsFMSOrder(order)) {
        ToggleAcknowledge(node, id);
    }
}

void TOrderBookFlyTreeView::OrderGridCellClick(int column, int row) {
    auto* node = static_cast<TOrderBookNode*>(OrderGrid->GetNodeAtRow(row));
    TzubOrder* order = node ? node->Order() : nullptr;
    if (!order || !OnOrderAction)
        return;
    const QString id = FColumnOrder.value(column);
    static const QHash<QString, int> codes = {{"INAC", 1}, {"ACT", 8},  {"REVS", 61},
                                              {"+1S", 62}, {"-1S", 63}, {"CHANGE", 6}};
    // CXL goes through CancelOrder, which is given no order number, and so has no entry in the
    // table. It still needs OnOrderAction to be set, because the check above returns first.
    if (id == QLatin1String("CXL")) {
        CancelOrder();
        return;
    }
    // Only the action cells act on a click; any other cell is a plain selection.
    if (!codes.contains(id))
        return;
    const int code = codes.value(id);
    // These are the codes of CHANGE, "+1S" and "-1S". INAC, ACT and REVS do not depend on
    // CanChangeOrder.
    if ((code == 6 || code == 62 || code == 63) && !CanChangeOrder(order))
        return;
    OnOrderAction(this, order->zubOrderNo, code);
}

QList<TzubOrder*> TOrderBookFlyTreeView::CollectTickedOrders(const QString& actionColumn,
                                                             bool childrenAfterParents) {
    QList<TzubOrder*> result, children;
    // Takes the action id only: "CXL" gives the ticked orders, "XCXL" an empty result. Collecting
    // leaves the ticks in place; ClearTicks removes them.
    QStringList* list = tickList(actionColumn);
    if (!list || actionColumn.startsWith(QLatin1Char('X')))
        return result;
    for (const QString& no : std::as_const(*list)) {
        TOrderBookNode* node = FOrderNodes.value(no);
        // A row in a folded part of the tree or filtered out is not acted on.
        if (!node || node->Hidden || OrderGrid->GetRow(node) < 0 || !node->Order())
            continue;
        // The list is in the order of ticking, so a child may come before its parent. Children are
        // held back until the other orders are known.
        if (childrenAfterParents && isChildOrder(node->Order()))
            children.append(node->Order());
        else
            result.append(node->Order());
    }
    // A child whose parent is already in the result is dropped. With ticks C1 (basket P), P and C2
    // (basket Q), the result starts as P, C1 is left out and C2 is appended, giving P, C2.
    for (TzubOrder* child : children) {
        bool parentListed = false;
        for (TzubOrder* o : std::as_const(result))
            parentListed = parentListed || o->zubOrderNo == child->basketId();
        if (!parentListed)
            result.append(child);
    }
    return result;
}

void TOrderBookFlyTreeView::ClearTicks(const QString& actionColumn) {
    QString tickColumn;
    QStringList* list = tickList(actionColumn, &tickColumn);
    if (!list)
        return;
    // The index is -1 when the tick column is not among the view's columns. No cell is written
    // then, but the list is still emptied.
    const int col = FColumnIds.indexOf(tickColumn);
    OrderGrid->BeginUpdate();
    for (const QString& no : std::as_const(*list))
        if (TOrderBookNode* node = FOrderNodes.value(no); node && col >= 0)
            node->Cells[col] = QStringLiteral("0");
    list->clear();
    OrderGrid->EndUpdate();
    OrderGrid->viewport()->update();
}

// ---- completed trades ---------------------------------------------------------------------

void TOrderBookFlyTreeView::forEachCompletedTrade(TzubOrder* order,
                                                  const std::function<void(TzubTrade*)>& take) {
    // The same trades as the order's filled quantity counts (its children's for a parent).
    for (const TElHashList* exchs : order->FillExchOrderLists()) {
        for (int i = 0; i < exchs->Count(); ++i) {
            // The hash lists are untyped, so these casts rely on exchange orders in the outer list
            // and trades in the inner one. An exchange order without a trade list is skipped.
            TElHashList* trades = static_cast<TexchOrder*>(exchs->GetByIndex(i))->tradeList();
            for (int j = 0; trades && j < trades->Count(); ++j) {
                auto* trade = static_cast<TzubTrade*>(trades->GetByIndex(j));
                // Status 3 is what counts as completed, for both the trade dialog and the fill
                // summary.
                if (trade->status == 3)
                    take(trade);
            }
        }
    }
}

QList<TzubTrade*> TOrderBookFlyTreeView::GetCompletedTrades(TzubOrder* order) {
    QList<TzubTrade*> trades;
    if (order)
        forEachCompletedTrade(order, [&](TzubTrade* t) { trades.append(t); });
    // The stable sort keeps trades with equal times in the order they were collected.
    std::stable_sort(trades.begin(), trades.end(),
                     [](const TzubTrade* a, const TzubTrade* b) { return a->exeTime < b->exeTime; });
    return trades;
}

bool TOrderBookFlyTreeView::ShowTradeDetails() {
    TzubOrder* order = nullptr;
    if (!singleOrder(order))
        return false;
    const QList<TzubTrade*> trades = GetCompletedTrades(order);
    // Without completed trades no dialog opens, and false tells the caller that nothing was shown.
    if (trades.isEmpty())
        return false;
    TZUBGridDlgBox dialog;
    dialog.ShowTrades(trades);
    KX2ShowModal(dialog);
    return true;
}

// ---- fill summary hint -------------------------------------------------------------------

QString TOrderBookFlyTreeView::BuildFillSummary(TzubOrder* order, int& lines) {
    lines = 0;
    if (!order)
        return QString();
    // By symbol in order of first appearance; within it by the price's text key.
    QStringList symbols;
    QHash<QString, QMap<QString, QPair<TzubTrade*, double>>> bySymbol;
    forEachCompletedTrade(order, [&](TzubTrade* trade) {
        if (!symbols.contains(trade->symbol))
            symbols.append(trade->symbol);
        auto& prices = bySymbol[trade->symbol];
        // Prices equal to seven decimals share one line. The map sorts these keys as text, so
        // "10.0000000" comes before "9.0000000".
        const QString key = QString::asprintf("%.7f", trade->fillPrice);
        // A new entry starts as null and 0. The first trade at a price supplies the side and price
        // used for formatting; later ones only add their quantity.
        auto& entry = prices[key];
        if (!entry.first)
            entry.first = trade;
        entry.second += trade->fillQty;
    });
    QString text;
    const QString eol = QStringLiteral("\r\n");
    for (const QString& symbol : std::as_const(symbols)) {
        text += symbol + eol;
        ++lines;
        const auto& prices = bySymbol[symbol];
        for (auto it = prices.cbegin(); it != prices.cend(); ++it) {
            TzubTrade* trade = it.value().first;
            // Each price for its own symbol; the sell rounding only for a sell.
            const QString price =
                trade->side == 1
                    ? FFormatter.FormatSymbolAvgPrice(symbol, 2, FDecimals, false, trade->fillPrice, -1, false)
                    : FFormatter.FormatSymbolPrice(symbol, FDecimals, trade->fillPrice, false, -1, false);
            text += QStringLiteral("%1 @ %2").arg(price, TFormatter::FormatFloatAligned(it.value().second)) + eol;
            ++lines;
        }
        text += eol;
    }
    if (text.isEmpty())
        return text;
    // Accounts for the account line and one blank line. One symbol with two prices counts 1 + 2,
    // then 2 more, giving 5. HintTimerTick takes the 2 off again when it works out the height.
    lines += 2;
    return order->account + eol + text;
}

QString TOrderBookFlyTreeView::GetHintText(int x, int y, int& lines) {
    lines = 0;
    const QPoint cell = OrderGrid->MouseToCell(QPoint(x, y));
    // The header, a row without a node and a node without an order all give an empty text and 0
    // lines.
    auto* node = cell.y() >= OrderGrid->FixedRows()
                     ? static_cast<TOrderBookNode*>(OrderGrid->GetNodeAtRow(cell.y()))
                     : nullptr;
    return node && node->Order() ? BuildFillSummary(node->Order(), lines) : QString();
}

void TOrderBookFlyTreeView::OrderGridMouseMove(QPoint pos) {
    if (!FTradeDetail)
        return;
    // Restarting a running timer on each move would push the tick back for as long as the mouse
    // keeps moving.
    if (!FHintTimer->isActive())
        FHintTimer->start();
    m_hintPos = pos;
    // Leaving the row forgets it, so coming back shows the hint again. 0 stands for no row, and a
    // tick over row 0 is skipped as well.
    if (OrderGrid->MouseToCell(pos).y() != m_hintRow)
        m_hintRow = 0;
}

void TOrderBookFlyTreeView::HintTimerTick() {
    if (!FTradeDetail || !FViewActive)
        return;
    const QPoint cell = OrderGrid->MouseToCell(m_hintPos);
    // A row already handled is skipped, so a hint that timed out does not pop up again while the
    // mouse rests there.
    if (cell.y() < 0 || cell.y() == m_hintRow)
        return;
    if (!FHintColumn.isEmpty() && FColumnOrder.value(cell.x()) != FHintColumn)
        return;
    // Recorded after the column test, so moving along the row into the hint column still works,
    // and before the text is built, so an order without fills is not summed up again at every
    // tick.
    m_hintRow = cell.y();
    if (cell.y() < OrderGrid->FixedRows())
        return;
    int lines = 0;
    const QString text = GetHintText(m_hintPos.x(), m_hintPos.y(), lines);
    // The old hint goes before the text is tested; otherwise it would stay up over a row that has
    // no fills.
    FHintWindow->hide();
    FHintHideTimer->stop();
    if (text.isEmpty())
        return;
    FHintWindow->setText(QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")).trimmed());
    const QFontMetrics metrics(FHintWindow->font());
    QSize size = FHintWindow->sizeHint() + QSize(6, 2);
    // The size hint is only a lower bound. With 5 lines and a letter height of 15, the label is at
    // least (15 + 3) * 3 = 54 pixels high.
    size.setHeight(std::max(size.height(),
                            (metrics.boundingRect(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ")).height() + 3) *
                                std::max(1, lines - 2)));
    FHintWindow->resize(size);
    FHintWindow->move(OrderGrid->viewport()->mapToGlobal(m_hintPos + QPoint(10, 0)));
    FHintWindow->show();
    FHintHideTimer->start();
}

void TOrderBookFlyTreeView::HideHint() {
    // The timer repeats, so it has to be stopped here even when its own timeout made the call.
    FHintHideTimer->stop();
    FHintWindow->hide();
}

void TOrderBookFlyTreeView::StopHint() {
    // The null tests allow a call before the timer and label are built. m_hintRow is kept, so
    // after a press the same row shows no new hint until the mouse has visited another.
    if (FHintTimer)
        FHintTimer->stop();
    if (FHintWindow)
        HideHint();
}

// ---- widths and double-click ------------------------------------------------------------

QStringList TOrderBookFlyTreeView::GetColWidth() const {
    QStringList widths;
    for (int i = 0; i < OrderGrid->ColCount(); ++i)
        widths.append(QString::number(OrderGrid->GetColWidths(i)));
    return widths;
}

void TOrderBookFlyTreeView::SetColWidth(const QStringList& widths) {
    // Widths go by position, so the columns must stand in the order they had when GetColWidth ran.
    // Surplus entries are ignored, and columns beyond the list keep their width.
    const int n = std::min(int(widths.size()), OrderGrid->ColCount());
    for (int i = 0; i < n; ++i) {
        bool ok = false;
        const int w = widths[i].trimmed().toInt(&ok);
        // A bad entry ends the loop, but widths set before it remain: "60", "x", "80" sets the
        // first column, shows the message and leaves the third alone.
        if (!ok) {
            KX2ShowMessage(gridRes("setColWidth in OrderBookFlyTreeView.pas: setColwidth Error, string "
                                   "cannot convert to integer"));
            return;
        }
        OrderGrid->SetColWidths(i, w);
    }
}

void TOrderBookFlyTreeView::BindGridDblClick(const QString& setting) {
    // Only the first letter counts, in either case, and it is captured at binding, so a changed
    // setting needs another call. C sends code 56 for an order with an account, P opens the trade
    // details, and anything else, empty included, toggles the selected node.
    const QChar first = setting.isEmpty() ? QChar() : setting[0].toUpper();
    OrderGrid->OnDblClick = [this, first](QPoint) {
        if (first == QLatin1Char('C')) {
            TzubOrder* o;
            if (singleOrder(o) && !o->account.isEmpty())
                send(o, 56);
        } else if (first == QLatin1Char('P')) {
            ShowTradeDetails();
        } else {
            ToggleSelectedNode();
        }
    };
}

// ---- grid font ------------------------------------------------------------------------

QFont TOrderBookFlyTreeView::ownTitleFont(QFont title) {
    // A title font is a font of its own: what it leaves unset would otherwise come from
    // the grid's font when drawn (a bold grid would draw bold, clipped titles).
    title.setBold(title.bold());
    // Setting an attribute to its own value changes no look, but QFont then marks it as explicitly
    // set, and that is what stops the inheritance.
    title.setItalic(title.italic());
    title.setUnderline(title.underline());
    title.setStrikeOut(title.strikeOut());
    return title;
}

QFont TOrderBookFlyTreeView::GetOBFont() const { return OrderGrid->font(); }

void TOrderBookFlyTreeView::SetFontSize(int size) {
    if (size <= 0)
        return;
    QFont font = OrderGrid->font();
    font.setPointSize(size);
    OrderGrid->setFont(font);
    if (FCustomFont)
        return;
    // Titles get five sixths of the grid size, rounded up: 10 gives 8.33 and so 9. With a custom
    // font the titles are left alone.
    const int titleSize = int(std::ceil(size * 0.8333333333333333));
    for (int i = 0; i < OrderGrid->ColCount(); ++i) {
        rt::TTreeGridColumn& column = OrderGrid->Column(i);
        // A column without a title font of its own starts from the grid's font, which already has
        // the new size by now.
        QFont title = column.TitleFont.value_or(OrderGrid->font());
        title.setPointSize(titleSize);
        column.TitleFont = ownTitleFont(title);
    }
    OrderGrid->viewport()->update();
}

void TOrderBookFlyTreeView::SetOBFont(const QFont& font) {
    QFont grid = OrderGrid->font();
    grid.setFamily(font.family());
    grid.setBold(font.bold());
    grid.setItalic(font.italic());
    grid.setUnderline(font.underline());
    grid.setStrikeOut(font.strikeOut());
    OrderGrid->setFont(grid);
    // A font sized in pixels reports a point size of -1; the grid's present size is used then.
    const int size = font.pointSize() > 0 ? font.pointSize() : grid.pointSize();
    // Row height follows the point size, rounded up: 11 gives 19.8 and so 20.
    if (!FCustomFont)
        OrderGrid->SetDefaultRowHeight(int(std::ceil(size * 1.8)));
    SetFontSize(size);
}

void TOrderBookFlyTreeView::Font1Click() {
    QFont font = GetOBFont();
    if (KX2FontDialog(font, this))
        SetOBFont(font);
}

void TOrderBookFlyTreeView::SetOnCalculateWork(std::function<void(QObject*, TzubOrder*)> handler) {
    // An empty handler is ignored, so it neither removes an earlier one nor reveals the menu item,
    // which becomes visible only once there is something to call.
    if (!handler)
        return;
    OnCalculateWork = std::move(handler);
    if (QAction* item = MenuItem(QStringLiteral("CalWork")))
        item->setVisible(true);
}

void TOrderBookFlyTreeView::CalWorkClick() {
    TzubOrder* order = nullptr;
    if (OnCalculateWork && singleOrder(order))
        OnCalculateWork(this, order);
}
