#pragma once

#include "rtColor.h"

#include <QString>

#include <functional>

class QWidget;
namespace Fennick {
class TeButton;
}

// The settings the entry controls read: CLIENT APP and Preference keys of the user's
// configuration, and the focus colours of the active scheme.
namespace EntrySettings {

QString clientApp(const QString& key);
QString preference(const QString& key);
// On when the value starts with Y or y.
bool clientAppOn(const QString& key);
bool preferenceOn(const QString& key);
// coEntryActiveBground or coEntryInactiveBground of the scheme named by CLIENT APP "color"
// (Preference "Color" when that is empty); a colour name or a number, black when missing.
rt::TColor entryColour(bool active);
// Paints the widget's text background.
void setBackground(QWidget* widget, rt::TColor colour);
void setTextColour(QWidget* widget, rt::TColor colour);
// The customised-component flag: controls draw flat with their own frame.
bool customPaint();

// A spin button of the entry edits: arrow caption 1 up, 2 down; no hover colour, no tab stop.
Fennick::TeButton* spinButton(QWidget* owner, int arrow, const char* name);
// A click steps once; pressing starts holding in its direction (1 up, 2 down) and releasing
// ends it (0).
void wireSpinButtons(QWidget* owner, Fennick::TeButton* up, Fennick::TeButton* down,
                     std::function<void(bool up)> step, std::function<void(int direction)> hold);
void colourSpinButtons(Fennick::TeButton* up, Fennick::TeButton* down, rt::TColor face,
                       rt::TColor arrow);

}  // namespace EntrySettings
