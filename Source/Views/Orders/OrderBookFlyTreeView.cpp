/*
 * Shows orders with their exchange orders and trades as rows of a tree grid, with a filter bar
 * below. DisplayAll builds the rows from the order list; OrderChanged then takes single changes,
 * asks IsOrderVisible and writes the cells through FillRow. The node tree under m_root owns the
 * rows, while the maps by order, exchange order, trade and group hold plain pointers into it, so
 * both have to be emptied together. Live changes open one grid update, which RefreshTick closes at
 * once or from the timer. A row that fails the filter is hidden, not removed.
 */
#include "OrderBookFlyTreeView.h"

#include "ContractSize.h"
#include "FennickSet.h"
#include "FrameKx2Base.h"
#include "FilterControl.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2BaseSessionModel.h"
#include "Kx2OrderUtils.h"
#include "MultiFilter.h"
#include "zubsymbolmap.h"
#include "OrderEntryShared.h"
#include "OrderCompare.h"
#include "OrderbookPrint.h"
#include "UserConfigMgr.h"
#include "UserProfile.h"
#include "exchOrder.h"
#include "rtClock.h"
#include "MarketViewSupport.h"
#include "rtLanguageModule.h"
#include "rtException.h"
#include "rtStringList.h"
#include "StatData.h"
#include "subItem.h"
#include "zubContainers.h"
#include "zubLog.h"
#include "zubOrder.h"
#include "zubOrderBaseModel.h"
#include "zubTrade.h"
#include "AttrObject.h"
#include "Account.h"
#include "AccountModel.h"
#include "iAccountModel.h"
#include "ReqOrderBaseList.h"

#include "ResourceMan.h"
#include <QApplication>
#include <QPainter>
#include <QCheckBox>
#include <QCursor>
#include <QFontInfo>
#include <QFile>
#include <QGridLayout>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QMenu>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The prefixes serve as the caption of a row and as its key in the map: exchange order 123 is
// captioned and stored as "EXCH - 123". UpdateTrade stores a new row under its caption, so caption
// and key must go on being built the same way.
const QString kExch = QStringLiteral("EXCH - ");
const QString kTrade = QStringLiteral("TRADE - ");
// The text of an action cell whose button the order does not allow.
const QString kButtonDisabled = QStringLiteral("_FLYBTNDISABLE");

// The action columns of an order row draw a button with the action's caption, greyed where
// the order does not allow it; the cell's text only says which. Clicks stay with the view.
class TOrderBookActionCell : public rt::TTreeGridCellHandler {
public:
    explicit TOrderBookActionCell(QString caption) : m_caption(std::move(caption)) {}
    bool PaintCell(QPainter& painter, const rt::TTreeGridCell& cell) override {
        const auto* node = static_cast<const TOrderBookNode*>(cell.node);
        if (!node || node->NodeKind != TOrderBookNode::nkOrder)
            return true;  // no button on group, exchange-order and trade rows
        const bool enabled = cell.enabled && cell.text != kButtonDisabled;
        // The face leaves one pixel free at the left and top and two at the right and bottom, so a
        // cell of 40 by 20 gets a face of 37 by 17. With a one-pixel pen drawRect reaches one
        // pixel further right and down than the rectangle it is given, and the second pixel keeps
        // that outline inside the cell.
        const QRect face = cell.rect.adjusted(1, 1, -2, -2);
        const QPalette palette = QApplication::palette();
        // Saved here and restored below, so that the pen does not stay on the caller's painter.
        painter.save();
        painter.fillRect(face, palette.color(QPalette::Button));
        painter.setPen(palette.color(QPalette::Mid));
        painter.drawRect(face);
        painter.setPen(enabled ? cell.foreground
                               : palette.color(QPalette::Disabled, QPalette::ButtonText));
        painter.drawText(face, Qt::AlignCenter, m_caption);
        painter.restore();
        return true;
    }

private:
    QString m_caption;
};

// A tick or ACKNOWLEDGE cell of an order row: a box, ticked when the cell reads "1", in the
// scheme's tick colour. Other rows show nothing there.
class TOrderBookTickCell : public rt::TTreeGridCellHandler {
public:
    bool PaintCell(QPainter& painter, const rt::TTreeGridCell& cell) override {
        const auto* node = static_cast<const TOrderBookNode*>(cell.node);
        if (!node || node->NodeKind != TOrderBookNode::nkOrder)
            return true;
        // The side is the row height less 4 pixels, held between 7 and 13: a row of 20 gives 13,
        // one of 14 gives 10 and one of 9 gives 7.
        const int side = std::max(7, std::min(cell.rect.height() - 4, 13));
        const QRect box(cell.rect.center().x() - side / 2, cell.rect.center().y() - side / 2, side, side);
        const QPalette palette = QApplication::palette();
        painter.save();
        painter.fillRect(box, palette.color(QPalette::Base));
        painter.setPen(palette.color(QPalette::Dark));
        // Made one pixel smaller, because drawRect would otherwise draw its right and bottom lines
        // just outside the box that was filled.
        painter.drawRect(box.adjusted(0, 0, -1, -1));
        if (cell.text == QLatin1String("1")) {
            QPen pen(TickColour == rt::clNone ? palette.color(QPalette::Text) : rt::toQColor(TickColour));
            // The stroke grows with the box but stays at 1.5 or more: a side of 13 gives about
            // 2.2, a side of 7 would give about 1.2 and is raised to 1.5.
            pen.setWidthF(std::max(1.5, side / 6.0));
            painter.setPen(pen);
            painter.setRenderHint(QPainter::Antialiasing);
            const QRectF in = QRectF(box).adjusted(side * 0.2, side * 0.2, -side * 0.2, -side * 0.2);
            // The tick runs from the middle of the left side to the bottom at 40 percent of the
            // width and then up to the top right corner, within a margin of one fifth of the box.
            painter.drawPolyline(QPolygonF{QPointF(in.left(), in.center().y()),
                                           QPointF(in.left() + in.width() * 0.4, in.bottom()),
                                           QPointF(in.right(), in.top())});
        }
        painter.restore();
        return true;
    }
    // Set by ColourActionColumns from the scheme; clNone draws the tick in the palette's text
    // colour.
    rt::TColor TickColour = rt::clNone;
};

// Column keys that BuildColumns gives a tick handler and ColourActionColumns the check box
// colours. A key missing here would be drawn as plain text, a bare 1 or 0.
bool isTickColumn(const QString& id) {
    static const QSet<QString> ticks = {"XCXL", "XINAC", "XACT", "XREVS", "X+1S", "X-1S", "ACKNOWLEDGE"};
    return ticks.contains(id);
}

// The button caption of an action column, or empty for any other column.
QString actionCaption(const QString& id) {
    // INAC, ACT and REVS share the caption key Now, which is looked up in the resources for the
    // language of the user's preferences. A column that is not listed gives an empty string, and
    // callers take that as the sign that it is no action column.
    static const QHash<QString, const char*> captions = {
        {"CXL", "CXL"}, {"INAC", "Now"}, {"ACT", "Now"}, {"REVS", "Now"},
        {"+1S", "+1"},  {"-1S", "-1"},   {"CHANGE", "CHG"}};
    const auto it = captions.constFind(id);
    if (it == captions.constEnd())
        return {};
    const QString key = QString::fromLatin1(it.value());
    // The signs are not words; the others are the user's language.
    if (key.startsWith(u'+') || key.startsWith(u'-'))
        return key;
    return TResourceMan::GetInstance().GetResourceString(
        key, TUserConfigMgr::GetInstance().GetIntValue("Preference", "Language"));
}

// Status boxes: name, label caption, mask bit, in the order of the bar.
struct BoxRow {
    const char* name;
    const char* label;
    quint16 bit;
};
// A box may stand for more than one bit. PCBox has 0x0600, that is 0x0400 and 0x0200:
// GetStatusMask writes both when it is ticked, and SetFilterText ticks it when either of them is
// in the stored mask.
const BoxRow kBoxes[] = {
    {"CompBox", "Comp", 0x0002}, {"CancBox", "Canc", 0x0004},  {"PartBox", "Part", 0x0008},
    {"QueueBox", "Queu", 0x0100}, {"RejeBox", "Reje", 0x0080}, {"InacBox", "Inac", 0x0001},
    {"PendBox", "Pend", 0x0010}, {"PCBox", "PCXL", 0x0600},    {"ConfBox", "Conf", 0x0040},
    {"AllocBox", "Rpt", 0x2000}, {"DoneBox", "Done", 0x4000},  {"ApprBox", "Appr", 0x0800},
    {"SplitBox", "Splited", 0x0020}, {"OtherBox", "Other", TFilterControl::kOtherBit},
};

// Colour name keys of the scheme, by the field that uses them.
const QList<QPair<const char*, const char*>> kColorKeys = {
    {"Inac", "coStatusOrdInac"}, {"InacOver50", "coOrdInacOver50per"},
    {"Pend", "coStatusOrdPend"}, {"Part", "coStatusOrdPart"},
    {"Queu", "coStatusOrdQueu"}, {"Canc", "coStatusOrdCanc"},
    {"Comp", "coStatusOrdComp"}, {"Rejc", "coStatusOrdRejc"},
    {"Null", "coStatusOrdNull"}, {"Conf", "coStatusOrdConf"},
    {"Done", "coStatusOrdDone"}, {"CPnd", "coStatusOrdCPnd"},
    {"Buy", "coOrdBuyColor"},    {"Sell", "coOrdSellColor"},
    {"PC", "coStatusOrdPC"},     {"UnManage", "coOrdUnManage"},
    {"PartNonQueu", "coStatusOrdPartNonQueu"},
};

}  // namespace

namespace obk {
// Bit 29 of flags1 marks a child work order and bit 28, below, a parent work order. An order with
// neither is handled as a plain order, which stands on its own in the filter and in the tree.
bool isChildOrder(const TzubOrder* o) {
    return o->flags1 & 0x20000000;
}
bool isParentWorkOrder(const TzubOrder* o) {
    return o->flags1 & 0x10000000;
}
bool hasPriceSortedChildren(const TzubOrder* o) {
    return o->flags1 & 0x1;
}

// The result holds plain pointers and owns nothing. An order without a child list gives an empty
// result, so callers can loop over it without a test.
QList<TzubOrder*> childWorkOrders(const TzubOrder* o) {
    QList<TzubOrder*> list;
    if (TElHashList* children = o->GetChildWorkOrderList())
        for (int i = 0; i < children->Count(); ++i)
            list.append(static_cast<TzubOrder*>(children->GetByIndex(i)));
    return list;
}
}  // namespace obk

using namespace obk;

namespace {

// One child with statusFlags 4 is enough to make its parent count as unmanaged too, which is how
// GetStatusColorTag comes to colour the parent's row.
bool isUnmanaged(const TzubOrder* o) {
    if (o->statusFlags == 4)
        return true;
    if (isParentWorkOrder(o))
        for (TzubOrder* child : childWorkOrders(o))
            if (child->statusFlags == 4)
                return true;
    return false;
}

// An inactive order "is over market by 61%" and the like: far from the market.
bool isFarFromMarket(const TzubOrder* o) {
    // The message is read only for reject code 0 and the codes from -80004 to -80001; with another
    // code the answer is false whatever the text says.
    if (!(o->rejectCode == 0 || (o->rejectCode >= -80004 && o->rejectCode <= -80001)))
        return false;
    const QString& text = o->message;
    int at = text.indexOf(QLatin1String("is over market by"));
    if (at < 0)
        at = text.indexOf(QLatin1String("is below market by"));
    if (at < 0)
        return false;
    // The number is what stands between "by" and the percent sign: "is over market by 61%" gives
    // 61, which is above 50, so the order counts as far away. Exactly 50 does not. A number of
    // five characters or more loses its commas before it is converted, so "1,250" is read as 1250.
    int by = text.indexOf(QLatin1String("by"), at);
    int pct = text.indexOf(QLatin1Char('%'), by);
    if (by < 0 || pct < 0)
        return false;
    QString number = text.mid(by + 2, pct - by - 2).trimmed();
    if (number.size() >= 5)
        number.remove(QLatin1Char(','));
    return number.toDouble() > 50;
}

// 1 an inactive child work order, 2 one that is also far from the market, 0 none.
int hasInactiveChild(const TzubOrder* o) {
    if (!isParentWorkOrder(o))
        return 0;
    int found = 0;
    for (TzubOrder* child : childWorkOrders(o))
        if (child->status == 5) {
            // Nothing ranks above 2, so the search ends at the first such child. A child that is
            // merely inactive raises the answer to 1, and the loop goes on in case a later one is
            // far from the market.
            if (isFarFromMarket(child))
                return 2;
            found = 1;
        }
    return found;
}

// A change that arrives while the view is not ready waits under its number; a later change
// of the same record takes its place.
template <class T>
void park(QList<QPair<QString, T*>>& pending, const QString& key, T* record) {
    // The entry keeps its place while its record is replaced, so RefreshAll applies the records in
    // the order in which their numbers first came: changes to A, B and A again leave the new A,
    // then B.
    for (auto& entry : pending)
        if (entry.first == key) {
            entry.second = record;
            return;
        }
    pending.append({key, record});
}

// The tag stands at the very start of a cell's text, where the grid reads it as markup. fitColumns
// cuts it off again before it measures the text.
QString colourTag(const QString& name) {
    return QStringLiteral("<Color=") + name + QLatin1Char('>');
}

}  // namespace

// ---- nodes ----------------------------------------------------------------------------

QString TOrderBookNode::NodeText(int col) const {
    // The tree column names the row; group, exchange-order and trade rows by their caption.
    if (col == 0 && NodeKind != nkOrder)
        return Caption;
    // A column that has not been filled yet gives an empty string, because value() checks the
    // range.
    return Cells.value(col);
}

// Fills up with empty cells as far as the column, so a column past the present end can be written
// directly: writing column 3 of an empty row makes four cells.
void TOrderBookNode::SetNodeText(int col, const QString& text) {
    while (Cells.size() <= col)
        Cells.append(QString());
    Cells[col] = text;
}

// Takes the node over and returns a plain pointer to it. The children are held by unique_ptr, so
// sorting them or adding more moves only the owners and not the nodes, and that is what lets the
// view's maps keep such pointers.
TOrderBookNode* TOrderBookNode::AddChild(std::unique_ptr<TOrderBookNode> node, bool last) {
    node->Parent = this;
    auto at = last ? Children.end() : Children.begin();
    return Children.insert(at, std::move(node))->get();
}

// Hands the ownership back to the caller with Parent cleared. A node that is not a direct child
// here gives nullptr and changes nothing. A caller that lets the result go destroys the row and
// all below it, while the view's maps are not told.
std::unique_ptr<TOrderBookNode> TOrderBookNode::Take(TOrderBookNode* child) {
    for (auto it = Children.begin(); it != Children.end(); ++it)
        if (it->get() == child) {
            std::unique_ptr<TOrderBookNode> taken = std::move(*it);
            Children.erase(it);
            taken->Parent = nullptr;
            return taken;
        }
    return nullptr;
}

// Only the Hidden flags of the direct children are read. An inner group must therefore have its
// own flag settled before the outer group is asked, or the answer comes from an old state.
bool TOrderBookNode::HasVisibleChild() const {
    for (const auto& c : Children)
        if (!c->Hidden)
            return true;
    return false;
}

// NodeKind is what makes the downcast valid: an exchange-order row keeps its record in the same
// field. Callers use the nullptr for other rows as their test for an order row.
TzubOrder* TOrderBookNode::Order() const {
    return NodeKind == nkOrder ? static_cast<TzubOrder*>(Record) : nullptr;
}

// ---- construction ---------------------------------------------------------------------

void TOrderBookFlyTreeView::fitButtonToText(QPushButton* button) {
    // The bar's buttons no wider than their captions need, so that the bar keeps its room
    // for the filter; never narrower than the caption.
    button->setMaximumWidth(std::max(40, button->fontMetrics().horizontalAdvance(button->text()) + 16));
}

TOrderBookFlyTreeView::TOrderBookFlyTreeView(QWidget* owner, const QStringList& groupBy)
    : TOrderBookBaseView(owner, groupBy),
      m_root(std::make_unique<TOrderBookNode>(TOrderBookNode::nkGroup1, QString(), nullptr)),
      m_compare(std::make_unique<TOrderCompare>()) {
    setObjectName(QStringLiteral("OrderBookFlyTreeView"));
    // Two grouping properties turn the tree on. With fewer, FTreeView is left alone and the order
    // rows hang straight under m_root, with no group rows between.
    if (groupBy.size() >= 2) {
        FGroupProperty1 = groupBy[0];
        FGroupProperty2 = groupBy[1];
        FTreeView = true;
    }
    FFilter = std::make_unique<TFilterControl>();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* panel2 = new QWidget(this);
    panel2->setObjectName(QStringLiteral("Panel2"));
    auto* gridLayout = new QVBoxLayout(panel2);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    OrderGrid = new rt::TTreeGrid(panel2);
    OrderGrid->setObjectName(QStringLiteral("OrderGrid"));
    // The grid's own frame paints when the view is uncovered or resized (WMNCPaint).
    OrderGrid->installEventFilter(this);
    // The mouse events come to the viewport and the frame's paint to the grid itself, so
    // eventFilter has to be installed on both and tells them apart by the watched object.
    OrderGrid->viewport()->installEventFilter(this);
    gridLayout->addWidget(OrderGrid);
    layout->addWidget(panel2, 1);
    // The bottom bar: the level buttons at the left (Panel5), the filter bar (Panel4) and
    // the action buttons (Panel3).
    auto* panel1 = new QWidget(this);
    panel1->setObjectName(QStringLiteral("Panel1"));
    m_panel1 = panel1;
    panel1->installEventFilter(this);
    layout->addWidget(panel1);
    auto* bottom = new QHBoxLayout(panel1);
    bottom->setContentsMargins(2, 2, 2, 2);
    bottom->setSpacing(2);
    auto* panel5 = new QWidget(panel1);
    panel5->setObjectName(QStringLiteral("Panel5"));
    buildLevelButtons(panel5);
    bottom->addWidget(panel5);
    auto* panel4 = new QWidget(panel1);
    panel4->setObjectName(QStringLiteral("Panel4"));
    buildFilterBar(panel4);
    bottom->addWidget(panel4, 1);
    auto* panel3 = new QWidget(panel1);
    panel3->setObjectName(QStringLiteral("Panel3"));
    buildActionButtons(panel3);
    bottom->addWidget(panel3);
    // The order of these calls matters. loadProfile writes to FFilter and reads the allowed
    // columns and the source options, addFilterFields then asks for those columns and adds to the
    // FilterFieldName that buildFilterBar made, and buildSourceBoxes needs both the options and
    // m_panel4.
    loadProfile();
    addFilterFields();
    buildSourceBoxes();
    loadCommandSettings();
    buildPopupMenu();
    LoadFonts();
    LoadColors();
    if (const QString scheme = TUserConfigMgr::GetInstance().GetStrValue(QStringLiteral("Preference"),
                                                                          QStringLiteral("Color"));
        scheme.isEmpty())
        loadStatusColors(scheme);
    else
        LoadColorScheme(scheme);

    FRefreshTimer = new rt::ClockTimer(this);
    FRefreshTimer->setInterval(m_refreshSetting);
    FRefreshTimer->OnTimer = [this] { RefreshTimerTick(); };
    // Runs only while a refresh waits (see throttle): a book at rest does not wake the
    // program fifty times a second.
    FLastRefresh = rt::Clock::tickCount();

    // GetStatusMask also fills the field, value and operator that the next line passes on, so it
    // has to come first. Until FFilterReady is set below, statusBoxClick ignores the boxes, and
    // the filter gets its first settings in one piece.
    FStatusMask = GetStatusMask();
    FFilter->SetFilter(FStatusMask, FFilterField, FSourceFilter, FFilterOperator, FFilterValue);
    FFilterReady = true;
    if (TAccountModel* accounts = TAccountModel::GetInstance(); accounts && FHasSeenAccounts)
        m_accountsLoaded = accounts->ListenChannel(
            QStringLiteral(CID_CUSTOMQUERYEND), [this](TObjectRef, TObjectRef) { AccountInfoLoaded(); }, this);
}

TOrderBookFlyTreeView::~TOrderBookFlyTreeView() {
    // The grid keeps pointers into the rows: let it forget them before they go.
    OrderGrid->SetRootNode(nullptr);
    // Leaving the editors while the view goes filters nothing.
    FilterFieldValue->removeEventFilter(this);
    FilterFieldName->removeEventFilter(this);
}

// Before the timer exists this gives 20, the same value loadProfile falls back to.
int TOrderBookFlyTreeView::RefreshInterval() const {
    return FRefreshTimer ? FRefreshTimer->interval() : 20;
}

void TOrderBookFlyTreeView::loadProfile() {
    TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    auto clientApp = [&](const char* key) {
        return store.GetStrValue(QStringLiteral("CLIENT APP"), QString::fromLatin1(key));
    };
    // A setting read with yes is on only if its text begins with Y, one read with notNo is off
    // only if it begins with N, in either case of letters. A missing setting therefore means off
    // for the first kind and on for the second.
    auto yes = [](const QString& v) { return v.startsWith(QLatin1Char('Y'), Qt::CaseInsensitive); };
    auto notNo = [](const QString& v) { return !v.startsWith(QLatin1Char('N'), Qt::CaseInsensitive); };
    // Text that is no number, zero and negative numbers all mean no padding, so padSide can use
    // the result as a length without a check.
    auto pad = [](const QString& v) {
        bool ok = false;
        int n = v.trimmed().toInt(&ok);
        return ok && n > 0 ? n : 0;
    };
    FSellPadLength = pad(clientApp("ORDERBOOKSELLPADSPACE"));
    FBuyPadLength = pad(clientApp("ORDERBOOKBUYPADSPACE"));
    FTradeDetail = notNo(clientApp("tradedetail"));
    FDrawAllNodesAllowed = yes(clientApp("OrderBookDrawAllNode"));
    SetRealTimeSort(store.GetBooleanValue(QStringLiteral("Preference"), QStringLiteral("OBSortRealTime")));
    FAppendNewRows = store.GetBooleanValue(QStringLiteral("Preference"), QStringLiteral("AddChildMode"));
    SetAllowedColumns(clientApp("ORDERBOOKTOTALCOLUMN"));
    SetDefaultColumnNames(clientApp("ORDERBOOKCOLUMN"));
    FBetterPriceLabel = yes(clientApp("BetterPriceLabel"));
    FCapsLockAmsPrice = yes(clientApp("capslock_amsprice"));
    FExchangeDetail = notNo(clientApp("show_exchdetail"));
    FSecondarySort = store.GetBooleanValue(QStringLiteral("Preference"),
                                           QStringLiteral("OBSecondarySortChecked"));
    SetSecondarySortField(store.GetStrValue(QStringLiteral("Preference"), QStringLiteral("OBSecondarySort")));
    bool ok = false;
    // Unreadable text or a value below 1 gives 20. The value is only noted here, since the timer
    // is made later in the constructor.
    int interval = clientApp("OBRefreshInterval").trimmed().toInt(&ok);
    m_refreshSetting = ok && interval >= 1 ? interval : 20;
    // AE-Mode loads the accounts' names late: the rows remember which ones they asked for.
    FHasSeenAccounts = TKx2ApplicationProfile::GetInstance().Mode == 2;
    FUserRefColumn = clientApp("Show_USER_REF");
    FChildrenByPrice = yes(clientApp("ChildOrderSortByPrice"));
    FBuyChildrenDescending = yes(clientApp("SortChildOrderByBS"));
    FShowChildByParent = store.GetBooleanValue(QStringLiteral("Preference"), QStringLiteral("ShowChildByParent"));
    FFocusOnNewOrder = store.GetStrValue(QStringLiteral("Preference"), QStringLiteral("OBSelectionMode"));
    FShowChildByStatus = rt::splitCommaText(clientApp("ShowChildByStatus"));
    // An empty entry left in the list would make it count as set, because listedByStatus and
    // IsChildShownByStatus test it with isEmpty. The same holds for the source options below,
    // where it would also make a box without a caption.
    FShowChildByStatus.removeAll(QString());
    FMultiPriceFormat = notNo(clientApp("SupportMultiPriceFormat"));
    // Without a setting the text "-1" is used, which SetCustomInfoTags takes as mode -1: no custom
    // information at all.
    const QString remarkTags = clientApp("UpdateExchRemark").trimmed();
    SetCustomInfoTags(remarkTags.isEmpty() ? QStringLiteral("-1") : remarkTags);
    FSourceOptions = rt::splitCommaText(clientApp("SourceOptionsBox"));
    FSourceOptions.removeAll(QString());
    // A stored filter brings its ticked sources back only where there are boxes to show them.
    FFilter->FReadSourceFromText = !FSourceOptions.isEmpty();
}

// The filter fields that depend on the columns the book may show and on the user's rights.
void TOrderBookFlyTreeView::addFilterFields() {
    const auto allowed = [this](const char* column) {
        return IsColumnAllowed(QString::fromLatin1(column));
    };
    TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    const QList<std::tuple<const char*, const char*, bool>> fields = {
        {"RDest_Broker", "DEST_BRK", allowed("DEST_BROKER")},
        {"RClear_Broker", "CLEAR_BRK", allowed("CLEAR_BROKER")},
        {"RGroupID", "Group ID", session && session->CheckEntitlement(QStringLiteral("BulkOrderEntry"))},
        {"RBCAN", "BCAN", allowed("BCAN")},
    };
    for (const auto& [property, caption, shown] : fields)
        if (shown) {
            // FFilterFieldIds and the entries of FilterFieldName run in parallel. GetStatusMask
            // takes the property at the index of the chosen entry, so a field must be added to
            // both or to neither; one added to the box alone would shift each field after it.
            FFilterFieldIds.append(QString::fromLatin1(property));
            FilterFieldName->addItem(rt::moduleText(QString::fromLatin1(caption)));
        }
}

void TOrderBookFlyTreeView::buildSourceBoxes() {
    if (!m_panel4 || FSourceOptions.isEmpty())
        return;
    auto* holder = new QWidget(m_panel4);
    holder->setObjectName(QStringLiteral("SourceBoxPanel"));
    auto* grid = new QGridLayout(holder);
    grid->setContentsMargins(4, 0, 0, 0);
    grid->setHorizontalSpacing(0);
    grid->setVerticalSpacing(1);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    for (const QString& text : std::as_const(FSourceOptions)) {
        // A text that stands twice in the setting gets one box, because SourceBoxClick finds the
        // state of a box by its text and could not tell two of them apart.
        bool known = false;
        for (const auto& state : std::as_const(FSourceBoxStates))
            known = known || state.first == text;
        if (known)
            continue;
        const int n = int(FSourceBoxes.size());
        auto* box = new Fennick::TColorCheckBox(holder);
        box->setObjectName(QStringLiteral("SourceBox%1").arg(n + 1));
        box->setText(text);
        box->setFont(font);
        box->SetFontColor(LabelFontColor);
        box->setMinimumSize(35, 15);
        box->setChecked(false);
        // Two columns of two: down first, then across.
        grid->addWidget(box, n % 2, n / 2);
        // loadSourceBoxes holds FUpdatingBoxes while it ticks the boxes for a stored filter, so
        // that only a click filters and not each step of that loading.
        connect(box, &QCheckBox::toggled, this, [this, box] {
            if (!FUpdatingBoxes)
                SourceBoxClick(box);
        });
        // The boxes and their states are appended together and stay in step; loadSourceBoxes uses
        // one index for both.
        FSourceBoxes.append(box);
        FSourceBoxStates.append({text, false});
        // The loop ends once the fourth box is in, which fills the two by two places of the grid.
        // Further texts of the setting get no box.
        if (FSourceBoxes.size() > 3)
            break;
    }
    // Beside the status boxes, before the filter editors.
    m_filterFields->insertWidget(m_filterFields->indexOf(FilterFieldName), holder);
}

// The source filter is put together anew from all the states, not only from the box that changed.
// Ticks on A and C give "A,C", and no tick at all gives an empty source filter. With a null box
// the states are taken as they stand.
void TOrderBookFlyTreeView::SourceBoxClick(QCheckBox* box) {
    QStringList ticked;
    for (auto& state : FSourceBoxStates) {
        if (box && state.first == box->text())
            state.second = box->isChecked();
        if (state.second)
            ticked.append(state.first);
    }
    FSourceFilter = ticked.join(QLatin1Char(','));
    applyFilter();
}

// The way back from the filter to the boxes. The states are set along with the ticks, because the
// next SourceBoxClick builds the filter from the states; a state left behind would bring back a
// source the box no longer shows.
void TOrderBookFlyTreeView::loadSourceBoxes() {
    FSourceFilter = FFilter->FSourceFilter;
    const QStringList sources = FSourceFilter.split(QLatin1Char(','), Qt::SkipEmptyParts);
    FUpdatingBoxes = true;
    for (int i = 0; i < FSourceBoxes.size(); ++i) {
        const bool on = sources.contains(FSourceBoxStates[i].first);
        FSourceBoxStates[i].second = on;
        FSourceBoxes[i]->setChecked(on);
    }
    FUpdatingBoxes = false;
}

void TOrderBookFlyTreeView::loadStatusColors(const QString& scheme) {
    const TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    // The dark and day styles do not colour rows by status: every row in the data colour.
    const bool plain = TFrameKx2Base::SchemeDrawsOwnGridLines(scheme);
    const QString data = store.GetStrValue(scheme, QStringLiteral("DataColor"));
    // Each key gets an entry again, empty where the scheme names no colour. GetStatusColorTag
    // passes over empty names, so a missing colour leaves the one chosen before it.
    FStatusColors.clear();
    for (const auto& entry : kColorKeys) {
        QString name = store.GetStrValue(scheme, QString::fromLatin1(entry.second)).trimmed();
        if (plain)
            name = data;
        FStatusColors.insert(QString::fromLatin1(entry.first), name);
    }
    // InacOver50 without a colour of its own takes the one of Inac. GetStatusColorTag compares the
    // two and makes no distinction between near and far orders when they are equal.
    if (FStatusColors.value(QStringLiteral("InacOver50")).isEmpty())
        FStatusColors.insert(QStringLiteral("InacOver50"), FStatusColors.value(QStringLiteral("Inac")));
}

void TOrderBookFlyTreeView::LoadColors() {
    TOrderBookBaseView::LoadColors();
    // Without a scheme every control keeps the look it was built with.
    if (TUserConfigMgr::GetInstance().GetStrValue(QStringLiteral("Preference"), QStringLiteral("Color")).isEmpty())
        return;
    // From here on BuildColumns colours new columns through paintColumnTitles; while this is false
    // it only calls ColourActionColumns and leaves the other titles as they were built.
    m_schemeApplied = true;
    TFrameKx2Base::applyWindowColor(this, BackColor);
    for (const char* name : {"Panel1", "Panel2", "Panel3", "Panel4", "Panel5"})
        if (auto* panel = findChild<QWidget*>(QString::fromLatin1(name)))
            TFrameKx2Base::applyWindowColor(panel, BackColor);
    OrderGrid->SetColor(GridBackColor);
    OrderGrid->SetFontColor(DataColor);
    OrderGrid->SetFixedColor(TitleBackColor);
    paintColumnTitles();
    // The colour edit draws from its own colours: its palette alone would be overwritten.
    if (auto* value = qobject_cast<Fennick::TColorEdit*>(FilterFieldValue))
        value->SetFontColor(DataColor);
    else
        TFrameKx2Base::applyFontColor(FilterFieldValue, DataColor);
    OrderEntryShared::PaintButtons({GoFilterBtn, ClearAllFilterBtn, MoreBtn, btnSTAT}, ButtonFontColor,
                                   ButtonBackColor);
    OrderEntryShared::TControlColours labels;
    labels.labelFont = LabelFontColor;
    for (const auto& b : std::as_const(m_boxes))
        OrderEntryShared::PaintLabels({b.second.second}, labels);
    OrderEntryShared::PaintLabels({lbFilterText}, labels);
}

void TOrderBookFlyTreeView::paintColumnTitles() {
    for (int i = 0; i < OrderGrid->ColCount(); ++i) {
        OrderGrid->Column(i).TitleFontColor = TitleFontColor;
        OrderGrid->Column(i).TitleColor = rt::clNone;  // the grid's fixed colour
    }
    // Runs after the loop, because it overrides the colours just given for the action and tick
    // columns. The other way round the loop would wipe them out.
    ColourActionColumns();
    OrderGrid->viewport()->update();
}

void TOrderBookFlyTreeView::LoadColorScheme(const QString& scheme) {
    if (scheme.isEmpty())
        return;
    LoadColors();
    FColorScheme = scheme;
    // Kept to see at the end whether the status colours really changed. The names are written into
    // the cell texts, so a change means filling the rows again, while equal tables need only the
    // repaint. The copy is cheap, since a QHash shares its data until one side is written.
    const QHash<QString, QString> before = FStatusColors;
    loadStatusColors(scheme);
    const TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    auto background = [&](const char* key) {
        const QString text = store.GetStrValue(scheme, QString::fromLatin1(key)).trimmed();
        return text.isEmpty() ? rt::TColor(0) : store.GetColorValue(scheme, QString::fromLatin1(key));
    };
    FSellBackground = background("coOrdBkSellRowBground");
    FBuyBackground = background("coOrdBkBuyRowBground");
    FCancelRejectBackground = background("coOrdBkCancOrRejeRowBground");
    FShortSellBackground = background("coOrdBkShortSellRowBground");
    // The book's own keys below override what LoadColors gave; a scheme that leaves one out
    // keeps that colour, so that a control never turns black on black.
    auto own = [&](const char* key, rt::TColor fallback) {
        return store.GetColorValueDef(scheme, QString::fromLatin1(key), fallback);
    };
    for (const char* name : {"Panel5", "Panel3"})
        if (auto* panel = findChild<QWidget*>(QString::fromLatin1(name)))
            TFrameKx2Base::applyWindowColor(panel, own("coBPanelFground", BackColor));
    if (m_panel4) {
        TFrameKx2Base::applyWindowColor(m_panel4, own("coFiltervwBground", BackColor));
        TFrameKx2Base::applyFontColor(m_panel4, own("coFiltervwFground", LabelFontColor));
    }
    OrderGrid->SetFixedColor(TitleBackColor);
    OrderGrid->SetColor(own("coOrdBkBground", GridBackColor));
    OrderGrid->SetFontColor(own("coOrdBkFground", DataColor));
    // The scheme's general selected-text colour where the book names none of its own; a
    // scheme that names only the background has the text that reads on it, dark on a light
    // colour and white on a dark one. Never black text on black.
    rt::TColor selectedText = own("coOrdSelectedFground", own("coSelectedFground", rt::clNone));
    // lightness() runs from 0 to 255 and the border is 128: a white selection at 255 gets black
    // text and a navy one at 64 gets white. The system's own highlight colour goes with the
    // system's highlight text.
    if (selectedText == rt::clNone)
        selectedText = m_selectedBack == rt::clHighlight ? rt::clHighlightText
                       : rt::toQColor(m_selectedBack).lightness() >= 128 ? rt::clBlack
                                                                          : rt::clWhite;
    OrderGrid->SetSelectionColors(m_selectedBack, selectedText);
    const rt::TColor line = own("coOrdLineColor", rt::clNone);
    OrderEntryShared::TControlColours entries;
    entries.dataFont = own("coEntryInactiveFground", DataColor);
    entries.border = coBorderColor;
    entries.arrow = coArrowColor;
    OrderEntryShared::PaintEntries({FilterFieldName, FilterFieldValue, FilterFieldState}, entries,
                                   own("coEntryInactiveBground", rt::clWindow));
    // The dark and day styles draw a flat grid in their own line colours.
    const bool ownLines = TFrameKx2Base::SchemeDrawsOwnGridLines(scheme);
    OrderGrid->SetCtl3D(!ownLines);
    OrderGrid->SetGridLines(true, true);
    if (ownLines) {
        OrderGrid->SetLineColors(coHorzLineColor, coVertLineColor);
        // Replaces the coOrdBkFground colour set further up: the styles that draw their own lines
        // use the general data colour in the grid.
        OrderGrid->SetFontColor(DataColor);
    } else if (line != rt::clNone) {
        OrderGrid->SetLineColors(line, line);
    }
    paintColumnTitles();
    OrderEntryShared::TControlColours boxes;
    boxes.checkBack = coCheckBackColor;
    boxes.checkTick = coCheckTickColor;
    boxes.border = coBorderColor;
    boxes.labelFont = LabelFontColor;
    QList<QCheckBox*> all = FSourceBoxes;
    all.append(cbAll);
    for (const auto& b : std::as_const(m_boxes))
        all.append(b.second.first);
    const rt::TColor panel1 = BackColor;
    for (QCheckBox* box : std::as_const(all)) {
        OrderEntryShared::PaintCheckBoxes({box}, boxes);
        if (auto* colour = qobject_cast<Fennick::TColorCheckBox*>(box))
            colour->SetColor(panel1);
    }
    // The source boxes are made with a black caption; on a dark scheme's panel it takes the
    // scheme's label colour, as the All box does.
    QList<QCheckBox*> captioned = FSourceBoxes;
    captioned.append(cbAll);
    for (QCheckBox* box : std::as_const(captioned))
        if (auto* colour = qobject_cast<Fennick::TColorCheckBox*>(box))
            colour->SetFontColor(LabelFontColor);
    OrderEntryShared::PaintButtons({bAll}, ButtonFontColor, ButtonBackColor);
    OrderGrid->viewport()->update();
    // The rows carry their colours in their texts; a view switched in under the same
    // scheme has nothing to redraw.
    if (FLoaded && FStatusColors != before)
        RefreshView();
}

void TOrderBookFlyTreeView::ColourActionColumns() {
    // The loop pairs the grid's columns with FColumnOrder by index. Before the columns are built
    // the counts differ, and then there is nothing to pair.
    if (OrderGrid->ColCount() != FColumnOrder.size())
        return;
    TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    const QString scheme = store.GetStrValue(QStringLiteral("Preference"), QStringLiteral("Color"));
    auto colour = [&](const char* key) {
        // Without a scheme each colour is clNone, which also puts the tick back to the palette's
        // colour.
        return scheme.isEmpty() ? rt::clNone : store.GetColorValueDef(scheme, QString::fromLatin1(key), rt::clNone);
    };
    const rt::TColor buttonBack = colour("ButtonBackColor"), data = colour("DataColor"),
                     checkBack = colour("coCheckBackColor"), checkTick = colour("coCheckTickColor");
    for (int i = 0; i < OrderGrid->ColCount(); ++i) {
        rt::TTreeGridColumn& column = OrderGrid->Column(i);
        if (column.Key != FColumnOrder[i])
            return;  // the grid holds other columns than the view's: leave them
        if (!actionCaption(column.Key).isEmpty()) {
            column.TitleColor = buttonBack;
            column.TitleFontColor = data;
        } else if (isTickColumn(column.Key)) {
            column.TitleColor = checkBack;
            // The column's text colour is the tick's too, for whatever draws the cell as text.
            column.FontColor = checkTick;
            if (auto* tick = dynamic_cast<TOrderBookTickCell*>(column.Handler.get()))
                tick->TickColour = checkTick;
        }
    }
    // The columns were changed in place through references, which the grid cannot notice, so it is
    // told here.
    OrderGrid->ColumnsChanged();
}

// m_selectedBack has to be set before LoadColorScheme, which works out a readable text colour from
// it and hands both to the grid. With no scheme that method returns at once, so the system pair is
// set here instead.
void TOrderBookFlyTreeView::ApplyColorScheme() {
    const TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    const QString scheme = store.GetStrValue(QStringLiteral("Preference"), QStringLiteral("Color"));
    // A scheme without a selection colour keeps the system's.
    m_selectedBack = store.GetColorValueDef(scheme, QStringLiteral("coSelectedBground"), rt::clHighlight);
    if (scheme.isEmpty())
        OrderGrid->SetSelectionColors(m_selectedBack, rt::clHighlightText);
    LoadColorScheme(scheme);
}

void TOrderBookFlyTreeView::ApplyControlFonts() {
    LoadFonts();
    // Without a font style the view keeps the fonts it was built with.
    if (TUserConfigMgr::GetInstance().GetStrValue(QStringLiteral("Preference"), QStringLiteral("FontStyle")).isEmpty())
        return;
    for (QPushButton* b : {GoFilterBtn, ClearAllFilterBtn, MoreBtn, btnSTAT}) {
        b->setFont(ButtonFont);
        fitButtonToText(b);
    }
    OrderGrid->setFont(DataFont);
    // A row never lower than its text.
    OrderGrid->SetDefaultRowHeight(
        std::max(OrderGrid->DefaultRowHeight(), QFontMetrics(DataFont).height() + 4));
    for (int i = 0; i < OrderGrid->ColCount(); ++i)
        OrderGrid->Column(i).TitleFont = ownTitleFont(TitleFont);
    // pointSize() is -1 for a font whose size was set in pixels; QFontInfo then gives the size in
    // points.
    const int titleSize = TitleFont.pointSize() > 0 ? TitleFont.pointSize() : QFontInfo(TitleFont).pointSize();
    // A title font of 10 points gives ceil(10 * 1.8) = 18 pixels, or the height of the font plus 2
    // where that is more.
    OrderGrid->SetTitleRowHeight(std::max(int(std::ceil(titleSize * 1.8)), QFontMetrics(TitleFont).height() + 2));
    for (QWidget* w : std::initializer_list<QWidget*>{FilterFieldName, FilterFieldValue, FilterFieldState})
        w->setFont(DataFont);
    OrderGrid->viewport()->update();
}

void TOrderBookFlyTreeView::buildFilterBar(QWidget* panel4) {
    m_panel4 = panel4;
    auto* row = new QBoxLayout(QBoxLayout::LeftToRight, panel4);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    m_filterRow = row;
    auto* boxes = new QHBoxLayout;
    boxes->setContentsMargins(0, 0, 0, 0);
    boxes->setSpacing(1);
    const bool allocation = [] {
        TKx2BaseSessionModel* s = TKx2BaseSessionModel::GetInstance();
        return s && s->CheckEntitlement(QStringLiteral("PostTradeAllocation"));
    }();
    const bool doneForDay = [] {
        TKx2BaseSessionModel* s = TKx2BaseSessionModel::GetInstance();
        return (s && s->CheckEntitlement(QStringLiteral("ORDDoneForDay"))) ||
               TUserConfigMgr::GetInstance()
                   .GetStrValue(QStringLiteral("CLIENT APP"), QStringLiteral("DoneForDayFilter"))
                   .startsWith(QLatin1Char('Y'), Qt::CaseInsensitive);
    }();
    for (const BoxRow& b : kBoxes) {
        const QString name = QString::fromLatin1(b.name);
        auto* box = new Fennick::TColorCheckBox(panel4);
        box->setObjectName(name);
        // Ticked before the handler is connected below, so that building the bar filters nothing.
        box->setChecked(true);
        auto* label = new QLabel(BookText("OrdStatus", b.label), panel4);
        label->setObjectName(QStringLiteral("lb") + QString::fromLatin1(b.label));
        // The label toggles its box, whose handler filters once.
        label->installEventFilter(this);
        boxes->addWidget(box);
        boxes->addWidget(label);
        boxes->addSpacing(4);
        m_boxes.append({name, {box, label}});
        m_boxBits.insert(name, b.bit);
        connect(box, &QCheckBox::toggled, this, [this, box] { statusBoxClick(box); });
        bool shown = true;
        if (name == QLatin1String("SplitBox"))
            shown = false;
        if (name == QLatin1String("AllocBox") && !allocation)
            shown = false;
        if (name == QLatin1String("DoneBox") && !doneForDay)
            shown = false;
        // A box hidden for want of a right stays ticked, and its bit stays in the mask, because
        // GetStatusMask asks only for the tick. Orders in such a status are therefore not filtered
        // away by a box the user cannot see.
        box->setVisible(shown);
        label->setVisible(shown);
    }
    cbAll = new Fennick::TColorCheckBox(panel4);
    cbAll->setText(BookText("OrderBook", "All"));
    cbAll->setObjectName(QStringLiteral("cbAll"));
    cbAll->setChecked(true);
    boxes->addWidget(cbAll);
    bAll = new QPushButton(QStringLiteral(">"), panel4);
    bAll->setObjectName(QStringLiteral("bAll"));
    bAll->setMaximumWidth(std::max(18, bAll->fontMetrics().horizontalAdvance(QStringLiteral(">")) + 10));
    boxes->addWidget(bAll);
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    QAction* selectAll = PopupMenu2->addAction(BookText("OrderBook", "Select all"));
    selectAll->setObjectName(QStringLiteral("Selectall1"));
    QAction* selectNone = PopupMenu2->addAction(BookText("OrderBook", "Un-Select all"));
    selectNone->setObjectName(QStringLiteral("Un1"));
    connect(selectAll, &QAction::triggered, this, [this] { Selectall1Click(); });
    connect(selectNone, &QAction::triggered, this, [this] { Un1Click(); });
    connect(bAll, &QPushButton::clicked, this, [this] {
        PopupMenu2->popup(QCursor::pos() + QPoint(3, 0));
    });
    // clicked is sent for the user's click, or by hand from Selectall1Click and Un1Click, but not
    // by setChecked, so updateAllBox does not end up here. With the box off, the empty list of
    // names unticks every box.
    connect(cbAll, &QCheckBox::clicked, this, [this](bool on) {
        if (FUpdatingBoxes)
            return;
        QStringList names;
        if (on)
            for (const auto& b : m_boxes)
                names.append(b.first);
        setBoxes(names);
    });
    // Left-aligned when the boxes have a line of their own.
    boxes->addStretch(1);
    m_statusBoxes = boxes;
    row->addLayout(boxes);
    auto* filterFields = new QHBoxLayout;
    filterFields->setContentsMargins(0, 0, 0, 0);
    filterFields->setSpacing(2);
    m_filterFields = filterFields;
    row->addLayout(filterFields, 1);

    FilterFieldName = new Fennick::TColorCombobox(panel4);
    FilterFieldName->setObjectName(QStringLiteral("FilterFieldName"));
    // The positions count: GetStatusMask and FilterFieldValueExit treat index 0 as the symbol, and
    // FilterFieldValueExit treats index 1 as the account. New fields belong at the end, where
    // addFilterFields and SetDateFilter also put theirs.
    const QList<QPair<const char*, const char*>> fields = {
        {"RSymbol", "SYMBOL"},        {"RAccount", "A/C"},       {"REXE_Time", "EXE TIME"},
        {"ROrder_Side", "B/S"},       {"RUser", "USER"},         {"ROrder_Source", "SOURCE"},
        {"RRemark", "REMARK"},        {"RDummyApproval", "APPR"}, {"RApproval_ID", "APPR ID"},
        {"RAllocate", "ALLOC"},       {"RRef_ID", "REF_ID"},     {"ROrder_No", "ORDER_NO"},
    };
    for (const auto& f : fields) {
        FFilterFieldIds.append(QString::fromLatin1(f.first));
        // Picked by index (FFilterFieldIds), so the shown name may be the user's language.
        FilterFieldName->addItem(rt::moduleText(QString::fromLatin1(f.second)));
    }
    FilterFieldState = new Fennick::TColorCombobox(panel4);
    FilterFieldState->setObjectName(QStringLiteral("FilterFieldState"));
    // SetFilterText picks the entry by index, 0 for = and 1 for <>, while GetStatusMask passes the
    // text itself to the filter. Order and wording both have to stay.
    FilterFieldState->addItems({QStringLiteral("="), QStringLiteral("<>")});
    FilterFieldValue = new Fennick::TColorEdit(panel4);
    FilterFieldValue->setObjectName(QStringLiteral("FilterFieldValue"));
    FilterFieldValue->installEventFilter(this);
    FilterFieldName->installEventFilter(this);
    // The user's choice only: a field set by the program moves no focus.
    connect(FilterFieldName, qOverload<int>(&QComboBox::activated), this, [this] { FilterFieldNameChange(); });
    // textEdited is sent for the user's own typing and not for setText, so the correction below
    // does not call this handler again.
    connect(FilterFieldValue, &QLineEdit::textEdited, this, [this](const QString& text) {
        // SYMBOL in capitals while typing, the cursor where it was.
        if (!FCapsLockAmsPrice || FilterFieldName->currentIndex() != 0 || text == text.toUpper())
            return;
        const int at = FilterFieldValue->cursorPosition();
        FilterFieldValue->setText(text.toUpper());
        FilterFieldValue->setCursorPosition(at);
    });
    GoFilterBtn = new QPushButton(BookText("OrderBook", "Go"), panel4);
    GoFilterBtn->setObjectName(QStringLiteral("GoFilterBtn"));
    ClearAllFilterBtn = new QPushButton(BookText("OrderBook", "CLR"), panel4);
    ClearAllFilterBtn->setObjectName(QStringLiteral("ClearAllFilterBtn"));
    MoreBtn = new QPushButton(BookText("OrderBook", "More"), panel4);
    MoreBtn->setObjectName(QStringLiteral("MoreBtn"));
    lbFilterText = new QLabel(panel4);
    lbFilterText->setObjectName(QStringLiteral("lbFilterText"));
    lbFilterText->hide();
    for (QPushButton* b : {GoFilterBtn, ClearAllFilterBtn, MoreBtn})
        fitButtonToText(b);
    filterFields->addWidget(FilterFieldName);
    filterFields->addWidget(FilterFieldState);
    filterFields->addWidget(FilterFieldValue, 1);
    filterFields->addWidget(lbFilterText, 1);
    filterFields->addWidget(GoFilterBtn);
    filterFields->addWidget(ClearAllFilterBtn);
    filterFields->addWidget(MoreBtn);
    btnSTAT = new QPushButton(BookText("OrderBook", "STAT"), panel4);
    btnSTAT->setObjectName(QStringLiteral("btnSTAT"));
    // A click that takes no focus leaves it in the value editor, so looking at the share does not
    // run FilterFieldValueExit.
    btnSTAT->setFocusPolicy(Qt::NoFocus);
    fitButtonToText(btnSTAT);
    connect(btnSTAT, &QPushButton::clicked, this, [this] { ShowFilledShare(); });
    filterFields->addWidget(btnSTAT);
    connect(GoFilterBtn, &QPushButton::clicked, this, [this] { GoFilterBtnClick(); });
    connect(ClearAllFilterBtn, &QPushButton::clicked, this, [this] { ClearAllFilterBtnClick(); });
    connect(MoreBtn, &QPushButton::clicked, this, [this] { MoreBtnClick(); });
}

void TOrderBookFlyTreeView::fitFilterBar() {
    if (!m_panel1 || !m_filterRow)
        return;
    // What one row needs: the level buttons, the status boxes, the filter fields and the action
    // buttons at their least. A narrower bar (a docked window, a longer language) puts the
    // filter fields under the boxes rather than cut every caption.
    int need = 0, parts = 0;
    for (QWidget* part : m_panel1->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (part != m_panel4 && !part->isHidden())
            need += std::max(part->minimumSizeHint().width(), part->minimumWidth()), ++parts;
    // The boxes and the fields are measured one by one and not through the row that holds them.
    // The sum is therefore the same whether they stand side by side or one above the other, and
    // changing the direction does not change the answer.
    need += m_statusBoxes->minimumSize().width() + m_filterFields->minimumSize().width() + m_filterRow->spacing();
    if (QLayout* bottom = m_panel1->layout()) {
        const QMargins margins = bottom->contentsMargins();
        need += margins.left() + margins.right() + bottom->spacing() * parts;
    }
    // With level buttons of 100, action buttons of 150, boxes of 500, fields of 350 and a row
    // spacing of 2, margins of 4 and two gaps of 2 bring the need to 1110. A bar of 1109 pixels
    // puts the fields below the boxes, one of 1110 keeps them on one line.
    const QBoxLayout::Direction direction =
        need > m_panel1->width() ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
    // Only a real change is passed on. The method runs on layout requests of the panel, and a
    // change of direction brings about another one.
    if (m_filterRow->direction() != direction)
        m_filterRow->setDirection(direction);
}

// The release on a status label and Return or Enter in the value editor are swallowed here. Other
// events go on, apart from the frame's paint, by way of the base class, so the editors keep their
// usual focus and mouse handling.
bool TOrderBookFlyTreeView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_panel1 && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
        fitFilterBar();
    // The mouse meets the rows as they are: an update waiting for the refresh is closed
    // before the grid reads a press or a move against its rows.
    if (watched == OrderGrid->viewport() && m_updateOpen &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove ||
         event->type() == QEvent::MouseButtonDblClick)) {
        // With the flag cleared, the next RefreshTick does not end the same update a second time;
        // the next change opens a new one through openUpdate.
        m_updateOpen = false;
        OrderGrid->EndUpdate();
    }
    if (watched == OrderGrid && event->type() == QEvent::Paint) {
        WMNCPaint();
        return false;  // the frame paints as usual
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        for (const auto& b : m_boxes)
            if (b.second.second == watched) {
                b.second.first->toggle();
                return true;
            }
    }
    if (watched == FilterFieldValue || watched == FilterFieldName) {
        if (event->type() == QEvent::FocusIn)
            paintEditor(static_cast<QWidget*>(watched), true);
        if (event->type() == QEvent::FocusOut) {
            if (watched == FilterFieldValue)
                FilterFieldValueExit();
            else
                paintEditor(FilterFieldName, false);
        }
        if (watched == FilterFieldValue && event->type() == QEvent::MouseButtonRelease)
            FilterFieldValueClick();
    }
    if (watched == FilterFieldValue && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // The filter takes the text as it stands in the editor. The text is then selected, so
            // that the next typing replaces it.
            GoFilterBtnClick();
            FilterFieldValue->selectAll();
            return true;
        }
    }
    return TOrderBookBaseView::eventFilter(watched, event);
}

QCheckBox* TOrderBookFlyTreeView::StatusBox(const QString& name) const {
    for (const auto& b : m_boxes)
        if (b.first == name)
            return b.second.first;
    return nullptr;
}

QLabel* TOrderBookFlyTreeView::StatusLabel(const QString& name) const {
    for (const auto& b : m_boxes)
        if (b.first == name)
            return b.second.second;
    return nullptr;
}

// ---- status boxes and quick filter ------------------------------------------------------

quint16 TOrderBookFlyTreeView::GetStatusMask() {
    // Besides returning the mask this copies the field, operator and value from the editors into
    // FFilterField, FFilterOperator and FFilterValue. Callers have to run it before they pass
    // those to SetFilter, or the filter gets the values of the last time.
    int index = FilterFieldName->currentIndex();
    if (index >= 0)
        FFilterField = FFilterFieldIds.value(index);
    FFilterValue = FilterFieldValue->text();
    FFilterOperator = FilterFieldState->currentText();
    if (index == 0) {
        // A symbol code of one to four digits means the five-digit code.
        QString v = FFilterValue.trimmed();
        // "700" becomes "00700" and " 5 " becomes "00005", while "123456" and "ABC" only lose
        // their outer blanks. An empty text is no number and stays empty, so it does not turn into
        // 00000.
        bool number = false;
        int n = v.toInt(&number);
        FFilterValue = number && v.size() >= 1 && v.size() <= 4
                           ? QStringLiteral("%1").arg(n, 5, 10, QLatin1Char('0'))
                           : v;
    }
    quint16 mask = 0;
    for (const auto& b : m_boxes)
        if (b.second.first->isChecked())
            mask |= m_boxBits.value(b.first);
    return mask;
}

void TOrderBookFlyTreeView::applyFilter() {
    FStatusMask = GetStatusMask();
    FFilter->SetFilter(FStatusMask, FFilterField, FSourceFilter, FFilterOperator, FFilterValue);
    RefreshView();
}

void TOrderBookFlyTreeView::statusBoxClick(QCheckBox* box) {
    Q_UNUSED(box);
    if (FUpdatingBoxes || !FFilterReady)
        return;
    applyFilter();
}

// toggled is sent only for a box whose tick changes, and its handler applies the filter. A call
// that asks for the ticks as they are leaves the rows alone.
void TOrderBookFlyTreeView::setBoxes(const QStringList& ticked) {
    for (const auto& b : m_boxes)
        b.second.first->setChecked(ticked.contains(b.first));
}

// Only boxes shown in the bar count, so one that the user cannot reach does not hold All back.
// isHidden is asked rather than isVisible, which is false for every box while the view itself is
// off the screen.
void TOrderBookFlyTreeView::updateAllBox() {
    bool all = true;
    for (const auto& b : m_boxes)
        if (!b.second.first->isHidden() && !b.second.first->isChecked())
            all = false;
    FUpdatingBoxes = true;
    cbAll->setChecked(all);
    FUpdatingBoxes = false;
}

// The presets name the boxes to be ticked, and the rest are unticked, those hidden from the bar
// included. ApprBox is in each of them, so a preset does not turn the approval category off.
void TOrderBookFlyTreeView::FilterComp(QObject*) {
    setBoxes({"CompBox", "PCBox", "ApprBox"});
}

void TOrderBookFlyTreeView::FilterQueu(QObject*) {
    setBoxes({"PendBox", "PartBox", "QueueBox", "ApprBox"});
}

void TOrderBookFlyTreeView::FilterAll(QObject*) {
    QStringList names;
    for (const auto& b : m_boxes)
        names.append(b.first);
    setBoxes(names);
}

void TOrderBookFlyTreeView::FilterReje(QObject*) {
    setBoxes({"RejeBox", "ApprBox"});
}

void TOrderBookFlyTreeView::GoFilterBtnClick() {
    applyFilter();
}

// The editors are put back first, because the last call reads the filter from them again: field 0,
// an empty value and the operator =.
void TOrderBookFlyTreeView::ClearAllFilterBtnClick() {
    ClearFilterExpression();
    ResetOriginFilter();
    FilterFieldName->setCurrentIndex(0);
    FilterFieldValue->clear();
    FilterFieldState->setCurrentIndex(0);
    GoFilterBtnClick();
}

// Brings back the four widgets that ShowFilterText hid behind the label. The rows are not filtered
// again here; that is left to the caller, so several settings can change before one refresh.
void TOrderBookFlyTreeView::ClearFilterExpression() {
    FFilter->FMultiFilterOn = false;
    FFilter->SetMultiFilter(QString());
    lbFilterText->hide();
    for (QWidget* w : std::initializer_list<QWidget*>{FilterFieldName, FilterFieldState,
                                                      FilterFieldValue, GoFilterBtn})
        w->show();
}

void TOrderBookFlyTreeView::ClearFilter() {
    ClearFilterExpression();
    RefreshView();
}

void TOrderBookFlyTreeView::ApplyFilterExpression(const QString& expression, const QString& op) {
    FFilter->FMultiFilterOn = true;
    FFilter->FMultiOperator = op;
    if (FFilter->GetMultiFilter() != expression) {
        FFilter->SetMultiFilter(expression);
        ShowFilterText();
        RefreshView();
    }
}

void TOrderBookFlyTreeView::ShowFilterText() {
    for (QWidget* w : std::initializer_list<QWidget*>{FilterFieldName, FilterFieldState,
                                                      FilterFieldValue, GoFilterBtn})
        w->hide();
    // With the accounts A1 and A2 in one condition and the side 1 in another the label reads
    // "[=]A1,A2,Sell,". The conditions themselves are only read here.
    const QString op = FFilter->FMultiOperator.isEmpty() ? QStringLiteral("=") : FFilter->FMultiOperator;
    QString text = QLatin1Char('[') + op + QLatin1Char(']');
    // A condition reads "name=value", with ~ standing for a comma inside the value:
    // "RAccount=A1~A2" gives "A1,A2". Only the first = divides, so a later one belongs to the
    // value.
    auto values = [&](const char* name) {
        QStringList out;
        for (const QString& c : std::as_const(FFilter->FConditions))
            if (c.section(QLatin1Char('='), 0, 0) == QLatin1String(name))
                out.append(c.section(QLatin1Char('='), 1).replace(QLatin1Char('~'), QLatin1Char(',')));
        return out;
    };
    for (const char* name : {"RAccount", "RSymbol", "RUser"})
        for (const QString& v : values(name))
            text += v + QLatin1Char(',');
    for (const QString& v : values("ROrder_Side"))
        text += (v == QLatin1String("1") ? tr("Sell") : tr("Buy")) + QLatin1Char(',');
    for (const QString& v : values("ROrder_Source"))
        text += v + QLatin1Char(',');
    for (const QString& v : values("RExchange"))
        text += v;
    for (const QString& v : values("ROrder_Instruct")) {
        // An instruction the filter has no name for is shown by its raw value, so that the label
        // does not hide a condition that is in force.
        QString name;
        FFilter->FindInstructEntry(v, &name);
        text += name.isEmpty() ? v : name;
    }
    lbFilterText->setText(text);
    lbFilterText->show();
}

// The filter reads the text first, and the boxes and editors are then set from what it made of it.
// FUpdatingBoxes keeps each status box from filtering with a bar that is only half set; one
// refresh at the end covers it all, and a view not loaded yet needs none.
void TOrderBookFlyTreeView::SetFilterText(const QString& text) {
    FFilter->SetFilterText(text);
    FUpdatingBoxes = true;
    for (const auto& b : m_boxes)
        b.second.first->setChecked((FFilter->FStatusMask & m_boxBits.value(b.first)) != 0);
    FUpdatingBoxes = false;
    loadSourceBoxes();
    int index = FFilterFieldIds.indexOf(FFilter->FField);
    // A field this book does not offer leaves the choice in the box as it was, since there is no
    // entry to show for it.
    if (index >= 0)
        FilterFieldName->setCurrentIndex(index);
    FilterFieldValue->setText(FFilter->FValue);
    FilterFieldState->setCurrentIndex(FFilter->FOperator == QLatin1String("<>") ? 1 : 0);
    if (FFilter->FMultiFilterOn)
        ShowFilterText();
    FStatusMask = FFilter->FStatusMask;
    updateAllBox();
    if (FLoaded)
        RefreshView();
}

void TOrderBookFlyTreeView::MoreBtnClick() {
    TMultiFilterFrm dialog(this);
    // The dialog works on this view's filter itself, which is why the outcome is read from
    // FMultiFilterOn below and not from a return value. It lives only until this method returns,
    // so the callback must not keep the pointer.
    dialog.SetFilterControl(FFilter.get());
    if (OnShowMultiFilter)
        OnShowMultiFilter(&dialog);
    else
        dialog.exec();
    if (FFilter->FMultiFilterOn) {
        ShowFilterText();
        SaveOriginFilter();
    } else {
        ClearFilterExpression();
        ResetOriginFilter();
    }
    RefreshView();
}

// ---- the filter bar's editors ---------------------------------------------------------

void TOrderBookFlyTreeView::paintEditor(QWidget* editor, bool active) {
    TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    const QString scheme = store.GetStrValue(QStringLiteral("Preference"), QStringLiteral("Color"));
    const QString back = active ? QStringLiteral("coEntryActiveBground") : QStringLiteral("coEntryInactiveBground");
    const QString font = active ? QStringLiteral("coEntryActiveFground") : QStringLiteral("coEntryInactiveFground");
    // A scheme without these colours leaves the editor as it was built, never black on black.
    if (scheme.isEmpty() || store.GetStrValue(scheme, back).isEmpty() || store.GetStrValue(scheme, font).isEmpty())
        return;
    // The frame and arrow stay the scheme's while the face changes.
    OrderEntryShared::TControlColours colours;
    colours.dataFont = store.GetColorValue(scheme, font);
    colours.border = coBorderColor;
    colours.arrow = coArrowColor;
    OrderEntryShared::PaintEntries({editor}, colours, store.GetColorValue(scheme, back));
}

void TOrderBookFlyTreeView::UpdateFilterValueCase() {
    if (FilterFieldName->currentIndex() == 0)
        FilterFieldValue->setText(FilterFieldValue->text().toUpper());
}

void TOrderBookFlyTreeView::FilterFieldNameChange() {
    // While a filter expression stands in the bar the editor is hidden, and a hidden or disabled
    // editor is not given the focus.
    if (!FilterFieldValue->isEnabled() || !FilterFieldValue->isVisible())
        return;
    if (FCapsLockAmsPrice)
        UpdateFilterValueCase();
    FilterFieldValueClick();
}

void TOrderBookFlyTreeView::FilterFieldValueClick() {
    if (!FilterFieldValue->isEnabled() || !FilterFieldValue->isVisible())
        return;
    FilterFieldValue->setFocus();
    FValueFocused = true;
    FilterFieldValue->selectAll();
}

// The typed text is split at the commas and each alias replaced by its account. Where none can be
// resolved the text comes back as it was, so that it can still match as typed. Entries without an
// account drop out once another one has been found: if X1 belongs to account 100, "X1,foo" gives
// "100".
QString TOrderBookFlyTreeView::ResolveAccountFilter(const QString& value) const {
    if (value.trimmed().isEmpty() || !TAccountModel::GetInstance())
        return value;
    QStringList ids;
    for (const QString& entry : value.split(QLatin1Char(',')))
        if (const QString id = TMultiFilterFrm::AccountOfAlias(entry.trimmed()); !id.isEmpty())
            ids.append(id);
    return ids.isEmpty() ? value : ids.join(QLatin1Char(','));
}

void TOrderBookFlyTreeView::FilterFieldValueExit() {
    if (FilterFieldName->currentIndex() == 1)
        FilterFieldValue->setText(ResolveAccountFilter(FilterFieldValue->text()));
    else if (FilterFieldName->currentIndex() == 0)
        if (TConvertSymbolMgr* converter = TConvertSymbolMgr::SymbolMapCtrl())
            FilterFieldValue->setText(converter->GetSymbol(FilterFieldValue->text()));
    paintEditor(FilterFieldValue, false);
    // Leaving the editor after typing a new value filters at once.
    const QString before = FFilter->GetFilterText();
    FStatusMask = GetStatusMask();
    FFilter->SetFilter(FStatusMask, FFilterField, FSourceFilter, FFilterOperator, FFilterValue);
    // The filter's own text is compared, not that of the editor. Leaving the editor untouched, or
    // with a value that comes to the same filter, does not refresh the rows.
    if (FFilter->GetFilterText() != before)
        GoFilterBtnClick();
}

// ---- the All menu, the approval box and the date field ----------------------------------

void TOrderBookFlyTreeView::Selectall1Click() {
    // setChecked sends no clicked, so the signal is sent by hand to run the handler that sets all
    // the boxes. The guard has to be off again by then, because that handler returns at once while
    // it is set.
    FUpdatingBoxes = true;
    cbAll->setChecked(true);
    FUpdatingBoxes = false;
    emit cbAll->clicked(true);
}

void TOrderBookFlyTreeView::Un1Click() {
    FUpdatingBoxes = true;
    cbAll->setChecked(false);
    FUpdatingBoxes = false;
    emit cbAll->clicked(false);
}

void TOrderBookFlyTreeView::SetApprovalBoxVisible(bool on) {
    FFilter->FApprovalCategory = on;
    StatusBox(QStringLiteral("ApprBox"))->setVisible(on);
    StatusLabel(QStringLiteral("ApprBox"))->setVisible(on);
    // Rpt follows Appr in the bar, so a hidden Appr leaves Rpt in its place.
}

// The field is added once, however often the filter is switched on. Switching it off leaves the
// entry where it is, so the indexes of the fields do not shift.
void TOrderBookFlyTreeView::SetDateFilter(bool on) {
    FShowDateFilter = on;
    if (on && !FFilterFieldIds.contains(QStringLiteral("Date"))) {
        FFilterFieldIds.append(QStringLiteral("Date"));
        FilterFieldName->addItem(rt::moduleText(BookText("OrderBook", "Date")));
    }
}

// ---- rows already in the grid ----------------------------------------------------------

bool TOrderBookFlyTreeView::PassesFilter(TzubOrder* order, bool* byItself) {
    // Judges by the rows in the grid, whereas IsOrderVisible asks the orders alone. byItself,
    // where given, tells whether the order was let in for its own sake and not for a child's; it
    // stays false for a plain order, and for a parent while FShowChildByParent is off.
    bool self = false;
    bool result = false;
    if (!order) {
        result = false;
    } else if (isParentWorkOrder(order)) {
        TOrderBookNode* node = FOrderNodes.value(order->zubOrderNo);
        if (!node)
            zubLogMsg(QStringLiteral("Order %1 : not find its node!").arg(order->zubOrderNo), zubLogInfo);
        // Without a row for the parent there are no child rows to ask, and the answer is false.
        auto childPasses = [&] {
            if (node)
                for (const auto& c : node->Children)
                    if (TzubOrder* child = c->Order(); child && FFilter->Matches(child))
                        return true;
            return false;
        };
        if (FShowChildByParent) {
            // The parent's own match decides here. Its children are asked only for an order-number
            // filter, where a search for a child's number has to keep the parent in view, and for
            // the listed states.
            self = FFilter->Matches(order);
            result = self || (orderNumberFilter() && childPasses()) || IsChildShownByStatus(order);
        } else {
            // Without FShowChildByParent each child stands for itself, and a single one that
            // passes keeps its parent in view.
            result = FFilter->Matches(order) || childPasses();
        }
    } else if (isChildOrder(order)) {
        if (!FShowChildByParent) {
            result = self = FFilter->Matches(order);
        } else if (TOrderBookNode* parent = FOrderNodes.value(order->basketId()); !parent || !parent->Order()) {
            zubLogMsg(QStringLiteral("Order %1 : not find its parent node and not show this order!").arg(order->basketId()),
                      zubLogInfo);
        } else if (FFilter->Matches(parent->Order())) {
            // The child follows its parent: one that fails the filter on its own is still shown
            // below a parent that passes.
            result = self = true;
        } else {
            result = self = (orderNumberFilter() && FFilter->Matches(order)) || IsChildShownByStatus(order);
        }
    } else {
        result = FFilter->Matches(order);
    }
    if (byItself)
        *byItself = self;
    return result;
}

// With recheck on, only the children that PassesFilter turns down are hidden. With it off, every
// child that has a row goes; HideOrderNode calls it that way, so a hidden parent takes its whole
// family along. Orders that are no parents are left alone.
void TOrderBookFlyTreeView::RefilterChildren(TzubOrder* parent, bool recheck) {
    if (!parent || !isParentWorkOrder(parent))
        return;
    for (TzubOrder* child : childWorkOrders(parent))
        if (TOrderBookNode* node = FOrderNodes.value(child->zubOrderNo); node && (!recheck || !PassesFilter(child))) {
            HideOrderNode(node);
            HideEmptyGroups(node);
        }
}

// Sets the flags of the groups both ways, whereas HideEmptyGroups only hides. The outer group is
// worked out again after each of its inner groups, so the last pass over it has counted them all.
// The rows' own flags have to be settled before the call.
void TOrderBookFlyTreeView::UpdateGroupVisibility() {
    for (TOrderBookNode* g : std::as_const(FGroupNodes2)) {
        TOrderBookNode* parent = g->Parent;
        g->Hidden = !g->HasVisibleChild();
        if (parent && parent != m_root.get())
            parent->Hidden = !parent->HasVisibleChild();
    }
    OrderGrid->NodesChanged();
}

// ---- grid set-up ----------------------------------------------------------------------

void TOrderBookFlyTreeView::InitOrderGrid() {
    // From here on SetColNames builds the grid's columns and ArrangeColumns moves them; before it
    // they change only the lists of keys.
    FGridReady = true;
    OrderGrid->SetFixedRows(1);
    OrderGrid->SetStructureCol(0);
    OrderGrid->SetHTMLDrawing(true);
    OrderGrid->SetToolTips(true);
    OrderGrid->SetWordWrap(false);
    OrderGrid->SetIndent(10);
    OrderGrid->SetMultiSelect(true);
    OrderGrid->SetLineColors(rt::TColor(0x008000), rt::TColor(0x008000));
    QFont font = OrderGrid->font();
    font.setPointSize(11);
    OrderGrid->setFont(font);
    OrderGrid->SetDefaultRowHeight(QFontMetrics(font).height() + 4);
    OrderGrid->SetTitleRowHeight(QFontMetrics(font).height() + 4);
    OrderGrid->OnSelectionChange = [this] { OrderGridSelectionChanged(); };
    OrderGrid->OnTitleClick = [this](int column) { OrderGridTitleClick(column); };
    OrderGrid->OnMouseDown = [this](Qt::MouseButton button, Qt::KeyboardModifiers mods, QPoint pos) {
        OrderGridMouseDown(button, mods, pos);
        if (button != Qt::RightButton)
            return;
        // The menu items are brought up to date after the press has been handled and before the
        // menu opens, so that they fit the rows selected by then.
        UpdateBulkCancelItem();
        UpdatePopupMenu();
        PopupMenu1->popup(OrderGrid->mapToGlobal(pos));
    };
    // Titles may be dragged to other places, their right edges to other widths; the cells
    // keep their fields.
    OrderGrid->SetColMoving(true);
    OrderGrid->SetColSizing(true);
    OrderGrid->OnColumnMoved = [this](int from, int to) { OrderGridColumnMoved(from, to); };
    OrderGrid->OnClick = [this] { OrderGridClick(OrderGrid); };
    initGridInteraction();
    if (FColumnIds.isEmpty())
        SetColNames(GetDefaultColumns());
    BuildColumns();
    // The rows are handed over last, when the columns they are drawn with are there. The grid
    // keeps pointers into them from now on.
    OrderGrid->SetRootNode(m_root.get());
}

// Cells stay in the order of FColumnIds, while FColumnOrder holds the order on the screen. With
// the ids A, B, C shown as C, A, B, screen column 0 is cell 2. Moving a column therefore rewrites
// no row.
int TOrderBookFlyTreeView::CellIndexOfColumn(int column) const {
    return FColumnIds.indexOf(FColumnOrder.value(column));
}

// The sort stays on its column wherever that column went.
void TOrderBookFlyTreeView::followSortColumn(const QStringList& before) {
    // The index counts screen places, so it is found again through the key: a sort on place 2 of
    // A, B, C becomes place 0 once C has moved to the front. A negative index means that no column
    // is sorted.
    if (FSortColumnIndex >= 0)
        FSortColumnIndex = FColumnOrder.indexOf(before.value(FSortColumnIndex));
}

void TOrderBookFlyTreeView::OrderGridColumnMoved(int from, int to) {
    if (from < 0 || to < 0 || from >= FColumnOrder.size() || to >= FColumnOrder.size())
        return;
    const QStringList before = FColumnOrder;
    OrderGrid->BeginUpdate();
    FColumnOrder.move(from, to);
    followSortColumn(before);
    OrderGrid->viewport()->update();
    OrderGrid->EndUpdate();
}

// Brings the named columns to the front by swaps, one place after the other, and has the grid make
// the same swaps. From A, B, C the names C, A first give C, B, A and then C, A, B. A name the view
// does not have is passed over, and the place it would have taken keeps its column.
void TOrderBookFlyTreeView::ArrangeColumns(const QStringList& names) {
    const QStringList before = FColumnOrder;
    for (int i = 0; i < names.size() && i < FColumnOrder.size(); ++i) {
        const int j = FColumnOrder.indexOf(names[i]);
        if (j < 0 || j == i)
            continue;
        FColumnOrder.swapItemsAt(i, j);
        if (FGridReady)
            OrderGrid->ExchangeColumns(i, j);
    }
    followSortColumn(before);
}

void TOrderBookFlyTreeView::OrderGridClick(QObject* sender) {
    if (OnGridClick)
        OnGridClick(sender);
}

void TOrderBookFlyTreeView::SetColNames(const QStringList& names) {
    QStringList ids = names;
    // ORDER_NO is taken out and put in front whatever the caller asked for, because cell 0 is the
    // tree's cell: NodeText and FillRow treat column 0 as the one that names the row. The order on
    // the screen starts afresh with the new keys.
    ids.removeAll(QStringLiteral("ORDER_NO"));
    ids.prepend(QStringLiteral("ORDER_NO"));
    FColumnIds = ids;
    FColumnOrder = ids;
    if (FGridReady)
        BuildColumns();
}

void TOrderBookFlyTreeView::BuildColumns() {
    static const QStringList right = {"QTY",       "PRICE",          "FILL_QTY", "FILL_PRICE",
                                      "REMAIN_QTY", "QUEU_QTY",      "APPROVED_LIMIT",
                                      "HOLD_FUND", "DR",             "CR",       "AMOUNT",
                                      "BOARD_LOT", "AVAILABLE_QTY",  "DONE_PERCENT", "ORIGPRICE"};
    QVector<rt::TTreeGridColumn> columns;
    const QFontMetrics metrics(OrderGrid->font());
    // At least 1, since pointSize() is -1 for a font sized in pixels and the widths below are
    // multiplied by this value.
    const int unit = std::max(1, OrderGrid->font().pointSize());
    // In the order shown; each column shows its field of the rows' cells.
    for (const QString& id : std::as_const(FColumnOrder)) {
        rt::TTreeGridColumn column;
        column.Key = id;
        column.Field = int(FColumnIds.indexOf(id));
        column.Caption = GetColumnCaption(id);
        column.Alignment = right.contains(id) ? rt::taRightJustify : rt::taLeftJustify;
        QFont title(FHeaderFontChange ? QStringLiteral("Courier") : QStringLiteral("Lucida Console"));
        // A grid font of 11 points gives ceil(9.17) = 10 points for the titles.
        title.setPointSize(int(std::ceil(unit * 0.8333333333333333)));
        column.TitleFont = ownTitleFont(title);
        // Never narrower than the caption: a title must not be cut.
        int width = GetDefaultWidth(id) * unit;
        width = std::max(width, QFontMetrics(title).horizontalAdvance(column.Caption) + 8);
        // Leaves room for the longer of the two row prefixes with nine digits after it, and 30
        // pixels over, since the tree is drawn in this column.
        if (id == QLatin1String("ORDER_NO"))
            width = std::max(width, metrics.horizontalAdvance(kTrade + QStringLiteral("000000000")) + 30);
        column.Width = width;
        if (const QString caption = actionCaption(id); !caption.isEmpty()) {
            column.Handler = std::make_shared<TOrderBookActionCell>(caption);
            column.Width = std::max(column.Width, metrics.horizontalAdvance(caption) + 12);
        } else if (isTickColumn(id)) {
            // The handlers are made new with the columns, so a tick colour given earlier is lost
            // with them. The colouring at the end of the method sets it again.
            column.Handler = std::make_shared<TOrderBookTickCell>();
        }
        columns.append(column);
    }
    OrderGrid->SetColumns(columns);
    // The tree is drawn in ORDER_NO's column, wherever that stands.
    OrderGrid->SetStructureCol(std::max(0, int(FColumnOrder.indexOf(QStringLiteral("ORDER_NO")))));
    // New columns take the scheme's title colours (the action and tick columns theirs).
    if (m_schemeApplied)
        paintColumnTitles();
    else
        ColourActionColumns();
}

// Widens a column whose texts do not fit; the first rows tell, so a large book costs no
// more than a small one.
void TOrderBookFlyTreeView::fitColumns() {
    const QFontMetrics metrics(OrderGrid->font());
    // The widths are kept by field, in the order of the cells. The loop at the end asks FieldOf
    // for the field behind each screen column, so moved columns get the width of their own texts.
    QVector<int> widths(FColumnIds.size(), 0);
    int seen = 0;
    std::function<void(TOrderBookNode*, int)> measure = [&](TOrderBookNode* node, int level) {
        for (const auto& child : node->Children) {
            // The count is shared by the whole recursion, so the limit is 500 rows in all and not
            // 500 for each parent.
            if (++seen > 500)
                return;
            for (int i = 0; i < widths.size(); ++i) {
                QString text = child->NodeText(i);
                if (text == kButtonDisabled)
                    continue;  // drawn as a greyed button, not as text
                // The tag is markup and takes no room: of "<Color=clRed>12" only the 12 is
                // measured.
                if (text.startsWith(QLatin1String("<Color="), Qt::CaseInsensitive))
                    text = text.mid(text.indexOf(QLatin1Char('>')) + 1);
                int w = metrics.horizontalAdvance(text) + 8;
                // Cell 0 also carries the tree. With an indent of 10, a top row needs 2 * 10 + 16
                // = 36 pixels besides its text, and each level below it 10 more.
                if (i == 0)
                    w += (level + 2) * OrderGrid->Indent() + 16;
                widths[i] = std::max(widths[i], w);
            }
            measure(child.get(), level + 1);
        }
    };
    measure(m_root.get(), 0);
    for (int col = 0; col < OrderGrid->ColCount(); ++col)
        if (const int w = widths.value(OrderGrid->FieldOf(col)); w > OrderGrid->GetColWidths(col))
            OrderGrid->SetColWidths(col, w);
}

bool TOrderBookFlyTreeView::PrintScreens(const QString& fileName) {
    QStringList lines;
    // The ending decides the format, in either case of letters, and a name with another ending
    // gets plain text. Both exports only collect lines, which are then written as UTF-8 with CR LF
    // between them.
    if (fileName.endsWith(QLatin1String(".HTM"), Qt::CaseInsensitive) ||
        fileName.endsWith(QLatin1String(".HTML"), Qt::CaseInsensitive))
        ExportFlyTreeToHtml(*OrderGrid, lines, 0, true, true, false, 0);
    else
        ExportFlyTreeToText(*OrderGrid, lines, QString(), false);
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        zubLogMsg(QStringLiteral("Order book not saved to %1: %2").arg(fileName, file.errorString()),
                  zubLogError);
        return false;
    }
    file.write(lines.join(QStringLiteral("\r\n")).toUtf8());
    return true;
}

// Makes the empty grid with its columns and reads no order. FLoaded is set all the same, so that a
// later DisplayAll clears the rows and does not set the grid up a second time.
void TOrderBookFlyTreeView::EnsureLoaded() {
    if (!FGridReady) {
        InitOrderGrid();
        FLoaded = true;
    }
}

// ---- rows -----------------------------------------------------------------------------

bool TOrderBookFlyTreeView::IsExchangeInView(TzubOrder* order) const {
    // Bit 22 of flags3 keeps an order out whatever its exchange is. An empty FViewExchanges means
    // no restriction, not an empty view.
    if (order->flags3 & 0x400000)
        return false;
    return FViewExchanges.isEmpty() || FViewExchanges.contains(order->exchange);
}

// A search for an order number is the one field filter that may bring in a child or a parent which
// its relative's verdict alone would keep out. The field chosen with an empty value does not count
// as a search.
bool TOrderBookFlyTreeView::orderNumberFilter() const {
    return FFilter->FField == QLatin1String("ROrder_No") && !FFilter->FValue.isEmpty();
}

// The listed status does not override the filter: the child has to pass that as well. The display
// status is compared as text, so a child in status 9 needs the entry "9" in the setting.
bool TOrderBookFlyTreeView::listedByStatus(TzubOrder* child) {
    return !FShowChildByStatus.isEmpty() && FFilter->Matches(child) &&
           FShowChildByStatus.contains(QString::number(child->GetDisplayStatusNumber(FCompletedWhenFilled)));
}

// In order-request mode a trader-only user sees the work orders of his own or of a group
// that lists him, and no others.
bool TOrderBookFlyTreeView::dealerAdmits(TzubOrder* order) {
    if (!FOrderRequestMode)
        return true;
    TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    if (!session || !session->CheckEntitlement(QStringLiteral("Trader")) ||
        session->CheckEntitlement(QStringLiteral("Sales")))
        return true;
    const QString dealer = order ? GetDealer(order) : QString();
    const TUserProfile* profile = TUserProfile::GetInstance();
    const QString user = profile ? profile->UserID : QString();
    // A dealer in square brackets names a group, and the length test keeps a bare "[]" from being
    // taken for one. A user outside that group still goes on to the comparison by name.
    if (dealer.size() > 2 && dealer.startsWith(QLatin1Char('[')) && dealer.endsWith(QLatin1Char(']')))
        if (TZUBReqOrderBaseList* requests = TZUBReqOrderBaseList::GetInstance(); requests && requests->IsUserInGroup(dealer))
            return true;
    // Without a known user nothing is admitted here; otherwise an order without a dealer would
    // match the empty user name.
    return !user.isEmpty() && dealer == user;
}

bool TOrderBookFlyTreeView::IsOrderVisible(TzubOrder* order) {
    // Works on the orders and the order list and asks no row, so it can be called for an order
    // that has none yet. The exchange and the view's account come first and hold for every order,
    // whatever the filter says.
    if (!IsExchangeInView(order) || !MatchesViewAccount(order->account))
        return false;
    const bool passes = FFilter->Matches(order);
    if (isChildOrder(order)) {
        TzubOrder* parent = parentOf(order);
        // Bit 5 of the parent's flag word 491 keeps its children out of the book.
        if (parent && (parent->flags3 & 0x20))
            return false;
        if (!dealerAdmits(parent))
            return false;
        // From here on a child is either judged by itself or, with FShowChildByParent, by its
        // parent. The second way needs the parent, so a child whose parent the list does not know
        // is logged and left out.
        if (!FShowChildByParent)
            return passes;
        if (!parent) {
            zubLogMsg(QStringLiteral("Order %1 : not find its parent order and not show this order!")
                          .arg(order->basketId()),
                      zubLogInfo);
            return false;
        }
        return FFilter->Matches(parent) || (orderNumberFilter() && passes) || IsChildShownByStatus(order);
    }
    if (isParentWorkOrder(order)) {
        if ((order->flags3 & 0x20) || !dealerAdmits(order))
            return false;
        if (passes)
            return true;
        // A parent that fails the filter stays for a child that passes it (with
        // ShowChildByParent only for an order-number filter or a listed status).
        for (TzubOrder* child : childWorkOrders(order)) {
            // A child on an exchange outside this view gets no row here, so it must not keep its
            // parent in view either.
            if (!IsExchangeInView(child))
                continue;
            if (FShowChildByParent ? (orderNumberFilter() && FFilter->Matches(child)) || listedByStatus(child)
                                   : FFilter->Matches(child))
                return true;
        }
        return false;
    }
    return passes;
}

bool TOrderBookFlyTreeView::IsChildShownByStatus(TzubOrder* order) {
    if (FShowChildByStatus.isEmpty() || !order)
        return false;
    if (isChildOrder(order))
        return listedByStatus(order);
    if (!isParentWorkOrder(order))
        return false;
    // For a parent the rows below it are asked, not the list of its orders; one that has no row
    // yet gives false.
    TOrderBookNode* node = FOrderNodes.value(order->zubOrderNo);
    if (!node)
        return false;
    // Child order rows come first under their parent; the first other row ends them.
    for (const auto& child : node->Children) {
        TzubOrder* c = child->Order();
        if (!c)
            break;
        if (listedByStatus(c))
            return true;
    }
    return false;
}

// However many changes come in, one grid update is opened and m_updateOpen notes that its
// EndUpdate is still due. RefreshTick pays it, or eventFilter when the mouse reaches the grid
// first. Calling BeginUpdate without the flag would leave the grid frozen, as nobody would end the
// extra one.
void TOrderBookFlyTreeView::openUpdate() {
    if (!m_updateOpen) {
        OrderGrid->BeginUpdate();
        m_updateOpen = true;
    }
}

// Asks the order list and not the rows, so a parent without a row is found too. The list last
// displayed goes before the common one, and without either the answer is nullptr.
TzubOrder* TOrderBookFlyTreeView::parentOf(TzubOrder* child) const {
    TZUBOrderBaseList* list = m_list ? m_list : TZUBOrderBaseList::GetInstance();
    return list ? list->getOrderByOrderNum(child->basketId()) : nullptr;
}

void TOrderBookFlyTreeView::EnsureGroupNodes(TzubOrder* order) {
    const QString v1 = FFormatter.FormatRecordField(order, FGroupProperty1);
    const QString v2 = FFormatter.FormatRecordField(order, FGroupProperty2);
    TOrderBookNode* first = FGroupNodes1.value(v1);
    if (!first) {
        first = m_root->AddChild(std::make_unique<TOrderBookNode>(
                                     TOrderBookNode::nkGroup1, GetGroupCaption(order, FGroupProperty1), nullptr),
                                 true);
        FGroupNodes1.insert(v1, first);
    }
    // The inner key is made of both values, the inner one first, because the same inner value can
    // occur below several outer groups: A1 below X and below Y gives "A1,X" and "A1,Y".
    // AccountInfoLoaded reads the part before the comma, so the order must stay.
    const QString key2 = v2 + QLatin1Char(',') + v1;
    if (!FGroupNodes2.contains(key2)) {
        TOrderBookNode* second = first->AddChild(
            std::make_unique<TOrderBookNode>(TOrderBookNode::nkGroup2,
                                             GetGroupCaption(order, FGroupProperty2), nullptr),
            true);
        FGroupNodes2.insert(key2, second);
    }
}

// Only looks the group up. A caller has to run EnsureGroupNodes first, because addOrderRow takes a
// nullptr parent to mean the root and would put the order beside the groups. Both format the
// values the same way, which keeps the keys equal.
TOrderBookNode* TOrderBookFlyTreeView::FindGroupNode(TzubOrder* order) const {
    const QString v1 = FFormatter.FormatRecordField(order, FGroupProperty1);
    if (!FGroupNodes1.contains(v1))
        return nullptr;
    const QString v2 = FFormatter.FormatRecordField(order, FGroupProperty2);
    return FGroupNodes2.value(v2 + QLatin1Char(',') + v1);
}

TOrderBookNode* TOrderBookFlyTreeView::addOrderRow(TzubOrder* order, TOrderBookNode* parent) {
    auto node = std::make_unique<TOrderBookNode>(TOrderBookNode::nkOrder, order->zubOrderNo, nullptr);
    node->Record = order;
    TOrderBookNode* into = parent ? parent : m_root.get();
    // A new row goes to the front of its parent unless the user's setting appends rows. During a
    // load it is appended in either case and only noted for the front; placeCollectedRows then
    // moves all noted rows at once, where single inserts would shift the whole list for each
    // order.
    TOrderBookNode* added = into->AddChild(std::move(node), FAppendNewRows || m_collectingRows);
    if (m_collectingRows && !FAppendNewRows) {
        m_frontRows.insert(added);
        m_frontParents.insert(into);
    }
    FOrderNodes.insert(order->zubOrderNo, added);
    return added;
}

void TOrderBookFlyTreeView::placeCollectedRows() {
    // The rows meant for the front, in the order they came, go first the other way round:
    // the rows each parent would have had had every one been put in front as it came.
    for (TOrderBookNode* parent : std::as_const(m_frontParents)) {
        auto& rows = parent->Children;
        // With X and Y there before and A, B, C collected after them, the partition gives A, B, C,
        // X, Y and the reversal C, B, A, X, Y, just as if each had been put in front as it came.
        // It has to be the stable partition, since the reversal builds on the order of arrival.
        auto front = std::stable_partition(rows.begin(), rows.end(), [this](const std::unique_ptr<TOrderBookNode>& n) {
            return m_frontRows.contains(n.get());
        });
        std::reverse(rows.begin(), front);
    }
    // With both sets empty another call finds nothing to move. DisplayAll makes a second one after
    // its try block, in case an exception skipped the first.
    m_frontRows.clear();
    m_frontParents.clear();
    m_collectingRows = false;
}

// Makes the rows that are missing and fills those that are there, matched by their keys, so it can
// run again for the same exchange order without doubling a row. Given no row for the order it
// looks for one, and without one it does nothing.
void TOrderBookFlyTreeView::AddExchangeOrderRows(TexchOrder* exch, TOrderBookNode* orderNode) {
    if (!orderNode)
        orderNode = FOrderNodes.value(exch->zubOrderNo);
    if (!orderNode)
        return;
    const QString exchKey = ExchangeNodeKey(exch);
    TOrderBookNode* node = FExchangeNodes.value(exchKey);
    if (!node) {
        auto made = std::make_unique<TOrderBookNode>(TOrderBookNode::nkExch, kExch + exch->orderNo, nullptr);
        made->Record = exch;
        node = orderNode->AddChild(std::move(made), true);
        FExchangeNodes.insert(exchKey, node);
    }
    // Set for a row found in the map too, because the record may be a new object under a number
    // already known. The old pointer must not stay in use.
    node->Record = exch;
    FillRow(exch, node);
    if (TElHashList* trades = exch->tradeList())
        for (int i = 0; i < trades->Count(); ++i) {
            auto* trade = static_cast<TzubTrade*>(trades->GetByIndex(i));
            const QString tradeKey = TradeNodeKey(trade);
            TOrderBookNode* t = FTradeNodes.value(tradeKey);
            if (!t) {
                auto made = std::make_unique<TOrderBookNode>(TOrderBookNode::nkTrade,
                                                             kTrade + trade->tradeNo, nullptr);
                t = node->AddChild(std::move(made), true);
                FTradeNodes.insert(tradeKey, t);
            }
            t->Trade = trade;
            FillRow(trade, t);
        }
}

void TOrderBookFlyTreeView::sortChildren(TOrderBookNode* node) {
    // Child work orders by the book's rule for them, exchange orders by price for the
    // orders that ask for it, else by time. Rows of different kinds go by kind (child orders
    // first), which keeps the ordering one the sort can rely on.
    TzubOrder* order = node->Order();
    if (!order)
        return;
    const bool byPrice = hasPriceSortedChildren(order);
    // The sort is stable, so rows the comparison calls equal keep the order in which they stood.
    // That holds for trade rows and for exchange rows without a record.
    std::stable_sort(node->Children.begin(), node->Children.end(),
                     [&](const std::unique_ptr<TOrderBookNode>& a, const std::unique_ptr<TOrderBookNode>& b) {
                         if (a->NodeKind != b->NodeKind)
                             return a->NodeKind < b->NodeKind;
                         if (a->NodeKind == TOrderBookNode::nkOrder)
                             return CompareChildOrders(a.get(), b.get()) < 0;
                         if (a->NodeKind != TOrderBookNode::nkExch)
                             return false;
                         return (byPrice ? CompareExchangeOrdersByPrice(a.get(), b.get())
                                         : CompareExchangeOrdersByTime(a.get(), b.get())) < 0;
                     });
}

void TOrderBookFlyTreeView::sortTradeRows(TOrderBookNode* exchNode) {
    std::stable_sort(exchNode->Children.begin(), exchNode->Children.end(),
                     [&](const std::unique_ptr<TOrderBookNode>& a, const std::unique_ptr<TOrderBookNode>& b) {
                         return CompareTradesByTime(a.get(), b.get()) < 0;
                     });
}

int TOrderBookFlyTreeView::CompareExchangeOrdersByTime(TOrderBookNode* a, TOrderBookNode* b) const {
    if (a->NodeKind != TOrderBookNode::nkExch || b->NodeKind != TOrderBookNode::nkExch || !a->Record || !b->Record)
        return 0;
    // The time (33) decides, and attribute 7 settles only rows with the same time.
    // CompareExchangeOrdersByPrice uses the time in turn to settle equal prices.
    if (const int r = m_compare->CompareByAttribute(a->Record, b->Record, 33))
        return r;
    return m_compare->CompareByAttribute(a->Record, b->Record, 7);
}

int TOrderBookFlyTreeView::CompareExchangeOrdersByPrice(TOrderBookNode* a, TOrderBookNode* b) const {
    if (a->NodeKind != TOrderBookNode::nkExch || b->NodeKind != TOrderBookNode::nkExch || !a->Record || !b->Record)
        return 0;
    if (const int r = m_compare->CompareRecords(a->Record, b->Record, QStringLiteral("RPrice")))
        return r;
    return m_compare->CompareByAttribute(a->Record, b->Record, 33);
}

int TOrderBookFlyTreeView::CompareTradesByTime(TOrderBookNode* a, TOrderBookNode* b) const {
    if (!a->Trade || !b->Trade)
        return 0;
    return m_compare->CompareTrades(a->Trade, b->Trade, QStringLiteral("RExe_Time"));
}

int TOrderBookFlyTreeView::CompareChildOrders(TOrderBookNode* a, TOrderBookNode* b) {
    TzubOrder* oa = a->Order();
    TzubOrder* ob = b->Order();
    if (!oa || !ob)
        return 0;
    int r = 0;
    if (FChildrenByPrice) {
        r = m_compare->CompareOrders(oa, ob, QStringLiteral("RPrice"));
    } else if (FSortColumn == QLatin1String("RDebit") || FSortColumn == QLatin1String("RCredit")) {
        // Debit and credit are not in the orders themselves but come from the statistics.
        // Differences of up to a millionth count as equal, so that rounding does not decide the
        // order and the time does.
        const double d = GetStatValue(oa, FSortColumn) - GetStatValue(ob, FSortColumn);
        r = d > 1e-6 ? 1 : d < -1e-6 ? -1 : 0;
    } else {
        r = m_compare->CompareOrders(oa, ob, FSortColumn);
    }
    // Equal keys: by order time (501), then the other way round by the order's time (33);
    // for two buys sorted by price and side, whose whole result turns below, the same way.
    const bool buysBySide = FChildrenByPrice && FBuyChildrenDescending && oa->side == 0 && ob->side == 0;
    if (!r)
        r = m_compare->CompareByAttribute(oa, ob, 501);
    if (!r)
        r = buysBySide ? m_compare->CompareByAttribute(oa, ob, 33) : -m_compare->CompareByAttribute(oa, ob, 33);
    // Sorted by price and side, a buy's children run from the best (highest) bid down and
    // a sell's from the best offer up; otherwise they follow the book's direction.
    if (FChildrenByPrice && FBuyChildrenDescending)
        return buysBySide ? -r : r;
    const bool ascending = FSortKind == 2 ? FMultiSortAscending : FSortAscending;
    return ascending ? r : -r;
}

void TOrderBookFlyTreeView::SortChildRows() {
    // The map holds the rows of child orders as well, so each order's children are reached without
    // a recursion. Trades hang one level lower, below the exchange orders, and are sorted from
    // there.
    for (TOrderBookNode* node : std::as_const(FOrderNodes)) {
        sortChildren(node);
        for (auto& child : node->Children)
            if (child->NodeKind == TOrderBookNode::nkExch)
                sortTradeRows(child.get());
    }
}

void TOrderBookFlyTreeView::DisplayAll(TZUBOrderBaseList* orderList) {
    if (FInactiveOnly) {
        DisplayInactive(orderList);
        return;
    }
    // Kept for the reload in RefreshView and for parentOf, which both go back to the list last
    // shown.
    m_list = orderList;
    if (FLoaded)
        ClearRows();
    else
        InitOrderGrid();
    OrderGrid->BeginUpdate();
    QString current;
    try {
        const int count = orderList ? orderList->getOrderCount() : 0;
        // Parents and children are taken even when they are not visible now. Their rows are made
        // and then hidden, so that a child which passes the filter finds its parent's row to hang
        // below.
        QList<TzubOrder*> viewOrders;
        for (int i = 0; i < count; ++i)
            if (TzubOrder* o = orderList->getOrderByIndex(i))
                if (FDrawAllNodes || IsOrderVisible(o) || isParentWorkOrder(o) || isChildOrder(o))
                    viewOrders.append(o);
        auto load = [&](TzubOrder* order) {
            current = order->zubOrderNo;
            TOrderBookNode* parent = nullptr;
            if (isChildOrder(order)) {
                // A child can only be placed below a row that exists. One that comes ahead of its
                // parent is put aside and tried again after the main loop; FOrphanOrder keeps the
                // order in which such children came, which the hash does not.
                parent = FOrderNodes.value(order->basketId());
                if (!parent) {
                    if (!FOrphanChildren.contains(order->zubOrderNo))
                        FOrphanOrder.append(order->zubOrderNo);
                    FOrphanChildren.insert(order->zubOrderNo, order);
                    return;
                }
            } else if (FTreeView) {
                EnsureGroupNodes(order);
                parent = FindGroupNode(order);
            }
            TOrderBookNode* node = FOrderNodes.value(order->zubOrderNo);
            if (!node)
                node = addOrderRow(order, parent);
            FillRow(order, node);
            if (FDrawAllNodes)
                node->Hidden = !IsOrderVisible(order);
            else
                node->Hidden = !IsOrderVisible(order);
            if (TElHashList* exchs = order->exchOrderList())
                for (int i = 0; i < exchs->Count(); ++i)
                    AddExchangeOrderRows(static_cast<TexchOrder*>(exchs->GetByIndex(i)), node);
            sortChildren(node);
        };
        m_collectingRows = true;
        for (TzubOrder* order : viewOrders)
            if (IsExchangeInView(order))
                load(order);
        // Children that came before their parents; a child whose parent has no row yet
        // waits for the parent's next change.
        const QStringList orphans = FOrphanOrder;
        QHash<QString, TzubOrder*> waiting = FOrphanChildren;
        FOrphanChildren.clear();
        FOrphanOrder.clear();
        for (const QString& no : orphans)
            if (TzubOrder* o = waiting.value(no); o && FOrderNodes.contains(o->basketId()))
                load(o);
        // The noted rows go to the front before the children of the parents are sorted. Done
        // afterwards it would tear the sorted order apart again.
        placeCollectedRows();
        // Children that came before or after their parents take their parent's order.
        for (TOrderBookNode* node : std::as_const(FOrderNodes))
            if (TzubOrder* o = node->Order(); o && isParentWorkOrder(o))
                sortChildren(node);
        // A parent work order that shows none of its children and does not pass the filter
        // itself has no business in the view.
        for (TOrderBookNode* node : FOrderNodes)
            if (TzubOrder* o = node->Order(); o && !FDrawAllNodes && node->Hidden == false &&
                                              !IsOrderVisible(o) && !node->HasVisibleChild())
                node->Hidden = true;
        // Comes after the loop above, since a row hidden there may have been the last one shown in
        // its group.
        HideEmptyGroups(nullptr);
        ShowParentOrderLevel();
    } catch (const rt::Exception& error) {
        // current was set at the start of the last order's load, so the message tells at which
        // order the load broke off.
        zubLogMsg(QStringLiteral("DisplayAll failed at order %1: %2").arg(current, error.what()),
                  zubLogError);
    } catch (const std::exception& error) {
        zubLogMsg(QStringLiteral("DisplayAll failed at order %1: %2").arg(current, error.what()),
                  zubLogError);
    }
    // Whatever happened above, the grid leaves update mode and the view counts as loaded:
    // a half-built view would otherwise stay frozen.
    placeCollectedRows();
    FLoaded = true;
    fitColumns();
    OrderGrid->NodesChanged();
    OrderGrid->EndUpdate();
    ++m_repaints;
    emit RowsChanged();
}

void TOrderBookFlyTreeView::DisplayInactive(TZUBOrderBaseList* orderList) {
    const bool saved = FInactiveOnly;
    FInactiveOnly = false;
    // Loading the inactive orders is the full load restricted to them.
    QList<TzubOrder*> taken;
    m_list = orderList;
    if (FLoaded)
        ClearRows();
    else
        InitOrderGrid();
    OrderGrid->BeginUpdate();
    const int count = orderList ? orderList->getOrderCount() : 0;
    m_collectingRows = true;
    for (int i = 0; i < count; ++i) {
        TzubOrder* o = orderList->getOrderByIndex(i);
        // An order is taken for status 5 or for bit 6 (64) of its instruction. The filter bar has
        // no say in this load; only the exchanges of the view do.
        if (!o || !(o->status == 5 || (o->instruction & 64)) || !IsExchangeInView(o))
            continue;
        // Child orders are listed like the others, below their group or the root, because their
        // parent need not be among the orders taken here.
        TOrderBookNode* parent = nullptr;
        if (FTreeView) {
            EnsureGroupNodes(o);
            parent = FindGroupNode(o);
        }
        TOrderBookNode* node = FOrderNodes.value(o->zubOrderNo);
        if (!node)
            node = addOrderRow(o, parent);
        FillRow(o, node);
        if (TElHashList* exchs = o->exchOrderList())
            for (int j = 0; j < exchs->Count(); ++j)
                AddExchangeOrderRows(static_cast<TexchOrder*>(exchs->GetByIndex(j)), node);
    }
    placeCollectedRows();
    HideEmptyGroups(nullptr);
    ShowParentOrderLevel();
    FLoaded = true;
    OrderGrid->NodesChanged();
    OrderGrid->EndUpdate();
    FInactiveOnly = saved;
}

void TOrderBookFlyTreeView::ClearRows() {
    // With FDrawAllNodes the rows outlive a reload: DisplayAll then fills the rows it finds again
    // and adds only those that are missing.
    if (FDrawAllNodes && FLoaded)
        return;
    OrderGrid->BeginUpdate();
    // The selection, FFocusNode and the five maps all point at rows and are emptied before the
    // rows are destroyed below. A pointer kept back would be used by the next refresh or change.
    OrderGrid->ClearSelection();
    FFocusNode = nullptr;
    FOrderNodes.clear();
    FExchangeNodes.clear();
    FTradeNodes.clear();
    FGroupNodes1.clear();
    FGroupNodes2.clear();
    m_root->Children.clear();
    OrderGrid->NodesChanged();
    OrderGrid->EndUpdate();
}

TOrderBookNode* TOrderBookFlyTreeView::FindExchangeNode(const QString& exchNo) const {
    return FExchangeNodes.value(kExch + exchNo);
}

QString TOrderBookFlyTreeView::ExchangeNodeKey(const TexchOrder* exchOrder) const {
    return kExch + exchOrder->orderNo;
}

QString TOrderBookFlyTreeView::TradeNodeKey(const TzubTrade* trade) const {
    return kTrade + trade->tradeNo;
}

TOrderBookNode* TOrderBookFlyTreeView::FindTradeNode(const QString& tradeNo) const {
    return FTradeNodes.value(kTrade + tradeNo);
}

void TOrderBookFlyTreeView::ShowNodeAndAncestors(TOrderBookNode* node) {
    // Four steps lead from a child order over its parent and the inner group to the outer group,
    // the longest way up from an order row. The root itself is not touched, and a null node ends
    // the loop at once.
    for (int i = 0; node && node != m_root.get() && i < 4; ++i, node = node->Parent)
        node->Hidden = false;
}

void TOrderBookFlyTreeView::ShowOrder(const QString& orderNo) {
    openUpdate();
    // A number without a row gives nullptr, which the helper passes over.
    ShowNodeAndAncestors(FOrderNodes.value(orderNo));
    OrderGrid->NodesChanged();
}

void TOrderBookFlyTreeView::HideOrderNode(TOrderBookNode* node) {
    // The row leaves the selection before it is hidden, so that CollectSelection does not hand out
    // an order the user can no longer see.
    MoveSelectionOff(node);
    node->Hidden = true;
    TOrderBookNode* parent = node->Parent;
    if (TzubOrder* p = parent ? parent->Order() : nullptr; p && isParentWorkOrder(p) && !FFilter->Matches(p)) {
        parent->Hidden = true;
        zubLogMsg(QStringLiteral("Hiding ") + parent->Caption, zubLogInfo);
    }
    if (TzubOrder* o = node->Order(); o && isParentWorkOrder(o))
        RefilterChildren(o, false);
}

void TOrderBookFlyTreeView::HideEmptyGroups(TOrderBookNode* node) {
    if (!node) {
        // The inner groups come first, because an outer group counts as empty only once its inner
        // groups are hidden. The other way round an outer group with nothing left below it would
        // stay until the next call.
        for (auto* list : {&FGroupNodes2, &FGroupNodes1})
            for (TOrderBookNode* g : *list)
                if (!g->Hidden && !g->HasVisibleChild()) {
                    g->Hidden = true;
                    zubLogMsg(QStringLiteral("Hiding ") + g->Caption, zubLogInfo);
                }
        return;
    }
    // For a child order the way up starts above its parent's row. It goes on while each group
    // turns out to be empty and ends at the first that still shows something, since the groups
    // above that one are not empty either.
    TOrderBookNode* group = node->Parent;
    if (group && group->Order() && group->Parent)
        group = group->Parent;
    while (group && group != m_root.get() &&
           (group->NodeKind == TOrderBookNode::nkGroup1 || group->NodeKind == TOrderBookNode::nkGroup2)) {
        if (group->Hidden || group->HasVisibleChild())
            break;
        MoveSelectionOff(group);
        group->Hidden = true;
        zubLogMsg(QStringLiteral("Hiding ") + group->Caption, zubLogInfo);
        group = group->Parent;
    }
}

void TOrderBookFlyTreeView::UpdateOrder(TzubOrder* order) {
    TOrderBookNode* node = FOrderNodes.value(order->zubOrderNo);
    if (node) {
        // For a row that is there, filling the cells is enough; it keeps its place in the tree. It
        // is shown again as well, so callers must only come here for an order that is to be seen
        // or settle Hidden afterwards.
        FillRow(order, node);
        ShowNodeAndAncestors(node);
        return;
    }
    TOrderBookNode* parent = nullptr;
    if (isChildOrder(order)) {
        // A child whose parent has no row gets none either. ApplyOrderChange therefore places the
        // parent before it calls this method for the child.
        parent = FOrderNodes.value(order->basketId());
        if (!parent)
            return;
    } else if (FTreeView) {
        EnsureGroupNodes(order);
        parent = FindGroupNode(order);
    }
    node = addOrderRow(order, parent);
    FillRow(order, node);
    if (TElHashList* exchs = order->exchOrderList())
        for (int i = 0; i < exchs->Count(); ++i)
            AddExchangeOrderRows(static_cast<TexchOrder*>(exchs->GetByIndex(i)), node);
    // A new order comes in with its exchange rows folded away, like the loaded ones.
    node->Expanded = false;
    InsertSorted(node);
    ShowNodeAndAncestors(node);
    // The row is only noted here. RefreshTick selects it and scrolls to it after it has closed the
    // grid update, and of several new orders in one burst the last one is taken.
    if (ShouldFocusNewOrder(order))
        FFocusNode = node;
    OrderGrid->NodesChanged();
}

// A record the server files under another parent moves there with its own children.
void TOrderBookFlyTreeView::moveUnder(TOrderBookNode* node, TOrderBookNode* parent) {
    if (node->Parent == parent)
        return;
    // The node passes from one parent to the other through the unique_ptr and is not destroyed on
    // the way, so the pointers to it and to the rows below it in the maps stay valid.
    std::unique_ptr<TOrderBookNode> moved = node->Parent->Take(node);
    parent->AddChild(std::move(moved), true);
    OrderGrid->NodesChanged();
}

void TOrderBookFlyTreeView::UpdateExchangeOrder(TexchOrder* exch) {
    TOrderBookNode* orderNode = FOrderNodes.value(exch->zubOrderNo);
    TOrderBookNode* node = FindExchangeNode(exch->orderNo);
    // There is nothing to hang the row under. When the order itself gets a row later, UpdateOrder
    // adds its exchange orders with it.
    if (!orderNode)
        return;
    if (node) {
        moveUnder(node, orderNode);
        // The number is the same, but the record may be another object; the row has to read its
        // cells and its later repaints from the new one.
        node->Record = exch;
        FillRow(exch, node);
        return;
    }
    AddExchangeOrderRows(exch, orderNode);
    sortChildren(orderNode);
    OrderGrid->NodesChanged();
}

void TOrderBookFlyTreeView::UpdateTrade(TzubTrade* trade) {
    TOrderBookNode* exchNode = FindExchangeNode(trade->exchNo);
    TOrderBookNode* node = FindTradeNode(trade->tradeNo);
    // As with the exchange orders: AddExchangeOrderRows brings the trades in when the exchange
    // order gets its row.
    if (!exchNode)
        return;
    if (node) {
        moveUnder(node, exchNode);
        node->Trade = trade;
        FillRow(trade, node);
        return;
    }
    auto made = std::make_unique<TOrderBookNode>(TOrderBookNode::nkTrade, kTrade + trade->tradeNo, nullptr);
    made->Trade = trade;
    node = exchNode->AddChild(std::move(made), true);
    FTradeNodes.insert(node->Caption, node);
    FillRow(trade, node);
    if (FRealTimeSort)
        sortTradeRows(exchNode);
    OrderGrid->NodesChanged();
}

// Applies what park put aside, the orders first, then the exchange orders and last the trades,
// because each of them is hung below a row of the kind before it. The four collections are emptied
// at the end, so a second call finds nothing.
void TOrderBookFlyTreeView::RefreshAll() {
    OrderGrid->BeginUpdate();
    for (const auto& entry : std::as_const(FPendingOrders)) {
        TzubOrder* order = entry.second;
        if (!IsExchangeInView(order))
            continue;
        if (FDrawAllNodes || IsOrderVisible(order)) {
            // The parent may come later in the same list. The child waits until all pending orders
            // are in and is tried once more after this loop.
            if (isChildOrder(order) && !FOrderNodes.contains(order->basketId())) {
                FOrphanChildren.insert(order->zubOrderNo, order);
                continue;
            }
            UpdateOrder(order);
            // UpdateOrder shows the row it touches, so with all orders in the grid the filter has
            // to settle the flag again.
            if (TOrderBookNode* node = FOrderNodes.value(order->zubOrderNo); node && FDrawAllNodes)
                node->Hidden = !IsOrderVisible(order);
        } else if (TOrderBookNode* node = FOrderNodes.value(order->zubOrderNo); node && !node->Hidden) {
            HideOrderNode(node);
        }
    }
    for (TzubOrder* order : std::as_const(FOrphanChildren))
        UpdateOrder(order);
    for (const auto& entry : std::as_const(FPendingExchangeOrders))
        UpdateExchangeOrder(entry.second);
    for (const auto& entry : std::as_const(FPendingTrades))
        UpdateTrade(entry.second);
    HideEmptyGroups(nullptr);
    FPendingOrders.clear();
    FPendingExchangeOrders.clear();
    FPendingTrades.clear();
    FOrphanChildren.clear();
    OrderGrid->NodesChanged();
    OrderGrid->EndUpdate();
}

void TOrderBookFlyTreeView::RefreshView() {
    if (!FLoaded)
        return;
    updateAllBox();
    // Filled only where the rows stay. DisplayAll destroys them otherwise, and a pointer taken
    // before it would lead nowhere.
    QList<TOrderBookNode*> remembered;
    // With all orders in the grid a new filter only changes the Hidden flags. Otherwise the rows
    // are built again from the list, which also takes in orders that had no row under the old
    // filter.
    if (FDrawAllNodes) {
        OrderGrid->BeginUpdate();
        for (TOrderBookNode* node : std::as_const(FOrderNodes))
            if (TzubOrder* o = node->Order()) {
                node->Hidden = !IsOrderVisible(o);
                if (!node->Hidden && OrderGrid->IsNodeSelected(node))
                    remembered.append(node);
            }
        HideEmptyGroups(nullptr);
        UpdateGroupVisibility();
        OrderGrid->EndUpdate();
    } else {
        // A reload keeps the book's sort.
        const bool ascending = FSortAscending;
        DisplayAll(m_list ? m_list : TZUBOrderBaseList::GetInstance());
        if (FColumnSortedByClick || FMultiSort) {
            FSortAscending = ascending;
            ApplySort();
        }
    }
    // The rows still shown stay selected; with none the after-action rule picks.
    OrderGrid->ClearSelection();
    if (remembered.isEmpty()) {
        FocusAfterAction();
    } else {
        // SelectNode clears the selection before it sets its row, so it has to run first; the
        // remaining rows are then added one by one.
        SelectNode(remembered.first());
        for (TOrderBookNode* node : std::as_const(remembered))
            OrderGrid->SetNodeSelected(node, true);
        UpdateBulkCancelItem();
        UpdatePopupMenu();
        if (remembered.size() == 1 && OnOrderSelected)
            if (TzubOrder* order = remembered.first()->Order())
                OnOrderSelected(this, order);
    }
    RefreshTick();
}

// ---- cells ----------------------------------------------------------------------------

QString TOrderBookFlyTreeView::padSide(int side, const QString& text) const {
    // The side words are written in the user's language; the records keep them in English.
    return QString(side == 0 ? FBuyPadLength : FSellPadLength, QLatin1Char(' ')) +
           rt::moduleText(text);
}

QString TOrderBookFlyTreeView::FillPriceText(TzubOrder* order) {
    if (order->fillQty == 0)
        return QString();
    const bool byUI = !TUserConfigMgr::GetInstance()
                           .GetStrValue(QStringLiteral("CLIENT APP"), QStringLiteral("CalAvgPriceByUI"))
                           .startsWith(QLatin1Char('N'), Qt::CaseInsensitive);
    // With the setting at N an average below a millionth leaves the cell empty. Otherwise the
    // formatter's text is shown whatever that average is.
    if (!byUI && std::fabs(order->getAveragePrice()) < 1e-6)
        return QString();
    return FFormatter.FormatRecordField(order, QStringLiteral("RFill_Price"));
}

QString TOrderBookFlyTreeView::cellText(TexchOrder* record, const QString& p) {
    auto* order = dynamic_cast<TzubOrder*>(record);
    if (!order || order->unreadableFigures().isEmpty())
        return plainCellText(record, p);
    // A figure the order server sent that could not be read: the cell shows what the order
    // had (nothing for an order that never had one), never a 0, and the remark says why.
    const bool noPrice = order->ShowsNoValue(3), noQty = order->ShowsNoValue(4);
    if ((p == QLatin1String("RPrice") && noPrice) || (p == QLatin1String("RQty") && noQty) ||
        (p == QLatin1String("RAmount") && (noPrice || noQty)) ||
        (p == QLatin1String("RFill_Qty") && order->ShowsNoValue(34)) ||
        (p == QLatin1String("RPrice1") && order->ShowsNoValue(41)) ||
        (p == QLatin1String("RFill_Price") && order->ShowsNoValue(42)))
        return QString();
    const QString plain = plainCellText(record, p);
    if (p == QLatin1String("RRemark")) {
        const QString unread = rt::moduleText(QStringLiteral("Unreadable: %1"))
                                   .arg(order->UnreadableFiguresText());
        return plain.isEmpty() ? unread : unread + QLatin1Char(' ') + plain;
    }
    return plain;
}

// Catches the properties that need more than the formatter and leaves the rest to
// FormatRecordField. For an exchange order the cast gives nullptr, so the first block is skipped
// and the same property may come out differently on the two kinds of row.
QString TOrderBookFlyTreeView::plainCellText(TexchOrder* record, const QString& p) {
    auto* order = dynamic_cast<TzubOrder*>(record);
    if (order) {
        if (p == QLatin1String("RUser_Name") && TKx2ApplicationProfile::GetInstance().Mode != 1) {
            TUserProfileList* users = TUserProfileList::GetInstance();
            const TUserInfo* info = users ? users->GetUserInfo(order->user) : nullptr;
            return info ? info->FullName : QString();
        }
        if (p == QLatin1String("RAccount_Name"))
            return GetAccountName(order, QStringLiteral("RAccount"));
        if (p == QLatin1String("RFill_Qty"))
            return order->fillQty == 0 ? QString() : FFormatter.FormatRecordField(order, p);
        if (p == QLatin1String("RFill_Price"))
            return FillPriceText(order);
        if (p == QLatin1String("RReqStatus"))
            return GetPendingText(order, p);
        if (p == QLatin1String("RPrice")) {
            QString t = FFormatter.FormatRecordField(order, p);
            const double avg = order->getAveragePrice();
            // A buy filled below its price or a sell filled above it did better than asked: a buy
            // at 10.00 filled at 9.98 on average shows "* 10.00" where the label is switched on.
            // The small margin keeps rounding from setting the mark.
            const bool better = order->fillQty > 0 &&
                                ((order->side == 0 && order->price - avg > 1e-8) ||
                                 (order->side == 1 && avg - order->price > 1e-8));
            return FBetterPriceLabel && better ? QStringLiteral("* ") + t : t;
        }
        if (p == QLatin1String("RAmount")) {
            const std::optional<double> amount =
                ContractSize::Amount(order->price, order->qty, ContractSize::OfSymbol(order->symbol));
            return amount ? TFormatter::FormatNumber(FAmountPrecision, FHideZeroDecimals, *amount) : QString();
        }
        if (p == QLatin1String("RStatus")) {
            // A status this desk does not know shows its code: the user can tell the server's
            // desk what the order is in.
            if (FFilter->IsOtherStatus(order))
                return QString::number(order->status);
            return order->GetDisplayStatusMessage(FCompletedWhenFilled);
        }
    }
    if (p == QLatin1String("RDonePercent")) {
        // A share of nearly nothing leaves the cell empty and does not print a zero with a percent
        // sign. Exchange-order rows have no share of their own.
        if (!order || order->GetDonePercent() < 1e-7)
            return QString();
        return FFormatter.FormatValue(6, order->GetDonePercent()) + QLatin1Char('%');
    }
    if (p == QLatin1String("RDebit") || p == QLatin1String("RCredit"))
        return GetStatCellText(order, p);
    if (p == QLatin1String("RBoard_Lot")) {
        // Without the symbol's item the cell is empty for now; SymbolDataArrived fills it when the
        // data comes.
        TsubItem* item = order ? StaticItemOrWait(order->symbol) : nullptr;
        return item ? TFormatter::FormatQuantityText(item->getValue(24)) : QString();
    }
    return FFormatter.FormatRecordField(record, p);
}

QString TOrderBookFlyTreeView::RefIdText(TzubOrder* order, const QString& text) const {
    // A basket order ("B") shows the part of its reference that follows the marker, up to
    // the first comma; without the marker in the reference the cell stays empty.
    if (FUserRefColumn.isEmpty() || order->orderSource != QLatin1String("B"))
        return text;
    const int at = order->userRef.indexOf(FUserRefColumn);
    if (at < 0)
        return QString();
    // With the marker "U=" the reference "a,U=77,b" gives "77": two characters are skipped from
    // where the marker begins, and the text ends at the next comma.
    return order->userRef.mid(at + 2).section(QLatin1Char(','), 0, 0);
}

void TOrderBookFlyTreeView::refreshRows(const std::function<bool(const TzubOrder*)>& rows,
                                        const QStringList& properties) {
    // Only the columns the book shows at present are worked on, each with its cell index. If none
    // of the properties has a column, the walk over the rows is saved altogether.
    QVector<QPair<int, QString>> columns;
    for (int i = 0; i < FColumnIds.size(); ++i)
        if (const QString p = GetColumnProperty(FColumnIds[i]); properties.contains(p))
            columns.append({i, p});
    if (columns.isEmpty())
        return;
    bool changed = false;
    for (TOrderBookNode* node : std::as_const(FOrderNodes)) {
        TzubOrder* order = node->Order();
        if (!order || !rows(order))
            continue;
        const QString tag = GetStatusColorTag(order);
        // A row may hold fewer cells than there are columns; after this, writing by index stays
        // within the row.
        node->Cells.resize(FColumnIds.size());
        for (const auto& [column, property] : std::as_const(columns)) {
            // A child row leaves out what its parent shows, as when it was filled.
            if (isChildOrder(order) && !FChildOrderMoreInfo && property == QLatin1String("RAccount_Name"))
                continue;
            // Built like the cell in FillRow, with the status colour in front, so that an
            // unchanged value compares equal and causes no repaint.
            const QString cell = tag + cellText(order, property);
            if (node->Cells[column] != cell) {
                node->Cells[column] = cell;
                changed = true;
            }
        }
    }
    if (changed && OrderGrid)
        OrderGrid->viewport()->update();
}

void TOrderBookFlyTreeView::SymbolDataArrived(TsubItem*, const QString& symbol) {
    refreshRows([&symbol](const TzubOrder* o) { return o->symbol == symbol; },
                {QStringLiteral("RDebit"), QStringLiteral("RCredit"), QStringLiteral("RBoard_Lot")});
}

void TOrderBookFlyTreeView::StatDataChanged(TOrderStatData* record) {
    if (!record)
        return;
    const QString currency = record->currency;
    // A currency record touches the orders in that currency, and the overload below the orders of
    // one account. The key is copied first, and only the debit and credit cells are worked out
    // again.
    refreshRows([&currency](const TzubOrder* o) { return o->currency == currency; },
                {QStringLiteral("RDebit"), QStringLiteral("RCredit")});
}

void TOrderBookFlyTreeView::StatDataChanged(TAttrObject* accountItem) {
    const QString account = accountItem ? accountItem->getValue(10) : QString();
    if (account.isEmpty())
        return;
    refreshRows([&account](const TzubOrder* o) { return o->account == account; },
                {QStringLiteral("RDebit"), QStringLiteral("RCredit")});
}

void TOrderBookFlyTreeView::RefreshAccountNames(const QString&) {
    refreshRows([](const TzubOrder*) { return true; }, {QStringLiteral("RAccount_Name")});
    if (!FTreeView)
        return;
    bool changed = false;
    auto recaption = [&](TOrderBookNode* group, const QString& caption) {
        if (group && group->Caption != caption) {
            group->Caption = caption;
            changed = true;
        }
    };
    for (TOrderBookNode* node : std::as_const(FOrderNodes)) {
        TzubOrder* order = node->Order();
        if (!order || isChildOrder(order))
            continue;
        // Each top-level order leads to its two groups by the same values EnsureGroupNodes used as
        // keys. Many orders share a group, and after the first has set the caption the others find
        // it equal.
        const QString v1 = FFormatter.FormatRecordField(order, FGroupProperty1);
        const QString v2 = FFormatter.FormatRecordField(order, FGroupProperty2);
        recaption(FGroupNodes1.value(v1), GetGroupCaption(order, FGroupProperty1));
        recaption(FGroupNodes2.value(v2 + QLatin1Char(',') + v1), GetGroupCaption(order, FGroupProperty2));
    }
    if (changed)
        OrderGrid->viewport()->update();
}

void TOrderBookFlyTreeView::AccountInfoLoaded() {
    TAccountModel* model = TAccountModel::GetInstance();
    if (!FHasSeenAccounts || !model)
        return;
    const int nameCol = IndexOfColumn(QStringLiteral("ACCOUNT_NAME"));
    // A copy is walked, because entries are taken out of FSeenAccounts inside the loop. An account
    // the model still does not know stays in the list and is tried again at the next announcement.
    const QStringList seen = FSeenAccounts;
    for (const QString& id : seen) {
        TAccount* account = id.isEmpty() ? nullptr : model->GetAccountInfo(id);
        if (id.isEmpty())
            FSeenAccounts.removeAll(id);
        if (!account)
            continue;
        FSeenAccounts.removeAll(id);
        // The key of an inner group begins with its own value, so the part before the comma is
        // what can be an account. The keys themselves do not change, only the captions.
        for (auto it = FGroupNodes2.cbegin(); it != FGroupNodes2.cend(); ++it)
            if (it.key().section(QLatin1Char(','), 0, 0) == id)
                it.value()->Caption = AccountCaption(id, account);
        if (nameCol < 0)
            continue;
        for (TOrderBookNode* node : std::as_const(FOrderNodes))
            if (TzubOrder* o = node->Order(); o && o->account == id && (FChildOrderMoreInfo || !isChildOrder(o))) {
                node->Cells.resize(FColumnIds.size());
                node->Cells[nameCol] = GetStatusColorTag(o) + account->DisplayAcctName;
            }
    }
    throttle();
}

// ---- prices in the symbol's own format --------------------------------------------------

bool TOrderBookFlyTreeView::usesSymbolPriceFormat(const TzubOrder* o) const {
    // Any one of these marks is enough, but bit 27 of flags1 counts only together with an algo
    // command. FillRow asks this to know which rows depend on the symbol's price format.
    return (o->instruction & (1 << 11)) || OrderKind(o->instruction) == 4 || (o->flags1 & (1 << 20)) ||
           (o->instruction & (1 << 20)) || ((o->flags1 & (1 << 27)) && !o->algoCommand().isEmpty());
}

void TOrderBookFlyTreeView::RefreshPriceCells(TOrderBookNode* node) {
    if (!node)
        return;
    TzubOrder* order = node->Order();
    const QString tag = order ? GetStatusColorTag(order) : QString();
    // A trade row is formatted through its trade, the other rows through cellText. A row with
    // neither record, such as a group, gives empty texts.
    auto text = [&](const char* property) {
        const QString p = QString::fromLatin1(property);
        if (node->Trade)
            return FFormatter.FormatTradeRecordField(node->Trade, p);
        return node->Record ? cellText(node->Record, p) : QString();
    };
    auto write = [&](const char* key, const QString& t) {
        if (const int col = IndexOfColumn(QString::fromLatin1(key)); col >= 0) {
            node->Cells.resize(FColumnIds.size());
            node->Cells[col] = tag + t;
        }
    };
    write("PRICE", text("RPrice"));
    write("FILL_PRICE", text("RFill_Price"));
    if (order && usesSymbolPriceFormat(order))
        write("REMARKS(S)", UnescapeFieldText(withCustomInfo(order, cellText(order, QStringLiteral("RRemark")))));
    OrderGrid->viewport()->update();
    // The callback gets either the order or the trade and nullptr for the other. An exchange-order
    // row has neither and is not reported.
    if (OnPriceCellsRefreshed && (order || node->Trade))
        OnPriceCellsRefreshed(order, order ? nullptr : node->Trade);
}

void TOrderBookFlyTreeView::RefreshSymbolRows(TsubItem* item, const QString& symbol) {
    // Only a symbol with a price denominator or factor of its own prices differently.
    if (!item || symbol.isEmpty() || (item->getValue(1500).toInt() == 0 && item->getValue(1504).toInt() == 0))
        return;
    for (TOrderBookNode* node : std::as_const(FOrderNodes)) {
        TzubOrder* order = node->Order();
        if (!order || order->symbol != symbol || isChildOrder(order))
            continue;
        RefreshPriceCells(node);
        if (isParentWorkOrder(order))
            continue;
        // Two levels are enough below a plain order: its exchange orders and, below them, their
        // trades.
        for (const auto& child : node->Children) {
            RefreshPriceCells(child.get());
            for (const auto& grandChild : child->Children)
                RefreshPriceCells(grandChild.get());
        }
    }
}

void TOrderBookFlyTreeView::RefreshQueueCells(TsubItem*, const QString& symbol) {
    const int col = IndexOfColumn(QStringLiteral("QUEU_QTY"));
    // Only symbols with a slash are worked on, the same test FillRow makes before it asks for the
    // item of a queue cell. Without a QUEU_QTY column there is nothing to write.
    if (!symbol.contains(QLatin1Char('/')) || col < 0)
        return;
    for (TOrderBookNode* node : std::as_const(FExchangeNodes))
        if (node->Record && node->Record->symbol == symbol) {
            node->Cells.resize(FColumnIds.size());
            node->Cells[col] = FFormatter.FormatRecordField(node->Record, QStringLiteral("RQueu_Qty"));
        }
    OrderGrid->viewport()->update();
}

void TOrderBookFlyTreeView::SymbolItemArrived(TsubItem* item, const QString& symbol) {
    RefreshSymbolRows(item, symbol);
    RefreshQueueCells(item, symbol);
}

// ---- custom information in the exchange remarks -------------------------------------------

void TOrderBookFlyTreeView::SetCustomInfoTags(const QString& text) {
    // Mode -1 switches the information off, 0 takes any remark whatever its tag, and 1 only the
    // listed tags. The first "-1" or "0" in the list decides: "12,15" stays in mode 1 with the
    // tags [12] and [15], while "12,0" gives mode 0.
    FCustomInfoTags.clear();
    FCustomInfoMode = 1;
    bool decided = false;
    for (const QString& entry : text.split(QLatin1Char(','))) {
        const QString tag = QLatin1Char('[') + entry.trimmed() + QLatin1Char(']');
        FCustomInfoTags.append(tag);
        if (!decided && (tag == QLatin1String("[-1]") || tag == QLatin1String("[0]"))) {
            FCustomInfoMode = tag == QLatin1String("[0]") ? 0 : -1;
            decided = true;
        }
    }
}

bool TOrderBookFlyTreeView::StripCustomInfoTag(const QString& remark, QString& text) const {
    // In mode 0 the text after the first closing bracket is taken, so "[7]abc" gives "abc", and a
    // remark without a bracket is taken whole. In mode 1 the same remark gives "abc" only if 7 is
    // listed. On false the output text is left as it was.
    if (FCustomInfoMode == 0) {
        const int end = remark.indexOf(QLatin1Char(']'));
        text = end < 0 ? remark : remark.mid(end + 1);
        return true;
    }
    if (FCustomInfoMode == 1)
        for (const QString& tag : FCustomInfoTags)
            if (remark.startsWith(tag)) {
                text = remark.mid(tag.size());
                return true;
            }
    return false;
}

QString TOrderBookFlyTreeView::oneCustomInfoText(TzubOrder* order) {
    QString text;
    TElHashList* exchs = order->exchOrderList();
    for (int i = 0; exchs && i < exchs->Count(); ++i) {
        const QString remark = static_cast<TexchOrder*>(exchs->GetByIndex(i))->message.trimmed();
        QString info;
        if (remark.startsWith(QLatin1Char('[')) && StripCustomInfoTag(remark, info) && !info.isEmpty())
            text += info + QLatin1Char(',');
    }
    return text;
}

QString TOrderBookFlyTreeView::GetCustomInfoText(TzubOrder* order) {
    if (FCustomInfoMode == -1 || !order)
        return QString();
    QString text;
    // A parent work order carries the information of its child work orders' exchange orders.
    if (isParentWorkOrder(order)) {
        for (TzubOrder* child : childWorkOrders(order))
            text += oneCustomInfoText(child);
    } else {
        text = oneCustomInfoText(order);
    }
    // Each piece was written with a comma behind it, and the last comma is cut here: "a,b,"
    // becomes "a,b". An empty text loses nothing.
    text.chop(text.isEmpty() ? 0 : 1);
    return text;
}

QString TOrderBookFlyTreeView::withCustomInfo(TzubOrder* order, const QString& remark) {
    // A child order keeps its plain remark, because its information goes to the parent's row.
    // There the remark "ok;" with the information "a,b" becomes "ok;a,b;".
    if (FCustomInfoMode == -1 || isChildOrder(order))
        return remark;
    const QString info = GetCustomInfoText(order);
    return info.isEmpty() ? remark : remark.trimmed() + info + QLatin1Char(';');
}

// ---- marked orders, groups, child state ----------------------------------------------------

void TOrderBookFlyTreeView::ShowAllMarkedStatus() {
    TZUBOrderBaseList* list = m_list ? m_list : TZUBOrderBaseList::GetInstance();
    for (const TMarkedOrder& marked : CollectMarkedOrders(list))
        ShowMarkedStatus(marked.order, marked.qty, marked.avgPrice, marked.status);
}

void TOrderBookFlyTreeView::OrderMarked(TexchOrder* item) {
    auto* order = dynamic_cast<TzubOrder*>(item);
    TMarkedOrder marked;
    if (order && MarkedTradeTotals(order, marked))
        ShowMarkedStatus(order, marked.qty, marked.avgPrice, marked.status);
}

void TOrderBookFlyTreeView::ExpandGroups() {
    OrderGrid->BeginUpdate();
    for (auto* list : {&FGroupNodes1, &FGroupNodes2})
        for (TOrderBookNode* g : *list)
            g->Expanded = true;
    OrderGrid->NodesChanged();
    OrderGrid->EndUpdate();
}

void TOrderBookFlyTreeView::ParentOrderChanged(TzubOrder* subOrder) {
    TOrderBookNode* node = subOrder ? FOrderNodes.value(subOrder->basketId()) : nullptr;
    if (!node || !node->Order())
        return;
    // FillRow asks for this only from the rows of a child, so filling the parent does not lead
    // further up unless that order is a child itself.
    FillRow(node->Order(), node);
    OrderGrid->viewport()->update();
}

// Remembers by order number whether the child was inactive or unmanaged when last filled, and
// returns true only if one of the two has changed. The colour of the parent's row depends on both,
// so FillRow can leave the parent alone the rest of the time.
bool TOrderBookFlyTreeView::TrackChildState(TzubOrder* child) {
    auto track = [&](QSet<QString>& set, bool in) {
        const bool was = set.contains(child->zubOrderNo);
        if (in)
            set.insert(child->zubOrderNo);
        else
            set.remove(child->zubOrderNo);
        return was != in;
    };
    // Both sets are brought up to date before the results are joined. Joined in one expression, a
    // change in the first would skip the second and leave it with an old state.
    const bool inactive = track(FInactiveChildren, child->status == 5);
    const bool unmanaged = track(FUnmanagedChildren, child->statusFlags == 4);
    return inactive || unmanaged;
}

void TOrderBookFlyTreeView::UpdateAcknowledgeCell(TzubOrder* order, TOrderBookNode* node) {
    const bool acknowledged = order->flags1 & (1 << 18);
    if (const int col = IndexOfColumn(QStringLiteral("ACKNOWLEDGE")); col >= 0) {
        node->Cells.resize(FColumnIds.size());
        node->Cells[col] = acknowledged ? QStringLiteral("1") : QStringLiteral("0");
    }
    if (!OnOrderAlert)
        return;
    // An order without a dealer raises the fix alert, one with a dealer the sales alert. Switching
    // off below uses the same name, so it reaches the alert that was raised.
    const QString dealer = GetDealer(order);
    const QString alert = dealer.isEmpty() ? QStringLiteral("FixAlertOrder") : QStringLiteral("SalesAlertOrder");
    if (!acknowledged) {
        // A desk that receives order requests is alerted by the requests, not here.
        if (!dealer.isEmpty() || !FOrderRequestMode)
            OnOrderAlert(order, alert, true);
        return;
    }
    if (!FAckColumns)
        return;
    const TUserProfile* profile = TUserProfile::GetInstance();
    const bool mine = profile && !dealer.isEmpty() && dealer == profile->UserID;
    // The alert goes off for the user's own order. Without a dealer it goes off only outside
    // order-request mode, and for a group dealer in that mode when the user belongs to the group.
    bool off = mine;
    if (dealer.isEmpty())
        off = !FOrderRequestMode;
    else if (FOrderRequestMode && dealer.startsWith(QLatin1Char('[')) && dealer.endsWith(QLatin1Char(']')))
        if (TZUBReqOrderBaseList* requests = TZUBReqOrderBaseList::GetInstance())
            off = mine || requests->IsUserInGroup(dealer);
    if (off)
        OnOrderAlert(order, alert, false);
}

const QStringList& TOrderBookFlyTreeView::CellProperties() {
    // The key list is shared with FColumnIds while the columns stay, so the check is one
    // pointer compare.
    if (!(m_cellPropertiesFor == FColumnIds)) {
        // Worked out again only for other columns. m_cellKinds and the properties are filled in
        // the order of FColumnIds, and FillRow uses one index for all three.
        m_cellPropertiesFor = FColumnIds;
        QStringList properties;
        m_cellKinds.clear();
        // A single column that keeps this view's own state is enough to clear this, and FillRow
        // then takes shared texts cell by cell.
        m_rowTakenWhole = true;
        for (const QString& c : std::as_const(FColumnIds)) {
            properties.append(GetColumnProperty(c));
            m_cellKinds.append(cellKind(properties.last()));
            if (m_cellKinds.last() & ckKept)
                m_rowTakenWhole = false;
        }
        // Other views showing the same columns hold the same copies, for a quick compare
        // of their settings.
        TOrderBookCellTexts& texts = TOrderBookCellTexts::GetInstance();
        m_cellColumns = texts.Interned(FColumnIds);
        m_cellProperties = texts.Interned(properties);
    }
    return m_cellProperties;
}

TOrderBookCellSettings TOrderBookFlyTreeView::CellSettings() {
    // A row of texts found under equal settings is shown as it is, so each setting that can change
    // a shared cell's text has to be in here. One left out would let a view show texts made for
    // another.
    TOrderBookCellSettings s;
    s.Properties = CellProperties();
    s.Columns = m_cellColumns;
    s.AvgPricePrecision = FFormatter.AvgPricePrecision;
    s.AvgPriceMode = FFormatter.AvgPriceMode;
    s.BondPriceDenominator = FFormatter.BondPriceDenominator;
    s.DenominatorModeValue = FFormatter.DenominatorModeValue;
    s.QtyPrecision = FQtyPrecision;
    s.AmountPrecision = FAmountPrecision;
    s.HideZeroDecimals = FHideZeroDecimals;
    s.BuyPadLength = FBuyPadLength;
    s.SellPadLength = FSellPadLength;
    s.CompletedWhenFilled = FCompletedWhenFilled;
    s.BetterPriceLabel = FBetterPriceLabel;
    s.ExchangeDetail = FExchangeDetail;
    s.ChildOrderMoreInfo = FChildOrderMoreInfo;
    s.MultiPriceFormat = FMultiPriceFormat;
    s.CustomInfoMode = FCustomInfoMode;
    s.CustomInfoTags = FCustomInfoTags;
    s.UserRefColumn = FUserRefColumn;
    // The colours change in place: a table no longer shared with the one last interned is
    // interned again.
    if (!FStatusColors.isSharedWith(m_cellColorsFor)) {
        // While this copy shares its data with the table, any write to the table splits them, so
        // isSharedWith tells of a change without comparing the contents.
        m_cellColorsFor = FStatusColors;
        m_cellColors = TOrderBookCellTexts::GetInstance().Interned(FStatusColors);
    }
    s.StatusColors = m_cellColors;
    s.Language = rt::resourceModule();
    return s;
}

// Sorts a property into kinds once per column, so that FillRow tests bits for each cell and
// compares no strings. Kinds can join: RRemark is a remark and also depends on the price format.
quint16 TOrderBookFlyTreeView::cellKind(const QString& p) {
    quint16 kind = 0;
    // The tick columns and the acknowledgement hold this view's own state: the row fill
    // leaves them as they are.
    if (p == QLatin1String("RCCANCEL") || p == QLatin1String("RCINVACTIVATE") ||
        p == QLatin1String("RCACTIVATE") || p == QLatin1String("RCC/R+1S") ||
        p == QLatin1String("RCC/R-1S") || p == QLatin1String("RCREVS"))
        kind |= ckKept;
    else if (p == QLatin1String("RACK"))
        kind |= ckKept | ckAck;
    // The debit and credit come from this view's own statistics records.
    else if (p == QLatin1String("RDebit") || p == QLatin1String("RCredit"))
        kind |= ckOwn;
    else if (p == QLatin1String("RAccount_Name"))
        kind |= ckAccountName;
    else if (p == QLatin1String("RBoard_Lot"))
        kind |= ckBoardLot;
    else if (p == QLatin1String("RAvailableQty") || p == QLatin1String("RAVAILABLEQTY"))
        kind |= ckAvailable;
    else if (p == QLatin1String("RQueu_Qty"))
        kind |= ckQueue;
    if (p == QLatin1String("RRemark"))
        kind |= ckRemark | ckPriceFormat;
    else if (p == QLatin1String("RPrice") || p == QLatin1String("RFill_Price"))
        kind |= ckPriceFormat;
    return kind;
}

QString TOrderBookFlyTreeView::rowCell(TexchOrder* record, TzubOrder* order, TzubOrder* sideOrder,
                                       const QString& tag, const QString& c, const QString& p) {
    const bool child = order && isChildOrder(order);
    // The text starts as the plain cell text and is corrected step by step for single properties.
    // c is the column's key and p its property; only the buttons at the end go by the key.
    QString t = cellText(record, p);
    if (p == QLatin1String("RSide")) {
        if (order) {
            if (IsDepositWithdrawOrder(order))
                t = GetDWFlag(order) == 2 ? padSide(1, tr("WITHDRAW")) : padSide(0, tr("DEPOSIT"));
            else
                t = padSide(order->side, t);
        } else {
            // An exchange order has no side text of its own here. With the exchange detail on it
            // shows that of the order it belongs to, and is empty if that order has no row.
            t = FExchangeDetail && sideOrder ? padSide(sideOrder->side, sideOrder->GetBuySellText()) : QString();
        }
    } else if (p == QLatin1String("RSymbol") || p == QLatin1String("RRunner")) {
        if (!order && !(FExchangeDetail && p == QLatin1String("RSymbol")))
            t.clear();
    } else if (p == QLatin1String("RLAST_MOD_TIME") && order) {
        // Of a text made of a day and a time only the part from the first blank on is kept, the
        // blank included. A text without a blank stays whole.
        int blank = t.indexOf(QLatin1Char(' '));
        if (blank >= 0)
            t = t.mid(blank);
    } else if (p == QLatin1String("RRef_ID") && order) {
        t = RefIdText(order, t);
    } else if (p == QLatin1String("RRemark") && order) {
        t = withCustomInfo(order, t);
    }
    // A child row leaves out what its parent's row already shows. This comes after the steps
    // above, which would otherwise fill the cells again.
    if (child && !FChildOrderMoreInfo &&
        (p == QLatin1String("RSymbol") || p == QLatin1String("RAccount") ||
         p == QLatin1String("RAccount_Name") || p == QLatin1String("RSide")))
        t.clear();
    if (p == QLatin1String("RUser_Ref") || p == QLatin1String("RRemark") ||
        p == QLatin1String("RAppReason") || p == QLatin1String("RRef_ID"))
        t = UnescapeFieldText(t);
    if (p == QLatin1String("RRemark"))
        t = MarketViewSupport::remarkText(t);
    if (p == QLatin1String("RUser_Ref") && order) {
        // A limit price the order carries among its extra attributes shows beside it.
        const QString limit = order->ExtraAttr(QStringLiteral("Limit-Price"));
        if (!limit.isEmpty())
            t += (t.isEmpty() ? QStringLiteral("Limit-Price=") : QStringLiteral(",Limit-Price=")) + limit;
    }
    QString cell;
    if (order && (c == QLatin1String("CXL") || c == QLatin1String("CHANGE") ||
                  c == QLatin1String("+1S") || c == QLatin1String("-1S"))) {
        // For these columns the cell is written by GetOrderBookDisableButton alone. The text made
        // above and the colour tag are not used, because TOrderBookActionCell draws its own
        // caption and only looks for the marker.
        const int kind = c == QLatin1String("CXL") ? 0 : c == QLatin1String("CHANGE") ? 1 : c == QLatin1String("+1S") ? 6 : 5;
        GetOrderBookDisableButton(order, kind, cell);
    } else {
        // The view's own tag first; a server text that looks like a tag stays text,
        // because the grid takes only the leading one.
        cell = tag + t;
        // A text such as "<x>" on an order without a tag gets the Null colour in front, so that
        // the leading tag is again one of the view's own.
        if (tag.isEmpty() && t.startsWith(QLatin1Char('<')))
            cell = QStringLiteral("<Color=") + FStatusColors.value(QStringLiteral("Null"), QStringLiteral("clWindowText")) +
                   QLatin1Char('>') + t;
    }
    return cell;
}

void TOrderBookFlyTreeView::FillRow(TexchOrder* record, TOrderBookNode* node) {
    auto* order = dynamic_cast<TzubOrder*>(record);
    // For an exchange order the order it belongs to is looked up among the rows and may be
    // missing. It gives the side text, and it decides whether the record counts as part of a child
    // order.
    TzubOrder* sideOrder = order;
    if (!order)
        sideOrder = FOrderNodes.value(record->zubOrderNo) ? FOrderNodes.value(record->zubOrderNo)->Order() : nullptr;
    const bool child = order && isChildOrder(order);
    const QStringList& properties = CellProperties();
    // An order row another book's view with the same settings wrote in this announcement
    // takes its texts; what the cells wait for, what they have seen and what they tell the
    // parent's row stay this view's own.
    TOrderBookCellTexts& texts = TOrderBookCellTexts::GetInstance();
    const bool sharing = order && texts.Open();
    TOrderBookCellSettings settings;
    const TOrderBookCellTexts::Row* shared = nullptr;
    if (sharing) {
        settings = CellSettings();
        shared = texts.Find(order, settings);
    }
    const QString tag = shared ? shared->tag : order ? GetStatusColorTag(order) : QString();
    node->Cells.resize(FColumnIds.size());
    // Writes the acknowledgement cell and raises or ends the alert; the loop below leaves that
    // cell alone. A shared row taken whole cannot overwrite it, because an ACKNOWLEDGE column
    // rules that way out.
    if (order)
        UpdateAcknowledgeCell(order, node);
    // The whole row at once where no cell keeps this view's state (its own cells are
    // written over below); else cell by cell.
    if (shared && m_rowTakenWhole)
        node->Cells = shared->cells;
    // What a child order shows on its parent's row (its free quantity, its state, its
    // exchange orders' custom information) has the parent's row filled again.
    bool parentStale = false;
    const bool childRow = sideOrder && isChildOrder(sideOrder);
    const bool symbolPriceFormat = FMultiPriceFormat && sideOrder && usesSymbolPriceFormat(sideOrder);
    for (int i = 0; i < FColumnIds.size(); ++i) {
        const quint16 kind = m_cellKinds[i];
        if ((kind & ckRemark) && FCustomInfoMode != -1 && childRow)
            parentStale = true;
        if (kind & ckAvailable)
            parentStale = parentStale || child;
        if ((kind & ckQueue) && !order && record->symbol.contains(QLatin1Char('/')))
            PriceFormatItemOrWait(record->symbol);
        if ((kind & ckPriceFormat) && symbolPriceFormat)
            PriceFormatItemOrWait(record->symbol);
        if (kind & ckKept) {
            // An exchange order has nothing to acknowledge, so its cell is emptied; on an order
            // row it keeps what was written above.
            if ((kind & ckAck) && !order)
                node->Cells[i] = QString();
            continue;
        }
        if (shared && !(kind & ckOwn)) {
            // What formatting these cells would have recorded for this view.
            if (kind & ckAccountName)
                rememberAccount(order->account);
            if (kind & ckBoardLot)
                StaticItemOrWait(order->symbol);
            if (!m_rowTakenWhole)
                node->Cells[i] = shared->cells.at(i);
            continue;
        }
        node->Cells[i] = rowCell(record, order, sideOrder, tag, FColumnIds[i], properties[i]);
    }
    // Kept only after the loop, when all the cells are written, and not for texts that came from
    // there in the first place.
    if (sharing && !shared)
        texts.Keep(order, settings, node->Cells, tag);
    // An exchange-order row is named by its caption, which NodeText returns for column 0, so the
    // cell itself stays empty.
    if (!order && node->NodeKind == TOrderBookNode::nkExch)
        node->Cells[0] = QString();
    if (child && TrackChildState(order))
        parentStale = true;
    // Done once at the end, however many cells asked for it, and after TrackChildState has noted
    // the new state of the child.
    if (parentStale)
        ParentOrderChanged(sideOrder);
}

void TOrderBookFlyTreeView::FillRow(TzubTrade* trade, TOrderBookNode* node) {
    node->Cells.resize(FColumnIds.size());
    TOrderBookNode* exchNode = FindExchangeNode(trade->exchNo);
    // A trade knows only its exchange order; the order is reached through the parent of that row.
    // Without it the side cell is empty.
    TzubOrder* order = exchNode && exchNode->Parent ? exchNode->Parent->Order() : nullptr;
    for (int i = 0; i < FColumnIds.size(); ++i) {
        const QString p = GetColumnProperty(FColumnIds[i]);
        QString t;
        if (p == QLatin1String("RSide"))
            t = FExchangeDetail && order ? padSide(order->side, order->GetBuySellText()) : QString();
        else if (p == QLatin1String("RSymbol"))
            t = FExchangeDetail ? trade->symbol : QString();
        else if (p == QLatin1String("RRunner") || p == QLatin1String("RAccount_Name") || p == QLatin1String("RUser_Name"))
            t.clear();
        else
            t = FFormatter.FormatTradeRecordField(trade, p);
        if (p == QLatin1String("RRemark"))
            t = MarketViewSupport::remarkText(UnescapeFieldText(t));
        // Trade rows carry no status colour, so a text that begins with < gets a neutral tag in
        // front and is shown as text.
        if (t.startsWith(QLatin1Char('<')))
            t = QStringLiteral("<Color=clWindowText>") + t;
        node->Cells[i] = t;
    }
}

QString TOrderBookFlyTreeView::GetStatusColorTag(TzubOrder* order) const {
    QString tag;
    // Each call replaces the tag chosen before, so the tests below stand in rising order of
    // weight: status, cancelled with fills, side, inactive child, done and last unmanaged. A field
    // without a colour changes nothing: a pending buy shows the Buy colour if the scheme names
    // one, else that of Pend.
    auto use = [&](const char* field) {
        const QString name = FStatusColors.value(QString::fromLatin1(field));
        if (!name.isEmpty())
            tag = colourTag(name);
    };
    const int number = order->statusNumber();
    switch (number) {
    case 0: use("Null"); break;
    case 1: use("Pend"); break;
    case 2: use("Part"); break;
    case 3: use("Comp"); break;
    case 4: use("Canc"); break;
    case 5: use("Inac"); break;
    case 7: use("Conf"); break;
    case 8: use("CPnd"); break;
    case 9: use("Queu"); break;
    case -1: use("Rejc"); break;
    default: break;
    }
    if (order->status == 4 && order->fillQty > 0)
        use("PC");
    if (number == 2 && order->CalculateQueuQty() == 0)
        use("PartNonQueu");
    if (order->side == 0)
        use("Buy");
    else if (order->side == 1)
        use("Sell");
    const bool distinct = FStatusColors.value(QStringLiteral("InacOver50")) != FStatusColors.value(QStringLiteral("Inac"));
    // Worked out before it is used twice: an inactive child gives its parent the inactive colour
    // over the side's, and one far from the market the InacOver50 colour where that differs.
    const int inactiveChild = hasInactiveChild(order);
    if (inactiveChild) {
        use("Inac");
        if (distinct && inactiveChild == 2)
            use("InacOver50");
    }
    if (number == 5 && distinct && isFarFromMarket(order))
        use("InacOver50");
    if (order->GetDisplayStatusNumber(FCompletedWhenFilled) == 14)
        use("Done");
    if (isUnmanaged(order))
        use("UnManage");
    return tag;
}

void TOrderBookFlyTreeView::ShowMarkedStatus(TzubOrder* order, double qty, double avgPrice, int status) {
    TOrderBookNode* node = FOrderNodes.value(order->zubOrderNo);
    if (!node)
        return;
    // A status outside this list is shown as unknown; the others take the order's own status text.
    static const QList<int> known = {0, 1, 2, 3, 4, 5, 7, -1};
    const QString statusText = known.contains(status) ? order->statusMessage() : tr("Unkn");
    // The texts get "** " in front and no colour tag. A quantity is written with seven decimals
    // and then trimmed: 1500.0000000 becomes 1500 and 2.5000000 becomes 2.5. A column the book
    // does not show is passed over.
    auto set = [&](const char* key, const QString& text) {
        int col = FColumnIds.indexOf(QString::fromLatin1(key));
        if (col >= 0)
            node->Cells[col] = QStringLiteral("** ") + text;
    };
    set("STATUS", statusText);
    set("FILL_QTY", QString::number(qty, 'f', 7).remove(QRegularExpression(QStringLiteral("\\.?0+$"))));
    set("FILL_PRICE", QString::number(avgPrice, 'g', 15));
    OrderGrid->viewport()->update();
}

// ---- selection --------------------------------------------------------------------------

void TOrderBookFlyTreeView::SelectNode(TOrderBookNode* node) {
    if (!node)
        return;
    OrderGrid->MakeVisible(node);
    OrderGrid->SetSelection(node);
    // Cleared and set again, so that in the end this row alone is selected, whatever was selected
    // before.
    OrderGrid->ClearSelection();
    OrderGrid->SetNodeSelected(node, true);
}

void TOrderBookFlyTreeView::MoveSelectionOff(TOrderBookNode* node) {
    if (!node || !OrderGrid->IsNodeSelected(node))
        return;
    OrderGrid->SetNodeSelected(node, false);
}

void TOrderBookFlyTreeView::ShowParentOrderLevel() {
    // Orders folded, their groups open: one row per order, details on demand.
    std::function<void(TOrderBookNode*)> fold = [&](TOrderBookNode* n) {
        for (auto& c : n->Children) {
            c->Expanded = c->NodeKind == TOrderBookNode::nkGroup1 || c->NodeKind == TOrderBookNode::nkGroup2;
            fold(c.get());
        }
    };
    fold(m_root.get());
    OrderGrid->NodesChanged();
}

QList<TzubOrder*> TOrderBookFlyTreeView::CollectSelection() const {
    QList<TzubOrder*> orders;
    // Selected exchange-order and trade rows give no order and are passed over, so the result can
    // be shorter than the selection.
    for (rt::TTreeGridNode* n : OrderGrid->SelectedNodes())
        if (TzubOrder* o = static_cast<TOrderBookNode*>(n)->Order())
            orders.append(o);
    return orders;
}

// ---- live changes ----------------------------------------------------------------------

void TOrderBookFlyTreeView::placeOrder(TzubOrder* order) {
    UpdateOrder(order);
}

void TOrderBookFlyTreeView::ApplyOrderChange(TzubOrder* order) {
    TOrderBookNode* node = FOrderNodes.value(order->zubOrderNo);
    if (isChildOrder(order)) {
        TzubOrder* parent = parentOf(order);
        if (!parent) {
            zubLogMsg(QStringLiteral("Order %1 : not find its parent order and not show this order!")
                          .arg(order->basketId()),
                      zubLogInfo);
            return;
        }
        if (IsOrderVisible(order)) {
            // The parent has to be visible as well, because a child row can only be seen below a
            // shown parent.
            if (!IsOrderVisible(parent))
                return;
            TOrderBookNode* p = FOrderNodes.value(parent->zubOrderNo);
            // The parent's row is made, or shown again, before the child is handled: UpdateOrder
            // gives a child no row while the parent has none.
            if (!p || p->Hidden)
                placeOrder(parent);
            UpdateOrder(order);
        } else if (node) {
            HideOrderNode(node);
            OrderGrid->NodesChanged();
        }
        return;
    }
    if (IsOrderVisible(order)) {
        placeOrder(order);
        // A change of the parent can change the verdict on its children, so each is judged again:
        // it gets a row if it has none, or its row is shown or hidden.
        if (isParentWorkOrder(order))
            for (TzubOrder* child : childWorkOrders(order)) {
                TOrderBookNode* c = FOrderNodes.value(child->zubOrderNo);
                if (IsOrderVisible(child)) {
                    if (!c)
                        UpdateOrder(child);
                    else
                        c->Hidden = false;
                } else if (c) {
                    c->Hidden = true;
                }
            }
    } else if (node) {
        HideOrderNode(node);
        HideEmptyGroups(node);
    }
    // For a plain order OrderChanged sets m_holdRebuild and then decides itself whether the rows
    // have to be rebuilt.
    if (!m_holdRebuild)
        OrderGrid->NodesChanged();
}

void TOrderBookFlyTreeView::ApplyOrderChangeAllNodes(TzubOrder* order) {
    placeOrder(order);
    if (TOrderBookNode* node = FOrderNodes.value(order->zubOrderNo)) {
        // placeOrder shows the row whatever the filter says, so the flag is settled after it. The
        // groups above then follow in either direction.
        node->Hidden = !IsOrderVisible(order);
        if (node->Hidden)
            HideEmptyGroups(node);
        else
            ShowNodeAndAncestors(node);
    }
    if (!m_holdRebuild)
        OrderGrid->NodesChanged();
}

void TOrderBookFlyTreeView::showEvent(QShowEvent* event) {
    TOrderBookBaseView::showEvent(event);
    FShownOnce = true;
    // The callback is taken out before it runs, so it fills the view once even if filling it
    // brings about another show event.
    if (auto fill = std::exchange(OnFirstShow, nullptr))
        fill(this);
}

// Takes both orders and exchange orders, told apart by the cast. While the view is not ready the
// record is only parked for RefreshAll. Otherwise the rows are changed inside the open grid
// update, and throttle decides whether they are shown now or on a later tick.
void TOrderBookFlyTreeView::OrderChanged(TexchOrder* item) {
    if (!item || WaitsForFirstShow())
        return;
    if (auto* order = dynamic_cast<TzubOrder*>(item)) {
        if (!FViewReady) {
            park(FPendingOrders, order->zubOrderNo, order);
            return;
        }
        if (!FLoaded || !IsExchangeInView(order))
            return;
        openUpdate();
        // Rebuilding the grid's rows costs a walk of the whole book: only a change of what
        // is shown needs it, a change of cell texts only a repaint.
        TOrderBookNode* before = FOrderNodes.value(order->zubOrderNo);
        // A missing row counts as hidden, so an order that gets its first row and is shown differs
        // from before.
        const bool hiddenBefore = before ? before->Hidden : true;
        const bool structure = isParentWorkOrder(order) || isChildOrder(order);
        // A parent or child can change several rows at once, so those always have the grid rebuild
        // its rows. For a plain order it is enough to compare its one row before and after.
        m_holdRebuild = !structure;
        if (FDrawAllNodes)
            ApplyOrderChangeAllNodes(order);
        else
            ApplyOrderChange(order);
        m_holdRebuild = false;
        TOrderBookNode* after = FOrderNodes.value(order->zubOrderNo);
        if (structure || after != before || (after && after->Hidden != hiddenBefore))
            OrderGrid->NodesChanged();
        // The one selected order changed: its menu follows its new state.
        refreshSelectedRow(after);
    } else {
        if (!FViewReady) {
            park(FPendingExchangeOrders, item->orderNo, item);
            return;
        }
        if (!FLoaded)
            return;
        openUpdate();
        UpdateExchangeOrder(item);
        refreshSelectedRow(FindExchangeNode(item->orderNo));
    }
    throttle();
}

void TOrderBookFlyTreeView::OrderChanged(TzubTrade* trade) {
    if (!trade || WaitsForFirstShow())
        return;
    if (!FViewReady) {
        park(FPendingTrades, trade->tradeNo, trade);
        return;
    }
    if (!FLoaded)
        return;
    openUpdate();
    // Goes straight to the row: a trade has no filter verdict of its own and is seen wherever its
    // exchange order is.
    UpdateTrade(trade);
    refreshSelectedRow(FindTradeNode(trade->tradeNo));
    throttle();
}

void TOrderBookFlyTreeView::refreshSelectedRow(TOrderBookNode* node) {
    if (!node || node->Hidden || !OrderGrid->IsNodeSelected(node) || OrderGrid->SelectedNodes().size() != 1)
        return;
    UpdatePopupMenu();
}

void TOrderBookFlyTreeView::throttle() {
    // Just under a second: a burst of changes repaints once now and then on the timer.
    if (rt::Clock::tickCount() - FLastRefresh < 1000) {
        // The changes stay in the open grid update until the timer ticks. Later changes of the
        // same burst find the timer running and only join them.
        FRefreshPending = true;
        if (!FRefreshTimer->isActive())
            FRefreshTimer->start();
    } else {
        RefreshTick();
        FRefreshPending = false;
    }
}

bool TOrderBookFlyTreeView::RefreshTimerRunning() const {
    return FRefreshTimer && FRefreshTimer->isActive();
}

// The first tick shows what was waiting; the next one stops the timer if nothing has come in
// between. throttle starts it again when it is needed.
void TOrderBookFlyTreeView::RefreshTimerTick() {
    if (!FRefreshPending) {
        FRefreshTimer->stop();
        return;
    }
    RefreshTick();
    FRefreshPending = false;
}

// A frame painted while a refresh waits for the timer shows the rows as they are now.
void TOrderBookFlyTreeView::WMNCPaint() {
    if (!FRefreshPending)
        return;
    RefreshTick();
    FRefreshPending = false;
}

void TOrderBookFlyTreeView::RefreshTick(int) {
    if (m_updateOpen) {
        m_updateOpen = false;
        OrderGrid->EndUpdate();
        // Each full 10000 orders ask for 50 ms: 25000 rows give 100, while 9999 give 0 and change
        // nothing. The interval only ever grows here, and no longer once it has reached 1000.
        const int n = (int(FOrderNodes.size()) / 10000) * 50;
        if (n > FRefreshTimer->interval() && FRefreshTimer->interval() < 1000) {
            FRefreshTimer->setInterval(n);
            FRefreshTimer->start();
            zubLogMsg(QStringLiteral("Increasing refresh interval to %1").arg(n), zubLogInfo);
        }
    }
    // Selected only after the update above has ended. FFocusNode is used again for the scrolling
    // below and then dropped, so the view jumps to a new order once.
    if (FFocusNode)
        SelectNode(FFocusNode);
    FLastRefresh = rt::Clock::tickCount();
    if (FFocusNode) {
        // The new order in the middle of the rows, or the last rows at the bottom edge.
        const int visible = OrderGrid->VisibleRowCount();
        const int rows = OrderGrid->RowCount();
        const int row = OrderGrid->GetRow(FFocusNode);
        // A row the grid does not list gives a negative number, and a book that fits into the
        // window needs no scrolling.
        if (row >= 0 && rows > visible + 1) {
            // With 100 rows, 20 of them visible, and the order at row 50, top is 50 + 1 - 10 = 41
            // and the grid starts at row 40. Row 95 gives 86, and 86 + 20 is past 99, so top
            // becomes 100 - 20 = 80 and the grid starts at 79.
            int top = std::max(1, row + 1 - visible / 2);
            if (top + visible > rows - 1)
                top = std::max(1, rows - visible);
            OrderGrid->SetTopRow(top - 1);  // the grid counts its rows below the title
        }
        FFocusNode = nullptr;
    }
    ++m_repaints;
    OrderGrid->viewport()->update();
    emit RowsChanged();
}

bool TOrderBookFlyTreeView::ShouldFocusNewOrder(TzubOrder* order) const {
    // NEWORDER, in any case of letters, moves to each new order and SELFORDER only to the user's
    // own; any other setting moves to none. An order with an MWS attribute is left out in both.
    const QString mode = FFocusOnNewOrder.toUpper();
    if (!order || !order->ExtraAttr(QStringLiteral("MWS")).isEmpty())
        return false;
    if (mode == QLatin1String("NEWORDER"))
        return true;
    if (mode != QLatin1String("SELFORDER"))
        return false;
    const TUserProfile* profile = TUserProfile::GetInstance();
    const QString user = profile ? profile->UserID : QString();
    // Without a known user no order counts as his own; an order with an empty user would otherwise
    // match.
    if (user.isEmpty())
        return false;
    return order->user == user || (TKx2ApplicationProfile::GetInstance().Mode == 1 && order->account == user);
}
