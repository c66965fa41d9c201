/*
 * Draws the small shapes, edges, arrows and caption blocks that the controls' paint code is built
 * from, directly on a caller's QPainter. Rectangles arrive as TRect, whose Right and Bottom are
 * exclusive, and are turned into QRect just before Qt sees them. Axis-aligned work is done with
 * filled strips, which leave the painter's pen and brush alone, while shapes that need a pen save
 * and restore the painter around themselves. Nothing is kept between calls.
 */
#include "ControlCanvas.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cmath>

namespace Fennick {

namespace {

// The outline rectangle for a 1-pixel pen that covers r exactly.
QRect outline(const TRect& r) {
    // A 1-pixel pen on a QRect of width n touches n + 1 columns, so one is taken off: for 0..10
    // the pen runs from 0 to 9 and covers ten pixels.
    return QRect(r.Left, r.Top, r.Width() - 1, r.Height() - 1);
}

// Changes the painter for good, so callers wrap it in save and restore. The mitred join keeps the
// corners of polygons sharp.
void setPen(QPainter& p, rt::TColor color) {
    p.setPen(QPen(rt::toQColor(color), 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
}

}  // namespace

void FillRect(QPainter& p, const TRect& r, rt::TColor color) {
    // Empty and inverted rectangles are dropped, so callers may pass the result of inflated(-1) on
    // a tiny control unchecked.
    if (r.Width() > 0 && r.Height() > 0) {
        p.fillRect(r.area(), rt::toQColor(color));
    }
}

void FrameRect(QPainter& p, const TRect& r, rt::TColor color) {
    if (r.Width() <= 0 || r.Height() <= 0) {
        return;
    }
    const QColor c = rt::toQColor(color);
    // Bottom and Right are exclusive, so the last row is Bottom - 1 and the last column Right - 1.
    p.fillRect(QRect(r.Left, r.Top, r.Width(), 1), c);
    p.fillRect(QRect(r.Left, r.Bottom - 1, r.Width(), 1), c);
    p.fillRect(QRect(r.Left, r.Top, 1, r.Height()), c);
    p.fillRect(QRect(r.Right - 1, r.Top, 1, r.Height()), c);
}

void RoundRect(QPainter& p, const TRect& r, rt::TColor pen, rt::TColor brush) {
    if (r.Width() <= 0 || r.Height() <= 0) {
        return;
    }
    p.save();
    setPen(p, pen);
    p.setBrush(rt::toQColor(brush));
    // A radius of 1 only softens the corner pixels.
    p.drawRoundedRect(outline(r), 1, 1);
    p.restore();
}

void RoundFrame(QPainter& p, const TRect& r, rt::TColor pen) {
    if (r.Width() <= 0 || r.Height() <= 0) {
        return;
    }
    p.save();
    setPen(p, pen);
    // Without a brush, whatever is already painted inside stays visible.
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(outline(r), 1, 1);
    p.restore();
}

void Ellipse(QPainter& p, const TRect& r, rt::TColor pen, rt::TColor brush) {
    if (r.Width() <= 0 || r.Height() <= 0) {
        return;
    }
    p.save();
    setPen(p, pen);
    p.setBrush(rt::toQColor(brush));
    p.drawEllipse(outline(r));
    p.restore();
}

void Polygon(QPainter& p, std::initializer_list<QPoint> points, rt::TColor color) {
    p.save();
    // The pen takes the fill colour too, so the pixels along the outline, named by the points,
    // belong to the shape.
    setPen(p, color);
    p.setBrush(rt::toQColor(color));
    p.drawPolygon(QPolygon(QList<QPoint>(points)));
    p.restore();
}

void LineTo(QPainter& p, QPoint a, QPoint b, rt::TColor color, int width) {
    // The end point is excluded, so a line between equal points has no pixels.
    if (a == b) {
        return;
    }
    const QColor c = rt::toQColor(color);
    if (width == 1 && a.x() == b.x()) {
        // Drawing upwards starts one below b, to leave b out: from y 2 to 5 fills rows 2, 3, 4,
        // and from 5 to 2 fills rows 3, 4, 5.
        p.fillRect(QRect(a.x(), a.y() < b.y() ? a.y() : b.y() + 1, 1, std::abs(b.y() - a.y())), c);
        return;
    }
    if (width == 1 && a.y() == b.y()) {
        p.fillRect(QRect(a.x() < b.x() ? a.x() : b.x() + 1, a.y(), std::abs(b.x() - a.x()), 1), c);
        return;
    }
    // Slanted or wider lines need a real pen; the flat cap adds no length beyond the end points.
    p.save();
    p.setPen(QPen(c, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    p.drawLine(a, b);
    p.restore();
}

void DrawFocusRect(QPainter& p, const TRect& r, rt::TColor color) {
    if (r.Width() <= 0 || r.Height() <= 0) {
        return;
    }
    p.save();
    p.setPen(QPen(rt::toQColor(color), 1, Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(outline(r));
    p.restore();
}

void DrawEdge(QPainter& p, const TRect& r, bool sunken, bool fillMiddle) {
    if (r.Width() <= 0 || r.Height() <= 0) {
        return;
    }
    const rt::TColor topLeft = sunken ? rt::clBtnShadow : rt::clBtnHighlight;
    const rt::TColor bottomRight = sunken ? rt::clBtnHighlight : rt::clBtnShadow;
    if (fillMiddle) {
        // Inset by one pixel to leave room for the edge; in a rectangle two pixels wide nothing is
        // left and FillRect skips it.
        FillRect(p, r.inflated(-1), rt::clBtnFace);
    }
    const QColor tl = rt::toQColor(topLeft);
    const QColor br = rt::toQColor(bottomRight);
    // The light strips stop one pixel short, so the top right and bottom left corners belong to
    // the bottom-right colour.
    p.fillRect(QRect(r.Left, r.Top, r.Width() - 1, 1), tl);
    p.fillRect(QRect(r.Left, r.Top, 1, r.Height() - 1), tl);
    p.fillRect(QRect(r.Left, r.Bottom - 1, r.Width(), 1), br);
    p.fillRect(QRect(r.Right - 1, r.Top, 1, r.Height()), br);
}

int CaptionLines(const QString& caption) {
    // An empty caption still counts as one line, and "A\r\nB" as two.
    return 1 + int(caption.count(QStringLiteral("\r\n")));
}

QString CaptionText(const QString& caption) {
    QString text = caption;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

void DrawGlyphAndCaption(QPainter& p, const TRect& r, const QPixmap& glyph, const QString& caption,
                         const QFont& font, rt::TColor fontColor) {
    p.save();
    p.setFont(font);
    p.setPen(rt::toQColor(fontColor));
    p.setBrush(Qt::NoBrush);
    const QFontMetrics fm(font);
    const QString text = CaptionText(caption);
    const int lines = CaptionLines(caption);
    const int th = fm.height();
    // Widest line: a multi-line caption is as wide as its longest line.
    int tw = 0;
    for (const QString& line : text.split(u'\n')) {
        tw = std::max(tw, fm.horizontalAdvance(line));
    }
    const int w = r.Width();
    const int h = r.Height();
    const int textFlags = Qt::TextDontClip | Qt::TextShowMnemonic;
    if (!glyph.isNull()) {
        TRect g = r;
        // Width of glyph, 5-pixel gap and text together, limited to r. With r 100 wide, a 16-pixel
        // glyph and 30-pixel text it is 51, so the glyph spans 24 to 40 and the text 45 to 75.
        const int p0 =
            caption.isEmpty() ? std::min(w, glyph.width()) : std::min(w, glyph.width() + tw + 5);
        const int gh = std::min(h, glyph.height());
        g.Left += (w - p0) / 2;
        g.Right = g.Left + std::min(g.Right - g.Left, glyph.width());
        g.Top += (h - gh) / 2;
        g.Bottom = g.Top + gh;
        // A glyph larger than r is scaled down, since the target rectangle was limited to r above.
        p.drawPixmap(g.area(), glyph);
        if (!caption.isEmpty()) {
            TRect t;
            t.Left = std::min(r.Right, g.Right + 5);
            t.Right = std::min(r.Right, tw + g.Right + 5);
            // Negative for a block taller than r, which then sticks out evenly above and below;
            // TextDontClip lets it show.
            t.Top = r.Top + (h - th * lines) / 2;
            t.Bottom = t.Top + th * lines;
            p.drawText(t.area(), Qt::AlignLeft | Qt::AlignTop | textFlags, text);
        }
    } else {
        TRect t = r;
        t.Top += (h - th * lines) / 2;
        p.drawText(t.area(), Qt::AlignHCenter | Qt::AlignTop | textFlags, text);
    }
    p.restore();
}

void DrawButtonArrow(QPainter& p, const TRect& r, int arrowCaption, rt::TColor color) {
    const int w = r.Width();
    const int h = r.Height();
    // For a 30 by 20 rectangle the square has side 20 and starts at x 5. The inset of 4 leaves x 9
    // to 21 and y 4 to 16, so the upward tip lies at (15, 4). Any arrowCaption but 1 or 2 draws
    // nothing.
    const int s = std::min(w, h);
    int x1 = r.Left + (w - s) / 2;
    int y1 = r.Top + (h - s) / 2;
    int x2 = x1 + s;
    int y2 = y1 + s;
    const int m = int(std::lround(s * 0.2));
    x1 += m;
    y1 += m;
    x2 -= m;
    y2 -= m;
    const int xc = x1 + (x2 - x1) / 2;
    if (arrowCaption == 1) {
        Polygon(p, {QPoint(xc, y1), QPoint(x1, y2), QPoint(x2, y2)}, color);
    } else if (arrowCaption == 2) {
        Polygon(p, {QPoint(xc, y2), QPoint(x1, y1), QPoint(x2, y1)}, color);
    }
}

}  // namespace Fennick
