#pragma once

#include "ChangeNotifier.h"

#include <QString>

#include <functional>

// Joins one trade summary view to the trade feed model: it knows the brokers and the left-out
// accounts of the logged-in user's feed, asks the model to load them and hands the model's
// announcements to the view.
class TCTFControl {
public:
    TCTFControl();

    void RequestData();
    void RefreshCTFData(TObjectRef event, TObjectRef key);

    QString BrokerList;
    QString AccountList;
    std::function<void(TObjectRef event, TObjectRef key)> OnData;
    std::function<void(const QString& brokers, const QString& accounts)> OnLoad;
};
