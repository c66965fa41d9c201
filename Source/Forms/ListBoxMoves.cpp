/*
 * Moves selected entries between two list boxes and up or down inside one. An entry may show one
 * text and stand for another, kept as its user-role data; without such data the shown text is the
 * key. Rows shift while the loops run, so their direction and index steps matter.
 */
#include "ListBoxMoves.h"

#include <QListWidget>

namespace listmoves {

QString Key(const QListWidgetItem* item) {
    const QVariant key = item->data(Qt::UserRole);
    return key.isValid() ? key.toString() : item->text();
}

void AddKeyed(QListWidget* box, const QString& key, const QString& shown) {
    auto* item = new QListWidgetItem(shown);
    item->setData(Qt::UserRole, key);
    box->addItem(item);
}

QStringList Texts(const QListWidget* box) {
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out.append(Key(box->item(i)));
    return out;
}

void MoveSelected(QListWidget* from, QListWidget* to, Select select, const char* keep) {
    if (select == Select::OnlyMoved)
        to->clearSelection();
    // The index advances only past entries that stay, since taking one out brings the next to the
    // same row.
    for (int i = 0; i < from->count();) {
        QListWidgetItem* item = from->item(i);
        if (!item->isSelected() || (keep && item->text().startsWith(QLatin1String(keep)))) {
            ++i;
            continue;
        }
        // The entry itself moves, with the key it stands for where it shows a translation.
        to->addItem(from->takeItem(i));
        const int added = to->count() - 1;
        to->item(added)->setSelected(true);
        if (select == Select::LastMoved && added > 0)
            to->item(added - 1)->setSelected(false);
    }
}

void MoveSelectedUp(QListWidget* box) {
    // A moved entry lands on a row already passed, so it moves once. Taking it out drops its
    // selection, which is then set again.
    for (int i = 1; i < box->count(); ++i) {
        if (!box->item(i)->isSelected())
            continue;
        QListWidgetItem* item = box->takeItem(i);
        box->insertItem(i - 1, item);
        item->setSelected(true);
    }
}

void MoveSelectedDown(QListWidget* box) {
    // Runs upward so that an entry moved down is not met again.
    for (int i = box->count() - 2; i >= 0; --i) {
        if (!box->item(i)->isSelected())
            continue;
        QListWidgetItem* item = box->takeItem(i);
        box->insertItem(i + 1, item);
        item->setSelected(true);
    }
}

}  // namespace listmoves
