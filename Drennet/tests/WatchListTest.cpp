#include "multiPriceFr.h"

#include "FakePriceSource.h"
#include "LiveMdsFeed.h"
#include "FrozenClock.h"
#include "KX2Dialogs.h"
#include "MdsSimulator.h"
#include "DialogAnswerer.h"
#include "SelectAttr.h"
#include "InFolder.h"
#include "WaitUntil.h"
#include "subItem.h"
#include "subMgr.h"
#include "subPriceSource.h"
#include "zubFormat.h"
#include "zubIni.h"
#include "zubServiceClient.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Column of an attribute in the frame's set.
int watchListColumn(const TmultiPriceFr& fr, int attr) {
    return fr.getColList()->indexOf(QString::number(attr));
}

QString watchListCell(const TmultiPriceFr& fr, int attr, int entry) {
    return fr.MultiPricing->Cells(watchListColumn(fr, attr), entry + 1).trimmed();
}

}  // namespace

TEST(WatchList, StreamsRowsFromTheServerAndLeavesNoListenerBehind) {
    InFolder folder;
    LiveMdsFeed feed;
    auto fr = std::make_unique<TmultiPriceFr>();
    fr->setCommaSymbols("5,700");
    EXPECT_EQ(fr->getCommaSymbols(), "00005,00700");
    ASSERT_TRUE(kx2test::waitUntil([&] { return watchListCell(*fr, 3, 1) == "318.4"; }))
        << watchListCell(*fr, 3, 1).toStdString();
    EXPECT_EQ(watchListCell(*fr, 3, 0), "61.5");
    EXPECT_EQ(watchListCell(*fr, -1, 0), "00005");
    EXPECT_EQ(watchListCell(*fr, 48, 0), "+0.3");
    feed.mds.sendUpdates();
    EXPECT_TRUE(kx2test::waitUntil([&] { return watchListCell(*fr, 3, 0) == "61.55"; }));
    EXPECT_EQ(watchListCell(*fr, 48, 0), "+0.35");
    TsubItem* item = feed.mgr->findItem("00005");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->listenerCount(), 1);
    fr.reset();
    EXPECT_EQ(item->listenerCount(), 0);
    EXPECT_EQ(feed.mgr->findItem("00700")->listenerCount(), 0);
}

TEST(WatchList, RowRulesForSymbolsDuplicatesAndLimits) {
    InFolder folder;
    FakePriceSource source;
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrOk); });
    {
        TmultiPriceFr fr;
        fr.setSymbol(5, "700");
        EXPECT_EQ(fr.MultiPricing->RowCount(), 7);
        EXPECT_EQ(fr.getCount(), 6);
        EXPECT_EQ(fr.getSymbol(5), "00700");
        EXPECT_EQ(fr.getSymbol(2), "");
        EXPECT_EQ(source.opened, 1);
        EXPECT_EQ(fr.getSymbol(-1), "");
        EXPECT_EQ(fr.getSymbol(99), "");
    }
    {
        // A duplicate is refused silently; with the check off the symbol moves.
        TmultiPriceFr fr;
        fr.setCommaSymbols("5,700,941");
        fr.setSymbol(2, "5");
        EXPECT_EQ(fr.getCommaSymbols(), "00005,00700,00941");
        EXPECT_EQ(fr.MultiPricing->Cells(0, 3), "00941");
        fr.CheckDuplicateSymbol = false;
        fr.setSymbol(2, "5");
        EXPECT_EQ(fr.getSymbol(0), "");
        EXPECT_EQ(fr.getSymbol(2), "00005");
        EXPECT_EQ(source.listeners("00941"), 0);
        EXPECT_EQ(source.listeners("00005"), 1);
    }
    {
        // An empty symbol removes a middle row but only empties the last one.
        TmultiPriceFr fr;
        fr.setCommaSymbols("5,700,941");
        fr.setSymbol(1, "");
        EXPECT_EQ(fr.getCommaSymbols(), "00005,00941");
        EXPECT_EQ(source.listeners("00700"), 0);
        EXPECT_EQ(fr.MultiPricing->Cells(0, 2), "00941");
        fr.setSymbol(1, "");
        EXPECT_EQ(fr.getCount(), 2);
        EXPECT_EQ(fr.getSymbol(1), "");
    }
    {
        // At the limit a row already listed may change; a new row is refused with a warning.
        TmultiPriceFr fr;
        fr.MaxSymbolCount = 3;
        fr.setCommaSymbols("5,700,941");
        fr.setSymbol(1, "388");
        EXPECT_EQ(fr.getSymbol(1), "00388");
        EXPECT_EQ(dialogs.count(), 0);
        fr.setSymbol(3, "2800");
        EXPECT_EQ(fr.getCount(), 3);
        ASSERT_EQ(dialogs.count(), 1);
        EXPECT_EQ(dialogs.lastText(), "Exceed the max allowed symbol count 3!");
        EXPECT_EQ(dialogs.requests().last().type, rt::mtWarning);
        fr.PopUpMaxCountWarning = false;
        fr.setSymbol(4, "2800");
        EXPECT_EQ(dialogs.count(), 1);
    }
    {
        TmultiPriceFr fr;
        fr.setCommaSymbols("700,5,,941");
        EXPECT_EQ(fr.getCount(), 4);
        EXPECT_EQ(fr.getSymbol(2), "");
        EXPECT_EQ(fr.getCommaSymbols(), "00700,00005,,00941");
        // A saved or hosted symbol with a line end or separator never reaches the server.
        const int opened = source.opened;
        fr.setSymbol(0, "7\r\nclose|00005|");
        EXPECT_EQ(source.opened, opened);
        EXPECT_EQ(fr.getSymbol(0), "00700");
        fr.clear();
        EXPECT_EQ(fr.getCount(), 0);
        EXPECT_EQ(fr.MultiPricing->RowCount(), 2);
        EXPECT_EQ(source.listeners("00700"), 0);
    }
}

TEST(WatchList, ThrottledUpdatesRepaintOncePerInterval) {
    struct Case {
        const char* setting;
        int interval;
    };
    for (const Case& c : {Case{"500", 500}, Case{"soon", 200}}) {
        SCOPED_TRACE(c.setting);
        InFolder folder("[CLIENT APP]\nMarketPriceRefreshInterval=" +
                               QByteArray(c.setting) + "\n");
        kx2test::FrozenClock clock;
        FakePriceSource source;
        TmultiPriceFr fr;
        EXPECT_TRUE(fr.Throttled());
        EXPECT_EQ(fr.RefreshInterval(), c.interval);
        clock.advance(c.interval + 1);
        fr.setSymbol(0, "5");
        // The first update after a quiet interval paints at once; the rest wait for the timer.
        source.feed("00005", "image|00005|3|10.00|31|9.90|");
        EXPECT_EQ(watchListCell(fr, 3, 0), "10");
        for (int i = 1; i <= 9; ++i) {
            clock.advance(10);
            source.feed("00005", "update|00005|3|10.0" + QByteArray::number(i) + "|");
        }
        EXPECT_EQ(watchListCell(fr, 3, 0), "10");
        clock.advance(c.interval);
        EXPECT_EQ(watchListCell(fr, 3, 0), "10.09");
        // An update well after the last repaint paints at once.
        clock.advance(c.interval + 100);
        source.feed("00005", "update|00005|3|10.5|");
        EXPECT_EQ(watchListCell(fr, 3, 0), "10.5");
    }
}

TEST(WatchList, UpdatesRewriteWhatTheyCarriedAndImagesTheWholeRow) {
    InFolder folder;
    kx2test::FrozenClock clock;
    FakePriceSource source;
    TmultiPriceFr fr;
    fr.setSymbol(0, "5");
    const QByteArray image =
        "image|00005|1|61.4|2|61.5|3|61.5|16|8000|19|6000|17|1200000|"
        "38|73800000|31|61.2|21|HSBC|36|HSBC|20|SEHK|22|1|133|61.3|";
    source.feed("00005", image);
    ASSERT_EQ(watchListCell(fr, 17, 0), "1.2  M");
    // A cell whose inputs an update does not carry is left as it stands.
    const int volume = watchListColumn(fr, 17);
    fr.MultiPricing->setCells(volume, 1, "untouched");
    source.feed("00005", "update|00005|3|61.6|1|61.55|");
    EXPECT_EQ(watchListCell(fr, 3, 0), "61.6");
    EXPECT_EQ(watchListCell(fr, 1, 0), "61.55");
    EXPECT_EQ(watchListCell(fr, 48, 0), "+0.4");  // the change follows the last price
    EXPECT_EQ(watchListCell(fr, 17, 0), "untouched");
    // An image rewrites every cell, and one it no longer holds is emptied.
    QByteArray withoutVolume = image;
    withoutVolume.replace("17|1200000|", "");
    source.feed("00005", withoutVolume);
    EXPECT_EQ(watchListCell(fr, 17, 0), "");
    EXPECT_EQ(watchListCell(fr, 3, 0), "61.5");
    // Updates held back by the refresh interval write everything any of them carried.
    fr.SetRefreshInterval(500);
    source.feed("00005", "update|00005|16|9000|");
    source.feed("00005", "update|00005|19|7000|");
    source.feed("00005", "update|00005|3|61.7|");
    clock.advance(500);
    EXPECT_EQ(watchListCell(fr, 16, 0), "9,000");
    EXPECT_EQ(watchListCell(fr, 19, 0), "7,000");
    EXPECT_EQ(watchListCell(fr, 3, 0), "61.7");
    EXPECT_EQ(watchListCell(fr, 48, 0), "+0.5");
    // A refresh outside the feed (new columns, style or precision) writes the whole row.
    fr.MultiPricing->setCells(volume, 1, "untouched");
    clock.advance(500);
    fr.ForceRefreshAll();
    EXPECT_EQ(watchListCell(fr, 17, 0), "");
}

// A list behind another tab spends nothing on its updates, and once shown it shows what a
// list that never hid shows.
TEST(WatchList, AListBehindAnotherTabCatchesUpWhenShown) {
    InFolder folder;
    kx2test::FrozenClock clock;
    FakePriceSource source;
    QTabWidget tabs;
    auto* shown = new TmultiPriceFr;
    auto* behind = new TmultiPriceFr;
    tabs.addTab(shown, QStringLiteral("1"));
    tabs.addTab(behind, QStringLiteral("2"));
    shown->setSymbol(0, "5");
    behind->setSymbol(0, "5");
    source.feed("00005", "image|00005|1|61.4|2|61.5|3|61.5|16|8000|19|6000|17|1200000|"
                         "38|73800000|31|61.2|21|HSBC|36|HSBC|20|SEHK|22|1|133|61.3|");
    tabs.show();
    ASSERT_TRUE(kx2test::waitUntil([&] { return shown->isVisible(); }));
    ASSERT_EQ(watchListCell(*behind, 3, 0), "61.5");  // written before the window showed
    source.feed("00005", "update|00005|3|61.6|17|1300000|");
    source.feed("00005", "update|00005|1|61.55|");
    EXPECT_EQ(watchListCell(*shown, 3, 0), "61.6");
    EXPECT_EQ(watchListCell(*behind, 3, 0), "61.5");
    tabs.setCurrentIndex(1);
    for (int attr : {1, 2, 3, 17, 48})
        EXPECT_EQ(watchListCell(*behind, attr, 0), watchListCell(*shown, attr, 0)) << attr;
    // Dropped while hidden: the row leaves no pending refresh behind.
    tabs.setCurrentIndex(0);
    source.feed("00005", "update|00005|3|61.7|");
    behind->clear();
    tabs.setCurrentIndex(1);
    EXPECT_EQ(behind->MultiPricing->RowCount(), 2);
}

// A shown list leaves the rows an update reaches out of view unwritten until they come into
// view (the window grows, the list scrolls); each cell then shows, in its text and colours,
// what a list that wrote every update shows, ticks included.
TEST(WatchList, RowsOutOfViewShowTheirUpdatesWhenTheyComeIntoView) {
    InFolder folder;
    kx2test::FrozenClock clock;
    const bool tickDefault = DefaultShowUpDownTick;
    DefaultShowUpDownTick = true;
    TmultiPriceFr::resetDefaultColumns();
    constexpr int kRows = 40;
    const auto code = [](int row) { return QString::number(1001 + row).rightJustified(5, u'0'); };
    struct Update {
        int row;
        const char* pairs;
    };
    const Update updates[] = {
        {0, "3|10.1|1|10.05|"},        // in view
        {35, "3|10.2|"},               // out of view: up, then down
        {35, "3|10.1|"},
        {36, "3|9.8|17|2000000|"},     // down, then up
        {36, "3|9.9|"},
        {37, "16|9000|"},              // a size alone
        {38, "3|10|1|9.95|"},          // back to the close
        {7, "1|9.5|2|10.5|"},          // in view once the window grows
        {39, "3|10.4|"},               // up, the same again, then the image's values again
        {39, "3|10.4|"},
        {39, "1|9.9|2|10.1|3|10|"},
        {2, "3|11|"},
    };
    // Every cell's text, font colour and colour after the table, the list scrolled through.
    const auto play = [&](bool shown) {
        FakePriceSource source;
        TmultiPriceFr fr;
        fr.UpColor = rt::clGreen;
        fr.DownColor = rt::clRed;
        fr.EqualColor = rt::clBlue;
        fr.SetColorStyle(1);
        for (int r = 0; r < kRows; ++r) {
            fr.setSymbol(r, code(r));
            source.feed(code(r), "image|" + code(r).toLatin1() +
                                     "|1|9.9|2|10.1|3|10|31|10|16|8000|19|6000|17|1000000|20|SEHK|");
        }
        if (shown) {
            fr.resize(700, 110);
            fr.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&fr));
            fr.MultiPricing->repaint();
            EXPECT_FALSE(fr.MultiPricing->RowInView(8));
        }
        for (const Update& u : updates)
            source.feed(code(u.row), "update|" + code(u.row).toLatin1() + "|" + u.pairs);
        if (shown) {
            EXPECT_EQ(watchListCell(fr, 3, 35), "10") << "written out of view";
            fr.resize(700, 260);
            fr.MultiPricing->repaint();
            for (int top = 1; top < kRows; top += 3) {
                fr.setTopRow(top);
                fr.MultiPricing->repaint();
            }
        }
        QStringList cells;
        for (int r = 1; r <= kRows; ++r)
            for (int c = 0; c < fr.MultiPricing->ColCount(); ++c)
                cells << QStringLiteral("%1,%2: %3 %4 %5")
                             .arg(c)
                             .arg(r)
                             .arg(fr.MultiPricing->Cells(c, r))
                             .arg(fr.MultiPricing->CellFontColor(c, r))
                             .arg(fr.MultiPricing->CellColor(c, r));
        return cells;
    };
    const QStringList written = play(false);
    const QStringList shown = play(true);
    ASSERT_EQ(shown.size(), written.size());
    for (int i = 0; i < written.size(); ++i)
        EXPECT_EQ(shown[i].toStdString(), written[i].toStdString());
    DefaultShowUpDownTick = tickDefault;
    TmultiPriceFr::resetDefaultColumns();
}

TEST(WatchList, ConcealedExchangesNeverShowData) {
    InFolder folder("[CLIENT APP]\nConcealMktDataByExch=SZSE\n");
    FakePriceSource source;
    TmultiPriceFr fr;
    EXPECT_EQ(fr.GetConcealMktDataByExch(), "SZSE");
    fr.setCommaSymbols("000001,5");
    source.feed("000001", "image|000001|3|12.5|20|SZSE|");
    source.feed("00005", "image|00005|3|61.5|");
    EXPECT_EQ(watchListCell(fr, -1, 0), "000001");
    EXPECT_EQ(watchListCell(fr, 3, 0), "");
    EXPECT_EQ(source.listeners("000001"), 0);
    // Without an exchange yet the row paints and stays pending.
    EXPECT_EQ(watchListCell(fr, 3, 1), "61.5");
    source.feed("00005", "update|00005|20|SZSE|3|61.6|");
    EXPECT_EQ(watchListCell(fr, 3, 1), "61.5");
    EXPECT_EQ(source.listeners("00005"), 0);
}

TEST(WatchList, TickColourStyleAndFlashing) {
    InFolder folder;
    kx2test::FrozenClock clock;
    FakePriceSource source;
    const bool tickDefault = DefaultShowUpDownTick;
    DefaultShowUpDownTick = true;
    TmultiPriceFr::resetDefaultColumns();
    TmultiPriceFr fr;
    ASSERT_GE(watchListColumn(fr, 50), 0);
    fr.UpColor = rt::clGreen;
    fr.DownColor = rt::clRed;
    fr.EqualColor = rt::clBlue;
    fr.setSymbol(0, "5");
    auto colourOf = [&](int attr) {
        return fr.MultiPricing->CellFontColor(watchListColumn(fr, attr), 1);
    };
    source.feed("00005", "image|00005|1|10.4|2|10|3|10|31|10|");
    source.feed("00005", "update|00005|3|10.1|");
    EXPECT_EQ(watchListCell(fr, 50, 0), QString(QChar(0x00E9)));
    EXPECT_EQ(colourOf(3), rt::clGreen);
    source.feed("00005", "update|00005|3|10.1|");
    EXPECT_EQ(watchListCell(fr, 50, 0), QString(QChar(0x00E9)));  // no change keeps the tick
    source.feed("00005", "update|00005|3|9.9|");
    EXPECT_EQ(watchListCell(fr, 50, 0), QString(QChar(0x00EA)));
    EXPECT_EQ(colourOf(3), rt::clRed);

    // Colour style 1: against the previous close, else the open.
    fr.SetColorStyle(1);
    source.feed("00005", "update|00005|3|10.5|");
    EXPECT_EQ(colourOf(3), rt::clGreen);
    EXPECT_EQ(colourOf(1), rt::clGreen);
    EXPECT_EQ(colourOf(2), rt::clBlue);
    source.feed("00005", "image|00005|1|9.5|2|10.5|3|10.5|133|10|");
    EXPECT_EQ(colourOf(1), rt::clRed);

    // Flashing: a changed cell flashes until the next tick of the cell timer.
    fr.SetFlashCellInterval(500);
    EXPECT_EQ(fr.FlashCellInterval(), 500);
    fr.SetNeedFlashCell(true);
    source.feed("00005", "update|00005|1|9.6|");
    const int bid = watchListColumn(fr, 1), ask = watchListColumn(fr, 2);
    EXPECT_EQ(fr.MultiPricing->CellColor(bid, 1), fr.FlashCellColor);
    EXPECT_NE(fr.MultiPricing->CellColor(ask, 1), fr.FlashCellColor);
    clock.advance(500);
    EXPECT_EQ(fr.MultiPricing->CellColor(bid, 1), fr.SecondaryColor());
    // An empty cell getting its first text does not flash; turning flashing off clears one.
    fr.setSymbol(1, "700");
    source.feed("00700", "image|00700|1|300|");
    EXPECT_NE(fr.MultiPricing->CellColor(bid, 2), fr.FlashCellColor);
    source.feed("00700", "update|00700|1|301|");
    EXPECT_EQ(fr.MultiPricing->CellColor(bid, 2), fr.FlashCellColor);
    fr.SetNeedFlashCell(false);
    EXPECT_EQ(fr.MultiPricing->CellColor(bid, 2), fr.AlternateColor());
    DefaultShowUpDownTick = tickDefault;
    TmultiPriceFr::resetDefaultColumns();
}

TEST(WatchList, ColourSchemeFillsWhatTheSectionLeavesOut) {
    InFolder folder;
    folder.dir.write("zubProfile.ini", "[Night]\ncoBuyColorFground=clLime\n");
    FakePriceSource source;
    TmultiPriceFr fr;
    fr.setAskColumnColor(rt::clRed);
    fr.setColorScheme("Night");
    EXPECT_EQ(fr.ColorScheme(), "Night");
    EXPECT_EQ(fr.BidColumnColor(), rt::clLime);
    EXPECT_EQ(fr.BidSizeColumnColor(), rt::clLime);
    EXPECT_EQ(fr.AskSizeColumnColor(), rt::clRed);
    EXPECT_EQ(fr.LabelColor(), rt::clWindow);
    EXPECT_EQ(fr.AlternateColor(), rt::clWindow);
    EXPECT_EQ(fr.MultiPricing->CellFontColor(watchListColumn(fr, 1), 1), rt::clLime);
}

TEST(WatchList, MenusFollowTheProductTypeOfTheRow) {
    InFolder folder;
    FakePriceSource source;
    TmultiPriceFr fr;
    fr.OnMenuShowPriceDepth = fr.OnMenuShowTick = fr.OnMenuShowCabrosyulator =
        [](QObject*, const QString&) {};
    fr.SetPriceDepthMenu(true);
    fr.SetTickMenu(true);
    fr.SetOptionCalculatorMenu(true);
    fr.setCommaSymbols("5,HSIZ4,HSI25000A4,HSI25000A4/HSI26000A4");
    source.feed("00005", "image|00005|22|0|");
    source.feed("HSIZ4", "image|HSIZ4|22|2|");
    source.feed("HSI25000A4", "image|HSI25000A4|0|HSI25000A4|22|3|");
    source.feed("HSI25000A4/HSI26000A4",
                "image|HSI25000A4/HSI26000A4|0|HSI25000A4/HSI26000A4|22|3|");
    struct Case {
        int row;
        bool depth, ticker, calculator;
    };
    for (const Case& c : {Case{1, true, false, false}, Case{2, true, true, false},
                          Case{3, true, true, true}, Case{4, true, true, false}}) {
        SCOPED_TRACE(c.row);
        fr.MultiPricing->SelectCell(1, c.row);
        fr.MultiPricingContextPopup(QPoint());
        EXPECT_EQ(fr.action("ShowPriceDepthAction")->isVisible(), c.depth);
        EXPECT_EQ(fr.action("ShowTickAction")->isVisible(), c.ticker);
        EXPECT_EQ(fr.action("CabrosyulatorAction")->isVisible(), c.calculator);
    }
    EXPECT_TRUE(fr.action("priceAlertAction")->isVisible());
    EXPECT_FALSE(fr.action("AddPriceAction")->isVisible());
}

TEST(WatchList, ClicksPickPricesAndRefreshColumnAsksForAQuote) {
    InFolder folder;
    FakePriceSource source;
    TmultiPriceFr fr;
    TcolList set;
    set.AddColumn(-1, "Symbol", rt::alLeft, 0, -1, csNormal);
    set.AddColumn(1, "Bid", rt::alRight, 0, -1, csNormal);
    set.AddColumn(9, "", rt::alRight, 2, -1, csNormal);
    fr.setColList(&set);
    fr.setSymbol(0, "5");
    source.feed("00005", "image|00005|1|61.45|175|61.40|");
    fr.MultiPricing->resize(400, 200);
    std::vector<int> picked;
    defaultSelection.AddOnSelect(
        &picked, [&](TAttrObject*, int attr, bool) { picked.push_back(attr); }, &picked);
    auto click = [&](int col) {
        const QRect r = fr.MultiPricing->CellRect(col, 1);
        QTest::mouseClick(fr.MultiPricing, Qt::LeftButton, {}, r.center());
    };
    click(1);
    fr.IsShowImpliedPrice = true;
    click(1);
    fr.DisableSymbolSelect = true;
    click(0);
    EXPECT_EQ(picked, (std::vector<int>{1, 175}));
    click(2);
    EXPECT_EQ(source.refreshed, QStringList{"00005"});
    EXPECT_EQ(fr.MultiPricing->Cells(2, 1), QString(QChar(0x00C7)) + QChar(0x00CA));
    defaultSelection.DeleteOnSelect(&picked, &picked);
}

TEST(WatchList, TypedAndAddedSymbolsAreCheckedBeforeSubscribing) {
    InFolder folder;
    FakePriceSource source;
    TmultiPriceFr fr;
    fr.autoExpand = true;
    fr.setEnterSymbol(true);
    fr.SetAddPriceMenu(true);
    QStringList changes;
    fr.OnSymbolsChanged = [&](const QString& symbol) { changes << symbol; };
    fr.setSymbol(0, "5");
    ASSERT_EQ(fr.MultiPricing->RowCount(), 3);
    // Typing into the entry row subscribes the symbol.
    fr.MultiPricing->SelectCell(0, 2);
    ASSERT_TRUE(fr.MultiPricing->EditorMode());
    fr.MultiPricing->InplaceEditor()->setText("700");
    QTest::keyClick(fr.MultiPricing->InplaceEditor(), Qt::Key_Return);
    EXPECT_EQ(fr.getSymbol(1), "00700");
    EXPECT_EQ(fr.MultiPricing->Cells(0, 2), "00700");
    EXPECT_EQ(changes, QStringList{"00700"});
    // A symbol holding a line end or the field separator never reaches the server.
    const int opened = source.opened;
    fr.MultiPricing->SelectCell(0, 3);
    ASSERT_TRUE(fr.MultiPricing->EditorMode());
    fr.MultiPricing->InplaceEditor()->setText("7|open");
    QTest::keyClick(fr.MultiPricing->InplaceEditor(), Qt::Key_Return);
    EXPECT_EQ(source.opened, opened);
    EXPECT_EQ(fr.getCount(), 2);
    EXPECT_EQ(fr.MultiPricing->Cells(0, 3), "");
    // "Add Price" puts the answer into the entry row.
    auto previous = KX2SetInputQueryHook([](QDialog&, QLineEdit& edit) {
        edit.setText("941");
        return int(rt::mrOk);
    });
    fr.action("AddPriceAction")->trigger();
    KX2SetInputQueryHook(previous);
    EXPECT_EQ(fr.getSymbol(2), "00941");
    EXPECT_EQ(changes.last(), "941");
}

TEST(WatchList, ColumnEditsChangeOnlyTheFramesOwnSet) {
    InFolder folder;
    FakePriceSource source;
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrOk); });
    TmultiPriceFr fr, other;
    TcolList* shared = TmultiPriceFr::defaultColumnSet();
    const int sharedCount = shared->getCount();
    fr.setSymbol(0, "5");
    source.feed("00005", "image|00005|3|61.5|");
    // The symbol column cannot go; another column goes from this frame only.
    fr.MultiPricing->SelectCell(0, 1);
    fr.RemoveColExecute();
    EXPECT_EQ(dialogs.lastText(), "Cannot delete column");
    fr.MultiPricing->SelectCell(1, 1);
    fr.RemoveColExecute();
    EXPECT_EQ(fr.getColList()->getCount(), sharedCount - 1);
    EXPECT_EQ(shared->getCount(), sharedCount);
    EXPECT_EQ(other.getColList(), shared);
    // Typed labels with the saved text's separators survive a round trip.
    fr.getColList()->getColInfo(1)->showLabel = "Bid: 1, best";
    TcolList restored;
    restored.ReadObjectsFromString(fr.getColList()->WriteObjectsToString());
    EXPECT_EQ(restored.getColInfo(1)->showLabel, "Bid: 1, best");
    // With MoveFirstCol a column dropped on the first place lands second.
    fr.MoveFirstCol = true;
    const int third = fr.getColList()->getColInfo(2)->attr;
    fr.MultiPricing->moveColumn(2, 0);
    fr.MultiPricingColMove(2, 0);
    EXPECT_EQ(fr.getColList()->getColInfo(0)->attr, -1);
    EXPECT_EQ(fr.getColList()->getColInfo(1)->attr, third);
}

TEST(WatchList, FormDataKeepsColoursAndWidths) {
    InFolder folder;
    FakePriceSource source;
    TcolList set;
    set.AddColumn(-1, "Symbol", rt::alLeft, 0, -1, csNormal);
    set.AddColumn(1, "Bid", rt::alRight, 0, -1, csNormal);
    set.AddColumn(2, "Ask", rt::alRight, 0, -1, csNormal);
    set.AddColumn(3, "Last", rt::alRight, 0, -1, csNormal);
    set.getColInfo(2)->IsVisible = false;
    TmultiPriceFr fr;
    fr.setColList(&set);
    EXPECT_EQ(fr.MultiPricing->ColWidths(2), -1);
    EXPECT_EQ(fr.MultiPricing->Cells(2, 0), "");
    fr.MultiPricing->setColWidths(0, 64);
    fr.MultiPricing->setColWidths(1, 80);
    fr.MultiPricing->setColWidths(3, 70);
    const QString data = fr.getFormData();
    EXPECT_EQ(data, "SecondaryColor=$00FFFFFF,SelectedCellColor=$00C0C0C0,"
                    "AlternateColor=$02FFC8B8,BidColumnColor=$00000000,"
                    "AskColumnColor=$00000000,\"ColWidths=64,80,-1,70\"");
    TmultiPriceFr copy;
    copy.setColList(&set);
    copy.LoadColWidth = true;
    copy.setFormData(data);
    EXPECT_FALSE(copy.LoadColWidth);
    EXPECT_EQ(LibColWidthToString(*copy.MultiPricing), "64,80,-1,70");
    // A list of the wrong length is ignored and the widths computed.
    copy.LoadColWidth = true;
    copy.setFormData("\"ColWidths=1,2,3\"");
    EXPECT_FALSE(copy.LoadColWidth);
    EXPECT_NE(copy.MultiPricing->ColWidths(0), 1);

    TMultiPriceFm* form = new TMultiPriceFm();
    form->setFormData("700,5");
    EXPECT_EQ(form->multiPrice->getCommaSymbols(), "00700,00005");
    EXPECT_TRUE(form->getFormData().contains("\"Symbols=00700,00005\""));
    delete form;
}

TEST(WatchList, CutTextsWidenTheirColumnUnlessTheUserSizedIt) {
    InFolder folder;
    FakePriceSource source;
    TmultiPriceFr fr;
    fr.setSymbol(0, "5");
    source.feed("00005", "image|00005|21|HARBOUR BANK HOLDINGS LIMITED|36|HARBOUR BANK HOLDINGS "
                         "LIMITED|1|61.4|2|61.5|3|61.5|17|123456789|");
    const int name = watchListColumn(fr, 36), volume = watchListColumn(fr, 17);
    fr.MultiPricing->setColWidths(name, 20);
    fr.MultiPricing->setColWidths(volume, 10);
    fr.MultiPricing->OnColumnSized(volume);  // the user dragged this one narrow
    fr.MultiPricing->renderToImage();
    QApplication::processEvents();
    EXPECT_GE(fr.MultiPricing->ColWidths(name), fr.MultiPricing->ContentWidth(name));
    EXPECT_EQ(fr.MultiPricing->ColWidths(volume), 10);
}

// The measured fit of the columns (a few letters' width, fifteen characters of each text) is
// the least a column takes: a longer name is shown whole before any paint has found it cut.
TEST(WatchList, MeasuredWidthsHoldNamesLongerThanFifteenCharacters) {
    InFolder folder;
    FakePriceSource source;
    TmultiPriceFr fr;
    fr.setSymbol(0, "HHIG7");
    source.feed("HHIG7", "image|HHIG7|21|HANG SENG CHINA ENT INDEX FEB 27/MAR 27|36|HANG SENG CHINA "
                         "ENT INDEX FEB 27/MAR 27|1|61.4|2|61.5|3|61.5|");
    fr.resizeColumns();
    const int name = watchListColumn(fr, 36);
    ASSERT_GE(name, 0);
    ASSERT_EQ(watchListCell(fr, 36, 0), "HANG SENG CHINA ENT INDEX FEB 27/MAR 27");
    EXPECT_GE(fr.MultiPricing->ColWidths(name), fr.MultiPricing->ContentWidth(name));
}

// A name that comes after its row was fitted (a spread's two months in place of a short
// name) widens its column as it is written: neither the fit's timer nor a paint has run when
// the trader reads the row. A column the user sized keeps his width.
TEST(WatchList, ALongerNameWidensItsColumnAsItIsWritten) {
    InFolder folder;
    FakePriceSource source;
    TmultiPriceFr fr;
    fr.SetAutoFitColumnWidth(true);
    fr.setSymbol(0, "HHIG7");
    source.feed("HHIG7", "image|HHIG7|21|HHI|36|HHI|1|61.4|2|61.5|3|61.5|17|1|");
    fr.HandleRefreshCellTimer();
    const int name = watchListColumn(fr, 36), volume = watchListColumn(fr, 17);
    ASSERT_GE(name, 0);
    ASSERT_GE(volume, 0);
    fr.MultiPricing->OnColumnSized(volume);  // the user dragged this one
    const int userWidth = fr.MultiPricing->ColWidths(volume);
    source.feed("HHIG7", "update|HHIG7|21|HANG SENG CHINA ENT INDEX FEB 27/MAR 27|36|HANG SENG "
                         "CHINA ENT INDEX FEB 27/MAR 27|17|123456789012|");
    ASSERT_EQ(watchListCell(fr, 36, 0), "HANG SENG CHINA ENT INDEX FEB 27/MAR 27");
    EXPECT_GE(fr.MultiPricing->ColWidths(name), fr.MultiPricing->ContentWidth(name));
    EXPECT_EQ(fr.MultiPricing->ColWidths(volume), userWidth);
}

// A list that fits its columns to their texts fits them to the texts as drawn: a whole figure
// drawn beside figures with decimals takes the blanks that line its digits up, and a column may
// draw in a font of its own. The fit that follows every tick never leaves a column narrower
// than what it draws, so no paint finds a figure cut between two fits.
TEST(WatchList, FittedColumnsHoldTheirFiguresAsDrawn) {
    InFolder folder;
    FakePriceSource source;
    TmultiPriceFr fr;
    fr.SetAutoFitColumnWidth(true);
    fr.setSymbol(0, "5");
    fr.setSymbol(1, "HSIZ4");
    source.feed("00005", "image|00005|1|61.15|2|61.2|3|61.2|32|61.05|");
    source.feed("HSIZ4", "image|HSIZ4|1|6793|2|6794|3|6793|32|6790|");
    const int bid = watchListColumn(fr, 1), low = watchListColumn(fr, 32);
    ASSERT_EQ(watchListCell(fr, 1, 1), "6,793");
    QFont wide = fr.MultiPricing->font();
    wide.setPixelSize(wide.pixelSize() > 0 ? wide.pixelSize() + 6 : 22);
    fr.MultiPricing->setColFont(low, wide);
    for (const char* update : {"update|HSIZ4|1|6792|32|6789|", "update|HSIZ4|1|6793|32|6790|"}) {
        SCOPED_TRACE(update);
        source.feed("HSIZ4", update);
        fr.HandleRefreshCellTimer();
        for (int c : {bid, low})
            EXPECT_GE(fr.MultiPricing->ColWidths(c), fr.MultiPricing->ContentWidth(c)) << c;
    }
}

TEST(WatchList, InitialMarginTakesTheMostSpecificLiveRecord) {
    InFolder folder("[CLIENT APP]\nChangeUIA=Y\n");
    FakePriceSource source;
    TmultiPriceFr fr;
    ASSERT_TRUE(fr.changeUIA);
    fr.PriceDenominator = -1;
    TcolList set;
    set.AddColumn(-1, "Symbol", rt::alLeft, 0, -1, csNormal);
    set.AddColumn(3, "Last", rt::alRight, 0, -1, csNormal);
    fr.loadColList(&set);
    ASSERT_EQ(watchListColumn(fr, 9998), 2);
    EXPECT_EQ(fr.MultiPricing->Cells(2, 0), "Initial Margin");
    fr.setCommaSymbols("HSI25000A4,HSIZ4,HSIZ4/HSIF5");
    source.feed("HSI25000A4", "image|HSI25000A4|22|3|26|HSIZ4|141|HSI|3|100|");
    source.feed("HSIZ4", "image|HSIZ4|22|2|141|HSI|3|19800|");
    source.feed("HSIZ4/HSIF5", "image|HSIZ4/HSIF5|22|2|3|5|");
    EXPECT_EQ(watchListCell(fr, 9998, 0), "N/A");
    // The option series record fills the option row; scenario values pick the largest size.
    source.feed("SPAN_HSI*", "image|SPAN_HSI*|200|500|201|-1200|202|800|203|-1|");
    const QString m1200 = myFormatfloat(QStringLiteral("1200"), 0, true, false, false);
    EXPECT_EQ(watchListCell(fr, 9998, 0), m1200);
    EXPECT_EQ(watchListCell(fr, 9998, 2), "N/A");
    // The row's own record wins and keeps its margin when the series record moves.
    source.feed("SPAN_HSI25000A4", "image|SPAN_HSI25000A4|200|0|201|0|");
    EXPECT_EQ(watchListCell(fr, 9998, 0), "0");
    source.feed("SPAN_HSI*", "update|SPAN_HSI*|200|-3000|");
    EXPECT_EQ(watchListCell(fr, 9998, 0), "0");
    // A record of nothing but empty or -1 values changes nothing.
    source.feed("SPAN_HSIZ4", "image|SPAN_HSIZ4|200|-1|");
    EXPECT_EQ(fr.marginOf("HSIZ4"), "N/A");
}
