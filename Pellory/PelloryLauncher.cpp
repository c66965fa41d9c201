#include "PelloryLauncher.h"

#include "rtProcess.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

namespace Pellory {

namespace {

// A program is an executable regular file (a link to one counts, as the desk's own name is).
bool isProgram(const QFileInfo& info) {
    return info.isFile() && info.isExecutable();
}

}  // namespace

QString LaunchTarget(const QString& folder, const QString& ownName, const QStringList& args) {
    if (args.size() >= 3)
        return args.at(1);
    const QString own = ownName.toUpper();
    // The iterator walks the folder in the order the file system returns its entries.
    QDirIterator entries(folder, QDir::Files | QDir::NoDotAndDotDot);
    while (entries.hasNext()) {
        entries.next();
        const QFileInfo info = entries.fileInfo();
        const QString name = info.fileName().toUpper();
        if (name != own && name.contains(QLatin1String("TESSALINE")) && isProgram(info))
            return info.fileName();
    }
    return QString::fromLatin1(kDefaultTarget);
}

bool Launch(const QString& folder, const QString& ownName, const QStringList& args,
            QString* started) {
    const QString target = LaunchTarget(folder, ownName, args);
    const QString path = QDir(folder).filePath(target);
    if (!isProgram(QFileInfo(path)))
        return false;
    if (!rt::startProgram(QFileInfo(path).absoluteFilePath(), {}))
        return false;
    if (started)
        *started = target;
    return true;
}

}  // namespace Pellory
