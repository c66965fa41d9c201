#pragma once

#include <QString>
#include <QWidget>

namespace rt {
class TLanguageModule;
}

namespace Ostwel {

class ToptionFr;

// The stand-alone calculator window: one calculator frame filling it. It frees itself when
// closed.
class ToptionForm : public QWidget {
    Q_OBJECT
public:
    explicit ToptionForm(QWidget* owner = nullptr);
    ~ToptionForm() override;

    ToptionFr* optionFr1 = nullptr;
};

// The package's window, when a host has created one.
extern ToptionForm* optionForm;
// The last language given to ChangeLanguage: 1 English, 2 traditional, 3 simplified Chinese.
extern int CurrentLangID;

// Switches the package's texts: 1 loads Ostwel.ENG (locale 2057), 2 Ostwel.ZHH (3076),
// 3 Ostwel.CHS (2052), each with its two-letter fallback (Ostwel.ZH); other values only
// store the number. Open calculators take the new texts.
void ChangeLanguage(int language);
// Loads the module of a locale beside the package; nullptr when none loaded (the current
// texts stay).
rt::TLanguageModule* optionFormSetLanguage(int locale);
// The module the package's texts come from; nullptr for the built-in English.
rt::TLanguageModule* OstwelResourceModule();
// A text of the package in the current language: the module's entry named by the English.
QString OstwelText(const QString& english);
// The file whose name, extension replaced, names the modules: Ostwel.bpl beside the program
// unless set (tests).
QString OstwelPackageFileName();
void setOstwelPackageFileName(const QString& fileName);
void resetOstwelResourceModule();

}  // namespace Ostwel
