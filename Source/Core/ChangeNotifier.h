#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include <exception>
#include <functional>

// A reference to any object, compared by identity. Listeners are keyed by one (usually the
// listening view itself) and events carry one (the record or item that changed). It keeps
// the static type it was made from, so a listener can take the object back safely with
// as<T>(), and it can name the object's class for the log.
class TObjectRef {
public:
    TObjectRef() = default;
    TObjectRef(std::nullptr_t) {}

    template <class T>
    TObjectRef(T* object) {
        if (!object)
            return;
        using Plain = std::remove_cv_t<T>;
        m_raw = const_cast<Plain*>(object);
        m_type = &typeid(Plain);
        if constexpr (std::is_polymorphic_v<Plain>) {
            // The most-derived address, so the same object seen through two bases is one key.
            m_identity = dynamic_cast<const void*>(object);
        } else {
            m_identity = m_raw;
        }
        m_nameOf = &nameOf<Plain>;
    }

    bool isNull() const { return m_identity == nullptr; }
    explicit operator bool() const { return !isNull(); }
    const void* identity() const { return m_identity; }

    // The object when it was passed as a T (letter for letter the same static type), else null.
    template <class T>
    T* as() const {
        if (!m_type || *m_type != typeid(std::remove_cv_t<T>))
            return nullptr;
        return static_cast<T*>(m_raw);
    }

    // The class name of the object ("NULL" for no object), as the log shows it.
    QString className() const { return m_nameOf ? m_nameOf(m_raw) : QStringLiteral("NULL"); }

    friend bool operator==(const TObjectRef& a, const TObjectRef& b) {
        return a.m_identity == b.m_identity;
    }

private:
    template <class T>
    static QString nameOf(void* raw) {
        const T* object = static_cast<const T*>(raw);
        if constexpr (std::is_base_of_v<QObject, T>) {
            return QString::fromLatin1(object->metaObject()->className());
        } else if constexpr (std::is_polymorphic_v<T>) {
            return demangle(typeid(*object).name());
        } else {
            return demangle(typeid(T).name());
        }
    }
    static QString demangle(const char* name);

    void* m_raw = nullptr;
    const void* m_identity = nullptr;
    const std::type_info* m_type = nullptr;
    QString (*m_nameOf)(void*) = nullptr;
};

// A listener: called with the event object of the firing side and the key it was
// registered with.
using TChangeNotifyEvent = std::function<void(const TObjectRef& event, const TObjectRef& key)>;

// A list of listeners that the listeners themselves may change while a pass over it calls
// them: the change notifier's lists, and the order lists' listeners to a change with the
// record as it was. A Record holds `callback` (a shared pointer: the listener lies apart from
// the list, so a listener that grows the list is not moved under its own call), `key` and
// `removed`. Whatever owns such a list keeps every record's callback alive while a pass over
// it runs (a removal only marks, a clearing keeps the cleared records until the passes end),
// so a pass calls each listener where it lies, without taking a share of it: two atomic
// counts a call, which a refresh pass over a thousand accounts pays thousands of times.
namespace listener_list {

// Takes the records of a key off the list; while a pass runs over it (onlyMark) only marks
// them, for the outermost pass to drop.
template <typename Record>
void removeKey(std::vector<Record>& list, const TObjectRef& key, bool onlyMark) {
    if (onlyMark) {
        for (Record& record : list) {
            if (record.key == key)
                record.removed = true;
        }
        return;
    }
    std::erase_if(list, [&key](const Record& record) { return record.key == key; });
}

// Logs what a listener threw, so that one failing listener does not stop the pass.
void logListenerError(const std::exception& error, const char* what, const TObjectRef& key);

// Calls call(listener, key) for each record not marked removed. depth counts the passes
// running over the list. The length is read anew at every step: listeners added during the
// pass are called in it, and a listener may empty the list. Only the outermost pass drops
// marked records; an inner pass over the same list would otherwise shift the entries under
// the pass that called it.
template <typename Record, typename Call>
void runPass(std::vector<Record>& list, int& depth, const char* what, const Call& call) {
    struct PassMark {
        int& depth;
        explicit PassMark(int& d) : depth(d) { ++depth; }
        ~PassMark() { --depth; }
    } mark(depth);
    const bool outermost = depth == 1;
    std::size_t position = 0;
    while (position < list.size()) {
        if (list[position].removed) {
            if (outermost) {
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(position));
            } else {
                ++position;
            }
            continue;
        }
        const auto* const callback = list[position].callback.get();
        const TObjectRef key = list[position].key;
        ++position;
        try {
            if (*callback)
                call(*callback, key);
        } catch (const std::exception& error) {
            logListenerError(error, what, key);
        }
    }
}

}  // namespace listener_list

class TChangeNotifier;

// Keeps one registration alive: when it goes (typically with the view that holds it) it
// removes every record of its key from its list. It outlives its notifier harmlessly.
class TNotifyHandle {
public:
    TNotifyHandle() = default;
    ~TNotifyHandle() { reset(); }
    TNotifyHandle(TNotifyHandle&& other) noexcept;
    TNotifyHandle& operator=(TNotifyHandle&& other) noexcept;
    TNotifyHandle(const TNotifyHandle&) = delete;
    TNotifyHandle& operator=(const TNotifyHandle&) = delete;

    // Removes the registration now; afterwards the handle is empty.
    void reset();
    bool isActive() const;

private:
    friend class TChangeNotifier;
    TNotifyHandle(std::weak_ptr<TChangeNotifier*> notifier, bool channelized,
                  const QString& channel, TObjectRef key);

    std::weak_ptr<TChangeNotifier*> m_notifier;
    bool m_channelized = false;
    QString m_channel;
    TObjectRef m_key;
};

// The observer base of the models: one general listener list and any number of named
// channel lists. Everything runs on the GUI thread; the pass marks only guard against a
// listener changing the lists of the pass that called it.
class TChangeNotifier {
public:
    TChangeNotifier();
    virtual ~TChangeNotifier();
    TChangeNotifier(const TChangeNotifier&) = delete;
    TChangeNotifier& operator=(const TChangeNotifier&) = delete;

    virtual void OnRegisterCallback(const TChangeNotifyEvent& callback, TObjectRef key);
    virtual void OnRegisterChannelizedCallback(const QString& channel,
                                               const TChangeNotifyEvent& callback, TObjectRef key);
    virtual void FireChannelizedEvent(const QString& channel, TObjectRef event);
    virtual void RegisterCallback(TChangeNotifyEvent callback, TObjectRef key);
    virtual void RemoveCallback(TObjectRef key);
    virtual void RegisterChannelizedCallback(const QString& channel, TChangeNotifyEvent callback,
                                             TObjectRef key);
    virtual void RemoveChannelizedCallback(const QString& channel, TObjectRef key);

    void FireEvent(TObjectRef event);
    // The general announcement running now (the innermost, of any notifier of the program),
    // numbered from 1 in the order they began; 0 outside one. What tells one announcement
    // from the next to listeners that share work among themselves.
    static quint64 CurrentEvent();
    void ClearAllCallback();
    void ClearAllChanelCallback();

    // Registration that removes itself when the returned handle goes.
    [[nodiscard]] TNotifyHandle Listen(TChangeNotifyEvent callback, TObjectRef key);
    [[nodiscard]] TNotifyHandle ListenChannel(const QString& channel, TChangeNotifyEvent callback,
                                              TObjectRef key);

    // A channel fired often is found by its name once: it stays where it is while the notifier
    // lives (its listeners come and go, the channel never), made empty when nobody listens
    // yet. Firing it is firing its name.
    struct Channel;
    Channel& ChannelNamed(const QString& name);
    void FireChannel(Channel& channel, const TObjectRef& event);

    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled) { m_enabled = enabled; }

    // Records held (marked ones included), for views and tests that check their clean-up.
    int CallbackCount() const { return m_state ? static_cast<int>(m_state->general.size()) : 0; }
    int ChannelCallbackCount(const QString& channel) const;
    bool ChannelExists(const QString& channel) const { return findChannel(channel) != nullptr; }

private:
    struct Record {
        // Apart from the list, so that a listener that grows the list while it runs is not
        // moved under its own call.
        std::shared_ptr<const TChangeNotifyEvent> callback;
        TObjectRef key;
        bool removed = false;
    };
    using RecordList = std::vector<Record>;

    // The lists and what goes with them, made at the first registration or handle: every
    // record of the day (orders, exchange orders, trades) is a notifier and most of them
    // never have a listener, so each keeps one pointer instead of the lists' 64 bytes, which
    // every record made would write and carry. Once made it stays until the notifier goes,
    // so a pass keeps its list while a listener registers more.
    struct State {
        RecordList general;
        // Entries are never removed, and each lives at a fixed address, so a channel pass
        // keeps its list while a listener opens new channels.
        std::vector<std::unique_ptr<Channel>> channels;
        // Depth of running passes: removals are marks while a pass of that kind runs, and
        // only the outermost pass drops marked records, so no pass sees its list shift
        // under it.
        int generalPass = 0;
        int channelPass = 0;
        // Records cleared while a pass ran (a listener may clear the list it is called from):
        // their callbacks live on until no pass runs, as the passes call them unshared.
        RecordList cleared;
        // What the handles watch to outlive the notifier, made at the first handle.
        std::shared_ptr<TChangeNotifier*> self;
    };
    State& state();

    Channel* findChannel(const QString& name) const;
    void runPass(RecordList& list, int& depth, const TObjectRef& event, const char* what);
    void clearRecords(RecordList& list);
    const std::shared_ptr<TChangeNotifier*>& self();

    std::unique_ptr<State> m_state;
    bool m_enabled = true;
};

struct TChangeNotifier::Channel {
    QString name;
    RecordList records;
};

inline void TChangeNotifier::FireChannel(Channel& channel, const TObjectRef& event) {
    if (m_enabled && !channel.records.empty())
        runPass(channel.records, m_state->channelPass, event, "FireChannelizedEvent");
}
