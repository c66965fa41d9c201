#pragma once

#include "rtColor.h"

#include <QFont>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QString>

#include <initializer_list>

class QPainter;

namespace Fennick {

// System metrics the control geometry is built from, at the classic desktop values.
constexpr int SM_CXBORDER = 1;
constexpr int SM_CXHTHUMB = 16;

// A rectangle as the control geometry is written: Right and Bottom lie just outside.
struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    static TRect of(const QRect& r) { return {r.left(), r.top(), r.right() + 1, r.bottom() + 1}; }
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    // The pixels covered.
    QRect area() const { return QRect(Left, Top, Width(), Height()); }
    TRect inflated(int d) const { return {Left - d, Top - d, Right + d, Bottom + d}; }
};

// The drawing primitives of the controls, on a painter with antialiasing off. Shapes with
// a pen cover their bounding rectangle exactly, outline included.
void FillRect(QPainter& p, const TRect& r, rt::TColor color);
void FrameRect(QPainter& p, const TRect& r, rt::TColor color);
void RoundRect(QPainter& p, const TRect& r, rt::TColor pen, rt::TColor brush);
void RoundFrame(QPainter& p, const TRect& r, rt::TColor pen);
void Ellipse(QPainter& p, const TRect& r, rt::TColor pen, rt::TColor brush);
void Polygon(QPainter& p, std::initializer_list<QPoint> points, rt::TColor color);
// A line from a to b, b itself not drawn.
void LineTo(QPainter& p, QPoint a, QPoint b, rt::TColor color, int width = 1);
void DrawFocusRect(QPainter& p, const TRect& r, rt::TColor color);
// One-pixel edge: raised (light top-left, shadow bottom-right) or sunken; fillMiddle paints
// the inside in the button face colour.
void DrawEdge(QPainter& p, const TRect& r, bool sunken, bool fillMiddle);

// Number of lines of a caption whose lines are separated by CR LF.
int CaptionLines(const QString& caption);
// The caption as the painter lays out lines.
QString CaptionText(const QString& caption);

// Glyph beside a caption block, or the caption alone, centred in r: the layout shared by
// the colour button and the speed-style colour button.
void DrawGlyphAndCaption(QPainter& p, const TRect& r, const QPixmap& glyph, const QString& caption,
                         const QFont& font, rt::TColor fontColor);

// The triangle of an arrow caption, 1 pointing up and 2 down, in a centred square inset
// by a fifth of its side.
void DrawButtonArrow(QPainter& p, const TRect& r, int arrowCaption, rt::TColor color);

}  // namespace Fennick
