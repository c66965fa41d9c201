// The AMS price view: quantity buttons rounded to the board lot into the tickets, the lock
// against following the selected symbol, and the session strips under the quote.

#include "AMSPriceFr.h"
#include "BtnGroupBox.h"
#include "FakeSessionModel.h"
#include "FennickSet.h"
#include "GlobalSelection.h"
#include "HttpServer.h"
#include "Kx2AMSPricePanelView.h"
#include "Kx2AMSPriceView.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2EventMgr.h"
#include "Kx2Utils.h"
#include "LogCapture.h"
#include "MarketStatusControl.h"
#include "MarketTestSupport.h"
#include "UserConfigMgr.h"
#include "WaitUntil.h"
#include "ZubButton.h"
#include "eButton.h"
#include "rtAction.h"
#include "rtStringList.h"
#include "subPriceSource.h"
#include "zubBodData.h"
#include "zubOrder.h"

#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Drives the price view with mouse clicks, hub events and feed text, and checks the quote, the
// strips, the buttons and the orders it sends out. The fixture replaces the process-wide user
// settings, event hub and global selection, then builds an offline feed, a price source on the
// feed's manager and a view cloned from a prototype. Settings have to be in the store before a
// view is cloned, so tests of opening behaviour write them first and clone further views of their
// own. Feed text is a run of field and value pairs parted by bars. Teardown goes from the view
// back to the feed.
struct AMSPriceView : ::testing::Test {
    QTemporaryDir dir;
    std::unique_ptr<OfflineMarketFeed> feed;
    std::unique_ptr<TsubPriceSource> source;
    std::unique_ptr<TKx2AMSPriceFrm> view;
    QStringList copied;
    TNotifyHandle copies;

    // The singletons are replaced before anything is built on them. The hub in particular is reset
    // before the listener below is attached, as a reset afterwards would leave the test listening
    // on the old hub.
    void SetUp() override {
        TUserConfigMgr::SetInstance(std::make_unique<TUserConfigMgr>(dir.filePath("user")));
        TKx2EventMgr::ResetInstance();
        TGlobalSelection::SetInstance(nullptr);
        feed = std::make_unique<OfflineMarketFeed>();
        source = std::make_unique<TsubPriceSource>(&feed->manager);
        // Button i takes entry i - 1 of the list, and the captions are stored before the view is
        // cloned. The first three serve the rounding test: 150 is no multiple of a lot of 100, 200
        // is one already, and 2K has to be read as 2000.
        for (int i = 1; i <= 10; ++i)
            TUserConfigMgr::GetInstance().StoreIniValue(
                "AMSPrcBtnCaption", QStringLiteral("Btn%1").arg(i),
                QStringList{"150", "200", "2K", "1", "2", "3", "4", "5", "6", "7"}[i - 1]);
        // Writes each order copied to the tickets down as "symbol=quantity", for example
        // "00005=200". An event whose first object is no TzubOrder is passed over. The
        // subscription is held through the handle, so it has to stay in the fixture for as long as
        // the test listens.
        copies = TKx2EventMgr::GetInstance()->ListenChannel(
            kx2cid::COPYORDER,
            [this](TObjectRef event, TObjectRef) {
                if (auto* order = event.as<TzubOrder>())
                    copied << order->symbol + "=" + QString::number(double(order->qty));
            },
            this);
        // The prototype lives only until the end of this method, so the clone has to stand on its
        // own. Clone hands over a new object that the unique_ptr then owns.
        TKx2AMSPriceFrm prototype;
        view.reset(static_cast<TKx2AMSPriceFrm*>(prototype.Clone()));
    }
    // The order matters: the view goes while its source is still there, the subscription ends
    // before the hub is reset, and the source goes before the feed because it was built on a
    // pointer to the feed's manager.
    void TearDown() override {
        view.reset();
        copies = {};
        TKx2EventMgr::ResetInstance();
        source.reset();
        feed.reset();
        TGlobalSelection::SetInstance(nullptr);
        TUserConfigMgr::SetInstance(nullptr);
    }
    // Looks a button up by its ButtonID in the list the view offers. Null means the view does not
    // offer that button, which the feed tests use as their check, so a test that goes on to use
    // the result must know that the button is there.
    static TZubButton* button(TKx2AMSPriceFrm& v, int id) {
        for (TZubButton* b : v.GetZubButton())
            if (b->ButtonID == id)
                return b;
        return nullptr;
    }
};

// With a lot of 100 the caption 150 goes up to 200, 200 stays as it is and 2K goes out as 2000.
TEST_F(AMSPriceView, QuantityButtonsRoundUpToTheBoardLot) {
    view->handleZubBtnClick(button(*view, 3));
    view->resize(662, 372);
    view->show();
    // Button 3 opens the quantity panel. The clicks below are real mouse events on its buttons, so
    // the test stops here if the panel did not come up.
    ASSERT_FALSE(view->pQtyButton->isHidden());
    // Without a symbol nothing goes out.
    QTest::mouseClick(view->QtyButtons()->Buttons()[0], Qt::LeftButton);
    EXPECT_TRUE(copied.isEmpty());
    view->setSymbol("00005");
    // The lot reaches the view through this image, in the pair 24|100. It comes after setSymbol,
    // so the view is already on 00005 when the image is delivered.
    feed->staticImage("00005", "0|00005|24|100|");
    for (int i : {0, 1, 2})
        QTest::mouseClick(view->QtyButtons()->Buttons()[i], Qt::LeftButton);
    EXPECT_EQ(copied, (QStringList{"00005=200", "00005=200", "00005=2000"}));
}

// Button 1 locks the view. Before that a new value under key 0 of the global selection moves it to
// 00700; afterwards 00939 leaves it where it is.
TEST_F(AMSPriceView, ALockedViewKeepsItsSymbolButALayoutStillRestoresIt) {
    view->GetZubButton();
    TGlobalSelection::GetInstance().setValue(0, "00700");
    EXPECT_EQ(view->symbol(), "00700");
    view->handleZubBtnClick(button(*view, 1));
    EXPECT_TRUE(view->GetSymbolLocked());
    TGlobalSelection::GetInstance().setValue(0, "00939");
    EXPECT_EQ(view->symbol(), "00700");
    QFont font("Arial");
    font.setPointSize(13);
    font.setBold(true);
    view->QuoteFrame()->setTextFont(font);
    view->QuoteFrame()->setShowBrokerName(true);
    const QString saved = GetString(view->GetLayoutData());
    // The layout is comma text of name=value entries. The names are compared as a whole list, so
    // an entry added, dropped or moved shows up here.
    rt::TStringList keys;
    keys.SetCommaText(saved);
    QStringList names;
    for (int i = 0; i < keys.Count(); ++i)
        names << keys.Names(i);
    EXPECT_EQ(names, (QStringList{"IsShownInput", "IsShowBrokerQueue", "symbol", "Font", "Lock",
                                  "Colors", "Show_Broker_Name", "AMSPriceMode"}));
    EXPECT_EQ(keys.Values("symbol"), "00700");
    // The Lock entry runs the other way round from its name: a locked view writes 0, and further
    // down a layout with Lock=0 opens a view whose GetSymbolLocked is true. Turning the value
    // round would swap the state of saved layouts.
    EXPECT_EQ(keys.Values("Lock"), "0");
    EXPECT_EQ(keys.Values("Show_Broker_Name"), "1");
    // The font and the broker names come back; the colours are only written.
    {
        TKx2AMSPriceFrm prototype;
        std::unique_ptr<TKx2AMSPriceFrm> copy(static_cast<TKx2AMSPriceFrm*>(prototype.Clone()));
        copy->GetZubButton();
        copy->SetLayoutData(GetBytes(saved));
        const QFont back = copy->QuoteFrame()->getTextFont();
        EXPECT_EQ(back.family(), "Arial");
        EXPECT_EQ(back.pointSize(), 13);
        EXPECT_TRUE(back.bold());
        EXPECT_TRUE(copy->QuoteFrame()->ShowBrokerName());
        // The flag is on from the layout before, so this shows that a value other than 1 turns it
        // off and does not merely leave it alone: "yes" counts as off.
        copy->SetLayoutData(GetBytes("symbol=00005,Show_Broker_Name=yes"));
        EXPECT_FALSE(copy->QuoteFrame()->ShowBrokerName());
    }

    TKx2AMSPriceFrm prototype;
    std::unique_ptr<TKx2AMSPriceFrm> reopened(static_cast<TKx2AMSPriceFrm*>(prototype.Clone()));
    reopened->GetZubButton();
    // The symbol has to arrive although the same layout locks the view, so the lock must not hold
    // back the layout's own symbol. IsShownInput=1 opens the quantity panel, as button 3 does.
    reopened->SetLayoutData(GetBytes("IsShownInput=1,symbol=00005,Lock=0"));
    EXPECT_EQ(reopened->symbol(), "00005");
    EXPECT_TRUE(reopened->GetSymbolLocked());
    EXPECT_FALSE(reopened->pQtyButton->isHidden());

    // The price-mode buttons: the shown mode's own button hides; an unknown mode changes
    // nothing.
    view->handleZubBtnClick(button(*view, 5));
    // Button 5 leads to Enhance1 and disappears, while button 4 is on offer because its mode is
    // not the one shown. In the same way AMSPriceMode=2 below gives Enhance2 and hides button 6.
    EXPECT_EQ(view->QuoteFrame()->AMSPriceMode(), Enhance1);
    EXPECT_FALSE(button(*view, 5)->Visible);
    EXPECT_TRUE(button(*view, 4)->Visible);
    reopened->SetLayoutData(GetBytes("symbol=00005,AMSPriceMode=2"));
    EXPECT_EQ(reopened->QuoteFrame()->AMSPriceMode(), Enhance2);
    reopened->SetLayoutData(GetBytes("symbol=00005,AMSPriceMode=7"));
    EXPECT_EQ(reopened->QuoteFrame()->AMSPriceMode(), Enhance2);
    EXPECT_FALSE(button(*reopened, 6)->Visible);
}

// The second case carries the same VCM pairs as the first and adds the CAS pairs from 3510 on; the
// caption then changes from "VCM:" to "CAS Imbalance:", so CAS wins when both are there. The third
// case has neither and shows the POS strip instead.
TEST_F(AMSPriceView, TheStripsShowTheSessionsAndCasTakesOverFromVcm) {
    struct Case {
        const char* pairs;
        bool pos, strip;
        const char* caption;
        const char* value;
    };
    for (const Case& c :
         {Case{"3500|1|3501|10:00|3502|10:05|3503|61.0|3504|58.0|3505|64.0|", false, true, "VCM:",
               "10:00-10:05"},
          Case{"3500|1|3501|10:00|3502|10:05|3503|61.0|3510|1|3511|61.2|3512|60|3513|62|3514|2|"
               "3515|5000|",
               false, true, "CAS Imbalance:", "B > S: 5,000"},
          Case{"3506|1|3507|61.1|3508|55|3509|67|3514|3|3515|100|3551|50|3552|70|", true, false,
               "", ""}}) {
        // Each case gets a new feed, source and view, so that no field of the case before can keep
        // a strip open. The view and the source are dropped before the feed they depend on is
        // replaced.
        view.reset();
        source.reset();
        feed = std::make_unique<OfflineMarketFeed>();
        source = std::make_unique<TsubPriceSource>(&feed->manager);
        TKx2AMSPriceFrm prototype;
        view.reset(static_cast<TKx2AMSPriceFrm*>(prototype.Clone()));
        view->setSymbol("00005");
        feed->image("00005", "0|00005|1|61|2|61.05|3|61|20|SEHK|24|500|" + QByteArray(c.pairs));
        // Both panels have to reach the wanted state, so the wait asks for them together. isHidden
        // is used because this view is never shown: isVisible would be false for both panels
        // whatever the view had decided.
        ASSERT_TRUE(kx2test::waitUntil([&] {
            return view->pPOS->isHidden() != c.pos && view->pVCMNCAS->isHidden() != c.strip;
        })) << c.pairs;
        if (c.strip) {
            // In the first case 3501 and 3502 are joined to "10:00-10:05". In the second, 3514|2
            // with 3515|5000 reads "B > S: 5,000", with the quantity grouped in thousands.
            EXPECT_EQ(view->VCMStrip()->LabVCMorCAS->text(), c.caption);
            EXPECT_EQ(view->VCMStrip()->LabVCMorCASValue->text(), c.value);
        }
        if (c.pos) {
            // The reference price is the 61.1 of field 3507. The upper limit shown is the 70 of
            // field 3552 and not the 67 of field 3509, although the image carries both.
            EXPECT_EQ(view->POSStrip()->LabRefPxValue->text(), "61.1");
            EXPECT_EQ(view->POSStrip()->LabPOSUpperLimitValue->text(), "70");
        }
    }
}

// The view opened in a session whose price feed is of the given type.
struct FeedSession : FakeSessionModel {
    // The session has this one source, for SEHK, and takes ownership of it. The type is the only
    // thing that differs between the sessions the feed test opens.
    explicit FeedSession(int type) {
        auto source = std::make_unique<TMarketDataSource>();
        source->market = "SEHK";
        source->type = type;
        AddMarketDataSource(std::move(source));
    }
};

// The session model is installed before the view is cloned, because the view takes its size,
// buttons and labels from the feed type. The model stays installed after the return, and the next
// call replaces it, so the caller has to remove it at the end.
std::unique_ptr<TKx2AMSPriceFrm> openWithFeed(int type) {
    TKx2BaseSessionModel::SetInstance(std::make_unique<FeedSession>(type));
    TKx2AMSPriceFrm prototype;
    return std::unique_ptr<TKx2AMSPriceFrm>(static_cast<TKx2AMSPriceFrm*>(prototype.Clone()));
}

TEST_F(AMSPriceView, TicketsAndModifyCommandsMoveItUnlessLockedAndTheSavedSymbolComesBack) {
    auto* hub = TKx2EventMgr::GetInstance();
    // The view gets a parent window because the hub's form-shown event names a window. A shown
    // event for the unrelated window below leaves the view deaf to tickets; the one for this host
    // opens it to them.
    QWidget host;
    view->setParent(&host);
    TzubOrder ticket;
    ticket.symbol = "00700";
    // A ticket's symbol counts only once the view's window has been shown.
    hub->DispathEntrySymbolChange(&ticket);
    EXPECT_EQ(view->symbol(), "");
    QWidget other;
    hub->DispatchOnFormShown(&other);
    hub->DispathEntrySymbolChange(&ticket);
    EXPECT_EQ(view->symbol(), "");
    hub->DispatchOnFormShown(&host);
    hub->DispathEntrySymbolChange(&ticket);
    EXPECT_EQ(view->symbol(), "00700");

    // The save is made while the view shows 00700. The modify command moves it to 00005, and the
    // later DispatchPreSymbolItem brings 00700 back.
    hub->DispatchSavePreSymbolItem(&ticket);
    TzubOrder modified;
    modified.symbol = "00005";
    hub->DispatchSymbolModifyOrderCmd(&modified);
    EXPECT_EQ(view->symbol(), "00005");
    hub->DispatchPreSymbolItem(&ticket);
    EXPECT_EQ(view->symbol(), "00700");

    view->handleZubBtnClick(button(*view, 1));  // lock
    ASSERT_TRUE(view->GetSymbolLocked());
    // With the lock on, the ticket for 00939, the modify command for 00005 and the saved symbol
    // must all leave the view alone. Only the direct setSymbol gets through, so 00011 is what
    // remains after the last event.
    ticket.symbol = "00939";
    hub->DispathEntrySymbolChange(&ticket);
    hub->DispatchSymbolModifyOrderCmd(&modified);
    hub->DispatchSavePreSymbolItem(&ticket);
    view->setSymbol("00011");  // a layout still sets it
    hub->DispatchPreSymbolItem(&ticket);
    EXPECT_EQ(view->symbol(), "00011");
    // The host lives on this function's stack and would delete its children when it goes. The view
    // belongs to the fixture's unique_ptr, so it is taken out of the host first; otherwise it
    // would be deleted twice.
    view->setParent(nullptr);
}

TEST_F(AMSPriceView, AnAuctionOfItsOwnMarketLiftsTheRedrawThrottle) {
    view->setSymbol("00005");
    feed->image("00005", "0|00005|1|61|2|61.05|3|61|20|SEHK|");
    TAMSPriceFr* frame = view->QuoteFrame();
    ASSERT_TRUE(kx2test::waitUntil([&] { return frame->exchange() == "SEHK"; }));
    // The interval is made so long that a second update cannot be drawn within the test. The count
    // is read after the first update, so the comparison measures the second one alone.
    frame->setUpdateInterval(600000);
    // Delivers one new last price and runs the event loop once, so that a redraw that has been
    // queued can happen before the caller reads the count.
    const auto update = [&](const char* last) {
        feed->deliver("update|00005|3|" + QByteArray(last) + "|");
        QCoreApplication::processEvents();
    };
    update("61.1");
    const int drawn = frame->redrawCount();
    update("61.2");
    EXPECT_EQ(frame->redrawCount(), drawn);  // held back by the interval

    struct Case {
        const char* market;
        int status;
        bool atOnce;
    };
    // SEHK is the symbol's own exchange, and statuses 2 and 9 lift the throttle while 1 does not.
    // HKFE sends the same status 2 without effect, which shows that the market is compared as well
    // as the status.
    for (const Case& c : {Case{"HKFE", 2, false}, Case{"SEHK", 2, true}, Case{"SEHK", 1, false},
                          Case{"SEHK", 9, true}}) {
        SCOPED_TRACE(std::string(c.market) + " " + std::to_string(c.status));
        // Cleared for each row, so that a flag set by the row before cannot decide this one.
        frame->MarketClose = false;
        TMarketStatusObj status;
        status.Market = c.market;
        status.Status = c.status;
        TMarketStatusControl::GetInstance().Notifier().FireChannelizedEvent(CID_MARKETSTATUS,
                                                                            &status);
        EXPECT_EQ(frame->MarketClose, c.atOnce);
        const int before = frame->redrawCount();
        // The two prices take turns with the rows: after 61.2 come 61.4, 61.3, 61.4 and 61.3. Each
        // update therefore brings a price that differs from the last, and a missing redraw cannot
        // be put down to an unchanged value.
        update(c.atOnce ? "61.3" : "61.4");
        EXPECT_EQ(frame->redrawCount() > before, c.atOnce);
    }
}

TEST_F(AMSPriceView, TheOldSingleSpecialBrokerMovesIntoTheList) {
    struct Case {
        const char *checked, *detail, *single, *schemeColor;
        const char *wantDetail, *wantSingle, *wantColors, *wantSchemeColor;
    };
    // In the first row the list is empty, so 4321 and its colour move over and the old keys are
    // emptied. Without a colour the list gets $00000000. A list that already holds 1111 is left as
    // it is, together with the old keys. With the check off, the old keys are emptied and nothing
    // is moved.
    for (const Case& c : {Case{"Y", "", "4321", "$000000FF", "4321", "", "$000000FF", ""},
                          Case{"Y", "", "4321", "", "4321", "", "$00000000", ""},
                          Case{"Y", "1111", "4321", "$000000FF", "1111", "4321", "", "$000000FF"},
                          Case{"N", "", "4321", "$000000FF", "", "", "", ""}}) {
        SCOPED_TRACE(c.detail + std::string("/") + c.single + "/" + c.checked);
        TUserConfigMgr& store = TUserConfigMgr::GetInstance();
        // The scheme name is also the name of the section that holds the scheme's colours, so the
        // old colour is looked for under Night. All the keys involved are written anew in each
        // row, and no row depends on what the one before left.
        store.StoreIniValue("Preference", "Color", "Night");
        store.StoreIniValue("Preference", "SpecBrokerChecked", c.checked);
        store.StoreIniValue("Preference", "DetailSpecialBroker", c.detail);
        store.StoreIniValue("Preference", "DetailSpecialBrokerColor", "");
        store.StoreIniValue("Preference", "SpecialBroker", c.single);
        store.StoreIniValue("Night", "coSpecialBrokerColor", c.schemeColor);
        TKx2EventMgr::GetInstance()->DispatchSpecialBrokerIDUpdate(nullptr);
        EXPECT_EQ(store.GetStrValue("Preference", "DetailSpecialBroker"), c.wantDetail);
        EXPECT_EQ(store.GetStrValue("Preference", "SpecialBroker"), c.wantSingle);
        EXPECT_EQ(store.GetStrValue("Preference", "DetailSpecialBrokerColor"), c.wantColors);
        EXPECT_EQ(store.GetStrValue("Night", "coSpecialBrokerColor"), c.wantSchemeColor);
        // The quote has to show the list as it is after the move, not as it was when the event was
        // sent.
        EXPECT_EQ(view->QuoteFrame()->SpecialBroker(), c.wantDetail);
    }
}

TEST_F(AMSPriceView, DelayedAndPerClickFeedsChangeSizeButtonsAndRefresh) {
    // Stands in for the price source and notes whether the wait cursor was up at the moment of the
    // refresh. It then throws, so the test can see that the cursor is taken down on the failing
    // path too.
    struct RecordingSource : TsubPriceSource {
        using TsubPriceSource::TsubPriceSource;
        QStringList refreshed;
        bool busy = false;
        void RefreshOf(const QString& symbol) override {
            busy = QApplication::overrideCursor() != nullptr;
            refreshed << symbol;
            throw std::runtime_error("no quota");
        }
    };
    // The fixture's own source is removed before the recording one is built on the same manager,
    // which leaves one source there to receive the refresh.
    source.reset();
    auto recording = std::make_unique<RecordingSource>(&feed->manager);

    // Type 3 opens at 401 by 372 without button 7 and without the broker queue, but keeps button
    // 4.
    auto delayed = openWithFeed(3);
    EXPECT_EQ(delayed->GetDefaultSize(), QRect(0, 0, 401, 372));
    EXPECT_EQ(button(*delayed, 7), nullptr);
    EXPECT_NE(button(*delayed, 4), nullptr);
    EXPECT_FALSE(delayed->QuoteFrame()->ShowBrokerQueue());
    EXPECT_EQ(delayed->QuoteFrame()->freeLabel1->text(), "Delayed prices");

    // Type 2 opens at 720 by 300 and has neither button 7 nor button 4. It alone offers button 23,
    // which fetches the quote on request.
    auto perClick = openWithFeed(2);
    EXPECT_EQ(perClick->GetDefaultSize(), QRect(0, 0, 720, 300));
    EXPECT_EQ(button(*perClick, 7), nullptr);
    EXPECT_EQ(button(*perClick, 4), nullptr);
    TZubButton* refresh = button(*perClick, 23);
    ASSERT_NE(refresh, nullptr);
    perClick->handleZubBtnClick(refresh);  // no symbol: nothing fetched
    perClick->setSymbol("00005");
    perClick->handleZubBtnClick(refresh);
    // The refresh is waited for, not expected straight after the click. The list must hold exactly
    // one entry: had the click without a symbol fetched something, it would stand here as a second
    // one.
    ASSERT_TRUE(kx2test::waitUntil([&] { return !recording->refreshed.isEmpty(); }));
    EXPECT_EQ(recording->refreshed, QStringList{"00005"});
    EXPECT_TRUE(recording->busy);
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);  // back after the failure

    auto streaming = openWithFeed(1);
    EXPECT_EQ(streaming->GetDefaultSize(), QRect(0, 0, 662, 372));
    EXPECT_NE(button(*streaming, 7), nullptr);
    EXPECT_EQ(button(*streaming, 23), nullptr);
    // The views opened here go before the session model is taken away.
    streaming.reset();
    perClick.reset();
    delayed.reset();
    TKx2BaseSessionModel::SetInstance(nullptr);
}

TEST_F(AMSPriceView, WithAutoSizeTheWindowTakesTheQuotesBoundsAndTheQuantityPanel) {
    // The preference and a new application profile are in place before the clone is made. The
    // profile is removed right after, and IsAutoSize still holds, so the view has taken the
    // setting over while opening. The lower-case "y" counts as yes.
    TUserConfigMgr::GetInstance().StoreIniValue("Preference", "EnabledAMSAutoSize", "y");
    TKx2ApplicationProfile::SetInstance(std::make_unique<TKx2ApplicationProfile>());
    TKx2AMSPriceFrm prototype;
    std::unique_ptr<TKx2AMSPriceFrm> sized(static_cast<TKx2AMSPriceFrm*>(prototype.Clone()));
    TKx2ApplicationProfile::SetInstance(nullptr);
    ASSERT_TRUE(sized->IsAutoSize());
    QList<QRect> asked;
    // The view does not resize its window itself; it hands the wanted rectangle to this callback.
    // Collecting the rectangles shows both how often it asks and for what.
    sized->OnResizeRequest = [&](TFrameKx2Base*, const QRect& rect) { asked << rect; };
    sized->GetZubButton();
    sized->setSymbol("00005");
    feed->image("00005", "0|00005|1|61|2|61.05|3|61|20|SEHK|");
    ASSERT_TRUE(kx2test::waitUntil([&] { return !asked.isEmpty(); }));
    const QRect quote = sized->QuoteFrame()->PreferredRect;
    EXPECT_GT(quote.width(), 0);
    EXPECT_EQ(asked.last(), quote);
    sized->handleZubBtnClick(button(*sized, 3));
    // The quantity panel adds 72 to the height that the quote asks for.
    EXPECT_EQ(asked.last().height(), quote.height() + 72);

    // Without auto-size only the broker queue's button asks: the default with the queue,
    // the quote's own width without it.
    QList<QRect> plain;
    view->OnResizeRequest = [&](TFrameKx2Base*, const QRect& rect) { plain << rect; };
    view->setSymbol("00005");
    view->handleZubBtnClick(button(*view, 3));
    EXPECT_TRUE(plain.isEmpty());
    // The first click takes the broker queue away and the second brings it back. Each makes
    // exactly one request, while opening the quantity panel above made none.
    view->handleZubBtnClick(button(*view, 7));
    ASSERT_EQ(plain.size(), 1);
    EXPECT_EQ(plain[0], view->QuoteFrame()->PreferredRect);
    view->handleZubBtnClick(button(*view, 7));
    ASSERT_EQ(plain.size(), 2);
    EXPECT_EQ(plain[1], view->GetDefaultSize());
}

// The loader is shared by the whole process: the first view opened with an address creates it, and
// the second must find the same object and cause no further request.
TEST_F(AMSPriceView, TheFirstViewStartsTheOneStartOfDayLoad) {
    testpeer::HttpServer server;
    ASSERT_TRUE(server.listen());
    server.setRoute("/bod.txt", [](const testpeer::Request&) {
        return testpeer::Response::text("x|00005|36|HARBOUR BANK|\r\n");
    });
    resetBodData();
    EXPECT_EQ(BodDataHttp, nullptr);  // the view of the fixture had no address
    TUserConfigMgr::GetInstance().SetBODDataURL(server.url("/bod.txt").toString());
    // The log is captured before the first view opens, so an error from the load would be caught
    // from its start.
    kx2test::LogCapture log;
    TKx2AMSPriceFrm prototype;
    std::unique_ptr<TKx2AMSPriceFrm> first(static_cast<TKx2AMSPriceFrm*>(prototype.Clone()));
    zubBodDataHttp* loader = BodDataHttp;
    ASSERT_NE(loader, nullptr);
    std::unique_ptr<TKx2AMSPriceFrm> second(static_cast<TKx2AMSPriceFrm*>(prototype.Clone()));
    EXPECT_EQ(BodDataHttp, loader);
    ASSERT_TRUE(kx2test::waitUntil([&] { return server.requestCount() == 1; }));
    EXPECT_TRUE(log.texts(zubLogError).isEmpty());
    // Drops the shared loader while the local server still exists, and leaves no loader behind for
    // other tests.
    resetBodData();
}

}  // namespace

namespace {

TEST_F(AMSPriceView, AColourChangeRecoloursTheQuoteButtonsAndStripsButKeepsUnnamedLadderColours) {
    TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    TAMSPriceFr* frame = view->QuoteFrame();
    const rt::TColor sellBefore = frame->SellColor();
    // Preference/Color names the section from which the colours are read. All of them are stored
    // before the one colour event, which makes the view read them together.
    store.StoreIniValue("Preference", "Color", "Night");
    store.StoreIniValue("Night", "BackColor", "$00102030");
    store.StoreIniValue("Night", "DataColor", "$0000FFFF");
    store.StoreIniValue("Night", "coBuyColorFground", "$000000FF");
    store.StoreIniValue("Night", "coSellColorFground", "$00FF0000");
    store.StoreIniValue("Night", "coBuyColorBground", "$00332211");
    // No coSellColorBground in this scheme.
    TKx2EventMgr::GetInstance()->DispatchColorUpdate(nullptr);
    EXPECT_EQ(frame->BuyTextColor(), rt::TColor(0x000000FF));
    EXPECT_EQ(frame->SellTextColor(), rt::TColor(0x00FF0000));
    EXPECT_EQ(frame->BuyColor(), rt::TColor(0x00332211));
    // A key that the scheme does not have must not turn the ladder colour into a default; the
    // colour from before the event stays.
    EXPECT_EQ(frame->SellColor(), sellBefore);
    const QColor back = rt::toQColor(0x00102030);
    // The back colour has to reach the view itself, the quantity panel and the strips' labels;
    // each is a widget with a palette of its own.
    EXPECT_EQ(view->palette().color(QPalette::Window), back);
    EXPECT_EQ(view->pQtyButton->palette().color(QPalette::Window), back);
    EXPECT_EQ(view->VCMStrip()->LabRefPx->palette().color(QPalette::Window), back);
    EXPECT_EQ(view->POSStrip()->LabPOSValue->palette().color(QPalette::WindowText),
              rt::toQColor(0x0000FFFF));
    // The layout's colour entry tells the scheme and the ladder colours as signed numbers.
    rt::TStringList colors;
    colors.SetCommaText(view->GetColors());
    EXPECT_GE(colors.IndexOfName("ColorScheme"), 0);
    // The layout writes plain decimal numbers: the buy background $00332211 becomes 3351057, and
    // the sell text colour $00FF0000 becomes 16711680.
    EXPECT_EQ(colors.Values("BidColor"), QString::number(0x00332211));
    EXPECT_EQ(colors.Values("AskFontColor"), QString::number(0x00FF0000));
}

}  // namespace

namespace {

// The desk's settings at opening: copying a price on a double click (and its change through
// the hub), the trade marks unless turned off, capitals typed into the code box, and the
// Next/Prev actions the main window switches quotes with.
TEST_F(AMSPriceView, TheDesksSettingsReachTheQuoteAtOpeningAndOnChange) {
    // The desk's CLIENT APP settings are read from the store's Preference section.
    TUserConfigMgr& config = TUserConfigMgr::GetInstance();
    // An empty ShowBuySellInAMS leaves the trade marks on, and both "N" and "n" turn them off.
    // Only capslock_amsprice "Y" turns the typed hsiz4 into HSIZ4; "N" and an empty value leave it
    // as typed.
    struct Case {
        const char* copy;
        const char* trades;
        const char* caps;
        bool copies, marks;
        const char* typed;
    } cases[] = {
        {"Y", "", "Y", true, true, "HSIz4"},
        {"N", "N", "N", false, false, "hsiz4"},
        {"N", "n", "", false, false, "hsiz4"},
    };
    for (const Case& c : cases) {
        config.StoreIniValue("Preference", "CopyPriceTessaline", c.copy);
        config.StoreIniValue("Preference", "ShowBuySellInAMS", c.trades);
        config.StoreIniValue("Preference", "capslock_amsprice", c.caps);
        config.StoreIniValue("Preference", "MktListForPriceBySpread", "HKFE,SEHK");
        // Each row opens a view of its own after its settings are stored, because this part checks
        // what a view takes over on opening.
        TKx2AMSPriceFrm prototype;
        std::unique_ptr<TKx2AMSPriceFrm> opened(static_cast<TKx2AMSPriceFrm*>(prototype.Clone()));
        TAMSPriceFr* quote = opened->QuoteFrame();
        EXPECT_EQ(quote->doubleClickCopy(), c.copies) << c.copy;
        EXPECT_EQ(quote->ShowBSInTradeRecord, c.marks) << c.trades;
        EXPECT_EQ(quote->MktListForPriceBySpread(), "HKFE,SEHK");
        quote->symbolEdit->clear();
        QTest::keyClicks(quote->symbolEdit, "hsiz4");
        EXPECT_EQ(quote->symbolEdit->text(), c.caps[0] == 'Y' ? "HSIZ4" : c.typed) << c.caps;
        // The stored value is turned round and then announced. The quote that is already open has
        // to follow without being opened again.
        config.StoreIniValue("Preference", "CopyPriceTessaline", c.copies ? "N" : "Y");
        TKx2EventMgr::GetInstance()->DispatchCopyPriceDoubleClickUpdate(nullptr);
        EXPECT_EQ(quote->doubleClickCopy(), !c.copies) << c.copy;
    }
    EXPECT_TRUE(view->GetIsLoop());
    EXPECT_TRUE(view->GetIsLimitCount());
    // Each action is written as name=tag with " hidden" added when it is not visible, so one
    // comparison covers the order, the tags and the visibility.
    QStringList actions;
    for (rt::TAction* action : view->GetActionList())
        actions << QStringLiteral("%1=%2%3").arg(action->Name()).arg(action->Tag).arg(
                       action->Visible ? "" : " hidden");
    EXPECT_EQ(actions, QStringList({"KeyNext=812 hidden", "KeyPrev=813 hidden"}));
}

}  // namespace
