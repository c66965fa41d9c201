#include "DigitEdit.h"

#include "EntryRefusal.h"
#include "UserConfigMgr.h"

#include <QFocusEvent>
#include <QKeyEvent>

TDigitEdit::TDigitEdit(QWidget* owner) : Fennick::TColorEdit(owner) {
    EntryRefusal::Guard(this, EntryRefusal::Kind::Price, [](const QString& text) {
        return EntryRefusal::IsQuantityText(text.trimmed().remove(u','), 9);
    });
}

bool TDigitEdit::Accepts(QChar c) {
    return (c >= u'0' && c <= u'9') || c == u'.';
}

void TDigitEdit::paintEntry(bool active) {
    TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    const QString scheme = store.GetStrValue(QStringLiteral("Preference"), QStringLiteral("color"));
    const QString key =
        active ? QStringLiteral("coEntryActiveBground") : QStringLiteral("coEntryInactiveBground");
    // A scheme without the colour keeps the edit's face, never a black one.
    if (scheme.isEmpty() || store.GetStrValue(scheme, key).isEmpty())
        return;
    SetColor(store.GetColorValue(scheme, key));
}

void TDigitEdit::focusInEvent(QFocusEvent* event) {
    paintEntry(true);
    Fennick::TColorEdit::focusInEvent(event);
}

void TDigitEdit::focusOutEvent(QFocusEvent* event) {
    paintEntry(false);
    Fennick::TColorEdit::focusOutEvent(event);
}

void TDigitEdit::keyPressEvent(QKeyEvent* event) {
    const QString text = event->text();
    // Keys that type nothing (arrows, Home, Delete, Tab) move and edit as in any edit;
    // Ctrl+Enter types a line feed, which a one-line rate has no use for.
    if (text.isEmpty() && event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        Fennick::TColorEdit::keyPressEvent(event);
        return;
    }
    if (text.size() == 1 && (Accepts(text.at(0)) || text.at(0) == u'\b') &&
        !(event->modifiers() & Qt::ControlModifier)) {
        Fennick::TColorEdit::keyPressEvent(event);
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter itself goes on to the form (it may move on or apply); Ctrl+Enter stops here.
        if (event->modifiers() & Qt::ControlModifier)
            event->accept();
        else
            event->ignore();
        return;
    }
    if (!text.isEmpty() && text.at(0).unicode() >= 32 && !isReadOnly())
        EntryRefusal::RefuseKey(this, EntryRefusal::Kind::Price, text.at(0));
    event->accept();
}
