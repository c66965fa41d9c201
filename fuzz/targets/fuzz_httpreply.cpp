// The HTTP reply reader of the tunnel and proxy transports, fed a reply stream in pieces:
// plain and chunked bodies, bad sizes and headers must never end the program or stall it.
#include "FuzzSupport.h"
#include "httpMessage.h"

#include <cstdlib>
#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUp();
    httpReplyReader reader(nullptr);
    for (const QByteArray& piece : fuzz::chunks(data, size)) {
        reader.appendToBuffer(piece);
        for (int guard = 0;; ++guard) {
            QByteArray message;
            try {
                message = reader.getMessageFromBuffer();
            } catch (const std::exception&) {
                // A broken reply may be refused with an error; the socket's read event
                // catches it and resets the link.
                reader.resetStream();
                reader.clearBuffer();
                break;
            }
            if (message.isEmpty())
                break;
            if (guard > 4096)
                std::abort();  // replies that never stop coming out of a finite buffer
        }
    }
    TproxyData proxy;
    proxy.processData(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    return 0;
}
