/*
 * Answers open, list, close and session lines from tables the caller fills beforehand, and
 * remembers who asked for updates. Lines arrive through the server's OnLine callback into onLine,
 * which replies at once and records a Subscription for opens and lists; pushUpdate later walks
 * those records. Paging keeps no state here: the next position travels inside the key the client
 * sends back.
 */
#include "MdsKeyedFeed.h"

namespace testpeer {

namespace {

const QByteArray kPageMark = "_GROUPPAGE";

QList<QByteArray> fieldsOf(const QByteArray& line) {
    // "close|k|" splits into "close", "k" and an empty tail, which is dropped; an empty line thus
    // gives no fields and onLine ignores it.
    QList<QByteArray> fields = line.split('|');
    if (!fields.isEmpty() && fields.last().isEmpty())
        fields.removeLast();
    return fields;
}

}  // namespace

MdsKeyedFeed::MdsKeyedFeed(QObject* parent) : QObject(parent) {
    m_server.OnLine = [this](int clientId, const QByteArray& line) { onLine(clientId, line); };
    m_server.OnDisconnect = [this](int clientId) {
        m_subscriptions.removeIf(
            [clientId](const Subscription& s) { return s.clientId == clientId; });
    };
}

void MdsKeyedFeed::pushUpdate(const QByteArray& key, const QByteArray& pairs) {
    for (const Subscription& s : m_subscriptions) {
        if (s.key == key && s.updates)
            m_server.sendLine(s.clientId, "update|" + s.requestKey + "|" + pairs);
    }
}

void MdsKeyedFeed::sendPage(int clientId, const QByteArray& baseKey, const QByteArray& groupKey,
                            const QByteArray& list, int first) {
    const QList<QByteArray> rows = m_lists.value(list);
    // With pageSize 2 and five rows, first 0 sends rows 0 and 1, then names the key ending in
    // "_GROUPPAGE2"; an empty groupKey turns paging off.
    const int last = pageSize > 0 && !groupKey.isEmpty() ? qMin<int>(first + pageSize, rows.size())
                                                         : int(rows.size());
    for (int i = first; i < last; ++i)
        m_server.sendLine(clientId,
                          "image|" + baseKey + "_" + QByteArray::number(i) + "|" + rows[i]);
    if (last < rows.size())
        m_server.sendLine(clientId, "image|" + groupKey + "|1420|" + baseKey + kPageMark +
                                        QByteArray::number(last) + "|");
}

void MdsKeyedFeed::onLine(int clientId, const QByteArray& line) {
    const QList<QByteArray> f = fieldsOf(line);
    if (f.isEmpty())
        return;
    const QByteArray word = f[0];

    if (word == "session") {
        const QByteArray sessionId = f.value(2);
        if (m_sessions.contains(sessionId))
            m_server.sendLine(clientId, "verified|system|");
        else
            m_server.sendLine(clientId, "error|system|25|Invalid session|39|" +
                                            QByteArray::number(refusedSessionCode) + "|");
        return;
    }
    if (word == "close") {
        const QByteArray requestKey = f.value(1);
        m_subscriptions.removeIf([&](const Subscription& s) {
            return s.clientId == clientId && s.requestKey == requestKey;
        });
        m_server.sendLine(clientId, "close|" + requestKey + "|");
        return;
    }
    if (word != "open" && word != "list")
        return;

    const QByteArray requestKey = f.value(1);
    const QByteArray key = f.value(2);
    // Fields are read by position, so the mode value must be the fifth one; a missing mode reads
    // as empty and brings no updates.
    const QByteArray mode = f.value(4);
    const qsizetype page = requestKey.indexOf(kPageMark);
    // Tested before a subscription is recorded, since the list's first request already made one
    // and a second would double its updates.
    if (page >= 0) {  // the next page of a list
        sendPage(clientId, requestKey.left(page), requestKey.left(page) + "_GROUP", key,
                 requestKey.mid(page + kPageMark.size()).toInt());
        return;
    }
    // Recorded before the lookups below, so "update" mode subscribes without any reply, even for a
    // key that has no image yet.
    m_subscriptions.append({clientId, requestKey, key, mode == "both" || mode == "update"});
    if (mode == "update")
        return;

    if (word == "list") {
        const bool group = requestKey.endsWith("_GROUP");
        const QByteArray base = group ? requestKey.chopped(6) : requestKey;
        if (!m_lists.contains(key)) {
            m_server.sendLine(clientId, "error|" + requestKey + "|25|Unknown list|39|1|");
            return;
        }
        sendPage(clientId, base, group ? requestKey : QByteArray(), key, 0);
        return;
    }
    if (!m_images.contains(key)) {
        m_server.sendLine(clientId, "error|" + requestKey + "|25|Unknown symbol|39|1|");
        return;
    }
    m_server.sendLine(clientId, "image|" + requestKey + "|" + m_images.value(key));
}

}  // namespace testpeer
