#include "EntryRefusal.h"

#include "RecordServices.h"
#include "ResourceMan.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPointer>
#include <QToolTip>
#include <QVariant>

namespace {

const char* const kProperty = "entryRefusal";
const char* const kGuardProperty = "entryGuard";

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

// Every edit the user makes to the line edit, judged as a whole once it is made.
class TEntryGuard : public QObject {
public:
    TEntryGuard(QLineEdit* edit, EntryRefusal::Kind kind,
                std::function<bool(const QString&)> accepts)
        : QObject(edit), m_edit(edit), m_kind(kind), m_accepts(std::move(accepts)) {
        m_accepted = edit->text();
        // A text the program sets is the accepted one from then on; the user's edits are
        // judged in textEdited, whichever of the two signals comes first.
        connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) {
            if (!m_reverting && m_accepts(text))
                m_accepted = text;
        });
        edit->installEventFilter(this);
        connect(edit, &QLineEdit::textEdited, this, [this](const QString& text) {
            if (m_reverting)
                return;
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
            EntryRefusal::Refuse(m_edit,
                                 inserted.size() == 1
                                     ? EntryRefusal::KeyRefusal(m_kind, inserted.at(0))
                                     : EntryRefusal::TextRefusal(m_kind, inserted.isEmpty()
                                                                             ? text
                                                                             : inserted));
        });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_edit && event->type() == QEvent::FocusIn)
            EntryRefusal::Clear(m_edit);
        return QObject::eventFilter(watched, event);
    }

private:
    QLineEdit* m_edit;
    EntryRefusal::Kind m_kind;
    std::function<bool(const QString&)> m_accepts;
    QString m_accepted;
    bool m_reverting = false;
};

}  // namespace

namespace EntryRefusal {

void Refuse(QWidget* field, const QString& why) {
    if (!field)
        return;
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
    if (field && !LastRefusal(field).isEmpty()) {
        field->setProperty(kProperty, QString());
        QToolTip::hideText();
    }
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
