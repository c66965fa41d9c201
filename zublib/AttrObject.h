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
    // message's in updateIds rather than replacing them, so a reader still sees the image.
    void processJoiningCommand(const QByteArray& line);

    QString getValue(int id) const;
    // Replaces or appends; touches neither updateIds nor the raw names.
    void setValue(int id, const QString& value);
    // 0 for an empty or unreadable value; "." is always the decimal point.
    double getDoubleValue(int id) const;
    // Whether the last processed message carried the id.
    bool getIsUpdateAttr(int id) const;
    // Drops every attribute and updateIds; key and the raw names stay.
    void clear();
    // key|id|value|id|value|... in table order; the caller puts the command in front.
    QString getAttrValueList() const;

    // The attributes in table order (first arrival).
    int attrCount() const { return attributes.Count(); }
    const attrValue* attrAt(int index) const {
        return static_cast<const attrValue*>(attributes.GetByIndex(index));
    }
    // Moves on every write to the table (a processed message, setValue, clear), so figures
    // worked out from the values can be kept until it moves. The table is private for this:
    // no write can go around it.
    quint64 changeCount() const { return m_changes; }

    // The id texts of the pairs of the last processed message, in arrival order.
    QStringList updateIds;
    // The attribute the id text at the same place of updateIds names, when that text is the
    // plain number; otherwise nullptr and the text decides. Spares a reader of a feed line
    // reading every id again and finding it by number.
    const attrValue* updatedAttr(int index) const {
        return index >= 0 && size_t(index) < m_updated.size() ? m_updated[size_t(index)] : nullptr;
    }
    // The message key; set by the owner, never by processCommand.
    QString key;
    // Undecoded bytes of the Traditional (36, code page 950) and Simplified (505, code
    // page 936) Chinese names as last stored.
    QByteArray raw36;
    QByteArray raw505;

private:
    // Id text exactly as it stood in the line -> attrValue (owned).
    TElHashList attributes;
    quint64 m_changes = 1;
    // Table entries whose id text is not the plain "%d" form.
    int m_nonCanonical = 0;
    // Set while processJoiningCommand runs.
    bool m_joining = false;

    attrValue* findText(const QString& idText) const;
    // An image naming the ids the table holds, in its order, with their plain texts: the
    // values are written over the present ones, which leaves the object as emptying and
    // reloading it would. False as soon as the line departs from that; the caller then
    // reloads from the line's start, which writes everything this may have written again.
    bool refillInPlace(LineParser& parser);
    // Puts the id text at that place of updateIds, the places before it being set.
    void listUpdateId(qsizetype at, const QString& text);
    attrValue* append(const QString& idText, int id, bool canonical);

    // Ids whose text is the plain "%d" form, by number: the path every feed line takes. A
    // quote's ids are small numbers, found by position; the table grows to the largest small
    // id the object holds. Larger and negative ids are hashed.
    static constexpr int kSmallIds = 256;
    attrValue* byNumber(int id) const {
        if (id >= 0 && id < kSmallIds)
            return size_t(id) < m_small.size() ? m_small[size_t(id)] : nullptr;
        return m_byNumber.value(id, nullptr);
    }
    void setByNumber(int id, attrValue* a);
    std::vector<attrValue*> m_small;
    QHash<int, attrValue*> m_byNumber;
    // Beside updateIds, see updatedAttr.
    std::vector<const attrValue*> m_updated;
    // attrValue objects of cleared attributes, ready for the next image.
    std::vector<attrValue*> m_spare;
};
