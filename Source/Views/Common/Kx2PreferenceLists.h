#pragma once

#include <QString>
#include <QStringList>

class QComboBox;

// The drop-down lists of the preference dialog whose items are captions while the store keeps
// a short code. One table holds every list: items in order, the code written for each, how a
// stored code is matched, which item an unknown code selects and what an empty selection saves.
namespace preflists {

enum class TCodeMatch {
    IgnoreCase,  // the whole code, without regard to case
    FirstChar,   // the first character only, without regard to case
    ExactCase,   // the whole code, case counts
};

struct TPrefValueList {
    QString name;  // the combo box's name
    QStringList items;
    QStringList codes;  // parallel to items
    TCodeMatch match = TCodeMatch::IgnoreCase;
    int unknownIndex = 0;     // selected by an empty or unknown code; -1 selects nothing
    QString noSelectionCode;  // written when nothing is selected
};

// The list of that combo name, nullptr when the dialog keeps no such list.
const TPrefValueList* ValueList(const QString& name);

// The item a stored code selects (unknownIndex when none matches).
int IndexOfCode(const TPrefValueList& list, const QString& code);
// The code an item index saves (noSelectionCode when out of range).
QString CodeOfIndex(const TPrefValueList& list, int index);

// Clears the combo and fills it with the list's items (a reload never doubles them).
void FillCombo(QComboBox* box, const TPrefValueList& list);
void LoadCombo(QComboBox* box, const TPrefValueList& list, const QString& code);
QString SaveCombo(const QComboBox* box, const TPrefValueList& list);

// "P&L Cost" gives "PLCost", "Today P&L" "TodayPL"; any other caption comes back unchanged.
QString PLViewCaptionToKey(const QString& caption);

// The display currencies: the known ones in their order without empty codes, with the base
// currency moved, or added, to the top.
QStringList DisplayCurrencyItems(const QStringList& known, const QString& baseCurrency);

}  // namespace preflists
