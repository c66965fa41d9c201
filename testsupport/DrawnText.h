#pragma once

class QFont;
class QString;
class QWidget;

namespace kx2test {

// True when every character of the text is drawn with a real glyph of some font (the
// font's own or a fallback), not the missing-glyph box.
bool everyGlyphDrawn(const QString& text, const QFont& font);

// The text a widget shows a person (label, button, check or radio box, current item of a
// combo box, line edit), empty for other widgets.
QString shownText(const QWidget* w);

}  // namespace kx2test
