#include "EntryRefusal.h"

#include "KX2Dialogs.h"
#include "RecordServices.h"
#include "ResourceMan.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QToolTip>
#include <QVariant>

namespace {

const char* const kProperty = "entryRefusal";
const char* const kGuardProperty = "entryGuard";
const char* const kHoldProperty = "entryHeld";
// What the held field showed when it was last edited by the trader: a text the program then
// sets in its place (a ticket filled from a clicked price, cleared after an order) ends the
// hold, but the same figure merely regrouped ("4005" shown as "4,005") does not.
const char* const kHeldTextProperty = "entryHeldText";

QString figureOf(const QString& text) {
    QString figure = text.trimmed();
    figure.remove(u',');
    return figure;
}

// The fields held now, in the order they were held. A ticket's every submit asks whether one
// of its fields is held: asked of every child's properties that cost about a million
// instructions a click on the futures ticket, while a hold is rare and made in one place.
QList<QPointer<QWidget>>& heldFields() {
    static QList<QPointer<QWidget>> fields;
    return fields;
}

void forgetHeld(const QWidget* field) {
    heldFields().removeIf(
        [field](const QPointer<QWidget>& held) { return held.isNull() || held.data() == field; });
}

void hold(QWidget* field, const QString& because) {
    field->setProperty(kHoldProperty, because);
    forgetHeld(field);
    heldFields().append(field);
    if (auto* edit = qobject_cast<QLineEdit*>(field)) {
        field->setProperty(kHeldTextProperty, edit->text());
        // The caret leaves a whole selection: the next key is typed after the text, not over
        // it, so "-" refused on a selected "400" and "5" typed next do not make a clean "5".
        if (edit->hasSelectedText())
            edit->deselect();
    }
}

void unhold(QWidget* field) {
    field->setProperty(kHoldProperty, QString());
    if (!heldFields().isEmpty())
        forgetHeld(field);
}

bool inside(const QObject* ticket, const QObject* field) {
    for (const QObject* at = field; at; at = at->parent())
        if (at == ticket)
            return true;
    return false;
}

// A text of the messages file in the user's language, filled with one value.
QString localised(const char* english, const QString& value) {
    const QString pattern = TResourceMan::GetInstance().GetResourceString(
        QString::fromUtf8(english), TRecordServices::Instance().Language());
    return TResourceMan::FormatText(pattern, {value});
}

// What a refused text shows of itself: one line, short enough for a tip.
QString shown(const QString& text) {
    QString line = text.simplified();
    if (line.size() > 24)
        line = line.left(24) + QStringLiteral("...");
    return line;
}

bool asciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// Full-width forms of the figures' characters (U+FF0C to U+FF19: comma, minus, point,
// slash, digits) as their plain forms; any other text as it is.
QString narrowed(const QString& text) {
    QString out = text;
    for (QChar& c : out)
        if (c.unicode() >= 0xFF0C && c.unicode() <= 0xFF19)
            c = QChar(c.unicode() - 0xFEE0);
    return out;
}

// Every edit the user makes to the line edit, judged as a whole once it is made.
class TEntryGuard : public QObject {
public:
    TEntryGuard(QLineEdit* edit, EntryRefusal::Kind kind,
                std::function<bool(const QString&)> accepts)
        : QObject(edit), m_edit(edit), m_kind(kind), m_accepts(std::move(accepts)) {
        m_accepted = edit->text();
        // A text the program sets is the accepted one from then on; the user's edits are
        // judged in textEdited, which the edit signals before textChanged.
        connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) {
            if (m_reverting)
                return;
            if (m_accepts(text))
                m_accepted = text;
            const bool edited = m_edited && text == m_editedText;
            m_edited = false;
            // A field emptied is clean again; so is one the program fills with another figure
            // while the trader is elsewhere (a ticket cleared, a price clicked in a view). What
            // the field or its ticket set while the trader types in it, or as the trader leaves
            // it (a clamp, a leading "0", a regrouping), is its answer to the keys, not a new
            // figure.
            if (text.trimmed().isEmpty() ||
                (!edited && !m_edit->hasFocus() && !m_leaving &&
                 figureOf(text) != figureOf(m_edit->property(kHeldTextProperty).toString())))
                unhold(m_edit);
        });
        edit->installEventFilter(this);
        connect(edit, &QLineEdit::textEdited, this, [this](const QString& edited) {
            if (m_reverting)
                return;
            m_edited = true;
            m_editedText = edited;
            // A pasted full-width figure is taken as the plain one, as typed keys are.
            const QString text = narrowed(edited);
            if (text != edited) {
                const int caret = m_edit->cursorPosition();
                m_reverting = true;
                m_edit->setText(text);
                m_edit->setCursorPosition(caret);
                m_reverting = false;
            }
            // Typed again whole, over the whole text selected: the field is clean.
            if (m_overWhole && m_accepts(text) && !text.trimmed().isEmpty())
                unhold(m_edit);
            m_overWhole = false;
            if (!EntryRefusal::HeldBecause(m_edit).isEmpty())
                m_edit->setProperty(kHeldTextProperty, m_accepts(text) ? text : m_accepted);
            // A refusal stays in view while the trader types on ("1.5" leaves "15" and the
            // word on the point); the next entry into the field starts clean.
            if (m_accepts(text)) {
                m_accepted = text;
                return;
            }
            // What the edit held before, with the caret where the edit began.
            QString inserted = text;
            const int common = [&] {
                int i = 0;
                while (i < text.size() && i < m_accepted.size() && text[i] == m_accepted[i])
                    ++i;
                return i;
            }();
            int tail = 0;
            while (tail < text.size() - common && tail < m_accepted.size() - common &&
                   text[text.size() - 1 - tail] == m_accepted[m_accepted.size() - 1 - tail])
                ++tail;
            inserted = text.mid(common, text.size() - common - tail);
            m_reverting = true;
            m_edit->setText(m_accepted);
            m_edit->setCursorPosition(qMin(common, int(m_accepted.size())));
            m_reverting = false;
            if (inserted.size() == 1)
                EntryRefusal::RefuseKey(m_edit, m_kind, inserted.at(0));
            else
                EntryRefusal::RefuseText(m_edit, m_kind, inserted.isEmpty() ? text : inserted);
        });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != m_edit)
            return QObject::eventFilter(watched, event);
        if (event->type() == QEvent::FocusIn) {
            // The tip goes; a hold stays until the field is cleared or typed again whole.
            EntryRefusal::Refuse(m_edit, QString());
            m_leaving = false;
        } else if (event->type() == QEvent::FocusOut) {
            // The field's own handling of the leave runs next; the flag ends with it.
            m_leaving = true;
            QTimer::singleShot(0, this, [this] { m_leaving = false; });
        } else if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            m_overWhole = !m_edit->text().isEmpty() && m_edit->selectedText() == m_edit->text();
            // Full-width digits and points (a Chinese input method's) are the same figures:
            // the field takes them as the plain ones, and shows those.
            const QString narrow = narrowed(key->text());
            if (narrow != key->text()) {
                QKeyEvent plain(key->type(), key->key(), key->modifiers(), narrow,
                                key->isAutoRepeat(), ushort(key->count()));
                QCoreApplication::sendEvent(m_edit, &plain);
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QLineEdit* m_edit;
    EntryRefusal::Kind m_kind;
    std::function<bool(const QString&)> m_accepts;
    QString m_accepted;
    QString m_editedText;
    bool m_reverting = false;
    bool m_edited = false;
    bool m_overWhole = false;
    bool m_leaving = false;
};

}  // namespace

namespace EntryRefusal {

void Refuse(QWidget* field, const QString& why) {
    if (!field)
        return;
    if (why.isEmpty()) {
        if (!LastRefusal(field).isEmpty()) {
            field->setProperty(kProperty, QString());
            QToolTip::hideText();
        }
        return;
    }
    field->setProperty(kProperty, why);
    QApplication::beep();
    // Beside the field, below its lower edge, where the trader's eyes already are.
    QToolTip::showText(field->mapToGlobal(QPoint(0, field->height())), why, field, QRect(),
                       5000);
}

QString LastRefusal(const QWidget* field) {
    return field ? field->property(kProperty).toString() : QString();
}

void Clear(QWidget* field) {
    if (!field)
        return;
    unhold(field);
    Refuse(field, QString());
}

void RefuseKey(QWidget* field, Kind kind, QChar typed) {
    if (!field)
        return;
    // A grouping comma the field does not take leaves the same figure ("1,000" shows "1000"):
    // it is refused in view but does not hold the field.
    if (typed == u',' && kind != Kind::Symbol) {
        Refuse(field, KeyRefusal(kind, typed));
        return;
    }
    const QString key = typed.unicode() < 32 ? QStringLiteral("?") : QString(typed);
    const char* because =
        kind == Kind::Quantity ? "Quantity: '%s' cannot be typed; type the quantity again"
        : kind == Kind::Price  ? "Price: '%s' cannot be typed; type the price again"
                               : "Symbol: '%s' cannot be typed; type the symbol again";
    hold(field, localised(because, key));
    Refuse(field, KeyRefusal(kind, typed));
}

void RefuseText(QWidget* field, Kind kind, const QString& text) {
    if (!field)
        return;
    const char* because =
        kind == Kind::Quantity ? "Quantity: '%s' cannot be pasted; type the quantity again"
        : kind == Kind::Price  ? "Price: '%s' cannot be pasted; type the price again"
                               : "Symbol: '%s' cannot be pasted; type the symbol again";
    hold(field, localised(because, shown(text)));
    Refuse(field, TextRefusal(kind, text));
}

QString HeldBecause(const QWidget* field) {
    return field ? field->property(kHoldProperty).toString() : QString();
}

QString HeldIn(const QObject* ticket) {
    const auto* widget = qobject_cast<const QWidget*>(ticket);
    if (!widget)
        return QString();
    // Only a field in the list of held ones can be held.
    int within = 0;
    for (const QPointer<QWidget>& field : heldFields())
        within += field && inside(widget, field.data());
    if (within == 0)
        return QString();
    if (const QString because = HeldBecause(widget); !because.isEmpty())
        return because;
    // A field the ticket hides or disables does not take part in its order. Of two held
    // fields the first in the ticket's order speaks.
    const auto takesPart = [widget](const QWidget* field, QString& because) {
        because = HeldBecause(field);
        return !because.isEmpty() && field->isEnabled() && field->isVisibleTo(widget);
    };
    QString because;
    if (within == 1) {
        for (const QPointer<QWidget>& field : heldFields())
            if (field && inside(widget, field.data()))
                return takesPart(field.data(), because) ? because : QString();
    }
    for (const QWidget* field : widget->findChildren<QWidget*>())
        if (takesPart(field, because))
            return because;
    return QString();
}

bool StopIfHeld(const QObject* ticket) {
    const QString because = HeldIn(ticket);
    if (because.isEmpty())
        return false;
    KX2ShowMessage(because);
    return true;
}

QString KeyRefusal(Kind kind, QChar typed) {
    const QString key = typed.unicode() < 32 ? QStringLiteral("?") : QString(typed);
    switch (kind) {
        case Kind::Quantity:
            return localised("\"%s\" cannot be typed into a quantity", key);
        case Kind::Price:
            return localised("\"%s\" cannot be typed into a price", key);
        case Kind::Symbol:
            break;
    }
    return localised("\"%s\" cannot be typed into a symbol", key);
}

QString TextRefusal(Kind kind, const QString& text) {
    switch (kind) {
        case Kind::Quantity:
            return localised("\"%s\" is not a quantity this field takes; nothing was entered",
                             shown(text));
        case Kind::Price:
            return localised("\"%s\" is not a price; nothing was entered", shown(text));
        case Kind::Symbol:
            break;
    }
    return localised("\"%s\" is not a symbol; nothing was entered", shown(text));
}

bool IsQuantityText(const QString& text, int decimals) {
    const QString body = text.trimmed();
    bool point = false;
    int after = 0;
    for (QChar c : body) {
        if (asciiDigit(c)) {
            if (point && ++after > decimals)
                return false;
        } else if (c == u'.' && !point && decimals > 0) {
            point = true;
        } else if (c != u',' || point) {
            return false;
        }
    }
    return true;
}

bool IsPriceText(const QString& text) {
    const QString body = text.trimmed();
    int start = body.startsWith(u'-') ? 1 : 0;
    bool point = false, blank = false, slash = false;
    for (int i = start; i < body.size(); ++i) {
        const QChar c = body.at(i);
        if (asciiDigit(c))
            continue;
        if (c == u',' && !point && !blank) {
            continue;
        } else if (c == u'.' && !point && !blank) {
            point = true;
        } else if (c == u' ' && !point && !blank && !slash) {
            blank = true;
        } else if (c == u'/' && !slash && !point) {
            slash = true;
        } else {
            return false;
        }
    }
    return true;
}

bool IsSymbolText(const QString& text) {
    for (QChar c : text) {
        if (c.unicode() < 32 || c == u'|' || c == QChar(0x7f))
            return false;
    }
    return true;
}

void Guard(QLineEdit* edit, Kind kind, std::function<bool(const QString&)> accepts) {
    if (!edit)
        return;
    edit->setProperty(kGuardProperty, int(kind));
    new TEntryGuard(edit, kind, std::move(accepts));
}

std::optional<Kind> GuardedKind(const QLineEdit* edit) {
    const QVariant kind = edit ? edit->property(kGuardProperty) : QVariant();
    if (!kind.isValid())
        return std::nullopt;
    return Kind(kind.toInt());
}

void Guard(QLineEdit* edit, Kind kind) {
    switch (kind) {
        case Kind::Quantity:
            return Guard(edit, kind, [](const QString& t) { return IsQuantityText(t, 0); });
        case Kind::Price:
            return Guard(edit, kind, IsPriceText);
        case Kind::Symbol:
            return Guard(edit, kind, IsSymbolText);
    }
}

}  // namespace EntryRefusal
