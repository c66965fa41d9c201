#pragma once

#include <QString>

#include <functional>

class TsubItem;

// Holds a symbol typed into a ticket back from the views that follow the entry until the
// market has said it knows it: an unknown symbol published at once would turn the main
// quote into an empty one, and the user would learn of the typing error only at Buy.
class TEntrySymbolGate {
public:
    TEntrySymbolGate() = default;
    TEntrySymbolGate(const TEntrySymbolGate&) = delete;
    TEntrySymbolGate& operator=(const TEntrySymbolGate&) = delete;
    ~TEntrySymbolGate();

    // Known runs once the item holds the symbol's data, Unknown once the market refused the
    // symbol; at once when the item already knows (or there is no item: no market data to
    // ask), else when its answer comes. A watch replaces the one before it, whose answer is
    // then ignored.
    void Watch(TsubItem* item, std::function<void()> known, std::function<void()> unknown);
    void Release();

    // The market refused the symbol of this item.
    static bool Refused(const TsubItem* item);
    // The entry error a ticket shows at its symbol field for an unknown symbol.
    static QString UnknownSymbolText();

private:
    void answer(void* sender);

    TsubItem* m_item = nullptr;
    std::function<void()> m_known, m_unknown;
};
