/*
 * Keeps callbacks in one general list and in named channels, and calls them when an event is
 * fired. Registering stores a record under a key; Listen() and ListenChannel() also return a
 * handle that removes by that key and notices when the notifier has gone. Callbacks may register,
 * remove, clear or fire again during a pass, so each kind of pass has a depth count, and cleared
 * records are held until no pass runs. The lists are created on first use.
 */
#include "ChangeNotifier.h"

#include "zubLog.h"

#include <cxxabi.h>

#include <cstdlib>
#include <exception>
#include <iterator>

// The readable name is allocated with malloc, so it is copied into the result before it is freed.
// When demangling fails the raw name is returned, so the caller gets some text either way.
QString TObjectRef::demangle(const char* name) {
    int status = 0;
    char* readable = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    QString result = QString::fromLatin1(status == 0 && readable ? readable : name);
    std::free(readable);
    return result;
}

// --- TNotifyHandle ---

TNotifyHandle::TNotifyHandle(std::weak_ptr<TChangeNotifier*> notifier, bool channelized,
                             const QString& channel, TObjectRef key)
    : m_notifier(std::move(notifier)), m_channelized(channelized), m_channel(channel), m_key(key) {}

// The source is left inactive, so a later reset() on it cannot remove the registration that now
// belongs to this handle.
TNotifyHandle::TNotifyHandle(TNotifyHandle&& other) noexcept
    : m_notifier(std::move(other.m_notifier)),
      m_channelized(other.m_channelized),
      m_channel(std::move(other.m_channel)),
      m_key(other.m_key) {
    other.m_notifier.reset();
}

// The registration held so far is removed before the other is taken over. Without the self check,
// assigning a handle to itself would drop its own registration.
TNotifyHandle& TNotifyHandle::operator=(TNotifyHandle&& other) noexcept {
    if (this != &other) {
        reset();
        m_notifier = std::move(other.m_notifier);
        m_channelized = other.m_channelized;
        m_channel = std::move(other.m_channel);
        m_key = other.m_key;
        other.m_notifier.reset();
    }
    return *this;
}

// The handle is emptied before the removal, so a second or nested reset() does nothing. If the
// notifier is already destroyed the lock fails and there is nothing to remove.
void TNotifyHandle::reset() {
    std::shared_ptr<TChangeNotifier*> alive = m_notifier.lock();
    m_notifier.reset();
    if (!alive)
        return;
    if (m_channelized) {
        (*alive)->RemoveChannelizedCallback(m_channel, m_key);
    } else {
        (*alive)->RemoveCallback(m_key);
    }
}

// Tells only that the handle is not reset and the notifier lives. It stays true after
// ClearAllCallback(), which drops the record without telling the handle; the later removal then
// looks for a key that may be absent.
bool TNotifyHandle::isActive() const {
    return !m_notifier.expired();
}

// --- TChangeNotifier ---

TChangeNotifier::TChangeNotifier() = default;

TChangeNotifier::~TChangeNotifier() = default;

// Only registering and self() create the state. Firing, removing and counting test the pointer
// first, so a notifier nobody listens to allocates nothing.
TChangeNotifier::State& TChangeNotifier::state() {
    if (!m_state)
        m_state = std::make_unique<State>();
    return *m_state;
}

void TChangeNotifier::OnRegisterCallback(const TChangeNotifyEvent&, TObjectRef) {}

void TChangeNotifier::OnRegisterChannelizedCallback(const QString&, const TChangeNotifyEvent&,
                                                    TObjectRef) {}

void TChangeNotifier::RegisterCallback(TChangeNotifyEvent callback, TObjectRef key) {
    // The callback is shared so that it survives for the hook below even if the hook removes the
    // new record.
    auto shared = std::make_shared<const TChangeNotifyEvent>(std::move(callback));
    state().general.push_back(Record{shared, key, false});
    OnRegisterCallback(*shared, key);
}

// Channels are held by pointer, so a reference returned here stays good when more are added. The
// first spelling of a name is kept; later ones differing in case find the same channel.
TChangeNotifier::Channel& TChangeNotifier::ChannelNamed(const QString& name) {
    if (Channel* entry = findChannel(name))
        return *entry;
    auto& channels = state().channels;
    channels.push_back(std::make_unique<Channel>(Channel{name, {}}));
    return *channels.back();
}

void TChangeNotifier::RegisterChannelizedCallback(const QString& channel,
                                                  TChangeNotifyEvent callback, TObjectRef key) {
    Channel& entry = ChannelNamed(channel);
    auto shared = std::make_shared<const TChangeNotifyEvent>(std::move(callback));
    entry.records.push_back(Record{shared, key, false});
    OnRegisterChannelizedCallback(channel, *shared, key);
}

// The last argument tells whether a pass is walking the list. The general list and the channels
// have separate depths, and one depth serves all channels.
void TChangeNotifier::RemoveCallback(TObjectRef key) {
    if (m_state)
        listener_list::removeKey(m_state->general, key, m_state->generalPass > 0);
}

void TChangeNotifier::RemoveChannelizedCallback(const QString& channel, TObjectRef key) {
    if (Channel* entry = findChannel(channel))
        listener_list::removeKey(entry->records, key, m_state->channelPass > 0);
}

namespace {
// Both counters are shared by all notifiers, so a number names one event across the program. Zero
// means that no general event is running.
quint64 eventsBegun = 0;
quint64 currentEvent = 0;
}  // namespace

quint64 TChangeNotifier::CurrentEvent() {
    return currentEvent;
}

void TChangeNotifier::FireEvent(TObjectRef event) {
    if (!m_enabled)
        return;
    // Restores the outer number on leaving, even by an exception. If event 1 fires another from a
    // callback, that one is 2, the callback sees 1 again afterwards, and the next event is 3.
    struct Current {
        quint64 outer = currentEvent;
        Current() { currentEvent = ++eventsBegun; }
        ~Current() { currentEvent = outer; }
    } current;
    if (m_state)
        runPass(m_state->general, m_state->generalPass, event, "FireEvent");
}

void TChangeNotifier::FireChannelizedEvent(const QString& channel, TObjectRef event) {
    if (!m_enabled)
        return;
    // Firing on a name nobody has registered does nothing and does not create the channel.
    if (Channel* entry = findChannel(channel))
        FireChannel(*entry, event);
}

// The depth is the caller's own counter. After a nested pass the outer one still counts, so
// cleared callbacks wait for the outermost pass of either kind.
void TChangeNotifier::runPass(RecordList& list, int& depth, const TObjectRef& event,
                              const char* what) {
    listener_list::runPass(list, depth, what,
                           [&event](const TChangeNotifyEvent& callback, const TObjectRef& key) {
                               callback(event, key);
                           });
    // The callbacks cleared under a pass go once no pass of this notifier runs.
    if (m_state->generalPass == 0 && m_state->channelPass == 0 && !m_state->cleared.empty())
        m_state->cleared.clear();
}

void TChangeNotifier::clearRecords(RecordList& list) {
    // While a pass runs, the cleared callbacks are kept: one of them may be the one running.
    if (m_state->generalPass > 0 || m_state->channelPass > 0)
        std::move(list.begin(), list.end(), std::back_inserter(m_state->cleared));
    list.clear();
}

// The listener is named by the class of its key, the only description a record carries.
void listener_list::logListenerError(const std::exception& error, const char* what,
                                     const TObjectRef& key) {
    const QString text = QStringLiteral("Exception when %1, destination: %2")
                             .arg(QLatin1String(what), key.className());
    zubLogMsg(text, zubLogError);
    zubLogTrace(error, text);
}

void TChangeNotifier::ClearAllCallback() {
    if (m_state)
        clearRecords(m_state->general);
}

void TChangeNotifier::ClearAllChanelCallback() {
    if (!m_state)
        return;
    // Only the records go; the channels stay with their names, so a pass under way keeps a valid
    // channel.
    for (auto& channel : m_state->channels)
        clearRecords(channel->records);
}

// The shared pointer is owned by the state and handles hold it weakly, so they expire when the
// notifier is destroyed. It is made once and serves every handle.
const std::shared_ptr<TChangeNotifier*>& TChangeNotifier::self() {
    std::shared_ptr<TChangeNotifier*>& self = state().self;
    if (!self)
        self = std::make_shared<TChangeNotifier*>(this);
    return self;
}

// The record and its hook come first, so the callback can already be called before the caller
// holds the handle.
TNotifyHandle TChangeNotifier::Listen(TChangeNotifyEvent callback, TObjectRef key) {
    RegisterCallback(std::move(callback), key);
    return TNotifyHandle(self(), false, QString(), key);
}

TNotifyHandle TChangeNotifier::ListenChannel(const QString& channel, TChangeNotifyEvent callback,
                                             TObjectRef key) {
    RegisterChannelizedCallback(channel, std::move(callback), key);
    return TNotifyHandle(self(), true, channel, key);
}

int TChangeNotifier::ChannelCallbackCount(const QString& channel) const {
    const Channel* entry = findChannel(channel);
    return entry ? static_cast<int>(entry->records.size()) : 0;
}

// Returns null for an unknown name. "Prices" and "PRICES" are one channel.
TChangeNotifier::Channel* TChangeNotifier::findChannel(const QString& name) const {
    if (!m_state)
        return nullptr;
    for (const auto& channel : m_state->channels) {
        // Names equal but for case have the same length: the length sorts most out unread. A
        // name fired by the text it was listened under (one kept text) is known by where its
        // characters lie, read not at all.
        if (channel->name.size() == name.size() &&
            (channel->name.constData() == name.constData() ||
             channel->name.compare(name, Qt::CaseInsensitive) == 0))
            return channel.get();
    }
    return nullptr;
}
