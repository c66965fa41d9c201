/*
 * Parses a language file into ordered class sections plus a hash of the [Texts] section, and puts
 * those texts on widgets in two ways: ReloadInheritedComponent sets properties by section and
 * name, while TranslateBuiltCaptions looks up the text a widget shows at that moment. The loaded
 * module and the one it replaced live in two function-local statics, which the free functions
 * read. A language change has to load first and translate the open widgets afterwards, with the
 * replaced module as shownIn, so that shown texts can be traced back to English. Lookups by
 * moduleText, moduleTextOf and builtCaption share one observer.
 */
#include "rtLanguageModule.h"

#include "rtStringGrid.h"
#include "rtTreeGrid.h"

#include <QAbstractButton>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMetaObject>
#include <QTabBar>
#include <QTabWidget>
#include <QVariant>
#include <QWidget>

namespace rt {

namespace {
// Returned by reference so that loading and resetting can assign to the one static, which is made
// at the first call.
std::unique_ptr<TLanguageModule>& current() {
    static std::unique_ptr<TLanguageModule> module;
    return module;
}
std::unique_ptr<TLanguageModule>& previous() {
    static std::unique_ptr<TLanguageModule> module;
    return module;
}
}  // namespace

// Returns null only when the file cannot be opened. Lines that do not parse are passed over, so an
// empty file still gives a module, one without entries.
std::unique_ptr<TLanguageModule> TLanguageModule::Load(const QString& fileName, QString* error) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return nullptr;
    }
    std::unique_ptr<TLanguageModule> module(new TLanguageModule);
    module->m_fileName = fileName;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString& raw : lines) {
        // Trimming also takes the CR of a CR LF line end, and with it blanks at the end of a
        // value.
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            // A class named twice gets two sections: HasClass stops at the first, Entries joins
            // them in file order.
            module->m_classes.append({line.mid(1, line.size() - 2).trimmed(), {}});
            continue;
        }
        const int eq = line.indexOf(QLatin1Char('='));
        // Drops a line with no '=' or nothing before it, and entries above the first header, where
        // last() would have no element to return.
        if (eq <= 0 || module->m_classes.isEmpty())
            continue;
        // Only the first '=' splits, so a value may contain more of them but a name cannot. Blanks
        // right after the '=' stay in the value, while the name is trimmed.
        QString value = line.mid(eq + 1);
        value.replace(QLatin1String("\\n"), QLatin1String("\n"));
        module->m_classes.last().second.append({line.left(eq).trimmed(), value});
        // These entries are stored twice, in the section list and in the hash; in the hash a
        // repeated name keeps its last value.
        if (module->m_classes.last().first == QLatin1String("Texts"))
            module->m_texts.insert(line.left(eq).trimmed(), value);
    }
    return module;
}

bool TLanguageModule::HasClass(const QString& className) const {
    for (const auto& entry : m_classes) {
        if (entry.first == className)
            return true;
    }
    return false;
}

QList<QPair<QString, QString>> TLanguageModule::Entries(const QString& className) const {
    QList<QPair<QString, QString>> result;
    for (const auto& entry : m_classes) {
        if (entry.first == className)
            result += entry.second;
    }
    return result;
}

QString localeAbbreviation(int localeId) {
    switch (localeId) {
        case 2057:
            return QStringLiteral("ENG");
        case 3076:
            return QStringLiteral("ZHH");
        case 2052:
            return QStringLiteral("CHS");
        case 1033:
            return QStringLiteral("ENU");
        case 1028:
            return QStringLiteral("CHT");
        default:
            return QString();
    }
}

TLanguageModule* resourceModule() {
    return current().get();
}

// Destroys both modules, so pointers obtained from resourceModule() or previousResourceModule()
// must not be used afterwards.
void resetResourceModule() {
    current().reset();
    previous().reset();
}

const TLanguageModule* previousResourceModule() {
    return previous().get();
}

// The reverse hash is filled from m_texts at the first call and then reused. That holds because
// m_texts is written only in Load, before anyone else has the module.
QString TLanguageModule::SourceOf(const QString& translated) const {
    if (m_sources.isEmpty())
        for (auto it = m_texts.constBegin(); it != m_texts.constEnd(); ++it)
            // Where two English texts read alike, the one read first stands for both.
            if (!m_sources.contains(it.value()))
                m_sources.insert(it.value(), it.key());
    return m_sources.value(translated);
}

namespace {
TextLookupObserver& lookupObserver() {
    static TextLookupObserver observer;
    return observer;
}
void lookedUp(const QString& english) {
    if (lookupObserver())
        lookupObserver()(english);
}
}  // namespace

TextLookupObserver setTextLookupObserver(TextLookupObserver observer) {
    TextLookupObserver previous = std::move(lookupObserver());
    // The moved-from function is in an unspecified state until this assignment, so the two steps
    // belong together. The caller can hand the returned observer back later to restore it.
    lookupObserver() = std::move(observer);
    return previous;
}

QString moduleText(const QString& english) {
    // Reported before the lookup, so the observer also hears texts that have no entry or are asked
    // for with no module loaded.
    lookedUp(english);
    if (const TLanguageModule* module = current().get())
        if (const QString text = module->Text(english); !text.isNull())
            return text;
    return english;
}

QString moduleTextOf(const QString& key, const QString& english) {
    // The observer hears the English text, though the entry is sought by key.
    lookedUp(english);
    if (const TLanguageModule* module = current().get())
        if (const QString text = module->Text(key); !text.isNull())
            return text;
    return english;
}

namespace {

// The text with its stretch `trimmed` (blanks around it kept) replaced by the entry, if any.
QString withEntry(const TLanguageModule& module, const QString& text) {
    const QString trimmed = text.trimmed();
    const QString entry = trimmed.isEmpty() ? QString() : module.Text(trimmed);
    if (entry.isNull())
        return text;
    // The trimmed text starts with a non-blank, so its first occurrence lies just past the leading
    // blanks: "  Buy " with the entry "Kauf" becomes "  Kauf ".
    const qsizetype at = text.indexOf(trimmed);
    return text.left(at) + entry + text.mid(at + trimmed.size());
}

}  // namespace

QString moduleLines(const QString& text) {
    const TLanguageModule* module = current().get();
    if (!module || text.isEmpty())
        return text;
    QString out;
    qsizetype start = 0;
    for (;;) {
        qsizetype end = start;
        while (end < text.size() && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        const QString line = text.mid(start, end - start);
        QString shown = withEntry(*module, line);
        // No entry changed the whole line, so label and value are tried apart. In "Side : BUY" the
        // colon is at 5; "Side " and " BUY" are looked up trimmed and keep their blanks. A colon
        // at position 0 leaves no label and is not split.
        if (shown == line) {
            const qsizetype colon = line.indexOf(u':');
            if (colon > 0)
                shown = withEntry(*module, line.left(colon)) + u':' +
                        withEntry(*module, line.mid(colon + 1));
        }
        out += shown;
        // The line end as written: CR LF, LF or CR.
        qsizetype next = end;
        if (next < text.size())
            next += text[next] == u'\r' && next + 1 < text.size() && text[next + 1] == u'\n' ? 2 : 1;
        out += text.mid(end, next - end);
        // No line end was consumed, so this was the last line. A text that ends in a line break
        // takes one more pass with an empty line and then stops here.
        if (next == end)
            break;
        start = next;
    }
    return out;
}

QString TLanguageModule::LeadingEntry(const QString& text) const {
    QString best;
    for (auto it = m_texts.constBegin(); it != m_texts.constEnd(); ++it) {
        const QString& key = it.key();
        // The size test comes before text[key.size()] and keeps that index in range; it also means
        // a text equal to the key does not match. For "Orders - 17", the key "Order" fails because
        // an "s" follows, while "Orders" is followed by a blank and wins.
        if (key.size() > best.size() && key.size() < text.size() && text.startsWith(key) &&
            !text[key.size()].isLetterOrNumber() && !key[key.size() - 1].isSpace())
            best = key;
    }
    return best;
}

QString moduleTitle(const QString& title) {
    const TLanguageModule* module = current().get();
    if (!module)
        return title;
    if (const QString text = module->Text(title); !text.isNull())
        return text;
    const QString lead = module->LeadingEntry(title);
    if (lead.isEmpty())
        return title;
    // Only the leading entry is replaced: "Orders - 17" keeps " - 17" behind the translated
    // "Orders".
    return module->Text(lead) + title.mid(lead.size());
}

bool LoadNewResourceModule(const QString& programFile, int localeId) {
    const QString abbreviation = localeAbbreviation(localeId);
    if (abbreviation.isEmpty())
        return false;
    const int dot = programFile.lastIndexOf(QLatin1Char('.'));
    const int slash = programFile.lastIndexOf(QLatin1Char('/'));
    // A dot counts as the extension's only after the last slash: "/opt/app.d/kx2" stays whole,
    // "/opt/kx2.exe" loses ".exe".
    const QString stem = dot > slash ? programFile.left(dot) : programFile;
    // The two-letter file serves every locale that shares those letters: "CHS" and "CHT" both fall
    // back to "CH".
    for (const QString& ext : {abbreviation, abbreviation.left(2)}) {
        if (auto module = TLanguageModule::Load(stem + QLatin1Char('.') + ext)) {
            // Reached only after a successful load, so a failure leaves both modules alone. The
            // old module must move out before current() is overwritten, or it would be destroyed.
            // What previous() held until now is destroyed here.
            previous() = std::move(current());
            current() = std::move(module);
            return true;
        }
    }
    return false;
}

namespace {
// The tab widget a page is shown in (its parent is the tab widget's page stack); nullptr for
// any other widget.
QTabWidget* tabsOfPage(QWidget* page) {
    QWidget* stack = page->parentWidget();
    auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
    return tabs && tabs->indexOf(page) >= 0 ? tabs : nullptr;
}
}  // namespace

bool ReloadInheritedComponent(QWidget* form, const TLanguageModule& module) {
    if (!form)
        return false;
    QList<const QMetaObject*> chain;
    // Prepending puts the base classes first, so where two sections set the same property, the
    // more derived class is applied last and wins.
    for (const QMetaObject* meta = form->metaObject(); meta; meta = meta->superClass())
        chain.prepend(meta);
    bool reloaded = false;
    for (const QMetaObject* meta : chain) {
        const QString className = QString::fromLatin1(meta->className());
        if (!module.HasClass(className))
            continue;
        // The section's presence is enough for true, even when none of its entries finds a target.
        reloaded = true;
        for (const auto& [name, value] : module.Entries(className)) {
            // "btnLogin.text" splits at 8 into the child "btnLogin" and the property "text".
            // "windowTitle" has no dot, so the form stays the target and mid(0) is the whole name.
            const int dot = name.lastIndexOf(QLatin1Char('.'));
            QObject* target = form;
            if (dot >= 0)
                target = form->findChild<QObject*>(name.left(dot));
            if (!target)
                continue;
            const QString property = name.mid(dot + 1);
            // A tab's caption belongs to its page, as a tab sheet's caption does, so that the
            // page's own entry names it and not a text any other caption might share.
            if (property == QLatin1String("tabText")) {
                if (auto* page = qobject_cast<QWidget*>(target))
                    if (QTabWidget* tabs = tabsOfPage(page))
                        tabs->setTabText(tabs->indexOf(page), value);
                continue;
            }
            target->setProperty(property.toLatin1().constData(), value);
        }
    }
    return reloaded;
}

namespace {
// The translation of a built caption, its surrounding blanks kept; a null string when the
// module has none. A label's text or a hint may be an account's or an instrument's name as well
// as a caption: only what is a caption by its place (a button, a tab, a header) is told to the
// lookup observer as a text of the program.
QString builtCaption(const QString& shown, const TLanguageModule& module, const TLanguageModule* shownIn,
                     bool caption = true) {
    const QString core = shown.trimmed();
    if (core.isEmpty())
        return QString();
    // A label often ends its caption with a colon ("Total B.Value:"): the entry is the caption's.
    const bool colon = core.size() > 1 && (core.endsWith(u':') || core.endsWith(QChar(0xFF1A)));
    // With the entry "Total" = "Summe", the label "Total:" has the bare form "Total" and ends up
    // as "Summe:". An entry that includes the colon is tried first and wins.
    const QString bare = colon ? core.chopped(1).trimmed() : core;
    QString english = core;
    // Reads the shown text back to English through the module it was translated with. If neither
    // the full nor the bare text is found there, the text is taken to be English already.
    if (shownIn && shownIn != &module) {
        if (const QString source = shownIn->SourceOf(core); !source.isNull())
            english = source;
        else if (const QString bareSource = shownIn->SourceOf(bare); colon && !bareSource.isNull())
            english = bareSource + u':';
    }
    if (caption)
        lookedUp(english);
    QString text = module.Text(english);
    if (text.isNull() && colon && english.endsWith(u':'))
        if (const QString t = module.Text(english.chopped(1).trimmed()); !t.isNull())
            text = t + u':';
    // With no entry in the new module the English text is shown, so a caption does not stay in the
    // language being left.
    if (text.isNull())
        text = english;
    // Null tells the caller there is nothing to set, so an unchanged caption causes no setter
    // call.
    if (text == core)
        return QString();
    const qsizetype lead = shown.indexOf(core);
    return shown.left(lead) + text + shown.mid(lead + core.size());
}
}  // namespace

void TranslateBuiltCaptions(QWidget* widget, const TLanguageModule& module, const TLanguageModule* shownIn) {
    if (!widget)
        return;
    // Runs the setter only when the caption changes. The last argument is false for tool tips and
    // labels, which keeps their texts from the observer.
    const auto apply = [&](const QString& shown, const auto& set, bool caption = true) {
        if (const QString text = builtCaption(shown, module, shownIn, caption); !text.isNull())
            set(text);
    };
    // A hint is a caption too, read where the pointer rests.
    if (!widget->toolTip().isEmpty() && !Qt::mightBeRichText(widget->toolTip()))
        apply(widget->toolTip(), [widget](const QString& t) { widget->setToolTip(t); }, false);
    // The first matching type decides, and a widget of none of these types gets at most its tool
    // tip translated.
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        if (label->textFormat() != Qt::RichText && !Qt::mightBeRichText(label->text()))
            apply(label->text(), [label](const QString& t) { label->setText(t); }, false);
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        apply(button->text(), [button](const QString& t) { button->setText(t); });
    } else if (auto* box = qobject_cast<QGroupBox*>(widget)) {
        apply(box->title(), [box](const QString& t) { box->setTitle(t); });
    } else if (auto* tabs = qobject_cast<QTabBar*>(widget)) {
        for (int i = 0; i < tabs->count(); ++i)
            apply(tabs->tabText(i), [tabs, i](const QString& t) { tabs->setTabText(i, t); });
    } else if (auto* grid = qobject_cast<TStringGrid*>(widget)) {
        // Row 0 is a header only when the grid has fixed rows; otherwise its cells are left alone
        // as data.
        if (grid->FixedRows() > 0)
            for (int c = 0; c < grid->ColCount(); ++c)
                apply(grid->Cells(c, 0), [grid, c](const QString& t) { grid->setCells(c, 0, t); });
    } else if (auto* menu = qobject_cast<QMenu*>(widget)) {
        // A view's pop-up menu is built in code with its view and read when it pops up.
        for (QAction* action : menu->actions())
            if (!action->isSeparator())
                apply(action->text(), [action](const QString& t) { action->setText(t); });
    } else if (auto* tree = qobject_cast<TTreeGrid*>(widget)) {
        // Captions are changed in the column itself, and update() then schedules the repaint that
        // shows them.
        for (int c = 0; c < tree->ColCount(); ++c)
            apply(tree->Column(c).Caption, [tree, c](const QString& t) {
                tree->Column(c).Caption = t;
                tree->update();
            });
    }
}

}  // namespace rt
