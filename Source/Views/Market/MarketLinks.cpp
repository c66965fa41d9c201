#include "MarketLinks.h"

#include "Kx2FunctionRegistry.h"
#include "UserConfigMgr.h"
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

}  // namespace MarketLinks
