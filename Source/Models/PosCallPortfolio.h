#pragma once

#include "ChangeNotifier.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <memory>
#include <utility>
#include <vector>

class TAccount;
class TAttrObject;
class TCurrencyData;
class TsubItem;
class orderITS;

#define CID_POSCALLBYSYMUPDATE "CID_POSCALLBYSYMUPDATE"
#define CID_POSCALLBYACCTUPDATE "CID_POSCALLBYACCTUPDATE"
#define CID_POSCALLBYACCTGRPUPDATE "CID_POSCALLBYACCTGRPUPDATE"

// One holding of a position call: an account's current and beginning-of-day quantities of
// a symbol with the symbol's live price, names, status and currency rate.
class TPositionCallData {
public:
    TPositionCallData() = default;
    ~TPositionCallData();
    TPositionCallData(const TPositionCallData&) = delete;
    TPositionCallData& operator=(const TPositionCallData&) = delete;

    QString Account, Symbol, ChineseName, SimplifiedName, Name, UserNo, Exchange;
    double Price = 0;
    double FxRate = 0;  // 0 until the currency's rate is known
    int ProductType = 0;
    int Status = 0;
    double ContractSize = 1;  // of the instrument's data: 0 for a contract whose size is not given
    QString Currency;
    double CurrentLong = 0, CurrentShort = 0, BODLong = 0, BODShort = 0;
    QString StaticKey;
    TsubItem* PriceItem = nullptr;
    bool Subscribed = false;
    std::function<void(TPositionCallData* row)> OnChange;

    // Stores the symbol and follows its price item.
    void SetSymbol(const QString& symbol);
    void Subscribe();
    void OnPriceData(void* sender);
    void UpdateFxRate();
    void OnCurrencyRate(TCurrencyData* record);
    // Current long quantity at the live price in the base currency, valued as every position
    // view values a holding: a share at its price, an option at its premium times its
    // contract size, a future not at all (its margin counts); 0 for a suspended symbol
    // (status 10, 12). None for an option whose contract size the data do not give.
    std::optional<double> GetMarketValue() const;

private:
    void changed() {
        if (OnChange)
            OnChange(this);
    }
    TNotifyHandle m_rateHandle;
};

// Rows under keys, appended unsorted (a key can come twice); the list owns its rows.
class TPositionCallList {
public:
    int Count() const { return int(m_rows.size()); }
    TPositionCallData* GetItem(int index) const {
        return index >= 0 && index < Count() ? m_rows[size_t(index)].second.get() : nullptr;
    }
    const QString& KeyAt(int index) const { return m_rows[size_t(index)].first; }
    // The first row of the key; nullptr when none.
    TPositionCallData* Find(const QString& key) const;
    TPositionCallData* Add(const QString& key, std::unique_ptr<TPositionCallData> row);
    void Clear() { m_rows.clear(); }

private:
    std::vector<std::pair<QString, std::unique_ptr<TPositionCallData>>> m_rows;
};

// The position-call model: the holdings of one account, of an account group, or of one
// symbol across the accounts of the user and its members, each list announced when loaded
// and each row as its price or rate moves. The mode's subclass loads the rows; the plain
// model loads nothing. No model is installed in i-Mode.
class TPosCallPortfolio {
public:
    TPosCallPortfolio();
    virtual ~TPosCallPortfolio();
    TPosCallPortfolio(const TPosCallPortfolio&) = delete;
    TPosCallPortfolio& operator=(const TPosCallPortfolio&) = delete;

    static TPosCallPortfolio* GetInstance();
    static void SetInstance(TPosCallPortfolio* model);

    virtual void LoadByAccount(const QString&) {}
    virtual void LoadByAccountGroup(const QString&) {}
    virtual void LoadBySymbol(const QString&) {}
    virtual TPositionCallData* FindInSymbolList(const QString& account) const {
        return BySymbol.Find(account);
    }
    virtual TPositionCallData* FindInAccountList(const QString& symbol) const {
        return ByAccount.Find(symbol);
    }
    virtual TPositionCallData* FindInGroupList(const QString& key) const {
        return ByAccountGroup.Find(key);
    }
    // Empties the symbol and account lists; the group list stays.
    virtual void Reset();
    // nullptr when the account model does not know it or the lookup fails.
    static TAccount* GetAccountOf(const QString& account);

    TPositionCallList BySymbol, ByAccount, ByAccountGroup;
    std::function<void(void*object)> OnSymbolUpdate, OnAccountUpdate, OnGroupUpdate;
    TChangeNotifier& Notifier() { return m_notifier; }

    // The user numbers whose accounts a by-symbol call covers: the members, then the user.
    static QStringList CallUsers();

protected:
    // A new row of a list, its change announcements bound to that list's event and channel.
    std::unique_ptr<TPositionCallData> newRow(TPositionCallList& list);
    void announceAccountList(TPositionCallList& list);
    void announceGroupList();

private:
    void OnSymbolRowChange(TPositionCallData* row);
    void OnAccountRowChange(TPositionCallData* row);
    void OnGroupRowChange(TPositionCallData* row);
    TChangeNotifier m_notifier;
};

// DB-Mode: the rows of position_file and bod_position_file of "zubdata".
class TDBPosCallPortfolio : public TPosCallPortfolio {
public:
    explicit TDBPosCallPortfolio(const QString& alias = QStringLiteral("zubdata"))
        : m_alias(alias) {}
    void LoadByAccount(const QString& account) override;
    void LoadByAccountGroup(const QString& accounts) override;
    void LoadBySymbol(const QString& symbol) override;

    // With CNY mapping on (Preference CNYAcctMapExchList names an exchange), each account is
    // followed by its CNY account (the account and Preference CNYAcctSuffix).
    static QStringList AddCnyAccounts(const QStringList& accounts);
    static bool CnyMappingOn();
    static QString CnyAccountOf(const QString& account);

private:
    void query(TPositionCallList& list, const QString& sql, const QVariantMap& values,
               bool groupKeys, bool symbolKeys);
    QString m_alias;
};

// AE-Mode: the order server's "LoadPosCallBy..." rows.
class TAEPosCallPortfolio : public TPosCallPortfolio {
public:
    explicit TAEPosCallPortfolio(orderITS* server = nullptr);
    ~TAEPosCallPortfolio() override;
    void LoadByAccount(const QString& account) override;
    void LoadByAccountGroup(const QString& accounts) override;
    void LoadBySymbol(const QString& symbol) override;

    void OnByAccountRow(TAttrObject* row, bool last);
    void OnByAccountGroupRow(TAttrObject* row, bool last);
    void OnBySymbolRow(TAttrObject* row, bool last);

    // '-quoted join: a', 'b', 'c without the outer quotes; an item holding a quote is left out.
    static QString JoinList(const QStringList& items);

private:
    static void readQuantities(TPositionCallData& row, const TAttrObject& attrs);
    orderITS* m_server;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
