#pragma once

#include "OrderBookFlyTreeView.h"

class TOrderBookContainer;

// An order book view bound to one account, the one selected anywhere in the program: it
// shows that account's orders alone and loads them anew when the account changes. Its
// multi filter cannot change the account.
class TOrderBookFlyTreeView4SA : public TOrderBookFlyTreeView {
    Q_OBJECT
public:
    explicit TOrderBookFlyTreeView4SA(QWidget* owner = nullptr, const QStringList& groupBy = {});

    // A new account sets the filter "RAccount=<account>" and loads the view from the order
    // list with that account's orders; the same account again does nothing.
    void SetAccount(QObject* sender, const QString& account);
    QString Account() const { return FAccount; }
    // Loads the list's orders of the account (nullptr: the program's list).
    void LoadAccountOrders(TZUBOrderBaseList* list, const QString& account);
    int LoadCount() const { return m_loads; }

private:
    QString FAccount;
    int m_loads = 0;
};

// The container's current view takes the account when it is bound to one.
void SetSelectedAccount(TOrderBookContainer* container, const QString& account);
// The container's current view follows each account selected (global selection tag 10)
// for as long as the handle lives.
[[nodiscard]] TNotifyHandle FollowSelectedAccount(TOrderBookContainer* container, TObjectRef key);
