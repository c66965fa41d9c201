#pragma once

#include "rtShortCut.h"

#include <QString>

namespace rt {
class TAction;
}

// What the keyboard customisation views know of the action tags: the text shown for each
// preset action, the title of each category (a tag's group is tag / 100), the names that
// the preset styles use for actions, and the rules that limit single-key shortcuts. All are
// tables built once on first use.

// The preset text of a tag, empty when the tag has none.
QString GetPresetShortCutText(int tag);
// What an action is called where the user picks it, in the session's language: its tag's
// preset text, else its caption, else its hint; its object name is the program's id and
// stands only where it has nothing else.
QString ShortcutCommandText(const rt::TAction* action);
// The category title of a tag's group in either caption set, empty for an unknown group.
QString GetShortcutCategoryText(int tag, bool newCategoryStyle);
// The tag of a preset style's action name (letter case ignored), -1 when absent.
int GetPresetShortCutTagByName(const QString& name);
// The classic view's wider list of names: the above plus a few it alone offers.
int GetClassicShortCutTagByName(const QString& name);

// The style names of Preference "KeyBoard" and "ShortCutStyleName"/"ShortCutStyle".
QString CurrentShortcutStyle();
QStringList ShortcutStyleNames();
bool IsSingleKeyStyle(const QString& style);

// The single-key rules. The result is empty when the shortcut may go to the action, else the
// message that refuses it. With evaluateAll (the tabbed view) both rules run and the last
// refusal is the one returned; otherwise the first refusal stops.
QString CheckSingleKeyRules(const rt::TAction* action, int tag, rt::TShortCut shortCut,
                            const QString& style, bool evaluateAll = false);

// The shortcut fields' capture filter: whether a key press (virtual key with modifiers)
// is taken into the field; Backspace is taken and empties it.
bool IsCapturableShortCut(rt::TShortCut shortCut, const QString& style);

// A style section turned into keyboard map lines ("text=tag"): empty name or value lines
// and texts already bound are skipped, unknown names bind nothing. tagOf maps a name.
QStringList StyleToKeyboardMapLines(const QStringList& sectionLines,
                                    int (*tagOf)(const QString&) = GetPresetShortCutTagByName);
