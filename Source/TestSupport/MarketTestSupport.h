#pragma once

#include "subItem.h"
#include "subMgr.h"
#include "rtSocket.h"
#include "zubServiceClient.h"

#include <QByteArray>
#include <QString>

// A program-wide subscription manager whose price client never connects: requests go
// nowhere and the test delivers the feed's lines itself, which run the items' listeners as
// the feed would.
struct OfflineMarketFeed {
    zubServiceClient client{nullptr, QStringLiteral("127.0.0.1"), 9, false};
    TsubMgr manager{&client};

    // One line of the feed ("image|KEY|1|A|2|B|").
    void deliver(const QByteArray& line) {
        // Lines count as the price server's when they come from its socket.
        manager.processDDSMessage(client.GetClientSocket(), line);
    }
    void image(const QString& key, const QByteArray& pairs) {
        deliver("image|" + key.toLatin1() + "|" + pairs);
    }
    // The symbol's static image, as the static-data request answers it.
    TsubItem* staticImage(const QString& symbol, const QByteArray& pairs) {
        TsubItem* item = manager.SymbolOfStatic(symbol, true);
        deliver("image|" + symbol.toLatin1() + "_STATICIMAGE|" + pairs);
        return item;
    }
};
