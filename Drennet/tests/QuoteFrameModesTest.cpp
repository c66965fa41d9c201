/*
 * Feeds text records into a fake price source and checks what the quote frame and its detail
 * window then show, pick and resize. A record carries a code followed by attribute and value
 * pairs, and a frame set to that code has redrawn its cells by the time feed returns, so the
 * checks need no event loop in between. Cell clicks travel the other way, through the global
 * defaultSelection, where a listener collects the attribute numbers. The source is declared before
 * the frames in each test, so it outlives them. The grey market list is shared state too and has
 * to be emptied by hand.
 */
#include "AMSPriceFr.h"
#include "AMSPriceQuoteFrm.h"
#include "FakePriceSource.h"
#include "FennickSet.h"
#include "InFolder.h"
#include "SelectAttr.h"
#include "detailFr.h"

#include "TempDir.h"
#include "zubIni.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Every attribute picked while it lives.
struct Picks {
    std::vector<int> attrs;
    Picks() {
        // The callback captures this and defaultSelection outlives the object, so a Picks must
        // stay where it was built and must not be copied.
        defaultSelection.AddOnSelect(
            this, [this](TAttrObject*, int attr, bool) { attrs.push_back(attr); }, this);
    }
    // Uses the same pair of keys as the registration. A callback left behind would write into a
    // dead vector on the next pick in a later test.
    ~Picks() { defaultSelection.DeleteOnSelect(this, this); }
};

// The position is in the coordinates of w itself, which is why callers pass a CellRect of the same
// grid.
void click(QWidget* w, QPoint pos) {
    QTest::mouseClick(w, Qt::LeftButton, {}, pos);
}

const QByteArray kModesStock =
    "image|00005|0|00005|20|SEHK|10|HSBC|22|1|3|60.5|31|60.0|1|60.45|2|60.5|16|100|19|10|"
    "17|2000|38|121000|24|400|23|HKD|133|60.1|37|61|32|59.5|33|09:30:00|131|70|";

TEST(QuoteFrame, PerClickPanelShowsTheQuoteAndPicksItsCells) {
    FakePriceSource source;
    TAMSPriceFr fr(nullptr, Normal, 0);
    fr.show();
    Picks picks;
    fr.SetMktDataMode(2);
    TAMSPriceQuoteFrm* q = fr.quoteFrm();
    ASSERT_NE(q, nullptr);
    click(q->PriceGrid, q->PriceGrid->CellRect(1, 0).center());  // no item yet
    EXPECT_TRUE(picks.attrs.empty());
    EXPECT_TRUE(fr.RightPriceGrid->isHidden());
    EXPECT_TRUE(fr.LeftPriceGrid->isHidden());
    EXPECT_TRUE(fr.Panel2->isHidden());

    // The short code "5" is widened to five digits, so the records have to be fed under "00005".
    fr.setSymbol("5");
    source.feed("00005", kModesStock);
    rt::TStringGrid* pg = q->PriceGrid;
    EXPECT_EQ(pg->Cells(0, 0), "BID");
    EXPECT_EQ(pg->Cells(2, 1), "ASK SIZE");
    EXPECT_TRUE(pg->Cells(1, 0).startsWith("60.45"));
    EXPECT_EQ(pg->Cells(0, 2), "100");
    EXPECT_EQ(pg->Cells(2, 2), "10");
    EXPECT_EQ(q->lTime->text(), "   Update Time: 09:30:00");
    EXPECT_EQ(q->pLastPrice->text(), "60.5");
    // simplified() folds runs of blanks, so the padding between the two figures is not part of the
    // check.
    EXPECT_EQ(q->pChange->text().simplified(), "+0.5 +0.8%");
    rt::TStringGrid* ig = q->InfoGrid;
    EXPECT_EQ(ig->Cells(3, 0), "Close");
    EXPECT_EQ(ig->Cells(4, 1), "HKD");
    EXPECT_EQ(ig->Cells(0, 3), "2,000");
    EXPECT_EQ(ig->Cells(3, 3).trimmed(), "70");
    EXPECT_EQ(ig->Cells(4, 3), "");
    // The right grid is not written in this layout.
    EXPECT_EQ(fr.RightPriceGrid->Cells(1, 6), "");

    click(pg, pg->CellRect(3, 0).center());
    click(pg, pg->CellRect(0, 2).center());
    click(pg, pg->CellRect(1, 1).center());  // the ticks stand for no attribute
    click(ig, ig->CellRect(1, 1).center());
    click(ig, ig->CellRect(3, 2).center());
    click(ig, ig->CellRect(2, 3).center());
    click(q->pLastPrice, q->pLastPrice->rect().center());
    click(pg, QPoint(pg->GridWidth() + 5, 5));  // beyond the drawn cells
    // The list is compared in click order. Eight clicks leave seven entries, so a cell that picked
    // twice would show up here as well as one that picked the wrong attribute.
    EXPECT_EQ(picks.attrs, (std::vector<int>{2, 16, 0, 37, 131, 3, 3}));
}

TEST(QuoteFrame, RealClicksPickOnceAndDoubleClickModeNeedsADoubleClick) {
    FakePriceSource source;
    TAMSPriceFr fr(nullptr, Normal, 0);
    fr.show();
    fr.setSymbol("5");
    source.feed("00005", kModesStock);
    Picks picks;
    rt::TStringGrid* g = fr.RightPriceGrid;
    click(g, g->CellRect(3, 6).center());
    click(g, g->CellRect(0, 7).center());  // the size header cannot be picked
    EXPECT_EQ(picks.attrs, (std::vector<int>{2}));
    fr.SetDoubleClickCopy(true);
    click(g, g->CellRect(1, 6).center());
    // Still one entry: in double-click mode the single click on the bid cell added nothing.
    EXPECT_EQ(picks.attrs.size(), 1u);
    QTest::mouseDClick(g, Qt::LeftButton, {}, g->CellRect(1, 6).center());
    EXPECT_EQ(picks.attrs, (std::vector<int>{2, 1}));
    fr.SetDoubleClickCopy(false);
    click(fr.LeftPriceGrid, fr.LeftPriceGrid->CellRect(1, 6).center());
    EXPECT_EQ(picks.attrs, (std::vector<int>{2, 1, 3}));
}

// One record and the rows it must produce. An expected pair of empty strings is a check too: in
// the stock case it demands that the row after Yield, row 14, stays blank.
struct ExtraCase {
    const char* pairs;
    std::vector<std::pair<const char*, const char*>> rows;  // from row 11 on
};

TEST(QuoteFrame, ExtraInfoRowsOfStocksWarrantsAndCallableContracts) {
    FakePriceSource source;
    // Worked values: 1,234,567,890 shares at 10 make 12,345,678,900, shown as 12.35B. With bid 9
    // and ask 11 the mean is 10, so 2,500,000 shares give 25M.
    const ExtraCase cases[] = {
        // A stock: issued shares and market value shortened, an empty PE skipped.
        {"22|1|3|10|18|1234567890|102|3.5|",
         {{"Issued", "1.23B"}, {"Mkt Cap", "12.35B"}, {"Yield", "3.5"}, {"", ""}}},
        // Without a last price the market value comes from the mean of bid and ask.
        {"22|1|1|9|2|11|18|2500000|", {{"Issued", "2.5M"}, {"Mkt Cap", "25M"}}},
        // A warrant: the expiry shown as month and day.
        {"22|4|10|HSBC CALL|26|00005|29|2025/06/30|170|1|",
         {{"Und Sym", "00005"}, {"Expire", "06/30"}, {"Style", "European"}}},
        // An expiry that is not a date is shown as received.
        {"22|4|10|HSBC CALL|29|N/A|", {{"Expire", "N/A"}}},
        // A callable bull/bear contract: the category letter from the name's ninth place.
        {"22|4|10|HS#HSIRPr|29|2025/01/02|172|18000|",
         {{"Expire", "01/02"}, {"Call Prc", "18000"}, {"Category", "R"}}},
    };
    for (const ExtraCase& c : cases) {
        TAMSPriceFr fr(nullptr, Enhance1, 0);
        fr.setSymbol("5");
        // Wrapping pairs in QByteArray makes the plus a concatenation; two char pointers cannot be
        // added.
        source.feed("00005", "image|00005|0|00005|20|SEHK|" + QByteArray(c.pairs));
        for (size_t i = 0; i < c.rows.size(); ++i) {
            int r = 11 + int(i);
            EXPECT_EQ(fr.LeftPriceGrid->Cells(0, r), c.rows[i].first) << c.pairs << " row " << r;
            EXPECT_EQ(fr.LeftPriceGrid->Cells(1, r), c.rows[i].second) << c.pairs << " row " << r;
        }
    }
    // The 52-week rows push the extra rows down.
    TAMSPriceFr fr(nullptr, Enhance1, 0);
    fr.setSymbol("5");
    source.feed("00005", "image|00005|22|1|3|10|18|5000|131|12|132|8|");
    EXPECT_EQ(fr.LeftPriceGrid->Cells(0, 12), "52w Low");
    // With 52w Low on row 12, Issued starts on row 13 instead of 11.
    EXPECT_EQ(fr.LeftPriceGrid->Cells(0, 13), "Issued");
    EXPECT_EQ(fr.LeftPriceGrid->Cells(1, 13), "5K");
    // Only the taller layout has room for them.
    TAMSPriceFr normal(nullptr, Normal, 0);
    normal.setSymbol("5");
    // The empty values blank the two 52-week fields that the record above had filled.
    source.feed("00005", "update|00005|131||132||");
    EXPECT_EQ(normal.LeftPriceGrid->RowCount(), 13);
    EXPECT_EQ(normal.LeftPriceGrid->Cells(0, 11), "");
}

TEST(QuoteFrame, ExtraInfoCanBeSwitchedOffInTheSettings) {
    InFolder folder;
    // Written before the frame is built, so the setting is in place whenever the frame reads it.
    // Without it this record would put Issued on row 11, as in the cases above.
    folder.dir.write("zub.ini", "[CLIENT APP]\nAMSPriceExtraInfo=no\n");
    FakePriceSource source;
    TAMSPriceFr fr(nullptr, Enhance1, 0);
    fr.setSymbol("5");
    source.feed("00005", "image|00005|22|1|3|10|18|5000|");
    EXPECT_EQ(fr.LeftPriceGrid->Cells(0, 11), "");
}

TEST(QuoteFrame, DetailWindowShowsTheFullListAndFollowsTheItem) {
    FakePriceSource source;
    TAMSPriceFr fr(nullptr, Normal, 0);
    fr.setShowBrokerQueue(true);
    fr.setSymbol("5");
    source.feed("00005", "image|00005|0|00005|20|SEHK|22|0|");
    EXPECT_FALSE(fr.warrantDetail->isEnabled());
    EXPECT_FALSE(fr.warrantDetail->isVisible());
    source.feed("00005", "update|00005|22|4|10|HSBC CALL|27|65.5|");
    // Must hold before going on: a disabled QAction ignores trigger(), and no window would open.
    ASSERT_TRUE(fr.warrantDetail->isEnabled());
    fr.warrantDetail->trigger();
    QWidget* window = fr.detailWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "00005 Detail");
    EXPECT_TRUE(window->windowFlags() & Qt::Tool);
    auto* detail = window->findChild<TdetailFr*>();
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->grid->RowCount(), 9);
    EXPECT_EQ(detail->grid->Cells(0, 2), "Exercise Price");
    EXPECT_EQ(detail->grid->Cells(1, 2), "65.5");
    EXPECT_EQ(window->width(), detail->grid->GridWidth() + 20);
    source.feed("00005", "update|00005|27|66|");
    EXPECT_EQ(detail->grid->Cells(1, 2), "66");
    window->close();
    // Deferred deletion waits for an event loop, which the test does not run, so it is flushed
    // here. From this point window and detail dangle; the frame must have dropped its own pointer
    // as well.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(fr.detailWindow(), nullptr);
}

TEST(QuoteFrame, MarkersStandInOrderAndTheDualCounterMarkerSwitches) {
    FakePriceSource source;
    TAMSPriceFr fr(nullptr, Normal, 0);
    fr.show();
    fr.setSymbol("5");
    source.feed("00005",
                "image|00005|10|HSBC|3506|1|3500|1|3507|60|3514|2|3515|3000|3503|59|3501|58|"
                "3502|62|14|80005|");
    EXPECT_TRUE(fr.isPOSSymbol && fr.isVCMSymbol && fr.isDualSymbol);
    EXPECT_FALSE(fr.isCASSymbol);
    EXPECT_EQ(fr.markerP->x(), 70);
    EXPECT_LT(fr.markerP->x(), fr.markerV->x());
    EXPECT_LT(fr.markerV->x(), fr.markerD->x());
    EXPECT_GT(fr.Label1->x(), fr.markerD->x());
    EXPECT_EQ(fr.POSValue, "B > S: 3,000");
    // The band comes from attributes 3501 and 3502 (58 and 62); 3503 and 3507 (59 and 60) do not
    // enter it.
    EXPECT_EQ(fr.VCMValue, "58-62");
    click(fr.markerD, QPoint(5, 5));
    EXPECT_EQ(fr.symbol(), "80005");
}

TEST(QuoteFrame, GreyMarketCodesComeFromTheirListAndOthersAreRefused) {
    InFolder folder;
    folder.dir.write("zub.ini", "[CLIENT APP]\nGreyExchange=GEM\n");
    // The list is static and outlives the frames, so codes from an earlier test would change the
    // counts below.
    TAMSPriceFr::FGreyMktDataList().clear();
    FakePriceSource source;
    source.addRow("SYMBOL_GEM", "image|1|0|08001|");
    source.addRow("SYMBOL_GEM", "image|2|0|08009|", 3);  // not live: not offered
    auto fr = std::make_unique<TAMSPriceFr>(nullptr, Normal, 1);
    fr->show();
    ASSERT_NE(fr->symbolBox, nullptr);
    EXPECT_TRUE(fr->symbolEdit->isHidden());
    EXPECT_EQ(fr->symbolBox->count(), 1);

    fr->setSymbol("8002");
    EXPECT_EQ(fr->symbol(), "");
    EXPECT_EQ(fr->freeLabel1->text(), "Invalid symbol");
    // The refusal comes before the source is asked for an item.
    EXPECT_EQ(source.opened, 0);

    source.addRow("SYMBOL_GEM", "image|3|0|08002|");
    ASSERT_EQ(fr->symbolBox->count(), 2);
    // Setting the index from code does not emit activated, so the user's choice is imitated by
    // emitting the signal directly.
    emit fr->symbolBox->activated(1);
    EXPECT_EQ(fr->symbol(), "08002");

    // Five backspaces remove "08002" before the four digits are typed; the frame adds the leading
    // zero.
    QTest::keyClicks(fr->symbolBox->lineEdit(), "\b\b\b\b\b8001");
    QTest::keyClick(fr->symbolBox->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(fr->symbol(), "08001");
    EXPECT_EQ(fr->symbolBox->currentIndex(), 0);

    // A frame without a code shows its layout code once the list offers it.
    auto waiting = std::make_unique<TAMSPriceFr>(nullptr, Normal, 1);
    waiting->LayoutSymbol = "08003";
    source.addRow("SYMBOL_GEM", "image|4|0|08003|");
    EXPECT_EQ(waiting->symbol(), "08003");
    // Both frames must be gone before the listener count is read, hence the unique_ptr.
    fr.reset();
    waiting.reset();
    EXPECT_EQ(source.rowListeners("SYMBOL_GEM"), 0);
    TAMSPriceFr::FGreyMktDataList().clear();
}

}  // namespace

namespace {

TEST(QuoteFrame, LinkBoxesListTheirCodesAndStandFromTheRightEdge) {
    FakePriceSource source;
    TAMSPriceFr fr(nullptr, Normal, 0);
    fr.resize(700, 300);
    fr.setShowBrokerQueue(true);
    fr.setSymbol("5");
    // Codes may be parted by two blanks or by a comma with a trailing one. Each list still counts
    // two entries, so empty pieces are dropped.
    source.feed("00005", "image|00005|22|1|135|12345  23456|3200|9001, 9002,|");
    EXPECT_FALSE(fr.warrantBox->isHidden());
    EXPECT_EQ(fr.warrantBox->currentText(), "Warrant");
    EXPECT_EQ(fr.warrantBox->count(), 2);
    EXPECT_TRUE(fr.relatedBox->isHidden());
    EXPECT_EQ(fr.lpBox->count(), 2);
    int right = fr.Panel3->width() - 3;
    // QRect::right() is x + width - 1, so 1 is added to get the true edge: x 100 and width 50 give
    // 149, then 150.
    EXPECT_EQ(fr.warrantBox->geometry().right() + 1, right);  // in the related list's place
    EXPECT_EQ(fr.lpBox->geometry().right() + 1, fr.warrantBox->x() - 3);
    source.feed("00005", "update|00005|136|00011|");
    EXPECT_FALSE(fr.relatedBox->isHidden());
    EXPECT_EQ(fr.relatedBox->geometry().right() + 1, right);
    EXPECT_EQ(fr.warrantBox->geometry().right() + 1, fr.relatedBox->x() - 3);
    EXPECT_EQ(fr.lpBox->geometry().right() + 1, fr.warrantBox->x() - 3);
    emit fr.relatedBox->activated(0);
    EXPECT_EQ(fr.symbol(), "00011");
    EXPECT_TRUE(fr.relatedBox->isHidden());  // a new code hides the boxes until it redraws
}

TEST(DetailFrame, LabelsFirstValuesWithTheItemRowsFromTheFont) {
    FakePriceSource source;
    // Declared ahead of the frame, which is given its address, so the columns outlive it.
    TcolList cols;
    cols.AddColumn(3, "Last", rt::alRight, 0, -1, csNormal);
    cols.AddColumn(17, "Volume", rt::alRight, 0, 0, csNormal);
    TdetailFr fr;
    QFont f = fr.grid->font();
    f.setPointSize(12);
    // Set before the column list arrives, since the row height is checked against this font.
    fr.grid->setFont(f);
    fr.setColList(&cols);
    EXPECT_EQ(fr.grid->Cells(0, 1), "Volume");
    EXPECT_EQ(fr.grid->Cells(1, 1), "");
    EXPECT_EQ(fr.grid->DefaultRowHeight(), 21);
    EXPECT_EQ(fr.size(), QSize(fr.grid->GridWidth(), fr.grid->GridHeight()));
    TAttrObject* item = source.symbolOf("00005");
    source.feed("00005", "image|00005|3|10.5|17|12000|");
    fr.setData(item);
    EXPECT_EQ(fr.windowTitle(), "00005 Detail");
    EXPECT_EQ(fr.grid->Cells(1, 1), "12,000");
    source.feed("00005", "update|00005|17|13000|");
    EXPECT_EQ(fr.grid->Cells(1, 1), "13,000");
    fr.setData(nullptr);
    EXPECT_EQ(source.listeners("00005"), 0);
    // Letting go of the item ends the listening but leaves the last drawn values standing.
    EXPECT_EQ(fr.grid->Cells(1, 1), "13,000");
}

}  // namespace
