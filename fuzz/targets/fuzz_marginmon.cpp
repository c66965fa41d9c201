// The margin monitor's position cell, made of the positions the servers send for an account:
// any symbols, underlyings, product kinds and quantities give a summary whose every line
// names a symbol or an underlying of those positions, and detail lines one per position
// side that holds a quantity, neither ever showing a figure that is no number.
#include "FuzzSupport.h"
#include "MarginMonPositionText.h"

#include <cmath>
#include <cstdlib>

namespace {

double number(const QByteArray& text) {
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(v) && std::fabs(v) < 1e12 ? v : 0;
}

// A name the cell can show as one word of its line.
bool plain(const QString& text) {
    for (QChar c : text)
        if (c.isSpace() || c.unicode() < 0x20)
            return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUp();
    // One position a line: symbol, underlying, product type, option kind, by side, net,
    // long, short, pending buy and sell, separated by tabs.
    QVector<MarginMonPositionText::TPosition> positions;
    QStringList names;
    bool named = true;
    for (const QByteArray& line : fuzz::lines(data, size, 32)) {
        const QList<QByteArray> f = line.split('\t');
        MarginMonPositionText::TPosition p;
        p.Symbol = QString::fromLatin1(f.value(0));
        p.Underlying = QString::fromLatin1(f.value(1));
        p.ProductType = f.value(2).trimmed().toInt();
        p.OptionKind = f.value(3).trimmed().toInt();
        p.MarginMethod = f.value(4) == "1";
        p.Net = number(f.value(5));
        p.Long = number(f.value(6));
        p.Short = number(f.value(7));
        p.PendingBuy = number(f.value(8));
        p.PendingSell = number(f.value(9));
        named = named && plain(p.Symbol) && plain(p.Underlying);
        names << p.Symbol << p.Underlying;
        positions << p;
    }
    const QString summary = MarginMonPositionText::SummaryText(positions);
    const QString detail = MarginMonPositionText::DetailText(positions, true, {});
    const QString plainDetail = MarginMonPositionText::DetailText(positions, false, {});
    for (const QString& text : {summary, detail, plainDetail})
        if (text.contains(QLatin1String("nan"), Qt::CaseInsensitive) || text.contains(QLatin1String("inf"), Qt::CaseInsensitive))
            if (named && !names.join(QString()).contains(QLatin1String("nan"), Qt::CaseInsensitive) &&
                !names.join(QString()).contains(QLatin1String("inf"), Qt::CaseInsensitive))
                std::abort();
    if (!named || summary.isEmpty())
        return 0;
    // "[+]quantity name[ Call| Put]": the name is one the positions gave.
    for (QString line : summary.split(QStringLiteral("\r\n"))) {
        if (line.endsWith(QLatin1String(" Call")) || line.endsWith(QLatin1String(" Put")))
            line = line.left(line.lastIndexOf(u' '));
        const QString name = line.mid(line.indexOf(u' ') + 1);
        if (!names.contains(name))
            std::abort();
    }
    (void)MarginMonPositionText::ReadWidths(QString::fromLatin1(reinterpret_cast<const char*>(data), qsizetype(size)).left(64));
    return 0;
}
