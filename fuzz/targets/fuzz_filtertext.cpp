// The stored filter text of an order-book view, as a saved desktop brings it back: any text
// reads in finite time, and what the control writes of it reads back to the same state and
// the same text. The filter then tests one order, one exchange order and one trade.
#include "FilterControl.h"
#include "FuzzSupport.h"
#include "exchOrder.h"
#include "zubOrder.h"
#include "zubTrade.h"

#include <cstdlib>

namespace {

void check(bool ok) {
    if (!ok)
        std::abort();
}

bool sameState(const TFilterControl& a, const TFilterControl& b) {
    return a.FField == b.FField && a.FValue == b.FValue && a.FOperator == b.FOperator &&
           a.FMultiOperator == b.FMultiOperator && a.FStatusMask == b.FStatusMask &&
           a.FSourceFilter == b.FSourceFilter && a.FMultiFilterOn == b.FMultiFilterOn &&
           a.GetMultiFilter() == b.GetMultiFilter();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUp();
    if (size == 0)
        return 0;
    // The first byte says whether the view has source boxes (the text's sources are read).
    const bool sources = data[0] & 1;
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));

    TFilterControl first;
    first.FReadSourceFromText = sources;
    first.SetFilterText(text);
    const QString written = first.GetFilterText();

    TFilterControl second;
    second.FReadSourceFromText = sources;
    second.SetFilterText(written);
    check(sameState(first, second));
    check(second.GetFilterText() == written);

    TzubOrder order;
    order.zubOrderNo = QStringLiteral("F1");
    order.symbol = QStringLiteral("00005");
    order.account = QStringLiteral("A1");
    order.user = QStringLiteral("DEMO");
    order.status = 2;
    order.qty = 1000;
    order.fillQty = 400;
    order.orderSource = QStringLiteral("W");
    order.userRef = QStringLiteral("SPT:1");
    (void)first.Matches(&order);
    first.FMultiFilterOn = !first.FMultiFilterOn;
    (void)first.Matches(&order);

    TexchOrder exch;
    exch.orderNo = QStringLiteral("E1");
    exch.zubOrderNo = order.zubOrderNo;
    exch.symbol = order.symbol;
    exch.status = 4;
    exch.fillQty = 100;
    (void)first.Matches(&exch);

    TzubTrade trade;
    trade.tradeNo = QStringLiteral("T1");
    trade.symbol = order.symbol;
    trade.account = order.account;
    trade.status = 3;
    (void)first.Matches(&trade);
    return 0;
}
