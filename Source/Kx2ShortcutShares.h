#pragma once

#include <QString>
#include <QStringList>

// The keyboard and joystick bindings of the session. In memory a binding is
// "shortcut text=tag" (keyboard) or "button name=tag" (joystick); the map files store the
// reverse, "tag=shortcut text", in one section each. Loading a map replaces the view
// registry's tables and re-applies the shortcuts to every registered action.

extern QStringList KeyboardMapLines;
extern QStringList JoystickMapLines;

// File names: the user's maps in the user folder, the defaults beside the program.
QString UserKeyboardMapPath();
QString DefaultKeyboardMapPath();
QString UserJoystickMapPath();
QString DefaultJoystickMapPath();

void LoadKeyboardMapFile(const QString& path);
void LoadDefaultKeyboardMap();
// The user's map when the file exists (an empty one too), else the default map.
void LoadUserKeyboardMap();

void LoadJoystickMapFile(const QString& path);
void LoadDefaultJoystickMap();
void LoadUserJoystickMap();
