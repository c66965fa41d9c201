/*
 * Keeps a list of callbacks, each with an owner pointer, and calls them in registration order.
 * While FireEvent runs, m_firing makes removals only mark records, so the loop's index stays
 * valid; marked records are erased when a pass reaches them.
 */
#include "CustomNotifier.h"

#include <QtGlobal>

#include <algorithm>

TCustomNotifier& TCustomNotifier::GetInstance() {
    static TCustomNotifier instance;
    return instance;
}

void TCustomNotifier::OnRegisterCallback(void*, const TCustomNotifyEvent&) {}

void TCustomNotifier::RegisterCallback(TCustomNotifyEvent callback, void* custom) {
    auto record = std::make_unique<TCustomNotifyRecord>();
    record->callback = std::move(callback);
    record->custom = custom;
    // Refers into the heap record, so it stays valid after the pointer moves into the list.
    const TCustomNotifyEvent& stored = record->callback;
    m_records.push_back(std::move(record));
    OnRegisterCallback(custom, stored);
}

void TCustomNotifier::RemoveCallback(void* custom) {
    if (m_firing) {
        for (auto& r : m_records) {
            if (r->custom == custom)
                r->removed = true;
        }
        return;
    }
    std::erase_if(m_records, [custom](const auto& r) { return r->custom == custom; });
}

void TCustomNotifier::FireEvent(void* data) {
    if (!enabled)
        return;
    // Restores the flag also when a callback raises: the error passes on, the notifier
    // stays usable.
    struct FiringGuard {
        bool& flag;
        ~FiringGuard() { flag = false; }
    } guard{m_firing};
    m_firing = true;
    size_t i = 0;
    // The size is read anew each round, so a callback registered during the pass is called in it
    // too.
    while (i < m_records.size()) {
        if (m_records[i]->removed) {
            m_records.erase(m_records.begin() + qsizetype(i));
            continue;
        }
        // The record may move when a callback registers more; hold it by pointer.
        TCustomNotifyRecord* record = m_records[i].get();
        // A copy keeps the callable alive for the whole call, whatever happens to its record.
        const TCustomNotifyEvent callback = record->callback;
        callback(data, record->custom);
        ++i;
    }
}

void TCustomNotifier::ClearAllCallback() {
    if (m_firing) {
        for (auto& r : m_records)
            r->removed = true;
        return;
    }
    m_records.clear();
}
