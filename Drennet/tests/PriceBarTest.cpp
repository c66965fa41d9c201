/*
 * Checks the price bar and the stand-alone quote form against a fake source that delivers
 * synchronously. The bar tests follow a symbol from setSymbol or a group list to the labels, and
 * count listeners and group waiters to prove that switching or freeing a bar leaves none behind.
 * The form tests check that the sizing actions, the frame's autoSizeFont flag and the window size
 * stay in step, and that the caption follows the frame's symbol.
 */
#include "AMSPrice.h"
#include "AMSPriceFr.h"
#include "FakePriceSource.h"
#include "FennickSet.h"
#include "priceBr.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <gtest/gtest.h>

namespace {
// Pairs of id and value follow the name: 3 is 61.50, 33 is 09:30:00 and 21 is HARBOUR BANK. The
// tests look for these values in the labels.
const QByteArray kImage =
    "image|00005|0|00005|3|61.50|31|61.20|33|09:30:00|38|1234567|48|0.30|21|HARBOUR BANK|";
}

TEST(PriceBar, ShowsFourValuesAlignedByKindAndHidesNegativeSlots) {
    FakePriceSource source;
    TpriceBr bar;
    // Slots run from 1 to 4. Reading slot 5 gives -1, the same value that hides a slot when it is
    // set.
    EXPECT_EQ(bar.getAttrs(1), 3);
    EXPECT_EQ(bar.getAttrs(4), 33);
    EXPECT_EQ(bar.getAttrs(5), -1);
    bar.setAttrs(2, -1);
    bar.setAttrs(3, 21);  // a name: not a number
    bar.setAttrs(0, 7);   // out of range: ignored
    bar.setSymbol("5");
    EXPECT_EQ(bar.symbol(), "00005");
    EXPECT_EQ(bar.itemBox->currentText(), "00005");
    EXPECT_EQ(source.listeners("00005"), 1);
    source.feed("00005", kImage);

    EXPECT_EQ(bar.Label1->text(), "61.5");
    EXPECT_TRUE(bar.Label1->alignment() & Qt::AlignRight);
    EXPECT_TRUE(bar.Label2->isHidden());
    EXPECT_EQ(bar.Label2->text(), "");
    EXPECT_EQ(bar.Label3->text(), "HARBOUR BANK");
    EXPECT_TRUE(bar.Label3->alignment() & Qt::AlignLeft);
    // A time is not a number, but the last slot is always right-justified.
    EXPECT_EQ(bar.Label4->text(), "09:30:00");
    EXPECT_TRUE(bar.Label4->alignment() & Qt::AlignRight);
    EXPECT_GE(bar.Label3->minimumWidth(), bar.Label3->fontMetrics().horizontalAdvance("HARBOUR"));

    // A label never narrows when its text gets shorter.
    const int wide = bar.Label3->minimumWidth();
    // An update carries only the changed pair, so the label goes from HARBOUR BANK to HB while its
    // minimum width stays.
    source.feed("00005", "update|00005|21|HB|");
    EXPECT_EQ(bar.Label3->text(), "HB");
    EXPECT_EQ(bar.Label3->minimumWidth(), wide);

    // Switching empties the labels and moves the listener.
    bar.setSymbol("700");
    EXPECT_EQ(source.listeners("00005"), 0);
    EXPECT_EQ(source.listeners("00700"), 1);
    EXPECT_EQ(bar.Label1->text(), "");
    bar.setSymbol("");
    EXPECT_EQ(source.listeners("00700"), 0);
    EXPECT_EQ(bar.currentItem(), nullptr);
}

TEST(PriceBar, AnItemWithDataIsDrawnAtOnceAndFreeingStopsListening) {
    FakePriceSource source;
    // The image arrives before any bar exists. The source keeps the values, so setSymbol can fill
    // the labels with no further feed.
    source.feed("00005", kImage);
    {
        TpriceBr bar;
        bar.setSymbol("00005");
        EXPECT_EQ(bar.Label1->text(), "61.5");
    }
    EXPECT_EQ(source.listeners("00005"), 0);
}

TEST(PriceBar, GroupMembersFillThePickerNowOrWhenTheyArrive) {
    FakePriceSource source;
    source.feed("00700", "image|00700|3|318.40|");
    {
        TpriceBr bar;
        bar.setListSymbol("HSI");
        EXPECT_EQ(bar.listSymbol(), "HSI");
        EXPECT_EQ(source.groupWaiters("HSI"), 1);
        EXPECT_EQ(bar.itemBox->count(), 0);
        // Completing the group ends the wait, fills the picker in the given order and selects the
        // first member. 00700 already has an image, so its 318.40 shows at once as 318.4.
        source.completeGroup("HSI", {"00700", "00005"});
        EXPECT_EQ(source.groupWaiters("HSI"), 0);
        ASSERT_EQ(bar.itemBox->count(), 2);
        EXPECT_EQ(bar.itemBox->itemText(1), "00005");
        EXPECT_EQ(bar.symbol(), "00700");
        EXPECT_EQ(bar.Label1->text(), "318.4");

        // Choosing an item switches to it; Enter switches to the typed text.
        bar.itemBox->activated(1);
        EXPECT_EQ(bar.symbol(), "00005");
        bar.itemBox->setEditText("939");
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(bar.itemBox->lineEdit(), &enter);
        EXPECT_EQ(bar.symbol(), "00939");
    }
    {
        TpriceBr bar;
        // The source still holds the completed group from the block above, so this new bar fills
        // at once and registers no waiter.
        bar.setListSymbol("HSI");  // complete already
        EXPECT_EQ(bar.symbol(), "00700");
        EXPECT_EQ(source.groupWaiters("HSI"), 0);
    }
    {
        TpriceBr bar;
        bar.setListSymbol("LATER");
    }
    EXPECT_EQ(source.groupWaiters("LATER"), 0);  // a freed bar no longer waits
}

TEST(QuoteForm, TheTwoSizingMarksExcludeEachOther) {
    FakePriceSource source;
    TAMSPrice form;
    form.show();
    EXPECT_EQ(form.windowTitle(), "Stock Price");
    const auto actions = form.AMSPrice->PopupMenu1->actions();
    ASSERT_GE(actions.size(), 2);
    EXPECT_EQ(actions[0], form.AutoResizeAction);
    EXPECT_EQ(actions[1], form.AutoResizeFontAction);
    EXPECT_FALSE(form.AutoResizeAction->isChecked());
    EXPECT_FALSE(form.AutoResizeFontAction->isChecked());

    // Each trigger toggles a checkable action. Turning one mark on must clear the other, and
    // autoSizeFont must follow the font mark both ways.
    form.AutoResizeFontAction->trigger();
    EXPECT_TRUE(form.AMSPrice->autoSizeFont);
    form.AutoResizeAction->trigger();
    EXPECT_TRUE(form.AutoResizeAction->isChecked());
    EXPECT_FALSE(form.AutoResizeFontAction->isChecked());
    EXPECT_FALSE(form.AMSPrice->autoSizeFont);
    EXPECT_EQ(form.size(), form.AMSPrice->size());  // the window fits the frame

    form.AutoResizeFontAction->trigger();
    EXPECT_TRUE(form.AutoResizeFontAction->isChecked());
    EXPECT_FALSE(form.AutoResizeAction->isChecked());
    EXPECT_TRUE(form.AMSPrice->autoSizeFont);
    form.resize(700, 300);
    EXPECT_EQ(form.AMSPrice->geometry(), form.rect());  // the frame fills the window again

    // Triggering the mark that is already set clears it, so both marks can be off together.
    form.AutoResizeFontAction->trigger();
    EXPECT_FALSE(form.AMSPrice->autoSizeFont);
}

TEST(QuoteForm, CaptionFollowsTheFramesCodeButNotAnEmptyOne) {
    FakePriceSource source;
    TAMSPrice form;
    form.AMSPrice->setSymbol("5");
    EXPECT_EQ(form.windowTitle(), "00005");
    form.AMSPrice->setSymbol("700");
    EXPECT_EQ(form.windowTitle(), "00700");
    // Clearing the symbol leaves the last code, 00700, in the caption instead of an empty title.
    form.AMSPrice->setSymbol("");
    EXPECT_EQ(form.windowTitle(), "00700");
}
