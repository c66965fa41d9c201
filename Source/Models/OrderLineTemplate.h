#pragma once

#include "RecordCodec.h"

#include <QString>
#include <QStringList>

#include <bit>
#include <vector>

class TzubOrder;

// The image of one order kept to write the images of the orders that follow it: the orders
// of a list mostly repeat each other's fields (a batch's differ in account, quantity and
// reference alone), so each order's fields are compared with the kept image's in the order
// they are written, the fields that differ are written, and the rest is copied from the kept
// image. The order's fields are walked by the very code that writes its image (the sinks
// below), so the bytes are those the order's own image has. An order whose fields are not
// the kept ones' (one more or one fewer) has its image written whole, and kept in turn.
class TOrderLineTemplate {
public:
    // The order's image at the end of `line`.
    void Append(const TzubOrder& order, QString& line);

    // The sinks a walk of an order's fields hands each field to.
    // Writes each field at the end of the line.
    struct Writer {
        QString& line;
        void text(int tag, const QString& value) { DDSAddString(line, tag, value); }
        void integer(int tag, qint64 value) { DDSAddInteger(line, tag, value); }
        void number(int tag, double value) { DDSAddDouble(line, tag, value); }
        void commaText(int tag, const QStringList& items) { DDSAddCommaText(line, tag, items); }
    };
    // Writes each field and keeps it, with where it lies, as the template's.
    struct Recorder;
    // Writes the fields that differ from the template's and copies the rest from its image.
    struct Matcher;

private:
    struct Field {
        int tag = 0;
        qsizetype start = 0, end = 0;  // the pair "tag|value|" in the image
        quint64 bits = 0;              // an integer, or a number's bits
        QString text;
        QStringList items;
    };
    QString m_image;
    std::vector<Field> m_fields;
};

struct TOrderLineTemplate::Recorder {
    TOrderLineTemplate& kept;
    QString& line;
    qsizetype origin;  // where the image begins in the line

    Field& add(int tag) {
        Field& field = kept.m_fields.emplace_back();
        field.tag = tag;
        field.start = line.size() - origin;
        return field;
    }
    void close(Field& field) { field.end = line.size() - origin; }
    void text(int tag, const QString& value) {
        Field& field = add(tag);
        field.text = value;
        DDSAddString(line, tag, value);
        close(field);
    }
    void integer(int tag, qint64 value) {
        Field& field = add(tag);
        field.bits = quint64(value);
        DDSAddInteger(line, tag, value);
        close(field);
    }
    void number(int tag, double value) {
        Field& field = add(tag);
        field.bits = std::bit_cast<quint64>(value);
        DDSAddDouble(line, tag, value);
        close(field);
    }
    void commaText(int tag, const QStringList& items) {
        Field& field = add(tag);
        field.items = items;
        DDSAddCommaText(line, tag, items);
        close(field);
    }
};

struct TOrderLineTemplate::Matcher {
    const TOrderLineTemplate& kept;
    QString& line;
    qsizetype copied = 0;  // the image's characters copied or replaced so far
    size_t at = 0;         // the next field of the template
    bool failed = false;

    // The template's field in this place, when it has the tag; otherwise the walk has failed.
    const Field* next(int tag) {
        if (failed || at == kept.m_fields.size() || kept.m_fields[at].tag != tag) {
            failed = true;
            return nullptr;
        }
        return &kept.m_fields[at++];
    }
    // The image up to the field, which the caller then writes with its own value.
    void replace(const Field& field) {
        line.append(kept.m_image.constData() + copied, field.start - copied);
        copied = field.end;
    }
    static bool same(const QString& a, const QString& b) {
        return a.size() == b.size() &&
               (a.constData() == b.constData() || QStringView(a) == QStringView(b));
    }
    void text(int tag, const QString& value) {
        if (const Field* field = next(tag); field && !same(field->text, value)) {
            replace(*field);
            DDSAddString(line, tag, value);
        }
    }
    void integer(int tag, qint64 value) {
        if (const Field* field = next(tag); field && field->bits != quint64(value)) {
            replace(*field);
            DDSAddInteger(line, tag, value);
        }
    }
    void number(int tag, double value) {
        if (const Field* field = next(tag); field && field->bits != std::bit_cast<quint64>(value)) {
            replace(*field);
            DDSAddDouble(line, tag, value);
        }
    }
    void commaText(int tag, const QStringList& items) {
        if (const Field* field = next(tag); field && field->items != items) {
            replace(*field);
            DDSAddCommaText(line, tag, items);
        }
    }
    // Whether every field was the template's; the rest of the image is then copied.
    bool finish() {
        if (failed || at != kept.m_fields.size())
            return false;
        line.append(kept.m_image.constData() + copied, kept.m_image.size() - copied);
        return true;
    }
};
