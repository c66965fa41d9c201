#pragma once

#include "rtShortCut.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace rt {
class TAction;
}

// The session's bindings: "shortcut text=tag" and "button name=tag" lines, in the order the
// user made them. The map files, the preset styles and the customisation views all change
// these lists; the main window's registry applies them to the actions.
extern QStringList KeyboardMapLines;
extern QStringList JoystickMapLines;

// The line of a map named by a key text or button name (letter case ignored), -1 when none.
int MapLineOf(const QStringList& lines, const QString& name);

using TShortcutChange = std::function<void(const QString& tag, bool assign, rt::TShortCut shortCut)>;

// The keyboard views' assignment, once the key is known to be free for the action: the
// line of the action's previous key goes, the registry hears of the change, the new line is
// appended and logged.
void AssignKeyboardLine(rt::TAction* action, rt::TShortCut shortCut, const TShortcutChange& onChange);
// The removal: the registry hears of it and the key's line goes, logged.
void RemoveKeyboardLine(rt::TAction* action, rt::TShortCut shortCut, const TShortcutChange& onChange);

// What the customisation views need of the main window's shortcut registry and map files.
// The main window binds it at start-up; tests bind what they look at.
struct TShortcutBindings {
    // Sets (assign) or drops a tag's key in the registry and on its action.
    std::function<void(const QString& tag, bool assign, rt::TShortCut shortCut)> UpdateShortCut;
    std::function<rt::TShortCut(const QString& tag)> GetShortCut;
    // Applies lines to the registry; clearAll first drops every binding.
    std::function<void(const QStringList& lines, bool clearAll)> LoadShortCut;
    // The registry's own actions (the main window's and those views added), tag order free.
    std::function<QList<rt::TAction*>()> RegisteredActions;
    std::function<void(const QString& tag, bool assign, int code)> UpdateJoyStick;
    std::function<int(const QString& tag)> GetJoyStick;
    std::function<rt::TAction*(const QString& tag)> GetJoyStickAction;
    std::function<bool()> SaveUserKeyboardMap, SaveUserJoystickMap;
    // The export and import dialogs; the chosen file, empty when cancelled.
    std::function<QString()> ExportKeyboardMap, ImportKeyboardMap, ExportJoystickMap,
        ImportJoystickMap;
};

TShortcutBindings& ShortcutBindings();
