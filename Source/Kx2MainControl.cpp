#include "Kx2MainControl.h"

#include "FormChild.h"
#include "FrameKx2Base.h"
#include "GlobalSelection.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2EventMgr.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2Utils.h"
#include "QuantityEdit.h"
#include "SoundAlert.h"
#include "UserConfigMgr.h"
#include "rtAction.h"
#include "zubOrder.h"

#include <QApplication>
#include <QTabBar>

#include <algorithm>
#include <cmath>

namespace {

std::unique_ptr<TKx2MainControl>& mainControl() {
    static std::unique_ptr<TKx2MainControl> instance;
    return instance;
}

// Global selection tags the helpers share with the tickets and the order books.
constexpr int kTagAcctLockCount = 10002;
constexpr int kTagAcctLockShown = 10003;
constexpr int kTagLastOrderBook = 10001;
constexpr int kTagLastPlacedOrder = 12001;

}  // namespace

TKx2MainControl& TKx2MainControl::GetInstance() {
    if (!mainControl())
        mainControl() = std::make_unique<TKx2MainControl>();
    return *mainControl();
}

void TKx2MainControl::ResetInstance() {
    mainControl().reset();
}

TKx2MainControl::TKx2MainControl() {
    // Registration only: the preference itself is read when first asked for, because the
    // control can be made before the preferences are loaded.
    if (QCoreApplication::instance())
        m_obCommHandle = TKx2EventMgr::GetInstance()->ListenChannel(
            kx2cid::OBCOMMPREF, [this](TObjectRef, TObjectRef) { UpdateOBAutoFocus(); }, this);
    // The quantity fields' preset keys come from the key table kept here.
    TQuantityRules::ShortCutOfTag = [](const QString& tag) {
        return TKx2MainControl::GetInstance().GetShortCut(tag);
    };
    TKx2FunctionRegistry::NoteCopyTarget = [](TFrameKx2Base* frame, bool locked,
                                              const QString& frameId) {
        return TKx2MainControl::GetInstance().GetAcctLockedByShowFrame(frame, locked, frameId);
    };
}

TKx2MainControl::~TKx2MainControl() {
    TQuantityRules::ShortCutOfTag = nullptr;
    TKx2FunctionRegistry::NoteCopyTarget = nullptr;
}

QString TKx2MainControl::MapFrameName(const QString& frameId) {
    static const QStringList entries = {"FloatingEntry",    "Global Order Entry", "FutureEntry",
                                        "GroupEntry",       "Order Entry",        "OrderTicket",
                                        "QuickFutureEntry", "CustomEntry"};
    static const QStringList books = {"Order Book-Inac Order", "Order Book", "Order Book SA",
                                      "Quick Pad", "Quick Pad SA"};
    for (const QString& id : entries) {
        if (id.compare(frameId, Qt::CaseInsensitive) == 0)
            return "Entries";
    }
    for (const QString& id : books) {
        if (id.compare(frameId, Qt::CaseInsensitive) == 0)
            return "OrderBooks";
    }
    return frameId;
}

// --- open-view bookkeeping ---

TFrameCountRecord& TKx2MainControl::countRecord(TFrameKx2Base* frame) {
    const QString group = MapFrameName(frame->GetFrameName());
    auto it = m_counts.find(group);
    if (it == m_counts.end()) {
        TFrameCountRecord record;
        record.key = group;
        record.limit = TUserConfigMgr::GetInstance().GetIntValue("FormLimitCount", group);
        if (record.limit < 0)
            record.limit = 0;
        it = m_counts.insert(group, record);
    }
    // The limit as the settings hold it now: they may have changed since the group was first
    // counted (another user, another profile).
    it->limit = std::max(0, TUserConfigMgr::GetInstance().GetIntValue("FormLimitCount", group));
    return it.value();
}

void TKx2MainControl::GetFrameCount(TFrameKx2Base* frame, int& limit, int& count) {
    limit = count = 0;
    if (!frame)
        return;
    const TFrameCountRecord& record = countRecord(frame);
    limit = record.limit;
    count = record.count;
}

void TKx2MainControl::HandleFrameLimitCount(TFrameKx2Base* frame, bool opened) {
    if (!frame)
        return;
    if (opened) {
        ++countRecord(frame).count;
        return;
    }
    auto it = m_counts.find(MapFrameName(frame->GetFrameName()));
    if (it != m_counts.end() && it->count > 0)
        --it->count;
}

void TKx2MainControl::RefreshFrameListCount() {
    for (TFrameCountRecord& record : m_counts)
        record.count = 0;
}

void TKx2MainControl::HandleFrameQueue(TFrameKx2Base* frame, bool add) {
    if (!frame)
        return;
    QList<QPointer<TFrameKx2Base>>& list = m_switchGroups[MapFrameName(frame->GetFrameName())];
    list.removeAll(QPointer<TFrameKx2Base>(frame));
    if (add)
        list.append(frame);
}

namespace {

// Window order: left edge, then top edge; windows stacked as tabs of one group by tab
// position; otherwise the order the views were queued in.
bool windowBefore(TFrameKx2Base* a, TFrameKx2Base* b) {
    const QPoint pa = a->mapToGlobal(QPoint(0, 0));
    const QPoint pb = b->mapToGlobal(QPoint(0, 0));
    if (pa.x() != pb.x())
        return pa.x() < pb.x();
    if (pa.y() != pb.y())
        return pa.y() < pb.y();
    TFormChild* ha = TFormChild::HostOf(a);
    TFormChild* hb = TFormChild::HostOf(b);
    if (ha && hb) {
        QObject *groupA = nullptr, *groupB = nullptr;
        const int ia = ha->TabIndex(&groupA);
        const int ib = hb->TabIndex(&groupB);
        if (ia >= 0 && ib >= 0 && groupA == groupB)
            return ia < ib;
    }
    return false;
}

}  // namespace

QList<TFrameKx2Base*> TKx2MainControl::GetFrameQueue(const QString& group) {
    QList<TFrameKx2Base*> frames;
    auto it = m_switchGroups.find(group);
    if (it == m_switchGroups.end())
        return frames;
    it->removeAll(QPointer<TFrameKx2Base>());
    for (const QPointer<TFrameKx2Base>& frame : *it)
        frames.append(frame);
    std::stable_sort(frames.begin(), frames.end(), windowBefore);
    return frames;
}

TFrameKx2Base* TKx2MainControl::stepFrame(TFrameKx2Base* frame, int step) {
    if (!frame)
        return nullptr;
    const QList<TFrameKx2Base*> frames = GetFrameQueue(MapFrameName(frame->GetFrameName()));
    const int index = int(frames.indexOf(frame));
    if (index < 0)
        return frame;
    const int count = int(frames.size());
    return frames[(index + step + count) % count];
}

TFrameKx2Base* TKx2MainControl::GetNextFrame(TFrameKx2Base* frame) {
    return stepFrame(frame, 1);
}

TFrameKx2Base* TKx2MainControl::GetPrevFrame(TFrameKx2Base* frame) {
    return stepFrame(frame, -1);
}

// --- shortcut and joystick tables ---

// An entry whose action has gone (its main window closed) counts as absent.
void TKx2MainControl::AddShortCutAction(const QString& tag, rt::TAction* action) {
    if (!m_shortcutActions.value(tag))
        m_shortcutActions.insert(tag, action);
}

void TKx2MainControl::AddJoyStickAction(const QString& tag, rt::TAction* action) {
    if (!m_joystickActions.value(tag))
        m_joystickActions.insert(tag, action);
}

rt::TAction* TKx2MainControl::GetShortCutByKey(const QString& tag) const {
    return m_shortcutActions.value(tag);
}

QList<rt::TAction*> TKx2MainControl::GetShortCutActions() const {
    QList<rt::TAction*> actions;
    for (const QPointer<rt::TAction>& action : m_shortcutActions)
        if (action)
            actions << action.data();
    return actions;
}

rt::TAction* TKx2MainControl::GetJoyStickByKey(const QString& tag) const {
    return m_joystickActions.value(tag);
}

void TKx2MainControl::AddShortCutKey(const QString& tag, rt::TShortCut shortCut) {
    m_shortcutKeys.insert(tag, shortCut);
}

void TKx2MainControl::AddJoyStickkey(const QString& tag, int code) {
    m_joystickCodes.insert(tag, code);
}

void TKx2MainControl::RemoveShortCutKey(const QString& tag) {
    m_shortcutKeys.remove(tag);
}

void TKx2MainControl::RemoveJoyStickKey(const QString& tag) {
    m_joystickCodes.remove(tag);
}

rt::TShortCut TKx2MainControl::GetShortCut(const QString& tag) const {
    return m_shortcutKeys.value(tag, 0);
}

int TKx2MainControl::GetJoyStick(const QString& tag) const {
    return m_joystickCodes.value(tag, 0);
}

void TKx2MainControl::AssignActionShortCut(rt::TAction* action) {
    if (!action)
        return;
    const QString tag = QString::number(action->Tag);
    if (m_shortcutKeys.contains(tag))
        action->SetShortCut(m_shortcutKeys.value(tag));
}

void TKx2MainControl::AssignActionJoyStick(rt::TAction* action) {
    if (!action)
        return;
    const QString name = JoyStickToText(QChar(GetJoyStick(QString::number(action->Tag))));
    if (!name.isEmpty() && !m_joystickTexts.value(name))
        m_joystickTexts.insert(name, action);
}

rt::TAction* TKx2MainControl::GetActionByJoyStick(const QString& name) const {
    return m_joystickTexts.value(name);
}

void TKx2MainControl::UpdateShortCut(QObject* sender, const QString& tag, bool assign,
                                     rt::TShortCut shortCut) {
    Q_UNUSED(sender);
    rt::TAction* action = GetShortCutByKey(tag);
    if (assign) {
        AddShortCutKey(tag, shortCut);
        if (action)
            action->SetShortCut(shortCut);
    } else {
        RemoveShortCutKey(tag);
        if (action)
            action->SetShortCut(0);
    }
    TDispatchItem item;
    item.text = tag;
    item.value = shortCut;
    item.shortValue = assign ? 1 : 0;
    TKx2EventMgr::GetInstance()->DispatchUpdateShortCutKey(&item);
}

void TKx2MainControl::UpdateJoyStick(QObject* sender, const QString& tag, bool assign, int code) {
    Q_UNUSED(sender);
    const QString name = JoyStickToText(QChar(code));
    if (assign) {
        AddJoyStickkey(tag, code);
        if (rt::TAction* action = GetJoyStickByKey(tag); action && !name.isEmpty() &&
                                                        !m_joystickTexts.value(name))
            m_joystickTexts.insert(name, action);
    } else {
        RemoveJoyStickKey(tag);
        m_joystickTexts.remove(name);
    }
}

namespace {

// The lines are "text=tag", joined by the map reader: the tag is the file's key, which never
// holds "=", while the text may, so the separator is the last "=".
bool splitLine(const QString& line, QString& name, QString& value) {
    const int eq = int(line.lastIndexOf('='));
    if (eq <= 0)
        return false;
    name = line.left(eq);
    value = line.mid(eq + 1);
    return true;
}

}  // namespace

void TKx2MainControl::LoadShortCut(QObject* sender, const QStringList& lines, bool clearAll) {
    m_shortcutKeys.clear();
    if (clearAll) {
        for (const QPointer<rt::TAction>& action : std::as_const(m_shortcutActions)) {
            if (action)
                action->SetShortCut(0);
        }
    } else {
        for (const QString& line : lines) {
            QString text, tag;
            if (!splitLine(line, text, tag))
                continue;
            const rt::TShortCut shortCut = TextToShortCutEx(text);
            AddShortCutKey(tag, shortCut);
            if (rt::TAction* action = GetShortCutByKey(tag))
                action->SetShortCut(shortCut);
        }
    }
    TKx2EventMgr::GetInstance()->DispatchUpdateShortCutKey(sender);
}

void TKx2MainControl::LoadJoyStick(QObject* sender, const QStringList& lines, bool clearAll) {
    Q_UNUSED(sender);
    m_joystickCodes.clear();
    if (clearAll) {
        m_joystickTexts.clear();
        return;
    }
    for (const QString& line : lines) {
        QString name, tag;
        if (!splitLine(line, name, tag))
            continue;
        AddJoyStickkey(tag, TextToJoyStick(name).unicode());
        if (rt::TAction* action = GetJoyStickByKey(tag); action && !m_joystickTexts.value(name))
            m_joystickTexts.insert(name, action);
    }
}

// --- cross-view helpers ---

bool TKx2MainControl::activateFirstVisiblePage(const QString& frameId) {
    for (TFormChild* host : TKx2FunctionRegistry::GetInstance().GetChildFormList(frameId)) {
        QObject* group = nullptr;
        const int tab = host->TabIndex(&group);
        auto* bar = qobject_cast<QTabBar*>(group);
        if (tab >= 0 && bar && bar->currentIndex() == tab) {
            host->ActivateForm();
            return true;
        }
    }
    return false;
}

bool TKx2MainControl::activateFirst(const QString& frameId) {
    if (TFormChild* host = TKx2FunctionRegistry::GetInstance().GetChildForm(frameId)) {
        host->ActivateForm();
        return true;
    }
    return false;
}

void TKx2MainControl::HandleSwitchToAMSPrice(QObject* sender) {
    Q_UNUSED(sender);
    if (activateFirstVisiblePage("AMSPrice") || activateFirstVisiblePage("MultiQuote") ||
        activateFirst("AMSPrice"))
        return;
    activateFirst("MultiQuote");
}

void TKx2MainControl::HandleActiveToAMSPrice(QObject* sender) {
    Q_UNUSED(sender);
    if (!activateFirstVisiblePage("AMSPrice"))
        activateFirst("AMSPrice");
}

bool TKx2MainControl::OrderBookAutoFocus() const {
    if (m_orderBookAutoFocus < 0)
        m_orderBookAutoFocus =
            TUserConfigMgr::GetInstance().GetBooleanValue("Preference", "OrderBookAutoFocus") ? 1
                                                                                             : 0;
    return m_orderBookAutoFocus == 1;
}

void TKx2MainControl::UpdateOBAutoFocus() {
    m_orderBookAutoFocus = -1;
    (void)OrderBookAutoFocus();
}

void TKx2MainControl::HandleOBAutoFocus(TzubOrder* order) {
    if (!order || !OrderBookAutoFocus())
        return;
    TGlobalSelection& selection = TGlobalSelection::GetInstance();
    TzubOrder* placed = selection.GetPointerValue(kTagLastPlacedOrder).as<TzubOrder>();
    if (!placed)
        return;
    const bool iMode = TKx2ApplicationProfile::GetInstance().Mode == 1;
    const bool same = placed->RSymbol() == order->RSymbol() &&
                      placed->RAccount() == order->RAccount() &&
                      placed->RSide() == order->RSide() &&
                      std::fabs(placed->RPrice() - order->RPrice()) < 1e-7 &&
                      std::fabs(placed->RQty() - order->RQty()) < 1e-7 &&
                      (iMode || placed->RUser() == order->RUser());
    if (!same)
        return;
    // The order book last active, found by identity whatever class it was stored as.
    const QList<TFrameKx2Base*> books = GetFrameQueue("OrderBooks");
    if (books.isEmpty())
        return;
    const TObjectRef last = selection.GetPointerValue(kTagLastOrderBook);
    TFrameKx2Base* start = books.first();
    for (TFrameKx2Base* book : books) {
        if (TObjectRef(book) == last)
            start = book;
    }
    static const QStringList pads = {"Quick Pad", "Quick Pad SA"};
    TFrameKx2Base* frame = start;
    do {
        TFormChild* host = TFormChild::HostOf(frame);
        if (!pads.contains(frame->GetFrameName()) && host && TKx2FunctionRegistry::OrderBookHandleAutoFocus &&
            TKx2FunctionRegistry::OrderBookHandleAutoFocus(frame, order)) {
            host->ActivateForm();
            selection.RemovePointerValue(kTagLastPlacedOrder);
            TKx2FunctionRegistry::OrderBookHandleAutoFocus(frame, order);
            return;
        }
        TFrameKx2Base* prev = GetPrevFrame(frame);
        if (!prev || prev == frame)
            break;
        frame = prev;
    } while (frame != start);
}

bool TKx2MainControl::GetAcctLockedByShowFrame(TFrameKx2Base* frame, bool locked,
                                               const QString& frameId) {
    TGlobalSelection& selection = TGlobalSelection::GetInstance();
    const int length = int(selection.getValue(kTagAcctLockCount).length());
    const int hosts = int(TKx2FunctionRegistry::GetInstance().GetChildFormList(frameId).size());
    if (hosts >= 1) {
        if (length >= hosts)
            selection.setValue(kTagAcctLockCount, QString());
        if (length == 1)
            selection.setValue(kTagAcctLockShown, QString());
    }
    TFormChild* host = TFormChild::HostOf(frame);
    if (!locked || !host)
        return false;
    QObject* group = nullptr;
    const int tab = host->TabIndex(&group);
    auto* bar = qobject_cast<QTabBar*>(group);
    if (tab < 0 || (bar && bar->currentIndex() == tab)) {
        selection.setValue(kTagAcctLockShown, selection.getValue(kTagAcctLockShown) + "1");
        return true;
    }
    return false;
}

void TKx2MainControl::invertPreference(const QString& key) {
    TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    store.StoreIniValue("Preference", key, !store.GetBooleanValue("Preference", key));
    TKx2EventMgr::GetInstance()->DispatchOBAutoFilterUpdate();
}

void TKx2MainControl::HandleAutoFilterByAcctID(QObject* sender) {
    Q_UNUSED(sender);
    invertPreference("AutoFilterByAcct");
}

void TKx2MainControl::HandleAutoFilterBySymbol(QObject* sender) {
    Q_UNUSED(sender);
    invertPreference("AutoFilterBySymbol");
}
