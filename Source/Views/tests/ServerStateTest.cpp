// The server status view's network test: which sections a chosen region's server names for
// the price and depth links, and where the links move.
#include "Kx2ServerStateFrm.h"

#include "TempDir.h"
#include "VendorDDSNetworkModel.h"
#include "UserConfigMgr.h"
#include "zubIni.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

TEST(ServerStateTest, ServerSectionsOfARegionChoice) {
    kx2test::TempDir dir;
    const QString saved = QDir::currentPath();
    QDir::setCurrent(dir.path());
    zubIniReset();
    dir.write("zub.ini",
              "[RegionList]\nHK=S1,S2\n"
              "[S1]\nZUB_SVR=C1\nZUB_SVRPRC=P1\nZUB_SVROD2=D1\n"
              "[S2]\nZUB_SVR=C2\nZUB_SVRPRC=NOSUCH\n"
              "[C1]\nhost=10.0.0.1\nPort=1\n[C2]\nhost=10.0.0.2\nPort=2\n"
              "[P1]\nhost=10.0.0.3\nPort=x\n[D1]\nhost=10.0.0.4\nPort=4\n");
    TKx2ServerStateFrm view;
    const struct {
        const char* id;
        int kind;
        const char* section;
        const char* host;
        int port;
    } cases[] = {
        {"HK,S1", 0, "P1", "10.0.0.3", 0},  // a port that is no number
        {"HK,S1", 1, "D1", "10.0.0.4", 4},
        {"HK,S2", 0, "C2", "10.0.0.2", 2},  // its price section is missing: the central one
        {"HK,S2", 1, "C2", "10.0.0.2", 2},
        {"HK,S2", 2, "S2", "", 0},
        {"S1", 2, "S1", "", 0},  // no comma: the whole id is the server
        {"HK,", 0, "", "", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(view.GetSectionNameByid(c.id, c.kind), c.section) << c.id << " " << c.kind;
        QString host;
        int port = -1;
        view.GetServerIPPortByid(c.id, c.kind, host, port);
        if (c.kind < 2) {
            EXPECT_EQ(host, c.host) << c.id;
            EXPECT_EQ(port, c.port) << c.id;
        }
    }
    view.initialPingInfoList();
    ASSERT_NE(view.PingList(), nullptr);
    EXPECT_EQ(view.PingList()->count(), 2);
    QDir::setCurrent(saved);
    zubIniReset();
}

}  // namespace
