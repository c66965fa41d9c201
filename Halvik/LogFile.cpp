#include "LogFile.h"

#include "rtFolders.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <chrono>

namespace {

TCustomLogFile* g_current = nullptr;

QString stamp() {
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
}

bool openForDay(QFile& file, const QString& name) {
    if (name.isEmpty())
        return false;
    const QFileInfo info(name);
    QDir().mkpath(info.absolutePath());
    file.setFileName(name);
    // A file last written today goes on; an older one starts anew.
    const bool today = info.exists() && info.lastModified().date() == QDate::currentDate();
    return file.open(QIODevice::WriteOnly | (today ? QIODevice::Append : QIODevice::Truncate));
}

}  // namespace

TCustomLogFile::~TCustomLogFile() {
    if (g_current == this)
        g_current = nullptr;
}

TCustomLogFile* TCustomLogFile::GetInstance() {
    return g_current;
}

void TCustomLogFile::SetInstance(TCustomLogFile* log) {
    g_current = log;
}

int CountProcessesNamed(const QString& fileName, const QList<rt::ProcessInfo>& processes) {
    int count = 0;
    for (const rt::ProcessInfo& process : processes) {
        if (QFileInfo(process.executable).fileName().compare(fileName, Qt::CaseInsensitive) == 0)
            ++count;
    }
    return count;
}

QString ResolveLogFileName(const QString& fileName, int instanceCount, qint64 processId,
                           const QString& documentsFolder) {
    QString name = fileName;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString prefix =
        instanceCount > 1 ? QString::number(processId, 16).toLower() : QString();
    const QString folder = rt::ExtractFilePath(name);
    const QString file = rt::ExtractFileName(name);
    if (!prefix.isEmpty() && file.startsWith(prefix))
        return name;
    if (!folder.isEmpty())
        return folder + prefix + file;
    return rt::IncludeTrailingPathDelimiter(documentsFolder) +
           QStringLiteral("Valdrin Systems Ltd/ValdrinTradingPlatform/logfile/") + prefix + file;
}

QString ResolveLogFileName(const QString& fileName) {
    const qint64 pid = rt::currentProcessId();
    const QString image = QFileInfo(rt::processExecutable(pid)).fileName();
    return ResolveLogFileName(fileName, CountProcessesNamed(image, rt::runningProcesses()), pid,
                              rt::documentsFolder());
}

// ---- TLogThread ----------------------------------------------------------------------

TLogThread::TLogThread(const QString& logFile, const QString& dumpFile, int cycleMs)
    : m_cycleMs(cycleMs) {
    FEnableLogFile = openForDay(FLogFile, logFile);
    FEnableDumpFile = openForDay(FDumpFile, dumpFile);
    m_thread = std::thread([this] { run(); });
}

TLogThread::~TLogThread() {
    Stop();
}

void TLogThread::Add(const QString& text, TLogMsgType kind) {
    const QString line = QStringLiteral("[%1] %2").arg(stamp(), text);
    std::lock_guard guard(FLock);
    switch (kind) {
        case DebugMsg:
        case DumpMsg:
            if (FEnableDumpFile)
                FDumpBuff << line;
            break;
        default:
            if (FEnableLogFile)
                FLogBuff << line;
    }
}

void TLogThread::run() {
    std::unique_lock guard(FLock);
    while (!m_stopping) {
        m_wake.wait_for(guard, std::chrono::milliseconds(m_cycleMs),
                        [this] { return m_stopping; });
        QStringList log, dump;
        log.swap(FLogBuff);
        dump.swap(FDumpBuff);
        guard.unlock();
        write(log, dump);
        guard.lock();
    }
}

void TLogThread::write(QStringList& log, QStringList& dump) {
    std::lock_guard guard(m_fileLock);
    const auto put = [](QFile& file, const QStringList& lines) {
        if (lines.isEmpty() || !file.isOpen())
            return;
        for (const QString& line : lines)
            file.write(line.toLocal8Bit() + "\r\n");
        file.flush();
    };
    put(FLogFile, log);
    put(FDumpFile, dump);
}

void TLogThread::Flush() {
    QStringList log, dump;
    {
        std::lock_guard guard(FLock);
        log.swap(FLogBuff);
        dump.swap(FDumpBuff);
    }
    write(log, dump);
}

void TLogThread::Stop() {
    {
        std::lock_guard guard(FLock);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    Flush();
    std::lock_guard guard(m_fileLock);
    FLogFile.close();
    FDumpFile.close();
}

// ---- TLogFile ------------------------------------------------------------------------

TLogFile::TLogFile(const QString& logFileName, const QString& dumpFileName,
                   const TSettings* settings, int cycleMs)
    : m_cycleMs(cycleMs) {
    Q_UNUSED(settings);  // the default layout serves; no framework settings are read
    FLogFileEnable = !logFileName.isEmpty();
    FDumpFileEnable = !dumpFileName.isEmpty();
    m_logFile = FLogFileEnable ? ResolveLogFileName(logFileName) : QString();
    m_dumpFile = FDumpFileEnable ? ResolveLogFileName(dumpFileName) : QString();
    FMyLogThread = std::make_unique<TLogThread>(m_logFile, m_dumpFile, m_cycleMs);
}

TLogFile::~TLogFile() {
    FMyLogThread.reset();  // writes the rest and joins the writer
}

void TLogFile::WriteLog(const QString& text, TLogMsgType kind) {
    if (kind == LogMsg && !FLogFileEnable && !FLogFileCheckComplete) {
        FPendingLog << text;
        return;
    }
    if (FMyLogThread)
        FMyLogThread->Add(text, kind);
}

void TLogFile::ReCreate(const QString& logFileName, const QString& dumpFileName) {
    FLogFileCheckComplete = true;
    const bool newLog = !FLogFileEnable && !logFileName.isEmpty();
    const bool newDump = !FDumpFileEnable && !dumpFileName.isEmpty();
    if (newLog || newDump) {
        if (newLog) {
            FLogFileEnable = true;
            m_logFile = ResolveLogFileName(logFileName);
        }
        if (newDump) {
            FDumpFileEnable = true;
            m_dumpFile = ResolveLogFileName(dumpFileName);
        }
        FMyLogThread.reset();
        FMyLogThread = std::make_unique<TLogThread>(m_logFile, m_dumpFile, m_cycleMs);
    }
    for (const QString& line : FPendingLog)
        FMyLogThread->Add(line, LogMsg);
    FPendingLog.clear();
}
