// The tickets users arrange themselves, as a dealer meets them: the panes and rows they are
// built of, the ticket opened from the registry and typed into, its layout editor answered
// in place of the user, its orders written by the order action service, the market data
// from the simulator over loopback.
#include "AccountTestSupport.h"
#include "AcctEdit.h"
#include "CPane.h"
#include "CRow.h"
#include "DialogAnswerer.h"
#include "FennickSet.h"
#include "GlobalSelection.h"
#include "KX2Dialogs.h"
#include "Kx2EventMgr.h"
#include "Kx2CustomEntryView.h"
#include "Kx2CustomizeOrderTicket.h"
#include "Kx2Utils.h"
#include "MdsSimulator.h"
#include "OrderActionControl.h"
#include "PriceEntryEdit.h"
#include "PrincipalSelect.h"
#include "QuantityEdit.h"
#include "RegisteredFrames.h"
#include "RiskManModel.h"
#include "SimulatedFeed.h"
#include "SpreadCollection.h"
#include "SymbolHistoryEdit.h"
#include "UserConfigMgr.h"
#include "UserProfile.h"
#include "WaitUntil.h"
#include "ZubButton.h"
#include "eButton.h"
#include "rtClock.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubOrder.h"
#include "zubOrderBaseModel.h"
#include "zubServiceClient.h"

#include <QDateEdit>
#include <QLabel>
#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Reads the value of a tag from an order line: after the first field, tags stand at odd positions
// with their values behind them. In X|11|1|440|MOC:| tag 440 gives MOC:. Stepping by two keeps a
// value from being taken for a tag. The first match wins, and a missing tag gives a null string,
// which compares equal to an empty value.
QString ctTag(const QString& line, int tag) {
    const QStringList f = line.split(u'|');
    for (int i = 1; i + 1 < f.size(); i += 2)
        if (f.at(i) == QString::number(tag))
            return f.at(i + 1);
    return {};
}

// Saves a picture of the widget for viewing by eye, when KX2_RENDER_DIR names a directory;
// otherwise it does nothing. No test result depends on it.
void ctRender(QWidget* widget, const char* name) {
    const QString dir = qEnvironmentVariable("KX2_RENDER_DIR");
    if (widget && !dir.isEmpty())
        widget->grab().save(dir + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
}

// The rights a test's session gets unless it passes its own list. Items of the ticket depend on
// them, so a shorter list makes rows disappear.
const QStringList kCtRights = {
    "CustomizedOrderEntry", "OEShortS", "OEStopL", "OEOpenC", "OEPrin", "OEAO", "OEEnhanced",
    "OEMarketOrder", "OEOddLot", "OEFAK", "OEFOK", "OEMarketOnClose", "OEGoodtillCancel",
    "OEGoodtillWeek", "OEGoodtillDate", "SEHKTrade", "HKFETrade", "REPOEntry", "QuickFOEntry"};

}  // namespace

// ---- panes and rows --------------------------------------------------------------------

TEST(CustomTicketPanes, RowsMeasureTheirPanesAndButtonsCentreInTheirPane) {
    // A row is 6 wider than its panes together and 6 higher than the tallest one: 80 + 94 + 21 + 6
    // = 201 and 25 + 6 = 31. A row without panes is still 6 by 6.
    struct RowCase {
        QList<QSize> panes;
        QSize row;
    } rows[] = {{{{80, 21}}, {86, 27}}, {{{80, 21}, {94, 25}, {21, 21}}, {201, 31}}, {{}, {6, 6}}};
    for (const RowCase& c : rows) {
        TCRow row;
        QList<TCPane*> panes;
        for (const QSize& s : c.panes) {
            auto* p = new TCPane;
            p->SetPaneSize(s.width(), s.height());
            panes << p;
        }
        // QList::value gives a null pointer past the end, so the same call sets up rows of three
        // panes, one or none.
        row.SetupPanes(panes.value(0), panes.value(1), panes.value(2));
        EXPECT_EQ(row.size(), c.row);
    }
    struct BtnCase {
        // A button that fits is centred in an unchanged pane: (94 - 80) / 2 = 7. One that does not
        // fit widens the pane to the button plus 2, so 100 gives 102 with 1 on the left. A button
        // exactly as wide as the pane, 60 in 60, also widens it.
        int paneWidth, button, newPane, left;
    } buttons[] = {{94, 80, 94, 7}, {94, 100, 102, 1}, {60, 60, 62, 1}, {60, 50, 60, 5}};
    for (const BtnCase& c : buttons) {
        TeButtonPane pane(nullptr, "Submit");
        pane.SetPaneSize(c.paneWidth, pane.height());
        pane.SetBtnWidth(c.button);
        EXPECT_EQ(pane.width(), c.newPane) << c.button;
        EXPECT_EQ(pane.Button->x(), c.left) << c.button;
        EXPECT_EQ(pane.Button->width(), c.button);
    }
}

TEST(CustomTicketPanes, ThePrincipalPaneReadsTheSelectorItShows) {
    TPrincipalPane pane(nullptr);
    // With both selectors hidden there is none to read from, and the value is 0.
    pane.SelectCFFE->hide();
    pane.Select->hide();
    EXPECT_EQ(pane.Getvalue(), 0);
    pane.SetPrincipalType(true);
    EXPECT_EQ(pane.GetPrincipalSelect(), pane.SelectCFFE);
    // The pane itself is not shown here, so isVisible would be false for both selectors; isHidden
    // tells which one was explicitly hidden.
    EXPECT_FALSE(pane.SelectCFFE->isHidden());
    EXPECT_TRUE(pane.Select->isHidden());
    pane.SetPrincipalType(false);
    EXPECT_EQ(pane.GetPrincipalSelect(), pane.Select);
}

// ---- the ticket --------------------------------------------------------------------------

class CustomTicket : public ::testing::Test {
protected:
    // Installs the singletons the tickets work with. The service and the order list are members of
    // the fixture and are handed over by address, so TearDown has to take them out again.
    void SetUp() override {
        TUserProfile::setInstance(std::make_unique<TUserProfile>("U1", "pw"));
        // An outgoing order line ends here instead of on a connection; returning true tells the
        // service that it was sent.
        service.OnSend = [this](const QByteArray& data, const QString&, int, int) {
            sent << QString::fromLatin1(data);
            return true;
        };
        TOrderActionControl::SetInstance(&service);
        TZUBOrderBaseList::SetInstance(&orders);
        // Slot 10 of the global selection holds the account shared between views. It is emptied
        // before and after a test so that no ticket starts with an account left by another.
        TGlobalSelection::GetInstance().setValue(10, "");
    }
    // The ticket is destroyed first, while the service and the lists it uses are still installed.
    // The modal hook, the mode and a frozen clock are global too and would carry over into the
    // next test.
    void TearDown() override {
        view.reset();
        KX2SetModalHook(nullptr);
        TGlobalSelection::GetInstance().setValue(10, "");
        TZUBOrderBaseList::SetInstance(nullptr);
        TOrderActionControl::SetInstance(nullptr);
        TUserProfile::setInstance(nullptr);
        TKx2ApplicationProfile::GetInstance().Mode = 0;
        rt::Clock::reset();
    }
    // Runs after TearDown, so the tickets are already gone when the spread tables, the manager and
    // the client are released. The manager goes before the client it was connected with.
    ~CustomTicket() override {
        TSpreadCollection::ResetInstance();
        mgr.reset();
        client.reset();
    }
    // Sets up the accounts, the session and its rights from the given client settings. It must run
    // before a ticket is opened and may run again within a test: the session is replaced each
    // time, while the feed is connected once and kept.
    void configure(const QByteArray& clientApp = {}, const QStringList& rights = kCtRights) {
        accounts.configure(clientApp);
        accounts.model->add(QStringLiteral("A1"));
        auto session = std::make_unique<FakeSessionModel>();
        session->setLogin("U1", "pw");
        session->grant(rights);
        TKx2BaseSessionModel::SetInstance(std::move(session));
        if (!mgr)
            kx2test::connectSimulatedFeed(mds, client, mgr);
    }
    // The previous ticket is dropped before the settings change beneath it, so a test can call
    // this in a loop. ASSERT_TRUE compiles only in a function returning void, so the ticket is
    // left in the view member.
    void open(const QByteArray& clientApp = {}, const QStringList& rights = kCtRights) {
        view.reset();
        configure(clientApp, rights);
        view = kx2test::openRegistered<TKx2CustomEntry>("CustomEntry", 220, 700);
        ASSERT_TRUE(view);
    }
    QStringList shownRows() const {
        QStringList keys;
        for (const QString& k : view->FActiveItems)
            keys << k;
        return keys;
    }
    // Types the symbol as a user does and confirms it with Return. The symbol's data arrives from
    // the simulator asynchronously, so the helper waits until the item has a state other than 0;
    // checks made earlier would see an unloaded symbol.
    void enterSymbol(const QString& typed) {
        QWidget* edit = view->paneSymbol->Edit->lineEdit();
        kx2test::typeKeys(edit, typed);
        QTest::keyClick(edit, Qt::Key_Return);
        ASSERT_TRUE(kx2test::waitUntil(
            [&] { return view->FSymbolItem && view->FSymbolItem->state != 0; }));
    }
    // Fills the fields in the order a user would, calling the exit and change handlers by hand
    // because the values are set from code. The symbol is loaded before the quantity and price go
    // in. Side 0 is buy and 1 is sell; a negative side leaves the choice as it is.
    void fill(const QString& account, const QString& symbol, int qty, double price, int side) {
        view->paneAccount->Edit->setText(account);
        view->AccountExit();
        enterSymbol(symbol);
        view->paneQty->Edit->SetValue(qty);
        view->panePrice->Edit->SetValue(price);
        if (side >= 0) {
            view->paneSide->Combo->setCurrentIndex(side);
            view->BuySellSideChange();
        }
    }
    // Presses Submit and answers Yes to whatever is asked. Returns the order line if exactly one
    // was sent, otherwise an empty string; the dialog texts stay in messages, so a test can see
    // why an order was refused.
    QString submitOne() {
        sent.clear();
        kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrYes); });
        QTest::mouseClick(view->paneSubmit->Button, Qt::LeftButton);
        messages = dialogs.texts();
        return sent.size() == 1 ? sent.first() : QString();
    }

    accounttest::AccountEnvironment accounts;
    // The symbols and quotes behind the expected prices below come from this file, so changing it
    // can move the numbers in several tests.
    testpeer::MdsSimulator mds{QStringLiteral(KX2_TEST_DATA_DIR "/fixtures/custom_tickets.txt")};
    std::unique_ptr<zubServiceClient> client;
    std::unique_ptr<TsubMgr> mgr;
    TOrderActionControl service;
    TZUBOrderList orders;
    std::unique_ptr<TKx2CustomEntry> view;
    QStringList sent;
    QStringList messages;
};

TEST_F(CustomTicket, TheConfiguredItemsDecideTheRowsAndTheHeight) {
    // Settings and rights both filter the items. With Price,Clear,Stop and a single right, Stop is
    // dropped; the items a ticket cannot do without are added, Account, Symbol, Qty and Side in
    // front and Submit at the end. The last case shows that keys are accepted in lower case and
    // keep the configured order.
    struct Case {
        QByteArray clientApp;
        QStringList rights;
        QStringList items;
    } cases[] = {
        {{}, kCtRights,
         {"Account", "AccountName", "Symbol", "SymbolName", "Price", "Qty", "Side", "Amount",
          "MaxSell", "RefID", "OrderType", "Condition", "Manual", "ShortSell", "Stop", "OpenClose",
          "Principal", "Submit", "Clear", "Recall"}},
        {"DisableManualOrder=Y\n", kCtRights,
         {"Account", "AccountName", "Symbol", "SymbolName", "Price", "Qty", "Side", "Amount",
          "MaxSell", "RefID", "OrderType", "Condition", "ShortSell", "Stop", "OpenClose",
          "Principal", "Submit", "Clear", "Recall"}},
        {"CustomTicketItem=\"Price,Clear,Stop\"\n", {"CustomizedOrderEntry"},
         {"Account", "Symbol", "Qty", "Side", "Price", "Clear", "Submit"}},
        {"CustomTicketItem=\"side,qty\"\n", kCtRights,
         {"Account", "Symbol", "Price", "Side", "Qty", "Submit"}},
    };
    for (const Case& c : cases) {
        open(c.clientApp, c.rights);
        EXPECT_EQ(shownRows(), c.items) << c.clientApp.constData();
        int height = 0;
        for (const QString& key : c.items) {
            TCRow* row = view->Row(key);
            ASSERT_TRUE(row) << key.toStdString();
            // A row is on the ticket when the container is its parent; each one adds its own
            // height and a gap of 4 to the default size.
            EXPECT_EQ(row->parentWidget(), view->container) << key.toStdString();
            height += row->height() + 4;
        }
        EXPECT_EQ(view->GetDefaultSize().height(), height);
    }
}

TEST_F(CustomTicket, LockedFieldsGoIntoTheLayoutAndComeBackExactly) {
    open();
    view->panePrice->Edit->SetValue(12.3456);
    // click() is used and not setChecked(), as only click() emits the clicked signal.
    view->lockPrice->CheckBox->click();
    // The layout is comma text, so a comma inside a value shows that quoting works in both
    // directions.
    view->paneRefID->Edit->setText("A,B");
    view->lockRefID->CheckBox->click();
    const QByteArray data = view->GetLayoutData();
    const QString text = GetString(data);
    EXPECT_TRUE(text.contains("Price=12.3456")) << text.toStdString();
    EXPECT_TRUE(text.contains("Mode=GridMode"));
    // The template is kept under the frame name, for the tickets opened afterwards.
    {
        // Saving reports its success in a dialog, which has to be answered or the test would wait
        // on it.
        kx2test::DialogAnswerer dialogs({int(rt::mrOk)});
        view->handleSaveRunTimeLayoutBtnClick(nullptr);
        EXPECT_EQ(dialogs.texts(), QStringList{"Save template successfully"});
    }
    // The template is stored as upper-case hex of the same bytes GetLayoutData returned, which
    // keeps commas and quotes out of the stored value.
    EXPECT_EQ(TUserConfigMgr::GetInstance().GetLayoutValue("CustomEntry"),
              QString::fromLatin1(data.toHex().toUpper()));
    std::unique_ptr<TKx2CustomEntry> other(
        dynamic_cast<TKx2CustomEntry*>(view->Clone()));
    other->show();
    other->SetLayoutData(data);
    // All four decimals must survive; the price is not rounded on its way through the layout.
    EXPECT_DOUBLE_EQ(other->panePrice->Edit->GetValueWithoutWarn(), 12.3456);
    EXPECT_TRUE(other->lockPrice->CheckBox->isChecked());
    EXPECT_EQ(other->paneRefID->Edit->text(), "A,B");
    // A generic layout shows the two side buttons in place of the list; its "Side" is ignored.
    other->SetLayoutData(GetBytes("Mode=GenMode,\"ItemList=Account,Symbol,Price,Qty,Side,Submit\",Side=1"));
    // Both side rows exist in either mode, and the one not in use has no parent. The grid ticket
    // leaves Side_Gen out, the generic one leaves Side out.
    EXPECT_EQ(view->Row("Side_Gen")->parentWidget(), nullptr);
    EXPECT_EQ(other->Row("Side_Gen")->parentWidget(), other->container);
    EXPECT_EQ(other->Row("Side")->parentWidget(), nullptr);
    // The layout said Side=1, yet neither button is pressed: the user still has to choose a side.
    EXPECT_FALSE(other->paneBuy->Button->isChecked());
    EXPECT_FALSE(other->paneSell->Button->isChecked());
    ctRender(other.get(), "custom-entry-generic");
}

TEST_F(CustomTicket, ALayoutCannotPutControlCharactersIntoTheFields) {
    open();
    // The texts are kept because a refused value must leave the field as it was. The literals
    // below are split after the escapes: written together, \x01 and 5, or \x1b and F, would be
    // read as one longer escape.
    const QString symbol = view->paneSymbol->Edit->currentText();
    const QString ref = view->paneRefID->Edit->text();
    // Quoted, as the comma text keeps a control character only inside quotes.
    view->SetLayoutData(GetBytes(QStringLiteral("\"Symbol=0000\x01"
                                                "5\",\"RefID=R\x1b"
                                                "F\",RefIDLock=1")));
    EXPECT_EQ(view->paneSymbol->Edit->currentText(), symbol);
    EXPECT_EQ(view->paneRefID->Edit->text(), ref);
    // A clean reference with a bar still loads: it travels encoded.
    view->SetLayoutData(GetBytes(QStringLiteral("RefID=A&#124;B")));
    EXPECT_EQ(view->paneRefID->Edit->text(), "A|B");
}

TEST_F(CustomTicket, TheEditorArrangesTheItemsAndCancelChangesNothing) {
    open();
    const QStringList before = view->FActiveItems;
    // The hook runs in place of the modal loop and gets the dialog ready to use; what it returns
    // counts as the dialog's result.
    KX2SetModalHook([](QDialog& dialog) {
        dynamic_cast<TCustomizeOrderTicketForm&>(dialog).btncancelClick();
        return int(QDialog::Rejected);
    });
    // When the extra button is not there yet, GetZubButton is called first; the next statement
    // needs the pointer.
    ASSERT_TRUE(view->FShowExtraBtn || !view->GetZubButton().isEmpty());
    view->OnZubButtonClick(view->FShowExtraBtn);
    EXPECT_EQ(view->FActiveItems, before);
    EXPECT_EQ(view->FShowExtraBtn->Status, 0);

    // The form itself: a mandatory item stays, the others move; Up on the top stays.
    TCustomizeOrderTicketForm form(nullptr, {"Account", "Symbol"}, {"Account", "Symbol", "Amount"},
                                   {"Account", "AccountName", "Symbol", "Amount"});
    // The form offers what is in the full list but not yet on the ticket, here just AccountName,
    // and shows it by its caption and not its key.
    ASSERT_EQ(form.lbDefault->count(), 1);
    EXPECT_EQ(form.lbDefault->item(0)->text(), "Account Name");
    // Account is mandatory and Amount is not. Removing both together moves Amount across and
    // reports Account once, which leaves two items on each side.
    form.lbCustomized->item(0)->setSelected(true);
    form.lbCustomized->item(2)->setSelected(true);
    {
        kx2test::DialogAnswerer dialogs({int(rt::mrOk)});
        form.BtnDelClick();
        EXPECT_EQ(dialogs.texts(), QStringList{"Can not remove default item"});
    }
    ASSERT_EQ(form.lbCustomized->count(), 2);
    EXPECT_EQ(form.lbDefault->count(), 2);
    // Up and Down act on the selection, so it is reduced to the top item first. Up leaves it in
    // place and still selected; Down swaps it with Symbol.
    form.lbCustomized->clearSelection();
    form.lbCustomized->item(0)->setSelected(true);
    form.BtnUpClick();
    EXPECT_EQ(form.lbCustomized->item(0)->text(), "Account");
    EXPECT_TRUE(form.lbCustomized->item(0)->isSelected());
    form.BtnDownClick();
    EXPECT_EQ(form.lbCustomized->item(1)->text(), "Account");

    // OK in generic mode hands the keys on, and the ticket shows them.
    KX2SetModalHook([](QDialog& dialog) {
        auto& f = dynamic_cast<TCustomizeOrderTicketForm&>(dialog);
        f.lbMode->setCurrentRow(1);
        f.lbDefault->item(0)->setSelected(true);  // the first offered item goes at the end
        f.BtnAddClick();
        f.BtnOKClick();
        return int(QDialog::Accepted);
    });
    // Starts from six known items, so that the one the editor adds makes seven. It lands behind
    // Submit, and the first six keep their order.
    view->processCustomizeTicket(nullptr, "GridMode", {"Account", "Symbol", "Price", "Qty", "Side", "Submit"});
    view->OnZubButtonClick(view->FShowExtraBtn);
    EXPECT_EQ(view->FMode, "GenMode");
    EXPECT_EQ(view->FActiveItems.mid(0, 6),
              (QStringList{"Account", "Symbol", "Price", "Qty", "Side", "Submit"}));
    EXPECT_EQ(view->FActiveItems.size(), 7);
    EXPECT_EQ(view->Row("Side_Gen")->parentWidget(), view->container);
}

TEST_F(CustomTicket, ChecksStopAtTheFirstMissingFieldAndARefusedOrderKeepsTheTicket) {
    open("", kCtRights);
    EXPECT_TRUE(submitOne().isEmpty());
    // Only one message appears although the other fields are empty too: the checks stop at the
    // first failure.
    EXPECT_EQ(messages, QStringList{"11 Account not specified"});
    view->paneAccount->Edit->setText("A1");
    EXPECT_TRUE(submitOne().isEmpty());
    // With the account filled in, the missing side is reported next, even though there is still no
    // symbol or quantity.
    EXPECT_EQ(messages, QStringList{"10 Please specify Buy or Sell"});
    // The at-close auction takes whole lots only.
    fill("A1", "5", 1500, 10.2, 1);
    // The typed 5 was padded to the five-digit code.
    EXPECT_EQ(view->paneSymbol->Edit->currentText(), "00005");
    view->paneCondition->Combo->setCurrentIndex(view->paneCondition->Combo->findText("MOC"));
    view->ConditionChange();
    EXPECT_TRUE(submitOne().isEmpty());
    EXPECT_EQ(messages, QStringList{"18 Quantity must be lotsize multiple"});
    // A refused order leaves the quantity in place to be corrected. 2000 is a whole number of lots
    // where 1500 was not, so the second attempt goes out.
    EXPECT_EQ(view->paneQty->Edit->Value(), 1500);
    view->paneQty->Edit->SetValue(2000);
    const QString line = submitOne();
    ASSERT_FALSE(line.isEmpty()) << messages.join('/').toStdString();
    // The line carries the flags in decimal, so the hex constant is converted first: 0x18000001 is
    // sent as 402653185.
    EXPECT_EQ(ctTag(line, 489), QString::number(0x18000001));
    EXPECT_EQ(ctTag(line, 11), "1");
    EXPECT_EQ(ctTag(line, 440), "MOC:");
}

TEST_F(CustomTicket, FlagsOfStopsOrderTypesAndTheReference) {
    open("ManualMarket=Y\n");
    // A limit order has 0x800 as its base. With the price at 10.2, a stop of 10.5 adds 0x800000, a
    // stop of 9.8 adds 0x1000000, and a stop of exactly 10.2 adds neither. The market and odd lot
    // cases use no stop and no 0x800.
    struct Case {
        const char* type;
        double stop;  // 0: no stop
        int flags;
    } cases[] = {
        {"LO", 10.5, 0x800 | 0x800000}, {"LO", 10.2, 0x800}, {"LO", 9.8, 0x800 | 0x1000000},
        {"MO", 0, 0x21},                {"OddLot", 0, 3},
    };
    for (const Case& c : cases) {
        fill("A1", "00005", 1000, 10.2, 0);
        view->paneOrderType->Combo->setCurrentIndex(view->paneOrderType->Combo->findText(c.type));
        view->OrderTypeChange();
        if (c.stop > 0) {
            // setChecked() does not emit clicked, so the click handler is called by hand, and the
            // stop price is set after it has run.
            view->checkStop->CheckBox->setChecked(true);
            view->StopPriceLockClick();
            view->paneStopPrice->Edit->SetValue(c.stop);
        }
        view->paneRefID->Edit->setText("A|B");
        const QString line = submitOne();
        ASSERT_FALSE(line.isEmpty()) << c.type << messages.join('/').toStdString();
        EXPECT_EQ(ctTag(line, 40).toInt(), c.flags) << c.type << " " << c.stop;
        // A bar separates fields in the order line, so the one in the reference goes out as &#124;
        // and cannot split the value.
        EXPECT_EQ(ctTag(line, 74), "A&#124;B");
        // The stop is taken off again, otherwise it would carry over into the next order type.
        view->checkStop->CheckBox->setChecked(false);
        view->StopPriceLockClick();
    }
}

TEST_F(CustomTicket, GoodTillDatesAndTheSymbolPad) {
    open();
    // Good-till-week ends on the coming Friday. 9 March 2024 is a Saturday and gives the 15th; the
    // 8th is itself a Friday and stays.
    struct Case {
        QDate today;
        QDate friday;
    } cases[] = {{QDate(2024, 3, 9), QDate(2024, 3, 15)}, {QDate(2024, 3, 8), QDate(2024, 3, 8)}};
    for (const Case& c : cases) {
        // The date is worked out from the application clock, so the clock is frozen to make the
        // result independent of the day the test runs.
        rt::Clock::freeze(QDateTime(c.today, QTime(10, 0)));
        view->paneCondition->Combo->setCurrentIndex(view->paneCondition->Combo->findText("GTW"));
        view->ConditionChange();
        EXPECT_EQ(view->paneDate->Picker->date(), c.friday);
        EXPECT_FALSE(view->Row("TicketDateTime")->isHidden());
    }
    // Plain digits are padded with zeros to five places. A longer number, or a text with anything
    // but digits, comes back unchanged.
    EXPECT_EQ(TKx2CustomEntry::GetValidSymbol("5"), "00005");
    EXPECT_EQ(TKx2CustomEntry::GetValidSymbol("700.HK"), "700.HK");
    EXPECT_EQ(TKx2CustomEntry::GetValidSymbol("123456"), "123456");
}

TEST_F(CustomTicket, ACopiedOrderFillsTheTicketButNotALockedSymbol) {
    open();
    fill("A1", "00005", 1000, 10.2, 0);
    view->lockSymbol->CheckBox->click();
    TzubOrder other;
    other.symbol = "HSIZ4";
    other.account = "A1";
    other.qty = 3;
    other.price = 100;
    other.side = 1;
    view->CopyOrder(&other);
    // The locked symbol holds back the whole copy and not just the symbol: the quantity stays
    // 1000. A quantity of 3 futures must not end up on 00005.
    EXPECT_EQ(view->paneSymbol->Edit->currentText(), "00005");
    EXPECT_EQ(view->paneQty->Edit->Value(), 1000);
    // A second click releases the lock, and the same order is then copied with its symbol,
    // quantity and side.
    view->lockSymbol->CheckBox->click();
    view->CopyOrder(&other);
    EXPECT_EQ(view->paneSymbol->Edit->currentText(), "HSIZ4");
    EXPECT_EQ(view->paneQty->Edit->Value(), 3);
    EXPECT_EQ(view->paneSide->Combo->currentIndex(), 1);
    // Focus moves on past the items that take no input.
    view->FActiveItems = {"Account", "Symbol", "SymbolName", "Price"};
    view->JumpFocus("Symbol");
    EXPECT_TRUE(view->panePrice->Edit->hasFocus());
    ctRender(view.get(), "custom-entry-grid");
}

// ---- the quick futures ticket ---------------------------------------------------------------

#include "Kx2QuickFutureEntryView.h"
#include "KX2OrderTypesComboBox.h"
#include "PriceEntryEditM.h"
#include "rtAction.h"

// Uses the accounts, feed and captured lines of the ticket fixture, but opens the quick ticket
// into its own member and leaves view empty.
class QuickFutures : public CustomTicket {
protected:
    // The preference is stored before the ticket is opened, so the ticket starts with it. The
    // account and quantity are filled in here, which leaves the symbol and the ticks to the test.
    void openQuick(const char* clearOrd = "N") {
        configure();
        TUserConfigMgr::GetInstance().StoreIniValue("Preference", "ClearOrd", clearOrd);
        quick = kx2test::openRegistered<TKx2QuickFutureEntryFrm>("QuickFutureEntry", 338, 380);
        ASSERT_TRUE(quick);
        quick->edtAcct->setText("A1");
        quick->edtAcctExit();
        quick->edtQty->SetValue(2);
    }
    void onSymbol(const QString& symbol) {
        kx2test::typeKeys(quick->edtSymbol->lineEdit(), symbol);
        QTest::keyClick(quick->edtSymbol->lineEdit(), Qt::Key_Return);
        ASSERT_TRUE(kx2test::waitUntil(
            [&] { return quick->FSymbolItem && quick->FSymbolItem->state != 0; }));
        // A symbol with a value in field 73 has a tick table that arrives separately. Without it a
        // price cannot be moved by ticks and would stay at the quote, so the helper waits for the
        // table as well.
        if (!quick->FSymbolItem->getValue(73).isEmpty()) {
            ASSERT_TRUE(kx2test::waitUntil([&] { return quick->SpreadTable() != nullptr; }));
        }
    }
    // The price and side of the order one press sends.
    std::pair<QString, QString> press(Fennick::TeButton* button) {
        sent.clear();
        kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrYes); });
        QTest::mouseClick(button, Qt::LeftButton);
        messages = dialogs.texts();
        // Anything other than exactly one line gives a pair of null strings, which a test compares
        // with to show that nothing went out.
        if (sent.size() != 1)
            return {};
        return {ctTag(sent[0], 3), ctTag(sent[0], 11)};
    }
    // The quick ticket has to go before the base class removes the service and lists it works
    // with.
    void TearDown() override {
        quick.reset();
        CustomTicket::TearDown();
    }
    std::unique_ptr<TKx2QuickFutureEntryFrm> quick;
};

TEST_F(QuickFutures, HitAndJoinPricesFollowTheQuoteAndTheTicks) {
    openQuick();
    // HSIZ4 is quoted 100 to 101 with a tick of 1. Hitting moves across the quote: buy at 101 + 2
    // = 103, sell at 100 - 2 = 98. Joining stays behind it: buy at 100 - 1 = 99, sell at 101 + 1 =
    // 102. Negative ticks turn the direction round, so -1 hits at 100 and 101.
    struct Case {
        const char* symbol;
        const char* hitTicks;
        const char* joinTicks;
        const char* hitBuy;
        const char* hitSell;
        const char* joinBuy;
        const char* joinSell;
    } cases[] = {
        {"HSIZ4", "2", "1", "103", "98", "99", "102"},
        {"HSINT", "2", "1", "101", "100", "100", "101"},  // no tick table: the quote itself
        {"HSIZ4", "-1", "0", "100", "101", "100", "101"},
        {"HSIZ4", "2.7", "0", "103", "98", "100", "101"},  // a typed fraction counts whole
    };
    for (const Case& c : cases) {
        onSymbol(c.symbol);
        quick->edtHitTk->SetText(c.hitTicks);
        quick->edtJoinTk->SetText(c.joinTicks);
        // Set again in each round, so the presses do not depend on what the previous orders left
        // in the field.
        quick->edtQty->SetValue(2);
        EXPECT_EQ(press(quick->btnHitBuy), std::make_pair(QString(c.hitBuy), QString("0")))
            << c.symbol << c.hitTicks << messages.join('/').toStdString();
        EXPECT_EQ(press(quick->btnHitSell), std::make_pair(QString(c.hitSell), QString("1")))
            << messages.join(QChar(47)).toStdString() << " join=" << quick->PriceOf(4) << " txt=" << quick->edtJoinTk->Text().toStdString();
        EXPECT_EQ(press(quick->btnJoinBuy), std::make_pair(QString(c.joinBuy), QString("0")));
        EXPECT_EQ(press(quick->btnJoinSell), std::make_pair(QString(c.joinSell), QString("1")));
    }
    // Leaving the edit makes the fraction whole; the caption shows the quote and the target.
    quick->edtHitTkButtonClick();
    // The last case left 2.7 in the edit. It is cut to 2, not rounded to 3, which matches the 103
    // the orders were sent at.
    EXPECT_EQ(quick->edtHitTk->Text(), "2");
    EXPECT_EQ(quick->btnHitBuy->text(), "Hit BUY 101\r\nHit to 103");
    ctRender(quick.get(), "quick-futures");
}

TEST_F(QuickFutures, WithoutAQuoteNothingGoesOutAndTheKeysActLikeTheButtons) {
    openQuick();
    onSymbol("NOQUO");
    EXPECT_EQ(press(quick->btnHitBuy), std::make_pair(QString(), QString()));
    // The press is not ignored silently: exactly one message says why there is no order.
    ASSERT_EQ(messages.size(), 1) << quick->edtQty->Value() << " " << quick->edtSymbol->currentText().toStdString() << " " << sent.join("/").toStdString();
    onSymbol("HSIZ4");
    quick->edtHitTk->SetText("2");
    sent.clear();
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrYes); });
    rt::TAction* hitBuy = nullptr;
    // The keyboard action is found by its tag, 1200 for hit buy. Executing it must give the same
    // 103 as the button does with two ticks.
    for (rt::TAction* a : quick->GetActionList())
        if (a->Tag == 1200)
            hitBuy = a;
    ASSERT_TRUE(hitBuy);
    hitBuy->Execute();
    // Must hold before sent[0] is read below, so it is an ASSERT and not an EXPECT.
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(ctTag(sent[0], 3), "103");
    // 814 toggles both conditions between FAK and Day.
    quick->cbxHitOrdType->SetOrderType("FAK");
    // Just the hit box was set beforehand, yet both boxes read the same after each press: DayOrder
    // first, then FAK.
    quick->ProcessExecuteShortcut(814);
    QString hit, join;
    quick->cbxHitOrdType->GetOrderType(hit);
    quick->cbxJoinOrdType->GetOrderType(join);
    EXPECT_EQ(hit, "DayOrder");
    EXPECT_EQ(join, "DayOrder");
    quick->ProcessExecuteShortcut(814);
    quick->cbxHitOrdType->GetOrderType(hit);
    quick->cbxJoinOrdType->GetOrderType(join);
    EXPECT_EQ(hit, "FAK");
    EXPECT_EQ(join, "FAK");
}

TEST_F(QuickFutures, TheJoinPanelAsksItsWindowForRoom) {
    openQuick();
    // A plain widget plays the window around the ticket. The ticket does not resize it but asks
    // through OnResizeRequest, so the test records the request and sets the host's size itself.
    QWidget host;
    quick->setParent(&host);
    QRect asked;
    quick->OnResizeRequest = [&](TFrameKx2Base*, const QRect& r) { asked = r; };
    host.resize(338, 300);
    quick->GetZubButton();
    ASSERT_TRUE(quick->FShowHideBtn);
    quick->OnZubButtonClick(quick->FShowHideBtn);
    // Opening the join panel asks for a height of 380 when the host has 300; closing it again asks
    // for 259.
    EXPECT_EQ(asked.height(), 380);
    EXPECT_FALSE(quick->pnlJoin->isHidden());
    host.resize(338, 400);
    quick->OnZubButtonClick(quick->FShowHideBtn);
    EXPECT_EQ(asked.height(), 259);
    EXPECT_TRUE(quick->pnlJoin->isHidden());
    // The fixture's unique_ptr owns the ticket. Were it still a child of host at the end of the
    // test, host would delete it too, and it would be destroyed twice.
    quick->setParent(nullptr);
    // A fixed symbol survives the layout.
    onSymbol("HSIZ4");
    quick->chkSymbol->setChecked(true);
    const QString text = GetString(quick->GetLayoutData());
    EXPECT_TRUE(text.contains("Symbol=HSIZ4")) << text.toStdString();
    EXPECT_TRUE(text.contains("FixSymbol=y"));
}

// A desk supervisor who loads accounts on demand gets no account fix box, and a layout's fixed
// account does not fix it; anyone else does.
TEST_F(QuickFutures, ADeskSupervisorLoadingOnDemandHasNoAccountFixBox) {
    // The box is missing for one combination only: mode 0, supervisor and load on demand together.
    // Each of the other cases changes one of the three and gets the box back.
    const struct {
        int mode;
        bool supervisor, onDemand, fixBox;
    } cases[] = {{0, true, true, false}, {0, true, false, true}, {0, false, true, true},
                 {2, true, true, true}};
    for (const auto& c : cases) {
        configure();  // (a fresh profile each time)
        TKx2ApplicationProfile& profile = TKx2ApplicationProfile::GetInstance();
        profile.Mode = c.mode;
        profile.SupervisorMode = c.supervisor;
        profile.LoadOnDemand = c.onDemand;
        quick = kx2test::openRegistered<TKx2QuickFutureEntryFrm>("QuickFutureEntry", 338, 380);
        ASSERT_TRUE(quick);
        // isVisible is true only for a child of a shown window, so without this the check below
        // would fail for all cases that expect the box.
        quick->show();
        quick->SetLayoutData(GetBytes("\"Account=A1\",\"FixAccount=y\""));
        EXPECT_EQ(quick->chkAcct->isVisible(), c.fixBox) << c.mode << c.supervisor << c.onDemand;
        EXPECT_EQ(quick->chkAcct->isChecked(), c.fixBox) << c.mode << c.supervisor << c.onDemand;
        quick.reset();
    }
    // The profile is global and TearDown puts back just the mode, so the other two flags have to
    // be restored here.
    TKx2ApplicationProfile::GetInstance().Mode = 0;
    TKx2ApplicationProfile::GetInstance().SupervisorMode = false;
    TKx2ApplicationProfile::GetInstance().LoadOnDemand = true;
}

// ---- the repo ticket -------------------------------------------------------------------------

#include "Account.h"
#include "Kx2RepoEntryView.h"

TEST_F(CustomTicket, TheRepoTicketSellsRepoProductsOnlyAndOnlyAtTheDesk) {
    // A local that is installed by address: the ticket is released and the instance cleared at the
    // end, before this object goes out of scope.
    TRiskManModel risk;
    TRiskManModel::SetInstance(&risk);
    configure();
    TAccount* a1 = accounts.model->GetAccountInfo("A1");
    ASSERT_TRUE(a1);
    a1->TradeLimit = 1000000;
    auto repo = kx2test::openRegistered<TKx2RepoEntryFrm>("REPO Entry", 220, 400);
    ASSERT_TRUE(repo);
    // The configured items have no side and no order type, as this ticket can only sell.
    EXPECT_EQ(repo->FActiveItems, (QStringList{"Account", "AccountName", "Symbol", "SymbolName",
                                               "Price", "MaxSell", "Qty", "Submit"}));
    // Only configured items survive a layout: no side, no order type.
    repo->SetLayoutData(GetBytes("\"ItemList=Account,Side,OrderType,Symbol,Price,Qty,Submit\""));
    EXPECT_EQ(repo->FActiveItems, (QStringList{"Account", "Symbol", "Price", "Qty", "Submit"}));
    // Puts the full set of items back, because the checks that follow read the maximum sellable
    // quantity.
    repo->SetLayoutData(GetBytes("\"ItemList=Account,AccountName,Symbol,SymbolName,Price,MaxSell,Qty,Submit\""));
    repo->paneAccount->Edit->setText("A1");
    repo->AccountExit();
    auto submit = [&]() {
        sent.clear();
        kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrYes); });
        QTest::mouseClick(repo->paneRepoSell->Button, Qt::LeftButton);
        messages = dialogs.texts();
    };
    // BOND3 is loaded first so that its data is already known when it is typed again further down.
    // REPO1 comes last and so is the symbol left on the ticket.
    for (const char* symbol : {"BOND3", "REPO1"}) {
        kx2test::typeKeys(repo->paneSymbol->Edit->lineEdit(), symbol);
        QTest::keyClick(repo->paneSymbol->Edit->lineEdit(), Qt::Key_Return);
        ASSERT_TRUE(kx2test::waitUntil([&] {
            TsubItem* image = mgr->SymbolOfStatic(symbol, true);
            return image && image->state != 0 && repo->FSymbolItem && repo->FSymbolItem->state != 0;
        }));
    }
    repo->ShowMaxSellQty();
    // The figure fits the limit of 1,000,000 set for A1 above at a price of 98.5: 10,152.28, cut
    // to whole units and shown with a separator.
    EXPECT_EQ(repo->paneMaxSell->Edit->text(), "10,152");
    // The risk desk's symbol conversion for the ticket's account shows the sellable again;
    // another account's, or a cleared one, leaves it.
    for (const auto& [account, status, shown] :
         {std::tuple{"A2", rmRecStatusTrue, "stale"}, std::tuple{"A1", rmRecStatusFalse, "stale"},
          std::tuple{"A1", rmRecStatusTrue, "10,152"}}) {
        // The word is a marker: it stays when the record is ignored and is overwritten when the
        // ticket works the quantity out again.
        repo->paneMaxSell->Edit->setText("stale");
        TRiskManRecord convert;
        convert.TargetSystem = QStringLiteral("ORD");
        convert.ReceiverType = QStringLiteral("10");
        convert.ReceiverID = QString::fromLatin1(account);
        convert.Attribute = QStringLiteral("AutoConvertSym");
        convert.Action = status == rmRecStatusTrue ? 1 : 2;
        convert.Status = status;
        convert.Value = QStringLiteral("Y");
        risk.ApplyRecordUpdate(convert);
        EXPECT_EQ(repo->paneMaxSell->Edit->text(), shown) << account << int(status);
    }
    repo->paneQty->Edit->SetValue(1000);
    repo->panePrice->Edit->SetValue(98.5);
    submit();
    ASSERT_EQ(sent.size(), 1) << messages.join('/').toStdString();
    EXPECT_EQ(ctTag(sent[0], 11), "1");
    // Tests the one bit that this ticket must set in tag 490; other bits may be set beside it.
    EXPECT_EQ(ctTag(sent[0], 490).toInt() & 0x800000, 0x800000);
    kx2test::typeKeys(repo->paneSymbol->Edit->lineEdit(), "BOND3");
    QTest::keyClick(repo->paneSymbol->Edit->lineEdit(), Qt::Key_Return);
    submit();
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_EQ(messages, QStringList{"Only can trade REPO product in this entry"});
    // The ticket is offered in mode 0 alone; it asks the profile on each call, so the same open
    // ticket gives a different answer once the mode changes.
    for (int mode : {1, 2}) {
        TKx2ApplicationProfile::GetInstance().Mode = mode;
        EXPECT_FALSE(repo->GetIsVisible()) << mode;
    }
    TKx2ApplicationProfile::GetInstance().Mode = 0;
    EXPECT_TRUE(repo->GetIsVisible());
    // The ticket goes before the risk model is taken away, as it reacts to that model's records.
    repo.reset();
    TRiskManModel::SetInstance(nullptr);
}

TEST_F(CustomTicket, PriceLocksGiveWayToPricelessOrdersAndGoodTillDatesStayInRange) {
    open();
    view->panePrice->Edit->SetValue(10.2);
    view->lockPrice->CheckBox->click();
    view->paneOrderType->Combo->setCurrentIndex(view->paneOrderType->Combo->findText("AO"));
    view->OrderTypeChange();
    // An AO order has no price, so the lock is released, its box is disabled and the price becomes
    // 0. A lock left on would hold a price the order cannot use.
    EXPECT_FALSE(view->lockPrice->CheckBox->isChecked());
    EXPECT_FALSE(view->lockPrice->CheckBox->isEnabled());
    EXPECT_DOUBLE_EQ(view->panePrice->Edit->GetValueWithoutWarn(), 0);
    TUserConfigMgr::GetInstance().StoreIniValue("Preference", "GTDDateAmountLimit", "30");
    const QDate today(2024, 3, 8);
    rt::Clock::freeze(QDateTime(today, QTime(10, 0)));
    // The limit is 30 days from the frozen today. 45 days are brought back to 30, a date three
    // days ago becomes today, and 10 days are left alone.
    struct Case {
        int days, expected;
    } cases[] = {{45, 30}, {-3, 0}, {10, 10}};
    for (const Case& c : cases) {
        // Setting the date from code does not open the calendar, so the handler for its closing,
        // which applies the range, is called by hand.
        view->paneDate->Picker->setDate(today.addDays(c.days));
        view->DateTimePickerCloseUp();
        EXPECT_EQ(view->paneDate->Picker->date(), today.addDays(c.expected)) << c.days;
    }
}

TEST_F(CustomTicket, CalculateFirstClearsTheTicketOnlyOnItsOwnAnswer) {
    TUserConfigMgr* store = nullptr;
    // open() cannot be used here: the preferences have to be stored after the configuration and
    // before the ticket is created.
    configure("CALCULATE=Y\n");
    store = &TUserConfigMgr::GetInstance();
    for (const char* key : {"ConfirmationPlaceOrd", "ClearOrd", "EnhanceClear"})
        store->StoreIniValue("Preference", key, "Y");
    view = kx2test::openRegistered<TKx2CustomEntry>("CustomEntry", 220, 700);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->FBinding, 2);
    fill("A1", "00005", 1000, 10.2, 0);
    submitOne();
    // With calculation first, sending does not clear the ticket although the clearing preferences
    // are on; the fields wait for the answer.
    EXPECT_EQ(view->paneQty->Edit->Value(), 1000);
    TDispatchItem other;
    other.value = 1;
    // The foreign id begins with the ticket's own id and has one more character, so a comparison
    // of just the beginning would wrongly accept it.
    other.text = view->FIdentifyID + "9";
    view->HandleAddOrderAfterCalc(&other);
    EXPECT_EQ(view->paneQty->Edit->Value(), 1000);
    TDispatchItem own;
    own.value = 1;
    own.text = view->FIdentifyID;
    view->HandleAddOrderAfterCalc(&own);
    EXPECT_EQ(view->paneQty->Edit->Value(), 0);
}

TEST_F(CustomTicket, AnAccountFromElsewhereMustBeUsableBeforeTheTicketShowsIt) {
    open();
    view->SetAccount("A1");
    EXPECT_EQ(view->paneAccount->Edit->text(), "A1");
    // The accepted account is also published in the shared selection, where other views can pick
    // it up.
    EXPECT_EQ(TGlobalSelection::GetInstance().getValue(10), "A1");
    // An unknown account leaves the previous one on the ticket and does not empty the field. The
    // same goes for A1|X, although it begins with an account that is known.
    view->SetAccount("NOSUCH");
    EXPECT_EQ(view->paneAccount->Edit->text(), "A1");
    view->SetAccount("A1|X");
    EXPECT_EQ(view->paneAccount->Edit->text(), "A1");
}
