// The clocks and exchange status views against the order server's status item, fed by the
// lines the server sends.

#include "FrozenClock.h"
#include "Kx2ExchStatusView.h"
#include "Kx2Utils.h"
#include "Kx2WskTimeView.h"
#include "MarketStatusControl.h"
#include "OrderEnvironment.h"
#include "orderITS.h"
#include "rtStringGrid.h"

#include <QLabel>
#include <QMenu>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Status lines go in through the order server object, and the views are checked by what they then
// display. That object and the market status store are reached through static instances, so each
// test starts and ends by resetting them.
class MarketClocks : public ::testing::Test {
protected:
    MarketClocks() {
        orderITS::SetInstance(&its);
        TMarketStatusControl::ResetInstance();
    }
    // The destructor body runs before the members are destroyed, so the static pointer is cleared
    // while the object it points to still exists.
    ~MarketClocks() override {
        TMarketStatusControl::ResetInstance();
        orderITS::SetInstance(nullptr);
    }
    // The pairs are field and value: 20 the exchange, 75 the market, which may be blank, 5 the
    // status code and 33 the exchange's time.
    void status(const QByteArray& pairs) { its.processITSMessage(nullptr, "image|EXCH_STATUS|" + pairs); }
    // The clone comes back as a pointer to the base frame, so `View` must be the type that was
    // cloned. The caller owns the result.
    template <class View>
    std::unique_ptr<View> open() {
        TFrameKx2Base* made = View().Clone();
        return std::unique_ptr<View>(static_cast<View*>(made));
    }
    // The clock grid has a heading and is read from row 1; the status grid has none and is read
    // from row 0.
    static QStringList column(const rt::TStringGrid* grid, int col, int fromRow) {
        QStringList out;
        for (int row = fromRow; row < grid->RowCount(); ++row)
            out << grid->Cells(col, row);
        return out;
    }

    ordertest::OrderEnvironment env{1};
    orderITS its;
};

TEST_F(MarketClocks, ExchangeClockRunsAheadByTheReportedLead) {
    // Time stands still until the test advances it, which makes the lead exact: 10:00:00 reported
    // at 09:59:58 is 2 seconds, or 2000 ms.
    kx2test::FrozenClock clock(QDateTime(QDate(2026, 12, 18), QTime(9, 59, 58)));
    auto view = open<TKx2WskTimeFrm>();
    status("20|HKFE|75||5|1|33|10:00:00|");
    ASSERT_NE(view->Clock("HKFE"), nullptr);
    EXPECT_EQ(view->Clock("HKFE")->offset, 2000);
    clock.advance(1000);
    EXPECT_EQ(column(view->gridExchTime, 0, 1), QStringList({"Local Time", "HKFE"}));
    EXPECT_EQ(column(view->gridExchTime, 1, 1), QStringList({"09:59:59", "10:00:01"}));

    // A later report corrects the clock in place; a report without a readable time is dropped.
    status("20|HKFE|75||5|1|33|10:00:30|");
    status("20|HKFE|75||5|1|33|later|");
    status("20|SEHK|75|MAIN|5|1|33||");
    clock.advance(1000);
    // The report of 10:00:30 came at 09:59:59 local time, a lead of 31 seconds, so one second
    // later the clocks read 10:00:00 and 10:00:31. The unreadable "later" has not disturbed that
    // lead.
    EXPECT_EQ(column(view->gridExchTime, 1, 1), QStringList({"10:00:00", "10:00:31"}));
    // A blank time does not create a clock for an exchange that has none yet.
    EXPECT_EQ(view->Clock("SEHK"), nullptr);
}

// Until the chosen exchange reports a time, local time is shown in its place. The first status
// switches the caption at once, without waiting for a tick.
TEST_F(MarketClocks, RestoredExchangeWaitsForItsFirstStatus) {
    kx2test::FrozenClock clock(QDateTime(QDate(2026, 12, 18), QTime(11, 0, 0)));
    auto view = open<TKx2WskTimeFrm>();
    QString caption;
    view->OnCaptionChange = [&](TFrameKx2Base*, const QString& text) { caption = text; };
    view->SetLayoutData(GetBytes("ClockMode=ClockModeSpecified,SpecifiedExch=SEHK"));
    EXPECT_TRUE(view->IsSpecifiedMode());
    EXPECT_EQ(caption, "Clock - Local Time");
    clock.advance(1000);
    EXPECT_EQ(view->lblTime->text(), "11:00:01");
    // The layout keeps the exchange asked for, not the stand-in.
    EXPECT_TRUE(GetString(view->GetLayoutData()).contains("SpecifiedExch=SEHK"));

    status("20|SEHK|75|MAIN|5|1|33|11:05:00|");
    EXPECT_EQ(caption, "Clock - SEHK");
    clock.advance(1000);
    // The lead is 11:05:00 - 11:00:01 = 4 minutes 59 seconds, and one more second on the local
    // clock gives 11:05:01.
    EXPECT_EQ(view->lblTime->text(), "11:05:01");

    // Back on the list, a right click on a row picks that clock for the next switch.
    view->miSwitchModeClick();
    EXPECT_EQ(caption, "Clock");
    view->resize(350, 200);
    const QRect localRow = view->gridExchTime->CellRect(0, 1);
    // The menu's popup handler is called directly with a point inside the first data row; it
    // selects that row's clock and rewrites the menu text.
    view->pmClockModePopup(localRow.center());
    EXPECT_EQ(view->SelectedKey(), "Local Time");
    EXPECT_EQ(view->miSwitchMode->text(), "Switch to clock - Local Time");
    view->miSwitchModeClick();
    EXPECT_EQ(caption, "Clock - Local Time");
}

TEST_F(MarketClocks, ClockOfferedUnlessSwitchedOff) {
    TKx2WskTimeFrm view;
    for (const auto& [value, visible] : {std::pair{"", true}, {"Y", true}, {"n", false}, {"No", false}}) {
        // The setting is changed under the same view each time, so visibility has to be worked out
        // on each call and not remembered. A blank value counts as on.
        TUserConfigMgr::GetInstance().StoreIniValue(QStringLiteral("Preference"),
                                                    QStringLiteral("ShowClock"), value);
        EXPECT_EQ(view.GetIsVisible(), visible) << value;
    }
}

// The lines arrive as MAIN, GEM, HKFE and are displayed sorted. An exchange with a blank market is
// listed by its name alone, with no dash.
TEST_F(MarketClocks, StatusRowsSortedByExchangeAndMarket) {
    auto view = open<TKx2ExchStatusFrm>();
    status("20|SEHK|75|MAIN|5|1|33|10:00:00|");
    status("20|SEHK|75|GEM|5|4|33|10:00:00|");
    status("20|HKFE|75||5|12|33|10:00:00|");
    EXPECT_EQ(column(view->statusGrid, 0, 0), QStringList({"HKFE", "SEHK - GEM", "SEHK - MAIN"}));
    EXPECT_EQ(column(view->statusGrid, 1, 0), QStringList({"CAS Order Input", "preopen", "open"}));

    // A second status for a known exchange and market replaces the text in its row, so the count
    // stays at 3.
    status("20|SEHK|75|MAIN|5|2|33|16:10:00|");
    EXPECT_EQ(view->statusGrid->RowCount(), 3);
    EXPECT_EQ(view->statusGrid->Cells(1, 2), "day closed");
    EXPECT_EQ(view->Rows().last(), "SEHK - MAIN=day closed");

    // A view opened later shows every exchange and market heard so far, not only the one
    // the status item reported last.
    auto later = open<TKx2ExchStatusFrm>();
    EXPECT_EQ(column(later->statusGrid, 0, 0), QStringList({"HKFE", "SEHK - GEM", "SEHK - MAIN"}));
    EXPECT_EQ(column(later->statusGrid, 1, 0), QStringList({"CAS Order Input", "preopen", "day closed"}));
}

// A code with no text of its own is shown as received, as "25" and "OPEN" are, so an unknown
// status is still visible.
TEST_F(MarketClocks, StatusTextsByCode) {
    for (const auto& [code, text] : {std::pair{"-1", "not connected"}, {"0", "closed"},
                                     {"12", "CAS Order Input"}, {"19", "POS Order Matching"},
                                     {"25", "25"}, {"OPEN", "OPEN"}})
        EXPECT_EQ(TKx2ExchStatusFrm::StatusText(QString::fromLatin1(code)), text) << code;
}

}  // namespace
