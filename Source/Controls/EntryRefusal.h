#pragma once

#include <QString>

#include <functional>
#include <optional>

class QLineEdit;
class QWidget;

// The one rule every ticket's quantity, price and symbol field follows: a key the field
// cannot take, or a pasted text that is not a whole value, is refused whole. The field keeps
// what it had and says why beside itself, so what the field shows is always what is sent;
// filtering a paste down to its digits once sent 15 for "1.5" and 5 for "-5".
namespace EntryRefusal {

enum class Kind { Quantity, Price, Symbol };

// Shows why beside the field (a tip at its lower edge), beeps, and keeps the text in the
// field's "entryRefusal" property until the field next takes the focus.
void Refuse(QWidget* field, const QString& why);
// The refusal the field shows, empty when nothing was refused since it took the focus.
QString LastRefusal(const QWidget* field);
// Forgets both the refusal in view and the hold below.
void Clear(QWidget* field);

// A key or a paste refused: shown beside the field as Refuse does, and the field is held
// until the trader clears it or types it again whole. The keys typed after a refused one
// stay in, so what the field shows is not what was meant ("1.5" shows "15"): while it is
// held, no ticket sends from it.
void RefuseKey(QWidget* field, Kind kind, QChar typed);
void RefuseText(QWidget* field, Kind kind, const QString& text);
// What a ticket says when it will not send from a held field ("Quantity: '.' cannot be
// typed; type the quantity again"); empty while the field is not held.
QString HeldBecause(const QWidget* field);
// The first held field inside the ticket (the ticket itself included), as HeldBecause says.
QString HeldIn(const QObject* ticket);
// A ticket's submit calls this first: with a field held it says why (a message box) and
// answers true, and the ticket sends nothing.
bool StopIfHeld(const QObject* ticket);

// The text a typed key of a field kind is refused with ("." typed into a whole quantity).
QString KeyRefusal(Kind kind, QChar typed);
// The text a pasted or dropped text is refused with ("12 000", "1.5", "-5", "1e9").
QString TextRefusal(Kind kind, const QString& text);

// Whether a quantity text may stand in the field: digits with grouping commas, a point and
// at most `decimals` digits after it where the field takes fractions (decimals below 0: no
// point). Blanks around it are allowed (a copied cell often carries them); a blank inside
// ("12 000") is not, since it may as well be two numbers run together.
bool IsQuantityText(const QString& text, int decimals);
// A price text: digits with grouping commas, one point, a leading minus (spreads trade below
// zero) and the bond form "99 1/2".
bool IsPriceText(const QString& text);
// A symbol text: letters, digits and the symbol punctuation; no field separator or control.
bool IsSymbolText(const QString& text);

// Keeps a line edit to its kind for every edit the user makes (typing, paste, drop, the
// context menu): an edit whose result the test refuses is undone and refused beside the
// field. The guard is owned by the edit.
void Guard(QLineEdit* edit, Kind kind, std::function<bool(const QString&)> accepts);
// The guard with the kind's own test (a whole quantity, a price, a symbol).
void Guard(QLineEdit* edit, Kind kind);
// The kind a line edit is guarded as; none for an edit that takes any text.
std::optional<Kind> GuardedKind(const QLineEdit* edit);

}  // namespace EntryRefusal
