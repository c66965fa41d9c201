#pragma once

#include <QSet>
#include <QStringList>

class QColor;
class QComboBox;
class QFont;
class QImage;
class QRect;
class QString;
class QWidget;

namespace kx2test {

// True when every character of the text is drawn with a real glyph of some font (the
// font's own or a fallback), not the missing-glyph box.
bool everyGlyphDrawn(const QString& text, const QFont& font);

// The text a widget shows a person (label, button, check or radio box, current item of a
// combo box, line edit), empty for other widgets.
QString shownText(const QWidget* w);

// The captions of the labels and buttons under root that a person would find wrong: with
// english false, every one holding a word of two or more Latin letters that is not one of
// codes (the exchange's order codes stay as they are); in any language, every one whose drawn
// text is wider than the room its control gives it, or that has a glyph missing. Widgets in
// skip (names, prices and other data) are left out, and so are hidden ones.
QStringList captionFaults(const QWidget* root, bool english, const QSet<QString>& codes = {},
                          const QSet<const QWidget*>& skip = {});

// How a label's, a button's or a group box's caption is cut as drawn, empty where it shows
// whole: wider than the room its style leaves it (taller, for a label that wraps its words),
// or standing beyond the edge of a parent that holds the control (a scroll area's content
// excepted, the user scrolls to it; with parentsToo false, the control alone is measured). A
// caption its parents hide whole is not drawn, and not cut. Rich text and empty captions are
// not measured.
QString clippedCaption(const QWidget* w, bool parentsToo = true);

// How a figure (a price, a quantity, an amount) is cut in a line edit or a choice box, empty
// where it shows whole or the box holds no figure: wider than the room the box leaves its
// text.
QString clippedFigure(const QWidget* w);

// True when the widget, drawn as it stands, has at least one pixel of exactly the colour
// (antialiasing blends a text's edges, never the core of its strokes).
bool drawsColour(QWidget* w, const QColor& colour);
// The items of a combo box that its field would cut when chosen: each one whose drawn text is
// wider than the room the style leaves beside the drop-down arrow.
QStringList comboFaults(const QComboBox* box);

// The contrast ratio of two colours as the web's accessibility guidelines define it, from 1
// (the same lightness) to 21 (black on white).
double contrastRatio(const QColor& a, const QColor& b);

// How well the ink of a drawn area stands out from its ground: the area's most common colour
// is its ground and the colour furthest from it its ink (antialiasing blends a text's edges,
// never the core of its strokes); the contrast ratio of the two, 1 where only one is drawn.
double inkOnGround(const QImage& drawn, const QRect& area, QColor* ink = nullptr,
                   QColor* ground = nullptr);

// The text controls under root (labels, buttons, boxes, line edits, combo boxes) whose drawn
// text does not stand out from its ground: root is drawn once, each control's area is cut out,
// its most common colour taken as the ground and the colour furthest from it as the text;
// a contrast ratio below minimum is a fault ("name: text #ink on #ground"). A control is cut
// to its parents, as drawn; a label no wider than its text is read with the ground beside it.
// Hidden, undrawn and empty controls are left out, and with disabledToo false the disabled
// ones (their text is dim by design).
QStringList unreadableControls(QWidget* root, double minimum = 3.0, bool disabledToo = true);

}  // namespace kx2test
