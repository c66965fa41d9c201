#include "rtMenuHotkeys.h"

#include "rtDocking.h"
#include "rtMenuBarMnemonics.h"

#include <QAction>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

// The captions of a main menu as the platform gives them keys: an item's own "&" is kept and
// its key reserved, the others take their first free letter in menu order, hidden items and
// separators none.
TEST(MenuHotkeys, EveryVisibleItemGetsAFreeKeyAndOwnKeysAreKept) {
    QMenu bar;
    const QStringList captions{"File", "Edit", "Desktop", "Dealing", "Market",  "Account",
                               "Tools", "&Report", "Windows", "Help",  "Trades", "Hidden"};
    for (const QString& caption : captions)
        bar.addAction(caption);
    bar.insertSeparator(bar.actions().at(3));
    bar.actions().last()->setVisible(false);
    rt::AssignMenuHotkeys(bar.actions());
    QStringList texts;
    for (QAction* a : bar.actions())
        if (!a->isSeparator())
            texts << a->text();
    EXPECT_EQ(texts, QStringList({"&File", "&Edit", "&Desktop", "De&aling", "&Market",
                                  "A&ccount", "&Tools", "&Report", "&Windows", "&Help",
                                  "Trade&s", "Hidden"}));
}

// Alt and a letter: a button of the view holding the focus takes it, else the bar's menu of
// that letter opens; Qt alone would do neither, the two being one ambiguous shortcut.
TEST(MenuBarMnemonics, TheFocusedViewsButtonTakesItsLetterElseTheBarsMenuOpens) {
    QMainWindow host;
    QMenu* account = host.menuBar()->addMenu(QStringLiteral("A&ccount"));
    account->addAction(QStringLiteral("Info"));
    new rt::TMenuBarMnemonics(host.menuBar());
    rt::TDockServer server(&host);
    auto* view = new QWidget;
    view->setObjectName("View");
    auto* close = new QPushButton(QStringLiteral("&Close"), view);
    auto* inView = new QLineEdit(view);
    auto* layout = new QVBoxLayout(view);
    layout->addWidget(close);
    layout->addWidget(inView);
    auto* other = new QLineEdit;
    other->setObjectName("Other");
    rt::TDockClient viewClient(view, &server);
    rt::TDockClient otherClient(other, &server);
    viewClient.DockIntoPanel(1, false);
    otherClient.DockIntoPanel(0, false);
    host.resize(900, 600);
    host.show();
    host.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    int clicks = 0;
    QObject::connect(close, &QPushButton::clicked, [&clicks] { ++clicks; });

    other->setFocus();
    QTest::keyClick(other, Qt::Key_C, Qt::AltModifier);
    // A loaded machine may take seconds to show a popup.
    EXPECT_TRUE(QTest::qWaitFor([&] { return account->isVisible(); }, 10000));
    EXPECT_EQ(clicks, 0);
    account->hide();
    QTest::qWaitFor([&] { return !account->isVisible(); }, 10000);

    inView->setFocus();
    QTest::keyClick(inView, Qt::Key_C, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return clicks == 1; }, 10000));
    EXPECT_FALSE(account->isVisible());
}
