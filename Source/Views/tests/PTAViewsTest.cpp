// Post-trade allocation: the split, lot and band rules, the raw-trade import, and the two
// views allocating, booking and unbooking block trades on real SQLite files, with a second
// model standing for another workstation that holds locks.

#include "AccountTestSupport.h"
#include "DatabaseAccess.h"
#include "DialogAnswerer.h"
#include "FlyNodes.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2BaseFlyGridView.h"
#include "LogCapture.h"
#include "OrderEnvironment.h"
#include "PTAAllocEditorFrame.h"
#include "PTAAllocation.h"
#include "PTASourceFrame.h"
#include "PTAViews.h"
#include "RegisteredFrames.h"
#include "TestDatabase.h"
#include "ZUBPTAModel.h"
#include "rtDatabase.h"
#include "rtFileDialog.h"
#include "rtIniFile.h"
#include "rtTreeGrid.h"

#include <QComboBox>
#include <QCheckBox>
#include <QDialog>
#include <QTest>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>

#include <gtest/gtest.h>

#include <memory>

namespace ptaviewstest {

using PTAAllocation::Take;

// --- the rules ---

TEST(PTARules, SplitFillsAccountsInTradeOrder) {
    // trades and targets hold quantities, and a take reads account index, trade index, quantity.
    // In the first case {0, 1, 100} means the first account takes 100 of the second trade.
    struct Case {
        std::vector<double> trades, targets;
        std::vector<Take> takes;
    };
    const Case cases[] = {
        // 300 + 700 for A 400 and B 600: A takes trade 1 whole and 100 of trade 2.
        {{300, 700}, {400, 600}, {{0, 0, 300}, {0, 1, 100}, {1, 1, 600}}},
        // A target equal to a trade takes it whole; the next account starts on the next one.
        {{500, 500}, {500, 500}, {{0, 0, 500}, {1, 1, 500}}},
        // A zero target takes nothing; a shortfall stays; trades left over stay unallocated.
        {{100, 100}, {0, 300}, {{1, 0, 100}, {1, 1, 100}}},
        {{1000}, {200, 300}, {{0, 0, 200}, {1, 0, 300}}},
    };
    for (const Case& c : cases) {
        const std::vector<Take> got = PTAAllocation::SplitTrades(c.trades, c.targets);
        // The size is asserted, not just expected, because the loop below indexes the expected
        // takes by the position in the result.
        ASSERT_EQ(got.size(), c.takes.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].account, c.takes[i].account) << i;
            EXPECT_EQ(got[i].trade, c.takes[i].trade) << i;
            EXPECT_DOUBLE_EQ(got[i].quantity, c.takes[i].quantity) << i;
        }
    }
}

TEST(PTARules, LotRoundingBandAndBusyItems) {
    EXPECT_EQ(PTAAllocation::LotRoundedQuantity(0.33, 1000, 100), 300);
    EXPECT_EQ(PTAAllocation::LotRoundedQuantity(0.67, 1000, 100), 600);
    EXPECT_EQ(PTAAllocation::LotRoundedQuantity(0.5, 1000, 100), 500);
    // No lot size: only cut to a whole number (a lot of 0 counts as 1, no division by 0).
    EXPECT_EQ(PTAAllocation::LotRoundedQuantity(0.3333, 1000, 0), 333);
    EXPECT_EQ(PTAAllocation::LotRoundedQuantity(0.3333, 1000, 1), 333);

    // The two items are fractions below and above the reference, which is the second argument of
    // Contains. "0.1,0.1" around 100 accepts 90 to 110, both ends included.
    const PTAAllocation::Band band = PTAAllocation::Band::Parse("0.1,0.1");
    EXPECT_TRUE(band.Contains(90, 100));   // on the lower bound
    EXPECT_TRUE(band.Contains(110, 100));  // on the upper bound
    EXPECT_FALSE(band.Contains(89.99, 100));
    EXPECT_FALSE(band.Contains(110.01, 100));
    // A zero item switches that side off instead of pinning it to the reference: 1 passes against
    // 100, while 111 still breaks the upper limit of 110.
    const PTAAllocation::Band upperOnly = PTAAllocation::Band::Parse("0,0.1");
    EXPECT_TRUE(upperOnly.Contains(1, 100));
    EXPECT_FALSE(upperOnly.Contains(111, 100));
    EXPECT_TRUE(PTAAllocation::Band::Parse("0.1").Contains(1, 100));  // not two items: no band

    // Four items go on a row. The break replaces the comma between the fourth and fifth item, so
    // no row ends in a comma.
    EXPECT_EQ(PTAAllocation::LockFailureText({"T1", "T3", "T4", "T5", "T6"}), "T1,T3,T4,T5\r\nT6");
    EXPECT_EQ(PTAAllocation::LockFailureText({"T1"}), "T1");
    // The field is wrapped in quotes and each quote inside it is doubled, so both the comma and
    // the quotes survive a CSV reader.
    EXPECT_EQ(PTAAllocation::CsvText("A,\"B\""), "\"A,\"\"B\"\"\"");
}

TEST(PTARules, RawTradeLines) {
    struct Case {
        QString line;
        PTAAllocation::RawTradeResult result;
        qint64 quantity;
        bool hasTime;
    };
    using R = PTAAllocation::RawTradeResult;
    // Ten fields are the minimum and the eleventh, the time, is optional. The quantity must be a
    // whole number, so 1.5 is refused just like an empty field, while the price may have decimals.
    const Case cases[] = {
        {"T1,00005,300,61.5,0,U1,BLK,SEHK,D,B01,2026-12-29 09:30:00", R::Imported, 300, true},
        {"T1,00005,300,61.5,0,U1,BLK,SEHK,D,B01", R::Imported, 300, false},  // 10 fields
        {"T1,00005,300,61.5,0,U1,BLK,SEHK,D", R::TooFewFields, 0, false},    // 9 fields
        {"", R::TooFewFields, 0, false},
        {"T1,00005,1.5,61.5,0,U1,BLK,SEHK,D,B01", R::BadNumber, 0, false},
        {"T1,00005,300,abc,0,U1,BLK,SEHK,D,B01", R::BadNumber, 0, false},
        {"T1,00005,,61.5,0,U1,BLK,SEHK,D,B01", R::BadNumber, 0, false},
    };
    for (const Case& c : cases) {
        PTAAllocation::RawTrade trade;
        EXPECT_EQ(PTAAllocation::ParseRawTrade(PTAAllocation::SplitRawTradeLine(c.line), trade),
                  c.result)
            << c.line.toStdString();
        // The parsed trade is compared only for accepted lines. For a refused line the result code
        // is all that is checked.
        if (c.result == R::Imported) {
            EXPECT_EQ(trade.quantity, c.quantity);
            EXPECT_EQ(trade.exeTime.isValid(), c.hasTime);
        }
    }
    // A blank inside a field does not split it; quotes group a comma.
    const QStringList fields =
        PTAAllocation::SplitRawTradeLine("T9,00005,100,1,1,U1,BLK,SEHK,D,\"BASKET 1, A\"");
    // Stops here on a wrong count, because fields[9] below would otherwise index past the end of
    // the list.
    ASSERT_EQ(fields.size(), 10);
    EXPECT_EQ(fields[9], "BASKET 1, A");
    // A field that holds the text the splitter hides blanks behind stays as written.
    EXPECT_EQ(PTAAllocation::SplitRawTradeLine("\"R&nbsp;1\",A&amp;B C"),
              (QStringList{"R&nbsp;1", "A&amp;B C"}));
    PTAAllocation::RawTrade trade;
    ASSERT_EQ(PTAAllocation::ParseRawTrade(fields, trade), R::Imported);
    EXPECT_EQ(trade.side, 1);
}

// --- the views on SQLite ---

class PTAViews : public ::testing::Test {
protected:
    // Builds one desk per test: a private alias file, three SQLite databases, a small account
    // list, and two models that differ in their user. Tests add their trades after this and then
    // create the frames or refresh the model.
    void SetUp() override {
        env.session->grant({"PostTradeAllocation"});
        aliasFile = env.dir.filePath("dbalias.ini");
        rt::TSession::Default().setConfigFile(aliasFile);
        db = std::make_unique<testpeer::TestDatabase>(env.dir.filePath("zub.db"));
        db->writeAlias(aliasFile, QStringLiteral("ZUBDATA"));
        // PTA and BOI each get a database file of their own in the test directory, named after the
        // alias. rows() later picks between them by the same alias.
        for (const char* alias : {"PTA", "BOI"}) {
            rt::TIniFile ini(aliasFile);
            ini.WriteString(alias, "DRIVER", "QSQLITE");
            ini.WriteString(alias, "DATABASE NAME", env.dir.filePath(QString(alias) + ".db"));
        }
        TAccountModel::SetInstance(&accounts);
        // The whole account list. "NOBODY" is left out on purpose: the import tests use it as the
        // unknown account.
        for (const char* id : {"BLK", "A", "B"})
            accounts.add(id);
        mine.UserId = [] { return QStringLiteral("U1"); };
        theirs.UserId = [] { return QStringLiteral("U2"); };
        // Views reach the model through this shared instance, so they work as U1. The second model
        // is not registered anywhere and acts only when a test calls it directly.
        TZUBPTAModel::SetInstance(&mine);
        // RunDialog is a global that some tests replace. It is kept here so that TearDown can put
        // it back even when a test stops early.
        previousRun = ::PTAViews::RunDialog;
        // The hook reads openPath when the dialog is asked for, so a test can set a new path
        // before each import. The call returns the previous hook, which TearDown restores.
        openHook = rt::setOpenDialogHook([this](const rt::OpenDialogRequest&) { return openPath; });
        saveHook = rt::setSaveDialogHook([this](const rt::SaveDialogRequest& r) {
            // Keeps the file name the view suggests, so that a test can check it although the
            // answer is savePath.
            proposed = r.fileName;
            return savePath;
        });
    }
    // The hooks capture this fixture, and the two shared instances point at its members. All of
    // them have to be taken back here, before the members are destroyed, or the next test would
    // run into dangling pointers. The data module is reset while the test database object still
    // exists.
    void TearDown() override {
        ::PTAViews::RunDialog = previousRun;
        rt::setOpenDialogHook(openHook);
        rt::setSaveDialogHook(saveHook);
        TZUBPTAModel::SetInstance(nullptr);
        TAccountModel::SetInstance(nullptr);
        TZubDM::ResetInstance();
        db.reset();
        rt::TSession::Default().setConfigFile(QString());
    }
    // Adds one trade of the block account straight to the table, past the views and models. The
    // values are listed in the order of the placeholders, side goes to Order_Type, and time is the
    // time of day only because the date is fixed. A frame or model that has already loaded needs a
    // refresh to see the row.
    void trade(const QString& no, double qty, double price, const QString& time,
               const QString& symbol = "00005", int side = 0) {
        db->exec(
            "INSERT INTO Trans_File (Tran_No, Exch_No, Account, Symbol, Quantity, "
            "Trans_Price, user_no, Order_Type, Status, DateTime_Created) VALUES "
            "(:a, 'E1', 'BLK', :s, :q, :p, 'U1', :o, '3', :t)",
            {no, symbol, qty, price, side, "2026-12-29 " + time});
    }
    // Writes the bytes as given and returns the full path. WriteOnly truncates, so the same name
    // can be reused for one case after another, and the file is closed when the function returns.
    QString write(const QString& name, const QByteArray& text) {
        const QString path = env.dir.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(text);
        return path;
    }
    // Returns the first field of the first row as an integer. It is meant for COUNT and SUM
    // queries, which give exactly one row when they have no GROUP BY.
    int rows(const char* alias, const QString& sql) {
        rt::TQuery query(TZubDM::GetInstance().GetDatabase(alias));
        query.setSQL(sql);
        query.Open();
        return query.Fields(0).AsInteger();
    }
    // The allocation dialog answered with a ratio file: account view imports and takes it.
    void answerAccountsWith(const QByteArray& ratios) {
        // The file is written now, but the dialog opens later, so the lambda below holds the path
        // by value.
        const QString path = write("ratios.csv", ratios);
        ::PTAViews::RunDialog = [path](QDialog& dialog) {
            // A dialog without an account view is rejected, so an unexpected dialog leaves the
            // editor's accounts alone instead of being accepted blindly.
            auto* view = dialog.findChild<TPTAAccountView*>();
            if (!view)
                return int(QDialog::Rejected);
            view->ImportFrom(path);
            // Accepts only when the view itself finds the choice valid, as the OK path needs. A
            // file with wrong sums ends as a cancelled dialog.
            return view->ValidateChoice() ? int(QDialog::Accepted) : int(QDialog::Rejected);
        };
    }

    // Declared first and so destroyed last: the databases and the alias file all live in its
    // directory.
    ordertest::OrderEnvironment env{0, QStringLiteral("U1")};
    accounttest::TestAccountModel accounts;
    QString aliasFile;
    std::unique_ptr<testpeer::TestDatabase> db;
    TZUBPTAModel mine, theirs;
    // Answers each message box with OK, so no test waits for a user, and keeps the text for
    // lastText().
    kx2test::DialogAnswerer dialogs{[](const rt::DialogRequest&) { return int(rt::mrOk); }};
    kx2test::LogCapture log;
    std::function<int(QDialog&)> previousRun;
    rt::OpenDialogHook openHook;
    rt::SaveDialogHook saveHook;
    QString openPath, savePath, proposed;
};

TEST_F(PTAViews, RawTradeImportReportsAndKeepsTradesAcrossARefresh) {
    TPTASourceFrame frame(nullptr, 0);
    const QByteArray header =
        "TradeNo,Symbol,Qty,Price,Side,User,Account,Exchange,Source,Ref,Time\n";
    struct Case {
        QByteArray file;
        QString message;
    };
    // The cases run in this order on one frame and build on each other: the last one is a
    // duplicate only because the third has already imported R1. A header without trades counts as
    // success, while a file without even a header counts as failure.
    const Case cases[] = {
        {header, "Raw trade(s) imported!"},
        {"", "Raw trade(s) failed to import!"},
        {header + "R1,00005,300,61.5,0,U1,BLK,SEHK,D,B1\n"
                  "R2,00005,200,61.6,0,U1,BLK,SEHK,D,B1,2026-12-29 10:00:00\n"
                  "R3,00005,100,61.6,0,U1,BLK,SEHK,D\n"
                  "R4,00005,100,61.6,0,U1,NOBODY,SEHK,D,B1\n",
         "Raw trade(s) imported done, but some of them are failed!"},
        // The same trades again: every one a duplicate.
        {header + "R1,00005,300,61.5,0,U1,BLK,SEHK,D,B1\n", "Raw trade(s) failed to import!"},
    };
    for (const Case& c : cases) {
        openPath = write("raw.csv", c.file);
        frame.ImportTrades1Click();
        EXPECT_EQ(dialogs.lastText(), c.message);
    }
    // A ten-field line has no time to convert. That is logged as an error but does not reject the
    // trade, as R1 below shows.
    EXPECT_TRUE(log.contains("Cannot convert import trade's ExeTime format: ", zubLogError));
    EXPECT_TRUE(log.contains("Cannot import duplicate trade number: R1", zubLogError));
    ASSERT_NE(frame.Row("R1"), nullptr);
    ASSERT_NE(frame.Row("R2"), nullptr);
    EXPECT_EQ(frame.Row("R3"), nullptr);  // nine fields
    EXPECT_EQ(frame.Row("R4"), nullptr);  // an account this desk does not hold
    // Column 33 shows only the time of day from the imported date and time.
    EXPECT_EQ(frame.CellText(frame.Row("R2"), 33), "10:00:00");
    EXPECT_EQ(frame.CellText(frame.Row("R1"), 5), "Open");
    // A reload keeps the imported trades until they are stored.
    frame.RefreshData();
    EXPECT_NE(frame.Row("R1"), nullptr);
    EXPECT_NE(frame.Row("R2"), nullptr);
}

TEST_F(PTAViews, TradeFiltersTakeTimesInclusiveAndNormaliseTheSymbol) {
    trade("T1", 100, 10, "09:30:00");
    trade("T2", 100, 10, "10:00:00");
    trade("T3", 100, 10, "10:30:00", "00700", 1);
    TPTASourceFrame frame(nullptr, 0);
    // Nothing has been reloaded yet: the constructor itself loads the trades already in the table.
    ASSERT_EQ(frame.RowCount(), 3);
    frame.cbFrom->setChecked(true);
    // The limits are exactly the times of T1 and T2, so the test fails if either end is treated as
    // exclusive.
    frame.dtFrom->setTime(QTime(9, 30, 0));
    frame.cbTo->setChecked(true);
    frame.dtTo->setTime(QTime(10, 0, 0));
    frame.ReloadRows();
    EXPECT_NE(frame.Row("T1"), nullptr);
    EXPECT_NE(frame.Row("T2"), nullptr);
    EXPECT_EQ(frame.Row("T3"), nullptr);
    // The time window must go first. It lets through the same two trades as the symbol does, so
    // the count of 2 below would prove nothing with it still set.
    frame.ClearFilter();
    frame.edtSymbol->setText("5");
    // Pads the typed code with zeros to five digits, "5" to "00005", the form in which the trades
    // store it.
    frame.NormaliseSymbol();
    frame.ReloadRows();
    EXPECT_EQ(frame.edtSymbol->text(), "00005");
    EXPECT_EQ(frame.RowCount(), 2);
    frame.ClearFilter();
    frame.cbSide->setCurrentIndex(2);  // "Sell"
    // No ReloadRows here: changing the side box is enough to filter the rows.
    EXPECT_EQ(frame.RowCount(), 1);
    EXPECT_NE(frame.Row("T3"), nullptr);
}

// Enter in the account box goes on to the symbol box (leaving it, which reloads the rows).
TEST_F(PTAViews, EnterInTheAccountBoxGoesOnToTheSymbol) {
    TPTASourceFrame frame(nullptr, 0);
    frame.show();
    frame.activateWindow();
    // Qt gives keyboard focus only within the active window, so without this wait the hasFocus
    // checks could fail for reasons outside the code under test.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    frame.edtAccount->setFocus();
    ASSERT_TRUE(frame.edtAccount->hasFocus());
    QTest::keyClick(frame.edtAccount, Qt::Key_Return);
    EXPECT_TRUE(frame.edtSymbol->hasFocus());
}

TEST_F(PTAViews, AllocateBookAndUnbookAgainstAHandLedger) {
    trade("T1", 300, 10.0, "09:30:00");
    trade("T2", 700, 10.2, "09:31:00");
    auto allocation = std::unique_ptr<TPTAAllocationFrame>(TPTAAllocationFrame::CreateView());
    auto book = std::unique_ptr<TPTABookFrame>(TPTABookFrame::CreateView());
    TPTASourceFrame& trades = *allocation->Source;
    // Nothing ticked: "Allocate" refuses.
    trades.MainActionClick();
    EXPECT_EQ(dialogs.lastText(), "Please select trade(s) for allocation!");
    EXPECT_EQ(allocation->Editor, nullptr);
    trades.CheckAll();
    EXPECT_EQ(trades.CheckedCount(), 2);
    trades.MainActionClick();
    ASSERT_NE(allocation->Editor, nullptr);
    TPTAAllocEditorFrame& editor = *allocation->Editor;
    // Both trades are the block account's: it starts with all of them.
    ASSERT_EQ(editor.Accounts.size(), 1u);
    EXPECT_DOUBLE_EQ(editor.Accounts[0]->Percent, 1.0);
    EXPECT_DOUBLE_EQ(editor.TotalQuantity, 1000);
    // The average is weighted by quantity: (3,000 + 7,140) / 1,000 = 10.14, where a plain mean of
    // the two prices would give 10.10.
    EXPECT_NEAR(editor.InitialAveragePrice, (300 * 10.0 + 700 * 10.2) / 1000, 1e-9);

    // NOBODY is not on the account list and has to be dropped on import. If it counted, the ratios
    // would add up to 1.5 and the choice would be refused.
    answerAccountsWith("Account,Ratio\nA,0.4\nB,0.6\nNOBODY,0.5\n");
    editor.SelectAccountClick();
    ASSERT_EQ(editor.SplitRows.size(), 3u);
    const struct {
        const char* key;
        const char* account;
        const char* trade;
        // Targets are 400 and 600, so A takes T1 whole and 100 of T2, and B gets the remaining
        // 600. The number in the key runs on across accounts, hence B_2 and not B_0.
        double quantity;
    } ledger[] = {{"A_0", "A", "T1", 300}, {"A_1", "A", "T2", 100}, {"B_2", "B", "T2", 600}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(editor.SplitKeys[int(i)], ledger[i].key);
        EXPECT_EQ(editor.SplitRows[i]->Account, ledger[i].account);
        EXPECT_EQ(editor.SplitRows[i]->TradeNo, ledger[i].trade);
        EXPECT_DOUBLE_EQ(editor.SplitRows[i]->Quantity, ledger[i].quantity);
    }
    // An average price on the band's bound passes and reaches every split row.
    const double bound = editor.InitialAveragePrice * 1.1;
    // The box gets six decimals, 11.154 for an initial 10.14, so the checks below allow a
    // difference of 1e-6.
    editor.edtAvgPrice->setText(QString::number(bound, 'f', 6));
    editor.UpdateAvgPriceClick();
    EXPECT_NEAR(editor.SplitRows[2]->AveragePrice, bound, 1e-6);
    // 12.168 lies above the limit of 11.154. The refusal must leave the price accepted before in
    // place, which the last check of this block confirms.
    editor.edtAvgPrice->setText(QString::number(editor.InitialAveragePrice * 1.2, 'f', 6));
    editor.UpdateAvgPriceClick();
    EXPECT_TRUE(dialogs.lastText().startsWith("Invalid avg price range found"));
    EXPECT_NEAR(editor.AveragePrice, bound, 1e-6);

    editor.SubmitClick();
    EXPECT_EQ(dialogs.lastText(), "Trade(s) allocated successfully!");
    // The allocation frame is never shown in this test, so isVisible() would be false in any case.
    // isVisibleTo() tells whether the editor itself has been hidden.
    EXPECT_FALSE(editor.isVisibleTo(allocation.get()));
    EXPECT_EQ(rows("PTA", "SELECT SUM(Quantity) FROM AllocOrder WHERE Account = 'A'"), 400);
    EXPECT_EQ(rows("PTA", "SELECT SUM(Quantity) FROM AllocOrder WHERE Account = 'B'"), 600);
    // One AllocTrade row for each split row, so T2 appears twice, once for each account.
    EXPECT_EQ(rows("PTA", "SELECT COUNT(*) FROM AllocTrade"), 3);
    EXPECT_EQ(rows("PTA", "SELECT COUNT(*) FROM AllocLock"), 0);
    // Allocated trades leave the allocation list; offered again, they cannot be ticked.
    EXPECT_EQ(trades.RowCount(), 0);
    trades.HideAllocatedItems1Click();
    // The caption names what the next click will do, so it reads "Hide" while allocated trades are
    // on show.
    EXPECT_EQ(trades.HideAllocatedItems1->text(), "Hide Allocated Items");
    ASSERT_EQ(trades.RowCount(), 2);
    EXPECT_EQ(trades.CellText(trades.Row("T1"), 5), "Alloc");
    EXPECT_EQ(trades.CellText(trades.Row("T1"), TPTASourceFrame::kCheckAttr), "_FLYCBXDISABLE");
    trades.ToggleRowCheck(trades.Row("T1"));
    EXPECT_EQ(trades.CheckedCount(), 0);
    // The allocation is listed "Alloc".
    TPTASourceFrame& masters = *book->Source;
    // The book frame was created before the allocation existed and is not refreshed here: the
    // submit has to reach it by itself.
    ASSERT_EQ(masters.RowCount(), 1);
    TFlyNodes* master = masters.RowAt(0);
    EXPECT_EQ(masters.CellText(master, 5), "Alloc");
    EXPECT_EQ(masters.CellText(master, 4), "1,000");

    masters.ToggleRowCheck(master);
    // The intent follows from the status of the ticked rows: 1 to book allocated ones, 0 to unbook
    // booked ones, -1 when nothing is ticked.
    EXPECT_EQ(masters.BookIntent(), 1);
    EXPECT_TRUE(masters.btnUnallocate->isEnabled());
    masters.MainActionClick();
    EXPECT_EQ(dialogs.lastText(), "Book trade(s) successfully!");
    // The row is looked up again after each action, because the action may have rebuilt the list
    // and left the old node pointer stale.
    master = masters.RowAt(0);
    EXPECT_EQ(masters.CellText(master, 5), "Book");
    EXPECT_EQ(rows("BOI", "SELECT COUNT(*) FROM TradeBooked WHERE Status = 1"), 3);

    masters.ToggleRowCheck(master);
    EXPECT_EQ(masters.BookIntent(), 0);
    EXPECT_EQ(masters.btnBook->text(), "Unbook");
    EXPECT_FALSE(masters.btnUnallocate->isEnabled());
    masters.MainActionClick();
    EXPECT_EQ(dialogs.lastText(), "Unbook trade(s) successfully!");
    master = masters.RowAt(0);
    // Unbooking ends in "Canc" and does not go back to "Alloc", so the same allocation cannot be
    // booked a second time.
    EXPECT_EQ(masters.CellText(master, 5), "Canc");
    EXPECT_EQ(masters.CellText(master, TPTASourceFrame::kCheckAttr), "_FLYCBXDISABLE");
    // A cancelled allocation is neither ticked nor exported.
    masters.ToggleRowCheck(master);
    EXPECT_EQ(masters.CheckedCount(), 0);
    masters.ExportBookedOrders();
    EXPECT_EQ(dialogs.lastText(), "No data for export!");
}

TEST_F(PTAViews, BookingRefusesMixedIntentsAndExportsAsChosen) {
    for (const char* no : {"T1", "T2"})
        trade(no, 100, 10, "09:30:00");
    // Loads the trades just inserted, so that SourceTrades.Get finds them in the loop below.
    mine.Refresh();
    // Two allocations straight through the model, the first booked.
    for (const char* no : {"T1", "T2"}) {
        TPTATrade* t = mine.SourceTrades.Get(no);
        // The trade and the account record carry the same allocation id, which is also the key of
        // the row in the book view.
        t->AllocationId = QString("AL-") + no;
        t->AllocationDate = QDateTime(QDate(2026, 12, 29), QTime(0, 0));
        TPTAAccountRecord entry;
        entry.Account = "A,1";  // a comma in a text field stays one field of the export
        entry.Percent = 1;
        entry.Quantity = 100;
        entry.AveragePrice = 10;
        entry.TradeCount = 1;
        entry.Symbol = "00005";
        entry.AllocationDate = t->AllocationDate;
        entry.AllocationId = t->AllocationId;
        entry.OrderId = QString("OR-") + no;
        ASSERT_TRUE(mine.SaveSourceTrade(*t) && mine.SaveAllocation(entry));
    }
    // Reads the saved records back, so that the masters are built from what the database holds
    // before one of them is booked.
    mine.Refresh();
    ASSERT_TRUE(mine.Book(*mine.AllocationMasters.Get("AL-T1")));
    auto book = std::unique_ptr<TPTABookFrame>(TPTABookFrame::CreateView());
    TPTASourceFrame& masters = *book->Source;
    TFlyNodes* booked = masters.Row("AL-T1");
    TFlyNodes* allocated = masters.Row("AL-T2");
    ASSERT_TRUE(booked && allocated);
    masters.ToggleRowCheck(allocated);
    masters.ToggleRowCheck(booked);
    EXPECT_EQ(dialogs.lastText(), "Cannot operate on multi-purpose for Book/Unbook!");
    // The refused tick is taken back while the first one stays. That is why the next toggle clears
    // the allocated row and leaves nothing ticked.
    EXPECT_EQ(masters.CellText(booked, TPTASourceFrame::kCheckAttr), "0");
    masters.ToggleRowCheck(allocated);
    EXPECT_EQ(masters.BookIntent(), -1);
    EXPECT_EQ(masters.btnBook->text(), "Book");
    EXPECT_FALSE(masters.btnUnallocate->isEnabled());
    // "Unallocate" takes the allocated one back.
    masters.ToggleRowCheck(allocated);
    EXPECT_TRUE(masters.btnUnallocate->isEnabled());
    masters.UnallocateClick();
    EXPECT_EQ(dialogs.lastText(), "Order(s) unallocated!");
    EXPECT_EQ(masters.CellText(masters.Row("AL-T2"), 5), "Canc");
    // The model is checked as well as the cell: status 4 is what the view shows as "Canc".
    EXPECT_EQ(mine.AllocationMasters.Get("AL-T2")->Status, 4);
    masters.cbStatus->setCurrentIndex(1);  // "Alloc": none now
    EXPECT_EQ(masters.RowCount(), 0);
    masters.cbStatus->setCurrentIndex(2);  // "Book"
    EXPECT_NE(masters.Row("AL-T1"), nullptr);

    // The detail window lists the allocation orders of the highlighted allocation.
    masters.Grid->DataGrid->SetNodeSelected(masters.Row("AL-T1"), true);
    QStringList detail;
    ::PTAViews::RunDialog = [&detail](QDialog& dialog) {
        // Records the title first and then the first column of each row, so a single comparison
        // covers both the caption and the orders listed.
        detail << dialog.windowTitle();
        if (auto* frame = dialog.findChild<TPTADetailFr*>())
            for (int i = 0; i < frame->Grid->Nodes()->GetCount(); ++i)
                detail << frame->Grid->Nodes()->GetNode(i)->NodeText(0);
        return int(QDialog::Accepted);
    };
    masters.ViewDetail1Click();
    EXPECT_EQ(detail, (QStringList{"Allocation Detail - AL-T1", "A,1"}));

    savePath = env.dir.filePath("lower/case_orders.csv");
    // Creates the folder for the export. The file is later opened by exactly this path, so the
    // chosen name has to be used as it stands, letter case included.
    QDir().mkpath(env.dir.filePath("lower"));
    masters.ExportBookedOrders();
    EXPECT_EQ(dialogs.lastText(), "Data exported successfully!");
    EXPECT_TRUE(proposed.startsWith("OrderBooked_"));
    EXPECT_TRUE(proposed.endsWith("_U1"));
    QFile file(savePath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // The file starts with the UTF-8 byte order mark, ahead of the first column name.
    EXPECT_TRUE(
        text.startsWith("\xEF\xBB\xBF"
                        "OrderDate,OrderID,Account,"));
    // Text fields and the quantity are quoted, an empty one as two quotes, while the date and side
    // stay bare. The account "A,1" remains one field because of its quotes.
    EXPECT_TRUE(text.contains("20261229,\"OR-T1\",\"A,1\",\"\",\"00005\",B,\"100\""));
    // The header and the booked order; the taken-back one is left out.
    EXPECT_EQ(text.count("\r\n"), 2);
    EXPECT_FALSE(text.contains("OR-T2"));
}

TEST_F(PTAViews, LocksHeldElsewhereNameTheBusyTradesAndWriteNothing) {
    for (const char* no : {"T1", "T2", "T3", "T4", "T5", "T6"})
        trade(no, 100, 10, "09:30:00");
    auto allocation = std::unique_ptr<TPTAAllocationFrame>(TPTAAllocationFrame::CreateView());
    // Shown here because isVisible() below is true only if the parents are visible too.
    allocation->show();
    allocation->Source->CheckAll();
    allocation->Source->MainActionClick();
    ASSERT_NE(allocation->Editor, nullptr);
    ASSERT_EQ(allocation->Editor->SplitRows.size(), 6u);  // one account: all of it
    theirs.Refresh();
    // T2 is left free, so the submit can obtain one lock and fail on the other five. This tests
    // the release of locks after a partial success.
    for (const char* no : {"T1", "T3", "T4", "T5", "T6"})
        ASSERT_TRUE(theirs.AcquireSyncLock(no, "THEIRS", "ALLOC"));
    allocation->Editor->SubmitClick();
    EXPECT_EQ(dialogs.lastText(),
              "Action failed due to the following item(s) are under processing: \r\n"
              "T1,T3,T4,T5\r\nT6");
    EXPECT_EQ(rows("PTA", "SELECT COUNT(*) FROM AllocOrder"), 0);
    EXPECT_EQ(rows("PTA", "SELECT COUNT(*) FROM AllocSourceTrade"), 0);
    EXPECT_TRUE(allocation->Editor->isVisible());
    EXPECT_EQ(allocation->Editor->SplitRows.size(), 6u);
    // Only the lock this pass took is given back: the other workstation keeps its five.
    EXPECT_EQ(rows("PTA", "SELECT COUNT(*) FROM AllocLock WHERE AllocID = 'THEIRS'"), 5);
    // The total equals the count of the other workstation's locks, so the lock taken on T2 is
    // gone.
    EXPECT_EQ(rows("PTA", "SELECT COUNT(*) FROM AllocLock"), 5);
}

TEST_F(PTAViews, RatioEditorAndAccountChoiceCheckTheirSums) {
    trade("T1", 1000, 10, "09:30:00");
    TPTAAccountView view;
    // A lot of 100 and a total of 1,000: the ratios 0.33 and 0.67 become 330 and 670, cut to 300
    // and 600 in column 4.
    view.Setup(100, 1000);
    openPath = write("ratios.csv", "Account,Ratio\nA,0.33\nB,0.67\n");
    view.ImportFrom(openPath);
    ASSERT_EQ(view.ChosenCount(), 2);
    EXPECT_EQ(view.ChosenText(view.ChosenRow("A"), 4), "300");
    EXPECT_EQ(view.ChosenText(view.ChosenRow("B"), 4), "600");
    EXPECT_FALSE(view.ValidateChoice());  // 0.3 + 0.6 and 900 of 1,000
    EXPECT_EQ(dialogs.lastText(), "Invalid allocation ratio, and it must be equal to 100%!");
    // Column 130 is the ratio. Editing it recalculates the quantity in column 4, so two halves
    // give 500 each and the sums are right again.
    view.CellEdited(view.ChosenRow("A"), 130, "0.5");
    view.CellEdited(view.ChosenRow("B"), 130, "0.5");
    EXPECT_EQ(view.ChosenText(view.ChosenRow("B"), 4), "500");
    ASSERT_TRUE(view.ValidateChoice());
    EXPECT_DOUBLE_EQ(view.Chosen[0]->TargetQuantity, 500);
    view.CellEdited(view.ChosenRow("A"), 4, "1,5a");
    EXPECT_EQ(dialogs.lastText(), "Invalid input, only digits are allowed!");
    // A refused entry leaves the earlier quantity in the cell.
    EXPECT_EQ(view.ChosenText(view.ChosenRow("A"), 4), "500");

    std::vector<std::unique_ptr<TPTAAccountRecord>> entries;
    for (const char* id : {"A", "B"}) {
        auto e = std::make_unique<TPTAAccountRecord>();
        e->Account = id;
        e->Percent = 0.5;
        e->Quantity = 500;
        entries.push_back(std::move(e));
    }
    TPTAAllocItemEditorFrame editor;
    editor.LotSize = 100;
    editor.LoadRecords(entries);
    editor.CellEdited(editor.RowAt(0), 4, "200");
    // The ratio is taken from the loaded total of 1,000, not from the current sum of 700, which
    // would give 0.29.
    EXPECT_EQ(editor.Text(editor.RowAt(0), 130), "0.20");
    // 200 + 500 is 300 short of the total. Raising the second row to 800 below closes the gap.
    EXPECT_FALSE(editor.ValidateResult());
    EXPECT_EQ(dialogs.lastText(), "Invalid allocation quantity found!");
    editor.CellEdited(editor.RowAt(1), 4, "800");
    ASSERT_TRUE(editor.ValidateResult());
    EXPECT_DOUBLE_EQ(editor.Results[1]->Percent, 0.8);
}

TEST_F(PTAViews, OfferedOnTheDeskOnlyUnderThePTAMenu) {
    auto view = kx2test::openRegistered<TPTABookFrame>("PTABookView", 890, 400);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->GetFrameCategory(), 14);
    EXPECT_EQ(view->GetMenuCaption(), "PTA Book");
    EXPECT_TRUE(view->GetIsVisible());
    // The view asks for the mode on each call, so one that is already open follows the change.
    // Modes 1 and 2 both hide it.
    for (int mode : {1, 2}) {
        TKx2ApplicationProfile::GetInstance().Mode = mode;
        EXPECT_FALSE(view->GetIsVisible()) << mode;
    }
    // The profile is a shared singleton, so the mode must be put back for later tests. It also
    // makes sure that the check below depends on the missing model and not on the mode.
    TKx2ApplicationProfile::GetInstance().Mode = 0;
    TZUBPTAModel::SetInstance(nullptr);
    EXPECT_FALSE(::PTAViews::Offered());
}

}  // namespace ptaviewstest
