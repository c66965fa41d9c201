// The chart's saved drawing lists: the bytes as the comma text of a layout, each item read as
// a drawing, written back and read again; and the line clipping over the points they give.
#include "ChartConst.h"
#include "DrawingObject.h"
#include "FuzzSupport.h"
#include "rtStringList.h"

#include <QRect>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUp();
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    TDrawingCallbacks cb;
    cb.GetValueByX = [](int x, double& frac) {
        frac = 0;
        return rt::TDateTime(x);
    };
    cb.GetXByValue = [](rt::TDateTime t, double) { return ChartRound(t); };
    cb.GetValueByY = [](int, int y) { return double(y); };
    cb.GetYByValue = [](int, double v) { return ChartRound(v); };
    cb.GetTickWidth = [] { return 3.0; };
    for (const QString& item : rt::splitCommaText(text)) {
        auto d = TDrawingObject::FromString(item, cb);
        if (!d)
            continue;
        const QString written = d->GetAsString();
        (void)TDrawingObject::FromString(written, cb);
        const QRect line(QPoint(cb.GetXByValue(d->time1, 0), cb.GetYByValue(0, d->value1)),
                         QPoint(cb.GetXByValue(d->time2, 0), cb.GetYByValue(0, d->value2)));
        for (bool extend : {true, false})
            (void)ClipLineToRect(line, QRect(0, 0, 400, 300), extend);
        (void)PointLineDistance(line, 10, 10);
    }
    return 0;
}
