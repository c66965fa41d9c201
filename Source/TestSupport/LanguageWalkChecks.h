#pragma once

// The words a person reads in the program's own texts, as the walk of the menus finds them:
// in Traditional or Simplified Chinese no word of Latin letters may be left but the terms a
// Chinese desk writes in English (LanguageWalkAllowed.txt beside the tests, each with its
// reason); in English no caption may read as a raw id, stand empty, or show "&&" as two
// characters. What comes from the servers and the instruments (symbols, accounts, numbers,
// names, dates) is not the program's text and is dropped first.

#include "Kx2EventMgr.h"
#include "LineServer.h"
#include "LoginDialog.h"
#include "TradingDay.h"
#include "UserConfigMgr.h"
#include "rtDialogs.h"
#include "rtLanguageModule.h"
#include "rtStringGrid.h"
#include "rtTreeGrid.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QDockWidget>
#include <QFile>
#include <QGroupBox>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSet>
#include <QStatusBar>
#include <QTabBar>
#include <QTest>
#include <QTextDocumentFragment>
#include <QWidget>

namespace kx2lang {

// One text as a window shows it, raw: `mnemonic` where the widget reads "&" as the key's mark
// (menus, buttons, tabs, group titles), so that "&&" is one ampersand there and two elsewhere.
struct ShownText {
    QString text;
    QString where;
    bool mnemonic = false;
    bool value = false;  // a cell or an item a list holds, rather than a caption
};

inline QString shownWithoutMarks(const ShownText& t) {
    if (!t.mnemonic)
        return t.text;
    QString out;
    for (int i = 0; i < t.text.size(); ++i) {
        if (t.text[i] == u'&' && i + 1 < t.text.size())
            ++i;
        else if (t.text[i] == u'&')
            continue;
        out += t.text[i];
    }
    return out;
}

inline void addMenuTexts(const QMenu* menu, const QString& where, QList<ShownText>& out) {
    for (QAction* a : menu->actions()) {
        if (!a->isVisible() || a->isSeparator())
            continue;
        out << ShownText{a->text(), where, true, false};
        if (!a->toolTip().isEmpty() && a->toolTip() != shownWithoutMarks({a->text(), {}, true}))
            out << ShownText{a->toolTip(), where + QStringLiteral(" tool tip"), false, false};
        if (a->menu())
            addMenuTexts(a->menu(), where + QStringLiteral(" > ") + a->text(), out);
    }
}

// Every text of the main window's menus, as far as its items are offered.
inline QList<ShownText> menuBarTexts(const QMenuBar* bar) {
    QList<ShownText> out;
    for (QAction* top : bar->actions()) {
        if (!top->isVisible())
            continue;
        out << ShownText{top->text(), QStringLiteral("menu"), true, false};
        // The Window menu lists the open windows by their titles, read where they are open.
        if (top->menu() && top->menu()->objectName() != QLatin1String("MenuWindow"))
            addMenuTexts(top->menu(), QStringLiteral("menu ") + top->text(), out);
    }
    return out;
}

// Every text a window shows: its title, the captions, tool tips, headers and status lines of
// its widgets, the items of its menus and lists, and the cells of its grids. Input boxes and
// text panes hold what the user typed or the servers sent.
inline QList<ShownText> shownTexts(QWidget* root) {
    QList<ShownText> out;
    // A docked window's title is its tab's text, where an ampersand is doubled to show as one;
    // a floating one's title is shown as it stands.
    const auto* dock = qobject_cast<QDockWidget*>(root);
    out << ShownText{root->windowTitle(), QStringLiteral("title"), dock && !dock->isFloating(),
                     false};
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* w : widgets) {
        const QString name = w->objectName().isEmpty()
                                 ? QString::fromLatin1(w->metaObject()->className())
                                 : w->objectName();
        // A view's pop-up menu is hidden until asked for; its items are the view's texts.
        if (auto* menu = qobject_cast<QMenu*>(w)) {
            // Read as it pops up: a menu takes its language's texts when it is shown.
            if (const rt::TLanguageModule* module = rt::resourceModule())
                rt::TranslateBuiltCaptions(menu, *module);
            addMenuTexts(menu, name, out);
            continue;
        }
        if (!w->isVisible())
            continue;
        if (!w->toolTip().isEmpty())
            out << ShownText{QTextDocumentFragment::fromHtml(w->toolTip()).toPlainText(),
                             name + QStringLiteral(" tool tip"), false, false};
        if (auto* label = qobject_cast<QLabel*>(w)) {
            const bool rich = label->textFormat() == Qt::RichText ||
                              (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
            out << ShownText{rich ? QTextDocumentFragment::fromHtml(label->text()).toPlainText()
                                  : label->text(),
                             name, label->buddy() != nullptr, false};
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            out << ShownText{button->text(), name, true, false};
        } else if (auto* box = qobject_cast<QGroupBox*>(w)) {
            out << ShownText{box->title(), name, true, false};
        } else if (auto* tabs = qobject_cast<QTabBar*>(w)) {
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->isTabVisible(i))
                    out << ShownText{tabs->tabText(i), name + QStringLiteral(" tab"), true, false};
        } else if (auto* bar = qobject_cast<QStatusBar*>(w)) {
            out << ShownText{bar->currentMessage(), name, false, false};
        } else if (auto* line = qobject_cast<QLineEdit*>(w)) {
            out << ShownText{line->placeholderText(), name, false, false};
        } else if (auto* choice = qobject_cast<QComboBox*>(w)) {
            if (!choice->isEditable())
                for (int i = 0; i < choice->count() && i < 50; ++i)
                    out << ShownText{choice->itemText(i), name, false, true};
        } else if (auto* grid = qobject_cast<rt::TStringGrid*>(w)) {
            for (int r = 0; r < grid->RowCount() && r < 200; ++r)
                for (int c = 0; c < grid->ColCount(); ++c)
                    if (grid->ColWidths(c) > 0)
                        out << ShownText{kx2day::drawnText(grid->Cells(c, r)), name, false,
                                         r >= grid->FixedRows() && c >= grid->FixedCols()};
        } else if (auto* tree = qobject_cast<rt::TTreeGrid*>(w)) {
            for (int c = 0; c < tree->ColCount(); ++c) {
                if (!tree->Column(c).Visible || tree->GetColWidths(c) <= 0)
                    continue;
                out << ShownText{tree->Column(c).Caption, name, false, false};
                for (int r = tree->FixedRows(); r < tree->RowCount() && r < 200; ++r)
                    if (rt::TTreeGridNode* node = tree->GetNodeAtRow(r)) {
                        const QString cell = kx2day::drawnText(tree->CellText(node, c));
                        // A column that paints its cells draws a check box for "True" and
                        // "False" and a blank for the "_FLY..." marks: no text is read there.
                        if (tree->Column(c).Handler &&
                            (cell == QLatin1String("True") || cell == QLatin1String("False") ||
                             cell.startsWith(QLatin1String("_FLY"))))
                            continue;
                        out << ShownText{cell, name, false, true};
                    }
            }
        } else if (auto* items = qobject_cast<QAbstractItemView*>(w)) {
            const QAbstractItemModel* model = items->model();
            if (!model || qobject_cast<QComboBox*>(w->parentWidget()))
                continue;
            for (int c = 0; c < model->columnCount(); ++c)
                out << ShownText{model->headerData(c, Qt::Horizontal).toString(), name, false,
                                 false};
            for (int r = 0; r < model->rowCount() && r < 200; ++r)
                for (int c = 0; c < model->columnCount(); ++c)
                    out << ShownText{model->index(r, c).data().toString(), name, false, true};
        }
    }
    return out;
}

// A message box as the user would see it, built the way the program shows it and given the
// turn a shown window gets to take its language's texts; a confirmation form the program
// draws itself gives its title and text.
inline QList<ShownText> dialogTexts(const rt::DialogRequest& request) {
    if (request.form)
        return {ShownText{rt::dialogCaption(request), QStringLiteral("message title"), false, false},
                ShownText{request.text, QStringLiteral("message"), false, false}};
    const std::unique_ptr<QMessageBox> box = rt::CreateMessageDialog(request);
    box->ensurePolished();
    QList<ShownText> out{ShownText{box->windowTitle(), QStringLiteral("message title"), false, false},
                         ShownText{box->text(), QStringLiteral("message"), false, false}};
    for (QAbstractButton* button : box->buttons())
        out << ShownText{button->text(), QStringLiteral("message button"), true, false};
    return out;
}

// The words the program was given from outside while a walk ran: what the demo's servers sent
// it and what its user's profile holds (the markets the user's rights name). They are no text
// of the program, wherever a window shows them.
inline QSet<QString>& sourceWords() {
    static QSet<QString> words;
    return words;
}

inline void addSourceTexts(const QStringList& texts) {
    static const QRegularExpression letters(QStringLiteral("[A-Za-z]{2,}"));
    for (const QString& text : texts)
        for (auto it = letters.globalMatch(text); it.hasNext();)
            sourceWords().insert(it.next().captured(0));
}

// While it lives, every word the demo's servers send is taken as the servers' (the walks of the
// menus and of the order messages run inside one).
class ServerWords {
public:
    ServerWords() {
        sourceWords().clear();
        testpeer::LineServer::setSentObserver([](const QByteArray& bytes) {
            static const QRegularExpression letters(QStringLiteral("[A-Za-z]{2,}"));
            const QString text = QString::fromLatin1(bytes);
            for (auto it = letters.globalMatch(text); it.hasNext();)
                sourceWords().insert(it.next().captured(0));
        });
    }
    ~ServerWords() {
        testpeer::LineServer::setSentObserver(nullptr);
        sourceWords().clear();
    }
    ServerWords(const ServerWords&) = delete;
    ServerWords& operator=(const ServerWords&) = delete;
};

// The English texts the program asked its texts for while a walk ran: a caption that reads as
// one of them is the program's own, wherever it stands.
inline QSet<QString>& programTexts() {
    static QSet<QString> texts;
    return texts;
}

// While it lives, every text the program looks up in its texts is taken as the program's.
class ProgramTexts {
public:
    ProgramTexts() {
        programTexts().clear();
        m_previous = rt::setTextLookupObserver(
            [](const QString& english) { programTexts().insert(english.trimmed()); });
    }
    ~ProgramTexts() {
        rt::setTextLookupObserver(std::move(m_previous));
        programTexts().clear();
    }
    ProgramTexts(const ProgramTexts&) = delete;
    ProgramTexts& operator=(const ProgramTexts&) = delete;

private:
    rt::TextLookupObserver m_previous;
};

// The words of a text a check reads: a stretch between blanks that holds a digit is a
// figure, a symbol, an account, a time or a date, and no word.
inline QStringList latinWords(const QString& text) {
    static const QRegularExpression blanks(QStringLiteral("[\\s\\x{3000}]+"));
    static const QRegularExpression digit(QStringLiteral("[0-9]"));
    static const QRegularExpression letters(QStringLiteral("[A-Za-z]{2,}"));
    QStringList words;
    for (const QString& stretch : text.split(blanks, Qt::SkipEmptyParts)) {
        if (stretch.contains(digit))
            continue;
        for (auto it = letters.globalMatch(stretch); it.hasNext();)
            words << it.next().captured(0);
    }
    return words;
}

// The words of the demo's server data (instruments, accounts, users, brokers, the servers'
// messages): a name the market data or the account server gives is no text of the program.
inline const QSet<QString>& dataWords() {
    static const QSet<QString> words = [] {
        QSet<QString> found;
        QDirIterator files(QStringLiteral(KX2_REPO_DIR "/demo"),
                           {QStringLiteral("*.txt"), QStringLiteral("*.csv")},
                           QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            if (!file.open(QIODevice::ReadOnly))
                continue;
            for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
                const QString trimmed = line.trimmed();
                if (trimmed.startsWith(u'#') || trimmed.startsWith(u';'))
                    continue;
                // A data line's fields are split by "|", "=" or ","; each may be a name.
                static const QRegularExpression letters(QStringLiteral("[A-Za-z]{2,}"));
                for (auto it = letters.globalMatch(trimmed); it.hasNext();)
                    found.insert(it.next().captured(0));
            }
        }
        return found;
    }();
    return words;
}

// The terms a Chinese desk writes in English, one a line "TERM  reason" in the file beside
// the tests.
inline const QSet<QString>& allowedTerms() {
    static const QSet<QString> terms = [] {
        QSet<QString> found;
        QFile file(QStringLiteral(KX2_REPO_DIR "/Source/tests/LanguageWalkAllowed.txt"));
        if (file.open(QIODevice::ReadOnly))
            for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
                const QString term = line.section(QRegularExpression(QStringLiteral("\\s+")), 0, 0);
                if (!term.isEmpty() && !term.startsWith(u'#'))
                    found.insert(term);
            }
        return found;
    }();
    return terms;
}

// The texts of a Chinese desk that hold a word of Latin letters neither the servers gave nor
// the allowed terms hold, as "where: "text"".
inline QStringList englishLeft(const QList<ShownText>& texts) {
    // A line stamped with its time is a server's: a news headline, an exchange's event.
    static const QRegularExpression stamped(QStringLiteral("^\\[?[0-9]{1,2}:[0-9]{2}(:[0-9]{2})?\\]? "));
    QStringList found;
    for (const ShownText& t : texts) {
        const QString shown = shownWithoutMarks(t).trimmed();
        if (stamped.match(shown).hasMatch())
            continue;
        // A button's, a tab's or a menu item's caption is the program's own: no word of the
        // servers' stands there; so is a label or header the program's texts were asked for,
        // though a server sends the same word. A window's or a message box's title may name
        // what it shows (the user, the desk).
        const bool own = (t.mnemonic || (!t.value && programTexts().contains(shown))) &&
                         t.where != QLatin1String("title") && t.where != QLatin1String("message title");
        QStringList left;
        for (const QString& word : latinWords(shown))
            if ((own || (!dataWords().contains(word) && !sourceWords().contains(word))) &&
                !allowedTerms().contains(word))
                left << word;
        if (!left.isEmpty())
            // One line a fault: the walk's list of faults left open keeps one a line.
            found << QStringLiteral("English %1: \"%2\"").arg(t.where, shown.simplified().left(120));
    }
    return found;
}

// The faults of an English desk's captions: a raw id (a name in camel case, no blank) and "&&"
// where the widget shows both characters. Captions joined by "_" ("ORDER_NO") are the
// resource texts the books and cash views are titled with, and stand as they are.
inline QStringList englishCaptionFaults(const QList<ShownText>& texts) {
    static const QRegularExpression camel(QStringLiteral("^[A-Za-z]*[a-z][A-Z][a-z][A-Za-z0-9]*$"));
    QStringList found;
    for (const ShownText& t : texts) {
        const QString shown = shownWithoutMarks(t).trimmed();
        if (t.value)
            continue;
        if (camel.match(shown).hasMatch() &&
            !dataWords().contains(shown) && !allowedTerms().contains(shown))
            found << QStringLiteral("raw id %1: \"%2\"").arg(t.where, shown.simplified());
        if (!t.mnemonic && t.text.contains(QLatin1String("&&")))
            found << QStringLiteral("\"&&\" shown %1: \"%2\"").arg(t.where, t.text.simplified());
    }
    return found;
}

// Buttons, tabs and menu items that show nothing: no text and no picture. A button too narrow
// for a word is an arrow or a colour swatch its code paints.
inline QStringList emptyCaptions(QWidget* root) {
    QStringList found;
    for (QPushButton* button : root->findChildren<QPushButton*>())
        if (button->isVisible() && button->text().trimmed().isEmpty() && button->icon().isNull() &&
            button->width() > 24)
            found << QStringLiteral("empty caption %1").arg(button->objectName());
    for (QTabBar* tabs : root->findChildren<QTabBar*>())
        if (tabs->isVisible())
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->isTabVisible(i) && tabs->tabText(i).trimmed().isEmpty() &&
                    tabs->tabIcon(i).isNull())
                    found << QStringLiteral("empty tab %1 of %2").arg(i).arg(tabs->objectName());
    for (QMenu* menu : root->findChildren<QMenu*>())
        for (QAction* a : menu->actions())
            if (a->isVisible() && !a->isSeparator() && a->text().trimmed().isEmpty() &&
                a->icon().isNull())
                found << QStringLiteral("empty menu item of %1").arg(menu->objectName());
    return found;
}

// The language a user logs in with, as the walks run them: the module's abbreviation ("" for
// English) and the choice the user makes in the login dialog.
struct LoginLanguage {
    const char* module;
    std::function<void(TLoginSession*)> choose;
};
inline LoginLanguage englishLogin() {
    return {"", nullptr};
}
inline LoginLanguage traditionalLogin() {
    return {"ZHH", [](TLoginSession* d) { QTest::mouseClick(d->rbCht, Qt::LeftButton); }};
}
inline LoginLanguage simplifiedLogin() {
    return {"CHS", [](TLoginSession* d) { QTest::mouseClick(d->rbChs, Qt::LeftButton); }};
}

// The name a walk's instance of a mode goes by ("" the desk, "i", "ae").
inline std::string modeTestName(const std::string& mode) {
    return mode.empty() ? std::string("Desk") : mode == "i" ? "iMode" : "AEMode";
}

// Switches the running desk's language as the user's preferences do: the language is kept,
// then the desk is told ("ZHH" 2, "CHS" 3, "" English 1).
inline void switchLanguageLive(const QString& language) {
    const int index = language == QLatin1String("ZHH")   ? 2
                      : language == QLatin1String("CHS") ? 3
                                                         : 1;
    TUserConfigMgr::GetInstance().StoreIniValue(QStringLiteral("Preference"),
                                                QStringLiteral("Language"), index);
    TKx2EventMgr::GetInstance()->DispatchlangUpdate();
}

// The rows a window's grids and lists hold, summed: a live switch keeps every one.
inline int rowsHeld(QWidget* root) {
    int rows = 0;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(root))
            continue;
        if (auto* grid = qobject_cast<rt::TStringGrid*>(w)) {
            for (int r = grid->FixedRows(); r < grid->RowCount(); ++r)
                for (int c = grid->FixedCols(); c < grid->ColCount(); ++c)
                    if (!grid->Cells(c, r).trimmed().isEmpty()) {
                        ++rows;
                        break;
                    }
        } else if (auto* tree = qobject_cast<rt::TTreeGrid*>(w)) {
            rows += std::max(0, tree->RowCount() - tree->FixedRows());
        } else if (auto* items = qobject_cast<QAbstractItemView*>(w)) {
            if (items->model() && !qobject_cast<QComboBox*>(w->parentWidget()))
                rows += items->model()->rowCount();
        }
    }
    return rows;
}

// The texts of a file chooser the program opens, Qt's own: its title, captions and buttons. The
// files and folders it lists are the user's.
inline QList<ShownText> fileDialogTexts(QWidget* dialog) {
    QList<ShownText> out{ShownText{dialog->windowTitle(), QStringLiteral("title"), false, false}};
    for (QWidget* w : dialog->findChildren<QWidget*>()) {
        if (!w->isVisible())
            continue;
        if (auto* label = qobject_cast<QLabel*>(w))
            out << ShownText{label->text(), QStringLiteral("file dialog"),
                             label->buddy() != nullptr, false};
        else if (auto* button = qobject_cast<QPushButton*>(w))
            out << ShownText{button->text(), QStringLiteral("file dialog button"), true, false};
    }
    return out;
}

// The check of the walk in the language it runs in: "" English, "ZHH" or "CHS".
// A window's title as its user reads it in any language: no "&&" where it shows as two, no run
// of blanks (a gap where the view joins its name and the account it shows).
inline QStringList titleTextFaults(const QList<ShownText>& texts) {
    QStringList found;
    for (const ShownText& t : texts) {
        if (t.where != QLatin1String("title") && t.where != QLatin1String("message title"))
            continue;
        const QString shown = shownWithoutMarks(t);
        if (!t.mnemonic && t.text.contains(QLatin1String("&&")))
            found << QStringLiteral("\"&&\" shown %1: \"%2\"").arg(t.where, t.text);
        if (shown.trimmed().contains(QRegularExpression(QStringLiteral("\\s{2,}"))))
            found << QStringLiteral("run of blanks %1: \"%2\"").arg(t.where, shown);
    }
    return found;
}

inline QStringList languageFaults(const QList<ShownText>& texts, const QString& language) {
    QStringList found = language.isEmpty() ? englishCaptionFaults(texts) : englishLeft(texts);
    for (const QString& fault : titleTextFaults(texts))
        if (!found.contains(fault))
            found << fault;
    return found;
}

}  // namespace kx2lang
