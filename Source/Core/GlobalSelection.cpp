#include "GlobalSelection.h"

namespace {
std::unique_ptr<TGlobalSelection>& instanceSlot() {
    static std::unique_ptr<TGlobalSelection> selection;
    return selection;
}
}  // namespace

TGlobalSelection& TGlobalSelection::GetInstance() {
    auto& slot = instanceSlot();
    if (!slot)
        slot = std::make_unique<TGlobalSelection>();
    return *slot;
}

void TGlobalSelection::SetInstance(std::unique_ptr<TGlobalSelection> selection) {
    instanceSlot() = std::move(selection);
}

void TGlobalSelection::setValue(int tag, const QString& value) {
    const bool always = tag == 4001 || tag == 4002 || tag == 4003;
    if (!always && m_values.getValue(tag) == value)
        return;
    m_values.setValue(tag, value);
    FireEvent(&m_values);
    FireChannelizedEvent(QString::number(tag), &m_values);
}

void TGlobalSelection::AddListValue(int tag, const QString& value) {
    if (value.isEmpty())
        return;
    std::unique_ptr<TListObject>& record = m_lists[tag][value];
    if (!record) {
        record = std::make_unique<TListObject>();
        record->value = value;
    }
    record->state = record->count > 0 ? 2 : 0;
    ++record->count;
    FireChannelizedEvent(QString::number(tag), record.get());
}

void TGlobalSelection::RemoveListValue(int tag, const QString& value) {
    if (value.isEmpty())
        return;
    const auto list = m_lists.find(tag);
    if (list == m_lists.end())
        return;
    const auto it = list->second.find(value);
    if (it == list->second.end() || it->second->count == 0)
        return;
    TListObject* record = it->second.get();
    --record->count;
    record->state = record->count > 0 ? 3 : 1;
    FireChannelizedEvent(QString::number(tag), record);
}

bool TGlobalSelection::IsInDataList(int tag, const QString& value) const {
    const auto list = m_lists.find(tag);
    if (list == m_lists.end())
        return false;
    const auto it = list->second.find(value);
    return it != list->second.end() && it->second->count > 0;
}

const TGlobalSelection::TDataList* TGlobalSelection::GetAttrDataList(int tag) const {
    const auto list = m_lists.find(tag);
    return list == m_lists.end() ? nullptr : &list->second;
}

void TGlobalSelection::SetPointerValue(int tag, TObjectRef object) {
    const auto it = m_pointers.constFind(tag);
    if (it != m_pointers.constEnd() && *it == object)
        return;
    m_pointers.insert(tag, object);
    FireChannelizedEvent(QString::number(tag), object);
}
