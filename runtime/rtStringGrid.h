#pragma once

#include "rtColor.h"

#include <QFont>
#include <QHash>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QStaticText>
#include <QSet>
#include <QString>
#include <QVector>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLineEdit;
class QPainter;
class QScrollBar;

namespace rt {

class ClockTimer;

// The frame of the live views' grids (a 60 Hz screen): changes within it paint together.
constexpr int kLiveFrameMs = 16;

// Text alignment of a grid cell, numbered as the stored column sets number it.
enum TMyAlign { alRight = 0, alLeft = 1, alCenter = 2 };

// A custom-painted string grid: texts by (column, row) with colours, fonts, alignment and
// hints per cell, per row and per column (a cell setting wins over its row's, a row's over
// its column's, a column's over the grid's), fixed rows and columns painted in the fixed
// colour, a current cell that moves only when OnSelectCell allows it, and text measuring in
// any font.
// Long grids scroll: rows and columns below the fixed ones start at TopRow and LeftCol, and a
// paint draws only the cells in view, so a list of hundreds of rows costs what its window
// shows. Scroll bars appear when setScrollBars is on and the cells do not fit (the quote
// frames leave them off and size their grids to the content). Rows and columns can be
// inserted, deleted and moved with their texts and settings; with the matching options the
// user sizes and moves columns with the mouse in the fixed rows, and edits cells of editable
// columns in place.
// Cells whose font is the symbol font "Wingdings" keep their code points (U+00E9 up arrow,
// U+00EA down arrow, U+00C7 U+00CA refresh) and are drawn as those glyphs in the grid's font.
class TStringGrid : public QWidget {
    Q_OBJECT
public:
    // The changed cells of a live view are asked to repaint together once a frame of this
    // many milliseconds (on the program's clock), each row's changed band once, instead of at
    // every change: a feed of thousands of updates a second then costs the repaint manager
    // one request per changed row a frame. 0, the default, asks at each change.
    void SetFramePaintInterval(int ms);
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

    // Row and column moves carry texts, cell settings, sizes and row or column settings.
    void insertRow(int row);
    void deleteRow(int row);
    void moveRow(int from, int to);
    void moveColumn(int from, int to);

    // Scrolling: the first non-fixed row and column in view.
    int TopRow() const { return m_topRow; }
    void setTopRow(int row);
    int LeftCol() const { return m_leftCol; }
    void setLeftCol(int col);
    // Rows below the fixed ones that fit the view from TopRow (at least 1).
    int VisibleRowCount() const;
    // Whether a change of the row would be seen: the grid is shown and some of the row lies
    // in view (not scrolled out, hidden, or below the view).
    bool RowInView(int row) const;
    // The last row that starts within the view; -1 when none does.
    int LastRowInView() const;
    void setScrollBars(bool on);
    bool ScrollBars() const { return m_scrollBars; }

    // Options. Editing lets the user edit cells of editable columns (every column unless
    // setColEditable turns it off) outside the fixed rows and columns; AlwaysShowEditor opens
    // the editor as soon as such a cell becomes current; MoveDownAfterEdit moves the current
    // cell down after Enter, stopping at the last row.
    bool Editing() const { return m_editing; }
    void setEditing(bool on);
    void setAlwaysShowEditor(bool on) { m_alwaysShowEditor = on; }
    void setMoveDownAfterEdit(bool on) { m_moveDownAfterEdit = on; }
    bool ColEditable(int col) const;
    void setColEditable(int col, bool on);
    void setColSizing(bool on) { m_colSizing = on; }
    void setColMoving(bool on) { m_colMoving = on; }

    // The in-place editor: open on the current cell (when editable), its text, and closing.
    // Closing with accept writes the text into the cell (firing OnSetEditText) and fires
    // OnAfterEdit; without accept the cell keeps its text.
    bool EditorMode() const;
    bool ShowEditor();
    void HideEditor(bool accept = true);
    QString EditorText() const;
    void setEditorText(const QString& text);
    QLineEdit* InplaceEditor() const { return m_editor; }

    QString Cells(int col, int row) const;
    // The cell's text where it stands (an empty text for a cell never written), for callers
    // that compare it with what they would write: no copy is made.
    const QString& CellsRef(int col, int row) const;
    // Texts laid out for painting are kept for every grid of the program (live grids show
    // the same figures again and again); this drops them, so the next paint lays each text
    // out anew (tests compare the two).
    static void DropKeptLayouts();
    void setCells(int col, int row, const QString& text);
    // Grows whenever any cell's text may have changed (written, moved, or brought back by a
    // new row or column count), so a caller that keeps the texts it wrote can tell that they
    // still stand in the grid.
    quint64 TextGeneration() const { return m_textGeneration; }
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
    // The lines between cells are drawn in the button-shadow colour unless the grid is
    // given its own colours: one for the lines between rows, one for those between columns.
    void setLineColors(TColor horizontal, TColor vertical);
    // Back to the standard line colour.
    void resetLineColors();
    bool CustomLines() const { return m_customLines; }
    TColor HorzLineColor() const { return m_customLines ? m_horzLineColor : clBtnShadow; }
    TColor VertLineColor() const { return m_customLines ? m_vertLineColor : clBtnShadow; }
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
    // The row falls back to its columns' colours again.
    void resetRowColor(int row);
    void setRowFont(int row, const QFont& font);
    void setRowFontColor(int row, TColor color);
    void setRowAlignment(int row, TMyAlign alignment);
    void setColColor(int col, TColor color);
    // The column falls back to the grid's colour again.
    void resetColColor(int col);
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

    // Row selection of several rows at once: while MultiSelect is on, a click selects its
    // row alone, Ctrl+click toggles one and Shift+click extends from the last clicked row.
    // Selected rows are painted in SelectedColor over their own colours.
    bool MultiSelect() const { return m_multiSelect; }
    void setMultiSelect(bool on);
    // The selected data rows, in ascending order.
    QList<int> Selection() const;
    bool IsRowSelected(int row) const { return m_selection.contains(row); }
    void setRowSelected(int row, bool selected);
    void clearSelection();
    void setSelectedColor(TColor color);
    TColor SelectedColor() const { return m_selectedColor; }
    // The current data cell drawn in a colour and font colour of its own, over the cell's
    // own; grids whose owner marks the current cell itself never set them.
    void setSelectedCellColors(TColor back, TColor text);
    bool HasSelectedCellColors() const { return m_selectedCellColors; }
    TColor SelectedCellColor() const { return m_selectedCellBack; }
    TColor SelectedCellFontColor() const { return m_selectedCellFore; }

    // The font of the fixed (header) rows, under a row's or a cell's own font.
    void setFixedFont(const QFont& font);
    QFont FixedFont() const { return m_fixedFont.value_or(font()); }
    // Orders the data rows (those below the fixed rows) by one column's texts: compare
    // answers negative, zero or positive as a sorts before, with or after b. Rows move with
    // their heights, styles, hints and selection; rows that compare equal keep their order.
    void SortRows(int col, const std::function<int(const QString& a, const QString& b)>& compare,
                  bool ascending);

    // Text measures in a font (the grid's own when none is given).
    int TextWidth(const QString& text, const QFont* font = nullptr) const;
    // The width a column needs to draw every text it holds, each in its cell's font, with
    // the text inset on both sides.
    int ContentWidth(int col) const;
    // Widens every column to its fixed rows' captions and to the texts of rows from..to, so
    // none is cut; a column is never narrowed. Measures only those rows.
    void WidenColsToTexts(int fromRow, int toRow);
    // Whether a column that cut one of its texts takes the width of its widest after the paint,
    // when no OnTextOverflow owner does it (on by default: a width is the least a column
    // takes). A grid whose columns are fixed on purpose turns it off.
    void SetWidenCutColumns(bool on) { m_widenCutCols = on; }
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
    // The in-place editor's text changed, or was written into its cell.
    std::function<void(int col, int row, const QString& text)> OnSetEditText;
    // An edit of a cell ended with its text written.
    std::function<void(int col, int row)> OnAfterEdit;
    // A key went up in the grid or its editor (Enter in the editor comes after the edit's
    // text is in the cell).
    std::function<void(int key, Qt::KeyboardModifiers mods)> OnKeyUp;
    std::function<void(Qt::KeyboardModifiers mods, QPoint pos)> OnMouseMove;
    // The user moved a column with the mouse (the grid has moved it already).
    std::function<void(int from, int to)> OnColumnMoved;
    // The user sized a column with the mouse.
    std::function<void(int col)> OnColumnSized;
    // Called as a paint begins, before any cell is drawn: a view that leaves the rows out of
    // view unwritten writes those that came into view, and this paint draws them.
    std::function<void()> OnBeforePaint;
    // Called for every cell a paint draws, after the grid drew it.
    std::function<void(QPainter& painter, int col, int row, const QRect& rect)> OnDrawCell;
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
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;
    QSize sizeHint() const override;

private:
    struct Style {
        std::optional<TColor> color;
        std::optional<TColor> fontColor;
        std::optional<QFont> font;
        std::optional<TMyAlign> alignment;
    };
    // What a paint keeps of a cell, and the font and hint that few cells carry: apart from
    // the row's table, so an update that writes a row's texts and colours reads and writes
    // one run of memory.
    struct CellExtra {
        std::optional<QFont> font;
        QString hint;
        // The text laid out for painting, kept until the text or the font changes; a text
        // cleared and written back between two paints keeps its layout.
        QStaticText laidOut;
        QString laidOutText;
        QFont laidOutFont;
        bool laidOutValid = false;
        // The cell as last painted (background and text), copied while nothing it was
        // painted from has changed; null when there is none. Kept from the second paint
        // with the same text, font, colours, place and size (paintedSeen), so a cell that
        // changes on every paint never pays for a copy it will not use.
        QImage painted;
        bool paintedSeen = false;
        TColor paintedBack = 0;
        TColor paintedFore = 0;
        QPointF paintedAt;
        QSize paintedSize;
    };
    // One cell in its row's table: the text and the settings a live view writes on every
    // update (colour, font colour, alignment) in place.
    struct CellData {
        enum : quint8 { kColor = 1, kFontColor = 2, kAlignment = 4 };
        QString text;
        TColor color = 0;
        TColor fontColor = 0;
        quint8 set = 0;
        quint8 alignment = 0;
        mutable std::unique_ptr<CellExtra> extra;

        bool hasColor() const { return set & kColor; }
        bool hasFontColor() const { return set & kFontColor; }
        bool hasAlignment() const { return set & kAlignment; }
        const QFont* font() const { return extra && extra->font ? &*extra->font : nullptr; }
        bool styled() const { return set || font(); }
        CellExtra& extraRef() const {
            if (!extra)
                extra = std::make_unique<CellExtra>();
            return *extra;
        }
    };
    const CellData* cell(int col, int row) const;
    // A figure's text as drawn in its column: blanks a digit wide, and padded after its
    // decimals to the most decimals of the column's figures, so a column lines up on its
    // decimal points however many trailing zeros each figure left out.
    QString shownFigure(int col, int row, const QString& text) const;
    int columnDecimals(int col) const;
    // The cell, made on first use; a negative coordinate gets a scratch cell that keeps
    // nothing, as no such cell is ever shown or read.
    CellData& cellRef(int col, int row);
    // Every cell made so far.
    template <class F>
    void forEachCell(F&& f) {
        for (auto& cols : m_cellRows)
            for (auto& data : cols)
                f(data);
    }
    void paintCell(QPainter& painter, int col, int row, const QRect& rect);
    void changed();
    void repaintLater();
    // One cell's (col -1: one row's) text or settings changed: only its rectangle is
    // repainted, when in view.
    void cellChanged(int col, int row);
    // The rectangle of a cell (col -1: a row) in view, its right and lower grid lines
    // included; empty when scrolled out, hidden or below or right of the view.
    QRect visibleCellRect(int col, int row) const;
    // Moves every cell's data by the maps of rows and columns (-1 drops the cell).
    void remapCells(const std::function<int(int)>& rowMap, const std::function<int(int)>& colMap);
    // Left edge of a column and top edge of a row in the view; nullopt when scrolled out or
    // hidden.
    std::optional<int> colLeft(int col) const;
    std::optional<int> rowTop(int row) const;
    // Where each row (column) starts in view, -1 for one scrolled out or hidden: worked out
    // once while the sizes, the fixed and the first scrolled row (column) stay, since a live
    // list asks where a changed cell lies for every cell an update writes.
    struct Edges {
        std::vector<int> at;
        int fixed = -1;
        int first = -1;
        int line = -1;
        quint64 sizes = ~quint64(0);
    };
    mutable Edges m_rowEdges;
    mutable Edges m_colEdges;
    // Grow whenever a row height (column width) or the number of rows (columns) changes.
    quint64 m_rowSizes = 0;
    quint64 m_colSizes = 0;
    const std::vector<int>& rowEdges() const;
    const std::vector<int>& colEdges() const;
    QRect cellArea() const;
    void updateScrollBars();
    void scrollIntoView(int col, int row);
    bool cellEditable(int col, int row) const;
    // The column edge under a point of a fixed row, for sizing; -1 when none.
    int sizingEdgeAt(const QPoint& pos) const;

    int m_colCount = 5;
    int m_rowCount = 5;
    quint64 m_textGeneration = 0;
    // How many figures of each column's value rows have 0..9 decimals (more count as 9),
    // counted once after the rows, columns or fixed rows change and kept up by setCells, so
    // a paint finds a column's most decimals without reading its other cells. Valid while
    // m_colDecimalsAt[col] equals m_cellLayoutGeneration.
    struct ColumnDecimals {
        int count[10] = {};
        void add(int decimals, int by) {
            if (decimals >= 0)
                count[qMin(decimals, 9)] += by;
        }
        int most() const {
            for (int d = 9; d >= 0; --d)
                if (count[d] > 0)
                    return d;
            return -1;
        }
    };
    mutable QVector<ColumnDecimals> m_colDecimals;
    mutable QVector<quint64> m_colDecimalsAt;
    quint64 m_cellLayoutGeneration = 0;
    int m_fixedCols = 0;
    int m_fixedRows = 0;
    int m_defaultColWidth = 64;
    int m_defaultRowHeight = 24;
    int m_gridLineWidth = 1;
    bool m_customLines = false;
    TColor m_horzLineColor = clBtnShadow;
    TColor m_vertLineColor = clBtnShadow;
    QVector<int> m_colWidths;
    QVector<int> m_rowHeights;
    TColor m_color = clWindow;
    TColor m_fixedColor = clBtnFace;
    TColor m_fontColor = clWindowText;
    TMyAlign m_alignment = alLeft;
    // The cells by row, each row one table of its cells side by side, made at the first
    // write into the row and kept through changes of the row and column counts. A live list
    // writes several cells of one row per update: they lie next to each other, not each in
    // a block of its own.
    std::vector<std::vector<CellData>> m_cellRows;
    CellData m_scratch;
    QVector<Style> m_rowStyles;
    QVector<Style> m_colStyles;
    int m_col = -1;
    int m_row = -1;
    bool m_multiSelect = false;
    QSet<int> m_selection;
    int m_selectionAnchor = -1;
    std::optional<QFont> m_fixedFont;
    TColor m_selectedColor = TColor(0xC08000);
    bool m_selectedCellColors = false;
    TColor m_selectedCellBack = clHighlight;
    TColor m_selectedCellFore = clHighlightText;
    int m_topRow = 0;
    int m_leftCol = 0;
    bool m_scrollBars = false;
    QScrollBar* m_vScroll = nullptr;
    QScrollBar* m_hScroll = nullptr;
    bool m_editing = false;
    bool m_alwaysShowEditor = false;
    bool m_moveDownAfterEdit = false;
    bool m_colSizing = false;
    bool m_colMoving = false;
    QVector<bool> m_colReadOnly;
    QLineEdit* m_editor = nullptr;
    int m_editCol = -1;
    int m_editRow = -1;
    // Mouse gestures in the fixed rows.
    int m_sizingCol = -1;
    int m_sizingStartX = 0;
    int m_sizingStartWidth = 0;
    int m_movingCol = -1;
    bool m_repaintPending = false;
    bool m_scrollBarsPending = false;
    // The rectangle already asked to repaint in each row since the last paint: a redraw that
    // changes many cells asks once per row band, not once per cell.
    QHash<int, QRect> m_dirtyRows;
    // With a frame interval: the band of each row changed since the last frame, asked to
    // repaint when the frame ends.
    int m_frameMs = 0;
    std::unique_ptr<ClockTimer> m_frameTimer;
    QHash<int, QRect> m_frameBands;
    void endFrame();
    // The format cells are painted into for copying in the current paint; Format_Invalid
    // when the painter's target does not allow a plain copy.
    QImage::Format m_copyFormat = QImage::Format_Invalid;
    // Bytes held by the cells' kept paintings, which stay under a bound.
    qint64 m_paintedBytes = 0;
    bool m_overflow = false;
    // While OnBeforePaint runs: the region the paint is about to draw, whose cells need not
    // be asked to repaint again.
    const QRegion* m_paintingRegion = nullptr;
    bool m_overflowPending = false;
    // Columns whose texts a paint had to cut, and those the user sized by hand: with no owner
    // to tell, a cut column is widened to its texts after the paint, unless the user sized it.
    QSet<int> m_cutCols, m_userSizedCols;
    bool m_widenCutCols = true;
    // What the painter holds during a paint, so unchanged fonts and colours are not set again.
    const QFont* m_paintFont = nullptr;
    TColor m_paintColor = 0;
};

}  // namespace rt
