#pragma once

#include <functional>
#include <memory>
#include <vector>

// A program-wide broadcaster: objects register a callback under a key of their own, and a
// producer fires events with a data pointer that every callback receives with its key.
using TCustomNotifyEvent = std::function<void(void* data, void* custom)>;

struct TCustomNotifyRecord {
    TCustomNotifyEvent callback;
    void* custom = nullptr;
    bool removed = false;
};

class TCustomNotifier {
public:
    TCustomNotifier() = default;
    virtual ~TCustomNotifier() = default;
    TCustomNotifier(const TCustomNotifier&) = delete;
    TCustomNotifier& operator=(const TCustomNotifier&) = delete;

    // The program-wide notifier, created on first use.
    static TCustomNotifier& GetInstance();

    // Appends a registration (no duplicate check), then tells OnRegisterCallback.
    virtual void RegisterCallback(TCustomNotifyEvent callback, void* custom);
    // Removes every registration under the key; while firing they are only marked.
    virtual void RemoveCallback(void* custom);
    // Calls the callbacks in registration order; those registered meanwhile are called in
    // the same firing. An error of a callback ends the firing and reaches the caller.
    void FireEvent(void* data);
    void ClearAllCallback();

    bool enabled = true;
    bool firing() const { return m_firing; }
    int Count() const { return int(m_records.size()); }

protected:
    virtual void OnRegisterCallback(void* custom, const TCustomNotifyEvent& callback);

private:
    std::vector<std::unique_ptr<TCustomNotifyRecord>> m_records;
    bool m_firing = false;
};
