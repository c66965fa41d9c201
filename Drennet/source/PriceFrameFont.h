#pragma once

class QFont;

// The row height of a price grid for its font: the font's size in points times
// PriceFrame_Default_Font_Ratio, rounded up (a 12-point font gives 21-pixel rows).
int PriceFrameRowHeight(const QFont& font);
