#pragma once

#include "AttrObject.h"
#include "ChangeNotifier.h"

#include <QHash>
#include <QString>

#include <map>
#include <memory>

// A value that open views hold on to (an account or symbol), with its reference count.
// State: 0 first reference added, 2 a further one added, 3 one dropped and others remain,
// 1 the last one dropped.
struct TListObject {
    QString value;
    int count = 0;
    int state = 0;
};

// What the user has selected across views, keyed by a numeric tag; the channel of a tag is
// the tag in decimal ("10" is the current account).
class TGlobalSelection : public TChangeNotifier {
public:
    static TGlobalSelection& GetInstance();
    static void SetInstance(std::unique_ptr<TGlobalSelection> selection);

    // Fires the general event and the tag's channel with the value table when the value
    // changes; tags 4001 to 4003 fire on every call.
    void setValue(int tag, const QString& value);
    QString getValue(int tag) const { return m_values.getValue(tag); }
    const TAttrObject& Values() const { return m_values; }

    void AddListValue(int tag, const QString& value);
    void RemoveListValue(int tag, const QString& value);
    bool IsInDataList(int tag, const QString& value) const;
    using TDataList = std::map<QString, std::unique_ptr<TListObject>>;
    // The tag's records by value; nullptr when the tag has none.
    const TDataList* GetAttrDataList(int tag) const;

    void SetPointerValue(int tag, TObjectRef object);
    void RemovePointerValue(int tag) { m_pointers.remove(tag); }
    TObjectRef GetPointerValue(int tag) const { return m_pointers.value(tag); }

private:
    TAttrObject m_values;
    std::map<int, TDataList> m_lists;
    QHash<int, TObjectRef> m_pointers;
};
