/*
 * Switches the package's texts at run time. A language number becomes a locale, module file names
 * are derived from the package's own path, and the module that loads replaces the one held here.
 * The callback runs last, so it finds the new texts in place.
 */
#include "PropertySetting.h"

#include <QApplication>
#include <QWidget>

#include <dlfcn.h>

#include <memory>

int CurrentLangID = 0;
std::function<void()> TPropertySetting::OnLanguageChanged;

namespace {
std::unique_ptr<rt::TLanguageModule> g_module;
QString g_packageFile;

int localeOf(int language) {
    switch (language) {
        case 1:
            return 2057;
        case 2:
            return 3076;
        case 3:
            return 2052;
        default:
            return 0;
    }
}
}  // namespace

QString DrennetPackageFileName() {
    if (!g_packageFile.isEmpty())
        return g_packageFile;
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&DrennetPackageFileName), &info) && info.dli_fname)
        return QString::fromLocal8Bit(info.dli_fname);
    return QString();
}

void setDrennetPackageFileName(const QString& fileName) {
    g_packageFile = fileName;
}

rt::TLanguageModule* DrennetResourceModule() {
    return g_module.get();
}

void resetDrennetResourceModule() {
    g_module.reset();
}

rt::TLanguageModule* LoadNewResourceModule(unsigned locale) {
    QString path = DrennetPackageFileName().left(260);
    QString abbreviation = rt::localeAbbreviation(int(locale)).left(4);
    int dot = path.lastIndexOf(u'.');
    if (dot < 0 || abbreviation.isEmpty())
        return nullptr;
    // The dot is kept: "/opt/libx.so" with abbreviation "ABC" tries "/opt/libx.ABC", then
    // "/opt/libx.AB".
    QString base = path.left(dot + 1);
    auto module = rt::TLanguageModule::Load(base + abbreviation);
    if (!module)
        module = rt::TLanguageModule::Load(base + abbreviation.left(2));
    if (!module)
        return nullptr;
    // Frees the earlier module, so pointers handed out by DrennetResourceModule end here.
    g_module = std::move(module);
    return g_module.get();
}

void TPropertySetting::ChangeLanguage(int language) {
    CurrentLangID = language;
    if (int locale = localeOf(language))
        LoadNewResourceModule(unsigned(locale));
    // Runs for each call, also when no module was loaded.
    if (OnLanguageChanged)
        OnLanguageChanged();
}
