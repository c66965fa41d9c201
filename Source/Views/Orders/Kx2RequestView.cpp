#include "Kx2RequestView.h"
#include "MarketViewSupport.h"

#include "DealerOrderViews.h"
#include "FmsOrderModel.h"
#include "Kx2BaseSessionModel.h"
#include "Kx2EventMgr.h"
#include "Kx2FunctionRegistry.h"
#include "ResourceMan.h"
#include "UserConfigMgr.h"
#include "rtClock.h"
#include "zubOrder.h"
#include "zubOrderModel.h"

#include <QApplication>
#include <QListWidget>
#include <QMap>
#include <QVBoxLayout>

namespace {

TKx2RequestViewFrm* g_working = nullptr;

struct RegisterRequestView {
    RegisterRequestView() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            5, [] { return static_cast<TFrameKx2Base*>(new TKx2RequestViewFrm); });
    }
} registerRequestView;

QString rvText(const char* text) {
    return TResourceMan::GetInstance().GetResourceString(
        QString::fromLatin1(text),
        TUserConfigMgr::GetInstance().GetIntValue("Preference", "Language"));
}

}  // namespace

TKx2RequestViewFrm::TKx2RequestViewFrm(QWidget* owner) : TFrameKx2Base(owner) {
    setObjectName(QStringLiteral("Kx2RequestViewFrm"));
    resize(400, 240);
}

TKx2RequestViewFrm::~TKx2RequestViewFrm() {
    if (g_working == this)
        g_working = nullptr;
}

int TKx2RequestViewFrm::GetFrameGroupIndex() const {
    return MarketViewSupport::newCategoryStyle() ? 4 : 1;
}

int TKx2RequestViewFrm::GetFrameMenuItemIndex() const {
    return MarketViewSupport::newCategoryStyle() ? 22 : 26;
}

QString TKx2RequestViewFrm::GetMenuCaption() const {
    return rvText("Request View");
}

bool TKx2RequestViewFrm::GetIsVisible() const {
    TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    return session && session->CheckEntitlement(QStringLiteral("RequestView"));
}

TKx2RequestViewFrm* TKx2RequestViewFrm::Working() {
    return g_working;
}

void TKx2RequestViewFrm::ResetWorking() {
    delete g_working;
    g_working = nullptr;
}

TFrameKx2Base* TKx2RequestViewFrm::Clone() {
    if (g_working)
        return g_working;
    auto* view = new TKx2RequestViewFrm;
    g_working = view;
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    view->chklstRequestInfo = new QListWidget(view);
    view->chklstRequestInfo->setObjectName(QStringLiteral("chklstRequestInfo"));
    layout->addWidget(view->chklstRequestInfo);
    view->InitializeFont();
    view->chklstRequestInfo->setFont(view->DataFont);
    view->ColorUpdate();
    TKx2EventMgr* hub = TKx2EventMgr::GetInstance();
    view->m_requests = hub->ListenChannel(
        kx2cid::FMSMANUALCXL, [view](TObjectRef e, TObjectRef) { view->OnManualCancel(e); },
        view);
    view->m_colours = hub->ListenChannel(
        kx2cid::COLORUPDATE, [view](TObjectRef, TObjectRef) { view->ColorUpdate(); }, view);
    view->LoadRequests();
    return view;
}

QString TKx2RequestViewFrm::GetRequestTime(const TzubOrder* order) {
    const QString time = order->orderTime.trimmed();
    return time.isEmpty() ? rt::Clock::now().time().toString(QStringLiteral("hh:mm:ss")) : time;
}

bool TKx2RequestViewFrm::IsNewRequest(const TzubOrder* order) {
    if (!order || (quint32(order->flags3) & 0x10u))
        return false;
    if (quint32(order->flags3) & 0x40u) {
        if (m_pending.contains(order->zubOrderNo))
            return false;
        m_pending.insert(order->zubOrderNo);
        return true;
    }
    m_pending.remove(order->zubOrderNo);
    return false;
}

void TKx2RequestViewFrm::AddRequestLine(const TzubOrder* order) {
    if (!IsNewRequest(order))
        return;
    QString line = QStringLiteral("[%1] %2 : %3")
                       .arg(GetRequestTime(order), order->zubOrderNo, rvText("FMS Request Cancel"));
    if (quint32(order->flags3) & 0x20u)
        if (TFmsOrderModel* model = TFmsOrderModel::GetInstance())
            if (const TzubOrder* parent = model->GetParentOrder(order))
                line = QStringLiteral("%1 (%2 %3)").arg(line, rvText("Comb-"), parent->zubOrderNo);
    chklstRequestInfo->insertItem(0, line);
}

void TKx2RequestViewFrm::OnManualCancel(TObjectRef record) {
    TzubOrder* order = record.as<TzubOrder>();
    if (!order)
        return;
    AddRequestLine(order);
    if (QWidget* main = QApplication::activeWindow() ? QApplication::activeWindow() : window())
        QApplication::alert(main, 0);
}

void TKx2RequestViewFrm::LoadRequests() {
    chklstRequestInfo->clear();
    TZUBOrderList* list = TZUBOrderList::getInstance();
    if (!list)
        return;
    QMap<QString, TzubOrder*> byTime;
    for (int i = 0; i < list->getOrderCount(); ++i) {
        TzubOrder* o = list->getOrderByIndex(i);
        if (!o || !DealerOrderViews::IsFmsOrder(o) || !(quint32(o->flags3) & 0x40u))
            continue;
        const QString key = GetRequestTime(o) + u'_' + o->zubOrderNo;
        if (!byTime.contains(key))
            byTime.insert(key, o);
    }
    // Each line goes on top: the list ends newest first.
    for (TzubOrder* o : std::as_const(byTime))
        AddRequestLine(o);
}

QStringList TKx2RequestViewFrm::Lines() const {
    QStringList lines;
    for (int i = 0; i < chklstRequestInfo->count(); ++i)
        lines << chklstRequestInfo->item(i)->text();
    return lines;
}

void TKx2RequestViewFrm::ColorUpdate() {
    InitializeColor();
    applyWindowColor(this, BackColor);
    if (chklstRequestInfo) {
        applyWindowColor(chklstRequestInfo, BackColor);
        QPalette p = chklstRequestInfo->palette();
        p.setColor(QPalette::Base, rt::toQColor(BackColor));
        p.setColor(QPalette::Text, rt::toQColor(DataColor));
        chklstRequestInfo->setPalette(p);
    }
}
