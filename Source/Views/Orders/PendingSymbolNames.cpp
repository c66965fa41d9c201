#include "PendingSymbolNames.h"

#include "EntrySettings.h"
#include "OrderEntryShared.h"
#include "subItem.h"
#include "subMgr.h"

TPendingSymbolNames::~TPendingSymbolNames() {
    if (TsubMgr* manager = TsubMgr::last())
        for (const QString& symbol : std::as_const(m_pending))
            if (TsubItem* item = manager->SymbolOfStatic(symbol, true))
                item->DeleteOnData(this, &TPendingSymbolNames::DataArrived);
}

QString TPendingSymbolNames::NameOf(const QString& symbol) {
    TsubMgr* manager = TsubMgr::last();
    TsubItem* item = manager ? manager->SymbolOfStatic(symbol, true) : nullptr;
    if (!item)
        return {};
    if (item->attrCount() == 0) {
        if (!m_pending.contains(symbol)) {
            m_pending.insert(symbol);
            item->AddOnData(this, &TPendingSymbolNames::DataArrived);
        }
        return {};
    }
    const int language = EntrySettings::preferenceInt("Language", 1);
    return OrderEntryShared::SymbolName(item, language == 2   ? QStringLiteral("T")
                                              : language == 3 ? QStringLiteral("S")
                                                              : QStringLiteral("E"));
}

void TPendingSymbolNames::DataArrived(void* sender) {
    auto* item = static_cast<TsubItem*>(sender);
    // The symbol is the one whose static item this is.
    QString found;
    for (const QString& pending : std::as_const(m_pending))
        if (TsubMgr::last() && TsubMgr::last()->SymbolOfStatic(pending, true) == item)
            found = pending;
    if (found.isEmpty())
        return;
    m_pending.remove(found);
    item->DeleteOnData(this, &TPendingSymbolNames::DataArrived);
    if (m_arrived)
        m_arrived(found);
}
