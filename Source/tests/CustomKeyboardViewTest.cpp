#include "Kx2CustomKeyBoardFrm.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2MainControl.h"
#include "Kx2ShortcutShares.h"
#include "Kx2Utils.h"
#include "UserConfigMgr.h"

#include "DemoTickets.h"
#include "DialogAnswerer.h"
#include "TempDir.h"
#include "rtAction.h"
#include "rtIniFile.h"
#include "rtShortCut.h"
#include "Kx2ShortcutCatalogue.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

// The classic view over the real registry and map files, with three registry commands: a
// main-window one, a quantity button and the change-order submit.
class CustomKeyboardView : public ::testing::Test {
protected:
    void SetUp() override {
        m_oldFolder = TUserConfigMgr::GetInstance().GetUserDocumentPath();
        TUserConfigMgr::GetInstance().SetUserDocumentPath(dir.filePath("user"));
        TUserConfigMgr::GetInstance().StoreIniValue("Preference", "KeyBoard", "");
        BindShortcutViews();
        LoadKeyboardMapFile(QString());
        TKx2MainControl& registry = TKx2MainControl::GetInstance();
        for (auto [name, tag, category] :
             {std::tuple{"KeyFocusOrderEntryPrice", 816, "Main"}, std::tuple{"keyQty1", 1501, "OE Qty Buttons"},
              std::tuple{"keySubmitChangeOrder", 1400, "Change Order"}}) {
            auto* action = new rt::TAction(qApp, name);
            action->Tag = tag;
            action->Category = category;
            action->setToolTip(QStringLiteral("hint of %1").arg(name));
            action->OnExecute = [this, tag = tag](rt::TAction*) { executed << tag; };
            registry.AddShortCutAction(QString::number(tag), action);
            actions << action;
        }
    }
    void TearDown() override {
        view.reset();
        LoadKeyboardMapFile(QString());
        TUserConfigMgr::GetInstance().SetUserDocumentPath(m_oldFolder);
    }
    void open() {
        TKx2CustomKeyBoardFrm prototype;
        view.reset(static_cast<TKx2CustomKeyBoardFrm*>(prototype.Clone()));
        view->show();
    }
    void select(const QString& category, const QString& command) {
        view->lbCategories->setCurrentItem(
            view->lbCategories->findItems(category, Qt::MatchExactly).value(0));
        // A command is listed by its text and found by its action's name.
        for (int i = 0; i < view->lbCommands->count(); ++i)
            if (view->lbCommands->item(i)->data(Qt::UserRole + 1).toString() == command)
                view->lbCommands->setCurrentItem(view->lbCommands->item(i));
    }
    void press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(view->edNewShortcut, key, mods);
    }

    kx2test::TempDir dir;
    QString m_oldFolder;
    std::unique_ptr<TKx2CustomKeyBoardFrm> view;
    QList<rt::TAction*> actions;
    QList<int> executed;
};

TEST_F(CustomKeyboardView, APressedKeyIsAssignedUsedAndFoundAfterARestart) {
    open();
    EXPECT_TRUE(view->Categories().contains("Main"));
    select("Main", "KeyFocusOrderEntryPrice");
    EXPECT_EQ(view->lblDescription->text(), "hint of KeyFocusOrderEntryPrice");
    press(Qt::Key_F11, Qt::ControlModifier);
    EXPECT_EQ(view->edNewShortcut->text(), "Ctrl+F11");
    EXPECT_EQ(view->lblAssignedTo->text(), "[Unassigned]");
    view->resize(view->GetDefaultSize().size());
    kx2startup::renderIfAsked(view.get(), "CustomKeyboardView");
    QTest::mouseClick(view->btnAssign, Qt::LeftButton);
    EXPECT_EQ(KeyboardMapLines, (QStringList{"Ctrl+F11=816"}));
    EXPECT_EQ(view->edCurrentShortcut->text(), "Ctrl+F11");
    EXPECT_EQ(actions[0]->ShortCut(), TextToShortCutEx("Ctrl+F11"));

    // The key works: the bound action runs on it.
    QWidget host;
    host.addAction(actions[0]);
    host.show();
    host.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    QTest::keyClick(&host, Qt::Key_F11, Qt::ControlModifier);
    EXPECT_EQ(executed, QList<int>{816});

    // Closing saves the user's map; the next session loads it.
    view.reset();
    LoadKeyboardMapFile(QString());
    EXPECT_EQ(actions[0]->ShortCut(), 0);
    LoadUserKeyboardMap();
    EXPECT_EQ(actions[0]->ShortCut(), TextToShortCutEx("Ctrl+F11"));
    QTest::keyClick(&host, Qt::Key_F11, Qt::ControlModifier);
    EXPECT_EQ(executed, (QList<int>{816, 816}));
}

TEST_F(CustomKeyboardView, KeysHeldElsewhereAndRemoval) {
    // 9999 belongs to a view this user is not offered; 1400 is listed.
    KeyboardMapLines = {"Ctrl+F5=9999", "Ctrl+F6=1400"};
    open();
    select("Main", "KeyFocusOrderEntryPrice");
    kx2test::DialogAnswerer dialogs({rt::mrOk});
    press(Qt::Key_F6, Qt::ControlModifier);
    EXPECT_EQ(view->lblAssignedTo->text(), "Change Order->Submit Change Order");
    QTest::mouseClick(view->btnAssign, Qt::LeftButton);
    EXPECT_EQ(dialogs.lastText(), "Key already assigned to [Change Order -> Submit Change Order] ");
    // The unlisted holder's key moves over.
    press(Qt::Key_F5, Qt::ControlModifier);
    QTest::mouseClick(view->btnAssign, Qt::LeftButton);
    EXPECT_EQ(KeyboardMapLines, (QStringList{"Ctrl+F6=1400", "Ctrl+F5=816"}));
    // The same key again changes nothing.
    press(Qt::Key_F5, Qt::ControlModifier);
    QTest::mouseClick(view->btnAssign, Qt::LeftButton);
    EXPECT_EQ(KeyboardMapLines, (QStringList{"Ctrl+F6=1400", "Ctrl+F5=816"}));
    // A new key for the command drops its old line.
    press(Qt::Key_F7, Qt::ControlModifier);
    QTest::mouseClick(view->btnAssign, Qt::LeftButton);
    EXPECT_EQ(KeyboardMapLines, (QStringList{"Ctrl+F6=1400", "Ctrl+F7=816"}));

    QTest::mouseClick(view->btnRemove, Qt::LeftButton);
    EXPECT_EQ(KeyboardMapLines, (QStringList{"Ctrl+F6=1400"}));
    EXPECT_EQ(actions[0]->ShortCut(), 0);
    // Remove with no key shown does nothing.
    QTest::mouseClick(view->btnRemove, Qt::LeftButton);
    EXPECT_EQ(KeyboardMapLines, (QStringList{"Ctrl+F6=1400"}));
    EXPECT_EQ(dialogs.count(), 1);
}

TEST_F(CustomKeyboardView, CaptureFilterEscapeAndSingleKeyStyle) {
    open();
    select("OE Qty Buttons", "keyQty1");
    // Digits and typed characters never land in the field; Esc leaves the lists whole.
    press(Qt::Key_5);
    EXPECT_EQ(view->edNewShortcut->text(), "");
    press(Qt::Key_F4);
    press(Qt::Key_Escape);
    EXPECT_EQ(view->edNewShortcut->text(), "");
    EXPECT_FALSE(view->Categories().isEmpty());
    EXPECT_NE(view->SelectedAction(), nullptr);
    // A letter outside the single-key style is refused, even for a quantity button.
    kx2test::DialogAnswerer dialogs({rt::mrOk, rt::mrOk, rt::mrOk});
    press(Qt::Key_A);
    QTest::mouseClick(view->btnAssign, Qt::LeftButton);
    EXPECT_EQ(dialogs.lastText(),
              "Single Key A ~ Z only can assign to Quantity Button Group In Single Key Style!");
    EXPECT_TRUE(KeyboardMapLines.isEmpty());
    // The pad's "*" is taken only in the single-key style, and there only for entry tickets.
    press(Qt::Key_Asterisk, Qt::KeypadModifier);
    EXPECT_EQ(view->edNewShortcut->text(), "A");
    TUserConfigMgr::GetInstance().StoreIniValue("ShortCutStyleName", "ShortCutStyle",
                                                "Single_Key_ShortCut");
    // The style binds what this view lists: 917 is offered by no view here. (The store
    // outlives the test: keys of earlier styles are emptied.)
    TUserConfigMgr::GetInstance().StoreIniValue("Single_Key_ShortCut", "KeyLockQty", "");
    TUserConfigMgr::GetInstance().StoreIniValue("Single_Key_ShortCut", "KeyFocusOrderEntryPrice", "F8");
    TUserConfigMgr::GetInstance().StoreIniValue("Single_Key_ShortCut", "keyQuoteRequest", "F7");
    open();
    view->cmbStyle->setCurrentText("Single_Key_ShortCut");
    QTest::mouseClick(view->btnApplyStyle, Qt::LeftButton);
    EXPECT_EQ(KeyboardMapLines, (QStringList{"F8=816"}));
    EXPECT_EQ(TUserConfigMgr::GetInstance().GetStrValue("Preference", "KeyBoard"),
              "Single_Key_ShortCut");
    // Now a letter goes to a quantity button, and only there.
    select("OE Qty Buttons", "keyQty1");
    press(Qt::Key_A);
    QTest::mouseClick(view->btnAssign, Qt::LeftButton);
    EXPECT_EQ(KeyboardMapLines, (QStringList{"F8=816", "A=1501"}));
    select("Main", "KeyFocusOrderEntryPrice");
    press(Qt::Key_B);
    QTest::mouseClick(view->btnAssign, Qt::LeftButton);
    EXPECT_EQ(dialogs.lastText(),
              "Single Key A ~ Z only can assign to Quantity Button Group In Single Key Style!");
    select("OE Qty Buttons", "keyQty1");
    press(Qt::Key_Asterisk, Qt::KeypadModifier);
    EXPECT_FALSE(view->edNewShortcut->text().isEmpty());
    QTest::mouseClick(view->btnAssign, Qt::LeftButton);
    EXPECT_EQ(dialogs.lastText(), "Single Key + - * only can assign to Order Entry");
    EXPECT_EQ(KeyboardMapLines, (QStringList{"F8=816", "A=1501"}));
}

// The demo's preset styles: each one named in the style list, every line binding an action of
// the preset names to a shortcut the program reads, none of them bound twice.
TEST(CustomKeyboardDemo, ThePresetStylesBindEveryLine) {
    rt::TMemIniFile profile(QStringLiteral(KX2_REPO_DIR "/demo/zubProfile.ini"));
    const QStringList styles =
        profile.ReadString(QStringLiteral("ShortCutStyleName"), QStringLiteral("ShortCutStyle"), QString())
            .split(u',', Qt::SkipEmptyParts);
    ASSERT_EQ(styles, (QStringList{"Standard_ShortCut", "Single_Key_ShortCut"}));
    for (const QString& style : styles) {
        const QStringList lines = profile.ReadSectionValues(style);
        ASSERT_FALSE(lines.isEmpty()) << style.toStdString();
        for (const QString& line : lines) {
            const QString name = line.section(u'=', 0, 0), text = line.section(u'=', 1);
            EXPECT_GT(GetPresetShortCutTagByName(name), 0) << line.toStdString();
            EXPECT_NE(rt::TextToShortCut(text), 0) << line.toStdString();
        }
        EXPECT_EQ(StyleToKeyboardMapLines(lines).size(), lines.size()) << style.toStdString();
    }
}

}  // namespace
