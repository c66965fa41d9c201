#include "httpMessage.h"

#include "rtCodePage.h"
#include "zubLog.h"
#include "zubLogMask.h"

namespace {

const QByteArray kLineEnd = QByteArrayLiteral("\r\n");
const QByteArray HeaderEnd = QByteArrayLiteral("\r\n\r\n");
// Chunks larger than this are unusual for the tunnel server and worth a note in the log.
constexpr qsizetype LargeChunk = 8000;

bool isPlain(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == ' ';
}

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// The session token rides in this attribute of a session line.
constexpr QByteArrayView TokenAttr = "109";

// A session line names the session in its third field and may carry the session token;
// neither may reach the log. The line may follow other text (a request's "data=").
QByteArray maskSessionLine(const QByteArray& line) {
    const qsizetype start = line.indexOf("session|");
    if (start < 0)
        return line;
    QList<QByteArray> fields = line.mid(start).split('|');
    for (int i = 2; i < fields.size(); ++i) {
        if ((i == 2 || fields[i - 1] == TokenAttr) && !fields[i].isEmpty())
            fields[i] = kZubSecretMask;
    }
    return line.left(start) + fields.join('|');
}

// A chunk size line: hexadecimal digits, optionally followed by ";" and extensions. False
// for anything else and for a size beyond what a reply may hold.
bool readChunkSize(QByteArrayView line, qsizetype& size) {
    const qsizetype semicolon = line.indexOf(';');
    if (semicolon >= 0)
        line = line.first(semicolon);
    line = line.trimmed();
    if (line.isEmpty())
        return false;
    qsizetype value = 0;
    for (const char c : line) {
        const int digit = hexValue(c);
        if (digit < 0)
            return false;
        value = value * 16 + digit;
        if (value > httpReply::MaxBodyLength)
            return false;
    }
    size = value;
    return true;
}

void logBrokenReply(const QString& what, const QByteArray& bytes) {
    zubLogMsg(QStringLiteral("Broken HTTP reply, ") + what + QStringLiteral(": ") +
                  htcLogText(bytes.left(200)),
              zubLogError);
}

}  // namespace

QString htcLogText(const QByteArray& traffic) {
    QList<QByteArray> lines = HTTPDecode(traffic).split('\n');
    for (QByteArray& line : lines) {
        const bool cr = line.endsWith('\r');
        if (cr)
            line.chop(1);
        line = maskSessionLine(zubMaskLine(line));
        if (cr)
            line.append('\r');
    }
    return rt::ansiToString(lines.join('\n'));
}

QByteArray myHTTPEncode(const QByteArray& data) {
    static const char digits[] = "0123456789ABCDEF";
    QByteArray result;
    result.reserve(data.size() * 3);
    for (const char c : data) {
        if (isPlain(c)) {
            result.append(c);
        } else {
            const uchar b = uchar(c);
            result.append('%');
            result.append(digits[b >> 4]);
            result.append(digits[b & 0x0F]);
        }
    }
    return result;
}

QByteArray HTTPDecode(const QByteArray& text) {
    QByteArray result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            result.append(' ');
        } else if (c == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
                   hexValue(text[i + 2]) >= 0) {
            result.append(char(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])));
            i += 2;
        } else {
            result.append(c);
        }
    }
    return result;
}

int httpFieldList::indexOf(const QByteArray& name) const {
    for (int i = 0; i < m_pairs.size(); ++i) {
        if (m_pairs[i].first.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void httpFieldList::setValue(const QByteArray& name, const QByteArray& value) {
    const int i = indexOf(name);
    if (value.isEmpty()) {
        if (i >= 0)
            m_pairs.removeAt(i);
        return;
    }
    if (i >= 0)
        m_pairs[i].second = value;
    else
        m_pairs.append({name, value});
}

void httpFieldList::add(const QByteArray& name, const QByteArray& value) {
    m_pairs.append({name, value});
}

QByteArray httpFieldList::value(const QByteArray& name) const {
    const int i = indexOf(name);
    return i >= 0 ? m_pairs[i].second : QByteArray();
}

QByteArray TproxyData::toString() const {
    QByteArray result;
    for (const Pair& pair : pairs()) {
        if (!result.isEmpty())
            result.append('&');
        result.append(pair.first).append('=').append(pair.second);
    }
    return result;
}

void TproxyData::processData(const QByteArray& text) {
    if (text.isEmpty())
        return;
    for (const QByteArray& piece : text.split('&')) {
        const qsizetype eq = piece.indexOf('=');
        if (eq < 0)
            add(piece, QByteArray());
        else
            add(piece.left(eq), piece.mid(eq + 1));
    }
}

QByteArray httpRequest::toMessage() {
    headers.setValue("Content-Length", QByteArray::number(body.size()));
    QByteArray text = requestLine + kLineEnd;
    for (const httpFieldList::Pair& header : headers.pairs())
        text.append(header.first).append(": ").append(header.second).append(kLineEnd);
    text.append(kLineEnd);
    text.append(body);
    return text;
}

void httpReply::reset() {
    statusCode = 0;
    statusLine.clear();
    headers.clear();
    length = 0;
    body.clear();
    broken = false;
}

void httpReply::getHeader(const QByteArray& block) {
    length = 0;
    const QList<QByteArray> lines = block.split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        QByteArray line = lines[i];
        if (line.endsWith('\r'))
            line.chop(1);
        if (i == 0) {
            statusLine = line;
            const QList<QByteArray> tokens = line.split(' ');
            bool ok = false;
            statusCode = tokens.size() > 1 ? tokens[1].toInt(&ok) : 0;
            if (!ok)
                statusCode = 0;
            continue;
        }
        if (line.isEmpty())
            continue;
        const qsizetype colon = line.indexOf(':');
        if (colon < 0)
            headers.add(QByteArray(), line);
        else
            headers.add(line.left(colon), line.mid(colon + 1).trimmed());
    }
    bool ok = false;
    const qint64 declared = headers.value("Content-Length").trimmed().toLongLong(&ok);
    length = ok ? qsizetype(declared) : 0;
    if (ok && (declared < 0 || declared > MaxBodyLength)) {
        length = 0;
        broken = true;
        logBrokenReply(QStringLiteral("bad Content-Length"), statusLine);
    }
}

void httpReply::getChunkContent(const QByteArray& bytes, bool& chunkPending) {
    length = 0;
    body.clear();
    qsizetype taken = 0;
    for (;;) {
        const qsizetype cr = bytes.indexOf(kLineEnd, taken);
        if (cr < 0) {
            // A size line never runs this long; waiting for its end would buffer for ever.
            if (bytes.size() - taken > MaxHeaderLength) {
                broken = true;
                logBrokenReply(QStringLiteral("no end of the chunk size"), bytes.mid(taken));
                return;
            }
            break;
        }
        qsizetype size = 0;
        if (!readChunkSize(QByteArrayView(bytes).sliced(taken, cr - taken), size)) {
            broken = true;
            logBrokenReply(QStringLiteral("bad chunk size"), bytes.mid(taken, cr - taken));
            return;
        }
        // The size line with its kLineEnd, the data and the closing kLineEnd.
        const qsizetype total = (cr - taken) + 2 + size + 2;
        if (total > LargeChunk)
            zubLogMsg(QStringLiteral("Received large chunk of ") + QString::number(total),
                      zubLogWarning);
        if (bytes.size() - taken < total)
            break;
        const qsizetype dataStart = cr + 2;
        body.append(bytes.constData() + dataStart, size);
        if (bytes.mid(dataStart + size, 2) != kLineEnd)
            zubLogMsg(QStringLiteral("Invalid chunk delimiter at ") +
                          htcLogText(bytes.mid(dataStart + size)),
                      zubLogError);
        taken += total;
        if (size == 0) {
            length = taken;
            chunkPending = false;
            return;
        }
    }
    if (taken > 0) {
        length = taken;
        chunkPending = true;
    }
}

httpReplyReader::httpReplyReader(rt::TCustomWinSocket* socket) : zubMsgReader(socket) {}

httpReplyReader::~httpReplyReader() = default;

void httpReplyReader::resetStream() {
    clearBuffer();
    m_chunkPending = false;
    error = false;
}

QByteArray httpReplyReader::getMessageFromBuffer() {
    if (buffer().isEmpty() || error)
        return QByteArray();
    m_scratch = buffer().toByteArray();
    if (!m_reply)
        m_reply = std::make_unique<httpReply>();
    if (m_chunkPending) {
        m_reply->getChunkContent(m_scratch, m_chunkPending);
        if (m_reply->broken) {
            error = true;
            return QByteArray();
        }
        if (m_reply->length == 0)
            return QByteArray();
        const QByteArray message = m_scratch.left(m_reply->length);
        consume(m_reply->length);
        return message;
    }
    const qsizetype end = m_scratch.indexOf(HeaderEnd);
    if (end < 0) {
        if (m_scratch.size() > httpReply::MaxHeaderLength) {
            error = true;
            logBrokenReply(QStringLiteral("no end of the header block"), m_scratch);
        }
        return QByteArray();
    }
    const qsizetype headerSize = end + HeaderEnd.size();
    m_reply->reset();
    m_reply->getHeader(m_scratch.left(headerSize));
    if (m_reply->broken) {
        error = true;
        return QByteArray();
    }
    if (m_reply->headers.value("Transfer-Encoding") == "chunked") {
        m_reply->getChunkContent(m_scratch.mid(headerSize), m_chunkPending);
        if (m_reply->broken) {
            error = true;
            return QByteArray();
        }
        if (m_reply->length == 0)
            return QByteArray();
    } else if (m_reply->length > 0) {
        if (m_scratch.size() < headerSize + m_reply->length)
            return QByteArray();
        m_reply->body = m_scratch.mid(headerSize, m_reply->length);
    }
    const QByteArray message = m_scratch.left(headerSize + m_reply->length);
    consume(message.size());
    return message;
}
