#include "brokerSearch.h"

#include "FakePriceSource.h"
#include "InFolder.h"
#include "rtStringGrid.h"
#include "zubBroker.h"
#include "zubIni.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

TEST(BrokerSearch, TypedBrokerFillsBothSidesByPosition) {
    FakePriceSource source;
    zubBroker::setupBrokerMap();  // no names loaded
    TbrokerSearch fr;
    QTest::keyClicks(fr.brokerEdit, "5");
    QTest::keyClick(fr.brokerEdit, Qt::Key_Return);
    EXPECT_EQ(fr.brokerEdit->text(), "0005");
    EXPECT_EQ(fr.brokerLabel->text(), "");
    EXPECT_EQ(source.listeners("BID_0005"), 1);
    QByteArray sell;
    for (int i = 1; i <= 45; ++i)
        sell += QByteArray::number(i) + (i < 45 ? "," : "");
    source.feed("BID_0005", "image|BID_0005|120|1,0,3|121|" + sell + "|");
    EXPECT_EQ(fr.brGrid->Cells(0, 1), "1");
    EXPECT_EQ(fr.brGrid->Cells(0, 2), "");
    EXPECT_EQ(fr.brGrid->Cells(0, 3), "3");
    EXPECT_EQ(fr.brGrid->Cells(1, 1), "");
    EXPECT_EQ(fr.brGrid->Cells(4, 1), "1");
    EXPECT_EQ(fr.brGrid->Cells(7, 10), "40");  // the first 40 only
    // A broker without data yet empties every data cell at once; the bands keep colours.
    fr.setSymbol("123");
    EXPECT_EQ(fr.brokerEdit->text(), "0123");
    EXPECT_EQ(fr.brGrid->Cells(0, 1), "");
    EXPECT_EQ(fr.brGrid->Cells(7, 10), "");
    EXPECT_EQ(fr.brGrid->CellColor(0, 0), fr.BuyLabelColor());
    EXPECT_EQ(source.listeners("BID_0005"), 0);
    // A broker text with a line end never reaches the server.
    const int opened = source.opened;
    fr.setSymbol("1|open");
    EXPECT_EQ(source.opened, opened);
    EXPECT_EQ(fr.brokerEdit->text(), "0123");
}

TEST(BrokerSearch, SchemeAndFontKeepTheSideColours) {
    InFolder folder;
    folder.dir.write("zubProfile.ini", "[Band]\ncoSellColorLabel=clRed\n");
    {
        FakePriceSource source;
        TbrokerSearch fr;
        const rt::TColor sellBack = fr.SellColor(), buyLabel = fr.BuyLabelColor();
        fr.setColorScheme("Band");
        EXPECT_EQ(fr.SellLabelColor(), rt::clRed);
        EXPECT_EQ(fr.brGrid->CellColor(5, 0), rt::clRed);
        EXPECT_EQ(fr.SellColor(), sellBack);
        EXPECT_EQ(fr.BuyLabelColor(), buyLabel);
        QFont f(QStringLiteral("Arial"));
        f.setPointSize(12);
        fr.setTextFont(f);
        EXPECT_EQ(fr.brGrid->DefaultRowHeight(), 21);  // 12 points x 1.75
        EXPECT_EQ(fr.brGrid->CellFontColor(1, 3), fr.BuyTextColor());
        EXPECT_EQ(fr.brGrid->CellFontColor(6, 3), fr.SellTextColor());
    }
}
