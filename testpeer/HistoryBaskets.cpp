/*
 * Writes a fixed set of order rows into ZUBTrade_File, dated one and two days before the given
 * day. Each row passes through one lambda, which fills the common columns and then lays the row's
 * own columns over them. Order numbers and basket ids end in the date of their day, so rows that
 * refer to each other must build the reference from the same day.
 */
#include "HistoryBaskets.h"

#include "TestDatabase.h"

#include <QVariantMap>

namespace testpeer {

void writeHistoryBaskets(TestDatabase& db, const QDate& today) {
    // Status follows from the fill: 0 gives "Pend", 2000 of 4000 "Part", 6000 of 6000 "Comp".
    const auto add = [&](const QDate& day, const char* orderNo, const char* account, int side, const char* symbol,
                         int qty, double price, int filled, double average, const char* time, const QVariantMap& more) {
        const QString stamp = day.toString(QStringLiteral("yyyy-MM-dd")) + u' ' + QLatin1String(time);
        QVariantMap row{{"Order_No", QLatin1String(orderNo) + day.toString(QStringLiteral("yyMMdd"))},
                        {"User_No", "DEMO"},
                        {"Account", account},
                        {"Symbol", symbol},
                        {"Order_Type", QString::number(side)},
                        {"Quantity", qty},
                        {"Limit_Price", price},
                        {"Status", filled == 0 ? "Pend" : filled < qty ? "Part" : "Comp"},
                        {"Fill", filled},
                        {"Ave_Price", average},
                        {"Exchange", "HKEX"},
                        {"currency", "HKD"},
                        {"operatorflag", "d"},
                        {"DateTime_Created", stamp},
                        {"DateTime_Modified", stamp}};
        // Runs last because insert() replaces: the cash deposit's operatorflag "s" takes the place
        // of the default "d".
        for (auto it = more.begin(); it != more.end(); ++it)
            row.insert(it.key(), it.value());
        db.addRow(QStringLiteral("ZUBTrade_File"), row);
    };
    const QDate yesterday = today.addDays(-1), before = today.addDays(-2);
    const QString basket = QStringLiteral("BK") + yesterday.toString(QStringLiteral("yyMMdd"));
    const QVariantMap refs{{"CompSystemRef", "FM=FUNDMGR1,IP=10.1.2.30,MAC=00-1A-2B-3C-4D-5E"}};
    // A copy, so that refs stays free of basket columns for the instruction order and the second
    // template.
    QVariantMap templ = refs;
    templ.insert("BasketID", basket);
    templ.insert("WaveID", "TEMPLATE");
    add(yesterday, "BT", "A1", 0, "00005", 10000, 61.0, 0, 0, "09:20:00", templ);
    QVariantMap wave{{"BasketID", basket}, {"WaveID", "W1"}, {"lastuser", "DEMO"}, {"Open_Close", 1}};
    add(yesterday, "BW1", "A1", 0, "00005", 6000, 61.0, 6000, 60.95, "09:31:00", wave);
    // Replaces "W1" in the same map; basket id, user and Open_Close carry over to the second wave.
    wave.insert("WaveID", "W2");
    add(yesterday, "BW2", "A1", 0, "00005", 4000, 61.2, 2000, 61.10, "10:05:00", wave);
    // An instruction order and the order split from it, which names it as its basket.
    QVariantMap instruction = refs;
    instruction.insert("instruction1", 0x10000000);
    add(yesterday, "IN", "A2", 1, "00700", 2000, 305.0, 0, 0, "10:30:00", instruction);
    // The BasketID must equal the order number add() built for the "IN" row above, prefix plus
    // yyMMdd of the same day.
    add(yesterday, "IO", "A2", 1, "00700", 2000, 305.0, 1500, 305.2, "10:31:00",
        {{"instruction1", 0x20000000}, {"BasketID", QStringLiteral("IN") + yesterday.toString(QStringLiteral("yyMMdd"))}});
    // A cash deposit instruction of HKD 50,000.
    add(yesterday, "CI", "A1", 1, "HKD", 1, 50000, 0, 0, "11:00:00", {{"operatorflag", "s"}, {"instruction2", 1}});
    const QString open = QStringLiteral("BK") + before.toString(QStringLiteral("yyMMdd"));
    QVariantMap openTemplate = refs;
    openTemplate.insert("BasketID", open);
    openTemplate.insert("WaveID", "TEMPLATE");
    add(before, "BT", "A2", 0, "00939", 20000, 5.2, 0, 0, "14:00:00", openTemplate);
    add(before, "BW1", "A2", 0, "00939", 20000, 5.2, 0, 0, "14:01:00", {{"BasketID", open}, {"WaveID", "W1"}});
}

}  // namespace testpeer
