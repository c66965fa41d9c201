#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

// How a typed account becomes an account id, in one place for every field that takes one
// (the account edit, the batch and bulk grids): a shortcut of the user (or the global
// shortcuts) names an account; the broker's prefix rule rewrites a text that is no tradable
// account; the result is tradable when the session knows it and may trade it.
namespace AccountResolution {

// The account is one the session knows and the logged-in user (or a member user) owns.
// AE-Mode loads accounts on demand: lenient accepts one whose load is still pending.
bool IsValid(const QString& accountId, bool lenient = false);

// The id a typed text stands for (shortcut, then prefix rule); the text itself when no
// account model is bound or the text cannot be an id.
QString Resolve(const QString& typed, bool lenient = false);

// Resolves the text in place; true when the result is tradable. An empty text stays as it
// is and gives false.
bool ResolveAndCheck(QString& text, bool lenient = false);

// One action over many rows (a batch's Buy, a bulk Send) resolves each text of its rows once,
// as the rows repeat their accounts, and reads the prefix rule's table (DB-Mode's broker
// table) once for all of them, at the first text that needs it. Kept for the one action
// only, so a later one sees the accounts, shortcuts and prefixes as they then stand.
class TResolvedOnce {
public:
    // As ResolveAndCheck, the answer for a text asked before given again.
    bool ResolveAndCheck(QString& text);

private:
    QHash<QString, std::pair<QString, bool>> m_known;
    // The prefix rule's rows, read at the first id that needs them; none when the model
    // answers each id itself.
    bool m_prefixRead = false;
    std::optional<QList<std::pair<QString, QString>>> m_prefixRows;
};

}  // namespace AccountResolution
