// What a trader does with the desk's windows, in each mode on the demo day: the default
// layout loaded twice, every view the function registry holds opened at once and kept as a
// desktop, the screen locked and unlocked with everything open, the default layout once more,
// the desktop saved, closed and loaded, locked again, the whole desk loaded back from its
// desktop, the default layout at the end, and File > Exit. After each step the program is
// alive and every window that should be open is open with its figures back: no figure column
// left empty, no account that was not listed before and no row twice.

#include "ClickWhenShown.h"
#include "DrawnViewChecks.h"
#include "TradingDay.h"

#include "FrameKx2Base.h"
#include "KX2Dialogs.h"
#include "Kx2FunctionRegistry.h"
#include "UnlockForm.h"
#include "UserConfigMgr.h"
#include "rtStringGrid.h"
#include "rtTreeGrid.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMap>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>

#include <iostream>

namespace {

using kx2day::TradingDayTest;
using namespace kx2view;

class DeskSequenceTest : public TradingDayTest {
public:
    // The demo day with the mode's own default desktop, as the quick start puts it beside the
    // program; every box is answered with OK, every question of a view with Cancel.
    void prepareDesk() {
        prepareDay();
        // The Qux variant is a dealing desk too, on the broker's database.
        if (mode() == "qux")
            ASSERT_TRUE(addDeskDatabase());
        if (mode() == "i") {
            QFile::remove(day.dir.filePath("DockLayout_Default.dmlt"));
            ASSERT_TRUE(QFile::copy(QStringLiteral(KX2_REPO_DIR "/demo/DockLayout_i.dmlt"),
                                    day.dir.filePath("DockLayout_Default.dmlt")));
        }
        m_dialogs = std::make_unique<kx2test::DialogAnswerer>(
            [](const rt::DialogRequest&) { return int(rt::mrOk); });
        KX2SetInputQueryHook([](QDialog&, QLineEdit&) { return int(QDialog::Rejected); });
        KX2SetModalHook([](QDialog&) { return int(QDialog::Rejected); });
    }
    void TearDown() override {
        KX2SetModalHook(nullptr);
        KX2SetInputQueryHook(nullptr);
        m_dialogs.reset();
        TradingDayTest::TearDown();
    }

private:
    std::unique_ptr<kx2test::DialogAnswerer> m_dialogs;
};

// One grid of a view as it is drawn: its column titles and the texts of its rows.
struct Table {
    QStringList titles;
    QList<QStringList> rows;
    // Its rows come and go by themselves (a ranking, a book's levels, a list of the day's
    // events): the row checks leave it alone.
    bool moving = false;

    // The columns that show a figure in some row.
    QSet<QString> figureColumns() const {
        static const QRegularExpression digit(QStringLiteral("[1-9]"));
        QSet<QString> columns;
        for (const QStringList& row : rows)
            for (int c = 0; c < row.size() && c < titles.size(); ++c)
                if (row[c].contains(digit))
                    columns.insert(titles[c].isEmpty() ? QString::number(c) : titles[c]);
        return columns;
    }
    // Each row by its first column (the account, the symbol, the order), with the second
    // where that is no figure (a user's account, an account's name).
    QStringList keys() const {
        static const QRegularExpression figure(QStringLiteral("^[-+(]?[0-9][0-9,.]*[)%]?$"));
        QStringList keys;
        for (const QStringList& row : rows)
            if (!row.isEmpty() && !row.first().isEmpty())
                keys << (row.size() > 1 && !figure.match(row[1]).hasMatch()
                             ? row[0] + u'|' + row[1]
                             : row[0]);
        return keys;
    }
};

QList<Table> tablesOf(QWidget* view) {
    QList<Table> tables;
    for (rt::TStringGrid* grid : view->findChildren<rt::TStringGrid*>()) {
        if (!grid->isVisible())
            continue;
        Table table;
        for (int c = 0; c < grid->ColCount(); ++c)
            table.titles << (grid->FixedRows() > 0 ? kx2day::drawnText(grid->Cells(c, 0)) : QString());
        for (int r = grid->FixedRows(); r < grid->RowCount(); ++r) {
            QStringList row;
            for (int c = 0; c < grid->ColCount(); ++c)
                row << kx2day::drawnText(grid->Cells(c, r));
            table.rows << row;
        }
        tables << table;
    }
    for (rt::TTreeGrid* tree : view->findChildren<rt::TTreeGrid*>()) {
        if (!tree->isVisible())
            continue;
        Table table;
        for (int c = 0; c < tree->ColCount(); ++c)
            table.titles << tree->Column(c).Caption;
        for (int r = tree->FixedRows(); r < tree->RowCount(); ++r) {
            QStringList row;
            const rt::TTreeGridNode* node = tree->GetNodeAtRow(r);
            for (int c = 0; c < tree->ColCount(); ++c)
                row << (node ? kx2day::drawnText(tree->CellText(node, c)) : QString());
            table.rows << row;
        }
        tables << table;
    }
    return tables;
}

// The desk as the trader reads it: every open window by its view, with its grids.
using Desk = QMultiMap<QString, QList<Table>>;

Desk deskOf(TFormMain* form) {
    Desk desk;
    for (TFormChild* host : form->HostWindows())
        desk.insert(host->Frame()->GetFrameName(), tablesOf(host));
    return desk;
}

// What differs between the desk as it should be and as it is: a window missing, a figure
// column empty, an account that was not listed, a row twice (also in another case of its
// letters).
QStringList differences(const Desk& expected, const Desk& now) {
    QStringList faults;
    for (const QString& frame : expected.uniqueKeys()) {
        const QList<QList<Table>> want = expected.values(frame);
        const QList<QList<Table>> have = now.values(frame);
        if (want.size() != have.size()) {
            faults << QStringLiteral("%1: %2 windows open, %3 expected")
                          .arg(frame)
                          .arg(have.size())
                          .arg(want.size());
            continue;
        }
        // Windows of one view are told apart by their order, which the desktop keeps.
        for (int w = 0; w < want.size(); ++w) {
            for (int t = 0; t < want[w].size() && t < have[w].size(); ++t) {
                const Table& a = want[w][t];
                const Table& b = have[w][t];
                const QSet<QString> missing = a.figureColumns() - b.figureColumns();
                for (const QString& column : missing)
                    faults << QStringLiteral("%1: column \"%2\" shows no figure").arg(frame, column);
                if (a.moving)
                    continue;
                QMap<QString, int> before, after;
                for (const QString& key : a.keys())
                    ++before[key.toUpper()];
                for (const QString& key : b.keys())
                    ++after[key.toUpper()];
                // A list of the day's orders or trades may grow while it is shown; a list of
                // accounts holds the user's accounts, and gains none by being opened again.
                const bool accounts =
                    a.titles.value(0).contains(QLatin1String("Account"), Qt::CaseInsensitive);
                for (const QString& key : b.keys())
                    if (!before.contains(key.toUpper())) {
                        if (accounts)
                            faults << QStringLiteral("%1: row \"%2\" was not there").arg(frame, key);
                    } else if (after[key.toUpper()] > before[key.toUpper()])
                        faults << QStringLiteral("%1: row \"%2\" twice").arg(frame, key);
            }
        }
    }
    for (const QString& frame : now.uniqueKeys())
        if (!expected.contains(frame))
            faults << frame + QStringLiteral(": open, not expected");
    faults.removeDuplicates();
    return faults;
}

// The views of the registry a window can hold in this mode: every visible one but the dialogs,
// also those no menu offers (they open by their ID, as the views that open them do). Those
// left out go to `skipped` with the reason.
QStringList openableViews(QStringList* skipped = nullptr) {
    TKx2FunctionRegistry& registry = TKx2FunctionRegistry::GetInstance();
    QStringList names;
    for (int i = 0; i < registry.GetFunctionCount(); ++i) {
        TKx2FunctionBase* function = registry.GetFunctionByIndex(i);
        TFrameKx2Base* frame = function ? function->GetFunctionFrame() : nullptr;
        if (!frame)
            continue;
        const QString why = !function->GetIsVisible() ? QStringLiteral("not offered in this mode")
                            : frame->GetIsDialog()    ? QStringLiteral("a dialog, no window")
                                                      : QString();
        if (why.isEmpty())
            names << function->GetFunctionName();
        else if (skipped)
            *skipped << function->GetFunctionName() + QStringLiteral(" (") + why + u')';
    }
    return names;
}

// Opens every view the registry holds that the mode offers from a menu.
int openEveryView(TFormMain* form) {
    TKx2FunctionRegistry& registry = TKx2FunctionRegistry::GetInstance();
    int opened = 0;
    for (const QString& name : openableViews()) {
        if (!registry.GetFunctionByName(name)->GetFunctionFrame()->GetIsMenuOffered())
            continue;
        registry.ExecuteFunction(form, name, QString());
        QCoreApplication::processEvents();
        ++opened;
    }
    return opened;
}

// Every window's figures, once the views have shown what they show, with the tables whose
// rows move by themselves while the desk is left alone marked.
Desk settledDesk(TFormMain* form) {
    // A window that holds no table data (a ticket, a form of fields) has shown what it shows
    // once its drawing stood still for a while; the others once their data came.
    DrawnStill still(1000, 100);
    kx2test::waitUntil(
        [&] {
            QList<QPointer<QWidget>> empty;
            for (TFormChild* host : form->HostWindows())
                if (!holdsData(host))
                    empty << host;
            return empty.isEmpty() || still(empty);
        },
        6000);
    Desk desk = deskOf(form);
    int moving = 0, tables = 0;
    for (const QList<Table>& view : std::as_const(desk))
        tables += view.size();
    kx2test::waitUntil(
        [&] {
            const Desk later = deskOf(form);
            moving = 0;
            auto at = later.cbegin();
            for (auto it = desk.begin(); it != desk.end() && at != later.cend(); ++it, ++at)
                for (int t = 0; t < it->size() && t < at->size(); ++t) {
                    Table& table = (*it)[t];
                    table.moving = table.moving || table.keys() != (*at)[t].keys();
                    moving += table.moving;
                }
            return moving == tables;
        },
        2000);
    return desk;
}

// The file dialog of Desktop > Save or Load answered with the file.
void answerFileDialog(const QString& file) {
    kx2startup::every(20, [file] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QFileDialog*>(w); dialog && dialog->isVisible()) {
                // Typed into its name box as the user does: a selected file may lose to the
                // name the dialog was opened with.
                if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                    name->setText(file);
                else
                    dialog->selectFile(file);
                static_cast<QDialog*>(dialog)->accept();
                return true;
            }
        return false;
    });
}

// What the sequences do with the desk, as the trader does it from the menus, and the faults
// each step leaves.
struct DeskSteps {
    TFormMain* form;
    QStringList& faults;
    QPointer<TFormMain> alive{form};
    QDir documents{TUserConfigMgr::GetInstance().GetUserDocumentPath()};

    // A step, then what the desk should be after it, looked at until it holds or time is up.
    template <typename Now, typename Expected>
    void step(const QString& name, const std::function<void()>& action, const Expected& expected,
              Now now, QStringList (*compare)(const Expected&, const Expected&)) {
        action();
        if (!alive) {
            faults << name + QStringLiteral(": the main window is gone");
            return;
        }
        QStringList seen;
        kx2test::waitUntil(
            [&] {
                seen = compare(expected, now(form));
                return seen.isEmpty();
            },
            15000);
        for (const QString& fault : seen)
            faults << name + QStringLiteral(": ") + fault;
        if constexpr (std::is_same_v<Expected, QStringList>)
            if (!seen.isEmpty())
                faults << name + QStringLiteral(": the desk holds ") + now(form).join(QLatin1String(", "));
    }
    void step(const QString& name, const std::function<void()>& action, const Desk& expected) {
        step(name, action, expected, deskOf, differences);
    }
    void menu(const QString& caption) {
        QAction* item = alive ? TradingDayTest::menuItem(form, "MenuDesktop", caption) : nullptr;
        EXPECT_NE(item, nullptr) << caption.toStdString();
        // The menu is off while a desktop loads or the screen is locked: it must be back.
        EXPECT_TRUE(kx2test::waitUntil([&] { return item && item->isEnabled(); }, 5000))
            << caption.toStdString() << " stays disabled";
        if (item && item->isEnabled())
            item->trigger();
    }
    void loadDefault() { menu(QStringLiteral("Load Default Layout")); }
    void lockAndUnlock() {
        kx2test::whenShown(QStringLiteral("UnlockForm"), [](QWidget* unlock) {
            auto* edit = unlock->findChild<QLineEdit*>(QStringLiteral("pwdEdit"));
            QTest::keyClicks(edit, QStringLiteral("demo1234"));
            QTest::keyClick(edit, Qt::Key_Return);
        });
        QAction* lock = form->menuBar()->findChild<QAction*>(QStringLiteral("MenuLockScreen"));
        ASSERT_NE(lock, nullptr);
        lock->trigger();
    }
    void saveDesktop(const QString& file) {
        answerFileDialog(file);
        menu(QStringLiteral("Save Desktop"));
        EXPECT_TRUE(QFileInfo::exists(file)) << file.toStdString();
    }
    void loadDesktop(const QString& file) {
        answerFileDialog(file);
        menu(QStringLiteral("Load Desktop"));
    }
};

TEST_P(DeskSequenceTest, EveryViewComesBackWithItsFiguresThroughLayoutsLockAndExit) {
    prepareDesk();
    QStringList faults;
    runDay([&](TFormMain* form) {
        DeskSteps desk{form, faults};
        // The default layout twice on the desk as the login leaves it, then once more with
        // every view open.
        desk.loadDefault();
        const Desk defaults = settledDesk(form);
        EXPECT_FALSE(defaults.isEmpty());
        desk.step(QStringLiteral("Load Default Layout 2"), [&] { desk.loadDefault(); }, defaults);

        ASSERT_GT(openEveryView(form), 10);
        const Desk everything = settledDesk(form);
        // The whole desk kept as a desktop of its own, loaded again near the end.
        const QString whole = desk.documents.filePath(QStringLiteral("Everything.mlt"));
        desk.saveDesktop(whole);
        desk.step(QStringLiteral("lock with every view open"), [&] { desk.lockAndUnlock(); },
                  everything);
        desk.step(QStringLiteral("Load Default Layout 3"), [&] { desk.loadDefault(); }, defaults);

        const QString kept = desk.documents.filePath(QStringLiteral("Kept.mlt"));
        desk.saveDesktop(kept);
        for (TFormChild* host : form->HostWindows())
            host->close();
        EXPECT_TRUE(kx2test::waitUntil([&] { return form->HostWindows().isEmpty(); }, 5000));
        desk.step(QStringLiteral("Load Desktop"), [&] { desk.loadDesktop(kept); }, defaults);
        desk.step(QStringLiteral("lock after Load Desktop"), [&] { desk.lockAndUnlock(); },
                  defaults);
        desk.step(QStringLiteral("Load Desktop of every view"), [&] { desk.loadDesktop(whole); },
                  everything);
        desk.step(QStringLiteral("Load Default Layout at the end"), [&] { desk.loadDefault(); },
                  defaults);
    });
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
    EXPECT_EQ(exitCode, 0);
}

// The windows of the desk by their view, each floating or docked, sorted: what a layout load
// must bring back, however the views' own figures stand.
QStringList windowsOf(TFormMain* form) {
    // A window closed a moment ago is gone once its deletion has run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QStringList windows;
    for (TFormChild* host : form->HostWindows())
        windows << host->Frame()->GetFrameName() +
                       (host->DockClient() && host->DockClient()->Floating()
                            ? QStringLiteral(" (floating)")
                            : QString());
    windows.sort();
    return windows;
}

QStringList windowDifferences(const QStringList& expected, const QStringList& now) {
    QStringList faults, left = now;
    for (const QString& window : expected)
        if (!left.removeOne(window))
            faults << window + QStringLiteral(": lost");
    for (const QString& window : std::as_const(left))
        faults << window + QStringLiteral(": open, not expected");
    return faults;
}

// Every view the registry holds, also those only other views open, open at once and arranged
// as a trader does (one floating, one a tab of another, a second window of one view, one
// closed again), kept as a desktop; then the default layout and that desktop loaded in turn,
// again and again, before and after the user logs in once more. No load may crash the program
// or lose a window: reloading the layout with a full desk is where a trader saw the program die.
// The reloads, in every mode and on the Qux desk.
class DeskReloadTest : public DeskSequenceTest {};

TEST_P(DeskReloadTest, EveryRegisteredViewOutlivesTheLayoutLoadedAgainAndAgain) {
    prepareDesk();
    QStringList faults, skipped, defaults, arranged;
    QString desktopFile;
    runDay([&](TFormMain* form) {
        DeskSteps desk{form, faults};
        desk.loadDefault();
        ASSERT_TRUE(kx2test::waitUntil([&] { return !form->HostWindows().isEmpty(); }, 10000));
        defaults = windowsOf(form);
        TKx2FunctionRegistry& registry = TKx2FunctionRegistry::GetInstance();
        const QStringList views = openableViews(&skipped);
        std::cout << "[ desk sequence ] " << modeName().toStdString() << ": " << views.size()
                  << " views opened, skipped " << skipped.join(", ").toStdString() << std::endl;
        for (const QString& name : views) {
            registry.ExecuteFunction(form, name, QString());
            QCoreApplication::processEvents();
            ASSERT_TRUE(desk.alive) << "opening " << name.toStdString();
        }
        // Arranged: the docked windows are those a dock site holds (an MDI desk has none).
        QList<TFormChild*> docked;
        for (TFormChild* host : form->HostWindows())
            if (host->DockClient() && host->IsDocked())
                docked << host;
        if (docked.size() >= 3) {
            docked[0]->DockClient()->ShowFloating();
            docked[1]->DockClient()->DockAsTab(docked[2]->DockClient()->DockWidget());
        }
        for (TFormChild* host : form->HostWindows())
            if (!host->Frame()->GetIsSingleInstance() && !host->Frame()->GetIsLimitCount()) {
                registry.ExecuteFunction(
                    form, registry.GetFunctionByFrameName(host->Frame()->GetFrameName())->GetFunctionName(),
                    QString());
                break;
            }
        if (form->HostWindows().size() > 4)
            form->HostWindows().at(3)->close();
        QCoreApplication::processEvents();
        arranged = windowsOf(form);
        desktopFile = desk.documents.filePath(QStringLiteral("Arranged.mlt"));
        desk.saveDesktop(desktopFile);
        for (int round = 1; round <= 3 && desk.alive; ++round) {
            desk.step(QStringLiteral("Load Default Layout %1").arg(round), [&] { desk.loadDefault(); },
                      defaults, windowsOf, windowDifferences);
            desk.step(QStringLiteral("Load Desktop %1").arg(round), [&] { desk.loadDesktop(desktopFile); },
                      arranged, windowsOf, windowDifferences);
        }
    });
    ASSERT_FALSE(HasFailure()) << faults.join(u'\n').toStdString();
    EXPECT_GT(arranged.size(), defaults.size() + 10) << arranged.join(u'\n').toStdString();
    // Logged in again: the desk the exit kept comes back, and the loads go on as before.
    restart();
    runDay([&](TFormMain* form) {
        DeskSteps desk{form, faults};
        desk.step(QStringLiteral("after the relogin"), [] {}, arranged, windowsOf,
                  windowDifferences);
        for (int round = 1; round <= 2 && desk.alive; ++round) {
            desk.step(QStringLiteral("relogged, Load Default Layout %1").arg(round),
                      [&] { desk.loadDefault(); }, defaults, windowsOf, windowDifferences);
            desk.step(QStringLiteral("relogged, Load Desktop %1").arg(round),
                      [&] { desk.loadDesktop(desktopFile); }, arranged, windowsOf,
                      windowDifferences);
        }
    });
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
    EXPECT_EQ(exitCode, 0);
}

std::string modeTestName(const ::testing::TestParamInfo<const char*>& info) {
    const std::string m = info.param;
    return m.empty() ? std::string("Desk") : m == "i" ? "iMode" : m == "ae" ? "AEMode" : "Qux";
}

INSTANTIATE_TEST_SUITE_P(Modes, DeskSequenceTest, ::testing::Values("", "i", "ae"), modeTestName);
INSTANTIATE_TEST_SUITE_P(Modes, DeskReloadTest, ::testing::Values("", "i", "ae", "qux"),
                         modeTestName);

}  // namespace
