#include "PelloryLauncher.h"

#include "TempDir.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A stub program that leaves a mark named after itself in the folder when started.
void stubProgram(const kx2test::TempDir& dir, const QString& name) {
    const QString path = dir.write(name, QByteArray("#!/bin/sh\ntouch \"$(dirname \"$0\")/ran-") +
                                             name.toUtf8() + "\"\n");
    QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner | QFile::ExeUser);
}

QString firstListed(const QString& folder, const QStringList& names) {
    QDirIterator entries(folder, QDir::Files);
    while (entries.hasNext())
        if (const QString name = QFileInfo(entries.next()).fileName(); names.contains(name))
            return name;
    return {};
}

TEST(Pellory, FindsTheFirstProgramOfItsWordButNeverItselfAndTakesTheSecondOfThreeArguments) {
    kx2test::TempDir dir;
    stubProgram(dir, "Tessaline-old");
    stubProgram(dir, "tessaline-new.SH");
    stubProgram(dir, "PelloryTessaline");
    stubProgram(dir, "other");
    dir.write("Tessaline.txt", "not a program");
    const QString first = firstListed(dir.path(), {"Tessaline-old", "tessaline-new.SH"});
    struct Case {
        QStringList args;
        QString target;
    } cases[] = {
        {{}, first},
        // Two arguments are no command line of its own: the search decides.
        {{"a", "other"}, first},
        {{"a", "other", "c"}, "other"},
        {{"a", "other", "c", "d"}, "other"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Pellory::LaunchTarget(dir.path(), "PelloryTessaline", c.args), c.target)
            << c.args.join(u' ').toStdString();
    // Only programs count: the text file and the launcher are passed over.
    EXPECT_NE(first, QString());
}

TEST(Pellory, StartsTheTargetWithoutArgumentsAndNothingWhenItIsMissing) {
    kx2test::TempDir dir;
    stubProgram(dir, "other");
    QString started;
    EXPECT_TRUE(Pellory::Launch(dir.path(), "Pellory", {"a", "other", "c"}, &started));
    EXPECT_EQ(started, "other");
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(dir.filePath("ran-other")); }, 5000));
    // No program of the word and no default: nothing starts, and a missing named one neither.
    EXPECT_FALSE(Pellory::Launch(dir.path(), "Pellory", {}));
    EXPECT_FALSE(Pellory::Launch(dir.path(), "Pellory", {"a", "missing", "c"}));
}

}  // namespace
