// What a trader sees: the frames rendered offscreen as they are drawn, at the designed font
// and at a large one. Every value must stand whole inside its cell (a cut digit reads as
// another number), read back as the formatter wrote it, and every character must have a
// glyph (no empty box for a Chinese name).
#include "AMSPrice.h"
#include "AMSPriceFr.h"
#include "AMSPriceQuoteFrm.h"
#include "FakePriceSource.h"
#include "FennickSet.h"
#include "KX2Dialogs.h"
#include "PropertySetting.h"
#include "detailFr.h"
#include "multiPriceFormat.h"
#include "zubBroker.h"

#include "DrawnText.h"
#include "LogCapture.h"
#include "rtCodePage.h"
#include "zubFormat.h"

#include <QAction>
#include <QDir>
#include <QFontMetricsF>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Renderings are kept for a look by eye when KX2_RENDER_DIR names a folder.
void keep(QWidget* w, const QString& name) {
    const QString dir = qEnvironmentVariable("KX2_RENDER_DIR");
    if (!dir.isEmpty())
        w->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

// Lets the window draw and react to what it drew, as a user's screen would within a frame:
// values wider than their columns widen them after the paint that found them.
void settle(QWidget* top) {
    for (int i = 0; i < 2; ++i) {
        top->grab();
        QCoreApplication::processEvents();
    }
}

using kx2test::everyGlyphDrawn;

// The columns of a cell's rendering that hold ink (anything but the cell's background).
std::pair<int, int> inkColumns(const QImage& image, const QRect& cell, QRgb background) {
    int first = -1, last = -1;
    for (int x = cell.left(); x <= cell.right(); ++x)
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            if (image.pixel(x, y) != background) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
    return {first, last};
}

// Checks every non-empty visible cell of a grid as drawn: the text measured in the cell's
// font fits the cell, its ink keeps off both edges of the cell (a text cut at an edge has
// ink right up to it), and every glyph is real.
void expectDrawnWhole(rt::TStringGrid* g, const QString& what) {
    const QImage image = g->renderToImage();
    int checked = 0;
    for (int r = 0; r < g->RowCount(); ++r)
        for (int c = 0; c < g->ColCount(); ++c) {
            const QString text = g->Cells(c, r);
            const QRect cell = g->CellRect(c, r);
            if (text.trimmed().isEmpty() || cell.width() <= 0 || cell.height() <= 0)
                continue;
            ++checked;
            const QFont font = g->CellFont(c, r);
            const QString where =
                QStringLiteral("%1 (%2, %3) \"%4\"").arg(what).arg(c).arg(r).arg(text);
            EXPECT_LE(QFontMetricsF(font).horizontalAdvance(text), cell.width())
                << where.toStdString();
            EXPECT_LE(QFontMetricsF(font).height(), cell.height() + 1) << where.toStdString();
            const auto [first, last] =
                inkColumns(image, cell, rt::toQColor(g->CellColor(c, r)).rgb());
            ASSERT_GE(first, 0) << where.toStdString() << ": nothing drawn";
            EXPECT_GT(first, cell.left()) << where.toStdString() << ": cut on the left";
            EXPECT_LT(last, cell.right()) << where.toStdString() << ": cut on the right";
            EXPECT_TRUE(everyGlyphDrawn(text, font)) << where.toStdString();
        }
    EXPECT_GT(checked, 0) << what.toStdString();
}

QFont largeFont() {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPointSize(20);
    return f;
}

// A futures contract (depth as prices) and a stock (depth as order counts, broker queue,
// trades) with the values that were seen cut: five-digit depth prices, broker numbers,
// trade times and prices, large volumes.
const QByteArray kFuture =
    "image|HSIZ5|0|HSIZ5|20|HKFE|10|HSI DEC 25|3|19812|31|19700|1|19812|2|19813|16|12|19|8|"
    "51|31|52|45|53|60|54|7|61|22|62|18|63|40|64|9|81|19811|82|19810|83|19809|84|19808|"
    "91|19814|92|19815|93|19816|94|19817|17|123456|38|2446123456|24|50|23|HKD|133|19750|"
    "37|19899|32|19688|";
const QByteArray kDrawnStock =
    "image|00700|0|00700|20|SEHK|10|TENCENT|22|1|3|61.45|31|60.95|1|61.4|2|61.45|16|1200000|"
    "19|980000|51|2300000|52|345000|53|12000|54|8000|61|1100000|62|76000|63|5400|64|300|"
    "55|3|56|12|57|140|58|7|59|1|65|2|66|33|67|5|68|9|69|1|17|123456789|38|7654321098|"
    "24|100|23|HKD|133|61.1|37|61.95|32|60.8|131|79.5|132|48.2|"
    "110|10:29:51 1000 61.45|111|10:29:48 20000 61.40|112|10:29:40 300 61.45|"
    "113|10:29:12 4000 61.40|114|10:28:59 500 61.35|"
    "120|8461,6998,1234,5678,8888,0,2222|121|6998,8461,4321,1s|";

struct QuoteFixture {
    FakePriceSource source;
    QuoteFixture() {
        // The ladders of both instruments are known: the ticks and the depth precision show.
        if (!TAMSPriceFr::ladderOf("TICK_A"))
            TAMSPriceFr::addLadder("TICK_A",
                                   "0.25,0.001,0.5,0.005,10,0.01,20,0.02,100,0.05,"
                                   "200,0.1,500,0.2,1000,0.5,100000,1");
    }
    void feedFuture() { source.feed("HSIZ5", kFuture + "73|TICK_A|"); }
    void feedStock() { source.feed("00700", kDrawnStock + "73|TICK_A|"); }
};

TEST(QuoteFrameDrawn, FullQuoteDrawsEveryValueWholeAtTheDesignedAndALargeFont) {
    QuoteFixture fx;
    for (bool large : {false, true}) {
        SCOPED_TRACE(large ? "large font" : "designed font");
        TAMSPriceFr fr(nullptr, Normal, 0);
        fr.setShowBrokerQueue(true);
        fr.SetDetailSpecialBroker("6998");  // drawn bold
        fr.SetDetailSpecialBrokerColor("clRed");
        if (large)
            fr.setTextFont(largeFont());
        fr.show();

        fr.setSymbol("HSIZ5");
        fx.feedFuture();
        rt::TStringGrid* right = fr.RightPriceGrid;
        // The price layout: depth prices in columns 1 and 3 as the formatter writes them.
        EXPECT_EQ(right->Cells(1, 8), multiPriceAttrMap(fr.currentItem(), 1, 1, false, 0));
        EXPECT_EQ(right->Cells(1, 8).trimmed(), "19,812");
        EXPECT_EQ(right->Cells(0, 8), multiPriceAttrMap(fr.currentItem(), 16, 0, false, 0));
        fr.resize(fr.minimumSizeHint());
        settle(&fr);
        expectDrawnWhole(right, "future right");
        expectDrawnWhole(fr.LeftPriceGrid, "future left");
        keep(&fr, large ? "future-large" : "future");

        fr.setSymbol("700");
        fx.feedStock();
        EXPECT_EQ(right->Cells(1, 1), "10:29:51 ");
        EXPECT_EQ(right->Cells(3, 1),
                  myFormatfloat(QStringLiteral("61.45"), -2, false, false, false));
        EXPECT_EQ(right->Cells(0, 8), multiPriceAttrMap(fr.currentItem(), 16, 0, false, 0));
        EXPECT_EQ(right->Cells(1, 6),
                  multiPriceAttrMap(fr.currentItem(), 1, -1, false, 0).trimmed());
        EXPECT_EQ(fr.LeftPriceGrid->Cells(1, 7),
                  multiPriceAttrMap(fr.currentItem(), 17, 0, false, 0));
        EXPECT_EQ(fr.queueGrid->Cells(0, 1), "8461");
        EXPECT_EQ(fr.queueGrid->Cells(0, 2), "6998");
        EXPECT_TRUE(fr.queueGrid->CellFont(0, 2).bold());
        fr.resize(fr.minimumSizeHint());
        settle(&fr);
        expectDrawnWhole(right, "stock right");
        expectDrawnWhole(fr.LeftPriceGrid, "stock left");
        expectDrawnWhole(fr.queueGrid, "stock queue");
        keep(&fr, large ? "stock-large" : "stock");
    }
}

// In a pane taller than its rows (a docked quote) the grids sit right under the symbol bar.
TEST(QuoteFrameDrawn, FullQuoteInATallPaneKeepsItsGridsAtTheTop) {
    QuoteFixture fx;
    TAMSPriceFr fr(nullptr, Normal, 0);
    fr.show();
    fr.setSymbol("700");
    fx.feedStock();
    fr.resize(fr.minimumSizeHint().width(), 800);
    settle(&fr);
    const int top = fr.Panel1->mapTo(&fr, QPoint(0, 0)).y();
    for (QWidget* grid : {static_cast<QWidget*>(fr.LeftPriceGrid),
                          static_cast<QWidget*>(fr.RightPriceGrid)}) {
        EXPECT_EQ(grid->mapTo(&fr, QPoint(0, 0)).y(), top) << grid->objectName().toStdString();
        EXPECT_LT(grid->height(), 400);
    }
}

TEST(QuoteFrameDrawn, ChineseNamesAreDrawnWithRealGlyphsInTheChosenLanguage) {
    QuoteFixture fx;
    TAMSPriceFr fr(nullptr, Normal, 0);
    fr.show();
    fr.setSymbol("700");
    const QString traditional = QString::fromUtf8("騰訊控股"),
                  simplified = QString::fromUtf8("腾讯控股");
    fx.source.feed("00700", kDrawnStock + "36|" + rt::encodeCodePage(traditional, 950) + "|505|" +
                                rt::encodeCodePage(simplified, 936) + "|");
    auto shown = [&] { return fr.Label1->text(); };
    const int previous = CurrentLangID;
    TPropertySetting setting;
    setting.ChangeLanguage(2);
    fr.processAMSMessage(nullptr);
    EXPECT_EQ(shown(), QStringLiteral("00700 TENCENT ") + traditional);
    EXPECT_TRUE(everyGlyphDrawn(shown(), fr.Label1->font()));
    setting.ChangeLanguage(3);
    fr.processAMSMessage(nullptr);
    EXPECT_EQ(shown(), QStringLiteral("00700 TENCENT ") + simplified);
    EXPECT_TRUE(everyGlyphDrawn(shown(), fr.Label1->font()));
    // The label is as wide as its text: the name is not cut.
    EXPECT_GE(fr.Label1->width(), QFontMetrics(fr.Label1->font()).horizontalAdvance(shown()));
    fr.resize(fr.minimumSizeHint());
    settle(&fr);
    keep(&fr, "stock-chinese");
    setting.ChangeLanguage(previous == 0 ? 1 : previous);
    CurrentLangID = previous;
}

// The captions a language module gives the full quote: in Chinese none stays English (two
// Latin letters in a row; single letters are units such as "M" of a volume), every one is
// drawn whole, and English comes back with the English module.
TEST(QuoteFrameDrawn, FullQuoteCaptionsFollowTheShippedLanguageModulesAndFit) {
    QuoteFixture fx;
    const int previous = CurrentLangID;
    TPropertySetting setting;
    const QRegularExpression english(QStringLiteral("[A-Za-z]{2,}"));
    for (int language : {2, 3, 1}) {
        SCOPED_TRACE(language);
        setting.ChangeLanguage(language);
        ASSERT_NE(DrennetResourceModule(), nullptr) << "no module beside the package";
        TAMSPriceFr fr(nullptr, Normal, 0);
        fr.setShowBrokerQueue(true);
        fr.show();
        fr.setSymbol("700");
        fx.feedStock();
        fr.resize(fr.minimumSizeHint());
        settle(&fr);
        QStringList captions;
        for (int r = 0; r < fr.LeftPriceGrid->RowCount(); ++r)
            captions << fr.LeftPriceGrid->Cells(0, r);
        for (int r = 0; r < fr.RightPriceGrid->RowCount(); ++r)
            for (int c = 0; c < fr.RightPriceGrid->ColCount(); ++c)
                captions << fr.RightPriceGrid->Cells(c, r);
        captions << fr.queueGrid->Cells(0, 0) << fr.queueGrid->Cells(4, 0);
        for (QAction* action : fr.PopupMenu1->actions())
            captions << action->text();
        expectDrawnWhole(fr.LeftPriceGrid, "left");
        expectDrawnWhole(fr.RightPriceGrid, "right");
        // Each grid shows all of its columns: none is covered by the one beside it.
        for (rt::TStringGrid* g : {fr.LeftPriceGrid, fr.RightPriceGrid, fr.queueGrid})
            EXPECT_GE(g->width(), g->GridWidth()) << g->objectName().toStdString();
        keep(&fr, QStringLiteral("stock-language-%1").arg(language));

        fr.SetMktDataMode(2);
        fr.setSymbol("700");
        fx.feedStock();
        fr.resize(fr.minimumSizeHint());
        settle(&fr);
        TAMSPriceQuoteFrm* q = fr.quoteFrm();
        for (int r : {0, 1})
            for (int c : {0, 2})
                captions << q->PriceGrid->Cells(c, r);
        for (int r : {0, 2})
            for (int c = 0; c < q->InfoGrid->ColCount(); ++c)
                captions << q->InfoGrid->Cells(c, r);
        captions << q->lTime->text();
        expectDrawnWhole(q->PriceGrid, "per-click prices");
        expectDrawnWhole(q->InfoGrid, "per-click info");
        EXPECT_GE(q->lTime->width(), q->lTime->fontMetrics().horizontalAdvance(q->lTime->text()));
        keep(&fr, QStringLiteral("per-click-language-%1").arg(language));
        if (language == 1) {
            EXPECT_TRUE(captions.contains("BID SIZE"));
            EXPECT_TRUE(captions.contains("Turnover"));
            continue;
        }
        for (const QString& text : captions)
            EXPECT_FALSE(english.match(text).hasMatch()) << text.toStdString();
        EXPECT_TRUE(captions.contains(language == 2 ? QString::fromUtf8("成交額")
                                                    : QString::fromUtf8("成交额")));
    }
    CurrentLangID = previous;
}

TEST(QuoteFrameDrawn, DetailFrameAndPerClickPanelFitTheirLabelsAndValues) {
    QuoteFixture fx;
    for (bool large : {false, true}) {
        SCOPED_TRACE(large ? "large font" : "designed font");
        TAMSPriceFr fr(nullptr, Normal, 0);
        fr.setShowBrokerQueue(true);
        if (large)
            fr.setTextFont(largeFont());
        fr.show();
        fr.setSymbol("28516");
        fx.source.feed("28516",
                       "image|28516|0|28516|20|SEHK|22|4|10|HS#TENCT RC2506A|26|00700|"
                       "29|2025/06/30|27|588.88|172|560.00|28|C|170|1|104|100|18|1,200,000,000|"
                       "3|0.123|1|0.122|2|0.124|3200|9999,9998|");
        fr.warrantDetail->trigger();
        auto* detail = fr.detailWindow() ? fr.detailWindow()->findChild<TdetailFr*>() : nullptr;
        ASSERT_NE(detail, nullptr);
        EXPECT_EQ(detail->grid->Cells(0, 1), "Expiration");
        EXPECT_EQ(detail->grid->Cells(1, 1), "2025/06/30");
        settle(fr.detailWindow());
        expectDrawnWhole(detail->grid, "detail");
        // The window holds the whole frame.
        EXPECT_GE(fr.detailWindow()->width(), detail->grid->GridWidth());
        keep(fr.detailWindow(), large ? "detail-large" : "detail");

        // The liquidity-provider box shows its whole caption from its first letter.
        QLineEdit* edit = fr.lpBox->lineEdit();
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->text(), "Liquidity Provider");
        EXPECT_EQ(edit->cursorPosition(), 0);
        EXPECT_GE(edit->contentsRect().width(),
                  edit->fontMetrics().horizontalAdvance(edit->text()) + 4);
        fr.detailWindow()->close();

        fr.SetMktDataMode(2);
        fr.setSymbol("700");
        fx.feedStock();
        TAMSPriceQuoteFrm* q = fr.quoteFrm();
        EXPECT_EQ(q->PriceGrid->Cells(0, 1), "BID SIZE");
        EXPECT_EQ(q->PriceGrid->Cells(0, 2), multiPriceAttrMap(fr.currentItem(), 16, 0, false, 0));
        EXPECT_EQ(q->InfoGrid->Cells(1, 3), multiPriceAttrMap(fr.currentItem(), 38, 0, false, 0));
        fr.resize(fr.minimumSizeHint());
        settle(&fr);
        expectDrawnWhole(q->PriceGrid, "per-click prices");
        expectDrawnWhole(q->InfoGrid, "per-click info");
        EXPECT_GE(q->pLeft->width(), q->PriceGrid->GridWidth());
        keep(&fr, large ? "per-click-large" : "per-click");
    }
}

TEST(QuoteFrameDrawn, StandAloneFormFitsItsFrameExactlyAndDrawsItWhole) {
    QuoteFixture fx;
    for (bool large : {false, true}) {
        SCOPED_TRACE(large ? "large font" : "designed font");
        TAMSPrice form;
        if (large)
            form.AMSPrice->setTextFont(largeFont());
        form.show();
        form.AMSPrice->setSymbol("700");
        fx.feedStock();
        settle(&form);
        // The stock has no broker queue: its hidden grid, taller than the price grids here
        // (as a font with a larger line spacing makes it), must not count.
        ASSERT_FALSE(form.AMSPrice->queueGrid->isVisibleTo(form.AMSPrice));
        form.AMSPrice->queueGrid->setDefaultRowHeight(60);
        form.AutoResizeAction->trigger();
        settle(&form);
        TAMSPriceFr* fr = form.AMSPrice;
        // The client area is the frame, without a second allowance for a window border.
        EXPECT_EQ(form.size(), fr->size());
        EXPECT_EQ(fr->size(), fr->minimumSizeHint().expandedTo(fr->size()));
        EXPECT_LE(form.width() - fr->minimumSizeHint().width(), 2);
        EXPECT_LE(form.height() - fr->minimumSizeHint().height(), 2);
        for (rt::TStringGrid* g : {fr->LeftPriceGrid, fr->RightPriceGrid}) {
            const QRect drawn(g->mapTo(&form, QPoint(0, 0)),
                              QSize(g->GridWidth(), g->GridHeight()));
            EXPECT_TRUE(form.rect().contains(drawn)) << g->objectName().toStdString();
        }
        expectDrawnWhole(fr->RightPriceGrid, "form right");
        expectDrawnWhole(fr->LeftPriceGrid, "form left");
        keep(&form, large ? "form-large" : "form");
    }
}

TEST(QuoteFrameFonts, FontChosenInTheDialogKeepsTheLayoutSizesAndCtrlFOpensIt) {
    QuoteFixture fx;
    TAMSPriceFr fr(nullptr, Normal, 0);
    fr.show();
    QApplication::setActiveWindow(&fr);
    fr.setSymbol("700");
    fx.feedStock();
    int asked = 0;
    QFont chosen(QStringLiteral("DejaVu Sans"));
    chosen.setPointSize(14);  // the dialog answers in points
    KX2FontDialogHook previous = KX2SetFontDialogHook([&](QFont& f) {
        ++asked;
        f = chosen;
        return true;
    });
    fr.RightPriceGrid->setFocus();
    QTest::keyClick(fr.RightPriceGrid, Qt::Key_F, Qt::ControlModifier);
    KX2SetFontDialogHook(previous);
    ASSERT_EQ(asked, 1);
    settle(&fr);
    // The designed font is 12 points: the layout fonts move by two points.
    rt::TStringGrid* g = fr.RightPriceGrid;
    EXPECT_EQ(g->CellFont(1, 6).pointSize(), 18);
    EXPECT_EQ(g->CellFont(0, 6).pointSize(), 11);
    EXPECT_EQ(g->CellFont(0, 7).pointSize(), 10);
    expectDrawnWhole(g, "after the font dialog");
}

TEST(AttrMapPrices, AZeroOrNegativeMultiplierIsLoggedAndGivesNoSpreadPrecision) {
    FakePriceSource source;
    auto previous = FOnGetPrecisionBySpread;
    FOnGetPrecisionBySpread = [](const QString&, double) { return 3; };
    for (const char* multiplier : {"0", "-10"}) {
        kx2test::LogCapture log;
        TAttrObject* item = source.symbolOf("HSIZ5");
        item->processCommand(QByteArray("image|HSIZ5|20|HKFE|73|TICK_A|1|19812.5|1504|") +
                             multiplier + "|");
        const bool fullStyle = IsFullMarketPriceStyle;
        IsFullMarketPriceStyle = true;
        const QString text = multiPriceAttrMap(item, 1, -1, false, 0);
        IsFullMarketPriceStyle = fullStyle;
        EXPECT_EQ(text, DisplayFormat("HSIZ5", "19812.5", -1, true, false, true, 0)) << multiplier;
        EXPECT_TRUE(log.contains("HSIZ5 Attribute Exception: ", zubLogWarning)) << multiplier;
    }
    FOnGetPrecisionBySpread = previous;
}

}  // namespace
