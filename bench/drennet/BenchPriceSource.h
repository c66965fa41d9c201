#pragma once

#include "AttrObject.h"
#include "PriceSource.h"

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

