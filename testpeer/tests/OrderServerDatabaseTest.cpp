// The order server's rows in the broker database carry the day the server runs: the desk's
// reports of today select them by that date.
#include "OrderServerSimulator.h"
#include "TestDatabase.h"

#include "FrozenClock.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(OrderServerDatabase, RowsAreDatedWithTheDayTheServerRuns) {
    kx2test::FrozenClock clock(QDateTime(QDate(2026, 3, 4), QTime(11, 0, 0)));
    QTemporaryDir dir;
    testpeer::OrderServerSimulator server;
    ASSERT_TRUE(server.loadFixtureText(
        "user U1 A1\n"
        "order 6|O1|0|00005|10|A1|11|0|5|3|4|1000|3|50|13|U1|20|SEHK|34|1000|33|09:15:00|23|USD|\n"
        "suborder 7|E1|6|O1|0|00005|10|A1|11|0|5|3|4|1000|3|50|13|U1|20|SEHK|34|1000|33|09:15:01|\n"
        "trade 8|T1|7|E1|6|O1|0|00005|10|A1|11|0|5|3|4|1000|3|50|13|U1|20|SEHK|33|09:15:02|\n"));
    {
        testpeer::TestDatabase database(dir.filePath("orders.db"));
        server.writeDatabase(database);
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("dated"));
    db.setDatabaseName(dir.filePath("orders.db"));
    ASSERT_TRUE(db.open());
    const struct {
        const char* sql;
        const char* stamp;
    } rows[] = {
        {"SELECT DateTime_Created FROM ZUBTrade_File WHERE Order_No='O1'", "2026-03-04 09:15:00"},
        // The order's currency, which the trade register groups and converts by.
        {"SELECT currency FROM ZUBTrade_File WHERE Order_No='O1'", "USD"},
        {"SELECT DateTime_Created FROM Exch_File WHERE Exch_No='E1'", "2026-03-04 09:15:01"},
        {"SELECT DateTime_Created FROM Trans_File WHERE Tran_No='T1'", "2026-03-04 09:15:02"},
        {"SELECT Time_Stamp FROM zubAuditTrail_File WHERE Order_No='O1'", "2026-03-04 09:15:00"},
    };
    for (const auto& row : rows) {
        QSqlQuery query(db);
        ASSERT_TRUE(query.exec(QString::fromLatin1(row.sql))) << row.sql;
        ASSERT_TRUE(query.next()) << row.sql;
        EXPECT_EQ(query.value(0).toString(), QString::fromLatin1(row.stamp)) << row.sql;
    }
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("dated"));
}
