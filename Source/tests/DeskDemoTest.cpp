// The desk as a trader uses it on a demo day: the program's own start-up against the
// simulated servers, its menus triggered as a click triggers them, and what the session
// and the views show afterwards.
#include "Kx2StartUp.h"

#include "CurrencyProcessor.h"

#include "DemoStartUpTest.h"
#include "DemoTickets.h"
#include "DrawnText.h"
#include "DrawnViewChecks.h"
#include "DialogAnswerer.h"
#include "FennickSet.h"
#include "FormChild.h"
#include "GlobalSelection.h"
#include "Kx2Utils.h"
#include "Kx2AMSPriceView.h"
#include "Kx2CTDView.h"
#include "Kx2AccountOrderSummary.h"
#include "Kx2TradeStatistics.h"
#include "rtDialogs.h"
#include "Kx2AccountInfoView.h"
#include "Kx2AccountInfoBaseView.h"
#include "Kx2AccountInfoNoPositionView.h"
#include "AccountInfoRows.h"
#include "Kx2AccountListViewFrm.h"
#include "Kx2PositionView.h"
#include "rtDocking.h"
#include "rtStringGrid.h"
#include "Kx2ModelSet.h"
#include "Kx2FunctionBase.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2OptionsView.h"
#include "Kx2MarketTopView.h"
#include "Kx2FutureView.h"
#include "Kx2FutureEntryView.h"
#include "Kx2OrderEntryView.h"
#include "BtnGroupBox.h"
#include "QuantityEdit.h"
#include "SymbolHistoryEdit.h"
#include "eButton.h"
#include "futureFr.h"
#include "colList.h"
#include "DemoMarket.h"
#include "multiPriceFr.h"
#include "Kx2multiQuote.h"
#include "Kx2MultiPriceFrame.h"
#include "Kx2MarketPriceFrm.h"
#include "rtTabBar.h"
#include "PriceTreeFrame.h"
#include "PriceTreeForm.h"
#include "InputProductIdForm.h"
#include "Kx2PriceDepth.h"
#include <QMimeData>
#include "topPriceFr.h"
#include "MultiPriceOptionsFrame.h"
#include "OptionsPriceFr.h"
#include "NetworkTest.h"
#include "RegionList.h"
#include "rtPing.h"
#include "WaitUntil.h"
#include "LogCapture.h"
#include "PriceEntryEdit.h"
#include "ZUBDlgbox.h"
#include "SEHKManualTradeEntry.h"
#include "Kx2SEHKManualTradeFrm.h"
#include "zubOrderBaseModel.h"
#include "zubOrder.h"
#include "PriceEntryEditM.h"
#include "RegisteredFrames.h"
#include "OrderActionControl.h"
#include "FrozenClock.h"
#include "AccountModel.h"
#include "rtFileDialog.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QDockWidget>
#include <QLabel>
#include <QMenuBar>
#include <QLineEdit>
#include <QFile>
#include <QMenu>
#include <QMap>
#include <QRegularExpression>
#include <cmath>

#include "Kx2ApplicationProfile.h"
#include "UserConfigMgr.h"
#include <QPointer>
#include <cstdio>

#include <memory>

namespace {

using DeskDemoTest = kx2startup::DemoStartUpTest;

// Runs the desk of a mode and calls the step every 20 ms once its default desktop is up, until
// the step says it is done (or a minute has passed); then the desk is closed.
void runDesk(TFormMain*& form, const std::function<bool()>& step) {
    const qint64 started = QDateTime::currentMSecsSinceEpoch();
    kx2startup::every(20, [&form, step, started] {
        form = kx2startup::visibleMainForm();
        const bool late = QDateTime::currentMSecsSinceEpoch() - started > 60000;
        if (!late && (!form || !form->DesktopLoaded() ||
                      (form->ModelSet() && !form->ModelSet()->Built()) || !step()))
            return false;
        if (form)
            form->close();
        return true;
    });
    Kx2StartUp();
}

// Starts the demo's living market over the day's price server, as the demo program runs it,
// an hour into the morning and ten times as fast; with the start-of-day file, the market's
// previous closes go into it as the demo serves them. The fault, if any.
QString startLivingMarket(testpeer::DemoMarket& market, kx2startup::DemoDay& day, bool bodFile) {
    QString error;
    if (!kx2startup::loadDemoMarket(market, day, &error))
        return error;
    if (bodFile)
        market.bindHttp(day.http, day.demoFile(QStringLiteral("bod.txt")));
    market.start();
    return QString();
}

TKx2AMSPriceFrm* firstQuote(TFormMain* form, TFormChild** host = nullptr) {
    for (TFormChild* h : form->HostWindows())
        if (auto* quote = qobject_cast<TKx2AMSPriceFrm*>(h->Frame())) {
            if (host)
                *host = h;
            return quote;
        }
    return nullptr;
}

void typeInto(QLineEdit* box, const QString& text) {
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Return);
}

bool deskReady(TFormMain* form) {
    return form && form->ModelSet() && form->ModelSet()->Built() && form->DesktopLoaded();
}

QAction* menuItem(TFormMain* form, const char* menu, const QString& caption) {
    for (QAction* a : form->TopMenu(QLatin1String(menu))->actions())
        if (a->text().remove(u'&') == caption)
            return a;
    return nullptr;
}

// The last window of the desktop showing a view of the kind; null when there is none.
template <typename View>
View* shownView(TFormMain* form) {
    View* found = nullptr;
    for (TFormChild* host : form->HostWindows())
        if (auto* view = qobject_cast<View*>(host->Frame()))
            found = view;
    return found;
}

// Opens the view registered under the frame name as its menu item does; the view opened
// last of the kind, null when nothing is registered or opened.
template <typename View>
View* openView(TFormMain* form, const char* frameName) {
    TKx2FunctionBase* function =
        TKx2FunctionRegistry::GetInstance().GetFunctionByFrameName(QLatin1String(frameName));
    if (!function)
        return nullptr;
    TKx2FunctionRegistry::GetInstance().ExecuteFunction(form, function->GetFunctionName(), QString());
    return shownView<View>(form);
}

// An account executive's summary report of all accounts runs to its end on a live session:
// monitoring every account asks the order server for items it may not hold, and none of
// that may read as the session being invalid.
TEST_F(DeskDemoTest, AnExecutivesAccountSummaryReportLeavesTheSessionRunning) {
    prepare("ae");
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrOk); });
    const QString pdf = day.dir.filePath("summary.pdf");
    const rt::SaveDialogHook previous =
        rt::setSaveDialogHook([pdf](const rt::SaveDialogRequest&) { return pdf; });
    kx2startup::answerLogin();
    auto done = std::make_shared<bool>(false);
    kx2startup::agreeToAnnouncements(done);
    const qint64 started = QDateTime::currentMSecsSinceEpoch();
    bool asked = false, verifiedAfter = false;
    qint64 reportAt = 0;
    kx2startup::every(20, [&] {
        TFormMain* form = kx2startup::visibleMainForm();
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        if (now - started > 90000) {
            *done = true;
            if (form)
                form->close();
            return true;
        }
        if (!asked) {
            if (!deskReady(form))
                return false;
            QAction* report = menuItem(form, "MenuReport", "Account Daily Summary Report");
            if (!report)
                return false;
            asked = true;
            reportAt = now;
            report->trigger();
            return false;
        }
        // The report hands its data to the report program when it has everything.
        if (!form || (!QFile::exists(pdf + ".data") && now - reportAt < 30000))
            return false;
        // Some time on the session after the report, for late answers to arrive.
        if (now - reportAt < 3000)
            return false;
        verifiedAfter = orderITS::GetInstance() && orderITS::GetInstance()->Verified;
        *done = true;
        form->close();
        return true;
    });
    Kx2StartUp();
    rt::setSaveDialogHook(previous);
    EXPECT_TRUE(asked);
    EXPECT_FALSE(dialogs.texts().contains("Your session is invalid!"))
        << dialogs.texts().join(u'|').toStdString();
    EXPECT_TRUE(QFile::exists(pdf + ".data"));
    EXPECT_TRUE(verifiedAfter);
}

// A code typed into a quote's own symbol box renames the quote everywhere a trader finds it:
// its docked title and tab, its entry of the Windows menu, and the layout a saved desktop
// reopens it with.
TEST_F(DeskDemoTest, AQuoteWhoseCodeWasTypedIsTitledAndSavedByThatCode) {
    prepare(QByteArray());
    kx2startup::answerLogin();
    TFormMain* form = nullptr;
    QStringList seen;
    runDesk(form, [&] {
        TFormChild* host = nullptr;
        TKx2AMSPriceFrm* view = firstQuote(form, &host);
        if (!view)
            return false;
        auto* box = view->findChild<QLineEdit*>(QStringLiteral("symbolEdit"));
        if (!box)
            return false;
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, "700");
        QTest::keyClick(box, Qt::Key_Return);
        seen << box->text();
        seen << host->windowTitle();
        QDockWidget* dock = host->DockClient() ? host->DockClient()->DockWidget() : nullptr;
        seen << (dock ? dock->windowTitle() : QStringLiteral("no dock"));
        QString entry;
        for (QAction* a : form->TopMenu(QStringLiteral("MenuWindow"))->actions())
            if (a->data().value<QObject*>() == host)
                entry = a->text();
        seen << entry;
        const QByteArray layout = view->GetLayoutData();
        seen << QString::fromUtf16(reinterpret_cast<const char16_t*>(layout.constData()),
                                   layout.size() / 2);
        return true;
    });
    ASSERT_EQ(seen.size(), 5) << seen.join(u'|').toStdString();
    EXPECT_EQ(seen[0], "00700");
    EXPECT_EQ(seen[1], "AMS Price 00700");
    EXPECT_EQ(seen[2], "AMS Price 00700");
    EXPECT_TRUE(seen[3].endsWith(" AMS Price 00700")) << seen[3].toStdString();
    EXPECT_TRUE(seen[4].contains("00700")) << seen[4].toStdString();
}

// A quote dragged to the left edge and squeezed there keeps its grids whole: the dock cannot
// become narrower than the quote needs, so the ask side is never cut.
TEST_F(DeskDemoTest, AQuoteDockedAtTheLeftEdgeKeepsItsAskSideWhole) {
    prepare(QByteArray());
    kx2startup::answerLogin();
    int state = 0;
    TFormMain* form = nullptr;
    QString fault = QStringLiteral("the quote never showed its ask");
    runDesk(form, [&] {
        TFormChild* host = nullptr;
        TKx2AMSPriceFrm* view = firstQuote(form, &host);
        if (!view || !host->DockClient())
            return false;
        auto* ask = view->findChild<rt::TStringGrid*>(QStringLiteral("RightPriceGrid"));
        if (!ask)
            return false;
        if (state == 0) {
            bool shown = false;  // the quote's last column holds the ask side's figures
            for (int row = 0; row < ask->RowCount() && !shown; ++row)
                shown = !ask->Cells(ask->ColCount() - 1, row).trimmed().isEmpty();
            if (!shown)
                return false;
            host->DockClient()->DockIntoPanel(0, false);
            state = 1;
            return false;
        }
        QDockWidget* dock = host->DockClient()->DockWidget();
        if (state == 1) {
            form->resizeDocks({dock}, {60}, Qt::Horizontal);
            state = 2;
            return false;
        }
        const int right = ask->mapTo(dock, QPoint(ask->GridWidth(), 0)).x();
        if (form->dockWidgetArea(dock) != Qt::LeftDockWidgetArea)
            fault = QStringLiteral("the quote is not docked at the left edge");
        else
            fault = right <= dock->width()
                    ? QString()
                    : QStringLiteral("ask side ends at %1, the dock at %2").arg(right).arg(dock->width());
        return true;
    });
    EXPECT_TRUE(fault.isEmpty()) << fault.toStdString();
}

// A code the price server does not know is said so where the quote tells its news, and the
// title no longer names the code shown before.
TEST_F(DeskDemoTest, AnUnknownCodeTypedIntoAQuoteIsSaidToBeUnknown) {
    prepare(QByteArray());
    kx2startup::answerLogin();
    TFormMain* form = nullptr;
    QStringList seen;
    qint64 typedAt = 0;
    runDesk(form, [&] {
        TFormChild* host = nullptr;
        TKx2AMSPriceFrm* view = firstQuote(form, &host);
        auto* box = view ? view->findChild<QLineEdit*>(QStringLiteral("symbolEdit")) : nullptr;
        auto* news = view ? view->findChild<QLabel*>(QStringLiteral("freeLabel1")) : nullptr;
        auto* labels = view ? view->findChild<rt::TStringGrid*>(QStringLiteral("LeftPriceGrid"))
                            : nullptr;
        if (!box || !news || !labels)
            return false;
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        if (!typedAt) {
            typeInto(box, "99998");
            typedAt = now;
            return false;
        }
        if (news->text().isEmpty() && now - typedAt < 5000)
            return false;
        // The label column turns red as for any quote that is not live.
        seen << news->text() << host->windowTitle()
             << QString::number(labels->CellColor(0, 1) == 0x000000FF);
        return true;
    });
    ASSERT_EQ(seen.size(), 3);
    EXPECT_EQ(seen[0], "99998 not found");
    EXPECT_EQ(seen[1], "AMS Price 99998");
    EXPECT_EQ(seen[2], "1");
}

// The internet client's network test measures the demo's server: every server of the
// region list names the address its delay is measured against.
TEST_F(DeskDemoTest, TheInternetClientsNetworkTestMeasuresTheDemoServer) {
    prepare("i");
    TPingList pings;
    std::vector<std::unique_ptr<TPingInfo>> owned;
    TRegionLanguageModule names;
    FillPingList(TRegionServers::Read(), names, pings, owned);
    ASSERT_GE(pings.count(), 1);
    TNetworkTest frame(nullptr, &pings);
    rt::TStringGrid* grid = frame.NetworkGrid;
    for (int row = 1; row <= pings.count(); ++row)
        EXPECT_NE(grid->Cells(2, row), "NULL") << grid->Cells(1, row).toStdString();
    if (!rt::TIcmpHandle().isOpen())
        GTEST_SKIP() << "no ICMP socket permitted here: the loopback echo is not measured";
    EXPECT_TRUE(kx2test::waitUntil([&] { return grid->Cells(2, 1) == "< 50"; }))
        << grid->Cells(2, 1).toStdString();
}

// Every menu of the desk's bar opens from the keyboard: Alt and the letter its caption marks.
TEST_F(DeskDemoTest, EveryMenuOfTheBarOpensWithAltAndItsLetter) {
    prepare(QByteArray());
    kx2startup::answerLogin();
    TFormMain* form = nullptr;
    QStringList opened, captions;
    runDesk(form, [&] {
        // The keys go to the desk once it is the active window.
        if (!form->isActiveWindow()) {
            form->activateWindow();
            return false;
        }
        for (QAction* top : form->menuBar()->actions()) {
            if (!top->isVisible() || !top->menu())
                continue;
            captions << top->text();
            const int amp = top->text().indexOf(u'&');
            if (amp < 0 || amp + 1 >= top->text().size())
                continue;
            const QChar key = top->text().at(amp + 1).toUpper();
            QTest::keyClick(form, Qt::Key(key.unicode()), Qt::AltModifier);
            if (kx2test::waitUntil([&] { return top->menu()->isVisible(); }, 2000))
                opened << top->text();
            top->menu()->hide();
            kx2test::waitUntil([&] { return !top->menu()->isVisible(); }, 2000);
        }
        return true;
    });
    EXPECT_GE(captions.size(), 8);
    EXPECT_EQ(opened.join(u'|').toStdString(), captions.join(u'|').toStdString());
}

// Options opens on the demo's index class in every mode, its strikes listed at once and, in
// a wide window, every column of the call side in view.
class DeskOptionsTest : public DeskDemoTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(DeskOptionsTest, OptionsOpenOnTheDemosUnderlyerWithItsStrikes) {
    prepare(GetParam());
    kx2startup::answerLogin();
    auto done = std::make_shared<bool>(false);
    kx2startup::agreeToAnnouncements(done);
    TFormMain* form = nullptr;
    TMultiPriceOptionsFrame* options = nullptr;
    QString symbol;
    int strikes = -1, firstCallColumn = -1, shownFrom = -1;
    QString caption;
    runDesk(form, [&] {
        if (!options) {
            QAction* item = menuItem(form, "MenuMarket", "Options");
            if (!item)
                return true;
            item->trigger();
            for (TFormChild* host : form->HostWindows())
                if (auto* view = qobject_cast<TKx2OptionsFrm*>(host->Frame()))
                    options = view->Frame();
            return !options;
        }
        kx2test::waitUntil([&] { return !options->strikeKeys().isEmpty(); }, 5000);
        // In a wide window the call side shows all its columns, Bid Size first.
        for (TFormChild* host : form->HostWindows())
            if (qobject_cast<TKx2OptionsFrm*>(host->Frame()))
                host->resize(1900, 600);
        auto* ladder = options->findChild<rt::TStringGrid*>(QStringLiteral("MultiPricing"));
        kx2test::waitUntil([&] { return ladder && ladder->LeftCol() == 0; }, 2000);
        firstCallColumn = ladder ? ladder->LeftCol() : -1;
        // The underlyer's box shows its caption from the start, where the code is.
        QLineEdit* box = options->ComboSymbol->lineEdit();
        shownFrom = box ? box->cursorPosition() : -1;
        caption = options->ComboSymbol->currentText();
        symbol = options->Symbol();
        strikes = int(options->strikeKeys().size());
        *done = true;
        return true;
    });
    EXPECT_EQ(symbol, "HHI");
    EXPECT_GT(strikes, 0);
    EXPECT_EQ(firstCallColumn, 0);
    EXPECT_TRUE(caption.startsWith("HHI")) << caption.toStdString();
    EXPECT_EQ(shownFrom, 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, DeskOptionsTest, ::testing::Values("", "i", "ae"),
                         [](const auto& info) {
                             return std::string(*info.param ? info.param : "desk");
                         });

// What a trader finds of one window of the desktop: its view, caption and layout bytes,
// where it is docked, which windows share its tab group and the room it has.
QStringList desktopSnapshot(TFormMain* form) {
    QStringList rows;
    rt::TDockServer* server = form->DockServer();
    for (TFormChild* host : form->HostWindows()) {
        QDockWidget* dock = host->DockClient() ? host->DockClient()->DockWidget() : nullptr;
        QStringList tabs;
        int panel = -2;
        if (dock && server && host->IsDocked()) {
            panel = server->PanelOf(dock);
            if (auto* window = qobject_cast<QMainWindow*>(dock->parentWidget()))
                for (QDockWidget* other : window->tabifiedDockWidgets(dock))
                    tabs << other->windowTitle();
            tabs.sort();
        }
        // A tab behind another shows nothing: its size is the one it last had in front.
        const QWidget* outer = dock ? static_cast<QWidget*>(dock) : host;
        const QString room = outer->visibleRegion().isEmpty()
                                 ? QStringLiteral("behind")
                                 : QStringLiteral("%1x%2").arg(outer->width()).arg(outer->height());
        rows << QStringLiteral("%1 | %2 | panel %3 | tabs %4 | %5 | %6")
                    .arg(host->windowTitle(), host->Frame()->GetFrameName())
                    .arg(panel)
                    .arg(tabs.join(u','), room)
                    .arg(QString::fromLatin1(host->GetLayoutData().toHex()));
    }
    rows.sort();
    return rows;
}

int hostsOf(TFormMain* form, const QString& frameName) {
    int count = 0;
    for (TFormChild* host : form->HostWindows())
        count += host->Frame()->GetFrameName() == frameName;
    return count;
}

// A desktop the trader arranged (a second quote on another code as a tab of the first) comes
// back as it was after the screen was locked and unlocked and after the saved desktop is
// loaded again: the same windows, codes, panels, tab groups and sizes, and a single-window
// view opened afterwards is the one already there.
TEST_F(DeskDemoTest, ALockedOrReloadedDesktopComesBackAsItWas) {
    prepare(QByteArray());
    kx2startup::answerLogin();
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrOk); });
    TFormMain* form = nullptr;
    QStringList arranged, unlocked, reloaded;
    int statusWindows = -1, activeBeforeLock = -1, activeAfterUnlock = -1;
    int stage = 0;
    kx2startup::Settled settled;
    runDesk(form, [&] {
        switch (stage) {
        case 0: {
            TFormChild* first = nullptr;
            if (!firstQuote(form, &first))
                return false;
            TKx2FunctionBase* quote =
                TKx2FunctionRegistry::GetInstance().GetFunctionByFrameName(QStringLiteral("AMSPrice"));
            // One as a tab of the first quote, one beside it.
            for (const char* code : {"700", "388"}) {
                const QList<TFormChild*> before = form->HostWindows();
                TKx2FunctionRegistry::GetInstance().ExecuteFunction(form, quote->GetFunctionName(),
                                                                    QString());
                for (TFormChild* host : form->HostWindows())
                    if (!before.contains(host)) {
                        QDockWidget* target = first->DockClient()->DockWidget();
                        if (QLatin1String(code) == "700")
                            host->DockClient()->DockAsTab(target);
                        else
                            host->DockClient()->DockNextTo(target, Qt::RightDockWidgetArea);
                        typeInto(host->Frame()->findChild<QLineEdit*>(QStringLiteral("symbolEdit")),
                                 QLatin1String(code));
                    }
            }
            ++stage;
            return false;
        }
        case 1:
            if (!settled())
                return false;
            arranged = desktopSnapshot(form);
            // The first quote, behind the tab docked onto it, brought to the front.
            {
                TFormChild* quoteHost = nullptr;
                firstQuote(form, &quoteHost);
                activeBeforeLock = form->HostWindows().indexOf(quoteHost);
                quoteHost->ActivateForm();
            }
            form->ProcessMaskUI(false);
            form->ProcessMaskUI(true);
            ++stage;
            return false;
        case 2:
            if (!settled())
                return false;
            unlocked = desktopSnapshot(form);
            activeAfterUnlock = form->HostWindows().indexOf(TFormChild::LastActiveChild.data());
            form->SaveLayout(TFormMain::ProgramFolder() + QStringLiteral("DockLayout_Default.dmlt"));
            if (QAction* load = menuItem(form, "MenuDesktop", "Load Default Layout"))
                load->trigger();
            ++stage;
            return false;
        case 3: {
            if (!settled())
                return false;
            reloaded = desktopSnapshot(form);
            TKx2FunctionBase* status = TKx2FunctionRegistry::GetInstance().GetFunctionByFrameName(
                QStringLiteral("svrStateWindow"));
            TKx2FunctionRegistry::GetInstance().ExecuteFunction(form, status->GetFunctionName(),
                                                                QString());
            statusWindows = hostsOf(form, QStringLiteral("svrStateWindow"));
            return true;
        }
        }
        return true;
    });
    ASSERT_EQ(arranged.size(), 14) << arranged.join(u'\n').toStdString();
    EXPECT_EQ(unlocked.join(u'\n').toStdString(), arranged.join(u'\n').toStdString());
    // The window that was active before the lock is the active one after Unlock.
    ASSERT_GE(activeBeforeLock, 0);
    EXPECT_EQ(activeAfterUnlock, activeBeforeLock);
    EXPECT_EQ(reloaded.join(u'\n').toStdString(), arranged.join(u'\n').toStdString());
    EXPECT_EQ(statusWindows, 1);
}

// The client default layout from the Desktop menu: loading one that was never saved says so
// and closes nothing; a save says it was kept; a load asks first, and No keeps every view.
TEST_F(DeskDemoTest, TheClientDefaultLayoutIsSavedWithWordAndLoadedOnlyAfterAYes) {
    prepare(QByteArray());
    kx2startup::answerLogin();
    int answer = rt::mrNo;
    kx2test::DialogAnswerer dialogs([&](const rt::DialogRequest& r) {
        return r.buttons == rt::mbYesNo ? answer : int(rt::mrOk);
    });
    TFormMain* form = nullptr;
    QStringList texts;
    QList<TFormChild*> before, afterMissing, afterNo, afterYes;
    QPointer<TFormChild> firstBefore;
    int stage = 0;
    kx2startup::Settled settled;
    runDesk(form, [&] {
        if (!firstQuote(form) || !settled())
            return false;
        QAction* load = menuItem(form, "MenuDesktop", "Load Client Default Layout");
        QAction* save = menuItem(form, "MenuDesktop", "Save As Client Default Layout");
        if (!load || !save)
            return true;
        switch (stage++) {
        case 0:
            before = form->HostWindows();
            firstBefore = before.first();
            load->trigger();
            afterMissing = form->HostWindows();
            save->trigger();
            answer = rt::mrNo;
            load->trigger();
            afterNo = form->HostWindows();
            answer = rt::mrYes;
            load->trigger();
            return false;
        default:
            afterYes = form->HostWindows();
            texts = dialogs.texts();
            return true;
        }
    });
    ASSERT_FALSE(before.isEmpty());
    EXPECT_EQ(afterMissing, before);
    EXPECT_EQ(afterNo, before);
    EXPECT_EQ(afterYes.size(), before.size());
    EXPECT_TRUE(firstBefore.isNull());  // the views were closed and loaded again
    EXPECT_EQ(texts, (QStringList{"No client default layout has been saved.",
                                  "The client default layout has been saved.",
                                  "Close all views and load the client default layout?",
                                  "Close all views and load the client default layout?"}));
}

// A number as a watch list shows it: "1.23%", "+0.5", "30.884M", "1,200".
double shownNumber(QString text) {
    text.remove(u',').remove(u'%').remove(u'+');
    double scale = 1;
    if (text.endsWith(u'K'))
        scale = 1e3;
    else if (text.endsWith(u'M'))
        scale = 1e6;
    else if (text.endsWith(u'B'))
        scale = 1e9;
    if (scale != 1)
        text.chop(1);
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? value * scale : qQNaN();
}

// The market top's lists stand in their order as the trader reads them beside their
// quotes, while the demo's market moves: the gainers are all up, best first, and the most
// active by turnover the largest first. Each list is read every turn of the event loop for
// at least two seconds and twenty reads.
TEST_F(DeskDemoTest, TheMarketTopsListsStandInTheirOrderWhileTheMarketMoves) {
    prepare(QByteArray());
    // The lists change while they are read.
    testpeer::DemoMarket market;
    const QString error = startLivingMarket(market, day, false);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    kx2startup::answerLogin();
    TFormMain* form = nullptr;
    TTopPriceFr* top = nullptr;
    struct Look {
        QString caption, key;
        int column;  // of the value ranked
        bool aboveZero;
        int samples = 0, rows = 0;
        // A fault by the rows it names, with the time and read it was first seen in a run of
        // reads that all showed it.
        QHash<QString, std::pair<qint64, int>> open;
        QStringList lasting;
    };
    QList<Look> looks{{QStringLiteral("Top Up Stocks"), QStringLiteral("MOVEUPSEHK"), 2, true},
                      {QStringLiteral("Most Active Stocks by Turnover"),
                       QStringLiteral("ACTTURNSEHK"), 2, false}};
    int current = -1;
    qint64 since = 0;
    runDesk(form, [&] {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        if (!top) {
            TKx2FunctionBase* market = TKx2FunctionRegistry::GetInstance().GetFunctionByFrameName(
                QStringLiteral("MarketTop"));
            TKx2FunctionRegistry::GetInstance().ExecuteFunction(form, market->GetFunctionName(),
                                                                QString());
            for (TFormChild* host : form->HostWindows())
                if (auto* view = qobject_cast<TKx2MarketTopFrame*>(host->Frame()))
                    top = view->Frame();
            return !top;
        }
        const bool looked = current >= 0 && now - since > 2500 && looks[current].samples >= 20;
        if (current < 0 || looked || now - since > 20000) {
            if (++current >= looks.size())
                return true;
            const int index = top->topBox->findText(looks[current].caption);
            EXPECT_GE(index, 0) << looks[current].caption.toStdString();
            top->topBox->setFocus();
            top->topBox->setCurrentIndex(index);
            since = now;
            return false;
        }
        // The first half second lets the list and its quotes arrive.
        if (now - since < 500)
            return false;
        Look& look = looks[current];
        rt::TStringGrid* grid = top->multiPrice->MultiPricing;
        ++look.samples;
        // Rows past the end of a ranking that got shorter keep their symbols until the list
        // is chosen again: only the rows of the ranking as it stands are read.
        int ranked = 0;
        while (!day.prices->currentValue(look.key, 200 + ranked).isEmpty())
            ++ranked;
        double previous = qInf();
        QString previousSymbol;
        int rows = 0;
        QSet<QString> seen;
        for (int row = 1; row <= ranked && row < grid->RowCount(); ++row) {
            const QString symbol = grid->Cells(0, row).trimmed();
            if (symbol.isEmpty())
                break;
            const double value = shownNumber(grid->Cells(look.column, row));
            if (qIsNaN(value))
                continue;  // its quote has not arrived yet
            ++rows;
            if (look.aboveZero && value <= 0)
                seen << QStringLiteral("%1 at %2").arg(symbol).arg(value);
            if (value > previous)
                seen << QStringLiteral("%1 %2 above %3 %4")
                            .arg(symbol)
                            .arg(value)
                            .arg(previousSymbol)
                            .arg(previous);
            previous = value;
            previousSymbol = symbol;
        }
        look.rows = std::max(look.rows, rows);
        // A quote and the ranking it changes come as two items, so a row may be out of place
        // for the reads between them; one that stays so for a second and ten reads is wrong.
        for (auto it = look.open.begin(); it != look.open.end();)
            it = seen.contains(it.key()) ? std::next(it) : look.open.erase(it);
        for (const QString& fault : seen) {
            auto it = look.open.find(fault);
            if (it == look.open.end())
                it = look.open.insert(fault, {now, 0});
            auto& [first, reads] = it.value();
            if (++reads >= 10 && now - first > 1000 && !look.lasting.contains(fault))
                look.lasting << fault;
        }
        return false;
    });
    for (const Look& look : looks) {
        EXPECT_GE(look.samples, 20) << look.caption.toStdString();
        EXPECT_GT(look.rows, 1) << look.caption.toStdString();
        EXPECT_TRUE(look.lasting.isEmpty())
            << look.caption.toStdString() << ": " << look.lasting.mid(0, 5).join(u'|').toStdString();
    }
}

// A code the price server does not know, typed into a Multi Quote row, is said to be unknown
// in that row.
TEST_F(DeskDemoTest, AnUnknownCodeTypedIntoAMultiQuoteRowIsSaidToBeUnknown) {
    prepare(QByteArray());
    kx2startup::answerLogin();
    TFormMain* form = nullptr;
    TmultiPriceFr* list = nullptr;
    QStringList row;
    qint64 typedAt = 0;
    runDesk(form, [&] {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        if (!list) {
            TKx2FunctionBase* quotes = TKx2FunctionRegistry::GetInstance().GetFunctionByFrameName(
                QStringLiteral("MultiQuote"));
            TKx2FunctionRegistry::GetInstance().ExecuteFunction(form, quotes->GetFunctionName(),
                                                                QString());
            for (TFormChild* host : form->HostWindows())
                if (auto* view = qobject_cast<TKx2multiQuoteFrm*>(host->Frame()))
                    list = view->multiPrice();
            return !list;
        }
        if (!typedAt) {
            list->window()->activateWindow();
            QTest::mouseClick(list->MultiPricing, Qt::LeftButton, {},
                              list->MultiPricing->CellRect(0, 1).center());
            for (QChar ch : QStringLiteral("99998")) {
                QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget()
                                                              : list->MultiPricing;
                QTest::keyClick(target, ch.toLatin1());
            }
            QWidget* target =
                QApplication::focusWidget() ? QApplication::focusWidget() : list->MultiPricing;
            QTest::keyClick(target, Qt::Key_Return);
            typedAt = now;
            return false;
        }
        row.clear();
        for (int c = 0; c < list->MultiPricing->ColCount(); ++c)
            row << list->MultiPricing->Cells(c, 1);
        return row.contains(QStringLiteral("99998 not found")) || now - typedAt > 5000;
    });
    EXPECT_TRUE(row.contains("99998 not found")) << row.join(u'|').toStdString();
    ASSERT_NE(list, nullptr);
}

// The Account menu offers Account Info and P & L on the desk and to an internet client; Account Info opened from it shows the demo account's balances and its positions from the demo's fills.
class DeskAccountTest : public DeskDemoTest,
                        public ::testing::WithParamInterface<std::pair<const char*, const char*>> {};

TEST_P(DeskAccountTest, AccountInfoShowsTheDemoAccountsBalancesAndPositions) {
    const auto [mode, account] = GetParam();
    prepare(mode);
    kx2startup::answerLogin();
    auto done = std::make_shared<bool>(false);
    kx2startup::agreeToAnnouncements(done);
    TFormMain* form = nullptr;
    QStringList offered, summary, positions, currencies, apartSummary;
    QString shown;
    // The internet client's own cash in the base currency as it stands when the summary is
    // read: its 500,000 HKD and its 10,000 USD at the dollar's rate in force (7.80 at the
    // start of the day, 7.81 once the demo's rate moved), its yen held apart.
    const auto ownCash = [] {
        return 500000 +
               10000 * TCurrencyProcessor::GetInstance().GetCurrencys(QStringLiteral("USD")).Rate;
    };
    const auto summaryValue = [](TKx2AccountInfoFrm* view, const QString& token) {
        const int r = view->SummaryRowOf(token);
        return r < 0 ? qQNaN() : QString(view->FMyGridView->Cells(1, r)).remove(u',').toDouble();
    };
    double cashShown = qQNaN(), cashAtRate = qQNaN();
    runDesk(form, [&] {
        TKx2AccountInfoFrm* view = nullptr;
        for (TFormChild* host : form->HostWindows())
            if (auto* info = qobject_cast<TKx2AccountInfoFrm*>(host->Frame()))
                view = info;
        if (!view) {
            // Not on the default desktop: the Account menu opens it.
            for (QAction* item : form->TopMenu(QStringLiteral("MenuAccount"))->actions())
                if (item->isVisible() && item->text().remove(u'&') == QLatin1String("Account Info")) {
                    item->trigger();
                    return false;
                }
            return true;
        }
        // The view follows the selected account.
        if (view->AccountId() != QLatin1String(account)) {
            TGlobalSelection::GetInstance().setValue(10, QLatin1String(account));
            return false;
        }
        for (QAction* item : form->TopMenu(QStringLiteral("MenuAccount"))->actions())
            if (item->isVisible())
                offered << item->text()
                               .replace(QStringLiteral("&&"), QStringLiteral("\x01"))
                               .remove(u'&')
                               .replace(u'\x01', u'&');
        kx2test::waitUntil(
            [&] {
                return (!*mode || !view->FMyGridView->Cells(1, 1).isEmpty()) &&
                       !view->PositionGrid->Cells(0, 1).isEmpty() &&
                       (QLatin1String(mode) != "i" ||
                        std::fabs(summaryValue(view, QStringLiteral("ZUB_CASH_BALANCE")) - ownCash()) <
                            0.005);
            },
            5000);
        cashShown = summaryValue(view, QStringLiteral("ZUB_CASH_BALANCE"));
        cashAtRate = ownCash();
        shown = view->AccountId();
        // Keyed by token: the captions are in the user's language.
        for (int r = 0; r < view->FCurrentRows.size(); ++r)
            summary << view->FCurrentRows[r].token + u'=' + view->FMyGridView->Cells(1, r);
        for (int r = 1; r < view->PositionGrid->RowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < view->PositionGrid->ColCount(); ++c)
                cells << view->PositionGrid->Cells(c, r);
            positions << cells.join(u'|');
        }
        // The internet client's currencies held apart are offered; picking one shows its own
        // balances.
        if (QLatin1String(mode) == "i" && !view->cbCurrency->isHidden()) {
            for (int i = 0; i < view->cbCurrency->count(); ++i)
                currencies << view->cbCurrency->itemText(i);
            const int apart = view->cbCurrency->findText(QStringLiteral("JPY"));
            if (apart >= 0) {
                view->cbCurrency->setCurrentIndex(apart);
                view->cbCurrencyChange();
                for (int r = 0; r < view->FCurrentRows.size(); ++r)
                    apartSummary << view->FCurrentRows[r].token + u'=' + view->FMyGridView->Cells(1, r);
                view->cbCurrency->setCurrentIndex(0);
                view->cbCurrencyChange();
            }
        }
        *done = true;
        return true;
    });
    EXPECT_TRUE(offered.contains("Account Info")) << offered.join(u',').toStdString();
    EXPECT_TRUE(offered.contains("P & L")) << offered.join(u',').toStdString();
    EXPECT_EQ(shown, QLatin1String(account));
    // The account's own figures reach the summary where the mode's servers hold them.
    if (*mode)
        EXPECT_FALSE(summary.filter(QRegularExpression(QStringLiteral("^ZUB_CASH_BALANCE=.+"))).isEmpty())
            << summary.join(u'|').toStdString();
    // The internet client's own account in the base currency: its HKD and USD balances, the
    // dollars at the rate in force (its yen are held apart): 500,000 + 10,000 x 7.80 = 578,000
    // while the dollar stands at 7.80, 578,100 once it moved to 7.81; the start-of-day cash
    // counts its dollars at the same rate; trading limits 800,000 + 0. The NAV is the cash and
    // the holdings at their price: DEMO holds shares from the start, so it is more than the cash.
    if (QLatin1String(mode) == "i") {
        EXPECT_NEAR(cashShown, cashAtRate, 0.005) << summary.join(u'|').toStdString();
        const QString atRate = QLocale(QLocale::English).toString(cashAtRate, 'f', 2);
        for (const QString& row : {QStringLiteral("ZUB_BOD_CASH_BALANCE=") + atRate,
                                   QStringLiteral("ZUB_TRADE_LIMIT=800,000.00"),
                                   QStringLiteral("ZUB_BOD_TRADE_LIMIT=800,000.00")})
            EXPECT_TRUE(summary.contains(row))
                << row.toStdString() << " in " << summary.join(u'|').toStdString();
        const QStringList nav = summary.filter(QRegularExpression(QStringLiteral("^ZUB_NETAV=")));
        ASSERT_EQ(nav.size(), 1) << summary.join(u'|').toStdString();
        EXPECT_GT(QLocale(QLocale::English).toDouble(nav.first().section(u'=', 1)),
                  cashAtRate + 1000)
            << summary.join(u'|').toStdString();
        // Yen are the currency held apart; the dollars are in the group.
        EXPECT_EQ(currencies, (QStringList{"HKD", "JPY"}));
        EXPECT_TRUE(apartSummary.contains(QStringLiteral("ZUB_CASH_BALANCE=1,000,000.00"))) << apartSummary.join(u'|').toStdString();
    }
    // Each position adds up as a hand-check does: previous day plus vouchers plus buys less
    // sells is the net (2,000 held and 1,000 bought give 3,000).
    ASSERT_FALSE(positions.isEmpty());
    const auto number = [](const QString& text) { return QString(text).remove(u',').toDouble(); };
    for (const QString& row : positions) {
        const QStringList c = row.split(u'|');
        ASSERT_EQ(c.size(), 7) << row.toStdString();
        EXPECT_EQ(number(c[1]) + number(c[2]) + number(c[3]) - number(c[4]), number(c[5])) << row.toStdString();
    }
    if (QLatin1String(mode) == "i")
        EXPECT_TRUE(positions.contains(QStringLiteral("00005|2,000|0|1,000|0|3,000|0"))) << positions.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Modes, DeskAccountTest,
                         ::testing::Values(std::make_pair("", "A1"), std::make_pair("i", "DEMO")),
                         [](const auto& info) {
                             return std::string(*info.param.first ? info.param.first : "desk");
                         });

// The executive follows its futures accounts on the position monitor, so its Account menu's
// "Account Info" is the account's figures without positions: opened from the menu on A1, it
// shows the cash the order server holds for A1.
TEST_F(DeskDemoTest, TheExecutivesAccountInfoShowsA1sCashWithoutPositions) {
    prepare("ae");
    kx2startup::answerLogin();
    auto done = std::make_shared<bool>(false);
    kx2startup::agreeToAnnouncements(done);
    TFormMain* form = nullptr;
    QStringList offered;
    QString shown, cash;
    double serverCash = qQNaN();
    bool withPositions = false;
    runDesk(form, [&] {
        TKx2AccountInfoNoPositionFrm* view = nullptr;
        for (TFormChild* host : form->HostWindows()) {
            if (auto* info = qobject_cast<TKx2AccountInfoNoPositionFrm*>(host->Frame()))
                view = info;
            if (qobject_cast<TKx2AccountInfoFrm*>(host->Frame()))
                withPositions = true;
        }
        if (!view) {
            for (QAction* item : form->TopMenu(QStringLiteral("MenuAccount"))->actions())
                if (item->isVisible() && item->text().remove(u'&') == QLatin1String("Account Info")) {
                    item->trigger();
                    return false;
                }
            return true;
        }
        TKx2AccountInfoBaseFrame* frame = view->Frame;
        if (frame->AccountId() != QLatin1String("A1")) {
            TGlobalSelection::GetInstance().setValue(10, QStringLiteral("A1"));
            return false;
        }
        const QString caption = AccountInfoRowCaption(156, frame->FCaptions);
        for (int r = 0; r < frame->FMyGridView->RowCount(); ++r)
            if (frame->FMyGridView->Cells(0, r) == caption)
                cash = frame->FMyGridView->Cells(1, r);
        // The view may draw the account's start before the server's image of it comes, and the
        // demo's resting orders of A1 fill as the market runs: the cash is the server's as it
        // stands when the view is read.
        serverCash = day.orders->account(QStringLiteral("A1")).value(156).toDouble();
        if (cash.trimmed().isEmpty() || std::fabs(QString(cash).remove(u',').toDouble() - serverCash) > 0.005)
            return false;
        shown = frame->AccountId();
        for (QAction* item : form->TopMenu(QStringLiteral("MenuAccount"))->actions())
            if (item->isVisible())
                offered << item->text().remove(u'&');
        *done = true;
        return true;
    });
    EXPECT_TRUE(offered.contains("Account Info")) << offered.join(u',').toStdString();
    EXPECT_FALSE(withPositions);
    EXPECT_EQ(shown, "A1");
    EXPECT_NEAR(QString(cash).remove(u',').toDouble(), serverCash, 0.005) << cash.toStdString();
}

// The Account menu's "Shortcut" opens the account explorer; the executive's "<Show All>"
// lists the demo accounts, and the desk offers the stock margins.
class DeskExplorerTest : public DeskDemoTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(DeskExplorerTest, ShortcutOpensTheExplorerOnTheUsersAccounts) {
    const char* mode = GetParam();
    // The demo's colour schemes, as the quick start's run folder has them.
    ASSERT_TRUE(QFile::copy(QStringLiteral(KX2_REPO_DIR "/demo/zubProfile.ini"), day.dir.filePath("zubProfile.ini")));
    prepare(mode);
    kx2startup::answerLogin();
    auto done = std::make_shared<bool>(false);
    kx2startup::agreeToAnnouncements(done);
    TFormMain* form = nullptr;
    bool listsA1 = false;
    QStringList offered;
    rt::TColor selectedBack = 0, selectedText = 0;
    runDesk(form, [&] {
        TKx2AccountListViewFrm* explorer = nullptr;
        for (TFormChild* host : form->HostWindows())
            if (auto* f = qobject_cast<TKx2AccountListViewFrm*>(host->Frame()))
                explorer = f;
        if (!explorer) {
            for (QAction* a : form->TopMenu(QStringLiteral("MenuAccount"))->actions())
                if (a->isVisible())
                    offered << a->text().replace(QStringLiteral("&&"), QStringLiteral("&"));
            QAction* item = menuItem(form, "MenuAccount", QStringLiteral("Shortcut"));
            if (item)
                item->trigger();
            return !item;
        }
        selectedBack = explorer->gridAccountList->SelectedColor();
        selectedText = explorer->gridAccountList->FontColor();
        // The executive's accounts arrive from the order server: read them again until in.
        explorer->comboUserSelect->setCurrentIndex(0);
        explorer->RefreshData();
        *done = !*mode;
        for (int r = 1; r <= explorer->ShownCount(); ++r)
            if (explorer->ShownAccount(r)->AccountID == QLatin1String("A1"))
                *done = listsA1 = true;
        return *done;
    });
    EXPECT_TRUE(offered.contains("Shortcut")) << offered.join(u',').toStdString();
    // The colours keep the selected account readable, whichever of the demo's schemes an earlier
    // session of this home chose: its text stands out from the selection as the scheme walk
    // asks of every text.
    EXPECT_GE(kx2test::contrastRatio(rt::toQColor(selectedBack), rt::toQColor(selectedText)), 3.0)
        << rt::toQColor(selectedBack).name().toStdString() << " under " << rt::toQColor(selectedText).name().toStdString();
    if (*mode)
        EXPECT_TRUE(listsA1);
    else
        EXPECT_TRUE(offered.contains("Company & Stock Available Margin")) << offered.join(u',').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Modes, DeskExplorerTest, ::testing::Values("", "ae"),
                         [](const auto& info) { return std::string(*info.param ? info.param : "desk"); });

// The Qux desk's Account menu opens its own position view, which shows the account chosen in
// its account box.
TEST_F(DeskDemoTest, TheQuxDeskOpensItsPositionViewOnTheChosenAccount) {
    prepare("qux");
    kx2startup::answerLogin();
    auto done = std::make_shared<bool>(false);
    kx2startup::agreeToAnnouncements(done);
    TFormMain* form = nullptr;
    TKx2PositionViewFrm* view = nullptr;
    QString caption;
    QStringList settings;
    runDesk(form, [&] {
        view = nullptr;
        for (TFormChild* host : form->HostWindows())
            if (auto* f = qobject_cast<TKx2PositionViewFrm*>(host->Frame()))
                view = f;
        if (!view) {
            QAction* item = menuItem(form, "MenuAccount", QStringLiteral("Position View"));
            if (item)
                item->trigger();
            return !item;
        }
        view->SetAccount(QStringLiteral("A1"));
        caption = view->GetTitleCaption();
        for (const char* key : {"DataPoweredBy", "positionView"})
            settings << TKx2ApplicationProfile::GetInstance().getValue(QStringLiteral("CLIENT APP"),
                                                                       QLatin1String(key));
        *done = true;
        return true;
    });
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(caption.startsWith(QStringLiteral("Position View - A1"))) << caption.toStdString();
    // The variant is the desk with its own settings: what it does not set is the desk's (the
    // price feed's panel of the status bar), what it sets is its own.
    EXPECT_EQ(settings.join(u'|').toStdString(), "Demo feed|Qux");
}

// The HHI futures of the palette's tree once they have arrived, expanding HHI on the way;
// null until then.
TPriceTreeNode* hhiFutures(TPriceTreeFrm* tree) {
    TPriceTreeNode* hhi = tree->NodeOfKey(QStringLiteral("HHI"));
    if (!hhi)
        return nullptr;
    TPriceTreeNode* futures = tree->NodeOfKey(QStringLiteral("HHI_Future"));
    if (!futures)
        tree->ExpandNode(hhi);
    return futures && futures->Count() > 0 ? futures : nullptr;
}

// The Market menu's Multi Quote Palette: an HHI future dragged from its product tree lands in
// "Multi Quote 2".
TEST_F(DeskDemoTest, APaletteTakesAFutureDroppedFromItsTree) {
    prepare(QByteArray());
    kx2startup::answerLogin();
    TFormMain* form = nullptr;
    TKx2MultiPriceFrm* palette = nullptr;
    QString dropped, seen;
    runDesk(form, [&] {
        if (!palette) {
            // Without one the test ends and says so.
            palette = openView<TKx2MultiPriceFrm>(form, "Multi Quote Palette");
            return palette == nullptr;
        }
        TPriceTreeFrm* tree = palette->TreeView;
        seen = tree->GetExchangeList() + " / " + tree->Exchange() + " / " +
               QString::number(tree->Root()->Count());
        TPriceTreeNode* futures = hhiFutures(tree);
        if (!futures)
            return false;
        tree->tvPriceTree->MakeVisible(futures->Child(0));
        tree->tvPriceTree->SetSelection(futures->Child(0));
        palette->PageControl1->setCurrentIndex(4);
        TmultiPriceFr* list = palette->multiQuote[1];
        QMimeData mime;
        mime.setData(QStringLiteral("application/x-kx2-pricetree"), futures->Child(0)->Text.toUtf8());
        const QPoint at = list->MultiPricing->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(list->MultiPricing, &enter);
        QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(list->MultiPricing, &drop);
        dropped = list->getSymbol(0);
        return true;
    });
    ASSERT_NE(palette, nullptr) << "the Market menu offers no Multi Quote Palette";
    EXPECT_TRUE(dropped.startsWith("HHI")) << dropped.toStdString() << " " << seen.toStdString();
}

// Every row of an underlyer in Underlyer Price carries its code and name once the demo's
// market moves its quotes, the back months as much as the front month: each image there is
// followed by the start-of-day file's defaults, which the rows must not take for the whole
// message. The name column holds the longest of them whole.
TEST_F(DeskDemoTest, UnderlyerPriceNamesEveryMonthWhileTheMarketMoves) {
    prepare(QByteArray());
    testpeer::DemoMarket market;
    const QString error = startLivingMarket(market, day, true);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    kx2startup::answerLogin();
    TFormMain* form = nullptr;
    TKx2futurefrm* view = nullptr;
    QStringList faults;
    int rows = 0;
    runDesk(form, [&] {
        if (!view) {
            view = openView<TKx2futurefrm>(form, "Underlyer Price");
            if (view)
                view->Frame()->setUnderlyer(QStringLiteral("HHI"));
            return !view;
        }
        TmultiPriceFr* prices = view->Frame()->prices;
        TcolList* columns = prices->getColList();
        rt::TStringGrid* grid = prices->MultiPricing;
        const int symbolCol = columns->indexOf(QStringLiteral("0"));
        const int nameCol = columns->indexOf(QStringLiteral("21"));
        const int lastCol = columns->indexOf(QStringLiteral("3"));
        const int volumeCol = columns->indexOf(QStringLiteral("17"));
        // Until the market has traded every month since its image.
        rows = prices->getCount();
        for (int r = 1; r <= rows; ++r)
            if (!prices->getSymbol(r - 1).contains(u'/') &&
                (grid->Cells(lastCol, r).isEmpty() || grid->Cells(volumeCol, r).isEmpty()))
                return false;
        faults.clear();
        for (int r = 1; r <= rows; ++r) {
            const QString symbol = prices->getSymbol(r - 1);
            if (grid->Cells(symbolCol, r) != symbol || grid->Cells(nameCol, r).trimmed().isEmpty())
                faults << symbol + ": \"" + grid->Cells(symbolCol, r) + "\" \"" +
                              grid->Cells(nameCol, r) + "\"";
        }
        // Read as the rows stand, before any paint could widen what they cut: the names are
        // whole as soon as they are there.
        if (grid->ColWidths(nameCol) < grid->ContentWidth(nameCol))
            faults << QStringLiteral("the names need %1 of %2")
                          .arg(grid->ContentWidth(nameCol))
                          .arg(grid->ColWidths(nameCol));
        return rows > 0;
    });
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(rows, 7);  // four months and three calendar spreads
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'|').toStdString();
}

}  // namespace

namespace {

using DeskPaletteRestartTest = kx2startup::DemoStartUpTest;

TKx2MultiPriceFrm* openPalette(TFormMain* form) {
    if (auto* palette = shownView<TKx2MultiPriceFrm>(form))
        return palette;
    return openView<TKx2MultiPriceFrm>(form, "Multi Quote Palette");
}

// A user tab made in the palette from its tree's HHI futures is saved with the desktop and is
// there again, with its contracts, when the program starts once more on the same folder.
TEST_F(DeskPaletteRestartTest, AUserTabComesBackInTheNextStartUp) {
    prepare(QByteArray());
    kx2startup::answerLogin();
    TFormMain* form = nullptr;
    QStringList madeTabs, made;
    runDesk(form, [&] {
        TKx2MultiPriceFrm* palette = openPalette(form);
        if (!palette)
            return true;
        TPriceTreeFrm* tree = palette->TreeView;
        TPriceTreeNode* futures = hhiFutures(tree);
        if (!futures)
            return false;
        tree->tvPriceTree->MakeVisible(futures);
        tree->tvPriceTree->SetSelection(futures);
        TmultiPriceFr* list = palette->AddToNewFuturesClick();
        for (int i = 0; list && i < list->getCount(); ++i)
            made << list->getSymbol(i);
        for (const auto& tab : palette->UserFutureTabs())
            madeTabs << tab.first;
        if (TFormChild* host = TFormChild::HostOf(palette))
            host->resize(900, 500);
        // A picture asked for is taken once the view has drawn what it was given.
        if (qEnvironmentVariableIsSet("KX2_RENDER_DIR"))
            kx2test::waitUntil([] { return false; }, 1500);
        QCoreApplication::processEvents();
        kx2startup::renderIfAsked(palette, QStringLiteral("palette-usertab-made"));
        form->SaveLayout(TFormMain::ProgramFolder() + QStringLiteral("DockLayout_Default.dmlt"));
        return true;
    });
    ASSERT_EQ(madeTabs, QStringList{"MyFuture0"});
    ASSERT_FALSE(made.isEmpty());

    // The next start: a program of its own on the same folder and servers.
    bool ended = false;
    const QByteArray output = kx2startup::runChildProgram(
        QStringLiteral("DeskPaletteRestartChild.*"), QStringLiteral("KX2_PALETTE_CHILD"),
        day.dir.path(), &ended);
    EXPECT_TRUE(ended) << output.right(3000).toStdString();
    QString backTabs, back;
    for (const QByteArray& line : output.split('\n')) {
        if (line.startsWith("palette tabs: "))
            backTabs = QString::fromUtf8(line.mid(14)).trimmed();
        if (line.startsWith("palette list: "))
            back = QString::fromUtf8(line.mid(14)).trimmed();
    }
    EXPECT_EQ(backTabs, madeTabs.join(u',')) << output.right(3000).toStdString();
    EXPECT_EQ(back, made.join(u','));
}

// The next start of the test above: the program on the folder its parent saved the desktop
// in, which says what the palette's user tabs hold.
TEST(DeskPaletteRestartChild, SaysWhatTheUserTabsHold) {
    const QString folder = qEnvironmentVariable("KX2_PALETTE_CHILD");
    if (folder.isEmpty())
        GTEST_SKIP() << "run by DeskPaletteRestartTest";
    QDir::setCurrent(folder);
    TUserConfigMgr::SetInstance(std::make_unique<TUserConfigMgr>(folder + "/user"));
    TKx2ApplicationProfile::SetInstance(std::make_unique<TKx2ApplicationProfile>());
    kx2startup::answerLogin();
    TFormMain* form = nullptr;
    runDesk(form, [&] {
        kx2startup::agreeToShownAnnouncement();
        auto* palette = shownView<TKx2MultiPriceFrm>(form);
        if (!palette)
            return true;
        QStringList tabs, symbols;
        for (const auto& tab : palette->UserFutureTabs())
            tabs << tab.first;
        if (!palette->UserFutureTabs().isEmpty()) {
            TmultiPriceFr* list = palette->UserFutureTabs().first().second;
            for (int i = 0; i < list->getCount(); ++i)
                symbols << list->getSymbol(i);
            palette->PageControl1->setCurrentIndex(palette->PageControl1->count() - 1);
        }
        // A picture asked for is taken once the view has drawn what it was given.
        if (qEnvironmentVariableIsSet("KX2_RENDER_DIR"))
            kx2test::waitUntil([] { return false; }, 1500);
        QCoreApplication::processEvents();
        kx2startup::renderIfAsked(palette, QStringLiteral("palette-usertab-back"));
        std::printf("palette tabs: %s\npalette list: %s\n", qPrintable(tabs.join(u',')),
                    qPrintable(symbols.join(u',')));
        std::fflush(nullptr);
        return true;
    });
}

}  // namespace

namespace {

// A Multi Quote quantity button copies the selected row's code and the quantity, rounded up
// to the code's board lot, into the desk's open tickets: a stock into the stock ticket, a
// future into the futures ticket.
TEST_F(DeskDemoTest, AMultiQuoteQuantityButtonFillsTheTicket) {
    prepare(QByteArray());
    kx2startup::AnsweredLogin login;
    struct Case {
        const char* symbol;
        int button;  // of the captions "1500,2000,999,3,..."
        const char* ticket;
        double quantity;
    };
    const Case cases[] = {
        {"00939", 0, "stock", 2000},   // lot 1000
        {"00939", 1, "stock", 2000},
        {"00939", 2, "stock", 1000},
        {"HHIZ6", 3, "futures", 3},    // lot 1
    };
    TFormMain* form = nullptr;
    TKx2multiQuoteFrm* quotes = nullptr;
    TKx2OrderEntryFrm* stock = nullptr;
    TKx2FutureEntryFrm* futures = nullptr;
    QString failure;
    QStringList seen;
    runDesk(form, [&] {
        if (!quotes) {
            quotes = openView<TKx2multiQuoteFrm>(form, "MultiQuote");
            stock = kx2startup::openFromOrderMenu<TKx2OrderEntryFrm>(
                form, QStringLiteral("Order Entry"), failure);
            futures = kx2startup::openFromOrderMenu<TKx2FutureEntryFrm>(
                form, QStringLiteral("FutureEntry"), failure);
            if (!quotes || !stock || !futures)
                return true;
            // The caption's "Show" button brings the quantity buttons up.
            for (TZubButton* button : quotes->GetZubButton())
                if (button->ButtonID == 3)
                    quotes->handleZubBtnClick(button);
            quotes->QtyButtons()->setBtnCaption(QStringLiteral("1500,2000,999,3,5,10,20,50,100,200"));
            quotes->multiPrice()->setSymbol(0, QStringLiteral("00939"));
            quotes->multiPrice()->setSymbol(1, QStringLiteral("HHIZ6"));
            return false;
        }
        TmultiPriceFr* list = quotes->multiPrice();
        // Each row has its image (and so its lot) before a button is clicked.
        if (list->MultiPricing->Cells(3, 1).isEmpty() || list->MultiPricing->Cells(3, 2).isEmpty())
            return false;
        if (TFormChild* host = TFormChild::HostOf(quotes))
            host->resize(700, 300);
        EXPECT_TRUE(quotes->pQtyButton->isVisible());
        for (const Case& c : cases) {
            const int row = QLatin1String(c.symbol) == "00939" ? 1 : 2;
            QTest::mouseClick(list->MultiPricing, Qt::LeftButton, {},
                              list->MultiPricing->CellRect(1, row).center());
            QTest::mouseClick(quotes->QtyButtons()->Buttons().at(c.button), Qt::LeftButton);
            QCoreApplication::processEvents();
            const bool isStock = QLatin1String(c.ticket) == "stock";
            const QString symbol = isStock ? stock->eSymbol->lineEdit()->text().trimmed()
                                           : futures->cmbSymbol->lineEdit()->text().trimmed();
            const QString qty = (isStock ? stock->eQty->text() : futures->editQty->Text())
                                    .remove(u',').trimmed();
            seen << QStringLiteral("%1 %2 -> %3 %4 %5")
                        .arg(QLatin1String(c.symbol))
                        .arg(quotes->QtyButtons()->Buttons().at(c.button)->text(),
                             QLatin1String(c.ticket), symbol, qty);
            EXPECT_EQ(symbol, QLatin1String(c.symbol)) << seen.last().toStdString();
            EXPECT_EQ(qty.toDouble(), c.quantity) << seen.last().toStdString();
        }
        kx2startup::renderIfAsked(quotes, QStringLiteral("multiquote-buttons"));
        kx2startup::renderIfAsked(stock, QStringLiteral("multiquote-stock-ticket"));
        kx2startup::renderIfAsked(futures, QStringLiteral("multiquote-futures-ticket"));
        return true;
    });
    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
    ASSERT_NE(quotes, nullptr);
    EXPECT_EQ(seen.size(), 4) << seen.join(u'|').toStdString();
}

}  // namespace

namespace {

// After hours the desk's futures ticket offers "T+1" for an HKFE contract; ticked, the order
// goes out as a T+1 order, where without it the refusal says what to do.
// The futures ticket opened from the Order menu, with A1 typed into it once the account
// model lets the dealer use A1: false while it waits, or when the ticket did not open (the
// reason in `failure`).
bool futuresTicketOnA1(TFormMain* form, TKx2FutureEntryFrm*& futures, QString& failure) {
    if (!futures) {
        futures = kx2startup::openFromOrderMenu<TKx2FutureEntryFrm>(
            form, QStringLiteral("FutureEntry"), failure);
        return false;
    }
    TAccountModel* accounts = TAccountModel::GetInstance();
    if (!accounts || !accounts->CanAccessAccount(QStringLiteral("A1")))
        return false;
    kx2test::typeKeys(futures->editAccount, QStringLiteral("A1"));
    return true;
}

TEST_F(DeskDemoTest, AfterHoursAFutureGoesOutWithTheTicketsTPlusOneBox) {
    prepare(QByteArray());
    ASSERT_TRUE(addDeskDatabase());
    kx2startup::AnsweredLogin login;
    TFormMain* form = nullptr;
    TKx2FutureEntryFrm* futures = nullptr;
    QString failure;
    bool boxShown = false;
    QString refusal;
    TzubOrder* placed = nullptr;
    runDesk(form, [&] {
        if (!futuresTicketOnA1(form, futures, failure))
            return !failure.isEmpty();
        kx2test::typeKeys(futures->cmbSymbol->lineEdit(), QStringLiteral("HSIZ4"));
        QTest::keyClick(futures->cmbSymbol->lineEdit(), Qt::Key_Return);
        if (!kx2test::waitUntil([&] { return !futures->cbAHFT->isHidden(); }, 5000)) {
            failure = QStringLiteral("no T+1 box for HSIZ4");
            return true;
        }
        boxShown = futures->cbAHFT->isVisibleTo(futures);
        // The after-hours session of the exchange's clock.
        kx2test::FrozenClock evening(QDateTime(QDate(2026, 12, 30), QTime(18, 0)));
        TZUBOrderBaseList* list = TOrderActionControl::GetInstance()->OrderList;
        const QSet<QString> before = kx2startup::orderNumbers(list);
        futures->editPrice->SetValue(19700.0);
        futures->editQty->SetValue(1);
        const int asked = login.dialogs.count();
        QTest::mouseClick(futures->btnBuy, Qt::LeftButton);
        refusal = login.dialogs.texts().mid(asked).join(QLatin1String(" / "));
        // The refused entry may have been cleared: the trader enters it again, ticked.
        if (futures->editAccount->text().trimmed().isEmpty())
            kx2test::typeKeys(futures->editAccount, QStringLiteral("A1"));
        if (futures->cmbSymbol->currentText().trimmed().isEmpty()) {
            kx2test::typeKeys(futures->cmbSymbol->lineEdit(), QStringLiteral("HSIZ4"));
            QTest::keyClick(futures->cmbSymbol->lineEdit(), Qt::Key_Return);
        }
        futures->editPrice->SetValue(19700.0);
        futures->editQty->SetValue(1);
        futures->cbAHFT->setChecked(true);
        QTest::mouseClick(futures->btnBuy, Qt::LeftButton);
        kx2test::waitUntil(
            [&] {
                for (int i = 0; list && i < list->getOrderCount() && !placed; ++i) {
                    TzubOrder* o = list->getOrderByIndex(i);
                    if (!before.contains(o->zubOrderNo) && o->symbol == QLatin1String("HSIZ4"))
                        placed = o;
                }
                return placed != nullptr;
            },
            10000);
        if (!placed)
            failure = QStringLiteral("the T+1 order never came back: ") + login.questions();
        return true;
    });
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    EXPECT_TRUE(boxShown);
    EXPECT_TRUE(refusal.contains(QLatin1String("T+1 session can only place T+1 order")))
        << refusal.toStdString();
    EXPECT_TRUE(refusal.contains(QLatin1String("Tick \"T+1\""))) << refusal.toStdString();
    ASSERT_NE(placed, nullptr);
    EXPECT_TRUE(placed->flags2 & 0x200) << placed->flags2;
}

// The futures ticket as the trader works it: its price and quantity arrows stand inside
// their fields, and typing an option (whose exchange shows the T+1 box) leaves Buy, Sell and
// the quantity field where the mouse found them.
TEST_F(DeskDemoTest, EnterFuturesKeepsItsControlsInPlaceAsAnOptionIsTyped) {
    prepare(QByteArray());
    ASSERT_TRUE(addDeskDatabase());
    kx2startup::AnsweredLogin login;
    TFormMain* form = nullptr;
    TKx2FutureEntryFrm* futures = nullptr;
    QString failure;
    QStringList cut;
    QList<QPoint> before, after;
    const auto places = [&] {
        QList<QPoint> at;
        for (QWidget* w : {static_cast<QWidget*>(futures->btnBuy),
                           static_cast<QWidget*>(futures->btnSell),
                           static_cast<QWidget*>(futures->editQty)})
            at << w->mapTo(futures, QPoint(0, 0));
        return at;
    };
    runDesk(form, [&] {
        if (!futuresTicketOnA1(form, futures, failure))
            return !failure.isEmpty();
        futures->grab();
        cut = kx2view::cutSpinButtons(futures);
        before = places();
        kx2test::typeKeys(futures->cmbSymbol->lineEdit(), QStringLiteral("HHI6820L6"));
        QTest::keyClick(futures->cmbSymbol->lineEdit(), Qt::Key_Return);
        if (!kx2test::waitUntil([&] { return !futures->cbAHFT->isHidden(); }, 5000))
            failure = QStringLiteral("no T+1 box for HHI6820L6: ") + futures->lSymbolName->text();
        futures->grab();
        cut << kx2view::cutSpinButtons(futures);
        after = places();
        return true;
    });
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    EXPECT_TRUE(cut.isEmpty()) << cut.join(u'\n').toStdString();
    EXPECT_EQ(after, before);
}

// A manual trade the order server refuses is not silent: the dealer reads the server's
// reason in the reject pop-up.
TEST_F(DeskDemoTest, AManualTradeTheServerRefusesPopsUpWithItsReason) {
    prepare(QByteArray());
    ASSERT_TRUE(addDeskDatabase());
    kx2startup::AnsweredLogin login;
    kx2test::LogCapture log;
    TFormMain* form = nullptr;
    TKx2SEHKManualTradeFrm* view = nullptr;
    QString popup;
    runDesk(form, [&] {
        if (!view) {
            view = openView<TKx2SEHKManualTradeFrm>(form, "ManualTrade");
            return !view;
        }
        TAccountModel* accounts = TAccountModel::GetInstance();
        if (!accounts || !accounts->CanAccessAccount(QStringLiteral("A1")))
            return false;
        TKx2SEHKManualTradeEntryFrm* e = view->Entry();
        e->eAccount->setText(QStringLiteral("A1"));
        // No such stock: the server refuses the trade.
        e->eSymbol->setSymbol(QStringLiteral("99998"));
        e->ePrice->setText(QStringLiteral("10"));
        e->eQuantity->setText(QStringLiteral("1,000"));
        e->eCounterBroker->setText(QStringLiteral("1234"));
        kx2startup::renderIfAsked(view, QStringLiteral("manual-trade-desk"));
        e->bSubmitClick();
        kx2test::waitUntil(
            [&] {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* box = qobject_cast<TZUBDlgbox*>(w))
                        if (box->isVisible() &&
                            box->DisplayMemo->toPlainText().contains(QLatin1String("99998")))
                            popup = box->DisplayMemo->toPlainText();
                return !popup.isEmpty();
            },
            10000);
        return true;
    });
    EXPECT_TRUE(popup.contains(QLatin1String("Invalid symbol"), Qt::CaseInsensitive))
        << popup.toStdString() << " asked " << login.questions().toStdString() << "\n"
        << log.texts().filter(QStringLiteral("99998")).join(QLatin1String("\n")).toStdString();
}

// Options with the demo account chosen: its caption names the account, and the call side's
// position column shows A1's filled HHI 6820 December call on the 6820 strike.
TEST_F(DeskDemoTest, OptionsShowTheChosenAccountsPosition) {
    prepare(QByteArray());
    kx2startup::AnsweredLogin login;
    TFormMain* form = nullptr;
    TKx2OptionsFrm* view = nullptr;
    QString cell, caption, state;
    const qint64 started = QDateTime::currentMSecsSinceEpoch();
    runDesk(form, [&] {
        if (!view) {
            QAction* item = menuItem(form, "MenuMarket", "Options");
            if (!item)
                return true;
            item->trigger();
            for (TFormChild* host : form->HostWindows())
                if (auto* v = qobject_cast<TKx2OptionsFrm*>(host->Frame())) {
                    view = v;
                    host->resize(1500, 500);
                }
            TGlobalSelection::GetInstance().setValue(10, QStringLiteral("A1"));
            return !view;
        }
        TMultiPriceOptionsFrame* frame = view->Frame();
        const int col = frame->CallPositionColIndex;
        const int position = frame->OptionsPriceFr->positionOf(QStringLiteral("HHI6820L6"), true);
        rt::TStringGrid* grid = frame->OptionsPriceFr->MultiPricing;
        state = QStringLiteral("account %1 column %2 position %3").arg(view->SelectedAccount()).arg(col).arg(position);
        if (col >= 0 && position >= 0 && position + 2 < grid->RowCount())
            cell = grid->Cells(col, position + 2).trimmed();
        caption = view->windowTitle();
        const bool late = QDateTime::currentMSecsSinceEpoch() - started > 30000;
        if (cell.isEmpty() && !late)
            return false;
        if (position >= 0)
            grid->setTopRow(qMax(grid->FixedRows(), position + 2 - 5));
        // A picture asked for is taken once the view has drawn what it was given.
        if (qEnvironmentVariableIsSet("KX2_RENDER_DIR"))
            kx2test::waitUntil([] { return false; }, 300);
        QCoreApplication::processEvents();
        kx2startup::renderIfAsked(TFormChild::HostOf(view), QStringLiteral("options-a1-position"));
        return true;
    });
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(cell, "5") << state.toStdString();
    EXPECT_TRUE(caption.contains("A1")) << caption.toStdString();
}

}  // namespace

namespace {

// The price depth's product id button: the dialog's tree picker gives an HHI future, OK takes
// it, and the depth follows that contract.
TEST_F(DeskDemoTest, ThePriceDepthFollowsAContractPickedFromTheProductIdDialog) {
    prepare(QByteArray());
    kx2startup::answerLogin();
    TFormMain* form = nullptr;
    TKx2PriceDepthFrm* depth = nullptr;
    QString picked, typed, shown, title;
    bool clicked = false;
    runDesk(form, [&] {
        if (!depth) {
            depth = openView<TKx2PriceDepthFrm>(form, "PriceDepth");
            return !depth;
        }
        if (!clicked) {
            clicked = true;
            TZubButton* input = nullptr;
            for (TZubButton* button : depth->GetZubButton())
                if (button->ButtonID == 18)
                    input = button;
            if (!input)
                return true;
            QTimer::singleShot(0, [&] {
                auto* dialog = qobject_cast<TInputProductId*>(QApplication::activeModalWidget());
                if (!dialog)
                    return;
                QTimer::singleShot(0, [&] {
                    auto* picker = qobject_cast<TPriceTree*>(QApplication::activeModalWidget());
                    if (!picker)
                        return;
                    TPriceTreeFrm* tree = picker->Tree();
                    TPriceTreeNode* futures = nullptr;
                    kx2test::waitUntil([&] { return (futures = hhiFutures(tree)) != nullptr; }, 10000);
                    if (futures) {
                        tree->tvPriceTree->MakeVisible(futures->Child(0));
                        tree->tvPriceTree->SetSelection(futures->Child(0));
                        picked = futures->Child(0)->Text;
                    }
                    kx2startup::renderIfAsked(picker, QStringLiteral("productid-picker"));
                    QTest::mouseClick(futures ? picker->btnOK : picker->btnCancel, Qt::LeftButton);
                });
                QTest::mouseClick(dialog->btnId, Qt::LeftButton);
                typed = dialog->eId->text();
                kx2startup::renderIfAsked(dialog, QStringLiteral("productid-dialog"));
                QTest::mouseClick(dialog->btnOK, Qt::LeftButton);
            });
            depth->handleZubBtnClick(input);
            return false;
        }
        shown = depth->CurrentSymbol;
        if (picked.isEmpty() || shown != picked)
            return false;
        // The title follows the contract once the depth has its quote.
        kx2test::waitUntil([&] {
            const TFormChild* host = TFormChild::HostOf(depth);
            return host && host->windowTitle().startsWith(picked + QStringLiteral(" - "));
        }, 1000);
        if (TFormChild* host = TFormChild::HostOf(depth))
            title = host->windowTitle();
        kx2startup::renderIfAsked(TFormChild::HostOf(depth), QStringLiteral("productid-depth"));
        return true;
    });
    ASSERT_NE(depth, nullptr);
    EXPECT_TRUE(picked.startsWith("HHI")) << picked.toStdString();
    EXPECT_EQ(typed, picked);
    EXPECT_EQ(shown, picked);
    EXPECT_TRUE(title.startsWith(picked + " - ")) << title.toStdString();
}


// A dealer or an executive asks for broker 1234's cross orders from the Dealing menu, sees
// the three of the demo (not another broker's), and cancels one, which the order server then
// reports cancelled. An internet client has no such menu item.
class DeskCrossTradeTest : public DeskDemoTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(DeskCrossTradeTest, TheCrossTradingDeviceListsAndCancelsTheBrokersCrossOrders) {
    const bool client = QByteArray(GetParam()) == "i";
    prepare(GetParam());
    kx2startup::answerLogin();
    auto agreed = std::make_shared<bool>(false);
    kx2startup::agreeToAnnouncements(agreed);
    TFormMain* form = nullptr;
    TKx2CTDFrm* view = nullptr;
    bool asked = false, cancelled = false;
    QStringList shown;
    const auto column = [&](const char* caption) {
        return view->FindColumn(QString::fromLatin1(caption));
    };
    runDesk(form, [&] {
        if (!view) {
            QAction* item = form->TopMenu(QLatin1String("MenuDealer"))
                                ? menuItem(form, "MenuDealer", QStringLiteral("Cross Trading Device"))
                                : nullptr;
            EXPECT_EQ(item == nullptr, client);
            if (!item)
                return *agreed = true;
            item->trigger();
            view = shownView<TKx2CTDFrm>(form);
            return false;
        }
        rt::TStringGrid* grid = view->CTDGrid;
        if (!asked) {
            view->edtBrokerID->setText(QStringLiteral("1234"));
            QTest::mouseClick(view->ButQueryOrder, Qt::LeftButton);
            asked = true;
            return false;
        }
        const auto rowOf = [&](const QString& reference) {
            for (int row = 1; row < grid->RowCount(); ++row)
                if (grid->Cells(column("Reference No."), row) == reference)
                    return row;
            return -1;
        };
        if (grid->RowCount() < 4)
            return false;
        if (!cancelled) {
            shown.clear();
            for (int row = 1; row < grid->RowCount(); ++row)
                shown << grid->Cells(column("Reference No."), row);
            view->grab().save(QDir::temp().filePath(QStringLiteral("kx2-ctd-%1.png").arg(GetParam())));
            grid->SelectCell(1, rowOf(QStringLiteral("X1")));
            QTest::mouseClick(view->ButCancel, Qt::LeftButton);
            cancelled = true;
            return false;
        }
        const int row = rowOf(QStringLiteral("X1"));
        return row > 0 && grid->Cells(column("Status"), row) == QLatin1String("Canc");
    });
    *agreed = true;
    if (client)
        return;
    ASSERT_NE(view, nullptr);
    shown.sort();
    EXPECT_EQ(shown, (QStringList{"", "X1", "X2", "X3"}));
    EXPECT_EQ(day.orders->crossOrder(QStringLiteral("X1")).value(5), "4");
}

INSTANTIATE_TEST_SUITE_P(Modes, DeskCrossTradeTest, ::testing::Values("", "i", "ae"),
                         [](const auto& info) {
                             return std::string(*info.param ? info.param : "desk");
                         });


// The account order statistics of the demo day: Show All lists every account's rows with
// their charges and a total row.
TEST_F(DeskDemoTest, TheAccountOrderStatisticListsTheDaysRowsWithCharges) {
    prepare(QByteArray());
    kx2startup::answerLogin();
    TFormMain* form = nullptr;
    TKx2AccountOrderSummaryFrm* view = nullptr;
    QStringList keys;
    QMap<QString, QStringList> cells;
    runDesk(form, [&] {
        if (!view) {
            QAction* item = menuItem(form, "MenuAccount", QStringLiteral("Account Order Statistic"));
            EXPECT_NE(item, nullptr);
            if (!item)
                return true;
            item->trigger();
            view = shownView<TKx2AccountOrderSummaryFrm>(form);
            if (view) {
                view->cbShowAll->setChecked(true);
                view->cbShowAllClick();
            }
            return false;
        }
        keys = view->NodeKeys();
        if (!keys.contains(QStringLiteral("RTotalKey")))
            return false;
        // The rows of the fund, the transfer and the US dollar stock of A1's day.
        for (const char* row : {"02800:B:A1", "02800:S:A2", "ORCH:B:A1"})
            if (keys.filter(QRegularExpression(QLatin1String("(^|:)") + QLatin1String(row) + u'$')).isEmpty())
                return false;
        view->resize(1200, 400);
        view->grab().save(QDir::temp().filePath(QStringLiteral("kx2-aos.png")));
        for (const char* row : {"02800:B:A1", "02800:S:A2", "ORCH:B:A1"}) {
            const QString key =
                keys.filter(QRegularExpression(QLatin1String("(^|:)") + QLatin1String(row) + u'$')).value(0);
            for (const char* field :
                 {"RTOrdSize", "RTFillSize", "RNoOfOrd", "ROrdVal", "RBrokerageAmt", "RTransCost", "RDr", "RCr"})
                cells[QLatin1String(row)]
                    << QLatin1String(field) + u'=' + view->CellText(key, QLatin1String(field)).trimmed();
        }
        return true;
    });
    ASSERT_NE(view, nullptr);
    EXPECT_GT(keys.size(), 2);
    // Worked by hand at the default rates (brokerage 0.25 %, at least 100; stamp 0.1 %, fee and
    // levy 0.005 % each, ICL 0.002 %), amounts in Hong Kong dollars:
    // - A1's purchases of the stamp-free fund: 1,000 bought at 17.84 and 1,250 resting (its
    //   voided purchase of 300 counts nowhere): 17,840, brokerage 100, cost 17,840 x 0.012 %
    //   = 2.14, Dr 17,942.14;
    // - the transfer order sold 500 at 17.86 from A1 to A2 and counts under A2: 8,930,
    //   brokerage 100, cost 1.07, Cr 8,930 - 101.07 = 8,828.93;
    // - A1 bought 100 of 200 of the US dollar stock at 145: 14,500 US dollars at the day's
    //   7.80 (7.81 once the rate moves): 113,100, brokerage 282.75, cost with stamp 0.112 %
    //   126.67, Dr 113,509.42 (113,245, 283.11, 126.83, 113,654.95).
    EXPECT_EQ(cells.value("02800:B:A1"),
              (QStringList{"RTOrdSize=2,250", "RTFillSize=1,000", "RNoOfOrd=2", "ROrdVal=17,840",
                           "RBrokerageAmt=100", "RTransCost=2.14", "RDr=17,942.14", "RCr=0"}))
        << cells.value("02800:B:A1").join(u' ').toStdString();
    EXPECT_EQ(cells.value("02800:S:A2"),
              (QStringList{"RTOrdSize=500", "RTFillSize=500", "RNoOfOrd=1", "ROrdVal=8,930",
                           "RBrokerageAmt=100", "RTransCost=1.07", "RDr=0", "RCr=8,828.93"}))
        << cells.value("02800:S:A2").join(u' ').toStdString();
    const QStringList dollars = cells.value("ORCH:B:A1");
    const QStringList at780{"RTOrdSize=200", "RTFillSize=100", "RNoOfOrd=1", "ROrdVal=113,100",
                            "RBrokerageAmt=282.75", "RTransCost=126.67", "RDr=113,509.42", "RCr=0"};
    const QStringList at781{"RTOrdSize=200", "RTFillSize=100", "RNoOfOrd=1", "ROrdVal=113,245",
                            "RBrokerageAmt=283.11", "RTransCost=126.83", "RDr=113,654.95", "RCr=0"};
    EXPECT_TRUE(dollars == at780 || dollars == at781) << dollars.join(u' ').toStdString();
}


// Trade Statistics of A1 on the demo day: its positions' rows, a column choice without
// "Symbol" puts it back with a warning, and "Close Position" on the future opens the closing
// sale in the Close Position ticket, where the trader sends it.
// Each row of a position opened today, worked out from its own quantities and averages:
// P/L = (net x market - bought x average buy + sold x average sell) x contract size; the
// averages are shown to six places, so the figures agree within a cent per thousand shares.
// One line per such row, "<symbol> <figure> ok" when the drawn P/L agrees.
QStringList tradeStatisticsLedger(TKx2TradeStatisticsFrm* view) {
    const QList<int> ids = view->CurrentColumns();
    const auto number = [&](int id, int row) {
        QString text = view->PLCostGrid->Cells(ids.indexOf(id), row);
        // Amounts end with their currency (the LME rows are in US dollars).
        text.remove(u',').remove(QRegularExpression(QStringLiteral(" [A-Z]{3}$")));
        return text.trimmed().toDouble();
    };
    QStringList lines;
    for (int row = 1; row < view->PLCostGrid->RowCount(); ++row) {
        const double bod = number(2, row), bought = number(4, row), sold = number(6, row);
        const double net = number(9, row);
        if (bod != 0 || net != bought - sold)
            continue;  // a start-of-day holding or a deposit is valued from the previous close
        const double pl = (net * number(11, row) - bought * number(5, row) + sold * number(7, row)) *
                          number(16, row);
        const double drawn = number(12, row);
        const bool agrees = std::fabs(drawn - pl) <= 0.01 + 1e-5 * (bought + sold) * number(16, row);
        lines << QStringLiteral("%1 %2 drawn %3%4")
                     .arg(view->PLCostGrid->Cells(0, row))
                     .arg(pl, 0, 'f', 2)
                     .arg(drawn, 0, 'f', 2)
                     .arg(agrees ? QStringLiteral(" ok") : QString());
    }
    return lines;
}

TEST_F(DeskDemoTest, TradeStatisticsListsThePositionsAndClosesOne) {
    prepare(QByteArray());
    kx2startup::answerLogin();
    TFormMain* form = nullptr;
    TKx2TradeStatisticsFrm* view = nullptr;
    QStringList symbols, warnings, ledger;
    int sent = -1;
    qint64 ledgerSince = 0;
    QStringList closeForms;
    // The column warning and the close-position question are answered OK.
    const rt::DialogHook previous = rt::setDialogHook([&](const rt::DialogRequest& r) {
        warnings << r.text;
        return int(rt::mrOk);
    });
    runDesk(form, [&] {
        if (sent >= 0) {
            // The ticket it opened is closed while the desk and its price items still stand.
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == QLatin1String("ClosePositionForm") && w->isVisible()) {
                    closeForms << w->windowTitle();
                    w->close();
                }
            return true;
        }
        if (!view) {
            QAction* item = menuItem(form, "MenuTrade", QStringLiteral("Trade Statistics"));
            EXPECT_NE(item, nullptr);
            if (!item)
                return true;
            TGlobalSelection::GetInstance().setValue(10, QStringLiteral("A1"));
            item->trigger();
            view = shownView<TKx2TradeStatisticsFrm>(form);
            return false;
        }
        symbols.clear();
        for (int row = 1; row < view->PLCostGrid->RowCount(); ++row)
            symbols << view->PLCostGrid->Cells(0, row);
        const int future = symbols.indexOf(QStringLiteral("HSIZ4"));
        if (future < 0)
            return false;
        // The P/L column waits for the engine's first valuation of every row.
        const int plCol = view->CurrentColumns().indexOf(12);
        const int ccyCol = view->CurrentColumns().indexOf(10);
        for (int row = 1; row < view->PLCostGrid->RowCount(); ++row)
            if (!view->PLCostGrid->Cells(plCol, row).endsWith(u' ' + view->PLCostGrid->Cells(ccyCol, row)))
                return false;
        // The P&L is the engine's, valued on its own cycle: the row's prices may run ahead
        // of it for a moment, so the rows are read until they agree, ten seconds at most.
        ledger = tradeStatisticsLedger(view);
        if (!ledgerSince)
            ledgerSince = QDateTime::currentMSecsSinceEpoch();
        if (std::any_of(ledger.begin(), ledger.end(),
                        [](const QString& line) { return !line.endsWith(QLatin1String(" ok")); }) &&
            QDateTime::currentMSecsSinceEpoch() - ledgerSince < 10000)
            return false;
        view->resize(1300, 300);
        view->grab().save(QDir::temp().filePath(QStringLiteral("kx2-tradestats.png")));
        // Every figure fits its column (a five-figure P/L lost its first digit, a loss its sign).
        for (int col = 0; col < view->PLCostGrid->ColCount(); ++col)
            EXPECT_LE(view->PLCostGrid->ContentWidth(col), view->PLCostGrid->ColWidths(col))
                << view->PLCostGrid->Cells(col, 0).toStdString();
        view->ColumnsChosen({QStringLiteral("NAME"), QStringLiteral("Day Buy")});
        EXPECT_EQ(view->CurrentColumns(), (QList<int>{0, 1, 4}));
        // The layout keeps the columns in the column-list text; an earlier version's id list
        // still reads.
        const QByteArray layout = view->GetLayoutData();
        EXPECT_TRUE(GetString(layout).contains(QLatin1String("Day Buy`4`"))) << GetString(layout).toStdString();
        view->SetColumns(TKx2TradeStatisticsFrm::GetDefaultColumns());
        view->SetLayoutData(layout);
        EXPECT_EQ(view->CurrentColumns(), (QList<int>{0, 1, 4}));
        view->SetLayoutData(GetBytes(QStringLiteral("ColList=0;4;9")));
        EXPECT_EQ(view->CurrentColumns(), (QList<int>{0, 4, 9}));
        view->SetColumns(TKx2TradeStatisticsFrm::GetDefaultColumns());
        view->PLCostGrid->SelectCell(0, future + 1);
        sent = view->ClosePositionItemClick();
        return false;
    });
    rt::setDialogHook(previous);
    EXPECT_EQ(closeForms, QStringList{"Close Position"});
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(warnings.value(0), "Can not miss the Symbol column!");
    EXPECT_EQ(sent, 1);
    // 00005 (bought and sold today), an option and a future of 50 are among A1's rows.
    EXPECT_EQ(ledger.filter(QRegularExpression("^(00005|HHI6820L6|HSIZ4) ")).size(), 3) << ledger.join('\n').toStdString();
    for (const QString& line : ledger)
        EXPECT_TRUE(line.endsWith(QLatin1String(" ok"))) << line.toStdString();
}

}  // namespace

namespace {

class MarketMonitorRestartTest : public kx2startup::DemoStartUpTest,
                                 public ::testing::WithParamInterface<const char*> {};

// The HHI futures dropped as a group onto the market monitor's first tab are saved with the
// desktop as the group; the next start asks the price server for the group again and shows
// the day's members, a contract listed since the save among them.
TEST_P(MarketMonitorRestartTest, ADroppedGroupComesBackWithTheDaysMembers) {
    prepare(GetParam());
    kx2startup::answerLogin();
    // The i-Mode desk asks for consent before it comes up.
    auto agreed = std::make_shared<bool>(false);
    kx2startup::agreeToAnnouncements(agreed);
    TFormMain* form = nullptr;
    QStringList made;
    runDesk(form, [&] {
        auto* monitor = shownView<TKX2MarketPriceFrm>(form);
        if (!monitor)
            monitor = openView<TKX2MarketPriceFrm>(form, "Market Price");
        if (!monitor)
            return true;
        TPriceTreeNode* futures = hhiFutures(monitor->TreeView);
        if (!futures)
            return false;
        monitor->PageControl1->setCurrentIndex(0);
        monitor->DropNode(futures);
        for (int i = 0; i < monitor->Frame(0)->getCount(); ++i)
            if (!monitor->Frame(0)->getSymbol(i).isEmpty())
                made << monitor->Frame(0)->getSymbol(i);
        form->SaveLayout(TFormMain::ProgramFolder() + QStringLiteral("DockLayout_Default.dmlt"));
        return true;
    });
    *agreed = true;
    ASSERT_FALSE(made.isEmpty()) << "the Market menu offers no Market Monitor";
    // A contract the exchange lists after the save.
    QStringList listed = day.prices->groupMembers(QStringLiteral("HHI"));
    listed << QStringLiteral("HHIZ9");
    day.prices->setGroup(QStringLiteral("HHI"), listed);

    bool ended = false;
    const QByteArray output = kx2startup::runChildProgram(
        QStringLiteral("MarketMonitorRestartChild.*"), QStringLiteral("KX2_MONITOR_CHILD"),
        day.dir.path(), &ended);
    EXPECT_TRUE(ended) << output.right(3000).toStdString();
    QString back;
    for (const QByteArray& line : output.split('\n'))
        if (line.startsWith("monitor tab: "))
            back = QString::fromUtf8(line.mid(13)).trimmed();
    const QStringList shown = back.split(u',', Qt::SkipEmptyParts);
    for (const QString& symbol : std::as_const(made))
        EXPECT_TRUE(shown.contains(symbol)) << symbol.toStdString() << " in " << back.toStdString();
    EXPECT_TRUE(shown.contains("HHIZ9")) << back.toStdString() << output.right(2000).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Modes, MarketMonitorRestartTest, ::testing::Values("", "i", "ae"),
                         [](const auto& info) {
                             const std::string mode = info.param;
                             return mode.empty() ? std::string("Desk")
                                                 : mode == "i" ? std::string("iMode") : std::string("AEMode");
                         });

// The next start of the test above, on the folder its parent saved the desktop in.
TEST(MarketMonitorRestartChild, SaysWhatTheFirstTabHolds) {
    const QString folder = qEnvironmentVariable("KX2_MONITOR_CHILD");
    if (folder.isEmpty())
        GTEST_SKIP() << "run by MarketMonitorRestartTest";
    QDir::setCurrent(folder);
    TUserConfigMgr::SetInstance(std::make_unique<TUserConfigMgr>(folder + "/user"));
    TKx2ApplicationProfile::SetInstance(std::make_unique<TKx2ApplicationProfile>());
    kx2startup::answerLogin();
    auto agreed = std::make_shared<bool>(false);
    kx2startup::agreeToAnnouncements(agreed);
    TFormMain* form = nullptr;
    int waited = 0;
    runDesk(form, [&] {
        auto* monitor = shownView<TKX2MarketPriceFrm>(form);
        if (!monitor)
            return true;
        QStringList symbols;
        for (int i = 0; i < monitor->Frame(0)->getCount(); ++i)
            if (!monitor->Frame(0)->getSymbol(i).isEmpty())
                symbols << monitor->Frame(0)->getSymbol(i);
        // The group's list comes from the price server after the desktop is up.
        if (!symbols.contains(QStringLiteral("HHIZ9")) && ++waited < 250)
            return false;
        std::printf("monitor tab: %s\n", qPrintable(symbols.join(u',')));
        std::fflush(nullptr);
        return true;
    });
    *agreed = true;
}

}  // namespace

namespace {

// On a full HD screen the default desktop fits whole and gives the P & L monitor the height
// the tickets' row leaves (its grid showed a few rows when the panels took their views'
// wishes), and A1's account information is there as the desktop names it.
TEST_F(DeskDemoTest, TheDefaultDesktopFitsAFullHdScreenWithRoomForTheMonitor) {
    prepare(QByteArray());
    // The desk's accounts come from its database, as the quick start fills it: without it
    // A1 is a name the order server knows but no account record, and Account Info shows
    // its positions beside an empty figure column.
    ASSERT_TRUE(addDeskDatabase());
    kx2startup::answerLogin();
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrOk); });
    TFormMain* form = nullptr;
    kx2startup::Settled settled;
    int stage = 0, monitorHeight = -1;
    QString account;
    QStringList outside;
    // Each Account Info of the desk (the stand-alone view and the workspace's tab) by its
    // summary rows: caption and figure.
    QList<QList<QPair<QString, QString>>> summaries;
    runDesk(form, [&] {
        if (!settled())
            return false;
        if (stage++ == 0) {
            form->setGeometry(0, 0, 1920, 1080);
            if (QAction* load = menuItem(form, "MenuDesktop", "Load Default Layout"))
                load->trigger();
            return false;
        }
        const QRect desk(form->mapToGlobal(QPoint(0, 0)), form->size());
        outside.clear();
        summaries.clear();
        for (TFormChild* host : form->HostWindows()) {
            QDockWidget* dock = host->DockClient() ? host->DockClient()->DockWidget() : nullptr;
            if (!dock || !host->IsDocked())
                continue;
            // A tab behind another shows nothing and keeps its place of before.
            if (!dock->visibleRegion().isEmpty() &&
                !desk.contains(QRect(dock->mapToGlobal(QPoint(0, 0)), dock->size())))
                outside << host->windowTitle();
            if (host->Frame()->GetFrameName() == QLatin1String("KX2PLMonitorView"))
                monitorHeight = dock->height();
            if (auto* info = qobject_cast<TKx2AccountInfoFrm*>(host->Frame()))
                account = info->AccountId();
            QList<TKx2AccountInfoFrm*> infos = host->Frame()->findChildren<TKx2AccountInfoFrm*>();
            if (auto* info = qobject_cast<TKx2AccountInfoFrm*>(host->Frame()))
                infos.prepend(info);
            for (TKx2AccountInfoFrm* info : std::as_const(infos)) {
                QList<QPair<QString, QString>> rows;
                // Keyed by token: the captions are in the user's language.
                for (int r = 0; r < info->FCurrentRows.size(); ++r)
                    rows.append({info->FCurrentRows[r].token, info->FMyGridView->Cells(1, r)});
                summaries.append(rows);
            }
        }
        // The figures follow the account's record, asked for as the desktop opens the views.
        const auto filled = [&] {
            for (const auto& rows : std::as_const(summaries))
                for (const auto& row : rows)
                    if (row.first == QLatin1String("ZUB_USER_ID") && !row.second.isEmpty())
                        return true;
            return false;
        };
        if (!filled() && stage < 100)
            return false;
        // KX2_RENDER_DIR keeps the desk as laid out, then each docked view brought to its front.
        if (const QString dirName = qEnvironmentVariable("KX2_RENDER_DIR"); !dirName.isEmpty()) {
            form->grab().save(QDir(dirName).filePath(QStringLiteral("desk-1920.png")));
            for (TFormChild* host : form->HostWindows()) {
                host->ActivateForm();
                QApplication::processEvents();
                host->grab().save(QDir(dirName).filePath(
                    QStringLiteral("desk-%1.png").arg(host->Frame()->GetFrameName().remove(u' '))));
            }
        }
        return true;
    });
    EXPECT_TRUE(outside.isEmpty()) << outside.join(", ").toStdString();
    // Twelve rows and the totals; before, the panel took 352 pixels of the 1080.
    EXPECT_GE(monitorHeight, 450);
    EXPECT_EQ(account, "A1");
    // Both Account Infos show A1 from the desk's database (demo/zubdata: Customer_File's
    // name and user, bod_customer_file's start-of-day limit and cash), and a figure in every
    // summary row; only the trade-market Period rows and the currency heading read words.
    ASSERT_EQ(summaries.size(), 2);
    for (const auto& rows : std::as_const(summaries)) {
        QMap<QString, QString> figure;
        for (const auto& row : rows) {
            figure.insert(row.first, row.second);
            EXPECT_FALSE(row.second.isEmpty() && row.first != QLatin1String("ZUB_TotalInHKD"))
                << row.first.toStdString() << " has no figure";
        }
        EXPECT_EQ(figure.value("ZUB_NAME"), "Chan Tai Man");
        EXPECT_EQ(figure.value("ZUB_USER_ID"), "DEMO");
        EXPECT_EQ(figure.value("ZUB_BOD_TRADE_LIMIT"), "800,000.00");
        // The start of day is A1's 344,000 Hong Kong dollars and its 20,000 US dollars at the
        // rate in force (500,000 at the opening 7.80): it follows the rate as every total does.
        const double usd = TCurrencyProcessor::GetInstance().GetCurrencyData(QStringLiteral("USD")).Rate;
        EXPECT_NEAR(figure.value("ZUB_BOD_CASH_BALANCE").remove(u',').toDouble(), 344000 + 20000 * usd, 0.005)
            << figure.value("ZUB_BOD_CASH_BALANCE").toStdString() << " at " << usd;
    }
}

}  // namespace
