#pragma once

#include "EnvVar.h"
#include "LogCapture.h"
#include "TempDir.h"
#include "TunnelSimulator.h"
#include "htcDriver.h"
#include "zubIni.h"

#include <QDir>

#include <gtest/gtest.h>

// A tunnel server simulator on loopback, and a zub.ini in a fresh current folder whose
// HTTPTUNNEL section points the driver at it. No workstation proxy applies.
struct TunnelTestBase : ::testing::Test {
    kx2test::EnvVar noProxy{"http_proxy", std::nullopt};
    kx2test::EnvVar noProxyUpper{"HTTP_PROXY", std::nullopt};
    kx2test::LogCapture log;
    kx2test::TempDir dir;
    QString previousDir = QDir::currentPath();
    testpeer::TunnelSimulator tunnel;

    void SetUp() override {
        ASSERT_TRUE(tunnel.listen());
        writeIni();
    }
    void TearDown() override {
        ThtcDriver::ResetInstance();
        QDir::setCurrent(previousDir);
        zubIniReset();
    }

    // The driver is made afresh, so it reads what is written here.
    void writeIni(const QByteArray& tunnelExtra = QByteArray(),
                  const QByteArray& more = QByteArray()) {
        const QByteArray port = QByteArray::number(tunnel.port());
        dir.write("zub.ini", "[HTTPTUNNEL]\nproxyHost=127.0.0.1\nproxyPort=" + port +
                                 "\nTunnelHost=127.0.0.1\nTunnelPort=" + port + "\n" + tunnelExtra +
                                 more);
        QDir::setCurrent(dir.path());
        zubIniReset();
        ThtcDriver::ResetInstance();
    }

    static ThtcDriver& driver() { return ThtcDriver::GetInstance(); }

    // Requests of one page ("/send.htm", ...) the simulator has seen.
    QList<testpeer::TunnelSimulator::TunnelRequest> requestsTo(const QByteArray& path) const {
        QList<testpeer::TunnelSimulator::TunnelRequest> result;
        for (const auto& r : tunnel.requests()) {
            if (r.path == path)
                result << r;
        }
        return result;
    }
};
