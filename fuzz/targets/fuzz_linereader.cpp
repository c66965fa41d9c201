// The line reader fed in arbitrary pieces: it never hands out a line without taking it from
// its buffer, whatever bytes (NULs, lead bytes without trail bytes) it holds. A second
// reader lends the same lines as views and, while each is lent, takes the next piece, as a
// handler reading the connection again from a nested event loop makes it do; it must give
// the same lines, and a lent line must stay as it was. A third takes each piece's lines in
// one lot, as a read event does, taking the next piece while a line is lent and looking at
// the lines ahead of it as the subscription manager does.
#include "FuzzSupport.h"
#include "zubMsgReader.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUp();
    zubMsgReader reader(nullptr);
    QList<QByteArray> copied;
    fuzz::feed(reader, data, size, [&](const QByteArray& line) { copied << line; });

    const QList<QByteArray> pieces = fuzz::chunks(data, size);
    zubMsgReader lending(nullptr);
    QList<QByteArray> lent;
    qsizetype next = 0;
    while (next < pieces.size()) {
        lending.appendToBuffer(pieces.at(next++));
        bool canRead = false;
        for (QByteArrayView line = lending.nextLine(canRead); !line.isEmpty();
             line = lending.nextLine(canRead)) {
            const zubMsgReader::Lend lend(&lending);
            const QByteArray before = line.toByteArray();
            if (next < pieces.size())
                lending.appendToBuffer(pieces.at(next++));
            if (line != before)
                std::abort();  // the lent bytes moved under their borrower
            lent << before;
        }
    }
    if (lent != copied)
        std::abort();

    zubMsgReader lot(nullptr);
    QList<QByteArray> delivered;
    next = 0;
    while (next < pieces.size()) {
        lot.appendToBuffer(pieces.at(next++));
        bool canRead = false;
        lot.deliverLot(canRead, [&](zubLineLot& lines) {
            for (QByteArrayView line = lines.next(); !line.isEmpty(); line = lines.next()) {
                const QByteArray before = line.toByteArray();
                // Ahead of the line: bytes of the buffer, read to their end.
                size_t sum = 0;
                for (int n = 1; n <= 3; ++n)
                    for (const char c : lines.ahead(n))
                        sum += uchar(c);
                static volatile size_t seen;
                seen = sum;
                if (next < pieces.size())
                    lot.appendToBuffer(pieces.at(next++));
                if (line != before)
                    std::abort();
                delivered << before;
            }
        });
    }
    if (delivered != copied)
        std::abort();
    return 0;
}
