/*
 * Turns clicks on quote cells into orders and passes application events to listeners on named
 * channels. A selection reported by the record services reaches HandleLibCopyPrice, which fills a
 * short-lived order and fires it; price and quantity depend on the clicked attribute id, the
 * item's exchange and the cached copy style. That style and the two exchange lists are read when
 * the hub is built and stay as they are until the settings methods run again. Orders and event
 * records built here are gone once the method that made them returns, so a listener has to copy
 * what it wants to keep.
 */
#include "Kx2EventMgr.h"

#include "AttrObject.h"
#include "RecordServices.h"
#include "VendorDDSNetworkModel.h"
#include "rtSysUtils.h"
#include "zubOrder.h"

#include <memory>

namespace {

// A switch of price server is announced on the hub's channel, wherever it came from.
const bool switchServerBound = [] {
    // The hub is looked up when the callback runs, not when it is assigned. Program start
    // therefore builds no hub, and a hub made after ResetInstance still gets the announcement.
    TVendorDDSNetworkModel::OnSwitchServer = [] {
        TKx2EventMgr::GetInstance()->DispatchSwitchServerUpdate();
    };
    // The value itself carries nothing; it gives the constant an initialiser, which is what makes
    // the assignment above run at static initialisation.
    return true;
}();

std::unique_ptr<TKx2EventMgr>& eventMgrSlot() {
    // A function-local static is built on first use, so the slot exists even for a caller that
    // runs during static initialisation.
    static std::unique_ptr<TKx2EventMgr> hub;
    return hub;
}

bool inRange(int id, int low, int high) {
    // Both ends belong to the range: 51 to 54 takes in 51 and 54.
    return id >= low && id <= high;
}

// The value of an attribute as a number; false when it is not one.
bool attrNumber(const TAttrObject* item, int id, double& out) {
    // The item is dereferenced without a test, so callers rule out null first, as GetCopyOrderInfo
    // and getOrderQty do.
    return rt::TryStrToFloat(item->getValue(id), out);
}

double attrOrZero(const TAttrObject* item, int id) {
    double v = 0;
    return attrNumber(item, id, v) ? v : 0;
}

// Adds up consecutive attributes, both ends included; one that is not a number counts as 0, and a
// range whose end lies before its start gives 0. From 51 to 53 it adds three values.
double attrSum(const TAttrObject* item, int from, int to) {
    double sum = 0;
    for (int id = from; id <= to; ++id)
        sum += attrOrZero(item, id);
    return sum;
}

}  // namespace

// Both steps go through TRecordServices::Instance(), so the services must be usable by the time
// the first hub is built.
TKx2EventMgr::TKx2EventMgr() {
    BindSelection();
    InitializeSetting();
}

void TKx2EventMgr::BindSelection() {
    TRecordServices& services = TRecordServices::Instance();
    // Dropping this hub's own entry first lets BindSelection be called again without a second
    // handler, which would turn one click into two orders.
    services.DeleteOnSelect(this);
    services.AddOnSelect(this, [this](const TAttrObject* item, int id, bool dblClick) {
        HandleLibCopyPrice(item, id, dblClick);
    });
}

TKx2EventMgr::~TKx2EventMgr() {
    // The selection handler captured this hub's pointer, so it has to go before the hub does.
    TRecordServices::Instance().DeleteOnSelect(this);
    ClearAllCallback();
    ClearAllChanelCallback();
}

TKx2EventMgr* TKx2EventMgr::GetInstance() {
    std::unique_ptr<TKx2EventMgr>& hub = eventMgrSlot();
    // The slot stays empty until the constructor has finished. Code run by the constructor must
    // therefore not call GetInstance, as that would start building another hub.
    if (!hub)
        hub = std::make_unique<TKx2EventMgr>();
    return hub.get();
}

void TKx2EventMgr::ResetInstance() {
    // Pointers handed out by earlier GetInstance calls dangle from here on.
    eventMgrSlot().reset();
}

void TKx2EventMgr::HandleCopyPriceStyleUpdate() {
    const QString style = TRecordServices::Instance().Preference("CopyPriceStyle");
    // Only the first letter counts, in either case, so "last" and "L" both give style 1. The empty
    // test comes first because an empty string has no character 0; it ends up in the default style
    // 0.
    const QChar first = style.isEmpty() ? QChar() : style[0].toUpper();
    if (first == QLatin1Char('N')) {
        m_copyPriceStyle = 2;
    } else if (first == QLatin1Char('L')) {
        m_copyPriceStyle = 1;
    } else if (first == QLatin1Char('S')) {
        m_copyPriceStyle = 3;
    } else {
        m_copyPriceStyle = 0;
    }
}

void TKx2EventMgr::InitializeSetting() {
    HandleCopyPriceStyleUpdate();
    const TRecordServices& services = TRecordServices::Instance();
    auto readList = [&](const char* key, QStringList& list, const QString& always) {
        const QString value = services.ClientApp(key);
        // An empty setting leaves the list as it was, while a filled one replaces it. The entry
        // that must be present is then appended only if missing, so running this again adds no
        // duplicate: "A,B" becomes A, B, SEHK for the first list. Entries are not trimmed, so a
        // space after a comma would become part of the name.
        if (!value.isEmpty())
            list = value.split(QLatin1Char(','));
        if (!list.contains(always))
            list.append(always);
    };
    readList("MktListForPriceBySpread", m_spreadPriced, QStringLiteral("SEHK"));
    readList("MktListForPriceByField", m_fieldPriced, QStringLiteral("HKFE"));
}

int TKx2EventMgr::getOrderType(int id) {
    // The ranges cover price and quantity cells alike, so a click on either kind gets the same
    // side. Ids outside both tests, such as 3 and 1001, give -1 although GetCopyOrderInfo still
    // takes a price from them.
    if (id == 1 || id == 16 || inRange(id, 51, 59) || inRange(id, 81, 84) || id == 175 ||
        id == 176 || inRange(id, 3136, 3140) || inRange(id, 3155, 3159) ||
        inRange(id, 3180, 3184)) {
        return 1;
    }
    if (id == 2 || id == 19 || inRange(id, 61, 69) || inRange(id, 91, 94) || id == 177 ||
        id == 178 || inRange(id, 3146, 3150) || inRange(id, 3165, 3169) ||
        inRange(id, 3190, 3194)) {
        return 0;
    }
    return -1;
}

// Fills in only what the clicked cell can supply. Symbol and exchange are set for any id once the
// checks pass, while price and quantity keep the values the order came with when the attribute is
// not a number, the id is unknown or the style asks for no quantity.
void TKx2EventMgr::GetCopyOrderInfo(const TAttrObject* item, int id, TzubOrder* order) const {
    if (!item || item->key.isEmpty() || !order)
        return;
    order->symbol = item->key;
    order->exchange = item->getValue(20);

    const int style = m_copyPriceStyle;
    const bool spreadPriced = m_spreadPriced.contains(order->exchange);
    // An exchange named in both lists counts as spread-priced.
    const bool fieldPriced = !spreadPriced && m_fieldPriced.contains(order->exchange);
    auto setPriceFrom = [&](int attr) {
        double v = 0;
        if (attrNumber(item, attr, v))
            order->price = v;
    };
    // The first attribute that holds a number, else the second.
    auto setPriceEither = [&](int attr, int fallback) {
        double v = 0;
        if (attrNumber(item, attr, v) || attrNumber(item, fallback, v))
            order->price = v;
    };
    // Moves the base price by a number of ticks, negative for downwards. The price is written only
    // when the base is a number and GetNextPrice reports success, so a failed step never leaves a
    // half-computed price in the order.
    auto stepFrom = [&](int baseAttr, int ticks) {
        double base = 0;
        if (!attrNumber(item, baseAttr, base))
            return;
        double stepped = 0;
        if (TRecordServices::Instance().GetNextPrice(item->getValue(73), ticks, base, stepped)) {
            order->price = stepped;
        }
    };
    // A depth level: stepped by ticks from the best price on spread-priced exchanges,
    // its own price field elsewhere.
    auto depthPrice = [&](int baseAttr, int ticks, int fieldAttr) {
        // An exchange in neither list gets no price from a depth cell. A click on 53 steps three
        // ticks down from attribute 1 on a spread-priced exchange, but reads attribute 83 on a
        // field-priced one.
        if (spreadPriced) {
            stepFrom(baseAttr, ticks);
        } else if (fieldPriced) {
            setPriceFrom(fieldAttr);
        }
    };
    auto qtyWhen = [&](bool condition) {
        if (condition)
            order->qty = getOrderQty(item, id);
    };
    // In these two styles a depth cell also sets the quantity: getOrderQty takes it from attribute
    // 24 in style 1 and from the cumulated queue in style 3.
    const bool queueStyle = style == 1 || style == 3;

    // These cells hold the price themselves, so the clicked id is also the attribute to read.
    // Among them are the fields 81 to 84 and 91 to 94, which the depth cells 51 to 54 and 61 to 64
    // use on field-priced exchanges.
    if (inRange(id, 1, 3) || inRange(id, 81, 84) || inRange(id, 91, 94) || id == 1001 ||
        inRange(id, 3180, 3184) || inRange(id, 3190, 3194)) {
        setPriceFrom(id);
        qtyWhen(style == 1);
    } else if (id == 16 || id == 55) {
        setPriceFrom(1);
        // Cell 16 sets the quantity in every style, while 55, which takes the same price, does so
        // only in styles 1 and 3. The pair 19 and 65 below works alike from attribute 2.
        qtyWhen(id == 16 || queueStyle);
    } else if (id == 19 || id == 65) {
        setPriceFrom(2);
        qtyWhen(id == 19 || queueStyle);
    } else if (inRange(id, 51, 54)) {
        // Ids 51 to 54 become -1 to -4 ticks, and adding 30 leads to their price fields 81 to 84.
        depthPrice(1, 50 - id, id + 30);
        qtyWhen(queueStyle);
    } else if (inRange(id, 56, 59)) {
        // Ids 56 to 59 give the same -1 to -4 ticks, but here the clicked id is itself the price
        // field.
        depthPrice(1, -(id - 55), id);
        qtyWhen(queueStyle);
    } else if (inRange(id, 61, 64)) {
        depthPrice(2, id - 60, id + 30);
        qtyWhen(queueStyle);
    } else if (inRange(id, 66, 69)) {
        depthPrice(2, id - 65, id);
        qtyWhen(queueStyle);
    } else if (inRange(id, 3136, 3140)) {
        // The deeper levels carry on where the first four stop: 3136 gives -5 ticks and 3140 gives
        // -9.
        depthPrice(1, -(id - 3131), id);
        qtyWhen(queueStyle);
    } else if (inRange(id, 3146, 3150)) {
        depthPrice(2, id - 3141, id);
        qtyWhen(queueStyle);
    } else if (inRange(id, 3155, 3159)) {
        // Same ticks as the 3136 block, -5 for 3155 to -9 for 3159, with the price fields 25 ids
        // higher, at 3180 to 3184.
        depthPrice(1, 3150 - id, id + 25);
        qtyWhen(queueStyle);
    } else if (inRange(id, 3165, 3169)) {
        depthPrice(2, id - 3160, id + 25);
        qtyWhen(queueStyle);
    } else if (id == 175) {
        setPriceEither(175, 1);
        qtyWhen(style == 1);
    } else if (id == 177) {
        setPriceEither(177, 2);
        qtyWhen(style == 1);
    } else if (id == 176) {
        // Cell 176 takes its price from 175, falling back to 1, because its own attribute is read
        // as a quantity in getOrderQty.
        setPriceEither(175, 1);
        qtyWhen(true);
    } else if (id == 178) {
        setPriceEither(177, 2);
        qtyWhen(true);
    }
}

// Reads the quantity by the cached style, whatever the clicked cell. A null item, an unknown style
// or an id that style 3 does not cover gives 0.
int TKx2EventMgr::getOrderQty(const TAttrObject* item, int id) const {
    if (!item)
        return 0;
    auto either = [&](int attr, int fallback) {
        double v = 0;
        if (attrNumber(item, attr, v) || attrNumber(item, fallback, v))
            return v;
        // Written as 0.0 because both returns of the lambda must deduce the same type, double.
        return 0.0;
    };
    double qty = 0;
    switch (m_copyPriceStyle) {
        case 0:
            // Cells 176 and 178 fall back to 16 and 19 when their own attribute is not a number. A
            // zero there is a number and is kept.
            if (id == 176) {
                qty = either(176, 16);
            } else if (id == 178) {
                qty = either(178, 19);
            } else {
                qty = attrOrZero(item, id);
            }
            break;
        case 1:
            qty = attrOrZero(item, 24);
            break;
        case 2:
            // GetCopyOrderInfo still asks for a quantity on cells 16, 19, 176 and 178 in this
            // style, so those set the order's quantity to 0 while other cells leave it alone.
            qty = 0;
            break;
        case 3:
            // The cumulative queue: the best level plus every level up to the one clicked.
            if (id == 16 || id == 55) {
                qty = attrOrZero(item, 16);
            } else if (id == 19 || id == 65) {
                qty = attrOrZero(item, 19);
            } else if (inRange(id, 51, 54)) {
                // For id 53 this adds attributes 16, 51, 52 and 53.
                qty = attrOrZero(item, 16) + attrSum(item, 51, id);
            } else if (inRange(id, 56, 59)) {
                // The price cells sit 5 ids above their quantities, so 58 sums 51 to 53, the same
                // total as a click on 53.
                qty = attrOrZero(item, 16) + attrSum(item, 51, id - 5);
            } else if (inRange(id, 61, 64)) {
                qty = attrOrZero(item, 19) + attrSum(item, 61, id);
            } else if (inRange(id, 66, 69)) {
                qty = attrOrZero(item, 19) + attrSum(item, 61, id - 5);
            } else if (id == 176) {
                qty = either(176, 16);
            } else if (id == 178) {
                qty = either(178, 19);
            } else if (inRange(id, 3136, 3140)) {
                // All four nearer levels count in full before the deeper ones begin. Adding 19
                // maps the price cell to its quantity: 3138 sums 3155 to 3157 on top of 16 and 51
                // to 54.
                qty = attrOrZero(item, 16) + attrSum(item, 51, 54) + attrSum(item, 3155, id + 19);
            } else if (inRange(id, 3146, 3150)) {
                qty = attrOrZero(item, 19) + attrSum(item, 61, 64) + attrSum(item, 3165, id + 19);
            } else if (inRange(id, 3155, 3159)) {
                qty = attrOrZero(item, 16) + attrSum(item, 51, 54) + attrSum(item, 3155, id);
            } else if (inRange(id, 3165, 3169)) {
                qty = attrOrZero(item, 19) + attrSum(item, 61, 64) + attrSum(item, 3165, id);
            }
            break;
        default:
            break;
    }
    // The cast drops any fraction, so 1500.7 gives 1500.
    return static_cast<int>(qty);
}

// A double click asks for the order to be shown with its side set; a single click only copies it
// and hands the side over as a flag.
void TKx2EventMgr::HandleLibCopyPrice(const TAttrObject* item, int id, bool dblClick) {
    if (!item || item->key.isEmpty())
        return;
    auto order = std::make_unique<TzubOrder>();
    TRecordServices::Instance().SetGlobalSelection(0, item->key);
    GetCopyOrderInfo(item, id, order.get());
    // Bit 1 is set on every order made here; on a single click, bit 2 marks side 0 and bit 4 side
    // 1, and a cell of neither side adds no further bit.
    order->copyFlags |= 1;
    const int orderType = getOrderType(id);
    if (dblClick) {
        order->side = orderType;
        DispatchShowOrder(this, order.get());
    } else {
        if (orderType == 0) {
            order->copyFlags |= 2;
        } else if (orderType == 1) {
            order->copyFlags |= 4;
        }
        DispatchCopyOrder(this, order.get());
    }
    // Fired last and for both kinds of click, with the same order object, so it carries whatever a
    // listener of the first event changed in it.
    FireChannelizedEvent(kx2cid::LIBCOPYSYMBOL, order.get());
}

// Defines a dispatch method that passes its object on unchecked, null included. The channel is
// looked up in kx2cid, so a misspelt one does not compile. Default arguments live in the class
// declaration and cannot be given here.
#define KX2_HUB_DISPATCH(Operation, Channel)           \
    void TKx2EventMgr::Operation(TObjectRef object) {  \
        FireChannelizedEvent(kx2cid::Channel, object); \
    }

// Method and channel names need not match word for word, so the second argument decides who hears
// the event.
KX2_HUB_DISPATCH(DispatchAcctEncodingUpdate, ACCTENCODINGUPDATE)
KX2_HUB_DISPATCH(DispatchAcctInfoStyleUpdate, ACCTINFOSTYLE)
KX2_HUB_DISPATCH(DispatchAcctModelReloadData, ACCTMODELREFRESH)
KX2_HUB_DISPATCH(DispatchAcctPreferenceUpdate, ACCTPREFERENCE)
KX2_HUB_DISPATCH(DispatchExchangeListUpdate, EXCHANGELISTUPDATE)
KX2_HUB_DISPATCH(DispatchExchangeRuleUpdate, EXCHANGERULEUPDATE)
KX2_HUB_DISPATCH(DispatchClosePosModelUpdate, CLOSEPOSMODEL)
KX2_HUB_DISPATCH(DispatchColorUpdate, COLORUPDATE)
KX2_HUB_DISPATCH(DispatchApplyNewAcctGroup, APPLYACCTGROUP)
KX2_HUB_DISPATCH(DispatchFlashUpdate, FLASHUPDATE)
KX2_HUB_DISPATCH(DispatchFontUpdate, FONTUPDATE)
KX2_HUB_DISPATCH(DispatchFullScreen, FULLSCREENREQUEST)
KX2_HUB_DISPATCH(DispatchRestoreScreen, RESTORESCREENREQUEST)
KX2_HUB_DISPATCH(DispatchlangUpdate, LANGUPDATE)
KX2_HUB_DISPATCH(DispatchManualCxl, FMSMANUALCXL)
KX2_HUB_DISPATCH(DispatchMessagePopupPrefUpdate, MESSAGEPOPUPPREF)
KX2_HUB_DISPATCH(DispatchMktDataColorStyleUpdate, MKTDATACOLORSTYLECHANGE)
KX2_HUB_DISPATCH(DispatchMktQtyGrpBtnUpdate, MKTQTYGRPBTN)
KX2_HUB_DISPATCH(DispatchNewAccountOpen, NEWACCOUNTOPEN)
KX2_HUB_DISPATCH(DispatchNoExistAcct, NOEXISTACCT)
KX2_HUB_DISPATCH(DispatchUpdateShortCutKey, UPDATESHORTCUTKEY)
KX2_HUB_DISPATCH(DispatchUpdateSymbol, UPDATESYMBOL)
KX2_HUB_DISPATCH(DispathEntrySymbolChange, ENTRIYSYMBOLCHANGE)
KX2_HUB_DISPATCH(DispathLMEPosPrfUpdate, LMEPOSPRFUPDATE)
KX2_HUB_DISPATCH(DispathSimulationOrder, SIMULATIONORDER)
KX2_HUB_DISPATCH(DispatchPLCostUpdate, PLCOSTUPDATE)
KX2_HUB_DISPATCH(DispatchPreSymbolItem, PRESYMBOLUPDATE)
KX2_HUB_DISPATCH(DispatchProductLoanCapUpdate, PRODUCTLOANCAPUPDATE)
KX2_HUB_DISPATCH(DispatchProductMarginRatioUpdate, PRODUCTMARGINRATIOUPDATE)
KX2_HUB_DISPATCH(DispatchQtySizeUpdate, QTYSIZEUPDATE)
KX2_HUB_DISPATCH(DispatchReplyBroadcastMsg, REPLYBROADCASTMSG)
KX2_HUB_DISPATCH(DispatchSavePreSymbolItem, SAVEPRESYMBOL)
KX2_HUB_DISPATCH(DispatchSendBroadcastMsg, SENDBROADCASTMSG)
KX2_HUB_DISPATCH(DispatchServerStateUpdate, SERVERSTATE)
KX2_HUB_DISPATCH(DispatchHeartbeatUpdate, HEARTBEATMON)
KX2_HUB_DISPATCH(DispatchHotListChanged, HOTLISTCHANGED)
KX2_HUB_DISPATCH(DispatchShowCashClienInMCWUpdate, SHOWCASHCLIENTINMCW)
KX2_HUB_DISPATCH(DispatchShowAllMCRecordInMMUpdate, MMSHOWALLMCRECORD)
KX2_HUB_DISPATCH(DispatchSoundUpdate, SOUNDUPDATE)
KX2_HUB_DISPATCH(DispatchSpecialBrokerIDUpdate, SPECIALBROKERID)
KX2_HUB_DISPATCH(DispatchSwitchServerUpdate, SWITCHSERVERUPDATE)
KX2_HUB_DISPATCH(DispatchAcctUpdateToPV, OBCOPYACCTTOPV)
KX2_HUB_DISPATCH(DispatchSymbolModifyOrderCmd, SYMBOLMODIFYORDERCMD)
KX2_HUB_DISPATCH(DispatchCopyPriceDoubleClickUpdate, COPYPRICEDOUBLECLICK)
KX2_HUB_DISPATCH(DispatchDataPrecisionUpdate, DATAPRECISION)
KX2_HUB_DISPATCH(DispatchOBAutoFilterUpdate, OBAUTOFILTERPREF)
KX2_HUB_DISPATCH(DisPatchAutoFilterValueUpdate, AUTOFILTERVALUEUPDATE)
KX2_HUB_DISPATCH(DispatchOBChildOrdPreUpdate, OBCHILDORDPREF)
KX2_HUB_DISPATCH(DispatchOBCommPrefUpdate, OBCOMMPREF)
KX2_HUB_DISPATCH(DispatchOnFormShown, FORMSHOWN)
KX2_HUB_DISPATCH(DispatchOrderEntryPrefUpdate, ORDERENTRYPREF)
KX2_HUB_DISPATCH(DispatchOtherSettingUpdate, OTHERSETTINGUPDATE)
#undef KX2_HUB_DISPATCH

#define KX2_HUB_DISPATCH_PAIR(Operation, AddChannel, RemoveChannel)                        \
    void TKx2EventMgr::Operation(TObjectRef object, bool remove) {                         \
        FireChannelizedEvent(remove ? kx2cid::RemoveChannel : kx2cid::AddChannel, object); \
    }

KX2_HUB_DISPATCH_PAIR(DispatchAlertFormHandle, ADDALERTHANDLE, REMOVEALERTHANDLE)
KX2_HUB_DISPATCH_PAIR(DispatchErrorAlertFormHandle, ADDERRORALERTHANDLE, REMOVEERRORALERTHANDLE)
KX2_HUB_DISPATCH_PAIR(DispatchCombineAlertFormHandle, ADDCOMBINEALERTHANDLE,
                      REMOVECOMBINEALERTHANDLE)
KX2_HUB_DISPATCH_PAIR(DispatchAllocateAlertFormHandle, ADDALLOCATEALERTHANDLE,
                      REMOVEALLOCATEALERTHANDLE)
KX2_HUB_DISPATCH_PAIR(DispatchManualTradeAlertFormHandle, ADDMANUALTRADELAERTFORM,
                      REMOVEMANUALTRADELAERTFORM)
#undef KX2_HUB_DISPATCH_PAIR

void TKx2EventMgr::DispatchAddOrderAfterCalcResult(TObjectRef object) {
    // A record whose value is 0 fires nothing, nor does an object that does not come back as a
    // TDispatchItem.
    const TDispatchItem* item = object.as<TDispatchItem>();
    if (item && item->value != 0)
        FireChannelizedEvent(kx2cid::ADDORDAFTERCALCRESULT, object);
}

// The kind picks both channel and payload: the error kind sends the record and ignores the object,
// the other sends the object and ignores the record. The match is exact, and an unknown kind fires
// nothing.
void TKx2EventMgr::DispatchAlertOrder(TObjectRef object, const QString& kind, TDispatchItem* item) {
    if (kind == QLatin1String("ErrorAlertOrder")) {
        FireChannelizedEvent(kx2cid::ERRORALERTORDER, item);
    } else if (kind == QLatin1String("InacAlertOrder")) {
        FireChannelizedEvent(kx2cid::INACALERTORDER, object);
    }
}

void TKx2EventMgr::DispatchAlertOrder(TzubOrder* order, const QString& kind, int value) {
    // The record lives on the stack, so it is valid only while the fire call runs.
    TDispatchItem item;
    if (order) {
        item.object = order;
        item.text = order->ROrder_No();
    }
    item.value = value;
    // Null stands for a kind that matched nothing; otherwise this points at one of the shared
    // channel constants, so no name is copied.
    const QString* channel = nullptr;
    if (kind == QLatin1String("FixAlertOrder")) {
        channel = &kx2cid::FIXALERTORDER;
    } else if (kind == QLatin1String("SalesAlertOrder")) {
        channel = &kx2cid::SALESALERTORDER;
    } else if (kind == QLatin1String("AllocateAlertOrder")) {
        channel = &kx2cid::ALLOCATEALERTORDER;
    } else if (kind == QLatin1String("CombineAlertOrder")) {
        channel = &kx2cid::COMBINEALERTORDER;
    } else if (kind == QLatin1String("ManualTradeAlert")) {
        channel = &kx2cid::MANUALTRADEALERT;
    }
    if (order && channel)
        FireChannelizedEvent(*channel, &item);
}

// The sender is ignored. The result says only that an order was given and the event fired, not
// that a listener acted on it.
bool TKx2EventMgr::DispatchCopyOrder(TObjectRef, TzubOrder* order) {
    if (!order)
        return false;
    FireChannelizedEvent(kx2cid::COPYORDER, order);
    return true;
}

bool TKx2EventMgr::DispatchReverseOReplaceOrd(TObjectRef, TObjectRef object) {
    if (object.isNull())
        return false;
    FireChannelizedEvent(kx2cid::REVERSEOREPLACE, object);
    return true;
}

bool TKx2EventMgr::DispatchShowOrder(TObjectRef, TzubOrder* order) {
    if (!order)
        return false;
    FireChannelizedEvent(kx2cid::SHOWORDER, order);
    return true;
}

void TKx2EventMgr::DispatchOnOrderEventHistory(TObjectRef view, const QString& address) {
    TDispatchItem item;
    item.object = view;
    item.text = address;
    // Fired without any check, so listeners may receive an empty view or address.
    FireChannelizedEvent(kx2cid::ORDEREVENTHISTORY, &item);
}
