#pragma once

#include "AttrObject.h"
#include "PriceSource.h"

#include <QByteArray>

#include <map>
#include <memory>

// The frame's price source: items by code and one listener per owner, fed in process.
class BenchSource : public TPriceSource {
public:
    BenchSource() { setLast(this); }
    ~BenchSource() override { setLast(nullptr); }

    TAttrObject* symbolOf(const QString& code) override {
        if (code.isEmpty())
            return nullptr;
        auto& slot = m_items[code];
        if (!slot) {
            slot = std::make_unique<TAttrObject>();
            slot->key = code;
        }
        return slot.get();
    }
    int stateOf(const TAttrObject*) const override { return 1; }
    void AddOnData(TAttrObject* item, const void* owner, DataEvent event) override {
        m_listeners[item][owner] = std::move(event);
    }
    void DeleteOnData(TAttrObject* item, const void* owner) override {
        m_listeners[item].erase(owner);
    }
    bool listOf(const QString&, const void*, ListEvent) override { return false; }
    void cancelList(const QString&, const void*) override {}
    void listDataOf(const QString&, const void*, RowEvent) override {}
    void cancelListData(const QString&, const void*) override {}

    // Decodes the line into the item and tells its listeners, as a live item does.
    void feed(const QString& code, const QByteArray& line) {
        TAttrObject* item = symbolOf(code);
        item->processCommand(line);
        for (auto& [owner, event] : m_listeners[item])
            event(item);
    }

private:
    std::map<QString, std::unique_ptr<TAttrObject>> m_items;
    std::map<TAttrObject*, std::map<const void*, DataEvent>> m_listeners;
};


// A quote's image as the price server sends it: best prices one spread either side of the
// close, the close as last and previous close, sizes, volume, turnover, exchange and name.
inline QByteArray benchQuoteImage(const QByteArray& key, double close, const QByteArray& exchange,
                                  const QByteArray& extra = QByteArray()) {
    const QByteArray c = QByteArray::number(close, 'f', 2);
    return "image|" + key + "|0|" + key + "|1|" + QByteArray::number(close - 0.01, 'f', 2) +
           "|2|" + QByteArray::number(close + 0.01, 'f', 2) + "|3|" + c + "|31|" + c +
           "|16|12000|19|8000|17|1000000|38|12000000|20|" + exchange + "|22|0|21|STOCK " + key +
           "|" + extra + "33|09:30:00|";
}

// Update n of a quote: its best prices, last, bid size and volume move.
inline QByteArray benchQuoteUpdate(const QByteArray& key, double last, size_t n) {
    return "update|" + key + "|1|" + QByteArray::number(last - 0.01, 'f', 2) + "|2|" +
           QByteArray::number(last + 0.01, 'f', 2) + "|3|" + QByteArray::number(last, 'f', 2) +
           "|16|" + QByteArray::number(1000 + n % 50 * 100) + "|17|" +
           QByteArray::number(1000000 + n) + "|";
}
