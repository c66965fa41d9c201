#pragma once

#include "ChangeNotifier.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>

class TAttrObject;
class TElHashList;
class TexchOrder;
class TResponceObject;
class TsubItem;
class TsubListData;
class TzubOrder;
class TzubSEHKManuTrade;
class TzubTrade;
class zubServiceClient;

namespace rt {
class ClockTimer;
}

// A broker attribute list delivered by the order server (destination and clearing brokers,
// payment references): views offer its entries once it is loaded.
class TAttributes {
public:
    QStringList firstList;
    QStringList secondList;
    bool loaded = false;
    QString name = QStringLiteral("null");
};

// The client of the order server ("ITS") in i-Mode and AE-Mode. It drives the ITS socket of
// the user's server instance: verifies the trading session there and holds every request
// until the server accepts it, then sends them in order. On top it offers the custom
// queries, the order and account item subscriptions, and routes every incoming line to the
// models through events and channels.
class orderITS : public TChangeNotifier {
public:
    using TSenderEvent = std::function<void(void* sender)>;
    using TAttrEvent = std::function<void(TAttrObject* attrs)>;
    using TAttrRawEvent = std::function<void(TAttrObject* attrs, const QByteArray& raw)>;
    using TAttrLastEvent = std::function<void(TAttrObject* attrs, bool last)>;
    using TRawLastEvent = std::function<void(const QByteArray& raw, bool last)>;
    using TOrderEvent = std::function<void(std::unique_ptr<TzubOrder> order)>;
    using TExchOrderEvent = std::function<void(std::unique_ptr<TexchOrder> exchOrder)>;
    using TTradeEvent = std::function<void(std::unique_ptr<TzubTrade> trade)>;
    using TManuTradeEvent = std::function<void(std::unique_ptr<TzubSEHKManuTrade> trade)>;
    using TTextEvent = std::function<void(const QString& text)>;
    using TResponseEvent = std::function<void(const TResponceObject& response)>;

    orderITS(const QString& logName = QString(), const QString& summaryName = QString());
    ~orderITS() override;

    static orderITS* GetInstance();
    static void SetInstance(orderITS* instance);

    // --- session layer ---
    void setServiceClient(zubServiceClient* client) { m_client = client; }
    // Takes the client as its link: its lines reach processITSMessage and its connection
    // events `ITSConnected` in AE-Mode, `connected` otherwise.
    void attachClient(zubServiceClient* client, bool aeMode);
    zubServiceClient* serviceClient() const { return m_client; }
    // The connection callbacks: `connected` for i-Mode, `ITSConnected` for AE-Mode.
    void connected(QObject* client, bool up);
    void ITSConnected(QObject* client, bool up);
    // The line callback of the service client.
    void processITSMessage(QObject* client, const QByteArray& line);
    void sendITSMessage(const QString& text);
    void sendAnsistringITSMessage(const QByteArray& bytes);
    // A request built from its fields by the line builder; a field that would change the
    // line (a "|", CR or LF) refuses the request, which is then not sent.
    void sendFields(const QStringList& fields);
    void initITS();
    void verifySession();
    void verifySuccess();
    void initITSData();
    void InitAEITS();
    void InitAEITSData();
    bool status(const QString& = QString()) const { return Connected; }
    static bool IsLastMessage(const QString& counter);
    static QString GenLogMsg(const QString& message);
    static int Incr(int& variable) { return ++variable; }

    const TAttributes& ZUBAttr() const { return m_zubAttr; }
    const TAttributes& PGLISTAttr() const { return m_pgList; }
    const QStringList& pendingList() const { return m_pending; }
    // Takes back the requests still waiting for the session that the test picks, so that
    // what the asker gave up on never reaches the server; returns those taken back.
    QStringList withdrawPending(const std::function<bool(const QString&)>& which);

    // --- order commands ---
    // Sends a new order on the order-server socket. An order command never waits for the
    // session: while it is unverified, or the link is down, the user is told and the command
    // is refused (false).
    bool addOrder(TzubOrder& order);

    // --- custom queries (one reply row per result row) ---
    void CustomQueryAccount(const QString& account);
    void CustomQueryUserAccounts(const QString& user);
    void CustomQueryAccountSubOrders(const QString& account);
    void CustomQueryAccountTrades(const QString& account);
    void CustomQueryAcctIDList(const QString& user);
    void CustomQueryConsentResult(const QString& account);
    void CustomQueryZUBGroupMembersByAcct(const QString& account);
    void CustomQueryZUBGroupMembersByUser(const QString& user);
    void CustomQueryZUBAccountMarginRatioByAcct(const QString& account);
    void CustomQueryZUBAccountMarginRatioByUser(const QString& user);
    void CustomQueryZUBBankAccount(const QString& account);
    void CustomQueryManualTrades();
    void CustomQueryOrderHistory(const QString& user, const QString& account, const QString& from,
                                 const QString& to);
    void CustomQueryOrders(const QString& user, const QString& accounts, const QString& exchanges);
    void CustomQuerySubOrders(const QString& user, const QString& accounts,
                              const QString& exchanges);
    void CustomQueryTrades(const QString& user, const QString& accounts, const QString& exchanges);
    void CustomQueryCurrencyBalByAcct(const QString& account);
    void CustomQueryCurrencyBalByUser(const QString& user);
    void CustomQueryCurrencyInfo();
    void CustomQueryCustAcctInfo(const QString& user, const QString& account);
    void CustomQueryLoanContract(const QString& account);
    void CustomQueryUserMembers();
    void CustomQueryUserSubOrders(const QString& value);
    void CustomQueryUserTrades(const QString& value);
    void RecoverSubOrderNTradeByAccount(const QString& account);
    void QueryPosMarginMethod(const QString& user, const QString& account);
    void QueryPosCallByAccount(const QString& account);
    void QueryPosCallByAccountGrp(const QString& group);
    void QueryPosCallBySymbol(const QString& symbol, const QString& user);
    void QueryRiskManAcctStatus(const QString& account);
    void QueryRiskManAttributeValue(const QString& a, const QString& b, const QString& c,
                                    const QString& d);
    void QueryMarginFreezeAcctByUser(const QString& user);
    void QueryAcctShortCut(const QString& user);
    void QueryBODPositionByAccount(const QString& account);
    void QueryBODPositionByUser(const QString& user);
    void QueryCCOGInvestorID(const QString& account);
    void QueryClosePosDate(const QString& symbol, const QString& a, const QString& b,
                           const QString& c, const QString& d, const QString& e);
    void QueryClosingDate(const QString& symbol, const QString& exchange, const QString& text,
                          int number);
    void QueryCommission(const QString& account, const QString& side);
    void QueryCommNFeeByAccount(const QString& account);
    void QueryCommNFeeByUser(const QString& user);
    void QueryCTFAllData(const QString& a, const QString& b, const QString& c, const QString& d);
    void QueryCustomAccountBalance(const QString& account);
    void QueryCustomerInvesID(const QString& account);
    void QueryCustomerOpenMultiplyBalance(const QString& account);
    void QueryCustomerPSL(const QString& account);
    void QueryFee(const QString& account);
    void QueryForwardPosition(const QString& account);
    void QueryInfoFromRiskmanByUser(const QString& user, const QString& a, const QString& b,
                                    const QString& c);
    void LoadAcGrpFile();
    void LoadMargParaFile();
    void LoadProdGrpFile();
    void LoadProductAcctMarginFile();
    void LoadBCAN(const QString& user, const QString& account);
    void LoadBCANByID(const QString& account);
    void LoadICA(const QString& user, const QString& account);
    void LoadTrustedDevice(const QString& account);
    void UpdateAcctShortCut(const QString& user, const QString& account, const QString& shortcut);
    void QueryMarginRatio(const QString& symbol);
    void QueryMarginBySymbolAcct(const QString& symbol, const QString& account);
    void QueryMoreAcctInfo(const QString& account);
    void QueryInternalMessageInfo(const QString& user, const QString& account);
    void QueryPortfolioInfo(const QString& account);
    void InsertConsentResult(const QString& account, const QString& dataRef, const QString& channel,
                             const QString& brokerId, const QString& ip);
    void InsertExternalPortfolio(const QString& account, const QString& symbol, double qty,
                                 double price, int tag74, int tag1, int tag2);
    void DeleteExternalPosition(const QString& account, const QString& symbol);
    void UpdateExternalPosition(const QString& account, const QString& symbol, double qty,
                                double price, bool newPosition);
    void QueryMultiplyCurrency(const QString& account);
    void QueryMasterSubAccounts(const QString& account);
    void QueryUnavailableStockByAccount(const QString& account);
    void QueryRejectReason();
    void QueryPgReflist();
    void QueryZubAttributesList(const QString& name, const QString& service, const QString& table);
    void QueryAccount();

    // --- settlement instructions ---
    QString CreateSettlementCmd(const QString& user, const QString& kind, const QString& title);
    void SendSettleCommand(const QString& text);
    void SendCCASSStockDeposit(const QString& user, const QString& symbol, const QString& qty,
                               const QStringList& optional, const QString& clientCode,
                               const QString& clientPhone, const QString& payment);
    void SendCCASSStockWithdraw(const QString& user, const QString& symbol, const QString& qty,
                                const QStringList& optional);
    void SendPhysicalStockDeposit(const QString& user, const QString& symbol, const QString& qty);
    void SendPhysicalStockWithdraw(const QString& user, const QString& symbol, const QString& qty);
    void SendSettleDeposit(const QString& user, const QString& means, const QString& date,
                           double amount, const QString& currency, const QString& reference,
                           const QString& bank);
    void SendSettleWithdraw(const QString& user, const QString& means, double amount,
                            const QString& currency, const QStringList& optional);

    // The wizard's six instructions, argument by argument as it collects them; each writes
    // its numbered lines through the senders above (the values escaped there, once).
    void SendCashDepositInstruction(const QString& user, const QString& means, const QString& currency,
                                    const QString& date, const QString& depositBank,
                                    const QString& reference, double amount);
    void SendCashWithdrawalInstruction(const QString& user, const QString& means,
                                       const QString& currency, const QString& remark,
                                       const QString& accountNumber, const QString& holderName,
                                       const QString& bankAddress, const QString& bankName,
                                       double amount);
    void SendPhysicalStockDepositInstruction(const QString& user, const QString& symbol, double quantity);
    void SendPhysicalStockWithdrawalInstruction(const QString& user, const QString& symbol, double quantity);
    void SendCcassStockDepositInstruction(const QString& user, const QString& symbol,
                                          const QString& payment, const QString& clientContact,
                                          const QString& clientCode, const QString& clientName,
                                          const QString& counterContact, const QString& contactPerson,
                                          const QString& counterName, const QString& hksccId,
                                          double quantity);
    void SendCcassStockWithdrawalInstruction(const QString& user, const QString& symbol,
                                             const QString& payment, const QString& clientContact,
                                             const QString& clientCode, const QString& clientName,
                                             const QString& counterContact, const QString& contactPerson,
                                             const QString& counterName, const QString& hksccId,
                                             double quantity);

    // --- item subscriptions ---
    TsubItem* SubscribeSymbol(const QString& name);
    TsubListData* SubscribeList(const QString& name);
    void subscribeOrderByUser(const QString& key);
    void subscribeOrderByAccount(const QString& key);
    void subscribeExchange(const QString& exchange);
    void SendSubscribeExchange(const QString& exchange);
    void subscribeSUBERROR(const QString& exchange);
    void SubscribeErrorByUser(const QString& key);
    void SubscribeCMPTradeByUser(const QString& user);
    bool SubscribeAccountInfo(const QString& account);
    bool SubcribeAccountCurrency(const QString& account, const QString& currency);
    bool SubscribeAccountSimInfo(const QString& account);
    bool SubscribeAccountSimCurrency(const QString& account, const QString& currency);
    void UnSubscribeAccountInfo(const QString& account);
    void UnSubcribeAccountCurrency(const QString& account, const QString& currency);
    void UnSubscribeAccountSimInfo(const QString& account);
    void UnSubscribeAccountSimCurrency(const QString& account, const QString& currency);
    void initConfig();

    // --- incoming dispatch ---
    void processCommand(const QByteArray& line);
    void processDDSMessage(const QString& text, const QByteArray& extra);
    void ProcessCustomQuery(const QByteArray& raw, const QString& counter);
    void processExchOrder(const QString& text, const TAttrObject* attrs);
    void processTrade(const QString& text);
    static int isInListData(const TsubListData* list, const QString& line);
    void FireAccountInfoUpdate(TAttrObject* attrs);
    void FireAccountCurrencyUpdate(TAttrObject* attrs);

    // --- state ---
    QString logName;
    QString summaryName;
    QString itemPrefix = QStringLiteral("ORS");
    bool Connected = false;
    bool DataReady = false;
    bool Verified = false;
    QString SessionValue;
    int userRefCounter = 0;
    bool SupportADDS = false;
    bool SupportMultiLang = false;
    int CodePage = 950;
    bool ISErrSubOrder = false;
    bool SubscribeCMPTrade = false;
    QStringList queuedOrderKeys() const { return m_ordKeys; }

    // --- events of the session layer and the dispatch ---
    TSenderEvent OnStatus;
    TResponseEvent OnSessionDisconnect;
    TSenderEvent OnSessionInvalid;
    TOrderEvent OnOrder, OnAcctOrder, OnOrderError, OnCalcOrder;
    TExchOrderEvent OnExchOrder, OnSubOrderError;
    TTradeEvent OnTrade, OnCMPTrade;
    TAttrEvent OnQueryPosition, OnGeneralErr;
    TAttrLastEvent OnBODQueryPosition;
    TTextEvent OnSettlement;
    TSenderEvent OnQueryCurrencyInfo;
    TSenderEvent OnQueryMembers;

    // --- events of the custom-query replies ---
    TAttrRawEvent OnGetMoreAcctInfo, OnGetInternalMessageInfo, OnLoadExternalPosition,
        OnDeleteAllExternalPosition, OnInsertExternalPosition, OnLoadUserAccounts,
        OnLoadMasterAccounts;
    TAttrLastEvent OnExternalPositionLoaded;
    TAttrEvent OnLoadRiskManAcctStatus, OnLoadRiskManAttributeValue, OnGetSeedID, OnGetMarginRatio,
        OnUserAccountsLoaded, OnLoadCommission, OnLoadFee, OnLoadCommissionNFee,
        OnGetMarginBySymbolAcct, OnLoadCustomerPSL, OnLoadMarginFreezeAcctByUser,
        OnLoadAllAcctRiskManAttrValueByUser, OnLoadClosingDate, OnLoadClosePosDate,
        OnLoadCustomAccountBalance, OnLoadCCOGCustomerInvestorID, OnLoadAcctIDList,
        OnLoadPositionMarginMethod, OnLoadCustomAcctInfo, OnLoadAccountBCAN, OnLoadAccountICA,
        OnLoadOrders, OnLoadExchangeOrders;
    TAttrLastEvent OnLoadUnavailableStock, OnLoadCTFAllData, OnLoadPosCallBySymbol,
        OnLoadPosCallByAccount, OnLoadPosCallByAccountGrp, OnLoadMultiplyCurrency,
        OnLoadAcctShortCut, OnLoadCurrencyBal, OnLoadZUBGroupMembers, OnLoadZUBAccountMarginRatio,
        OnLoadHistoryOrders, OnLoadHistorySubOrders, OnLoadHistoryTrades, OnLoadAcGrpFile,
        OnLoadProdGrpFile, OnLoadMargParaFile, OnLoadProductAcctMarginFile,
        OnLoadCustomerOpenMultiplyBalance, OnLoadCustomerInvesID, OnLoadForwardPosition,
        OnLoadAccountBCANBatch, OnLoadRememberDevice, OnLoadZUBTrades, OnLoadAllBankAccount,
        OnLoadConsentResult, OnLoadLoanContract;
    TManuTradeEvent OnManualTrade;
    TExchOrderEvent OnManualExchOrder;
    TSenderEvent OnManualExchOrderEnd, OnManualTradeEnd;
    TRawLastEvent OnGetRejectReason;

    // How long a query may go unanswered before the next of its name is sent anyway.
    static constexpr qint64 QueryTimeLimitMs = 30000;
    // Queries waiting for an earlier one of the same name.
    int waitingQueryCount() const;

    // Settings read at creation from "CLIENT APP"; tests replace it.
    static inline std::function<QString(const QString& key)> ClientAppValue;

private:
    // An executive's data was made ready on an earlier link of this client.
    bool m_aeLinkServed = false;
    class QueryReceivers;
    struct AskedQuery {
        QStringList fields;
        std::shared_ptr<QueryReceivers> receivers;
        qint64 askedAt = 0;
        bool sent = false;  // handed to the link, not just to the pending list
    };
    void query(const QString& name, const QList<std::pair<QString, QString>>& pairs = {});
    // The key under which a query waits: its name, and for the broker lists also the list.
    static QString queryKey(const QString& name, const QString& listName);
    QString answeredKey(const QString& name, const TAttrObject& attrs) const;
    void queryFinished(const QString& key);
    void sendQuery(const QString& key, AskedQuery asked);
    void queryTimeLimit();
    void armQueryTimer();
    void linkLost();
    std::shared_ptr<QueryReceivers> bindReceivers(const QString& key);
    void sendDDS(const QString& word, const QString& command, const QString& name, bool list);
    void sessionReply(const QString& rest);
    // The reply line as text, decoded when first asked for.
    using TTextSource = std::function<const QString&()>;
    void routeCustomQuery(const QString& name, TAttrObject& attrs, const QByteArray& raw,
                          const TTextSource& textOf, bool last, bool none);
    void processQueryMembers(TAttrObject& attrs);
    void processQueryCurrencyInfo(TAttrObject& attrs, bool last);
    void processGeneralErr(const QString& text);
    // An error line that answers an order command (attribute 9 "add", "change", "cancel"):
    // the user is told what failed, and the command waits no more.
    void orderCommandError(const TAttrObject& attrs);
    void processDisconnect(const QString& rest);
    void processAccountInfo(const QString& text, const QString& name);
    void processSummaryMessage(const QString& text);
    void ProcessSIInternalMsg(const QByteArray& bytes);
    void itemDelivery(const QString& key, const QString& text);
    void rowDelivery(const QString& listKey, const QString& name, const QString& word,
                     const QString& text, bool keyed);
    template <class R, class E>
    void recordHandler(const QString& text, const E& event);
    void fireStatus();
    static void addSorted(QStringList& list, const QString& key);
    QString setting(const QString& key) const;
    // Whether summary lines also go to their items.
    bool summaryItemsWanted() const;

    zubServiceClient* m_client = nullptr;
    QStringList m_pending;
    QStringList m_ordKeys, m_ordaKeys, m_exchanges;
    QStringList m_subscribedExchanges;
    std::unique_ptr<TElHashList> m_items;
    std::unique_ptr<TElHashList> m_lists;
    std::unique_ptr<TAttrObject> m_summary;
    TAttributes m_zubAttr;
    TAttributes m_pgList;
    // Query name (lower case) -> the one request of that name on its way, and those waiting.
    QHash<QString, AskedQuery> m_outstanding;
    QHash<QString, QList<AskedQuery>> m_waitingQueries;
    std::unique_ptr<rt::ClockTimer> m_queryTimer;
    // The items ("open|<name>") and lists ("list|<name>") asked for on the current link,
    // sent or waiting in the pending list.
    QSet<QString> m_askedOnLink;
};
