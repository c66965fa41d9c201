// The command lines the views and books hand the order action service: any text is taken
// apart in finite time, and a line that is let through is one verb and tag|value fields,
// free of line breaks, that reads back as itself.
#include "FuzzSupport.h"
#include "OrderActionLine.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUp();
    // UTF-16 from the bytes, so U+0000 and every other code unit can occur.
    const QString text(reinterpret_cast<const QChar*>(data), qsizetype(size / 2));
    QString rebuilt, verb;
    if (!rebuildViewLine(text, rebuilt, verb))
        return 0;
    const auto check = [](bool ok) {
        if (!ok)
            std::abort();
    };
    check(!verb.isEmpty() && rebuilt.startsWith(verb + u'|') && rebuilt.endsWith(u'|'));
    check(!rebuilt.contains(u'\r') && !rebuilt.contains(u'\n'));
    check(rebuilt.count(u'|') == text.count(u'|'));
    QString again, againVerb;
    check(rebuildViewLine(rebuilt, again, againVerb));
    check(again == rebuilt && againVerb == verb);
    return 0;
}
