#pragma once

#include "LineServer.h"
#include "rtClock.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QTime>
#include <QString>
#include <QStringList>

#include <functional>

namespace testpeer {

// The market-data distribution server on 127.0.0.1: it serves images, updates, group members
// and list rows of the instruments of a fixture file (see fixtures/mds_instruments.txt for its
// form) over the "|" line protocol. Requests and replies, <k> being the request key as sent:
//   open|<k>|<symbol>|mode|both|    -> image|<k>|<pairs>, then update|<k>|<pairs> every round
//   open|<k>|<symbol>|mode|image|   -> image|<k>|<pairs> only (a static image)
//   open|<k>|<group>|mode|image|    -> image|<k>|1400|<m1>|...|1420|<next page key>| where <k>
//                                      ends in _GROUP or _GROUP_<page>; no 1420 on the last
//   list|<k>|<list>|mode|both|      -> image|<k>_<n>|<pairs> for each row n (1, 2, ...); a
//                                      row due at a later round goes out at that round
//   close|<k>|                      -> no reply; the updates of <k> stop
//   an unknown symbol, group or list -> error|<k>|25|<text>|39|20|
//   PING|                            -> dropped
class MdsSimulator : public QObject {
    Q_OBJECT
public:
    enum { UnknownSymbolCode = 20 };

    // Reads the instruments of the fixture file (none when it cannot be read).
    explicit MdsSimulator(const QString& instrumentsFile = QString(), QObject* parent = nullptr);
    ~MdsSimulator() override;

    // Listens on 127.0.0.1 (port 0 takes a free one) and starts the update rounds.
    bool listen(quint16 port = 0);
    quint16 port() const { return m_server.port(); }
    LineServer& server() { return m_server; }

    // Replaces the instruments with those of a fixture file or text; false with the reason
    // (the file and line) when it cannot be read or a line is not of the documented form.
    bool loadInstruments(const QString& file, QString* error = nullptr);
    bool loadInstrumentsText(const QByteArray& text, QString* error = nullptr);

    // Editing the instruments from a test; pairs as on the wire ("3|61.5|33|09:30:05|").
    // The first image of an item answers the opens that wait for it (bornLater).
    void setImage(const QString& symbol, const QByteArray& pairs);
    // Whether an item the server does not hold yet may be born through the day (an account's
    // currency item starts with the account's first money of the currency): an open of it
    // waits for its first image instead of being refused as an unknown symbol.
    std::function<bool(const QString& name)> bornLater;
    // An item each update of which reports one event of the day (a company's trades): the
    // first event becomes its image, each later one goes to its listeners and is kept, so
    // that a client opening the item later hears every event of the day after the image,
    // as a listener from the start of the day did.
    void addDayEvent(const QString& symbol, const QByteArray& pairs);
    void setGroup(const QString& name, const QStringList& members);
    void setListRows(const QString& name, const QList<QByteArray>& rows);
    // A row that joins a list now: its clients get it at once, later clients with the rest;
    // the number of lines sent.
    int addListRow(const QString& name, const QByteArray& pairs);
    QStringList symbols() const { return m_images.keys(); }
    QStringList groupMembers(const QString& name) const { return m_groups.value(name); }
    // Ends the scripted updates of a symbol (a live source sends its updates instead).
    void dropUpdates(const QString& symbol) { m_updates.remove(symbol); }
    // The live part of an image: its pairs follow the fixture's image on every open.
    std::function<QByteArray(const QString& symbol)> liveImage;

    // Members per group page; the next page's key goes in 1420.
    int groupPageSize = 20;

    // The time an update of a round shows for "{time}" (default: 09:30:00 and 5 seconds a
    // round, as pages count); "{volume}" shows a day volume that grows every round.
    std::function<QTime()> roundTime;

    // Milliseconds between update rounds, on the program clock; 0 stops them.
    void setUpdateInterval(int ms);
    int updateInterval() const { return m_interval; }
    // One round now: every live subscription gets the next update of its symbol.
    void sendUpdates();
    // Sends this update of the symbol to every live subscriber; the number of lines sent.
    int pushUpdate(const QString& symbol, const QByteArray& pairs);
    // The same for a live source that keeps the market's state itself: only the lines go
    // out (currentValue keeps the image's values).
    int sendUpdate(const QString& symbol, const QByteArray& pairs);
    // Live subscriptions of the symbol over every client.
    int subscriberCount(const QString& symbol) const;
    // The instrument's value of an attribute now: the market moves by one of its updates
    // every round (and by every pushed update), whoever listens; empty when unknown.
    QByteArray currentValue(const QString& symbol, int id) const;
    // The pairs an open of the symbol is answered with now; empty when it is unknown.
    QByteArray imageOf(const QString& symbol) const;

    // Request lines received, in order, without line ends and without the PINGs.
    QList<QByteArray> requests() const;

private:
    // An update of the round with its "{time}" and "{volume}" filled in.
    QByteArray expandRound(QByteArray pairs) const;
    // A row of a list that arrives at an update round of its own.
    struct DelayedRow {
        QString list;
        int round = 0;
        QByteArray pairs;
    };
    // A client's request for the rows of a list, which gets the later rows too.
    struct ListSubscription {
        int clientId = 0;
        QByteArray key;
        QString name;
    };
    struct Subscription {
        int clientId = 0;
        QByteArray key;
        QString symbol;
        int nextUpdate = 0;  // position in the symbol's updates
    };

    void onLine(int clientId, const QByteArray& line);
    void open(int clientId, const QByteArray& key, const QString& name, bool live);
    void sendGroupPage(int clientId, const QByteArray& key, const QString& name);
    void sendRows(int clientId, const QByteArray& key, const QString& name);
    void refuse(int clientId, const QByteArray& key, const QString& what);
    // "page <number> <text file>": the lines of the file (a fixture's folder) as PAGESEHK<number>.
    bool addPage(const QString& number, const QString& file, QHash<QString, QByteArray>& images,
                 QHash<QString, QList<QByteArray>>& updates) const;
    int rowNumber(const DelayedRow& row) const;
    void dropSubscriptions(int clientId, const QByteArray& key = QByteArray());

    LineServer m_server;
    rt::ClockTimer m_timer;
    int m_interval = 1000;
    QHash<QString, QByteArray> m_images;
    QHash<QString, QList<QByteArray>> m_updates;
    QHash<QString, QList<QByteArray>> m_dayEvents;  // the events after the image, in order
    QHash<QString, QStringList> m_groups;
    QHash<QString, QList<QByteArray>> m_rows;
    QList<Subscription> m_live;
    // Opens waiting for an item to be born, and whether each asked for its updates.
    QList<QPair<Subscription, bool>> m_waiting;
    // The live subscriptions by symbol, rebuilt when they change.
    QHash<QString, QList<qsizetype>> m_liveIndex;
    bool m_liveIndexStale = true;
    QList<DelayedRow> m_delayedRows;
    QList<ListSubscription> m_listSubs;
    // Update rounds so far; the folder of the fixture file, where page texts are found.
    int m_round = 0;
    QString m_baseDir;
    // The market's state: values changed by the updates so far, and the next update of each
    // symbol.
    QHash<QString, QHash<int, QByteArray>> m_market;
    QHash<QString, int> m_marketNext;
    void moveMarket(const QString& symbol, const QByteArray& pairs);
};

}  // namespace testpeer
