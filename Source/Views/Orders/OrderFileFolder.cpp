/*
 * Works on folders of named order files with plain functions that hold no state. Callers can check
 * a typed name, list what a folder holds, restore files from backups and write a file through a
 * temporary copy. Saving and recovering create the target folder first, while listing a missing
 * folder gives an empty list.
 */
#include "OrderFileFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace OrderFileFolder {

QStringList ListCsvNames(const QString& folder) {
    QStringList names;
    QDir dir(folder);
    if (!dir.exists())
        return names;
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        const QString file = entry.fileName();
        // The size test drops a file called just ".csv", whose base name would be empty.
        if (file.size() > 4 && file.endsWith(QLatin1String(".csv"), Qt::CaseSensitive)) {
            const QString name = file.left(file.size() - 4);
            if (!names.contains(name))
                names << name;
        }
    }
    return names;
}

bool RecoverBackups(const QString& from, const QString& to) {
    QDir source(from);
    if (!source.exists())
        return false;
    QDir().mkpath(to);
    const QFileInfoList entries =
        source.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        const QString file = entry.fileName();
        if (file.size() <= 7 || !file.endsWith(QLatin1String(".backup"), Qt::CaseSensitive))
            continue;
        const QString target = QDir(to).filePath(file.left(file.size() - 7) + ".csv");
        // QFile::copy does not overwrite an existing file, so the old target has to go first.
        QFile::remove(target);
        QFile::copy(entry.filePath(), target);
    }
    return true;
}

bool IsBareName(const QString& name) {
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (QChar c : name)
        if (c == u'/' || c == u'\\' || c == u':' || c.unicode() < 32)
            return false;
    return true;
}

bool SaveWhole(const QString& path, const QByteArray& bytes, QString* error) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the target on commit, so a short write
    // leaves the old file untouched.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

}  // namespace OrderFileFolder
