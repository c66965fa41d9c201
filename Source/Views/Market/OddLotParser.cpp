#include "OddLotParser.h"

#include "subItem.h"
#include "zubLog.h"
#include "zubOrder.h"

namespace {

// Prices and quantities of the board carry thousands separators.
double numberOf(QString text, bool whole, bool& ok) {
    text.remove(u',');
    if (whole) {
        const qint64 value = text.toLongLong(&ok);
        return double(value);
    }
    return text.toDouble(&ok);
}

}  // namespace

TOddLotParser::TOddLotParser() {
    m_sides.Add(QStringLiteral("B=") + QString::number(0));
    m_sides.Add(QStringLiteral("A=") + QString::number(1));
}

QStringList TOddLotParser::StringToken(const QString& text, QChar separator) {
    QStringList fields;
    QString current;
    bool inField = false;
    for (const QChar c : text) {
        if (c == separator) {
            if (inField)
                fields << current;
            current.clear();
            inField = false;
        } else {
            current += c;
            inField = true;
        }
    }
    if (inField)
        fields << current;
    else if (!text.isEmpty() && text.endsWith(separator))
        fields << QString();
    return fields;
}

QList<TzubOrder*>& TOddLotParser::FormatOddLot(const TsubItem* item, QList<TzubOrder*>& list) const {
    if (!item || item->state != 1)
        return list;
    const QString symbol = item->key.mid(7);
    for (int id = 200;; ++id) {
        const QString line = item->getValue(id);
        if (line.isEmpty())
            break;
        const QStringList fields = StringToken(line, u' ');
        bool priceOk = false, qtyOk = false;
        const QString side = fields.size() >= 5 ? m_sides.Values(fields[0]) : QString();
        const double price = fields.size() >= 5 ? numberOf(fields[1], false, priceOk) : 0;
        const double qty = fields.size() >= 5 ? numberOf(fields[2], true, qtyOk) : 0;
        if (side.isEmpty() || !priceOk || !qtyOk || price <= 0 || qty <= 0) {
            zubLogMsg(QStringLiteral("Odd lot board %1: entry %2 not readable, left out: %3")
                          .arg(item->key)
                          .arg(id)
                          .arg(line),
                      zubLogWarning);
            continue;
        }
        auto* order = new TzubOrder;
        order->symbol = symbol;
        order->side = side.toInt();
        order->price = price;
        order->qty = qty;
        order->setRefNo(fields[3]);
        order->setCounterParty(fields[4]);
        order->exchange = QStringLiteral("SEHK");
        order->instruction = kOddLotFlags;
        list.append(order);
    }
    return list;
}
