#pragma once

#include <QString>

namespace rt {

// A keyboard shortcut as the keyboard maps store it: a Windows virtual key code in the low
// byte plus modifier bits.
using TShortCut = quint16;
constexpr TShortCut scShift = 0x2000;
constexpr TShortCut scCtrl = 0x4000;
constexpr TShortCut scAlt = 0x8000;

// "Ctrl+Shift+A", "F5", "Num 7"; empty for 0 or a key without a name.
QString ShortCutToText(TShortCut shortCut);
// The inverse, letter case ignored; 0 for text that names no shortcut.
TShortCut TextToShortCut(const QString& text);

}  // namespace rt
