#pragma once

#include "HalvikData.h"
#include "HalvikStore.h"
#include "LockFreeQueue.h"
#include "LogFile.h"

#include <QList>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// [ZUB_HALVIK] of the zub.ini beside the loading program.
struct THalvikConfig {
    int TokenLength = 6;
    int TokenInterval = 30;
    int ResponseTimeout = 10000;
    QString LogFile;
    QString CipherKey = QStringLiteral("LUMAKO");
    QString StorePassword = QStringLiteral("wolvemKestrin482#%&315bq");

    // A missing file, section or key keeps the default; a value that is no whole number or
    // is negative keeps it too.
    static THalvikConfig Read(const QString& iniFile);
    // The zub.ini of the program folder, else the one of the current folder the program
    // itself runs with.
    static QString DefaultIniFile();
};

// What the library takes from its surroundings; tests give fixed ones.
struct THalvikEnvironment {
    QString StoreFolder;                  // empty: <application data>/Halvik
    std::function<QString()> ProductId;   // empty: the machine's identifier
    std::function<QString()> MacAddress;  // empty: the first adapter's address
    std::function<qint64()> UnixTime;     // empty: the clock
};

// The device-binding library object: one per process, created by the first InitDLL. The
// exports queue requests; the worker thread answers each once, in order, through its
// callback. Unloading stops the worker and joins it before the store and log go.
class THalvik {
public:
    THalvik(const THalvikConfig& config, THalvikEnvironment environment = {});
    virtual ~THalvik();

    void SetURL(const QString& value);
    QString URL() const;
    void InitLogin(const QString& Req, THalvikCallback callback, void* data);
    void BindDevice(const QString& Req, THalvikCallback callback, void* data);

    const THalvikConfig& Config() const { return m_config; }
    QString DatabaseFile() const { return FDatabase; }

    virtual bool OpenDatabase();
    virtual QString GenerateTOTP(const QString& secret) const;
    virtual QString GetDeviceID();
    virtual bool LoadAccount(TInternalLogin& request);
    virtual void VerifyDevice(TInternalLogin& request, TInitLoginResponse& result);
    bool SaveAccount(const QString& account, const QString& fingerprint, int& errorCode,
                     const QString& secret, const QString& deviceToken);
    void CallBindDeviceAPI(TInternalBindDevice& request, TBindDeviceResponse& result);
    void ProcessBindDevice(TInternalBindDevice& request);
    void ProcessInitLogin(TInternalLogin& request);
    void WriteLog(const QString& text);

private:
    struct Reply {
        bool answered = false;  // a response arrived
        int status = 0;
        QByteArray body;
        QString error;  // the call failed before any response
    };
    void Execute();
    void queue(TInternalRequest* request);
    Reply post(const QString& path, const QString& body);
    bool CallAPI(const char* path, const char* action, const QString& account,
                 const QString& body, TInternalResponse& result, QJsonObject& values);
    bool CheckEndian();

    THalvikConfig m_config;
    THalvikEnvironment m_environment;
    mutable std::mutex m_urlLock;
    QString FURL;
    std::unique_ptr<THalvikStore> FDBConnection;
    QString FDatabase;
    bool FIsLittleEndian = true;
    TSingleQueue FProcessQueue;
    QList<TInternalRequest*> FProcessList;
    bool FInited = false;
    QString FUUID;
    std::unique_ptr<TLogFile> FLogFile;

    std::mutex m_waitLock;
    std::condition_variable m_wake;
    std::atomic<bool> m_terminated{false};
    std::thread m_worker;
};
