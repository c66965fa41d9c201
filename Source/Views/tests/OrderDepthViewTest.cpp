// Both order depth views: the exchange, underlying and symbol cascade over group lists, the
// Reload request, following the global symbol, and the enhanced view's display modes.

#include "EnhanceOrderDepthFr.h"
#include "FakeSessionModel.h"
#include "FennickSet.h"
#include "GlobalSelection.h"
#include "Kx2EnhanceOrderDepth.h"
#include "Kx2EventMgr.h"
#include "Kx2OrderDepth.h"
#include "Kx2Utils.h"
#include "MarketDepthSupport.h"
#include "MarketTestSupport.h"
#include "UserConfigMgr.h"
#include "ZubButton.h"
#include "eButton.h"
#include "orderDepthFr.h"
#include "subPriceSource.h"
#include "zubOrder.h"

#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Exercises the order depth forms without a server. The fixture installs a fake session, a
// temporary user config and an offline feed as shared singletons or sources, and teardown removes
// them so that no test sees another's state. A test opens a view through open(), then delivers
// group lists through group(), which drive the view's choice of underlying and symbol. The outcome
// is read back from the cascade, the frame, the saved layout, or the reloads list that the
// replaced request hook fills.
struct OrderDepthViews : ::testing::Test {
    QTemporaryDir dir;
    FakeSessionModel* session = nullptr;
    std::unique_ptr<OfflineMarketFeed> feed;
    std::unique_ptr<TsubPriceSource> source;
    QStringList reloads;

    void SetUp() override {
        TUserConfigMgr::SetInstance(std::make_unique<TUserConfigMgr>(dir.filePath("user")));
        auto fake = std::make_unique<FakeSessionModel>();
        // The raw pointer is taken before the move because the singleton owns the model
        // afterwards. It is only borrowed, so use it only while this model is installed.
        session = fake.get();
        TKx2BaseSessionModel::SetInstance(std::move(fake));
        TKx2EventMgr::ResetInstance();
        TGlobalSelection::SetInstance(nullptr);
        feed = std::make_unique<OfflineMarketFeed>();
        source = std::make_unique<TsubPriceSource>(&feed->manager);
    }
    void TearDown() override {
        TKx2EventMgr::ResetInstance();
        // The source was built on the address of feed->manager, so it has to go before the feed.
        source.reset();
        feed.reset();
        TGlobalSelection::SetInstance(nullptr);
        TKx2BaseSessionModel::SetInstance(nullptr);
        TUserConfigMgr::SetInstance(nullptr);
    }
    template <class View>
    std::unique_ptr<View> open(const char* exchanges) {
        // Stored before any view is constructed, so the setting is in place whenever the view
        // reads it.
        TUserConfigMgr::GetInstance().StoreIniValue("Preference", "ExchangeList",
                                                    QLatin1String(exchanges));
        View prototype;
        std::unique_ptr<View> view(static_cast<View*>(prototype.Clone()));
        view->GetZubButton();
        // The order server's depth request, as the order action control would send it.
        view->Cascade().ReloadTarget = [this](void*, TzubOrder* order) {
            reloads << order->exchange + "|" + order->symbol;
            return true;
        };
        return view;
    }
    // Builds one image line with field numbers counting up from 1400: HKFE with MHI and HSI
    // becomes image|HKFE_GROUP|1400|MHI|1401|HSI|. The same helper serves both levels, an
    // exchange's underlyings and an underlying's symbols.
    void group(const char* name, const QStringList& members) {
        QByteArray line = "image|" + QByteArray(name) + "_GROUP|";
        for (int i = 0; i < members.size(); ++i)
            line += QByteArray::number(1400 + i) + '|' + members[i].toLatin1() + '|';
        feed->deliver(line);
    }
    // Gives the first button with this ButtonID, or null. The tests dereference the result at
    // once, so pass a kind the view has.
    static TZubButton* button(TFrameKx2Base& view, int kind) {
        for (TZubButton* b : view.GetZubButton())
            if (b->ButtonID == kind)
                return b;
        return nullptr;
    }
};

TEST_F(OrderDepthViews, ReloadAsksForTheShownSymbolOnItsExchange) {
    struct Case {
        const char* exchanges;
        const char* drawn;  // shown through the open parameters
        QString expected;
    };
    session->grant({"MAKDepReq"});
    // The first two cases reach HSIZ4 through the lists alone. MHIZ4 is in no delivered list, so
    // the third case proves that the request follows the shown symbol.
    for (const Case& c : {Case{"HKFE", "", "HKFE|HSIZ4"}, Case{"", "", "HKFE|HSIZ4"},
                          Case{"HKFE", "MHIZ4", "HKFE|MHIZ4"}}) {
        reloads.clear();
        auto view = open<TKx2OrderDepthFrm>(c.exchanges);
        EXPECT_FALSE(view->btnreload->isHidden());
        group("HKFE", {"MHI", "HSI"});
        group("HSI", {"HSIZ4", "HSIH5"});
        if (*c.drawn)  // a symbol the box does not list
            view->SetupParam({QStringLiteral("Symbol=") + c.drawn});
        QTest::mouseClick(view->btnreload, Qt::LeftButton);
        EXPECT_EQ(reloads, QStringList{c.expected}) << c.exchanges << c.drawn;
        const QString symbol = c.expected.section('|', 1);
        EXPECT_EQ(view->Caption(), symbol + " - Order Depth");
        EXPECT_TRUE(GetString(view->GetLayoutData()).contains("Symbol=" + symbol));
    }
    // Without the right the button stays hidden; without a symbol nothing is asked.
    TKx2BaseSessionModel::SetInstance(std::make_unique<FakeSessionModel>());
    reloads.clear();
    // Released ahead of the feed it points into. The new feed has received no group lists, so the
    // next view has no symbol.
    source.reset();
    feed = std::make_unique<OfflineMarketFeed>();
    source = std::make_unique<TsubPriceSource>(&feed->manager);
    auto view = open<TKx2OrderDepthFrm>("HKFE");
    EXPECT_TRUE(view->btnreload->isHidden());
    // The handler is called directly because the button is hidden.
    view->btnreloadClick();
    EXPECT_TRUE(reloads.isEmpty());
}

TEST_F(OrderDepthViews, BothViewsFollowTheGlobalSymbolOnlyWhileLinked) {
    // The view is taken by value and so destroyed when the lambda ends. A failed ASSERT leaves
    // only the lambda, and the other view is still checked.
    const auto check = [this](auto view) {
        group("HKFE", {"HSI", "MHI"});
        group("HSI", {"HSIZ4"});
        ASSERT_EQ(view->Cascade().CurrentSymbol, "HSIZ4");
        TGlobalSelection::GetInstance().setValue(0, "MHIZ4");
        EXPECT_EQ(view->Cascade().CurrentSymbol, "HSIZ4");

        // Until this click the view ignores the global symbol; afterwards it follows it.
        view->handleZubBtnClick(button(*view, 0));
        TGlobalSelection::GetInstance().setValue(0, "MHIH5");
        // The symbol's image names HKFE and MHI, which lets the view move from HSI to MHI. MHIH5
        // is then chosen although it is second in its list.
        feed->image("MHIH5", "20|HKFE|22|2|141|MHI|");
        group("MHI", {"MHIZ4", "MHIH5"});
        EXPECT_EQ(view->Cascade().CurrentUnderlyer, "MHI");
        EXPECT_EQ(view->Cascade().CurrentSymbol, "MHIH5");
        EXPECT_EQ(view->Frame()->symbol(), "MHIH5");
        // Dropped so that the second view does not start with MHIH5 already selected.
        TGlobalSelection::SetInstance(nullptr);
    };
    check(open<TKx2OrderDepthFrm>("HKFE"));
    feed = std::make_unique<OfflineMarketFeed>();
    source = std::make_unique<TsubPriceSource>(&feed->manager);
    check(open<TKx2EnhanceOrderDepthFrm>("HKFE"));
}

TEST_F(OrderDepthViews, AHkfeFirstListKeepsServerOrderAndPicksHsi) {
    auto view = open<TKx2OrderDepthFrm>("HKFE,SEHK");
    group("HKFE", {"MHI", "HSI", "HHI"});
    QStringList shown;
    for (int i = 0; i < view->cbunderlyer->count(); ++i)
        shown << view->cbunderlyer->itemText(i);
    EXPECT_EQ(shown, (QStringList{"MHI", "HSI", "HHI"}));
    EXPECT_EQ(view->cbunderlyer->currentText(), "HSI");
    // A layout's pending choices wait for their lists.
    auto restored = open<TKx2OrderDepthFrm>("HKFE,SEHK");
    // Applied before any list arrives. The HSI list comes first below and must not displace the
    // pending MHIH5.
    restored->SetLayoutData(GetBytes("Market=HKFE,Underlyer=MHI,Symbol=MHIH5,IsSummary=0"));
    group("HKFE", {"MHI", "HSI"});
    group("HSI", {"HSIZ4"});
    group("MHI", {"MHIZ4", "MHIH5"});
    EXPECT_EQ(restored->Cascade().CurrentSymbol, "MHIH5");
    EXPECT_FALSE(restored->Frame()->summarize());
}

TEST_F(OrderDepthViews, TheEnhancedViewRestoresItsModeAndWidensAFloatingWindow) {
    QWidget window;
    window.resize(450, 600);
    auto owned = open<TKx2EnhanceOrderDepthFrm>("HKFE");
    // Ownership passes to the window, which deletes its child widgets, so the unique_ptr has to
    // let go.
    TKx2EnhanceOrderDepthFrm* view = owned.release();
    view->setParent(&window);
    view->SetLayoutData(GetBytes("Mode=2 - Distribution"));
    EXPECT_EQ(view->cbMode->currentIndex(), 2);
    EXPECT_EQ(window.width(), 900);
    EXPECT_EQ(view->Frame()->displayMode(), 2);
    // Buttons 7 to 10 match modes 0 to 3, so mode 2 lights button 9 and leaves the others off.
    EXPECT_EQ(button(*view, 9)->Status, 1);
    for (int kind : {7, 8, 10})
        EXPECT_EQ(button(*view, kind)->Status, 0) << kind;

    // A mode button switches the box and the frame; the saved layout names the mode's text.
    button(*view, 10)->OnClick(button(*view, 10));
    EXPECT_EQ(view->cbMode->currentIndex(), 3);
    EXPECT_EQ(window.width(), 1200);
    const QString saved = GetString(view->GetLayoutData());
    EXPECT_TRUE(saved.contains("Mode=3 - Full")) << saved.toStdString();
    EXPECT_TRUE(saved.contains("FullComboBtn=1")) << saved.toStdString();
    // The first layouts of the view kept the mode's index.
    view->SetLayoutData(GetBytes("Mode=1"));
    EXPECT_EQ(view->Frame()->displayMode(), 1);
    // The width follows the mode in both directions: 900 for mode 2, 1200 for mode 3, and back to
    // 450 for mode 1.
    EXPECT_EQ(window.width(), 450);
}

}  // namespace
