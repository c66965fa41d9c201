/*
 * Reads and writes the attributes that two kinds of record add to an exchange order, letting the
 * base class handle its own part first, so that the added attributes stand at the end of an image.
 */
#include "amsTrade.h"

#include "RecordCodec.h"

void amsManualTrade::readField(const RecordField& field) {
    TexchOrder::readField(field);
    bool ok = true;
    switch (field.tag()) {
        case 8:
            tradeNum = field.text();
            break;
        case 43:
            attr43 = field.integer(ok);
            break;
        case 44:
            attr44 = field.integer(ok);
            break;
        default:
            break;
    }
}

QString amsManualTrade::exchTradeNum() const {
    // An empty or one-character number gives an empty string here, so no length check is needed:
    // "T123456" yields "123456" and "T" yields "".
    return tradeNum.mid(1);
}

QString amsManualTrade::DDSImageMessage() const {
    QString m = TexchOrder::DDSImageMessage();
    DDSAddInteger(m, 43, attr43);
    DDSAddInteger(m, 44, attr44);
    return m;
}

QString amsOrderHistory::DDSImageMessage() const {
    QString m = TexchOrder::DDSImageMessage();
    DDSAddString(m, 9, history);
    return m;
}
