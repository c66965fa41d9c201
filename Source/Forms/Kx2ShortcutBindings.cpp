#include "Kx2ShortcutBindings.h"

QStringList KeyboardMapLines;
QStringList JoystickMapLines;

TShortcutBindings& ShortcutBindings() {
    static TShortcutBindings bindings;
    return bindings;
}
