#include "MarketDepthSupport.h"

#include "EnhanceOrderDepthFr.h"
#include "SpreadCollection.h"
#include "exchOrder.h"
#include "zubOrder.h"
#include "orderDepthFr.h"
#include "zubContainers.h"
#include "zubLog.h"
#include "zubOrderModel.h"
#include "subItem.h"
#include "subMgr.h"

#include <QComboBox>
#include <QLineEdit>

#include <memory>

namespace MarketDepthSupport {

void bindOrderDepthSource(TPriceSource* source) {
    TorderDepthFr::subMgr = source;
    EnhanceSubMgr = source;
}

namespace {

// The user's order numbers, filled from the order list when first asked and followed on its
// exchange-order channel from then on.
struct OwnOrders {
    TElHashList numbers;
    TZUBOrderList* list = nullptr;

    void add(const TexchOrder* order) {
        if (order && !order->orderNo.isEmpty())
            numbers.AddItem(order->orderNo, nullptr);
    }
    void follow() {
        TZUBOrderList* current = TZUBOrderList::getInstance();
        if (!current || current == list)
            return;
        list = current;
        for (int i = 0; i < list->getExchOrderCount(); ++i)
            add(list->getExchOrderByIndex(i));
        list->RegisterAllExch(
            this, [this](TObjectRef event, TObjectRef) { add(event.as<TexchOrder>()); });
    }
};

}  // namespace

TElHashList* ownOrderNumbers() {
    static OwnOrders own;
    own.follow();
    return &own.numbers;
}

int ladderDecimals(const QString& spreadID) {
    if (spreadID.isEmpty())
        return -1;
    // Asking keeps the ladder coming; until it has arrived the frames use their own decimals.
    TSpreadCollection& ladders = TSpreadCollection::GetInstance();
    ladders.RequestSpreadTable(spreadID);
    return ladders.GetTablePrecision(spreadID);
}

QComboBox* symbolBox(QWidget* parent, std::function<void(const QString&)> onEnter) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QStringLiteral("cmbSymbol"));
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setMinimumWidth(92);
    auto enter = [box, onEnter = std::move(onEnter)] {
        const QString text = box->currentText().trimmed();
        if (text.contains(u'|') || text.contains(u'\r') || text.contains(u'\n')) {
            zubLogMsg(QStringLiteral("Symbol refused: it holds \"|\" or a line end"),
                      zubLogWarning);
            return;
        }
        onEnter(text);
    };
    QObject::connect(box->lineEdit(), &QLineEdit::returnPressed, box, enter);
    QObject::connect(box, &QComboBox::activated, box, [enter](int) { enter(); });
    return box;
}

TsubList* awaitList(const QString& name, const void* owner, const QByteArray& procedure,
                    std::function<void(TsubList*)> onComplete, const QString& waitText) {
    TsubMgr* manager = TsubMgr::last();
    if (!manager || name.isEmpty())
        return nullptr;
    TsubList* list = manager->listOf(name, true);
    if (!list)
        return nullptr;
    if (list->state == 1) {
        onComplete(list);
        return nullptr;
    }
    list->DeleteOnComplete(procedure, owner);
    list->AddOnComplete(procedure, owner, [onComplete = std::move(onComplete)](void* sender) {
        onComplete(static_cast<TsubList*>(sender));
    });
    zubLogMsg(waitText, zubLogInfo);
    return list;
}

void dropList(TsubList*& list, const void* owner, const QByteArray& procedure) {
    if (list && TsubMgr::last())
        list->DeleteOnComplete(procedure, owner);
    list = nullptr;
}

QStringList members(const TsubList* list, bool nonEmptyOnly) {
    QStringList out;
    if (!list)
        return out;
    for (int i = 0; i < list->Count(); ++i) {
        const QString member = list->Strings(i);
        if (!nonEmptyOnly || !member.isEmpty())
            out << member;
    }
    return out;
}

bool selectText(QComboBox* box, const QString& text) {
    const int index = text.isEmpty() ? -1 : box->findText(text);
    if (index < 0)
        return false;
    box->setCurrentIndex(index);
    return true;
}

}  // namespace MarketDepthSupport
