#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>

class TAttrObject;
namespace rt {
class TQuery;
}

// One row of a custom table of the broker's database.
class TZUBCustomTableItem {
public:
    virtual ~TZUBCustomTableItem() = default;
    virtual QString GetKey() const = 0;
};

// One zub_CustomAccountBalance row: twenty figures of an account in one currency.
class TZUBCustomAccountBalanceItem : public TZUBCustomTableItem {
public:
    static constexpr int kLimitCount = 20;
    QString AccountID;
    QString Currency;
    std::array<double, kLimitCount> Limits{};

    // Limit01 .. Limit20 by their column number.
    double Limit(int number) const { return Limits.at(number - 1); }
    double Limit05() const { return Limit(5); }
    QString GetKey() const override { return AccountID + u'_' + Currency; }
};

// A table kept in memory, its rows keyed without regard to case.
class TZUBCustomTable {
public:
    TZUBCustomTable();
    virtual ~TZUBCustomTable();
    TZUBCustomTable(const TZUBCustomTable&) = delete;
    TZUBCustomTable& operator=(const TZUBCustomTable&) = delete;

    virtual TZUBCustomTableItem* GetItem(const QString& key) const;
    virtual void Load() = 0;
    virtual TZUBCustomTableItem* UpdateFromAttributes(const TAttrObject* message) = 0;

    int Count() const { return int(m_items.size()); }

    QString TableName;
    QString SelectText;
    // The values bound to the select text, in order.
    QStringList SelectParams;
    bool Loaded = false;

protected:
    TZUBCustomTableItem* add(std::unique_ptr<TZUBCustomTableItem> item);
    std::unique_ptr<rt::TQuery> m_query;

private:
    QHash<QString, std::shared_ptr<TZUBCustomTableItem>> m_items;
};

class TZUBCustomAccountBalance : public TZUBCustomTable {
public:
    // The rows of the accounts of these users (the logged-in user and his member users).
    explicit TZUBCustomAccountBalance(const QStringList& userIds);

    TZUBCustomAccountBalanceItem* GetItem(const QString& key) const override;
    TZUBCustomAccountBalanceItem* GetItem(const QString& accountId, const QString& currency) const {
        return GetItem(accountId + u'_' + currency);
    }
    void Load() override;
    TZUBCustomAccountBalanceItem* UpdateFromAttributes(const TAttrObject* message) override;

private:
    TZUBCustomAccountBalanceItem* findOrAdd(const QString& accountId, const QString& currency);
};

// The process-wide holder of the custom tables.
class TZUBCustomTableMgr {
public:
    static TZUBCustomTableMgr& GetInstance();
    // Tests start from a fresh manager (its user list is taken again).
    static void ResetInstance();

    std::unique_ptr<TZUBCustomAccountBalance> AccountBalance;

private:
    TZUBCustomTableMgr();
};
