// The formula file the account summary fetches from its server: any bytes, read in its code
// page, give for every language only trimmed names and formulas that hold no "=" or break.
#include "AcctInfoFormula.h"
#include "FuzzSupport.h"

#include "rtCodePage.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUp();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = rt::decodeCodePage(bytes, 54936);
    for (int language : {1, 2, 3}) {
        const QHash<QString, QString> formulas = ParseSummaryFormulas(text, language);
        for (auto it = formulas.begin(); it != formulas.end(); ++it) {
            const bool ok = !it.key().isEmpty() && it.key() == it.key().trimmed() &&
                            it.value() == it.value().trimmed() && !it.value().contains(u'=') &&
                            !it.value().contains(u'\n') && !it.value().contains(u'\r') &&
                            !it.key().contains(u'\n');
            if (!ok)
                std::abort();
        }
    }
    return 0;
}
