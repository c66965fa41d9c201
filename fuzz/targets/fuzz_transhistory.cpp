// The back office's transaction history replies and the query lines built from what the user
// typed: every reply line (a record or an error) is read in finite time, a record's figures
// are finite, the last record of a reply is told once, and a query line never carries a
// control character or a field of the typed text's making.
#include "FuzzSupport.h"
#include "RecordCodec.h"
#include "TransactionHistoryControl.h"

#include "rtDialogs.h"

#include <cmath>
#include <cstdlib>

namespace {

struct Listener {
    int records = 0, ends = 0;
    bool finite = true;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUp();
    static Listener seen;
    static TransactionHistoryControl* control = [] {
        // An error line shows its message; the fuzzer answers it.
        rt::setDialogHook([](const rt::DialogRequest&) { return int(rt::mrOk); });
        return new TransactionHistoryControl(nullptr);
    }();
    static TNotifyHandle dataHandle = control->RegisterDataListener(&seen, [](TObjectRef event, TObjectRef) {
        ++seen.records;
        if (const auto* r = event.as<TTransHistoryRecord>())
            for (double v : {r->Quantity, r->Price, r->Principal, r->Charge1, r->Charge2, r->CreditDebit})
                seen.finite = seen.finite && std::isfinite(v);
    });
    static TNotifyHandle lastHandle =
        control->RegisterLastDataListener(&seen, [](TObjectRef, TObjectRef) { ++seen.ends; });
    for (const QByteArray& line : fuzz::lines(data, size)) {
        seen = Listener{};
        try {
            control->OnReply(line);
        } catch (const std::exception&) {
            // A record the reader refuses (a side that is no number): the view says so.
            continue;
        }
        if (!seen.finite || seen.records > 1 || seen.ends > 1 || (seen.ends == 1 && !control->LastRecord()))
            std::abort();
    }
    // The query line: the typed account, dates and user never add a field or a control
    // character; a refused text gives no line at all.
    const QStringList parts = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size)).split(u'\t');
    const QString line = TransactionHistoryControl::RequestLine(parts.value(0), parts.value(1), parts.value(2),
                                                                parts.value(3), parts.value(4));
    if (!line.isEmpty() && (HasControlCharacter(line) || line.count(u'|') != 9))
        std::abort();
    return 0;
}
