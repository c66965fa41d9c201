#include "VendorDDSNetworkModel.h"

#include "GlobalSelection.h"
#include "Kx2ConnectionManager.h"
#include "UserConfigMgr.h"
#include "rtClock.h"
#include "zubLog.h"
#include "zubServiceClient.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QMetaObject>
#include <QTime>

namespace {

constexpr int FailedRoundTrip = 99999;
constexpr int DayMs = 86400000;
constexpr int ChoiceInterval = 1000;
constexpr int CleanupInterval = 5000;
constexpr int VendorSelectionTag = 13000;

std::unique_ptr<TVendorDDSNetworkModel>& registeredModel() {
    static std::unique_ptr<TVendorDDSNetworkModel> model;
    return model;
}

// The model's echo clients use the event loop's socket notifiers, so it goes with the
// application object rather than with the static data after it.
void freeModelAtExit() {
    registeredModel().reset();
}

int msecsSinceMidnight() {
    return rt::Clock::now().time().msecsSinceStartOfDay();
}

}  // namespace

// ---------------------------------------------------------------------------------------
// TPingList

int TPingList::indexOf(const QString& key) const {
    for (int i = 0; i < count(); ++i) {
        if (m_entries[i].first == key)
            return i;
    }
    return -1;
}

TPingInfo* TPingList::find(const QString& key) const {
    const int index = indexOf(key);
    return index < 0 ? nullptr : m_entries[index].second;
}

// ---------------------------------------------------------------------------------------
// TDDSEchoThread

TDDSEchoThread::TDDSEchoThread(TPingInfo* target, int echoTimeOut, QObject* parent)
    : QObject(parent), m_target(target) {
    m_client = TKx2ConnectionManager::GetZubServiceClient(target->host, target->port, false, false);
    m_client->autoReconnect = false;
    m_client->OnMessage = [this](QObject* socket, const QByteArray& line) {
        ProcessStockMessage(socket, line);
    };
    m_client->OnConnect = [this](QObject* socket, bool state) {
        ProcessSocketStatus(socket, state);
    };
    // A server that accepts the connection and never answers must not hold up the choice:
    // after the time-out the server counts as failed.
    m_timeOut.setSingleShot(true);
    m_timeOut.setInterval(echoTimeOut);
    m_timeOut.OnTimer = [this] {
        if (m_done)
            return;
        zubLogMsg(QStringLiteral("Vendor DDS %1: no echo within %2 ms")
                      .arg(m_target ? m_target->name : QString())
                      .arg(m_timeOut.interval()),
                  zubLogWarning);
        ProcessSocketStatus(nullptr, false);
    };
    m_timeOut.start();
    m_started = true;
    try {
        m_client->Connect();
    } catch (...) {
        // No second attempt: the time-out or the error event ends the measurement.
    }
}

TDDSEchoThread::~TDDSEchoThread() {
    m_timeOut.stop();
    closeClient();
}

void TDDSEchoThread::ProcessSocketStatus(QObject*, bool state) {
    if (m_done)
        return;
    if (state) {
        const qint64 unixTime = rt::Clock::now().toSecsSinceEpoch();
        const QByteArray line = QStringLiteral("echo|33|%1|74|%1|").arg(unixTime).toLatin1();
        const int now = msecsSinceMidnight();
        m_client->SendMessage(line);
        m_sendTime = now;
        return;
    }
    m_roundTrip = FailedRoundTrip;
    finish();
}

void TDDSEchoThread::ProcessStockMessage(QObject*, const QByteArray& line) {
    if (m_done)
        return;
    const int now = msecsSinceMidnight();
    if (!line.contains("echo|"))
        return;
    m_recvTime = now;
    finish();
}

void TDDSEchoThread::finish() {
    m_done = true;
    m_timeOut.stop();
    // The client is inside its own callback now; it is closed and freed once that has
    // returned.
    QMetaObject::invokeMethod(
        this, [this] { closeClient(); }, Qt::QueuedConnection);
    SyncEchoData();
}

void TDDSEchoThread::closeClient() {
    if (!m_client)
        return;
    m_client->autoReconnect = false;
    m_client->OnMessage = nullptr;
    m_client->OnConnect = nullptr;
    m_client->Close();
    // Freed as well: a tunnel connection has no close of its own and ends with its service.
    m_client.reset();
}

void TDDSEchoThread::Terminate() {
    m_done = true;
    m_target = nullptr;
    m_timeOut.stop();
    closeClient();
    deleteLater();
}

void TDDSEchoThread::SyncEchoData() {
    if (m_roundTrip == 0) {
        if (m_recvTime < m_sendTime)
            m_recvTime += DayMs;
        m_roundTrip = m_recvTime - m_sendTime;
    }
    if (!m_target)
        return;
    if (auto* model = qobject_cast<TVendorDDSNetworkModel*>(parent()))
        model->EchoMeasured(m_target, m_sendTime, m_recvTime, m_roundTrip);
}

// ---------------------------------------------------------------------------------------
// TVendorDDSNetworkModel

TVendorDDSNetworkModel::TVendorDDSNetworkModel(QObject* parent)
    : QObject(parent), m_notifier(std::make_unique<TChangeNotifier>()) {
    m_choiceTimer.setInterval(ChoiceInterval);
    m_choiceTimer.OnTimer = [this] { AutoSelect(); };
    m_cleanupTimer.setInterval(CleanupInterval);
    m_cleanupTimer.OnTimer = [this] { ShutdownEchoThread(); };
}

TVendorDDSNetworkModel::~TVendorDDSNetworkModel() {
    m_notifier->ClearAllCallback();
    m_choiceTimer.stop();
    m_cleanupTimer.stop();
    // The measurements still running go first, while their targets exist.
    for (TDDSEchoThread* echo : findChildren<TDDSEchoThread*>(Qt::FindDirectChildrenOnly))
        delete echo;
    m_notifier.reset();
}

TVendorDDSNetworkModel* TVendorDDSNetworkModel::GetInstance() {
    auto& model = registeredModel();
    if (!model) {
        model = std::make_unique<TVendorDDSNetworkModel>();
        static const bool routineAdded = [] {
            qAddPostRoutine(freeModelAtExit);
            return true;
        }();
        (void)routineAdded;
    }
    return model.get();
}

void TVendorDDSNetworkModel::SetInstance(std::unique_ptr<TVendorDDSNetworkModel> model) {
    registeredModel() = std::move(model);
}

void TVendorDDSNetworkModel::AddVendorDDS(const QString& market, const QString& name, int port,
                                          const QString& host) {
    auto info = std::make_unique<TPingInfo>();
    info->key = QString::number(m_targets.count());
    info->market = market;
    info->name = name;
    info->host = host;
    info->port = port;
    info->answered = false;
    TPingInfo* target = info.get();
    m_owned.push_back(std::move(info));
    m_targets.add(target->key, target);
    target->echoThread = new TDDSEchoThread(target, EchoTimeOut, this);
}

void TVendorDDSNetworkModel::EchoMeasured(TPingInfo* target, int sendTime, int recvTime,
                                          int roundTrip) {
    target->roundTrip = roundTrip;
    target->answered = true;
    m_notifier->FireEvent(target);
    zubLogMsg(QStringLiteral("Vendor DDS %1: Send: %2, Recv: %3, Diff: %4")
                  .arg(target->name)
                  .arg(sendTime)
                  .arg(recvTime)
                  .arg(roundTrip),
              zubLogInfo);
}

bool TVendorDDSNetworkModel::allAnswered() const {
    for (int i = 0; i < m_targets.count(); ++i) {
        if (!m_targets.at(i)->answered)
            return false;
    }
    return true;
}

void TVendorDDSNetworkModel::AutoSelect() {
    if (m_targets.count() == 0)
        return;
    const QString automatic = TUserConfigMgr::GetInstance().GetStrValue(
        QStringLiteral("Preference"), QStringLiteral("AutoVendorDDS"));
    if (automatic.startsWith(QLatin1Char('N'), Qt::CaseInsensitive)) {
        m_choiceTimer.stop();
        m_cleanupTimer.start();
        return;
    }
    TPingInfo* pick = nullptr;
    for (int i = 0; i < m_targets.count(); ++i) {
        TPingInfo* target = m_targets.at(i);
        if (target->answered && (!pick || target->roundTrip < pick->roundTrip))
            pick = target;
    }
    if (!allAnswered()) {
        if (!m_choiceTimer.isActive())
            m_choiceTimer.start();
        return;
    }
    if (!pick)
        return;
    m_choiceTimer.stop();
    m_cleanupTimer.start();

    SwitchTo(*pick, this);
}

std::function<void()> TVendorDDSNetworkModel::OnSwitchServer;

bool TVendorDDSNetworkModel::SwitchTo(const TPingInfo& pick, TObjectRef owner) {
    TKx2ConnectionManager* manager = TKx2ConnectionManager::GetInstance();
    TSocketInstance* socket = nullptr;
    QString key;
    if (pick.market == QLatin1String("SEHK")) {
        socket = manager->STOCKPRCDDS;
        key = QStringLiteral("VendorStockSelected");
    } else if (pick.market == QLatin1String("HKFE")) {
        socket = manager->FUTUREPRCDDS;
        key = QStringLiteral("VendorFuturesSelected");
    }
    if (!socket)
        return false;
    // While it moves, its loss is part of the switch, not a failure to report.
    TGlobalSelection& selection = TGlobalSelection::GetInstance();
    selection.SetPointerValue(VendorSelectionTag, socket);
    const bool moved = manager->SwitchConnectionTo(socket, pick.host, pick.port);
    selection.SetPointerValue(VendorSelectionTag, owner);
    if (OnSwitchServer)
        OnSwitchServer();
    // Remembered only where the feed really is: a failed switch leaves it where it was.
    const bool there =
        socket->host.compare(pick.host, Qt::CaseInsensitive) == 0 && socket->port == pick.port;
    if (moved || there)
        TUserConfigMgr::GetInstance().StoreIniValue(
            QStringLiteral("Preference"), key,
            QStringLiteral("%1:%2").arg(pick.host).arg(pick.port));
    return true;
}

bool TVendorDDSNetworkModel::ChooseByHand(const QString& key, TObjectRef owner) {
    const TPingInfo* entry = key.isEmpty() ? nullptr : m_targets.find(key);
    if (!entry || !SwitchTo(*entry, owner))
        return false;
    TUserConfigMgr::GetInstance().StoreIniValue(QStringLiteral("Preference"), QStringLiteral("AutoVendorDDS"),
                                                QStringLiteral("N"));
    return true;
}

void TVendorDDSNetworkModel::ShutdownEchoThread() {
    if (!allAnswered())
        return;
    m_cleanupTimer.stop();
    for (int i = 0; i < m_targets.count(); ++i) {
        TPingInfo* target = m_targets.at(i);
        if (TDDSEchoThread* echo = target->echoThread) {
            target->echoThread = nullptr;
            echo->Detach();
            echo->Terminate();
        }
    }
}

void TVendorDDSNetworkModel::RegisterCallback(TObjectRef key, TChangeNotifyEvent handler) {
    m_notifier->RegisterCallback(std::move(handler), key);
}

void TVendorDDSNetworkModel::RemoveCallback(TObjectRef key) {
    m_notifier->RemoveCallback(key);
}
