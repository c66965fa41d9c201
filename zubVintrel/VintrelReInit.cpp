#include "VintrelPropertySetting.h"

#include "rtLanguageModule.h"

#include <dlfcn.h>

#include <memory>

namespace {
std::unique_ptr<rt::TLanguageModule> g_module;
QString g_packageFile;
}  // namespace

QString VintrelPackageFileName() {
    if (!g_packageFile.isEmpty())
        return g_packageFile;
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&VintrelPackageFileName), &info) && info.dli_fname)
        return QString::fromLocal8Bit(info.dli_fname);
    return QString();
}

void setVintrelPackageFileName(const QString& fileName) {
    g_packageFile = fileName;
}

rt::TLanguageModule* VintrelResourceModule() {
    return g_module.get();
}

void resetVintrelResourceModule() {
    g_module.reset();
}

rt::TLanguageModule* VintrelLoadNewResourceModule(int locale) {
    const QString path = VintrelPackageFileName();
    const QString abbreviation = rt::localeAbbreviation(locale);
    const int dot = path.lastIndexOf(u'.');
    if (dot < 0 || abbreviation.isEmpty())
        return nullptr;
    const QString base = path.left(dot + 1);
    auto module = rt::TLanguageModule::Load(base + abbreviation);
    if (!module)
        module = rt::TLanguageModule::Load(base + abbreviation.left(2));
    if (!module)
        return nullptr;
    g_module = std::move(module);
    return g_module.get();
}

QString VintrelRes(const char* name, const char* english) {
    if (g_module) {
        const QString key = QString::fromLatin1(name);
        for (const auto& [n, v] : g_module->Entries(QStringLiteral("VintrelStrings")))
            if (n == key)
                return v;
    }
    return QString::fromUtf8(english);
}
