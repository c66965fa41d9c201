#pragma once

#include <QString>

#include <initializer_list>
#include <utility>

#include <functional>

class QObject;
class TcolList;
class TZubButton;

// How the quote views open other views and read their switches: the other view by its
// function id with name=value pairs as comma text, through the function registry.
namespace MarketLinks {
QString params(std::initializer_list<std::pair<const char*, QString>> pairs);
void open(QObject* sender, const QString& functionId, const QString& params);
// CLIENT APP values.
QString clientApp(const char* key);
bool clientAppStartsWith(const char* key, char16_t letter);
// The title-bar button of an id, made once into its slot, clicks going to the handler.
TZubButton* titleButton(TZubButton*& slot, int id, std::function<void(TZubButton*)> onClick);
// The price the option calculator starts from: bid or ask when the list's current column
// shows it, else the last price, from the symbol's static item once it has answered.
QString calculatorValue(const QString& symbol, const TcolList* columns, int currentCol);
}  // namespace MarketLinks
