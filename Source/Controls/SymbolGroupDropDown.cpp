/*
 * Fills a symbol field's drop-down with the members of the group named by the typed symbol.
 * Opening the drop-down asks the present manager for the list, fills the field at once when the
 * list is complete (state 1), and otherwise registers a callback that fills it later. The list
 * pointer is paired with a weak handle to its manager and is dropped once that manager is gone.
 * Two flags record which of the two completion callbacks is registered.
 */
#include "SymbolGroupDropDown.h"
#include "Kx2OrderUtils.h"
#include "SymbolHistoryEdit.h"
#include "subItem.h"
#include "subMgr.h"

#include <QStringList>

TSymbolGroupDropDown::TSymbolGroupDropDown(TSymbolHistoryEdit* edit) : m_edit(edit) {
    if (m_edit)
        m_edit->OnDropDown = [this](QObject*) { SymbolDropDown(); };
}

TSymbolGroupDropDown::~TSymbolGroupDropDown() {
    // The handler captures this object, so it must not outlive it; the QPointer is null if the
    // field went first.
    if (m_edit)
        m_edit->OnDropDown = nullptr;
    releaseGroupList();
}

void TSymbolGroupDropDown::Hold(const QString& key) {
    TsubMgr* manager = TsubMgr::last();
    if (!manager)
        return;
    // Leaves the former list before the pointer is overwritten; afterwards its callbacks into this
    // object could no longer be removed.
    releaseGroupList();
    m_groupKey = key;
    m_groupList = manager->listOf(m_groupKey, true);
    m_groupOwner = manager->lifetime();
    if (m_groupList && m_groupList->state != 1) {
        m_groupHeld = true;
        m_groupList->AddOnComplete(subProcedureId(&TSymbolGroupDropDown::OnSetUpGroupLoaded), this,
                                   [this](void* sender) { OnSetUpGroupLoaded(sender); });
    }
}

void TSymbolGroupDropDown::releaseGroupList() {
    // The lists belong to their manager; without it there is nothing left to leave.
    if (!TsubMgr::alive(m_groupOwner))
        m_groupList = nullptr;
    if (m_groupList && m_groupListening)
        m_groupList->DeleteOnComplete(subProcedureId(&TSymbolGroupDropDown::OnSymbolGroupLoaded), this);
    if (m_groupList && m_groupHeld)
        m_groupList->DeleteOnComplete(subProcedureId(&TSymbolGroupDropDown::OnSetUpGroupLoaded), this);
    // The pointer and the key stay as they are; SymbolDropDown decides from the key and the
    // manager whether to ask again.
    m_groupListening = false;
    m_groupHeld = false;
}

void TSymbolGroupDropDown::SymbolDropDown() {
    TsubMgr* manager = TsubMgr::last();
    if (!m_edit || !manager)
        return;
    const QString text = m_edit->currentText().trimmed();
    if (text.isEmpty())
        return;
    QString key;
    GetSeries(text, nullptr, key);
    // A list of a manager gone since is asked again of the present one.
    if (key != m_groupKey || !TsubMgr::alive(m_groupOwner)) {
        releaseGroupList();
        m_groupList = manager->listOf(key, true);
        m_groupOwner = manager->lifetime();
        m_groupKey = key;
    }
    if (!m_groupList)
        return;
    if (m_groupList->state == 1) {
        OnSymbolGroupLoaded(m_groupList);
    } else if (!m_groupListening) {
        m_groupListening = true;
        m_groupList->AddOnComplete(subProcedureId(&TSymbolGroupDropDown::OnSymbolGroupLoaded), this,
                                   [this](void* sender) { OnSymbolGroupLoaded(sender); });
    }
}

void TSymbolGroupDropDown::OnSymbolGroupLoaded(void* sender) {
    auto* list = static_cast<TsubList*>(sender);
    if (!list)
        return;
    // A key that names no group (a stock is its own underlying) leaves the history shown.
    if (m_edit && list->listName == m_groupKey && list->state == 1 && list->Count() > 0) {
        QStringList members;
        for (int i = 0; i < list->Count(); ++i)
            members << list->Strings(i);
        m_edit->SetDropDownItems(members);
    }
    // For the current list both callbacks go, a pending hold included; a list left behind loses
    // just this one.
    if (list == m_groupList)
        releaseGroupList();
    else
        list->DeleteOnComplete(subProcedureId(&TSymbolGroupDropDown::OnSymbolGroupLoaded), this);
}

void TSymbolGroupDropDown::OnSetUpGroupLoaded(void* sender) {
    auto* list = static_cast<TsubList*>(sender);
    if (!list)
        return;
    list->DeleteOnComplete(subProcedureId(&TSymbolGroupDropDown::OnSetUpGroupLoaded), this);
    // An answer from an earlier list must not clear the flag of the list held now.
    if (list == m_groupList)
        m_groupHeld = false;
}
