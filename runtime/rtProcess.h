#pragma once

#include <QString>
#include <QStringList>

namespace rt {

// Starts a program detached, with its arguments passed as they are (no shell, so nothing in
// an argument is ever interpreted). A name without a folder is looked for in the program folder
// first, then on PATH. On failure returns false with the reason in *error.
bool startProgram(const QString& program, const QStringList& args, QString* error = nullptr,
                  qint64* pid = nullptr);

// The file startProgram would run for that name, or empty when none is found.
QString findProgram(const QString& program);

}  // namespace rt
