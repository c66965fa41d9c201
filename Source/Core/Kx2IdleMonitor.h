#pragma once

#include <QObject>

// The time of the user's last keyboard or mouse input, for the auto lock: an event filter on
// the application sees every key, button, wheel and mouse move of every window of the
// program. Times are on the program clock (rt::Clock), so tests move them without waiting.
class TKx2IdleMonitor : public QObject {
public:
    // The program-wide monitor, installed on the application at first use.
    static TKx2IdleMonitor& GetInstance();

    explicit TKx2IdleMonitor(QObject* parent = nullptr);
    ~TKx2IdleMonitor() override;

    // Milliseconds since the last input (since the monitor was made when there was none).
    qint64 IdleMs() const;
    // Counts as input now (also what the filter does for each input event).
    void Touch();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    qint64 m_lastInput = 0;
};
