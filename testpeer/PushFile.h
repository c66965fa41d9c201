#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

namespace testpeer {

// One line of a push file: "<server> <item> <pairs>", for example
//   ORDDDS refreshBOD 33|{now}|20|SEHK|
// "{now}" in the pairs becomes the time of the push as "yyyy/MM/dd hh:mm:ss" and "{time}"
// as "hh:mm:ss", so a person can fire a refresh that the client takes as new.
struct PushLine {
    QString server;
    QString item;
    QByteArray pairs;

    // False for blank lines, "#" comments and lines without the three parts.
    static bool parse(const QString& line, const QDateTime& now, PushLine& out);
};

// Watches a file that a person appends lines to and hands every new complete line to
// OnPush. Lines present when the watch starts are not pushed; a file that shrinks is read
// again from its start.
class PushFile : public QObject {
public:
    explicit PushFile(const QString& fileName, QObject* parent = nullptr);

    void start(int pollMs = 500);
    // Reads what was appended since the last look (the timer calls it).
    void poll();

    std::function<void(const PushLine& line)> OnPush;

private:
    QString m_fileName;
    qint64 m_offset = 0;
    QByteArray m_partial;
    QTimer m_timer;
};

}  // namespace testpeer
