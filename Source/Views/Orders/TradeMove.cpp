/*
 * Builds a dialog that pairs a source order with one of the orders able to take its fills. Setting
 * the source scans the shared order list, keeps the orders that pass every test in a map by order
 * number, and shows their numbers in the list box. A selection there is looked up in the map and
 * shown in the TO column, and the button hands both numbers to OnTradeMove. The orders are held as
 * plain pointers that the form does not free, so they must outlive its use of them.
 */
#include "TradeMove.h"

#include "DialogPlacement.h"
#include "FrameKx2Base.h"
#include "Kx2ApplicationProfile.h"
#include "MarketStatusControl.h"
#include "ResourceMan.h"
#include "UserConfigMgr.h"
#include "zubOrder.h"
#include "rtColor.h"
#include "rtException.h"
#include "zubOrderBaseModel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace {

QString moveRes(const char* key) {
    return TResourceMan::GetInstance().GetResourceString(
        QString::fromLatin1(key), TUserConfigMgr::GetInstance().GetIntValue("Preference", "Language"));
}

}  // namespace

TTradeMoveForm::TTradeMoveForm(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("TradeMoveForm"));
    setWindowTitle(moveRes("Trade Movement"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint);
    resize(434, 311);
    dialogplacement::CentreOnMainWindow(this);
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(moveRes("ORDER_NO:"), this), 0, 0);
    OrdNumListBox = new QListWidget(this);
    OrdNumListBox->setObjectName(QStringLiteral("OrdNumListBox"));
    // The box sorts its lines, so a row says nothing about the order's place in the scan; the
    // line's text is the key back to the order.
    OrdNumListBox->setSortingEnabled(true);
    grid->addWidget(OrdNumListBox, 1, 0, 8, 1);
    grid->addWidget(new QLabel(moveRes("FROM"), this), 0, 2);
    grid->addWidget(new QLabel(moveRes("TO"), this), 0, 3);
    const char* rows[] = {"ORDER_NO:", "ACCOUNT:", "SYMBOL:", "SIDE:", "QTY:", "PRICE:", "FILL_QTY:"};
    const char* from[] = {"lbOrderNum", "lbAcct", "lbSymbol", "lbSide", "lbQty", "lbPrice", "lbFilledQty"};
    const char* to[] = {"lbTmpOrderNum", "lbTmpAcct", "lbTmpSymbol", "lbTmpSide",
                        "lbTmpQty",      "lbTmpPrice", "lbTmpFilledQty"};
    // The three arrays run in parallel, and the labels are appended in their order. showOrder
    // relies on it: index 0 is the order number, 1 the account, 2 the symbol, 3 the side, 4 the
    // quantity, 5 the price and 6 the filled quantity.
    for (int i = 0; i < 7; ++i) {
        grid->addWidget(new QLabel(moveRes(rows[i]), this), i + 1, 1);
        auto* f = new QLabel(this);
        f->setObjectName(QString::fromLatin1(from[i]));
        auto* t = new QLabel(this);
        t->setObjectName(QString::fromLatin1(to[i]));
        grid->addWidget(f, i + 1, 2);
        grid->addWidget(t, i + 1, 3);
        m_from << f;
        m_to << t;
    }
    auto* buttons = new QHBoxLayout;
    TradeMoveBtn = new QPushButton(moveRes("Trade Movement "), this);
    TradeMoveBtn->setObjectName(QStringLiteral("TradeMoveBtn"));
    // Stays disabled until SelectTarget finds a candidate for the selected line.
    TradeMoveBtn->setEnabled(false);
    CancelBtn = new QPushButton(moveRes("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addStretch();
    buttons->addWidget(TradeMoveBtn);
    buttons->addWidget(CancelBtn);
    grid->addLayout(buttons, 9, 0, 1, 4);
    // FROM and TO keep room for an order number or a price from the start: a picked target
    // does not push the list aside.
    const int valueWidth = fontMetrics().horizontalAdvance(QStringLiteral("000000000"));
    grid->setColumnMinimumWidth(2, valueWidth);
    grid->setColumnMinimumWidth(3, valueWidth);
    grid->setColumnStretch(0, 1);
    connect(OrdNumListBox, &QListWidget::itemSelectionChanged, this, [this] { SelectTarget(); });
    connect(TradeMoveBtn, &QPushButton::clicked, this, [this] { TradeMoveBtnClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    LoadColors();
}

void TTradeMoveForm::LoadColors() {
    setStyleSheet(TFrameKx2Base::SchemeStyleSheet(
        QStringLiteral("TTradeMoveForm { background-color: %1; }"
                                 "QListWidget { background-color: %2; color: %3; }"
                                 "QLabel { color: %4; }"
                                 "QPushButton { background-color: %5; color: %6; }"),
        {"BackColor", "GridBackColor", "DataColor", "LabelFontColor", "ButtonBackColor", "ButtonFontColor"}));
}

void TTradeMoveForm::SetMoveInSources(const QStringList& sources) {
    m_moveInSources = sources;
}

// An exact match of the whole source text. With an empty list nothing matches, so the target list
// stays empty.
bool TTradeMoveForm::IsMoveInSource(const TzubOrder* order) const {
    return m_moveInSources.contains(order->ROrder_Source());
}

// The move-in sources and the three FAllow flags are read while the list is built here, so set
// them first or call BuildTargetList again afterwards. A null order leaves the form as it was.
void TTradeMoveForm::SetSourceOrder(TzubOrder* order) {
    if (!order)
        return;
    FSourceOrder = order;
    BuildTargetList();
    showOrder(order, m_from);
}

void TTradeMoveForm::showOrder(TzubOrder* order, const QList<QLabel*>& labels) {
    labels[0]->setText(order->zubOrderNo);
    labels[1]->setText(order->account);
    labels[2]->setText(order->symbol);
    const char* fields[] = {"RSide", "RQty", "RPrice", "RFill_Qty"};
    // The four formatted fields follow the three plain ones, so field 0 goes to label 3 and field
    // 3 to label 6.
    for (int i = 0; i < 4; ++i)
        labels[i + 3]->setText(m_formatter.FormatRecordField(order, QString::fromLatin1(fields[i])));
    // The side label's own sheet, so that the form's label colour does not cover it. A
    // scheme that names no side colour, or names it in a form that reads as no colour, leaves
    // the label colour: read as a bare number it would turn the side black on any scheme.
    labels[3]->setStyleSheet(QString());
    if (order->side != 0 && order->side != 1)
        return;
    const QString section =
        TKx2ApplicationProfile::GetInstance().getValue(QStringLiteral("CLIENT APP"), QStringLiteral("color"));
    const QString value = TUserConfigMgr::GetInstance().GetStrValue(
        section, order->side == 0 ? QStringLiteral("coBuyColorFground") : QStringLiteral("coSellColorFground"));
    if (value.trimmed().isEmpty())
        return;
    // A colour text that cannot be read ends here with the label's sheet already emptied, so the
    // side falls back to the form's label colour.
    try {
        labels[3]->setStyleSheet(
            QStringLiteral("color: %1;").arg(rt::toQColor(rt::StringToColor(value.trimmed())).name()));
    } catch (const rt::Exception&) {
    }
}

// An order must pass every test to be listed. FSourceOrder is used unchecked, so the caller makes
// sure that it is set.
bool TTradeMoveForm::isCandidate(TzubOrder* order) const {
    TzubOrder* source = FSourceOrder;
    // In a closed market nothing more joins the queue: the queued part is still room.
    const bool closed = TMarketStatusControl::GetInstance().GetMarketStatus(order->exchange) == 2;
    // For a quantity of 1000 with 300 filled and 200 queued, the room is 500, or 700 in a closed
    // market. A source with 600 filled then fits only in the closed market, as its whole filled
    // quantity has to fit.
    const double room = order->qty - order->fillQty - (closed ? 0.0 : double(order->CalculateQueuQty()));
    const bool hasRoom = room >= source->fillQty;
    if (!FAllowNonWorkTarget && !(order->flags1 & 0x1))
        return false;
    if (order->flags1 & 0x20000000)
        return false;
    if (!FAllowOtherAccount && order->account != source->account)
        return false;
    if (!IsMoveInSource(order))
        return false;
    // Either of the two bits in the mask is enough to rule the order out.
    if (order->statusFlags & 0x9)
        return false;
    if (order->side != source->side || !hasRoom)
        return false;
    if (order->symbol != source->symbol || order->zubOrderNo == source->zubOrderNo)
        return false;
    if (QList<int>{4, -1, 7, 5}.contains(order->status))
        return false;
    // Two zero values match, and so do two non-zero ones even when they differ, such as 1 and 2. A
    // zero against a non-zero value passes only with FAllowShortSellMix, a source of side 1 and a
    // non-zero value of exactly 1: 0 against 1 may pass, 0 against 2 does not.
    const int s = source->shortSell, t = order->shortSell;
    if ((s == 0) == (t == 0))
        return true;
    return FAllowShortSellMix && (s == 1 || t == 1) && source->side == 1;
}

// Starts from an empty map and list on each call, so without an order list or a source order both
// stay empty.
void TTradeMoveForm::BuildTargetList() {
    FCandidates.clear();
    OrdNumListBox->clear();
    TZUBOrderBaseList* list = TZUBOrderBaseList::GetInstance();
    if (!list || !FSourceOrder)
        return;
    QStringList numbers;
    for (int i = 0; i < list->getOrderCount(); ++i) {
        TzubOrder* order = list->getOrderByIndex(i);
        if (order && isCandidate(order)) {
            FCandidates.insert(order->zubOrderNo, order);
            numbers << order->zubOrderNo;
        }
    }
    OrdNumListBox->addItems(numbers);
}

void TTradeMoveForm::SelectTarget() {
    QListWidgetItem* item = OrdNumListBox->currentItem();
    // An item can stay current after it was deselected, so both are checked. Losing the selection
    // only disables the button; FTargetOrder and the TO labels keep the last pick.
    if (!item || !item->isSelected()) {
        TradeMoveBtn->setEnabled(false);
        return;
    }
    if (TzubOrder* order = FCandidates.value(item->text())) {
        TradeMoveBtn->setEnabled(true);
        FTargetOrder = order;
        showOrder(order, m_to);
    }
}

// The numbers are handed on before the dialog closes, so the handler runs while the form is still
// open. The dialog is accepted with or without a handler.
void TTradeMoveForm::TradeMoveBtnClick() {
    if (OnTradeMove && FSourceOrder && FTargetOrder)
        OnTradeMove(FSourceOrder->zubOrderNo, FTargetOrder->zubOrderNo);
    accept();
}
