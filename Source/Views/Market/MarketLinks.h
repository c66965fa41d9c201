#pragma once

#include <QString>

#include <initializer_list>
#include <utility>

class QObject;

// How the quote views open other views and read their switches: the other view by its
// function id with name=value pairs as comma text, through the function registry.
namespace MarketLinks {
QString params(std::initializer_list<std::pair<const char*, QString>> pairs);
void open(QObject* sender, const QString& functionId, const QString& params);
// CLIENT APP values.
QString clientApp(const char* key);
bool clientAppStartsWith(const char* key, char16_t letter);
}  // namespace MarketLinks
