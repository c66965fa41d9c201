#include "HalvikExports.h"
#include "LockFreeQueue.h"
#include "LogFile.h"
#include "TempDir.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <QFile>

#include <thread>
#include <vector>

TEST(HalvikQueue, OneWriterOneReaderHandOverEveryItemInOrder) {
    TSingleQueue queue;
    bool needFree = true;
    EXPECT_EQ(queue.Read(needFree), nullptr);
    EXPECT_FALSE(needFree);

    constexpr int count = 200000;
    std::vector<int> values(count);
    std::thread writer([&] {
        for (int i = 0; i < count; ++i) {
            values[size_t(i)] = i;
            queue.Write(&values[size_t(i)]);
        }
    });
    int expected = 0;
    bool inOrder = true;
    while (expected < count) {
        WriteQueue* node = queue.Read(needFree);
        if (!node)
            continue;
        inOrder = inOrder && *static_cast<int*>(node->pData) == expected;
        ++expected;
        if (needFree)
            queue.FreeElement(node);
    }
    writer.join();
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(queue.PendingCount(), 0);

    // The event-loop form hands one item at a time to its handler.
    int a = 1, b = 2;
    queue.Write(&a);
    queue.Write(&b);
    EXPECT_EQ(queue.PendingCount(), 2);
    static std::vector<int> seen;
    seen.clear();
    const auto handler = [](void*, void* item) { seen.push_back(*static_cast<int*>(item)); };
    queue.ReadEventLoop(nullptr, handler);
    queue.ReadEventLoop(nullptr, handler);
    queue.ReadEventLoop(nullptr, handler);
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
}

TEST(HalvikExport, RequestsBeforeInitDLLAreIgnored) {
    static int calls = 0;
    const THalvikCallback callback = [](void*, const char16_t*) { ++calls; };
    InitLogin(u"{\"Account\":\"C1\"}", callback, nullptr);
    BindDevice(u"{\"Account\":\"C1\",\"OTP\":\"1\"}", callback, nullptr);
    kx2test::processEventsFor(50);
    EXPECT_EQ(calls, 0);
}

TEST(HalvikLogName, FolderRuleAndProcessPrefix) {
    struct Case {
        const char* name;
        int instances;
        const char* resolved;
    } const cases[] = {
        {"halvik.log", 1, "/docs/Valdrin Systems Ltd/ValdrinTradingPlatform/logfile/halvik.log"},
        {"halvik.log", 2, "/docs/Valdrin Systems Ltd/ValdrinTradingPlatform/logfile/1a2bhalvik.log"},
        {"C:\\logs\\halvik.log", 1, "C:/logs/halvik.log"},
        {"/var/log/kx2/halvik.log", 3, "/var/log/kx2/1a2bhalvik.log"},
        {"/var/log/1a2bhalvik.log", 2, "/var/log/1a2bhalvik.log"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResolveLogFileName(c.name, c.instances, 0x1A2B, "/docs"), c.resolved) << c.name;

    const QList<rt::ProcessInfo> processes = {
        {10, "/opt/kx2/bin/kx2"}, {11, "/home/u/KX2"}, {12, "/usr/bin/bash"}};
    EXPECT_EQ(CountProcessesNamed("kx2", processes), 2);
    EXPECT_EQ(CountProcessesNamed("bash", processes), 1);
}

TEST(HalvikLogFile, CycleKeepsOrderDropsDebugAndFlushesAtClose) {
    kx2test::TempDir folder;
    const QString name = folder.filePath("logs/h.log");
    {
        TLogFile log(name, QString(), nullptr, 60000);  // no cycle runs during the test
        log.WriteLog("first", LogMsg);
        log.WriteLog("debug only", DebugMsg);
        log.WriteLog("second", WarningMsg);
        log.WriteLog("third", LogMsg);
        EXPECT_FALSE(QFile(name).size() > 0);  // batched, not yet written
    }
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromLocal8Bit(file.readAll()).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].endsWith("] first"));
    EXPECT_TRUE(lines[1].endsWith("] second"));
    EXPECT_TRUE(lines[2].endsWith("] third"));

    // Lines written before a late file is named wait for it.
    const QString late = folder.filePath("late.log");
    {
        TLogFile log(QString(), QString(), nullptr, 60000);
        log.WriteLog("held back", LogMsg);
        log.ReCreate(late, QString());
        log.WriteLog("after", LogMsg);
    }
    QFile lateFile(late);
    ASSERT_TRUE(lateFile.open(QIODevice::ReadOnly));
    const QString text = QString::fromLocal8Bit(lateFile.readAll());
    EXPECT_LT(text.indexOf("held back"), text.indexOf("after"));
    EXPECT_GE(text.indexOf("held back"), 0);
}
