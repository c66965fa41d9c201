/*
 * Drives a TTopPriceFr against a fake price source, with no server involved. One test checks the
 * default choices and how each code changes the price grid's columns; the other feeds a ranking,
 * then switches lists and expects rows and listeners to be gone. Both build the folder and source
 * before the frame, so the frame is destroyed first.
 */
#include "topPriceFr.h"

#include "FakePriceSource.h"
#include "FennickSet.h"
#include "InFolder.h"
#include "colList.h"
#include "multiPriceFr.h"
#include "zubIni.h"

#include <QDir>
#include <gtest/gtest.h>

TEST(TopPrice, DefaultChoicesAndColumnSetsFollowTheCaption) {
    InFolder folder;
    FakePriceSource source;
    TTopPriceFr fr;
    ASSERT_EQ(fr.topBox->count(), 8);
    EXPECT_EQ(fr.topBox->itemText(0), "Top Up Stocks");
    EXPECT_EQ(fr.topBox->itemText(7), "Most Active Warrants by Volume");
    struct Case {
        const char* code;
        int thirdAttr;
    };
    for (const Case& c : {Case{"MOVEDOWNSEHK", 130}, Case{"ACTVOLSEHK", 17},
                          Case{"ACTTURNWSEHK", 38}, Case{"MOVEUPSEHK", 130}}) {
        SCOPED_TRACE(c.code);
        fr.setSymbol(c.code);
        EXPECT_EQ(fr.multiPrice->getColList()->getColInfo(2)->attr, c.thirdAttr);
        EXPECT_EQ(fr.multiPrice->getColList()->getColInfo(0)->attr, 0);
    }
    // The loop ends on MOVEUPSEHK, so this label belongs to that code's column set.
    EXPECT_EQ(fr.multiPrice->getColList()->getColInfo(2)->showLabel, "%Change");
}

TEST(TopPrice, RankingFillsRowsAndSwitchingClearsThem) {
    InFolder folder("[TOPCHOICE]\nMOVEUPSEHK=Top Up Stocks\nHOT=Hot list\n");
    FakePriceSource source;
    TTopPriceFr fr;
    ASSERT_EQ(fr.topBox->count(), 2);
    fr.topBox->setCurrentIndex(0);  // the user picks the list
    EXPECT_EQ(fr.currentKey(), "MOVEUPSEHK");
    // Fields 200 to 209 carry codes 700 to 709 in rank order; field 209 holds 709, which row 9
    // shows padded as 00709.
    QByteArray ranking = "image|MOVEUPSEHK|";
    for (int i = 0; i < 10; ++i)
        ranking += QByteArray::number(200 + i) + "|" + QByteArray::number(700 + i) + "|";
    source.feed("MOVEUPSEHK", ranking);
    ASSERT_EQ(fr.multiPrice->getCount(), 10);
    EXPECT_EQ(fr.multiPrice->getSymbol(9), "00709");
    source.feed("MOVEUPSEHK", "update|MOVEUPSEHK|200|5|201|941|202|388|203|2800|204|1|");
    EXPECT_EQ(fr.multiPrice->getSymbol(0), "00005");
    EXPECT_EQ(fr.multiPrice->getSymbol(9), "00709");  // rows past a shorter update stay
    TcolList* before = fr.multiPrice->getColList();
    fr.setSymbol("HOT");  // no set named in "Hot list": the columns stay
    EXPECT_EQ(fr.multiPrice->getCount(), 0);
    EXPECT_EQ(fr.multiPrice->getColList(), before);
    // Switching must release both the ranking record and the stocks it listed, 00700 having
    // already been displaced by the update.
    EXPECT_EQ(source.listeners("MOVEUPSEHK"), 0);
    EXPECT_EQ(source.listeners("00700"), 0);
}
