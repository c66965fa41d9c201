/*
 * Drives the symbol field and its base combo edit without a user: text is set or typed by
 * simulated keys, and leaving the field is simulated by a focus event. The tests follow a symbol
 * from entry through padding and suffix to the announced value, then check the suffix list, key
 * handling and geometry.
 */
#include "SymbolEntryEdit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QSignalSpy>
#include <QTest>

namespace {

// Sends the event straight to the widget, so the handler runs at once and the test needs neither a
// visible window nor real keyboard focus.
void leave(QWidget* w) {
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(w, &out);
}

TEST(SymbolEntryEdit, PadsNumericCodesUnlessSuffixModeOffHongKong) {
    struct Case {
        const char* exchange;
        bool suffixMode;
        const char* suffix;
        const char* entered;
        // Padding only lengthens: "5" becomes "00005", while the six digits of "123456" stay
        // whole. In suffix mode on SZSE, the suffix HK brings padding back and SZ does not.
        const char* valid;
    } cases[] = {
        {"SEHK", false, "", "5", "00005"},
        {"SEHK", false, "", "123456", "123456"},
        {"SEHK", false, "", "HSBC", "HSBC"},
        {"SEHK", true, "", "5", "00005"},
        {"SZSE", true, "HK", "5", "00005"},
        {"SZSE", true, "SZ", "5", "5"},
        {"SZSE", false, "SZ", "5", "00005"},
    };
    for (const Case& c : cases) {
        TSymbolEntryEdit edit;
        edit.setExchagne(QLatin1String(c.exchange));
        edit.setSuffixMode(c.suffixMode);
        // Even an empty suffix would be stored and listed as a blank, so cases without one leave
        // the field untouched.
        if (*c.suffix)
            edit.setExchagneSuffix(QLatin1String(c.suffix));
        EXPECT_EQ(edit.IsValidSymbol(QLatin1String(c.entered)), QLatin1String(c.valid))
            << c.exchange << " " << c.suffix << " " << c.entered;
    }
}

TEST(SymbolEntryEdit, LeavingTheFieldShowsTheValidSymbolAndAnnouncesIt) {
    TSymbolEntryEdit edit;
    edit.setExchagne(QStringLiteral("SEHK"));
    QStringList announced;
    edit.OnSymbolEnter = [&](QObject* sender, const QString& symbol) {
        EXPECT_EQ(sender, &edit);
        announced << symbol;
    };
    QTest::keyClicks(&edit, "5");
    leave(&edit);
    EXPECT_EQ(edit.text(), QStringLiteral("00005"));
    // Comparing the whole list shows that leaving announces the symbol exactly once, and in its
    // padded form.
    EXPECT_EQ(announced, QStringList{"00005"});

    // A suffix joins the text, which then is no number.
    edit.setSuffixMode(true);
    edit.setExchagne(QStringLiteral("SSE"));
    edit.setExchagneSuffix(QStringLiteral("SS"));
    edit.setText(QStringLiteral("600000"));
    leave(&edit);
    EXPECT_EQ(edit.text(), QStringLiteral("600000.SS"));
    EXPECT_EQ(announced.last(), QStringLiteral("600000.SS"));
}

TEST(SymbolEntryEdit, SuffixesLiveInTheList) {
    TSymbolEntryEdit edit;
    EXPECT_FALSE(edit.comboVisible());
    EXPECT_EQ(edit.comboWidth(), 0);

    edit.setExchagneSuffix(QString());
    // The empty suffix is listed as a single blank, which getExchangeSuffix trims away again, so
    // no "." is joined to the text below.
    ASSERT_EQ(edit.combo()->count(), 1);
    EXPECT_EQ(edit.combo()->currentText(), QStringLiteral(" "));
    EXPECT_EQ(edit.getExchangeSuffix(), QString());
    edit.setText(QStringLiteral("700"));
    EXPECT_EQ(edit.getSymbolText(), QStringLiteral("700"));

    edit.setExchagneSuffix(QStringLiteral("HK"));
    edit.setExchagneSuffix(QStringLiteral("SS"));
    edit.setExchagneSuffix(QStringLiteral("HK"));
    // The three entries are the blank, HK and SS; the second HK only selects the existing entry.
    EXPECT_EQ(edit.combo()->count(), 3) << "a suffix already listed is not added again";
    EXPECT_EQ(edit.combo()->currentText(), QStringLiteral("HK"));
    EXPECT_EQ(edit.getSymbolText(), QStringLiteral("700.HK"));

    // The suffix is found regardless of case: "ss" selects the listed "SS" and adds no entry.
    edit.settext(QStringLiteral("600000.ss"));
    EXPECT_EQ(edit.text(), QStringLiteral("600000"));
    EXPECT_EQ(edit.combo()->currentText(), QStringLiteral("SS"));
    edit.settext(QStringLiteral("600000"));
    EXPECT_EQ(edit.text(), QString()) << "no suffix part: nothing shown";

    edit.setSuffixMode(true);
    // Unlike settext, this keeps the whole text in the field while still selecting the suffix.
    edit.setSymbol(QStringLiteral("5.hk"));
    EXPECT_EQ(edit.combo()->currentText(), QStringLiteral("HK"));
    EXPECT_EQ(edit.text(), QStringLiteral("5.hk"));
    // The text already has a ".", so the selected suffix is not appended a second time.
    EXPECT_EQ(edit.getSymbolText(), QStringLiteral("5.hk"));
    edit.ClearView();
    EXPECT_TRUE(edit.text().isEmpty());
}

TEST(ComboEdit, EnterInsertsNothingAndTypedLettersShowInUpperCase) {
    TComboEdit combo;
    TSymbolEntryEdit symbol;
    for (QLineEdit* edit : {static_cast<QLineEdit*>(&combo), static_cast<QLineEdit*>(&symbol)}) {
        QSignalSpy returned(edit, &QLineEdit::returnPressed);
        QTest::keyClicks(edit, "hs");
        QTest::keyClick(edit, Qt::Key_Return);
        QTest::keyClick(edit, Qt::Key_Enter);
        QTest::keyClicks(edit, "i");
        // Both Return and Enter must be swallowed before QLineEdit sees them, or returnPressed
        // would be emitted.
        EXPECT_EQ(returned.count(), 0);
        EXPECT_EQ(edit->text(), edit == &symbol ? QStringLiteral("HSI") : QStringLiteral("hsi"));
    }
}

TEST(ComboEdit, IsNeverLowerThanItsMinimumAndKeepsTheListAtTheRight) {
    TComboEdit edit;
    edit.setComboWidth(40);
    edit.show();
    const QFontMetrics system(QApplication::font());
    const QFontMetrics own(edit.font());
    // Built from the fonts in use rather than a fixed number, so the check holds on machines with
    // other default fonts.
    const int minimum = 4 + std::min(system.height(), own.height()) / 4 + own.height() + 2;
    EXPECT_EQ(edit.GetMinHeight(), minimum);

    edit.resize(200, 3);
    EXPECT_EQ(edit.height(), minimum);
    edit.resize(200, minimum + 10);
    // With a width of 40 in a field of 200 the list starts at 158 and is 41 wide, one more than
    // the width asked for.
    EXPECT_EQ(edit.combo()->geometry(), QRect(200 - 40 - 2, -2, 41, minimum + 10 - 3));
    EXPECT_EQ(edit.textMargins().right(), 42) << "the text stops short of the list";

    bool clicked = false;
    edit.OnButtonClick = [&](QObject*) { clicked = true; };
    edit.combo()->addItem(QStringLiteral("HK"));
    // Emitting the signal stands in for a choice made by the user; selecting an entry from code
    // does not emit activated.
    emit edit.combo()->activated(0);
    EXPECT_TRUE(clicked);
}

}  // namespace
