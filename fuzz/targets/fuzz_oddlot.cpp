// The odd-lot board the market-data server sends: any entry texts are read in finite time,
// and every record offered for booking has a side, a price and a whole quantity above zero.
#include "FuzzSupport.h"
#include "OddLotParser.h"
#include "subItem.h"
#include "zubOrder.h"

#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUp();
    TsubItem item;
    item.key = QStringLiteral("ODDSEHK00005");
    item.state = 1;
    int id = 200;
    for (const QByteArray& line : fuzz::lines(data, size, 64))
        item.setValue(id++, QString::fromLatin1(line));
    QList<TzubOrder*> records;
    TOddLotParser().FormatOddLot(&item, records);
    for (TzubOrder* order : records) {
        if ((order->side != 0 && order->side != 1) || !(order->price > 0) || !(order->qty > 0) ||
            order->qty != std::floor(order->qty))
            std::abort();
        delete order;
    }
    return 0;
}
