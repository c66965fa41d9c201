#include "OrderHistoryModel.h"

#include "DatabaseAccess.h"
#include "LogCapture.h"
#include "TempDir.h"
#include "TestDatabase.h"
#include "rtDatabase.h"
#include "zubContainers.h"
#include "zubOrder.h"

#include <gtest/gtest.h>


namespace {

const QDate kDay(2024, 3, 8);

// One trading day's orders, exchange orders and trades in a SQLite database behind alias
// ZUBHISTORY: DEMO's filled buy, U2's order of side 2 on another exchange, a buy of the next
// day and U9's order.
class DayReports : public ::testing::Test {
protected:
    void SetUp() override {
        const QString aliasFile = dir.filePath("dbalias.ini");
        rt::TSession::Default().setConfigFile(aliasFile);
        db = std::make_unique<testpeer::TestDatabase>(dir.filePath("history.db"));
        db->writeAlias(aliasFile, "ZUBHISTORY");
        const auto order = [&](const char* no, const char* user, const char* account,
                               const char* side, int qty, double price, int fill,
                               const char* exchange, const char* created) {
            db->addRow("ZUBTrade_File", {{"Order_No", no},
                                         {"User_No", user},
                                         {"Account", account},
                                         {"Symbol", "00005"},
                                         {"Order_Type", side},
                                         {"Quantity", qty},
                                         {"Limit_Price", price},
                                         {"Fill", fill},
                                         {"Status", "Part"},
                                         {"Exchange", exchange},
                                         {"operatorflag", "d"},
                                         {"DateTime_Created", created},
                                         {"DateTime_Modified", created}});
        };
        order("O1", "DEMO", "A1  ", "0", 2000, 12.5, 1500, "SEHK", "2024-03-08 09:30:00");
        order("O2", "U2", "A2", "2", 10, 19800, 0, "HKFE", "2024-03-08 10:00:00");
        order("O3", "DEMO", "A1", "1", 100, 61, 0, "SEHK", "2024-03-09 00:00:00");
        order("O4", "U9", "B9", "1", 100, 61, 0, "SEHK", "2024-03-08 11:00:00");
        db->addRow("Exch_File", {{"Exch_No", "E1"},
                                 {"Order_No", "O1"},
                                 {"user_no", "DEMO"},
                                 {"Account", "A1  "},
                                 {"Symbol", "00005"},
                                 {"Quantity", 2000},
                                 {"Price", 12.5},
                                 {"Status", "Part"},
                                 {"Exchange", "SEHK"},
                                 {"DateTime_Created", "2024-03-08 09:30:01"},
                                 {"DateTime_Modified", "2024-03-08 09:30:02"}});
        db->addRow("Trans_File", {{"Tran_No", "T1"},
                                  {"Exch_No", "E1"},
                                  {"user_no", "DEMO"},
                                  {"Account", "A1  "},
                                  {"Symbol", "00005"},
                                  {"Order_Type", "0"},
                                  {"Quantity", 1500},
                                  {"Trans_Price", 12.5},
                                  {"Status", "Comp"},
                                  {"Trade_Type", 7},
                                  {"BrokerID", "1234"},
                                  {"DateTime_Created", "2024-03-08 09:30:03"}});
    }
    void TearDown() override {
        TZubDM::ResetInstance();
        rt::TSession::Default().setConfigFile(QString());
    }

    kx2test::TempDir dir;
    std::unique_ptr<testpeer::TestDatabase> db;
    const QStringList users{"DEMO", "U2"};
};

}  // namespace

TEST_F(DayReports, OrderReportLinesStandUnderTheirTitles) {
    auto report = BuildOrderReport(users, "", false, "zubhistory", "DEMO", kDay);
    const QStringList& txt = report->Text();
    // An empty exchange takes every exchange and leaves its place in the title blank.
    ASSERT_EQ(txt.size(), 4);
    EXPECT_EQ(txt[0], "Order Report  : 2024-03-08   User : DEMO");
    EXPECT_EQ(txt[1],
              "CreTime   ModTime   Stock  B/S      Price     Filled        O/S      Total   "
              "A/C      User     OrderNo      Status Exchange OperatorFlag");
    // 1,500 of 2,000 filled at 12.5; the account's trailing blanks go.
    EXPECT_EQ(txt[2],
              "09:30:00  09:30:00  00005  B      12.5000      1,500        500      2,000   "
              "A1       DEMO     O1           Part  SEHK  d ");
    // Side 2 is neither buy nor sell.
    EXPECT_TRUE(txt[3].startsWith("10:00:00  10:00:00  00005      "));
    const QStringList& csv = report->Csv();
    ASSERT_EQ(csv.size(), 3);
    EXPECT_EQ(csv[0],
              "CreTime,ModTime,Stock,B/S,Price,Filled,O/S,Total,A/C,User,OrderNo,Status,Exchange,"
              "OperatorFlag");
    EXPECT_EQ(csv[1], "09:30:00,09:30:00,00005,B,12.5000,1500,500,2000,A1,DEMO    ,O1            ,"
                      "Part,SEHK,d");
    EXPECT_EQ(static_cast<QStringList*>(report->Lists().GetItem("txt")), &report->Text());
    EXPECT_EQ(static_cast<QStringList*>(report->Lists().GetItem("csv")), &report->Csv());
}

TEST_F(DayReports, FiltersOfExchangeAndUsers) {
    struct Case {
        const char* exchange;
        bool allUsers;
        QStringList orders;
    } cases[] = {
        {"", false, {"O1", "O2"}},
        {"HKFE", false, {"O2"}},
        {"", true, {"O1", "O2", "O4"}},  // U9 too; the next day's O3 never
    };
    for (const Case& c : cases) {
        auto report = BuildOrderReport(users, c.exchange, c.allUsers, "zubhistory", "DEMO", kDay);
        QStringList numbers;
        for (const QString& line : report->Csv().mid(1))
            numbers << line.section(u',', 10, 10).trimmed();
        EXPECT_EQ(numbers, c.orders) << c.exchange << c.allUsers;
    }
}

TEST_F(DayReports, ExchangeOrderAndTradeReports) {
    auto exch = BuildExchangeOrderReport(users, "SEHK", false, "zubhistory", "DEMO", kDay);
    ASSERT_EQ(exch->Text().size(), 3);
    EXPECT_EQ(exch->Text()[0], "Exchange Order Report SEHK : 2024-03-08   User : DEMO");
    EXPECT_EQ(exch->Text()[2],
              "09:30:01  09:30:02  E1                         O1           DEMO     A1       "
              "00005 B          2,000    12.5000 Part SEHK  d ");
    EXPECT_EQ(exch->Csv()[1], "09:30:01,09:30:02,E1                       ,O1,DEMO    ,A1,00005,B,"
                              "2000,12.5000,Part,SEHK,d");
    auto trades = BuildTradeReport(users, "", false, "zubhistory", "DEMO", kDay);
    ASSERT_EQ(trades->Csv().size(), 2);
    // Trade type 7 has no name.
    EXPECT_EQ(trades->Csv()[1].toStdString(), "09:30:03,00005,12.5000,1500,1234,A1,B,N/A,Comp,O1,DEMO,SEHK,T1,d");
    EXPECT_EQ(trades->Text()[2].toStdString(),
              "09:30:03  00005     12.5000      1,500  1234   A1           B   N/A        Comp   "
              "O1           DEMO  SEHK  T1         d ");
}

TEST(DayReportTexts, SidesTradeTypesAndQuantities) {
    EXPECT_EQ(ReportSideLetter("0"), "B");
    EXPECT_EQ(ReportSideLetter("1"), "S");
    EXPECT_EQ(ReportSideLetter("2"), "");
    const char* names[][2] = {{"0", "Automatch"}, {"1", "OddLot"}, {"2", "Manual"},
                              {"3", "Preopen"},   {"4", "Oversea"}, {"7", "N/A"},
                              {"x", "N/A"}};
    for (const auto& n : names)
        EXPECT_EQ(TradeTypeName(n[0]), n[1]) << n[0];
    EXPECT_EQ(FormatReportQuantity(1500), "1,500");
    EXPECT_EQ(FormatReportQuantity(0.125), "0.125");
    EXPECT_EQ(BuildReportWhereClause({}, "", true, "position", kDay, false,
                                     *std::make_unique<QVariantList>()),
              "");
}

TEST_F(DayReports, ACommaInAValueIsQuotedInTheCsv) {
    db->exec("UPDATE ZUBTrade_File SET Account = 'A,1' WHERE Order_No = 'O1'");
    auto report = BuildOrderReport(users, "SEHK", false, "zubhistory", "DEMO", kDay);
    EXPECT_EQ(report->Csv()[1].section(u',', 8, 9), "\"A,1\"");
}

namespace {

// Orders of the first days of 2024 for the managerial report, with customer types.
class ManagerialReport : public ::testing::Test {
protected:
    void SetUp() override {
        const QString aliasFile = dir.filePath("dbalias.ini");
        rt::TSession::Default().setConfigFile(aliasFile);
        db = std::make_unique<testpeer::TestDatabase>(dir.filePath("zubdata.db"));
        db->writeAlias(aliasFile, "ZUBHISTORY");
        db->exec(
            "CREATE TABLE IF NOT EXISTS Customer_Info (Account VARCHAR(20), "
            "Customer_Type VARCHAR(1))");
        for (const auto& [account, type] :
             {std::pair{"A1", "A"}, {"A2", "S"}, {"   ", "G"}, {"A3", "X"}})
            db->addRow("Customer_Info", {{"Account", account}, {"Customer_Type", type}});
        struct Row {
            const char* no;
            const char* account;
            const char* created;
            const char* wave;
            int instruction1, instruction2;
            const char* flag;
        } rows[] = {
            {"M1", "A1", "2024-01-01 00:00:00", "W1", 0, 0, "d"},
            {"M2", "A2", "2024-01-03 23:59:59", nullptr, 0x10000000, 0, "d"},
            {"M3", "A3", "2024-01-04 00:00:00", "W2", 0, 0, "d"},  // the next day's midnight
            {"M4", "A1", "2024-01-02 10:00:00", nullptr, 0, 1, "s"},
            {"M5", "   ", "2024-01-02 11:00:00", nullptr, 0x20000000, 3, "s"},
            {"M6", "A9", "2023-12-31 23:59:59", "W3", 0, 0, "d"},
        };
        for (const Row& r : rows) {
            QVariantMap row{{"Order_No", r.no},       {"Account", r.account},
                            {"Symbol", "00005"},      {"Order_Type", "1"},
                            {"Quantity", 100},        {"Limit_Price", 61.5},
                            {"User_No", "DEMO"},      {"Status", "Comp"},
                            {"Exchange", "SEHK"},     {"DateTime_Created", r.created},
                            {"instruction1", r.instruction1},
                            {"instruction2", r.instruction2},
                            {"operatorflag", r.flag}, {"lastuser", "DLR1"},
                            {"Fill", 100},            {"Ave_Price", 61.4},
                            {"CompSystemRef", "Original=SimpleEntryForm"}};
            if (r.wave)
                row.insert("WaveID", r.wave);
            db->addRow("ZUBTrade_File", row);
        }
    }
    void TearDown() override {
        TZubDM::ResetInstance();
        rt::TSession::Default().setConfigFile(QString());
    }
    QStringList query(int kind) {
        list.QueryManagerialReport("zubhistory", kind, orders, QDate(2024, 1, 1),
                                   QDate(2024, 1, 3));
        QStringList numbers;
        for (const auto& o : orders)
            numbers << o->zubOrderNo + u'/' + o->customerType();
        return numbers;
    }

    kx2test::TempDir dir;
    std::unique_ptr<testpeer::TestDatabase> db;
    TZUBHistoryList list;
    std::vector<std::unique_ptr<TzubOrder>> orders;
};

}  // namespace

TEST_F(ManagerialReport, KindsSelectTheirOrdersOfTheRangeWithCustomerTypes) {
    list.LoadCustomerTypes("zubhistory");
    // Blank accounts and types other than A, S and G are not in the map.
    EXPECT_EQ(list.CustomerTypes.size(), 2);
    struct Case {
        int kind;
        QStringList orders;
    } cases[] = {
        // Wave or instruction bits; ordered by day, basket, wave, number. The range ends
        // before 2024-01-04 00:00.
        {0, {"M1/A", "M5/", "M2/S"}},
        {3, {"M4/A", "M5/"}},  // operator "s" and bit 1 of instruction2
        {7, {"M1/A", "M4/A", "M5/", "M2/S"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(query(c.kind), c.orders) << c.kind;
    query(4);
    const TzubOrder& m1 = **std::find_if(orders.begin(), orders.end(),
                                         [](const auto& o) { return o->zubOrderNo == "M1"; });
    EXPECT_EQ(m1.ROrder_Date(), "2024-01-01");
    EXPECT_EQ(m1.ROrder_Time(), "00:00:00");
    EXPECT_EQ(m1.RWAVE_ID(), "W1");
    EXPECT_EQ(m1.RLast_User(), "DLR1");
    EXPECT_EQ(m1.side, 1);
    EXPECT_DOUBLE_EQ(m1.avgPrice, 61.4);
    EXPECT_EQ(m1.ExtraAttr("Original"), "SimpleEntryForm");
}

TEST_F(ManagerialReport, IdenticalRowsOnceForKindTwoAndASecondCallStartsAfresh) {
    // Two copies of one order's row (a history holding a day twice).
    db->exec("CREATE TABLE tmp AS SELECT * FROM ZUBTrade_File WHERE Order_No = 'M1'");
    db->exec("DROP TABLE ZUBTrade_File");
    db->exec("CREATE TABLE ZUBTrade_File AS SELECT * FROM tmp UNION ALL SELECT * FROM tmp");
    EXPECT_EQ(query(0), QStringList({"M1/", "M1/"}));
    EXPECT_EQ(query(2), QStringList({"M1/"}));
    // The customer map is the list's: none loaded, none stamped; a failure keeps nothing.
    kx2test::LogCapture log;
    db->exec("DROP TABLE ZUBTrade_File");
    EXPECT_TRUE(query(0).isEmpty());
    EXPECT_TRUE(log.contains("Query  ZUBTrade_File Failed: "));
}

#include "AttrObject.h"
#include "RepoFigures.h"

TEST(RepoFigures, InterestAmountAndExpiry) {
    struct Case {
        double amountPerUnit, term, basis, quantity, rate;
        double interest;
    } cases[] = {
        {100, 7, 365, 1000, 2.5, 100.0 * 1000 * 2.5 * 7 / 36500},  // 47.945...
        {100, 7, 0, 1000, 2.5, 0},                                 // no basis, no interest
        {100, 30, 360, 500, 3.25, 100.0 * 500 * 3.25 * 30 / 36000},
    };
    for (const Case& c : cases) {
        TAttrObject item;
        item.setValue(2034, QString::number(c.amountPerUnit));
        item.setValue(2035, QString::number(c.term));
        item.setValue(2036, QString::number(c.basis));
        const TRepoTerms terms = TRepoTerms::Of(item);
        EXPECT_NEAR(terms.Interest(c.quantity, c.rate), c.interest, 1e-9) << c.basis;
        EXPECT_NEAR(terms.AmountAtExpiry(c.quantity, c.rate),
                    c.amountPerUnit * c.quantity + c.interest, 1e-9);
    }
    EXPECT_NEAR(cases[0].interest, 47.945, 1e-3);
    TRepoTerms week;
    week.TermDays = 7;
    EXPECT_EQ(week.ExpiryDate("2024-03-01"), QDate(2024, 3, 8));
    // Open on the day before its expiry, gone on the day itself.
    EXPECT_TRUE(week.OpenOn("2024-03-01", QDate(2024, 3, 7)));
    EXPECT_FALSE(week.OpenOn("2024-03-01", QDate(2024, 3, 8)));
    EXPECT_FALSE(week.ExpiryDate("01/03/2024").isValid());
}
