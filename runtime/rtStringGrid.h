#pragma once

#include "rtColor.h"

#include <QFont>
#include <QHash>
#include <QPoint>
#include <QStaticText>
#include <QString>
#include <QVector>
#include <QWidget>

#include <functional>
#include <optional>

namespace rt {

// Text alignment of a grid cell, numbered as the stored column sets number it.
enum TMyAlign { alRight = 0, alLeft = 1, alCenter = 2 };

// A custom-painted string grid: texts by (column, row) with colours, fonts, alignment and
// hints per cell, per row and per column (a cell setting wins over its row's, a row's over
// its column's, a column's over the grid's), fixed rows and columns painted in the fixed
// colour, a current cell that moves only when OnSelectCell allows it, and text measuring in
// any font. No scroll bars: the quote frames size their grids to the content.
class TStringGrid : public QWidget {
    Q_OBJECT
public:
    explicit TStringGrid(QWidget* parent = nullptr);
    ~TStringGrid() override;

    int ColCount() const { return m_colCount; }
    int RowCount() const { return m_rowCount; }
    void setColCount(int count);
    void setRowCount(int count);
    int FixedCols() const { return m_fixedCols; }
    int FixedRows() const { return m_fixedRows; }
    void setFixedCols(int count);
    void setFixedRows(int count);

    QString Cells(int col, int row) const;
    void setCells(int col, int row, const QString& text);
    // Empties the texts of a column from a row on (all rows by default).
    void clearColumn(int col, int fromRow = 0);
    void clearRow(int row);

    // Sizes. A width or height of 0 hides the column or row.
    int DefaultColWidth() const { return m_defaultColWidth; }
    void setDefaultColWidth(int width);
    int DefaultRowHeight() const { return m_defaultRowHeight; }
    void setDefaultRowHeight(int height);
    int ColWidths(int col) const;
    void setColWidths(int col, int width);
    int RowHeights(int row) const;
    void setRowHeights(int row, int height);
    int GridLineWidth() const { return m_gridLineWidth; }
    void setGridLineWidth(int width);
    // Width and height of the drawn cells, grid lines included.
    int GridWidth() const;
    int GridHeight() const;
    QRect CellRect(int col, int row) const;
    // The cell under a point of the widget; (-1, -1) outside the drawn cells.
    QPoint MouseToCell(const QPoint& pos) const;

    // Grid-wide defaults.
    TColor Color() const { return m_color; }
    void setColor(TColor color);
    TColor FixedColor() const { return m_fixedColor; }
    void setFixedColor(TColor color);
    TMyAlign Alignment() const { return m_alignment; }
    void setAlignment(TMyAlign alignment);
    // The grid's font is the widget's font (setFont); its colour is kept apart.
    TColor FontColor() const { return m_fontColor; }
    void setFontColor(TColor color);

    // Per cell. A reset drops every property the cell set, falling back to row and column.
    void setCellColor(int col, int row, TColor color);
    void setCellFontColor(int col, int row, TColor color);
    void setCellFont(int col, int row, const QFont& font);
    void setCellAlignment(int col, int row, TMyAlign alignment);
    void setCellHint(int col, int row, const QString& hint);
    void resetCellColor(int col, int row);
    void resetCellFont(int col, int row);  // font and font colour
    void resetCellAlignment(int col, int row);
    void resetCell(int col, int row);  // every property and the hint
    void resetAllCells();              // every cell's properties and hints

    // Per row and column.
    void setRowColor(int row, TColor color);
    void setRowFont(int row, const QFont& font);
    void setRowFontColor(int row, TColor color);
    void setRowAlignment(int row, TMyAlign alignment);
    void setColColor(int col, TColor color);
    void setColFont(int col, const QFont& font);
    void setColFontColor(int col, TColor color);
    void setColAlignment(int col, TMyAlign alignment);
    void resetColFont(int col);

    // What a cell is drawn with.
    TColor CellColor(int col, int row) const;
    TColor CellFontColor(int col, int row) const;
    QFont CellFont(int col, int row) const;
    TMyAlign CellAlignment(int col, int row) const;
    QString CellHint(int col, int row) const;

    // Current cell; -1 when none was chosen.
    int Col() const { return m_col; }
    int Row() const { return m_row; }
    // Moves the current cell when OnSelectCell allows it; answers whether it moved.
    bool SelectCell(int col, int row);

    // Text measures in a font (the grid's own when none is given).
    int TextWidth(const QString& text, const QFont* font = nullptr) const;
    // The width a column needs to draw every text it holds, each in its cell's font, with
    // the text inset on both sides.
    int ContentWidth(int col) const;
    // Blank pixels kept on each side of a cell's text while the cell has room for them; a
    // text that fits the cell but not the inset uses the inset rather than being cut.
    static constexpr int kTextInset = 2;
    int TextHeight(const QString& text, const QFont* font = nullptr) const;

    // Events. Mouse positions are widget coordinates.
    std::function<void(int col, int row, bool& canSelect)> OnSelectCell;
    // doubleClick: the press is the second one of a double click.
    std::function<void(Qt::MouseButton button, Qt::KeyboardModifiers mods, QPoint pos,
                       bool doubleClick)>
        OnMouseDown;
    std::function<void(Qt::MouseButton button, Qt::KeyboardModifiers mods, QPoint pos)> OnMouseUp;
    std::function<void(QPoint pos)> OnDblClick;
    // A paint found a text that does not fit its cell with a pixel to spare on each side;
    // called once after that paint, so the owner can widen its columns at once.
    std::function<void()> OnTextOverflow;

    // Renders the grid into an image of its drawn size (tests and benchmarks).
    QImage renderToImage();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;
    QSize sizeHint() const override;

private:
    struct Style {
        std::optional<TColor> color;
        std::optional<TColor> fontColor;
        std::optional<QFont> font;
        std::optional<TMyAlign> alignment;
    };
    struct CellData {
        QString text;
        QString hint;
        Style style;
        // The text laid out for painting, kept until the text or the font changes.
        mutable QStaticText laidOut;
        mutable QFont laidOutFont;
        mutable bool laidOutValid = false;
    };
    static quint64 keyOf(int col, int row) { return (quint64(quint32(col)) << 32) | quint32(row); }
    const CellData* cell(int col, int row) const;
    CellData& cellRef(int col, int row);
    void paintCell(QPainter& painter, int col, int row, const QRect& rect);
    void changed();
    void repaintLater();

    int m_colCount = 5;
    int m_rowCount = 5;
    int m_fixedCols = 0;
    int m_fixedRows = 0;
    int m_defaultColWidth = 64;
    int m_defaultRowHeight = 24;
    int m_gridLineWidth = 1;
    QVector<int> m_colWidths;
    QVector<int> m_rowHeights;
    TColor m_color = clWindow;
    TColor m_fixedColor = clBtnFace;
    TColor m_fontColor = clWindowText;
    TMyAlign m_alignment = alLeft;
    QHash<quint64, CellData> m_cells;
    QVector<Style> m_rowStyles;
    QVector<Style> m_colStyles;
    int m_col = -1;
    int m_row = -1;
    bool m_repaintPending = false;
    bool m_overflow = false;
    bool m_overflowPending = false;
    // What the painter holds during a paint, so unchanged fonts and colours are not set again.
    const QFont* m_paintFont = nullptr;
    TColor m_paintColor = 0;
};

}  // namespace rt
