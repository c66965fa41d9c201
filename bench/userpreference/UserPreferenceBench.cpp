// The User Preference dialog offscreen, against floors doing the same kind of work in the same
// run:
// - opening (the dialog built and every page loaded from the store) against a tab widget of
//   nine pages holding the same number of plain child controls; goal within 4 times;
// - Confirm without a change (every page compared and the keys written on every save) against
//   loading every page from the same store; goal within 3 times;
// - Confirm with a setting changed on every page against writing the key and value pairs the
//   user's file then holds directly through the INI file class; goal within 3 times;
// - reloading every page after an import against loading them; goal within 2 times.

#include "../BenchWidgets.h"
#include "Kx2UserPreferenceView.h"
#include "UserConfigMgr.h"

#include "rtIniFile.h"

#include <QCheckBox>
#include <QLineEdit>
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

// One setting on every page, flipped each round, so every page has something to write.
void changeEveryPage(TKx2UserPreferenceFrm& view, bool on) {
    for (QCheckBox* box : {view.cbNeedFlashCell, view.cbPriceSmartCalOn, view.cbRealTimeSort,
                           view.cbCopyToLastEntry, view.cbShowZeroQty, view.cbShowZeroDecimal,
                           view.ConfirmationBox(QStringLiteral("cbplaceConfbox")), view.cbQuitConf})
        box->setChecked(on);
    view.editWarning->setText(on ? QStringLiteral("6") : QStringLiteral("5"));
}

void BM_ConfirmEveryPageChanged(benchmark::State& state) {
    kx2bench::WidgetFixture<Store>();
    std::unique_ptr<TKx2UserPreferenceFrm> view(TKx2UserPreferenceFrm().CreateView());
    bool on = false;
    for (auto _ : state) {
        on = !on;
        changeEveryPage(*view, on);
        view->SaveAllPages();
    }
}
BENCHMARK(BM_ConfirmEveryPageChanged)->Unit(benchmark::kMicrosecond);

// The pairs a changed Confirm leaves in the user's file, written one by one to a file of the
// same content through the INI file class.
void BM_Floor_WriteThePairsDirectly(benchmark::State& state) {
    Store& store = kx2bench::WidgetFixture<Store>();
    std::unique_ptr<TKx2UserPreferenceFrm> view(TKx2UserPreferenceFrm().CreateView());
    changeEveryPage(*view, true);
    view->SaveAllPages();
    const QString userFile = TUserConfigMgr::GetInstance().UserProfileFileName();
    QList<std::tuple<QString, QString, QString>> pairs;
    {
        const rt::TMemIniFile saved(userFile);
        for (const QString& section : saved.ReadSections())
            for (const QString& key : saved.ReadSection(section))
                pairs.append({section, key, saved.ReadString(section, key, QString())});
    }
    const QString copy = store.dir.filePath("floor.ini");
    QFile::remove(copy);
    QFile::copy(userFile, copy);
    bool on = false;
    for (auto _ : state) {
        on = !on;
        rt::TIniFile ini(copy);
        for (const auto& [section, key, value] : pairs)
            ini.WriteString(section, key, on ? value : value + QLatin1Char(' '));
    }
    state.counters["pairs"] = double(pairs.size());
}
BENCHMARK(BM_Floor_WriteThePairsDirectly)->Unit(benchmark::kMicrosecond);

void BM_ReloadAllPages(benchmark::State& state) {
    kx2bench::WidgetFixture<Store>();
    std::unique_ptr<TKx2UserPreferenceFrm> view(TKx2UserPreferenceFrm().CreateView());
    for (auto _ : state)
        view->ReloadAllPages();
}
BENCHMARK(BM_ReloadAllPages)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return kx2bench::RunWithWidgets(argc, argv);
}
