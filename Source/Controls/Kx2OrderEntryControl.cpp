#include "Kx2OrderEntryControl.h"

TKx2OrderEntryControl& TKx2OrderEntryControl::GetInstance() {
    static TKx2OrderEntryControl instance;
    return instance;
}

void TKx2OrderEntryControl::RequestOrderBook(const QString& account) {
    if (OnOrderBookRequest)
        OnOrderBookRequest(account);
}

void TKx2OrderEntryControl::HandleCloseOnePosition(QObject* sender) {
    if (OnCloseOnePosition)
        OnCloseOnePosition(sender);
}

void TKx2OrderEntryControl::HandleClosePositionByAccount(QObject* sender) {
    if (OnClosePositionByAccount)
        OnClosePositionByAccount(sender);
}

void TKx2OrderEntryControl::ShowAccountStatus() {
    ShowAccountStatusOfAccount(QString());
}

void TKx2OrderEntryControl::ShowAccountStatusOfAccount(const QString& account) {
    if (OnOpenAccountStatus)
        OnOpenAccountStatus(account);
}
