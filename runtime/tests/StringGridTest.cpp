#include "rtStringGrid.h"
#include "rtClock.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QTest>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>

namespace {

TEST(StringGrid, CellSettingsWinOverRowAndColumnAndResetFallsBack) {
    rt::TStringGrid grid;
    grid.setColCount(3);
    grid.setRowCount(3);
    grid.setColColor(1, rt::clRed);
    grid.setRowColor(1, rt::clBlue);
    grid.setCellColor(1, 1, rt::clLime);
    EXPECT_EQ(grid.CellColor(1, 0), rt::clRed);
    EXPECT_EQ(grid.CellColor(0, 1), rt::clBlue);
    EXPECT_EQ(grid.CellColor(1, 1), rt::clLime);
    grid.resetCell(1, 1);
    EXPECT_EQ(grid.CellColor(1, 1), rt::clBlue);
    // A row that lets go of its colour shows its columns' again.
    grid.resetRowColor(1);
    EXPECT_EQ(grid.CellColor(1, 1), rt::clRed);
    EXPECT_EQ(grid.CellColor(0, 1), grid.Color());
    grid.setFixedCols(1);
    EXPECT_EQ(grid.CellColor(0, 0), grid.FixedColor());
    grid.setCellAlignment(2, 2, rt::alCenter);
    EXPECT_EQ(grid.CellAlignment(2, 2), rt::alCenter);
    EXPECT_EQ(grid.CellAlignment(2, 1), rt::alLeft);
}

TEST(StringGrid, HiddenColumnsAndSelectionRules) {
    rt::TStringGrid grid;
    grid.setColCount(3);
    grid.setRowCount(2);
    grid.setDefaultColWidth(20);
    grid.setDefaultRowHeight(10);
    grid.setColWidths(1, 0);
    EXPECT_EQ(grid.GridWidth(), 42);
    EXPECT_EQ(grid.MouseToCell(QPoint(25, 5)), QPoint(2, 0));
    EXPECT_EQ(grid.MouseToCell(QPoint(50, 5)), QPoint(-1, -1));
    grid.OnSelectCell = [](int col, int, bool& can) { can = col != 0; };
    EXPECT_FALSE(grid.SelectCell(0, 0));
    EXPECT_TRUE(grid.SelectCell(2, 1));
    grid.resize(grid.GridWidth(), grid.GridHeight());
    int ups = 0;
    grid.OnMouseUp = [&](Qt::MouseButton, Qt::KeyboardModifiers, QPoint) { ++ups; };
    QTest::mouseClick(&grid, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(ups, 1);
    EXPECT_EQ(grid.Col(), 2);  // the refused cell did not become current
}

TEST(StringGrid, PaintsCellColoursAndText) {
    rt::TStringGrid grid;
    grid.setColCount(2);
    grid.setRowCount(1);
    grid.setDefaultColWidth(40);
    grid.setCellColor(1, 0, rt::clRed);
    grid.setCells(0, 0, "88");
    grid.resize(grid.GridWidth(), grid.GridHeight());
    QImage image = grid.renderToImage();
    EXPECT_EQ(image.pixelColor(60, 3), QColor(Qt::red));
    EXPECT_GT(grid.TextWidth("8888"), grid.TextWidth("88"));
}

}  // namespace

namespace {

// A grid of rows x cols whose cells read "c,r", each cell 20 x 10.
std::unique_ptr<rt::TStringGrid> labelledStringGrid(int cols, int rows) {
    auto grid = std::make_unique<rt::TStringGrid>();
    grid->setColCount(cols);
    grid->setRowCount(rows);
    grid->setDefaultColWidth(20);
    grid->setDefaultRowHeight(10);
    grid->setGridLineWidth(0);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            grid->setCells(c, r, QStringLiteral("%1,%2").arg(c).arg(r));
    return grid;
}

}  // namespace

TEST(StringGrid, RowAndColumnMovesCarryTextsAndSettings) {
    auto grid = labelledStringGrid(3, 4);
    grid->setRowColor(2, rt::clRed);
    grid->setColWidths(2, 33);
    grid->moveRow(2, 0);
    EXPECT_EQ(grid->Cells(0, 0), "0,2");
    EXPECT_EQ(grid->Cells(0, 1), "0,0");
    EXPECT_EQ(grid->Cells(0, 2), "0,1");
    EXPECT_EQ(grid->CellColor(1, 0), rt::clRed);
    grid->moveColumn(2, 0);
    EXPECT_EQ(grid->Cells(0, 3), "2,3");
    EXPECT_EQ(grid->Cells(1, 3), "0,3");
    EXPECT_EQ(grid->ColWidths(0), 33);
    grid->insertRow(1);
    EXPECT_EQ(grid->RowCount(), 5);
    EXPECT_EQ(grid->Cells(1, 1), "");
    EXPECT_EQ(grid->Cells(1, 2), "0,0");
    grid->deleteRow(0);
    EXPECT_EQ(grid->RowCount(), 4);
    EXPECT_EQ(grid->Cells(1, 1), "0,0");
    EXPECT_EQ(grid->CellColor(1, 0), grid->Color());  // the red row went with its row
}

// Cells are kept by their place, not by the grid's counts: fewer rows or columns hide
// them and more show them again; a place outside the grid keeps nothing.
TEST(StringGrid, CellsOutlastCountChangesAndNegativePlacesKeepNothing) {
    auto grid = labelledStringGrid(3, 4);
    grid->setCells(7, 9, "far");  // beyond both counts, in a row no other cell has
    grid->setCellFontColor(2, 3, rt::clRed);
    grid->setRowCount(1);
    grid->setColCount(1);
    grid->setRowCount(10);
    grid->setColCount(8);
    EXPECT_EQ(grid->Cells(2, 3), "2,3");
    EXPECT_EQ(grid->CellFontColor(2, 3), rt::clRed);
    EXPECT_EQ(grid->Cells(7, 9), "far");
    EXPECT_EQ(grid->Cells(7, 8), "");
    grid->insertRow(0);
    EXPECT_EQ(grid->Cells(7, 10), "far");
    EXPECT_EQ(grid->Cells(2, 4), "2,3");
    grid->setCells(-1, 0, "x");
    grid->setCellFontColor(0, -1, rt::clRed);
    EXPECT_EQ(grid->Cells(-1, 0), "");
    EXPECT_EQ(grid->CellFontColor(0, -1), grid->FontColor());
    grid->resetAllCells();
    EXPECT_EQ(grid->CellFontColor(2, 4), grid->FontColor());
    EXPECT_EQ(grid->Cells(2, 4), "2,3");
}

TEST(StringGrid, ScrolledGridDrawsAndHitsOnlyTheRowsInView) {
    auto grid = labelledStringGrid(2, 500);
    grid->setFixedRows(1);
    grid->resize(40, 50);  // the header and four rows
    grid->setTopRow(100);
    EXPECT_EQ(grid->VisibleRowCount(), 4);
    EXPECT_EQ(grid->MouseToCell(QPoint(5, 5)), QPoint(0, 0));
    EXPECT_EQ(grid->MouseToCell(QPoint(25, 15)), QPoint(1, 100));
    EXPECT_TRUE(grid->CellRect(0, 50).isEmpty());
    EXPECT_EQ(grid->CellRect(0, 101).top(), 20);
    std::set<int> drawn;
    grid->OnDrawCell = [&](QPainter&, int, int row, const QRect&) { drawn.insert(row); };
    QImage image(40, 50, QImage::Format_RGB32);
    grid->render(&image);
    EXPECT_EQ(drawn, (std::set<int>{0, 100, 101, 102, 103}));
    // Moving the current cell below the view scrolls it in.
    grid->SelectCell(0, 300);
    EXPECT_EQ(grid->TopRow(), 300 - grid->VisibleRowCount() + 1);
}

// Where each cell lies is kept between changes; after every change of sizes, counts, moves,
// the fixed rows and columns or the scrolled position it must be where the sizes put it,
// worked out here from the grid's sizes alone, and a shown grid's rows in view follow.
TEST(StringGrid, CellPlacesFollowEveryChangeOfSizesMovesAndScrolling) {
    auto grid = labelledStringGrid(5, 20);
    grid->setGridLineWidth(1);
    grid->resize(80, 60);
    grid->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(grid.get()));
    // Start of each row (column) in view from its sizes; -1 scrolled out or hidden.
    const auto starts = [](int count, int fixed, int first, int line, auto size) {
        std::vector<int> at(size_t(count), -1);
        for (int i = 0, pos = 0; i < count; ++i) {
            if ((i >= fixed && i < first) || size(i) <= 0)
                continue;
            at[size_t(i)] = pos;
            pos += size(i) + line;
        }
        return at;
    };
    const auto checkPlaces = [&] {
        const rt::TStringGrid& g = *grid;
        const auto tops = starts(g.RowCount(), g.FixedRows(), g.TopRow(), g.GridLineWidth(),
                                 [&](int r) { return g.RowHeights(r); });
        const auto lefts = starts(g.ColCount(), g.FixedCols(), g.LeftCol(), g.GridLineWidth(),
                                  [&](int c) { return g.ColWidths(c); });
        int lastInView = -1;
        for (int r = 0; r < g.RowCount(); ++r) {
            const int top = tops[size_t(r)];
            if (top >= 0 && top < g.height())
                lastInView = r;
            EXPECT_EQ(g.RowInView(r), top >= 0 && top < g.height()) << "row " << r;
            for (int c = 0; c < g.ColCount(); ++c) {
                const int left = lefts[size_t(c)];
                const QRect expected = top < 0 || left < 0 ? QRect()
                                                           : QRect(left, top, g.ColWidths(c),
                                                                   g.RowHeights(r));
                ASSERT_EQ(g.CellRect(c, r), expected) << "cell " << c << "," << r;
                if (!expected.isEmpty() && g.rect().contains(expected.center()))
                    ASSERT_EQ(g.MouseToCell(expected.center()), QPoint(c, r));
            }
        }
        EXPECT_EQ(g.LastRowInView(), lastInView);
    };
    struct Step {
        const char* what;
        std::function<void()> change;
    };
    const Step steps[] = {
        {"as made", [] {}},
        {"a row hidden", [&] { grid->setRowHeights(3, 0); }},
        {"scrolled down", [&] { grid->setTopRow(5); }},
        {"a row taller", [&] { grid->setRowHeights(6, 17); }},
        {"a row inserted above", [&] { grid->insertRow(2); }},
        {"a row deleted in view", [&] { grid->deleteRow(7); }},
        {"a row moved", [&] { grid->moveRow(1, 9); }},
        {"rows fixed", [&] { grid->setFixedRows(2); }},
        {"no grid lines", [&] { grid->setGridLineWidth(0); }},
        {"rows sorted", [&] {
             grid->SortRows(0, [](const QString& a, const QString& b) { return b.compare(a); }, true);
         }},
        {"every row's height", [&] { grid->setDefaultRowHeight(8); }},
        {"a column hidden", [&] { grid->setColWidths(1, 0); }},
        {"a column fixed", [&] { grid->setFixedCols(1); }},
        {"scrolled right", [&] { grid->setLeftCol(3); }},
        {"a column wider", [&] { grid->setColWidths(3, 31); }},
        {"a column moved", [&] { grid->moveColumn(0, 4); }},
        {"fewer rows", [&] { grid->setRowCount(12); }},
        {"more columns", [&] { grid->setColCount(7); }},
        {"every column's width", [&] { grid->setDefaultColWidth(9); }},
        {"scrolled to the top", [&] { grid->setTopRow(0); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        checkPlaces();
    }
    grid->hide();
    EXPECT_FALSE(grid->RowInView(grid->TopRow()));
}

// Pressing a cell that shows only in part scrolls it into view; the mouse-down handler still
// finds the cell that was pressed, not the one that moved under the mouse.
TEST(StringGrid, APressOnAPartlyShownCellReachesItsHandlerForThatCell) {
    auto grid = labelledStringGrid(6, 5);
    grid->setDefaultColWidth(100);
    grid->resize(250, 100);
    grid->show();
    QPoint pressed(-1, -1);
    grid->OnMouseDown = [&](Qt::MouseButton, Qt::KeyboardModifiers, QPoint pos, bool) {
        pressed = grid->MouseToCell(pos);
    };
    const QPoint at(230, grid->CellRect(2, 1).center().y());
    ASSERT_EQ(grid->MouseToCell(at), QPoint(2, 1));
    QTest::mousePress(grid.get(), Qt::LeftButton, {}, at);
    EXPECT_GT(grid->LeftCol(), 0);  // scrolled
    EXPECT_EQ(pressed, QPoint(2, 1));
    EXPECT_EQ(grid->Col(), 2);
}

TEST(StringGrid, TheCornerBetweenBothScrollBarsIsPaintedInTheirFace) {
    auto grid = labelledStringGrid(20, 500);
    grid->setScrollBars(true);
    grid->resize(120, 80);
    grid->show();
    QImage image(grid->size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    grid->render(&image);
    const QColor corner = image.pixelColor(grid->width() - 2, grid->height() - 2);
    EXPECT_EQ(corner, grid->palette().color(QPalette::Button)) << corner.name().toStdString();
}

// Columns that grow wider than the grid after it was laid out (texts arriving later) bring
// the scroll bar that reaches them, without a resize.
TEST(StringGrid, ColumnsGrowingPastTheGridBringTheirScrollBar) {
    auto grid = labelledStringGrid(4, 3);
    grid->setDefaultColWidth(40);
    grid->setScrollBars(true);
    grid->resize(300, 120);
    grid->show();
    QCoreApplication::processEvents();
    auto horizontal = [&] {
        for (const QScrollBar* bar : grid->findChildren<QScrollBar*>())
            if (bar->orientation() == Qt::Horizontal)
                return bar->isVisible();
        return false;
    };
    EXPECT_FALSE(horizontal());
    grid->setColWidths(3, 400);
    QCoreApplication::processEvents();
    EXPECT_TRUE(horizontal());
    grid->setColWidths(3, 40);
    QCoreApplication::processEvents();
    EXPECT_FALSE(horizontal());
}

// A grid scrolled to a later first column shows its earlier columns again once it is wide
// enough for all of them, and keeps the scroll while it is not.
TEST(StringGrid, AWideEnoughGridScrollsBackToItsFirstColumns) {
    auto grid = labelledStringGrid(8, 5);
    grid->setDefaultColWidth(50);
    grid->resize(200, 100);
    grid->show();
    grid->setLeftCol(3);
    EXPECT_EQ(grid->LeftCol(), 3);
    grid->resize(1900, 100);
    EXPECT_EQ(grid->LeftCol(), 0);
    EXPECT_EQ(grid->CellRect(0, 1).left(), 0);
    grid->resize(280, 100);
    grid->setLeftCol(3);
    EXPECT_EQ(grid->LeftCol(), 3);  // only columns 3 to 7 fit in 280 pixels
}

// Records the regions the grid is asked to paint.
struct PaintRecorder : QObject {
    QList<QRegion> regions;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            regions.append(static_cast<QPaintEvent*>(event)->region());
        return false;
    }
};

// Each case's paint comes at once, or, with a frame interval, as one paint of the same cells
// when the frame ends (nothing before it but a whole repaint, which is never held).
TEST(StringGrid, ChangedCellsRepaintAloneAndOnlyInView) {
    for (const int frameMs : {0, 16}) {
        SCOPED_TRACE(frameMs ? "a frame of 16 ms" : "at once");
        rt::Clock::freeze();
        struct Thaw {
            ~Thaw() { rt::Clock::reset(); }
        } thaw;
        auto grid = labelledStringGrid(4, 200);
        // The repaints of cells measured here are of columns narrower than their labels.
        grid->SetWidenCutColumns(false);
        grid->SetFramePaintInterval(frameMs);
        grid->setFixedRows(1);
        grid->setGridLineWidth(1);
        grid->resize(84, 55);  // the header and four rows of 11 pixels
        grid->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(grid.get()));
        PaintRecorder paints;
        grid->installEventFilter(&paints);
        const QRegion wholeGrid(grid->rect());
        auto paintsAfter = [&](const std::function<void()>& change) {
            paints.regions.clear();
            change();
            QApplication::processEvents();
            if (frameMs > 0) {
                for (const QRegion& early : std::as_const(paints.regions))
                    EXPECT_EQ(early, wholeGrid) << "a cell's paint came before its frame ended";
                rt::Clock::advance(frameMs);
                QApplication::processEvents();
            }
            return paints.regions;
        };
        struct Case {
            const char* what;
            std::function<void()> change;
            QRegion expected;  // empty: no paint at all
        };
        const Case cases[] = {
            {"text", [&] { grid->setCells(2, 2, "new"); }, QRegion(42, 22, 21, 11)},
            {"two cells",
             [&] {
                 grid->setCells(0, 1, "a");
                 grid->setCellColor(3, 4, rt::clRed);
             },
             QRegion(0, 11, 21, 11) + QRegion(63, 44, 21, 11)},
            {"font colour", [&] { grid->setCellFontColor(1, 3, rt::clBlue); }, QRegion(21, 33, 21, 11)},
            {"same font colour again", [&] { grid->setCellFontColor(1, 3, rt::clBlue); }, QRegion()},
            {"same text again", [&] { grid->setCells(2, 2, "new"); }, QRegion()},
            {"reset of an unset cell", [&] { grid->resetCellFont(0, 2); }, QRegion()},
            {"row below the view",
             [&] {
                 grid->setCells(1, 150, "x");
                 grid->setRowColor(150, 5);
             },
             QRegion()},
            {"row colour", [&] { grid->setRowColor(2, rt::clYellow); }, QRegion(0, 22, 84, 11)},
            {"column width", [&] { grid->setColWidths(0, 30); }, QRegion(grid->rect())},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            const QList<QRegion> got = paintsAfter(c.change);
            if (c.expected.isEmpty()) {
                EXPECT_TRUE(got.isEmpty());
            } else {
                ASSERT_EQ(got.size(), 1);
                EXPECT_EQ(got[0], c.expected);
            }
        }
        // A paint of a few cells draws them as a whole repaint would.
        grid->setCells(1, 1, "moved");
        grid->setCellColor(3, 3, rt::clLime);
        QImage whole(grid->size(), QImage::Format_RGB32);
        grid->render(&whole);
        grid->setCells(1, 1, "1,1");
        grid->setCellColor(3, 3, rt::clRed);
        QImage pieces(grid->size(), QImage::Format_RGB32);
        grid->render(&pieces);
        grid->setCells(1, 1, "moved");
        grid->setCellColor(3, 3, rt::clLime);
        const QRegion changed = QRegion(31, 11, 21, 11) + QRegion(73, 33, 11, 11);
        grid->render(&pieces, changed.boundingRect().topLeft(), changed);
        EXPECT_EQ(pieces, whole);
    }
}

// A grid whose cells went through a table of live changes (texts back and forth, figures
// padded to their column's decimals, cell fonts and colours, a font change of the grid) is
// painted with the layouts kept from earlier paints; it must be the same pixels as the same
// final cells painted with every text laid out anew, in the grid's and another grid's fonts.
TEST(StringGrid, KeptLayoutsPaintTheSamePixelsAsLayoutsMadeAnew) {
    const auto makeGrid = [] {
        auto grid = std::make_unique<rt::TStringGrid>();
        grid->setColCount(4);
        grid->setRowCount(5);
        grid->setFixedRows(1);
        grid->setDefaultColWidth(64);
        grid->setDefaultRowHeight(18);
        grid->setColAlignment(1, rt::alRight);
        grid->setColAlignment(2, rt::alRight);
        grid->resize(4 * 65, 5 * 19);
        return grid;
    };
    QFont big = QApplication::font();
    big.setPixelSize(15);
    QFont small = QApplication::font();
    small.setPixelSize(11);
    struct Change {
        int col, row;
        const char* text;
    };
    // Every text is painted once before it comes back, so the last paint takes kept layouts.
    const std::vector<std::vector<Change>> updates = {
        {{1, 1, "19,812"}, {2, 1, "1.5"}, {1, 2, "3"}, {0, 1, "MHIZ4"}, {3, 3, "BID"}},
        {{1, 1, "19,813"}, {2, 1, "1.25"}, {1, 2, "-3"}, {2, 2, "0.5"}, {3, 3, "ASK"}},
        {{1, 1, "19,812"}, {2, 1, "1.5"}, {1, 2, "3"}, {2, 2, "12.125"}, {3, 3, "BID"}},
        {{1, 1, "19,813"}, {2, 3, "1.5"}, {1, 4, "19,812"}, {0, 4, "MHIZ4"}, {3, 3, "ASK"}},
    };
    auto live = makeGrid();
    live->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(live.get()));
    auto other = makeGrid();  // the same texts in another font, kept beside the first
    other->setFont(small);
    for (size_t u = 0; u < updates.size(); ++u) {
        for (const Change& c : updates[u]) {
            live->setCells(c.col, c.row, c.text);
            other->setCells(c.col, c.row, c.text);
        }
        if (u == 1)
            live->setCellFont(1, 2, big);
        if (u == 2)
            live->setCellFontColor(2, 1, rt::clRed);
        live->renderToImage();
        other->renderToImage();
    }
    live->setFont(big);
    const QImage kept = live->renderToImage();
    const QImage keptOther = other->renderToImage();
    // The same final cells, laid out anew.
    rt::TStringGrid::DropKeptLayouts();
    auto fresh = makeGrid();
    auto freshOther = makeGrid();
    freshOther->setFont(small);
    for (const auto& update : updates)
        for (const Change& c : update) {
            fresh->setCells(c.col, c.row, c.text);
            freshOther->setCells(c.col, c.row, c.text);
        }
    fresh->setCellFont(1, 2, big);
    fresh->setCellFontColor(2, 1, rt::clRed);
    fresh->setFont(big);
    EXPECT_EQ(kept, fresh->renderToImage());
    EXPECT_EQ(keptOther, freshOther->renderToImage());
    // And painted from kept layouts again, the fresh grid stays the same.
    EXPECT_EQ(fresh->renderToImage(), kept);
}

TEST(StringGrid, InPlaceEditorWritesTheCellAndReportsTheEdit) {
    auto grid = labelledStringGrid(2, 3);
    grid->setFixedRows(1);
    grid->resize(40, 30);
    grid->setEditing(true);
    grid->setColEditable(1, false);
    std::vector<QString> texts;
    int afterEdits = 0, enterKeys = 0;
    QString seenAtEnter;
    grid->OnSetEditText = [&](int, int, const QString& text) { texts.push_back(text); };
    grid->OnAfterEdit = [&](int col, int row) {
        ++afterEdits;
        EXPECT_EQ(QPoint(col, row), QPoint(0, 2));
    };
    grid->OnKeyUp = [&](int key, Qt::KeyboardModifiers) {
        if (key == Qt::Key_Return) {
            ++enterKeys;
            seenAtEnter = grid->EditorText();
        }
    };
    grid->SelectCell(1, 2);
    EXPECT_FALSE(grid->ShowEditor());  // read-only column
    grid->SelectCell(0, 0);
    EXPECT_FALSE(grid->ShowEditor());  // fixed row
    grid->SelectCell(0, 2);
    ASSERT_TRUE(grid->ShowEditor());
    QTest::keyClicks(grid->InplaceEditor(), "700");
    QTest::keyClick(grid->InplaceEditor(), Qt::Key_Return);
    EXPECT_FALSE(grid->EditorMode());
    EXPECT_EQ(grid->Cells(0, 2), "700");
    EXPECT_EQ(seenAtEnter, "700");
    EXPECT_EQ(enterKeys, 1);
    EXPECT_EQ(afterEdits, 1);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back(), "700");
    // Escape leaves the cell as it was.
    ASSERT_TRUE(grid->ShowEditor());
    QTest::keyClicks(grid->InplaceEditor(), "5");
    QTest::keyClick(grid->InplaceEditor(), Qt::Key_Escape);
    EXPECT_EQ(grid->Cells(0, 2), "700");
    EXPECT_EQ(afterEdits, 1);
}

TEST(StringGrid, MouseSizesAndMovesColumnsInTheHeader) {
    auto grid = labelledStringGrid(3, 2);
    grid->setFixedRows(1);
    grid->resize(60, 20);
    grid->setColSizing(true);
    grid->setColMoving(true);
    int sized = -1;
    std::pair<int, int> moved{-1, -1};
    grid->OnColumnSized = [&](int col) { sized = col; };
    grid->OnColumnMoved = [&](int from, int to) { moved = {from, to}; };
    QTest::mousePress(grid.get(), Qt::LeftButton, {}, QPoint(20, 5));  // edge of column 0
    QMouseEvent drag(QEvent::MouseMove, QPointF(30, 5), QPointF(30, 5), Qt::NoButton,
                     Qt::LeftButton, {});
    QApplication::sendEvent(grid.get(), &drag);
    QTest::mouseRelease(grid.get(), Qt::LeftButton, {}, QPoint(30, 5));
    EXPECT_EQ(grid->ColWidths(0), 30);
    EXPECT_EQ(sized, 0);
    QTest::mousePress(grid.get(), Qt::LeftButton, {}, QPoint(35, 5));   // column 1
    QTest::mouseRelease(grid.get(), Qt::LeftButton, {}, QPoint(5, 5));  // onto column 0
    EXPECT_EQ(moved, std::make_pair(1, 0));
    EXPECT_EQ(grid->Cells(0, 1), "1,1");
}

TEST(StringGrid, SymbolFontCellsKeepTheirCodePoints) {
    auto grid = labelledStringGrid(1, 1);
    grid->setDefaultColWidth(40);
    QFont symbolFont(QStringLiteral("Wingdings"));
    grid->setColFont(0, symbolFont);
    grid->setCells(0, 0, QString(QChar(0x00E9)));
    EXPECT_EQ(grid->Cells(0, 0), QString(QChar(0x00E9)));
    grid->resize(40, 10);
    QImage image = grid->renderToImage();
    bool inked = false;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            inked |= image.pixelColor(x, y).lightness() < 100;
    EXPECT_TRUE(inked);
}

TEST(StringGrid, ClicksSelectSeveralRowsAndFewerRowsForgetTheGoneOnes) {
    auto grid = labelledStringGrid(2, 6);
    grid->setFixedRows(1);
    grid->resize(40, 60);
    grid->setMultiSelect(true);
    grid->setSelectedColor(rt::clLime);
    const auto click = [&](int row, Qt::KeyboardModifiers mods) {
        QTest::mouseClick(grid.get(), Qt::LeftButton, mods, QPoint(5, row * 10 + 5));
    };
    click(1, {});
    click(3, Qt::ControlModifier);
    EXPECT_EQ(grid->Selection(), (QList<int>{1, 3}));
    click(3, Qt::ControlModifier);
    EXPECT_EQ(grid->Selection(), (QList<int>{1}));
    click(1, {});
    click(4, Qt::ShiftModifier);  // from the last row clicked without Shift
    EXPECT_EQ(grid->Selection(), (QList<int>{1, 2, 3, 4}));
    click(0, {});  // the header row is never selected
    EXPECT_EQ(grid->Selection(), (QList<int>{1, 2, 3, 4}));
    const QImage image = grid->renderToImage();
    EXPECT_EQ(image.pixelColor(30, 25), QColor(Qt::green));
    grid->setRowCount(3);
    EXPECT_EQ(grid->Selection(), (QList<int>{1, 2}));
    click(2, {});
    EXPECT_EQ(grid->Selection(), (QList<int>{2}));
    grid->clearSelection();
    EXPECT_TRUE(grid->Selection().isEmpty());
}

namespace {

TEST(StringGrid, SortRowsByCallbackCarriesRowSettingsAndKeepsTheHeader) {
    rt::TStringGrid grid;
    grid.setColCount(2);
    grid.setRowCount(5);
    grid.setFixedRows(1);
    grid.setCells(0, 0, QStringLiteral("Qty"));
    const QStringList qty{QStringLiteral("10"), QStringLiteral("9"), QStringLiteral("100"),
                          QStringLiteral("9")};
    for (int r = 1; r <= 4; ++r) {
        grid.setCells(0, r, qty[r - 1]);
        grid.setCells(1, r, QString::number(r));
    }
    grid.setRowColor(3, rt::clRed);
    grid.setCellHint(1, 3, QStringLiteral("hundred"));
    grid.setMultiSelect(true);
    grid.setRowSelected(1, true);
    const auto numeric = [](const QString& a, const QString& b) {
        return a.toInt() < b.toInt() ? -1 : a.toInt() > b.toInt() ? 1 : 0;
    };
    struct {
        bool ascending;
        QStringList order;  // column 1 after sorting
        int hundredRow;
        int tenRow;
    } cases[] = {
        // The two 9s keep their order in both directions.
        {true, {"2", "4", "1", "3"}, 4, 3},
        {false, {"3", "1", "2", "4"}, 1, 2},
    };
    for (const auto& c : cases) {
        grid.SortRows(0, numeric, c.ascending);
        QStringList order;
        for (int r = 1; r <= 4; ++r)
            order << grid.Cells(1, r);
        EXPECT_EQ(order, c.order) << c.ascending;
        EXPECT_EQ(grid.Cells(0, 0), QStringLiteral("Qty"));
        EXPECT_EQ(grid.CellColor(0, c.hundredRow), rt::clRed);
        EXPECT_EQ(grid.CellHint(1, c.hundredRow), QStringLiteral("hundred"));
        EXPECT_EQ(grid.Selection(), QList<int>{c.tenRow});
    }
}

TEST(StringGrid, FixedFontDrawsTheHeaderUnderRowAndCellFonts) {
    rt::TStringGrid grid;
    grid.setColCount(2);
    grid.setRowCount(3);
    grid.setFixedRows(1);
    QFont header(QStringLiteral("Courier New"), 14);
    header.setBold(true);
    grid.setFixedFont(header);
    EXPECT_EQ(grid.CellFont(0, 0), header);
    EXPECT_EQ(grid.CellFont(0, 1), grid.font());
    QFont own(QStringLiteral("Courier New"), 6);
    grid.setCellFont(1, 0, own);
    EXPECT_EQ(grid.CellFont(1, 0), own);
    EXPECT_EQ(grid.FixedFont(), header);
}

}  // namespace

// What the window shows: the cells as painted on screen, where kept paintings of unchanged
// cells are copied.
QImage shown(rt::TStringGrid& grid) {
    grid.repaint();
    return QGuiApplication::primaryScreen()
        ->grabWindow(grid.winId())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

TEST(StringGrid, CellsCopiedFromTheirLastPaintingFollowEveryChange) {
    auto build = [] {
        auto grid = std::make_unique<rt::TStringGrid>();
        grid->setColCount(6);
        grid->setRowCount(5);
        grid->setFixedRows(1);
        grid->setDefaultColWidth(44);
        grid->setDefaultRowHeight(18);
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 6; ++c)
                grid->setCells(c, r, QString::number(r * 100.5 + c, 'f', 1));
        grid->setMultiSelect(true);
        grid->resize(grid->GridWidth(), grid->GridHeight());
        return grid;
    };
    QFont bold = build()->font();
    bold.setBold(true);
    struct Case {
        const char* what;
        std::function<void(rt::TStringGrid&)> change;
    };
    const Case cases[] = {
        {"text", [](rt::TStringGrid& g) { g.setCells(2, 2, "9.9"); }},
        {"cell colour", [](rt::TStringGrid& g) { g.setCellColor(2, 2, rt::clYellow); }},
        {"font colour", [](rt::TStringGrid& g) { g.setCellFontColor(2, 2, rt::clRed); }},
        {"cell font", [&](rt::TStringGrid& g) { g.setCellFont(2, 2, bold); }},
        {"alignment", [](rt::TStringGrid& g) { g.setCellAlignment(2, 2, rt::alRight); }},
        {"row colour", [](rt::TStringGrid& g) { g.setRowColor(3, rt::clLime); }},
        {"column font colour", [](rt::TStringGrid& g) { g.setColFontColor(1, rt::clBlue); }},
        {"column width", [](rt::TStringGrid& g) { g.setColWidths(1, 60); }},
        {"row height", [](rt::TStringGrid& g) { g.setRowHeights(2, 26); }},
        {"selection", [](rt::TStringGrid& g) { g.setRowSelected(2, true); }},
        {"grid font", [&](rt::TStringGrid& g) { g.setFont(bold); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A grid shown twice keeps its cells' paintings; a change must show as in a grid
        // that never painted before it.
        auto busy = build();
        busy->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(busy.get()));
        shown(*busy);
        const QImage before = shown(*busy);
        c.change(*busy);
        QApplication::processEvents();
        const QImage after = shown(*busy);
        auto fresh = build();
        c.change(*fresh);
        fresh->resize(busy->size());
        fresh->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(fresh.get()));
        EXPECT_NE(after, before);
        EXPECT_EQ(after, shown(*fresh));
    }
}

// The lines between cells take the grid's own colours, one per direction, and the
// standard shadow colour again once those are reset.
TEST(StringGrid, LinesBetweenCellsTakeTheirOwnColourPerDirection) {
    rt::TStringGrid grid;
    grid.setColCount(2);
    grid.setRowCount(2);
    grid.setDefaultColWidth(20);
    grid.setDefaultRowHeight(10);
    grid.setColor(rt::clWhite);
    grid.resize(grid.GridWidth(), grid.GridHeight());
    // The line right of cell (0, 0) and the one below it, away from their crossing.
    const QPoint vertical(20, 4), horizontal(8, 10);
    struct Case {
        const char* name;
        std::function<void()> apply;
        rt::TColor vert, horz;
    } cases[] = {
        {"standard", [] {}, rt::clBtnShadow, rt::clBtnShadow},
        {"own", [&] { grid.setLineColors(rt::clRed, rt::clBlue); }, rt::clBlue, rt::clRed},
        {"reset", [&] { grid.resetLineColors(); }, rt::clBtnShadow, rt::clBtnShadow},
    };
    for (const Case& c : cases) {
        c.apply();
        const QImage image = grid.renderToImage();
        EXPECT_EQ(image.pixelColor(vertical), rt::toQColor(c.vert)) << c.name;
        EXPECT_EQ(image.pixelColor(horizontal), rt::toQColor(c.horz)) << c.name;
        EXPECT_EQ(image.pixelColor(8, 4), QColor(Qt::white)) << c.name;
    }
}

// With selected-cell colours the current data cell is drawn in them, background and text,
// and the cell it left in its own again; without them the current cell looks as any other.
TEST(StringGrid, TheCurrentCellTakesTheSelectedCellColours) {
    rt::TStringGrid grid;
    grid.setColCount(3);
    grid.setRowCount(2);
    grid.setFixedRows(1);
    grid.setDefaultColWidth(30);
    grid.setDefaultRowHeight(16);
    grid.setColor(rt::clWhite);
    grid.setFontColor(rt::clBlack);
    for (int c = 0; c < 3; ++c)
        grid.setCells(c, 1, "888");
    grid.resize(grid.GridWidth(), grid.GridHeight());
    const auto colours = [&](int col) {
        const QImage image = grid.renderToImage();
        const QRect cell = grid.CellRect(col, 1);
        std::set<QRgb> seen;
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x)
                seen.insert(image.pixel(x, y) | 0xFF000000u);
        return seen;
    };
    const QRgb red = QColor(Qt::red).rgb(), yellow = QColor(Qt::yellow).rgb();
    ASSERT_TRUE(grid.SelectCell(1, 1));
    EXPECT_FALSE(colours(1).count(red));
    grid.setSelectedCellColors(rt::clRed, rt::clYellow);
    EXPECT_TRUE(colours(1).count(red));
    EXPECT_TRUE(colours(1).count(yellow));
    EXPECT_FALSE(colours(2).count(red));
    ASSERT_TRUE(grid.SelectCell(2, 1));
    EXPECT_FALSE(colours(1).count(red));
    EXPECT_TRUE(colours(2).count(yellow));
}

namespace {

// The leftmost column of the row's cell that holds a dark pixel.
int inkStart(const QImage& image, const QRect& cell) {
    for (int x = cell.left(); x <= cell.right(); ++x)
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            if (image.pixelColor(x, y).lightness() < 128)
                return x;
    return -1;
}

// A right-aligned column of figures lines up on its decimal points whatever each figure
// left out: blanks standing for zeros or for the point take a digit's or a point's width,
// and a figure with fewer decimals than the column's most, trimmed or whole, is drawn
// padded to them.
TEST(StringGrid, AColumnOfFiguresLinesUpOnItsDecimalPoints) {
    const std::pair<QString, QString> rows[] = {
        {QStringLiteral("4.11 M"), QStringLiteral("3.743M")},
        {QStringLiteral("210,935.1 "), QStringLiteral("210,935.12")},
        {QStringLiteral("12   "), QStringLiteral("12.50")},
        {QStringLiteral("210,935.1"), QStringLiteral("210,935.12")},
        {QStringLiteral("-12"), QStringLiteral("-12.5")},
    };
    for (const auto& [fewer, written] : rows) {
        SCOPED_TRACE(fewer.toStdString());
        rt::TStringGrid grid;
        grid.setColCount(1);
        grid.setRowCount(2);
        grid.setDefaultColWidth(140);
        grid.setAlignment(rt::alRight);
        grid.setCells(0, 0, fewer);
        grid.setCells(0, 1, written);
        grid.resize(grid.GridWidth(), grid.GridHeight());
        if (fewer.endsWith(u' ') || fewer.contains(QStringLiteral(" M")))
            EXPECT_EQ(grid.TextWidth(fewer), grid.TextWidth(written));
        const QImage image = grid.renderToImage();
        EXPECT_NEAR(inkStart(image, grid.CellRect(0, 0)), inkStart(image, grid.CellRect(0, 1)), 1);
        // A figure written anew with as many decimals as its neighbour stands where it stood.
        grid.setCells(0, 0, written);
        EXPECT_EQ(inkStart(grid.renderToImage(), grid.CellRect(0, 0)),
                  inkStart(image, grid.CellRect(0, 1)));
    }
    // A text that is no figure keeps its blanks.
    rt::TStringGrid grid;
    EXPECT_LT(grid.TextWidth(QStringLiteral("a b")), grid.TextWidth(QStringLiteral("a8b")));
}

// The padding follows the column's most decimals as its cells are written, rows come and go
// and rows become fixed: a whole figure beside one of two decimals stands left of where it
// stands alone, and back once the figure with decimals is overwritten, deleted or fixed.
TEST(StringGrid, AColumnsDecimalPaddingFollowsItsWritesAndRows) {
    rt::TStringGrid grid;
    grid.setColCount(1);
    grid.setRowCount(3);
    grid.setDefaultColWidth(140);
    grid.setAlignment(rt::alRight);
    grid.resize(grid.GridWidth(), grid.GridHeight());
    const auto wholeAt = [&] { return inkStart(grid.renderToImage(), grid.CellRect(0, 2)); };
    grid.setCells(0, 2, QStringLiteral("3"));
    const int alone = wholeAt();
    grid.setCells(0, 1, QStringLiteral("1.25"));
    const int padded = wholeAt();
    ASSERT_LT(padded, alone);
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"overwritten", [&] { grid.setCells(0, 1, QStringLiteral("2")); }},
        {"cleared", [&] { grid.setCells(0, 1, QString()); }},
        {"replaced by a text", [&] { grid.setCells(0, 1, QStringLiteral("n/a")); }},
        {"deleted", [&] { grid.deleteRow(1); grid.insertRow(1); }},
        {"fixed", [&] { grid.setFixedRows(2); }},
    };
    for (const auto& [what, change] : cases) {
        SCOPED_TRACE(what);
        grid.setFixedRows(0);
        grid.setCells(0, 2, QStringLiteral("3"));
        grid.setCells(0, 1, QStringLiteral("1.25"));
        ASSERT_EQ(wholeAt(), padded);
        change();
        EXPECT_EQ(wholeAt(), alone);
        // Two decimals written again pad it again, and a second figure with them keeps the
        // padding when the first goes.
        grid.setFixedRows(0);
        grid.setCells(0, 1, QStringLiteral("1.25"));
        grid.setCells(0, 0, QStringLiteral("7.50"));
        EXPECT_EQ(wholeAt(), padded);
        grid.setCells(0, 1, QStringLiteral("2"));
        EXPECT_EQ(wholeAt(), padded);
        grid.setCells(0, 0, QString());
        EXPECT_EQ(wholeAt(), alone);
    }
}

}  // namespace

// A column's width is the least it takes: once a paint had to cut a text, the column takes
// the width of its widest, after the paint, unless an owner widens it or the grid is fixed.
TEST(StringGrid, AColumnThatCutATextTakesItsWidestAfterThePaint) {
    for (const bool fixed : {false, true}) {
        auto grid = labelledStringGrid(3, 3);
        grid->SetWidenCutColumns(!fixed);
        grid->setCells(1, 2, QStringLiteral("a text wider than its column"));
        grid->resize(300, 60);
        grid->grab();
        QApplication::processEvents();
        if (fixed)
            EXPECT_EQ(grid->ColWidths(1), 20);
        else
            EXPECT_EQ(grid->ColWidths(1), grid->ContentWidth(1));
        EXPECT_EQ(grid->ColWidths(0), 20);
    }
}
