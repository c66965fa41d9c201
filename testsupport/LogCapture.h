#pragma once

#include "zubLog.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <mutex>

namespace kx2test {

// Collects every zubLogMsg call while it lives, so a test can assert on log texts without
// opening a log file. Captures nest: the previous hook is put back on destruction.
class LogCapture {
public:
    struct Entry {
        QString text;
        zubLogLevel level;
    };

    LogCapture() {
        m_previous = zubLogSetHook([this](const QString& text, zubLogLevel level) {
            {
                std::lock_guard guard(m_lock);
                m_entries.append({text, level});
            }
            if (m_previous)
                m_previous(text, level);
        });
    }
    ~LogCapture() { zubLogSetHook(m_previous); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    QList<Entry> entries() const {
        std::lock_guard guard(m_lock);
        return m_entries;
    }
    // The texts, optionally of one level only.
    QStringList texts() const {
        QStringList result;
        for (const Entry& e : entries())
            result << e.text;
        return result;
    }
    QStringList texts(zubLogLevel level) const {
        QStringList result;
        for (const Entry& e : entries()) {
            if (e.level == level)
                result << e.text;
        }
        return result;
    }
    // Whether some message (of the level, when given) contains the fragment.
    bool contains(const QString& fragment) const { return count(fragment) > 0; }
    bool contains(const QString& fragment, zubLogLevel level) const {
        for (const QString& t : texts(level)) {
            if (t.contains(fragment))
                return true;
        }
        return false;
    }
    int count(const QString& fragment) const {
        int n = 0;
        for (const Entry& e : entries())
            n += e.text.contains(fragment) ? 1 : 0;
        return n;
    }
    void clear() {
        std::lock_guard guard(m_lock);
        m_entries.clear();
    }

private:
    mutable std::mutex m_lock;
    QList<Entry> m_entries;
    zubLogHook m_previous;
};

}  // namespace kx2test
