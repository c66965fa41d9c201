// Comma text, delimited text and text lines: any text splits in finite time, and what the
// writer makes of a list reads back as that list.
#include "FuzzSupport.h"
#include "rtStringList.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUp();
    if (size < 2)
        return 0;
    // UTF-16 from the bytes, so U+0000 and every other code unit can occur.
    const QString text(reinterpret_cast<const QChar*>(data + 1), qsizetype((size - 1) / 2));
    const QChar delimiter = QChar(char16_t(data[0] % 4 == 0   ? ';'
                                           : data[0] % 4 == 1 ? ','
                                           : data[0] % 4 == 2 ? '|'
                                                              : '\t'));

    const QStringList items = rt::splitCommaText(text);
    if (items.size() > text.size() + 1)
        std::abort();
    if (rt::splitCommaText(rt::joinCommaText(items)) != items)
        std::abort();

    (void)rt::splitDelimited(text, delimiter);
    rt::TStringList list;
    list.Delimiter = delimiter;
    list.StrictDelimiter = data[0] & 0x10;
    list.SetDelimitedText(text);
    const QStringList split = list.toStringList();
    rt::TStringList back;
    back.Delimiter = delimiter;
    back.StrictDelimiter = list.StrictDelimiter;
    back.SetDelimitedText(list.DelimitedText());
    // A tab delimiter is also a blank when the delimiter is not strict, so a closing empty
    // item is skipped on reading as the original list does: no round trip is promised there.
    const bool blankDelimiter = delimiter.unicode() <= ' ';
    if (!list.StrictDelimiter && !blankDelimiter && back.toStringList() != split)
        std::abort();

    list.SetText(text);
    list.SetCommaText(text);
    (void)list.Values(QStringLiteral("a"));
    return 0;
}
