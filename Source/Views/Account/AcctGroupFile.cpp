/*
 * Converts account groups between the bytes of the group file and the comma text used inside the
 * program. Parse gathers the lines by group and Format writes one line per member again, so a
 * round trip puts a group's members together and normalises case and spacing.
 */
#include "AcctGroupFile.h"

#include "rtCodePage.h"
#include "rtStringList.h"

#include <QList>
#include <QStringList>

namespace AcctGroupFile {

namespace {
constexpr int kGroupCodePage = 54936;
}

bool AcceptableGroupName(const QString& name) {
    return !name.contains(u'=') && !name.contains(u'\r') && !name.contains(u'\n');
}

QString Parse(const QByteArray& bytes) {
    QStringList names;
    QList<QStringList> members;
    // Splitting before decoding works because no multi-byte GB18030 character contains the line
    // feed byte. The trim below removes the carriage return.
    for (const QByteArray& raw : bytes.split('\n')) {
        const QString line = rt::decodeCodePage(raw, kGroupCodePage).trimmed();
        const int comma = line.indexOf(u',');
        if (comma < 0)
            continue;
        const QString account = line.left(comma).trimmed().toUpper();
        // Only the first comma separates, so "a1,B,C" puts account A1 in group "B,C".
        const QString group = line.mid(comma + 1).trimmed();
        if (account.isEmpty() || group.isEmpty() || !AcceptableGroupName(group))
            continue;
        int at = -1;
        for (int i = 0; i < names.size() && at < 0; ++i)
            if (names[i].compare(group, Qt::CaseInsensitive) == 0)
                at = i;
        if (at < 0) {
            // The first spelling of a group name is the one kept.
            names << group;
            members << QStringList();
            at = int(names.size()) - 1;
        }
        if (!members[at].contains(account))
            members[at] << account;
    }
    rt::TStringList pairs;
    for (int i = 0; i < names.size(); ++i)
        pairs.Add(names[i] + u'=' + rt::joinCommaText(members[i]));
    return pairs.CommaText();
}

QByteArray Format(const QString& text) {
    rt::TStringList pairs;
    pairs.SetCommaText(text);
    QByteArray bytes;
    for (int i = 0; i < pairs.Count(); ++i) {
        const QString name = pairs.Names(i);
        if (name.isEmpty())
            continue;
        // A group without members writes no line, so it does not survive saving.
        for (const QString& account : rt::splitCommaText(pairs.ValueFromIndex(i)))
            if (!account.isEmpty())
                bytes += rt::encodeCodePage(QStringLiteral("%1,%2").arg(account, name), kGroupCodePage) +
                         "\r\n";
    }
    return bytes;
}

}  // namespace AcctGroupFile
