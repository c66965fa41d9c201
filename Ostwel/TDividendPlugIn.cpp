#include "TDividendPlugIn.h"

#include <QUrl>

namespace Ostwel {

namespace {
QString withSymbol(const QString& address, const QString& symbol) {
    return address.trimmed() + QStringLiteral("&symbolID=")
        + QString::fromLatin1(QUrl::toPercentEncoding(symbol.trimmed()));
}
}  // namespace

TDividendPlugIn::TDividendPlugIn(const QStringList& lines, int timeoutMs)
    : TPlugIn(lines, timeoutMs) {
    request([](const QString& address) { return withSymbol(address, QString()); });
}

TDividendPlugIn::TDividendPlugIn() : TDividendPlugIn(configured(QStringLiteral("DIVDATA"))) {}

void TDividendPlugIn::refresh(const QString& symbol) {
    FSymbol = symbol;
    request([&symbol](const QString& address) { return withSymbol(address, symbol); });
    if (FData && !FData->FShown.isEmpty())
        FData->FShown[0] = false;
}

void TDividendPlugIn::getDivList(QStringList& lines) {
    lines.clear();
    if (!FData || FData->FColCount < 2)
        return;
    FData->FRowCount = FData->FColumns[1].size();
    for (int r = 0; r < FData->FRowCount; ++r) {
        QString line;
        for (int c = 0; c < FData->FColCount; ++c) {
            if (!FData->FShown.value(c))
                continue;
            const QString value = FData->FColumns[c].value(r);
            line += c == 1 ? QStringLiteral(" [") + value + u']' : u' ' + value;
        }
        lines << line;
    }
}

}  // namespace Ostwel
