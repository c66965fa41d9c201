// The order server's rows in the broker database carry the day the server runs: the desk's
// reports of today select them by that date, and the broker's audit report reads them back.
#include "OrderServerSimulator.h"
#include "HttpServer.h"
#include "PortalEchoPages.h"
#include "TestDatabase.h"

#include "FrozenClock.h"
#include "WaitUntil.h"

#include <QHostAddress>
#include <QTcpSocket>

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The fixture rows hold only a time of day (field 33), so the date in each expected stamp can come
// only from the clock: 09:15:00 on the order line must be stored as 2026-03-04 09:15:00.
TEST(OrderServerDatabase, RowsAreDatedWithTheDayTheServerRuns) {
    // Frozen before the rows are written, and at 11:00, later than every row's own time, so a
    // stamp taken from the present moment would show as 11:00:00 and fail.
    kx2test::FrozenClock clock(QDateTime(QDate(2026, 3, 4), QTime(11, 0, 0)));
    QTemporaryDir dir;
    testpeer::OrderServerSimulator server;
    ASSERT_TRUE(server.loadFixtureText(
        "user U1 A1\n"
        "order 6|O1|0|00005|10|A1|11|0|5|3|4|1000|3|50|13|U1|20|SEHK|34|1000|33|09:15:00|23|USD|\n"
        "suborder 7|E1|6|O1|0|00005|10|A1|11|0|5|3|4|1000|3|50|13|U1|20|SEHK|34|1000|33|09:15:01|\n"
        "trade 8|T1|7|E1|6|O1|0|00005|10|A1|11|0|5|3|4|1000|3|50|13|U1|20|SEHK|33|09:15:02|\n"));
    {
        // The block ends this object's life before the same file is opened below through a second
        // connection.
        testpeer::TestDatabase database(dir.filePath("orders.db"));
        server.writeDatabase(database);
    }
    // A connection name of its own keeps this one apart from Qt's default connection and lets it
    // be removed by name at the end.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("dated"));
    db.setDatabaseName(dir.filePath("orders.db"));
    ASSERT_TRUE(db.open());
    const struct {
        const char* sql;
        // The text expected in the query's single column: a date and time, except in the currency
        // row.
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
        // A missing row stops the test here, rather than being compared as an empty value.
        ASSERT_TRUE(query.next()) << row.sql;
        EXPECT_EQ(query.value(0).toString(), QString::fromLatin1(row.stamp)) << row.sql;
    }
    db.close();
    // Qt wants no handle left on a connection when it is removed; the queries have already gone
    // with their loop.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("dated"));
}

// The broker's order audit report lists what was done today to the orders of the user the
// desk names and of his members, from the audit trail the order server keeps in the database:
// the morning's orders and the changes and cancels made since, and nobody else's.
TEST(OrderServerDatabase, TheAuditReportListsTheDaysChangesOfTheUsersNamed) {
    // The commands sent below are stamped 10:00:00, after all four morning orders (09:31 to
    // 09:34), which makes the expected order of the report definite.
    kx2test::FrozenClock clock(QDateTime(QDate(2026, 3, 4), QTime(10, 0, 0)));
    QTemporaryDir dir;
    testpeer::OrderServerSimulator server;
    ASSERT_TRUE(server.loadFixtureText(
        "user U1 A1\nuser U2 B2\nuser P01 C3\n"
        "order 6|O1|0|00005|10|A1|11|0|5|1|4|1000|3|50|13|U1|20|SEHK|33|09:31:00|\n"
        "order 6|O2|0|00700|10|A1|11|1|5|1|4|200|3|320|13|U1|20|SEHK|33|09:32:00|\n"
        "order 6|O3|0|00939|10|B2|11|0|5|1|4|500|3|5|13|U2|20|SEHK|33|09:33:00|\n"
        "order 6|O4|0|00005|10|C3|11|0|5|1|4|300|3|49|13|P01|20|SEHK|33|09:34:00|\n"));
    testpeer::TestDatabase database(dir.filePath("orders.db"));
    server.writeDatabase(database);
    server.attachDatabase(&database);
    server.setMatchInterval(0);
    ASSERT_TRUE(server.listen());
    QTcpSocket ord;
    ord.connectToHost(QHostAddress::LocalHost, server.ord().port());
    ASSERT_TRUE(ord.waitForConnected(5000));
    for (const QByteArray& line :
         {QByteArray("change|6|O1|3|50.5|4|1000|13|U1|"), QByteArray("cancel|6|O2|13|U1|"),
          QByteArray("cancel|6|O3|13|U2|")}) {
        // Each line waits until the server has recorded it before the next goes out, so the change
        // and the cancels arrive one by one in this order.
        const qsizetype before = server.commands().size();
        ord.write(line + "\n");
        ord.flush();
        ASSERT_TRUE(kx2test::waitUntil([&] { return server.commands().size() > before; }))
            << line.data();
    }
    testpeer::Request request;
    request.method = "POST";
    // U2 is left out on purpose: his O3 is both added and cancelled, so neither kind of entry may
    // reach the page.
    request.body = "LangID=1&UserMembers=U1,P01";
    const QString page = QString::fromUtf8(testpeer::portalContentPage(
        QStringLiteral(KX2_REPO_DIR "/demo/pages/portal"), QStringLiteral("ORDAuditRptURL"),
        request, testpeer::orderAuditRows(server)));
    const auto rowOf = [](const char* time, const char* order, const char* account,
                          const char* symbol, const char* action) {
        // Only the row's first five cells are matched; the closing tag is left off so that more
        // cells may follow.
        return QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td><td>%4</td><td>%5</td>")
            .arg(QLatin1String(time), QLatin1String(order), QLatin1String(account),
                 QLatin1String(symbol), QLatin1String(action));
    };
    for (const QString& row : {rowOf("09:31:00", "O1", "A1", "00005", "Add"),
                               rowOf("09:32:00", "O2", "A1", "00700", "Add"),
                               rowOf("09:34:00", "O4", "C3", "00005", "Add"),
                               rowOf("10:00:00", "O1", "A1", "00005", "Change"),
                               rowOf("10:00:00", "O2", "A1", "00700", "Cancel")})
        EXPECT_TRUE(page.contains(row)) << row.toStdString() << "\n" << page.toStdString();
    EXPECT_FALSE(page.contains(QLatin1String("<td>O3</td>"))) << "another user's order";
    // Four orders and three commands make seven entries; less the two of O3, five remain.
    EXPECT_EQ(page.count(QLatin1String("<tr><td>")), 5) << page.toStdString();
    // indexOf gives -1 for a missing O4, which would pass here, but the row checks above catch
    // that case.
    EXPECT_TRUE(page.indexOf(QLatin1String("<td>O4</td>")) <
                page.indexOf(QLatin1String("<td>Change</td>")))
        << "oldest first";
}
