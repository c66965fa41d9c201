// Click and trade as a dealer meets it: the view opened from the registry, its ticket pane
// typed into, the ladder fed by the market-data simulator over loopback, clicks on the lanes
// written by the order action service; the pop-up ticket as the depth views open it, and the
// order-type selector of the small tickets.
#include "AccountTestSupport.h"
#include "AcctEdit.h"
#include "DialogAnswerer.h"
#include "FennickSet.h"
#include "FormChild.h"
#include "GlobalSelection.h"
#include "KX2Dialogs.h"
#include "Kx2Utils.h"
#include "KX2OrderTypesComboBox.h"
#include "Kx2AllInOneTicketView.h"
#include "Kx2AllInOneView.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2PopUpEntryView.h"
#include "LadderDepthModel.h"
#include "MdsSimulator.h"
#include "OrderActionControl.h"
#include "PriceEntryEditM.h"
#include "QuantityEdit.h"
#include "RapidTradeFrame.h"
#include "RegisteredFrames.h"
#include "UserConfigMgr.h"
#include "ResourceMan.h"
#include "SimulatedFeed.h"
#include "SpreadCollection.h"
#include "SymbolHistoryEdit.h"
#include "UserProfile.h"
#include "WaitUntil.h"
#include "ZubCustom.h"
#include "eButton.h"
#include "rtLanguageModule.h"
#include "rtStringGrid.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubOrder.h"
#include "zubOrderBaseModel.h"
#include "zubServiceClient.h"

#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The default rights, wide enough for the registered views, which ask for AIOEntry, and for both
// the FAK and FOK order types. A test about missing rights passes its own shorter list to
// configure().
const QStringList kRights = {"AIOEntry", "OEFAK",     "OEFOK",    "OEShortS",
                             "OEAHFT",   "SEHKTrade", "HKFETrade", "LMETrade"};

// Reads one value out of a sent line of tag and value pairs split by bars. In "add|0|00005|11|0"
// the pairs start at index 1, so tag 0 gives "00005" and tag 11 gives "0". An absent tag, or a
// last tag with no value after it, gives an empty string.
QString field(const QString& line, int tag) {
    const QStringList f = line.split(u'|');
    // A line that opens with "ORD" has one more leading part, so its pairs start at index 2. The
    // step of two looks at tags only; otherwise a value such as the side "0" could be taken for
    // tag 0.
    for (int i = f.value(0) == QLatin1String("ORD") ? 2 : 1; i + 1 < f.size(); i += 2)
        if (f.at(i) == QString::number(tag))
            return f.at(i + 1);
    return {};
}

// With KX2_RENDER_DIR set, the widget as drawn goes to <name>.png there, to be looked at.
void renderIfAsked(QWidget* widget, const char* name) {
    const QString dir = qEnvironmentVariable("KX2_RENDER_DIR");
    if (widget && !dir.isEmpty())
        widget->grab().save(dir + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
}

// Shared ground for the tests: a fake session with chosen rights, a simulated market feed, and an
// order service whose output lands in a list instead of on a connection. A test calls configure()
// or open() first, since SetUp() alone gives neither accounts nor a session nor a feed.
class ClickAndTrade : public ::testing::Test {
protected:
    void SetUp() override {
        TUserProfile::setInstance(std::make_unique<TUserProfile>("U1", "pw"));
        // Catches each line the service would send and reports success, so the code under test
        // goes on as after a real send and the tests can check both the text and the number of
        // lines.
        service.OnSend = [this](const QByteArray& data, const QString&, int, int) {
            sent << QString::fromLatin1(data);
            return true;
        };
        // The global instances point at members of this fixture, so TearDown() has to clear them
        // before the members are destroyed.
        TOrderActionControl::SetInstance(&service);
        TZUBOrderBaseList::SetInstance(&orders);
        // Tag 10 of the global selection is the account. It is set before a view opens, so that
        // the view starts on A1.
        TGlobalSelection::GetInstance().setValue(10, "A1");
    }
    void TearDown() override {
        // The view goes first, while the order list, the order service and the profile it may use
        // are still installed.
        view.reset();
        // request() hands out a plain pointer, so the pop-up ticket is deleted here. In a test
        // that opened none, deleting null does nothing.
        delete TKx2PopUpEntryFrm::WorkingInstance();
        TGlobalSelection::GetInstance().setValue(10, "");
        TZUBOrderBaseList::SetInstance(nullptr);
        TOrderActionControl::SetInstance(nullptr);
        TUserProfile::setInstance(nullptr);
        // configure() can switch the mode, which is global and would otherwise carry over into the
        // next test.
        TKx2ApplicationProfile::GetInstance().Mode = 0;
    }
    // Runs after TearDown(), when no view is left. The global spread collection is emptied while
    // the subscription manager and its client still exist, then the manager goes before the client
    // it was connected with.
    ~ClickAndTrade() override {
        TSpreadCollection::ResetInstance();
        mgr.reset();
        client.reset();
    }
    // May be called several times in one test. Accounts and session are set up afresh on each
    // call, with the accounts added after accounts.configure() because reconfiguring forgets them.
    void configure(const QByteArray& clientApp = {}, const QStringList& rights = kRights,
                   int mode = 0) {
        accounts.configure(clientApp);
        accounts.model->add(QStringLiteral("A1"));
        accounts.model->add(QStringLiteral("A2"));
        TKx2ApplicationProfile::GetInstance().Mode = mode;
        auto session = std::make_unique<FakeSessionModel>();
        session->setLogin("U1", "pw");
        session->grant(rights);
        TKx2BaseSessionModel::SetInstance(std::move(session));
        // The feed is connected once per test; later calls change the rights or the mode and keep
        // the same connection.
        if (!mgr)
            kx2test::connectSimulatedFeed(mds, client, mgr);
    }
    // Closes the previous view before the session is replaced, then opens the named frame from the
    // registry. It returns nothing because the ASSERT macros of GoogleTest need a void function;
    // the result is left in the view member.
    void open(const char* frame = "all in one vertical", const QByteArray& clientApp = {},
              const QStringList& rights = kRights) {
        view.reset();
        configure(clientApp, rights);
        view = kx2test::openRegistered<TKx2AllInOneFrame>(frame, 290, 600);
        ASSERT_TRUE(view);
    }
    // The symbol typed into the pane and committed with Enter, its ladder on the grid.
    void trade(const QString& typed) {
        // Typing and Enter take the same path as a user's input. The ladder comes over loopback
        // some time later, hence the wait for a first bid instead of a direct check.
        kx2test::typeKeys(view->Ticket->eBSymbol->lineEdit(), typed);
        QTest::keyClick(view->Ticket->eBSymbol->lineEdit(), Qt::Key_Return);
        ASSERT_TRUE(kx2test::waitUntil([&] { return view->Grid->BidCount() > 0; }));
    }
    // Finds the visible row of a price, or -1 when the price is not on screen. The anchor ties the
    // merged price list to the rows: with list index 12 shown at row 5, row 0 holds index 7.
    int slotOf(double price) const {
        TFrRapidTrade* g = view->Grid;
        const int first = g->AnchorIndex() - g->AnchorRow();
        for (int s = 0; s < g->VisibleCount(); ++s) {
            const int i = first + s;
            // The first index can be negative and the rows can run past the end of the list, so
            // both bounds are checked before the price is read. Prices are compared with a
            // tolerance because they are doubles.
            if (i >= 0 && i < int(g->Merged().size()) &&
                std::fabs(g->Merged()[size_t(i)].price - price) < 1e-6)
                return s;
        }
        return -1;
    }
    // The point is a column and row, not pixels. A real mouse event goes to the middle of that
    // cell, so the grid's own hit testing takes part in the test.
    void click(const QPoint& cell) {
        rt::TStringGrid* g = view->Grid->GridPriceDepth;
        QTest::mouseClick(g, Qt::LeftButton, {}, g->CellRect(cell.x(), cell.y()).center());
    }

    // Members are destroyed from the last to the first, so the order matters: the view stands
    // after the feed, the service and the order list, and goes before them even if TearDown() did
    // not reset it.
    accounttest::AccountEnvironment accounts;
    testpeer::MdsSimulator mds{QStringLiteral(KX2_TEST_DATA_DIR "/fixtures/aio_instruments.txt")};
    std::unique_ptr<zubServiceClient> client;
    std::unique_ptr<TsubMgr> mgr;
    TOrderActionControl service;
    TZUBOrderList orders;
    std::unique_ptr<TKx2AllInOneFrame> view;
    QStringList sent;
};

// ---- the order-type selector -----------------------------------------------------------

TEST_F(ClickAndTrade, TheOrderTypeSelectorOffersWhatTheRightsAllow) {
    // Each case gives the rights, the types asked for, the items expected, a type to pick and the
    // instruction bits that pick must give.
    struct Case {
        QStringList rights;
        QStringList candidates;
        QStringList items;
        const char* pick;
        int instruct;
    } cases[] = {
        {{}, {"DayOrder", "FAK", "FOK"}, {"Day"}, "FAK", 0},
        {{"OEFOK"}, {"DayOrder", "FAK", "FOK"}, {"Day", "FOK"}, "FOK", 0x100},
        {{"OEFAK", "OEFOK"}, {"FOK", "FAK"}, {"Day", "FOK", "FAK"}, "FAK", 0x80},
    };
    // The rights are set before the box is built, because InitUI() filters the candidates by them.
    // Without rights only Day is left, and picking FAK then gives 0. In the third case Day comes
    // first though it was not asked for, and the others keep the order of the candidate list.
    for (const Case& c : cases) {
        configure({}, c.rights);
        TKX2OrderTypesComboBox box;
        box.InitUI(&c.candidates);
        QStringList items;
        for (int i = 0; i < box.count(); ++i)
            items << box.itemText(i);
        EXPECT_EQ(items, c.items);
        EXPECT_EQ(box.Codes().first(), "DayOrder");
        box.SetOrderType(QString::fromLatin1(c.pick));
        EXPECT_EQ(box.GetOrderInstruct(), c.instruct) << c.pick;
        // A nil list leaves the items as they are.
        box.InitUI(nullptr);
        EXPECT_EQ(box.count(), c.items.size());
    }
}

// ---- the pop-up ticket -----------------------------------------------------------------

class PopUpEntry : public ClickAndTrade {
protected:
    // Opens the ticket as another view would: look up the function, clone its prototype frame,
    // show it and pass the pairs. The tags are 0 for symbol, 3 for price, 4 for quantity, 10 for
    // account and 11 for side, where 0 is buy and 1 is sell.
    TKx2PopUpEntryFrm* request(const QString& pairs) {
        TKx2FunctionBase* f =
            TKx2FunctionRegistry::GetInstance().GetFunctionByFrameName(QStringLiteral("PopUpEntry"));
        EXPECT_NE(f, nullptr);
        // The frame is registered as single instance, so a clone made while a ticket is open gives
        // that same ticket back. The function returns a value, so it uses EXPECT with an early
        // return of null, and callers assert on the result.
        auto* ticket = f ? dynamic_cast<TKx2PopUpEntryFrm*>(f->GetFunctionFrame()->Clone()) : nullptr;
        EXPECT_NE(ticket, nullptr);
        if (!ticket)
            return nullptr;
        ticket->resize(280, 320);
        ticket->show();
        // A widget gets the keyboard focus only in the active window, and the test for the focused
        // price field depends on it.
        QApplication::setActiveWindow(ticket);
        ticket->SetupParam({pairs});
        return ticket;
    }
};

TEST_F(PopUpEntry, ARequestFillsTheTicketOnItsSideAndFocusesThePrice) {
    configure();
    TKx2FunctionBase* f =
        TKx2FunctionRegistry::GetInstance().GetFunctionByFrameName(QStringLiteral("PopUpEntry"));
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(f->GetFunctionFrame()->GetIsMenuOffered());
    EXPECT_TRUE(f->GetFunctionFrame()->GetIsSingleInstance());
    EXPECT_EQ(f->GetFunctionFrame()->GetTitleCaption(), "Enter Order");
    TKx2PopUpEntryFrm* ticket = request("10=A1,0=5,4=400,3=61.5,11=1");
    ASSERT_TRUE(ticket);
    EXPECT_EQ(ticket->edtAcct->text(), "A1");
    // The request said "5"; the ticket pads a short numeric symbol to five digits.
    EXPECT_EQ(ticket->edtSymbol->currentText(), "00005");
    EXPECT_EQ(ticket->edtQty->Value(), 400);
    EXPECT_DOUBLE_EQ(ticket->edtPrice->GetValue(), 61.5);
    EXPECT_EQ(ticket->btnSubmit->text(), "Sell");
    EXPECT_TRUE(ticket->btnSubmit->isEnabled());
    EXPECT_EQ(ticket->palette().color(ticket->backgroundRole()), rt::toQColor(rt::TColor(0xC0C0FF)));
    EXPECT_EQ(ticket->cbxOrdType->currentText(), "Day");
    EXPECT_TRUE(ticket->edtPrice->Edit()->hasFocus());
    renderIfAsked(ticket, "popup-entry-sell");
    // A second request refills the same instance; without "22" the condition is Day again.
    ticket->cbxOrdType->SetOrderType("FOK");
    EXPECT_EQ(request("0=HSIZ4,4=1.5,3=19812,11=0"), ticket);
    EXPECT_EQ(ticket->edtSymbol->currentText(), "HSIZ4");
    EXPECT_EQ(ticket->btnSubmit->text(), "Buy");
    EXPECT_EQ(ticket->cbxOrdType->currentText(), "Day");
    // The requested quantity of 1.5 is not a whole number and ends up as 0, which is why the click
    // below brings the message about the quantity and sends nothing.
    EXPECT_EQ(ticket->edtQty->Value(), 0);
    kx2test::DialogAnswerer dialogs({int(rt::mrOk)});
    QTest::mouseClick(ticket->btnSubmit, Qt::LeftButton);
    EXPECT_EQ(dialogs.texts(), QStringList{"8 Please specify Quantity"});
    EXPECT_TRUE(sent.isEmpty());
}

TEST_F(PopUpEntry, AnAcceptedOrderClosesTheWindowAtOnceAndASidelessOneNeverGoesOut) {
    configure();
    TKx2PopUpEntryFrm* ticket = request("10=A1,0=00005,4=400,3=61.5,11=0");
    ASSERT_TRUE(ticket);
    int closes = 0;
    // The handler only counts the requests and closes nothing, so the ticket can be used again for
    // the second half of the test.
    ticket->OnCloseRequest = [&](TFrameKx2Base*) { ++closes; };
    // The order is submitted only once the symbol's data has arrived from the simulator, which the
    // subscribed item shows by state 1.
    ASSERT_TRUE(kx2test::waitUntil([&] { return ticket->FSymbolItem && ticket->FSymbolItem->state == 1; }));
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrYes); });
    QTest::mouseClick(ticket->btnSubmit, Qt::LeftButton);
    ASSERT_EQ(sent.size(), 1) << dialogs.texts().join('/').toStdString();
    EXPECT_TRUE(sent[0].startsWith("add|"));
    EXPECT_EQ(field(sent[0], 0), "00005");
    EXPECT_EQ(field(sent[0], 11), "0");
    EXPECT_EQ(field(sent[0], 10), "A1");
    EXPECT_EQ(closes, 1);
    // A new symbol without a side: the old side is gone and nothing can be sent.
    sent.clear();
    request("0=HSIZ4,4=1,3=19812");
    EXPECT_EQ(ticket->Side(), -1);
    EXPECT_FALSE(ticket->btnSubmit->isEnabled());
    // Called directly because a disabled button would swallow the click. This shows that the
    // handler itself refuses an order without a side.
    ticket->btnSubmitClick();
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_EQ(closes, 1);
}

TEST_F(PopUpEntry, TheAccountOfARequestMustBeUsableAndALockedOneStaysTheUsersOwn) {
    configure();
    TKx2PopUpEntryFrm* ticket = request("10=A1,0=00005,4=400,3=61.5,11=0");
    ASSERT_TRUE(ticket);
    // Neither this account nor the next one is among the two that configure() added, so the edit
    // keeps A1 while the rest of the request is still accepted.
    request("10=ZZ9|x,4=400");
    EXPECT_EQ(ticket->edtAcct->text(), "A1");
    request("10=NOSUCH,4=400");
    EXPECT_EQ(ticket->edtAcct->text(), "A1");
    // Without this the next request would get the ticket already open, which was built before the
    // mode changed.
    delete TKx2PopUpEntryFrm::WorkingInstance();
    // i-Mode without a master login: the account edit is locked on the user's own account.
    configure({}, kRights, 1);
    ticket = request("10=A1,0=00005,4=400,3=61.5,11=1");
    ASSERT_TRUE(ticket);
    EXPECT_FALSE(ticket->edtAcct->isEnabled());
    EXPECT_EQ(ticket->edtAcct->text(), "A1");
    // A2 is a known account, so it is the lock and not a failed lookup that keeps A1 in the edit.
    request("10=A2,4=400");
    EXPECT_EQ(ticket->edtAcct->text(), "A1");
}

// ---- the ticket pane -------------------------------------------------------------------

TEST_F(ClickAndTrade, TheTicketPaneNormalisesSymbolsAndItsQuantities) {
    open("all in one vertical", "", kRights);
    TKx2AllInOneTicketView* pane = view->Ticket;
    // Numbers shorter than five digits are padded and longer ones are left alone; letters become
    // capitals; the dash and the blank in "hs-i 5" are dropped.
    const std::pair<const char*, const char*> symbols[] = {
        {"700", "00700"}, {"hsi", "HSI"}, {"123456", "123456"}, {"hs-i 5", "HSI5"}};
    for (const auto& [typed, shown] : symbols) {
        kx2test::typeKeys(pane->eBSymbol->lineEdit(), QString::fromLatin1(typed));
        QTest::keyClick(pane->eBSymbol->lineEdit(), Qt::Key_Return);
        EXPECT_EQ(pane->eBSymbol->currentText(), shown) << typed;
    }
    // The default quantity: not a number resets to 0; over the maximum is cut to it.
    kx2test::DialogAnswerer dialogs({int(rt::mrOk), int(rt::mrOk)});
    pane->SetMaxQty(10000);
    QStringList typed = {"abc", "20000", "1500"};
    // Stands in for the input dialog: each call takes the next prepared text and accepts it. The
    // three menu calls below therefore use "abc", "20000" and "1500" in that order, and another
    // call would find the list empty. The previous hook is put back afterwards because it is
    // global.
    const auto previous = KX2SetInputQueryHook([&typed](QDialog&, QLineEdit& edit) {
        edit.setText(typed.takeFirst());
        return int(QDialog::Accepted);
    });
    pane->menuEditDefQtyClick();
    EXPECT_EQ(pane->DefaultQty, 0);
    pane->menuEditDefQtyClick();
    EXPECT_EQ(pane->DefaultQty, 10000);
    pane->menuEditRightClickQtyClick();
    KX2SetInputQueryHook(previous);
    EXPECT_EQ(dialogs.texts(),
              (QStringList{"Input the default quantity is incorrect. Default quantity reset as 0!",
                           "The default quantity is over the max qty. Default quantity reset as "
                           "max value 10,000!"}));
    EXPECT_EQ(pane->menuEditRightClickQty->text(), "Edit Right-click Quantity: 1,500");
    EXPECT_EQ(view->Grid->RightClickQty, 1500);
    // Loading the open quantity follows the position, never below zero.
    pane->menuLoadOpenQtyClick();
    // A position of 1250.5 loses its fraction and gives 1250, and a short position of 300 gives 0.
    // The work order has to follow the edit both times, as that is the quantity an order would
    // carry.
    for (const auto& [position, qty] : {std::pair{1250.5, 1250}, {-300.0, 0}}) {
        pane->setCurrentPosition(position);
        EXPECT_EQ(pane->editQty->Value(), qty) << position;
        EXPECT_EQ(view->WorkOrder().qty, qty) << position;
    }
    EXPECT_EQ(pane->lblQty->text(), "Qty(O)");
    // T + 1 and short sell exclude each other.
    pane->setAHFTVisible(true);
    // Setting the check mark and calling the click handler are two steps: the handler reads the
    // mark, clears the one it excludes and updates the text of the button.
    pane->menuShortSell->setChecked(true);
    pane->menuShortSellClick();
    EXPECT_EQ(pane->btnMore->text(), "SS");
    pane->menuAHFT->setChecked(true);
    pane->menuAHFTClick();
    EXPECT_FALSE(pane->menuShortSell->isChecked());
    EXPECT_EQ(pane->btnMore->text(), "T+1");
    pane->menuAHFT->setChecked(false);
    pane->menuAHFTClick();
    EXPECT_EQ(pane->btnMore->text(), "More >");
    // Quantities from outside are cut for the 32-bit edit.
    pane->cSFixedQty->setChecked(false);
    // With a maximum of 0 the earlier limit of 10,000 no longer applies, so only the edit's own
    // bound is left. 5,000,000,000 does not fit a signed 32-bit number and is cut to
    // 2,100,000,000.
    pane->SetMaxQty(0);
    pane->setQty(5e9);
    EXPECT_EQ(pane->editQty->Value(), 2100000000);
}

// The symbol's drop-down lists its series' members; an account taken from elsewhere sets the
// width of the entry fields and of the floating window that holds the view.
TEST_F(ClickAndTrade, TheSymbolDropDownListsTheSeriesAndAFloatingWindowTakesTheAccountsWidth) {
    open("all in one vertical", "", kRights);
    TKx2AllInOneTicketView* pane = view->Ticket;
    kx2test::typeKeys(pane->eBSymbol->lineEdit(), QStringLiteral("HSIZ4"));
    QTest::keyClick(pane->eBSymbol->lineEdit(), Qt::Key_Return);
    pane->eBSymbol->showPopup();
    const auto items = [&] {
        QStringList out;
        for (int i = 0; i < pane->eBSymbol->count(); ++i)
            out << pane->eBSymbol->itemText(i);
        return out;
    };
    // The members of the series arrive after the popup has opened, so the list is polled. Filling
    // it must not change the symbol already chosen, which is checked once the popup is hidden.
    EXPECT_TRUE(kx2test::waitUntil([&] { return items().contains(QStringLiteral("HSIM5")); }))
        << items().join(u',').toStdString();
    pane->eBSymbol->hidePopup();
    EXPECT_EQ(pane->eBSymbol->currentText(), "HSIZ4");

    // Held in a floating window, the view widens it by what the fields grow.
    QWidget floating;
    // From here the view has a Qt parent and a unique_ptr at the same time, so it must be taken
    // out of the window again before the window goes out of scope.
    view->setParent(&floating);
    floating.resize(view->size());
    view->move(0, 0);
    floating.show();
    view->show();
    const QFontMetrics metrics(pane->lblAcct->font());
    // The long account comes first to widen the fields, and the short one then lets them shrink
    // back.
    for (const QString account : {QStringLiteral("A1-LONG-CLIENT-ACCOUNT-0001"), QStringLiteral("A1")}) {
        const int before = pane->editAccount->width(), windowBefore = floating.width();
        TGlobalSelection::GetInstance().setValue(10, account);
        ASSERT_TRUE(kx2test::waitUntil([&] { return pane->editAccount->text() == account; }));
        // The account's text plus 25 pixels, but never less than the minimum: with a minimum of
        // 100, a text of 210 gives 235 and a text of 15 gives 100.
        const int w = std::max(pane->FieldMinWidth(), metrics.horizontalAdvance(account) + 25);
        for (QWidget* field : std::initializer_list<QWidget*>{pane->editAccount, pane->eBSymbol,
                                                              pane->editQty})
            EXPECT_EQ(field->width(), w) << account.toStdString();
        // The window changes by the same amount as the fields, so the difference is negative when
        // they become narrower.
        EXPECT_EQ(floating.width() - windowBefore, w - before) << account.toStdString();
    }
    // A Qt parent deletes its children. Detached here, the view is left to its unique_ptr and is
    // not destroyed twice.
    view->setParent(nullptr);
}

// The vertical window's title (symbol, account, click mode and the view's name) shows whole
// in its narrow window, in each language: the window grows to hold it.
TEST_F(ClickAndTrade, TheVerticalWindowShowsItsWholeTitleInEachLanguage) {
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/kx2");
    const struct {
        int locale, language;
    } languages[] = {{2057, 1}, {3076, 2}, {2052, 3}};
    for (const auto& [locale, language] : languages) {
        SCOPED_TRACE(locale);
        // Resources and the language setting are both switched before the view opens, so that it
        // is built with the texts of that language.
        ASSERT_TRUE(rt::LoadNewResourceModule(program, locale));
        TUserConfigMgr::GetInstance().StoreIniValue("Preference", "Language", language);
        open("all in one vertical", "", kRights);
        TKx2AllInOneFrame* frame = view.get();
        // The unique_ptr gives the frame up to the host window, so only the plain pointer is used
        // from here on, and only while the host exists. The next round starts with an empty view
        // member.
        TFormChild host(nullptr, view.release());
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
        kx2test::typeKeys(frame->Ticket->eBSymbol->lineEdit(), QStringLiteral("HSIZ4"));
        QTest::keyClick(frame->Ticket->eBSymbol->lineEdit(), Qt::Key_Return);
        ASSERT_TRUE(kx2test::waitUntil([&] { return frame->Grid->BidCount() > 0; }));
        TGlobalSelection::GetInstance().setValue(10, QStringLiteral("A1"));
        ASSERT_TRUE(kx2test::waitUntil([&] { return frame->Ticket->editAccount->text() == "A1"; }));
        TZubCustom* bar = host.CaptionPainter();
        ASSERT_TRUE(bar);
        // The bar spans its window, as the title bar of the window's dock does.
        bar->setGeometry(0, 0, host.width(), 20);
        bar->grab();  // lays the buttons out as drawn
        const QString title = bar->CustomCaption();
        EXPECT_TRUE(title.contains(QLatin1String("HSIZ4")) && title.contains(QLatin1String("A1")))
            << title.toStdString();
        EXPECT_TRUE(title.endsWith(TResourceMan::GetInstance().GetResourceString(
            QStringLiteral("Click And Trade"), language)))
            << title.toStdString();
        // Measured in the font the bar paints with, against the room left for text, so a title
        // that would be cut off fails the test.
        EXPECT_LE(QFontMetrics(bar->CaptionFont(), bar).horizontalAdvance(title), bar->TextRect().width())
            << title.toStdString() << " in a window " << host.width() << " wide";
    }
    // Language and resource module are global, so both are put back for the tests that follow.
    TUserConfigMgr::GetInstance().StoreIniValue("Preference", "Language", 1);
    rt::resetResourceModule();
}

// ---- the view --------------------------------------------------------------------------

TEST_F(ClickAndTrade, BothLayoutsRegisterUnderTheirCaptionsAndSettings) {
    open("all in one");
    struct Row {
        const char* id;
        const char* caption;
    } rows[] = {{"all in one", "Horizontal Click And Trade"},
                {"all in one vertical", "Vertical Click And Trade"}};
    for (const Row& r : rows) {
        TKx2FunctionBase* f =
            TKx2FunctionRegistry::GetInstance().GetFunctionByFrameName(QString::fromLatin1(r.id));
        ASSERT_NE(f, nullptr) << r.id;
        TFrameKx2Base* proto = f->GetFunctionFrame();
        EXPECT_EQ(proto->GetMenuCaption(), r.caption);
        EXPECT_EQ(proto->GetTitleCaption(), "Click And Trade");
        EXPECT_EQ(proto->GetRequireEntitlement(), "AIOEntry");
        EXPECT_EQ(proto->GetFrameCategory(), 5);
        EXPECT_FALSE(proto->GetIsSingleInstance());
    }
    // The prototypes held by the registry are frames too, but they do not count as open views.
    EXPECT_EQ(TKx2AllInOneFrame::OpenViews(), QList<TKx2AllInOneFrame*>{view.get()});
    // The title names what the ticket holds, joined by blanks: no leading blank, no bare "0"
    // for a quantity not given yet.
    QString caption;
    view->OnCaptionChange = [&caption](TFrameKx2Base*, const QString& text) { caption = text; };
    TzubOrder ticket;
    ticket.account = "A1";
    view->Ticket->OnTicketChange(nullptr, &ticket);
    EXPECT_EQ(caption, "A1 (Single Click Mode) - Click And Trade");
    ticket.symbol = "HSIZ4";
    ticket.qty = 2;
    view->Ticket->OnTicketChange(nullptr, &ticket);
    EXPECT_EQ(caption, "HSIZ4 A1 2 (Single Click Mode) - Click And Trade");
    // The handler refers to a local string, while the view lives on until TearDown(), so it is
    // removed before the string can go out of scope.
    view->OnCaptionChange = nullptr;
    view->resize(800, 166);
    trade("HSIZ4");
    ASSERT_TRUE(kx2test::waitUntil([&] { return view->Grid->VisibleCount() > 0 && view->Grid->AskCount() > 0; }));
    renderIfAsked(view.get(), "click-and-trade-horizontal");
    // Reconfiguring forgets the accounts: the account edit may say so.
    kx2test::DialogAnswerer quiet([](const rt::DialogRequest&) { return int(rt::mrOk); });
    // A setting that is not a number falls back to 200, while a valid one is taken as it is. The
    // open view picks up the change without being opened again.
    for (const auto& [setting, interval] : {std::pair{"abc", 200}, {"50", 50}}) {
        accounts.configure(QByteArray("AIORefreshInterval=") + setting + "\n");
        EXPECT_EQ(view->RefreshInterval(), interval) << setting;
    }
    // Column widths of a 12-column horizontal ladder from the layout.
    view->resize(2 * view->Grid->SideWidth() + 10 * view->Grid->GridPriceDepth->DefaultColWidth() + 10,
                 166);
    rt::TStringGrid* g = view->Grid->GridPriceDepth;
    // Index 0 stands for both outer columns and index 1 for the ten between them. "x" is not a
    // number, so the outer ones get 75, and the inner ones take the 50 given.
    view->SetLayoutData(GetBytes("btnTicket=0,ColWidths_0=x,ColWidths_1=50"));
    EXPECT_FALSE(view->TicketPanel->isVisible());
    ASSERT_EQ(g->ColCount(), 12);
    for (int c = 0; c < 12; ++c)
        EXPECT_EQ(g->ColWidths(c), c == 0 || c == 11 ? 75 : 50) << c;
}

TEST_F(ClickAndTrade, OpenViewsTakeTheFocusInTurnAndKeepTheirLayout) {
    open();
    auto second = kx2test::openRegistered<TKx2AllInOneFrame>("all in one", 800, 166);
    ASSERT_TRUE(second);
    EXPECT_EQ(TKx2AllInOneFrame::OpenViews(),
              (QList<TKx2AllInOneFrame*>{view.get(), second.get()}));
    // Next goes on from the last focused and wraps; previous wraps the other way.
    std::vector<int> visited;
    // The focus index is shared by all views, so calling the same view each time still moves on.
    // With two views, three steps forward give 1, 0, 1 and two steps back give 0, 1, which covers
    // the wrap in both directions.
    for (int i = 0; i < 3; ++i) {
        view->keyNext();
        visited.push_back(TKx2AllInOneFrame::FocusIndex());
    }
    view->keyPre();
    visited.push_back(TKx2AllInOneFrame::FocusIndex());
    view->keyPre();
    visited.push_back(TKx2AllInOneFrame::FocusIndex());
    EXPECT_EQ(visited, (std::vector<int>{1, 0, 1, 0, 1}));
    // A closed view is never visited.
    second.reset();
    EXPECT_EQ(TKx2AllInOneFrame::OpenViews(), QList<TKx2AllInOneFrame*>{view.get()});
    view->keyNext();
    EXPECT_EQ(TKx2AllInOneFrame::FocusIndex(), 0);
    // The saved layout brings the ticket and the ladder's switches back in a new view.
    view->Ticket->eBSymbol->setSymbol("00005");
    // Setting the text is not enough; the exit handler commits the symbol, as leaving the field
    // would.
    view->Ticket->cmbSymbolExit();
    view->Ticket->editQty->SetValue(1200);
    view->Ticket->eRefID->setText("R|1");
    view->Ticket->cSFixedQty->setChecked(true);
    view->Grid->setShowHistoryData(false);
    view->Grid->setShowAccumQueuQtyData(false);
    const QByteArray layout = view->GetLayoutData();
    auto restored = kx2test::openRegistered<TKx2AllInOneFrame>("all in one vertical", 290, 600);
    ASSERT_TRUE(restored);
    restored->SetLayoutData(layout);
    EXPECT_EQ(restored->Ticket->eBSymbol->currentText(), "00005");
    EXPECT_EQ(restored->Ticket->editQty->Value(), 1200);
    EXPECT_EQ(restored->Ticket->eRefID->text(), "R|1");
    EXPECT_TRUE(restored->Ticket->cSFixedQty->isChecked());
    EXPECT_FALSE(restored->Grid->ShowAllTicks());
    EXPECT_FALSE(restored->Grid->ShowAccumulation());
    // The reference is stored encoded, since its bar does not show up in the layout as typed, yet
    // it came back unchanged above.
    EXPECT_FALSE(GetString(layout).contains("R|1"));
}

TEST_F(ClickAndTrade, ThreeMonthSymbolsOrderUnderTheirPromptDate) {
    // Tag 20 is the exchange, 29 the prompt date and 141 the product code. The order symbol is the
    // code followed by the date as yymmdd, so CA and 2024/03/20 give CA240320. The exchange
    // matches in either case.
    TAttrObject item;
    item.setValue(20, "lme");
    item.setValue(29, "2024/03/20");
    item.setValue(141, "CA");
    EXPECT_EQ(TKx2AllInOneFrame::ThreeMonthSymbol(item, "CA3M"), "CA240320");
    // Without a product code the typed symbol minus its "3M" takes its place, so ZSD3M gives
    // ZSD240320.
    item.setValue(141, "");
    EXPECT_EQ(TKx2AllInOneFrame::ThreeMonthSymbol(item, "ZSD3M"), "ZSD240320");
    // With the same date but another exchange there is no prompt-date symbol, and the result is
    // empty.
    item.setValue(20, "HKFE");
    EXPECT_EQ(TKx2AllInOneFrame::ThreeMonthSymbol(item, "CA3M"), "");
    // A three-month symbol that gives no order symbol refuses the order with a message.
    open();
    trade("CA3M");
    EXPECT_EQ(view->OrderSymbol(), "CA240320");
    // A three-month symbol that gives no order symbol refuses the order with a message, and
    // one whose data has not come yet has none either.
    kx2test::DialogAnswerer dialogs({int(rt::mrOk), int(rt::mrOk)});
    trade("HS3M");
    EXPECT_EQ(view->OrderSymbol(), "");
    view->LadderRequest(TFrRapidTrade::acBuy, 1, 100);
    // Set directly because trade() would wait for a ladder, and the case here is a symbol whose
    // data is not there.
    view->setSymbol("XX3M");
    EXPECT_EQ(view->OrderSymbol(), "");
    view->LadderRequest(TFrRapidTrade::acBuy, 1, 100);
    EXPECT_TRUE(sent.isEmpty());
    // One message for each refused request, which shows that neither was dropped silently.
    EXPECT_EQ(dialogs.count(), 2);
}

TEST_F(ClickAndTrade, ALadderClickSendsTheOrderAndItsQuantityShowsAtThePrice) {
    open();
    view->Ticket->editQty->SetValue(800);
    trade("5");
    EXPECT_EQ(view->SubscribedSymbol(), "00005");
    view->Ticket->editQty->setFocus();
    // Tab leaves the field, and leaving it is what carries the quantity into the work order, as
    // the next check confirms.
    QTest::keyClick(view->Ticket->editQty, Qt::Key_Tab);
    ASSERT_EQ(view->WorkOrder().qty, 800);
    // Each ticket change builds the ladder again.
    ASSERT_TRUE(kx2test::waitUntil([&] { return view->Grid->BidCount() > 0; }));
    const int slot = slotOf(61.55);
    ASSERT_GE(slot, 0) << view->Grid->AnchorIndex() << " " << view->Grid->AnchorRow() << " "
                       << view->Grid->Merged().size() << " " << view->Grid->VisibleCount() << " "
                       << view->Grid->BidCount() << " " << view->Grid->AskCount();
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrYes); });
    // The click on the sell lane decides both side and price: side 1 and the price of that row,
    // with account and quantity coming from the ticket.
    click(view->Grid->SellCell(slot));
    ASSERT_EQ(sent.size(), 1) << dialogs.texts().join('/').toStdString();
    const QString& line = sent[0];
    EXPECT_TRUE(line.startsWith("add|"));
    EXPECT_EQ(field(line, 0), "00005");
    EXPECT_EQ(field(line, 10), "A1");
    EXPECT_EQ(field(line, 11), "1");
    EXPECT_EQ(field(line, 4), "800");
    EXPECT_DOUBLE_EQ(field(line, 3).toDouble(), 61.55);
    // The order reaches the list: the ladder shows it at its price.
    auto own = std::make_unique<TzubOrder>();
    // The service sends nothing to a server here, so the order that would come back is made by
    // hand, with the same symbol, account, side and price as the one sent.
    own->zubOrderNo = "1";
    own->account = "A1";
    own->symbol = "00005";
    own->side = 1;
    own->price = 61.55;
    own->qty = 800;
    own->status = 1;
    // As the order list announces a record it takes from the order server.
    orders.FireEvent(TObjectRef(orders.AddOrder(std::move(own))));
    // The model is checked before the grid, since the grid is drawn from it later. Queued and
    // unqueued parts are added up, so the test does not depend on how the 800 is split.
    ASSERT_TRUE(kx2test::waitUntil([&] {
        const TPriceObject* l = view->Model()->Find(61.55);
        return l && l->OwnSellQueued + l->OwnSellUnqueued == 800;
    }));
    ASSERT_TRUE(kx2test::waitUntil([&] {
        // The row is looked up again on each try, because the ladder may be rebuilt between two
        // tries and the price may move to another row.
        const QPoint c = view->Grid->SellCell(slotOf(61.55));
        return view->Grid->GridPriceDepth->Cells(c.x(), c.y()).startsWith("800+");
    }));
}

TEST_F(ClickAndTrade, ShortSellCodesAndCancelsByPriceAndSide) {
    open();
    trade("00005");
    view->Ticket->editQty->SetValue(400);
    view->Ticket->editQtyExit();
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrYes); });
    struct Case {
        bool visible, checked;
        int action;
        const char* code;
    } cases[] = {{true, true, TFrRapidTrade::acBuy, "3"},
                 {true, true, TFrRapidTrade::acSell, "1"},
                 {false, true, TFrRapidTrade::acSell, "0"}};
    std::vector<int> codes;
    // Takes the order over before it reaches the service, so only its code is recorded.
    view->OnPlaceOrder = [&](QObject*, TzubOrder* o) {
        codes.push_back(o->shortSell);
        return true;
    };
    for (const Case& c : cases) {
        codes.clear();
        view->Ticket->menuShortSell->setVisible(c.visible);
        view->Ticket->menuShortSell->setChecked(c.checked);
        view->LadderRequest(quint8(c.action), 400, 61.5);
        ASSERT_EQ(codes.size(), 1u);
        EXPECT_EQ(codes[0], QString::fromLatin1(c.code).toInt());
    }
    // Cancel at a price: only the view's working orders at exactly that price.
    std::vector<QString> acted;
    view->OnOrderAction = [&](QObject*, TzubOrder* o, int action) {
        acted.push_back(o->zubOrderNo + "/" + QString::number(action) + "/" +
                        QString::number(o->side));
        return true;
    };
    struct Row {
        const char* no;
        const char* account;
        double price;
        int status;
    } rows[] = {{"P1", "A1", 61.5, 1},        {"P2", "A1", 61.5 + 1e-7, 2},
                {"P3", "A1", 61.5, 4},        {"P4", "A2", 61.5, 1},
                {"P5", "A1", 61.55, 1},       {"P6", "A1", 61.5, 3}};
    for (const Row& r : rows) {
        auto o = std::make_unique<TzubOrder>();
        o->zubOrderNo = QString::fromLatin1(r.no);
        o->account = QString::fromLatin1(r.account);
        o->symbol = "00005";
        o->price = r.price;
        o->status = r.status;
        o->qty = 100;
        orders.AddOrder(std::move(o));
    }
    view->LadderRequest(TFrRapidTrade::acPrice, 0, 61.5);
    // Side -1 is what an order has when none was set, so cancelling by price does not look at the
    // side.
    EXPECT_EQ(acted, (std::vector<QString>{"P1/7/-1", "P2/7/-1"}));
    acted.clear();
    view->LadderRequest(TFrRapidTrade::acCancelAllSell, 400, 61.5);
    // Cancelling a whole side is one request and not one per order: it carries no order number,
    // only action 16 and the side.
    EXPECT_EQ(acted, (std::vector<QString>{"/16/1"}));
    acted.clear();
    // Without an account there is nothing to say whose orders to cancel, so no request may leave
    // the view.
    view->setCurrentAcct("");
    view->LadderRequest(TFrRapidTrade::acCancelAllBuy, 400, 61.5);
    EXPECT_TRUE(acted.empty());
}

}  // namespace
