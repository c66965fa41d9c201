// Every colour scheme the demo ships, on the demo day's running desk: the scheme is chosen
// on User Preference as the user chooses it, then every function the desk offers is opened
// from its menu item (or by its name, as the views that open it do) and drawn, tab by tab,
// and every text on it (labels, buttons, edits and spin boxes,
// choice boxes, text panes, grid cells, the status bar) must stand out from the ground it is
// drawn on. The bound is a contrast ratio of 3: the accessibility guidelines' least for large
// text and for the parts of a control, which a scheme's light text on a white box (about
// 1.3) or dark text on a dark bar falls far below, while a scheme's own pairs (light grey on
// near black, about 13) clear it with room. A disabled control is left out: its text is meant
// to be dim.

#include "DemoSchemes.h"
#include "DrawnText.h"
#include "DrawnViewChecks.h"
#include "LanguageWalkChecks.h"
#include "MenuItems.h"
#include "TradingDay.h"

#include "DialogAnswerer.h"
#include "FennickSet.h"
#include "FrameKx2Base.h"
#include "GlobalSelection.h"
#include "KX2Dialogs.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2PageView.h"
#include "Kx2UserPreferenceView.h"
#include "pageFr.h"
#include "rtStringGrid.h"
#include "rtTreeGrid.h"

#include <algorithm>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTableWidget>
#include <QStatusBar>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <iostream>

namespace {

using kx2day::TradingDayTest;

constexpr double kLeastContrast = 3.0;

// The walk reads a day that stands still, whatever the hour and the machine's speed, with
// A1's large figures: a text that is unreadable only at some figures is read on every walk.
class SchemeWalkTest : public TradingDayTest {
protected:
    SchemeWalkTest() {
        marketStandsStill = true;
        largeDay = true;
    }
    void prepareSchemes() {
        // The schemes live in the profile beside the program, where the store and the price
        // frames read them.
        QFile::copy(QStringLiteral(KX2_REPO_DIR "/demo/zubProfile.ini"),
                    day.dir.filePath("zubProfile.ini"));
        prepareDay();
    }
};

// The drawn area of a child in the root's picture, as far as the child shows (and within
// clip, where given): a cell scrolled out of its view is not drawn.
QRect areaIn(QWidget* root, QWidget* child, const QRect& rect, const QRect& clip = QRect()) {
    QRect shown = child->visibleRegion().boundingRect() & rect;
    if (clip.isValid())
        shown &= clip;
    return QRect(child->mapTo(root, shown.topLeft()), shown.size());
}

// The part of a grid its cells are drawn in: what its shown scroll bars cover is not.
QRect cellsArea(rt::TStringGrid* grid) {
    QRect area = grid->rect();
    for (QScrollBar* bar : grid->findChildren<QScrollBar*>(Qt::FindDirectChildrenOnly)) {
        if (!bar->isVisible())
            continue;
        if (bar->orientation() == Qt::Vertical)
            area.setRight(std::min(area.right(), bar->x() - 1));
        else
            area.setBottom(std::min(area.bottom(), bar->y() - 1));
    }
    return area;
}

// The drawn area of a grid cell, or an empty one for a cell the view's edge, its grid's scroll
// bars (clip) or its foot cut across: its shown part may hold a piece of its text or none of
// it, a right-aligned figure most often.
QRect cellIn(QWidget* root, QWidget* child, const QRect& cell, const QRect& clip = QRect()) {
    QRect shown = child->visibleRegion().boundingRect() & cell;
    if (clip.isValid())
        shown &= clip;
    return shown.size() != cell.size() ? QRect() : areaIn(root, child, cell);
}

// The texts under root that do not stand out from their ground: the controls of
// unreadableControls, the text panes, and every cell of the shown grids that holds a text.
QStringList unreadableTexts(QWidget* root) {
    QStringList faults;
    for (const QString& fault : kx2test::unreadableControls(root, kLeastContrast, false))
        faults << fault;
    const QImage drawn = root->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const auto judge = [&](const QString& where, const QString& text, const QRect& area) {
        if (area.width() < 4 || area.height() < 4 || text.trimmed().isEmpty())
            return;
        QColor ink, ground;
        if (kx2test::inkOnGround(drawn, area.adjusted(1, 1, -1, -1), &ink, &ground) < kLeastContrast)
            faults << QStringLiteral("%1: %2 %3 on %4")
                          .arg(where, text.trimmed().left(30), ink.name(), ground.name());
    };
    for (QPlainTextEdit* pane : root->findChildren<QPlainTextEdit*>())
        if (pane->isVisibleTo(root) && pane->isEnabled())
            judge(pane->objectName(), pane->toPlainText(),
                  areaIn(root, pane->viewport(), pane->viewport()->rect()));
    for (QTextEdit* pane : root->findChildren<QTextEdit*>())
        if (pane->isVisibleTo(root) && pane->isEnabled())
            judge(pane->objectName(), pane->toPlainText(),
                  areaIn(root, pane->viewport(), pane->viewport()->rect()));
    // The item tables (the server states, the lists of a few views) colour their items.
    for (QTableWidget* table : root->findChildren<QTableWidget*>()) {
        if (!table->isVisibleTo(root) || !table->isEnabled())
            continue;
        for (int r = 0; r < table->rowCount() && r < 60; ++r)
            for (int c = 0; c < table->columnCount(); ++c)
                if (const QTableWidgetItem* item = table->item(r, c))
                    judge(QStringLiteral("%1 cell %2,%3").arg(table->objectName()).arg(c).arg(r),
                          item->text(), cellIn(root, table->viewport(), table->visualItemRect(item)));
    }
    for (rt::TStringGrid* grid : root->findChildren<rt::TStringGrid*>()) {
        if (!grid->isVisibleTo(root) || !grid->isEnabled())
            continue;
        for (int r = 0; r < grid->RowCount() && r < 60; ++r)
            for (int c = 0; c < grid->ColCount(); ++c)
                if (grid->ColWidths(c) > 0)
                    judge(QStringLiteral("%1 cell %2,%3").arg(grid->objectName()).arg(c).arg(r),
                          kx2view::drawnText(grid->Cells(c, r)),
                          cellIn(root, grid, grid->CellRect(c, r), cellsArea(grid)));
    }
    for (rt::TTreeGrid* tree : root->findChildren<rt::TTreeGrid*>()) {
        if (!tree->isVisibleTo(root) || !tree->isEnabled())
            continue;
        // The column titles stand on the title ground, in the title colour.
        if (tree->FixedRows() > 0)
            for (int c = 0; c < tree->ColCount(); ++c)
                if (tree->Column(c).Visible && tree->GetColWidths(c) > 0)
                    judge(QStringLiteral("%1 title \"%2\"").arg(tree->objectName(), tree->Column(c).Caption),
                          tree->Column(c).Caption, cellIn(root, tree->viewport(), tree->CellRect(c, 0)));
        for (int r = tree->FixedRows(); r < tree->RowCount() && r < 60; ++r) {
            rt::TTreeGridNode* node = tree->GetNodeAtRow(r);
            for (int c = 0; node && c < tree->ColCount(); ++c) {
                const QString text = tree->CellText(node, c);
                // A button or check box cell draws no text of its own: an untitled column with
                // its own painter shows a cell holding 0 or 1 as an empty or ticked box (a
                // figure column keeps its title, and its 0 and 1 are read).
                const bool box = tree->Column(c).Handler && tree->Column(c).Caption.isEmpty() &&
                                 (text == QLatin1String("0") || text == QLatin1String("1"));
                if (!tree->Column(c).Visible || tree->GetColWidths(c) <= 0 || box ||
                    text.startsWith(QLatin1String("_FLY")) || text.contains(u'<'))
                    continue;
                judge(QStringLiteral("%1 \"%2\" row %3").arg(tree->objectName(), tree->Column(c).Caption).arg(r),
                      text, cellIn(root, tree->viewport(), tree->CellRect(c, r)));
            }
        }
    }
    faults.removeDuplicates();
    return faults;
}

// Chooses the scheme on Tools > "User Preference" and confirms, as the user does; true once
// the dialog has gone.
bool chooseOnPreference(TFormMain* form, const QString& scheme) {
    // Its item is found by the view it opens, whatever language the desk reads in.
    TKx2FunctionRegistry& registry = TKx2FunctionRegistry::GetInstance();
    QAction* item = nullptr;
    for (int i = 0; i < registry.GetFunctionCount() && !item; ++i)
        if (TKx2FunctionBase* function = registry.GetFunctionByIndex(i);
            function && qobject_cast<TKx2UserPreferenceFrm*>(function->GetFunctionFrame())) {
            QString path;
            bool shown = false;
            item = kx2view::itemOf(form, i, &path, &shown);
        }
    if (!item)
        return false;
    bool confirmed = false;
    const auto dialog = [] {
        for (TFormChild* host : TFormChild::Hosts())
            if (auto* view = qobject_cast<TKx2UserPreferenceFrm*>(host->Frame()))
                return view;
        return static_cast<TKx2UserPreferenceFrm*>(nullptr);
    };
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        TKx2UserPreferenceFrm* shown = dialog();
        if (!shown || confirmed)
            return;
        confirmed = true;
        shown->cbColorSchema->setCurrentText(scheme);
        QTest::mouseClick(shown->btnConfirm, Qt::LeftButton);
    });
    poll.start(20);
    // The dialog is modal: it runs from its own turn of the loop.
    QTimer::singleShot(0, item, &QAction::trigger);
    return kx2test::waitUntil([&] { return confirmed && !dialog(); }, 10000);
}

// Opens every function the desk offers, from its menu or by its name as other views open it,
// under the scheme the desk shows now, and adds the texts each view draws unreadably, on any
// of its tabs, to faults.
void walkViews(TFormMain* form, const QString& scheme, const QString& account,
               const kx2view::WalkList& listed, QStringList& faults) {
    TKx2FunctionRegistry& registry = TKx2FunctionRegistry::GetInstance();
    const bool trace = qEnvironmentVariableIsSet("KX2_SCHEME_WALK_TRACE");
    // KX2_SCHEME_WALK_SHOTS names a folder that keeps a picture of every view walked.
    const QString shots = qEnvironmentVariable("KX2_SCHEME_WALK_SHOTS");
    // KX2_SCHEME_WALK_ONLY names the functions to walk, comma-separated, when looking into a few.
    const QStringList only = qEnvironmentVariable("KX2_SCHEME_WALK_ONLY").split(u',', Qt::SkipEmptyParts);
    QString current;
    // The pictures of a view's further tabs take a number after its name.
    QHash<QString, int> pictures;
    const auto read = [&](QWidget* view) {
        if (!shots.isEmpty()) {
            const QString name = QString(scheme + u'_' + current)
                                     .replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_]")),
                                              QStringLiteral("_"));
            const int taken = pictures[name]++;
            view->grab().save(
                QDir(shots).filePath(name + (taken ? QStringLiteral("_%1").arg(taken) : QString()) +
                                     QStringLiteral(".png")));
        }
        for (const QString& fault : unreadableTexts(view))
            faults << QStringLiteral("%1: %2: %3").arg(scheme, current, fault);
    };
    // A window opened modally is read and closed, as the user would close it. An item that
    // ran its dialog (answered by the test's hook, or read and closed here) opens no window.
    int modals = 0;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            ++modals;
            read(modal);
            kx2view::closeModal(modal);
        }
    });
    closer.start(100);
    const KX2ModalHook answer = KX2SetModalHook(nullptr);
    KX2SetModalHook([&](QDialog& dialog) {
        ++modals;
        return answer ? answer(dialog) : int(QDialog::Rejected);
    });
    read(form->statusBar());
    for (int i = 0; i < registry.GetFunctionCount(); ++i) {
        TKx2FunctionBase* function = registry.GetFunctionByIndex(i);
        if (!function || !function->GetIsVisible())
            continue;
        TFrameKx2Base* frame = function->GetFunctionFrame();
        QString path;
        bool shown = false;
        QAction* item = kx2view::itemOf(form, i, &path, &shown);
        // A view other views open, that no menu item does, is opened by its name as they
        // open it, with what they pass.
        const bool byName = (frame && !frame->GetIsMenuOffered()) || !item;
        if (!byName && (!shown || !item->isEnabled()))
            continue;
        current = function->GetFunctionName();
        if (!only.isEmpty() && !only.contains(current))
            continue;
        TGlobalSelection::GetInstance().setValue(10, account);
        const QSet<QWidget*> before = kx2view::windowsOf(form);
        const QList<QPointer<TFormChild>> single = kx2view::singleHostsOf(frame);
        const int modalsBefore = modals;
        QElapsedTimer clock;
        clock.start();
        if (byName)
            registry.ExecuteFunction(form, current, kx2view::openedWith(current, account));
        else
            item->trigger();
        QList<QPointer<QWidget>> opened;
        kx2test::waitUntil(
            [&] {
                opened.clear();
                for (QWidget* w : kx2view::windowsOf(form))
                    if (!before.contains(w))
                        opened << w;
                return !opened.isEmpty() || kx2view::broughtForward(single) ||
                       modals != modalsBefore;
            },
            frame ? 1500 : 200);
        // A view brought forward where only one may be open is read as well, and left open.
        QList<QPointer<QWidget>> looked = opened;
        if (looked.isEmpty() && frame)
            for (TFormChild* host : registry.GetChildFormList(frame->GetFrameName()))
                looked << host;
        // Read once what it draws stood still a moment, its rows and colours drawn; a view the
        // menu walk lists as showing the day's data once that data came too, however slow the
        // machine (its servers' first answers).
        kx2view::DrawnStill still(80, 20);
        const bool data = listed.value(current).outcome == QLatin1String("shows data");
        const auto holds = [&] {
            for (const QPointer<QWidget>& view : looked)
                if (view && kx2view::holdsData(view))
                    return true;
            return false;
        };
        if (!looked.isEmpty())
            kx2test::waitUntil([&] { return (!data || holds()) && still(looked); },
                               data ? 20000 : 1000);
        // Every tab is read, not only the one in front.
        for (const QPointer<QWidget>& view : looked)
            if (view && view->isVisible())
                kx2view::eachTabShown(view, [&] {
                    if (view)
                        read(view);
                });
        for (const QPointer<QWidget>& view : opened)
            if (view)
                view->close();
        QCoreApplication::processEvents();
        if (trace)
            fprintf(stderr, "walked %s under %s in %lld ms\n", qPrintable(current),
                    qPrintable(scheme), clock.elapsed());
    }
    KX2SetModalHook(answer);
}

// Where a fault was seen: the scheme, the view and the control or the grid's column, without
// the row, the text and the colours, which move with the day's data.
QString placeOf(const QString& fault) {
    static const QRegularExpression cell(QStringLiteral(" cell \\d+,\\d+:| row \\d+:"));
    const QRegularExpressionMatch m = cell.match(fault);
    if (m.hasMatch())
        return fault.left(m.capturedStart()).trimmed();
    const qsizetype view = fault.indexOf(QLatin1String(": "));
    const qsizetype control = view < 0 ? -1 : fault.indexOf(QLatin1String(": "), view + 2);
    const qsizetype end = control < 0 ? -1 : fault.indexOf(QLatin1String(": "), control + 2);
    return (end < 0 ? fault : fault.left(end)).trimmed();
}

// The places a scheme walk of the mode may still find unreadable, one "<mode>: <place>" a
// line in SchemeWalkOpen.txt beside this file: seen and not mended yet, with the reason after
// " # " where one is known.
QStringList openPlaces(const QString& mode) {
    QFile file(QStringLiteral(KX2_TEST_DATA_DIR "/SchemeWalkOpen.txt"));
    QStringList open;
    const QString prefix = mode + QStringLiteral(": ");
    if (file.open(QIODevice::ReadOnly))
        for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n'))
            if (line.startsWith(prefix)) {
                // A reason may follow the place, after " # ".
                const qsizetype reason = line.indexOf(QLatin1String(" # "));
                open << line.mid(prefix.size(), reason < 0 ? -1 : reason - prefix.size()).trimmed();
            }
    return open;
}

TEST_P(SchemeWalkTest, EveryViewIsReadableInEveryDemoScheme) {
    prepareSchemes();
    const QStringList schemes = kx2test::loadDemoSchemes();
    ASSERT_GE(schemes.size(), 2);
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrCancel); });
    KX2SetInputQueryHook([](QDialog&, QLineEdit&) { return int(QDialog::Rejected); });
    KX2SetModalHook([](QDialog&) { return int(QDialog::Rejected); });
    // The books ask for a caption as they open; cancelled, they would not open at all.
    TKx2FunctionRegistry::GetInstance().SuppressCaptionPrompt = true;
    QStringList faults, notChosen;
    const QString account = mode() == "i" ? QStringLiteral("DEMO") : QStringLiteral("A1");
    // KX2_SCHEME_WALK_LANGUAGE=ZHH or CHS logs in in Traditional or Simplified Chinese, to look
    // at the schemes as a Chinese desk draws them (the colours are the same in every language).
    const QString language = qEnvironmentVariable("KX2_SCHEME_WALK_LANGUAGE");
    for (const kx2lang::LoginLanguage& login :
         {kx2lang::traditionalLogin(), kx2lang::simplifiedLogin()})
        if (language == QLatin1String(login.module))
            beforeLogin = login.choose;
    const kx2view::WalkList listed =
        kx2view::readList(QStringLiteral(KX2_TEST_DATA_DIR "/MenuWalkList.md")).value(modeName());
    runDay([&](TFormMain* form) {
        for (const QString& scheme : schemes) {
            if (!chooseOnPreference(form, scheme)) {
                notChosen << scheme;
                continue;
            }
            walkViews(form, scheme, account, listed, faults);
        }
    });
    beforeLogin = nullptr;
    TKx2FunctionRegistry::GetInstance().SuppressCaptionPrompt = false;
    KX2SetModalHook(nullptr);
    KX2SetInputQueryHook(nullptr);
    EXPECT_TRUE(notChosen.isEmpty()) << notChosen.join(u',').toStdString();
    faults.removeDuplicates();
    faults.sort();
    // What the walk saw lies in the build folder, with the places for the list left open.
    QStringList places;
    for (const QString& fault : faults)
        places << modeName() + QStringLiteral(": ") + placeOf(fault);
    places.removeDuplicates();
    QFile found(QDir(QCoreApplication::applicationDirPath())
                    .filePath(QStringLiteral("SchemeWalk-%1.txt").arg(modeName())));
    if (found.open(QIODevice::WriteOnly | QIODevice::Truncate))
        found.write(faults.join(u'\n').toUtf8() + "\n\n" + places.join(u'\n').toUtf8() + '\n');
    const QStringList open = openPlaces(modeName());
    QStringList seen, mended = open;
    for (const QString& fault : faults) {
        mended.removeAll(placeOf(fault));
        if (!open.contains(placeOf(fault)))
            seen << fault;
    }
    EXPECT_TRUE(seen.isEmpty()) << "unreadable in the " << modeName().toStdString() << " walk:\n"
                                << seen.join(u'\n').toStdString();
    // A place no longer seen was mended, or showed no text on this run: told, for its line to
    // be taken off once it stays away.
    if (!mended.isEmpty())
        std::cout << "not seen by the " << modeName().toStdString() << " walk, listed as open:\n"
                  << mended.join(u'\n').toStdString() << std::endl;
}

// A page typed into an open Page view, then a dark scheme chosen on User Preference: the
// memo's ground turns dark under its light text, as it is when opened under that scheme.
TEST_P(SchemeWalkTest, AnOpenPageFollowsTheSchemeChosenOnPreference) {
    prepareSchemes();
    QStringList faults;
    QString lines;
    runDay([&](TFormMain* form) {
        ASSERT_TRUE(chooseOnPreference(form, QStringLiteral("DefaultColor")));
        TKx2PageFrame* page = open<TKx2PageFrame>(form, "MenuMarket", QStringLiteral("Page"));
        ASSERT_NE(page, nullptr);
        TPageFr* frame = page->Frame();
        frame->pageEdit->setFocus();
        QTest::keyClicks(frame->pageEdit, QStringLiteral("1"));
        QTest::keyClick(frame->pageEdit, Qt::Key_Return);
        ASSERT_TRUE(kx2test::waitUntil(
            [&] { return frame->pageMemo->toPlainText().trimmed().size() > 10; }, 8000));
        ASSERT_TRUE(chooseOnPreference(form, QStringLiteral("BlackStyleColor")));
        lines = frame->pageMemo->toPlainText();
        faults = unreadableTexts(page);
        const QImage drawn = frame->pageMemo->viewport()->grab().toImage();
        const QColor ground = drawn.pixelColor(drawn.width() - 4, drawn.height() - 4);
        if (ground.lightness() > 80)
            faults << QStringLiteral("memo ground ") + ground.name();
    });
    EXPECT_FALSE(lines.trimmed().isEmpty());
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Walk, SchemeWalkTest, ::testing::Values("", "i", "ae"),
                         [](const auto& info) { return kx2lang::modeTestName(info.param); });

}  // namespace
