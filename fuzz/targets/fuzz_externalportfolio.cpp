// The order server's external position rows (account 10, symbol 0, price 3, quantity 4), one
// row a line of tab-separated fields: every row the list keeps is filed under its account and
// symbol as trimmed, its quantity and price are finite, and a row sent twice replaces the
// position it made rather than adding another.
#include "AttrObject.h"
#include "ExternalPortfolioList.h"
#include "FuzzSupport.h"
#include "PortfolioClass.h"
#include "PriceClass.h"
#include "PositionDataClass.h"

#include <cmath>
#include <cstdlib>

namespace {
void check(const uint8_t* data, size_t size) {
    const QList<QByteArray> lines = fuzz::lines(data, size, 64);
    TiExternalPortfolioList list;
    QList<QPair<QString, QString>> kept;
    for (int i = 0; i < lines.size(); ++i) {
        const QList<QByteArray> fields = lines.at(i).split('\t');
        TAttrObject row;
        row.setValue(10, QString::fromLatin1(fields.value(0)));
        row.setValue(0, QString::fromLatin1(fields.value(1)));
        row.setValue(3, QString::fromLatin1(fields.value(2)));
        row.setValue(4, QString::fromLatin1(fields.value(3)));
        const int before = list.GetCount();
        list.OnExternalPositionRow(&row, i + 1 == lines.size());
        const QString account = row.getValue(10).trimmed();
        const QString symbol = row.getValue(0).trimmed();
        TPortfolioClass* portfolio = list.GetPortfolio(account);
        if (account.isEmpty() || symbol.isEmpty()) {
            if (list.GetCount() != before)
                std::abort();
            continue;
        }
        if (!portfolio)
            continue;
        const int count = portfolio->Positions.Count();
        list.OnExternalPositionRow(&row, false);
        if (portfolio->Positions.Count() != count)
            std::abort();
        const TPositionDataClass* position = portfolio->GetPosition(symbol);
        if (!position || position->Key != symbol)
            std::abort();
        kept.append({account, symbol});
    }
    for (int p = 0; p < list.GetCount(); ++p) {
        const TPortfolioClass* portfolio = list.GetPortfolioAt(p);
        for (int i = 0; portfolio && i < portfolio->Positions.Count(); ++i) {
            const TPositionDataClass* position = portfolio->Positions.At(i);
            if (!std::isfinite(position->Qty) || !std::isfinite(position->AvgPrice) ||
                !std::isfinite(position->ExtQty) || !std::isfinite(position->ExtPrice))
                std::abort();
        }
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUp();
    check(data, size);
    // Every symbol a position names joins the process's price registry; emptied once the
    // positions are gone, so the registry does not grow with every input.
    TPriceClass::ClearRegistry();
    return 0;
}
