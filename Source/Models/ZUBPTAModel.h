#pragma once

#include "ChangeNotifier.h"
#include "KeyedList.h"
#include "PTAAllocation.h"
#include "zubTrade.h"

#include <QDateTime>
#include <QString>

#include <functional>

namespace rt {
class TDatabase;
}

#define CID_PTA_DATAREFRESH "CID_PTA_DATAREFRESH"

// A trade of post-trade allocation: a source trade of the block account or an allocated
// trade of a client account.
class TPTATrade : public TzubTrade {
public:
    QDateTime AllocationDate;
    QString AllocationId, TradeId, AllocationOrderId;
    int AllocationStatus = 0;  // 2 allocated, 3 booked, 4 taken back; else open
    QString SelectionMark = QStringLiteral("0");
    QString Source, ReferenceId;
    QDateTime TimeCreated;
    double AveragePrice = 0;
    QString GetStatusText() const;
};

// An allocation master or an allocation order.
class TPTAMasterRecord {
public:
    QDateTime AllocationDate;
    QString AllocationId, Account, Symbol, OrderId;
    int LinkedSID = 0;
    int Status = 0;
    QString SelectionMark = QStringLiteral("0");
    int Side = 0;
    double Quantity = 0, AveragePrice = 0, Percent = 0;
    int TradeCount = 0;
    QDateTime TimeCreated;
};

// One client account's share of an allocation, as the allocation editor builds it: an account
// entry (Percent its ratio, 1.0 for all of it; Quantity what it was split so far) or a split
// row (Quantity the row's part of trade TradeNo).
class TPTAAccountRecord {
public:
    QString Account;
    double Percent = 0, Quantity = 0, AveragePrice = 0;
    double TargetQuantity = 0;
    QString TradeNo;
    double TradePrice = 0;
    int TradeCount = 0;
    QString Symbol;
    int Side = 0;
    QDateTime AllocationDate;
    QString AllocationId, OrderId;
};

// The data behind post-trade allocation (DB-Mode): the executed trades of the block
// account, the allocation tables of "PTA" and the bookings of "BOI". Every write is one
// transaction per database: a step that fails rolls back what the action wrote there and
// the action answers false, so the view can tell the user; the allocation status moves
// only once every other step has succeeded. Actions are guarded by the server's locks.
class TZUBPTAModel : public TChangeNotifier {
public:
    TZUBPTAModel();
    ~TZUBPTAModel() override;

    static TZUBPTAModel* GetInstance();
    static void SetInstance(TZUBPTAModel* model);

    [[nodiscard]] TNotifyHandle RegisterDataRefresh(TObjectRef key, TChangeNotifyEvent callback);
    // Reloads every list and announces CID_PTA_DATAREFRESH.
    void Refresh();

    // Lists a raw trade of an import file among the source trades, unallocated and unticked.
    // It stays listed across reloads until the database holds it (once it is allocated), so a
    // refresh never loses a trade the dealer imported. Null when the number is listed already.
    TPTATrade* AddImportedTrade(const PTAAllocation::RawTrade& raw);

    bool AcquireSyncLock(const QString& target, const QString& allocationId, const QString& action);
    bool ReleaseSyncLock(const QString& target, const QString& allocationId, const QString& action);

    bool SaveSourceTrade(const TPTATrade& trade);
    bool SaveAllocation(const TPTAAccountRecord& record);
    bool SaveAllocTrade(const TPTATrade& trade, const TPTAAccountRecord& record);
    bool Book(const TPTAMasterRecord& master);
    bool Unbook(const TPTAMasterRecord& master);
    bool Unallocate(const TPTAMasterRecord& master);

    // With suffix stripping on, an account id that ends with (and is longer than) the suffix
    // loses it.
    bool StripAccountSuffix = false;
    QString AccountSuffix;
    // The logged-in user (the session's by default).
    std::function<QString()> UserId;

    TKeyedList<TPTATrade> AllocationTrades{true};
    TKeyedList<TPTATrade> SourceTrades{true};
    TKeyedList<TPTAMasterRecord> AllocationMasters{true};
    TKeyedList<TPTAMasterRecord> AllocationOrders{true};

private:
    std::vector<PTAAllocation::RawTrade> m_imported;
    void keepImportedTrades();
    bool lock(const QString& target, const QString& allocationId, const QString& action, int demand,
              const char* failure);
    bool book(const TPTAMasterRecord& master, bool booking);
    bool updateStatus(rt::TDatabase& database, const TPTAMasterRecord& master, int status);
    QString user() const;
    void loadSourceTrades();
    void loadAllocationState();
    void loadMasters();
    void loadAllocationTrades();
};
