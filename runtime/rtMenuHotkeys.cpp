/*
 * Adds missing accelerators in two passes over one menu level: the first collects the keys already
 * marked, the second marks a free key in each remaining caption.
 */
#include "rtMenuHotkeys.h"

#include <QAction>
#include <QSet>

namespace rt {

namespace {

// The key an "&" in the caption marks, or a null character ("&&" is a literal ampersand).
QChar markedKey(const QString& caption) {
    for (int i = 0; i + 1 < caption.size(); ++i) {
        if (caption.at(i) != u'&')
            continue;
        if (caption.at(i + 1) != u'&')
            return caption.at(i + 1).toUpper();
        // Steps over the second half of "&&": in "A&&B&C" the marked key is C.
        ++i;
    }
    return QChar();
}

bool usable(const QAction* item) {
    return item && !item->isSeparator() && item->isVisible() && !item->text().isEmpty();
}

}  // namespace

void AssignMenuHotkeys(const QList<QAction*>& items) {
    QSet<QChar> used;
    // All marked keys are reserved before any is given out, so a later item's own key is not taken
    // by an earlier one.
    for (const QAction* item : items)
        if (usable(item))
            if (const QChar key = markedKey(item->text()); !key.isNull())
                used.insert(key);
    for (QAction* item : items) {
        if (!usable(item) || !markedKey(item->text()).isNull())
            continue;
        const QString caption = item->text();
        for (int i = 0; i < caption.size(); ++i) {
            const QChar key = caption.at(i).toUpper();
            // Only ASCII letters and digits qualify; a caption with none free stays unmarked. With
            // "Open", "Order" and "&Print", O goes to the first and "Order" becomes "O&rder".
            if (caption.at(i) == u'&' || !(key.isLetterOrNumber() && key.unicode() < 128) ||
                used.contains(key))
                continue;
            used.insert(key);
            item->setText(caption.left(i) + u'&' + caption.mid(i));
            break;
        }
    }
}

}  // namespace rt
