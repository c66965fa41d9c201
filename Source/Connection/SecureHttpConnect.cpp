#include "SecureHttpConnect.h"

#include "rtCodePage.h"
#include "zubBinaryMsg.h"
#include "zubLog.h"
#include "zubLogMask.h"

namespace {

// The length of the frame at the front of the bytes (lead byte 0, header length, body
// length): -1 when it cannot be a frame, 0 while the lead is incomplete. Body lengths with
// bit 31 set, and frames past the limit, are refused, as the binary reader refuses them.
qint64 tunnelFrameLength(const QByteArray& bytes) {
    if (bytes.size() <= 5)
        return 0;
    const quint32 body = quint32(getIntegerFromString(bytes, 3, 4));
    const qint64 length = qint64(uchar(bytes.at(1))) + body;
    if ((body & 0x80000000u) || uchar(bytes.at(1)) < 6 ||
        length > TSecureHttpConnect::MaxFrameLength)
        return -1;
    return length;
}

}  // namespace

TSecureHttpConnect::TSecureHttpConnect(const QString& sectionName) : ThttpConnect(sectionName) {
    InitData();
}

TSecureHttpConnect::TSecureHttpConnect(const QString& host, int port) : ThttpConnect(host, port) {
    InitData();
}

TSecureHttpConnect::~TSecureHttpConnect() {
    *alive = false;
    heldLines.clear();
}

void TSecureHttpConnect::InitData() {
    cipherKey.clear();
    proposedKey.clear();
    handshaking = false;
    secured = false;
    heldLines.clear();
    keyTimer = std::make_unique<rt::ClockTimer>();
    keyTimer->setInterval(KeyLifetimeMs);
    keyTimer->OnTimer = [this] { OnKeyExpire(); };
    handshakeTimer = std::make_unique<rt::ClockTimer>();
    handshakeTimer->setSingleShot(true);
    handshakeTimer->setInterval(HandshakeTimeoutMs);
    handshakeTimer->OnTimer = [this] { OnHandshakeTimeout(); };
}

QString TSecureHttpConnect::linkName() const {
    return QStringLiteral("%1:%2").arg(targetHost).arg(targetPort);
}

// ---- Outgoing ---------------------------------------------------------------------------

bool TSecureHttpConnect::filterOut(const QByteArray& data, QByteArray& out) {
    // Frames of the key exchange go as they are, also while lines are held.
    if (data.isEmpty() || data.at(0) == '\0') {
        out = data;
        return true;
    }
    if (handshaking) {
        heldLines.push_back(data);
        return false;
    }
    out = EncryptMsg(data);
    return !out.isEmpty();
}

void TSecureHttpConnect::sendMessage(const QByteArray& data) {
    QByteArray out;
    if (filterOut(data, out))
        ThttpConnect::sendMessage(out);
}

void TSecureHttpConnect::AppendOutput(const QByteArray& data) {
    QByteArray out;
    if (filterOut(data, out))
        ThttpConnect::AppendOutput(out);
}

QByteArray TSecureHttpConnect::EncryptMsg(const QByteArray& data) {
    if (!secured)
        return data;
    const QByteArray cipher = MsgEncrypt(cipherKey, data);
    TZUBBinaryFieldMsg frame(opPayload);
    // A line that cannot be enciphered is dropped, never sent in the clear.
    if (cipher.isEmpty() || !frame.setAttribute(22, cipher)) {
        zubLogMsg(QStringLiteral("Line not sent, it cannot be enciphered: ") +
                      rt::ansiToString(zubMaskLine(data.trimmed())),
                  zubLogError);
        return QByteArray();
    }
    return frame.AsString();
}

void TSecureHttpConnect::initSecurity() {
    handshaking = true;
    handshakeTimer->start();
    ThttpConnect::sendMessage(TZUBBinaryFieldMsg(opSecurityRequest).AsString());
}

void TSecureHttpConnect::initCipherKey() {
    proposedKey = generateRandomString(8);
    const QByteArray wrapped =
        proposedKey.isEmpty() ? QByteArray() : RSAEncrypt(proposedKey, serverKey);
    if (wrapped.isEmpty()) {
        // The key never goes out as it is. A first exchange starts over when its time
        // runs out; a re-key is tried again at the next expiry.
        zubLogMsg(
            QStringLiteral("Secure tunnel %1: no session key can be proposed").arg(linkName()),
            zubLogError);
        proposedKey.clear();
        return;
    }
    TZUBBinaryFieldMsg frame(opSessionKey);
    frame.setAttribute(20, "DES");
    frame.setAttribute(21, wrapped);
    ThttpConnect::sendMessage(frame.AsString());
}

void TSecureHttpConnect::releasePendingMsg() {
    const std::weak_ptr<bool> stillHere = alive;
    while (!heldLines.empty()) {
        const QByteArray line = heldLines.front();
        heldLines.pop_front();
        sendMessage(line);
        if (stillHere.expired())
            return;
    }
}

void TSecureHttpConnect::OnKeyExpire() {
    if (secured && !handshaking)
        initCipherKey();
}

void TSecureHttpConnect::OnHandshakeTimeout() {
    if (!handshaking)
        return;
    // Held lines stay held: silence is no reason to send them in the clear.
    zubLogMsg(QStringLiteral("Secure tunnel %1: no answer to the key exchange, starting again")
                  .arg(linkName()),
              zubLogError);
    proposedKey.clear();
    receiveBuffer.clear();
    initSecurity();
}

void TSecureHttpConnect::rekeySendBuffer(const QByteArray& oldKey) {
    QByteArray rewritten;
    QByteArray rest = sendBuffer;
    while (rest.size() > 5 && rest.at(0) == '\0') {
        const qint64 length = tunnelFrameLength(rest);
        if (length <= 0 || length > rest.size())
            break;
        const QByteArray bytes = rest.left(length);
        rest.remove(0, length);
        TZUBBinaryFieldMsg frame(bytes);
        if (!frame.invalid && frame.getOpCode() == opPayload) {
            // Deciphered whole blocks keep their padding, so the length stays the same.
            const QByteArray plain = MsgDecrypt(oldKey, frame.getAttribute(22));
            const QByteArray cipher = MsgEncrypt(cipherKey, plain);
            if (!plain.isEmpty() && !cipher.isEmpty() && frame.setAttribute(22, cipher)) {
                rewritten += frame.AsString();
                continue;
            }
        }
        rewritten += bytes;
    }
    sendBuffer = rewritten + rest;
}

// ---- Connection -------------------------------------------------------------------------

void TSecureHttpConnect::setConnected(bool success) {
    // A failed connect has no tunnel to secure; the service retries and the next answer
    // starts the exchange.
    if (success) {
        // A new tunnel: nothing of an earlier one's key or half-read frames carries over.
        refused = false;
        cipherKey.clear();
        proposedKey.clear();
        secured = false;
        receiveBuffer.clear();
        keyTimer->stop();
        initSecurity();
    }
    ThttpConnect::setConnected(success);
}

// ---- Incoming ---------------------------------------------------------------------------

void TSecureHttpConnect::resetLink() {
    cipherKey.clear();
    proposedKey.clear();
    secured = false;
    keyTimer->stop();
    receiveBuffer.clear();
    initSecurity();
}

void TSecureHttpConnect::processMessage(const QByteArray& data) {
    // A refused link takes nothing more; its owner is closing it.
    if (refused) {
        receiveBuffer.clear();
        return;
    }
    receiveBuffer += data;
    const std::weak_ptr<bool> stillHere = alive;
    while (!receiveBuffer.isEmpty()) {
        if (receiveBuffer.at(0) != '\0') {
            if (!secured && !handshaking) {
                // A refused link runs in plain text both ways.
                qsizetype end = receiveBuffer.indexOf('\0');
                if (end < 0)
                    end = receiveBuffer.size();
                const QByteArray text = receiveBuffer.left(end);
                receiveBuffer.remove(0, end);
                ThttpConnect::processMessage(text);
                if (stillHere.expired())
                    return;
                continue;
            }
            dropUnframed();
            return;
        }
        const qint64 length = tunnelFrameLength(receiveBuffer);
        if (length == 0)
            return;
        if (length < 0) {
            dropUnframed();
            return;
        }
        if (receiveBuffer.size() < length)
            return;
        const QByteArray frame = receiveBuffer.left(length);
        receiveBuffer.remove(0, length);
        // Further frames already here are taken at once rather than when more data comes.
        const QByteArray text = ProcessMessageInternal(frame);
        if (stillHere.expired())
            return;
        if (!text.isEmpty()) {
            ThttpConnect::processMessage(text);
            if (stillHere.expired())
                return;
        }
    }
}

void TSecureHttpConnect::dropUnframed() {
    // Out of step with the server: nothing after this can be trusted to start a frame, so
    // the bytes go and the key exchange starts afresh, holding lines until it is done.
    zubLogMsg(QStringLiteral("Secure tunnel %1: dropped %2 bytes that do not start a frame")
                  .arg(linkName())
                  .arg(receiveBuffer.size()),
              zubLogError);
    resetLink();
}

QByteArray TSecureHttpConnect::ProcessMessageInternal(const QByteArray& bytes) {
    const TZUBBinaryFieldMsg frame(bytes);
    if (frame.invalid)
        return QByteArray();
    switch (frame.getOpCode()) {
        case opPublicKey:
            serverKey.n = frame.getAttribute(10);
            serverKey.e = frame.getAttribute(11);
            initCipherKey();
            break;
        case opSessionAccepted: {
            if (proposedKey.isEmpty())
                break;  // nothing of ours to accept
            const QByteArray oldKey = cipherKey;
            const bool rekeying = secured;
            cipherKey = proposedKey;
            proposedKey.clear();
            if (rekeying && !sendBuffer.isEmpty())
                rekeySendBuffer(oldKey);
            secured = true;
            handshaking = false;
            handshakeTimer->stop();
            if (!keyTimer->isActive())
                keyTimer->start();  // the key lives its time from the first acceptance on
            releasePendingMsg();
            break;
        }
        case opSecurityCancel:
            cipherKey.clear();
            proposedKey.clear();
            secured = false;
            handshakeTimer->stop();
            keyTimer->stop();
            if (!allowPlainFallback) {
                // Held lines, the session line among them, never go out in clear text.
                refused = true;
                handshaking = true;
                if (OnRefused)
                    OnRefused();
                break;
            }
            zubLogMsg(QStringLiteral("Secure tunnel %1: the server refused encryption; lines go "
                                     "on in clear text")
                          .arg(linkName()),
                      zubLogWarning);
            handshaking = false;
            releasePendingMsg();
            break;
        case opPayload:
            if (secured)
                return trimPayload(MsgDecrypt(cipherKey, frame.getAttribute(22))) + "\r\n";
            break;
        default:
            break;
    }
    return QByteArray();
}
