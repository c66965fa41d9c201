// The lines of the margin call server ("Find Client by Position"): start, end and STATUS
// lines and the client rows, each row turned into a record with its name decoded from the
// server's code page. Every other record is kept by the listener (and freed by it), the rest
// go with the call.
#include "FuzzSupport.h"
#include "PositionCallMonListControl.h"

#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUp();
    TPositionCallMonListControl control(nullptr);
    int ends = 0, statuses = 0, rows = 0;
    control.OnQueryStart = [](TPositionCallMonListControl*) {};
    control.OnQueryEnd = [&ends](TPositionCallMonListControl*, const QString& line) {
        ends += line.size() > 0;
    };
    control.OnStatus = [&statuses](TPositionCallMonListControl*) { ++statuses; };
    std::vector<std::unique_ptr<TPositionCallMonData>> kept;
    TNotifyHandle handle = control.RegisterDataCallback(nullptr, [&](TPositionCallMonData* record) {
        // What the grid shows of a row: its figures and the deficit.
        volatile double shown = record->Shares + record->Price + record->GetDeficit() + record->PositionRatio;
        (void)shown;
        if (++rows % 2 == 0) {
            kept.emplace_back(record);
            control.RecordTaken = true;
        }
    });
    for (const QByteArray& line : fuzz::lines(data, size, 128))
        control.ProcessLine(line);
    return 0;
}
