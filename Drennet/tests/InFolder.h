#pragma once

#include "TempDir.h"
#include "zubIni.h"

#include <QDir>
#include <QString>

// Runs a test in a folder of its own, where the frames find their INI files.
struct InFolder {
    kx2test::TempDir dir;
    QString previous = QDir::currentPath();
    InFolder() {
        QDir::setCurrent(dir.path());
        zubIniReset();
    }
    ~InFolder() {
        QDir::setCurrent(previous);
        zubIniReset();
    }
};
