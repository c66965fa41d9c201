#pragma once

#include <QString>
#include <QStringList>

// What the market views share in their registry answers.
namespace MarketViewSupport {
// CLIENT APP NewCategoryStyle, read when first asked: units register before the preferences
// are loaded.
bool newCategoryStyle();
// The menu caption of a resource text in the user's language.
QString caption(const char* text);
// Whether the session grants the view's entitlement code.
bool entitled(const QString& code);
// The futures views' exchanges: CLIENT APP "exchangeList" (comma text), else none; the
// exchange without a list, CLIENT APP "HKFESeries" ("HKFE" when empty); the first
// underlyer, CLIENT APP "DefaultUnderlyer" ("HSI" on "HKFE" when empty).
QStringList exchangeList();
QString futuresExchange();
QString defaultUnderlyer(const QString& exchange);
}  // namespace MarketViewSupport
