// The ETNet and TSCI price views against the simulator's vendor pages on loopback: their
// logins, the "SP" title of a picked price reaching the order tickets through attribute 1001
// of the symbol's item, and what a page's title cannot do.

#include "FakeSessionModel.h"
#include "GlobalSelection.h"
#include "HttpServer.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2ETNetPriceFrame.h"
#include "Kx2TSCIPriceFrame.h"
#include "LogCapture.h"
#include "MarketTestSupport.h"
#include "MarketViewSupport.h"
#include "SelectAttr.h"
#include "UserConfigMgr.h"
#include "VendorPortal.h"
#include "VendorPricePages.h"
#include "VendorQuoteWeb.h"
#include "WaitUntil.h"
#include "subItem.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

struct CountedPassword : TVendorPasswordSource {
    QStringList* asked;
    explicit CountedPassword(QStringList* a) : asked(a) {}
    QString AutoPassword(const QByteArray& userAtBroker) override {
        *asked << QString::fromLatin1(userAtBroker);
        return testpeer::vendorPortalPassword(QString::fromLatin1(userAtBroker).section(u'@', 0, 0));
    }
};

struct VendorPriceFrames : ::testing::Test {
    QTemporaryDir dir;
    FakeSessionModel session;
    std::unique_ptr<OfflineMarketFeed> feed;
    testpeer::HttpServer portal;
    QStringList asked;
    QStringList loads;  // library files the views loaded
    QStringList picked;
    int selectTag = 0;

    void SetUp() override {
        TUserConfigMgr::SetInstance(std::make_unique<TUserConfigMgr>(dir.filePath("user")));
        TKx2ApplicationProfile::SetInstance(std::make_unique<TKx2ApplicationProfile>());
        TGlobalSelection::SetInstance(nullptr);
        session.setLogin("AB12", "pw");
        TKx2BaseSessionModel::SetInstance(&session);
        feed = std::make_unique<OfflineMarketFeed>();
        ASSERT_TRUE(portal.listen());
        testpeer::bindVendorPricePages(portal);
        TVendorQuotePage::SetPasswordLoader(
            [this](const QString& file) -> std::unique_ptr<TVendorPasswordSource> {
                loads << file;
                if (file.startsWith(QLatin1String("Missing")))
                    return nullptr;
                return std::make_unique<CountedPassword>(&asked);
            });
        defaultSelection.AddOnSelect(
            &selectTag,
            [this](TAttrObject* item, int attr, bool) {
                picked << item->key + "@" + item->getValue(attr);
            },
            this);
        set("ETNet", "broker", "xyz");
        set("ETNet", "loginURL", url("/etnet/VerifyUser.do"));
        set("TSCI", "broker", "DEMO");
        set("TSCI", "Key", testpeer::vendorPricePagesKey());
        set("TSCI", "loginURL", url("/tsci/api/Login.aspx"));
    }
    void TearDown() override {
        defaultSelection.DeleteOnSelect(&selectTag, this);
        TVendorQuotePage::SetPasswordLoader(nullptr);
        feed.reset();
        TKx2BaseSessionModel::SetInstance(static_cast<TKx2BaseSessionModel*>(nullptr));
        TGlobalSelection::SetInstance(nullptr);
        TKx2ApplicationProfile::SetInstance(nullptr);
        TUserConfigMgr::SetInstance(nullptr);
    }
    QString url(const char* path) { return portal.url(path).toString(); }
    void set(const char* section, const char* key, const QString& value) {
        TUserConfigMgr::GetInstance().StoreIniValue(section, key, value);
    }
    template <class View>
    std::unique_ptr<View> open() {
        View prototype;
        return std::unique_ptr<View>(static_cast<View*>(prototype.Clone()));
    }
    // The view once its page from the portal is shown (its titles count from then on).
    template <class View>
    std::unique_ptr<View> openShown(int requests) {
        auto view = open<View>();
        EXPECT_TRUE(kx2test::waitUntil([&] {
            return portal.requestCount() >= requests &&
                   view->Page()->LocationURL().startsWith(url("/"));
        }));
        return view;
    }
};

// The user's vendor password goes in the login form; a price link on the vendor's page picks
// the price into the symbol's item and tells the tickets.
TEST_F(VendorPriceFrames, ETNetLogsInAndAPriceLinkOfItsPageFillsTheTicket) {
    kx2test::LogCapture log;
    TsubItem* item = feed->manager.symbolOf("00700");
    feed->image("00700", "0|00700|1|401.8|2|402|");
    auto view = openShown<TKx2ETNetPriceFrame>(1);
    EXPECT_EQ(asked, QStringList{"AB12@XYZ"});
    const testpeer::Request login = portal.requests().first();
    EXPECT_EQ(login.method, "POST");
    // The user id as the session has it; language 0 (none chosen) is English.
    EXPECT_EQ(login.body, "userLogin=AB12&userPasswd=ab12-quotes&userLang=eng&userBroker=xyz");
    EXPECT_EQ(login.header("Content-Type"), "application/x-www-form-urlencoded");

    // The page's third link, "Buy" of 700 at the portal's fixed ask, opened as its click
    // opens it.
    view->Page()->OpenURL(url("/etnet/pick?m=SPQ700%3BB%3B402.2"));
    ASSERT_TRUE(kx2test::waitUntil([&] { return !picked.isEmpty(); }));
    EXPECT_EQ(picked, QStringList{"00700@402.2"});
    EXPECT_EQ(item->getValue(1001), "402.2");
    EXPECT_EQ(item->getValue(2), "402");
    // Neither the password nor the form went to the log.
    for (const QString& line : log.texts())
        EXPECT_FALSE(line.contains("ab12-quotes") || line.contains("userPasswd")) << line.toStdString();
}

// Both views read a title by the same rules; only a symbol and a positive price get into the
// item, and only into attribute 1001.
TEST_F(VendorPriceFrames, TitleRules) {
    TsubItem* item = feed->manager.symbolOf("00005");
    feed->image("00005", "0|00005|1|61.1|2|61.2|");
    auto etnet = openShown<TKx2ETNetPriceFrame>(1);
    auto tsci = openShown<TKx2TSCIPriceFrame>(2);
    struct Case {
        const char* title;
        const char* picked;  // empty: nothing picked
        bool logged;         // one "Copy Price Failed" line
    };
    const Case cases[] = {
        {"SPQ5;B;61.25", "00005@61.25", false},
        {"SPT5,S,61.1", "00005@61.1", false},
        {"SPQ12;B;3.5", "00012@3.5", false},
        {"SPQ1234;B;7", "01234@7", false},
        {"SPQ12345;B;8", "12345@8", false},
        {"SPQHSIF5;B;16000", "HSIF5@16000", false},
        {"SPQ5; B ;\"61.3\"", "00005@61.3", false},
        {"SPQ5;B", "", false},
        {"SP", "", false},
        {"TT5;B;61.2", "", false},
        {"SPQ5;B;0", "", true},
        {"SPQ5;B;-1", "", true},
        {"SPQ5;B;1e3", "", true},
        {"SPQ5|2|999;B;61.2", "", true},
        {"SPQ5;B;61.2|2|1", "", true},
    };
    for (auto* view : {static_cast<TFrameKx2Base*>(etnet.get()), static_cast<TFrameKx2Base*>(tsci.get())})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.title) + (view == etnet.get() ? " ETNet" : " TSCI"));
            picked.clear();
            kx2test::LogCapture log;
            if (view == etnet.get())
                etnet->OnTitleChange(c.title);
            else
                tsci->OnTitleChange(c.title);
            EXPECT_EQ(picked.join(u','), c.picked);
            EXPECT_EQ(log.texts(zubLogInfo).filter("Copy Price Failed").size(), c.logged ? 1 : 0);
        }
    EXPECT_EQ(item->getValue(2), "61.2");
    EXPECT_EQ(item->getValue(1001), "61.3");
}

TEST_F(VendorPriceFrames, TSCIDelayedPageByGetOrRealTimeLoginWithTheKey) {
    // The delayed page: the organisation and language on the address, no form.
    session.grant({"TSCIPRICE"});
    set("Preference", "Language", "3");
    auto delayed = openShown<TKx2TSCIPriceFrame>(1);
    EXPECT_EQ(portal.requests().first().method, "GET");
    EXPECT_EQ(portal.requests().first().query, "org=DEMO&lang=zh-cn");
    EXPECT_TRUE(asked.isEmpty());
    delayed->Page()->OpenURL(url("/tsci/pick?m=SPT5%2CS%2C61.15"));
    ASSERT_TRUE(kx2test::waitUntil([&] { return !picked.isEmpty(); }));
    EXPECT_EQ(picked, QStringList{"00005@61.15"});

    // Real time: the broker's key posted to its own address.
    portal.clearRequests();
    session.grant({"TSCIRTPRICE"});
    set("Preference", "Language", "2");
    set("TSCI", "RTLoginURL", url("/tsci/api/Login.aspx"));
    set("TSCI", "loginURL", "http://vendor.invalid/never");
    kx2test::LogCapture log;
    auto realTime = openShown<TKx2TSCIPriceFrame>(1);
    const testpeer::Request login = portal.requests().first();
    EXPECT_EQ(login.method, "POST");
    EXPECT_EQ(login.body, "org=DEMO&key=demo-tsci-key&account=AB12&password=&lang=zh-hk");
    EXPECT_FALSE(log.contains("demo-tsci-key"));

    // The key goes to https or this machine only.
    portal.clearRequests();
    set("TSCI", "RTLoginURL", "http://vendor.example/api/Login.aspx");
    auto refused = open<TKx2TSCIPriceFrame>();
    EXPECT_TRUE(refused->Page()->LoginAddress().isEmpty());
    EXPECT_TRUE(log.contains("TSCI login not sent"));
}

TEST_F(VendorPriceFrames, TSCIDelayedAddress) {
    struct Case {
        const char *login, *address;
    };
    for (const Case& c : {Case{"https://q.example/api/Login.aspx",
                               "https://q.example/api/Login.aspx?org=B1&lang=en-uk"},
                          Case{"https://q.example/api/Login.aspx?",
                               "https://q.example/api/Login.aspx?org=B1&lang=en-uk"},
                          Case{"https://q.example/api/Login.aspx?x=1",
                               "https://q.example/api/Login.aspx?x=1?org=B1&lang=en-uk"}})
        EXPECT_EQ(TKx2TSCIPriceFrame::DelayedAddress(c.login, "B1", "en-uk"), c.address);
}

TEST_F(VendorPriceFrames, RegistrationAndLanguages) {
    struct Style {
        const char* flag;
        int etnetGroup, etnetItem, tsciGroup, tsciItem;
    };
    for (const Style& s : {Style{"Y", 1, 2, 1, 3}, Style{"N", 0, 19, 0, 20}}) {
        set("Preference", "NewCategoryStyle", s.flag);
        MarketViewSupport::ForgetCategoryStyle();
        TKx2ETNetPriceFrame etnet;
        TKx2TSCIPriceFrame tsci;
        EXPECT_EQ(etnet.GetFrameGroupIndex(), s.etnetGroup) << s.flag;
        EXPECT_EQ(etnet.GetFrameMenuItemIndex(), s.etnetItem) << s.flag;
        EXPECT_EQ(tsci.GetFrameGroupIndex(), s.tsciGroup) << s.flag;
        EXPECT_EQ(tsci.GetFrameMenuItemIndex(), s.tsciItem) << s.flag;
    }
    set("Preference", "NewCategoryStyle", QString());
    MarketViewSupport::ForgetCategoryStyle();
    TKx2ETNetPriceFrame etnet;
    TKx2TSCIPriceFrame tsci;
    EXPECT_EQ(etnet.GetFrameCategory(), 4);
    EXPECT_EQ(tsci.GetFrameCategory(), 4);
    EXPECT_EQ(etnet.GetDefaultSize().size(), QSize(640, 395));
    EXPECT_EQ(tsci.GetDefaultSize().size(), QSize(615, 390));
    EXPECT_FALSE(etnet.GetIsSingleInstance() || tsci.GetIsSingleInstance());

    struct Rights {
        QStringList codes;
        bool etnet, tsci;
    };
    for (const Rights& r : {Rights{{}, false, false}, Rights{{"ETNeTPRICE"}, true, false},
                            Rights{{"TSCIPRICE"}, false, true},
                            Rights{{"TSCIRTPRICE"}, false, true}}) {
        FakeSessionModel entitled;
        entitled.grant(r.codes);
        TKx2BaseSessionModel::SetInstance(&entitled);
        EXPECT_EQ(etnet.GetIsVisible(), r.etnet) << r.codes.join(u',').toStdString();
        EXPECT_EQ(tsci.GetIsVisible(), r.tsci) << r.codes.join(u',').toStdString();
        // The menu also asks the session for the view's code.
        EXPECT_EQ(MarketViewSupport::entitled(tsci.GetRequireEntitlement()), r.tsci);
    }
    TKx2BaseSessionModel::SetInstance(&session);

    struct Language {
        int number;
        const char *etnet, *tsci;
    };
    for (const Language& l : {Language{0, "eng", "en-uk"}, Language{1, "eng", "en-uk"},
                              Language{2, "chi", "zh-hk"}, Language{3, "chs", "zh-cn"},
                              Language{4, "eng", "en-uk"}}) {
        EXPECT_EQ(TKx2ETNetPriceFrame::LanguageCode(l.number), l.etnet);
        EXPECT_EQ(TKx2TSCIPriceFrame::LanguageCode(l.number), l.tsci);
    }
}

// The library is loaded once for the run; a name that does not load keeps the earlier entry,
// and without any entry the form goes with an empty password, which the vendor refuses.
TEST_F(VendorPriceFrames, ThePasswordLibraryLoadsOnce) {
    set("ETNet", "PWDDLLName", "EtnetPwd.dll");
    auto first = openShown<TKx2ETNetPriceFrame>(1);
    auto second = openShown<TKx2ETNetPriceFrame>(2);
    EXPECT_EQ(loads, QStringList{"EtnetPwd.dll"});
    EXPECT_EQ(asked.size(), 2);

    set("ETNet", "PWDDLLName", "MissingPwd.dll");
    auto third = openShown<TKx2ETNetPriceFrame>(3);
    EXPECT_EQ(loads, (QStringList{"EtnetPwd.dll", "MissingPwd.dll"}));
    EXPECT_TRUE(portal.lastRequest().body.contains("userPasswd=ab12-quotes&"));

    TVendorQuotePage::SetPasswordLoader([](const QString&) { return nullptr; });
    auto none = openShown<TKx2ETNetPriceFrame>(4);
    EXPECT_TRUE(portal.lastRequest().body.contains("&userPasswd=&"));
}

}  // namespace
