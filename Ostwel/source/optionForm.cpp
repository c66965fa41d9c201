/*
 * Hosts one calculator frame in its own window and keeps the package's texts in the current
 * language. ChangeLanguage turns a language number into a locale, optionFormSetLanguage loads that
 * locale's module into g_module, and OstwelText looks texts up there. Only after a successful load
 * are the live frames and the window title rewritten, so a failed load leaves module and shown
 * texts as they were.
 */
#include "optionForm.h"

#include "optionFr.h"
#include "rtLanguageModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QVBoxLayout>

#include <memory>

namespace Ostwel {

ToptionForm* optionForm = nullptr;
int CurrentLangID = 1;

namespace {
std::unique_ptr<rt::TLanguageModule> g_module;
QString g_packageFile;
}  // namespace

ToptionForm::ToptionForm(QWidget* owner) : QWidget(owner, Qt::Window) {
    setObjectName(QStringLiteral("optionForm"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(OstwelText(QStringLiteral("Option Calculator")));
    resize(432, 243);
    optionFr1 = new ToptionFr(this);
    optionFr1->setObjectName(QStringLiteral("optionFr1"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(optionFr1);
    // The first window takes the global pointer; later ones leave it alone, and the destructor
    // clears it only for the window it names.
    if (!optionForm)
        optionForm = this;
}

ToptionForm::~ToptionForm() {
    if (optionForm == this)
        optionForm = nullptr;
}

QString OstwelPackageFileName() {
    if (!g_packageFile.isEmpty())
        return g_packageFile;
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Ostwel.bpl"));
}

void setOstwelPackageFileName(const QString& fileName) { g_packageFile = fileName; }

rt::TLanguageModule* OstwelResourceModule() { return g_module.get(); }

void resetOstwelResourceModule() { g_module.reset(); }

rt::TLanguageModule* optionFormSetLanguage(int locale) {
    const QString path = OstwelPackageFileName();
    const QString abbreviation = rt::localeAbbreviation(locale);
    const int dot = path.lastIndexOf(u'.');
    if (dot < 0 || abbreviation.isEmpty())
        return nullptr;
    // The dot stays in the base: "Ostwel.bpl" gives "Ostwel.", to which the abbreviation is added
    // as the new extension.
    const QString base = path.left(dot + 1);
    auto module = rt::TLanguageModule::Load(base + abbreviation);
    if (!module)
        module = rt::TLanguageModule::Load(base + abbreviation.left(2));
    if (!module)
        return nullptr;
    // The new module replaces (and frees) the one loaded before.
    g_module = std::move(module);
    return g_module.get();
}

// The lookup key is trimmed and a trailing blank is put back, so "Expire " finds the entry
// "Expire" and still ends in a blank. Without a module or a matching entry the English comes back
// unchanged.
QString OstwelText(const QString& english) {
    if (g_module) {
        const QString key = english.trimmed();
        for (const auto& [name, value] : g_module->Entries(QStringLiteral("OstwelStrings")))
            if (name == key)
                return english.endsWith(u' ') ? value + u' ' : value;
    }
    return english;
}

void ChangeLanguage(int language) {
    CurrentLangID = language;
    const int locale = language == 1 ? 2057 : language == 2 ? 3076 : language == 3 ? 2052 : 0;
    if (locale == 0 || !optionFormSetLanguage(locale))
        return;
    for (ToptionFr* frame : ToptionFr::liveFrames())
        frame->retranslate(OstwelText);
    if (optionForm)
        optionForm->setWindowTitle(OstwelText(QStringLiteral("Option Calculator")));
}

}  // namespace Ostwel
