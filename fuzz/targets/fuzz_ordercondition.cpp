// The condition text of an order (tag 440), as the order feed brings it: any text parses in
// finite time, and what the writer makes of the sections reads back as the same sections.
#include "FuzzSupport.h"
#include "OrderCondition.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUp();
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QList<OrderCondition::TSection> sections = OrderCondition::Parse(text);
    if (sections.size() > text.size() + 1)
        std::abort();
    const QList<OrderCondition::TSection> again =
        OrderCondition::Parse(OrderCondition::Compose(sections));
    if (again.size() != sections.size())
        std::abort();
    for (qsizetype i = 0; i < sections.size(); ++i)
        if (again[i].prefix != sections[i].prefix || again[i].pairs != sections[i].pairs)
            std::abort();
    for (const char* prefix : {"STOP:", "TTS:", "MO:", "BBO:", "OCO:", "OAO:"})
        (void)OrderCondition::ValueOf(text, QString::fromLatin1(prefix), QStringLiteral("SEQ"));
    return 0;
}
