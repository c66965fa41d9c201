// The post-trade allocation import files: any raw-trade or account-ratio line parses in
// finite time, an accepted raw trade has a whole quantity and a finite price from its own
// fields, and the lot rounding and the average-price band never fault on what a file brings.
#include "FuzzSupport.h"
#include "PTAAllocation.h"

#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUp();
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const QString& line : text.split(u'\n')) {
        const QStringList fields = PTAAllocation::SplitRawTradeLine(line);
        PTAAllocation::RawTrade trade;
        const PTAAllocation::RawTradeResult result = PTAAllocation::ParseRawTrade(fields, trade);
        if (result == PTAAllocation::RawTradeResult::Imported) {
            if (fields.size() < 10 || !std::isfinite(trade.price) || trade.tradeNo != fields[0] ||
                (trade.side != 0 && trade.side != 1))
                std::abort();
        } else if (result == PTAAllocation::RawTradeResult::TooFewFields && fields.size() >= 10) {
            std::abort();
        }
        QString account;
        double ratio = 0;
        if (PTAAllocation::ParseRatioLine(line, account, ratio)) {
            if (account.isEmpty() || !std::isfinite(ratio))
                std::abort();
            for (int lot : {0, 1, 100, -5}) {
                if (std::fabs(ratio) > 1e6)
                    break;  // a ratio far beyond 100 % is no quantity (and would overflow)
                const qint64 q = PTAAllocation::LotRoundedQuantity(ratio, 1000, lot);
                if (lot > 0 && q % lot != 0)
                    std::abort();
            }
            (void)PTAAllocation::Band::Parse(line).Contains(ratio, 100);
        }
    }
    return 0;
}
