#include "FakeRecordServices.h"
#include "Kx2EventMgr.h"
#include "zubOrder.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// A hub built on fake settings, with a journal of what each channel carried.
class EventHub : public ::testing::Test {
protected:
    void SetUp() override { TKx2EventMgr::ResetInstance(); }
    void TearDown() override { TKx2EventMgr::ResetInstance(); }

    TKx2EventMgr* hub() { return TKx2EventMgr::GetInstance(); }
    void listen(const QString& channel) {
        hub()->RegisterChannelizedCallback(
            channel,
            [this, channel](TObjectRef event, TObjectRef) {
                fired << channel;
                if (const TzubOrder* o = event.as<TzubOrder>()) {
                    price = o->price;
                    qty = o->qty;
                    side = o->side;
                    copyFlags = o->copyFlags;
                }
            },
            this);
    }
    // An SEHK stock with five bid levels on a 0.2 tick table.
    TAttrObject& stock() {
        TAttrObject& item = services.item("00700");
        const QList<QPair<int, const char*>> values = {
            {20, "SEHK"}, {73, "T1"},  {1, "385.4"}, {2, "385.6"}, {16, "1000"}, {19, "800"},
            {51, "200"},  {52, "300"}, {53, "400"},  {24, "100"},  {61, "50"},   {82, "9"}};
        for (const auto& [id, value] : values)
            item.setValue(id, QString::fromLatin1(value));
        services.tickTables["T1"] = 0.2;
        return item;
    }

    FakeRecordServices services;
    QStringList fired;
    double price = 0, qty = 0;
    int side = -1, copyFlags = 0;
};

TEST_F(EventHub, CopyPriceStyleFromThePreference) {
    const QList<QPair<QString, int>> cases = {{"S", 3}, {"s", 3}, {"L", 1}, {"l", 1},
                                              {"N", 2}, {"n", 2}, {"D", 0}, {"", 0}};
    for (const auto& [value, style] : cases) {
        services.preference["CopyPriceStyle"] = value;
        hub()->HandleCopyPriceStyleUpdate();
        EXPECT_EQ(hub()->CopyPriceStyle(), style) << value.toStdString();
    }
}

TEST_F(EventHub, PricedExchangeListsAlwaysHoldTheHomeMarkets) {
    services.clientApp["MktListForPriceBySpread"] = "HKFE";
    services.clientApp["MktListForPriceByField"] = "SGX";
    EXPECT_EQ(hub()->SpreadPricedExchanges(), QStringList({"HKFE", "SEHK"}));
    EXPECT_EQ(hub()->FieldPricedExchanges(), QStringList({"SGX", "HKFE"}));

    // HKFE is in both lists: the spread rule wins.
    TAttrObject& item = services.item("HSIF");
    item.setValue(20, "HKFE");
    item.setValue(73, "F1");
    item.setValue(1, "20000");
    item.setValue(81, "19990");
    services.tickTables["F1"] = 1;
    TzubOrder order;
    hub()->GetCopyOrderInfo(&item, 51, &order);
    EXPECT_DOUBLE_EQ(order.price, 19999);
}

TEST_F(EventHub, ThirdBidQueueWithCumulativeStyle) {
    services.preference["CopyPriceStyle"] = "S";
    TAttrObject& item = stock();
    TzubOrder order;
    hub()->GetCopyOrderInfo(&item, 52, &order);
    EXPECT_DOUBLE_EQ(order.price, 385.0);  // two ticks below the best bid
    EXPECT_EQ(order.qty, 1000 + 200 + 300);
    EXPECT_EQ(order.symbol, "00700");
    EXPECT_EQ(order.exchange, "SEHK");
}

TEST_F(EventHub, DefaultStyleSetsThePriceButNotTheQuantity) {
    TAttrObject& item = stock();
    TzubOrder order;
    hub()->GetCopyOrderInfo(&item, 52, &order);
    EXPECT_DOUBLE_EQ(order.price, 385.0);
    EXPECT_EQ(order.qty, 0);
}

TEST_F(EventHub, FieldPricedLevelsUseTheirOwnPriceFields) {
    TAttrObject& item = services.item("X");
    item.setValue(20, "HKFE");
    item.setValue(82, "99.5");
    TzubOrder order;
    hub()->GetCopyOrderInfo(&item, 52, &order);  // field of 52 + 30
    EXPECT_DOUBLE_EQ(order.price, 99.5);
    item.setValue(20, "NYSE");  // in neither list: unchanged
    TzubOrder other;
    hub()->GetCopyOrderInfo(&item, 52, &other);
    EXPECT_DOUBLE_EQ(other.price, 0);
}

TEST_F(EventHub, QuantityByStyleAndId) {
    TAttrObject& item = stock();
    item.setValue(176, "abc");  // not a number: falls back to the bid quantity
    struct Case {
        const char* style;
        int id, qty;
    } cases[] = {{"D", 176, 1000}, {"D", 52, 300}, {"L", 52, 100},  {"N", 16, 0},
                 {"S", 55, 1000},  {"S", 61, 850}, {"S", 56, 1200}, {"S", 999, 0}};
    for (const Case& c : cases) {
        services.preference["CopyPriceStyle"] = c.style;
        hub()->HandleCopyPriceStyleUpdate();
        EXPECT_EQ(hub()->getOrderQty(&item, c.id), c.qty) << c.style << " " << c.id;
    }
}

TEST_F(EventHub, SingleClickOnBidSuggestsASell) {
    stock();
    listen(kx2cid::COPYORDER);
    listen(kx2cid::LIBCOPYSYMBOL);
    ASSERT_TRUE(services.onSelect);
    services.onSelect(services.items["00700"].attrs.get(), 16, false);
    EXPECT_EQ(fired, QStringList({kx2cid::COPYORDER, kx2cid::LIBCOPYSYMBOL}));
    EXPECT_EQ(copyFlags, 1 | 4);
    EXPECT_DOUBLE_EQ(price, 385.4);
    EXPECT_EQ(qty, 1000);
    ASSERT_EQ(services.selections.size(), 1);
    EXPECT_EQ(services.selections.first(), qMakePair(0, QStringLiteral("00700")));
}

TEST_F(EventHub, DoubleClickSetsTheSideAndShowsTheOrder) {
    stock();
    listen(kx2cid::SHOWORDER);
    listen(kx2cid::COPYORDER);
    listen(kx2cid::LIBCOPYSYMBOL);
    hub()->HandleLibCopyPrice(services.items["00700"].attrs.get(), 1, true);
    EXPECT_EQ(fired, QStringList({kx2cid::SHOWORDER, kx2cid::LIBCOPYSYMBOL}));
    EXPECT_EQ(side, 1);
    EXPECT_EQ(copyFlags, 1);

    fired.clear();
    TAttrObject keyless;
    hub()->HandleLibCopyPrice(&keyless, 1, true);
    hub()->HandleLibCopyPrice(nullptr, 1, false);
    EXPECT_TRUE(fired.isEmpty());
}

TEST_F(EventHub, OrderTypeOfCells) {
    for (int id : {1, 16, 51, 59, 81, 84, 175, 176, 3136, 3140, 3155, 3159, 3180, 3184}) {
        EXPECT_EQ(TKx2EventMgr::getOrderType(id), 1) << id;
    }
    for (int id : {2, 19, 61, 69, 91, 94, 177, 178, 3146, 3150, 3165, 3169, 3190, 3194}) {
        EXPECT_EQ(TKx2EventMgr::getOrderType(id), 0) << id;
    }
    for (int id : {0, 3, 60, 70, 85, 3135, 3141})
        EXPECT_EQ(TKx2EventMgr::getOrderType(id), -1);
}

TEST_F(EventHub, EveryDispatchOperationFiresItsChannel) {
    TzubOrder order;
    int thing = 0;
    using Call = std::function<void(TKx2EventMgr*)>;
    const QList<QPair<QString, Call>> table = {
        {kx2cid::ACCTENCODINGUPDATE, [&](auto h) { h->DispatchAcctEncodingUpdate(&thing); }},
        {kx2cid::ACCTINFOSTYLE, [](auto h) { h->DispatchAcctInfoStyleUpdate(); }},
        {kx2cid::ACCTMODELREFRESH, [](auto h) { h->DispatchAcctModelReloadData(); }},
        {kx2cid::ACCTPREFERENCE, [](auto h) { h->DispatchAcctPreferenceUpdate(); }},
        {kx2cid::ADDALERTHANDLE, [&](auto h) { h->DispatchAlertFormHandle(&thing, false); }},
        {kx2cid::REMOVEALERTHANDLE, [&](auto h) { h->DispatchAlertFormHandle(&thing, true); }},
        {kx2cid::ADDERRORALERTHANDLE,
         [&](auto h) { h->DispatchErrorAlertFormHandle(&thing, false); }},
        {kx2cid::REMOVEERRORALERTHANDLE,
         [&](auto h) { h->DispatchErrorAlertFormHandle(&thing, true); }},
        {kx2cid::EXCHANGELISTUPDATE, [&](auto h) { h->DispatchExchangeListUpdate(&thing); }},
        {kx2cid::EXCHANGERULEUPDATE, [&](auto h) { h->DispatchExchangeRuleUpdate(&thing); }},
        {kx2cid::CLOSEPOSMODEL, [](auto h) { h->DispatchClosePosModelUpdate(); }},
        {kx2cid::COLORUPDATE, [](auto h) { h->DispatchColorUpdate(); }},
        {kx2cid::ADDCOMBINEALERTHANDLE,
         [&](auto h) { h->DispatchCombineAlertFormHandle(&thing, false); }},
        {kx2cid::REMOVECOMBINEALERTHANDLE,
         [&](auto h) { h->DispatchCombineAlertFormHandle(&thing, true); }},
        {kx2cid::COPYORDER, [&](auto h) { EXPECT_TRUE(h->DispatchCopyOrder(h, &order)); }},
        {kx2cid::ADDALLOCATEALERTHANDLE,
         [&](auto h) { h->DispatchAllocateAlertFormHandle(&thing, false); }},
        {kx2cid::REMOVEALLOCATEALERTHANDLE,
         [&](auto h) { h->DispatchAllocateAlertFormHandle(&thing, true); }},
        {kx2cid::APPLYACCTGROUP, [](auto h) { h->DispatchApplyNewAcctGroup(); }},
        {kx2cid::FLASHUPDATE, [](auto h) { h->DispatchFlashUpdate(); }},
        {kx2cid::FONTUPDATE, [](auto h) { h->DispatchFontUpdate(); }},
        {kx2cid::FULLSCREENREQUEST, [&](auto h) { h->DispatchFullScreen(&thing); }},
        {kx2cid::RESTORESCREENREQUEST, [&](auto h) { h->DispatchRestoreScreen(&thing); }},
        {kx2cid::LANGUPDATE, [](auto h) { h->DispatchlangUpdate(); }},
        {kx2cid::FMSMANUALCXL, [&](auto h) { h->DispatchManualCxl(&order); }},
        {kx2cid::ADDMANUALTRADELAERTFORM,
         [&](auto h) { h->DispatchManualTradeAlertFormHandle(&thing, false); }},
        {kx2cid::REMOVEMANUALTRADELAERTFORM,
         [&](auto h) { h->DispatchManualTradeAlertFormHandle(&thing, true); }},
        {kx2cid::MESSAGEPOPUPPREF, [](auto h) { h->DispatchMessagePopupPrefUpdate(); }},
        {kx2cid::MKTDATACOLORSTYLECHANGE, [](auto h) { h->DispatchMktDataColorStyleUpdate(); }},
        {kx2cid::MKTQTYGRPBTN, [](auto h) { h->DispatchMktQtyGrpBtnUpdate(); }},
        {kx2cid::NEWACCOUNTOPEN, [&](auto h) { h->DispatchNewAccountOpen(&thing); }},
        {kx2cid::NOEXISTACCT, [&](auto h) { h->DispatchNoExistAcct(&thing); }},
        {kx2cid::UPDATESHORTCUTKEY, [](auto h) { h->DispatchUpdateShortCutKey(nullptr); }},
        {kx2cid::UPDATESYMBOL, [&](auto h) { h->DispatchUpdateSymbol(&thing); }},
        {kx2cid::ENTRIYSYMBOLCHANGE, [&](auto h) { h->DispathEntrySymbolChange(&order); }},
        {kx2cid::LMEPOSPRFUPDATE, [](auto h) { h->DispathLMEPosPrfUpdate(); }},
        {kx2cid::SIMULATIONORDER, [&](auto h) { h->DispathSimulationOrder(&thing); }},
        {kx2cid::PLCOSTUPDATE, [](auto h) { h->DispatchPLCostUpdate(); }},
        {kx2cid::PRESYMBOLUPDATE, [&](auto h) { h->DispatchPreSymbolItem(&order); }},
        {kx2cid::PRODUCTLOANCAPUPDATE, [&](auto h) { h->DispatchProductLoanCapUpdate(&thing); }},
        {kx2cid::PRODUCTMARGINRATIOUPDATE, [](auto h) { h->DispatchProductMarginRatioUpdate(); }},
        {kx2cid::QTYSIZEUPDATE, [](auto h) { h->DispatchQtySizeUpdate(); }},
        {kx2cid::REPLYBROADCASTMSG, [&](auto h) { h->DispatchReplyBroadcastMsg(&thing); }},
        {kx2cid::REVERSEOREPLACE,
         [&](auto h) { EXPECT_TRUE(h->DispatchReverseOReplaceOrd(h, &thing)); }},
        {kx2cid::SAVEPRESYMBOL, [&](auto h) { h->DispatchSavePreSymbolItem(&order); }},
        {kx2cid::SENDBROADCASTMSG, [&](auto h) { h->DispatchSendBroadcastMsg(&thing); }},
        {kx2cid::SERVERSTATE, [&](auto h) { h->DispatchServerStateUpdate(&thing); }},
        {kx2cid::HEARTBEATMON, [&](auto h) { h->DispatchHeartbeatUpdate(&thing); }},
        {kx2cid::HOTLISTCHANGED, [&](auto h) { h->DispatchHotListChanged(&thing); }},
        {kx2cid::SHOWCASHCLIENTINMCW, [](auto h) { h->DispatchShowCashClienInMCWUpdate(); }},
        {kx2cid::MMSHOWALLMCRECORD, [](auto h) { h->DispatchShowAllMCRecordInMMUpdate(); }},
        {kx2cid::SHOWORDER, [&](auto h) { EXPECT_TRUE(h->DispatchShowOrder(h, &order)); }},
        {kx2cid::SOUNDUPDATE, [](auto h) { h->DispatchSoundUpdate(); }},
        {kx2cid::SPECIALBROKERID, [](auto h) { h->DispatchSpecialBrokerIDUpdate(); }},
        {kx2cid::SWITCHSERVERUPDATE, [](auto h) { h->DispatchSwitchServerUpdate(); }},
        {kx2cid::OBCOPYACCTTOPV, [&](auto h) { h->DispatchAcctUpdateToPV(&thing); }},
        {kx2cid::SYMBOLMODIFYORDERCMD, [&](auto h) { h->DispatchSymbolModifyOrderCmd(&order); }},
        {kx2cid::COPYPRICEDOUBLECLICK, [](auto h) { h->DispatchCopyPriceDoubleClickUpdate(); }},
        {kx2cid::DATAPRECISION, [](auto h) { h->DispatchDataPrecisionUpdate(); }},
        {kx2cid::OBAUTOFILTERPREF, [](auto h) { h->DispatchOBAutoFilterUpdate(); }},
        {kx2cid::AUTOFILTERVALUEUPDATE, [](auto h) { h->DisPatchAutoFilterValueUpdate(); }},
        {kx2cid::OBCHILDORDPREF, [](auto h) { h->DispatchOBChildOrdPreUpdate(); }},
        {kx2cid::OBCOMMPREF, [](auto h) { h->DispatchOBCommPrefUpdate(); }},
        {kx2cid::FORMSHOWN, [&](auto h) { h->DispatchOnFormShown(&thing); }},
        {kx2cid::ORDEREVENTHISTORY,
         [&](auto h) { h->DispatchOnOrderEventHistory(&thing, "u?OrderNum=1&LangID=1"); }},
        {kx2cid::ORDERENTRYPREF, [](auto h) { h->DispatchOrderEntryPrefUpdate(); }},
        {kx2cid::OTHERSETTINGUPDATE, [](auto h) { h->DispatchOtherSettingUpdate(); }},
    };
    for (const auto& [channel, call] : table) {
        listen(channel);
        fired.clear();
        call(hub());
        EXPECT_EQ(fired, QStringList({channel})) << channel.toStdString();
    }
}

TEST_F(EventHub, GuardedDispatches) {
    for (const QString& c :
         {kx2cid::ADDORDAFTERCALCRESULT, kx2cid::FIXALERTORDER, kx2cid::MANUALTRADEALERT,
          kx2cid::ERRORALERTORDER, kx2cid::INACALERTORDER, kx2cid::COPYORDER, kx2cid::SHOWORDER}) {
        listen(c);
    }
    TDispatchItem placed;
    placed.value = 1;
    TDispatchItem notPlaced;
    int other = 0;
    hub()->DispatchAddOrderAfterCalcResult(&notPlaced);
    hub()->DispatchAddOrderAfterCalcResult(&other);
    hub()->DispatchAddOrderAfterCalcResult(&placed);
    EXPECT_EQ(fired, QStringList({kx2cid::ADDORDAFTERCALCRESULT}));

    fired.clear();
    TzubOrder order;
    order.zubOrderNo = "O7";
    QString carriedText;
    hub()->RegisterChannelizedCallback(
        kx2cid::FIXALERTORDER,
        [&](TObjectRef event, TObjectRef) { carriedText = event.as<TDispatchItem>()->text; },
        &carriedText);
    hub()->DispatchAlertOrder(&order, "Other", 0);
    hub()->DispatchAlertOrder(static_cast<TzubOrder*>(nullptr), "FixAlertOrder", 0);
    hub()->DispatchAlertOrder(&order, "FixAlertOrder", 1);
    hub()->DispatchAlertOrder(&order, "ManualTradeAlert", 0);
    hub()->DispatchAlertOrder(TObjectRef(&order), "ErrorAlertOrder", &placed);
    hub()->DispatchAlertOrder(TObjectRef(&order), "InacAlertOrder", nullptr);
    hub()->DispatchAlertOrder(TObjectRef(&order), "Other", &placed);
    EXPECT_EQ(fired, QStringList({kx2cid::FIXALERTORDER, kx2cid::MANUALTRADEALERT,
                                  kx2cid::ERRORALERTORDER, kx2cid::INACALERTORDER}));
    EXPECT_EQ(carriedText, "O7");

    fired.clear();
    EXPECT_FALSE(hub()->DispatchCopyOrder(nullptr, nullptr));
    EXPECT_FALSE(hub()->DispatchShowOrder(nullptr, nullptr));
    EXPECT_FALSE(hub()->DispatchReverseOReplaceOrd(nullptr, nullptr));
    EXPECT_TRUE(fired.isEmpty());
}

}  // namespace
