/*
 * Writes the process's log and a separate dump file, and passes each message to an optional hook.
 * Everything goes through zubLogMsg, apart from the header lines that zubLogOpen writes directly.
 * The settings, files and hook sit in one LogState, and each public function that touches it takes
 * its lock. Dump messages need an open log as well as a dump file name. The trace functions split
 * an exception into several messages: its text, the caller's text, the location and the call
 * stack.
 */
#include "zubLog.h"
#include "zubLogWants.h"

#include "ProgramVersionInfo.h"
#include "zubLogMask.h"

#include "rtClock.h"
#include "rtCodePage.h"
#include "rtException.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>
#include <mutex>

namespace {

// The static-data loader thread writes a few lines beside the GUI thread; one lock keeps
// their lines whole.
struct LogState {
    // Recursive because the hook runs with the lock held and may itself log on the same thread.
    std::recursive_mutex lock;
    QString logFileName;
    std::unique_ptr<QFile> logFile;
    QString dumpFileName;
    std::unique_ptr<QFile> dumpFile;
    bool dumpOpen = false;
    bool timeStamps = false;
    zubLogHook hook;

    ~LogState() { closeFiles(); }

    // Keeps dumpFileName and the hook. Without logFile nothing more reaches either file until
    // zubLogOpen is called again.
    void closeFiles() {
        logFile.reset();
        dumpFile.reset();
        dumpOpen = false;
        logFileName.clear();
    }
};

LogState& logState() {
    static LogState s;
    return s;
}

bool writeLine(QFile& file, const QString& line) {
    QByteArray bytes = rt::stringToAnsi(line);
    // Lines end in CR LF on this platform too, and the flush below hands each one to the system at
    // once, so it is not left in the buffer if the process dies.
    bytes.append("\r\n", 2);
    if (file.write(bytes) != bytes.size())
        return false;
    return file.flush();
}

// Needs an open s.logFile. It bypasses zubLogMsg, so the header gets no time stamp and does not
// reach the hook.
void writeHeader(LogState& s) {
    const TProgramVersionInfo info;
    QString first = info.GetVersionString(TProgramVersionInfo::ProductName);
    if (first.isEmpty())
        first = info.GetVersionString(TProgramVersionInfo::OriginalFilename);
    const QString internal = info.GetVersionString(TProgramVersionInfo::InternalName);
    if (!internal.isEmpty())
        first += u'(' + internal + u')';
    first += u' ' + info.GetVersionString(TProgramVersionInfo::FileVersion);
    writeLine(*s.logFile, first);

    QString second;
    const QString company = info.GetVersionString(TProgramVersionInfo::CompanyName);
    if (!company.isEmpty())
        second = company + u' ';
    second += info.GetVersionString(TProgramVersionInfo::LegalCopyright);
    if (!second.isEmpty())
        writeLine(*s.logFile, second);
}

QString levelPrefix(zubLogLevel level) {
    switch (level) {
        case zubLogError:
            return QStringLiteral("Error: ");
        case zubLogWarning:
            return QStringLiteral("Warning: ");
        default:
            return QString();
    }
}

// The location of an error from the innermost frame of its call stack:
// "module(procedure+0x..) [address]".
bool locationOf(const QStringList& stack, QString& module, QString& procedure) {
    if (stack.isEmpty())
        return false;
    const QString& frame = stack.first();
    // "libx.so(foo+0x1a) [0x55]" gives module "libx.so" and procedure "foo". A frame with no "("
    // or with nothing before it is rejected, and a missing ")" takes the rest of the text.
    const int open = frame.indexOf(u'(');
    if (open <= 0)
        return false;
    module = frame.left(open);
    const int close = frame.indexOf(u')', open);
    procedure = frame.mid(open + 1, close < 0 ? -1 : close - open - 1);
    const int plus = procedure.lastIndexOf(QLatin1String("+0x"));
    if (plus >= 0)
        procedure.truncate(plus);
    return true;
}

void trace(const std::exception& error, const QString& text) {
    const auto* ours = dynamic_cast<const rt::Exception*>(&error);
    const QString message = ours ? ours->message() : QString::fromLocal8Bit(error.what());
    // An rt::Exception brings its own call stack. For other exceptions the stack is captured here,
    // so it shows where the error was logged and not where it was thrown.
    const QStringList stack = ours ? ours->callStack() : rt::captureCallStack(2);
    zubLogMsg(QStringLiteral("Exception ") + message, zubLogError);
    if (!text.isEmpty())
        zubLogMsg(text, zubLogInfo);
    QString module, procedure;
    if (locationOf(stack, module, procedure)) {
        // No unit or line number is known on this platform, so those parts stay empty.
        zubLogMsg(QStringLiteral("In [%1]%2 %3").arg(module, QString(), procedure), zubLogInfo);
    }
    // The stack goes out as one message, so a time stamp appears on its first line only.
    zubLogMsg(stack.join(QStringLiteral("\r\n")), zubLogInfo);
}

}  // namespace

void zubLogOpen(const QString& fileName, const QString& dumpFileName) {
    LogState& s = logState();
    std::lock_guard guard(s.lock);
    s.closeFiles();
    s.logFileName = fileName;
    auto file = std::make_unique<QFile>(fileName);
    const QFileInfo info(fileName);
    bool opened = false;
    if (!fileName.isEmpty()) {
        // A file last written today is continued, so several runs on one day share it; one from an
        // earlier day is emptied first.
        if (info.exists() && info.lastModified().date() == rt::Clock::now().date()) {
            opened = file->open(QIODevice::WriteOnly | QIODevice::Append);
        } else {
            if (!info.exists())
                QDir().mkpath(info.absolutePath());
            opened = file->open(QIODevice::WriteOnly | QIODevice::Truncate);
        }
    }
    if (!opened) {
        // An empty name marks the log as closed, and zubLogFileName() then reports that no file is
        // in use.
        s.logFileName.clear();
    } else {
        s.logFile = std::move(file);
    }
    // Only the name is kept here; the dump file is created when the first dump message arrives.
    s.dumpFileName = dumpFileName;
    if (s.logFile)
        writeHeader(s);
}

// Lets callers skip building a text nobody would receive. Its conditions mirror those in zubLogMsg
// and must change together with them.
bool zubLogWants(zubLogLevel level) {
    LogState& s = logState();
    std::lock_guard guard(s.lock);
    if (s.hook)
        return true;
    if (s.logFileName.isEmpty() || !s.logFile)
        return false;
    return level != zubLogDump || !s.dumpFileName.isEmpty();
}

void zubLogMsg(const QString& text, zubLogLevel level) {
    LogState& s = logState();
    std::lock_guard guard(s.lock);
    // The hook gets the bare text, without stamp or level prefix, and gets it even when no log
    // file is open.
    if (s.hook)
        s.hook(text, level);
    if (s.logFileName.isEmpty() || !s.logFile)
        return;
    QString line;
    if (s.timeStamps) {
        line = rt::Clock::now().toString(QStringLiteral("[yyyyMMdd hh:mm:ss.zzz] "));
    }
    line += levelPrefix(level);
    line += text;
    if (level != zubLogDump) {
        writeLine(*s.logFile, line);
        return;
    }
    if (s.dumpFileName.isEmpty())
        return;
    if (!s.dumpOpen) {
        // The dump file is never appended to: each run starts it afresh.
        auto dump = std::make_unique<QFile>(s.dumpFileName);
        if (!dump->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            // Forgetting the name stops a new attempt at every later dump message and makes
            // zubLogWants answer false for dumps unless a hook is set.
            s.dumpFileName.clear();
            return;
        }
        s.dumpFile = std::move(dump);
        s.dumpOpen = true;
    }
    writeLine(*s.dumpFile, line);
}

void zubLogTimeStamp(bool on) {
    LogState& s = logState();
    std::lock_guard guard(s.lock);
    s.timeStamps = on;
}

void zubLogClose() {
    LogState& s = logState();
    std::lock_guard guard(s.lock);
    s.closeFiles();
}

QString zubLogFileName() {
    LogState& s = logState();
    std::lock_guard guard(s.lock);
    return s.logFileName;
}

void zubLogTrace(const std::exception& error, const QString& text) {
    trace(error, text);
}

void dumpTrace(const std::exception& error, const QByteArray& line) {
    // The line is masked before it becomes text, so only the masked form reaches the log and the
    // hook.
    trace(error, rt::ansiToString(zubMaskLine(line)));
}

zubLogHook zubLogSetHook(zubLogHook hook) {
    LogState& s = logState();
    std::lock_guard guard(s.lock);
    // The old hook is returned so that a temporary one can be replaced by it afterwards.
    zubLogHook previous = std::move(s.hook);
    s.hook = std::move(hook);
    return previous;
}
