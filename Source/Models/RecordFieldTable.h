#pragma once

#include "RecordCodec.h"
#include "RecordServices.h"

#include <QtGlobal>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <utility>
#include <vector>

// Where a record class keeps the tags it reads: one fixed table per class, indexed by tag (a
// direct index for the tags below kDirectTags, a short sorted list for the few above), each
// slot naming the member the tag fills and its form: a text, a whole number, a number, a
// rare text (kept under its tag in the record's TRecordTexts, through setRareText), or a
// reader of its own for the few tags that fill more than one plain member. Numbers are
// stored as numbers straight from the line's bytes, texts in the line's one text block
// (RecordField).
template <class R>
class TRecordFieldTable {
public:
    using Reader = void (*)(R& record, const RecordField& field, bool& ok);
    enum class Kind : quint8 { Text, Integer, Number, Rare, Own };
    struct Slot {
        int tag = 0;
        Kind kind = Kind::Own;
        QString R::*text = nullptr;
        int R::*integer = nullptr;
        double R::*number = nullptr;
        Reader own = nullptr;
        int lastTag = -1;  // an own reader may take a run of tags, from tag to lastTag
    };

    static Slot Text(int tag, QString R::*member) { return {tag, Kind::Text, member}; }
    static Slot Integer(int tag, int R::*member) {
        return {tag, Kind::Integer, nullptr, member};
    }
    static Slot Number(int tag, double R::*member) {
        return {tag, Kind::Number, nullptr, nullptr, member};
    }
    // Also for a run of tags, each kept under its own.
    static Slot Rare(int firstTag, int lastTag = -1) {
        return {firstTag, Kind::Rare, nullptr, nullptr, nullptr, nullptr, lastTag};
    }
    static Slot Own(int tag, Reader reader) {
        return {tag, Kind::Own, nullptr, nullptr, nullptr, reader};
    }
    static Slot Own(int firstTag, int lastTag, Reader reader) {
        return {firstTag, Kind::Own, nullptr, nullptr, nullptr, reader, lastTag};
    }

    TRecordFieldTable(std::initializer_list<Slot> entries) : m_slots(entries) {
        Q_ASSERT(m_slots.size() < kNone);
        m_direct.fill(kNone);
        for (size_t i = 0; i < m_slots.size(); ++i) {
            for (int tag = m_slots[i].tag; tag <= std::max(m_slots[i].tag, m_slots[i].lastTag);
                 ++tag) {
                if (tag >= 0 && tag < kDirectTags)
                    m_direct[size_t(tag)] = quint8(i);
                else
                    m_high.emplace_back(tag, int(i));
            }
        }
        std::sort(m_high.begin(), m_high.end());
    }

    // Stores the field in its slot; false, and nothing stored, for a tag the class does not
    // keep. `ok` is cleared when the value did not convert.
    [[gnu::always_inline]] bool Store(R& record, const RecordField& field, bool& ok) const {
        const Slot* slot = find(field.tag());
        if (!slot)
            return false;
        switch (slot->kind) {
            case Kind::Text:
                record.*(slot->text) = field.text();
                break;
            case Kind::Integer:
                record.*(slot->integer) = field.integer(ok);
                break;
            case Kind::Number:
                record.*(slot->number) = field.number(ok);
                break;
            case Kind::Rare:
                if constexpr (requires { record.setRareText(0, QString()); })
                    record.setRareText(field.tag(), field.text());
                break;
            case Kind::Own:
                slot->own(record, field, ok);
                break;
        }
        return true;
    }

private:
    static constexpr int kDirectTags = 1024;
    static constexpr quint8 kNone = 0xFF;

    [[gnu::always_inline]] const Slot* find(int tag) const {
        if (tag >= 0 && tag < kDirectTags) {
            const quint8 at = m_direct[size_t(tag)];
            return at == kNone ? nullptr : &m_slots[at];
        }
        const auto it = std::lower_bound(m_high.begin(), m_high.end(), std::pair(tag, 0));
        return it != m_high.end() && it->first == tag ? &m_slots[size_t(it->second)] : nullptr;
    }

    std::vector<Slot> m_slots;
    std::array<quint8, kDirectTags> m_direct;
    std::vector<std::pair<int, int>> m_high;  // tag, slot
};

// Tag 0 of the records that carry a symbol: the symbol, and the static image of the symbol
// asked for once so that it is on its way.
template <class R>
void ReadRecordSymbol(R& record, const RecordField& field, bool&) {
    record.symbol = field.text();
    if (TRecordServices::Instance().HasSubscriptionManager())
        TRecordServices::Instance().SymbolOfStatic(record.symbol);
}
