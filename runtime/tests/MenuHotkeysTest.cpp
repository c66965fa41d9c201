#include "rtMenuHotkeys.h"

#include <QAction>
#include <QMenu>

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
