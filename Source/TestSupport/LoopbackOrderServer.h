#pragma once

// A simulated order server on loopback with the program's order-server client verified on it
// and installed as the instance, for the life of a test scope.

#include "OrderServerSimulator.h"
#include "TempDir.h"
#include "WaitUntil.h"
#include "exchOrder.h"
#include "iZUBOrderList.h"
#include "zubTrade.h"
#include "orderITS.h"
#include "zubServiceClient.h"

#include <gtest/gtest.h>

#include <memory>

namespace kx2test {

class LoopbackOrderServer {
public:
    // The server over a fixture text ("user ..." lines and the like); aeMode binds the client
    // as an executive's. ready() tells whether the client was verified.
    explicit LoopbackOrderServer(const QByteArray& fixture, bool aeMode = false) {
        m_dir.write("its.txt", fixture);
        server = std::make_unique<testpeer::OrderServerSimulator>(m_dir.filePath("its.txt"));
        server->sessionValid = [](const QString&, const QString&) { return true; };
        if (!server->listen())
            return;
        its = std::make_unique<orderITS>();
        client =
            std::make_unique<zubServiceClient>(nullptr, "127.0.0.1", server->its().port(), true);
        client->SetKeepAlive(false);
        its->attachClient(client.get(), aeMode);
        orderITS::SetInstance(its.get());
        client->Connect();
        m_ready = waitUntil([this] { return its->Verified; });
    }
    ~LoopbackOrderServer() {
        orderITS::SetInstance(nullptr);
        client.reset();
        its.reset();
    }
    LoopbackOrderServer(const LoopbackOrderServer&) = delete;
    LoopbackOrderServer& operator=(const LoopbackOrderServer&) = delete;

    bool ready() const { return m_ready; }
    // The session's order list of the mode, fed by this client, installed as the instance.
    std::unique_ptr<TOrderServerOrderList> installOrderList(bool aeMode) const {
        std::unique_ptr<TOrderServerOrderList> list;
        if (aeMode)
            list = std::make_unique<TAEZUBOrderList>();
        else
            list = std::make_unique<TiZUBOrderList>();
        TZUBOrderList::setInstance(list.get());
        return list;
    }

    std::unique_ptr<testpeer::OrderServerSimulator> server;
    std::unique_ptr<orderITS> its;
    std::unique_ptr<zubServiceClient> client;

private:
    TempDir m_dir;
    bool m_ready = false;
};

}  // namespace kx2test
