#include "Kx2ShortcutBindings.h"

QStringList KeyboardMapLines;
QStringList JoystickMapLines;

TShortcutBindings& ShortcutBindings() {
    static TShortcutBindings bindings;
    return bindings;
}

int MapLineOf(const QStringList& lines, const QString& name) {
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].section(u'=', 0, -2).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}
