#pragma once

#include "PriceSource.h"

#include <QHash>
#include <QMap>

#include <map>

#include <memory>
#include <vector>

// An in-process stand-in for the subscription manager: items by code, their states and
// listeners; feed() applies a protocol line and calls the listeners as a live item would.
class FakePriceSource : public TPriceSource {
public:
    FakePriceSource() { setLast(this); }
    ~FakePriceSource() override { setLast(nullptr); }

    TAttrObject* symbolOf(const QString& code) override {
        if (code.isEmpty())
            return nullptr;
        auto& slot = m_items[code];
        if (!slot) {
            slot = std::make_unique<TAttrObject>();
            slot->key = code;
            ++opened;
        }
        return slot.get();
    }
    int stateOf(const TAttrObject* item) const override { return m_states.value(item, 0); }
    void AddOnData(TAttrObject* item, const void* owner, DataEvent event) override {
        m_listeners[item].insert(owner, std::move(event));
    }
    void DeleteOnData(TAttrObject* item, const void* owner) override {
        m_listeners[item].remove(owner);
    }
    bool listOf(const QString& key, const void* owner, ListEvent onComplete) override {
        if (m_groups.contains(key)) {
            onComplete(m_groups.value(key));
            return true;
        }
        m_waiting[key].insert(owner, std::move(onComplete));
        return false;
    }
    void cancelList(const QString& key, const void* owner) override {
        m_waiting[key].remove(owner);
    }
    // Completes a group: waiting owners get its members, later askers get them at once.
    void completeGroup(const QString& key, const QStringList& members) {
        m_groups[key] = members;
        const auto copy = m_waiting.value(key);
        for (const auto& event : copy)
            event(members);
    }
    int groupWaiters(const QString& key) const { return m_waiting.value(key).size(); }
    void listDataOf(const QString& key, const void* owner, RowEvent onRow) override {
        for (const auto& row : m_rows[key])
            onRow(row.first.get(), row.second);
        m_rowListeners[key].insert(owner, std::move(onRow));
    }
    void cancelListData(const QString& key, const void* owner) override {
        m_rowListeners[key].remove(owner);
    }
    // A row of a list-data subscription arrives ("image|row|0|code|...").
    void addRow(const QString& key, const QByteArray& line, int state = 1) {
        auto row = std::make_unique<TAttrObject>();
        row->processCommand(line);
        TAttrObject* raw = row.get();
        m_rows[key].emplace_back(std::move(row), state);
        const auto copy = m_rowListeners.value(key);
        for (const auto& event : copy)
            event(raw, state);
    }
    int rowListeners(const QString& key) const { return m_rowListeners.value(key).size(); }

    int listeners(const QString& code) { return m_listeners.value(symbolOf(code)).size(); }

    // "image|code|id|value|..." or "update|...".
    void feed(const QString& code, const QByteArray& line, int state = 1) {
        TAttrObject* item = symbolOf(code);
        item->processCommand(line);
        m_states[item] = state;
        const auto copy = m_listeners.value(item);
        for (const auto& event : copy)
            event(item);
    }

    void RefreshOf(const QString& symbol) override { refreshed << symbol; }

    int opened = 0;
    // The symbols whose fresh quote was asked for, in order.
    QStringList refreshed;

private:
    std::map<QString, std::unique_ptr<TAttrObject>> m_items;
    QHash<const TAttrObject*, int> m_states;
    QHash<QString, QStringList> m_groups;
    QHash<QString, QMap<const void*, ListEvent>> m_waiting;
    QHash<const TAttrObject*, QMap<const void*, DataEvent>> m_listeners;
    std::map<QString, std::vector<std::pair<std::unique_ptr<TAttrObject>, int>>> m_rows;
    QHash<QString, QMap<const void*, RowEvent>> m_rowListeners;
};
