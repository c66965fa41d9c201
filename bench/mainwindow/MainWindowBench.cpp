// The desktop of the main window with ten quote views: opening them from code (the floor),
// saving the desktop to a layout file, and restoring it from that file (closing what is open
// first, as the Desktop menu does). The main window has no session here: no servers, only
// its desktop. Then the whole start-up against the demo day's servers on loopback, from the
// login dialog's OK to the first painted frame of the main window with the same ten views
// restored from a saved layout.

#include "DemoDay.h"
#include "../BenchWidgets.h"
#include "FormChild.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2FunctionBase.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2MainControl.h"
#include "Kx2MainForm.h"
#include "Kx2StartUp.h"
#include "StartUpRun.h"
#include "UserConfigMgr.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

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
        TKx2FunctionBase* quote = TKx2FunctionRegistry::GetInstance().GetFunctionByName("AMSPrice");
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

// Stops the clock at the first paint of the main window once its desktop holds the restored
// views, then closes the window, which ends the program's loop.
class FirstFrameWatch : public QObject {
public:
    explicit FirstFrameWatch(const QElapsedTimer& clock) : m_clock(clock) {}
    qint64 elapsedNs = -1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (elapsedNs < 0 && event->type() == QEvent::Paint && watched->isWidgetType() &&
            m_clock.isValid()) {
            auto* form = qobject_cast<TFormMain*>(static_cast<QWidget*>(watched)->window());
            if (form && form->isVisible() && form->DesktopLoaded() &&
                form->HostWindows().size() >= kViews) {
                elapsedNs = m_clock.nsecsElapsed();
                QTimer::singleShot(0, form, &QWidget::close);
            }
        }
        return false;
    }

private:
    const QElapsedTimer& m_clock;
};

void BM_LoginToFirstFrame(benchmark::State& state) {
    // Chromium refuses its sandbox to root; benchmarks may run as root in containers.
    if (geteuid() == 0) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
    }
    qputenv("KX2_LOCALE_ID", "2057");
    QTemporaryDir run;
    testpeer::DemoDay day(QStringLiteral(KX2_DEMO_DIR), run.path());
    if (!day.ok) {
        state.SkipWithError("the demo servers could not listen");
        return;
    }
    {
        // The ten views of the floor, saved as the desktop the start-up restores.
        Desk desk;
        desk.openViews();
        const QString saved = QDir(run.path()).filePath("DockLayout_Default.dmlt");
        QFile::remove(saved);
        desk.form->SaveLayout(saved);
    }
    qputenv("KX2_DB_ALIAS_FILE", QDir(run.path()).filePath("dbalias.ini").toLocal8Bit());
    int round = 0;
    int views = 0;
    for (auto _ : state) {
        QDir::setCurrent(run.path());
        kx2startup::releaseStartUp();
        // A fresh user folder each time: the window saves its desktop there on the way out.
        TUserConfigMgr::SetInstance(std::make_unique<TUserConfigMgr>(
            QDir(run.path()).filePath(QStringLiteral("user%1").arg(++round))));
        TKx2ApplicationProfile::SetInstance(std::make_unique<TKx2ApplicationProfile>());
        QElapsedTimer clock;
        FirstFrameWatch watch(clock);
        qApp->installEventFilter(&watch);
        kx2startup::answerLogin([&clock] { clock.start(); });
        // A start-up that never gets there ends after a minute rather than hanging the run.
        QTimer::singleShot(60000, qApp, [] {
            if (TFormMain* form = kx2startup::visibleMainForm())
                form->close();
        });
        Kx2StartUp();
        qApp->removeEventFilter(&watch);
        if (watch.elapsedNs < 0) {
            state.SkipWithError("the main window never painted its restored desktop");
            break;
        }
        state.SetIterationTime(double(watch.elapsedNs) / 1e9);
        views = kViews;
    }
    kx2startup::releaseStartUp();
    state.counters["views"] = double(views);
}
BENCHMARK(BM_LoginToFirstFrame)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return kx2bench::RunWithWidgets(argc, argv);
}
