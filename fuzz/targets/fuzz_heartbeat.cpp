// The order server's SUMMARY_ items the heartbeat monitor follows: any key, countdown, status
// and attribute descriptions are read in finite time; the summary keeps the status sent, its
// next status is one of the exchange's list (or "--" / "Timeout"), and the countdown steps
// down to zero and stops there, whatever number came.
#include "FuzzSupport.h"
#include "Kx2SummaryManager.h"
#include "subItem.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUp();
    const QList<QByteArray> lines = fuzz::lines(data, size, 40);
    TKx2SummaryManager summaries;
    TsubItem item;
    item.state = 1;
    item.key = QStringLiteral("SUMMARY_") + QString::fromLatin1(lines.value(0));
    item.setValue(4, QString::fromLatin1(lines.value(1)));
    item.setValue(5, QString::fromLatin1(lines.value(2)));
    for (int i = 3; i < lines.size(); ++i)
        item.setValue(200 + i - 3, QString::fromLatin1(lines.at(i)));
    summaries.UpdateSummary(&item);
    // A second update of the same summary reads its countdown and status again.
    summaries.UpdateSummary(&item);
    const QString key = item.key.mid(item.key.indexOf(u'_') + 1);
    TSummaryItem* summary = summaries.GetSummaryItem(key);
    if (key.isEmpty() != !summary)
        std::abort();
    if (!summary)
        return 0;
    if (summary->Status != item.getValue(5) ||
        (summary->NextStatus != QLatin1String("--") && !summary->StatusSequence.contains(summary->NextStatus)))
        std::abort();
    for (int step = 0; step < 4; ++step)
        summaries.OnTimer();
    if (summary->HasCountdown && summary->Countdown < 0)
        std::abort();
    return 0;
}
