/*
 * Maps broker numbers to broker records read from "number|name" lines. The download and decoding
 * run on a worker thread, which then has the application's thread parse the text, fill brokerMap,
 * raise IsBrokerloaded and call BrokerOnLoaded. Until that flag is up, brokerOf finds nothing.
 */
#include "zubBroker.h"

#include "rtCodePage.h"
#include "rtDateUtils.h"
#include "rtSysUtils.h"
#include "zubHttpGet.h"
#include "zubLog.h"

#include <QCoreApplication>
#include <QHash>
#include <QThread>

#include <vector>

TElHashList brokerMap;
std::shared_ptr<zubBrokerHttp> brokerHttp;
int BrokerEventTimeOut = 0;
int BrokerCodePage = 0;
std::function<void(void* sender)> BrokerOnLoaded;
std::atomic<bool> IsBrokerloaded{false};

namespace {
// Owns the records; brokerMap holds plain pointers to them, and several numbers may share one.
std::vector<std::unique_ptr<zubBroker>> g_records;

// Keys are padded to four digits, so 450 becomes "0450".
QString keyOf(int n) {
    return rt::Format(QStringLiteral("%4.4d"), {n});
}

QString timeNow() {
    return rt::FormatDateTime(QStringLiteral("hh:nn:ss"), rt::Now());
}

// The download may not finish promptly; a stuck server must not keep the worker forever.
constexpr int kDownloadLimitMs = 120000;
}  // namespace

void processBrokerFile(const QString& text, zubBrokerHttp* loader) {
    zubLogMsg(QStringLiteral("Processing broker file..."), zubLogInfo);
    QHash<QString, zubBroker*> byName;
    const QStringList lines = text.split(u'\n');
    for (QString line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        int bar = line.indexOf(u'|');
        if (bar < 0)
            continue;
        int number = 0;
        if (!rt::TryStrToInt(rt::Trim(line.left(bar)), number))
            continue;
        QString key = keyOf(number);
        QString name = line.mid(bar + 1);
        // A number already mapped has its record renamed in place, which keeps pointers given out
        // by brokerOf valid.
        if (auto* known = static_cast<zubBroker*>(brokerMap.GetItem(key))) {
            known->name = name;
        } else if (zubBroker* same = byName.value(name)) {
            // Numbers with the same name share the record of the first: after "0450|X" and
            // "0460|X", looking up 0460 returns a record whose number is "0450".
            brokerMap.AddItem(key, same);
        } else {
            auto record = std::make_unique<zubBroker>();
            record->number = key;
            record->name = name;
            brokerMap.AddItem(key, record.get());
            byName.insert(name, record.get());
            g_records.push_back(std::move(record));
        }
    }
    zubLogMsg(QStringLiteral("Return Processing broker file..."), zubLogInfo);
    // Raised only after the map is filled and before the callback, so the callback can already use
    // brokerOf.
    IsBrokerloaded = true;
    if (BrokerOnLoaded)
        BrokerOnLoaded(loader);
}

void zubBroker::setupBrokerMap(const QString& url, int timeout) {
    brokerHttp.reset();
    zubLogMsg(QStringLiteral("Loading broker file ") + url, zubLogInfo);
    BrokerEventTimeOut = timeout;
    auto loader = std::make_shared<zubBrokerHttp>(url, BrokerCodePage);
    brokerHttp = loader;
    // The worker keeps its own loader alive until it has ended.
    QThread* worker = QThread::create([loader] {
        zubLogMsg(QStringLiteral("Begin loading brokers ") + timeNow(), zubLogInfo);
        IsBrokerloaded = false;
        zubHttpReply reply = zubHttpGet(loader->url, kDownloadLimitMs);
        zubLogMsg(QStringLiteral("Return loading brokers ") + timeNow(), zubLogInfo);
        if (!reply.ok())
            return;
        QString text = loader->codePage == 0 ? rt::ansiToString(reply.body)
                                             : rt::decodeCodePage(reply.body, loader->codePage);
        // The worker blocks until parsing is done, so the application's thread must not wait for
        // the worker meanwhile, or both would hang.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [text, loader] { processBrokerFile(text, loader.get()); },
            Qt::BlockingQueuedConnection);
    });
    QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
}

// Starts no download; it only sets up a loader with an empty url.
void zubBroker::setupBrokerMap() {
    brokerHttp.reset();
    zubLogMsg(QStringLiteral("Loading broker file..."), zubLogInfo);
    brokerHttp = std::make_shared<zubBrokerHttp>(QString(), BrokerCodePage);
}

zubBroker* zubBroker::brokerOf(const QString& number) {
    if (!IsBrokerloaded)
        return nullptr;
    if (auto* exact = static_cast<zubBroker*>(brokerMap.GetItem(number)))
        return exact;
    int n = 0;
    if (!rt::TryStrToInt(number, n))
        return nullptr;
    // Up to 8999 a number falls back to its group of ten: 4567 looks up "4560". From 9000 on it is
    // used as it stands, only padded.
    return static_cast<zubBroker*>(brokerMap.GetItem(keyOf(n > 8999 ? n : (n / 10) * 10)));
}

// Pointers obtained from brokerOf are invalid after this call.
void resetBrokerMap() {
    brokerMap.Clear();
    g_records.clear();
    IsBrokerloaded = false;
}
