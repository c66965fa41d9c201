/*
 * Parses "|"-separated messages into a table of id and text, and records which ids the last
 * message named. processCommand drives it: an image first tries refillInPlace and falls back to
 * clear plus the general pair loop, which update and default lines use directly. A place number
 * links the parts: m_values holds the entries, m_small, m_byNumber and m_byText map an id to its
 * place, and m_updated points back to places. Entries are live only below m_count. Ids in plain
 * decimal form are found by number, others such as "036" by their text.
 */
#include "AttrObject.h"

#include "LineParser.h"
#include "zubLog.h"
#include "zubLogMask.h"

#include "rtCodePage.h"
#include "rtSysUtils.h"

#include <QByteArrayView>
#include <QScopeGuard>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <utility>
#include <vector>

namespace {

enum class Command { Image, Update, Default, Close, Other };

// The match is exact and case-sensitive; any other word becomes Other, which changes no value in
// the table.
Command commandOf(QByteArrayView word) {
    if (word == "image")
        return Command::Image;
    if (word == "update")
        return Command::Update;
    if (word == "default")
        return Command::Default;
    if (word == "close")
        return Command::Close;
    return Command::Other;
}

bool isAscii(QByteArrayView bytes) {
    for (char c : bytes) {
        if (uchar(c) >= 0x80)
            return false;
    }
    return true;
}

// Bytes in the ANSI code page to text; plain ASCII needs no table.
QString decode(QByteArrayView bytes) {
    if (isAscii(bytes))
        return QString::fromLatin1(bytes.data(), bytes.size());
    return rt::ansiToString(bytes.toByteArray());
}

}  // namespace

namespace {

// Widens ASCII into the text's own buffer, eight bytes at a time while no byte has its high
// bit set. False, with the text in an unknown state, when the bytes are not all ASCII or the
// buffer cannot take them; the caller then assigns the whole text.
[[gnu::always_inline]] inline bool widenInPlace(QString& target, QByteArrayView bytes) {
    const qsizetype n = bytes.size();
    // Writing through a shared buffer would change the other holders' text, and resizing past the
    // capacity would allocate, so both are refused before anything is touched.
    if (n > target.capacity() || !target.isDetached())
        return false;
    if (target.size() != n)
        target.resize(n);
    char16_t* out = reinterpret_cast<char16_t*>(target.data());
    const char* in = bytes.data();
    qsizetype i = 0;
    for (; i + 8 <= n; i += 8) {
        quint64 word;
        std::memcpy(&word, in + i, 8);
        // One mask tests the high bit of eight bytes together. With 11 bytes, one pass takes eight
        // and the loop below the last three.
        if (word & 0x8080808080808080ull)
            return false;
        for (int k = 0; k < 8; ++k)
            out[i + k] = char16_t(uchar(in[i + k]));
    }
    for (; i < n; ++i) {
        if (uchar(in[i]) >= 0x80)
            return false;
        out[i] = char16_t(uchar(in[i]));
    }
    return true;
}

// Takes what widenInPlace refused. The bytes are scanned again from the start, since a refusal
// does not tell whether they were ASCII.
void assignWhole(QString& target, QByteArrayView bytes) {
    if (isAscii(bytes)) {
        target = QLatin1StringView(bytes.data(), bytes.size());
    } else {
        target = rt::ansiToString(bytes.toByteArray());
    }
}

// assignAnsiText for the table's own values, the widening inlined.
[[gnu::always_inline]] inline void assignValue(QString& target, QByteArrayView bytes) {
    if (!widenInPlace(target, bytes))
        assignWhole(target, bytes);
}

}  // namespace

void assignAnsiText(QString& target, QByteArrayView bytes) {
    assignValue(target, bytes);
}

namespace {

// The id as a number when its text is the canonical "%d" form ("36", "-5", not "036").
[[gnu::always_inline]] inline bool canonicalId(QByteArrayView text, int& id) {
    const qsizetype n = text.size();
    // Ten characters keep v far inside qint64: the largest, 9999999999, is accumulated exactly and
    // then refused by the int range check.
    if (n == 0 || n > 10)
        return false;
    qsizetype i = 0;
    bool negative = false;
    if (text[0] == '-') {
        if (n == 1)
            return false;
        negative = true;
        i = 1;
    }
    // A leading zero is allowed only as the whole text: "0" passes, while "036", "-0" and "-05"
    // fail. An accepted text is therefore exactly what QString::number gives back for the id,
    // which updatedIdText relies on.
    if (text[i] == '0' && (n - i > 1 || negative))
        return false;
    qint64 v = 0;
    for (; i < n; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
    }
    if (negative)
        v = -v;
    if (v < INT_MIN || v > INT_MAX)
        return false;
    id = int(v);
    return true;
}

}  // namespace

TAttrObject::~TAttrObject() = default;

// The counter is shared by all objects and starts at 1. Relaxed order is enough because only the
// uniqueness of the numbers matters, not the order of other memory writes.
quint64 TAttrObject::nextStandingNumber() {
    static std::atomic<quint64> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

void TAttrObject::setByNumber(int id, int place) {
    if (id >= 0 && id < kSmallIds) {
        // New slots must read as "none", hence the fill with -1. Id 36 in an empty index makes 37
        // slots, the last one holding the place.
        if (size_t(id) >= m_small.size())
            m_small.resize(size_t(id) + 1, -1);
        m_small[size_t(id)] = place;
    } else {
        m_byNumber.insert(id, place);
    }
}

int TAttrObject::append(const QString& idText, int id, bool canonical) {
    const int place = m_count++;
    // A place of an earlier image keeps its value: its text buffer is reused by the next
    // assignment.
    if (size_t(place) == m_values.size())
        m_values.emplace_back();
    // The slot may still carry the id of an earlier image, so it is always rewritten, unlike the
    // text.
    m_values[size_t(place)].id = id;
    if (canonical)
        setByNumber(id, place);
    else
        m_byText.insert(idText, place);
    return place;
}

// Walks line and table in step, the pair at position k having to match place k. It works without
// any lookup, so it needs a table holding only plain ids. A false return can come after some
// values are already overwritten, and the caller must then clear and reload.
bool TAttrObject::refillInPlace(LineParser& parser) {
    const int n = m_count;
    if (n == 0 || !m_byText.isEmpty())
        return false;
    m_updated.clear();
    m_oddIdTexts.clear();
    int place = 0;
    QByteArrayView idField, valueField;
    for (;;) {
        int id = 0;
        bool canonical = parser.NextPlainNumber(id);
        if (!canonical) {
            if (!parser.Next(idField))
                break;
            canonical = canonicalId(idField, id);
        }
        if (!parser.Next(valueField))
            break;
        // A pair beyond the table's end would need an append, which only the general loop does. A
        // repeated id also ends here or at the id comparison, because the table holds each plain
        // id once.
        if (place == n || !canonical)
            return false;
        attrValue* a = at(place);
        if (a->id != id)
            return false;
        assignValue(a->value, valueField);
        if (id == 36) {
            raw36 = valueField.toByteArray();
        } else if (id == 505) {
            raw505 = valueField.toByteArray();
        }
        m_updated.push_back({id, place});
        ++place;
    }
    // A line with fewer pairs than the table would leave stale attributes behind, so it counts as
    // a mismatch.
    return place == n;
}

bool TAttrObject::listedBefore(size_t kept, int id, bool canonical, const QString& idText) const {
    // Only the first kept entries are searched, those of the message being completed. An odd text
    // is stored as a negative place: -1 is index 0 of m_oddIdTexts, -2 is index 1.
    for (size_t i = 0; i < kept; ++i) {
        const TUpdatedId& u = m_updated[i];
        if (canonical ? u.place >= 0 && u.id == id
                      : u.place < 0 && m_oddIdTexts.at(-1 - u.place) == idText)
            return true;
    }
    return false;
}

void TAttrObject::processCommand(const QByteArray& line) {
    ++m_changes;
    // The line outlives this call: the parser reads it where it lies.
    LineParser parser(QByteArrayView(line), '|', true);
    QByteArrayView commandField, keyField;
    // A line without both leading fields leaves the table and the updated ids as they were, though
    // the change count has moved.
    if (!parser.Next(commandField) || !parser.Next(keyField))
        return;
    const Command command = commandOf(commandField);
    // Noted before the refill is tried, because refillInPlace writes values without checking for
    // standing ids.
    if (command == Command::Image || command == Command::Close)
        noteStandingChange();
    if (command == Command::Image) {
        if (refillInPlace(parser))
            return;
        // The failed attempt has consumed part of the line, so reading restarts and skips the
        // command and key again.
        parser.ResetView(line);
        parser.Next(commandField);
        parser.Next(keyField);
    }
    if (command == Command::Image || command == Command::Close)
        clear();
    // A joining line keeps the ids of the message it completes in front of its own.
    const bool joining = m_joining && (command == Command::Update || command == Command::Default);
    // With kept at 0 the list starts empty; otherwise the resize below changes nothing and new ids
    // are appended behind the old ones.
    const size_t kept = joining ? m_updated.size() : 0;
    m_updated.resize(kept);
    if (kept == 0 && !m_oddIdTexts.isEmpty())
        m_oddIdTexts.clear();
    // Checked only now, so that a close or unknown command still empties the updated ids.
    if (command == Command::Close || command == Command::Other)
        return;

    bool recovered = false;
    QByteArrayView idField, valueField;
    for (;;) {
        int id = 0;
        int present = -1;
        // The line's own text of an id that is not the plain number.
        QString idText;
        bool canonical = parser.NextPlainNumber(id);
        if (!canonical) {
            if (!parser.Next(idField))
                break;
            canonical = canonicalId(idField, id);
        }
        if (!parser.Next(valueField))
            break;
        if (canonical) {
            present = placeOf(id);
        } else {
            idText = decode(idField);
            if (!rt::TryStrToInt(idText, id)) {
                // One field too many or too few upstream: try reading from the value on.
                recovered = true;
                int shifted = 0;
                QByteArrayView next;
                const QString valueText = decode(valueField);
                // For the fields abc, 36, X the id abc is no number, so 36 becomes the id and X
                // its value. Later pairs are then read one field further on. If this fails too,
                // the rest of the line is dropped and earlier pairs stay stored.
                if (rt::TryStrToInt(valueText, shifted) && parser.Next(next)) {
                    zubLogMsg(QStringLiteral("Invalid attribute id and recover success:") + idText,
                              zubLogInfo);
                    idText = valueText;
                    id = shifted;
                    valueField = next;
                } else {
                    zubLogMsg(QStringLiteral("Invalid attribute id and recover failed:") + idText,
                              zubLogInfo);
                    break;
                }
            }
            // Number and text are compared: "036" gives 36 but differs from "36", so it is looked
            // up and stored by text. A recovered id of "36" is plain again and goes by number.
            canonical = idText == QString::number(id);
            present = canonical ? placeOf(id) : m_byText.value(idText, -1);
        }

        bool stored = true;
        if (present < 0) {
            present = append(idText, id, canonical);
            assignValue(at(present)->value, valueField);
        } else if (command == Command::Default && !at(present)->value.isEmpty()) {
            stored = false;
        } else {
            assignValue(at(present)->value, valueField);
        }
        if (stored) {
            if (IsStandingId(id))
                noteStandingChange();
            if (id == 36) {
                raw36 = valueField.toByteArray();
            } else if (id == 505) {
                raw505 = valueField.toByteArray();
            }
        }
        if (kept > 0 && listedBefore(kept, id, canonical, idText))
            continue;
        if (canonical) {
            m_updated.push_back({id, present});
        } else {
            m_oddIdTexts.append(idText);
            // The size is read after the append, so the first odd text gets -1, matching the -1 -
            // place used when reading back.
            m_updated.push_back({id, -int(m_oddIdTexts.size())});
        }
    }
    if (recovered) {
        zubLogMsg(
            QStringLiteral("Invalid attribute message:") + rt::ansiToString(zubMaskLine(line)),
            zubLogInfo);
    }
}

void TAttrObject::processJoiningCommand(const QByteArray& line) {
    m_joining = true;
    // The guard resets the flag on every exit, exceptions included; left set, the next ordinary
    // update would add to the old ids instead of replacing them.
    const auto reset = qScopeGuard([this] { m_joining = false; });
    processCommand(line);
}

QString TAttrObject::getValue(int id) const {
    const attrValue* a = byNumber(id);
    return a ? a->value : QString();
}

QString TAttrObject::chineseName(int id) const {
    // For ids other than 36 and 505 raw is empty, which selects getValue, as does a name whose
    // bytes were never stored.
    const QByteArray& raw = id == 36 ? raw36 : id == 505 ? raw505 : QByteArray();
    return raw.isEmpty() ? getValue(id) : rt::decodeCodePage(raw, id == 36 ? 950 : 936);
}

void TAttrObject::setValue(int id, const QString& value) {
    ++m_changes;
    if (IsStandingId(id))
        noteStandingChange();
    int place = placeOf(id);
    // The id text can be left empty because append uses it only for ids that are not plain.
    if (place < 0)
        place = append(QString(), id, true);
    // This shares the caller's buffer, so while both hold it the next message's widenInPlace
    // refuses and the text is assigned whole.
    at(place)->value = value;
}

double TAttrObject::getDoubleValue(int id) const {
    const QString v = getValue(id);
    if (v.isEmpty())
        return 0;
    return rt::StrToFloatDef(v, 0);
}

// Scans the list by number but skips odd texts: after a line carrying only "036", asking for 36
// gives false.
bool TAttrObject::getIsUpdateAttr(int id) const {
    for (const TUpdatedId& u : m_updated) {
        if (u.place >= 0 && u.id == id)
            return true;
    }
    return false;
}

QString TAttrObject::updatedIdText(int index) const {
    if (index < 0 || index >= updatedCount())
        return QString();
    const TUpdatedId& u = m_updated[size_t(index)];
    return u.place >= 0 ? QString::number(u.id) : m_oddIdTexts.at(-1 - u.place);
}

QStringList TAttrObject::updatedIdTexts() const {
    QStringList texts;
    texts.reserve(updatedCount());
    for (int i = 0; i < updatedCount(); ++i)
        texts << updatedIdText(i);
    return texts;
}

void TAttrObject::clear() {
    ++m_changes;
    noteStandingChange();
    // Every image clears and refills the table: the values and the tables' room are kept
    // for the refill instead of being freed and allocated again.
    m_count = 0;
    m_byText.clear();
    // Every slot is reset because a stale place could point at a different id's entry once the
    // table refills.
    std::fill(m_small.begin(), m_small.end(), -1);
    m_byNumber.removeIf([](const auto&) { return true; });
    m_updated.clear();
    m_oddIdTexts.clear();
}

QString TAttrObject::getAttrValueList() const {
    QString result = key + u'|';
    // Stops at m_count, not at the vector's size, since later slots hold leftovers of earlier
    // images. Key K with id 5 set to A gives "K|5|A|".
    for (int i = 0; i < m_count; ++i) {
        const attrValue* a = &m_values[size_t(i)];
        result += QString::number(a->id);
        result += u'|';
        result += a->value;
        result += u'|';
    }
    return result;
}
