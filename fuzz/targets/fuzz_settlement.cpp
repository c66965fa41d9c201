// The settlement import's lines and the back office's message replies: any bytes judged as
// an import line end without a crash, a good line's command holds only whole "tag|value|"
// pairs free of control characters, and any bytes read as a GetInternalMessageInfo reply or a remark do no harm.
#include "FuzzSupport.h"
#include "Kx2SettlementImport.h"
#include "MsgListenerModel.h"
#include "RecordCodec.h"

#include "rtCodePage.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUp();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString line = rt::ansiToString(bytes);
    TSettlementImportSettings settings;
    settings.User = QStringLiteral("U1");
    settings.HasEntitlement = [](const QString&) { return true; };
    settings.AccountKnown = [](const QString& account) { return !account.isEmpty() && !account.contains(u'|'); };
    settings.CurrencyKnown = [](const QString& code) { return code == QLatin1String("HKD") || code == QLatin1String("USD"); };
    try {
        const TSettlementImportLine result = CheckSettlementImportLine(line, settings);
        if (result.Code < 0) {
            const QStringList fields = result.Command.split(u'|');
            // The word, the pairs, and the empty text after the last "|".
            // No control character of the file reaches the server's command.
            if (HasControlCharacter(result.Command) || fields.size() % 2 != 0 || !fields.last().isEmpty())
                std::abort();
        }
    } catch (const std::exception&) {
        // A value the field builder refuses: the import writes the line to its error file.
    }
    static TMsgListenerModel model;
    model.OnInternalMessageInfo(nullptr, bytes);
    (void)MsgListener::FormatRemark(line);
    (void)MsgListener::FormatContent(QStringLiteral("CW"), line);
    return 0;
}
