/*
 * Keeps the history of sent broadcast messages in text files, one per user and day. A message
 * becomes one comma text of name=value pairs, is appended as an ANSI line, and is read back by
 * splitting the file into records and parsing those of the wanted account. Writing and reading
 * share the same fixed time format and folder, so a change to either must be made for both.
 */
#include "BroadcastMsgObj.h"

#include "rtCodePage.h"
#include "rtStringList.h"
#include "rtSysUtils.h"
#include "zubLog.h"

#include <QDir>
#include <QFile>

namespace {

// The history's own formats, whatever the program's date settings are.
const rt::TFormatSettings& historyFormat() {
    static const rt::TFormatSettings fs = [] {
        rt::TFormatSettings s;
        s.DateSeparator = QLatin1Char('/');
        s.TimeSeparator = QLatin1Char(':');
        s.ShortDateFormat = QStringLiteral("yyyy/mm/dd");
        s.LongTimeFormat = QStringLiteral("hh:nn:ss");
        return s;
    }();
    return fs;
}

const QString kTimeFormat = QStringLiteral("yyyy/mm/dd hh:nn:ss");

// The records of a history file. A message holding a line break keeps it inside its quotes,
// so a record ends only at a line end outside quotes.
QList<QByteArray> historyRecords(const QByteArray& bytes) {
    QList<QByteArray> out;
    bool quoted = false;
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        // A doubled quote inside a quoted text flips the flag twice and leaves it as it was, so
        // escaped quotes need no special case.
        if (c == '"')
            quoted = !quoted;
        else if (c == '\n' && !quoted) {
            QByteArray line = bytes.mid(start, i - start);
            if (line.endsWith('\r'))
                line.chop(1);
            out << line;
            start = i + 1;
        }
    }
    // The last record counts even when the file does not end with a line break.
    if (start < bytes.size())
        out << bytes.mid(start);
    return out;
}

QString historyFolder(const QString& userFolder) {
    return userFolder + QStringLiteral("/BroadcastMsgfile");
}

}  // namespace

void TBroadcastMsgObj::Clear() {
    User.clear();
    AcctID.clear();
    MsgInfo.clear();
    MsgID.clear();
    // The current time stands in until a SendTime is read, so a line without one gets the time of
    // reading.
    SendTime = rt::Now();
    isSendEMail = false;
}

// Fields are laid over the present ones: a missing or empty value keeps what is there, so a reused
// object needs Clear first. isSendEMail is the exception and is always set. On false the text
// fields have already been changed and only SendTime is left alone.
bool TBroadcastMsgObj::LoadFromText(const QString& line) {
    rt::TStringList list;
    list.SetCommaText(line);
    const auto take = [&](const char* name, QString& field) {
        const QString value = list.Values(QLatin1String(name)).trimmed();
        if (!value.isEmpty())
            field = value;
    };
    take("User", User);
    take("AcctID", AcctID);
    take("MsgInfo", MsgInfo);
    take("MsgID", MsgID);
    isSendEMail = list.Values(QStringLiteral("isSendEMail")).trimmed() == QLatin1String("1");
    const QString time = list.Values(QStringLiteral("SendTime")).trimmed();
    if (time.isEmpty())
        return true;
    rt::TDateTime at = 0;
    if (!rt::TryStrToDateTime(time, at, kTimeFormat, historyFormat()))
        return false;
    SendTime = at;
    return true;
}

QString TBroadcastMsgObj::ToString() const {
    rt::TStringList list;
    list.Add(QStringLiteral("User=") + User);
    list.Add(QStringLiteral("AcctID=") + AcctID);
    list.Add(QStringLiteral("SendTime=") + rt::FormatDateTime(kTimeFormat, SendTime, historyFormat()));
    list.Add(QStringLiteral("MsgInfo=") + MsgInfo);
    list.Add(QStringLiteral("MsgID=") + MsgID);
    // Written only when set, since LoadFromText reads a missing entry as false.
    if (isSendEMail)
        list.Add(QStringLiteral("isSendEMail=1"));
    return list.CommaText();
}

QString BroadcastHistoryFile(const QString& userFolder, const QString& user, rt::TDateTime day) {
    return historyFolder(userFolder) + QStringLiteral("/MessageHistory_") + user + u'_' +
           rt::FormatDateTime(QStringLiteral("yyyymmdd"), day, historyFormat()) +
           QStringLiteral(".txt");
}

bool AppendBroadcastHistory(const QString& userFolder, const QString& user, rt::TDateTime day,
                            const QList<TBroadcastMsgObj*>& messages) {
    // Nothing to write counts as success, and no folder or file is made.
    if (messages.isEmpty())
        return true;
    const QString fileName = BroadcastHistoryFile(userFolder, user, day);
    QDir().mkpath(historyFolder(userFolder));
    QFile file(fileName);
    // The records are joined first, so one write can be checked against the full size. Null
    // messages are left out.
    QByteArray bytes;
    for (const TBroadcastMsgObj* message : messages)
        if (message)
            bytes += rt::stringToAnsi(message->ToString()) + "\r\n";
    if (!file.open(QIODevice::Append) || file.write(bytes) != bytes.size()) {
        zubLogMsg(QStringLiteral("Margin Mon: Save BroadcastMsgfile file %1 failed: %2!")
                      .arg(fileName, file.errorString()),
                  zubLogError);
        return false;
    }
    return true;
}

// Records are added to out, which is not cleared. A missing folder means no history yet and gives
// true; a file that cannot be opened ends the reading with false, and the records found before it
// stay in out.
bool ReadBroadcastHistory(const QString& userFolder, const QString& user, const QString& account,
                          QList<TBroadcastMsgObj>& out) {
    const QDir folder(historyFolder(userFolder));
    if (!folder.exists())
        return true;
    // Only this user's days: the name's user part must match exactly, not as a prefix.
    const QString prefix = QStringLiteral("MessageHistory_") + user + u'_';
    // The day in the name is written year first with fixed digits, so sorting by name gives the
    // files in date order.
    const QStringList files =
        folder.entryList({prefix + QStringLiteral("*.txt")}, QDir::Files, QDir::Name);
    TBroadcastMsgObj record;
    for (const QString& name : files) {
        // The pattern for user "A" also finds the files of user "A_B". What follows the prefix is
        // then "B_" and the day, and the extra underscore gives it away; a file of user "A" has
        // only the day there.
        if (name.mid(prefix.size()).contains(u'_'))
            continue;
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly)) {
            zubLogMsg(QStringLiteral("The account %1 read BroadcastMsgfile failed: %2!")
                          .arg(account, file.errorString()),
                      zubLogError);
            return false;
        }
        for (const QByteArray& raw : historyRecords(file.readAll())) {
            const QString line = rt::ansiToString(raw);
            if (line.trimmed().isEmpty())
                continue;
            // Most lines are other accounts': only the account's own are read whole.
            bool forAccount = false;
            for (const QString& item : rt::splitCommaText(line))
                if (item.startsWith(QLatin1String("AcctID="), Qt::CaseInsensitive)) {
                    // 7 is the length of "AcctID=". The first such entry decides, and the account
                    // is compared with regard to case.
                    forAccount = item.mid(7).trimmed() == account;
                    break;
                }
            if (!forAccount)
                continue;
            // The object is reused for the next line, so values of the record before it must not
            // show through where this line has none.
            record.Clear();
            // One damaged line costs only itself: the records after it still show.
            if (!record.LoadFromText(line)) {
                zubLogMsg(QStringLiteral("The account %1 read BroadcastMsgfile failed: %2!")
                              .arg(account, QStringLiteral("a line of %1 has no valid SendTime").arg(name)),
                          zubLogError);
                continue;
            }
            // The parsed account is checked once more, because the quick look above read the split
            // pieces and not the loaded field.
            if (record.AcctID == account)
                out << record;
        }
    }
    return true;
}
