// The China AMS price view: following the selected symbol unless locked, its five- and
// ten-level buttons and layout, and waiting for the symbol's tick table only once.

#include "ChinaAMSPriceFr.h"
#include "GlobalSelection.h"
#include "Kx2ChinaAMSPrice.h"
#include "Kx2Utils.h"
#include "PriceTreeFeed.h"
#include "SpreadCollection.h"
#include "SpreadTable.h"
#include "ZubButton.h"
#include "AttrObject.h"
#include "rtStringList.h"
#include "subPriceSource.h"

namespace {

using kx2test::waitUntil;

// Each test gets its own view and price source on top of the TreeFeed connection. The view is a
// Clone of a prototype on the stack, so the fixture owns it alone after the prototype is gone.
// Symbols reach it through select, which fires the global selection, and saved state is read back
// through layout as name=value pairs.
struct ChinaAMS : TreeFeed {
    std::unique_ptr<TsubPriceSource> source;
    std::unique_ptr<TKx2ChinaAMSPriceFrm> view;

    void SetUp() override {
        TreeFeed::SetUp();
        source = std::make_unique<TsubPriceSource>(mgr.get());
        TSpreadCollection::ResetInstance();
        // The image alternates field numbers and values, so field 73 holds "CNT1" and field 3
        // holds "10.52". It is in place before any view asks for the symbol.
        mds.setImage("600000", "0|600000|5|0|20|SSE|73|CNT1|3|10.52|");
        TKx2ChinaAMSPriceFrm prototype;
        view.reset(static_cast<TKx2ChinaAMSPriceFrm*>(prototype.Clone()));
    }
    void TearDown() override {
        // The view goes first, then the source, which was built on the manager of TreeFeed, and
        // the base is torn down last.
        view.reset();
        source.reset();
        TSpreadCollection::ResetInstance();
        TreeFeed::TearDown();
    }
    void select(const QString& symbol) {
        TAttrObject values;
        values.setValue(0, symbol);
        TGlobalSelection::GetInstance().FireChannelizedEvent(QStringLiteral("0"), TObjectRef(&values));
    }
    rt::TStringList layout() {
        rt::TStringList pairs;
        pairs.SetCommaText(GetString(view->GetLayoutData()));
        return pairs;
    }
};

TEST_F(ChinaAMS, FollowsTheSelectionUntilLockedAlsoOnRestore) {
    ASSERT_TRUE(view->FollowButton());
    EXPECT_EQ(view->FollowButton()->Status, 1);
    select("600000");
    EXPECT_EQ(view->Frame()->symbol(), "600000");
    view->OnCaptionButtonClick(view->FollowButton());
    EXPECT_EQ(view->FollowButton()->Status, 0);
    select("600036");
    EXPECT_EQ(view->Frame()->symbol(), "600000");
    // A restored symbol is taken only while the view follows, before the saved lock is read.
    view->SetLayoutData(GetBytes("symbol=601318,Lock=1"));
    // The view was still locked when the symbol was read, so 601318 was dropped. Lock=1 then
    // switched following on: in a layout 1 means following and 0 means locked.
    EXPECT_EQ(view->Frame()->symbol(), "600000");
    EXPECT_EQ(view->FollowButton()->Status, 1);
    view->SetLayoutData(GetBytes("symbol=601318,Lock=x"));
    // The same symbol is taken this time because the view now follows. "x" then counts as not 1,
    // and the view writes it back as "0".
    EXPECT_EQ(view->Frame()->symbol(), "601318");
    EXPECT_EQ(view->FollowButton()->Status, 0);
    EXPECT_EQ(layout().Values("Lock"), "0");
}

TEST_F(ChinaAMS, LevelButtonsAndSavedModes) {
    // A button is visible only for the mode that is not in use, so the five-level view offers ten.
    EXPECT_FALSE(view->FiveButton()->Visible);
    EXPECT_TRUE(view->TenButton()->Visible);
    QList<QRect> asked;
    view->OnResizeRequest = [&](TFrameKx2Base*, const QRect& r) { asked << r; };
    view->OnCaptionButtonClick(view->TenButton());
    EXPECT_EQ(view->Frame()->AMSPriceMode(), TChinaAMSPriceFr::apmTenMode);
    EXPECT_TRUE(view->FiveButton()->Visible);
    EXPECT_FALSE(view->TenButton()->Visible);
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_EQ(asked.last(), view->Frame()->NewRect());
    EXPECT_EQ(layout().Values("AMSPriceMode"), "1");

    struct Case {
        const char* saved;
        TChinaAMSPriceFr::TAMSPriceMode mode;
        bool five, ten;
    } cases[] = {
        {"AMSPriceMode=0", TChinaAMSPriceFr::apmFiveMode, false, true},
        {"AMSPriceMode=2", TChinaAMSPriceFr::apmFiveMode, false, true},  // changes nothing
        {"AMSPriceMode=1", TChinaAMSPriceFr::apmTenMode, true, false},
        {"AMSPriceMode=x", TChinaAMSPriceFr::apmTenMode, true, false},
    };
    // The cases run in order on one view, which enters in ten-level mode. Each unknown value must
    // keep what the case before it left: "2" stays at five after "0", "x" stays at ten after "1".
    for (const Case& c : cases) {
        view->SetLayoutData(GetBytes(c.saved));
        EXPECT_EQ(view->Frame()->AMSPriceMode(), c.mode) << c.saved;
        EXPECT_EQ(view->FiveButton()->Visible, c.five) << c.saved;
        EXPECT_EQ(view->TenButton()->Visible, c.ten) << c.saved;
    }
}

TEST_F(ChinaAMS, WaitsForTheSymbolsTickTableOnlyOnce) {
    select("600000");
    ASSERT_TRUE(waitUntil([&] {
        return view->Frame()->uAMSPriceData() &&
               view->Frame()->uAMSPriceData()->getValue(73) == "CNT1";
    }));
    view->Frame()->PricePrecision = -1;
    TSpreadTable other(QStringLiteral("OTHER"));
    // The name differs from the "CNT1" of field 73, so this table does not end the wait.
    view->OnSpreadTableUpdate(&other);
    EXPECT_TRUE(view->ListensToSpreadTables());
    TSpreadTable own(QStringLiteral("CNT1"));
    // Fired through the collection, not at the view, so this also shows that the view was
    // registered there until its own table came.
    TSpreadCollection::GetInstance().FireTableUpdate(&own);
    EXPECT_FALSE(view->ListensToSpreadTables());
}

}  // namespace
