// The LME views' reading of what the market-data server sends for a prompt symbol (last,
// close, bid, ask, contract size, prompt date and type) and of the positions summed over the
// accounts: any values give a finite reference price and contract size, a prompt date of
// the form the rules say, and a finite profit or loss for finite positions.
#include "FuzzSupport.h"
#include "LMEPositionModel.h"
#include "subItem.h"

#include <QRegularExpression>

#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUp();
    const QList<QByteArray> lines = fuzz::lines(data, size, 16);
    const auto text = [&](int i) { return QString::fromLatin1(lines.value(i)).trimmed(); };
    TsubItem item;
    item.key = text(0);
    const int ids[] = {3, 31, 1, 2, 504, 29, 1506};
    for (int i = 0; i < int(std::size(ids)); ++i)
        if (i + 1 < lines.size())
            item.setValue(ids[i], text(i + 1));
    const double reference = lme::GetSymbolReferencePrice(&item);
    const double contract = lme::ContractSize(&item);
    if (!std::isfinite(reference) || !std::isfinite(contract))
        std::abort();
    const QString date = lme::PromptDate(item.key, &item);
    static const QRegularExpression form(QStringLiteral("^20\\d\\d/\\d\\d/\\d\\d$"));
    if (!date.isEmpty() && date != item.getValue(29) && !form.match(date).hasMatch())
        std::abort();
    const int day = lme::PromptDay(date);
    if (day < 0)
        std::abort();
    (void)lme::PromptLabel(lme::PromptType(item.getValue(1506)), date);
    (void)lme::IsThreeMonthCode(item.key);

    // A row of positions as the model sums them; the reference and the size as read above.
    TDisplayData row;
    double* figures[] = {&row.LongQty, &row.AvgLong, &row.ShortQty, &row.AvgShort};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        const double v = text(8 + i).toDouble(&ok);
        *figures[i] = ok && std::isfinite(v) && std::fabs(v) < 1e12 ? v : 0;
    }
    if (std::fabs(reference) < 1e12 && std::fabs(contract) < 1e12 &&
        !std::isfinite(TLMEPositionModel::ProfitLoss(row, reference, contract)))
        std::abort();
    return 0;
}
