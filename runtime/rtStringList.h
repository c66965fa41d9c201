#pragma once

#include "rtException.h"

#include <QChar>
#include <QString>
#include <QStringList>

namespace rt {

// Raised for an index outside the list, a duplicate refused by dupError, or a positional
// change to a sorted list.
class EStringListError : public Exception {
public:
    using Exception::Exception;
};

enum TDuplicates { dupIgnore, dupAccept, dupError };

// A list of strings with the original's comma-text, delimited-text and name=value rules.
// Names and sorting compare without regard to case unless CaseSensitive is set.
class TStringList {
public:
    TStringList() = default;
    explicit TStringList(const QStringList& strings);

    // Returns the index of the new string; on a sorted list that refuses the duplicate
    // under dupIgnore, the index of the string already there.
    int Add(const QString& s);
    void Insert(int index, const QString& s);
    void Delete(int index);
    void Clear();
    int Count() const { return int(m_list.size()); }
    const QString& Strings(int index) const;
    void SetStrings(int index, const QString& s);
    int IndexOf(const QString& s) const;
    // On a sorted list: whether `s` is there, and where it is or would go.
    bool Find(const QString& s, int& index) const;
    void Sort();

    void SetSorted(bool sorted);
    void SetDuplicates(TDuplicates d) { m_duplicates = d; }
    bool CaseSensitive() const { return m_caseSensitive; }
    void SetCaseSensitive(bool caseSensitive);

    // Items split by commas and unquoted blanks, double quotes grouping, "" inside quotes
    // standing for one quote. Written back quoting every item that holds a blank, a
    // control character, a comma or a quote; a list of one empty item is written "".
    QString CommaText() const;
    void SetCommaText(const QString& text);

    // As CommaText with Delimiter and QuoteChar; with StrictDelimiter only the delimiter
    // splits and blanks are kept.
    QString DelimitedText() const;
    void SetDelimitedText(const QString& text);
    QChar Delimiter = QLatin1Char(',');
    QChar QuoteChar = QLatin1Char('"');
    bool StrictDelimiter = false;

    // name=value lines: the name is the text before the first '='. Values() is "" for a
    // missing name; SetValue() with an empty value deletes the line.
    QString Values(const QString& name) const;
    void SetValue(const QString& name, const QString& value);
    QString Names(int index) const;
    QString ValueFromIndex(int index) const;
    int IndexOfName(const QString& name) const;

    // Every line followed by LF; SetText splits on CR LF, LF or CR.
    QString Text() const;
    void SetText(const QString& text);

    const QStringList& toStringList() const { return m_list; }

private:
    int compareStrings(const QString& a, const QString& b) const;
    void checkIndex(int index) const;

    QStringList m_list;
    bool m_sorted = false;
    TDuplicates m_duplicates = dupIgnore;
    bool m_caseSensitive = false;
};

// The items of a comma text, and a comma text of items, as TStringList reads and writes it.
QStringList splitCommaText(const QString& text);
QString joinCommaText(const QStringList& items);
// Split on `delimiter` only (blanks kept, empty fields kept), double quotes still grouping,
// as a TStringList with StrictDelimiter reads DelimitedText.
QStringList splitDelimited(const QString& text, QChar delimiter);

}  // namespace rt
