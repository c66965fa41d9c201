#pragma once

#include "AttrObject.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>

// Splits a trade line ("time qty price") the way quote frames show it. width carries the
// time width of the previous line of the same refresh (start with 0); a line with a ":" sets
// it to 9 ("hh:mm:ss") or 6 ("hh:mm").
void SplitTradeLine(const QString& line, int& width, QString& time, QString& qty, QString& price);

// The five lines of a code to show, oldest first.
struct TTradeRecord {
    QString code;
    QStringList lines;
};

struct TPriceObj {
    bool valid = false;
    double price = 0;
};

class TTradeInfoManager;

// One code in use: listens to its item and derives the buy/sell marks of new trades.
class TSymbolRecord {
public:
    explicit TSymbolRecord(const QString& code);
    ~TSymbolRecord();
    TSymbolRecord(const TSymbolRecord&) = delete;
    TSymbolRecord& operator=(const TSymbolRecord&) = delete;

    void processUpdate();

    QString code;
    TAttrObject* item = nullptr;
    TPriceObj prevBid;
    TPriceObj prevAsk;
    int useCount = 1;
    std::unique_ptr<TTradeRecord> prevSnapshot;
    TTradeRecord display;
    bool initialised = true;

private:
    void announce();
};

// Marks each new trade of an instrument "A" (at or above the ask) or "B" (at or below the
// bid) and keeps the five latest lines per code; every change of a code's lines is fired
// through the program-wide custom notifier with the TTradeRecord as data.
class TTradeInfoManager {
public:
    TTradeInfoManager() = default;
    ~TTradeInfoManager();

    static TTradeInfoManager* GetInstance();
    // Replaces the program-wide instance; the previous one is not freed.
    static void setInstance(TTradeInfoManager* manager);

    void AddSymbol(const QString& code);
    void DeleteSymbol(const QString& code);
    // The entry under exactly this code (no conversion), or nullptr.
    TSymbolRecord* GetTradeRecords(const QString& code) const;
    void HandleSymbolChanged(const QString& oldsymbol, const QString& newsymbol);

private:
    QHash<QString, TSymbolRecord*> m_records;
};
