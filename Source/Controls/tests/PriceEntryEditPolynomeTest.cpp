// The strategy price box: plain prices formatted and stepped, formulas kept as written.
#include "PriceEntryEditPolynome.h"

#include "SpreadTable.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QTest>
#include <QWheelEvent>

#include "Kx2EventMgr.h"
#include "UserConfigMgr.h"

// Every row gets a fresh box, so no text or formula state carries over from the row before. The
// last row separates text from value: "-5" stays on show as written and is no formula, yet Value()
// gives 0.
TEST(PriceEntryEditPolynome, ShowsNumbersFormattedAndFormulasAsWritten) {
    struct Case {
        const char* written;
        const char* shown;
        bool formula;
        double value;
    } cases[] = {
        {"12.50", "12.5", false, 12.5},
        {"1234.5", "1,234.5", false, 1234.5},
        {"1,234", "1,234", false, 1234},
        {"a+5", "a+5", true, 0},
        {"", "", false, 0},
        {"-5", "-5", false, 0},  // no negatives unless allowed: read as 0
    };
    for (const Case& c : cases) {
        TPriceEntryEditPolynome box;
        box.SetPolyValue(c.written);
        EXPECT_EQ(box.Edit()->text(), c.shown) << c.written;
        EXPECT_EQ(box.isPolyValue(), c.formula) << c.written;
        // A formula has no price to compare, so the 0 in the "a+5" row only fills the column and
        // is not read.
        if (!c.formula) {
            EXPECT_DOUBLE_EQ(box.Value(), c.value) << c.written;
        }
    }
}

TEST(PriceEntryEditPolynome, LeavingTidiesTheTextAndArrowsStepPlainPricesOnly) {
    QWidget other;
    // A child widget is visible only while its parent is shown, so the isVisible() checks on the
    // up button need this shown parent. Being declared after it, the box is destroyed first and
    // leaves the parent's child list before the parent goes.
    TPriceEntryEditPolynome box(&other);
    other.show();
    TSpreadTable table;
    // The pairs are a band's limit and its tick: 9.99 steps by 0.01 to 10, and from 10 the tick is
    // 0.02, giving 10.02.
    table.LoadTable("10,0.01,20,0.02");
    box.SetSpread(&table);

    box.Edit()->setFocus();
    box.Edit()->clear();
    QTest::keyClicks(box.Edit(), "a + 5;");  // the blank and the semicolon are not taken
    EXPECT_EQ(box.Edit()->text(), "a+5");
    EXPECT_FALSE(box.UpButton()->isVisible());
    QTest::keyClick(box.Edit(), Qt::Key_Up);
    EXPECT_EQ(box.Edit()->text(), "a+5");  // a formula is never stepped into a number
    // The event is sent straight to the edit, so the tidying to capitals is tested without a real
    // change of focus.
    QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(box.Edit(), &leave);
    EXPECT_EQ(box.Edit()->text(), "A+5");

    box.SetPolyValue("9.99");
    EXPECT_TRUE(box.UpButton()->isVisible());
    box.Edit()->setFocus();
    QTest::keyClick(box.Edit(), Qt::Key_Up);
    EXPECT_EQ(box.Edit()->text(), "10");
    QTest::keyClick(box.Edit(), Qt::Key_Up);
    EXPECT_EQ(box.Edit()->text(), "10.02");  // the next band's tick

    TPriceEntryEditPolynome plain;
    plain.SetPolyValue("0");
    plain.DownClick();
    EXPECT_DOUBLE_EQ(plain.Value(), 0);  // no step below zero
    plain.UpClick();
    EXPECT_DOUBLE_EQ(plain.Value(), 1);  // the increment without a tick table
}

TEST(PriceEntryEditPolynome, TheWheelStepsPlainPricesOnlyWhenSwitchedOn) {
    TUserConfigMgr& config = TUserConfigMgr::GetInstance();
    // The configuration is a singleton shared with other tests, so the old value is kept and
    // stored again at the end. The checks between are EXPECTs, which do not return early and skip
    // that.
    const QString before = config.GetStrValue("Preference", "EnableMouseWheel");
    TPriceEntryEditPolynome box;
    // An angle delta of 120 is one notch of an ordinary wheel, its sign giving the direction. The
    // event goes to the box itself, not to its edit.
    auto turn = [&box](int delta) {
        QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&box, &wheel);
    };
    config.StoreIniValue("Preference", "EnableMouseWheel", "N");
    // The box already exists when the setting changes, so the preference event follows each store
    // to let it take up the new value.
    TKx2EventMgr::GetInstance()->FireChannelizedEvent(kx2cid::ORDERENTRYPREF, nullptr);
    box.SetPolyValue("5");
    turn(120);
    EXPECT_EQ(box.Edit()->text(), "5");  // switched off: the wheel leaves the price alone

    config.StoreIniValue("Preference", "EnableMouseWheel", "Y");
    TKx2EventMgr::GetInstance()->FireChannelizedEvent(kx2cid::ORDERENTRYPREF, nullptr);
    turn(120);
    EXPECT_EQ(box.Edit()->text(), "6");
    turn(-120);
    EXPECT_EQ(box.Edit()->text(), "5");
    box.SetPolyValue("A+5");
    turn(120);
    EXPECT_EQ(box.Edit()->text(), "A+5");  // a formula is never stepped
    config.StoreIniValue("Preference", "EnableMouseWheel", before);
}
