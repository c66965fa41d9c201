#pragma once

#include "zubContainers.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class TsubItem;

// The beginning-of-day static data: one file per day with, per instrument, the attributes
// the live feed does not always carry (names, lot sizes...). It is fetched once per process
// on a worker thread, parsed on the GUI thread into one "default" line per symbol, and from
// then on every symbol item gets its defaults after each image (TsubItem::processBodData).

// The defaults of one symbol.
struct zubBodData {
    QString symbol;
    // "default|" + symbol + "|" + the attribute pairs of the file line.
    QString defaultLine;
};

using TBODLoadedEvent = std::function<void(bool Loaded)>;

// The one loader of the process.
class zubBodDataHttp {
public:
    zubBodDataHttp(const QString& address, TBODLoadedEvent onLoaded);
    ~zubBodDataHttp();
    zubBodDataHttp(const zubBodDataHttp&) = delete;
    zubBodDataHttp& operator=(const zubBodDataHttp&) = delete;

    // Parses a file's text into the defaults of its symbols, applies them to the live items
    // of the program-wide manager, redraws those and calls onLoaded. GUI thread only.
    void HandleSaveBodData(const QString& text);

    const QString address;
    TBODLoadedEvent onLoaded;

private:
    friend void setupBodDataMap(const QString& address, TBODLoadedEvent onLoaded);
    // Starts the worker that fetches the address and hands the text back to the GUI thread.
    void start();

    // The records of the file being processed, in file order.
    std::vector<std::unique_ptr<zubBodData>> parsed;
    // Items to redraw once every record is applied (not owned).
    std::vector<TsubItem*> toDispatch;
};

// symbol -> zubBodData; the records stay for the life of the process.
extern TQuickHash BodDataMap;
// Absent until the first setup.
extern zubBodDataHttp* BodDataHttp;

// How long the fetch may take; a server that stalls past it counts as a failed fetch, so
// onLoaded still comes (with false).
inline int BodDataFetchTimeoutMs = 60000;

// Starts loading the file at the address once per process; a second call is refused.
void setupBodDataMap(const QString& address, TBODLoadedEvent onLoaded);
// Prepares the loader for a caller that hands it the text itself through HandleSaveBodData.
void setupBodDataMap(TBODLoadedEvent onLoaded);
zubBodData* BodDataOf(const QString& symbol);

// Tests only: waits for a running fetch, then forgets the loader and every record.
void resetBodData();
