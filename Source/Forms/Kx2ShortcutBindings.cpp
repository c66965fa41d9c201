/*
 * Holds the session's key and button map lines and the one shared hook table, and changes the
 * keyboard lines one key at a time. Assigning and removing both find a line by its key text, tell
 * the caller's callback and write a log entry. No map file is written here.
 */
#include "Kx2ShortcutBindings.h"

#include "Kx2Utils.h"
#include "rtAction.h"
#include "zubLog.h"

QStringList KeyboardMapLines;
QStringList JoystickMapLines;

TShortcutBindings& ShortcutBindings() {
    static TShortcutBindings bindings;
    return bindings;
}

int MapLineOf(const QStringList& lines, const QString& name) {
    // The name is everything before the last '=', so a key text may itself end in one:
    // "Ctrl+==801" gives "Ctrl+=".
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].section(u'=', 0, -2).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void AssignKeyboardLine(rt::TAction* action, rt::TShortCut shortCut, const TShortcutChange& onChange) {
    const QString tag = QString::number(action->Tag);
    const QString text = ShortCutToTextEx(shortCut);
    const TShortcutBindings& bindings = ShortcutBindings();
    // Read before onChange runs, as that may overwrite the previous key in the registry; 0 means
    // there was none.
    if (const rt::TShortCut previous = bindings.GetShortCut ? bindings.GetShortCut(tag) : 0)
        if (const int line = MapLineOf(KeyboardMapLines, ShortCutToTextEx(previous)); line >= 0)
            KeyboardMapLines.removeAt(line);
    if (onChange)
        onChange(tag, true, shortCut);
    KeyboardMapLines << text + u'=' + tag;
    zubLogMsg(QStringLiteral("Keyboard mapping key %1 assigned to [%2->%3]")
                  .arg(text, action->Category, action->Name()),
              zubLogInfo);
}

void RemoveKeyboardLine(rt::TAction* action, rt::TShortCut shortCut, const TShortcutChange& onChange) {
    const QString tag = QString::number(action ? action->Tag : -1);
    if (onChange)
        onChange(tag, false, shortCut);
    const QString text = ShortCutToTextEx(shortCut);
    if (const int line = MapLineOf(KeyboardMapLines, text); line >= 0)
        KeyboardMapLines.removeAt(line);
    zubLogMsg(QStringLiteral("Keyboard mapping key %1 removed for %2")
                  .arg(text, action ? action->Name() : tag),
              zubLogInfo);
}
