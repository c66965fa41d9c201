#pragma once

// The field builder and small answers shared by the units of the order action service.

#include "Kx2Utils.h"
#include "OrderActionControl.h"
#include "RecordCodec.h"
#include "rtDialogs.h"
#include "zubOrder.h"

#include <QString>
#include <QStringList>

namespace orderaction {

// The extra attributes (487) of a command as the send step writes them again, with the
// origin's "opflag" set: worked out from the text of the line's attribute field.
struct AttrRewrite {
    bool valid = false;
    QString from;          // the field's text as the command carries it
    QString orderRef;      // its ORDERREF, which names the command in the log
    QString oldField, newField;  // "|487|...|" as joined from the items, and rewritten
};

}  // namespace orderaction

// The orders of one list action are acted on one after the other with nothing in between
// that could change what is kept here (the question was asked before the batch opens).
struct TOrderActionControl::Batch {
    QString login;
    bool juniorDealer = false;  // ORDJuniorDealer: only the user's own orders
    QString source, actOrg, shortSession;
    bool remapCNY = false;  // CNYAcctMapExchList is set
    // The order being acted on, known to the send step by its number without a lookup.
    TzubOrder* order = nullptr;
    orderaction::AttrRewrite attrs;
};

namespace orderaction {

// The one field builder of these lines: "tag|value|" pairs. Typed texts (remarks,
// references, attribute values) travel escaped once; anything else that would split a
// field or the line refuses the whole line (EUnsafeRecordValue).
struct Line {
    QString text;
    // A text moved in is written on where it stands (no copy when it already has room).
    explicit Line(QString head) : text(std::move(head)) {
        // A command line is a few hundred characters: grown once, not field by field.
        text.reserve(256);
    }
    Line& s(int tag, const QString& value) {
        DDSAddString(text, tag, value);
        return *this;
    }
    Line& typed(int tag, const QString& value) {
        DDSAddString(text, tag, ZUBHttpEncode(value));
        return *this;
    }
    Line& i(int tag, qint64 value) {
        DDSAddInteger(text, tag, value);
        return *this;
    }
    Line& word(int tag, quint32 value) {
        // Flag words travel as the signed 32-bit numbers they are.
        DDSAddInteger(text, tag, qint32(value));
        return *this;
    }
    Line& d(int tag, double value) {
        DDSAddDouble(text, tag, value);
        return *this;
    }
};

// A command line a view built: a verb, then tag and value fields, each followed by "|".
// It is taken apart and written again by the field builder, so a line whose tags are not
// numbers, or whose values would break a field or the line, never leaves.
inline bool rebuildViewLine(const QString& message, QString& rebuilt, QString& verb) {
    if (!message.endsWith(u'|'))
        return false;
    QStringList fields = message.split(u'|');
    fields.removeLast();
    if (fields.isEmpty() || (fields.size() - 1) % 2 != 0)
        return false;
    verb = fields.first().trimmed();
    if (verb.isEmpty() || !RecordTextError(verb).isEmpty())
        return false;
    Line l(verb + u'|');
    try {
        for (int i = 1; i + 1 < fields.size(); i += 2) {
            bool ok = false;
            const int tag = fields.at(i).toInt(&ok);
            if (!ok || tag < 0)
                return false;
            l.s(tag, fields.at(i + 1));
        }
    } catch (const EUnsafeRecordValue&) {
        return false;
    }
    rebuilt = l.text;
    return true;
}

inline bool answeredYes(int answer) {
    return answer == rt::mrOk || answer == rt::mrYes;
}

inline bool isAOOnSEHK(const TzubOrder& listed, double newPrice) {
    return (listed.instruction & 0x200) && listed.price == 0 && newPrice != listed.price &&
           listed.exchange.left(4).compare(QLatin1String("SEHK"), Qt::CaseInsensitive) == 0;
}

}  // namespace orderaction

using orderaction::Line;
using orderaction::answeredYes;
using orderaction::rebuildViewLine;
using orderaction::isAOOnSEHK;
