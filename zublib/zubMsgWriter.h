#pragma once

#include <QByteArray>
#include <QDateTime>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace rt {
class TCustomWinSocket;
}

class QObject;

// One queued line, as it will go on the wire (the callers have appended CR LF).
class zubMsgEntry {
public:
    // Unless keepNul is set, every NUL byte becomes a blank.
    zubMsgEntry(const QByteArray& text, bool keepNul);

    QByteArray msgText;
    QDateTime queuedAt;
};

class zubMsgWriter;

// Sender is the connection's socket; Queue the writer whose oldest line waits too long.
using TMessageDelayEvent = std::function<void(QObject* Sender, zubMsgWriter* Queue)>;

// Queues the outgoing lines of one connection first in, first out and pushes them into the
// non-blocking socket as far as it takes them. A partly sent line keeps its rest at the head
// for the next write event. An overloaded connection is closed, and a queue whose oldest
// line waits too long is reported.
class zubMsgWriter {
public:
    explicit zubMsgWriter(rt::TCustomWinSocket* socket);
    virtual ~zubMsgWriter();
    zubMsgWriter(const zubMsgWriter&) = delete;
    zubMsgWriter& operator=(const zubMsgWriter&) = delete;

    // Queues one line and pushes on the first queued line and on every tenth. A limit
    // above 0 closes the connection once the queue holds more lines than that.
    virtual void SendMessage(const QByteArray& text, int limit);
    // The write-event handler of the connection.
    virtual void PushMessage();

    int Count() const { return int(m_queue.size()); }
    QByteArray Peek() const;
    QByteArray Pop();
    // Queues without pushing.
    void Push(const QByteArray& text);

    rt::TCustomWinSocket* socket() const { return m_socket; }

    // Milliseconds the oldest line may wait before OnMessageDelay; 0 switches it off.
    int delayThreshold = 5000;
    TMessageDelayEvent OnMessageDelay;
    // When set, nothing more is pushed.
    bool closed = false;
    // Passed to every new entry: keep NUL bytes instead of blanking them.
    bool keepNul = false;

protected:
    void DoPushMessage();

private:
    QString remote() const;

    rt::TCustomWinSocket* m_socket;
    std::deque<std::unique_ptr<zubMsgEntry>> m_queue;
};

// A writer whose sending and pushing may be called from more than one thread.
class zubThreadSafeMsgWriter : public zubMsgWriter {
public:
    using zubMsgWriter::zubMsgWriter;

    void SendMessage(const QByteArray& text, int limit) override;
    void PushMessage() override;

private:
    // Recursive: a send may close the socket, whose disconnect handling may send again.
    std::recursive_mutex m_lock;
};
