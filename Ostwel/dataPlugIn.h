#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace Ostwel {

// One table fetched over HTTP: a blocking GET (zubHttpGet's event loop with a time limit)
// whose reply is a "|"-separated text table. The endpoints pad their fields so that every
// line has its separators where the first line has them; the first line's positions cut
// every line.
class dataPlugIn {
public:
    static constexpr int MaxColumns = 101;

    explicit dataPlugIn(int timeoutMs = 3000) : m_timeoutMs(timeoutMs) {}

    // Requests the address; one without a scheme of its own gets "http://".
    void create(const QString& address);
    // Requests a complete URL.
    void Refresh(const QString& url);
    // Parses a reply body into the column lists.
    void httpOnSuccess(const QString& reply);
    void httpOnFail(const QString& why);
    // One line per reply row: " ; " and the value of each shown column.
    void show(QStringList& lines) const;

    // Whether the last request reached a server that answered (a "NoRowFetched" reply
    // included): an address that answers is kept even when it has nothing for the key.
    bool answered() const { return m_answered; }

    QString FSeparator = QStringLiteral("|");
    QList<int> FSepPos;
    int FColCount = 0;
    int FRowCount = 0;
    QList<bool> FShown;
    QList<QStringList> FColumns;
    int FError = 0;
    QString FErrMsg;

private:
    int m_timeoutMs;
    bool m_answered = false;
};

}  // namespace Ostwel
