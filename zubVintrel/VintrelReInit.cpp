/*
 * Finds, loads and holds the package's one language module and serves its texts.
 * VintrelLoadNewResourceModule derives the module's file name from the package's own path and
 * stores the result in g_module, which VintrelRes and VintrelReadFormTexts read afterwards.
 * Without a module the former returns its English default and the latter leaves the form as it
 * was.
 */
#include "VintrelPropertySetting.h"

#include "rtLanguageModule.h"

#include <QComboBox>
#include <QTabWidget>
#include <QVariant>

#include <dlfcn.h>

#include <memory>

namespace {
std::unique_ptr<rt::TLanguageModule> g_module;
QString g_packageFile;
}  // namespace

QString VintrelPackageFileName() {
    if (!g_packageFile.isEmpty())
        return g_packageFile;
    // Asks the loader which file holds this very function, so a package in a shared library finds
    // its own path, not the program's.
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&VintrelPackageFileName), &info) && info.dli_fname)
        return QString::fromLocal8Bit(info.dli_fname);
    return QString();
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
    // Keeps the dot: libzubVintrel.so gives "libzubVintrel.", to which ZHH is added first and ZH
    // second.
    const QString base = path.left(dot + 1);
    auto module = rt::TLanguageModule::Load(base + abbreviation);
    if (!module)
        module = rt::TLanguageModule::Load(base + abbreviation.left(2));
    if (!module)
        return nullptr;
    // Reached only after a successful load. The earlier module is freed here, so pointers to it
    // end.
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

bool VintrelReadFormTexts(QWidget* form) {
    if (!g_module || !form || !rt::ReloadInheritedComponent(form, *g_module))
        return false;
    // A page's caption is its tab's; a list's items come as one text, a line per item, in
    // the order the list holds them.
    for (QTabWidget* tabs : form->findChildren<QTabWidget*>())
        for (int i = 0; i < tabs->count(); ++i)
            if (!tabs->widget(i)->windowTitle().isEmpty())
                tabs->setTabText(i, tabs->widget(i)->windowTitle());
    for (QComboBox* box : form->findChildren<QComboBox*>()) {
        const QVariant items = box->property("items");
        if (!items.isValid())
            continue;
        const QStringList texts = items.toString().split(QLatin1Char('\n'));
        // Stops at the shorter side, so items without a text keep theirs.
        for (int i = 0; i < box->count() && i < texts.size(); ++i)
            box->setItemText(i, texts[i]);
    }
    return true;
}
