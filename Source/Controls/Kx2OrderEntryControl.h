#pragma once

#include <QString>

#include <functional>

class QObject;

// The order dialog controller, as far as the main window talks to it: the tickets' request
// to show the orders of an account (bound by the main window) and the close-position
// shortcuts. The order dialogs bind the close-position handlers when they are built.
class TKx2OrderEntryControl {
public:
    static TKx2OrderEntryControl& GetInstance();

    std::function<void(const QString& account)> OnOrderBookRequest;
    std::function<void(QObject* sender)> OnCloseOnePosition;
    std::function<void(QObject* sender)> OnClosePositionByAccount;

    void RequestOrderBook(const QString& account);
    void HandleCloseOnePosition(QObject* sender);
    void HandleClosePositionByAccount(QObject* sender);

    // The account status window lives with the account views, above this floor; its unit
    // binds OnOpenAccountStatus. An empty account opens the window of the selected account
    // (the desktop's "Account Status" item), a named one that account (the tickets' button).
    std::function<void(const QString& account)> OnOpenAccountStatus;
    void ShowAccountStatus();
    void ShowAccountStatusOfAccount(const QString& account);

private:
    TKx2OrderEntryControl() = default;
};
