#pragma once

#include "ChangeNotifier.h"
#include "KeyedList.h"

#include <QString>

class TAttrObject;

// One product-master row: a margin ratio for a symbol, per account or account group.
class TProductRecord {
public:
    explicit TProductRecord(bool group = false) : IsGroup(group) {}
    bool IsGroup;
    QString Symbol;
    QString Account;  // account, group id or "***"
    QString RowType;  // "ACCT" or "MGRP"
    int ProductType = 0;
    double MarginValue = 0;
    bool IsPercent = false;
    bool Loaded = false, DataLoaded = false;
};

// The account-group entry of an account.
class TAccountGroup {
public:
    QString GroupType, GroupID, Account;
};

// The base of the product (margin-ratio) masters: records by symbol, group records, the
// account groups by account and a fourth list for the masters that key their rows
// otherwise. The program installs one master with SetInstance.
class TProductMaster {
public:
    TProductMaster();
    virtual ~TProductMaster();

    static TProductMaster* GetInstance();
    static void SetInstance(TProductMaster* master);

    // Frees every record, then loads again.
    virtual void RefreshData();
    virtual void LoadAllData() {}
    virtual void LoadDataBy(const QString& /*accounts*/) {}
    virtual void LoadDataBy(const QString& /*accounts*/, const QString& /*symbols*/) {}
    virtual TProductRecord* GetProductBySymbol(const QString& symbol) const;
    // The account's group entry; nullptr when absent.
    virtual TAccountGroup* AccountGroupOf(const QString& account) const;
    virtual TProductRecord* GetProductbySymbolAcct(const QString& symbol, const QString& account);
    // A table-change broadcast; the base ignores it.
    virtual void UpdateMarginRatio(const TAttrObject* /*item*/) {}
    virtual void ProductLoanCapUpdate(const TAttrObject* /*item*/) {}

    TChangeNotifier& Notifier() { return m_notifier; }

protected:
    TKeyedList<TProductRecord> m_products;
    TKeyedList<TProductRecord> m_groupProducts;
    TKeyedList<TAccountGroup> m_accountGroups;
    TKeyedList<TProductRecord> m_subclassRows;

private:
    TChangeNotifier m_notifier;
};
