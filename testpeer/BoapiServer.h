#pragma once

#include "LineServer.h"

#include <QDate>
#include <functional>
#include <QList>
#include <QMap>
#include <QString>

namespace testpeer {

// The back office's transaction history server (BOAPI): "gettrade", "getmoneyvoucher" and
// "getstockvoucher" requests ("<command>|10|<account>|1|<yyyy/mm/dd>|2|<yyyy/mm/dd>|74|<user>|")
// are answered from a fixture, one "<command>|<seq>/<n>|<pairs>" line per record of the
// account in the period; "ERROR|9|<command>|25|<text>|" for a start after the end ("Date
// Invalid"), another command ("Command unknown") and no record ("Record not found").
//
// Fixture lines: "<command> <pairs>", the pairs with 10 account and 134 date (yyyy/mm/dd);
// "{month-N}" in a date becomes day N of the month before the server's start, "{day-N}" the
// N-th weekday before it. "#" comments.
class BoapiServer : public QObject {
public:
    using Record = QMap<int, QString>;
    explicit BoapiServer(QObject* parent = nullptr);
    bool loadFixture(const QString& file, QString* error = nullptr);
    bool loadFixtureText(const QByteArray& text, QString* error = nullptr);
    bool listen(quint16 port = 0) { return m_server.listen(port); }
    LineServer& server() { return m_server; }
    QList<QByteArray> requests() const { return m_requests; }
    // The lines a request is answered with.
    QList<QByteArray> answer(const QByteArray& request) const;
    // The day's own records beside the fixture's (the order server's fills and settled cash
    // of today, as it moved the accounts), each as the fixture's: command and pairs.
    std::function<QList<QPair<QString, Record>>()> dayRecords;

private:
    LineServer m_server;
    QList<QPair<QString, Record>> m_records;
    QList<QByteArray> m_requests;
};

}  // namespace testpeer
