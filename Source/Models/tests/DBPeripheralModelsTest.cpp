// The dealing desk's risk, margin, position-call, turnover, forward, request and allocation
// models on real SQLite files (the broker's database, and the allocation and booking ones).
#include "CTFDataModel.h"
#include "CurrencyProcessor.h"
#include "DatabaseAccess.h"
#include "EmbeddedProcedures.h"
#include "ForwardPositionModel.h"
#include "LogCapture.h"
#include "MarketTestSupport.h"
#include "OrderEnvironment.h"
#include "PosCallPortfolio.h"
#include "QuxProductMaster.h"
#include "RiskManModel.h"
#include "TestDatabase.h"
#include "UserProfile.h"
#include "ZUBPTAModel.h"
#include "ZUBReqOrderList.h"
#include "dbProductMaster.h"
#include "rtDatabase.h"
#include "rtIniFile.h"
#include "zubOrder.h"

#include <gtest/gtest.h>

namespace dbperipheraltest {

// Fixture for the tests that need the broker's database. Each test gets its own SQLite file in the
// environment's directory, reached through an alias file that the process-wide session is pointed
// at. The models find their data through that session and through singletons, so SetUp and
// TearDown reset these around each test to keep one test's connections, profile or risk model out
// of the next.
class DBPeripheral : public ::testing::Test {
protected:
    void SetUp() override {
        aliasFile = env.dir.filePath("dbalias.ini");
        // The default session is shared by the whole process. TearDown sets the path back to an
        // empty string so that no later test reads this alias file.
        rt::TSession::Default().setConfigFile(aliasFile);
        db = std::make_unique<testpeer::TestDatabase>(env.dir.filePath("zub.db"));
        db->writeAlias(aliasFile, QStringLiteral("ZUBDATA"));
        TCurrencyProcessor::ResetInstance();
    }
    // The singletons go before the database they work on. The risk model needs clearing in
    // particular: a test registers one that lives on its own stack, and by the time this runs that
    // object is gone.
    void TearDown() override {
        TCurrencyProcessor::ResetInstance();
        TRiskManModel::SetInstance(nullptr);
        TUserProfile::setInstance(nullptr);
        TZubDM::ResetInstance();
        db.reset();
        rt::TSession::Default().setConfigFile(QString());
    }
    // A plain SQLite file under an alias (the allocation and booking databases).
    void fileAlias(const QString& alias, const QString& file) {
        // Only the alias entry is written: one section per alias, with driver and path. It relies
        // on SetUp having filled aliasFile, so a derived fixture has to run the base SetUp first.
        rt::TIniFile ini(aliasFile);
        ini.WriteString(alias, QStringLiteral("DRIVER"), QStringLiteral("QSQLITE"));
        ini.WriteString(alias, QStringLiteral("DATABASE NAME"), env.dir.filePath(file));
    }
    // Installs a user profile for the test. The members go in twice, as plain text and as the hash
    // list parsed from it, and the singleton takes over the object.
    void profile(const QString& user, const QString& members) {
        auto p = std::make_unique<TUserProfile>(QStringLiteral("NOBODY"), QString());
        p->UserID = user;
        p->MemberText = members;
        TUserProfile::MemberListToHashList(p->MemberList, members, QString());
        TUserProfile::setInstance(std::move(p));
    }

    // Declared first so that it is destroyed last: the alias file and the database of the members
    // below lie in its directory.
    ordertest::OrderEnvironment env{0, QStringLiteral("U1")};
    QString aliasFile;
    std::unique_ptr<testpeer::TestDatabase> db;
    // Collects messages for the whole test, so a check for a message can be met by anything logged
    // earlier in the same test.
    kx2test::LogCapture log;
};

// --- risk attributes ---

TEST_F(DBPeripheral, RiskRecordsLoadOnceAndClosingDatesCountTheSessionsDaysBack) {
    OfflineMarketFeed feed;
    TDBRiskManModel model;
    // GetClearingBroker below is static and is handed no model, so the local one has to be
    // registered as the instance.
    TRiskManModel::SetInstance(&model);
    db->addRiskAttribute("ORD", "13", "U1", "APPROVALLIMIT", "50000");
    db->addRiskAttribute("ORD", "141", "HSI", "ClosePosDate", "D=3,I=5");
    // The 12th and 13th are missing as a weekend. Five sessions back from the 17th are the 16th,
    // 15th, 14th, 11th and 10th, and three back end on the 14th. The 9th leaves one session beyond
    // the longest count.
    for (const char* day : {"2026-12-09", "2026-12-10", "2026-12-11", "2026-12-14", "2026-12-15",
                            "2026-12-16", "2026-12-17"})
        db->exec("INSERT INTO TradeDate_Calendar (Exchange, TradeDate) VALUES ('HKFE', :d)", {day});
    // The three images differ only in the date field: a date with slashes, an empty one, and a
    // day-first one with dashes that is refused.
    feed.staticImage("HSIZ6", "20|HKFE|29|2026/12/17|141|HSI|");
    feed.staticImage("MHIZ6", "20|HKFE|29||141|HSI|");
    feed.staticImage("HHIZ6", "20|HKFE|29|17-12-2026|141|HSI|");

    TRiskManRecord* limit = model.GetRiskmanRecord("ORD", "13", "U1", "APPROVALLIMIT");
    EXPECT_EQ(limit->Status, rmRecStatusTrue);
    EXPECT_EQ(limit->Value, "50000");
    TRiskManRecord* none = model.GetRiskmanRecord("ORD", "13", "U1", "CTF_BROKER");
    EXPECT_EQ(none->Status, rmRecStatusFalse);
    // The row is added after the first miss. The value stays empty because a miss is cached just
    // like a hit.
    db->addRiskAttribute("ORD", "13", "U1", "CTF_BROKER", "B9");
    EXPECT_EQ(model.GetRiskmanRecord("ORD", "13", "U1", "CTF_BROKER")->Value,
              "");  // not asked again

    const struct {
        const char* flag;
        const char* symbol;
        TRiskManRecordStatus status;
        const char* value;
    } cases[] = {
        {"I", "HSIZ6", rmRecStatusTrue, "2026-12-10"},  // 5 trade days back over the weekend
        {"D", "HSIZ6", rmRecStatusTrue, "2026-12-14"},  // 3
        {"S", "HSIZ6", rmRecStatusFalse, ""},           // no pair: nothing asked
        {"I", "MHIZ6", rmRecStatusFalse, ""},           // no date
        {"I", "HHIZ6", rmRecStatusFalse, ""},           // not a date: logged, kept
        {"I", "NODATA", rmRecStatusNull, ""},           // no static data yet
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.flag) + " " + c.symbol);
        // The operator's flag selects the pair of "D=3,I=5" that applies, so S finds none.
        env.session->OperatorText = c.flag;
        // Records are cached, so each case has to start from an empty model. Clearing at the start
        // of a pass, not at its end, also leaves the records of the last case, NODATA, in place
        // for the check after the loop.
        model.ClearAllRiskmanRecord();
        const TRiskManRecord* record = model.GetClosingDateRecord(c.symbol);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->Status, c.status);
        EXPECT_EQ(record->Value, c.value);
    }
    EXPECT_TRUE(log.contains("not a valid date", zubLogError));
    // The symbol without static data leaves its "ClosePosDate" unread for the next time.
    EXPECT_EQ(model.GetRiskmanRecord("ORD", "0", "NODATA", "ClosePosDate")->Status,
              rmRecStatusNull);

    db->exec("INSERT INTO zub_Attributes VALUES ('CLEARBRK', 'ORD', 'BROKERADMINMKTP', 'CB1,CB2')");
    model.AddAttributeValue("CLEARBRK", "ORD", "BROKERADMINMKTP");
    EXPECT_EQ(TUserRiskManModel::GetClearingBroker(), "CB1,CB2");
    // With the table gone, the load must end in a logged error and not in an exception that
    // reaches the caller.
    db->dropTable("zub_Attributes");
    model.AddAttributeValue("ORDROUTING", "ORD", "BROKERADMINMKTP");
    EXPECT_TRUE(log.contains("Error while loading attributes in DBRiskman for ORDROUTING,ORD,",
                             zubLogError));
}

// --- product margins ---

TEST_F(DBPeripheral, MarginLookupsTakeTheAccountRowThenAllAccountsThenTheSymbol) {
    // Builds one of two database layouts. With an account column, Margin itself holds the account
    // rows and AccountMargin stays empty, so a figure can come only from Margin. Without it,
    // Margin holds symbol rows and AccountMargin the account rows. The percentages differ from row
    // to row, so the margin returned tells which row answered.
    const auto margins = [&](bool accountColumn) {
        db->setMarginTableHasAccount(accountColumn);
        db->exec("DELETE FROM AccountMargin");
        if (accountColumn) {
            db->exec(
                "INSERT INTO Margin (Account, Symbol, ProdType, isPercent, Margin) VALUES"
                " ('***', '00005', 1, 1, 20), ('A1', '00005', 1, 1, 30)");
        } else {
            db->exec(
                "INSERT INTO Margin (Symbol, ProdType, isPercent, Margin) VALUES"
                " ('00005', 1, 1, 10), ('00005', 1, 1, 15), ('00005', 2, 0, 20)");
            // The 99 of the MGRP row is a marker: if it turned up for A2, the lookup would have
            // ignored the group type. A2 has no ACCT row and must get the 25 of "***".
            db->exec(
                "INSERT INTO AccountMargin (GroupType, Account, Symbol, ProdType, isPercent,"
                " Margin) VALUES ('ACCT', 'A1', '00005', 1, 1, 30), ('ACCT', '***', '00005',"
                " 1, 1, 25), ('MGRP', 'A2', '00005', 1, 1, 99)");
        }
    };
    const struct {
        bool accountColumn;
        const char* account;
        double margin;
        bool groupRecord;
    } cases[] = {
        {false, "A1", 30, true}, {false, "A3", 25, true},
        {false, "A2", 25, true},                          // the group row is no account row
        {true, "A1", 30, true},  {true, "A3", 20, true},  // the "***" row of margin itself
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.accountColumn) + c.account);
        margins(c.accountColumn);
        // The data module is dropped after the table has changed its layout and before a new
        // master prepares its queries, so nothing from the previous pass is carried over.
        TZubDM::ResetInstance();
        TdbProductMaster master;
        master.PrepareQueries();
        EXPECT_EQ(master.AccountColumnState(), c.accountColumn ? 1 : 0);
        TProductRecord* record = master.GetGroupProductRecord("00005", c.account);
        EXPECT_DOUBLE_EQ(record->Margin, c.margin);
        EXPECT_EQ(record->IsGroupRecord, c.groupRecord);
        EXPECT_TRUE(record->MarginSet);
    }
    // Three symbol rows: the last one read holds.
    margins(false);
    TZubDM::ResetInstance();
    TdbProductMaster master;
    master.PrepareQueries();
    // The rows read 10, 15 and 20. Type and percent flag come from the same last row as the
    // margin, so the record never mixes two rows.
    const TProductRecord* symbol = master.GetProductRecord("00005");
    EXPECT_DOUBLE_EQ(symbol->Margin, 20);
    EXPECT_EQ(symbol->ProductType, 2);
    EXPECT_FALSE(symbol->IsPercent);
    // No row at all: the account lookup falls back to the empty symbol record.
    EXPECT_EQ(master.GetGroupProductRecord("00700", "A1"), master.GetProductRecord("00700"));
    // MarginSet is what tells a symbol without any row from one whose margin was read.
    EXPECT_FALSE(master.GetProductRecord("00700")->MarginSet);
}

TEST_F(DBPeripheral, VariantMasterFallsBackToTheOriginalRatiosAndAnswersPerAccount) {
    // A1 is in two groups and only the first counts. A3 is in none, so the G1 parameter rows
    // cannot reach it.
    db->exec("INSERT INTO AcGrp_File VALUES ('A1', 'G1'), ('A1', 'G9'), ('A2', 'G1')");
    db->exec("INSERT INTO ProdGrp_File VALUES ('00005', 'BLUE', 'SEHK')");
    db->exec(
        "INSERT INTO MargPara_File VALUES ('6', '', 'G1', '', '', 0.1, 0.4, 0.6),"
        " ('6', '', 'G1', '', '', 0.2, 0.9, 0.9), ('1', 'A2', '', '00005', '', 0, 0.3, 0.5)");
    db->exec("INSERT INTO MargPara_Account VALUES ('A3', '00005', 0.75, 1.5)");
    // A cap is looked up for the account first, then under "***": A1 gets 5000, A2 gets 7000, and
    // A3, without a row of its own, gets 1000.
    db->exec(
        "INSERT INTO AcctLoanCap VALUES ('***', '00005', 1000), ('A1', '00005', 5000),"
        " ('A2', '00005', 7000)");
    // Set before the master is created, since the tables and settings are in use right after
    // construction, with no separate load call.
    env.services.clientApp.insert("MarginRatioMode", "4");
    TQuxProductMaster master;
    EXPECT_EQ(master.Tables.AccountGroups.Get("A1")->Name, "G1");  // first group kept
    TProductRecord* a1 = master.GetGroupProductRecord("00005", "A1");
    ASSERT_NE(a1, nullptr);
    EXPECT_DOUBLE_EQ(a1->Margin, 0.4);  // the first row of the key
    EXPECT_DOUBLE_EQ(a1->LoanCap, 5000);
    TProductRecord* a2 = master.GetGroupProductRecord("00005", "A2");
    EXPECT_DOUBLE_EQ(a2->Margin, 0.3);  // own priority 1 row before the group's 6
    EXPECT_DOUBLE_EQ(a2->LoanCap, 7000);
    // A2's own parameter row is for 00005 only, so 00011 falls through to the group's 0.4. No loan
    // cap row exists for 00011 either, not even under "***", and -1 stands for no cap found.
    TProductRecord* a4 = master.GetGroupProductRecord("00011", "A2");
    EXPECT_DOUBLE_EQ(a4->Margin, 0.4);
    EXPECT_DOUBLE_EQ(a4->LoanCap, -1);
    // One parameter row serves both accounts, each with its own loan cap.
    EXPECT_DOUBLE_EQ(master.GetGroupProductRecord("00005", "A1")->LoanCap, 5000);
    // Both answers rest on the same G1 row, yet they must be separate records. A shared one would
    // let the loan cap of the last lookup overwrite the other's.
    EXPECT_NE(master.GetGroupProductRecord("00005", "A1"),
              master.GetGroupProductRecord("00011", "A2"));
    // No priority matches A3: margin ratio mode 4 reads the account's original ratios.
    TProductRecord* a3 = master.GetGroupProductRecord("00005", "A3");
    ASSERT_NE(a3, nullptr);
    // The original ratios are stored relative to the full value: 0.75 becomes a margin of 1 - 0.75
    // = 0.25, and 1.5 becomes a short ratio of 1.5 - 1 = 0.5.
    EXPECT_DOUBLE_EQ(a3->Margin, 0.25);
    EXPECT_DOUBLE_EQ(a3->ShortRatio, 0.5);
    EXPECT_DOUBLE_EQ(a3->LoanCap, 1000);  // the symbol's cap
    // Without the fallback mode and without a matching parameter row the answer is null, not an
    // empty record as TdbProductMaster gives, so callers have to check it.
    master.MarginRatioMode = 0;
    EXPECT_EQ(master.GetGroupProductRecord("00700", "A3"), nullptr);
    // A broken table is logged; the rest still load and the start-up goes on.
    db->dropTable("ProdGrp_File");
    // ClearAll also loads the tables again, which is how the dropped one comes to be reported.
    master.ClearAll();
    EXPECT_TRUE(log.contains("Error while loading ProdGrp_File", zubLogError));
    // Three parameter rows were inserted, but the two for G1 share one key and count once.
    EXPECT_EQ(master.Tables.ParameterCount(), 2);
}

// --- position calls, turnover, forward lots ---

TEST_F(DBPeripheral, PositionCallsBindEveryAccountAndShowCnyPositionsUnderThePlainAccount) {
    // U1 sees its own accounts and those of member U2. X9 belongs to U9 and must stay out of the
    // lists.
    profile("U1", "U2");
    env.services.preference.insert("CNYAcctMapExchList", "SEHK");
    env.services.preference.insert("CNYAcctSuffix", "_CNY");
    db->addCustomer("A1", "U1");
    db->addCustomer("A1_CNY", "U1");
    db->addCustomer("O'B", "U2");
    db->addCustomer("X9", "U9");
    db->exec(
        "INSERT INTO position_file (Account, Symbol, Long_Quantity, Short_Quantity) VALUES"
        " ('A1', '00005', 100, 0), ('A1_CNY', '00011', 50, 5), ('O''B', '00005', 7, 0),"
        " ('X9', '00005', 9, 0)");
    db->exec(
        "INSERT INTO bod_position_file (account, Symbol, long_quantity, short_quantity)"
        " VALUES ('A1', '00005', 80, 0)");
    TDBPosCallPortfolio model;
    QStringList announced;
    // The callback gets the list as an untyped pointer. Its size is noted at the moment of the
    // call, because a later load may empty that list.
    model.OnAccountUpdate = [&](void* list) {
        announced << QString::number(static_cast<TPositionCallList*>(list)->Count());
    };
    // Asking for A1 also brings in A1_CNY. Its position in 00011 is then shown under A1, which
    // gives the count of two.
    model.LoadByAccount("A1");
    ASSERT_EQ(model.ByAccount.Count(), 2);
    EXPECT_EQ(model.ByAccount.Find("00011")->Account, "A1");
    EXPECT_DOUBLE_EQ(model.ByAccount.Find("00005")->BODLong, 80);
    EXPECT_DOUBLE_EQ(model.ByAccount.Find("00011")->BODLong, 0);  // no BOD row
    // The suffix is added to every name given, whether or not such a customer exists: there is no
    // O'B_CNY in the table.
    EXPECT_EQ(TDBPosCallPortfolio::AddCnyAccounts({"A1", "O'B"}),
              (QStringList{"A1", "A1_CNY", "O'B", "O'B_CNY"}));
    // The three are A1 with 00005, A1_CNY with 00011 and O'B with 00005. The quote in the last
    // name must survive the query.
    model.LoadByAccountGroup("A1,O'B");
    EXPECT_EQ(model.ByAccountGroup.Count(), 3);
    // The group list is keyed by account and symbol joined with an underscore, the symbol list two
    // checks further down by account alone.
    EXPECT_NE(model.FindInGroupList("O'B_00005"), nullptr);
    model.LoadBySymbol("00005");
    EXPECT_EQ(model.BySymbol.Count(), 2);  // A1 and O'B; X9 is no member's
    EXPECT_EQ(model.FindInSymbolList("O'B")->UserNo, "U2");
    EXPECT_EQ(model.ByAccount.Count(), 0);
    EXPECT_EQ(model.ByAccountGroup.Count(), 3);  // kept by the other loads
    // No "3" appears, so the group list with its three positions is not announced through this
    // callback.
    EXPECT_EQ(announced, (QStringList{"2", "2"}));
    // An empty group clears the list and does not mean all accounts.
    model.LoadByAccountGroup("");
    EXPECT_EQ(model.ByAccountGroup.Count(), 0);
}

TEST_F(DBPeripheral, TurnoverBindsExchangesAndExcludedAccountsAndKeepsItsFiguresOnAnError) {
    // Trades 1 and 2 make up the stock turnover: 1000 x 2.5 + 100 x 10 = 3500. Trade 1 counts for
    // SEHK although its exchange is NULL. Trade 4 differs in its status, 2 where the others have
    // 3, and is never counted.
    db->exec(
        "INSERT INTO tradefeed_file VALUES"
        " ('1', 'A1', '00005', 1000, 2.5, 3, '0', '2026-12-17 09:30:00', 'B1', NULL),"
        " ('2', 'O''B', '00005', 100, 10, 3, '1', '2026-12-17 09:31:00', 'B1', 'SEHK'),"
        " ('3', 'A2', 'HSIZ6', 2, 20000, 3, '0', '2026-12-17 09:32:00', 'B2', 'HKFE'),"
        " ('4', 'A2', '00005', 500, 2, 2, '0', '2026-12-17 09:33:00', 'B2', NULL)");
    TDBCTFDataModel model;
    // The first filter is compared with the column holding B1 and B2, not with SEHK or HKFE. An
    // empty filter means no restriction. In "A1, O'B" the space after the comma must not keep O'B
    // from matching.
    const struct {
        const char* exchanges;
        const char* excluded;
        int trades;
        double sehk;
    } cases[] = {
        {"", "", 3, 3500},
        {"", "O'B", 2, 2500},  // the quote is matched as it is
        {"B2", "", 1, 0},
        {"B1,B2", "A1, O'B", 1, 0},
        {"x') OR ('1'='1", "", 0, 0},  // a value, never a part of the statement
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.exchanges) + "/" + c.excluded);
        // The same model is loaded again and again, so each load has to replace the earlier
        // figures and not add to them.
        model.Load(c.exchanges, c.excluded);
        EXPECT_EQ(model.TradeCount(), c.trades);
        EXPECT_DOUBLE_EQ(model.GetTurnover("SEHK"), c.sehk);
    }
    model.Load("", "");
    EXPECT_EQ(model.FindBroker("B1")->TradeAt(0)->exeTime, "09:31");  // the latest first
    // The model holds three trades from the load just before. The failing load must leave them as
    // they are, so a lost table does not show as a turnover of zero.
    db->dropTable("tradefeed_file");
    model.Load("", "");
    EXPECT_EQ(model.TradeCount(), 3);
    EXPECT_TRUE(log.contains("Error while loading tradefeed_file", zubLogError));
}

// The demo desk's trade feed: two destination brokers over the stock exchange's feed and the
// futures feed; the partly filled row stays out.
TEST_F(DBPeripheral, TheDemoTradeFeedHasTwoBrokersOnTwoFeeds) {
    QStringList problems;
    // An empty or unreadable folder stops the test here. The loader's complaints about single
    // tables are collected and checked next.
    ASSERT_GT(db->loadTableFolder(QStringLiteral(KX2_REPO_DIR "/demo/zubdata"), &problems), 0);
    EXPECT_TRUE(problems.isEmpty()) << problems.join("; ").toStdString();
    TDBCTFDataModel model;
    model.Load("", "");
    EXPECT_EQ(model.Brokers.Count(), 2);
    EXPECT_EQ(model.TradeCount(), 4);
    // The stock trades are written out one by one. Together with the single futures figure below
    // they account for the four trades.
    EXPECT_DOUBLE_EQ(model.GetTurnover("SEHK"), 61500 + 77640 + 184200);
    EXPECT_DOUBLE_EQ(model.GetTurnover("HKFE"), 40300);
}

TEST_F(DBPeripheral, ForwardLotsLoadOnceAndAMissingTableIsReportedWithoutQuerying) {
    // The trailing blank in 'CAD3M ' is deliberate: both long rows must end up under one symbol.
    // Their average is weighted by quantity: (10 x 100 + 30 x 120) / 40 = 115. The short row
    // marked P is left out of the lots.
    db->exec(
        "INSERT INTO BOD_Position_File_Extra VALUES ('A1', 'CAD3M ', 'L', 10, 100, 'C'),"
        " ('A1', 'CAD3M', 'L', 30, 120, 'C'), ('A1', 'CAD3M', 'S', 5, 90, 'P'),"
        " ('A2', 'ZSD3M', 'S', 4, 50, 'C')");
    TDBForwardPositionModel model;
    const TForwardPositionTable& a1 = model.GetPositions("A1");
    ASSERT_NE(a1.Get("CAD3M"), nullptr);
    EXPECT_DOUBLE_EQ(a1.Get("CAD3M")->LongAvgPrice, 115);
    EXPECT_EQ(a1.Get("CAD3M")->Lots.Count(), 2);  // only current lots
    db->exec("DELETE FROM BOD_Position_File_Extra WHERE Account = 'A1'");
    EXPECT_EQ(model.GetPositions("A1").Get("CAD3M")->Lots.Count(), 2);  // not loaded again

    db->dropTable("BOD_Position_File_Extra");
    // A new model is needed, since the first one already holds A1 and would answer without going
    // to the table.
    TDBForwardPositionModel missing;
    missing.GetPositions("A1");
    missing.GetPositions("A2");
    EXPECT_EQ(log.count("Table BOD_Position_File_Extra not found, do nothing"), 1);
    EXPECT_EQ(log.count("Table BOD_Position_File_Extra not found"), 2);
}

// --- requests and instant approval ---

std::unique_ptr<TzubOrder> request(const char* reqNo, const char* action, const char* user,
                                   const char* orderNo = "", int flags = 0x400,
                                   const char* source = "D") {
    auto order = std::make_unique<TzubOrder>();
    order->setReqNum(reqNo);
    order->setRequestCommand(action);
    order->user = user;
    order->zubOrderNo = orderNo;
    // 0x400 marks a request as forwarded, and the tests pass 0 to get one that is not.
    order->flags1 = flags;
    order->orderSource = source;
    return order;
}

TEST_F(DBPeripheral, OwnForwardedRequestsAreApprovedOnlyForTraders) {
    db->exec("INSERT INTO AccountEntitle VALUES ('U1', 0, 'Trader', 1), ('U7', 0, 'Trader', 0)");
    // Of these, only a trader's own forwarded add is approved, with 3/27. A change that has an
    // order number is answered 2/29 even for a trader. "Add" and "add" are the same action.
    const struct {
        bool trader;
        const char* action;
        const char* orderNo;
        int flags;
        const char* user;
        const char* answer;  // REQF and code, empty when not answered
    } cases[] = {
        {true, "Add", "", 0x400, "U1", "3/27"},
        {false, "add", "", 0x400, "U1", "2/29"},  // a sales user's own request waits
        {true, "change", "", 0x400, "U1", ""},    // no order number yet
        {true, "change", "77", 0x400, "U1", "2/29"},
        {true, "add", "", 0, "U1", ""},      // not forwarded
        {true, "add", "", 0x400, "U2", ""},  // another user's
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(n);
        env.session->grant({"Sales"});
        // A new list for each case, so that traders loaded for one case do not make the next user
        // a trader. U1 has its trader row in the database throughout, and it counts only once
        // LoadTraders has run.
        TZUBReqOrderList list;
        if (c.trader)
            list.LoadTraders();
        QStringList answers;
        // Set before the request is added, because the answer is given while AddRequest runs.
        list.UpdateRequest = [&](TzubOrder* order, int code) {
            answers << order->ExtraAttr("REQF") + u'/' + QString::number(code);
        };
        list.AddRequest(
            request(QByteArray::number(++n).constData(), c.action, c.user, c.orderNo, c.flags));
        // An empty answer means the callback must not run at all, which is why the comparison is
        // with an empty list and not with a blank entry.
        EXPECT_EQ(answers, c.answer[0] ? QStringList{c.answer} : QStringList{});
    }
}

TEST_F(DBPeripheral, RequestsSoundPerUpdateAndGroupsAreCachedUnderTheBareName) {
    // The blanks around U1 must be trimmed, and U9 must stay out because its row has another group
    // type.
    db->exec(
        "INSERT INTO ZUB_Groupmembers (groupID, GroupType, memberID) VALUES ('DESK', 'TGRP', ' U1 "
        "'), ('DESK', 'TGRP', 'U3'),"
        " ('DESK', 'OTHER', 'U9')");
    db->exec(
        "INSERT INTO zubREQ (req_No, Account, Symbol, User_No, command) VALUES"
        " ('R1', 'A1', '00005', 'U1', 'add')");
    TZUBReqOrderList list;
    list.SetMemberUsers("U1", {});
    QStringList played;
    // Only the file name is recorded, so the test needs no sound device.
    list.PlaySound = [&](const QString& file) { played << file; };
    list.NewRequestFilter = [](TzubOrder*) { return true; };
    int answered = 0;
    list.UpdateRequest = [&](TzubOrder*, int) { ++answered; };
    env.session->grant({"Sales"});
    list.LoadRequests();
    EXPECT_EQ(answered, 0);  // loaded requests are never forwarded
    TsubItem item;
    // R2 comes from U2 and arrives twice as the same image. It sounds twice but remains one
    // request in the list.
    item.processCommand("image|REQ_U1|530|R2|187|add|13|U2|");
    list.OnRequestData(&item);
    list.OnRequestData(&item);
    EXPECT_EQ(played.size(), 2);  // every update resets the count
    EXPECT_EQ(list.GetCount(), list.FindRequest("R1") ? 2 : 1);
    EXPECT_EQ(list.GetRequestAt(5), nullptr);

    EXPECT_EQ(list.GetGroupMembers("[DESK]"), "U1,U3");
    // With the rows gone, the second answer can come only from the cache. That it is found without
    // the brackets shows that they are removed before the name is used as a key.
    db->exec("DELETE FROM ZUB_Groupmembers");
    EXPECT_EQ(list.GetGroupMembers("DESK"), "U1,U3");  // the same cache entry
    // Here the brackets do matter: they mark a name as a group, so the bare DESK is not taken for
    // one although its members are cached.
    EXPECT_TRUE(list.IsUserInGroup("[DESK]"));
    EXPECT_FALSE(list.IsUserInGroup("DESK"));
    EXPECT_FALSE(list.IsUserInGroup(""));
    EXPECT_EQ(list.GetGroupMembers("[NONE]"), "");
}

TEST(InstantApproval, IdsAreUniqueAndApprovalNeedsTheMarkedOrderBack) {
    TInstanceApprovalControl control;
    QStringList approved;
    control.OnAction = [&](void*, TzubOrder* order, int action) {
        approved << order->zubOrderNo + u'/' + QString::number(action);
    };
    TzubOrder first, second, held;
    first.user = "U1";
    first.zubOrderNo = "1001";
    second.user = "U1";
    second.zubOrderNo = "1002";
    // An order that already carries a reference is refused and keeps it, since marking would
    // overwrite a value someone else relies on.
    held.userRef = "REF";
    EXPECT_FALSE(control.MarkOrder(nullptr));
    EXPECT_FALSE(control.MarkOrder(&held));
    EXPECT_EQ(held.userRef, "REF");
    ASSERT_TRUE(control.MarkOrder(&first));
    ASSERT_TRUE(control.MarkOrder(&second));
    // A mark has four parts split by colons: IA, the user, a running number that grows by one per
    // order, and a random part that differs between orders.
    const QStringList a = first.userRef.split(u':'), b = second.userRef.split(u':');
    ASSERT_EQ(a.size(), 4);
    EXPECT_EQ(a[0], "IA");
    EXPECT_EQ(a[1], "U1");
    EXPECT_DOUBLE_EQ(b[2].toDouble() - a[2].toDouble(), 1);
    EXPECT_EQ(a[3].size(), 32);  // random part
    EXPECT_NE(a[3], b[3]);
    // The id on another order approves nothing; the marked order does, once.
    TzubOrder forged;
    // A copy of the first order's mark under another order number. It is sent first on purpose: it
    // must neither be approved nor use up the pending entry, or the real order after it would get
    // no approval.
    forged.zubOrderNo = "9999";
    forged.userRef = first.userRef;
    control.OnOrderEvent(nullptr, &forged);
    control.OnOrderEvent(nullptr, &first);
    // The entry is gone after the first approval, so a repeated event for the same order does
    // nothing.
    control.OnOrderEvent(nullptr, &first);
    EXPECT_EQ(approved, QStringList{"1001/10"});
    EXPECT_TRUE(control.IsPending(second.userRef));
}

// --- post-trade allocation ---

class Allocation : public DBPeripheral {
protected:
    // Adds the allocation and booking databases as files of their own. The base SetUp comes first
    // because it creates the alias file and the broker's database used here. The two accounts,
    // BLOCK_X and a bare _X, serve the suffix test.
    void SetUp() override {
        DBPeripheral::SetUp();
        fileAlias("PTA", "pta.db");
        fileAlias("BOI", "boi.db");
        db->exec(
            "INSERT INTO Trans_File (Tran_No, Exch_No, Account, Symbol, Quantity, Trans_Price,"
            " user_no, Order_Type, Status, DateTime_Created) VALUES"
            " ('T1', 'E1', 'BLOCK_X', '00005', 1000, 61.5, 'U1', '0', '3', '2026-12-17 09:30:00'),"
            " ('T2', 'E1', '_X', '00005', 500, 61.6, 'U1', '0', '3', '2026-12-17 09:31:00')");
    }
    // Gives the model the user whose trades were inserted and hands the same model back, so that
    // Refresh can be chained. The user has to be set before the first Refresh.
    TZUBPTAModel& model(TZUBPTAModel& m) {
        m.UserId = [] { return QStringLiteral("U1"); };
        return m;
    }
    // Allocates a source trade to one account, as the views do.
    bool allocate(TZUBPTAModel& m, const QString& tradeNo, const QString& allocId,
                  const QString& account) {
        // The trade is looked up before the lock is asked for, so an unknown number returns
        // without leaving a lock behind.
        TPTATrade* trade = m.SourceTrades.Get(tradeNo);
        if (!trade || !m.AcquireSyncLock(tradeNo, allocId, "ALLOC"))
            return false;
        trade->AllocationId = allocId;
        trade->AllocationDate = QDateTime(QDate(2026, 12, 17), QTime(0, 0));
        TPTAAccountRecord record;
        record.Account = account;
        // One account takes the whole trade, so quantity and average price are simply those of the
        // fill.
        record.Percent = 100;
        record.Quantity = trade->fillQty;
        record.AveragePrice = trade->fillPrice;
        record.TradeCount = 1;
        record.Symbol = trade->symbol;
        record.AllocationDate = trade->AllocationDate;
        record.AllocationId = allocId;
        record.OrderId = "O-" + allocId;
        // The saves run in this order and stop at the first failure. The result is kept in a
        // variable so that the lock is released either way.
        const bool ok = m.SaveSourceTrade(*trade) && m.SaveAllocation(record) &&
                        m.SaveAllocTrade(*trade, record);
        m.ReleaseSyncLock(tradeNo, allocId, "ALLOC");
        // Reloads the lists, so the trade pointer from above must not be used after this.
        m.Refresh();
        return ok;
    }
};

TEST_F(Allocation, ALockHeldByAnotherWorkstationRefusesTheAction) {
    // Two models on the same database play two workstations; they know of each other's locks only
    // through it.
    TZUBPTAModel mine, theirs;
    model(mine).Refresh();
    model(theirs).Refresh();
    ASSERT_EQ(mine.SourceTrades.Count(), 2);
    // Lock calls with an empty trade number or an empty id are refused.
    EXPECT_FALSE(mine.AcquireSyncLock("", "X", "ALLOC"));
    EXPECT_FALSE(mine.ReleaseSyncLock("T1", "", "ALLOC"));
    // A lock belongs to the trade together with the id that took it. Another id can neither take
    // nor release it until the holder lets go.
    ASSERT_TRUE(theirs.AcquireSyncLock("T1", "THEIRS", "ALLOC"));
    EXPECT_FALSE(mine.AcquireSyncLock("T1", "MINE", "ALLOC"));
    EXPECT_FALSE(mine.ReleaseSyncLock("T1", "MINE", "ALLOC"));  // not its lock
    EXPECT_TRUE(theirs.ReleaseSyncLock("T1", "THEIRS", "ALLOC"));
    EXPECT_TRUE(mine.AcquireSyncLock("T1", "MINE", "ALLOC"));
}

TEST_F(Allocation, AllocateBookUnbookAndTakeBackMoveTheStatus) {
    TZUBPTAModel m;
    model(m);
    // Suffix stripping happens while trades are loaded, so both settings must precede Refresh.
    // BLOCK_X becomes BLOCK, while stripping _X would leave no account name at all.
    m.StripAccountSuffix = true;
    m.AccountSuffix = "_X";
    m.Refresh();
    EXPECT_EQ(m.SourceTrades.Get("T1")->account, "BLOCK");
    EXPECT_EQ(m.SourceTrades.Get("T2")->account, "_X");  // equal to the suffix: kept
    ASSERT_TRUE(allocate(m, "T1", "AL1", "C1"));
    EXPECT_EQ(m.SourceTrades.Get("T1")->AllocationStatus, 2);
    EXPECT_EQ(m.SourceTrades.Get("T1")->GetStatusText(), "Alloc");
    ASSERT_EQ(m.AllocationMasters.Count(), 1);
    // Copied by value because each Refresh reloads the list. The copy keeps the status it had here
    // and is still accepted by the later steps.
    const TPTAMasterRecord master = *m.AllocationMasters.Get("AL1");
    EXPECT_DOUBLE_EQ(master.Quantity, 1000);
    // An allocated trade whose order is unknown is reported and the rest is booked.
    auto stray = std::make_unique<TPTATrade>();
    stray->AllocationOrderId = "GONE";
    // Exists only in the model's list, with an order id that matches nothing. Book must still
    // succeed for the real trade.
    m.AllocationTrades.Add("STRAY", std::move(stray));
    EXPECT_TRUE(m.Book(master));
    EXPECT_TRUE(log.contains("Cannot find PTA Order ID for book trade: GONE", zubLogError));
    m.Refresh();
    EXPECT_EQ(m.AllocationMasters.Get("AL1")->Status, 3);
    // Taking the booking back does not return the allocation to status 2: it goes to 4, and the
    // source trade is open again.
    EXPECT_TRUE(m.Unbook(master));
    m.Refresh();
    EXPECT_EQ(m.AllocationMasters.Get("AL1")->Status, 4);
    EXPECT_EQ(m.SourceTrades.Get("T1")->GetStatusText(), "Open");
    EXPECT_TRUE(m.Unallocate(master));
    m.Refresh();
    EXPECT_EQ(m.AllocationMasters.Get("AL1")->Status, 4);
    // The journal gave each booking its own id, carried into the booked rows.
    rt::TQuery booked(TZubDM::GetInstance().GetDatabase("BOI"));
    booked.setSQL("SELECT COUNT(*) AS n, COUNT(DISTINCT SID) AS s FROM OrderBooked");
    booked.Open();
    // Only one order was allocated, so the second row shows that undoing a booking adds a row and
    // keeps the first.
    EXPECT_EQ(booked.FieldByName("n").AsInteger(), 2);
    EXPECT_EQ(booked.FieldByName("s").AsInteger(), 2);
    // A source trade the block account no longer shows is still listed from the allocation.
    db->exec("DELETE FROM Trans_File WHERE Tran_No = 'T1'");
    m.Refresh();
    ASSERT_NE(m.SourceTrades.Get("T1"), nullptr);
    EXPECT_EQ(m.SourceTrades.Get("T1")->AllocationId, "AL1");
}

TEST_F(Allocation, AFailedBookingStepRollsBackAndLeavesTheStatus) {
    TZUBPTAModel m;
    model(m).Refresh();
    ASSERT_TRUE(allocate(m, "T1", "AL1", "C1"));
    const TPTAMasterRecord master = *m.AllocationMasters.Get("AL1");
    // The table is dropped only after the allocation has succeeded, so that the failure falls
    // inside Book.
    rt::TDatabase* boi = EmbeddedDatabase("BOI");
    ASSERT_TRUE(boi);
    rt::TQuery drop(boi);
    drop.setSQL("DROP TABLE TradeBooked");
    drop.ExecSQL();
    EXPECT_FALSE(m.Book(master));
    EXPECT_TRUE(log.contains("Cannot save PTA trade booked: ", zubLogError));
    rt::TQuery journal(boi);
    journal.setSQL("SELECT COUNT(*) AS n FROM OperationJournal");
    journal.Open();
    // An entry left here would record a booking that never took place, so the journal has to be
    // undone together with the failed step.
    EXPECT_EQ(journal.FieldByName("n").AsInteger(), 0);  // rolled back
    m.Refresh();
    // Read back after a Refresh, so this is the stored status and not just the one in memory.
    EXPECT_EQ(m.AllocationMasters.Get("AL1")->Status, 2);  // still allocated
}

}  // namespace dbperipheraltest
