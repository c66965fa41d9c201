// The web engine's sub-process. It repeats the browser's folder lookup and hands the
// process over to Qt's own engine process with the arguments the engine passed, without
// a shell. Without a folder or its resources it simply ends.
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QString>

#include <unistd.h>

#include <cstdio>
#include <vector>

#include "ojvChromeView.h"
#include "rtFolders.h"

namespace {

// Tests ask the program to say that it ran: one line per start, "pid argument...".
void writeMarker(int argc, char** argv) {
    const QByteArray marker = qgetenv("KX2_VALDRINCHROME_MARKER");
    if (marker.isEmpty())
        return;
    if (FILE* file = std::fopen(marker.constData(), "a")) {
        std::fprintf(file, "%ld", long(getpid()));
        for (int i = 1; i < argc; ++i)
            std::fprintf(file, " %s", argv[i]);
        std::fprintf(file, "\n");
        std::fclose(file);
    }
}

int CreateGlobalCEFApp(int argc, char** argv) {
    QString folder = GetChromiumDir().trimmed();
    if (folder.isEmpty())
        return 0;
    folder = rt::IncludeTrailingPathDelimiter(folder);
    if (!QFileInfo::exists(folder + ChromiumLibraryFile))
        return 0;
    qputenv("QTWEBENGINE_RESOURCES_PATH", QFile::encodeName(folder));

    const QByteArray engine =
        QFile::encodeName(QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) +
                          QStringLiteral("/QtWebEngineProcess"));
    std::vector<char*> args;
    args.push_back(const_cast<char*>(engine.constData()));
    for (int i = 1; i < argc; ++i)
        args.push_back(argv[i]);
    args.push_back(nullptr);
    execv(engine.constData(), args.data());
    std::perror("ValdrinChrome: cannot start the engine process");
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    writeMarker(argc, argv);
    return CreateGlobalCEFApp(argc, argv);
}
