/*
 * Checks how a program is found and started: arguments arrive as given, the running program's
 * folder is searched before PATH, and a failed start returns false with a reason. A successful
 * start does not mean the program has finished, so its effect is polled for.
 */
#include "rtProcess.h"

#include "EnvVar.h"
#include "TempDir.h"
#include "WaitUntil.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

TEST(Process, ArgumentsReachTheProgramAsTheyAreWithoutAShell) {
    kx2test::TempDir dir;
    const QString odd = dir.filePath("a b; touch injected $(touch sub) `x`");
    // Starts non-empty so that the check after the call proves a success clears it.
    QString error = "stale";
    ASSERT_TRUE(rt::startProgram("touch", {odd}, &error)) << error.toStdString();
    EXPECT_TRUE(error.isEmpty());
    EXPECT_TRUE(kx2test::waitUntil([&] { return QFileInfo::exists(odd); }));
    // A shell would have split the name at its first blank and left a file called "a" here.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QFileInfo(odd).fileName()});
}

TEST(Process, LooksBesideTheProgramFirstThenOnPath) {
    const QString self = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    {
        // Not on PATH, found beside us all the same; with its Windows name too.
        kx2test::EnvVar path("PATH", "/nonexistent");
        EXPECT_EQ(rt::findProgram(self), QCoreApplication::applicationFilePath());
        EXPECT_EQ(rt::findProgram(self + ".exe"), QCoreApplication::applicationFilePath());
        EXPECT_TRUE(rt::findProgram("touch").isEmpty());
    }
    EXPECT_EQ(rt::findProgram("touch"), QStandardPaths::findExecutable("touch"));
}

TEST(Process, MissingProgramFailsWithTheReason) {
    const QString names[] = {"kx2-no-such-program", "/nonexistent/prog", ""};
    for (const QString& name : names) {
        QString error;
        EXPECT_FALSE(rt::startProgram(name, {}, &error));
        EXPECT_NE(error.indexOf("program not found"), -1) << error.toStdString();
    }
}

}  // namespace
