// The order-depth server's books of one side, one a line, as the enhanced order depth reads
// them: every list reads in finite time into no more records than it holds, and a side kept
// from book to book by order id holds exactly what a side built from each book alone holds.
#include "FuzzSupport.h"
#include "OrderDepthInfo.h"
#include "orderDepthFr.h"
#include "rtSysUtils.h"

#include <cstdlib>

namespace {

bool sameOrders(const TQtyEntry& a, const TQtyEntry& b) {
    const auto& x = a.SpreadInfoHashList();
    const auto& y = b.SpreadInfoHashList();
    if (x.Count() != y.Count())
        return false;
    for (int o = 0; o < x.Count(); ++o) {
        const TSpreadInfo* p = x.GetByIndex(o);
        const TSpreadInfo* q = y.GetByIndex(o);
        if (p->OrderID() != q->OrderID() || p->Qty() != q->Qty() || p->Price() != q->Price() ||
            p->OrderType() != q->OrderType())
            return false;
    }
    return true;
}

bool sameSide(const TOrderDepthInfo& kept, const TOrderDepthInfo& built) {
    const auto& x = kept.PriceEntry();
    const auto& y = built.PriceEntry();
    if (x.Count() != y.Count())
        return false;
    for (int i = 0; i < x.Count(); ++i) {
        const TPriceEntry* p = x.GetByIndex(i);
        const TPriceEntry* q = y.GetByIndex(i);
        if (p->Price() != q->Price() || p->OrderSum() != q->OrderSum() ||
            p->QtySum() != q->QtySum() || p->ComboSum() != q->ComboSum() ||
            p->QtyLevelHashList().Count() != q->QtyLevelHashList().Count())
            return false;
        for (int l = 0; l < p->QtyLevelHashList().Count(); ++l) {
            const TQtyEntry* a = p->QtyLevelHashList().GetByIndex(l);
            const TQtyEntry* b = q->QtyLevelHashList().GetByIndex(l);
            if (a->Level() != b->Level() || a->OrderSum() != b->OrderSum() ||
                a->QtySum() != b->QtySum() || a->ComboSum() != b->ComboSum() || !sameOrders(*a, *b))
                return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUp();
    static const QString levels[4] = {QString(), QStringLiteral("8"), QStringLiteral("9"),
                                      QStringLiteral("10")};
    TOrderDepthInfo kept;
    std::vector<TOrderDepthRecordView> records;
    for (const QByteArray& line : fuzz::lines(data, size, 64)) {
        const QString text = QString::fromLatin1(line);
        splitOrderDepthViews(text, records);
        if (qsizetype(records.size()) > text.count(QLatin1Char(',')) + 1)
            std::abort();
        // Quantities small enough that no sum can overflow, as a real book's are.
        std::vector<TDepthOrder> book;
        for (const TOrderDepthRecordView& r : records) {
            int q = 0;
            if (!rt::TryStrToInt(r.qty.toString(), q) || q < -1000000 || q > 1000000)
                continue;
            const QString& level = levels[q < 0 ? 0 : q <= 5 ? 1 : q <= 50 ? 2 : 3];
            book.push_back(TDepthOrder{r.orderID, r.qty, r.price, level, q, r.orderType});
        }
        kept.applyBook(book);
        TOrderDepthInfo built;
        for (const TDepthOrder& r : book)
            built.addPriceEnty(r.orderID.toString(), r.qty.toString(), r.price.toString(),
                               r.level.toString(), r.orderType);
        if (!sameSide(kept, built))
            std::abort();
    }
    return 0;
}
