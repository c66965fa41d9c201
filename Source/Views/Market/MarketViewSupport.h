#pragma once

#include <QString>

// What the market views share in their registry answers.
namespace MarketViewSupport {
// CLIENT APP NewCategoryStyle, read when first asked: units register before the preferences
// are loaded.
bool newCategoryStyle();
// The menu caption of a resource text in the user's language.
QString caption(const char* text);
// Whether the session grants the view's entitlement code.
bool entitled(const QString& code);
}  // namespace MarketViewSupport
