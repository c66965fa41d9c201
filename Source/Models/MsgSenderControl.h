#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>

#include <memory>

class TQuickHash;
class TsubMgr;
class zubServiceClient;

// The one place that sends a message on behalf of an account: it finds the account's server
// instance, takes the socket of the wanted service ("ORDDDS", "ORD" or "ITS") and writes the
// message there. It also keeps the market-data subscription managers of the instances'
// sockets, under the instance id + "_" + service name, for the order list and the account
// models to find.
class TMsgSenderControl {
public:
    enum ServiceKind { OrdDDS = 0, ORD = 1, PriceDDS = 2, ITS = 3, OrdDepthDDS = 4, MarginM = 5 };

    static TMsgSenderControl* GetInstance();
    // Frees the instance (tests).
    static void ResetInstance();

    TMsgSenderControl();
    ~TMsgSenderControl();

    // Keeps the first manager of a key; not owned.
    void AddSubMgr(const QString& key, TsubMgr* manager);
    TsubMgr* GetSubMgr(const QString& key) const;

    // Sends for an account (the session's user when empty). False when nothing was written:
    // an empty message, no instance, no socket, no client or, for "ORD", a link that is
    // down (the user is told that order commands are blocked).
    bool HandleSendMessage(const QByteArray& message, const QString& account, bool userKey,
                           int kind);
    bool SendMessageToOrdDDS(const QString& text, const QString& account, bool userKey);
    bool SendMessageToORD(const QString& text, const QString& account, bool userKey);
    bool SendMessageToITS(const QString& text, const QString& account, bool userKey);
    bool SendMessageToPriceDDS(const QString&, const QString&, bool) { return false; }
    bool SendMessageToOrdDepthDDS(const QString&, const QString&, bool) { return false; }
    bool SendMessageToMarginM(const QString&, const QString&, bool) { return false; }
    // On the "ORDDDS" socket of every server instance that has one.
    void SendMessageToAllOrdDDS(const QString& text);

    // The text as the log shows it: order passwords (510) and the secrets of every line
    // masked.
    static QString maskedCommand(const QString& service, const QString& text);

    // Drops what a link's writer still holds when the link is lost, reporting each order
    // command (every line of an order link, the "ORD|" lines of the order-server link);
    // returns how many commands.
    static int DropUnsentOrderCommands(zubServiceClient* client, bool orderLink = true);

private:
    void watchOrderLink(zubServiceClient* client, bool orderLink);
    bool sendOn(const QString& service, const QString& text, const QString& account, bool userKey);

    std::unique_ptr<TQuickHash> m_subMgrs;
    QSet<zubServiceClient*> m_watched;
};
