#pragma once

#include "exchOrder.h"

#include <QStringList>

#include <functional>
#include <memory>

class TzubOrder;

// Per-market rule object of order entry (MarketInfo.h holds the markets' classes): the
// order instructions of the order's exchange, read from and written to its flag word.
class TmarketInfo {
public:
    explicit TmarketInfo(TzubOrder* order = nullptr) : order(order) {}
    virtual ~TmarketInfo() = default;
    virtual void syncIn() = 0;
    virtual void syncOut() = 0;
    // A new rule object of the source's kind bound to the order, or nullptr when the
    // source is of another kind.
    virtual TmarketInfo* deepCopy(TmarketInfo* source, TzubOrder* order) = 0;
    // Whether a user with these entitlement codes may use the instruction of that property
    // (an empty name asks for the market as a whole).
    virtual bool isEntitle(const QString& propertyName, const QStringList& entitlements) = 0;

    TzubOrder* order;
};

// An order of the order server: one order number, its exchange orders and, for work
// orders, its child work orders; adds the order-only fields, the derived quantities and
// the remark.
class TzubOrder : public TexchOrder {
public:
    TzubOrder();
    ~TzubOrder() override;

    static std::unique_ptr<TzubOrder> CreateFromCommand(const QByteArray& line);
    static std::unique_ptr<TzubOrder> CreateFromCommand(const QString& line);
    // Makes the rule object of an order built from a row; unset, such orders have none.
    // The model set binds the market rules' factory.
    static std::function<TmarketInfo*(TzubOrder* order)>& MarketInfoMaker();
    // Gives the order a rule object of its own (freed with the order).
    void SetOwnMarketInfo(TmarketInfo* info);

    void readField(const RecordField& field) override;
    QString DDSImageMessage() const override;
    // The same image written at the end of `m` (after a command word, say).
    void AppendImageMessage(QString& m) const;
    // The fields of the image handed to the sink in the order they are written, the
    // exchange order's first (see walkExchFields).
    template <class Sink>
    void walkLineFields(Sink& sink) const;
    QString statusMessage() const override;
    void reset() override;
    QString GetBuySellText() const override;
    QString GetRemark() override;
    using TexchOrder::RawStatus;
    int RawStatus(const QString& text) const override;
    TQuantity CalculateQueuQty() const override;
    // The queue quantity summed over the exchange orders, whatever CalcORDQueQtyByUI says.
    TQuantity CalculateQueuQtyFromExchOrders() const;
    int statusNumber() const override;
    double GetDonePercent() const override;

    void assignNoMarket(const TzubOrder& source);
    void assign(const TzubOrder& source);
    void assign(const TexchOrder& source) { TexchOrder::assign(source); }
    // A reset followed by an assign of the source, without clearing first what the assign
    // writes over.
    void resetAndAssign(const TzubOrder& source);
    TexchOrder* addExchOrder(TexchOrder* exchOrder);
    TElHashList* exchOrderList() const { return m_exchOrders.get(); }
    void AddChildWorkOrder(TzubOrder* child);
    TElHashList* GetChildWorkOrderList() const { return m_children.get(); }
    // The exchange-order lists whose trades are this order's fills: a parent work order's
    // child work orders', then its own (fills moved onto the parent land there); any other
    // order's own.
    QList<const TElHashList*> FillExchOrderLists() const;

    void calAveragePrice();
    double getAveragePrice() const { return avgPrice; }
    TQuantity GetRemainingQty() const;
    TQuantity getAvailableQty() const;
    TQuantity GetWorkOrderOutQty() const;
    bool GetChangeDownQty(int& qty) const;
    int GetDisplayStatusNumber(bool completeOpenEnd) const;
    QString GetDisplayStatusMessage(bool completeOpenEnd) const;
    bool IsConfirmedOrder() const { return status == 7 || (statusFlags & 1); }
    // Still working at the server: pending, partly filled, inactive, or in a status code
    // this client does not know (a state of the server's own, in which the order is live and
    // may be cancelled). Every view that lists working orders asks here.
    bool IsWorking() const;
    QString GetConfTime() const { return IsConfirmedOrder() ? orderTime : QString(); }
    QString GetConfUser() const { return IsConfirmedOrder() ? lastUser() : QString(); }
    bool IsWorkOrder() const { return flags1 & 0x1; }
    bool IsParentWorkOrder() const { return flags1 & 0x10000000; }

    // Extra attributes.
    QString getInvestorID() const { return ExtraAttr("InvestorID"); }
    QString GetDealer() const { return ExtraAttr("DLR"); }
    QString GetDestBroker() const { return ExtraAttr("BRK"); }
    QString GetClearBroker() const { return ExtraAttr("CBRK"); }
    QString GetCCOGInvestorID() const { return ExtraAttr("CCOGInvestorID"); }
    QString GetBCAN() const { return ExtraAttr("BCAN"); }
    QString GetClientOrderID() const { return ExtraAttr("109"); }
    QString GetOriginalOrderNum() const { return ExtraAttr("ORDID"); }
    QString GetBulkOrderGroupID() const { return ExtraAttr("BulkOrderGroupID"); }
    QString GetHKIDR() const;
    QString GetOrigPrice() const;
    QString GetBBAction() const;
    QString GetCDMRemark() const;
    QString GetUUID() const;

    // Remark parts (composed in OrderRemark.cpp).
    QString GetGTCRemark() const;
    QString GetAlgoCmdRemark() const;
    QString GetBBOCloseRemark() const;
    QString GetCompSysRefRemark() const;
    QString GetCutLossRemark() const;
    QString GetAddOrderFractionalTradeRemark() const;
    QString GetChangeOrderFractionalTradeRemark() const;

    // The order's own properties first, then those of the exchange order.
    QVariant GetPropValue(const QString& name) override;
    QStringList PublishedProperties() const override;
    // Order numbers of the child work orders, in list order.
    QStringList ChildWorkOrderNumbers() const;

    // Published properties with the order's meaning.
    QString ROrder_No() const { return zubOrderNo; }
    QString RSide() const { return GetBuySellText(); }
    TPrice RPrice1() const { return price1; }
    TQuantity RFill_Qty() const { return fillQty; }
    double RFill_Price() const { return getAveragePrice(); }
    TQuantity RRemain() const { return GetRemainingQty(); }
    QString RStatus() const { return statusMessage(); }
    QString ROrder_Time() const { return createTime; }
    QString ROrder_Date() const { return orderDate(); }
    QString RRemark() { return GetRemark(); }
    QString ROrder_Source() const { return orderSource; }
    TQuantity RQueu_Qty() const { return CalculateQueuQty(); }
    QString RApproval_ID() const { return approvalId(); }
    QString RReject_ID() const { return rejectId(); }
    QString RLast_User() const { return lastUser(); }
    QString RCurrency() const { return currency; }
    QString RAppReason() const { return appReason(); }
    QString REXE_Time() const { return exeTime; }
    QString RRef_ID() const { return userRef; }
    QString RSysRefValue() const { return sysRefValue(); }
    double RHeld() const { return held; }
    QString RInvestor_ID() const { return getInvestorID(); }
    int RReqStatus() const { return reqStatus; }
    QString RLastTrdNum() const { return lastTrdNum(); }
    QString RreqNum() const { return reqNum(); }
    QString RBB_ACTION() const { return GetBBAction(); }
    QString RCDMRemark() const { return GetCDMRemark(); }
    QString RAPPROVAL_LIMIT() const { return approvalLimit(); }
    QString RBASKET_ID() const { return basketId(); }
    QString RWAVE_ID() const { return waveId(); }
    QString RUUID() const { return GetUUID(); }
    QString ROriginalOrdNum() const { return GetOriginalOrderNum(); }
    TElHashList* RChildWorkOrder() const { return GetChildWorkOrderList(); }
    QString RAlgoCommand() const { return algoCommand(); }
    QString RCutLossRemark() const { return GetCutLossRemark(); }
    QString RDealer() const { return GetDealer(); }
    TQuantity RAvailableQty() const { return getAvailableQty(); }
    QString RDestBroker() const { return GetDestBroker(); }
    QString RClearBroker() const { return GetClearBroker(); }
    QString RLastOrderTime() const { return orderTime; }
    QString RCCOGInvestor_ID() const { return GetCCOGInvestorID(); }
    QString RConfUser() const { return GetConfUser(); }
    QString RConfTime() const { return GetConfTime(); }
    QString RBCAN() const { return GetBCAN(); }
    QString RClientOrderID() const { return GetClientOrderID(); }
    QString ROrigPrice() const { return GetOrigPrice(); }
    QString RHKIDR() const { return GetHKIDR(); }

    // Order-only texts most orders leave unset, kept by tag with the exchange part's (see
    // TexchOrder::refNo).
    const QString& requestCommand() const { return m_rare.get(187); }
    void setRequestCommand(const QString& v) { m_rare.set(187, v); }
    const QString& appReason() const { return m_rare.get(188); }
    void setAppReason(const QString& v) { m_rare.set(188, v); }
    // Figures of an order calculation: 100, 402, 403, 404, 405, 421, 422, 423 ("0" after
    // a reset) and 428 (kept by a reset).
    const QString& ccassFee() const { return m_rare.get(100); }
    void setCcassFee(const QString& v) { m_rare.set(100, v); }
    const QString& commission() const { return m_rare.get(402); }
    void setCommission(const QString& v) { m_rare.set(402, v); }
    const QString& stampDuty() const { return m_rare.get(403); }
    void setStampDuty(const QString& v) { m_rare.set(403, v); }
    const QString& levy() const { return m_rare.get(404); }
    void setLevy(const QString& v) { m_rare.set(404, v); }
    const QString& transactionCost() const { return m_rare.get(405); }
    void setTransactionCost(const QString& v) { m_rare.set(405, v); }
    const QString& tradingFee() const { return m_rare.get(421); }
    void setTradingFee(const QString& v) { m_rare.set(421, v); }
    const QString& tax() const { return m_rare.get(422); }
    void setTax(const QString& v) { m_rare.set(422, v); }
    const QString& icLevy() const { return m_rare.get(423); }
    void setIcLevy(const QString& v) { m_rare.set(423, v); }
    const QString& otherCharges() const { return m_rare.get(428); }
    void setOtherCharges(const QString& v) { m_rare.set(428, v); }
    // 3410 to 3418, in the symbol's currency.
    static constexpr int kCalcFigures = 9;
    const QString& calcFigure(int i) const { return m_rare.get(3410 + i); }
    void setCalcFigure(int i, const QString& v) { m_rare.set(3410 + i, v); }
    const QString& tag407() const { return m_rare.get(407); }
    void setTag407(const QString& v) { m_rare.set(407, v); }
    const QString& waveId() const { return m_rare.get(456); }
    void setWaveId(const QString& v) { m_rare.set(456, v); }
    const QString& approvalLimit() const { return m_rare.get(458); }
    void setApprovalLimit(const QString& v) { m_rare.set(458, v); }
    const QString& approvalId() const { return m_rare.get(460); }
    void setApprovalId(const QString& v) { m_rare.set(460, v); }
    const QString& rejectId() const { return m_rare.get(462); }
    void setRejectId(const QString& v) { m_rare.set(462, v); }
    const QString& lastUser() const { return m_rare.get(463); }
    void setLastUser(const QString& v) { m_rare.set(463, v); }
    // Of the account, stamped by the managerial report.
    const QString& customerType() const { return m_rare.get(kTextCustomerType); }
    void setCustomerType(const QString& v) { m_rare.set(kTextCustomerType, v); }
    const QString& reqNum() const { return m_rare.get(530); }
    void setReqNum(const QString& v) { m_rare.set(530, v); }
    const QString& valueDate() const { return m_rare.get(1000); }
    void setValueDate(const QString& v) { m_rare.set(1000, v); }
    const QString& lastTrdNum() const { return m_rare.get(1113); }
    void setLastTrdNum(const QString& v) { m_rare.set(1113, v); }
    const QString& Last_MOD_Time() const { return m_rare.get(kTextListModTime); }
    void setLast_MOD_Time(const QString& v) { m_rare.set(kTextListModTime, v); }
    // The algorithm's command (440), the basket, or for a child work order its parent (455),
    // the system reference's name and value (485, 486), the desk (488) and the expiry date
    // (495): most orders carry none of them.
    const QString& algoCommand() const { return m_rare.get(440); }
    void setAlgoCommand(const QString& v) { m_rare.set(440, v); }
    const QString& basketId() const { return m_rare.get(455); }
    void setBasketId(const QString& v) { m_rare.set(455, v); }
    const QString& sysRefName() const { return m_rare.get(485); }
    void setSysRefName(const QString& v) { m_rare.set(485, v); }
    const QString& sysRefValue() const { return m_rare.get(486); }
    void setSysRefValue(const QString& v) { m_rare.set(486, v); }
    const QString& desk() const { return m_rare.get(488); }
    void setDesk(const QString& v) { m_rare.set(488, v); }
    const QString& expiryDate() const { return m_rare.get(495); }
    void setExpiryDate(const QString& v) { m_rare.set(495, v); }

    // Order-only figures most orders leave at zero, in a block of their own: the credit
    // change (70), tag 71, the net proceeds (95), the approval change (459) and the two
    // latencies (1003, 1004).
    double creditChange() const { return m_orderFigures.get().creditChange; }
    void setCreditChange(double v) { m_orderFigures.set(&OrderFigures::creditChange, v); }
    double tag71() const { return m_orderFigures.get().tag71; }
    void setTag71(double v) { m_orderFigures.set(&OrderFigures::tag71, v); }
    double netProceeds() const { return m_orderFigures.get().netProceeds; }
    void setNetProceeds(double v) { m_orderFigures.set(&OrderFigures::netProceeds, v); }
    double approvalChange() const { return m_orderFigures.get().approvalChange; }
    void setApprovalChange(double v) { m_orderFigures.set(&OrderFigures::approvalChange, v); }
    qint64 latency1003() const { return m_orderFigures.get().latency1003; }
    void setLatency1003(qint64 v) { m_orderFigures.set(&OrderFigures::latency1003, v); }
    qint64 latency1004() const { return m_orderFigures.get().latency1004; }
    void setLatency1004(qint64 v) { m_orderFigures.set(&OrderFigures::latency1004, v); }

    // Order-only fields, with their tags.
    QString currency;         // 23
    QString orderSource;      // 400
    QString exeTime;          // of the last trade, set by the order list
    QStringList gtcOriginal;  // 1304
    double serverQueueQty = 0;  // 122
    double workingQty = 0;      // 401
    double held = 0;            // 503
    double amount = 0;          // 1117
    double avgPrice = 0;
    double turnover = 0;
    TmarketInfo* mktinfo = nullptr;
    int tag22 = 0;
    int statusFlags = 0;  // 442
    int tag1109 = 0;
    int reqStatus = 0;  // 1116
    int copyFlags = 0;  // 1 copied from a quote, 2 buy, 4 sell suggested
    bool changed = false;

private:
    // The order-only rare texts that a reset clears (the figures of a calculation it sets
    // to "0" apart) and those an assign copies; the other charges (428), the figures in the
    // symbol's currency and the list's modification time are neither, as ever.
    // Both in rising order, as the table keeps its texts.
    static constexpr std::initializer_list<int> kOrderResetTags = {
        187, 188, 407, 440, 455, 456, 458, 460, 462, 463, 485, 486, 488, 495, 530, 1000, 1113};
    static constexpr std::initializer_list<int> kOrderCopiedTags = {
        kTextCustomerType, 100, 187, 188, 402, 403, 404, 405, 407, 421, 422, 423, 440, 455, 456,
        458, 460, 462, 463, 485, 486, 488, 495, 530, 1000, 1113};
    static_assert(std::is_sorted(kOrderResetTags.begin(), kOrderResetTags.end()));
    static_assert(std::is_sorted(kOrderCopiedTags.begin(), kOrderCopiedTags.end()));

    RecordFieldSink lineFieldSink() const override;
    void resetOrderOnly();
    void copyOrderOnly(const TzubOrder& s);

    struct OrderFigures {
        double creditChange = 0;
        double tag71 = 0;
        double netProceeds = 0;
        double approvalChange = 0;
        qint64 latency1003 = 0;
        qint64 latency1004 = 0;
    };
    TRecordFigures<OrderFigures> m_orderFigures;
    std::unique_ptr<TElHashList> m_children;
    std::unique_ptr<TElHashList> m_exchOrders;
    // The rule object that assign made for this order; set orders hold their own.
    std::unique_ptr<TmarketInfo> m_ownMarket;
};

// A settlement instruction: flag word 2 bit 0 (cash) or bit 1 (stock).
bool IsSIOrder(const TzubOrder* order);

// While on, the remark of an order reads as that of an order change. Scoped: the
// confirmation code holds one while it reads the remark of a change.
class ChangeOrderRemarkMode {
public:
    ChangeOrderRemarkMode();
    ~ChangeOrderRemarkMode();
    ChangeOrderRemarkMode(const ChangeOrderRemarkMode&) = delete;
    ChangeOrderRemarkMode& operator=(const ChangeOrderRemarkMode&) = delete;
    static bool IsOn();
};
