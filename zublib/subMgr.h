#pragma once

#include "zubContainers.h"
#include "zubService.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class TsubItem;
class TsubList;
class TsubListData;
class zubServiceClient;

// One routing rule: the attribute ids whose values name the secondary server.
struct TPriceDDSRule {
    QString productType;
    QStringList idList;
};

// Turns the views' wishes (a symbol's live quote, a group's members, a list's rows) into
// requests on a market-data distribution server, and its image, update and error lines
// into changes of the items and lists, whose listeners then run. It resends everything after
// a reconnect and marks the data stale after a loss. Instruments can be routed to
// secondary servers by product type.
class TsubMgr {
public:
    explicit TsubMgr(zubServiceClient* priceClient);
    virtual ~TsubMgr();
    TsubMgr(const TsubMgr&) = delete;
    TsubMgr& operator=(const TsubMgr&) = delete;

    // The program-wide manager: the most recently created one.
    static TsubMgr* last();
    // Tells a holder of the manager's items and lists whether they still exist: they go
    // with the manager, and a later manager may be the program-wide one by then.
    std::weak_ptr<TsubMgr*> lifetime() const { return m_alive; }
    static bool alive(const std::weak_ptr<TsubMgr*>& lifetime) {
        const std::shared_ptr<TsubMgr*> manager = lifetime.lock();
        return manager && *manager;
    }

    TsubItem* symbolOf(const QString& symbol, bool quiet = false);
    TsubItem* SymbolOfStatic(const QString& symbol, bool quiet = false);
    bool containSymbol(const QString& symbol) const;
    TsubItem* findItem(const QString& symbol) const;
    TsubList* listOf(const QString& name, bool request);
    TsubListData* listDataOf(const QString& name, bool request);
    QString handlePrefix() const;
    void sendDDSMessage(const QByteArray& line, zubServiceClient* client, bool quiet);

    void CloseSymbol(TsubItem* item, bool mainOnly);
    void CloseList(TsubList* list);
    void CloseListData(TsubListData* listData, bool mainOnly);

    bool AddDDSServer(const QString& name, zubServiceClient* client);
    bool DeleteDDSServer(const QString& name);
    bool AddDDSRule(const QString& productType, const QString& ids);
    zubServiceClient* GetDDSServerByProduct(TsubItem* item) const;
    zubServiceClient* GetDDSServerByProduct(TsubListData* listData) const;
    void AddVendorExchange(const QString& exchange);
    void AddMktDataVendorExchange(const QString& exchange);
    void ClearMktDataVendorData(TsubItem* item);

    void processDDSMessage(QObject* sender, const QByteArray& line);
    // The lines of one read event, as processDDSMessage takes them one by one, except that
    // they were received together and share one receive stamp: the clock is read once for
    // the lot, not once an update.
    void processDDSLines(QObject* sender, zubLineLot& lines);
    void processConnect(QObject* sender, bool connected);
    void invalidateSymbols(bool force);
    void reconnect();
    bool IsNewerUpdate(TsubItem* item, QByteArrayView pairs);
    bool isGroup(QString& key) const;
    bool isGroupData(const QString& key, QString& name) const;
    static bool isStaticImage(const QString& key);

    void SubscribeSymbolUpdate(TsubItem* item);
    void SubscribeListUpdate(TsubListData* listData);
    void SendPendingMessage(QObject* sender);
    void SendPendingMessage(QObject* sender, const QString& productType, bool isDefault);
    bool hasSecondary() const { return secondaryPresent; }

    int itemCount() const { return items.Count(); }
    TsubItem* itemAt(int index) const;

    // Per-click quote refresh and quota over HTTP (zubQuoteRefresh.cpp).
    void AddRefreshURL(const QString& exchange, const QString& address);
    virtual void RefreshOf(const QString& symbol);
    virtual void RefreshQuotaInfo();
    QString quotaUser;
    QString quotaSession;
    int quoteBalance = 0;
    int quoteUsage = 0;
    std::function<void(void* Sender)> OnQuotaChange;

    zubServiceClient* priceClient;
    TConnectEvent chainedOnConnect;
    // Every line after it was processed. The line lies in the client's buffer, lent for the
    // call: a handler copies what it keeps beyond it.
    TMessageEvent OnRawMessage;
    std::function<void(void* Sender)> OnServerError;
    QString listMark = QStringLiteral("#");
    bool invalidateOnDisconnect = true;
    bool secondaryPresent = false;
    QSet<int> vendorClearIds;
    QSet<QString> vendorDataExchanges;
    bool vendorOnly = false;
    QSet<QString> vendorExchanges;
    QString keyPrefix;
    QString lastErrorText;
    int lastErrorCode = 0;

protected:
    void processError(const QByteArray& pairs);
    // Sends a request built from its fields; a field that cannot travel is refused.
    void sendRequest(const QList<QString>& fields, zubServiceClient* client, bool quiet);
    void sendOpen(TsubItem* item, bool quiet);
    void sendListRows(TsubListData* listData, zubServiceClient* client);
    bool fromPrice(QObject* sender) const;
    // A line handler for a client; it does nothing once this manager is gone.
    TMessageLotEvent messageHandler();

    TElHashList items;
    TElHashList lists;
    TElHashList servers;
    TElHashList rules;

private:
    // Groups and list data share `lists`, list data under listMark + name, so a group whose
    // name starts with listMark may meet list data under the same key. These look an entry
    // up as the kind asked for; an entry of the other kind is not found.
    TsubList* groupEntry(const QString& name) const;
    TsubListData* listDataEntry(const QString& key) const;
    // What a request for a name held by the other kind gets: closed, never requested.
    std::unique_ptr<TsubList> m_refusedGroup;
    std::unique_ptr<TsubListData> m_refusedListData;
    // The items once more, under their keys' bytes, for the lookup of every line: a key of
    // plain ASCII up to ShortKey bytes is filed by its hash, its bytes kept in the item, so
    // a lookup reads one small slot and then the item's own first lines, which the line
    // needs next anyway (`items` would read its slot, its entry and the key's text: three
    // cache lines of a table of thousands). Other keys are found in `items` only.
    static constexpr int ShortKey = 19;
    struct TKeySlot {
        TsubItem* item = nullptr;  // nullptr: empty
        quint32 hash = 0;
        quint32 size = 0;
    };
    std::vector<TKeySlot> m_keySlots;
    int m_keySlotsUsed = 0;
    // Called for every item filed in `items`.
    void indexKey(TsubItem* item);
    void placeKey(const TKeySlot& slot);
    // The item of a line's key: `field` the key as it came, `key` its text after the prefix
    // was taken off.
    TsubItem* itemOfKey(QByteArrayView field, const QString& key) const;
    // The item of a key of plain ASCII up to ShortKey bytes, from the slots alone.
    TsubItem* itemOfShortKey(QByteArrayView bytes) const;
    TsubItem* itemOfShortKey(QByteArrayView bytes, quint32 hash) const;
    // The slots' hash of a key of up to ShortKey bytes.
    static quint32 shortKeyHash(QByteArrayView bytes);
    // When the lines in hand were received, read at the first update that needs it.
    struct TReceiveStamp {
        qint64 counter = -1;  // -1: not read yet
        int timeOfDay = -1;
    };
    // While a lot's line is processed, the memory of the next lines is asked for in steps,
    // each step a line later than the one it waits for: the slot of the third line on, the
    // item of the second (its slot asked for a line before), the table of the next (its item
    // asked for a line before). A lot over thousands of symbols then waits for none of them
    // in turn. What was cut of the next line's head is handed back in `following`: when that
    // line comes where it was looked at, its bytes unchanged and our prefix the same, it is
    // routed on that cut instead of being cut again (see cutHolds).
    struct TAhead {
        const char* at = nullptr;  // where the line starts
        bool symbol = false;       // a symbol's line, whose key the slots may hold
        quint8 commandSize = 0;
        quint32 hash = 0;
        quint32 size = 0;
        TsubItem* item = nullptr;  // the slot's item of the same hash and size, if looked up
        // The "|" after the key when the head looked at holds it (the symbol's bytes lie just
        // before it); null when the key ran to the end of what was looked at.
        const char* bar = nullptr;
        quint64 mark = 0;     // the lot's mark when the head was looked at
        quint32 prefix = 0;   // m_prefixGeneration then
    };
    void prefetchAhead(const zubLineLot& lines, TAhead (&ahead)[3], TAhead& following);
    TAhead aheadOf(QByteArrayView head, quint64 mark);
    TsubItem* slotItem(const TAhead& line) const;
    // Whether `cut`, worked out ahead of the line, is the line's own: the line starts where
    // the head was looked at and holds the key's "|", the bytes have not moved or changed
    // since (the lot's mark), and the prefix taken off is still ours.
    bool cutHolds(const TAhead& cut, QByteArrayView line, quint64 mark) const {
        return cut.bar && cut.at == line.data() && cut.bar < line.data() + line.size() &&
               cut.mark == mark && cut.prefix == m_prefixGeneration && prefixInForce();
    }
    // A symbol's line routed on the cut made of it ahead (cutHolds): processLine's first
    // branch without cutting the line's head again.
    void processCutLine(QObject* sender, const QByteArray& line, const TAhead& cut,
                        TReceiveStamp& stamp);
    // The command, key and pairs of a quote line cut in place when its head is plain ASCII
    // (as a parser in lead-byte mode would cut them too); false for any other line.
    static bool quoteHead(QByteArrayView line, QByteArrayView& command, QByteArrayView& key,
                          QByteArrayView& pairs);
    // The symbol a line's key field names when it is one the slots hold (plain ASCII, no
    // "_", short), our prefix taken off: the line needs no text of its key.
    bool plainSymbolKey(QByteArrayView field, QByteArrayView& symbol);
    // keyPrefix as it was when m_prefixBytes were made from it, and a count of the times
    // they were made again.
    QString m_prefixFor;
    QByteArray m_prefixBytes;
    bool m_prefixAscii = true;
    quint32 m_prefixGeneration = 0;
    // Whether m_prefixBytes are still those of keyPrefix: a prefix changed in place is
    // detached from the kept copy, so the texts' data no longer match.
    bool prefixInForce() const {
        return m_prefixFor.constData() == keyPrefix.constData() &&
               m_prefixFor.size() == keyPrefix.size();
    }
    void processLine(QObject* sender, const QByteArray& line, TReceiveStamp& stamp);
    // A symbol's line, cut either way: applied to its item when one is subscribed, then
    // handed to OnRawMessage.
    void routeSymbolLine(QObject* sender, const QByteArray& line, QByteArrayView command,
                         QByteArrayView pairs, TsubItem* item, bool price, TReceiveStamp& stamp);
    // An image or update line of a symbol's item; false when the item keeps a newer quote
    // and the line is dropped.
    bool applyItemLine(TsubItem* item, QByteArrayView command, QByteArrayView pairs,
                       const QByteArray& line, bool price, TReceiveStamp& stamp);

    // The key of the line being processed, its buffer kept for the next line.
    QString m_keyText;
    bool m_keyInUse = false;

    // Seen by the handlers we give the clients, which may outlive us.
    std::shared_ptr<TsubMgr*> m_alive = std::make_shared<TsubMgr*>(this);
};
