#pragma once

#include <QByteArray>
#include <QString>

#include <exception>
#include <functional>

// The one log of the process: a text file appended to for the day and started afresh on a
// later day, plus a dump file for the most detailed messages. Logging never raises.

enum zubLogLevel { zubLogError = 0, zubLogWarning = 1, zubLogInfo = 2, zubLogDump = 3 };

// Opens the log (appending when it was last written today) and writes the version header.
// The dump file is created on the first Dump message.
void zubLogOpen(const QString& fileName, const QString& dumpFileName = QString());
void zubLogMsg(const QString& text, zubLogLevel level = zubLogInfo);
void zubLogTimeStamp(bool on);
void zubLogClose();
// The file currently written; empty while no log is open.
QString zubLogFileName();

// Logs an error with its message, the caller's context, its location and its call stack.
void zubLogTrace(const std::exception& error, const QString& text);
// The same for a protocol line that was being processed; the line is masked.
void dumpTrace(const std::exception& error, const QByteArray& line);

// Sees every message handed to zubLogMsg, written or not (tests assert on log texts with
// it). Returns the previous hook; an empty function removes it.
using zubLogHook = std::function<void(const QString& text, zubLogLevel level)>;
zubLogHook zubLogSetHook(zubLogHook hook);
