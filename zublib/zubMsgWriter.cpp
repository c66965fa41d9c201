#include "zubMsgWriter.h"

#include "rtClock.h"
#include "rtCodePage.h"
#include "rtSocket.h"
#include "zubLog.h"
#include "zubLogMask.h"

namespace {

// The most lines a queue may hold for the delay report still to be worth making: beyond
// that the owner already knows the link is overloaded.
constexpr int DelayReportQueueMax = 2000;

QString lineForLog(QByteArray text) {
    while (text.endsWith('\n') || text.endsWith('\r'))
        text.chop(1);
    return rt::ansiToString(zubMaskLine(text));
}

}  // namespace

zubMsgEntry::zubMsgEntry(const QByteArray& text, bool keepNul)
    : msgText(text), queuedAt(rt::Clock::now()) {
    if (!keepNul && msgText.contains('\0'))
        msgText.replace('\0', ' ');
}

zubMsgWriter::zubMsgWriter(rt::TCustomWinSocket* socket) : m_socket(socket) {}

zubMsgWriter::~zubMsgWriter() = default;

QString zubMsgWriter::remote() const {
    return m_socket
               ? QStringLiteral("%1:%2").arg(m_socket->RemoteAddress()).arg(m_socket->RemotePort())
               : QStringLiteral(":0");
}

QByteArray zubMsgWriter::Peek() const {
    for (const auto& entry : m_queue) {
        if (entry)
            return entry->msgText;
    }
    return QByteArray();
}

QByteArray zubMsgWriter::Pop() {
    while (!m_queue.empty()) {
        std::unique_ptr<zubMsgEntry> entry = std::move(m_queue.front());
        m_queue.pop_front();
        if (entry)
            return entry->msgText;
    }
    return QByteArray();
}

void zubMsgWriter::Push(const QByteArray& text) {
    m_queue.push_back(std::make_unique<zubMsgEntry>(text, keepNul));
}

void zubMsgWriter::SendMessage(const QByteArray& text, int limit) {
    Push(text);
    const int count = Count();
    if (limit > 0 && count > limit) {
        zubLogMsg(QStringLiteral("zubMsgWriter buffer %1 over limit %2").arg(count).arg(limit),
                  zubLogInfo);
        zubLogMsg(QStringLiteral("Disconnecting %1").arg(remote()), zubLogInfo);
        // The lines stay queued: a reconnecting client sends them once the link is back.
        try {
            if (m_socket)
                m_socket->Close();
        } catch (...) {
        }
        return;
    }
    if (count % 100 == 0)
        zubLogMsg(QStringLiteral("%1 %2 messages").arg(remote()).arg(count), zubLogInfo);
    // Push on the first line and on every tenth: the lines in between go with the next
    // write event, so a burst does not call the socket once per line.
    if ((count == 1 || count % 10 == 0) && m_socket && m_socket->Connected())
        DoPushMessage();
}

void zubMsgWriter::PushMessage() {
    DoPushMessage();
}

void zubMsgWriter::DoPushMessage() {
    if (!m_socket || !m_socket->Connected() || m_queue.empty())
        return;

    if (delayThreshold > 0 && OnMessageDelay && Count() < DelayReportQueueMax) {
        const zubMsgEntry* oldest = m_queue.front().get();
        if (oldest && oldest->queuedAt.msecsTo(rt::Clock::now()) > delayThreshold)
            OnMessageDelay(m_socket, this);
    }

    while (!m_queue.empty() && !closed) {
        zubMsgEntry* entry = m_queue.front().get();
        if (!entry) {
            m_queue.pop_front();
            continue;
        }
        int sent;
        try {
            sent = m_socket->SendText(entry->msgText);
        } catch (const std::exception& e) {
            dumpTrace(e, entry->msgText);
            zubLogMsg(QString::fromUtf8(e.what()), zubLogError);
            zubLogMsg(QStringLiteral("Cannot send message: ") + lineForLog(entry->msgText),
                      zubLogError);
            return;
        }
        // Would block: the write event continues.
        if (sent < 0)
            return;
        if (sent < entry->msgText.size()) {
            entry->msgText.remove(0, sent);
            zubLogMsg(QStringLiteral("%1 %2 messages after send").arg(remote()).arg(Count()),
                      zubLogInfo);
            return;
        }
        m_queue.pop_front();
    }
}

void zubThreadSafeMsgWriter::SendMessage(const QByteArray& text, int limit) {
    std::lock_guard guard(m_lock);
    zubMsgWriter::SendMessage(text, limit);
}

void zubThreadSafeMsgWriter::PushMessage() {
    std::lock_guard guard(m_lock);
    zubMsgWriter::PushMessage();
}
