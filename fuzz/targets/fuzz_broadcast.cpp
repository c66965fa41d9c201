// The daily message history and the character codes of broadcasts: any bytes read as a
// history file or as a broadcast text end without a crash, and what a record reads it
// writes back to the same fields.
#include "BroadcastMsgObj.h"
#include "FuzzSupport.h"
#include "Kx2OrderUtils.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUp();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // Decoded text encodes to codes that decode to it again.
    const QString text = DecodeCharCodes(bytes);
    if (DecodeCharCodes(EncodeCharCodes(text)) != text)
        std::abort();
    static QTemporaryDir user;
    QDir().mkpath(user.filePath(QStringLiteral("BroadcastMsgfile")));
    QFile file(user.filePath(QStringLiteral("BroadcastMsgfile/MessageHistory_U1_20260304.txt")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(bytes);
    file.close();
    QList<TBroadcastMsgObj> found;
    ReadBroadcastHistory(user.path(), QStringLiteral("U1"), QStringLiteral("A1"), found);
    for (const TBroadcastMsgObj& record : found) {
        TBroadcastMsgObj again;
        again.Clear();
        if (!again.LoadFromText(record.ToString()) || again.AcctID != record.AcctID || again.MsgID != record.MsgID ||
            again.isSendEMail != record.isSendEMail)
            std::abort();
    }
    return 0;
}
