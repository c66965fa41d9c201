#pragma once

// A test that runs the program's own start-up against the servers of a demo day on free
// ports, from a run folder holding the demo configuration that points at them.

#include "DemoDay.h"
#include "DemoMarket.h"
#include "EnvVar.h"
#include "Kx2EventMgr.h"
#include "ProgramRecordServices.h"
#include "RecordServices.h"
#include "StartUpRun.h"
#include "TempDir.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <unistd.h>

namespace kx2startup {

struct RunFolder {
    kx2test::TempDir dir;
};
struct DemoDay : RunFolder, testpeer::DemoDay {
    DemoDay() : testpeer::DemoDay(QStringLiteral(KX2_REPO_DIR "/demo"), dir.path()) {}
};

// The demo's living market over the day's price server, as the demo program runs it, an
// hour into the morning and ten times as fast; false with the reason when it cannot be read.
inline bool loadDemoMarket(testpeer::DemoMarket& market, DemoDay& day, QString* error) {
    QFile definition(QStringLiteral(KX2_REPO_DIR "/demo/market.txt"));
    if (!definition.open(QIODevice::ReadOnly)) {
        *error = definition.errorString();
        return false;
    }
    QByteArray text = definition.readAll();
    text.replace("start       09:29:30", "start       10:30:00");
    text.replace("speed       1\n", "speed       10\n");
    if (market.loadText(text, *day.prices, error))
        return true;
    if (error->isEmpty())
        *error = QStringLiteral("market.txt refused");
    return false;
}

class DemoStartUpTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(day.ok);
        // Chromium refuses its sandbox to root; the tests run as root in containers.
        if (geteuid() == 0) {
            qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
            qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
        }
        m_oldCurrent = QDir::currentPath();
        QDir::setCurrent(day.dir.path());
        zubIniReset();
        // The event hub reads the copy-price style and the priced-market lists when it is made:
        // one an earlier test made from its own settings would steer this program's picks.
        // It listens to the program's selection through the program's record services, which
        // an earlier run left: it stops listening there as it goes, or the next run's first
        // copied price would reach the hub that is gone.
        TProgramRecordServices::Install();
        TKx2EventMgr::ResetInstance();
        TRecordServices::SetInstance(nullptr);
        TAppContext::ResetTerminated();
    }
    void TearDown() override {
        releaseStartUp();
        QDir::setCurrent(m_oldCurrent);
    }
    // The demo configuration of a mode ("" the dealing desk, "i", "ae") with a fresh user
    // folder and profile, as the program has them before its login.
    void prepare(const QByteArray& mode) {
        day.writeConfig(mode);
        qputenv("KX2_DB_ALIAS_FILE", day.dir.filePath("dbalias.ini").toLocal8Bit());
        TUserConfigMgr::SetInstance(std::make_unique<TUserConfigMgr>(day.dir.filePath("user")));
        TKx2ApplicationProfile::SetInstance(std::make_unique<TKx2ApplicationProfile>());
    }
    // The desk's account database, as the quick start fills it; true once it is in place.
    bool addDeskDatabase() {
        QStringList problems;
        day.database->loadTableFolder(QStringLiteral(KX2_REPO_DIR "/demo/zubdata"), &problems);
        QFile alias(day.dir.filePath("dbalias.ini"));
        if (!alias.open(QIODevice::Append))
            return false;
        alias.write("[ZUBDATA]\nDRIVER=QSQLITE\nDATABASE NAME=orders.db\n");
        return true;
    }

    bool loadDemoMarket(testpeer::DemoMarket& market, QString* error) {
        return kx2startup::loadDemoMarket(market, day, error);
    }

    DemoDay day;
    kx2test::EnvVar locale{"KX2_LOCALE_ID", "2057"};
    kx2test::EnvVar alias{"KX2_DB_ALIAS_FILE", ""};
    QString m_oldCurrent;
};

}  // namespace kx2startup
