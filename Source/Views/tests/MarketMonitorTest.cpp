// The market monitor over the price server on loopback: tree nodes dropped onto its ten
// tabs, the groups a tab remembers, its saved layout and restore, its settings and menus.

#include "FakeSessionModel.h"
#include "KX2Dialogs.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2MarketPriceFrm.h"
#include "Kx2Utils.h"
#include "PriceTreeFeed.h"
#include "PriceTreeFrame.h"
#include "ZubButton.h"
#include "colList.h"
#include "derivativeSymbol.h"
#include "multiPriceFr.h"
#include "rtDialogs.h"
#include "rtLanguageModule.h"
#include "rtStringGrid.h"
#include "rtStringList.h"
#include "rtTabBar.h"
#include "subItem.h"
#include "subMgr.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>

namespace {

using kx2test::waitUntil;

struct Monitor : TreeFeed {
    std::unique_ptr<TKX2MarketPriceFrm> view;
    QList<rt::DialogRequest> dialogs;
    rt::DialogHook previousHook;
    QString year;

    void SetUp() override {
        TreeFeed::SetUp();
        previousHook = rt::setDialogHook([this](const rt::DialogRequest& r) {
            dialogs << r;
            return int(rt::mrOk);
        });
        year = ExpandYearDigit(QStringLiteral("6"));
    }
    void TearDown() override {
        view.reset();
        rt::setDialogHook(previousHook);
        TreeFeed::TearDown();
    }
    void clientApp(const char* key, const QString& value) {
        TUserConfigMgr::GetInstance().StoreIniValue(QStringLiteral("Preference"),
                                                    QLatin1String(key), value);
    }
    TKX2MarketPriceFrm* open() {
        TKX2MarketPriceFrm prototype;
        view.reset(static_cast<TKX2MarketPriceFrm*>(prototype.Clone()));
        view->resize(900, 330);
        view->show();
        return view.get();
    }
    TPriceTreeNode* node(const QString& key) {
        TPriceTreeFrm* tree = view->TreeView;
        EXPECT_TRUE(waitUntil([&] { return tree->NodeOfKey("HSI") != nullptr; }));
        if (!tree->NodeOfKey("HSI")->NodeExpanded())
            tree->ExpandNode(tree->NodeOfKey("HSI"));
        EXPECT_TRUE(waitUntil([&] {
            return tree->NodeOfKey(key) && tree->NodeOfKey(key)->Count() > 0;
        })) << key.toStdString();
        return tree->NodeOfKey(key);
    }
    // A drag of the node from the tree onto the grid of a tab.
    void drop(int tab, TPriceTreeNode* n) {
        view->PageControl1->setCurrentIndex(tab);
        rt::TTreeGrid* grid = view->TreeView->tvPriceTree;
        grid->MakeVisible(n);
        grid->SetSelection(n);
        QMimeData mime;
        mime.setData(QStringLiteral("application/x-kx2-pricetree"), n->Text.toUtf8());
        rt::TStringGrid* target = view->Frame(tab)->MultiPricing;
        const QPoint at = target->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(target, &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent dropped(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(target, &dropped);
    }
    static QStringList symbols(TmultiPriceFr* frame) {
        QStringList out;
        for (int i = 0; i < frame->getCount(); ++i)
            if (!frame->getSymbol(i).isEmpty())
                out << frame->getSymbol(i);
        return out;
    }
    rt::TStringList layout() {
        rt::TStringList pairs;
        pairs.SetCommaText(GetString(view->GetLayoutData()));
        return pairs;
    }
};

TEST_F(Monitor, GroupsRememberTheirTabsAndSingleSymbolsMakeATabExplicit) {
    open();
    TPriceTreeNode* futures = node("HSI_Future");
    const QStringList members = captions(futures);
    drop(0, futures);
    EXPECT_EQ(symbols(view->Frame(0)), members);
    EXPECT_EQ(layout().Values("DrapInfoData"), "HSI/1/0");
    drop(3, futures);
    // The entry holds a comma, so it goes quoted within the comma text.
    EXPECT_EQ(layout().Values("DrapInfoData"), "\"HSI/1/0,3\"");
    EXPECT_EQ(layout().Values("IgnoreDropTab"), "");

    // A single contract, then a group, on tab 2: the group's members come, nothing remembered.
    drop(1, futures->Child(0));
    drop(1, node("HSI_Spread"));
    EXPECT_EQ(symbols(view->Frame(1)), QStringList({members[0], "HSIZ6/F7"}));
    EXPECT_EQ(view->DroppedGroupKeys(), QStringList{"HSI/1"});
    const rt::TStringList saved = layout();
    EXPECT_EQ(saved.Values("IgnoreDropTab"), "TabMultiQuote1");
    rt::TStringList tab1, tab0;
    tab1.SetCommaText(saved.Values("TabMultiQuote1"));
    tab0.SetCommaText(saved.Values("TabMultiQuote0"));
    EXPECT_EQ(tab1.Values("Symbol"), members[0] + ",HSIZ6/F7");
    EXPECT_EQ(tab0.IndexOfName("Symbol"), -1);
    EXPECT_EQ(tab0.Values("TabMultiQuoteName"), "1");

    // The contract again warns with a Yes button and adds nothing.
    dialogs.clear();
    drop(1, futures->Child(0));
    ASSERT_EQ(dialogs.size(), 1);
    EXPECT_EQ(dialogs[0].type, rt::mtWarning);
    EXPECT_EQ(symbols(view->Frame(1)).size(), 2);

    // An option series' calls; the tree's own "Options" node and a series node add nothing.
    const QString month = year + "-12";
    drop(2, node("HSI_Option_" + month + "_C"));
    EXPECT_EQ(view->TabsOfGroup("HSI/3/" + month + "/Call"), QStringList{"2"});
    drop(4, node("HSI_Option"));
    drop(4, node("HSI_Option_" + month));
    EXPECT_TRUE(symbols(view->Frame(4)).isEmpty());
    EXPECT_EQ(layout().IndexOfName("IsTreeViewVisible") >= 0, true);
    EXPECT_EQ(layout().Values("IsTreeViewVisible"), "0");
}

// A saved desktop brings back each group's members of the day: the simulator's later
// listing included, the calls of one series only, nothing for an underlying's kind 0, and
// nothing for a tab outside the ten or a key that names no group.
TEST_F(Monitor, RestoredGroupsBringTheDaysMembers) {
    const QString month = year + "-12";
    rt::TStringList pairs;
    pairs.Add("DrapInfoData=" + rt::joinCommaText({"HSI/1/0", "HSI/3/" + month + "/Call/1,12",
                                                   "HSI/0/2", "HSI/9", "NOPE/1/3"}));
    pairs.Add("IgnoreDropTab=TabMultiQuote3");
    mds.setGroup("HSI", {"HSIH7", "HSIZ6", "HSIF7", "HSIM7", "HSIZ6/F7"});
    open();
    view->SetLayoutData(GetBytes(pairs.CommaText()));
    ASSERT_TRUE(waitUntil([&] { return symbols(view->Frame(0)).size() == 4; }));
    EXPECT_EQ(symbols(view->Frame(0)), QStringList({"HSIH7", "HSIZ6", "HSIF7", "HSIM7"}));
    ASSERT_TRUE(waitUntil([&] { return !symbols(view->Frame(1)).isEmpty(); }));
    // The ledger: every listed option that reads as a December call without a suffix.
    QStringList calls;
    for (const char* strike : {"20000", "20200", "20400", "20600", "20800", "21000", "21200",
                               "21400", "21600"})
        calls << QStringLiteral("HSI%1L6").arg(QLatin1String(strike));
    EXPECT_EQ(symbols(view->Frame(1)), calls);
    EXPECT_EQ(view->TabsOfGroup("HSI/3/" + month + "/Call"), QStringList{"1"});
    EXPECT_TRUE(symbols(view->Frame(2)).isEmpty());
    EXPECT_TRUE(symbols(view->Frame(3)).isEmpty());
    EXPECT_EQ(requestsFor("HSI_GROUP"), 1);
    EXPECT_EQ(requestsFor("HSI*_GROUP"), 1);
    // No "IsTreeViewVisible": the tree shows.
    EXPECT_TRUE(view->TreeShown());
    EXPECT_EQ(view->ExplicitTabs(), QStringList{"TabMultiQuote3"});
}

TEST_F(Monitor, AViewClosedBeforeItsGroupsArriveIsNotCalled) {
    open();
    // The list is asked for; the view goes before the answer comes back.
    view->SetLayoutData(GetBytes("DrapInfoData=HSI/1/0"));
    view.reset();
    open();
    ASSERT_TRUE(waitUntil([&] { return requestsFor("HSI_GROUP") >= 1; }));
    QTest::qWait(400);
    EXPECT_TRUE(symbols(view->Frame(0)).isEmpty());
}

TEST_F(Monitor, SavedTabsComeBackWithNamesFontsAndTheTreeHidden) {
    open();
    drop(5, node("HSI_Future")->Child(0));
    view->PageControl1->setTabText(5, "Bank");
    // A rename while the frame edits its headers keeps the edit mark until the edit ends.
    TmultiPriceFr* frame = view->Frame(5);
    const QPoint cell = frame->MultiPricing->CellRect(1, 1).center();
    frame->lastMouseX = cell.x();
    frame->lastMouseY = cell.y();
    frame->EditActionExecute();
    EXPECT_EQ(view->PageControl1->tabText(5), "Bank(Editing)");
    KX2SetInputQueryHook([](QDialog&, QLineEdit& edit) {
        edit.setText("Gold");
        return int(QDialog::Accepted);
    });
    view->RenameTab(5);
    KX2SetInputQueryHook(nullptr);
    EXPECT_EQ(view->PageControl1->tabText(5), "Gold(Editing)");
    const QByteArray saved = view->GetLayoutData();
    rt::TStringList tab;
    tab.SetCommaText(layout().Values("TabMultiQuote5"));
    EXPECT_EQ(tab.Values("TabMultiQuoteName"), "Gold");
    frame->EditActionExecute();
    EXPECT_EQ(view->PageControl1->tabText(5), "Gold");

    view->pnl_showHideTreeClick();
    EXPECT_FALSE(view->TreeShown());
    const QByteArray hidden = view->GetLayoutData();
    const QStringList kept = symbols(frame);
    open();
    view->SetLayoutData(hidden);
    EXPECT_EQ(view->PageControl1->tabText(5), "Gold");
    EXPECT_EQ(symbols(view->Frame(5)), kept);
    EXPECT_FALSE(view->TreeShown());
    EXPECT_EQ(view->TreeButton()->Status, 1);
    Q_UNUSED(saved);
}

struct Setting {
    const char* key;
    const char* value;
};

// CLIENT APP settings as the view reads them.
TEST_F(Monitor, SettingsShapeTheFramesAndTheLayout) {
    clientApp("MktFlashCellInterval", "abc");
    open();
    EXPECT_EQ(view->FlashCellInterval(), 1000);
    EXPECT_EQ(view->Frame(0)->FlashCellInterval(), 1000);
    // No implied-price setting: its button stays hidden and the layout leaves its key out.
    view->GetZubButton();
    ASSERT_TRUE(view->ImpliedButton());
    EXPECT_FALSE(view->ImpliedButton()->Visible);
    EXPECT_EQ(layout().IndexOfName("SwitchImpliedPriceBtn"), -1);
    EXPECT_TRUE(view->Frame(0)->getEnterSymbol());

    clientApp("MktFlashCellInterval", "250");
    clientApp("EnableImpliedPrice", "1");
    clientApp("DisableEnterSymbol", "Y");
    TUserConfigMgr::GetInstance().StoreIniValue("Preference", "Language", "2");
    open();
    EXPECT_EQ(view->Frame(9)->FlashCellInterval(), 250);
    EXPECT_TRUE(view->Frame(0)->IsShowImpliedPrice);
    EXPECT_EQ(layout().Values("SwitchImpliedPriceBtn"), "1");
    EXPECT_FALSE(view->Frame(0)->getEnterSymbol());
    for (const char* action : {"AddPriceAction", "RemovePriceAction", "ClearPriceListAction",
                               "RenamePriceListAction"})
        EXPECT_FALSE(view->Frame(0)->findChild<QAction*>(QLatin1String(action))->isVisible())
            << action;
    EXPECT_EQ(view->Frame(0)->getColList()->getColInfo(1)->attr, 36);
}

// Each menu of a quote frame opens its view with the symbol's parameter text.
TEST_F(Monitor, MenusOpenTheirViewsForTheSymbol) {
    FakeSessionModel session;
    session.grant({"HKFEPrice", "FutureOrderEntry", "Cabrosy"});
    TKx2BaseSessionModel::SetInstance(&session);
    open();
    TmultiPriceFr* frame = view->Frame(0);
    frame->setSymbol(0, "HSIZ6");
    ASSERT_TRUE(waitUntil([&] { return !mgr->symbolOf("HSIZ6", true)->getValue(20).isEmpty(); }));
    QStringList asked;
    TKx2FunctionRegistry& registry = TKx2FunctionRegistry::GetInstance();
    auto saved = registry.OnExecuteFunction;
    registry.OnExecuteFunction = [&](QObject*, const QString& id, const QStringList& params) {
        asked << id + "|" + params.join(',');
    };
    struct Case {
        TShowEvent TmultiPriceFr::*event;
        const char* expected;
    };
    const Case cases[] = {
        {&TmultiPriceFr::OnMenuShowOrderDepth, "Order Depth|Symbol=HSIZ6,Exch=HKFE,Underlyer=HSI"},
        {&TmultiPriceFr::OnMenuShowPriceAlert, "Price Alert Settings|Symbol=HSIZ6"},
        {&TmultiPriceFr::OnMenuShowEnterFuture, "FutureEntry|IsNormalShow=0,Symbol=HSIZ6"},
        {&TmultiPriceFr::OnMenuShowCabrosyulator, "Option Calculator|Symbol=HSIZ6"},
        {&TmultiPriceFr::OnMenuShowContractInfo, "Contract Detail|HSIZ6"},
    };
    for (const Case& c : cases) {
        asked.clear();
        (frame->*c.event)(frame, "HSIZ6");
        EXPECT_EQ(asked, QStringList{QLatin1String(c.expected)});
    }
    asked.clear();
    dialogs.clear();
    frame->OnMenuShowContractInfo(frame, QString());
    EXPECT_TRUE(asked.isEmpty());
    ASSERT_EQ(dialogs.size(), 1);
    EXPECT_EQ(dialogs[0].text, "Symbol is not selected");
    registry.OnExecuteFunction = saved;
    TKx2BaseSessionModel::SetInstance(nullptr);
}

// The tree's group captions read in the desk's language, again after a live switch, and the
// groups behave by their kind whatever caption they show.
TEST_F(Monitor, GroupCaptionsFollowTheLanguageAndGroupsKeepTheirKind) {
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/kx2");
    ASSERT_TRUE(rt::LoadNewResourceModule(program, 2052));
    open();
    TPriceTreeNode* futures = node("HSI_Future");
    const QString month = year + "-12";
    node("HSI_Option_" + month + "_C");
    const auto shown = [](const TPriceTreeNode* parent) {
        QStringList out;
        for (int i = 0; i < parent->Count(); ++i)
            out << parent->Child(i)->NodeText(0);
        return out;
    };
    EXPECT_EQ(shown(view->TreeView->NodeOfKey("HSI")),
              QStringList({"期货", "期货差价", "期权", "期权差价"}));
    EXPECT_EQ(shown(view->TreeView->NodeOfKey("HSI_Option_" + month)),
              QStringList({"认购", "认沽"}));
    drop(0, futures);
    EXPECT_EQ(symbols(view->Frame(0)), captions(futures));
    EXPECT_EQ(layout().Values("DrapInfoData"), "HSI/1/0");
    drop(2, node("HSI_Option_" + month + "_C"));
    EXPECT_EQ(view->TabsOfGroup("HSI/3/" + month + "/Call"), QStringList{"2"});
    drop(4, node("HSI_Option"));
    EXPECT_TRUE(symbols(view->Frame(4)).isEmpty());

    ASSERT_TRUE(rt::LoadNewResourceModule(program, 3076));
    view->LanguageChanged();
    EXPECT_EQ(shown(view->TreeView->NodeOfKey("HSI")),
              QStringList({"期貨", "期貨差價", "期權", "期權差價"}));
    rt::resetResourceModule();
}

// An underlying's long name, which comes after its node, shows whole in the tree's pane.
TEST_F(Monitor, TheTreesPaneGrowsToShowAnUnderlyingsNameWhole) {
    mds.setImage(QStringLiteral("SER_HHI"), "0|SER_HHI|21|HANG SENG CHINA ENTERPRISES INDEX|");
    open();
    TPriceTreeFrm* tree = view->TreeView;
    const QString text = QStringLiteral("HHI(HANG SENG CHINA ENTERPRISES INDEX)");
    ASSERT_TRUE(
        waitUntil([&] { return tree->NodeOfKey("HHI") && tree->NodeOfKey("HHI")->Text == text; }));
    rt::TTreeGrid* grid = tree->tvPriceTree;
    const int needed = QFontMetrics(grid->font()).horizontalAdvance(text);
    waitUntil([&] { return grid->viewport()->width() >= needed; }, 2000);
    EXPECT_GE(grid->viewport()->width(), needed)
        << "the pane is " << view->pnlPriceTreeView->width();
    // Never more than half the view.
    EXPECT_LE(view->pnlPriceTreeView->width(), view->Splitter1->width() / 2 + 1);
}

TEST_F(Monitor, RegistersAsTheMarketMonitor) {
    TKx2FunctionBase* function =
        TKx2FunctionRegistry::GetInstance().GetFunctionByName("Market Price");
    ASSERT_TRUE(function);
    TFrameKx2Base* proto = function->GetFunctionFrame();
    ASSERT_TRUE(proto);
    EXPECT_EQ(proto->GetMenuCaption(), "Market Monitor");
    EXPECT_EQ(proto->GetFrameCategory(), 4);
    EXPECT_FALSE(proto->GetIsSingleInstance());
    EXPECT_EQ(proto->GetRequireEntitlement(), "HKFEPrice");
    clientApp("SubEntitlement", "Y");
    EXPECT_EQ(proto->GetRequireEntitlement(), "MarketPrice");
}

}  // namespace

namespace {

// The groups' text of a layout as a hand-edited file may bring it: entries without a group
// or with tabs outside the ten are left out (and counted), the rest reads back as written.
TEST(MarketMonitorDropInfo, ReadsWhatNamesAGroupAndATabAndWritesItBack) {
    struct Case {
        QString text;
        QStringList keys;
        QList<QStringList> tabs;
        int skipped;
    } cases[] = {
        {"\"HSI/1/0,3\",HHI/3/2026-12/Call/9", {"HSI/1", "HHI/3/2026-12/Call"}, {{"0", "3"}, {"9"}}, 0},
        {"\"HSI/1/0,10,-1,x\"", {"HSI/1"}, {{"0"}}, 1},
        {"/1/2,HSI,HSI/,\"HSI/1/4,4\"", {"HSI/1"}, {{"4"}}, 3},
        {"\"a\"\"b/1/2\",,\"", {"a\"b/1"}, {{"2"}}, 2},
    };
    for (const Case& c : cases) {
        int skipped = -1;
        const QList<TDropInfoData> read = TKX2MarketPriceFrm::ReadDropInfo(c.text, &skipped);
        QStringList keys;
        QList<QStringList> tabs;
        QList<const TDropInfoData*> again;
        for (const TDropInfoData& d : read) {
            keys << d.GroupKey;
            tabs << d.TabList;
            again << &d;
        }
        EXPECT_EQ(keys, c.keys) << c.text.toStdString();
        EXPECT_EQ(tabs, c.tabs) << c.text.toStdString();
        EXPECT_EQ(skipped, c.skipped) << c.text.toStdString();
        int none = -1;
        const QList<TDropInfoData> back =
            TKX2MarketPriceFrm::ReadDropInfo(TKX2MarketPriceFrm::WriteDropInfo(again), &none);
        EXPECT_EQ(none, 0);
        ASSERT_EQ(back.size(), read.size());
        for (int i = 0; i < back.size(); ++i) {
            EXPECT_EQ(back[i].GroupKey, read[i].GroupKey);
            EXPECT_EQ(back[i].TabList, read[i].TabList);
        }
    }
}

}  // namespace
