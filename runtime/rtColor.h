#pragma once

#include <QColor>
#include <QString>

namespace rt {

// A colour as the stored profiles and form data keep it: $00BBGGRR for a plain colour, or
// 0x80000000 | index for a system colour that follows the desktop scheme. The two
// markers clNone and clDefault are neither; they mean "no colour" and "the control's own".
using TColor = qint32;

constexpr TColor clSystemColor = TColor(0x80000000u);

constexpr TColor clScrollBar = clSystemColor | 0;
constexpr TColor clBackground = clSystemColor | 1;
constexpr TColor clActiveCaption = clSystemColor | 2;
constexpr TColor clInactiveCaption = clSystemColor | 3;
constexpr TColor clMenu = clSystemColor | 4;
constexpr TColor clWindow = clSystemColor | 5;
constexpr TColor clWindowFrame = clSystemColor | 6;
constexpr TColor clMenuText = clSystemColor | 7;
constexpr TColor clWindowText = clSystemColor | 8;
constexpr TColor clCaptionText = clSystemColor | 9;
constexpr TColor clActiveBorder = clSystemColor | 10;
constexpr TColor clInactiveBorder = clSystemColor | 11;
constexpr TColor clAppWorkSpace = clSystemColor | 12;
constexpr TColor clHighlight = clSystemColor | 13;
constexpr TColor clHighlightText = clSystemColor | 14;
constexpr TColor clBtnFace = clSystemColor | 15;
constexpr TColor clBtnShadow = clSystemColor | 16;
constexpr TColor clGrayText = clSystemColor | 17;
constexpr TColor clBtnText = clSystemColor | 18;
constexpr TColor clInactiveCaptionText = clSystemColor | 19;
constexpr TColor clBtnHighlight = clSystemColor | 20;
constexpr TColor cl3DDkShadow = clSystemColor | 21;
constexpr TColor cl3DLight = clSystemColor | 22;
constexpr TColor clInfoText = clSystemColor | 23;
constexpr TColor clInfoBk = clSystemColor | 24;
constexpr TColor clHotLight = clSystemColor | 26;
constexpr TColor clGradientActiveCaption = clSystemColor | 27;
constexpr TColor clGradientInactiveCaption = clSystemColor | 28;
constexpr TColor clMenuHighlight = clSystemColor | 29;
constexpr TColor clMenuBar = clSystemColor | 30;

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clLtGray = clSilver;
constexpr TColor clDkGray = clGray;
constexpr TColor clMoneyGreen = 0xC0DCC0;
constexpr TColor clSkyBlue = 0xF0CAA6;
constexpr TColor clCream = 0xF0FBFF;
constexpr TColor clMedGray = 0xA4A0A0;

constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;

// The plain $00BBGGRR value of a colour: a system colour is looked up in the application
// palette (a fixed classic scheme when there is no application); clNone, clDefault and
// plain colours come back unchanged.
TColor ColorToRGB(TColor color);

// Conversion for painting. clNone is fully transparent; clDefault is the palette's
// edit-background colour, the one most controls start with. fromQColor gives clNone for a
// transparent or invalid colour and the plain value otherwise (alpha dropped).
QColor toQColor(TColor color);
TColor fromQColor(const QColor& color);

// The colour-text reader and writer of the profiles: "clRed", "clBtnFace" (any case),
// "$00BBGGRR" hex and decimal. ColorToString writes the name when there is one, else
// "$" and eight upper-case hex digits. StringToColor throws EConvertError on bad text.
TColor StringToColor(const QString& text);
QString ColorToString(TColor color);

bool IdentToColor(const QString& ident, TColor& color);
bool ColorToIdent(TColor color, QString& ident);

// The contrast ratio of two colours, 1 (the same) to 21 (black and white), from their
// relative luminance as the accessibility guidelines define it.
double ContrastRatio(const QColor& a, const QColor& b);
// A text colour fixed by its control (green, navy, orange) where it reads on the ground it
// is drawn on, a ratio of `least` or more (3 by default, the least for captions and large
// text); otherwise the fallback, the scheme's own text colour.
TColor ReadableInk(TColor ink, TColor ground, TColor fallback, double least = 3.0);

}  // namespace rt
