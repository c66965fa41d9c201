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

    void LoadAllData() override;
    void LoadDataBy(const QString& accounts) override;
    void LoadDataBy(const QString& accounts, const QString& symbols) override;
    // The account's own row, then its group's row for the symbol and for any symbol, then
    // the row of any account for the symbol; nullptr when none applies.
    TProductRecord* GetProductbySymbolAcct(const QString& symbol, const QString& account) override;
    // A table-change broadcast of AccountGroup or AccountMargin; the product-margin-ratio
    // event fires whatever the table.
    void UpdateMarginRatio(const TAttrObject* item) override;

    // Sets the table state on its first call: 1 when "Margin" has an "Account" column.
    void TableDetection();
    int TableState() const { return m_tableState; }
    // "a, b" as SQL string literals joined by ",". Kept for callers that show or log a list;
    // the loads bind every value instead.
    static QString GetQuotedString(const QString& commaList);

    int GroupCount() const { return m_accountGroups.Count(); }
    int MarginRowCount() const { return m_subclassRows.Count(); }

private:
    void load(const QStringList* accounts, const QStringList* symbols);
    QStringList loadGroups(const QStringList* accounts);
    void loadMargins(const QStringList& owners, const QStringList* symbols);

    QString m_alias;
    int m_tableState = -1;
};
