#pragma once

#include "AttrObject.h"
#include "ChartConst.h"
#include "MultiChart.h"
#include "StockChart.h"
#include "rtClock.h"
#include "rtException.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QMap>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class TCustomStockChart;
class TChartDataManager;
class TsubItem;
class TsubMgr;
class zubServiceClient;

// An attribute id of a history reply that is no number, with more fields after it.
class EInvalidAttrId : public rt::Exception {
public:
    using rt::Exception::Exception;
};

// One line of a history-server reply: the command word, and for "CHARTDATA" its pairs.
class TMsgAttrObject : public TAttrObject {
public:
    void processCommand(const QByteArray& line) override;
    QString command;
    int fieldCount = 0;
};

// One data requirement: the symbol at a chart period over a date range, and the state from
// which live updates continue its current bar.
class TDataLoadRecord {
public:
    TDataLoadRecord() = default;
    ~TDataLoadRecord();
    TDataLoadRecord(const TDataLoadRecord&) = delete;
    TDataLoadRecord& operator=(const TDataLoadRecord&) = delete;

    // Subscribes the instrument and listens to it; null only forgets the manager.
    void SetSubMgr(TsubMgr* manager);
    void DataUpdateHandler(void* item);

    TsubMgr* subMgr = nullptr;
    std::function<void(TDataLoadRecord* sender)> OnUpdate;
    TChartType chartType = ctNone;
    int customInterval = 0;
    QString symbol;
    QString dataSymbol;
    rt::TDateTime dateFrom = 0, dateTo = 0;
    rt::TDateTime currentBarTime = 0;
    double open = 0, high = 0, low = 0, close = 0;
    qint64 barStartVolume = 0;
    qint64 lastVolume = 0;
    qint64 lastMinuteVolume = 0;
    qint64 minuteTotal = 0;
    int denominator = -1;
    double priceMultiplier = 1.0;
    rt::TDateTime lastUpdateTime = 0;
    bool nextDayMarket = false;
    rt::TDateTime afterHoursStart = 0;
    bool afterHoursStarted = false;
    rt::TDateTime minuteBoundary = 0;

private:
    void stopListening();
    bool m_listening = false;
};

// The one reader of a history-server link. Every chart's data manager queries through it;
// it sends one query at a time and hands each reply line to the manager that asked, so two
// charts never take each other's replies.
class TChartHistoryClient : public QObject {
    Q_OBJECT
public:
    // The reader of that link, made on first use and living as long as the link.
    static TChartHistoryClient* of(zubServiceClient* client);

    zubServiceClient* client() const { return m_client; }
    // Queues the line; the manager hears HistQuerySent when it goes out.
    void Query(TChartDataManager* asker, const QByteArray& line);
    // The asker's reply ended (or it gave up waiting): the next query may go.
    void Done(TChartDataManager* asker);
    // The asker goes away: its queued lines are dropped, a reply under way is read to its end.
    void Forget(TChartDataManager* asker);
    int queued() const { return int(m_queue.size()); }

private:
    explicit TChartHistoryClient(zubServiceClient* client);
    void onMessage(QObject* sender, const QByteArray& line);
    void sendNext();

    zubServiceClient* m_client;
    std::deque<std::pair<TChartDataManager*, QByteArray>> m_queue;
    TChartDataManager* m_current = nullptr;
    bool m_busy = false;
};

using TNotifyEvent = std::function<void(void* sender)>;
using TReceiveStockNameEvent = std::function<void(void* Sender, const QString& Symbol,
                                                  const QString& Name, const QString& Lang)>;
using TChartDataUpdateEvent = std::function<void(void* Sender, const QString& Symbol,
                                                 TChartType ChartType, int CustItv)>;

// Fetches the history of a chart's data requirements over HTTP or from the history server,
// builds bars into the stock chart and keeps intraday bars current from market data.
class TChartDataManager {
public:
    explicit TChartDataManager(TCustomStockChart* chart);
    ~TChartDataManager();
    TChartDataManager(const TChartDataManager&) = delete;
    TChartDataManager& operator=(const TChartDataManager&) = delete;

    void AddDataRequirement(const QString& symbol, TChartType chartType, int customInterval,
                            rt::TDateTime dateFrom, rt::TDateTime dateTo);
    bool LoadData();
    bool LoadDataByHistCGI();
    bool LoadDataByHISD();

    void SetDataURL(const QString& commaText);
    QString currentURL() const { return m_currentUrl; }
    void SetUrlTimeout(int ms) { timeOut = ms; }
    void SetProxy(const QString& host);
    void SetProxyPort(int port);
    void SetProxyUser(const QString& user);
    void SetProxyPwd(const QString& password);
    QString proxyHost() const { return m_proxyHost; }
    int proxyPort() const { return m_proxyPort; }
    QString proxyUser() const { return m_proxyUser; }
    void SetSubMgr(TsubMgr* manager) { subMgr = manager; }
    void SetHistDataMgr(zubServiceClient* client);
    void SetTradingSession(int i, const TTradingSession& session);
    TTradingSession GetTradingSession(int i) const;
    void SetAHFTMarketList(const QStringList* list) { afterHoursMarkets = list; }

    // The transport steps.
    void ProcessHistDataMsg(QObject* sender, const QByteArray& line);
    static bool IsLastMsg(const QByteArray& line);
    void ProcessLoadHistDataTimeOut();
    void ProcessCompQueryHistDataFromHISD();
    void QueryHistDataFromHISD();
    // The query left the shared reader: the time-out starts now.
    void HistQuerySent();
    bool LoadDataFromUrl(const QString& query, QString& text);
    void HandleSymbolUpdate(void* sender);
    void DateUpdate();

    // Reply handlers.
    void InterdayHttpLoadedHandler(const QString& text, TDataLoadRecord* r);
    void IntervalHttpLoadedHandler(const QString& text, TDataLoadRecord* r);
    void TickByTickHttpLoadedHandler(const QString& text, TDataLoadRecord* r);
    void InterdayHSIDLoadedHandler(const QList<QByteArray>& lines, TDataLoadRecord* r);
    void IntervalHSIDLoadedHandler(const QList<QByteArray>& lines, TDataLoadRecord* r);
    void TickByTickHSIDLoadedHandler(const QList<QByteArray>&, TDataLoadRecord*) {}

    // Live handlers.
    void DataUpdateHandler(TDataLoadRecord* r);
    void DataUpdateByMinVolHandler(TDataLoadRecord* r);

    // The query of a requirement over HTTP, and its line for the history server (false when
    // a value cannot travel on the line).
    QString HttpQuery(const TDataLoadRecord& r) const;
    bool HisdQuery(const TDataLoadRecord& r, QByteArray& line) const;

    TDataLoadRecord* loaded(const QString& dataSymbol) const;
    int pendingCount() const { return int(m_pending.size()); }
    int waitingCount() const { return int(m_waiting.size()); }
    TChartHistoryClient* historyClient() const { return m_history; }
    // A bar of an interval reply, with the requirement's current-bar bookkeeping.
    void addIntervalBar(TDataLoadRecord* r, rt::TDateTime t, double o, double h, double l,
                        double c, qint64 v, bool hisd);

    TNotifyEvent OnStartDataLoading;
    TNotifyEvent OnDataLoadCompleted;
    TNotifyEvent OnForcePlot;
    TNotifyEvent OnRecordNotFound;
    TReceiveStockNameEvent OnReceiveStockName;
    TChartDataUpdateEvent OnChartDataUpdate;
    TNotifyEvent OnDateUpdate;

    int timeOut = 10000;
    bool failed = false;
    bool realTimeDrawing = false;
    int openPrcMode = 0;
    bool useMinVol = false;
    double priceDisplayRatio = 1.0;
    int denominator = -1;
    const QStringList* afterHoursMarkets = nullptr;
    rt::TDateTime afterHoursStartTime = 0;
    rt::TDateTime sessionOpenTime = 0, sessionCloseTime = 0;
    QString seriesMapRule;
    TsubMgr* subMgr = nullptr;
    TCustomStockChart* chart;

private:
    using Owned = std::unique_ptr<TDataLoadRecord>;
    // Moves a pending requirement into the loaded list, replacing one of its data symbol.
    TDataLoadRecord* makeCurrent(Owned r);
    void dropLoaded(TDataLoadRecord* r);
    void subscribeLive(TDataLoadRecord* r);
    void readInstrument(TDataLoadRecord* r, TsubItem* item);
    void recordNotFound();
    template <class F>
    void httpDataLines(const QString& text, int fields, F take);
    void reportName(const QString& field, const QString& name);
    bool liveCommon(TDataLoadRecord* r, TsubItem*& item, int& S);
    bool liveTick(TDataLoadRecord* r, TsubItem* item);
    static bool readUpdate(TsubItem* item, TDataLoadRecord* r, rt::TDateTime& t, double& p);
    void fireUpdate(TDataLoadRecord* r);

    std::vector<Owned> m_pending;
    std::vector<Owned> m_waiting;
    std::map<QString, Owned> m_loaded;
    QStringList m_watched;  // symbols whose item HandleSymbolUpdate listens to
    TDataLoadRecord* m_current = nullptr;
    QStringList m_urls;
    QString m_currentUrl;
    QString m_proxyHost, m_proxyUser, m_proxyPassword;
    int m_proxyPort = 0;
    bool m_proxySet = false, m_credentialsSet = false;
    TTradingSession m_sessions[5];
    TChartHistoryClient* m_history = nullptr;
    QPointer<QObject> m_historyGuard;
    QList<QByteArray> m_replyLines;
    std::unique_ptr<rt::ClockTimer> m_timer;
    bool m_waitingReply = false;
};

class QImage;

// The chart's loader: one stock chart with its data manager and its panels. It turns the
// window asked for into a data requirement, loads what is not held yet and draws the main
// series' records of the window. A plot asked for while a load runs is drawn once the load
// has ended, so a redraw is never lost behind a history reply.
class TChartLoader {
public:
    TChartLoader();
    TChartLoader(const TChartLoader&) = delete;
    TChartLoader& operator=(const TChartLoader&) = delete;

    // Draws into the image; with reload the window's history is asked for first.
    void Plot(QImage& image, bool reload);
    // The store of the current symbol and period; none before its first record.
    TStockData* MainData() const;
    QString DataSymbol() const { return MakeDataSymbol(Symbol, ChartType, CustItv); }
    bool Loading() const { return m_loading; }
    // A plot waited for the load that was running.
    bool TakePendingPlot();

    void SetOnStartDataLoading(TNotifyEvent e) { m_onStart = std::move(e); }
    void SetOnDataLoadCompleted(TNotifyEvent e) { m_onCompleted = std::move(e); }
    void SetOnForcePlot(TNotifyEvent e) { Manager.OnForcePlot = std::move(e); }

    TStockChart Chart;
    TChartDataManager Manager{&Chart};
    TMultiChart Plotter;
    // Names of symbols as the history gave them in the language shown; the first one stays.
    QMap<QString, QString> StockNames;
    QString Symbol;
    TChartType ChartType = ctWeekly;
    int CustItv = 1;
    rt::TDateTime DateFrom = 0, DateTo = 0;
    int PriceDenominator = -1;

private:
    TNotifyEvent m_onStart, m_onCompleted;
    bool m_loading = false;
    bool m_plotPending = false;
};
