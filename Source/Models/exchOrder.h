#pragma once

#include "ChangeNotifier.h"
#include "RecordCodec.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <memory>

class TElHashList;
class TzubOrder;
class TzubTrade;
template <class R>
class TRecordFieldTable;

// One order as placed at an exchange (a sub-order of an order-server order), and the base
// of the order record. Each record is its own notifier: views register on it and hear
// when its names arrive or when the order list updates it.
class TexchOrder : public TChangeNotifier {
public:
    TexchOrder();
    ~TexchOrder() override;

    // A record read from a line in the ANSI code page (or as text, converted to it).
    static std::unique_ptr<TexchOrder> CreateFromCommand(const QByteArray& line);
    static std::unique_ptr<TexchOrder> CreateFromCommand(const QString& line);
    // Applies every pair of a line (its first word skipped) through updateField.
    void ReadCommand(const QByteArray& line);

    // Stores one tag; a tag that is not a whole number stores nothing.
    void updateField(const QString& tag, const QString& value);
    // Stores one pair; a value that does not convert is logged.
    virtual void readField(const RecordField& field);
    virtual QString DDSImageMessage() const;
    // The image, or false (logged) when a field cannot travel; what writers of images call.
    bool TryImageMessage(QString& image) const;
    virtual QString statusMessage() const;
    virtual void reset();
    virtual QString GetBuySellText() const;
    virtual QString GetRemark();
    virtual QString RawStatus(int code) const;
    virtual int RawStatus(const QString& text) const;
    virtual TQuantity CalculateFillQty() const;
    virtual TQuantity CalculateQueuQty() const;
    virtual int statusNumber() const;
    virtual double GetDonePercent() const;
    virtual void NotifierUpdate();
    virtual QString GetSymbol() const;

    void assign(const TexchOrder& source);
    // Becomes the exchange order that a trade implies.
    void assign(const TzubTrade& trade);
    // Lists the trade under its number, or copies it onto the one listed already.
    TzubTrade* addTrade(TzubTrade* trade);
    void addCMPTrade(TzubTrade* trade);
    // Takes every listing of the trade off the company-trade list.
    void removeCMPTrade(const TzubTrade* trade);
    // Trades of this exchange order in arrival order (null until the first).
    TElHashList* tradeList() const { return m_trades.get(); }
    // Trades of the CMP feed as they arrived, repeats included.
    const QList<TzubTrade*>& cmpTradeList() const;

    QString GetOrderOptionInfo() const;
    QString getengname();
    QString getchiname();
    void AssignName();

    double getBuyQty() const { return side == 0 ? qty : 0; }
    double getSellQty() const { return side == 1 ? qty : 0; }
    double getBuyQueuQty() const { return side == 0 ? CalculateQueuQty() : 0; }
    double getSellQueuQty() const { return side == 1 ? CalculateQueuQty() : 0; }
    // Value of a name of the extra attributes (tag 487); the first item of a name wins.
    QString ExtraAttr(const QString& name) const { return ExtraAttrValue(extraAttrs, name); }

    // Published properties by name for the views; an unknown name gives an invalid value.
    virtual QVariant GetPropValue(const QString& name);
    // Writes one of the writable properties (the W and C ones); false, and nothing
    // changed, for another name or a value that does not convert to the property's type.
    bool SetPropValue(const QString& name, const QVariant& value);
    // Names of the published properties, in declaration order.
    virtual QStringList PublishedProperties() const;

    // Writable published properties: the same fields as the read-only ones.
    QString WAccount() const { return account; }
    TSymbol WSymbol() const { return symbol; }
    TPrice WPrice() const { return price; }
    TQuantity WQuantity() const { return qty; }
    TBuySellSide WOrder_Side() const { return side; }
    TPrice CPrice() const { return price; }
    TQuantity CQuantity() const { return qty; }

    // Published properties.
    QString RUser() const { return user; }
    QString RAccount() const { return account; }
    QString ROrder_No() const { return orderNo; }
    QString RSymbol() const { return symbol; }
    QString RSide() const { return GetBuySellText(); }
    TQuantity RQty() const { return qty; }
    TPrice RPrice() const { return price; }
    QString RStatus() const { return statusMessage(); }
    QString ROrder_Time() const { return orderTime; }
    QString RRemark() { return GetRemark(); }
    QString RExch() const { return exchange; }
    TQuantity RQueu_Qty() const { return CalculateQueuQty(); }
    QString RSymbolEng() { return getengname(); }
    QString RSymbolChi() { return getchiname(); }
    QString RBrokerID() const { return destination(); }
    QString Rref_no() const { return refNo(); }
    double RBuyQty() const { return getBuyQty(); }
    double RSellQty() const { return getSellQty(); }
    double RBuyQueuQty() const { return getBuyQueuQty(); }
    double RSellQueuQty() const { return getSellQueuQty(); }
    QString ROrderOptionInfo() const { return GetOrderOptionInfo(); }
    QString RZubOrder_No() const { return zubOrderNo; }
    QString RCounterParty() const { return counterParty(); }
    QString RUser_Ref() const { return userRef; }
    QString RRunner() const { return runner(); }
    QString RriskCtrlLevel() const { return riskCtrlLevel(); }
    QString RLast_MOD_Time() const { return lastModTime(); }
    QString RGateway() const { return gateway(); }
    TBuySellSide ROrderType() const { return side; }
    double RDonePercent() const { return GetDonePercent(); }

    // Figures most records leave at zero, kept in a block of their own: the prices of tags
    // 493 and 494, the allocation quantity (1105) and 1106 to 1108 (tag1105(0) to (3)).
    TPrice price3() const { return m_figures.get().price3; }
    void setPrice3(TPrice v) { m_figures.set(&Figures::price3, v); }
    TPrice price4() const { return m_figures.get().price4; }
    void setPrice4(TPrice v) { m_figures.set(&Figures::price4, v); }
    double tag1105(int i) const { return m_figures.get().tag1105[i]; }
    void setTag1105(int i, double v) {
        if (m_figures.has() || v != 0 || std::signbit(v))
            m_figures.edit().tag1105[i] = v;
    }

    // Texts most records leave unset, kept by tag in the record's table of rare texts;
    // read and written as the fields they were, through these. The order list and the
    // order database loaders set them directly.
    const QString& symbolEng() const { return m_rare.get(kTextSymbolEng); }
    void setSymbolEng(const QString& v) { m_rare.set(kTextSymbolEng, v); }
    const QString& symbolChi() const { return m_rare.get(kTextSymbolChi); }
    void setSymbolChi(const QString& v) { m_rare.set(kTextSymbolChi, v); }
    // From the symbol's static data.
    const QString& symbolCurrency() const { return m_rare.get(kTextSymbolCurrency); }
    void setSymbolCurrency(const QString& v) { m_rare.set(kTextSymbolCurrency, v); }
    const QString& refNo() const { return m_rare.get(15); }
    void setRefNo(const QString& v) { m_rare.set(15, v); }
    const QString& counterParty() const { return m_rare.get(45); }
    void setCounterParty(const QString& v) { m_rare.set(45, v); }
    const QString& destination() const { return m_rare.get(78); }
    void setDestination(const QString& v) { m_rare.set(78, v); }
    const QString& runner() const { return m_rare.get(418); }
    void setRunner(const QString& v) { m_rare.set(418, v); }
    const QString& riskCtrlLevel() const { return m_rare.get(2020); }
    void setRiskCtrlLevel(const QString& v) { m_rare.set(2020, v); }
    const QString& lastModTime() const { return m_rare.get(1119); }
    void setLastModTime(const QString& v) { m_rare.set(1119, v); }
    const QString& shortSessionId() const { return m_rare.get(191); }
    void setShortSessionId(const QString& v) { m_rare.set(191, v); }
    const QString& gateway() const { return m_rare.get(632); }
    void setGateway(const QString& v) { m_rare.set(632, v); }
    const QString& systemRef() const { return m_rare.get(457); }
    void setSystemRef(const QString& v) { m_rare.set(457, v); }
    // The day of a record loaded from the order query or the history (the live feed's are
    // today's and carry none).
    const QString& orderDate() const { return m_rare.get(kTextOrderDate); }
    void setOrderDate(const QString& v) { m_rare.set(kTextOrderDate, v); }
    // The rare texts by tag, as the field tables store them.
    void setRareText(int tag, const QString& v) { m_rare.set(tag, v); }

    // Fields, with the tag that fills each. The order list and the order database
    // loaders fill them directly.
    QString zubOrderNo;                // 6
    QString orderNo;                   // 7 exchange order number
    QString symbol;                    // 0
    QString account;                   // 10
    QString user;                      // 13
    QString message;                   // 25
    QString orderTime;                 // 33 time of the last change
    QString createTime;                // 501
    QString exchange;                  // 20
    QString userRef;                   // 74
    TPrice price = 0;                  // 3
    TPrice price1 = 0;                 // 41 stop or trigger price
    TPrice price2 = 0;                 // 42
    TQuantity qty = 0;                 // 4
    TQuantity fillQty = 0;             // 34
    TBuySellSide side = -1;            // 11
    int status = 0;                    // 5
    int instruction = 0;               // 40
    int flags1 = 0;                    // 489
    int flags2 = 0;                    // 490
    int flags3 = 0;                    // 491
    int flags4 = 0;                    // 492
    int hedge = 0;                     // 47
    int origin = 0;                    // 46
    int shortSell = 0;                 // 101
    int tag35 = 0;
    int tag48 = 0;
    int openClose = 0;       // 12
    int errorCode = 0;       // 39
    int rejectCode = 0;      // 464
    int tradeType = 0;       // 43
    int settleType = 0;      // 44
    // Kept on the record by the order list.
    int previousStatus = 0;
    QStringList extraAttrs;  // 487

    // The figures of the last line that could not be read as numbers ("1O00"), by tag, with
    // the text as it came: price 3, quantity 4, filled quantity 34, prices 41 and 42. The
    // line's number stays unread: the order list keeps what the held record had for it, and
    // a figure the record never had a value for is shown empty (noValueTags), never as 0.
    // Views mark the record while any is listed; the next readable line clears them.
    // Both lists are kept in a block of their own, made for the first such figure: most
    // records never have one.
    const QList<QPair<int, QString>>& unreadableFigures() const;
    const QList<int>& noValueTags() const;
    void setUnreadableFigures(const QList<QPair<int, QString>>& figures,
                              const QList<int>& noValue);
    bool ShowsNoValue(int tag) const { return m_unread && m_unread->noValue.contains(tag); }
    // "QTY [1O00]" and the like, for the mark of the record's row.
    QString UnreadableFiguresText() const;

    // Kept on the record by the order list.
    double cmpTradedQty() const { return m_figures.get().cmpTradedQty; }
    void setCmpTradedQty(double v) { m_figures.set(&Figures::cmpTradedQty, v); }
    double cmpTradedAvgPrice() const { return m_figures.get().cmpTradedAvgPrice; }
    void setCmpTradedAvgPrice(double v) { m_figures.set(&Figures::cmpTradedAvgPrice, v); }
    int cmpFillState() const { return m_figures.get().cmpFillState; }
    void setCmpFillState(int v) { m_figures.set(&Figures::cmpFillState, v); }
    // The order of the session's order list that lists this exchange order among its own,
    // set and cleared by that list alone (assign never copies it), so a trade's add finds
    // the order without looking its number up again.
    TzubOrder* m_listedIn = nullptr;

protected:
    // A figure whose text did not read: listed, and its field left as it was.
    void noteUnreadable(const RecordField& field);
    // Keys of the rare texts that no line carries, below every tag.
    enum : int {
        kTextSymbolEng = -1,
        kTextSymbolChi = -2,
        kTextSymbolCurrency = -3,
        kTextCustomerType = -4,
        kTextListModTime = -5,
        kTextOrderDate = -6,
    };
    // The rare texts of the exchange-order part that an assign copies and a reset clears
    // (the symbol's two names are not: they come from its static data, not from a line), in
    // rising order, as the table keeps its texts, so that a copy walks the two side by side.
    static constexpr std::initializer_list<int> kExchCopiedTags = {
        kTextOrderDate, kTextSymbolCurrency, 15, 45, 78, 191, 418, 457, 632, 1119, 2020};
    static_assert(std::is_sorted(kExchCopiedTags.begin(), kExchCopiedTags.end()));
    static constexpr std::initializer_list<int> kExchResetTags = kExchCopiedTags;
    TRecordTexts m_rare;

    // The reader a line's pairs are handed to: readField of the record's own class, called
    // without a virtual call each. A class that overrides readField overrides this too.
    virtual RecordFieldSink lineFieldSink() const;
    // The exchange-order table of tags, which the order reads its lines through first.
    static const TRecordFieldTable<TexchOrder>& exchFieldTable();
    void writeExchPart(QString& message) const;
    // Hands the fields of the exchange order's image to the sink in the order they are
    // written (the sinks of TOrderLineTemplate: the writer, the template's recorder and its
    // matcher), so every use of the image reads the same fields.
    template <class Sink>
    void walkExchFields(Sink& sink) const;
    void resetExch();
    // What a reset clears and an assign does not write: its trades and previous status.
    void resetUncopied();

private:
    struct Figures {
        TPrice price3 = 0;
        TPrice price4 = 0;
        double tag1105[4] = {0, 0, 0, 0};
        double cmpTradedQty = 0;
        double cmpTradedAvgPrice = 0;
        int cmpFillState = 0;
    };
    TRecordFigures<Figures> m_figures;
    struct UnreadableFigures {
        QList<QPair<int, QString>> figures;
        QList<int> noValue;
    };
    std::unique_ptr<UnreadableFigures> m_unread;
    std::unique_ptr<TElHashList> m_trades;
    // Made at the first company trade, which few exchange orders have.
    std::unique_ptr<QList<TzubTrade*>> m_cmpTrades;
};

// Flag word 3 bit 0x200; with bit 0x10 as well a combined parent.
bool IsFMSOrder(const TexchOrder* record);
bool IsFMSCombParentOrder(const TexchOrder* record);

// Order kind: the low five bits of the instruction word.
inline int OrderKind(int instruction) {
    return instruction & 0x1F;
}
