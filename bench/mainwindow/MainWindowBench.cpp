// The desktop of the main window with ten quote views: opening them from code (the floor),
// saving the desktop to a layout file, and restoring it from that file (closing what is open
// first, as the Desktop menu does). The main window has no session here: no servers, only
// its desktop.

#include "FormChild.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2FunctionBase.h"
#include "Kx2MainControl.h"
#include "Kx2MainForm.h"
#include "UserConfigMgr.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kViews = 10;

struct Desk {
    QTemporaryDir dir;
    std::unique_ptr<TFormMain> form;

    Desk() {
        // The frames read their INI files from the working folder; with none there they
        // would fetch them from the network.
        QDir::setCurrent(dir.path());
        for (const char* name : {"zub.ini", "zubProfile.ini"}) {
            QFile file(dir.filePath(name));
            file.open(QIODevice::WriteOnly);
        }
        TUserConfigMgr::SetInstance(std::make_unique<TUserConfigMgr>(dir.filePath("user")));
        TUserConfigMgr::GetInstance().StoreIniValue("Preference", "DockMode", QString("Y"));
        TKx2ApplicationProfile::SetInstance(std::make_unique<TKx2ApplicationProfile>());
        form = std::make_unique<TFormMain>();
        form->setGeometry(0, 0, 1280, 1000);
        form->show();
        QApplication::processEvents();
    }
    ~Desk() {
        form->CloseAllScreenForm();
        form.reset();
        TKx2ApplicationProfile::SetInstance(nullptr);
        TUserConfigMgr::SetInstance(nullptr);
    }
    void openViews() {
        TKx2FunctionBase* quote = TKx2MainControl::GetInstance().GetFunctionByName("AMSPrice");
        for (int i = 0; i < kViews; ++i)
            form->ExecuteFunction(nullptr, quote, {});
        QApplication::processEvents();  // the hosts paint
    }
    void closeViews() {
        form->CloseAllScreenForm();
        // Closed hosts go with the deferred deletions, which only the main loop runs.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
};

void BM_Floor_OpenTenViewsFromCode(benchmark::State& state) {
    Desk desk;
    for (auto _ : state) {
        desk.openViews();
        state.PauseTiming();
        desk.closeViews();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Floor_OpenTenViewsFromCode)->Unit(benchmark::kMillisecond);

void BM_LayoutSave(benchmark::State& state) {
    Desk desk;
    desk.openViews();
    const QString file = desk.dir.filePath("desk.dmlt");
    for (auto _ : state)
        desk.form->SaveLayout(file);
}
BENCHMARK(BM_LayoutSave)->Unit(benchmark::kMillisecond);

void BM_LayoutRestore(benchmark::State& state) {
    Desk desk;
    desk.openViews();
    const QString file = desk.dir.filePath("desk.dmlt");
    desk.form->SaveLayout(file);
    for (auto _ : state) {
        state.PauseTiming();
        desk.closeViews();
        state.ResumeTiming();
        desk.form->LoadLayout(file, true, false);
        QApplication::processEvents();  // the restored hosts paint
    }
    state.counters["views"] = double(desk.form->HostWindows().size());
}
BENCHMARK(BM_LayoutRestore)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
