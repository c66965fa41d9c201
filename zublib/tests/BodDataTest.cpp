/*
 * Exercises the loading of default records for symbols, from raw text to the values that items
 * show. Setup with only a callback leaves the test to hand the text to the global loader itself,
 * while setup with an address fetches it over HTTP from a local server. Either way the lines end
 * up as records looked up by symbol, items that already have data are filled, and the callback
 * hears whether anything was loaded. Loader and records are global, and a second setup is refused
 * until a reset, so the fixture resets around each test.
 */
#include "zubBodData.h"

#include "HttpServer.h"
#include "LineServer.h"
#include "LogCapture.h"
#include "OfflineManager.h"
#include "WaitUntil.h"

#include "rtCodePage.h"
#include "rtSocket.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Every test starts with no loader and no records, as a fresh process does.
struct BodData : ::testing::Test {
    void SetUp() override { resetBodData(); }
    void TearDown() override { resetBodData(); }

    // Empty until the callback has run, so a load still pending differs from one that reported
    // false; comparing an empty optional with either value fails.
    std::optional<bool> loaded;
    // The callback keeps a pointer to the fixture, so it must not run after the fixture is
    // destroyed.
    TBODLoadedEvent recordLoaded() {
        return [this](bool ok) { loaded = ok; };
    }
};

// The marker text keeps a symbol without a record apart from one whose stored line is empty.
QString defaultsOf(const QString& symbol) {
    const zubBodData* data = BodDataOf(symbol);
    return data ? data->defaultLine : QStringLiteral("<none>");
}

}  // namespace

TEST_F(BodData, ParsesLinesIntoDefaultsAndFillsLiveItems) {
    OfflineManager feed;
    // Field 1 is already set here, so of the defaults 1=A and 2=B only the second may land.
    TsubItem* live = feed.item("00005", "1|X|");
    TsubItem* waiting = feed.item("00388", "", 0);
    DispatchCounter liveCalls(live);
    DispatchCounter waitingCalls(waiting);

    setupBodDataMap(recordLoaded());
    // Mixed line ends; the first field may hold Chinese text whose second byte is "|".
    BodDataHttp->HandleSaveBodData(
        QString::fromUtf8("四季|00005|1|A|2|B|\r\n"
                          "single\n"
                          "x|00005|2|Z|3|Z|\r"
                          "x|00388|21|HKEX|\n"
                          "x|00700\n"));

    // The stored line has its first field replaced by "default" and ends in a bar even if the
    // input did not: "x|00700" becomes "default|00700|". A line without a second field, such as
    // "single", yields no record.
    EXPECT_EQ(defaultsOf("00005"), "default|00005|1|A|2|B|");  // the first line wins
    EXPECT_EQ(defaultsOf("00388"), "default|00388|21|HKEX|");
    EXPECT_EQ(defaultsOf("00700"), "default|00700|");
    EXPECT_EQ(defaultsOf("single"), "<none>");
    EXPECT_EQ(loaded, true);

    // Defaults only fill what the feed left empty, and the live item is redrawn once.
    EXPECT_EQ(live->getValue(1), "X");
    EXPECT_EQ(live->getValue(2), "B");
    // Field 3 would be Z if the second line for 00005 were merged into the first or replaced it.
    EXPECT_EQ(live->getValue(3), "");
    EXPECT_EQ(liveCalls.calls, 1);

    // An item without data yet is left alone; its first image brings the defaults.
    EXPECT_EQ(waiting->getValue(21), "");
    EXPECT_EQ(waitingCalls.calls, 0);
    waiting->processCommand("image|00388|1|2.5|");
    waiting->processBodData();
    EXPECT_EQ(waiting->getValue(21), "HKEX");
    EXPECT_EQ(waiting->getValue(1), "2.5");
}

// The stored defaults that follow an image are told to its listeners with the image: they
// read every id of the image, the defaults' own once, and the next update's ids alone.
TEST_F(BodData, AnImageAndItsDefaultsReachTheListenersAsOneImage) {
    OfflineManager feed;
    setupBodDataMap(recordLoaded());
    BodDataHttp->HandleSaveBodData(QStringLiteral("x|HHIF7|31|6790|23|HKD|\n"));
    // The item is requested after the records are stored, so its defaults can come only with its
    // image, not from the pass over live items.
    TsubItem* item = feed.manager.symbolOf(QStringLiteral("HHIF7"), true);
    QList<QStringList> seen;
    item->AddOnData(QByteArrayLiteral("ids"), this, [&](void*) { seen << item->updatedIdTexts(); });
    QObject* price = feed.client.GetClientSocket();
    feed.manager.processDDSMessage(price, "image|HHIF7|0|HHIF7|21|HSCEI JAN 27|31|6793|");
    feed.manager.processDDSMessage(price, "update|HHIF7|3|6795|");
    ASSERT_EQ(seen.size(), 2);
    // Ids 0, 21 and 31 come from the image and 23 from the defaults; 31 is in both but appears
    // once, in the image's place.
    EXPECT_EQ(seen[0], QStringList({"0", "21", "31", "23"}));
    EXPECT_EQ(seen[1], QStringList({"3"}));
    EXPECT_EQ(item->getValue(31), "6793");  // the feed's value stays
    EXPECT_EQ(item->getValue(23), "HKD");
    EXPECT_EQ(item->getValue(21), "HSCEI JAN 27");
}

TEST_F(BodData, EmptyFileAndSecondSetup) {
    kx2test::LogCapture log;
    setupBodDataMap(recordLoaded());
    EXPECT_TRUE(log.contains("Loading BodData file...", zubLogInfo));
    // Text that yields no record reports false, just as a failed fetch does.
    BodDataHttp->HandleSaveBodData(QString("only-one-field\r\n\r\n"));
    EXPECT_EQ(loaded, false);

    zubBodDataHttp* first = BodDataHttp;
    setupBodDataMap(QStringLiteral("http://127.0.0.1:9/bod.txt"), recordLoaded());
    setupBodDataMap(recordLoaded());
    // A refused setup leaves the existing loader in place, with or without an address; only the
    // error text differs.
    EXPECT_EQ(BodDataHttp, first);
    EXPECT_EQ(log.texts(zubLogError),
              QStringList({"Cannot reload BOD file http://127.0.0.1:9/bod.txt again",
                           "Cannot reload BOD file again"}));
}

TEST_F(BodData, FetchesTheFileOnAWorkerAndProcessesItOnTheGuiThread) {
    testpeer::HttpServer server;
    ASSERT_TRUE(server.listen());
    const QString file = QString::fromUtf8("x|00005|36|長江實業|1|A|\r\nx|00011|1|B|\r\n");
    server.setRoute("/bod/today.txt", [&](const testpeer::Request&) {
        // The body travels as code page 950 bytes, so the Chinese field compares equal below only
        // if the loader decodes it with that same code page.
        return testpeer::Response::text(rt::encodeCodePage(file, 950));
    });
    OfflineManager feed;
    // Despite its empty text this item counts as having data, unlike the one created with 0 in the
    // first test, so the load fills it at once.
    TsubItem* live = feed.item("00011", "");

    kx2test::LogCapture log;
    QThread* processedOn = nullptr;
    const QString address = server.url("/bod/today.txt").toString();
    setupBodDataMap(address, [&](bool ok) {
        processedOn = QThread::currentThread();
        loaded = ok;
    });
    EXPECT_TRUE(log.contains("Loading BodData file " + address, zubLogInfo));
    ASSERT_TRUE(kx2test::waitUntil([&] { return loaded.has_value(); }, 5000));

    EXPECT_EQ(loaded, true);
    EXPECT_EQ(processedOn, QCoreApplication::instance()->thread());
    EXPECT_EQ(defaultsOf("00005"), QString::fromUtf8("default|00005|36|長江實業|1|A|"));
    EXPECT_EQ(live->getValue(1), "B");
    EXPECT_EQ(server.requestCount(), 1);
    EXPECT_TRUE(log.contains("Begin loading BOD data ", zubLogInfo));
    EXPECT_TRUE(log.contains("Return loading BOD data ", zubLogInfo));
    EXPECT_TRUE(log.texts(zubLogError).isEmpty());
}

TEST_F(BodData, AFailedFetchStillReportsNotLoaded) {
    testpeer::HttpServer server;
    ASSERT_TRUE(server.listen());  // no route: every address answers 404
    const QString addresses[] = {server.url("/missing.txt").toString(),
                                 QStringLiteral("http://127.0.0.1:9/bod.txt")};
    for (const QString& address : addresses) {
        // Without this reset the second pass would be refused as a reload, and without clearing
        // the result its wait would end at once on the first pass's false.
        resetBodData();
        loaded.reset();
        // Created inside the loop so that each pass counts only its own single error.
        kx2test::LogCapture log;
        setupBodDataMap(address, recordLoaded());
        ASSERT_TRUE(kx2test::waitUntil([&] { return loaded.has_value(); }, 5000))
            << address.toStdString();
        EXPECT_EQ(loaded, false);
        EXPECT_EQ(log.texts(zubLogError).size(), 1);
        EXPECT_TRUE(log.contains("Cannot get BodData file ", zubLogError));
        EXPECT_EQ(BodDataMap.Count(), 0);
    }
}

TEST_F(BodData, AServerThatNeverAnswersIsGivenUpAfterTheTimeLimit) {
    testpeer::LineServer silent;  // accepts, reads the request, never answers
    ASSERT_TRUE(silent.listen());
    const int saved = BodDataFetchTimeoutMs;
    // Far below the 5000 ms wait, so the loader's own limit ends the request first.
    BodDataFetchTimeoutMs = 200;
    kx2test::LogCapture log;
    setupBodDataMap(QStringLiteral("http://127.0.0.1:%1/bod.txt").arg(silent.port()),
                    recordLoaded());
    const bool done = kx2test::waitUntil([&] { return loaded.has_value(); }, 5000);
    // Restored before the assertion, because a failing ASSERT returns from the test and would
    // leave the short limit to later tests.
    BodDataFetchTimeoutMs = saved;
    ASSERT_TRUE(done);
    EXPECT_EQ(loaded, false);
    EXPECT_TRUE(log.contains("Cannot get BodData file Request timed out", zubLogError));
    EXPECT_EQ(BodDataMap.Count(), 0);
}
