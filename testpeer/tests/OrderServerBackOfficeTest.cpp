// The back office of post-trade allocation on the simulated order server: the trades the desk
// books into the booking database become the client accounts' fills, once, and an unbooked
// trade is taken back to the figures the account had before it.
#include "OrderServerSimulator.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using testpeer::OrderServerSimulator;

namespace {

class OrderServerBackOfficeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(server.loadFixtureText(
            "user U1 A1,A2\n"
            "item ACCT_A2 10|A2|23|HKD|156|300000.00|155|1000000.00|998|0.00|\n"));
        ASSERT_TRUE(server.loadChargesText("SEHK 401 0.001 5\n"));
        server.setMatchInterval(0);
    }
    // A row of the booking database as the desk's booking writes it.
    struct Row {
        const char *tradeId, *orderId, *account;
        int side;
        double quantity, price, average;
        int status;
    };
    void write(std::initializer_list<Row> rows) {
        const QString connection = QStringLiteral("boi-test");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
            db.setDatabaseName(file());
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            q.exec(QStringLiteral(
                "CREATE TABLE IF NOT EXISTS TradeBooked (OrderDate VARCHAR(8), OrderID VARCHAR(40),"
                " TradeID VARCHAR(40), ReferenceID VARCHAR(40), Tran_No VARCHAR(20), Trade_Type"
                " VARCHAR(2), Account VARCHAR(20), Exchange VARCHAR(10), Symbol VARCHAR(20),"
                " Order_Type INTEGER, Quantity REAL, AvPrice REAL, ExePrice REAL, User_No"
                " VARCHAR(20), Source VARCHAR(4), Status INTEGER, SID VARCHAR(20))"));
            for (const Row& r : rows) {
                q.prepare(QStringLiteral(
                    "INSERT INTO TradeBooked (OrderDate, OrderID, TradeID, Tran_No, Trade_Type,"
                    " Account, Exchange, Symbol, Order_Type, Quantity, AvPrice, ExePrice, User_No,"
                    " Source, Status) VALUES ('20261230', ?, ?, 'PTB', 'E', ?, 'SEHK', '00939', ?,"
                    " ?, ?, ?, 'U1', 'P', ?)"));
                for (const QVariant& v : {QVariant(r.orderId), QVariant(r.tradeId), QVariant(r.account),
                                          QVariant(r.side), QVariant(r.quantity), QVariant(r.average),
                                          QVariant(r.price), QVariant(r.status)})
                    q.addBindValue(v);
                ASSERT_TRUE(q.exec());
            }
        }
        QSqlDatabase::removeDatabase(connection);
    }
    QString file() const { return dir.filePath(QStringLiteral("boi.db")); }
    double figure(const char* account, int id) const {
        return server.account(QString::fromLatin1(account)).value(id).toDouble();
    }
    // The account's trades of the day: bought less sold.
    double held(const char* account) const {
        double qty = 0;
        for (const auto& t : server.trades())
            if (t.value(10) == QLatin1String(account) && t.value(0) == QLatin1String("00939"))
                qty += (t.value(11) == QLatin1String("1") ? -1 : 1) * t.value(4).toDouble();
        return qty;
    }

    QTemporaryDir dir;
    OrderServerSimulator server;
};

}  // namespace

TEST_F(OrderServerBackOfficeTest, BookedTradesAreTheClientsFillsAndUnbookedOnesAreTakenBack) {
    EXPECT_TRUE(server.readBookings(file()).isEmpty()) << "nothing booked yet";
    // An allocation of the block's 10,000 00939 at 5.02 and 6,000 at 5.03 (16,000 at
    // 5.02375): A2 takes 10,000 of the first and 2,000 of the second (one allocation order),
    // A1 4,000 of the second; each is booked at the average.
    write({{"T1", "OA2", "A2", 0, 10000, 5.02, 5.02375, 1},
           {"T2", "OA2", "A2", 0, 2000, 5.03, 5.02375, 1},
           {"T3", "OA1", "A1", 0, 4000, 5.03, 5.02375, 1}});
    const QStringList booked = server.readBookings(file());
    ASSERT_EQ(booked.size(), 2) << "one booking order for each allocation order";
    EXPECT_EQ(server.order(booked.at(0)).value(10), "A2");
    EXPECT_EQ(server.order(booked.at(0)).value(4).toDouble(), 12000);
    EXPECT_EQ(server.order(booked.at(0)).value(5), "3");
    // By hand: 50,237.50 + 10,047.50 paid, charges 0.1% = 50.24 + 10.05.
    const double paid = 50237.50 + 10047.50 + 50.24 + 10.05;
    EXPECT_NEAR(figure("A2", 156), 300000 - paid, 0.005);
    EXPECT_NEAR(figure("A2", 155), 1000000 - paid, 0.005);
    EXPECT_NEAR(figure("A2", 998), 60285, 0.005);
    for (const auto& t : server.trades())
        if (t.value(10) == QLatin1String("A2"))
            EXPECT_EQ(t.value(3), "5.02375") << "booked at the allocation's average";
    EXPECT_EQ(held("A2"), 12000);
    EXPECT_EQ(held("A1"), 4000);

    // Read again, the same rows book nothing more.
    EXPECT_TRUE(server.readBookings(file()).isEmpty());
    EXPECT_EQ(held("A2"), 12000);

    // A2's allocation unbooked: the desk writes its trades again with status 0. The account
    // is back where it started, charges and all; A1's booking stands.
    write({{"T1", "OA2", "A2", 0, 10000, 5.02, 5.02375, 0}, {"T2", "OA2", "A2", 0, 2000, 5.03, 5.02375, 0}});
    EXPECT_EQ(server.readBookings(file()).size(), 1);
    EXPECT_NEAR(figure("A2", 156), 300000, 0.005);
    EXPECT_NEAR(figure("A2", 155), 1000000, 0.005);
    EXPECT_NEAR(figure("A2", 998), 0, 0.005);
    EXPECT_EQ(held("A2"), 0);
    EXPECT_EQ(held("A1"), 4000);
    EXPECT_FALSE(server.backOfficeTrades().value("T1").booked);
    EXPECT_TRUE(server.backOfficeTrades().value("T3").booked);
}
