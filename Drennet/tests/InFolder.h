#pragma once

#include "TempDir.h"
#include "zubIni.h"

#include <QByteArray>
#include <QDir>
#include <QString>

// Runs a test in a folder of its own, where the frames find their INI files; a zub.ini text
// given here is there before any frame looks.
struct InFolder {
    kx2test::TempDir dir;
    QString previous = QDir::currentPath();
    explicit InFolder(const QByteArray& zubIni = QByteArray()) {
        QDir::setCurrent(dir.path());
        if (!zubIni.isEmpty())
            dir.write("zub.ini", zubIni);
        zubIniReset();
    }
    ~InFolder() {
        QDir::setCurrent(previous);
        zubIniReset();
    }
};
