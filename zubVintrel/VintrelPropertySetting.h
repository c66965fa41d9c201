#pragma once

#include <QString>

namespace rt {
class TLanguageModule;
}
class QWidget;

// The chart package's language switch: the program's language control calls ChangeLanguage
// with its language number; charts made afterwards take their captions from the module
// loaded for it (libzubVintrel.ZHH beside the package, and so on).
class TVintrelPropertySetting {
public:
    // 1 English (UK), 2 Chinese (Hong Kong), 3 Chinese (PRC); others change nothing.
    static void ChangeLanguage(int language);
};

// The module loaded for a locale; nullptr when neither name exists (the texts stay).
rt::TLanguageModule* VintrelLoadNewResourceModule(int locale);
rt::TLanguageModule* VintrelResourceModule();
void resetVintrelResourceModule();
// Where the modules are looked for: the package file (tests point it elsewhere).
QString VintrelPackageFileName();

// Gives a form of the package the texts the loaded module holds for its class (its children
// by name, its pages' tab captions, its lists' items); false when there is no module or the
// module has none for it, and the form keeps the texts it was built with.
bool VintrelReadFormTexts(QWidget* form);

// A resource string of the package: the loaded module's text, else the English default.
QString VintrelRes(const char* name, const char* english);
