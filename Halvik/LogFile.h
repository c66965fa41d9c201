#pragma once

#include "BaseLogFile.h"
#include "rtEnvironment.h"

#include <QFile>
#include <QStringList>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// Where a log file name leads: "\" read as a folder delimiter; with more than one running
// instance of the program, the process id in lower-case hexadecimal before the file name
// (unless the name already starts with it); a name without a folder lands in
// <documents>/Valdrin Systems Ltd/ValdrinTradingPlatform/logfile/.
QString ResolveLogFileName(const QString& fileName, int instanceCount, qint64 processId,
                           const QString& documentsFolder);
// The running processes whose executable file name is the name given, ignoring case.
int CountProcessesNamed(const QString& fileName, const QList<rt::ProcessInfo>& processes);
// ResolveLogFileName for the running process.
QString ResolveLogFileName(const QString& fileName);

// Collects lines under a short lock and writes them every cycle (5 s) on its own thread.
// Lines of the info to fatal kinds go to the log file as "[yyyy-mm-dd hh:nn:ss.zzz] text";
// debug and dump lines go to the dump file only, when there is one.
class TLogThread {
public:
    TLogThread(const QString& logFile, const QString& dumpFile, int cycleMs = 5000);
    ~TLogThread();  // writes what is left, then stops and joins the thread

    void Add(const QString& text, TLogMsgType kind);
    void Flush();  // writes every buffered line now
    void Stop();

private:
    void run();
    void write(QStringList& log, QStringList& dump);

    std::mutex FLock;
    std::condition_variable m_wake;
    QStringList FLogBuff, FDumpBuff;
    std::mutex m_fileLock;  // the files, written by the thread or by Flush
    QFile FLogFile, FDumpFile;
    bool FEnableLogFile = false, FEnableDumpFile = false;
    bool m_stopping = false;
    int m_cycleMs;
    std::thread m_thread;
};

class TLogFile : public TCustomLogFile {
public:
    using TExceptionEvent = std::function<void(TLogFile* sender, const std::exception& error,
                                               const QString& reference)>;

    TLogFile(const QString& logFileName, const QString& dumpFileName,
             const TSettings* settings = nullptr, int cycleMs = 5000);
    ~TLogFile() override;

    void WriteLog(const QString& text, TLogMsgType kind) override;
    void ReCreate(const QString& logFileName, const QString& dumpFileName);

    TExceptionEvent OnLogException;

private:
    std::unique_ptr<TLogThread> FMyLogThread;
    bool FLogFileEnable = false, FDumpFileEnable = false;
    bool FLogFileCheckComplete = false;
    QStringList FPendingLog;
    int m_cycleMs;
    QString m_logFile, m_dumpFile;
};
