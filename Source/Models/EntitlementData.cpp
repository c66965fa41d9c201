#include "EntitlementData.h"

#include <algorithm>

namespace {

bool lessNoCase(const QString& a, const QString& b) {
    return QString::compare(a, b, Qt::CaseInsensitive) < 0;
}

}  // namespace

TEntitlement::TEntitlement(const QString& name) : m_name(name) {}

TEntitlement::TEntitlement(const QStringList& codes, const QString& name) : m_name(name) {
    AddEntitle(codes);
}

void TEntitlement::AddEntitle(const QString& code) {
    m_codes.append(code);
    m_sorted.insert(std::upper_bound(m_sorted.begin(), m_sorted.end(), code, lessNoCase), code);
}

void TEntitlement::AddEntitle(const QStringList& codes) {
    m_codes.append(codes);
    m_sorted.append(codes);
    std::stable_sort(m_sorted.begin(), m_sorted.end(), lessNoCase);
}

bool TEntitlement::isEntitledCheck(const QString& code) const {
    return std::binary_search(m_sorted.begin(), m_sorted.end(), code, lessNoCase);
}
