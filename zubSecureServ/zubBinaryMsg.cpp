#include "zubBinaryMsg.h"

#include "zubLog.h"

#include <algorithm>

namespace {

constexpr int LeadLength = 6;

QByteArray encodeBigEndian(quint32 value, int width) {
    QByteArray out(width, '\0');
    const int used = std::min(width, 4);
    for (int i = 0; i < used; ++i)
        out[width - 1 - i] = char((value >> (8 * i)) & 0xFF);
    return out;
}

// Replaces the bytes at the 0-based position, extending the header with zero bytes first.
void replaceBytes(QByteArray& header, int position, const QByteArray& bytes) {
    if (header.size() < position + bytes.size())
        header.resize(position + bytes.size(), '\0');
    header.replace(position, bytes.size(), bytes);
}

quint32 maxValue(int width) {
    return width >= 4 ? 0xFFFFFFFFu : (1u << (8 * width)) - 1;
}

}  // namespace

int getIntegerFromString(const QByteArray& bytes, int position, int width) {
    if (width <= 0 || position < 1)
        return 0;
    const int used = std::min(width, 4);
    quint32 value = 0;
    for (int i = 0; i < used; ++i) {
        const int at = position - 1 + i;
        if (at >= bytes.size())
            break;
        value = (value << 8) | uchar(bytes.at(at));
    }
    return int(value);
}

TZUBBinaryMsg::TZUBBinaryMsg(const QByteArray& bytes) : invalid(true) {
    if (bytes.size() < LeadLength || bytes.at(0) != '\0')
        return;
    const int a = uchar(bytes.at(1));
    const qint64 b = quint32(getIntegerFromString(bytes, 3, 4));
    if (a < LeadLength || bytes.size() < a + b)
        return;
    header = bytes.mid(LeadLength, a - LeadLength);
    body = bytes.mid(a, b);
    invalid = false;
}

QByteArray TZUBBinaryMsg::AsString() const {
    if (invalid || header.size() > MaxHeaderLength)
        return QByteArray();
    QByteArray out;
    out.reserve(LeadLength + header.size() + body.size());
    out += '\0';
    out += char(header.size() + LeadLength);
    out += encodeBigEndian(quint32(body.size()), 4);
    out += header;
    out += body;
    return out;
}

TZUBBinaryFieldMsg::TZUBBinaryFieldMsg(int opcode) {
    header = encodeBigEndian(quint32(opcode), 2);
    header += '\x02';
    header += '\x02';
}

TZUBBinaryFieldMsg::TZUBBinaryFieldMsg(const QByteArray& bytes) : TZUBBinaryMsg(bytes) {
    if (header.size() < 2)
        invalid = true;
}

int TZUBBinaryFieldMsg::getOpCode() const {
    return header.size() < 2 ? 0 : getIntegerFromString(header, 1, 2);
}

void TZUBBinaryFieldMsg::putOpCode(int opcode) {
    replaceBytes(header, 0, encodeBigEndian(quint32(opcode), 2));
}

int TZUBBinaryFieldMsg::getFidSize() const {
    return header.size() < 3 ? 2 : uchar(header.at(2));
}

void TZUBBinaryFieldMsg::putFidSize(int width) {
    replaceBytes(header, 2, QByteArray(1, char(width)));
}

int TZUBBinaryFieldMsg::getFSizeSize() const {
    return header.size() < 4 ? 2 : uchar(header.at(3));
}

void TZUBBinaryFieldMsg::putFSizeSize(int width) {
    replaceBytes(header, 3, QByteArray(1, char(width)));
}

bool TZUBBinaryFieldMsg::widthsUsable() const {
    const int w = getFidSize();
    const int l = getFSizeSize();
    return w >= 1 && w <= 4 && l >= 1 && l <= 4;
}

int TZUBBinaryFieldMsg::searchAttribute(int id) const {
    // A width of 0 would never advance and one above 4 is not a number we read.
    if (!widthsUsable())
        return 0;
    const int w = getFidSize();
    const int l = getFSizeSize();
    qint64 offset = 0;
    while (offset + w + l <= body.size()) {
        const quint32 found = quint32(getIntegerFromString(body, int(offset + 1), w));
        const qint64 n = quint32(getIntegerFromString(body, int(offset + 1 + w), l));
        if (offset + w + l + n > body.size())
            return 0;  // truncated attribute
        if (found == quint32(id))
            return int(offset + 1);
        offset += w + l + n;
    }
    return 0;
}

QByteArray TZUBBinaryFieldMsg::getAttribute(int id) const {
    const int at = searchAttribute(id);
    if (at == 0)
        return QByteArray();
    const int w = getFidSize();
    const int l = getFSizeSize();
    const qint64 n = quint32(getIntegerFromString(body, at + w, l));
    return body.mid(at - 1 + w + l, n);
}

bool TZUBBinaryFieldMsg::setAttribute(int id, const QByteArray& value) {
    if (!widthsUsable())
        return false;
    const int w = getFidSize();
    const int l = getFSizeSize();
    if (id < 0 || quint32(id) > maxValue(w) || quint64(value.size()) > maxValue(l))
        return false;
    removeAttribute(id);
    body += encodeBigEndian(quint32(id), w);
    body += encodeBigEndian(quint32(value.size()), l);
    body += value;
    return true;
}

void TZUBBinaryFieldMsg::removeAttribute(int id) {
    const int at = searchAttribute(id);
    if (at == 0)
        return;
    const int w = getFidSize();
    const int l = getFSizeSize();
    const qint64 n = quint32(getIntegerFromString(body, at + w, l));
    body.remove(at - 1, w + l + n);
}

QByteArray zubBinaryMsgReader::getMessageFromBuffer() {
    for (;;) {
        const QByteArrayView buf = buffer();
        if (buf.isEmpty())
            return QByteArray();
        if (buf.at(0) != '\0') {
            // A frame can only start right after a line ended, and only an LF that the base
            // rules take as a line end ends one: in a double-byte code page "A4 0A 00" is a
            // character and a NUL, not a line and a frame. Up to the frame the base rules
            // apply; with no frame behind the lines they apply to the buffer itself.
            qsizetype frameAt = zubMsgReader::findLineEnd(buf, 0);
            while (frameAt >= 0 && !(frameAt + 1 < buf.size() && buf.at(frameAt + 1) == '\0'))
                frameAt = zubMsgReader::findLineEnd(buf, frameAt + 1);
            if (frameAt < 0)
                return zubMsgReader::getMessageFromBuffer();
            const QByteArrayView lines = buf.first(frameAt + 1);
            zubMsgReader part(nullptr);
            part.appendToBuffer(lines.data(), lines.size());
            const QByteArray line = part.zubMsgReader::getMessageFromBuffer();
            // The lines end at a line end, so the base reader takes at least one of them;
            // should it not, they go whole rather than stall the reader.
            const qsizetype taken = lines.size() - part.buffer().size();
            consume(taken > 0 ? taken : lines.size());
            if (!line.isEmpty())
                return line;
            continue;  // only empty lines before the frame
        }
        if (buf.size() < LeadLength)
            return QByteArray();
        const int a = uchar(buf.at(1));
        const quint32 b = quint32(getIntegerFromString(buf.first(LeadLength).toByteArray(), 3, 4));
        if (a < LeadLength || (b & 0x80000000u)) {
            // Such a frame would never complete and would hold up everything behind it; the
            // stream can no longer be cut, so what is buffered goes.
            zubLogMsg(QStringLiteral("Malformed binary frame, %1 bytes dropped").arg(buf.size()),
                      zubLogWarning);
            clearBuffer();
            return QByteArray();
        }
        const qint64 total = qint64(a) + b;
        if (buf.size() < total)
            return QByteArray();
        QByteArray frame = buf.first(total).toByteArray();
        consume(total);
        return frame;
    }
}
