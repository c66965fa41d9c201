#pragma once

#include "ChangeNotifier.h"
#include "OrderActionSet.h"
#include "rtDialogs.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QObject;
namespace rt {
class ClockTimer;
}
class TZUBOrderBaseList;
class TSoundAlert;
class TexchOrder;
class TOrderLineTemplate;
class TzubOrder;
class TzubTrade;
struct TDispatchItem;
namespace orderaction {
struct Line;
}

// The one service that turns the user's order actions into order-server commands: new
// orders with their checks, confirmation and stamps, calculate-first placement, crosses,
// quote and depth requests, order lists, and the single-order commands of the order
// automation. Every command leaves through SendCommand and the OnSend event, which the
// program binds to the message sender; every question goes through OnConfirm.
//
// The main window makes one per process, wires it (OnSend, OnSending, the order list, the
// sound player) and publishes it with SetInstance; views reach it with GetInstance.
class TOrderActionControl {
public:
    // Writes one command line: Data in the ANSI code page, Key the account (kind 1, the
    // order-server socket) or the user (kind 3, the ITS socket). True when it was written.
    using TSendEvent =
        std::function<bool(const QByteArray& data, const QString& key, int kind, int flag)>;
    // A question or message; returns the modal result (1 OK and 6 Yes go on).
    using TConfirmEvent = std::function<int(const QString& message, rt::TMsgDlgType type,
                                            rt::TMsgDlgButtons buttons, int colourKind,
                                            bool askPassword)>;

    TOrderActionControl();
    virtual ~TOrderActionControl();
    TOrderActionControl(const TOrderActionControl&) = delete;
    TOrderActionControl& operator=(const TOrderActionControl&) = delete;

    // The published service; nullptr before the main window publishes one.
    static TOrderActionControl* GetInstance();
    // Publishes the service (not owned; nullptr withdraws it).
    static void SetInstance(TOrderActionControl* service);

    // --- set by the main window ---
    TZUBOrderBaseList* OrderList = nullptr;
    TSoundAlert* SoundAlert = nullptr;
    // Cleared while a trading connection is down: commands are then refused.
    bool Connected = true;
    TSendEvent OnSend;
    std::function<void(bool)> OnSending;

    // --- confirmations ---
    TConfirmEvent OnConfirm, OnConfirmActivate, OnConfirmInactivate, OnConfirmReset,
        OnConfirmApprove, OnConfirmReject, OnConfirmConfirm;
    // The handlers the constructor binds.
    int ShowConfirmation(const QString& message, rt::TMsgDlgType type, rt::TMsgDlgButtons buttons,
                         int colourKind, bool askPassword);
    int ShowConfirmationWithPassword(const QString& message, rt::TMsgDlgType type,
                                     rt::TMsgDlgButtons buttons, int colourKind, bool askPassword);
    int ShowIModeConfirmation(const QString& message, rt::TMsgDlgType type,
                              rt::TMsgDlgButtons buttons, int colourKind, bool askPassword);
    bool HasTradingPasswordBox() const { return m_tradingPwdBox; }

    bool NeedConfirmActAllOrd() const;
    bool NeedConfirmActOrd() const;
    bool NeedConfirmCancelAllOrd() const;
    bool NeedConfirmCancelOrd() const;
    bool NeedConfirmChangeOrd() const;
    bool NeedConfirmInacAllOrd() const;
    bool NeedConfirmInacOrd() const;
    bool NeedConfirmParentCancelOrd() const;

    // --- commands and sending ---
    // Refuses while disconnected (outside supervisor mode), maps CNY accounts, strips the
    // exchange tag, adds the session, performance and origin stamps and, in i-Mode and
    // AE-Mode, the "ORD|" prefix and the password. Kind 2: the verb is two fields. True
    // only when OnSend wrote the line; a refusal is logged as an Error naming the order.
    virtual bool SendCommand(const QString& command, int kind = 1);
    // Drops every tag-20 pair, unless the exchange is one of SendExchSpecial.
    void StripExchangeTag(QString& command) const;
    QString RemapCNYAccount(const TzubOrder& order, const QString& command);
    void SetSendExchSpecial(const QString& text);

    // --- new orders ---
    bool DoPlaceOrder(void* sender, TzubOrder* order);
    virtual bool PlaceOrder(void* sender, TzubOrder* order, bool doChecks, bool prepareOnly);
    bool PlaceSplitQtyOrder(void* sender, TzubOrder* order, bool prepareOnly);
    // Stamps and sends without checks or questions (dialogs, allocations, simulations).
    bool SendAddOrder(void* sender, TzubOrder* order);
    // The same, under the name the margin simulation and the approval paths call.
    bool SendNewOrder(void* sender, TzubOrder* order) { return SendAddOrder(sender, order); }
    bool ConfirmNewOrder(TzubOrder* order, bool afterCalc);
    bool ConfirmPlaceOrder(void* sender, TzubOrder* order, bool closePosition);
    // The new-order checks of a placement without sending (the batch views check every row
    // before the first goes); LastCheckMessage holds the refusal.
    bool CheckAddOrderValidation(TzubOrder* order);
    bool PlaceOrderList(const QList<TzubOrder*>& orders, void* sender, bool closePosition);
    // Open around a submission that checks each of its orders with CheckAddOrderValidation
    // and then places those same orders, unchanged, as one list: an order whose checks passed
    // without a word to the user (no message, no question, the order left as it was) is not
    // checked again by the list, which would read the same figures and pass it again. Every
    // other order is checked again as before.
    class TCheckedSubmission {
    public:
        explicit TCheckedSubmission(TOrderActionControl& service);
        ~TCheckedSubmission();
        TCheckedSubmission(const TCheckedSubmission&) = delete;
        TCheckedSubmission& operator=(const TCheckedSubmission&) = delete;

    private:
        TOrderActionControl& m_service;
    };
    std::function<bool(void* sender, TzubOrder* order)> OnClosePosition;

    // --- checks; true lets the order go on (IsAOUnsupported: true stops it) ---
    bool CheckEntitlement(TzubOrder* order, bool showMessages);
    bool CheckBetterPrice(TzubOrder* order);
    bool CheckLotSizePriceRule(TzubOrder* order, bool showMessages);
    bool CheckWarningQty(TzubOrder* order, bool showMessages);
    bool CheckWarningPrice(TzubOrder* order, bool showMessages);
    bool CheckOrderAmount(TzubOrder* order);
    bool CheckT1Session(TzubOrder* order, bool showMessages);
    // A quantity of 0 or below, or a limit price of 0 or below, never goes to the market,
    // whatever the ticket or the server's answer let through.
    bool CheckQuantityAndPrice(TzubOrder* order, bool showMessages);
    bool IsAOUnsupported(TzubOrder* order, bool showMessages);
    bool CheckStopPrice(void* sender, TzubOrder* order);
    bool CheckStopLimitDistance(void* sender, TzubOrder* order);
    QString LastCheckMessage;
    bool RuleApplied = false;

    // --- stamps and helpers ---
    void ClearCoveredShortSell(TzubOrder& order) const;
    void MarkComplianceCheck(TzubOrder* order) const;
    // Changes no process-wide format: the prompt date is read with an explicit pattern.
    void ConvertLMESymbol(TzubOrder& order);
    bool IsFeePopupMarket(const TzubOrder& order) const;
    bool ShowsAmountForMarket(int productType) const;
    QString GetInvestorIdText(const TzubOrder& order) const;
    QString GetDualCounterText(const TzubOrder& order) const;
    // Market, stop-market, auction, best-price and algorithmic orders carry no limit price,
    // so no price band judges them (a market order goes out at price 0).
    static bool CarriesLimitPrice(const TzubOrder& order);
    static bool IsMOOOrder(const TzubOrder& order);
    static bool IsMOCOrder(const TzubOrder& order);
    static bool IsMOOrder(const TzubOrder& order);
    static bool IsMOSOrder(const TzubOrder& order);
    static bool IsTrailingOrder(const TzubOrder& order);

    // --- refused orders and the actions of other services ---
    // The plain place-order handler with every check, and the unchecked one of dialogs,
    // allocations, basket approvals and stored orders.
    bool AddOrder(void* sender, TzubOrder* order) { return DoPlaceOrder(sender, order); }
    bool AddOrderNoCheck(TzubOrder* order) { return SendAddOrder(nullptr, order); }
    // Resends an order of the store book as it was stored, without the new-order checks and
    // questions; its account, read back from a shared table, must still be one the session
    // knows and may trade.
    bool SendStoredOrder(void* sender, TzubOrder* order);
    // The alerter's answer to a refused new order, under the name it was first bound by.
    void OnOrderErrorReply(TzubOrder* order, int choice) { HandleAlertAction(order, choice); }
    bool OnOrderChangeErrorReply(TzubOrder* order) { return ResubmitOrderImage(nullptr, order); }
    // Order numbers of other users' orders acted on from this terminal; an order leaves
    // the list when the alerter sees it complete or cancelled.
    QStringList ActedOnOrders;

    // --- action rights ---
    // The codes the order allows this user right now; empty for a missing order.
    void GetOrderActions(void* sender, TzubOrder* order, TOrderActionSet& actions);
    TOrderActionSet GetOrderActions(void* sender, TzubOrder* order) {
        TOrderActionSet s;
        GetOrderActions(sender, order, s);
        return s;
    }
    // The set without the codes whose entitlement the user lacked when the service was made.
    TOrderActionSet ApplyActionEntitlements(TOrderActionSet actions) const;
    // The approval reasons of an order waiting for approval; each adds its approval codes
    // when this user may approve it, and is true when the order has that reason.
    bool AddPositionApprovalActions(const TzubOrder& order, int approvalCode,
                                    TOrderActionSet& actions) const;
    bool AddBalanceApprovalActions(const TzubOrder& order, int approvalCode,
                                   TOrderActionSet& actions) const;
    bool AddPriceApprovalActions(const TzubOrder& order, int approvalCode,
                                 TOrderActionSet& actions) const;
    double GetUncommittedQty(const TzubOrder& order) const;
    static bool IsBBOGroupOrder(const TzubOrder& order);
    bool MayActOnFractional(const TzubOrder& order) const;
    // The allocation control's codes for an order (bound where the user holds ORDAdjAcc).
    std::function<void(TzubOrder* order, TOrderActionSet& actions)> OnGetAllocateActions;
    // The approval requests of one order answered together: the form (bound by the main
    // window) gives the ids and the reasons; "activate|" or "reject|" carries them.
    std::function<bool(TzubOrder* order, bool approve, QString& ids, QString& reasons)>
        OnMultipleApproval;

    TzubOrder* LastOrder() const { return m_lastOrder.get(); }
    QString LastOrderRef;
    QString PendingConfirmKey;
    // The quantities the split-quantity box returned during PlaceSplitQtyOrder.
    QStringList SplitQtys;
    TzubOrder* SplitOrder = nullptr;

    // --- calculate-first placement ---
    bool CalculateAndPlaceOrder(void* sender, TzubOrder* order);
    void HandleCalcResult(TzubOrder* answer);
    bool PlaceCalculatedOrder(void* sender, TzubOrder* order);
    QString GetChargesText(const TzubOrder& order, const QString& currency);
    static QString FormatChargeValue(const QString& text);
    QString GetChargeCaption(const QString& key, const QString& market) const;
    std::function<void(TDispatchItem*)> OnAddAfterCalcResult;
    std::function<void(TzubOrder*)> OnCalculateSent;
    // i-Mode and AE-Mode: the order-server client's calculate results come here.
    void BindCalcResultHandler(TzubOrder* order);
    // DB-Mode: listens to "CALCD_<user>" on the user's order-data manager.
    void SubscribeCalcResult(int value = 0);
    void OnCalculateResultItem(void* item);
    QStringList PendingCalculateIDs() const { return m_pendingCalcIds; }
    // Makes "CalculateID" values; the clock's minutes, seconds and milliseconds by default.
    QString NewCalculateID() const;
    // Pending IDs older than this are forgotten, so a lost answer does not pin its entry.
    static constexpr qint64 PendingCalculateLifeMs = 10 * 60 * 1000;
    // A calculation unanswered this long is given up and the user told: the order is not
    // placed, and an answer that comes later places nothing.
    static constexpr int CalculateAnswerLimitMs = 30000;

    // --- crosses, quote and depth ---
    virtual bool PlaceCrossOrders(void* sender, TzubOrder* buyOrder, TzubOrder* sellOrder);
    virtual bool RequestQuote(void* sender, TzubOrder* order);
    virtual bool RequestOrderDepth(void* sender, TzubOrder* order);
    bool RequestQuoteForSymbol(void* sender, const QString& symbol);

    // --- close-position price ---
    void SetClosePositionPrice(TzubOrder* order, int mode);
    int ClosePositionMode = 0;

    // --- actions by code ---
    // The one entry of the views for acting on an order by action code. The user must be
    // allowed to act on the order (junior dealers only on their own, sales users only on
    // their own plain orders, work orders by role) and the code must be among the order's
    // allowed actions; an approval-in desk may approve (10) an order waiting for approval.
    // Answers true except for list actions, which answer their operation's result; why an
    // action was refused is kept in LastActionRefusal (empty when it went on).
    virtual bool ExecuteOrderAction(void* sender, TzubOrder* target, int action);
    bool ExecuteOrderAction(void* sender, TexchOrder* target, int action);
    bool ExecuteOrderAction(void* sender, const QStringList& orderNumbers, int action);
    // Codes 42, 60 and 68 act on a selection: the numbers the view passes here.
    bool ExecuteOrderAction(void* sender, TzubOrder* target, int action,
                            const QStringList& selection);
    // The books' entry by number: exchange-order codes find the exchange order, 46 the
    // trade; any other code acts on the order of that number.
    void ExecuteOrderActionByNumber(void* sender, const QString& number, int action,
                                    const QStringList& selection = {});
    QString LastActionRefusal;
    // The builder of the action sets; GetOrderActions when unbound.
    std::function<TOrderActionSet(void* sender, TzubOrder* order)> OnGetOrderActions;
    bool MayJuniorDealerAct(const TexchOrder& order) const;
    bool IsOwnPlainOrder(const TzubOrder& order) const;
    bool CheckWorkOrderAccess(TzubOrder& order, int action);
    static bool IsPlainOrder(const TzubOrder& order);
    static bool IsFinishedNotDone(const TzubOrder& order);
    // The numbers of own plain orders; a sales-only user is told which were dropped.
    void FilterOwnOrders(const QStringList& numbers, QStringList& kept);
    bool RejectFromDialog(void* sender, TzubOrder* order) { return RejectOrder(sender, order, false); }

    // --- dialog events (the order dialog controller binds them) ---
    using TOrderEvent = std::function<bool(void* sender, TzubOrder* order)>;
    TOrderEvent OnAdjustAccount, OnChangeOrderAtPrice, OnChangeOrderAtQty, OnVoidAllocation,
        OnManualTradeRoute, OnRejectOrder, OnCustomInfoFilled, OnAllocateOrder, OnCombineOrder,
        OnTradeAllocation;
    std::function<bool(void* sender, const QStringList& orderNumbers)> OnPassOrders;
    std::function<bool(void* sender, TexchOrder* exchOrder)> OnAmendExchOrder, OnChangeExchOrder;
    std::function<bool(void* sender, const QString& tradeNo)> OnAmendTrade;
    std::function<bool(void* sender, TzubOrder* order, bool customerType)> OnWorkOrder;
    // The work dialog's submission (confirmation and the "work|" command); the work
    // service binds it.
    std::function<bool(QObject* sender, TzubOrder* workOrder)> OnSubmitWorkOrder;
    // --- hub events ---
    TOrderEvent OnCopyOrder, OnReverseFilled, OnReplaceRemaining;

    // --- changes ---
    bool ChangeOrder(void* sender, TzubOrder* order);
    bool ChangeOrderAndFlags(void* sender, TzubOrder* order);
    // Opens the change dialog of the last order placed in this session.
    void ChangeLastOrder();
    bool ResubmitOrderImage(void* sender, TzubOrder* order);
    bool ChangeOrderReference(void* sender, TzubOrder* order);
    double GetRemainingQtyOf(const TzubOrder& order) const;
    bool CheckParentMinimumQty(const TzubOrder& newOrder);

    // --- single-order state actions ---
    bool ActivateOrder(TzubOrder* order);
    bool InactivateOrder(TzubOrder* order);
    bool ConfirmOrder(void* sender, TzubOrder* order);
    // "reject|" with the order's text as the reason. Forced (the cross matching), it skips
    // the question and the sent-cross check but not the rights check, and carries 187.
    bool RejectOrder(void* sender, TzubOrder* order, bool force);
    bool ResetOrder(TzubOrder* order);
    bool CancelOrder(void* sender, TzubOrder* order);
    bool AskCancelOrder(void* sender, TzubOrder* order);
    bool ConfirmCancelOrder(void* sender, TzubOrder* order);
    bool CancelLiveParts(void* sender, TzubOrder* order);
    bool PlaceWholeQty(void* sender, TzubOrder* order);
    // The alerter's follow-up on an order: a refused new order placed again by the choice
    // of its warning dialog (0 unchanged, 1 odd lot, 2 anyway, 3 and 4 for approval, 5
    // confirmed), with every check; 6 on a listed order places the remainder anew through a
    // ticket and cancels the order.
    void HandleAlertAction(TzubOrder* order, int kind);
    bool AskCancelExchOrder(void* sender, TexchOrder* exchOrder);
    bool CancelExchOrder(void* sender, TexchOrder* exchOrder);
    bool CancelExchOrderDirect(void* sender, TexchOrder* exchOrder);
    bool IsCrossOrderSent(const TzubOrder& order);

    // --- exchange orders and trades ---
    bool ChangeExchOrder(void* sender, TexchOrder* exchOrder);
    bool SendAddTrade(void* sender, TexchOrder* exchOrder);
    bool SendAmendTrade(void* sender, TzubTrade* trade);
    bool SendCancelTrade(void* sender, TzubTrade* trade);
    void RejectTrade(void* sender, TzubTrade* trade);
    void ModifyTrade(void* sender, TzubTrade* trade);

    // --- attributes, pass and allocation ---
    bool ChangeOrderAttr(void* sender, TzubOrder* order);
    bool ChangeOrderAttrFlags(void* sender, TzubOrder* order);
    bool ChangeOrderRef(const QString& orderNumber, const QString& reference);
    bool ChangeOrderRefFlags(const QString& orderNumber, const QString& reference, int flags);
    bool SyncOrderRef(void* sender, TzubOrder* order);
    bool VoidAllocation(void* sender, TzubOrder* order);
    bool PassOrders(const QList<TzubOrder*>& orders, void* sender);
    bool AllocateOrder(void* sender, TzubOrder* order);
    // The names the order list's cross matching was first bound by.
    bool ChangeOrdSysRef(void* sender, TzubOrder* order) { return ChangeOrderAttr(sender, order); }
    bool ChangeOrdSysRefNInstructEx(void* sender, TzubOrder* order) {
        return ChangeOrderAttrFlags(sender, order);
    }
    bool ChangeOrdUserRef(void* sender, TzubOrder* order) { return SyncOrderRef(sender, order); }
    bool ActivateOrderNoConfirm(void* sender, TzubOrder* order);

    // Approves a waiting order ("activate|"); an order beyond the account's approve limit
    // asks first whether to force it.
    void ApproveOrder(TzubOrder* order);
    // The approval through the multiple-approval dialog when the order has approval
    // records waiting; true when it took the approval over. Bound by the approval dialogs.
    std::function<bool(TzubOrder* order)> OnApproveByApprovalId;
    // The approval remark dialog, bound where approval remarks are on: false when the user
    // closed it without OK.
    std::function<bool(QString& remark)> OnApprovalRemark;

    // Answers a request order: 27 approved, 28 rejected, 29 unchanged ("REQupdate|" and the
    // order's image, as this user); any other answer sends nothing. The order itself is
    // left as it is.
    void UpdateRequest(TzubOrder* order, int answer);
    bool SendRequestUpdate(TzubOrder& copy);

    // --- actions on many orders ---
    // Each picks the listed orders that allow the action, asks once for all of them and
    // runs the single-order action through ExecuteOrderActionByNumber, so every order still
    // meets its access and rights checks. False when nothing was done.
    bool ActivateAllOrders(void* sender, const QStringList& orders);
    bool InactivateAllOrders(void* sender, const QStringList& orders);
    bool CancelAllOrders(void* sender, const QStringList& orders);
    bool CancelAllBuyOrders(void* sender, const QStringList& orders);
    bool CancelAllSellOrders(void* sender, const QStringList& orders);
    bool ReverseAllOrders(void* sender, const QStringList& orders);
    bool SpreadUpAllOrders(void* sender, const QStringList& orders);
    bool SpreadDownAllOrders(void* sender, const QStringList& orders);
    bool ChangeAllOrdersReference(void* sender, const QStringList& orders);
    bool BulkCancelSelected(const QStringList& selection, TzubOrder* order);
    // "bulkcxl|": the order server cancels every order of the order's account, symbol and
    // side; only i-Mode asks first.
    bool ConfirmBulkCancel(void* sender, TzubOrder* order);
    bool ConfirmBulkCancelByPreference(void* sender, TzubOrder* order);
    bool SendBulkCancel(void* sender, TzubOrder* order);
    bool ActivatingAll() const { return m_activatingAll; }

    // --- reverse and price step ---
    bool ReverseOrder(void* sender, TzubOrder* order);
    bool ReverseOrderConfirm(void* sender, TzubOrder* order);
    // The opposite order for what was filled, with the entitlement and account checks.
    bool PlaceReverseOrder(TzubOrder* order);
    void OnReverseOrderUpdate(void* object);
    QStringList PendingReverses() const;
    bool SpreadUpOrder(void* sender, TzubOrder* order);
    bool SpreadDownOrder(void* sender, TzubOrder* order);
    bool SpreadUpOrderConfirm(void* sender, TzubOrder* order);
    bool SpreadDownOrderConfirm(void* sender, TzubOrder* order);
    bool SendPriceStepChange(void* sender, TzubOrder* order);

    // --- work orders and the worked flag ---
    bool SubmitWorkOrder(void* sender, TzubOrder* order);
    bool WorkOrder(void* sender, TzubOrder* order);
    void WorkOddLotRemainder(TzubOrder* order);
    bool SetWorkedFlag(void* sender, TzubOrder* order, bool setIt);
    bool ReleaseWorkedOrder(void* sender, TzubOrder* order);
    bool ReleaseWorkedFlags(TzubOrder* order);
    bool ReleaseCombinedWorkedOrder(TzubOrder* order);
    bool ReleaseChildWorkedFlags(TzubOrder* order);
    bool MarkParentWorked(TzubOrder* order);
    std::function<void(TzubOrder* order)> OnFmsManualCancel;

    // --- settlement instructions and risk commands ---
    bool SendCashSettlementInstruction(void* sender, const QString& message, bool skipConfirm,
                                       bool showDVP);
    bool SendStockSettlementInstruction(void* sender, const QString& message, bool skipConfirm,
                                        bool showDVP);
    bool ConfirmCashInstruction(TzubOrder* order, bool showDVP);
    bool ConfirmStockInstruction(TzubOrder* order, bool showDVP);
    bool ApproveSettlementInstruction(TzubOrder* order);
    // Credit resets: "RISK|" on the ITS link in i- and AE-Mode, the RISKMAN link on the desk.
    bool SendRiskCommand(void* sender, const QString& message);
    // The desk's RISKMAN writer; the program binds the connection manager's link.
    std::function<bool(const QByteArray& line)> OnSendRiskMan;
    bool QueryBuyingBalance(void* sender, const QString& account);

    // --- approvals, requests, booking ---
    bool ConfirmBooking(void* sender, TzubOrder* order, int code);
    bool DoneForDay(void* sender, TzubOrder* order);
    bool CompleteManualChange(void* sender, TzubOrder* order, int code);
    bool CompleteOpenWork(void* sender, TzubOrder* order);
    bool MarkOrderApproved(void* sender, TzubOrder* order);
    bool MarkOrderRejected(void* sender, TzubOrder* order);
    bool SendCrossFlagChange(void* sender, TzubOrder* order);
    // The books' trade move ("trdMove|15|<source order>|6|<target>|13|<user>|"): the
    // logged-in user moves the fills of one order onto an order it may act on.
    bool MoveTrade(const QString& reference, const QString& orderNumber);
    // A line of a known verb, through the send step.
    bool SendRawCommand(void* sender, const QString& line);
    bool ApproveByApprovalId(TzubOrder* order);
    bool RejectByApprovalId(TzubOrder* order);
    bool SetCustomInfo(void* sender, TzubOrder* order);
    bool BulkEditCustomInfo(void* sender, TzubOrder* order, const QStringList& selection);
    bool ChangeOrderCustomInfo(void* sender, TzubOrder* order);
    void ApplyCustomInfo(TzubOrder& order) const;
    std::function<bool(const QStringList& orders, TzubOrder* order)> OnCustomInfo;

    // --- deferred changes and cancels (the Qux desk) ---
    bool IsQueuedPendingOrder(const TzubOrder& order) const;
    bool SendOrQueueByMarketState(const QString& line, const TzubOrder& order, bool isChange);
    void QueueCommand(const QString& line, const TzubOrder& order, bool isChange);
    void QueueChange(const TzubOrder& order, const QString& line);
    void QueueCancel(const TzubOrder& order, const QString& line);
    void RemoveQueuedChange(const QString& orderNumber);
    void RemoveQueuedCancel(const QString& orderNumber);
    bool IsInHoldWindow() const;
    void OnMarketStatusChange(void* object);
    // Numbers and lines waiting, in the order they are sent.
    QStringList QueuedChanges() const { return m_changeQueue; }
    QStringList QueuedCancels() const { return m_cancelQueue; }
    // What is still held when the user leaves is named in the log and to the user.
    void WarnHeldCommands();
    // The Qux desk with PendOrder: changes and cancels go through the queue.
    bool DefersByMarketState() const { return m_settings.qux && m_settings.pendOrder; }

    // --- strategy and close-position lists ---
    bool PlaceStrategyOrders(const QList<TzubOrder*>& orders, void* sender, int mode);
    bool PlaceStrategyEntryOrders(const QList<TzubOrder*>& orders, void* sender);
    // The new-order checks of every order of a strategy, sending nothing; false at the
    // first order that fails (shown when showMessages).
    bool CheckStrategyOrder(const QList<TzubOrder*>& orders, bool showMessages);

    // The trade-warning bands: true when an order of that size and price is to be
    // confirmed. Unbound (no bands), every order is.
    std::function<bool(double qty, double price)> IsTradeWarning;

    // Workstation stamps of work orders; seams for tests.
    std::function<QString()> LocalIPAddress;
    std::function<QString()> MACAddress;

    // CLIENT APP settings, read once at construction.
    struct Settings {
        bool calculate = false, betterPrice = false, betterPriceDefaultYes = false;
        bool enableTradingPwd = false, disableSplitOpenClose = true, doOrdRequest = false;
        bool coverShortSell = true, tradeWarningDefaultNo = false, sendExch = true;
        bool showComNFeeBySymbolCur = false, calcPopup = false, needComplianceCheck = false;
        bool logPerformance = false, stopWarningReConfirmBox = false, hideConfirmationBCAN = true;
        QString desk, directOrderExch;
        QStringList commFeePopUpMarket, unShowAmountMarket, nonAOExchList;
        QStringList mktListForPriceBySpread, mktListForPriceByField;
        bool hasT1Window = false;
        int t1StartSec = 0, t1EndSec = 0;
        bool salesEntitled = false, roundSellOddLot = false, roundBuyOddLot = false;
        bool apprCWLOrder = true, singleApprove = false;
        bool allowCancelConfirm = false, allowNonFilledConfirm = false, fsAmendment = true;
        bool pendOrder = false, qux = false, approvalRemarks = false, cancelParent = false;
        bool changeOrdUseOutQty = false, showRemainingQty = false, changeDownCheck = false;
        bool changeOrderAddWorking = false, customerType = false;
        bool subACChangeOrderbyMaster = false, approvalIn = false;
        bool orderBookActionWarn = false, selectedActionWarn = true, workOrderELO = false;
        bool addWorkOrderELO = false, pwdfAllOrder = false;
    };
    const Settings& settings() const { return m_settings; }

private:
    // The name of a command in the log: a text, or a prefix and a value joined only when a
    // refusal is logged (a batch builds tens of thousands that are never shown).
    struct CommandName {
        CommandName(const QString& text) : value(text) {}
        CommandName(QStringView prefix, const QString& value) : prefix(prefix), value(value) {}
        QString text() const { return prefix.toString() + value; }
        QStringView prefix;
        QString value;
    };
    void readSettings();
    int mode() const;
    bool tradeWarning(const TzubOrder& order) const;
    // The question of an order above the warning quantity; false when the user declines.
    bool askWarningQty(TzubOrder* order, int warning, bool showMessages);
    QString userId() const;
    QString orderSourceCode() const;
    QString addCommand(TzubOrder& order) const;
    void stampReferences(TzubOrder& order);
    void stampAfterChecks(TzubOrder& order, bool withRequestRule);
    void stampRequestOddLotMaster(TzubOrder& order, bool withRequestRule);
    bool splitOpenClose(TzubOrder& order, std::unique_ptr<TzubOrder>& openCopy);
    bool sendAdd(TzubOrder& order);
    void keepLastOrder(const TzubOrder& order);
    void playOrderSound();
    int confirm(const QString& message, rt::TMsgDlgType type, rt::TMsgDlgButtons buttons,
                int colourKind);
    int showMessage(const QString& message, rt::TMsgDlgType type, rt::TMsgDlgButtons buttons,
                    rt::TMsgDlgBtn defaultButton = rt::mbNone);
    QString confirmationText(TzubOrder& order, bool afterCalc);
    bool runNewOrderChecks(TzubOrder* order, bool withEntitlement, bool withT1);
    bool sendLogged(const CommandName& command, const QString& line, const QString& key, int kind);
    void forgetExpiredCalculateIDs();
    bool orderActionAllowed(const TzubOrder& order) const;
    bool withinApprovalLimit(const TzubOrder& order) const;
    static bool Entitled(const QString& code);
    static QString TimeText();
    static QString QtyText(double qty);
    static QString PriceText(double price);
    static QString AmountText(double amount);
    bool refuse(const QString& why);
    bool refuseAccount(const TzubOrder& order, const QString& why);
    bool dispatchOrderCode(void* sender, TzubOrder& order, int action,
                           const QStringList& selection);
    bool raise(const TOrderEvent& event, const char* name, void* sender, TzubOrder* order);
    bool sendLine(const std::function<QString()>& build, const CommandName& what);
    bool sendOrDefer(const std::function<QString()>& build, const CommandName& what,
                     const TzubOrder& order, bool isChange);
    int askStateAction(const TConfirmEvent& ask, const QString& question, const TzubOrder& order);
    QString orderQuestion(const QString& pattern, TzubOrder& order, bool withAccount) const;
    void addMasterMarking(QString& line, const TzubOrder& order, bool ownAttrWhenNone) const;
    void addExchMasterMarking(QString& line, const TexchOrder& exch) const;
    bool changeGuards(TzubOrder& order, bool logAO);
    TzubOrder* listedOrder(const TzubOrder* order) const;
    bool exchCancelAgreed(const TexchOrder& exchOrder);
    bool stateCommand(TzubOrder* order, const char* verb, const char* asked,
                      const TConfirmEvent& ask, const QString& pendingKey, bool askNow,
                      const std::optional<quint32>& word);
    bool placedByMaster(const TzubOrder& order, int action);
    bool change(TzubOrder* order, bool withFlags);
    void noteWorked(const TexchOrder& order);
    QString currencyLine(const QString& own, const QString& symbol) const;

    // What the orders of one cancel of many share (the user, the rights the checks ask for,
    // the source and session stamps, the extra attributes' rewrite), worked out once when it
    // starts acting instead of once an order; set only while it acts.
    struct Batch;
    Batch* m_batch = nullptr;
    // A new order's line handed to SendCommand already in the form it leaves in, with the
    // keys the send step would otherwise read out of it; set only for that one call.
    struct PreparedAdd {
        QString* line = nullptr;  // given up to the send step
        QString account, orderRef;
    };
    const PreparedAdd* m_preparedAdd = nullptr;
    // The orders of the open checked submission that passed their checks quietly; null while
    // none is open. m_shown counts the messages and questions the checks have shown.
    std::unique_ptr<QSet<const TzubOrder*>> m_quietlyChecked;
    int m_shown = 0;
    // "opflag=" and the origin, the item the send step sets on a new order's attributes.
    const QString& opflagItem();
    QString m_opflagSource, m_opflagItem;
    QStringList m_sentAttrs;  // a new order's attributes as its line carries them
    // The line of the list's last new order, from which the next order's line is written
    // where the two share most fields; set only while a list's orders are sent.
    TOrderLineTemplate* m_lineTemplate = nullptr;
    // Adds the number to ActedOnOrders unless it is there. The list is appended to only here
    // and the alerter only takes numbers out, so a set beside it, made again whenever the
    // list's size is not the one this left, answers without walking the list (a dealer's
    // cancel of all the clients' orders notes tens of thousands).
    void noteActedOn(const QString& number);
    QSet<QString> m_actedOn;
    qsizetype m_actedOnSize = 0;
    // "ActOrg=" and the application's id: the origin item of a cancel's or reject's 487.
    QString actOrgText() const;
    void openBatch(Batch& batch);

    void takeEntitlements();
    TOrderActionSet m_entitledActions;
    TOrderActionSet m_lackedActions;
    bool m_lacksORDWorking = false;
    // The rights the action sets read, taken with the entitled set.
    struct {
        bool customInfo = false, preAdjAcc = false, pendRej = false, changeBySelf = false;
        bool cancelBySelf = false, apprExch = false, fractional = false;
    } m_setRights;
    QString m_login;

    Settings m_settings;
    bool m_tradingPwdBox = false;
    bool m_keepExchangeTag = false;
    bool m_waitingCalc = false;
    QStringList m_sendExchSpecial;
    bool m_sendExchSpecialActive = false;
    // Takes back the calculations still waiting for the order-server session whose ID the
    // test picks, and forgets them (a newer one replacing them when it is named).
    void withdrawCalculations(const std::function<bool(const QString&)>& which,
                              const QString& newer);
    QStringList m_pendingCalcIds;
    QList<qint64> m_pendingCalcTimes;
    // The order lines of each pending calculation, for the notice when it goes unanswered.
    QHash<QString, QString> m_pendingCalcOrders;
    void forgetCalculation(int index);
    std::shared_ptr<rt::ClockTimer> m_calcAnswerTimer;
    void calcAnswerDue();
    // "Account : ..", "Symbol : ..", "Qty : ..", "Price : ..", "Side : ..", one a line.
    QString calcOrderLines(const TzubOrder& order) const;
    double m_lastCommission = 0, m_lastTransCost = 0;
    QString m_lastCommissionText, m_lastTransCostText;
    std::unique_ptr<TzubOrder> m_lastOrder;
    std::unique_ptr<TDispatchItem> m_dispatchItem;
    bool listAction(void* sender, const QStringList& orders, int filter, int perOrder,
                    const QString& question, bool ask, bool askPassword, bool cancelKind,
                    const QString& key, bool* running);
    bool cancelSide(void* sender, const QStringList& orders, int side, const char* resKey);
    QString bracketQuestion(TzubOrder& order) const;
    bool placeKept(const QList<TzubOrder*>& kept, bool closing);
    bool askInstruction(TzubOrder* order, bool showDVP, const QString& lines, int colour);
    bool markApproval(TzubOrder* order, quint32 word, const QString& what);
    bool bulkCancel(void* sender, TzubOrder* order, bool askOn);
    bool buildLine(const std::function<QString()>& build, const CommandName& what, QString& line);
    // The fields a manual trade resends with every change, its manual bit inverted.
    static void addManualTradeFields(orderaction::Line& l, const TzubOrder& order);
    // A change or cancel marked as a request (DoOrdRequest, or a parent on the request
    // desk), or a sales user's parent marked worked; the order's request bits are cleared.
    void addRequestMarking(orderaction::Line& l, TzubOrder& order, bool withSymbol) const;
    bool priceStep(void* sender, TzubOrder* order, bool up, bool confirming);
    bool reverse(void* sender, TzubOrder* order);
    bool work(TzubOrder* order, bool fromDialog);
    bool settlement(const QString& message, bool skipConfirm, bool showDVP, bool cash);
    bool approvalById(TzubOrder* order, bool approve);
    bool simpleCommand(const char* verb, TzubOrder* order, const QString& what,
                       const std::function<void(orderaction::Line&)>& middle, bool withTime = true);
    QString resourceText(const char* key) const;
    bool m_activatingAll = false, m_inactivatingAll = false;
    QHash<QString, std::shared_ptr<TzubOrder>> m_pendingReverses;
    bool m_reverseListening = false;
    quint64 m_linesWritten = 0;
    QString m_customName, m_customValue, m_customRef;
    bool m_customConfirmed = false;
    QStringList m_changeQueue, m_cancelQueue;  // "number=line", first queued first
    QHash<QString, std::shared_ptr<TzubOrder>> m_changeOrders, m_cancelOrders;
    TNotifyHandle m_marketHandle;
    TNotifyHandle m_closePosModeHandle;  // the user's confirmed close-position level

    QList<void*> m_calcItems;
};

class TKx2ModelSet;

// The program's command writer: the message sender, kind 1 by account, kind 3 by user.
bool SendThroughMessageSender(const QByteArray& data, const QString& key, int kind, int flag);

// Binds the model set's "order action service" row: the maker creates the service (it lives
// until the program ends), gives it the mode's order list and the sound player, sends its
// commands through the message sender, ties the calculate results to the hub and publishes
// it.
void BindOrderActionService(TKx2ModelSet& set);

// A new order's quantities split by whole lots over five rows of percentages: each share
// rounded up to whole lots, no row filled once the order is covered and the last rows
// trimmed so the rows never add up to more than the order (a 64-bit computation).
// Percentages all 0, or a lot size of 0 or less: the whole order in row 1.
QList<qint64> ComputeSplit(const QList<int>& percentages, qint64 totalQty, qint64 lotSize);
