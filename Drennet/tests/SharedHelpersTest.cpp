/*
 * Checks the helpers that the windows share: the list of selection listeners, the column editor,
 * the message and input dialogs, the language switch and the formatting of attributes. Dialogs
 * never wait for a user, because message boxes take queued answers and the input box runs a hook
 * that fills the edit and returns the result. Several helpers read ini files from the current
 * directory, so tests write them to a temporary directory, switch to it and switch back. Hooks,
 * language settings and name maps are global and are put back at the end of a test.
 */
#include "ColumnDlg.h"
#include "FakePriceSource.h"
#include "KX2Dialogs.h"
#include "MainFormStandIn.h"
#include "PropertySetting.h"
#include "SelectAttr.h"
#include "multiPriceFormat.h"
#include "zubFormat.h"

#include "DialogAnswerer.h"
#include "TempDir.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

// Serves as an address that identifies a listener; the test registers it beside another function
// that does the counting and never calls it.
void listenerA(TAttrObject*, int, bool) {}

TEST(SelectAttr, RemovalMatchesProcedureAndOwner) {
    TSelectAttr sel;
    int calls = 0;
    int owner1 = 0, owner2 = 0;
    auto count = [&](TAttrObject*, int attr, bool) { calls += attr; };
    sel.AddOnSelect(reinterpret_cast<const void*>(&listenerA), count, &owner1);
    // Registering the same pair twice keeps two entries.
    sel.AddOnSelect(reinterpret_cast<const void*>(&listenerA), count, &owner1);
    // The procedure matches but the owner does not, so nothing is removed.
    sel.DeleteOnSelect(reinterpret_cast<const void*>(&listenerA), &owner2);
    EXPECT_EQ(sel.count(), 2);
    sel.DeleteOnSelect(reinterpret_cast<const void*>(&listenerA), &owner1);
    sel.DispatchSelect(nullptr, 5, false);
    // One removal takes out one entry: a single listener is left and adds 5. It would be 10 with
    // both entries and 0 if both had gone.
    EXPECT_EQ(calls, 5);
    EXPECT_EQ(sel.capacity(), 2);
    sel.AddOnSelect(nullptr, count, &owner2);
    sel.AddOnSelect(nullptr, count, &owner2);
    // One listener was left in a capacity of 2, so the second new one no longer fits and the
    // capacity goes up to 6.
    EXPECT_EQ(sel.capacity(), 6);
}

TEST(ColumnFr, ListsAttributesWithNamesAndEditsTheDefinition) {
    kx2test::TempDir dir;
    dir.write("zubAttr.ini", "[Map]\n3=Last\n");
    QString cwd = QDir::currentPath();
    QDir::setCurrent(dir.path());
    // The names are held in a map, so a changed directory has no effect until they are read again.
    // The same goes for the way back at the end.
    reloadAttrNameMap();
    TAttrObject item;
    item.key = "00005";
    item.processCommand("image|00005|3|10.5|4|abc|");
    TColumnFr fr;
    fr.setData(&item);
    ASSERT_EQ(fr.attrCombo->count(), 2);
    // Attribute 3 has a name in the ini file and is listed by it; attribute 4 has none and is
    // listed by its number.
    EXPECT_TRUE(fr.attrCombo->itemText(0).startsWith("Last - "));
    EXPECT_EQ(fr.attrCombo->itemText(1), "4 - abc");

    // The editor shares this definition and writes each change into it at once, so the checks read
    // it without any confirming step.
    auto def = std::make_shared<Tcolinfo>();
    def->attr = 3;
    def->alignment = rt::alRight;
    fr.setColinfo(def);
    EXPECT_EQ(fr.attrCombo->currentText(), fr.attrCombo->itemText(0));
    EXPECT_EQ(fr.alignCombo->currentText(), "Right");
    fr.attrCombo->setEditText("999");
    // A plain number is taken even if it is not in the list. Text that gives no number leaves the
    // last good attribute in place, and a list text such as "4 - abc" gives 4.
    EXPECT_EQ(def->attr, 999);
    fr.attrCombo->setEditText("nonsense");
    EXPECT_EQ(def->attr, 999);
    fr.attrCombo->setEditText("4 - abc");
    EXPECT_EQ(def->attr, 4);
    fr.alignCombo->setCurrentIndex(1);
    EXPECT_EQ(def->alignment, rt::alCenter);
    fr.labelEdit->setText("Mine");
    EXPECT_EQ(def->showLabel, "Mine");
    QDir::setCurrent(cwd);
    reloadAttrNameMap();
}

TEST(KX2Dialogs, PlacementAndTheShowMessageForm) {
    // Answers are handed out in the order given, one per dialog: OK to the message, Yes to the
    // question.
    kx2test::DialogAnswerer answers({rt::mrOk, rt::mrYes});
    EXPECT_EQ(KX2ShowMessage("hello"), rt::mrOk);
    EXPECT_EQ(KX2MessageDlgPos("q", rt::mtConfirmation, rt::mbYesNo, 0, 100, -1), rt::mrYes);
    ASSERT_EQ(answers.count(), 2);
    const rt::DialogRequest& shown = answers.requests()[0];
    EXPECT_EQ(shown.type, rt::mtCustom);
    EXPECT_EQ(shown.buttons, rt::TMsgDlgButtons(rt::mbOK));
    // A plain message passes -1 as its place, whereas the placed dialog passes on its coordinates
    // as given, including a single -1.
    EXPECT_EQ(shown.x, -1);
    const rt::DialogRequest& placed = answers.requests()[1];
    EXPECT_EQ(placed.x, 100);
    EXPECT_EQ(placed.y, -1);
    EXPECT_EQ(placed.parent, nullptr);
}

TEST(KX2Dialogs, CentredDialogsOpenOverTheMaximisedMainWindow) {
    TFormMain main;
    main.show();
    kx2test::DialogAnswerer answers({rt::mrOk, rt::mrOk, rt::mrOk});
    // Starts as the main window, so that finding null later proves that the hook ran and saw a
    // form without a parent.
    QWidget* promptParent = &main;
    auto previous = KX2SetInputQueryHook([&](QDialog& form, QLineEdit&) {
        promptParent = form.parentWidget();
        return int(rt::mrCancel);
    });
    QString value;
    KX2MessageDlg("not maximised", rt::mtInformation, rt::mbOK, 0);
    KX2InputQuery("c", "p", value);
    EXPECT_EQ(promptParent, nullptr);
    main.showMaximized();
    ASSERT_TRUE(main.isMaximized());
    KX2MessageDlg("maximised", rt::mtInformation, rt::mbOK, 0);
    KX2MessageDlgPos("placed", rt::mtInformation, rt::mbOK, 0, 10, 20);
    KX2InputQuery("c", "p", value);
    EXPECT_EQ(promptParent, &main);
    KX2SetInputQueryHook(previous);
    // Five dialogs were opened but three are recorded, since the input queries go to the hook and
    // use up no answer.
    ASSERT_EQ(answers.count(), 3);
    EXPECT_EQ(answers.requests()[0].parent, nullptr);
    EXPECT_EQ(answers.requests()[1].parent, &main);
    EXPECT_EQ(answers.requests()[2].parent, nullptr);  // placed dialogs are not centred
    EXPECT_EQ(answers.requests()[2].x, 10);
}

TEST(KX2Dialogs, InputQueryKeepsValueUnlessConfirmed) {
    QString value = "before";
    auto previous = KX2SetInputQueryHook([](QDialog&, QLineEdit& edit) {
        edit.setText("typed");
        return int(rt::mrCancel);
    });
    EXPECT_FALSE(KX2InputQuery("Caption", "Prompt", value));
    EXPECT_EQ(value, "before");
    // The return value is not kept here, because it would be this test's own first hook; previous
    // still holds the one to restore.
    KX2SetInputQueryHook([](QDialog&, QLineEdit& edit) {
        EXPECT_EQ(edit.maxLength(), 255);
        edit.setText("typed");
        return int(rt::mrOk);
    });
    // The typed text reaches the caller's variable with OK alone. After Cancel above, the same
    // text was dropped and "before" stayed.
    EXPECT_TRUE(KX2InputQuery("Caption", "Prompt", value));
    EXPECT_EQ(value, "typed");
    KX2SetInputQueryHook(previous);
}

TEST(PropertySetting, FallsBackToTwoLetterModuleAndKeepsNumberWithoutModule) {
    kx2test::TempDir dir;
    dir.write("libDrennet.ZH", "[DrennetStrings]\nzubLabelBid=Bid ZH\n");
    setDrennetPackageFileName(dir.filePath("libDrennet.so"));
    int rebuilt = 0;
    TPropertySetting::OnLanguageChanged = [&] { ++rebuilt; };
    TPropertySetting setting;
    // The package name with the ending ZH is the one language file in the directory, so the string
    // can come from nowhere else.
    setting.ChangeLanguage(2);
    EXPECT_EQ(CurrentLangID, 2);
    ASSERT_NE(DrennetResourceModule(), nullptr);
    EXPECT_EQ(getResourceStr("x", 1), "Bid ZH");
    setting.ChangeLanguage(4);
    // The number changes even though no file is found for it, and the callback runs for both
    // changes, which makes two.
    EXPECT_EQ(CurrentLangID, 4);
    EXPECT_EQ(getResourceStr("x", 1), "Bid ZH");  // nothing loaded, module kept
    EXPECT_EQ(rebuilt, 2);
    TPropertySetting::OnLanguageChanged = nullptr;
    resetDrennetResourceModule();
    setDrennetPackageFileName(QString());
    CurrentLangID = 0;
    // Without a module, id 1 has a built-in text that wins over the "x" passed in, while id 6 has
    // none and gives back the caller's text.
    EXPECT_EQ(getResourceStr("x", 1), "Bid");
    EXPECT_EQ(getResourceStr("given", 6), "given");
}

TEST(KX2Dialogs, InputQueryIsLaidOutInDialogUnitsOfItsFont) {
    QString value = "x";
    bool checked = false;
    auto previous = KX2SetInputQueryHook([&](QDialog& form, QLineEdit& edit) {
        QFontMetrics m(form.font());
        QString letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
        // Dialog units follow the font: a horizontal unit is a quarter of the average width of the
        // 52 letters, a vertical one an eighth of the text height.
        int avg = m.horizontalAdvance(letters) / 52, height = m.height();
        // The added 2 and 4 round to the nearest pixel. With an average width of 7, 50 units are
        // (350 + 2) / 4 = 88; with a height of 15, 14 units are (210 + 4) / 8 = 26.
        auto hu = [&](int n) { return (n * avg + 2) / 4; };
        auto vu = [&](int n) { return (n * height + 4) / 8; };
        auto* label = form.findChild<QLabel*>("Prompt");
        auto* ok = form.findChild<QPushButton*>("OKButton");
        auto* cancel = form.findChild<QPushButton*>("CancelButton");
        EXPECT_TRUE(label && ok && cancel);
        // Leaves by hand, because the fatal assertions of the test library cannot be used in a
        // function that returns a value.
        if (!label || !ok || !cancel)
            return int(rt::mrCancel);
        EXPECT_EQ(form.windowTitle(), "Caption");
        EXPECT_EQ(label->text(), "Prompt");
        EXPECT_EQ(label->pos(), QPoint(hu(8), vu(8)));
        EXPECT_TRUE(label->wordWrap());
        // A Qt rectangle's bottom is its last pixel row, hence the + 1. The gaps of 5, 15 and 13
        // are plain pixels and do not grow with the font.
        EXPECT_EQ(edit.geometry().topLeft(), QPoint(hu(8), label->geometry().bottom() + 1 + 5));
        EXPECT_EQ(edit.width(), hu(164));
        EXPECT_EQ(edit.selectedText(), "x");
        for (QPushButton* b : {ok, cancel}) {
            EXPECT_EQ(b->size(), QSize(hu(50), vu(14)));
            EXPECT_EQ(b->y(), edit.geometry().bottom() + 1 + 15);
        }
        // The buttons are centred as a pair: OK starts at 38 and Cancel ends at 92 + 50 = 142,
        // which leaves 38 of the 180 units on the right.
        EXPECT_EQ(ok->x(), hu(38));
        EXPECT_EQ(cancel->x(), hu(92));
        EXPECT_TRUE(ok->isDefault());
        EXPECT_EQ(form.width(), hu(180));
        EXPECT_EQ(form.height(), cancel->geometry().bottom() + 1 + 13);
        checked = true;
        return int(rt::mrCancel);
    });
    KX2InputQuery("Caption", "Prompt", value);
    // The expectations sit inside the hook, so without this flag the test would pass even if the
    // hook never ran.
    EXPECT_TRUE(checked);
    KX2SetInputQueryHook(previous);
}

struct AttrCase {
    const char* line;
    int attr;
    int P;
    bool implied;
    const char* expected;
};

TEST(AttrMap, FormatsByAttributeGroup) {
    FakePriceSource source;
    // The change (48) is 10.2 - 10.0 = +0.2 and the percentage (130) is 0.2 / 10.0 = 2%, or empty
    // without the earlier price. Codes with a known meaning become words, other numbers such as 12
    // pass through as they are, and "x" gives nothing. A ratio of 0.123 (173) is shown times 100,
    // as 12.3, and a missing one as "-".
    const AttrCase cases[] = {
        {"image|X|3|10.2|31|10.0|", 48, -1, false, "+0.2"},
        {"image|X|3|9.8|31|10.0|", 48, -1, false, "-0.2"},
        // The same change at two precisions.
        {"image|X|3|10.2345|31|10.0|", 48, -1, false, "+0.23"},
        {"image|X|3|10.2345|31|10.0|", 48, 3, false, "+0.235"},
        {"image|X|3|10.2|31|10.0|", 130, -1, false, "+2%"},
        {"image|X|3|10.2|", 130, -1, false, ""},
        {"image|X|143|4|", 143, -1, false, "preopen"},
        {"image|X|143|12|", 143, -1, false, "12"},
        {"image|X|143|-1|", 143, -1, false, "not connected"},
        {"image|X|143|x|", 143, -1, false, ""},
        {"image|X|28|7|", 28, -1, false, "PUT"},
        {"image|X|28|Z|", 28, -1, false, "Z"},
        {"image|X|173|0.123|", 173, -1, false, "12.3"},
        {"image|X|1|1|", 173, -1, false, "-"},
        {"image|X|144|0|", 144, -1, false, "Y"},
        {"image|X|170|2|", 170, -1, false, "American"},
        {"image|X|0||", 0, -1, false, "X"},
    };
    for (const AttrCase& c : cases) {
        // A new item per case, so that no attribute of an earlier line can affect the next.
        TAttrObject item;
        item.key = "X";
        item.processCommand(c.line);
        EXPECT_EQ(multiPriceFormat::attrMap(&item, c.attr, c.P, -1, false, 0, c.implied),
                  QString::fromLatin1(c.expected))
            << c.line << " attr " << c.attr;
    }
    TAttrObject item;
    item.key = "X";
    // Without its own denominator a price is never written as a fraction.
    item.processCommand("image|X|1|10.5|27|12.25|");
    EXPECT_EQ(multiPriceFormat::attrMap(&item, 1, -1, -1, false, 32, false),
              multiPriceFormat::attrMap(&item, 1, -1, -1, false, 0, false));
    EXPECT_EQ(multiPriceFormat::attrMap(&item, 2050, 3, 3, false, 32, false),
              multiPriceFormat::attrMap(&item, 27, -1, -1, false, 0, false));
    // Attribute 175 holds the implied price. When it is asked for, it takes the place of the 10.4
    // and carries a star; otherwise the plain price is shown without one.
    item.processCommand("image|X|1|10.4|175|10.5|");
    QString implied = multiPriceFormat::attrMap(&item, 1, -1, -1, false, 0, true);
    EXPECT_TRUE(implied.endsWith('*'));
    EXPECT_TRUE(implied.contains("10.5"));
    EXPECT_FALSE(multiPriceFormat::attrMap(&item, 1, -1, -1, false, 0, false).endsWith('*'));
}

// The texts kept by value stay right however many values pass: one-off values (a growing
// volume) push the older ones out, and a value asked all along keeps its text.
TEST(AttrMap, KeptNumberTextsOutlastManyOneOffValues) {
    for (int i = 0; i < 20000; ++i) {
        const QString volume = QString::number(1000000 + i);
        ASSERT_EQ(cachedFormatfloat(volume, 0, true, false, false),
                  myFormatfloat(volume, 0, true, false, false))
            << i;
        if (i % 97 == 0) {
            ASSERT_EQ(cachedFormatfloat("19.98", 2, true, false, false), "19.98") << i;
            // The precision has to be part of what a kept text is found by: the same value with
            // three decimals has a blank in the third place.
            ASSERT_EQ(cachedFormatfloat("19.98", 3, true, false, false), "19.98 ") << i;
        }
    }
}

TEST(AttrMap, TickerLinesNameTheirSourceFromTheProfile) {
    kx2test::TempDir dir;
    dir.write("zubProfile.ini", "[TickerMap]\nT1=AUT\n");
    QString cwd = QDir::currentPath();
    TAttrObject item;
    item.key = "00005";
    item.processCommand("image|00005|110|09:30:01,1000,61.50,X,T1|");
    // The source name fills up to a fixed width, so "T1" has two blanks before it and "AUT" one.
    // The fourth field, X, is not shown.
    EXPECT_EQ(multiPriceFormat::attrMap(&item, 110, -1, -1, false, 0, false),
              "09:30:01 1000  61.50  T1");
    QDir::setCurrent(dir.path());
    // The profile applies as soon as the directory changes, with no reload call.
    EXPECT_EQ(multiPriceFormat::attrMap(&item, 110, -1, -1, false, 0, false),
              "09:30:01 1000  61.50 AUT");
    item.processCommand("image|00005|110|09:30:01 1000|");
    // A line already parted by blanks instead of commas passes through unchanged.
    EXPECT_EQ(multiPriceFormat::attrMap(&item, 110, -1, -1, false, 0, false), "09:30:01 1000");
    QDir::setCurrent(cwd);
}

}  // namespace
