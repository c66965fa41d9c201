#pragma once

#include "htcDriver.h"
#include "rtClock.h"
#include "zubSecureServ.h"

#include <QByteArray>
#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <utility>

// The tunnel connection whose lines travel enciphered. Once the tunnel server has answered
// the connect request, the connection asks for the server's RSA key, proposes a fresh DES
// session key wrapped with it, and from the server's acceptance on sends every line as an
// enciphered payload frame; lines sent meanwhile are held and go out, in order, right after
// the acceptance. The session key is replaced every KeyLifetimeMs. A refusal by the server
// sends nothing in clear text: lines stay held and OnRefused asks the owner to close the
// link, unless allowPlainFallback lets it go on in plain text.
class TSecureHttpConnect : public ThttpConnect {
public:
    static constexpr int KeyLifetimeMs = 900000;
    // A server that never answers the key exchange would hold every line for good; after
    // this long the exchange starts again (lines stay held, nothing goes out in the clear).
    static constexpr int HandshakeTimeoutMs = 30000;

    explicit TSecureHttpConnect(const QString& sectionName);
    TSecureHttpConnect(const QString& host, int port);
    ~TSecureHttpConnect() override;

    void setConnected(bool success) override;
    void sendMessage(const QByteArray& data) override;
    void AppendOutput(const QByteArray& data) override;
    void processMessage(const QByteArray& data) override;

    bool IsHandshaking() const { return handshaking; }
    bool IsSecured() const { return secured; }
    int HeldCount() const { return int(heldLines.size()); }
    // The lines held for a key exchange, handed back when the tunnel goes.
    std::deque<QByteArray> takeHeldLines() { return std::exchange(heldLines, {}); }

    // The most a frame from the tunnel server may hold; a longer one is out of step.
    static constexpr qint64 MaxFrameLength = 16 * 1024 * 1024;

    // Set by the owner from the server's section ("AllowPlainFallback").
    bool allowPlainFallback = false;
    // The server refused encryption and no fall-back is allowed: the owner closes the link.
    // Called from inside the tunnel's data handling, so the owner must not free the
    // connection there and then.
    std::function<void()> OnRefused;

protected:
    // The payload frame of a line under the key in force, or the line itself while the link
    // is plain; empty when the line cannot be enciphered (it is then not sent at all).
    QByteArray EncryptMsg(const QByteArray& data);
    void initSecurity();
    void initCipherKey();
    // One frame: the text it carries, or nothing.
    QByteArray ProcessMessageInternal(const QByteArray& frame);
    void releasePendingMsg();
    void OnKeyExpire();

private:
    void InitData();
    QString linkName() const;
    // Applies the outgoing filter; false when nothing is to be passed on.
    bool filterOut(const QByteArray& data, QByteArray& out);
    void resetLink();
    void dropUnframed();
    // Lines appended under the old key while a new one was being agreed still sit in the
    // send buffer when the server switches; they are put under the new key.
    void rekeySendBuffer(const QByteArray& oldKey);
    void OnHandshakeTimeout();

    TRSAPublicKey serverKey;
    QByteArray cipherKey;
    QByteArray proposedKey;
    bool handshaking = false;
    bool secured = false;
    bool refused = false;
    std::deque<QByteArray> heldLines;
    QByteArray receiveBuffer;
    std::unique_ptr<rt::ClockTimer> keyTimer;
    std::unique_ptr<rt::ClockTimer> handshakeTimer;
    // Lets a loop that hands data on notice that the connection was freed meanwhile.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};
