#pragma once

#include "zubContainers.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

class LineParser;

// Sets the text to the bytes read in the ANSI code page, in place: an unshared text with
// room keeps its buffer, so a field read line after line allocates nothing.
void assignAnsiText(QString& target, QByteArrayView bytes);

// One attribute of a message.
struct attrValue {
    int id = 0;
    QString value;
};

// One attribute message of the "|" protocol: a table from attribute id to text, filled by
// the commands image (reset and load), update (merge), default (fill empty only) and close
// (clear), read by id and written back as a line.
class TAttrObject {
public:
    TAttrObject() = default;
    virtual ~TAttrObject();
    TAttrObject(const TAttrObject&) = delete;
    TAttrObject& operator=(const TAttrObject&) = delete;

    // Applies one message line (without its line end): "command|key|id|value|...|".
    virtual void processCommand(const QByteArray& line);
    // Applies an update or default line that completes the message processed last (the
    // static defaults merged into an image before anyone reads it): its ids join that
    // message's rather than replacing them, so a reader still sees the image.
    void processJoiningCommand(const QByteArray& line);

    QString getValue(int id) const;
    // The Traditional (36) or Simplified (505) Chinese name as its own code page reads it
    // (950 and 936), whatever code page the process reads other texts in; any other id as
    // getValue gives it.
    QString chineseName(int id) const;
    // Replaces or appends; touches neither the updated ids nor the raw names.
    void setValue(int id, const QString& value);
    // 0 for an empty or unreadable value; "." is always the decimal point.
    double getDoubleValue(int id) const;
    // Whether the last processed message carried the id.
    bool getIsUpdateAttr(int id) const;
    // Drops every attribute and the updated ids; key and the raw names stay.
    void clear();
    // key|id|value|id|value|... in table order; the caller puts the command in front.
    QString getAttrValueList() const;

    // The attributes in table order (first arrival). A pointer stays valid until the next
    // write to the table.
    int attrCount() const { return m_count; }
    const attrValue* attrAt(int index) const {
        return index >= 0 && index < m_count ? &m_values[size_t(index)] : nullptr;
    }
    // Moves on every write to the table (a processed message, setValue, clear), so figures
    // worked out from the values can be kept until it moves. The table is private for this:
    // no write can go around it.
    quint64 changeCount() const { return m_changes; }
    // Moves on every write that may change one of an item's standing figures (its trading
    // status, product type, currency or contract size: an image, a close, a clearing, any
    // write of those ids), not on the prices and quantities that move with the market, so a
    // reader of those figures can keep what it read while the market moves. Each write takes
    // a number no other object has had, so an object made where a freed one lay never shows
    // the number its reader kept.
    quint64 standingChangeCount() const { return m_standingChanges; }
    static constexpr bool IsStandingId(int id) {
        return id == 5 || id == 22 || id == 23 || id == 504;
    }

    // The ids of the pairs of the last processed message, in arrival order; a joining
    // line's ids follow those of the message it completes, each id once. Kept as numbers
    // beside the places of their values, so a listener reads what changed without finding
    // any id again.
    int updatedCount() const { return int(m_updated.size()); }
    // The number the id at that place names, whatever its text ("036" names 36); 0 outside.
    int updatedId(int index) const {
        return index < 0 || index >= updatedCount() ? 0 : m_updated[size_t(index)].id;
    }
    // The attribute the id at that place names when its text is the plain number; otherwise
    // nullptr and the text decides (a value sent under "036" is not the value of 36).
    const attrValue* updatedAttr(int index) const {
        if (index < 0 || index >= updatedCount() || m_updated[size_t(index)].place < 0)
            return nullptr;
        return &m_values[size_t(m_updated[size_t(index)].place)];
    }
    // The id text at that place as it came; the texts of the whole message.
    QString updatedIdText(int index) const;
    QStringList updatedIdTexts() const;
    // Asks the processor for the table's memory ahead of a message, so an owner that finds
    // the object by a lookup of its own has the table coming in while it does other work.
    // The first byte of what every message reads of the object.
    const void* hotFields() const { return &m_values; }
    // Inlined where it is called, as a call of prefetches alone would be dropped.
    [[gnu::always_inline]] void prefetchTable() const {
        __builtin_prefetch(m_small.data());
        __builtin_prefetch(m_values.data());
        __builtin_prefetch(m_updated.data(), 1);
    }
    // The message key; set by the owner, never by processCommand.
    QString key;
    // Undecoded bytes of the Traditional (36, code page 950) and Simplified (505, code
    // page 936) Chinese names as last stored.
    QByteArray raw36;
    QByteArray raw505;

private:
    // Places of the entries whose id text is not the plain "%d" form ("036"), by that text.
    QHash<QString, int> m_byText;
    // Places of the plain ids too large or negative for m_small.
    QHash<int, int> m_byNumber;

    // What every message reads or writes comes last, from m_values to the end, so that an
    // owner's own fields of each message continue it in the same few cache lines.
    // The table: the values in arrival order, one flat array. The places from m_count on
    // hold the values of an earlier image, whose text buffers the next image's values reuse.
    std::vector<attrValue> m_values;
    int m_count = 0;
    // Set while processJoiningCommand runs.
    bool m_joining = false;
    quint64 m_changes = 1;
    quint64 m_standingChanges = nextStandingNumber();
    static quint64 nextStandingNumber();
    void noteStandingChange() { m_standingChanges = nextStandingNumber(); }

    attrValue* at(int place) { return &m_values[size_t(place)]; }
    // An image naming the ids the table holds, in its order, with their plain texts: the
    // values are written over the present ones, which leaves the object as emptying and
    // reloading it would. False as soon as the line departs from that; the caller then
    // reloads from the line's start, which writes everything this may have written again.
    bool refillInPlace(LineParser& parser);
    // The place of a new entry, its value's text left to the caller to write.
    int append(const QString& idText, int id, bool canonical);
    // Whether one of the first `kept` updated ids is this one (by number for a plain id, by
    // text for any other).
    bool listedBefore(size_t kept, int id, bool canonical, const QString& idText) const;

    // Places of the ids whose text is the plain "%d" form, by number: the path every feed
    // line takes. A quote's ids are small numbers, found by position; the index grows to the
    // largest small id the object holds. Larger and negative ids are hashed. -1: none.
    static constexpr int kSmallIds = 256;
    int placeOf(int id) const {
        if (id >= 0 && id < kSmallIds)
            return size_t(id) < m_small.size() ? m_small[size_t(id)] : -1;
        return m_byNumber.value(id, -1);
    }
    const attrValue* byNumber(int id) const {
        const int place = placeOf(id);
        return place < 0 ? nullptr : &m_values[size_t(place)];
    }
    void setByNumber(int id, int place);
    std::vector<int> m_small;
    // The updated ids: the number and the value's place, or for an id text that is not the
    // plain number -1 - its index in m_oddIdTexts.
    struct TUpdatedId {
        int id;
        int place;
    };
    std::vector<TUpdatedId> m_updated;
    QStringList m_oddIdTexts;
    // The end of what every message reads: an owner's own fields of each message follow.
};
