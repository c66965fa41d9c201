/*
 * Builds past orders with their exchange orders and trades in memory, then writes them into
 * database tables. For each order, make() appends the order first and then derives its exchange
 * order and trades from the record just added, so the calls must keep that order. The records map
 * attribute ids to text, and writeTo() turns those ids into columns and numbers. Nothing is
 * random: the same arguments give the same records.
 */
#include "HistoryDays.h"

#include "TestDatabase.h"

#include <QVariantMap>

namespace testpeer {

namespace {

// The time is appended as given, so a fraction such as "23:59:59.500" survives into the stamp.
QString at(const QDate& day, const char* time) {
    return day.toString(QStringLiteral("yyyy-MM-dd")) + u' ' + QString::fromLatin1(time);
}

}  // namespace

// Days are calendar days, weekends included, and run from the oldest to yesterday. With days = 0
// the daily loops add nothing, but the foreign order and the two repo trades are still there.
HistoryDays HistoryDays::make(const QDate& today, int days, const QString& clientAccount) {
    HistoryDays h;
    // Runs through the whole call and does not start again each day. For today = 2024-03-31 and 30
    // days the first order is H240301001 and yesterday's two are H240330059 and H240330060.
    int orderSeq = 0;
    // Appends the order and returns its number. Callers read the record back through
    // h.orders.last(), which holds it until the next addOrder().
    const auto addOrder = [&](const QDate& day, const QString& user, const QString& account,
                              const QString& symbol, int side, int qty, double price, int filled,
                              const char* created, int instruction2 = 0,
                              const QString& currency = "HKD") {
        const QString orderNo = QStringLiteral("H%1%2")
                                    .arg(day.toString(QStringLiteral("yyMMdd")))
                                    .arg(++orderSeq, 3, 10, QChar(u'0'));
        // An order of a past day with no fill counts as cancelled, not as pending; 50 of 100 gives
        // "Part".
        const QString status = filled == 0    ? QStringLiteral("Canc")
                               : filled < qty ? QStringLiteral("Part")
                                              : QStringLiteral("Comp");
        Record o{{6, orderNo},
                 {13, user},
                 {10, account},
                 {0, symbol},
                 {11, QString::number(side)},
                 {4, QString::number(qty)},
                 {3, QString::number(price)},
                 {5, status},
                 {34, QString::number(filled)},
                 {20, QStringLiteral("HKEX")},
                 {33, at(day, created)},
                 {1119, at(day, created)},
                 {23, currency},
                 {418, QString()}};
        // Attribute 490 is left out when zero; writeTo() then reads an empty string, which toInt()
        // turns into 0.
        if (instruction2)
            o.insert(490, QString::number(instruction2));
        h.orders << o;
        return orderNo;
    };
    // User, account, symbol, side, quantity, price and status are copied from the order, so the
    // exchange order of a half-filled order is "Part" too.
    const auto addExch = [&](const QDate& day, const QString& orderNo, const QString& exchNo,
                             const Record& o, const char* created) {
        h.exchOrders << Record{{7, exchNo},       {6, orderNo},          {13, o.value(13)},
                               {10, o.value(10)}, {0, o.value(0)},       {11, o.value(11)},
                               {4, o.value(4)},   {3, o.value(3)},       {5, o.value(5)},
                               {20, o.value(20)}, {33, at(day, created)}};
    };
    // The quantity is the trade's own, while the price is the order's limit. A trade is "Comp" in
    // itself, even when its order is "Part".
    const auto addTrade = [&](const QDate& day, const QString& tradeNo, const QString& exchNo,
                              const Record& o, int qty, const char* created) {
        h.trades << Record{{8, tradeNo},
                           {7, exchNo},
                           {13, o.value(13)},
                           {10, o.value(10)},
                           {0, o.value(0)},
                           {11, o.value(11)},
                           {4, QString::number(qty)},
                           {3, o.value(3)},
                           {5, QStringLiteral("Comp")},
                           {43, QStringLiteral("0")},
                           {20, o.value(20)},
                           {33, at(day, created)}};
    };
    // Prices move with the day so that the days can be told apart: the 00005 order costs 63.00 at
    // back = 30 and 61.55 yesterday.
    for (int back = days; back >= 1; --back) {
        const QDate day = today.addDays(-back);
        // The first order of every day: 2,000 of 00005 on A1, filled in two trades.
        const QString first =
            addOrder(day, "DEMO", "A1", "00005", 0, 2000, 61.5 + back * 0.05, 2000, "09:31:05");
        addExch(day, first, "E1001", h.orders.last(), "09:31:06");
        // The two trades, 1500 and 500, must add up to the 2000 filled in the order.
        addTrade(day, "T5001", "E1001", h.orders.last(), 1500, "09:31:07");
        // The day before yesterday's second fill came in the last half second of the day.
        addTrade(day, "T5002", "E1001", h.orders.last(), 500,
                 back == 2 ? "23:59:59.500" : "10:02:11");
        // The second: 100 of 00700 on A2, sold, half filled.
        const QString second =
            addOrder(day, "DEMO", "A2", "00700", 1, 100, 300 + back, 50, "11:15:40");
        addExch(day, second, "E1002", h.orders.last(), "11:15:41");
        addTrade(day, "T5003", "E1002", h.orders.last(), 50, "11:20:00");
    }
    // A user who is not demo's member: never shown to demo whatever it asks.
    const QDate other = today.addDays(-3);
    // E1003 and T5004 continue that day's numbers, E1001 to E1002 and T5001 to T5003, so nothing
    // repeats within the day.
    const QString foreign = addOrder(other, "U9", "B9", "00005", 0, 400, 62, 400, "10:00:00");
    addExch(other, foreign, "E1003", h.orders.last(), "10:00:01");
    addTrade(other, "T5004", "E1003", h.orders.last(), 400, "10:00:02");
    // Repo trades: rate in percent as the price; one traded 29 days ago (a 30-day term ends
    // tomorrow), one 5 days ago in US dollars.
    const QDate repo1 = today.addDays(-29), repo2 = today.addDays(-5);
    // The flag 0x800000 is stored as decimal text, "8388608", which toInt() can read back in
    // writeTo().
    const QString r1 =
        addOrder(repo1, "DEMO", "A1", "RP001", 0, 1000, 2.5, 1000, "14:00:00", 0x800000);
    addExch(repo1, r1, "E1101", h.orders.last(), "14:00:01");
    addTrade(repo1, "T5101", "E1101", h.orders.last(), 1000, "14:00:02");
    const QString r2 =
        addOrder(repo2, "DEMO", "A2", "RP002", 1, 500, 3.25, 500, "15:30:00", 0x800000, "USD");
    addExch(repo2, r2, "E1102", h.orders.last(), "15:30:01");
    addTrade(repo2, "T5102", "E1102", h.orders.last(), 500, "15:30:02");
    // These orders come last so that the numbers of the orders above are the same with or without
    // a client account. The side alternates by day: 1 for an odd back, 0 for an even one.
    if (!clientAccount.isEmpty()) {
        for (int back = days; back >= 1; --back) {
            const QDate day = today.addDays(-back);
            const QString own = addOrder(day, clientAccount, clientAccount, "00939", back % 2,
                                         4000, 5.10 + back * 0.01, 4000, "10:30:15");
            addExch(day, own, "E1201", h.orders.last(), "10:30:16");
            addTrade(day, "T5201", "E1201", h.orders.last(), 4000, "10:30:18");
        }
    }
    return h;
}

// Exch_File, Trans_File and ZUBTrade_File must exist beforehand. Rows already in the first two are
// lost, as both tables are replaced by empty ones.
void HistoryDays::writeTo(TestDatabase& db) const {
    // The day's tables key exchange orders and trades by number alone; a history holds the
    // same numbers on many days, so its copies of the two tables go without that key.
    for (const char* table : {"Exch_File", "Trans_File"}) {
        const QString name = QString::fromLatin1(table);
        // The old table has to give up its name before the new one can take it. "WHERE 0" selects
        // no row, so just the columns are copied, and CREATE TABLE AS does not carry a primary key
        // over.
        db.exec(QStringLiteral("ALTER TABLE %1 RENAME TO %1_day").arg(name));
        db.exec(QStringLiteral("CREATE TABLE %1 AS SELECT * FROM %1_day WHERE 0").arg(name));
        db.exec(QStringLiteral("DROP TABLE %1_day").arg(name));
    }
    // This table is not rebuilt; its order numbers do not repeat within one set, thanks to the
    // running counter in make().
    for (const Record& o : orders) {
        QVariantMap row{{"Order_No", o.value(6)},
                        {"User_No", o.value(13)},
                        {"Account", o.value(10)},
                        {"Symbol", o.value(0)},
                        {"Order_Type", o.value(11)},
                        {"Quantity", o.value(4).toInt()},
                        {"Limit_Price", o.value(3).toDouble()},
                        {"Status", o.value(5)},
                        {"Fill", o.value(34).toInt()},
                        {"Exchange", o.value(20)},
                        {"DateTime_Created", o.value(33)},
                        {"DateTime_Modified", o.value(1119)},
                        {"currency", o.value(23)},
                        {"instruction2", o.value(490).toInt()},
                        {"runner", QString()}};
        db.addRow(QStringLiteral("ZUBTrade_File"), row);
    }
    // Numbers are converted from the record's text here, so that the columns receive integers and
    // doubles.
    for (const Record& e : exchOrders)
        db.addRow(QStringLiteral("Exch_File"), {{"Exch_No", e.value(7)},
                                                {"Order_No", e.value(6)},
                                                {"user_no", e.value(13)},
                                                {"Account", e.value(10)},
                                                {"Symbol", e.value(0)},
                                                {"Quantity", e.value(4).toInt()},
                                                {"Price", e.value(3).toDouble()},
                                                {"Status", e.value(5)},
                                                {"Exchange", e.value(20)},
                                                {"DateTime_Created", e.value(33)}});
    for (const Record& t : trades)
        db.addRow(QStringLiteral("Trans_File"), {{"Tran_No", t.value(8)},
                                                 {"Exch_No", t.value(7)},
                                                 {"user_no", t.value(13)},
                                                 {"Account", t.value(10)},
                                                 {"Symbol", t.value(0)},
                                                 {"Order_Type", t.value(11)},
                                                 {"Quantity", t.value(4).toInt()},
                                                 {"Trans_Price", t.value(3).toDouble()},
                                                 {"Status", t.value(5)},
                                                 {"Trade_Type", t.value(43).toInt()},
                                                 {"exchange", t.value(20)},
                                                 {"DateTime_Created", t.value(33)}});
    // The customer table may be there already, and is then kept with its rows.
    db.exec(
        QStringLiteral("CREATE TABLE IF NOT EXISTS Customer_Info (Account VARCHAR(20), "
                       "Customer_Type VARCHAR(1))"));
    // A1 and A2 are the accounts of the demo orders; M1 gets a type although the demo orders do
    // not use it.
    db.addRow(QStringLiteral("Customer_Info"), {{"Account", "A1"}, {"Customer_Type", "A"}});
    db.addRow(QStringLiteral("Customer_Info"), {{"Account", "A2"}, {"Customer_Type", "S"}});
    db.addRow(QStringLiteral("Customer_Info"), {{"Account", "M1"}, {"Customer_Type", "G"}});
}

}  // namespace testpeer
