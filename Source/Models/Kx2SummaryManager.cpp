/*
 * Keeps one record per exchange summary and turns a missed deadline into a heartbeat message.
 * UpdateSummary feeds the records from server items and starts the one-second timer at the first
 * readable countdown. OnTimer then counts the records down and dispatches a made-up item for one
 * that ran out. Both paths meet in NextStatus: the timer writes "Timeout" there, the next update
 * overwrites it, and StateOf reads it.
 */
#include "Kx2SummaryManager.h"

#include "Kx2EventMgr.h"
#include "rtClock.h"
#include "rtSysUtils.h"
#include "subItem.h"
#include "zubLog.h"

#include <exception>

namespace {
std::unique_ptr<TKx2SummaryManager> g_summaryManager;
}

TKx2SummaryManager::TKx2SummaryManager()
    : m_items(true), m_timer(std::make_unique<rt::ClockTimer>()) {
    m_timer->setInterval(1000);
    m_timer->OnTimer = [this] { OnTimer(); };
}

TKx2SummaryManager::~TKx2SummaryManager() {
    // The timer's callback holds a bare this, so ticking ends before the members go.
    m_timer->stop();
}

TKx2SummaryManager& TKx2SummaryManager::GetInstance() {
    if (!g_summaryManager)
        g_summaryManager = std::make_unique<TKx2SummaryManager>();
    return *g_summaryManager;
}

void TKx2SummaryManager::ResetInstance() {
    g_summaryManager.reset();
}

bool TKx2SummaryManager::TimerEnabled() const {
    return m_timer->isActive();
}

TSummaryItem* TKx2SummaryManager::GetSummaryItem(const QString& key) const {
    return key.isEmpty() ? nullptr : m_items.Get(key);
}

// Given "5:Status:Open,Closed:x", the code cuts "5:", then the name up to its colon, then whatever
// follows the next colon, leaving "Open,Closed". A description with no colon after the name gives
// an empty text.
QString TKx2SummaryManager::sequenceTextOf(const TsubItem& item) {
    if (item.state != 1)
        return {};
    // Attributes 200 upward describe one attribute each as "id:name:values[:more]"; the
    // description of attribute 5 lists the statuses in their order.
    for (int id = 200;; ++id) {
        const QString description = item.getValue(id);
        // The first empty attribute ends the search, so a description placed after a gap is not
        // found.
        if (description.isEmpty())
            return {};
        if (!description.startsWith(QLatin1String("5:")))
            continue;
        QString text = description.mid(2);
        const int name = int(text.indexOf(u':'));
        text = name >= 0 ? text.mid(name + 1) : QString();
        const int more = int(text.indexOf(u':'));
        return more >= 0 ? text.left(more) : text;
    }
}

QString TKx2SummaryManager::StateOf(const QString& key) const {
    const TSummaryItem* summary = GetSummaryItem(key);
    if (!summary)
        return QString();
    // Status itself survives a time-out; only the answer given to readers changes.
    return summary->NextStatus == QLatin1String("Timeout") ? summary->NextStatus : summary->Status;
}

bool TKx2SummaryManager::IsAlarmState(const QString& state) {
    const QString lower = state.toLower();
    // Parts of words are matched, so "Disconnected" and "CLOSED" both count, as does the "Timeout"
    // that StateOf returns.
    for (const char* word : {"disconnect", "close", "logoff", "timeout"})
        if (lower.contains(QLatin1String(word)))
            return true;
    return false;
}

void TKx2SummaryManager::UpdateSummary(const TsubItem* item) {
    if (!item || item->state != 1)
        return;
    try {
        QString key = item->key;
        // Only the first underscore splits: "SUMMARY_A_B" is filed under "A_B", and a key without
        // one is used whole.
        const int underscore = int(key.indexOf(u'_'));
        if (underscore >= 0)
            key = key.mid(underscore + 1);
        if (key.isEmpty())
            return;
        const QString status = item->getValue(5);
        TSummaryItem* summary = m_items.Get(key);
        if (!summary) {
            auto fresh = std::make_unique<TSummaryItem>();
            fresh->Key = key;
            summary = m_items.Add(key, std::move(fresh));
        }
        int countdown = 0;
        // An update whose countdown does not read as a number leaves the earlier countdown
        // running.
        if (rt::TryStrToInt(item->getValue(4), countdown)) {
            summary->Countdown = countdown;
            summary->HasCountdown = true;
            if (!TimerEnabled())
                m_timer->start();
        }
        // The status list is read once: a later description does not change it.
        if (summary->StatusSequenceText.isEmpty()) {
            summary->StatusSequenceText = sequenceTextOf(*item);
            if (!summary->StatusSequenceText.isEmpty()) {
                // "Open,Closed," splits into three parts, the last one empty, and that one is
                // dropped.
                QStringList parts = summary->StatusSequenceText.split(u',');
                if (!parts.isEmpty() && parts.last().trimmed().isEmpty())
                    parts.removeLast();
                for (const QString& part : parts)
                    summary->StatusSequence << part.trimmed();
            }
        }
        // With the list "Open,Closed", status "Open" gives "Closed", while "Closed" or an unlisted
        // status gives "--". This also clears an earlier "Timeout".
        QString next = QStringLiteral("--");
        const int at = int(summary->StatusSequence.indexOf(status));
        if (at >= 0 && at + 1 < summary->StatusSequence.size() &&
            !summary->StatusSequence.at(at + 1).isEmpty())
            next = summary->StatusSequence.at(at + 1);
        summary->Status = status;
        summary->NextStatus = next;
    } catch (const std::exception& error) {
        zubLogMsg(
            QStringLiteral("Error found in UpdateSummary: ") + QString::fromLocal8Bit(error.what()),
            zubLogError);
    }
}

void TKx2SummaryManager::OnTimer() {
    for (int i = 0; i < m_items.Count(); ++i) {
        // A countdown of 2 becomes 1 on the first tick and is skipped; the second tick brings it
        // to 0 and falls through to the time-out.
        TSummaryItem* summary = m_items.At(i);
        // Stepped only while above zero: a countdown the server sent below zero is over, and
        // stepping it would run past the smallest whole number.
        if (!summary->HasCountdown || (summary->Countdown > 0 && --summary->Countdown > 0))
            continue;
        summary->Countdown = 0;
        // The mark left by the first time-out keeps later ticks from dispatching again.
        if (summary->NextStatus == QLatin1String("Timeout"))
            continue;
        // Set before the dispatch, so a listener that calls StateOf while handling it already
        // reads "Timeout".
        summary->NextStatus = QStringLiteral("Timeout");
        TsubItem timeout;
        timeout.state = 1;
        timeout.key = QStringLiteral("SUMMARY_") + summary->Key;
        if (TKx2EventMgr* hub = TKx2EventMgr::GetInstance())
            hub->DispatchHeartbeatUpdate(&timeout);
    }
}
