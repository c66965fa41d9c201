#include "Kx2AlertOrdView.h"

#include "AlertControl.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2EventMgr.h"
#include "Kx2FunctionRegistry.h"
#include "ResourceMan.h"
#include "UserConfigMgr.h"
#include "zubOrder.h"

#include "subItem.h"
#include "subMgr.h"

#include "rtColor.h"

#include <QListWidget>
#include <QVBoxLayout>

namespace {

bool alertViewNewCategoryStyle() {
    static const bool on =
        TUserConfigMgr::GetInstance().GetBooleanValue("CLIENT APP", "NewCategoryStyle");
    return on;
}

QString watchedUserList() {
    return TUserConfigMgr::GetInstance().GetStrValue("CLIENT APP", "ErrWarnUserList").trimmed();
}

int nextAlertViewId() {
    static int counter = 0;
    return ++counter;
}

struct RegisterAlertOrderView {
    RegisterAlertOrderView() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            5, [] { return static_cast<TFrameKx2Base*>(new TKx2AlertOrderView); });
    }
} registerAlertOrderView;

}  // namespace

TKx2AlertOrderView::TKx2AlertOrderView(QWidget* owner)
    : TFrameKx2Base(owner), ViewId(nextAlertViewId()) {
    setObjectName(QStringLiteral("Kx2AlertOrderView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    AlertOrdList = new QListWidget(this);
    AlertOrdList->setObjectName(QStringLiteral("AlertOrdList"));
    AlertOrdList->setWordWrap(true);
    layout->addWidget(AlertOrdList);
    connect(AlertOrdList, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (!m_syncing)
            AlertOrdListClickCheck(AlertOrdList->row(item));
    });
}

TKx2AlertOrderView::~TKx2AlertOrderView() {
    m_colour.reset();
    for (auto it = m_subscriptions.cbegin(); it != m_subscriptions.cend(); ++it)
        it.value()->DeleteOnData(QByteArray("TKx2AlertOrderView"), this);
    // No alert of this view stays pending once it is gone.
    for (const QString& key : std::as_const(PendingKeys))
        if (!key.isEmpty())
            fire(nullptr, key, 1);
    PendingKeys.clear();
    if (m_registered)
        if (TKx2EventMgr* hub = TKx2EventMgr::GetInstance())
            hub->DispatchErrorAlertFormHandle(this, true);
}

TFrameKx2Base* TKx2AlertOrderView::Clone() {
    auto* view = new TKx2AlertOrderView;
    view->setUp();
    return view;
}

void TKx2AlertOrderView::setUp() {
    OnAlert = [](QObject* sender, const QString& kind, TDispatchItem* item) {
        if (TKx2EventMgr* hub = TKx2EventMgr::GetInstance())
            hub->DispatchAlertOrder(sender, kind, item);
    };
    if (TKx2EventMgr* hub = TKx2EventMgr::GetInstance()) {
        hub->DispatchErrorAlertFormHandle(this, false);
        m_registered = true;
        m_colour = hub->ListenChannel(
            kx2cid::COLORUPDATE, [this](TObjectRef, TObjectRef) { ApplyColors(); }, this);
    }
    ApplyColors();
    const QString users = watchedUserList();
    if (!users.isEmpty())
        Subscribe(users);
}

int TKx2AlertOrderView::GetFrameGroupIndex() const {
    return alertViewNewCategoryStyle() ? 4 : 2;
}

int TKx2AlertOrderView::GetFrameMenuItemIndex() const {
    return alertViewNewCategoryStyle() ? 24 : 13;
}

QString TKx2AlertOrderView::GetMenuCaption() const {
    return TResourceMan::GetInstance().GetResourceString(
        "Alert Order Event", TUserConfigMgr::GetInstance().GetIntValue("Preference", "Language"));
}

bool TKx2AlertOrderView::GetIsVisible() const {
    return TKx2ApplicationProfile::GetInstance().Mode == 0 && !watchedUserList().isEmpty();
}

void TKx2AlertOrderView::Subscribe(const QString& users) {
    TsubMgr* manager = TKx2ApplicationProfile::GetInstance().Mode == 0
                           ? TAlertControl::UserOrderDepthManager()
                           : nullptr;
    if (users.isEmpty() || !manager)
        return;
    WatchedUsers.clear();
    for (const QString& user : users.split(QLatin1Char(',')))
        WatchedUsers << user.trimmed();
    for (const QString& user : std::as_const(WatchedUsers)) {
        if (user.isEmpty() || m_subscriptions.contains(user))
            continue;
        TsubItem* item = manager->symbolOf(QStringLiteral("ERRORD_") + user);
        if (!item)
            continue;
        item->AddOnData(QByteArray("TKx2AlertOrderView"), this,
                        [this](void* sender) { OnAlertData(static_cast<TsubItem*>(sender)); });
        m_subscriptions.insert(user, item);
        // A user's alert item another view took already holds its last alert: a view opened
        // later (or again, by a switch of the language) shows it at once.
        if (item->state == 1)
            OnAlertData(item);
    }
}

void TKx2AlertOrderView::OnAlertData(TsubItem* item) {
    if (!item || item->state != 1)
        return;
    bool ok = false;
    const int error = item->getValue(39).toInt(&ok);
    if (ok && (error < 0 || error == 2))
        return;
    std::unique_ptr<TzubOrder> order = TzubOrder::CreateFromCommand(item->getAttrValueList());
    if (!order || order->user.isEmpty() ||
        !WatchedUsers.contains(order->user, Qt::CaseInsensitive) || order->message.isEmpty())
        return;
    TzubOrder* shown = order.get();
    m_orders.push_back(std::move(order));
    auto* row = new QListWidgetItem(
        QStringLiteral("%1, %2, %3").arg(shown->user, shown->zubOrderNo, shown->message));
    row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
    row->setData(Qt::UserRole, QVariant::fromValue(static_cast<void*>(shown)));
    m_syncing = true;
    row->setCheckState(Qt::Unchecked);
    AlertOrdList->insertItem(0, row);
    m_syncing = false;
    const QString key = AlertKey(0);
    PendingKeys << key;
    fire(shown, key, 0);
}

QString TKx2AlertOrderView::AlertKey(int index) const {
    QListWidgetItem* row = AlertOrdList->item(index);
    auto* order = row ? static_cast<TzubOrder*>(row->data(Qt::UserRole).value<void*>()) : nullptr;
    if (!order)
        return QString();
    return QStringLiteral("%1_%2_%3")
        .arg(order->zubOrderNo)
        .arg(AlertOrdList->count() - index)
        .arg(ViewId);
}

void TKx2AlertOrderView::AlertOrdListClickCheck(int index) {
    QListWidgetItem* row = AlertOrdList->item(index);
    auto* order = row ? static_cast<TzubOrder*>(row->data(Qt::UserRole).value<void*>()) : nullptr;
    if (!order)
        return;
    const QString key = AlertKey(index);
    if (row->checkState() == Qt::Checked) {
        fire(order, key, 1);
        PendingKeys.removeAll(key);
    } else {
        fire(order, key, 0);
        if (!PendingKeys.contains(key))
            PendingKeys << key;
    }
}

void TKx2AlertOrderView::fire(TzubOrder* order, const QString& key, int value) {
    if (!OnAlert)
        return;
    TDispatchItem item;
    item.object = order;
    item.text = key;
    item.value = value;
    OnAlert(this, QStringLiteral("ErrorAlertOrder"), &item);
}

void TKx2AlertOrderView::ApplyColors() {
    InitializeColor();
    if (TUserConfigMgr::GetInstance().GetStrValue("Preference", "Color").isEmpty())
        return;
    applyWindowColor(this, BackColor);
    QPalette p = AlertOrdList->palette();
    p.setColor(QPalette::Base, rt::toQColor(GridBackColor));
    p.setColor(QPalette::Text, rt::toQColor(DataColor));
    AlertOrdList->setPalette(p);
}
