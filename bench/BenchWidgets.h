#pragma once

#include <benchmark/benchmark.h>

#include <QApplication>

namespace kx2bench {

// Runs benchmarks of widgets under an offscreen application object, so they measure drawing
// without a display.
inline int RunWithWidgets(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace kx2bench
