#include "ListBoxMoves.h"

#include <QListWidget>

namespace listmoves {

QStringList Texts(const QListWidget* box) {
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out.append(box->item(i)->text());
    return out;
}

void MoveSelected(QListWidget* from, QListWidget* to, Select select, const char* keep) {
    if (select == Select::OnlyMoved)
        to->clearSelection();
    for (int i = 0; i < from->count();) {
        QListWidgetItem* item = from->item(i);
        if (!item->isSelected() || (keep && item->text().startsWith(QLatin1String(keep)))) {
            ++i;
            continue;
        }
        to->addItem(item->text());
        const int added = to->count() - 1;
        to->item(added)->setSelected(true);
        if (select == Select::LastMoved && added > 0)
            to->item(added - 1)->setSelected(false);
        delete from->takeItem(i);
    }
}

void MoveSelectedUp(QListWidget* box) {
    for (int i = 1; i < box->count(); ++i) {
        if (!box->item(i)->isSelected())
            continue;
        QListWidgetItem* item = box->takeItem(i);
        box->insertItem(i - 1, item);
        item->setSelected(true);
    }
}

void MoveSelectedDown(QListWidget* box) {
    for (int i = box->count() - 2; i >= 0; --i) {
        if (!box->item(i)->isSelected())
            continue;
        QListWidgetItem* item = box->takeItem(i);
        box->insertItem(i + 1, item);
        item->setSelected(true);
    }
}

}  // namespace listmoves
