/*
 * Turns a program name into a runnable file and launches it detached. findProgram tries its places
 * in a fixed order and the first runnable file wins; startProgram launches that path and reports
 * through its optional pointers. The look beside the program needs a QCoreApplication and is
 * skipped while there is none.
 */
#include "rtProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace rt {

namespace {

bool isRunnableFile(const QString& path) {
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

}  // namespace

QString findProgram(const QString& program) {
    if (program.isEmpty())
        return QString();
    const QFileInfo info(program);
    // An absolute path is final: when it is not runnable, no other place or spelling is tried.
    if (info.isAbsolute())
        return isRunnableFile(program) ? program : QString();
    if (QCoreApplication::instance()) {
        const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(program);
        if (isRunnableFile(beside))
            return beside;
        // Windows names carry ".exe"; the program beside us is built without it.
        if (program.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive)) {
            const QString bare = beside.chopped(4);
            if (isRunnableFile(bare))
                return bare;
        }
    }
    // A relative path with a folder is taken from the current folder, as a shell would.
    if (program.contains('/'))
        return isRunnableFile(program) ? info.absoluteFilePath() : QString();
    // Only names without a slash get here; "tool.exe" is tried as it stands, then as "tool".
    QString onPath = QStandardPaths::findExecutable(program);
    if (onPath.isEmpty() && program.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        onPath = QStandardPaths::findExecutable(program.chopped(4));
    return onPath;
}

bool startProgram(const QString& program, const QStringList& args, QString* error, qint64* pid) {
    const QString path = findProgram(program);
    if (path.isEmpty()) {
        if (error)
            *error = QStringLiteral("%1: program not found").arg(program);
        return false;
    }
    QProcess process;
    process.setProgram(path);
    process.setArguments(args);
    qint64 started = 0;
    // On failure *pid keeps its old value; only *error is written.
    if (!process.startDetached(&started)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, process.errorString());
        return false;
    }
    // Success empties the text, so a string reused between calls shows no earlier failure.
    if (error)
        error->clear();
    if (pid)
        *pid = started;
    return true;
}

}  // namespace rt
