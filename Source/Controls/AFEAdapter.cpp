/*
 * Receives frames from an AFE application over a socket and turns each into a price pick inside
 * the program. TAFEServiceServer admits a peer by its address and gives it a TAFEMsgReader, which
 * cuts the byte stream into frames. Each frame reaches TAFEAdapter::OnReceiveMessage, which logs
 * it, takes symbol and price from their fixed places and hands them to HandleCopyPrice. That one
 * checks both texts, updates the symbol's item in the last TsubMgr and tells the selection
 * listeners.
 */
#include "AFEAdapter.h"

#include "SelectAttr.h"
#include "UserConfigMgr.h"
#include "rtClock.h"
#include "rtCodePage.h"
#include "rtSocket.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubFormat.h"
#include "zubIni.h"
#include "zubLineBuilder.h"
#include "zubLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>

namespace {

const QString kClientApp = QStringLiteral("CLIENT APP");

QString listenAddressOf(const QString& section) {
    const QString host = zubIniFile()->ReadString(section, QStringLiteral("host"), QString());
    return host.trimmed().isEmpty() ? QStringLiteral("127.0.0.1") : host.trimmed();
}

QString configValue(const QString& key) {
    return TUserConfigMgr::GetInstance().GetStrValue(kClientApp, key);
}

QString field(const QByteArray& frame, int from, int to) {
    // Positions from 1; a shorter frame gives a shorter or empty text.
    if (frame.size() < from)
        return QString();
    // Both ends are included: 23 to 33 reads 11 bytes from offset 22. A frame of 25 bytes still
    // gives the 3 bytes it has there.
    return rt::ansiToString(frame.mid(from - 1, to - from + 1)).trimmed();
}

}  // namespace

TAFEData TAFEData::CreateFromMsg(const QByteArray& frame) {
    TAFEData data;
    data.symbol = field(frame, 23, 33);
    data.price = field(frame, 34, 43);
    return data;
}

// Gives one frame per call, or an empty array while no "~" has arrived; the bytes then stay
// buffered for the next read.
QByteArray TAFEMsgReader::getMessageFromBuffer() {
    // A copy, so the frame cut from it stays valid after consume has changed the buffer.
    const QByteArray pending = buffer().toByteArray();
    const qsizetype end = pending.indexOf('~');
    if (end < 0) {
        // The limit counts only while no "~" is buffered. The flag tells clientReadEvent to close
        // the connection, which the reader does not do itself.
        if (pending.size() > MaxPendingBytes) {
            overflow = true;
            clearBuffer();
        }
        return QByteArray();
    }
    // Bytes before the first ":" are skipped: "xx:ab~:c" gives ":ab~" and leaves ":c" buffered.
    // With no ":" before the "~", the frame is everything up to and including the "~".
    qsizetype start = pending.indexOf(':');
    if (start < 0 || start > end)
        start = 0;
    const QByteArray frame = pending.mid(start, end - start + 1);
    consume(end + 1);
    return frame;
}

TAFEServiceServer::TAFEServiceServer(QObject* owner, const QString& section)
    : zubServiceServer(owner, section, listenAddressOf(section)) {
    QString hosts = configValue(QStringLiteral("AFEAllowedHosts"));
    if (hosts.trimmed().isEmpty())
        hosts = QStringLiteral("127.0.0.1");
    // Blank entries are dropped. A setting of just "," is not blank, so the default does not apply
    // and the list stays empty, which refuses every peer.
    for (const QString& h : hosts.split(u',', Qt::SkipEmptyParts))
        if (!h.trimmed().isEmpty())
            allowedHosts << h.trimmed();
}

std::unique_ptr<zubMsgReader> TAFEServiceServer::CreateMessageReader(rt::TCustomWinSocket* socket) {
    return std::make_unique<TAFEMsgReader>(socket);
}

void TAFEServiceServer::clientConnectEvent(QObject* sender, rt::TCustomWinSocket* socket) {
    const QString peer = socket->RemoteAddress();
    // Compared as text, so an entry has to be written exactly as RemoteAddress gives it.
    if (!allowedHosts.contains(peer)) {
        zubLogMsg(
            QStringLiteral("AFE connection from %1 refused: not in AFEAllowedHosts").arg(peer),
            zubLogWarning);
        socket->Close();
        // Returns before the base handler, so a refused peer does not go through its connect
        // handling.
        return;
    }
    zubServiceServer::clientConnectEvent(sender, socket);
}

void TAFEServiceServer::clientReadEvent(QObject* sender, rt::TCustomWinSocket* socket) {
    // The base handler runs the message callbacks, during which the socket may be deleted. The
    // guard then turns null and the socket must not be touched again.
    QPointer<rt::TCustomWinSocket> guard(socket);
    zubServiceServer::clientReadEvent(sender, socket);
    if (!guard)
        return;
    zubClientData* record = clientData(socket);
    // The cast relies on CreateMessageReader, which makes no other kind of reader for this server.
    auto* reader = record ? static_cast<TAFEMsgReader*>(record->reader.get()) : nullptr;
    if (reader && reader->overflow) {
        zubLogMsg(QStringLiteral("AFE connection from %1 closed: %2 bytes without a frame end")
                      .arg(socket->RemoteAddress())
                      .arg(TAFEMsgReader::MaxPendingBytes),
                  zubLogWarning);
        socket->Close();
    }
}

TAFEAdapter::TAFEAdapter(QObject* owner, const QString& section) : QObject(owner) {
    // A std::exception from any step below ends with active false. The server pointer stays null
    // if creating it failed, so users of the adapter have to check.
    try {
        server = new TAFEServiceServer(this, section);
        server->OnMessage = [this](QObject* sender, const QByteArray& msg) {
            OnReceiveMessage(sender, msg);
        };
        host = server->host;
        port = server->listenPort();
        active = server->serverSocket() && server->serverSocket()->Active();
        const QString name = configValue(QStringLiteral("AFELogFile"));
        // Without a file name logging stays off and WriteAFELog returns at once.
        if (!name.isEmpty()) {
            logFile = QDir(TUserConfigMgr::GetInstance().GetUserDocumentPath())
                          .filePath(QStringLiteral("logfile/") + name);
            logging = true;
        }
    } catch (const std::exception& e) {
        zubLogMsg(QStringLiteral("AFE adapter not started: ") + QString::fromUtf8(e.what()),
                  zubLogError);
        active = false;
    }
}

TAFEAdapter::~TAFEAdapter() = default;

bool TAFEAdapter::IsValidSymbol(const QString& symbol) {
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9.]+$"));
    return pattern.match(symbol).hasMatch();
}

bool TAFEAdapter::IsValidPrice(const QString& price) {
    // Accepts "12", "12.5" and ".5"; refuses "12.", "-1", "1,000" and an empty text.
    static const QRegularExpression pattern(QStringLiteral("^[0-9]+(\\.[0-9]+)?$|^\\.[0-9]+$"));
    return pattern.match(price).hasMatch();
}

void TAFEAdapter::OnReceiveMessage(QObject*, const QByteArray& message) {
    // Logged before any check, so frames that are dropped later are in the AFE log too.
    WriteAFELog(message);
    const TAFEData data = TAFEData::CreateFromMsg(message);
    HandleCopyPrice(data.symbol, data.price);
}

void TAFEAdapter::HandleCopyPrice(const QString& symbol, const QString& price) {
    // A frame with a blank or missing field is passed over without a warning, for instance one
    // that ends before position 34 and so has no price.
    if (symbol.isEmpty() || price.isEmpty())
        return;
    if (!IsValidSymbol(symbol) || !IsValidPrice(price)) {
        zubLogMsg(QStringLiteral("AFE frame dropped: symbol \"%1\" or price \"%2\" is not valid")
                      .arg(symbol, price),
                  zubLogWarning);
        return;
    }
    TsubMgr* manager = TsubMgr::last();
    if (!manager) {
        zubLogMsg(QStringLiteral("AFE frame dropped: no price server"), zubLogWarning);
        return;
    }
    // The item is looked up by the converted code, and the update line carries that code as well,
    // not the symbol as received.
    const QString code = Convertsymbol(symbol);
    TsubItem* item = manager->symbolOf(code);
    if (!item)
        return;
    zubLineBuilder line;
    line.add("update").add(code).add(1001).add(price);
    // The item takes in the price first, so a listener told of the pick afterwards finds attribute
    // 1001 already updated.
    item->processCommand(line.line());
    item->DispatchData(line.line());
    defaultSelection.DispatchSelect(item, 1001, false);
}

void TAFEAdapter::WriteAFELog(const QByteArray& message) {
    if (!logging)
        return;
    try {
        const QDateTime now = rt::Clock::now();
        // Only the time stamp is converted; the message bytes are written as they came.
        const QByteArray text =
            rt::stringToAnsi(now.toString(QStringLiteral("[yyyyMMdd hh:mm:ss.zzz] ")) +
                             QStringLiteral("AFEAdapter>")) +
            message + "\r\n";
        const QFileInfo info(logFile);
        // A day's log holds that day's lines: the first line of a new day starts the file
        // anew. The adapter knows its own last day; a file from an earlier run by its date.
        const QDate lastDay = m_lastLogDate.isValid() ? m_lastLogDate
                              : info.exists()         ? info.lastModified().date()
                                                      : QDate();
        // After a restart on the same day m_lastLogDate is not set, so the file's own date decides
        // and the lines are appended. A message on the 5th after a last line on the 4th truncates
        // the file.
        const bool append = info.exists() && lastDay == now.date();
        if (!info.exists())
            QDir().mkpath(info.absolutePath());
        QFile file(logFile);
        if (!file.open(append ? QIODevice::Append : (QIODevice::WriteOnly | QIODevice::Truncate)))
            throw rt::Exception(file.errorString());
        if (file.write(text) != text.size())
            throw rt::Exception(file.errorString());
        file.close();
        // Set only after a complete write, so a failed first line of a new day leaves the old date
        // and the next message starts the file anew again.
        m_lastLogDate = now.date();
    } catch (const std::exception& e) {
        // A log failure does not reach the caller: the message goes to the program's log instead,
        // and the price is still handled.
        zubLogMsg(rt::ansiToString(message), zubLogError);
        zubLogMsg(QStringLiteral("AFE log dump error:") + QString::fromUtf8(e.what()), zubLogError);
    }
}
