#pragma once

#include "rtException.h"
#include "rtStringGrid.h"

#include <QDataStream>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// How a grid draws the cells of a column.
enum TColStyle { csNormal = 0, csCheckBox = 1, csButton = 2 };

using rt::TMyAlign;

// Program-wide row-height ratio of price grids: rows are ceil(font size x ratio) high. The
// host may change it before frames are built.
extern double PriceFrame_Default_Font_Ratio;

// One column of a grid: which attribute it shows and how.
class Tcolinfo {
public:
    Tcolinfo() = default;
    // Copies everything but ColStyle, which stays the target's own.
    void Assign(const Tcolinfo& source);

    int attr = 0;
    QString showLabel;
    int alignment = rt::alRight;
    int width = 0;
    int precision = -1;
    TColStyle ColStyle = csNormal;
    bool CustomColumn = false;
    bool IsVisible = true;
};

// Definitions are shared between lists: Assign makes two lists hold the very same columns,
// and a column lives as long as any list or caller still holds it.
using PColinfo = std::shared_ptr<Tcolinfo>;

// Raised for a position outside the list.
class EColListError : public rt::Exception {
public:
    using rt::Exception::Exception;
};

// An ordered column set: key text ("%d" of attr, duplicates allowed) with its definition.
class TcolList {
public:
    TcolList() = default;

    // Clears this list and takes every (key, definition) of the source, sharing them.
    void Assign(const TcolList& source);
    PColinfo AddColumn(int attr, const QString& label, int alignment, int width, int precision,
                       TColStyle style);
    // nullptr at or past the end; a negative index raises EColListError.
    PColinfo getColInfo(int index) const;
    // index == count appends; else replaces key and definition there; beyond raises.
    void setColInfo(int index, PColinfo definition);
    int getCount() const { return int(m_items.size()); }
    // Inserts under the key text at a position (clamped to the list); removes a position.
    void insertColInfo(int index, const QString& keyText, PColinfo definition);
    void deleteColInfo(int index);
    // A list of copies of this list's definitions, for a frame that edits its own columns.
    std::unique_ptr<TcolList> deepCopy() const;
    // First position whose key equals the text; -1 when absent.
    int indexOf(const QString& keyText) const;
    QString keyAt(int index) const;
    void clear() { m_items.clear(); }

    // The text form kept in the users' saved layouts.
    QString WriteObjectsToString() const;
    // Appends the columns of the text; bad pieces are logged and skipped.
    void ReadObjectsFromString(const QString& text);

    // The streamed "Objects" property: a list of lists of the eight values per column.
    // Reading stops with EFilerError on a value of the wrong type.
    void DefineProperties();
    void WriteObjects(QDataStream& stream) const;
    void ReadObjects(QDataStream& stream);

private:
    struct Entry {
        QString key;
        PColinfo info;
    };
    std::vector<Entry> m_items;
};

class EFilerError : public rt::Exception {
public:
    using rt::Exception::Exception;
};
