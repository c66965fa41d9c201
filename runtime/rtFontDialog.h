#pragma once

#include <QFont>

#include <functional>

class QWidget;

namespace rt {

// Every font choice of the program goes through KX2FontDialog, so a test picks the font
// through the hook and no unattended run waits on a window nobody will use. Answers whether a
// font was chosen, and then sets `font` to it. Without a hook, on the offscreen platform or
// without a QApplication, nothing is chosen.
bool KX2FontDialog(QFont& font, QWidget* parent = nullptr);

using FontDialogHook = std::function<bool(QFont& font)>;
// Installs the hook that answers every font dialog; returns the previous one. An empty
// function removes it.
FontDialogHook setFontDialogHook(FontDialogHook hook);

}  // namespace rt
