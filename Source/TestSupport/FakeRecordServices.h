/*
 * Answers record lookups from public containers that a test fills beforehand, and logs the
 * commands it receives in lists the test reads afterwards. Construction makes the object the
 * current TRecordServices instance, and destruction sets that instance to null instead of
 * restoring an earlier one, so the lifetimes of two such objects must not overlap. Listener
 * callbacks are only stored; a test fires them itself through onSelect or dataListeners.
 */
#pragma once

#include "AttrObject.h"
#include "RecordServices.h"

#include <QHash>
#include <QList>
#include <QMap>

#include <functional>
#include <map>
#include <memory>

class TzubOrder;

// Settings, market items and positions the records see in a test; installed for the
// lifetime of the object.
class FakeRecordServices : public TRecordServices {
public:
    FakeRecordServices() { TRecordServices::SetInstance(this); }
    ~FakeRecordServices() override { TRecordServices::SetInstance(nullptr); }

    QHash<QString, QString> preference;
    QHash<QString, QString> clientApp;
    QHash<QString, QString> statusTexts;  // key -> text
    QHash<QString, QString> resources;    // message id -> text
    bool subscriptionManager = true;
    struct Item {
        // Held by pointer, so the reference item() returns and the pointer find() hands out last
        // until the entry is removed or this object is destroyed.
        std::unique_ptr<TAttrObject> attrs = std::make_unique<TAttrObject>();
        int state = 1;
    };
    std::map<QString, Item> items;
    // Tick step: price + ticks * tick, per table id.
    QHash<QString, double> tickTables;
    bool positionList = false;
    QHash<QString, PositionFigures> positions;
    bool autoConvert = false;
    QList<TzubOrder*> rejected;
    // Runs parallel to rejected: the same index in both lists belongs to the same RejectOrder
    // call.
    QList<bool> rejectForced;
    QList<QPair<int, QString>> selections;
    SelectCallback onSelect;
    int staticRequests = 0;

    // Creates the entry on first use. A later call keeps the attributes but sets the state again,
    // so item("A", 3) followed by item("A") leaves state 1.
    TAttrObject& item(const QString& symbol, int state = 1) {
        Item& entry = items[symbol];
        entry.state = state;
        entry.attrs->key = symbol;
        return *entry.attrs;
    }

    QString Preference(const QString& key) const override { return preference.value(key); }
    QString ClientApp(const QString& key) const override { return clientApp.value(key); }
    QString StatusString(const QString& key, const QString&, int) const override {
        return statusTexts.value(key);
    }
    // A text set here, else the message table the test installed, as the program has it.
    QString ResourceString(const QString& key, int language) const override {
        // Searching instead of using value() lets a text deliberately set to empty count as set,
        // without falling through to the message table.
        const auto it = resources.constFind(key);
        return it != resources.constEnd() ? *it : TRecordServices::ResourceString(key, language);
    }
    bool HasSubscriptionManager() const override { return subscriptionManager; }
    SymbolItem SymbolOfStatic(const QString& symbol) override {
        // Counts unknown symbols too; symbolOf() does the same lookup without counting.
        ++staticRequests;
        return find(symbol);
    }
    SymbolItem symbolOf(const QString& symbol) override { return find(symbol); }
    std::map<QString, std::function<void()>> dataListeners;
    void AddOnData(const QString& symbol, const void*, std::function<void()> f) override {
        // Keyed by symbol alone, with the owner pointer ignored: a second listener replaces the
        // first, and DeleteOnData from any owner removes it.
        dataListeners[symbol] = std::move(f);
    }
    void DeleteOnData(const QString& symbol, const void*) override { dataListeners.erase(symbol); }
    bool HasPositionList(const QString&) const override { return positionList; }
    bool Position(const QString&, const QString& symbol, PositionFigures& out) const override {
        // An unknown symbol leaves out untouched.
        if (!positions.contains(symbol))
            return false;
        out = positions.value(symbol);
        return true;
    }
    bool GetAutoConvertSym(const QString&) const override { return autoConvert; }
    bool GetNextPrice(const QString& table, int ticks, double price, double& out) const override {
        if (!tickTables.contains(table))
            return false;
        // The step is the same at every price: with a tick of 0.5, price 10 and ticks -2 give 9.
        // Negative ticks move down.
        out = price + ticks * tickTables.value(table);
        return true;
    }
    void SetGlobalSelection(int tag, const QString& value) override {
        selections.append({tag, value});
    }
    void AddOnSelect(const void*, SelectCallback callback) override {
        onSelect = std::move(callback);
    }
    void DeleteOnSelect(const void*) override { onSelect = nullptr; }
    void RejectOrder(TzubOrder* order, bool force) override {
        rejected.append(order);
        rejectForced.append(force);
    }
    // The other order-action commands, as "command:order number".
    QStringList actions;
    void ChangeOrdSysRef(TzubOrder* order) override { record("ChangeOrdSysRef", order); }
    void ChangeOrdSysRefNInstructEx(TzubOrder* order) override {
        record("ChangeOrdSysRefNInstructEx", order);
    }
    void ChangeOrdUserRef(TzubOrder* order) override { record("ChangeOrdUserRef", order); }
    void ActivateOrderNoConfirm(TzubOrder* order) override {
        record("ActivateOrderNoConfirm", order);
    }

private:
    void record(const char* command, TzubOrder* order);
    // Looks up without inserting, so asking for an unknown symbol yields an empty SymbolItem and
    // adds no entry. The returned pointer stays owned by items.
    SymbolItem find(const QString& symbol) {
        auto it = items.find(symbol);
        if (it == items.end())
            return {};
        return {it->second.attrs.get(), it->second.state};
    }
};

#include "zubOrder.h"

// Defined below the class because reading zubOrderNo needs the full TzubOrder type, which is only
// forward-declared above. The order must not be null.
inline void FakeRecordServices::record(const char* command, TzubOrder* order) {
    actions << QString::fromLatin1(command) + QLatin1Char(':') + order->zubOrderNo;
}
