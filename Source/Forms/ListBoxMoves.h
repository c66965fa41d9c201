#pragma once

// Moving the selected entries of the two-list choosers (a list offered on the left, the
// chosen list in order on the right) between the lists and up and down the chosen one.

#include <QStringList>

class QListWidget;
class QListWidgetItem;

namespace listmoves {

// The entries' texts, top to bottom: the key an entry stands for where it was added with one.
QStringList Texts(const QListWidget* box);
// The key an entry stands for: its own text unless it was added with one.
QString Key(const QListWidgetItem* item);
// Adds an entry that shows `shown` (a name in the user's language) and stands for `key`.
void AddKeyed(QListWidget* box, const QString& key, const QString& shown);

// How the entries appended to the target list are selected there.
enum class Select {
    OnlyMoved,  // the target's selection is cleared first
    AlsoMoved,  // added to what the target had selected
    LastMoved,  // each newly appended entry is selected and the one before it deselected
};

// Appends every selected entry of `from`, top to bottom, to `to` and removes it from `from`;
// an entry whose text starts with `keep` stays.
void MoveSelected(QListWidget* from, QListWidget* to, Select select, const char* keep = nullptr);
// Every selected entry one place up, top to bottom (or down, bottom to top); the first (last)
// place stays where it is. Moved entries stay selected.
void MoveSelectedUp(QListWidget* box);
void MoveSelectedDown(QListWidget* box);

}  // namespace listmoves
