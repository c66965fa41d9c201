#pragma once

#include "rtDateUtils.h"

#include <QList>
#include <QString>

#include <functional>

// One sent risk notification or broadcast to one account, as the daily message history
// records it: who sent what to whom and when.
class TBroadcastMsgObj {
public:
    QString User, AcctID, MsgInfo, MsgID;
    rt::TDateTime SendTime = 0;
    bool isSendEMail = false;

    // Texts empty, no e-mail, SendTime now.
    void Clear();
    // Reads a line in text form: a non-empty trimmed value replaces its field; isSendEMail
    // is true only for "1". False (fields read so far kept) when SendTime does not parse.
    bool LoadFromText(const QString& line);
    // The comma text User=,AcctID=,SendTime= ("yyyy/mm/dd hh:mm:ss"),MsgInfo=,MsgID= and,
    // with the e-mail flag, isSendEMail=1.
    QString ToString() const;
};

// The day's history file of a user: <folder>/BroadcastMsgfile/MessageHistory_<user>_<yyyymmdd>.txt
QString BroadcastHistoryFile(const QString& userFolder, const QString& user, rt::TDateTime day);

// Appends the records to the day's file (8-bit code page, CRLF), creating folder and file.
// False, with the error logged, when the file cannot be written.
bool AppendBroadcastHistory(const QString& userFolder, const QString& user, rt::TDateTime day,
                            const QList<TBroadcastMsgObj*>& messages);

// Every record of every day of the user's history sent to the account, in file and line
// order. A line whose SendTime does not parse is skipped and logged. False, with the error
// logged, when a file cannot be read; the records found before stay in out.
bool ReadBroadcastHistory(const QString& userFolder, const QString& user, const QString& account,
                          QList<TBroadcastMsgObj>& out);
