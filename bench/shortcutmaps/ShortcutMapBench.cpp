// Loading a 2,000-line keyboard map onto 500 registered actions, against the floor of reading
// the same INI section and filling a QHash with its pairs; and opening the classic keyboard
// view (collecting the actions of every registered function), against the floor of walking
// the registry alone.

#include "../BenchMain.h"
#include "../BenchWidgets.h"
#include "Kx2CustomKeyBoardFrm.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2MainControl.h"
#include "Kx2ShortcutShares.h"
#include "Kx2Utils.h"
#include "UserConfigMgr.h"
#include "rtAction.h"
#include "rtIniFile.h"

#include <QApplication>
#include <QHash>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct MapFixture {
    QTemporaryDir dir;
    QString path;
    std::vector<std::unique_ptr<rt::TAction>> actions;
    MapFixture() {
        kx2bench::UseProfileIn(dir.path());
        // The view saves the user's map when it goes: into this folder.
        TUserConfigMgr::GetInstance().SetUserDocumentPath(dir.filePath(QStringLiteral("user")));
        path = dir.filePath(QStringLiteral("big.dkbd"));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) {
            file.write("[KEYBOARD_MAP]\n");
            // 2,000 lines over 500 tags: keys of function keys with every modifier mix.
            const char* mods[] = {"", "Ctrl+", "Shift+", "Alt+", "Ctrl+Shift+", "Ctrl+Alt+",
                                  "Shift+Alt+", "Ctrl+Shift+Alt+"};
            for (int i = 0; i < 2000; ++i)
                file.write(QStringLiteral("%1=%2F%3\n")
                               .arg(1000 + i % 500)
                               .arg(QLatin1String(mods[(i / 24) % 8]))
                               .arg(1 + i % 24)
                               .toLatin1());
        }
        file.close();
        for (int tag = 1000; tag < 1500; ++tag) {
            actions.push_back(std::make_unique<rt::TAction>());
            actions.back()->Tag = tag;
            TKx2MainControl::GetInstance().AddShortCutAction(QString::number(tag), actions.back().get());
        }
    }
};

MapFixture& fixture() {
    static MapFixture f;
    return f;
}

void BM_Floor_ReadSectionIntoHash(benchmark::State& state) {
    MapFixture& f = fixture();
    for (auto _ : state) {
        const rt::TMemIniFile ini(f.path);
        QHash<QString, QString> pairs;
        for (const QString& line : ini.ReadSectionValues(QStringLiteral("KEYBOARD_MAP"))) {
            const int eq = line.indexOf(u'=');
            pairs.insert(line.mid(eq + 1), line.left(eq));
        }
        benchmark::DoNotOptimize(pairs);
    }
}
BENCHMARK(BM_Floor_ReadSectionIntoHash)->Unit(benchmark::kMillisecond);

void BM_LoadKeyboardMapFile(benchmark::State& state) {
    MapFixture& f = fixture();
    for (auto _ : state) {
        LoadKeyboardMapFile(f.path);
        benchmark::DoNotOptimize(KeyboardMapLines.size());
    }
}
BENCHMARK(BM_LoadKeyboardMapFile)->Unit(benchmark::kMillisecond);

void BM_Floor_WalkRegistry(benchmark::State& state) {
    TKx2FunctionRegistry& registry = TKx2FunctionRegistry::GetInstance();
    for (auto _ : state) {
        int visible = 0;
        for (int i = 0; i < registry.GetFunctionCount(); ++i) {
            TKx2FunctionBase* function = registry.GetFunctionByIndex(i);
            if (function && function->GetFunctionFrame() && function->GetIsVisible())
                ++visible;
        }
        benchmark::DoNotOptimize(visible);
    }
}
BENCHMARK(BM_Floor_WalkRegistry)->Unit(benchmark::kMillisecond);

void BM_OpenClassicKeyboardView(benchmark::State& state) {
    fixture();
    BindShortcutViews();
    for (auto _ : state) {
        TKx2CustomKeyBoardFrm prototype;
        std::unique_ptr<TFrameKx2Base> view(prototype.Clone());
        benchmark::DoNotOptimize(view.get());
        KeyboardMapLines.clear();  // nothing to save on the way out
    }
}
BENCHMARK(BM_OpenClassicKeyboardView)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return kx2bench::RunWithWidgets(argc, argv);
}
