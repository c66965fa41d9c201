#include "zubBodData.h"

#include "LineParser.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubHttpGet.h"
#include "zubLog.h"

#include "rtCodePage.h"
#include "rtDateUtils.h"
#include "rtDialogs.h"
#include "rtStringList.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <exception>

TQuickHash BodDataMap;
zubBodDataHttp* BodDataHttp = nullptr;

namespace {

// The broker publishes the file in Traditional Chinese whatever the desktop's code page.
constexpr int kBodCodePage = 950;

// BodDataMap does not own its entries; the records of the loaded file live here.
std::vector<std::unique_ptr<zubBodData>>& records() {
    static std::vector<std::unique_ptr<zubBodData>> list;
    return list;
}

// A worker whose loader was reset in the meantime hands its text to nobody.
std::atomic<quint64> loaderGeneration{0};
std::atomic<int> runningWorkers{0};

QString timeText() {
    return rt::FormatDateTime(QStringLiteral("hh:nn:ss"), rt::Now());
}

QByteArray defaultsOf(const QString& symbol) {
    const zubBodData* data = BodDataOf(symbol);
    return data ? rt::stringToAnsi(data->defaultLine) : QByteArray();
}

// Runs fn on the GUI thread and waits for it, so the worker ends only once its text has
// been processed.
void onGuiThread(std::function<void()> fn) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    QMetaObject::invokeMethod(app, std::move(fn), Qt::BlockingQueuedConnection);
}

// "x|symbol|id|value|..." -> the record of symbol; nil for a line of fewer than two fields.
std::unique_ptr<zubBodData> parseLine(const QString& line) {
    // The pairs may hold Chinese names whose trail bytes equal "|": split the bytes the
    // way the feed's lines are split.
    LineParser parser(rt::stringToAnsi(line), QByteArrayLiteral("|"), true);
    QByteArray ignored;
    QByteArray symbol;
    if (!parser.Next(ignored) || !parser.Next(symbol))
        return nullptr;
    QByteArray rest;
    parser.Remain(rest);
    auto record = std::make_unique<zubBodData>();
    record->symbol = rt::ansiToString(symbol);
    record->defaultLine =
        QStringLiteral("default|") + record->symbol + QLatin1Char('|') + rt::ansiToString(rest);
    return record;
}

void installLoader(zubBodDataHttp* loader) {
    BodDataHttp = loader;
    TsubItem::bodDefaults = defaultsOf;
}

}  // namespace

zubBodDataHttp::zubBodDataHttp(const QString& address, TBODLoadedEvent onLoaded)
    : address(address), onLoaded(std::move(onLoaded)) {}

zubBodDataHttp::~zubBodDataHttp() = default;

void zubBodDataHttp::start() {
    const QString url = address;
    const quint64 generation = loaderGeneration.load();
    const int timeoutMs = BodDataFetchTimeoutMs;
    ++runningWorkers;
    QThread* worker = QThread::create([url, generation, timeoutMs] {
        try {
            zubLogMsg(QStringLiteral("Begin loading BOD data ") + timeText(), zubLogInfo);
            QString page;
            const zubHttpReply reply = zubHttpGet(url, timeoutMs);
            if (reply.ok()) {
                page = rt::decodeCodePage(reply.body, kBodCodePage);
            } else {
                // An error page is no static data: go on with nothing, so onLoaded still runs.
                const QString why = reply.error.isEmpty()
                                        ? QStringLiteral("HTTP status %1").arg(reply.status)
                                        : reply.error;
                zubLogMsg(QStringLiteral("Cannot get BodData file ") + why, zubLogError);
            }
            zubLogMsg(QStringLiteral("Return loading BOD data ") + timeText(), zubLogInfo);
            onGuiThread([page, generation] {
                if (BodDataHttp && generation == loaderGeneration.load())
                    BodDataHttp->HandleSaveBodData(page);
            });
        } catch (...) {
            onGuiThread([] {
                rt::ShowMessage(QStringLiteral("BOD data loading failed. Please restart."));
            });
        }
        --runningWorkers;
    });
    QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
}

void zubBodDataHttp::HandleSaveBodData(const QString& text) {
    zubLogMsg(QStringLiteral("Processing BodData file..."), zubLogInfo);
    rt::TStringList lines;
    lines.SetText(text);
    for (int i = 0; i < lines.Count(); ++i) {
        if (auto record = parseLine(lines.Strings(i)))
            parsed.push_back(std::move(record));
    }
    zubLogMsg(QStringLiteral("Return Processing BodData file..."), zubLogInfo);

    const bool loaded = !parsed.empty();
    TsubMgr* manager = TsubMgr::last();
    for (auto& record : parsed) {
        // A symbol listed twice keeps its first defaults; the later record goes.
        if (BodDataMap.Examine(record->symbol))
            continue;
        zubBodData* data = record.get();
        BodDataMap.AddItem(data->symbol, data);
        records().push_back(std::move(record));
        // Items that are live already missed the defaults of their image: give them now.
        // Items still waiting get them after their first image.
        TsubItem* item = manager ? manager->findItem(data->symbol) : nullptr;
        if (item && item->state == 1) {
            const QByteArray line = rt::stringToAnsi(data->defaultLine);
            item->processBodData(&line);
            toDispatch.push_back(item);
        }
    }
    parsed.clear();
    std::vector<TsubItem*> items;
    items.swap(toDispatch);
    for (TsubItem* item : items)
        item->DispatchData(QByteArray());
    if (onLoaded)
        onLoaded(loaded);
}

void setupBodDataMap(const QString& address, TBODLoadedEvent onLoaded) {
    if (BodDataHttp) {
        zubLogMsg(QStringLiteral("Cannot reload BOD file ") + address + QStringLiteral(" again"),
                  zubLogError);
        return;
    }
    zubLogMsg(QStringLiteral("Loading BodData file ") + address, zubLogInfo);
    installLoader(new zubBodDataHttp(address, std::move(onLoaded)));
    BodDataHttp->start();
}

void setupBodDataMap(TBODLoadedEvent onLoaded) {
    if (BodDataHttp) {
        zubLogMsg(QStringLiteral("Cannot reload BOD file again"), zubLogError);
        return;
    }
    zubLogMsg(QStringLiteral("Loading BodData file..."), zubLogInfo);
    installLoader(new zubBodDataHttp(QString(), std::move(onLoaded)));
}

zubBodData* BodDataOf(const QString& symbol) {
    return static_cast<zubBodData*>(BodDataMap.Examine(symbol));
}

void resetBodData() {
    ++loaderGeneration;
    // A worker blocks until the GUI thread runs its hand-over, so keep the queue moving.
    while (runningWorkers.load() > 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    delete BodDataHttp;
    BodDataHttp = nullptr;
    TsubItem::bodDefaults = nullptr;
    BodDataMap.Clear();
    records().clear();
}
