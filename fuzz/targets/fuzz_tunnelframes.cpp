// The encrypted tunnel's frames as the tunnel server sends them, in pieces: key offers,
// acceptances and payloads with any lengths.
#include "FuzzSupport.h"
#include "SecureHttpConnect.h"

#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUp();
    TSecureHttpConnect link(QStringLiteral("127.0.0.1"), 9);
    for (const QByteArray& piece : fuzz::chunks(data, size))
        link.processMessage(piece);
    return 0;
}
