#pragma once

#include <QString>

class QWidget;

#include <functional>

// Switches the user-interface language at run time: the packages, the program's language
// module, the broker-name code page and the texts of the open forms.
class TLanguageControl {
public:
    static TLanguageControl& GetInstance();

    // Index 1 English, 2 traditional Chinese, 3 simplified Chinese. With allForms every open
    // window re-reads its texts, otherwise only the main window.
    void ChangeLanguage(int index, bool allForms);

    // The choices of the lists and the cells and headers of the tables under `root` that the
    // last language gave, in the language just switched to (a view the switch kept open).
    static void RetranslateItems(QWidget* root);

    // The locale of a language index (2057, 3076, 2052), 0 for others.
    static int LocaleOf(int index);

    // Hooks through which the packages switch their own texts; the start-up binds them
    // (TAppContext::BindLanguageSwitching) before the login dialog can switch.
    std::function<void(int)> OnPriceFramesChangeLanguage;
    std::function<void(int)> OnChartChangeLanguage;
    std::function<void(int)> OnOptionFramesChangeLanguage;
    // Told of every switch that loaded a module, after the forms were reloaded (the event
    // hub fires its language channel from here).
    std::function<void(int)> OnLanguageChanged;

    // The program file whose language modules are looked for (the running program unless
    // changed).
    QString ProgramFile;

private:
    TLanguageControl();
};
