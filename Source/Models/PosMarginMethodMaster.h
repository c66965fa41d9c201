#pragma once

#include "KeyedList.h"

#include <QString>

class TAttrObject;

// The position and margin method of one account for one product series ("***" all series);
// -1 where not given.
class TPosMarginMethodRecord {
public:
    QString Account, Series;
    int PositionMethod = -1;
    int MarginMethod = -1;
    // 0 "No", 1 "Yes"; 0 "Net", 1 "Gross"; empty otherwise.
    QString PositionMethodText() const;
    QString MarginMethodText() const;
};

// Per account and series, whether position-based margining applies and whether the margin
// is net or gross. One master per process; the mode loaders fill it once at start-up and a
// record, once there, is never replaced.
class TPosMarginMethodMaster {
public:
    TPosMarginMethodMaster() = default;
    virtual ~TPosMarginMethodMaster();
    TPosMarginMethodMaster(const TPosMarginMethodMaster&) = delete;
    TPosMarginMethodMaster& operator=(const TPosMarginMethodMaster&) = delete;

    // The installed master; nullptr when none (the mode does not use position margining).
    static TPosMarginMethodMaster* GetInstance();
    // Installs the master (not owned; nullptr withdraws it).
    static void SetInstance(TPosMarginMethodMaster* master);

    // False, and nothing stored, when the account has a record for the series already.
    bool AddRecord(const QString& account, const QString& series, int positionMethod,
                   int marginMethod);
    // The record of the series, else the account's "***" record; nullptr when neither.
    const TPosMarginMethodRecord* GetRecord(const QString& account, const QString& series) const;
    int RecordCount() const;
    virtual void Load() {}
    // The loaders' form: margin method before position method.
    bool AddPosMarginMtdRcd(const QString& account, const QString& series, int marginMethod,
                            int positionMethod) {
        return AddRecord(account, series, positionMethod, marginMethod);
    }
    // "N/A" without records, "By Product" when the account's methods differ by series,
    // else the text of its one "***" record: "Net"/"Gross", "No"/"Yes".
    QString GetMarginMethoedTypByAcct(const QString& account) const;
    QString GetPosMethodTypeByAcct(const QString& account) const;

    // Whether the account's positions of the series are margined by position (method 1).
    bool IsPositionMarginMethodApplied(const QString& account, const QString& series) const;
    // Whether the account's positions of the series are kept gross (position method 1).
    bool IsPosGross(const QString& account, const QString& series) const;

private:
    QString methodText(const QString& account, bool margin) const;
    TKeyedList<TKeyedList<TPosMarginMethodRecord>> m_accounts;
};

// DB-Mode: the records of the user and its member users from sp_getPositionMarginMethod.
class TDBPosMarginMtdMaster : public TPosMarginMethodMaster {
public:
    explicit TDBPosMarginMtdMaster(const QString& alias = QStringLiteral("zubdata"))
        : m_alias(alias) {}
    void Load() override;

private:
    QString m_alias;
};

// i-Mode: the user's own records through the order server.
class TiPosMarginMtdMaster : public TPosMarginMethodMaster {
public:
    TiPosMarginMtdMaster();
    ~TiPosMarginMtdMaster() override;
    void Load() override;
    void OnPositionMarginMethodRow(const TAttrObject* row);
};

// AE-Mode: the user's own records, then those of the accounts of its member users.
class TAEPosMarginMtdMaster : public TiPosMarginMtdMaster {
public:
    void Load() override;
};

// The member users of the logged-in profile followed by the user's own id, comma separated.
QString PositionMarginUserList();
// Preference "PositionMarginMethod" is "1" and "NonNetOffMarket" names some market.
bool IsPositionMarginMethodMode();
// Only options and futures (product types 2 and 3) are margined by position: the installed
// master decides, else whether "NonNetOffMarket" lists the exchange.
bool IsPositionMarginMethodApplied(const QString& account, const QString& exchange,
                                   const QString& market, int productType);
// The same for a symbol, read from its static image; false outside the mode.
bool IsSymbolPositionMarginMethodApplied(const QString& account, const QString& symbol);
