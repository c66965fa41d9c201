#pragma once

#include <QString>
#include <QtGlobal>

#include <initializer_list>

// A set of order action codes 0 to 95, one bit per code. Codes outside that range are
// never members: inserting one does nothing and asking for one answers false.
class TOrderActionSet {
public:
    constexpr TOrderActionSet() = default;
    constexpr TOrderActionSet(std::initializer_list<int> codes) {
        for (int c : codes)
            insert(c);
    }

    static constexpr int Size = 96;

    constexpr bool contains(int code) const {
        return code >= 0 && code < Size && (m_bits[code >> 6] >> (code & 63)) & 1u;
    }
    constexpr TOrderActionSet& insert(int code) {
        if (code >= 0 && code < Size)
            m_bits[code >> 6] |= quint64(1) << (code & 63);
        return *this;
    }
    constexpr TOrderActionSet& insert(std::initializer_list<int> codes) {
        for (int c : codes)
            insert(c);
        return *this;
    }
    constexpr TOrderActionSet& remove(int code) {
        if (code >= 0 && code < Size)
            m_bits[code >> 6] &= ~(quint64(1) << (code & 63));
        return *this;
    }
    constexpr TOrderActionSet& remove(std::initializer_list<int> codes) {
        for (int c : codes)
            remove(c);
        return *this;
    }
    constexpr bool containsAny(std::initializer_list<int> codes) const {
        for (int c : codes)
            if (contains(c))
                return true;
        return false;
    }
    constexpr bool containsAny(const TOrderActionSet& other) const {
        return (m_bits[0] & other.m_bits[0]) || (m_bits[1] & other.m_bits[1]);
    }
    constexpr TOrderActionSet& unite(const TOrderActionSet& other) {
        m_bits[0] |= other.m_bits[0];
        m_bits[1] |= other.m_bits[1];
        return *this;
    }
    constexpr TOrderActionSet& intersect(const TOrderActionSet& other) {
        m_bits[0] &= other.m_bits[0];
        m_bits[1] &= other.m_bits[1];
        return *this;
    }
    constexpr TOrderActionSet& subtract(const TOrderActionSet& other) {
        m_bits[0] &= ~other.m_bits[0];
        m_bits[1] &= ~other.m_bits[1];
        return *this;
    }
    constexpr TOrderActionSet& operator<<(int code) { return insert(code); }
    constexpr void clear() { m_bits[0] = m_bits[1] = 0; }
    constexpr bool isEmpty() const { return !m_bits[0] && !m_bits[1]; }
    // The codes from first to last, both included.
    static constexpr TOrderActionSet Range(int first, int last) {
        TOrderActionSet s;
        for (int c = first; c <= last; ++c)
            s.insert(c);
        return s;
    }
    constexpr bool operator==(const TOrderActionSet& other) const {
        return m_bits[0] == other.m_bits[0] && m_bits[1] == other.m_bits[1];
    }
    constexpr bool operator!=(const TOrderActionSet& other) const { return !(*this == other); }
    // The members in ascending order ("1,5,72"), for logs and test failures.
    QString toText() const {
        QString out;
        for (int c = 0; c < Size; ++c)
            if (contains(c))
                out += (out.isEmpty() ? QString() : QStringLiteral(",")) + QString::number(c);
        return out;
    }

    // A set fixed when the program is built.
    template <int... Codes>
    static consteval TOrderActionSet Of() {
        return TOrderActionSet{Codes...};
    }

private:
    // Codes 0..63 in the first word, 64..95 in the low half of the second.
    quint64 m_bits[2] = {0, 0};
};
