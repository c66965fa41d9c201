#include "MsgSenderControl.h"

#include "KX2Dialogs.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2BaseSessionModel.h"
#include "Kx2ConnectionManager.h"
#include "Kx2Utils.h"
#include "OrderConfirmations.h"
#include "orderITS.h"
#include "rtCodePage.h"
#include "zubContainers.h"
#include "zubLog.h"
#include "zubLogMask.h"
#include "zubMsgWriter.h"
#include "zubServiceClient.h"

namespace {
std::unique_ptr<TMsgSenderControl> g_sender;

const char kOrdBlocked[] =
    "Connection failure, place/amend/cancel of orders are blocked.  Print order book, log out "
    "Valdrin and wait until system service's advise";
}  // namespace

TMsgSenderControl* TMsgSenderControl::GetInstance() {
    if (!g_sender)
        g_sender = std::make_unique<TMsgSenderControl>();
    return g_sender.get();
}

void TMsgSenderControl::ResetInstance() {
    g_sender.reset();
}

TMsgSenderControl::TMsgSenderControl() : m_subMgrs(std::make_unique<TQuickHash>()) {}

TMsgSenderControl::~TMsgSenderControl() = default;

void TMsgSenderControl::AddSubMgr(const QString& key, TsubMgr* manager) {
    if (!m_subMgrs->Examine(key))
        m_subMgrs->AddItem(key, manager);
}

TsubMgr* TMsgSenderControl::GetSubMgr(const QString& key) const {
    return static_cast<TsubMgr*>(m_subMgrs->Examine(key));
}

bool TMsgSenderControl::HandleSendMessage(const QByteArray& message, const QString& account,
                                          bool userKey, int kind) {
    if (message.isEmpty())
        return false;
    QString key = account;
    if (key.isEmpty()) {
        if (TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance())
            key = session->GetLoginID();
        userKey = TKx2ApplicationProfile::GetInstance().Mode == 1;
    }
    if (key.isEmpty()) {
        zubLogMsg(QStringLiteral("Invalid server instance ID key detected while sending message"),
                  zubLogError);
        return false;
    }
    const QString text = rt::ansiToString(message);
    switch (kind) {
        case OrdDDS:
            return SendMessageToOrdDDS(text, key, userKey);
        case ORD:
            return SendMessageToORD(text, key, userKey);
        case PriceDDS:
            return SendMessageToPriceDDS(text, key, userKey);
        case ITS:
            return SendMessageToITS(text, key, userKey);
        case OrdDepthDDS:
            return SendMessageToOrdDepthDDS(text, key, userKey);
        case MarginM:
            return SendMessageToMarginM(text, key, userKey);
        default:
            return false;
    }
}

bool TMsgSenderControl::SendMessageToOrdDDS(const QString& text, const QString& account,
                                            bool userKey) {
    return sendOn(QStringLiteral("ORDDDS"), text, account, userKey);
}

bool TMsgSenderControl::SendMessageToORD(const QString& text, const QString& account,
                                         bool userKey) {
    return sendOn(QStringLiteral("ORD"), text, account, userKey);
}

bool TMsgSenderControl::SendMessageToITS(const QString& text, const QString& account,
                                         bool userKey) {
    return sendOn(QStringLiteral("ITS"), text, account, userKey);
}

bool TMsgSenderControl::sendOn(const QString& service, const QString& text, const QString& account,
                               bool userKey) {
    TServerInstance* instance =
        TKx2ConnectionManager::GetInstance()->GetServerInstanceByID(account, !userKey);
    if (!instance) {
        zubLogMsg(QStringLiteral("Account %1 can not get the Server Instance!").arg(account),
                  zubLogError);
        return false;
    }
    TSocketInstance* socket = instance->GetSocketInstance(service);
    if (!socket) {
        zubLogMsg(QStringLiteral("Account %1 can not get the %2 socket!").arg(account, service),
                  zubLogError);
        return false;
    }
    zubServiceClient* client = socket->client();
    if (!client)
        return false;
    orderITS* its = orderITS::GetInstance();
    // A calculation places nothing, so it passes no connection guard: on the order-server
    // socket it waits for the session as any request does, and its asker tells the user when
    // no answer comes.
    if (service == QLatin1String("ITS") && text.startsWith(QLatin1String("ORD|calculate|")) &&
        its && its->serviceClient() == client) {
        its->sendITSMessage(text);
        return true;
    }
    const bool orderCommand = service == QLatin1String("ORD") ||
                              (service == QLatin1String("ITS") && text.startsWith("ORD|"));
    // An order command must reach a live, verified link at once: queued in the writer it
    // would go out after a reconnect, when the user may already have placed it again.
    // On the order-server socket the session must be verified as well: before that the
    // server reads no command.
    const bool unverified =
        service == QLatin1String("ITS") && its && its->serviceClient() == client && !its->Verified;
    if (orderCommand && (!client->GetActive() || unverified)) {
        zubLogMsg(QStringLiteral("->%1 blocked, %2|%3")
                      .arg(service,
                           unverified ? QStringLiteral("session not verified")
                                      : QStringLiteral("link down"),
                           maskedCommand(service, text)),
                  zubLogError);
        KX2MessageDlg(QString::fromLatin1(kOrdBlocked), rt::mtError, rt::mbOK, 0);
        return false;
    }
    if (orderCommand)
        watchOrderLink(client, service == QLatin1String("ORD"));
    client->SendMessage(rt::stringToAnsi(text));
    zubLogMsg(QStringLiteral("->%1|").arg(service) + maskedCommand(service, text), zubLogInfo);
    if (orderCommand)
        TOrderConfirmations::GetInstance().noteSent(
            client, service == QLatin1String("ITS") ? text.mid(4) : text);
    return true;
}

void TMsgSenderControl::watchOrderLink(zubServiceClient* client, bool orderLink) {
    if (m_watched.contains(client))
        return;
    m_watched.insert(client);
    QObject::connect(client, &QObject::destroyed, [client] {
        if (g_sender)
            g_sender->m_watched.remove(client);
    });
    TConnectEvent previous = client->OnConnect;
    client->OnConnect = [client, previous, orderLink](QObject* sender, bool up) {
        if (!up) {
            DropUnsentOrderCommands(client, orderLink);
            TOrderConfirmations::GetInstance().linkLost(client);
        } else {
            TOrderConfirmations::GetInstance().linkBack(client);
        }
        if (previous)
            previous(sender, up);
    };
}

int TMsgSenderControl::DropUnsentOrderCommands(zubServiceClient* client, bool orderLink) {
    zubMsgWriter* writer = client ? client->writer() : nullptr;
    if (!writer || writer->Count() == 0)
        return 0;
    // The writer would send these on the next connection, after the user may have acted on
    // the failure: each order command is dropped here and reported instead. On the
    // order-server socket the other requests go too: they are asked again after the next
    // session, and would reach the server before its verify line.
    int dropped = 0;
    while (writer->Count() > 0) {
        const QString line = rt::ansiToString(writer->Pop()).trimmed();
        const bool command = orderLink || line.startsWith(QLatin1String("ORD|"));
        const QString service = orderLink ? QStringLiteral("ORD") : QStringLiteral("ITS");
        if (!command) {
            zubLogMsg(QStringLiteral("Not sent, link lost|") + zubMaskLine(line), zubLogInfo);
            continue;
        }
        zubLogMsg(
            QStringLiteral("Order command not sent, link lost|") + maskedCommand(service, line),
            zubLogError);
        TOrderConfirmations::GetInstance().forget(client, orderLink ? line : line.mid(4));
        ++dropped;
    }
    if (dropped > 0)
        KX2MessageDlg(QString::fromLatin1(kOrdBlocked), rt::mtError, rt::mbOK, 0);
    return dropped;
}

QString TMsgSenderControl::maskedCommand(const QString& service, const QString& text) {
    if (service == QLatin1String("ORDDDS"))
        return zubMaskLine(text);
    // On the order-server socket the command follows the "ORD" word: the pairs begin one
    // field later than on the order socket.
    if (service == QLatin1String("ITS") && text.startsWith(QLatin1String("ORD|")))
        return QStringLiteral("ORD|") + zubMaskLine(PasswordMasker(text.mid(4)));
    // Credit resets carry the order password behind their own word.
    if (service == QLatin1String("ITS") && text.startsWith(QLatin1String("RISK|")))
        return QStringLiteral("RISK|") + zubMaskLine(PasswordMasker(text.mid(5)));
    return zubMaskLine(PasswordMasker(text));
}
void TMsgSenderControl::SendMessageToAllOrdDDS(const QString& text) {
    TKx2ConnectionManager* manager = TKx2ConnectionManager::GetInstance();
    for (const QString& id : manager->InstanceIDs()) {
        TServerInstance* instance = manager->GetServerInstance(id);
        TSocketInstance* socket = instance ? instance->GetSocketInstance("ORDDDS") : nullptr;
        if (!socket || !socket->client())
            continue;
        socket->client()->SendMessage(rt::stringToAnsi(text));
        zubLogMsg(QStringLiteral("->ORDDDS|") + zubMaskLine(text), zubLogInfo);
    }
}
