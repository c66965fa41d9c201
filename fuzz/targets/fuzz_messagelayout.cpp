// A message layout from ZUBMESS.INI and a data line from the server, both any text: the
// layout splits into names (always "action" first and at least one group name), and naming
// the line's values yields exactly one name=value line per value ended by "|".
#include "FuzzSupport.h"
#include "zubDBTools.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUp();
    const QString input = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    // The first line is the layout, the rest the values line.
    const qsizetype newline = input.indexOf(u'\n');
    const QString layout = newline < 0 ? input : input.left(newline);
    const QString values = newline < 0 ? QString() : input.mid(newline + 1);

    QStringList fixed, group;
    ParseMessageFormat(layout, fixed, group);
    if (fixed.isEmpty() || fixed.first() != QLatin1String("action") || group.isEmpty())
        std::abort();
    QStringList lines;
    const bool any = PrepareMessage(values, fixed, group, lines);
    if (lines.size() != values.count(u'|') || any != !lines.isEmpty())
        std::abort();
    return 0;
}
