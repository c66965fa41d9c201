#pragma once

#include "TempDir.h"
#include "zubIni.h"

#include <QDir>

// Runs a test in a fresh current folder holding the given zub.ini, so the configuration
// file search finds it first and nothing is fetched.
struct IniFolder {
    kx2test::TempDir dir;
    QString previous = QDir::currentPath();

    explicit IniFolder(const QByteArray& ini) {
        dir.write("zub.ini", ini);
        QDir::setCurrent(dir.path());
        zubIniReset();
    }
    ~IniFolder() {
        QDir::setCurrent(previous);
        zubIniReset();
    }
};
