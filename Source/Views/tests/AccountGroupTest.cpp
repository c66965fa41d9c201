/*
 * Drives the account group editor through its window and, after an action, compares the tabs
 * shown, the groups in the account model and the group file on disk. The fixture points the user
 * document path at a temporary directory and answers dialogs with OK, so a test runs without a
 * user. The window is a single instance made on first use, and it loads the group file at that
 * moment. A test that needs a file must therefore write it before its first call of editor().
 */
#include "AccountViewsTest.h"

#include "Kx2AcctGroupList.h"
#include "Kx2PositionCallViewFrm.h"
#include "PosCallPortfolio.h"

#include "DialogAnswerer.h"
#include "KX2Dialogs.h"
#include "TempDir.h"
#include "rtCodePage.h"
#include "rtFileDialog.h"
#include "rtStringList.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>
#include "rtTabBar.h"

#include <gtest/gtest.h>

namespace {

// The tests count on the base fixture for the accounts A1, A2 and A3, and on there being no
// others.
class AccountGroups : public AccountViewsTest {
protected:
    void SetUp() override {
        AccountViewsTest::SetUp();
        // Must come before the first editor() call, because the window reads its groups while it
        // is being made.
        TUserConfigMgr::GetInstance().SetUserDocumentPath(dir.path());
        answers.setAnswer([](const rt::DialogRequest&) { return int(rt::mrOk); });
    }
    void TearDown() override {
        // The window goes first, while what the base fixture set up is still there.
        TKx2AcctGroupList::ResetInstance();
        AccountViewsTest::TearDown();
    }
    // The first call makes the window. After ResetInstance() the next call makes a new one, which
    // is how a restart is played through.
    TCustomAcctGrpView* editor() { return TKx2AcctGroupList::GetInstance()->View(); }
    // Call this before editor(). The QFile closes when the function returns, so the text is on
    // disk by the time the window reads it. A failed ASSERT here leaves only this helper, not the
    // calling test.
    void writeFile(const QString& text) {
        QFile file(TCustomAcctGrpView::GroupFileName());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(rt::encodeCodePage(text, 54936));
    }
    // An unknown group and a group without accounts both give an empty list, so an empty result
    // does not prove that the group exists.
    QStringList members(const QString& group) const {
        QStringList ids;
        if (const TCustomAccountGroup* g = accounts->GetAccountGroupByID(group))
            for (int i = 0; i < g->Accounts.Count(); ++i)
                ids << g->Accounts.At(i)->AccountID;
        return ids;
    }
    QStringList tabs() {
        QStringList names;
        for (int i = 0; i < editor()->FPageFrame->PageCount(); ++i)
            names << editor()->FPageFrame->PageName(i);
        return names;
    }

    kx2test::TempDir dir;
    kx2test::DialogAnswerer answers;
};

TEST_F(AccountGroups, TheUsersFileComesIntoTheModelWhenTheWindowIsMade) {
    // Spaces around both fields are trimmed. The lines without a comma, without an account or
    // without a group are dropped, so Group B and the first a3 line leave nothing behind. "group
    // a" joins Group A, the second a1 adds nothing and zz9 is no known account.
    writeFile(QStringLiteral(" a1 , Group A\r\nnocomma\r\n,Group B\r\na3,\r\na2,group a\r\na1,Group A\r\n"
                             "a3,\u5ba2\u6237\u7ec4\r\nzz9,Group A\r\n"));
    editor();
    EXPECT_EQ(tabs(), QStringList({"Group A", "\u5ba2\u6237\u7ec4"}));
    // Names match without regard to case, an account is held once, unknown accounts drop out.
    EXPECT_EQ(members(QStringLiteral("Group A")), QStringList({"A1", "A2"}));
    EXPECT_EQ(members(QStringLiteral("\u5ba2\u6237\u7ec4")), QStringList({"A3"}));
    EXPECT_EQ(editor()->GetGroupFrame(0)->Accounts(), QStringList({"A1", "A2"}));
}

TEST_F(AccountGroups, SaveWritesTheTabsAndTheNextStartReadsThemBack) {
    editor();
    TCustomPageCtrlFrm* pages = editor()->FPageFrame;
    // The accounts go in before the tab is renamed, so the save has to write them under the new
    // name.
    for (const char* id : {"A1", "A3"})
        editor()->AddAccountToFrame(QString::fromLatin1(id), editor()->GetGroupFrame(0));
    pages->SetPageName(0, QStringLiteral("\u5927\u6237"));
    // Index -1 appends, so Desk becomes tab 1.
    pages->AddPage(-1, QStringLiteral("Desk"));
    editor()->AddAccountToFrame(QStringLiteral("A2"), editor()->GetGroupFrame(1));
    editor()->btnSaveClick();
    EXPECT_TRUE(editor()->Saved());
    EXPECT_TRUE(answers.lastText().startsWith(QStringLiteral("Save account group file success: ")));
    QFile file(TCustomAcctGrpView::GroupFileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // One line per account, tab by tab in tab order. The raw bytes are decoded here, so the line
    // endings are checked too.
    EXPECT_EQ(rt::decodeCodePage(file.readAll(), 54936), QStringLiteral("A1,\u5927\u6237\r\nA3,\u5927\u6237\r\nA2,Desk\r\n"));
    file.close();

    // Both the window and the model's groups are cleared, so what appears next can only have come
    // from the file.
    TKx2AcctGroupList::ResetInstance();
    accounts->ClearAllAccountGroups();
    editor();
    EXPECT_EQ(tabs(), QStringList({"\u5927\u6237", "Desk"}));
    EXPECT_EQ(members(QStringLiteral("Desk")), QStringList({"A2"}));
}

TEST_F(AccountGroups, SaveRefusesDuplicateAndEmptyGroups) {
    // Gives tab 0 the name "old" with A1 in it, the group that the first case collides with.
    writeFile(QStringLiteral("a1,old\r\n"));
    editor();
    TCustomPageCtrlFrm* pages = editor()->FPageFrame;
    struct {
        const char* name;
        const char* second;
        // The first case needs an account in its second tab, or the save could be refused for
        // emptiness instead of for the name.
        bool secondFilled;
        const char* message;
    } cases[] = {
        {"names equal but for case", "OLD", true, "Duplicate account group ID! Please change the group ID: OLD."},
        {"an empty group", "Other", false, "Account group Other is null!"},
    };
    for (const auto& c : cases) {
        // Each case starts again from tab 0 alone.
        while (pages->PageCount() > 1)
            pages->RemovePage(1);
        pages->AddPage(-1, QStringLiteral("x"));
        pages->SetPageName(1, QString::fromLatin1(c.second));
        if (c.secondFilled)
            editor()->AddAccountToFrame(QStringLiteral("A2"), editor()->GetGroupFrame(1));
        // Starting on tab 0 shows that the refused save itself moves to the tab at fault.
        pages->SetActiveIndex(0);
        editor()->btnSaveClick();
        EXPECT_EQ(answers.lastText(), QString::fromLatin1(c.message)) << c.name;
        EXPECT_EQ(pages->ActiveIndex(), 1) << c.name;
        QFile file(TCustomAcctGrpView::GroupFileName());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), QByteArray("a1,old\r\n")) << c.name;
    }
}

TEST_F(AccountGroups, ApplyingFewerGroupsDropsSurplusTabsButNoLoadedGroup) {
    editor();
    TCustomPageCtrlFrm* pages = editor()->FPageFrame;
    pages->SetPageName(0, QStringLiteral("T0"));
    pages->AddPage(-1, QStringLiteral("T1"));
    pages->AddPage(-1, QStringLiteral("Keep"));
    // Keep sits at index 2, past the two tabs that will remain, and holds A3 so that a replaced
    // member list can be told from a merged one.
    editor()->AddAccountToFrame(QStringLiteral("A3"), editor()->GetGroupFrame(2));
    // Item 0 names the third tab's group; item 1 has no account left and is skipped.
    rt::TStringList text;
    text.Add(QStringLiteral("Keep=A1"));
    text.Add(QStringLiteral("Gone=NOSUCH"));
    // Two items leave two tabs. Tab 0 takes the name Keep although the old Keep tab is dropped as
    // surplus, and the group must survive that in the model. Tab 1 keeps the name T1 because its
    // item is skipped.
    editor()->ApplyGroupsText(text.CommaText());
    EXPECT_EQ(tabs(), QStringList({"Keep", "T1"}));
    EXPECT_EQ(members(QStringLiteral("Keep")), QStringList({"A1"}));
    EXPECT_TRUE(editor()->GetGroupFrame(1)->Accounts().isEmpty()) << "a skipped item's tab keeps nothing";

    // One item: only the first tab stays, and never less than one.
    editor()->ApplyGroupsText(QStringLiteral("Solo=A2"));
    EXPECT_EQ(tabs(), QStringList({"Solo"}));
    // Deleting the last remaining tab does nothing.
    pages->actDeleteTabExecute();
    EXPECT_EQ(tabs(), QStringList({"Solo"}));
}

TEST_F(AccountGroups, NewTabsGetFreeNamesAndRenamesRefuseUsedOrUnsafeNames) {
    editor();
    TCustomPageCtrlFrm* pages = editor()->FPageFrame;
    EXPECT_EQ(tabs(), QStringList({"New Group"}));
    // The index one past the last group, here 1, is the "+ New" tab, and selecting it adds a
    // group. The empty name passed next asks for a free one as well, which gives New Group1 and
    // then New Group2.
    pages->TabBar->setCurrentIndex(pages->PageCount());  // "+ New"
    pages->AddPage(-1, QString());
    EXPECT_EQ(tabs(), QStringList({"New Group", "New Group1", "New Group2"}));

    // One rename asks again after each refused name, so it uses up these three in order. "NEW
    // GROUP1" clashes with an existing tab despite its case.
    QStringList typed = {"NEW GROUP1", "a=b", "Fine"};
    const auto previous = KX2SetInputQueryHook([&typed](QDialog&, QLineEdit& edit) {
        edit.setText(typed.takeFirst());
        return int(QDialog::Accepted);
    });
    // The tab has no accounts, so the group is put into the model by hand for the rename to carry
    // over.
    accounts->AddCustomAccountGroup(QStringLiteral("New Group"));
    pages->SetActiveIndex(0);
    pages->actRenameExecute();
    // The hook refers to the local list, so it is put back before the test ends.
    KX2SetInputQueryHook(previous);
    EXPECT_EQ(answers.texts().mid(answers.count() - 2),
              QStringList({"The name has been used", "A group name cannot hold \"=\" or a line break"}));
    EXPECT_EQ(pages->PageName(0), QStringLiteral("Fine"));
    EXPECT_NE(accounts->GetAccountGroupByID(QStringLiteral("Fine")), nullptr);
}

TEST_F(AccountGroups, AFailedSaveKeepsTheOldFile) {
    const QString file = dir.filePath(QStringLiteral("kept.csv"));
    ASSERT_TRUE(TCustomAcctGrpView::WriteGroupsFile(QStringLiteral("G=A1"), file));
    // A folder where the file should be: the write cannot complete.
    const QString blocked = dir.filePath(QStringLiteral("blocked.csv"));
    // The inner folder keeps the blocked path from being empty, so it cannot simply be replaced by
    // a file.
    QDir().mkpath(blocked + QStringLiteral("/inner"));
    EXPECT_FALSE(TCustomAcctGrpView::WriteGroupsFile(QStringLiteral("G=A2"), blocked));
    EXPECT_TRUE(QFileInfo(blocked + QStringLiteral("/inner")).isDir());
    QString text;
    ASSERT_TRUE(TCustomAcctGrpView::ReadGroupsFile(file, text));
    EXPECT_EQ(text, QStringLiteral("G=A1"));
}

TEST_F(AccountGroups, SaveAsAndLoadFromFileGoThroughTheFileDialogs) {
    writeFile(QStringLiteral("a1,Desk\r\na2,Desk\r\na3,\u5ba2\u6237\u7ec4\r\n"));
    TKx2AcctGroupList* window = TKx2AcctGroupList::GetInstance();
    window->resize(800, 600);
    const QString other = dir.filePath(QStringLiteral("other.csv"));
    QStringList offered;
    // Stands in for the user's choice and records what the dialog was offered.
    const rt::SaveDialogHook oldSave = rt::setSaveDialogHook([&](const rt::SaveDialogRequest& request) {
        offered << request.fileName << request.defaultExt;
        return other;
    });
    QTest::mouseClick(editor()->btnSaveAs, Qt::LeftButton);
    rt::setSaveDialogHook(oldSave);
    EXPECT_EQ(offered, QStringList({"AccoutGroupConf.csv", "csv"}));
    EXPECT_EQ(answers.lastText(), QStringLiteral("Save account group file success: %1!").arg(other));
    QString text;
    ASSERT_TRUE(TCustomAcctGrpView::ReadGroupsFile(other, text));

    // Another set of groups in the window, then the saved file loaded back over it.
    editor()->ApplyGroupsText(QStringLiteral("Only=A3"));
    ASSERT_EQ(tabs(), QStringList({"Only"}));
    QString folder;
    const rt::OpenDialogHook oldOpen = rt::setOpenDialogHook([&](const rt::OpenDialogRequest& request) {
        folder = request.folder;
        return other;
    });
    QTest::mouseClick(editor()->btnLoadFromFile, Qt::LeftButton);
    rt::setOpenDialogHook(oldOpen);
    EXPECT_EQ(folder, TUserConfigMgr::GetInstance().GetUserDocumentPath());
    EXPECT_EQ(tabs(), QStringList({"Desk", "\u5ba2\u6237\u7ec4"}));
    EXPECT_EQ(members(QStringLiteral("Desk")), QStringList({"A1", "A2"}));
    EXPECT_EQ(editor()->GetGroupFrame(0)->Accounts(), QStringList({"A1", "A2"}));
    // Loading from a chosen file counts as an unsaved change.
    EXPECT_FALSE(editor()->Saved());
    // A picture is written only when the variable is set, and no check depends on it.
    if (const QString dirName = qEnvironmentVariable("KX2_RENDER_DIR"); !dirName.isEmpty())
        window->grab().save(QDir(dirName).filePath("account-group-loaded.png"));
    // A file that cannot be read is told, and the groups stay.
    rt::setOpenDialogHook([&](const rt::OpenDialogRequest&) { return dir.filePath(QStringLiteral("gone.csv")); });
    editor()->btnLoadFromFileClick();
    rt::setOpenDialogHook(oldOpen);
    EXPECT_EQ(answers.lastText(), QStringLiteral("Load account group file failed: %1!").arg(dir.filePath("gone.csv")));
    EXPECT_EQ(tabs(), QStringList({"Desk", "\u5ba2\u6237\u7ec4"}));
}

TEST_F(AccountGroups, TheAddAndRemoveButtonsChangeTheModelAtOnce) {
    editor();
    TCustomAcctGrpView* view = editor();
    TKx2AccountListViewFrm* all = view->FAccountList;
    ASSERT_EQ(all->ShownCount(), 3);
    // Row 0 is the header, so rows 1 and 3 are A1 and A3.
    all->gridAccountList->setRowSelected(1, true);
    all->gridAccountList->setRowSelected(3, true);
    view->btnAddClick();
    EXPECT_EQ(members(QStringLiteral("New Group")), QStringList({"A1", "A3"}));
    EXPECT_FALSE(view->Saved());
    // The same two rows are still selected, so both accounts are already in the group and the last
    // message names A3.
    view->btnAddClick();
    EXPECT_EQ(answers.lastText(), QStringLiteral("Account A3 is in the group!"));
    // The group's tab shows its accounts in the explorer's grid, one row each.
    TKx2CustomAcctGroupFrm* group = view->GetGroupFrame(0);
    // The header and two accounts make three rows. Cells takes the column first, then the row.
    ASSERT_EQ(group->gridAccountList->RowCount(), 3);
    EXPECT_EQ(group->gridAccountList->Cells(0, 2), QStringLiteral("A3"));
    // Clears what was selected before, so that only A1 in row 1 is removed. A3 then moves up from
    // row 2 to row 1.
    group->gridAccountList->clearSelection();
    group->gridAccountList->setRowSelected(1, true);
    view->btnRemoveClick();
    EXPECT_EQ(members(QStringLiteral("New Group")), QStringList({"A3"}));
    EXPECT_EQ(group->Accounts(), QStringList({"A3"}));
    EXPECT_EQ(group->gridAccountList->Cells(0, 1), QStringLiteral("A3"));
    view->btnClearAcctGroupClick();
    EXPECT_TRUE(members(QStringLiteral("New Group")).isEmpty());
}

}  // namespace
