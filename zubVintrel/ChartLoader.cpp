/*
 * Fetches price history over HTTP or from a history server, turns the text replies into bars in
 * the chart's stores and keeps the newest bar moving with live quotes. A requirement waits until
 * its instrument's item is ready, then sits in a pending list until a load makes it a record in
 * the loaded map. The HTTP run blocks to its end; the server run sends one query at a time through
 * a queue shared per link and continues from the reply's last line or a time-out. History and live
 * handlers share the bar state in the record. The loader on top puts off plots while a load runs.
 */
#include "ChartLoader.h"

#include "StockChart.h"
#include "VintrelPropertySetting.h"
#include "StockData.h"
#include "rtCodePage.h"
#include "rtStringList.h"
#include "rtSysUtils.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubFormat.h"
#include "zubHttpGet.h"
#include "zubLineBuilder.h"
#include "zubLog.h"
#include "zubServiceClient.h"

#include <QHash>
#include <QUrl>

#include <cmath>
#include <limits>

namespace {

const rt::TFormatSettings& slashSettings() {
    static const rt::TFormatSettings fs;  // "/" and ":" whatever the user's locale
    return fs;
}

// The date form both query builders send: 5 March 2024 becomes "24/03/05".
QString yymmdd(rt::TDateTime d) {
    return rt::FormatDateTime(QStringLiteral("yy/mm/dd"), d, slashSettings());
}

// "yyyy/MM/dd" (anything after the day, such as a time, is ignored).
bool readDate(const QString& text, rt::TDateTime& out) {
    // Only the first ten characters count, so "2024/03/05 16:00" is cut to its date before the
    // split. A time may therefore follow only a zero-padded date.
    const QStringList parts = text.trimmed().left(10).split(QLatin1Char('/'));
    if (parts.size() != 3)
        return false;
    // The three conversions report separately because toInt gives 0 for unreadable text, and 0
    // alone would not tell a bad part from a real zero.
    bool a, b, c;
    const int y = parts[0].toInt(&a), m = parts[1].toInt(&b), d = parts[2].toInt(&c);
    return a && b && c && rt::TryEncodeDate(y, m, d, out);
}

// "HH:nn:ss" as a time of day.
bool readTime(const QString& text, rt::TDateTime& out) {
    const QStringList parts = text.trimmed().split(QLatin1Char(':'));
    // Seconds may be left out: "09:30" passes with two parts and s = 0, which is why c starts out
    // true.
    if (parts.size() < 2 || parts.size() > 3)
        return false;
    bool a, b, c = true;
    const int h = parts[0].toInt(&a), n = parts[1].toInt(&b);
    const int s = parts.size() == 3 ? parts[2].toInt(&c) : 0;
    return a && b && c && rt::TryEncodeTime(h, n, s, 0, out);
}

// Unreadable, infinite and NaN text all become 0. Where a 0 would do harm, as with a close, the
// callers test isNumber first.
double number(const QString& text) {
    double v = 0;
    return rt::TryStrToFloat(text.trimmed(), v) && std::isfinite(v) ? v : 0;
}

// Tells a real "0" from text that number() would merely turn into 0.
bool isNumber(const QString& text) {
    double v = 0;
    return rt::TryStrToFloat(text.trimmed(), v) && std::isfinite(v);
}

// The integer reading comes first because a double holds whole numbers exactly only up to 2^53; a
// large volume read as a double could lose its last digits.
qint64 volumeOf(const QString& text) {
    const QString t = text.trimmed();
    qint64 v = 0;
    if (rt::TryStrToInt64(t, v))
        return v;
    // A decimal volume is cut to whole shares; one past the 64-bit range is unreadable.
    const double d = number(t);
    // The limit lies just under 2^63 (about 9.22e18), so the cast below stays within qint64, where
    // an out-of-range cast would be undefined. "1234.7" gives 1234.
    if (!(std::fabs(d) < 9.2e18))
        return 0;
    return qint64(d);
}

// Volumes of a server's lines reach the 64-bit limit each; their sums stop at it rather than
// wrap into negative bars.
qint64 addVolume(qint64 a, qint64 b) {
    // A sum can overflow only when both operands have the same sign, so the sign of b alone tells
    // which end of the range was passed.
    qint64 sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return sum;
}

// The volume traded since a cumulative figure was taken, never below 0.
qint64 volumeSince(qint64 now, qint64 then) {
    // With 1500 now and 1200 then the result is 300; with 100 now, after the cumulative figure
    // began again, it is 0. On overflow a negative `then` means the true difference is too large,
    // otherwise it is far below zero.
    qint64 diff = 0;
    if (__builtin_sub_overflow(now, then, &diff))
        return then < 0 ? std::numeric_limits<qint64>::max() : 0;
    return std::max<qint64>(0, diff);
}

// Rounds instead of cutting, because a time such as 9:31 is a binary fraction of a day and may lie
// a hair under 34260 seconds. A time within half a second of midnight gives 86400.
int secondsOf(rt::TDateTime d) {
    const double frac = d - std::floor(d);
    return int(std::llround(frac * 86400.0));
}

// A date-time holds the day in its whole part and the time of day in its fraction.
rt::TDateTime dayOf(rt::TDateTime d) { return std::floor(d); }

// Takes more than one day's seconds too: 86430 added to a day gives 00:00:30 of the next one. The
// live handlers rely on this when a bar crosses midnight.
rt::TDateTime fromSeconds(qint64 secs) { return secs / 86400.0; }

// Bar length in seconds; -1 for the periods that get no live bars.
int barSeconds(const TDataLoadRecord& r) {
    // Ticks have no fixed length and return 0, which the callers must keep apart from -1. A custom
    // period below one minute counts as having no live bars.
    switch (r.chartType) {
    case ct5Min: return 300;
    case ct3Min: return 180;
    case ct1Min: return 60;
    case ctCustomize: return r.customInterval >= 1 ? r.customInterval * 60 : -1;
    case ctTickbyTick: return 0;
    default: return -1;
    }
}

// Takes "\n" and "\r\n" line ends alike. A final line end leaves an empty last line, which matches
// none of the line types in httpDataLines.
QStringList replyLines(const QString& text) {
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& l : lines)
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    return lines;
}

QString percent(const QString& value) {
    // "/" stays readable in the dates; everything that could change the query is encoded.
    return QString::fromLatin1(QUrl::toPercentEncoding(value, "/"));
}

// Never destroyed: the links it is keyed by may outlive it at the program's end (the
// connection manager is a static too), and each link's end removes its entry.
QHash<zubServiceClient*, TChartHistoryClient*>& historyClients() {
    // Deliberately left on the heap: a static object could be destroyed before the last link,
    // whose destroyed signal still removes an entry here.
    static auto* map = new QHash<zubServiceClient*, TChartHistoryClient*>;
    return *map;
}

}  // namespace

// ---- TMsgAttrObject -------------------------------------------------------------------

void TMsgAttrObject::processCommand(const QByteArray& line) {
    // Splits "CHARTDATA|1/1|134|2024/03/05|31|12.5|" into command, part counter and id/value
    // pairs. The closing "|" yields an empty seventh field, which is removed so that it is not
    // counted.
    QList<QByteArray> fields = line.split('|');
    if (!fields.isEmpty() && fields.last().isEmpty())
        fields.removeLast();
    // Set before the early returns, because readHisdLine judges short lines and lines of other
    // commands by it as well.
    fieldCount = int(fields.size());
    if (fields.size() < 2)
        return;
    command = rt::ansiToString(fields[0]);
    if (command.compare(QLatin1String("CHARTDATA"), Qt::CaseInsensitive) != 0)
        return;
    clear();
    // Pairs start after the command and the part counter. The test on i + 1 leaves out an id at
    // the end that has no value.
    for (int i = 2; i + 1 < fields.size(); i += 2) {
        bool idOk = false, valueOk = false;
        const int id = fields[i].trimmed().toInt(&idOk);
        fields[i + 1].trimmed().toDouble(&valueOk);
        // A pair whose id is no number is skipped if its value is numeric or it is the last pair.
        // Otherwise the line is taken to be out of step and the exception makes readHisdLine
        // refuse it whole, including the pairs already stored.
        if (!idOk) {
            if (!valueOk && i + 2 < fields.size())
                throw EInvalidAttrId(QStringLiteral("Invalid attribute id: ") +
                                     rt::ansiToString(fields[i]));
            continue;
        }
        setValue(id, rt::ansiToString(fields[i + 1]));
    }
}

// ---- TDataLoadRecord ------------------------------------------------------------------

TDataLoadRecord::~TDataLoadRecord() { stopListening(); }

// Must run while subMgr and symbol still name the old subscription, since both are used to find
// the item. The destructor calls it so that the item keeps no callback into a freed record.
void TDataLoadRecord::stopListening() {
    if (m_listening && subMgr)
        if (TsubItem* item = subMgr->findItem(symbol))
            item->DeleteOnData(this, &TDataLoadRecord::DataUpdateHandler);
    m_listening = false;
}

// Moves the subscription from the old manager to the new one; null only ends it. OnUpdate and
// symbol have to be set before the call, because an item that is already in state 1 triggers an
// update at once.
void TDataLoadRecord::SetSubMgr(TsubMgr* manager) {
    stopListening();
    subMgr = manager;
    if (!manager)
        return;
    TsubItem* item = manager->symbolOf(symbol);
    item->AddOnData(this, &TDataLoadRecord::DataUpdateHandler, QStringLiteral("TDataLoadRecord"));
    m_listening = true;
    // The item already has its data, so the record is brought up to date now and does not wait for
    // the next change.
    if (item->state == 1)
        DataUpdateHandler(item);
}

void TDataLoadRecord::DataUpdateHandler(void* item) {
    if (!OnUpdate)
        return;
    // An rt::Exception from one update is logged with the item's attributes and ends here, so the
    // source of the update goes on; exceptions of other kinds pass through.
    try {
        OnUpdate(this);
    } catch (const rt::Exception& e) {
        const auto* attrs = static_cast<TsubItem*>(item);
        WriteErrorLog(QStringLiteral("DDS DataUpdate: %1\r\n%2\r\n")
                          .arg(e.message(), attrs ? attrs->getAttrValueList() : QString()));
    }
}

// ---- TChartHistoryClient --------------------------------------------------------------

TChartHistoryClient* TChartHistoryClient::of(zubServiceClient* client) {
    if (!client)
        return nullptr;
    // Indexing inserts a null entry for an unknown link, and the reference lets the new reader be
    // stored in place. The reader's constructor must not touch the map, since an insertion could
    // move the entry this refers to.
    TChartHistoryClient*& reader = historyClients()[client];
    if (!reader)
        reader = new TChartHistoryClient(client);  // a child of the link
    return reader;
}

// Made a child of the link, so the reader dies with it and needs no other owner.
TChartHistoryClient::TChartHistoryClient(zubServiceClient* client)
    : QObject(client), m_client(client) {
    // The link has one message handler, and this takes it over; replies for the different managers
    // are told apart only by m_current.
    client->OnMessage = [this](QObject* sender, const QByteArray& line) { onMessage(sender, line); };
    // QObject emits destroyed before it deletes its children, so this reader still exists as the
    // receiver. The pointer serves only as a key; an entry left behind could be found again by a
    // new link at the same address.
    connect(client, &QObject::destroyed, this, [client] { historyClients().remove(client); });
}

// Queries leave in the order they were asked. One goes out at a time because onMessage hands each
// reply line to the current asker without any other mark of whose it is.
void TChartHistoryClient::Query(TChartDataManager* asker, const QByteArray& line) {
    m_queue.emplace_back(asker, line);
    if (!m_busy)
        sendNext();
}

void TChartHistoryClient::sendNext() {
    if (m_busy || m_queue.empty())
        return;
    // Copied out of the queue, since pop_front destroys the entry while both values are still
    // needed.
    auto [asker, line] = m_queue.front();
    m_queue.pop_front();
    // The asker and the busy flag are set before sending, so a reply that arrived during the send
    // would already find its receiver.
    m_current = asker;
    m_busy = true;
    m_client->SendMessage(line);
    // Lets the asker start its time-out now; the time its query spent in the queue does not count
    // against it.
    asker->HistQuerySent();
}

// Called by the asker after the last line or a time-out. A call from one that is not current is
// ignored, so it cannot push the queue on during another manager's reply.
void TChartHistoryClient::Done(TChartDataManager* asker) {
    if (asker != m_current)
        return;
    m_current = nullptr;
    m_busy = false;
    sendNext();
}

void TChartHistoryClient::Forget(TChartDataManager* asker) {
    // erase returns the next iterator, so the step forward is taken only for entries that stay.
    for (auto it = m_queue.begin(); it != m_queue.end();)
        it = it->first == asker ? m_queue.erase(it) : it + 1;
    if (m_current == asker)
        m_current = nullptr;  // still busy: the rest of its reply is read and dropped
}

void TChartHistoryClient::onMessage(QObject* sender, const QByteArray& line) {
    if (m_current) {
        m_current->ProcessHistDataMsg(sender, line);
        return;
    }
    // The asker has gone but its reply is still coming in. The lines are dropped up to the last
    // one, and only then may the next query go out, otherwise the rest would be handed to the
    // wrong asker.
    if (m_busy && TChartDataManager::IsLastMsg(line)) {
        m_busy = false;
        sendNext();
    }
}

// ---- TChartDataManager: requirements --------------------------------------------------

TChartDataManager::TChartDataManager(TCustomStockChart* c) : chart(c) {}

TChartDataManager::~TChartDataManager() {
    // The reader belongs to the link and may be gone before this manager, hence the guard test
    // beside the pointer. Without Forget the queue would keep a pointer to a destroyed manager.
    if (m_history && m_historyGuard)
        m_history->Forget(this);
    if (subMgr)
        for (const QString& symbol : m_watched)
            if (TsubItem* item = subMgr->findItem(symbol))
                item->DeleteOnData(this, &TChartDataManager::HandleSymbolUpdate);
}

// A readable attribute 1504 replaces the record's multiplier; otherwise the value it has stays.
// Without a list of after-hours markets nextDayMarket is false.
void TChartDataManager::readInstrument(TDataLoadRecord* r, TsubItem* item) {
    const QString factor = item->getValue(1504);
    if (isNumber(factor))
        r->priceMultiplier = number(factor);
    r->denominator = GetDenominator(item, denominator);
    r->nextDayMarket = afterHoursMarkets && afterHoursMarkets->contains(item->getValue(20));
}

// Files a requirement under one of two lists: pending when it can be loaded now, waiting when the
// instrument's item is in neither state 1 nor 3. Nothing is fetched here; LoadData does that for
// the pending ones.
void TChartDataManager::AddDataRequirement(const QString& symbol, TChartType chartType,
                                           int customInterval, rt::TDateTime dateFrom,
                                           rt::TDateTime dateTo) {
    if (symbol.isEmpty())
        return;
    // Symbol, period and custom interval together form the key, so the same symbol at two periods
    // has two records. The loaded one is enough only if it covers the asked range at both ends;
    // otherwise a new record will replace it.
    const QString key = MakeDataSymbol(symbol, chartType, customInterval);
    if (TDataLoadRecord* have = loaded(key))
        if (have->dateFrom <= dateFrom && have->dateTo >= dateTo)
            return;
    auto r = std::make_unique<TDataLoadRecord>();
    r->symbol = symbol;
    r->dataSymbol = key;
    r->chartType = chartType;
    r->customInterval = customInterval;
    r->dateFrom = dateFrom;
    r->dateTo = dateTo;
    r->afterHoursStart = afterHoursStartTime;
    // Without a subscription manager there is no item to ask, so the record is queued with its
    // default multiplier and denominator.
    if (!subMgr) {
        m_pending.push_back(std::move(r));
        return;
    }
    TsubItem* item = subMgr->symbolOf(symbol);
    if (item->state == 1 || item->state == 3) {
        readInstrument(r.get(), item);
        m_pending.push_back(std::move(r));
        return;
    }
    // Removing before adding keeps a single registration per symbol, however many requirements
    // wait for it.
    item->DeleteOnData(this, &TChartDataManager::HandleSymbolUpdate);
    item->AddOnData(this, &TChartDataManager::HandleSymbolUpdate,
                    QStringLiteral("TChartDataManager"));
    if (!m_watched.contains(symbol))
        m_watched << symbol;
    m_waiting.push_back(std::move(r));
}

// Works once per subscription: it detaches itself, removes the symbol's waiting records and asks
// for a plot through OnForcePlot. If the requirement is then added again with the item in state 1
// or 3, it goes straight to the pending list.
void TChartDataManager::HandleSymbolUpdate(void* sender) {
    auto* item = static_cast<TsubItem*>(sender);
    item->DeleteOnData(this, &TChartDataManager::HandleSymbolUpdate);
    m_watched.removeAll(item->key);
    const bool ready = item->state == 1 || item->state == 3;
    // erase gives the iterator to go on from; the step forward belongs to the other branch only.
    for (auto it = m_waiting.begin(); it != m_waiting.end();) {
        if ((*it)->symbol == item->key) {
            if (ready)
                readInstrument(it->get(), item);
            it = m_waiting.erase(it);
        } else
            ++it;
    }
    if (OnForcePlot)
        OnForcePlot(nullptr);
}

TDataLoadRecord* TChartDataManager::loaded(const QString& dataSymbol) const {
    const auto it = m_loaded.find(dataSymbol);
    return it == m_loaded.end() ? nullptr : it->second.get();
}

// Hands the record to the map and returns a plain pointer that is valid until the key is replaced
// or dropped. A replaced record ends its live subscription in its destructor. failed is reset
// here, so it speaks for the current requirement alone.
TDataLoadRecord* TChartDataManager::makeCurrent(Owned r) {
    TDataLoadRecord* raw = r.get();
    m_loaded[raw->dataSymbol] = std::move(r);  // frees the one it replaces
    m_current = raw;
    failed = false;
    return raw;
}

// Destroys the record, so r must not be used after the call. m_current is cleared first to leave
// no pointer to it.
void TChartDataManager::dropLoaded(TDataLoadRecord* r) {
    if (m_current == r)
        m_current = nullptr;
    m_loaded.erase(r->dataSymbol);
}

// OnUpdate has to be in place before SetSubMgr, which may deliver an update at once. With
// useMinVol a bar's volume is summed from the per-minute attribute 145, otherwise it is the
// difference of the cumulative attribute 17.
void TChartDataManager::subscribeLive(TDataLoadRecord* r) {
    if (useMinVol) {
        r->minuteTotal = 0;
        r->OnUpdate = [this](TDataLoadRecord* s) { DataUpdateByMinVolHandler(s); };
    } else
        r->OnUpdate = [this](TDataLoadRecord* s) { DataUpdateHandler(s); };
    if (subMgr)
        r->SetSubMgr(subMgr);
}

// The first URL of the list becomes the current one. A list without entries leaves the current URL
// as it was, and LoadDataFromUrl then tries that one only.
void TChartDataManager::SetDataURL(const QString& commaText) {
    m_urls = rt::splitCommaText(commaText);
    m_urls.removeAll(QString());
    if (!m_urls.isEmpty())
        m_currentUrl = m_urls.first();
}

void TChartDataManager::SetProxy(const QString& host) {
    // An empty value clears the proxy, so a host once set can be taken away again.
    m_proxyHost = host.trimmed();
    m_proxySet = !m_proxyHost.isEmpty();
}

// Ignored until a host is set, so SetProxy has to come first.
void TChartDataManager::SetProxyPort(int port) {
    if (m_proxySet)
        m_proxyPort = port;
}

// The user decides whether credentials are sent at all. Clearing it wipes the password, and
// SetProxyPwd is ignored while no user is set.
void TChartDataManager::SetProxyUser(const QString& user) {
    m_proxyUser = user;
    m_credentialsSet = !user.isEmpty();
    if (!m_credentialsSet)
        m_proxyPassword.clear();
}

void TChartDataManager::SetProxyPwd(const QString& password) {
    if (m_credentialsSet)
        m_proxyPassword = password;
}

void TChartDataManager::SetHistDataMgr(zubServiceClient* client) {
    // Leave the old link's queue before joining another, or its reader would still deliver to this
    // manager. A null client gives a null reader, and LoadData then uses HTTP.
    if (m_history && m_historyGuard)
        m_history->Forget(this);
    m_history = TChartHistoryClient::of(client);
    m_historyGuard = m_history;
}

void TChartDataManager::SetTradingSession(int i, const TTradingSession& session) {
    // There are five sessions, 0 to 4. Setting another index does nothing, and reading one gives a
    // default session.
    if (i >= 0 && i < 5)
        m_sessions[i] = session;
}

TTradingSession TChartDataManager::GetTradingSession(int i) const {
    return i >= 0 && i < 5 ? m_sessions[i] : TTradingSession();
}

// The two ways differ for the caller: HTTP has finished when this returns, and its result tells
// about the data, while true from the history server only means that the run was started or had
// nothing to do.
bool TChartDataManager::LoadData() {
    return m_history && m_historyGuard ? LoadDataByHISD() : LoadDataByHistCGI();
}

void TChartDataManager::DateUpdate() {
    // One second before the next midnight, 23:59:59 of today. Moving the records' ends along lets
    // AddDataRequirement still find them covering a range that reaches into the new day.
    const rt::TDateTime end = rt::Date() + 1 - 1.0 / 86400;
    for (auto& [key, r] : m_loaded)
        r->dateTo = end;
    if (OnDateUpdate)
        OnDateUpdate(nullptr);
}

// ---- HTTP -----------------------------------------------------------------------------

QString TChartDataManager::HttpQuery(const TDataLoadRecord& r) const {
    // Joined piece by piece: a value never goes through a "%n" pattern, whose later
    // arguments would be put into the percent signs of an encoded value.
    const QString today = yymmdd(rt::Date());
    const auto head = [&](rt::TDateTime start, int mode) {
        return QStringLiteral("Symbol=") + percent(r.symbol) + QStringLiteral("&&DateStart=") +
               percent(yymmdd(start)) + QStringLiteral("&&DateOver=") + percent(today) +
               QStringLiteral("&&mode=") + QString::number(mode);
    };
    // Interval queries begin one day before the asked start and differ from each other only in the
    // seconds.
    const auto interval = [&](int seconds) {
        return head(r.dateFrom - 1, 4) + QStringLiteral("&&interval=") + QString::number(seconds);
    };
    QString query;
    // Weekly shares the daily query, since WeekBuilder makes weeks from daily lines. Custom
    // periods ask for 60-second lines, which TIntervalBuilder sums into buckets.
    switch (r.chartType) {
    case ctWeekly:
    case ctDaily: query = head(r.dateFrom - 100, 1); break;
    case ct5Min: query = interval(300); break;
    case ct3Min: query = interval(180); break;
    case ct1Min:
    case ctCustomize: query = interval(60); break;
    case ctTickbyTick: query = head(r.dateFrom, 3); break;
    default: return QString();
    }
    if (!seriesMapRule.isEmpty())
        query += QStringLiteral("&&SeriesMap=") + percent(seriesMapRule);
    return query;
}

// Tries the current URL and, after a failure, the ones that follow it in the list until it comes
// back to where it began. With A, B, C and B current the order is B, C, A. The URL that answered
// stays current, so the next load begins with it.
bool TChartDataManager::LoadDataFromUrl(const QString& query, QString& text) {
    if (m_currentUrl.isEmpty() && !m_urls.isEmpty())
        m_currentUrl = m_urls.first();
    const QString start = m_currentUrl;
    zubHttpOptions options;
    options.timeoutMs = timeOut;
    options.progressLimits = 6;
    if (m_proxySet) {
        options.proxyHost = m_proxyHost;
        options.proxyPort = m_proxyPort;
        if (m_credentialsSet) {
            options.proxyUser = m_proxyUser;
            options.proxyPassword = m_proxyPassword;
        }
    }
    for (;;) {
        const QString url = m_currentUrl;
        try {
            const zubHttpReply reply = zubHttpGet(url + QLatin1Char('?') + query, options);
            // Only a finished reply with status 200 and no error counts. The body is decoded from
            // code page 950, Traditional Chinese.
            if (reply.finished && reply.error.isEmpty() && reply.status == 200) {
                text = rt::decodeCodePage(reply.body, 950);
                return true;
            }
            if (!reply.finished)
                WriteErrorLog(QStringLiteral("Load data from Url Timeout:%1").arg(url));
            else
                WriteErrorLog(QStringLiteral("Load data from Url:%1 Exception: %2")
                                  .arg(url, reply.error.isEmpty()
                                                ? QStringLiteral("HTTP status %1").arg(reply.status)
                                                : reply.error));
        } catch (const std::exception& e) {
            // An exception counts as a failure of this URL alone; the loop goes on to the next.
            WriteErrorLog(QStringLiteral("Load data from Url:%1 Exception: %2")
                              .arg(url, QString::fromUtf8(e.what())));
        }
        // On to the URL after the one just used, round the list.
        const int at = int(m_urls.indexOf(url));
        // With no list there is nowhere to go on to. The comma expression sets failed and returns
        // false in one statement.
        if (m_urls.isEmpty())
            return failed = true, false;
        const QString next = m_urls[(at + 1) % int(m_urls.size())];
        m_currentUrl = next;
        // Back at the starting URL: the round is complete, and m_currentUrl is again what it was
        // before the call.
        if (next == start)
            return failed = true, false;
        WriteErrorLog(QStringLiteral("Load data from next Url:%1").arg(next));
    }
}

// Loads the pending requirements one after the other and blocks until the last is done, with one
// start event and one completed event around the whole run. With nothing pending neither event
// fires.
bool TChartDataManager::LoadDataByHistCGI() {
    if (m_pending.empty())
        return true;
    if (OnStartDataLoading)
        OnStartDataLoading(this);
    // The list is taken out before the loop, so a requirement added by a callback during the run
    // goes into the new list and does not disturb the iteration.
    std::vector<Owned> pending = std::move(m_pending);
    m_pending.clear();
    bool lastFailed = false;
    for (Owned& owned : pending) {
        if (owned->dataSymbol.isEmpty() || owned->chartType == ctNone)
            continue;
        TDataLoadRecord* r = makeCurrent(std::move(owned));
        QString text;
        // A failed download has set failed already; a reply that arrives can still set it through
        // recordNotFound.
        if (LoadDataFromUrl(HttpQuery(*r), text)) {
            switch (r->chartType) {
            case ctWeekly:
            case ctDaily: InterdayHttpLoadedHandler(text, r); break;
            case ctTickbyTick: TickByTickHttpLoadedHandler(text, r); break;
            default: IntervalHttpLoadedHandler(text, r); break;
            }
        }
        // A range test on the enum, so it depends on the order of TChartType: a period inserted
        // between these two would get live updates too.
        const bool live = r->chartType >= ct5Min && r->chartType <= ctCustomize;
        if (live)
            subscribeLive(r);
        // makeCurrent resets failed for each requirement, so it is noted here; the value returned
        // is that of the last one processed.
        lastFailed = failed;
        // A failed requirement without a live subscription goes; the ones after it (compare
        // and correlation symbols) are still loaded.
        if (failed && (!live || !subMgr))
            dropLoaded(r);
    }
    m_current = nullptr;
    if (OnDataLoadCompleted)
        OnDataLoadCompleted(this);
    return !lastFailed;
}

// ---- HISD -----------------------------------------------------------------------------

bool TChartDataManager::HisdQuery(const TDataLoadRecord& r, QByteArray& line) const {
    const QString today = yymmdd(rt::Date());
    QStringList fields;
    // Past the fourth field the values go in id/value pairs: 134 carries the start date, 29
    // today's date and, for intervals, 4 the bar length in seconds. Custom periods ask for 60
    // seconds here too.
    switch (r.chartType) {
    case ctWeekly:
    case ctDaily:
        fields = {QStringLiteral("HISD"), QStringLiteral("ChartData"), QStringLiteral("0"),
                  r.symbol, QStringLiteral("11"), QStringLiteral("1"), QStringLiteral("134"),
                  yymmdd(r.dateFrom - 100), QStringLiteral("29"), today};
        break;
    case ct5Min:
    case ct3Min:
    case ct1Min:
    case ctCustomize: {
        const int seconds = r.chartType == ct5Min ? 300 : r.chartType == ct3Min ? 180 : 60;
        fields = {QStringLiteral("HISD"),  QStringLiteral("ChartData"),
                  QStringLiteral("0"),     r.symbol,
                  QStringLiteral("11"),    QString::number(openPrcMode == 1 ? 9 : 4),
                  QStringLiteral("134"),   yymmdd(r.dateFrom - 1),
                  QStringLiteral("29"),    today,
                  QStringLiteral("4"),     QString::number(seconds)};
        break;
    }
    // Ticks have no query of this kind; QueryHistDataFromHISD takes them out before it comes here.
    default: return false;
    }
    if (!seriesMapRule.isEmpty())
        fields << QStringLiteral("45") << seriesMapRule;
    return zubBuildLine(fields, line);
}

// Only starts the run and returns; the end is reported by OnDataLoadCompleted. True is returned in
// every case and says nothing about the data.
bool TChartDataManager::LoadDataByHISD() {
    if (m_pending.empty())
        return true;
    if (m_waitingReply)
        return true;  // the run under way takes the new requirements in turn
    if (OnStartDataLoading)
        OnStartDataLoading(this);
    QueryHistDataFromHISD();
    return true;
}

// One step of the server run. It works through the pending list until a requirement needs a query,
// sends that and returns; the last reply line or the time-out calls it again. Once the list is
// empty it reports completion.
void TChartDataManager::QueryHistDataFromHISD() {
    m_current = nullptr;
    m_replyLines.clear();
    // Created at the first run and used again for the later ones. HistQuerySent starts it, so it
    // does not run while the query is still queued.
    if (!m_timer) {
        m_timer = std::make_unique<rt::ClockTimer>();
        m_timer->setSingleShot(true);
        m_timer->OnTimer = [this] { ProcessLoadHistDataTimeOut(); };
    }
    while (!m_pending.empty()) {
        Owned owned = std::move(m_pending.front());
        m_pending.erase(m_pending.begin());
        if (owned->dataSymbol.isEmpty() || owned->chartType == ctNone)
            continue;
        TDataLoadRecord* r = makeCurrent(std::move(owned));
        if (r->chartType == ctTickbyTick) {
            subscribeLive(r);  // tick history comes over HTTP only
            continue;
        }
        QByteArray line;
        if (!HisdQuery(*r, line)) {
            // A value that cannot travel on the line: this requirement fails, nothing is sent.
            failed = true;
            dropLoaded(r);
            continue;
        }
        // Subscribed before the history is asked for, so updates that come in during the query
        // already reach the record. Daily and weekly charts get no live updates.
        if (r->chartType != ctWeekly && r->chartType != ctDaily)
            subscribeLive(r);
        // Set before Query, which may send at once: ProcessHistDataMsg ignores lines while this
        // flag is false.
        m_waitingReply = true;
        m_history->Query(this, line);
        return;
    }
    ProcessCompQueryHistDataFromHISD();
}

void TChartDataManager::HistQuerySent() {
    // The time-out in force when this query goes out.
    if (m_timer)
        m_timer->start(timeOut);
}

// "CHARTDATA|3/10|..." is a line in the middle and "CHARTDATA|10/10|..." the last one. The two
// halves are compared as text, not as numbers. A NOTE or ERROR line ends the reply as well.
bool TChartDataManager::IsLastMsg(const QByteArray& line) {
    if (line.isEmpty())
        return false;
    const QList<QByteArray> fields = line.split('|');
    const QByteArray first = fields.value(0).trimmed().toUpper();
    if (first == "CHARTDATA") {
        const QList<QByteArray> parts = fields.value(1).split('/');
        return parts.size() == 2 && parts[0].trimmed().toUpper() == parts[1].trimmed().toUpper();
    }
    return first == "NOTE" || first == "ERROR";
}

// Collects the lines and parses them together once the last has come, so a reply cut off by a
// time-out adds no bars to the chart.
void TChartDataManager::ProcessHistDataMsg(QObject*, const QByteArray& line) {
    if (!m_waitingReply)
        return;
    m_replyLines << line;
    if (!IsLastMsg(line))
        return;
    if (m_timer)
        m_timer->stop();
    m_waitingReply = false;
    TDataLoadRecord* r = m_current;
    if (r) {
        if (r->chartType == ctWeekly || r->chartType == ctDaily)
            InterdayHSIDLoadedHandler(m_replyLines, r);
        else if (r->chartType == ctTickbyTick)
            TickByTickHSIDLoadedHandler(m_replyLines, r);
        else
            IntervalHSIDLoadedHandler(m_replyLines, r);
        // A record with a live subscription is kept after a failure, since updates can still build
        // its bars. One without could never fill and goes.
        if (failed && !r->subMgr)
            dropLoaded(r);
    }
    m_replyLines.clear();
    // Done comes first and frees the link, so a query another manager has waiting goes out before
    // this one's next.
    m_history->Done(this);
    QueryHistDataFromHISD();
}

// Handles a missing reply like a failed requirement and goes on with the next, so one silent query
// does not stop the run.
void TChartDataManager::ProcessLoadHistDataTimeOut() {
    if (m_timer)
        m_timer->stop();
    // The reply was completed before the timer event was handled; there is nothing left to give
    // up.
    if (!m_waitingReply)
        return;
    m_waitingReply = false;
    failed = true;
    if (m_current && !m_current->subMgr)
        dropLoaded(m_current);
    m_history->Done(this);
    QueryHistDataFromHISD();
}

// Resets the run's state before the event, so a handler that starts a new load begins with empty
// lists. The loaded records stay.
void TChartDataManager::ProcessCompQueryHistDataFromHISD() {
    if (m_timer)
        m_timer->stop();
    m_replyLines.clear();
    m_pending.clear();
    m_current = nullptr;
    if (OnDataLoadCompleted)
        OnDataLoadCompleted(this);
}

// ---- replies --------------------------------------------------------------------------

void TChartDataManager::recordNotFound() {
    // Marks the current requirement as failed; bars already added from its reply are not taken
    // back.
    failed = true;
    if (OnRecordNotFound)
        OnRecordNotFound(this);
}

void TChartDataManager::reportName(const QString& field, const QString& name) {
    // "ENAME" splits into the language letter "E" and "NAME". The name is reported for the current
    // record's symbol, so there has to be one.
    if (field.mid(1) == QLatin1String("NAME") && OnReceiveStockName && m_current)
        OnReceiveStockName(this, m_current->symbol, name, field.left(1));
}

namespace {

// Daily lines become weekly bars: a week starts on the Sunday, and each week carries the
// date of its own last line.
struct WeekBuilder {
    bool pending = false;
    rt::TDateTime weekStart = 0, last = 0;
    double o = 0, h = 0, l = 0, c = 0;
    qint64 v = 0;
    std::function<void(rt::TDateTime, double, double, double, double, qint64)> add;

    // The order here is low before high, while `add` takes high before low; mind this when calling
    // either. Lines must come in date order, since a change of week closes the bar before it.
    void line(rt::TDateTime d, double lo, double hi, double op, double cl, qint64 vol) {
        // DayOfWeek counts from 1 on Sunday. Wednesday 6 March 2024 is day 4, so 6 - 4 + 1 gives
        // Sunday the 3rd. The date must have no time part, or days of one week would not compare
        // equal.
        const rt::TDateTime start = d - rt::DayOfWeek(d) + 1;
        if (!pending || start != weekStart) {
            flush();
            pending = true;
            weekStart = start;
            o = op;
            h = hi;
            l = lo;
            c = cl;
            v = vol;
        } else {
            h = std::max(h, hi);
            l = std::min(l, lo);
            c = cl;
            v = addVolume(v, vol);
        }
        last = d;
    }
    // Has to be called once more after the last line, or the final week would be lost. With no
    // week open it does nothing.
    void flush() {
        if (pending)
            add(last, h, l, o, c, v);
        pending = false;
    }
};

}  // namespace

// The data lines of an HTTP reply with at least `fields` fields; an "ERROR" line fails the
// requirement and ends the reading, a "NOTE" line names the instrument.
template <class F>
void TChartDataManager::httpDataLines(const QString& text, int fields, F take) {
    // Line types are matched in capitals only. The field count is checked before `take` runs, so
    // the handlers may index up to fields - 1 unchecked. Bars taken before an ERROR line stay in
    // the chart.
    for (const QString& line : replyLines(text)) {
        const QStringList f = line.split(QLatin1Char('|'));
        if (f[0] == QLatin1String("ERROR")) {
            recordNotFound();
            return;
        }
        if (f[0] == QLatin1String("NOTE")) {
            if (f.size() >= 3)
                reportName(f[1], f[2]);
            continue;
        }
        if (f[0] == QLatin1String("TICK") && f.size() >= fields)
            take(f);
    }
}

// The fields used are date 2, high 3, low 4, close 5, volume 6 and an optional open 8. Eight
// fields are enough, so the open needs its own size test.
void TChartDataManager::InterdayHttpLoadedHandler(const QString& text, TDataLoadRecord* r) {
    const double k = r->priceMultiplier;
    WeekBuilder week;
    week.add = [&](rt::TDateTime d, double h, double l, double o, double c, qint64 v) {
        chart->AddData(r->dataSymbol, d, h, l, o, c, v, r->denominator);
    };
    double prevClose = 0;
    bool first = true;
    httpDataLines(text, 8, [&](const QStringList& f) {
        rt::TDateTime d;
        // A close that is no number would draw a bar at 0 and flatten the scale.
        if (!readDate(f[2], d) || !isNumber(f[5]))
            return;
        const double h = number(f[3]) * k, l = number(f[4]) * k, c = number(f[5]) * k;
        const qint64 v = volumeOf(f[6]);
        // A line without an open uses the close of the accepted line before it, and the first line
        // uses its own close.
        double o;
        if (f.size() > 8 && !f[8].trimmed().isEmpty())
            o = number(f[8]) * k;
        else
            o = first ? c : prevClose;
        // Keeps the open inside the bar: an open of 0 with low 9.8 and high 10.2 becomes 9.8.
        o = std::max(l, std::min(h, o));
        prevClose = c;
        first = false;
        if (r->chartType == ctWeekly)
            week.line(d, l, h, o, c, v);
        else
            chart->AddData(r->dataSymbol, d, h, l, o, c, v, r->denominator);
    });
    // Closes the last week. For a daily chart no week was ever opened, so this adds nothing.
    week.flush();
}

// Adds a history bar and leaves the record as if that bar had been built live, so that the live
// handlers can carry on from the newest one.
void TChartDataManager::addIntervalBar(TDataLoadRecord* r, rt::TDateTime t, double o, double h,
                                       double l, double c, qint64 v, bool hisd) {
    chart->AddData(r->dataSymbol, t, h, l, o, c, v, r->denominator);
    // A bar that is not newer still goes to the chart but must not set the live state back.
    if (t <= r->currentBarTime)
        return;
    r->currentBarTime = t;
    r->open = o;
    r->high = h;
    r->low = l;
    r->close = c;
    // barStartVolume is the day's total before this bar and lastVolume the total with it. After
    // today's bars of 100 and 50 they are 100 and 150, so a live total of 180 gives the open bar
    // 80.
    r->barStartVolume = r->lastVolume;
    if (hisd)
        r->lastMinuteVolume = v;
    const rt::TDateTime today = rt::Date();
    // Only today's bars within the session count towards the total; the query also brings earlier
    // days, which are no part of today's cumulative figure.
    if (t < today + sessionOpenTime || t > today + sessionCloseTime)
        return;
    r->lastVolume = addVolume(r->lastVolume, v);
    // The after-hours session restarts the market's cumulative volume.
    if (r->nextDayMarket && r->afterHoursStart > 0 && !r->afterHoursStarted &&
        secondsOf(t) >= secondsOf(r->afterHoursStart)) {
        // The flag makes this happen once per record; the after-hours bars that follow add up as
        // usual.
        r->afterHoursStarted = true;
        r->barStartVolume = 0;
        r->lastVolume = v;
    }
}

namespace {

// One parsed line, prices already multiplied. Date and seconds are kept apart so that bucket
// limits are compared as whole numbers, not as fractions of a day.
struct IntervalLine {
    rt::TDateTime date = 0;
    int secs = 0;
    double o = 0, h = 0, l = 0, c = 0;
    qint64 v = 0;
};

}  // namespace

// One reader of interval lines for both transports: fixed intervals go straight to the
// chart, custom intervals are summed into buckets aligned to 9:30.
class TIntervalBuilder {
public:
    TIntervalBuilder(TChartDataManager* m, TDataLoadRecord* r, bool hisd)
        : m_mgr(m), m_r(r), m_hisd(hisd), m_len(r->customInterval * 60) {}

    // Lines have to come in time order. A fixed period passes straight through; a custom one
    // collects lines until one falls past the end of the open bucket.
    void line(const IntervalLine& x) {
        if (m_r->chartType != ctCustomize) {
            add(x.date + fromSeconds(x.secs), x.o, x.h, x.l, x.c, x.v);
            return;
        }
        if (m_len <= 0)
            return;  // a period below one minute gives nothing
        // A later date starts afresh only if the time of day has also gone back; the bucket is
        // then worked out anew, not stepped forward.
        if (!m_pending || (x.date > m_date && x.secs < m_prevSecs)) {
            flush();
            // 34200 is 9:30. With 15-minute buckets, 9:50 (35400) gives floor(1.33) = 1 and so
            // 9:45. floor matters before 9:30: 9:20 gives floor(-0.67) = -1 and so 9:15, where a
            // plain cut would give 9:30.
            m_bucket = 34200 + qint64(std::floor((x.secs - 34200.0) / m_len)) * m_len;
            start(x);
        } else if (x.secs < m_bucket + m_len) {
            // The open stays that of the bucket's first line and the close follows the latest.
            m_p.h = std::max(m_p.h, x.h);
            m_p.l = std::min(m_p.l, x.l);
            m_p.c = x.c;
            m_p.v = addVolume(m_p.v, x.v);
        } else {
            flush();
            // Steps over buckets without any line; no bars are added for them.
            while (x.secs >= m_bucket + m_len)
                m_bucket += m_len;
            start(x);
        }
        m_prevSecs = x.secs;
    }
    // The bar still open at the end of the reply is added too, so a reply read after the
    // close shows its last bucket; live updates of that bucket go on from it.
    void finish() { flush(); }

private:
    void start(const IntervalLine& x) {
        m_p = x;
        m_date = x.date;
        m_pending = true;
    }
    // The bar is dated at the start of its bucket, on the date of the first line in it.
    void flush() {
        if (m_pending)
            add(m_date + fromSeconds(m_bucket), m_p.o, m_p.h, m_p.l, m_p.c, m_p.v);
        m_pending = false;
    }
    void add(rt::TDateTime t, double o, double h, double l, double c, qint64 v);

    TChartDataManager* m_mgr;
    TDataLoadRecord* m_r;
    bool m_hisd;
    qint64 m_len;
    bool m_pending = false;
    rt::TDateTime m_date = 0;
    qint64 m_bucket = 0;
    int m_prevSecs = 0;
    IntervalLine m_p;
    friend class TChartDataManager;
};

void TIntervalBuilder::add(rt::TDateTime t, double o, double h, double l, double c, qint64 v) {
    m_mgr->addIntervalBar(m_r, t, o, h, l, c, v, m_hisd);
}

void TChartDataManager::IntervalHttpLoadedHandler(const QString& text, TDataLoadRecord* r) {
    // An empty interval reply counts as not found.
    if (text.trimmed().isEmpty()) {
        recordNotFound();
        return;
    }
    const double k = r->priceMultiplier;
    TIntervalBuilder bars(this, r, false);
    // The order differs from the daily reply: time 3, open 4, high 5, low 6, close 7 and volume 8.
    // A line whose date, time or close cannot be read is left out.
    httpDataLines(text, 9, [&](const QStringList& f) {
        IntervalLine x;
        rt::TDateTime t;
        if (!readDate(f[2], x.date) || !readTime(f[3], t) || !isNumber(f[7]))
            return;
        x.secs = secondsOf(t);
        x.o = number(f[4]) * k;
        x.h = number(f[5]) * k;
        x.l = number(f[6]) * k;
        x.c = number(f[7]) * k;
        x.v = volumeOf(f[8]);
        bars.line(x);
    });
    bars.finish();
}

void TChartDataManager::TickByTickHttpLoadedHandler(const QString& text, TDataLoadRecord* r) {
    const double k = r->priceMultiplier;
    httpDataLines(text, 9, [&](const QStringList& f) {
        rt::TDateTime d, t;
        if (!readDate(f[2], d) || !readTime(f[3], t) || !isNumber(f[6]))
            return;
        // A tick is a bar with four equal prices and volume 0.
        const double p = number(f[6]) * k;
        chart->AddData(r->dataSymbol, d + t, p, p, p, p, 0, r->denominator);
        // max keeps the latest time even if a line comes out of order.
        r->currentBarTime = std::max(r->currentBarTime, d + t);
    });
}

namespace {

// The names of a history-server "NOTE" line: pairs of a language letter with "NAME" and
// the name, "NOTE|ENAME|<English>|CNAME|<Chinese>|".
template <class F>
void noteNames(const QByteArray& line, F report) {
    QList<QByteArray> f = line.split('|');
    for (int i = 1; i + 1 < f.size(); i += 2)
        report(rt::ansiToString(f[i]), rt::ansiToString(f[i + 1]));
}

}  // namespace

namespace {

// One history-server line; false for a line the handlers skip (too short, or an id that
// is no number).
bool readHisdLine(const QByteArray& line, TMsgAttrObject& msg) {
    // An unreadable id costs only this line; the handlers go on with the next.
    try {
        msg.processCommand(line);
    } catch (const EInvalidAttrId&) {
        return false;
    }
    return msg.fieldCount >= 2;
}

}  // namespace

// Same result as the HTTP daily reader, but from attributes: 134 date, 133 open, 37 high, 32 low,
// 31 close and 17 volume.
void TChartDataManager::InterdayHSIDLoadedHandler(const QList<QByteArray>& lines,
                                                  TDataLoadRecord* r) {
    const double k = r->priceMultiplier;
    WeekBuilder week;
    week.add = [&](rt::TDateTime d, double h, double l, double o, double c, qint64 v) {
        chart->AddData(r->dataSymbol, d, h, l, o, c, v, r->denominator);
    };
    for (const QByteArray& line : lines) {
        TMsgAttrObject msg;
        if (!readHisdLine(line, msg))
            continue;
        // Daily replies act on the notes written in capitals only.
        if (msg.command == QLatin1String("ERROR")) {
            recordNotFound();
            // Leaves the loop and not the method, so the week collected so far is still flushed.
            break;
        }
        if (msg.command == QLatin1String("NOTE")) {
            noteNames(line, [this](const QString& f, const QString& n) { reportName(f, n); });
            continue;
        }
        if (msg.command.compare(QLatin1String("CHARTDATA"), Qt::CaseInsensitive) != 0)
            continue;
        rt::TDateTime d;
        if (!readDate(msg.getValue(134), d) || !isNumber(msg.getValue(31)))
            continue;
        const double h = msg.getDoubleValue(37) * k, l = msg.getDoubleValue(32) * k,
                     c = msg.getDoubleValue(31) * k;
        const double o = std::max(l, std::min(h, msg.getDoubleValue(133) * k));
        const qint64 v = volumeOf(msg.getValue(17));
        if (r->chartType == ctWeekly)
            week.line(d, l, h, o, c, v);
        else
            chart->AddData(r->dataSymbol, d, h, l, o, c, v, r->denominator);
    }
    week.flush();
}

void TChartDataManager::IntervalHSIDLoadedHandler(const QList<QByteArray>& lines,
                                                  TDataLoadRecord* r) {
    const double k = r->priceMultiplier;
    // The true marks history-server data: addIntervalBar then also keeps the bar's volume as
    // lastMinuteVolume, which the per-minute live handler starts from.
    TIntervalBuilder bars(this, r, true);
    for (const QByteArray& line : lines) {
        TMsgAttrObject msg;
        if (!readHisdLine(line, msg))
            continue;
        if (msg.command.compare(QLatin1String("ERROR"), Qt::CaseInsensitive) == 0) {
            recordNotFound();
            break;
        }
        if (msg.command.compare(QLatin1String("NOTE"), Qt::CaseInsensitive) == 0) {
            noteNames(line, [this](const QString& f, const QString& n) { reportName(f, n); });
            continue;
        }
        if (msg.command.compare(QLatin1String("CHARTDATA"), Qt::CaseInsensitive) != 0)
            continue;
        IntervalLine x;
        rt::TDateTime t;
        // Attribute 33 gives the time of day. Date, time and close must all be readable, otherwise
        // the line is left out.
        if (!readDate(msg.getValue(134), x.date) || !readTime(msg.getValue(33), t) ||
            !isNumber(msg.getValue(31)))
            continue;
        x.secs = secondsOf(t);
        x.o = msg.getDoubleValue(133) * k;
        x.h = msg.getDoubleValue(37) * k;
        x.l = msg.getDoubleValue(32) * k;
        x.c = msg.getDoubleValue(31) * k;
        x.v = volumeOf(msg.getValue(17));
        bars.line(x);
    }
    bars.finish();
}

// ---- live updates ---------------------------------------------------------------------

namespace {

// The bar after the current one: it opens at the update's price (open-price mode 1) or at
// the close before it, and starts at the first boundary the update is not past.
void openNextBar(TDataLoadRecord* r, double p, int openPrcMode, qint64& B, qint64 I, int S,
                 rt::TDateTime day) {
    // Taken before r->close is overwritten below, since in the other mode that is the finished
    // bar's close. High and low are then widened to take in the new price.
    const double o = openPrcMode == 1 ? p : r->close;
    r->open = r->high = r->low = o;
    r->high = std::max(r->high, p);
    r->low = std::min(r->low, p);
    r->close = p;
    // Moves at least one bar on and skips empty ones. With 60-second bars, B = 34200 and I =
    // 34390, B goes to 34260, 34320 and 34380, so the bar starts at 9:33. B is a reference, so the
    // caller sees the new start.
    do
        B += S;
    while (I - B >= S);
    r->currentBarTime = day + fromSeconds(B);
}

}  // namespace

void TChartDataManager::fireUpdate(TDataLoadRecord* r) {
    if (OnChartDataUpdate)
        OnChartDataUpdate(this, r->symbol, r->chartType, r->customInterval);
}

// The common start of both live handlers: bar length, item, day change, multiplier and
// denominator. It has to run before readUpdate, which uses the multiplier set here.
bool TChartDataManager::liveCommon(TDataLoadRecord* r, TsubItem*& item, int& S) {
    S = barSeconds(*r);
    // A record that was given no manager of its own looks in the last one.
    TsubMgr* mgr = r->subMgr ? r->subMgr : TsubMgr::last();
    item = mgr ? mgr->findItem(r->symbol) : nullptr;
    if (S < 0 || !item)
        return false;
    // The newest bar is from an earlier day, so the records' end dates are moved on to today.
    if (r->currentBarTime > 0 && dayOf(r->currentBarTime) < rt::Date())
        DateUpdate();
    const QString factor = item->getValue(1504);
    // Read again with each update; an unreadable factor falls back to priceDisplayRatio and does
    // not keep the old multiplier.
    r->priceMultiplier = isNumber(factor) ? number(factor) : priceDisplayRatio;
    r->denominator = GetDenominator(item, denominator);
    return true;
}

// The update's time of day (attribute 33) and price (attribute 3, times the multiplier);
// false when either is missing or unreadable.
bool TChartDataManager::readUpdate(TsubItem* item, TDataLoadRecord* r, rt::TDateTime& t,
                                   double& p) {
    const QString priceText = item->getValue(3);
    if (!readTime(item->getValue(33), t) || !isNumber(priceText))
        return false;
    p = number(priceText) * r->priceMultiplier;
    return true;
}

bool TChartDataManager::liveTick(TDataLoadRecord* r, TsubItem* item) {
    // Attribute 110 holds time, quantity, price and an optional type, as in "10:15:30 2000 12.5
    // 0". Anything incomplete or unreadable adds no tick.
    const QString trade = item->getValue(110).trimmed();
    if (trade.isEmpty())
        return true;
    const QStringList parts = trade.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    rt::TDateTime t;
    if (parts.size() < 3 || !readTime(parts[0], t) || !isNumber(parts[2]))
        return true;
    const qint64 qty = std::max<qint64>(0, volumeOf(parts[1]));
    const double price = number(parts[2]) * r->priceMultiplier;
    // A type that is no number (a futures trade "T0001 A") is an ordinary trade.
    bool typed = false;
    const int type = parts.value(3).trimmed().toInt(&typed);
    // Types 32 to 35 are kept off the chart. A missing type converts to no number, so such a trade
    // is drawn.
    if (typed && type >= 32 && type <= 35)
        return true;
    chart->AddTickerData(r->dataSymbol, rt::Date() + t, price, price, price, price, qty,
                         r->denominator);
    fireUpdate(r);
    return true;
}

// Builds live bars from the cumulative volume in attribute 17: a bar's volume is the present total
// less the total at its start. With realTimeDrawing the open bar is redrawn at each update;
// without it a bar is added once it is over.
void TChartDataManager::DataUpdateHandler(TDataLoadRecord* r) {
    TsubItem* item;
    int S;
    if (!liveCommon(r, item, S))
        return;
    if (r->chartType == ctTickbyTick) {
        liveTick(r, item);
        return;
    }
    rt::TDateTime t;
    double p;
    if (!readUpdate(item, r, t, p))
        return;
    const qint64 V = volumeOf(item->getValue(17));
    const int secs = secondsOf(t);
    r->lastUpdateTime = t;
    const rt::TDateTime today = rt::Date();
    // Opens a bar at the update's time rounded down to a whole period from midnight: 34390 seconds
    // with 300-second bars gives 34200, or 9:30. It starts at volume 0, because only what is
    // traded from now on can be told.
    const auto openBar = [&] {
        const qint64 start = S > 0 ? (secs / S) * S : secs;
        const rt::TDateTime barStart = today + fromSeconds(start);
        chart->AddData(r->dataSymbol, barStart, p, p, p, p, 0, r->denominator);
        r->open = r->high = r->low = r->close = p;
        r->barStartVolume = r->lastVolume = V;
        r->currentBarTime = barStart;
        fireUpdate(r);
    };
    // The first update of a new day, or the first of all when the history left no bar and the time
    // is still 0.
    if (today > dayOf(r->currentBarTime)) {
        openBar();
        return;
    }
    // In an after-hours market a total below the bar's start means that the count began again;
    // going on with the old start would hold the volume at 0.
    if (r->nextDayMarket && r->barStartVolume > 0 && V < r->barStartVolume) {
        openBar();
        return;
    }
    const rt::TDateTime day = dayOf(r->currentBarTime);
    qint64 B = secondsOf(r->currentBarTime);
    const qint64 I = secs;
    // Zero counts as a start not yet known. Without this the whole day's total would appear as the
    // volume of one bar.
    if (r->barStartVolume == 0)
        r->barStartVolume = V;
    if (S == 0) {
        chart->AddData(r->dataSymbol, day + t, p, p, p, p, 0, r->denominator);
        fireUpdate(r);
        return;
    }
    const auto openNext = [&] { openNextBar(r, p, openPrcMode, B, I, S, day); };
    if (realTimeDrawing) {
        if (I < B)
            return;
        // Still inside the open bar: widen its range, follow the price and redraw it.
        if (I - B < S) {
            r->high = std::max(r->high, p);
            r->low = std::min(r->low, p);
            r->close = p;
            r->lastVolume = V;
            chart->UpdateData(r->dataSymbol, r->currentBarTime, r->high, r->low, r->open, r->close,
                              volumeSince(V, r->barStartVolume), r->denominator);
        } else {
            // The finished bar is closed with the total of the update before, and the new bar gets
            // the rest. With start 1000, last 1400 and 1500 now, the old bar shows 400 and the new
            // one 100. barStartVolume must take lastVolume before that is overwritten.
            chart->UpdateData(r->dataSymbol, r->currentBarTime, r->high, r->low, r->open, r->close,
                              volumeSince(r->lastVolume, r->barStartVolume), r->denominator);
            r->barStartVolume = r->lastVolume;
            r->lastVolume = V;
            openNext();
            chart->UpdateData(r->dataSymbol, r->currentBarTime, r->high, r->low, r->open, r->close,
                              volumeSince(V, r->barStartVolume), r->denominator);
        }
    } else {
        // Nothing is drawn within a bar, so this returns without firing the update event.
        if (I - B < S) {
            r->high = std::max(r->high, p);
            r->low = std::min(r->low, p);
            r->close = p;
            return;
        }
        // Here the finished bar takes the volume up to and including this update. A bar without
        // any trade is not added.
        if (const qint64 traded = volumeSince(V, r->barStartVolume); traded > 0)
            chart->AddData(r->dataSymbol, r->currentBarTime, r->high, r->low, r->open, r->close,
                           traded, r->denominator);
        r->barStartVolume = V;
        openNext();
    }
    fireUpdate(r);
}

// Builds live bars from the volume of the running minute, attribute 145: a bar's volume is the sum
// of its finished minutes (minuteTotal) plus the latest figure of the present one.
void TChartDataManager::DataUpdateByMinVolHandler(TDataLoadRecord* r) {
    TsubItem* item;
    int S;
    if (!liveCommon(r, item, S))
        return;
    // Goes on only if the time changed in this update together with the minute volume or the
    // price; other changes must not be counted as trades.
    if (!(item->getIsUpdateAttr(145) || item->getIsUpdateAttr(3)) || !item->getIsUpdateAttr(33))
        return;
    if (r->chartType == ctTickbyTick) {
        liveTick(r, item);
        return;
    }
    rt::TDateTime t;
    double p;
    if (!readUpdate(item, r, t, p))
        return;
    const qint64 M = std::max<qint64>(0, volumeOf(item->getValue(145)));
    const rt::TDateTime today = rt::Date();
    const int secs = secondsOf(t);
    if (r->currentBarTime <= 0) {
        // Nothing to continue yet: the update opens the day's first bar.
        const qint64 start = S > 0 ? (secs / S) * S : secs;
        r->currentBarTime = r->minuteBoundary = today + fromSeconds(start);
        r->open = r->high = r->low = r->close = p;
        r->lastMinuteVolume = M;
        r->minuteTotal = 0;
        r->lastUpdateTime = t;
        chart->AddData(r->dataSymbol, r->currentBarTime, p, p, p, p, M, r->denominator);
        fireUpdate(r);
        return;
    }
    // The clock has passed midnight since the open bar began. An update stamped 23:59:58 may still
    // come in then; since it lies at most 300 seconds after the last one at 23:59:50, it stays on
    // the bar's own day.
    bool nextDay = false;
    if (today > dayOf(r->currentBarTime)) {
        nextDay = true;
        const int last = secondsOf(r->lastUpdateTime);
        if (secs > last && secs - last <= 300)
            nextDay = false;
    }
    r->lastUpdateTime = t;
    const rt::TDateTime day = dayOf(r->currentBarTime);
    // Seconds are counted from midnight of the bar's day, so they run past 86400: 00:00:30 becomes
    // 86430 and, after a bar that began at 23:59 (86340), opens the next one at 86400.
    const qint64 I = secs + (nextDay ? 86400 : 0);
    qint64 B = secondsOf(r->currentBarTime);
    // Start of the minute being counted, on the same scale as I. Until one is set it is the start
    // of the bar.
    qint64 m = r->minuteBoundary > 0 ? qint64(std::llround((r->minuteBoundary - day) * 86400)) : B;
    if (S == 0) {
        chart->AddData(r->dataSymbol, day + t + (nextDay ? 1 : 0), p, p, p, p, 0, r->denominator);
        fireUpdate(r);
        return;
    }
    // When the update lies in a later minute, the last figure of the finished minute goes into the
    // total before it is overwritten. If one minute ended at 300 and the next shows 120, the bar
    // has 420.
    const auto minuteBookkeeping = [&] {
        if (I - m >= 60) {
            r->minuteTotal = addVolume(r->minuteTotal, r->lastMinuteVolume);
            while (I - m >= 60)
                m += 60;
            r->minuteBoundary = day + fromSeconds(m);
        }
        r->lastMinuteVolume = M;
    };
    // The minute count starts again with the new bar; the callers have set minuteTotal to 0 before
    // this.
    const auto openNext = [&] {
        openNextBar(r, p, openPrcMode, B, I, S, day);
        r->minuteBoundary = r->currentBarTime;
    };
    if (realTimeDrawing) {
        if (I < B)
            return;
        if (I - B < S) {
            r->high = std::max(r->high, p);
            r->low = std::min(r->low, p);
            r->close = p;
            // Has to run before the redraw, which adds minuteTotal to M.
            minuteBookkeeping();
            chart->UpdateData(r->dataSymbol, r->currentBarTime, r->high, r->low, r->open, r->close,
                              addVolume(M, r->minuteTotal), r->denominator);
        } else {
            // The finished bar gets its minutes up to the update before. M belongs to the new bar
            // and is left out here; without any volume the old bar stays as last drawn.
            if (const qint64 bar = addVolume(r->minuteTotal, r->lastMinuteVolume); bar > 0)
                chart->UpdateData(r->dataSymbol, r->currentBarTime, r->high, r->low, r->open,
                                  r->close, bar, r->denominator);
            r->minuteTotal = 0;
            r->lastMinuteVolume = M;
            openNext();
            chart->UpdateData(r->dataSymbol, r->currentBarTime, r->high, r->low, r->open, r->close,
                              M, r->denominator);
        }
    } else {
        if (I - B < S) {
            minuteBookkeeping();
            r->high = std::max(r->high, p);
            r->low = std::min(r->low, p);
            r->close = p;
            return;
        }
        // As in the live drawing, M is not part of the finished bar; it becomes the first minute
        // of the next one.
        if (const qint64 bar = addVolume(r->lastMinuteVolume, r->minuteTotal); bar > 0)
            chart->AddData(r->dataSymbol, r->currentBarTime, r->high, r->low, r->open, r->close,
                           bar, r->denominator);
        r->minuteTotal = 0;
        r->lastMinuteVolume = M;
        openNext();
    }
    fireUpdate(r);
}

// ---- loader -----------------------------------------------------------------------------

TChartLoader::TChartLoader() {
    // The flag changes before the listener is told in both events, so a listener that plots on
    // completion is no longer put off.
    Manager.OnStartDataLoading = [this](void* sender) {
        m_loading = true;
        if (m_onStart)
            m_onStart(sender);
    };
    Manager.OnDataLoadCompleted = [this](void* sender) {
        m_loading = false;
        if (m_onCompleted)
            m_onCompleted(sender);
    };
    Manager.OnReceiveStockName = [this](void*, const QString& symbol, const QString& name,
                                        const QString& lang) {
        // The first name that comes in the interface language is kept; later ones do not replace
        // it.
        if (!StockNames.contains(symbol) && lang == VintrelRes("_RESTR_LANGUAGE", "E"))
            StockNames.insert(symbol, name);
    };
}

TStockData* TChartLoader::MainData() const {
    return Chart.DataRequireHandler(nullptr, DataSymbol());
}

bool TChartLoader::TakePendingPlot() {
    // Reading clears the mark, so several plots put off during one load lead to a single plot
    // afterwards.
    const bool pending = m_plotPending;
    m_plotPending = false;
    return pending;
}

// Draws at once from the stores, or, with reload, first asks for what is missing. While a load
// runs it leaves the image alone and only notes that a plot is due, which TakePendingPlot hands
// out.
void TChartLoader::Plot(QImage& image, bool reload) {
    if (m_loading) {
        m_plotPending = true;
        return;
    }
    if (reload && !Symbol.isEmpty() && ChartType != ctNone) {
        Manager.AddDataRequirement(Symbol, ChartType, CustItv, DateFrom, DateTo);
        // The compared and the correlated symbol load with the chart's own.
        if (Plotter.mainType == mtCompare && !Plotter.compareName.isEmpty())
            Manager.AddDataRequirement(Plotter.compareName, ChartType, CustItv, DateFrom, DateTo);
        for (const TFunctionPanelConfig& f : Plotter.functionPanels)
            if (f.panelType() == ftHistoricalCorrelation) {
                // The first item of the panel's comma-separated parameter is the other symbol.
                const QString other = f.param.section(u',', 0, 0).trimmed();
                if (!other.isEmpty())
                    Manager.AddDataRequirement(other, ChartType, CustItv, DateFrom, DateTo);
            }
        // Requirements already covered, or still waiting for their instrument, are not pending, so
        // a reload may need no load at all.
        if (Manager.pendingCount() > 0)
            Manager.LoadData();
        // A history-server load answers later; its completion plots again.
        if (m_loading) {
            m_plotPending = true;
            return;
        }
    }
    // "#00005   HARBOUR BANK": a "$" of the name would end a stored field, so it is a blank.
    Plotter.title = Symbol.isEmpty() ? QString()
                                     : u'#' + Symbol + QStringLiteral("   ") +
                                           QString(StockNames.value(Symbol)).replace(u'$', u' ');
    Plotter.dateText = VintrelRes("_RESTR_DATE", "Date") + QStringLiteral(": ") +
                       rt::FormatDateTime(QStringLiteral("yyyy/mm/dd"), rt::Date());
    Plotter.priceName = Symbol;
    Plotter.bondDenominator = PriceDenominator;
    Chart.WindowStart = DateFrom;
    Chart.WindowEnd = DateTo;
    TStockData* data = MainData();
    // Intraday bars outside the trading hours shown leave no gap on the axis.
    if (data)
        data->recordFilter = data->GetIsIntraday() && !data->tickMode
                                 ? TDataFilterEvent([this](TStockData*, rt::TDateTime t) {
                                       return Chart.CheckTimeInRange(t);
                                   })
                                 : TDataFilterEvent();
    Plotter.compareData =
        Plotter.compareName.isEmpty()
            ? nullptr
            : Chart.DataRequireHandler(nullptr, MakeDataSymbol(Plotter.compareName, ChartType, CustItv));
    Plotter.dataRequire = [this](const QString& key) { return Chart.DataRequireHandler(nullptr, key); };
    Plotter.displayTime = [this](rt::TDateTime t) { return Chart.ConvertDisplayTime(t); };
    // The correlation reads the other symbol's store at the chart's period.
    std::vector<TFunctionPanelConfig> asked = Plotter.functionPanels;
    // The plotter needs store keys where the configuration holds plain symbols. The first item is
    // exchanged for this plot only; the copy taken above keeps the original.
    for (TFunctionPanelConfig& f : Plotter.functionPanels)
        if (f.panelType() == ftHistoricalCorrelation) {
            QStringList items = f.param.split(u',');
            if (!items.isEmpty() && !items[0].isEmpty()) {
                items[0] = MakeDataSymbol(items[0], ChartType, CustItv);
                f.param = items.join(u',');
            }
        }
    Plotter.Plot(image, data, DateFrom, DateTo);
    // Puts the plain symbols back. Otherwise the next plot would build a key out of a key, and the
    // configuration would no longer hold what was set.
    Plotter.functionPanels = std::move(asked);
}
