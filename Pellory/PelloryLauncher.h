#pragma once

#include <QString>
#include <QStringList>

namespace Pellory {

// The program started when nothing matches: the desk under its product name.
inline constexpr const char* kDefaultTarget = "Tessaline";

// What the launcher in `folder`, itself named `ownName`, starts for its arguments (the program's
// own path not among them): with three or more, the second, taken relative to the folder;
// otherwise the first program of the folder, in the order the file system lists them, whose
// name holds "TESSALINE" in any case, never the launcher itself; failing that the default.
QString LaunchTarget(const QString& folder, const QString& ownName, const QStringList& args);

// Starts that program from the folder, with no arguments and no shell, when it exists.
// Returns whether a program was started; *started names it.
bool Launch(const QString& folder, const QString& ownName, const QStringList& args,
            QString* started = nullptr);

}  // namespace Pellory
