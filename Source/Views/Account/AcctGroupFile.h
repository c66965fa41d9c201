#pragma once

// The account group file: one "account,group" line per member in GB18030, CR LF. The groups
// travel inside the program as comma text of "group=account,account" pairs, in the order the
// groups first appear in the file.

#include <QByteArray>
#include <QString>

namespace AcctGroupFile {

// A group name must survive the name=value text the groups travel in and the file's lines.
bool AcceptableGroupName(const QString& name);

// The pairs of a file's bytes: blank or comma-less lines, an empty account or group and a
// group name that would not survive are skipped; accounts are upper-cased, a group's repeated
// members kept once, and group names compared without case.
QString Parse(const QByteArray& bytes);

// The file's bytes for the pairs.
QByteArray Format(const QString& pairs);

}  // namespace AcctGroupFile
