/*
 * Keeps a list of strings that can hold itself in order, look up "name=value" lines, and turn
 * itself into delimited or line-broken text and back. While the list is sorted, Add finds each
 * string's place by binary search, and calls that would put a string at a chosen index throw,
 * since they could break the order the search relies on. One writer and one reader of delimited
 * text serve both the list's members and the free functions at the end. The text setters empty the
 * list and then pass each item through Add, so loaded items obey the same sorting and duplicate
 * rules as single ones.
 */
#include "rtStringList.h"
#include "rtCommaText.h"

#include <algorithm>

namespace rt {

namespace {

// U+0000 counts as a blank: it reaches us from INI values and server text, and an item
// scan that stops at it while the blank skip does not pass it would never move on.
bool isBlank(QChar c) {
    return c.unicode() <= ' ';
}

// Doubling the inner quotes lets extractQuoted tell them from the closing one: a"b is written as
// "a""b".
QString quoted(const QString& s, QChar quote) {
    QString doubled = s;
    doubled.replace(quote, QString(2, quote));
    return quote + doubled + quote;
}

// Reads a quoted item starting at text[pos] == quote; a doubled quote is one quote. An
// unclosed quote runs to the end of the text.
QString extractQuoted(const QString& text, int& pos, QChar quote) {
    // On return pos stands just past the closing quote, or at the end of the text when there is
    // none. For "a""b",c read from 0 the item is a"b and pos is 6, the comma.
    QString out;
    ++pos;
    while (pos < text.size()) {
        if (text[pos] == quote) {
            if (pos + 1 < text.size() && text[pos + 1] == quote) {
                out += quote;
                pos += 2;
                continue;
            }
            ++pos;
            return out;
        }
        out += text[pos++];
    }
    return out;
}

QString writeDelimited(const QStringList& items, QChar delimiter, QChar quote, bool strict) {
    // A lone empty item is written as two quotes, because an empty text reads back as no items at
    // all. With more items the delimiters already show the empty ones: "a" and "" give a, and read
    // back as two.
    if (items.size() == 1 && items[0].isEmpty())
        return QString(2, quote);
    // Grown once: an order's attributes are joined into every line it sends.
    qsizetype size = items.size();
    for (const QString& s : items)
        size += s.size();
    QString out;
    out.reserve(size + 2);
    for (int i = 0; i < items.size(); ++i) {
        const QString& s = items[i];
        // Whatever would end an unquoted item in readDelimited has to force quotes here. Outside
        // strict mode that includes blanks, so "a b" is quoted; in strict mode blanks are plain
        // text and it is written bare.
        const bool needsQuotes = std::any_of(s.begin(), s.end(), [&](QChar c) {
            const char16_t u = c.unicode();
            return u == quote.unicode() || u == delimiter.unicode() || (strict ? u == 0 : u <= u' ');
        });
        if (i > 0)
            out += delimiter;
        out += needsQuotes ? quoted(s, quote) : s;
    }
    return out;
}

template <class AddFn>
void readDelimited(const QString& text, QChar delimiter, QChar quote, bool strict, AddFn add) {
    // Outside strict mode blanks separate items just as the delimiter does: a b,c gives three
    // items, while strict mode gives "a b" and "c". A quote opens a quoted item only as the item's
    // first character; further in, it is ordinary text.
    const int n = text.size();
    int pos = 0;
    auto skipBlanks = [&] {
        if (!strict) {
            while (pos < n && isBlank(text[pos]))
                ++pos;
        }
    };
    skipBlanks();
    while (pos < n) {
        const int before = pos;
        if (text[pos] == quote) {
            add(extractQuoted(text, pos, quote));
        } else {
            const int start = pos;
            while (pos < n && text[pos] != delimiter && (strict || text[pos].unicode() > ' '))
                ++pos;
            add(text.mid(start, pos - start));
        }
        skipBlanks();
        if (pos < n && text[pos] == delimiter) {
            if (pos + 1 == n)
                add(QString());  // a closing delimiter ends with an empty item
            ++pos;
            skipBlanks();
        }
        if (pos == before)
            ++pos;  // nothing taken: never loop on the same character
    }
}

}  // namespace

TStringList::TStringList(const QStringList& strings) : m_list(strings) {}

// Sorting, searching and duplicate checks all compare through here, so they agree on which strings
// are equal and on their order.
int TStringList::compareStrings(const QString& a, const QString& b) const {
    return a.compare(b, m_caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
}

void TStringList::checkIndex(int index) const {
    if (index < 0 || index >= Count())
        throw EStringListError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

// Needs a list sorted by compareStrings. The index is set even when nothing matches: it is the
// first position whose string is not less than s, so it is either the first match or the place to
// insert. In "a", "c" a search for "b" answers false with index 1.
bool TStringList::Find(const QString& s, int& index) const {
    int lo = 0, hi = Count();
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (compareStrings(m_list[mid], s) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    index = lo;
    return lo < Count() && compareStrings(m_list[lo], s) == 0;
}

int TStringList::Add(const QString& s) {
    if (!m_sorted) {
        m_list.append(s);
        return Count() - 1;
    }
    int index = 0;
    if (Find(s, index)) {
        if (m_duplicates == dupIgnore)
            return index;
        if (m_duplicates == dupError)
            throw EStringListError(QStringLiteral("String list does not allow duplicates"));
    }
    // When duplicates are accepted, the new string lands before those equal to it, as Find answers
    // the first of them.
    m_list.insert(index, s);
    return index;
}

void TStringList::Insert(int index, const QString& s) {
    if (m_sorted)
        throw EStringListError(QStringLiteral("Operation not allowed on sorted list"));
    // An index equal to Count() is allowed and appends.
    if (index < 0 || index > Count())
        throw EStringListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    m_list.insert(index, s);
}

void TStringList::Delete(int index) {
    checkIndex(index);
    m_list.removeAt(index);
}

void TStringList::Clear() {
    m_list.clear();
}

const QString& TStringList::Strings(int index) const {
    checkIndex(index);
    return m_list[index];
}

void TStringList::SetStrings(int index, const QString& s) {
    if (m_sorted)
        throw EStringListError(QStringLiteral("Operation not allowed on sorted list"));
    checkIndex(index);
    m_list[index] = s;
}

// Both branches answer the first equal string; the sorted one finds it without reading the whole
// list.
int TStringList::IndexOf(const QString& s) const {
    if (m_sorted) {
        int index = 0;
        return Find(s, index) ? index : -1;
    }
    for (int i = 0; i < Count(); ++i) {
        if (compareStrings(m_list[i], s) == 0)
            return i;
    }
    return -1;
}

// Strings that compare equal, such as "A" and "a" when case is ignored, keep their relative order.
// Sorting does not turn sorted mode on, so a later Add to an unsorted list still appends.
void TStringList::Sort() {
    std::stable_sort(m_list.begin(), m_list.end(), [this](const QString& a, const QString& b) {
        return compareStrings(a, b) < 0;
    });
}

void TStringList::SetSorted(bool sorted) {
    // Only the change from unsorted to sorted needs a sort, since Add keeps the order from then
    // on. Duplicates already in the list stay, and switching sorted mode off leaves the order as
    // it is.
    if (sorted && !m_sorted)
        Sort();
    m_sorted = sorted;
}

void TStringList::SetCaseSensitive(bool caseSensitive) {
    if (caseSensitive == m_caseSensitive)
        return;
    m_caseSensitive = caseSensitive;
    // The binary search in Find would miss strings if the list stayed in the order of the former
    // comparison.
    if (m_sorted)
        Sort();
}

QString TStringList::CommaText() const {
    return writeDelimited(m_list, QLatin1Char(','), QLatin1Char('"'), false);
}

void TStringList::SetCommaText(const QString& text) {
    Clear();
    readDelimited(text, QLatin1Char(','), QLatin1Char('"'), false,
                  [this](const QString& s) { Add(s); });
}

QString TStringList::DelimitedText() const {
    return writeDelimited(m_list, Delimiter, QuoteChar, StrictDelimiter);
}

void TStringList::SetDelimitedText(const QString& text) {
    Clear();
    readDelimited(text, Delimiter, QuoteChar, StrictDelimiter,
                  [this](const QString& s) { Add(s); });
}

int TStringList::IndexOfName(const QString& name) const {
    // Read on every preference lookup: the names are compared where they stand, and only a
    // line whose name is as long as the one asked for is compared at all.
    const Qt::CaseSensitivity cs = m_caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (int i = 0; i < Count(); ++i) {
        const QString& line = m_list[i];
        // The size test comes first so that at() is in range. For the name "ab", only a line with
        // "=" at position 2 gets past this point.
        if (line.size() <= name.size() || line.at(name.size()) != QLatin1Char('='))
            continue;
        const QStringView key = QStringView(line).left(name.size());
        // The first "=" ends the name: a name holding one is not this line's.
        if (key.contains(QLatin1Char('=')))
            continue;
        if (key.compare(name, cs) == 0)
            return i;
    }
    return -1;
}

QString TStringList::Values(const QString& name) const {
    const int i = IndexOfName(name);
    // A missing name and a line with nothing after its "=" both give an empty string; IndexOfName
    // tells them apart.
    return i < 0 ? QString() : ValueFromIndex(i);
}

void TStringList::SetValue(const QString& name, const QString& value) {
    const int i = IndexOfName(name);
    // An empty value removes the name's line instead of storing "name=", and does nothing when
    // there is no such line.
    if (value.isEmpty()) {
        if (i >= 0)
            Delete(i);
        return;
    }
    const QString line = name + QLatin1Char('=') + value;
    if (m_sorted) {
        // A sorted list cannot take the line in place; it goes where it sorts.
        if (i >= 0)
            Delete(i);
        // The old line has to be gone by now: writing an unchanged value would otherwise meet its
        // own line as a duplicate and throw under dupError.
        Add(line);
    } else if (i < 0) {
        Add(line);
    } else {
        m_list[i] = line;
    }
}

QString TStringList::Names(int index) const {
    const QString& s = Strings(index);
    const int eq = s.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : s.left(eq);
}

QString TStringList::ValueFromIndex(int index) const {
    const QString& s = Strings(index);
    // The first "=" splits the line, so "a=b=c" has the name "a" and the value "b=c".
    const int eq = s.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : s.mid(eq + 1);
}

// Each string, the last one included, ends with a line feed. SetText takes that as the end of a
// line and not the start of another, so no empty string is gained on the way back.
QString TStringList::Text() const {
    QString out;
    for (const QString& s : m_list) {
        out += s;
        out += QLatin1Char('\n');
    }
    return out;
}

void TStringList::SetText(const QString& text) {
    Clear();
    const int n = text.size();
    int pos = 0;
    while (pos < n) {
        const int start = pos;
        while (pos < n && text[pos] != QLatin1Char('\r') && text[pos] != QLatin1Char('\n'))
            ++pos;
        Add(text.mid(start, pos - start));
        // A carriage return followed by a line feed is passed as one break, and either one alone
        // also counts as a break. Empty lines are kept: "a", two line feeds and "b" give "a", ""
        // and "b".
        if (pos < n && text[pos] == QLatin1Char('\r'))
            ++pos;
        if (pos < n && text[pos] == QLatin1Char('\n'))
            ++pos;
    }
}

QStringList splitCommaText(const QString& text) {
    QStringList out;
    readDelimited(text, QLatin1Char(','), QLatin1Char('"'), false,
                  [&out](const QString& s) { out.append(s); });
    return out;
}

QString joinCommaText(const QStringList& items) {
    return writeDelimited(items, QLatin1Char(','), QLatin1Char('"'), false);
}

QStringList copyThroughCommaText(const QStringList& items) {
    // Items that are not empty and hold no blank, quote or comma would be written bare and read
    // back unchanged, so the round trip is skipped for them. This test has to stay in step with
    // the quoting rule in writeDelimited.
    const bool plain = std::all_of(items.begin(), items.end(), [](const QString& s) {
        return !s.isEmpty() && std::none_of(s.begin(), s.end(), [](QChar c) {
            return c.unicode() <= u' ' || c == u'"' || c == u',';
        });
    });
    return plain ? items : splitCommaText(joinCommaText(items));
}

// Reads in strict mode, so blanks stay in the items, but double quotes still group: "a;b";c split
// at ";" gives a;b and c. An empty text gives an empty list.
QStringList splitDelimited(const QString& text, QChar delimiter) {
    QStringList out;
    readDelimited(text, delimiter, QLatin1Char('"'), true,
                  [&out](const QString& s) { out.append(s); });
    return out;
}

}  // namespace rt
