#pragma once

#include "ChangeNotifier.h"
#include "KeyedList.h"

#include <QString>

#include <functional>

class TAttrObject;

#define CID_PRODUCTUPDATE "CID_PRODUCTUPDATE"

// The margin data of one symbol, for all accounts or for one account or account group.
class TProductRecord {
public:
    explicit TProductRecord(bool isGroupRecord = false) : IsGroupRecord(isGroupRecord) {}

    bool Loaded = false;  // already asked for or read
    QString Symbol;
    int ProductType = 0;
    double Margin = 0;  // the margin, or the long margin ratio of the broker variants
    double PendingRatio = 0, ShortRatio = 0;
    bool IsPercent = false;
    QString Group;  // account group or account; "***" for every account
    bool MarginSet = false;
    bool IsGroupRecord;
    double LoanCap = 0;  // pushed by the server; -1 is announced when a cap goes
    // The margin-ratio master's rows: "ACCT" for an account row, "MGRP" for a group row.
    QString RowType;
};

// The account-group entry of an account.
class TAccountGroup {
public:
    QString GroupType, GroupID, Account;
};

// The base of the product (margin) masters: symbol records, per-group records, the account
// groups, a fourth table for the masters that key their rows otherwise, the loan caps the
// server pushes, and the update channel. Each connection mode installs a subclass that
// fills the margins; the base only keeps and looks up.
class TProductMaster {
public:
    TProductMaster();
    virtual ~TProductMaster();
    TProductMaster(const TProductMaster&) = delete;
    TProductMaster& operator=(const TProductMaster&) = delete;

    // The installed master; a base master is made on first use when none was installed.
    static TProductMaster& GetInstance();
    static bool HasInstance();
    // Installs a master the caller keeps alive (nullptr: back to the one made on first use).
    static void SetInstance(TProductMaster* master);
    static void ResetInstance();

    // Frees every entry of the four tables, then AfterClear (where a subclass reloads).
    virtual void ClearAll();
    virtual void AfterClear() {}
    // The symbol's record, made when missing.
    virtual TProductRecord* GetProductRecord(const QString& symbol);
    // The entry of the key; nullptr when the table is empty or lacks it.
    virtual TAccountGroup* GetAccountGroup(const QString& key) const;
    // The record of the group and symbol, made when missing.
    virtual TProductRecord* GetGroupProductRecord(const QString& symbol, const QString& group);
    // A table-change broadcast ("AccountGroup", "AccountMargin"); the base ignores it.
    virtual void OnTableUpdate(const TAttrObject* /*item*/) {}

    // A loan-cap update of a market-data item: group 10 ("***" for the symbol record),
    // symbol 0, cap 3; an empty cap removes the record, announcing it with cap -1 first.
    void OnProductData(const TAttrObject* item);

    // The names the account side gives the same routines.
    void RefreshData() { ClearAll(); }

    using TProductCallback = std::function<void(TProductRecord* record)>;
    void FireProductUpdate(TProductRecord* record);
    [[nodiscard]] TNotifyHandle RegisterProductCallback(TObjectRef owner,
                                                        TProductCallback callback);

    // Called before "CID_PRODUCTUPDATE" by the masters that learn margins from the server.
    TProductCallback OnProductUpdate;

    TKeyedList<TProductRecord> Products;
    TKeyedList<TProductRecord> GroupProducts;
    TKeyedList<TAccountGroup> AccountGroups;
    TKeyedList<TProductRecord> GroupTables;
    TChangeNotifier& Notifier() { return m_notifier; }

    static QString GroupKey(const QString& group, const QString& symbol) {
        return group + u'_' + symbol;
    }

private:
    TChangeNotifier m_notifier;
};
