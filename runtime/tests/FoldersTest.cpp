/*
 * Checks the path helpers on slash and backslash paths alike, then the folder functions, whose
 * results must end with a slash. Two of those folders can be redirected through environment
 * variables, which the test changes for the whole process and puts back afterwards.
 */
#include "rtFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

TEST(FoldersTest, PathHelpersAcceptBothDelimiters) {
    // The extension starts at the last dot of the file name: "a.tar.gz" gives ".gz", while the dot
    // in "dir.d/Makefile" belongs to the folder and gives none. Without an extension,
    // ChangeFileExt appends the new one.
    const struct {
        QString path, filePath, fileName, ext, changed;  // changed: ChangeFileExt(path, ".bak")
    } cases[] = {
        {"/opt/kx2/zub.ini", "/opt/kx2/", "zub.ini", ".ini", "/opt/kx2/zub.bak"},
        {"C:\\Valdrin\\zub.ini", "C:\\Valdrin\\", "zub.ini", ".ini", "C:\\Valdrin\\zub.bak"},
        {"dir.d/Makefile", "dir.d/", "Makefile", "", "dir.d/Makefile.bak"},
        {"a.tar.gz", "", "a.tar.gz", ".gz", "a.tar.bak"},
        {"layout\\", "layout\\", "", "", "layout\\.bak"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(rt::ExtractFilePath(c.path), c.filePath);
        EXPECT_EQ(rt::ExtractFileName(c.path), c.fileName);
        EXPECT_EQ(rt::ExtractFileExt(c.path), c.ext);
        EXPECT_EQ(rt::ChangeFileExt(c.path, ".bak"), c.changed);
    }
    EXPECT_EQ(rt::IncludeTrailingPathDelimiter("/opt/kx2"), "/opt/kx2/");
    EXPECT_EQ(rt::IncludeTrailingPathDelimiter("/opt/kx2/"), "/opt/kx2/");
    // A closing backslash counts as a delimiter, so no slash is added after it.
    EXPECT_EQ(rt::IncludeTrailingPathDelimiter("C:\\Valdrin\\"), "C:\\Valdrin\\");
}

TEST(FoldersTest, FoldersEndWithADelimiter) {
    EXPECT_EQ(rt::programFolder(), QDir::cleanPath(QCoreApplication::applicationDirPath()) + u'/');
    EXPECT_EQ(rt::currentFolder(), QDir::currentPath() + u'/');
    EXPECT_TRUE(rt::appDataFolder().endsWith(u'/'));
    EXPECT_TRUE(rt::documentsFolder().endsWith(u'/'));

    // The value and the presence are saved separately, because qgetenv returns an empty array for
    // an unset variable as well as for an empty one.
    const QByteArray saved = qgetenv("KX2_SYSTEM_DIR");
    const bool had = qEnvironmentVariableIsSet("KX2_SYSTEM_DIR");
    qunsetenv("KX2_SYSTEM_DIR");
    EXPECT_EQ(rt::windowsFolder(), "/etc/kx2/");
    qputenv("KX2_SYSTEM_DIR", "/srv/kx2sys");
    EXPECT_EQ(rt::windowsFolder(), "/srv/kx2sys/");
    had ? qputenv("KX2_SYSTEM_DIR", saved) : qunsetenv("KX2_SYSTEM_DIR");

    const QByteArray savedDocs = qgetenv("KX2_DOCUMENTS_DIR");
    const bool hadDocs = qEnvironmentVariableIsSet("KX2_DOCUMENTS_DIR");
    qunsetenv("KX2_DOCUMENTS_DIR");
    EXPECT_EQ(rt::documentsFolder(),
              QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)) +
                  u'/');
    // Given without a closing slash, so the result also shows that one is added.
    qputenv("KX2_DOCUMENTS_DIR", "/tmp/kx2docs");
    EXPECT_EQ(rt::documentsFolder(), "/tmp/kx2docs/");
    hadDocs ? qputenv("KX2_DOCUMENTS_DIR", savedDocs) : qunsetenv("KX2_DOCUMENTS_DIR");
}

}  // namespace
