/*
 * Settles once whether the market knows an item's symbol and runs one of two callbacks. Watch
 * answers immediately if the item's state already decides it; otherwise it subscribes, and each
 * update goes through answer until the state is positive or -2.
 */
#include "EntrySymbolGate.h"

#include "ErrorStr.h"
#include "subItem.h"

namespace {
constexpr int kUnknownSymbolError = 5;
}

TEntrySymbolGate::~TEntrySymbolGate() {
    Release();
}

bool TEntrySymbolGate::Refused(const TsubItem* item) {
    return item && item->state == -2;
}

QString TEntrySymbolGate::UnknownSymbolText() {
    return TErrorStr::getErrorString(kUnknownSymbolError);
}

void TEntrySymbolGate::Release() {
    if (m_item)
        m_item->DeleteOnData(this, &TEntrySymbolGate::answer);
    m_item = nullptr;
    m_known = nullptr;
    m_unknown = nullptr;
}

void TEntrySymbolGate::Watch(TsubItem* item, std::function<void()> known,
                             std::function<void()> unknown) {
    Release();
    // Without market data there is no one to ask: the symbol goes on as typed.
    if (!item) {
        if (known)
            known();
        return;
    }
    m_item = item;
    m_known = std::move(known);
    m_unknown = std::move(unknown);
    if (item->state > 0 || Refused(item))
        answer(item);
    else
        item->AddOnData(this, &TEntrySymbolGate::answer);
}

void TEntrySymbolGate::answer(void* sender) {
    auto* item = static_cast<TsubItem*>(sender);
    if (!item || item != m_item)
        return;
    // Copied out because Release clears both callbacks. Releasing before the call also lets the
    // callback start a new Watch on this gate without having it undone.
    std::function<void()> then;
    if (Refused(item))
        then = m_unknown;
    else if (item->state > 0)
        then = m_known;
    else
        return;
    // Answered once: later updates of the item are the ticket's own listener's.
    Release();
    if (then)
        then();
}
