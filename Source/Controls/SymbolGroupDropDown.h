#pragma once

#include <QPointer>
#include <QString>

#include <memory>

class TSymbolHistoryEdit;
class TsubList;
class TsubMgr;

// Fills a symbol field's drop-down with the group named by the symbol's underlying (an
// index future offers the index's members). A group is asked for again only when the
// underlying changes or its manager has gone. Binds the field's OnDropDown; made after the
// field and gone before it.
class TSymbolGroupDropDown {
public:
    explicit TSymbolGroupDropDown(TSymbolHistoryEdit* edit);
    ~TSymbolGroupDropDown();
    TSymbolGroupDropDown(const TSymbolGroupDropDown&) = delete;
    TSymbolGroupDropDown& operator=(const TSymbolGroupDropDown&) = delete;

    // Asks for a group before any drop-down, so that it is at hand the first time: the
    // manager closes a group whose answer finds no listener, so it is held until complete
    // (it fills nothing: the drop-down keeps the history until it is opened).
    void Hold(const QString& key);
    void SymbolDropDown();

private:
    void OnSymbolGroupLoaded(void* sender);
    void OnSetUpGroupLoaded(void* sender);
    void releaseGroupList();

    QPointer<TSymbolHistoryEdit> m_edit;
    TsubList* m_groupList = nullptr;
    // The group list's manager: the list goes with it.
    std::weak_ptr<TsubMgr*> m_groupOwner;
    QString m_groupKey;
    bool m_groupListening = false;
    bool m_groupHeld = false;
};
