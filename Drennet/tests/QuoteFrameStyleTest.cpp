#include "AMSPriceFr.h"
#include "DrawnText.h"
#include "FakePriceSource.h"
#include "FennickSet.h"
#include "InFolder.h"

#include "TempDir.h"
#include "rtSysUtils.h"
#include "zubIni.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSet>
#include <gtest/gtest.h>

namespace {

const QByteArray kProfile =
    "[DefaultColor]\n"
    "coBuyColorBground=clRed\n"
    "coSellColorFground=$00112233\n"
    "coSellColorLabel=\n"
    "coFground=clBlue\n"
    "coBground=clYellow\n"
    "[Night]\n"
    "coBuyColorLabel=clLime\n"
    "coLabelBground=$00202020\n"
    "coLabelFground=clAqua\n"
    "[Broken]\n"
    "coBuyColorBground=clYellow\n"
    "coSellColorBground=not a colour\n"
    "coSellColorLabel=clRed\n";

TEST(QuoteFrameColors, SchemesFromTheProfileRepaintTheirCells) {
    InFolder folder;
    folder.dir.write("zubProfile.ini", kProfile);
    TAMSPriceFr fr(nullptr, Normal, 0);
    rt::TStringGrid* right = fr.RightPriceGrid;
    rt::TColor sellLabel = fr.SellLabelColor();
    fr.setLabelColor(rt::clRed);
    fr.setLabelTextColor(rt::clRed);

    fr.setColorScheme("");
    EXPECT_EQ(fr.ColorScheme(), "");
    EXPECT_EQ(fr.BuyColor(), rt::clRed);
    EXPECT_EQ(right->CellColor(0, 6), rt::clRed);
    EXPECT_EQ(right->CellColor(1, 12), rt::clRed);
    EXPECT_EQ(fr.SellTextColor(), rt::TColor(0x00112233));
    EXPECT_EQ(right->CellFontColor(3, 8), rt::TColor(0x00112233));
    EXPECT_EQ(right->CellFontColor(3, 6), rt::TColor(0x00112233));
    EXPECT_EQ(fr.SellLabelColor(), sellLabel);  // an empty value changes nothing
    // A scheme without label colours goes back to the window colours.
    EXPECT_EQ(fr.LabelColor(), rt::clWindow);
    EXPECT_EQ(fr.LeftPriceGrid->CellColor(0, 3), rt::clWindow);
    EXPECT_EQ(fr.LabelTextColor(), rt::clWindowText);
    EXPECT_EQ(right->CellFontColor(0, 7), rt::clWindowText);
    EXPECT_EQ(right->FontColor(), rt::clBlue);
    EXPECT_EQ(right->CellFontColor(2, 3), rt::clBlue);
    EXPECT_EQ(fr.LeftPriceGrid->FontColor(), rt::clBlue);
    EXPECT_EQ(fr.symbolEdit->FontColor(), rt::clBlue);
    EXPECT_EQ(fr.symbolEdit->Color(), rt::clYellow);

    fr.setColorScheme("Night");
    EXPECT_EQ(fr.ColorScheme(), "Night");
    EXPECT_EQ(fr.BuyLabelColor(), rt::clLime);
    EXPECT_EQ(right->CellColor(1, 7), rt::clLime);
    EXPECT_EQ(fr.queueGrid->CellColor(0, 0), rt::clLime);
    EXPECT_EQ(fr.BuyColor(), rt::clRed);  // absent keys keep their colours
    EXPECT_EQ(fr.LeftPriceGrid->CellColor(0, 3), rt::TColor(0x00202020));
    EXPECT_EQ(fr.LeftPriceGrid->CellFontColor(0, 3), rt::clAqua);
    EXPECT_EQ(fr.LabelTextColor(), rt::clAqua);
    // Aqua cannot be read on the pale sell label this scheme leaves as it was: that header
    // is drawn in black; on the lime buy label it is black too.
    EXPECT_EQ(fr.queueGrid->CellFontColor(4, 0), rt::clBlack);
    EXPECT_EQ(fr.queueGrid->CellFontColor(0, 0), rt::clBlack);

    // An unreadable colour stops the scheme; the keys before it stay applied.
    EXPECT_THROW(fr.setColorScheme("Broken"), rt::EConvertError);
    EXPECT_EQ(fr.BuyColor(), rt::clYellow);
    EXPECT_EQ(fr.SellLabelColor(), sellLabel);
}

// The size headers ("BID SIZE", "ASK SIZE") and the queue's BUY and SELL stand on the bid and
// ask label colours in the label ink; whichever of the demo's schemes is chosen, or none when
// the profile is missing (white on the designed pale lavender and pink), they are drawn in an
// ink that reads on their ground.
TEST(QuoteFrameColors, SizeAndQueueHeadersReadOnTheirLabelColoursInEveryDemoScheme) {
    InFolder folder;
    QFile shipped(QStringLiteral(KX2_REPO_DIR "/demo/zubProfile.ini"));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    const QByteArray profile = shipped.readAll();
    for (const QString scheme : {"", "DefaultColor", "BlackStyleColor", "DayStyleColor"}) {
        SCOPED_TRACE(scheme.isEmpty() ? "no profile" : scheme.toStdString());
        if (!scheme.isEmpty())
            folder.dir.write("zubProfile.ini", profile);
        TAMSPriceFr fr(nullptr, Normal, 0);
        fr.setShowBrokerQueue(true);
        fr.setColorScheme(scheme);
        fr.resize(700, 400);
        fr.show();
        QApplication::processEvents();
        const struct {
            rt::TStringGrid* grid;
            int col, row;
        } headers[] = {{fr.RightPriceGrid, 0, 7}, {fr.RightPriceGrid, 2, 7}, {fr.queueGrid, 0, 0},
                       {fr.queueGrid, 4, 0}};
        for (const auto& h : headers) {
            ASSERT_FALSE(h.grid->Cells(h.col, h.row).isEmpty());
            const QImage drawn = h.grid->grab().toImage();
            QColor ink, ground;
            EXPECT_GE(kx2test::inkOnGround(drawn, h.grid->CellRect(h.col, h.row).adjusted(1, 1, -1, -1),
                                           &ink, &ground),
                      3.0)
                << h.grid->Cells(h.col, h.row).toStdString() << ": " << ink.name().toStdString()
                << " on " << ground.name().toStdString();
        }
    }
}

TEST(QuoteFrameColors, WithoutAProfileNothingChanges) {
    InFolder folder;
    TAMSPriceFr fr(nullptr, Normal, 0);
    rt::TColor buy = fr.BuyColor();
    fr.setColorScheme("Night");
    EXPECT_EQ(fr.ColorScheme(), "");
    EXPECT_EQ(fr.BuyColor(), buy);
}

int size(const QFont& f) {
    return f.pointSize() > 0 ? f.pointSize() : f.pixelSize();
}

TEST(QuoteFrameFonts, LayoutFontsMoveWithThePriceFontSize) {
    for (TAMSPriceMode mode : {Normal, Enhance2}) {
        TAMSPriceFr fr(nullptr, mode, 0);
        rt::TStringGrid* g = fr.RightPriceGrid;
        int b = fr.bestRow();
        auto sizes = [&] {
            return std::vector<int>{size(g->CellFont(1, b)), size(g->CellFont(3, b)),
                                    size(g->CellFont(0, b)), size(g->CellFont(0, b + 1))};
        };
        EXPECT_EQ(sizes(), (std::vector<int>{16, 16, 9, 8})) << mode;
        QFont larger = fr.getTextFont();
        larger.setPointSize(larger.pointSize() + 2);
        fr.setTextFont(larger);
        EXPECT_EQ(sizes(), (std::vector<int>{18, 18, 11, 10})) << mode;
        EXPECT_EQ(size(fr.LeftPriceGrid->CellFont(1, 6)), 14);  // the last-price font
        fr.setTextFont(larger);
        EXPECT_EQ(sizes(), (std::vector<int>{18, 18, 11, 10})) << mode;
        EXPECT_EQ(g->DefaultRowHeight(), g->TextHeight("Mp"));
        QFont best = g->CellFont(1, b);
        EXPECT_EQ(g->RowHeights(b), g->TextHeight("Mp", &best));
        // A layout switch keeps the step against the designed size.
        fr.SetAMSPriceMode(Enhance1);
        EXPECT_EQ(size(g->CellFont(1, 6)), 18);
        EXPECT_EQ(size(g->CellFont(0, 6)), 11);
    }
}

TEST(QuoteFrameFonts, AutoFitSizesTheFontToTwelveRowsOfTheFrame) {
    // Hosted, as in a view: a top-level frame could not be made smaller than its grids.
    QWidget host;
    TAMSPriceFr& fr = *new TAMSPriceFr(&host, Normal, 0);
    fr.autoSizeFont = true;
    host.show();
    int header = fr.Panel3->height(), footer = fr.Panel2->height();
    auto rowOf = [&](int points) {
        QFont f = fr.getTextFont();
        f.setPointSize(points);
        return fr.RightPriceGrid->TextHeight("Mp", &f) + 2;
    };
    // The fitted font is the largest whose row fits, unless a step stopped changing it.
    auto fits = [&](int t) {
        int pt = fr.getTextFont().pointSize();
        return rowOf(pt) <= t && (rowOf(pt + 1) > t || rowOf(pt + 1) == rowOf(pt));
    };
    for (int t : {24, 13, 20}) {
        int before = fr.getTextFont().pointSize();
        fr.resize(400, t * 12 + 4 + header + footer);
        EXPECT_TRUE(fits(t)) << t << ": " << fr.getTextFont().pointSize();
        EXPECT_NE(fr.getTextFont().pointSize(), before) << t;
    }
    fr.autoSizeFont = false;
    int kept = fr.getTextFont().pointSize();
    fr.resize(400, 30 * 12 + 4 + header + footer);
    EXPECT_EQ(fr.getTextFont().pointSize(), kept);
}

TEST(QuoteFrameSizing, QueueAndPreferredSize) {
    FakePriceSource source;
    TAMSPriceFr fr(nullptr, Normal, 0);
    fr.resize(700, 300);
    fr.setShowBrokerQueue(true);
    EXPECT_EQ(fr.PreferredRect, QRect(0, 0, 700, 300));
    int queueWidth = fr.queueGrid->width();
    fr.setShowBrokerQueue(false);
    EXPECT_EQ(fr.PreferredRect, QRect(0, 0, 700 + 16 - queueWidth, 300));

    // With automatic sizing the preferred size follows the grids and the host is told.
    int told = 0;
    fr.OnSymbolChange = [&](void*) { ++told; };
    fr.IsAutoWidthAndHeight = true;
    fr.setShowBrokerQueue(true);
    EXPECT_EQ(told, 1);
    int width = qMax(255, fr.queueGrid->GridWidth()) + fr.RightPriceGrid->GridWidth() +
                fr.LeftPriceGrid->GridWidth() + 16;
    EXPECT_EQ(fr.PreferredRect.width(), width);
    // Without names the two outer columns are drawn in the font of the ask side's first.
    fr.setShowBrokerName(false);
    ASSERT_EQ(fr.queueGrid->ColCount(), 8);
    EXPECT_EQ(fr.queueGrid->CellFont(6, 1), fr.queueGrid->CellFont(4, 1));
    EXPECT_EQ(fr.queueGrid->CellFont(7, 1), fr.queueGrid->CellFont(4, 1));
    // Names take two wider columns a side.
    fr.setShowBrokerName(true);
    EXPECT_EQ(fr.queueGrid->ColCount(), 6);
    EXPECT_EQ(fr.queueGrid->ColWidths(2), 0);
    EXPECT_TRUE(fr.showBrokerNameAction->isChecked());
}

TEST(QuoteFramePalette, TwoHundredSixteenLevelsBuiltOnce) {
    const auto& palette = TAMSPriceFr::GetPalette();
    ASSERT_EQ(palette.size(), 216u);
    QSet<quint32> colours;
    for (const TPaletteEntry& e : palette) {
        EXPECT_EQ(e.peRed % 51 + e.peGreen % 51 + e.peBlue % 51, 0);
        EXPECT_EQ(e.peFlags, PC_NOCOLLAPSE);
        colours.insert(quint32(e.peRed) << 16 | quint32(e.peGreen) << 8 | e.peBlue);
    }
    EXPECT_EQ(colours.size(), 216);
    EXPECT_TRUE(colours.contains(0xFFFFFF));
    EXPECT_EQ(&TAMSPriceFr::GetPalette(), &palette);
}

}  // namespace
