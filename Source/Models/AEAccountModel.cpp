#include "AEAccountModel.h"

#include "AttrObject.h"
#include "GlobalSelection.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2EventMgr.h"
#include "QuotedIdList.h"
#include "UserConfigMgr.h"
#include "UserProfile.h"
#include "orderITS.h"
#include "subItem.h"
#include "subMgr.h"
#include "rtSysUtils.h"
#include "zubLog.h"

namespace {

constexpr int kAccountTag = 10;
// Member users whose online state is watched.
constexpr int kMonitoredUserTag = 4005;
const QByteArray kMonitorProcedure = QByteArrayLiteral("TAEAccountModel.OnSessionMonitorData");
const QByteArray kBindStatusProcedure = QByteArrayLiteral("TAEAccountModel.OnBindStatusData");
const QString kShared = QStringLiteral("***");

orderITS* server() {
    return orderITS::GetInstance();
}

bool multiCurrency() {
    return TUserConfigMgr::GetInstance().IsMultiCurrency();
}

// User ids are not case-sensitive on the order server, which keeps them as they were typed.
QString shortcutKey(const QString& user, const QString& shortcut) {
    return user.toUpper() + QStringLiteral("__") + shortcut;
}

QString trimmedRight(QString text) {
    while (text.endsWith(u' '))
        text.chop(1);
    return text;
}

bool wholeNumber(const QString& text, int& out) {
    return rt::TryStrToInt(text.trimmed(), out);
}

bool number(const QString& text, double& out) {
    return rt::TryStrToFloat(text.trimmed(), out);
}

}  // namespace

TAEAccountModel::TAEAccountModel() {
    // The session and the order server may spell one user id in different cases (the
    // session's "DEMO" owns the accounts the server files under "demo"): a user's accounts
    // are found under any spelling.
    UserAccounts.SetIgnoreCase(true);
    const TKx2ApplicationProfile& profile = TKx2ApplicationProfile::GetInstance();
    const auto setting = [&](const char* key) {
        return profile.getValue(QStringLiteral("CLIENT APP"), QLatin1String(key)).trimmed();
    };
    InitialAcctModel = rt::StrToIntDef(setting("InitialAcctModel"), 0);
    FieldClientID = setting("FieldClientID");
    if (orderITS* its = server()) {
        its->OnLoadUserAccounts = [this](TAttrObject* row, const QByteArray& raw) {
            OnUserAccountsRow(row, raw);
        };
        its->OnUserAccountsLoaded = [this](TAttrObject* row) { OnUserAccountsEnd(row); };
        its->OnLoadAcctShortCut = [this](TAttrObject* row, bool last) {
            OnAcctShortCutRow(row, last);
        };
        its->OnLoadCurrencyBal = [this](TAttrObject* row, bool last) {
            OnCurrencyBalRow(row, last);
        };
        its->OnLoadZUBGroupMembers = [this](TAttrObject* row, bool last) {
            OnGroupMembersRow(row, last);
        };
        its->OnLoadZUBAccountMarginRatio = [this](TAttrObject* row, bool last) {
            try {
                OnAccountMarginRatioRow(row, last);
            } catch (const std::exception& error) {
                zubLogMsg(QStringLiteral("HandleQueryZUBAccountMarginRatio failed: %1")
                              .arg(QString::fromLocal8Bit(error.what())),
                          zubLogError);
            }
        };
        its->OnLoadCustomerPSL = [this](TAttrObject* row) { OnCustomerPSLRow(row); };
        its->OnLoadCustomerInvesID = [this](TAttrObject* row, bool last) {
            OnCustomerInvesIDRow(row, last);
        };
        its->OnLoadAcctIDList = [this](TAttrObject* row) { OnAcctIDListRow(row); };
        its->OnLoadCustomAcctInfo = [this](TAttrObject* row) { OnCustomAcctInfoRow(row); };
        its->OnLoadAccountBCAN = [this](TAttrObject* row) { HandleLoadBCAN(row); };
        its->OnLoadAccountBCANBatch = [this](TAttrObject* row, bool last) {
            HandleLoadBCANByID(row, last);
        };
        its->OnLoadAccountICA = [this](TAttrObject* row) { handleLoadICA(row); };
        its->OnLoadAllBankAccount = [this](TAttrObject* row, bool last) {
            OnBankAccountRow(row, last);
        };
        its->OnLoadMarginFreezeAcctByUser = [this](TAttrObject* row) { OnMarginFreezeRow(row); };
        its->OnLoadCustomerOpenMultiplyBalance = [this](TAttrObject* row, bool last) {
            OnCustomerOpenMultiplyBalanceRow(row, last);
        };
        its->OnLoadAllAcctRiskManAttrValueByUser = [this](TAttrObject* row) {
            OnRiskManAttrValueRow(row);
        };
    }
    // A query's rows go to the handlers bound when it is asked: the shortcuts are asked only
    // once the handlers above are in place.
    if (const TUserProfile* user = TUserProfile::GetInstance())
        setCurrentUserID(user->UserID);
}

bool TAEAccountModel::isMemberUser(const QString& user) const {
    const TUserProfile* profile = TUserProfile::GetInstance();
    return profile && profile->isAccessableUser(user);
}

QStringList TAEAccountModel::memberUsers() const {
    const TUserProfile* profile = TUserProfile::GetInstance();
    return profile ? profile->GetAccessableUser().Keys() : QStringList();
}

void TAEAccountModel::setCurrentUserID(const QString& user) {
    TAccountModel::setCurrentUserID(user);
    if (ShortcutsLoaded || user.isEmpty())
        return;
    QueryAccountShortCut(user);
    QueryAccountShortCut(kShared);
    ShortcutsLoaded = true;
}

// ---------------------------------------------------------------------------------------
// Loading

void TAEAccountModel::LoadAccounts() {
    if (AccountSearch || PreLoadAcctID)
        LoadAcctIDList();
    if (orderITS* its = server()) {
        const QString users = memberUsers().join(u',');
        its->LoadBCAN(users, QString());
        its->LoadICA(users, QString());
    }
    SubscribeBindStatus();
    if (InitialAcctModel > 0)
        LoadAllUserAccounts(false, true, nullptr);
    zubLogMsg(QStringLiteral("AE accounts: %1 member users, %2")
                  .arg(memberUsers().size())
                  .arg(InitialAcctModel > 0 ? QStringLiteral("all accounts asked")
                                            : QStringLiteral("accounts asked on demand")),
              zubLogInfo);
}

void TAEAccountModel::LoadAcctIDList() {
    orderITS* its = server();
    const TUserProfile* profile = TUserProfile::GetInstance();
    if (!its || !profile)
        return;
    QStringList users = profile->MemberText.split(u',');
    users << profile->UserID;
    const QString list = QuotedIdList(users);
    if (!list.isEmpty())
        its->CustomQueryAcctIDList(list);
}

void TAEAccountModel::SetAccountIdList(const QString& commaText) {
    for (const QString& part : commaText.split(u',', Qt::SkipEmptyParts)) {
        const QString id = part.trimmed();
        if (!id.isEmpty() && !AcctIDList.contains(id))
            AcctIDList << id;
    }
    AcctIDList.sort();
}

void TAEAccountModel::OnAcctIDListRow(const TAttrObject* row) {
    if (!row)
        return;
    SetAccountIdList(row->getValue(10));
}

// The session names the login's own accounts; an account a member user's account rows loaded
// (a client of a user the executive serves) is reachable as well, so its item is followed and
// its cash moves with its fills. An account of a user who is no member is never filled, so it
// stays out.
bool TAEAccountModel::CanAccessAccount(const QString& accountId) const {
    const QString id = accountId.trimmed();
    if (id.isEmpty())
        return false;
    if (AcctIDList.contains(id))
        return true;
    const TAccount* account = Accounts.Get(id);
    return account && !account->UserID.isEmpty() && UserAccounts.Contains(account->UserID);
}

void TAEAccountModel::LoadCustomAcctInfo(const QString& users) {
    if (FieldClientID.isEmpty())
        return;
    if (orderITS* its = server())
        its->CustomQueryCustAcctInfo(users, QString());
}

void TAEAccountModel::LoadUserAccounts(const QString& user, bool markLast, bool loadCurrency,
                                       bool force, const TAccountEnumCallback& callback) {
    const TUserProfile* profile = TUserProfile::GetInstance();
    TCustomRecord* member = profile ? profile->GetAccessableUser().GetItem(user) : nullptr;
    if (!member)
        return;
    if (force || !UserAccounts.Contains(user) || !(member->Number & 1)) {
        if (!UserAccounts.Contains(user))
            UserAccounts.Add(user, std::make_unique<TRefList<TAccount>>());
        member->Number |= 1;
        if (orderITS* its = server()) {
            its->CustomQueryUserAccounts(user);
            LoadCustomAcctInfo(user);
            if (loadCurrency && multiCurrency()) {
                its->CustomQueryCurrencyBalByUser(user);
                SetAcctLoadMultiCurFlagByUser(user);
            }
        }
    }
    TOrderServerAccountModel::EnumAccountByUser(user, markLast, false, false, false, callback);
}

void TAEAccountModel::LoadAllUserAccounts(bool markLast, bool loadCurrency,
                                          const TAccountEnumCallback& callback) {
    const TUserProfile* profile = TUserProfile::GetInstance();
    if (!profile)
        return;
    QStringList asked;
    const TCustomRecordList& members = profile->GetAccessableUser();
    for (int i = 0; i < members.Count(); ++i) {
        TCustomRecord* member = members.GetByIndex(i);
        if (member->Number & 1)
            continue;
        member->Number |= 1;
        asked << members.KeyAt(i);
        if (!UserAccounts.Contains(members.KeyAt(i)))
            UserAccounts.Add(members.KeyAt(i), std::make_unique<TRefList<TAccount>>());
    }
    if (!asked.isEmpty())
        if (orderITS* its = server()) {
            const QString users = asked.join(u',');
            its->CustomQueryUserAccounts(users);
            LoadCustomAcctInfo(users);
            if (loadCurrency && multiCurrency()) {
                its->CustomQueryCurrencyBalByUser(users);
                SetAcctLoadMultiCurFlagByUser(users);
            }
        }
    for (int i = 0; i < UserAccounts.Count(); ++i) {
        const TRefList<TAccount>* list = UserAccounts.At(i);
        for (int j = 0; callback && j < list->Count(); ++j)
            callback(list->At(j), markLast && j == list->Count() - 1);
    }
}

void TAEAccountModel::EnumAccountByUser(const QString& user, bool notifyLast, bool,
                                        bool loadCurrencies, bool forceReload,
                                        const TAccountEnumCallback& callback) {
    LoadUserAccounts(user, notifyLast, loadCurrencies, forceReload, callback);
}

void TAEAccountModel::EnumAccountByUserNMember(bool notifyLast, bool, bool, bool loadCurrencies,
                                               const TAccountEnumCallback& callback) {
    LoadAllUserAccounts(notifyLast, loadCurrencies, callback);
}

TAccount* TAEAccountModel::GetAccountInfo(const QString& accountId) {
    if (accountId.isEmpty())
        return nullptr;
    if (InitialAcctModel == 0)
        RequestAccount(accountId);
    return Accounts.Get(accountId);
}

void TAEAccountModel::RequestAccount(const QString& accountId) {
    if (accountId == QLatin1String("ALLTOTAL") || Accounts.Contains(accountId) ||
        RequestedAccounts.Contains(accountId))
        return;
    auto info = std::make_unique<TAccountLoadedInfo>();
    info->AccountID = accountId;
    RequestedAccounts.Add(accountId, std::move(info));
    if (orderITS* its = server())
        its->CustomQueryAccount(accountId);
}

void TAEAccountModel::OnUserAccountsRow(const TAttrObject* row, const QByteArray& raw) {
    if (!row)
        return;
    const QString id = row->getValue(10);
    if (id.isEmpty())
        return;
    if (TAccountLoadedInfo* requested = RequestedAccounts.Get(id)) {
        requested->Second = false;
        if (rt::StrToIntDef(row->getValue(220).trimmed(), 0) == 0) {
            requested->First = false;
            if (TKx2EventMgr* hub = TKx2EventMgr::GetInstance())
                hub->DispatchNoExistAcct(requested);
            return;
        }
        requested->First = true;
    }
    const QString user = row->getValue(13);
    TAccount* account = Accounts.Get(id);
    const bool created = !account;
    if (created) {
        auto fresh = std::make_unique<TAccount>();
        fresh->AccountID = id;
        fresh->UserID = user;
        account = Accounts.Add(id, std::move(fresh));
        if (isMemberUser(user)) {
            if (SubscribeOnLoad && !SelectionMode)
                SubscribeAccountData(id);
            if (multiCurrency() && !(account->LoadFlags & lfCurrencyLoaded))
                if (orderITS* its = server()) {
                    its->CustomQueryCurrencyBalByAcct(id);
                    account->LoadFlags |= lfCurrencyLoaded;
                }
        }
    }
    account->AccountID = id;
    account->UserID = user;
    if (!isMemberUser(user)) {
        // Not one of this executive's users: the account is closed, never filled.
        UnsubscribeAccountData(id);
        return;
    }
    TRefList<TAccount>* list = UserAccounts.Get(user);
    if (!list)
        list = UserAccounts.Add(user, std::make_unique<TRefList<TAccount>>());
    if (!list->Contains(id))
        list->Add(id, account);
    account->ChineseNameRaw = RawField(row, raw, 202, 203);
    account->AcctNameRaw = RawField(row, raw, 203, 204);
    account->DisplayChineseName = decodeName(account->ChineseNameRaw);
    account->DisplayAcctName = decodeName(account->AcctNameRaw);
    account->FirstName = trimmedRight(row->getValue(200));
    account->LastName = trimmedRight(row->getValue(201));
    account->DayPhone = row->getValue(204);
    account->HomePhone = row->getValue(205);
    const QString extension = trimmedRight(row->getValue(226));
    account->Mobile = extension.isEmpty()
                          ? row->getValue(206)
                          : QStringLiteral("%1-%2").arg(extension, row->getValue(206));
    account->Fax = row->getValue(207);
    account->Email = row->getValue(208);
    account->Address = row->getValue(217).trimmed().toLocal8Bit();
    int whole = 0;
    double amount = 0;
    if (wholeNumber(row->getValue(227), whole))
        account->ClientNature = whole;
    if (number(row->getValue(209), amount))
        account->TradeLimit = amount;
    if (number(row->getValue(210), amount))
        account->SetCashBalance(amount);
    if (wholeNumber(row->getValue(211), whole))
        account->Margin = whole;
    if (number(row->getValue(212), amount))
        account->BodTradeLimit = amount;
    if (number(row->getValue(213), amount))
        account->BodCashBalance = amount;
    if (wholeNumber(row->getValue(214), whole)) {
        account->MarginType = whole;
        for (auto& entry : account->CustomerOpenMultiplyBalanceList)
            entry.second->MarginType = whole;
    }
    account->ClientTitle = row->getValue(215);
    account->ClientClass = row->getValue(216);
    if (wholeNumber(row->getValue(218), whole))
        account->RoleType = whole;
    account->MasterAccount = row->getValue(219);
    if (wholeNumber(row->getValue(221), whole))
        account->ClientFeature = whole;
    if (number(row->getValue(446), amount))
        account->HoldAmount = amount;
    if (wholeNumber(row->getValue(5), whole))
        account->Status = whole;
    if (const TAccountShortCut* shortcut = ShortCuts.Get(id))
        account->ShortCut = shortcut->ShortCut;
    account->LoadFlags |= lfDetailsLoaded;
    if (account->GetIsSubAcct())
        AddSubAcctToMasterHash(account);
    if (multiCurrency())
        UpdateAccountTotalInfo(id);
    const TGlobalSelection& selection = TGlobalSelection::GetInstance();
    const bool selected = selection.getValue(kAccountTag) == id;
    if (selected && SelectionMode && !Subscribed.contains(id)) {
        PreviousAccount.clear();
        OnAccountSelected(&selection.Values());
    }
    if (selected || selection.IsInDataList(kAccountTag, id))
        FireChannelizedEvent(QStringLiteral(CID_ITSQUERYBACK), account);
    if (created)
        FireChannelizedEvent(QStringLiteral(CID_NEWACCOUNTLOADED), account);
}

void TAEAccountModel::OnUserAccountsEnd(const TAttrObject* row) {
    TAccount* account = row ? Accounts.Get(row->getValue(10)) : nullptr;
    zubLogMsg(QStringLiteral("AE accounts loaded: %1 accounts of %2 users")
                  .arg(Accounts.Count())
                  .arg(UserAccounts.Count()),
              zubLogInfo);
    FireChannelizedEvent(QStringLiteral(CID_CUSTOMQUERYEND), account);
}

void TAEAccountModel::RefreshAccounts() {
    if (UserAccounts.Count() == 0)
        return;
    zubLogMsg(QStringLiteral("Refreshing AEAccountModel..."), zubLogInfo);
    try {
        if (orderITS* its = server())
            for (const QString& user : memberUsers())
                if (UserAccounts.Contains(user))
                    its->CustomQueryUserAccounts(user);
    } catch (const std::exception& error) {
        zubLogMsg(QStringLiteral("Error found when refreshing AEAccountModel: ") +
                      QString::fromLocal8Bit(error.what()),
                  zubLogError);
    }
    zubLogMsg(QStringLiteral("Refreshing AEAccountModel done"), zubLogInfo);
}

// ---------------------------------------------------------------------------------------
// Shortcuts

void TAEAccountModel::QueryAccountShortCut(const QString& user) {
    if (orderITS* its = server())
        its->QueryAcctShortCut(user);
}

void TAEAccountModel::OnAcctShortCutRow(const TAttrObject* row, bool) {
    if (!row)
        return;
    const QString id = row->getValue(10).trimmed();
    const QString user = row->getValue(13);
    const QString shortcut = row->getValue(200);
    if (id.isEmpty())
        return;
    if (!ShortCuts.Contains(id)) {
        auto entry = std::make_unique<TAccountShortCut>();
        entry->Account = id;
        entry->ShortCut = shortcut;
        ShortCuts.Add(id, std::move(entry));
    }
    const QString key = shortcutKey(user, shortcut.trimmed());
    if (!ShortcutKeys.contains(key))
        ShortcutKeys.insert(key, {id, id});
    if (TAccount* account = Accounts.Get(id))
        account->ShortCut = ShortCuts.Get(id)->ShortCut;
}

QString TAEAccountModel::GetShortcutAccount(const QString& user, const QString& shortcut,
                                            bool allowShared) const {
    QString account = ShortcutKeys.value(shortcutKey(user, shortcut)).Current;
    if (account.isEmpty() && allowShared)
        account = ShortcutKeys.value(shortcutKey(kShared, shortcut)).Current;
    return account;
}

void TAEAccountModel::GetAccountIdByShortcut(const QString& user, const QString& shortcut,
                                             QString& accountId) {
    accountId = GetShortcutAccount(user, shortcut, true);
}

void TAEAccountModel::sendShortcut(const QString& user, const QString& accountId,
                                   const QString& shortcut) {
    orderITS* its = server();
    if (!its)
        return;
    if (user == kShared) {
        const TUserProfile* profile = TUserProfile::GetInstance();
        if (!profile || profile->AdminUser == 0) {
            // Only an administrator changes the shortcuts every user shares.
            zubLogMsg(
                QStringLiteral("Shared shortcut of %1 kept: not an administrator").arg(accountId),
                zubLogWarning);
            return;
        }
    }
    its->UpdateAcctShortCut(user, accountId, shortcut);
}

bool TAEAccountModel::UpdateAccountShortcut(const QString& user, const QString& accountId,
                                            const QString& shortcut) {
    const QString mapped = GetShortcutAccount(user, shortcut, false);
    if (!mapped.isEmpty() && mapped != accountId)
        return false;
    if (mapped.isEmpty())
        sendShortcut(user, accountId, shortcut);
    if (TAccount* account = Accounts.Get(accountId)) {
        const QString oldKey = shortcutKey(user, account->ShortCut);
        if (ShortcutKeys.contains(oldKey))
            ShortcutKeys[oldKey].Current.clear();
        account->ShortCut = shortcut;
    }
    TShortcutKey& entry = ShortcutKeys[shortcutKey(user, shortcut)];
    if (entry.First.isEmpty())
        entry.First = accountId;
    entry.Current = accountId;
    if (TAccountShortCut* own = ShortCuts.Get(accountId))
        own->ShortCut = shortcut;
    return true;
}

void TAEAccountModel::RemoveAccountShortcut(const QString& user, const QString& accountId) {
    TAccount* account = Accounts.Get(accountId);
    if (!account)
        return;
    const QString shortcut = account->ShortCut;
    const QString key = shortcutKey(user, shortcut);
    const QString first = ShortcutKeys.value(key).First;
    const bool shared = (first.isEmpty() || first != accountId) &&
                        ShortcutKeys.value(shortcutKey(kShared, shortcut)).First == accountId;
    sendShortcut(shared ? kShared : user, accountId, QString());
    if (ShortcutKeys.contains(key))
        ShortcutKeys[key].Current.clear();
    account->ShortCut.clear();
}

void TAEAccountModel::RemoveShortcut(const QString& user, const QString& accountId,
                                     const QString& shortcut) {
    if (accountId.isEmpty() && shortcut.isEmpty())
        return;
    const QString id = accountId.isEmpty() ? GetShortcutAccount(user, shortcut, true) : accountId;
    if (Accounts.Contains(id)) {
        RemoveAccountShortcut(user, id);
        return;
    }
    const QString key = shortcutKey(user, shortcut);
    const QString first = ShortcutKeys.value(key).First;
    const bool shared = (first.isEmpty() || first != id) &&
                        ShortcutKeys.value(shortcutKey(kShared, shortcut)).First == id;
    sendShortcut(shared ? kShared : user, id, QString());
    if (ShortcutKeys.contains(key))
        ShortcutKeys[key].Current.clear();
}

// ---------------------------------------------------------------------------------------
// Client data

void TAEAccountModel::OnCustomAcctInfoRow(const TAttrObject* row) {
    if (!row)
        return;
    const QString id = row->getValue(10);
    if (!Accounts.Contains(id))
        return;
    TCustomAccountInfo* info = CustomAccountInfos.Get(id);
    if (!info)
        info = CustomAccountInfos.Add(id, std::make_unique<TCustomAccountInfo>());
    for (int attribute = 201; attribute <= 212; ++attribute) {
        const QString value = row->getValue(attribute);
        if (!value.isEmpty())
            info->SetValue(QStringLiteral("field%1").arg(attribute - 200, 2, 10, QLatin1Char('0')),
                           value);
    }
}

void TAEAccountModel::LoadBankAccounts(const QString& accountId) {
    TAccount* account = Accounts.Get(accountId);
    if (!ShowBankAcct || !account || (account->LoadFlags & lfBankLoaded))
        return;
    account->LoadFlags |= lfBankLoaded;
    if (orderITS* its = server())
        its->CustomQueryZUBBankAccount(accountId);
}

void TAEAccountModel::OnBankAccountRow(const TAttrObject* row, bool) {
    fileBankAccount(row, 201);
}

TAEAccountModel::~TAEAccountModel() {
    if (m_bindStatus)
        m_bindStatus->DeleteOnData(kBindStatusProcedure, this);
}

void TAEAccountModel::SubscribeBindStatus() {
    TsubMgr* manager = TsubMgr::last();
    if (!ShowBankAcct || !manager || m_bindStatus)
        return;
    m_bindStatus = manager->symbolOf(QStringLiteral("bindstat"), true);
    if (!m_bindStatus)
        return;
    m_bindStatus->AddOnData(
        kBindStatusProcedure, this, [this](void* item) { OnBindStatusData(item); },
        QStringLiteral("TAEAccountModel"));
    if (m_bindStatus->state != 0)
        OnBindStatusData(m_bindStatus);
}

void TAEAccountModel::OnBindStatusData(void* sender) {
    auto* item = static_cast<TsubItem*>(sender);
    if (item && item->errorCode >= 0)
        fileBankAccount(item, 454);
}

void TAEAccountModel::fileBankAccount(const TAttrObject* row, int codeAttr) {
    if (!row)
        return;
    TAccount* account = Accounts.Get(row->getValue(10).trimmed());
    if (!account)
        return;
    const QString bank = row->getValue(200).trimmed();
    const QString code = row->getValue(codeAttr).trimmed();
    const QString currency = row->getValue(23).trimmed();
    const QString key = TBankAccount::MakeKey(bank, code, currency);
    TBankAccount* entry = account->BankAccounts.Get(key);
    if (!entry) {
        auto fresh = std::make_unique<TBankAccount>();
        fresh->Key = key;
        account->AddBankAccount(std::move(fresh));
        entry = account->BankAccounts.Get(key);
    }
    if (!entry)
        return;
    entry->Account = account->AccountID;
    entry->Bank = bank;
    entry->BankCode = code;
    entry->Currency = currency;
    entry->Status = rt::StrToIntDef(row->getValue(5).trimmed(), 0);
    entry->BankAC = row->getValue(452).trimmed();
    entry->BankACName = row->getValue(21).trimmed();
    FireEvent(account);
}

void TAEAccountModel::LoadCustomerPSL(const QString& accountId) {
    TAccount* account = Accounts.Get(accountId);
    if (!account || account->CustomerPSLLoaded)
        return;
    account->CustomerPSLLoaded = true;
    if (orderITS* its = server())
        its->QueryCustomerPSL(accountId);
}

void TAEAccountModel::LoadCustomerInvesID(const QString& accountId) {
    TAccount* account = Accounts.Get(accountId);
    if (!account || account->CustomerInvesIDLoaded)
        return;
    account->CustomerInvesIDLoaded = true;
    if (orderITS* its = server())
        its->QueryCustomerInvesID(accountId);
}

void TAEAccountModel::LoadCustomerOpenMultiplyBalanceList(const QString& accountId) {
    TAccount* account = Accounts.Get(accountId);
    if (!account)
        return;
    // The plan and investor ids the opening balances are read with, each asked once.
    if (!account->GetCustomerPSL())
        LoadCustomerPSL(accountId);
    if (!account->GetCustomerInvesID())
        LoadCustomerInvesID(accountId);
    if (account->CustomerOpenMultiplyBalanceLoaded)
        return;
    account->CustomerOpenMultiplyBalanceLoaded = true;
    if (orderITS* its = server())
        its->QueryCustomerOpenMultiplyBalance(accountId);
}

void TAEAccountModel::OnCustomerOpenMultiplyBalanceRow(const TAttrObject* row, bool last) {
    TAccount* account = row ? Accounts.Get(row->getValue(10)) : nullptr;
    if (!account || !isMemberUser(account->UserID))
        return;
    auto balance = std::make_unique<TCustomerMultiplyOpenAccountBal>();
    balance->MarginType = account->MarginType;
    balance->Plan = account->CustomerPSL ? account->ServicePlan : QStringLiteral("A");
    balance->Currency = row->getValue(23);
    balance->Limit06 = row->getDoubleValue(200);
    balance->Limit07 = row->getDoubleValue(201);
    const QString currency = balance->Currency;
    account->CustomerOpenMultiplyBalanceList[currency] = std::move(balance);
    if (last)
        FireEvent(account);
}

void TAEAccountModel::OnCustomerPSLRow(const TAttrObject* row) {
    if (!row)
        return;
    TAccount* account = Accounts.Get(row->getValue(10));
    if (!account || !isMemberUser(account->UserID))
        return;
    if (!account->CustomerPSL)
        account->CustomerPSL = std::make_unique<TCustomerPSL>();
    TCustomerPSL& psl = *account->CustomerPSL;
    psl.ConsolPSL = row->getDoubleValue(200);
    psl.ConsolTDB = row->getDoubleValue(201);
    psl.MVM = row->getDoubleValue(204);
    psl.SavingPlanBalance = row->getDoubleValue(205);
    psl.HKID = row->getValue(202);
    psl.ServicePlan = row->getValue(203);
    account->ServicePlan = psl.ServicePlan;
    for (auto& entry : account->CustomerOpenMultiplyBalanceList)
        entry.second->Plan = psl.ServicePlan;
    FireEvent(account);
}

void TAEAccountModel::OnCustomerInvesIDRow(const TAttrObject* row, bool) {
    if (!row)
        return;
    TAccount* account = Accounts.Get(row->getValue(10));
    if (!account || !isMemberUser(account->UserID))
        return;
    if (!account->CustomerInvesID)
        account->CustomerInvesID = std::make_unique<TCustomerInvesID>();
    const QString exchange = row->getValue(20).toUpper();
    if (exchange == QLatin1String("SHSE"))
        account->CustomerInvesID->SHSEInvestorID = row->getValue(200);
    else if (exchange == QLatin1String("SZSE"))
        account->CustomerInvesID->SZSEInvestorID = row->getValue(200);
}

// ---------------------------------------------------------------------------------------
// Balances, risk status, margin class

void TAEAccountModel::OnCurrencyBalRow(const TAttrObject* row, bool last) {
    // The totals are made again on the last row; no event, the views ask when they show.
    if (applyCurrencyBalRow(row, true) && last)
        recalcCurrencyLoaded();
}

void TAEAccountModel::OnRiskManAcctStatusRow(const TAttrObject* row) {
    TOrderServerAccountModel::OnRiskManAcctStatusRow(row);
    if (row)
        if (TAccount* account = Accounts.Get(row->getValue(10).trimmed()))
            FireChannelizedEvent(QStringLiteral(CID_RISKMANACCTSTATUSUPDATE), account);
}

void TAEAccountModel::RefreshMarginClass(const QString& accountId) {
    if (accountId != kShared) {
        if (Accounts.Contains(accountId))
            RefreshAccountMarginClass(accountId);
        return;
    }
    zubLogMsg(QStringLiteral("Refreshing account %1 margin class data...").arg(kShared),
              zubLogInfo);
    LoadAccountMarginClass();
    for (int i = 0; i < Accounts.Count(); ++i)
        Accounts.At(i)->MarginRatio = -2;
    zubLogMsg(QStringLiteral("Refreshing account margin class data done"), zubLogInfo);
}

// ---------------------------------------------------------------------------------------
// Risk values

void TAEAccountModel::LoadMarginFreezeAccounts() {
    if (orderITS* its = server())
        for (const QString& user : memberUsers())
            its->QueryMarginFreezeAcctByUser(user);
}

void TAEAccountModel::LoadCutLossTriggerAccounts() {
    if (orderITS* its = server())
        for (const QString& user : memberUsers())
            its->QueryInfoFromRiskmanByUser(user, QStringLiteral("ORD"), QStringLiteral("10"),
                                            QStringLiteral("CutLossTrigger"));
}

void TAEAccountModel::LoadAccountsCreditLimit() {
    if (orderITS* its = server())
        for (const QString& user : memberUsers())
            its->QueryInfoFromRiskmanByUser(user, QStringLiteral("MAM"), QStringLiteral("10"),
                                            QStringLiteral("CreditLimit"));
}

void TAEAccountModel::LoadAccountsMaxMargin() {
    if (orderITS* its = server())
        for (const QString& user : memberUsers())
            its->QueryInfoFromRiskmanByUser(user, QStringLiteral("MAM"), QStringLiteral("10"),
                                            QStringLiteral("MaxMargin"));
}

void TAEAccountModel::RequestMarginClasses() {
    MarginClassRequest.Requested = true;
    if (!MarginClassRequest.Done) {
        MarginClassRequest.Done = true;
        LoadAccountMarginClass();
    }
}

void TAEAccountModel::RequestRiskAttributes(const TRiskAttributeLoad& load) {
    // Each list asked for is loaded once, at once: its rows name accounts already loaded.
    MarginFreezeRequest.Requested |= load.MarginFreeze;
    MarginRatioRequest.Requested |= load.DayTradeMargin;
    CutLossTriggerRequest.Requested |= load.CutLossTrigger;
    CreditLimitRequest.Requested |= load.CreditLimit;
    MaxMarginRequest.Requested |= load.MaxMargin;
    serveRiskLists();
}

void TAEAccountModel::serveRiskLists() {
    const auto serve = [](TLoadRequest& request, const auto& load) {
        if (request.Requested && !request.Done) {
            request.Done = true;
            load();
        }
    };
    serve(MarginFreezeRequest, [this] { LoadMarginFreezeAccounts(); });
    serve(MarginClassRequest, [this] { LoadAccountMarginClass(); });
    serve(MarginRatioRequest, [this] { LoadAccountMarginRatio(); });
    serve(CutLossTriggerRequest, [this] { LoadCutLossTriggerAccounts(); });
    serve(CreditLimitRequest, [this] {
        LoadAccountsCreditLimit();
        SetCreditLimitUpdateFlag(true);
    });
    serve(MaxMarginRequest, [this] {
        LoadAccountsMaxMargin();
        SetMaxMarginUpdateFlag(true);
    });
}

void TAEAccountModel::LoadAccountMarginClass() {
    GroupNames.clear();
    if (orderITS* its = server())
        for (const QString& user : memberUsers())
            its->CustomQueryZUBGroupMembersByUser(user);
}

void TAEAccountModel::LoadAccountMarginRatio() {
    if (orderITS* its = server())
        for (const QString& user : memberUsers())
            its->CustomQueryZUBAccountMarginRatioByUser(user);
}

void TAEAccountModel::OnMarginFreezeRow(const TAttrObject* row) {
    TAccount* account = row ? Accounts.Get(row->getValue(10).trimmed()) : nullptr;
    if (!account)
        return;
    account->IsMarginFreezeAcct = true;
    FireEvent(account);
}

void TAEAccountModel::OnRiskManAttrValueRow(const TAttrObject* row) {
    if (!row)
        return;
    const QString name = row->getValue(203).trimmed();
    TAccount* account = Accounts.Get(row->getValue(202).trimmed());
    if (name == QLatin1String("CutLossTrigger")) {
        if (account) {
            account->IsCutLossTrigger = true;
            FireEvent(account);
        }
        return;
    }
    if (name != QLatin1String("CreditLimit") && name != QLatin1String("MaxMargin"))
        return;
    int receiver = 0;
    double value = 0;
    if (!wholeNumber(row->getValue(201), receiver) || receiver != 10 || !account ||
        !number(row->getValue(204), value))
        return;
    if (name == QLatin1String("CreditLimit"))
        account->SetCreditLimit2(value);
    else
        account->SetMaxMargin(value);
    FireEvent(account);
}

// ---------------------------------------------------------------------------------------
// Subscriptions

TAccount* TAEAccountModel::messageAccount(const TAttrObject* message) {
    TAccount* account = Accounts.Get(message->getValue(10));
    if (!account)
        return nullptr;
    if (!isMemberUser(account->UserID)) {
        // Not one of this executive's users: its items are closed, never filled.
        UnsubscribeAccountData(account->AccountID);
        return nullptr;
    }
    return account;
}

void TAEAccountModel::selectAccount(const QString& accountId) {
    orderITS* its = server();
    if (its && !Subscribed.contains(accountId)) {
        its->SubscribeAccountInfo(accountId);
        SubscribeCurrencyInfo(accountId);
    }
    Subscribed.insert(accountId);
    LoadBankAccounts(accountId);
}

void TAEAccountModel::OnCurrencyAdded(const QString& currency) {
    orderITS* its = server();
    if (!its || !multiCurrency() || currency.isEmpty())
        return;
    for (const QString& id : PendingCurrencyAccounts)
        its->SubcribeAccountCurrency(id.trimmed(), currency);
}

void TAEAccountModel::OnMasterCurrencyAdded(const QString& currency) {
    orderITS* its = server();
    if (!its || !multiCurrency() || currency.isEmpty())
        return;
    for (const QString& master : PendingMasterCurrencyAccounts)
        its->SubcribeAccountCurrency(QStringLiteral("M*_") + master.trimmed(), currency);
}

void TAEAccountModel::SubscribeAcctInfo(const QString&) {
    orderITS* its = server();
    if (!its)
        return;
    for (int i = 0; i < Accounts.Count(); ++i) {
        const QString id = Accounts.KeyAt(i);
        if (id.isEmpty() || !CanAccessAccount(id) || Subscribed.contains(id))
            continue;
        its->SubscribeAccountInfo(id);
        SubscribeCurrencyInfo(id);
        SubscribeCutLoss(id);
        Subscribed.insert(id);
    }
}

void TAEAccountModel::UnsubscribeAllAccounts(bool keepSelected) {
    orderITS* its = server();
    const TGlobalSelection& selection = TGlobalSelection::GetInstance();
    const QString selected = selection.getValue(kAccountTag);
    for (int i = 0; i < Accounts.Count(); ++i) {
        const QString id = Accounts.KeyAt(i);
        if (id.isEmpty() || !CanAccessAccount(id))
            continue;
        if (keepSelected && (id == selected || selection.IsInDataList(kAccountTag, id)))
            continue;
        if (its && Subscribed.contains(id)) {
            its->UnSubscribeAccountInfo(id);
            UnsubscribeCurrencyInfo(id);
            UnsubscribeCutLoss(id);
        }
        Subscribed.remove(id);
    }
}

void TAEAccountModel::BeginMonitorAllAccounts(bool withSessionMonitors, bool cutLoss) {
    CutLossSubscription = cutLoss;
    if (m_monitorAll++ == 0) {
        m_savedSelectionMode = SelectionMode;
        SelectionMode = false;
        SubscribeAcctInfo(QStringLiteral("ACCT_"));
        if (withSessionMonitors)
            SubscribeSessionMonitors();
    }
    serveRiskLists();
    zubLogMsg(QStringLiteral("Monitoring all accounts (%1 views)").arg(m_monitorAll), zubLogInfo);
}

void TAEAccountModel::EndMonitorAllAccounts(bool keepSelected, bool withSessionMonitors,
                                            bool clearCutLoss) {
    if (m_monitorAll == 0)
        return;
    if (--m_monitorAll > 0)
        return;
    SelectionMode = m_savedSelectionMode;
    if (SelectionMode) {
        UnsubscribeAllAccounts(keepSelected);
        if (clearCutLoss)
            CutLossSubscription = false;
    }
    if (withSessionMonitors)
        UnsubscribeSessionMonitors();
    zubLogMsg(QStringLiteral("Monitoring all accounts ended"), zubLogInfo);
}

void TAEAccountModel::watchSessionLists(const QString& user, bool on, bool stopAtEmpty) {
    orderITS* its = server();
    if (!its || user.isEmpty())
        return;
    for (const QString& app : OnlineAppIDs) {
        if (app.trimmed().isEmpty()) {
            if (stopAtEmpty)
                return;
            continue;
        }
        TsubListData* list = its->SubscribeList(
            QStringLiteral("sessionmon_%1_%2").arg(app.trimmed().toUpper(), user));
        if (!list)
            continue;
        list->DeleteOnData(kMonitorProcedure, this);
        if (on)
            list->AddOnData(
                kMonitorProcedure, this, [this](void* row) { OnSessionMonitorData(row); },
                QStringLiteral("TAEAccountModel"));
    }
}

void TAEAccountModel::SubscribeSessionMonitors() {
    if (OnlineAppIDs.isEmpty())
        return;
    TGlobalSelection& selection = TGlobalSelection::GetInstance();
    for (const QString& user : memberUsers()) {
        const bool watched = selection.IsInDataList(kMonitoredUserTag, user);
        selection.AddListValue(kMonitoredUserTag, user);
        if (!watched)
            watchSessionLists(user, true, false);
    }
}

void TAEAccountModel::UnsubscribeSessionMonitors() {
    TGlobalSelection& selection = TGlobalSelection::GetInstance();
    for (const QString& user : memberUsers()) {
        selection.RemoveListValue(kMonitoredUserTag, user);
        if (!selection.IsInDataList(kMonitoredUserTag, user))
            watchSessionLists(user, false, false);
    }
}

void TAEAccountModel::SubscribeSessionMonitor(const QString& user) {
    if (!TGlobalSelection::GetInstance().IsInDataList(kMonitoredUserTag, user) &&
        !OnlineAppIDs.isEmpty())
        watchSessionLists(user, true, true);
}

void TAEAccountModel::UnsubscribeSessionMonitor(const QString& user) {
    if (!TGlobalSelection::GetInstance().IsInDataList(kMonitoredUserTag, user))
        watchSessionLists(user, false, true);
}
