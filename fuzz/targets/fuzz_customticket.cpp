// A customisable ticket's saved layout (comma text of name=value pairs): the account, symbol
// and reference it would put into the ticket hold no control character (nor "|", but for the
// reference, which travels encoded), the pairs written back as the ticket writes them read
// again as the same values, and so does the item list inside them.
#include "FuzzSupport.h"
#include "Kx2Utils.h"
#include "OrderEntryShared.h"

#include "rtCodePage.h"
#include "rtStringList.h"

#include <cstdlib>

namespace {
bool clean(const QString& text, bool barAllowed) {
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || (!barAllowed && c == u'|'))
            return false;
    return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUp();
    // The layout as the ticket stores it: its text in UTF-16 bytes.
    const QString text =
        rt::ansiToString(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    const QMap<QString, QString> values = OrderEntryShared::LayoutValues(GetBytes(text));
    for (const char* name : {"Account", "Symbol"}) {
        const QString value = values.value(QLatin1String(name));
        if (OrderEntryShared::LayoutFieldUsable(value) && !clean(value, false))
            std::abort();
    }
    const QString ref = ZUBHttpDecode(values.value(QStringLiteral("RefID")));
    if (OrderEntryShared::LayoutFieldUsable(ref, true) && !clean(ref, true))
        std::abort();

    QStringList pairs;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        pairs << it.key() + u'=' + it.value();
    if (OrderEntryShared::LayoutValues(GetBytes(rt::joinCommaText(pairs))) != values)
        std::abort();
    const QStringList items = rt::splitCommaText(values.value(QStringLiteral("ItemList")));
    if (rt::splitCommaText(rt::joinCommaText(items)) != items)
        std::abort();
    return 0;
}
