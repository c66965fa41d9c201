#pragma once

#include "ConstDef.h"

#include <QMap>
#include <QString>

#include <exception>

// The log front a library writes through; one is the process's current log.
class TCustomLogFile {
public:
    using TSettings = QMap<QString, QString>;  // keys in upper case

    virtual ~TCustomLogFile();
    virtual void WriteLog(const QString& text, TLogMsgType kind) = 0;

    static TCustomLogFile* GetInstance();
    static void SetInstance(TCustomLogFile* log);
};
