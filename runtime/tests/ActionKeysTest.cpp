#include "rtAction.h"

#include <gtest/gtest.h>

namespace {

// A key press reads back as the shortcut that makes the same key sequence: the customisation
// views capture keys this way and the actions are bound the other way round.
TEST(ActionKeys, KeyPressesAreTheShortcutsOfTheirSequences) {
    const struct {
        int key;
        Qt::KeyboardModifiers mods;
        rt::TShortCut shortCut;
    } cases[] = {
        {Qt::Key_F2, Qt::NoModifier, 0x71},
        {Qt::Key_F11, Qt::ControlModifier, rt::TShortCut(0x7A | rt::scCtrl)},
        {Qt::Key_A, Qt::ShiftModifier | Qt::AltModifier, rt::TShortCut('A' | rt::scShift | rt::scAlt)},
        {Qt::Key_7, Qt::KeypadModifier, 0x67},  // the pad's digits are keys of their own
        {Qt::Key_7, Qt::NoModifier, '7'},
        {Qt::Key_Asterisk, Qt::KeypadModifier, 106},
        {Qt::Key_Minus, Qt::KeypadModifier, 109},
        {Qt::Key_Delete, Qt::ControlModifier, rt::TShortCut(0x2E | rt::scCtrl)},
        {Qt::Key_Return, Qt::NoModifier, 0x0D},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rt::KeyEventToShortCut(c.key, c.mods), c.shortCut) << c.key;
        EXPECT_EQ(rt::ShortCutToKeySequence(c.shortCut), QKeySequence(c.key | int(c.mods))) << c.key;
    }
    // Punctuation has its key codes (the capture filter swallows them); a key without one is 0.
    EXPECT_EQ(rt::KeyEventToShortCut(Qt::Key_Semicolon, Qt::NoModifier), 186);
    EXPECT_EQ(rt::KeyEventToShortCut(Qt::Key_Apostrophe, Qt::ShiftModifier), 222 | rt::scShift);
    EXPECT_EQ(rt::KeyEventToShortCut(Qt::Key_Minus, Qt::NoModifier), 189);
    EXPECT_EQ(rt::KeyEventToShortCut(Qt::Key_VolumeUp, Qt::NoModifier), 0);
}

}  // namespace
