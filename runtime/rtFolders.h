#pragma once

#include <QString>

namespace rt {

// The folders the system looks in for its files. Each ends with '/', so a file name can be
// appended directly, as the program folder was used on Windows.
QString programFolder();    // the folder of the executable
QString currentFolder();    // the process's current folder
QString appDataFolder();    // the user's data folder (XDG data home)
QString documentsFolder();  // the user's documents folder: env KX2_DOCUMENTS_DIR, else the XDG one
QString windowsFolder();    // stand-in for the Windows folder: env KX2_SYSTEM_DIR, else /etc/kx2

// Path helpers. Both '/' and '\' count as delimiters, since paths stored in the
// configuration files were written on Windows.
QString IncludeTrailingPathDelimiter(const QString& path);  // adds '/' unless one ends it
QString ExtractFilePath(const QString& fileName);           // up to and with the last delimiter
QString ExtractFileName(const QString& fileName);           // after the last delimiter
QString ExtractFileExt(const QString& fileName);            // from the last '.', e.g. ".ini"
QString ChangeFileExt(const QString& fileName, const QString& extension);

}  // namespace rt
