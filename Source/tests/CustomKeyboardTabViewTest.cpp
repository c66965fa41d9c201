#include "FrameKx2Base.h"
#include "Kx2CustomKeyboardTabFrm.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2MainControl.h"
#include "Kx2ShortcutCatalogue.h"
#include "Kx2ShortcutShares.h"
#include "Kx2Utils.h"
#include "UserConfigMgr.h"

#include "DemoTickets.h"
#include "DialogAnswerer.h"
#include "TempDir.h"
#include "rtAction.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QFileInfo>

#include <memory>

namespace {

// A power-order ticket with the whole 900 group, and a view whose one command has no preset
// text (its tab has no rows).
class TabTestTicket : public TFrameKx2Base {
public:
    TabTestTicket(const QString& name, const QString& category, int first, int last)
        : m_name(name) {
        for (int tag = first; tag <= last; ++tag) {
            auto* action = new rt::TAction(this, QStringLiteral("key%1").arg(tag));
            action->Tag = tag;
            action->Category = category;
            m_actions << action;
        }
    }
    // Without one command (the classic view's own tests count on nobody offering it).
    TabTestTicket& without(int tag) {
        for (rt::TAction* action : m_actions)
            if (action->Tag == tag)
                m_actions.removeOne(action);
        return *this;
    }
    QString GetFrameName() const override { return m_name; }
    bool GetIsMenuOffered() const override { return false; }
    QList<rt::TAction*> GetActionList() override { return m_actions; }
    QString m_name;
    QList<rt::TAction*> m_actions;
};

class CustomKeyboardTabView : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_ticket = &(new TabTestTicket("TabTestPowerTicket", "Enter Global Order", 901, 924))->without(917);
        TKx2FunctionRegistry::GetInstance().RegisterFrame(1, s_ticket);
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            1, new TabTestTicket("TabTestSupervisorBook", "Order Book Supervisor", 701, 701));
    }
    void SetUp() override {
        m_oldFolder = TUserConfigMgr::GetInstance().GetUserDocumentPath();
        TUserConfigMgr::GetInstance().SetUserDocumentPath(dir.filePath("user"));
        BindShortcutViews();
        for (rt::TAction* action : s_ticket->m_actions)
            TKx2MainControl::GetInstance().AddShortCutAction(QString::number(action->Tag), action);
        LoadKeyboardMapFile(QString());
    }
    void TearDown() override {
        view.reset();
        LoadKeyboardMapFile(QString());
        TUserConfigMgr::GetInstance().SetUserDocumentPath(m_oldFolder);
    }
    void open() {
        TKx2CustomKeyboardTabFrm prototype;
        view.reset(static_cast<TKx2CustomKeyboardTabFrm*>(prototype.Clone()));
        view->resize(view->GetDefaultSize().size());
        view->show();
    }
    int tabOf(const QString& caption) const {
        for (int i = 0; i < view->Editor->pgc1->count(); ++i)
            if (view->Editor->pgc1->tabText(i) == caption)
                return i;
        return -1;
    }

    static inline TabTestTicket* s_ticket = nullptr;
    kx2test::TempDir dir;
    QString m_oldFolder;
    std::unique_ptr<TKx2CustomKeyboardTabFrm> view;
};

TEST_F(CustomKeyboardTabView, RowsPerTagHiddenLockRowsKeepTheirKeys) {
    LoadKeyboardMapFile(dir.write("m.dkbd", "[KEYBOARD_MAP]\n919=Ctrl+F9\n902=F2\n"));
    open();
    const int power = tabOf("Enter Global Order");
    ASSERT_GE(power, 0);
    view->Editor->pgc1->setCurrentIndex(power);
    kx2startup::renderIfAsked(view.get(), "CustomKeyboardTabView");
    // The lock rows are there but hidden, and the binding stays in the map.
    for (int tag : {919, 920, 921, 922, 923, 924}) {
        ASSERT_NE(view->Editor->Row(tag), nullptr) << tag;
        EXPECT_TRUE(view->Editor->Row(tag)->isHidden()) << tag;
    }
    EXPECT_EQ(view->Editor->Row(919)->edt1->text(), "Ctrl+F9");
    EXPECT_TRUE(KeyboardMapLines.contains("Ctrl+F9=919"));
    EXPECT_EQ(view->Editor->Row(902)->edt1->text(), "F2");
    EXPECT_EQ(view->Editor->Row(902)->lbl1->text(), "Set Buy");
    EXPECT_EQ(view->Editor->Row(701), nullptr);  // no preset text, no row
    // The supervisor book's tab is there, without rows.
    const int quote = tabOf("Order Book Supervisor");
    ASSERT_GE(quote, 0);
    EXPECT_TRUE(view->Editor->pgc1->widget(quote)->findChildren<TKx2Shortcutfrme*>().isEmpty());
    // Twenty-three rows do not fit the tab's height: a second column starts.
    int columns = 0;
    QSet<int> lefts;
    for (int tag = 901; tag <= 924; ++tag)
        if (TKx2Shortcutfrme* row = view->Editor->Row(tag))
            lefts << row->x();
    columns = lefts.size();
    EXPECT_EQ(columns, 2);
}

// A row's hint says in words what its key does: the action's own hint where it has one, else
// the row's text; never the program's name of the action ("key902").
TEST_F(CustomKeyboardTabView, RowHintsReadAsWordsNotActionNames) {
    rt::TAction* ao = s_ticket->m_actions.first();
    ASSERT_EQ(ao->Tag, 901);
    ao->setToolTip(QStringLiteral("Set the order type to AO"));
    open();
    ao->setToolTip(QString());
    const struct {
        int tag;
        const char* hint;
    } cases[] = {{901, "Set the order type to AO"}, {902, "Set Buy"}, {903, "Set Sell"}};
    for (const auto& c : cases) {
        ASSERT_NE(view->Editor->Row(c.tag), nullptr) << c.tag;
        EXPECT_EQ(view->Editor->Row(c.tag)->lbl1->toolTip(), QLatin1String(c.hint)) << c.tag;
    }
    for (rt::TAction* action : s_ticket->m_actions)
        if (TKx2Shortcutfrme* row = view->Editor->Row(action->Tag))
            EXPECT_NE(row->lbl1->toolTip(), action->Name()) << action->Tag;
}

TEST_F(CustomKeyboardTabView, AKeyMovesAfterConfirmingAndRemoveChecksTheKey) {
    LoadKeyboardMapFile(dir.write("m.dkbd", "[KEYBOARD_MAP]\n902=F2\n"));
    open();
    view->Editor->pgc1->setCurrentIndex(tabOf("Enter Global Order"));
    TKx2Shortcutfrme* sell = view->Editor->Row(903);
    ASSERT_NE(sell, nullptr);
    sell->edt1->setFocus();
    QTest::keyClick(sell->edt1, Qt::Key_F2);
    EXPECT_EQ(sell->edt1->text(), "F2");
    {
        kx2test::DialogAnswerer dialogs({rt::mrNo});
        QTest::mouseClick(sell->btnAssign, Qt::LeftButton);
        EXPECT_EQ(dialogs.lastText(),
                  QStringLiteral("F2 has been assinged to %1->Set Buy. Do you want to override it?")
                      .arg(GetShortcutCategoryText(902, false)));
        EXPECT_EQ(KeyboardMapLines, (QStringList{"F2=902"}));
    }
    kx2test::DialogAnswerer dialogs({rt::mrYes});
    QTest::mouseClick(sell->btnAssign, Qt::LeftButton);
    EXPECT_EQ(KeyboardMapLines, (QStringList{"F2=903"}));
    EXPECT_EQ(view->Editor->Row(902)->edt1->text(), "");  // the old holder shows no key
    EXPECT_EQ(s_ticket->m_actions[2]->ShortCut(), TextToShortCutEx("F2"));

    // A key in the field that is not the row's own cannot be removed.
    kx2test::DialogAnswerer refusal({rt::mrOk});
    QTest::keyClick(sell->edt1, Qt::Key_F3);
    QTest::mouseClick(sell->btnRemove, Qt::LeftButton);
    EXPECT_EQ(refusal.lastText(), "Error Shortcut Key! Can not remove!");
    EXPECT_EQ(KeyboardMapLines, (QStringList{"F2=903"}));
    sell->SetAction(sell->Action());
    QTest::mouseClick(sell->btnRemove, Qt::LeftButton);
    EXPECT_TRUE(KeyboardMapLines.isEmpty());

    // Closing after a change saves the user's map.
    view.reset();
    EXPECT_TRUE(QFileInfo::exists(UserKeyboardMapPath()));
}

}  // namespace
