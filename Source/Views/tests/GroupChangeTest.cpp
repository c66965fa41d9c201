// The group ticket's change dialog reading an order's algo command and good-till list, and
// the rules of that command's reader.
#include "AccountTestSupport.h"
#include "ChangeGlobalOrderForm.h"
#include "DialogAnswerer.h"
#include "FennickSet.h"
#include "Kx2GroupEntryFrm.h"
#include "OrderEntryShared.h"
#include "OrderFlagBits.h"
#include "PriceEntryEdit.h"
#include "QuantityEdit.h"
#include "UserProfile.h"
#include "zubOrder.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimeEdit>

#include <gtest/gtest.h>

#include <memory>

namespace {

using OrderEntryShared::TGroupAlgoEntries;

TEST(GroupAlgoEntries, SemicolonsAndColonsSeparateAsCommasDo) {
    const auto stop = TGroupAlgoEntries::Read("EXEUP=105;TOLER=3;STEP=0.5");
    EXPECT_EQ(stop.Value("EXEUP"), "105");
    EXPECT_EQ(stop.Value("TOLER"), "3");
    EXPECT_EQ(stop.Value("STEP"), "0.5");
    // The colon ends the algorithm's name, so VWAP becomes an entry without a value, found by Has,
    // and AGGR after it is still read as a key of its own.
    const auto vwap = TGroupAlgoEntries::Read("VWAP:AGGR=3;ACTTIME=093000;ENDTIME=120000");
    EXPECT_TRUE(vwap.Has("VWAP"));
    EXPECT_FALSE(vwap.Has("TWAP"));
    EXPECT_EQ(vwap.Value("AGGR"), "3");
    // Dates are read year first, with or without slashes. Day first or empty text gives a null
    // date, which compares equal to QDate().
    struct Case {
        const char* text;
        QDate date;
    } dates[] = {{"20261218", QDate(2026, 12, 18)},
                 {"2026/12/18", QDate(2026, 12, 18)},
                 {"18/12/2026", QDate()},
                 {"", QDate()}};
    for (const Case& c : dates)
        EXPECT_EQ(OrderEntryShared::ReadActivationDate(c.text), c.date) << c.text;
    EXPECT_EQ(OrderEntryShared::ReadActivationTime("093015"), QTime(9, 30, 15));
    EXPECT_EQ(OrderEntryShared::ReadActivationTime("09:30:15"), QTime(9, 30, 15));
    // A time that cannot be read comes back invalid rather than as midnight, so callers can tell
    // the two apart.
    EXPECT_FALSE(OrderEntryShared::ReadActivationTime("9.30").isValid());
}

// Fixture for the change dialog: placed() builds an order, dialog() opens the form on it, and each
// change the form hands over is kept in a list for the test to read.
class GroupChange : public ::testing::Test {
protected:
    // The profile, the account and the entitlements are set up before any dialog is made, so a
    // form finds them in place when it is built.
    void SetUp() override {
        TUserProfile::setInstance(std::make_unique<TUserProfile>("U1", "pw"));
        accounts.model->add(QStringLiteral("A1"));
        accounts.env.session->grant({"SEHKTrade", "GroupOrderEntry", "OEStopL", "OEEnhancedStop",
                                     "OETrailingStopLimit", "OETimeToSend", "OEGoodtillCancel",
                                     "OEGoodtillDate", "OEGoodtillWeek"});
    }
    void TearDown() override { TUserProfile::setInstance(nullptr); }
    // Opens the non-modal form and gives it to the caller. Most tests pass a temporary order that
    // is gone once the statement ends, so what they read afterwards is what the form took over.
    // The callback captures the fixture, so a form must not outlive its test.
    std::unique_ptr<TChangeGroupOrderForm> dialog(const TzubOrder& order) {
        std::unique_ptr<TChangeGroupOrderForm> form(TChangeGroupOrderForm::MakeForOrder(
            order, 0, false, nullptr, [this](QObject*, TzubOrder* changed) {
                // Keeps a copy, not the pointer, so the checks do not depend on how long the
                // handed-over order lives. Returning true reports the change as accepted.
                auto kept = std::make_shared<TzubOrder>();
                kept->assign(*changed);
                changes << kept;
                return true;
            }));
        form->show();
        return form;
    }
    // The base order: a buy of 8 at 61.5, with no algo command unless one is given. The good-till
    // sums below rest on the quantity of 8.
    static std::unique_ptr<TzubOrder> placed(const QString& algo = {}) {
        auto o = std::make_unique<TzubOrder>();
        o->zubOrderNo = "GR7";
        o->symbol = "00005";
        o->account = "A1";
        o->side = 0;
        o->qty = 8;
        o->price = 61.5;
        o->setAlgoCommand(algo);
        o->extraAttrs << "Original=GroupForm";
        return o;
    }

    accounttest::AccountEnvironment accounts;
    QList<std::shared_ptr<TzubOrder>> changes;
};

// Each key lands in its own field: EXEUP in the stop price, TOLER in the tolerance and STEP in the
// trailing step. The trailing box must be ticked as well, though no key names it; the command
// carries only the step.
TEST_F(GroupChange, TheStopEntriesFillTheStopPage) {
    auto form = dialog(*placed("EXEUP=105;TOLER=3;STEP=0.5"));
    TKx2GroupEntryFrm* g = form->FGroupEntry;
    EXPECT_EQ(g->SelectionPageControl->currentWidget(), g->StopTabSheet);
    EXPECT_TRUE(g->StopCheckBox->isChecked());
    EXPECT_DOUBLE_EQ(g->StopPriceEdit->GetValueWithoutWarn(), 105);
    EXPECT_EQ(g->TolerQtyEdit->Value(), 3);
    EXPECT_TRUE(g->TrailStopCheckBox->isChecked());
    EXPECT_DOUBLE_EQ(g->StepPriceEdit->GetValueWithoutWarn(), 0.5);
}

TEST_F(GroupChange, ActivationDateAndTimeOrTheTimeAlone) {
    auto both = dialog(*placed("ACTDATE=20270115;ACTTIME=093015"));
    TKx2GroupEntryFrm* g = both->FGroupEntry;
    EXPECT_EQ(g->SelectionPageControl->currentWidget(), g->ScheduleTabSheet);
    EXPECT_TRUE(g->ActOrderCheckBox->isChecked());
    EXPECT_EQ(g->ActYearPicker->date(), QDate(2027, 1, 15));
    EXPECT_EQ(g->ActTimePicker->time(), QTime(9, 30, 15));
    EXPECT_FALSE(g->ActYearPicker->isHidden());
    // The time stands beside its date; alone it takes the date's place.
    const auto columnOf = [](TKx2GroupEntryFrm* t) {
        // If the picker is not in the grid, indexOf gives -1 and getItemPosition leaves the
        // outputs alone, so the column stays -1 and matches neither expected place.
        auto* grid = qobject_cast<QGridLayout*>(t->ScheduleTabSheet->layout());
        int row = -1, column = -1, rows = 0, columns = 0;
        grid->getItemPosition(grid->indexOf(t->ActTimePicker), &row, &column, &rows, &columns);
        return column;
    };
    EXPECT_EQ(columnOf(g), 1);
    auto alone = dialog(*placed("ACTTIME=140000"));
    TKx2GroupEntryFrm* t = alone->FGroupEntry;
    EXPECT_TRUE(t->ActYearPicker->isHidden());
    EXPECT_EQ(t->ActTimePicker->time(), QTime(14, 0, 0));
    EXPECT_EQ(columnOf(t), 0);
}

// The third good-till field is the total over the order's whole life, so a new quantity must be
// added to what was done before, not put in its place. With 10 in total, 8 on this order and 2
// done earlier, a change to 5 gives 2 + 5 = 7.
TEST_F(GroupChange, AGoodTillChangeRewritesTheTotal) {
    struct Case {
        QStringList info;
        const char* total;
    } cases[] = {{{"2026/12/18", "61.5", "10", "2", "0"}, "7"},
                 // Three fields: the total less this order's quantity was done before.
                 {{"2026/12/18", "61.5", "10"}, "7"}};
    for (const Case& c : cases) {
        // Emptied for each case, so that the count of one below means this case's change alone.
        changes.clear();
        auto order = placed();
        order->instruction = int(OrderFlags::GoodTill);
        order->gtcOriginal = c.info;
        auto form = dialog(*order);
        TKx2GroupEntryFrm* g = form->FGroupEntry;
        EXPECT_EQ(g->QuantityEditM->Value(), 8);
        // The ticket hands over the order it built with the new quantity.
        TzubOrder built;
        // A full copy, so the good-till list still holds the old total of 10 when it is submitted;
        // the 7 has to come from the dialog.
        built.assign(*order);
        built.qty = 5;
        ASSERT_TRUE(form->SubmitChange(&built));
        ASSERT_EQ(changes.size(), 1);
        EXPECT_EQ(changes[0]->gtcOriginal.value(2), c.total) << c.info.join(',').toStdString();
        EXPECT_EQ(changes[0]->qty, 5);
    }
}

TEST_F(GroupChange, AnAlgorithmOrderKeepsItsOwnPageAlone) {
    // The pages are tab indexes. VWAP has 3 and TWAP has 4, and each is shown alone; a plain stop
    // order opens page 1 and keeps 0 to 2.
    struct Case {
        const char* algo;
        int page;
        QList<int> shown;
    } cases[] = {{"VWAP:AGGR=3;ACTTIME=093000;ENDTIME=120000", 3, {3}},
                 {"TWAP:TYPE=1;COUNTER=4;ACTTIME=100000;ENDTIME=113000", 4, {4}},
                 // Neither: the algorithm pages go, the others stay.
                 {"EXEUP=105", 1, {0, 1, 2}}};
    for (const Case& c : cases) {
        auto form = dialog(*placed(c.algo));
        TKx2GroupEntryFrm* g = form->FGroupEntry;
        QTabWidget* pages = g->SelectionPageControl;
        EXPECT_EQ(pages->currentIndex(), c.page) << c.algo;
        QList<int> shown;
        for (int i = 0; i < pages->count(); ++i)
            if (pages->isTabVisible(i))
                shown << i;
        EXPECT_EQ(shown, c.shown) << c.algo;
        // The price can be edited only on the plain pages, 0 to 2; an algorithm order has it
        // disabled.
        EXPECT_EQ(g->PriceEntryEditM->isEnabled(), c.page < 3) << c.algo;
    }
    auto vwap = dialog(*placed("VWAP:AGGR=3;ACTTIME=093000;ENDTIME=120000"));
    // AGGR counts from 1 and the combo box from 0, so 3 selects index 2. ACTTIME, which fills the
    // activation time of a scheduled order, is the start time here.
    EXPECT_EQ(vwap->FGroupEntry->cbglv->currentIndex(), 2);
    EXPECT_EQ(vwap->FGroupEntry->StartTimePicker->time(), QTime(9, 30));
    EXPECT_EQ(vwap->FGroupEntry->EndTimePicker->time(), QTime(12, 0));
    auto twap = dialog(*placed("TWAP:TYPE=1;COUNTER=4;ACTTIME=100000;ENDTIME=113000"));
    // TYPE=1 ticks the slices choice, and COUNTER then gives their number.
    EXPECT_TRUE(twap->FGroupEntry->rbSlices->isChecked());
    EXPECT_EQ(twap->FGroupEntry->seSlices->value(), 4);
    EXPECT_EQ(twap->FGroupEntry->StartTimePickerTWAP->time(), QTime(10, 0));
    EXPECT_EQ(twap->FGroupEntry->EndTimePickerTWAP->time(), QTime(11, 30));
}

TEST_F(GroupChange, CaptionHeightRemainderAndTheSideColour) {
    // Switches the remainder on before the dialog is made. The quantity of 10 less the 4 filled
    // gives the 6 expected in the box.
    accounts.configure("showRemainingQty=Y\n");
    accounts.model->add(QStringLiteral("A1"));
    auto order = placed();
    order->qty = 10;
    order->fillQty = 4;
    order->side = 1;
    std::unique_ptr<TChangeGroupOrderForm> modal(
        TChangeGroupOrderForm::MakeForOrder(*order, 1, true, nullptr, [](QObject*, TzubOrder*) {
            return true;
        }));
    EXPECT_EQ(modal->windowTitle(), "Change Order");
    EXPECT_EQ(modal->height(), 355);
    EXPECT_FALSE(modal->bCancel->isHidden());
    EXPECT_FALSE(modal->pnlRemainQty->isHidden());
    EXPECT_FALSE(modal->edRemainQty->isHidden());
    EXPECT_EQ(modal->edRemainQty->text().trimmed(), "6");
    // The dialog wears the sell order's colour, as its ticket does; a buy order another.
    const QColor sell = modal->palette().color(QPalette::Window);
    EXPECT_EQ(sell, modal->FGroupEntry->palette().color(QPalette::Window));
    // The first dialog's colour is already saved in sell, so the same order can be turned into a
    // buy for the second.
    order->side = 0;
    std::unique_ptr<TChangeGroupOrderForm> other(
        TChangeGroupOrderForm::MakeForOrder(*order, 0, false, nullptr));
    EXPECT_NE(other->palette().color(QPalette::Window), sell);
    // Non-modal: no remainder, the wider dialog, the cancel row kept.
    EXPECT_EQ(other->width(), 441);
    EXPECT_EQ(other->height(), 355);
    EXPECT_TRUE(other->edRemainQty->isHidden());
    EXPECT_FALSE(other->bCancel->isHidden());
}

}  // namespace
