/*
 * Listens for line-protocol clients and keeps one record per connection, holding its reader, its
 * writer and a closed flag. The record hangs on the socket's Data pointer: clientConnectEvent
 * makes it, and clientDisconnectEvent or the destructor deletes it. Incoming lines go from the
 * reader to OnMessage, and sendMessage queues outgoing ones in the connection's writer. Callers
 * name a client by its object pointer, which clientData looks up among the live connections first.
 */
#include "zubServiceServer.h"

#include "rtSocket.h"
#include "zubIni.h"
#include "zubLog.h"
#include "zubMsgReader.h"

#include <QPointer>

zubServiceServer::zubServiceServer(QObject* owner, const QString& section)
    // A configured server serves the network, on every interface.
    : zubServiceServer(owner, section, QString()) {}

zubServiceServer::zubServiceServer(QObject* owner, const QString& section,
                                   const QString& listenAddress)
    : zubService(owner, section) {
    std::unique_ptr<rt::TCustomIniFile> ini = zubIniFile();
    const QString logFile = ini->ReadString(section, QStringLiteral("logfile"), QString());
    const QString dumpFile = ini->ReadString(section, QStringLiteral("dumpfile"), QString());
    // The log is opened before listening starts, so the first connections are already written to
    // it.
    if (!logFile.isEmpty())
        zubLogOpen(logFile, dumpFile);
    listen(listenAddress);
}

zubServiceServer::zubServiceServer(QObject* owner, int newPort, bool noDelay) : zubService(owner) {
    serviceName = QString::number(newPort);
    host = QStringLiteral("localhost");
    port = newPort;
    nodelay = noDelay;
    delaythreshold = 0;
    // Bound to the loopback address, so that clients on this machine alone can connect.
    listen(QStringLiteral("127.0.0.1"));
}

zubServiceServer::~zubServiceServer() {
    // Records go with their connections; nobody hears about it any more.
    OnConnect = nullptr;
    OnMessage = nullptr;
    for (int i = 0; i < m_serverSocket->ActiveConnections(); ++i) {
        rt::TCustomWinSocket* socket = m_serverSocket->Connections(i);
        delete static_cast<zubClientData*>(socket->Data);
        // A disconnect raised after this finds no record and returns, so nothing is deleted twice.
        socket->Data = nullptr;
    }
    // The server socket is a child and is deleted by the QObject destructor, after this class's
    // members are gone; a disconnect raised then must not reach them.
    m_serverSocket->OnClientDisconnect = nullptr;
}

void zubServiceServer::listen(const QString& address) {
    m_serverSocket = new rt::TServerSocket(this);
    m_serverSocket->OnClientRead = [this](QObject* sender, rt::TCustomWinSocket* socket) {
        clientReadEvent(sender, socket);
    };
    m_serverSocket->OnClientWrite = [this](QObject* sender, rt::TCustomWinSocket* socket) {
        if (zubClientData* record = clientData(socket); record && record->writer)
            record->writer->PushMessage();
        Q_UNUSED(sender);
    };
    m_serverSocket->OnClientConnect = [this](QObject* sender, rt::TCustomWinSocket* socket) {
        clientConnectEvent(sender, socket);
    };
    m_serverSocket->OnClientDisconnect = [this](QObject* sender, rt::TCustomWinSocket* socket) {
        clientDisconnectEvent(sender, socket);
    };
    m_serverSocket->OnClientError = [this](QObject* sender, rt::TCustomWinSocket* socket,
                                           rt::TErrorEvent kind, int& code) {
        clientErrorEvent(sender, socket, kind, code);
    };
    m_serverSocket->setAddress(address);
    m_serverSocket->setPort(port);
    // Opened last, with the handlers in place: a connection accepted without clientConnectEvent
    // would have no record, and its lines would be left unread.
    m_serverSocket->Open();
}

int zubServiceServer::listenPort() const {
    return m_serverSocket->LocalPort();
}

zubClientData* zubServiceServer::clientData(QObject* client) const {
    // Found by address before use: the object may be a connection that has gone.
    rt::TCustomWinSocket* socket = client ? m_serverSocket->connectionAt(client) : nullptr;
    if (!socket)
        return nullptr;
    return static_cast<zubClientData*>(socket->Data);
}

void zubServiceServer::sendMessage(const QByteArray& line, QObject* client) {
    zubClientData* record = clientData(client);
    if (!record || record->closed)
        return;
    // The cast is sound because clientData has just found this pointer among the server's
    // connections.
    auto* socket = static_cast<rt::TCustomWinSocket*>(client);
    if (!socket->Connected())
        return;
    if (!record->writer)
        record->writer = newWriter(socket);
    record->writer->SendMessage(line + "\r\n", queueLimit);
}

// Only marks the connection; the socket is not closed here. sendMessage drops lines from now on,
// and the flags tell an existing reader and writer.
void zubServiceServer::clientClose(QObject* client) {
    zubClientData* record = clientData(client);
    if (!record)
        return;
    // Also the record: a writer made after this would not know the connection is closing.
    record->closed = true;
    if (record->reader)
        record->reader->closed = true;
    if (record->writer)
        record->writer->closed = true;
}

zubClientData* zubServiceServer::CreateClientData() {
    return new zubClientData;
}

void zubServiceServer::clientConnectEvent(QObject*, rt::TCustomWinSocket* socket) {
    zubLogMsg(QStringLiteral("Connected to Client> Local %1:%2 to Remote %3:%4")
                  .arg(socket->LocalAddress())
                  .arg(socket->LocalPort())
                  .arg(socket->RemoteAddress())
                  .arg(socket->RemotePort()),
              zubLogInfo);
    // Attached before OnConnect, so that the handler can already call sendMessage for this client.
    socket->Data = CreateClientData();
    if (nodelay)
        setNoDelayOption(socket);
    if (OnConnect)
        OnConnect(socket, true);
}

void zubServiceServer::clientReadEvent(QObject*, rt::TCustomWinSocket* socket) {
    auto* record = static_cast<zubClientData*>(socket->Data);
    if (!record)
        return;
    if (!record->reader)
        record->reader = CreateMessageReader(socket);
    QPointer<zubServiceServer> self(this);
    bool canRead = true;
    for (;;) {
        const QByteArray line = record->reader->nextMessage(canRead);
        if (line.isEmpty())
            return;
        // Lines are taken even when OnMessage is unset, so the input is used up and not left
        // waiting. The client's keep-alive line is dropped here: the handler does not see it and
        // no answer is sent.
        if (line == "PING|" || !OnMessage)
            continue;
        try {
            OnMessage(socket, line);
        } catch (const std::exception& e) {
            dumpTrace(e, line);
        }
        // The handler dropped the connection (its record went) or freed us.
        if (!self || socket->Data != record)
            return;
    }
}

void zubServiceServer::clientDisconnectEvent(QObject*, rt::TCustomWinSocket* socket) {
    auto* record = static_cast<zubClientData*>(socket->Data);
    if (!record)
        return;
    // The handler runs while the record is still attached, so the socket's Data is valid in there.
    // An exception is caught here because the record must still be freed below.
    if (OnConnect) {
        try {
            OnConnect(socket, false);
        } catch (const std::exception& e) {
            zubLogTrace(e, QStringLiteral("Exception in disconnect callback"));
        }
    }
    record->closed = true;
    // Detached before the delete: an error of kind Disconnect and the disconnect event may both
    // come for one socket, and the second then finds null and returns.
    socket->Data = nullptr;
    delete record;
}

void zubServiceServer::clientErrorEvent(QObject* sender, rt::TCustomWinSocket* socket, int kind,
                                        int& code) {
    if (kind == rt::eeDisconnect && socket)
        clientDisconnectEvent(sender, socket);
    zubLogMsg(errorKindWord(kind) + QStringLiteral(" Socket error ") + QString::number(code),
              zubLogWarning);
    code = 0;
}

void zubServiceServer::SetOnMessageDelay(const TMessageDelayEvent& handler) {
    zubService::SetOnMessageDelay(handler);
    // Writers already made get the handler here; a connection without one takes it from newWriter
    // at its first send.
    for (int i = 0; i < m_serverSocket->ActiveConnections(); ++i) {
        auto* record = static_cast<zubClientData*>(m_serverSocket->Connections(i)->Data);
        if (record && record->writer)
            record->writer->OnMessageDelay = handler;
    }
}
