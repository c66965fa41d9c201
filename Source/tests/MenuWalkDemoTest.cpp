// The walk of every menu of each mode, on the demo day's running program: every function the
// registry holds that the mode's user is offered is opened from its menu item, as the user
// opens it, given time to show the day's data, drawn, and read: nothing may hang, show a raw
// message id, cut a figure, draw a character as an empty box or, in Traditional and
// Simplified Chinese, leave a caption in English that the language modules translate. What
// the walk opened and what it skipped, with the reason, is kept in MenuWalkList.md beside
// this file; a function that is new, gone or does something else than the list says fails
// the walk by its name. KX2_KEEP_MENU_WALK=1 writes the walked list into that file.

#include "DrawnViewChecks.h"
#include "MenuItems.h"
#include "LanguageWalkChecks.h"
#include "TradingDay.h"

#include "FrameKx2Base.h"
#include "GlobalSelection.h"
#include "KX2Dialogs.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2BaseSessionModel.h"
#include "Kx2FunctionRegistry.h"
#include "LoginDialog.h"
#include "UserConfigMgr.h"
#include "UserProfile.h"
#include "ResourceMan.h"
#include "ZUBDlgbox.h"
#include "rtIniFile.h"

#include <QApplication>
#include <iostream>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLockFile>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QRadioButton>
#include <QSet>
#include <QTimer>

namespace {

using kx2day::TradingDayTest;
using namespace kx2view;

// The walk reads a day that stands still, whatever the hour and the machine's speed, with
// A1's large figures: a figure a view cuts only on a busy day is cut on every walk.
class MenuWalkTest : public TradingDayTest {
protected:
    MenuWalkTest() {
        marketStandsStill = true;
        largeDay = true;
    }
};

const char* const kListFile = KX2_TEST_DATA_DIR "/MenuWalkList.md";

// The functions that end, lock or reload the desk are not walked: the rest of the walk
// would run on a desk that is no longer there.
const QHash<QString, QString>& leftOut() {
    static const QHash<QString, QString> functions{};
    return functions;
}

QString tableOf(const WalkList& list) {
    QString table = QStringLiteral("| function | menu | outcome |\n| --- | --- | --- |\n");
    for (auto it = list.begin(); it != list.end(); ++it)
        table += QStringLiteral("| %1 | %2 | %3 |\n").arg(it.key(), it->menu, it->outcome);
    return table;
}

// The faults a section "## left open: <walk>" lists, one "- " line each: seen by the walk and
// not mended yet.
QStringList readOpen(const QString& file, const QString& walk) {
    QFile text(file);
    if (!text.open(QIODevice::ReadOnly))
        return {};
    QStringList open;
    bool in = false;
    for (const QString& line : QString::fromUtf8(text.readAll()).split(u'\n')) {
        if (line.startsWith(QLatin1String("## ")))
            in = line.mid(3).trimmed() == QStringLiteral("left open: ") + walk;
        else if (in && line.startsWith(QLatin1String("- ")))
            open << line.mid(2).trimmed();
    }
    return open;
}

// Puts a section into the file, in place of the one of that heading it held.
void keepSection(const QString& file, const QString& heading, const QString& body) {
    // The walks of every mode and language may keep their sections side by side: one at a
    // time reads and writes the file.
    QLockFile lock(file + QStringLiteral(".lock"));
    lock.setStaleLockTime(60000);
    lock.lock();
    QFile in(file);
    QString text = in.open(QIODevice::ReadOnly) ? QString::fromUtf8(in.readAll()) : QString();
    in.close();
    const QString head = QStringLiteral("## ") + heading + u'\n';
    const QString section = body.isEmpty() ? QString() : head + u'\n' + body + u'\n';
    const qsizetype at = text.indexOf(head);
    if (at < 0) {
        if (!section.isEmpty())
            text += (text.endsWith(QLatin1String("\n\n")) ? QString() : QStringLiteral("\n")) +
                    section;
    } else {
        qsizetype end = text.indexOf(QLatin1String("\n## "), at + head.size());
        end = end < 0 ? text.size() : end + 1;
        text.replace(at, end - at, section);
    }
    QFile out(file);
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        out.write(text.trimmed().toUtf8() + '\n');
}

// The variants of the demo that offer what the plain start of a mode does not: the Qux desk
// (its own CLIENT APP section) and the desk supervisor's login. Each is tried on the running
// desk for the functions it leaves unoffered, and put back at once; a function a variant
// offers is listed as needing it, not as foreign to the mode.
struct Variant {
    QString name;
    std::function<std::function<void()>()> apply;  // returns what puts the desk back
    std::function<bool(const QString& code)> entitled;  // the variant's user holds the right
};

QList<Variant> demoVariants() {
    const auto qux = [] {
        TKeyStringList& preference = TUserConfigMgr::GetInstance().GetSections(
            QStringLiteral("Preference"));
        const QString before = preference.Text();
        const rt::TMemIniFile file(QStringLiteral(KX2_REPO_DIR "/demo/zub_qux.ini"));
        for (const QString& line : file.ReadSectionValues(QStringLiteral("CLIENT APP"))) {
            const qsizetype eq = line.indexOf(u'=');
            if (eq > 0)
                preference.SetValue(line.left(eq), line.mid(eq + 1));
        }
        return std::function<void()>([before] {
            TUserConfigMgr::GetInstance().GetSections(QStringLiteral("Preference")).SetText(before);
        });
    };
    const auto super = [] {
        TKx2ApplicationProfile& profile = TKx2ApplicationProfile::GetInstance();
        const bool before = profile.SupervisorMode;
        profile.SupervisorMode = true;
        return std::function<void()>(
            [before] { TKx2ApplicationProfile::GetInstance().SupervisorMode = before; });
    };
    // The Qux desk logs in as the demo user; the supervisor has rights of his own.
    const auto demoUser = [](const QString& code) {
        const TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
        return session && session->CheckEntitlement(code);
    };
    const QStringList superRights =
        rt::TMemIniFile(QStringLiteral(KX2_REPO_DIR "/demo/users.ini"))
            .ReadString(QStringLiteral("super"), QStringLiteral("entitlements"), QString())
            .split(u',', Qt::SkipEmptyParts);
    return {{QStringLiteral("`./run.sh qux`"), qux, demoUser},
            {QStringLiteral("the login \"super\" of `./run.sh`"), super,
             [superRights](const QString& code) { return superRights.contains(code); }}};
}

// The variant that offers each function the running desk leaves unoffered. The variants are
// of the dealing desk: an internet client's or an AE's walk has none.
QHash<QString, QString> variantsOffering(TKx2FunctionRegistry& registry) {
    QHash<QString, QString> offering;
    if (TKx2ApplicationProfile::GetInstance().Mode != 0)
        return offering;
    for (const Variant& variant : demoVariants()) {
        const std::function<void()> putBack = variant.apply();
        for (int i = 0; i < registry.GetFunctionCount(); ++i)
            if (TKx2FunctionBase* function = registry.GetFunctionByIndex(i);
                function && function->GetIsVisible() &&
                (function->GetRequireEntitlement().isEmpty() ||
                 variant.entitled(function->GetRequireEntitlement())) &&
                !offering.contains(function->GetFunctionName()))
                offering.insert(function->GetFunctionName(), variant.name);
        putBack();
    }
    // Only what the desk itself does not offer needs a variant.
    for (int i = 0; i < registry.GetFunctionCount(); ++i)
        if (TKx2FunctionBase* function = registry.GetFunctionByIndex(i);
            function && function->GetIsVisible())
            offering.remove(function->GetFunctionName());
    return offering;
}

using Language = kx2lang::LoginLanguage;

bool platformDialog(const QWidget* window) {
    return window->inherits("QFileDialog") || window->inherits("QFontDialog") ||
           window->inherits("QColorDialog") || window->inherits("QPrintDialog") ||
           window->inherits("QPageSetupDialog") || window->inherits("QPrintPreviewDialog");
}

// Walks every registered function of the mode, returns what it did with each, and adds every
// fault it saw to `faults`.
WalkList walk(TFormMain* form, const QString& account, const QString& module,
              const QHash<QString, QHash<QString, QString>>& english,
              const WalkList& listed, QStringList& faults) {
    WalkList walked;
    const bool trace = qEnvironmentVariableIsSet("KX2_MENU_WALK_TRACE");
    TKx2FunctionRegistry& registry = TKx2FunctionRegistry::GetInstance();
    TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    const QHash<QString, QString> variants = variantsOffering(registry);
    // KX2_MENU_WALK_SHOTS names a folder that keeps a picture of every view walked.
    const QString shots = qEnvironmentVariable("KX2_MENU_WALK_SHOTS");
    // The texts of the window: no raw id, no empty glyph box and, in the walk's language, no
    // caption the modules translate left in English, no word of Latin letters left on the
    // Chinese desk, no empty caption in English.
    const auto textFaults = [&](QWidget* view, const QList<DrawnText>& texts) {
        QStringList seen;
        for (const QString& id : rawIds(texts))
            seen << QStringLiteral("raw id ") + id;
        for (const QString& box : emptyGlyphs(texts))
            seen << QStringLiteral("empty glyph box ") + box;
        const QHash<QString, QString> held =
            english.isEmpty() ? QHash<QString, QString>() : translationsFor(view, english);
        for (const DrawnText& t : texts)
            if (t.caption() && held.contains(t.text.trimmed()))
                seen << QStringLiteral("English caption %1: \"%2\"").arg(t.where, t.text);
        seen << kx2lang::languageFaults(kx2lang::shownTexts(view), module);
        if (module.isEmpty())
            seen << kx2lang::emptyCaptions(view);
        return seen;
    };
    // What the tabs share (a title, the tool bar) is told once, not once a tab.
    const auto tell = [&](const QString& name, const QStringList& seen) {
        for (const QString& fault : seen)
            if (const QString line = name + QStringLiteral(": ") + fault; !faults.contains(line))
                faults << line;
    };
    const auto readOnce = [&](const QString& name, QWidget* view) {
        if (!shots.isEmpty())
            view->grab().save(QDir(shots).filePath(
                QString(name).replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")),
                                      QStringLiteral("_")) +
                QStringLiteral(".png")));
        const QList<DrawnText> texts = drawnTexts(view);
        QStringList seen = cutFigures(view) + cutCaptions(view) + blackRows(view) +
                           cutColumns(view) + titleFaults(view) + rawNames(view, texts) +
                           emptyRows(view) + tinyTexts(texts) + cutSpinButtons(view) +
                           offScreen(view) + brokenWords(view);
        // Every time of day is the exchange's, but for the world clocks of the other markets.
        if (name != QLatin1String("Clocks"))
            seen << futureTimes(texts);
        tell(name, seen + textFaults(view, texts));
    };
    // What a window a view's button or pop-up item opened says, read without running the
    // event loop: such a window may close itself on the next turn.
    const auto readTexts = [&](const QString& name, QWidget* window) {
        tell(name, textFaults(window, drawnTexts(window)));
    };
    // Every tab of the view is read, not only the one in front.
    const auto read = [&](const QString& name, QWidget* view, bool wait = true) {
        QPointer<QWidget> guard(view);
        eachTabShown(view, [&] { if (guard) readOnce(name, guard); }, wait);
    };
    // A dialog a view runs through the package's modal entry point, or its one-line prompt, is
    // shown, read as drawn and cancelled.
    QString current;
    // While a view's own buttons and pop-up items are tried, what they open is read at once.
    bool probing = false;
    const auto readDialog = [&](QDialog& dialog) {
        dialog.show();
        QCoreApplication::processEvents();
        dialog.grab();
        if (probing)
            readTexts(current, &dialog);
        else
            read(current, &dialog, false);
        dialog.hide();
        return int(QDialog::Rejected);
    };
    KX2SetModalHook(readDialog);
    KX2SetInputQueryHook([&](QDialog& dialog, QLineEdit&) { return readDialog(dialog); });
    for (const QString& fault : kx2lang::languageFaults(
             kx2lang::menuBarTexts(form->menuBar()) + kx2lang::shownTexts(form->statusBar()), module))
        faults << QStringLiteral("desk: ") + fault;
    // A window opened modally is given a moment to fill, read, then closed, as the user
    // would close it.
    QList<QString> modals;
    QPointer<QWidget> waiting;
    int ticks = 0;
    QTimer closer;
    bool closing = false;
    // The time the walk spends reading a modal window is not the item's time to open it.
    qint64 readMs = 0;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (closing)
            return;
        // A menu an item pops up in turn is read and closed as a dialog is.
        if (QWidget* popup = QApplication::activePopupWidget(); popup && probing) {
            closing = true;
            readTexts(current, popup);
            closing = false;
            popup->close();
            return;
        }
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        // The platform's font, colour and file choosers speak the platform's language, not
        // the program's texts.
        if (platformDialog(modal)) {
            // A file chooser speaks the desk's language through Qt's translations.
            if (modal->inherits("QFileDialog"))
                tell(current, kx2lang::languageFaults(kx2lang::fileDialogTexts(modal), module));
            closeModal(modal);
            return;
        }
        if (modal != waiting) {
            waiting = modal;
            ticks = 0;
        }
        if (++ticks < 4 && !holdsData(modal) && !probing)
            return;
        modals << modal->windowTitle();
        // Read as drawn: a window takes its language's texts when it is painted.
        QElapsedTimer reading;
        reading.start();
        modal->grab();
        closing = true;
        if (probing)
            readTexts(current, modal);
        else
            read(current, modal, false);
        closing = false;
        readMs += reading.elapsed();
        if (!waiting)
            return;
        closeModal(modal);
    });
    closer.start(100);
    // Tries each item of a view's pop-up menus and each of its push buttons, as the user
    // would, once per kind of view and item: every dialog, message, menu or window one opens
    // is read and closed (a question is answered Cancel, so nothing it asks is done). A check
    // item only turns a setting of the view, and opens nothing.
    QSet<QString> probed;
    const auto probe = [&](const QString& name, QWidget* view) {
        QPointer<QWidget> guard(view);
        QElapsedTimer probeClock;
        probeClock.start();
        QList<QPointer<QObject>> tried;
        const auto once = [&](QObject* item, const QString& text) {
            const QString kind = QString::fromLatin1(item->parent() ? item->parent()->metaObject()->className() : "") +
                                 u'/' + (item->objectName().isEmpty() ? text : item->objectName());
            if (!probed.contains(kind)) {
                probed.insert(kind);
                tried << item;
            }
        };
        for (QMenu* menu : view->findChildren<QMenu*>())
            for (QAction* action : menu->actions())
                if (!action->isSeparator() && !action->menu() && !action->isCheckable() &&
                    action->isEnabled() && action->isVisible())
                    once(action, menu->objectName() + u'/' + action->text());
        for (QPushButton* button : view->findChildren<QPushButton*>())
            if (button->isVisible() && button->isEnabled() && !button->isCheckable())
                once(button, button->text());
        // What an item opens modally is read on the closer's next turn: a short one here.
        probing = true;
        closer.setInterval(10);
        for (const QPointer<QObject>& item : tried) {
            if (!guard)
                break;
            if (!item)
                continue;
            const QString what = item->objectName().isEmpty()
                                     ? QString::fromLatin1(item->metaObject()->className())
                                     : item->objectName();
            current = name + QStringLiteral(" > ") + what;
            const QSet<QWidget*> before = windowsOf(form);
            if (auto* action = qobject_cast<QAction*>(item.data()))
                action->trigger();
            else if (auto* button = qobject_cast<QPushButton*>(item.data()))
                button->click();
            QCoreApplication::processEvents();
            // Closing one window may take another with it: each is held by a guarded pointer.
            QList<QPointer<QWidget>> opened;
            for (QWidget* w : windowsOf(form))
                if (!before.contains(w) && !(qobject_cast<TZUBDlgbox*>(w) && !w->isModal()))
                    opened << w;
            for (const QPointer<QWidget>& w : opened) {
                if (!w)
                    continue;
                w->grab();
                readTexts(current, w);
                w->close();
            }
        }
        probing = false;
        closer.setInterval(100);
        current = name;
        QCoreApplication::processEvents();
        if (trace)
            fprintf(stderr, "probed %s: %lld items in %lld ms\n", qPrintable(name),
                    qint64(tried.size()), probeClock.elapsed());
    };
    // Opens a function the way `open` does (its menu item, or its name as another view opens
    // it), gives what it opened time to show the day's data, reads it and closes it.
    const auto openAndRead = [&](TKx2FunctionBase* function, const QString& path,
                                 const std::function<void()>& open) {
        const QString name = function->GetFunctionName();
        TFrameKx2Base* frame = function->GetFunctionFrame();
        TGlobalSelection::GetInstance().setValue(10, account);
        const QSet<QWidget*> before = windowsOf(form);
        const QList<QPointer<TFormChild>> single = singleHostsOf(frame);
        modals.clear();
        current = name;
        QElapsedTimer clock;
        clock.start();
        readMs = 0;
        open();
        QCoreApplication::processEvents();
        const qint64 opening = clock.elapsed() - readMs;
        if (opening > 2000)
            faults << QStringLiteral("%1: hung %2 ms on opening").arg(name).arg(opening);
        // The view the item opened, or the one it brought forward where only one may be open.
        // A view may close itself while it is read: it is held by a guarded pointer. A notice
        // box the day's fills pop up meanwhile is the desk's, not the item's.
        QList<QPointer<QWidget>> opened;
        kx2test::waitUntil(
            [&] {
                opened.clear();
                for (QWidget* w : windowsOf(form))
                    if (!before.contains(w) && !(qobject_cast<TZUBDlgbox*>(w) && !w->isModal()))
                        opened << w;
                return !opened.isEmpty() || !modals.isEmpty() || broughtForward(single);
            },
            frame ? 2000 : 300);
        QList<QPointer<QWidget>> looked = opened;
        if (looked.isEmpty() && frame)
            for (TFormChild* host : registry.GetChildFormList(frame->GetFrameName()))
                looked << host;
        const auto gone = [&] {
            for (const QPointer<QWidget>& view : looked)
                if (view)
                    return false;
            return true;
        };
        Walked result{path, QString()};
        if (!modals.isEmpty()) {
            // Read and closed while the item ran.
            result.outcome = QStringLiteral("opened a dialog");
        } else if (looked.isEmpty()) {
            result.outcome = QStringLiteral("ran");
        } else {
            // A view known to show data is given the time a slow feed takes; one that shows
            // none is looked at once what it draws stood still a moment (its first answers
            // came and were drawn), or at the latest after a second.
            const bool data = !listed.contains(name) ||
                              listed.value(name).outcome == QLatin1String("shows data");
            DrawnStill still;
            const auto holds = [&] {
                for (const QPointer<QWidget>& view : looked)
                    if (view && holdsData(view))
                        return true;
                return false;
            };
            kx2test::waitUntil([&] { return holds() || gone() || (!data && still(looked)); },
                               data ? 20000 : 1000);
            const bool held = holds();
            result.outcome = gone()   ? QStringLiteral("closed itself")
                             : held ? QStringLiteral("shows data")
                                    : QStringLiteral("shows no data");
            for (const QPointer<QWidget>& view : looked) {
                if (!view)
                    continue;
                // Read as the trader sees it after the next frame: a grid widens a column its
                // figures outgrew once a paint has found them.
                view->grab();
                QCoreApplication::processEvents();
                if (view)
                    read(name, view);
            }
            if (!module.isEmpty())
                for (const QPointer<QWidget>& view : looked)
                    if (view)
                        probe(name, view);
        }
        walked.insert(name, result);
        for (const QPointer<QWidget>& view : opened)
            if (view)
                view->close();
        QCoreApplication::processEvents();
        if (trace)
            fprintf(stderr, "walked %s: %s in %lld ms (opening %lld ms)\n", qPrintable(name),
                    qPrintable(result.outcome), clock.elapsed(), opening);
    };
    // The views other views open, that no menu item does, are opened by name as those views
    // open them, with what they pass.
    QList<TKx2FunctionBase*> byName;
    for (int i = 0; i < registry.GetFunctionCount(); ++i) {
        TKx2FunctionBase* function = registry.GetFunctionByIndex(i);
        if (!function)
            continue;
        const QString name = function->GetFunctionName();
        TFrameKx2Base* frame = function->GetFunctionFrame();
        QString path;
        bool shown = false;
        QAction* item = itemOf(form, i, &path, &shown);
        const auto skip = [&](const QString& why) {
            walked.insert(name, Walked{item ? path : QStringLiteral("-"),
                                       QStringLiteral("skipped: ") + why});
        };
        const QString code = function->GetRequireEntitlement();
        if (!function->GetIsVisible()) {
            skip(variants.contains(name) ? QStringLiteral("needs a variant: ") + variants.value(name)
                 : !code.isEmpty() && session && !session->CheckEntitlement(code)
                     ? QStringLiteral("not entitled (%1)").arg(code)
                     : QStringLiteral("not offered in this mode"));
            continue;
        }
        if ((frame && !frame->GetIsMenuOffered()) || !item) {
            byName << function;
            continue;
        }
        if (!shown || !item->isEnabled()) {
            skip(QStringLiteral("its menu item is hidden in this mode"));
            continue;
        }
        if (leftOut().contains(name)) {
            skip(leftOut().value(name));
            continue;
        }
        openAndRead(function, path, [item] { item->trigger(); });
    }
    for (TKx2FunctionBase* function : byName) {
        const QString name = function->GetFunctionName();
        openAndRead(function, QStringLiteral("opened by name"), [&] {
            registry.ExecuteFunction(form, name, openedWith(name, account));
        });
    }
    KX2SetModalHook([](QDialog&) { return int(QDialog::Rejected); });
    KX2SetInputQueryHook([](QDialog&, QLineEdit&) { return int(QDialog::Rejected); });
    return walked;
}

// Runs the walk of the mode in one language and compares it with the kept list.
void walkMode(MenuWalkTest& test, const Language& language) {
    const QString account = test.mode() == "i" ? QStringLiteral("DEMO") : QStringLiteral("A1");
    const QString mode = test.modeName();
    QHash<QString, QHash<QString, QString>> english;
    if (*language.module) {
        english = sectionTranslations(QLatin1String(language.module));
        ASSERT_FALSE(english.isEmpty());
    }
    const WalkList listed = readList(QLatin1String(kListFile)).value(mode);
    // Every message the walk makes appear is read as its box would show it.
    QStringList messages;
    kx2test::DialogAnswerer dialogs([&](const rt::DialogRequest& request) {
        messages << kx2lang::languageFaults(kx2lang::dialogTexts(request),
                                            QLatin1String(language.module));
        return int(rt::mrCancel);
    });
    KX2SetInputQueryHook([](QDialog&, QLineEdit&) { return int(QDialog::Rejected); });
    KX2SetModalHook([](QDialog&) { return int(QDialog::Rejected); });
    test.beforeLogin = language.choose;
    // The books ask for a caption as they open; cancelled, they would not open at all.
    TKx2FunctionRegistry::GetInstance().SuppressCaptionPrompt = true;
    QStringList faults;
    WalkList walked;
    // What the servers send and the user's profile holds is no text of the program.
    kx2lang::ServerWords serverWords;
    // A label or header the program asked its texts for is the program's, though a server
    // sends the same word: left in English, it is a text the language tables lack.
    kx2lang::ProgramTexts programTexts;
    test.runDay([&](TFormMain* form) {
        if (TUserProfile* profile = TUserProfile::GetInstance())
            kx2lang::addSourceTexts(profile->GetExchageTradeList());
        walked = walk(form, account, QLatin1String(language.module), english, listed, faults);
    });
    for (const QString& fault : messages)
        faults << QStringLiteral("message: ") + fault;
    test.beforeLogin = nullptr;
    TKx2FunctionRegistry::GetInstance().SuppressCaptionPrompt = false;
    KX2SetModalHook(nullptr);
    KX2SetInputQueryHook(nullptr);
    ASSERT_FALSE(walked.isEmpty());

    // The list as walked lies in the build folder; asked to, the walk keeps it.
    QFile found(QDir(QCoreApplication::applicationDirPath())
                    .filePath(QStringLiteral("MenuWalkList-%1%2.md")
                                  .arg(mode, *language.module ? QStringLiteral("-") +
                                                                    QLatin1String(language.module)
                                                              : QString())));
    if (found.open(QIODevice::WriteOnly | QIODevice::Truncate))
        found.write(tableOf(walked).toUtf8());
    found.close();
    faults.removeDuplicates();
    faults.sort();
    const QString walkName =
        mode + (*language.module ? QStringLiteral(" ") + QLatin1String(language.module) : QString());
    const bool keep = qgetenv("KX2_KEEP_MENU_WALK") == "1";
    if (keep) {
        if (!*language.module)
            keepSection(QLatin1String(kListFile), mode, tableOf(walked));
        keepSection(QLatin1String(kListFile), QStringLiteral("left open: ") + walkName,
                    faults.isEmpty() ? QString() : QStringLiteral("- ") + faults.join(QStringLiteral("\n- ")) + u'\n');
        return;
    }
    QStringList differs;
    for (auto it = walked.begin(); it != walked.end(); ++it) {
        if (!listed.contains(it.key()))
            differs << QStringLiteral("%1 (%2) is missing from MenuWalkList.md, walked as "
                                      "\"%3\": add its line to the %4 table")
                           .arg(it.key(), it->menu, it->outcome, mode);
        // A menu reads in the session's language: its path is compared in English. A view
        // listed as showing no data may have found its data in time on this run: the list
        // holds what the view must at least show.
        else if ((listed.value(it.key()).outcome != it->outcome &&
                  !(listed.value(it.key()).outcome == QLatin1String("shows no data") &&
                    it->outcome == QLatin1String("shows data"))) ||
                 (!*language.module && listed.value(it.key()).menu != it->menu))
            differs << QStringLiteral("%1: listed \"%2\" at %3, walked \"%4\" at %5")
                           .arg(it.key(), listed.value(it.key()).outcome,
                                listed.value(it.key()).menu, it->outcome, it->menu);
    }
    for (auto it = listed.begin(); it != listed.end(); ++it)
        if (!walked.contains(it.key()))
            differs << it.key() + QStringLiteral(" is listed but not registered");
    EXPECT_TRUE(differs.isEmpty()) << "the walk of " << mode.toStdString() << " differs from "
                                   << kListFile << " (walked: " << found.fileName().toStdString()
                                   << "):\n" << differs.join(u'\n').toStdString();
    // Every fault seen is one the list leaves open; one it lists and the walk no longer sees
    // was mended, and leaves the list.
    const QStringList open = readOpen(QLatin1String(kListFile), walkName);
    QStringList seen, mended;
    for (const QString& fault : faults)
        if (!open.contains(fault))
            seen << fault;
    for (const QString& fault : open)
        if (!faults.contains(fault))
            mended << fault;
    EXPECT_TRUE(seen.isEmpty()) << "the walk of " << walkName.toStdString() << " saw:\n"
                                << seen.join(u'\n').toStdString();
    // A fault that shows only on some runs (a row that comes in after the view is read) is
    // not seen on every walk: one not seen is told, for its line to be taken off once it stays
    // away, but fails nothing.
    if (!mended.isEmpty())
        std::cout << "not seen by the walk of " << walkName.toStdString()
                  << ", listed as left open:\n" << mended.join(u'\n').toStdString() << std::endl;
}

TEST_P(MenuWalkTest, EveryOfferedFunctionOpensFromItsMenuAndDrawsWhole) {
    prepareDay();
    walkMode(*this, kx2lang::englishLogin());
}

// The same walk in Chinese, each mode in Traditional and in Simplified.
TEST_P(MenuWalkTest, EveryOfferedFunctionLeavesNoEnglishInTraditionalChinese) {
    prepareDay();
    walkMode(*this, kx2lang::traditionalLogin());
}

TEST_P(MenuWalkTest, EveryOfferedFunctionLeavesNoEnglishInSimplifiedChinese) {
    prepareDay();
    walkMode(*this, kx2lang::simplifiedLogin());
}

// A live switch from English to Traditional Chinese on the running desk: the menus, the status
// bar and the views the desk keeps open read in the new language, and every view holds the
// rows it held before.
TEST_P(MenuWalkTest, ALiveSwitchKeepsEveryViewsRowsAndLeavesNoEnglish) {
    prepareDay();
    const QString account = mode() == "i" ? QStringLiteral("DEMO") : QStringLiteral("A1");
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrCancel); });
    KX2SetInputQueryHook([](QDialog&, QLineEdit&) { return int(QDialog::Rejected); });
    KX2SetModalHook([](QDialog&) { return int(QDialog::Rejected); });
    TKx2FunctionRegistry::GetInstance().SuppressCaptionPrompt = true;
    kx2lang::ServerWords serverWords;
    kx2lang::ProgramTexts programTexts;
    QStringList faults;
    runDay([&](TFormMain* form) {
        if (TUserProfile* profile = TUserProfile::GetInstance())
            kx2lang::addSourceTexts(profile->GetExchageTradeList());
        TKx2FunctionRegistry& registry = TKx2FunctionRegistry::GetInstance();
        // The views that list the day's records; the rest are read for their texts.
        const QStringList records{"Alert Order", "CompanyTrade", "EventView", "ManualTrade"};
        for (const QString& name :
             records + QStringList{"Exchange Status", "KX2PLMonitorView", "PositionCallView",
                                   "Account Info", "Pack Account Info", "Account List"})
            if (TKx2FunctionBase* f = registry.GetFunctionByName(name); f && f->GetIsVisible())
                registry.ExecuteFunction(form, name, openedWith(name, account));
        const auto rowsByView = [form, records] {
            QMap<QString, int> rows;
            // A window the switch closed may live on hidden until it is freed.
            for (TFormChild* host : form->HostWindows())
                if (host->Frame() && host->isVisible() &&
                    records.contains(host->Frame()->GetFrameName()))
                    rows[host->Frame()->GetFrameName()] = std::max(
                        rows.value(host->Frame()->GetFrameName()), kx2lang::rowsHeld(host));
            return rows;
        };
        // The views hold what the day gave them before the switch.
        QMap<QString, int> before;
        kx2test::waitUntil(
            [&] {
                before = rowsByView();
                for (int rows : before)
                    if (rows == 0)
                        return false;
                return !before.isEmpty();
            },
            8000);
        const QString menuBefore = form->menuBar()->actions().value(0)->text();
        kx2lang::switchLanguageLive(QStringLiteral("ZHH"));
        QMap<QString, int> after;
        kx2test::waitUntil(
            [&] {
                after = rowsByView();
                for (auto it = before.begin(); it != before.end(); ++it)
                    if (after.value(it.key()) < it.value())
                        return false;
                return form->menuBar()->actions().value(0)->text() != menuBefore;
            },
            8000);
        for (auto it = before.begin(); it != before.end(); ++it)
            if (after.value(it.key()) < it.value())
                faults << QStringLiteral("%1: %2 rows before the switch, %3 after")
                              .arg(it.key())
                              .arg(it.value())
                              .arg(after.value(it.key()));
        // What the views do once the desk has switched (a list written again) runs on a later
        // turn of the loop: the texts are read until they hold no English, for a while.
        const auto englishLeft = [form] {
            QList<kx2lang::ShownText> texts =
                kx2lang::menuBarTexts(form->menuBar()) + kx2lang::shownTexts(form->statusBar());
            for (TFormChild* host : form->HostWindows())
                if (host->isVisible()) {
                    host->grab();
                    texts += kx2lang::shownTexts(host);
                }
            // The order book's views are named by the user (the first ones after their kind,
            // in the language of the day they were made); the layout keeps the names as given.
            static const QRegularExpression userNamed(
                QStringLiteral("TColorCombobox: \"Default (Grid|Tree) [0-9]+\""));
            QStringList left;
            for (const QString& fault : kx2lang::languageFaults(texts, QStringLiteral("ZHH")))
                if (!fault.contains(userNamed))
                    left << fault;
            return left;
        };
        QStringList left;
        kx2test::waitUntil([&] { return (left = englishLeft()).isEmpty(); }, 4000);
        faults << left;
        // Desktop > Save Desktop opens Qt's file chooser: it speaks the new language too.
        QAction* save = nullptr;
        if (QMenu* desktop = form->menuBar()->findChild<QMenu*>(QStringLiteral("MenuDesktop")))
            for (QAction* a : desktop->actions())
                if (a->text() == TResourceMan::GetInstance().GetResourceString("Save Desktop", 2))
                    save = a;
        if (!save) {
            faults << QStringLiteral("Desktop > Save Desktop not found");
        } else {
            QTimer reader;
            int polls = 0;
            QObject::connect(&reader, &QTimer::timeout, [&] {
                QWidget* modal = QApplication::activeModalWidget();
                if (modal && modal->inherits("QFileDialog")) {
                    for (const QString& fault : kx2lang::languageFaults(
                             kx2lang::fileDialogTexts(modal), QStringLiteral("ZHH")))
                        faults << QStringLiteral("Save Desktop: ") + fault;
                    closeModal(modal);
                } else if (++polls > 100 && modal) {
                    closeModal(modal);
                }
            });
            reader.start(20);
            save->trigger();
        }
        faults.removeDuplicates();
    });
    TKx2FunctionRegistry::GetInstance().SuppressCaptionPrompt = false;
    KX2SetModalHook(nullptr);
    KX2SetInputQueryHook(nullptr);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Walk, MenuWalkTest, ::testing::Values("", "i", "ae"),
                         [](const auto& info) { return kx2lang::modeTestName(info.param); });

}  // namespace
