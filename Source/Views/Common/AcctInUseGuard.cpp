/*
 * Keeps its own list of tag and value pairs beside the global selection, so repeated calls are not
 * passed on.
 */
#include "AcctInUseGuard.h"

#include "GlobalSelection.h"

void TAcctInUseGuard::Hold(int tag, const QString& value) {
    if (value.isEmpty() || Holds(tag, value))
        return;
    m_held.append({tag, value});
    TGlobalSelection::GetInstance().AddListValue(tag, value);
}

void TAcctInUseGuard::Release(int tag, const QString& value) {
    // A mark not held here is left alone, as another holder may have set it.
    if (!m_held.removeOne({tag, value}))
        return;
    TGlobalSelection::GetInstance().RemoveListValue(tag, value);
}

void TAcctInUseGuard::ReleaseTag(int tag) {
    for (int i = m_held.size() - 1; i >= 0; --i)
        if (m_held[i].first == tag)
            Release(tag, m_held[i].second);
}

void TAcctInUseGuard::ReleaseAll() {
    while (!m_held.isEmpty())
        Release(m_held.last().first, m_held.last().second);
}
