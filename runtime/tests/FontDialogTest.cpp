#include "rtFontDialog.h"

#include <gtest/gtest.h>

TEST(FontDialog, TheHookChoosesAndAnUnattendedRunChoosesNothing) {
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(9);
    // Offscreen, nobody could answer a window: nothing is chosen and the font stays.
    EXPECT_FALSE(rt::KX2FontDialog(font));
    EXPECT_EQ(font.pointSize(), 9);
    rt::setFontDialogHook([](QFont& f) {
        f.setPointSize(14);
        return true;
    });
    EXPECT_TRUE(rt::KX2FontDialog(font));
    EXPECT_EQ(font.pointSize(), 14);
    rt::setFontDialogHook([](QFont&) { return false; });
    font.setPointSize(9);
    EXPECT_FALSE(rt::KX2FontDialog(font));
    EXPECT_EQ(font.pointSize(), 9);
    rt::setFontDialogHook(nullptr);
}
