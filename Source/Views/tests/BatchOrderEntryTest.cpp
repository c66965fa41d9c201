/*
 * Drives a batch order entry window end to end and checks the order lines it would send. The
 * shared fixture builds test accounts, a signed-in user, entitlements and a simulated price feed,
 * then opens the view last, over an order action service whose send and confirm hooks only record.
 * Tests type into the view's controls or call its handlers, then read back its rows, the message
 * boxes shown and the recorded "add|" lines split into tags. Several collaborators are
 * process-wide instances, so setup and teardown clear them in a fixed order, and a test that needs
 * another configuration rebuilds the whole set.
 */
#include "AccountTestSupport.h"
#include "DialogAnswerer.h"
#include "FennickSet.h"
#include "FrozenClock.h"
#include "GlobalSelection.h"
#include "Kx2Utils.h"
#include "Kx2BatchOrderEntry.h"
#include "Kx2EventMgr.h"
#include "MdsSimulator.h"
#include "OrderActionControl.h"
#include "PriceEntryEdit.h"
#include "QuantityEdit.h"
#include "RegisteredFrames.h"
#include "SimulatedFeed.h"
#include "SpreadCollection.h"
#include "SymbolHistoryEdit.h"
#include "UserProfile.h"
#include "WaitUntil.h"
#include "eButton.h"
#include "rtCodePage.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubOrder.h"
#include "zubServiceClient.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMap>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The tags of one "add|" line, by tag.
QMap<QString, QString> pairsOf(const QString& line) {
    // Field 0 is the word "add"; tags and values alternate after it, so "add|10|A1|4|600" gives 10
    // -> A1 and 4 -> 600.
    QMap<QString, QString> pairs;
    const QStringList fields = line.split(u'|');
    // The bound drops a last tag that has no value after it, and the first value wins when a tag
    // is repeated.
    for (int i = 1; i + 1 < fields.size(); i += 2)
        if (!pairs.contains(fields[i]))
            pairs.insert(fields[i], fields[i + 1]);
    return pairs;
}

// A batch view of user U1 (accounts A1, A2 and M1-1; X9 belongs to another user) over a
// real order action service whose lines are kept, with the simulated market-data feed.
class BatchEntry : public ::testing::Test {
protected:
    // The feed is connected once per test and stays up through later calls of make, which replace
    // only the accounts, profile, service and view.
    void SetUp() override {
        kx2test::connectSimulatedFeed(mds, client, mgr);
        make();
    }
    // Rebuilds everything but the feed, so a test can start again with other client settings or
    // another application mode. Old objects go first, users before what they use: the view, then
    // the service, the profile and the accounts.
    void make(const QByteArray& clientApp = QByteArray(), int mode = 0) {
        view.reset();
        // The instance is a bare pointer to the object held by service, so it is cleared before
        // that object is destroyed; otherwise it would dangle.
        TOrderActionControl::SetInstance(nullptr);
        service.reset();
        TUserProfile::setInstance(nullptr);
        accounts.reset();
        TSpreadCollection::ResetInstance();
        accounts = std::make_unique<accounttest::AccountEnvironment>(clientApp);
        TKx2ApplicationProfile::GetInstance().Mode = mode;
        for (const char* id : {"A1", "A2", "M1-1"})
            accounts->model->add(id);
        // The second argument puts X9 under user U9, which gives the tests an account that exists
        // but that U1 may not trade.
        accounts->model->add("X9", "U9");
        auto profile = std::make_unique<TiUserProfile>("U1", "pw");
        profile->SetMemberList("U1");
        TUserProfile::setInstance(std::move(profile));
        // Entitlements are in place before the view is opened below, together with the order types
        // and times in force that the tests pick.
        accounts->env.session->grant({"SEHKTrade", "HKFETrade", "BatchOrderEntry", "OEMarketOrder",
                                      "OEMarketOnOpen", "OEGoodtillCancel", "OEFAK"});
        service = std::make_unique<TOrderActionControl>();
        // Each outgoing line is kept and reported as sent, so the tests see the exact text of an
        // order.
        service->OnSend = [this](const QByteArray& data, const QString&, int, int) {
            sent << QString::fromLatin1(data);
            return true;
        };
        // Answers Yes to every confirmation and keeps its text, which lets a test count how often
        // the user would have been asked.
        service->OnConfirm = [this](const QString& text, rt::TMsgDlgType, rt::TMsgDlgButtons, int,
                                    bool) {
            confirmations << text;
            return int(rt::mrYes);
        };
        TOrderActionControl::SetInstance(service.get());
        // Lines from before a rebuild must not count towards the next case of a test that loops
        // over make.
        sent.clear();
        confirmations.clear();
        view = kx2test::openRegistered<TBatchOrderEntryFrm>("Batch Order Entry", 375, 500);
        ASSERT_TRUE(view);
    }
    // Same order as in make, with the feed's manager and client released after the view and before
    // the accounts.
    void TearDown() override {
        view.reset();
        TOrderActionControl::SetInstance(nullptr);
        service.reset();
        TUserProfile::setInstance(nullptr);
        TSpreadCollection::ResetInstance();
        mgr.reset();
        client.reset();
        accounts.reset();
    }
    // The symbol typed and left, its image in.
    void enterSymbol(const QString& typed) {
        // Selecting the old text first makes the typed keys replace it, and Tab leaves the box as
        // a user would.
        view->symbolEdit->setFocus();
        view->symbolEdit->lineEdit()->selectAll();
        QTest::keyClicks(view->symbolEdit->lineEdit(), typed);
        QTest::keyClick(view->symbolEdit->lineEdit(), Qt::Key_Tab);
        // The instrument arrives from the feed asynchronously. Without this wait, later checks of
        // price or lot size could run before the data is there.
        ASSERT_TRUE(kx2test::waitUntil(
            [&] { return view->SymbolItem() && view->SymbolItem()->state != 0; }));
    }
    // Goes through the grid's own validation, as typed cells do, so an account the user may not
    // trade would not be stored. It relies on a new row being appended last.
    void addRow(const QString& account, int qty) {
        view->newBtnClick();
        TBatchOrderItem* item = view->Item(view->RowCount() - 1);
        view->BatchOrderEntryGridValidateNodeData(item, view->ColKeys().indexOf("Account"),
                                                  account);
        view->BatchOrderEntryGridValidateNodeData(item, view->ColKeys().indexOf("Qty"),
                                                  QString::number(qty));
    }
    // Sets the index and then calls the handler directly. Any box other than the order type box is
    // taken to be the time in force box.
    void choose(Fennick::TColorCombobox* box, const QString& text) {
        box->setCurrentIndex(box->findText(text));
        if (box == view->orderTypeCombobox)
            view->orderTypeComboboxChange();
        else
            view->TIFComboBoxChange();
    }
    // Keeps the order of sending, which the tests compare with the order of the rows.
    QList<QMap<QString, QString>> adds() const {
        QList<QMap<QString, QString>> lines;
        for (const QString& line : sent)
            if (line.startsWith("add|"))
                lines << pairsOf(line);
        return lines;
    }
    QString folder() const { return view->OrderFolder(); }
    // The folder comes from the view, so one must be open. The file is closed when f goes out of
    // scope, so its bytes are on disk before the view reads them.
    void writeFile(const QString& name, const QByteArray& bytes) {
        QDir().mkpath(folder());
        QFile f(folder() + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // Members are destroyed in reverse order, so the view goes before the service, the feed
    // objects and the accounts even without the explicit teardown.
    std::unique_ptr<accounttest::AccountEnvironment> accounts;
    testpeer::MdsSimulator mds{
        QStringLiteral(KX2_REPO_DIR "/testpeer/fixtures/mds_instruments.txt")};
    std::unique_ptr<zubServiceClient> client;
    std::unique_ptr<TsubMgr> mgr;
    std::unique_ptr<TOrderActionControl> service;
    std::unique_ptr<TBatchOrderEntryFrm> view;
    QStringList sent, confirmations;
};

}  // namespace

TEST_F(BatchEntry, RegistersAsManyInstanceOrderViewForTheEntitledOnly) {
    // The prototype frame obtained here answers for the menu, while the views opened through the
    // helper are separate instances.
    TKx2FunctionBase* f = TKx2FunctionRegistry::GetInstance().GetFunctionByFrameName(
        QStringLiteral("Batch Order Entry"));
    ASSERT_NE(f, nullptr);
    TFrameKx2Base* proto = f->GetFunctionFrame();
    EXPECT_EQ(proto->GetFrameCategory(), 5);
    EXPECT_EQ(proto->GetMenuCaption(), "Enter Batch Order");
    EXPECT_FALSE(proto->GetIsSingleInstance());
    EXPECT_EQ(proto->GetDefaultSize(), QRect(0, 0, 375, 500));
    EXPECT_TRUE(proto->GetIsVisible());
    // Two views keep their own rows; the layout keeps the column order.
    auto second = kx2test::openRegistered<TBatchOrderEntryFrm>("Batch Order Entry", 375, 500);
    view->newBtnClick();
    EXPECT_EQ(view->RowCount(), 1);
    EXPECT_EQ(second->RowCount(), 0);
    EXPECT_EQ(GetString(view->GetLayoutData()), "\"ColList=Account,Inc,Qty,Dec,Delete\"");
    second->SetLayoutData(GetBytes("\"ColList=Qty,Account,Inc,Dec,Delete\""));
    EXPECT_EQ(second->ColKeys(), QStringList({"Qty", "Account", "Inc", "Dec", "Delete"}));
    // The same prototype now answers false, so visibility follows the session current at the time
    // of the call and is not fixed at registration.
    auto plain = std::make_unique<FakeSessionModel>();
    plain->grant({"SEHKTrade"});
    TKx2BaseSessionModel::SetInstance(std::move(plain));
    EXPECT_FALSE(proto->GetIsVisible());
}

TEST_F(BatchEntry, DefaultSettingsFollowTheirLocksTypesAndTheSymbol) {
    // A numeric code is padded; the last price arrives once and the lot steps the rows.
    enterSymbol("5");
    EXPECT_EQ(view->symbolEdit->currentText(), "00005");
    EXPECT_EQ(view->AppliedSymbol(), "00005");
    EXPECT_DOUBLE_EQ(view->priceEdit->GetValueWithoutWarn(), 61.50);

    // "Market" zeroes and disables the price; "Limit" enables it again, lock ticked or not.
    view->priceCheckBox->setChecked(true);
    EXPECT_FALSE(view->priceEdit->isEnabled());
    // The price is already disabled by its lock here, so this shows that "Market" also zeroes it
    // and disables the lock's own check box.
    choose(view->orderTypeCombobox, "Market");
    EXPECT_FALSE(view->priceEdit->isEnabled());
    EXPECT_DOUBLE_EQ(view->priceEdit->GetValueWithoutWarn(), 0);
    EXPECT_FALSE(view->priceCheckBox->isEnabled());
    // The lock is released while "Market" still holds the price disabled, so the enabling seen
    // below comes from choosing "Limit".
    view->priceCheckBox->setChecked(false);
    choose(view->orderTypeCombobox, "Limit");
    EXPECT_TRUE(view->priceEdit->isEnabled());
    EXPECT_TRUE(view->priceCheckBox->isEnabled());

    // A copied order of another symbol is ignored whole while the symbol is locked.
    view->priceEdit->SetValue(61.25);
    view->symbolCheckBox->setChecked(true);
    // Differs from the locked 00005 in both symbol and price. Neither may get through: taking the
    // price alone would put 318.2 on the wrong instrument.
    TzubOrder other;
    other.symbol = "00700";
    other.price = 318.2;
    TKx2EventMgr::GetInstance()->FireChannelizedEvent(kx2cid::COPYORDER, &other);
    EXPECT_EQ(view->symbolEdit->currentText(), "00005");
    EXPECT_DOUBLE_EQ(view->priceEdit->GetValueWithoutWarn(), 61.25);
    // With the symbol equal to the locked one the order is accepted and its price replaces 61.25.
    TzubOrder same;
    same.symbol = "00005";
    same.price = 61.4;
    TKx2EventMgr::GetInstance()->FireChannelizedEvent(kx2cid::COPYORDER, &same);
    EXPECT_DOUBLE_EQ(view->priceEdit->GetValueWithoutWarn(), 61.4);

    // The multiplier shows its thousands with the caret still at the end.
    view->multiplierEdit->setFocus();
    view->multiplierEdit->selectAll();
    // Real key presses matter here, because the separator is inserted while typing. "1,000" has
    // five characters, so a caret at the end stands at 5.
    QTest::keyClicks(view->multiplierEdit, "1000");
    EXPECT_EQ(view->multiplierEdit->text(), "1,000");
    EXPECT_EQ(view->multiplierEdit->cursorPosition(), 5);
}

TEST_F(BatchEntry, GtcForcesLimitOnlyWithTheFilterOption) {
    // The option is read from the client settings, so each value needs a full rebuild, and the
    // symbol must be entered again in the new view.
    for (const char* option : {"Y", "N"}) {
        make(QByteArray("GTDOrderFilterOption=") + option + "\n");
        enterSymbol("00005");
        choose(view->orderTypeCombobox, "Market");
        choose(view->TIFComboBox, "GTC");
        // With "Y", GTC turns the chosen Market into Limit and disables both the box and its lock;
        // with "N" the choice stays and both remain enabled.
        const bool filtered = QByteArray(option) == "Y";
        EXPECT_EQ(view->orderTypeCombobox->currentText(), filtered ? "Limit" : "Market");
        EXPECT_EQ(view->orderTypeCombobox->isEnabled(), !filtered);
        EXPECT_EQ(view->orderTypeCheckBox->isEnabled(), !filtered);
        // Going back to Day must lift the restriction, otherwise the order type would stay stuck
        // after one visit to GTC.
        choose(view->TIFComboBox, "Day");
        EXPECT_TRUE(view->orderTypeCombobox->isEnabled());
    }
}

TEST_F(BatchEntry, GridCellsResolveAccountsAndReadQuantities) {
    view->newBtnClick();
    TBatchOrderItem* item = view->Item(0);
    const int account = view->ColKeys().indexOf("Account");
    const int qty = view->ColKeys().indexOf("Qty");
    struct Case {
        int col;
        const char* typed;
        const char* account;
        int qty;
        const char* box;  // the message shown, if any
    } cases[] = {
        {account, "a1", "A1", 0, ""},
        {account, "x9", "", 0, "Account \"X9\" Invalid."},
        {account, "", "", 0, ""},
        {qty, "1,000", "", 1000, ""},
        {qty, "12a", "", 0, "Invalid Order Qty [12a]! The Order Qty should be integer!"},
        {qty, "99999999999", "", 0, ""},
        {qty, "", "", 0, ""},
    };
    // The cases run in turn on one row, so their order matters: "x9" must clear the A1 left by the
    // first case, and "12a" must clear the 1000 before it. The quantity too large for an int
    // becomes 0 without a message.
    for (const Case& c : cases) {
        // A fresh answerer for each case, so that an expected empty text means no box was shown
        // and not that an older one was read.
        kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrOk); });
        view->BatchOrderEntryGridValidateNodeData(item, c.col, c.typed);
        if (c.col == account)
            EXPECT_EQ(item->Account, c.account) << c.typed;
        else
            EXPECT_EQ(item->Qty, c.qty) << c.typed;
        EXPECT_EQ(dialogs.lastText(), c.box) << c.typed;
    }
    // Typed into the cell with real keys, the account comes out upper case and resolved.
    rt::TTreeGrid* grid = view->FBatchOrderEntryGrid;
    // Grid row 0 holds the titles, so row 1 is the item at index 0.
    ASSERT_TRUE(grid->EditCell(account, 1));
    auto* edit = qobject_cast<QLineEdit*>(grid->InplaceEditor());
    ASSERT_NE(edit, nullptr);
    edit->clear();
    QTest::keyClicks(edit, "m1-1");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(item->Account, "M1-1");
    EXPECT_EQ(grid->CellText(item, account), "M1-1");
    EXPECT_EQ(grid->CellText(item, qty), "0");
}

TEST_F(BatchEntry, AnInternetClientTradesItsOwnAccount) {
    // Mode 1 is the internet client. There the typed A2 is replaced by the user's own ID, U1,
    // although A2 is an account of this user.
    make({}, 1);
    view->newBtnClick();
    view->BatchOrderEntryGridValidateNodeData(view->Item(0), 0, "A2");
    EXPECT_EQ(view->Item(0)->Account, "U1");
}

TEST_F(BatchEntry, ButtonCellsStepByLotAndDeleteTheirRow) {
    addRow("A1", 0);
    addRow("A2", 5);
    rt::TTreeGrid* grid = view->FBatchOrderEntryGrid;
    // Clicks the centre of a cell as a user would. Grid rows count from the titles, so row 1 is
    // Item(0) and row 2 is Item(1).
    const auto click = [&](const char* key, int row) {
        const QRect r = grid->CellRect(view->ColKeys().indexOf(key), row);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
    };
    // A quantity of 0 is the floor: stepping down leaves it there and does not go negative.
    click("Dec", 1);
    EXPECT_EQ(view->Item(0)->Qty, 0);
    // No symbol is entered yet, so there is no lot size and the step is 1.
    click("Inc", 1);
    EXPECT_EQ(view->Item(0)->Qty, 1);
    enterSymbol("00388");  // lot size 100
    // The step is added as it is, 5 + 100 = 105, with no rounding to a whole number of lots.
    click("Inc", 2);
    EXPECT_EQ(view->Item(1)->Qty, 105);
    EXPECT_EQ(grid->CellText(view->Item(1), view->ColKeys().indexOf("Qty")), "105");
    // The rows below move up, so A2 becomes Item(0).
    click("Delete", 1);
    ASSERT_EQ(view->RowCount(), 1);
    EXPECT_EQ(view->Item(0)->Account, "A2");
    // A dragged title never reorders the columns.
    const QRect title = grid->CellRect(0, 0);
    QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, title.center());
    QTest::mouseMove(grid->viewport(), grid->CellRect(3, 0).center());
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(3, 0).center());
    EXPECT_EQ(view->ColKeys(), QStringList({"Account", "Inc", "Qty", "Dec", "Delete"}));
    EXPECT_EQ(grid->Column(0).Key, "Account");
}

TEST_F(BatchEntry, FilesAreReadLineByLineWithEveryBadLineReported) {
    // Lines with one or three fields add no row and raise no message. An empty account is kept as
    // a row, "abc" is read as 0, and the quoted "1,000" as 1000. X9 adds no row either but is
    // reported, which leaves four rows.
    writeFile("Desk.csv",
              "Account, Qty\r\n"
              "\r\n"
              "a1, 300\r\n"
              "\r\n"
              "ACC1,100,5\r\n"
              "ACC1\r\n"
              ",100\r\n"
              "A2, abc\r\n"
              "X9, 100\r\n"
              "\"M1-1\", \"1,000\"\r\n");
    // The box holds the name without its extension; the view supplies ".csv".
    view->orderFileComboBox->setEditText("Desk");
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrOk); });
    view->orderFileComboBoxSelect();
    ASSERT_EQ(view->RowCount(), 4);
    const std::pair<const char*, int> rows[] = {{"A1", 300}, {"", 100}, {"A2", 0}, {"M1-1", 1000}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(view->Item(i)->Account, rows[i].first) << i;
        EXPECT_EQ(view->Item(i)->Qty, rows[i].second) << i;
    }
    // Blank lines are not counted: X9 is the seventh data line.
    EXPECT_EQ(dialogs.texts(), QStringList{"[Line: 7] Invalid account!, please check!\r\n"});

    // Saved and read back, the rows come out the same, in the file's own form.
    view->orderFileComboBox->setEditText("Copy");
    // Saving may ask for confirmation, so the answers change from OK to Yes before the button
    // handler is called.
    dialogs.setAnswer([](const rt::DialogRequest&) { return int(rt::mrYes); });
    view->saveBtnClick();
    QFile saved(folder() + "Copy.csv");
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The written form is normalised: upper-case accounts, no quotes, no thousands separators, and
    // a row without an account still gets its line.
    EXPECT_EQ(saved.readAll(),
              QByteArray("Account, Qty\r\nA1, 300\r\n, 100\r\nA2, 0\r\nM1-1, 1000\r\n"));
    // The grid is emptied first so that the four rows counted next can only come from the file.
    view->ClearBatchEntryGrid();
    view->orderFileComboBoxSelect();
    ASSERT_EQ(view->RowCount(), 4);
    EXPECT_EQ(view->Item(3)->Qty, 1000);

    // A typed name never reaches outside the folder.
    const int before = dialogs.count();
    view->orderFileComboBox->setEditText("../Escape");
    view->saveBtnClick();
    EXPECT_EQ(dialogs.count(), before + 1);
    EXPECT_FALSE(QFile::exists(folder() + "../Escape.csv"));
}

TEST_F(BatchEntry, OnlyExactCsvFilesAreListedAndBackupsSeedAnEmptyFolder) {
    // The backup is the only source for Morning.csv, while the upper-case extension of Evening.CSV
    // must keep that file out of the list.
    writeFile("Morning.backup", "Account, Qty\r\nA1, 100\r\n");
    writeFile("Evening.CSV", "Account, Qty\r\n");
    // The folder is read when a view opens. The fixture's view was opened before these files
    // existed, so a new one is needed.
    view = kx2test::openRegistered<TBatchOrderEntryFrm>("Batch Order Entry", 375, 500);
    QStringList names;
    for (int i = 0; i < view->orderFileComboBox->count(); ++i)
        names << view->orderFileComboBox->itemText(i);
    EXPECT_EQ(names, QStringList{"Morning"});
    EXPECT_TRUE(QFile::exists(folder() + "Morning.csv"));
    // Deleting asks first and forgets the name.
    kx2test::DialogAnswerer dialogs({int(rt::mrYes)});
    view->orderFileComboBox->setEditText("Morning");
    view->deleteBtnClick();
    EXPECT_FALSE(QFile::exists(folder() + "Morning.csv"));
    EXPECT_EQ(view->orderFileComboBox->count(), 0);
}

TEST_F(BatchEntry, EveryRowIsCheckedBeforeAnyOrderGoes) {
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrOk); });
    // An empty grid does nothing at all.
    QTest::mouseClick(view->buyBtn, Qt::LeftButton);
    EXPECT_EQ(dialogs.count(), 0);
    // Row 1 is valid, row 2 has neither account nor quantity, and row 3 has only an account. The
    // checks stop at the multiplier first, then at the symbol, and only then go through the rows.
    addRow("A1", 300);
    view->newBtnClick();
    addRow("A2", 0);
    QTest::mouseClick(view->buyBtn, Qt::LeftButton);
    EXPECT_EQ(dialogs.lastText(), "Quantity multiplier cannot be zero!");
    view->multiplierEdit->setText("2");
    QTest::mouseClick(view->buyBtn, Qt::LeftButton);
    EXPECT_EQ(dialogs.lastText(), "Symbol cannot be null!");
    enterSymbol("00005");
    QTest::mouseClick(view->buyBtn, Qt::LeftButton);
    // A row's faults are joined by a semicolon on one line and all bad rows come in one message.
    // Row 1 is not mentioned, yet its order is held back too.
    EXPECT_EQ(dialogs.lastText(),
              "[Line: 2]: Account cannot be null!;Order quantity should be positive!\r\n"
              "[Line: 3]: Order quantity should be positive!\r\n");
    EXPECT_TRUE(adds().isEmpty());
}

// A submission resolves the rows' accounts and reads the boxes once for all its rows, and the
// next one reads them again: an account that arrives after a refusal, and a new order type,
// count for the next Buy.
TEST_F(BatchEntry, EachBuyReadsTheAccountsAndSettingsAsTheyThenStand) {
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrOk); });
    enterSymbol("00005");
    view->multiplierEdit->setText("1");
    // Rows as an order file gives them: the grid's entry would refuse the unknown account.
    std::vector<std::unique_ptr<TBatchOrderItem>> rows;
    // A1 appears twice on purpose: a repeated account must give one order per row and not be
    // merged.
    for (const char* account : {"A1", "A3", "A1"}) {
        rows.push_back(std::make_unique<TBatchOrderItem>());
        rows.back()->Account = account;
        rows.back()->Qty = 400;
    }
    // The view takes ownership of the rows, so the vector must not be used afterwards.
    view->PrintBatchOrders(std::move(rows));
    QTest::mouseClick(view->buyBtn, Qt::LeftButton);
    EXPECT_EQ(dialogs.lastText(), "[Line: 2]: Invalid account!\r\n");
    ASSERT_TRUE(adds().isEmpty());
    // The rows stay as they are; only the account model changes. The next Buy passes only if the
    // refusal of A3 was not remembered.
    accounts->model->add("A3");
    QTest::mouseClick(view->buyBtn, Qt::LeftButton);
    choose(view->orderTypeCombobox, "Market");
    QTest::mouseClick(view->buyBtn, Qt::LeftButton);
    const auto lines = adds();
    // Two accepted submissions of three rows each; the refused one added nothing.
    ASSERT_EQ(lines.size(), 6) << dialogs.texts().join("/").toStdString();
    const char* accountsOfRows[] = {"A1", "A3", "A1"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(lines[i].value("10"), accountsOfRows[i % 3]) << i;
        // 0x21 is 33, the flags a Market order carries in tag 40. The first three orders went out
        // as Limit and have neither bit; the last three have both. An absent tag reads as 0.
        EXPECT_EQ(lines[i].value("40").toInt() & 0x21, i < 3 ? 0 : 0x21) << i;
    }
}

TEST_F(BatchEntry, BuyPlacesOneOrderPerRowWithTheDefaultSettings) {
    struct Case {
        const char* type;
        const char* tif;
        int rows;
        const char* price;     // tag 3 of every order
        const char* flags40;   // tag 40, "" when absent
        const char* flags490;  // tag 490, "" when absent
    } cases[] = {
        {"Limit", "Day", 1, "61.5", "", ""},
        {"Limit", "FAK", 2, "61.5", "128", ""},
        {"MOO", "Day", 2, "0", "", "16384"},
        {"Market", "Day", 2, "0", "33", ""},
    };
    for (const Case& c : cases) {
        // A new view and empty recordings for each case, so the line count below belongs to this
        // case alone.
        make();
        enterSymbol("00005");
        view->multiplierEdit->setText("2");
        view->refIDEdit->setText("R7");
        addRow("A1", 300);
        if (c.rows > 1)
            addRow("M1-1", 400);
        choose(view->orderTypeCombobox, c.type);
        choose(view->TIFComboBox, c.tif);
        kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrYes); });
        QTest::mouseClick(view->buyBtn, Qt::LeftButton);
        const auto lines = adds();
        ASSERT_EQ(lines.size(), c.rows)
            << c.type << c.tif << dialogs.texts().join("/").toStdString();
        // A group asks once for all of its orders; a single order takes the single path.
        EXPECT_EQ(confirmations.filter("Place these orders").size(), c.rows > 1 ? 1 : 0);
        // Row quantity times the multiplier of 2: 300 gives 600 and 400 gives 800.
        const std::pair<const char*, int> expected[] = {{"A1", 600}, {"M1-1", 800}};
        for (int i = 0; i < c.rows; ++i) {
            EXPECT_EQ(lines[i].value("10"), expected[i].first);
            EXPECT_EQ(lines[i].value("0"), "00005");
            EXPECT_EQ(lines[i].value("4").toDouble(), expected[i].second);
            EXPECT_EQ(lines[i].value("11"), "0");
            EXPECT_EQ(lines[i].value("74"), "R7");
            EXPECT_EQ(lines[i].value("3").toDouble(), QString(c.price).toDouble()) << c.type;
            // The mask limits the comparison to the low nine bits, so other bits set in the tag do
            // not matter. An expected "" converts to 0, which equals an absent tag.
            EXPECT_EQ(lines[i].value("40").toInt() & 0x1FF, QString(c.flags40).toInt()) << c.type;
            EXPECT_EQ(lines[i].value("490").toInt() & 0xD004, QString(c.flags490).toInt())
                << c.type;
        }
    }
}

TEST_F(BatchEntry, GoodTillCancelCarriesTodaysParameters) {
    // The parameters contain the current date, so the clock is frozen to make the expected text
    // fixed.
    kx2test::FrozenClock clock(QDateTime(QDate(2026, 12, 15), QTime(10, 0)));
    TzubOrder order;
    // Price and quantity are set before the call because they are copied into the parameters,
    // after the date.
    order.price = 12.5;
    order.qty = 1000;
    choose(view->TIFComboBox, "GTC");
    view->SetOrderTypeValue(order);
    EXPECT_EQ(order.gtcOriginal.join(u','), "2026/12/15,12.5,1000,0,0");
    EXPECT_TRUE(order.instruction & 0x100000);
}

TEST_F(BatchEntry, ARandomSequenceSendsEveryRowOnce) {
    // The shuffle is off unless the client settings ask for it, hence the rebuild.
    make("RandomSequenceSubmit=Y\n");
    enterSymbol("00005");
    view->multiplierEdit->setText("1");
    const QStringList ids = {"A1", "A2", "M1-1"};
    for (const QString& id : ids)
        addRow(id, 100);
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrYes); });
    QSet<QString> orders;
    for (unsigned seed : {1u, 2u, 3u, 4u}) {
        // Fixed seeds make every run draw the same sequences, so the last check cannot fail by
        // chance from one run to the next.
        view->Random.seed(seed);
        // The rows remain in the grid after a Buy, so each round sends the same three again and
        // must start from an empty record.
        sent.clear();
        QTest::mouseClick(view->buyBtn, Qt::LeftButton);
        QStringList got;
        for (const auto& line : adds())
            got << line.value("10");
        ASSERT_EQ(got.size(), 3);
        // Sorting removes the effect of the shuffle: a lost or doubled row would still show. The
        // unsorted list is kept for comparing the sequences.
        QStringList sorted = got;
        sorted.sort();
        EXPECT_EQ(sorted, QStringList({"A1", "A2", "M1-1"}));
        orders << got.join(u',');
    }
    // The draws do not all give the grid's order.
    EXPECT_GT(orders.size(), 1);
}
