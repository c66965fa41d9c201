#pragma once

#include "zubSecureServ.h"

#include <QByteArray>
#include <QList>

#include <functional>

namespace testpeer {

// The server end of the secure line channel on one connection, whatever carries its bytes
// (a socket of a line server, the data of an HTTP tunnel). It speaks the binary frames of
// zubBinaryMsg.h as the secure client expects them:
//   100 -> 101 with the simulators' RSA public key (10 modulus, 11 exponent);
//   110 (20: "DES" or "AES", 21: the session key under that key) -> 111, and the key is in
//        force from then on (or 112 when refusing); the client renews its key with another
//        110 on a secured link, which is answered the same way;
//   112 -> 112 echoed, and the link goes on in clear text;
//   120 (22: a line under the key) -> the line, deciphered, to OnLine.
// Clear text of the client (bytes up to the next frame) goes to OnClearText as it is. The
// server's own text goes to the client unchanged while the link is plain, waits while a key
// is being agreed, and goes as one 120 frame a line once the link is secured.
class SecureChannel {
public:
    enum class Link {
        Plain,    // no key: text goes as it is
        Waiting,  // the client asked for a key: the server's text waits
        Secured,  // text goes enciphered under the session key
    };
    enum class Decision { Accept, Refuse, Wait };

    // The simulators' own RSA pair (1024 bits); a test key, good for nothing else.
    static const TRSAPublicKey& simulatorPublicKey();
    static const TRSAPrivateKey& simulatorPrivateKey();

    explicit SecureChannel(Link initial = Link::Plain);

    // Bytes the client sent, in any pieces: a frame is taken once all of it has arrived.
    void fromClient(const QByteArray& bytes);
    // Text of the server for the client.
    void toClient(const QByteArray& text);
    // The server's text held so far (a partial line, or text that waited for a key), taken
    // out as it stands: what a closing link still owes the client.
    QByteArray takeHeld();

    // A key offer left waiting by OnProposal; false when none waits.
    bool acceptProposal();

    // Bytes to write to the client.
    std::function<void(const QByteArray& bytes)> OnSend;
    // A line that came enciphered, without its CR LF.
    std::function<void(const QByteArray& line)> OnLine;
    std::function<void(const QByteArray& text)> OnClearText;
    // What to do with a key offer; unset, every offer is accepted.
    std::function<Decision()> OnProposal;

    Link link() const { return m_link; }
    bool isSecured() const { return m_link == Link::Secured; }
    bool hasProposal() const { return !m_proposal.isEmpty(); }
    QByteArray sessionKey() const { return m_key; }
    QByteArray method() const { return m_method; }
    int keysAccepted() const { return m_keysAccepted; }
    // Opcodes of the frames the client sent, in order.
    QList<int> opcodes() const { return m_opcodes; }
    // Lines that came enciphered, deciphered, in order.
    QList<QByteArray> securedLines() const { return m_securedLines; }

private:
    void handleFrame(const QByteArray& bytes);
    void answerProposal(bool accept);
    // Sends the whole lines of the held text as payload frames.
    void sendHeldLines();
    QByteArray encipher(const QByteArray& line) const;
    QByteArray decipher(const QByteArray& payload) const;
    void send(const QByteArray& bytes);

    Link m_link;
    QByteArray m_rx;    // client bytes not yet taken
    QByteArray m_held;  // server text not yet sent
    QByteArray m_key;
    QByteArray m_method;
    QByteArray m_proposal;
    QByteArray m_proposedMethod;
    int m_keysAccepted = 0;
    QList<int> m_opcodes;
    QList<QByteArray> m_securedLines;
};

}  // namespace testpeer
