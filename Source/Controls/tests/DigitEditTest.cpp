// The rate edit: what typing leaves in it, and its entry colours.

#include "DigitEdit.h"
#include "UserConfigMgr.h"

#include <QTest>

#include <gtest/gtest.h>

// Keys are sent one by one, so each is accepted or dropped against the text so far: "-3 e" loses
// its sign, space and letter and leaves "3".
TEST(DigitEdit, KeepsDigitsAndOnePointAsTyped) {
    const struct {
        const char* typed;
        const char* kept;
    } cases[] = {
        {"1a2,5.0", "125.0"},
        {"1..2", "1.2"},  // a second point is refused where it is typed
        {"-3 e", "3"},
    };
    for (const auto& c : cases) {
        TDigitEdit edit;
        QTest::keyClicks(&edit, QString::fromLatin1(c.typed));
        EXPECT_EQ(edit.text(), QString::fromLatin1(c.kept)) << c.typed;
    }
    // Editing keys must still work: Backspace turns "12" into "1", and Ctrl+Return adds nothing.
    TDigitEdit edit;
    QTest::keyClicks(&edit, "12");
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QTest::keyClick(&edit, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(edit.text(), "1");
}

TEST(DigitEdit, ShowsTheSchemesEntryColoursWithAndWithoutTheFocus) {
    TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    // The preference names the section from which both entry colours are read.
    store.StoreIniValue("Preference", "color", "DigitScheme");
    store.StoreIniColorValue("DigitScheme", "coEntryActiveBground", 0x00FFFF);
    store.StoreIniColorValue("DigitScheme", "coEntryInactiveBground", 0x808080);
    QWidget host;
    auto* edit = new TDigitEdit(&host);
    auto* other = new TDigitEdit(&host);
    host.show();
    edit->setFocus();
    QApplication::processEvents();
    // Without real focus the active colour could not be checked, so the test is skipped.
    if (!edit->hasFocus())
        GTEST_SKIP() << "the platform gives no focus here";
    EXPECT_EQ(edit->Color(), rt::TColor(0x00FFFF));
    other->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(edit->Color(), rt::TColor(0x808080));
    // The store is a singleton, so the scheme name is cleared for later tests.
    store.StoreIniValue("Preference", "color", "");
}
