#include "rtStringGrid.h"

#include "rtClock.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <QCoreApplication>
#include <QFontMetrics>
#include <QHash>
#include <QHelpEvent>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <QTextDocument>
#include <QToolTip>
#include <QtMath>

namespace rt {

namespace {

// Code points of the symbol font that the grids show, and the glyphs drawn for them.
QString symbolFontGlyphs(const QString& text) {
    QString out = text;
    for (QChar& ch : out) {
        switch (ch.unicode()) {
        case 0x00E9: ch = QChar(0x25B2); break;  // up arrow
        case 0x00EA: ch = QChar(0x25BC); break;  // down arrow
        case 0x00C7: ch = QChar(0x21BB); break;  // refresh, first half
        case 0x00CA: ch = QChar(0x2009); break;  // refresh, second half
        default: break;
        }
    }
    return out;
}

// The decimals of a figure: the places after its point, blanks counted as the digits they
// stand for, where a figure ending in blanks without a point left out the point as well.
// -1 for a figure without decimals, -2 for a text that is no figure.
int figureDecimals(const QString& text) {
    int i = 0;
    const int n = int(text.size());
    while (i < n && text[i] == u' ')
        ++i;
    if (i < n && (text[i] == u'-' || text[i] == u'+' || text[i] == u'('))
        ++i;
    const int digitsFrom = i;
    while (i < n && (text[i].isDigit() || text[i] == u','))
        ++i;
    if (i == digitsFrom || !text[digitsFrom].isDigit())
        return -2;
    int decimals = -1;
    if (i < n && text[i] == u'.') {
        ++i;
        decimals = 0;
        while (i < n && (text[i].isDigit() || text[i] == u' '))
            ++i, ++decimals;
    } else if (i < n && text[i] == u' ') {
        const int from = i;
        while (i < n && text[i] == u' ')
            ++i;
        decimals = i - from - 1;
    }
    if (i < n && (text[i] == u'K' || text[i] == u'M' || text[i] == u'B'))
        ++i;
    if (i < n && (text[i] == u')' || text[i] == u'%'))
        ++i;
    while (i < n && text[i] == u' ')
        ++i;
    return i == n ? decimals : -2;
}

// The number routines write a trailing zero, a decimal point or a whole decimal part that
// they leave out as a blank, so that the figures of a column line up on their decimal
// points in a fixed-width face ("12.5  ", "2.5  M" beside "3.743M"). In the grid's
// proportional face a blank is narrower than a digit, and such a column reads as figures
// written two ways; drawn as figure spaces, which are exactly a digit wide, the column lines
// up again.
QString figureBlanks(const QString& text) {
    if (!text.contains(u' ') || figureDecimals(text) == -2)
        return text;
    QString out = text;
    // Without its point, the first blank after the digits is where the point was: a
    // punctuation space is exactly as wide.
    if (!out.contains(u'.')) {
        for (int i = 1; i < out.size(); ++i)
            if (out[i] == u' ' && out[i - 1].isDigit()) {
                out[i] = QChar(0x2008);
                break;
            }
    }
    out.replace(u' ', QChar(0x2007));
    return out;
}

bool isSymbolFont(const QFont& f) {
    return f.family().compare(QLatin1String("Wingdings"), Qt::CaseInsensitive) == 0;
}

constexpr int kSizingGrip = 3;

// Texts laid out for painting, shared by every grid of the program: live grids show the same
// few prices, sizes and captions again and again (a watch list's last price moving between
// a handful of ticks, a depth panel's levels), and laying a text out is the dear part of
// painting a changed cell. A layout is the same whichever cell asks for it, so a cell whose
// text changes to one painted before takes the kept layout instead of laying it out anew.
class SharedLayouts {
public:
    // The layout of text in font f: a kept one, or one made now (and kept when short).
    QStaticText layoutOf(const QString& text, const QFont& f) {
        if (Entry* entry = entryOf(text, f))
            return entry->laidOut;
        return laidOut(text, f);
    }
    // The text's advance in the font, measured once for a kept text.
    qreal advanceOf(const QString& text, const QFont& f) {
        Entry* entry = entryOf(text, f);
        if (!entry)
            return QFontMetricsF(f).horizontalAdvance(text);
        if (entry->advance < 0)
            entry->advance = QFontMetricsF(f).horizontalAdvance(text);
        return entry->advance;
    }
    void drop() { m_fonts.clear(); }

private:
    // Figures, sizes and captions come back; longer texts (a ticker's line, a message) are
    // mostly new each time and would only push the others out.
    static constexpr qsizetype kLongestKept = 16;
    static constexpr qsizetype kTextsPerFont = 4096;
    static constexpr size_t kFonts = 8;
    struct Entry {
        QStaticText laidOut;
        qreal advance = -1;
    };
    struct Fonts {
        QFont font;
        QHash<QString, Entry> texts;
    };
    static QStaticText laidOut(const QString& text, const QFont& f) {
        QStaticText result(text);
        result.setTextFormat(Qt::PlainText);
        result.prepare(QTransform(), f);
        return result;
    }
    Entry* entryOf(const QString& text, const QFont& f) {
        if (text.size() > kLongestKept)
            return nullptr;
        Fonts& fonts = forFont(f);
        auto it = fonts.texts.find(text);
        if (it != fonts.texts.end())
            return &it.value();
        if (fonts.texts.size() >= kTextsPerFont)
            fonts.texts.clear();
        Entry& entry = fonts.texts[text];
        entry.laidOut = laidOut(text, f);
        return &entry;
    }
    Fonts& forFont(const QFont& f) {
        if (m_last < m_fonts.size() && m_fonts[m_last].font == f)
            return m_fonts[m_last];
        for (size_t i = 0; i < m_fonts.size(); ++i)
            if (m_fonts[i].font == f) {
                m_last = i;
                return m_fonts[i];
            }
        if (m_fonts.size() >= kFonts)
            m_fonts.erase(m_fonts.begin());  // the longest kept goes
        m_fonts.push_back({f, {}});
        m_last = m_fonts.size() - 1;
        return m_fonts.back();
    }
    std::vector<Fonts> m_fonts;
    size_t m_last = 0;
};

// Made once and kept to the end: its fonts must not outlive the application's font engines
// in a destructor run at exit.
SharedLayouts& sharedLayouts() {
    static SharedLayouts* layouts = new SharedLayouts;
    return *layouts;
}

// Cells as painted (background and text), shared by every grid: a live grid's changed cell
// mostly shows a figure some cell showed before in the same font and colours (a last price
// back at a tick, a change, a tick arrow), and copying its picture costs a fraction of laying
// its glyphs on the pixels again. A picture is made at the second paint of the same cell
// face, so a figure shown once (a growing volume) never pays for one.
class SharedPictures {
public:
    struct Face {
        QString text;
        QFont font;
        TColor back = 0;
        TColor fore = 0;
        qreal atX = 0;
        qreal atY = 0;
        QSize size;
        int format = 0;
        int hints = 0;
        bool operator==(const Face& o) const {
            return back == o.back && fore == o.fore && atX == o.atX && atY == o.atY &&
                   size == o.size && format == o.format && hints == o.hints && text == o.text &&
                   font == o.font;
        }
        friend size_t qHash(const Face& k, size_t seed = 0) {
            return qHashMulti(seed, k.text, k.back, k.fore, k.size.width(), k.size.height(),
                              k.format);
        }
    };
    // The picture of a face painted before; null when there is none yet. Seen for the second
    // time, makeIt paints it, and it is kept.
    template <class Make>
    QImage pictureOf(const Face& face, Make makeIt) {
        if (const auto it = m_pictures.constFind(face); it != m_pictures.cend())
            return *it;
        if (!m_seen.contains(face)) {
            if (m_seen.size() >= kSeen)
                m_seen.clear();
            m_seen.insert(face);
            return QImage();
        }
        m_seen.remove(face);
        if (m_pictures.size() >= kPictures || m_bytes > kBytes) {
            m_pictures.clear();
            m_bytes = 0;
        }
        const QImage picture = makeIt();
        m_bytes += picture.sizeInBytes();
        m_pictures.insert(face, picture);
        return picture;
    }
    void drop() {
        m_pictures.clear();
        m_seen.clear();
        m_bytes = 0;
    }

private:
    static constexpr qsizetype kPictures = 4096;
    static constexpr qsizetype kSeen = 8192;
    static constexpr qint64 kBytes = 32 << 20;
    QHash<Face, QImage> m_pictures;
    QSet<Face> m_seen;
    qint64 m_bytes = 0;
};

SharedPictures& sharedPictures() {
    static SharedPictures* pictures = new SharedPictures;
    return *pictures;
}

}  // namespace

// A setting written again with the value it has changes nothing on screen; a live list
// writes its cells' colours on every update.
template <class T>
static bool assignChanged(std::optional<T>& slot, const T& value) {
    if (slot && *slot == value)
        return false;
    slot = value;
    return true;
}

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
    m_dirtyRows.clear();
    m_frameBands.clear();
    update();
}

void TStringGrid::SetFramePaintInterval(int ms) {
    ms = std::max(ms, 0);
    if (ms == m_frameMs)
        return;
    m_frameMs = ms;
    if (ms == 0) {
        // What the frame held is asked now.
        endFrame();
        m_frameTimer.reset();
        return;
    }
    if (!m_frameTimer) {
        m_frameTimer = std::make_unique<ClockTimer>();
        m_frameTimer->setSingleShot(true);
        m_frameTimer->OnTimer = [this] { endFrame(); };
    }
    m_frameTimer->setInterval(ms);
}

void TStringGrid::endFrame() {
    if (m_frameTimer)
        m_frameTimer->stop();
    if (m_frameBands.isEmpty())
        return;
    const QHash<int, QRect> bands = std::exchange(m_frameBands, {});
    if (m_repaintPending || !isVisible())
        return;
    for (auto it = bands.cbegin(); it != bands.cend(); ++it) {
        QRect& band = m_dirtyRows[it.key()];
        if (band.contains(it.value()))
            continue;
        band = band.isNull() ? it.value() : band.united(it.value());
        update(band);
    }
}

void TStringGrid::cellChanged(int col, int row) {
    // A cell (col -1: a row) repaints alone, and not at all while it is out of view: a list
    // of hundreds of live rows repaints what moved on screen, not its whole window.
    if (m_repaintPending || !isVisible())
        return;
    const QRect r = visibleCellRect(col, row);
    if (r.isEmpty() || (m_paintingRegion && m_paintingRegion->contains(r)))
        return;
    // The repaint manager merges every rectangle into its region, which costs more the more
    // rectangles it holds: the cells of one row are asked as one band, and a cell inside
    // what its row already asked is not asked again. The cells between the changed ones
    // are copied from their last painting.
    if (m_frameMs > 0) {
        QRect& held = m_frameBands[row];
        if (!held.contains(r))
            held = held.isNull() ? r : held.united(r);
        if (!m_frameTimer->isActive())
            m_frameTimer->start();
        return;
    }
    QRect& band = m_dirtyRows[row];
    if (band.contains(r))
        return;
    band = band.isNull() ? r : band.united(r);
    update(band);
}

QRect TStringGrid::visibleCellRect(int col, int row) const {
    if (col < -1 || col >= m_colCount || row < 0 || row >= m_rowCount)
        return QRect();
    if ((row >= m_fixedRows && row < m_topRow) || m_rowHeights[row] <= 0)
        return QRect();
    if (col >= 0 && ((col >= m_fixedCols && col < m_leftCol) || m_colWidths[col] <= 0))
        return QRect();
    const QRect area = cellArea();
    const int y = rowEdges()[size_t(row)];
    if (y > area.bottom())
        return QRect();
    const int h = m_rowHeights[row] + m_gridLineWidth;
    if (col < 0)
        return QRect(0, y, area.width(), h) & area;
    const int x = colEdges()[size_t(col)];
    if (x > area.right())
        return QRect();
    // The grid lines right of and below the cell belong to it.
    return QRect(x, y, m_colWidths[col] + m_gridLineWidth, h) & area;
}

namespace {
// The start of each row (column) in view: the fixed ones first, then those from the first
// scrolled one on; -1 for one scrolled out or of no size. Worked out again only when what it
// stands on changed.
template <class Edges>
const std::vector<int>& edgesOf(Edges& e, const QVector<int>& sizes, quint64 sizesGeneration,
                                int fixed, int first, int line) {
    if (e.sizes == sizesGeneration && e.fixed == fixed && e.first == first && e.line == line &&
        e.at.size() == size_t(sizes.size()))
        return e.at;
    e.at.assign(size_t(sizes.size()), -1);
    int pos = 0;
    for (int i = 0; i < int(sizes.size()); ++i) {
        if ((i >= fixed && i < first) || sizes[i] <= 0)
            continue;
        e.at[size_t(i)] = pos;
        pos += sizes[i] + line;
    }
    e.sizes = sizesGeneration;
    e.fixed = fixed;
    e.first = first;
    e.line = line;
    return e.at;
}
}  // namespace

const std::vector<int>& TStringGrid::rowEdges() const {
    return edgesOf(m_rowEdges, m_rowHeights, m_rowSizes, m_fixedRows, m_topRow, m_gridLineWidth);
}

const std::vector<int>& TStringGrid::colEdges() const {
    return edgesOf(m_colEdges, m_colWidths, m_colSizes, m_fixedCols, m_leftCol, m_gridLineWidth);
}

void TStringGrid::changed() {
    updateGeometry();
    repaintLater();
    // Columns or rows that grew after the last resize may no longer fit: the scroll bars are
    // measured again once the changes of this turn are made, not on every one of them.
    if (m_scrollBars && !m_scrollBarsPending) {
        m_scrollBarsPending = true;
        QMetaObject::invokeMethod(this, [this] {
            m_scrollBarsPending = false;
            updateScrollBars();
        }, Qt::QueuedConnection);
    }
}

void TStringGrid::setColCount(int count) {
    count = qMax(0, count);
    // Frames set their counts on every update; the same count repaints nothing.
    if (count == m_colCount && m_colWidths.size() == count)
        return;
    m_colCount = count;
    ++m_textGeneration;
    ++m_cellLayoutGeneration;
    m_colWidths.resize(count, m_defaultColWidth);
    ++m_colSizes;
    m_colStyles.resize(count);
    m_colReadOnly.resize(count);
    if (m_col >= count)
        m_col = -1;
    if (m_leftCol >= count)
        m_leftCol = qMax(m_fixedCols, count - 1);
    changed();
}

void TStringGrid::setMultiSelect(bool on) {
    m_multiSelect = on;
    if (!on)
        m_selection.clear();
    update();
}

QList<int> TStringGrid::Selection() const {
    QList<int> rows(m_selection.begin(), m_selection.end());
    std::sort(rows.begin(), rows.end());
    return rows;
}

void TStringGrid::setRowSelected(int row, bool selected) {
    if (row < m_fixedRows || row >= m_rowCount)
        return;
    if (selected)
        m_selection.insert(row);
    else
        m_selection.remove(row);
    update();
}

void TStringGrid::clearSelection() {
    m_selection.clear();
    m_selectionAnchor = -1;
    update();
}

void TStringGrid::setFixedFont(const QFont& font) {
    m_fixedFont = font;
    update();
}

void TStringGrid::SortRows(int col, const std::function<int(const QString&, const QString&)>& compare,
                           bool ascending) {
    if (col < 0 || col >= m_colCount || !compare || m_rowCount - m_fixedRows < 2)
        return;
    HideEditor(false);
    QList<int> order;
    for (int r = m_fixedRows; r < m_rowCount; ++r)
        order << r;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const int c = compare(Cells(col, a), Cells(col, b));
        return ascending ? c < 0 : c > 0;
    });
    // order[i] is the old row that lands at m_fixedRows + i.
    QList<int> target(m_rowCount);
    for (int r = 0; r < m_fixedRows; ++r)
        target[r] = r;
    for (int i = 0; i < order.size(); ++i)
        target[order[i]] = m_fixedRows + i;
    remapCells([&target](int r) { return r < target.size() ? target[r] : r; }, [](int c) { return c; });
    const QList<int> heights = m_rowHeights;
    const QList<Style> styles = m_rowStyles;
    QSet<int> selection;
    for (int r = 0; r < m_rowCount; ++r) {
        m_rowHeights[target[r]] = heights[r];
        m_rowStyles[target[r]] = styles[r];
        if (m_selection.contains(r))
            selection.insert(target[r]);
    }
    ++m_rowSizes;
    m_selection = selection;
    if (m_row >= 0 && m_row < m_rowCount)
        m_row = target[m_row];
    changed();
}

void TStringGrid::setSelectedColor(TColor color) {
    m_selectedColor = color;
    update();
}

void TStringGrid::setRowCount(int count) {
    count = qMax(0, count);
    if (count == m_rowCount && m_rowHeights.size() == count)
        return;
    for (auto it = m_selection.begin(); it != m_selection.end();)
        it = *it >= count ? m_selection.erase(it) : std::next(it);
    m_rowCount = count;
    ++m_textGeneration;
    ++m_cellLayoutGeneration;
    m_rowHeights.resize(count, m_defaultRowHeight);
    ++m_rowSizes;
    m_rowStyles.resize(count);
    if (m_row >= count)
        m_row = -1;
    if (m_editRow >= count)
        HideEditor(false);
    if (m_topRow >= count)
        m_topRow = qMax(m_fixedRows, count - 1);
    changed();
}

void TStringGrid::setFixedCols(int count) {
    const int old = m_fixedCols;
    m_fixedCols = qBound(0, count, m_colCount);
    // The scrolled columns stay where they were: only the fixed ones change.
    m_leftCol = qMax(m_fixedCols, m_leftCol - (old - m_fixedCols));
    changed();
}

void TStringGrid::setFixedRows(int count) {
    const int old = m_fixedRows;
    m_fixedRows = qBound(0, count, m_rowCount);
    ++m_cellLayoutGeneration;
    m_topRow = qMax(m_fixedRows, m_topRow - (old - m_fixedRows));
    changed();
}

void TStringGrid::remapCells(const std::function<int(int)>& rowMap,
                             const std::function<int(int)>& colMap) {
    std::vector<std::vector<CellData>> moved;
    for (int row = 0; row < int(m_cellRows.size()); ++row) {
        auto& cols = m_cellRows[size_t(row)];
        const int r = rowMap(row);
        if (r < 0 || cols.empty())
            continue;
        if (moved.size() <= size_t(r))
            moved.resize(size_t(r) + 1);
        auto& target = moved[size_t(r)];
        for (int col = 0; col < int(cols.size()); ++col) {
            CellData& data = cols[size_t(col)];
            if (data.text.isNull() && !data.set && !data.extra)
                continue;
            const int c = colMap(col);
            if (c < 0)
                continue;
            if (target.size() <= size_t(c))
                target.resize(std::max(size_t(c) + 1, size_t(m_colCount)));
            target[size_t(c)] = std::move(data);
        }
    }
    m_cellRows.swap(moved);
    ++m_textGeneration;
    ++m_cellLayoutGeneration;
}

void TStringGrid::insertRow(int row) {
    if (row < 0 || row > m_rowCount)
        return;
    HideEditor(false);
    setRowCount(m_rowCount + 1);
    remapCells([row](int r) { return r >= row ? r + 1 : r; }, [](int c) { return c; });
    m_rowHeights.insert(row, m_defaultRowHeight);
    m_rowHeights.removeLast();
    ++m_rowSizes;
    m_rowStyles.insert(row, Style());
    m_rowStyles.removeLast();
    changed();
}

void TStringGrid::deleteRow(int row) {
    if (row < 0 || row >= m_rowCount)
        return;
    HideEditor(false);
    remapCells([row](int r) { return r == row ? -1 : r > row ? r - 1 : r; },
               [](int c) { return c; });
    m_rowHeights.removeAt(row);
    m_rowHeights.append(m_defaultRowHeight);
    ++m_rowSizes;
    m_rowStyles.removeAt(row);
    m_rowStyles.append(Style());
    if (m_row > row)
        --m_row;
    setRowCount(m_rowCount - 1);
}

namespace {
// Where position p goes when the item at from moves to to.
int movedIndex(int p, int from, int to) {
    if (p == from)
        return to;
    if (from < to && p > from && p <= to)
        return p - 1;
    if (from > to && p >= to && p < from)
        return p + 1;
    return p;
}
}  // namespace

void TStringGrid::moveRow(int from, int to) {
    if (from < 0 || to < 0 || from >= m_rowCount || to >= m_rowCount || from == to)
        return;
    HideEditor(false);
    remapCells([=](int r) { return movedIndex(r, from, to); }, [](int c) { return c; });
    m_rowHeights.move(from, to);
    ++m_rowSizes;
    m_rowStyles.move(from, to);
    if (m_row >= 0)
        m_row = movedIndex(m_row, from, to);
    changed();
}

void TStringGrid::moveColumn(int from, int to) {
    if (from < 0 || to < 0 || from >= m_colCount || to >= m_colCount || from == to)
        return;
    HideEditor(false);
    remapCells([](int r) { return r; }, [=](int c) { return movedIndex(c, from, to); });
    m_colWidths.move(from, to);
    ++m_colSizes;
    m_colStyles.move(from, to);
    m_colReadOnly.move(from, to);
    if (m_col >= 0)
        m_col = movedIndex(m_col, from, to);
    changed();
}

void TStringGrid::setTopRow(int row) {
    row = qBound(m_fixedRows, row, qMax(m_fixedRows, m_rowCount - 1));
    if (row == m_topRow)
        return;
    m_topRow = row;
    HideEditor(true);
    updateScrollBars();
    update();
}

void TStringGrid::setLeftCol(int col) {
    col = qBound(m_fixedCols, col, qMax(m_fixedCols, m_colCount - 1));
    if (col == m_leftCol)
        return;
    m_leftCol = col;
    HideEditor(true);
    updateScrollBars();
    update();
}

bool TStringGrid::RowInView(int row) const {
    return isVisible() && !visibleCellRect(-1, row).isEmpty();
}

int TStringGrid::LastRowInView() const {
    const int bottom = cellArea().bottom();
    const std::vector<int>& tops = rowEdges();
    int last = -1;
    for (int r = 0; r < m_rowCount; ++r) {
        if (r >= m_fixedRows && r < m_topRow)
            r = m_topRow;
        if (r >= m_rowCount || tops[size_t(r)] > bottom)
            break;
        if (tops[size_t(r)] >= 0)
            last = r;
    }
    return last;
}

int TStringGrid::VisibleRowCount() const {
    const int h = cellArea().height();
    int y = 0;
    for (int r = 0; r < m_fixedRows; ++r)
        if (m_rowHeights[r] > 0)
            y += m_rowHeights[r] + m_gridLineWidth;
    int count = 0;
    for (int r = m_topRow; r < m_rowCount; ++r) {
        if (m_rowHeights[r] <= 0)
            continue;
        y += m_rowHeights[r] + m_gridLineWidth;
        if (y > h)
            break;
        ++count;
    }
    return qMax(1, count);
}

void TStringGrid::setScrollBars(bool on) {
    if (on == m_scrollBars)
        return;
    m_scrollBars = on;
    if (on && !m_vScroll) {
        m_vScroll = new QScrollBar(Qt::Vertical, this);
        m_hScroll = new QScrollBar(Qt::Horizontal, this);
        connect(m_vScroll, &QScrollBar::valueChanged, this,
                [this](int v) { setTopRow(m_fixedRows + v); });
        connect(m_hScroll, &QScrollBar::valueChanged, this,
                [this](int v) { setLeftCol(m_fixedCols + v); });
    }
    updateScrollBars();
    update();
}

QRect TStringGrid::cellArea() const {
    QRect area = rect();
    if (m_vScroll && m_vScroll->isVisible())
        area.setRight(area.right() - m_vScroll->width());
    if (m_hScroll && m_hScroll->isVisible())
        area.setBottom(area.bottom() - m_hScroll->height());
    return area;
}

void TStringGrid::updateScrollBars() {
    // Like the platform's grids, a grid wide enough to show its last columns from an earlier
    // first column scrolls back to it: no column is hidden to the left while space is left
    // empty on the right.
    if (m_leftCol > m_fixedCols && width() > 0) {
        int room =
            width() - (m_vScroll && m_vScroll->isVisible() ? m_vScroll->sizeHint().width() : 0);
        for (int c = 0; c < m_fixedCols && c < m_colCount; ++c)
            if (m_colWidths[c] > 0)
                room -= m_colWidths[c] + m_gridLineWidth;
        int first = m_colCount;
        for (int c = m_colCount - 1; c >= m_fixedCols; --c) {
            const int w = m_colWidths[c] > 0 ? m_colWidths[c] + m_gridLineWidth : 0;
            if (w > room)
                break;
            room -= w;
            first = c;
        }
        if (first < m_leftCol)
            m_leftCol = first;
    }
    if (!m_vScroll)
        return;
    const bool vNeeded = m_scrollBars && GridHeight() > height();
    const bool hNeeded = m_scrollBars && GridWidth() > width();
    const int vw = m_vScroll->sizeHint().width(), hh = m_hScroll->sizeHint().height();
    m_vScroll->setVisible(vNeeded);
    m_hScroll->setVisible(hNeeded);
    m_vScroll->setGeometry(width() - vw, 0, vw, height() - (hNeeded ? hh : 0));
    m_hScroll->setGeometry(0, height() - hh, width() - (vNeeded ? vw : 0), hh);
    const QSignalBlocker blockV(m_vScroll), blockH(m_hScroll);
    m_vScroll->setRange(0, qMax(0, m_rowCount - m_fixedRows - VisibleRowCount()));
    m_vScroll->setPageStep(VisibleRowCount());
    m_vScroll->setValue(m_topRow - m_fixedRows);
    m_hScroll->setRange(0, qMax(0, m_colCount - m_fixedCols - 1));
    m_hScroll->setValue(m_leftCol - m_fixedCols);
}

void TStringGrid::scrollIntoView(int col, int row) {
    if (row >= m_fixedRows) {
        if (row < m_topRow)
            setTopRow(row);
        else if (row >= m_topRow + VisibleRowCount())
            setTopRow(row - VisibleRowCount() + 1);
    }
    if (col >= m_fixedCols && col < m_leftCol)
        setLeftCol(col);
    else if (col >= m_fixedCols) {
        std::optional<int> left = colLeft(col);
        const QRect area = cellArea();
        while (col > m_leftCol && (!left || *left + m_colWidths[col] > area.width())) {
            setLeftCol(m_leftCol + 1);
            left = colLeft(col);
        }
    }
}

std::optional<int> TStringGrid::colLeft(int col) const {
    if (col < 0 || col >= m_colCount)
        return std::nullopt;
    const int x = colEdges()[size_t(col)];
    return x >= 0 ? std::optional<int>(x) : std::nullopt;
}

std::optional<int> TStringGrid::rowTop(int row) const {
    if (row < 0 || row >= m_rowCount)
        return std::nullopt;
    const int y = rowEdges()[size_t(row)];
    return y >= 0 ? std::optional<int>(y) : std::nullopt;
}

bool TStringGrid::ColEditable(int col) const {
    return col >= 0 && col < m_colCount && !m_colReadOnly[col];
}

void TStringGrid::setColEditable(int col, bool on) {
    if (col < 0 || col >= m_colCount)
        return;
    m_colReadOnly[col] = !on;
    if (!on && m_editCol == col)
        HideEditor(true);
}

void TStringGrid::setEditing(bool on) {
    m_editing = on;
    if (on)
        setFocusPolicy(Qt::StrongFocus);
    if (!on)
        HideEditor(true);
}

bool TStringGrid::cellEditable(int col, int row) const {
    return m_editing && col >= m_fixedCols && row >= m_fixedRows && col < m_colCount &&
           row < m_rowCount && ColEditable(col);
}

bool TStringGrid::EditorMode() const {
    // Not the editor's visibility: a grid that is not shown yet edits all the same.
    return m_editor && m_editCol >= 0;
}

bool TStringGrid::ShowEditor() {
    if (!cellEditable(m_col, m_row))
        return false;
    if (EditorMode() && m_editCol == m_col && m_editRow == m_row)
        return true;
    HideEditor(true);
    scrollIntoView(m_col, m_row);
    const QRect r = CellRect(m_col, m_row);
    if (r.isEmpty())
        return false;
    if (!m_editor) {
        m_editor = new QLineEdit(this);
        m_editor->setObjectName(QStringLiteral("InplaceEdit"));
        m_editor->setFrame(false);
        m_editor->installEventFilter(this);
        connect(m_editor, &QLineEdit::textEdited, this, [this](const QString& text) {
            if (OnSetEditText)
                OnSetEditText(m_editCol, m_editRow, text);
        });
    }
    m_editCol = m_col;
    m_editRow = m_row;
    m_editor->setFont(CellFont(m_col, m_row));
    m_editor->setText(Cells(m_col, m_row));
    m_editor->setProperty("cellTextAtOpen", Cells(m_col, m_row));
    m_editor->setGeometry(r);
    m_editor->show();
    m_editor->setFocus();
    m_editor->selectAll();
    return true;
}

void TStringGrid::HideEditor(bool accept) {
    if (!EditorMode())
        return;
    const int col = m_editCol, row = m_editRow;
    const QString text = m_editor->text();
    m_editCol = m_editRow = -1;
    m_editor->hide();
    setFocus();
    if (!accept || col < 0 || row < 0 || col >= m_colCount || row >= m_rowCount)
        return;
    // A cell its owner rewrote during the edit (a typed code it normalised) keeps the
    // owner's text.
    const bool rewritten = m_editor->property("cellTextAtOpen").toString() != Cells(col, row);
    if (!rewritten && text != Cells(col, row)) {
        setCells(col, row, text);
        if (OnSetEditText)
            OnSetEditText(col, row, text);
    }
    if (OnAfterEdit)
        OnAfterEdit(col, row);
}

QString TStringGrid::EditorText() const {
    return EditorMode() ? m_editor->text() : QString();
}

void TStringGrid::setEditorText(const QString& text) {
    if (EditorMode())
        m_editor->setText(text);
}

int TStringGrid::sizingEdgeAt(const QPoint& pos) const {
    for (int c = 0; c < m_colCount; ++c) {
        std::optional<int> left = colLeft(c);
        if (!left)
            continue;
        const int edge = *left + m_colWidths[c];
        if (qAbs(pos.x() - edge) <= kSizingGrip)
            return c;
    }
    return -1;
}

const TStringGrid::CellData* TStringGrid::cell(int col, int row) const {
    if (row < 0 || col < 0 || size_t(row) >= m_cellRows.size())
        return nullptr;
    const auto& cols = m_cellRows[size_t(row)];
    return size_t(col) < cols.size() ? &cols[size_t(col)] : nullptr;
}

TStringGrid::CellData& TStringGrid::cellRef(int col, int row) {
    if (row < 0 || col < 0) {
        m_scratch = CellData();
        return m_scratch;
    }
    if (m_cellRows.size() <= size_t(row))
        m_cellRows.resize(std::max(size_t(row) + 1, size_t(m_rowCount)));
    auto& cols = m_cellRows[size_t(row)];
    // The row's table takes every column at once, so its cells stay where they are while
    // the row is written.
    if (cols.size() <= size_t(col))
        cols.resize(std::max(size_t(col) + 1, size_t(m_colCount)));
    return cols[size_t(col)];
}

QString TStringGrid::Cells(int col, int row) const {
    const CellData* data = cell(col, row);
    return data ? data->text : QString();
}

void TStringGrid::DropKeptLayouts() {
    sharedLayouts().drop();
    sharedPictures().drop();
}

const QString& TStringGrid::CellsRef(int col, int row) const {
    static const QString none;
    const CellData* data = cell(col, row);
    return data ? data->text : none;
}

void TStringGrid::setCells(int col, int row, const QString& text) {
    if (col < 0 || row < 0)
        return;
    const CellData* data = cell(col, row);
    if (data ? data->text == text : text.isEmpty())
        return;
    // A column whose figures are counted keeps its count: the old text leaves it, the new
    // one joins it.
    if (col < m_colDecimalsAt.size() && m_colDecimalsAt[col] == m_cellLayoutGeneration &&
        row >= m_fixedRows && row < m_rowCount) {
        ColumnDecimals& counted = m_colDecimals[col];
        if (data && !data->text.isEmpty())
            counted.add(figureDecimals(data->text), -1);
        if (!text.isEmpty())
            counted.add(figureDecimals(text), 1);
    }
    CellData& target = cellRef(col, row);
    target.text = text;
    ++m_textGeneration;
    cellChanged(col, row);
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
    ++m_colSizes;
    changed();
}

void TStringGrid::setDefaultRowHeight(int height) {
    m_defaultRowHeight = height;
    m_rowHeights.fill(height);
    ++m_rowSizes;
    changed();
}

int TStringGrid::ColWidths(int col) const {
    return col >= 0 && col < m_colCount ? m_colWidths[col] : m_defaultColWidth;
}

void TStringGrid::setColWidths(int col, int width) {
    if (col < 0 || col >= m_colCount || m_colWidths[col] == width)
        return;
    m_colWidths[col] = width;
    ++m_colSizes;
    changed();
}

int TStringGrid::RowHeights(int row) const {
    return row >= 0 && row < m_rowCount ? m_rowHeights[row] : m_defaultRowHeight;
}

void TStringGrid::setRowHeights(int row, int height) {
    if (row < 0 || row >= m_rowCount || m_rowHeights[row] == height)
        return;
    m_rowHeights[row] = height;
    ++m_rowSizes;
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
    std::optional<int> x = colLeft(col), y = rowTop(row);
    if (!x || !y)
        return QRect();
    return QRect(*x, *y, m_colWidths[col], m_rowHeights[row]);
}

QPoint TStringGrid::MouseToCell(const QPoint& pos) const {
    const QRect area = cellArea();
    if (pos.x() < 0 || pos.y() < 0 || pos.x() > area.right() || pos.y() > area.bottom())
        return QPoint(-1, -1);
    int col = -1, row = -1;
    for (int c = 0, x = 0; c < m_colCount; ++c) {
        if (m_colWidths[c] <= 0 || (c >= m_fixedCols && c < m_leftCol))
            continue;
        x += m_colWidths[c] + m_gridLineWidth;
        if (pos.x() < x) {
            col = c;
            break;
        }
    }
    for (int r = 0, y = 0; r < m_rowCount; ++r) {
        if (m_rowHeights[r] <= 0 || (r >= m_fixedRows && r < m_topRow))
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

void TStringGrid::setSelectedCellColors(TColor back, TColor text) {
    m_selectedCellColors = true;
    m_selectedCellBack = back;
    m_selectedCellFore = text;
    cellChanged(m_col, m_row);
}

void TStringGrid::setLineColors(TColor horizontal, TColor vertical) {
    if (m_customLines && m_horzLineColor == horizontal && m_vertLineColor == vertical)
        return;
    m_customLines = true;
    m_horzLineColor = horizontal;
    m_vertLineColor = vertical;
    repaintLater();
}

void TStringGrid::resetLineColors() {
    if (!m_customLines)
        return;
    m_customLines = false;
    repaintLater();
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

namespace {
// A cell's own colour or alignment written again with the value it has changes nothing on
// screen; a live list writes its cells' colours on every update.
template <class T>
bool assignFlagged(quint8& set, quint8 flag, T& slot, T value) {
    if ((set & flag) && slot == value)
        return false;
    set |= flag;
    slot = value;
    return true;
}
}  // namespace

void TStringGrid::setCellColor(int col, int row, TColor color) {
    CellData& data = cellRef(col, row);
    if (assignFlagged(data.set, CellData::kColor, data.color, color))
        cellChanged(col, row);
}

void TStringGrid::setCellFontColor(int col, int row, TColor color) {
    CellData& data = cellRef(col, row);
    if (assignFlagged(data.set, CellData::kFontColor, data.fontColor, color))
        cellChanged(col, row);
}

void TStringGrid::setCellFont(int col, int row, const QFont& font) {
    if (assignChanged(cellRef(col, row).extraRef().font, font))
        cellChanged(col, row);
}

void TStringGrid::setCellAlignment(int col, int row, TMyAlign alignment) {
    CellData& data = cellRef(col, row);
    if (assignFlagged(data.set, CellData::kAlignment, data.alignment, quint8(alignment)))
        cellChanged(col, row);
}

void TStringGrid::setCellHint(int col, int row, const QString& hint) {
    const CellData* data = cell(col, row);
    if (hint.isEmpty() && (!data || !data->extra))
        return;
    cellRef(col, row).extraRef().hint = hint;
}

void TStringGrid::resetCellColor(int col, int row) {
    const CellData* data = cell(col, row);
    if (!data || !data->hasColor())
        return;
    cellRef(col, row).set &= ~CellData::kColor;
    cellChanged(col, row);
}

void TStringGrid::resetCellFont(int col, int row) {
    const CellData* data = cell(col, row);
    if (!data || (!data->font() && !data->hasFontColor()))
        return;
    CellData& target = cellRef(col, row);
    if (target.extra)
        target.extra->font.reset();
    target.set &= ~CellData::kFontColor;
    cellChanged(col, row);
}

void TStringGrid::resetCellAlignment(int col, int row) {
    const CellData* data = cell(col, row);
    if (!data || !data->hasAlignment())
        return;
    cellRef(col, row).set &= ~CellData::kAlignment;
    cellChanged(col, row);
}

void TStringGrid::resetCell(int col, int row) {
    const CellData* data = cell(col, row);
    if (!data)
        return;
    const bool styled = data->styled();
    CellData& target = cellRef(col, row);
    target.set = 0;
    if (target.extra) {
        target.extra->font.reset();
        target.extra->hint.clear();
    }
    if (styled)
        cellChanged(col, row);
}

void TStringGrid::resetAllCells() {
    forEachCell([](CellData& data) {
        data.set = 0;
        if (data.extra) {
            data.extra->font.reset();
            data.extra->hint.clear();
        }
    });
    repaintLater();
}

void TStringGrid::setRowColor(int row, TColor color) {
    if (row < 0 || row >= m_rowCount)
        return;
    if (assignChanged(m_rowStyles[row].color, color))
        cellChanged(-1, row);
}

void TStringGrid::resetRowColor(int row) {
    if (row < 0 || row >= m_rowCount || !m_rowStyles[row].color)
        return;
    m_rowStyles[row].color.reset();
    cellChanged(-1, row);
}

void TStringGrid::setRowFont(int row, const QFont& font) {
    if (row < 0 || row >= m_rowCount)
        return;
    if (assignChanged(m_rowStyles[row].font, font))
        cellChanged(-1, row);
}

void TStringGrid::setRowFontColor(int row, TColor color) {
    if (row < 0 || row >= m_rowCount)
        return;
    if (assignChanged(m_rowStyles[row].fontColor, color))
        cellChanged(-1, row);
}

void TStringGrid::setRowAlignment(int row, TMyAlign alignment) {
    if (row < 0 || row >= m_rowCount)
        return;
    if (assignChanged(m_rowStyles[row].alignment, alignment))
        cellChanged(-1, row);
}

void TStringGrid::setColColor(int col, TColor color) {
    if (col < 0 || col >= m_colCount)
        return;
    if (assignChanged(m_colStyles[col].color, color))
        repaintLater();
}

void TStringGrid::resetColColor(int col) {
    if (col < 0 || col >= m_colCount || !m_colStyles[col].color)
        return;
    m_colStyles[col].color.reset();
    repaintLater();
}

void TStringGrid::setColFont(int col, const QFont& font) {
    if (col < 0 || col >= m_colCount)
        return;
    if (assignChanged(m_colStyles[col].font, font))
        repaintLater();
}

void TStringGrid::setColFontColor(int col, TColor color) {
    if (col < 0 || col >= m_colCount)
        return;
    if (assignChanged(m_colStyles[col].fontColor, color))
        repaintLater();
}

void TStringGrid::setColAlignment(int col, TMyAlign alignment) {
    if (col < 0 || col >= m_colCount)
        return;
    if (assignChanged(m_colStyles[col].alignment, alignment))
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
    if (data && data->hasColor())
        return data->color;
    if (row >= 0 && row < m_rowCount && m_rowStyles[row].color)
        return *m_rowStyles[row].color;
    if (col >= 0 && col < m_colCount && m_colStyles[col].color)
        return *m_colStyles[col].color;
    return (col < m_fixedCols || row < m_fixedRows) ? m_fixedColor : m_color;
}

TColor TStringGrid::CellFontColor(int col, int row) const {
    const CellData* data = cell(col, row);
    if (data && data->hasFontColor())
        return data->fontColor;
    if (row >= 0 && row < m_rowCount && m_rowStyles[row].fontColor)
        return *m_rowStyles[row].fontColor;
    if (col >= 0 && col < m_colCount && m_colStyles[col].fontColor)
        return *m_colStyles[col].fontColor;
    return m_fontColor;
}

QFont TStringGrid::CellFont(int col, int row) const {
    const CellData* data = cell(col, row);
    if (const QFont* own = data ? data->font() : nullptr)
        return *own;
    if (row >= 0 && row < m_rowCount && m_rowStyles[row].font)
        return *m_rowStyles[row].font;
    if (row >= 0 && row < m_fixedRows && m_fixedFont)
        return *m_fixedFont;
    if (col >= 0 && col < m_colCount && m_colStyles[col].font)
        return *m_colStyles[col].font;
    return font();
}

TMyAlign TStringGrid::CellAlignment(int col, int row) const {
    const CellData* data = cell(col, row);
    if (data && data->hasAlignment())
        return TMyAlign(data->alignment);
    if (row >= 0 && row < m_rowCount && m_rowStyles[row].alignment)
        return *m_rowStyles[row].alignment;
    if (col >= 0 && col < m_colCount && m_colStyles[col].alignment)
        return *m_colStyles[col].alignment;
    return m_alignment;
}

QString TStringGrid::CellHint(int col, int row) const {
    const CellData* data = cell(col, row);
    return data && data->extra ? data->extra->hint : QString();
}

bool TStringGrid::SelectCell(int col, int row) {
    if (col < 0 || row < 0 || col >= m_colCount || row >= m_rowCount)
        return false;
    bool canSelect = true;
    if (OnSelectCell)
        OnSelectCell(col, row, canSelect);
    if (!canSelect)
        return false;
    if (EditorMode() && (col != m_editCol || row != m_editRow))
        HideEditor(true);
    if (m_selectedCellColors && (col != m_col || row != m_row)) {
        cellChanged(m_col, m_row);
        cellChanged(col, row);
    }
    m_col = col;
    m_row = row;
    scrollIntoView(col, row);
    if (m_alwaysShowEditor && cellEditable(col, row))
        ShowEditor();
    repaintLater();
    return true;
}

int TStringGrid::TextWidth(const QString& text, const QFont* f) const {
    // The width the text is drawn with: whole-pixel metrics round every glyph on its own
    // and can come out pixels short of the drawn text, which would cut its last digit.
    return qCeil(QFontMetricsF(f ? *f : font()).horizontalAdvance(figureBlanks(text)));
}

int TStringGrid::columnDecimals(int col) const {
    if (m_colDecimals.size() != m_colCount) {
        m_colDecimals = QVector<ColumnDecimals>(m_colCount);
        m_colDecimalsAt = QVector<quint64>(m_colCount, ~quint64(0));
    }
    if (m_colDecimalsAt[col] != m_cellLayoutGeneration) {
        ColumnDecimals counted;
        for (int r = m_fixedRows; r < m_rowCount; ++r)
            if (const CellData* data = cell(col, r); data && !data->text.isEmpty())
                counted.add(figureDecimals(data->text), 1);
        m_colDecimals[col] = counted;
        m_colDecimalsAt[col] = m_cellLayoutGeneration;
    }
    return m_colDecimals[col].most();
}

QString TStringGrid::shownFigure(int col, int row, const QString& text) const {
    if (row < m_fixedRows || col < 0 || col >= m_colCount)
        return text;
    const int decimals = figureDecimals(text);
    if (decimals == -2)
        return text;
    QString shown = figureBlanks(text);
    const int most = columnDecimals(col);
    if (decimals < most) {
        if (decimals < 0)
            shown += QChar(0x2008);
        shown += QString(most - qMax(decimals, 0), QChar(0x2007));
    }
    return shown;
}

int TStringGrid::ContentWidth(int col) const {
    int widest = 0;
    for (int r = 0; r < m_rowCount; ++r) {
        const CellData* data = cell(col, r);
        if (!data || data->text.isEmpty())
            continue;
        const QFont f = CellFont(col, r);
        widest = qMax(widest, TextWidth(shownFigure(col, r, data->text), &f));
    }
    return widest + 2 * kTextInset;
}

void TStringGrid::WidenColsToTexts(int fromRow, int toRow) {
    const int last = qMin(toRow, m_rowCount - 1);
    auto need = [this](int c, int r) {
        const CellData* data = cell(c, r);
        if (!data || data->text.isEmpty())
            return 0;
        const QFont f = CellFont(c, r);
        return TextWidth(shownFigure(c, r, data->text), &f) + 2 * kTextInset;
    };
    for (int c = 0; c < m_colCount; ++c) {
        int widest = m_colWidths[c];
        if (widest <= 0)
            continue;
        for (int r = 0; r < qMin(m_fixedRows, m_rowCount); ++r)
            widest = qMax(widest, need(c, r));
        for (int r = qMax(m_fixedRows, fromRow); r <= last; ++r)
            widest = qMax(widest, need(c, r));
        if (widest != m_colWidths[c])
            setColWidths(c, widest);
    }
}

int TStringGrid::TextHeight(const QString& text, const QFont* f) const {
    QFontMetrics metrics(f ? *f : font());
    // The height of a line of the font, as the platform's text height reports it.
    return text.isEmpty() ? 0 : metrics.height();
}

void TStringGrid::paintCell(QPainter& painter, int col, int row, const QRect& rect) {
    const CellData* data = cell(col, row);
    const CellData* cs = data;
    const Style& rs = m_rowStyles[row];
    const Style& ks = m_colStyles[col];
    const bool selected = m_multiSelect && row >= m_fixedRows && m_selection.contains(row);
    TColor back = selected                                   ? m_selectedColor
                  : cs && cs->hasColor()                     ? cs->color
                  : rs.color                                 ? *rs.color
                  : ks.color                                 ? *ks.color
                  : (col < m_fixedCols || row < m_fixedRows) ? m_fixedColor
                                                             : m_color;
    const bool current = m_selectedCellColors && col == m_col && row == m_row &&
                         col >= m_fixedCols && row >= m_fixedRows;
    if (current)
        back = m_selectedCellBack;
    if (!data || data->text.isEmpty()) {
        painter.fillRect(rect, toQColor(back));
        return;
    }
    const QFont* own = cs->font();
    // As CellFont says: a header row without a font of its own is drawn in the fixed font.
    const QFont& chosen = own                                 ? *own
                          : rs.font                           ? *rs.font
                          : row < m_fixedRows && m_fixedFont  ? *m_fixedFont
                          : ks.font                           ? *ks.font
                                                              : font();
    // Symbol-font cells are drawn in the grid's own family, which has the glyphs.
    const bool symbols = isSymbolFont(chosen);
    QFont glyphFont;
    if (symbols) {
        glyphFont = font();
        if (chosen.pointSizeF() > 0)
            glyphFont.setPointSizeF(chosen.pointSizeF());
    }
    const QFont& f = symbols ? glyphFont : chosen;
    TColor fore = cs->hasFontColor()  ? cs->fontColor
                  : rs.fontColor      ? *rs.fontColor
                  : ks.fontColor      ? *ks.fontColor
                                      : m_fontColor;
    if (current)
        fore = m_selectedCellFore;
    TMyAlign align = cs->hasAlignment() ? TMyAlign(cs->alignment)
                     : rs.alignment      ? *rs.alignment
                     : ks.alignment      ? *ks.alignment
                                         : m_alignment;
    // Laying a text out is the dear part of painting a cell; a grid that repaints many
    // times a second mostly shows the texts it showed before.
    CellExtra& kept = data->extraRef();
    QString shown = symbols            ? symbolFontGlyphs(data->text)
                    : align == alRight ? shownFigure(col, row, data->text)
                                       : figureBlanks(data->text);
    // Lining up is worth nothing against a figure cut: where the column has no room for
    // the wider spaces, the text is drawn as it was written.
    if (!symbols && shown != data->text && (kept.laidOutText != shown || kept.laidOutFont != f) &&
        qCeil(sharedLayouts().advanceOf(shown, f)) + 2 > rect.width())
        shown = data->text;
    if (!kept.laidOutValid || kept.laidOutFont != f || kept.laidOutText != shown) {
        kept.laidOutText = shown;
        kept.laidOut = sharedLayouts().layoutOf(shown, f);
        kept.laidOutFont = f;
        kept.laidOutValid = true;
        kept.painted = QImage();
        kept.paintedSeen = false;
    }
    // The inset is breathing room, not a limit: a text that is wider than the inset area
    // but fits the cell gives up the inset evenly on both sides, so no character of a
    // value that fits its cell is ever cut off.
    const QSizeF size = kept.laidOut.size();
    const qreal inset = qBound(qreal(0), (rect.width() - size.width()) / 2, qreal(kTextInset));
    const qreal left = rect.left() + inset, right = rect.left() + rect.width() - inset;
    qreal x = align == alRight    ? right - size.width()
              : align == alCenter ? rect.left() + (rect.width() - size.width()) / 2
                                  : left;
    qreal y = rect.top() + (rect.height() - size.height()) / 2;
    // Less than a pixel between the text and a grid line reads as cut: the owner is told.
    if (size.width() + 2 > rect.width())
        m_overflow = true;
    if (size.width() > rect.width())
        m_cutCols.insert(col);
    // Blending the glyphs is most of a paint. A cell painted from the same text, font,
    // colours and place within the same size is the same pixels, so it is copied from its
    // last painting; the painting is made in the target's own format by the same engine,
    // the cell's rectangle standing in for the clip.
    const QPointF at(x - rect.left(), y - rect.top());
    if (m_copyFormat != QImage::Format_Invalid && toQColor(back).alpha() == 255) {
        const bool same = kept.paintedSeen && kept.paintedBack == back &&
                          kept.paintedFore == fore && kept.paintedAt == at &&
                          kept.paintedSize == rect.size();
        if (!same) {
            kept.paintedSeen = true;
            kept.paintedBack = back;
            kept.paintedFore = fore;
            kept.paintedAt = at;
            kept.paintedSize = rect.size();
            kept.painted = QImage();
        }
        const auto makePicture = [&] {
            QImage picture(rect.size(), m_copyFormat);
            QPainter cellPainter(&picture);
            cellPainter.setRenderHints(painter.renderHints());
            cellPainter.fillRect(QRect(QPoint(0, 0), rect.size()), toQColor(back));
            cellPainter.setFont(f);
            cellPainter.setPen(toQColor(fore));
            cellPainter.drawStaticText(at, kept.laidOut);
            cellPainter.end();
            return picture;
        };
        const auto keep = [&](const QImage& picture) {
            const qint64 bound = qMax<qint64>(qint64(width()) * height() * 4 * 4, 1 << 20);
            if (m_paintedBytes > bound) {
                forEachCell([](CellData& other) {
                    if (other.extra)
                        other.extra->painted = QImage();
                });
                m_paintedBytes = 0;
            }
            kept.painted = picture;
            m_paintedBytes += picture.sizeInBytes();
        };
        if (same && (kept.painted.isNull() || kept.painted.format() != m_copyFormat))
            keep(makePicture());
        if (kept.painted.isNull()) {
            // Another cell (of any grid) may have shown this face already.
            const SharedPictures::Face face{kept.laidOutText, f, back, fore, at.x(), at.y(),
                                            rect.size(), int(m_copyFormat),
                                            int(painter.renderHints())};
            const QImage shared = sharedPictures().pictureOf(face, makePicture);
            if (!shared.isNull())
                keep(shared);
        }
        if (!kept.painted.isNull()) {
            painter.drawImage(rect.topLeft(), kept.painted);
            return;
        }
    }
    painter.fillRect(rect, toQColor(back));
    // Most cells of a grid share font and colour: set them only when they change.
    if (&f != m_paintFont && (!m_paintFont || f != *m_paintFont))
        painter.setFont(f);
    m_paintFont = symbols ? nullptr : &f;
    if (fore != m_paintColor) {
        painter.setPen(toQColor(fore));
        m_paintColor = fore;
    }
    // A text larger than its cell is cut at the cell's edges; the paint's own clip is put
    // back after it (cheaper than saving and restoring the painter for most cells).
    const bool clip = size.width() > rect.width() || size.height() > rect.height();
    const QRect area = clip ? cellArea() : QRect();
    if (clip)
        painter.setClipRect(rect & area, Qt::ReplaceClip);
    painter.drawStaticText(QPointF(x, y), kept.laidOut);
    if (clip)
        painter.setClipRect(area, Qt::ReplaceClip);
}

void TStringGrid::paintEvent(QPaintEvent* event) {
    m_repaintPending = false;
    m_overflow = false;
    m_cutCols.clear();
    if (OnBeforePaint) {
        m_paintingRegion = &event->region();
        OnBeforePaint();
        m_paintingRegion = nullptr;
    }
    QPainter painter(this);
    m_paintFont = nullptr;
    m_paintColor = TColor(-1);
    m_dirtyRows.clear();
    // Cells are copied from their kept paintings only where a copy lands on whole pixels of
    // an image as the engine would have drawn them.
    m_copyFormat = QImage::Format_Invalid;
    const QPaintDevice* target = painter.paintEngine() ? painter.paintEngine()->paintDevice() : nullptr;
    const QTransform& toDevice = painter.deviceTransform();
    if (target && target->devType() == QInternal::Image &&
        toDevice.type() <= QTransform::TxTranslate && toDevice.dx() == qRound(toDevice.dx()) &&
        toDevice.dy() == qRound(toDevice.dy()) && painter.opacity() == 1.0 &&
        painter.compositionMode() == QPainter::CompositionMode_SourceOver) {
        const auto* image = static_cast<const QImage*>(target);
        if (image->devicePixelRatio() == 1.0 &&
            (image->format() == QImage::Format_RGB32 ||
             image->format() == QImage::Format_ARGB32_Premultiplied))
            m_copyFormat = image->format();
    }
    const QRect area = cellArea();
    const QRect dirty = event->rect() & area;
    // A paint of a few changed cells comes as a region of their rectangles, whose bounding
    // rectangle may span the whole view: cells are drawn only where the region needs them.
    const QRegion& region = event->region();
    const bool pieces = region.rectCount() > 1;
    painter.fillRect(dirty, toQColor(m_color));
    // The square where the two scroll bars meet belongs to neither: it takes the face
    // colour of the bars, as the platform's grids paint it.
    if (m_vScroll && m_vScroll->isVisible() && m_hScroll && m_hScroll->isVisible())
        painter.fillRect(QRect(m_vScroll->x(), m_hScroll->y(), m_vScroll->width(),
                               m_hScroll->height()),
                         palette().color(QPalette::Button));
    painter.setClipRect(area);
    const QColor horzLine = toQColor(HorzLineColor());
    const QColor vertLine = toQColor(VertLineColor());
    int y = 0;
    for (int r = 0; r < m_rowCount; ++r) {
        if (r >= m_fixedRows && r < m_topRow)
            r = m_topRow;
        if (r >= m_rowCount)
            break;
        int h = m_rowHeights[r];
        if (h <= 0)
            continue;
        if (y > area.bottom())
            break;
        int x = 0;
        for (int c = 0; c < m_colCount; ++c) {
            if (c >= m_fixedCols && c < m_leftCol)
                c = m_leftCol;
            if (c >= m_colCount)
                break;
            int w = m_colWidths[c];
            if (w <= 0)
                continue;
            if (x > area.right())
                break;
            // Only the cells in the region to repaint are drawn.
            if (x > dirty.right() || x + w + m_gridLineWidth <= dirty.left() ||
                y > dirty.bottom() || y + h + m_gridLineWidth <= dirty.top() ||
                (pieces &&
                 !region.intersects(QRect(x, y, w + m_gridLineWidth, h + m_gridLineWidth)))) {
                x += w + m_gridLineWidth;
                continue;
            }
            const QRect cellRect(x, y, w, h);
            paintCell(painter, c, r, cellRect);
            if (m_gridLineWidth > 0) {
                painter.fillRect(x + w, y, m_gridLineWidth, h + m_gridLineWidth, vertLine);
                painter.fillRect(x, y + h, w, m_gridLineWidth, horzLine);
            }
            if (OnDrawCell) {
                OnDrawCell(painter, c, r, cellRect);
                m_paintFont = nullptr;
                m_paintColor = TColor(-1);
            }
            x += w + m_gridLineWidth;
        }
        y += h + m_gridLineWidth;
    }
    // A width is the least a column takes: with no owner to widen it, a column that cut one
    // of its texts takes the width of its widest, after the paint.
    if (m_widenCutCols && !OnTextOverflow && !m_cutCols.isEmpty() && !m_overflowPending) {
        m_overflowPending = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_overflowPending = false;
                const QSet<int> cut = std::exchange(m_cutCols, {});
                for (int col : cut)
                    if (col < m_colCount && !m_userSizedCols.contains(col) && m_colWidths[col] > 0)
                        setColWidths(col, std::max(m_colWidths[col], ContentWidth(col)));
            },
            Qt::QueuedConnection);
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
    if (event->button() == Qt::LeftButton && c.y() >= 0 && c.y() < m_fixedRows) {
        const int edge = m_colSizing ? sizingEdgeAt(pos) : -1;
        if (edge >= 0) {
            m_sizingCol = edge;
            m_sizingStartX = pos.x();
            m_sizingStartWidth = m_colWidths[edge];
        } else if (m_colMoving && c.x() >= m_fixedCols) {
            m_movingCol = c.x();
        }
    }
    if (event->button() == Qt::LeftButton && c.x() >= 0 && m_sizingCol < 0) {
        // Selecting a cell that shows only in part scrolls it into view; the handlers below
        // are given the point where the pressed spot now is, so they find the same cell.
        const QRect before = CellRect(c.x(), c.y());
        SelectCell(c.x(), c.y());
        const QRect after = CellRect(c.x(), c.y());
        if (!before.isEmpty() && !after.isEmpty())
            pos += after.topLeft() - before.topLeft();
        if (m_multiSelect && c.y() >= m_fixedRows) {
            const Qt::KeyboardModifiers mods = event->modifiers();
            if (mods & Qt::ControlModifier) {
                setRowSelected(c.y(), !m_selection.contains(c.y()));
            } else if ((mods & Qt::ShiftModifier) && m_selectionAnchor >= m_fixedRows) {
                m_selection.clear();
                for (int r = qMin(m_selectionAnchor, c.y()); r <= qMax(m_selectionAnchor, c.y()); ++r)
                    m_selection.insert(r);
                update();
            } else {
                m_selection = {c.y()};
                update();
            }
            if (!(mods & Qt::ShiftModifier))
                m_selectionAnchor = c.y();
        }
    }
    if (focusPolicy() & Qt::ClickFocus)
        setFocus();
    if (OnMouseDown)
        OnMouseDown(event->button(), event->modifiers(), pos, false);
}

void TStringGrid::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (m_sizingCol >= 0) {
        setColWidths(m_sizingCol, qMax(1, m_sizingStartWidth + pos.x() - m_sizingStartX));
    } else if (m_colSizing && !(event->buttons() & Qt::LeftButton)) {
        const QPoint c = MouseToCell(pos);
        const bool onEdge = c.y() >= 0 && c.y() < m_fixedRows && sizingEdgeAt(pos) >= 0;
        if (onEdge)
            setCursor(Qt::SplitHCursor);
        else if (cursor().shape() == Qt::SplitHCursor)
            unsetCursor();
    }
    if (OnMouseMove)
        OnMouseMove(event->modifiers(), pos);
}

void TStringGrid::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (m_sizingCol >= 0) {
        const int col = m_sizingCol;
        m_sizingCol = -1;
        m_userSizedCols.insert(col);
        if (OnColumnSized)
            OnColumnSized(col);
    } else if (m_movingCol >= 0) {
        const int from = m_movingCol;
        m_movingCol = -1;
        const QPoint c = MouseToCell(pos);
        if (event->button() == Qt::LeftButton && c.x() >= m_fixedCols && c.x() != from) {
            moveColumn(from, c.x());
            if (OnColumnMoved)
                OnColumnMoved(from, c.x());
        }
    }
    if (OnMouseUp)
        OnMouseUp(event->button(), event->modifiers(), pos);
}

void TStringGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    QPoint pos = event->position().toPoint();
    if (OnDblClick)
        OnDblClick(pos);
    // A double click is also a press of the button, as the platform reports it.
    if (OnMouseDown)
        OnMouseDown(event->button(), event->modifiers(), pos, true);
    if (event->button() == Qt::LeftButton && MouseToCell(pos) == QPoint(m_col, m_row))
        ShowEditor();
}

void TStringGrid::wheelEvent(QWheelEvent* event) {
    const int steps = event->angleDelta().y() / 120;
    if (steps != 0)
        setTopRow(m_topRow - steps * 3);
    event->accept();
}

void TStringGrid::keyPressEvent(QKeyEvent* event) {
    int col = m_col, row = m_row;
    switch (event->key()) {
    case Qt::Key_Up: row = qMax(m_fixedRows, row - 1); break;
    case Qt::Key_Down: row = qMin(m_rowCount - 1, row + 1); break;
    case Qt::Key_Left: col = qMax(m_fixedCols, col - 1); break;
    case Qt::Key_Right: col = qMin(m_colCount - 1, col + 1); break;
    case Qt::Key_PageUp: row = qMax(m_fixedRows, row - VisibleRowCount()); break;
    case Qt::Key_PageDown: row = qMin(m_rowCount - 1, row + VisibleRowCount()); break;
    case Qt::Key_F2:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (event->key() == Qt::Key_F2 || m_alwaysShowEditor)
            ShowEditor();
        return;
    default:
        // Typing on an editable cell starts its edit with the typed text. A key that
        // reaches the grid while the cell's editor is already open (it opened before the
        // grid was shown, so the keyboard stayed here) belongs to that edit: it goes on
        // what was typed so far instead of starting over.
        if (!event->text().isEmpty() && event->text().at(0).isPrint() && EditorMode() &&
            m_editCol == m_col && m_editRow == m_row) {
            m_editor->setFocus();
            QCoreApplication::sendEvent(m_editor, event);
            return;
        }
        if (!event->text().isEmpty() && event->text().at(0).isPrint() && ShowEditor()) {
            m_editor->setText(event->text());
            if (OnSetEditText)
                OnSetEditText(m_editCol, m_editRow, m_editor->text());
            return;
        }
        QWidget::keyPressEvent(event);
        return;
    }
    if (col < 0)
        col = m_fixedCols;
    if (row < 0)
        row = m_fixedRows;
    if (col != m_col || row != m_row)
        SelectCell(col, row);
}

void TStringGrid::keyReleaseEvent(QKeyEvent* event) {
    if (OnKeyUp && !event->isAutoRepeat())
        OnKeyUp(event->key(), event->modifiers());
}

void TStringGrid::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    updateScrollBars();
}

bool TStringGrid::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_editor)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            HideEditor(false);
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            const int col = m_editCol, row = m_editRow;
            // Enter reaches the grid's key handler with the editor still open, so the owner
            // can read what was typed, then the edit ends.
            if (OnKeyUp)
                OnKeyUp(key->key(), key->modifiers());
            if (EditorMode() && m_editCol == col && m_editRow == row)
                HideEditor(true);
            if (m_moveDownAfterEdit && row >= 0 && row + 1 < m_rowCount)
                SelectCell(col, row + 1);
            return true;
        }
        if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
            HideEditor(true);
            keyPressEvent(key);
            return true;
        }
    } else if (event->type() == QEvent::FocusOut) {
        // Clicking elsewhere ends the edit with the text kept, as leaving the cell does.
        QMetaObject::invokeMethod(
            this, [this] {
                if (EditorMode() && !m_editor->hasFocus())
                    HideEditor(true);
            },
            Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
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
