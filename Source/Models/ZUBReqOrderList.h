#pragma once

#include "ReqOrderBaseList.h"

#include <QSet>
#include <QString>

#include <functional>

class TsubItem;

// The dealing desk's request list: requests of the session user and its members from the
// REQ_<user> items of the order feed and, at start, from the local order store's request
// table. It sounds new requests, answers the session's own forwarded requests, and answers
// group and trader questions for the order books.
class TZUBReqOrderList : public TZUBReqOrderBaseList {
public:
    TZUBReqOrderList();
    ~TZUBReqOrderList() override;

    void SubscribeRequests() override;
    void NotifyNewRequest(TzubOrder* order) override;
    int GetCount() const override { return Requests.Count(); }
    TzubOrder* GetRequestAt(int index) const override;
    TzubOrder* FindRequest(const QString& requestId) const override;
    void LoadRequests() override;
    void Resubscribe() override { SubscribeRequests(); }
    void OnOrderEvent(TzubOrder* order) override;
    void LoadTraders() override;
    QString GetGroupMembers(const QString& groupName) override;
    bool IsUserInGroup(const QString& groupName) const override;
    void OnRequestAlert(TzubOrder* order) override;
    // Stores a new request or merges it into the stored one; returns the stored order.
    TzubOrder* AddRequest(std::unique_ptr<TzubOrder> order);

    void OnRequestData(void* sender);
    // The session user and its members, whose requests the list follows.
    void SetMemberUsers(const QString& user, const QStringList& members);

    // Answers a request: 27 approved, 29 unchanged (bound to the order action service).
    std::function<void(TzubOrder* order, int code)> UpdateRequest;
    // Whether the session forwards its own requests (the "ReceiveOrdReq" switch in DB-Mode).
    bool RequestSwitch = true;
    // The sound player; tests set it, the program the main window's.
    std::function<void(const QString& file)> PlaySound;

    static bool IsBracketed(const QString& name) {
        return name.size() >= 2 && name.startsWith(u'[') && name.endsWith(u']');
    }

private:
    bool isOwnForwardedRequest(const TzubOrder& order) const;
    void forward(TzubOrder& order);
    QString loggedInUser() const;

    bool m_loading = false;
    QHash<QString, QString> m_groupCache;  // group -> comma list of members
    QList<TsubItem*> m_items;
};

// Instant approval: the alerter stamps an approval id into an order it shows; when the
// order list reports the order with that id, the approve action runs on it.
class TInstanceApprovalControl {
public:
    TInstanceApprovalControl() = default;

    // False for nullptr or an order that already has a user reference (74).
    bool MarkOrder(TzubOrder* order);
    void OnOrderEvent(void* sender, TzubOrder* order);
    // "IA:" user ":" a counter that starts at the current date-time number and grows by 1,
    // then a random suffix, so ids never repeat and cannot be guessed.
    QString NewApprovalId(const QString& user);
    bool IsPending(const QString& id) const { return m_pending.contains(id); }
    int PendingCount() const { return int(m_pending.size()); }

    // (sender, order, action code): 10 approves; bound to the order action service.
    std::function<void(void* sender, TzubOrder* order, int action)> OnAction;
    double Counter() const { return m_counter; }

private:
    struct Pending {
        QString OrderKey;  // the order number marked; empty while the order has none
    };
    QHash<QString, Pending> m_pending;
    double m_counter = 0;
};
