// The attribute-message codec and the line tokenizer: a market-data line applied to an
// attribute object, written back and read again, tokenized in both modes, and read as a
// tick ladder.
#include "AttrObject.h"
#include "FuzzSupport.h"
#include "LineParser.h"
#include "rtCodePage.h"
#include "zubTick.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUp();
    const QByteArray line(reinterpret_cast<const char*>(data), qsizetype(size));

    for (bool leadBytes : {false, true}) {
        LineParser parser(line, "|", leadBytes);
        QByteArrayView field;
        int fields = 0;
        while (parser.Next(field)) {
            if (++fields > line.size() + 1)
                std::abort();  // the tokenizer must end
        }
    }

    TAttrObject object;
    for (const QByteArray& l : fuzz::lines(data, size, 64)) {
        object.processCommand(l);
        (void)object.getDoubleValue(3);
        // The changed ids a listener reads agree with the table: a plain id's entry is the
        // one its number finds, and its text is the number's.
        for (int i = 0; i < object.updatedCount(); ++i) {
            const attrValue* a = object.updatedAttr(i);
            if (!a)
                continue;
            if (a->id != object.updatedId(i) || a->value != object.getValue(a->id) ||
                !object.getIsUpdateAttr(a->id) ||
                object.updatedIdText(i) != QString::number(a->id))
                std::abort();
        }
    }
    // What the object writes is read again as a line.
    TAttrObject again;
    again.processCommand(QByteArray("image|") + rt::stringToAnsi(object.getAttrValueList()));

    zubTickSize ladder(line);
    if (!ladder.ladder.empty()) {
        for (double x : {0.0, 0.25, 1e9, -5.0, 1e300}) {
            (void)ladder.spreadOf(x);
            (void)ladder.roundtick(x);
            (void)ladder.uptick(x, 3);
            (void)ladder.downtick(x, 3);
            (void)ladder.isValid(x);
        }
        (void)ladder.DDSImageMessage();
    }
    return 0;
}
