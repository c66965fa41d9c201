#pragma once

#include "ProductMaster.h"

#include <QString>

// DB-Mode: the margin of a symbol from table "margin", of a symbol for an account from
// "accountMargin" (or from "margin" itself when it has an account column), read on the first
// lookup and kept until ClearAll.
class TdbProductMaster : public TProductMaster {
public:
    TdbProductMaster() = default;

    QString DatabaseAlias = QStringLiteral("zubdata");
    // Probes the tables once and sets the statements; call after setting the alias.
    void PrepareQueries();

    TProductRecord* GetProductRecord(const QString& symbol) override;
    // The account's own row, else the "***" row of the same table, else the symbol's record.
    TProductRecord* GetGroupProductRecord(const QString& symbol, const QString& account) override;

    int AccountColumnState() const { return m_accountColumn; }

private:
    void DetectAccountMarginGroupType();
    void DetectMarginAccountColumn();
    bool probe(const QString& table, const QString& column);
    void LoadSymbolMargin(TProductRecord& record);
    void LoadAccountMargin(TProductRecord& record, const QString& account);

    QString m_symbolSql, m_accountSql;
    int m_accountColumn = -1;
};
