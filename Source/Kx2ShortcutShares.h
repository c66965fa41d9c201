#pragma once

#include "Kx2ShortcutBindings.h"

#include <QString>
#include <QStringList>

// The keyboard and joystick bindings of the session. In memory a binding is
// "shortcut text=tag" (keyboard) or "button name=tag" (joystick); the map files store the
// reverse, "tag=shortcut text", in one section each. Loading a map replaces the view
// registry's tables and re-applies the shortcuts to every registered action.

// Binds the customisation views' seam (ShortcutBindings) to the registry and these files.
void BindShortcutViews();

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

// Saves write "tag=text" lines into a file emptied first, so the file holds only this map.
void SaveKeyboardMapFile(const QString& path);
void SaveJoystickMapFile(const QString& path);

// The save under a lock file beside the user's maps, named after the target path, so several
// running copies of the program write one file one after the other. The wait is bounded
// (milliseconds) because it runs on the GUI thread; on time-out nothing is written, the user
// is told and false comes back.
bool SaveKeyboardMapSynchronized(const QString& path, int waitMs = 5000);
bool SaveJoystickMapSynchronized(const QString& path, int waitMs = 5000);
bool SaveUserKeyboardMap();
bool SaveUserJoystickMap();
// The lock file that guards saves of one map file.
QString MapLockFilePath(const QString& lockName, const QString& path);

// The export and import dialogs; the chosen file, empty when cancelled. An import keeps only
// the lines whose tag is a number and whose key (or button) text is one the program knows.
QString ExportKeyboardMap();
QString ImportKeyboardMap();
QString ExportJoystickMap();
QString ImportJoystickMap();
