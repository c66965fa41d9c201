/*
 * Types into a page frame or sets its symbol, feeds it from a fake price source, and reads back
 * the memo text, listener counts and colours. A feed is expected to show in the memo by the time
 * the call returns, so the checks follow without waiting. The source is declared before the frame
 * and so outlives it.
 */
#include "pageFr.h"

#include "FakePriceSource.h"
#include "FennickSet.h"
#include "InFolder.h"
#include "zubIni.h"

#include <QDir>
#include <QTest>
#include <QTextBlock>
#include <gtest/gtest.h>

namespace {

QStringList pageLines(const TPageFr& fr) {
    return fr.pageMemo->toPlainText().split(u'\n');
}

}  // namespace

TEST(PageFrame, TypedPageSubscribesAndLinesUpdateInPlace) {
    FakePriceSource source;
    TPageFr fr;
    int updates = 0;
    fr.OnUpdate = [&](QObject*) { ++updates; };
    QTest::keyClicks(fr.pageEdit, "7");
    QTest::keyClick(fr.pageEdit, Qt::Key_Return);
    EXPECT_EQ(fr.pageEdit->text(), "00007");
    EXPECT_EQ(fr.pageEdit->selectedText(), "00007");
    EXPECT_EQ(source.listeners("PAGESEHK00007"), 1);

    // After the name come pairs of id and value. Ids 200 to 204 fill the first five lines, so 202
    // is the third.
    source.feed("PAGESEHK00007", "image|PAGESEHK00007|200|A|201|B|202|C|203|D|204|E|");
    EXPECT_EQ(pageLines(fr), (QStringList{"A", "B", "C", "D", "E"}));
    // Only the changed line is rewritten: the other blocks stay the same objects.
    const int secondBlock = fr.pageMemo->document()->findBlockByNumber(1).position();
    source.feed("PAGESEHK00007", "update|PAGESEHK00007|202|see|");
    EXPECT_EQ(pageLines(fr), (QStringList{"A", "B", "see", "D", "E"}));
    EXPECT_EQ(fr.pageMemo->document()->findBlockByNumber(1).position(), secondBlock);
    // Id 205 is one past the last line, so the memo grows to six lines.
    source.feed("PAGESEHK00007", "update|PAGESEHK00007|205|F|");
    EXPECT_EQ(pageLines(fr).size(), 6);
    source.feed("PAGESEHK00007", "image|PAGESEHK00007|");
    EXPECT_EQ(fr.pageMemo->toPlainText(), "");
    // Two images and two updates make 4; typing the page adds no call.
    EXPECT_EQ(updates, 4);

    // An empty page detaches and leaves the memo; a page with a line end is refused.
    source.feed("PAGESEHK00007", "image|PAGESEHK00007|200|kept|");
    fr.setSymbol("");
    EXPECT_EQ(source.listeners("PAGESEHK00007"), 0);
    EXPECT_EQ(fr.pageMemo->toPlainText(), "kept");
    const int opened = source.opened;
    fr.setSymbol("8\r\nclose|x|");
    EXPECT_EQ(source.opened, opened);
    EXPECT_EQ(fr.pageEdit->text(), "");
}

TEST(PageFrame, ColourSchemeIsRememberedEvenWithoutColours) {
    InFolder folder;
    folder.dir.write("zubProfile.ini",
                     "[Plain]\nother=1\n[Dark]\ncoBground=clBlack\ncoFground=clLime\n");
    {
        FakePriceSource source;
        TPageFr fr;
        const rt::TColor before = fr.pageMemo->Color();
        fr.setColorScheme("Plain");
        EXPECT_EQ(fr.ColorScheme(), "Plain");
        // Plain has no colour keys, so its name is stored while the memo keeps its earlier colour.
        EXPECT_EQ(fr.pageMemo->Color(), before);
        fr.setColorScheme("Dark");
        EXPECT_EQ(fr.pageMemo->Color(), rt::clBlack);
        EXPECT_EQ(fr.pageEdit->FontColor(), rt::clLime);
    }
}
