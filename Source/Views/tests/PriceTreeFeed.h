#pragma once

#include "FrozenClock.h"
#include "Kx2EventMgr.h"
#include "MdsSimulator.h"
#include "SimulatedFeed.h"
#include "PriceTreeFrame.h"
#include "UserConfigMgr.h"
#include "WaitUntil.h"
#include "subMgr.h"
#include "zubServiceClient.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>

// The price server on loopback with the product tree's instruments (an index class with
// futures, spreads and options, a metals exchange with its category lists), a fresh
// configuration store and event hub.
struct TreeFeed : ::testing::Test {
    kx2test::FrozenClock clock{kx2test::fixturesDay()};
    QTemporaryDir dir;
    testpeer::MdsSimulator mds{
        QStringLiteral(KX2_REPO_DIR "/Source/Views/tests/fixtures/pricetree_mds.txt")};
    std::unique_ptr<zubServiceClient> client;
    std::unique_ptr<TsubMgr> mgr;

    void SetUp() override {
        TUserConfigMgr::SetInstance(std::make_unique<TUserConfigMgr>(dir.filePath("user")));
        TKx2EventMgr::ResetInstance();
        kx2test::connectSimulatedFeed(mds, client, mgr);
    }
    void TearDown() override {
        mgr.reset();
        client.reset();
        TKx2EventMgr::ResetInstance();
        TUserConfigMgr::SetInstance(nullptr);
    }

    int requestsFor(const QByteArray& key) const {
        int n = 0;
        for (const QByteArray& line : mds.requests())
            if (line.startsWith("open|" + key + "|"))
                ++n;
        return n;
    }
};

// The captions of a node's children.
inline QStringList captions(const TPriceTreeNode* node) {
    QStringList out;
    for (int i = 0; node && i < node->Count(); ++i)
        out << node->Child(i)->Text;
    return out;
}
