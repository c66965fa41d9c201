#pragma once

#include <QString>

namespace rt {

// The string mappings the system asked of the platform's locale layer.

// Full-width forms (U+FF01..U+FF5E and the ideographic space) to their ASCII forms, and back.
QString toHalfWidth(const QString& text);
QString toFullWidth(const QString& text);

// Chinese script conversion through the system's ICU transliterators, loaded by name on
// first use. Without ICU the text comes back unchanged and chineseScriptMappingAvailable()
// says so.
QString toSimplifiedChinese(const QString& text);
QString toTraditionalChinese(const QString& text);
bool chineseScriptMappingAvailable();

}  // namespace rt
