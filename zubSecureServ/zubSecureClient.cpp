/*
 * Drives the client end of the link by passing frames and lines between the socket, the key
 * exchange and the owner's OnMessage. ConnectEvent sends the request, processMessage answers the
 * public key with an offered key and takes the acceptance, and SendMessage then wraps lines in
 * payload frames. Three flags, handshakePending, renewing and refused, decide whether a line is
 * sent or held in pendingMessages. A key moves from pendingKey to sessionKey on acceptance, so
 * both ends switch at the same point of the stream. Losing the link, a timeout or a failed offer
 * sets handshakePending again while encryption is wanted, and the held lines wait for the next
 * key.
 */
#include "zubSecureClient.h"

#include "rtCodePage.h"
#include "rtDialogs.h"
#include "rtSocket.h"
#include "rtSysUtils.h"
#include "zubBinaryMsg.h"
#include "zubIni.h"
#include "zubLog.h"
#include "zubLogMask.h"

#include <QCoreApplication>
#include <QPointer>

bool zubAllowPlainFallback(const QString& section) {
    if (section.isEmpty())
        return false;
    const QString value =
        zubIniFile()->ReadString(section, QStringLiteral("AllowPlainFallback"), QString());
    // Only the first character counts: "yes" and "Y" switch it on, while "1", "true" or a missing
    // entry leave it off.
    return value.startsWith(QLatin1Char('Y'), Qt::CaseInsensitive);
}

void zubReportEncryptionRefused(const QString& server, bool& told) {
    zubLogMsg(QStringLiteral("Server %1 refused encryption; the connection stays closed and "
                             "nothing is sent in clear text")
                  .arg(server),
              zubLogError);
    // With no application object there is no event loop to show a dialog from, so told stays false
    // and a later refusal can still be shown. The log entry above is written each time.
    if (told || !QCoreApplication::instance())
        return;
    told = true;
    const QString text = QStringLiteral(
                             "The server %1 refused the encrypted connection. The connection stays "
                             "closed.")
                             .arg(server);
    // The text is captured by value and the application object is the context, so the notice
    // doesn't depend on the client still existing when it runs.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [text] { rt::MessageDlg(text, rt::mtError, rt::mbOK); },
        Qt::QueuedConnection);
}

// Called inside the base class argument list of both constructors, which is the one place that
// runs before the base constructor. The owner passes through unchanged.
QObject* zubSecureClient::loadingSecurity(QObject* owner) {
    // The library is loaded before anything of the connection is made.
    if (!SecurityDLLInitialized)
        LoadzubSecurity();
    return owner;
}

zubSecureClient::zubSecureClient(QObject* owner, const QString& section)
    : zubServiceClient(loadingSecurity(owner), section) {
    initSecurityDLL();
    Initialize();
    allowPlainFallback = zubAllowPlainFallback(section);
}

zubSecureClient::zubSecureClient(QObject* owner, const QString& host, int port, bool nodelay)
    : zubServiceClient(loadingSecurity(owner), host, port, nodelay) {
    initSecurityDLL();
    Initialize();
}

zubSecureClient::~zubSecureClient() {
    keyTimer.stop();
    handshakeTimer.stop();
}

// Neither timer starts here: keyTimer waits for an accepted key, handshakeTimer for an exchange.
// With securityWanted set, the first ConnectEvent begins a handshake.
void zubSecureClient::Initialize() {
    sessionKey.clear();
    pendingKey.clear();
    handshakePending = false;
    secured = false;
    securityWanted = true;
    pendingMessages.clear();
    libraryKeyBlob.clear();
    libraryKeyLength = 0;
    keyTimer.setInterval(KeyRenewalInterval);
    keyTimer.OnTimer = [this] { OnKeyExpire(); };
    handshakeTimer.setSingleShot(true);
    handshakeTimer.OnTimer = [this] { OnHandshakeTimeout(); };
}

void zubSecureClient::initSecurityDLL() {
    method = emDES;
    if (!SecurityDLLInitialized)
        LoadzubSecurity();
    const QString wanted = zubIniFile()->ReadString(QStringLiteral("CLIENT APP"),
                                                    QStringLiteral("EncryptionMethod"), QString());
    if (!wanted.isEmpty() && rt::SameText(wanted, QStringLiteral("AES")))
        method = emAES;
    // Both AES entries are required, since the link enciphers and deciphers. The choice also fixes
    // the length of the generated key and the name sent with it, so all three stay in step.
    if (method == emAES && !(hLib && zubSecurityHasAES())) {
        method = emDES;
        zubLogMsg(QStringLiteral("Load zubSecurityLib DLL Failed."), zubLogInfo);
    }
}

void zubSecureClient::startHandshakeTimer() {
    handshakeTimer.start(handshakeTimeout);
}

void zubSecureClient::failHandshake(const QString& reason) {
    // Held lines stay held: they go out once a later handshake succeeds.
    zubLogMsg(QStringLiteral("Secure handshake with %1 failed: %2").arg(serviceName, reason),
              zubLogError);
    handshakeTimer.stop();
    // With no key on offer, a late acceptance is ignored by processMessage.
    pendingKey.clear();
    renewing = false;
    // Set before Close, so a line sent while the link is closing is held.
    handshakePending = true;
    Close();
}

void zubSecureClient::OnHandshakeTimeout() {
    // The same timer guards a first handshake, a renewal and a requested switch-off. A timeout
    // that arrives after the exchange has ended finds both flags clear and does nothing.
    if (!handshakePending && !renewing)
        return;
    failHandshake(QStringLiteral("no answer within %1 ms").arg(handshakeTimeout));
}

void zubSecureClient::initSecurity() {
    TZUBBinaryFieldMsg frame(opSecurityRequest);
    // Attribute 40 tells the server that this side can use a key in the library's own format. The
    // answer carries the same attribute when its key is in that format.
    if (RSA_Public_Encrypt)
        frame.setAttribute(40, "1");
    handshakePending = true;
    startHandshakeTimer();
    SendMessage(frame.AsString());
}

void zubSecureClient::cancelSecurity() {
    // Set before the frame leaves, so that securityCancelled takes the echo as the answer to this
    // request and not as a refusal.
    cancelRequested = true;
    SendMessage(TZUBBinaryFieldMsg(opSecurityCancel).AsString());
}

// Offers a fresh key, 32 bytes for AES or 8 for DES, enciphered with whichever server key is
// stored. It serves the first handshake and each renewal, and sessionKey stays untouched until the
// server accepts. Both failure paths leave pendingKey empty, which is how OnKeyExpire notices
// them.
void zubSecureClient::initCipherKey() {
    pendingKey = generateRandomString(method == emAES ? 32 : 8);
    if (pendingKey.isEmpty()) {
        failHandshake(QStringLiteral("no random session key"));
        return;
    }
    const QByteArray enciphered =
        libraryKeyBlob.isEmpty() ? RSAEncrypt(pendingKey, serverPublicKey)
                                 : RSAPublicEncrypt(pendingKey, libraryKeyBlob, libraryKeyLength);
    // The key never goes out as it is.
    if (enciphered.isEmpty()) {
        failHandshake(QStringLiteral("the session key cannot be enciphered with the server's key"));
        return;
    }
    TZUBBinaryFieldMsg frame(opSessionKey);
    frame.setAttribute(20, method == emAES ? "AES" : "DES");
    frame.setAttribute(21, enciphered);
    SendMessage(frame.AsString());
}

// Text messages come back unchanged and payload frames come back deciphered. Control frames are
// used up here and give an empty result. A message that starts with NUL but doesn't parse is
// dropped, so it can't reach the owner as text.
QByteArray zubSecureClient::processMessage(const QByteArray& message, rt::TCustomWinSocket*) {
    if (message.isEmpty())
        return QByteArray();
    const TZUBBinaryFieldMsg frame(message);
    if (frame.invalid)
        return message.at(0) != '\0' ? message : QByteArray();
    switch (frame.getOpCode()) {
        case opPublicKey:
            if (frame.getAttribute(40) == "1") {
                libraryKeyBlob = frame.getAttribute(10);
                // A length that isn't a number becomes 0, which RSAPublicEncrypt refuses, so the
                // offer ends in failHandshake.
                libraryKeyLength = rt::StrToIntDef(QString::fromLatin1(frame.getAttribute(11)), 0);
            } else {
                serverPublicKey.n = frame.getAttribute(10);
                serverPublicKey.e = frame.getAttribute(11);
            }
            initCipherKey();
            break;
        case opSessionAccepted: {
            // An acceptance with no key on offer (a repeated answer) would leave no key at all.
            if (pendingKey.isEmpty())
                break;
            const bool wasSecured = secured;
            // The key and all flags must change before releasePendingMsg, because SendMessage
            // would otherwise hold the lines again or use the old key.
            sessionKey = pendingKey;
            pendingKey.clear();
            secured = true;
            handshakePending = false;
            renewing = false;
            handshakeTimer.stop();
            releasePendingMsg();
            // A renewal finds secured already set and doesn't raise OnSecured again. By now the
            // held lines have been handed to the writer.
            if (!wasSecured && OnSecured)
                OnSecured(this);
            if (!keyTimer.isActive())
                keyTimer.start();
            break;
        }
        case opSecurityCancel:
            securityCancelled();
            break;
        case opPayload:
            if (!secured)
                break;
            if (method == emAES)
                return AESMsgDecrypt(sessionKey, frame.getAttribute(22));
            // MsgEncrypt fills the last DES block with spaces, so the deciphered text has to be
            // trimmed. The AES entry reports its own length.
            return trimPayload(MsgDecrypt(sessionKey, frame.getAttribute(22)));
        default:
            break;
    }
    return QByteArray();
}

// Handles frame 112 in both its meanings: the echo of our own request, or a refusal by the server.
// The keys go in either case. An unasked refusal without allowPlainFallback closes the link,
// otherwise the held lines go out as plain text.
void zubSecureClient::securityCancelled() {
    const bool asked = cancelRequested || !securityWanted;
    cancelRequested = false;
    sessionKey.clear();
    pendingKey.clear();
    renewing = false;
    secured = false;
    handshakeTimer.stop();
    keyTimer.stop();
    libraryKeyBlob.clear();
    libraryKeyLength = 0;
    if (!asked && !allowPlainFallback) {
        // The held lines, the session line among them, never go out in clear text.
        refused = true;
        handshakePending = true;
        autoReconnect = false;
        reconnectTimer.stop();
        zubReportEncryptionRefused(serviceName, userToldOfRefusal);
        // Not inside the read event that brought the frame.
        QMetaObject::invokeMethod(
            this, [this] { zubServiceClient::Close(); }, Qt::QueuedConnection);
        return;
    }
    if (!asked)
        zubLogMsg(QStringLiteral("Server %1 refused encryption; lines go on in clear text")
                      .arg(serviceName),
                  zubLogWarning);
    // securityWanted may still be true here. With secured false, SendMessage takes its plain
    // branch, while the next connect asks for encryption again.
    handshakePending = false;
    releasePendingMsg();
}

// The order of the tests matters. A refused link is checked before the socket is opened, frames
// pass before the hold, and only a line that passes both is enciphered or sent plain. A line for a
// closed link opens it and is held if encryption is wanted.
void zubSecureClient::SendMessage(const QByteArray& line) {
    if (!InitialSocket())
        return;
    if (refused) {
        // A refused link is not opened again by a line; it waits for an explicit connect.
        if (!line.isEmpty() && line.at(0) != '\0')
            pendingMessages.append(line);
        return;
    }
    if (!clientSocket->Active() && !connecting) {
        connecting = true;
        clientSocket->Open();
    }
    if (!m_writer) {
        m_writer = CreateMessageWriter(clientSocket->Socket());
        m_writer->keepNul = true;
        m_writer->delayThreshold = 0;
    }
    // Frames begin with NUL and skip the hold. If they waited like lines, the handshake would wait
    // for itself.
    if (line.isEmpty() || line.at(0) == '\0') {
        m_writer->SendMessage(line, 0);
        return;
    }
    // Until the link is up and a key agreed on it, nothing can be enciphered for it.
    if (handshakePending || renewing || (securityWanted && !GetIsConnected())) {
        pendingMessages.append(line);
        return;
    }
    if (secured && securityWanted) {
        const QByteArray cipher =
            method == emAES ? AESMsgEncrypt(sessionKey, line) : MsgEncrypt(sessionKey, line);
        TZUBBinaryFieldMsg frame(opPayload);
        // A line that can't be enciphered or doesn't fit the frame is dropped and logged in masked
        // form; it doesn't fall through to the plain branch.
        if (cipher.isEmpty() || !frame.setAttribute(22, cipher)) {
            zubLogMsg(QStringLiteral("Line not sent, it cannot be enciphered: ") +
                          rt::ansiToString(zubMaskLine(line)),
                      zubLogError);
            return;
        }
        m_writer->SendMessage(frame.AsString(), 0);
        return;
    }
    // The line end added here is also what reclaimUnsent looks for when it takes a plain line
    // back.
    m_writer->SendMessage(line + "\r\n", 0);
}

// Sends the held lines oldest first. Callers clear handshakePending and renewing beforehand; with
// either still set, SendMessage would put each line back at the end of the list.
void zubSecureClient::releasePendingMsg() {
    while (!pendingMessages.isEmpty())
        SendMessage(pendingMessages.takeFirst());
}

void zubSecureClient::ReadEvent(QObject*, rt::TCustomWinSocket* socket) {
    if (!m_reader)
        m_reader = std::make_unique<zubBinaryMsgReader>(socket);
    // OnSecured and OnMessage run the owner's code, which may delete this client. The pointer is
    // tested after each before any member is touched.
    QPointer<zubSecureClient> self(this);
    bool canRead = true;
    for (;;) {
        const QByteArray message = m_reader->nextMessage(canRead);
        if (message.isEmpty())
            return;
        const QByteArray line = processMessage(message, socket);
        if (!self)
            return;
        if (line.isEmpty() || !OnMessage)
            continue;
        try {
            OnMessage(clientSocket, line);
        } catch (const std::exception& e) {
            // A failing handler costs only its own line; the loop goes on with the next message.
            dumpTrace(e, line);
        }
        if (!self)
            return;
    }
}

void zubSecureClient::Connect() {
    if (refused) {
        // The held lines are kept. With refused cleared, SendMessage still holds new ones until
        // the link is up and keyed.
        refused = false;
        handshakePending = false;
        autoReconnect = true;
    }
    zubServiceClient::Connect();
}

void zubSecureClient::DisconnectEvent(QObject* sender, rt::TCustomWinSocket* socket) {
    // Runs ahead of the base class handler because linkLost still has to empty the writer.
    if (!disconnectLogged)
        linkLost();
    zubServiceClient::DisconnectEvent(sender, socket);
}

// sessionKey and secured are left as they are on purpose: reclaimUnsent needs both to read back
// what the writer still holds.
void zubSecureClient::linkLost() {
    keyTimer.stop();
    handshakeTimer.stop();
    pendingKey.clear();
    renewing = false;
    cancelRequested = false;
    if (!securityWanted)
        return;
    handshakePending = true;
    reclaimUnsent();
}

void zubSecureClient::reclaimUnsent() {
    if (!m_writer)
        return;
    QList<QByteArray> unsent;
    while (m_writer->Count() > 0) {
        const QByteArray entry = m_writer->Pop();
        if (entry.isEmpty())
            continue;
        if (entry.at(0) != '\0') {
            // A clear-text line of a link that ran plain after an allowed fall-back.
            if (!secured && entry.endsWith("\r\n"))
                unsent.append(entry.chopped(2));
            continue;
        }
        const TZUBBinaryFieldMsg frame(entry);
        // A frame cut by the loss no longer parses; what it carried went with the link.
        if (frame.invalid || frame.getOpCode() != opPayload || sessionKey.isEmpty())
            continue;
        const QByteArray cipher = frame.getAttribute(22);
        const QByteArray line = method == emAES ? AESMsgDecrypt(sessionKey, cipher)
                                                : trimPayload(MsgDecrypt(sessionKey, cipher));
        if (!line.isEmpty())
            unsent.append(line);
    }
    // Unsent lines are older than the held ones and go first: A and B from the writer with C
    // already held give A, B, C.
    pendingMessages = unsent + pendingMessages;
}

void zubSecureClient::ConnectEvent(QObject* sender, rt::TCustomWinSocket* socket) {
    // Bytes left from the last link would be cut as the start of this one.
    if (m_reader)
        m_reader->clearBuffer();
    if (securityWanted) {
        // The request goes out before the base class reacts to the connection, and it sets
        // handshakePending, so lines sent from there are held behind it.
        initSecurity();
        zubServiceClient::ConnectEvent(sender, socket);
        return;
    }
    // A link closed while security was being switched off has nothing left to wait for.
    handshakePending = false;
    renewing = false;
    zubServiceClient::ConnectEvent(sender, socket);
    releasePendingMsg();
}

// Renews the key on a live link without asking for the public key again. Until the acceptance
// arrives, incoming payloads are still deciphered with the old sessionKey while outgoing lines
// wait.
void zubSecureClient::OnKeyExpire() {
    // An offer queued on a dead link would reach the next one ahead of its own handshake.
    if (!securityWanted || !secured || handshakePending || renewing || !GetIsConnected())
        return;
    initCipherKey();
    if (pendingKey.isEmpty())
        return;  // failed and closed the link
    renewing = true;
    startHandshakeTimer();
}

// Without a connection only the wish is stored, and the next ConnectEvent acts on it. Switching
// off holds lines until the echo arrives; if none comes, the timeout closes the link and the next
// one runs plain.
void zubSecureClient::setSecurity(bool on) {
    if (GetIsConnected() && on != securityWanted) {
        if (on) {
            initSecurity();
        } else {
            cancelSecurity();
            startHandshakeTimer();
        }
        handshakePending = true;
    }
    securityWanted = on;
}
