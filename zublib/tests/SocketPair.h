#pragma once

#include "rtSocket.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <QByteArray>

// A connected pair over 127.0.0.1: our client socket component on one end and an accepted
// connection of a server socket on the other, each collecting what it receives unless told
// to stop reading.
struct SocketPair {
    rt::TServerSocket server;
    rt::TClientSocket client;
    rt::TCustomWinSocket* peer = nullptr;
    QByteArray peerGot;
    bool peerReads = true;
    std::function<void()> OnClientRead;
    std::function<void()> OnClientWrite;

    SocketPair() {
        server.setAddress("127.0.0.1");
        server.OnClientConnect = [this](QObject*, rt::TCustomWinSocket* s) { peer = s; };
        server.OnClientRead = [this](QObject*, rt::TCustomWinSocket* s) {
            if (peerReads)
                drain(s);
        };
        server.Open();
        client.setHost("127.0.0.1");
        client.setPort(server.LocalPort());
        client.OnRead = [this](QObject*, rt::TCustomWinSocket*) {
            if (OnClientRead)
                OnClientRead();
        };
        client.OnWrite = [this](QObject*, rt::TCustomWinSocket*) {
            if (OnClientWrite)
                OnClientWrite();
        };
        client.Open();
        EXPECT_TRUE(kx2test::waitUntil([&] { return client.Socket()->Connected() && peer; }));
    }

    void drain(rt::TCustomWinSocket* s) {
        char buf[65536];
        int n;
        while ((n = s->ReceiveBuf(buf, sizeof buf)) > 0)
            peerGot.append(buf, n);
    }

    void resumeReading() {
        peerReads = true;
        drain(peer);
    }

    rt::TCustomWinSocket* socket() const { return client.Socket(); }
};
