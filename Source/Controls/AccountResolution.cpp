#include "AccountResolution.h"

#include "AEAccountModel.h"
#include "AccountModel.h"
#include "UserProfile.h"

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
    if (TAccount* account = accounts->GetAccountInfo(id)) {
        const TUserProfile* profile = TUserProfile::GetInstance();
        return profile && profile->isAccessableUser(account->UserID);
    }
    auto* onDemand = dynamic_cast<TAEAccountModel*>(accounts);
    if (!onDemand)
        return false;
    if (!lenient && !accounts->AcctIDList.isEmpty())
        return accounts->AcctIDList.contains(id);
    const TAccountLoadedInfo* entry = onDemand->RequestedAccounts.Get(id);
    if (!entry)
        return false;
    if (lenient && entry->Second)
        return true;
    return entry->First;
}

QString Resolve(const QString& typed, bool lenient) {
    const QString trimmed = typed.trimmed();
    TAccountModel* accounts = TAccountModel::GetInstance();
    if (!accounts || !plausibleAccountText(trimmed))
        return trimmed;
    QString account;
    accounts->GetAccountIdByShortcut(resolvingUser(), trimmed, account);
    if (account.isEmpty())
        accounts->GetAccountIdByShortcut(QStringLiteral("***"), trimmed, account);
    QString replaced;
    if (account.isEmpty()) {
        accounts->PrefixReplacement(trimmed, replaced);
        return replaced;
    }
    if (IsValid(account, lenient))
        return account;
    accounts->PrefixReplacement(account, replaced);
    return replaced;
}

bool ResolveAndCheck(QString& text, bool lenient) {
    if (text.trimmed().isEmpty())
        return false;
    text = Resolve(text, lenient);
    return IsValid(text, lenient);
}

bool TResolvedOnce::ResolveAndCheck(QString& text) {
    auto it = m_known.constFind(text);
    if (it == m_known.constEnd()) {
        QString resolved = text;
        const bool valid = AccountResolution::ResolveAndCheck(resolved);
        it = m_known.insert(text, {resolved, valid});
    }
    text = it->first;
    return it->second;
}

}  // namespace AccountResolution
