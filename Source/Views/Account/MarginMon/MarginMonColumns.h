#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// The columns the margin monitor can show: an id (an account attribute number, or 5001 and
// up for the monitor's own figures), the name the MarginMonColumn setting calls it by, its
// caption, width and whether it is a text (left) column.
namespace MarginMonColumns {

struct TColumnDef {
    int Id = 0;
    QString Name;
    QString Caption;
    int Width = 0;
    bool Left = false;
    bool Default = false;
};

// Every column, in the order of the default set.
const QVector<TColumnDef>& Catalogue();
const TColumnDef* Find(int id);
// The caption of an id (the position column's depends on the ChangeUIA switch); empty for an
// id no column has.
QString Caption(int id, bool changeUIA);
// The column set: the defaults when names is empty; otherwise the named columns in their
// order (names compared without case), Account appended when missing (and Currency in
// multi-currency mode), one column per family of alternatives (the first named wins).
QVector<TColumnDef> Build(const QStringList& names, bool multiCurrency, bool changeUIA);

// The ids the alert settings may watch, in the order they are offered.
const QVector<int>& AlertColumnIds();

}  // namespace MarginMonColumns
