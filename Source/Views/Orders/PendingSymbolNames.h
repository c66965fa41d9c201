#pragma once

#include <QSet>
#include <QString>

#include <functional>

// The symbol names of a list view's NAME column: the name at once when the symbol's static
// data is there, else empty, the symbol awaited once, and Arrived called with the symbol
// when its data comes. Symbols still awaited are let go with the object, so no data reaches
// a view that is gone.
class TPendingSymbolNames {
public:
    explicit TPendingSymbolNames(std::function<void(const QString& symbol)> arrived)
        : m_arrived(std::move(arrived)) {}
    ~TPendingSymbolNames();
    TPendingSymbolNames(const TPendingSymbolNames&) = delete;
    TPendingSymbolNames& operator=(const TPendingSymbolNames&) = delete;

    // In the language of Preference "Language" (2 Traditional, 3 Simplified Chinese).
    QString NameOf(const QString& symbol);
    // Whether some symbol's data is still awaited.
    bool Waiting() const { return !m_pending.isEmpty(); }

private:
    void DataArrived(void* sender);

    QSet<QString> m_pending;
    std::function<void(const QString& symbol)> m_arrived;
};
