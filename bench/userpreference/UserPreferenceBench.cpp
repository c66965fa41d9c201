// The User Preference dialog offscreen, against floors doing the same kind of work in the same
// run:
// - opening (the dialog built and every page loaded from the store) against a tab widget of
//   nine pages holding the same number of plain child controls; goal within 4 times;
// - Confirm without a change (every page compared and the keys written on every save) against
//   loading every page from the same store; goal within 3 times.

#include "../BenchWidgets.h"
#include "Kx2UserPreferenceView.h"
#include "UserConfigMgr.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct Store {
    QTemporaryDir dir;
    QString previous = QDir::currentPath();

    Store() {
        QDir::setCurrent(dir.path());
        QFile ini(dir.filePath("zub.ini"));
        ini.open(QIODevice::WriteOnly);
        ini.write("[CLIENT APP]\nCustomFont=Y\n");
        ini.close();
        QFile profile(dir.filePath("zubProfile.ini"));
        profile.open(QIODevice::WriteOnly);
        profile.write(
            "[ColorSchemaName]\nColorSchema=DefaultColor,BlackStyleColor\n"
            "[SoundStyleName]\nSoundStyle=DefaultSound\n[DefaultSound]\nRejOrderSound=r.wav\n"
            "[DefaultFont]\nMinDataFontSize=8\nMaxDataFontSize=20\n");
        profile.close();
        TUserConfigMgr::SetInstance(std::make_unique<TUserConfigMgr>(dir.filePath("user")));
    }
    ~Store() {
        TUserConfigMgr::SetInstance(nullptr);
        QDir::setCurrent(previous);
    }
};

// The controls one dialog holds, counted once so the floor builds as many.
int controlCount() {
    static const int count = [] {
        std::unique_ptr<TKx2UserPreferenceFrm> view(TKx2UserPreferenceFrm().CreateView());
        return int(view->findChildren<QWidget*>().size());
    }();
    return count;
}

void BM_OpenDialog(benchmark::State& state) {
    Store& store = kx2bench::WidgetFixture<Store>();
    (void)store;
    for (auto _ : state) {
        std::unique_ptr<TKx2UserPreferenceFrm> view(TKx2UserPreferenceFrm().CreateView());
        benchmark::DoNotOptimize(view.get());
    }
    state.counters["controls"] = controlCount();
}
BENCHMARK(BM_OpenDialog)->Unit(benchmark::kMillisecond);

void BM_Floor_TabWidgetOfPlainControls(benchmark::State& state) {
    kx2bench::WidgetFixture<Store>();
    const int controls = controlCount();
    for (auto _ : state) {
        auto tabs = std::make_unique<QTabWidget>();
        for (int page = 0; page < 9; ++page) {
            auto* sheet = new QWidget;
            auto* layout = new QVBoxLayout(sheet);
            for (int i = page; i < controls; i += 9)
                layout->addWidget(new QCheckBox(QStringLiteral("Control %1").arg(i), sheet));
            tabs->addTab(sheet, QStringLiteral("Page %1").arg(page));
        }
        benchmark::DoNotOptimize(tabs.get());
    }
    state.counters["controls"] = controls;
}
BENCHMARK(BM_Floor_TabWidgetOfPlainControls)->Unit(benchmark::kMillisecond);

void BM_ConfirmUnchanged(benchmark::State& state) {
    kx2bench::WidgetFixture<Store>();
    std::unique_ptr<TKx2UserPreferenceFrm> view(TKx2UserPreferenceFrm().CreateView());
    for (auto _ : state)
        view->SaveAllPages();
}
BENCHMARK(BM_ConfirmUnchanged)->Unit(benchmark::kMicrosecond);

void BM_Floor_LoadAllPages(benchmark::State& state) {
    kx2bench::WidgetFixture<Store>();
    std::unique_ptr<TKx2UserPreferenceFrm> view(TKx2UserPreferenceFrm().CreateView());
    for (auto _ : state)
        view->LoadAllPages();
}
BENCHMARK(BM_Floor_LoadAllPages)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return kx2bench::RunWithWidgets(argc, argv);
}
