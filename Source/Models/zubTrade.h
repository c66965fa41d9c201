#pragma once

#include "ChangeNotifier.h"
#include "RecordCodec.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

// One fill of an exchange order as the order server reports it.
class TzubTrade : public TChangeNotifier {
public:
    TzubTrade();
    ~TzubTrade() override;

    static std::unique_ptr<TzubTrade> CreateFromCommand(const QByteArray& line);
    static std::unique_ptr<TzubTrade> CreateFromCommand(const QString& line);
    void ReadCommand(const QByteArray& line);

    // Stores one tag; a tag that is not a whole number stores nothing.
    void updateField(const QString& tag, const QString& value);
    void readField(const RecordField& field);
    QString DDSImageMessage() const;
    // The image, or false (logged) when a field cannot travel; what writers of images call.
    bool TryImageMessage(QString& image) const;

    virtual QString GetBuySellText() const;
    virtual QString RawStatus(int code) const;
    virtual int RawStatus(const QString& text) const;
    virtual QString GetSymbol() const;

    // Copies every field except the two symbol names.
    void assign(const TzubTrade& source);
    QString statusMessage() const;
    double getBuyQty() const { return side == 0 ? fillQty : 0; }
    double getSellQty() const { return side == 1 ? fillQty : 0; }
    QString getPrincipal() const { return PrincipalText(principal); }
    QString getTradeType() const { return TradeTypeText(tradeType); }
    QString getHedge() const { return HedgeText(hedge); }
    QString getShortSell() const { return ShortSellText(shortSell); }
    // Trimmed value of a name of the trade attributes (tag 457).
    QString GetSystemRefBy(const QString& name) const;
    QString getengname();
    QString getchiname();
    void AssignName();

    // Published properties by name for the views; an unknown name gives an invalid value.
    virtual QVariant GetPropValue(const QString& name);
    // Names of the published properties, in declaration order.
    virtual QStringList PublishedProperties() const;

    QString RUser() const { return user; }
    QString RAccount() const { return account; }
    QString ROrder_No() const { return tradeNo; }
    QString RSymbol() const { return symbol; }
    QString RSide() const { return GetBuySellText(); }
    TQuantity RFill_Qty() const { return fillQty; }
    TPrice RFill_Price() const { return fillPrice; }
    QString RStatus() const { return statusMessage(); }
    QString RBrokerID() const { return brokerId(); }
    QString REXE_Time() const { return exeTime; }
    QString RRemark() const { return remark; }
    QString RExch() const { return exchange; }
    QString RSymbolEng() { return getengname(); }
    QString RSymbolChi() { return getchiname(); }
    double RBuyQty() const { return getBuyQty(); }
    double RSellQty() const { return getSellQty(); }
    QString RExch_No() const { return exchNo; }
    QString RPrincipal() const { return getPrincipal(); }
    QString RTradeType() const { return getTradeType(); }
    QString RShortsell() const { return getShortSell(); }
    QString RHedge() const { return getHedge(); }
    QString RRunner() const { return runner(); }
    TBuySellSide ROrderType() const { return side; }

    // Texts most trades never carry, kept in the trade's table of rare texts.
    const QString& attrText() const { return m_rare.get(457); }
    void setAttrText(const QString& v) { m_rare.set(457, v); }
    const QString& symbolEng() const { return m_rare.get(kTextSymbolEng); }
    void setSymbolEng(const QString& v) { m_rare.set(kTextSymbolEng, v); }
    const QString& symbolChi() const { return m_rare.get(kTextSymbolChi); }
    void setSymbolChi(const QString& v) { m_rare.set(kTextSymbolChi, v); }
    const QString& destination() const { return m_rare.get(78); }
    void setDestination(const QString& v) { m_rare.set(78, v); }
    // The counterparty broker (45) and the runner (418), as the exchange order keeps them.
    const QString& brokerId() const { return m_rare.get(45); }
    void setBrokerId(const QString& v) { m_rare.set(45, v); }
    const QString& runner() const { return m_rare.get(418); }
    void setRunner(const QString& v) { m_rare.set(418, v); }
    const QString& extraText() const { return m_rare.get(kTextExtra); }  // for derived records
    void setExtraText(const QString& v) { m_rare.set(kTextExtra, v); }
    // The day of a trade loaded from the history; the live feed's carry none.
    const QString& tradeDate() const { return m_rare.get(kTextTradeDate); }
    void setTradeDate(const QString& v) { m_rare.set(kTextTradeDate, v); }
    void setRareText(int tag, const QString& v) { m_rare.set(tag, v); }

    QString exchNo;       // 7
    QString tradeNo;      // 8
    QString symbol;       // 0
    QString account;      // 10
    QString user;         // 13
    QString remark;       // 25
    QString exeTime;      // 33
    QString exchange;     // 20
    QString orderNo;      // 6
    TPrice fillPrice = 0;    // 3
    TQuantity fillQty = 0;   // 4
    TBuySellSide side = -1;  // 11
    int hedge = 0;           // 47
    int principal = 0;       // 46
    int shortSell = 0;       // 101
    int tradeType = 0;       // 43
    int settleType = 0;      // 44
    int status = 0;          // 5
    bool extraFlag = false;
    // 457 as name=value items, kept in a block of their own made when the list has any.
    const QStringList& attrList() const;
    void setAttrList(const QStringList& items);

private:
    // Keys of the rare texts that no line carries, below every tag.
    enum : int {
        kTextSymbolEng = -1,
        kTextSymbolChi = -2,
        kTextExtra = -3,
        kTextCmpFiledUnder = -4,
        kTextTradeDate = -5,
    };
    // Whether the exchange order's company trades list it; next to extraFlag, one word for both.
    bool m_cmpFiled = false;
    TRecordTexts m_rare;

    friend class TZUBOrderBaseList;
    // Where the order list filed the trade: the exchange order number of its trade list or
    // of the trades waiting for that exchange order (empty when not filed), and the
    // exchange order whose company trades list it (few trades are: a rare text). Kept on the
    // trade, so filing costs no table of its own; assign never copies them.
    QString m_filedUnder;
    const QString& cmpFiledUnder() const { return m_rare.get(kTextCmpFiledUnder); }
    void setCmpFiledUnder(const QString& v) { m_rare.set(kTextCmpFiledUnder, v); }
    std::unique_ptr<QStringList> m_attrList;
    // The trades waiting for one exchange order are a chain through the trades, latest
    // first, whose head the list's index holds under that number's hash (with any other
    // number of the same hash in the same chain). A trade that waits holds the number it
    // waits for and the next of its chain in a block made when it starts waiting, which
    // few trades do.
    struct Waiting {
        QString exchNo;
        TzubTrade* next = nullptr;
    };
    std::unique_ptr<Waiting> m_waiting;
};

// A trade of the SEHK manual (off-exchange) trades, which may be booked to an order.
class TzubSEHKManuTrade : public TzubTrade {
public:
    // Booked when the order list, or else the manual-trade list, knows its exchange order
    // with an order number.
    bool isBookedTrade() const;
    bool RBooked() const { return isBookedTrade(); }
    QVariant GetPropValue(const QString& name) override;
    QStringList PublishedProperties() const override;
};
