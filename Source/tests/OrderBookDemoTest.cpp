// The order book of the demo day: opened from the Order menu in each mode, it asks for its
// caption and shows the session's orders in its two default views with the action buttons
// the demo user holds.
#include "Kx2StartUp.h"

#include "DemoStartUpTest.h"
#include "eButton.h"
#include "SymbolHistoryEdit.h"
#include "QuantityEdit.h"
#include "PriceEntryEdit.h"
#include "AcctEdit.h"
#include "zubOrderBaseModel.h"
#include "TradeHistory.h"
#include "OrderActionControl.h"
#include "Kx2BaseSessionModel.h"
#include "Kx2EventMgr.h"
#include "Kx2OrderEntryView.h"
#include "DemoTickets.h"
#include "FormChild.h"
#include "KX2Dialogs.h"
#include "Kx2MainForm.h"
#include "Kx2ModelSet.h"
#include "Kx2OrderBookFrm.h"
#include "Kx2OrderEventHistory.h"
#include "OrderBookContainer.h"
#include "FilterControl.h"
#include "OrderBookFlyTreeView.h"
#include "OrderHistory.h"
#include "MultiSortForm.h"
#include "TransfertotraderForm.h"
#include "rtFileDialog.h"
#include "WaitUntil.h"
#include "zubOrder.h"
#include "zubOrderModel.h"
#include "ZUBDlgbox.h"

#include <QAction>
#include <QDateTime>
#include <QApplication>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <functional>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QTest>

#include <memory>

namespace {

// The New View dialog answered "Grid View", the rename dialog with the name.
void answerViewDialogs(const QString& name) {
    // The name is captured by value because the hook is called after this function has returned.
    // The hook stays in force until the caller clears it, and it accepts any other dialog as well,
    // so callers clear it right after their clicks.
    KX2SetModalHook([name](QDialog& d) {
        if (auto* type = qobject_cast<TNewViewSelFrm*>(&d))
            type->ViewTypeLB->setCurrentRow(1);
        if (auto* rename = qobject_cast<TChgNameFrm*>(&d))
            rename->NewNameEDT->setText(name);
        return int(QDialog::Accepted);
    });
}

// The parameter is the mode: an empty string for the desk, "i" for the internet client and "ae"
// for the executive. A test for the desk is therefore written !*GetParam().
class OrderBookDemoTest : public kx2startup::DemoStartUpTest,
                          public ::testing::WithParamInterface<const char*> {};
// Separate from the class above because a TEST_F has no parameter for GetParam to return.
class DeskCopyOrderTest : public kx2startup::DemoStartUpTest {};

// The work is done by a function polled every 20 ms while Kx2StartUp runs the program. It opens
// the book on one tick, reads everything on a later one and closes the main form, which ends the
// run. The results are copied into locals because the windows are not to be touched once
// Kx2StartUp has returned.
TEST_P(OrderBookDemoTest, TheMenuOpensACaptionedBookOfTheDemosOrders) {
    prepare(GetParam());
    kx2startup::answerLogin();
    auto done = std::make_shared<bool>(false);
    kx2startup::agreeToAnnouncements(done);
    KX2SetInputQueryHook([](QDialog&, QLineEdit& edit) {
        edit.setText(QStringLiteral("Desk Book"));
        return int(QDialog::Accepted);
    });
    // Points to a window of the running program; after Kx2StartUp it is compared with null and not
    // followed.
    TKx2OrderBookFrm* book = nullptr;
    QString caption;
    QStringList views;
    int latestOrders = 0;
    int rows = 0;
    bool cancelShown = false;
    QString eventOrder, eventUrl;
    bool tradeMoveOffered = false;
    // The -1 stands for "never read", so a step that was skipped can't be taken for an order with
    // no fills.
    double movedFill = -1;
    QString ownName;
    double ownFill = -1;
    int ownTrades = 0;
    QSet<QString> accounts;
    QStringList aeMenu, aeButtons;
    QStringList deskButtons, deskMenus;
    QString rejectCaption;
    bool sortShown = false;
    QString printName;
    int printedRows = 0;
    // Asks for the instance at each use, as there is no session list yet when the test begins.
    const auto list = [] { return TZUBOrderList::getInstance(); };
    const qint64 started = QDateTime::currentMSecsSinceEpoch();
    // Returning false asks for another tick and returning true ends the polling, so the true at
    // the end comes only after the form was told to close.
    kx2startup::every(20, [&] {
        TFormMain* form = kx2startup::visibleMainForm();
        // After a minute the waits below are passed over and the form is closed, so that a program
        // that never gets ready fails the test and does not hang it. The form can still be null
        // then.
        const bool late = QDateTime::currentMSecsSinceEpoch() - started > 60000;
        if (!late && (!form || !form->DesktopLoaded() ||
                      (form->ModelSet() && !form->ModelSet()->Built())))
            return false;
        // Each tick triggers the menu item until a book is found. Even the tick that finds it
        // returns false, which gives the new window a turn of the event loop before it is read.
        if (!late && !book) {
            // The ampersand marking the shortcut letter is removed from a copy of the text, so the
            // comparison holds wherever the letter is and the action keeps its caption.
            for (QAction* a : form->TopMenu(QStringLiteral("MenuOrder"))->actions())
                if (a->text().remove(u'&') == QLatin1String("Order Book"))
                    a->trigger();
            for (TFormChild* host : form->HostWindows())
                // The default desktop's quick pad is an order book too: the book by its name.
                if (auto* frame = qobject_cast<TKx2OrderBookFrm*>(host->Frame());
                    frame && frame->GetFrameName() == QLatin1String("Order Book"))
                    book = frame;
            return false;
        }
        // Still null when the minute ran out before a book opened; the tick then goes straight on
        // to closing the form.
        if (book) {
            kx2test::waitUntil(
                [&] { return book->View() && !book->View()->RootNode()->Children.empty(); }, 5000);
            caption = book->GetTitleCaption();
            views = book->Container()->ViewNames();
            latestOrders = book->Container()->OrderHistory->OrderHistCombo->count();
            if (const QString dirName = qEnvironmentVariable("KX2_RENDER_DIR"); !dirName.isEmpty())
                if (TFormChild* host = TFormChild::HostOf(book))
                    host->grab().save(QDir(dirName).filePath(
                        QStringLiteral("orderbook-demo-%1.png").arg(*GetParam() ? GetParam() : "desk")));
            // Counts the top-level rows only; the printed page is later measured against this
            // number.
            rows = int(book->View()->RootNode()->Children.size());
            // isHidden looks at the button's own state, whereas isVisible would also depend on the
            // windows around it being shown.
            cancelShown = !book->Container()->Button("CXL")->isHidden();
            // The desk's commands on orders and its menus of combined books, approvers and
            // credit resets, as this user's rights offer them.
            const auto offered = [&] {
                // May run many times: a command is added the first time it is seen and stays in
                // the list after its button hides again. The names are gathered in the order of
                // this array, and the desk's expected list is written in the same order.
                for (const char* c : {"CONFIRM", "REJECT", "APPROVE", "WORK", "TRANSFER", "ALLOCATE"})
                    if (QPushButton* b = book->Container()->Button(c); b && !b->isHidden() && !deskButtons.contains(c))
                        deskButtons << c;
            };
            offered();
            if (QPushButton* reject = book->Container()->Button("REJECT"))
                rejectCaption = reject->text();
            // The buttons follow the picked order's status: each of the day's orders is
            // picked in turn (a completed one among them).
            if (QLatin1String(GetParam()) == QLatin1String("i")) {
                // The nodes are copied first because selecting a row and running events could
                // change Children while it is being walked.
                QList<TOrderBookNode*> nodes;
                for (const auto& node : book->View()->RootNode()->Children)
                    nodes << node.get();
                for (TOrderBookNode* node : nodes) {
                    book->View()->SelectNode(node);
                    // Lets the buttons react to the new selection before they are read.
                    QCoreApplication::processEvents();
                    offered();
                }
            }
            for (QMenu* menu : form->findChildren<QMenu*>())
                for (QAction* a : menu->actions())
                    if (a->isVisible() && a->isEnabled())
                        deskMenus << a->text().remove(u'&');
            // The menu's Order Event History opens the history view on the order's page.
            TOrderBookFlyTreeView* view = book->View();
            // Opens the tree down to the orders, so that the rows walked next include order rows.
            view->ShowOrderLevel();
            // Row 0 holds the titles, so the walk starts at 1. Rows that carry no order are passed
            // over, and the loop stops as soon as the view reports a selected order.
            for (int row = 1; row < view->OrderGrid->RowCount() && !view->GetSelectedOrder(); ++row)
                if (auto* node = static_cast<TOrderBookNode*>(view->OrderGrid->GetNodeAtRow(row));
                    node && node->Order())
                    view->SelectNode(node);
            // Without a selected order eventOrder stays empty, and the assertion after the run
            // reports it.
            if (TzubOrder* order = view->GetSelectedOrder()) {
                eventOrder = order->zubOrderNo;
                view->MenuItem("OrderEventHist")->trigger();
                // The windows are listed afresh in each round, since the history opens and loads
                // its page after the trigger.
                kx2test::waitUntil([&] {
                    for (TFormChild* host : form->HostWindows())
                        if (auto* history = qobject_cast<TKx2OrderEventHistory*>(host->Frame()))
                            eventUrl = history->LoadedUrl();
                    return !eventUrl.isEmpty();
                }, 5000);
            }
            // i-Mode: the internet client's own orders, with their exchange orders and fills
            // as child rows and the account's name from the client's account model.
            if (QLatin1String(GetParam()) == QLatin1String("i")) {
                const int nameColumn = view->IndexOfColumn(QStringLiteral("ACCOUNT_NAME"));
                kx2test::waitUntil([&] {
                    // The exchange order, its two fills and the account's name may come at
                    // different times, so the wait is for all of them together. The node is looked
                    // up again in each round in case the tree was rebuilt.
                    TOrderBookNode* node = view->FindOrderNode(QStringLiteral("OV1"));
                    return node && node->Children.size() == 1 &&
                           node->Children.front()->Children.size() == 2 &&
                           !node->Cells.value(nameColumn).isEmpty();
                }, 10000);
                if (TOrderBookNode* node = view->FindOrderNode(QStringLiteral("OV1"))) {
                    // The text behind the row's colour tag.
                    ownName = node->Cells.value(nameColumn);
                    // Cuts everything up to the first closing bracket: "<Color=X>NAME" becomes
                    // "NAME", and a cell without a tag is left as it is.
                    if (ownName.startsWith(QLatin1String("<Color=")))
                        ownName = ownName.mid(ownName.indexOf(u'>') + 1);
                    ownFill = node->Order() ? node->Order()->fillQty : -1;
                    if (!node->Children.empty())
                        ownTrades = int(node->Children.front()->Children.size());
                }
                // Upper case makes two spellings of one account count once, so the set can be
                // compared with the single name DEMO.
                for (int i = 0; i < list()->getOrderCount(); ++i)
                    accounts.insert(list()->getOrderByIndex(i)->account.toUpper());
            }
            // AE-Mode: a selected working order's menu and buttons, less the DB-Mode commands.
            if (QLatin1String(GetParam()) == QLatin1String("ae")) {
                if (TOrderBookNode* working = view->FindOrderNode("OE2")) {
                    // The history step above left an order selected; clearing it makes the menu
                    // and buttons those of OE2 alone.
                    view->OrderGrid->ClearSelection();
                    view->SelectNode(working);
                    // Sets which items show for the selected order without popping the menu up, so
                    // the actions can be read straight away.
                    view->UpdatePopupMenu();
                    for (QAction* a : view->PopupMenu1->actions())
                        if (a->isVisible() && !a->isSeparator())
                            aeMenu << a->text().remove(u'&');
                    for (const char* caption : {"CXL", "INAC", "ACT", "CHANGE", "TRANSFER"})
                        if (QPushButton* b = book->Container()->Button(caption); b && b->isVisible())
                            aeButtons << caption;
                    view->PopupMenu1->adjustSize();
                    kx2startup::renderIfAsked(view->PopupMenu1, "orderbook-demo-ae-menu");
                    // The Sort dialog, which the demo's settings keep off the container, and
                    // Transfer to Trader, which no demo order offers, drawn over this book.
                    KX2SetModalHook([&](QDialog& d) {
                        // The dialog is drawn before and after the click on its multi-sort choice,
                        // and the answer is Rejected so that the book's sorting stays as it was.
                        if (auto* sort = qobject_cast<TMultiSortView*>(&d)) {
                            sortShown = true;
                            kx2startup::renderIfAsked(&d, "orderbook-demo-ae-sort");
                            QTest::mouseClick(sort->RBtnMultiSort, Qt::LeftButton);
                            kx2startup::renderIfAsked(&d, "orderbook-demo-ae-multisort");
                        }
                        return int(QDialog::Rejected);
                    });
                    view->ShowMultiSort();
                    // The hook refers to locals of this tick, so it is cleared before they go and
                    // before another dialog can meet it.
                    KX2SetModalHook(nullptr);
                    // Built and drawn directly, without being run as a modal dialog, so no
                    // transfer is made.
                    TTransfertoForm transfer(view);
                    transfer.SetTraders(QStringLiteral("DEMO,TRADER2"));
                    kx2startup::renderIfAsked(&transfer, "orderbook-demo-ae-transfer");
                    // Print Screen writes the book as a web page.
                    const QString page = QDir(QDir::tempPath()).filePath("kx2-orderbook-print.htm");
                    // A page left from an earlier run would otherwise be counted as this one's
                    // print.
                    QFile::remove(page);
                    // Keeps the name the program proposes for the check below and answers with a
                    // path in the temporary folder. The former hook is returned here and put back
                    // after the print.
                    const rt::SaveDialogHook before = rt::setSaveDialogHook([&](const rt::SaveDialogRequest& r) {
                        printName = r.fileName;
                        return page;
                    });
                    view->itemPrintScrnClick();
                    rt::setSaveDialogHook(before);
                    QFile printed(page);
                    // Matches the opening of a table row with or without attributes. If the file
                    // can't be opened the count stays 0, which fails the comparison with the
                    // book's rows.
                    if (printed.open(QIODevice::ReadOnly))
                        printedRows = QString::fromUtf8(printed.readAll()).count(QLatin1String("<tr"));
                    printed.remove();
                }
            }
            // DB-Mode: Trade Movement moves the filled demo order's fills onto the working one.
            if (!*GetParam()) {
                TOrderBookNode* source = view->FindOrderNode("OE1");
                TOrderBookNode* target = view->FindOrderNode("OE2");
                if (source && target) {
                    // Trade Movement starts from the order that gives its fills away, so the
                    // filled OE1 is the only one selected and OE2 is chosen later in the dialog.
                    view->OrderGrid->ClearSelection();
                    view->SelectNode(source);
                    view->UpdatePopupMenu();
                    // Noted before the trigger, because the move itself changes the orders the
                    // menu depends on.
                    tradeMoveOffered = view->MenuItem("TradeMove")->isVisible();
                    // Plays the user's part in the dialog: picks the row that reads exactly OE2
                    // and presses the move button. The dialog's own result is passed on, so the
                    // outcome is what the button made it.
                    KX2SetModalHook([](QDialog& d) {
                        if (auto* list = d.findChild<QListWidget*>("OrdNumListBox")) {
                            const QList<QListWidgetItem*> found = list->findItems("OE2", Qt::MatchExactly);
                            if (!found.isEmpty())
                                list->setCurrentItem(found.first());
                            QTest::mouseClick(d.findChild<QPushButton*>("TradeMoveBtn"), Qt::LeftButton);
                        }
                        return d.result();
                    });
                    view->MenuItem("TradeMove")->trigger();
                    KX2SetModalHook(nullptr);
                    // The new fill comes back from the server after the dialog has closed. Whether
                    // or not the wait succeeds, the quantity is read afterwards, so a failure
                    // shows the number actually reached.
                    kx2test::waitUntil([&] { return target->Order() && target->Order()->fillQty == 1000; }, 5000);
                    movedFill = target->Order() ? target->Order()->fillQty : -1;
                }
            }
        }
        *done = true;
        // The flag is shared with the announcement helper, which is why it lives in a shared
        // pointer.
        if (form)
            form->close();
        return true;
    });
    // Runs the whole program; the ticks above happen inside this call, and it comes back after the
    // form has closed.
    Kx2StartUp();
    // The hook is global, so it is cleared to keep later tests from having their prompts answered.
    KX2SetInputQueryHook(nullptr);
    ASSERT_NE(book, nullptr);
    EXPECT_EQ(caption, "Desk Book");
    EXPECT_EQ(views, (QStringList{"Default Grid 0", "Default Tree 2"}));
    EXPECT_GT(rows, 0);
    // The latest orders list the session's orders.
    EXPECT_GT(latestOrders, 0);
    EXPECT_TRUE(cancelShown);
    // Fatal, because with an empty number the check of the address below would look for a text
    // without any order in it.
    ASSERT_FALSE(eventOrder.isEmpty());
    EXPECT_TRUE(eventUrl.contains("/orderevent?OrderNum=" + eventOrder + "&LangID="))
        << eventUrl.toStdString();
    const QStringList deskOnlyMenus = {"Combine Order Book", "Trade Allocation",
                                       "Approval Limit Used Statistics",
                                       "Approval Order Statistics"};
    // The desk-only menus were gathered from all menus of the main form, so an item fails this
    // check wherever it is offered.
    if (QLatin1String(GetParam()) == QLatin1String("i")) {
        for (const QString& item : deskOnlyMenus)
            EXPECT_FALSE(deskMenus.contains(item)) << item.toStdString();
        // A client confirms, rejects, approves, works, transfers and allocates no order.
        EXPECT_TRUE(deskButtons.isEmpty()) << deskButtons.join(u' ').toStdString();
        // The order server of internet clients lists the client's own account only.
        EXPECT_EQ(accounts, QSet<QString>({QStringLiteral("DEMO")}));
        EXPECT_EQ(ownName, QStringLiteral("陳大文"));
        EXPECT_EQ(ownFill, 2000);
        EXPECT_EQ(ownTrades, 2);
    }
    if (QLatin1String(GetParam()) == QLatin1String("ae")) {
        // The executive's book offers no command that only a DB-Mode dealer has.
        for (const char* item : {"Trade Movement", "Amendment History", "To PTA", "To PTA History"})
            EXPECT_FALSE(aeMenu.contains(item)) << item;
        EXPECT_TRUE(aeMenu.contains("Order Event History"));
        EXPECT_TRUE(aeButtons.contains("CXL"));
        EXPECT_TRUE(sortShown);
        EXPECT_TRUE(printName.startsWith("ORDER BOOK-")) << printName.toStdString();
        // Strictly more than the top-level rows: the page has to hold at least one table row
        // besides them.
        EXPECT_GT(printedRows, rows);
    }
    if (!*GetParam()) {
        // The desk books its fills: BOOK/UNBOOK stands where CONFIRM would.
        EXPECT_EQ(deskButtons, (QStringList{"REJECT", "APPROVE", "WORK", "TRANSFER", "ALLOCATE"}));
        // In capitals as every command of the row.
        EXPECT_EQ(rejectCaption, QStringLiteral("REJECT"));
        for (const QString& item : deskOnlyMenus)
            EXPECT_TRUE(deskMenus.contains(item)) << item.toStdString();
        EXPECT_TRUE(tradeMoveOffered);
        EXPECT_EQ(movedFill, 1000);
    }
}

// A book the user arranged comes back from the saved desktop as it was: its typed caption,
// its views under their names with the one shown last shown again, that view's filter and
// sort.
TEST_P(OrderBookDemoTest, AnArrangedBookComesBackFromTheSavedDesktop) {
    // Works in stages, one or more ticks each: 0 opens the book, 1 arranges it, saves the desktop
    // and loads it again, 2 reads the restored book, and 3 closes the form. The minute's limit
    // jumps straight to 3 from wherever it stands.
    prepare(GetParam());
    kx2startup::answerLogin();
    auto done = std::make_shared<bool>(false);
    kx2startup::agreeToAnnouncements(done);
    KX2SetInputQueryHook([](QDialog&, QLineEdit& edit) {
        edit.setText(QStringLiteral("Arranged"));
        return int(QDialog::Accepted);
    });
    // Filters by frame name because other windows, such as the quick pad, use the same class.
    const auto books = [](TFormMain* form) {
        QList<TKx2OrderBookFrm*> found;
        for (TFormChild* host : form->HostWindows())
            if (auto* frame = qobject_cast<TKx2OrderBookFrm*>(host->Frame());
                frame && frame->GetFrameName() == QLatin1String("Order Book"))
                found << frame;
        return found;
    };
    // Becomes null by itself when loading the layout destroys the window, so stage 2 can compare
    // it with the restored book without a dangling pointer.
    QPointer<TKx2OrderBookFrm> book;
    QString filterText;
    QStringList sortBefore, viewsBefore, columnsBefore, widthsBefore;
    QString captionAfter, currentAfter, filterAfter, titleAfter;
    QStringList viewsAfter, sortAfter, columnsAfter, widthsAfter;
    QList<double> quantitiesAfter;
    int widened = 0;
    int stage = 0;
    kx2startup::Settled settled;
    const qint64 started = QDateTime::currentMSecsSinceEpoch();
    kx2startup::every(20, [&] {
        TFormMain* form = kx2startup::visibleMainForm();
        const bool late = QDateTime::currentMSecsSinceEpoch() - started > 60000;
        if (!late && (!form || !form->DesktopLoaded() || (form->ModelSet() && !form->ModelSet()->Built())))
            return false;
        if (late)
            stage = 3;
        switch (stage) {
        case 0:
            for (QAction* a : form->TopMenu(QStringLiteral("MenuOrder"))->actions())
                if (a->text().remove(u'&') == QLatin1String("Order Book"))
                    a->trigger();
            if (!books(form).isEmpty())
                book = books(form).first();
            // Stays at 0 until a book is found, so the menu is tried again on the next tick.
            stage = book ? 1 : 0;
            return false;
        case 1: {
            // The arranging waits for rows, as the filter and the sort are to act on real orders.
            if (!book->View() || book->View()->RootNode()->Children.empty())
                return false;
            TOrderBookContainerPro* box = book->Container();
            // A grid view from the New View dialog, renamed in the view list.
            answerViewDialogs(QStringLiteral("Mine"));
            // One hook answers both dialogs: the click asks for the kind of view, and
            // ChangeViewName then asks for its name.
            QTest::mouseClick(box->NewViewBtn, Qt::LeftButton);
            box->ChangeViewName();
            KX2SetModalHook(nullptr);
            // Fetched after the click, because the new view has become the current one and the
            // filter and sort belong to it.
            TOrderBookFlyTreeView* view = box->CurrentView();
            TFilterControl filter;
            filter.FField = QStringLiteral("RSymbol");
            filter.FValue = QStringLiteral("00005");
            // The text form is kept because it is what can be compared with the restored view's
            // filter.
            filterText = filter.GetFilterText();
            view->SetFilterText(filterText);
            // Sorted by a click on the QTY title.
            view->OrderGridTitleClick(view->GetColNames().indexOf(QStringLiteral("QTY")));
            // Read after the click, so it holds whichever direction the click chose; the check at
            // the end handles both directions.
            sortBefore = view->GetSortOrder();
            // A title dragged to another place, a column made wider.
            view->OrderGrid->MoveColumn(1, 3);
            {
                // The right edge of the third title dragged 37 pixels to the right.
                rt::TTreeGrid* grid = view->OrderGrid;
                // The grid's mouse events are received by its viewport, so the drag is sent there
                // and not to the grid itself.
                QWidget* titles = grid->viewport();
                // Column 2 in title row 0 is the third title. It is measured after the column was
                // moved, so this is the title now standing in that place.
                const QRect third = grid->CellRect(2, 0);
                const QPoint edge(third.right(), third.center().y());
                QTest::mousePress(titles, Qt::LeftButton, Qt::NoModifier, edge);
                QTest::mouseMove(titles, edge + QPoint(37, 0));
                QTest::mouseRelease(titles, Qt::LeftButton, Qt::NoModifier, edge + QPoint(37, 0));
                // The growth of the column against its width before the drag: a title 60 pixels
                // wide would now be 97, giving the 37 expected below.
                widened = grid->GetColWidths(2) - third.width();
            }
            // Taken after the move and the drag, so these lists describe the arranged book and not
            // the default one.
            columnsBefore = view->GetColNames();
            widthsBefore = view->GetColWidth();
            viewsBefore = box->ViewNames();
            // The layout has to be written before the menu item below loads it, since the restored
            // book is built from this file.
            form->SaveLayout(TFormMain::ProgramFolder() + QStringLiteral("DockLayout_Default.dmlt"));
            for (QAction* a : form->TopMenu(QStringLiteral("MenuDesktop"))->actions())
                if (a->text().remove(u'&') == QLatin1String("Load Default Layout"))
                    a->trigger();
            stage = 2;
            return false;
        }
        case 2: {
            if (!settled())
                return false;
            const QList<TKx2OrderBookFrm*> restored = books(form);
            // No book means the desktop is still being loaded, and the same book means it has not
            // yet been replaced; both wait for another tick.
            if (restored.isEmpty() || restored.first() == book.data())
                return false;
            TKx2OrderBookFrm* again = restored.first();
            captionAfter = again->GetTitleCaption();
            if (TFormChild* host = TFormChild::HostOf(again))
                titleAfter = host->windowTitle();
            viewsAfter = again->Container()->ViewNames();
            if (TOrderBookFlyTreeView* view = again->View()) {
                currentAfter = view->FViewName;
                filterAfter = view->Filter()->GetFilterText();
                sortAfter = view->GetSortOrder();
                columnsAfter = view->GetColNames();
                widthsAfter = view->GetColWidth();
                // Rows the filter removes are marked Hidden and stay in the tree, so they are
                // skipped to get the quantities in the order the user sees.
                for (const auto& row : view->RootNode()->Children)
                    if (row->Order() && !row->Hidden)
                        quantitiesAfter << row->Order()->qty;
            }
            stage = 3;
            return false;
        }
        // Reached after the reading and after the time limit alike; in the second case the values
        // read stay empty and the assertions fail.
        default:
            *done = true;
            if (form)
                form->close();
            return true;
        }
    });
    Kx2StartUp();
    KX2SetInputQueryHook(nullptr);
    // Fatal and first, because if the arranging never happened both lists of views would be empty
    // and would compare as equal.
    ASSERT_EQ(viewsBefore, (QStringList{"Default Grid 0", "Default Tree 2", "Mine"}));
    EXPECT_EQ(captionAfter, "Arranged");
    EXPECT_TRUE(titleAfter.contains("Arranged")) << titleAfter.toStdString();
    EXPECT_EQ(viewsAfter, viewsBefore);
    EXPECT_EQ(currentAfter, "Mine");
    EXPECT_EQ(filterAfter, filterText);
    EXPECT_EQ(sortAfter, sortBefore);
    // The rows stand in the clicked order again, not as they came from the server.
    ASSERT_EQ(sortBefore.value(0).section(u';', 0, 0), "RQty");
    // The internet client has one order of 00005 alone.
    ASSERT_GT(quantitiesAfter.size(), QByteArray(GetParam()) == "i" ? 0 : 1);
    // The quantities are sorted again on their own and compared with the order shown. A first sort
    // entry of "RQty;ASC" takes the ascending branch, any other ending the descending one. Equal
    // quantities can't disturb the comparison, as only the numbers are compared.
    QList<double> sorted = quantitiesAfter;
    if (sortBefore.value(0).endsWith(";ASC"))
        std::stable_sort(sorted.begin(), sorted.end());
    else
        std::stable_sort(sorted.begin(), sorted.end(), std::greater<>());
    EXPECT_EQ(quantitiesAfter, sorted);
    // Column 1 was moved to place 3, which needs at least four columns; this also keeps two empty
    // lists from passing as equal.
    ASSERT_GT(columnsBefore.size(), 3);
    EXPECT_EQ(columnsAfter, columnsBefore);
    EXPECT_EQ(widened, 37);
    EXPECT_EQ(widthsAfter, widthsBefore);
}

// Two books open at once each follow an order placed in the stock ticket: the order comes to
// the top of both latest-orders lists and gets its row in both, its fill comes to the top of
// both lists of trades. The view list's buttons work on the first book while the order fills.
TEST_P(OrderBookDemoTest, TwoBooksFollowAnOrderPlacedInTheTicket) {
    // The steps run in one callback once trading is possible: open two books and a ticket, buy,
    // rearrange the first book at once, then wait for the fill and read both books.
    prepare(GetParam());
    if (!*GetParam())
        ASSERT_TRUE(addDeskDatabase());  // the ticket checks the account against it
    kx2startup::AnsweredLogin login;
    const bool internet = QByteArray(GetParam()) == "i";
    // Each caption prompt takes the next name from the front, so the first book opened is Book A
    // and the second Book B; a further prompt would get an empty text.
    QStringList captions{"Book A", "Book B"};
    KX2SetInputQueryHook([&captions](QDialog&, QLineEdit& edit) {
        edit.setText(captions.isEmpty() ? QString() : captions.takeFirst());
        return int(QDialog::Accepted);
    });
    // Passed as a function because the login name can be asked for only after the login, which
    // happens while the program runs.
    const auto account = [internet] {
        return internet ? TKx2BaseSessionModel::GetInstance()->GetLoginID() : QStringLiteral("A1");
    };
    QString failure, placedNo;
    QStringList bookCaptions, topOrders, topTrades, viewsAfterEdits;
    int rowsOfPlaced = 0;
    bool fullScreenAsked = false;
    kx2startup::onceReadyToTrade(GetParam(), account, [&](TFormMain* form) {
        QList<TKx2OrderBookFrm*> books;
        for (int i = 0; i < 2; ++i)
            if (auto* b = kx2startup::openFromOrderMenu<TKx2OrderBookFrm>(form, QStringLiteral("Order Book"), failure))
                books << b;
        auto* ticket = kx2startup::openFromOrderMenu<TKx2OrderEntryFrm>(form, QStringLiteral("Order Entry"), failure);
        if (books.size() != 2 || !ticket)
            return;
        for (TKx2OrderBookFrm* b : books)
            bookCaptions << b->GetTitleCaption();
        TZUBOrderBaseList* list = TOrderActionControl::GetInstance()->OrderList;
        // The numbers known before the buy, by which the new order is told from the demo's other
        // orders of 00005.
        const QSet<QString> before = kx2startup::orderNumbers(list);
        // The ticket's fields take what is typed once they leave the focus: its window is
        // the active one, as the user's would be.
        if (TFormChild* host = TFormChild::HostOf(ticket))
            host->ActivateForm();
        ticket->window()->activateWindow();
        QApplication::processEvents();
        // The internet client trades for its own user, so an account is typed only in the other
        // two modes.
        if (!internet) {
            ticket->eAccount->setFocus();
            ticket->eAccount->clear();
            QTest::keyClicks(ticket->eAccount, QStringLiteral("A1"));
        }
        ticket->eSymbol->lineEdit()->setFocus();
        // Typed keys are added to what the field holds, so a text already there has to go first.
        ticket->eSymbol->lineEdit()->clear();
        QTest::keyClicks(ticket->eSymbol->lineEdit(), QStringLiteral("00005"));
        // The casts bring two different edit classes to one pointer type for the loop. Going on to
        // the quantity takes the focus from the price, and the click on Buy follows the quantity.
        for (QLineEdit* edit : {static_cast<QLineEdit*>(ticket->ePrice), static_cast<QLineEdit*>(ticket->eQty)}) {
            edit->setFocus();
            edit->clear();
            QTest::keyClicks(edit, edit == ticket->ePrice ? QStringLiteral("61.5") : QStringLiteral("2000"));
        }
        QTest::mouseClick(ticket->bBuy, Qt::LeftButton);
        TOrderBookContainerPro* first = books.first()->Container();
        // While the order goes out: a new grid view, renamed, the one before it deleted, and
        // the full-screen button.
        answerViewDialogs(QStringLiteral("Fills"));
        QTest::mouseClick(first->NewViewBtn, Qt::LeftButton);
        first->ViewList->setFocus();
        // Return in the view list asks for a new name, which the hook answers with "Fills".
        QTest::keyClick(first->ViewList, Qt::Key_Return);
        KX2SetModalHook(nullptr);
        // Index 1 is "Default Tree 2" in the list of "Default Grid 0", "Default Tree 2" and
        // "Fills". ViewListChange is called explicitly so that this view is the current one when
        // the delete button is pressed.
        first->ViewList->setCurrentIndex(1);
        first->ViewListChange();
        QTest::mouseClick(first->DelViewBtn, Qt::LeftButton);
        viewsAfterEdits = first->ViewNames();
        // The listener only notes that full screen was asked for; it refers to a local of the
        // test, and the handle is kept through both clicks.
        TNotifyHandle full = TKx2EventMgr::GetInstance()->ListenChannel(
            kx2cid::FULLSCREENREQUEST, [&](TObjectRef, TObjectRef) { fullScreenAsked = true; }, &login);
        QTest::mouseClick(first->ResizeViewBtn, Qt::LeftButton);
        QTest::mouseClick(first->ResizeViewBtn, Qt::LeftButton);
        // Looked up by name because the deletion moved the view from index 2 to 1.
        first->ViewList->setCurrentIndex(first->ViewNames().indexOf(QStringLiteral("Fills")));
        first->ViewListChange();
        // Waits up to 15 seconds for an order of 2000 that is not in the earlier set and is
        // filled; null means that none came, and the questions asked are then added to the failure
        // text.
        TzubOrder* placed = kx2startup::newFilledOrder(list, before, QStringLiteral("00005"), 2000, QString(), 15000);
        if (!placed) {
            failure = QStringLiteral("the order never filled: ") + login.questions();
            return;
        }
        placedNo = placed->zubOrderNo;
        // Lets both books handle the order's last changes before their lists are read.
        QApplication::processEvents();
        // The living market changes other orders meanwhile: the placed one is among the
        // latest few.
        for (TKx2OrderBookFrm* b : books) {
            TOrderHistory* orders = b->Container()->OrderHistory;
            // indexOf gives -1 for a number not in the list. Places 0 to 4 are accepted; otherwise
            // an empty text is kept, which fails the check of the line's beginning.
            const int at = int(orders->OrderNumbers().indexOf(placedNo));
            topOrders << (at >= 0 && at < 5 ? orders->OrderHistCombo->itemText(at) : QString());
            TTradeHistory* trades = b->Container()->TradeHistory;
            QString fill;
            // Looks through at most five entries and stops at the first fill that matches. The 1K
            // is one lot of the 2K order, so the text differs from the line expected among the
            // orders.
            for (int i = 0; i < std::min(5, trades->TradeHistCombo->count()) && fill.isEmpty(); ++i)
                if (trades->TradeHistCombo->itemText(i).startsWith(QLatin1String("B 00005      1K    61.5")))
                    fill = trades->TradeHistCombo->itemText(i);
            topTrades << fill;
            // Adds one for each book that has a row for the order, so 2 means both have it.
            rowsOfPlaced += b->View()->FindOrderNode(placedNo) ? 1 : 0;
        }
        if (const QString dirName = qEnvironmentVariable("KX2_RENDER_DIR"); !dirName.isEmpty())
            for (int i = 0; i < books.size(); ++i)
                if (TFormChild* host = TFormChild::HostOf(books[i]))
                    host->grab().save(QDir(dirName).filePath(QStringLiteral("orderbook-two-%1-%2.png")
                                                                 .arg(*GetParam() ? GetParam() : "desk")
                                                                 .arg(i)));
    }, failure);
    Kx2StartUp();
    KX2SetInputQueryHook(nullptr);
    // Fatal, because after an early return from the callback the lists checked below are
    // incomplete.
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    EXPECT_EQ(bookCaptions, (QStringList{"Book A", "Book B"}));
    EXPECT_EQ(viewsAfterEdits, (QStringList{"Default Grid 0", "Fills"}));
    EXPECT_TRUE(fullScreenAsked);
    EXPECT_EQ(rowsOfPlaced, 2);
    for (const QString& line : topOrders)
        EXPECT_TRUE(line.startsWith("B 00005      2K    61.5")) << line.toStdString();
    // Filled in two lots of a thousand.
    for (const QString& line : topTrades)
        EXPECT_FALSE(line.isEmpty());
}

// The desk's order-book menu "Copy Order" puts the working demo order into the stock ticket:
// its account, symbol, price and whole quantity; sent again, it fills and pops up completed.
TEST_F(DeskCopyOrderTest, CopyOrderFillsTheStockTicketAndTheCopyCompletes) {
    // The desk mode is fixed here, and the database is added before the program starts. The copy
    // is checked twice: by the ticket's fields right after the menu command, and by the order that
    // is sent from them.
    prepare("");
    ASSERT_TRUE(addDeskDatabase());
    kx2startup::AnsweredLogin login;
    QString failure;
    bool offered = false;
    QString account, symbol, price, qty, placedNo, popupText;
    kx2startup::onceReadyToTrade("", [] { return QStringLiteral("A1"); }, [&](TFormMain* form) {
        auto* book = kx2startup::openFromOrderMenu<TKx2OrderBookFrm>(form, QStringLiteral("Order Book"), failure);
        auto* ticket = kx2startup::openFromOrderMenu<TKx2OrderEntryFrm>(form, QStringLiteral("Order Entry"), failure);
        if (!book || !ticket)
            return;
        TOrderBookFlyTreeView* view = book->View();
        // The book fills from the feed after it opens, so OE2 is awaited; the lookup below then
        // tells a listed order from a wait that ran out.
        kx2test::waitUntil([&] { return view && view->FindOrderNode(QStringLiteral("OE2")); }, 10000);
        TOrderBookNode* node = view ? view->FindOrderNode(QStringLiteral("OE2")) : nullptr;
        if (!node) {
            failure = QStringLiteral("the book never listed OE2");
            return;
        }
        view->OrderGrid->ClearSelection();
        view->SelectNode(node);
        view->UpdatePopupMenu();
        // Taken before the trigger, as triggering alone would not show whether a user could have
        // seen and clicked the item.
        offered = view->MenuItem("CopyOrder")->isVisible() && view->MenuItem("CopyOrder")->isEnabled();
        view->MenuItem("CopyOrder")->trigger();
        // The order reaches the ticket from another window, so pending events are run before the
        // fields are read.
        QApplication::processEvents();
        // The four fields are kept now because the price is typed over further down: 60.5 is the
        // copied price and 61.5 the one sent.
        account = ticket->eAccount->text();
        symbol = ticket->eSymbol->currentText().trimmed();
        price = ticket->ePrice->text();
        qty = ticket->eQty->text();
        if (TFormChild* host = TFormChild::HostOf(ticket))
            kx2startup::renderIfAsked(host, QStringLiteral("copy-order-ticket-desk"));
        // Sent again at the ask, the copy fills and the desk is told of it.
        TZUBOrderBaseList* list = TOrderActionControl::GetInstance()->OrderList;
        const QSet<QString> before = kx2startup::orderNumbers(list);
        if (TFormChild* host = TFormChild::HostOf(ticket))
            host->ActivateForm();
        ticket->window()->activateWindow();
        // Only the price is replaced. Account, symbol and quantity go out as they were copied, so
        // the fill awaited below, 2000 of 00005 for A1, also proves that the ticket really took
        // them.
        ticket->ePrice->setFocus();
        ticket->ePrice->clear();
        QTest::keyClicks(ticket->ePrice, QStringLiteral("61.5"));
        QTest::mouseClick(ticket->bBuy, Qt::LeftButton);
        TzubOrder* placed = kx2startup::newFilledOrder(list, before, QStringLiteral("00005"), 2000,
                                                       QStringLiteral("A1"), 15000);
        if (!placed) {
            failure = QStringLiteral("the copied order never filled: ") + login.questions();
            return;
        }
        placedNo = placed->zubOrderNo;
        // The popup may appear a little after the fill, so up to 5 seconds are allowed. If it does
        // not come, popupText stays empty and the checks of its content fail.
        if (TZUBDlgbox* popup = kx2startup::completionPopupOf(placedNo, QStringLiteral("A1"), 5000)) {
            popupText = popup->DisplayMemo->toPlainText();
            kx2startup::renderIfAsked(popup, QStringLiteral("completion-popup-desk"));
            // The text is copied first, then the popup is closed as the user would close it.
            QTest::mouseClick(popup->But_OK, Qt::LeftButton);
        }
    }, failure);
    Kx2StartUp();
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    EXPECT_TRUE(offered);
    EXPECT_EQ(account, "A1");
    EXPECT_EQ(symbol, "00005");
    EXPECT_EQ(price, "60.5");
    // The ticket shows the quantity with a thousands separator, so the text is "2,000" although
    // the order holds 2000.
    EXPECT_EQ(qty, "2,000");
    EXPECT_TRUE(popupText.contains(QStringLiteral("Account ID : A1\nSide : BUY\nSymbol : 00005")))
        << popupText.toStdString();
    EXPECT_TRUE(popupText.contains(QStringLiteral("Filled Qty : 2,000"))) << popupText.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Modes, OrderBookDemoTest, ::testing::Values("", "i", "ae"),
                         [](const auto& info) {
                             // GoogleTest needs a name that is not empty for each parameter, so
                             // the desk's empty string is given one.
                             return std::string(*info.param ? info.param : "desk");
                         });

}  // namespace
