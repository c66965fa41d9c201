#pragma once

#include "HttpServer.h"
#include "LineServer.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTime>

#include <functional>

namespace testpeer {

// The chart history of a few instruments (form: testpeer/fixtures/history.txt), dated
// relative to the day it is served: daily bars for years back, 1-minute bars of the last
// trading days inside the sessions, and today's ticks.
class HistoryFixture {
public:
    struct Bar {
        QDateTime time;  // the trading day at 00:00 for daily bars
        double open = 0, high = 0, low = 0, close = 0;
        qint64 volume = 0;
    };
    struct Instrument {
        QString symbol;
        QList<QPair<QString, QString>> names;  // language letter, name
        bool error = false;
        bool empty = false;
        int decimals = 2;
        // Literal bars: trading days back (0 today), and for minute bars the time.
        struct Literal {
            QString kind;
            int daysBack = 0;
            QTime time;
            double o, h, l, c;
            qint64 v;
        };
        QList<Literal> literals;
        struct Walk {
            QString kind;  // daily, minute, tick
            int count = 0;
            quint32 seed = 1;
            double start = 1, vol = 0.01;
            qint64 volume = 1000;
        };
        QList<Walk> walks;
    };

    bool load(const QString& path, QString* error = nullptr);
    const Instrument* find(const QString& symbol) const;
    QStringList symbols() const { return m_order; }

    // Bars as served at `now`.
    QList<Bar> daily(const QString& symbol, const QDateTime& now) const;
    QList<Bar> minutes(const QString& symbol, const QDateTime& now) const;
    QList<Bar> ticks(const QString& symbol, const QDateTime& now) const;

    // The trading day `back` trading days before the date (Saturdays and Sundays skipped).
    static QDate tradingDayBack(const QDate& day, int back);
    // Whether a time of day is inside the morning or afternoon session.
    static bool inSession(const QTime& t);

private:
    QHash<QString, Instrument> m_instruments;
    QStringList m_order;
};

// Serves the fixture as the chart's history services: HTTP at
// "/shares/historical/price/HistCGI5.dll" and the history server's line protocol. Text goes
// out in code page 950.
//
// The history server answers "HISD|ChartData|0|<symbol>|11|<mode>|134|<yy/mm/dd>|29|<yy/mm/dd>|
// [4|<seconds>|][45|<rule>|]" with lines "CHARTDATA|<n>/<count>|134|<yyyy/MM/dd>|33|<HH:mm:ss>|
// 133|<open>|37|<high>|32|<low>|31|<close>|17|<volume>|". A reply that names the instrument
// ends with "NOTE|ENAME|<English>|CNAME|<Chinese>|", counted in <count>, so the last
// CHARTDATA line does not end it and the note does. No data: "CHARTDATA|0/0|"; a symbol
// without history: "ERROR|<symbol>|No data|".
class HistoryServer : public QObject {
    Q_OBJECT
public:
    explicit HistoryServer(const HistoryFixture& fixture, QObject* parent = nullptr);

    void bindHttp(HttpServer& http);
    bool listenHisd(quint16 port = 0);
    quint16 hisdPort() const { return m_hisd.port(); }
    LineServer& hisd() { return m_hisd; }

    QByteArray httpReply(const QString& query) const;
    QList<QByteArray> hisdReply(const QByteArray& line) const;

    static constexpr const char* HttpPath = "/shares/historical/price/HistCGI5.dll";
    // The served moment; tests set it.
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };

private:
    QList<HistoryFixture::Bar> barsFor(const QString& symbol, int mode, int seconds,
                                       const QDate& from, const QDate& to) const;
    const HistoryFixture& m_fixture;
    LineServer m_hisd;
};

}  // namespace testpeer
