/*
 * Answers group questions for the single group given at construction, while acting as an order
 * list that stays empty: the count is 0, lookups return null, and the subscribe, load and event
 * methods do nothing.
 */
#pragma once

// A request list that knows one user group: its members and whether it lists the user.

#include "ReqOrderBaseList.h"

#include <QString>

namespace kx2test {

class GroupRequests : public TZUBReqOrderBaseList {
public:
    GroupRequests(const QString& group, const QString& members, bool listsUser = false)
        : m_group(group), m_members(members), m_listsUser(listsUser) {}
    void SubscribeRequests() override {}
    void NotifyNewRequest(TzubOrder*) override {}
    int GetCount() const override { return 0; }
    TzubOrder* GetRequestAt(int) const override { return nullptr; }
    TzubOrder* FindRequest(const QString&) const override { return nullptr; }
    void LoadRequests() override {}
    void Resubscribe() override {}
    void OnOrderEvent(TzubOrder*) override {}
    void LoadTraders() override {}
    // The match is exact and case-sensitive; any other group gets a null string.
    QString GetGroupMembers(const QString& group) override { return group == m_group ? m_members : QString(); }
    // Depends on the flag alone, so m_members is not searched and the two answers can disagree.
    bool IsUserInGroup(const QString& group) const override { return m_listsUser && group == m_group; }
    void OnRequestAlert(TzubOrder*) override {}

private:
    QString m_group, m_members;
    bool m_listsUser;
};

}  // namespace kx2test
