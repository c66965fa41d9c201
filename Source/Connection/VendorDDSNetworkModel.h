#pragma once

#include "ChangeNotifier.h"
#include "rtClock.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

class zubServiceClient;
class TDDSEchoThread;

// One measured server: a price-feed vendor of the vendor choice, or a row of the network
// tests (where market is the region name, name the server and roundTrip the running
// average of the pings).
class TPingInfo {
public:
    QString key;
    QString market;
    QString name;
    QString host;
    QString timeOut;  // milliseconds as text (network tests)
    int count = 0;    // pings to send (network tests)
    int roundTrip = 0;
    int replies = 0;
    int total = 0;
    // The measurement of this target while it runs; cleared once the target is detached.
    TDDSEchoThread* echoThread = nullptr;
    bool answered = false;
    int port = 0;
};

// A keyed list of measured servers in insertion order, not owning them. An entry may be
// null: such a row of the network tests stays empty.
class TPingList {
public:
    void add(const QString& key, TPingInfo* info) { m_entries.emplace_back(key, info); }
    int count() const { return static_cast<int>(m_entries.size()); }
    QString key(int index) const { return m_entries[index].first; }
    TPingInfo* at(int index) const { return m_entries[index].second; }
    // Position of the key, -1 when absent.
    int indexOf(const QString& key) const;
    TPingInfo* find(const QString& key) const;
    void clear() { m_entries.clear(); }

private:
    std::vector<std::pair<QString, TPingInfo*>> m_entries;
};

// Measures the round trip of one echo line to one vendor server. The original gave each
// measurement a thread with its own message queue; here the echo client's asynchronous
// socket runs on the GUI thread, so the callbacks and the hand-over to the model all run
// there and nothing needs a lock. A measurement always ends: a reply, a failure, or the
// echo time-out, which counts as a failure; the echo connection is closed in each case.
class TDDSEchoThread : public QObject {
    Q_OBJECT
public:
    // Makes the echo client and connects it at once.
    TDDSEchoThread(TPingInfo* target, int echoTimeOut, QObject* parent = nullptr);
    ~TDDSEchoThread() override;

    void ProcessSocketStatus(QObject* socket, bool state);
    void ProcessStockMessage(QObject* socket, const QByteArray& line);
    // Computes the round trip and reports it to the model through the target.
    void SyncEchoData();
    // Leaves the target alone from now on (its result is no longer recorded).
    void Detach() { m_target = nullptr; }
    void Terminate();

    TPingInfo* target() const { return m_target; }
    int roundTrip() const { return m_roundTrip; }
    int sendTime() const { return m_sendTime; }
    int recvTime() const { return m_recvTime; }
    zubServiceClient* echoClient() const { return m_client.get(); }

private:
    void finish();
    void closeClient();

    std::unique_ptr<zubServiceClient> m_client;
    rt::ClockTimer m_timeOut;
    bool m_started = false;
    TPingInfo* m_target = nullptr;
    bool m_done = false;
    int m_roundTrip = 0;
    int m_sendTime = 0;
    int m_recvTime = 0;
};

// The price-feed vendor choice: measures every vendor server listed at login with an echo
// line and, unless the user switched automatic choice off, moves the market's price-feed
// socket to the fastest one and remembers it for the next login.
class TVendorDDSNetworkModel : public QObject {
    Q_OBJECT
public:
    explicit TVendorDDSNetworkModel(QObject* parent = nullptr);
    ~TVendorDDSNetworkModel() override;

    static TVendorDDSNetworkModel* GetInstance();
    // Replaces the process-wide model (tests; nullptr forgets it).
    static void SetInstance(std::unique_ptr<TVendorDDSNetworkModel> model);

    void AddVendorDDS(const QString& market, const QString& name, int port, const QString& host);
    void AutoSelect();
    // Moves the market's vendor feed to the server; false when the market has no feed.
    static bool SwitchTo(const TPingInfo& pick, TObjectRef owner);
    // The user's own pick by key: only a listed SEHK or HKFE server; the feed moves there and
    // the automatic choice is turned off. False, and nothing changed, for any other key.
    bool ChooseByHand(const QString& key, TObjectRef owner);
    // Told after every switch, moved or not. The event hub sits above the connections and
    // installs its switch-server announcement here.
    static std::function<void()> OnSwitchServer;
    void ShutdownEchoThread();

    void RegisterCallback(TObjectRef key, TChangeNotifyEvent handler);
    void RemoveCallback(TObjectRef key);

    // Called by a measurement with its target once the round trip is known.
    void EchoMeasured(TPingInfo* target, int sendTime, int recvTime, int roundTrip);

    const TPingList& Targets() const { return m_targets; }
    TChangeNotifier& Notifier() { return *m_notifier; }
    rt::ClockTimer& ChoiceTimer() { return m_choiceTimer; }
    rt::ClockTimer& CleanupTimer() { return m_cleanupTimer; }

    // How long one echo may take before the server counts as failed.
    int EchoTimeOut = 10000;

private:
    bool allAnswered() const;

    std::vector<std::unique_ptr<TPingInfo>> m_owned;
    TPingList m_targets;
    std::unique_ptr<TChangeNotifier> m_notifier;
    rt::ClockTimer m_choiceTimer;
    rt::ClockTimer m_cleanupTimer;
};
