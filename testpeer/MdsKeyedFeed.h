#pragma once

#include "LineServer.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>

namespace testpeer {

// A market-data feed on 127.0.0.1 for clients that name every subscription by a request key
// of their own ("<prefix><tag>_#<key>#", "_GROUP" added for paged lists). Replies carry the
// request key as their second field:
//   open|<rk>|<key>|mode|both|image|update|  -> image|<rk>|<pairs>   (error|<rk>|25|...|39|1|
//                                                when the key is unknown); later update|<rk>|...
//   list|<rk>|<key>|mode|...|                -> image|<rk>_<n>|<pairs> for every row n; with a
//                                                page size and a "_GROUP" key, one page and then
//                                                image|<rk>|1420|<next page key>|
//   open|<next page key>|<key>|mode|both|    -> the next page
//   close|<rk>|                              -> close|<rk>| and no more updates
//   session|0|<id>|13|<user>|                -> verified|system| or error|system|25|...|39|<n>|
// Pairs are given as their line text, "1|23.5|2|100|".
class MdsKeyedFeed : public QObject {
    Q_OBJECT
public:
    explicit MdsKeyedFeed(QObject* parent = nullptr);

    bool listen(quint16 port = 0) { return m_server.listen(port); }
    quint16 port() const { return m_server.port(); }
    LineServer& server() { return m_server; }

    void setImage(const QByteArray& key, const QByteArray& pairs) { m_images[key] = pairs; }
    void setListRows(const QByteArray& list, const QList<QByteArray>& rows) {
        m_lists[list] = rows;
    }
    // Rows per page of a list asked for with a "_GROUP" key; 0 sends every row at once.
    int pageSize = 0;
    // Sessions the feed accepts; any other is refused with this code.
    void acceptSession(const QByteArray& sessionId) { m_sessions.insert(sessionId); }
    int refusedSessionCode = 3;

    // Sends an update of the key to every client subscribed to its updates.
    void pushUpdate(const QByteArray& key, const QByteArray& pairs);

    QList<QByteArray> requests() const { return m_server.allLines(); }

private:
    struct Subscription {
        int clientId = 0;
        QByteArray requestKey;
        QByteArray key;
        bool updates = false;
    };

    void onLine(int clientId, const QByteArray& line);
    void sendPage(int clientId, const QByteArray& baseKey, const QByteArray& groupKey,
                  const QByteArray& list, int first);

    LineServer m_server;
    QHash<QByteArray, QByteArray> m_images;
    QHash<QByteArray, QList<QByteArray>> m_lists;
    QSet<QByteArray> m_sessions;
    QList<Subscription> m_subscriptions;
};

}  // namespace testpeer
