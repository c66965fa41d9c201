#pragma once

#include "AttrObject.h"

#include <QHash>
#include <QString>

#include <functional>
#include <vector>

// A picked value: the item, the attribute id and whether it came from an order view.
using TSelectAttrEvent = std::function<void(TAttrObject* anItem, int attr, bool isShowOrder)>;

// Announces the values users pick in price frames. A registration is identified by its
// procedure (the listening routine's address) and its owner, so it can remove itself.
class TSelectAttr {
public:
    // The same pair may be registered twice.
    void AddOnSelect(const void* procedure, TSelectAttrEvent event, const void* owner);
    // Removes the first registration of that procedure and owner.
    void DeleteOnSelect(const void* procedure, const void* owner);
    // Calls every registration present when it starts, in order; an error of a listener
    // reaches the caller and ends the dispatch.
    void DispatchSelect(TAttrObject* item, int attr, bool isShowOrder);

    int count() const { return int(m_items.size()); }
    int capacity() const { return m_capacity; }

private:
    struct Registration {
        const void* procedure;
        TSelectAttrEvent event;
        const void* owner;
    };
    std::vector<Registration> m_items;
    int m_capacity = 0;
};

// The package-wide announcer.
extern TSelectAttr& defaultSelection;

// Labels of attribute ids from section "Map" of "zubAttr.ini", read on first use.
const QHash<int, QString>& attrNameMap();
// Reads the map again (tests; the program reads it once).
void reloadAttrNameMap();
