#pragma once

#include "rtLanguageModule.h"

#include <QString>

#include <functional>

// The language of the package: 0 until the first switch, then 1 English, 2 Traditional
// Chinese, 3 Simplified Chinese (or whatever number was passed).
extern int CurrentLangID;

// Switches the package's language for the main program.
class TPropertySetting {
public:
    // Records the number; for 1, 2 and 3 loads the language module of its locale (2057,
    // 3076, 2052); then lets the top-movers frame rebuild its default columns.
    void ChangeLanguage(int language);

    // Set by the top-movers frame: rebuilds its default column set from the new texts.
    static std::function<void()> OnLanguageChanged;
};

// Loads the language module beside the package for a locale (the three-letter abbreviation
// first, then its first two letters) and makes it the package's texts; the earlier module
// is released. Returns the new module, or nullptr when none was found (nothing changes).
rt::TLanguageModule* LoadNewResourceModule(unsigned locale);

// The package's current language module; nullptr while it uses its built-in texts.
rt::TLanguageModule* DrennetResourceModule();
// The package file whose name the language modules follow (the shared library itself);
// tests point it elsewhere. An empty name goes back to the library's own path.
QString DrennetPackageFileName();
void setDrennetPackageFileName(const QString& fileName);
// Back to the built-in texts (tests).
void resetDrennetResourceModule();
