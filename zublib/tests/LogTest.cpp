/*
 * Checks the log from opening to closing by reading back the files it wrote, and the capture that
 * tests use in place of a file. The log is one state for the whole process: messages go to
 * whatever is open at that moment, so the order of open, message and close decides what is kept.
 * The fixture closes the log and resets time stamps and clock after a test, and gives it a folder
 * of its own.
 */
#include "ProgramVersionInfo.h"
#include "zubLog.h"
#include "zubLogWants.h"
#include "LogCapture.h"
#include "TempDir.h"

#include "rtClock.h"
#include "rtException.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>

namespace {

// Splitting after the final CR LF yields one empty element, which is removed, so the count equals
// the lines written. A file that cannot be opened gives an empty list, so callers check the size
// before they index.
QStringList linesOf(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.isEmpty() || bytes.endsWith("\r\n")) << "lines end with CR LF";
    QStringList lines = QString::fromLatin1(bytes).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

struct Log : ::testing::Test {
    void TearDown() override {
        zubLogClose();
        zubLogTimeStamp(false);
        rt::Clock::reset();
    }
    // Built from the same version data as the program's own header, so the expectations need no
    // change when the version does.
    QString headerLine() const {
        TProgramVersionInfo info;
        return info.GetVersionString(TProgramVersionInfo::ProductName) + "(" +
               info.GetVersionString(TProgramVersionInfo::InternalName) + ") " +
               info.GetVersionString(TProgramVersionInfo::FileVersion);
    }
    kx2test::TempDir dir;
};

}  // namespace

TEST(ProgramVersionInfo, ComesFromTheBuild) {
    TProgramVersionInfo info;
    EXPECT_EQ(info.GetVersionString(TProgramVersionInfo::ProductName), "kx2");
    EXPECT_FALSE(info.GetVersionString(TProgramVersionInfo::FileVersion).isEmpty());
    EXPECT_EQ(info.GetVersionString(TProgramVersionInfo::OriginalFilename), "zublib_tests");
    // Numbers outside the known fields, on either side, give an empty text instead of failing.
    EXPECT_EQ(info.GetVersionString(11), "");
    EXPECT_EQ(info.GetVersionString(-1), "");
}

TEST_F(Log, WritesHeaderLevelsAndStamps) {
    const QString path = dir.filePath("sub/dir/kx2.log");  // folders are created
    zubLogMsg("before open", zubLogError);
    zubLogOpen(path, QString());
    EXPECT_EQ(zubLogFileName(), path);
    zubLogMsg("plain", zubLogInfo);
    zubLogMsg("bad", zubLogError);
    zubLogMsg("careful", zubLogWarning);
    zubLogMsg("detail", zubLogDump);  // no dump file: dropped
    // A frozen clock makes the stamp predictable; the 7 milliseconds check that the last part is
    // padded to 007.
    rt::Clock::freeze(QDateTime(QDate(2024, 3, 1), QTime(9, 30, 5, 7)));
    zubLogTimeStamp(true);
    zubLogMsg("stamped", zubLogInfo);
    zubLogMsg("stamped error", zubLogError);
    // A message with a line break gets one stamp, on its first line; the rest follows bare.
    zubLogMsg("two\r\nlines", zubLogInfo);
    zubLogClose();
    zubLogMsg("after close", zubLogError);

    const QStringList lines = linesOf(path);
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[0], headerLine());
    EXPECT_EQ(lines[1], "Valdrin Systems Ltd Copyright (C) Valdrin Systems Ltd");
    // The first two lines are the header. Neither "before open", "detail" nor "after close" may
    // appear in what follows.
    EXPECT_EQ(lines.mid(2), QStringList({"plain", "Error: bad", "Warning: careful",
                                         "[20240301 09:30:05.007] stamped",
                                         "[20240301 09:30:05.007] Error: stamped error",
                                         "[20240301 09:30:05.007] two", "lines"}));
}

TEST_F(Log, AppendsToTodaysFileAndReplacesAnOlderOne) {
    const QString path = dir.write("day.log", "kept\r\n");
    zubLogOpen(path);
    zubLogMsg("second run");
    zubLogClose();
    QStringList lines = linesOf(path);
    // One kept line, two header lines and the message make 4. After the file is aged by a day the
    // kept line and the first run are gone, which leaves 3.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], "kept");
    EXPECT_EQ(lines[1], headerLine());
    EXPECT_EQ(lines[3], "second run");

    QFile file(path);
    // ReadWrite opens the file without emptying it, so the replacement seen later is the log's
    // doing and not this step's.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addDays(-1),
                                 QFileDevice::FileModificationTime));
    file.close();
    zubLogOpen(path);
    zubLogMsg("next day");
    zubLogClose();
    lines = linesOf(path);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[2], "next day");
}

// The dump was written just now, yet its old content must go, unlike the log's, which is kept on
// the same day. It also gets no header, so the list holds exactly the two messages.
TEST_F(Log, DumpFileTakesOnlyDumpMessagesAndStartsAfresh) {
    const QString dump = dir.write("kx2.dmp", "old dump\r\n");
    zubLogOpen(dir.filePath("kx2.log"), dump);
    zubLogMsg("info");
    zubLogMsg("first detail", zubLogDump);
    zubLogMsg("second detail", zubLogDump);
    zubLogClose();
    EXPECT_EQ(linesOf(dump), QStringList({"first detail", "second detail"}));
    EXPECT_FALSE(linesOf(dir.filePath("kx2.log")).join("\n").contains("detail"));
}

TEST_F(Log, AMessageIsWantedOnlyWhereSomethingWouldSeeIt) {
    // With neither a log nor a capture, not even an error is wanted, so a caller can skip building
    // the text.
    EXPECT_FALSE(zubLogWants(zubLogError));
    {
        // The capture lives in its own block: left alive, it would make the later check for dump
        // messages true.
        kx2test::LogCapture capture;
        EXPECT_TRUE(zubLogWants(zubLogDump));
    }
    zubLogOpen(dir.filePath("kx2.log"));
    EXPECT_TRUE(zubLogWants(zubLogInfo));
    EXPECT_FALSE(zubLogWants(zubLogDump));  // no dump file
    zubLogClose();
    zubLogOpen(dir.filePath("kx2.log"), dir.filePath("kx2.dmp"));
    EXPECT_TRUE(zubLogWants(zubLogDump));
}

TEST_F(Log, UnwritableLogSwitchesOff) {
    // A plain file with the folder's name makes it impossible to create the folder. The log then
    // reports an empty file name and drops messages.
    dir.write("blocker", "a file where a folder should be");
    zubLogOpen(dir.filePath("blocker/kx2.log"));
    EXPECT_EQ(zubLogFileName(), "");
    zubLogMsg("dropped", zubLogError);  // must not raise
}

TEST_F(Log, TraceWritesMessageContextLocationAndStack) {
    const QString path = dir.filePath("trace.log");
    zubLogOpen(path);
    try {
        // A really thrown exception is used, since the trace also reports a location and a stack.
        throw rt::Exception("Something broke");
    } catch (const rt::Exception& e) {
        zubLogTrace(e, "while testing");
        // The line carries a secret as the value of attribute 21; it must reach the log masked,
        // and the whole output is searched to be sure that no other line repeats it.
        dumpTrace(e, "update|k|21|s3cret|");
    }
    zubLogClose();
    const QStringList lines = linesOf(path).mid(2);
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines[0], "Error: Exception Something broke");
    EXPECT_EQ(lines[1], "while testing");
    EXPECT_TRUE(lines[2].startsWith("In [")) << lines[2].toStdString();
    const QString all = lines.join("\n");
    EXPECT_TRUE(all.contains("update|k|21|***|"));
    EXPECT_FALSE(all.contains("s3cret"));
}

// Both captures see "hello", so an inner one does not take messages away from the outer, and the
// outer goes on after the inner has ended. The level is part of a match.
TEST(LogCapture, SeesMessagesWithoutAnOpenLogAndNests) {
    kx2test::LogCapture outer;
    {
        kx2test::LogCapture inner;
        zubLogMsg("hello", zubLogWarning);
        EXPECT_TRUE(inner.contains("hello", zubLogWarning));
        EXPECT_FALSE(inner.contains("hello", zubLogError));
    }
    zubLogMsg("after");
    EXPECT_EQ(outer.texts(), QStringList({"hello", "after"}));
}
