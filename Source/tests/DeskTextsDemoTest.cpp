// What the desk of each mode shows a user, read off the demo day's running program: every
// figure of the account and position views drawn whole in its cell at the default font and at
// the largest font the font settings offer; the Windows menu showing a title's "&" as it
// stands; the market top and the exchange messages striped in the scheme's colours, never
// black; every view of the trading menus opened in turn with its figures whole and no row
// black; and, in Traditional and Simplified Chinese, no caption of a menu, of the status bar,
// of the position view, the order book, its caption prompt, the fill pop-ups or the Account
// Status window left in English where the language modules hold its translation.

#include "Kx2StartUp.h"

#include "AcctStatusForm.h"
#include "Kx2OrderBookFrm.h"
#include "OrderBookFlyTreeView.h"
#include "ZUBDlgbox.h"

#include "DrawnViewChecks.h"
#include "TradingDay.h"
#include "FrameKx2Base.h"
#include "Kx2FunctionRegistry.h"
#include "GlobalSelection.h"
#include "KX2Dialogs.h"
#include "rtStringGrid.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QStatusBar>
#include <QSet>
#include <QTabBar>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

namespace {

using kx2day::TradingDayTest;
using DeskTextsTest = TradingDayTest;

using kx2day::drawnText;
using kx2view::blackRows;
using kx2view::captionsOf;
using kx2view::cutFigures;
using kx2view::DrawnStill;
using kx2view::holdsFigures;
using kx2view::shownCaption;
using kx2view::translations;

TEST_P(DeskTextsTest, AccountAndPositionFiguresFitTheirCellsAtEveryFontSize) {
    prepareDay();
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrOk); });
    const QString account = mode() == "i" ? QStringLiteral("DEMO") : QStringLiteral("A1");
    runDay([&](TFormMain* form) {
        int looked = 0;
        for (const char* caption : {"Position View", "Account Status"}) {
            SCOPED_TRACE(caption);
            if (!menuItem(form, "MenuAccount", QLatin1String(caption)))
                continue;
            auto* view = open<TFrameKx2Base>(form, "MenuAccount", QLatin1String(caption));
            ASSERT_NE(view, nullptr);
            TGlobalSelection::GetInstance().setValue(10, account);
            if (!kx2test::waitUntil([&] { return holdsFigures(view); }, 15000))
                continue;
            ++looked;
            // A grid widens a column when a paint finds its figure cut, so a figure that comes
            // between two looks is whole by the next paint: each look gives the view a few.
            const auto cut = [&] {
                QStringList found;
                kx2test::waitUntil([&] { return (found = cutFigures(view)).isEmpty(); }, 3000);
                return found.join(u'\n').toStdString();
            };
            // The largest data font the font settings offer.
            EXPECT_EQ(cut(), "") << "at the default font";
            for (rt::TStringGrid* grid : view->findChildren<rt::TStringGrid*>()) {
                QFont large = grid->font();
                large.setPointSize(20);
                grid->setFont(large);
                grid->setFixedFont(large);
            }
            EXPECT_EQ(cut(), "") << "at 20 points";
        }
        EXPECT_GT(looked, 0) << "no account or position view showed figures";
    });
}

// A caption the message file has no text for reads as its key ("res_ExternalSSO").
bool rawMessageId(const QString& caption) {
    return caption.startsWith(QLatin1String("res_"));
}

// Every item of every menu of the bar, in the user's language: none reads as a message key.
TEST_P(DeskTextsTest, NoMenuItemReadsAsAMessageKey) {
    prepareDay();
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrOk); });
    runDay([&](TFormMain* form) {
        QStringList raw;
        int items = 0;
        const std::function<void(QMenu*, const QString&)> walk = [&](QMenu* menu,
                                                                     const QString& path) {
            for (QAction* a : menu->actions()) {
                if (!a->isVisible() || a->isSeparator())
                    continue;
                ++items;
                const QString where = path + u'>' + shownCaption(a->text());
                if (rawMessageId(shownCaption(a->text())))
                    raw << where;
                if (a->menu())
                    walk(a->menu(), where);
            }
        };
        for (QAction* top : form->menuBar()->actions())
            if (top->isVisible() && top->menu())
                walk(top->menu(), shownCaption(top->text()));
        EXPECT_GT(items, 20);
        EXPECT_EQ(raw.join(u'\n').toStdString(), "");
    });
}

TEST_P(DeskTextsTest, TheWindowsMenuShowsATitlesAmpersandAsItStands) {
    prepareDay();
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrOk); });
    runDay([&](TFormMain* form) {
        // The P & L view's title holds an "&", as the desk's own companies' margin view does.
        for (QAction* item : form->TopMenu(QStringLiteral("MenuAccount"))->actions())
            if (item->isVisible() && shownCaption(item->text()) == QLatin1String("P & L"))
                item->trigger();
        kx2test::waitUntil(
            [&] {
                for (TFormChild* host : form->HostWindows())
                    if (host->windowTitle().contains(u'&'))
                        return true;
                return false;
            },
            5000);
        QStringList titles, items;
        for (TFormChild* host : form->HostWindows())
            titles << host->windowTitle();
        for (QAction* item : form->TopMenu(QStringLiteral("MenuWindow"))->actions())
            items << shownCaption(item->text()).section(u' ', 1);
        titles.sort();
        items.sort();
        EXPECT_EQ(items, titles);
        EXPECT_TRUE(mode() != "ae" || titles.join(QString()).contains(u'&'))
            << titles.join(u'|').toStdString();
    });
}

TEST_P(DeskTextsTest, MarketTopAndExchangeMessageRowsTakeTheSchemesColours) {
    prepareDay();
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrOk); });
    runDay([&](TFormMain* form) {
        for (const char* caption : {"Market Top", "Exchange Message"}) {
            SCOPED_TRACE(caption);
            if (!menuItem(form, "MenuMarket", QLatin1String(caption)))
                continue;
            auto* view = open<TFrameKx2Base>(form, "MenuMarket", QLatin1String(caption));
            ASSERT_NE(view, nullptr);
            view->window()->resize(700, 400);
            kx2test::waitUntil([&] { return holdsFigures(view); }, 5000);
            EXPECT_EQ(blackRows(view).join(u'\n').toStdString(), "");
        }
    });
}

// Every view the trading menus open, as a new user opens them one after the other: each
// figure drawn whole in its cell and no row drawn black. The menus that leave the desk, lock
// it, load layouts or arrange windows are not walked.
TEST_P(DeskTextsTest, EveryMenuViewDrawsItsFiguresWholeAndNoRowBlack) {
    // A day that stands still, with A1's large figures: a figure cut only on a busy day is
    // cut on every run, whatever the hour and the machine's speed.
    marketStandsStill = true;
    largeDay = true;
    prepareDay();
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrCancel); });
    KX2SetInputQueryHook([](QDialog&, QLineEdit&) { return int(QDialog::Rejected); });
    KX2SetModalHook([](QDialog&) { return int(QDialog::Rejected); });
    // The books ask for a caption as they open; cancelled, they would not open at all.
    TKx2FunctionRegistry::GetInstance().SuppressCaptionPrompt = true;
    struct PromptBack {
        ~PromptBack() { TKx2FunctionRegistry::GetInstance().SuppressCaptionPrompt = false; }
    } promptBack;
    runDay([&](TFormMain* form) {
        static const QSet<QString> skipped{"MenuFile", "MenuEdit", "MenuDesktop", "MenuWindow",
                                           "MenuHelp", "MenuLock", "MenuTools"};
        QStringList faults;
        int looked = 0;
        // A window opened modally (the password change) is looked at, then closed, as the
        // user would close it.
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                for (const QString& fault : cutFigures(modal) + blackRows(modal))
                    faults << modal->windowTitle() + QStringLiteral(": ") + fault;
                kx2view::closeModal(modal);
            }
        });
        closer.start(200);
        const std::function<void(QMenu*, const QString&)> walk = [&](QMenu* menu,
                                                                     const QString& path) {
            for (QAction* a : menu->actions()) {
                if (!a->isVisible() || !a->isEnabled() || a->isSeparator())
                    continue;
                const QString where = path + u'>' + shownCaption(a->text());
                if (a->menu()) {
                    walk(a->menu(), where);
                    continue;
                }
                QSet<QWidget*> before;
                for (TFormChild* host : form->HostWindows())
                    before.insert(host);
                for (QWidget* top : QApplication::topLevelWidgets())
                    before.insert(top);
                a->trigger();
                QList<QWidget*> opened;
                kx2test::waitUntil(
                    [&] {
                        opened.clear();
                        for (TFormChild* host : form->HostWindows())
                            if (!before.contains(host))
                                opened << host;
                        for (QWidget* top : QApplication::topLevelWidgets())
                            if (!before.contains(top) && top->isVisible() &&
                                !qobject_cast<QMenu*>(top))
                                opened << top;
                        return !opened.isEmpty();
                    },
                    1000);
                for (QWidget* view : opened) {
                    // A view that shows no figures is read once what it draws stood still a
                    // moment (the walk of the menus waits out the slow feeds of those that
                    // show data).
                    DrawnStill still;
                    const QList<QPointer<QWidget>> drawn{view};
                    kx2test::waitUntil([&] { return holdsFigures(view) || still(drawn); }, 1000);
                    // Read as the trader sees it after the next frame: a grid widens a column
                    // its figures outgrew once a paint has found them.
                    view->grab();
                    QCoreApplication::processEvents();
                    ++looked;
                    for (const QString& fault : cutFigures(view) + blackRows(view))
                        faults << where + QStringLiteral(": ") + fault;
                }
                for (QWidget* view : opened)
                    view->close();
                QCoreApplication::processEvents();
            }
        };
        for (QAction* top : form->menuBar()->actions())
            if (top->isVisible() && top->menu() && !skipped.contains(top->menu()->objectName()))
                walk(top->menu(), shownCaption(top->text()));
        EXPECT_GT(looked, 10);
        faults.removeDuplicates();
        EXPECT_EQ(faults.join(u'\n').toStdString(), "");
    });
    KX2SetModalHook(nullptr);
    KX2SetInputQueryHook(nullptr);
}

TEST_P(DeskTextsTest, ChineseDeskLeavesNoTranslatedCaptionInEnglish) {
    prepareDay();
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrCancel); });
    // The one-line prompt (the order book's caption) is read as it stands, then confirmed
    // with no caption (a cancelled one opens no book).
    QStringList prompted;
    KX2SetInputQueryHook([&](QDialog& dialog, QLineEdit&) {
        dialog.show();
        prompted << captionsOf(&dialog);
        dialog.hide();
        return int(QDialog::Accepted);
    });
    struct Language {
        const char* module;
        std::function<void(TLoginSession*)> choose;
    } languages[] = {
        {"ZHH", [](TLoginSession* d) { QTest::mouseClick(d->rbCht, Qt::LeftButton); }},
        {"CHS", [](TLoginSession* d) { QTest::mouseClick(d->rbChs, Qt::LeftButton); }},
    };
    bool first = true;
    for (const Language& language : languages) {
        SCOPED_TRACE(language.module);
        if (!first)
            restart();
        first = false;
        QHash<QString, QString> translated = translations(QLatin1String(language.module));
        // Texts the message module translates, which the form modules do not hold.
        for (const char* english : {"Options", "Day Order", "USER", "Connected", "Disconnected",
                                    "Top Up Stocks", "%Change", "Local Time", "Exchange",
                                    // the order statuses
                                    "Pend", "Comp", "Part", "Canc", "Reje", "Inac", "Conf",
                                    "Queu", "Done",
                                    // the lines of the fill and reject pop-ups
                                    "Order Number", "Account ID", "Side", "Filled Qty",
                                    "Filled Average Price", "Order NO.", "Remark", "Reject"})
            translated.insert(QLatin1String(english), QString());
        // A menu item by its English caption, as this language writes it.
        const auto item = [&](TFormMain* form, const char* menu, const char* english) {
            return menuItem(form, menu, shownCaption(translated.value(QLatin1String(english))));
        };
        ASSERT_FALSE(translated.isEmpty());
        beforeLogin = language.choose;
        runDay([&](TFormMain* form) {
            QStringList left;
            const auto look = [&](const QString& where, const QStringList& texts) {
                for (const QString& text : texts) {
                    const QString shown = shownCaption(text).trimmed();
                    if (translated.contains(shown) || rawMessageId(shown))
                        left << where + QStringLiteral(": \"") + shown + u'"';
                }
            };
            // Every menu of the bar, its submenus and the status bar.
            const std::function<void(QMenu*, const QString&)> walk = [&](QMenu* menu,
                                                                         const QString& path) {
                for (QAction* a : menu->actions()) {
                    if (!a->isVisible())
                        continue;
                    look(path, {a->text()});
                    if (a->menu())
                        walk(a->menu(), path + u'>' + shownCaption(a->text()));
                }
            };
            for (QAction* top : form->menuBar()->actions())
                if (top->isVisible() && top->menu())
                    walk(top->menu(), shownCaption(top->text()));
            if (form->statusBar())
                look(QStringLiteral("status bar"), captionsOf(form->statusBar()));
            // The desktop's windows by their titles and their docks' tabs (a title may carry
            // its account after two blanks).
            for (TFormChild* host : form->HostWindows()) {
                QStringList titles{host->windowTitle()};
                if (QDockWidget* dock = host->DockClient() ? host->DockClient()->DockWidget() : nullptr)
                    titles << dock->windowTitle();
                for (const QString& title : QStringList(titles))
                    titles << title.section(QStringLiteral("  "), 0, 0);
                look(QStringLiteral("desktop window"), titles);
            }
            // The panels are drawn, not widgets: the user's and each server's state.
            for (int panel = 0; panel < form->PanelCount(); ++panel)
                look(QStringLiteral("status panel"),
                     form->PanelText(panel).split(QStringLiteral(" - ")));
            // The registered views whose texts the modules carry whole, opened as the menus
            // open them.
            static const QSet<QString> views{QStringLiteral("Position ViewEx"),
                                             QStringLiteral("MarketTop"), QStringLiteral("Clocks"),
                                             QStringLiteral("Order Entry")};
            TKx2FunctionRegistry& registry = TKx2FunctionRegistry::GetInstance();
            for (int i = 0; i < registry.GetFunctionCount(); ++i) {
                TKx2FunctionBase* function = registry.GetFunctionByIndex(i);
                TFrameKx2Base* prototype =
                    function && function->GetIsVisible() ? function->GetFunctionFrame() : nullptr;
                if (!prototype || prototype->GetIsDialog() ||
                    !views.contains(prototype->GetFrameName()))
                    continue;
                std::unique_ptr<TFrameKx2Base> view(prototype->Clone());
                if (!view)
                    continue;
                view->resize(900, 600);
                view->show();
                QCoreApplication::processEvents();
                look(prototype->GetFrameName(), captionsOf(view.get()));
            }
            // The order book of the Order menu: its caption prompt and its status column.
            prompted.clear();
            if (QAction* books = item(form, "MenuOrder", "Order Book")) {
                // The desktop may hold a book already: the one the menu opens is the new one.
                QSet<QObject*> before;
                for (TFormChild* host : form->HostWindows())
                    before.insert(host->Frame());
                books->trigger();
                TKx2OrderBookFrm* book = nullptr;
                kx2test::waitUntil(
                    [&] {
                        for (TFormChild* host : form->HostWindows())
                            if (auto* b = qobject_cast<TKx2OrderBookFrm*>(host->Frame());
                                b && !before.contains(b))
                                book = b;
                        return book != nullptr;
                    },
                    5000);
                ASSERT_NE(book, nullptr);
                EXPECT_FALSE(prompted.isEmpty()) << "no caption prompt";
                look(QStringLiteral("caption prompt"), prompted);
                TOrderBookFlyTreeView* view = book->View();
                ASSERT_NE(view, nullptr);
                view->ShowOrderLevel();
                const int status = view->IndexOfColumn(QStringLiteral("STATUS"));
                ASSERT_GE(status, 0);
                QStringList statuses;
                kx2test::waitUntil(
                    [&] {
                        statuses.clear();
                        for (int row = 1; row < view->OrderGrid->RowCount(); ++row)
                            if (auto* node = static_cast<TOrderBookNode*>(
                                    view->OrderGrid->GetNodeAtRow(row));
                                node && node->Order())
                                statuses << drawnText(node->Cells.value(status));
                        return !statuses.isEmpty();
                    },
                    10000);
                EXPECT_FALSE(statuses.isEmpty()) << "no order in the book";
                look(QStringLiteral("order book status"), statuses);
            }
            // The morning's fill pop-ups: each line's label before its value.
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<TZUBDlgbox*>(top); box && box->isVisible()) {
                    QStringList labels = captionsOf(box);
                    for (const QString& line :
                         box->DisplayMemo->toPlainText().split(QRegularExpression("[\r\n]+")))
                        labels << line.section(QStringLiteral(" : "), 0, 0);
                    look(QStringLiteral("pop-up"), labels);
                }
            // The Account menu's Account Status window of the selected account.
            if (QAction* status = item(form, "MenuAccount", "Account Status")) {
                status->trigger();
                TAcctStatusFrm* window = nullptr;
                kx2test::waitUntil(
                    [&] {
                        for (QWidget* top : QApplication::topLevelWidgets())
                            if (auto* w = qobject_cast<TAcctStatusFrm*>(top); w && w->isVisible())
                                window = w;
                        return window != nullptr;
                    },
                    5000);
                ASSERT_NE(window, nullptr) << "no Account Status window";
                look(QStringLiteral("Account Status"),
                     captionsOf(window) << window->windowTitle().section(u' ', 0, 0));
            }
            left.removeDuplicates();
            EXPECT_TRUE(left.isEmpty()) << "English where a translation is held:\n"
                                        << left.join(u'\n').toStdString();
        });
    }
    beforeLogin = nullptr;
    KX2SetInputQueryHook(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Modes, DeskTextsTest, ::testing::Values("", "i", "ae"),
                         [](const auto& info) {
                             const std::string m = info.param;
                             return m.empty() ? std::string("Desk") : m == "i" ? "iMode" : "AEMode";
                         });

}  // namespace
