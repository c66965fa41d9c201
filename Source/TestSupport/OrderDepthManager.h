#pragma once

// The subscription manager of a server instance's order distribution (ORDDDS), on a client
// of its own (not connected: the test connects it when it needs the server), registered
// with the message sender as "<instance>_ORDDDS", where the models look it up.

#include "Kx2ConnectionManager.h"
#include "MsgSenderControl.h"
#include "kxSubMgr.h"
#include "zubServiceClient.h"

#include <memory>

namespace kx2test {

inline std::unique_ptr<TkxSubMgr> attachOrderDepthManager(TServerInstance* instance) {
    TSocketInstance* socket = instance->GetSocketInstance(QStringLiteral("ORDDDS"));
    auto client = std::make_unique<zubServiceClient>(nullptr, QStringLiteral("127.0.0.1"),
                                                     socket->port, true);
    client->SetKeepAlive(false);
    socket->AssignedSocket(std::move(client));
    auto manager = std::make_unique<TkxSubMgr>(socket->client());
    TMsgSenderControl::GetInstance()->AddSubMgr(instance->instanceId + QStringLiteral("_ORDDDS"),
                                                manager.get());
    return manager;
}

}  // namespace kx2test
