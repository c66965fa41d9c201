#include "PelloryLauncher.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

// Starts the desk (or the program named second of three arguments) and ends at once; shows
// nothing, whether or not something was started.
int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QString folder = QCoreApplication::applicationDirPath();
    QDir::setCurrent(folder);
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    Pellory::Launch(folder, QFileInfo(QCoreApplication::applicationFilePath()).fileName(), args);
    return 0;
}
