/*
 * Shows order requests in a sortable grid and lets sales staff and traders accept, reject or
 * assign them. Clone builds the widgets, connects the grid to the order action service and the
 * request list, and then fills the rows; a view that is only constructed has no grid. A changed
 * request comes in by callback, passes the visibility test and becomes a row whose Data points at
 * the request itself. A button takes the selected request, writes its next stage into the REQF
 * attribute and sends it on with an action number. Open books share one sort order.
 */
#include "Kx2RequestBookView.h"

#include "Formatter.h"
#include "GlobalSelection.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2BaseSessionModel.h"
#include "Kx2EventMgr.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2Utils.h"
#include "OrderActionControl.h"
#include "OrderbookPrint.h"
#include "ReqOrderBaseList.h"
#include "ResourceMan.h"
#include "UserConfigMgr.h"
#include "UserProfile.h"
#include "Kx2OrderUtils.h"
#include "MarketViewSupport.h"
#include "rtLanguageModule.h"
#include "rtDialogs.h"
#include "rtFileDialog.h"
#include "rtStringList.h"
#include "rtSysUtils.h"
#include "zubLog.h"
#include "zubOrder.h"
#include "zubOrderModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

// Holds a column id and not a position, so it stays right when columns are moved; SortRows turns
// it into a position. Being static, it is shared by all open books, as is the direction.
int TRequestBookGridView::GSortColumn = 0;
namespace {
// The grid whose test the request list asks about new requests.
TRequestBookGridView* gFilterOwner = nullptr;
}  // namespace
bool TRequestBookGridView::GSortAscending = false;

namespace {

// The registered factory makes a bare view; a working one comes from Clone.
struct RegisterRequestBook {
    RegisterRequestBook() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            5, [] { return static_cast<TFrameKx2Base*>(new TKx2RequestBookView); });
    }
} registerRequestBook;

QString rbText(const char* text) {
    // The resource strings first, else the program's texts.
    return MarketViewSupport::caption(text);
}

// Without a session the answer is false, so no right is assumed before there is a user to ask
// about.
bool rbEntitled(const char* code) {
    TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    return session && session->CheckEntitlement(QString::fromLatin1(code));
}

QString rbUser() {
    TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    return session ? session->GetLoginID() : QString();
}

// In each row the id equals the index, and ApplyLayoutText relies on that when it fetches a
// caption by id. A new column must keep this match, and both the upper bound of 16 there and the
// switch in rowTexts have to follow it.
const struct {
    int id;
    const char* caption;
    int width;
    bool left;
} kRequestColumns[] = {
    {0, "REQ_NO", 150, true},      {1, "ACTION", 100, true},     {2, "ACCOUNT", 120, true},
    {3, "ORDER_NO", 150, true},    {4, "SIDE", 60, true},        {5, "REMARK(S)", 200, true},
    {6, "SYMBOL", 80, true},       {7, "PRICE", 100, false},     {8, "QTY", 120, false},
    {9, "WORK_QTY", 120, false},   {10, "REQ_STATUS", 220, true}, {11, "LAST_USER", 100, true},
    {12, "USER", 100, true},       {13, "SOURCE", 100, true},    {14, "TIME", 100, true},
    {15, "LAST_TIME", 100, true},  {16, "FIX_MSG", 200, true},
};

// Trimmed and put in lower case, so that "ADD " and "add" are the same kind to the comparisons
// that use it.
QString kindOf(const TzubOrder* request) {
    return request->requestCommand().trimmed().toLower();
}

// Needs 0x400 set and both 0x800 and 0x1000 clear: flags of 0x400 are pending, flags of 0xC00 are
// not.
bool pending(const TzubOrder* r) {
    return (r->flags1 & 0x400) && !(r->flags1 & 0x800) && !(r->flags1 & 0x1000);
}

// Takes off one leading tag: "<Color=clred>R12" gives "R12". Text that does not start with a
// bracket, or has no closing one, comes back unchanged. Sorting and export need this because the
// colour is stored inside the cell text.
QString stripTag(const QString& text) {
    if (text.startsWith(u'<')) {
        const int end = int(text.indexOf(u'>'));
        if (end >= 0)
            return text.mid(end + 1);
    }
    return text;
}

void askOk(QWidget* parent, const QString& text, rt::TMsgDlgType type) {
    rt::DialogRequest request;
    request.caption = rbText("Request Book");
    request.text = text;
    request.type = type;
    request.buttons = rt::mbOK;
    request.parent = parent;
    rt::ShowDialog(request);
}

}  // namespace

// --- the grid ---

TRequestBookGridView::TRequestBookGridView(QWidget* owner) : TOrdGridBaseView(owner) {
    setObjectName(QStringLiteral("RequestBookGridView"));
    FOrderGrid->SetMultiSelect(true);
    FOrderGrid->SetRowSelect(true);
    FOrderGrid->SetColSizing(true);
    FOrderGrid->SetColMoving(true);
    FOrderGrid->SetShowRoot(false);
    FOrderGrid->SetShowButtons(false);
    FOrderGrid->SetShowLines(false);
    FOrderGrid->SetHTMLDrawing(true);
    FDoneColor = rt::TColor(0x808080);
    // Each new book starts sorted by the first column, descending.
    GSortColumn = 0;
    GSortAscending = false;
    FOrderGrid->OnTitleClick = [this](int col) { HeaderClick(col); };
}

TRequestBookGridView::~TRequestBookGridView() = default;

void TRequestBookGridView::BuildColumns() {
    // The defaults are added only to an empty list, so columns restored from a layout are kept.
    if (Columns.getCount() == 0)
        for (const auto& c : kRequestColumns)
            Columns.AddColumn(c.id, rbText(c.caption), c.left ? rt::alLeft : rt::alRight, c.width,
                              -1, csNormal);
    TOrdGridBaseView::BuildColumns();
    // Widths can be set only once the base has created the grid's columns; the loop ends at the
    // shorter of the two counts.
    for (int i = 0; i < Columns.getCount() && i < FOrderGrid->ColCount(); ++i)
        FOrderGrid->SetColWidths(i, Columns.getColInfo(i)->width);
}

// The stage is a digit kept as text. As used here, empty or 1 is a fresh request, 2 is accepted by
// sales and waiting for the trader, 3 is an add waiting to be assigned, 5 is rejected by sales, 6
// accepted by the trader, 7 rejected by the trader and 8 failed in execution.
QString TRequestBookGridView::Stage(const TzubOrder* request) {
    return request->ExtraAttr(QStringLiteral("REQF")).trimmed();
}

// Goes through a list of names and values, so that an existing REQF entry is replaced and the
// other attributes are carried over. The request itself is changed, before any action is sent.
void TRequestBookGridView::SetStage(TzubOrder* request, const QString& stage) {
    rt::TStringList extra;
    for (const QString& item : request->extraAttrs)
        extra.Add(item);
    extra.SetValue(QStringLiteral("REQF"), stage);
    request->extraAttrs = extra.toStringList();
}

// Gives nullptr when the request has no order number yet, when there is no order list, or when the
// list does not know the number. Callers have to test for it. The order is looked up at each call
// and not remembered, so a row never keeps hold of it.
TzubOrder* TRequestBookGridView::OrderOf(const TzubOrder* request) {
    TZUBOrderList* list = TZUBOrderList::getInstance();
    const QString number = request->zubOrderNo.trimmed();
    return list && !number.isEmpty() ? list->getOrderByOrderNum(number) : nullptr;
}

bool TRequestBookGridView::IsTraderOnly() const {
    TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    return session && session->IsHighTouchTrader();
}

// The flags choose the group and the stage chooses the wording. 0x800 is looked at before 0x1000,
// so a request with both is worded by the first group. A cancel with 0x800 and stage 7 reads
// "Rejected by Trader"; with stage 2 it matches none of the special stages and reads "Accepted by
// Sales". With none of the three flags the text is empty.
QString TRequestBookGridView::StatusText(const TzubOrder* r) {
    const QString kind = kindOf(r);
    const QString stage = Stage(r);
    const bool add = kind == QLatin1String("add");
    if (r->flags1 & 0x800) {
        // For an add in this group only stage 3 matters: it still needs a trader, and with another
        // stage it reads as assigned.
        if (add)
            return stage == QLatin1String("3") ? rbText("Pending Assign") : rbText("Assigned");
        if (stage == QLatin1String("6"))
            return rbText("Accepted by Trader");
        if (stage == QLatin1String("7"))
            return rbText("Rejected by Trader");
        if (stage == QLatin1String("5"))
            return rbText("Rejected by Sales");
        if (stage == QLatin1String("8"))
            return rbText("Request Execute Error");
        return rbText("Accepted by Sales");
    }
    if (r->flags1 & 0x1000) {
        if (stage == QLatin1String("7"))
            return rbText("Rejected by Trader");
        if (stage == QLatin1String("5"))
            return rbText("Rejected by Sales");
        if (stage == QLatin1String("8"))
            return rbText("Request Execute Error");
        return rbText("Aborted");
    }
    if (r->flags1 & 0x400)
        return stage == QLatin1String("2") ? rbText("Accepted by Sales") : rbText("Pending");
    return {};
}

// Two sets of rules apply. A trader-only user sees changes and cancels that have reached stage 2,
// 6, 7 or 8 and whose order has this user as dealer; other users see adds, changes and cancels at
// any stage. ignoreFilters passes over the check boxes and none of the other tests.
bool TRequestBookGridView::IsRequestVisible(const TzubOrder* r, bool ignoreFilters) const {
    const QString kind = kindOf(r);
    if (IsTraderOnly()) {
        if (kind == QLatin1String("add"))
            return false;
        const bool shown = kind == QLatin1String("change")   ? ignoreFilters || FShowChange
                           : kind == QLatin1String("cancel") ? ignoreFilters || FShowCancel
                                                             : false;
        if (!shown)
            return false;
        const QString stage = Stage(r);
        // The empty stage is tested first because at(0) must not be called on an empty string.
        if (stage.isEmpty() || !QStringLiteral("2678").contains(stage.at(0)))
            return false;
        // An order that is not in the list has no dealer to compare, so its request stays hidden
        // from the trader.
        TzubOrder* order = OrderOf(r);
        return order && order->GetDealer().compare(rbUser(), Qt::CaseInsensitive) == 0;
    }
    if (kind == QLatin1String("add"))
        return ignoreFilters || FShowAdd;
    if (kind == QLatin1String("change"))
        return ignoreFilters || FShowChange;
    if (kind == QLatin1String("cancel"))
        return ignoreFilters || FShowCancel;
    return false;
}

// Clone installs this as the request list's test for new requests. The check boxes are left out of
// it, so a request counts even while its kind is switched off in the grid.
bool TRequestBookGridView::IsRequestActionable(const TzubOrder* r) const {
    return pending(r) && IsRequestVisible(r, true);
}

// Fills the row's cells from the request and, where one is found, from its order. The colour is a
// tag in front of each text: requests with 0x800 or 0x1000 take the done colour, open ones are
// red, and the rest have no tag.
void TRequestBookGridView::rowTexts(TOrdGridNode* row, TzubOrder* r) {
    QString tag;
    if (r->flags1 & (0x800 | 0x1000))
        tag = QStringLiteral("<Color=%1>").arg(int(FDoneColor));
    else if (r->flags1 & 0x400)
        tag = QStringLiteral("<Color=clred>");
    const QString kind = kindOf(r);
    TzubOrder* order = OrderOf(r);
    const TFormatter& format = *Formatter;
    const bool cancel = kind == QLatin1String("cancel");
    QString orderRemark;
    // Once there is an order its remark is shown. The request's own remark stands in only for a
    // pending add that has no order number yet.
    if (order)
        orderRemark = order->GetRemark();
    else if (kind == QLatin1String("add") && r->zubOrderNo.trimmed().isEmpty() && pending(r))
        orderRemark = r->GetRemark();
    QString remark;
    // The request's message goes in front unless the order remark already contains it: message
    // "late" and remark "VIP" give "late;VIP", while remark "late VIP" is shown alone.
    if (!r->message.isEmpty() && !orderRemark.contains(r->message))
        remark = r->message + u';';
    remark += orderRemark;
    QString workQty;
    // Only a pending change to an order whose status is not in this list shows a worked quantity.
    // It is the order's quantity less what is still available: 1000 with 400 available gives 600.
    // A difference of 1e-9 or less counts as nothing and leaves the cell empty.
    if (kind == QLatin1String("change") && pending(r) && order &&
        !QList<int>{-1, 3, 4, 7, 14}.contains(order->status)) {
        const double worked = order->qty - order->getAvailableQty();
        if (std::fabs(worked) > 1e-9)
            workQty = format.FormatValue(TFormatter::kQuantity, worked);
    }
    rt::TStringList ref;
    ref.SetCommaText(r->userRef);
    for (int i = 0; i < Columns.getCount(); ++i) {
        // The switch and SetCell go by the column's id, so the texts stay right for whatever
        // column order a layout brings.
        const int id = Columns.getColInfo(i)->attr;
        QString text;
        switch (id) {
            case 0: text = r->reqNum(); break;
            case 1:
                text = kind == QLatin1String("add")      ? rbText("Add")
                       : kind == QLatin1String("change") ? rbText("Change")
                       : cancel                          ? rbText("Cancel")
                                                         : QString();
                break;
            case 2: text = r->account; break;
            case 3: text = r->zubOrderNo; break;
            case 4: {
                // The side text is made from a copy, because the order's short-sell mark has to be
                // put in first and the request must not be altered for display.
                TzubOrder copy;
                copy.assign(*r);
                if (order)
                    copy.shortSell = order->shortSell;
                text = rt::moduleText(copy.GetBuySellText());
                break;
            }
            case 5: text = remark; break;
            case 6: text = !r->symbol.isEmpty() ? r->symbol : order ? order->symbol : QString(); break;
            case 7: text = cancel ? QString() : format.FormatValue(TFormatter::kPrice, r->price); break;
            case 8: text = cancel ? QString() : format.FormatValue(TFormatter::kQuantity, r->qty); break;
            case 9: text = workQty; break;
            case 10: text = StatusText(r); break;
            case 11: text = r->lastUser(); break;
            case 12: text = r->user; break;
            case 13: text = r->orderSource; break;
            case 14: text = r->createTime; break;
            case 15: text = r->orderTime; break;
            case 16: text = UnescapeFieldText(ref.Values(QStringLiteral("58"))); break;
            default: break;
        }
        SetCell(row, id, tag + text);
    }
    // The empty deleter means that the row borrows the request and does not own it. Clearing rows
    // therefore frees no request, and a request must outlive the row that points at it.
    row->Data = std::shared_ptr<void>(r, [](void*) {});
}

// The request number identifies the row, so a repeated update rewrites its cells instead of adding
// a second row. A request without a number gets no row.
void TRequestBookGridView::UpdateRequestRow(TzubOrder* r) {
    if (!r || r->reqNum().trimmed().isEmpty())
        return;
    TOrdGridNode* row = FindRow(r->reqNum());
    const bool added = !row;
    if (!row)
        row = AddRow(r->reqNum());
    rowTexts(row, r);
    // While RefreshRequests is filling the grid, FLoaded is false and the sort waits until the
    // rows are in. Later on only a new row causes a sort; rewriting an existing one leaves it
    // where it is.
    if (added && FLoaded)
        SortRows();
    FOrderGrid->TextsChanged();
}

void TRequestBookGridView::RequestChanged(TzubOrder* r) {
    if (r && IsRequestVisible(r, false))
        UpdateRequestRow(r);
    // Told even when the request is not shown, because the view uses this call to redraw its
    // buttons for the selected request, whose rights or stage may have changed.
    if (FOnRequestChanged)
        FOnRequestChanged();
}

// Rebuilds the grid from the request list: rows are dropped, the visible requests are added
// unsorted, and one sort follows. Check boxes and trader transfers come through here because
// either can change which requests are visible.
void TRequestBookGridView::RefreshRequests() {
    FOrderGrid->BeginUpdate();
    ClearRows();
    FLoaded = false;
    if (FRequests)
        for (int i = 0; i < FRequests->GetCount(); ++i)
            if (TzubOrder* r = FRequests->GetRequestAt(i); r && IsRequestVisible(r, false))
                UpdateRequestRow(r);
    FLoaded = true;
    SortRows();
    FOrderGrid->EndUpdate();
    FOrderGrid->TextsChanged();
    TOrdGridNode* first = RowAt(0);
    // The old rows are gone, so the selection starts again at the first row. Its request, or
    // nullptr for an empty grid, is reported so that the view's buttons match.
    SelectRow(first);
    if (FOnSelectRequest)
        FOnSelectRequest(first ? static_cast<TzubOrder*>(first->Data.get()) : nullptr);
}

void TRequestBookGridView::SortRows() {
    // If the sort column is not among the present columns, the rows keep the order they have.
    const int col = ColumnOf(GSortColumn);
    if (col < 0)
        return;
    const bool asc = GSortAscending;
    FOrderGrid->CustomSort(FOrderGrid->RootNode(),
                           [col, asc](rt::TTreeGridNode* a, rt::TTreeGridNode* b) {
                               // The tag is removed first; otherwise the rows would be grouped by
                               // colour. The comparison is one of text and not of numbers, so
                               // ascending puts "100" before "20".
                               const QString x =
                                   stripTag(static_cast<TOrdGridNode*>(a)->CellTexts().value(col));
                               const QString y =
                                   stripTag(static_cast<TOrdGridNode*>(b)->CellTexts().value(col));
                               const int c = x.compare(y);
                               // Equal texts give false in both directions, as a less-than test
                               // must.
                               return asc ? c < 0 : c > 0;
                           });
}

// Takes a position and stores the id found there. The direction flips at each accepted click, also
// when the column is a different one: a new book starts descending, so its first click sorts
// ascending. Other open books share the setting but keep their rows as they are until they next
// sort.
void TRequestBookGridView::HeaderClick(int col) {
    if (col < 0 || col > 15)
        return;
    GSortColumn = Columns.getColInfo(col)->attr;
    GSortAscending = !GSortAscending;
    SortRows();
}

// Both callers come here before they touch the stage, so the request stays as it was. The text on
// screen goes through the translations, the one in the log does not.
void TRequestBookGridView::warnNotAssigned(const TzubOrder* r) {
    askOk(this, rbText("Order[%s] not assigned.").replace(QLatin1String("%s"), r->zubOrderNo),
          rt::mtWarning);
    zubLogMsg(QStringLiteral("order[%1] not assigned.").arg(r->zubOrderNo), zubLogWarning);
}

// One button serves two people in turn. An add goes to stage 3 with action 27. A change or cancel
// takes two acceptances: the first, by sales, moves it to stage 2 with action 29, and the second,
// by the trader, moves it from 2 to 6 with action 27.
void TRequestBookGridView::AcceptRequest(TzubOrder* r) {
    if (!r || !FOnRequestAction)
        return;
    if (kindOf(r) == QLatin1String("add")) {
        SetStage(r, QStringLiteral("3"));
        FOnRequestAction(r, 27);
        return;
    }
    if (r->zubOrderNo.trimmed().isEmpty())
        return;
    // Tested ahead of the dealer check below, because a request at stage 2 has already been passed
    // on and now awaits its final acceptance.
    if (Stage(r).compare(QLatin1String("2"), Qt::CaseInsensitive) == 0) {
        SetStage(r, QStringLiteral("6"));
        FOnRequestAction(r, 27);
        return;
    }
    TzubOrder* order = OrderOf(r);
    // Sales can pass a change or cancel on only when its order has a dealer to receive it;
    // otherwise the user is warned and nothing is sent.
    if (order && !order->GetDealer().isEmpty()) {
        SetStage(r, QStringLiteral("2"));
        FOnRequestAction(r, 29);
        return;
    }
    warnNotAssigned(r);
}

// An add is rejected at once and ends at stage 5. A change or cancel needs an order with a dealer,
// whichever side is rejecting it.
void TRequestBookGridView::RejectRequest(TzubOrder* r) {
    if (!r || !FOnRequestAction)
        return;
    if (kindOf(r) == QLatin1String("add")) {
        SetStage(r, QStringLiteral("5"));
        FOnRequestAction(r, 28);
        return;
    }
    if (r->zubOrderNo.trimmed().isEmpty())
        return;
    TzubOrder* order = OrderOf(r);
    if (!order || order->GetDealer().isEmpty()) {
        warnNotAssigned(r);
        return;
    }
    // The old stage is read before it is overwritten, since it tells who is rejecting. From 2, 3
    // or 4 the new stage is 7, the trader's rejection; from another stage, or none, it is 5, the
    // rejection by sales.
    const QString stage = Stage(r);
    SetStage(r, !stage.isEmpty() && QStringLiteral("234").contains(stage.at(0)) ? QStringLiteral("7")
                                                                                 : QStringLiteral("5"));
    FOnRequestAction(r, 28);
}

// Hands the order of a request to a dealer. Without a dealer, an order number or a known order it
// returns before anything is changed.
void TRequestBookGridView::AssignRequest(TzubOrder* r, const QString& group, const QString& dealer) {
    if (!r || dealer.isEmpty() || r->zubOrderNo.trimmed().isEmpty())
        return;
    TzubOrder* order = OrderOf(r);
    if (!order)
        return;
    if (OnChangeOrderAttr) {
        // The attributes are sent on a copy of the order, one name and value at a time, so the
        // order in the list is not altered here.
        TzubOrder change;
        change.assign(*order);
        change.setSysRefName(QStringLiteral("DLR"));
        change.setSysRefValue(dealer);
        OnChangeOrderAttr(&change);
        // The group is sent only when the brackets enclose the whole text: "[DESK1]" qualifies,
        // "DESK1" and "[A]B" do not.
        if (group.startsWith(u'[') && group.indexOf(u']') == group.size() - 1) {
            change.setSysRefName(QStringLiteral("UG"));
            change.setSysRefValue(group);
            OnChangeOrderAttr(&change);
        }
    }
    // Assigning leads to the same stage and action as an acceptance by sales, so the request next
    // waits for the trader.
    SetStage(r, QStringLiteral("2"));
    if (FOnRequestAction)
        FOnRequestAction(r, 29);
}

// Puts two named values into one comma text. The widths come from the grid itself, so columns the
// user has resized are saved as they stand, and they are joined with semicolons, as in
// 150;100;120. ApplyLayoutText looks for the same two names.
QString TRequestBookGridView::GetLayoutText() const {
    QStringList widths;
    for (int i = 0; i < FOrderGrid->ColCount(); ++i)
        widths << QString::number(FOrderGrid->Column(i).Width);
    return rt::joinCommaText({QStringLiteral("ColList=") + Columns.WriteObjectsToString(),
                              QStringLiteral("ColWidths=") + widths.join(u';')});
}

// The columns have to be restored before the widths, because BuildColumns sets each width from the
// column list and would undo what was applied earlier.
void TRequestBookGridView::ApplyLayoutText(const QString& text) {
    rt::TStringList values;
    values.SetCommaText(text);
    const QString list = values.Values(QStringLiteral("ColList"));
    if (!list.isEmpty()) {
        TcolList saved;
        saved.ReadObjectsFromString(list);
        TcolList rebuilt;
        for (int i = 0; i < saved.getCount(); ++i) {
            const PColinfo info = saved.getColInfo(i);
            // Ids outside 0 to 16 are dropped, which also keeps the index into the caption table
            // within its bounds. The caption comes from that table and not from the layout, so it
            // appears in the present language.
            if (info->attr >= 0 && info->attr <= 16)
                rebuilt.AddColumn(info->attr, rbText(kRequestColumns[info->attr].caption),
                                  info->alignment, info->width, info->precision, info->ColStyle);
        }
        // When no usable column is left, the present ones stay and the grid is not emptied of
        // columns. After a rebuild the rows are filled anew for the new columns.
        if (rebuilt.getCount() > 0) {
            Columns.Assign(rebuilt);
            BuildColumns();
            RefreshRequests();
        }
    }
    const QStringList widths =
        values.Values(QStringLiteral("ColWidths")).split(u';', Qt::SkipEmptyParts);
    for (int i = 0; i < widths.size() && i < FOrderGrid->ColCount(); ++i) {
        bool ok = false;
        const int w = widths.at(i).toInt(&ok);
        // A width that is no number, or not above zero, is logged and skipped; the column keeps
        // the width it has and the later ones are still applied.
        if (ok && w > 0)
            FOrderGrid->SetColWidths(i, w);
        else
            zubLogMsg(QStringLiteral("Error found when applying OrderGrid column width in "
                                     "RequestBookView: ") + widths.at(i),
                      zubLogWarning);
    }
}

// --- the view ---

TKx2RequestBookView::TKx2RequestBookView(QWidget* owner) : TFrameKx2Base(owner) {
    // No widgets are made here. Clone calls build for that, which is why the destructor and the
    // layout and colour methods test FGrid before using it.
    setObjectName(QStringLiteral("Kx2RequestBookView"));
    resize(800, 400);
}

TKx2RequestBookView::~TKx2RequestBookView() {
    // The request callback goes first, since it reaches for FGrid.
    m_requests.reset();
    // m_transfer is set only if Clone found an order list to register with. The list is fetched
    // again here because it may no longer exist.
    if (m_transfer)
        if (TZUBOrderList* list = TZUBOrderList::getInstance())
            list->RemoveTransferTraderCallback(TObjectRef(this));
    // A request arriving later must not reach a grid that is gone; a newer book's test stays.
    // Only a list that is still the program's is told: one already gone is not touched.
    if (FGrid && gFilterOwner == FGrid) {
        if (FGrid->FRequests && TZUBReqOrderBaseList::GetInstance() == FGrid->FRequests)
            FGrid->FRequests->NewRequestFilter = nullptr;
        gFilterOwner = nullptr;
    }
}

QString TKx2RequestBookView::GetMenuCaption() const {
    return rbText("Request Book");
}

// Three conditions must hold together: the right, mode 0 and a preference that begins with y in
// either case. "Yes" passes, an empty value does not.
bool TKx2RequestBookView::GetIsVisible() const {
    return rbEntitled("ORDApprReq") && TKx2ApplicationProfile::GetInstance().Mode == 0 &&
           TUserConfigMgr::GetInstance()
               .GetStrValue(QStringLiteral("Preference"), QStringLiteral("ReceiveOrdReq"))
               .startsWith(u'y', Qt::CaseInsensitive);
}

// Makes a complete view. The order of the steps matters: build creates the grid that the later
// steps use, InitView applies the limits of a trader-only user, and the callbacks are in place
// before the first refresh so that its selection reaches the buttons.
TFrameKx2Base* TKx2RequestBookView::Clone() {
    auto* view = new TKx2RequestBookView;
    view->build();
    view->InitView();
    view->FGrid->BuildColumns();
    // The grid knows nothing of the action service, which is looked up at each call; when there is
    // none, nothing is sent.
    view->FGrid->FOnRequestAction = [](TzubOrder* r, int action) {
        if (TOrderActionControl* actions = TOrderActionControl::GetInstance())
            actions->UpdateRequest(r, action);
    };
    view->FGrid->OnChangeOrderAttr = [](TzubOrder* order) {
        TOrderActionControl* actions = TOrderActionControl::GetInstance();
        return actions && actions->ChangeOrderAttr(nullptr, order);
    };
    view->m_colours = TKx2EventMgr::GetInstance()->ListenChannel(
        kx2cid::COLORUPDATE, [view](TObjectRef, TObjectRef) { view->ColorUpdate(); }, view);
    if (TZUBOrderList* list = TZUBOrderList::getInstance()) {
        // A transfer can change an order's dealer, and a trader's view depends on the dealer, so
        // the whole grid is rebuilt instead of one row being updated.
        list->RegisterTransferTrader(TObjectRef(view), [view](TObjectRef e, TObjectRef) {
            if (e.as<TzubOrder>())
                view->FGrid->RefreshRequests();
        });
        view->m_transfer = true;
    }
    view->ColorUpdate();
    if (TZUBReqOrderBaseList* requests = TZUBReqOrderBaseList::GetInstance()) {
        view->FGrid->FRequests = requests;
        view->FGrid->FOnSelectRequest = [view](TzubOrder* r) { view->RequestSelected(r); };
        view->FGrid->FOnRequestChanged = [view] { view->UpdateActionPanels(view->FSelected); };
        view->m_requests = TZUBReqOrderBaseList::RegisterRequestCallback(
            TObjectRef(view), [view](TzubOrder* r) { view->FGrid->RequestChanged(r); });
        TRequestBookGridView* grid = view->FGrid;
        // The list holds a single test, so the newest book takes it over. The lambda keeps a bare
        // grid pointer, and gFilterOwner lets the destructor tell whether the test is still its
        // own.
        requests->NewRequestFilter = [grid](TzubOrder* r) { return grid->IsRequestActionable(r); };
        gFilterOwner = grid;
    }
    view->FGrid->RefreshRequests();
    return view;
}

// Creates the widgets and connects them, without loading data. The grid has to exist before the
// connections at the end, since the lambdas there use it.
void TKx2RequestBookView::build() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    pnlBtns = new QFrame(this);
    pnlBtns->setObjectName(QStringLiteral("pnlBtns"));
    auto* top = new QHBoxLayout(pnlBtns);
    top->setContentsMargins(2, 2, 2, 2);
    pnlAcceptNReject = new QFrame(pnlBtns);
    pnlAcceptNReject->setObjectName(QStringLiteral("pnlAcceptNReject"));
    auto* ar = new QHBoxLayout(pnlAcceptNReject);
    ar->setContentsMargins(0, 0, 0, 0);
    btnAccept = new QPushButton(rbText("Accept"), pnlAcceptNReject);
    btnAccept->setObjectName(QStringLiteral("btnAccept"));
    btnAccept->setStyleSheet(QStringLiteral("color: green"));
    btnReject = new QPushButton(rbText("Reject"), pnlAcceptNReject);
    btnReject->setObjectName(QStringLiteral("btnReject"));
    btnReject->setStyleSheet(QStringLiteral("color: red"));
    ar->addWidget(btnAccept);
    ar->addWidget(btnReject);
    pnlAssign = new QFrame(pnlBtns);
    pnlAssign->setObjectName(QStringLiteral("pnlAssign"));
    auto* as = new QHBoxLayout(pnlAssign);
    as->setContentsMargins(0, 0, 0, 0);
    lblTraderNGroup = new QLabel(rbText("Trader/Group:"), pnlAssign);
    lblTraderNGroup->setObjectName(QStringLiteral("lblTraderNGroup"));
    cmbGroup = new QComboBox(pnlAssign);
    cmbGroup->setObjectName(QStringLiteral("cmbGroup"));
    cmbGroup->setMinimumWidth(100);
    cmbTrader = new QComboBox(pnlAssign);
    cmbTrader->setObjectName(QStringLiteral("cmbTrader"));
    cmbTrader->setMinimumWidth(100);
    btnAssign = new QPushButton(rbText("Assign"), pnlAssign);
    btnAssign->setObjectName(QStringLiteral("btnAssign"));
    for (QWidget* w : std::initializer_list<QWidget*>{lblTraderNGroup, cmbGroup, cmbTrader, btnAssign})
        as->addWidget(w);
    pnlExport = new QFrame(pnlBtns);
    pnlExport->setObjectName(QStringLiteral("pnlExport"));
    auto* ex = new QHBoxLayout(pnlExport);
    ex->setContentsMargins(0, 0, 0, 0);
    btnExport = new QPushButton(rbText("Export"), pnlExport);
    btnExport->setObjectName(QStringLiteral("btnExport"));
    ex->addWidget(btnExport);
    top->addWidget(pnlAcceptNReject);
    top->addWidget(pnlAssign);
    top->addStretch(1);
    top->addWidget(pnlExport);
    outer->addWidget(pnlBtns);

    FGrid = new TRequestBookGridView(this);
    outer->addWidget(FGrid, 1);

    pnlFilter = new QFrame(this);
    pnlFilter->setObjectName(QStringLiteral("pnlFilter"));
    auto* bottom = new QHBoxLayout(pnlFilter);
    bottom->setContentsMargins(4, 2, 4, 2);
    auto box = [this, bottom](const char* name, const char* caption) {
        auto* b = new QCheckBox(rbText(caption), pnlFilter);
        b->setObjectName(QString::fromLatin1(name));
        // Checked before the toggled signals are connected below, so setting the starting state
        // causes no refresh.
        b->setChecked(true);
        bottom->addWidget(b);
        return b;
    };
    cbxAdd = box("cbxAdd", "Add");
    cbxChange = box("cbxChange", "Change");
    cbxCancel = box("cbxCancel", "Cancel");
    bottom->addStretch(1);
    outer->addWidget(pnlFilter);
    // Both stay hidden until the selected request and the user's rights call for one of them;
    // UpdateActionPanels shows at most one at a time.
    pnlAcceptNReject->hide();
    pnlAssign->hide();

    connect(btnAccept, &QPushButton::clicked, this, [this] { btnAcceptClick(); });
    connect(btnReject, &QPushButton::clicked, this, [this] { btnRejectClick(); });
    connect(btnAssign, &QPushButton::clicked, this, [this] { btnAssignClick(); });
    connect(btnExport, &QPushButton::clicked, this, [this] { btnExportClick(); });
    connect(cmbGroup, &QComboBox::currentIndexChanged, this, [this] { cmbGroupChange(); });
    connect(cbxAdd, &QCheckBox::toggled, this, [this](bool on) {
        FGrid->FShowAdd = on;
        FGrid->RefreshRequests();
    });
    connect(cbxChange, &QCheckBox::toggled, this, [this](bool on) {
        FGrid->FShowChange = on;
        FGrid->RefreshRequests();
    });
    connect(cbxCancel, &QCheckBox::toggled, this, [this](bool on) {
        FGrid->FShowCancel = on;
        FGrid->RefreshRequests();
    });
    // The buttons act on a single request. One selected row gives its request, several give
    // nullptr and so hide the buttons, and with none selected the grid's current row is used.
    FGrid->FOrderGrid->OnSelectionChange = [this] {
        const QList<rt::TTreeGridNode*> rows = FGrid->FOrderGrid->SelectedNodes();
        TzubOrder* r = nullptr;
        if (rows.size() == 1)
            r = static_cast<TzubOrder*>(static_cast<TOrdGridNode*>(rows.first())->Data.get());
        else if (rows.isEmpty())
            if (TOrdGridNode* current = FGrid->SelectedRow())
                r = static_cast<TzubOrder*>(current->Data.get());
        RequestSelected(r);
    };
    FGrid->FOrderGrid->OnDblClick = [this](QPoint pos) {
        auto* row = static_cast<TOrdGridNode*>(FGrid->FOrderGrid->GetNodeAt(pos.x(), pos.y()));
        auto* r = row ? static_cast<TzubOrder*>(row->Data.get()) : nullptr;
        // The trimmed order number is published under key 4003 of the global selection. A double
        // click beside the rows, or on a request without an order number, does nothing.
        if (r && !r->zubOrderNo.trimmed().isEmpty())
            TGlobalSelection::GetInstance().setValue(4003, r->zubOrderNo.trimmed());
    };
}

void TKx2RequestBookView::InitView() {
    // IsRequestVisible refuses adds to such a user, so a check box for them would have no effect.
    if (FGrid->IsTraderOnly()) {
        cbxAdd->hide();
        FGrid->FShowAdd = false;
    }
    QStringList groups;
    if (TUserProfile* profile = TUserProfile::GetInstance())
        groups = rt::splitCommaText(profile->UserGroup);
    groups.removeAll(QString());
    // Groups are sorted before the single traders are appended, so they stay together at the top.
    // Traders follow in the order of the member text, without those already listed.
    groups.sort();
    if (TZUBReqOrderBaseList* requests = TZUBReqOrderBaseList::GetInstance())
        if (TUserProfile* profile = TUserProfile::GetInstance())
            for (const QString& line : profile->MemberText.split(u'\n')) {
                const QString member = line.trimmed();
                if (!member.isEmpty() && requests->IsTrader(member) && !groups.contains(member))
                    groups << member;
            }
    // Filling the box would otherwise fire cmbGroupChange. It is called once by hand at the end
    // instead, which also prepares the trader box when there are no groups at all.
    const QSignalBlocker block(cmbGroup);
    cmbGroup->addItems(groups);
    if (cmbGroup->count() > 0) {
        cmbGroup->setCurrentIndex(0);
    }
    cmbGroupChange();
}

// An entry with brackets is a group: for "[DESK1]" the members of DESK1 are fetched and sorted.
// Other entries name one trader, so the trader box is disabled, and btnAssignClick reads that
// state to decide where the dealer comes from.
void TKx2RequestBookView::cmbGroupChange() {
    cmbTrader->clear();
    const QString text = cmbGroup->currentText();
    QStringList traders;
    if (text.contains(u'[') && text.contains(u']')) {
        cmbTrader->setEnabled(true);
        if (TZUBReqOrderBaseList* requests = TZUBReqOrderBaseList::GetInstance()) {
            QString name = text;
            name.remove(u'[').remove(u']');
            traders = requests->GetGroupMembers(name).split(u',', Qt::SkipEmptyParts);
            for (QString& t : traders)
                t = t.trimmed();
            traders.sort();
        }
    } else {
        cmbTrader->setEnabled(false);
    }
    cmbTrader->addItems(traders);
    // Inserted after the sorted names, so ALL is first and is the choice set below.
    cmbTrader->insertItem(0, QStringLiteral("ALL"));
    cmbTrader->setCurrentIndex(0);
}

void TKx2RequestBookView::RequestSelected(TzubOrder* r) {
    // A borrowed pointer: the request belongs to someone else, and the buttons use it later.
    FSelected = r;
    UpdateActionPanels(r);
}

// The stage decides whose turn it is. A fresh request, with stage empty or 1, belongs to a user
// with the Sales right; at stage 2 a change or cancel belongs to the trader who is the dealer of
// its order. At stage 6, for example, nobody can act any more, and 0x1000 rules out every stage.
bool TKx2RequestBookView::CanAcceptReject(const TzubOrder* r) const {
    if (!r || (r->flags1 & 0x1000))
        return false;
    const QString kind = r->requestCommand().trimmed().toLower();
    const QString stage = TRequestBookGridView::Stage(r);
    const bool fresh = stage.isEmpty() || stage == QLatin1String("1");
    if (kind == QLatin1String("add"))
        return rbEntitled("Sales") && fresh;
    if (fresh)
        return rbEntitled("Sales");
    if (stage == QLatin1String("2")) {
        TzubOrder* order = TRequestBookGridView::OrderOf(r);
        // The dealer is the same user whatever the case it was typed in, as the list shows it.
        return rbEntitled("Trader") && order &&
               order->GetDealer().compare(rbUser(), Qt::CaseInsensitive) == 0;
    }
    return false;
}

// Both panels are hidden first, so an early return leaves neither on screen.
void TKx2RequestBookView::UpdateActionPanels(TzubOrder* r) {
    pnlAcceptNReject->hide();
    pnlAssign->hide();
    if (!r || (!rbEntitled("Sales") && !rbEntitled("Trader")))
        return;
    if (r->flags1 & 0x800) {
        TzubOrder* order = TRequestBookGridView::OrderOf(r);
        // An add in this state can be assigned only while its order is in the list and has no
        // dealer yet.
        if (rbEntitled("Sales") && r->requestCommand().trimmed().compare(QLatin1String("add"), Qt::CaseInsensitive) == 0 &&
            order && order->GetDealer().isEmpty()) {
            pnlAssign->show();
            const QString g = cmbGroup->currentText();
            // A single trader from the group box needs no second choice, so the trader box is
            // enabled only for a fully bracketed group, the form AssignRequest tests for as well.
            cmbTrader->setEnabled(g.startsWith(u'[') && g.indexOf(u']') == g.size() - 1);
        }
    } else if ((r->flags1 & 0x400) && CanAcceptReject(r)) {
        pnlAcceptNReject->show();
    }
}

// Each action asks again whether the user may take it: the panels may have been drawn for
// rights the session no longer holds.
void TKx2RequestBookView::btnAcceptClick() {
    if (FSelected && CanAcceptReject(FSelected))
        FGrid->AcceptRequest(FSelected);
}

void TKx2RequestBookView::btnRejectClick() {
    if (FSelected && CanAcceptReject(FSelected))
        FGrid->RejectRequest(FSelected);
}

void TKx2RequestBookView::btnAssignClick() {
    if (!FSelected || !rbEntitled("Sales"))
        return;
    QString dealer, group;
    // With the box enabled, a group has been chosen: "[DESK1]" with trader T1 gives dealer T1, and
    // with ALL the dealer is "[DESK1]" itself. With it disabled, the group box holds the dealer's
    // name and the group stays empty, so no group change is sent.
    if (cmbTrader->isEnabled()) {
        dealer = cmbTrader->currentText();
        if (dealer.compare(QLatin1String("ALL"), Qt::CaseInsensitive) == 0)
            dealer = cmbGroup->currentText();
        group = cmbGroup->currentText();
    } else {
        dealer = cmbGroup->currentText();
    }
    FGrid->AssignRequest(FSelected, group, dealer);
}

void TKx2RequestBookView::btnExportClick() {
    rt::SaveDialogRequest request;
    request.parent = this;
    // The time to the second and the login name go into the proposed name, so that successive
    // exports get different names.
    request.fileName = QStringLiteral("REQUEST BOOK-") +
                       QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss-")) +
                       rbUser();
    request.defaultExt = QStringLiteral("csv");
    request.filter = QStringLiteral("CSV(Comma delimited)(*.csv)|*.csv");
    request.overwritePrompt = true;
    const QString path = rt::PromptSaveFile(request);
    if (path.isEmpty())
        return;
    // Every visible row, every column, each cell quoted with its quotes doubled; the colour
    // tags of the cells stay in the grid.
    QStringList lines;
    const rt::TTreeGrid& grid = *FGrid->FOrderGrid;
    QStringList header;
    for (int c = 0; c < grid.ColCount(); ++c)
        header << CsvCell(grid.Column(c).Caption);
    lines << header.join(u',');
    for (int i = 0; i < FGrid->RowCount(); ++i) {
        const TOrdGridNode* row = FGrid->RowAt(i);
        QStringList cells;
        for (int c = 0; c < grid.ColCount(); ++c) {
            // Cells are stored by field, which can differ from the position on screen. A column
            // with a negative field falls back on its position.
            const int field = grid.Column(c).Field >= 0 ? grid.Column(c).Field : c;
            cells << CsvCell(stripTag(row->CellTexts().value(field)));
        }
        lines << cells.join(u',');
    }
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // export leaves an existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        askOk(this, file.errorString(), rt::mtError);
        return;
    }
    // The UTF-8 byte order mark, by which spreadsheet programs recognise the encoding of the names
    // and remarks.
    file.write("\xEF\xBB\xBF");
    for (const QString& line : lines)
        file.write(line.toUtf8() + "\r\n");
    // commit also fails when an earlier write did, which is why the writes above are not tested
    // one by one.
    if (!file.commit())
        askOk(this, file.errorString(), rt::mtError);
}

QByteArray TKx2RequestBookView::GetLayoutData() {
    return FGrid ? GetBytes(FGrid->GetLayoutText()) : QByteArray();
}

void TKx2RequestBookView::SetLayoutData(const QByteArray& data) {
    TFrameKx2Base::SetLayoutData(data);
    // Empty data, which GetLayoutData gives for a view without a grid, leaves the columns as they
    // are.
    if (FGrid && !data.isEmpty())
        FGrid->ApplyLayoutText(GetString(data));
}

void TKx2RequestBookView::ColorUpdate() {
    // The colours are read first because BackColor, used for the panels below, belongs to the
    // frame. Clone calls this once, and later colour events call it again.
    InitializeColor();
    for (QWidget* w : std::initializer_list<QWidget*>{this, pnlBtns, pnlAcceptNReject, pnlAssign,
                                                      pnlExport, pnlFilter})
        if (w)
            applyWindowColor(w, BackColor);
    if (FGrid)
        FGrid->ApplyColors();
}
