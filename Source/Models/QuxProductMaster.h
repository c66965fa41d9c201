#pragma once

#include "ProductMaster.h"

#include <QString>

#include <memory>

class TAttrObject;
class orderITS;

class TACCGroup {
public:
    QString Name;
};

class TProductGroup {
public:
    QString Name, Exchange;
};

// The margin-parameter tables of the broker variant: rows of priorities 1 (most specific)
// to 7 keyed by account, account group, product and product group, the account and product
// groups, and the loan caps. A lookup takes the first priority that matches and answers a
// record of its own for that account and symbol, with the loan cap of that pair.
class TQuxTables {
public:
    TQuxTables() : AccountGroups(false), ProductGroups(false), Priorities(false) {}

    TKeyedList<TACCGroup> AccountGroups;                // account code -> group
    TKeyedList<TProductGroup> ProductGroups;            // product code (symbol) -> group
    TKeyedList<TKeyedList<TProductRecord>> Priorities;  // priority text -> key -> record

    // Stores a parameter row unless its key is taken (the first row wins).
    void AddParameter(const QString& priority, const QString& accountCode,
                      const QString& accountGroup, const QString& productCode,
                      const QString& productGroup, std::unique_ptr<TProductRecord> record);
    // The first matching parameter row, priorities "1" to "7"; nullptr when none.
    const TProductRecord* Match(const QString& symbol, const QString& account) const;
    static QString KeyOf(int priority, const QString& accountCode, const QString& accountGroup,
                         const QString& productCode, const QString& productGroup);
    int ParameterCount() const;
    void Clear();
};

// DB-Mode variant master: reads every table from "zubdata" when made and on ClearAll.
class TQuxProductMaster : public TProductMaster {
public:
    explicit TQuxProductMaster(const QString& alias = QStringLiteral("zubdata"));

    void ClearAll() override;
    TProductRecord* GetGroupProductRecord(const QString& symbol, const QString& account) override;
    // Margin ratio mode 4: the account's own ratios of the symbol from sp_QueryMargPara.
    virtual void LoadOriginalMargin(const QString& account, const QString& symbol);
    void LoadTables();

    int MarginRatioMode = 0;
    TQuxTables Tables;
    TKeyedList<TProductRecord> Fallbacks;  // "Original" tab account tab symbol

private:
    void LoadAccountLoanCaps();
    void LoadSymbolLoanCaps();
    QString m_alias;
    TKeyedList<TProductRecord> m_answers;
};

// AE-Mode variant master: the four order-server table queries, sent when made and on
// ClearAll; lookups find what has arrived so far.
class TAEQuxProductMaster : public TProductMaster {
public:
    explicit TAEQuxProductMaster(orderITS* server = nullptr);
    ~TAEQuxProductMaster() override;

    void ClearAll() override;
    void AfterClear() override;
    TProductRecord* GetGroupProductRecord(const QString& symbol, const QString& account) override;

    void OnAcGrpFileRow(TAttrObject* row, bool last);
    void OnProdGrpFileRow(TAttrObject* row, bool last);
    void OnMargParaFileRow(TAttrObject* row, bool last);
    void OnProductAcctMarginRow(TAttrObject* row, bool last);

    TQuxTables Tables;

private:
    orderITS* m_server;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    TKeyedList<TProductRecord> m_answers;
};

// The loan cap of the account and symbol, else of the symbol, else -1; then the answer
// record of the pair filled from the matched parameter row.
TProductRecord* QuxAnswer(TProductMaster& master, TKeyedList<TProductRecord>& answers,
                          const TProductRecord* matched, const QString& symbol,
                          const QString& account);
double QuxLoanCap(TProductMaster& master, const QString& symbol, const QString& account);
