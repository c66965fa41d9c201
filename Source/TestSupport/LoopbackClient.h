#pragma once

// A service of a server instance pointed at a simulated server on loopback: the instance
// gains the server, and its socket a client without keep-alive, which the caller connects.

#include "Kx2ConnectionManager.h"
#include "zubServiceClient.h"

#include <memory>

namespace kx2test {

inline zubServiceClient* loopbackClient(TServerInstance* instance, const char* service,
                                        quint16 port) {
    instance->AddNewServer(service, "127.0.0.1", false, true, service, port);
    TSocketInstance* socket = instance->GetSocketInstance(service);
    auto owned = std::make_unique<zubServiceClient>(nullptr, "127.0.0.1", socket->port, true);
    owned->SetKeepAlive(false);
    zubServiceClient* client = owned.get();
    socket->AssignedSocket(std::move(owned));
    return client;
}

}  // namespace kx2test
