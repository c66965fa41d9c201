#include "eChangeNotifier.h"

namespace Fennick {

namespace {

// Keeps the dispatch depth right when a callback throws.
class DispatchScope {
public:
    explicit DispatchScope(int& depth) : m_depth(depth) { ++m_depth; }
    ~DispatchScope() { --m_depth; }
    DispatchScope(const DispatchScope&) = delete;
    DispatchScope& operator=(const DispatchScope&) = delete;

private:
    int& m_depth;
};

}  // namespace

TeChangeNotifier::TeChangeNotifier(QObject* owner) : QObject(owner) {}

TeChangeNotifier::~TeChangeNotifier() = default;

void TeChangeNotifier::OnRegisterCallback(const TeChangeNotifyEvent&, void*) {}

void TeChangeNotifier::OnRegisterChannelizedCallback(const QString&, const TeChangeNotifyEvent&,
                                                     void*) {}

void TeChangeNotifier::RegisterCallback(const TeChangeNotifyEvent& callback, void* custom) {
    auto record = std::make_shared<TeChangeNotifyRecord>();
    record->callback = callback;
    record->custom = custom;
    m_general.push_back(std::move(record));
    OnRegisterCallback(callback, custom);
}

void TeChangeNotifier::RegisterChannelizedCallback(const QString& channel,
                                                   const TeChangeNotifyEvent& callback,
                                                   void* custom) {
    Channel* entry = findChannel(channel);
    if (entry == nullptr) {
        m_channels.push_back(std::make_unique<Channel>());
        entry = m_channels.back().get();
        entry->name = channel;
    }
    auto record = std::make_shared<TeChangeNotifyRecord>();
    record->callback = callback;
    record->custom = custom;
    entry->records.push_back(std::move(record));
    OnRegisterChannelizedCallback(channel, callback, custom);
}

void TeChangeNotifier::RemoveCallback(void* custom) {
    remove(m_general, m_generalDispatch > 0, custom);
}

void TeChangeNotifier::RemoveChannelizedCallback(const QString& channel, void* custom) {
    if (Channel* entry = findChannel(channel)) {
        remove(entry->records, m_channelDispatch > 0, custom);
    }
}

void TeChangeNotifier::FireEvent(void* data) {
    dispatch(m_general, m_generalDispatch, data);
}

void TeChangeNotifier::FireChannelizedEvent(const QString& channel, void* data) {
    if (Channel* entry = findChannel(channel)) {
        dispatch(entry->records, m_channelDispatch, data);
    }
}

void TeChangeNotifier::ClearAllCallback() {
    m_general.clear();
}

void TeChangeNotifier::ClearAllChanelCallback() {
    for (auto& channel : m_channels) {
        channel->records.clear();
    }
}

TeChangeNotifier::Channel* TeChangeNotifier::findChannel(const QString& name) {
    for (auto& channel : m_channels) {
        if (channel->name.compare(name, Qt::CaseInsensitive) == 0) {
            return channel.get();
        }
    }
    return nullptr;
}

void TeChangeNotifier::dispatch(RecordList& list, int& dispatchDepth, void* data) {
    DispatchScope scope(dispatchDepth);
    // The count is read at every step so records added by a callback are reached too.
    std::size_t i = 0;
    while (i < list.size()) {
        // Held for the call: a callback may clear the list that owns its record.
        std::shared_ptr<TeChangeNotifyRecord> record = list[i];
        if (record->removed) {
            // A nested walk leaves the record for the outer one, whose index it would shift.
            if (dispatchDepth == 1) {
                list.erase(list.begin() + i);
            } else {
                ++i;
            }
            continue;
        }
        if (record->callback) {
            record->callback(data, record->custom);
        }
        ++i;
    }
}

void TeChangeNotifier::remove(RecordList& list, bool dispatching, void* custom) {
    std::size_t i = 0;
    while (i < list.size()) {
        if (list[i]->custom != custom) {
            ++i;
        } else if (dispatching) {
            list[i]->removed = true;
            ++i;
        } else {
            list.erase(list.begin() + i);
        }
    }
}

}  // namespace Fennick
