#pragma once

#include "rtColor.h"

#include <QString>

#include <functional>
#include <memory>

class QWidget;
namespace rt {
class ClockTimer;
}
namespace Fennick {
class TeButton;
}

// The settings the entry controls read: CLIENT APP and Preference keys of the user's
// configuration, and the focus colours of the active scheme.
namespace EntrySettings {

QString clientApp(const QString& key);
QString preference(const QString& key);
// A whole-number Preference value; the fallback when it is missing or not a number.
int preferenceInt(const QString& key, int fallback);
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
// Press-and-hold of a spin button: while the CLIENT APP switch onKey is on, a stopped timer
// on the settable clock that runs tick every intervalKey milliseconds (500 when unreadable);
// while it is off, no timer at all.
void updateRepeatTimer(std::unique_ptr<rt::ClockTimer>& timer, const QString& onKey,
                       const QString& intervalKey, std::function<void()> tick);
// The composite entry fields: the inner edit (at most 22 high) beside the control's width less
// 20, the two buttons (at most 17 high) one above the other at the right edge, all within the
// first `height` pixels (at most 40). A field laid into a lower row keeps both arrows inside it.
void layoutComposite(QWidget* edit, Fennick::TeButton* up, Fennick::TeButton* down, int width,
                     int height);
// The least height of a price field: four system borders, a quarter of the smaller of the
// system and control font heights, the control font's height and two pixels. A field made
// lower is raised to it.
int minimumEntryHeight(const QWidget* widget);
void raiseToMinimumHeight(QWidget* widget);
void colourSpinButtons(Fennick::TeButton* up, Fennick::TeButton* down, rt::TColor face,
                       rt::TColor arrow);

}  // namespace EntrySettings
