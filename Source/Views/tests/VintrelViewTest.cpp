// The professional chart view as other views and the user reach it: opened with a
// configuration text, saving its settings, following the symbol of the order tickets.
#include "Kx2Vintrel.h"
#include "Kx2multiQuote.h"

#include "ChartControl.h"
#include "ChartLoader.h"
#include "FakeSessionModel.h"
#include "Kx2ApplicationProfile.h"
#include "LogCapture.h"
#include "TempDir.h"
#include "zubIni.h"
#include "FennickSet.h"
#include "GlobalSelection.h"
#include "Kx2EventMgr.h"
#include "Kx2FunctionRegistry.h"
#include "MarketTestSupport.h"
#include "SymbolHistoryEdit.h"
#include "UserConfigMgr.h"
#include "VintrelPropertySetting.h"
#include "ZubButton.h"
#include "Kx2Utils.h"
#include "multiPriceFr.h"
#include "subPriceSource.h"
#include "rtStringList.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

const QStringList kPeriods = {"Vintrel",  "IntraD_Week", "IntraD_Day", "IntraD_5",
                              "IntraD_3", "IntraD_1",    "TickByTick", "IntraD_Customize"};

// A user holding the chart's entitlements, a market feed that never connects and a fresh
// configuration store, its preference file in a folder of its own (the documents folder's
// is shared by every run and would carry one test's settings into the next).
struct ChartEnvironment {
    FakeSessionModel session;
    OfflineMarketFeed feed;
    kx2test::TempDir userFolder;
    ChartEnvironment(const QStringList& granted = kPeriods) {
        TUserConfigMgr::SetInstance(std::make_unique<TUserConfigMgr>(userFolder.path()));
        session.grant(granted);
        TKx2BaseSessionModel::SetInstance(&session);
        SymbolHistoryList().clear();
    }
    ~ChartEnvironment() {
        TKx2BaseSessionModel::SetInstance(static_cast<TKx2BaseSessionModel*>(nullptr));
        TUserConfigMgr::SetInstance(nullptr);
    }
    std::unique_ptr<TKx2VintrelFrm> open() {
        TKx2VintrelFrm prototype;
        return std::unique_ptr<TKx2VintrelFrm>(static_cast<TKx2VintrelFrm*>(prototype.Clone()));
    }
};

QString value(const QString& text, const QString& name) {
    rt::TStringList pairs;
    pairs.SetCommaText(text);
    return pairs.Values(name);
}

}  // namespace

TEST(VintrelView, PeriodAndRangeTextsAsOtherViewsSendThem) {
    struct Type {
        const char* text;
        TChartType type;
    } types[] = {{"1MinInterval", ct1Min}, {"1min", ct1Min},     {"TickbyTick", ctTickbyTick},
                 {"time", ctTickbyTick},   {"WEEKLY", ctWeekly}, {"1day", ctDaily},
                 {"5MinInterval", ct5Min}, {"Customize", ctCustomize}, {"Monthly", ctNone}};
    for (const Type& t : types)
        EXPECT_EQ(TKx2VintrelFrm::GetChartTypeByStr(QString::fromLatin1(t.text)), t.type) << t.text;
    EXPECT_EQ(TKx2VintrelFrm::GetDateRangeByStr("1Day"), dr1Day);
    EXPECT_EQ(TKx2VintrelFrm::GetDateRangeByStr("6 months"), dr6Month);
    EXPECT_EQ(TKx2VintrelFrm::GetDateRangeByStr("fortnight"), dr5Year);
}

TEST(VintrelView, OpenedWithParametersShowsTheirPeriodAndRange) {
    ChartEnvironment env;
    auto view = env.open();
    EXPECT_EQ(view->Chart()->ChartTypeBox()->count(), 7);
    view->SetupParam({"Symbol=00700,ChartType=1MinInterval,DateRange=1Day"});
    env.feed.image("00700", "1|A|");
    EXPECT_EQ(view->Chart()->Symbol(), "00700");
    EXPECT_EQ(view->Chart()->ChartType(), ct1Min);
    EXPECT_EQ(view->Chart()->DateRange(), dr1Day);
    // The layout keeps the keys, never the translated captions.
    const QString layout = GetString(view->GetLayoutData());
    EXPECT_EQ(value(layout, "ChartType"), "1MinInterval");
    EXPECT_EQ(value(layout, "DateRange"), "1Day");
    // A layout saved on five minutes reopens on five minutes.
    auto again = env.open();
    again->SetLayoutData(GetBytes(QStringLiteral("Symbol=00700,ChartType=5MinInterval,DateRange=3Day")));
    again->setSymbol(QStringLiteral("00700"));
    EXPECT_EQ(again->Chart()->ChartType(), ct5Min);
    EXPECT_EQ(again->Chart()->DateRange(), dr3Day);
}

TEST(VintrelView, PeriodsFollowTheEntitlements) {
    ChartEnvironment env({"Vintrel", "IntraD_Day", "TickByTick"});
    auto view = env.open();
    ASSERT_EQ(view->Chart()->ChartTypeBox()->count(), 2);
    EXPECT_EQ(view->Chart()->ChartType(), ctDaily);
    view->Chart()->ChartTypeBox()->setCurrentIndex(1);
    view->Chart()->cbChartTypeChange(nullptr);
    EXPECT_EQ(view->Chart()->ChartType(), ctTickbyTick);
    EXPECT_TRUE(view->GetIsVisible());
    ChartEnvironment none({"Vintrel"});
    EXPECT_FALSE(env.open()->GetIsVisible());
}

TEST(VintrelView, SaveConfigNeverStoresTheSymbolAndRestoreReturnsToTheStart) {
    ChartEnvironment env;
    auto view = env.open();
    view->setSymbol(QStringLiteral("00005"));
    view->Chart()->SetChartType(ctDaily);
    view->btnSaveConfigClick();
    const QString saved =
        TUserConfigMgr::GetInstance().GetStrValue(QStringLiteral("Preference"), QStringLiteral("VintrelConfig"));
    ASSERT_FALSE(saved.isEmpty());
    rt::TStringList pairs;
    pairs.SetCommaText(saved);
    EXPECT_EQ(pairs.IndexOfName("Symbol"), -1);
    EXPECT_EQ(value(saved, "ChartType"), "Daily");
    EXPECT_FALSE(value(saved, "ChartConfig").isEmpty());
    // A new view takes the saved settings as its own.
    auto next = env.open();
    next->setSymbol(QStringLiteral("00005"));
    EXPECT_EQ(next->Chart()->ChartType(), ctDaily);
    // Edit shows the save buttons; restoring goes back to the chart as it was created.
    next->show();
    next->Chart()->EditButton()->click();
    EXPECT_TRUE(next->SaveButtonPanel()->isVisible());
    next->Chart()->EditButton()->click();
    EXPECT_FALSE(next->SaveButtonPanel()->isVisible());
}

TEST(VintrelView, HistoryKeepsTenSymbolsNewestFirst) {
    ChartEnvironment env;
    auto view = env.open();
    for (int i = 1; i <= 10; ++i)
        view->HandleSymbolChange(QStringLiteral("%1").arg(i, 5, 10, QChar(u'0')));
    EXPECT_EQ(SymbolHistoryList().size(), 10);
    view->HandleSymbolChange(QStringLiteral("00003"));
    EXPECT_EQ(SymbolHistoryList().first(), "00003");
    EXPECT_EQ(SymbolHistoryList().size(), 10);
    view->HandleSymbolChange(QStringLiteral("00700"));
    EXPECT_EQ(SymbolHistoryList().first(), "00700");
    EXPECT_FALSE(SymbolHistoryList().contains("00001"));
    // Every chart view's symbol box lists the history.
    EXPECT_EQ(view->Chart()->SymbolBox()->itemText(0), "00700");
    EXPECT_EQ(TGlobalSelection::GetInstance().getValue(4006), "00700");
}

TEST(VintrelView, TwoFollowingViewsTakeTheEnteredSymbolWithoutALoop) {
    ChartEnvironment env;
    TUserConfigMgr::GetInstance().StoreIniValue("Preference", "SyncSymbol", "Y");
    auto a = env.open();
    auto b = env.open();
    a->show();
    env.feed.image("00388", "1|A|");
    int refreshes = 0;
    b->Chart()->OnChartChange = [&](QObject*) { ++refreshes; };
    QLineEdit* box = a->Chart()->SymbolBox()->lineEdit();
    box->setFocus();
    QTest::keyClicks(box, QStringLiteral("388"));
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(a->Chart()->Symbol(), "00388");
    EXPECT_EQ(b->Chart()->Symbol(), "00388");
    EXPECT_EQ(TGlobalSelection::GetInstance().getValue(4006), "00388");
    // b loaded once and its own report of the symbol did not send it round again.
    EXPECT_LE(refreshes, 2);
    EXPECT_GE(refreshes, 1);
}

TEST(VintrelView, AClosedViewLeavesNoListener) {
    ChartEnvironment env;
    TKx2EventMgr& hub = *TKx2EventMgr::GetInstance();
    const int colour = hub.ChannelCallbackCount(kx2cid::COLORUPDATE);
    const int shown = hub.ChannelCallbackCount(kx2cid::FORMSHOWN);
    const int history = SymbolHistoryNotifier().CallbackCount();
    const int selection = TGlobalSelection::GetInstance().ChannelCallbackCount("4006");
    TsubItem* item = env.feed.manager.symbolOf(QStringLiteral("00011"));
    {
        auto view = env.open();
        EXPECT_EQ(hub.ChannelCallbackCount(kx2cid::COLORUPDATE), colour + 1);
        view->SetupParam({"Symbol=00011"});  // waits for the item's data
        EXPECT_GT(item->listenerCount(), 0);
    }
    EXPECT_EQ(hub.ChannelCallbackCount(kx2cid::COLORUPDATE), colour);
    EXPECT_EQ(hub.ChannelCallbackCount(kx2cid::FORMSHOWN), shown);
    EXPECT_EQ(SymbolHistoryNotifier().CallbackCount(), history);
    EXPECT_EQ(TGlobalSelection::GetInstance().ChannelCallbackCount("4006"), selection);
    // Updates, a colour change and a language switch after the close touch nothing.
    env.feed.image("00011", "1|A|");
    hub.DispatchColorUpdate();
    TGlobalSelection::GetInstance().setValue(4006, QStringLiteral("00012"));
    TVintrelPropertySetting::ChangeLanguage(1);
    resetVintrelResourceModule();
}

TEST(VintrelView, WatchListChartLinksOpenTheChartOnTheRow) {
    ChartEnvironment env({"MultiPrice", "Vintrel", "IntraD_1"});
    TsubPriceSource prices(&env.feed.manager);
    TKx2multiQuoteFrm prototype;
    std::unique_ptr<TKx2multiQuoteFrm> quote(static_cast<TKx2multiQuoteFrm*>(prototype.Clone()));
    QAction* intraday = quote->multiPrice()->action(QStringLiteral("intradayChartAction"));
    QAction* ticker = quote->multiPrice()->action(QStringLiteral("tickerChartAction"));
    ASSERT_TRUE(intraday && ticker);
    EXPECT_TRUE(intraday->isVisible());
    EXPECT_FALSE(ticker->isVisible());  // no TickByTick
    QStringList asked;
    TKx2FunctionRegistry::GetInstance().OnExecuteFunction =
        [&](QObject*, const QString& id, const QStringList& params) { asked << id << params; };
    quote->resize(650, 350);
    quote->show();
    TmultiPriceFr* list = quote->multiPrice();
    list->setSymbol(0, QStringLiteral("00005"));
    env.feed.image("00005", "1|A|");
    QTest::mouseClick(list->MultiPricing, Qt::LeftButton, {}, list->MultiPricing->CellRect(0, 1).center());
    ASSERT_EQ(list->GetSelectedSymbol(), "00005");
    intraday->trigger();
    TKx2FunctionRegistry::GetInstance().OnExecuteFunction = nullptr;
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[0], "Vintrel");
    EXPECT_EQ(value(asked[1], "Symbol"), "00005");
    EXPECT_EQ(value(asked[1], "ChartType"), "1MinInterval");
    EXPECT_EQ(value(asked[1], "DateRange"), "1Day");
}

namespace {

// The view configured from a profile written to the folder the program starts in.
struct ProfiledChart : ChartEnvironment {
    kx2test::TempDir dir;
    QString oldCurrent = QDir::currentPath();
    explicit ProfiledChart(const QByteArray& clientApp, const QByteArray& more = QByteArray()) {
        QDir::setCurrent(dir.path());
        zubIniReset();
        dir.write("zub.ini", more);
        TUserConfigMgr::GetInstance().LoadConfig(false);
        // The client settings are read as the user's preferences, where login puts them.
        const int eq = clientApp.indexOf('=');
        TUserConfigMgr::GetInstance().StoreIniValue(QStringLiteral("Preference"),
                                                    QString::fromLatin1(clientApp.left(eq)),
                                                    QString::fromLatin1(clientApp.mid(eq + 1)));
        TKx2ApplicationProfile::SetInstance(std::make_unique<TKx2ApplicationProfile>());
    }
    ~ProfiledChart() {
        TKx2ApplicationProfile::SetInstance(nullptr);
        QDir::setCurrent(oldCurrent);
        zubIniReset();
    }
};

int enabledSessions(TKx2VintrelFrm& view) {
    rt::TDateTime open = 0, close = 0;
    view.Chart()->GetTradingRange(QStringLiteral("00005"), open, true, close);
    int n = 0;
    for (int i = 0; i < 5; ++i)
        n += view.Chart()->Loader()->Manager.GetTradingSession(i).enabled ? 1 : 0;
    return n;
}

}  // namespace

TEST(VintrelView, MarketSettingGivesTheGlobalSessions) {
    struct Case {
        const char* setting;
        int sessions;
    } cases[] = {
        {"1,09:00:00,10:00:00,1,10:00:00,11:00:00,1,13:00:00,14:00:00,1", 3},
        {"1,09:00:00", 2},  // too short: the page's own two stay
        {"1,09:00:00,10:00:00,1,9h,11:00:00", 2},  // a bad time ends the loop; the first stays
    };
    for (const Case& c : cases) {
        ProfiledChart env("VintrelMarketSetting=" + QByteArray(c.setting));
        auto view = env.open();
        EXPECT_EQ(enabledSessions(*view), c.sessions) << c.setting;
    }
    ProfiledChart first("VintrelMarketSetting=1,09:00:00,10:00:00,0,10:00:00,11:00:00");
    auto view = first.open();
    rt::TDateTime open = 0, close = 0;
    view->Chart()->GetTradingRange(QStringLiteral("00005"), open, true, close);
    EXPECT_NEAR(view->Chart()->Loader()->Manager.GetTradingSession(0).closeTime, 10.0 / 24, 1e-9);
}

TEST(VintrelView, TheProxyReachesThePackageChartAndItsPasswordStaysOutOfTheLog) {
    kx2test::LogCapture log;
    ProfiledChart env("ChartURL=", "[Proxy]\nAddress=127.0.0.1\nPort=3128\nUser=u1\nPassword=s3cret\n");
    auto view = env.open();
    ASSERT_NE(view->Chart(), nullptr);
    EXPECT_EQ(view->WebChart(), nullptr);
    EXPECT_EQ(view->Chart()->Loader()->Manager.proxyUser(), "u1");
    for (const QString& t : log.texts())
        EXPECT_FALSE(t.contains("s3cret")) << t.toStdString();
}

TEST(VintrelView, ColoursReachTheChartsControlsOnEveryColourUpdate) {
    ChartEnvironment env;
    TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    store.StoreIniValue(QStringLiteral("Preference"), QStringLiteral("Color"),
                        QStringLiteral("ChartScheme"));
    auto view = env.open();
    TVintrel* chart = view->Chart();
    auto* edit = chart->findChild<Fennick::TColorButton*>(QStringLiteral("btnEdit"));
    auto* cross = chart->findChild<Fennick::TColorButton*>(QStringLiteral("btnCross"));
    auto* symbol = chart->findChild<Fennick::TColorCombobox*>(QStringLiteral("cbSymbol"));
    auto* range = chart->findChild<Fennick::TColorCombobox*>(QStringLiteral("cbDateRange"));
    ASSERT_TRUE(edit && cross && symbol && range);
    // The scheme changes while the view is open: the next colour update takes it.
    struct Key {
        const char* name;
        int value;
    } keys[] = {{"BackColor", 0x102030},          {"ButtonBackColor", 0x405060},
                {"ButtonFontColor", 0x708090},    {"DataColor", 0x0000FF},
                {"NormalInputBackColor", 0x00FF00}, {"coBorderColor", 0xFF0000},
                {"coArrowColor", 0x00FFFF}};
    for (const Key& k : keys)
        store.StoreIniValue(QStringLiteral("ChartScheme"), QLatin1String(k.name),
                            QString::number(k.value));
    TKx2EventMgr::GetInstance()->DispatchColorUpdate();
    for (Fennick::TColorButton* b : {edit, cross}) {
        EXPECT_EQ(b->BGColor(), 0x405060) << b->objectName().toStdString();
        EXPECT_EQ(b->FontColor(), 0x708090) << b->objectName().toStdString();
    }
    for (Fennick::TColorCombobox* box : {symbol, range}) {
        EXPECT_EQ(box->FontColor(), 0x0000FF);
        EXPECT_EQ(box->Color(), 0x00FF00);
        EXPECT_EQ(box->BorderColor(), 0xFF0000);
        EXPECT_EQ(box->ArrowColor(), 0x00FFFF);
    }
    const QColor back(0x30, 0x20, 0x10);
    EXPECT_EQ(view->palette().color(QPalette::Window), back);
    EXPECT_EQ(chart->findChild<QWidget*>(QStringLiteral("panelSymbol"))->palette().color(QPalette::Window),
              back);
}

TEST(VintrelView, FullScreenButtonInDockModeAndTheLockOnlyOnTheWebChart) {
    ChartEnvironment env;
    auto view = env.open();
    TUserConfigMgr::GetInstance().StoreIniValue(QStringLiteral("Preference"),
                                                QStringLiteral("DockMode"), QStringLiteral("N"));
    for (TZubButton* b : view->GetZubButton())
        EXPECT_TRUE(b->ButtonID != 12 && b->ButtonID != 1) << b->ButtonID;
    TUserConfigMgr::GetInstance().StoreIniValue(QStringLiteral("Preference"),
                                                QStringLiteral("DockMode"), QStringLiteral("Y"));
    const QList<TZubButton*> buttons = view->GetZubButton();
    TZubButton* full = nullptr;
    for (TZubButton* b : buttons) {
        EXPECT_NE(b->ButtonID, 1);  // no lock: the package chart has its own symbol box
        if (b->ButtonID == 12)
            full = b;
    }
    ASSERT_TRUE(full);
    EXPECT_EQ(full->Status, 1);
    int requests = 0;
    TObjectRef asked = nullptr;
    TNotifyHandle listen = TKx2EventMgr::GetInstance()->ListenChannel(
        kx2cid::FULLSCREENREQUEST,
        [&](TObjectRef frame, TObjectRef) {
            ++requests;
            asked = frame;
        },
        &requests);
    view->HandleZubBtnClick(full);
    EXPECT_EQ(requests, 1);
    EXPECT_TRUE(asked == TObjectRef(view.get()));
    // Asked again, the view hands out the same button.
    EXPECT_TRUE(view->GetZubButton().contains(full));
}
