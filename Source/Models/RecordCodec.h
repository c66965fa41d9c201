#pragma once

#include "rtException.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cmath>
#include <functional>
#include <initializer_list>
#include <memory>
#include <type_traits>

// The record line shared by orders, exchange orders and trades: a first word that the
// reader skips, then tag|value pairs, each field closed by "|".

using TPrice = double;
using TQuantity = double;
using TBuySellSide = int;
using TSymbol = QString;

// Raised by the tag appenders for a text that would change the fields of the line.
class EUnsafeRecordValue : public rt::Exception {
public:
    using rt::Exception::Exception;
};

// Appenders shared with the order-command builders: "tag|value|".
void DDSAddInteger(QString& message, int tag, qint64 value);
// Pattern "0.#######", always with "." as the decimal point: the server reads a point
// whatever the workstation's locale, so a comma would corrupt the price.
void DDSAddDouble(QString& message, int tag, double value);
// The number's text as DDSAddDouble writes it.
QString DDSDoubleText(double value);
// The same text appended to `to` (a question lists hundreds of prices).
void DDSAppendDoubleText(QString& to, double value);
// The text as it stands. A "|", CR or LF would split the field or the line and let the
// value smuggle tags into an order command, and the servers read no other control character
// (NUL, ESC) as text either, so such a text raises EUnsafeRecordValue; the caller escapes "|"
// first (ZUBHttpEncode) where a value may hold one.
void DDSAddString(QString& message, int tag, const QString& text);
// The items' comma text (rt::joinCommaText) as DDSAddString adds it, written in place.
void DDSAddCommaText(QString& message, int tag, const QStringList& items);
// An item that comma text writes as it stands and a field may hold: not empty, no blank,
// control character, quote, comma or "|". A list of such items is written into the line
// without a join.
bool IsPlainCommaItem(QStringView item);

// A C0 control character, DEL or a C1 control character: none is ever a character of a
// field the servers read.
bool IsControlCharacter(QChar c);
bool HasControlCharacter(QStringView text);

// Why a text cannot go into a record field ("|", CR, LF or another control character), or
// empty when it can. Order entry checks typed text with it and shows the message rather than
// let the order fail later when its image is written.
QString RecordTextError(const QString& text);

// Runs an image writer; when a field cannot travel (a remark with a line break from the
// order database, say) the refusal is logged with the record's number and the result is
// false with `image` empty, so one bad field never ends the caller.
bool TryDDSImage(const std::function<QString()>& write, const QString& recordNo, QString& image);

// Splits a text into the list: each item without double quotes and trimmed. Nothing
// happens without a list; an empty separator means ",".
void SplitStrToStrList(const QString& text, QStringList* list, const QString& separator);

// The value of the first name=value item of that name; empty when absent.
QString ExtraAttrValue(const QStringList& items, const QString& name);

// One tag/value pair of a record, read in the form the record keeps: a text, a whole number
// or a number. A pair of a line holds views of the line's bytes (valid while the line is),
// so a value the record converts to a number is never made into a text; a pair given as
// texts (from the database, say) converts those.
class RecordField {
public:
    class TextBlock;  // the texts a record keeps of one line, in one heap block

    RecordField(int tag, const QString& tagText, const QString& value)
        : m_tag(tag), m_tagText(&tagText), m_text(&value) {}
    RecordField(int tag, QByteArrayView tagBytes, QByteArrayView value, TextBlock* block)
        : m_tag(tag), m_tagBytes(tagBytes), m_bytes(value), m_block(block) {}

    int tag() const { return m_tag; }
    // The tag as it stood, for the log.
    QString tagText() const;
    QString text() const;
    // Appends the items of the text as SplitStrToStrList does.
    void splitInto(QStringList* list, const QString& separator) const;
    // The conversions of RecordInt and RecordNumber, with the same results.
    int integer(bool& ok) const;
    double number(bool& ok) const;

private:
    int m_tag;
    const QString* m_tagText = nullptr;
    const QString* m_text = nullptr;
    QByteArrayView m_tagBytes;
    QByteArrayView m_bytes;
    TextBlock* m_block = nullptr;
};

// The texts a record keeps only now and then (the fees of an order calculation, approval
// and request details, the names its symbol's static data gives...), by tag in one small
// array beside the record, sorted by tag. A record that sets none of them pays one pointer
// for all: kept as a text member each they made an order 2 KB, most of it empty texts
// zeroed, copied and destroyed with every record. A text reads back exactly as stored (an
// empty value stays empty but not null); a tag never stored reads as a null text.
class TRecordTexts {
public:
    TRecordTexts() = default;
    TRecordTexts(const TRecordTexts&) = delete;
    TRecordTexts& operator=(const TRecordTexts&) = delete;
    ~TRecordTexts() { release(); }

    // Most records keep none of these texts: such a record answers without a call (an
    // order's line asks for about twenty).
    const QString& get(int tag) const { return m_block ? getKept(tag) : s_none; }
    // A null text takes the tag out, which reads back the same. Taken by value: the text
    // may be one of this table's own.
    void set(int tag, QString text);
    // The text of each tag as the source holds it.
    void copyTags(const TRecordTexts& source, std::initializer_list<int> tags);
    void clearTags(std::initializer_list<int> tags);
    // Each listed tag's text made `text` (a null text takes them out).
    void setTags(std::initializer_list<int> tags, const QString& text);
    // Tags stored, in tag order.
    int count() const { return m_block ? m_block->count : 0; }
    int tagAt(int i) const { return m_block->entries()[i].tag; }

private:
    struct Entry {
        int tag = 0;
        QString text;
    };
    // One heap block: the count and room, then the entries.
    struct Block {
        int count = 0;
        int capacity = 0;
        Entry* entries() { return reinterpret_cast<Entry*>(this + 1); }
        const Entry* entries() const { return reinterpret_cast<const Entry*>(this + 1); }
    };
    static_assert(sizeof(Block) % alignof(Entry) == 0);
    const Entry* find(int tag) const;
    const QString& getKept(int tag) const;
    void release();
    static const QString s_none;

    Block* m_block = nullptr;
};

// The figures a record keeps only now and then, in one block beside it made at the first
// value other than zero; until then each reads as 0, as the member it was.
template <class Figures>
class TRecordFigures {
public:
    const Figures& get() const {
        static const Figures zero{};
        return m_block ? *m_block : zero;
    }
    // Stores the figure; a zero (a plain one, not -0) into a record without the block stores
    // nothing, which reads back the same.
    template <class T>
    void set(T Figures::*figure, T value) {
        if (m_block || value != T{} || std::signbit(double(value)))
            edit().*figure = value;
    }
    bool has() const { return m_block != nullptr; }
    Figures& edit() {
        if (!m_block)
            m_block = std::make_unique<Figures>();
        return *m_block;
    }

private:
    std::unique_ptr<Figures> m_block;
};

using RecordFieldSink = void (*)(void* reader, const RecordField& field);

// Walks the tag/value pairs of a record line given in the ANSI code page. The texts the
// record keeps of the line share one heap block, which lives while any of them does (a text
// edited later detaches from it as any shared text does). The first field is skipped; a
// "|" that is the second byte of a double-byte character is no separator. A last tag
// without value is handed on with an empty value only when the line ends with "|". A tag that is not a whole number is logged (in the trade reader's wording when
// asked) and skipped.
void ForEachRecordField(const QByteArray& ansiLine, bool tradeWording, void* reader,
                        RecordFieldSink sink);

template <class F>
void ForEachRecordField(const QByteArray& ansiLine, bool tradeWording, F&& f) {
    ForEachRecordField(ansiLine, tradeWording, &f, [](void* reader, const RecordField& field) {
        (*static_cast<std::remove_reference_t<F>*>(reader))(field);
    });
}

// The tag as an integer by the standard conversion; false when it is not a whole number.
bool RecordTagToInt(const QString& tag, int& out);

// Logs the invalid-value line of a record reader at level Info.
void LogInvalidRecordValue(const QString& value, const QString& tag, bool tradeWording);

// Integer and number fields: the conversion's result, 0 when the text does not convert;
// `ok` is cleared on a fault and left alone otherwise.
int RecordInt(const QString& value, bool& ok);
double RecordNumber(const QString& value, bool& ok);

// Status code tables.
QString StatusRawText(int code);
// Code of the first four characters, compared case-sensitively; 0 for anything unknown.
int StatusFromRawText(const QString& text);
// Display text before localisation and the key under which the messages localise it.
QString StatusDisplayText(int code, QString* key);
// Whether the desk has a text of its own for the status (0 is the record without one); any
// other code is a server's own state, which the desk shows as its number.
bool IsNamedStatus(int code);

// Code tables of exchange orders and trades.
QString SideText(int side);
QString PrincipalText(int principal);
QString TradeTypeText(int tradeType);
QString HedgeText(int hedge);
QString ShortSellText(int shortSell);
