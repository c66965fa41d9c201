// Every entry field refuses, whole and in view, what it cannot take: the text stays what it
// was and the refusal says why beside the field.
#include "DigitEdit.h"
#include "EntryRefusal.h"
#include "PriceEntryEdit.h"
#include "QuantityEdit.h"
#include "UserConfigMgr.h"

#include "DialogAnswerer.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace {

void paste(QLineEdit* edit, const QString& text) {
    QApplication::clipboard()->setText(text);
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
}

void replaceBy(QLineEdit* edit, const QString& keys, bool pasted) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    if (pasted)
        paste(edit, keys);
    else
        QTest::keyClicks(edit, keys);
}

// Keys of characters past Latin-1, each with its text, as an input method sends them (the
// test library's key clicks carry Latin-1 only).
void typeWide(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &release);
    }
}

struct Case {
    const char* entered;
    bool pasted;
    const char* shown;  // what the quantity field holds afterwards
    bool refused;       // a refusal shows beside the field
};

}  // namespace

TEST(EntryRefusal, AQuantityFieldShowsOnlyWhatItTookAndSaysWhatItRefused) {
    const Case cases[] = {
        {"1.5", false, "15", true},      {"1.5", true, "", true},
        {"-5", false, "5", true},        {"-5", true, "", true},
        {"1e9", false, "19", true},      {"1e9", true, "", true},
        {"12 000", true, "", true},      {"12,000", true, "12,000", false},
        {" 300 ", true, " 300 ", false}, {"0", false, "0", false},
        {"999999999999", false, "999999999999", false},
    };
    TQuantityEdit edit;
    edit.show();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.entered) + (c.pasted ? " pasted" : " typed"));
        replaceBy(&edit, QString::fromLatin1(c.entered), c.pasted);
        EXPECT_EQ(edit.text(), QString::fromLatin1(c.shown));
        EXPECT_EQ(!EntryRefusal::LastRefusal(&edit).isEmpty(), c.refused)
            << EntryRefusal::LastRefusal(&edit).toStdString();
        EntryRefusal::Clear(&edit);
    }
    // The message names what was refused.
    replaceBy(&edit, QStringLiteral("12 000"), true);
    EXPECT_TRUE(EntryRefusal::LastRefusal(&edit).contains(QLatin1String("\"12 000\"")));
    replaceBy(&edit, QStringLiteral("-"), false);
    EXPECT_TRUE(EntryRefusal::LastRefusal(&edit).contains(QLatin1String("\"-\"")));
}

// A refused key leaves the keys typed after it in the field ("1.5" shows "15"), so the field
// is held: no ticket sends from it until the trader clears it or types it again whole.
TEST(EntryRefusal, ARefusedKeyHoldsTheFieldUntilClearedOrTypedAgainWhole) {
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrOk); });
    QWidget ticket;
    auto* edit = new TQuantityEdit(&ticket);
    auto* price = new TPriceEntryEdit(&ticket);
    auto* other = new QLineEdit(&ticket);
    ticket.show();
    const auto held = [&] { return EntryRefusal::HeldBecause(edit); };
    replaceBy(edit, QStringLiteral("1.5"), false);
    EXPECT_EQ(edit->text(), QStringLiteral("15"));
    EXPECT_EQ(held(), QStringLiteral("Quantity: '.' cannot be typed; type the quantity again"));
    // Leaving the field and coming back keeps the hold; so does typing on after the text.
    other->setFocus();
    edit->setFocus();
    edit->end(false);
    QTest::keyClick(edit, Qt::Key_0);
    EXPECT_EQ(edit->text(), QStringLiteral("150"));
    EXPECT_FALSE(held().isEmpty());
    // The ticket says why and sends nothing.
    EXPECT_TRUE(EntryRefusal::StopIfHeld(&ticket));
    EXPECT_EQ(dialogs.lastText(), held());
    // Typed again whole, over the whole text: clean.
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("15"));
    EXPECT_TRUE(held().isEmpty());
    EXPECT_FALSE(EntryRefusal::StopIfHeld(&ticket));
    // "-" on a selected "400" does not leave a clean "5": the caret leaves the selection.
    edit->setText(QStringLiteral("400"));
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("-5"));
    EXPECT_EQ(edit->text(), QStringLiteral("4005"));
    EXPECT_EQ(held(), QStringLiteral("Quantity: '-' cannot be typed; type the quantity again"));
    // Cleared by the trader (emptied): clean.
    edit->end(false);
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_TRUE(held().isEmpty());
    // A paste that is no whole number is refused whole, and holds the field too.
    edit->setText(QStringLiteral("400"));
    edit->setFocus();
    edit->selectAll();
    paste(edit, QStringLiteral("1.5"));
    EXPECT_EQ(edit->text(), QStringLiteral("400"));
    EXPECT_EQ(held(), QStringLiteral("Quantity: '1.5' cannot be pasted; type the quantity again"));
    // What the field sets as the trader leaves it (its "0" for nothing) is no new figure.
    other->setFocus();
    EXPECT_FALSE(held().isEmpty());
    // A figure the program puts in its place while the trader is elsewhere (a price clicked,
    // a ticket cleared): clean.
    QCoreApplication::processEvents();
    edit->setText(QStringLiteral("800"));
    EXPECT_TRUE(held().isEmpty());
    // A grouping comma the field does not take leaves the figure meant: refused in view, the
    // field is not held.
    replaceBy(edit, QStringLiteral("1,000"), false);
    EXPECT_EQ(edit->text(), QStringLiteral("1000"));
    EXPECT_FALSE(EntryRefusal::LastRefusal(edit).isEmpty());
    EXPECT_TRUE(held().isEmpty());
    // Every field of the ticket holds it: a letter in the price.
    replaceBy(price, QStringLiteral("6x"), false);
    EXPECT_EQ(EntryRefusal::HeldIn(&ticket),
              QStringLiteral("Price: 'x' cannot be typed; type the price again"));
    // A field the ticket hides takes no part in its order.
    price->hide();
    EXPECT_TRUE(EntryRefusal::HeldIn(&ticket).isEmpty());
}

// A hold stops only the ticket the field is in, and goes with its field; of two held fields
// the first in the ticket speaks.
TEST(EntryRefusal, AHoldStopsOnlyItsOwnTicketAndGoesWithItsField) {
    QWidget first, second;
    auto* held = new TQuantityEdit(&first);
    auto* inner = new QWidget(&second);
    auto* price = new TPriceEntryEdit(inner);
    auto* qty = new TQuantityEdit(inner);
    first.show();
    second.show();
    replaceBy(held, QStringLiteral("1.5"), false);
    ASSERT_FALSE(EntryRefusal::HeldBecause(held).isEmpty());
    EXPECT_EQ(EntryRefusal::HeldIn(&first), EntryRefusal::HeldBecause(held));
    EXPECT_TRUE(EntryRefusal::HeldIn(&second).isEmpty());
    replaceBy(qty, QStringLiteral("-5"), false);
    replaceBy(price, QStringLiteral("6x"), false);
    EXPECT_EQ(EntryRefusal::HeldIn(&second),
              QStringLiteral("Price: 'x' cannot be typed; type the price again"));
    EXPECT_EQ(EntryRefusal::HeldIn(inner), EntryRefusal::HeldIn(&second));
    price->hide();
    EXPECT_EQ(EntryRefusal::HeldIn(&second),
              QStringLiteral("Quantity: '-' cannot be typed; type the quantity again"));
    delete held;
    EXPECT_TRUE(EntryRefusal::HeldIn(&first).isEmpty());
}

// A Chinese input method's full-width digits are the same figures: typed or pasted, the
// field takes and shows them as the plain ones, and is not held.
TEST(EntryRefusal, FullWidthDigitsAreTakenAsThePlainOnes) {
    TQuantityEdit edit;
    edit.show();
    for (bool pasted : {false, true}) {
        SCOPED_TRACE(pasted ? "pasted" : "typed");
        const QString wide = QStringLiteral("\uFF11\uFF10\uFF10");
        if (pasted)
            replaceBy(&edit, wide, true);
        else
            typeWide(&edit, wide);
        EXPECT_EQ(edit.text(), QStringLiteral("100"));
        EXPECT_TRUE(EntryRefusal::HeldBecause(&edit).isEmpty())
            << EntryRefusal::HeldBecause(&edit).toStdString();
    }
    TPriceEntryEdit price;
    price.show();
    typeWide(&price, QStringLiteral("\uFF16\uFF10\uFF0E\uFF15"));
    EXPECT_EQ(price.text(), QStringLiteral("60.5"));
    EXPECT_TRUE(EntryRefusal::HeldBecause(&price).isEmpty());
}

// What an order is given from a quantity's text: its digits, grouping and blanks aside, or
// -1 for a text that is no 32-bit quantity.
TEST(EntryRefusal, AQuantityTextReadsAsItsDigitsOrAsNone) {
    const struct {
        const char* text;
        bool digitsPastPoint;
        int value;
    } cases[] = {
        {"", false, 0},           {"0", false, 0},           {"2", false, 2},
        {"12,000", false, 12000}, {" 300 ", false, 300},     {"2147483647", false, 2147483647},
        {"2147483648", false, -1}, {"999999999999", false, -1},
        {"99999999999999999999999999", false, -1},           {"000000000000000000007", false, 7},
        {"1.5", false, 1},        {"1.5.2", false, -1},      {"1.5", true, 15},
        {"1.5.2", true, 152},     {"-5", false, -1},         {"1e9", false, -1},
        {"2147483648x", false, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TQuantityRules rules;
        rules.DigitsPastPoint = c.digitsPastPoint;
        rules.text = [&] { return QString::fromLatin1(c.text); };
        EXPECT_EQ(rules.GetValue(), c.value);
    }
    TQuantityRules wide;
    wide.text = [] { return QStringLiteral("\uFF11"); };
    EXPECT_EQ(wide.GetValue(), -1) << "the edit makes wide digits plain before they are read";
}

TEST(EntryRefusal, TheCompositeQuantityKeepsAnUnreadableTextAsTyped) {
    TQuantityEditM edit;
    edit.show();
    QLineEdit* inner = edit.Edit();
    replaceBy(inner, QStringLiteral("999999999999"), false);
    inner->clearFocus();
    edit.setFocus();
    QWidget other;
    other.show();
    other.setFocus();
    inner->clearFocus();
    EXPECT_EQ(inner->text(), QStringLiteral("999999999999")) << "never \"-1\"";
    EXPECT_EQ(edit.Value(), -1);
    replaceBy(inner, QStringLiteral("1.5"), true);
    EXPECT_TRUE(inner->text().isEmpty());
    EXPECT_FALSE(EntryRefusal::LastRefusal(inner).isEmpty());
}

TEST(EntryRefusal, APriceTakesDecimalsSpreadsAndBondFormsButNoLetters) {
    TPriceEntryEdit edit;
    edit.show();
    for (const char* good : {"61.5", "-2.5", "99 1/2", "1,000.25"}) {
        replaceBy(&edit, QString::fromLatin1(good), true);
        EXPECT_EQ(edit.text(), QString::fromLatin1(good));
    }
    replaceBy(&edit, QStringLiteral("61.5"), true);
    paste(&edit, QStringLiteral("e3"));
    EXPECT_EQ(edit.text(), QStringLiteral("61.5")) << "the field keeps what it had";
    EXPECT_FALSE(EntryRefusal::LastRefusal(&edit).isEmpty());
    replaceBy(&edit, QStringLiteral("6x"), false);
    EXPECT_EQ(edit.text(), QStringLiteral("6"));
    EXPECT_TRUE(EntryRefusal::LastRefusal(&edit).contains(QLatin1String("\"x\"")));
}

TEST(EntryRefusal, TextRules) {
    EXPECT_TRUE(EntryRefusal::IsQuantityText(QStringLiteral("1,000"), 0));
    EXPECT_FALSE(EntryRefusal::IsQuantityText(QStringLiteral("1.5"), 0));
    EXPECT_TRUE(EntryRefusal::IsQuantityText(QStringLiteral("1.5"), 2));
    EXPECT_FALSE(EntryRefusal::IsQuantityText(QStringLiteral("1.555"), 2));
    EXPECT_FALSE(EntryRefusal::IsQuantityText(QStringLiteral("12 000"), 0));
    EXPECT_FALSE(EntryRefusal::IsQuantityText(QStringLiteral("1e9"), 0));
    EXPECT_FALSE(EntryRefusal::IsQuantityText(QStringLiteral("-5"), 0));
    EXPECT_FALSE(EntryRefusal::IsPriceText(QStringLiteral("1.2.3")));
    EXPECT_FALSE(EntryRefusal::IsPriceText(QStringLiteral("5-")));
    EXPECT_FALSE(EntryRefusal::IsSymbolText(QStringLiteral("00005|4|9")));
    EXPECT_TRUE(EntryRefusal::IsSymbolText(QStringLiteral("HSIZ4")));
}

// Before it is first entered the composite quantity shows the scheme's entry ground, as after
// it is left: a fixed white under a dark scheme's light data colour could not be read.
TEST(EntryRefusal, TheCompositeQuantityStartsOnTheSchemesEntryGround) {
    TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    store.StoreIniValue("Preference", "color", "QtyScheme");
    store.StoreIniColorValue("QtyScheme", "coEntryInactiveBground", 0x303030);
    TQuantityEditM edit;
    EXPECT_EQ(edit.Edit()->Color(), rt::TColor(0x303030));
    store.StoreIniValue("Preference", "color", "");
}
