#pragma once

#include "FrozenClock.h"
#include "MdsSimulator.h"
#include "WaitUntil.h"
#include "subMgr.h"
#include "subPriceSource.h"
#include "zubServiceClient.h"

#include <gtest/gtest.h>

#include <memory>

// The price server on loopback with the fixture's instruments, a client on it, the manager
// and the frames' source over it. The clock is frozen so update rounds happen only when the
// test sends them.
struct LiveMdsFeed {
    kx2test::FrozenClock clock{kx2test::fixturesDay()};
    testpeer::MdsSimulator mds{
        QStringLiteral(KX2_TEST_DATA_DIR "/../../testpeer/fixtures/mds_instruments.txt")};
    std::unique_ptr<zubServiceClient> client;
    std::unique_ptr<TsubMgr> mgr;
    std::unique_ptr<TsubPriceSource> source;

    LiveMdsFeed() {
        mds.setUpdateInterval(0);
        EXPECT_TRUE(mds.listen());
        client = std::make_unique<zubServiceClient>(nullptr, "127.0.0.1", mds.port(), false);
        mgr = std::make_unique<TsubMgr>(client.get());
        source = std::make_unique<TsubPriceSource>(mgr.get());
        client->Connect();
        EXPECT_TRUE(kx2test::waitUntil([&] { return client->GetIsConnected(); }));
        EXPECT_TRUE(mds.server().waitForClients(1));
    }
    ~LiveMdsFeed() {
        source.reset();
        mgr.reset();
        client.reset();
    }
};
