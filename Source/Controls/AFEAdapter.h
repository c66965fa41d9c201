#pragma once

#include "zubMsgReader.h"
#include "zubServiceServer.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>

// One AFE message: the symbol and the price text at their fixed places of the frame.
class TAFEData {
public:
    // Positions count from 1 at the ":" that opens the frame: 23-33 symbol, 34-43 price.
    static TAFEData CreateFromMsg(const QByteArray& frame);
    QString symbol;
    QString price;
};

// Cuts AFE frames (":" ... "~") out of a connection's byte stream instead of lines.
class TAFEMsgReader : public zubMsgReader {
public:
    // A peer that sends this much without a frame end is not an AFE application.
    static constexpr int MaxPendingBytes = 64 * 1024;

    using zubMsgReader::zubMsgReader;
    QByteArray getMessageFromBuffer() override;
    // Set once the buffer outgrew MaxPendingBytes without a "~"; the buffer is dropped.
    bool overflow = false;

private:
    // Frames are cut by getMessageFromBuffer's framing, not as lines.
    QByteArrayView lineFromBuffer() override { return heldLine(); }
};

// The AFE server of one INI section: each connection reads AFE frames. It listens on
// 127.0.0.1 unless the section's host names another address, and takes connections only
// from the hosts of CLIENT APP AFEAllowedHosts (comma list, default 127.0.0.1).
class TAFEServiceServer : public zubServiceServer {
    Q_OBJECT
public:
    TAFEServiceServer(QObject* owner, const QString& section);

    std::unique_ptr<zubMsgReader> CreateMessageReader(rt::TCustomWinSocket* socket) override;
    void clientReadEvent(QObject* sender, rt::TCustomWinSocket* socket) override;
    void clientConnectEvent(QObject* sender, rt::TCustomWinSocket* socket) override;

    QStringList allowedHosts;
};

// Lets an outside AFE application push a symbol and a price into the program: the price
// becomes the symbol's copy-price attribute 1001 and every attribute-selection listener
// (the tickets, through the event hub) receives the pick. Each message is logged to the
// day's AFE log when CLIENT APP AFELogFile names one.
class TAFEAdapter : public QObject {
    Q_OBJECT
public:
    // Creates and opens the server of the section; any failure leaves the adapter inactive.
    TAFEAdapter(QObject* owner, const QString& section);
    ~TAFEAdapter() override;

    void OnReceiveMessage(QObject* clientSocket, const QByteArray& message);
    void WriteAFELog(const QByteArray& message);
    void HandleCopyPrice(const QString& symbol, const QString& price);

    bool active = false;
    TAFEServiceServer* server = nullptr;  // child
    QString host;
    int port = 0;
    QString logFile;
    bool logging = false;

    // Symbols are letters, digits and "."; prices plain decimal numbers.
    static bool IsValidSymbol(const QString& symbol);
    static bool IsValidPrice(const QString& price);

private:
    QDate m_lastLogDate;  // the day of this adapter's last log line
};
