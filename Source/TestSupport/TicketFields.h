#pragma once

// The entry fields of an order ticket as a trader meets them: its quantity, price and symbol
// fields by their class, and the plain line edits that stand for one.

#include "DigitEdit.h"
#include "EntryRefusal.h"
#include "PriceEntryEdit.h"
#include "PriceEntryEditM.h"
#include "QuantityEdit.h"
#include "SymbolHistoryEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSet>
#include <QTest>

#include <optional>

namespace kx2test {

enum class FieldKind { Quantity, Price, Symbol };

// The registry's categories of the views that take orders: the Order menu's and the dealing
// desk's (the click-and-trade ladders, the manual trade).
constexpr int kOrderMenu = 5, kDealingMenu = 8;
inline bool takesOrders(int category) {
    return category == kOrderMenu || category == kDealingMenu;
}

struct EntryField {
    QLineEdit* edit;
    FieldKind kind;
    QString name;
    bool fraction = false;  // a quantity field that takes decimals (fractional shares)
};

// The entry fields of a frame by their class; the composite edits by their inner edit.
inline QList<EntryField> entryFieldsOf(QWidget* frame, QStringList& plain) {
    QList<EntryField> fields;
    QSet<QLineEdit*> known;
    const auto add = [&](QLineEdit* edit, FieldKind kind, const QWidget* owner,
                         bool fraction = false) {
        if (edit && !known.contains(edit)) {
            known << edit;
            fields.append({edit, kind, owner->objectName(), fraction});
        }
    };
    for (auto* q : frame->findChildren<TQuantityEdit*>())
        add(q, FieldKind::Quantity, q, q->Rules().SupportFraction);
    for (auto* q : frame->findChildren<TQuantityEditM*>())
        add(q->Edit(), FieldKind::Quantity, q);
    for (auto* p : frame->findChildren<TPriceEntryEdit*>())
        add(p, FieldKind::Price, p);
    for (auto* p : frame->findChildren<TPriceEntryEditM*>())
        add(p->Edit(), FieldKind::Price, p);
    for (auto* s : frame->findChildren<TSymbolHistoryEdit*>())
        add(s->lineEdit(), FieldKind::Symbol, s);
    for (auto* d : frame->findChildren<TDigitEdit*>())
        known << d;
    // A plain edit named for a quantity, price or symbol takes any text at all, unless the
    // entry rule guards it.
    for (auto* e : frame->findChildren<QLineEdit*>()) {
        if (const std::optional<EntryRefusal::Kind> kind = EntryRefusal::GuardedKind(e);
            kind && !known.contains(e)) {
            const FieldKind as = *kind == EntryRefusal::Kind::Quantity ? FieldKind::Quantity
                                 : *kind == EntryRefusal::Kind::Price  ? FieldKind::Price
                                                                       : FieldKind::Symbol;
            add(e, as, e);
        }
        const QString name = e->objectName().toLower();
        // Figures the view shows (read-only or disabled) take no typing.
        if (known.contains(e) || name.isEmpty() || e->isReadOnly() || !e->isEnabled() ||
            qobject_cast<QComboBox*>(e->parentWidget()))
            continue;
        if (name.contains(QLatin1String("qty")) || name.contains(QLatin1String("quantity")) ||
            name.contains(QLatin1String("price")) || name.contains(QLatin1String("symbol")))
            plain << e->objectName();
    }
    return fields;
}

// Types the text key by key into the focused field, as a keyboard or an input method sends
// it: Latin-1 characters as their keys, others (full-width digits) as a key carrying the
// character, which the test library's key clicks cannot send.
inline void typeText(QWidget* field, const QString& text) {
    for (QChar c : text) {
        if (c.unicode() < 0x100) {
            QTest::keyClick(field, char(c.unicode()));
            continue;
        }
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(field, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(field, &release);
    }
}

inline void pasteInto(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    QApplication::clipboard()->setText(text);
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
}

}  // namespace kx2test
