/*
 * Draws chart annotations, tests whether a point hits them, and turns them into '#'-separated text
 * and back. The base class holds both a pixel position and chart values, and Draw turns whichever
 * is current into a cached rectangle through BoundryProcess, then hands it to the subclass to
 * paint. CheckCollision works from that cached rectangle, so a drawing has to be drawn before it
 * can be hit reliably. SetPosition moves a drawing in pixels, and CommitPosition must follow
 * before the values, and so the saved text, reflect the move. A QRect here mostly carries two line
 * ends, first point in left/top and second in right/bottom, and may be un-normalised.
 */
#include "DrawingObject.h"

#include "ChartConst.h"

#include "StockData.h"
#include "rtSysUtils.h"
#include "zubFormat.h"

#include <QPainter>

#include <cmath>

namespace {

// Built from two corner points, so left/top and right/bottom return exactly these coordinates even
// when x2 < x1. Normalising the result would lose the direction of the line.
QRect lineRect(int x1, int y1, int x2, int y2) {
    return QRect(QPoint(x1, y1), QPoint(x2, y2));
}

// Up to 15 significant digits, without trailing zeros, so decimal values of that length read back
// unchanged.
QString drawingNum(double v) {
    return QString::number(v, 'g', 15);
}

bool insideBox(const QRect& box, int x, int y) {
    return x >= box.left() && x <= box.right() && y >= box.top() && y <= box.bottom();
}

// The x of the zone lines right of x0, gaps following the Fibonacci numbers.
template <class F>
void forZones(int x0, double w, int right, F visit) {
    // A width of zero or less would never move x forward and the loop below would not end.
    if (w <= 0)
        return;
    // With x0 = 100 and w = 10 the lines stand at 110, 120, 140, 170, 220: gaps of 10, 10, 20, 30,
    // 50. The line at x0 itself is left to the caller.
    int x = ChartRound(x0 + w);
    double a = 0, b = 1;
    while (x < right) {
        // A visitor returning true ends the walk, which lets hit tests stop at the first match.
        if (visit(x))
            return;
        const double c = a + b;
        x = ChartRound(x + w * c);
        a = b;
        b = c;
    }
}

}  // namespace

// Intersects the infinite line with the four sides of the box, keeps two crossings, orders them
// like the input and, without extend, puts ends lying inside the box back. Box 0..100 and line
// (50,50)-(200,50) give (50,50)-(100,50), or (0,50)-(100,50) when extended.
QRect ClipLineToRect(const QRect& l, const QRect& box, bool extend) {
    const int X1 = l.left(), Y1 = l.top(), X2 = l.right(), Y2 = l.bottom();
    // Two equal points have no direction, so there is nothing to extend or cut.
    if (X1 == X2 && Y1 == Y2)
        return l;
    // Vertical and horizontal lines get a huge or tiny finite slope, so that the divisions by m
    // below need no special cases.
    double m;
    if (X1 == X2)
        m = Y2 >= Y1 ? 1e7 : -1e7;
    else
        m = double(Y2 - Y1) / double(X2 - X1);
    if (m == 0)
        m = 1e-7;
    const double c = Y1 - X1 * m;
    const int L = box.left(), T = box.top(), R = box.right(), B = box.bottom();
    QPoint found[2];
    int n = 0;
    char first = 0;
    const auto take = [&](QPoint p, char side) {
        if (n < 2) {
            if (n == 0)
                first = side;
            found[n++] = p;
        }
    };
    const QPoint top(ChartRound((T - c) / m), T), bottom(ChartRound((B - c) / m), B);
    const QPoint left(L, ChartRound(L * m + c)), right(R, ChartRound(R * m + c));
    if (top.x() >= L && top.x() <= R)
        take(top, 't');
    if (bottom.x() >= L && bottom.x() <= R && n < 2)
        take(bottom, 'b');
    // A line through a corner can round onto two adjoining sides at once. After a top or bottom
    // crossing, the side where the slope leads into the box is the one accepted, so the same
    // corner is not taken twice. For example, with m < 0 a line entering at the top continues
    // towards the left side.
    const auto sideAllowed = [&](char side) {
        if (n == 1 && first == 't')
            return side == (m < 0 ? 'l' : 'r');
        if (n == 1 && first == 'b')
            return side == (m > 0 ? 'l' : 'r');
        return true;
    };
    if (left.y() >= T && left.y() <= B && n < 2 && sideAllowed('l'))
        take(left, 'l');
    if (right.y() >= T && right.y() <= B && n < 2 && sideAllowed('r'))
        take(right, 'r');
    // The line misses the box or touches it at one spot; it comes back uncut, so the result may
    // lie outside the box.
    if (n < 2)
        return l;
    // The crossings were found in side order; swap them if they run against the direction from
    // point 1 to point 2. Gann rays depend on the second point being the exit ahead.
    const bool swap = X1 != X2 ? (found[0].x() > found[1].x()) == (X2 > X1)
                               : (found[0].y() > found[1].y()) == (Y2 > Y1);
    if (swap)
        std::swap(found[0], found[1]);
    if (!extend) {
        if (insideBox(box, X1, Y1))
            found[0] = QPoint(X1, Y1);
        if (insideBox(box, X2, Y2))
            found[1] = QPoint(X2, Y2);
    }
    return lineRect(found[0].x(), found[0].y(), found[1].x(), found[1].y());
}

// Distance to the infinite line, not to the segment, so callers add their own limits. Line
// (0,0)-(10,0) and point (3,4) give |-40| / 10 = 4.
double PointLineDistance(const QRect& l, int x, int y) {
    const double X1 = l.left(), Y1 = l.top(), X2 = l.right(), Y2 = l.bottom();
    const double d = std::sqrt((Y2 - Y1) * (Y2 - Y1) + (X1 - X2) * (X1 - X2));
    // Callers count a distance below 5 as a hit, so 5 makes a zero-length line unhittable and
    // avoids dividing by zero.
    if (d == 0)
        return 5;
    return std::fabs((Y2 - Y1) * x + (X1 - X2) * y + (Y1 * X2 - X1 * Y2)) / d;
}

void DrawCrossMark(QPainter& p, int x, int y, int size) {
    p.drawLine(x - size, y, x + size, y);
    p.drawLine(x, y - size, x, y + size);
}

TDrawingObject::TDrawingObject(const QString& s, int type, QColor c, TDrawingCallbacks cb)
    : symbol(s), panelType(type), colour(c), m_cb(std::move(cb)) {}

// From here on the pixel position takes precedence over the chart values, until Invalidate clears
// it. The values stay as they were until CommitPosition.
void TDrawingObject::SetPosition(const QRect& r) {
    m_position = r;
    m_screenDefined = true;
    m_computed = false;
}

// Converts the position as it was set, not the clipped one in m_drawn, so cutting at the chart's
// edge does not alter the anchors. It leaves the pixel position in force; Invalidate is what makes
// Draw use the values again.
void TDrawingObject::CommitPosition() {
    time1 = m_cb.GetValueByX(m_position.left(), frac1);
    time2 = m_cb.GetValueByX(m_position.right(), frac2);
    value1 = m_cb.GetValueByY(panelType, m_position.top());
    value2 = m_cb.GetValueByY(panelType, m_position.bottom());
}

void TDrawingObject::Draw(QPainter& p, const QRect& bound) {
    Draw(p, bound, colour);
}

void TDrawingObject::Draw(QPainter& p, const QRect& bound, const QColor& c) {
    // The cached rectangle is reused on later draws even if bound or the chart's scale has
    // changed; Invalidate must be called after such a change.
    if (!m_computed) {
        if (m_screenDefined)
            m_drawn = BoundryProcess(m_position, bound);
        else
            m_drawn = BoundryProcess(lineRect(m_cb.GetXByValue(time1, frac1),
                                          m_cb.GetYByValue(panelType, value1),
                                          m_cb.GetXByValue(time2, frac2),
                                          m_cb.GetYByValue(panelType, value2)),
                                     bound);
        m_computed = true;
    }
    p.setPen(c);
    DrawOnPosition(p, m_drawn, bound);
}

// Writes the header, then id#value# pairs, for example LINE#201#ABC#202#0#. Values are not
// escaped, so none may contain '#'. The anchors are saved as chart values, never as pixels.
QString TDrawingObject::GetAsString() const {
    QString s = Header() + u'#';
    const auto add = [&s](int id, const QString& v) {
        s += QString::number(id) + u'#' + v + u'#';
    };
    // Red goes in the lowest byte: colour (255,128,0) becomes 255 + 128 * 256 = 33023.
    add(201, symbol);
    add(202, QString::number(panelType));
    // A system colour read from a saved list (negative) is written back as it was read.
    add(211, QString::number(colour.isValid() ? qint64(colour.red()) |
                                                    (qint64(colour.green()) << 8) |
                                                    (qint64(colour.blue()) << 16)
                                              : systemColour));
    add(203, drawingNum(time1));
    add(204, drawingNum(time2));
    add(205, drawingNum(value1));
    add(206, drawingNum(value2));
    add(207, drawingNum(frac1));
    add(208, drawingNum(frac2));
    add(209, QStringLiteral("0"));
    add(210, QStringLiteral("0"));
    return s + extraText();
}

// The header picks the class, whose empty defaults the pairs then overwrite. Numbers that do not
// parse become 0. The denominator and stockData are not part of the text and keep their defaults
// until the caller sets them.
std::unique_ptr<TDrawingObject> TDrawingObject::FromString(const QString& text,
                                                           TDrawingCallbacks cb) {
    const QStringList f = text.split(u'#');
    if (f.isEmpty())
        return nullptr;
    std::unique_ptr<TDrawingObject> d;
    const QString& head = f[0];
    if (head == QLatin1String("LINE"))
        d = std::make_unique<TUserLine>(QString(), 0, QColor(), cb, false);
    else if (head == QLatin1String("FIBONACCI"))
        d = std::make_unique<TFibonacci>(QString(), 0, QColor(), cb);
    else if (head == QLatin1String("GANNANGLE"))
        d = std::make_unique<TGannAngles>(QString(), 0, QColor(), cb);
    else if (head == QLatin1String("FIBTIMEZONE"))
        d = std::make_unique<TFibonacciTimeZones>(QString(), 0, QColor(), cb);
    else
        return nullptr;
    // The closing '#' leaves an empty last item, which the i + 1 test drops: LINE#201#ABC# splits
    // into four items and the loop ends at i = 3.
    for (int i = 1; i + 1 < f.size(); i += 2) {
        const QString& id = f[i];
        const QString& v = f[i + 1];
        switch (id.toInt()) {
        case 201: d->symbol = v; break;
        case 202: d->panelType = v.toInt(); break;
        case 211: {
            // Colours are kept as written, system colours (negative) included.
            const qint64 c = v.toLongLong();
            d->systemColour = c;
            d->colour = c >= 0 ? QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF))
                               : QColor();
            break;
        }
        case 203: d->time1 = v.toDouble(); break;
        case 204: d->time2 = v.toDouble(); break;
        case 205: d->value1 = v.toDouble(); break;
        case 206: d->value2 = v.toDouble(); break;
        case 207: d->frac1 = v.toDouble(); break;
        case 208: d->frac2 = v.toDouble(); break;
        // Ids unknown to the base go to the subclass; those it does not know either, such as 209
        // and 210, are ignored.
        default: d->readExtra(id, v); break;
        }
    }
    return d;
}

// ---- line -------------------------------------------------------------------------------

QRect TUserLine::BoundryProcess(const QRect& pos, const QRect& bound) const {
    // A straight line ignores extended: it snaps to the axis of its larger extent, passes through
    // the first point and spans the whole box. (10,10)-(14,60) has dx 4 and dy 50, so it becomes a
    // vertical at x = 10; equal extents give a horizontal.
    if (!straight)
        return ClipLineToRect(pos, bound, extended);
    const int dx = std::abs(pos.left() - pos.right()), dy = std::abs(pos.top() - pos.bottom());
    if (dx == 0 && dy == 0)
        return pos;
    if (dx < dy)
        return lineRect(pos.left(), bound.top(), pos.left(), bound.bottom());
    return lineRect(bound.left(), pos.top(), bound.right(), pos.top());
}

void TUserLine::DrawOnPosition(QPainter& p, const QRect& pos, const QRect&) {
    p.drawLine(pos.left(), pos.top(), pos.right(), pos.bottom());
}

// The bounding box of the drawn segment limits the distance test, which alone would also accept
// points far beyond the ends.
bool TUserLine::CheckCollision(int x, int y, const QRect&) const {
    if (!m_computed)
        return false;
    const QRect& d = m_drawn;
    return PointLineDistance(d, x, y) < 5 && x >= std::min(d.left(), d.right()) &&
           x <= std::max(d.left(), d.right()) && y >= std::min(d.top(), d.bottom()) &&
           y <= std::max(d.top(), d.bottom());
}

// Any text other than "1" switches the flag off.
void TUserLine::readExtra(const QString& id, const QString& value) {
    if (id == QLatin1String("221"))
        extended = value == QLatin1String("1");
    else if (id == QLatin1String("222"))
        straight = value == QLatin1String("1");
}

QString TUserLine::extraText() const {
    return QStringLiteral("221#%1#222#%2#").arg(extended ? 1 : 0).arg(straight ? 1 : 0);
}

// ---- Fibonacci ---------------------------------------------------------------------------

QRect TFibonacci::BoundryProcess(const QRect& pos, const QRect& b) const {
    // Sorts the corners and cuts them to the box, so the drawing code can take top <= bottom
    // whichever way the user dragged across the visible area.
    return lineRect(std::max(std::min(pos.left(), pos.right()), b.left()),
                std::max(std::min(pos.top(), pos.bottom()), b.top()),
                std::min(std::max(pos.left(), pos.right()), b.right()),
                std::min(std::max(pos.top(), pos.bottom()), b.bottom()));
}

void TFibonacci::DrawOnPosition(QPainter& p, const QRect& pos, const QRect& bound) {
    const int top = pos.top(), bottom = pos.bottom(), left = pos.left(), right = pos.right();
    // Labels normally sit just above their line; within 14 pixels of the upper edge they move
    // below it to remain visible.
    const int labelOffset = top - bound.top() <= 14 ? p.fontMetrics().height() + 2 : 0;
    const int d = bottom - top;
    // Levels are counted upwards from the bottom, so ratio 1 is the top line. With top 0 and
    // bottom 100 the lines lie near y 0, 38, 50, 62, 76 and 100.
    const struct {
        double ratio;
        bool dotted;
        int y;
    } lines[] = {{1, false, top},
                 {0.618034, true, bottom - ChartRound(d * 0.618034)},
                 {0.5, true, top + ChartRound(d * 0.5)},
                 {0.382, true, top + ChartRound(d * 0.618034)},
                 {0.236, true, bottom - ChartRound(d * 0.381966 * 0.618034)},
                 {0, false, bottom}};
    const QColor pen = p.pen().color();
    for (const auto& l : lines) {
        p.setPen(QPen(pen, 1, l.dotted ? Qt::DotLine : Qt::SolidLine));
        p.drawLine(left, l.y, right, l.y);
        // The price is read back from the line's pixel, so the label matches the line as drawn,
        // rounding included.
        const double price = m_cb.GetValueByY(panelType, l.y);
        const QString priceText =
            IsBondFormat() ? BondFormatPrice(price, denominator, false)
                           : rt::FormatFloat(stockData ? stockData->priceFormat
                                                       : QStringLiteral("0.00"),
                                             price);
        const QString ratioText = rt::FormatFloat(QStringLiteral("0.##%"), l.ratio * 100) + u':';
        p.setPen(Qt::white);
        const int ty = l.y - 2 + labelOffset;
        // The ratio ends at left + 35 whatever its width, leaving five pixels before the price.
        p.drawText(left - p.fontMetrics().horizontalAdvance(ratioText) + 35, ty, ratioText);
        p.drawText(left + 40, ty, priceText);
    }
    // The loop leaves a white pen behind; put the drawing's colour back.
    p.setPen(QPen(pen, 1, Qt::SolidLine));
}

bool TFibonacci::CheckCollision(int x, int y, const QRect&) const {
    const QRect& d = m_drawn;
    if (!m_computed || x < d.left() - 5 || x > d.right() + 5 || y < d.top() - 5 ||
        y > d.bottom() + 5 || d.bottom() == d.top())
        return false;
    // Position within the height, 0 at the top line. Hits are the outer 5% at both ends and the
    // whole band from 0.35 to 0.77 that holds the inner levels; at a height of 100, y = 20 misses
    // and y = 45 hits.
    const double r = double(y - d.top()) / double(d.bottom() - d.top());
    return r > 0.95 || r < 0.05 || (r >= 0.35 && r <= 0.77);
}

// ---- Gann fan ----------------------------------------------------------------------------

namespace {

// Visits nine rays from the first point: the diagonal, four steeper and four flatter. Width and
// height keep their sign, so the fan opens towards the second point in whichever direction it
// lies.
template <class F>
void gannRays(const QRect& pos, F visit) {
    const int X1 = pos.left(), Y1 = pos.top(), X2 = pos.right(), Y2 = pos.bottom();
    const int w = X2 - X1, h = Y2 - Y1;
    // For (0,0)-(80,40) the steeper rays end at x 40, 27, 20 and 10 on y = 40, and the flatter
    // ones at y 20, 13, 10 and 5 on x = 80.
    const QPoint ends[] = {{X2, Y2},
                           {X1 + ChartRound(w / 2.0), Y2},
                           {X1 + ChartRound(w / 3.0), Y2},
                           {X1 + ChartRound(w / 4.0), Y2},
                           {X1 + ChartRound(w / 8.0), Y2},
                           {X2, Y1 + ChartRound(h / 2.0)},
                           {X2, Y1 + ChartRound(h / 3.0)},
                           {X2, Y1 + ChartRound(h / 4.0)},
                           {X2, Y1 + ChartRound(h / 8.0)}};
    for (const QPoint& e : ends)
        if (visit(QPoint(X1, Y1), e))
            return;
}

}  // namespace

void TGannAngles::DrawOnPosition(QPainter& p, const QRect& pos, const QRect& bound) {
    gannRays(pos, [&](QPoint o, QPoint e) {
        // The extended chord ends where the ray leaves the box in its own direction, so drawing
        // from the origin to that end gives a half-line.
        const QRect chord = ClipLineToRect(QRect(o, e), bound, true);
        p.drawLine(o, chord.bottomRight());
        return false;
    });
}

bool TGannAngles::CheckCollision(int x, int y, const QRect& b) const {
    if (!m_computed)
        return false;
    bool hit = false;
    gannRays(m_drawn, [&](QPoint o, QPoint e) {
        // Accept points on the ray's side of the origin, up to the box edge; the distance alone
        // would also match the backward extension, which is not drawn.
        const bool inX = e.x() < o.x() ? x >= b.left() && x <= o.x() : x >= o.x() && x <= b.right();
        const bool inY = e.y() < o.y() ? y >= b.top() && y <= o.y() : y >= o.y() && y <= b.bottom();
        hit = PointLineDistance(QRect(o, e), x, y) < 5 && inX && inY;
        return hit;
    });
    return hit;
}

// ---- time zones --------------------------------------------------------------------------

QRect TFibonacciTimeZones::BoundryProcess(const QRect& pos, const QRect& b) const {
    // With both points inside, the zones fill the box's height from the leftmost point to its
    // right edge. Otherwise the position passes through unchanged, and DrawOnPosition recognises
    // it by the outside point and paints nothing.
    if (insideBox(b, pos.left(), pos.top()) && insideBox(b, pos.right(), pos.bottom()))
        return lineRect(std::min(pos.left(), pos.right()), b.top(), b.right(), b.bottom());
    return pos;
}

void TFibonacciTimeZones::DrawOnPosition(QPainter& p, const QRect& pos, const QRect& b) {
    if (!insideBox(b, pos.left(), pos.top()) || !insideBox(b, pos.right(), pos.bottom()))
        return;
    const int x0 = pos.left();
    p.drawLine(x0, pos.top(), x0, pos.bottom());
    // Without the callback the width is 0, and the start line stands alone.
    forZones(x0, m_cb.GetTickWidth ? m_cb.GetTickWidth() : 0, pos.right(), [&](int x) {
        p.drawLine(x, pos.top(), x, pos.bottom());
        return false;
    });
}

bool TFibonacciTimeZones::CheckCollision(int x, int y, const QRect& b) const {
    if (y < b.top() || y > b.bottom())
        return false;
    const int x0 = m_drawn.left();
    // The start line is tested here because forZones begins one gap to its right. The lines span
    // the full height, so from here x decides.
    if (std::abs(x - x0) < 5)
        return true;
    bool hit = false;
    forZones(x0, m_cb.GetTickWidth ? m_cb.GetTickWidth() : 0, b.right(), [&](int zx) {
        hit = std::abs(x - zx) < 5;
        return hit;
    });
    return hit;
}
