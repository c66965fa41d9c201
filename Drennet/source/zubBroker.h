#pragma once

#include "zubContainers.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

// One broker firm; several numbers may share it.
struct zubBroker {
    QString number;
    QString name;

    // Starts fetching the file at the URL on a worker; the GUI thread processes it.
    static void setupBrokerMap(const QString& url, int timeout);
    // Releases the previous loader and creates one without URL; loads nothing.
    static void setupBrokerMap();
    // nullptr until a file has been processed; numbers below 9000 fall back to the firm's
    // base number (last digit 0).
    static zubBroker* brokerOf(const QString& number);
};

// One load of the broker file.
class zubBrokerHttp {
public:
    explicit zubBrokerHttp(const QString& url, int codePage) : url(url), codePage(codePage) {}
    QString url;
    int codePage;
};

// number ("%4.4d") -> zubBroker; records live for the process.
extern TElHashList brokerMap;
extern std::shared_ptr<zubBrokerHttp> brokerHttp;
extern int BrokerEventTimeOut;
// 0: the ANSI code page.
extern int BrokerCodePage;
extern std::function<void(void* sender)> BrokerOnLoaded;
extern std::atomic<bool> IsBrokerloaded;

// Processes the text of a broker file on the GUI thread (the worker hands it over here).
void processBrokerFile(const QString& text, zubBrokerHttp* loader);
// Forgets every record (tests).
void resetBrokerMap();
