/*
 * Settlement instructions become back-office messages held in m_internalMsgs. Adding one publishes
 * it at status 0 and starts a repeating timer; timer rounds then rewrite the stored records in
 * place and publish them again. The query reads that same list, so its answer shows the status
 * last published.
 */
#include "OrderServerSimulator.h"

#include "rtClock.h"
#include "rtCodePage.h"

namespace testpeer {

void OrderServerSimulator::addInternalMessage(const Record& instruction) {
    Record message;
    // The caller appends the instruction to m_settlements first, so the first message is SI1, the
    // same number its sendmessage reply gives.
    message.insert(160, QStringLiteral("SI%1").arg(m_settlements.size()));
    message.insert(501, rt::Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    message.insert(161, instruction.value(161));
    message.insert(163, instruction.value(163));
    message.insert(158, instruction.value(158));
    message.insert(5, QStringLiteral("0"));
    message.insert(162, QString());
    for (int tag = 200; tag <= 210; ++tag)
        if (instruction.contains(tag))
            message.insert(tag, instruction.value(tag));
    m_internalMsgs << message;
    publishRecord(QStringLiteral("SIInternalMsg"), message, false);
    if (!m_messageTimer) {
        m_messageTimer = std::make_unique<rt::ClockTimer>();
        m_messageTimer->OnTimer = [this] { internalMessageRound(); };
    }
    // A running timer is left alone, so a message added mid-interval takes its first step early
    // rather than delaying the others. With a step of 0 or less, no timer is started here.
    if (messageStepMs > 0 && !m_messageTimer->isActive()) {
        m_messageTimer->setInterval(messageStepMs);
        m_messageTimer->start();
    }
}

void OrderServerSimulator::internalMessageRound() {
    const QString when = rt::Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    for (Record& message : m_internalMsgs) {
        const int status = message.value(5).toInt();
        // 2 and -1 are final: such messages are neither changed nor published again.
        if (status != 0 && status != 1)
            continue;
        bool refused = false;
        for (int tag = 200; tag <= 210; ++tag)
            refused = refused || message.value(tag).contains(QLatin1String("REJ"));
        // Acknowledgement comes first even for a text containing "REJ", so a refusal takes two
        // rounds: 0, 1, then -1.
        if (status == 0) {
            message.insert(5, QStringLiteral("1"));
            message.insert(162, QStringLiteral("Acknowledged by BO1 on ") + when);
        } else if (refused) {
            message.insert(5, QStringLiteral("-1"));
            message.insert(162, QStringLiteral("Rejected by BO1 on ") + when);
        } else {
            message.insert(5, QStringLiteral("2"));
            message.insert(162, QStringLiteral("Confirmed by BO1 on ") + when);
        }
        publishRecord(QStringLiteral("SIInternalMsg"), message, false);
    }
}

void OrderServerSimulator::internalMessageQuery(int clientId, const Record& request) {
    const QString account = request.value(10);
    QList<Record> found;
    // An empty account matches every message.
    for (const Record& message : std::as_const(m_internalMsgs))
        if (account.isEmpty() || message.value(161).compare(account, Qt::CaseInsensitive) == 0)
            found << message;
    const QByteArray name = "457|GetInternalMessageInfo|";
    for (int i = 0; i < found.size(); ++i) {
        // The query answers the whole text in one field, its lines joined by "#13#10", where
        // the live record sends each further line in a field of its own (201 ... 210).
        Record row = found.at(i);
        QString text = row.value(200);
        // take() also removes the line from the copied row, so pairsOf does not send it twice.
        // Empty lines are dropped: 200 "A", 201 empty and 202 "B" give "A#13#10B".
        for (int tag = 201; tag <= 210; ++tag)
            if (const QString line = row.take(tag); !line.isEmpty())
                text += QStringLiteral("#13#10") + line;
        row.insert(200, text);
        reply(m_its, clientId,
              "customquery|" + QByteArray::number(i + 1) + "/" + QByteArray::number(found.size()) + "|" + name +
                  pairsOf(row));
    }
    if (found.isEmpty())
        reply(m_its, clientId, "customquery|0/0|" + name);
}

}  // namespace testpeer
