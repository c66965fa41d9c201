/*
 * Builds the dialog that approves or rejects several pending requests of one order, with one row
 * per request. SetApproveOrder or SetRejectOrder fixes the mode and fills the form; ticking a row
 * reports back to the form, which then decides whether the OK button is usable. OK gathers the
 * ticked rows into an id list and a matching reason list and closes the dialog, leaving the
 * sending to the caller. The rows also listen for reason lists and order updates, and
 * TReasonHandler turns the end of a reason reply into the event that makes them reload.
 */
#include "MultipleApprForm.h"

#include "GlobalSelection.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2Utils.h"
#include "RecordServices.h"
#include "RejectReason.h"
#include "ResourceMan.h"
#include "MsgForm.h"
#include "UserConfigMgr.h"
#include "rtColor.h"
#include "zubContainers.h"
#include "zubOrder.h"
#include "zubOrderBaseModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The form's captions in the user's language; their ids are the form's own, as the order
// book's "APPROVE" and "REJECT" buttons are written in capitals.
QString captionText(const char* english) {
    return TResourceMan::GetInstance().GetOwnCaption(
        "Approval", english, TUserConfigMgr::GetInstance().GetIntValue("Preference", "Language"));
}

// Gives null both for a null order and when there is no order list, so callers must test the
// result before they count or walk it.
TElHashList* requestsOf(const TzubOrder* order) {
    TZUBOrderBaseList* list = TZUBOrderBaseList::GetInstance();
    return order && list ? list->GetMultipleApproveOrderList(order->zubOrderNo) : nullptr;
}

}  // namespace

TMultipleApproveErrorView::TMultipleApproveErrorView(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("TMultipleApproveErrorView"));
    auto* layout = new QHBoxLayout(this);
    cbSelect = new QCheckBox(this);
    cbSelect->setObjectName(QStringLiteral("cbSelect"));
    lblErrMsg = new QLabel(this);
    lblErrMsg->setWordWrap(true);
    cbReason = new QComboBox(this);
    cbReason->setObjectName(QStringLiteral("cbReason"));
    cbReason->setEditable(true);
    layout->addWidget(cbSelect);
    layout->addWidget(lblErrMsg, 1);
    layout->addWidget(cbReason, 1);
    connect(cbSelect, &QCheckBox::toggled, this, [this] {
        if (OnActionClick)
            OnActionClick();
    });
}

// A null request leaves the row untouched. The request's message also goes into lblErrMsg, but
// SetOrder hides that label and shows the text on the check box instead.
void TMultipleApproveErrorView::SetActionOrder(const TzubOrder* request, int action) {
    if (!request)
        return;
    m_approvalId = request->approvalId();
    lblErrMsg->setText(request->message);
    SetOrder(const_cast<TzubOrder*>(request), action);
    // This has to follow SetOrder, which sets the box from the action rule alone. A request that
    // is not pending (status 5) or has no approval id cannot be ticked, since btnOKClick would
    // have no id to report for it.
    if (request->status != 5 || m_approvalId.isEmpty())
        cbSelect->setEnabled(false);
}

// One rule shared by all rows; it is asked when a row is filled and again on each update of its
// order.
std::function<bool(TzubOrder*, int)> TMultipleApproveErrorView::ActionAllowed;

TMultipleApproveErrorView::~TMultipleApproveErrorView() {
    // A late reason reply or approval update must reach no freed row.
    removeListeners();
}

// The flag makes a second call harmless, so both SetOrder and the destructor can call this without
// knowing whether anything was registered. Both reason channels are cleared although a row joins
// just one of them, which spares this method from knowing which action the row was last given.
void TMultipleApproveErrorView::removeListeners() {
    if (!m_listening)
        return;
    m_listening = false;
    TGlobalSelection& selection = TGlobalSelection::GetInstance();
    selection.RemoveChannelizedCallback(kx2cid::APPROVEREASONUPDATE, TObjectRef(this));
    selection.RemoveChannelizedCallback(kx2cid::REJECTREASONUPDATE, TObjectRef(this));
    if (TZUBOrderBaseList* list = TZUBOrderBaseList::GetInstance())
        list->RemoveMultipleApproveOrderUpdate(TObjectRef(this));
}

void TMultipleApproveErrorView::SetOrder(TzubOrder* order, int action) {
    // Dropping the old registrations first keeps a row that is given another order from being
    // called twice for one event.
    removeListeners();
    m_shown = order;
    m_action = action;
    // Called for its effect, not its result: the first call in the process constructs the handler,
    // which starts loading the reason lists.
    TReasonHandler::GetInstance();
    m_listening = true;
    TGlobalSelection::GetInstance().RegisterChannelizedCallback(
        action == 10 ? kx2cid::APPROVEREASONUPDATE : kx2cid::REJECTREASONUPDATE,
        [this](TObjectRef, TObjectRef) { LoadReasons(); }, TObjectRef(this));
    if (TZUBOrderBaseList* list = TZUBOrderBaseList::GetInstance())
        list->RegisterMultipleApproveOrderUpdate(
            TObjectRef(this), [this](TObjectRef event, TObjectRef) { OrderActionsChanged(event); });
    if (!order)
        return;
    cbSelect->setText(order->message);
    lblErrMsg->hide();
    // The box width less 25 is the space counted for the text, kept at 1 or more so that the next
    // line never divides by zero.
    const int room = std::max(1, cbSelect->width() - 25);
    // Division rounded up: a text 500 wide in a room of 200 gives (500 + 199) / 200 = 3 lines,
    // while one of 400 gives 2. The row keeps its height whatever the result; more than one line
    // just adds the full message as a tooltip.
    const int lines = (cbSelect->fontMetrics().horizontalAdvance(order->message) + room - 1) / room;
    RowHeight = 30;
    if (lines > 1)
        cbSelect->setToolTip(order->message);
    setFixedHeight(RowHeight);
    // The range test comes first, so the bound rule is never asked about an action outside 0 to
    // 95. OrderActionsChanged repeats the same condition; change the two together.
    const bool allowed = action >= 0 && action <= 95 && (!ActionAllowed || ActionAllowed(order, action));
    cbSelect->setEnabled(allowed);
    cbReason->setEnabled(allowed);
    LoadReasons();
}

// Runs once when the row is filled and again when the reason event for its action fires. The combo
// is emptied first, so a repeated load does not list the reasons twice.
void TMultipleApproveErrorView::LoadReasons() {
    cbReason->clear();
    bool ok = false;
    int language = TRecordServices::Instance().Preference(QStringLiteral("Language")).toInt(&ok);
    // A language preference that is missing or not a number counts as 1, which selects the English
    // lists; every other value selects the Chinese ones.
    if (!ok)
        language = 1;
    const TRejectReason& r = TRejectReason::GetInstance();
    if (language == 1)
        cbReason->addItems(m_action == 2 ? r.RejectEnglish : r.ApprovalEnglish);
    else
        cbReason->addItems(m_action == 2 ? r.RejectChinese : r.ApprovalChinese);
}

// The row hears of updates to other orders too, so it compares the pointer with the order it shows
// and ignores the rest.
void TMultipleApproveErrorView::OrderActionsChanged(TObjectRef event) {
    TzubOrder* order = event.as<TzubOrder>();
    if (!order || order != m_shown)
        return;
    const bool allowed = m_action >= 0 && m_action <= 95 &&
                         (!ActionAllowed || ActionAllowed(order, m_action));
    cbSelect->setEnabled(allowed);
    cbReason->setEnabled(allowed);
    // Clearing the tick fires toggled, which calls OnActionClick, so the form recounts its rows
    // and disables OK if this was the last one ticked.
    if (!allowed)
        cbSelect->setChecked(false);
}

// Constructed on first use and kept for the life of the process, so the lists are requested here
// once however many rows are created.
TReasonHandler& TReasonHandler::GetInstance() {
    static TReasonHandler handler;
    return handler;
}

// The callbacks are set before Load, so that a reply to it finds them in place. In mode 0 none are
// set, and rows then rely on the lists already being filled when they call LoadReasons.
TReasonHandler::TReasonHandler() {
    TRejectReason& reasons = TRejectReason::GetInstance();
    if (TKx2ApplicationProfile::GetInstance().Mode != 0) {
        reasons.SetApprovalReasonCallback(
            [](TRejectReason*, const QStringList&, bool last, const QStringList&) {
                TReasonHandler::GetInstance().OnApprovalReasons(last);
            });
        reasons.SetRejectReasonCallback(
            [](TRejectReason*, const QStringList&, bool last, const QStringList&) {
                TReasonHandler::GetInstance().OnRejectReasons(last);
            });
    }
    reasons.Load();
}

// A reply may come in several parts. Waiting for the last one makes the rows reload once, from a
// complete list, instead of once per part.
void TReasonHandler::OnApprovalReasons(bool last) {
    if (last)
        TGlobalSelection::GetInstance().FireChannelizedEvent(kx2cid::APPROVEREASONUPDATE, nullptr);
}

void TReasonHandler::OnRejectReasons(bool last) {
    if (last)
        TGlobalSelection::GetInstance().FireChannelizedEvent(kx2cid::REJECTREASONUPDATE, nullptr);
}

QString TMultipleApproveErrorView::ReasonText() const {
    return cbReason->currentText();
}

TMultipleApprForm::TMultipleApprForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("MultipleApprForm"));
    setWindowTitle(QStringLiteral("MultipleApprForm"));
    auto* layout = new QVBoxLayout(this);
    lblOrderNo = new QLabel(captionText("Order No:") + u' ', this);
    lblOrderNo->setObjectName(QStringLiteral("lblOrderNo"));
    layout->addWidget(lblOrderNo);
    pCap = new QFrame(this);
    pCap->setObjectName(QStringLiteral("pCap"));
    auto* cap = new QHBoxLayout(pCap);
    lblErrMsg = new QLabel(captionText("Error Message"), pCap);
    lblReason = new QLabel(captionText("Approval Reason"), pCap);
    cap->addWidget(lblErrMsg, 1);
    cap->addWidget(lblReason, 1);
    layout->addWidget(pCap);
    pMsg = new QFrame(this);
    pMsg->setObjectName(QStringLiteral("pMsg"));
    auto* rows = new QVBoxLayout(pMsg);
    rows->setAlignment(Qt::AlignTop);
    layout->addWidget(pMsg, 1);
    pBtn = new QFrame(this);
    pBtn->setObjectName(QStringLiteral("pBtn"));
    auto* buttons = new QHBoxLayout(pBtn);
    btnOK = new QPushButton(pBtn);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    layout->addWidget(pBtn);
    // The button is wired to btnOKClick instead of accept, so the result lists are filled before
    // the dialog closes.
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    // Read once, at construction; HandleActionClick uses this copy to choose the button's colour.
    m_scheme = TUserConfigMgr::GetInstance().GetStrValue(QStringLiteral("Preference"),
                                                         QStringLiteral("Color"));
}

// Stops at the first request with status 5. A null order or a missing list gives false, because
// the loop condition tests the list before each pass.
bool TMultipleApprForm::HasPendingRequest(const TzubOrder* order) {
    TElHashList* requests = requestsOf(order);
    for (int i = 0; requests && i < requests->Count(); ++i)
        if (auto* r = static_cast<TzubOrder*>(requests->GetByIndex(i)); r && r->status == 5)
            return true;
    return false;
}

// Mode must be set before InitializeUI, which takes the captions and the rows' action code from
// it. The order is kept as a plain pointer and is not owned by the form.
void TMultipleApprForm::SetApproveOrder(TzubOrder* order) {
    m_order = order;
    Mode = 1;
    InitializeUI();
}

void TMultipleApprForm::SetRejectOrder(TzubOrder* order) {
    m_order = order;
    Mode = 0;
    InitializeUI();
}

void TMultipleApprForm::InitializeUI() {
    if (!m_order)
        return;
    // Nothing is ticked yet; HandleActionClick enables the button once a usable row is.
    btnOK->setEnabled(false);
    lblOrderNo->setText(captionText("Order No:") + u' ' + m_order->zubOrderNo);
    QFont bold = lblOrderNo->font();
    bold.setBold(true);
    bold.setPointSize(12);
    lblOrderNo->setFont(bold);
    QFont okFont = btnOK->font();
    okFont.setBold(true);
    btnOK->setFont(okFont);
    lblErrMsg->setText(captionText("Error Message"));
    const bool approve = Mode == 1;
    lblReason->setText(approve ? captionText("Approval Reason") : captionText("Reject Reason"));
    btnOK->setText(approve ? captionText("Approve") : captionText("Reject"));
    setWindowTitle(approve ? captionText("Approve") : captionText("Reject"));
    TElHashList* requests = requestsOf(m_order);
    // With no requests the form keeps its captions and a disabled OK button, but gets no rows,
    // colours or new height.
    if (!requests || requests->Count() == 0)
        return;
    updateColor();
    int height = 0;
    for (int i = 0; i < requests->Count(); ++i) {
        auto* request = static_cast<TzubOrder*>(requests->GetByIndex(i));
        // The same status test as in HasPendingRequest, so a form opened after that check returned
        // true finds at least one row to show, provided the list has not changed since.
        if (!request || request->status != 5)
            continue;
        // pMsg owns the row as its Qt parent; Rows merely refers to it.
        auto* row = new TMultipleApproveErrorView(pMsg);
        // 10 and 2 are the action codes the row uses to choose its reason list and event channel;
        // they are distinct from Mode, which is 1 or 0.
        row->SetActionOrder(request, approve ? 10 : 2);
        row->OnActionClick = [this] { HandleActionClick(); };
        pMsg->layout()->addWidget(row);
        Rows << row;
        height += row->sizeHint().height();
    }
    // The 95 is added for everything around the rows: two rows with a height hint of 40 give 80 +
    // 95 = 175.
    resize(width(), height + 95);
}

// Recounts all rows on each tick instead of keeping a counter, so a row disabled by an order
// update simply stops counting.
void TMultipleApprForm::HandleActionClick() {
    bool any = false;
    for (TMultipleApproveErrorView* row : Rows)
        any = any || (row->cbSelect->isEnabled() && row->cbSelect->isChecked());
    btnOK->setEnabled(any);
    // The purple (approve) or dark red (reject) text is used just outside these two schemes; in
    // them, or with nothing ticked, the button's own style is cleared again.
    if (any && m_scheme != QLatin1String("BlackStyleColor") &&
        m_scheme != QLatin1String("DayStyleColor"))
        btnOK->setStyleSheet(Mode == 1 ? QStringLiteral("color: rgb(128, 0, 128);")
                                       : QStringLiteral("color: rgb(128, 0, 0);"));
    else
        btnOK->setStyleSheet(QString());
}

// Ids and reasons are matched by position, so both are added in the same pass and a skipped row
// adds to neither. Two ticked rows with ids A7 and A9 and reasons r1 and r2, taking the reasons as
// unchanged by the encoding, give "A7:A9" and "200|r1|201|r2|".
void TMultipleApprForm::btnOKClick() {
    btnOK->setEnabled(false);
    ApprovalIDList.clear();
    ReasonList.clear();
    int tag = 200;
    for (TMultipleApproveErrorView* row : Rows) {
        if (!row->cbSelect->isEnabled() || !row->cbSelect->isChecked() ||
            row->GetOrderApprID().isEmpty())
            continue;
        if (!ApprovalIDList.isEmpty())
            ApprovalIDList += u':';
        ApprovalIDList += row->GetOrderApprID();
        // The encoded reason is filled in last. Were it put in before the tag, a percent sign
        // followed by a digit inside it could be taken for a place marker by the next arg call.
        ReasonList +=
            QStringLiteral("%1|%2|").arg(tag).arg(ZUBHttpEncode(row->ReasonText().trimmed()));
        // Advanced for rows taken, not rows seen, so the tags run on without gaps from 200.
        ++tag;
    }
    done(QDialog::Accepted);
}

void TMultipleApprForm::updateColor() {
    ApplyReasonFormColours(this);
}
