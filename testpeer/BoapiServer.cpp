/*
 * Answers history requests line by line from records held in memory. Loading turns fixture lines
 * into records and fixes their relative dates at that moment; the constructor ties each line a
 * client sends to answer(), whose replies go back to that client in order. The day's records are
 * fetched anew for each request, so they can change while the fixture's stay put.
 */
#include "BoapiServer.h"

#include "rtClock.h"
#include "rtCodePage.h"

#include <QFile>

namespace testpeer {

namespace {

// Reads tag and value alternately. A last field without a partner is skipped, which covers the
// empty one after a closing bar: "10|A1|" splits into three fields and gives one pair. A tag that
// is no number drops its pair, and a repeated tag keeps its last value.
QMap<int, QString> boapiPairs(const QList<QByteArray>& fields, int from) {
    QMap<int, QString> pairs;
    for (int i = from; i + 1 < fields.size(); i += 2) {
        bool ok = false;
        const int tag = fields.at(i).trimmed().toInt(&ok);
        if (ok)
            pairs.insert(tag, rt::ansiToString(fields.at(i + 1)));
    }
    return pairs;
}

// Empty or malformed text gives an invalid date, which the callers test for.
QDate boapiDate(const QString& text) {
    return QDate::fromString(text.trimmed(), QStringLiteral("yyyy/MM/dd"));
}

}  // namespace

BoapiServer::BoapiServer(QObject* parent) : QObject(parent) {
    m_server.OnLine = [this](int clientId, const QByteArray& line) {
        // Keep-alive lines get no reply and stay out of the recorded requests.
        if (line.startsWith("PING"))
            return;
        m_requests << line;
        for (const QByteArray& reply : answer(line))
            m_server.sendLine(clientId, reply);
    };
}

bool BoapiServer::loadFixture(const QString& file, QString* error) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file + QStringLiteral(": cannot be read");
        return false;
    }
    return loadFixtureText(f.readAll(), error);
}

bool BoapiServer::loadFixtureText(const QByteArray& text, QString* error) {
    const QDate start = rt::Clock::now().date();
    // Counting from the first of the month makes January step back to December of the year before.
    const QDate lastMonth = QDate(start.year(), start.month(), 1).addMonths(-1);
    for (QByteArray line : text.split('\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const qsizetype blank = line.indexOf(' ');
        if (blank < 0) {
            if (error)
                *error = QStringLiteral("no pairs: ") + QString::fromLatin1(line);
            return false;
        }
        const QString command = QString::fromLatin1(line.left(blank));
        QByteArray pairs = line.mid(blank + 1).trimmed();
        for (int day = 31; day >= 1; --day) {
            // The closing brace is part of the mark, so day 1 does not match inside day 12.
            const QByteArray mark = "{month-" + QByteArray::number(day) + "}";
            if (pairs.contains(mark))
                pairs.replace(mark, lastMonth.addDays(qMin(day, lastMonth.daysInMonth()) - 1)
                                        .toString(QStringLiteral("yyyy/MM/dd"))
                                        .toLatin1());
        }
        // "{day-N}": the N-th weekday before the start, so a record falls within the view's
        // last week on a day the market trades.
        for (int day = 31; day >= 0; --day) {
            const QByteArray mark = "{day-" + QByteArray::number(day) + "}";
            if (!pairs.contains(mark))
                continue;
            QDate back = start;
            // Only Monday to Friday count down. From a Monday, one day back passes Sunday and
            // Saturday and lands on Friday; zero leaves the start date itself, even at a weekend.
            for (int left = day; left > 0;) {
                back = back.addDays(-1);
                if (back.dayOfWeek() < 6)
                    --left;
            }
            pairs.replace(mark, back.toString(QStringLiteral("yyyy/MM/dd")).toLatin1());
        }
        m_records.append({command, boapiPairs(pairs.split('|'), 0)});
    }
    return true;
}

QList<QByteArray> BoapiServer::answer(const QByteArray& request) const {
    const QList<QByteArray> fields = request.trimmed().split('|');
    const QByteArray command = fields.value(0);
    const auto error = [&](const char* text) {
        return QList<QByteArray>{"ERROR|9|" + command + "|25|" + text + "|"};
    };
    if (command != "gettrade" && command != "getmoneyvoucher" && command != "getstockvoucher")
        return error("Command unknown");
    const QMap<int, QString> asked = boapiPairs(fields, 1);
    const QDate from = boapiDate(asked.value(1)), to = boapiDate(asked.value(2));
    // Equal dates pass and ask for a single day, as both ends are included below.
    if (!from.isValid() || !to.isValid() || from > to)
        return error("Date Invalid");
    QList<Record> found;
    // Works on a copy, so the day's records never enter the fixture's and follow them in the
    // answer.
    QList<QPair<QString, Record>> records = m_records;
    if (dayRecords)
        records += dayRecords();
    for (const auto& [name, record] : records) {
        if (name != QLatin1String(command) || record.value(10).compare(asked.value(10), Qt::CaseInsensitive) != 0)
            continue;
        const QDate at = boapiDate(record.value(134));
        // A record without a readable date is in no period.
        if (at.isValid() && at >= from && at <= to)
            found << record;
    }
    if (found.isEmpty())
        return error("Record not found");
    QList<QByteArray> lines;
    for (int i = 0; i < found.size(); ++i) {
        // Each line carries the total, hence the search is finished first: two records give 1/2
        // and 2/2. The map writes tags in ascending order, whatever order the fixture had.
        QByteArray line = command + "|" + QByteArray::number(i + 1) + "/" + QByteArray::number(found.size()) + "|";
        for (auto it = found.at(i).begin(); it != found.at(i).end(); ++it)
            line += QByteArray::number(it.key()) + "|" + rt::stringToAnsi(it.value()) + "|";
        lines << line;
    }
    return lines;
}

}  // namespace testpeer
