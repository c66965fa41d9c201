/*
 * Turns what a user typed into an account id and decides whether that account may be traded.
 * Resolve tries the user's shortcuts, then the global ones, and hands the text to the prefix rule
 * when neither leads to a valid account; IsValid gives the verdict from the account model and the
 * registered profile. The free functions ask the model anew at each call, while TResolvedOnce runs
 * the same steps but remembers its answers and the prefix table.
 */
#include "AccountResolution.h"

#include "AEAccountModel.h"
#include "AccountModel.h"
#include "UserProfile.h"

#include <functional>

namespace {

// Texts that cannot be account ids never reach the model: its on-demand loads would carry
// them into a server query.
bool plausibleAccountText(const QString& text) {
    return !text.isEmpty() && !text.contains(u'|') && !text.contains(u'\r') &&
           !text.contains(u'\n');
}

QString resolvingUser() {
    const TUserProfile* profile = TUserProfile::GetInstance();
    return profile ? profile->UserID : QString();
}

}  // namespace

namespace AccountResolution {

bool IsValid(const QString& accountId, bool lenient) {
    const QString id = accountId.trimmed();
    if (!plausibleAccountText(id))
        return false;
    TAccountModel* accounts = TAccountModel::GetInstance();
    if (!accounts)
        return false;
    // For an account the model knows, ownership settles the matter; the on-demand checks below are
    // not reached.
    if (TAccount* account = accounts->GetAccountInfo(id)) {
        const TUserProfile* profile = TUserProfile::GetInstance();
        return profile && profile->isAccessableUser(account->UserID);
    }
    auto* onDemand = dynamic_cast<TAEAccountModel*>(accounts);
    if (!onDemand)
        return false;
    // In a strict check a filled id list is the whole answer, and the requested accounts are not
    // consulted. They count only for a lenient check or while the list is empty.
    if (!lenient && !accounts->AcctIDList.isEmpty())
        return accounts->AcctIDList.contains(id);
    const TAccountLoadedInfo* entry = onDemand->RequestedAccounts.Get(id);
    if (!entry)
        return false;
    // Second marks a load still pending, which only a lenient check accepts; otherwise First
    // decides.
    if (lenient && entry->Second)
        return true;
    return entry->First;
}

namespace {

using TPrefixRule = std::function<QString(TAccountModel&, const QString&)>;

QString askedPrefix(TAccountModel& accounts, const QString& id) {
    QString replaced;
    accounts.PrefixReplacement(id, replaced);
    return replaced;
}

QString resolveWith(const QString& typed, bool lenient, const TPrefixRule& prefixed) {
    const QString trimmed = typed.trimmed();
    TAccountModel* accounts = TAccountModel::GetInstance();
    if (!accounts || !plausibleAccountText(trimmed))
        return trimmed;
    QString account;
    accounts->GetAccountIdByShortcut(resolvingUser(), trimmed, account);
    // The user's own shortcut wins; "***" holds the global ones and is asked only when he has none
    // for this text.
    if (account.isEmpty())
        accounts->GetAccountIdByShortcut(QStringLiteral("***"), trimmed, account);
    if (account.isEmpty())
        return prefixed(*accounts, trimmed);
    if (IsValid(account, lenient))
        return account;
    // The shortcut's target goes through the prefix rule here, not the typed text.
    return prefixed(*accounts, account);
}

}  // namespace

QString Resolve(const QString& typed, bool lenient) {
    return resolveWith(typed, lenient, askedPrefix);
}

bool ResolveAndCheck(QString& text, bool lenient) {
    if (text.trimmed().isEmpty())
        return false;
    // The text is replaced even when the check then fails, so the caller sees the resolved id with
    // a false result.
    text = Resolve(text, lenient);
    return IsValid(text, lenient);
}

bool TResolvedOnce::ResolveAndCheck(QString& text) {
    // The key is the text exactly as given, so "A1" and " A1" are resolved separately. Failed
    // answers are kept too.
    auto it = m_known.constFind(text);
    if (it == m_known.constEnd()) {
        QString resolved = text;
        bool valid = false;
        if (!resolved.trimmed().isEmpty()) {
            resolved = resolveWith(resolved, false, [this](TAccountModel& accounts,
                                                          const QString& id) {
                if (!m_prefixRead) {
                    // Set before the read, so a model without a table is asked for it only once;
                    // each id then goes to the model itself through askedPrefix.
                    m_prefixRead = true;
                    TAccountPrefixTable rows;
                    if (accounts.ReadPrefixTable(rows))
                        m_prefixRows = std::move(rows);
                }
                return m_prefixRows ? ApplyAccountPrefixTable(*m_prefixRows, id)
                                    : askedPrefix(accounts, id);
            });
            valid = IsValid(resolved);
        }
        // Stored under the original text, so this has to come before text is overwritten below.
        it = m_known.insert(text, {resolved, valid});
    }
    text = it->first;
    return it->second;
}

}  // namespace AccountResolution
