#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The folders of named order files the batch and bulk entry views keep: listing, recovery
// from the seed copies, the name rule and the safe save.
namespace OrderFileFolder {

// The base names of the folder's files whose extension is exactly ".csv" (case-sensitive,
// so "Morning.CSV" is not one), in the folder's order; a missing folder lists nothing.
QStringList ListCsvNames(const QString& folder);

// Copies every "<name>.backup" of `from` to "<name>.csv" in `to`, replacing what is there;
// true when the folder could be listed (even with nothing to copy).
bool RecoverBackups(const QString& from, const QString& to);

// A typed name may only name a file inside its folder: not empty, no path separator, no
// drive colon, not "." or "..".
bool IsBareName(const QString& name);

// Writes the whole file or nothing: the old file stays until the new one is complete.
bool SaveWhole(const QString& path, const QByteArray& bytes, QString* error = nullptr);

}  // namespace OrderFileFolder
