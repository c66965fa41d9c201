#pragma once

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>
#include <QWindow>

#include <functional>
#include <vector>

namespace kx2bench {

// Fixtures holding widgets must go while the application object still lives: a function
// static would be destroyed at exit, after it, and crash there.
inline std::vector<std::function<void()>>& widgetTeardowns() {
    static std::vector<std::function<void()>> teardowns;
    return teardowns;
}

// The one instance of a widget fixture, made on first use and freed when the benchmarks end.
template <class T>
T& WidgetFixture() {
    static T* fixture = [] {
        T* made = new T;
        widgetTeardowns().push_back([made] { delete made; });
        return made;
    }();
    return *fixture;
}

// Shows the widget and runs the event loop until the platform says its window is exposed
// (only then do paints draw), then once more for the first paint to be posted.
inline void ShowExposed(QWidget& widget) {
    widget.show();
    for (int i = 0; i < 100 && !(widget.windowHandle() && widget.windowHandle()->isExposed()); ++i)
        QApplication::processEvents();
    QApplication::processEvents();
}

// Runs benchmarks of widgets under an offscreen application object, so they measure drawing
// without a display.
inline int RunWithWidgets(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (auto it = widgetTeardowns().rbegin(); it != widgetTeardowns().rend(); ++it)
        (*it)();
    widgetTeardowns().clear();
    return 0;
}

}  // namespace kx2bench
