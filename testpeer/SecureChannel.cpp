#include "SecureChannel.h"

#include "zubBinaryMsg.h"

namespace testpeer {

namespace {

const char* const KeyN =
    "BC264CA4A69F6DED8329E6F5E96B0D14E3DCD35B3290EDFB4E27E8E71772CA584F3C9A1C6D1B6C1FA96611C6"
    "B8B12C65AD55D29A61A59DBEE03EF6965AA9536743E50BC1DAECA1F67FAA575977E090387797C67409D879F6"
    "DC3334BEE078C5B9A41848C026B2B7BC047371C9CB7EBCDAEA2854EB95D8986CFF8382729067B27D";
const char* const KeyE = "010001";
const char* const KeyP =
    "F9B351B97811EE9AD65FD45371DCAD526A7851885C6F71A760C6CABBB85AD76C2F818DC283EB769E696354A4"
    "4F9DE27F520863C5CD81FC305877DAD93BA141DB";
const char* const KeyQ =
    "C0E574D157624A85F071DE1FC247820FE9B1244AE57B79FF72BD8724EA24D2B611D2A68F41B5CEF6BD31539C"
    "DAB3EF75CB4E1BB4352BE6B3140EFE953DE76887";
const char* const KeyDP =
    "6A0AB55246A396E93AD147A28860675AF0CC5813C8EDAB1EA202CA661E4CB5DFC3ED08FEEA773CD0D980CD99"
    "5A167AF2072C78F2AFEBDBE5CC2C5A4C96FE4CB1";
const char* const KeyDQ =
    "88D43B0124133CF9B58D901AC71D224D575FA876D841B650557BCB998BDD82FA53BA311BFD6891DEC4657102"
    "1AC0F8637E4B71AB6AEC314166411CA590BBCD91";

bool isAes(const QByteArray& method) {
    return method.compare("AES", Qt::CaseInsensitive) == 0;
}

// AES payloads need the security library on this side as well.
bool aesAvailable() {
    if (!SecurityDLLInitialized)
        LoadzubSecurity();
    return zubSecurityHasAES();
}

}  // namespace

const TRSAPublicKey& SecureChannel::simulatorPublicKey() {
    static const TRSAPublicKey key{hexToBigEndian(KeyN), hexToBigEndian(KeyE)};
    return key;
}

const TRSAPrivateKey& SecureChannel::simulatorPrivateKey() {
    static const TRSAPrivateKey key{hexToBigEndian(KeyP), hexToBigEndian(KeyQ),
                                    hexToBigEndian(KeyDP), hexToBigEndian(KeyDQ)};
    return key;
}

SecureChannel::SecureChannel(Link initial) : m_link(initial) {}

void SecureChannel::send(const QByteArray& bytes) {
    if (!bytes.isEmpty() && OnSend)
        OnSend(bytes);
}

void SecureChannel::fromClient(const QByteArray& bytes) {
    m_rx += bytes;
    while (!m_rx.isEmpty()) {
        if (m_rx.at(0) != '\0') {
            // Clear text, up to where a frame starts.
            qsizetype end = m_rx.indexOf('\0');
            if (end < 0)
                end = m_rx.size();
            const QByteArray text = m_rx.left(end);
            m_rx.remove(0, end);
            if (OnClearText)
                OnClearText(text);
            continue;
        }
        // The lead: 0x00, header length + 6, body length in four bytes.
        if (m_rx.size() < 6)
            return;
        const qsizetype length =
            static_cast<uchar>(m_rx.at(1)) + qsizetype(quint32(getIntegerFromString(m_rx, 3, 4)));
        if (m_rx.size() < length)
            return;
        const QByteArray frame = m_rx.left(length);
        m_rx.remove(0, length);
        handleFrame(frame);
    }
}

void SecureChannel::handleFrame(const QByteArray& bytes) {
    const TZUBBinaryFieldMsg frame(bytes);
    if (frame.invalid)
        return;
    const int opcode = frame.getOpCode();
    m_opcodes.append(opcode);
    switch (opcode) {
        case opSecurityRequest: {
            // A fresh exchange: the server's text waits until it is settled.
            m_link = Link::Waiting;
            TZUBBinaryFieldMsg answer(opPublicKey);
            answer.setAttribute(10, simulatorPublicKey().n);
            answer.setAttribute(11, simulatorPublicKey().e);
            send(answer.AsString());
            break;
        }
        case opSessionKey: {
            // A key that does not decipher gets no answer: the client's handshake runs out.
            const QByteArray key =
                RSADecrypt(frame.getAttribute(21), simulatorPublicKey(), simulatorPrivateKey());
            if (key.isEmpty())
                break;
            m_proposal = key;
            m_proposedMethod = frame.getAttribute(20);
            if (isAes(m_proposedMethod) && !aesAvailable()) {
                answerProposal(false);
                break;
            }
            const Decision decision = OnProposal ? OnProposal() : Decision::Accept;
            if (decision != Decision::Wait)
                answerProposal(decision == Decision::Accept);
            break;
        }
        case opSecurityCancel:
            m_key.clear();
            m_method.clear();
            m_link = Link::Plain;
            send(bytes);
            send(takeHeld());
            break;
        case opPayload: {
            if (m_link != Link::Secured)
                break;
            const QByteArray line = decipher(frame.getAttribute(22));
            m_securedLines.append(line);
            if (OnLine)
                OnLine(line);
            break;
        }
        default:
            break;
    }
}

void SecureChannel::answerProposal(bool accept) {
    if (accept) {
        m_key = m_proposal;
        m_method = m_proposedMethod;
        m_link = Link::Secured;
        ++m_keysAccepted;
        send(TZUBBinaryFieldMsg(opSessionAccepted).AsString());
        sendHeldLines();
    } else {
        m_key.clear();
        m_method.clear();
        m_link = Link::Plain;
        send(TZUBBinaryFieldMsg(opSecurityCancel).AsString());
        send(takeHeld());
    }
    m_proposal.clear();
    m_proposedMethod.clear();
}

bool SecureChannel::acceptProposal() {
    if (m_proposal.isEmpty())
        return false;
    answerProposal(true);
    return true;
}

void SecureChannel::toClient(const QByteArray& text) {
    if (m_link == Link::Plain) {
        send(text);
        return;
    }
    m_held += text;
    if (m_link == Link::Secured)
        sendHeldLines();
}

QByteArray SecureChannel::takeHeld() {
    const QByteArray held = m_held;
    m_held.clear();
    return held;
}

void SecureChannel::sendHeldLines() {
    // Whole lines only: a partial line waits for the rest.
    qsizetype lf;
    while ((lf = m_held.indexOf('\n')) >= 0) {
        QByteArray line = m_held.left(lf);
        m_held.remove(0, lf + 1);
        if (line.endsWith('\r'))
            line.chop(1);
        const QByteArray cipher = encipher(line);
        TZUBBinaryFieldMsg frame(opPayload);
        // A line that cannot be enciphered never goes out in the clear.
        if (cipher.isEmpty() || !frame.setAttribute(22, cipher))
            continue;
        send(frame.AsString());
    }
}

QByteArray SecureChannel::encipher(const QByteArray& line) const {
    return isAes(m_method) ? AESMsgEncrypt(m_key, line) : MsgEncrypt(m_key, line);
}

QByteArray SecureChannel::decipher(const QByteArray& payload) const {
    return isAes(m_method) ? AESMsgDecrypt(m_key, payload)
                           : trimPayload(MsgDecrypt(m_key, payload));
}

}  // namespace testpeer
