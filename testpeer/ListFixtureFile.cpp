#include "ListFixtureFile.h"

#include "OrderServerSimulator.h"
#include "rtClock.h"

#include <QFile>
#include <QList>
#include <QTimer>

#include <cstdio>

namespace testpeer {

QByteArray listRowsPublishingLater(const QString& path, QObject* context,
                                   OrderServerSimulator& orders) {
    QFile file(path);
    QByteArray rows;
    if (!file.open(QIODevice::ReadOnly))
        return rows;
    for (const QByteArray& raw : file.readAll().split('\n')) {
        const QByteArray line = raw.trimmed();
        if (!line.startsWith("later ")) {
            rows += line + '\n';
            continue;
        }
        const QList<QByteArray> w = line.split(' ');
        if (w.size() < 4)
            continue;
        const QString list = QString::fromLatin1(w[2]);
        const QByteArray pairs = w.mid(3).join(' ');
        QTimer::singleShot(w[1].toInt() * 1000, context, [&orders, list, pairs] {
            QByteArray now = pairs;
            now.replace("{time}", orders.marketClockText().toLatin1());
            const int sent = orders.pushListRow(list, now);
            fprintf(stdout, "testpeer: published %s row to %d subscriber(s)\n", qPrintable(list), sent);
            fflush(stdout);
        });
    }
    return rows;
}

}  // namespace testpeer
