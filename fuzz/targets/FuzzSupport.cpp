/*
 * Prepares the process once for the fuzz targets and turns one raw input into the forms they read:
 * a file, a list of lines, or a run of pieces. The feeding loop takes its pieces from the cutter
 * and empties the reader after each one, so messages split across pieces are covered.
 */
#include "FuzzSupport.h"

#include "rtCodePage.h"
#include "zubMsgReader.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <clocale>
#include <cstdlib>

namespace fuzz {

void setUp() {
    static bool done = false;
    if (done)
        return;
    done = true;
    // QCoreApplication keeps references to argc and argv, so both must live as long as the static
    // app.
    static int argc = 1;
    static char name[] = "kx2fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    qputenv("QT_LOGGING_RULES", "*=false");
    rt::setAnsiCodePage(950);
    std::setlocale(LC_ALL, "");
    // Must follow the LC_ALL call, which would overwrite it; if the locale is not installed, the
    // call changes nothing.
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
}

QString toFile(const uint8_t* data, size_t size, const QString& name) {
    static QTemporaryDir dir;
    const QString path = dir.filePath(name);
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    out.write(reinterpret_cast<const char*>(data), qint64(size));
    return path;
}

QList<QByteArray> chunks(const uint8_t* data, size_t size) {
    QList<QByteArray> out;
    if (size == 0)
        return out;
    const uint8_t pattern = data[0];
    size_t pos = 1;
    int turn = 0;
    while (pos < size) {
        // Piece sizes 1, 2, 3, 5, 8, 64, 1000 or the rest, picked by the pattern's bits.
        static const size_t sizes[] = {1, 2, 3, 5, 8, 64, 1000, size_t(-1)};
        // Slides a three-bit window over the pattern: 0x0A gives indexes 2, 5, 2, 1, 0, 0, so
        // sizes 3, 64, 3, 2, 1, 1, then repeats.
        const size_t want = sizes[(pattern >> (turn % 6)) & 7];
        // Comparing with the remainder avoids overflow in pos + want.
        const size_t n = want > size - pos ? size - pos : want;
        out.append(QByteArray(reinterpret_cast<const char*>(data + pos), qsizetype(n)));
        pos += n;
        ++turn;
    }
    return out;
}

QList<QByteArray> lines(const uint8_t* data, size_t size, int limit) {
    QList<QByteArray> out;
    const QByteArray all(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const QByteArray& l : all.split('\n')) {
        if (out.size() >= limit)
            break;
        out.append(l);
    }
    return out;
}

void feed(zubMsgReader& reader, const uint8_t* data, size_t size,
          const std::function<void(const QByteArray&)>& onMessage) {
    for (const QByteArray& piece : chunks(data, size)) {
        reader.appendToBuffer(piece);
        for (;;) {
            const qsizetype before = reader.buffer().size();
            const QByteArray message = reader.getMessageFromBuffer();
            // An empty result means no further message until more bytes arrive.
            if (message.isEmpty())
                break;
            if (reader.buffer().size() >= before)
                std::abort();  // a message came out but nothing was consumed
            if (onMessage)
                onMessage(message);
        }
    }
}

}  // namespace fuzz
