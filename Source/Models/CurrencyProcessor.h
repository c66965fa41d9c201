#pragma once

#include "KeyedList.h"

#include <QString>

#include <functional>

// One currency and the rate that converts an amount of it into the base currency.
class TCurrencyRecord {
public:
    QString Code;
    double Rate = 1;
};

// The currency model: the rate of each currency the session has seen. A currency asked for
// before its rate arrived is added (its rate subscribed through OnSubscribe) and answered
// with the default record, rate 1, so totals stay usable while rates load.
class TCurrencyProcessor {
public:
    // Created on first use.
    static TCurrencyProcessor& GetInstance();
    // Forgets every currency (tests).
    static void ResetInstance();

    // The record of the trimmed code; the default record while the code is still unknown.
    const TCurrencyRecord& GetCurrencys(const QString& code);
    // Adds an unknown code and asks for its rate.
    void AddCashSymbol(const QString& code);
    // A rate has arrived (the rate feed, the database or a test).
    void SetRate(const QString& code, double rate);
    bool IsKnown(const QString& code) const;

    // Asked once for each code added, to subscribe its rate; unset, nothing is asked.
    std::function<void(const QString& code)> OnSubscribe;

private:
    TKeyedList<TCurrencyRecord> m_records;
    TKeyedList<TCurrencyRecord> m_pending;
    TCurrencyRecord m_default;
};
