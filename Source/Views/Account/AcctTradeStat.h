#pragma once

#include <QString>

#include <functional>
#include <map>
#include <memory>

class TOrderStatData;
class TZUBOrderBaseList;
class TzubOrder;

// The filled orders of one account gathered by channel, symbol and side: the rows of the
// account status's trade statistics with their totals. A full rebuild walks the order list;
// after it every order update changes only its own row, by the difference to the order as it
// was last counted (its snapshot), so a fill costs one row and the totals.
class TAcctTradeStat {
public:
    TAcctTradeStat();
    ~TAcctTradeStat();
    TAcctTradeStat(const TAcctTradeStat&) = delete;
    TAcctTradeStat& operator=(const TAcctTradeStat&) = delete;

    // What an update did to the rows: the key of the row it touched (empty: none), and
    // whether that row is new or gone.
    struct Change {
        QString key;
        bool added = false;
        bool removed = false;
    };

    void SetOrderList(TZUBOrderBaseList* orders) { m_orders = orders; }
    // Drops every row and every snapshot: orders counted later count whole.
    void Clear();
    void Rebuild(const QString& account);
    Change Update(const TzubOrder& order);

    // "channel:symbol:B" (side 0) or ":S" (side 1); empty for any other side.
    QString KeyOf(const TzubOrder& order) const;
    // Whether an order counts for the account (on an update, or for a full rebuild).
    bool CountsOrder(const TzubOrder& order, bool update) const;

    const std::map<QString, std::unique_ptr<TOrderStatData>>& Rows() const { return m_rows; }
    int IndexOf(const QString& key) const;
    TOrderStatData* Row(const QString& key) const;
    const QString& Account() const { return m_account; }

    struct Totals {
        double tradeValue = 0, commission = 0, transCost = 0, debit = 0, credit = 0, net = 0;
        // False while a row's contract size is not known: the value sums lack that row.
        bool valued = true;
        // False while a row's charges are not known: the charge and net sums lack that row.
        bool charged = true;
    };
    Totals Sum() const;

    // Told when a row's fees change on their own (rate or static data).
    std::function<void(const QString& key)> OnRowChanged;

private:
    QString channelOf(const TzubOrder& order) const;
    TOrderStatData* rowFor(const QString& key, const TzubOrder& order);
    void remove(const QString& key);

    TZUBOrderBaseList* m_orders = nullptr;
    QString m_account;
    std::map<QString, std::unique_ptr<TOrderStatData>> m_rows;
    std::map<QString, std::unique_ptr<TzubOrder>> m_snapshots;
};
