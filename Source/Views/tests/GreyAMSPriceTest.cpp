// The grey-market quote over the price server on loopback: its code list, a restored code
// that waits for that list, its title-bar buttons on any feed and its saved depth modes.

#include "AMSPriceFr.h"
#include "FakeSessionModel.h"
#include "FennickSet.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2GreyAMSPriceFrm.h"
#include "Kx2Utils.h"
#include "PriceTreeFeed.h"
#include "ZubButton.h"
#include "subPriceSource.h"
#include "zubIni.h"

#include <QDir>
#include <QFile>

namespace {

using kx2test::waitUntil;

// Session model holding a single SEHK source, so that a view opened under it runs on the delayed
// feed the buttons test needs.
struct DelayedSession : FakeSessionModel {
    DelayedSession() {
        auto source = std::make_unique<TMarketDataSource>();
        source->market = "SEHK";
        source->type = 3;
        AddMarketDataSource(std::move(source));
    }
};

// Fixture that owns both the price source and the open view. SetUp works in order: the settings
// first, then the rows and images the server answers with, then the source, then the session.
struct GreyAMS : TreeFeed {
    std::unique_ptr<TsubPriceSource> source;
    std::unique_ptr<TKx2GreyAMSPriceFrm> view;

    void SetUp() override {
        TreeFeed::SetUp();
        QFile ini(dir.filePath("zub.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[CLIENT APP]\r\nGreyExchange=GREY\r\n");
        ini.close();
        zubIniReset();
        // The reader looks beside the working folder first.
        zubIniSetDefaultFileName(QDir::current().relativeFilePath(dir.filePath("zub.ini")));
        // The exchange is set both in the ini file and here; the registration test empties only
        // this copy, and that is enough to hide the function.
        TUserConfigMgr::GetInstance().StoreIniValue("Preference", "GreyExchange", "GREY");
        mds.setListRows("SYMBOL_GREY", {"0|09981|", "0|09982|", "0|09983|"});
        for (const char* code : {"09981", "09982", "09983"})
            mds.setImage(code, QByteArray("0|") + code + "|1|5.40|2|5.45|3|5.43|20|GREY|");
        source = std::make_unique<TsubPriceSource>(mgr.get());
        TKx2BaseSessionModel::SetInstance(std::make_unique<DelayedSession>());
    }
    // The view goes before the source and the session it was opened on, and the base feed goes
    // last.
    void TearDown() override {
        view.reset();
        source.reset();
        TKx2BaseSessionModel::SetInstance(nullptr);
        zubIniReset();
        TreeFeed::TearDown();
    }
    // Clones a prototype that dies on return. The fixture owns the clone, so a second call
    // destroys the earlier view and leaves old pointers to it dangling.
    TKx2GreyAMSPriceFrm* open() {
        TKx2GreyAMSPriceFrm prototype;
        view.reset(static_cast<TKx2GreyAMSPriceFrm*>(prototype.Clone()));
        return view.get();
    }
    static QList<int> kinds(const QList<TZubButton*>& buttons) {
        QList<int> ids;
        for (TZubButton* b : buttons)
            ids << b->ButtonID;
        return ids;
    }
};

TEST_F(GreyAMS, RegisteredWhileTheGreyExchangeIsSet) {
    TKx2FunctionBase* function =
        TKx2FunctionRegistry::GetInstance().GetFunctionByName("GreyAMSPrice");
    ASSERT_TRUE(function);
    EXPECT_EQ(function->GetMenuCaption(), "Grey AMS Price");
    EXPECT_TRUE(function->GetIsVisible());
    TUserConfigMgr::GetInstance().StoreIniValue("Preference", "GreyExchange", "");
    EXPECT_FALSE(function->GetIsVisible());
}

// A delayed feed takes the broker queue and the depth buttons from the plain quote; the
// grey quote keeps all five.
TEST_F(GreyAMS, AllFiveButtonsOnDelayedDataAndTheSavedModes) {
    open();
    const QList<TZubButton*> buttons = view->GetZubButton();
    // Only the tail is compared, as other buttons may stand in front. Its order matters: the loop
    // below finds the depth buttons 4, 5 and 6 by counting back from the end.
    EXPECT_EQ(kinds(buttons).mid(kinds(buttons).size() - 5), QList<int>({7, 3, 4, 5, 6}));
    EXPECT_TRUE(view->QuoteFrame()->ShowBrokerQueue());
    // A mode hides its own button and shows the other two: 0 hides ID 4, 1 hides ID 5, 2 hides ID
    // 6. The out-of-range 7 acts as 2.
    struct Case {
        const char* mode;
        bool five, ten, third;
    } cases[] = {{"0", false, true, true}, {"1", true, false, true}, {"2", true, true, false},
                 {"7", true, true, false}};
    for (const Case& c : cases) {
        view->SetLayoutData(GetBytes(QStringLiteral("symbol=09981,AMSPriceMode=") + c.mode));
        const QList<TZubButton*> now = view->GetZubButton();
        const int n = now.size();
        EXPECT_EQ(now[n - 3]->Visible, c.five) << c.mode;
        EXPECT_EQ(now[n - 2]->Visible, c.ten) << c.mode;
        EXPECT_EQ(now[n - 1]->Visible, c.third) << c.mode;
    }
}

TEST_F(GreyAMS, ARestoredCodeShowsOnceTheGreyListHasCome) {
    open();
    // LayoutSymbol takes the code at once, without waiting for the list. Lock=x is no number and
    // reads as 0.
    view->SetLayoutData(GetBytes("symbol=09982,Lock=x,IsShownInput=1"));
    EXPECT_EQ(view->QuoteFrame()->LayoutSymbol, "09982");
    EXPECT_EQ(view->LockState, 0);
    EXPECT_EQ(view->QtyPanelState, 1);
    // The box fills asynchronously, so the test waits for the three rows given in SetUp before it
    // asks for the shown code.
    ASSERT_TRUE(waitUntil([&] { return view->QuoteFrame()->symbolBox->count() == 3; }));
    EXPECT_EQ(view->QuoteFrame()->symbol(), "09982");
    // A layout without a code opens empty.
    open();
    view->SetLayoutData(GetBytes("Lock=1"));
    EXPECT_TRUE(view->QuoteFrame()->LayoutSymbol.isEmpty());
}

}  // namespace
