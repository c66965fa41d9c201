#include "dataPlugIn.h"

#include "zubHttpGet.h"
#include "zubLog.h"

namespace Ostwel {

void dataPlugIn::create(const QString& address) {
    QString url = address.trimmed();
    if (!url.contains(QLatin1String("://")))
        url.prepend(QLatin1String("http://"));
    Refresh(url);
}

void dataPlugIn::Refresh(const QString& url) {
    FError = 0;
    FErrMsg.clear();
    FSeparator = QStringLiteral("|");
    m_answered = false;
    const zubHttpReply reply = zubHttpGet(url.trimmed(), m_timeoutMs);
    if (!reply.ok()) {
        QString why = reply.error;
        if (why.isEmpty())
            why = reply.finished ? QStringLiteral("HTTP status %1").arg(reply.status)
                                 : QStringLiteral("no answer in time");
        httpOnFail(why);
        return;
    }
    m_answered = true;
    httpOnSuccess(reply.text());
}

void dataPlugIn::httpOnFail(const QString& why) {
    FError = 1;
    FErrMsg = QStringLiteral("open url error (%1) ").arg(why);
    FRowCount = 0;
    for (QStringList& column : FColumns)
        column.clear();
}

void dataPlugIn::httpOnSuccess(const QString& reply) {
    if (FError == 1) {
        zubLogMsg(FErrMsg, zubLogWarning);
        return;
    }
    QStringList lines = reply.split(u'\n');
    for (QString& line : lines)
        if (line.endsWith(u'\r'))
            line.chop(1);
    // A trailing line break ends the last row; it does not start another.
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    if (lines.isEmpty())
        lines << QStringLiteral("NoRowFetched");
    FSepPos.clear();
    for (QStringList& column : FColumns)
        column.clear();
    if (lines.first().trimmed() == QLatin1String("NoRowFetched")) {
        FRowCount = 0;
        FColCount = 0;
        FError = 1;
        FErrMsg = QStringLiteral("NoRowFetched");
        return;
    }
    const QString& first = lines.first();
    for (int at = first.indexOf(FSeparator); at >= 0 && FSepPos.size() < MaxColumns;
         at = first.indexOf(FSeparator, at + 1))
        FSepPos << at;
    FColCount = FSepPos.size();
    FRowCount = lines.size();
    while (FColumns.size() < FColCount)
        FColumns << QStringList();
    FShown = QList<bool>(FColCount, true);
    if (!FShown.isEmpty())
        FShown[0] = false;
    for (const QString& line : std::as_const(lines)) {
        int from = 0;
        for (int c = 0; c < FColCount; ++c) {
            const int to = FSepPos[c];
            // A short line gives empty cells past its end, never a read beyond it.
            FColumns[c] << (from < line.size() ? line.mid(from, to - from) : QString());
            from = to + 1;
        }
    }
}

void dataPlugIn::show(QStringList& lines) const {
    for (int r = 0; r < FRowCount; ++r) {
        QString line;
        for (int c = 0; c < FColCount; ++c)
            if (FShown.value(c))
                line += QStringLiteral(" ; ") + FColumns[c].value(r);
        lines << line;
    }
}

}  // namespace Ostwel
