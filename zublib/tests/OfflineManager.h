#pragma once

#include "subItem.h"
#include "subMgr.h"
#include "zubServiceClient.h"

#include <QByteArray>
#include <QString>

// A subscription manager whose price client never connects: requests are dropped, and the
// test fills the items itself as the feed would.
struct OfflineManager {
    zubServiceClient client{nullptr, QStringLiteral("127.0.0.1"), 9, false};
    TsubMgr manager{&client};

    // The item of the symbol after an image with the given pairs ("1|A|2|B|"), in the state.
    TsubItem* item(const QString& symbol, const QByteArray& pairs, int state = 1) {
        TsubItem* it = manager.SymbolOfStatic(symbol, true);
        it->processCommand("image|" + symbol.toLatin1() + "|" + pairs);
        it->state = state;
        return it;
    }
};

// Counts the data dispatches of an item.
struct DispatchCounter {
    int calls = 0;
    explicit DispatchCounter(TsubItem* item) {
        item->AddOnData(QByteArrayLiteral("count"), this, [this](void*) { ++calls; });
    }
};
