/*
 * Finds the folders the program works with and splits file names into path, name and extension.
 * Folder lookups pass through asFolder(), which cleans the path first and adds the closing '/'
 * last, because cleaning strips a trailing one. The path helpers work on the text alone and never
 * look at the disk.
 */
#include "rtFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace rt {

namespace {

bool isDelimiter(QChar ch) {
    return ch == u'/' || ch == u'\\';
}

// With no delimiter the answer is -1, so callers that add 1 get 0: an empty path, and the whole
// text as the name.
qsizetype lastDelimiter(const QString& path) {
    for (qsizetype i = path.size() - 1; i >= 0; --i) {
        if (isDelimiter(path.at(i))) {
            return i;
        }
    }
    return -1;
}

// Index of the extension's '.', or -1 when the name part has none.
qsizetype extensionStart(const QString& fileName) {
    // A dot in a folder name does not count: in "a.b/c" the dot is at 1 and the delimiter at 3, so
    // there is no extension.
    const qsizetype dot = fileName.lastIndexOf(u'.');
    return dot > lastDelimiter(fileName) ? dot : -1;
}

QString asFolder(const QString& path) {
    return IncludeTrailingPathDelimiter(QDir::cleanPath(path));
}

}  // namespace

QString programFolder() {
    if (QCoreApplication::instance()) {
        return asFolder(QCoreApplication::applicationDirPath());
    }
    // applicationDirPath() needs an application object; without one, the link to the running
    // executable is resolved and its last part cut off, "/opt/x/prog" giving "/opt/x".
    return asFolder(
        QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(u'/', 0, -2));
}

QString currentFolder() {
    return asFolder(QDir::currentPath());
}

QString appDataFolder() {
    return asFolder(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
}

QString documentsFolder() {
    // A test run gives each test program a documents folder of its own, so programs running
    // side by side never read each other's saved preferences.
    const QString dir = qEnvironmentVariable("KX2_DOCUMENTS_DIR");
    return asFolder(
        dir.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) : dir);
}

QString windowsFolder() {
    const QString dir = qEnvironmentVariable("KX2_SYSTEM_DIR");
    return asFolder(dir.isEmpty() ? QStringLiteral("/etc/kx2") : dir);
}

QString IncludeTrailingPathDelimiter(const QString& path) {
    if (!path.isEmpty() && isDelimiter(path.back())) {
        return path;
    }
    return path + u'/';
}

QString ExtractFilePath(const QString& fileName) {
    return fileName.left(lastDelimiter(fileName) + 1);
}

QString ExtractFileName(const QString& fileName) {
    return fileName.mid(lastDelimiter(fileName) + 1);
}

QString ExtractFileExt(const QString& fileName) {
    const qsizetype dot = extensionStart(fileName);
    return dot < 0 ? QString() : fileName.mid(dot);
}

// The extension brings its own dot: "a.ini" with ".bak" gives "a.bak".
QString ChangeFileExt(const QString& fileName, const QString& extension) {
    const qsizetype dot = extensionStart(fileName);
    return (dot < 0 ? fileName : fileName.left(dot)) + extension;
}

}  // namespace rt
