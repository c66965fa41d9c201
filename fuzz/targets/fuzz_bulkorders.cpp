// A bulk order file or clipboard text the user loads or pastes: any text is read in finite
// time; every row it gives holds a symbol that cannot break an order command, a known order
// type or none, a price within the rules' bound, and a row written back reads again as the
// same row, whatever its fields hold.
#include "BulkOrderRecords.h"
#include "FuzzSupport.h"

#include "rtCodePage.h"

#include <QRegularExpression>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUp();
    const auto check = [](bool ok) {
        if (!ok)
            std::abort();
    };
    const QString text =
        rt::ansiToString(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    BulkOrderPrice::TPriceRules prices;
    BulkOrderText::TParseContext context;
    context.Prices = &prices;
    context.T1Entitled = true;
    context.ValidateAccount = [](QString& account) {
        return !account.contains(u'|') && !account.contains(u',') && !account.contains(u'"');
    };
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    int number = 0;
    for (const QString& line : lines) {
        ++number;
        QString error;
        std::unique_ptr<TBulkOrderItem> item =
            BulkOrderText::ParseFileLine(line.trimmed(), context, error);
        if (item) {
            check(!BulkOrderText::UnsafeSymbol(item->symbol));
            check(item->orderType.isEmpty() ||
                  BulkOrderText::OrderTypeCodes().contains(item->orderType));
            check(item->qty >= 0);
            // A price read lies within the rules' bound: nothing is clamped when it is saved.
            check(std::isfinite(item->price) && item->price >= prices.MinValue &&
                  item->price <= prices.MaxValue);
            if (!item->side.isEmpty()) {
                QString again;
                const QString saved = BulkOrderText::FileLine(*item, prices, nullptr);
                auto back = BulkOrderText::ParseFileLine(saved, context, again);
                check(back && back->account == item->account && back->symbol == item->symbol &&
                      back->side == item->side && back->qty == item->qty &&
                      back->orderType == item->orderType && back->t1 == item->t1 &&
                      BulkOrderText::FileLine(*back, prices, nullptr) == saved);
            }
        }
        QString invalid;
        QString pasted = line;
        pasted.replace(u'\t', u'`');
        std::unique_ptr<TBulkOrderItem> row =
            BulkOrderText::ParsePasteLine(pasted, context, invalid, number);
        check(row && !BulkOrderText::UnsafeSymbol(row->symbol));
        BulkOrderText::isColumnNameValid(pasted);
    }
    return 0;
}
