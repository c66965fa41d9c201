#include "kxSubMgr.h"

#include "subItem.h"

void TkxSubMgr::CloseListByName(const QString& name) {
    const QString key = listMark + name;
    auto* entry = static_cast<TsubList*>(lists.GetItem(key));
    if (!dynamic_cast<TsubListData*>(entry))
        return;
    sendRequest({QStringLiteral("close"), handlePrefix() + key}, nullptr, false);
}
