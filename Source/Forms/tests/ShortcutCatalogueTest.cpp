#include "Kx2ShortcutCatalogue.h"

#include "rtAction.h"

#include <gtest/gtest.h>

namespace {

TEST(ShortcutCatalogue, PresetTextsAndCategoryTitles) {
    const struct {
        int tag;
        const char* text;
    } texts[] = {
        {917, ""}, {701, ""}, {725, ""},  // no preset text at all
        {9, "Bid Prc+Focus on Qty"}, {6, "Bid Prc+Focus on Qty"},
        {1, "Buy Submit"}, {12, "Focus on Symbol"}, {116, "Open End Submit"},
        {212, "Focus on Symbol"}, {214, "Sell MO Submit"}, {529, "Cance All Sell"},
        {606, "Approve"}, {625, "Full Screen/Restore"}, {817, "Focus Order Entry Quantity"},
        {918, "Sell All Position"}, {924, "AO Sell"}, {1311, "Focus on Symbol"},
        {1510, "Quantity 10"}, {1613, "Focus on Symbol"}, {8010, "Load Open Qty"},
    };
    for (const auto& t : texts)
        EXPECT_EQ(GetPresetShortCutText(t.tag), t.text) << t.tag;

    const struct {
        int tag;
        const char* newStyle;
        const char* oldStyle;
    } titles[] = {
        {1, "Standard Order Entry", "Enter Order"},
        {902, "Power Orders", "Enter Global Order"},
        {1203, "Flash Trade(Futures)", "Quick Enter Futures"},
        {8005, "Click And Trade", "Click And Trade"},
        {701, "", ""},  // group 7 has no title
    };
    for (const auto& t : titles) {
        EXPECT_EQ(GetShortcutCategoryText(t.tag, true), t.newStyle) << t.tag;
        EXPECT_EQ(GetShortcutCategoryText(t.tag, false), t.oldStyle) << t.tag;
    }
}

TEST(ShortcutCatalogue, StyleNamesMapToTags) {
    EXPECT_EQ(GetPresetShortCutTagByName("KEYBUY"), 902);
    EXPECT_EQ(GetPresetShortCutTagByName("keyShowAcctOrder"), -1);
    EXPECT_EQ(GetPresetShortCutTagByName("nothing"), -1);
    // The classic view's own names reach a few more actions.
    EXPECT_EQ(GetPresetShortCutTagByName("KeyLockQty"), -1);
    EXPECT_EQ(GetClassicShortCutTagByName("KeyLockQty"), 921);
    EXPECT_EQ(GetClassicShortCutTagByName("keybuy"), 902);

    // The first name of a shortcut binds it; a name of no action binds nothing and leaves
    // its shortcut free for a later line.
    const QStringList style = {"keyBuy=F2",      "keySell=F2", "keyShowAcctOrder=F4",
                               "keyAO=F4",       "=F6",        "keySubmit=",
                               "KeyLockQty=F7"};
    EXPECT_EQ(StyleToKeyboardMapLines(style), (QStringList{"F2=902", "F4=901"}));
    EXPECT_EQ(StyleToKeyboardMapLines(style, GetClassicShortCutTagByName),
              (QStringList{"F2=902", "F4=901", "F7=921"}));
}

TEST(ShortcutCatalogue, SingleKeyRules) {
    rt::TAction action;
    const QString letters =
        "Single Key A ~ Z only can assign to Quantity Button Group In Single Key Style!";
    const QString pad = "Single Key + - * only can assign to Order Entry";
    const struct {
        const char* style;
        int tag;
        rt::TShortCut key;
        QString refusal;
    } cases[] = {
        {"Default", 1501, 65, letters},  // A outside the single-key style: never
        {"Default", 902, 65, letters},
        {"single_key_shortcut", 1501, 65, ""},
        {"Single_Key_ShortCut", 1510, 90, ""},
        {"Single_Key_ShortCut", 1511 - 100, 65, letters},  // 1411: not a quantity button
        {"Single_Key_ShortCut", 902, 65, letters},
        {"Single_Key_ShortCut", 902, 106, ""},  // "*" on an order entry
        {"Single_Key_ShortCut", 1203, 107, ""},
        {"Single_Key_ShortCut", 501, 109, pad},
        {"Default", 501, 109, ""},  // "-" is free outside the single-key style
        {"Default", 501, 65 | rt::scCtrl, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckSingleKeyRules(&action, c.tag, c.key, c.style), c.refusal)
            << c.style << " " << c.tag << " " << c.key;
    // No action counts as no group.
    EXPECT_EQ(CheckSingleKeyRules(nullptr, 902, 106, "Single_Key_ShortCut"), pad);
}

TEST(ShortcutCatalogue, CaptureFilterTakesOnlyRealShortcuts) {
    const struct {
        rt::TShortCut key;
        bool singleKeyStyle;
        bool taken;
    } cases[] = {
        {0x31, false, false},                 // "1"
        {0x31 | rt::scShift, false, false},   // "!"
        {0x31 | rt::scCtrl, false, true},     // Ctrl+1
        {186, false, false},                  // ";"
        {222, false, false},
        {111, false, false},                  // numeric pad "/"
        {106, false, false},                  // numeric pad "*"
        {106, true, true},
        {17 | rt::scCtrl, false, false},      // Ctrl alone
        {113, false, true},                   // F2
        {65, false, true},                    // the letter goes on to the single-key rules
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsCapturableShortCut(c.key, c.singleKeyStyle ? "Single_Key_ShortCut" : "x"),
                  c.taken)
            << c.key;
}

}  // namespace
