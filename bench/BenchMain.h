#pragma once

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>

namespace kx2bench {

// Runs the program's benchmarks under an application object: the profile, timers, sockets
// and event loops of the code measured need one.
inline int RunWithApplication(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Makes the folder the working folder with a profile of its own: without one in reach the
// profile would be fetched from the profile server.
inline void UseProfileIn(const QString& folder) {
    QFile ini(QDir(folder).filePath(QStringLiteral("zub.ini")));
    if (ini.open(QIODevice::WriteOnly))
        ini.write("[CLIENT APP]\nApplicationID=KX2BENCH\n");
    ini.close();
    QDir::setCurrent(folder);
}

}  // namespace kx2bench
