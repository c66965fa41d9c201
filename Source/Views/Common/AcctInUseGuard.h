#pragma once

#include <QList>
#include <QPair>
#include <QString>

// The in-use marks one view holds in the global selection (the account it shows, the
// aggregated master it calculates, the user whose online state it follows). Each mark is
// held at most once, so switching and toggling can never leave a second reference behind,
// and whatever is still held goes with the view.
class TAcctInUseGuard {
public:
    TAcctInUseGuard() = default;
    ~TAcctInUseGuard() { ReleaseAll(); }
    TAcctInUseGuard(const TAcctInUseGuard&) = delete;
    TAcctInUseGuard& operator=(const TAcctInUseGuard&) = delete;

    void Hold(int tag, const QString& value);
    void Release(int tag, const QString& value);
    // Drops every mark of a tag.
    void ReleaseTag(int tag);
    void ReleaseAll();
    bool Holds(int tag, const QString& value) const { return m_held.contains({tag, value}); }

private:
    QList<QPair<int, QString>> m_held;
};
