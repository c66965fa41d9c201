#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace Fennick {

// A callback with the event data handed to the fire operation and the key it was
// registered under.
using TeChangeNotifyEvent = std::function<void(void* data, void* custom)>;

struct TeChangeNotifyRecord {
    TeChangeNotifyEvent callback;
    void* custom = nullptr;
    bool removed = false;
};

// Lists of callbacks, one general list and one per named channel (names compared without
// regard to case), called in registration order when an event is fired. A record removed
// while its list is being walked is only marked and is dropped at that list's next walk,
// so a callback may remove itself or others safely; records added during a walk are
// reached in the same walk. An exception from a callback ends the walk and reaches the
// caller of the fire operation.
class TeChangeNotifier : public QObject {
    Q_OBJECT
public:
    explicit TeChangeNotifier(QObject* owner = nullptr);
    ~TeChangeNotifier() override;

    virtual void OnRegisterCallback(const TeChangeNotifyEvent& callback, void* custom);
    virtual void OnRegisterChannelizedCallback(const QString& channel,
                                               const TeChangeNotifyEvent& callback, void* custom);
    virtual void FireChannelizedEvent(const QString& channel, void* data);
    virtual void RegisterCallback(const TeChangeNotifyEvent& callback, void* custom);
    virtual void RemoveCallback(void* custom);
    virtual void RegisterChannelizedCallback(const QString& channel,
                                             const TeChangeNotifyEvent& callback, void* custom);
    virtual void RemoveChannelizedCallback(const QString& channel, void* custom);

    void FireEvent(void* data);
    void ClearAllCallback();
    void ClearAllChanelCallback();

private:
    using RecordList = std::vector<std::shared_ptr<TeChangeNotifyRecord>>;
    struct Channel {
        QString name;
        RecordList records;
    };

    Channel* findChannel(const QString& name);
    static void dispatch(RecordList& list, int& dispatchDepth, void* data);
    static void remove(RecordList& list, bool dispatching, void* custom);

    RecordList m_general;
    std::vector<std::unique_ptr<Channel>> m_channels;
    // Depths rather than flags: a callback that fires again must not end the outer walk's
    // protection. The channel depth is shared by all channels.
    int m_generalDispatch = 0;
    int m_channelDispatch = 0;
};

}  // namespace Fennick
