#pragma once

#include "ProductMaster.h"

#include <QStringList>

// The product master that answers margin ratios per account, account group and symbol from
// the order database: the "MGRP" account groups, and the margin rows of table "Margin" when
// it has an "Account" column, else of table "AccountMargin". Rows are keyed
// row type "#" account or group "#" symbol, "***" standing for any.
class TMarginRatioMaster : public TProductMaster {
public:
    explicit TMarginRatioMaster(const QString& alias = QStringLiteral("ZUBDATA"));

    // Probes the table, then loads every "MGRP" group and every margin row.
    void LoadAllData();
    // The groups of the accounts (a comma list), then the margin rows of those accounts,
    // their groups and "***", restricted to the symbols and "***" when symbols are given.
    void LoadDataBy(const QString& accounts);
    void LoadDataBy(const QString& accounts, const QString& symbols);
    // The account's own row, then its group's row for the symbol and for any symbol, then
    // the row of any account for the symbol; nullptr when none applies.
    TProductRecord* GetProductbySymbolAcct(const QString& symbol, const QString& account);
    // A table-change broadcast of AccountGroup or AccountMargin; the product-margin-ratio
    // event fires whatever the table.
    void UpdateMarginRatio(const TAttrObject* item);

    // The base's operations are the routines above: a cleared master loads everything
    // again, and the lookups read the margin rows rather than the symbol records. The two
    // loads take account and symbol lists in the base's argument places.
    void AfterClear() override { LoadAllData(); }
    TProductRecord* GetGroupProductRecord(const QString& symbol, const QString& account) override {
        return GetProductbySymbolAcct(symbol, account);
    }
    void OnTableUpdate(const TAttrObject* item) override { UpdateMarginRatio(item); }

    // Sets the table state on its first call: 1 when "Margin" has an "Account" column.
    void TableDetection();
    int TableState() const { return m_tableState; }
    // "a, b" as SQL string literals joined by ",". Kept for callers that show or log a list;
    // the loads bind every value instead.
    static QString GetQuotedString(const QString& commaList);

    int GroupCount() const { return AccountGroups.Count(); }

private:
    void load(const QStringList* accounts, const QStringList* symbols);
    QStringList loadGroups(const QStringList* accounts);
    void loadMargins(const QStringList& owners, const QStringList* symbols);

    QString m_alias;
    int m_tableState = -1;
};
