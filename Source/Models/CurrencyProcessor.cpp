#include "CurrencyProcessor.h"

#include <memory>

namespace {
std::unique_ptr<TCurrencyProcessor> g_currencies;
}

TCurrencyProcessor& TCurrencyProcessor::GetInstance() {
    if (!g_currencies)
        g_currencies = std::make_unique<TCurrencyProcessor>();
    return *g_currencies;
}

void TCurrencyProcessor::ResetInstance() {
    g_currencies.reset();
}

const TCurrencyRecord& TCurrencyProcessor::GetCurrencys(const QString& code) {
    const QString key = code.trimmed();
    if (const TCurrencyRecord* known = m_records.Get(key))
        return *known;
    AddCashSymbol(key);
    return m_default;
}

void TCurrencyProcessor::AddCashSymbol(const QString& code) {
    const QString key = code.trimmed();
    if (key.isEmpty() || m_records.Contains(key) || m_pending.Contains(key))
        return;
    auto record = std::make_unique<TCurrencyRecord>();
    record->Code = key;
    m_pending.Add(key, std::move(record));
    if (OnSubscribe)
        OnSubscribe(key);
}

void TCurrencyProcessor::SetRate(const QString& code, double rate) {
    const QString key = code.trimmed();
    if (key.isEmpty())
        return;
    TCurrencyRecord* record = m_records.Get(key);
    if (!record) {
        std::unique_ptr<TCurrencyRecord> pending = m_pending.Take(key);
        if (!pending) {
            pending = std::make_unique<TCurrencyRecord>();
            pending->Code = key;
        }
        record = m_records.Add(key, std::move(pending));
    }
    record->Rate = rate;
}

bool TCurrencyProcessor::IsKnown(const QString& code) const {
    return m_records.Contains(code.trimmed());
}
