/*
 * Drives the joystick customizing view with a made-up ticket: a command is selected, an input is
 * fed through the function registry's capture, and the view's Assign or Remove button is clicked.
 * Results are read from the global JoystickMapLines, whose lines have the form input=tag, and from
 * the main control's lookups. The registry, main control, configuration manager and map outlive a
 * single test, so the fixture sets them up before each one and puts the user folder back
 * afterwards. A test must call open() before it selects a command, and any map it wants shown must
 * be loaded before that.
 */
#include "FrameKx2Base.h"
#include "Kx2CustomJoystickFrm.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2MainControl.h"
#include "Kx2ShortcutShares.h"
#include "UserConfigMgr.h"

#include "DemoTickets.h"
#include "DialogAnswerer.h"
#include "TempDir.h"
#include "rtAction.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

// A ticket with two joystick commands, the second disabled in its form.
class JoystickTicketFrame : public TFrameKx2Base {
public:
    // The tag ties everything together: it is the key the action is registered under and the
    // right-hand side of a map line, as in BUTTON2=1701 for keyBuy. The frame is the parent of its
    // actions and so deletes them.
    JoystickTicketFrame() {
        for (auto [name, tag, enabled] : {std::tuple{"keyBuy", 1701, true},
                                          std::tuple{"keySell", 1702, true},
                                          std::tuple{"keyOddLot", 1703, false}}) {
            auto* action = new rt::TAction(this, name);
            action->Tag = tag;
            // open() finds the commands by this category, and the refusal message quotes it.
            action->Category = QStringLiteral("Joystick Ticket");
            action->setEnabled(enabled);
            m_actions << action;
        }
    }
    QString GetFrameName() const override { return QStringLiteral("JoystickTestTicket"); }
    bool GetIsMenuOffered() const override { return false; }
    QList<rt::TAction*> GetActionList() override { return m_actions; }
    // In order of creation; the first test relies on index 0 being keyBuy.
    QList<rt::TAction*> m_actions;
};

class CustomJoystickView : public ::testing::Test {
protected:
    // The ticket is created once and never deleted, so the pointers held by the registry and the
    // main control stay valid for the whole run.
    static void SetUpTestSuite() {
        static auto* ticket = new JoystickTicketFrame;
        TKx2FunctionRegistry::GetInstance().RegisterFrame(1, ticket);
        s_ticket = ticket;
    }
    void SetUp() override {
        // Remembered before it is replaced, so TearDown can restore it; from here on the user's
        // files go to the temporary folder.
        m_oldFolder = TUserConfigMgr::GetInstance().GetUserDocumentPath();
        TUserConfigMgr::GetInstance().SetUserDocumentPath(dir.filePath("user"));
        BindShortcutViews();
        LoadJoystickMapFile(QString());
        // Registered under the tag as text, which lets a map line such as MOVEUP=1701 lead back to
        // its action.
        for (rt::TAction* action : s_ticket->m_actions)
            TKx2MainControl::GetInstance().AddJoyStickAction(QString::number(action->Tag), action);
        TKx2FunctionRegistry::GetInstance().OnJoyStickInput = nullptr;
    }
    // The view goes first, while the temporary folder is still the user folder, so whatever it
    // saves on closing lands there.
    void TearDown() override {
        view.reset();
        LoadJoystickMapFile(QString());
        TUserConfigMgr::GetInstance().SetUserDocumentPath(m_oldFolder);
    }
    // The view is a clone owned by the fixture; the prototype ends with this method. If the
    // category is missing, value(0) gives null and no category is selected.
    void open() {
        TKx2CustomJoystickFrm prototype;
        view.reset(static_cast<TKx2CustomJoystickFrm*>(prototype.Clone()));
        view->show();
        view->lbCategories->setCurrentItem(
            view->lbCategories->findItems("Joystick Ticket", Qt::MatchExactly).value(0));
    }
    // Matches the action name kept in the item's data, not the text shown. An unknown name leaves
    // the selection as it was.
    void select(const char* command) {
        for (int i = 0; i < view->lbCommands->count(); ++i)
            if (view->lbCommands->item(i)->data(Qt::UserRole + 1).toString() == command)
                view->lbCommands->setCurrentItem(view->lbCommands->item(i));
    }
    // The main window hands every joystick input to the registry's capture while one is set.
    static void joystick(const QString& name) {
        if (TKx2FunctionRegistry::GetInstance().OnJoyStickInput)
            TKx2FunctionRegistry::GetInstance().OnJoyStickInput(nullptr, name);
    }

    static inline JoystickTicketFrame* s_ticket = nullptr;
    kx2test::TempDir dir;
    QString m_oldFolder;
    std::unique_ptr<TKx2CustomJoystickFrm> view;
};

TEST_F(CustomJoystickView, AButtonPressedIsChosenAssignedAndSaved) {
    open();
    // The disabled command is not offered; a command reads as its tag's shortcut text, never
    // as its action's name.
    QStringList offered, names;
    for (int i = 0; i < view->lbCommands->count(); ++i) {
        offered << view->lbCommands->item(i)->text();
        names << view->lbCommands->item(i)->data(Qt::UserRole + 1).toString();
    }
    EXPECT_EQ(offered, (QStringList{"Buy Tran1", "Buy Tran2"}));
    EXPECT_EQ(names, (QStringList{"keyBuy", "keySell"}));
    QStringList inputs;
    // Starts at 1 because the box's first entry is not one of the eight inputs.
    for (int i = 1; i < view->edNewShortcut->count(); ++i)
        inputs << view->edNewShortcut->itemText(i);
    EXPECT_EQ(inputs, (QStringList{"BUTTON1", "BUTTON2", "BUTTON3", "BUTTON4", "MOVEUP",
                                   "MOVEDOWN", "MOVELEFT", "MOVERIGHT"}));

    select("keyBuy");
    joystick("BUTTON2");
    EXPECT_EQ(view->edNewShortcut->currentText(), "BUTTON2");
    EXPECT_TRUE(view->btnAssign->isEnabled());
    QTest::mouseClick(view->btnAssign, Qt::LeftButton);
    EXPECT_EQ(JoystickMapLines, (QStringList{"BUTTON2=1701"}));
    EXPECT_EQ(TKx2MainControl::GetInstance().GetJoyStick("1701"), 50);
    view->resize(view->GetDefaultSize().size());
    kx2startup::renderIfAsked(view.get(), "CustomJoystickView");
    // The same input again changes nothing; a new one frees the old.
    QTest::mouseClick(view->btnAssign, Qt::LeftButton);
    EXPECT_EQ(JoystickMapLines, (QStringList{"BUTTON2=1701"}));
    joystick("MOVEUP");
    QTest::mouseClick(view->btnAssign, Qt::LeftButton);
    EXPECT_EQ(JoystickMapLines, (QStringList{"MOVEUP=1701"}));
    // An input another listed command holds is refused with its name.
    select("keySell");
    joystick("MOVEUP");
    // Must exist before the click, as the message is shown and answered while the click is being
    // handled.
    kx2test::DialogAnswerer dialogs({rt::mrOk});
    QTest::mouseClick(view->btnAssign, Qt::LeftButton);
    EXPECT_EQ(dialogs.lastText(), "Key already assigned to [Joystick Ticket -> Buy Tran1] ");
    EXPECT_EQ(JoystickMapLines, (QStringList{"MOVEUP=1701"}));

    // Closed: the capture is released and the map is the user's next session.
    view.reset();
    // A capture left set would pass the next input to a view that no longer exists.
    EXPECT_FALSE(TKx2FunctionRegistry::GetInstance().OnJoyStickInput);
    // Resets the map in memory first, so the line found after the user's map is loaded can only
    // come from what was saved.
    LoadJoystickMapFile(QString());
    LoadUserJoystickMap();
    EXPECT_EQ(JoystickMapLines, (QStringList{"MOVEUP=1701"}));
    // Follows the whole chain: MOVEUP gives 1701, and 1701 gives the keyBuy action itself.
    EXPECT_EQ(TKx2MainControl::GetInstance().GetActionByJoyStick("MOVEUP"), s_ticket->m_actions[0]);
}

TEST_F(CustomJoystickView, RemoveFreesTheInput) {
    // Filled in directly and handed to the main control before the view opens, so the command
    // already has an input when it is selected.
    JoystickMapLines = {"BUTTON1=1702"};
    TKx2MainControl::GetInstance().LoadJoyStick(nullptr, JoystickMapLines, false);
    open();
    select("keySell");
    EXPECT_EQ(view->edCurrentShortcut->text(), "BUTTON1");
    QTest::mouseClick(view->btnRemove, Qt::LeftButton);
    EXPECT_TRUE(JoystickMapLines.isEmpty());
    EXPECT_EQ(view->edCurrentShortcut->text(), "");
    QTest::mouseClick(view->btnRemove, Qt::LeftButton);  // nothing shown: nothing happens
    EXPECT_TRUE(JoystickMapLines.isEmpty());
}

}  // namespace
