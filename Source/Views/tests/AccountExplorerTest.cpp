// The account explorer over the SQLite accounts of DB-Mode: user choice, sort by header
// clicks, jump and filter search, the hot list file, shortcuts and name decoding, driven by
// real key and mouse events.
#include "AccountTestSupport.h"
#include "GlobalSelection.h"
#include "Kx2AccountListViewFrm.h"
#include "Kx2HotListView.h"
#include "Kx2Utils.h"
#include "dbAccountModel.h"
#include "Kx2EventMgr.h"
#include "Kx2FunctionRegistry.h"
#include "TestDatabase.h"
#include "UserProfile.h"

#include "DialogAnswerer.h"
#include "rtCodePage.h"
#include "rtDatabase.h"
#include "rtIniFile.h"
#include "rtStringGrid.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

#include <memory>

namespace accountexplorer {

// Runs the account explorer and the hot list view against a temporary SQLite database and checks
// what the grid, the model and the files hold after real clicks and keys. A test first writes its
// rows and settings and loads the accounts, then opens frames, which the fixture owns until they
// are cleared. The hot list and the remembered user choice are shared by all frames of the
// process, so a change in one frame is looked for in another. That shared state has to be reset
// between tests, and the frames have to go before the model and database under them.
class ExplorerFixture : public ::testing::Test {
protected:
    // The session is told where its alias file lies before the alias ZUBDATA is written into it.
    // With that alias the account model finds this test's own database.
    void SetUp() override {
        TKx2AccountListViewFrm::ResetUnitState();
        const QString aliasFile = env.env.dir.filePath("dbalias.ini");
        rt::TSession::Default().setConfigFile(aliasFile);
        db = std::make_unique<testpeer::TestDatabase>(env.env.dir.filePath("zub.db"));
        db->writeAlias(aliasFile, QStringLiteral("ZUBDATA"));
    }
    // Frames go first, as they work on the shared state, the profile and the data module that are
    // reset after them. The data module in turn goes before the database object. One test also
    // calls this in the middle of a loop, so it must leave everything ready for another SetUp.
    void TearDown() override {
        frames.clear();
        TKx2AccountListViewFrm::ResetUnitState();
        TUserProfile::setInstance(nullptr);
        TZubDM::ResetInstance();
        db.reset();
        rt::TSession::Default().setConfigFile(QString());
    }
    // Installs U1 as the login user, with the given member list. An empty list gives a login that
    // has only itself.
    void profile(const QString& members) {
        auto p = std::make_unique<TUserProfile>("U1", "pw");
        TUserProfile::MemberListToHashList(p->MemberList, members, "U1");
        TUserProfile::setInstance(std::move(p));
    }
    // U1 holds A1 "Chan", A2 "bird", A3 "Wong" (and A3C, the CNY twin of A3); U2 holds B1 "Lee".
    void accounts(const QByteArray& clientApp, const QString& members = QStringLiteral("U2")) {
        // The order is needed: the rows must be in the tables and the configuration applied before
        // LoadAccounts reads them. The clientApp text is added behind the fixed first line, so
        // each setting in it ends with its own line break.
        profile(members);
        db->addCustomer("A1", "U1", {{"Account_Name", "Chan"}, {"Day_Tel_1", "300"}});
        db->addCustomer("A2", "U1", {{"Account_Name", "bird"}, {"Day_Tel_1", "100"}});
        db->addCustomer("A3", "U1", {{"Account_Name", "Wong"}, {"Day_Tel_1", "200"}});
        db->addCustomer("A3C", "U1", {{"Account_Name", "Wong CNY"}});
        db->addCustomer("B1", "U2", {{"Account_Name", "Lee"}});
        db->addRow("acshortcut", {{"user_no", "U1"}, {"ACCOUNT", "A1"}, {"Short_Cut", "CTM"}});
        env.configure("InitialAcctModel=3\n" + clientApp);
        env.model->SetMemberUsers({QStringLiteral("U1"), QStringLiteral("U2")});
        env.model->LoadAccounts();
    }
    void pref(const QString& key, const QString& value) {
        TUserConfigMgr::GetInstance().StoreIniValue(QStringLiteral("Preference"), key, value);
    }
    // Brings a frame up in the order the explorer needs, with the shortcut editor chosen before
    // InitialUI. The fixture keeps the frame, so the returned pointer is good until frames is
    // cleared.
    TKx2AccountListViewFrm* open(bool shortcutEditor = false) {
        auto frame = std::make_unique<TKx2AccountListViewFrm>();
        TKx2AccountListViewFrm* f = frame.get();
        f->resize(730, 330);
        f->SetShortCutVisible(shortcutEditor);
        f->InitialUI();
        f->initializeFrame(true);
        f->RegisterCallback();
        f->updateColor();
        f->updateFont();
        f->show();
        frames.push_back(std::move(frame));
        return f;
    }
    // Gives one column's texts in the order shown. Row 0 holds the captions, so the accounts run
    // from row 1 to ShownCount. Comparing the whole list therefore checks the sort order and the
    // filter as well as the values.
    static QStringList column(TKx2AccountListViewFrm* f, const QString& header) {
        rt::TStringGrid* grid = f->gridAccountList;
        int col = -1;
        for (int c = 0; c < grid->ColCount(); ++c)
            if (grid->Cells(c, 0) == header)
                col = c;
        QStringList values;
        for (int r = 1; r <= f->ShownCount(); ++r)
            values << grid->Cells(col, r);
        return values;
    }
    // Gives -1 when the column is not shown, which a test can use to check that a setting leaves a
    // column out. Looking columns up by caption keeps the clicks right when the configuration adds
    // or moves columns.
    static int columnOf(TKx2AccountListViewFrm* f, const QString& header) {
        for (int c = 0; c < f->gridAccountList->ColCount(); ++c)
            if (f->gridAccountList->Cells(c, 0) == header)
                return c;
        return -1;
    }
    // Sends a real mouse click to the middle of a cell. Row 0 is the header, so a click there
    // sorts and a click on a later row selects or ticks.
    static void click(TKx2AccountListViewFrm* f, int col, int row) {
        rt::TStringGrid* grid = f->gridAccountList;
        QTest::mouseClick(grid, Qt::LeftButton, {}, grid->CellRect(col, row).center());
    }

    // The view is cloned from a temporary prototype and kept among the other frames. Unlike
    // open(), this calls none of the set-up steps, so the view has to be ready straight from the
    // clone.
    TKx2HotListViewFrm* openHotList() {
        std::unique_ptr<TKx2AccountListViewFrm> frame(
            static_cast<TKx2HotListViewFrm*>(TKx2HotListViewFrm().Clone()));
        auto* view = static_cast<TKx2HotListViewFrm*>(frame.get());
        view->resize(730, 330);
        view->show();
        frames.push_back(std::move(frame));
        return view;
    }
    // The login user's hot list file, written as another program would leave it.
    void hotListFile(const QByteArray& lines) {
        // The file name starts with the login user's id. The file has to be written before the
        // first frame that reads it is opened, since the list is then kept in memory and not read
        // again.
        const QString folder = TUserConfigMgr::GetInstance().GetUserDocumentPath();
        QDir().mkpath(folder);
        QFile out(QDir(folder).filePath("U1_Kx2HotList.csv"));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(lines);
    }

    // Declared first and so destroyed last: the database and alias files lie in its directory.
    accounttest::AccountEnvironment env;
    std::unique_ptr<testpeer::TestDatabase> db;
    std::vector<std::unique_ptr<TKx2AccountListViewFrm>> frames;
};

// The hot list view reads the file once (blank lines and repeats skipped, ids the session may
// not see dropped), shows the accounts in name order, asks before unticking and tells every
// other hot list and the explorer; a click selects the account each time.
TEST_F(ExplorerFixture, HotListViewShowsTheFilesAccountsAndRemovesOnOk) {
    accounts("MoreClientInfo=HOTLIST\n", QString());
    // Narrows the session to U1's accounts, which is what makes the B1 in the file an account it
    // may not see.
    env.model->UserIDs = QStringList{QStringLiteral("U1")};
    // Of these lines only A2 and A1 remain: the blank line and the second A2 are skipped, Z9 is
    // unknown and B1 is out of reach. The name order is case-sensitive, so "Chan" comes before
    // "bird" and A1 is listed first.
    hotListFile("A2\r\n\r\nZ9\r\nB1\r\nA1\r\nA2\r\n");
    TKx2HotListViewFrm* hot = openHotList();
    // B1 is U2's, and U2 is no member user of this login; Z9 is nobody's.
    EXPECT_EQ(TKx2AccountListViewFrm::HotList(), (QStringList{"A1", "A2"}));
    EXPECT_EQ(column(hot, "Account ID"), (QStringList{"A1", "A2"}));
    EXPECT_EQ(column(hot, "Hot List"), (QStringList{"1", "1"}));
    EXPECT_FALSE(hot->panelUserSelect->isVisible());
    EXPECT_FALSE(hot->statAccountList->isVisible());
    // Saves a picture only when the environment variable names a folder. No check depends on it.
    if (const QString dirName = qEnvironmentVariable("KX2_RENDER_DIR"); !dirName.isEmpty())
        hot->grab().save(QDir(dirName).filePath("hot-list.png"));
    TKx2HotListViewFrm* other = openHotList();
    TKx2AccountListViewFrm* explorer = open();
    EXPECT_EQ(column(explorer, "Account ID"), (QStringList{"A1", "A3", "A3C", "A2"}));
    EXPECT_EQ(column(explorer, "Hot List"), (QStringList{"1", "0", "0", "1"}));

    const int tick = columnOf(hot, "Hot List");
    {
        // Cancel must leave the list as it was. It is also the default button, so a stray Enter
        // does not remove an account.
        kx2test::DialogAnswerer dialogs{rt::mrCancel};
        click(hot, tick, 1);
        ASSERT_EQ(dialogs.count(), 1);
        EXPECT_EQ(dialogs.requests().first().text,
                  "Do you want to remove the account \"A1\" from the hot list?");
        EXPECT_EQ(dialogs.requests().first().defaultButton, rt::mbCancel);
        EXPECT_EQ(column(hot, "Account ID"), (QStringList{"A1", "A2"}));
    }
    {
        // One OK removes A1 from the shared list, so the second hot list loses the row, while the
        // explorer keeps its row and only the tick goes from 1 to 0.
        kx2test::DialogAnswerer dialogs{rt::mrOk};
        click(hot, tick, 1);
        EXPECT_EQ(column(hot, "Account ID"), (QStringList{"A2"}));
        EXPECT_EQ(column(other, "Account ID"), (QStringList{"A2"}));
        EXPECT_EQ(column(explorer, "Hot List"), (QStringList{"0", "0", "0", "1"}));
    }
    // The view never writes the file; the explorer does when it goes.
    hot->UnloadFrame();
    QFile in(
        QDir(TUserConfigMgr::GetInstance().GetUserDocumentPath()).filePath("U1_Kx2HotList.csv"));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    // The file still has A1, the blank line and the unknown ids, although the list in memory is
    // down to A2. Had the view written it, it would hold a single line.
    EXPECT_EQ(in.readAll(), "A2\r\n\r\nZ9\r\nB1\r\nA1\r\nA2\r\n");
    in.close();

    // The selection is emptied before it is set, so each click is heard as "" and then "A2".
    // Without the empty step the second click on the same account would bring no change to
    // announce.
    QStringList heard;
    const TNotifyHandle handle = TGlobalSelection::GetInstance().ListenChannel(
        QStringLiteral("10"),
        [&](TObjectRef, TObjectRef) { heard << TGlobalSelection::GetInstance().getValue(10); },
        this);
    click(other, 0, 1);
    click(other, 0, 1);
    EXPECT_EQ(heard, (QStringList{"", "A2", "", "A2"}));
}

// Header clicks sort the hot list itself; in the national-id layout only Account ID sorts.
// A saved column order is restored only while it fits the configured columns.
TEST_F(ExplorerFixture, HotListViewSortsAndRestoresItsColumns) {
    accounts("MoreClientInfo=HOTLIST\n");
    hotListFile("A1\r\nA2\r\nA3\r\n");
    TKx2HotListViewFrm* hot = openHotList();
    EXPECT_EQ(column(hot, "Account Name"), (QStringList{"Chan", "Wong", "bird"}));
    // The phones are 300, 100 and 200 for A1, A2 and A3, so the ascending order is A2, A3, A1. The
    // check reads the shared list and not the grid, since it is the list that gets sorted.
    click(hot, columnOf(hot, "Day Phone"), 0);
    EXPECT_EQ(TKx2AccountListViewFrm::HotList(), (QStringList{"A2", "A3", "A1"}));
    // A reorder that is no reordering of the listed ids replaces the list, so the ids
    // asked about and the ids listed never part.
    const std::pair<QStringList, QStringList> reorders[] = {
        {{"A3", "A1", "A2"}, {"A3", "A1", "A2"}},
        {{"A3", "Z9", "A2"}, {"A3", "Z9", "A2"}},
        {{"A1", "A2"}, {"A1", "A2"}},
        {{"A1", "A2", "A3"}, {"A1", "A2", "A3"}},
    };
    // The second row swaps A1 for the unlisted Z9, the third is one id short and the fourth one
    // too long for the list before it. In each case the list becomes what was asked for, and
    // IsInHotList must give the same answer as the list for all four ids.
    for (const auto& [asked, listed] : reorders) {
        TKx2AccountListViewFrm::ReorderHotList(asked);
        EXPECT_EQ(TKx2AccountListViewFrm::HotList(), listed);
        for (const QString id : {"A1", "A2", "A3", "Z9"})
            EXPECT_EQ(TKx2AccountListViewFrm::IsInHotList(id), listed.contains(id)) << id.toStdString();
    }
    // Puts the list back as the first header click left it. The next click on Day Phone turns the
    // order to descending, so ReorderHotList has not disturbed the remembered sort column and
    // direction.
    TKx2AccountListViewFrm::ReorderHotList({"A2", "A3", "A1"});
    click(hot, columnOf(hot, "Day Phone"), 0);
    EXPECT_EQ(column(hot, "Day Phone"), (QStringList{"300", "200", "100"}));

    TKx2HotListViewFrm* restored = openHotList();
    // Entry 11 is the Hot List column, and putting it first moves that column to the left with the
    // first width, 40. Each entry stands in quotes because its value has commas of its own, which
    // would otherwise end the entry.
    restored->SetLayoutData(GetBytes(QStringLiteral(
        "\"ColumnMapList=11,0,1,2,3,4,5,6\",\"ColumnWidth=40,90,90,80,80,80,80,80\"")));
    EXPECT_EQ(restored->gridAccountList->Cells(0, 0), "Hot List");
    EXPECT_EQ(restored->gridAccountList->ColWidths(0), 40);
    EXPECT_EQ(column(restored, "Account ID"), (QStringList{"A1", "A3", "A2"}));
    const QByteArray saved = restored->GetLayoutData();
    EXPECT_TRUE(GetString(saved).contains("ColumnMapList=11,0,1,2,3,4,5,6"))
        << GetString(saved).toStdString();
    // With a Status column configured since, the old list no longer fits.
    frames.clear();
    // The configured columns and the list are shared state, so the frames are dropped and that
    // state is reset before the session is configured anew.
    TKx2AccountListViewFrm::ResetUnitState();
    env.configure("InitialAcctModel=3\nMoreClientInfo=HOTLIST,STATUS,NATIONAL_ID\n");
    env.model->SetMemberUsers({QStringLiteral("U1"), QStringLiteral("U2")});
    env.model->LoadAccounts();
    TKx2HotListViewFrm* wider = openHotList();
    // The saved order has eight entries and knows nothing of the columns added since. It is passed
    // over as a whole, so Account ID stays in front instead of some columns being lost.
    wider->SetLayoutData(GetBytes(QStringLiteral("ColumnMapList=0,1,2,3,4,5,6,11")));
    EXPECT_EQ(wider->gridAccountList->Cells(0, 0), "Account ID");
    const QStringList ids = TKx2AccountListViewFrm::HotList();
    // With NATIONAL_ID configured a click on Day Phone must leave the list as it is; the click on
    // column 0, Account ID, then changes it, which shows that header clicks still work at all.
    click(wider, columnOf(wider, "Day Phone"), 0);
    EXPECT_EQ(TKx2AccountListViewFrm::HotList(), ids);
    click(wider, 0, 0);
    EXPECT_NE(TKx2AccountListViewFrm::HotList(), ids);

    TKx2FunctionBase* function =
        TKx2FunctionRegistry::GetInstance().GetFunctionByFrameName("Hot List");
    ASSERT_NE(function, nullptr);
    EXPECT_TRUE(function->GetIsVisible());
    // Mode 2 hides the function. The profile is shared, so the mode is set back to 0 for what runs
    // later.
    TKx2ApplicationProfile::GetInstance().Mode = 2;
    EXPECT_FALSE(function->GetIsVisible());
    TKx2ApplicationProfile::GetInstance().Mode = 0;
}

TEST_F(ExplorerFixture, ViewSlotsAndTheUserChoice) {
    accounts("");
    TKx2AccountListViewFrm* f = open();
    EXPECT_EQ(f->GetFrameName(), "Account List");
    EXPECT_EQ(f->GetFrameCategory(), 7);
    EXPECT_EQ(f->GetMenuCaption(), "Shortcut");
    EXPECT_TRUE(f->GetIsSingleInstance());
    EXPECT_EQ(f->GetDefaultSize(), QRect(0, 0, 730, 330));
    // The three entries are "<Show All>" and the users U1 and U2; the frame starts on the login
    // user and not on the first entry.
    ASSERT_EQ(f->comboUserSelect->count(), 3);
    EXPECT_EQ(f->comboUserSelect->itemText(0), "<Show All>");
    EXPECT_EQ(f->comboUserSelect->currentText(), "U1");
    EXPECT_TRUE(f->comboUserSelect->isVisible());
    // The login user's accounts by name, the CNY twin listed while mapping is off.
    EXPECT_EQ(column(f, "Account ID"), (QStringList{"A1", "A3", "A3C", "A2"}));
    EXPECT_EQ(column(f, "Shortcut"), (QStringList{"CTM", "", "", ""}));
    EXPECT_EQ(f->SelectedAccount(), "A1");

    // "<Show All>" lists every user's accounts; the choice is remembered for the next frame.
    f->comboUserSelect->setCurrentIndex(0);
    // The index is set from code, so the handler is called directly to make the frame act on it.
    f->comboUserSelectChange();
    // All five accounts: the four of U1 and B1 of U2.
    EXPECT_EQ(f->ShownCount(), 5);
    EXPECT_EQ(open()->comboUserSelect->currentText(), "<Show All>");
}

// No caption or field is cut: the columns grow to their captions and to the texts of the
// accounts listed, and again after a font change.
TEST_F(ExplorerFixture, CaptionsAndFieldsAreNeverCut) {
    // Added before accounts() loads the model, so that the long name and phone number are among
    // the rows when the columns are first measured.
    db->addCustomer("A4", "U1", {{"Account_Name", "Chan Tai Man Investment Holdings Limited"},
                                 {"Day_Tel_1", "852-2123456789"}});
    accounts("MoreClientInfo=HOTLIST,STATUS,GENDER\n");
    TKx2AccountListViewFrm* f = open(true);
    // Collects the texts wider than their column once the inset on both sides is taken off,
    // measured with each cell's own font, since captions and data can differ. It returns the texts
    // and not a flag, so a failure names what was cut.
    auto cut = [f] {
        QStringList texts;
        rt::TStringGrid* grid = f->gridAccountList;
        for (int c = 0; c < grid->ColCount(); ++c)
            for (int r = 0; r <= f->ShownCount(); ++r) {
                const QFont font = grid->CellFont(c, r);
                if (r > 0 && grid->Cells(c, 0) == QLatin1String("Hot List"))
                    continue;  // "0" or "1" behind a check box
                if (grid->TextWidth(grid->Cells(c, r), &font) > grid->ColWidths(c) - 2 * rt::TStringGrid::kTextInset)
                    texts << grid->Cells(c, r);
            }
        return texts.join(u'|').toStdString();
    };
    ASSERT_EQ(f->ShownCount(), 5);
    EXPECT_EQ(cut(), "");
    // The selected account's long name fits its box with an ellipsis; the tool tip has it whole.
    const int a4 = column(f, "Account ID").indexOf("A4") + 1;
    // Grid rows count from 1, so a missing account gives -1 + 1 = 0, the header row. Stopping here
    // keeps the click below from sorting the grid instead.
    ASSERT_GT(a4, 0);
    click(f, 0, a4);
    ASSERT_EQ(f->SelectedAccount(), "A4");
    QLabel* name = f->SelectedAccountName;
    EXPECT_LE(name->fontMetrics().horizontalAdvance(name->text()), name->width()) << name->text().toStdString();
    EXPECT_TRUE(name->text().endsWith(QChar(0x2026))) << name->text().toStdString();
    EXPECT_EQ(name->toolTip(), "Chan Tai Man Investment Holdings Limited");
    // A short name must come back without the ellipsis, and the tool tip must follow the selection
    // instead of keeping the long name.
    click(f, 0, column(f, "Account ID").indexOf("A3") + 1);
    EXPECT_EQ(name->text(), "Wong");
    EXPECT_EQ(name->toolTip(), "Wong");
    // FontStyle names the section that holds the fonts, just as the entries below are stored under
    // BigFonts. Each font is written as name, style and size: 16 for the data and 18 for the
    // titles.
    pref("FontStyle", "BigFonts");
    TUserConfigMgr::GetInstance().StoreIniValue("BigFonts", "DataFont", "\"Courier\",0,16");
    TUserConfigMgr::GetInstance().StoreIniValue("BigFonts", "TitleFont", "\"Courier\",1,18");
    f->updateFont();
    // Makes sure that the larger font has really arrived. Otherwise the check after it would only
    // measure the old, smaller texts again.
    ASSERT_GE(f->gridAccountList->font().pointSize(), 16);
    EXPECT_EQ(cut(), "") << "after a font change";
}

// The demo desk's database gives the demo user's A1 its own shortcut and A2 a global one.
TEST_F(ExplorerFixture, TheDemoDeskHasAnOwnAndAGlobalShortcut) {
    // Loading reports its troubles into this list, so a row the database will not take is named
    // here and does not turn up later as a missing shortcut.
    QStringList problems;
    db->loadTableFolder(QStringLiteral(KX2_REPO_DIR "/demo/zubdata"), &problems);
    ASSERT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
    TDBAccountModel model(QStringLiteral("ZUBDATA"));
    model.setCurrentUserID(QStringLiteral("DEMO"));
    QString own, global;
    // Both codes are asked for on behalf of DEMO: CTM finds A1 through the user's own entry, and
    // WM finds A2 through the global one.
    model.GetAccountIdByShortcut(QStringLiteral("DEMO"), QStringLiteral("CTM"), own);
    model.GetAccountIdByShortcut(QStringLiteral("DEMO"), QStringLiteral("WM"), global);
    EXPECT_EQ(own + u' ' + global, "A1 A2");
}

TEST_F(ExplorerFixture, OnlyTheLoginUserHidesTheChoiceAndShowAllStartsOnAll) {
    // A login without members has nothing to choose, so the box is hidden and stands on U1. With
    // U2 as a member it is shown, and ACCOUNTSHOWALL decides whether it starts on "<Show All>" or
    // on U1.
    const struct {
        const char* members;
        const char* clientApp;
        bool comboShown;
        const char* current;
    } cases[] = {
        {"", "", false, "U1"},
        {"U2", "ACCOUNTSHOWALL=Y\n", true, "<Show All>"},
        {"U2", "ACCOUNTSHOWALL=N\n", true, "U1"},
    };
    for (const auto& c : cases) {
        // The last user choice outlives the frames, so the fixture is taken down and set up again
        // for each row. Otherwise a row could start on the choice left by the one before.
        TearDown();
        SetUp();
        accounts(c.clientApp, c.members);
        TKx2AccountListViewFrm* f = open();
        EXPECT_EQ(f->comboUserSelect->isVisible(), c.comboShown) << c.clientApp;
        EXPECT_EQ(f->comboUserSelect->currentText(), c.current) << c.clientApp;
    }
}

TEST_F(ExplorerFixture, HeaderClicksSortAndTheCnyTwinIsHidden) {
    accounts("");
    // With a mapped exchange and the suffix C, A3C counts as the CNY twin of A3 and is left out.
    // Both settings are stored before the frame is opened and lists the accounts.
    pref("CNYAcctMapExchList", "SZSE");
    pref("CNYAcctSuffix", "C");
    TKx2AccountListViewFrm* f = open();
    EXPECT_EQ(column(f, "Account ID"), (QStringList{"A1", "A3", "A2"}));
    // Another column keeps the direction; the sort column itself turns it.
    click(f, columnOf(f, "Day Phone"), 0);
    EXPECT_EQ(column(f, "Day Phone"), (QStringList{"100", "200", "300"}));
    click(f, columnOf(f, "Day Phone"), 0);
    EXPECT_EQ(column(f, "Day Phone"), (QStringList{"300", "200", "100"}));
    // The direction is descending from the second phone click, and a change of column keeps it, so
    // the ids come out as A3, A2, A1. The next click on the same header turns them round.
    click(f, columnOf(f, "Account ID"), 0);
    EXPECT_EQ(column(f, "Account ID"), (QStringList{"A3", "A2", "A1"}));
    click(f, columnOf(f, "Account ID"), 0);
    EXPECT_EQ(column(f, "Account ID"), (QStringList{"A1", "A2", "A3"}));
    // The selected account stays selected wherever a header click moves its row.
    click(f, columnOf(f, "Account ID"), 3);
    ASSERT_EQ(f->SelectedAccount(), "A3");
    // A3 moves from row 3 to row 2, as its phone 200 lies between 100 and 300. Both the account
    // and the highlighted grid row have to follow; a selection kept by row number would now stand
    // on A1.
    click(f, columnOf(f, "Day Phone"), 0);
    EXPECT_EQ(column(f, "Account ID"), (QStringList{"A2", "A3", "A1"}));
    EXPECT_EQ(f->SelectedAccount(), "A3");
    EXPECT_EQ(f->gridAccountList->Selection(), QList<int>{2});
}

TEST_F(ExplorerFixture, JumpSearchSelectsAndFilterModeListsOnEnter) {
    accounts("");
    TKx2AccountListViewFrm* f = open();
    // Jump mode searches the sort column (Account Name): typing selects, nothing is hidden.
    QTest::keyClicks(f->edtAccountEntry, "w");
    EXPECT_EQ(f->edtAccountEntry->text(), "W");
    EXPECT_EQ(f->SelectedAccount(), "A3");
    EXPECT_EQ(f->SelectedAccountName->text(), "Wong");
    EXPECT_EQ(f->ShownCount(), 4);
    f->edtAccountEntry->clear();
    EXPECT_EQ(f->SelectedAccount(), "A3");

    // The stored preference is announced through the hub, so the frame that is already open
    // changes its mode.
    pref("AcctExplorerFilterMode", "Y");
    TKx2EventMgr::GetInstance()->DispatchAcctPreferenceUpdate();
    // The filter looks inside the name and takes no notice of case: "on" is found in "Wong" and
    // "Wong CNY" but not in "Chan" or "bird". Enter on an empty entry lists all four again.
    QTest::keyClicks(f->edtAccountEntry, "on");
    EXPECT_EQ(f->ShownCount(), 4);  // typing does not filter
    QTest::keyClick(f->edtAccountEntry, Qt::Key_Return);
    EXPECT_EQ(column(f, "Account ID"), (QStringList{"A3", "A3C"}));
    f->edtAccountEntry->clear();
    QTest::keyClick(f->edtAccountEntry, Qt::Key_Return);
    EXPECT_EQ(f->ShownCount(), 4);
}

// The number is brought to two digits to form the key, so 7 reads field07 and 12 reads field12.
// With 0 there is no Client ID column at all.
TEST_F(ExplorerFixture, FieldClientIdNamesTheCustomInfoKey) {
    const struct {
        const char* setting;
        bool column;
        const char* a1;
    } cases[] = {{"7", true, "C-7"}, {"0", false, ""}, {"12", true, "C-12"}, {"x", true, "C-12"}};
    for (const auto& c : cases) {
        // FieldClientID is process-wide: "x" keeps the key the case before it set.
        frames.clear();
        accounts(QByteArray("FieldClientID=") + c.setting + "\n");
        // A1 carries both fields in each round, so the value shown tells which key was used. It is
        // added after the accounts are loaded and before the frame opens.
        auto info = std::make_unique<TCustomAccountInfo>();
        info->SetValue("field07", "C-7");
        info->SetValue("field12", "C-12");
        env.model->CustomAccountInfos.Add("A1", std::move(info));
        TKx2AccountListViewFrm* f = open();
        EXPECT_EQ(columnOf(f, "Client ID") >= 0, c.column) << c.setting;
        if (c.column)
            EXPECT_EQ(column(f, "Client ID").value(0), c.a1) << c.setting;
    }
}

TEST_F(ExplorerFixture, HotListLoadsOnceTicksAcrossExplorersAndIsSaved) {
    accounts("MoreClientInfo=hotlist\n");
    const QString file = QDir(TUserConfigMgr::GetInstance().GetUserDocumentPath()).filePath("U1_Kx2HotList.csv");
    QDir().mkpath(QFileInfo(file).path());
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        // The empty line, the line of blanks and the second A2 are skipped, which leaves A2 and A3
        // in the file's order. The grid is in name order, A1, A3, A3C, A2, so the ticks read 0, 1,
        // 0, 1.
        out.write("A2\r\n\r\n  \r\nA2\r\nA3\r\n");
    }
    TKx2AccountListViewFrm* first = open();
    TKx2AccountListViewFrm* second = open();
    EXPECT_EQ(TKx2AccountListViewFrm::HotList(), (QStringList{"A2", "A3"}));
    EXPECT_EQ(column(first, "Hot List"), (QStringList{"0", "1", "0", "1"}));

    // A tick in one explorer redraws the other.
    const int hot = columnOf(first, "Hot List");
    // Row 1 is A1, which gets ticked; the next click, on row 2, unticks A3. In the explorer both
    // take effect at once, without the question that the hot list view asks.
    click(first, hot, 1);
    EXPECT_EQ(column(second, "Hot List"), (QStringList{"1", "1", "0", "1"}));
    click(first, hot, 2);
    EXPECT_EQ(column(second, "Hot List"), (QStringList{"1", "0", "0", "1"}));
    // Unticked accounts come first in ascending order.
    click(first, hot, 0);
    EXPECT_EQ(column(first, "Account ID"), (QStringList{"A3", "A3C", "A1", "A2"}));

    // Closing one explorer writes the file even though the other is still open.
    first->UnloadFrame();
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    // A3 is gone, and A1 stands behind A2 because it was ticked later: the file follows the order
    // of the list and not that of the grid, which by then was sorted by the ticks. Each id has a
    // line of its own, ended by CR and LF.
    EXPECT_EQ(in.readAll(), "A2\r\nA1\r\n");
}

TEST_F(ExplorerFixture, HotListFileIsTheSettingsNameInTheUserFolder) {
    // Only the name part of the setting counts: the file stays in the user folder.
    const std::pair<const char*, const char*> cases[] = {
        {"../evil.csv", "U1_evil.csv"}, {"sub/x.csv", "U1_x.csv"},
        {"..\\x.csv", "U1_x.csv"},      {"C:\\Users\\me\\Mine.csv", "U1_Mine.csv"},
        {"..", "U1_Kx2HotList.csv"},    {"", "U1_Kx2HotList.csv"}};
    // Both kinds of slash end a folder part, so "sub/x.csv" and "..\x.csv" give the same U1_x.csv.
    // A setting that leaves no usable name, such as "..", falls back to Kx2HotList.csv.
    for (const auto& [setting, expected] : cases) {
        frames.clear();
        accounts(QByteArray("MoreClientInfo=HOTLIST\nHOTLISTFILE=") + setting + "\n");
        TKx2AccountListViewFrm* f = open();
        // Ticks the first account, so that there is a list to write when the frame is unloaded.
        click(f, columnOf(f, "Hot List"), 1);
        f->UnloadFrame();
        const QDir folder(TUserConfigMgr::GetInstance().GetUserDocumentPath());
        EXPECT_TRUE(QFile::exists(folder.filePath(QLatin1String(expected)))) << setting;
        // Counting the files as well shows that nothing was written under a second name beside the
        // expected one.
        EXPECT_EQ(folder.entryList({QStringLiteral("*.csv")}, QDir::Files).size(), 1) << setting;
        EXPECT_FALSE(QFile::exists(folder.filePath("../evil.csv")));
        // The file and the shared list are both removed, so the next setting cannot pass on what
        // this one left behind.
        QFile::remove(folder.filePath(QLatin1String(expected)));
        TKx2AccountListViewFrm::ResetUnitState();
    }
    // An id with a line break is never listed, so never written.
    TKx2AccountListViewFrm::AmendHotList("A1\r\nA9", true);
    // The file keeps one id per line, so "A1\r\nA9" would be read back as the two accounts A1 and
    // A9. It is refused when it is added, before it can reach the file.
    EXPECT_TRUE(TKx2AccountListViewFrm::HotList().isEmpty());
}

TEST_F(ExplorerFixture, ShortcutUpdateConflictAndRemove) {
    accounts("");
    TKx2AccountListViewFrm* f = open(true);
    TKx2AccountListViewFrm* other = open();
    ASSERT_TRUE(f->panelShortcutEdit->isVisible());
    // Finds the account's row by its id, since the grid is in name order, and clicks it. The
    // assertion ends only this helper, not the test that called it.
    auto select = [&](const char* id) {
        for (int r = 1; r <= f->ShownCount(); ++r)
            if (f->ShownAccount(r)->AccountID == id)
                click(f, 0, r);
        ASSERT_EQ(f->SelectedAccount(), id);
    };
    // Selects the old text first, so the typed code replaces it instead of being added to it.
    auto type = [&](const char* code) {
        f->edtAcctShortcut->selectAll();
        QTest::keyClicks(f->edtAcctShortcut, code);
    };
    select("A1");
    EXPECT_EQ(f->edtAcctShortcut->text(), "CTM");
    // Update stays off until something is typed, while Remove is on because A1 has a shortcut to
    // give up.
    EXPECT_FALSE(f->btnShortCutUpdate->isEnabled());
    EXPECT_TRUE(f->btnShortcutRemove->isEnabled());

    // The account's own shortcut again is no conflict.
    {
        kx2test::DialogAnswerer dialogs;
        // The code typed in small letters counts as the CTM that A1 already has, so no question is
        // asked. Once it is stored, Update goes off again.
        type("ctm");
        EXPECT_TRUE(f->btnShortCutUpdate->isEnabled());
        QTest::mouseClick(f->btnShortCutUpdate, Qt::LeftButton);
        EXPECT_TRUE(dialogs.requests().isEmpty());
        EXPECT_FALSE(f->btnShortCutUpdate->isEnabled());
    }
    // A2 asks for A1's code: No keeps both, Yes moves it and both explorers redraw.
    select("A2");
    const struct {
        int answer;
        const char* a1;
        const char* a2;
    } cases[] = {{rt::mrNo, "CTM", ""}, {rt::mrYes, "", "CTM"}};
    // No comes first because it has to leave everything in place for the Yes round. After No the
    // refused code stays selected in the box, ready to be typed over. The column is in name order,
    // so A1 is the first value and A2 the last.
    for (const auto& c : cases) {
        kx2test::DialogAnswerer dialogs;
        dialogs.setAnswer([&](const rt::DialogRequest&) { return c.answer; });
        type("CTM");
        QTest::mouseClick(f->btnShortCutUpdate, Qt::LeftButton);
        ASSERT_EQ(dialogs.requests().size(), 1);
        EXPECT_EQ(dialogs.requests().first().caption, "System Alert");
        EXPECT_EQ(dialogs.requests().first().text,
                  "Shortcut conflict! The shortcut CTM has been assign to account A1. Do you want to override?");
        EXPECT_EQ(env.model->GetAccountInfo("A1")->ShortCut, c.a1);
        EXPECT_EQ(env.model->GetAccountInfo("A2")->ShortCut, c.a2);
        EXPECT_EQ(column(f, "Shortcut"), (QStringList{c.a1, "", "", c.a2}));
        if (c.answer == rt::mrYes)
            EXPECT_EQ(column(other, "Shortcut"), (QStringList{c.a1, "", "", c.a2}));
        else
            EXPECT_EQ(f->edtAcctShortcut->selectedText(), "CTM");
    }
    QString holder;
    // Asks the model by code as well, so the lookup from shortcut to account has to have moved
    // along with the text in the grid.
    env.model->GetAccountIdByShortcut("U1", "CTM", holder);
    EXPECT_EQ(holder, "A2");

    QTest::mouseClick(f->btnShortcutRemove, Qt::LeftButton);
    EXPECT_EQ(f->edtAcctShortcut->text(), "");
    EXPECT_FALSE(f->btnShortcutRemove->isEnabled());
    EXPECT_EQ(column(other, "Shortcut"), (QStringList{"", "", "", ""}));
}

TEST_F(ExplorerFixture, DecodingRedrawsEveryExplorer) {
    profile("U2");
    // The name is stored as the bytes of code page 936, as a database without Unicode would hold
    // it; what is read depends on the code page chosen to decode it.
    db->addCustomer("A1", "U1", {{"Account_Name", rt::encodeCodePage(QStringLiteral("陈大文"), 936)}});
    env.configure("InitialAcctModel=3\nSupportMultiLang=Y\n");
    env.model->SetMemberUsers({QStringLiteral("U1")});
    env.model->LoadAccounts();
    TKx2AccountListViewFrm* f = open();
    TKx2AccountListViewFrm* other = open();
    // Each row has the menu handler, the code page it stands for and the word it saves. The second
    // row runs on the same frames after the first, so it also covers a change of mind.
    const struct {
        void (TKx2AccountListViewFrm::*click)();
        int codePage;
        const char* stored;
    } cases[] = {{&TKx2AccountListViewFrm::DecodeAsSimplifiedChineseClick, 936, "GBK"},
                 {&TKx2AccountListViewFrm::DecodeAsTraditionalChineseClick, 950, "BIG5"}};
    for (const auto& c : cases) {
        click(f, columnOf(f, "Account Name"), 1);
        EXPECT_TRUE(f->DecodeAsSimplifiedChinese->isVisible());
        (f->*c.click)();
        // The expected text is worked out from the original bytes in both rows. The second choice
        // must therefore decode the stored bytes again, not the text that the first choice
        // produced.
        const QString expected = rt::decodeCodePage(rt::encodeCodePage(QStringLiteral("陈大文"), 936), c.codePage);
        EXPECT_EQ(column(other, "Account Name").value(0), expected);
        EXPECT_EQ(other->SelectedAccountName->text(), expected);
        rt::TIniFile ini(QDir(TUserConfigMgr::GetInstance().GetUserDocumentPath()).filePath("CustomDecode.txt"));
        // The choice is saved for each account under its id in a file of the user's folder.
        EXPECT_EQ(ini.ReadString("CustomDecode", "A1", ""), c.stored);
    }
    // Elsewhere than the name the menu has no decode items.
    click(f, 0, 1);
    EXPECT_FALSE(f->DecodeAsSimplifiedChinese->isVisible());
}

}  // namespace accountexplorer

namespace accountexplorer {

// The database refuses the new owner's code: the other account gets it back and the user
// is told, rather than shown a change that was not stored.
TEST_F(ExplorerFixture, AnOverrideTheDatabaseRefusesPutsTheCodeBack) {
    accounts("");
    TKx2AccountListViewFrm* f = open(true);
    for (int r = 1; r <= f->ShownCount(); ++r)
        if (f->ShownAccount(r)->AccountID == "A2")
            click(f, 0, r);
    ASSERT_EQ(f->SelectedAccount(), "A2");
    rt::TQuery refuse(TZubDM::GetInstance().GetDatabase("ZUBDATA"));
    // The trigger turns away new shortcut rows for A2 alone. Taking the code from A1 and giving it
    // back are therefore still possible, and only the middle step of the override fails.
    refuse.setSQL("CREATE TRIGGER refuse_a2 BEFORE INSERT ON acshortcut WHEN NEW.ACCOUNT = 'A2'"
                  " BEGIN SELECT RAISE(ABORT, 'refused'); END");
    refuse.ExecSQL();
    kx2test::DialogAnswerer dialogs;
    // Two dialogs are due: the question has a Yes button and gets Yes, and the message about the
    // failure has none and gets OK.
    dialogs.setAnswer([](const rt::DialogRequest& r) { return r.buttons & rt::mbYes ? int(rt::mrYes) : int(rt::mrOk); });
    f->edtAcctShortcut->selectAll();
    QTest::keyClicks(f->edtAcctShortcut, "CTM");
    QTest::mouseClick(f->btnShortCutUpdate, Qt::LeftButton);
    ASSERT_EQ(dialogs.count(), 2);
    EXPECT_EQ(dialogs.requests().at(1).text, "The shortcut CTM could not be given to account A2.");
    // A1 has its code again and A2 none, in the model as well as in the grid, and the entry box
    // shows what A2 really has instead of the code that was typed.
    EXPECT_EQ(env.model->GetAccountInfo("A1")->ShortCut, "CTM");
    EXPECT_EQ(env.model->GetAccountInfo("A2")->ShortCut, "");
    EXPECT_EQ(f->edtAcctShortcut->text(), "");
    EXPECT_EQ(column(f, "Shortcut"), (QStringList{"CTM", "", "", ""}));
}

}  // namespace accountexplorer

namespace accountexplorer {

// Ctrl+click adds rows to the selection; the routine hands their ids over in row order.
TEST_F(ExplorerFixture, SelectedRowsGiveTheirIdsAsCommaText) {
    accounts("");
    TKx2AccountListViewFrm* f = open();
    // The first row is selected on opening, so a frame that nobody has clicked already gives one
    // id.
    EXPECT_EQ(GetSelectedAcctList(f), "A1");
    QTest::mouseClick(f->gridAccountList, Qt::LeftButton, Qt::ControlModifier, f->gridAccountList->CellRect(0, 4).center());
    QTest::mouseClick(f->gridAccountList, Qt::LeftButton, Qt::ControlModifier, f->gridAccountList->CellRect(0, 2).center());
    // Row 4 (A2) was clicked before row 2 (A3), yet A3 comes first, because the ids follow the
    // rows and not the clicks.
    EXPECT_EQ(GetSelectedAcctList(f), "A1,A3,A2");
    // Without a frame the result is empty text, so a caller need not check for one first.
    EXPECT_EQ(GetSelectedAcctList(nullptr), "");
}

}  // namespace accountexplorer
