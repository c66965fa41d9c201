#include "ChinaAMSPriceFr.h"
#include "ElidedLabel.h"

#include "InFolder.h"
#include "LiveMdsFeed.h"
#include "PropertySetting.h"
#include "SelectAttr.h"
#include "WaitUntil.h"
#include "zubFormat.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// Sets the program-wide bond style for one test.
struct ChinaBondStyle {
    int previous = BondPriceStyle;
    explicit ChinaBondStyle(int style) { BondPriceStyle = style; }
    ~ChinaBondStyle() { BondPriceStyle = previous; }
};

struct ChinaBondCase {
    int style;
    const char* text;
    bool valid;
    int denominator;
    double value;
};

class ChinaBondTexts : public ::testing::TestWithParam<ChinaBondCase> {};

TEST_P(ChinaBondTexts, ReadsWholeAndFractionTexts) {
    const ChinaBondCase& c = GetParam();
    ChinaBondStyle style(c.style);
    TChinaAMSPriceFr fr;
    EXPECT_EQ(fr.isBondValueValid(c.text), c.valid);
    EXPECT_DOUBLE_EQ(fr.genBondValueByStr(c.text, c.denominator), c.value);
}

INSTANTIATE_TEST_SUITE_P(Cases, ChinaBondTexts,
                         ::testing::Values(ChinaBondCase{0, "99-16 1/4", true, 32, 99.5078125},
                                           ChinaBondCase{0, "99-16", true, 32, 99.5},
                                           ChinaBondCase{0, "-99-16", true, 32, -99.5},
                                           ChinaBondCase{0, "1,099-16", true, 32, 1099.5},
                                           ChinaBondCase{0, "99.5", false, 32, 99.5},
                                           ChinaBondCase{0, "99-x", false, 32, 99},
                                           ChinaBondCase{0, "99-16", true, 0, 0},
                                           ChinaBondCase{0, "", true, 32, 0},
                                           ChinaBondCase{1, "99 1/2", true, 32, 99.5},
                                           ChinaBondCase{1, "-99 1/2", true, 32, -99.5},
                                           ChinaBondCase{1, "99 0/2", false, 32, 0},
                                           ChinaBondCase{1, "99.25", false, 32, 99.25}));

TEST(ChinaQuoteValues, WritesBondsInWholeAndFractionsAndClamps) {
    EXPECT_EQ(TChinaAMSPriceFr::BondFormatFloat(32, 99.5078125), "99-16 1/4");
    EXPECT_EQ(TChinaAMSPriceFr::BondFormatFloat(32, 99.5), "99-16 ");
    EXPECT_EQ(TChinaAMSPriceFr::BondFormatFloat(32, -99.515625), "-99-16 1/2");
    TChinaAMSPriceFr fr;
    EXPECT_EQ(fr.CheckValue(3e9), 2e9);
    EXPECT_EQ(fr.CheckValue(-3e9), -2e9);
    EXPECT_EQ(TChinaAMSPriceFr::toNumber("1,234.5"), 1234.5);
    EXPECT_EQ(TChinaAMSPriceFr::toNumber("abc"), 0);
}

struct ChinaPicks {
    std::vector<int> seen;
    int owner = 0;
    ChinaPicks() {
        defaultSelection.AddOnSelect(
            &owner, [this](TAttrObject*, int attr, bool) { seen.push_back(attr); }, &owner);
    }
    ~ChinaPicks() { defaultSelection.DeleteOnSelect(&owner, &owner); }
};

TEST(ChinaQuote, ShowsTheLiveBondInFractionsWithItsNameAndPicksPrices) {
    InFolder folder;
    ChinaBondStyle style(0);
    LiveMdsFeed feed;
    const int language = CurrentLangID;
    TChinaAMSPriceFr fr;
    fr.resize(339, 358);
    fr.show();
    fr.setSymbol("101901");
    ASSERT_TRUE(kx2test::waitUntil([&] { return !fr.AskPriceGrid->Cells(1, 4).isEmpty(); }));
    // Best ask at the bottom of the ask ladder, best bid on top of the bid ladder.
    EXPECT_EQ(fr.AskPriceGrid->Cells(1, 4), "99-16 1/4");
    EXPECT_EQ(fr.BidPriceGrid->Cells(1, 0), "99-16 ");
    EXPECT_EQ(fr.AskPriceGrid->Cells(0, 4), QString::fromUtf8("Ask①"));
    EXPECT_EQ(fr.BidPriceGrid->Cells(0, 4), QString::fromUtf8("Bid⑤"));
    EXPECT_EQ(fr.DetailedInfoGrid->Cells(1, 5), "109-15 3/4");  // up limit 109.4921875
    EXPECT_EQ(fr.lblSymbol->text(), QString::fromUtf8("101901 SHENHE BOND 19 深河債券"));
    // What is drawn stays inside the window, however narrow: the code box holds all six
    // digits, and a name longer than its room ends in an ellipsis at the window's edge.
    for (int width : {339, 230}) {
        fr.resize(width, 358);
        QCoreApplication::processEvents();
        const auto* label = static_cast<const TElidedLabel*>(fr.lblSymbol);
        EXPECT_LE(label->mapTo(&fr, label->rect().topRight()).x(), fr.width()) << width;
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->shownText()),
                  label->contentsRect().width()) << width;
        if (label->fontMetrics().horizontalAdvance(label->text()) > label->contentsRect().width())
            EXPECT_TRUE(label->shownText().endsWith(QChar(0x2026))) << width;
        EXPECT_LE(fr.edtSymbol->fontMetrics().horizontalAdvance(fr.edtSymbol->text()),
                  fr.edtSymbol->width() - 6);
    }
    fr.resize(339, 358);
    // Prices against the previous close 99.4921875.
    EXPECT_EQ(fr.AskPriceGrid->CellFontColor(1, 4), fr.UpPriColor);
    EXPECT_EQ(fr.DetailedInfoGrid->CellFontColor(1, 1), fr.ClosePriColor);
    EXPECT_EQ(fr.DetailedInfoGrid->CellFontColor(1, 4), fr.DownPriColor);
    // The Simplified Chinese name travels in its own code page.
    CurrentLangID = 3;
    fr.refresh();
    EXPECT_EQ(fr.lblSymbol->text(), QString::fromUtf8("101901 SHENHE BOND 19 深河债券"));
    CurrentLangID = language;

    ChinaPicks picks;
    auto click = [](rt::TStringGrid* g, int c, int r) {
        QTest::mouseClick(g, Qt::LeftButton, {}, g->CellRect(c, r).center());
    };
    click(fr.AskPriceGrid, 1, 4);
    click(fr.AskPriceGrid, 0, 4);  // a label cannot be picked
    click(fr.BidPriceGrid, 3, 1);
    click(fr.DetailedInfoGrid, 1, 2);  // the change is not an attribute to pick
    click(fr.DetailedInfoGrid, 3, 2);
    EXPECT_EQ(picks.seen, (std::vector<int>{2, 51, 32}));
}

struct ChinaSelectCase {
    TChinaAMSPriceFr::TAMSPriceMode mode;
    TChinaAMSSelectList::TAMSGridType grid;
    int col, row, attr;
};

TEST(ChinaQuote, CellsOfTheThreeGridsStandForTheirAttributes) {
    const ChinaSelectCase cases[] = {
        {TChinaAMSPriceFr::apmFiveMode, TChinaAMSSelectList::agtAskPrice, 1, 0, 94},
        {TChinaAMSPriceFr::apmFiveMode, TChinaAMSSelectList::agtAskPrice, 1, 4, 2},
        {TChinaAMSPriceFr::apmFiveMode, TChinaAMSSelectList::agtAskPrice, 3, 3, 61},
        {TChinaAMSPriceFr::apmFiveMode, TChinaAMSSelectList::agtAskPrice, 1, 5, -1},
        {TChinaAMSPriceFr::apmFiveMode, TChinaAMSSelectList::agtBidPrice, 1, 0, 1},
        {TChinaAMSPriceFr::apmFiveMode, TChinaAMSSelectList::agtBidPrice, 3, 4, 54},
        {TChinaAMSPriceFr::apmFiveMode, TChinaAMSSelectList::agtBidPrice, 0, 0, -1},
        {TChinaAMSPriceFr::apmTenMode, TChinaAMSSelectList::agtAskPrice, 1, 0, 3194},
        {TChinaAMSPriceFr::apmTenMode, TChinaAMSSelectList::agtAskPrice, 1, 5, 94},
        {TChinaAMSPriceFr::apmTenMode, TChinaAMSSelectList::agtAskPrice, 1, 9, 2},
        {TChinaAMSPriceFr::apmTenMode, TChinaAMSSelectList::agtAskPrice, 3, 4, 3165},
        {TChinaAMSPriceFr::apmTenMode, TChinaAMSSelectList::agtBidPrice, 1, 5, 3180},
        {TChinaAMSPriceFr::apmTenMode, TChinaAMSSelectList::agtBidPrice, 3, 9, 3159},
        {TChinaAMSPriceFr::apmTenMode, TChinaAMSSelectList::agtDetailed, 1, 0, 3},
        {TChinaAMSPriceFr::apmTenMode, TChinaAMSSelectList::agtDetailed, 1, 1, 31},
        {TChinaAMSPriceFr::apmTenMode, TChinaAMSSelectList::agtDetailed, 3, 0, 133},
        {TChinaAMSPriceFr::apmTenMode, TChinaAMSSelectList::agtDetailed, 3, 1, 37},
        {TChinaAMSPriceFr::apmTenMode, TChinaAMSSelectList::agtDetailed, 3, 3, -1},
        {TChinaAMSPriceFr::apmTenMode, TChinaAMSSelectList::agtCommittee, 1, 0, -1},
    };
    for (const ChinaSelectCase& c : cases) {
        TChinaAMSSelectList list;
        list.setupSelection(c.mode);
        EXPECT_EQ(list.attrOf(c.col, c.row, c.grid), c.attr)
            << c.mode << " grid " << c.grid << " " << c.col << "," << c.row;
    }
}

TEST(ChinaQuote, CommitteeLineSizingMultiplierAndRefusedSymbols) {
    InFolder folder;
    ChinaBondStyle style(0);
    LiveMdsFeed feed;
    feed.mds.setImage("600001",
                      "0|600001|21|TEST|31|10|3|10.5|16|10|51|20|19|5|61|5|1|10.49|2|10.5|");
    TChinaAMSPriceFr fr;
    int reportedWidth = 0;
    fr.SetOnSizeChanged([&](int w) { reportedWidth = w; });
    fr.SetAMSPriceMode(TChinaAMSPriceFr::apmTenMode);
    fr.setSymbol("600001");
    ASSERT_TRUE(kx2test::waitUntil([&] { return !fr.CommitteeGrid->Cells(1, 0).isEmpty(); }));
    // Two decimals as the price grids write them: zero decimals blank, so columns align.
    EXPECT_EQ(fr.CommitteeGrid->Cells(1, 0), myFormatfloat(50.0, 2, true, false, false) + "%");
    EXPECT_TRUE(fr.CommitteeGrid->Cells(1, 0).startsWith("50"));
    EXPECT_EQ(fr.CommitteeGrid->Cells(3, 0), "20");
    EXPECT_EQ(fr.CommitteeGrid->CellFontColor(1, 0), fr.UpPriColor);
    EXPECT_EQ(fr.CommitteeGrid->CellFontColor(3, 0), fr.UpPriColor);
    EXPECT_EQ(fr.NewRect().height(), 585);
    // Price columns follow the longest price text, in pixels at the frame's resolution.
    int longest = 0;
    for (rt::TStringGrid* g : {fr.AskPriceGrid, fr.BidPriceGrid})
        for (int r = 0; r < 10; ++r)
            longest = qMax(longest, int(g->Cells(1, r).size()));
    for (int r = 0; r < 6; ++r)
        longest = qMax(longest, int(fr.DetailedInfoGrid->Cells(1, r).size()));
    const QFont font = fr.AskPriceGrid->font();
    const double points =
        font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 72.0 / fr.logicalDpiY();
    const int unit = int(std::lround(points * fr.logicalDpiY() / 72.0));
    const int f = unit * qMax(longest, 3);
    EXPECT_EQ(fr.PriceAutoColWidth(), f - f / 3 + 4);
    EXPECT_EQ(fr.AskPriceGrid->ColWidths(1), fr.PriceAutoColWidth());
    EXPECT_GT(reportedWidth, 0);
    // No quantities on either side: the committee cells empty.
    feed.mds.pushUpdate("600001", "16||51||19||61||");
    ASSERT_TRUE(kx2test::waitUntil([&] { return fr.CommitteeGrid->Cells(1, 0).isEmpty(); }));
    EXPECT_EQ(fr.CommitteeGrid->Cells(3, 0), "");

    // A fund quoted per hundred units: its multiplier applies, with the frame's decimals.
    fr.setSymbol("510050");
    fr.SetPricePrecision(2);
    EXPECT_TRUE(kx2test::waitUntil([&] { return fr.SetValue("510050", 2.715) == "271.50"; }));
    EXPECT_FALSE(fr.denominatorKnown());

    // A code that cannot travel as one request field never subscribes.
    TAttrObject* before = fr.uAMSPriceData();
    fr.setSymbol("600|1");
    fr.setSymbol("6000\r\n01");
    EXPECT_EQ(fr.uAMSPriceData(), before);
    EXPECT_EQ(fr.edtSymbol->text(), "510050");
}

}  // namespace
