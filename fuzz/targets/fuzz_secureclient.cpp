// The secure channel client's handling of what a server sends: key offers, acceptances,
// cancels and payload frames, in any order, cut from the stream as the client cuts them.
#include "FuzzSupport.h"
#include "zubBinaryMsg.h"
#include "zubSecureClient.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUp();
    zubSecureClient client(nullptr, QStringLiteral("127.0.0.1"), 9, false);
    zubBinaryMsgReader reader(nullptr);
    fuzz::feed(reader, data, size,
               [&](const QByteArray& message) { (void)client.processMessage(message, nullptr); });
    return 0;
}
