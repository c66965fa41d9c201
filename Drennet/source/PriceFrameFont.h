#pragma once

class QFont;

// The row height of a price grid for its font: the font's size in points times
// PriceFrame_Default_Font_Ratio, rounded up (a 12-point font gives 21-pixel rows).
int PriceFrameRowHeight(const QFont& font);

class QString;

// The designed fixed-pitch faces of the frames ("Fixedsys", "Lucida Console") are not on
// every machine: this gives the face when it is installed, else an installed monospaced
// face, so column widths measured in characters hold. pixelHeight > 0 sets a pixel size,
// points > 0 a point size.
QFont FixedPitchFont(const QString& face, int pixelHeight = 0, int points = 0);
