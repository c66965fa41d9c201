#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace rt {

// Translated form texts, one file per language beside the program: the program's file name
// with its extension replaced by the locale's abbreviation ("kx2.ZHH"), or by its first two
// letters ("kx2.ZH"). The file is UTF-8 text:
//   [TLoginSession]            the form class whose texts follow
//   windowTitle=Login          a property of the form itself
//   btnLogin.text=Log in       a property of the named child
//   tsMarket.tabText=Market    the caption of the named tab page
// Lines starting with ';' are comments; "\n" in a value is a line break.
class TLanguageModule {
public:
    static std::unique_ptr<TLanguageModule> Load(const QString& fileName, QString* error = nullptr);

    const QString& FileName() const { return m_fileName; }
    bool HasClass(const QString& className) const;
    // The (name, value) lines of a class, in file order.
    QList<QPair<QString, QString>> Entries(const QString& className) const;
    // The [Texts] entry named by an English text; a null string when there is none.
    QString Text(const QString& english) const { return m_texts.value(english); }
    // The longest [Texts] entry a text starts with, ended by a character that is no letter
    // or digit; an empty string when there is none.
    QString LeadingEntry(const QString& text) const;
    // The English text whose [Texts] entry reads as the given one; a null string when none
    // does. A caption shown in this module's language is read back to its English this way
    // when the program changes to another language.
    QString SourceOf(const QString& translated) const;

private:
    QString m_fileName;
    QHash<QString, QString> m_texts;
    mutable QHash<QString, QString> m_sources;  // translated -> English, made when first asked
    QList<QPair<QString, QList<QPair<QString, QString>>>> m_classes;
};

// The Windows abbreviation of a locale's language: 2057 "ENG", 3076 "ZHH", 2052 "CHS",
// 1033 "ENU", 1028 "CHT"; empty for others.
QString localeAbbreviation(int localeId);

// The module the program's forms read their texts from; nullptr for the built-in texts.
TLanguageModule* resourceModule();
// Loads the module of a locale for the program file (the full abbreviation first, then its
// first two letters) and makes it the resource module. When none loads the current module
// stays and false is returned.
bool LoadNewResourceModule(const QString& programFile, int localeId);
// Drops the loaded module (tests and exit).
void resetResourceModule();
// The module the last LoadNewResourceModule replaced, kept until the next one: the language
// the open windows' built captions were shown in; nullptr when there was none.
const TLanguageModule* previousResourceModule();
// A text the program builds in code (a view's title, a grid header) in the language of the
// resource module: the module's [Texts] entry named by the English text, or the English text
// when there is no module or no entry.
QString moduleText(const QString& english);
// A word that means different things in different places ("Open" a position, "Market" the
// exchange a holding trades on) has an entry of its own, named by `key`, so that its other
// uses keep theirs: the entry's text, or `english` when there is no module or no entry.
QString moduleTextOf(const QString& key, const QString& english);
// A message the program builds of lines (a question, then "Label : value" lines such as an
// order confirmation's account, symbol and quantity) in the module's language: a line that is
// a [Texts] entry takes it whole; otherwise the label before the line's first colon takes its
// entry and the value stays as written, unless the value is an entry itself (a side "BUY").
// Values from the servers (accounts, symbols, figures) have no entry and stay. Line ends,
// blanks and lines without an entry are kept as they are.
QString moduleLines(const QString& text);
// A window's title in the module's language: its own entry, else the entry of the longest
// text it starts with, so that a view's title followed by what it shows (an account, a
// client's name) reads as the view's title does.
QString moduleTitle(const QString& title);
// Told every English text the program asks its texts for (moduleText, moduleTextOf and the
// built captions), found or not: a caption that stays English on a translated desk is then
// known as the program's own, whatever the servers send. Null to stop; returns the previous.
using TextLookupObserver = std::function<void(const QString& english)>;
TextLookupObserver setTextLookupObserver(TextLookupObserver observer);

// Reads the texts of the form's classes, base classes first (Qt's own classes have none),
// over the live form: components keep their identity, only their texts change. True when at
// least one class had texts.
bool ReloadInheritedComponent(QWidget* form, const TLanguageModule& module);

// The caption a widget's code gave it in English (a label's or button's text, a group's
// title, its tabs, the header row of a grid, a tree grid's column titles, a pop-up menu's items, a tool tip) in the module's language, where the module's
// [Texts] holds it: a form's own class section names only what its designer laid out, the
// captions built in code are the program's texts. Only the widget itself, not its children
// (each is given its own turn when it is polished and shown). Captions with no entry, and
// those already translated, stay as they are. A caption in the language of `shownIn` (the
// module it was translated with) is read back to its English first, so that a window goes
// from one language to another, English included.
void TranslateBuiltCaptions(QWidget* widget, const TLanguageModule& module,
                            const TLanguageModule* shownIn = nullptr);

}  // namespace rt
