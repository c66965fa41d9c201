// Edit > "Customize Keyboard" on a demo day in each mode: the user gives the first quantity
// button a key, presses it in the ticket's quantity box and gets the button's quantity; the
// next start of the program loads the user's map and the same key does the same.
#include "Kx2StartUp.h"

#include "DemoStartUpTest.h"
#include "DemoTickets.h"
#include "FormChild.h"
#include "Kx2CustomKeyBoardFrm.h"
#include "Kx2CustomKeyboardTabFrm.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2MainForm.h"
#include "Kx2ModelSet.h"
#include "QuantityEdit.h"
#include "UserConfigMgr.h"
#include "WaitUntil.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QAction>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <cstdio>

namespace {

// The quantity the demo user's first quantity button stands for.
constexpr int kButtonQty = 300;

// The quantity box of a ticket on the desktop, the first one shown.
TQuantityEdit* shownQuantityBox(TFormMain* form) {
    for (TFormChild* host : form->HostWindows())
        if (host->Frame())
            for (TQuantityEdit* box : host->Frame()->findChildren<TQuantityEdit*>())
                if (box->isVisible() && box->isEnabled())
                    return box;
    return nullptr;
}

// The key pressed in the box as the trader presses it; the box's quantity after it.
int pressIn(TQuantityEdit* box) {
    box->window()->activateWindow();
    box->setFocus();
    box->SetValue(1);
    QTest::keyClick(box, Qt::Key_F11, Qt::ControlModifier);
    return box->Value();
}

// In the keyboard view the mode offers, gives Ctrl+F11 to the first quantity button and
// closes the view, which saves the user's map; false while the view is not up.
bool assignInView(QString& failure) {
    TKx2CustomKeyBoardFrm* classic = nullptr;
    TKx2CustomKeyboardTabFrm* tabs = nullptr;
    TFormChild* host = nullptr;
    for (TFormChild* h : TFormChild::Hosts()) {
        if (auto* v = qobject_cast<TKx2CustomKeyBoardFrm*>(h->Frame()))
            classic = v, host = h;
        if (auto* v = qobject_cast<TKx2CustomKeyboardTabFrm*>(h->Frame()))
            tabs = v, host = h;
    }
    if (!host || !host->isVisible())
        return false;
    if (classic) {
        classic->lbCategories->setCurrentItem(
            classic->lbCategories->findItems(QStringLiteral("OE Qty Buttons"), Qt::MatchExactly).value(0));
        // A command is listed by its text and found by its action's name.
        QListWidgetItem* command = nullptr;
        for (int i = 0; i < classic->lbCommands->count(); ++i)
            if (classic->lbCommands->item(i)->data(Qt::UserRole + 1).toString() == "keyQty1")
                command = classic->lbCommands->item(i);
        if (command) {
            classic->lbCommands->setCurrentItem(command);
            QTest::keyClick(classic->edNewShortcut, Qt::Key_F11, Qt::ControlModifier);
            QTest::mouseClick(classic->btnAssign, Qt::LeftButton);
        } else {
            failure = QStringLiteral("the classic view lists no keyQty1");
        }
    } else if (TKx2Shortcutfrme* row = tabs->Editor->Row(1501)) {
        for (int i = 0; i < tabs->Editor->pgc1->count(); ++i)
            if (tabs->Editor->pgc1->widget(i)->isAncestorOf(row))
                tabs->Editor->pgc1->setCurrentIndex(i);
        row->edt1->setFocus();
        QTest::keyClick(row->edt1, Qt::Key_F11, Qt::ControlModifier);
        QTest::mouseClick(row->btnAssign, Qt::LeftButton);
    } else {
        failure = QStringLiteral("the tab view has no row for the first quantity button");
    }
    host->SetModalResult(2);
    host->close();
    return true;
}

// Opens the keyboard view from the Edit menu's item; it is modal, so it is worked from a timer
// while it shows.
void assignCtrlF11(TFormMain* form, QString& failure) {
    QAction* item = nullptr;
    if (QMenu* edit = form->TopMenu(QStringLiteral("MenuEdit")))
        for (QAction* a : edit->actions())
            if (a->isVisible() && a->text().remove(u'&') == QLatin1String("Customize Keyboard"))
                item = a;
    if (!item) {
        failure = QStringLiteral("the Edit menu offers no Customize Keyboard");
        return;
    }
    auto done = std::make_shared<bool>(false);
    auto text = std::make_shared<QString>();
    kx2startup::every(20, [done, text] {
        *done = assignInView(*text);
        return *done;
    });
    item->trigger();
    if (!kx2test::waitUntil([done] { return *done; }, 10000))
        failure = QStringLiteral("the keyboard view did not open");
    else
        failure = *text;
}

bool deskUp(TFormMain* form) {
    return form && form->DesktopLoaded() && (!form->ModelSet() || form->ModelSet()->Built());
}

class CustomKeyboardDemoTest : public kx2startup::DemoStartUpTest,
                               public ::testing::WithParamInterface<const char*> {};

TEST_P(CustomKeyboardDemoTest, AnAssignedKeyWorksInTheTicketAndAfterARestart) {
    prepare(GetParam());
    TUserConfigMgr::GetInstance().StoreIniValue(QStringLiteral("OEBtnCaption"), QStringLiteral("Btn1"),
                                                QString::number(kButtonQty));
    kx2startup::answerLogin();
    auto agreed = std::make_shared<bool>(false);
    kx2startup::agreeToAnnouncements(agreed);
    const qint64 started = QDateTime::currentMSecsSinceEpoch();
    QString failure;
    int before = -1, after = -1;
    kx2startup::every(20, [&] {
        TFormMain* form = kx2startup::visibleMainForm();
        const bool late = QDateTime::currentMSecsSinceEpoch() - started > 60000;
        if (!late && !deskUp(form))
            return false;
        TQuantityEdit* box = form && !late ? shownQuantityBox(form) : nullptr;
        if (!late && !box)
            failure = QStringLiteral("no ticket with a quantity box on the desktop");
        if (box && failure.isEmpty()) {
            if (before < 0)
                before = pressIn(box);
            assignCtrlF11(form, failure);
            if (TQuantityEdit* again = shownQuantityBox(form); again && failure.isEmpty())
                after = pressIn(again);
        }
        if (form)
            form->close();
        return true;
    });
    Kx2StartUp();
    *agreed = true;
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    EXPECT_EQ(before, 1) << "Ctrl+F11 did something before it was assigned";
    EXPECT_EQ(after, kButtonQty);

    bool ended = false;
    const QByteArray output = kx2startup::runChildProgram(
        QStringLiteral("CustomKeyboardRestartChild.*"), QStringLiteral("KX2_KEYBOARD_CHILD"),
        day.dir.path(), &ended);
    EXPECT_TRUE(ended) << output.right(3000).toStdString();
    QByteArray quantity;
    for (const QByteArray& line : output.split('\n'))
        if (line.startsWith("quantity after the key: "))
            quantity = line.mid(24).trimmed();
    EXPECT_EQ(quantity.toStdString(), std::to_string(kButtonQty)) << output.right(2000).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Modes, CustomKeyboardDemoTest, ::testing::Values("", "i", "ae"),
                         [](const auto& info) {
                             const std::string mode = info.param;
                             return mode.empty() ? std::string("Desk")
                                                 : mode == "i" ? std::string("iMode") : std::string("AEMode");
                         });

// The next start of the test above, on the folder its parent ran in.
TEST(CustomKeyboardRestartChild, SaysWhatTheKeyGives) {
    const QString folder = qEnvironmentVariable("KX2_KEYBOARD_CHILD");
    if (folder.isEmpty())
        GTEST_SKIP() << "run by CustomKeyboardDemoTest";
    QDir::setCurrent(folder);
    TUserConfigMgr::SetInstance(std::make_unique<TUserConfigMgr>(folder + "/user"));
    TKx2ApplicationProfile::SetInstance(std::make_unique<TKx2ApplicationProfile>());
    kx2startup::answerLogin();
    auto agreed = std::make_shared<bool>(false);
    kx2startup::agreeToAnnouncements(agreed);
    const qint64 started = QDateTime::currentMSecsSinceEpoch();
    kx2startup::every(20, [&] {
        TFormMain* form = kx2startup::visibleMainForm();
        const bool late = QDateTime::currentMSecsSinceEpoch() - started > 60000;
        if (!late && !deskUp(form))
            return false;
        if (TQuantityEdit* box = form && !late ? shownQuantityBox(form) : nullptr) {
            std::printf("quantity after the key: %d\n", pressIn(box));
            std::fflush(nullptr);
        }
        if (form)
            form->close();
        return true;
    });
    Kx2StartUp();
    *agreed = true;
}

}  // namespace
