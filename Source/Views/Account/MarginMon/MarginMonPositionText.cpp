/*
 * Turns an account's positions into the text of one grid cell. FromPortfolio first copies each
 * non-currency position into a TPosition, working out its quantities and whether it is split by
 * side. That MarginMethod flag then tells both text builders whether to read Net or the Long and
 * Short pair. SummaryText adds quantities up under a key of name and kind, while DetailText writes
 * a line per position or side, padded to the widths from ReadWidths when changeUIA is set.
 */
#include "MarginMonPositionText.h"

#include "Formatter.h"
#include "Kx2OrderUtils.h"
#include "PortfolioClass.h"
#include "PosMarginMethodMaster.h"
#include "PositionDataClass.h"
#include "PriceClass.h"
#include "rtLanguageModule.h"
#include "subItem.h"

#include <QMap>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace MarginMonPositionText {

namespace {

constexpr double kQtyZero = 1e-6;

QString qty(double v) {
    return TFormatter::FormatNumber(0, false, v);
}

// A text longer than the width is kept whole, so a long symbol shifts its line instead of being
// cut. A negative width adds nothing.
QString padRight(const QString& s, int width) {
    return s.size() >= width ? s : s + QString(width - s.size(), u' ');
}

QString padLeft(const QString& s, int width) {
    return s.size() >= width ? s : QString(width - s.size(), u' ') + s;
}

}  // namespace

// Entries go by place: "8,,7" gives Symbol 8, keeps Qty at 5 and sets Pending to 7. Entries after
// the third are ignored.
TWidths ReadWidths(const QString& setting) {
    TWidths w;
    const QStringList parts = setting.split(u',');
    int* fields[] = {&w.Symbol, &w.Qty, &w.Pending};
    for (int i = 0; i < 3 && i < parts.size(); ++i) {
        bool ok = false;
        const int v = parts[i].trimmed().toInt(&ok);
        if (ok)
            *fields[i] = v;
    }
    return w;
}

QString SummaryText(const QVector<TPosition>& positions) {
    QMap<QString, double> sums;  // ordered by plain text, as the lines are
    auto add = [&](const QString& key, double q) {
        if (!key.isEmpty() && q != 0)
            sums[key] += q;
    };
    // Without the split, the sign of Net picks the key, so long and short futures of one
    // underlying stay on separate lines: 5 and -3 are not netted to 2.
    for (const TPosition& p : positions) {
        if (!p.MarginMethod) {
            const double q = p.Net;
            switch (p.ProductType) {
                case 1:
                    add(p.Symbol + QLatin1String("_A"), q);
                    break;
                case 2:
                    add(p.Underlying + (q > 0 ? QLatin1String("_FL") : QLatin1String("_FS")), q);
                    break;
                case 3:
                    if (p.OptionKind == 1)
                        add(p.Underlying + (q > 0 ? QLatin1String("_OLC") : QLatin1String("_OSC")),
                            q);
                    else if (p.OptionKind == 2)
                        add(p.Underlying + (q > 0 ? QLatin1String("_OLP") : QLatin1String("_OSP")),
                            q);
                    else
                        add(p.Symbol + QLatin1String("_A"), q);
                    break;
                default:
                    add(p.Symbol + QLatin1String("_A"), q);
            }
            continue;
        }
        // Short is held as a negative number, so adding both sides under one "_A" key nets them: 5
        // and -2 give 3. Futures keep a key for each side.
        for (const bool longSide : {false, true}) {
            const double q = longSide ? p.Long : p.Short;
            if (p.ProductType == 2)
                add(p.Underlying + (longSide ? QLatin1String("_FL") : QLatin1String("_FS")), q);
            else
                add(p.Symbol + QLatin1String("_A"), q);
        }
    }
    QStringList lines;
    for (auto it = sums.cbegin(); it != sums.cend(); ++it) {
        // Quantities that cancel out leave a sum near zero, and such a line is dropped.
        if (std::fabs(it.value()) < kQtyZero)
            continue;
        // The kind is the last "_" part: a symbol or underlying may hold "_" itself.
        const int cut = int(it.key().lastIndexOf(u'_'));
        // "A_B_FL" splits into the name "A_B" and the suffix "_FL".
        const QString name = it.key().left(cut), suffix = it.key().mid(cut);
        const bool plus = suffix == QLatin1String("_FL") || suffix == QLatin1String("_OLC") ||
                          suffix == QLatin1String("_OLP");
        QString line = (plus ? QStringLiteral("+") : QString()) + qty(it.value()) + u' ' + name;
        if (suffix.endsWith(u'C') && suffix.startsWith(QLatin1String("_O")))
            line += u' ' + rt::moduleText(QStringLiteral("Call"));
        else if (suffix.endsWith(u'P') && suffix.startsWith(QLatin1String("_O")))
            line += u' ' + rt::moduleText(QStringLiteral("Put"));
        lines << line;
    }
    return lines.join(QStringLiteral("\r\n"));
}

QString DetailText(const QVector<TPosition>& positions, bool changeUIA, const TWidths& widths) {
    QStringList lines;
    for (const TPosition& p : positions) {
        const QList<QChar> sides = p.MarginMethod ? QList<QChar>{u'L', u'S'} : QList<QChar>{u'N'};
        // 'N' stands for a position that is not split; 'L' and 'S' give a split position up to two
        // lines.
        for (const QChar side : sides) {
            const double e = side == u'N' ? p.Net : side == u'L' ? p.Long : p.Short;
            const double f = side == u'N' ? p.PendingBuy : side == u'L' ? p.LongF : p.ShortF;
            const double g = side == u'N' ? p.PendingSell : side == u'L' ? p.LongG : p.ShortG;
            if (changeUIA) {
                // Only e is taken as an absolute value, because the short side is negative. A
                // position with nothing but pending orders still gets its line here, while the
                // plain form below leaves it out.
                if (!(std::fabs(e) > kQtyZero || f > kQtyZero || g > kQtyZero))
                    continue;
                const QString name =
                    side == u'N' ? p.Symbol : p.Symbol + u'(' + QString(side) + u')';
                // The sign has a column of its own and the quantity is padded without it, so the
                // digits line up. With default widths, "ABC(S)" at -12 gives the name, two blanks,
                // "-", and 12 padded to five places.
                QString line = padRight(name, widths.Symbol) + QStringLiteral("  ") +
                               (e < -kQtyZero ? u'-' : u' ') +
                               padLeft(qty(std::fabs(e)), widths.Qty) + QStringLiteral("  ");
                if (f > kQtyZero && g > kQtyZero)
                    line += u' ' + padLeft(qty(f) + QStringLiteral("/-") + qty(g), widths.Pending);
                else if (f > kQtyZero)
                    line += u' ' + padLeft(qty(f), widths.Pending);
                else if (g > kQtyZero)
                    line += u'-' + padLeft(qty(g), widths.Pending);
                lines << line;
            } else if (e != 0) {
                QString line = qty(e) + u' ' + p.Symbol;
                if (side == u'S')
                    line += QStringLiteral("(Short)");
                else if (side == u'L')
                    line += QStringLiteral("(Long)");
                lines << line;
            }
        }
    }
    return lines.join(QStringLiteral("\r\n"));
}

QVector<TPosition> FromPortfolio(TPortfolioClass* portfolio, const QString& marginAccount) {
    QVector<TPosition> out;
    if (!portfolio)
        return out;
    for (int i = 0; i < portfolio->Positions.Count(); ++i) {
        TPositionDataClass* p = portfolio->Positions.At(i);
        if (!p || p->IsCurrency)
            continue;
        const TPositionDataClass* bod = portfolio->BODPositions.Get(p->Symbol);
        const double carriedLong = bod ? std::max(bod->Qty, 0.0) : 0;
        const double carriedShort = bod ? bod->ShortQty : 0;
        TPosition t;
        t.Symbol = p->Symbol;
        t.ProductType = p->GetProductType();
        // An option is summed by its underlying and kind ("+5 HHI Call"), read from its
        // instrument's call or put.
        if (TPriceClass* price = p->GetPriceItem(); t.ProductType == 3 && price && price->Item) {
            // A value other than 0 or 1 leaves the kind unknown, and SummaryText then lists the
            // option by its symbol instead of its underlying.
            const int callPut = CallPutOf(price->Item->getValue(28));
            t.OptionKind = callPut == 0 ? 1 : callPut == 1 ? 2 : 0;
        }
        t.Underlying = p->GetUnderlying();
        // The fallback to the first three characters must come before the margin method is looked
        // up, as the underlying is part of that lookup.
        if (t.Underlying.isEmpty())
            t.Underlying = p->Symbol.left(3);
        t.MarginMethod = IsPositionMarginMethodApplied(marginAccount, p->GetExchange(),
                                                       t.Underlying, t.ProductType);
        t.Net = carriedLong + p->BuyQty - p->SellQty;
        t.Long = carriedLong + p->BuyOpenQty - p->SellCloseQty - p->SellCloseTodayQty;
        // Carried 4, sold to open 3 and bought to close 2 make 5, stored as -5. The texts rely on
        // this minus sign.
        t.Short = -(carriedShort + p->SellOpenQty - p->BuyCloseQty - p->BuyCloseTodayQty);
        t.PendingBuy = p->GetPendingBuyQty();
        t.PendingSell = p->GetPendingSellQty();
        // On either side F holds the pending orders that open and G those that close, so for the
        // short side F is selling and G is buying.
        t.LongF = p->PendingBuyOpenQty;
        t.LongG = p->PendingSellCloseQty + p->PendingSellCloseTodayQty;
        t.ShortF = p->PendingSellOpenQty;
        t.ShortG = p->PendingBuyCloseQty + p->PendingBuyCloseTodayQty;
        out.append(t);
    }
    return out;
}

}  // namespace MarginMonPositionText
