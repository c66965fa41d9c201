#include "rtStringGrid.h"

#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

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
