#pragma once

#include "EntitlementData.h"
#include "zubOrder.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

// The markets' order instructions. Each order holds one rule object of its exchange
// (SEHK, its odd-lot trade orders, HKFE, every other exchange), which presents the
// instructions as W-properties (read and write) and R-properties (read), moves them from
// and to the order's flag word and fields, copies them between orders and tells which a
// user may use. The stop price, principal type, open/close, broker and reference number
// properties read and write the order's own fields.

// Flag-word bits (tag 40) of the instructions.
namespace OrderFlag {
constexpr int Kind = 0x1F;  // 1 market order, 3 odd lot
constexpr int MarketOrder = 1;
constexpr int OddLot = 3;
constexpr int Manual = 0x20;
constexpr int FAK = 0x80;
constexpr int FOK = 0x100;
constexpr int AO = 0x200;
constexpr int Enhanced = 0x400;
constexpr int StopLimit = 0x800;
constexpr int OddTrade = 0x20000;
constexpr int GoodTillWeek = 0x100000;
}  // namespace OrderFlag

using TOrderInstruct = bool;

// The published instruction properties by name; each class answers its own names.
class TMarketInfoProperties : public TmarketInfo {
public:
    using TmarketInfo::TmarketInfo;
    // An invalid value for a name the class does not publish.
    virtual QVariant GetPropValue(const QString& name) const = 0;
    // False for a name the class does not publish or a read-only one.
    virtual bool SetPropValue(const QString& name, const QVariant& value) = 0;
    virtual QStringList PublishedProperties() const = 0;

    TPrice getStoppx() const;
    void setStoppx(TPrice value);
};

class SEHKinfo : public TMarketInfoProperties {
public:
    explicit SEHKinfo(TzubOrder* order);
    void syncIn() override;
    void syncOut() override;
    TmarketInfo* deepCopy(TmarketInfo* source, TzubOrder* order) override;
    bool isEntitle(const QString& propertyName, const QStringList& entitlements) override;
    QVariant GetPropValue(const QString& name) const override;
    bool SetPropValue(const QString& name, const QVariant& value) override;
    QStringList PublishedProperties() const override;

    TOrderInstruct WManual = false, WOddlot = false, WShort_Sell = false, WSTOP_LIMIT = false,
                   WFOK = false, WFAK = false, WAO = false, WEnhancedOrder = false,
                   WGoodtillWeek = false, WMarketorder = false;
};

class HKFEinfo : public TMarketInfoProperties {
public:
    explicit HKFEinfo(TzubOrder* order);
    void syncIn() override;
    void syncOut() override;
    TmarketInfo* deepCopy(TmarketInfo* source, TzubOrder* order) override;
    bool isEntitle(const QString& propertyName, const QStringList& entitlements) override;
    QVariant GetPropValue(const QString& name) const override;
    bool SetPropValue(const QString& name, const QVariant& value) override;
    QStringList PublishedProperties() const override;

    int getPrinType() const;
    void setPrinType(int value);
    int getOC() const;
    void setOC(int value);

    TOrderInstruct WAO = false, WManual = false, WFOK = false, WFAK = false, WSTOP_LIMIT = false;
};

class DefaultInfo : public TMarketInfoProperties {
public:
    explicit DefaultInfo(TzubOrder* order);
    void syncIn() override;
    void syncOut() override;
    TmarketInfo* deepCopy(TmarketInfo* source, TzubOrder* order) override;
    bool isEntitle(const QString& propertyName, const QStringList& entitlements) override;
    QVariant GetPropValue(const QString& name) const override;
    bool SetPropValue(const QString& name, const QVariant& value) override;
    QStringList PublishedProperties() const override;

    TOrderInstruct WManual = false, WSTOP_LIMIT = false, WFOK = false, WFAK = false;
};

// SEHK odd-lot trade orders: only the counterparty broker and the reference number.
class SEHKOddLotTradeInfo : public TMarketInfoProperties {
public:
    explicit SEHKOddLotTradeInfo(TzubOrder* order);
    void syncIn() override {}
    void syncOut() override {}
    TmarketInfo* deepCopy(TmarketInfo* source, TzubOrder* order) override;
    bool isEntitle(const QString&, const QStringList&) override { return true; }
    QVariant GetPropValue(const QString& name) const override;
    bool SetPropValue(const QString& name, const QVariant& value) override;
    QStringList PublishedProperties() const override;

    QString GetBroker() const;
    void SetBroker(const QString& value);
    QString GetRefNum() const;
    void SetRefNum(const QString& value);
};

// The rule object of the order's exchange (compared exactly), already read from the
// order. The caller owns it and frees it with the order.
TmarketInfo* MarketInfoFactory(TzubOrder* order);

// The order books' status filters.
enum TFilterType {
    ftInactive,
    ftComplete,
    ftCancel,
    ftPartial,
    ftPend,
    ftSplit,
    ftConfirm,
    ftReject,
    ftQueueing,
    ftPartCancel,
    ftPartialReject,
    ftAppr,
    ftSord,
    ftAlloc,
    ftDone
};
using TFilterTypes = QSet<TFilterType>;
using TFilterActionEvent = std::function<void(const TFilterTypes& filteractionset,
                                              const QString& filterfield,
                                              const QString& filtervalue)>;
extern QString DefaultStatusFilter;
