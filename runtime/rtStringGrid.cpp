#include "rtStringGrid.h"

#include <QFontMetrics>
#include <QHelpEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTextDocument>
#include <QToolTip>
#include <QtMath>

namespace rt {

TStringGrid::TStringGrid(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setColCount(m_colCount);
    setRowCount(m_rowCount);
}

TStringGrid::~TStringGrid() = default;

void TStringGrid::repaintLater() {
    // One request until the paint comes: a redraw that changes every cell of a busy quote
    // would otherwise ask the repaint manager hundreds of times for the same rectangle.
    if (m_repaintPending && isVisible())
        return;
    m_repaintPending = true;
    update();
}

void TStringGrid::changed() {
    updateGeometry();
    repaintLater();
}

void TStringGrid::setColCount(int count) {
    count = qMax(0, count);
    m_colCount = count;
    m_colWidths.resize(count, m_defaultColWidth);
    m_colStyles.resize(count);
    if (m_col >= count)
        m_col = -1;
    changed();
}

void TStringGrid::setRowCount(int count) {
    count = qMax(0, count);
    m_rowCount = count;
    m_rowHeights.resize(count, m_defaultRowHeight);
    m_rowStyles.resize(count);
    if (m_row >= count)
        m_row = -1;
    changed();
}

void TStringGrid::setFixedCols(int count) {
    m_fixedCols = qBound(0, count, m_colCount);
    repaintLater();
}

void TStringGrid::setFixedRows(int count) {
    m_fixedRows = qBound(0, count, m_rowCount);
    repaintLater();
}

const TStringGrid::CellData* TStringGrid::cell(int col, int row) const {
    auto it = m_cells.constFind(keyOf(col, row));
    return it == m_cells.constEnd() ? nullptr : &it.value();
}

TStringGrid::CellData& TStringGrid::cellRef(int col, int row) {
    return m_cells[keyOf(col, row)];
}

QString TStringGrid::Cells(int col, int row) const {
    const CellData* data = cell(col, row);
    return data ? data->text : QString();
}

void TStringGrid::setCells(int col, int row, const QString& text) {
    if (col < 0 || row < 0)
        return;
    const CellData* data = cell(col, row);
    if (data ? data->text == text : text.isEmpty())
        return;
    CellData& target = cellRef(col, row);
    target.text = text;
    target.laidOutValid = false;
    repaintLater();
}

void TStringGrid::clearColumn(int col, int fromRow) {
    for (int r = qMax(0, fromRow); r < m_rowCount; ++r)
        setCells(col, r, QString());
}

void TStringGrid::clearRow(int row) {
    for (int c = 0; c < m_colCount; ++c)
        setCells(c, row, QString());
}

void TStringGrid::setDefaultColWidth(int width) {
    m_defaultColWidth = width;
    m_colWidths.fill(width);
    changed();
}

void TStringGrid::setDefaultRowHeight(int height) {
    m_defaultRowHeight = height;
    m_rowHeights.fill(height);
    changed();
}

int TStringGrid::ColWidths(int col) const {
    return col >= 0 && col < m_colCount ? m_colWidths[col] : m_defaultColWidth;
}

void TStringGrid::setColWidths(int col, int width) {
    if (col < 0 || col >= m_colCount || m_colWidths[col] == width)
        return;
    m_colWidths[col] = width;
    changed();
}

int TStringGrid::RowHeights(int row) const {
    return row >= 0 && row < m_rowCount ? m_rowHeights[row] : m_defaultRowHeight;
}

void TStringGrid::setRowHeights(int row, int height) {
    if (row < 0 || row >= m_rowCount || m_rowHeights[row] == height)
        return;
    m_rowHeights[row] = height;
    changed();
}

void TStringGrid::setGridLineWidth(int width) {
    m_gridLineWidth = qMax(0, width);
    changed();
}

int TStringGrid::GridWidth() const {
    int w = 0;
    for (int c = 0; c < m_colCount; ++c)
        if (m_colWidths[c] > 0)
            w += m_colWidths[c] + m_gridLineWidth;
    return w;
}

int TStringGrid::GridHeight() const {
    int h = 0;
    for (int r = 0; r < m_rowCount; ++r)
        if (m_rowHeights[r] > 0)
            h += m_rowHeights[r] + m_gridLineWidth;
    return h;
}

QRect TStringGrid::CellRect(int col, int row) const {
    if (col < 0 || row < 0 || col >= m_colCount || row >= m_rowCount)
        return QRect();
    int x = 0, y = 0;
    for (int c = 0; c < col; ++c)
        if (m_colWidths[c] > 0)
            x += m_colWidths[c] + m_gridLineWidth;
    for (int r = 0; r < row; ++r)
        if (m_rowHeights[r] > 0)
            y += m_rowHeights[r] + m_gridLineWidth;
    return QRect(x, y, m_colWidths[col], m_rowHeights[row]);
}

QPoint TStringGrid::MouseToCell(const QPoint& pos) const {
    if (pos.x() < 0 || pos.y() < 0)
        return QPoint(-1, -1);
    int col = -1, row = -1;
    for (int c = 0, x = 0; c < m_colCount; ++c) {
        if (m_colWidths[c] <= 0)
            continue;
        x += m_colWidths[c] + m_gridLineWidth;
        if (pos.x() < x) {
            col = c;
            break;
        }
    }
    for (int r = 0, y = 0; r < m_rowCount; ++r) {
        if (m_rowHeights[r] <= 0)
            continue;
        y += m_rowHeights[r] + m_gridLineWidth;
        if (pos.y() < y) {
            row = r;
            break;
        }
    }
    if (col < 0 || row < 0)
        return QPoint(-1, -1);
    return QPoint(col, row);
}

void TStringGrid::setColor(TColor color) {
    m_color = color;
    repaintLater();
}

void TStringGrid::setFixedColor(TColor color) {
    m_fixedColor = color;
    repaintLater();
}

void TStringGrid::setAlignment(TMyAlign alignment) {
    m_alignment = alignment;
    repaintLater();
}

void TStringGrid::setFontColor(TColor color) {
    m_fontColor = color;
    repaintLater();
}

void TStringGrid::setCellColor(int col, int row, TColor color) {
    cellRef(col, row).style.color = color;
    repaintLater();
}

void TStringGrid::setCellFontColor(int col, int row, TColor color) {
    cellRef(col, row).style.fontColor = color;
    repaintLater();
}

void TStringGrid::setCellFont(int col, int row, const QFont& font) {
    cellRef(col, row).style.font = font;
    repaintLater();
}

void TStringGrid::setCellAlignment(int col, int row, TMyAlign alignment) {
    cellRef(col, row).style.alignment = alignment;
    repaintLater();
}

void TStringGrid::setCellHint(int col, int row, const QString& hint) {
    if (!cell(col, row) && hint.isEmpty())
        return;
    cellRef(col, row).hint = hint;
}

void TStringGrid::resetCellColor(int col, int row) {
    if (cell(col, row))
        cellRef(col, row).style.color.reset();
    repaintLater();
}

void TStringGrid::resetCellFont(int col, int row) {
    if (!cell(col, row))
        return;
    CellData& data = cellRef(col, row);
    data.style.font.reset();
    data.style.fontColor.reset();
    repaintLater();
}

void TStringGrid::resetCellAlignment(int col, int row) {
    if (cell(col, row))
        cellRef(col, row).style.alignment.reset();
    repaintLater();
}

void TStringGrid::resetCell(int col, int row) {
    if (!cell(col, row))
        return;
    CellData& data = cellRef(col, row);
    data.style = Style();
    data.hint.clear();
    repaintLater();
}

void TStringGrid::resetAllCells() {
    for (auto it = m_cells.begin(); it != m_cells.end(); ++it) {
        it->style = Style();
        it->hint.clear();
    }
    repaintLater();
}

void TStringGrid::setRowColor(int row, TColor color) {
    if (row < 0 || row >= m_rowCount)
        return;
    m_rowStyles[row].color = color;
    repaintLater();
}

void TStringGrid::setRowFont(int row, const QFont& font) {
    if (row < 0 || row >= m_rowCount)
        return;
    m_rowStyles[row].font = font;
    repaintLater();
}

void TStringGrid::setRowFontColor(int row, TColor color) {
    if (row < 0 || row >= m_rowCount)
        return;
    m_rowStyles[row].fontColor = color;
    repaintLater();
}

void TStringGrid::setRowAlignment(int row, TMyAlign alignment) {
    if (row < 0 || row >= m_rowCount)
        return;
    m_rowStyles[row].alignment = alignment;
    repaintLater();
}

void TStringGrid::setColColor(int col, TColor color) {
    if (col < 0 || col >= m_colCount)
        return;
    m_colStyles[col].color = color;
    repaintLater();
}

void TStringGrid::setColFont(int col, const QFont& font) {
    if (col < 0 || col >= m_colCount)
        return;
    m_colStyles[col].font = font;
    repaintLater();
}

void TStringGrid::setColFontColor(int col, TColor color) {
    if (col < 0 || col >= m_colCount)
        return;
    m_colStyles[col].fontColor = color;
    repaintLater();
}

void TStringGrid::setColAlignment(int col, TMyAlign alignment) {
    if (col < 0 || col >= m_colCount)
        return;
    m_colStyles[col].alignment = alignment;
    repaintLater();
}

void TStringGrid::resetColFont(int col) {
    if (col < 0 || col >= m_colCount)
        return;
    m_colStyles[col].font.reset();
    m_colStyles[col].fontColor.reset();
    repaintLater();
}

TColor TStringGrid::CellColor(int col, int row) const {
    const CellData* data = cell(col, row);
    if (data && data->style.color)
        return *data->style.color;
    if (row >= 0 && row < m_rowCount && m_rowStyles[row].color)
        return *m_rowStyles[row].color;
    if (col >= 0 && col < m_colCount && m_colStyles[col].color)
        return *m_colStyles[col].color;
    return (col < m_fixedCols || row < m_fixedRows) ? m_fixedColor : m_color;
}

TColor TStringGrid::CellFontColor(int col, int row) const {
    const CellData* data = cell(col, row);
    if (data && data->style.fontColor)
        return *data->style.fontColor;
    if (row >= 0 && row < m_rowCount && m_rowStyles[row].fontColor)
        return *m_rowStyles[row].fontColor;
    if (col >= 0 && col < m_colCount && m_colStyles[col].fontColor)
        return *m_colStyles[col].fontColor;
    return m_fontColor;
}

QFont TStringGrid::CellFont(int col, int row) const {
    const CellData* data = cell(col, row);
    if (data && data->style.font)
        return *data->style.font;
    if (row >= 0 && row < m_rowCount && m_rowStyles[row].font)
        return *m_rowStyles[row].font;
    if (col >= 0 && col < m_colCount && m_colStyles[col].font)
        return *m_colStyles[col].font;
    return font();
}

TMyAlign TStringGrid::CellAlignment(int col, int row) const {
    const CellData* data = cell(col, row);
    if (data && data->style.alignment)
        return *data->style.alignment;
    if (row >= 0 && row < m_rowCount && m_rowStyles[row].alignment)
        return *m_rowStyles[row].alignment;
    if (col >= 0 && col < m_colCount && m_colStyles[col].alignment)
        return *m_colStyles[col].alignment;
    return m_alignment;
}

QString TStringGrid::CellHint(int col, int row) const {
    const CellData* data = cell(col, row);
    return data ? data->hint : QString();
}

bool TStringGrid::SelectCell(int col, int row) {
    if (col < 0 || row < 0 || col >= m_colCount || row >= m_rowCount)
        return false;
    bool canSelect = true;
    if (OnSelectCell)
        OnSelectCell(col, row, canSelect);
    if (!canSelect)
        return false;
    m_col = col;
    m_row = row;
    repaintLater();
    return true;
}

int TStringGrid::TextWidth(const QString& text, const QFont* f) const {
    // The width the text is drawn with: whole-pixel metrics round every glyph on its own
    // and can come out pixels short of the drawn text, which would cut its last digit.
    return qCeil(QFontMetricsF(f ? *f : font()).horizontalAdvance(text));
}

int TStringGrid::ContentWidth(int col) const {
    int widest = 0;
    for (int r = 0; r < m_rowCount; ++r) {
        const CellData* data = cell(col, r);
        if (!data || data->text.isEmpty())
            continue;
        const QFont f = CellFont(col, r);
        widest = qMax(widest, TextWidth(data->text, &f));
    }
    return widest + 2 * kTextInset;
}

int TStringGrid::TextHeight(const QString& text, const QFont* f) const {
    QFontMetrics metrics(f ? *f : font());
    // The height of a line of the font, as the platform's text height reports it.
    return text.isEmpty() ? 0 : metrics.height();
}

void TStringGrid::paintCell(QPainter& painter, int col, int row, const QRect& rect) {
    const CellData* data = cell(col, row);
    const Style* cs = data ? &data->style : nullptr;
    const Style& rs = m_rowStyles[row];
    const Style& ks = m_colStyles[col];
    TColor back = cs && cs->color                            ? *cs->color
                  : rs.color                                 ? *rs.color
                  : ks.color                                 ? *ks.color
                  : (col < m_fixedCols || row < m_fixedRows) ? m_fixedColor
                                                             : m_color;
    painter.fillRect(rect, toQColor(back));
    if (!data || data->text.isEmpty())
        return;
    const QFont& f = cs && cs->font ? *cs->font : rs.font ? *rs.font : ks.font ? *ks.font : font();
    TColor fore = cs && cs->fontColor ? *cs->fontColor
                  : rs.fontColor      ? *rs.fontColor
                  : ks.fontColor      ? *ks.fontColor
                                      : m_fontColor;
    TMyAlign align = cs && cs->alignment ? *cs->alignment
                     : rs.alignment      ? *rs.alignment
                     : ks.alignment      ? *ks.alignment
                                         : m_alignment;
    // Most cells of a grid share font and colour: set them only when they change.
    if (&f != m_paintFont && (!m_paintFont || f != *m_paintFont))
        painter.setFont(f);
    m_paintFont = &f;
    if (fore != m_paintColor) {
        painter.setPen(toQColor(fore));
        m_paintColor = fore;
    }
    // Laying a text out is the dear part of painting a cell; a grid that repaints many
    // times a second mostly shows the texts it showed before.
    if (!data->laidOutValid || data->laidOutFont != f) {
        data->laidOut.setText(data->text);
        data->laidOut.setTextFormat(Qt::PlainText);
        data->laidOut.prepare(QTransform(), f);
        data->laidOutFont = f;
        data->laidOutValid = true;
    }
    // The inset is breathing room, not a limit: a text that is wider than the inset area
    // but fits the cell gives up the inset evenly on both sides, so no character of a
    // value that fits its cell is ever cut off.
    const QSizeF size = data->laidOut.size();
    const qreal inset = qBound(qreal(0), (rect.width() - size.width()) / 2, qreal(kTextInset));
    const qreal left = rect.left() + inset, right = rect.left() + rect.width() - inset;
    qreal x = align == alRight    ? right - size.width()
              : align == alCenter ? rect.left() + (rect.width() - size.width()) / 2
                                  : left;
    qreal y = rect.top() + (rect.height() - size.height()) / 2;
    bool clip = size.width() > rect.width() || size.height() > rect.height();
    // Less than a pixel between the text and a grid line reads as cut: the owner is told.
    if (size.width() + 2 > rect.width())
        m_overflow = true;
    if (clip) {
        painter.save();
        painter.setClipRect(rect, Qt::IntersectClip);
    }
    painter.drawStaticText(QPointF(x, y), data->laidOut);
    if (clip)
        painter.restore();
}

void TStringGrid::paintEvent(QPaintEvent* event) {
    m_repaintPending = false;
    m_overflow = false;
    QPainter painter(this);
    m_paintFont = nullptr;
    m_paintColor = TColor(-1);
    const QRect dirty = event->rect();
    painter.fillRect(dirty, toQColor(m_color));
    QColor line = toQColor(clBtnShadow);
    int y = 0;
    for (int r = 0; r < m_rowCount; ++r) {
        int h = m_rowHeights[r];
        if (h <= 0)
            continue;
        if (y > height())
            break;
        int x = 0;
        for (int c = 0; c < m_colCount; ++c) {
            int w = m_colWidths[c];
            if (w <= 0)
                continue;
            // Only the cells in the region to repaint are drawn.
            if (x > dirty.right() || x + w + m_gridLineWidth <= dirty.left() ||
                y > dirty.bottom() || y + h + m_gridLineWidth <= dirty.top()) {
                x += w + m_gridLineWidth;
                continue;
            }
            paintCell(painter, c, r, QRect(x, y, w, h));
            if (m_gridLineWidth > 0) {
                painter.fillRect(x + w, y, m_gridLineWidth, h + m_gridLineWidth, line);
                painter.fillRect(x, y + h, w, m_gridLineWidth, line);
            }
            x += w + m_gridLineWidth;
        }
        y += h + m_gridLineWidth;
    }
    // The owner widens its columns after the paint, never inside it.
    if (m_overflow && OnTextOverflow && !m_overflowPending) {
        m_overflowPending = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_overflowPending = false;
                if (OnTextOverflow)
                    OnTextOverflow();
            },
            Qt::QueuedConnection);
    }
}

void TStringGrid::mousePressEvent(QMouseEvent* event) {
    QPoint pos = event->position().toPoint();
    QPoint c = MouseToCell(pos);
    if (event->button() == Qt::LeftButton && c.x() >= 0)
        SelectCell(c.x(), c.y());
    if (OnMouseDown)
        OnMouseDown(event->button(), event->modifiers(), pos, false);
}

void TStringGrid::mouseReleaseEvent(QMouseEvent* event) {
    if (OnMouseUp)
        OnMouseUp(event->button(), event->modifiers(), event->position().toPoint());
}

void TStringGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    QPoint pos = event->position().toPoint();
    if (OnDblClick)
        OnDblClick(pos);
    // A double click is also a press of the button, as the platform reports it.
    if (OnMouseDown)
        OnMouseDown(event->button(), event->modifiers(), pos, true);
}

bool TStringGrid::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        QPoint c = MouseToCell(help->pos());
        QString hint = c.x() >= 0 ? CellHint(c.x(), c.y()) : QString();
        if (hint.isEmpty())
            QToolTip::hideText();
        else
            // Hints carry names from files and servers: shown as they are, never as markup.
            QToolTip::showText(help->globalPos(), Qt::convertFromPlainText(hint), this);
        return true;
    }
    return QWidget::event(event);
}

QSize TStringGrid::sizeHint() const {
    return QSize(GridWidth(), GridHeight());
}

QImage TStringGrid::renderToImage() {
    QImage image(qMax(1, GridWidth()), qMax(1, GridHeight()), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    render(&painter, QPoint(), QRegion(0, 0, image.width(), image.height()), QWidget::DrawChildren);
    return image;
}

}  // namespace rt
