// SPAN Info: the loaded risk-parameter files from the SPANFILE list, kept for the day.
#include "Kx2SpanInfoFrm.h"

#include "SpanFileProcessor.h"

#include "Kx2ApplicationProfile.h"
#include "OrderEnvironment.h"
#include "subItem.h"

#include "rtStringGrid.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

class SpanInfo : public ::testing::Test {
protected:
    void SetUp() override {
        TKx2SpanInfoFrm::ForgetCategoryStyle();
        processor = std::make_unique<TSpanFileProcessor>([this]() -> TsubListData* {
            ++sourceAsked;
            return TKx2ApplicationProfile::GetInstance().Mode == 1 ? nullptr : &list;
        });
        TSpanFileProcessor::SetInstance(processor.get());
    }
    void TearDown() override {
        view.reset();
        TSpanFileProcessor::SetInstance(nullptr);
        processor.reset();
        TKx2SpanInfoFrm::ForgetCategoryStyle();
    }
    // A row of the list as the feed delivers it: "image" or "update" (live), or another word.
    void row(int n, const QString& pairs, const char* word = "image") {
        const QString key = QStringLiteral("SPANFILE_%1").arg(n);
        list.processDDSMessage(key, (QString::fromLatin1(word) + u'|' + key + u'|' + pairs).toLatin1());
    }
    TKx2SpanInfoFrm* open() {
        view.reset(static_cast<TKx2SpanInfoFrm*>(TKx2SpanInfoFrm().Clone()));
        return view.get();
    }
    QStringList column(int col) const {
        QStringList cells;
        for (int r = 1; r < view->Grid->RowCount(); ++r)
            cells << view->Grid->Cells(col, r);
        return cells;
    }

    ordertest::OrderEnvironment env{0, QStringLiteral("DEALER")};
    TsubListData list;
    int sourceAsked = 0;
    std::unique_ptr<TSpanFileProcessor> processor;
    std::unique_ptr<TKx2SpanInfoFrm> view;
};

TEST_F(SpanInfo, OfferedOnTheDeskAndToExecutivesWithTheRight) {
    struct Case {
        int mode;
        bool entitled;
        bool offered;
    } cases[] = {{0, false, false}, {0, true, true}, {2, true, true}, {1, true, false}};
    for (const Case& c : cases) {
        TKx2ApplicationProfile::GetInstance().Mode = c.mode;
        if (c.entitled)
            env.session->grant({QStringLiteral("SPANInfo")});
        else
            env.session->grant({QStringLiteral("Other")});
        EXPECT_EQ(TKx2SpanInfoFrm().GetIsVisible(), c.offered) << c.mode << c.entitled;
    }
    TKx2SpanInfoFrm frame;
    EXPECT_EQ(frame.GetFrameCategory(), 4);
    EXPECT_EQ(frame.GetFrameMenuItemIndex(), 13);
    EXPECT_EQ(frame.GetFrameName(), "SpanInfoWindow");
}

TEST_F(SpanInfo, RowsInFileOrderAnUpdateKeepsItsPlaceAndErrorsAreIgnored) {
    row(1, "0|SEHK_EOD.spn |25|SEHK|501|20261228|33|18:07:40|");
    row(2, "0|HKFE_EOD.spn|25|HKFE|501|20261228|33|18:05:12|");
    open();
    EXPECT_EQ(processor->UserCount(), 1);
    // Sorted by file name, ascending, at opening.
    EXPECT_EQ(column(0), (QStringList{"HKFE_EOD.spn", "SEHK_EOD.spn"}));
    EXPECT_EQ(column(1), (QStringList{"HKFE", "SEHK"}));
    // A new file joins in sorted place; an update of a known file changes its cells only.
    row(3, "0|HKFE_ITD1.spn|25|HKFE|501|20261229|33|09:05:00|");
    EXPECT_EQ(column(0), (QStringList{"HKFE_EOD.spn", "HKFE_ITD1.spn", "SEHK_EOD.spn"}));
    // Sorting by the update time, descending first.
    view->SortBy(3);
    EXPECT_EQ(column(3), (QStringList{"18:07:40", "18:05:12", "09:05:00"}));
    row(3, "0|HKFE_ITD1.spn|25|HKFE|501|20261229|33|19:00:00|", "update");
    EXPECT_EQ(column(0), (QStringList{"SEHK_EOD.spn", "HKFE_EOD.spn", "HKFE_ITD1.spn"}));
    EXPECT_EQ(view->Grid->Cells(3, view->RowOf("HKFE_ITD1.spn")), "19:00:00");
    // A row the feed reports in error, or without a name, is no file.
    row(4, "0|BAD.spn|39|20|", "error");
    row(5, "0| |25|HKFE|");
    EXPECT_EQ(processor->RowCount(), 3);
    EXPECT_EQ(view->RowOf("BAD.spn"), -1);
}

TEST_F(SpanInfo, RowsOutliveTheViewAndIModeSubscribesNothing) {
    open();
    row(1, "0|HKFE_EOD.spn|25|HKFE|501|20261228|33|18:05:12|");
    view.reset();
    EXPECT_EQ(processor->UserCount(), 0);
    EXPECT_FALSE(processor->Listening());
    row(2, "0|SEHK_EOD.spn|25|SEHK|501|20261228|33|18:07:40|");
    // Reopened, it shows at once what was kept and what the list holds now.
    open();
    EXPECT_EQ(column(0), (QStringList{"HKFE_EOD.spn", "SEHK_EOD.spn"}));
    view.reset();

    TKx2ApplicationProfile::GetInstance().Mode = 1;
    TSpanFileProcessor internet([&]() -> TsubListData* { return nullptr; });
    internet.AddUser();
    EXPECT_FALSE(internet.Subscribed());
    EXPECT_EQ(internet.RowCount(), 0);
}

}  // namespace
