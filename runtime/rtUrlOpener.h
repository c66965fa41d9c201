#pragma once

#include <QString>

#include <functional>

namespace rt {

// The one way the program hands an address to the user's web browser (the desktop's URL
// handler). Tests install a catcher; nullptr puts the desktop handler back.
using TUrlOpener = std::function<bool(const QString& address)>;
void SetUrlOpener(TUrlOpener opener);
bool OpenUrl(const QString& address);

// The program of the browser registered for HTML files, from the registry's classes root
// (kept under HKEY_LOCAL_MACHINE "Software\Classes"): the text between the first two double
// quotes of the command, or its first word when the command is not quoted; empty when no
// command is registered.
QString RegisteredBrowserProgram(const QString& classKey = QStringLiteral("htmlfile"));

}  // namespace rt
