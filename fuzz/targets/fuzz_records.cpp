// The record codec and the records: order, exchange-order and trade lines read, written
// back as images (which may refuse a field but never throw) and read again.
#include "FuzzSupport.h"
#include "exchOrder.h"
#include "zubOrder.h"
#include "zubTrade.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUp();
    const QByteArray line(reinterpret_cast<const char*>(data), qsizetype(size));
    QString image;
    if (auto order = TzubOrder::CreateFromCommand(line); order && order->TryImageMessage(image)) {
        auto again = TzubOrder::CreateFromCommand(QStringLiteral("image|") + image);
        (void)again->statusMessage();
        (void)again->GetRemark();
        (void)again->CalculateQueuQty();
        // The texts kept by tag beside the record, copied and reset as every field is.
        TzubOrder copy;
        copy.assignNoMarket(*again);
        again->reset();
        copy.assignNoMarket(*again);
    }
    if (auto exch = TexchOrder::CreateFromCommand(line); exch && exch->TryImageMessage(image))
        (void)TexchOrder::CreateFromCommand(QStringLiteral("image|") + image);
    if (auto trade = TzubTrade::CreateFromCommand(line); trade && trade->TryImageMessage(image))
        (void)TzubTrade::CreateFromCommand(QStringLiteral("image|") + image);
    return 0;
}
