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

private:
    TKx2OrderEntryControl() = default;
};
