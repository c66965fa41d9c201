/*
 * Shows the approval records of one order in a grid and keeps them current while the view is open.
 * The constructor only names the object; Clone builds the label and the grid and subscribes to
 * colour, font and approval events, so a view has to come from Clone before the other methods can
 * use its widgets. SetParams stores the order number and loads the records the order list already
 * holds, and ApprovalArrived brings in later ones. Both paths end in ShowRecord, where m_rows
 * decides between a new row and an update in place.
 */
#include "Kx2MultipleApproveHistoryView.h"

#include "Kx2EventMgr.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2OrderUtils.h"
#include "UserConfigMgr.h"
#include "zubContainers.h"
#include "zubOrder.h"
#include "zubOrderBaseModel.h"

#include "rtLanguageModule.h"
#include "rtStringGrid.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

// The object below is constructed during static initialisation, so the frame registers itself
// without a call from elsewhere. The 5 is the same category GetFrameCategory returns.
struct RegisterApproveHistory {
    RegisterApproveHistory() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            5, [] { return static_cast<TFrameKx2Base*>(new TKx2MultipleApproveHistory); });
    }
} registerApproveHistory;

QString ahText(const char* id) {
    return rt::moduleText(QString::fromLatin1(id));
}

struct AhColumn {
    const char* caption;
    int width;
};
// The order is fixed by ShowRecord, which writes its cells by column index. The widths add up to
// 350 + 4 * 75 = 650, just inside the default frame width of 670.
constexpr AhColumn kAhColumns[] = {{"Error Message", 350}, {"Action", 75}, {"Action User", 75}, {"Time", 75}, {"Reason", 75}};

// Two lookups: the preference gives the name of the colour scheme, and the key is then resolved
// within that scheme.
rt::TColor ahScheme(const QString& key) {
    const TUserConfigMgr& config = TUserConfigMgr::GetInstance();
    return config.GetColorValue(config.GetStrValue(QStringLiteral("Preference"), QStringLiteral("Color")), key);
}

}  // namespace

TKx2MultipleApproveHistory::TKx2MultipleApproveHistory(QWidget* owner) : TFrameKx2Base(owner) {
    setObjectName(QStringLiteral("Kx2MultipleApproveHistory"));
}

TKx2MultipleApproveHistory::~TKx2MultipleApproveHistory() {
    // Only a view that registered in Clone has something to remove. The list is looked up again
    // because it may no longer exist by now.
    if (m_listening)
        if (TZUBOrderBaseList* list = TZUBOrderBaseList::GetInstance())
            list->RemoveMultipleApproveOrderUpdate(this);
}

QString TKx2MultipleApproveHistory::GetMenuCaption() const {
    return ahText("Approve/Reject History");
}

// A status other than 1, -1 or 5 leaves the Action cell blank.
QString TKx2MultipleApproveHistory::ActionText(int status) {
    switch (status) {
    case 1: return ahText("Approved");
    case -1: return ahText("Rejected");
    case 5: return ahText("Pend Approval");
    default: return {};
    }
}

// Nothing is copied from this object: the new view has no order number and no records until
// SetParams is called on it.
TFrameKx2Base* TKx2MultipleApproveHistory::Clone() {
    auto* view = new TKx2MultipleApproveHistory();
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    view->lblOrderNo = new QLabel(ahText("Approve/Reject History"), view);
    view->lblOrderNo->setObjectName(QStringLiteral("lblOrderNo"));
    QFont font = view->lblOrderNo->font();
    font.setPointSize(12);
    font.setBold(true);
    view->lblOrderNo->setFont(font);
    layout->addWidget(view->lblOrderNo);
    view->grid = new rt::TStringGrid(view);
    view->grid->setObjectName(QStringLiteral("grid"));
    view->grid->setColCount(int(std::size(kAhColumns)));
    // Row 0 is the header and row 1 a blank data row, which ShowRecord fills first.
    view->grid->setRowCount(2);
    view->grid->setFixedRows(1);
    view->grid->setFixedCols(0);
    view->grid->setAlignment(rt::alLeft);
    for (int col = 0; col < int(std::size(kAhColumns)); ++col) {
        view->grid->setColWidths(col, kAhColumns[col].width);
        view->grid->setCells(col, 0, ahText(kAhColumns[col].caption));
    }
    layout->addWidget(view->grid, 1);
    TKx2EventMgr& hub = *TKx2EventMgr::GetInstance();
    view->m_colorHandle = hub.ListenChannel(kx2cid::COLORUPDATE, [view](TObjectRef, TObjectRef) { view->ApplyColors(); }, view);
    view->m_fontHandle = hub.ListenChannel(kx2cid::FONTUPDATE, [view](TObjectRef, TObjectRef) { view->InitializeFont(); }, view);
    if (TZUBOrderBaseList* list = TZUBOrderBaseList::GetInstance()) {
        list->RegisterMultipleApproveOrderUpdate(view, [view](TObjectRef event, TObjectRef) { view->ApprovalArrived(event); });
        view->m_listening = true;
    }
    view->ApplyColors();
    return view;
}

void TKx2MultipleApproveHistory::SetParams(const QStringList& params) {
    if (params.isEmpty() || params.first().trimmed().isEmpty()) {
        lblOrderNo->setText(ahText("Approve/Reject History"));
        return;
    }
    m_orderNo = params.first().trimmed();
    lblOrderNo->setText(ahText("Approve/Reject History") + QStringLiteral(": ") + m_orderNo);
    LoadRecords();
}

void TKx2MultipleApproveHistory::LoadRecords() {
    const TZUBOrderBaseList* list = TZUBOrderBaseList::GetInstance();
    if (m_orderNo.isEmpty() || !list)
        return;
    const TElHashList* records = list->GetMultipleApproveOrderList(m_orderNo);
    // The loop condition also tests the pointer, so an order without a record list simply shows no
    // rows.
    for (int i = 0; records && i < records->Count(); ++i)
        if (const auto* record = static_cast<const TzubOrder*>(records->GetByIndex(i)))
            ShowRecord(*record);
}

void TKx2MultipleApproveHistory::ShowRecord(const TzubOrder& record) {
    int row = m_rows.value(record.orderNo, -1);
    if (row < 0) {
        // Data rows start at 1 below the header: the first record gets row 0 + 1 = 1 and the grid
        // keeps its 2 rows, the second gets row 2 and the grid grows to 3. Rows are never removed,
        // so the map's size always gives the next free row.
        row = int(m_rows.size()) + 1;
        m_rows.insert(record.orderNo, row);
        grid->setRowCount(qMax(2, row + 1));
    }
    grid->setCells(0, row, UnescapeFieldText(record.message));
    grid->setCells(1, row, ActionText(record.status));
    grid->setCells(2, row, record.lastUser());
    grid->setCells(3, row, record.orderTime);
    grid->setCells(4, row, record.appReason());
}

void TKx2MultipleApproveHistory::ApprovalArrived(TObjectRef event) {
    const auto* record = event.as<TzubOrder>();
    // The order is matched by zubOrderNo, while ShowRecord keys its rows by orderNo. Records of
    // the same order with different orderNo values therefore get rows of their own, and a repeated
    // orderNo overwrites its row.
    if (record && !m_orderNo.isEmpty() && record->zubOrderNo == m_orderNo)
        ShowRecord(*record);
}

void TKx2MultipleApproveHistory::ApplyColors() {
    InitializeColor();
    grid->setColor(ahScheme(QStringLiteral("GridBackColor")));
    grid->setFontColor(ahScheme(QStringLiteral("DataColor")));
    grid->setFixedColor(ahScheme(QStringLiteral("TitleBackColor")));
    grid->setRowFontColor(0, ahScheme(QStringLiteral("TitleFontColor")));
    QPalette palette = lblOrderNo->palette();
    palette.setColor(QPalette::WindowText, rt::toQColor(ahScheme(QStringLiteral("LabelFontColor"))));
    lblOrderNo->setPalette(palette);
}
