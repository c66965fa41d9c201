#include "MarketLinks.h"

#include "Kx2FunctionRegistry.h"
#include "UserConfigMgr.h"
#include "ZubBtnFactory.h"
#include "ZubButton.h"
#include "colList.h"
#include "subItem.h"
#include "subMgr.h"
#include "rtStringList.h"

namespace MarketLinks {

QString params(std::initializer_list<std::pair<const char*, QString>> pairs) {
    rt::TStringList list;
    for (const auto& [name, value] : pairs)
        list.Add(QLatin1String(name) + u'=' + value);
    return list.CommaText();
}

void open(QObject* sender, const QString& functionId, const QString& params) {
    TKx2FunctionRegistry::GetInstance().ExecuteFunction(sender, functionId, params);
}

QString clientApp(const char* key) {
    return TUserConfigMgr::GetInstance().GetStrValue(QStringLiteral("CLIENT APP"),
                                                     QLatin1String(key));
}

bool clientAppStartsWith(const char* key, char16_t letter) {
    return clientApp(key).startsWith(QChar(letter), Qt::CaseInsensitive);
}

TZubButton* titleButton(TZubButton*& slot, int id, std::function<void(TZubButton*)> onClick) {
    if (!slot && (slot = TZubBtnFactory::GetInstanse().GetButton(id))) {
        slot->ButtonID = id;
        slot->OnClick = std::move(onClick);
    }
    return slot;
}

QString calculatorValue(const QString& symbol, const TcolList* columns, int currentCol) {
    TsubMgr* mgr = TsubMgr::last();
    TsubItem* item = mgr && !symbol.isEmpty() ? mgr->SymbolOfStatic(symbol, true) : nullptr;
    if (!item || (item->state != 1 && item->state != 3))
        return {};
    int attr = 3;
    if (columns && currentCol >= 0 && currentCol < columns->getCount()) {
        const int shown = columns->getColInfo(currentCol)->attr;
        if (shown == 1 || shown == 2)
            attr = shown;
    }
    return item->getValue(attr);
}

}  // namespace MarketLinks
