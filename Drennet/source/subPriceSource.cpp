#include "subPriceSource.h"

#include "subItem.h"
#include "subMgr.h"

namespace {
// Every registration made through this source carries this procedure, so one owner holds at
// most one listener of ours per item or list and removes it by owner alone.
const QByteArray kProcedure = QByteArrayLiteral("TsubPriceSource");

// Items handed out by this source are always the manager's, so the cast is safe; anything
// else (a foreign or null item) is refused.
TsubItem* asSubItem(TAttrObject* item) {
    return dynamic_cast<TsubItem*>(item);
}
}  // namespace

TsubPriceSource::TsubPriceSource(TsubMgr* manager, bool install) : m_manager(manager) {
    if (install)
        setLast(this);
}

TsubPriceSource::~TsubPriceSource() = default;

TsubMgr* TsubPriceSource::manager() const {
    return m_manager ? m_manager : TsubMgr::last();
}

TAttrObject* TsubPriceSource::symbolOf(const QString& code) {
    TsubMgr* mgr = manager();
    if (!mgr || code.isEmpty())
        return nullptr;
    return mgr->symbolOf(code);
}

TAttrObject* TsubPriceSource::symbolOfStatic(const QString& code) {
    TsubMgr* mgr = manager();
    if (!mgr || code.isEmpty())
        return nullptr;
    return mgr->SymbolOfStatic(code);
}

int TsubPriceSource::stateOf(const TAttrObject* item) const {
    const auto* sub = dynamic_cast<const TsubItem*>(item);
    if (!sub)
        return 0;
    // A static image is complete once it has arrived; the frames treat it like a closed one.
    if (sub->staticImage && sub->state == 1)
        return 3;
    return sub->state;
}

QString TsubPriceSource::errorTextOf(const TAttrObject* item) const {
    // The subscription keeps an error reply's text beside the item's attributes.
    const auto* sub = dynamic_cast<const TsubItem*>(item);
    if (sub && !sub->errorText.isEmpty())
        return sub->errorText;
    return TPriceSource::errorTextOf(item);
}

void TsubPriceSource::AddOnData(TAttrObject* item, const void* owner, DataEvent event) {
    TsubItem* sub = asSubItem(item);
    if (!sub || !event)
        return;
    // Re-registering replaces: the manager's list has no duplicate check and would call twice.
    sub->DeleteOnData(kProcedure, owner);
    sub->AddOnData(kProcedure, owner, [event = std::move(event)](void* sender) {
        event(static_cast<TsubItem*>(sender));
    });
}

void TsubPriceSource::DeleteOnData(TAttrObject* item, const void* owner) {
    if (TsubItem* sub = asSubItem(item))
        sub->DeleteOnData(kProcedure, owner);
}

bool TsubPriceSource::listOf(const QString& key, const void* owner, ListEvent onComplete) {
    TsubMgr* mgr = manager();
    if (!mgr || key.isEmpty())
        return false;
    TsubList* list = mgr->listOf(key, true);
    if (list->state == 1 && !list->openPending) {
        if (onComplete)
            onComplete(list->toStringList());
        return true;
    }
    if (onComplete) {
        list->DeleteOnComplete(kProcedure, owner);
        list->AddOnComplete(kProcedure, owner, [onComplete](void* sender) {
            onComplete(static_cast<TsubList*>(sender)->toStringList());
        });
    }
    return false;
}

void TsubPriceSource::cancelList(const QString& key, const void* owner) {
    TsubMgr* mgr = manager();
    if (!mgr || key.isEmpty())
        return;
    mgr->listOf(key, false)->DeleteOnComplete(kProcedure, owner);
}

void TsubPriceSource::listDataOf(const QString& key, const void* owner, RowEvent onRow) {
    TsubMgr* mgr = manager();
    if (!mgr || key.isEmpty() || !onRow)
        return;
    TsubListData* data = mgr->listDataOf(key, true);
    for (int i = 0; i < data->getDataCount(); ++i) {
        TsubItem* row = data->rowAt(i);
        onRow(row, row->state);
    }
    data->DeleteOnData(kProcedure, owner);
    data->AddOnData(kProcedure, owner, [onRow](void* sender) {
        auto* row = static_cast<TsubItem*>(sender);
        onRow(row, row->state);
    });
}

void TsubPriceSource::cancelListData(const QString& key, const void* owner) {
    TsubMgr* mgr = manager();
    if (!mgr || key.isEmpty())
        return;
    mgr->listDataOf(key, false)->DeleteOnData(kProcedure, owner);
}

void TsubPriceSource::RefreshOf(const QString& symbol) {
    if (TsubMgr* mgr = manager())
        mgr->RefreshOf(symbol);
}
