/*
 * Answers a font request from the installed hook if there is one, otherwise from Qt's dialog,
 * whose result reaches the caller's font only when accepted.
 */
#include "rtFontDialog.h"

#include <QApplication>
#include <QFontDialog>
#include <QGuiApplication>

namespace rt {

namespace {

// Being a local static, the hook is constructed at first use, so it can be set even during static
// initialization.
FontDialogHook& fontHookSlot() {
    static FontDialogHook hook;
    return hook;
}

}  // namespace

FontDialogHook setFontDialogHook(FontDialogHook hook) {
    FontDialogHook previous = std::move(fontHookSlot());
    fontHookSlot() = std::move(hook);
    return previous;
}

bool KX2FontDialog(QFont& font, QWidget* parent) {
    if (fontHookSlot())
        return fontHookSlot()(font);
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()) ||
        QGuiApplication::platformName() == QLatin1String("offscreen"))
        return false;
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, font, parent);
    if (ok)
        font = chosen;
    return ok;
}

}  // namespace rt
