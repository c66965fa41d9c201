#pragma once

// Shared by the fuzz targets: the process set-up every parser expects, and a way to cut
// one input into the pieces a socket might deliver.

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>

class zubMsgReader;

namespace fuzz {

// A core application (timers, sockets), the ANSI code page 950 (double-byte lines, the
// hard case for every splitter) and, where run.sh built it, a comma-decimal LC_NUMERIC,
// so that number parsing is exercised under the locale that once broke it. The log is never opened,
// so nothing is written.
void setUp();

// Cuts the input after its first byte into pieces whose sizes come from that byte's bits,
// so the same bytes arrive in many different splits.
QList<QByteArray> chunks(const uint8_t* data, size_t size);

// Lines of the input, split at LF (CR kept), at most `limit` of them.
QList<QByteArray> lines(const uint8_t* data, size_t size, int limit = 256);

// Writes the input to a file of that name in a folder of the process; the file's path, or
// an empty text when it cannot be written.
QString toFile(const uint8_t* data, size_t size, const QString& name);

// Feeds the input to the reader in the pieces chunks() cuts and hands on every message it
// gives, aborting when a message comes out without the buffer shrinking (a stall).
void feed(zubMsgReader& reader, const uint8_t* data, size_t size,
          const std::function<void(const QByteArray&)>& onMessage = {});

}  // namespace fuzz
