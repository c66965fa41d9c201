#include "MdsSimulator.h"
#include "OrderServerSimulator.h"
#include "PushFile.h"

#include "TempDir.h"

#include <QFile>

#include <gtest/gtest.h>

using testpeer::PushFile;
using testpeer::PushLine;

namespace {

const QDateTime kNow(QDate(2026, 12, 17), QTime(9, 30, 5));

TEST(PushLine, ReadsServerItemAndPairsWithTheTimeFilledIn) {
    const struct {
        const char* text;
        bool ok;
        const char* server;
        const char* item;
        const char* pairs;
    } cases[] = {
        {"ORDDDS refreshBOD 33|{now}|20|SEHK|", true, "ORDDDS", "refreshBOD",
         "33|2026/12/17 09:30:05|20|SEHK|"},
        {"  orddds   refresh  33|{time}|25|6|10|A1|  ", true, "ORDDDS", "refresh",
         "33|09:30:05|25|6|10|A1|"},
        // Pairs may hold blanks (names); only the first two words are taken apart.
        {"PRCDDS 00005 21|HARBOUR BANK|3|62|", true, "PRCDDS", "00005", "21|HARBOUR BANK|3|62|"},
        {"# ORDDDS refresh 33|x|", false, "", "", ""},
        {"", false, "", "", ""},
        {"ORDDDS refreshBOD", false, "", "", ""},
    };
    for (const auto& c : cases) {
        PushLine line;
        ASSERT_EQ(PushLine::parse(QString::fromUtf8(c.text), kNow, line), c.ok) << c.text;
        if (!c.ok)
            continue;
        EXPECT_EQ(line.server, c.server) << c.text;
        EXPECT_EQ(line.item, c.item) << c.text;
        EXPECT_EQ(line.pairs, QByteArray(c.pairs)) << c.text;
    }
}

TEST(PushFile, PushesOnlyCompleteLinesAppendedAfterTheStart) {
    kx2test::TempDir dir;
    const QString file = dir.write("push.txt", "# comment\nORDDDS old 1|x|\n");
    PushFile push(file);
    QStringList items;
    push.OnPush = [&](const PushLine& line) { items << line.item; };
    push.start(60000);

    const auto append = [&](const QByteArray& data) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write(data);
    };
    append("ORDDDS refreshBOD 33|{now}|\nORDDDS half");
    push.poll();
    EXPECT_EQ(items, QStringList{"refreshBOD"});
    append(" 5|x|\n");
    push.poll();
    EXPECT_EQ(items, (QStringList{"refreshBOD", "half"}));

    // A file emptied and written anew is read from its start.
    ASSERT_TRUE(QFile::remove(file));
    dir.write("push.txt", "PRCDDS 00005 3|1|\n");
    push.poll();
    EXPECT_EQ(items.last(), "00005");
}

// The demo folder is edited by hand; every file the testpeer program reads must still load.
TEST(DemoFolder, FilesLoadInTheSimulators) {
    const QString demo = QStringLiteral(KX2_TEST_DATA_DIR "/../../demo/");
    for (const char* name : {"instruments.txt", "depth.txt", "acctdds.txt"}) {
        testpeer::MdsSimulator mds;
        QString error;
        EXPECT_TRUE(mds.loadInstruments(demo + name, &error)) << name << ": "
                                                             << error.toStdString();
    }
    testpeer::OrderServerSimulator orders;
    for (const char* name : {"orders.txt", "orddds.txt"}) {
        QString error;
        EXPECT_TRUE(orders.loadFixture(demo + name, &error)) << name << ": "
                                                            << error.toStdString();
    }
    PushLine line;
    QFile push(demo + "push.txt");
    ASSERT_TRUE(push.open(QIODevice::ReadOnly));
    // The examples are comments: starting the demo pushes nothing.
    while (!push.atEnd())
        EXPECT_FALSE(PushLine::parse(QString::fromUtf8(push.readLine()), kNow, line));
}

// The product tree lists under each futures underlyer the contracts of its group: a stock in
// such a group would show as one of the index's futures.
TEST(DemoFolder, TheFuturesUnderlyersGroupsHoldOnlyTheirContracts) {
    testpeer::MdsSimulator mds;
    ASSERT_TRUE(mds.loadInstruments(QStringLiteral(KX2_TEST_DATA_DIR "/../../demo/instruments.txt")));
    const QStringList underlyers = mds.groupMembers(QStringLiteral("HKFE"));
    ASSERT_TRUE(underlyers.contains(QStringLiteral("HSI")));
    for (const QString& und : underlyers) {
        // A stock option class (TCH) has no futures and so no contracts here.
        for (const QString& m : mds.groupMembers(und)) {
            EXPECT_EQ(mds.currentValue(m, 22), "2") << und.toStdString() << " " << m.toStdString();
            EXPECT_EQ(mds.currentValue(m, 20), "HKFE") << m.toStdString();
        }
    }
    // The index has contracts of the demo's own months, whose names and prices the views show.
    EXPECT_TRUE(mds.groupMembers(QStringLiteral("HSI")).contains(QStringLiteral("HSIZ6")));
    EXPECT_FALSE(mds.currentValue(QStringLiteral("HSIZ6"), 21).isEmpty());
}

}  // namespace
