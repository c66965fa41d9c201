#pragma once

#include "KeyedList.h"

#include <QString>
#include <QStringList>

#include <memory>

class TsubItem;
namespace rt {
class ClockTimer;
}

// The latest status of one exchange summary: its status, the status expected after it, the
// exchange's list of statuses and the seconds left until the next one.
class TSummaryItem {
public:
    QString Key;
    QString Status;
    QString NextStatus = QStringLiteral("--");  // "Timeout" once the countdown ran out
    QString StatusSequenceText;
    int Countdown = 0;
    // Whether any update gave a countdown: a summary that never sent one has no deadline
    // to miss and never times out.
    bool HasCountdown = false;
    QStringList StatusSequence;
};

// Follows the SUMMARY_<exchange> items of the order server: keeps each exchange's status,
// works out the next one from the status list the item describes, counts the seconds down
// and, when the countdown ends without a new update, tells the heartbeat monitor once with
// a live SUMMARY_ item whose next status is "Timeout".
class TKx2SummaryManager {
public:
    TKx2SummaryManager();
    ~TKx2SummaryManager();
    TKx2SummaryManager(const TKx2SummaryManager&) = delete;
    TKx2SummaryManager& operator=(const TKx2SummaryManager&) = delete;

    static TKx2SummaryManager& GetInstance();
    static void ResetInstance();

    // One update of a SUMMARY_ item; anything but a live item is ignored.
    void UpdateSummary(const TsubItem* item);
    // nullptr for an empty or unknown key; keys compare without letter case.
    TSummaryItem* GetSummaryItem(const QString& key) const;
    // The state of a summary as every reader shows it (the heartbeat monitor and the status
    // bar alike): its status, or "Timeout" once its countdown ran out; empty when unknown.
    QString StateOf(const QString& key) const;
    // Whether a state tells of a broken link: a disconnection, a closed link, a log-off or a
    // time-out.
    static bool IsAlarmState(const QString& state);
    int Count() const { return m_items.Count(); }
    bool TimerEnabled() const;

    // One countdown step; the timer calls it every second.
    void OnTimer();

private:
    static QString sequenceTextOf(const TsubItem& item);

    TKeyedList<TSummaryItem> m_items;
    std::unique_ptr<rt::ClockTimer> m_timer;
};
