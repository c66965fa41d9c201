#pragma once

#include "rtClock.h"
#include "zubSecureServ.h"
#include "zubServiceClient.h"

#include <QByteArray>
#include <QList>

#include <functional>

// Whether the server's section lets its link go on in clear text when the server refuses
// encryption: "AllowPlainFallback" starting with Y or y; off otherwise.
bool zubAllowPlainFallback(const QString& section);
// A server refused encryption on a link that asked for it: logged at Error, and the user is
// told once per told flag (the notice comes after the current event, never inside a read).
void zubReportEncryptionRefused(const QString& server, bool& told);

// The line-protocol client with an optional encryption layer. Right after connecting it
// asks for the server's RSA public key, offers a fresh random session key enciphered with
// it and, once the server accepts, sends every text line as an enciphered payload frame and
// deciphers the payload frames it receives back into lines. Lines sent while a key is being
// agreed are held and go out, in order, under the new key. The key is renewed every
// 15 minutes. While the link is down, and until a reconnected link has agreed a new key,
// lines are held too. A server that refuses encryption (frame 112 not asked for) gets no
// clear text: the link is closed for good unless allowPlainFallback is set. To its owner it
// behaves like the plain client.
class zubSecureClient : public zubServiceClient {
    Q_OBJECT
public:
    static constexpr int KeyRenewalInterval = 900000;
    static constexpr int DefaultHandshakeTimeout = 30000;

    zubSecureClient(QObject* owner, const QString& section);
    zubSecureClient(QObject* owner, const QString& host, int port, bool nodelay);
    ~zubSecureClient() override;

    // Chooses the payload cipher: AES when "EncryptionMethod" of "CLIENT APP" says so and the
    // security library has its AES entries, DES otherwise.
    void initSecurityDLL();
    // Switches the encryption on or off at run time; on a connected link the lines are held
    // until the server has answered.
    void setSecurity(bool on);

    void SendMessage(const QByteArray& line) override;
    void ReadEvent(QObject* sender, rt::TCustomWinSocket* socket) override;
    void ConnectEvent(QObject* sender, rt::TCustomWinSocket* socket) override;
    // Also the way out of a refusal: an explicit connect tries the server again.
    void Connect() override;

    // The line to deliver for a received message, empty for none.
    QByteArray processMessage(const QByteArray& message, rt::TCustomWinSocket* socket);

    void initSecurity();
    void cancelSecurity();
    void initCipherKey();
    void releasePendingMsg();
    void OnKeyExpire();

    TRSAPublicKey serverPublicKey;
    QByteArray sessionKey;
    QByteArray pendingKey;
    bool handshakePending = false;
    bool secured = false;
    bool securityWanted = true;
    QList<QByteArray> pendingMessages;
    rt::ClockTimer keyTimer;
    std::function<void(QObject* sender)> OnSecured;
    TEncryptionMethod method = emDES;
    QByteArray libraryKeyBlob;
    int libraryKeyLength = 0;

    // How long a key exchange may go unanswered before the link is closed and made again.
    int handshakeTimeout = DefaultHandshakeTimeout;
    rt::ClockTimer handshakeTimer;
    // A renewed key is on offer: lines wait for the server's acceptance, since the server
    // reads everything after the offer under the new key.
    bool renewing = false;
    // A refusal of the server (frame 112 not asked for) lets the link go on in clear text;
    // read from the server's section, off for a client made from host and port.
    bool allowPlainFallback = false;
    // The server refused encryption and the link stays closed.
    bool refused = false;

protected:
    void DisconnectEvent(QObject* sender, rt::TCustomWinSocket* socket) override;

private:
    static QObject* loadingSecurity(QObject* owner);
    void Initialize();
    void startHandshakeTimer();
    void failHandshake(const QString& reason);
    void OnHandshakeTimeout();
    // The link is gone: whatever was agreed on it is void, and the next one starts afresh.
    void linkLost();
    // Payload frames the lost link did not send go back to the held lines, deciphered, so
    // the next key carries them; frames of the lost key exchange go.
    void reclaimUnsent();
    void securityCancelled();

    // We sent frame 112 ourselves and wait for its echo.
    bool cancelRequested = false;
    bool userToldOfRefusal = false;
};
