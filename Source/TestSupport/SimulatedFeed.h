#pragma once

// A subscription manager on the market-data simulator over loopback: the simulator answers
// at once (no update interval), and the call returns once the client is connected and the
// simulator has seen it, so the first subscription is never lost.

#include "MdsSimulator.h"
#include "WaitUntil.h"
#include "subMgr.h"
#include "zubServiceClient.h"

#include <gtest/gtest.h>

#include <memory>

namespace kx2test {

inline void connectSimulatedFeed(testpeer::MdsSimulator& mds,
                                 std::unique_ptr<zubServiceClient>& client,
                                 std::unique_ptr<TsubMgr>& mgr) {
    mds.setUpdateInterval(0);
    ASSERT_TRUE(mds.listen());
    client = std::make_unique<zubServiceClient>(nullptr, "127.0.0.1", mds.port(), false);
    mgr = std::make_unique<TsubMgr>(client.get());
    client->Connect();
    ASSERT_TRUE(kx2test::waitUntil([&] { return client->GetIsConnected(); }));
    ASSERT_TRUE(mds.server().waitForClients(1));
}

}  // namespace kx2test
