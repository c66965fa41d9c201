#pragma once

// A test that runs the program's own start-up against the servers of a demo day on free
// ports, from a run folder holding the demo configuration that points at them.

#include "DemoDay.h"
#include "DemoMarket.h"
#include "MdsSimulator.h"
#include "rtClock.h"
#include "EnvVar.h"
#include "StartUpRun.h"
#include "TempDir.h"
#include "WaitUntil.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <utility>

#include <gtest/gtest.h>

#include <unistd.h>

namespace kx2startup {

struct RunFolder {
    kx2test::TempDir dir;
};
struct DemoDay : RunFolder, testpeer::DemoDay {
    DemoDay() : testpeer::DemoDay(QStringLiteral(KX2_REPO_DIR "/demo"), dir.path()) {}
};

// The market clock and seed a test fixes, whatever demo/market.txt holds: the morning's
// session an hour in (its lunch break is an hour and a half of market time away), ten times as
// fast as the program clock, the demo's seed and flow. Each round moves the market by the same
// 2.5 seconds however late it comes, so the day a test reads is the same round by round at any
// hour and on any machine, and a slow machine's rounds do not run it into the lunch break.
struct DemoMarketClock {
    QByteArray seed = "46", speed = "10", rate = "1", round = "250", start = "10:30:00";
};

// The definition's text with the clock's settings in place of its own lines.
inline QByteArray fixedMarketText(QByteArray text, const DemoMarketClock& clock = {}) {
    const std::pair<const char*, QByteArray> settings[] = {{"seed", clock.seed},
                                                           {"speed", clock.speed},
                                                           {"rate", clock.rate},
                                                           {"round", clock.round},
                                                           {"start", clock.start}};
    QList<QByteArray> lines = text.split('\n');
    for (const auto& [key, value] : settings) {
        bool found = false;
        for (QByteArray& line : lines)
            if (const QList<QByteArray> words = line.simplified().split(' ');
                !words.isEmpty() && words.first() == key) {
                line = QByteArray(key) + ' ' + value;
                found = true;
            }
        if (!found)
            lines.prepend(QByteArray(key) + ' ' + value);
    }
    return lines.join('\n');
}

// The demo's living market over the day's price server, as the demo program runs it, on the
// clock and seed the test fixes; false with the reason when it cannot be read.
inline bool loadDemoMarket(testpeer::DemoMarket& market, testpeer::MdsSimulator& prices,
                           QString* error, const DemoMarketClock& clock = {}) {
    QFile definition(QStringLiteral(KX2_REPO_DIR "/demo/market.txt"));
    if (!definition.open(QIODevice::ReadOnly)) {
        *error = definition.errorString();
        return false;
    }
    if (!market.loadText(fixedMarketText(definition.readAll(), clock), prices, error)) {
        if (error->isEmpty())
            *error = QStringLiteral("market.txt refused");
        return false;
    }
    market.stepSeconds = market.roundMs / 1000.0 * market.speed;
    return true;
}
inline bool loadDemoMarket(testpeer::DemoMarket& market, DemoDay& day, QString* error) {
    return loadDemoMarket(market, *day.prices, error);
}

// Runs the tests the filter names in a child process of this test program, with the
// variable set to the run folder so the child starts the program there against this process's
// servers; what it printed, once it has ended (or after two minutes). `ended` says whether it
// ended normally, and with status zero.
inline QByteArray runChildProgram(const QString& filter, const QString& variable,
                                  const QString& folder, bool* ended = nullptr) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child runs the one test its filter names: a share of a sharded run handed down to
    // it would run that test only in the share it happens to fall in, and nothing in the rest.
    for (const char* sharding : {"GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX", "GTEST_SHARD_STATUS_FILE"})
        env.remove(QString::fromLatin1(sharding));
    env.insert(variable, folder);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + filter});
    QByteArray output;
    if (child.waitForStarted())
        kx2test::waitUntil(
            [&] {
                output += child.readAll();
                return child.state() == QProcess::NotRunning;
            },
            120000);
    output += child.readAll();
    if (ended)
        *ended = child.state() == QProcess::NotRunning && child.exitStatus() == QProcess::NormalExit &&
                 child.exitCode() == 0;
    return output;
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
        // The desk takes its market's clock, as the quick start does: the day's market opens
        // an hour into the morning, whatever the hour the test runs at.
        rt::Clock::setExchangeTime(QTime(10, 30));
        zubIniReset();
        TAppContext::ResetTerminated();
    }
    void TearDown() override {
        rt::Clock::resetExchangeTime();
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
    // Changes the day's configuration as an installation may have it (every `from`, of which
    // there must be one, becomes `to`) and reads it again as the program does before its login.
    bool changeConfig(const QByteArray& from, const QByteArray& to) {
        QFile ini(day.dir.filePath(QStringLiteral("zub.ini")));
        if (!ini.open(QIODevice::ReadOnly))
            return false;
        QByteArray text = ini.readAll();
        ini.close();
        if (!text.contains(from))
            return false;
        text.replace(from, to);
        if (!ini.open(QIODevice::WriteOnly | QIODevice::Truncate) || ini.write(text) != text.size())
            return false;
        ini.close();
        zubIniReset();
        TUserConfigMgr::SetInstance(std::make_unique<TUserConfigMgr>(day.dir.filePath(QStringLiteral("user"))));
        TKx2ApplicationProfile::SetInstance(std::make_unique<TKx2ApplicationProfile>());
        return true;
    }
    // The desk's account database, as the quick start fills it; true once it is in place.
    bool addDeskDatabase() {
        QStringList problems;
        day.database->loadTableFolder(QStringLiteral(KX2_REPO_DIR "/demo/zubdata"), &problems);
        // The desk follows its accounts' currency items, as the quick start's desk does.
        day.feedAccountCurrencies();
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
