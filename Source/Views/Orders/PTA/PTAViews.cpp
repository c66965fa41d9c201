/*
 * Hosts the post-trade allocation screens: one view turns ticked source trades into an allocation,
 * the other books, unbooks or unallocates existing ones. Both views embed a list panel that
 * reports clicks through callbacks; the view then collects the ticked records and writes them
 * through the model. Writes go through RunLockPass, which takes a lock for each item first and
 * reports separately whether the locks were held and whether the writes succeeded. A refused lock
 * leaves the screen as it was, while a finished pass shows its result and reloads the list.
 */
#include "PTAViews.h"
#include "PTAAllocEditorFrame.h"
#include "PTASourceFrame.h"

#include "AccountModel.h"
#include "KX2Dialogs.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2BaseSessionModel.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2Utils.h"
#include "PTAAllocation.h"
#include "ResourceMan.h"
#include "UserConfigMgr.h"
#include "ZUBPTAModel.h"
#include "rtClock.h"

#include <QVBoxLayout>

namespace {

// The constructor does the work: the single static instance below runs it during static
// initialisation, so the frame factories are registered without an explicit call from elsewhere.
struct RegisterPTAViews {
    RegisterPTAViews() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            14, [] { return static_cast<TFrameKx2Base*>(new TPTAAllocationFrame); });
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            14, [] { return static_cast<TFrameKx2Base*>(new TPTABookFrame); });
    }
} registerPTAViews;

// The view's own texts, under its own ids: the messages file's entries of the same English
// words are other views' captions ("SYMBOL" is "Symbol" there, "Book" is "BOOK").
QString vText(const char* key) {
    // The language preference is looked up on every call rather than cached here, and the English
    // text itself serves as the key.
    return TResourceMan::GetInstance().GetOwnCaption(
        "PTA", key, TUserConfigMgr::GetInstance().GetIntValue("Preference", "Language"));
}

void v_inform(const char* key) {
    KX2MessageDlg(vText(key), rt::mtInformation, rt::mbOK, 0);
}

// A store answered false: the model logged why and rolled its step back.
void pta_storeFailed() {
    KX2MessageDlg(vText("Action failed, some item(s) were not stored! Please check the log."),
                  rt::mtError, rt::mbOK, 0);
}

// Adds a child to the view's vertical layout, creating that layout without margins on first use. A
// second child joins the same layout, which is how the allocation view holds both list and editor:
// hidden widgets take no room in a Qt layout, so showing one and hiding the other swaps the
// panels.
QVBoxLayout* pta_fill(QWidget* view, QWidget* child) {
    auto* layout = qobject_cast<QVBoxLayout*>(view->layout());
    if (!layout) {
        layout = new QVBoxLayout(view);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    layout->addWidget(child);
    return layout;
}

}  // namespace

namespace PTAViews {

// The tests run in order and stop at the first failure, so the entitlement is only asked for in
// mode 0 with a model present. Without a session the answer is false.
bool Offered() {
    if (TKx2ApplicationProfile::GetInstance().Mode != 0 || !TZUBPTAModel::GetInstance())
        return false;
    TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    return session && session->CheckEntitlement(QStringLiteral("PostTradeAllocation"));
}

// Locks are all or nothing. The return value says whether the writes were attempted under full
// locks; `stored` carries their outcome and is only meaningful when true is returned. With items
// A, B and C where B is refused, A and C are locked and released again, the message names B, and
// `writes` is never called.
bool RunLockPass(TZUBPTAModel& model, const QList<LockItem>& items, const QString& action,
                 const std::function<bool()>& writes, bool& stored) {
    stored = false;
    // Points into the caller's list, which must therefore stay unchanged until the locks are
    // released.
    QList<const LockItem*> taken;
    QStringList refused;
    // The loop carries on after a refusal so that the message can name every blocked item, not
    // just the first.
    for (const LockItem& item : items) {
        if (model.AcquireSyncLock(item.target, item.allocationId, action))
            taken << &item;
        else
            refused << item.target;
    }
    // Releases only what this pass acquired; a refused item's lock is not touched.
    const auto release = [&] {
        for (const LockItem* item : std::as_const(taken))
            model.ReleaseSyncLock(item->target, item->allocationId, action);
    };
    // The locks go back before the modal message opens, otherwise they would stay held for as long
    // as the user leaves it on screen.
    if (!refused.isEmpty()) {
        release();
        KX2MessageDlg(vText("Action failed due to the following item(s) are under processing: ") +
                          QStringLiteral("\r\n") + PTAAllocation::LockFailureText(refused),
                      rt::mtError, rt::mbOK, 0);
        return false;
    }
    // An exception from the writes must not leave locks behind, so they are released before it is
    // passed on. `stored` is still false then.
    try {
        stored = writes();
    } catch (...) {
        release();
        throw;
    }
    release();
    return true;
}

}  // namespace PTAViews

// --- both views ---

void TPTAViewFrame::MakeSource(int mode) {
    Source = new TPTASourceFrame(this, mode);
    pta_fill(this, Source);
}

void TPTAViewFrame::SetupParam(const QStringList& params) {
    TFrameKx2Base::SetupParam(params);
    Source->FocusGrid();
}

QByteArray TPTAViewFrame::GetLayoutData() {
    LayoutData = GetBytes(Source->GetLayoutText());
    return LayoutData;
}

// Empty data leaves the list's current layout alone.
void TPTAViewFrame::SetLayoutData(const QByteArray& data) {
    TFrameKx2Base::SetLayoutData(data);
    if (!data.isEmpty())
        Source->SetLayoutText(GetString(data));
}

// --- PTA Allocation ---

TPTAAllocationFrame::TPTAAllocationFrame(QWidget* owner) : TPTAViewFrame(owner) {
    setObjectName(QStringLiteral("PTAAllocationFrame"));
}

TPTAAllocationFrame::~TPTAAllocationFrame() = default;

QString TPTAAllocationFrame::GetMenuCaption() const {
    return vText("PTA Allocation");
}

TPTAAllocationFrame* TPTAAllocationFrame::CreateView() {
    auto* view = new TPTAAllocationFrame;
    view->resize(980, 400);
    view->MakeSource(0);
    view->Source->OnMainAction = [view](TPTASourceFrame*) { view->OpenEditor(); };
    // The account selection lists every account the desk may allocate to.
    if (TAccountModel* accounts = TAccountModel::GetInstance())
        accounts->LoadAllAccounts();
    if (TZUBPTAModel* model = TZUBPTAModel::GetInstance())
        view->m_refreshHandle = model->RegisterDataRefresh(
            view, [view](TObjectRef, TObjectRef) { view->RebindEditor(); });
    view->InitializeColor();
    view->InitializeFont();
    return view;
}

// Remembers the trade numbers beside the record pointers, because the numbers outlast a reload and
// RebindEditor needs them to find the new records. The editor is built on first use and reused
// afterwards, so its callbacks are connected once.
void TPTAAllocationFrame::OpenEditor() {
    QList<TPTATrade*> trades;
    m_editorTrades.clear();
    for (const TPTASourceFrame::Checked& entry : Source->GetCheckedRecords()) {
        trades << entry.trade;
        m_editorTrades << entry.key;
    }
    Source->hide();
    if (!Editor) {
        Editor = new TPTAAllocEditorFrame(this);
        pta_fill(this, Editor);
        Editor->OnGoBack = [this](TPTAAllocEditorFrame*) { CloseEditor(); };
        Editor->OnSubmit = [this](TPTAAllocEditorFrame*) { Allocate(); };
    }
    Editor->show();
    Editor->LoadTrades(trades);
}

void TPTAAllocationFrame::CloseEditor() {
    if (Editor)
        Editor->hide();
    Source->show();
}

// A reload makes new trade records: the editor's trades are looked up again by number, and
// when one is gone (another workstation took it) the editor closes rather than keep a trade
// that no longer exists.
void TPTAAllocationFrame::RebindEditor() {
    if (!Editor)
        return;
    TZUBPTAModel* model = TZUBPTAModel::GetInstance();
    QList<TPTATrade*> fresh;
    for (const QString& number : std::as_const(m_editorTrades))
        if (TPTATrade* trade = model ? model->SourceTrades.Get(number) : nullptr)
            fresh << trade;
    // All three counts must agree. If three trades were opened and one has gone, two are found
    // against three and the editor's list is dropped; if all are found, only the pointers are
    // swapped and the editor stays open.
    if (fresh.size() == Editor->Trades.size() && fresh.size() == m_editorTrades.size()) {
        Editor->Trades = fresh;
        return;
    }
    Editor->Trades.clear();
    m_editorTrades.clear();
    // The lists are cleared even for a hidden editor, but only a visible one needs swapping back
    // to the list.
    if (Editor->isVisible())
        CloseEditor();
}

void TPTAAllocationFrame::Allocate() {
    TZUBPTAModel* model = TZUBPTAModel::GetInstance();
    if (!model || !Editor)
        return;
    // One allocation id covers the whole pass, while each account entry gets its own order id
    // below. Two accounts thus share one allocation id but have two order ids.
    const QString allocationId = GetNextGUID();
    const QDateTime allocationDate(rt::Clock::now().date(), QTime(0, 0));
    QList<PTAViews::LockItem> items;
    // The lock target is the trade number, so a refusal names trades.
    for (const TPTATrade* trade : std::as_const(Editor->Trades))
        items << PTAViews::LockItem{trade->tradeNo, allocationId};
    bool stored = false;
    const bool locked = PTAViews::RunLockPass(
        *model, items, QStringLiteral("ALLOC"),
        [&] {
            bool ok = true;
            for (TPTATrade* trade : std::as_const(Editor->Trades)) {
                trade->AllocationId = allocationId;
                trade->AllocationDate = allocationDate;
                // The save stands before `&& ok` so that it still runs after an earlier failure;
                // swapping the operands would skip the remaining saves.
                ok = model->SaveSourceTrade(*trade) && ok;
            }
            // This loop must come before the split rows, which copy the order id assigned here.
            for (auto& entry : Editor->Accounts) {
                entry->AllocationDate = allocationDate;
                entry->AllocationId = allocationId;
                entry->OrderId = GetNextGUID();
                ok = model->SaveAllocation(*entry) && ok;
            }
            // Ties each split row to its account entry by account and to its trade by number, then
            // copies the entry's order id, symbol and side. A row lacking either match is passed
            // over without changing the result.
            for (auto& row : Editor->SplitRows) {
                const TPTAAccountRecord* entry = nullptr;
                for (const auto& e : Editor->Accounts)
                    if (e->Account == row->Account)
                        entry = e.get();
                const TPTATrade* trade = nullptr;
                for (const TPTATrade* t : std::as_const(Editor->Trades))
                    if (t->tradeNo == row->TradeNo)
                        trade = t;
                if (!entry || !trade)
                    continue;
                row->OrderId = entry->OrderId;
                row->Symbol = entry->Symbol;
                row->Side = entry->Side;
                row->AllocationDate = allocationDate;
                row->AllocationId = allocationId;
                ok = model->SaveAllocTrade(*trade, *row) && ok;
            }
            return ok;
        },
        stored);
    if (!locked)
        return;  // the editor keeps its content for another try
    if (stored)
        v_inform("Trade(s) allocated successfully!");
    else
        pta_storeFailed();
    // Closing comes before the refresh, so a rebind triggered by the reload finds the editor
    // already hidden. Both steps also follow a failed store.
    CloseEditor();
    Source->RefreshData();
}

// --- PTA Book ---

TPTABookFrame::TPTABookFrame(QWidget* owner) : TPTAViewFrame(owner) {
    setObjectName(QStringLiteral("PTABookFrame"));
}

TPTABookFrame::~TPTABookFrame() = default;

QString TPTABookFrame::GetMenuCaption() const {
    return vText("PTA Book");
}

TPTABookFrame* TPTABookFrame::CreateView() {
    auto* view = new TPTABookFrame;
    view->resize(890, 400);
    view->MakeSource(1);
    view->Source->OnMainAction = [view](TPTASourceFrame*) { view->BookOrUnbook(); };
    view->Source->OnUnallocate = [view](TPTASourceFrame*) { view->Unallocate(); };
    view->InitializeColor();
    view->InitializeFont();
    return view;
}

void TPTABookFrame::BookOrUnbook() {
    // A negative intent means nothing is ticked, so there is nothing to run.
    const int intent = Source->BookIntent();
    if (intent < 0)
        return;
    if (intent == 1)
        RunOnTicked(
            QStringLiteral("BOOK"),
            [](TZUBPTAModel& m, const TPTAMasterRecord& r) { return m.Book(r); },
            "Book trade(s) successfully!");
    else
        RunOnTicked(
            QStringLiteral("UNBK"),
            [](TZUBPTAModel& m, const TPTAMasterRecord& r) { return m.Unbook(r); },
            "Unbook trade(s) successfully!");
}

void TPTABookFrame::Unallocate() {
    RunOnTicked(
        QStringLiteral("UNALLOC"),
        [](TZUBPTAModel& m, const TPTAMasterRecord& r) { return m.Unallocate(r); },
        "Order(s) unallocated!");
}

// Shared path for booking, unbooking and unallocating: `operation` is called once per ticked
// record under the locks, and `action` names the lock for both acquiring and releasing.
void TPTABookFrame::RunOnTicked(
    const QString& action,
    const std::function<bool(TZUBPTAModel&, const TPTAMasterRecord&)>& operation,
    const char* success) {
    TZUBPTAModel* model = TZUBPTAModel::GetInstance();
    if (!model)
        return;
    // The entries hold plain pointers to the records, so the list is refreshed only after the last
    // use of them.
    const QList<TPTASourceFrame::Checked> ticked = Source->GetCheckedRecords();
    QList<PTAViews::LockItem> items;
    // The allocation id serves as both lock target and id, so a refusal message lists allocation
    // ids.
    for (const TPTASourceFrame::Checked& entry : ticked)
        items << PTAViews::LockItem{entry.master->AllocationId, entry.master->AllocationId};
    bool stored = false;
    const bool locked = PTAViews::RunLockPass(
        *model, items, action,
        [&] {
            bool ok = true;
            // As in Allocate, the operation is called before the running result is tested, so one
            // failure does not stop the remaining records.
            for (const TPTASourceFrame::Checked& entry : ticked)
                ok = operation(*model, *entry.master) && ok;
            return ok;
        },
        stored);
    if (!locked)
        return;  // the ticks stay for another try
    if (stored)
        v_inform(success);
    else
        pta_storeFailed();
    Source->RefreshData();
}
