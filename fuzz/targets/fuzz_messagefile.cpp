// The message file: read by the text table, then every text formatted with the values the
// program gives its patterns, which must never throw.
#include "FuzzSupport.h"
#include "ResourceMan.h"

#include <QRegularExpression>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUp();
    const QString file = fuzz::toFile(data, size, QStringLiteral("KX2Messages.xml"));
    if (file.isEmpty())
        return 0;
    const TResourceMan table(file);
    // The ids of the input, looked up as the program does and filled in.
    static const QRegularExpression ids(QStringLiteral("id=\"([^\"]*)\""));
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    auto it = ids.globalMatch(text);
    for (int n = 0; it.hasNext() && n < 64; ++n) {
        const QString id = it.next().captured(1);
        for (int language : {1, 2, 3}) {
            const QString pattern = table.GetResourceString(id, language);
            (void)TResourceMan::FormatText(pattern, {3});
            (void)TResourceMan::FormatText(pattern, {QStringLiteral("M1")});
            (void)TResourceMan::FormatText(pattern, {QStringLiteral("A"), 2, QStringLiteral("B")});
        }
        (void)table.GetErrorString(id, 1);
    }
    return 0;
}
